// Entries import at competition size: a generated source of N entries (half
// pairs with a team e-mail, half singles, of about 50 clubs and 1.5 N
// persons, valid exercise codes of a rules file made here) imported quietly
// and without editors into an empty entries file whose rules year matches.
// Beside it, the same club, person, team and entry rows written by raw
// prepared inserts in one transaction into an empty file of the same layout
// and pragmas, and once more with every row in a transaction of its own (the
// import's records each in a savepoint of their own). With --split the
// import's parts are timed one by one on fresh files: address part, teams,
// rule checks, duplicate checks, stores. The stored entries are then
// written as an entries XML file and imported from it into a fresh file
// (parse, reading and engine timed apart). After the sizes, the import time
// of each size against the first one's, for the growth with the entries.
//
// With --editors, the import dialog's path with the program's real editors
// instead: the club, person and score-sheet editor of each new record opened
// by the dialog as it opens them and answered at once (saved, then closed),
// beside the quiet import of the same source, each run in a process of its
// own (its processor time, wall time and peak memory). The sources: n
// entries each of a new club and a new athlete, and n new athletes of a
// stored club, into a file of 2,001 clubs and 20,000 athletes and into an
// empty one; then one new athlete for each of 5 clubs of 20,000 members of
// long names, and for each of 200 clubs of 1,000. The cost of an entry at
// each size against the first size's, for the growth with the entries.
// With --odd: n entries of new clubs into that file of 2,001 clubs whose
// first 1,000 or 10,000 athletes have a club value as other programs may
// write it (NULL, a text after the number, the number beyond an int),
// against the file of whole numbers. With --orders: 100 new athletes for
// each of 60 clubs of 1,000 and of 800 stored athletes, grouped by club, in
// rounds over the clubs and grouped in reverse, against the grouped file.
// With --stored: n entries of stored athletes (found, no person editor; the
// score-sheet editor of each entry), in rounds over 60 clubs of 1,000, and
// the processor time of an entry at each size against the first size's.
// --editors alone runs the first three.
//
// With --corrected: a club's corrected entries file of N team sheets (teams
// of four with a substitute; with --clubs C, of C clubs in rounds over
// them) imported quietly into the file that holds its first import, every
// substitute another athlete of the club, each similarity question of a
// team answered Yes: every stored sheet is the file's and takes its
// line-up. Timed: the corrected import, and apart (on a copy of the file)
// its address part and the look-up of the stored teams; the growth of
// each against the first size's.
//
// Usage: bench_import [--split] [N ...]   (default: 1000 10000)
//        bench_import --corrected [--clubs C] [N ...]   (default: one club; 1000 2000 5000 10000)
//        bench_import --editors [--odd] [--orders] [--stored] [N ...]   (default: 100 1000;
//                                                   --stored alone: 1000 10000)
//        bench_import make <stored> <file>   a file of --editors and its rules
//                                            (<file>.rules)
//        bench_import run <way> <source> <file> <rules>   one run of --editors

#include "competitiongenerator.h"
#include "core/jorvdb.h"
#include "core/reglementdb.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "import/importtransaction.h"
#include "import/meldeimportengine.h"
#include "import/xmlexporter.h"
#include "import/xmlimport.h"
#include "model/competition.h"
#include "model/meldeimporter.h"
#include "model/meldelistedb.h"
#include "sheets/accompetitorsheet.h"

#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "import/meldeimportdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

using namespace bench;

const int sourceClubs = 50;
const int codesPerEntry = 10;
const int groups = 30;

// The rules of the bench: 30 exercise groups for singles (1001a ...) and
// pairs (2001a ...), no limits of count, transitions or turns that the
// generated codes could break, one age class for every age.
bool writeRules(const QString& path)
{
    QStringList sql = {
        "INSERT INTO Disziplinen VALUES (1, '1er Kunst', 1);",
        "INSERT INTO Disziplinen VALUES (2, '2er Kunst', 2);",
        "INSERT INTO Figures VALUES ('1', '7', 30, '', 0, 0);",
        "INSERT INTO Figures VALUES ('2', '7', 30, '', 0, 30);",
        "INSERT INTO Altersklassen VALUES ('7', 19, 99, '', 0, 'Elite Männer', 'Elite Frauen', '0');",
    };
    // Teams of four for the corrected files.
    sql << "INSERT INTO Disziplinen VALUES (4, '4er Kunst', 4);"
        << "INSERT INTO Figures VALUES ('4', '7', 30, '', 0, 0);";
    for (int d : {1, 2, 4}) {
        for (int g = 1; g <= groups; ++g)
            sql << QStringLiteral("INSERT INTO uebungen VALUES ('%1a', 'Übung', %2);").arg(d * 1000 + g).arg(1.0 + g / 10.0);
    }
    return writeRulesFile(path, "01.01.2025", sql);
}

// A source of the records in its lists, read again on every run.
class ListSource : public MeldeImporter
{
public:
    ListSource() : MeldeImporter(QString()) { noReport = true; }

    bool readVereine() override
    {
        for (const Club& club : qAsConst(clubs))
            addVerein(club);
        return true;
    }
    bool readSportler() override
    {
        for (const Athlete& a : qAsConst(persons))
            addSportler(a);
        return true;
    }
    bool readStarter() override
    {
        for (ACCompetitorData entry : qAsConst(starters)) {
            if (!mergeCompetitor(entry))
                return false;
        }
        return true;
    }
    int getReglement() override { return 2025; }

    QList<Club> clubs;
    QList<Athlete> persons;
    QList<ACCompetitorData> starters;
};

