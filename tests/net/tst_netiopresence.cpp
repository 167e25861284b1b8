// Station presence: the station table filled by pings and pongs, emptied by
// shutdowns and silence, taking an own address, and the warnings about a
// second station with the own address and stations of another version.
#include "eventwatch.h"
#include "lanfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_netiopresence {

namespace {

// Expected text of the duplicate warning, compared character by character. The invisible
// characters around %1 are the Unicode first strong isolate and pop directional isolate, which
// keep the direction of a host name from reordering the text around it. Whoever fills %1 must pass
// the name as the warning shows it, so already escaped for HTML.
const QString duplicateWarning = QStringLiteral(
    "<b>duplicated Application</b><br><br>Das gleiche Programm läuft auch auf dem Rechner Namens '<b>\u2068%1\u2069</b>'!");

// The sweep test moves the clock after the transport is built and expects it to follow, so the
// option carries a function to ask for the time and not a time value. Declare the clock before the
// transport, so that it is destroyed after it.
TransportOptions withClock(const FakeClock& clock)
{
    TransportOptions options;
    options.clock = clock.function();
    return options;
}

} // namespace

// Qt Test runs the private slots as test functions and takes the rows for a function from the slot
// of the same name ending in _data. Because the class is declared in a source file, the moc output
// has to be included at the end.
class TestNetIoPresence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoStationsFindEachOther();
    void stationSweep_data();
    void stationSweep();
    void shutdown_data();
    void shutdown();
    void statisticsFromUnknownStation();
    void setApp_data();
    void setApp();
    void duplicateAddress_data();
    void duplicateAddress();
    void versionConflict();
    void receiveQueueStaysFull();
};

// Qt Test calls this before the other slots; a failure or skip in here keeps the test functions
// from running.
void TestNetIoPresence::initTestCase()
{
    REQUIRE_PRIVATE_NETWORK();
}

void TestNetIoPresence::twoStationsFindEachOther()
{
    DebugLog log;
    TransportOptions a;
    a.hostName = QStringLiteral("HOST-A");
    auto stationA = makeTransport(a);
    TransportEvents eventsA(*stationA);
    TransportOptions b;
    b.hostName = QStringLiteral("HOST-B");
    b.type = AppChief;
    b.area = 2;
    auto stationB = makeTransport(b);
    TransportEvents eventsB(*stationB);

    // Four conditions, because a station also lists itself. That is why the tables and the added
    // events below are expected to hold two entries, not one.
    QTRY_VERIFY(stationOf(*stationA, "HOST-B") && stationOf(*stationB, "HOST-A") && stationOf(*stationA, "HOST-A")
                && stationOf(*stationB, "HOST-B"));
    // Each answers a later ping of the other: once the answers are on the
    // wire and read, a later pong has had its chance to add somebody again.
    RawStation wire;
    // A pong carries the host name of the station whose ping it answers, so sender and payload
    // together tell who answered whom.
    const auto answered = [&wire](const QByteArray& host, const QByteArray& pinger) {
        for (const Heard& pong : wire.heardFrom(host, PacketPong)) {
            if (TestDatagram::readPong(pong.payload()).hostName == pinger)
                return true;
        }
        return false;
    };
    // Sent only once the wire station exists, since it can hear nothing that went out before it
    // was there.
    stationA->ping();
    stationB->ping();
    QTRY_VERIFY(answered("HOST-A", "HOST-B") && answered("HOST-B", "HOST-A"));
    // That the wire station heard the pongs does not mean both transports have handled them, so
    // the queued work runs before anything is counted.
    QVERIFY(runQueued() > 0);

    QCOMPARE(stationA->stationTable().size(), 2);
    QCOMPARE(stationB->stationTable().size(), 2);
    for (TransportEvents* events : {&eventsA, &eventsB}) {
        // The extra round of pings and pongs must not announce a known station again: one event
        // for the station itself and one for the other.
        QCOMPARE(events->added.size(), 2);
        QCOMPARE(events->addedCount("HOST-A"), 1);
        QCOMPARE(events->addedCount("HOST-B"), 1);
    }
    QCOMPARE(stationOf(*stationA, "HOST-B")->addr, VeltoAddress(AppChief, 2, 0));
    QCOMPARE(stationOf(*stationB, "HOST-A")->addr, VeltoAddress(AppNetMon, 0, 0));
    // Sub 7 differs from the sub 0 that HOST-B uses and is still found, while another area is not:
    // for a chief the area decides.
    const VeltoAddress chiefOfArea2(AppChief, 2, 7);
    const VeltoAddress chiefOfArea3(AppChief, 3, 0);
    QVERIFY(stationA->hasStation(&chiefOfArea2));
    QVERIFY(!stationA->hasStation(&chiefOfArea3));

    // Going away, a station says so: the other one drops it at once.
    stationB.reset();
    QTRY_COMPARE(eventsA.lostCount("HOST-B"), 1);
    QVERIFY(!stationOf(*stationA, "HOST-B"));
}

