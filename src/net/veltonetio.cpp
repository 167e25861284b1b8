/*
 * Exchanges datagrams with other stations over one UDP socket per interface and keeps the list of
 * stations heard. Outgoing data waits in a queue: one packet at a time is sent, resent every 200
 * ms and removed once the expected stations have acknowledged it or the resends are used up.
 * Incoming datagrams pass from recvMoniPort through receive to dispatch, which branches by kind. A
 * heartbeat thread shares the sockets, so sending, reading and reopening them happen under
 * sendMutex; queueMutex guards the send queue and is taken first where both are needed. The class
 * emits its own signals with neither lock held.
 */
#include "veltonetio.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "veltonetstatistic.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostInfo>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QScopeGuard>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The tick that drives checkAlive. The tick limits below count these, so a conflict window of 10
// ticks lasts about ten seconds, and a queue must stay busy for about twenty seconds before it is
// reported.
constexpr int aliveIntervalMs = 1000;
constexpr int silenceSeconds = 25;        // stations, loopback echo and external traffic
constexpr int conflictWindowTicks = 10;
constexpr int busyTickLimit = 19;         // the 20th busy tick in a row reports
constexpr int rejoinPauseSeconds = 179;
constexpr int failedWriteLimit = 10;      // every twelfth failed write asks for a reconnect
constexpr int tickToleranceMs = 10;
constexpr int slowDeliveryMs = 50;
constexpr int resendIntervalMs = 200;
constexpr int resendsAllowed = 10;        // 11 transmissions in all
constexpr int slowProcessingMs = 100;
constexpr int maxDelayMs = 0xFFFF;

// Packs a destination the way stationCode packs a sender, so the statistics get the same form of
// key for both: dest 0x23 with sub 5 gives 0x2305.
quint32 destCode(const NetHeader& header)
{
    return quint32(header.dest) << 8 | header.destSub;
}

// The queue lock's trace: one depth and one last-locking thread for the
// whole process, as the log has always shown them.
const char* const lockSource = "VeltoNetIo";
// Counts the holds of all TracedMutex objects together. The value serves the trace and the check
// in unlock; the exclusion itself comes from the wrapped mutex.
std::atomic<int> lockDepth{0};
std::atomic<void*> lastLocker{nullptr};

// Holds the queue lock from its construction until unlock or its end.
class QueueLock
{
public:
    QueueLock(TracedMutex& mutex, int line) : mutex(mutex), line(line) { mutex.lock(line); }
    ~QueueLock() { unlock(line); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

    // Lets a caller give up the lock before its scope ends, as receiveAck does before it emits.
    // The held flag then makes the second call from the destructor do nothing.
    void unlock(int unlockLine)
    {
        if (!held)
            return;
        held = false;
        mutex.unlock(unlockLine);
    }

private:
    TracedMutex& mutex;
    const int line;
    bool held = true;
};

// Squeezes the whole address into 16 bits so that it fits one atomic value: Jury, area 3, sub 5
// becomes 0x2305. ownAddress splits it again.
quint16 packAddress(const VeltoAddress& addr)
{
    return quint16(addr.typeAreaByte() << 8 | addr.sub);
}

// Gives stations different periods: type 2 in area 3 gets 1000 + 300 + 5000 = 6300 ms. The
// slowest, type 8 in area 15, gets 10500 ms, so two heartbeats still fit into the 25 seconds of
// silence after which a station is dropped.
int heartbeatFor(int type, int area)
{
    return type * 500 + area * 100 + 5000;
}

QNetworkInterface systemInterface(const ExtendedNetworkInterface* iface)
{
    return QNetworkInterface::interfaceFromIndex(iface->index());
}

// Counts the nesting of dispatches for as long as it lives.
class DepthGuard
{
public:
    explicit DepthGuard(int& depth) : depth(depth) { ++depth; }
    ~DepthGuard() { --depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth;
};

} // namespace

// Takes the mutex and traces who had to wait and which thread took over. The depth is read before
// waiting, because after the lock is gained it no longer tells whether somebody else held it.
void TracedMutex::lock(int line)
{
    void* const self = QThread::currentThread();
    const int depthBefore = lockDepth.load();
    if (depthBefore > 0) {
        // Taken again by its holder is a fault (the plain mutex never gives
        // way); held by the other thread is only a wait.
        void* const last = lastLocker.load();
        if (last == self)
            qWarning("!!!!  %s %d LOCK_MUTEX: thread %p %s lock  !!!!!!", lockSource, line, last, "RECURSIVE");
        else
            qDebug("!!!!  %s %d LOCK_MUTEX: thread %p %s lock  !!!!!!", lockSource, line, last, "");
    }
    mutex.lock();
    // unlock does not clear lastLocker, so it names the latest holder even while nothing is
    // locked. The message thus appears when the lock changes threads, not on repeated locks by one
    // thread.
    if (lastLocker.load() != self) {
        lastLocker.store(self);
        qDebug("%s %d LOCK_MUTEX: new thread is: %p", lockSource, line, self);
        if (depthBefore > 0)
            qDebug("%s %d LOCK_MUTEX: thread %p maybe blocked", lockSource, line, self);
    }
    ++lockDepth;
}

void TracedMutex::unlock(int line)
{
    // Releasing a mutex that nobody holds is not allowed, so such a call is logged and has no
    // further effect.
    if (lockDepth.load() < 1) {
        qWarning("%s %d: !!!!FATAL   UNLOCK_MUTEX: try to unlock a none locked mutex  FATAL!!!!!", lockSource, line);
        return;
    }
    // Lowered while the mutex is still held. Done after the release, a thread that takes the free
    // lock at once could be traced as having waited.
    --lockDepth;
    mutex.unlock();
}

VeltoNetIo::VeltoNetIo(int type, int area, int sub) : VeltoNetIo(type, area, sub, Seams())
{
}

// Prepares what the heartbeat thread reads (host name, interval, connections) before that thread
// starts, because sendPong runs there from then on. Only after that are the interfaces scanned and
// the first ping sent.
VeltoNetIo::VeltoNetIo(int type, int area, int sub, Seams seams)
    : clock(std::move(seams.clockMs)),
      filter(std::move(seams.filter)),
      heartbeatDivisor(qMax(1, seams.heartbeatDivisor)),
      ownWire(packAddress(VeltoAddress(type, area, sub))),
      defaultDest(AppChief, area, 0),
      ifManager(seams.interfaces ? std::move(seams.interfaces) : std::make_unique<QtInterfaceSource>()),
      lastPacketId(seams.lastPacketId)
{
    qRegisterMetaType<QUdpSocket*>("QUdpSocket*");

    statistics = new VeltoNetStatistic;
    connect(statistics, &VeltoNetStatistic::sendStatistic, this, &VeltoNetIo::sendStatistic);

    resendTimer.setSingleShot(true);
    resendTimer.setInterval(resendIntervalMs);
    connect(&resendTimer, &QTimer::timeout, this, qOverload<>(&VeltoNetIo::sendPacketFromQueue));

    connect(&ifManager, &IfManager::ifUp, this, &VeltoNetIo::ifUp);
    connect(&ifManager, &IfManager::ifDown, this, &VeltoNetIo::ifDown);

    heartbeatThread = new QThread(this);
    // Has no parent, because Qt does not move an object with a parent to another thread. The
    // destructor deletes it instead.
    heartbeatTimer = new QTimer;
    heartbeatTimer->setTimerType(Qt::PreciseTimer);
    heartbeatTimer->moveToThread(heartbeatThread);
    // Direct, so that sendPong runs on the heartbeat thread, where the timer fires. A queued call
    // would wait for this object's thread, and a busy user interface would silence the heartbeat.
    connect(heartbeatTimer, &QTimer::timeout, this, &VeltoNetIo::sendPong, Qt::DirectConnection);
    heartbeatInterval = heartbeatFor(type, area);

    connect(&aliveTimer, &QTimer::timeout, this, &VeltoNetIo::checkAlive);
    aliveTimer.setInterval(aliveIntervalMs);
    if (seams.aliveTimer)
        aliveTimer.start();
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &VeltoNetIo::sendShutdown);

