// The table of the data packets heard lately from one sender: which packet
// is a repeat, a late copy, a new packet or the packet of a new run of its
// sender, by its id, its message, the key its receiver gave it and the
// sender's start ping.
#include "net/recentpackets.h"

#include <QtTest>
#include "testmain.h"

namespace tst_recentpackets {

namespace {

quint64 digestOf(const QByteArray& message)
{
    return RecentPackets::digest(reinterpret_cast<const uchar*>(message.constData()), message.size());
}

// Plays the history of a row: "+id message" delivered in order, "-id
// message" not taken by its receiver, "run" the sender started again,
// "ping" its start ping heard ("run #counter", "ping #counter": its
// datagram counter, else 0); "+from..to message" delivers every id of the
// range, "+id message key" a packet with the key its receiver gave it;
// "=id message" a packet for another station followed in order. "~id
// message @lastId" (for this station) and "=id message @lastId" (for
// another) are judged against the last id heard and taken as judged. A
// packet's "#counter" is its datagram counter, heard as the transport hears
// it; "heard #counter" another datagram of the sender (an acknowledgement,
// a ping of the running sender).
void play(RecentPackets& table, const QStringList& history)
{
    for (const QString& step : history) {
        const quint16 counter = quint16(step.section(QLatin1Char('#'), 1).toUInt());
        if (step.startsWith(QLatin1String("run"))) {
            table.startRun(counter);
            continue;
        }
        if (step.startsWith(QLatin1String("heard"))) {
            table.heardCounter(counter);
            continue;
        }
        if (step.startsWith(QLatin1String("ping"))) {
            table.announceRun(counter);
            continue;
        }
        const QStringList parts = step.mid(1).split(QLatin1Char(' '));
        RecentPackets::Packet packet;
        packet.digest = digestOf(parts.value(1).toUtf8());
        packet.forUs = !step.startsWith(QLatin1Char('='));
        int lastId = -1;
        for (const QString& part : parts.mid(2)) {
            if (part.startsWith(QLatin1Char('@')))
                lastId = part.mid(1).toInt();
            else if (part.startsWith(QLatin1Char('#')))
                packet.counter = quint16(part.mid(1).toUInt());
            else
                packet.key = part.toUInt();
        }
        const QStringList range = parts.at(0).split(QStringLiteral(".."));
        const quint32 from = range.at(0).toUInt();
        const quint32 to = range.value(1, range.at(0)).toUInt();
        for (quint32 id = from; id <= to; ++id) {
            packet.id = id;
            if (step.startsWith(QLatin1Char('-')))
                table.forget(id, packet.digest);
            else if (lastId >= 0)
                table.take(packet, table.judge(packet, quint32(lastId)), quint32(lastId));
            else
                table.take(packet, RecentPackets::New, 0);
            if (step.contains(QLatin1Char('#')) && !step.startsWith(QLatin1Char('-')))
                table.heardCounter(packet.counter);
        }
    }
}

// A packet for this station: "message", "message key", "message #counter"
// or "message key #counter".
RecentPackets::Packet packetFor(int id, const QByteArray& message, quint16 counter = 0)
{
    const QList<QByteArray> parts = message.split(' ');
    RecentPackets::Packet packet;
    packet.id = quint32(id);
    packet.digest = digestOf(parts.at(0));
    packet.counter = counter;
    for (const QByteArray& part : parts.mid(1)) {
        if (part.startsWith('#'))
            packet.counter = quint16(part.mid(1).toUInt());
        else
            packet.key = part.toUInt();
    }
    return packet;
}

// The verdict on a packet for this station.
int verdictOn(const RecentPackets& table, int id, const QByteArray& message, int lastId, quint16 counter = 0)
{
    return int(table.judge(packetFor(id, message, counter), quint32(lastId)));
}

// The verdicts as the tables give them.
constexpr int fresh = RecentPackets::New;
constexpr int newRun = RecentPackets::NewRun;
constexpr int repeat = RecentPackets::Repeat;
constexpr int outdated = RecentPackets::Outdated;

// The history of a packet delivered and not taken by its receiver at each of
// its transmissions.
QStringList declined(int id, const QString& message, int transmissions)
{
    QStringList history;
    for (int i = 0; i < transmissions; ++i)
        history << QStringLiteral("+%1 %2").arg(id).arg(message) << QStringLiteral("-%1 %2").arg(id).arg(message);
    return history;
}

} // namespace

class TestRecentPackets : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
    void whichRun_data();
    void whichRun();
    void whichCopyWithinRun_data();
    void whichCopyWithinRun();
    void runOfAnotherStationsPacket_data();
    void runOfAnotherStationsPacket();
    void givenUpPacket_data();
    void givenUpPacket();
    void givenUpKeyedPacket_data();
    void givenUpKeyedPacket();
    void lateFirstCopyThenGivenUp_data();
    void lateFirstCopyThenGivenUp();
    void givenUpFirstPacket_data();
    void givenUpFirstPacket();
    void restartedSendersFirstPacket_data();
    void restartedSendersFirstPacket();
    void startPing_data();
    void startPing();
    void digest_data();
    void digest();
};