void TestNetIoPresence::stationSweep_data()
{
    QTest::addColumn<qint64>("firstContactMs");   // after FakeClock::start
    QTest::addColumn<int>("heardAfterS");         // a pong that long after first contact; -1 none
    QTest::addColumn<qint64>("tickMs");
    QTest::addColumn<bool>("lost");

    // The limit lies between 25 and 26 seconds: an age of 25 keeps the station, 26 removes it.
    QTest::newRow("first contact 25 s before stays") << qint64(0) << -1 << qint64(25000) << false;
    QTest::newRow("first contact 26 s before goes") << qint64(0) << -1 << qint64(26000) << true;
    // Age is the difference of whole seconds, not of milliseconds: 999 ms lies in second 0 and
    // 26001 ms in second 26, which gives 26 although only 25.002 s went by.
    QTest::newRow("25.002 s across second boundaries counts 26") << qint64(999) << -1 << qint64(26001) << true;
    QTest::newRow("heard 25 s before stays") << qint64(0) << 10 << qint64(35000) << false;
    QTest::newRow("heard 26 s before goes") << qint64(0) << 10 << qint64(36000) << true;
    // The last pong counts, not the first contact: 45999 ms lies in second 45, 25 after the pong
    // at second 20, so the station stays although its first contact is 45 seconds old.
    QTest::newRow("heard late, first contact old") << qint64(0) << 20 << qint64(45999) << false;
}

// Ages a station by setting the fake clock, so no row has to wait. The tick is measured from
// FakeClock::start, not from the first contact, and each clock change comes after the previous
// datagram was seen in the table.
void TestNetIoPresence::stationSweep()
{
    QFETCH(qint64, firstContactMs);
    QFETCH(int, heardAfterS);
    QFETCH(qint64, tickMs);
    QFETCH(bool, lost);

    DebugLog log;
    FakeClock clock;
    clock.set(FakeClock::start + firstContactMs);
    auto io = makeTransport(withClock(clock));
    TransportEvents events(*io);
    RawStation peer;

    peer.send(pingFrom("PEER"));
    QTRY_VERIFY(stationOf(*io, "PEER"));
    // A ping sets only updateTime; heardTime stays 0 until a pong arrives. The rows without a pong
    // therefore test the age taken from the first contact.
    QCOMPARE(stationOf(*io, "PEER")->updateTime, clock.seconds());
    QCOMPARE(stationOf(*io, "PEER")->heardTime, qint64(0));
    if (heardAfterS >= 0) {
        clock.set(FakeClock::start + firstContactMs + heardAfterS * 1000);
        peer.send(pongFrom("PEER"));
        // Wait until the pong is recorded before moving the clock on, or it would be stamped with
        // the tick time and the station would look freshly heard.
        QTRY_COMPARE(stationOf(*io, "PEER")->heardTime, clock.seconds());
    }

    clock.set(FakeClock::start + tickMs);
    io->checkAlive();
    QCOMPARE(events.lostCount("PEER"), lost ? 1 : 0);
    QCOMPARE(stationOf(*io, "PEER") == nullptr, lost);
    // A second sweep at the same time must not report the station again, nor drop one that the
    // first sweep kept.
    io->checkAlive();
    QCOMPARE(events.lostCount("PEER"), lost ? 1 : 0);
    if (lost)
        QCOMPARE(events.lost.last().addr, VeltoAddress(AppNetMon, 0, 0));
}

