// The transport's datagrams on the wire: ping answers, heartbeats and their
// period, the datagram counter of both threads, statistics packets, malformed
// input, deliveries that run an event loop, and the datagram filter itself.
#include "eventwatch.h"
#include "lanfixture.h"
#include "testsupport.h"

#include <QMap>
#include <QtTest>
#include "testmain.h"

#include <algorithm>

namespace tst_netiodatagrams {

namespace {

// How long the filter holds back a datagram it delays.
constexpr int heldBackMs = 300;

// Time in a ping or pong payload, in ms since 1970.
qint64 payloadTime(const Heard& heard)
{
    // Widened to 64 bits before the multiplication: the 0x12345678 seconds of pongAnswersPing are
    // 305419896, and a thousand times that no longer fits 32 bits.
    const TestDatagram::Ping ping = TestDatagram::readPong(heard.payload());
    return qint64(ping.seconds) * 1000 + ping.milliseconds;
}

// The heartbeats of host: pongs answering nobody (IPv4 0) with its own name.
QList<Heard> heartbeats(RawStation& station, const QByteArray& host)
{
    // Kept in the order heardFrom gives, because heartbeatPeriod measures from one element to the
    // next.
    QList<Heard> beats;
    for (const Heard& heard : station.heardFrom(host, PacketPong)) {
        const TestDatagram::Ping pong = TestDatagram::readPong(heard.payload());
        if (pong.ipv4 == 0 && pong.hostName == host)
            beats.append(heard);
    }
    return beats;
}

// Rebuilds a datagram under another host name in the header. The payload is copied as it is, so a
// ping changed this way still carries the sender's old name in its payload; filter() relies on
// that to recognise the answer.
QByteArray withHostName(const QByteArray& datagram, const QByteArray& hostName)
{
    TestHeader header = TestDatagram::readHeader(datagram);
    // The checksum just read belongs to the old name. Cleared, it makes write work out a new one;
    // otherwise the receiver would drop the datagram as corrupt instead of taking it under the new
    // name.
    header.checksumGiven = false;
    header.hostName = hostName;
    return TestDatagram::write(header, TestDatagram::payload(datagram));
}

} // namespace

// Each test slot builds its own transport and its own RawStation and keeps them as locals, so no
// state passes from one test to the next. Qt Test calls a slot once per row of the _data slot of
// the same name.
class TestNetIoDatagrams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pongAnswersPing();
    void heartbeatPeriod();
    void counterStepsOverBothThreads();
    void statisticsPacket_data();
    void statisticsPacket();
    void malformedInput_data();
    void malformedInput();
    void nestedDeliveryKeepsItsDatagram();
    void nestedWarningKeepsTheTable();
    void filter_data();
    void filter();
};

void TestNetIoDatagrams::initTestCase()
{
    // Belongs in initTestCase: Qt Test runs it first and runs none of the other slots if it fails
    // or skips.
    REQUIRE_PRIVATE_NETWORK();
}

// A pong payload is the 68 bytes of the ping it answers, followed by 4 bytes of IPv4 address, 72
// in all. The test finds its answer by comparing those first 68 bytes, which keeps heartbeats and
// answers to other pings out of the count.
void TestNetIoDatagrams::pongAnswersPing()
{
    DebugLog log;
    TransportOptions options;
    options.type = AppChief;
    options.area = 2;
    auto io = makeTransport(options);
    RawStation peer;
    QVERIFY(settle(*io, peer));

    const QByteArray ping = TestDatagram::pingPayload(0x12345678, 789, "PEER");
    peer.send(stationHeader(PacketPing, AppJury, 1, 3, "PEER"), ping);
    auto answers = [&] {
        QList<Heard> found;
        for (const Heard& pong : peer.heardFrom("STATION-A", PacketPong)) {
            if (pong.payload().left(68) == ping)
                found.append(pong);
        }
        return found;
    };
    QTRY_COMPARE(answers().size(), 1);
    const Heard answer = answers().first();

    // 80 bytes of header and 72 of payload.
    QCOMPARE(answer.bytes.size(), 80 + 72);
    const TestHeader header = answer.header();
    QCOMPARE(header.checksum, TestDatagram::checksum(answer.bytes));
    QCOMPARE(int(header.length), 72);
    QCOMPARE(int(header.version), 12);
    QCOMPARE(header.packetId, quint32(0));
    QCOMPARE(int(header.senderType), int(AppChief));
    QCOMPARE(int(header.senderArea), 2);
    QCOMPARE(int(header.senderSub), 0);
    // Type and area are folded into one number, which is 0 only if both are 0.
    QCOMPARE(int(header.destType) * 16 + header.destArea, 0);
    QCOMPARE(int(header.destSub), 0);
    QCOMPARE(int(header.delay), 0);
    QCOMPARE(TestDatagram::readPong(answer.payload()).ipv4, quint32(0x7F000001));   // 127.0.0.1
    // The ping also entered its sender in the station table.
    QVERIFY(stationOf(*io, "PEER"));
}

