// The receiving side of data packets: which packets a station takes, which it
// acknowledges, which it drops as outdated or repeated, and what it keeps of
// their senders; written datagram by datagram by a raw station.
#include "lanfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_netioreceive {

namespace {

// One datagram of a row: a data packet (or a ping, a heartbeat, an
// acknowledgement of a packet of the receiver's) from a sender.
struct Step
{
    int kind = PacketData;
    VeltoAddress sender = VeltoAddress(AppChief, 1, 0);
    QByteArray host = "SENDER";
    quint32 id = 0;
    quint16 counter = 0;
    VeltoAddress dest = VeltoAddress(AppDuvuv, 0, 0);
    QByteArray message;   // what tells packets of one id apart
};

Step data(quint32 id, quint16 counter, const VeltoAddress& dest = VeltoAddress(AppDuvuv, 0, 0))
{
    Step step;
    step.id = id;
    step.counter = counter;
    step.dest = dest;
    return step;
}

Step from(Step step, const VeltoAddress& sender, const QByteArray& host)
{
    step.sender = sender;
    step.host = host;
    return step;
}

// The packet with another message, as a sender that started again sends
// under an id of its earlier run.
Step saying(Step step, const QByteArray& message)
{
    step.message = message;
    return step;
}

Step ping(quint16 counter)
{
    Step step;
    step.kind = PacketPing;
    step.counter = counter;
    return step;
}

Step pong(quint16 counter)
{
    Step step = ping(counter);
    step.kind = PacketPong;
    return step;
}

Step ack(quint32 id, quint16 counter)
{
    Step step = data(id, counter);
    step.kind = PacketAck;
    return step;
}

QByteArray payloadOf(const Step& step)
{
    const QByteArray text = step.host + '#' + QByteArray::number(step.id);
    return step.message.isEmpty() ? text : text + '/' + step.message;
}

QByteArray datagramOf(const Step& step)
{
    TestHeader header = stationHeader(step.kind, step.sender.type, step.sender.area, step.sender.sub, step.host,
                                      step.counter);
    const QByteArray time = TestDatagram::pingPayload(1700000000, 0, step.host);
    if (step.kind == PacketPing)
        return TestDatagram::write(header, time);
    if (step.kind == PacketPong)
        return TestDatagram::write(header, TestDatagram::pongPayload(time, 0));
    header.packetId = step.id;
    header.destType = quint8(step.dest.type);
    header.destArea = step.dest.area;
    header.destSub = step.dest.sub;
    if (step.kind == PacketAck)
        return TestDatagram::write(header);
    header.delay = 17;
    return TestDatagram::write(header, payloadOf(step));
}

// The office station "RECEIVER", whose datagrams pass the filter.
TransportOptions filteredOffice(const std::shared_ptr<DatagramFilter>& filter)
{
    TransportOptions options;
    options.hostName = QStringLiteral("RECEIVER");
    options.type = AppDuvuv;
    options.filter = filter;
    return options;
}

// An acknowledgement as "type.area.sub#id" of the packet acknowledged.
QString ackText(const TestHeader& header)
{
    return QStringLiteral("%1.%2.%3#%4")
        .arg(header.destType)
        .arg(header.destArea)
        .arg(header.destSub)
        .arg(header.packetId);
}

// The acknowledgements a transport wrote so far, as "type.area.sub#id".
QStringList acksWritten(const ScriptedFilter& filter)
{
    QStringList acks;
    for (const DatagramFilter::Datagram& datagram : filter.seen()) {
        if (datagram.direction != DatagramFilter::Outgoing || ScriptedFilter::kind(datagram) != PacketAck)
            continue;
        acks.append(ackText(TestDatagram::readHeader(datagram.bytes)));
    }
    return acks;
}

QString ackText(const Heard& ack)
{
    return ackText(ack.header());
}

// An office station whose transport holds the acknowledgement of every
// data packet during its delivery, its datagrams through a scripted filter,
// and the raw station that plays the sender.
struct HoldingOffice
{
    HoldingOffice() { io->setAckHold([](const NetHeader&, const uchar*) { return true; }); }
    // The transport has heard the raw station.
    bool ready() { return settle(*io, raw); }
    // What was delivered so far.
    QByteArrayList delivered() const
    {
        QByteArrayList payloads;
        for (const TransportEvents::Received& received : events.received)
            payloads << received.payload;
        return payloads;
    }

    DebugLog log;
    std::shared_ptr<ScriptedFilter> filter = std::make_shared<ScriptedFilter>();
    std::unique_ptr<VeltoNetIo> io = makeTransport(filteredOffice(filter));
    TransportEvents events{*io};
    RawStation raw;
};

// What the sender heard are ordinary acknowledgements of its packet #5, as
// many as were written; the transport (unless gone) counts the packet
// received once and every resend of it as a duplicate.
void checkOrdinaryAcknowledgements(RawStation& raw, int written, VeltoNetIo* io, int duplicates)
{
    const QList<Heard> acks = raw.heardFrom("RECEIVER", PacketAck);
    QCOMPARE(acks.size(), written);
    for (const Heard& ack : acks) {
        QCOMPARE(ackText(ack), QStringLiteral("1.1.0#5"));
        QCOMPARE(ack.bytes.size(), 80);
    }
    if (!io)
        return;
    const NetStatisticEntry counted = reportedCounts(*io, VeltoAddress(AppChief, 1, 0));
    QCOMPARE(int(counted.received), 1);
    QCOMPARE(int(counted.duplicates), duplicates);
}

} // namespace

} // namespace tst_netioreceive