    toCharBuffer(hostName, seams.hostName.isEmpty() ? QHostInfo::localHostName() : seams.hostName,
                 VeltoNet::hostNameSize);
    heartbeatTimer->setInterval(heartbeatInterval / heartbeatDivisor);
    connect(heartbeatThread, &QThread::started, heartbeatTimer, qOverload<>(&QTimer::start));
    // The ending thread emits finished itself, and the direct connection keeps the timer's stop on
    // that thread.
    connect(heartbeatThread, &QThread::finished, heartbeatTimer, [this] {
        heartbeatTimer->stop();
        heartbeatStopped.store(true, std::memory_order_release);
    }, Qt::DirectConnection);
    heartbeatThread->start();

    // Comes after the ifUp connection above, so that interfaces reported by the scan can get their
    // sockets before the first ping leaves.
    ifManager.rescan();
    sendPing();
}

// Says goodbye while the sockets are still open, closes them under the lock and ends the heartbeat
// thread last. A heartbeat that fires in between finds an empty socket list and a null statistics
// pointer, which sendPongPayload checks for.
VeltoNetIo::~VeltoNetIo()
{
    // Queued packets go unsent.
    resendTimer.stop();
    // Stands before the locked block, because sendPacket takes sendMutex itself and one thread
    // cannot take it twice.
    sendShutdown();
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        for (SocketEntry& entry : sockets) {
            entry.socket->flush();
            entry.socket->close();
            delete entry.socket;
        }
        sockets.clear();
        delete statistics;
        statistics = nullptr;
    }
    // The timer stops on its own thread when the thread finishes (Qt refuses
    // it from any other); after the wait it is only memory to free.
    heartbeatThread->quit();
    heartbeatThread->wait();
    heartbeatStopped.load(std::memory_order_acquire);
    delete heartbeatTimer;
}

int VeltoNetIo::protocolVersion()
{
    return VeltoNet::protocolVersion;
}

// The AppType value is the index, so a type added to the enum needs its word at the same place. An
// address from the wire has four bits for the type and can name values up to 15; those beyond the
// table give "UNKNOWN".
QString VeltoNetIo::appTypeName(int type)
{
    static const char* const words[AppTypeCount] = {
        "NetMon", "Chief", "Jury", "Duvuv", "Anzeige", "InfoTerm", "Ausbilder", "RadedizorAdorev", "Timekeeper"};
    if (type < 0 || type >= AppTypeCount)
        return QStringLiteral("UNKNOWN");
    return QLatin1String(words[type]);
}

quint32 VeltoNetIo::checksum(const uchar* datagram)
{
    return datagramChecksum(datagram);
}

// The time source for stamps and delays: the clock passed in at construction if there is one,
// otherwise the system's wall clock. As wall time can be set back, computed delays are clamped at
// zero where they are used.
qint64 VeltoNetIo::nowMs() const
{
    return clock ? clock() : QDateTime::currentMSecsSinceEpoch();
}

qint64 VeltoNetIo::nowSeconds() const
{
    return nowMs() / 1000;
}

// Reads the address in one atomic load. While setApp changes it, the heartbeat thread gets the old
// or the new address as a whole, not the type of one with the area of the other.
VeltoAddress VeltoNetIo::ownAddress() const
{
    const quint16 wire = ownWire.load();
    return VeltoAddress::fromWire(quint8(wire >> 8), quint8(wire));
}

// Compares no more than the width of the wire field, so a name that fills it without an ending
// zero is not read past its end.
bool VeltoNetIo::ownHostName(const char* field) const
{
    return std::strncmp(field, hostName, VeltoNet::hostNameSize) == 0;
}

void VeltoNetIo::getOwnAddress(VeltoAddress* addr) const
{
    if (addr)
        *addr = ownAddress();
}

// Looks at type and area only. A question for judge 3 is therefore also answered with true when
// just judge 1 of that area is known. Null gives false.
bool VeltoNetIo::hasStation(const VeltoAddress* addr) const
{
    if (!addr)
        return false;
    return std::any_of(stations.cbegin(), stations.cend(), [addr](const AppLocation& app) {
        return app.addr.type == addr->type && app.addr.area == addr->area;
    });
}

QList<VeltoNetIo::InterfaceSocket> VeltoNetIo::interfaceSockets() const
{
    QList<InterfaceSocket> list;
    for (const SocketEntry& entry : sockets)
        list.append(InterfaceSocket{entry.socket, entry.iface});
    return list;
}

// --- Sending ---------------------------------------------------------------

bool VeltoNetIo::sendPacket(NetHeader& header, uchar* buffer)
{
    // Code that already holds sendMutex must call sendLocked directly, as sendPongPayload does;
    // coming through here it would block itself.
    std::lock_guard<std::mutex> lock(sendMutex);
    return sendLocked(header, buffer);
}

// Needs sendMutex held. The caller has left headerSize bytes free in front of the payload, and the
// datagram is completed in that same buffer. It goes out on each socket that is up and bound; the
// result is true if at least one of them took it.
bool VeltoNetIo::sendLocked(NetHeader& header, uchar* buffer)
{
    // Data packets go out only from the send queue, on the GUI thread.
    if (header.kind == PacketData) {
        if (!current)
            qDebug("no current packet to transmit >>> Terminating!");
        else if (current->header.packetId != header.packetId)
            qDebug("different userdata to send >>> Terminating!");
    }
    // The counter is drawn once per call, before the loop. Copies sent through several interfaces
    // so carry the same number, while a resend gets a new one; receiveData tells the two apart by
    // it.
    const int size = prepareDatagram(header, hostName, datagramCounter.fetch_add(1), buffer);
    bool taken = false;
    for (const SocketEntry& entry : sockets) {
        if (!entry.up || entry.socket->state() != QAbstractSocket::BoundState)
            continue;
        if (writeLocked(entry, buffer, size)) {
            taken = true;
            continue;
        }
        qDebug("sendPacket failed: %s size= %d %s", qPrintable(entry.socket->localAddress().toString()), size,
               qPrintable(entry.socket->errorString()));
        // Queued, because the handlers of interface changes take sendMutex, which is held here.
        // The failure may also occur on the heartbeat thread, where those handlers must not run.
        QMetaObject::invokeMethod(&ifManager, "rescan", Qt::QueuedConnection);
        // Failures 1 to 11 raise the count to 11; the twelfth finds it above 10, sets it back to 0
        // and queues the reconnect. Successful writes in between do not reset it.
        if (failedWrites > failedWriteLimit) {
            failedWrites = 0;
            QMetaObject::invokeMethod(this, "reconnect", Qt::QueuedConnection);
        } else {
            ++failedWrites;
        }
    }
    return taken;
}

// Needs sendMutex held. Without a filter the datagram goes straight to the socket. With one, a
// refusal counts as a failed write, but an empty pass list returns true, so a datagram dropped
// that way looks sent. Copies to be sent later also count as written.
bool VeltoNetIo::writeLocked(const SocketEntry& entry, const uchar* data, int size)
{
    const QHostAddress& to = entry.loopback ? veltoLoopbackBroadcast : veltoMulticastGroup;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), size);
    if (!filter)
        return writeOnSocket(entry.socket, bytes, to);

    DatagramFilter::Datagram datagram;
    datagram.direction = DatagramFilter::Outgoing;
    // A deep copy: bytes only borrows the caller's buffer, which may be gone or overwritten when a
    // delayed copy is due.
    datagram.bytes = QByteArray(bytes.constData(), bytes.size());
    datagram.iface = entry.iface;
    datagram.peer = to;
    const DatagramFilter::Verdict verdict = filter->filter(datagram);
    if (verdict.refused)
        return false;
    bool written = true;
    for (const auto& pass : verdict.pass) {
        if (pass.first > 0)
            writeLater(entry.socket, pass.second, to, pass.first);
        else
            written = writeOnSocket(entry.socket, pass.second, to) && written;
    }
    return written;
}

bool VeltoNetIo::writeOnSocket(QUdpSocket* socket, const QByteArray& bytes, const QHostAddress& to)
{
    return socket->writeDatagram(bytes, to, VeltoNet::port) == bytes.size();
}

