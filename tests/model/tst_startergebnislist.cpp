/*
 * Checks how the judgements of up to three juries become one result and how a result list gets its
 * places. The averages rows feed finishErgebnis with a table of juries, while the ranking tests
 * build lists of headers and entries and pass them to rankErgebnisList, which writes the rank into
 * the entries. layout pins some byte offsets of the record the two functions share.
 */
#include "model/startergebnislist.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_startergebnislist {

namespace {

// Returns an entry made with new that no test deletes by hand; the tests leave that to the list by
// setting autoDelete.
StartErgebnisList_t* entry(int startNr, int combinedID, int result, int execution, bool ooc = false)
{
    auto* e = new StartErgebnisList_t;
    memset(e, 0, sizeof(*e));
    e->StartNr = startNr;
    e->combinedID = combinedID;
    e->result = result;
    e->avgExecution = execution;
    e->isOOC = ooc ? 1 : 0;
    return e;
}

// A header is an entry with start number 0 that carries the discipline of the entries after it; it
// keeps rank 0.
StartErgebnisList_t* header(int combinedID)
{
    return entry(0, combinedID, 0, 0);
}

ErgebnisJury jury(int timeStamp, int state, int difficulty, int execution, int tactical = 0)
{
    ErgebnisJury j;
    j.timeStamp = timeStamp;
    j.State = state;
    j.AbzugSchw = difficulty;
    j.AbzugAusf = execution;
    j.tactical[0] = tactical;
    return j;
}

} // namespace

class TestStartErgebnisList : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void averages_data();
    void averages();
    void finishedEntryIsTerminated();
    void ranking();
    void equalPlacesAcrossDisciplines();
    void disciplineZeroStopsRanking();
    void emptyList();
};

void TestStartErgebnisList::layout()
{
    QCOMPARE(offsetof(StartErgebnisList_t, WbName), size_t(40));
    QCOMPARE(offsetof(StartErgebnisList_t, Nation), size_t(136));
    QCOMPARE(offsetof(StartErgebnisList_t, isOOC), size_t(140));
}

void TestStartErgebnisList::averages_data()
{
    QTest::addColumn<int>("aufgestellt");
    QTest::addColumn<QList<int>>("juries"); // per jury: time stamp, state, difficulty, execution, tactical
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("execution");
    QTest::addColumn<int>("lastTime");
    // 10000 less 120 and 80, plus 50 tactical points, gives 9850.
    QTest::newRow("one final judgement") << 10000 << QList<int>{100, 4, 120, 80, 50} << 9850 << 80 << 100;
    // The juries give 9850 and 9851, and the mean 9850.5 rounds up to 9851. The execution mean is
    // cut instead: 99 / 2 gives 49.
    QTest::newRow("two juries round up")
        << 10000 << QList<int>{100, 4, 100, 50, 0, 200, 4, 100, 49, 0} << 9851 << 49 << 200;
    // The sum 9000 + 9001 + 9001 = 27002 gives 9000.67, rounded to 9001, while 1499 / 3 is cut to
    // 499. The latest time stands in the middle, so taking the last jury's time would fail.
    QTest::newRow("three juries")
        << 10000 << QList<int>{100, 4, 500, 500, 0, 300, 4, 500, 499, 0, 200, 4, 499, 500, 0} << 9001 << 499 << 300;
    QTest::newRow("no judgement") << 10000 << QList<int>{} << int(ERGEBNIS_NO_RESULT) << 0 << 0;
    QTest::newRow("absent") << 10000 << QList<int>{100, 6, 0, 0, 0} << int(ERGEBNIS_ABSENT) << 0 << 100;
    QTest::newRow("medical certificate") << 10000 << QList<int>{100, 5, 0, 0, 0} << int(ERGEBNIS_ATTEST) << 0 << 100;
    // The first jury's state 6 gives no absence code because the second jury has state 4. Its zero
    // deductions still count as 10000 in the mean, so the result is 9900.
    QTest::newRow("highest jury decides the code")
        << 10000 << QList<int>{100, 6, 0, 0, 0, 200, 4, 100, 100, 0} << (10000 + 9800 + 1) / 2 << 50 << 200;
}

