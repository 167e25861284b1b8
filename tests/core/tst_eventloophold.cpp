/*
 * Checks how the time a thread waited for a processor is read from the scheduler's statistics file
 * and taken off measured time. The tests point schedulerStatisticsPath() at files of their own, so
 * the numbers are known in advance, and then call waitedForProcessorMs() or build a WorkClock or
 * EventLoopHold. The path and the failure handler are shared by the whole program, so each change
 * must be undone before the next test runs.
 */
#include "eventloophold.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QtTest>
#include "testmain.h"

namespace tst_eventloophold {

class TestEventLoopHold : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void waitedTimeRead_data();
    void waitedTimeRead();
    void waitedTimeTakenOff();
    void measureFailsWithoutTheWaitedTime_data();
    void measureFailsWithoutTheWaitedTime();

private:
    // Read when the test object is built, before a test can change the path.
    const QString systemPath = schedulerStatisticsPath();
};

// QtTest calls this after each test function and each data row, also after a failed check, so a
// test may return early without leaving its path behind.
void TestEventLoopHold::cleanup()
{
    schedulerStatisticsPath() = systemPath;
}

// The scheduler's three numbers, or a reason naming the file.
void TestEventLoopHold::waitedTimeRead_data()
{
    QTest::addColumn<QByteArray>("content");  // "-" no such file
    QTest::addColumn<qint64>("waitedMs");
    QTest::addColumn<QString>("why");
    // The second number counts, in nanoseconds: 4500000000 becomes 4500 ms. The failing rows
    // expect -1 and a reason in which %1 stands for the path.
    QTest::newRow("the scheduler's numbers") << QByteArray("81000000 4500000000 7\n") << qint64(4500) << QString();
    QTest::newRow("no such file") << QByteArray("-") << qint64(-1) << QStringLiteral("%1 cannot be read: ");
    QTest::newRow("empty") << QByteArray("") << qint64(-1) << QStringLiteral("%1 holds no time waited");
    QTest::newRow("one number") << QByteArray("81000000\n") << qint64(-1) << QStringLiteral("%1 holds no time waited");
    QTest::newRow("no numbers") << QByteArray("a b c\n") << qint64(-1) << QStringLiteral("%1 holds no time waited");
}

void TestEventLoopHold::waitedTimeRead()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, waitedMs);
    QFETCH(QString, why);
    const QString path = tempFilePath(QStringLiteral("schedstat"));
    // The rows use the same file name, so a file left by an earlier row must not answer for "no
    // such file".
    QFile::remove(path);
    if (content != "-")
        QVERIFY(writeTestFile(path, content));
    schedulerStatisticsPath() = path;
    QString told;
    QCOMPARE(waitedForProcessorMs(&told), waitedMs);
    QVERIFY2(told.startsWith(why.isEmpty() ? why : why.arg(path)), qPrintable(told));
    QCOMPARE(whyNoProcessorWait(), told);
    // Every text starts with an empty one, so the check above proves nothing for the good row;
    // this one demands that no reason is given there.
    QCOMPARE(told.isEmpty(), why.isEmpty());
}

// What the thread waited for a processor while the clock ran is not counted
// as its work.
void TestEventLoopHold::waitedTimeTakenOff()
{
    const QString path = tempFilePath(QStringLiteral("schedstat"));
    QVERIFY(writeTestFile(path, "1000000 2000000000 3\n"));
    schedulerStatisticsPath() = path;
    QElapsedTimer wall;
    wall.start();
    WorkClock clock;
    // The waited time grows from 2000 to 7000 ms while the clock runs, so 5000 ms must come off.
    // With 3 ms on the wall the clock tells about -4997, hence the lower bound of -5000.
    QVERIFY(writeTestFile(path, "1000000 7000000000 9\n"));
    const qint64 measured = clock.elapsedMs();
    QVERIFY2(measured <= wall.elapsed() - 5000 && measured >= -5000, qPrintable(QString::number(measured)));
}

// Made without the check where the waited time cannot be read, the measure
// fails the test instead of measuring wall time.
void TestEventLoopHold::measureFailsWithoutTheWaitedTime_data()
{
    QTest::addColumn<bool>("loopHold");
    QTest::newRow("WorkClock") << false;
    QTest::newRow("EventLoopHold") << true;
}

void TestEventLoopHold::measureFailsWithoutTheWaitedTime()
{
    QFETCH(bool, loopHold);
    const QString missing = tempFilePath(QStringLiteral("missing-schedstat"));
    QFile::remove(missing);
    schedulerStatisticsPath() = missing;
    QStringList failures;
    const std::function<void(const QString&)> fail = measureFailure();
    measureFailure() = [&failures](const QString& why) { failures << why; };
    if (loopHold) {
        EventLoopHold hold;
    } else {
        WorkClock clock;
    }
    // Put back before the checks, which return at once on failure and would leave a handler that
    // refers to the local list.
    measureFailure() = fail;
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(missing + QStringLiteral(" cannot be read: ")),
             qPrintable(failures.first()));
}

JORV_TEST_MAIN(TestEventLoopHold)

} // namespace tst_eventloophold
#include "tst_eventloophold.moc"
