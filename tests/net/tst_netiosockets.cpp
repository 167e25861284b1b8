// The transport's sockets on loopback and on a second interface (a veth pair
// of the test's own namespace): binding and the group, an interface going down
// and up, the firewall warning, the network bugfix option and failed writes.
#include "eventwatch.h"
#include "lanfixture.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QUdpSocket>
#include <QtTest>
#include "testmain.h"

namespace tst_netiosockets {

namespace {

// The whole text is compared as one string in firewallWarning, so a change of a single word, tag
// or line break in the program's warning makes that test fail.
const QString firewallText = QStringLiteral(
    "Keine Daten über das externe Netzwerk!<br> Entweder ist ein <b>FIREWALL AKTIV</b> oder die "
    "<b>Netzwerkverbindung ist unterbrochen</b>! <br><br>Bitte deaktivieren sie den Firewall bzw. prüfen "
    "das Netzwerk!<br><br>Die Netzwerkverbindung wird jetzt neu initialisiert...<br><b>Sollte das Problem "
    "bestehen bleiben, starten Sie dieses Program neu!</b>");

// Serves in two roles: as the interfaces a transport is opened on, and in the refused-write tests
// as the interfaces whose writes are refused.
const QStringList loopbackAndVeth{QStringLiteral("lo"), QStringLiteral("jv0")};

// Leaves the other options at their defaults. A test that needs its own clock or filter sets it on
// the returned copy before calling makeTransport, because the transport is built from the options
// in that call.
TransportOptions onInterfaces(const QStringList& interfaces)
{
    TransportOptions options;
    options.interfaces = interfaces;
    return options;
}

// Refuses the writes of pings on the named interfaces.
ScriptedFilter::Rule refusePingsOn(const QStringList& interfaces)
{
    // The list is captured by value because the filter keeps the rule and calls it long after this
    // function has returned.
    return [interfaces](const DatagramFilter::Datagram& datagram) {
        // Direction, packet kind and interface must all match. Reads and other packet kinds pass
        // unchanged, so the transport's remaining traffic goes on as usual while the pings fail.
        if (datagram.direction == DatagramFilter::Outgoing && ScriptedFilter::kind(datagram) == PacketPing
            && interfaces.contains(ScriptedFilter::ifaceName(datagram)))
            return ScriptedFilter::refuse();
        return DatagramFilter::Verdict::unchanged(datagram);
    };
}

} // namespace

// The veth pair is shared by all the tests, while each of them builds its own transport, log and
// stations. Sockets and counters therefore start fresh, and the state of the link is what one test
// can hand on to the next.
class TestNetIoSockets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void socketPerInterface_data();
    void socketPerInterface();
    void interfaceDownAndUp();
    void closedSocketTakesNoWrites();
    void firewallWarning_data();
    void firewallWarning();
    void resetQuestion_data();
    void resetQuestion();
    void reconnectOnlyWithOption_data();
    void reconnectOnlyWithOption();
    void rejoinAtMostEvery180Seconds();
    void refusedWrite_data();
    void refusedWrite();
    void everyTwelfthFailureReconnects();

private:
    // Owned by this object and created in initTestCase. It stays null if that function ends before
    // the pair is made, and deleting a null pointer in cleanupTestCase does nothing.
    VethPair* veth = nullptr;
};

void TestNetIoSockets::initTestCase()
{
    // Must stand before the pair is created, since the interfaces belong in the test's own network
    // namespace and not among those of the host.
    REQUIRE_PRIVATE_NETWORK();
    veth = new VethPair;
    QVERIFY(veth->isReady());
}

void TestNetIoSockets::cleanupTestCase()
{
    delete veth;
}

// Runs before every test function and data row. interfaceDownAndUp takes the peer down, and if it
// fails halfway the link would stay down for the tests after it, so the link is raised again here.
void TestNetIoSockets::init()
{
    QVERIFY(veth->setPeerUp(true));
}

void TestNetIoSockets::socketPerInterface_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::newRow("loopback only") << QStringList{QStringLiteral("lo")};
    QTest::newRow("loopback and a LAN") << loopbackAndVeth;
}