void VeltoNetIo::writeLater(QUdpSocket* socket, const QByteArray& bytes, const QHostAddress& to, int delayMs)
{
    // May come from the heartbeat thread: the timer starts on this object's thread.
    QMetaObject::invokeMethod(
        this,
        [this, socket, bytes, to, delayMs] {
            QTimer::singleShot(delayMs, this, [this, socket, bytes, to] {
                std::lock_guard<std::mutex> lock(sendMutex);
                // The delay may outlast the socket's use. The pointer is first compared with the
                // sockets still listed and only dereferenced on a match.
                for (const SocketEntry& entry : sockets) {
                    if (entry.socket == socket && entry.up && socket->state() == QAbstractSocket::BoundState)
                        writeOnSocket(socket, bytes, to);
                }
            });
        },
        Qt::QueuedConnection);
}

bool VeltoNetIo::ping()
{
    sendPing();
    return true;
}

// Splits the time into seconds and the remaining milliseconds: 1234567 ms becomes 1234 and 567.
// The answers bring these values back. It writes into scratch and so must not be called from the
// heartbeat thread.
void VeltoNetIo::sendPing()
{
    const qint64 now = nowMs();
    PingPayload ping;
    ping.seconds = quint32(now / 1000);
    ping.milliseconds = quint32(now % 1000);
    ping.setHostName(hostName);
    ping.toWire(scratch + VeltoNet::headerSize);

    NetHeader header;
    header.kind = PacketPing;
    header.length = PingPayload::size;
    header.setSender(ownAddress());
    qDebug("PING: time: 0x%08lX %06ld", ulong(ping.seconds), long(ping.milliseconds) * 1000);
    sendPacket(header, scratch);
}

// Sends the heartbeat. The timing part is limited to the heartbeat thread, because the timer
// belongs to it; a call from any other thread just sends a pong.
void VeltoNetIo::sendPong()
{
    if (QThread::currentThread() == heartbeatThread) {
        const int period = heartbeatTimer->interval();
        if (previousTick.isValid()) {
            const qint64 elapsed = previousTick.restart();
            // With a period of 6300 ms, a tick after 6309 ms passes without a word and one after
            // 6311 ms is logged.
            if (elapsed != 0 && qAbs(elapsed - period) > tickToleranceMs)
                qDebug("VeltoNetIo::sendPong: timeout was %d instead of %d", int(elapsed), period);
        } else {
            previousTick.start();
        }
        // setApp only stores the new interval, since a timer may be changed only on its own
        // thread. The running timer takes it over here, so a change starts to count at the next
        // tick of the old period.
        const int wanted = heartbeatInterval.load() / heartbeatDivisor;
        if (wanted != period) {
            qDebug("heartbeat interval changed: %d --> %d", period, wanted);
            heartbeatTimer->setInterval(wanted);
        }
    }

    // Its own buffer: the GUI thread sends from scratch at the same time.
    uchar buffer[VeltoNet::maxDatagram] = {};
    const qint64 now = nowMs();
    PongPayload pong;
    pong.ping.seconds = quint32(now / 1000);
    pong.ping.milliseconds = quint32(now % 1000);
    pong.ping.setHostName(hostName);
    pong.toWire(buffer + VeltoNet::headerSize);
    sendPongPayload(buffer);
}

// Expects the pong payload to stand in buffer already, behind the space for the header. It locks
// here instead of calling sendPacket so that the statistics are covered too: both threads come
// through this method, and the destructor clears the pointer under the same lock.
void VeltoNetIo::sendPongPayload(uchar* buffer)
{
    NetHeader header;
    header.kind = PacketPong;
    header.length = PongPayload::size;
    header.setSender(ownAddress());
    std::lock_guard<std::mutex> lock(sendMutex);
    sendLocked(header, buffer);
    if (statistics)
        statistics->countPongSent();
}

// Uses the address valid at the moment of the call, so setApp calls it before it stores a new one.
// Receivers then drop the station at once instead of after 25 seconds of silence.
void VeltoNetIo::sendShutdown()
{
    uchar buffer[VeltoNet::headerSize] = {};
    NetHeader header;
    header.kind = PacketShutdown;
    header.length = 0;
    header.setSender(ownAddress());
    qDebug("SHUZTDOWN send");
    sendPacket(header, buffer);
}

void VeltoNetIo::sendStatistic(NetStatisticList list)
{
    // Entries beyond maxStatisticEntries are left out before the list is copied into scratch.
    const QByteArray payload = statisticListToWire(list.mid(0, maxStatisticEntries));
    std::memcpy(scratch + VeltoNet::headerSize, payload.constData(), size_t(payload.size()));
    NetHeader header;
    header.kind = PacketStatistic;
    header.length = quint16(payload.size());
    header.setSender(ownAddress());
    sendPacket(header, scratch);
}

// --- Address and warnings ----------------------------------------------------

bool VeltoNetIo::setApp(int type, int area, int sub)
{
    // An address that a known station already holds is refused with a warning and false, except
    // for type NetMon, which is not checked. Asking for the present address sends nothing, but
    // still emits ownAddrChanged and returns true.
    const VeltoAddress wanted(type, area, sub);
    if (packAddress(wanted) != ownWire.load()) {
        if (type != AppNetMon) {
            const auto holder = std::find_if(stations.cbegin(), stations.cend(),
                                             [&wanted](const AppLocation& app) { return app.addr == wanted; });
            if (holder != stations.cend()) {
                warn(duplicateText(holder->hostNameText()));
                return false;
            }
        }
        // The goodbye goes out under the old address, then the new one is stored, then the ping
        // makes the others list it. Were the address stored first, the shutdown would name the new
        // one and the old entry would linger until its silence ran out.
        sendShutdown();
        ownWire = packAddress(wanted);
        heartbeatInterval = heartbeatFor(type, area);
        sendPing();
    }
    // Packets without a destination now go to the Chief of the new area; type and sub stay as set
    // at construction.
    defaultDest.area = quint8(area);
    VeltoAddress own = ownAddress();
    emit ownAddrChanged(own);
    return true;
}

QString VeltoNetIo::duplicateText(const QString& host) const
{
    return tr("<b>duplicated Application</b><br><br>Das gleiche Programm läuft auch auf dem Rechner Namens "
              "'<b>%1</b>'!")
        .arg(isolatedNameHtml(host));
}

// Emits a text once for as long as it is on show. It is entered before the signal, because a
// receiver that opens a dialog may run an event loop in which the same warning comes up again.
void VeltoNetIo::warn(const QString& text)
{
    if (shownWarnings.contains(text))
        return;
    shownWarnings.insert(text);
    emit Warning(text);
}

// Needs exactly the text that was emitted, since the text is the key. From then on the same
// warning can appear again.
void VeltoNetIo::warningClosed(QString text)
{
    shownWarnings.remove(text);
}

// --- Receiving ---------------------------------------------------------------

