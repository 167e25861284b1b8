// Reliable delivery of data packets between the office transport and fake
// peer stations: one packet at a time, resends every 200 ms until every
// station meant has acknowledged, giving up, the refusals of sendData, the
// send-queue warning, a peer that starts again, a peer whose datagrams come
// twice over two paths, and a long run with a lossy network in both
// directions.
#include "fakepeer.h"
#include "eventwatch.h"
#include "lanfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <atomic>
#include <cerrno>

namespace tst_netiodelivery {

namespace {

const VeltoAddress office(AppDuvuv, 0, 0);
const VeltoAddress chief1(AppChief, 1, 0);
const VeltoAddress chief2(AppChief, 2, 0);
const QByteArray officeHost = "OFFICE";

// An office transport that holds its address and knows itself under it.
std::unique_ptr<VeltoNetIo> makeOffice(TransportOptions options = TransportOptions())
{
    options.hostName = QString::fromLatin1(officeHost);
    auto io = makeTransport(options);
    if (!io->setApp(AppDuvuv, 0, 0))
        return nullptr;
    const bool known = QTest::qWaitFor([&] {
        const AppLocation* self = stationOf(*io, officeHost);
        return self && self->addr == office;
    });
    return known ? std::move(io) : nullptr;
}

FakePeer::Options peerOptions(const QByteArray& host, const VeltoAddress& addr, quint32 seed = 1)
{
    FakePeer::Options options;
    options.hostName = host;
    options.address = addr;
    options.seed = seed;
    return options;
}

// Office and peer have heard each other.
bool meet(VeltoNetIo& io, FakePeer& peer)
{
    return QTest::qWaitFor([&] { return stationOf(io, peer.hostName()) && peer.knows(office); });
}

// An office with a Chief of area 1 that never acknowledges and a Chief of
// area 2 that does, all known to each other.
struct SilentChief
{
    explicit SilentChief(const TransportOptions& options = TransportOptions())
        : io(makeOffice(options)), silent(peerOptions("SILENT", chief1)), other(peerOptions("OTHER", chief2))
    {
        silent.setAckWithheld(true);
        if (io)
            events = std::make_unique<TransportEvents>(*io);
    }
    bool ready() { return io && meet(*io, silent) && meet(*io, other); }

    std::unique_ptr<VeltoNetIo> io;
    std::unique_ptr<TransportEvents> events;
    FakePeer silent;
    FakePeer other;
};

int send(VeltoNetIo& io, const QByteArray& payload, const VeltoAddress& to)
{
    return io.sendData(payload.constData(), payload.size(), &to);
}

QList<Heard> withId(const QList<Heard>& log, quint32 id)
{
    QList<Heard> found;
    for (const Heard& heard : log) {
        if (heard.header().packetId == id)
            found.append(heard);
    }
    return found;
}

QByteArrayList payloads(const QList<TransportEvents::Received>& received)
{
    QByteArrayList list;
    for (const auto& delivery : received)
        list.append(delivery.payload);
    return list;
}

// The office gives a packet "sheet N ..." the key N, as its engine keys a
// score sheet by its start number; every other packet has none.
void keySheets(VeltoNetIo& io)
{
    io.setMessageKey([](const NetHeader& header, const uchar* payload) {
        const QByteArray message(reinterpret_cast<const char*>(payload), int(header.length));
        return message.startsWith("sheet ") ? message.split(' ').value(1).toUInt() : 0U;
    });
}

QByteArrayList payloads(const QList<FakePeer::Delivery>& deliveries)
{
    QByteArrayList list;
    for (const auto& delivery : deliveries)
        list.append(delivery.payload);
    return list;
}

} // namespace

class TestNetIoDelivery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deliveredOnceEachWay();
    void receiverSeesTheDelayOfItsPacket();
    void neverAcknowledged();
    void destinations_data();
    void destinations();
    void refusals_data();
    void refusals();
    void packetIdsWrap();
    void waitsForEveryExpectedStation_data();
    void waitsForEveryExpectedStation();
    void strayAcknowledgementsChangeNothing();
    void packetToItself();
    void oneAtATime();
    void delayHoldsItsLargestValue();
    void sendQueueStaysBusy();
    void peerStartsAgain_data();
    void peerStartsAgain();
    void peerStartedAgainIsTold_data();
    void peerStartedAgainIsTold();
    void restartedChiefsPackets_data();
    void restartedChiefsPackets();
    void earlierRunsCopyAfterRestart_data();
    void earlierRunsCopyAfterRestart();
    void copiesOverTwoPaths_data();
    void copiesOverTwoPaths();
    void givenUpPacketArrivesLate_data();
    void givenUpPacketArrivesLate();
    void givenUpSheetArrivesLate_data();
    void givenUpSheetArrivesLate();
    void outOfOrderDelivery_data();
    void outOfOrderDelivery();
    void lossyNetworkBothWays();
    void strayDataPacketIsLogged();
    void queueLockTrace();
};

void TestNetIoDelivery::initTestCase()
{
    REQUIRE_PRIVATE_NETWORK();
}

void TestNetIoDelivery::deliveredOnceEachWay()
{
    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer;
    QVERIFY(meet(*io, peer));

    const QByteArray sheet = "score sheet 101";
    const qint64 sentAt = monotonicMs();
    const int id = send(*io, sheet, chief1);
    QVERIFY(id > 0);
    QTRY_COMPARE(events.successes(), QList<int>{id});
    const qint64 ackedWithin = monotonicMs() - sentAt;
    const QByteArray results = "results list";
    const int peerId = peer.send(results, office);
    QTRY_COMPARE(events.received.size(), 1);
    QTRY_COMPARE(peer.outcomes.size(), 1);
    // Whatever a resend would bring: both sides' resend timers had their
    // chance, and the peer read everything the office wrote until then.
    QVERIFY(runPastTimers(2 * resendPeriodMs));
    QVERIFY(heardUpToNow(*io, peer, officeHost));

    const QList<Heard> data = FakePeer::select(peer.read, officeHost, PacketData);
    QCOMPARE(data.size(), 1);
    QCOMPARE(data.first().header().packetId, quint32(id));
    QCOMPARE(int(data.first().header().destType), int(AppChief));
    QCOMPARE(int(data.first().header().destArea), 1);
    QCOMPARE(data.first().payload(), sheet);
    const QList<Heard> peerAcks = FakePeer::select(peer.written, "PEER", PacketAck);
    QCOMPARE(peerAcks.size(), 1);
    QCOMPARE(peerAcks.first().header().packetId, quint32(id));
    QCOMPARE(payloads(peer.deliveries), QByteArrayList{sheet});
    QCOMPARE(peer.deliveries.first().from, office);

    QCOMPARE(FakePeer::select(peer.written, "PEER", PacketData).size(), 1);
    const QList<Heard> officeAcks = FakePeer::select(peer.read, officeHost, PacketAck);
    QCOMPARE(officeAcks.size(), 1);
    QCOMPARE(officeAcks.first().header().packetId, quint32(peerId));
    QCOMPARE(int(officeAcks.first().header().destType), int(AppChief));
    QCOMPARE(int(officeAcks.first().header().destArea), 1);
    QCOMPARE(int(officeAcks.first().header().length), 0);
    QCOMPARE(payloads(events.received), QByteArrayList{results});
    QCOMPARE(events.received.first().from, chief1);
    QVERIFY(peer.outcomes.first().success);
    QCOMPARE(events.ended.size(), 1);
    QCOMPARE(io->rxDelayMs(), 0);

    const NetStatisticEntry counts = reportedCounts(*io, chief1);
    QCOMPARE(int(counts.sent), 1);
    QCOMPARE(int(counts.resent), 0);
    QCOMPARE(int(counts.failed), 0);
    QCOMPARE(int(counts.received), 1);
    QCOMPARE(int(counts.duplicates), 0);
    QVERIFY2(counts.ackDelaySum <= ackedWithin + 1,   // what the office counted, not more
             qPrintable(QStringLiteral("%1 ms counted, %2 ms passed").arg(counts.ackDelaySum).arg(ackedWithin)));
}