// Collects heartbeats in three stages: with the event loop running, with the GUI thread asleep,
// and after the change to the office address. Only then are the gaps sorted by the period they
// should have and judged.
void TestNetIoDatagrams::heartbeatPeriod()
{
    DebugLog log;
    TransportOptions options;
    options.hostName = QStringLiteral("BEAT");
    options.heartbeatDivisor = 4;   // 1250 ms as monitor, 1625 ms as office
    auto io = makeTransport(options);
    RawStation listener;

    QTRY_VERIFY_WITH_TIMEOUT(heartbeats(listener, "BEAT").size() >= 2, 5000);
    // At 1250 ms, two beats fall into these 3000 ms. With the two heard before, a fifth is due
    // soon after the thread wakes.
    QThread::msleep(3000);   // the GUI thread is busy; the heartbeat is not
    QTRY_VERIFY_WITH_TIMEOUT(heartbeats(listener, "BEAT").size() >= 5, 5000);
    QVERIFY(io->setApp(AppDuvuv, 0, 0));
    // The interval is reported before the division: 6500 / 4 gives the 1625 ms that the heartbeat
    // really uses here.
    QCOMPARE(io->heartbeatIntervalMs(), 6500);
    auto officeBeats = [&] {
        QList<Heard> beats;
        for (const Heard& beat : heartbeats(listener, "BEAT")) {
            if (beat.header().senderType == AppDuvuv)
                beats.append(beat);
        }
        return beats;
    };
    // Three office beats leave two gaps of the new period, as the gap before the first one still
    // counts as old. They take at most about 1250 + 2 * 1625 = 4500 ms, well within the limit.
    QTRY_VERIFY_WITH_TIMEOUT(officeBeats().size() >= 3, 8000);

    const QList<Heard> beats = heartbeats(listener, "BEAT");
    int firstOffice = -1;
    // Gaps by the period they should have. A loaded machine may deliver a
    // tick late now and then, and the tick after a late one comes at its
    // time again, sooner after the late one than the period: so each period
    // is checked by the median of its gaps, which a few late ticks do not
    // move, both ways.
    // The timer's period as the heartbeat set it: once, to the office's,
    // at the first tick after the address change.
    QCOMPARE(log.count(QStringLiteral("heartbeat interval changed: 1250 --> 1625")), 1);
    // Counts every change of the interval, whatever its numbers, so a second change or one to
    // another value fails too.
    QCOMPARE(log.lines().filter(QStringLiteral("heartbeat interval changed")).size(), 1);
    QMap<int, QList<qint64>> gaps;
    for (int i = 0; i < beats.size(); ++i) {
        const Heard& beat = beats.at(i);
        QCOMPARE(beat.bytes.size(), 80 + 72);
        QCOMPARE(beat.header().packetId, quint32(0));
        QCOMPARE(int(beat.header().destType) * 16 + beat.header().destArea, 0);
        // Set before the expected period is chosen. If the first office beat has index 5, gap 4 to
        // 5 is filed under 1250 and gap 5 to 6 under 1625.
        if (firstOffice < 0 && beat.header().senderType == AppDuvuv)
            firstOffice = i;
        if (i == 0)
            continue;
        // The tick after the address change still comes at the old period.
        const int expected = firstOffice >= 0 && i > firstOffice ? 1625 : 1250;
        gaps[expected].append(payloadTime(beat) - payloadTime(beats.at(i - 1)));
    }
    // The gaps are times the sender wrote from its own clock: not shorter
    // than the period, in the normal build only (a busy machine makes them
    // longer; the period set is in the log above).
    for (auto it = gaps.begin(); it != gaps.end() && timeDecides; ++it) {
        QList<qint64> sorted = it.value();
        std::sort(sorted.begin(), sorted.end());
        // A list exists only once a gap was appended, so it is never empty. With an even number
        // this is the upper of the two middle values: of two gaps, the longer one.
        const qint64 median = sorted.at(sorted.size() / 2);
        // The 150 ms of tolerance put the limits at 1100 and 1475 ms. Office beats that still came
        // every 1250 ms would therefore fail.
        if (median < it.key() - 150)
            QFAIL(qPrintable(QStringLiteral("heartbeats of period %1 came %2 ms apart (median)")
                                 .arg(it.key())
                                 .arg(median)));
    }
    QVERIFY(gaps.contains(1250) && gaps.contains(1625));
    // At least five beats were heard before the address changed, so the first office beat has
    // index 5 or higher.
    QVERIFY(firstOffice >= 5);
}