// Proves where pings go out and where they come in. The counts on the two listening stations show
// which sockets wrote, and a ping sent to the group shows which sockets read.
void TestNetIoSockets::socketPerInterface()
{
    QFETCH(QStringList, interfaces);
    const bool lan = interfaces.contains(QStringLiteral("jv0"));
    DebugLog log;
    auto io = makeTransport(onInterfaces(interfaces));
    RawStation loopback;
    // Listens on jv0 in the loopback-only row too. There it must hear nothing, which shows that
    // the loopback socket does not leak onto the LAN.
    RawStation group(QStringLiteral("jv0"));
    QVERIFY(loopback.isBound() && group.isBound());

    QCOMPARE(io->interfaceSockets().size(), lan ? 2 : 1);
    QUdpSocket* lo = socketOf(*io, QStringLiteral("lo"));
    QVERIFY(lo);
    QCOMPARE(lo->state(), QAbstractSocket::BoundState);
    QCOMPARE(lo->localAddress(), QHostAddress(QStringLiteral("127.255.255.255")));
    QCOMPARE(lo->localPort(), quint16(20593));
    if (lan) {
        QUdpSocket* jv0 = socketOf(*io, QStringLiteral("jv0"));
        QVERIFY(jv0);
        QCOMPARE(jv0->state(), QAbstractSocket::BoundState);
        QCOMPARE(jv0->localAddress(), QHostAddress(QStringLiteral("239.255.5.97")));
    }

    // Forgets what was heard while the transport started, because the counts of 1 and 2 below are
    // exact and have to begin at zero.
    loopback.clear();
    group.clear();
    io->ping();
    QTRY_COMPARE(loopback.heardFrom("STATION-A", PacketPing).size(), 1);
    QCOMPARE(loopback.heardFrom("STATION-A", PacketPing).first().from, QHostAddress(QStringLiteral("127.0.0.1")));
    // The group station joined on jv0 hears the group only.
    if (lan)
        QTRY_COMPARE(group.heardFrom("STATION-A", PacketPing).size(), 1);
    // A second ping marks the end: once each station heard it where it
    // hears it at all, a datagram of another socket sent before had come.
    io->ping();
    QTRY_COMPARE(loopback.heardFrom("STATION-A", PacketPing).size(), 2);
    if (lan)
        QTRY_COMPARE(group.heardFrom("STATION-A", PacketPing).size(), 2);
    // With the LAN, two pings must have arrived, both from jv0's own address. A third one, or one
    // from another address, would mean that a second socket also writes to the group. Without the
    // LAN the list is empty and the loop checks nothing.
    const QList<Heard> groupPings = group.heardFrom("STATION-A", PacketPing);
    QCOMPARE(groupPings.size(), lan ? 2 : 0);
    for (const Heard& ping : groupPings)
        QCOMPARE(ping.from, QHostAddress(QStringLiteral("10.97.0.1")));

    // A station on the group reaches the transport only through the LAN
    // socket, at once: the reads of both sockets before left none of them deaf.
    group.send(pingFrom("GROUP-PEER"));
    if (lan) {
        // The limit of 500 ms is deliberately short, so that a socket which takes the datagram
        // only after some later event fails here.
        QTRY_VERIFY_WITH_TIMEOUT(stationOf(*io, "GROUP-PEER"), 500);
    } else {
        // A marker through loopback, sent after it, is taken first.
        QVERIFY(settle(*io, loopback));
        QVERIFY(!stationOf(*io, "GROUP-PEER"));
    }
}