// The delay of the transmission delivered, during the delivery only; a
// receiver that runs an event loop in which the next packet is delivered
// finds its own delay again afterwards.
void TestNetIoDelivery::receiverSeesTheDelayOfItsPacket()
{
    DebugLog log;
    TransportOptions options;
    options.aliveTimer = true;   // reads what waits while a receiver runs its loop
    auto io = makeOffice(options);
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer;
    QVERIFY(meet(*io, peer));
    // The first transmission of the first packet is lost: it comes 200 ms late.
    peer.setLossRule(FakePeer::Outgoing, [](const FakePeer::Subject& subject) {
        return subject.kind == PacketData && subject.packetId == 1 && subject.number == 1;
    });

    int outerBefore = -1;
    int outerAfter = -1;
    connect(io.get(), &VeltoNetIo::dataReceived, this, [&](const void*, int, VeltoAddress&) {
        if (events.received.size() != 1)
            return;
        outerBefore = io->rxDelayMs();
        peer.send("second", office);
        if (QTest::qWaitFor([&] { return events.received.size() == 2; }, 5000))
            outerAfter = io->rxDelayMs();
    });
    peer.send("first", office);
    QTRY_COMPARE(events.received.size(), 2);
    QTRY_COMPARE(peer.outcomes.size(), 2);

    // Delivered: the second transmission of 1 and the first of 2 (the office
    // reads the first 2 only at its next tick and so hears resends of it).
    const QList<Heard> sent = FakePeer::select(peer.written, "PEER", PacketData);
    QCOMPARE(withId(sent, 1).size(), 1);
    QVERIFY(withId(sent, 2).size() >= 1);
    const int firstDelay = withId(sent, 1).first().header().delay;
    // Written by the peer when it sent again, a resend period after the loss.
    QVERIFY2(firstDelay > 0 && (!timeDecides || firstDelay >= resendPeriodMs * 9 / 10),
             qPrintable(QString::number(firstDelay)));
    QCOMPARE(events.received.at(0).rxDelay, firstDelay);
    QCOMPARE(events.received.at(1).rxDelay, int(withId(sent, 2).first().header().delay));
    QCOMPARE(outerBefore, firstDelay);
    QCOMPARE(outerAfter, firstDelay);
    QCOMPARE(io->rxDelayMs(), 0);
}

void TestNetIoDelivery::neverAcknowledged()
{
    DebugLog log;
    // What the office does, in its order: each data packet it writes, each
    // packet it gives up, and each time its event loop ran in between (a
    // call queued at every data packet it writes).
    QStringList steps;
    std::mutex stepsMutex;
    QObject loop;   // takes the calls queued at each data packet written
    auto step = [&](const QString& what) {
        std::lock_guard<std::mutex> lock(stepsMutex);
        steps.append(what);
    };
    auto filter = std::make_shared<ScriptedFilter>();
    filter->setRule([&](const DatagramFilter::Datagram& datagram) {
        if (datagram.direction == DatagramFilter::Outgoing && ScriptedFilter::kind(datagram) == PacketData) {
            step(QStringLiteral("sent %1").arg(TestDatagram::readHeader(datagram.bytes).packetId));
            QMetaObject::invokeMethod(&loop, [&] { step(QStringLiteral("loop")); }, Qt::QueuedConnection);
        }
        return DatagramFilter::Verdict::unchanged(datagram);
    });
    TransportOptions options;
    options.filter = filter;
    SilentChief stations(options);
    QVERIFY(stations.ready());
    VeltoNetIo* io = stations.io.get();
    const TransportEvents& events = *stations.events;
    const FakePeer& silent = stations.silent;
    const FakePeer& other = stations.other;
    connect(io, &VeltoNetIo::TxFailure, this, [&](int sequence) { step(QStringLiteral("failed %1").arg(sequence)); });

    const int first = send(*io, "never acknowledged", chief1);
    const int second = send(*io, "next in the queue", chief2);
    QTRY_VERIFY_WITH_TIMEOUT(events.ended.size() == 2, 60000);
    // Whatever a resend of either would bring had its chance.
    QVERIFY(runPastTimers(2 * resendPeriodMs));
    QVERIFY(heardUpToNow(*io, silent, officeHost));

    QCOMPARE(events.ended.size(), 2);
    QCOMPARE(events.ended.at(0).sequence, first);
    QVERIFY(!events.ended.at(0).success);
    QCOMPARE(events.ended.at(0).reason, QStringLiteral("too many resends"));
    QCOMPARE(events.ended.at(1).sequence, second);
    QVERIFY(events.ended.at(1).success);

    const QList<Heard> sent = withId(FakePeer::select(silent.read, officeHost, PacketData), quint32(first));
    QCOMPARE(sent.size(), 11);
    QCOMPARE(silent.deliveries.size(), 1);
    for (int i = 1; i < sent.size(); ++i) {
        const TestHeader before = sent.at(i - 1).header();
        const TestHeader now = sent.at(i).header();
        QCOMPARE(now.packetId, quint32(first));
        QVERIFY(now.counter != before.counter);
        // Not sent again before the resend period ran out, by the delays the
        // sender wrote from its own clock (its timer may tick a little early).
        const int gap = now.delay - before.delay;
        QVERIFY2(!timeDecides || gap >= resendPeriodMs * 9 / 10,
                 qPrintable(QStringLiteral("transmission %1 went %2 ms after the one before").arg(i + 1).arg(gap)));
    }
    // Given up at the eleventh transmission, before its event loop ran again;
    // the next packet went at once, before the loop ran either.
    QStringList expected;
    for (int i = 0; i < 11; ++i)
        expected << QStringLiteral("sent %1").arg(first) << QStringLiteral("loop");
    expected.removeLast();
    expected << QStringLiteral("failed %1").arg(first) << QStringLiteral("sent %1").arg(second)
             << QStringLiteral("loop") << QStringLiteral("loop");
    {
        std::lock_guard<std::mutex> lock(stepsMutex);
        QCOMPARE(steps, expected);
    }
    const QList<Heard> next = withId(FakePeer::select(other.read, officeHost, PacketData), quint32(second));
    QCOMPARE(next.size(), 1);

    const NetStatisticEntry silentCounts = reportedCounts(*io, chief1);
    QCOMPARE(int(silentCounts.sent), 1);
    QCOMPARE(int(silentCounts.resent), 10);
    QCOMPARE(int(silentCounts.failed), 1);
    QCOMPARE(int(reportedCounts(*io, chief2).failed), 0);
}