// A source of generated records: entries of about 50 clubs, half pairs.
class GeneratedSource : public ListSource
{
public:
    explicit GeneratedSource(int entries)
    {
        std::mt19937 rng(4711);
        for (int c = 0; c < sourceClubs; ++c) {
            Club club;
            club.setName(QStringLiteral("RV Club %1 %2").arg(QChar('A' + c % 26)).arg(QChar('a' + c / 26)));
            club.Nation = QStringLiteral("GER");
            club.Verband = QStringLiteral("BAY");
            club.contact.setVorname(QStringLiteral("Karl"));
            club.contact.setNachname(QStringLiteral("Kontakt%1").arg(c));
            club.contact.setEmail(QStringLiteral("club%1@example.org").arg(c));
            clubs << club;
        }
        int person = 0;
        const auto addPerson = [&](int club) {
            Athlete a;
            a.setVorname(QStringLiteral("Vorname%1").arg(person));
            a.setNachname(QStringLiteral("Nachname%1").arg(person));
            a.Verein = -(club + 1);
            a.gender = 1 + person % 2;
            a.birthDate = QDate(1980 + person % 20, 1 + person % 12, 1 + person % 28);
            a.Nation = QStringLiteral("GER");
            a.uciId.setText(QStringLiteral("100%1").arg(person, 8, 10, QLatin1Char('0')));
            a.attributes = Athlete::AthleteRole;
            persons << a;
            return -(++person);
        };
        for (int e = 0; e < entries; ++e) {
            const int club = e % sourceClubs;
            const int discipline = e % 2 == 0 ? 2 : 1;
            ACCompetitorData entry;
            entry.team.discipline = discipline;
            entry.team.ageClass = 7;
            entry.team.gender = 1;
            entry.Verein = -(club + 1);
            entry.team.regulars << addPerson(club);
            if (discipline == 2) {
                entry.team.regulars << addPerson(club);
                entry.team.Email = QStringLiteral("pair%1@example.org").arg(e);
            }
            std::vector<int> order(groups);
            for (int g = 0; g < groups; ++g)
                order[size_t(g)] = g + 1;
            std::shuffle(order.begin(), order.end(), rng);
            for (int i = 0; i < codesPerEntry; ++i)
                entry.setFigure(i, QStringLiteral("%1a").arg(discipline * 1000 + order[size_t(i)]));
            entry.setName(QStringLiteral("Entry %1").arg(e));
            starters << entry;
        }
    }
};

// The engine with its parts reachable for the split.
class SplitEngine : public MeldeImportEngine
{
public:
    using MeldeImportEngine::entryIndex;
    using MeldeImportEngine::findDuplicate;
    using MeldeImportEngine::importTeams;
    using MeldeImportEngine::prepareSheet;
    using MeldeImportEngine::storeEntry;
    using MeldeImportEngine::teamPlans;
    using MeldeImportEngine::transaction;
};

QString newEntriesFile(const QDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    MeldeListeDB db;
    if (!db.open(path, false))
        return QString();
    return path;
}

int columnCount(sqlite3* db, const char* table)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = QByteArray("SELECT * FROM ") + table + " LIMIT 0;";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
        return 0;
    const int n = sqlite3_column_count(s);
    sqlite3_finalize(s);
    return n;
}

// Inserts rows of the given count into table, ID NULL, every other column
// bound as text (each column converts it as it converts the layer's values).
void rawRows(sqlite3* db, const char* table, int rows, int seed)
{
    const int columns = columnCount(db, table);
    QByteArray sql = QByteArray("INSERT INTO ") + table + " VALUES (NULL";
    for (int c = 1; c < columns; ++c)
        sql += ",?";
    sql += ");";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
        fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        return;
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 1; c < columns; ++c) {
            const QByteArray value = QByteArray::number(seed + r * 31 + c);
            sqlite3_bind_text(s, c, value.constData(), value.size(), SQLITE_TRANSIENT);
        }
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// All rows in one transaction, or (perRecord) each row in its own.
double rawInserts(const QString& path, int clubs, int persons, int teams, int entries, bool perRecord)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    QElapsedTimer t;
    t.start();
    if (!perRecord)
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    rawRows(db, "vereine", clubs, 1);
    rawRows(db, "sportler", persons, 2);
    rawRows(db, "Teams", teams, 3);
    rawRows(db, "starter", entries, 4);
    if (!perRecord)
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double elapsed = ms(t);
    sqlite3_close(db);
    return elapsed;
}

struct Split
{
    double addresses = 0, teams = 0, checks = 0, duplicates = 0, stores = 0;
};