Q_DECLARE_METATYPE(tst_netioreceive::Step)
Q_DECLARE_METATYPE(QList<tst_netioreceive::Step>)

namespace tst_netioreceive {

class TestNetIoReceive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void receiverRules_data();
    void receiverRules();
    void newStationIsAnnouncedAndAcknowledgedBeforeDelivery();
    void heldAcknowledgement_data();
    void heldAcknowledgement();
    void nestedDeliveriesKeepTheirOwnAcknowledgement();
    void declinedPacket_data();
    void declinedPacket();
    void acknowledgementOfAnEarlierRun_data();
    void acknowledgementOfAnEarlierRun();
    void declinedAsksKeepTheirEntries_data();
    void declinedAsksKeepTheirEntries();
    void givenUpPacketArrivesLate_data();
    void givenUpPacketArrivesLate();
};

void TestNetIoReceive::initTestCase()
{
    REQUIRE_PRIVATE_NETWORK();
}

void TestNetIoReceive::receiverRules_data()
{
    QTest::addColumn<VeltoAddress>("own");
    QTest::addColumn<bool>("trainer");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QByteArrayList>("delivered");
    QTest::addColumn<QStringList>("acked");     // "type.area.sub#id" of each acknowledgement
    QTest::addColumn<int>("storedId");          // the sender's record afterwards
    QTest::addColumn<int>("duplicates");        // statistics of the sender

    const VeltoAddress office(AppDuvuv, 0, 0);
    const VeltoAddress trainer(AppAusbilder, 0, 0);
    QTest::newRow("new packet") << office << false << QList<Step>{data(1, 1)} << QByteArrayList{"SENDER#1"}
                                << QStringList{"1.1.0#1"} << 1 << 0;
    QTest::newRow("next packet") << office << false << QList<Step>{data(100, 10), data(101, 11)}
                                 << QByteArrayList{"SENDER#100", "SENDER#101"}
                                 << QStringList{"1.1.0#100", "1.1.0#101"} << 101 << 0;
    QTest::newRow("10 behind: new") << office << false << QList<Step>{data(100, 10), data(90, 11)}
                                    << QByteArrayList{"SENDER#100", "SENDER#90"}
                                    << QStringList{"1.1.0#100", "1.1.0#90"} << 90 << 0;
    QTest::newRow("packets lost in between") << office << false << QList<Step>{data(100, 10), data(105, 11)}
                                             << QByteArrayList{"SENDER#100", "SENDER#105"}
                                             << QStringList{"1.1.0#100", "1.1.0#105"} << 105 << 0;
    QTest::newRow("ids wrap") << office << false << QList<Step>{data(2147483646, 10), data(1, 11)}
                              << QByteArrayList{"SENDER#2147483646", "SENDER#1"}
                              << QStringList{"1.1.0#2147483646", "1.1.0#1"} << 1 << 0;
    QTest::newRow("the same datagram again") << office << false << QList<Step>{data(7, 10), data(7, 10)}
                                             << QByteArrayList{"SENDER#7"} << QStringList{"1.1.0#7"} << 7 << 0;
    QTest::newRow("resend") << office << false << QList<Step>{data(7, 10), data(7, 11)}
                            << QByteArrayList{"SENDER#7"} << QStringList{"1.1.0#7", "1.1.0#7"} << 7 << 1;
    QTest::newRow("resend a few counters behind") << office << false << QList<Step>{data(7, 10), data(7, 8)}
                                                  << QByteArrayList{"SENDER#7"} << QStringList{"1.1.0#7", "1.1.0#7"}
                                                  << 7 << 1;

    // A packet is a copy only by what it repeats: the same id with the same
    // message. A copy of an earlier packet is dropped unanswered and leaves
    // the record as it was (the last datagram below is then the same one
    // again), however far behind its counter or its id lies.
    QTest::newRow("copy 5 behind: dropped, the record untouched")
        << office << false << QList<Step>{data(95, 9), data(100, 10), data(95, 11), data(100, 10)}
        << QByteArrayList{"SENDER#95", "SENDER#100"} << QStringList{"1.1.0#95", "1.1.0#100"} << 100 << 0;
    QTest::newRow("copy 300 counters behind") << office << false
                                              << QList<Step>{data(95, 4900), data(100, 5000), data(95, 4700)}
                                              << QByteArrayList{"SENDER#95", "SENDER#100"}
                                              << QStringList{"1.1.0#95", "1.1.0#100"} << 100 << 0;
    QTest::newRow("copy with a counter 40000 on") << office << false
                                                  << QList<Step>{data(95, 4900), data(100, 5000), data(95, 44900)}
                                                  << QByteArrayList{"SENDER#95", "SENDER#100"}
                                                  << QStringList{"1.1.0#95", "1.1.0#100"} << 100 << 0;
    QTest::newRow("copy across the ids' wrap")
        << office << false << QList<Step>{data(2147483645, 9), data(3, 10), data(2147483645, 11)}
        << QByteArrayList{"SENDER#2147483645", "SENDER#3"} << QStringList{"1.1.0#2147483645", "1.1.0#3"} << 3 << 0;
    {
        // Sixty packets later, as over a second path.
        QList<Step> steps;
        QByteArrayList delivered;
        QStringList acked;
        for (quint32 id = 1; id <= 61; ++id) {
            steps << data(id, quint16(id));
            delivered << "SENDER#" + QByteArray::number(id);
            acked << QStringLiteral("1.1.0#%1").arg(id);
        }
        steps << data(1, 1) << data(30, 30);
        QTest::newRow("copies 60 and 31 packets late") << office << false << steps << delivered << acked << 61 << 0;
    }
    QTest::newRow("the last packet again far behind in counter: a resend")
        << office << false << QList<Step>{data(100, 5000), data(100, 3)} << QByteArrayList{"SENDER#100"}
        << QStringList{"1.1.0#100", "1.1.0#100"} << 100 << 1;

    // An id that collides with the packets delivered (the same id, or up to
    // nine below the last one heard among the first ids of a run) with
    // another message: a packet of a new run of the sender, whatever its
    // counter.
    QTest::newRow("the last id, another message") << office << false
                                                  << QList<Step>{data(1, 3000), saying(data(1, 5), "run 2")}
                                                  << QByteArrayList{"SENDER#1", "SENDER#1/run 2"}
                                                  << QStringList{"1.1.0#1", "1.1.0#1"} << 1 << 0;
    QTest::newRow("5 behind among the first ids, another message")
        << office << false << QList<Step>{data(8, 10), saying(data(3, 11), "run 2")}
        << QByteArrayList{"SENDER#8", "SENDER#3/run 2"} << QStringList{"1.1.0#8", "1.1.0#3"} << 3 << 0;
    QTest::newRow("9 behind among the first ids, counter 64 behind")
        << office << false << QList<Step>{data(10, 5000), saying(data(1, 4936), "run 2")}
        << QByteArrayList{"SENDER#10", "SENDER#1/run 2"} << QStringList{"1.1.0#10", "1.1.0#1"} << 1 << 0;
    // Further up, a packet a little behind that was never delivered is one
    // its sender gave up before it sent the later ones: old, dropped
    // unanswered, the record untouched.
    QTest::newRow("5 behind past the first ids: old")
        << office << false << QList<Step>{data(100, 10), data(95, 11), data(100, 10)}
        << QByteArrayList{"SENDER#100"} << QStringList{"1.1.0#100"} << 100 << 0;
    QTest::newRow("9 behind past the first ids, counter 64 behind: old")
        << office << false << QList<Step>{data(100, 5000), data(91, 4936), data(100, 5000)}
        << QByteArrayList{"SENDER#100"} << QStringList{"1.1.0#100"} << 100 << 0;
    QTest::newRow("5 behind across the ids' wrap: old")
        << office << false << QList<Step>{data(3, 10), data(2147483645, 11), data(3, 10)}
        << QByteArrayList{"SENDER#3"} << QStringList{"1.1.0#3"} << 3 << 0;
    QTest::newRow("a new run up to the old last id, its start ping lost")
        << office << false
        << QList<Step>{data(4, 4990), data(5, 5000), saying(data(1, 3), "run 2"), saying(data(4, 4), "run 2"),
                       saying(data(5, 5), "run 2"), saying(data(5, 6), "run 2")}
        << QByteArrayList{"SENDER#4", "SENDER#5", "SENDER#1/run 2", "SENDER#4/run 2", "SENDER#5/run 2"}
        << QStringList{"1.1.0#4", "1.1.0#5", "1.1.0#1", "1.1.0#4", "1.1.0#5", "1.1.0#5"} << 5 << 1;
    // A packet equal to one of the earlier run's, ids 2 and 3 of the new run
    // unheard: its counter tells which run sent it. Counted on from the new
    // run's, it is the new run's own, judged by the new run's last id; with
    // the earlier run's counter it is that run's copy, held back on the way.
    QTest::newRow("a new run's packet equal to its earlier run's, its counter the new run's: delivered")
        << office << false << QList<Step>{data(4, 4990), data(5, 5000), saying(data(1, 3), "run 2"), data(4, 4)}
        << QByteArrayList{"SENDER#4", "SENDER#5", "SENDER#1/run 2", "SENDER#4"}
        << QStringList{"1.1.0#4", "1.1.0#5", "1.1.0#1", "1.1.0#4"} << 4 << 0;
    QTest::newRow("the earlier run's packet again, its own counter, after the new run's first: dropped")
        << office << false << QList<Step>{data(4, 4990), data(5, 5000), saying(data(1, 3), "run 2"), data(4, 4990)}
        << QByteArrayList{"SENDER#4", "SENDER#5", "SENDER#1/run 2"} << QStringList{"1.1.0#4", "1.1.0#5", "1.1.0#1"}
        << 1 << 0;

    // Pings, heartbeats and acknowledgements decide nothing about a run.
    QTest::newRow("ping with a lower counter, the last packet again: a resend")
        << office << false << QList<Step>{data(3, 50), ping(0), data(3, 1)} << QByteArrayList{"SENDER#3"}
        << QStringList{"1.1.0#3", "1.1.0#3"} << 3 << 1;
    QTest::newRow("ping with a lower counter, new messages: delivered")
        << office << false
        << QList<Step>{data(3, 50), ping(0), saying(data(1, 1), "run 2"), saying(data(2, 2), "run 2"),
                       saying(data(3, 3), "run 2")}
        << QByteArrayList{"SENDER#3", "SENDER#1/run 2", "SENDER#2/run 2", "SENDER#3/run 2"}
        << QStringList{"1.1.0#3", "1.1.0#1", "1.1.0#2", "1.1.0#3"} << 3 << 0;
    QTest::newRow("ping with a higher counter") << office << false << QList<Step>{data(3, 50), ping(60), data(3, 61)}
                                                << QByteArrayList{"SENDER#3"} << QStringList{"1.1.0#3", "1.1.0#3"} << 3
                                                << 1;
    QTest::newRow("heartbeat far behind") << office << false << QList<Step>{data(5, 5000), pong(3), data(5, 4)}
                                          << QByteArrayList{"SENDER#5"} << QStringList{"1.1.0#5", "1.1.0#5"} << 5
                                          << 1;
    QTest::newRow("acknowledgement far behind") << office << false << QList<Step>{data(5, 5000), ack(70, 3), data(5, 4)}
                                                << QByteArrayList{"SENDER#5"} << QStringList{"1.1.0#5", "1.1.0#5"} << 5
                                                << 1;
    QTest::newRow("counters around their wrap")
        << office << false << QList<Step>{data(5, 65530), pong(65535), pong(2), data(5, 3), data(6, 4)}
        << QByteArrayList{"SENDER#5", "SENDER#6"} << QStringList{"1.1.0#5", "1.1.0#5", "1.1.0#6"} << 6 << 1;
    QTest::newRow("a ping after the counter wrapped since the last packet")
        << office << false << QList<Step>{data(5, 65300), pong(65400), pong(65535), pong(64), ping(65), data(5, 66)}
        << QByteArrayList{"SENDER#5"} << QStringList{"1.1.0#5", "1.1.0#5"} << 5 << 1;

    QTest::newRow("for another station: the record follows")
        << office << false << QList<Step>{data(7, 10, VeltoAddress(AppChief, 2, 0))} << QByteArrayList()
        << QStringList() << 7 << 0;
    QTest::newRow("below a packet for another station: a new run's")
        << office << false << QList<Step>{data(7, 10, VeltoAddress(AppChief, 2, 0)), data(5, 11)}
        << QByteArrayList{"SENDER#5"} << QStringList{"1.1.0#5"} << 5 << 0;
    QTest::newRow("for another station, a little behind: the record kept")
        << office << false << QList<Step>{data(7, 10), data(5, 11, VeltoAddress(AppChief, 2, 0)), data(7, 10)}
        << QByteArrayList{"SENDER#7"} << QStringList{"1.1.0#7"} << 7 << 0;
    QTest::newRow("to type 0 area 0: nobody's office")
        << office << false << QList<Step>{data(7, 10, VeltoAddress())} << QByteArrayList() << QStringList() << 7 << 0;
    QTest::newRow("to another office sub") << office << false << QList<Step>{data(7, 10, VeltoAddress(AppDuvuv, 0, 1))}
                                           << QByteArrayList() << QStringList() << 7 << 0;
    QTest::newRow("from a trainer: dropped, the record kept")
        << office << false << QList<Step>{from(data(7, 10), trainer, "SENDER")} << QByteArrayList() << QStringList()
        << 7 << 0;
    QTest::newRow("information terminal takes display data")
        << VeltoAddress(AppInfoTerm, 3, 0) << false
        << QList<Step>{data(7, 10, VeltoAddress(AppAnzeige, 1, 0)), data(8, 11, VeltoAddress(AppAnzeige, 2, 4))}
        << QByteArrayList{"SENDER#7", "SENDER#8"} << QStringList{"1.1.0#7", "1.1.0#8"} << 8 << 0;
    QTest::newRow("judge takes its own sub and sub 0")
        << VeltoAddress(AppJury, 1, 2) << false
        << QList<Step>{data(1, 1, VeltoAddress(AppJury, 1, 0)), data(2, 2, VeltoAddress(AppJury, 1, 2)),
                       data(3, 3, VeltoAddress(AppJury, 1, 3)), data(4, 4, VeltoAddress(AppJury, 2, 2))}
        << QByteArrayList{"SENDER#1", "SENDER#2"} << QStringList{"1.1.0#1", "1.1.0#2"} << 4 << 0;
    QTest::newRow("judge in trainer mode takes only the trainer")
        << VeltoAddress(AppJury, 1, 2) << true
        << QList<Step>{data(1, 1, VeltoAddress(AppJury, 1, 0)),
                       from(data(1, 1, VeltoAddress(AppJury, 1, 0)), trainer, "TRAINER")}
        << QByteArrayList{"TRAINER#1"} << QStringList{"6.0.0#1"} << 1 << 0;
}

