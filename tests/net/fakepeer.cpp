/*
 * Plays one station on the network: datagrams read by the socket enter at arrived(), run through
 * the incoming faults and are checked and sorted by kind in take(). What it writes gets a counter
 * in write(), runs through the outgoing faults and reaches the socket in writeNow(). Its own data
 * packets wait in a queue whose front is resent on a timer until the stations expected to answer
 * have acknowledged it or the transmissions run out. The table of known senders serves both ways:
 * it decides whose acknowledgements a packet needs, and which incoming packets are repeated,
 * outdated or from a restarted sender.
 */
#include "fakepeer.h"

#include "eventwatch.h"

#include <QDateTime>
#include <QTest>

namespace {

constexpr int kindPing = 0;
constexpr int kindPong = 1;
constexpr int kindShutdown = 2;
constexpr int kindAck = 3;
constexpr int kindData = 4;

constexpr int resendMs = 200;
constexpr quint32 lastValidId = 2147483646;
constexpr qint64 idWrap = 2147483647;
constexpr qint64 oldDistance = 9;
constexpr int restartGap = 1024;

// Salts of the fault decisions, so that one datagram's decisions differ.
enum Salt { SaltLoss = 1, SaltCorrupt, SaltTruncate, SaltDuplicate, SaltReorder };

// Ids run from 1 to lastValidId and then start at 1 again. 0 is never handed out, so a table entry
// with packet id 0 means that no packet has been recorded yet.
quint32 nextId(quint32 id)
{
    return id >= lastValidId ? 1 : id + 1;
}

// The SplitMix64 step: an addition, then shifts and multiplications, so that inputs differing in
// one bit give unrelated results.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

VeltoAddress senderOf(const TestHeader& header)
{
    return VeltoAddress(header.senderType, header.senderArea, header.senderSub);
}

VeltoAddress destOf(const TestHeader& header)
{
    return VeltoAddress(header.destType, header.destArea, header.destSub);
}

// A destination sub of 0 stands for any sub of that type and area. Packets for AppAnzeige also
// match an AppInfoTerm station, whatever its area and sub.
bool matches(const VeltoAddress& station, const VeltoAddress& dest)
{
    return (station.type == dest.type && station.area == dest.area && (dest.sub == 0 || station.sub == dest.sub))
           || (dest.type == AppAnzeige && station.type == AppInfoTerm);
}

QByteArray timePayload(const QByteArray& host)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    return TestDatagram::pingPayload(quint32(now / 1000), quint32(now % 1000), host);
}

} // namespace

FakePeer::FakePeer() : FakePeer(Options())
{
}

FakePeer::FakePeer(const Options& options) : options(options)
{
    resendTimer.setSingleShot(true);
    connect(&resendTimer, &QTimer::timeout, this, [this] { pump(); });
    connect(&heartbeatTimer, &QTimer::timeout, this, &FakePeer::sendHeartbeat);
    connect(&station, &RawStation::arrived, this, &FakePeer::arrived);
    if (options.pingAtStart)
        ping();
}

FakePeer::~FakePeer() = default;

QList<Heard> FakePeer::select(const QList<Heard>& log, const QByteArray& host, int kind)
{
    QList<Heard> found;
    for (const Heard& heard : log) {
        // The size is tested first because the logs also hold datagrams too short to have a
        // header.
        if (heard.bytes.size() >= TestDatagram::headerSize && heard.hostName() == host
            && (kind < 0 || heard.kind() == kind))
            found.append(heard);
    }
    return found;
}

// --- Sending -----------------------------------------------------------------

TestHeader FakePeer::header(int kind) const
{
    TestHeader header;
    header.kind = quint8(kind);
    header.version = quint8(version);
    header.senderType = quint8(options.address.type);
    header.senderArea = options.address.area;
    header.senderSub = options.address.sub;
    header.hostName = options.hostName;
    return header;
}