// The parts of one import, each timed on its own as the engine runs them:
// the address part, then the teams and links, then per entry the
// preparation with the rule checks (the athletes read together beforehand),
// the duplicate check (the stored entries read beforehand) and the store.
Split timeParts(GeneratedSource& source, const QString& path, ReglementDB* rules)
{
    Split split;
    MeldeListeDB db;
    db.open(path, false);
    SplitEngine engine;
    ImportTransaction run(&db);
    engine.transaction = &run;
    QElapsedTimer t;
    t.start();
    engine.importAddresses(&source, &db, true);
    split.addresses = ms(t);
    t.restart();
    engine.importTeams(&source, &db);
    split.teams = ms(t);

    const ReglementDB::ReadScope rulesScope(rules);
    const JorvProps::ReadScope settings;
    ACCompetitorSheet sheet(&db, rules, Competition());
    AthleteSnapshot athletes;
    StoredEntryIndex stored;
    t.restart();
    QList<int> ids;
    for (const ACCompetitorData& entry : qAsConst(engine.starter))
        ids << entry.team.regulars << entry.team.substitutes;
    athletes.read(&db, ids);
    sheet.team.snapshot = &athletes;
    split.checks += ms(t);
    t.restart();
    stored.read(&db);
    engine.entryIndex = &stored;
    split.duplicates += ms(t);
    for (int i = 0; i < engine.starter.size(); ++i) {
        t.restart();
        sheet.setCompetitor(engine.starter.at(i));
        engine.prepareSheet(sheet, false, false);
        const bool valid = sheet.testAll(false);
        split.checks += ms(t);
        if (!valid)
            continue;
        t.restart();
        QString unread;
        StoredEntryIndex::Match same;
        const int duplicate =
            engine.findDuplicate(sheet, engine.teamPlans.at(i).teamOf(sheet.competitor), unread, same);
        split.duplicates += ms(t);
        if (duplicate != 0)
            continue;
        t.restart();
        QString refusal;
        ACCompetitorData entry = sheet.competitor;
        if (engine.storeEntry(&db, entry, i, &engine.teamPlans[i], refusal)) {
            sheet.competitor = entry;
            stored.add(sheet.competitor);
        }
        split.stores += ms(t);
    }
    t.restart();
    run.commit();
    split.stores += ms(t);
    sheet.team.snapshot = nullptr;
    engine.entryIndex = nullptr;
    engine.transaction = nullptr;
    return split;
}

struct XmlFigures
{
    double write = 0, parse = 0, read = 0, engine = 0;
    qint64 bytes = 0;
    int stored = 0;
};

// Writes every entry of db as an entries XML file and imports the file into
// a fresh entries file.
XmlFigures xmlSource(MeldeListeDB& db, ReglementDB* rules, const QDir& dir, int n)
{
    XmlFigures figures;
    const QString xmlPath = dir.filePath(QStringLiteral("entries-%1.xml").arg(n));
    JorvDBList<ACCompetitorData> entries;
    ACCompetitorData::getACCompetitors(&db, entries, nullptr, 5);
    QElapsedTimer t;
    t.start();
    {
        XmlExporter exporter(xmlPath, entries.size(), 0, false);
        for (const ACCompetitorData& entry : entries) {
            ACCompetitorSheet sheet(&db, entry, rules, Competition());
            exporter.exportSheet(sheet);
        }
        if (!check(exporter.finish(), "xml export"))
            return figures;
    }
    figures.write = ms(t);
    figures.bytes = QFileInfo(xmlPath).size();

    const QString path = newEntriesFile(dir, QStringLiteral("xml-%1.ldb").arg(n));
    MeldeListeDB target;
    if (!check(!path.isEmpty() && target.open(path, false), "xml entries file"))
        return figures;
    t.restart();
    XmlImport reader(xmlPath);
    figures.parse = ms(t);
    t.restart();
    reader.import();
    figures.read = ms(t);
    reader.noReport = true;
    MeldeImportEngine engine;
    t.restart();
    check(engine.importMeldung(&reader, &target, rules, false, false, true), "xml import");
    figures.engine = ms(t);
    figures.stored = target.countStarters();
    return figures;
}

// ---- the import dialog's path with the program's real editors ---------------------------

// A word of random letters, the first a capital, the same for the same seed.
QString word(quint32 seed, int length)
{
    std::mt19937 rng(seed);
    QString text(length, QLatin1Char('a'));
    for (int i = 0; i < length; ++i)
        text[i] = QLatin1Char(char('a' + rng() % 26));
    text[0] = text[0].toUpper();
    return text;
}

// The stored clubs, the same in the file and in a source naming them.
Club storedClub(int i)
{
    Club club;
    club.setName(QStringLiteral("RV ") + word(quint32(i), 8));
    club.Nation = QStringLiteral("GER");
    club.Verband = QStringLiteral("BAY");
    return club;
}

// An athlete of the club with names of letters each, valid for the bench's
// rules: born 1990, a UCI-ID of eleven digits.
Athlete athleteOf(int club, quint32 seed, int letters)
{
    Athlete a;
    a.Verein = club;
    a.setVorname(word(seed, letters));
    a.setNachname(word(seed + 7919u, letters));
    a.gender = 1;
    a.birthDate = QDate(1990, 1 + int(seed % 12), 1 + int(seed % 28));
    a.Nation = QStringLiteral("GER");
    a.uciId.setText(QStringLiteral("100%1").arg(seed % 100000000u, 8, 10, QLatin1Char('0')));
    a.attributes = Athlete::AthleteRole;
    return a;
}

// The club values as other programs may write them, each of the number
// a read takes from it.
const QMap<QString, QString> oddClubValues = {
    {QStringLiteral("NULL"), QStringLiteral("NULL")},
    {QStringLiteral("text"), QStringLiteral("Verein || ' RV'")},
    {QStringLiteral("pastint"), QStringLiteral("Verein + 4294967296")},
};