void TestNetIoReceive::receiverRules()
{
    QFETCH(VeltoAddress, own);
    QFETCH(bool, trainer);
    QFETCH(QList<Step>, steps);
    QFETCH(QByteArrayList, delivered);
    QFETCH(QStringList, acked);
    QFETCH(int, storedId);
    QFETCH(int, duplicates);

    DebugLog log;
    TransportOptions options;
    options.hostName = QStringLiteral("RECEIVER");
    options.type = own.type;
    options.area = own.area;
    options.sub = own.sub;
    auto io = makeTransport(options);
    io->setTrainerMode(trainer ? 1 : 0);
    TransportEvents events(*io);
    RawStation raw;
    QVERIFY(settle(*io, raw));

    for (const Step& step : qAsConst(steps))
        QVERIFY(raw.send(datagramOf(step)));
    QVERIFY(settle(*io, raw));

    QByteArrayList payloads;
    for (const TransportEvents::Received& received : qAsConst(events.received)) {
        payloads.append(received.payload);
        QCOMPARE(received.rxDelay, 17);
    }
    QCOMPARE(payloads, delivered);
    QStringList acks;
    for (const Heard& ack : raw.heardFrom("RECEIVER", PacketAck)) {
        acks.append(ackText(ack));
        QCOMPARE(VeltoAddress(ack.header().senderType, ack.header().senderArea, ack.header().senderSub), own);
        QCOMPARE(int(ack.header().length), 0);
        QCOMPARE(ack.bytes.size(), 80);
    }
    QCOMPARE(acks, acked);
    const AppLocation* sender = stationOf(*io, steps.last().host);
    QVERIFY(sender);
    QCOMPARE(sender->packetId, quint32(storedId));
    QCOMPARE(io->rxDelayMs(), 0);

    const NetStatisticEntry counts = reportedCounts(*io, steps.last().sender);
    QCOMPARE(int(counts.received), delivered.size());
    QCOMPARE(int(counts.duplicates), duplicates);
}