void FakePeer::write(TestHeader header, const QByteArray& payload)
{
    // The counter is taken before the faults, so a lost datagram still uses one up and both copies
    // of a duplicated one carry the same.
    header.counter = counter++;
    pass(Outgoing, TestDatagram::write(header, payload), [this](const QByteArray& bytes) { writeNow(bytes); });
}

void FakePeer::writeNow(const QByteArray& bytes)
{
    station.send(bytes);
    Heard heard;
    heard.bytes = bytes;
    // A delayed or held datagram is logged with the time it really left; a lost one never gets
    // here.
    heard.atMs = monotonicMs();
    written.append(heard);
}

void FakePeer::ping()
{
    write(header(kindPing), timePayload(options.hostName));
}

void FakePeer::sendHeartbeat()
{
    write(header(kindPong), TestDatagram::pongPayload(timePayload(options.hostName), 0));
}

void FakePeer::setHeartbeatInterval(int ms)
{
    if (ms > 0)
        heartbeatTimer.start(ms);
    else
        heartbeatTimer.stop();
}

void FakePeer::sendShutdown()
{
    write(header(kindShutdown));
}

int FakePeer::send(const QByteArray& payload, const VeltoAddress& dest)
{
    Queued packet;
    lastPacketId = nextId(lastPacketId);
    packet.packetId = int(lastPacketId);
    packet.dest = dest.type == AppDuvuv ? VeltoAddress(AppDuvuv, 0, 0) : dest;
    packet.payload = payload;
    packet.queuedMs = monotonicMs();
    queue.push_back(packet);
    // May already finish the packet, and emit finished() before the caller has its id, when no
    // known station matches the destination.
    pump();
    return packet.packetId;
}

void FakePeer::pump()
{
    // A running resend timer means that the front packet waits for acknowledgements.
    // transmitFront() either starts that timer or removes the front, so the loop ends.
    while (!queue.empty() && !resendTimer.isActive() && !resendsHeld)
        transmitFront();
}

void FakePeer::holdResends(bool held)
{
    resendsHeld = held;
    if (held)
        resendTimer.stop();
    else
        pump();
}

void FakePeer::transmitFront()
{
    Queued& packet = queue.front();
    // The stations to wait for are fixed at the first transmission; one that turns up later is not
    // waited for. Two hosts with the same address enter it twice, and two acknowledgements are
    // then needed.
    if (packet.transmissions == 0) {
        for (const Known& app : qAsConst(table)) {
            if (matches(app.addr, packet.dest))
                packet.expected.append(app.addr);
        }
    }
    ++packet.transmissions;
    TestHeader data = header(kindData);
    data.packetId = quint32(packet.packetId);
    data.destType = quint8(packet.dest.type);
    data.destArea = packet.dest.area;
    data.destSub = packet.dest.sub;
    // The age is taken anew for each transmission, so a resend carries a larger delay than the one
    // before; it stops at 65535, the most 16 bits hold.
    const qint64 delay = fixedDelay >= 0 ? fixedDelay : monotonicMs() - packet.queuedMs;
    data.delay = quint16(qBound<qint64>(0, delay, 0xFFFF));
    write(data, packet.payload);
    // The last transmission is not waited for: with 11 allowed and 200 ms between them, the packet
    // fails about 2000 ms after the first. finish() removes the packet, so the reference must not
    // be used after it.
    if (packet.transmissions >= transmissionsAllowed)
        finish(false, QStringLiteral("too many resends"));
    else if (packet.expected.isEmpty())
        finish(false, QString::asprintf("no such app: %d fl: %d sub:%d ", packet.dest.type, int(packet.dest.area),
                                        int(packet.dest.sub)));
    else
        resendTimer.start(resendMs);
}

void FakePeer::finish(bool success, const QString& reason)
{
    Outcome outcome;
    outcome.packetId = queue.front().packetId;
    outcome.success = success;
    outcome.reason = reason;
    outcome.atMs = monotonicMs();
    // Removed and the timer stopped before the signal, so that a slot calling send() finds the
    // next packet in front and can start it.
    queue.pop_front();
    resendTimer.stop();
    outcomes.append(outcome);
    emit finished(outcome);
}