// What a file holds before the import: "empty"; "filled", 2,001 clubs and
// 20,000 athletes (10 for each club but the last), "filled:K:N" with the
// first N athletes' club value of kind K (oddClubValues); "members:C:M:L",
// C clubs of M athletes each of names of L letters.
bool fillStored(const QString& path, const QString& stored)
{
    const QStringList parts = stored.split(QLatin1Char(':'));
    int clubs = 0;
    int members = 0;
    int letters = 8;
    if (parts.value(0) == QLatin1String("filled")) {
        clubs = 2001;
        members = 10;
    } else if (parts.value(0) == QLatin1String("members")) {
        clubs = parts.value(1).toInt();
        members = parts.value(2).toInt();
        letters = parts.value(3).toInt();
    }
    MeldeListeDB db;
    if (!db.open(path, false) || !db.beginWrite())
        return false;
    bool ok = true;
    for (int c = 1; ok && c <= clubs; ++c) {
        Club club = storedClub(c);
        ok = db.insertVerein(club) == c;
        const int athletes = parts.value(0) == QLatin1String("filled") && c == clubs ? 0 : members;
        for (int a = 0; ok && a < athletes; ++a) {
            Athlete athlete = athleteOf(c, quint32(c * 100000 + a), letters);
            ok = db.insertSportler(athlete) > 0;
        }
    }
    if (ok && parts.size() == 3 && parts.value(0) == QLatin1String("filled")) {
        const QString value = oddClubValues.value(parts.value(1));
        ok = !value.isEmpty()
             && db.exec(QStringLiteral("UPDATE sportler SET Verein = %1 WHERE ID <= %2;").arg(value, parts.value(2)));
    }
    return ok && db.commitWrite();
}

// A source of entries, each a single of one new athlete: "clubs:N", each of
// a new club; "athletes:N", of the first stored club; "members:C:L", one
// for each of the C stored clubs, of names of L letters; "spread:C:P:O",
// P for each of the C stored clubs in the order O: "grouped" by club,
// "rounds" over the clubs, "reversed" (grouped in reverse). "stored:C:N":
// N singles of athletes stored in the C clubs (as fillStored() stores
// them), in rounds over the clubs.
class ShapedSource : public ListSource
{
public:
    explicit ShapedSource(const QString& shape)
    {
        const QStringList parts = shape.split(QLatin1Char(':'));
        const bool newClubs = parts.value(0) == QLatin1String("clubs");
        const bool members = parts.value(0) == QLatin1String("members");
        if (parts.value(0) == QLatin1String("spread")) {
            spread(parts.value(1).toInt(), parts.value(2).toInt(), parts.value(3));
            return;
        }
        if (parts.value(0) == QLatin1String("stored")) {
            const int clubCount = parts.value(1).toInt();
            const int n = parts.value(2).toInt();
            for (int c = 1; c <= clubCount; ++c) {
                clubs << storedClub(c);
                clubs.last().ID = -c;
            }
            for (int e = 0; e < n; ++e) {
                const int c = 1 + e % clubCount;
                add(-c, e, 8, quint32(c * 100000 + e / clubCount));
            }
            return;
        }
        const int n = parts.value(1).toInt();
        const int letters = members ? parts.value(2).toInt() : 8;
        if (!newClubs)
            clubs << storedClub(1);
        for (int e = 0; e < n; ++e) {
            int club = -1;
            if (newClubs) {
                Club made = storedClub(1);
                made.setName(QStringLiteral("RSV ") + word(quint32(800000000 + e), 10));
                clubs << made;
                club = -(e + 1);
            } else if (members) {
                if (e > 0)
                    clubs << storedClub(e + 1);
                club = -(e + 1);
            }
            clubs.last().ID = club;
            add(club, e, letters);
        }
    }

private:
    // A new athlete of the club (or the stored one of that seed) and its
    // entry, the e-th of the source.
    void add(int club, int e, int letters, quint32 storedSeed = 0)
    {
        // Seeds apart from those of the stored athletes.
        Athlete athlete = athleteOf(club, storedSeed != 0 ? storedSeed : quint32(900000000 + e), letters);
        athlete.ID = -(e + 1);
        persons << athlete;
        ACCompetitorData entry;
        entry.team.discipline = 1;
        entry.team.ageClass = 7;
        entry.team.gender = 1;
        entry.Verein = club;
        entry.team.regulars << athlete.ID;
        for (int i = 0; i < codesPerEntry; ++i)
            entry.setFigure(i, QStringLiteral("%1a").arg(1001 + (e + 3 * i) % groups));
        entry.setName(QStringLiteral("Entry %1").arg(e));
        starters << entry;
    }

    void spread(int clubCount, int perClub, const QString& order)
    {
        for (int c = 1; c <= clubCount; ++c) {
            clubs << storedClub(c);
            clubs.last().ID = -c;
        }
        // The athletes by club, each with its number in the grouped order.
        QList<QPair<int, int>> athletes;
        for (int c = 1; c <= clubCount; ++c) {
            for (int a = 0; a < perClub; ++a)
                athletes.append(qMakePair(-c, (c - 1) * perClub + a));
        }
        if (order == QLatin1String("rounds")) {
            QList<QPair<int, int>> rounds;
            for (int a = 0; a < perClub; ++a) {
                for (int c = 0; c < clubCount; ++c)
                    rounds.append(athletes.at(c * perClub + a));
            }
            athletes = rounds;
        } else if (order == QLatin1String("reversed")) {
            std::reverse(athletes.begin(), athletes.end());
        }
        // The same athletes in every order; temporary IDs in the file's.
        for (int e = 0; e < athletes.size(); ++e) {
            add(athletes.at(e).first, athletes.at(e).second, 8);
            persons.last().ID = -(e + 1);
            starters.last().team.regulars = {-(e + 1)};
        }
    }
};

