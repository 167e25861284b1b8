/*
 * Exercises the start and result list of a competition. One group of tests fills fresh database
 * files through the office fixture, builds the list from them and checks it against literal values
 * or a slower second calculation made here. The other group makes entries in memory and checks
 * sorting, placing, filtering, copying and name formatting. The sorting tests take a plain
 * exchange sort as the definition of the order, ties included, and compare sheet IDs to see which
 * of two equal entries came first. Tests hand nothing to one another: each makes its own lists and
 * files.
 */
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "listcolumns.h"
#include "lockholder.h"
#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "model/rorezarivivezedb.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QTimeZone>
#include <QtTest>
#include "testmain.h"

#include <cmath>
#include <optional>
#include <random>

namespace tst_acstartresultlist {

namespace {

// The competition, the planned times and the entries built one by one share this date, so that
// whatever depends on the day agrees between them.
const QDate competitionDate = officeFixtureDate();

using Office = OfficeFixture;

// One jury's points for a sheet. Difficulty and execution raise the total deduction, tactical
// points lower it.
struct Jury
{
    int difficulty;
    int execution;
    int tactical;
};

// The averages of the juries as the scoring formula gives them.
void expectedAverage(const QList<Jury>& juries, int& total, int& execution, int& tactical, int& difficulty)
{
    // The juries are summed first and divided once, so no rounding of single juries enters the
    // averages. The list must not be empty, as n is the divisor.
    const int n = juries.size();
    double D = 0, E = 0, T = 0;
    for (const Jury& j : juries) {
        D += j.difficulty;
        E += j.execution;
        T += j.tactical;
    }
    // The score is rounded, not the deduction. The added 0.05 tips an exact half upwards and
    // leaves thirds alone. For {250, 80, 35} and {260, 90, 50} the quotient is 29702.5, which
    // becomes 29703, so the total deduction is 297 and not 298.
    const int base = int(std::nearbyint((T + 30000.0 * n - D - E) / n + 0.05));
    total = 30000 - base;
    // Without the 0.05 an exact half goes to the even neighbour under the default rounding mode:
    // 100.5 gives 100, 101.5 gives 102.
    execution = int(std::nearbyint(E / n));
    tactical = int(std::nearbyint(T / n));
    // Difficulty is what remains, not an average of its own, so that difficulty + execution -
    // tactical is the total again. In the example above it is 42 + 297 - 85 = 254, though the
    // plain average of 250 and 260 is 255.
    difficulty = tactical + total - execution;
}

// Gives the first entry with the start number, or nullptr. The pointer leads into the list's own
// entries, so it holds only while the list lives and its entries are left alone.
const ACStartResult* find(const ACStartResultlist& list, int startNumber)
{
    for (const ACStartResult& e : list.entries) {
        if (e.startNumber == startNumber)
            return &e;
    }
    return nullptr;
}

// An entry made directly: "start:combined:state:result:execution[:ooc]".
ACStartResult made(const QString& fields)
{
    // A field left out reads as an empty string, hence as 0 or false, so short rows such as
    // "104:7:0:0" behind an ID need no padding.
    const QStringList p = fields.split(QLatin1Char(':'));
    ACStartResult e;
    e.startNumber = p.value(0).toInt();
    e.combinedId = p.value(1).toInt();
    e.state = p.value(2).toInt();
    e.result = p.value(3).toInt();
    e.avgExecution = p.value(4).toInt();
    e.outOfCompetition = p.value(5) == QLatin1String("ooc");
    // Declared points follow the result at a fixed distance. Entries with equal results therefore
    // have equal declared points too, and these never settle a tie in lists made this way.
    e.declared = e.result + 1000;
    return e;
}

// Keeps the order of the rows, which matters where a sort groups the disciplines by their first
// appearance.
ACStartResultlist madeList(const QStringList& rows)
{
    ACStartResultlist list;
    for (const QString& row : rows)
        list.entries << made(row);
    return list;
}

// A failed QCOMPARE leaves only this function. The caller's loop goes on to its next entry, while
// the test is already marked as failed.
void compareEntries(const ACStartResult& a, const ACStartResult& b)
{
    QCOMPARE(a.startNumber, b.startNumber);
    QCOMPARE(a.declared, b.declared);
    QCOMPARE(a.best, b.best);
    QCOMPARE(a.combinedId, b.combinedId);
    QCOMPARE(a.sheetId, b.sheetId);
    QCOMPARE(a.checkSum, b.checkSum);
    QCOMPARE(a.sheetName, b.sheetName);
    QCOMPARE(a.disciplineTitle, b.disciplineTitle);
    QCOMPARE(a.clubs, b.clubs);
    QCOMPARE(a.federations, b.federations);
    QCOMPARE(a.nations, b.nations);
    QCOMPARE(a.names, b.names);
    QCOMPARE(a.outOfCompetition, b.outOfCompetition);
    QCOMPARE(a.state, b.state);
    QCOMPARE(a.avgTactical, b.avgTactical);
    QCOMPARE(a.avgDifficulty, b.avgDifficulty);
    QCOMPARE(a.avgExecution, b.avgExecution);
    QCOMPARE(a.time, b.time);
    // Two QDateTime values are equal when they mean the same instant, even if one is UTC and the
    // other local time. The time specification therefore needs a comparison of its own.
    QCOMPARE(a.time.timeSpec(), b.time.timeSpec());
    QCOMPARE(a.place, b.place);
    QCOMPARE(a.result, b.result);
}

// The exchange sort that defines the list orders: for each position k from
// the first, every later entry that goes strictly first is swapped into k.
template <class First>
void exchangeSort(QList<ACStartResult>& entries, First goesFirst)
{
    // Writing k + 1 on the left keeps the loop from running on an empty list, where size() - 1
    // would be -1.
    for (int k = 0; k + 1 < entries.size(); ++k) {
        for (int i = k + 1; i < entries.size(); ++i) {
            // The comparison is always with the entry now at k, which changes with each swap. The
            // displaced entry lands at i, possibly behind its equals, so the sort is not stable,
            // and a stable sort would give other orders for ties.
            if (goesFirst(entries.at(i), entries.at(k)))
                entries.swapItemsAt(k, i);
        }
    }
}

// Sheet IDs tell apart entries that are equal in every sorting rule, so comparing them shows the
// order within ties as well.
QList<int> sheetIds(const QList<ACStartResult>& entries)
{
    QList<int> ids;
    for (const ACStartResult& e : entries)
        ids << e.sheetId;
    return ids;
}

// Start numbers of count entries drawn from first..last, many shared.
QList<int> drawnNumbers(unsigned seed, int count, int first, int last)
{
    // The seed makes the numbers repeatable with one standard library. The distribution may draw
    // others with another library, which does no harm because the expected order is worked out
    // from the same numbers.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> number(first, last);
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers << number(rng);
    return numbers;
}

// An old file at path, as an earlier version left it: its judgements lack
// the later tactical columns. Its competition holds the sheet S (start
// number 101), judged, and with unjudged the sheet T (102) too; without
// judgementsReadable its judgements' table has another name. The
// competition's ID; 0 when the file could not be made so.
int makeOldFile(const QString& path, bool unjudged, bool judgementsReadable)
{
    // The fixture lives only inside this function, so its database object is gone before a test
    // opens the file again.
    Office o;
    if (!o.db.open(path, false))
        return 0;
    Competition c;
    c.date = competitionDate;
    c.Ort = c.Name = QStringLiteral("X");
    // The ID goes into the fixture as well as to the caller, because the entry, start and judge
    // calls that follow are given no competition.
    const int competition = o.competition = o.db.insertWettkampf(c);
    const int club = o.club(QStringLiteral("RV"), QString());
    const int judged = o.entry(QStringLiteral("S"), club, 1, {o.athlete("A", "B", club)}, 12000);
    // Without the second sheet the ID stays 0 and gets no start number below.
    const int open = unjudged ? o.entry(QStringLiteral("T"), club, 1, {o.athlete("C", "D", club)}, 11000) : 0;
    o.start(judged, 101);
    if (unjudged)
        o.start(open, 102);
    // The order counts: the judgement is stored while the table still has its name and all
    // columns, then one column is dropped, then the table is renamed if asked. The first step that
    // fails ends the chain and gives 0.
    if (o.judge(judged, 1, JudgementFinal, 200, 100, 40) <= 0 || !o.db.exec("ALTER TABLE wertung DROP COLUMN T9_PKT;")
        || (!judgementsReadable && !o.db.exec("ALTER TABLE wertung RENAME TO wertung_old;")))
        return 0;
    return competition;
}

} // namespace

} // namespace tst_acstartresultlist

// The macro must stand at global scope, which is why the namespace is closed and opened again
// around it. It lets QList<Jury> be a column of test data.
Q_DECLARE_METATYPE(tst_acstartresultlist::Jury)

