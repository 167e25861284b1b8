#include "importfixture.h"

#include "core/jorvdb.h"
#include "core/reglementdb.h"
#include "model/meldelistedb.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QDir>

bool SourceReader::readVereine()
{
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
    bool ok = true;
    for (ACCompetitorData entry : qAsConst(entries))
        ok = mergeCompetitor(entry) && ok;
    return ok;
}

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

Athlete sourceAthlete(const QString& first, const QString& last, int club, int id)
{
    Athlete a;
    a.setVorname(first);
    a.setNachname(last);
    a.Verein = club;
    a.gender = 2;
    a.birthDate = QDate(1990, 3, 1);
    a.Nation = QStringLiteral("GER");
    a.uciId.setText(QStringLiteral("10012345678"));
    a.attributes = Athlete::AthleteRole;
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

bool storeAddresses(MeldeListeDB* db, const QStringList& clubs, const QVector<QStringList>& athletes)
{
    if (!db->beginWrite())
        return false;
    int firstClub = 0;
    bool ok = true;
    for (const QString& name : clubs) {
        Club club = sourceClub(name);
        ok = ok && db->insertVerein(club) > 0;
        if (firstClub == 0)
            firstClub = club.ID;
    }
    for (const QStringList& names : athletes) {
        Athlete athlete = sourceAthlete(names.value(0), names.value(1), firstClub);
        ok = ok && db->insertSportler(athlete) > 0;
    }
    if (!ok) {
        db->rollbackWrite();
        return false;
    }
    return db->commitWrite();
}

QByteArray nestedXml(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

QString refusedFileText(const QString& path, const QString& reason)
{
    return QStringLiteral("Die Datei <b>%1</b> ist beschädigt oder %2.").arg(QDir::toNativeSeparators(path), reason);
}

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