// The GUI thread sends pings, answers and statistics while the heartbeat sends from its own
// thread, and both draw on one counter. The listener must hear the numbers in unbroken order: if
// one thread took a number and the other wrote its datagram first, the sequence check at the end
// would fail.
void TestNetIoDatagrams::counterStepsOverBothThreads()
{
    DebugLog log;
    // Faults are set for received datagrams only. A loss, copy or delay on the way out would
    // itself break the sequence being checked.
    auto filter = std::make_shared<ScriptedFilter>();
    // Received datagrams come twice or late now and then: more answers from
    // the GUI thread while the heartbeat sends every 50 ms.
    filter->setRandomFaults(DatagramFilter::Incoming, 4711, 0, 20, 30);
    TransportOptions options;
    options.hostName = QStringLiteral("COUNT");
    // 5000 ms / 100 = 50 ms, from the same base that gives 1250 ms with divisor 4.
    options.heartbeatDivisor = 100;
    options.filter = filter;
    auto io = makeTransport(options);
    RawStation listener;

    NetStatisticList statistics;
    NetStatisticEntry entry;
    entry.key = 0x1100;
    entry.sent = 3;
    statistics.append(entry);
    // Address 0 marks a heartbeat; the answers to pings carry a real address and do not count.
    const auto heartbeatsHeard = [&listener] {
        int heard = 0;
        for (const Heard& pong : listener.heardFrom("COUNT", PacketPong))
            heard += TestDatagram::readPong(pong.payload()).ipv4 == 0 ? 1 : 0;
        return heard;
    };
    // Rounds of the GUI thread, and on until the heartbeat has sent ten
    // times meanwhile: a busy machine slows either thread more than the
    // other.
    QElapsedTimer running;
    running.start();
    // 500 rounds of at least 2 ms last a second or more, in which a 50 ms heartbeat would normally
    // beat some twenty times. The second condition only matters when it falls behind.
    for (int round = 0; round < 500 || heartbeatsHeard() < 10; ++round) {
        QVERIFY2(running.elapsed() < 120000, qPrintable(QStringLiteral("%1 rounds").arg(round)));
        io->ping();
        // Rounds 25, 75, 125 and so on: ten statistics packets within the first 500 rounds.
        if (round % 50 == 25)
            io->sendStatistic(statistics);
        if (round == 100)
            QVERIFY(io->setApp(AppDuvuv, 0, 0));
        // Lets the transport read what came in, so that its answers to pings mix with the
        // datagrams sent by the calls above.
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    QVERIFY(heardUpToNow(*io, listener, "COUNT"));
    // Copied before the transport is destroyed. The PacketShutdown expected below must therefore
    // have been sent while it was alive, which leaves the address change in round 100.
    const QList<Heard> sent = listener.heardFrom("COUNT");
    io.reset();   // while the heartbeat runs

    QSet<int> kinds;
    int beats = 0;
    for (int i = 0; i < sent.size(); ++i) {
        kinds.insert(sent.at(i).kind());
        if (sent.at(i).kind() == PacketPong && TestDatagram::readPong(sent.at(i).payload()).ipv4 == 0)
            ++beats;
        // The cast makes the expected value wrap like the 16-bit counter: after 65535 comes 0,
        // whereas the plain int sum would be 65536.
        if (i > 0 && sent.at(i).header().counter != quint16(sent.at(i - 1).header().counter + 1))
            QFAIL(qPrintable(QStringLiteral("datagram %1 has counter %2 after %3")
                                 .arg(i)
                                 .arg(sent.at(i).header().counter)
                                 .arg(sent.at(i - 1).header().counter)));
    }
    // An exact comparison: a missing kind fails, and so does an unexpected one such as PacketData
    // or PacketAck.
    QCOMPARE(kinds, QSet<int>({PacketPing, PacketPong, PacketShutdown, PacketStatistic}));
    QVERIFY2(beats >= 10, qPrintable(QString::number(beats)));
    QVERIFY2(sent.size() > 200, qPrintable(QString::number(sent.size())));
}

void TestNetIoDatagrams::statisticsPacket_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("written");
    QTest::newRow("two entries") << 2 << 2;
    QTest::newRow("none") << 0 << 0;
    // An entry takes 32 bytes and a payload holds at most 1024, so 1024 / 32 = 32 of the 40
    // entries go out.
    QTest::newRow("more than one packet holds") << 40 << 32;
}