void VeltoNetIo::recvMoniPort()
{
    // After a readyRead Qt keeps a socket's read notification off until the
    // socket is read; when another socket's pass has emptied it already, it
    // would stay deaf. So the socket that signalled is read once in any case.
    QUdpSocket* signalled = qobject_cast<QUdpSocket*>(sender());
    int handled = 0;
    int socketCount = 0;
    bool found = true;
    // Takes at most one datagram from each socket per round, so a busy interface does not hold up
    // the others, and ends after a round in which nothing was read.
    while (found) {
        found = false;
        // A copy, because a receiver's event loop may bring up an interface and append to sockets,
        // which would break an iteration over the original.
        QVector<SocketEntry> pass(sockets.cbegin(), sockets.cend());
        socketCount = pass.size();
        for (const SocketEntry& entry : qAsConst(pass)) {
            // Local to this read: a receiver may run an event loop in which
            // this slot reads the next datagrams.
            uchar buffer[VeltoNet::maxDatagram];
            QHostAddress from;
            qint64 size = -1;
            {
                // Held only for the read. The receivers called further down send answers, which
                // take the same mutex.
                std::lock_guard<std::mutex> lock(sendMutex);
                QUdpSocket* socket = entry.socket;
                if (socket->state() != QAbstractSocket::BoundState)
                    continue;
                // The signalling socket is read without asking at its first visit and polled like
                // the others afterwards. If it was empty, the read gives a negative size and the
                // loop goes on.
                if (socket == signalled)
                    signalled = nullptr;
                else if (!socket->hasPendingDatagrams())
                    continue;
                size = socket->readDatagram(reinterpret_cast<char*>(buffer), sizeof buffer, &from);
            }
            if (size < 0)
                continue;
            found = true;
            ++handled;
            if (!filter) {
                receive(buffer, size, from);
                continue;
            }
            DatagramFilter::Datagram datagram;
            datagram.direction = DatagramFilter::Incoming;
            datagram.bytes = QByteArray(reinterpret_cast<const char*>(buffer), int(size));
            datagram.iface = entry.iface;
            datagram.peer = from;
            const DatagramFilter::Verdict verdict = filter->filter(datagram);
            for (const auto& passed : verdict.pass) {
                // A delayed copy is dispatched later from its own bytes, as buffer no longer
                // exists by then. The list may hold several copies, or none, in which case the
                // datagram ends here.
                if (passed.first > 0) {
                    const QByteArray bytes = passed.second;
                    QTimer::singleShot(passed.first, this, [this, bytes, from] { receiveCopy(bytes, from); });
                } else {
                    receiveCopy(passed.second, from);
                }
            }
        }
    }
    if (handled > socketCount)
        qDebug("recvMoniPort: called with %d messages!", handled);
    else if (handled == 0)
        qDebug("recvMoniPort: called without messages!");
}

void VeltoNetIo::receiveCopy(const QByteArray& bytes, const QHostAddress& from)
{
    uchar buffer[VeltoNet::maxDatagram];
    // The filter decides how long the bytes are; what exceeds maxDatagram is cut off so that the
    // copy fits the buffer.
    const int size = qMin(bytes.size(), VeltoNet::maxDatagram);
    std::memcpy(buffer, bytes.constData(), size_t(size));
    receive(buffer, size, from);
}

// Refused datagrams contribute to the conflict text only while the countdown runs that newIface
// started; checkConflictWindow shows the collected lines at its end.
void VeltoNetIo::receive(const uchar* data, qint64 size, const QHostAddress& from)
{
    const ReceivedDatagram received = acceptDatagram(data, size);
    if (!received.accepted) {
        if (conflictCountdown > 0)
            addConflictLine(conflictText, received.conflictLine);
        return;
    }
    dispatch(received.header, data + VeltoNet::headerSize, from);
}

// Branches by kind and keeps the station list current. Pings, pongs and unknown kinds add a sender
// not yet listed, an acknowledgement only refreshes a listed one, and data packets are recorded on
// their own path. It can run nested, when a receiver's event loop reads the next datagram.
void VeltoNetIo::dispatch(const NetHeader& header, const uchar* payload, const QHostAddress& from)
{
    const bool nested = dispatchDepth > 0;
    if (nested || header.delay > slowDeliveryMs) {
        const VeltoAddress sender = header.senderAddress();
        const VeltoAddress dest = header.destAddress();
        qDebug("VeltoNetIo::recvMsg %s (%d bytes) type=%d seq=%d %d.%d.%d -> %d.%d.%d  delay=%d [ms]  from=%s/%s  "
               "thread=%p",
               nested ? "TWICE" : "", int(header.length), int(header.kind), int(header.packetId), sender.type,
               int(sender.area), int(sender.sub), dest.type, int(dest.area), int(dest.sub), int(header.delay),
               qPrintable(from.toString()), qPrintable(header.hostNameText()),
               static_cast<void*>(QThread::currentThread()));
    }
    DepthGuard depth(dispatchDepth);
    const AppLocation candidate = AppLocation::fromHeader(header, nowSeconds());
    // The counter a station's datagrams run up to, whatever their kind: a
    // ping that counts anew comes from its new run.
    const auto noteCounter = qScopeGuard([this, &candidate, &header] {
        // Searched anew when the method ends, because the switch may have added or removed
        // stations and an earlier index could mean another record.
        const int index = findStation(candidate);
        if (index >= 0)
            Deliveries::heardCounter(stations[index], quint16(header.counter));
    });
    switch (header.kind) {
    case PacketPing: {
        // A ping too short to hold its payload is heard but not answered.
        if (header.length >= PingPayload::size)
            answerPing(payload, from);
        // Asked before stationHeard adds the sender, so that a station met for the first time is
        // not reported as started again.
        const bool known = findStation(candidate) >= 0;
        stationHeard(candidate, true);
        if (header.length >= PingPayload::size)
            receivePing(candidate, payload, known, quint16(header.counter));
        break;
    }
    case PacketPong:
        if (header.length >= PongPayload::size)
            receivePong(header, payload, from);
        stationHeard(candidate, true);
        break;
    case PacketShutdown:
        receiveShutdown(header);
        break;
    case PacketAck:
        receiveAck(header, candidate);
        stationHeard(candidate, false);
        break;
    case PacketData:
        receiveData(header, payload, candidate);
        break;
    case PacketStatistic: {
        const NetStatisticList list = statisticListFromWire(payload, header.length);
        VeltoAddress sender = header.senderAddress();
        emit StatisticReceived(list, sender);
        break;
    }
    default:
        qDebug("VeltoNetIo::recvMsg: got INVALID/UNKNOWN message type=%d", int(header.kind));
        stationHeard(candidate, true);
        break;
    }
}

// Sends the ping's payload back unchanged, followed by the address it came from, so that the
// pinger finds its own host name and time in the answer. A sender address that is not IPv4 is
// given as 0.
void VeltoNetIo::answerPing(const uchar* ping, const QHostAddress& from)
{
    bool isIPv4 = false;
    quint32 ipv4 = from.toIPv4Address(&isIPv4);
    if (!isIPv4)
        ipv4 = 0;
    std::memcpy(scratch + VeltoNet::headerSize, ping, PingPayload::size);
    qToLittleEndian<quint32>(ipv4, scratch + VeltoNet::headerSize + PingPayload::size);
    sendPongPayload(scratch);
}

void VeltoNetIo::receivePing(const AppLocation& candidate, const uchar* ping, bool known, quint16 counter)
{
    const int index = findStation(candidate);
    if (index < 0)
        return;
    const PingPayload payload = PingPayload::fromWire(ping);
    // pinged stands on the left so that it is called for a station just added as well; known only
    // holds back the signal.
    if (!Deliveries::pinged(stations[index], quint64(payload.seconds) * 1000 + payload.milliseconds, counter)
        || !known)
        return;
    qDebug("VeltoNetIo::recvMsg: %s at '%s' pings: started again", qPrintable(stations.at(index).addr.typeName()),
           qPrintable(stations.at(index).hostNameText()));
    emit appStartedAgain(stations.at(index));
}

// Sets the two marks that checkFirewall compares. The host name in the payload decides, not the
// one in the header, because an answer carries the name of the host that pinged. With this host's
// name, a pong over loopback sets lastLoopEcho; other pongs set lastExternal.
void VeltoNetIo::receivePong(const NetHeader& header, const uchar* pong, const QHostAddress& from)
{
    const PongPayload payload = PongPayload::fromWire(pong);
    const quint32 code = header.senderAddress().stationCode();
    const qint64 now = nowSeconds();
    if (ownHostName(payload.ping.hostName)) {
        if (from.isLoopback()) {
            lastLoopEcho = now;
        } else {
            lastExternal = now;
            statistics->countPong(code);
            if (payload.ipv4 == 0) {
                // Sent at 5 s and 250 ms gives 5250; read at 5262 that makes a delay of 12 ms. If
                // the clock was set back meanwhile, the negative result becomes 0.
                const qint64 sent = qint64(payload.ping.seconds) * 1000 + payload.ping.milliseconds;
                statistics->addEchoDelay(int(qBound<qint64>(0, nowMs() - sent, INT_MAX)));
            }
        }
    } else {
        lastExternal = now;
        statistics->countPong(code);
    }

    const VeltoAddress own = ownAddress();
    if (own.type == AppNetMon || own.type == AppInfoTerm)
        return;
    // The sender has this station's address but another host name in its header, so a second
    // program elsewhere uses the same address. NetMon and InfoTerm stations have returned above
    // and report no duplicates.
    if (header.sender == own.typeAreaByte() && header.senderSub == own.sub && !ownHostName(header.hostName)) {
        const QString host = header.hostNameText();
        qDebug("duplicated Application at host '%s'", qPrintable(host));
        warn(duplicateText(host));
    }
}

