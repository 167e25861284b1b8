// The time plan: planned starts from begin time, riding times and pauses,
// the blocks of each area, the time slots, and the training-times export
// byte for byte against a file made by hand, with its failure returns.
#include "core/helpers.h"
#include "lockholder.h"
#include "planfixture.h"
#include "running/duvuvsettings.h"
#include "running/duvuvtimestore.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvtimestore {

using StartList = QList<QPair<int, int>>;   // start number, discipline
using MinuteMap = QMap<int, int>;          // start number -> minutes

} // namespace tst_duvuvtimestore

// The macro specialises a Qt template, which C++ allows only outside the test's namespace, so that
// namespace closes above and opens again below. The types can then serve as columns of a data
// table.
Q_DECLARE_METATYPE(tst_duvuvtimestore::StartList)
Q_DECLARE_METATYPE(tst_duvuvtimestore::MinuteMap)

namespace tst_duvuvtimestore {

namespace {

// A file that cannot be opened and an empty file both give an empty array. Where the difference
// matters the caller has to check for the file itself, as exportFailures does.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    // Opened without the Text flag, so that line ends arrive as they are on disk and "\r\n" can be
    // compared byte for byte.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDuvuvTimeStore : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and for a data-driven one
    // around each of its rows, so no row sees the starters or pauses of another. If a check in
    // init fails, the test function is not run.
    void init();
    void cleanup();

