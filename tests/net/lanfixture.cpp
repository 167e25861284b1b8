/*
 * Supplies the network around a transport under test: which interfaces it sees, what happens to
 * its datagrams, a bare UDP socket as its counterpart, and a recorder of its signals. Filters act
 * on single datagrams and guard their state with a mutex, while the raw station and the recorder
 * depend on a running event loop. settle() and heardUpToNow() therefore pump that loop until a
 * marker has crossed in one direction or the other, so that a test can check what did not happen.
 * Virtual Ethernet pairs, made with the ip command, stand in for cables.
 */
#include "lanfixture.h"

#include "eventwatch.h"
#include "net/veltonetstatistic.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkInterface>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

namespace {

// The interfaces Qt lists, only those the test allows.
class AllowListSource : public InterfaceSource
{
public:
    explicit AllowListSource(const QStringList& names) : names(names) {}

    // The system is asked anew on each call, so an allowed interface that appears or vanishes
    // during a test is noticed. With an empty list of names the transport sees no interface.
    QList<SystemInterface> interfaces() override
    {
        QList<SystemInterface> allowed;
        for (const SystemInterface& iface : system.interfaces()) {
            if (names.contains(iface.name))
                allowed.append(iface);
        }
        return allowed;
    }

private:
    QtInterfaceSource system;
    const QStringList names;
};

// The interface is looked up each time because a QNetworkInterface is a snapshot whose flags do
// not update. A name that does not exist counts as not running.
bool isRunning(const QString& name)
{
    const QNetworkInterface iface = QNetworkInterface::interfaceFromName(name);
    return iface.isValid() && iface.flags().testFlag(QNetworkInterface::IsRunning);
}

} // namespace

// A timer just started holds the current reading of its reference clock. The values are good for
// differences and comparisons with each other, not as a time of day.
qint64 monotonicMs()
{
    QElapsedTimer now;
    now.start();
    return now.msecsSinceReference();
}

// Needs both signs: the variable must be set and not empty, and apart from loopback there may be
// only interfaces whose names start with "jv". A single eth0 makes it false, so the variable alone
// does not let tests loose on a real network.
bool inPrivateNetwork()
{
    if (qEnvironmentVariableIsEmpty("JORV_NETNS"))
        return false;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : all) {
        if (!iface.flags().testFlag(QNetworkInterface::IsLoopBack) && !iface.name().startsWith(QLatin1String("jv")))
            return false;
    }
    return true;
}

// --- ScriptedFilter ----------------------------------------------------------

void ScriptedFilter::setRule(Rule newRule)
{
    // filter() reads the rule under the same mutex, so a rule can be exchanged while datagrams are
    // passing. An empty rule lets them through unchanged again.
    std::lock_guard<std::mutex> lock(mutex);
    rule = std::move(newRule);
}

void ScriptedFilter::setRandomFaults(Direction direction, quint32 seed, int lossPercent, int duplicatePercent,
                                     int maxDelayMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults = true;
    faultDirection = direction;
    // Reseeding on each call makes a run repeatable: the same seed and the same sequence of
    // datagrams draw the same faults. One direction is affected at a time, and a later call
    // replaces the earlier settings.
    random.seed(seed);
    loss = lossPercent;
    duplicates = duplicatePercent;
    maxDelay = maxDelayMs;
}

QList<DatagramFilter::Datagram> ScriptedFilter::seen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return log;
}

DatagramFilter::Verdict ScriptedFilter::filter(const Datagram& datagram)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Logged before the rule and the faults decide, so seen() also contains datagrams that were
    // then dropped.
    log.append(datagram);
    // The rule runs while the mutex is held. It must not call setRule(), setRandomFaults() or
    // seen() on this filter, since std::mutex cannot be locked twice by one thread.
    Verdict verdict = rule ? rule(datagram) : Verdict::unchanged(datagram);
    if (!faults || datagram.direction != faultDirection || verdict.refused)
        return verdict;
    Verdict faulted;
    for (const auto& pass : qAsConst(verdict.pass)) {
        // bounded(100) yields 0 to 99, so a loss of 0 never drops and 100 always does. Each copy
        // the rule lets pass is drawn for separately.
        if (int(random.bounded(100)) < loss)
            continue;
        const int copies = int(random.bounded(100)) < duplicates ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            // Each copy gets its own delay on top of the one the rule set: with 20 from the rule
            // and a maximum of 50 it leaves after 20 to 70. Later datagrams can thus overtake
            // earlier ones.
            const int delay = maxDelay > 0 ? int(random.bounded(maxDelay + 1)) : 0;
            faulted.pass.append(qMakePair(pass.first + delay, pass.second));
        }
    }
    return faulted;
}