void VeltoNetIo::receiveShutdown(const NetHeader& header)
{
    qDebug("GOT SHUTDOWN!!!");
    // The time 0 does no harm, as this record serves only for the search. The station is taken out
    // before appLost is emitted, so receivers find a list without it.
    const int index = findStation(AppLocation::fromHeader(header, 0));
    if (index < 0)
        return;
    emit appLost(stations.takeAt(index));
}

// --- Reliable delivery -------------------------------------------------------

int VeltoNetIo::sendData(const void* data, int len, const VeltoAddress* to)
{
    // Returns the packet number, or -1 when the data is refused. The queue may run at once, so
    // TxFailure for this number can be emitted before the caller has received it, for instance
    // when no addressed station is known.
    const VeltoAddress own = ownAddress();
    if (own.type == AppNetMon) {
        qDebug("=============== user data via MoniPort suppressed ===================");
        return -1;
    }
    if (!data || len < 0 || len > VeltoNet::maxPayload) {
        qDebug("%d bytes - unable to send!", len);
        errno = EINVAL;
        return -1;
    }

    // The order matters: a missing destination first becomes the Chief, and trainer mode then
    // redirects the Chief to the trainer's station. For Duvuv, area and sub are forced to 0,
    // whatever the caller gave.
    VeltoAddress dest = to ? *to : defaultDest;
    if (trainerMode && dest.type == AppChief)
        dest = VeltoAddress(AppAusbilder, 0, 0);
    if (dest.type == AppDuvuv) {
        dest.area = 0;
        dest.sub = 0;
    }

    auto packet = std::make_unique<QueuePacket>();
    const qint64 now = nowMs();
    packet->queueSeconds = now / 1000;
    packet->queueMicroseconds = qint32(now % 1000) * 1000;
    NetHeader& header = packet->header;
    header.kind = PacketData;
    header.length = quint16(len);
    header.setDest(dest);
    header.setSender(own);
    std::memcpy(packet->datagram + VeltoNet::headerSize, data, size_t(len));
    {
        QueueLock lock(queueMutex, __LINE__);
        lastPacketId = RecentPackets::nextId(lastPacketId);
        header.packetId = lastPacketId;
    }
    // Copied before the packet is handed over, since runQueue may have deleted it by the time it
    // returns.
    const int sequence = int(header.packetId);
    runQueue(std::move(packet));
    return sequence;
}

void VeltoNetIo::setTrainerMode(int on)
{
    // Only a Jury station can switch the mode on, judged by its address at the moment of the call.
    // The mode redirects packets in sendData and also decides in receiveData whether addressed
    // data from an Ausbilder is accepted.
    trainerMode = on != 0 && ownAddress().type == AppJury;
}

// Takes ownership of newPacket; the caller must not use or delete it afterwards.
void VeltoNetIo::sendPacketFromQueue(QueuePacket* newPacket)
{
    runQueue(std::unique_ptr<QueuePacket>(newPacket));
}

void VeltoNetIo::sendPacketFromQueue()
{
    runQueue(nullptr);
}

// A loop rather than a call per packet given up: a long queue for an absent
// station must not grow the stack. A receiver of TxFailure may queue more.
void VeltoNetIo::runQueue(std::unique_ptr<QueuePacket> newPacket)
{
    // A failed packet comes back as a value, and its signal is emitted here, after the queue lock
    // has been released. A receiver that calls sendData needs that lock.
    GivenUp given = transmitFromQueue(std::move(newPacket));
    while (given.failed) {
        emit TxFailure(given.sequence, given.reason);
        given = transmitFromQueue(nullptr);
    }
}

VeltoNetIo::GivenUp VeltoNetIo::transmitFromQueue(std::unique_ptr<QueuePacket> newPacket)
{
    // One step of the queue, taken for a new packet, when resendTimer fires and after a packet has
    // ended. The head being current means a resend; otherwise it goes out for the first time.
    // While the timer runs, a packet still awaits acknowledgements and a new one only lines up
    // behind it.
    GivenUp given;
    QueueLock lock(queueMutex, __LINE__);
    if (newPacket)
        queue.push_back(std::move(newPacket));
    if (resendTimer.isActive())
        return given;   // one packet at a time
    if (queue.empty()) {
        current = nullptr;
        return given;
    }

    QueuePacket* head = queue.front().get();
    NetHeader& header = head->header;
    const VeltoAddress dest = header.destAddress();
    if (head == current) {
        qDebug("resending Packet %d", int(header.packetId));
        statistics->countResent(destCode(header));
    } else {
        current = head;
        qDebug("sending packet %d from queue", int(header.packetId));
        resendBudget = resendsAllowed;
        // The stations to wait for are fixed at the first sending. One that appears later is not
        // waited for, and one that leaves the list stays expected until it answers or the resends
        // run out. Sub 0 expects each station of the type and area; display data also expects each
        // InfoTerm of whatever area, which matches displayData in receiveData.
        expected.clear();
        for (const AppLocation& app : qAsConst(stations)) {
            const bool matches = app.addr.type == dest.type && app.addr.area == dest.area
                                 && (dest.sub == 0 || app.addr.sub == dest.sub);
            if (matches || (dest.type == AppAnzeige && app.addr.type == AppInfoTerm))
                expected.append(app.addr);
        }
        statistics->countSent(destCode(header));
    }

    // A packet that waited longer than the field holds says so with its
    // largest value, never with a small one.
    header.delay = quint16(qBound<qint64>(0, nowMs() - head->queueMs(), maxDelayMs));
    // Sent even when nobody is expected: such a packet leaves once and is given up below. The
    // queue lock is held here, so code holding sendMutex must not wait for queueMutex.
    sendPacket(header, head->datagram);

    QString reason;
    // The first sending finds 10, the eleventh finds 0 and is given up right after it left,
    // without another wait. With 200 ms between sendings that takes about 2 seconds.
    if (resendBudget-- == 0) {
        reason = QStringLiteral("too many resends");
        qDebug("too many resends, packet dropped");
        statistics->countFailed(destCode(header));
    } else if (expected.isEmpty()) {
        reason = QString::asprintf("no such app: %d fl: %d sub:%d ", dest.type, int(dest.area), int(dest.sub));
    }
    if (reason.isEmpty()) {
        resendTimer.start(resendIntervalMs);
        return given;
    }
    qDebug("%s", qPrintable(reason));
    qDebug("removing packet %d from queue", int(header.packetId));
    given.failed = true;
    // header refers into the packet, so the number has to be copied before pop_front deletes it.
    given.sequence = int(header.packetId);
    given.reason = reason;
    queue.pop_front();
    current = nullptr;
    return given;
}

void VeltoNetIo::receiveAck(const NetHeader& header, const AppLocation&)
{
    // Strikes the sender off the expected stations. An acknowledgement for another address, for a
    // packet that is no longer current, or a second one from the same station ends nothing. With
    // two displays expected, the first answer leaves the packet waiting and the second completes
    // it.
    const VeltoAddress own = ownAddress();
    if (header.dest != own.typeAreaByte() || header.destSub != own.sub)
        return;

    QueueLock lock(queueMutex, __LINE__);
    if (!current || header.packetId != current->header.packetId)
        return;
    const VeltoAddress from = header.senderAddress();
    const int index = expected.indexOf(from);
    if (index >= 0)
        expected.removeAt(index);
    qDebug("got Ack for packet #%d %x/%d => ACK=%d", int(header.packetId), int(header.sender), int(header.senderSub),
           int(expected.size()));
    if (index < 0 || !expected.isEmpty())
        return;

    const int sequence = int(current->header.packetId);
    statistics->addAckDelay(destCode(current->header),
                            int(qBound<qint64>(0, nowMs() - current->queueMs(), INT_MAX)));
    queue.pop_front();
    current = nullptr;
    // Must be stopped before runQueue, because transmitFromQueue sends nothing while the timer is
    // running.
    resendTimer.stop();
    // Released before the signal and before runQueue: a receiver may call sendData, and both paths
    // take this lock again.
    lock.unlock(__LINE__);
    emit TxSuccess(sequence);
    runQueue(nullptr);
}