namespace tst_acstartresultlist {

// Qt Test runs the private slots in this order. A slot named like another with _data behind it
// supplies the rows, and its partner then runs once for each row. The class has no members, so a
// test cannot lean on what an earlier one left. As the class with Q_OBJECT stands in a source
// file, the generated .moc is included at the end.
class TestACStartResultlist : public QObject
{
    Q_OBJECT
private slots:
    void defaultEntry();
    void dumpWritesOneRecord();
    void buildFromDatabase();
    void titlesFromRules();
    void titleNamesTheStoredAgeClass();
    void noScoreDatabase();
    void scoring_data();
    void scoring();
    void bulkReadingMatchesPerSheetReading_data();
    void bulkReadingMatchesPerSheetReading();
    void oldFileReadOnly();
    void oldFileReadSheetBySheet_data();
    void oldFileReadSheetBySheet();
    void judgementTimeInLocalTime_data();
    void judgementTimeInLocalTime();
    void ranking_data();
    void ranking();
    void sortByResultAsTheExchangeSort_data();
    void sortByResultAsTheExchangeSort();
    void sortByStartNrAsTheExchangeSort_data();
    void sortByStartNrAsTheExchangeSort();
    void sortWithFactorsAsTheExchangeSort_data();
    void sortWithFactorsAsTheExchangeSort();
    void sortWithFactors_data();
    void sortWithFactors();
    void sortFinishedFirst();
    void finishedOnly();
    void isMixed_data();
    void isMixed();
    void subLists();
    void areaList();
    void athleteNames_data();
    void athleteNames();
    void copyAndMove();
};

void TestACStartResultlist::defaultEntry()
{
    const ACStartResult e;
    // State 7 is that of a sheet without a judgement. The list leaves it in place for such sheets,
    // as buildFromDatabase checks for start 104.
    QCOMPARE(e.state, 7);
    QCOMPARE(e.startNumber + e.declared + e.best + e.combinedId + e.sheetId + e.place + e.result, 0);
    QCOMPARE(e.checkSum, 0u);
    QVERIFY(!e.time.isValid());
    QVERIFY(e.sheetName.isEmpty() && e.names.isEmpty() && !e.outOfCompetition);
}

void TestACStartResultlist::dumpWritesOneRecord()
{
    ACStartResult e = made(QStringLiteral("205:43:4:12345:60:ooc"));
    e.sheetName = QStringLiteral("Anna");
    e.checkSum = 0xBEEF;
    e.clubs << QStringLiteral("RV Adler") << QStringLiteral("RSV Blitz");
    // The log must exist before dump() is called, since it collects the messages written while it
    // lives.
    DebugLog log;
    e.dump();
    // The whole entry has to come out as a single message, so that the parts looked for below all
    // stand in one line. The checksum is padded to eight hexadecimal digits: 0xBEEF gives
    // 0000BEEF.
    QCOMPARE(log.messages.size(), 1);
    const QString line = log.messages.first();
    for (const char* part : {"StartNr: 205", "WbName: Anna", "Pruefsumme: 0000BEEF", "OOC: true", "combinedId: 43",
                             "state: 4", "Vereine: RV Adler, RSV Blitz", "Ergebnis: 12345"})
        QVERIFY2(line.contains(QLatin1String(part)), qPrintable(line));
}

void TestACStartResultlist::buildFromDatabase()
{
    Office o;
    QVERIFY(o.open(QStringLiteral("office.ldb")));
    const int adler = o.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    const int blitz = o.club(QStringLiteral("RSV Blitz"), QStringLiteral("Bayern"));
    const int anna = o.athlete(QStringLiteral("Anna"), QStringLiteral("Meier"), adler);
    const int berta = o.athlete(QStringLiteral("Berta"), QStringLiteral("Schulz"), blitz, QStringLiteral("AUT"));
    const int clara = o.athlete(QStringLiteral("Clara Marie"), QStringLiteral("Vogt"), adler);

    // The last three numbers are the declared points, the age class and the best result. They
    // return below as declared 15000, the 7 in the combined ID and best 14000.
    const int twice = o.entry(QStringLiteral("Meier Anna"), adler, 1, {anna}, 15000, 7, 14000);
    const int pair = o.entry(QStringLiteral("Meier / Schulz"), -adler, 2, {anna, berta}, 12000);
    const int unjudged = o.entry(QStringLiteral("Vogt Clara"), adler, 1, {clara}, 9000);
    const int placeholder = o.entry(QStringLiteral("Platzhalter"), adler, 1, {clara}, 5000);
    const int attest = o.entry(QStringLiteral("Attest"), adler, 1, {clara}, 5000);
    const int absent = o.entry(QStringLiteral("Fehlt"), adler, 1, {clara}, 5000);
    const int outside = o.entry(QStringLiteral("Gast"), blitz, 1, {berta}, 8000);
    const int notListed = o.entry(QStringLiteral("Ohne Start"), blitz, 1, {berta}, 8000);
    QVERIFY(notListed > 0);
    // Eight starts are set, out of order, and seven must be listed: 999 is left out. The first
    // sheet starts twice, as 205 and as 106, and a sheet without a start number does not appear at
    // all.
    o.start(twice, 205);
    o.start(pair, 102);
    o.start(unjudged, 104);
    o.start(placeholder, 999);
    o.start(attest, 103);
    o.start(absent, 201);
    o.start(outside, 101);
    o.start(twice, 106);

    // Both juries deduct 100 + 50, so the average is 150 whatever the rounding. Their names repeat
    // in other letter case, "Meier" and "MEIER", "Lang" and "lang", and each may be listed only
    // once.
    for (int jury = 1; jury <= 2; ++jury)
        QVERIFY(o.judge(twice, jury, JudgementFinal, 100, 50, 0,
                        jury == 1 ? QStringLiteral("Meier|Lang|") : QStringLiteral("MEIER|Kurz|lang")) > 0);
    QVERIFY(o.judge(pair, 1, JudgementFinal, 200, 100, 0, QStringLiteral("Nord||Süd")) > 0);
    // The flag tells an excused absence from a plain one: true leads to the state JudgementAttest,
    // false to JudgementAbsent.
    QVERIFY(o.db.setAbsent(attest, o.competition, true));
    QVERIFY(o.db.setAbsent(absent, o.competition, false));
    QVERIFY(o.judge(outside, 1, JudgementFinal, 0, 0) > 0);
    o.db.setOOC(o.competition, outside);

    const ACStartResultlist list(&o.db, nullptr, o.competition, -1);
    // The entries come in the order of their start numbers although they were entered otherwise.
    QCOMPARE(startNumbers(list), (QList<int>{101, 102, 103, 104, 106, 201, 205}));

    const ACStartResult* first = find(list, 106);
    const ACStartResult* second = find(list, 205);
    QVERIFY(first && second);
    // Both starts of the sheet carry the same sheet ID and the same result. A judgement belongs to
    // the sheet, not to one of its starts.
    QCOMPARE(first->sheetId, twice);
    QCOMPARE(second->sheetId, twice);
    QCOMPARE(first->state, int(JudgementFinal));
    // Declared points less the averaged deduction: 15000 - 150 = 14850.
    QCOMPARE(first->result, 15000 - 150);
    QCOMPARE(second->result, first->result);
    QCOMPARE(first->best, 14000);
    QCOMPARE(first->declared, 15000);
    QCOMPARE(first->combinedId, makeCombinedID(1, 2, 7));
    QCOMPARE(first->sheetName, QStringLiteral("Meier Anna"));
    QVERIFY(first->time.isValid());
    // Titles come from the rules database, and none was given here.
    QVERIFY(first->disciplineTitle.isEmpty());

    const ACStartResult* duo = find(list, 102);
    // The pair was entered with the negated club ID. Its clubs, federations and nations come from
    // the two athletes, in the order in which they were entered.
    QCOMPARE(duo->clubs, (QStringList{QStringLiteral("RV Adler"), QStringLiteral("RSV Blitz")}));
    QCOMPARE(duo->federations, (QStringList{QStringLiteral("Hessen"), QStringLiteral("Bayern")}));
    QCOMPARE(duo->nations, (QStringList{QStringLiteral("GER"), QStringLiteral("AUT")}));
    // The surname comes first, then a bar, then the first name, the reverse of the order in which
    // the fixture takes them. A double first name stays one part, as the next check shows.
    QCOMPARE(duo->names, (QStringList{QStringLiteral("Meier|Anna"), QStringLiteral("Schulz|Berta")}));
    QCOMPARE(find(list, 104)->names, QStringList{QStringLiteral("Vogt|Clara Marie")});

    const ACStartResult* open = find(list, 104);
    QCOMPARE(open->state, 7);
    QCOMPARE(open->result, 0);
    QCOMPARE(open->place, 0);
    QVERIFY(!open->time.isValid());
    QCOMPARE(find(list, 103)->state, int(JudgementAttest));
    // Starts without a real score carry fixed results far below zero, -99998 with a certificate
    // and -99999 without, so a sort by result alone also puts them last.
    QCOMPARE(find(list, 103)->result, -99998);
    QCOMPARE(find(list, 201)->state, int(JudgementAbsent));
    QCOMPARE(find(list, 201)->result, -99999);
    QVERIFY(find(list, 101)->outOfCompetition);
    QVERIFY(!first->outOfCompetition);

    // Names are gathered in the order in which the sheets were entered, not by start number: the
    // guest starts first with 101, yet the names on that sheet come last. The empty name between
    // Nord and Süd is dropped.
    QCOMPARE(list.juryNames, (QStringList{QStringLiteral("Meier"), QStringLiteral("Lang"), QStringLiteral("Kurz"),
                                          QStringLiteral("Nord"), QStringLiteral("Süd"), QStringLiteral("Ansager"),
                                          QStringLiteral("Schreiber"), QStringLiteral("Obmann")}));

    // One discipline: the pair alone.
    const ACStartResultlist pairs(&o.db, nullptr, o.competition, 2, 7, 2);
    // This constructor takes the age class, 7, as the second of its three numbers, while
    // makeCombinedID takes it as the last.
    QCOMPARE(startNumbers(pairs), QList<int>{102});
    // Another competition: nobody judged there.
    const ACStartResultlist other(&o.db, nullptr, o.competition + 1, -1);
    // Start numbers belong to the sheets and not to a competition, so all seven starts are listed
    // again. Judgements and absences belong to one competition, so here each entry stays unjudged.
    QCOMPARE(other.entries.size(), 7);
    for (const ACStartResult& e : other.entries)
        QCOMPARE(e.state, 7);
}

void TestACStartResultlist::titlesFromRules()
{
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    Office o;
    QVERIFY(o.open(QStringLiteral("titles.ldb")));
    const int club = o.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    // The fourth athlete argument is the nation and the fifth the year of birth. The elite entry
    // keeps the fixture's default age class, the pupil is entered in class 1.
    const int elite = o.entry(QStringLiteral("Elite"), club, 1, {o.athlete("A", "B", club, "GER", 1990)}, 100);
    const int pupil = o.entry(QStringLiteral("Schülerin"), club, 1, {o.athlete("C", "D", club, "GER", 2016)}, 100, 1);
    o.start(elite, 101);
    o.start(pupil, 102);
    const ACStartResultlist list(&o.db, &rules, o.competition, -1);
    QCOMPARE(list.entries.at(0).disciplineTitle, QStringLiteral("1er Kunst Elite Frauen"));
    QCOMPARE(list.entries.at(1).disciplineTitle, QStringLiteral("1er Kunst Schülerinnen U11"));
    ACCompetitorData stored;
    QVERIFY(o.db.getACCompetitorById(stored, pupil));
    // An entry built from one stored sheet must get the same title as the entry in the list,
    // although the two are read by different ways.
    QCOMPARE(ACStartResult(stored, &o.db, &rules, competitionDate).disciplineTitle,
             QStringLiteral("1er Kunst Schülerinnen U11"));
}

// A pair entered and charged as juniors whose ages say elite: the list
// groups and ranks it as juniors and titles it so.
void TestACStartResultlist::titleNamesTheStoredAgeClass()
{
    const QString rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    // The age class is written into the file before the rules database opens it read-only.
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("INSERT INTO Altersklassen VALUES ('6', 17, 18, '', 0, 'Junioren', "
                                                  "'Juniorinnen', '2');")}));
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    Office o;
    QVERIFY(o.open(QStringLiteral("stored.ldb")));
    const int club = o.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    // Both entries have the same two athletes and differ in the stored age class alone, 6 and 7.
    // Two different titles can then come only from the stored class.
    const QList<int> adults{o.athlete("A", "B", club, "GER", 1990), o.athlete("C", "D", club, "GER", 1991)};
    const int junior = o.entry(QStringLiteral("Junior"), club, 2, adults, 100, 6);
    const int elite = o.entry(QStringLiteral("Elite"), club, 2, adults, 100, 7);
    o.start(junior, 101);
    o.start(elite, 102);

    const ACStartResultlist list(&o.db, &rules, o.competition, -1);
    QCOMPARE(list.entries.at(0).combinedId, makeCombinedID(2, 2, 6));
    QCOMPARE(list.entries.at(0).disciplineTitle, QStringLiteral("2er Kunst Juniorinnen"));
    QCOMPARE(list.entries.at(1).disciplineTitle, QStringLiteral("2er Kunst Elite Frauen"));
    ACCompetitorData stored;
    QVERIFY(o.db.getACCompetitorById(stored, junior));
    QCOMPARE(ACStartResult(stored, &o.db, &rules, competitionDate).disciplineTitle,
             QStringLiteral("2er Kunst Juniorinnen"));
    QList<JorvDBString> disciplines;
    // The choice of disciplines must show the same title as the entries, otherwise a group would
    // be offered under another name than its sheets bear.
    list.getDisziplinen(disciplines);
    QCOMPARE(disciplines.size(), 2);
    QCOMPARE(disciplines.at(0).text, QStringLiteral("2er Kunst Juniorinnen"));
}