void TestStartErgebnisList::averages()
{
    QFETCH(int, aufgestellt);
    QFETCH(QList<int>, juries);
    QFETCH(int, result);
    QFETCH(int, execution);
    QFETCH(int, lastTime);
    StartErgebnisList_t e;
    memset(&e, 0, sizeof(e));
    e.aufgestellt = aufgestellt;
    // A leftover place must be reset to 0 by finishErgebnis.
    e.rank = 7;
    ErgebnisJury table[3];
    // Five numbers make one jury; places without numbers keep a default ErgebnisJury. The table
    // has room for three juries.
    for (int i = 0; i * 5 < juries.size(); ++i)
        table[i] = jury(juries[i * 5], juries[i * 5 + 1], juries[i * 5 + 2], juries[i * 5 + 3], juries[i * 5 + 4]);
    const StartErgebnisList_t done = finishErgebnis(e, table);
    QCOMPARE(done.result, result);
    QCOMPARE(done.avgExecution, execution);
    QCOMPARE(done.lastTime, lastTime);
    QCOMPARE(done.rank, 0);
}

void TestStartErgebnisList::finishedEntryIsTerminated()
{
    StartErgebnisList_t e;
    // Without a NUL anywhere in the record, a length of 31 proves that finishErgebnis itself ends
    // both texts at index 31.
    memset(&e, 'x', sizeof(e));
    ErgebnisJury table[3];
    const StartErgebnisList_t done = finishErgebnis(e, table);
    QCOMPARE(int(strlen(done.WbName)), 31);
    QCOMPARE(int(strlen(done.club)), 31);
}

void TestStartErgebnisList::ranking()
{
    // equal results, equal execution, an absent starter and one out of competition
    StartErgebnisList list;
    list.autoDelete = true;
    list.append(header(33));
    list.append(entry(101, 33, 9000, 100));
    list.append(entry(102, 33, 9500, 50, true)); // best result, but out of competition
    list.append(entry(103, 33, 9200, 80));
    list.append(entry(104, 33, ERGEBNIS_ABSENT, 0));
    list.append(entry(105, 33, 9000, 100));
    list.append(entry(106, 33, 9000, 90));
    rankErgebnisList(list);
    QCOMPARE(list.at(0)->rank, 0);
    QCOMPARE(list.at(3)->rank, 1); // 9200
    QCOMPARE(list.at(6)->rank, 2); // 9000 with less execution deduction
    QCOMPARE(list.at(1)->rank, 3); // 9000/100, shared
    QCOMPARE(list.at(5)->rank, 3);
    // Two starters share place 3, so place 4 is left out and the absent one gets 5.
    QCOMPARE(list.at(4)->rank, 5); // absent
    QCOMPARE(list.at(2)->rank, 6); // out of competition last
    // Ranking leaves the list's position behind the last entry.
    QCOMPARE(list.current, list.size());
}

void TestStartErgebnisList::equalPlacesAcrossDisciplines()
{
    StartErgebnisList list;
    list.autoDelete = true;
    list.append(header(33));
    list.append(entry(101, 33, 9000, 100));
    list.append(header(58));
    list.append(entry(201, 58, 8000, 100));
    list.append(entry(202, 58, 8000, 100));
    list.append(entry(203, 58, 7000, 100));
    list.append(header(33)); // the discipline reappears later in sheet order
    // Places are counted per discipline over the whole list, not per block: 9100 here pushes
    // starter 101 in the first block down to place 2.
    list.append(entry(102, 33, 9100, 100));
    rankErgebnisList(list);
    QCOMPARE(list.at(7)->rank, 1);
    QCOMPARE(list.at(1)->rank, 2);
    QCOMPARE(list.at(3)->rank, 1);
    QCOMPARE(list.at(4)->rank, 1);
    QCOMPARE(list.at(5)->rank, 3);
}

void TestStartErgebnisList::disciplineZeroStopsRanking()
{
    StartErgebnisList list;
    list.autoDelete = true;
    // An entry of discipline 0 ends the ranking, so the one of discipline 33 after it stays
    // without a place too.
    list.append(entry(101, 0, 9000, 100));
    list.append(entry(102, 33, 9000, 100));
    rankErgebnisList(list);
    QCOMPARE(list.at(0)->rank, 0);
    QCOMPARE(list.at(1)->rank, 0);
}

void TestStartErgebnisList::emptyList()
{
    StartErgebnisList list;
    rankErgebnisList(list);
    QCOMPARE(list.current, 0);
}

JORV_TEST_MAIN(TestStartErgebnisList)

} // namespace tst_startergebnislist
#include "tst_startergebnislist.moc"
