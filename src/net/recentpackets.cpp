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

RecentPackets::Verdict RecentPackets::judge(const Packet& packet, quint32 lastId) const
{
    const quint32 id = packet.id;
    // How far the packet lies behind the last id heard; 0: not behind it.
    const Distance d = distance(id, lastId);
    const qint64 behind = lastId != 0 && d.behind() ? d.backward : 0;
    bool same = false;          // the current run sent this message under this id: a copy
    bool sameIsLast = false;    // ... its last packet delivered here
    bool declined = false;      // ... delivered here and not taken
    bool collides = false;      // the current run delivered another message here under this id
    bool heldInRun = false;     // the current run holds an entry under this id
    bool earlierCopy = false;   // an earlier run sent this message under this id
    bool laterWithKey = false;  // the current run sent a packet about the same thing after this one
    for (int i = 0; i < capacity; ++i) {
        const Entry& entry = entries[size_t(i)];
        if (entry.state == Unused)
            continue;
        if (entry.id != id) {
            if (packet.key != 0 && entry.key == packet.key && !entry.earlierRun && behind > 0
                && distance(entry.id, lastId).backward < behind)
                laterWithKey = true;
            continue;
        }
        const bool sameMessage = entry.digest == packet.digest;
        if (entry.earlierRun) {
            earlierCopy = earlierCopy || (sameMessage && entry.state != Declined);
            continue;
        }
        heldInRun = true;
        if (entry.state == Declined) {
            declined = declined || sameMessage;
        } else if (sameMessage) {
            same = true;
            sameIsLast = sameIsLast || i == last;
        } else if (entry.state == Delivered) {
            collides = true;
        }
    }
    // The run's first packet is known beyond the table.
    const bool firstSame = id == 1 && first.known && first.digest == packet.digest;
    heldInRun = heldInRun || (id == 1 && first.known);

    // A declined packet is sent again only until its sender gives it up and
    // sends the next one.
    if (declined)
        return id == lastId ? New : Outdated;
    if (same || firstSame) {
        if (sameIsLast)
            return Repeat;
        // Its run's first packet once more: the first packet of a new run
        // announced, or sent again (not a copy held back on the way).
        if (id == 1 && behind > 0 && (announced || firstSentAgain(packet)))
            return NewRun;
        // The other station's packet sent again under the last id heard.
        if (!packet.forUs && behind == 0)
            return Repeat;
        return Outdated;
    }
    // Id 2 after a copy of the run's first that came behind the last id: the
    // new run's second packet, its first sent once only (to a station that
    // is not there), unless it is the run's own id 2: the same message, or,
    // the run's id 2 never heard, one its sender gave up.
    if (id == 2 && behind > 0 && firstCopyHeard) {
        if (second.known)
            return second.digest == packet.digest ? Outdated : NewRun;
        return laterWithKey ? Outdated : NewRun;
    }
    // A copy of an earlier run's packet, under an id the current run has not
    // used, that is not the current run's next packet (a sender started
    // again may send what its earlier run sent, in the same order).
    const bool next = lastId != 0 && (id == lastId || id == nextId(lastId));
    if (earlierCopy && !heldInRun && !next)
        return id == 1 && behind > 0 && announced ? NewRun : Outdated;
    if (behind > 0) {
        if (announced)
            return NewRun;
        // Id 1 not heard in the current run: its sender gave it up when the
        // run went on to a packet about the same thing.
        if (id == 1)
            return !first.known && laterWithKey ? Outdated : NewRun;
    }
    if (!packet.forUs)
        return behind > 0 && behind <= collidingIds ? Outdated : New;
    if (collides) {
        // Another message under an id the current run used: ahead of the
        // last id heard, or at it, only a new run sends it; behind it, a
        // copy held back on the way that the run's ids have passed.
        if (behind == 0)
            return NewRun;
        return behind <= collidingIds ? Outdated : New;
    }
    // Its sender gave it up before it sent the later packet about the same.
    if (laterWithKey && !heldInRun)
        return Outdated;
    if (lastId != 0) {
        if (id == lastId)
            return NewRun;
        if (behind > 0 && behind <= collidingIds)
            return id <= quint32(collidingIds) ? NewRun : Outdated;
    }
    return New;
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
        startRun();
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
    announceRun();
    return true;
}

void RecentPackets::announceRun()
{
    announced = true;
}

void RecentPackets::startRun()
{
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