void TestACStartResultlist::noScoreDatabase()
{
    // A list needs a score database. An entries database, though it holds a sheet, gives an empty
    // list, and so does no database at all.
    MeldeListeDB entries;
    QVERIFY(entries.open(tempFilePath(QStringLiteral("entries.ldb")), false));
    ACCompetitorData e;
    e.setName(QStringLiteral("X"));
    e.setDisci(1, true);
    QVERIFY(entries.insertStarter(e) > 0);
    QVERIFY(ACStartResultlist(&entries, nullptr, 1, -1).entries.isEmpty());
    QVERIFY(ACStartResultlist(nullptr, nullptr, 1, -1).entries.isEmpty());

    Office o; // a score database without start list
    QVERIFY(o.open(QStringLiteral("empty.ldb")));
    // A stored sheet without a start number gives no entry.
    QVERIFY(o.entry(QStringLiteral("Y"), 0, 1, {}, 100) > 0);
    QVERIFY(ACStartResultlist(&o.db, nullptr, o.competition, -1).entries.isEmpty());
}

void TestACStartResultlist::scoring_data()
{
    QTest::addColumn<QList<Jury>>("juries");
    QTest::newRow("two juries") << QList<Jury>{{300, 150, 0}, {320, 170, 0}};
    // The averaged execution deduction lies on a half: even neighbour.
    QTest::newRow("two, execution half down") << QList<Jury>{{300, 101, 0}, {300, 100, 0}};
    // Execution averages 101.5 and goes to 102. The score is 29598.5 before rounding and becomes
    // 29599, so the total is 401 and the difficulty 401 - 102 = 299, not the 300 that both juries
    // gave.
    QTest::newRow("two, execution half up") << QList<Jury>{{300, 103, 0}, {300, 100, 0}};
    // Two halves meet: the tactical average of 42.5 goes down to the even 42, while the score of
    // 29702.5 goes up to 29703.
    QTest::newRow("two, tactical half") << QList<Jury>{{250, 80, 35}, {260, 90, 50}};
    QTest::newRow("three juries") << QList<Jury>{{310, 120, 20}, {295, 131, 40}, {300, 125, 30}};
    // The score is 29599.67 before rounding and becomes 29600. The total is 400, with 100 for
    // execution and 300 for difficulty.
    QTest::newRow("three, thirds") << QList<Jury>{{301, 100, 0}, {300, 100, 0}, {300, 100, 0}};
    QTest::newRow("one jury") << QList<Jury>{{333, 77, 11}};
}

void TestACStartResultlist::scoring()
{
    QFETCH(QList<Jury>, juries);
    Office o;
    QVERIFY(o.open(QStringLiteral("scoring.ldb")));
    const int club = o.club(QStringLiteral("RV"), QString());
    const int sheet = o.entry(QStringLiteral("S"), club, 1, {o.athlete("A", "B", club)}, 16543);
    o.start(sheet, 101);
    // An older judgement of jury 1 is replaced by the newer one.
    QVERIFY(o.judge(sheet, 1, JudgementFinal, 5000, 5000) > 0);
    // Juries count from 1, so the first of these judgements takes the place of the one stored just
    // above. Had its 5000 + 5000 still counted, each row would miss its result by thousands.
    for (int i = 0; i < juries.size(); ++i)
        QVERIFY(o.judge(sheet, i + 1, JudgementFinal, juries.at(i).difficulty, juries.at(i).execution,
                        juries.at(i).tactical) > 0);
    int total, execution, tactical, difficulty;
    expectedAverage(juries, total, execution, tactical, difficulty);

    const ACStartResultlist list(&o.db, nullptr, o.competition, -1);
    QCOMPARE(list.entries.size(), 1);
    const ACStartResult& e = list.entries.first();
    QCOMPARE(e.state, int(JudgementFinal));
    // For the first row the averages are 310 and 160, the total is 470 and the result 16543 - 470
    // = 16073.
    QCOMPARE(e.result, 16543 - total);
    QCOMPARE(e.avgExecution, execution);
    QCOMPARE(e.avgTactical, tactical);
    QCOMPARE(e.avgDifficulty, difficulty);
}

void TestACStartResultlist::bulkReadingMatchesPerSheetReading_data()
{
    // The combined ID -1 stands for all disciplines; any other limits the list to the entries with
    // that ID.
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<int>("combinedId");
    QTest::newRow("all, rules") << true << -1;
    QTest::newRow("all") << false << -1;
    QTest::newRow("pairs, rules") << true << makeCombinedID(2, 2, 7);
}