void TestRecentPackets::verdict_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("message");   // and the key its receiver gave it, if any: "message key"
    QTest::addColumn<int>("lastId");    // the last id heard from the sender
    QTest::addColumn<int>("verdict");


    QTest::newRow("nothing delivered, nothing heard") << QStringList() << 5 << QByteArray("a") << 0 << fresh;
    QTest::newRow("the next id") << QStringList{"+20 a"} << 21 << QByteArray("a") << 20 << fresh;
    QTest::newRow("ids lost in between") << QStringList{"+20 a"} << 90 << QByteArray("a") << 20 << fresh;
    QTest::newRow("after the ids' wrap") << QStringList{"+2147483646 a"} << 1 << QByteArray("a") << 2147483646 << fresh;

    QTest::newRow("the last one again") << QStringList{"+5 a"} << 5 << QByteArray("a") << 5 << repeat;
    QTest::newRow("the last one again, ids of others heard since")
        << QStringList{"+5 a"} << 5 << QByteArray("a") << 8 << repeat;
    QTest::newRow("an earlier one again") << QStringList{"+5 a", "+6 a"} << 5 << QByteArray("a") << 6 << outdated;
    QTest::newRow("63 deliveries back") << QStringList{"+1..64 a"} << 1 << QByteArray("a") << 64 << outdated;
    QTest::newRow("64 deliveries back: out of the table, judged by its id")
        << QStringList{"+1..66 a"} << 2 << QByteArray("a") << 66 << fresh;
    // Id 1 far behind: a run's first packet, whatever the table forgot.
    // Id 1 far behind: the run's first packet is known beyond the table; a
    // copy of it is a copy, another message a new run's first packet.
    QTest::newRow("id 1, 64 deliveries back: out of the table, a copy of the run's first")
        << QStringList{"+1..65 a"} << 1 << QByteArray("a") << 65 << outdated;
    QTest::newRow("id 1, 64 deliveries back, another message: a run's first id")
        << QStringList{"+1..65 a"} << 1 << QByteArray("b") << 65 << newRun;

    QTest::newRow("the last id, another message") << QStringList{"+5 a"} << 5 << QByteArray("b") << 5 << newRun;
    // Another message under an id the run used, behind the last id heard: a
    // copy held back on the way, old up to 9 ids behind, else new.
    QTest::newRow("an id delivered 15 below, another message")
        << QStringList{"+5 a", "+20 a"} << 5 << QByteArray("b") << 20 << fresh;
    QTest::newRow("an id delivered 9 below, another message")
        << QStringList{"+11 a", "+20 a"} << 11 << QByteArray("b") << 20 << outdated;
    QTest::newRow("an id delivered 1 below, another message, among the first ids")
        << QStringList{"+2 a", "+3 a"} << 2 << QByteArray("b") << 3 << outdated;
    QTest::newRow("id 1 delivered 1 below, another message: a run's first id")
        << QStringList{"+1 a", "+2 a"} << 1 << QByteArray("b") << 2 << newRun;
    QTest::newRow("1 below, never delivered") << QStringList{"+5 a"} << 4 << QByteArray("b") << 5 << newRun;
    QTest::newRow("9 below, among the first ids of a run") << QStringList{"+10 a"} << 1 << QByteArray("b") << 10
                                                           << newRun;
    QTest::newRow("9 below, past the first ids of a run: old") << QStringList{"+20 a"} << 11 << QByteArray("b") << 20
                                                               << outdated;
    QTest::newRow("10 below") << QStringList{"+20 a"} << 10 << QByteArray("b") << 20 << fresh;
    QTest::newRow("9 below across the ids' wrap: old") << QStringList{"+3 a"} << 2147483641 << QByteArray("b") << 3
                                                       << outdated;
    QTest::newRow("10 below across the ids' wrap") << QStringList{"+3 a"} << 2147483640 << QByteArray("b") << 3
                                                   << fresh;
    QTest::newRow("the last id heard, for another station") << QStringList() << 7 << QByteArray("a") << 7 << newRun;

    QTest::newRow("new run: its last one again") << QStringList{"+5 a", "run", "+1 b"} << 1 << QByteArray("b") << 1
                                                 << repeat;
    // The earlier run's packets with their counters: a copy of one of them
    // carries its own.
    QTest::newRow("new run: the earlier run's last one again")
        << QStringList{"+5 a #4000", "run #7", "+1 b #8"} << 5 << QByteArray("a #4000") << 1 << outdated;
    QTest::newRow("new run: its next packet the same as the earlier run's under that id")
        << QStringList{"+1 a", "+2 b", "+3 c", "run", "+1 a"} << 2 << QByteArray("b") << 1 << fresh;
    QTest::newRow("new run: the earlier run's packet 2 ids ahead")
        << QStringList{"+1 a #4001", "+2 b #4002", "+3 c #4003", "run #0", "+1 a #1"} << 3 << QByteArray("c #4003")
        << 1 << outdated;
    QTest::newRow("new run: an earlier run's id with its own message")
        << QStringList{"+5 a", "run", "+1 b"} << 5 << QByteArray("c") << 1 << fresh;
    QTest::newRow("new run: its own id with another message")
        << QStringList{"+5 a", "run", "+1 b", "+2 b"} << 1 << QByteArray("c") << 2 << newRun;

    QTest::newRow("not taken: its next transmission") << QStringList{"+5 a", "-5 a"} << 5 << QByteArray("a") << 5
                                                      << fresh;
    QTest::newRow("not taken, then the one before again")
        << QStringList{"+5 a", "+6 a", "-6 a"} << 5 << QByteArray("a") << 6 << outdated;
    QTest::newRow("not taken, then taken: its next transmission")
        << QStringList{"+5 a", "-5 a", "+5 a"} << 5 << QByteArray("a") << 5 << repeat;
    QTest::newRow("not taken, another message under its id")
        << QStringList{"+5 a", "-5 a"} << 5 << QByteArray("b") << 5 << newRun;
    QTest::newRow("not taken, then the sender's next packet: a copy is old")
        << QStringList{"+5 a", "-5 a", "+6 a"} << 5 << QByteArray("a") << 6 << outdated;
    // A sender that started again sends what its earlier run could not hand
    // over: the same message under the same id is its new run's own.
    QTest::newRow("new run: an earlier run's id not taken, its message again")
        << QStringList{"+1 a", "+2 b", "+3 s", "-3 s", "run", "+1 c", "+2 d"} << 3 << QByteArray("s") << 2 << fresh;
    QTest::newRow("new run: its own packet not taken, then its next one: a copy is old")
        << QStringList{"+1 a", "run", "+1 c", "+2 s", "-2 s", "+3 d"} << 2 << QByteArray("s") << 3 << outdated;

    // A sheet its receiver could not store, declined at each of the 11
    // transmissions of 10 asks, takes one entry.
    QTest::newRow("a sheet declined 11 x 10 times, then a copy of an earlier sheet")
        << QStringList{"+1..20 a"} + declined(21, QStringLiteral("s"), 110) << 5 << QByteArray("a") << 21
        << outdated;
    QTest::newRow("63 delivered, one declined 11 x 10 times: the first still known")
        << QStringList{"+1..63 a"} + declined(64, QStringLiteral("s"), 110) << 1 << QByteArray("a") << 64
        << outdated;
    QTest::newRow("... that one taken and one more: 64 packets held, the first out, still the run's first")
        << QStringList{"+1..63 a"} + declined(64, QStringLiteral("s"), 110) + QStringList{"+64 s", "+65 a"} << 1
        << QByteArray("a") << 65 << outdated;
    QTest::newRow("... that one taken and one more: the second still known")
        << QStringList{"+1..63 a"} + declined(64, QStringLiteral("s"), 110) + QStringList{"+64 s", "+65 a"} << 2
        << QByteArray("a") << 65 << outdated;

    // Sheet 101 under key 101: its first copy (s1) given up, its second (s2)
    // delivered under a later id.
    QTest::newRow("the later copy under the next id") << QStringList{"+1..4 a", "+6 s2 101"} << 5
                                                      << QByteArray("s1 101") << 6 << outdated;
    QTest::newRow("the later copy declined") << QStringList{"+1..4 a", "+6 s2 101", "-6 s2 101"} << 5
                                             << QByteArray("s1 101") << 6 << outdated;
    QTest::newRow("the later copy, then others: the last id heard not delivered")
        << QStringList{"+6 s2 101", "+7..8 a 102"} << 5 << QByteArray("s1 101") << 12 << outdated;
    QTest::newRow("the later copy 60 deliveries back") << QStringList{"+6 s2 101", "+7..66 a"} << 5
                                                       << QByteArray("s1 101") << 66 << outdated;
    QTest::newRow("the later copy 64 deliveries back: out of the table, judged by its id")
        << QStringList{"+6 s2 101", "+7..70 a"} << 5 << QByteArray("s1 101") << 70 << fresh;
    QTest::newRow("across the ids' wrap, 12 behind") << QStringList{"+3 s2 101"} << 2147483640 << QByteArray("s1 101")
                                                     << 5 << outdated;

    QTest::newRow("no key: by its id") << QStringList{"+6 s2 101"} << 5 << QByteArray("s1") << 6 << newRun;
    QTest::newRow("a later packet about another sheet: by its id")
        << QStringList{"+6 s2 102"} << 5 << QByteArray("s1 101") << 6 << newRun;
    QTest::newRow("the same sheet before it, another after: by its id")
        << QStringList{"+3 s0 101", "+6 b 102"} << 5 << QByteArray("s1 101") << 6 << newRun;
    QTest::newRow("the same sheet 10 ids before it, another after: by its id")
        << QStringList{"+3 s0 101", "+14 b 102"} << 13 << QByteArray("s1 101") << 23 << fresh;
    QTest::newRow("not behind the last id heard") << QStringList{"+6 s2 101"} << 7 << QByteArray("s3 101") << 6
                                                  << fresh;
    QTest::newRow("the last id heard, for another station") << QStringList{"+6 s2 101"} << 7 << QByteArray("s3 101")
                                                            << 7 << newRun;
    QTest::newRow("the same sheet under an id past the last one heard")
        << QStringList{"+20 s2 101"} << 5 << QByteArray("s1 101") << 6 << newRun;
    QTest::newRow("the same sheet in an earlier run: by its id")
        << QStringList{"+6 s2 101", "run"} << 5 << QByteArray("s1 101") << 6 << newRun;
    QTest::newRow("the later copy once more") << QStringList{"+6 s2 101"} << 6 << QByteArray("s2 101") << 6
                                              << repeat;

    // A sender that started again, its start unheard, sends under ids of its
    // earlier run: its first one starts the new run, whatever its key; a
    // later one the current run holds with another message is taken for a
    // copy held back, which the run's ids have passed.
    QTest::newRow("new run unheard: its first id, which its earlier run delivered")
        << QStringList{"+1 a", "+2 b", "+3 s 101"} << 1 << QByteArray("n 101") << 3 << newRun;
    QTest::newRow("new run unheard: an id its earlier run delivered")
        << QStringList{"+1 a", "+2 b", "+3 s 101"} << 2 << QByteArray("n 101") << 3 << outdated;
    QTest::newRow("new run unheard: an id its earlier run declined")
        << QStringList{"+1 a", "+2 b", "-2 b", "+3 s 101"} << 2 << QByteArray("n 101") << 3 << newRun;
    // What the keys cost it: an id its earlier run sent to another station,
    // with the key of a packet that run delivered later, is taken for a
    // packet given up.
    QTest::newRow("new run unheard: an id not delivered, a later packet's key")
        << QStringList{"+1 a", "+3 s 101"} << 2 << QByteArray("n 101") << 3 << outdated;
    QTest::newRow("new run unheard: an id not delivered, no later packet's key")
        << QStringList{"+1 a", "+3 s 101"} << 2 << QByteArray("n 102") << 3 << newRun;
    QTest::newRow("new run unheard: 10 below, a later packet's key")
        << QStringList{"+1 a", "+12 s 101"} << 2 << QByteArray("n 101") << 12 << outdated;
    // A sender started again sends its sheets anew under its first ids: the
    // keys of its earlier run, which sent the same sheets under later ids,
    // say nothing of them, whatever the table still holds of that run.
    QTest::newRow("new run unheard: its first id 17 below, the earlier run's later packet's key")
        << QStringList{"=1..9 d", "+10 s 101", "+11..18 b 102"} << 1 << QByteArray("n 101") << 18 << newRun;
    QTest::newRow("new run unheard: its first id 99 below, the earlier run's later packet's key")
        << QStringList{"=1..36 d", "+37..91 a", "+92 s 101", "+93..100 b 102"} << 1 << QByteArray("n 101") << 100
        << newRun;
    // What the keys cost when the earlier run's first packet went unheard:
    // the new run's first packet is taken for that one, given up.
    QTest::newRow("new run unheard, the earlier run's first unheard: its first id 17 below, a later key")
        << QStringList{"+10 s 101", "+11..18 b 102"} << 1 << QByteArray("n 101") << 18 << outdated;
    QTest::newRow("new run unheard, the earlier run's first unheard: its first id 99 below, a later key")
        << QStringList{"+37..91 a", "+92 s 101", "+93..100 b 102"} << 1 << QByteArray("n 101") << 100 << outdated;
    QTest::newRow("new run announced: an id 88 below, the earlier run's later packet's key")
        << QStringList{"+92 s 101", "+93..100 b 102", "ping"} << 12 << QByteArray("n 101") << 100 << newRun;
    QTest::newRow("new run announced: an id 3 below, never delivered, past the first ids")
        << QStringList{"+20 a", "ping"} << 17 << QByteArray("b") << 20 << newRun;
    QTest::newRow("new run announced: a copy of an earlier packet is still a copy")
        << QStringList{"+5 a", "+6 b", "ping"} << 5 << QByteArray("a") << 6 << outdated;
    QTest::newRow("new run announced: the last one again") << QStringList{"+5 a", "ping"} << 5 << QByteArray("a")
                                                           << 5 << repeat;
    QTest::newRow("a ping, then a packet ahead") << QStringList{"+5 a", "ping"} << 6 << QByteArray("b") << 5
                                                 << fresh;
    // A new run's first packet may be its earlier run's first once more:
    // unannounced, its first transmission is taken for a copy held back on
    // the way, which starts nothing, and its next one (another counter) for
    // the sender's own.
    QTest::newRow("id 1 once more, unannounced: a copy") << QStringList{"+1 a", "+2..18 b"} << 1 << QByteArray("a")
                                                         << 18 << outdated;
    QTest::newRow("new run announced: its first packet the same as its earlier run's")
        << QStringList{"+1 a", "+2..18 b", "ping"} << 1 << QByteArray("a") << 18 << newRun;
    QTest::newRow("id 1 once more, then its next transmission")
        << QStringList{"+1 a", "+2..18 b", "~1 a @18 #5"} << 1 << QByteArray("a") << 18 << newRun;
    QTest::newRow("id 1 once more, then id 2 under another message")
        << QStringList{"+1 a", "+2..9 b", "~1 a @9 #5"} << 2 << QByteArray("n") << 9 << newRun;
    // Id 2 after that copy: the new run's second packet, its first sent
    // once only, unless it is the run's own id 2, kept beyond the table:
    // the same message, or, never heard, one its sender gave up.
    QTest::newRow("id 1 once more, then the run's id 2 once more, out of the table")
        << QStringList{"+1 a", "+2 b", "+3..80 c", "~1 a @80 #5"} << 2 << QByteArray("b") << 80 << outdated;
    QTest::newRow("id 1 once more, then id 2 under another message, out of the table")
        << QStringList{"+1 a", "+2 b", "+3..80 c", "~1 a @80 #5"} << 2 << QByteArray("n 101") << 80 << newRun;
    QTest::newRow("id 1 once more, then id 2 never heard, a later packet's key")
        << QStringList{"+1 a", "+3 s2 101", "+4..9 c", "~1 a @9 #5"} << 2 << QByteArray("s1 101") << 9
        << outdated;
    QTest::newRow("id 1 once more, then id 2 never heard, no later packet's key")
        << QStringList{"+1 a", "+3 s2 101", "+4..9 c", "~1 a @9 #5"} << 2 << QByteArray("n 102") << 9 << newRun;
    QTest::newRow("id 1 once more, then the run went on: a copy of id 2")
        << QStringList{"+1 a", "+2..9 b", "~1 a @9 #5", "~10 b @9"} << 2 << QByteArray("n") << 10
        << outdated;
    QTest::newRow("a ping, then the run went on: a packet 3 below past the first ids is old")
        << QStringList{"+20 a", "ping", "~21 a @20"} << 18 << QByteArray("b") << 21 << outdated;
    // The earlier run's copies held back on the way, arriving after the new
    // run's first packets: behind the new run's last id, under ids it used.
    QTest::newRow("new run's ids 1 to 9, the earlier run's copy under id 3")
        << QStringList{"+492 s 104", "+493..500 b 105", "run", "+1..9 n"} << 3 << QByteArray("old 104") << 9
        << outdated;
    QTest::newRow("new run's ids 1 to 9, the earlier run's copy under id 8")
        << QStringList{"+492 s 104", "+493..500 b 105", "run", "+1..9 n"} << 8 << QByteArray("old 104") << 9
        << outdated;
    // Once a packet of the new run was delivered, the earlier run's later
    // ids lie ahead of the last one heard.
    QTest::newRow("new run unheard, one of its packets delivered: the earlier run's keys ahead")
        << QStringList{"+1..10 a", "+40 s 101", "+15 n"} << 16 << QByteArray("n 101") << 15 << fresh;
}