void TestNetIoDelivery::destinations_data()
{
    QTest::addColumn<VeltoAddress>("own");
    QTest::addColumn<bool>("trainer");
    QTest::addColumn<bool>("toGiven");
    QTest::addColumn<VeltoAddress>("to");
    QTest::addColumn<VeltoAddress>("onWire");

    const VeltoAddress none;
    QTest::newRow("office, no destination: Chief of area 0")
        << office << false << false << none << VeltoAddress(AppChief, 0, 0);
    QTest::newRow("judge of area 2, no destination: the Chief of area 2")
        << VeltoAddress(AppJury, 2, 1) << false << false << none << VeltoAddress(AppChief, 2, 0);
    QTest::newRow("office destination: area 0 sub 0")
        << VeltoAddress(AppChief, 2, 0) << false << true << VeltoAddress(AppDuvuv, 5, 7) << office;
    QTest::newRow("judge in trainer mode: Chief becomes the trainer")
        << VeltoAddress(AppJury, 1, 2) << true << true << chief1 << VeltoAddress(AppAusbilder, 0, 0);
    QTest::newRow("judge in trainer mode: a display stays")
        << VeltoAddress(AppJury, 1, 2) << true << true << VeltoAddress(AppAnzeige, 1, 0)
        << VeltoAddress(AppAnzeige, 1, 0);
    QTest::newRow("trainer mode refused to a Chief")
        << VeltoAddress(AppChief, 2, 0) << true << true << chief1 << chief1;
    QTest::newRow("judge 3 of area 1") << VeltoAddress(AppChief, 2, 0) << false << true << VeltoAddress(AppJury, 1, 3)
                                       << VeltoAddress(AppJury, 1, 3);
}

// Nobody of the destination is on the network: one transmission, then the
// failure naming the destination.
void TestNetIoDelivery::destinations()
{
    QFETCH(VeltoAddress, own);
    QFETCH(bool, trainer);
    QFETCH(bool, toGiven);
    QFETCH(VeltoAddress, to);
    QFETCH(VeltoAddress, onWire);

    DebugLog log;
    TransportOptions options;
    options.type = own.type;
    options.area = own.area;
    options.sub = own.sub;
    auto io = makeTransport(options);
    TransportEvents events(*io);
    RawStation listener;
    QVERIFY(settle(*io, listener));
    io->setTrainerMode(trainer ? 1 : 0);
    QCOMPARE(io->isTrainerMode(), trainer && own.type == AppJury);

    const QByteArray payload = "message";
    const int id = io->sendData(payload.constData(), payload.size(), toGiven ? &to : nullptr);
    QVERIFY(id > 0);
    QCOMPARE(events.failures().size(), 1);
    const QString reason = QString::asprintf("no such app: %d fl: %d sub:%d ", onWire.type, int(onWire.area),
                                             int(onWire.sub));
    QCOMPARE(events.failures().first(), qMakePair(id, reason));
    // A resend had its chance, and the listener heard whatever came before.
    QVERIFY(runPastTimers(2 * resendPeriodMs));
    QVERIFY(heardUpToNow(*io, listener, "STATION-A"));
    const QList<Heard> sent = listener.heardFrom("STATION-A", PacketData);
    QCOMPARE(sent.size(), 1);
    const TestHeader header = sent.first().header();
    QCOMPARE(VeltoAddress(header.destType, header.destArea, header.destSub), onWire);
    QCOMPARE(VeltoAddress(header.senderType, header.senderArea, header.senderSub), own);
    QCOMPARE(header.packetId, quint32(id));
    QCOMPARE(int(header.version), 12);
    QCOMPARE(sent.first().payload(), payload);
}

void TestNetIoDelivery::refusals_data()
{
    QTest::addColumn<int>("ownType");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("queued");
    QTest::addColumn<int>("error");   // errno after a refusal; -1: not looked at

    QTest::newRow("as NetMon") << int(AppNetMon) << true << 10 << false << -1;
    QTest::newRow("no data") << int(AppDuvuv) << false << 10 << false << EINVAL;
    QTest::newRow("negative length") << int(AppDuvuv) << true << -1 << false << EINVAL;
    QTest::newRow("1025 bytes") << int(AppDuvuv) << true << 1025 << false << EINVAL;
    QTest::newRow("1024 bytes") << int(AppDuvuv) << true << 1024 << true << 0;
    QTest::newRow("empty") << int(AppDuvuv) << true << 0 << true << 0;
}

void TestNetIoDelivery::refusals()
{
    QFETCH(int, ownType);
    QFETCH(bool, withData);
    QFETCH(int, length);
    QFETCH(bool, queued);
    QFETCH(int, error);

    DebugLog log;
    TransportOptions options;
    options.type = ownType;
    auto io = makeTransport(options);
    TransportEvents events(*io);
    RawStation listener;
    QVERIFY(settle(*io, listener));

    const QByteArray data(1100, 'd');
    errno = 0;
    const int id = io->sendData(withData ? data.constData() : nullptr, length, &chief1);
    const int errorAfter = errno;
    // Whatever the call queued or its resend would send had its chance.
    QVERIFY(runPastTimers(2 * resendPeriodMs));
    QVERIFY(heardUpToNow(*io, listener, "STATION-A"));
    const QList<Heard> sent = listener.heardFrom("STATION-A", PacketData);
    if (!queued) {
        QCOMPARE(id, -1);
        if (error >= 0)
            QCOMPARE(errorAfter, error);
        QVERIFY(sent.isEmpty());
        QVERIFY(events.ended.isEmpty());
        return;
    }
    QCOMPARE(id, 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().bytes.size(), 80 + length);
    QCOMPARE(sent.first().payload(), data.left(length));
}

// After 2147483646 comes 1, and the receiver takes it as the next packet.
// (A receiver that never had a packet from the sender takes ids up to 9
// below the wrap as outdated, so the run starts 10 below it.)
void TestNetIoDelivery::packetIdsWrap()
{
    DebugLog log;
    TransportOptions options;
    options.lastPacketId = 2147483636;
    auto io = makeOffice(options);
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer;
    QVERIFY(meet(*io, peer));

    QList<int> ids;
    QByteArrayList sent;
    for (int i = 0; i < 12; ++i) {
        sent.append(QByteArray::number(i));
        ids.append(send(*io, sent.last(), chief1));
    }
    QCOMPARE(ids.first(), 2147483637);
    QCOMPARE(ids.mid(9), QList<int>({2147483646, 1, 2}));
    QTRY_COMPARE(events.successes(), ids);
    QCOMPARE(payloads(peer.deliveries), sent);
}

void TestNetIoDelivery::waitsForEveryExpectedStation_data()
{
    QTest::addColumn<VeltoAddress>("destination");
    QTest::addColumn<QList<VeltoAddress>>("stations");
    QTest::addColumn<int>("late");   // the station that acknowledges last

    const QList<VeltoAddress> judges{VeltoAddress(AppJury, 1, 1), VeltoAddress(AppJury, 1, 2),
                                     VeltoAddress(AppJury, 1, 3)};
    QTest::newRow("every judge of the area") << VeltoAddress(AppJury, 1, 0) << judges << 2;
    QTest::newRow("one judge") << VeltoAddress(AppJury, 1, 2) << judges << 1;
    QTest::newRow("display and an information terminal of another area")
        << VeltoAddress(AppAnzeige, 2, 0) << QList<VeltoAddress>{VeltoAddress(AppAnzeige, 2, 0),
                                                                  VeltoAddress(AppInfoTerm, 3, 0)}
        << 1;
}

