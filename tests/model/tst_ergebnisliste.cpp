/*
 * Checks the results list that getErgebnisListe reads from a competition database. For each test,
 * init opens a database with three clubs and four athletes; entry() then adds sheets with start
 * numbers and judge() adds the juries' judgements. The list read back mixes header items, which
 * have start number 0, with starters, and the tests compare its order, results, ranks, club texts
 * and what is left out. DebugLog collects the SQL and error messages, which some tests compare as
 * well.
 */
#include "entriesfixture.h"
#include "model/acjudgementdata.h"
#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"
#include "testsupport.h"

#include <QDateTime>
#include <QtTest>
#include "testmain.h"

namespace tst_ergebnisliste {

namespace {

// The expected SQL in rankingAndHeaders spells this number out as "WettID = 1", so the two must
// change together.
const int competition = 1;

// One jury's judgement in plain numbers. As the rows of results_data use them, state 1 is running,
// 2 aborted, 3 unfinished, 4 final, 5 medical certificate and 6 absent.
struct Judgement
{
    int jury;
    int state;
    // Seconds since the epoch, in 64 bits because one row goes past the signed 32-bit range.
    qint64 stamp;
    // Difficulty and execution are deducted from the declared points, the tactical points are
    // added: 10000 - 120 - 80 + 50 = 9850.
    int difficulty;
    int execution;
    int tactical;
};

} // namespace

class TestErgebnisListe : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void results_data();
    void results();
    void rankingAndHeaders();
    void leftOut();
    void startCommunityClubTexts();
    void federationFilter();
    void failedQuery();

private:
    // Made anew by init and deleted by cleanup for every test and every data row.
    RorezarivIvezeDB* db = nullptr;
    DebugLog* log = nullptr;
    int clubA = 0, clubB = 0, clubC = 0;
    int a1 = 0, a2 = 0, b1 = 0, c1 = 0;
    int nextStartNr = 101;

    // A negative startNr means "take the next free number"; 0 and above is used as given.
    int entry(int club, const char* name, int discipline, const QList<int>& athletes, int declared = 10000,
              int startNr = -1);
    void judge(int wb, const Judgement& j);
    const StartErgebnisList_t* find(const StartErgebnisList& list, int wb);
};

// Returns the new sheet's ID, and gives a start number only if the insert succeeded. nextStartNr
// advances only when no number was passed, so an entry with 999 leaves no gap in the sequence from
// 101.
int TestErgebnisListe::entry(int club, const char* name, int discipline, const QList<int>& athletes, int declared,
                             int startNr)
{
    Starter_t s = plainEntry(club, QString::fromUtf8(name), discipline, athletes);
    s.aufgestellt = quint16(declared);
    const int id = db->insertStarter(s);
    if (id > 0)
        db->setStartNr(StarterIdPair{id, startNr >= 0 ? startNr : nextStartNr++});
    return id;
}

// Stores the judgement first and then writes the wanted time stamp with an update, so a test can
// make any judgement the older or newer one. A failed check returns from this helper only; the
// calling test runs on.
void TestErgebnisListe::judge(int wb, const Judgement& j)
{
    ACJudgementData data;
    data.WbID = wb;
    data.WettID = competition;
    data.Gericht = j.jury;
    data.State = j.state;
    data.AbzugSchw = j.difficulty;
    data.AbzugAusf = j.execution;
    // Tactical points need a count beside them, so one mark carries them all; with 0 the marks
    // stay untouched.
    if (j.tactical) {
        data.marks[1].tacticalCount = 1;
        data.marks[1].tacticalPoints = j.tactical;
    }
    QVERIFY(db->insertJudgement(data) > 0);
    data.timeStamp = QDateTime::fromSecsSinceEpoch(j.stamp);
    QVERIFY(db->updateJudgement(data));
}

// Header items have start number 0 and are skipped. Null means the sheet is not listed; the tests
// use the result without checking, so they may only ask for sheets they expect. The pointer is the
// list's own item, not a copy.
const StartErgebnisList_t* TestErgebnisListe::find(const StartErgebnisList& list, int wb)
{
    for (const StartErgebnisList_t* e : list.items)
        if (e->StartNr > 0 && e->WbID == wb)
            return e;
    return nullptr;
}

