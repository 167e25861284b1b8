#include "recentpackets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QtEndian>

namespace {

constexpr quint32 lastValidId = 2147483646;
constexpr qint64 idWrap = 2147483647;
// A running sender's datagrams between two heard: more than any silence
// short of its loss leaves unheard.
constexpr int runningCounterGap = 1024;
// The datagram counters there are: a run that counted this many has used
// every one.
constexpr int countersInAll = 65536;

} // namespace

RecentPackets::Distance RecentPackets::distance(quint32 id, quint32 lastId)
{
    Distance d;
    d.forward = qint64(id) - qint64(lastId) + (id < lastId ? idWrap : 0);
    d.backward = qint64(lastId) - qint64(id) + (id > lastId ? idWrap : 0);
    return d;
}

quint32 RecentPackets::nextId(quint32 id)
{
    return id >= lastValidId ? 1 : id + 1;
}

quint64 RecentPackets::digest(const uchar* message, int size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(message), qMax(0, size));
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(hash.constData()));
}

RecentPackets::Known RecentPackets::knownOf(const Packet& packet, quint32 lastId) const
{
    const quint32 id = packet.id;
    const Distance d = distance(id, lastId);
    Known known;
    known.behind = lastId != 0 && d.behind() ? d.backward : 0;
    for (int i = 0; i < capacity; ++i) {
        const Entry& entry = entries[size_t(i)];
        if (entry.state == Unused)
            continue;
        if (entry.id != id) {
            if (packet.key != 0 && entry.key == packet.key && !entry.earlierRun && known.behind > 0
                && distance(entry.id, lastId).backward < known.behind)
                known.laterWithKey = true;
            continue;
        }
        const bool sameMessage = entry.digest == packet.digest;
        if (entry.earlierRun) {
            known.earlierCopy = known.earlierCopy || sameMessage;
            continue;
        }
        known.heldInRun = true;
        if (entry.state == Declined) {
            known.declined = known.declined || sameMessage;
        } else if (sameMessage) {
            known.same = true;
            known.sameIsLast = known.sameIsLast || i == last;
        } else if (entry.state == Delivered) {
            known.collides = true;
        }
    }
    // The run's first packet is known beyond the table.
    if (id == 1 && first.known) {
        known.heldInRun = true;
        known.same = known.same || first.digest == packet.digest;
    }
    return known;
}

RecentPackets::Run RecentPackets::runOf(const Packet& packet, quint32 lastId) const
{
    return runOf(packet, lastId, knownOf(packet, lastId));
}

RecentPackets::Verdict RecentPackets::judge(const Packet& packet, quint32 lastId) const
{
    const Known known = knownOf(packet, lastId);
    switch (runOf(packet, lastId, known)) {
    case NextRun:
        return NewRun;
    case EarlierRun:
        return Outdated;
    case CurrentRun:
        break;
    }
    return copyInRun(packet, lastId, known);
}

RecentPackets::Run RecentPackets::runOf(const Packet& packet, quint32 lastId, const Known& known) const
{
    const quint32 id = packet.id;
    const qint64 behind = known.behind;
    // A packet the current run sent, or its receiver declined: the run's,
    // unless it is the run's first packet once more, a new run's first
    // announced or sent again (not a copy held back on the way).
    if (known.declined)
        return CurrentRun;
    if (known.same) {
        if (!known.sameIsLast && id == 1 && behind > 0 && (announced || firstSentAgain(packet)))
            return NextRun;
        return CurrentRun;
    }
    // Id 2 after a copy of the run's first that came behind the last id: the
    // new run's second packet, its first sent once only (to a station that
    // is not there), unless it is the run's own id 2: the same message, or,
    // the run's id 2 never heard, one its sender gave up.
    if (id == 2 && behind > 0 && firstCopyHeard) {
        if (second.known)
            return second.digest == packet.digest ? CurrentRun : NextRun;
        return known.laterWithKey ? CurrentRun : NextRun;
    }
    // What an earlier run sent, in a datagram the current run cannot have
    // sent: that run's, held back on the way across the restart.
    if (known.earlierCopy && !inRunCount(packet.counter))
        return id == 1 && behind > 0 && announced ? NextRun : EarlierRun;
    if (behind > 0) {
        if (announced)
            return NextRun;
        // Id 1 not heard in the current run: its sender gave it up when the
        // run went on to a packet about the same thing.
        if (id == 1)
            return !first.known && known.laterWithKey ? CurrentRun : NextRun;
    }
    if (!packet.forUs)
        return CurrentRun;
    // Another message under an id the current run delivered, at or ahead of
    // the last id heard: only a new run sends it.
    if (known.collides)
        return behind == 0 ? NextRun : CurrentRun;
    if (known.laterWithKey && !known.heldInRun)
        return CurrentRun;
    // An unknown packet under the last id heard (which went to another
    // station), or a little behind it among the first ids of a run.
    if (lastId != 0 && (id == lastId || (behind > 0 && behind <= collidingIds && id <= quint32(collidingIds))))
        return NextRun;
    return CurrentRun;
}