void TestNetIoDelivery::waitsForEveryExpectedStation()
{
    QFETCH(VeltoAddress, destination);
    QFETCH(QList<VeltoAddress>, stations);
    QFETCH(int, late);

    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    TransportEvents events(*io);
    std::vector<std::unique_ptr<FakePeer>> peers;
    for (int i = 0; i < stations.size(); ++i) {
        peers.push_back(std::make_unique<FakePeer>(peerOptions("HOST-" + QByteArray::number(i), stations.at(i))));
        QVERIFY(meet(*io, *peers.back()));
    }
    peers.at(size_t(late))->setAckWithheld(true);

    const int id = send(*io, "for all of them", destination);
    // Sent again twice while the late station says nothing: not done.
    const FakePeer& lateOne = *peers.at(size_t(late));
    QTRY_VERIFY(withId(FakePeer::select(lateOne.read, officeHost, PacketData), quint32(id)).size() >= 3);
    QVERIFY(runQueued() > 0);
    QVERIFY(events.ended.isEmpty());
    for (const auto& peer : peers) {
        const bool meant = destination.sub == 0 || peer->address().sub == destination.sub;
        QCOMPARE(peer->deliveries.size(), meant ? 1 : 0);
    }
    peers.at(size_t(late))->setAckWithheld(false);
    QTRY_COMPARE(events.successes(), QList<int>{id});
    QVERIFY(runPastTimers(2 * resendPeriodMs));   // whatever a resend would end
    QCOMPARE(events.ended.size(), 1);
}

// Acknowledgements of stations not expected, of another packet or to another
// address than exactly the own one do not complete a packet.
void TestNetIoDelivery::strayAcknowledgementsChangeNothing()
{
    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer judge(peerOptions("J1", VeltoAddress(AppJury, 1, 1)));
    judge.setAckWithheld(true);
    QVERIFY(meet(*io, judge));
    RawStation raw;

    const int id = send(*io, "for judge 1", VeltoAddress(AppJury, 1, 0));
    auto ack = [](const VeltoAddress& from, const QByteArray& host, quint32 packetId, const VeltoAddress& to) {
        TestHeader header = stationHeader(PacketAck, from.type, from.area, from.sub, host);
        header.packetId = packetId;
        header.destType = quint8(to.type);
        header.destArea = to.area;
        header.destSub = to.sub;
        return TestDatagram::write(header);
    };
    raw.send(ack(VeltoAddress(AppJury, 1, 4), "J4", quint32(id), office));          // judge 4, not in the table
    raw.send(ack(chief1, "J1", quint32(id), office));                               // not expected
    raw.send(ack(VeltoAddress(AppJury, 1, 1), "J1", quint32(id), VeltoAddress(AppDuvuv, 0, 1)));
    raw.send(ack(VeltoAddress(AppJury, 1, 1), "J1", quint32(id), VeltoAddress(AppDuvuv, 1, 0)));
    raw.send(ack(VeltoAddress(AppJury, 1, 1), "J1", quint32(id + 1), office));       // another packet
    QVERIFY(settle(*io, raw));
    QVERIFY(runPastTimers(2 * resendPeriodMs));   // a resend had its chance to end it
    QVERIFY(events.ended.isEmpty());
    QVERIFY(!stationOf(*io, "J4"));   // an acknowledgement adds nobody

    raw.send(ack(VeltoAddress(AppJury, 1, 1), "J1", quint32(id), office));
    QTRY_COMPARE(events.successes(), QList<int>{id});
}

void TestNetIoDelivery::packetToItself()
{
    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    TransportEvents events(*io);
    RawStation listener;

    const QByteArray notice = "queue notice";
    const int id = send(*io, notice, VeltoAddress(AppDuvuv, 2, 9));
    QTRY_COMPARE(events.successes(), QList<int>{id});
    QVERIFY(runPastTimers(2 * resendPeriodMs));   // whatever a resend would bring
    QVERIFY(heardUpToNow(*io, listener, officeHost));
    QCOMPARE(events.ended.size(), 1);
    QCOMPARE(payloads(events.received), QByteArrayList{notice});
    QCOMPARE(events.received.first().from, office);
    QCOMPARE(listener.heardFrom(officeHost, PacketData).size(), 1);
    QCOMPARE(listener.heardFrom(officeHost, PacketAck).size(), 1);
}

// The second packet is not on the wire before the first succeeded, and a
// receiver of TxSuccess may queue the next one.
void TestNetIoDelivery::oneAtATime()
{
    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer;
    FakePeer::Faults slow;
    slow.delayMs = 100;   // below the resend period
    peer.setFaults(FakePeer::Outgoing, slow);
    QVERIFY(meet(*io, peer));

    int fourth = 0;
    connect(io.get(), &VeltoNetIo::TxSuccess, this, [&](int sequence) {
        if (sequence == 1)
            fourth = send(*io, "four", chief1);
    });
    const QList<int> queued{send(*io, "one", chief1), send(*io, "two", chief1), send(*io, "three", chief1)};
    QCOMPARE(queued, QList<int>({1, 2, 3}));
    QTRY_COMPARE(events.successes(), QList<int>({1, 2, 3, 4}));
    QCOMPARE(fourth, 4);
    QCOMPARE(payloads(peer.deliveries), QByteArrayList({"one", "two", "three", "four"}));

    const QList<Heard> data = FakePeer::select(peer.read, officeHost, PacketData);
    const QList<Heard> acks = FakePeer::select(peer.written, "PEER", PacketAck);
    QCOMPARE(data.size(), 4);
    QCOMPARE(acks.size(), 4);
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(data.at(i).header().packetId, quint32(i + 1));
        QCOMPARE(acks.at(i - 1).header().packetId, quint32(i));
        QVERIFY2(data.at(i).atMs >= acks.at(i - 1).atMs,
                 qPrintable(QStringLiteral("packet %1 came %2 ms before the acknowledgement of %3")
                                .arg(i + 1)
                                .arg(acks.at(i - 1).atMs - data.at(i).atMs)
                                .arg(i)));
    }
}

void TestNetIoDelivery::delayHoldsItsLargestValue()
{
    DebugLog log;
    FakeClock clock;
    TransportOptions options;
    options.clock = clock.function();
    SilentChief stations(options);
    QVERIFY(stations.ready());
    VeltoNetIo* io = stations.io.get();
    const TransportEvents& events = *stations.events;
    const FakePeer& silent = stations.silent;
    const FakePeer& other = stations.other;

    const int first = send(*io, "waits", chief1);
    const int second = send(*io, "waits longer", chief2);
    clock.advance(70000);
    QTRY_VERIFY_WITH_TIMEOUT(events.ended.size() == 2, 60000);

    const QList<Heard> firstSent = withId(FakePeer::select(silent.read, officeHost, PacketData), quint32(first));
    QCOMPARE(firstSent.size(), 11);
    QCOMPARE(int(firstSent.first().header().delay), 0);
    QCOMPARE(int(firstSent.last().header().delay), 65535);
    const QList<Heard> secondSent = withId(FakePeer::select(other.read, officeHost, PacketData), quint32(second));
    QCOMPARE(secondSent.size(), 1);
    QCOMPARE(int(secondSent.first().header().delay), 65535);
    QCOMPARE(other.deliveries.first().delay, 65535);
}

void TestNetIoDelivery::sendQueueStaysBusy()
{
    DebugLog log;
    SilentChief stations;
    QVERIFY(stations.ready());
    VeltoNetIo* io = stations.io.get();
    const TransportEvents& events = *stations.events;
    auto ticks = [&](int count) {
        for (int i = 0; i < count; ++i)
            io->checkAlive();
    };
    const QString text =
        QStringLiteral("Es scheint Probleme mit dem Netzwerk zu geben.<br><b>Die Sendequeue ist permanent voll!</b>");

    // Only the send queue's texts: the ticks come faster than the socket is read.
    auto texts = [&] { return events.textMessages.filter(QStringLiteral("Sendequeue")); };

    send(*io, "first", chief1);
    ticks(10);
    QTRY_VERIFY_WITH_TIMEOUT(!events.ended.isEmpty(), 5000);
    ticks(1);   // an empty queue starts the count again
    send(*io, "second", chief1);
    ticks(19);
    QCOMPARE(texts(), QStringList());
    ticks(1);
    QCOMPARE(texts(), QStringList{text});
    ticks(19);
    QCOMPARE(texts().size(), 1);
    ticks(1);
    QCOMPARE(texts(), QStringList({text, text}));
}