// QtTest uses one object for all tests, so members keep their values between them and have to be
// set again here. The log exists before the database and outlives it, so that messages from
// opening to closing can be caught.
void TestErgebnisListe::init()
{
    log = new DebugLog;
    db = new RorezarivIvezeDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("Velto.ldb")), false));
    Club a = newClub(QStringLiteral("RV Adler"));
    a.Verband = QStringLiteral("Baden");
    Club b = newClub(QStringLiteral("RSV Blitz"));
    b.Verband = QStringLiteral("Baden");
    Club c = newClub(QStringLiteral("RC Clou"));
    // The apostrophe is deliberate: federationFilter needs a name that breaks an SQL string unless
    // it is quoted.
    c.Verband = QStringLiteral("Land's End");
    clubA = db->insertVerein(a);
    clubB = db->insertVerein(b);
    clubC = db->insertVerein(c);
    Athlete p1 = newPerson(QStringLiteral("Anna"), QStringLiteral("Adler"), clubA);
    // Only this athlete gets a nation other than the club's, which shows whether a list entry
    // takes its nation from the rider or from the club.
    p1.setNation(QStringLiteral("SUI"));
    a1 = db->insertSportler(p1);
    Athlete p2 = newPerson(QStringLiteral("Alma"), QStringLiteral("Adler"), clubA);
    Athlete p3 = newPerson(QStringLiteral("Berta"), QStringLiteral("Blitz"), clubB);
    Athlete p4 = newPerson(QStringLiteral("Clara"), QStringLiteral("Clou"), clubC);
    a2 = db->insertSportler(p2);
    b1 = db->insertSportler(p3);
    c1 = db->insertSportler(p4);
    // The other tests use these IDs unchecked, so a failed insert has to stop here.
    QVERIFY(clubA > 0 && clubB > 0 && clubC > 0 && a1 > 0 && a2 > 0 && b1 > 0 && c1 > 0);
    // results() expects its only starter to have number 101 in every row.
    nextStartNr = 101;
}

// Takes things down in the reverse order of init: the database goes while its log still exists.
void TestErgebnisListe::cleanup()
{
    delete db;
    db = nullptr;
    delete log;
    log = nullptr;
}

void TestErgebnisListe::results_data()
{
    QTest::addColumn<QList<qint64>>("judgements"); // jury, state, stamp, difficulty, execution, tactical
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("execution");
    QTest::newRow("one final judgement") << QList<qint64>{1, 4, 100, 120, 80, 50} << 9850 << 80;
    // The mean of 9850 and 9851 is 9850.5 and becomes 9851; the mean execution is (80 + 50) / 2 =
    // 65.
    QTest::newRow("two juries round up")
        << QList<qint64>{1, 4, 100, 120, 80, 50, 2, 4, 100, 100, 50, 1} << (9850 + 9851 + 1) / 2 << 65;
    // The results 9000, 9001 and 9001 average 9000.67, rounded to 9001, whereas the execution
    // average of 499.67 is cut to 499.
    QTest::newRow("three juries")
        << QList<qint64>{1, 4, 100, 500, 500, 0, 2, 4, 100, 500, 499, 0, 3, 4, 100, 499, 500, 0} << 9001 << 499;
    // Both judgements come from jury 1, so the later one replaces the earlier: 9800, not the mean
    // of 9000 and 9800.
    QTest::newRow("newest of a jury counts")
        << QList<qint64>{1, 4, 100, 900, 100, 0, 1, 4, 200, 100, 100, 0} << 9800 << 100;
    QTest::newRow("only unfinished") << QList<qint64>{1, 3, 100, 0, 0, 0} << int(ERGEBNIS_NO_RESULT) << 0;
    // The sheet's state is its highest jury's: a sheet aborted or still
    // running has no result, whatever its other juries hold; a final sheet
    // counts every jury's judgement in force, as the results list does.
    QTest::newRow("a lower jury final, the highest aborted")
        << QList<qint64>{1, 4, 100, 120, 80, 50, 2, 2, 100, 100, 50, 1} << int(ERGEBNIS_NO_RESULT) << 0;
    QTest::newRow("a lower jury final, the highest running")
        << QList<qint64>{1, 4, 100, 120, 80, 50, 3, 1, 100, 100, 50, 1} << int(ERGEBNIS_NO_RESULT) << 0;
    // The aborted jury's figures still enter the average, because the highest jury's state makes
    // the sheet final.
    QTest::newRow("the highest jury final, a lower one aborted")
        << QList<qint64>{1, 2, 100, 120, 80, 50, 2, 4, 100, 100, 50, 1} << (9850 + 9851 + 1) / 2 << 65;
    // The result is the absence mark, yet the execution is still averaged over both juries: (80 +
    // 0) / 2 = 40.
    QTest::newRow("marked absent by the highest jury, a lower one running")
        << QList<qint64>{1, 1, 100, 120, 80, 50, 2, 6, 200, 0, 0, 0} << int(ERGEBNIS_ABSENT) << 40;
    QTest::newRow("absent") << QList<qint64>{1, 6, 100, 0, 0, 0} << int(ERGEBNIS_ABSENT) << 0;
    QTest::newRow("medical certificate") << QList<qint64>{1, 5, 100, 0, 0, 0} << int(ERGEBNIS_ATTEST) << 0;
    // A starter nobody has judged is still listed, without a result.
    QTest::newRow("no judgement") << QList<qint64>{} << int(ERGEBNIS_NO_RESULT) << 0;
    // an older absence mark read after a newer final judgement changes nothing
    QTest::newRow("older mark after newer final")
        << QList<qint64>{1, 4, 200, 100, 100, 0, 1, 6, 100, 0, 0, 0} << 9800 << 100;
    // 2147483647 is the largest signed 32-bit value. Cut to 32 bits, the next second would turn
    // negative, look older, and leave 9000 as the result.
    QTest::newRow("newest of a jury past 2^31 seconds")
        << QList<qint64>{1, 4, 2147483647, 900, 100, 0, 1, 4, 2147483648, 100, 100, 0} << 9800 << 100;
}