// Follows one socket through a lost and a returned link. The socket object must stay the same, the
// alerts must come once per change, and the return must open a new window for version conflicts.
void TestNetIoSockets::interfaceDownAndUp()
{
    DebugLog log;
    auto io = makeTransport(onInterfaces(loopbackAndVeth));
    TransportEvents events(*io);
    RawStation peer;
    QUdpSocket* lan = socketOf(*io, QStringLiteral("jv0"));
    QVERIFY(lan);
    for (int tick = 0; tick < 10; ++tick)   // closes the first version-conflict window
        io->checkAlive();
    // PC0, with the older version, is heard after the first window has closed and so must bring no
    // warning. The comparison at the end proves this, since it lists PC1 alone.
    TestHeader older = stationHeader(PacketPong, AppChief, 1, 0, "PC0");
    older.version = 11;
    const QByteArray pong = TestDatagram::pongPayload(TestDatagram::pingPayload(1, 2, "X"), 0);
    peer.send(older, pong);
    QVERIFY(settle(*io, peer));

    // Taking down the far end of the pair removes the link from jv0 while the interface itself
    // remains. Of the two rescans that follow, just one may raise the alert: a lasting outage is
    // not reported again.
    QVERIFY(veth->setPeerUp(false));
    io->interfaceManager().rescan();
    io->interfaceManager().rescan();
    QCOMPARE(events.alerts.size(), 1);
    QCOMPARE(events.alerts.first(),
             qMakePair(true, QStringLiteral("Wahrscheinlich ist die Netzwerkverbindung unterbrochen")));
    // The socket is closed but not deleted, and it keeps its place in the list. The pointer taken
    // at the start is therefore still valid and can be compared again after the link returns.
    QCOMPARE(lan->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(socketOf(*io, QStringLiteral("jv0")), lan);
    QCOMPARE(io->interfaceSockets().size(), 2);
    QVERIFY(log.has(QStringLiteral("VeltoNetIo::ifDown went down: jv0")));

    // The way back mirrors the way down: two rescans, one further alert with the flag false, and
    // the old socket object bound to the group address again.
    QVERIFY(veth->setPeerUp(true));
    io->interfaceManager().rescan();
    io->interfaceManager().rescan();
    QCOMPARE(events.alerts.size(), 2);
    QCOMPARE(events.alerts.last(), qMakePair(false, QStringLiteral("Netzwerkverbindung verfügbar")));
    QCOMPARE(socketOf(*io, QStringLiteral("jv0")), lan);
    QCOMPARE(lan->state(), QAbstractSocket::BoundState);
    QCOMPARE(lan->localAddress(), QHostAddress(QStringLiteral("239.255.5.97")));
    QVERIFY(log.has(QStringLiteral("Interface come up again: jv0")));

    // The interface came up: a new version-conflict window.
    older.hostName = "PC1";
    peer.send(older, pong);
    QVERIFY(settle(*io, peer));
    for (int tick = 0; tick < 10; ++tick)
        io->checkAlive();
    QCOMPARE(events.warnings,
             QStringList{QStringLiteral("<b>Versions Konflikt!</b><br><br>Folgende Rechner verwenden eine andere, "
                                        "inkompatible Softwareversion:<br><br>"
                                        "FL=1 Chief (\u2068PC1\u2069)  <b>&auml;ltere</b> Version<br>")});
}

// Closes the LAN socket by hand and pings. The loopback socket must still write and the group must
// stay silent.
void TestNetIoSockets::closedSocketTakesNoWrites()
{
    DebugLog log;
    auto io = makeTransport(onInterfaces(loopbackAndVeth));
    RawStation loopback;
    RawStation group(QStringLiteral("jv0"));
    QUdpSocket* lan = socketOf(*io, QStringLiteral("jv0"));

    // closeSocket leaves the entry in the socket list, so a later write still comes across this
    // socket and has to pass over it because it is closed.
    io->closeSocket(lan);
    QCOMPARE(lan->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(socketOf(*io, QStringLiteral("jv0")), lan);
    QVERIFY(log.has(QStringLiteral("VeltoNetIo::closeSocket 239.255.5.97")));
    group.clear();
    loopback.clear();
    io->ping();
    QTRY_COMPARE(loopback.heardFrom("STATION-A", PacketPing).size(), 1);
    // The group station's own datagram on the group, sent after the ping,
    // comes after whatever the closed socket would have sent.
    QVERIFY(group.send(pingFrom("GROUP-MARK")));
    // Silence cannot be waited for directly. The marker's arrival gives the moment from which a
    // count of zero means that nothing was sent, and not that it is still on its way.
    QTRY_VERIFY(!group.heardFrom("GROUP-MARK", PacketPing).isEmpty());
    QCOMPARE(group.heardFrom("STATION-A", PacketPing).size(), 0);
}

void TestNetIoSockets::firewallWarning_data()
{
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<bool>("dropExternal");   // the filter drops what the LAN socket reads
    QTest::addColumn<bool>("bugfix");
    QTest::addColumn<bool>("warns");

    // The warning needs an external interface whose echoes stay away while loopback still echoes.
    // The last row has no external interface, so missing LAN echoes mean nothing there. The bugfix
    // option does not decide the warning; it decides whether a reconnect follows.
    QTest::newRow("only loopback echoes") << loopbackAndVeth << true << false << true;
    QTest::newRow("only loopback echoes, bugfix on") << loopbackAndVeth << true << true << true;
    QTest::newRow("echoes over the LAN") << loopbackAndVeth << false << false << false;
    QTest::newRow("no interface but loopback") << QStringList{QStringLiteral("lo")} << false << false << false;
}

// Compares when the transport last heard itself over loopback and over the LAN. The fake clock
// makes the gap between the two exact, and the filter plays the part of a firewall by dropping
// what arrives on jv0.
void TestNetIoSockets::firewallWarning()
{
    QFETCH(QStringList, interfaces);
    QFETCH(bool, dropExternal);
    QFETCH(bool, bugfix);
    QFETCH(bool, warns);

    DebugLog log;
    // Takes the information box that enableRejoin(true) brings up in the row with the option on.
    PromptRecorder prompts;
    FakeClock clock;
    auto filter = std::make_shared<ScriptedFilter>();
    // What the LAN socket read and passed on to the transport.
    int readOnLan = 0;
    filter->setRule([dropExternal, &readOnLan](const DatagramFilter::Datagram& datagram) {
        if (datagram.direction == DatagramFilter::Incoming && ScriptedFilter::ifaceName(datagram) == QLatin1String("jv0")) {
            // Dropped before the counter is reached, so readOnLan counts datagrams the transport
            // really gets and stays 0 in the dropping rows.
            if (dropExternal)
                return ScriptedFilter::drop();
            ++readOnLan;
        }
        return DatagramFilter::Verdict::unchanged(datagram);
    });
    TransportOptions options = onInterfaces(interfaces);
    options.clock = clock.function();
    options.filter = filter;
    auto io = makeTransport(options);
    TransportEvents events(*io);
    io->enableRejoin(bugfix);
    RawStation peer;
    // Lets the start-up traffic be taken first. The check that follows must be quiet, which shows
    // that the later warning comes from the 26 seconds and not from the start.
    QVERIFY(settle(*io, peer));
    io->checkAlive();
    QCOMPARE(events.warnings.size(), 0);

    // 26 s later the own echo comes back over loopback (and the LAN when not dropped).
    clock.advance(26000);
    // Earlier echoes have been counted already, so the wait below looks for an increase over this
    // value and not for a count above zero.
    const int readBefore = readOnLan;
    io->ping();
    // The fake clock stands still after the jump, so heardTime can equal it only through an echo
    // taken after the advance.
    QTRY_COMPARE(stationOf(*io, "STATION-A")->heardTime, clock.seconds());
    // The echo over the LAN, where it is not dropped, is taken before the
    // check.
    if (!dropExternal && interfaces.contains(QStringLiteral("jv0")))
        QTRY_VERIFY(readOnLan > readBefore);
    // Runs the calls the echo left queued, of which there must be at least one, before checkAlive
    // compares the times.
    QVERIFY(runQueued() > 0);
    io->checkAlive();

    QCOMPARE(events.warnings, warns ? QStringList{firewallText} : QStringList());
    // A reconnect follows the warning only when the option is on. It then brings up the LAN
    // interface exactly once.
    QCOMPARE(log.count(QStringLiteral("VeltoNetIo::reconnect()")), warns && bugfix ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("Interface come up again: jv0")), warns && bugfix ? 1 : 0);
    io->checkAlive();   // both times were cleared
    QCOMPARE(events.warnings.size(), warns ? 1 : 0);
}

void TestNetIoSockets::resetQuestion_data()
{
    QTest::addColumn<bool>("bugfix");
    QTest::addColumn<int>("answer");
    // Tells whether the reconnect ran. The socket object is the same one in every row, as the end
    // of the test checks.
    QTest::addColumn<bool>("recreated");

    // With the option off the question is still asked, but a yes changes nothing, because
    // reconnect() does no work without the option.
    QTest::newRow("option off, yes") << false << int(QMessageBox::Yes) << false;
    QTest::newRow("option on, yes") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("option on, no") << true << int(QMessageBox::No) << false;
}

void TestNetIoSockets::resetQuestion()
{
    QFETCH(bool, bugfix);
    QFETCH(int, answer);
    QFETCH(bool, recreated);

    DebugLog log;
    PromptRecorder prompts;
    auto io = makeTransport();
    QUdpSocket* lo = socketOf(*io, QStringLiteral("lo"));
    io->enableRejoin(bugfix);
    // Switching the option on shows one information box and switching it off shows none. This
    // shifts the count of prompts further down: the question is the second prompt in one case and
    // the first in the other.
    QCOMPARE(prompts.prompts.size(), bugfix ? 1 : 0);
    if (bugfix) {
        const UserPrompt& info = prompts.prompts.first();
        QCOMPARE(info.kind, UserPrompt::Message);
        QCOMPARE(info.title, QStringLiteral("Netzwerk Bugfix"));
        QCOMPARE(info.icon, int(QMessageBox::Information));
        QCOMPARE(info.buttons, int(QMessageBox::Ok));
        QVERIFY(info.text.startsWith(QStringLiteral("Unter <b>Windows 10 und neuer</b> gibt es Probleme")));
        QVERIFY(!info.parent);
    }
    // Queued after the information box has come and before slotReconnect, so that the question is
    // the next prompt to appear.
    prompts.queueAnswer(answer);
    io->slotReconnect();

    QCOMPARE(prompts.prompts.size(), bugfix ? 2 : 1);
    const UserPrompt& question = prompts.prompts.last();
    QCOMPARE(question.kind, UserPrompt::Question);
    QCOMPARE(question.title, QStringLiteral("Netzwerk rücksetzen"));
    QCOMPARE(question.text, QStringLiteral("Wollen Sie die Netzwerkverbidung wirklich neu initialisieren?"));
    QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QCOMPARE(log.count(QStringLiteral("VeltoNetIo::reconnect()")), recreated ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("Interface come up again: lo")), recreated ? 1 : 0);
    // A reconnect binds the existing socket again and does not replace it, so pointers held
    // elsewhere stay usable.
    QCOMPARE(socketOf(*io, QStringLiteral("lo")), lo);
    QCOMPARE(lo->state(), QAbstractSocket::BoundState);
}