void TestNetIoDelivery::peerStartsAgain_data()
{
    QTest::addColumn<bool>("ping");         // its start ping arrives
    QTest::addColumn<int>("counter");       // the counter of its earlier run's first packet
    QTest::addColumn<int>("newPackets");    // of its new run, ids from 1 (the earlier run sent 1 to 4)
    QTest::addColumn<bool>("keyed");        // its packets are sheets the office keys

    const struct
    {
        const char* name;
        bool ping;
        int counter;
        int newPackets;
    } rows[] = {
        {"its start ping arrives, ids past the old last one", true, 1, 5},
        {"ping lost, old counter at 0, up to the old last id", false, 65534, 4},
        {"ping lost, old counter at 18, just below the old last id", false, 15, 3},
        {"ping lost, old counter at 18, up to the old last id", false, 15, 4},
        {"ping lost, old counter at 500, just below the old last id", false, 497, 3},
        {"ping lost, old counter at 40000, up to the old last id", false, 39997, 4},
        {"ping lost, old counter at 40000, just below the old last id", false, 39997, 3},
        {"ping lost, old counter at 65500, up to the old last id", false, 65497, 4},
    };
    for (const auto& row : rows) {
        QTest::newRow(row.name) << row.ping << row.counter << row.newPackets << false;
        QTest::addRow("%s, sheets", row.name) << row.ping << row.counter << row.newPackets << true;
    }
}

// A station that crashed and starts again within the sweep time sends ids
// from 1 again, its counter from 0: each packet of its new run is delivered
// and acknowledged once, whatever its earlier run's counter was. So are the
// sheets of a new run whose each id the earlier run delivered, its sheets in
// the reverse order: each new sheet is about one its earlier run sent under
// a later id.
void TestNetIoDelivery::peerStartsAgain()
{
    QFETCH(bool, ping);
    QFETCH(int, counter);
    QFETCH(int, newPackets);
    QFETCH(bool, keyed);

    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    if (keyed)
        keySheets(*io);
    TransportEvents events(*io);
    FakePeer peer(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, peer));

    peer.setCounter(quint16(counter));
    QByteArrayList earlier{"a", "b", "c", "d"};
    if (keyed)
        earlier = QByteArrayList{"sheet 110 a", "sheet 111 b", "sheet 112 c", "sheet 113 d"};
    for (const QByteArray& payload : qAsConst(earlier))
        peer.send(payload, office);
    QTRY_COMPARE(peer.outcomes.size(), 4);
    QCOMPARE(payloads(events.received), earlier);

    const int readBefore = peer.read.size();
    peer.restart(ping);
    // The peer learns the office from the office's ping; its answer, a pong,
    // says nothing about a new start.
    io->ping();
    QVERIFY(QTest::qWaitFor([&] { return peer.knows(office); }));
    QByteArrayList fresh;
    for (int i = 0; i < newPackets; ++i) {
        if (keyed)
            fresh << "sheet " + QByteArray::number(113 - i % 4) + " new";
        else
            fresh << "new " + QByteArray::number(i + 1);
    }
    for (const QByteArray& payload : qAsConst(fresh))
        peer.send(payload, office);
    QTRY_COMPARE_WITH_TIMEOUT(peer.outcomes.size(), 4 + newPackets, 5000);
    QVERIFY(restedWith(*io, peer, officeHost));

    QList<quint32> ids;
    for (int i = 0; i < newPackets; ++i) {
        QVERIFY(peer.outcomes.at(4 + i).success);
        QCOMPARE(peer.outcomes.at(4 + i).packetId, i + 1);
        ids << quint32(i + 1);
    }
    QCOMPARE(payloads(events.received), earlier + fresh);
    QList<quint32> acked;
    for (const Heard& heard : FakePeer::select(peer.read.mid(readBefore), officeHost, PacketAck))
        acked.append(heard.header().packetId);
    QCOMPARE(acked, ids);
}

void TestNetIoDelivery::peerStartedAgainIsTold_data()
{
    QTest::addColumn<QString>("then");   // what follows the peer's packets "a" to "d" for the office
    QTest::addColumn<bool>("told");      // the transport tells that the peer started again

    QTest::newRow("it pings again while it runs") << "ping" << false;
    QTest::newRow("a copy of its first packet comes late") << "late copy" << false;
    QTest::newRow("started again, its start ping") << "restart, ping" << true;
    QTest::newRow("started again, ping lost, a new first packet") << "restart, new" << true;
    QTest::newRow("started again, ping lost, the same first packet") << "restart, same" << true;
    QTest::newRow("started again, ping lost, its first packet for a display") << "restart, display" << true;
}

// A peer that started again without a shutdown is told once, before its new
// run's first packet is delivered (as a new station is): on its start ping,
// or without one on the first packet of its new run, whoever it is for. A
// ping of the running peer and a late copy of its first packet tell nothing.
void TestNetIoDelivery::peerStartedAgainIsTold()
{
    QFETCH(QString, then);
    QFETCH(bool, told);

    auto io = makeOffice();
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, peer));
    const QByteArrayList earlier{"a", "b", "c", "d"};
    for (const QByteArray& payload : earlier)
        peer.send(payload, office);
    QTRY_COMPARE(peer.outcomes.size(), 4);
    QCOMPARE(payloads(events.received), earlier);
    // The deliveries made when each telling came.
    QList<int> tellings;
    connect(io.get(), &VeltoNetIo::appStartedAgain, this, [&](const AppLocation& app) {
        if (app.addr == chief1)
            tellings << events.received.size();
    });

    QByteArray next = "e";
    if (then == QLatin1String("ping")) {
        peer.ping();
    } else if (then == QLatin1String("late copy")) {
        RawStation wire;
        QVERIFY(wire.send(withId(FakePeer::select(peer.written, peer.hostName(), PacketData), 1).first().bytes));
    } else {
        peer.restart(then == QLatin1String("restart, ping"));
        io->ping();
        QVERIFY(QTest::qWaitFor([&] { return peer.knows(office); }));
        next = then == QLatin1String("restart, same") ? "a" : "new";
        if (then == QLatin1String("restart, display")) {
            peer.send("show", VeltoAddress(AppAnzeige, 1, 0));
            QTRY_COMPARE(peer.outcomes.size(), 5);
        }
    }
    const int sent = peer.outcomes.size();
    peer.send(next, office);
    QTRY_COMPARE_WITH_TIMEOUT(peer.outcomes.size(), sent + 1, 5000);
    QVERIFY(peer.outcomes.last().success);
    QVERIFY(restedWith(*io, peer, officeHost));

    QCOMPARE(payloads(events.received), earlier + QByteArrayList{next});
    QCOMPARE(tellings, told ? QList<int>{4} : QList<int>());
}