void FakePeer::restart(bool pingAtStart)
{
    counter = 0;
    lastPacketId = 0;
    table.clear();
    queue.clear();
    resendTimer.stop();
    // Packet ids begin at 1 again, so their numbers must too, or the fault decisions would not
    // repeat those of a fresh start.
    numbers[Outgoing].clear();
    // The new instance must not see what the old one had yet to read. Outgoing datagrams held back
    // were already sent by the old one and still go out.
    held[Incoming].clear();
    if (pingAtStart)
        ping();
}

// --- Faults ------------------------------------------------------------------

void FakePeer::setFaults(Direction direction, const Faults& newFaults)
{
    faults[direction] = newFaults;
}

void FakePeer::setLossRule(Direction direction, LossRule rule)
{
    lossRules[direction] = std::move(rule);
}

void FakePeer::setAckWithheld(bool withheld)
{
    ackWithheld = withheld;
}

void FakePeer::setAckWithheld(std::function<bool(const QByteArray& payload)> rule)
{
    ackRule = std::move(rule);
}

void FakePeer::setVersion(int newVersion)
{
    version = newVersion;
}

// Hashes the inputs one after the other and keeps no state, so the order of calls does not matter.
// With 30 percent, remainders 0 to 29 of the 100 say yes; 100 percent always does.
bool FakePeer::chance(Direction direction, int salt, const Subject& subject, int percent) const
{
    if (percent <= 0)
        return false;
    quint64 h = mix(options.seed);
    h = mix(h ^ (quint64(direction) << 8 | quint64(salt)));
    h = mix(h ^ quint64(subject.kind));
    h = mix(h ^ subject.packetId);
    h = mix(h ^ quint64(subject.number));
    return int(h % 100) < percent;
}

void FakePeer::pass(Direction direction, const QByteArray& bytes,
                    const std::function<void(const QByteArray&)>& deliver)
{
    const int kind = bytes.size() >= TestDatagram::headerSize ? quint8(bytes.at(15)) : -1;
    if (kind != kindData && kind != kindAck) {
        deliver(bytes);
        return;
    }
    Subject subject;
    subject.kind = kind;
    subject.packetId = TestDatagram::readHeader(bytes).packetId;
    // Counted before any loss, so a resend gets the next number and with it a fresh decision: the
    // second transmission of packet 7 is number 2 even if the first was lost.
    subject.number = ++numbers[direction][qMakePair(kind, subject.packetId)];

    const Faults& f = faults[direction];
    if ((lossRules[direction] && lossRules[direction](subject)) || chance(direction, SaltLoss, subject, f.lossPercent))
        return;
    QByteArray out = bytes;
    // The exclusive or with a nonzero value always changes the byte, while the length stays the
    // same.
    if (direction == Outgoing && chance(direction, SaltCorrupt, subject, f.corruptPercent))
        out[0] = char(out.at(0) ^ 0x5A);
    // Cuts half of what follows the header, at least one byte: 100 bytes lose 50, and a bare
    // header loses 1 and is then too short to be read.
    if (direction == Outgoing && chance(direction, SaltTruncate, subject, f.truncatePercent))
        out.chop(qMax(1, (out.size() - TestDatagram::headerSize) / 2));
    const int copies = chance(direction, SaltDuplicate, subject, f.duplicatePercent) ? 2 : 1;
    const int delay = f.delayMs;
    // Takes deliver by copy because the timer outlives this call. With this as its context, the
    // timer is dropped when the peer is destroyed.
    auto release = [this, deliver, delay](const QByteArray& datagram) {
        if (delay > 0)
            QTimer::singleShot(delay, this, [deliver, datagram] { deliver(datagram); });
        else
            deliver(datagram);
    };

    if (chance(direction, SaltReorder, subject, f.reorderPercent)) {
        for (int i = 0; i < copies; ++i) {
            const int id = ++heldIds;
            held[direction].append(Held{id, out, release});
            // Whichever comes first delivers it, this timer or the next datagram let through. The
            // entry leaves the list before delivery, so the other one no longer finds its id.
            QTimer::singleShot(f.reorderMaxMs, this, [this, direction, id] {
                for (int k = 0; k < held[direction].size(); ++k) {
                    if (held[direction].at(k).id == id) {
                        const Held late = held[direction].takeAt(k);
                        late.deliver(late.bytes);
                        return;
                    }
                }
            });
        }
        return;
    }
    for (int i = 0; i < copies; ++i)
        release(out);
    // What was held back comes right after the datagram that overtook it.
    const QList<Held> overtaken = held[direction];
    // Cleared first and delivered from a copy, since a delivery can run slots that change the
    // list, as restart() does.
    held[direction].clear();
    for (const Held& late : overtaken)
        late.deliver(late.bytes);
}