// The kind is byte 15 of the header; -1 marks a datagram too short to have one and equals no real
// kind.
int ScriptedFilter::kind(const Datagram& datagram)
{
    return datagram.bytes.size() > 15 ? quint8(datagram.bytes.at(15)) : -1;
}

QString ScriptedFilter::ifaceName(const Datagram& datagram)
{
    return datagram.iface ? datagram.iface->name() : QString();
}

// --- SecondPath --------------------------------------------------------------

SecondPath::SecondPath(const QByteArray& hostName, int distance, quint32 heldPacketId)
    : hostName(hostName), distance(distance), heldPacketId(heldPacketId)
{
}

// Imitates a longer second route for one host's incoming datagrams. Without a held packet ID each
// datagram passes at once and a copy follows later; with one, only that data packet is kept back
// and nothing is doubled. Distance is counted in further arrivals from this host, not in time, so
// a late copy stays queued while the host is silent.
DatagramFilter::Verdict SecondPath::filter(const Datagram& datagram)
{
    if (datagram.direction != Incoming || datagram.bytes.size() < TestDatagram::headerSize)
        return Verdict::unchanged(datagram);
    const TestHeader header = TestDatagram::readHeader(datagram.bytes);
    if (header.hostName != hostName)
        return Verdict::unchanged(datagram);

    std::lock_guard<std::mutex> lock(mutex);
    ++arrived;
    Verdict verdict;
    // Only the first transmission is held. Once held is set, a repeat with the same packet ID
    // passes immediately and can arrive before the delayed one.
    const bool hold = heldPacketId != 0 && !held && header.kind == PacketData && header.packetId == heldPacketId;
    if (hold)
        held = true;
    else
        verdict.pass.append(qMakePair(0, datagram.bytes));
    // Looking at the front is enough: arrived only grows and the distance added is the same, so
    // the queue is in order of due.
    while (!late.isEmpty() && late.first().due <= arrived)
        verdict.pass.append(qMakePair(0, late.takeFirst().bytes));
    // Queued after the release loop, so a copy cannot leave together with its own original. With
    // distance 3, a copy of arrival 1 is due at 4 and follows the fourth datagram; with distance 0
    // it follows the next one.
    if (hold || heldPacketId == 0)
        late.append(Late{arrived + distance, datagram.bytes});
    return verdict;
}

// Counts the copies still waiting, of one kind or, for a negative kind, of all. Reading byte 15
// relies on filter() queueing only datagrams with a full header.
int SecondPath::underway(int kind) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return int(std::count_if(late.cbegin(), late.cend(), [kind](const Late& copy) {
        return kind < 0 || quint8(copy.bytes.at(15)) == kind;
    }));
}

// --- Transport ---------------------------------------------------------------

VeltoNetIo::Seams makeSeams(const TransportOptions& options)
{
    VeltoNetIo::Seams seams;
    seams.hostName = options.hostName;
    seams.clockMs = options.clock;
    seams.filter = options.filter;
    seams.interfaces = std::make_unique<AllowListSource>(options.interfaces);
    seams.heartbeatDivisor = options.heartbeatDivisor;
    seams.aliveTimer = options.aliveTimer;
    seams.lastPacketId = options.lastPacketId;
    return seams;
}

std::unique_ptr<VeltoNetIo> makeTransport(const TransportOptions& options)
{
    return std::make_unique<VeltoNetIo>(options.type, options.area, options.sub, makeSeams(options));
}

// Returns null if the transport has no socket on that interface.
QUdpSocket* socketOf(const VeltoNetIo& io, const QString& ifaceName)
{
    for (const VeltoNetIo::InterfaceSocket& entry : io.interfaceSockets()) {
        if (entry.iface->name() == ifaceName)
            return entry.socket;
    }
    return nullptr;
}