// A station first heard through a data packet is in the table and announced
// before its packet is delivered, and the acknowledgement is out already.
void TestNetIoReceive::newStationIsAnnouncedAndAcknowledgedBeforeDelivery()
{
    DebugLog log;
    auto filter = std::make_shared<ScriptedFilter>();
    auto io = makeTransport(filteredOffice(filter));
    TransportEvents events(*io);
    RawStation raw;
    QVERIFY(settle(*io, raw));

    bool known = false;
    bool announced = false;
    bool acknowledged = false;
    connect(io.get(), &VeltoNetIo::dataReceived, this, [&](const void*, int, VeltoAddress& sender) {
        const AppLocation* app = stationOf(*io, "SENDER");
        known = app && app->addr == sender && app->packetId == 5;
        announced = events.addedCount("SENDER") == 1;
        for (const DatagramFilter::Datagram& datagram : filter->seen()) {
            if (datagram.direction == DatagramFilter::Outgoing && ScriptedFilter::kind(datagram) == PacketAck)
                acknowledged = true;
        }
    });
    raw.send(datagramOf(data(5, 40)));
    QTRY_COMPARE(events.received.size(), 1);
    QVERIFY(known);
    QVERIFY(announced);
    QVERIFY(acknowledged);
    QCOMPARE(events.added.last().hostNameText(), QStringLiteral("SENDER"));
    QCOMPARE(events.added.last().packetId, quint32(5));
}