// --- Receiving ---------------------------------------------------------------

void FakePeer::arrived(const Heard& heard)
{
    if (heard.bytes.size() >= TestDatagram::headerSize) {
        const TestHeader h = heard.header();
        if (h.hostName == options.hostName && senderOf(h) == options.address)
            return;   // its own, back over loopback
    }
    // Logged before the faults and the checks in take(), so datagrams that are lost or rejected
    // later show up here too.
    read.append(heard);
    const QHostAddress from = heard.from;
    pass(Incoming, heard.bytes, [this, from](const QByteArray& bytes) { take(bytes, from); });
}

bool FakePeer::knows(const VeltoAddress& addr) const
{
    for (const Known& app : table) {
        if (app.addr == addr)
            return true;
    }
    return false;
}

FakePeer::Known* FakePeer::known(const TestHeader& header)
{
    for (Known& app : table) {
        if (app.addr == senderOf(header) && app.hostName == header.hostName)
            return &app;
    }
    return nullptr;
}

// A known sender's entry is returned unchanged; callers that want a newer counter or id set it
// themselves. A new entry starts with packet id 0.
FakePeer::Known& FakePeer::remember(const TestHeader& header)
{
    if (Known* app = known(header))
        return *app;
    Known app;
    app.addr = senderOf(header);
    app.hostName = header.hostName;
    app.counter = header.counter;
    table.append(app);
    return table.last();
}

void FakePeer::take(const QByteArray& bytes, const QHostAddress& from)
{
    if (bytes.size() < TestDatagram::headerSize)
        return;
    const TestHeader h = TestDatagram::readHeader(bytes);
    // Bytes beyond the announced length are tolerated, missing ones are not. The version accepted
    // stays 12 whatever setVersion() chose for writing.
    if (h.length > 1024 || bytes.size() < TestDatagram::headerSize + h.length
        || h.checksum != TestDatagram::checksum(bytes) || h.version != 12)
        return;
    const QByteArray payload = TestDatagram::payload(bytes);
    switch (h.kind) {
    case kindPing: {
        Known* app = known(h);
        // A ping counter below the stored one means that the sender began again. Forgetting its
        // packet id keeps its new low ids from being taken for outdated or repeated ones.
        if (app && h.counter < app->counter) {
            app->packetId = 0;   // a new instance
            app->counter = h.counter;
        }
        remember(h);
        bool isIPv4 = false;
        const quint32 ipv4 = from.toIPv4Address(&isIPv4);
        if (payload.size() >= 68)
            write(header(kindPong), TestDatagram::pongPayload(payload.left(68), isIPv4 ? ipv4 : 0));
        break;
    }
    case kindPong:
        remember(h);
        break;
    case kindShutdown:
        for (int i = 0; i < table.size(); ++i) {
            if (table.at(i).addr == senderOf(h) && table.at(i).hostName == h.hostName) {
                table.removeAt(i);
                break;
            }
        }
        break;
    case kindAck:
        takeAck(h);
        break;
    case kindData:
        takeData(h, payload);
        break;
    default:
        break;
    }
}