// --- RawStation --------------------------------------------------------------

RawStation::RawStation(const QString& groupInterface) : socket(new QUdpSocket(this))
{
    if (groupInterface.isEmpty()) {
        destination = veltoLoopbackBroadcast;
        // The reuse hint lets this socket share the port with other sockets on the same machine
        // that bind it likewise; an exclusive bind would shut one of them out.
        socket->bind(destination, 20593, QAbstractSocket::ReuseAddressHint);
    } else {
        destination = veltoMulticastGroup;
        const QNetworkInterface iface = QNetworkInterface::interfaceFromName(groupInterface);
        socket->bind(destination, 20593, QAbstractSocket::ReuseAddressHint);
        // Joining requires a bound socket in Qt, so it must stay after bind().
        socket->joinMulticastGroup(destination, iface);
        socket->setMulticastInterface(iface);
        // Lets sockets on this same machine hear what the station sends to the group, which a
        // transport in the same process needs.
        socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    }
    connect(socket, &QUdpSocket::readyRead, this, &RawStation::drain);
}

RawStation::~RawStation() = default;

// The constructor does not report a failed bind; this is where a test finds out.
bool RawStation::isBound() const
{
    return socket->state() == QAbstractSocket::BoundState;
}

// True means the whole datagram was handed to the system, not that anyone received it.
bool RawStation::send(const QByteArray& datagram)
{
    return socket->writeDatagram(datagram, destination, 20593) == datagram.size();
}

bool RawStation::send(const TestHeader& header, const QByteArray& payload)
{
    return send(TestDatagram::write(header, payload));
}

void RawStation::drain()
{
    // Reads until nothing is pending, because QUdpSocket does not emit readyRead again while an
    // earlier datagram is left unread.
    while (socket->hasPendingDatagrams()) {
        Heard heard;
        // pendingDatagramSize() can be -1, which must not reach resize(). After reading, the
        // buffer is cut to the bytes actually delivered.
        heard.bytes.resize(int(qMax<qint64>(socket->pendingDatagramSize(), 0)));
        const qint64 size = socket->readDatagram(heard.bytes.data(), heard.bytes.size(), &heard.from);
        if (size < 0)
            break;
        heard.bytes.resize(int(size));
        // This is the moment of reading. If the event loop was blocked, it lies later than the
        // arrival at the socket.
        heard.atMs = monotonicMs();
        received.append(heard);
        emit arrived(heard);
    }
}

QList<Heard> RawStation::heard()
{
    // Running the event loop first gives a transport in this thread the chance to send what it has
    // queued; drain() then fetches whatever is still on the socket.
    QCoreApplication::processEvents();
    drain();
    return received;
}

QList<Heard> RawStation::heardFrom(const QByteArray& hostName, int kind)
{
    QList<Heard> matching;
    for (const Heard& h : heard()) {
        // The size check has to come first, since host name and kind are read from the header. A
        // negative kind matches any.
        if (h.bytes.size() >= TestDatagram::headerSize && h.hostName() == hostName && (kind < 0 || h.kind() == kind))
            matching.append(h);
    }
    return matching;
}

void RawStation::clear()
{
    // Fetches what is still waiting on the socket before emptying the list; otherwise old
    // datagrams would turn up after the clear.
    heard();
    received.clear();
}

// --- TransportEvents ---------------------------------------------------------