    void addTimes_data();
    void addTimes();
    void noDateLeavesTimesUnset();
    void heldFileLeavesTimesUnread();
    void blocksSplitAtPauses();
    void slotsJoinOverlappingBlocks();
    void laterBlockOfOtherAreaStartsItsOwnSlot();
    void exportMatchesHandMadeFile();
    void exportStep_data();
    void exportStep();
    void exportFailures();
    void zeroRidingTimeEnds();

private:
    // Owns the database that the stores and lists point to. Those are locals of the test functions
    // and so are gone before cleanup resets the plan.
    std::unique_ptr<PlanFixture> plan;
};

void TestDuvuvTimeStore::init()
{
    plan = std::make_unique<PlanFixture>();
    QVERIFY(plan->setUp());
    setRidingTime(PlanFixture::combined(1), 6.0);
    setRidingTime(PlanFixture::combined(2), 6.0);
    // This is where the training times in the exports come from: a block riding from 09:00 is
    // exported from 08:30.
    setTrainingBeforeTime(30);
}

void TestDuvuvTimeStore::cleanup()
{
    plan.reset();
}

// Start numbers from 101 on ride in area 1 and those from 201 on in area 2. Each area has its own
// timeline from 09:00, and the expected minutes are whole because planned starts are rounded.
void TestDuvuvTimeStore::addTimes_data()
{
    QTest::addColumn<StartList>("starts");
    QTest::addColumn<double>("riding1");
    QTest::addColumn<double>("riding2");
    QTest::addColumn<MinuteMap>("pauses");
    QTest::addColumn<MinuteMap>("expected");   // minutes after 09:00

    // The exact offsets are 0, 5.5, 11, 16.5 and 22 minutes. Rounding is done on the sum and not
    // on each step, otherwise 103 would start at 12 instead of 11.
    QTest::newRow("half minutes round up")
        << StartList{{101, 1}, {102, 1}, {103, 1}, {104, 1}, {105, 1}} << 5.5 << 6.0 << MinuteMap()
        << MinuteMap{{101, 0}, {102, 6}, {103, 11}, {104, 17}, {105, 22}};
    // Three riders of 5.5 minutes take 16.5, so the second discipline begins at 17. Its next rider
    // follows 8 minutes after that, at 25, not at 24.5 rounded.
    QTest::newRow("second discipline after the first run's whole minutes")
        << StartList{{101, 1}, {102, 1}, {103, 1}, {104, 2}, {105, 2}} << 5.5 << 8.0 << MinuteMap()
        << MinuteMap{{101, 0}, {102, 6}, {103, 11}, {104, 17}, {105, 25}};
    // Area 2 begins at 0 + 15 and goes on at 21, while 101 and 102 keep 0 and 6.
    QTest::newRow("pause before an area's first starter delays only that area")
        << StartList{{101, 1}, {102, 1}, {201, 1}, {202, 1}} << 6.0 << 6.0 << MinuteMap{{201, 15}}
        << MinuteMap{{101, 0}, {102, 6}, {201, 15}, {202, 21}};
    // The pause counts from the end of the ride before it: 102 starts at 6 and ends at 12, and 12
    // + 10 gives 22.
    QTest::newRow("pause inside an area")
        << StartList{{101, 1}, {102, 1}, {103, 1}} << 6.0 << 6.0 << MinuteMap{{103, 10}}
        << MinuteMap{{101, 0}, {102, 6}, {103, 22}};
    // A pause of 0 is not the same as no pause. 104 starts a new run at the rounded minute 17, so
    // 105 comes at 17 + 5.5 = 22.5, rounded to 23, where the first row has 22.
    QTest::newRow("pause of 0 restarts the run")
        << StartList{{101, 1}, {102, 1}, {103, 1}, {104, 1}, {105, 1}} << 5.5 << 6.0 << MinuteMap{{104, 0}}
        << MinuteMap{{101, 0}, {102, 6}, {103, 11}, {104, 17}, {105, 23}};
}

void TestDuvuvTimeStore::addTimes()
{
    QFETCH(StartList, starts);
    QFETCH(double, riding1);
    QFETCH(double, riding2);
    QFETCH(MinuteMap, pauses);
    QFETCH(MinuteMap, expected);

    setRidingTime(PlanFixture::combined(1), riding1);
    setRidingTime(PlanFixture::combined(2), riding2);
    for (const auto& start : starts)
        QVERIFY(plan->add(start.first, QStringLiteral("Rider %1").arg(start.first), start.second) > 0);
    for (auto it = pauses.cbegin(); it != pauses.cend(); ++it)
        QVERIFY(plan->pause(it.key(), it.value()));

    // Read only now, since the list takes its entries from the database and has to find all
    // starters there.
    ACStartResultlist list(&plan->office.db, nullptr, plan->office.competition, -1);
    QCOMPARE(list.entries.size(), starts.size());
    list.times.insert(999, ACPlannedStart{3, PlanFixture::at(7, 0)});   // stale: emptied first
    DuvuvTimeStore::addTimes(list, &plan->office.db);

    QVERIFY(!list.times.contains(999));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Checked before value(), which would give a default planned start for a missing number.
        // The message names the start number that is missing.
        QVERIFY2(list.times.contains(it.key()), qPrintable(QString::number(it.key())));
        const ACPlannedStart planned = list.times.value(it.key());
        QCOMPARE(planned.start, PlanFixture::at(9, 0).addSecs(60 * it.value()));
        // A starter without a pause reports 0, the same as one with a pause of 0.
        QCOMPARE(planned.pauseMinutes, pauses.value(it.key(), 0));
    }
}

void TestDuvuvTimeStore::noDateLeavesTimesUnset()
{
    QVERIFY(plan->add(101, QStringLiteral("Anna Albers")) > 0);
    // Only the current competition changes. The list below is still read with the fixture's own
    // id, so it has its starter, and what is absent is the date to plan from.
    setCurrentWettkampf(plan->office.competition + 1);   // no such competition, so no date

    DuvuvTimeStore store(&plan->office.db);
    ACStartResultlist list(&plan->office.db, nullptr, plan->office.competition, -1);
    DuvuvTimeStore::addTimes(list, &plan->office.db);
    // The starter keeps an entry, but one with an invalid start. Code that uses the times has to
    // check isValid() and not just that the number is there.
    QVERIFY(list.times.contains(101));
    QVERIFY(!list.times.value(101).start.isValid());

    QDateTime from;
    QDateTime to;
    QVERIFY(!store.getNextTimeslot(from, to));
}