// The list reads the competition in bulk; every entry must come out as the
// database's per-sheet and per-athlete operations give it.
void TestACStartResultlist::bulkReadingMatchesPerSheetReading()
{
    QFETCH(bool, withRules);
    QFETCH(int, combinedId);
    ReglementDB rules;
    if (withRules)
        QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb"))), true));
    Office o;
    QVERIFY(o.open(QStringLiteral("bulk.ldb")));
    // The clubs at the even positions have no federation.
    QList<int> clubs;
    for (int c = 0; c < 5; ++c)
        clubs << o.club(QStringLiteral("Club %1").arg(c), c % 2 ? QStringLiteral("Fed %1").arg(c) : QString());
    // Every seventh athlete has no nation, and the years of birth run from 1980 to 2019, so the
    // data holds gaps as well as many ages.
    QList<int> people;
    for (int a = 0; a < 80; ++a)
        people << o.athlete(QStringLiteral("V%1").arg(a), QStringLiteral("N%1").arg(a), clubs.at(a % 5),
                            a % 7 ? QStringLiteral("GER") : QString(), 1980 + a % 40);
    // Only five clubs exist, so the club 4711 of this athlete is not among them.
    people << o.athlete(QStringLiteral("Ohne"), QStringLiteral("Verein"), 4711);
    people << 9999; // no such athlete

    QList<int> sheets;
    for (int i = 0; i < 40; ++i) {
        const int discipline = i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 4;
        QList<int> athletes;
        // The steps of 5 and 3 around the 82 people share athletes between sheets and also reach
        // the two odd ones at the end. Sheet 16 begins with index 80, the athlete without a club;
        // sheet 32 has 163 % 82 = 81 as its second, the ID that belongs to nobody.
        for (int a = 0; a < ReglementDB::athletesPerDiszi(discipline); ++a)
            athletes << people.at((i * 5 + a * 3) % people.size());
        // The age class runs through 1 to 7 and the best result is ten times the index. Each sheet
        // thus has figures of its own, and a mix-up of two sheets shows.
        sheets << o.entry(QStringLiteral("Sheet %1").arg(i), clubs.at(i % 5), discipline, athletes, 10000 + 37 * i,
                          1 + i % 7, i * 10);
        o.start(sheets.last(), 101 + i);
    }
    // Sheet 3 gets a second start number beside 104, so one sheet must give two entries here too.
    o.start(sheets.at(3), 250);
    // Two judgements with this same stamp leave the time unable to say which is the later. Both
    // ways of reading must settle on the same one.
    const QDateTime tie(competitionDate, QTime(12, 0), Qt::UTC);
    for (int i = 0; i < sheets.size(); ++i) {
        const int sheet = sheets.at(i);
        switch (i % 8) {
        case 0: break;
        case 1: QVERIFY(o.db.setAbsent(sheet, o.competition, i % 2)); break;
        case 2: QVERIFY(o.judge(sheet, 1, JudgementAborted, 10, 10) > 0); break;
        case 3: // two judgements of one jury with the same time stamp
            QVERIFY(o.judge(sheet, 1, JudgementFinal, 100, 40, 0, "A|B|C", tie) > 0);
            QVERIFY(o.judge(sheet, 1, JudgementFinal, 900, 90, 0, "D|E|F", tie) > 0);
            QVERIFY(o.judge(sheet, 2, JudgementFinal, 120, 44, 25) > 0);
            break;
        case 4: // a judgement outside the juries and tactical rows out of range
            QVERIFY(o.judge(sheet, 0, JudgementFinal, 1, 1) > 0);
            for (int jury = 1; jury <= 3; ++jury) {
                const int id = o.judge(sheet, jury, JudgementFinal, 200 + jury, 50 + jury, 30);
                QVERIFY(o.db.exec(QStringLiteral("UPDATE wertung SET T2_LFD = %1, T2_PKT = 45, T3_LFD = 3, "
                                                 "T3_PKT = 70 WHERE ID = %2;").arg(jury == 1 ? 31 : 5).arg(id)));
            }
            break;
        case 5: // the newest judgement decides the state
            QVERIFY(o.judge(sheet, 1, JudgementFinal, 100, 40) > 0);
            QVERIFY(o.judge(sheet, 2, JudgementRunning, 100, 40) > 0);
            break;
        default:
            // For the two remaining cases three full juries judge. Tactical points are 0 on sheets
            // whose index divides by three, and the sheets 15 and 30 also go out of competition.
            for (int jury = 1; jury <= 3; ++jury)
                QVERIFY(o.judge(sheet, jury, JudgementFinal, 150 + i + jury, 60 + i, i % 3 ? 20 : 0,
                                QStringLiteral("a%1|S%1|o").arg(jury)) > 0);
            if (i % 5 == 0)
                o.db.setOOC(o.competition, sheet);
        }
    }
    // A stored team carries its own best result; a lost team row leaves the
    // entry's own.
    ACTeamData team;
    team.discipline = 4;
    team.gender = 2;
    team.ageClass = 7;
    team.setName(QStringLiteral("Vierer"));
    for (int a = 0; a < 4; ++a)
        team.addRegular(people.at(10 + a));
    const int teamId = o.db.insertTeam(team);
    QVERIFY(teamId > 0);
    // Sheets 2 and 5 were entered with the best results 20 and 50. Sheet 2 is tied to the team
    // with 777, sheet 5 to a team ID that has no row, so a best result taken from the wrong place
    // is easy to recognise.
    QVERIFY(o.db.exec(QStringLiteral("UPDATE starter SET teamID = %1 WHERE ID = %2;").arg(teamId).arg(sheets.at(2))));
    QVERIFY(o.db.exec(QStringLiteral("UPDATE Teams SET Best = 777 WHERE ID = %1;").arg(teamId)));
    QVERIFY(o.db.exec(QStringLiteral("UPDATE starter SET teamID = 4711 WHERE ID = %1;").arg(sheets.at(5))));
    // Codes of two disciplines, an invalid code; names to simplify, a bare
    // birth year, letters beyond ASCII.
    QVERIFY(o.db.exec(QStringLiteral("UPDATE starter SET u0 = '2105ca', u1 = '1001a', u2 = 'x', u3 = '1002b' "
                                     "WHERE ID = %1;").arg(sheets.at(9))));
    // An invalid code first, then codes of a discipline other than the
    // entry's, which then counts.
    QVERIFY(o.db.exec(QStringLiteral("UPDATE starter SET u0 = 'bad', u1 = '4001a', u2 = '1001a', u4 = '4002b' "
                                     "WHERE ID = %1;").arg(sheets.at(12))));
    QVERIFY(o.db.exec(QStringLiteral("UPDATE sportler SET Vorname = '  Jürgen  Paul ', Nachname = 'Müller ', "
                                     "Nation = ' AUT', Jahrgang = 2010 WHERE ID = %1;").arg(people.at(0))));
    // A running jury beside a final one: the names of both count.
    QVERIFY(o.judge(sheets.at(24), 1, JudgementRunning, 10, 10, 0, "Laufend|Lauf|L") > 0);
    // The switch left sheet 24 unjudged. The final judgement is stored after the running one, so
    // the newest state is final and the sheet gets an average.
    QVERIFY(o.judge(sheets.at(24), 2, JudgementFinal, 10, 10, 0, "Fertig|F|") > 0);
    o.judge(sheets.at(6), 1, JudgementFinal, 1, 1, 0, "X|Y|Z"); // another competition
    // Only this judgement has the announcer X, so the update moves it alone to the next
    // competition. Sheet 6 has judgements of its own here, and neither the moved points nor the
    // names X, Y and Z may mix with them.
    QVERIFY(o.db.exec(QStringLiteral("UPDATE wertung SET WettID = %1 WHERE Ansager = 'X';").arg(o.competition + 1)));

    ReglementDB* reglement = withRules ? &rules : nullptr;
    const ACStartResultlist list(&o.db, reglement, o.competition, combinedId);

    // The same through the per-sheet operations.
    JorvDBList<ACCompetitorData> stored;
    QVERIFY(o.db.getACCompetitors(stored, combinedId, 0));
    QList<StarterIdPair> pairs;
    QVERIFY(o.db.getStarterIds(pairs));
    // The map sorts by start number, which is the order the list must have, so its keys can be
    // compared with the list directly. Start numbers are unique in this data, so no entry
    // overwrites another.
    QMap<int, ACStartResult> expected;
    QStringList jury;
    // The outer loop follows the stored sheets and not the start numbers, because the jury names
    // have to be gathered in that order. The inner loop gives one entry for each start of a sheet
    // and none for a sheet without one.
    for (const ACCompetitorData& entry : qAsConst(stored)) {
        for (const StarterIdPair& pair : qAsConst(pairs)) {
            if (pair.WbId != entry.ID)
                continue;
            ACStartResult e(entry, &o.db, reglement, competitionDate);
            e.startNumber = pair.StartNr;
            e.outOfCompetition = o.db.isOOC(o.competition, entry.ID);
            ACJudgementList judgements;
            // The state is written straight into the entry, and the choice below depends on it, so
            // this call has to come first.
            o.db.getLatestJudgements(judgements, entry.ID, o.competition, &e.state);
            if (!judgements.isEmpty() && e.state == JudgementFinal) {
                for (const ACJudgementData& j : qAsConst(judgements)) {
                    for (const QString& name : {j.Ansager, j.Schreiber, j.Obmann}) {
                        // The names of a sheet with two starts pass here twice. The comparison
                        // without regard to letter case keeps them single.
                        if (!name.isEmpty() && !jury.contains(name, Qt::CaseInsensitive))
                            jury << name;
                    }
                }
                const ACJudgementResult average = judgements.average();
                e.avgDifficulty = average.difficulty;
                e.avgExecution = average.execution;
                e.avgTactical = average.tactical;
                // Tactical points are already inside the total deduction, so nothing else is added
                // to the declared points.
                e.result = e.declared - average.totalDeduction;
                e.time = judgements.first().timeStamp;
            } else if (!judgements.isEmpty()) {
                // Any judged state that is not final gives a fixed low result, a running or
                // aborted judgement as well as an absence. Only the certificate has a value of its
                // own.
                e.result = e.state == JudgementAttest ? -99998 : -99999;
            }
            // The map takes a copy, so the entry must be complete before it goes in.
            expected.insert(e.startNumber, e);
        }
    }
    // With no expected entries an empty list would match, and the comparisons below would prove
    // nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(startNumbers(list), expected.keys());
    // The start numbers are known to agree here, so each lookup finds a real entry and not a
    // default one.
    for (const ACStartResult& e : list.entries)
        compareEntries(e, expected.value(e.startNumber));
    QCOMPARE(list.juryNames, jury);
}

// A file opened read-only is not upgraded: its judgements lack the later
// tactical columns and are read sheet by sheet.
void TestACStartResultlist::oldFileReadOnly()
{
    const QString path = tempFilePath(QStringLiteral("old.ldb"));
    const int competition = makeOldFile(path, false, true);
    QVERIFY(competition > 0);
    RorezarivIvezeDB db;
    db.open(path, true);
    QVERIFY(db.isOpen());
    const ACStartResultlist list(&db, nullptr, competition, -1);
    QCOMPARE(list.entries.size(), 1);
    QCOMPARE(list.entries.first().state, int(JudgementFinal));
    // Difficulty and execution are deducted and the tactical points given back: 12000 - 260 =
    // 11740. The old table loses none of the three sums, as the fixture's points do not lie in the
    // dropped column.
    QCOMPARE(list.entries.first().result, 12000 - (200 + 100 - 40));
}