void TestNetIoPresence::shutdown_data()
{
    QTest::addColumn<bool>("known");
    QTest::newRow("known station") << true;
    QTest::newRow("unknown station") << false;
}

void TestNetIoPresence::shutdown()
{
    QFETCH(bool, known);
    DebugLog log;
    auto io = makeTransport();
    TransportEvents events(*io);
    RawStation peer;
    if (known) {
        peer.send(pingFrom("PEER", AppJury, 1, 2));
        QTRY_VERIFY(stationOf(*io, "PEER"));
    }
    // Settling adds a marker station to the table, so the size is taken after this call and the
    // later settle accounts for exactly one more entry.
    QVERIFY(settle(*io, peer));
    const int tableSize = io->stationTable().size();

    // Sent twice so that the second always meets a station that is not in the table: it is logged
    // like the first but must not raise another lost event.
    peer.send(TestDatagram::write(stationHeader(PacketShutdown, AppJury, 1, 2, "PEER")));
    peer.send(TestDatagram::write(stationHeader(PacketShutdown, AppJury, 1, 2, "PEER")));
    QVERIFY(settle(*io, peer));

    QCOMPARE(events.lostCount("PEER"), known ? 1 : 0);
    QCOMPARE(events.addedCount("PEER"), known ? 1 : 0);
    QVERIFY(!stationOf(*io, "PEER"));
    // With a known station the size stays the same (one marker more, PEER less); with an unknown
    // one it grows by one.
    QCOMPARE(io->stationTable().size(), tableSize + 1 - (known ? 1 : 0));   // the marker came, PEER went
    QCOMPARE(log.count(QStringLiteral("GOT SHUTDOWN!!!")), 2);
}

// Statistics are passed on together with the sender's address even if the sender is not in the
// table, and unlike a ping they do not enter it there.
void TestNetIoPresence::statisticsFromUnknownStation()
{
    DebugLog log;
    auto io = makeTransport();
    TransportEvents events(*io);
    RawStation peer;

    // The two entries fill different fields, and the second has key 0, so a mixed-up field, a
    // swapped order or a dropped zero key would show.
    TestDatagram::StatEntry first;
    first.key = 0x1200;
    first.sent = 4;
    first.ackDelaySum = 1000;
    first.pongs = 12;
    TestDatagram::StatEntry second;
    second.key = 0;
    second.ackDelayMax = 345;
    peer.send(stationHeader(PacketStatistic, AppChief, 1, 0, "STATS"),
              TestDatagram::statisticsPayload({first, second}));
    // The checks below include that something did not happen, which means nothing until the
    // datagram has surely been handled.
    QVERIFY(settle(*io, peer));

    QCOMPARE(events.statistics.size(), 1);
    const NetStatisticList& list = events.statistics.first().first;
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).key, quint32(0x1200));
    QCOMPARE(list.at(0).sent, quint16(4));
    QCOMPARE(list.at(0).ackDelaySum, quint32(1000));
    QCOMPARE(list.at(0).pongs, quint16(12));
    QCOMPARE(list.at(1).key, quint32(0));
    QCOMPARE(list.at(1).ackDelayMax, quint16(345));
    QCOMPARE(events.statistics.first().second, VeltoAddress(AppChief, 1, 0));
    QVERIFY(!stationOf(*io, "STATS"));
    QCOMPARE(events.addedCount("STATS"), 0);
}