void TestNetIoDelivery::restartedChiefsPackets_data()
{
    QTest::addColumn<bool>("ping");             // the new run's start ping reaches the office
    QTest::addColumn<bool>("secondHeard");      // the new run's id 2, for a display, reaches the office
    QTest::addColumn<bool>("sameAsEarlier");    // its id 3 is the sheet its earlier run sent under id 3
    QTest::addColumn<int>("earlierCounter");    // the counter of the earlier run's first packet

    for (const bool ping : {true, false}) {
        for (const bool heard : {false, true}) {
            for (const bool same : {true, false}) {
                for (const int counter : {0, 40000}) {
                    QTest::addRow("ping %s, id 2 %s, id 3 %s, earlier run counted from %s", ping ? "heard" : "lost",
                                  heard ? "heard" : "unheard", same ? "the earlier run's" : "new",
                                  counter ? "40000" : "its start")
                        << ping << heard << same << counter;
                }
            }
        }
    }
}

// A Chief sent jury names and four sheets to the office, dies and starts
// again at once (no shutdown). Its new run sends other jury names, a text
// for a display that came up meanwhile (which the display takes) and then the same sheet its
// earlier run sent under id 3, or a new one. Whether the office heard the
// start ping and the display's packet or not, the sheet is the new run's:
// delivered once and acknowledged, and the Chief counts each packet
// acknowledged. With both runs counted from their start, the two runs'
// datagrams of id 3 may carry the same counter.
void TestNetIoDelivery::restartedChiefsPackets()
{
    QFETCH(bool, ping);
    QFETCH(bool, secondHeard);
    QFETCH(bool, sameAsEarlier);
    QFETCH(int, earlierCounter);

    DebugLog log;
    // The new run's id 2 may be lost at the office alone.
    auto restarted = std::make_shared<std::atomic<bool>>(false);
    auto filter = std::make_shared<ScriptedFilter>();
    filter->setRule([restarted, secondHeard](const DatagramFilter::Datagram& datagram) {
        if (datagram.direction == DatagramFilter::Incoming && !secondHeard && restarted->load()
            && ScriptedFilter::kind(datagram) == PacketData) {
            const TestHeader header = TestDatagram::readHeader(datagram.bytes);
            if (header.hostName == "CHIEF" && header.packetId == 2)
                return ScriptedFilter::drop();
        }
        return DatagramFilter::Verdict::unchanged(datagram);
    });
    TransportOptions options;
    options.filter = filter;
    auto io = makeOffice(options);
    QVERIFY(io);
    keySheets(*io);
    TransportEvents events(*io);
    FakePeer chief(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, chief));

    if (earlierCounter)
        chief.setCounter(quint16(earlierCounter));
    const QByteArrayList earlier{"jury names", "sheet 101 v1", "sheet 102 v1", "sheet 103 v1", "sheet 104 v1"};
    for (const QByteArray& payload : earlier)
        chief.send(payload, office);
    QTRY_COMPARE(chief.outcomes.size(), earlier.size());
    QCOMPARE(payloads(events.received), earlier);

    const int readBefore = chief.read.size();
    chief.restart(ping);
    restarted->store(true);
    io->ping();
    // The display comes up after the restart (it never saw the earlier run).
    const VeltoAddress displayAddress(AppAnzeige, 1, 0);
    FakePeer display(peerOptions("DISPLAY", displayAddress));
    QVERIFY(QTest::qWaitFor([&] { return chief.knows(office) && chief.knows(displayAddress); }));
    const QByteArray sheet = sameAsEarlier ? earlier.at(2) : QByteArray("sheet 102 v2");
    QCOMPARE(chief.send("jury names again", office), 1);
    QCOMPARE(chief.send("show", displayAddress), 2);
    QCOMPARE(chief.send(sheet, office), 3);
    QTRY_COMPARE_WITH_TIMEOUT(chief.outcomes.size(), earlier.size() + 3, 10000);
    QVERIFY(restedWith(*io, chief, officeHost));   // whatever one more transmission would bring

    for (const FakePeer::Outcome& outcome : chief.outcomes.mid(earlier.size()))
        QVERIFY2(outcome.success, qPrintable(QStringLiteral("%1: %2").arg(outcome.packetId).arg(outcome.reason)));
    QCOMPARE(payloads(events.received), earlier + QByteArrayList({"jury names again", sheet}));
    QList<quint32> acked;
    for (const Heard& heard : FakePeer::select(chief.read.mid(readBefore), officeHost, PacketAck))
        acked.append(heard.header().packetId);
    QCOMPARE(acked, (QList<quint32>{1, 3}));
    QCOMPARE(payloads(display.deliveries), QByteArrayList{"show"});
}

void TestNetIoDelivery::earlierRunsCopyAfterRestart_data()
{
    QTest::addColumn<bool>("ping");   // the new run's start ping reaches the office
    QTest::addColumn<int>("copyOf");  // the earlier run's packet whose datagram comes late (the new run is at id 3)

    for (const bool ping : {true, false}) {
        const char* heard = ping ? "heard" : "lost";
        QTest::addRow("ping %s, 2 ids ahead of the new run's last", heard) << ping << 5;
        QTest::addRow("ping %s, the new run's next id", heard) << ping << 4;
        QTest::addRow("ping %s, the new run's last id", heard) << ping << 3;
        QTest::addRow("ping %s, 1 behind the new run's last", heard) << ping << 2;
        QTest::addRow("ping %s, 7 ahead, out of the new run's sight", heard) << ping << 10;
    }
}

// A Chief that has run a while sent ten sheets to the office, dies and
// starts again; its new run sends three other sheets. Then a datagram of the
// earlier run, held back on the way, arrives: dropped unanswered, wherever
// its id lies against the new run's, and the new run's next sheet is
// delivered and acknowledged as ever.
void TestNetIoDelivery::earlierRunsCopyAfterRestart()
{
    QFETCH(bool, ping);
    QFETCH(int, copyOf);

    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    keySheets(*io);
    TransportEvents events(*io);
    FakePeer chief(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, chief));

    chief.setCounter(40000);
    QByteArrayList earlier;
    for (int id = 1; id <= 10; ++id) {
        earlier << "sheet " + QByteArray::number(100 + id) + " v1";
        chief.send(earlier.last(), office);
    }
    QTRY_COMPARE(chief.outcomes.size(), earlier.size());
    const QByteArray copy = withId(FakePeer::select(chief.written, chief.hostName(), PacketData), quint32(copyOf))
                                .first()
                                .bytes;

    chief.restart(ping);
    io->ping();
    QVERIFY(QTest::qWaitFor([&] { return chief.knows(office); }));
    const QByteArrayList fresh{"sheet 111 v1", "sheet 112 v1", "sheet 113 v1"};
    for (const QByteArray& payload : fresh)
        chief.send(payload, office);
    QTRY_COMPARE(chief.outcomes.size(), earlier.size() + fresh.size());
    const int readBefore = chief.read.size();

    RawStation wire;
    QVERIFY(wire.send(copy));
    QCOMPARE(chief.send("sheet 114 v1", office), 4);
    QTRY_COMPARE(chief.outcomes.size(), earlier.size() + fresh.size() + 1);
    QVERIFY(restedWith(*io, chief, officeHost));

    for (const FakePeer::Outcome& outcome : qAsConst(chief.outcomes))
        QVERIFY(outcome.success);
    QCOMPARE(payloads(events.received), earlier + fresh + QByteArrayList({"sheet 114 v1"}));
    QList<quint32> acked;
    for (const Heard& heard : FakePeer::select(chief.read.mid(readBefore), officeHost, PacketAck))
        acked.append(heard.header().packetId);
    QCOMPARE(acked, QList<quint32>{4});
}

