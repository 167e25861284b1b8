/*
 * Checks how the judgements of a sheet are combined and protected: averaging deductions, picking
 * the latest judgement of each jury, and the rules for deleting judgements or marking a sheet
 * absent. store() writes rows with chosen states and time stamps through the regular insert and
 * update, and the list functions then work on those rows. The state steers the outcome: 5 and 6
 * mark an absence, and 7 is reported when nothing was found. FailingReads blocks reading for a
 * while, to show that the same functions change nothing when they cannot see what is stored.
 */
#include "core/jorvdb.h"
#include "model/acjudgementlist.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

#include <memory>

namespace tst_acjudgementlist {

namespace {

std::unique_ptr<JorvDB> openDB()
{
    std::unique_ptr<JorvDB> db(new JorvDB);
    if (!db->open(tempFilePath(QStringLiteral("judgements.ldb")), false) || !ACJudgementData::createTable(db.get()))
        return nullptr;
    return db;
}

// Stores a judgement with the given time stamp (seconds since 1970).
int store(JorvDB* db, int WbID, int WettID, int jury, int state, qint64 stamp = 0, int execution = 0)
{
    ACJudgementData j;
    j.WbID = WbID;
    j.WettID = WettID;
    j.Gericht = jury;
    j.State = state;
    j.AbzugAusf = execution;
    j.times.total = 200;
    if (j.insertIntoDB(db) < 1)
        return -1;
    // The stamp needs a second write, because an update stores the one set in the record. With 0
    // the row keeps the stamp it got from the insert.
    if (stamp) {
        j.timeStamp = QDateTime::fromSecsSinceEpoch(stamp);
        if (!j.updateInDB(db))
            return -1;
    }
    return j.ID;
}

// While it lives, every SELECT on the database fails, as a read does when
// another program holds the file; writes still go through.
class FailingReads
{
public:
    // SQLite asks the callback while it prepares a statement, and SQLITE_DENY makes a SELECT fail
    // there with an error. A connection has one authorizer, which the destructor removes again, so
    // the database must outlive this object.
    explicit FailingReads(JorvDB* db) : db(db) { sqlite3_set_authorizer(db->handle, denySelect, nullptr); }
    ~FailingReads() { sqlite3_set_authorizer(db->handle, nullptr, nullptr); }
    // The destructor of a copy would lift the block while the original still stands.
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;

private:
    static int denySelect(void*, int action, const char*, const char*, const char*, const char*)
    {
        return action == SQLITE_SELECT ? SQLITE_DENY : SQLITE_OK;
    }
    JorvDB* db;
};

ACJudgementData withDeductions(int difficulty, int execution, int tactical)
{
    ACJudgementData j;
    j.AbzugSchw = difficulty;
    j.AbzugAusf = execution;
    j.marks[3].tacticalCount = tactical ? 1 : 0;
    j.marks[3].tacticalPoints = quint16(tactical);
    return j;
}

} // namespace

class TestACJudgementList : public QObject
{
    Q_OBJECT
private slots:
    void average_data();
    void average();
    void hasRun();

    void latestPerJury();
    void latestKeepsFirstOfEqualStamps();
    void latestWithoutJudgements();
    void latestNeedsSheetAndCompetition();