// Enters one single rider, stores the row's judgements and reads the list back. As the only
// starter of the class, the rider has rank 1 even when absent or without a result.
void TestErgebnisListe::results()
{
    QFETCH(QList<qint64>, judgements);
    QFETCH(int, result);
    QFETCH(int, execution);
    const int wb = entry(clubA, "Anna Adler", 1, {a1});
    QVERIFY(wb > 0);
    // Takes the flat list in groups of six numbers; an incomplete group at the end is ignored, and
    // an empty list stores nothing.
    for (int i = 0; i + 5 < judgements.size(); i += 6)
        judge(wb, Judgement{int(judgements[i]), int(judgements[i + 1]), judgements[i + 2], int(judgements[i + 3]),
                            int(judgements[i + 4]), int(judgements[i + 5])});
    StartErgebnisList list;
    QVERIFY(db->getErgebnisListe(list, competition, 0, QString()));
    QCOMPARE(list.size(), 2); // header and the starter
    QCOMPARE(list.at(0)->StartNr, 0);
    QCOMPARE(list.at(0)->combinedID, makeCombinedID(1, 1, 3));
    const StartErgebnisList_t* e = list.at(1);
    QCOMPARE(e->StartNr, 101);
    QCOMPARE(e->WbID, wb);
    QCOMPARE(e->result, result);
    QCOMPARE(e->avgExecution, execution);
    QCOMPARE(e->rank, 1);
    QCOMPARE(QByteArray(e->WbName), QByteArray("Anna Adler"));
    QCOMPARE(QByteArray(e->club), QByteArray("RV Adler"));
    QCOMPARE(QByteArray(e->Nation), QByteArray("SUI")); // a single rider shows the athlete's nation
    // The list owns its items and deletes them.
    QVERIFY(list.autoDelete);
}

// The pair is entered between two singles, so the singles' header appears twice, while ranks are
// still counted over the whole discipline. S2 and S3 share place 2, which leaves place 3 empty and
// puts S4 on 4. S6 has 9990 points but comes last, behind even the absent S5, since it is out of
// competition.
void TestErgebnisListe::rankingAndHeaders()
{
    const int s1 = entry(clubA, "S1", 1, {a1});
    const int s2 = entry(clubA, "S2", 1, {a1});
    const int pair = entry(clubA, "Paar", 2, {a1, a2});
    const int s3 = entry(clubA, "S3", 1, {a1});
    const int s4 = entry(clubA, "S4", 1, {a1});
    const int s5 = entry(clubA, "S5", 1, {a1});
    const int s6 = entry(clubA, "S6", 1, {a1});
    judge(s1, {1, 4, 100, 400, 50, 0});   // 9550
    judge(s2, {1, 4, 100, 400, 80, 0});   // 9520
    judge(s3, {1, 4, 100, 400, 80, 0});   // 9520, same execution: shared place
    judge(s4, {1, 4, 100, 900, 80, 0});   // 9020
    judge(s5, {1, 6, 100, 0, 0, 0});      // absent
    judge(s6, {1, 4, 100, 0, 10, 0});     // best, but out of competition
    judge(pair, {1, 4, 100, 0, 0, 0});
    db->setOOC(competition, s6);

    StartErgebnisList list;
    QVERIFY(db->getErgebnisListe(list, competition, 0, QString()));
    QList<int> order;
    // Makes one list of numbers from both sorts of item: dividing combinedID by 24 yields the
    // discipline, and the minus sign keeps headers apart from sheet IDs, which are positive.
    for (const StartErgebnisList_t* e : list.items)
        order << (e->StartNr == 0 ? -(e->combinedID / 24) : e->WbID);
    // headers (minus the discipline) before each new discipline in sheet order
    QCOMPARE(order, (QList<int>{-1, s1, s2, -2, pair, -1, s3, s4, s5, s6}));
    QCOMPARE(find(list, s1)->rank, 1);
    QCOMPARE(find(list, s2)->rank, 2);
    QCOMPARE(find(list, s3)->rank, 2);
    QCOMPARE(find(list, s4)->rank, 4);
    QCOMPARE(find(list, s5)->rank, 5);
    QCOMPARE(find(list, s6)->rank, 6);
    QCOMPARE(find(list, s6)->isOOC, quint8(1));
    QCOMPARE(find(list, pair)->rank, 1);

    // one discipline only
    log->messages.clear();
    QVERIFY(db->getErgebnisListe(list, competition, 2, 3, 1, QString()));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->WbID, pair);
    // Only the beginning and the end of the statement are compared, character by character, double
    // spaces included. The LEFT JOIN keeps starters without a judgement, and the order by
    // starter.ID is what the headers follow.
    QVERIFY(log->messages.first().startsWith(QStringLiteral(
        "SELECT starter.ID, wertung.Startnummer,  starter.WbName, vereine.Name, vereine.Verband, vereine.Nation , ")));
    QVERIFY(log->messages.first().endsWith(QStringLiteral(
        "wertung.T8_PKT, wertung.T9_PKT  FROM starter, vereine, sportler LEFT JOIN wertung ON starter.ID =  "
        "wertung.WbID AND wertung.WettID = 1 WHERE (vereine.ID = starter.Verein OR starter.Verein = -vereine.ID ) "
        "AND sportler.ID = starter.s0 AND starter.Diszi = 2 AND starter.AK = '3' AND starter.m_w = 'm' "
        "ORDER BY starter.ID;")));
}