void TestACStartResultlist::oldFileReadSheetBySheet_data()
{
    QTest::addColumn<QString>("hold");      // "", "exclusive", "read": another program's
    QTest::addColumn<bool>("judgements");   // the judgements' table can be read
    QTest::addColumn<QString>("error");     // "held": heldText(); else a part of the list's read error

    QTest::newRow("file free") << "" << true << "";
    QTest::newRow("another program holds the file") << "exclusive" << true << "held";
    // Another reader does not hinder a read, so this row expects the full list. Only an exclusive
    // hold keeps the list from being read.
    QTest::newRow("another program reads the file") << "read" << true << "";
    QTest::newRow("its judgements cannot be read") << "" << false << "wertung";
}

// An old file opened read-only is read sheet by sheet (it lacks later
// columns). What that read cannot read is no unjudged sheet: the list is
// not read and says why (another program holding the file in the
// program's words); once the file is free it is read whole.
void TestACStartResultlist::oldFileReadSheetBySheet()
{
    QFETCH(QString, hold);
    QFETCH(bool, judgements);
    QFETCH(QString, error);
    const QString path = tempFilePath(QStringLiteral("old.ldb"));
    const int competition = makeOldFile(path, true, judgements);
    QVERIFY(competition > 0);
    RorezarivIvezeDB db;
    db.open(path, true);
    QVERIFY(db.isOpen());
    // A row without a hold has no other program to release, so the pointer may be null and is
    // tested first. The hold must really be in place before the list is built.
    const auto other = otherProgram(path, hold);
    QVERIFY(!other || other->took());
    // The QCOMPAREs return from the lambda alone. Both calls of it are the last checks on their
    // path, so nothing runs on after a failure.
    const auto checkRead = [&](const ACStartResultlist& list) {
        QCOMPARE(list.readError, QString());
        QCOMPARE(list.entries.size(), 2);
        QCOMPARE(list.entries.first().state, int(JudgementFinal));
        QCOMPARE(list.entries.first().result, 12000 - (200 + 100 - 40));
        // The second sheet truly has no judgement and must show as unjudged. A list that could not
        // be read has no entries at all, which keeps the two cases apart.
        QCOMPARE(list.entries.last().state, 7);
    };
    const ACStartResultlist list(&db, nullptr, competition, -1);
    if (error.isEmpty()) {
        checkRead(list);
        return;
    }
    // Two starts are in the file, and still no half-read entry may appear: the reason stands in
    // readError instead.
    QVERIFY(list.entries.isEmpty());
    if (error == QLatin1String("held")) {
        QCOMPARE(list.readError, JorvDB::heldText());
        // The same open database reads the file as soon as the other program lets go. It need not
        // be opened again.
        other->release();
        checkRead(ACStartResultlist(&db, nullptr, competition, -1));
    } else {
        QVERIFY2(list.readError.contains(error), qPrintable(list.readError));
    }
}

void TestACStartResultlist::judgementTimeInLocalTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("stamp");
    // Empty: TZ names the zone. Else the system's zone file is the zone and
    // changes to this one while the office runs.
    QTest::addColumn<QByteArray>("changedTo");
    // The stamps are given in UTC, where every instant has one reading, so the repeated hours can
    // be named without doubt.
    const auto utc = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC); };
    QTest::newRow("UTC") << QByteArray("UTC") << utc(2024, 5, 4, 9, 0) << QByteArray();
    // 09:00 UTC is 11:00 in Berlin in summer; the winter row gives 10:00. An offset fixed once for
    // the zone would fail one of the two rows.
    QTest::newRow("summer time") << QByteArray("Europe/Berlin") << utc(2024, 5, 4, 9, 0) << QByteArray();
    QTest::newRow("winter time") << QByteArray("Europe/Berlin") << utc(2024, 1, 15, 9, 0) << QByteArray();
    // 00:30 UTC and, in the next row, 01:30 UTC both read 02:30 in Berlin on this day, first at
    // two hours and then at one hour from UTC. Only the offset tells them apart.
    QTest::newRow("repeated hour, first") << QByteArray("Europe/Berlin") << utc(2023, 10, 29, 0, 30) << QByteArray();
    QTest::newRow("repeated hour, second") << QByteArray("Europe/Berlin") << utc(2023, 10, 29, 1, 30) << QByteArray();
    // At this instant the clock jumps from 02:00 to 03:00, so 03:00 is the first valid reading
    // after the gap.
    QTest::newRow("after the skipped hour") << QByteArray("Europe/Berlin") << utc(2024, 3, 31, 1, 0) << QByteArray();
    QTest::newRow("repeated hour west, first") << QByteArray("America/New_York") << utc(2023, 11, 5, 5, 30)
                                               << QByteArray();
    QTest::newRow("repeated hour west, second") << QByteArray("America/New_York") << utc(2023, 11, 5, 6, 30)
                                                << QByteArray();
    // This zone moves its clocks by half an hour only. 14:45 UTC and 15:15 UTC both read 01:45, at
    // 11 and at 10.5 hours from UTC, so code that reckons with whole hours fails here.
    QTest::newRow("repeated half hour, first") << QByteArray("Australia/Lord_Howe") << utc(2024, 4, 6, 14, 45)
                                               << QByteArray();
    QTest::newRow("repeated half hour, second") << QByteArray("Australia/Lord_Howe") << utc(2024, 4, 6, 15, 15)
                                                << QByteArray();
    // The seconds since 1970 are negative here.
    QTest::newRow("before 1970") << QByteArray("Europe/Berlin") << utc(1969, 7, 20, 20, 17) << QByteArray();
    // One second past the range of 32 bits.
    QTest::newRow("past 2^31 seconds") << QByteArray("Europe/Berlin") << utc(2038, 1, 19, 3, 14).addSecs(8)
                                       << QByteArray();
    QTest::newRow("system zone changed while running") << QByteArray("Europe/Berlin") << utc(2024, 5, 4, 9, 0)
                                                        << QByteArray("Asia/Tokyo");
}