void TestNetIoSockets::reconnectOnlyWithOption_data()
{
    QTest::addColumn<bool>("bugfix");
    QTest::newRow("option off") << false;
    QTest::newRow("option on") << true;
}

void TestNetIoSockets::reconnectOnlyWithOption()
{
    QFETCH(bool, bugfix);
    DebugLog log;
    PromptRecorder prompts;
    auto io = makeTransport(onInterfaces(loopbackAndVeth));
    RawStation group(QStringLiteral("jv0"));
    io->enableRejoin(bugfix);
    // A copy of the list taken before the reconnect. The loop below compares by position, so the
    // test demands the same socket objects in the same order.
    const QList<VeltoNetIo::InterfaceSocket> before = io->interfaceSockets();

    // Called directly, without the question that slotReconnect asks first. With the option off it
    // must not even write its first log line.
    io->reconnect();

    QCOMPARE(log.count(QStringLiteral("VeltoNetIo::reconnect()")), bugfix ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("Interface come up again: lo")), bugfix ? 1 : 0);
    QCOMPARE(log.count(QStringLiteral("Interface come up again: jv0")), bugfix ? 1 : 0);
    const QList<VeltoNetIo::InterfaceSocket> after = io->interfaceSockets();
    QCOMPARE(after.size(), 2);
    for (int i = 0; i < after.size(); ++i) {
        QCOMPARE(after.at(i).socket, before.at(i).socket);
        QCOMPARE(after.at(i).socket->state(), QAbstractSocket::BoundState);
    }
    // Bound again and joined: the group still reaches the transport.
    group.send(pingFrom("GROUP-PEER"));
    QTRY_VERIFY(stationOf(*io, "GROUP-PEER"));
}