void TestNetIoDatagrams::statisticsPacket()
{
    QFETCH(int, entries);
    QFETCH(int, written);
    DebugLog log;
    TransportOptions options;
    options.type = AppDuvuv;
    auto io = makeTransport(options);
    RawStation listener;
    QVERIFY(settle(*io, listener));

    NetStatisticList list;
    for (int i = 0; i < entries; ++i) {
        // The fields get different values in every entry, so an entry out of place or a field at
        // the wrong offset shows up in the comparison. The 7 * i keeps pongs apart from
        // procTimeMax.
        NetStatisticEntry entry;
        entry.key = quint32(0x1100 + i);
        entry.ackDelaySum = quint32(100000 + i);
        entry.procTimeMax = quint16(i);
        entry.pongs = quint16(7 * i);
        list.append(entry);
    }
    io->sendStatistic(list);
    // An empty list is sent as well: one packet with a header and no payload.
    QTRY_COMPARE(listener.heardFrom("STATION-A", PacketStatistic).size(), 1);

    const Heard packet = listener.heardFrom("STATION-A", PacketStatistic).first();
    QCOMPARE(int(packet.header().length), 32 * written);
    QCOMPARE(packet.bytes.size(), 80 + 32 * written);
    QCOMPARE(int(packet.header().senderType), int(AppDuvuv));
    QCOMPARE(packet.header().packetId, quint32(0));
    const QList<TestDatagram::StatEntry> read = TestDatagram::readStatistics(packet.payload());
    QCOMPARE(read.size(), written);
    // Entries are compared by their place in the list: when it is too long, the first 32 are sent
    // and the rest is left out.
    for (int i = 0; i < written; ++i) {
        QCOMPARE(read.at(i).key, quint32(0x1100 + i));
        QCOMPARE(read.at(i).ackDelaySum, quint32(100000 + i));
        QCOMPARE(read.at(i).procTimeMax, quint16(i));
        QCOMPARE(read.at(i).pongs, quint16(7 * i));
    }
}

