// The transport's book of the data packets it receives: every packet a
// station sends, for this station or any other, and every start ping, is
// judged here by the sender's own table (RecentPackets, the one home of
// which run a packet belongs to and which packet is a copy); the record of
// the station table stands for one run of its station, numbered here; and
// the deliveries under way are kept here with their held acknowledgements.
//
// A sender's new run, shown by its start ping or by the first packet of the
// run when no start ping came, is news the transport passes on: the station
// is greeted as a new one. GUI thread only.
#pragma once

#include "applocation.h"
#include "netheader.h"
#include "recentpackets.h"

#include <QList>

class Deliveries
{
public:
    // A data packet judged.
    struct Judged
    {
        RecentPackets::Packet packet;
        quint32 lastId = 0;   // the last id heard from its sender before it (0: none)
        RecentPackets::Verdict verdict = RecentPackets::New;
        // It came behind the last id heard from its sender, or as a new run's
        // first packet: it may be a copy held back on the way.
        bool outOfOrder = false;
    };

    // A data packet being delivered; receivers may run event loops in which
    // further packets are delivered, so the deliveries under way form a
    // chain from the innermost one outward.
    struct Delivery
    {
        quint64 token = 0;            // 0: acknowledged on arrival
        NetHeader header;
        quint64 digest = 0;           // of its message
        AppLocation sender;           // the record's instance: the run that sent it
        bool acknowledged = false;    // or declined: nothing more leaves
        bool outOfOrder = false;
        Delivery* outer = nullptr;
    };

    // The verdict on a data packet of the sender whose record is given (null:
    // a station not in the table), meant for this station or another, with
    // the key its receiver gave it.
    static Judged judge(const AppLocation* record, const NetHeader& header, const uchar* payload, bool forUs,
                        quint32 key);
    // The judged packet is taken into its sender's record (a station new to
    // the table: as the first packet heard from it). True when it starts a
    // new run of the sender that no start ping announced: the station
    // started again, unheralded.
    bool take(AppLocation& record, const Judged& judged);
    // A datagram of the station, of whatever kind, carried this counter.
    static void heardCounter(AppLocation& record, quint16 counter);
    // A ping of a station in the table, sent at sentMs of its own clock
    // with this datagram counter: true for the ping of its start, which
    // announces its new run (RecentPackets::pinged).
    static bool pinged(AppLocation& record, quint64 sentMs, quint16 counter);
    // A number for a new station's run.
    quint64 newInstance() { return ++lastInstance; }

    // The delivery begins: it is the innermost one under way until it ends.
    void begin(Delivery& delivery);
    void end(Delivery& delivery);
    // The delivery under way with this token, or null.
    Delivery* find(quint64 token) const;
    // The innermost delivery under way, or null.
    const Delivery* current() const { return delivering; }
    // A delivery under way of this run of the sender with this packet id
    // whose acknowledgement is still held.
    bool held(const AppLocation& sender, quint32 packetId) const;
    // The delivery's held acknowledgement may leave now: true when it is
    // due and its sender's run (in stations) is still the one that sent it.
    // Either way it is no longer held.
    bool release(Delivery& delivery, const QList<AppLocation>& stations);
    // Its receiver did not take the packet of the delivery: no
    // acknowledgement leaves, and the packet no longer counts as delivered
    // in its sender's run. False when its acknowledgement left before.
    bool decline(Delivery& delivery, QList<AppLocation>& stations);
    // The token of the next delivery whose acknowledgement is held.
    quint64 nextToken() { return ++lastToken; }

private:
    // The record of the run that sent the delivery, or null.
    static int runOf(const Delivery& delivery, const QList<AppLocation>& stations);

    Delivery* delivering = nullptr;
    quint64 lastToken = 0;
    quint64 lastInstance = 0;   // the number of the last station run recorded
};