void TestNetIoReceive::heldAcknowledgement_data()
{
    QTest::addColumn<bool>("hold");           // the hold picks the packet
    QTest::addColumn<bool>("release");        // its receiver acknowledges it
    QTest::addColumn<bool>("resendDuring");   // a resend arrives while it is delivered
    QTest::addColumn<bool>("resendAfter");
    QTest::addColumn<int>("atStart");         // acknowledgements out when the receiver starts
    QTest::addColumn<int>("beforeRelease");
    QTest::addColumn<int>("atEnd");           // ... when the receiver returns
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("duplicates");

    QTest::newRow("not picked: on arrival") << false << false << false << false << 1 << 1 << 1 << 1 << 0;
    QTest::newRow("not picked, resend during the delivery: at once")
        << false << false << true << false << 1 << 2 << 2 << 2 << 1;
    QTest::newRow("picked: when its receiver says so") << true << true << false << false << 0 << 0 << 1 << 1 << 0;
    QTest::newRow("picked, receiver silent: when the delivery returns")
        << true << false << false << false << 0 << 0 << 0 << 1 << 0;
    QTest::newRow("resend while held: answered by the held one")
        << true << true << true << false << 0 << 0 << 1 << 1 << 1;
    QTest::newRow("resend while held, receiver silent") << true << false << true << false << 0 << 0 << 0 << 1 << 1;
    QTest::newRow("resend after the acknowledgement: a repeat")
        << true << true << false << true << 0 << 0 << 1 << 2 << 1;
}

// A receiver that acknowledges a packet itself once it has dealt with it;
// on the wire its acknowledgement is the ordinary one, and a resend is
// never delivered again.
void TestNetIoReceive::heldAcknowledgement()
{
    QFETCH(bool, hold);
    QFETCH(bool, release);
    QFETCH(bool, resendDuring);
    QFETCH(bool, resendAfter);
    QFETCH(int, atStart);
    QFETCH(int, beforeRelease);
    QFETCH(int, atEnd);
    QFETCH(int, total);
    QFETCH(int, duplicates);

    DebugLog log;
    auto filter = std::make_shared<ScriptedFilter>();
    auto io = makeTransport(filteredOffice(filter));
    QByteArrayList asked;
    io->setAckHold([&](const NetHeader& header, const uchar* payload) {
        asked.append(QByteArray(reinterpret_cast<const char*>(payload), header.length));
        return hold;
    });
    TransportEvents events(*io);
    RawStation raw;
    QVERIFY(settle(*io, raw));

    int calls = 0;
    quint64 token = 0;
    QList<int> counts;   // at the start, before the release, at the end
    bool settled = true;
    connect(io.get(), &VeltoNetIo::dataReceived, this, [&] {
        if (++calls > 1)
            return;
        counts << acksWritten(*filter).size();
        if (resendDuring) {
            // Read in the receiver's event loop, as the receive-queue check
            // has it read while the socket's own signal is under way.
            raw.send(datagramOf(data(5, 41)));
            settled = QTest::qWaitFor([&] {
                io->recvMoniPort();
                const AppLocation* sender = stationOf(*io, "SENDER");
                return sender && sender->counter == 41;
            });
        }
        token = io->heldAcknowledgement();
        counts << acksWritten(*filter).size();
        if (release) {
            io->acknowledgeDelivery(token);
            io->acknowledgeDelivery(token);   // once only
        }
        counts << acksWritten(*filter).size();
    });
    QVERIFY(raw.send(datagramOf(data(5, 40))));
    QVERIFY(settle(*io, raw));
    QVERIFY(settled);
    if (resendAfter) {
        QVERIFY(raw.send(datagramOf(data(5, 42))));
        QVERIFY(settle(*io, raw));
    }

    QCOMPARE(asked, QByteArrayList{"SENDER#5"});
    QCOMPARE(token != 0, hold);
    QCOMPARE(counts, QList<int>({atStart, beforeRelease, atEnd}));
    QStringList expectedAcks;
    for (int i = 0; i < total; ++i)
        expectedAcks << QStringLiteral("1.1.0#5");
    QCOMPARE(acksWritten(*filter), expectedAcks);
    QCOMPARE(calls, 1);
    QCOMPARE(events.received.size(), 1);
    QCOMPARE(io->heldAcknowledgement(), quint64(0));
    // What the sender sees is an ordinary acknowledgement.
    checkOrdinaryAcknowledgements(raw, total, io.get(), duplicates);
}