void TestNetIoSockets::rejoinAtMostEvery180Seconds()
{
    DebugLog log;
    PromptRecorder prompts;
    FakeClock clock;
    TransportOptions options = onInterfaces(loopbackAndVeth);
    options.clock = clock.function();
    auto io = makeTransport(options);
    RawStation group(QStringLiteral("jv0"));

    io->checkAlive();
    // The first checkAlive runs with the option off and must leave the log without a rejoin, so
    // the counts in the table start from zero.
    QCOMPARE(log.count(QStringLiteral("VeltoNetIo::rejoin()")), 0);   // option off
    io->enableRejoin(true);
    QCOMPARE(prompts.prompts.size(), 1);

    const struct
    {
        // Milliseconds since the start, with the total of rejoins expected by then. The first tick
        // rejoins at once; 179999 ms is still too early and 180000 ms is exactly enough. The next
        // span runs from that second rejoin, so 181000 ms adds nothing and 360000 ms brings the
        // third.
        qint64 afterMs;
        int rejoins;
    } ticks[] = {{0, 1}, {1000, 1}, {179000, 1}, {179999, 1}, {180000, 2}, {181000, 2}, {360000, 3}};
    const qint64 start = clock.now();
    for (const auto& tick : ticks) {
        // Set from the fixed start and not advanced step by step, so the table's times are
        // absolute.
        clock.set(start + tick.afterMs);
        io->checkAlive();
        QCOMPARE(log.count(QStringLiteral("VeltoNetIo::rejoin()")), tick.rejoins);
    }
    // Each of the three rejoins touches the LAN socket alone, since loopback works by broadcast
    // and is in no group. The ping that follows shows that the membership survived the repeated
    // rejoining.
    QCOMPARE(log.count(QStringLiteral("jv0 rejoin Multicast ...")), 3);
    QCOMPARE(log.count(QStringLiteral("lo rejoin Multicast ...")), 0);
    QCOMPARE(linesStartingWith(log.lines(), QStringLiteral("jv0 rejoin failed.")), 0);
    group.send(pingFrom("GROUP-PEER"));
    QTRY_VERIFY(stationOf(*io, "GROUP-PEER"));

    io->enableRejoin(false);
    QCOMPARE(prompts.prompts.size(), 1);
    // Ten minutes are more than three of the 180-second spans, so an option that was not really
    // switched off would show here.
    clock.advance(600000);
    io->checkAlive();
    QCOMPARE(log.count(QStringLiteral("VeltoNetIo::rejoin()")), 3);
}