void TestRecentPackets::verdict()
{
    QFETCH(QStringList, history);
    QFETCH(int, id);
    QFETCH(QByteArray, message);
    QFETCH(int, lastId);
    QFETCH(int, verdict);

    RecentPackets table;
    play(table, history);
    QCOMPARE(verdictOn(table, id, message, lastId), verdict);
}

void TestRecentPackets::whichRun_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("message");   // "message #counter"
    QTest::addColumn<int>("lastId");
    QTest::addColumn<int>("run");

    const int current = RecentPackets::CurrentRun;
    const int next = RecentPackets::NextRun;
    const int earlier = RecentPackets::EarlierRun;

    // The earlier run sent ids 1 to 5 to this station, its counter past
    // 4000; the sender started again, its start ping with counter 0 heard or
    // lost, and its new run's id 1 (another message) came with counter 1.
    const QStringList earlierRun{"+1 a #4001", "+2 b #4002", "+3 c #4003", "+4 d #4004", "+5 e #4005"};
    for (const bool ping : {true, false}) {
        const QStringList restarted = earlierRun + (ping ? QStringList{"ping #0"} : QStringList()) +
                                      QStringList{"~1 n #1 @5"};
        const char* start = ping ? "ping heard" : "ping lost";
        QTest::addRow("%s: its id 3, id 2 unheard, the earlier run's message under id 3", start)
            << restarted << 3 << QByteArray("c #3") << 1 << current;
        QTest::addRow("%s: the earlier run's copy of id 3", start) << restarted << 3 << QByteArray("c #4003") << 1
                                                                   << earlier;
        QTest::addRow("%s: its next id, the earlier run's message under it", start)
            << restarted << 2 << QByteArray("b #2") << 1 << current;
        QTest::addRow("%s: the earlier run's copy under the new run's next id", start)
            << restarted << 2 << QByteArray("b #4002") << 1 << earlier;
        QTest::addRow("%s: the earlier run's copy under the new run's last id", start)
            << restarted + QStringList{"~2 x #2 @1"} << 2 << QByteArray("b #4002") << 2 << earlier;
        QTest::addRow("%s: the earlier run's copy behind the new run's last id", start)
            << restarted + QStringList{"~2 x #2 @1", "~3 y #3 @2", "~4 z #4 @3"} << 3 << QByteArray("c #4003")
            << 4 << earlier;
        QTest::addRow("%s: the earlier run's copy 10 ids ahead", start)
            << earlierRun + QStringList{"+6..15 f #4010"} + (ping ? QStringList{"ping #0"} : QStringList())
                   + QStringList{"~1 n #1 @15"}
            << 11 << QByteArray("f #4010") << 1 << earlier;
    }
    const QStringList pinged = earlierRun + QStringList{"ping #0", "~1 n #1 @5"};
    // The run's count: its datagrams from its start on, each at most 1,024
    // ahead of the last one heard of it.
    QTest::newRow("1,024 counters ahead of the new run's last") << pinged << 3 << QByteArray("c #1025") << 1
                                                                << current;
    QTest::newRow("1,025 counters ahead of the new run's last") << pinged << 3 << QByteArray("c #1026") << 1
                                                                << earlier;
    QTest::newRow("the new run's count carried on by its datagrams")
        << pinged + QStringList{"~2 x #900 @1", "~3 y #1800 @2"} << 5 << QByteArray("e #2700") << 3 << current;
    // Its pings heard between its start ping and its first packet (a Chief
    // started again and idle for a while): its first packet came 2,000
    // counters after its start, and every counter between is its own.
    const QStringList idleAfterStart =
        earlierRun + QStringList{"ping #0", "heard #900", "heard #1800", "~1 n #2000 @5"};
    QTest::newRow("pings between its start and its first packet: the new run's")
        << idleAfterStart << 3 << QByteArray("c #2001") << 1 << current;
    QTest::newRow("pings between its start and its first packet: a counter in between")
        << idleAfterStart << 3 << QByteArray("c #1500") << 1 << current;
    QTest::newRow("pings between its start and its first packet: the earlier run's")
        << idleAfterStart << 3 << QByteArray("c #4003") << 1 << earlier;
    // Only the counters heard in small steps from the start ping count:
    // a packet far from them that started the run (the earlier run's, held
    // back on the way and unheard) leaves the count at the ping's.
    QTest::newRow("a far counter started the announced run: the earlier run's copy")
        << earlierRun + QStringList{"ping #0", "heard #900", "~3 q #4006 @5"} << 3 << QByteArray("c #4003") << 3
        << earlier;
    QTest::newRow("a counter behind the start ping's")
        << earlierRun + QStringList{"ping #100", "~1 n #101 @5"} << 3 << QByteArray("c #99") << 1 << earlier;
    QTest::newRow("its start ping unheard: counted from the packet that started it")
        << earlierRun + QStringList{"~1 n #100 @5"} << 3 << QByteArray("c #99") << 1 << earlier;
    QTest::newRow("counters around their wrap: the new run's")
        << earlierRun + QStringList{"ping #65534", "~1 n #65535 @5"} << 3 << QByteArray("c #2") << 1 << current;
    QTest::newRow("counters around their wrap: the earlier run's")
        << earlierRun + QStringList{"ping #65534", "~1 n #65535 @5"} << 3 << QByteArray("c #4003") << 1 << earlier;
    // A run that has sent more datagrams than its counter counts (hours of
    // acknowledgements and pings after its first packet) has sent every
    // counter: its datagram is its own, whatever counter it carries.
    QStringList wrapped = pinged;
    for (int sent = 1000; sent <= 75000; sent += 1000)
        wrapped << QStringLiteral("heard #%1").arg(sent % 65536);
    QTest::newRow("the new run counted past its counters' wrap")
        << wrapped << 3 << QByteArray("c #30000") << 1 << current;
    QTest::newRow("the new run counted up to its counters' wrap: the earlier run's")
        << pinged + wrapped.mid(pinged.size(), 60) << 3 << QByteArray("c #62000") << 1 << earlier;
    // Both runs counted from their start: the earlier run's datagram and
    // the new run's are alike, and the new run's is taken.
    QTest::newRow("both runs counted from 0: the same datagram")
        << QStringList{"+1 a #1", "+2 b #2", "+3 c #3", "ping #0", "~1 n #1 @3"} << 3 << QByteArray("c #3") << 1
        << current;
    // Before any restart, every copy is the current run's, whatever its counter.
    QTest::newRow("no restart: a copy of the run's packet") << earlierRun << 3 << QByteArray("c #4003") << 5
                                                            << current;
    QTest::newRow("no restart: a copy far from the run's counters") << earlierRun << 3 << QByteArray("c #20") << 5
                                                                    << current;
    // What starts the next run.
    QTest::newRow("id 1 behind, another message than the run's first") << earlierRun << 1 << QByteArray("n #1") << 5
                                                                       << next;
    QTest::newRow("a start ping, then a packet behind") << earlierRun + QStringList{"ping #0"} << 3
                                                        << QByteArray("x #1") << 5 << next;
    QTest::newRow("a start ping, then a copy of the current run's packet")
        << earlierRun + QStringList{"ping #0"} << 3 << QByteArray("c #4003") << 5 << current;
    QTest::newRow("a start ping, then a packet ahead") << earlierRun + QStringList{"ping #0"} << 6
                                                       << QByteArray("x #1") << 5 << current;
}