// A packet delivered while another one's acknowledgement is held has its
// own: acknowledging the inner one leaves the outer one held, and a token
// whose delivery has ended sends nothing.
void TestNetIoReceive::nestedDeliveriesKeepTheirOwnAcknowledgement()
{
    HoldingOffice office;
    auto& filter = office.filter;
    auto& io = office.io;
    auto& events = office.events;
    auto& raw = office.raw;
    QVERIFY(office.ready());

    quint64 outer = 0;
    quint64 inner = 0;
    quint64 outerAgain = 0;
    QStringList beforeInnerAck;
    QStringList afterInnerAck;
    QStringList afterInner;
    QStringList afterOuterAck;
    bool settled = false;
    connect(io.get(), &VeltoNetIo::dataReceived, this, [&](const void*, int, VeltoAddress& sender) {
        if (sender.area == 2) {
            inner = io->heldAcknowledgement();
            beforeInnerAck = acksWritten(*filter);
            io->acknowledgeDelivery(inner);
            afterInnerAck = acksWritten(*filter);
            return;
        }
        outer = io->heldAcknowledgement();
        raw.send(datagramOf(from(data(9, 70), VeltoAddress(AppChief, 2, 0), "OTHER")));
        settled = QTest::qWaitFor([&] {
            io->recvMoniPort();
            return events.received.size() == 2;
        });
        afterInner = acksWritten(*filter);
        outerAgain = io->heldAcknowledgement();
        io->acknowledgeDelivery(outer);
        afterOuterAck = acksWritten(*filter);
    });
    QVERIFY(raw.send(datagramOf(data(5, 40))));
    QVERIFY(settle(*io, raw));
    QVERIFY(settled);

    QVERIFY(outer != 0);
    QVERIFY(inner != 0);
    QVERIFY(inner != outer);
    QCOMPARE(outerAgain, outer);
    QCOMPARE(beforeInnerAck, QStringList());
    QCOMPARE(afterInnerAck, QStringList{"1.2.0#9"});
    QCOMPARE(afterInner, QStringList{"1.2.0#9"});
    QCOMPARE(afterOuterAck, QStringList({"1.2.0#9", "1.1.0#5"}));
    io->acknowledgeDelivery(outer);
    io->acknowledgeDelivery(inner);
    QCOMPARE(acksWritten(*filter), QStringList({"1.2.0#9", "1.1.0#5"}));
    QCOMPARE(events.received.size(), 2);
}

void TestNetIoReceive::declinedPacket_data()
{
    QTest::addColumn<bool>("resendDuring");   // a resend arrives while it is delivered
    QTest::addColumn<bool>("releaseFirst");   // its receiver acknowledged it before declining
    QTest::addColumn<QStringList>("atDecline");
    QTest::addColumn<QStringList>("acked");
    QTest::addColumn<QByteArrayList>("delivered");

    QTest::newRow("declined: unanswered, its next transmission delivered again")
        << false << false << QStringList() << QStringList{"1.1.0#5"}
        << QByteArrayList{"SENDER#5", "SENDER#5"};
    QTest::newRow("a resend during the delivery stays unanswered")
        << true << false << QStringList() << QStringList{"1.1.0#5"} << QByteArrayList{"SENDER#5", "SENDER#5"};
    QTest::newRow("declined once acknowledged: nothing changes")
        << false << true << QStringList{"1.1.0#5"} << QStringList{"1.1.0#5", "1.1.0#5"}
        << QByteArrayList{"SENDER#5"};
}

// A receiver that cannot take a packet declines it while its
// acknowledgement is held: nothing answers the packet, and the sender's
// next transmission of it is a new delivery, not a repeat.
void TestNetIoReceive::declinedPacket()
{
    QFETCH(bool, resendDuring);
    QFETCH(bool, releaseFirst);
    QFETCH(QStringList, atDecline);
    QFETCH(QStringList, acked);
    QFETCH(QByteArrayList, delivered);

    HoldingOffice office;
    VeltoNetIo* io = office.io.get();
    RawStation& raw = office.raw;
    QVERIFY(office.ready());

    int calls = 0;
    bool settled = true;
    QStringList afterDecline;
    connect(io, &VeltoNetIo::dataReceived, this, [&] {
        const quint64 token = io->heldAcknowledgement();
        if (++calls > 1) {
            io->acknowledgeDelivery(token);
            return;
        }
        if (resendDuring) {
            raw.send(datagramOf(data(5, 41)));
            settled = QTest::qWaitFor([&] {
                io->recvMoniPort();
                const AppLocation* sender = stationOf(*io, "SENDER");
                return sender && sender->counter == 41;
            });
        }
        if (releaseFirst)
            io->acknowledgeDelivery(token);
        io->declineDelivery(token);
        io->acknowledgeDelivery(token);   // declined stays declined
        afterDecline = acksWritten(*office.filter);
    });
    QVERIFY(raw.send(datagramOf(data(5, 40))));
    QVERIFY(settle(*io, raw));
    QVERIFY(settled);
    QCOMPARE(acksWritten(*office.filter), atDecline);
    QVERIFY(raw.send(datagramOf(data(5, 42))));
    QVERIFY(settle(*io, raw));

    QCOMPARE(afterDecline, atDecline);
    QCOMPARE(acksWritten(*office.filter), acked);
    QCOMPARE(office.delivered(), delivered);
    QCOMPARE(io->heldAcknowledgement(), quint64(0));
}