// One run of --editors in this process: the source imported into the file,
// "editors" through the import dialog with the real editors, each saved and
// closed at once, "quiet" by the engine alone. Prints the processor and
// wall milliseconds, the peak memory and what was stored.
int runImport(const QString& way, const QString& shape, const QString& path, const QString& rulesPath)
{
    ReglementDB rules;
    MeldeListeDB db;
    if (!check(rules.open(rulesPath, true), "open rules") || !check(db.open(path, false), "open file"))
        return 1;
    ShapedSource source(shape);
    int prompts = 0;
    setUserPromptHandler([&prompts](const UserPrompt& prompt) {
        ++prompts;
        if (qEnvironmentVariableIsSet("BENCH_PROMPTS"))
            fprintf(stderr, "%s: %s\n", qPrintable(prompt.title), qPrintable(prompt.text));
        return defaultAnswer(prompt);
    });
    int editors = 0;
    setDialogRunner([&editors](QDialog& dialog) {
        ++editors;
        if (auto* editor = qobject_cast<JorvDialog*>(&dialog))
            editor->save();
        dialog.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    setImportedClubEditor(
        [](AddressDB* db, Club* imported, StoredSearch<Club>* stored, const RecordAnswers* answers) -> QDialog* {
            return VereinEdit::openImported(db, imported, stored, answers);
        });
    setImportedPersonEditor(
        [](AddressDB* db, Athlete* imported, StoredSearch<Athlete>* stored, QDialog* reused,
           const RecordAnswers* answers) -> QDialog* {
            return SportlerEdit::openImported(db, imported, stored, qobject_cast<SportlerEdit*>(reused), answers);
        });
    const qint64 processorBefore = processorMs();
    QElapsedTimer t;
    t.start();
    bool ok = false;
    if (way == QLatin1String("editors")) {
        MeldeImportDialog dialog(true);
        ok = dialog.importMeldung(&source, &db, &rules, false, false, false);
    } else {
        MeldeImportEngine engine;
        ok = engine.importMeldung(&source, &db, &rules, false, false, true);
    }
    const double wall = ms(t);
    const double processor = double(processorMs() - processorBefore);
    printf("%10.0f %10.0f %8ld %6d %6d %7d %7d %6d %s\n", processor, wall, peakMegabytes(), editors, prompts,
           db.count("vereine"), db.count("sportler"), db.countStarters(), ok ? "" : "not imported");
    return 0;
}

// With a runtime folder of the user's own (the bench's), so that the toolkit
// has no note of making one.
QProcessEnvironment quietEnvironment(const QDir& dir)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    return environment;
}

// The runs of --editors, each in a process of its own on a copy of its
// file: the sizes, the odd club values and the orders (groups, as asked).
int editorsBench(const QString& program, const QDir& dir, const QString& rulesPath, const QList<int>& sizes,
                 const QStringList& groups)
{
    struct Run
    {
        QString stored;
        QString shape;
        int entries;
    };
    QList<Run> runs;
    if (groups.contains(QLatin1String("sizes"))) {
        for (const char* stored : {"filled", "empty"}) {
            for (int n : sizes)
                runs.append({QLatin1String(stored), QStringLiteral("clubs:%1").arg(n), n});
        }
        for (int n : sizes)
            runs.append({QStringLiteral("filled"), QStringLiteral("athletes:%1").arg(n), n});
        runs.append({QStringLiteral("members:5:20000:256"), QStringLiteral("members:5:256"), 5});
        runs.append({QStringLiteral("members:200:1000:256"), QStringLiteral("members:200:256"), 200});
    }
    // Each odd file (and the whole-number file it is compared with) with
    // each size of new clubs.
    QStringList oddFiles;
    if (groups.contains(QLatin1String("odd"))) {
        oddFiles << QStringLiteral("filled");
        for (const QString& kind : oddClubValues.keys()) {
            for (const int rows : {1000, 10000})
                oddFiles << QStringLiteral("filled:%1:%2").arg(kind).arg(rows);
        }
        for (const QString& stored : qAsConst(oddFiles)) {
            for (int n : sizes) {
                if (stored != QLatin1String("filled") || !groups.contains(QLatin1String("sizes")))
                    runs.append({stored, QStringLiteral("clubs:%1").arg(n), n});
            }
        }
    }
    // Entries of stored athletes, each size.
    const QString storedFile = QStringLiteral("members:60:1000:8");
    if (groups.contains(QLatin1String("stored"))) {
        for (int n : sizes)
            runs.append({storedFile, QStringLiteral("stored:60:%1").arg(n), n});
    }
    const QStringList orders = {QStringLiteral("grouped"), QStringLiteral("rounds"), QStringLiteral("reversed")};
    const QStringList orderFiles = {QStringLiteral("members:60:1000:8"), QStringLiteral("members:60:800:8")};
    if (groups.contains(QLatin1String("orders"))) {
        for (const QString& stored : orderFiles) {
            for (const QString& order : orders)
                runs.append({stored, QStringLiteral("spread:60:100:") + order, 6000});
        }
    }

    printf("%-22s %-20s %-8s %10s %10s %8s %6s %6s %7s %7s %6s\n", "file", "source", "way", "cpu ms", "wall ms",
           "peak MB", "edits", "asked", "clubs", "persons", "stored");
    QMap<QString, QString> files;
    // The processor time of an entry of each way, source kind and file, by
    // size.
    QMap<QString, QList<QPair<int, double>>> perEntry;
    // The processor and wall milliseconds and the peak memory of each way,
    // file and source.
    QMap<QString, QList<double>> figures;
    for (const Run& run : qAsConst(runs)) {
        QString& made = files[run.stored];
        if (made.isEmpty()) {
            made = dir.filePath(QStringLiteral("stored-%1.ldb").arg(files.size()));
            if (!check(fillStored(made, run.stored), "stored file"))
                return 1;
        }
        for (const char* way : {"editors", "quiet"}) {
            const QString path = dir.filePath(QStringLiteral("run.ldb"));
            QFile::remove(path);
            if (!check(QFile::copy(made, path), "copy of the stored file"))
                return 1;
            printf("%-22s %-20s %-8s ", qPrintable(run.stored), qPrintable(run.shape), way);
            fflush(stdout);
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.setProcessEnvironment(quietEnvironment(dir));
            process.start(program, {QStringLiteral("run"), QLatin1String(way), run.shape, path, rulesPath});
            process.waitForFinished(-1);
            const QByteArray line = process.readAllStandardOutput();
            printf("%s", line.constData());
            const QList<QByteArray> values = line.simplified().split(' ');
            const double processor = values.value(0).toDouble();
            figures[QStringLiteral("%1 %2 %3").arg(QLatin1String(way), run.stored, run.shape)] = {
                processor, values.value(1).toDouble(), values.value(2).toDouble()};
            if (!run.shape.startsWith(QLatin1String("spread"))
                && (!run.stored.contains(QLatin1Char(':')) || run.shape.startsWith(QLatin1String("stored"))))
                perEntry[QStringLiteral("%1 %2 into %3")
                             .arg(QLatin1String(way), run.shape.section(QLatin1Char(':'), 0, 0), run.stored)]
                    .append(qMakePair(run.entries, processor / run.entries));
        }
    }
    for (auto it = perEntry.cbegin(); it != perEntry.cend(); ++it) {
        const QList<QPair<int, double>>& costs = it.value();
        for (int i = 1; i < costs.size(); ++i) {
            printf("%s: %.2f ms of processor an entry at %d entries, %.2f times that at %d\n", qPrintable(it.key()),
                   costs.at(i).second, costs.at(i).first, costs.at(i).second / costs.first().second,
                   costs.first().first);
        }
    }
    // A run against the one it is compared with: processor and wall time,
    // peak memory.
    const auto compare = [&figures](const QString& run, const QString& with) {
        const QList<double> a = figures.value(run);
        const QList<double> b = figures.value(with);
        if (a.size() < 3 || b.size() < 3 || b.at(0) <= 0 || b.at(1) <= 0)
            return;
        printf("%s: %.2f s processor (%.2f times), %.2f s wall (%.2f times), %.0f MB (against %.0f MB) against %s\n",
               qPrintable(run), a.at(0) / 1000, a.at(0) / b.at(0), a.at(1) / 1000, a.at(1) / b.at(1), a.at(2), b.at(2),
               qPrintable(with.section(QLatin1Char(' '), 1)));
    };
    for (const char* way : {"editors", "quiet"}) {
        for (const QString& stored : qAsConst(oddFiles)) {
            for (int n : sizes) {
                if (stored != QLatin1String("filled"))
                    compare(QStringLiteral("%1 %2 clubs:%3").arg(QLatin1String(way), stored).arg(n),
                            QStringLiteral("%1 filled clubs:%2").arg(QLatin1String(way)).arg(n));
            }
        }
        if (!groups.contains(QLatin1String("orders")))
            continue;
        for (const QString& stored : orderFiles) {
            for (const QString& order : orders) {
                compare(QStringLiteral("%1 %2 spread:60:100:%3").arg(QLatin1String(way), stored, order),
                        QStringLiteral("%1 %2 spread:60:100:grouped").arg(QLatin1String(way), stored));
            }
        }
    }
    return 0;
}

// ---- a club's corrected entries file of team sheets ----------------------------------------

// Teams of four of the clubs (in rounds over them), each with a substitute
// and six athletes of its club (names of random letters): the clubs' file,
// or their corrected file, in which each team's substitute is its sixth
// athlete instead of its fifth.
class TeamSource : public ListSource
{
public:
    TeamSource(int teams, int clubCount, bool corrected)
    {
        for (int c = 1; c <= clubCount; ++c) {
            clubs << storedClub(c);
            clubs.last().ID = -c;
        }
        for (int t = 0; t < teams; ++t) {
            const int club = -(1 + t % clubCount);
            const int first = -(persons.size() + 1);
            for (int k = 0; k < 6; ++k) {
                persons << athleteOf(club, quint32(700000000 + 6 * t + k), 8);
                persons.last().ID = -persons.size();
            }
            ACCompetitorData entry;
            entry.team.discipline = 4;
            entry.team.ageClass = 7;
            entry.team.gender = 1;
            entry.Verein = club;
            entry.team.regulars = {first, first - 1, first - 2, first - 3};
            entry.team.substitutes = {corrected ? first - 5 : first - 4};
            for (int i = 0; i < codesPerEntry; ++i)
                entry.setFigure(i, QStringLiteral("%1a").arg(4001 + (t + 3 * i) % groups));
            entry.setName(QStringLiteral("Team %1").arg(t));
            entry.team.setName(entry.WbName);
            starters << entry;
        }
    }
};

// While it lives: the similarity question of a team answered Yes, every
// other question as its default, each counted by its title.
class SimilarYes
{
public:
    SimilarYes()
        : before(setUserPromptHandler([this](const UserPrompt& prompt) {
              ++asked[prompt.title];
              if (qEnvironmentVariableIsSet("BENCH_PROMPTS") && asked[prompt.title] == 1)
                  fprintf(stderr, "%s: %s\n", qPrintable(prompt.title), qPrintable(prompt.text));
              UserAnswer answer = defaultAnswer(prompt);
              if (prompt.title == QLatin1String("findSimilar"))
                  answer.button = QMessageBox::Yes;
              return answer;
          }))
    {
    }
    ~SimilarYes() { setUserPromptHandler(before); }
    SimilarYes(const SimilarYes&) = delete;
    SimilarYes& operator=(const SimilarYes&) = delete;

    QMap<QString, int> asked;

private:
    UserPromptHandler before;
};

// What one run of the corrected file did and took: wall and processor
// milliseconds.
struct CorrectedRun
{
    bool ok = false;
    int stored = 0;
    int changed = 0;
    int similar = 0;
    int asked = 0;
    double wall = 0;
    double processor = 0;
};

// The corrected file of n team sheets of the clubs imported into the
// entries file at path. A function of its own for a profiler to count alone (callgrind
// --toggle-collect='*importCorrected*').
Q_NEVER_INLINE CorrectedRun importCorrected(const QString& path, ReglementDB* rules, int n, int clubs)
{
    CorrectedRun run;
    MeldeListeDB db;
    TeamSource corrected(n, clubs, true);
    MeldeImportEngine engine;
    if (!check(db.open(path, false), "entries file"))
        return run;
    const SimilarYes answers;
    const qint64 processorBefore = processorMs();
    QElapsedTimer t;
    t.start();
    run.ok = engine.importMeldung(&corrected, &db, rules, false, false, true);
    run.wall = ms(t);
    run.processor = double(processorMs() - processorBefore);
    run.changed = engine.changedIds.size();
    run.stored = db.countStarters();
    for (auto it = answers.asked.cbegin(); it != answers.asked.cend(); ++it)
        (it.key() == QLatin1String("findSimilar") ? run.similar : run.asked) += it.value();
    return run;
}

// The look-up of the stored teams for the corrected file of n team sheets
// of the clubs in the entries file at path, after its address part (its
// wall time in addressesMs); a function of its
// own as importCorrected() is.
Q_NEVER_INLINE CorrectedRun lookUpCorrected(const QString& path, int n, int clubs, double& addressesMs)
{
    CorrectedRun run;
    MeldeListeDB db;
    TeamSource corrected(n, clubs, true);
    if (!check(db.open(path, false), "copy of the entries file"))
        return run;
    SplitEngine engine;
    ImportTransaction transaction(&db);
    engine.transaction = &transaction;
    QElapsedTimer t;
    t.start();
    engine.importAddresses(&corrected, &db, true);
    addressesMs = ms(t);
    const SimilarYes answers;
    const qint64 processorBefore = processorMs();
    t.restart();
    run.ok = engine.importTeams(&corrected, &db);
    run.wall = ms(t);
    run.processor = double(processorMs() - processorBefore);
    run.similar = answers.asked.value(QStringLiteral("findSimilar"));
    transaction.commit();
    engine.transaction = nullptr;
    return run;
}

// The corrected file of each size against the file of its first import:
// the import, and the look-up of the stored teams apart on a copy of the
// file.
int correctedBench(const QDir& dir, ReglementDB* rules, const QList<int>& sizes, int clubs)
{
    printf("%d club(s)\n%8s %8s %8s %8s %8s %10s %10s %12s %12s %12s\n", clubs, "teams", "stored", "changed",
           "similar", "asked", "import ms", "cpu ms", "addresses ms", "look-up ms", "cpu ms");
    QList<QPair<int, QPair<CorrectedRun, CorrectedRun>>> runs;
    for (int n : sizes) {
        const QString path = newEntriesFile(dir, QStringLiteral("corrected-%1.ldb").arg(n));
        const QString copy = dir.filePath(QStringLiteral("corrected-%1-copy.ldb").arg(n));
        {
            MeldeListeDB db;
            TeamSource first(n, clubs, false);
            MeldeImportEngine engine;
            if (!check(!path.isEmpty() && db.open(path, false), "entries file")
                || !check(engine.importMeldung(&first, &db, rules, false, false, true), "first import")
                || !check(engine.importedIds.size() == n, "every team sheet of the first import stored"))
                return 1;
        }
        if (!check(QFile::copy(path, copy), "copy of the entries file"))
            return 1;
        const CorrectedRun imported = importCorrected(path, rules, n, clubs);
        double addressesMs = 0;
        const CorrectedRun lookedUp = lookUpCorrected(copy, n, clubs, addressesMs);
        if (!check(imported.ok, "corrected import") || !check(lookedUp.ok, "look-up of the stored teams"))
            return 1;
        printf("%8d %8d %8d %8d %8d %10.1f %10.1f %12.1f %12.1f %12.1f\n", n, imported.stored, imported.changed,
               imported.similar, imported.asked, imported.wall, imported.processor, addressesMs, lookedUp.wall,
               lookedUp.processor);
        runs.append(qMakePair(n, qMakePair(imported, lookedUp)));
    }
    for (int i = 1; i < runs.size(); ++i) {
        const auto& first = runs.first();
        const auto& size = runs.at(i);
        printf("growth: %d team sheets take %.1f times the import time of %d (processor %.1f times), %.1f times "
               "its look-up time (processor %.1f times); %.1f times the sheets\n",
               size.first, size.second.first.wall / first.second.first.wall, first.first,
               size.second.first.processor / first.second.first.processor,
               size.second.second.wall / first.second.second.wall,
               size.second.second.processor / std::max(1.0, first.second.second.processor),
               double(size.first) / first.first);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The editors are windows.
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args[0] == QLatin1String("run")) {
        // What the headless platform says of windows it cannot raise is no
        // figure.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.startsWith(QLatin1String("This plugin does not support")))
                quietMessages(type, context, text);
        });
        return runImport(args[1], args[2], args[3], args[4]);
    }
    if (args.size() == 3 && args[0] == QLatin1String("make"))
        return fillStored(args[2], args[1]) && writeRules(args[2] + QStringLiteral(".rules")) ? 0 : 1;
    bool withSplit = false;
    bool withEditors = false;
    bool withCorrected = false;
    int correctedClubs = 1;
    QStringList editorGroups;
    QList<int> sizes;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--split") == 0)
            withSplit = true;
        else if (std::strcmp(argv[i], "--editors") == 0)
            withEditors = true;
        else if (std::strcmp(argv[i], "--corrected") == 0)
            withCorrected = true;
        else if (std::strcmp(argv[i], "--clubs") == 0 && i + 1 < argc)
            correctedClubs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (std::strcmp(argv[i], "--odd") == 0 || std::strcmp(argv[i], "--orders") == 0
                 || std::strcmp(argv[i], "--stored") == 0)
            editorGroups << QString::fromLatin1(argv[i] + 2);
        else if (const int n = QByteArray(argv[i]).toInt(); n > 0)
            sizes << n;
    }
    if (!editorGroups.isEmpty())
        withEditors = true;
    if (editorGroups.isEmpty())
        editorGroups = QStringList{QStringLiteral("sizes"), QStringLiteral("odd"), QStringLiteral("orders")};
    if (sizes.isEmpty() && withCorrected)
        sizes = {1000, 2000, 5000, 10000};
    if (sizes.isEmpty())
        sizes = withEditors && editorGroups != QStringList{QStringLiteral("stored")} ? QList<int>{100, 1000}
                                                                                     : QList<int>{1000, 10000};
    int prompts = 0;
    setUserPromptHandler([&prompts](const UserPrompt& prompt) {
        ++prompts;
        return defaultAnswer(prompt);
    });

    QTemporaryDir tmp;
    QDir dir(tmp.path());
    const QString rulesPath = dir.filePath(QStringLiteral("Reglement.ldb"));
    if (!check(writeRules(rulesPath), "rules file"))
        return 1;
    if (withEditors)
        return editorsBench(app.applicationFilePath(), dir, rulesPath, sizes, editorGroups);
    ReglementDB rules;
    if (!check(rules.open(rulesPath, true), "open rules"))
        return 1;
    if (withCorrected)
        return correctedBench(dir, &rules, sizes, correctedClubs);

    printf("%8s %8s %8s %6s %8s %10s %8s %7s %14s\n", "entries", "clubs", "persons", "teams", "stored", "import ms",
           "raw ms", "ratio", "raw/record ms");
    QList<QPair<int, double>> importTimes;
    for (int n : sizes) {
        GeneratedSource source(n);
        const QString path = newEntriesFile(dir, QStringLiteral("import-%1.ldb").arg(n));
        MeldeListeDB db;
        if (!check(!path.isEmpty() && db.open(path, false), "entries file"))
            return 1;
        MeldeImportEngine engine;
        QElapsedTimer t;
        t.start();
        const bool ok = engine.importMeldung(&source, &db, &rules, false, false, true);
        const double importMs = ms(t);
        if (!check(ok, "import"))
            return 1;
        const int clubs = db.count("vereine");
        const int persons = db.count("sportler");
        const int teams = db.count("Teams");
        const int stored = db.countStarters();
        const XmlFigures xml = xmlSource(db, &rules, dir, n);
        db.close();

        const QString rawPath = newEntriesFile(dir, QStringLiteral("raw-%1.ldb").arg(n));
        const double rawMs = rawInserts(rawPath, clubs, persons, teams, stored, false);
        const QString perRecordPath = newEntriesFile(dir, QStringLiteral("record-%1.ldb").arg(n));
        const double perRecordMs = rawInserts(perRecordPath, clubs, persons, teams, stored, true);
        printf("%8d %8d %8d %6d %8d %10.1f %8.1f %7.1f %14.1f\n", n, clubs, persons, teams, stored, importMs, rawMs,
               importMs / rawMs, perRecordMs);
        importTimes.append(qMakePair(n, importMs));
        const double xmlTotal = xml.parse + xml.read + xml.engine;
        printf("  entries XML (%lld bytes, written in %.1f ms): stored %d, parse %.1f ms, reading %.1f ms, "
               "engine %.1f ms, total %.1f ms, ratio to raw %.1f\n",
               xml.bytes, xml.write, xml.stored, xml.parse, xml.read, xml.engine, xmlTotal, xmlTotal / rawMs);
        if (prompts != 0)
            fprintf(stderr, "unexpected prompts: %d\n", prompts);

        if (withSplit) {
            const Split split =
                timeParts(source, newEntriesFile(dir, QStringLiteral("split-%1.ldb").arg(n)), &rules);
            printf("  split ms: addresses %.1f, teams %.1f, rule checks %.1f, duplicate checks %.1f, stores %.1f\n",
                   split.addresses, split.teams, split.checks, split.duplicates, split.stores);
        }
    }
    // The growth: each size's import time against the first size's.
    for (int i = 1; i < importTimes.size(); ++i) {
        const QPair<int, double>& first = importTimes.first();
        const QPair<int, double>& size = importTimes.at(i);
        printf("growth: %d entries take %.1f times the import time of %d (%.1f times the entries)\n", size.first,
               size.second / first.second, first.first, double(size.first) / first.first);
    }
    return 0;
}