// Which run a packet belongs to: the current one, the next (its sender
// started again) or an earlier one (a copy held back on the way across the
// restart). A packet repeating what an earlier run sent is that run's only
// when its datagram counter lies outside the current run's count.
void TestRecentPackets::whichRun()
{
    QFETCH(QStringList, history);
    QFETCH(int, id);
    QFETCH(QByteArray, message);
    QFETCH(int, lastId);
    QFETCH(int, run);

    RecentPackets table;
    play(table, history);
    const RecentPackets::Packet packet = packetFor(id, message);
    QCOMPARE(int(table.runOf(packet, quint32(lastId))), run);
    // The verdict follows from the run: a new run's packet starts it, an
    // earlier run's is dropped.
    const RecentPackets::Verdict verdict = table.judge(packet, quint32(lastId));
    if (run == RecentPackets::NextRun)
        QCOMPARE(int(verdict), int(RecentPackets::NewRun));
    else if (run == RecentPackets::EarlierRun)
        QCOMPARE(int(verdict), int(RecentPackets::Outdated));
    else
        QVERIFY(verdict != RecentPackets::NewRun);
}

void TestRecentPackets::whichCopyWithinRun_data()
{
    QTest::addColumn<bool>("restarted");      // the run is a new one, after an earlier run's 40 packets
    QTest::addColumn<QStringList>("history"); // the run's own packets
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("lastId");          // the last id heard of the run
    QTest::addColumn<int>("verdict");

    const struct
    {
        const char* name;
        QStringList history;
        int id;
        const char* message;
        int lastId;
        int verdict;
    } rows[] = {
        {"the next id", {"+1..12 m #5"}, 13, "x #6", 12, fresh},
        {"ids lost between", {"+1..12 m #5"}, 20, "x #6", 12, fresh},
        {"its last packet once more", {"+1..12 m #5"}, 12, "m #6", 12, repeat},
        {"an earlier packet once more", {"+1..12 m #5"}, 11, "m #6", 12, outdated},
        {"9 behind, never delivered", {"+1..10 m #5", "+30 m #6"}, 21, "x #7", 30, outdated},
        {"10 behind, never delivered", {"+1..10 m #5", "+30 m #6"}, 20, "x #7", 30, fresh},
        {"9 behind, another message under a delivered id", {"+1..30 m #5"}, 21, "x #6", 30, outdated},
        {"9 behind across the ids' wrap", {"+3 m #5"}, 2147483641, "x #6", 3, outdated},
        {"10 behind across the ids' wrap", {"+3 m #5"}, 2147483640, "x #6", 3, fresh},
        {"declined, its next transmission", {"+1..12 m #5", "-12 m"}, 12, "m #6", 12, fresh},
        {"declined, the sender went on: a copy", {"+1..12 m #5", "-12 m", "+13 m #6"}, 12, "m #7", 13, outdated},
        {"given up: a later packet about the same", {"+1..20 m 102 #5", "+22 s2 101 #6"}, 21, "s1 101 #7", 22,
         outdated},
    };
    for (const auto& row : rows) {
        for (const bool restarted : {false, true}) {
            QTest::addRow("%s, %s", row.name, restarted ? "a new run" : "the first run")
                << restarted << row.history << row.id << QByteArray(row.message) << row.lastId << row.verdict;
        }
    }
}

