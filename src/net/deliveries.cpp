/*
 * Judges data packets against the sender's record and tracks the deliveries in progress. judge()
 * only reads the record; take() then enters the packet and gives the record a new instance number
 * when a new run begins. held(), release() and decline() compare that number to tell one run of a
 * station from another. The chain links Delivery objects owned by the caller; nothing here
 * allocates or frees them.
 */
#include "deliveries.h"

Deliveries::Judged Deliveries::judge(const AppLocation* record, const NetHeader& header, const uchar* payload,
                                     bool forUs, quint32 key)
{
    Judged judged;
    RecentPackets::Packet& packet = judged.packet;
    packet.id = header.packetId;
    packet.digest = RecentPackets::digest(payload, header.length);
    packet.key = forUs ? key : 0;
    packet.counter = quint16(header.counter);
    packet.forUs = forUs;
    // Without a record the defaults of Judged stand: verdict New, last id 0, not out of order.
    if (!record)
        return judged;
    const quint32 lastId = record->packetId;
    judged.lastId = lastId;
    judged.verdict = record->recent.judge(packet, lastId);
    judged.outOfOrder = judged.verdict == RecentPackets::NewRun
                        || (lastId != 0 && RecentPackets::distance(packet.id, lastId).behind());
    return judged;
}

bool Deliveries::take(AppLocation& record, const Judged& judged)
{
    // Read first, because take() on the next line updates the same table.
    const bool announced = record.recent.runAnnounced();
    record.recent.take(judged.packet, judged.verdict, judged.lastId);
    if (judged.verdict != RecentPackets::NewRun)
        return false;
    // Its ids count from the start again: no acknowledgement held for its
    // earlier run may answer one of this run's packets.
    qDebug("VeltoNetIo::recvMsg: %s at '%s' started again (data #%d after #%d)", qPrintable(record.addr.typeName()),
           qPrintable(record.hostNameText()), int(judged.packet.id), int(judged.lastId));
    // Deliveries in progress carry a copy of the old number, so from here runOf() gives -1 for
    // them and release() withholds their acknowledgements.
    record.instance = newInstance();
    return !announced;
}

void Deliveries::heardCounter(AppLocation& record, quint16 counter)
{
    record.recent.heardCounter(counter);
}

bool Deliveries::pinged(AppLocation& record, quint64 sentMs, quint16 counter)
{
    return record.recent.pinged(sentMs, counter);
}

void Deliveries::begin(Delivery& delivery)
{
    delivery.outer = delivering;
    delivering = &delivery;
}

void Deliveries::end(Delivery& delivery)
{
    // Whichever delivery is innermost, the chain goes back to this one's outer. Deliveries must
    // therefore end in the reverse order of their beginning.
    delivering = delivery.outer;
}

Deliveries::Delivery* Deliveries::find(quint64 token) const
{
    // Every delivery acknowledged on arrival has token 0, so it cannot single one out.
    if (token == 0)
        return nullptr;
    for (Delivery* delivery = delivering; delivery; delivery = delivery->outer) {
        if (delivery->token == token)
            return delivery;
    }
    return nullptr;
}

bool Deliveries::held(const AppLocation& sender, quint32 packetId) const
{
    for (const Delivery* delivery = delivering; delivery; delivery = delivery->outer) {
        if (!delivery->acknowledged && delivery->header.packetId == packetId
            && delivery->sender.isSameStation(sender) && delivery->sender.instance == sender.instance)
            return true;
    }
    return false;
}

int Deliveries::runOf(const Delivery& delivery, const QList<AppLocation>& stations)
{
    for (int i = 0; i < stations.size(); ++i) {
        // The first record with the same address and host name decides; a different instance there
        // ends the search with -1.
        if (stations.at(i).isSameStation(delivery.sender))
            return stations.at(i).instance == delivery.sender.instance ? i : -1;
    }
    return -1;
}

bool Deliveries::release(Delivery& delivery, const QList<AppLocation>& stations)
{
    if (delivery.acknowledged)
        return false;
    // Marked before the run is checked, so a second release() or a later decline() returns false
    // even if nothing was sent.
    delivery.acknowledged = true;
    if (runOf(delivery, stations) < 0) {
        // Its sender started again or left: the acknowledgement could only
        // reach another run of it, which never sent this packet.
        qDebug("ACK for data #%d not sent: its sender started again or left", int(delivery.header.packetId));
        return false;
    }
    return true;
}

bool Deliveries::decline(Delivery& delivery, QList<AppLocation>& stations)
{
    if (delivery.acknowledged)
        return false;
    delivery.acknowledged = true;
    qDebug("ACK for data #%d not sent: its receiver did not take it", int(delivery.header.packetId));
    // Ids start again in a new run, so the packet is forgotten only in the run that sent it.
    // Otherwise a different packet with the same id could be meant.
    const int index = runOf(delivery, stations);
    if (index >= 0)
        stations[index].recent.forget(delivery.header.packetId, delivery.digest);
    return true;
}
