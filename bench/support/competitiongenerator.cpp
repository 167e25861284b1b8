/*
 * Invents a competition from a random generator and writes it through the model into an office
 * database. makeEntries() and makeJuror() only draw data; the fill and store functions write it.
 * The order matters: addresses first, because entries refer to clubs and athletes by number, then
 * the entries, which receive their IDs, then the start numbers, and last the judgements, which use
 * both. A separate function writes a rules file out of fixed tables and the caller's rows.
 */
#include "competitiongenerator.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"

#include <algorithm>

namespace bench {

int athleteCount(int discipline)
{
    return discipline == 1 ? 1 : discipline == 2 ? 2 : discipline <= 5 ? 4 : 6;
}

int athleteCount(const std::vector<Entry>& entries)
{
    int athletes = 0;
    for (const Entry& e : entries)
        athletes += athleteCount(e.discipline);
    return athletes;
}

// Every entry takes its random numbers in a fixed order, so the same seed gives the same field;
// moving a draw changes everything after it.
std::vector<Entry> makeEntries(int n, int firstAthlete, std::mt19937& rng)
{
    std::vector<Entry> entries;
    int athlete = firstAthlete;
    for (int i = 0; i < n; ++i) {
        const int r = int(rng() % 100);
        Entry e{};
        // For example, r = 30 gives discipline 1 and 60 gives 2. From 80 on the parity decides
        // too: 81 gives 4, 84 gives 5, 97 gives 6 and 96 gives 7.
        e.discipline = r < 50 ? 1 : r < 80 ? 2 : r < 95 ? (r % 2 ? 4 : 5) : (r % 2 ? 6 : 7);
        e.gender = 1 + int(rng() % 2);
        e.ageClass = 1 + int(rng() % 7);
        e.club = 1 + int(rng() % clubCount);
        // Athletes are numbered on without gaps and none starts twice. With firstAthlete 1 the
        // numbers end at athleteCount(entries), just the range that fillAddresses() creates.
        for (int a = 0; a < athleteCount(e.discipline); ++a)
            e.athletes[a] = athlete++;
        e.given = 8000 + int(rng() % 15000);
        entries.push_back(e);
    }
    // Entries with equal combined IDs keep the order in which they were drawn.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return makeCombinedID(a.discipline, a.gender, a.ageClass) < makeCombinedID(b.discipline, b.gender, b.ageClass);
    });
    return entries;
}

Juror makeJuror(std::mt19937& rng)
{
    Juror j{};
    j.difficulty = int(rng() % 500);
    j.execution = int(rng() % 400);
    for (int& m : j.marks)
        m = int(rng() % 3);
    return j;
}

QString code(int discipline, int place)
{
    // Places count from 0, the codes from 1 with three digits: discipline 1, place 0 gives
    // "1001a", discipline 4, place 29 gives "4030a".
    return QStringLiteral("%1%2a").arg(discipline).arg(place + 1, 3, 10, QLatin1Char('0'));
}

bool fillAddresses(RorezarivIvezeDB& db, int athletes, std::mt19937& rng)
{
    db.exec("BEGIN;");
    for (int c = 1; c <= clubCount; ++c) {
        Club club;
        club.setName(QStringLiteral("RV Verein %1").arg(c));
        club.Verband = QStringLiteral("Verband %1").arg(c % 17);
        club.Nation = QStringLiteral("GER");
        // The entries name clubs by the numbers 1 to 300, so the database must hand out exactly
        // these IDs. A database that already holds clubs fails here; the athletes below follow the
        // same rule.
        if (db.insertVerein(club) != c)
            return check(false, "club");
    }
    for (int a = 1; a <= athletes; ++a) {
        Athlete athlete;
        athlete.Verein = 1 + int(rng() % clubCount);
        athlete.setVorname(QStringLiteral("Vorname%1").arg(a));
        athlete.setNachname(QStringLiteral("Nachname%1").arg(a));
        if (db.insertSportler(athlete) != a)
            return check(false, "athlete");
    }
    return db.exec("COMMIT;");
}

bool storeEntries(RorezarivIvezeDB& db, std::vector<Entry>& entries)
{
    int k = 0;
    for (Entry& e : entries) {
        if (!storeEntry(db, e, ++k))
            return false;
    }
    return true;
}

bool storeEntry(RorezarivIvezeDB& db, Entry& e, int k)
{
    ACCompetitorData c;
    c.Verein = e.club;
    c.setName(QStringLiteral("Starter %1").arg(k));
    c.setDisci(e.discipline, true);
    c.setGender(e.gender);
    c.setAgeClass(e.ageClass);
    for (int a = 0; a < athleteCount(e.discipline); ++a)
        c.setAthlete(a, e.athletes[a]);
    for (int u = 0; u < 30; ++u)
        c.setFigure(u, code(e.discipline, u));
    c.setGiven(e.given);
    e.id = db.insertStarter(c);
    // The ID is already in the entry at this point; below 1 it means failure, and check() then
    // prints the step and returns false.
    return e.id >= 1 || check(false, "insertStarter");
}