// Which copy within its run a packet of the current run is: judged by its
// message and the run's own last id. A new run's packets are judged so
// whatever its earlier run sent under the same ids (here the same messages
// as the new run's, under ids 1 to 40, counted past 40000).
void TestRecentPackets::whichCopyWithinRun()
{
    QFETCH(bool, restarted);
    QFETCH(QStringList, history);
    QFETCH(int, id);
    QFETCH(QByteArray, message);
    QFETCH(int, lastId);
    QFETCH(int, verdict);

    RecentPackets table;
    if (restarted)
        play(table, QStringList{"+1..40 m #40000", "+2147483641 x #40001", "+2147483640 x #40002", "run #0"});
    play(table, history);
    const RecentPackets::Packet packet = packetFor(id, message);
    QCOMPARE(int(table.runOf(packet, quint32(lastId))), int(RecentPackets::CurrentRun));
    QCOMPARE(int(table.judge(packet, quint32(lastId))), verdict);
}

void TestRecentPackets::runOfAnotherStationsPacket_data()
{
    QTest::addColumn<QStringList>("history");
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("lastId");   // the last id heard from the sender
    QTest::addColumn<int>("verdict");


    QTest::newRow("id 1 behind") << QStringList() << 1 << QByteArray("x") << 18 << newRun;
    QTest::newRow("id 1, 499 behind") << QStringList{"+500 a"} << 1 << QByteArray("x") << 500 << newRun;
    QTest::newRow("id 1 at the last id heard") << QStringList() << 1 << QByteArray("x") << 1 << fresh;
    QTest::newRow("id 1, nothing heard before") << QStringList() << 1 << QByteArray("x") << 0 << fresh;
    QTest::newRow("id 1 after the ids' wrap") << QStringList() << 1 << QByteArray("x") << 2147483646 << fresh;
    QTest::newRow("id 2 behind") << QStringList() << 2 << QByteArray("x") << 18 << fresh;
    QTest::newRow("5 behind: old") << QStringList() << 13 << QByteArray("x") << 18 << outdated;
    QTest::newRow("a start ping, id 7 behind") << QStringList{"ping"} << 7 << QByteArray("x") << 18 << newRun;
    QTest::newRow("a start ping, id 17 behind") << QStringList{"ping"} << 483 << QByteArray("x") << 500 << newRun;
    QTest::newRow("a start ping, the next id") << QStringList{"ping"} << 19 << QByteArray("x") << 18 << fresh;
    QTest::newRow("a start ping, then a packet ahead: its run went on")
        << QStringList{"ping", "=19 y @18"} << 7 << QByteArray("x") << 19 << fresh;
    QTest::newRow("a start ping, then the last id again: still announced")
        << QStringList{"ping", "=18 y @18"} << 7 << QByteArray("x") << 18 << newRun;
    QTest::newRow("a start ping, then a copy behind: still announced")
        << QStringList{"+5 y", "+6 z", "ping", "=5 y @18"} << 7 << QByteArray("x") << 18 << newRun;
    QTest::newRow("a start ping, then its run started") << QStringList{"ping", "run"} << 7 << QByteArray("x") << 18
                                                        << fresh;
    QTest::newRow("a start ping, nothing heard before, then the first packet")
        << QStringList{"ping", "=1 y @0"} << 7 << QByteArray("x") << 18 << fresh;
    // What the sender sent to another station is known by its message too.
    QTest::newRow("its packet sent again under the last id") << QStringList{"=18 x"} << 18 << QByteArray("x") << 18
                                                             << repeat;
    QTest::newRow("a copy 12 behind") << QStringList{"=6 x", "=7..18 y"} << 6 << QByteArray("x") << 18 << outdated;
    QTest::newRow("a copy after a start ping") << QStringList{"=6 x", "=7..18 y", "ping"} << 6 << QByteArray("x")
                                               << 18 << outdated;
    // A copy of the run's first packet, held back on the way, starts nothing
    // (however far behind); sent again, with another counter, it starts the
    // sender's new run.
    QTest::newRow("a copy of id 1") << QStringList{"=1 x", "=2..18 y"} << 1 << QByteArray("x") << 18 << outdated;
    QTest::newRow("a copy of id 1, 100 behind") << QStringList{"=1 x", "=2..36 y", "+37..101 z"} << 1
                                                << QByteArray("x") << 101 << outdated;
    QTest::newRow("a copy of id 1, then a packet behind")
        << QStringList{"=1 x", "=2..18 y", "=1 x @18 #5"} << 7 << QByteArray("w") << 18 << fresh;
    QTest::newRow("a copy of id 1, then id 2 behind: the new run's second")
        << QStringList{"=1 x", "=2..18 y", "=1 x @18 #5"} << 2 << QByteArray("w") << 18 << newRun;
    QTest::newRow("a copy of id 1 far behind, then id 2: that copy is the new run's first")
        << QStringList{"=1 x", "=2..100 y", "=1 x @100 #5", "=2 w @100"} << 1 << QByteArray("x #9") << 2
        << outdated;
    QTest::newRow("a copy of id 1, then the same datagram once more")
        << QStringList{"=1 x", "=2..18 y", "=1 x @18 #5"} << 1 << QByteArray("x #5") << 18 << outdated;
    QTest::newRow("a copy of id 1, then it is sent again") << QStringList{"=1 x", "=2..18 y", "=1 x @18 #5"} << 1
                                                           << QByteArray("x #6") << 18 << newRun;
    QTest::newRow("a copy of id 1, the run going on, then another copy")
        << QStringList{"=1 x", "=2..18 y", "=1 x @18 #5", "=19 y @18"} << 1 << QByteArray("x #6") << 19 << outdated;
    QTest::newRow("id 1 with another message than the run's first") << QStringList{"=1 x", "=2..18 y"} << 1
                                                                     << QByteArray("w") << 18 << newRun;
    QTest::newRow("a start ping, then a copy of id 1") << QStringList{"=1 x", "=2..18 y", "ping"} << 1
                                                       << QByteArray("x") << 18 << newRun;
}