    void deleteJudgement();
    void deleteAbsent();
    void setAbsentTwiceLeavesOneMark();
    void setAbsentRefusedOnJudgedSheet();
    void unreadableJudgementsChangeNothing();
};

// D, E and T are the sums of difficulty, execution and tactical, n is the number of judgements.
// The total is rounded from D + E - T as a whole, and in each row difficulty equals total -
// execution + tactical. In the third row 2903 / 2 gives 1451, so difficulty is 1451 - 350 = 1101,
// and the parts always match the total shown.
void TestACJudgementList::average_data()
{
    QTest::addColumn<QList<int>>("values"); // difficulty, execution, tactical per judgement
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("execution");
    QTest::addColumn<int>("tactical");
    QTest::addColumn<int>("totalDeduction");
    QTest::newRow("empty") << QList<int>{} << 0 << 0 << 0 << 0;
    QTest::newRow("two judgements") << QList<int>{1000, 300, 0, 1200, 400, 0} << 1100 << 350 << 0 << 1450;
    // D + E - T = 2903: half a hundredth goes to the smaller deduction.
    QTest::newRow("half to smaller deduction") << QList<int>{1000, 300, 0, 1203, 400, 0} << 1101 << 350 << 0
                                               << 1451;
    // E / n = 350.5 and T / n = 20.5: ties go to the even neighbour.
    QTest::newRow("ties to even down") << QList<int>{1000, 300, 20, 1000, 401, 21} << 1000 << 350 << 20 << 1330;
    // E / n = 351.5 and T / n = 21.5.
    QTest::newRow("ties to even up") << QList<int>{1000, 301, 21, 1000, 402, 22} << 1000 << 352 << 22 << 1330;
    QTest::newRow("three judgements") << QList<int>{900, 200, 0, 1000, 250, 0, 1100, 300, 0} << 1000 << 250 << 0
                                      << 1250;
}

void TestACJudgementList::average()
{
    QFETCH(QList<int>, values);
    QFETCH(int, difficulty);
    QFETCH(int, execution);
    QFETCH(int, tactical);
    QFETCH(int, totalDeduction);
    ACJudgementList list;
    for (int i = 0; i + 2 < values.size(); i += 3)
        list.append(withDeductions(values.at(i), values.at(i + 1), values.at(i + 2)));
    const ACJudgementResult r = list.average();
    QCOMPARE(r.totalDeduction, totalDeduction);
    QCOMPARE(r.execution, execution);
    QCOMPARE(r.tactical, tactical);
    QCOMPARE(r.difficulty, difficulty);
}

void TestACJudgementList::hasRun()
{
    ACJudgementList list;
    QVERIFY(!list.hasRun());
    ACJudgementData mark;
    mark.State = 5;
    list.append(mark);
    mark.State = 6;
    list.append(mark);
    // States 5 and 6 do not count as a run; a single judgement with state 1 is enough, even next
    // to them.
    QVERIFY(!list.hasRun());
    mark.State = 1;
    list.append(mark);
    QVERIFY(list.hasRun());
}

void TestACJudgementList::latestPerJury()
{
    auto db = openDB();
    QVERIFY(db);
    store(db.get(), 5, 1, 3, 2, 1000);
    const int j3 = store(db.get(), 5, 1, 3, 4, 2000);
    // Stored after the one stamped 2000 but with an older stamp, so the choice for jury 3 must go
    // by time and not by row ID.
    store(db.get(), 5, 1, 3, 1, 1500);
    const int j1 = store(db.get(), 5, 1, 1, 4, 900);
    store(db.get(), 5, 2, 2, 4, 9000); // another competition
    store(db.get(), 6, 1, 2, 4, 9000); // another sheet
    ACJudgementList list;
    list.append(ACJudgementData());
    int state = 0;
    QVERIFY(ACJudgementList::getLatest(db.get(), list, 5, 1, &state));
    QCOMPARE(list.size(), 2);
    // The list is ordered by jury: j1 was stored after j3 and has an older stamp, yet comes first.
    QCOMPARE(list.at(0).ID, j1);
    QCOMPARE(list.at(1).ID, j3);
    QCOMPARE(list.at(1).times.total, 200);
    QCOMPARE(state, 4);
}

void TestACJudgementList::latestKeepsFirstOfEqualStamps()
{
    auto db = openDB();
    QVERIFY(db);
    const int first = store(db.get(), 5, 1, 2, 1, 5000);
    // With equal stamps the row stored first stays, so the result is state 1 although a final
    // judgement follows.
    store(db.get(), 5, 1, 2, 4, 5000);
    ACJudgementList list;
    int state = 0;
    QVERIFY(ACJudgementList::getLatest(db.get(), list, 5, 1, &state));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, first);
    QCOMPARE(state, 1);
}

void TestACJudgementList::latestWithoutJudgements()
{
    auto db = openDB();
    QVERIFY(db);
    store(db.get(), 6, 1, 1, 4);
    ACJudgementList list;
    list.append(ACJudgementData());
    int state = 0;
    QVERIFY(ACJudgementList::getLatest(db.get(), list, 5, 1, &state));
    QVERIFY(list.isEmpty());
    // Finding nothing is a success. State 7 also appears with a refused call, so only the return
    // value tells the two apart.
    QCOMPARE(state, 7);
    QVERIFY(ACJudgementList::getLatest(db.get(), list, 5, 1, nullptr));
}

void TestACJudgementList::latestNeedsSheetAndCompetition()
{
    auto db = openDB();
    QVERIFY(db);
    // This row matches sheet 5 and competition 0, so the refusal below comes from the missing
    // competition and not from an empty table.
    store(db.get(), 5, 0, 1, 4);
    ACJudgementList list;
    int state = 0;
    QVERIFY(!ACJudgementList::getLatest(db.get(), list, 5, 0, &state));
    QCOMPARE(state, 7);
    QVERIFY(!ACJudgementList::getLatest(db.get(), list, 0, 1, &state));
    QVERIFY(list.isEmpty());
}

