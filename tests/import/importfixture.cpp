/*
 * Supplies the import engine tests with their data: a reader that hands out lists a test has
 * filled, builders for clubs, athletes and entries, and helpers that store such records or list
 * recorded prompts. A test fills a SourceReader, whose read methods pass the lists on to the
 * MeldeImporter base, and runs an engine on it against the database of an ImportFiles. Records
 * refer to each other by temporary negative IDs in list order, so the order in which a test fills
 * clubs and persons matters. The table of names without letters is made in one place and read back
 * row by row through NamesWithoutLetters.
 */
#include "importfixture.h"

#include "core/jorvdb.h"
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "model/meldelistedb.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>

// An empty list of clubs counts as a failed read, unlike an empty list of persons or entries, with
// which the other two read methods still succeed.
bool SourceReader::readVereine()
{
    // qAsConst keeps the loop from detaching the Qt list, which would copy it.
    for (const Club& club : qAsConst(clubs))
        addVerein(club);
    return !clubs.isEmpty();
}

bool SourceReader::readSportler()
{
    for (const Athlete& person : qAsConst(persons))
        addSportler(person);
    return true;
}

bool SourceReader::readStarter()
{
    // mergeCompetitor() stands left of the && so that it runs for every entry, also after one has
    // failed; the other way round the first failure would skip the rest. Each entry is copied, so
    // the test's list stays as it was set.
    bool ok = true;
    for (ACCompetitorData entry : qAsConst(entries))
        ok = mergeCompetitor(entry) && ok;
    return ok;
}

// A rulesYear of 0 falls back to the answer of the base class, so a test can have a source that
// says nothing of the year.
int SourceReader::getReglement()
{
    return rulesYear == 0 ? MeldeImporter::getReglement() : rulesYear;
}

Club sourceClub(const QString& name, int id)
{
    Club club;
    club.setName(name);
    club.Nation = QStringLiteral("GER");
    club.Verband = QStringLiteral("BDR");
    club.contact.setVorname(QStringLiteral("Karl"));
    club.contact.setNachname(QStringLiteral("Kontakt"));
    club.contact.setEmail(QStringLiteral("kontakt@example.org"));
    club.ID = id;
    return club;
}

// A club of -1 means the first club of the reader's list, -2 the second; a positive one is the ID
// of a stored club.
Athlete sourceAthlete(const QString& first, const QString& last, int club, int id)
{
    Athlete a = checkedAthlete(first, last, club, 1990, QStringLiteral("10012345678"));
    a.ID = id;
    return a;
}

ACCompetitorData sourceSingle(const QString& name, int club, int athlete, int id)
{
    ACCompetitorData entry;
    entry.team.discipline = 1;
    entry.team.ageClass = 7;
    entry.team.gender = 2;
    entry.team.regulars = {athlete};
    entry.Verein = club;
    entry.setName(name);
    entry.setFigure(0, QStringLiteral("1001a"));
    entry.setFigure(1, QStringLiteral("1002b"));
    entry.ID = id;
    return entry;
}

// Berta stands between two athletes without a fault, so a test can see whether an import goes on
// after her. All three refer by -1 to the one club.
void adlerWithFaultyBerta(SourceReader& reader)
{
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    Athlete berta = sourceAthlete(QStringLiteral("Berta"), QStringLiteral("Bach"), -1);
    berta.birthDate = QDate();
    reader.persons = {sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -1), berta,
                      sourceAthlete(QStringLiteral("Carla"), QStringLiteral("Cremer"), -1)};
    reader.rulesYear = 2022;
}

// Writes number + 26 in base 26 with a to z as digits. The 26 added gives every number from 0 up
// at least two letters: 0 gives "Ba", 1 "Bb", 649 "Zz" and 650 "Baa". The number must be above
// -26, as otherwise there is no letter to capitalise.
QString lettersName(int number)
{
    QString letters;
    for (int n = number + 26; n > 0; n /= 26)
        letters.prepend(QChar('a' + n % 26));
    letters[0] = letters.at(0).toUpper();
    return letters;
}

QStringList promptTitles(const PromptRecorder& recorder)
{
    QStringList out;
    for (const UserPrompt& prompt : recorder.prompts)
        out << prompt.title;
    return out;
}