// Which run a packet of the sender for another station belongs to: its
// first id behind the last one heard with a message the run has not sent
// under it, or any packet behind it that is no copy and comes first after
// its start ping; a copy of what the run sent is followed no further.
void TestRecentPackets::runOfAnotherStationsPacket()
{
    QFETCH(QStringList, history);
    QFETCH(int, id);
    QFETCH(QByteArray, message);
    QFETCH(int, lastId);
    QFETCH(int, verdict);

    RecentPackets table;
    play(table, history);
    const QList<QByteArray> parts = message.split(' ');
    RecentPackets::Packet packet;
    packet.id = quint32(id);
    packet.digest = digestOf(parts.at(0));
    packet.counter = quint16(parts.value(1).mid(1).toUInt());
    packet.forUs = false;
    QCOMPARE(int(table.judge(packet, quint32(lastId))), verdict);
}

void TestRecentPackets::givenUpPacket_data()
{
    QTest::addColumn<int>("run");        // packets the sender sent, ids 1 to run
    QTest::addColumn<int>("behind");     // ids between the packet it gave up and its last one
    QTest::addColumn<bool>("declined");  // its receiver did not take it (else it never arrived)
    QTest::addColumn<int>("verdict");    // of a copy of it arriving after the last one

    const struct
    {
        int run;
        int behind;
        int lost;   // the verdict on a copy of a packet that never arrived
    } rows[] = {
        // Among the first ids of a run: it cannot be told from a new run's packet.
        {5, 1, newRun}, {5, 4, newRun}, {10, 1, newRun}, {10, 5, newRun}, {10, 9, newRun},
        {11, 1, outdated}, {11, 5, newRun}, {11, 9, newRun},
        {500, 1, outdated}, {500, 5, outdated}, {500, 9, outdated},
    };
    for (const auto& row : rows) {
        for (const bool declinedPacket : {false, true}) {
            QTest::addRow("run of %d, %d behind, %s", row.run, row.behind, declinedPacket ? "declined" : "lost")
                << row.run << row.behind << declinedPacket << (declinedPacket ? outdated : row.lost);
        }
    }
}