// Each row gives one datagram and what it may still cause. Bad framing (size, checksum, version)
// must have no effect at all, while a sound header with an unusable payload still enters its
// sender in the table.
void TestNetIoDatagrams::malformedInput_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("station");     // host expected in the table; empty: nobody new
    QTest::addColumn<QByteArray>("answerHost");  // host field of the answered ping; empty: no answer
    QTest::addColumn<int>("statistics");         // entries of a delivered statistics packet; -1 none

    const QByteArray ping = pingFrom("BAD");
    QByteArray badSum = ping;
    // One flipped bit is enough to make checksum and content disagree.
    badSum[3] = char(badSum.at(3) ^ 0x01);
    TestHeader tooLong = stationHeader(PacketPing, 0, 0, 0, "BAD");
    tooLong.length = 1100;
    tooLong.checksumGiven = true;
    tooLong.checksum = 0xFFFFFFFF;
    TestHeader older = stationHeader(PacketPing, 0, 0, 0, "BAD");
    // One below the version 12 that the transport writes itself.
    older.version = 11;
    TestHeader shortPing = stationHeader(PacketPing, AppJury, 1, 1, "SHORT");
    TestHeader shortPong = stationHeader(PacketPong, AppDuvuv, 0, 0, "SHORT");   // the office's own address
    const QByteArray sixty(60, 'x');
    TestHeader stats = stationHeader(PacketStatistic, AppChief, 1, 0, "STATS");
    QList<TestDatagram::StatEntry> full;
    for (int i = 0; i < 32; ++i)
        full.append(TestDatagram::StatEntry());

    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray() << -1;
    // One byte short of a full header.
    QTest::newRow("79 bytes") << ping.left(79) << QByteArray() << QByteArray() << -1;
    // The header is whole and still states the full payload, but only 20 of its 68 bytes are
    // there.
    QTest::newRow("payload cut short") << ping.left(100) << QByteArray() << QByteArray() << -1;
    QTest::newRow("bad checksum") << badSum << QByteArray() << QByteArray() << -1;
    QTest::newRow("length above 1024") << TestDatagram::write(tooLong, QByteArray(1100, '\0')) << QByteArray()
                                       << QByteArray() << -1;
    QTest::newRow("other version") << TestDatagram::write(older, TestDatagram::pingPayload(1, 2, "BAD"))
                                    << QByteArray() << QByteArray() << -1;
    // The kind is not understood, yet the header is valid: ODD is entered in the table and gets no
    // answer.
    QTest::newRow("unknown kind") << TestDatagram::write(stationHeader(9, AppChief, 3, 0, "ODD"), QByteArray(10, 'z'))
                                  << QByteArray("ODD") << QByteArray() << -1;
    QTest::newRow("ping without payload") << TestDatagram::write(shortPing) << QByteArray("SHORT") << QByteArray()
                                          << -1;
    // One byte less than an answer has to echo, so the sender is entered but not answered.
    QTest::newRow("ping of 67 bytes") << TestDatagram::write(shortPing, QByteArray(67, 'p')) << QByteArray("SHORT")
                                      << QByteArray() << -1;
    // A whole pong from the office's own address on another host raises the duplicate warning, as
    // in nestedWarningKeepsTheTable. One byte short of 72, it must not.
    QTest::newRow("pong of 71 bytes with the own address")
        << TestDatagram::write(shortPong, QByteArray(71, 'q')) << QByteArray("SHORT") << QByteArray() << -1;
    // 60 characters fill the host field and leave no room for the NUL. The table keeps 59 of them,
    // while the answer echoes the payload's 60 bytes unchanged.
    QTest::newRow("host fields without NUL")
        << TestDatagram::write(stationHeader(PacketPing, AppJury, 2, 1, sixty), TestDatagram::pingPayload(1, 2, sixty))
        << QByteArray(59, 'x') << sixty << -1;
    // 32 + 8 bytes: the whole entry is delivered and the 8 left over are ignored. A statistics
    // packet does not enter its sender in the table.
    QTest::newRow("statistics with a part entry")
        << TestDatagram::write(stats, TestDatagram::statisticsPayload({TestDatagram::StatEntry()}) + QByteArray(8, 'r'))
        << QByteArray() << QByteArray() << 1;
    // 80 + 32 * 32 = 1104 bytes is the largest valid datagram. The 300 bytes after it are ignored
    // and the 32 entries still arrive.
    QTest::newRow("longer than 1104 bytes")
        << TestDatagram::write(stats, TestDatagram::statisticsPayload(full)) + QByteArray(300, 'r') << QByteArray()
        << QByteArray() << 32;
}

