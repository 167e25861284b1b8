/*
 * Sets up what score-sheet tests need: a temporary entries database with two clubs, athletes and
 * entries made from codes, and a bed that ties these to a rules file and to sheets. The bed
 * expects createRules() once, then setUp() and tearDown() around each test. Sheets are handed raw
 * pointers to the database and rules, so the bed keeps ownership of all three and decides the
 * order in which they go.
 */
#include "sheetfixture.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "model/athlete.h"
#include "model/meldelistedb.h"
#include "model/starter_t.h"
#include "rulesfixture.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

const QDate competitionDay(2025, 6, 1);

Competition competitionOn(const QDate& date)
{
    Competition c;
    c.date = date;
    c.Name = QStringLiteral("Pokal");
    c.Ort = QStringLiteral("Musterstadt");
    c.ID = 3;
    return c;
}

ACCompetitorData sheetEntry(int discipline, const QList<int>& regulars, const QStringList& codes, int ageClass,
                            int gender)
{
    ACCompetitorData entry;
    entry.team.discipline = discipline;
    entry.team.ageClass = ageClass;
    entry.team.gender = gender;
    entry.team.regulars = regulars;
    entry.setName(QStringLiteral("Bogen"));
    // The index in the list is the place on the sheet, so empty texts in codes must stay in to
    // keep the later codes at their places.
    for (int i = 0; i < codes.size(); ++i)
        entry.setFigure(i, codes.at(i));
    return entry;
}

QStringList codeRun(int first, int count)
{
    QStringList codes;
    for (int n = first; n < first + count; ++n)
        codes << QStringLiteral("%1a").arg(n);
    return codes;
}

QString lines(const QStringList& texts)
{
    QString out;
    for (const QString& text : texts)
        out += text + QLatin1Char('\n');
    return out;
}

QStringList atPlace(int place, const QString& code)
{
    QStringList codes;
    // Place 3 gives two empty texts and then the code, which lands at index 2; place 1 gives the
    // code alone.
    for (int i = 1; i < place; ++i)
        codes << QString();
    codes << code;
    return codes;
}

void setPlainCodes(Starter_t& entry, const QStringList& codes)
{
    // Runs over all 30 places, not just the given codes, so that codes from an earlier call do not
    // remain behind a shorter list. Codes after the 30th are ignored.
    for (int i = 0; i < 30; ++i)
        toCharBuffer(entry.u[i], i < codes.size() ? codes.at(i) : QString(), int(sizeof(entry.u[i])));
}

SheetFixture::SheetFixture() : db(new MeldeListeDB)
{
    // A constructor cannot report failure, so clubA and clubB stay 0 here; callers test both for
    // being above 0 before they go on.
    if (!db->open(tempFilePath(QStringLiteral("entries.ldb")), false))
        return;
    Club a = newClub(QStringLiteral("RV Adler"));
    a.Verband = QStringLiteral("BDR");
    clubA = db->insertVerein(a);
    Club b = newClub(QStringLiteral("RSV Blitz"));
    b.Verband = QStringLiteral("SRB");
    clubB = db->insertVerein(b);
}

SheetFixture::~SheetFixture()
{
    delete db;
}

// names must not be null, and count must be at least 1 because it is a divisor below. With count 3
// the eight athletes belong to clubs 0, 1, 2, 0, 1, 2, 0, 1; with 2 federations those three clubs
// get federations 0, 1, 0.
ACCompetitorData SheetFixture::teamOfClubs(int count, QStringList* names, int federations,
                                           QStringList* federationNames)
{
    static const QStringList longFederations = { "Landesverband Schleswig-Holstein für Rad- und Kunstradsport",
                                                 "Hessischer Verband für Saalsport",
                                                 "Verband Nord",
                                                 "Landesverband Mecklenburg-Vorpommern",
                                                 "Verband Saar",
                                                 "Württembergischer Landesverband für Saalradsport",
                                                 "Verband Sachsen-Anhalt",
                                                 "Landesverband Rheinland-Pfalz" };
    const QStringList ofTeam = longFederations.mid(0, federations);
    if (federationNames)
        *federationNames = ofTeam;
    static const QStringList longNames = { "Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim",
                                           "Radfahrerverein Wanderlust Wolfenbüttel 1894 e.V.",
                                           "TSV Jahn Hausen",
                                           "Radsportgemeinschaft Einigkeit Brandenburg an der Havel",
                                           "TuS Ems",
                                           "Kunstradfahrerverein Germania Obersulm-Willsbach",
                                           "RV Adler Tübingen",
                                           "Jugendradsportverein Oberkirchberg" };
    *names = longNames.mid(0, count);
    QList<int> clubIds;
    for (int i = 0; i < names->size(); ++i) {
        Club club = newClub(names->at(i));
        // With federations 0 the list is empty; the test keeps the modulo from dividing by zero
        // and leaves the club as newClub() made it.
        if (!ofTeam.isEmpty())
            club.Verband = ofTeam.at(i % ofTeam.size());
        clubIds << db->insertVerein(club);
        // Emptying names is the sign of failure for the caller, since the default entry returned
        // carries no message.
        if (clubIds.last() <= 0) {
            names->clear();
            return ACCompetitorData();
        }
    }
    QList<int> athletes;
    for (int i = 0; i < 8; ++i)
        athletes << athlete(QStringLiteral("Vorname%1").arg(i), QStringLiteral("Nachname%1").arg(i), 25, 1,
                            clubIds.at(i % count));
    ACCompetitorData entry = sheetEntry(6, athletes.mid(0, 6), { "1001a", "1002b" });
    entry.team.substitutes = athletes.mid(6);
    entry.StartNr = 101;
    return entry;
}

int SheetFixture::athlete(const QString& first, const QString& last, int age, int gender, int club,
                          const QDate& day)
{
    Athlete a = newPerson(first, last, club);
    // A birthday on 1 March lies before competitionDay, 1 June 2025, so age 25 gives 1 March 2000
    // and the athlete has already turned 25 by then.
    a.birthDate = QDate(day.year() - age, 3, 1);
    a.gender = gender;
    return db->insertSportler(a);
}

SheetTestBed::~SheetTestBed()
{
    tearDown();
}

bool SheetTestBed::createRules()
{
    rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    return !rulesPath.isEmpty();
}

// Needs the path from createRules(). Call tearDown() before calling this again, as the pointers
// are overwritten without deleting what they held. The rules are opened only once both clubs are
// stored.
bool SheetTestBed::setUp()
{
    fixture = new SheetFixture;
    rules = new ReglementDB;
    return fixture->clubA > 0 && fixture->clubB > 0 && rules->open(rulesPath, true);
}

void SheetTestBed::tearDown()
{
    // Sheets go first because they were given the database and the rules. Clearing the list and
    // nulling the pointers lets the destructor call this again after a test has already done so.
    qDeleteAll(sheets);
    sheets.clear();
    delete rules;
    rules = nullptr;
    delete fixture;
    fixture = nullptr;
}

ACCompetitorSheet* SheetTestBed::sheet(const ACCompetitorData& entry, const QList<ACJudgementData>& judgements,
                                       bool withRules)
{
    sheets << new ACCompetitorSheet(fixture->db, entry, withRules ? rules : nullptr, competitionOn(competitionDay));
    sheets.last()->judgements << judgements;
    return sheets.last();
}