// Five sheets go in and one comes out. Dropped are the start numbered 999, the sheet whose club 0
// does not exist, the one whose first athlete 4711 does not exist, and the one without a start
// number.
void TestErgebnisListe::leftOut()
{
    const int kept = entry(clubA, "Bleibt", 1, {a1});
    entry(clubA, "Pause", 1, {a1}, 10000, 999);
    entry(0, "Ohne Verein", 1, {a1});
    entry(clubA, "Ohne Sportler", 1, {4711});
    // The number 0 is passed so the sequence is not used, and is then deleted again.
    const int noNumber = entry(clubA, "Ohne Nummer", 1, {a1}, 10000, 0);
    db->deleteStartNr(noNumber);
    StartErgebnisList list;
    QVERIFY(db->getErgebnisListe(list, competition, 0, QString()));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->WbID, kept);
}

// A negative club ID marks a start community. A single rider shows "SG" and the club's name, a
// pair the clubs of its riders in rider order, and a team its own name.
void TestErgebnisListe::startCommunityClubTexts()
{
    const int single = entry(-clubA, "Anna", 1, {a1});
    const int pair = entry(-clubA, "Paar", 2, {b1, a1});
    const int team = entry(-clubA, "Vierer Nord", 4, {a1, a2, b1, c1});
    StartErgebnisList list;
    QVERIFY(db->getErgebnisListe(list, competition, 0, QString()));
    QCOMPARE(QByteArray(find(list, single)->club), QByteArray("SG RV Adler"));
    QCOMPARE(QByteArray(find(list, pair)->club), QByteArray("RSV Blitz / RV Adler"));
    QCOMPARE(QByteArray(find(list, team)->club), QByteArray("Vierer Nord"));
    // The team's first rider has the nation SUI, so GER cannot come from there.
    QCOMPARE(QByteArray(find(list, team)->Nation), QByteArray("GER")); // teams keep the club's nation
}

// Each federation has one starter, so a list of two items, header and starter, shows that the
// other was filtered out.
void TestErgebnisListe::federationFilter()
{
    entry(clubA, "Baden", 1, {a1});
    const int quoted = entry(clubC, "Clara", 1, {c1});
    StartErgebnisList list;
    QVERIFY(db->getErgebnisListe(list, competition, 0, QStringLiteral("Land's End")));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->WbID, quoted);
    // The same list is filled again and still has two items, so the call empties it first.
    QVERIFY(db->getErgebnisListe(list, competition, 0, QStringLiteral("Baden")));
    QCOMPARE(list.size(), 2);
}

// Without the clubs' table the query cannot run: the call returns false, leaves the list empty and
// logs one message.
void TestErgebnisListe::failedQuery()
{
    // With a starter present, the empty list below can only come from the failure.
    entry(clubA, "Anna", 1, {a1});
    QVERIFY(db->exec("DROP TABLE vereine;"));
    StartErgebnisList list;
    QVERIFY(!db->getErgebnisListe(list, competition, 0, QString()));
    QVERIFY(list.isEmpty());
    QVERIFY(log->messages.filter(QStringLiteral("getErgebnisListe failed: ")).size() == 1);
}

JORV_TEST_MAIN(TestErgebnisListe)

} // namespace tst_ergebnisliste
#include "tst_ergebnisliste.moc"