// In each row taken is the expected result of setApp, onWire tells whether the change is announced
// to the others, and interval is the heartbeat expected afterwards.
void TestNetIoPresence::setApp_data()
{
    QTest::addColumn<QByteArray>("holderHost");   // a station holding an address; empty: none
    QTest::addColumn<int>("holderType");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("onWire");
    QTest::addColumn<int>("interval");

    QTest::newRow("office address held by another host")
        << QByteArray("OTHER-PC") << int(AppDuvuv) << int(AppDuvuv) << 0 << false << false << 5000;
    // The own host name does not excuse the record: STATION-A listed under the wanted address
    // blocks it just as a foreign host does.
    QTest::newRow("office address held by a stale record of the own host")
        << QByteArray("STATION-A") << int(AppDuvuv) << int(AppDuvuv) << 0 << false << false << 5000;
    // Asking for the address already held succeeds and still signals an own change, but sends
    // neither shutdown nor ping.
    QTest::newRow("the current address") << QByteArray() << 0 << int(AppNetMon) << 0 << true << false << 5000;
    // The only row where the heartbeat changes, from 5000 to 6500 ms; a refused change to the same
    // type leaves it at 5000.
    QTest::newRow("a free address") << QByteArray() << 0 << int(AppDuvuv) << 0 << true << true << 6500;
    QTest::newRow("a monitor address is never refused")
        << QByteArray("OTHER-PC") << int(AppNetMon) << int(AppNetMon) << 1 << true << true << 5000;
}

void TestNetIoPresence::setApp()
{
    QFETCH(QByteArray, holderHost);
    QFETCH(int, holderType);
    QFETCH(int, type);
    QFETCH(int, sub);
    QFETCH(bool, taken);
    QFETCH(bool, onWire);
    QFETCH(int, interval);

    DebugLog log;
    auto io = makeTransport();
    TransportEvents events(*io);
    RawStation peer;
    if (!holderHost.isEmpty()) {
        peer.send(pingFrom(holderHost, holderType, 0, sub));
        // Match address and host together: in the stale record row the host STATION-A is also the
        // transport's own, so a search by host alone could find the wrong entry.
        QTRY_VERIFY(std::any_of(io->stationTable().cbegin(), io->stationTable().cend(), [&](const AppLocation& app) {
            return app.addr == VeltoAddress(holderType, 0, sub) && app.hostNameText().toUtf8() == holderHost;
        }));
    }
    QVERIFY(settle(*io, peer));
    // Forget the traffic so far, so that what is heard from here on belongs to the call of setApp.
    peer.clear();

    QCOMPARE(io->setApp(type, 0, sub), taken);
    QVERIFY(heardUpToNow(*io, peer, "STATION-A"));   // whatever the change queued went out

    VeltoAddress own;
    io->getOwnAddress(&own);
    // A refusal leaves the station at its starting address, with no change signalled and one
    // warning that names the holder.
    QCOMPARE(own, taken ? VeltoAddress(type, 0, sub) : VeltoAddress(AppNetMon, 0, 0));
    QCOMPARE(io->heartbeatIntervalMs(), interval);
    QCOMPARE(events.ownChanges.size(), taken ? 1 : 0);
    if (taken)
        QCOMPARE(events.ownChanges.first(), VeltoAddress(type, 0, sub));
    QCOMPARE(events.warnings, taken ? QStringList() : QStringList{duplicateWarning.arg(QString::fromUtf8(holderHost))});

    QList<Heard> sent;
    // Only shutdowns and pings announce a change of address; other packets of the station are left
    // out of the count.
    for (const Heard& heard : peer.heardFrom("STATION-A")) {
        if (heard.kind() == PacketShutdown || heard.kind() == PacketPing)
            sent.append(heard);
    }
    QVERIFY(!sent.isEmpty() && sent.last().kind() == PacketPing);
    sent.removeLast();   // the ping that showed everything before was heard
    if (!onWire) {
        QCOMPARE(sent.size(), 0);
        return;
    }
    // Order matters: first a shutdown without payload under the old address, so the others drop
    // it, then a ping under the new one.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).kind(), int(PacketShutdown));
    QCOMPARE(int(sent.at(0).header().senderType), int(AppNetMon));
    QCOMPARE(int(sent.at(0).header().senderSub), 0);
    QCOMPARE(int(sent.at(0).header().length), 0);
    QCOMPARE(sent.at(1).kind(), int(PacketPing));
    QCOMPARE(int(sent.at(1).header().senderType), type);
    QCOMPARE(int(sent.at(1).header().senderSub), sub);
}