// The time of a final entry is the first latest judgement's time stamp in
// local time, whatever the zone and its changes of time; the per-sheet read
// of the judgements gives the same. A change of the system's zone reaches
// the next list and the next read.
void TestACStartResultlist::judgementTimeInLocalTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, stamp);
    QFETCH(QByteArray, changedTo);
    // Exactly one of the two is filled, and it stays until the test ends, so the zone holds for
    // every read below.
    std::optional<TimeZoneScope> named;
    std::optional<SystemZoneScope> system;
    if (changedTo.isEmpty()) {
        named.emplace(zone);
    } else {
        system.emplace(zone);
        if (!system->named)
            QSKIP("this system has no zone files");
    }

    Office o;
    QVERIFY(o.open(QStringLiteral("zone.ldb")));
    const int club = o.club(QStringLiteral("RV"), QString());
    const int sheet = o.entry(QStringLiteral("S"), club, 1, {o.athlete("A", "B", club)}, 12000);
    o.start(sheet, 101);
    QVERIFY(o.judge(sheet, 1, JudgementFinal, 200, 100, 0, QStringLiteral("A|S|O"), stamp) > 0);
    // The second jury judges an hour later, so a time taken from the wrong judgement shows. In the
    // rows for the first pass of a repeated whole hour, both judgements even have the same clock
    // time and differ in their offset alone.
    QVERIFY(o.judge(sheet, 2, JudgementFinal, 200, 100, 0, QStringLiteral("A|S|O"), stamp.addSecs(3600)) > 0);

    // The zone's own reading of the stamp, apart from the C library's.
    const auto compareLocal = [&stamp](const QDateTime& time, const QByteArray& in) {
        const QDateTime expected = stamp.toTimeZone(QTimeZone(in));
        QCOMPARE(time.timeSpec(), Qt::LocalTime);
        QCOMPARE(time.date(), expected.date());
        QCOMPARE(time.time(), expected.time());
        // Date and clock time are the same in both passes of a repeated hour. The offset and the
        // seconds since 1970 show that the right pass was kept.
        QCOMPARE(time.offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(time.toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
    };
    // Reads the judgement twice, through the list and through the database's own call for one
    // sheet. Both must turn the stored stamp into the same local time.
    const auto listAndRead = [&](const QByteArray& in) {
        const ACStartResultlist list(&o.db, nullptr, o.competition, -1);
        QCOMPARE(list.entries.size(), 1);
        compareLocal(list.entries.first().time, in);
        ACJudgementList judgements;
        QVERIFY(o.db.getLatestJudgements(judgements, sheet, o.competition, nullptr));
        QCOMPARE(judgements.size(), 2);
        compareLocal(judgements.first().timeStamp, in);
    };

    listAndRead(zone);
    // A failure inside the lambda leaves only the lambda, so the test has to ask for it before
    // going on.
    if (QTest::currentTestFailed())
        return;
    if (system) {
        // The database stays open across the change. The new zone must therefore be looked up
        // again on the next read and not be kept from the first.
        QVERIFY(system->change(changedTo));
        listAndRead(changedTo);
        return;
    }
    // With the zone named by TZ, the result must also agree with Qt's own conversion in text,
    // summer time flag and offset.
    const QDateTime time = ACStartResultlist(&o.db, nullptr, o.competition, -1).entries.first().time;
    const QDateTime expected = stamp.toLocalTime();
    QCOMPARE(time.toString(Qt::ISODate), expected.toString(Qt::ISODate));
    QCOMPARE(time.isDaylightTime(), expected.isDaylightTime());
    QCOMPARE(time.offsetFromUtc(), expected.offsetFromUtc());
    QCOMPARE(time, expected);
}

void TestACStartResultlist::ranking_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("places");
    const QString A = QString::number(makeCombinedID(1, 2, 7));
    const QString B = QString::number(makeCombinedID(2, 2, 7));
    // Puts the combined ID behind the start number, where made() expects it: "101:4:8000:50"
    // becomes 101, the ID, then 4:8000:50.
    const auto e = [](const QString& c, const QString& rest) {
        return rest.section(':', 0, 0) + ':' + c + ':' + rest.section(':', 1);
    };
    // Two entries share place 1, and the next one takes 3, its position in the order, not 2.
    QTest::newRow("tie shares a place")
        << QStringList{e(A, "101:4:8000:50"), e(A, "102:4:9000:50"), e(A, "103:4:9000:50"), e(A, "104:4:7000:10")}
        << QList<int>{102, 103, 101, 104} << QList<int>{1, 1, 3, 4};
    QTest::newRow("smaller execution first")
        << QStringList{e(A, "101:4:9000:60"), e(A, "102:4:9000:40")} << QList<int>{102, 101} << QList<int>{1, 2};
    // A place is shared only when result and execution are both equal. 102 has 40 like 101 and
    // shares the first place, 103 has 41 and takes the third.
    QTest::newRow("same result, other execution: own places")
        << QStringList{e(A, "101:4:9000:40"), e(A, "102:4:9000:40"), e(A, "103:4:9000:41")}
        << QList<int>{101, 102, 103} << QList<int>{1, 1, 3};
    // A final start out of competition still goes before an unjudged one.
    QTest::newRow("out of competition ends the places")
        << QStringList{e(A, "101:4:9500:10:ooc"), e(A, "102:4:8000:10"), e(A, "103:4:7000:10"), e(A, "104:7:0:0")}
        << QList<int>{102, 103, 101, 104} << QList<int>{1, 2, 0, 0};
    // An unjudged entry has the result 0, which is more than -500, and still goes behind the final
    // one. The state counts before the result.
    QTest::newRow("unjudged before a negative result in the list")
        << QStringList{e(A, "101:7:0:0"), e(A, "102:4:-500:10"), e(A, "103:4:200:10")}
        << QList<int>{103, 102, 101} << QList<int>{1, 2, 0};
    QTest::newRow("unjudged behind a negative result in the list")
        << QStringList{e(A, "101:4:-500:10"), e(A, "102:7:0:0"), e(A, "103:4:-700:10")}
        << QList<int>{101, 103, 102} << QList<int>{1, 2, 0};
    QTest::newRow("unjudged behind an unfinished start")
        << QStringList{e(A, "101:3:-99999:0"), e(A, "102:7:0:0"), e(A, "103:4:-100:0")}
        << QList<int>{103, 101, 102} << QList<int>{1, 0, 0};
    QTest::newRow("unjudged behind a final start out of competition")
        << QStringList{e(A, "101:4:-500:0:ooc"), e(A, "102:7:0:0"), e(A, "103:4:-100:0")}
        << QList<int>{103, 101, 102} << QList<int>{1, 0, 0};
    // Unjudged entries come before those that are out, by start number. The others follow by
    // state: 2, then 5, then 6.
    QTest::newRow("aborted, certificate, absent last")
        << QStringList{e(A, "101:6:-99999:0"), e(A, "102:5:-99998:0"), e(A, "103:2:-99999:0"), e(A, "104:7:0:0"),
                       e(A, "105:4:100:0"), e(A, "106:7:0:0")}
        << QList<int>{105, 104, 106, 103, 102, 101} << QList<int>{1, 0, 0, 0, 0, 0};
    // The discipline of the first entry goes first as a whole, whatever the size of its ID, and
    // the places start at 1 again in the next one.
    QTest::newRow("disciplines in order of appearance")
        << QStringList{e(B, "101:4:5000:0"), e(A, "102:4:6000:0"), e(B, "103:4:7000:0"), e(A, "104:4:5000:0")}
        << QList<int>{103, 101, 102, 104} << QList<int>{1, 2, 1, 2};
}

void TestACStartResultlist::ranking()
{
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, places);
    ACStartResultlist list = madeList(entries);
    // The sort may touch only the entries. The jury names and the points must still be there
    // afterwards.
    list.juryNames << QStringLiteral("J");
    list.qualiPoints.insert(1, 2);
    list.sortByResult();
    QCOMPARE(startNumbers(list), order);
    // The leading colons are needed because the fetched column named places hides the helper
    // function of that name.
    QCOMPARE(::places(list), places);
    QCOMPARE(list.juryNames, QStringList{QStringLiteral("J")});
    QCOMPARE(list.qualiPoints.value(1), 2);
}

void TestACStartResultlist::sortByResultAsTheExchangeSort_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("sharedResults");
    QTest::newRow("few") << 3 << 15 << false;
    QTest::newRow("some") << 5 << 120 << false;
    QTest::newRow("many") << 8 << 600 << false;
    // Unfinished starts with the results of final ones: an order the
    // exchange sort alone decides.
    QTest::newRow("unfinished sharing results") << 13 << 200 << true;
}

// Entries of three disciplines in every state, out of competition or not,
// with few results, executions, declared points and start numbers, so that
// every rule meets ties: the ranking is the one the exchange sort of each
// discipline leaves, and so are the places.
void TestACStartResultlist::sortByResultAsTheExchangeSort()
{
    QFETCH(int, seed);
    QFETCH(int, count);
    QFETCH(bool, sharedResults);
    std::mt19937 rng(static_cast<unsigned>(seed));
    // The index comes from the plain generator output, so the same seed gives the same entries
    // with any standard library.
    const auto pick = [&rng](const QList<int>& values) { return values.at(int(rng() % unsigned(values.size()))); };
    ACStartResultlist list;
    for (int i = 0; i < count; ++i) {
        ACStartResult e;
        // The sheet ID is the one value that differs between all entries; the start numbers repeat
        // on purpose.
        e.sheetId = i + 1;
        e.startNumber = pick({101, 102, 103, 104, 105, 106});
        e.combinedId = pick({24, 48, 72});
        e.state = pick({1, 2, 3, 4, 4, 4, 4, 5, 6, 7, 7});
        e.outOfCompetition = rng() % 6 == 0;
        e.avgExecution = pick({10, 20, 30});
        e.declared = pick({9000, 9500, 10000});
        // With shared results, about half of the unfinished entries get a result that final ones
        // have too. The later rules for ties then also meet entries in different states.
        if (e.state == 4 || (sharedResults && e.state != 7 && rng() % 2 == 0))
            e.result = pick({5000, 6000, 6500, 7000});
        else
            e.result = e.state == 7 ? 0 : e.state == 5 ? -99998 : -99999;
        // 99 is no place the sort would give to entries it skips. Where it is still found
        // afterwards, the sort left the place untouched.
        e.place = 99;
        list.entries << e;
    }

    // i goes first when the sort would swap it into position k.
    const auto goesFirst = [](const ACStartResult& i, const ACStartResult& k) {
        // The states 2, 5 and 6 are the ones that go last in a discipline.
        const auto out = [](int state) { return state == 2 || state == 5 || state == 6; };
        if (k.state == 7 && i.state == 7)
            return i.startNumber < k.startNumber;
        // An entry that is out makes way for any that is not, and among those that are out the
        // smaller state goes first. Equal states fall through to the rules below.
        if (out(k.state)) {
            if (!out(i.state) || i.state < k.state)
                return true;
            if (i.state > k.state)
                return false;
        } else if (out(i.state)) {
            return false;
        } else if (k.state == 7) {
            return true;
        } else if (i.state == 7) {
            return false;
        }
        // When exactly one of the two is out of competition, that one goes behind, whatever its
        // result.
        if (k.outOfCompetition != i.outOfCompetition)
            return k.outOfCompetition;
        if (i.result != k.result)
            return i.result > k.result;
        // Which rule settles equal results depends on the entry at k alone: smaller execution if
        // it is final, more declared points if not. The comparison can thus answer differently
        // with the two entries exchanged. It is no consistent order that std::sort could be given,
        // and the sequence of swaps is part of the result.
        if (k.state == 4)
            return i.avgExecution < k.avgExecution;
        return i.declared > k.declared;
    };
    QList<ACStartResult> expected;
    QList<int> places;
    // IDs are gathered by first appearance, which fixes the order of the groups in the result.
    QList<int> disciplines;
    for (const ACStartResult& e : qAsConst(list.entries)) {
        if (!disciplines.contains(e.combinedId))
            disciplines << e.combinedId;
    }
    for (int discipline : qAsConst(disciplines)) {
        QList<ACStartResult> part;
        for (const ACStartResult& e : qAsConst(list.entries)) {
            if (e.combinedId == discipline)
                part << e;
        }
        exchangeSort(part, goesFirst);
        bool placing = true;
        for (int j = 0; j < part.size(); ++j) {
            const ACStartResult& e = part.at(j);
            // Once false it stays false for the rest of the discipline: the first entry that is
            // not final or is out of competition ends the placing for all behind it.
            placing = placing && e.state == 4 && !e.outOfCompetition;
            if (!placing)
                places << 99;
            else if (j > 0 && part.at(j - 1).result == e.result && part.at(j - 1).avgExecution == e.avgExecution)
                places << places.last();
            else
                places << j + 1;
        }
        // Each discipline is sorted alone and then appended, so entries of different disciplines
        // never change places with one another.
        expected += part;
    }

    list.sortByResult();
    QCOMPARE(sheetIds(list.entries), sheetIds(expected));
    QCOMPARE(::places(list), places);
}