// Times another program's lock would not give are none planned: the list
// has none, says why, and that the file is held, so that it can be read
// once it is free.
void TestDuvuvTimeStore::heldFileLeavesTimesUnread()
{
    QVERIFY(plan->add(101, QStringLiteral("Anna Albers")) > 0);
    ACStartResultlist list(&plan->office.db, nullptr, plan->office.competition, -1);
    QVERIFY(list.readError.isEmpty());
    // The list was read before the lock is taken and had no error, so the error checked below can
    // only come from addTimes.
    LockHolder other(plan->office.db.fileName, LockHolder::Exclusive);
    QVERIFY(other.took());
    DuvuvTimeStore::addTimes(list, &plan->office.db);
    QVERIFY(list.times.isEmpty());
    QCOMPARE(list.readError, JorvDB::heldText());
    QVERIFY(list.readHeld);
}

void TestDuvuvTimeStore::blocksSplitAtPauses()
{
    // Area 1: 101, 102 | pause 10 | 103, pause 0, 104.
    for (int nr : {101, 102, 103, 104})
        QVERIFY(plan->add(nr, QStringLiteral("Rider %1").arg(nr)) > 0);
    QVERIFY(plan->pause(103, 10));
    QVERIFY(plan->pause(104, 0));

    DuvuvTimeStore store(&plan->office.db);
    Timeslot first;
    // An invalid time as lower bound asks for the first slot of the plan.
    QVERIFY(store.getNextTimeslotNEW(QDateTime(), first));
    QCOMPARE(first.begin, PlanFixture::at(9, 0));
    QCOMPARE(first.duration, 12 * 60);   // ends where the pause begins
    // The outer list has one entry per area and the inner one that area's blocks within the slot.
    // Only area 1 has starters here.
    QCOMPARE(first.areas.size(), 1);
    QCOMPARE(first.areas.at(0).size(), 1);
    QCOMPARE(first.areas.at(0).at(0).firstStartNr, 101);
    QCOMPARE(first.areas.at(0).at(0).count, 2);

    Timeslot second;
    // The end of one slot is the lower bound for the next, which is how a caller walks through the
    // plan.
    QVERIFY(store.getNextTimeslotNEW(first.begin.addSecs(first.duration), second));
    // 103 at 09:22; the pause of 0 restarts the run (104 at 09:28) but
    // keeps the block; the last block ends 360 s after its last start.
    QCOMPARE(second.begin, PlanFixture::at(9, 22));
    QCOMPARE(second.areas.at(0).size(), 1);
    const TimelineBlock block = second.areas.at(0).at(0);
    QCOMPARE(block.firstStartNr, 103);
    QCOMPARE(block.pauseBefore, 10);
    QCOMPARE(block.count, 2);
    QCOMPARE(block.end, PlanFixture::at(9, 34));
    QCOMPARE(second.duration, 12 * 60);

    // Asking from the end of the last block gives false, which ends such a walk.
    QVERIFY(!store.getNextTimeslotNEW(block.end, second));
}

void TestDuvuvTimeStore::slotsJoinOverlappingBlocks()
{
    // Area 1: 10 starters 09:00-10:00, pause 75, one at 11:15.
    // Area 2: pause 30, 15 starters 09:30-11:00.
    for (int k = 1; k <= 11; ++k)
        QVERIFY(plan->add(100 + k, QStringLiteral("A %1").arg(k)) > 0);
    QVERIFY(plan->pause(111, 75));
    for (int k = 1; k <= 15; ++k)
        QVERIFY(plan->add(200 + k, QStringLiteral("B %1").arg(k)) > 0);
    QVERIFY(plan->pause(201, 30));

    DuvuvTimeStore store(&plan->office.db);
    QDateTime from;
    QDateTime to;
    // Both arguments carry the result, and the first is also the input: it gives the time to
    // search from, and the begin of the slot found is written over it.
    QVERIFY(store.getNextTimeslot(from, to));
    QCOMPARE(from, PlanFixture::at(9, 0));
    // Area 1's block until 10:00 overlaps area 2's from 09:30 to 11:00, so the slot runs to the
    // later end. The start at 11:15 lies behind that and gets its own slot.
    QCOMPARE(to, PlanFixture::at(11, 0));

    Timeslot slot;
    // The other call has to see the same slot, here with the one block of each area that falls
    // into it.
    QVERIFY(store.getNextTimeslotNEW(QDateTime(), slot));
    QCOMPARE(slot.areas.size(), 2);
    QCOMPARE(slot.areas.at(0).size(), 1);
    QCOMPARE(slot.areas.at(1).size(), 1);

    // Without this step the search would begin at 09:00 again and find the first slot once more.
    from = to;
    QVERIFY(store.getNextTimeslot(from, to));
    QCOMPARE(from, PlanFixture::at(11, 15));
    QCOMPARE(to, PlanFixture::at(11, 21));
    from = to;
    QVERIFY(!store.getNextTimeslot(from, to));
}