void storeStartList(RorezarivIvezeDB& db, std::vector<Entry>& entries)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        // The position in the vector decides the number: the first entry gets 101. The IDs must be
        // there already, since number and ID are stored as a pair.
        entries[i].startNr = 101 + int(i);
        db.setStartNr(StarterIdPair{entries[i].id, entries[i].startNr});
    }
}

bool storeJudgement(RorezarivIvezeDB& db, const Entry& entry, int competition, int jury, const Juror& juror)
{
    ACJudgementData judgement;
    judgement.WbID = entry.id;
    judgement.WettID = competition;
    judgement.Startnummer = entry.startNr;
    judgement.Gericht = jury;
    judgement.State = JudgementFinal;
    judgement.Ansager = QStringLiteral("Ansager");
    judgement.Schreiber = QStringLiteral("Schreiber");
    judgement.Obmann = QStringLiteral("Obmann");
    judgement.AbzugSchw = juror.difficulty;
    judgement.AbzugAusf = juror.execution;
    // The model's marks count from 1, the juror's from 0, hence m + 1.
    for (int m = 0; m < 30; ++m)
        judgement.marks[m + 1].X = quint8(juror.marks[m]);
    judgement.times.total = 300;
    return check(db.insertJudgement(judgement) >= 1, "insertJudgement");
}

bool fillJudgedCompetition(RorezarivIvezeDB& db, const QString& path, int n, std::mt19937& rng, int& competitionId)
{
    // Drawn before the database is filled, because the number of athletes to create follows from
    // the entries.
    std::vector<Entry> entries = makeEntries(n, 1, rng);
    if (!check(db.open(path, false), "open") || !fillAddresses(db, athleteCount(entries), rng))
        return false;
    Competition competition;
    competition.date = QDate(2024, 5, 4);
    competition.Ort = QStringLiteral("Halle");
    competition.Name = QStringLiteral("Pokal");
    competitionId = db.insertWettkampf(competition);
    if (!check(competitionId > 0, "competition") || !storeEntries(db, entries))
        return false;
    storeStartList(db, entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // The position within each block of 50 decides: 0 and 1 are set absent with a different
        // flag, 2 and 3 get nothing, and the other 46 get three judgements. Fewer than 50 starters
        // still begin with these four cases.
        switch (i % 50) {
        case 0: db.setAbsent(e.id, competitionId, false); break;
        case 1: db.setAbsent(e.id, competitionId, true); break;
        case 2:
        case 3: break;
        default:
            for (int jury = 1; jury <= 3; ++jury) {
                if (!storeJudgement(db, e, competitionId, jury, makeJuror(rng)))
                    return false;
            }
        }
        // Hits 5, 102, 199 and so on, on top of the case above: 102 is also one of the unjudged,
        // as 102 % 50 is 2.
        if (i % 97 == 5)
            db.setOOC(competitionId, e.id);
    }
    return true;
}

bool writeRulesFile(const QString& path, const QByteArray& version, const QStringList& rows)
{
    JorvDB db;
    if (!db.open(path, false) || !db.setMagic(REGLEMENT_DB_MAGIC) || !db.setVersion(version))
        return false;
    QStringList sql{
        "BEGIN;",
        "CREATE TABLE Disziplinen (Nr INTEGER, Name VARCHAR(32), art INTEGER);",
        "CREATE TABLE Figures (diszi CHAR(1), ak CHAR(1), anzahl INTEGER, bemerkung VARCHAR(16), minRad INTEGER,"
        " maxRad INTEGER);",
        "CREATE TABLE Standdrehungen (Nr VARCHAR(8));",
        "CREATE TABLE einzeln (Nr VARCHAR(8));",
        "CREATE TABLE Folgeuebungen (Nr VARCHAR(8), f1 INTEGER, f2 INTEGER, f3 INTEGER, f4 INTEGER, f5 INTEGER,"
        " f6 INTEGER);",
        "CREATE TABLE taktisch (Nr VARCHAR(8), anzahl INTEGER, Ziffer VARCHAR(8));",
        "CREATE TABLE uebungen (Nr VARCHAR(8), Text VARCHAR(128), Ziffer REAL);",
        "CREATE TABLE Altersklassen (Ak CHAR(1), von INTEGER, bis INTEGER, jahrgang VARCHAR(8), anzahl INTEGER,"
        " nameM VARCHAR(32), nameW VARCHAR(32), diszi CHAR(1));",
    };
    // The caller's rows run after the tables exist and before the COMMIT. A failing statement ends
    // the loop, so the COMMIT is not reached.
    sql << rows << QStringLiteral("COMMIT;");
    for (const QString& statement : qAsConst(sql)) {
        if (!db.exec(statement))
            return false;
    }
    return true;
}

} // namespace bench