void VeltoNetIo::receiveData(const NetHeader& header, const uchar* payload, const AppLocation& candidate)
{
    // Sorts a packet by its sender's record. Outdated ones are dropped, packets for other stations
    // only update the record, repeats are answered without a second delivery, and the rest goes to
    // deliver.
    const int index = findStation(candidate);
    const bool known = index >= 0;
    // Copied now, because the calls below change the record; the old counter is still needed to
    // recognise a second copy of the same datagram.
    const quint32 storedId = known ? stations.at(index).packetId : 0;
    const quint32 storedCounter = known ? stations.at(index).counter : 0;
    const quint32 id = header.packetId;
    const RecentPackets::Distance distance = RecentPackets::distance(id, storedId);
    const bool inOrder = !known || id == storedId || id == RecentPackets::nextId(storedId);
    if (!inOrder)
        qDebug("old pcket: %d - %d  old=%ld wrap=%ld", int(id), int(storedId), long(distance.backward),
               long(distance.forward));

    const VeltoAddress own = ownAddress();
    const VeltoAddress sender = header.senderAddress();
    const bool fromTrainer = sender.type == AppAusbilder;
    // Dest 0x23 with sub 0 reaches each station of type 2 in area 3, with sub 5 only that judge.
    // In trainer mode addressed data must come from an Ausbilder, otherwise it must not.
    const bool addressed = header.dest == own.typeAreaByte() && (header.destSub == 0 || header.destSub == own.sub)
                           && fromTrainer == trainerMode;
    const bool displayData = own.type == AppInfoTerm && header.destAddress().type == AppAnzeige;
    const bool forUs = addressed || displayData;
    // Its sender's record judges which run it belongs to and whether it is
    // a copy, by its id and its message (and what the message is about).
    const quint32 key = forUs && messageKey ? messageKey(header, payload) : 0;
    const Deliveries::Judged judged = Deliveries::judge(known ? &stations.at(index) : nullptr, header, payload,
                                                        forUs, key);
    const bool startedAgain = known && deliveries.take(stations[index], judged);
    if (judged.verdict == RecentPackets::Outdated) {
        // A late copy of a packet heard before a later one, or of one its
        // sender gave up before it sent the later ones (or the later one
        // about the same).
        qDebug("got old packet - %ld counts.\n", long(distance.behind() ? distance.backward : 0));
        return;
    }
    if (!forUs) {
        // The record follows the sender's packets for other stations too.
        updateStation(candidate, &judged);
        const int restarted = startedAgain ? findStation(candidate) : -1;
        if (restarted >= 0)
            emit appStartedAgain(stations.at(restarted));
    } else if (judged.verdict == RecentPackets::Repeat) {
        // A sender with two interfaces may reach this station twice with one counter, and one copy
        // is enough. A resend carries a new counter and is answered again, since the earlier
        // acknowledgement may have been lost.
        if (header.counter == storedCounter)
            return;   // the same datagram again, through another interface
        updateStation(candidate);
        if (deliveries.held(stations.at(index), id)) {
            // Its receiver has not dealt with it yet: the held
            // acknowledgement answers this resend too when it leaves.
            qDebug("resended packet -> ACK held (RTT: %d /%d)", int(header.counter), int(storedCounter));
        } else {
            qDebug("resended packet -> sending ACK (RTT: %d /%d)", int(header.counter), int(storedCounter));
            sendAck(header);
        }
        statistics->countDuplicate(sender.stationCode());
    } else {
        if (judged.verdict == RecentPackets::New && !inOrder)
            qDebug("%ld packets lost!!!!!", long(distance.forward));
        deliver(header, payload, candidate, judged, startedAgain);
    }
}

void VeltoNetIo::deliver(const NetHeader& header, const uchar* payload, const AppLocation& candidate,
                         const Deliveries::Judged& judged, bool startedAgain)
{
    // Hands a packet to the receivers. Without a hold the acknowledgement leaves first, so that
    // slow processing does not make the sender resend. With a hold it waits until the receiver
    // calls acknowledgeDelivery or until dataReceived has returned.
    const quint32 id = header.packetId;
    const VeltoAddress sender = header.senderAddress();
    qDebug(">>>>>>>>>>>> data #%d received from %s <<<<<<<<<<<<<<<<", int(id), qPrintable(candidate.hostNameText()));
    Deliveries::Delivery delivery;
    delivery.header = header;
    delivery.digest = judged.packet.digest;
    delivery.outOfOrder = judged.outOfOrder;
    if (ackHold && ackHold(header, payload)) {
        delivery.token = deliveries.nextToken();
        qDebug("ACK for data #%d held until its receiver dealt with it", int(id));
    } else {
        sendAck(header);
        delivery.acknowledged = true;
    }
    // Delivered from now on: a resend that a receiver's event loop reads
    // (the announcement of a new station's included) is a repeat.
    bool added = false;
    // Kept as a copy, because a receiver's event loop may remove or move records in stations.
    delivery.sender = stations.at(recordStation(candidate, added, &judged));
    if (added)
        emit newApp(delivery.sender);
    else if (startedAgain)
        emit appStartedAgain(delivery.sender);
    // A receiver may run an event loop that delivers the next packet.
    const int outerDelay = rxDelay;
    // Holds the delay of the packet being delivered. The former value is put back at the end, so a
    // delivery nested in a receiver's event loop leaves the outer one its own.
    rxDelay = header.delay;
    QElapsedTimer processing;
    processing.start();
    VeltoAddress from = sender;
    // begin and end enclose the signal, so that receivers can ask deliveredOutOfOrder and
    // heldAcknowledgement about this packet.
    deliveries.begin(delivery);
    emit dataReceived(payload, int(header.length), from);
    deliveries.end(delivery);
    releaseAcknowledgement(delivery);
    // Includes the time spent in event loops that receivers ran, and so also deliveries nested in
    // them.
    const int took = int(qMin<qint64>(processing.elapsed(), INT_MAX));
    rxDelay = outerDelay;
    statistics->addProcTime(sender.stationCode(), took);
    if (took > slowProcessingMs) {
        const VeltoAddress dest = header.destAddress();
        qDebug(">>>>>>>>>>> Processing for (%d bytes) type=%d seq=%d %d.%d.%d -> %d.%d.%d  delay=%d [ms]  took too "
               "long (%d [ms]) <<<<<<<<<<<<<<<< ",
               int(header.length), int(header.kind), int(id), sender.type, int(sender.area), int(sender.sub),
               dest.type, int(dest.area), int(dest.sub), int(header.delay), took);
    }
}

// Turns the packet's sender into the destination and repeats its number; receiveAck at the other
// end checks both. The acknowledgement is not queued or acknowledged itself: if it is lost, the
// sender's resend brings out another.
void VeltoNetIo::sendAck(const NetHeader& data)
{
    uchar buffer[VeltoNet::headerSize] = {};
    NetHeader ack;
    ack.kind = PacketAck;
    ack.packetId = data.packetId;
    ack.length = 0;
    ack.dest = data.sender;
    ack.destSub = data.senderSub;
    ack.setSender(ownAddress());
    sendPacket(ack, buffer);
}

// An empty function turns holding off, and deliver then acknowledges before it emits.
void VeltoNetIo::setAckHold(AckHold hold)
{
    ackHold = std::move(hold);
}

// Without a function, and for packets to other stations, receiveData uses 0 as the key.
void VeltoNetIo::setMessageKey(MessageKey key)
{
    messageKey = std::move(key);
}

bool VeltoNetIo::deliveredOutOfOrder() const
{
    const Deliveries::Delivery* delivery = deliveries.current();
    return delivery && delivery->outOfOrder;
}