void TestNetIoPresence::duplicateAddress_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("area");
    QTest::addColumn<QByteArray>("otherHost");
    QTest::addColumn<QString>("shownHost");   // empty: no warning

    QTest::newRow("office") << int(AppDuvuv) << 0 << QByteArray("OTHER-PC") << QStringLiteral("OTHER-PC");
    QTest::newRow("chief of area 2") << int(AppChief) << 2 << QByteArray("OTHER-PC") << QStringLiteral("OTHER-PC");
    // The warning is rich text, so the host name must appear escaped; the debug line keeps the
    // name as it came.
    QTest::newRow("host name shown as text") << int(AppDuvuv) << 0 << QByteArray("A&B<i>")
                                             << QStringLiteral("A&amp;B&lt;i&gt;");
    // Several monitors or information terminals may share an address, so these rows expect neither
    // a warning nor a debug line.
    QTest::newRow("monitor") << int(AppNetMon) << 0 << QByteArray("OTHER-PC") << QString();
    QTest::newRow("information terminal") << int(AppInfoTerm) << 1 << QByteArray("OTHER-PC") << QString();
}

void TestNetIoPresence::duplicateAddress()
{
    QFETCH(int, type);
    QFETCH(int, area);
    QFETCH(QByteArray, otherHost);
    QFETCH(QString, shownHost);

    DebugLog log;
    TransportOptions options;
    options.type = type;
    options.area = area;
    auto io = makeTransport(options);
    TransportEvents events(*io);
    RawStation peer;
    const QString debugLine = QStringLiteral("duplicated Application at host '%1'").arg(QString::fromUtf8(otherHost));

    // Two equal pongs give two debug lines but one warning, because a warning that is still open
    // is not raised again.
    peer.send(pongFrom(otherHost, type, area, 0));
    peer.send(pongFrom(otherHost, type, area, 0));
    // A pong of this station itself (the own host) never warns.
    peer.send(pongFrom("STATION-A", type, area, 0));
    QVERIFY(settle(*io, peer));

    if (shownHost.isEmpty()) {
        QCOMPARE(events.warnings.size(), 0);
        QCOMPARE(log.count(debugLine), 0);
        return;
    }
    const QString text = duplicateWarning.arg(shownHost);
    QCOMPARE(events.warnings, QStringList{text});
    QCOMPARE(log.count(debugLine), 2);

    // The text identifies the warning. Once it is reported closed, the next pong from the same
    // host raises it again, making two warnings and three debug lines.
    io->warningClosed(text);
    peer.send(pongFrom(otherHost, type, area, 0));
    QVERIFY(settle(*io, peer));
    QCOMPARE(events.warnings, QStringList({text, text}));
    QCOMPARE(log.count(debugLine), 3);
}