void TestDuvuvTimeStore::laterBlockOfOtherAreaStartsItsOwnSlot()
{
    // Area 1 09:00-09:12; area 2 only from 10:00 on: two slots, not one
    // stretching over the gap.
    QVERIFY(plan->add(101, QStringLiteral("A 1")) > 0);
    QVERIFY(plan->add(102, QStringLiteral("A 2")) > 0);
    QVERIFY(plan->add(201, QStringLiteral("B 1")) > 0);
    // The pause puts 201 at 10:00, 48 minutes after area 1 has ended at 09:12.
    QVERIFY(plan->pause(201, 60));

    DuvuvTimeStore store(&plan->office.db);
    QDateTime from;
    QDateTime to;
    QVERIFY(store.getNextTimeslot(from, to));
    QCOMPARE(from, PlanFixture::at(9, 0));
    QCOMPARE(to, PlanFixture::at(9, 12));
    from = to;
    QVERIFY(store.getNextTimeslot(from, to));
    QCOMPARE(from, PlanFixture::at(10, 0));
    QCOMPARE(to, PlanFixture::at(10, 6));
}

void TestDuvuvTimeStore::exportMatchesHandMadeFile()
{
    QVERIFY(plan->add(101, QStringLiteral("Anna Albers")) > 0);
    QVERIFY(plan->add(102, QStringLiteral("Berta Bauer")) > 0);
    QVERIFY(plan->add(201, QStringLiteral("Doris Dorn")) > 0);
    // The name holds an ö, given as its two UTF-8 bytes, so that the encoding of the export is
    // compared too.
    QVERIFY(plan->add(202, QString::fromUtf8("J\xc3\xb6rdis Eck")) > 0);
    QVERIFY(plan->add(203, QStringLiteral("Frida Fuchs")) > 0);
    QVERIFY(plan->pause(203, 10));

    DuvuvTimeStore store(&plan->office.db);
    const QString path = tempFilePath(QStringLiteral("training.csv"));
    // The return value is the number of slots written: one from 09:00 to 09:12 for both areas, and
    // one from 09:22 for 203 after its pause.
    QCOMPARE(store.exportSchedule(path), 2);
    QCOMPARE(readAll(path), readAll(testDataPath(QStringLiteral("running/training-export.csv"))));
}

// The fourth header field is the step between rows. It has to divide both riding times, so that
// each change of rider falls on a row: 360 s and 330 s give 30 s, 360 s and 480 s give 120 s.
void TestDuvuvTimeStore::exportStep_data()
{
    QTest::addColumn<double>("riding2");
    QTest::addColumn<QByteArray>("header");

    // The last block ends 360 s after its last start, whatever the riding time.
    QTest::newRow("6.0 and 5.5") << 5.5 << QByteArray("TRAINING;2024-05-04T08:30:00;2024-05-04T08:42:00;00:00:30;1;;");
    QTest::newRow("6.0 and 8.0") << 8.0 << QByteArray("TRAINING;2024-05-04T08:30:00;2024-05-04T08:42:00;00:02:00;1;;");
}