QStringList promptTexts(const PromptRecorder& recorder, const QString& title)
{
    QStringList out;
    for (const UserPrompt& prompt : recorder.prompts) {
        if (prompt.title == title)
            out << prompt.text;
    }
    return out;
}

// Either everything is stored or nothing: one refused insert rolls the whole transaction back.
bool storeAddresses(MeldeListeDB* db, const QStringList& clubs, const QVector<QStringList>& athletes)
{
    if (!db->beginWrite())
        return false;
    int firstClub = 0;
    bool ok = true;
    for (const QString& name : clubs) {
        Club club = sourceClub(name);
        // Once an insert has failed, the && skips all later ones, here and in the loop of the
        // athletes.
        ok = ok && db->insertVerein(club) > 0;
        // Relies on insertVerein() having written the new ID into club. With no clubs given,
        // firstClub stays 0 and the athletes are stored with that.
        if (firstClub == 0)
            firstClub = club.ID;
    }
    for (const QStringList& names : athletes) {
        // value() gives an empty string for a name missing from the list, where at() would not
        // allow it.
        Athlete athlete = sourceAthlete(names.value(0), names.value(1), firstClub);
        ok = ok && db->insertSportler(athlete) > 0;
    }
    if (!ok) {
        db->rollbackWrite();
        return false;
    }
    return db->commitWrite();
}

// best must lie within 0 to 65535, the range of the quint16 it is stored in.
int storeSingleTeam(MeldeListeDB* db, int athlete, const QString& name, const QDate& day, int best)
{
    ACTeamData team;
    team.discipline = 1;
    team.regulars = {athlete};
    team.setName(name);
    team.BestDatum = day;
    team.Best = quint16(best);
    return db->insertTeam(team);
}

// Makes 12 cases, 5 of clubs and 7 of athletes, each once quiet and once asked, so 24 rows. The
// numbers in "meant" are positions in "stored", not IDs.
void namesWithoutLettersRows()
{
    QTest::addColumn<bool>("clubs");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("imported");
    // For each imported record, the stored one it is; -1: a new one.
    QTest::addColumn<QList<int>>("meant");
    QTest::addColumn<bool>("quiet");
    const QList<int> added{-1};
    for (const bool quiet : {false, true}) {
        const char* way = quiet ? "quiet" : "asked";
        QTest::addRow("club 1860 into 04, %s", way) << true << QStringList{"04"} << QStringList{"1860"} << added << quiet;
        QTest::addRow("club 1860 into 04 and 1860, %s", way)
            << true << QStringList{"04", "1860"} << QStringList{"1860"} << QList<int>{1} << quiet;
        QTest::addRow("club 1860 into RV 1860, %s", way)
            << true << QStringList{"RV 1860"} << QStringList{"1860"} << added << quiet;
        QTest::addRow("club RV 1860 into 1860, %s", way)
            << true << QStringList{"1860"} << QStringList{"RV 1860"} << added << quiet;
        // Two names of the same digits that differ only in blanks and punctuation must not become
        // one club; the stored RV Adler takes no part.
        QTest::addRow("clubs 1. 2. 0 and 1/2/0 in one file, %s", way)
            << true << QStringList{"RV Adler"} << QStringList{"1. 2. 0", "1/2/0"} << QList<int>{-1, -1} << quiet;
        QTest::addRow("athlete -- -- into .. --, %s", way)
            << false << QStringList{"..|--"} << QStringList{"--|--"} << added << quiet;
        QTest::addRow("athlete -- -- into -- --, %s", way)
            << false << QStringList{"..|--", "--|--"} << QStringList{"--|--"} << QList<int>{1} << quiet;
        QTest::addRow("athletes -- -- and .. -- in one file, %s", way)
            << false << QStringList{"Anna|Berger"} << QStringList{"--|--", "..|--"} << QList<int>{-1, -1} << quiet;
        // Numbers of 13 digits that differ in the last one alone are still two athletes.
        QTest::addRow("athlete numbered one apart, %s", way)
            << false << QStringList{"01|1234567890123"} << QStringList{"01|1234567890124"} << added << quiet;
        QTest::addRow("athlete of the same number, %s", way)
            << false << QStringList{"01|1234567890123"} << QStringList{"01|1234567890123"} << QList<int>{0} << quiet;
        QTest::addRow("athlete with letters into one of the number, %s", way)
            << false << QStringList{"01|1234567890123"} << QStringList{"Anna|1234567890123"} << added << quiet;
        QTest::addRow("athlete of the number into one with letters, %s", way)
            << false << QStringList{"Anna|1234567890123"} << QStringList{"01|1234567890123"} << added << quiet;
    }
}