// Sends the row's datagram and then a good ping from the same socket. Once GOOD is in the table,
// the datagram before it has been dealt with, so the absence of an effect can be checked without a
// fixed wait.
void TestNetIoDatagrams::malformedInput()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, station);
    QFETCH(QByteArray, answerHost);
    QFETCH(int, statistics);

    DebugLog log;
    TransportOptions options;
    options.hostName = QStringLiteral("OFFICE");
    options.type = AppDuvuv;
    auto io = makeTransport(options);
    TransportEvents events(*io);
    RawStation peer;
    QVERIFY(settle(*io, peer));
    const int tableSize = io->stationTable().size();
    // Forgets the pongs heard during settle, so that the answers collected below belong to the two
    // datagrams sent here.
    peer.clear();

    QVERIFY(peer.send(datagram));
    peer.send(pingFrom("GOOD"));
    QTRY_VERIFY(stationOf(*io, "GOOD"));
    QVERIFY(runQueued() > 0);

    // One new station for GOOD, and one more if the row names a station.
    QCOMPARE(io->stationTable().size(), tableSize + 1 + (station.isEmpty() ? 0 : 1));
    if (!station.isEmpty())
        QVERIFY(stationOf(*io, station));
    QCOMPARE(events.warnings, QStringList());
    // A row with -1 expects no delivery at all, which differs from a delivery without entries.
    QCOMPARE(events.statistics.size(), statistics < 0 ? 0 : 1);
    if (statistics >= 0)
        QCOMPARE(events.statistics.first().first.size(), statistics);

    // An answer repeats the name of whoever asked, so the payload tells which ping it belongs to.
    // Heartbeats, with address 0, are skipped.
    QByteArrayList answered;
    for (const Heard& pong : peer.heardFrom("OFFICE", PacketPong)) {
        const TestDatagram::Ping payload = TestDatagram::readPong(pong.payload());
        if (payload.ipv4 != 0)
            answered.append(payload.hostName);
    }
    QByteArrayList expected{"GOOD"};
    // Answers come in the order of the pings, and the row's datagram went first.
    if (!answerHost.isEmpty())
        expected.prepend(answerHost);
    QCOMPARE(answered, expected);
}

// A receiver's event loop does not get readyRead of the socket being read
// again; the 1000 ms tick finds the waiting datagrams and reads them.
void TestNetIoDatagrams::nestedDeliveryKeepsItsDatagram()
{
    DebugLog log;
    TransportOptions options;
    // Without this tick nothing would read the waiting datagrams inside the nested loop; it would
    // run into its 5000 ms limit and nestedInTime would stay false.
    options.aliveTimer = true;
    auto io = makeTransport(options);
    RawStation peer;
    QVERIFY(settle(*io, peer));

    // The two packets differ in key and in number of entries, so a first delivery overwritten by
    // the second is noticed either way.
    TestDatagram::StatEntry entry;
    entry.key = 5;
    const QByteArray firstPayload = TestDatagram::statisticsPayload({entry});
    entry.key = 7;
    const QByteArray secondPayload = TestDatagram::statisticsPayload({entry, entry});

    int calls = 0;
    bool keptSender = false;
    bool keptList = false;
    bool nestedInTime = false;
    connect(io.get(), &VeltoNetIo::StatisticReceived, this, [&](NetStatisticList list, VeltoAddress& from) {
        // The nested delivery enters this lambda again: it is counted and returns at once, without
        // starting a further loop.
        if (++calls != 1)
            return;
        // The address comes by reference, so a nested delivery could change it under the receiver.
        // The copy is what it is compared with after the loop.
        const VeltoAddress sender = from;
        const NetStatisticList entries = list;
        peer.send(stationHeader(PacketStatistic, AppAnzeige, 2, 0, "SECOND"), secondPayload);
        peer.send(pingFrom("LATE"));
        QEventLoop loop;
        QTimer poll;
        // Waits for the second packet and for the ping behind it, so the nested loop has handled
        // both.
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (calls == 2 && stationOf(*io, "LATE"))
                loop.quit();
        });
        poll.start(5);
        // Ends the loop if the datagrams never come, so that the test fails instead of hanging.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        nestedInTime = calls == 2;
        keptSender = from == sender && from == VeltoAddress(AppChief, 1, 0);
        keptList = list.size() == 1 && list.first().key == 5 && entries.size() == 1;
    });

    peer.send(stationHeader(PacketStatistic, AppChief, 1, 0, "FIRST"), firstPayload);
    // The nested loop runs inside the event processing of this macro. The count is looked at again
    // only after the outer receiver has returned, when the three flags are set.
    QTRY_COMPARE(calls, 2);
    QVERIFY(nestedInTime);
    QVERIFY(keptSender);
    QVERIFY(keptList);
    QVERIFY(linesStartingWith(log.lines(), QStringLiteral("VeltoNetIo::recvMsg TWICE")) >= 1);
}