void TestNetIoDelivery::copiesOverTwoPaths_data()
{
    QTest::addColumn<int>("distance");       // datagrams of the peer between a datagram and its late copy
    // 0: every datagram over both paths; else only this packet's first
    // transmission, and that one late
    QTest::addColumn<int>("heldPacket");

    QTest::newRow("60 datagrams apart") << 60 << 0;
    QTest::newRow("70 datagrams apart") << 70 << 0;
    QTest::newRow("80 datagrams apart") << 80 << 0;
    QTest::newRow("300 datagrams apart") << 300 << 0;
    QTest::newRow("a first transmission held back 73 datagrams") << 73 << 3;
}

// Every datagram of a peer comes twice, the second copy long after the
// first (or one packet's first transmission only after its resend and the
// next packets): each packet is delivered once, in the order sent, and none
// is given up.
void TestNetIoDelivery::copiesOverTwoPaths()
{
    QFETCH(int, distance);
    QFETCH(int, heldPacket);

    DebugLog log;
    auto path = std::make_shared<SecondPath>("CHIEF", distance, quint32(heldPacket));
    TransportOptions options;
    options.filter = path;
    auto io = makeOffice(options);
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, peer));

    auto heartbeats = [&](int count) {
        for (int i = 0; i < count; ++i) {
            peer.sendHeartbeat();
            if (i % 50 == 49)
                QTest::qWait(2);   // no socket buffer overflows
        }
    };
    QByteArrayList sent;
    for (int k = 1; k <= 8; ++k) {
        sent << "sheet 101 version " + QByteArray::number(k);
        peer.send(sent.last(), office);
        QTRY_COMPARE_WITH_TIMEOUT(peer.outcomes.size(), k, 5000);
        heartbeats(24);
    }
    // The last copies of data packets on their way.
    heartbeats(distance + 10);
    QTRY_COMPARE(path->underway(PacketData), 0);

    QCOMPARE(payloads(events.received), sent);
    for (const FakePeer::Outcome& outcome : qAsConst(peer.outcomes))
        QVERIFY(outcome.success);
}

void TestNetIoDelivery::givenUpPacketArrivesLate_data()
{
    QTest::addColumn<int>("run");      // packets the peer sends, ids 1 to run
    QTest::addColumn<int>("behind");   // ids between the packet it gives up and its last one
    QTest::addColumn<bool>("taken");   // the given-up packet's late copy is delivered

    // Among the first ids of a run it cannot be told from a new run's packet.
    QTest::newRow("run of 10, 9 behind") << 10 << 9 << true;
    QTest::newRow("run of 11, 1 behind") << 11 << 1 << false;
    QTest::newRow("run of 11, 9 behind") << 11 << 9 << true;
    QTest::newRow("run of 500, 5 behind") << 500 << 5 << false;
}

// None of the 11 transmissions of one of the peer's packets reaches the
// office: the peer gives it up and sends its later packets. Only then does
// the packet's first transmission arrive, over a slower path.
void TestNetIoDelivery::givenUpPacketArrivesLate()
{
    QFETCH(int, run);
    QFETCH(int, behind);
    QFETCH(bool, taken);

    DebugLog log;
    const quint32 givenUp = quint32(run - behind);
    auto path = std::make_shared<SecondPath>("CHIEF", behind + 5, givenUp);
    TransportOptions options;
    options.filter = path;
    auto io = makeOffice(options);
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, peer));
    peer.setLossRule(FakePeer::Outgoing, [givenUp](const FakePeer::Subject& subject) {
        return subject.kind == PacketData && subject.packetId == givenUp && subject.number > 1;
    });

    QByteArrayList sent;
    for (int id = 1; id <= run; ++id) {
        sent << "packet " + QByteArray::number(id);
        peer.send(sent.last(), office);
    }
    QTRY_COMPARE_WITH_TIMEOUT(peer.outcomes.size(), run, 30000);
    QByteArrayList delivered = sent;
    delivered.removeAt(int(givenUp) - 1);
    QCOMPARE(payloads(events.received), delivered);
    for (const FakePeer::Outcome& outcome : qAsConst(peer.outcomes))
        QCOMPARE(outcome.success, outcome.packetId != int(givenUp));
    QCOMPARE(path->underway(PacketData), 1);

    for (int i = 0; i < 10; ++i)
        peer.sendHeartbeat();
    QTRY_COMPARE(path->underway(PacketData), 0);
    QVERIFY(runQueued() > 0);   // whatever the late copy would start

    if (taken)
        delivered << sent.at(int(givenUp) - 1);
    QCOMPARE(payloads(events.received), delivered);
}

void TestNetIoDelivery::givenUpSheetArrivesLate_data()
{
    QTest::addColumn<int>("givenUp");   // the id of the packet the peer gives up: sheet 101's first copy
    QTest::addColumn<int>("behind");    // ids between it and the peer's last one

    for (const int givenUp : {2, 5, 9, 10, 500}) {
        for (const int behind : {1, 5, 9, 10})
            QTest::addRow("id %d, %d behind", givenUp, behind) << givenUp << behind;
    }
}

// The peer gives up its packet with sheet 101's first copy (none of its
// transmissions reaches the office) and sends the sheet's second copy next,
// then other packets; only then does the first copy's first transmission
// arrive, over a slower path. Whatever its id, among a run's first ids or
// far behind, the office drops it unanswered: the second copy stays the last
// one delivered, acknowledged to the peer.
void TestNetIoDelivery::givenUpSheetArrivesLate()
{
    QFETCH(int, givenUp);
    QFETCH(int, behind);

    DebugLog log;
    auto path = std::make_shared<SecondPath>("CHIEF", behind + 5, quint32(givenUp));
    TransportOptions options;
    options.filter = path;
    auto io = makeOffice(options);
    QVERIFY(io);
    keySheets(*io);
    TransportEvents events(*io);
    FakePeer peer(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, peer));
    // Its first transmission takes the slower path, the second is lost.
    peer.setTransmissions(2);
    peer.setLossRule(FakePeer::Outgoing, [givenUp](const FakePeer::Subject& subject) {
        return subject.kind == PacketData && subject.packetId == quint32(givenUp) && subject.number > 1;
    });

    // Up to two packets before it, the first ids of its run or after 497
    // packets for other stations.
    const int first = qMax(1, givenUp - 2);
    peer.setLastPacketId(quint32(first - 1));
    QByteArrayList sent;
    for (int id = first; id <= givenUp + behind; ++id) {
        if (id == givenUp)
            sent << "sheet 101 first copy";
        else if (id == givenUp + 1)
            sent << "sheet 101 second copy";
        else
            sent << "sheet 102 copy " + QByteArray::number(id);
        QCOMPARE(peer.send(sent.last(), office), id);
    }
    QTRY_COMPARE_WITH_TIMEOUT(peer.outcomes.size(), sent.size(), 10000);
    QByteArrayList delivered = sent;
    delivered.removeAt(givenUp - first);
    QCOMPARE(payloads(events.received), delivered);
    for (const FakePeer::Outcome& outcome : qAsConst(peer.outcomes))
        QCOMPARE(outcome.success, outcome.packetId != givenUp);
    QCOMPARE(path->underway(PacketData), 1);

    for (int i = 0; i < 10; ++i)
        peer.sendHeartbeat();
    QTRY_COMPARE(path->underway(PacketData), 0);
    QVERIFY(runQueued() > 0);   // whatever the late copy would start

    QCOMPARE(payloads(events.received), delivered);
    QVERIFY(withId(FakePeer::select(peer.read, officeHost, PacketAck), quint32(givenUp)).isEmpty());
}