// Gives 0 outside a delivery and when the packet has been acknowledged; otherwise the token that
// acknowledgeDelivery and declineDelivery look up.
quint64 VeltoNetIo::heldAcknowledgement() const
{
    const Deliveries::Delivery* delivery = deliveries.current();
    return delivery && !delivery->acknowledged ? delivery->token : 0;
}

// A token that no longer belongs to a delivery is ignored.
void VeltoNetIo::acknowledgeDelivery(quint64 token)
{
    if (Deliveries::Delivery* delivery = deliveries.find(token))
        releaseAcknowledgement(*delivery);
}

void VeltoNetIo::declineDelivery(quint64 token)
{
    if (Deliveries::Delivery* delivery = deliveries.find(token))
        deliveries.decline(*delivery, stations);
}

void VeltoNetIo::releaseAcknowledgement(Deliveries::Delivery& delivery)
{
    // Reached from the receiver's own call and again at the end of deliver; the result of release
    // decides whether an acknowledgement leaves.
    if (deliveries.release(delivery, stations))
        sendAck(delivery.header);
}

// Locks only for the look at the queue, so the message is emitted without the lock. One tick with
// an empty queue sets the count back; if the queue stays busy, the message returns every twenty
// ticks.
void VeltoNetIo::checkSendQueue()
{
    bool busy = false;
    {
        QueueLock lock(queueMutex, __LINE__);
        busy = !queue.empty();
    }
    if (!busy) {
        busySendTicks = 0;
        return;
    }
    if (++busySendTicks > busyTickLimit) {
        busySendTicks = 0;
        qDebug("VeltoNetIo::checkAlive: send queue stays full");
        emit sendTextMessage(
            tr("Es scheint Probleme mit dem Netzwerk zu geben.<br><b>Die Sendequeue ist permanent voll!</b>"));
    }
}

int VeltoNetIo::findStation(const AppLocation& app) const
{
    for (int i = 0; i < stations.size(); ++i) {
        if (stations.at(i).isSameStation(app))
            return i;
    }
    return -1;
}

// Refreshes heardTime alone, which is enough to keep a listed station from being swept. The other
// fields are left to recordStation.
void VeltoNetIo::stationHeard(const AppLocation& candidate, bool add)
{
    const int index = findStation(candidate);
    if (index >= 0) {
        stations[index].heardTime = nowSeconds();
        return;
    }
    if (add)
        updateStation(candidate);
}

void VeltoNetIo::updateStation(const AppLocation& candidate, const Deliveries::Judged* judged)
{
    bool added = false;
    const int index = recordStation(candidate, added, judged);
    if (added)
        emit newApp(stations.at(index));
}

// Returns the index of the record and tells through added whether it is new. Emitting newApp is
// left to the callers, which do so after the record is complete.
int VeltoNetIo::recordStation(const AppLocation& candidate, bool& added, const Deliveries::Judged* judged)
{
    const int index = findStation(candidate);
    added = index < 0;
    if (added) {
        stations.append(candidate);
        stations.last().instance = deliveries.newInstance();
        if (judged)
            deliveries.take(stations.last(), *judged);
        return stations.size() - 1;
    }
    // Address, host name, run and delivered packets are the record's own.
    AppLocation& stored = stations[index];
    stored.heardTime = candidate.heardTime;
    stored.updateTime = candidate.updateTime;
    stored.counter = candidate.counter;
    // A candidate without a packet number leaves the stored one in place. Overwritten with 0, it
    // would make the sender's next data packet look out of order.
    if (candidate.packetId != 0)
        stored.packetId = candidate.packetId;
    return index;
}

// --- The 1000 ms tick --------------------------------------------------------

void VeltoNetIo::checkAlive()
{
    if (rejoinEnabled)
        rejoin();
    sweepStations();
    checkFirewall();
    checkConflictWindow();
    checkReceiveQueue();
    checkSendQueue();
}

void VeltoNetIo::sweepStations()
{
    const qint64 now = nowSeconds();
    QList<AppLocation> lost;
    for (auto it = stations.begin(); it != stations.end();) {
        // Both times must lie more than 25 seconds back: after 25 the station stays, after 26 it
        // goes. A sign of life in either of them is enough.
        if (now - it->updateTime > silenceSeconds && now - it->heardTime > silenceSeconds) {
            lost.append(*it);
            it = stations.erase(it);
        } else {
            ++it;
        }
    }
    // Emitted after the loop, because a receiver may cause changes to stations, which would
    // invalidate the iterator.
    for (const AppLocation& app : qAsConst(lost))
        emit appLost(app);
}

// Compares objects by address, not by name, so except has to be the manager's own object. Null
// excludes none.
bool VeltoNetIo::hasOtherExternal(const ExtendedNetworkInterface* except) const
{
    for (const ExtendedNetworkInterface& iface : ifManager.interfaces()) {
        if (&iface != except && iface.isUsable() && iface.interfaceKind() != ExtendedNetworkInterface::KindLoopback)
            return true;
    }
    return false;
}

void VeltoNetIo::checkFirewall()
{
    if (!hasOtherExternal(nullptr))
        return;
    const qint64 now = nowSeconds();
    // A mark of 0 means that this watch is off. With the last external pong at 100 and the last
    // loopback echo at 126, the difference of 26 exceeds 25: only the own machine is still heard.
    // As newIface sets lastExternal, silence right from the start is noticed too.
    const bool onlyLoopback = lastExternal != 0 && lastLoopEcho - lastExternal > silenceSeconds;
    const bool noEcho = lastLoopEcho != 0 && now - lastLoopEcho > silenceSeconds;
    if (!onlyLoopback && !noEcho)
        return;
    // Cleared so that the next tick does not raise the alarm again. This comes before reconnect,
    // because reopening an interface sets lastExternal anew.
    lastExternal = 0;
    lastLoopEcho = 0;
    warn(tr("Keine Daten über das externe Netzwerk!<br> Entweder ist ein <b>FIREWALL AKTIV</b> oder die "
            "<b>Netzwerkverbindung ist unterbrochen</b>! <br><br>Bitte deaktivieren sie den Firewall bzw. prüfen "
            "das Netzwerk!<br><br>Die Netzwerkverbindung wird jetzt neu initialisiert...<br><b>Sollte das Problem "
            "bestehen bleiben, starten Sie dieses Program neu!</b>"));
    reconnect();
}

void VeltoNetIo::checkConflictWindow()
{
    // newIface sets the countdown to 10. The tick that brings it to 0 shows all collected hosts in
    // one warning, and the window then stays shut until an interface is opened again.
    if (conflictCountdown <= 0)
        return;
    if (--conflictCountdown == 0 && !conflictText.isEmpty())
        warn(tr("<b>Versions Konflikt!</b><br><br>Folgende Rechner verwenden eine andere, inkompatible "
                "Softwareversion:<br><br>")
             + conflictText);
}

void VeltoNetIo::checkReceiveQueue()
{
    QString line;
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        for (const SocketEntry& entry : sockets) {
            QUdpSocket* socket = entry.socket;
            if (socket->state() != QAbstractSocket::BoundState || !socket->hasPendingDatagrams())
                continue;
            line = QString::asprintf("checkMoniSocket: %s %p  State=%d bytes pending: %d / %lld, forceing readyRead()",
                                     qPrintable(socket->localAddress().toString()),
                                     reinterpret_cast<void*>(quintptr(socket->socketDescriptor())),
                                     int(socket->state()), 1, socket->pendingDatagramSize());
            // One socket with waiting data is enough, because recvMoniPort goes through all of
            // them.
            break;
        }
    }
    if (line.isEmpty()) {
        pendingTicks = 0;
        return;
    }
    qWarning("%s", qPrintable(line));
    // Queued, so that reading and the receivers it calls start only after this tick has finished.
    QMetaObject::invokeMethod(this, "recvMoniPort", Qt::QueuedConnection);
    if (++pendingTicks > busyTickLimit) {
        pendingTicks = 0;
        qDebug("VeltoNetIo::checkAlive: receive queue stays full");
        emit sendTextMessage(
            tr("Es scheint Probleme mit dem Netzwerk zu geben.<br><b>Die Empfangsqueue ist permanent voll!</b>"));
    }
}

// --- Sockets -----------------------------------------------------------------