// Must run inside a test function whose data came from namesWithoutLettersRows(), since QFETCH
// reads the current row. QFETCH declares a local variable of the column's name, which hides the
// member; hence the assignments through this.
NamesWithoutLetters::NamesWithoutLetters(MeldeListeDB* db, SourceReader& reader)
{
    QFETCH(bool, clubs);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, imported);
    this->clubs = clubs;
    this->stored = stored;
    this->imported = imported;
    {
        QFETCH(QList<int>, meant);
        QFETCH(bool, quiet);
        this->meant = meant;
        this->quiet = quiet;
    }

    // Splits at the first bar: "01|1234567890123" gives the first name "01" and the last name
    // "1234567890123".
    const auto athlete = [](const QString& names, int club) {
        return sourceAthlete(names.section(QLatin1Char('|'), 0, 0), names.section(QLatin1Char('|'), 1), club);
    };
    if (clubs) {
        for (const QString& name : stored) {
            Club club = sourceClub(name);
            storedIds << db->insertVerein(club);
        }
        for (int i = 0; i < imported.size(); ++i) {
            reader.clubs << sourceClub(imported.at(i));
            // The i-th club gets the athlete that refers to it, -1 for i = 0 and -2 for i = 1,
            // because the engine leaves out clubs without persons when the source has persons.
            reader.persons << sourceAthlete(QStringLiteral("Anna"), QStringLiteral("Berger"), -(i + 1));
        }
    } else {
        Club adler = sourceClub(QStringLiteral("RV Adler"));
        const int clubId = db->insertVerein(adler);
        for (const QString& names : stored) {
            Athlete person = athlete(names, clubId);
            storedIds << db->insertSportler(person);
        }
        reader.clubs << sourceClub(QStringLiteral("RV Adler"));
        for (const QString& names : imported)
            reader.persons << athlete(names, -1);
    }
    // Drops the results 0 and -1, which are no IDs of stored records. A refused insert thus shows
    // as storedIds being shorter than stored, which a caller should check before endedAsMeant()
    // uses the positions.
    storedIds.removeAll(0);
    storedIds.removeAll(-1);
}

// For a meant of 1 the ID must be that of the second stored record; for -1 it must be positive and
// belong to none of the stored ones.
bool NamesWithoutLetters::endedAsMeant(int i, int id) const
{
    return meant.at(i) >= 0 ? id == storedIds.at(meant.at(i)) : id > 0 && !storedIds.contains(id);
}

// Two levels give "<a><a></a></a>", none an empty array.
QByteArray nestedXml(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

QString refusedFileText(const QString& path, const QString& reason)
{
    // The form of arg() with two texts fills both places in one pass, so a "%2" within the path is
    // not taken for the place of the reason.
    return QStringLiteral("Die Datei <b>%1</b> ist beschädigt oder %2.").arg(QDir::toNativeSeparators(path), reason);
}

// A constructor cannot report a failure, so a test has to ask ok() first. Without a rules file the
// rules stay closed, and ok() is false.
ImportFiles::ImportFiles() : db(new MeldeListeDB), rules(new ReglementDB)
{
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    db->open(tempFilePath(QStringLiteral("entries.ldb")), false);
    if (!rulesPath.isEmpty())
        rules->open(rulesPath, true);
}

ImportFiles::~ImportFiles()
{
    delete db;
    delete rules;
}

bool ImportFiles::ok() const
{
    return db->isOpen() && rules->isOpen();
}

// A failed query gives the same empty list as an empty table. The order by ID makes two snapshots
// of a table comparable.
QStringList ImportFiles::rows(const char* table)
{
    QueryResult result;
    QStringList out;
    if (!db->query(QStringLiteral("SELECT * FROM %1 ORDER BY ID;").arg(QLatin1String(table)), result))
        return out;
    for (const QStringList& row : qAsConst(result.rows))
        out << row.join(QLatin1Char('|'));
    return out;
}
