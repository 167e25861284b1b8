// Traffic counters per station: counting, the minute's report, the log lines
// and the wire entries.
#include "net/netpayloads.h"
#include "testdatagram.h"
#include "testsupport.h"
#include "net/veltonetstatistic.h"

#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <thread>

namespace tst_veltonetstatistic {

namespace {

// In the station keys used here the top hex digit gives the kind of station, the next one the area
// and the low byte the number within it. 0x2102, for example, is printed as Jury_2_1: judge 2 of
// area 1.
const quint32 chief1 = 0x1100;

const QString red = QStringLiteral("<font color=\"red\"><b>");
const QString redEnd = QStringLiteral("</b></font>");

QString redBold(const QString& text)
{
    return red + text + redEnd;
}

// The lists of one report.
QList<NetStatisticList> report(VeltoNetStatistic& statistic)
{
    // The spy has to be connected before timeout() is called, since it records just the signals
    // sent after that. Calling timeout() directly produces the report without waiting a minute for
    // the timer.
    QSignalSpy spy(&statistic, &VeltoNetStatistic::sendStatistic);
    statistic.timeout();
    QList<NetStatisticList> lists;
    // QSignalSpy is itself a list with one item per emission, so each signal adds one list to the
    // result. qAsConst keeps the loop from detaching that list.
    for (const QList<QVariant>& arguments : qAsConst(spy))
        lists << qvariant_cast<NetStatisticList>(arguments.at(0));
    return lists;
}

// The entry is returned by value and may outlive the list, which matters where the list is a
// temporary. A missing key ends the whole test program through qFatal(), as QVERIFY cannot be used
// in a function that returns a value.
NetStatisticEntry entryOf(const NetStatisticList& list, quint32 key)
{
    for (const NetStatisticEntry& e : list)
        if (e.key == key)
            return e;
    qFatal("no entry for key %x", key);
}

} // namespace

// Each test creates its own VeltoNetStatistic, so no count carries over from one test to the next.
class TestVeltoNetStatistic : public QObject
{
    Q_OBJECT

private slots:
    void reportTimer();
    void emptyFirstReport();
    void countingOperations();
    void reportResetsCountersAndKeepsKeys();
    void pongsOfUnknownStationNotCounted();
    void maximaAreHeldInSixteenBits();
    void printedLines_data();
    void printedLines();
    void averagesInPrintedLines();
    void moreThan32Keys();
    void wireEntriesOfAReport();
    void countingFromTwoThreads();
};

void TestVeltoNetStatistic::reportTimer()
{
    VeltoNetStatistic statistic;
    QVERIFY(statistic.reportTimer().isActive());
    QCOMPARE(statistic.reportTimer().interval(), 60000);
    QVERIFY(!statistic.reportTimer().isSingleShot());
}

void TestVeltoNetStatistic::emptyFirstReport()
{
    VeltoNetStatistic statistic;
    const QList<NetStatisticList> lists = report(statistic);
    // With nothing counted, a report still sends one list, an empty one. The other tests rely on
    // this when they call first() on the result.
    QCOMPARE(lists.size(), 1);
    QVERIFY(lists.first().isEmpty());
}

void TestVeltoNetStatistic::countingOperations()
{
    VeltoNetStatistic statistic;
    statistic.countPongSent();
    statistic.countPongSent();
    // The station's own entry has key 0 and uses the shared fields in its own way: pongs sent go
    // to sent, echo delays to the ackDelay fields, and the number of echoes to pongs. The delays
    // 30 and 10 give a sum of 40, a maximum of 30 and 2 pongs.
    statistic.addEchoDelay(30);
    statistic.addEchoDelay(10);
    statistic.countSent(chief1);
    statistic.countSent(chief1);
    statistic.countResent(chief1);
    statistic.countFailed(chief1);
    statistic.addAckDelay(chief1, 120);
    statistic.addAckDelay(chief1, 80);
    // Each processing time also counts one packet as received, so three calls give received 3 and
    // a sum of 5 + 9 + 7 = 21. The largest value comes in the middle, so keeping merely the first
    // or the last one would fail.
    statistic.addProcTime(chief1, 5);
    statistic.addProcTime(chief1, 9);
    statistic.addProcTime(chief1, 7);
    statistic.countDuplicate(chief1);
    statistic.countPong(chief1);

    const QList<NetStatisticList> lists = report(statistic);
    QCOMPARE(lists.size(), 1);
    QCOMPARE(lists.first().size(), 2);

    const NetStatisticEntry own = entryOf(lists.first(), 0);
    QCOMPARE(int(own.sent), 2);
    QCOMPARE(own.ackDelaySum, 40u);
    QCOMPARE(int(own.ackDelayMax), 30);
    QCOMPARE(int(own.pongs), 2);

    const NetStatisticEntry chief = entryOf(lists.first(), chief1);
    QCOMPARE(int(chief.sent), 2);
    QCOMPARE(int(chief.resent), 1);
    QCOMPARE(int(chief.failed), 1);
    QCOMPARE(chief.ackDelaySum, 200u);
    QCOMPARE(int(chief.ackDelayMax), 120);
    QCOMPARE(int(chief.received), 3);
    QCOMPARE(chief.procTimeSum, 21u);
    QCOMPARE(int(chief.procTimeMax), 9);
    QCOMPARE(int(chief.duplicates), 1);
    QCOMPARE(int(chief.pongs), 1);
}

void TestVeltoNetStatistic::reportResetsCountersAndKeepsKeys()
{
    VeltoNetStatistic statistic;
    statistic.countSent(chief1);
    statistic.addAckDelay(chief1, 300);
    statistic.countPongSent();
    QCOMPARE(report(statistic).first().size(), 2);

    // Nothing is counted between the two reports, yet both keys must appear again, now with zeros.
    // A station once known stays in the list even through a silent minute.
    const NetStatisticList second = report(statistic).first();
    QCOMPARE(second.size(), 2);
    for (const NetStatisticEntry& e : second) {
        QVERIFY(e.key == 0 || e.key == chief1);
        QCOMPARE(int(e.sent), 0);
        QCOMPARE(e.ackDelaySum, 0u);
        QCOMPARE(int(e.ackDelayMax), 0);
    }
    // A maximum starts again from zero.
    statistic.addAckDelay(chief1, 20);
    // The earlier maximum was 300. Had it survived the report, the new delay of 20 could not
    // replace it.
    QCOMPARE(int(entryOf(report(statistic).first(), chief1).ackDelayMax), 20);
}

void TestVeltoNetStatistic::pongsOfUnknownStationNotCounted()
{
    VeltoNetStatistic statistic;
    // A pong does not create an entry by itself, so these two are dropped and the report stays
    // empty.
    statistic.countPong(chief1);
    statistic.countPong(chief1);
    QVERIFY(report(statistic).first().isEmpty());

    // A processing time makes the station known, and pongs count from then on. The result is 1,
    // not 3, because the two earlier pongs were not kept, and 0x1200 is still unknown and gets no
    // entry.
    statistic.addProcTime(chief1, 1);
    statistic.countPong(chief1);
    statistic.countPong(0x1200);
    const NetStatisticList list = report(statistic).first();
    QCOMPARE(list.size(), 1);
    QCOMPARE(int(entryOf(list, chief1).pongs), 1);
}

void TestVeltoNetStatistic::maximaAreHeldInSixteenBits()
{
    VeltoNetStatistic statistic;
    // Cut to sixteen bits, 70000 would become 4464 and 65536 would become 0. The maxima must stop
    // at 65535 instead, while the sums keep the full value.
    statistic.addAckDelay(chief1, 70000);
    statistic.addProcTime(chief1, 65536);
    statistic.addEchoDelay(-5);   // the clock went back
    const NetStatisticList list = report(statistic).first();
    const NetStatisticEntry chief = entryOf(list, chief1);
    QCOMPARE(chief.ackDelaySum, 70000u);
    QCOMPARE(int(chief.ackDelayMax), 65535);
    QCOMPARE(chief.procTimeSum, 65536u);
    QCOMPARE(int(chief.procTimeMax), 65535);
    const NetStatisticEntry own = entryOf(list, 0);
    // A negative delay adds nothing to the sum or the maximum, but the echo itself still counts as
    // a pong.
    QCOMPARE(own.ackDelaySum, 0u);
    QCOMPARE(int(own.ackDelayMax), 0);
    QCOMPARE(int(own.pongs), 1);
}

// A line shows sent/resent/failed, average/maximum delay, received/duplicates, pongs, and
// average/maximum processing time. Zero counts appear as a dash, except for pongs, where zero is a
// red 0. Delays are given in seconds, and those above their mark are red.
void TestVeltoNetStatistic::printedLines_data()
{
    QTest::addColumn<NetStatisticEntry>("entry");
    QTest::addColumn<QString>("line");

    // The key stays at its default, which is printed as Alive. With packets sent but no echo back,
    // the word DEAD takes the place of the delays.
    NetStatisticEntry alive;
    alive.sent = 3;
    QTest::newRow("Alive without echo") << alive
                                        << "Alive:\t 3/-/-   " + redBold("DEAD") + " \t-/-&nbsp;&nbsp;" + redBold("0")
                                               + " ";
    // For Alive the sum is divided by the pongs, not by the packets sent: 200 / 2 = 100 ms, which
    // is still plain, while 101 ms is red. A row stores a copy of the entry, so the same variable
    // can be changed for the next row.
    alive.pongs = 2;
    alive.ackDelaySum = 200;
    alive.ackDelayMax = 101;
    QTest::newRow("Alive, echo just above the mark")
        << alive << "Alive:\t 3/-/-   0.100/" + redBold("0.101") + " \t-/-&nbsp;&nbsp;2 ";
    alive.pongs = 1;
    alive.sent = 1;
    alive.ackDelaySum = 1234;
    alive.ackDelayMax = 1234;
    QTest::newRow("Alive, echo of 1234 ms")
        << alive << "Alive:\t 1/-/-   " + redBold("1.234") + "/" + redBold("1.234") + " \t-/-&nbsp;&nbsp;1 ";

    // The average delay is 500 / 2 sent = 250 ms and stays plain. The processing average is 604 /
    // 4 received = 151 ms and is red, while its maximum of 250 is not. Resent packets are bold
    // without the red that failed and duplicate ones get.
    NetStatisticEntry chief;
    chief.key = 0x1100;
    chief.sent = 2;
    chief.resent = 3;
    chief.failed = 1;
    chief.ackDelaySum = 500;
    chief.ackDelayMax = 501;
    chief.received = 4;
    chief.duplicates = 2;
    chief.pongs = 7;
    chief.procTimeSum = 604;
    chief.procTimeMax = 250;
    QTest::newRow("Chief of area 1, everything counted")
        << chief
        << "Chief_1:\t 2/<b>3</b>/" + redBold("1") + "   0.250/" + redBold("0.501") + " \t4/" + redBold("2")
               + "&nbsp;&nbsp;7 " + redBold("0.151") + "/0.250";

    // With nothing sent there is no average to form, so the delay part is left out. The processing
    // times sit on both sides of their marks: an average of 150 is plain, a maximum of 251 red.
    NetStatisticEntry judge;
    judge.key = 0x2102;
    judge.received = 1;
    judge.procTimeSum = 150;
    judge.procTimeMax = 251;
    judge.pongs = 12;
    QTest::newRow("judge 2 of area 1, nothing sent")
        << judge << "Jury_2_1:\t -/-/-    \t1/-&nbsp;&nbsp;12 0.150/" + redBold("0.251");

    NetStatisticEntry office;
    office.key = 0x3000;
    office.sent = 1;
    office.ackDelaySum = 12345;
    office.ackDelayMax = 12345;
    office.pongs = 1;
    QTest::newRow("office") << office
                            << "Duvuv:\t 1/-/-   " + redBold("12.345") + "/" + redBold("12.345")
                                   + " \t-/-&nbsp;&nbsp;1 ";

    // Neither sent nor received packets exist here, so both pairs of times are missing and the
    // pong count is the one figure left.
    NetStatisticEntry training;
    training.key = 0x7103;
    training.pongs = 1;
    QTest::newRow("training times") << training << "RadedizorAdorev_3_1:\t -/-/-    \t-/-&nbsp;&nbsp;1 ";

    // A judge key with low byte 0 gives no line, although 5 packets were sent. This does not hold
    // for all kinds: 0x1100 also ends in 0 and is printed.
    NetStatisticEntry anyJudge;
    anyJudge.key = 0x2100;
    anyJudge.sent = 5;
    QTest::newRow("judges with sub 0 skipped") << anyJudge << QString();
}

void TestVeltoNetStatistic::printedLines()
{
    QFETCH(NetStatisticEntry, entry);
    QFETCH(QString, line);

    VeltoNetStatistic statistic;
    // The log must exist before printing starts in order to catch the messages.
    DebugLog log;
    statistic.printStatistic(NetStatisticList{entry});
    // An empty expected line means that no message may appear at all. A list holding one empty
    // string would instead demand a blank message.
    QCOMPARE(log.messages, line.isEmpty() ? QStringList() : QStringList{line});
}

void TestVeltoNetStatistic::averagesInPrintedLines()
{
    // 4 packets acknowledged after 100, 200, 300 and 400 ms: 250 ms on average,
    // which is not above the mark.
    VeltoNetStatistic statistic;
    // The delays add up to 1000 over 4 packets sent. Unlike the rows above, these figures come
    // from real counting and a report, so the fields filled by counting must suit the divisions
    // made in printing.
    for (int ms = 100; ms <= 400; ms += 100) {
        statistic.countSent(chief1);
        statistic.addAckDelay(chief1, ms);
    }
    statistic.countPongSent();
    statistic.addEchoDelay(1234);
    const NetStatisticList list = report(statistic).first();

    DebugLog log;
    statistic.printStatistic(list);
    // The order counts too: the own entry comes before the chief. The chief's pongs show a red 0
    // since none was counted for it.
    QCOMPARE(log.messages,
             QStringList({"Alive:\t 1/-/-   " + redBold("1.234") + "/" + redBold("1.234") + " \t-/-&nbsp;&nbsp;1 ",
                          "Chief_1:\t 4/-/-   0.250/0.400 \t-/-&nbsp;&nbsp;" + redBold("0") + " "}));
}

void TestVeltoNetStatistic::moreThan32Keys()
{
    VeltoNetStatistic statistic;
    // The area fills the second hex digit and the sub the low byte, so the keys run from 0x2101 to
    // 0x2F05 without overlapping.
    for (quint32 area = 1; area <= 15; ++area)
        for (quint32 sub = 1; sub <= 5; ++sub)
            statistic.countSent(0x2000 + area * 256 + sub);   // 75 judges
    statistic.countPongSent();

    const QList<NetStatisticList> lists = report(statistic);
    // The 75 judges and the own entry make 76 keys. At 32 entries to a list that needs three
    // lists, as two would hold just 64.
    QCOMPARE(lists.size(), 3);
    QSet<quint32> keys;
    for (const NetStatisticList& list : lists) {
        QVERIFY(list.size() <= 32);
        QVERIFY(!list.isEmpty());
        for (const NetStatisticEntry& e : list) {
            QCOMPARE(int(e.sent), 1);
            keys.insert(e.key);
        }
        // Each list has to fit into 1024 bytes once encoded, a full one of 32 entries included.
        QVERIFY(statisticListToWire(list).size() <= 1024);
    }
    // The keys are gathered across all the lists, so one lost at a split would leave the set
    // smaller than 76.
    QCOMPARE(keys.size(), 76);
}

void TestVeltoNetStatistic::wireEntriesOfAReport()
{
    VeltoNetStatistic statistic;
    statistic.countSent(chief1);
    statistic.countResent(chief1);
    statistic.countResent(chief1);
    // The two bytes of this value differ, so a swapped byte order would read back as 0x3412 and
    // fail.
    statistic.addAckDelay(chief1, 0x1234);
    statistic.addProcTime(chief1, 77);
    statistic.countDuplicate(chief1);
    statistic.countPong(chief1);
    // A failed packet alone is enough to create an entry for a station not seen before.
    statistic.countFailed(0x4100);

    const QList<TestDatagram::StatEntry> read =
        TestDatagram::readStatistics(statisticListToWire(report(statistic).first()));
    QCOMPARE(read.size(), 2);
    // The order of the entries is not assumed, so each is picked by its key. The key checks below
    // confirm that both stations were really there.
    const TestDatagram::StatEntry& chief = read.at(0).key == chief1 ? read.at(0) : read.at(1);
    const TestDatagram::StatEntry& display = read.at(0).key == chief1 ? read.at(1) : read.at(0);
    QCOMPARE(chief.key, chief1);
    QCOMPARE(int(chief.sent), 1);
    QCOMPARE(int(chief.resent), 2);
    QCOMPARE(int(chief.failed), 0);
    QCOMPARE(chief.ackDelaySum, 0x1234u);
    QCOMPARE(int(chief.ackDelayMax), 0x1234);
    QCOMPARE(int(chief.received), 1);
    QCOMPARE(chief.procTimeSum, 77u);
    QCOMPARE(int(chief.procTimeMax), 77);
    QCOMPARE(int(chief.duplicates), 1);
    QCOMPARE(int(chief.pongs), 1);
    QCOMPARE(display.key, 0x4100u);
    QCOMPARE(int(display.failed), 1);
    QCOMPARE(int(display.sent), 0);
}

void TestVeltoNetStatistic::countingFromTwoThreads()
{
    VeltoNetStatistic statistic;
    constexpr int rounds = 20000;
    // The counter is captured by reference, so both threads work on the same object, and it must
    // outlive the second thread. In the first rounds the threads may also compete to create the
    // same entries.
    auto work = [&statistic] {
        for (int i = 0; i < rounds; ++i) {
            statistic.countPongSent();
            statistic.countSent(chief1);
            statistic.addProcTime(chief1, 1);
        }
    };
    std::thread other(work);
    work();
    // The report may be taken only after the join; before it, the other thread could still be
    // counting.
    other.join();

    const NetStatisticList list = report(statistic).first();
    // Each thread adds 20000, so exactly 40000 must arrive. Increments made without locking could
    // overwrite each other and leave a smaller total.
    QCOMPARE(int(entryOf(list, 0).sent), 2 * rounds);
    QCOMPARE(int(entryOf(list, chief1).sent), 2 * rounds);
    QCOMPARE(int(entryOf(list, chief1).received), 2 * rounds);
    QCOMPARE(entryOf(list, chief1).procTimeSum, quint32(2 * rounds));
}

JORV_TEST_GUILESS_MAIN(TestVeltoNetStatistic)

} // namespace tst_veltonetstatistic
#include "tst_veltonetstatistic.moc"