RecentPackets::Verdict RecentPackets::copyInRun(const Packet& packet, quint32 lastId, const Known& known) const
{
    const qint64 behind = known.behind;
    // A declined packet is sent again only until its sender gives it up and
    // sends the next one.
    if (known.declined)
        return packet.id == lastId ? New : Outdated;
    if (known.same) {
        // Its last packet delivered here once more, or the other station's
        // packet sent again under the last id heard.
        if (known.sameIsLast || (!packet.forUs && behind == 0))
            return Repeat;
        return Outdated;
    }
    // The run's own id 2 after a late copy of its first (any other id 2 there
    // starts a new run).
    if (packet.id == 2 && behind > 0 && firstCopyHeard)
        return Outdated;
    // Its sender gave it up before it sent the later packet about the same.
    if (known.laterWithKey && !known.heldInRun)
        return Outdated;
    // The wire's rule: up to nine ids behind the run's last one a copy held
    // back on the way (also under an id the run delivered with another
    // message: the run's ids have passed it); further behind, or ahead,
    // new.
    return behind > 0 && behind <= collidingIds ? Outdated : New;
}

bool RecentPackets::inRunCount(quint16 counter) const
{
    return !runCounted || runCount.holds(counter);
}

bool RecentPackets::firstSentAgain(const Packet& packet) const
{
    return firstCopyHeard && packet.counter != firstCopyCounter;
}

void RecentPackets::take(const Packet& packet, Verdict verdict, quint32 lastId)
{
    const Distance d = distance(packet.id, lastId);
    const bool ahead = lastId == 0 || (d.forward > 0 && !d.behind());
    if (verdict == NewRun) {
        // A run that a later packet starts after a copy of the earlier run's
        // first began with that copy: it stays the run's first packet.
        const Kept kept = firstCopyHeard && packet.id != 1 ? first : Kept();
        // Its count of datagrams begins at its start ping, with the
        // datagrams heard since then, or, unannounced, at this packet.
        const bool wasAnnounced = announced;
        startRun(packet.counter);
        if (wasAnnounced)
            runCount = announcedCount;
        heardCounter(packet.counter);
        first = kept;
    } else if (ahead && verdict != Outdated) {
        // The run went on: a ping without a new start, a copy of its first
        // packet held back on the way.
        announced = false;
        firstCopyHeard = false;
    }
    if (verdict == Outdated) {
        if (packet.id == 1 && first.known && first.digest == packet.digest && d.behind() && !firstCopyHeard) {
            firstCopyHeard = true;
            firstCopyCounter = packet.counter;
        }
        return;
    }
    if (verdict == Repeat)
        return;
    record(packet);
    if (packet.id == 1 || packet.id == 2) {
        Kept& kept = packet.id == 1 ? first : second;
        kept.known = true;
        kept.digest = packet.digest;
    }
}

void RecentPackets::record(const Packet& packet)
{
    int slot = -1;
    for (int i = 0; i < capacity && slot < 0; ++i) {
        const Entry& entry = entries[size_t(i)];
        if (entry.state == Declined && !entry.earlierRun && entry.id == packet.id && entry.digest == packet.digest)
            slot = i;
    }
    if (slot < 0) {
        slot = next;
        next = (next + 1) % capacity;
    }
    Entry& entry = entries[size_t(slot)];
    entry.id = packet.id;
    entry.digest = packet.digest;
    entry.key = packet.forUs ? packet.key : 0;
    entry.state = packet.forUs ? Delivered : Heard;
    entry.earlierRun = false;
    if (packet.forUs)
        last = slot;
    else if (last == slot)
        last = -1;
}

void RecentPackets::heardCounter(quint16 counter)
{
    counterHeard = true;
    lastCounter = counter;
    if (runCounted)
        runCount.carry(counter);
    if (announced)
        announcedCount.carry(counter);
}

void RecentPackets::Count::start(quint16 counter)
{
    first = counter;
    last = counter;
    span = 0;
}

void RecentPackets::Count::carry(quint16 counter)
{
    const int ahead = quint16(counter - last);
    if (ahead > runningCounterGap)
        return;
    last = counter;
    // Past every counter once, the run may have sent any.
    span = qMin(span + ahead, countersInAll);
}

bool RecentPackets::Count::holds(quint16 counter) const
{
    const int sinceStart = quint16(counter - first);
    return sinceStart <= span + runningCounterGap;
}

bool RecentPackets::pinged(quint64 sentMs, quint16 counter)
{
    // A copy of the last ping over another path, or an earlier one late,
    // says nothing; nor does a ping of the running sender (its second one at
    // its start, or one it sends when asked), whose counter lies a little
    // way ahead of the last one heard, its datagrams since then counted.
    if (sentMs <= lastPingMs)
        return false;
    lastPingMs = sentMs;
    if (counterHeard && quint16(counter - lastCounter) <= runningCounterGap)
        return false;
    announceRun(counter);
    return true;
}

void RecentPackets::announceRun(quint16 counter)
{
    announced = true;
    announcedCount.start(counter);
}

void RecentPackets::startRun(quint16 counter)
{
    runCounted = true;
    runCount.start(counter);
    for (Entry& entry : entries)
        entry.earlierRun = true;
    last = -1;
    announced = false;
    first = Kept();
    second = Kept();
    firstCopyHeard = false;
}

void RecentPackets::forget(quint32 id, quint64 digest)
{
    for (int i = 0; i < capacity; ++i) {
        Entry& entry = entries[size_t(i)];
        if (entry.state == Delivered && !entry.earlierRun && entry.id == id && entry.digest == digest) {
            entry.state = Declined;
            if (i == last)
                last = -1;
        }
    }
}
