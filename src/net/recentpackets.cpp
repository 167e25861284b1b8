#include "recentpackets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QtEndian>

namespace {

constexpr quint32 lastValidId = 2147483646;
constexpr qint64 idWrap = 2147483647;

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

RecentPackets::Verdict RecentPackets::judge(quint32 id, quint64 digest, quint32 key, quint32 lastId) const
{
    // How far the packet lies behind the last id heard; 0: not behind it.
    const Distance d = distance(id, lastId);
    const qint64 behind = lastId != 0 && d.behind() ? d.backward : 0;
    bool declined = false;
    bool collides = false;
    bool heldInRun = false;
    bool laterWithKey = false;
    for (int i = 0; i < capacity; ++i) {
        const Entry& entry = entries[size_t(i)];
        if (entry.state == Unused)
            continue;
        if (entry.id != id) {
            // A packet of the current run about the same thing, sent after
            // this one.
            if (key != 0 && entry.key == key && !entry.earlierRun && behind > 0
                && distance(entry.id, lastId).backward < behind)
                laterWithKey = true;
            continue;
        }
        heldInRun = heldInRun || !entry.earlierRun;
        const bool same = entry.digest == digest;
        if (entry.state == Declined) {
            // A packet of an earlier run that its receiver did not take
            // says nothing of the current run's packets: the same message
            // under the same id is the new run's own.
            declined = declined || (same && !entry.earlierRun);
        } else if (same) {
            if (i == last)
                return Repeat;
            // A new run announced whose first packet is the same as its
            // earlier run's first: the sender sends it now.
            return id == 1 && behind > 0 && announced ? NewRun : Outdated;
        } else if (!entry.earlierRun) {
            collides = true;
        }
    }
    // A declined packet is sent again only until its sender gives it up and
    // sends the next one.
    if (declined)
        return id == lastId ? New : Outdated;
    if (startsRun(id, lastId))
        return NewRun;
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

bool RecentPackets::startsRun(quint32 id, quint32 lastId) const
{
    const Distance d = distance(id, lastId);
    return lastId != 0 && d.behind() && d.backward > 0 && (id == 1 || announced);
}

void RecentPackets::announceRun()
{
    announced = true;
}

void RecentPackets::heard(quint32 id, quint32 lastId)
{
    const Distance d = distance(id, lastId);
    if (lastId == 0 || (d.forward > 0 && !d.behind()))
        announced = false;
    else if (id == 1 && d.backward > 0)
        announced = true;
}

void RecentPackets::delivered(quint32 id, quint64 digest, quint32 key)
{
    int slot = -1;
    for (int i = 0; i < capacity && slot < 0; ++i) {
        const Entry& entry = entries[size_t(i)];
        if (entry.state == Declined && entry.id == id && entry.digest == digest)
            slot = i;
    }
    if (slot < 0) {
        slot = next;
        next = (next + 1) % capacity;
    }
    Entry& entry = entries[size_t(slot)];
    entry.id = id;
    entry.digest = digest;
    entry.key = key;
    entry.state = Delivered;
    entry.earlierRun = false;
    last = slot;
}

void RecentPackets::startRun()
{
    for (Entry& entry : entries)
        entry.earlierRun = true;
    last = -1;
    announced = false;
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