TransportEvents::TransportEvents(VeltoNetIo& io)
{
    // The connections end with io, but the lambdas write into this object. The recorder must
    // therefore stay alive and in place for as long as io can emit signals.
    QObject::connect(&io, &VeltoNetIo::newApp, &io, [this](AppLocation app) { added.append(app); });
    QObject::connect(&io, &VeltoNetIo::appLost, &io, [this](AppLocation app) { lost.append(app); });
    QObject::connect(&io, &VeltoNetIo::Warning, &io, [this](QString text) { warnings.append(text); });
    QObject::connect(&io, &VeltoNetIo::networkAlert, &io,
                     [this](bool alert, QString text) { alerts.append(qMakePair(alert, text)); });
    QObject::connect(&io, &VeltoNetIo::ownAddrChanged, &io, [this](VeltoAddress& addr) { ownChanges.append(addr); });
    QObject::connect(&io, &VeltoNetIo::StatisticReceived, &io, [this](NetStatisticList list, VeltoAddress& from) {
        statistics.append(qMakePair(list, from));
    });
    QObject::connect(&io, &VeltoNetIo::sendTextMessage, &io, [this](QString text) { textMessages.append(text); });
    QObject::connect(&io, &VeltoNetIo::TxSuccess, &io, [this](int sequence) {
        // Successes and failures share one list, which keeps their order relative to each other;
        // successes() and failures() pick from it.
        ended.append(Ended{sequence, true, QString(), monotonicMs()});
    });
    QObject::connect(&io, &VeltoNetIo::TxFailure, &io, [this](int sequence, QString reason) {
        ended.append(Ended{sequence, false, reason, monotonicMs()});
    });
    VeltoNetIo* transport = &io;
    QObject::connect(&io, &VeltoNetIo::dataReceived, &io,
                     [this, transport](const void* data, int size, VeltoAddress& from) {
                         Received delivery;
                         // Makes a deep copy, so the payload remains valid after the signal has
                         // returned.
                         delivery.payload = QByteArray(static_cast<const char*>(data), size);
                         delivery.from = from;
                         delivery.rxDelay = transport->rxDelayMs();
                         // The table size and the number of stations announced so far are taken at
                         // the moment of delivery. They let a test check that a sender was known
                         // before its data was handed over, which the final state could not show.
                         delivery.tableSize = transport->stationTable().size();
                         delivery.addedBefore = added.size();
                         delivery.atMs = monotonicMs();
                         received.append(delivery);
                     });
}

QList<int> TransportEvents::successes() const
{
    QList<int> list;
    for (const Ended& end : ended) {
        if (end.success)
            list.append(end.sequence);
    }
    return list;
}

QList<QPair<int, QString>> TransportEvents::failures() const
{
    QList<QPair<int, QString>> list;
    for (const Ended& end : ended) {
        if (!end.success)
            list.append(qMakePair(end.sequence, end.reason));
    }
    return list;
}

namespace {
int countHost(const QList<AppLocation>& apps, const QByteArray& hostName)
{
    return int(std::count_if(apps.cbegin(), apps.cend(), [&hostName](const AppLocation& app) {
        return app.hostNameText().toUtf8() == hostName;
    }));
}
} // namespace

int TransportEvents::addedCount(const QByteArray& hostName) const
{
    return countHost(added, hostName);
}

int TransportEvents::lostCount(const QByteArray& hostName) const
{
    return countHost(lost, hostName);
}

int linesStartingWith(const QStringList& lines, const QString& start)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&start](const QString& line) { return line.startsWith(start); }));
}

const AppLocation* stationOf(const VeltoNetIo& io, const QByteArray& hostName)
{
    for (const AppLocation& app : io.stationTable()) {
        if (app.hostNameText().toUtf8() == hostName)
            return &app;
    }
    return nullptr;
}

NetStatisticEntry reportedCounts(VeltoNetIo& io, const VeltoAddress& station)
{
    NetStatisticEntry found;
    QObject guard;
    // The guard is the connection's context, so the lambda with its references to local variables
    // is disconnected when the function returns.
    QObject::connect(io.netStatistic(), &VeltoNetStatistic::sendStatistic, &guard, [&](NetStatisticList list) {
        for (const NetStatisticEntry& entry : qAsConst(list)) {
            if (entry.key == station.stationCode())
                found = entry;
        }
    });
    // Calls the timer's handler directly instead of waiting for it. The result depends on the
    // signal being delivered within this call; if no entry has the station's code, a default entry
    // is returned.
    io.netStatistic()->timeout();
    return found;
}