void TestNetIoReceive::acknowledgementOfAnEarlierRun_data()
{
    QTest::addColumn<QList<Step>>("during");      // what the sender sends while its packet #5 is delivered
    QTest::addColumn<bool>("shutdown");           // ... or it shuts down
    QTest::addColumn<QStringList>("acked");       // the acknowledgements written, in order
    QTest::addColumn<QByteArrayList>("delivered");

    // The new run's packet is its own: delivered, and acknowledged once its
    // receiver dealt with it; the earlier run's acknowledgement never
    // leaves, as it would answer the new run's packet of that id.
    QTest::newRow("starts again, its packet of the same id") << QList<Step>{saying(data(5, 3), "run 2")} << false
                                                             << QStringList{"1.1.0#5"}
                                                             << QByteArrayList{"SENDER#5", "SENDER#5/run 2"};
    QTest::newRow("starts again, a packet below") << QList<Step>{saying(data(3, 2), "run 2")} << false
                                                  << QStringList{"1.1.0#3"}
                                                  << QByteArrayList{"SENDER#5", "SENDER#3/run 2"};
    QTest::newRow("starts again, its heartbeat and ping first")
        << QList<Step>{pong(0), ping(1), saying(data(1, 2), "run 2")} << false << QStringList{"1.1.0#1"}
        << QByteArrayList{"SENDER#5", "SENDER#1/run 2"};
    QTest::newRow("shuts down") << QList<Step>() << true << QStringList() << QByteArrayList{"SENDER#5"};
    // Its own packet again, at whatever counter, is answered by the held
    // acknowledgement.
    QTest::newRow("sends its packet again") << QList<Step>{data(5, 5001)} << false << QStringList{"1.1.0#5"}
                                            << QByteArrayList{"SENDER#5"};
    QTest::newRow("sends its packet again, its counter far behind")
        << QList<Step>{data(5, 3)} << false << QStringList{"1.1.0#5"} << QByteArrayList{"SENDER#5"};
}

// A sender that starts again (its start ping lost) or leaves while its
// packet is delivered with the acknowledgement held: the acknowledgement
// leaves only towards the run that sent the packet.
void TestNetIoReceive::acknowledgementOfAnEarlierRun()
{
    QFETCH(QList<Step>, during);
    QFETCH(bool, shutdown);
    QFETCH(QStringList, acked);
    QFETCH(QByteArrayList, delivered);

    HoldingOffice office;
    auto& filter = office.filter;
    auto& io = office.io;
    auto& events = office.events;
    auto& raw = office.raw;
    QVERIFY(office.ready());

    QList<quint64> tokens;
    bool settled = false;
    connect(io.get(), &VeltoNetIo::dataReceived, this, [&] {
        tokens << io->heldAcknowledgement();
        if (tokens.size() > 1) {
            io->acknowledgeDelivery(tokens.last());
            return;
        }
        if (shutdown)
            raw.send(TestDatagram::write(stationHeader(PacketShutdown, AppChief, 1, 0, "SENDER", 5001)));
        for (const Step& step : qAsConst(during))
            raw.send(datagramOf(step));
        // Read in the receiver's event loop, as a box's loop reads them.
        settled = QTest::qWaitFor([&] {
            io->recvMoniPort();
            const AppLocation* sender = stationOf(*io, "SENDER");
            if (shutdown)
                return !sender;
            if (delivered.size() == 1)
                return sender && sender->counter == during.last().counter;
            return events.received.size() == 2;
        });
        io->acknowledgeDelivery(tokens.first());
    });
    QVERIFY(raw.send(datagramOf(data(5, 5000))));
    QVERIFY(settle(*io, raw));
    QVERIFY(settled);

    QCOMPARE(acksWritten(*filter), acked);
    QCOMPARE(office.delivered(), delivered);
    QCOMPARE(io->heldAcknowledgement(), quint64(0));
}

void TestNetIoReceive::declinedAsksKeepTheirEntries_data()
{
    QTest::addColumn<int>("earlier");   // packets taken before the asks, ids from 1
    QTest::addColumn<int>("copy");      // the id of the earlier packet that comes again

    QTest::newRow("20 taken, a copy of the 5th") << 20 << 5;
    // With the asks and the packet after them, 64 different packets.
    QTest::newRow("53 taken, a copy of the first") << 53 << 1;
}