void TestACStartResultlist::sortByStartNrAsTheExchangeSort_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("empty") << QList<int>();
    QTest::newRow("in order, with ties") << QList<int>{101, 102, 102, 103, 103, 103};
    QTest::newRow("distinct") << QList<int>{105, 101, 104, 102, 103};
    // With the sheet IDs 1 to 4 the sort leaves 2, 4, 3, 1. Sheet 1 is first swapped behind sheet
    // 2 and then to the end, so among the two 102s sheet 3 now stands before sheet 1.
    QTest::newRow("ties behind smaller numbers") << QList<int>{102, 101, 102, 101};
    QTest::newRow("falling, with ties") << QList<int>{205, 205, 104, 104, 103, 103, 101, 205};
    QTest::newRow("all equal") << QList<int>{101, 101, 101, 101};
    QTest::newRow("drawn, few numbers") << drawnNumbers(7, 300, 101, 106);
    QTest::newRow("drawn, many ties") << drawnNumbers(11, 500, 101, 140);
    QTest::newRow("drawn, few ties") << drawnNumbers(13, 1000, 101, 2000);
}

// Entries sharing a start number end in the order the exchange sort leaves
// them, which is not their former order.
void TestACStartResultlist::sortByStartNrAsTheExchangeSort()
{
    QFETCH(QList<int>, numbers);
    ACStartResultlist list;
    for (int i = 0; i < numbers.size(); ++i) {
        ACStartResult e;
        e.startNumber = numbers.at(i);
        // The former position is kept as the sheet ID, since the start numbers alone could not
        // show the order within ties.
        e.sheetId = i + 1;
        list.entries << e;
    }
    QList<ACStartResult> expected = list.entries;
    exchangeSort(expected, [](const ACStartResult& a, const ACStartResult& b) { return a.startNumber < b.startNumber; });
    list.sortByStartNr();
    QCOMPARE(sheetIds(list.entries), sheetIds(expected));
}

void TestACStartResultlist::sortWithFactorsAsTheExchangeSort_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("count");
    QTest::newRow("few") << 3 << 12;
    QTest::newRow("some") << 5 << 80;
    QTest::newRow("many") << 8 << 400;
}

// Weighted results shared by entries of different disciplines (3000 at 2.0
// and 4000 at 1.5) and by the entries without a place.
void TestACStartResultlist::sortWithFactorsAsTheExchangeSort()
{
    QFETCH(int, seed);
    QFETCH(int, count);
    std::mt19937 rng(static_cast<unsigned>(seed));
    const QList<int> combined{24, 48, 72};
    const QList<int> results{3000, 4000, 6000, 4000, -200};
    const QList<int> states{4, 4, 4, 4, 7, 2, 5};
    ACStartResultlist list;
    // Three different results meet at one weighted value: 4000 at 1.5, 3000 at 2.0 and 6000 in
    // discipline 72, which has no factor and counts as it is. All give 6000, so ties run across
    // the disciplines.
    list.factors.insert(24, 1.5);
    list.factors.insert(48, 2.0);
    for (int i = 0; i < count; ++i) {
        ACStartResult e;
        e.sheetId = i + 1;
        e.startNumber = 101 + i;
        e.combinedId = combined.at(int(rng() % 3));
        e.state = states.at(int(rng() % states.size()));
        e.result = e.state == 4 ? results.at(int(rng() % results.size())) : e.state == 7 ? 0 : -99999;
        e.outOfCompetition = rng() % 10 == 0;
        list.entries << e;
    }
    QList<ACStartResult> expected = list.entries;
    const auto factored = [&list](const ACStartResult& e) { return e.result * list.factors.value(e.combinedId, 1.0); };
    // All entries are sorted together by the weighted result alone. State and discipline play no
    // part in this step.
    exchangeSort(expected, [&](const ACStartResult& a, const ACStartResult& b) { return factored(a) > factored(b); });
    QList<int> places;
    QList<ACStartResult> unplaced;
    for (const ACStartResult& e : qAsConst(expected)) {
        // Places are counted through without sharing, so equal weighted results get different
        // places here, unlike in sortByResult. Entries without a place are set aside in the order
        // they have now.
        if (e.state == 4 && !e.outOfCompetition)
            places << places.size() + 1;
        else
            unplaced << e;
    }
    // Going backwards keeps the positions still to be visited valid, as each removal moves only
    // the entries behind it.
    for (int i = expected.size() - 1; i >= 0; --i) {
        if (expected.at(i).state != 4 || expected.at(i).outOfCompetition)
            expected.removeAt(i);
    }
    expected += unplaced;
    // The entries without a place stand at the end and must all show 0.
    while (places.size() < expected.size())
        places << 0;

    list.sortWithFactors();
    QCOMPARE(sheetIds(list.entries), sheetIds(expected));
    QCOMPARE(::places(list), places);
}

void TestACStartResultlist::sortWithFactors_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("withFactors");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("places");
    // With the factor, 102 has 5000 * 2 = 10000 and passes 101 with 8000. The entry out of
    // competition, 105, would have 9000 and still stands behind every placed one.
    const QStringList mixed{"101:24:4:8000:0", "102:48:4:5000:0", "103:24:7:0:0", "104:48:2:-99999:0",
                            "105:48:4:4500:0:ooc", "106:24:4:6000:0"};
    QTest::newRow("plain result") << mixed << false << QList<int>{101, 106, 102, 105, 103, 104}
                                  << QList<int>{1, 2, 3, 0, 0, 0};
    // Discipline 48 counts double.
    QTest::newRow("with factors") << mixed << true << QList<int>{102, 101, 106, 105, 103, 104}
                                  << QList<int>{1, 2, 3, 0, 0, 0};
    // Without a final entry only the result counts: 0, then -99998, then -99999. The order of the
    // states, which sortByResult follows, has no say.
    QTest::newRow("nothing final") << QStringList{"101:24:7:0:0", "102:24:6:-99999:0", "103:24:5:-99998:0"} << false
                                   << QList<int>{101, 103, 102} << QList<int>{0, 0, 0};
    QTest::newRow("empty") << QStringList() << true << QList<int>() << QList<int>();
}

void TestACStartResultlist::sortWithFactors()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, withFactors);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, places);
    ACStartResultlist list = madeList(entries);
    // Every entry starts with a place that is wrong for it, so a place that is not set anew, or
    // not set back to 0, shows.
    for (ACStartResult& e : list.entries)
        e.place = 9;
    if (withFactors)
        list.factors.insert(48, 2.0);
    list.sortWithFactors();
    QCOMPARE(startNumbers(list), order);
    QCOMPARE(::places(list), places);
}

void TestACStartResultlist::sortFinishedFirst()
{
    ACStartResultlist list = madeList({"105:24:7:0:0", "101:24:4:5000:0", "103:24:6:-99999:0", "102:24:4:7000:0",
                                       "104:24:1:0:0"});
    list.sortFinishedFirst();
    // The final entries come first by result, 7000 before 5000, and get the places. The others
    // follow by start number alone, whatever their states 6, 1 and 7 are.
    QCOMPARE(startNumbers(list), (QList<int>{102, 101, 103, 104, 105}));
    QCOMPARE(places(list), (QList<int>{1, 2, 0, 0, 0}));
}

void TestACStartResultlist::finishedOnly()
{
    ACStartResultlist list = madeList({"101:24:4:5000:0", "102:24:4:6000:0:ooc", "103:24:7:0:0", "104:24:4:100:0",
                                       "105:24:5:-99998:0"});
    list.juryNames << QStringLiteral("J");
    list.factors.insert(24, 1.5);
    const ACStartResultlist finished = ACStartResultlist::finishedOnly(list);
    // 102 is final with the best result but out of competition, so it is dropped with the
    // unfinished ones. The rest keep their order.
    QCOMPARE(startNumbers(finished), (QList<int>{101, 104}));
    QCOMPARE(finished.juryNames, list.juryNames);
    QCOMPARE(finished.factors, list.factors);
}

void TestACStartResultlist::isMixed_data()
{
    QTest::addColumn<QList<int>>("disciplines");
    QTest::addColumn<bool>("mixed");
    QTest::newRow("AABB") << QList<int>{1, 1, 2, 2} << false;
    QTest::newRow("ABABAB") << QList<int>{1, 2, 1, 2, 1, 2} << true;
    QTest::newRow("ABABABAB") << QList<int>{1, 2, 1, 2, 1, 2, 1, 2} << true;
    QTest::newRow("ABAC") << QList<int>{1, 2, 1, 3} << false;
    // A, B and C all come back after another discipline here. In the row below only A does, even
    // twice, and that list does not count as mixed.
    QTest::newRow("ABACBC") << QList<int>{1, 2, 1, 3, 2, 3} << true;
    QTest::newRow("ABACAD") << QList<int>{1, 2, 1, 3, 1, 4} << false;
    QTest::newRow("empty") << QList<int>() << false;
}

void TestACStartResultlist::isMixed()
{
    QFETCH(QList<int>, disciplines);
    QFETCH(bool, mixed);
    ACStartResultlist list;
    for (int i = 0; i < disciplines.size(); ++i) {
        ACStartResult e;
        e.startNumber = 101 + i;
        e.combinedId = disciplines.at(i);
        list.entries << e;
    }
    QCOMPARE(list.isMixed(), mixed);
}