// A receiver of Warning runs an event loop while further stations are entered in the table. The
// station whose pong caused the warning must still be entered once, with its right address.
void TestNetIoDatagrams::nestedWarningKeepsTheTable()
{
    DebugLog log;
    TransportOptions options;
    options.type = AppDuvuv;
    options.aliveTimer = true;
    auto io = makeTransport(options);
    TransportEvents events(*io);
    RawStation peer;
    QVERIFY(settle(*io, peer));

    int warnings = 0;
    bool lateInTime = false;
    connect(io.get(), &VeltoNetIo::Warning, this, [&](QString) {
        if (++warnings != 1)
            return;
        // As a modal box would: more datagrams are dispatched meanwhile,
        // among them the same warning again.
        peer.send(pingFrom("LATE"));
        // The same conflict again while the first warning is still being handled: it is logged,
        // but the signal is not emitted a second time. Hence one warning and two log lines at the
        // end.
        peer.send(pongFrom("OTHER-PC", AppDuvuv, 0, 0));
        QEventLoop loop;
        QTimer poll;
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (stationOf(*io, "LATE"))
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        lateInTime = stationOf(*io, "LATE") != nullptr;
    });

    peer.send(pongFrom("OTHER-PC", AppDuvuv, 0, 0));
    QTRY_VERIFY(stationOf(*io, "OTHER-PC") && stationOf(*io, "LATE"));
    // Lets the second OTHER-PC pong be read too before anything is counted.
    QVERIFY(settle(*io, peer));
    QVERIFY(lateInTime);
    QCOMPARE(warnings, 1);
    QCOMPARE(events.addedCount("OTHER-PC"), 1);
    QCOMPARE(events.addedCount("LATE"), 1);
    QCOMPARE(stationOf(*io, "OTHER-PC")->addr, VeltoAddress(AppDuvuv, 0, 0));
    QCOMPARE(log.count(QStringLiteral("duplicated Application at host 'OTHER-PC'")), 2);
}

void TestNetIoDatagrams::filter_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("arrivals");     // pings of the station (outgoing) or answers to PEER (incoming)
    QTest::addColumn<int>("minDelayMs");

    for (int direction : {int(DatagramFilter::Outgoing), int(DatagramFilter::Incoming)}) {
        const char* name = direction == DatagramFilter::Outgoing ? "outgoing" : "incoming";
        QTest::addRow("%s passed", name) << direction << QStringLiteral("pass") << 1 << 0;
        QTest::addRow("%s lost", name) << direction << QStringLiteral("drop") << 0 << 0;
        QTest::addRow("%s repeated", name) << direction << QStringLiteral("duplicate") << 2 << 0;
        // 250 ms is asked for where the filter holds back 300, leaving 50 ms for timer tolerance.
        QTest::addRow("%s held back", name) << direction << QStringLiteral("delay") << 1 << 250;
        QTest::addRow("%s changed", name) << direction << QStringLiteral("alter") << 1 << 0;
    }
}