void TestDuvuvTimeStore::exportStep()
{
    QFETCH(double, riding2);
    QFETCH(QByteArray, header);

    setRidingTime(PlanFixture::combined(2), riding2);
    QVERIFY(plan->add(101, QStringLiteral("Anna Albers"), 1) > 0);
    QVERIFY(plan->add(102, QStringLiteral("Berta Bauer"), 2) > 0);

    DuvuvTimeStore store(&plan->office.db);
    const QString path = tempFilePath(QStringLiteral("step.csv"));
    QCOMPARE(store.exportSchedule(path), 1);
    const QList<QByteArray> lines = readAll(path).split('\n');
    // Splitting at "\n" leaves the "\r" on each piece, hence the added one. value() gives an empty
    // array if the file is too short, so the check fails instead of reading past the end.
    QCOMPARE(lines.value(2), header + '\r');
    // Row k is the rider at 09:00 + k × step: Anna until 09:06, then Berta
    // for her riding time, then nobody.
    const int step = riding2 == 5.5 ? 30 : 120;
    // Taken off are two lines before the header, the header itself, and the empty piece behind the
    // last line end. That leaves 24 rows for a step of 30 s and 6 for 120 s.
    const int rows = lines.size() - 4;
    QCOMPARE(rows, 12 * 60 / step);
    QCOMPARE(lines.last(), QByteArray());
    for (int k = 0; k < rows; ++k) {
        const int t = k * step;
        // With 5.5 minutes Berta has the rows from 360 s to 660 s, and the one at 690 s is empty.
        // With 8.0 her ride would last until 840 s, past the block's 720 s, so no row is empty.
        const QByteArray rider = t < 360 ? "Anna Albers;\r" : t < 360 + int(riding2 * 60) ? "Berta Bauer;\r" : ";\r";
        QCOMPARE(lines.at(3 + k), rider);
    }
}

void TestDuvuvTimeStore::exportFailures()
{
    QVERIFY(plan->add(101, QStringLiteral("Anna Albers")) > 0);
    DuvuvTimeStore store(&plan->office.db);

    // The directory "missing" is not created, so the file cannot be opened for writing.
    const QString unwritable = tempFilePath(QStringLiteral("missing")) + QStringLiteral("/training.csv");
    QCOMPARE(store.exportSchedule(unwritable), -1);
    QVERIFY(!QFile::exists(unwritable));

    const QString path = tempFilePath(QStringLiteral("nocompetition.csv"));
    // The old contents show that a failing export still empties a file it could open.
    QVERIFY(writeTestFile(path, "old contents"));
    setCurrentWettkampf(0);
    QCOMPARE(store.exportSchedule(path), -1);
    // Needed before the comparison, because readAll gives an empty array for a missing file as
    // well.
    QVERIFY(QFile::exists(path));
    QCOMPARE(readAll(path), QByteArray());
}

void TestDuvuvTimeStore::zeroRidingTimeEnds()
{
    // A riding time of 0 would give a step of 0, with which the rows would not advance.
    setRidingTime(PlanFixture::combined(1), 0.0);
    QVERIFY(plan->add(101, QStringLiteral("Anna Albers")) > 0);
    QVERIFY(plan->add(102, QStringLiteral("Berta Bauer")) > 0);
    QVERIFY(plan->add(103, QStringLiteral("Clara Cramer")) > 0);
    QVERIFY(plan->pause(103, 5));

    DuvuvTimeStore store(&plan->office.db);
    const QString path = tempFilePath(QStringLiteral("zero.csv"));
    QCOMPARE(store.exportSchedule(path), 2);
    // Planned as with the default riding time of 6 minutes.
    const QByteArray bytes = readAll(path);
    // With a step of 6 minutes each rider fills exactly one row.
    QVERIFY(bytes.contains("TRAINING;2024-05-04T08:30:00;2024-05-04T08:42:00;00:06:00;1;;\r\n"
                           "Anna Albers;\r\nBerta Bauer;\r\n"));
    // 102 ends at 09:12, the pause of 5 puts 103 at 09:17, and 30 minutes before that is 08:47.
    QVERIFY(bytes.contains("TRAINING;2024-05-04T08:47:00;2024-05-04T08:53:00;00:06:00;1;;\r\nClara Cramer;\r\n"));
}

JORV_TEST_MAIN(TestDuvuvTimeStore)

} // namespace tst_duvuvtimestore
#include "tst_duvuvtimestore.moc"