void TestNetIoSockets::refusedWrite_data()
{
    QTest::addColumn<QStringList>("refusing");
    // The expected result of sendPacket: one socket taking the datagram is enough for true, and
    // false means that none took it.
    QTest::addColumn<bool>("taken");
    QTest::newRow("one of two sockets") << QStringList{QStringLiteral("jv0")} << true;
    QTest::newRow("both sockets") << loopbackAndVeth << false;
}

void TestNetIoSockets::refusedWrite()
{
    QFETCH(QStringList, refusing);
    QFETCH(bool, taken);

    DebugLog log;
    TransportOptions options = onInterfaces(loopbackAndVeth);
    auto filter = std::make_shared<ScriptedFilter>();
    options.filter = filter;
    auto io = makeTransport(options);
    // Set up before the write, because the spy sees only signals emitted after it exists.
    QSignalSpy rescans(&io->interfaceManager(), &IfManager::rescaned);
    filter->setRule(refusePingsOn(refusing));

    uchar buffer[VeltoNet::maxDatagram] = {};
    NetHeader header;
    header.kind = PacketPing;
    // The ping carries no body; the buffer still has the size of a largest datagram.
    header.length = 0;
    QCOMPARE(io->sendPacket(header, buffer), taken);
    // One line is logged per refusing socket: 1 in the first row and 2 in the second, even though
    // the first row's send counts as a success.
    QCOMPARE(linesStartingWith(log.lines(), QStringLiteral("sendPacket failed: ")), refusing.size());
    // Waits for the signal because the rescan may come only when the event loop runs, and accepts
    // more than one since two sockets can fail.
    QTRY_VERIFY(rescans.count() >= 1);
}

void TestNetIoSockets::everyTwelfthFailureReconnects()
{
    DebugLog log;
    PromptRecorder prompts;
    TransportOptions options = onInterfaces(loopbackAndVeth);
    auto filter = std::make_shared<ScriptedFilter>();
    options.filter = filter;
    auto io = makeTransport(options);
    io->enableRejoin(true);
    QCoreApplication::processEvents();
    // Installed only after the start-up events have run, so the first ping of the loop is also the
    // first failure counted.
    filter->setRule(refusePingsOn({QStringLiteral("jv0")}));

    for (int failure = 1; failure <= 24; ++failure) {
        io->ping();
        // Lets anything the failed write has queued run before the reconnects are counted.
        QCoreApplication::processEvents();
        // Integer division gives the expected total: 0 up to failure 11, 1 from 12 to 23, and 2 at
        // 24. Loopback accepts each of these pings, so a successful write on another socket must
        // not set the count of failures back.
        QCOMPARE(log.count(QStringLiteral("VeltoNetIo::reconnect()")), failure / 12);
    }
}

JORV_TEST_MAIN(TestNetIoSockets)

} // namespace tst_netiosockets
#include "tst_netiosockets.moc"