void TestNetIoDelivery::outOfOrderDelivery_data()
{
    QTest::addColumn<int>("earlier");    // packets the peer sent first, ids 1 to earlier
    QTest::addColumn<QString>("start");  // then: "" it goes on, "ping" or "no ping" it starts again so
    QTest::addColumn<int>("lastSet");    // the id its last packet follows (-1: the next one)
    QTest::addColumn<bool>("outOfOrder");

    QTest::newRow("the next id") << 5 << "" << -1 << false;
    QTest::newRow("ids lost in between") << 5 << "" << 20 << false;
    QTest::newRow("12 behind the last id") << 20 << "" << 7 << true;
    QTest::newRow("a new run's first packet, its start ping lost") << 20 << "no ping" << -1 << true;
    QTest::newRow("a new run's first packet after its start ping") << 20 << "ping" << -1 << true;
}

// What the transport tells the receiver of each packet it delivers: whether
// it came behind the last id heard from its sender, or as a new run's, so
// that it may be a copy older than what the receiver took before.
void TestNetIoDelivery::outOfOrderDelivery()
{
    QFETCH(int, earlier);
    QFETCH(QString, start);
    QFETCH(int, lastSet);
    QFETCH(bool, outOfOrder);

    auto io = makeOffice();
    QVERIFY(io);
    FakePeer peer(peerOptions("CHIEF", chief1));
    QVERIFY(meet(*io, peer));
    QList<bool> told;
    connect(io.get(), &VeltoNetIo::dataReceived, this,
            [&](const void*, int, VeltoAddress&) { told.append(io->deliveredOutOfOrder()); });
    for (int i = 0; i < earlier; ++i)
        peer.send("earlier " + QByteArray::number(i), office);
    QTRY_COMPARE_WITH_TIMEOUT(peer.outcomes.size(), earlier, 10000);

    if (!start.isEmpty()) {
        peer.restart(start == QLatin1String("ping"));
        io->ping();
        QVERIFY(QTest::qWaitFor([&] { return peer.knows(office); }));
    }
    if (lastSet >= 0)
        peer.setLastPacketId(quint32(lastSet));
    peer.send("last", office);
    QTRY_COMPARE_WITH_TIMEOUT(peer.outcomes.size(), earlier + 1, 10000);
    QVERIFY(peer.outcomes.last().success);
    QList<bool> expected;
    for (int i = 0; i < earlier; ++i)
        expected << false;
    QCOMPARE(told, expected << outOfOrder);
}

// Loss, duplication, reordering, corrupt and cut datagrams in both
// directions: every packet arrives once and in order, none is given up.
void TestNetIoDelivery::lossyNetworkBothWays()
{
    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    TransportEvents events(*io);
    FakePeer peer(peerOptions("PEER", chief1, 20240611));
    QVERIFY(meet(*io, peer));
    FakePeer::Faults faults;
    faults.lossPercent = 10;
    faults.duplicatePercent = 10;
    faults.reorderPercent = 10;
    peer.setFaults(FakePeer::Incoming, faults);
    faults.corruptPercent = 2;
    faults.truncatePercent = 2;
    peer.setFaults(FakePeer::Outgoing, faults);

    const int count = 200;
    QByteArrayList toPeer;
    QByteArrayList toOffice;
    QList<int> ids;
    for (int i = 0; i < count; ++i) {
        toPeer.append("office " + QByteArray::number(i) + QByteArray(i % 7 * 100, 'o'));
        toOffice.append("peer " + QByteArray::number(i) + QByteArray(i % 5 * 150, 'p'));
        ids.append(send(*io, toPeer.last(), chief1));
        peer.send(toOffice.last(), office);
    }
    QTRY_VERIFY_WITH_TIMEOUT(events.ended.size() == count && peer.outcomes.size() == count, 120000);
    QVERIFY(restedWith(*io, peer, officeHost));

    QCOMPARE(events.failures(), (QList<QPair<int, QString>>()));
    QCOMPARE(events.successes(), ids);
    for (const FakePeer::Outcome& outcome : qAsConst(peer.outcomes))
        QVERIFY2(outcome.success, qPrintable(outcome.reason));
    QCOMPARE(payloads(peer.deliveries), toPeer);
    QCOMPARE(payloads(events.received), toOffice);
    // The faults did happen.
    QVERIFY(reportedCounts(*io, chief1).resent > 10);
    QVERIFY(log.lines().filter(QStringLiteral("checksum differ")).size() > 0);
}

// Data packets go out only from the queue; one sent otherwise is logged
// and goes out all the same.
void TestNetIoDelivery::strayDataPacketIsLogged()
{
    DebugLog log;
    auto io = makeOffice();
    QVERIFY(io);
    RawStation listener;
    uchar buffer[VeltoNet::maxDatagram] = {};
    NetHeader header;
    header.kind = PacketData;
    header.packetId = 77;
    header.setSender(office);
    header.setDest(chief1);
    QVERIFY(io->sendPacket(header, buffer));
    QVERIFY(log.has(QStringLiteral("no current packet to transmit >>> Terminating!")));
    QTRY_COMPARE(listener.heardFrom(officeHost, PacketData).size(), 1);
}

void TestNetIoDelivery::queueLockTrace()
{
    DebugLog log;
    TracedMutex mutex;
    auto lockIn = [&](QThread* thread) {
        thread->start();
        QVERIFY(thread->wait(5000));
        delete thread;
    };
    mutex.lock(10);
    mutex.unlock(11);
    lockIn(QThread::create([&] {
        mutex.lock(20);
        mutex.unlock(21);
    }));
    const QString self = QString::asprintf("%p", static_cast<void*>(QThread::currentThread()));
    QVERIFY(linesStartingWith(log.lines(), QStringLiteral("VeltoNetIo 20 LOCK_MUTEX: new thread is: ")) == 1);
    mutex.lock(30);
    QVERIFY(log.has(QStringLiteral("VeltoNetIo 30 LOCK_MUTEX: new thread is: ") + self));

    // Held here, wanted there: the other thread says so and waits. (The log
    // is read once the thread has ended.)
    std::atomic<bool> locking{false};
    QThread* waiting = QThread::create([&] {
        locking = true;
        mutex.lock(40);
        mutex.unlock(41);
    });
    waiting->start();
    QVERIFY(QTest::qWaitFor([&] { return locking.load(); }));
    QThread::msleep(200);
    mutex.unlock(31);
    QVERIFY(waiting->wait(5000));
    delete waiting;
    QVERIFY(linesStartingWith(log.lines(), QStringLiteral("!!!!  VeltoNetIo 40 LOCK_MUTEX: thread ") + self) == 1);
    QVERIFY(linesStartingWith(log.lines(), QStringLiteral("VeltoNetIo 40 LOCK_MUTEX: thread ")) == 1);
    QVERIFY(log.lines().filter(QStringLiteral(" maybe blocked")).size() == 1);

    mutex.unlock(50);
    QVERIFY(log.has(QStringLiteral(
        "VeltoNetIo 50: !!!!FATAL   UNLOCK_MUTEX: try to unlock a none locked mutex  FATAL!!!!!")));

    // Only the fault is a warning; the changes of thread and the wait are
    // traces at debug level.
    QCOMPARE(log.lines(QtWarningMsg),
             QStringList({"VeltoNetIo 50: !!!!FATAL   UNLOCK_MUTEX: try to unlock a none locked mutex  FATAL!!!!!"}));
    QCOMPARE(log.lines(QtDebugMsg).filter(QStringLiteral("LOCK_MUTEX")).size(), 5);
}

JORV_TEST_MAIN(TestNetIoDelivery)

} // namespace tst_netiodelivery
#include "tst_netiodelivery.moc"