void FakePeer::takeData(const TestHeader& h, const QByteArray& payload)
{
    const quint32 id = h.packetId;
    Known* app = known(h);
    if (app) {
        // The 16-bit difference survives the counter's wrap: stored 5 and received 65530 gives 11,
        // merely a late datagram. Stored 5000 and received 3 gives 4997, beyond restartGap, so the
        // sender restarted.
        const int behind = quint16(app->counter - h.counter);
        if (behind > restartGap && behind < 0x8000) {
            app->packetId = 0;   // a new instance
            app->counter = h.counter;
        }
        const quint32 stored = app->packetId;
        if (id != stored && id != nextId(stored)) {
            // With 10 stored, id 7 lies 3 back and is dropped without an acknowledgement, while id
            // 14 lies 4 ahead and is taken. With 20 stored, id 5 lies 15 back, more than
            // oldDistance, and counts as new. Across the wrap idWrap is added: from 2147483646 to
            // 3 is 4 forward.
            const qint64 forward = qint64(id) - qint64(stored) + (id < stored ? idWrap : 0);
            const qint64 backward = qint64(stored) - qint64(id) + (id > stored ? idWrap : 0);
            if (backward < forward && backward <= oldDistance)
                return;   // outdated
        }
    }

    const VeltoAddress own = options.address;
    const bool addressed = h.destType == own.type && h.destArea == own.area && (h.destSub == 0 || h.destSub == own.sub)
                           && h.senderType != AppAusbilder;
    const bool display = own.type == AppInfoTerm && h.destType == AppAnzeige;
    // Must be worked out before update(), which stores this very id and counter and would make any
    // packet look repeated.
    const bool repeated = app && id == app->packetId;
    const bool sameDatagram = repeated && h.counter == app->counter;
    auto update = [this, &h] {
        Known& record = remember(h);
        record.counter = h.counter;
        if (h.packetId != 0)
            record.packetId = h.packetId;
    };
    // Packets for others are neither acknowledged nor delivered, but still move the sender's
    // record on, so that its later ones are compared with the latest seen.
    if (!addressed && !display) {
        update();
        return;
    }
    // Same id and same counter is a copy made on the way and is ignored. Same id with a new
    // counter is a resend: it is acknowledged again, as the first acknowledgement may be lost, but
    // not delivered again.
    if (sameDatagram)
        return;
    if (!ackWithheld && !(ackRule && ackRule(payload))) {
        TestHeader ack = header(kindAck);
        ack.packetId = id;
        ack.destType = h.senderType;
        ack.destArea = h.senderArea;
        ack.destSub = h.senderSub;
        write(ack);
    }
    update();
    if (repeated)
        return;
    Delivery delivery;
    delivery.packetId = id;
    delivery.from = senderOf(h);
    delivery.hostName = h.hostName;
    delivery.payload = payload;
    delivery.delay = h.delay;
    delivery.atMs = monotonicMs();
    deliveries.append(delivery);
    emit delivered(delivery);
}

void FakePeer::takeAck(const TestHeader& h)
{
    if (destOf(h) != options.address || queue.empty())
        return;
    Queued& packet = queue.front();
    // Only the front packet can be in flight, so an acknowledgement for one already finished, or
    // not sent yet, is ignored.
    if (packet.transmissions == 0 || h.packetId != quint32(packet.packetId))
        return;
    const int index = packet.expected.indexOf(senderOf(h));
    if (index < 0)
        return;
    packet.expected.removeAt(index);
    if (!packet.expected.isEmpty())
        return;
    finish(true, QString());
    pump();
}

bool heardUpToNow(VeltoNetIo& io, const FakePeer& peer, const QByteArray& ioHost)
{
    // Counted before the ping, so that an earlier one in the log does not end the wait.
    const int before = FakePeer::select(peer.read, ioHost, PacketPing).size();
    io.ping();
    return QTest::qWaitFor([&] { return FakePeer::select(peer.read, ioHost, PacketPing).size() > before; }, 10000);
}

bool restedWith(VeltoNetIo& io, const FakePeer& peer, const QByteArray& ioHost)
{
    // The timers come first, so that the ping follows whatever they made the transport write; if
    // that run fails, no ping is sent.
    return runPastTimers(2 * resendPeriodMs) && heardUpToNow(io, peer, ioHost);
}