// A packet its sender gave up after its transmissions, arriving late over a
// slower path after the sender's later packets: one the receiver declined is
// known by its entry; one that never arrived is old unless its id lies among
// the first ids of a run.
void TestRecentPackets::givenUpPacket()
{
    QFETCH(int, run);
    QFETCH(int, behind);
    QFETCH(bool, declined);
    QFETCH(int, verdict);

    const int givenUp = run - behind;
    RecentPackets table;
    QStringList history;
    if (givenUp > 1)
        history << QStringLiteral("+1..%1 a").arg(givenUp - 1);
    if (declined)
        history << tst_recentpackets::declined(givenUp, QStringLiteral("old"), 11);
    play(table, history);
    if (declined) {
        // Until the sender gives it up, its transmissions are delivered again.
        QCOMPARE(verdictOn(table, givenUp, "old", givenUp), int(RecentPackets::New));
    }
    play(table, QStringList{QStringLiteral("+%1..%2 a").arg(givenUp + 1).arg(run)});
    QCOMPARE(verdictOn(table, givenUp, "old", run), verdict);
}

void TestRecentPackets::givenUpKeyedPacket_data()
{
    QTest::addColumn<int>("givenUp");     // the id of the packet its sender gave up: sheet 101's first copy
    QTest::addColumn<int>("behind");      // ids between it and the sender's last one
    QTest::addColumn<int>("laterAt");     // the id of the sheet's later copy
    QTest::addColumn<bool>("declined");   // its receiver did not take the later copy
    QTest::addColumn<int>("laterKey");    // the key of the later copy
    QTest::addColumn<int>("verdict");     // of the given-up packet arriving after the last one

    const struct
    {
        int givenUp;
        int behind;
        int byId;   // its verdict by its id alone
    } rows[] = {
        {2, 1, newRun}, {2, 5, newRun}, {2, 9, newRun}, {2, 10, fresh},
        {5, 1, newRun}, {5, 5, newRun}, {5, 9, newRun}, {5, 10, fresh},
        {9, 1, newRun}, {9, 5, newRun}, {9, 9, newRun}, {9, 10, fresh},
        {10, 1, outdated}, {10, 5, outdated}, {10, 9, outdated}, {10, 10, fresh},
        {500, 1, outdated}, {500, 5, outdated}, {500, 9, outdated}, {500, 10, fresh},
    };
    for (const auto& row : rows) {
        const int run = row.givenUp + row.behind;
        QList<int> laterIds{row.givenUp + 1};
        if (run != row.givenUp + 1)
            laterIds << run;
        for (const int laterAt : qAsConst(laterIds)) {
            for (const bool declined : {false, true}) {
                for (const int laterKey : {101, 103}) {
                    QTest::addRow("id %d, %d behind, later copy at %d, %s, key %d", row.givenUp, row.behind, laterAt,
                                  declined ? "declined" : "taken", laterKey)
                        << row.givenUp << row.behind << laterAt << declined << laterKey
                        << (laterKey == 101 ? outdated : row.byId);
                }
            }
        }
    }
}

// The sender delivered ids 1 to the one before the packet it gave up, then
// (that packet lost on every transmission) sheet 101's later copy and other
// packets up to its last one; the first transmission of the given-up packet,
// sheet 101's first copy, arrives after them. It is old when a later packet
// about the same sheet was delivered or declined, whatever its id; else its
// id alone decides, as for a packet without a key.
void TestRecentPackets::givenUpKeyedPacket()
{
    QFETCH(int, givenUp);
    QFETCH(int, behind);
    QFETCH(int, laterAt);
    QFETCH(bool, declined);
    QFETCH(int, laterKey);
    QFETCH(int, verdict);

    const int run = givenUp + behind;
    QStringList history;
    if (givenUp > 1)
        history << QStringLiteral("+1..%1 a 102").arg(givenUp - 1);
    for (int id = givenUp + 1; id <= run; ++id) {
        if (id != laterAt) {
            history << QStringLiteral("+%1 b 102").arg(id);
            continue;
        }
        history << QStringLiteral("+%1 second %2").arg(id).arg(laterKey);
        if (declined)
            history << QStringLiteral("-%1 second %2").arg(id).arg(laterKey);
    }
    RecentPackets table;
    play(table, history);
    QCOMPARE(verdictOn(table, givenUp, "first 101", run), verdict);
}

void TestRecentPackets::lateFirstCopyThenGivenUp_data()
{
    QTest::addColumn<QString>("copy");   // the late copy of id 1: "", "office" (for this station), "display"
    QTest::addColumn<int>("behind");     // ids between the given-up packet and the sender's last one

    for (const char* copy : {"", "office", "display"}) {
        for (const int behind : {1, 6, 9})
            QTest::addRow("copy of id 1 %s, %d behind", *copy ? copy : "none", behind) << QString::fromLatin1(copy)
                                                                                    << behind;
    }
}

// The sender's id 1 went to this station (jury names) or to a display, ids 2
// to 4 are sheets 102 to 104, id 5 is sheet 101's first copy, never heard
// (given up), id 6 its second copy, then other sheets up to the last id. A
// copy of the id-1 datagram held back on the way comes late: it is a copy,
// and starts no run; the given-up copy of sheet 101 after it is old.
void TestRecentPackets::lateFirstCopyThenGivenUp()
{
    QFETCH(QString, copy);
    QFETCH(int, behind);

    const int last = 5 + behind;
    const QString first = copy == QLatin1String("display") ? QStringLiteral("=1 show") : QStringLiteral("+1 names");
    QStringList history{first, "+2 s 103", "+3 s 104", "+4 s 105", "+6 second 102"};
    if (last > 6)
        history << QStringLiteral("+7..%1 s 106").arg(last);
    RecentPackets table;
    play(table, history);
    if (!copy.isEmpty()) {
        RecentPackets::Packet late;
        late.id = 1;
        late.digest = digestOf(copy == QLatin1String("display") ? "show" : "names");
        late.counter = 7;
        late.forUs = copy != QLatin1String("display");
        QCOMPARE(int(table.judge(late, quint32(last))), int(RecentPackets::Outdated));
        table.take(late, RecentPackets::Outdated, quint32(last));
    }
    QCOMPARE(verdictOn(table, 5, "first 102", last, 3), int(RecentPackets::Outdated));
}