// A final judgement inside a competition cannot be deleted. An absence mark in a competition can,
// and so can a final judgement with WettID 0. The three rows have only two times rows, because
// state 6 writes none.
void TestACJudgementList::deleteJudgement()
{
    auto db = openDB();
    QVERIFY(db);
    const int final = store(db.get(), 5, 1, 1, 4);
    const int absent = store(db.get(), 6, 1, 1, 6);
    const int outside = store(db.get(), 7, 0, 1, 4);

    QVERIFY(!ACJudgementList::deleteJudgement(db.get(), 0));
    QTest::ignoreMessage(QtDebugMsg, "Wettkampf Wertungen können nicht gelöscht werden!");
    QVERIFY(!ACJudgementList::deleteJudgement(db.get(), final));
    QCOMPARE(db->count("wertung"), 3);
    QCOMPARE(db->count("zeiten"), 2);

    QVERIFY(ACJudgementList::deleteJudgement(db.get(), absent));
    QVERIFY(ACJudgementList::deleteJudgement(db.get(), outside));
    QCOMPARE(db->count("wertung"), 1);
    QCOMPARE(db->count("wertung", qPrintable(QStringLiteral("WHERE ID = %1").arg(final))), 1);
    QCOMPARE(db->count("zeiten"), 1);
}

// Both absence states go, but only for the given sheet and competition; the final judgement of
// jury 2 and the mark in competition 2 stay.
void TestACJudgementList::deleteAbsent()
{
    auto db = openDB();
    QVERIFY(db);
    store(db.get(), 5, 1, 1, 5);
    store(db.get(), 5, 1, 1, 6);
    store(db.get(), 5, 1, 2, 4);
    store(db.get(), 5, 2, 1, 6); // another competition
    QVERIFY(ACJudgementList::deleteAbsent(db.get(), 5, 1));
    QCOMPARE(db->count("wertung"), 2);
    QCOMPARE(db->count("wertung", "WHERE State = 6"), 1);
    QCOMPARE(db->count("wertung", "WHERE State = 4"), 1);
}

void TestACJudgementList::setAbsentTwiceLeavesOneMark()
{
    auto db = openDB();
    QVERIFY(db);
    QVERIFY(ACJudgementList::setAbsent(db.get(), 5, 1, false));
    // The second call replaces the first mark instead of adding one, and true as the last argument
    // gives state 5.
    QVERIFY(ACJudgementList::setAbsent(db.get(), 5, 1, true));
    QCOMPARE(db->count("wertung"), 1);
    QCOMPARE(db->count("zeiten"), 0);
    ACJudgementList list;
    int state = 0;
    QVERIFY(ACJudgementList::getLatest(db.get(), list, 5, 1, &state));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().Gericht, 1);
    QCOMPARE(state, 5);
    QVERIFY(!list.hasRun());
}

void TestACJudgementList::setAbsentRefusedOnJudgedSheet()
{
    auto db = openDB();
    QVERIFY(db);
    const int judged = store(db.get(), 5, 1, 1, 4);
    QVERIFY(!ACJudgementList::setAbsent(db.get(), 5, 1, false));
    QCOMPARE(db->count("wertung"), 1);
    QCOMPARE(db->count("wertung", qPrintable(QStringLiteral("WHERE ID = %1").arg(judged))), 1);
    // The same sheet in another competition is not judged there.
    QVERIFY(ACJudgementList::setAbsent(db.get(), 5, 2, false));
    QCOMPARE(db->count("wertung"), 2);
}

// A sheet whose judgements cannot be read may hold final ones: no absence
// mark is put beside them, no final judgement is deleted, and a failed
// clean-up is not reported as done.
void TestACJudgementList::unreadableJudgementsChangeNothing()
{
    auto db = openDB();
    QVERIFY(db);
    const int final = store(db.get(), 5, 1, 1, 4);
    store(db.get(), 6, 1, 1, 6);
    {
        // The block has to end before the counts below, as they are SELECT statements themselves
        // and would fail too.
        FailingReads failing(db.get());
        QVERIFY(!ACJudgementList::setAbsent(db.get(), 5, 1, false));
        QVERIFY(!ACJudgementList::deleteJudgement(db.get(), final));
        QVERIFY(!ACJudgementList::deleteAbsent(db.get(), 6, 1));
    }
    QCOMPARE(db->count("wertung"), 2);
    QCOMPARE(db->count("wertung", qPrintable(QStringLiteral("WHERE ID = %1").arg(final))), 1);
    QCOMPARE(db->count("wertung", "WHERE State = 6 AND WbID = 6"), 1);
    ACJudgementList list;
    int state = 0;
    QVERIFY(ACJudgementList::getLatest(db.get(), list, 5, 1, &state));
    QCOMPARE(state, 4);
}

JORV_TEST_MAIN(TestACJudgementList)

} // namespace tst_acjudgementlist
#include "tst_acjudgementlist.moc"