// Changes one ping on its way out or in and counts the result: the pings that reach the peer, or
// the transport's answers to the peer's ping.
void TestNetIoDatagrams::filter()
{
    QFETCH(int, direction);
    QFETCH(QString, action);
    QFETCH(int, arrivals);
    QFETCH(int, minDelayMs);

    DebugLog log;
    auto filter = std::make_shared<ScriptedFilter>();
    TransportOptions options;
    options.filter = filter;
    auto io = makeTransport(options);
    TransportEvents events(*io);
    RawStation peer;
    QVERIFY(settle(*io, peer));
    peer.clear();

    // The host name in the header of the ping to be treated: the transport's own when sending, the
    // peer's when receiving.
    const QByteArray target = direction == DatagramFilter::Outgoing ? "STATION-A" : "PEER";
    // Set only after settle, so that the first contact is not disturbed. Other kinds, and pings of
    // other hosts, pass unchanged.
    filter->setRule([=](const DatagramFilter::Datagram& datagram) {
        // The verdict starts with one pair of delay and bytes. A second pair makes a copy, the
        // first value holds it back and the second replaces its content.
        DatagramFilter::Verdict verdict = DatagramFilter::Verdict::unchanged(datagram);
        if (datagram.direction != direction || ScriptedFilter::kind(datagram) != PacketPing
            || TestDatagram::readHeader(datagram.bytes).hostName != target)
            return verdict;
        if (action == QLatin1String("drop"))
            return ScriptedFilter::drop();
        if (action == QLatin1String("duplicate"))
            verdict.pass.append(verdict.pass.first());
        if (action == QLatin1String("delay"))
            verdict.pass.first().first = heldBackMs;
        if (action == QLatin1String("alter"))
            verdict.pass.first().second = withHostName(datagram.bytes, "CHANGED");
        return verdict;
    });

    // Taken before sending and from the peer's clock, like the arrival times, so the difference
    // cannot come out shorter than the delay.
    const qint64 start = peer.elapsedMs();
    QList<Heard> arrived;
    const QByteArray arriving = action == QLatin1String("alter") ? "CHANGED" : "STATION-A";
    if (direction == DatagramFilter::Outgoing) {
        io->ping();
        // Whatever passes arrives, held back or not; then nothing more.
        QTRY_COMPARE(peer.heardFrom(arriving, PacketPing).size(), arrivals);
        // A copy held back had its time, and the station read it.
        QVERIFY(runPastTimers(2 * heldBackMs));
        // Read again after the wait. With no arrivals expected, the check above holds at once, and
        // only this later look would show a ping that got through.
        arrived = peer.heardFrom(arriving, PacketPing);
        QCOMPARE(peer.heardFrom("STATION-A", PacketPing).size(), action == QLatin1String("alter") ? 0 : arrivals);
    } else {
        peer.send(pingFrom("PEER"));
        // Matches the name in the payload, which the filter leaves alone: a ping changed to
        // CHANGED in its header is still answered with PEER.
        const auto answers = [&peer] {
            QList<Heard> pongs;
            for (const Heard& pong : peer.heardFrom("STATION-A", PacketPong)) {
                if (TestDatagram::readPong(pong.payload()).hostName == "PEER")
                    pongs.append(pong);
            }
            return pongs;
        };
        QTRY_COMPARE(answers().size(), arrivals);
        QVERIFY(runPastTimers(2 * heldBackMs));
        arrived = answers();
        const QByteArray added = action == QLatin1String("alter") ? "CHANGED" : "PEER";
        // A repeated ping is answered twice but adds its station once; a lost one adds nobody.
        QCOMPARE(events.addedCount(added), arrivals > 0 ? 1 : 0);
        if (action == QLatin1String("alter"))
            QVERIFY(!stationOf(*io, "PEER"));
    }
    QCOMPARE(arrived.size(), arrivals);
    for (const Heard& heard : qAsConst(arrived))
        QVERIFY2(!timeDecides || heard.atMs - start >= minDelayMs, qPrintable(QString::number(heard.atMs - start)));
}

JORV_TEST_MAIN(TestNetIoDatagrams)

} // namespace tst_netiodatagrams
#include "tst_netiodatagrams.moc"