void TestRecentPackets::givenUpFirstPacket_data()
{
    QTest::addColumn<bool>("taken");   // its receiver took a transmission of it before the sender gave it up
    QTest::addColumn<int>("lastId");   // the sender's last id when the held-back copy comes
    QTest::addColumn<QByteArray>("later");   // the sheet of id 2
    QTest::addColumn<int>("verdict");

    for (const bool taken : {true, false}) {
        for (const int last : {5, 20}) {
            QTest::addRow("%s, at %d", taken ? "taken" : "never taken", last)
                << taken << last << QByteArray("second 102") << int(RecentPackets::Outdated);
        }
    }
    // No later copy of the same sheet: the first packet of a new run, its
    // start ping lost.
    QTest::newRow("never taken, at 20, no later copy of its sheet")
        << false << 20 << QByteArray("other 103") << int(RecentPackets::NewRun);
}

// The sender's id 1 is sheet 101's first copy, given up (taken by the
// receiver, its acknowledgements lost, or never heard); id 2 is the sheet's
// second copy; the run goes on to the last id; then a transmission of id 1
// held back on the way arrives, announced by no start ping.
void TestRecentPackets::givenUpFirstPacket()
{
    QFETCH(bool, taken);
    QFETCH(int, lastId);
    QFETCH(QByteArray, later);
    QFETCH(int, verdict);

    QStringList history;
    if (taken)
        history << QStringLiteral("+1 first 102");
    history << QStringLiteral("+2 %1").arg(QString::fromLatin1(later)) << QStringLiteral("+3..%1 s 104").arg(lastId);
    RecentPackets table;
    play(table, history);
    QCOMPARE(verdictOn(table, 1, "first 102", lastId, 9), verdict);
}

void TestRecentPackets::restartedSendersFirstPacket_data()
{
    QTest::addColumn<int>("earlier");    // the earlier run's packets: sheet 101 first and second version, then others
    QTest::addColumn<bool>("ping");      // the new run's start ping was heard
    QTest::addColumn<bool>("older");     // its first packet is sheet 101's first version, else a new sheet
    QTest::addColumn<int>("storedAt");   // the transmission of it that is delivered and taken

    for (const int earlier : {5, 30, 100}) {
        for (const bool ping : {true, false}) {
            for (const bool older : {false, true}) {
                // Out of order (a new run's first packet), the receiver takes
                // no copy it replaced; the next transmission is in order.
                const int storedAt = older ? (ping ? 2 : 3) : 1;
                QTest::addRow("earlier run of %d, ping %s, %s", earlier, ping ? "sent" : "lost",
                              older ? "an earlier version" : "a new sheet")
                    << earlier << ping << older << storedAt;
            }
        }
    }
}

// A sender started again sends its first packet until it is taken: each
// transmission judged by the table and, delivered, taken by the receiver
// unless it is an older copy out of order (the sheet's first version, which
// the receiver replaced by its second). The new run's packet is judged by
// the new run, never by the earlier run's entry under its id: it is taken
// on its first transmission in order at the latest.
void TestRecentPackets::restartedSendersFirstPacket()
{
    QFETCH(int, earlier);
    QFETCH(bool, ping);
    QFETCH(bool, older);
    QFETCH(int, storedAt);

    RecentPackets table;
    play(table, QStringList{"+1 v1 102", "+2 v2 102", QStringLiteral("+3..%1 s 103").arg(earlier)});
    if (ping)
        table.announceRun(0);
    RecentPackets::Packet packet;
    packet.id = 1;
    packet.digest = digestOf(older ? "v1" : "new");
    packet.key = older ? 102 : 106;
    quint32 lastId = quint32(earlier);
    int stored = 0;
    for (int transmission = 1; transmission <= 11 && stored == 0; ++transmission) {
        packet.counter = quint16(100 + transmission);
        const RecentPackets::Verdict verdict = table.judge(packet, lastId);
        table.take(packet, verdict, lastId);
        if (verdict == RecentPackets::Outdated || verdict == RecentPackets::Repeat)
            continue;
        const bool outOfOrder =
            verdict == RecentPackets::NewRun || RecentPackets::distance(packet.id, lastId).behind();
        lastId = packet.id;
        if (older && outOfOrder)
            table.forget(packet.id, packet.digest);
        else
            stored = transmission;
    }
    QCOMPARE(stored, storedAt);
}

void TestRecentPackets::startPing_data()
{
    QTest::addColumn<qint64>("lastPingMs");    // the last ping heard, its own time (-1: none)
    QTest::addColumn<int>("lastCounter");      // the counter of the sender's last datagram heard (-1: none)
    QTest::addColumn<qint64>("sentMs");        // the ping's own time
    QTest::addColumn<int>("counter");          // its counter
    QTest::addColumn<bool>("starts");

    QTest::newRow("the first ping heard") << qint64(-1) << -1 << qint64(1000) << 0 << true;
    QTest::newRow("later, its counter from 0 again") << qint64(1000) << 500 << qint64(2000) << 0 << true;
    QTest::newRow("later, 3 ahead: the running sender's") << qint64(1000) << 500 << qint64(2000) << 503 << false;
    QTest::newRow("later, 1024 ahead") << qint64(1000) << 500 << qint64(2000) << 1524 << false;
    QTest::newRow("later, 1025 ahead") << qint64(1000) << 500 << qint64(2000) << 1525 << true;
    QTest::newRow("later, 6 ahead across the counter's wrap")
        << qint64(1000) << 65533 << qint64(2000) << 3 << false;
    QTest::newRow("the same ping over another path") << qint64(1000) << 0 << qint64(1000) << 0 << false;
    QTest::newRow("an earlier ping, late, its counter from 0") << qint64(2000) << 500 << qint64(1000) << 0
                                                               << false;
}

// Which ping of the sender is its start ping, announcing its new run: one
// stamped later than the last heard whose counter counts anew.
void TestRecentPackets::startPing()
{
    QFETCH(qint64, lastPingMs);
    QFETCH(int, lastCounter);
    QFETCH(qint64, sentMs);
    QFETCH(int, counter);
    QFETCH(bool, starts);

    RecentPackets table;
    if (lastPingMs >= 0) {
        table.pinged(quint64(lastPingMs), 0);
        table.startRun(0);
    }
    if (lastCounter >= 0)
        table.heardCounter(quint16(lastCounter));
    QCOMPARE(table.pinged(quint64(sentMs), quint16(counter)), starts);
    QCOMPARE(table.runAnnounced(), starts);
}

void TestRecentPackets::digest_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("same");

    const QByteArray sheet(1024, '\x11');
    QByteArray changed = sheet;
    changed[700] = '\x12';
    QTest::newRow("the same bytes") << sheet << QByteArray(sheet.constData(), sheet.size()) << true;
    QTest::newRow("one byte changed") << sheet << changed << false;
    QTest::newRow("a zero byte more") << QByteArray("AB") << QByteArray("AB\0", 3) << false;
    QTest::newRow("empty") << QByteArray() << QByteArray() << true;
}

void TestRecentPackets::digest()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, same);

    QCOMPARE(digestOf(first) == digestOf(second), same);
}

JORV_TEST_MAIN(TestRecentPackets)

} // namespace tst_recentpackets
#include "tst_recentpackets.moc"