void TestACStartResultlist::subLists()
{
    ACStartResultlist list;
    const QList<int> numbers{101, 150, 199, 200, 250, 299, 300, 1200};
    for (int n : numbers) {
        ACStartResult e;
        e.startNumber = n;
        // The change of discipline lies inside the hundred from 200 to 299, so a cut by area and a
        // cut by discipline give different entries.
        e.combinedId = n < 250 ? 24 : 48;
        e.disciplineTitle = n < 250 ? QStringLiteral("Einer") : QStringLiteral("Zweier");
        // Odd numbers have two clubs and even ones a single club. Even numbers also carry an empty
        // federation before the real one, so the searches below must look beyond the first item.
        e.clubs = n % 2 ? QStringList { QStringLiteral("b Club"), QStringLiteral("Adler") }
                        : QStringList { QStringLiteral("Blitz") };
        e.federations
            = n % 2 ? QStringList { QStringLiteral("Hessen") } : QStringList { QString(), QStringLiteral("Bayern") };
        list.entries << e;
        list.times.insert(n, ACPlannedStart{0, QDateTime(competitionDate, QTime(8, 0)).addSecs(60 * (n - 101))});
    }
    // A planned start without an entry and without a valid time. It must still go with its area.
    list.times.insert(298, ACPlannedStart{5, QDateTime()});
    list.juryNames << QStringLiteral("Jury");

    const ACStartResultlist area = list.getFlaeche(2);
    // Area 2 holds the numbers 200 to 299. Both borders are tested, as 199 and 300 are in the list
    // too.
    QCOMPARE(startNumbers(area), (QList<int>{200, 250, 299}));
    QList<int> timeKeys = area.times.keys();
    // The keys are sorted first, so that the comparison does not hang on the order in which the
    // container gives them.
    std::sort(timeKeys.begin(), timeKeys.end());
    QCOMPARE(timeKeys, (QList<int>{200, 250, 298, 299}));
    QCOMPARE(area.juryNames, list.juryNames);
    // Area 0 stands for the whole list, and so do the discipline -1 and the empty federation
    // further down.
    QCOMPARE(startNumbers(list.getFlaeche(0)), numbers);
    QCOMPARE(startNumbers(list.getDisziplin(48)), (QList<int>{250, 299, 300, 1200}));
    QCOMPARE(startNumbers(list.getDisziplin(-1)), numbers);
    // One matching club among several is enough. The name must match in letter case too, as the
    // next check finds nothing for "adler".
    QCOMPARE(startNumbers(list.getVerein(QStringLiteral("Adler"))), (QList<int>{101, 199, 299}));
    QCOMPARE(startNumbers(list.getVerein(QStringLiteral("adler"))), QList<int>());
    QCOMPARE(startNumbers(list.getVerband(QStringLiteral("Bayern"))), (QList<int>{150, 200, 250, 300, 1200}));
    QCOMPARE(startNumbers(list.getVerband(QString())), numbers);

    QList<JorvDBString> disciplines{JorvDBString(QStringLiteral("old"), 1)};
    // The list passed in is replaced, not extended: the old item must be gone. The same holds for
    // the clubs and federations below.
    list.getDisziplinen(disciplines);
    QCOMPARE(disciplines.size(), 2);
    QCOMPARE(disciplines.at(0).text, QStringLiteral("Einer"));
    QCOMPARE(disciplines.at(0).id, 24);
    QCOMPARE(disciplines.at(1).id, 48);
    QStringList names{QStringLiteral("old")};
    list.getVereine(names);
    // Each name is given once, in an order that puts capitals before small letters, so "b Club"
    // stands last.
    QCOMPARE(names, (QStringList{QStringLiteral("Adler"), QStringLiteral("Blitz"), QStringLiteral("b Club")}));
    list.getVerbaende(names);
    // The empty federation is left out although several entries carry it.
    QCOMPARE(names, (QStringList{QStringLiteral("Bayern"), QStringLiteral("Hessen")}));
}

// The list of one area holds the entries the whole list keeps for that
// area, as they are there.
void TestACStartResultlist::areaList()
{
    Office o;
    QVERIFY(o.open(QStringLiteral("areas.ldb")));
    const int club = o.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    QList<int> sheets;
    for (int i = 0; i < 9; ++i) {
        sheets << o.entry(QStringLiteral("S%1").arg(i), club, 1 + i % 2, {o.athlete("A", QString::number(i), club)},
                          10000 + i);
        // Every third sheet stays unjudged, and each jury name bears the index of its sheet, so a
        // name shows which sheets were read.
        if (i % 3 != 2)
            QVERIFY(o.judge(sheets.last(), 1, JudgementFinal, 100 + i, 50, 0, QStringLiteral("A%1||").arg(i)) > 0);
    }
    const QList<int> numbers{201, 101, 302, 102, 202, 103, 104, 301, 999};
    for (int i = 0; i < sheets.size(); ++i)
        o.start(sheets.at(i), numbers.at(i));
    o.start(sheets.at(0), 105); // a second start in another area

    const ACStartResultlist whole(&o.db, nullptr, o.competition, -1);
    for (int area : {1, 2, 3, 4}) {
        const ACStartResultlist expected = whole.getFlaeche(area);
        const ACStartResultlist list = ACStartResultlist::ofArea(&o.db, nullptr, o.competition, area);
        // Equal start numbers also mean equal length, which the loop needs before it takes entries
        // of both lists by position. Area 4 has no start and checks the empty case.
        QCOMPARE(startNumbers(list), startNumbers(expected));
        for (int i = 0; i < list.entries.size(); ++i)
            compareEntries(list.entries.at(i), expected.entries.at(i));
    }
    // The names come from the sheets of area 1 alone. Sheet 0 is among them only through its
    // second start, 105; sheet 5 starts there but has no judgement.
    QCOMPARE(ACStartResultlist::ofArea(&o.db, nullptr, o.competition, 1).juryNames,
             (QStringList{QStringLiteral("A0"), QStringLiteral("A1"), QStringLiteral("A3"), QStringLiteral("A6")}));
}

void TestACStartResultlist::athleteNames_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("switched");
    QTest::addColumn<QString>("text");
    // Format 0 puts the first names first, format 1 the surname and a comma, and the switch gives
    // the other of the two. Capitals go to the surname alone, with its prefix: "VON SCHULZ".
    QTest::newRow("first names first") << 0 << false << false << QStringLiteral("Anna Lena Meier / Berta von Schulz");
    QTest::newRow("surname first, upper") << 1 << true << false
                                          << QStringLiteral("MEIER, Anna Lena / VON SCHULZ, Berta");
    QTest::newRow("surname first") << 1 << false << false << QStringLiteral("Meier, Anna Lena / von Schulz, Berta");
    QTest::newRow("switched to surname first") << 0 << false << true
                                               << QStringLiteral("Meier, Anna Lena / von Schulz, Berta");
    QTest::newRow("switched to first names, upper") << 1 << true << true
                                                    << QStringLiteral("Anna Lena MEIER / Berta VON SCHULZ");
}

void TestACStartResultlist::athleteNames()
{
    QFETCH(int, format);
    QFETCH(bool, upper);
    QFETCH(bool, switched);
    QFETCH(QString, text);
    JorvDB props;
    QVERIFY(props.open(tempFilePath(QStringLiteral("props.ldb")), false));
    // The properties are read through a pointer shared by the whole program, so the database must
    // be set before the format is stored or any name is built.
    JorvProps::setDB(&props);
    QVERIFY(JorvProps::setNameFormat(format));
    ACStartResult pair;
    // The part before the first bar is the surname. All parts after it are first names and are
    // joined by a blank: "Anna Lena".
    pair.names << QStringLiteral("Meier|Anna|Lena") << QStringLiteral("von Schulz|Berta");
    const QString names = ACStartResultlist::getAthleteNames(pair, upper, switched);
    // The shared pointer is taken back before the comparison, which leaves the function when it
    // fails. Otherwise it would still point to the local database after that is gone.
    JorvProps::setDB(nullptr);
    QCOMPARE(names, text);
}

void TestACStartResultlist::copyAndMove()
{
    ACStartResultlist list = madeList({"101:24:4:5000:0", "205:24:4:6000:0"});
    list.qualiPoints.insert(24, 100);
    list.factors.insert(24, 1.25);
    list.juryNames << QStringLiteral("J");
    const QDateTime day1(competitionDate, QTime(9, 0));
    list.times.insert(101, ACPlannedStart{0, day1});
    list.times.insert(205, ACPlannedStart{0, day1.addDays(1)});

    const ACStartResultlist area = list.getFlaeche(2);
    // The area holds only start 205, planned for the second day. Its day reference must still be
    // the first day of the whole list, or the area would count its days differently.
    QCOMPARE(area.dayReference(), day1); // from the list it was cut from
    ACStartResultlist copy(area);
    QCOMPARE(copy.dayReference(), day1);

    ACStartResultlist target = madeList({"300:24:7:0:0"});
    // Move assignment exchanges the contents of the two lists. The source stays usable and holds
    // what the target had before, which the last checks rely on.
    target = std::move(copy);
    QCOMPARE(startNumbers(target), QList<int>{205});
    QCOMPARE(target.qualiPoints, list.qualiPoints);
    QCOMPARE(target.factors, list.factors);
    QCOMPARE(target.juryNames, list.juryNames);
    QCOMPARE(target.times.keys(), QList<int>{205});
    QCOMPARE(target.dayReference(), day1);
    QCOMPARE(startNumbers(copy), QList<int>{300}); // swapped
    QVERIFY(copy.qualiPoints.isEmpty());
    // The former target was made without planned times and not cut from another list, so it has no
    // day to refer to.
    QVERIFY(!copy.dayReference().isValid());
}

JORV_TEST_MAIN(TestACStartResultlist)

} // namespace tst_acstartresultlist
#include "tst_acstartresultlist.moc"