void TestNetIoPresence::versionConflict()
{
    DebugLog log;
    auto io = makeTransport();   // its socket opens the window: 10 ticks
    TransportEvents events(*io);
    RawStation peer;

    // Versions 11 and 13 lie on either side of the station's own, as the expected text calls one
    // older and the other newer. PC1 sends twice but is listed once, and PC3 sends only a ping,
    // which does not put it on the list.
    TestHeader older = stationHeader(PacketPong, AppChief, 2, 0, "PC1");
    older.version = 11;
    TestHeader newer = stationHeader(PacketPong, AppAnzeige, 1, 0, "PC2");
    newer.version = 13;
    TestHeader olderPing = stationHeader(PacketPing, AppJury, 1, 1, "PC3");
    olderPing.version = 11;
    const QByteArray ping = TestDatagram::pingPayload(1, 2, "X");
    const QByteArray pong = TestDatagram::pongPayload(ping, 0);
    peer.send(older, pong);
    peer.send(newer, pong);
    peer.send(older, pong);
    peer.send(olderPing, ping);
    QVERIFY(settle(*io, peer));
    // A station of another version never enters the table, whether it sent a ping or a pong.
    QVERIFY(!stationOf(*io, "PC1") && !stationOf(*io, "PC2") && !stationOf(*io, "PC3"));

    // Nine ticks stay silent; the tenth closes the window and reports all collected stations in
    // one warning, in the order they were heard.
    for (int tick = 1; tick < 10; ++tick)
        io->checkAlive();
    QCOMPARE(events.warnings.size(), 0);
    io->checkAlive();
    QCOMPARE(events.warnings,
             QStringList{QStringLiteral("<b>Versions Konflikt!</b><br><br>Folgende Rechner verwenden eine andere, "
                                        "inkompatible Softwareversion:<br><br>"
                                        "FL=2 Chief (\u2068PC1\u2069)  <b>&auml;ltere</b> Version<br>"
                                        "FL=1 Anzeige (\u2068PC2\u2069)  <b>neuere</b> Version<br>")});

    // The window is closed: later pongs of another version are not collected.
    TestHeader late = stationHeader(PacketPong, AppChief, 3, 0, "PC4");
    late.version = 11;
    peer.send(late, pong);
    QVERIFY(settle(*io, peer));
    // Twelve ticks are more than a full window of ten, so a pong that had opened a new one would
    // have been reported by now.
    for (int tick = 0; tick < 12; ++tick)
        io->checkAlive();
    QCOMPARE(events.warnings.size(), 1);
}

void TestNetIoPresence::receiveQueueStaysFull()
{
    DebugLog log;
    auto io = makeTransport();
    TransportEvents events(*io);
    RawStation peer;
    // Start with an empty socket, so that the datagram sent next is the one the ticks find.
    QVERIFY(settle(*io, peer));

    // Nothing is read while the event loop does not run: every tick finds a
    // datagram waiting.
    peer.send(pingFrom("BUSY"));
    // The message comes at the twentieth busy tick in a row, so 19 must stay silent. Nothing in
    // this loop may run the event loop, or the datagram would be read and the count would end.
    for (int tick = 1; tick <= 19; ++tick)
        io->checkAlive();
    QCOMPARE(events.textMessages.size(), 0);
    io->checkAlive();
    QCOMPARE(events.textMessages,
             QStringList{QStringLiteral(
                 "Es scheint Probleme mit dem Netzwerk zu geben.<br><b>Die Empfangsqueue ist permanent voll!</b>")});
    // Every busy tick writes its own debug line, also the 19 before the message.
    QCOMPARE(linesStartingWith(log.lines(), QStringLiteral("checkMoniSocket: ")), 20);

    // The queued reads empty the socket; an idle tick starts the count again.
    QTRY_VERIFY(stationOf(*io, "BUSY"));
    // This tick finds the socket empty and must come before the next datagram is sent; otherwise
    // the ticks below would carry on the old count.
    io->checkAlive();
    peer.send(pingFrom("BUSY-2"));
    for (int tick = 1; tick <= 19; ++tick)
        io->checkAlive();
    QCOMPARE(events.textMessages.size(), 1);
}

JORV_TEST_MAIN(TestNetIoPresence)

} // namespace tst_netiopresence
#include "tst_netiopresence.moc"