// Sends a ping under a new host name and waits until that name is in the transport's table. What
// the station sent earlier on the same path should then have been processed too. The marker stays
// behind as one more station, which tests that count stations must allow for.
bool settle(VeltoNetIo& io, RawStation& station)
{
    // The counter gives each call a fresh name. A reused one could still be in the table and end
    // the wait at once.
    static int markers = 0;
    const QByteArray marker = "MARKER-" + QByteArray::number(++markers);
    station.send(pingFrom(marker));
    QElapsedTimer waited;
    waited.start();
    while (!stationOf(io, marker)) {
        if (waited.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool heardUpToNow(VeltoNetIo& io, RawStation& station, const QByteArray& ioHost)
{
    // Counted before the ping goes out, so that its arrival shows as an increase. This is settle()
    // in the other direction: once the new ping is heard, the station has caught up with the
    // transport's earlier datagrams.
    const int before = station.heardFrom(ioHost, PacketPing).size();
    io.ping();
    QElapsedTimer waited;
    waited.start();
    while (station.heardFrom(ioHost, PacketPing).size() <= before) {
        if (waited.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// --- VethPair ----------------------------------------------------------------

bool runIp(const QStringList& arguments)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"), arguments);
    // Also false when the program could not be started, so a missing ip command ends here as well.
    if (!ip.waitForFinished(10000)) {
        qWarning("ip %s did not finish", qPrintable(arguments.join(QLatin1Char(' '))));
        return false;
    }
    // The exit code means something only after a normal exit, so both are checked.
    if (ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
        qWarning("ip %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), ip.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The steps build on each other and stop at the first failure, leaving ready false. The link must
// exist before it gets an address, and this end must be up before setPeerUp() waits for it to run.
// Only this end has an address.
VethPair::VethPair(const QString& name, const QString& peer, const QString& address) : name(name), peer(peer)
{
    ready = runIp({QStringLiteral("link"), QStringLiteral("add"), name, QStringLiteral("type"), QStringLiteral("veth"),
                   QStringLiteral("peer"), QStringLiteral("name"), peer})
            && runIp({QStringLiteral("addr"), QStringLiteral("add"), address, QStringLiteral("dev"), name})
            && runIp({QStringLiteral("link"), QStringLiteral("set"), name, QStringLiteral("up")})
            && setPeerUp(true);
}

VethPair::~VethPair()
{
    // Deleting one end of a veth pair removes the other too.
    runIp({QStringLiteral("link"), QStringLiteral("del"), name});
}

bool VethPair::setPeerUp(bool up)
{
    const QString state = up ? QStringLiteral("up") : QStringLiteral("down");
    if (!runIp({QStringLiteral("link"), QStringLiteral("set"), peer, state}))
        return false;
    QElapsedTimer waited;
    waited.start();
    // The peer's state reaches this end as its carrier, and the kernel reports that with some
    // delay. Waiting here, for up to five seconds, keeps callers from acting on the old state.
    while (isRunning(name) != up) {
        if (waited.elapsed() > 5000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// --- Datagrams ---------------------------------------------------------------

TestHeader stationHeader(int kind, int type, int area, int sub, const QByteArray& hostName, quint16 counter)
{
    // Fields not set here, such as the packet ID, keep the defaults of TestHeader; callers that
    // need them fill them in afterwards.
    TestHeader header;
    header.kind = quint8(kind);
    header.senderType = quint8(type);
    header.senderArea = quint8(area);
    header.senderSub = quint8(sub);
    header.hostName = hostName;
    header.counter = counter;
    return header;
}

QByteArray pingFrom(const QByteArray& hostName, int type, int area, int sub)
{
    // The host name goes into both the header and the payload, and the payload's numbers are
    // fixed, so pings differ only by the arguments.
    return TestDatagram::write(stationHeader(0, type, area, sub, hostName),
                               TestDatagram::pingPayload(1700000000, 250, hostName));
}

QByteArray pongFrom(const QByteArray& hostName, int type, int area, int sub, const QByteArray& payloadHost)
{
    // A pong carries a ping inside. payloadHost puts a different name into that ping than the
    // header has; left empty, both name the same host.
    const QByteArray ping = TestDatagram::pingPayload(1700000000, 250, payloadHost.isEmpty() ? hostName : payloadHost);
    return TestDatagram::write(stationHeader(1, type, area, sub, hostName), TestDatagram::pongPayload(ping, 0));
}