void VeltoNetIo::bindLocked(SocketEntry& entry)
{
    // Needs sendMutex held and a socket that is closed or new. The socket has to be bound before
    // it can join the group.
    QUdpSocket* socket = entry.socket;
#ifdef Q_OS_LINUX
    // A socket bound to the interface's own address hears neither the
    // loopback broadcast nor the group here.
    const QHostAddress local = entry.loopback ? veltoLoopbackBroadcast : veltoMulticastGroup;
#else
    const QHostAddress local = entry.iface->ipv4Address();
#endif
    // The hint lets several sockets share the port. On Linux this is needed as soon as there are
    // two external interfaces, since both bind to the same group address.
    if (!socket->bind(local, VeltoNet::port, QAbstractSocket::ReuseAddressHint))
        qWarning("VeltoNetIo::newIface: bind %s failed: %s", qPrintable(local.toString()),
                 qPrintable(socket->errorString()));
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, VeltoNet::multicastTtl);
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, VeltoNet::multicastLoopback ? 1 : 0);
    // Follows the interface, not the outcome of bind, so sendLocked also asks for the bound state
    // before it writes.
    entry.up = true;
    if (entry.loopback)
        return;
    qDebug("setting up for Multicast ...");
    const QNetworkInterface iface = systemInterface(entry.iface);
    if (!socket->joinMulticastGroup(veltoMulticastGroup, iface))
        qWarning("VeltoNetIo::newIface: %s join failed: %s", qPrintable(entry.iface->name()),
                 qPrintable(socket->errorString()));
    // Joining governs what is received; this selects the interface through which group datagrams
    // leave.
    socket->setMulticastInterface(iface);
}

void VeltoNetIo::newIface(const ExtendedNetworkInterface* iface)
{
    if (!iface || !iface->isUsable())
        return;
    qDebug(" VeltoNetIo::newIface: %s %s", qPrintable(iface->name()), qPrintable(iface->ipv4Address().toString()));
    // Starts the watches afresh. With marks from before the interruption, checkFirewall could
    // raise its alarm for the time in which the interface was down.
    lastLoopEcho = 0;
    conflictCountdown = conflictWindowTicks;
    lastExternal = nowSeconds();

    std::lock_guard<std::mutex> lock(sendMutex);
    const auto known = std::find_if(sockets.begin(), sockets.end(),
                                    [iface](const SocketEntry& entry) { return entry.iface == iface; });
    if (known != sockets.end()) {
        qDebug("Interface come up again: %s", qPrintable(iface->name()));
        // The old socket is bound again rather than replaced, so the readyRead connection made at
        // its creation stays the only one.
        known->socket->close();
        bindLocked(*known);
        return;
    }
    SocketEntry entry;
    // Has no parent; the entry in sockets owns it and the destructor deletes it.
    entry.socket = new QUdpSocket;
    entry.iface = iface;
    entry.loopback = iface->interfaceKind() == ExtendedNetworkInterface::KindLoopback;
    connect(entry.socket, &QUdpSocket::readyRead, this, &VeltoNetIo::recvMoniPort);
    bindLocked(entry);
    sockets.push_back(entry);
    qDebug("socket descriptor %lld  ifaceptr %p", qlonglong(entry.socket->socketDescriptor()),
           static_cast<const void*>(iface));
}

void VeltoNetIo::ifUp(const ExtendedNetworkInterface* iface)
{
    // Only the first usable external interface ends the alert; those that follow open their
    // sockets without a signal.
    if (iface->isUsable() && iface->interfaceKind() != ExtendedNetworkInterface::KindLoopback
        && !hasOtherExternal(iface))
        emit networkAlert(false, tr("Netzwerkverbindung verfügbar"));
    newIface(iface);
}

void VeltoNetIo::ifDown(const ExtendedNetworkInterface* ifDown)
{
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        for (SocketEntry& entry : sockets) {
            if (entry.iface == ifDown) {
                // The entry stays listed with its socket, so newIface finds and rebinds it when
                // the interface returns.
                entry.socket->close();
                entry.up = false;
            }
        }
    }
    qDebug("VeltoNetIo::ifDown went down: %s", qPrintable(ifDown->name()));
    if (hasOtherExternal(ifDown))
        return;
    // Switches off the loopback-only test in checkFirewall until an external pong arrives or an
    // interface comes up.
    lastExternal = 0;
    qWarning("no more external interfaces!");
    emit networkAlert(true, tr("Wahrscheinlich ist die Netzwerkverbindung unterbrochen"));
}

void VeltoNetIo::closeSocket(QUdpSocket* socket)
{
    // The entry remains in sockets. Sending and reading pass it over, as it is no longer bound,
    // until newIface binds it again.
    std::lock_guard<std::mutex> lock(sendMutex);
    qDebug("VeltoNetIo::closeSocket %s", qPrintable(socket->localAddress().toString()));
    socket->close();
}

void VeltoNetIo::enableRejoin(bool rejoin)
{
    // Set before the prompt, so it is already in force while the user reads the message. reconnect
    // depends on the same switch.
    rejoinEnabled = rejoin;
    if (!rejoin)
        return;
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.title = tr("Netzwerk Bugfix");
    prompt.text = tr("Unter <b>Windows 10 und neuer</b> gibt es Probleme mit einigen <b>WLAN Karten</b>. Dabei "
                     "kommt es nach ca. 4-5 Minuten zur Verbindungsunterbrechung.<p>Verwenden Sie diese "
                     "Möglichkeit nur, wenn das genannte Problem auftritt. Es kommt sonst zu unnötiger "
                     "Netzwerkbelastung!<p>Sollte nicht <b>innerhalb der nächsten Minute</b> die Verbindung wieder "
                     "hergestellt sein, liegt wahrscheinlich ein anderes Problem vor.");
    prompt.icon = QMessageBox::Information;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    askUser(prompt);
}

void VeltoNetIo::rejoin()
{
    const qint64 now = nowSeconds();
    // The first call passes at once because lastRejoin is 0. After a rejoin at second 1000, second
    // 1179 is still turned away and second 1180 rejoins.
    if (lastRejoin != 0 && now - lastRejoin <= rejoinPauseSeconds)
        return;
    lastRejoin = now;
    qWarning("VeltoNetIo::rejoin()");
    std::lock_guard<std::mutex> lock(sendMutex);
    for (const SocketEntry& entry : sockets) {
        if (entry.loopback)
            continue;
        qDebug("%s rejoin Multicast ...", qPrintable(entry.iface->name()));
        const QNetworkInterface iface = systemInterface(entry.iface);
        // The socket already belongs to the group, so it has to leave before it can join anew.
        entry.socket->leaveMulticastGroup(veltoMulticastGroup, iface);
        if (!entry.socket->joinMulticastGroup(veltoMulticastGroup, iface))
            qWarning("%s rejoin failed. %lld %s", qPrintable(entry.iface->name()),
                     qlonglong(entry.socket->socketDescriptor()), qPrintable(entry.socket->errorString()));
    }
}

void VeltoNetIo::reconnect()
{
    if (!rejoinEnabled)
        return;
    qWarning("VeltoNetIo::reconnect()");
    QVector<const ExtendedNetworkInterface*> ifaces;
    {
        std::lock_guard<std::mutex> lock(sendMutex);
        for (const SocketEntry& entry : sockets) {
            entry.socket->close();
            ifaces.append(entry.iface);
        }
    }
    // Runs outside the lock, because newIface takes it itself. Interfaces that are no longer
    // usable are skipped there, and their sockets stay closed.
    for (const ExtendedNetworkInterface* iface : qAsConst(ifaces))
        newIface(iface);
}

void VeltoNetIo::slotReconnect(QWidget* parent)
{
    // The question is evaluated first and the switch after it, so a change made while the dialog
    // is open counts.
    if (askYesNo(tr("Netzwerk rücksetzen"), tr("Wollen Sie die Netzwerkverbidung wirklich neu initialisieren?"),
                 QMessageBox::Question, false, parent)
        && rejoinEnabled)
        reconnect();
}

void VeltoNetIo::slotReconnect()
{
    slotReconnect(nullptr);
}