// A sheet its receiver cannot store (the file is held) is asked for ten
// times; each ask is a packet of its own, sent 11 times and declined at
// every transmission. Then the sender's next packet is taken, and late
// copies arrive over a slower path: of an earlier packet that was taken, of
// an ask given up, of the last ask. None is delivered or answered.
void TestNetIoReceive::declinedAsksKeepTheirEntries()
{
    QFETCH(int, earlier);
    QFETCH(int, copy);

    HoldingOffice office;
    VeltoNetIo* io = office.io.get();
    RawStation& raw = office.raw;
    QVERIFY(office.ready());
    connect(io, &VeltoNetIo::dataReceived, this, [&](const void* data, int size, VeltoAddress&) {
        const quint64 token = io->heldAcknowledgement();
        if (QByteArray(static_cast<const char*>(data), size).endsWith("/held"))
            io->declineDelivery(token);
        else
            io->acknowledgeDelivery(token);
    });

    quint16 counter = 0;
    QByteArrayList delivered;
    QStringList acked;
    for (int id = 1; id <= earlier; ++id) {
        QVERIFY(raw.send(datagramOf(data(quint32(id), ++counter))));
        delivered << "SENDER#" + QByteArray::number(id);
        acked << QStringLiteral("1.1.0#%1").arg(id);
    }
    QVERIFY(settle(*io, raw));
    const int firstAsk = earlier + 1;
    const int lastAsk = earlier + 10;
    for (int id = firstAsk; id <= lastAsk; ++id) {
        for (int transmission = 0; transmission < 11; ++transmission) {
            QVERIFY(raw.send(datagramOf(saying(data(quint32(id), ++counter), "held"))));
            delivered << "SENDER#" + QByteArray::number(id) + "/held";
        }
        QVERIFY(settle(*io, raw));
    }
    const int next = lastAsk + 1;
    QVERIFY(raw.send(datagramOf(data(quint32(next), ++counter))));
    delivered << "SENDER#" + QByteArray::number(next);
    acked << QStringLiteral("1.1.0#%1").arg(next);
    QVERIFY(settle(*io, raw));
    QCOMPARE(office.delivered(), delivered);

    QVERIFY(raw.send(datagramOf(data(quint32(copy), 1))));
    QVERIFY(raw.send(datagramOf(saying(data(quint32(firstAsk + 4), 2), "held"))));
    QVERIFY(raw.send(datagramOf(saying(data(quint32(lastAsk), 3), "held"))));
    QVERIFY(settle(*io, raw));

    QCOMPARE(office.delivered(), delivered);
    QCOMPARE(acksWritten(*office.filter), acked);
    QCOMPARE(stationOf(*io, "SENDER")->packetId, quint32(next));
}

void TestNetIoReceive::givenUpPacketArrivesLate_data()
{
    QTest::addColumn<int>("run");        // packets the sender sent, ids 1 to run
    QTest::addColumn<int>("behind");     // ids between the packet it gave up and its last one
    QTest::addColumn<bool>("declined");  // its receiver declined each transmission; else none arrived
    QTest::addColumn<bool>("taken");     // its late copy is delivered

    const struct
    {
        int run;
        int behind;
        bool lostTaken;   // a copy of a packet that never arrived is taken for a new run's
    } rows[] = {
        {5, 1, true}, {5, 4, true}, {10, 1, true}, {10, 5, true}, {10, 9, true},
        {11, 1, false}, {11, 5, true}, {11, 9, true},
        {500, 1, false}, {500, 5, false}, {500, 9, false},
    };
    for (const auto& row : rows) {
        for (const bool declined : {false, true}) {
            QTest::addRow("run of %d, %d behind, %s", row.run, row.behind, declined ? "declined" : "lost")
                << row.run << row.behind << declined << (!declined && row.lostTaken);
        }
    }
}

// The sender gave a packet up after its 11 transmissions (its receiver
// declined each, or none arrived) and sent its later packets; then the
// packet's first transmission arrives over a slower path. One its receiver
// declined is known; one that never arrived cannot be told from the packet
// of a new run of the sender while its id lies among the first ids of a
// run, and is old further up.
void TestNetIoReceive::givenUpPacketArrivesLate()
{
    QFETCH(int, run);
    QFETCH(int, behind);
    QFETCH(bool, declined);
    QFETCH(bool, taken);

    HoldingOffice office;
    VeltoNetIo* io = office.io.get();
    RawStation& raw = office.raw;
    QVERIFY(office.ready());
    connect(io, &VeltoNetIo::dataReceived, this, [&](const void* data, int size, VeltoAddress&) {
        const quint64 token = io->heldAcknowledgement();
        if (QByteArray(static_cast<const char*>(data), size).endsWith("/old"))
            io->declineDelivery(token);
        else
            io->acknowledgeDelivery(token);
    });

    const int givenUp = run - behind;
    quint16 counter = 0;
    QByteArrayList delivered;
    for (int id = 1; id <= run; ++id) {
        if (id == givenUp) {
            if (declined) {
                for (int transmission = 0; transmission < 11; ++transmission) {
                    QVERIFY(raw.send(datagramOf(saying(data(quint32(id), ++counter), "old"))));
                    delivered << "SENDER#" + QByteArray::number(id) + "/old";
                }
            }
        } else {
            QVERIFY(raw.send(datagramOf(data(quint32(id), ++counter))));
            delivered << "SENDER#" + QByteArray::number(id);
        }
        if (id % 50 == 0 || id == givenUp)
            QVERIFY(settle(*io, raw));   // no socket buffer overflows
    }
    QVERIFY(settle(*io, raw));
    QCOMPARE(office.delivered(), delivered);
    const QStringList ackedBefore = acksWritten(*office.filter);

    QVERIFY(raw.send(datagramOf(saying(data(quint32(givenUp), 1), "old"))));
    QVERIFY(settle(*io, raw));

    if (taken)
        delivered << "SENDER#" + QByteArray::number(givenUp) + "/old";
    QCOMPARE(office.delivered(), delivered);
    // Delivered, it is declined too: it is never answered.
    QCOMPARE(acksWritten(*office.filter), ackedBefore);
    QCOMPARE(stationOf(*io, "SENDER")->packetId, quint32(taken ? givenUp : run));
}

JORV_TEST_MAIN(TestNetIoReceive)

} // namespace tst_netioreceive
#include "tst_netioreceive.moc"
