// What a station heard lately from one sender: the id and a digest of the
// message of each of the last data packets the sender sent, for this station
// or any other. It is the one home of two questions about a packet of the
// sender: which run of the sender it belongs to, and whether it is a copy of
// a packet heard before. A packet is a copy only by what it repeats (the same
// id with the same message), never by its distance from the last id or by its
// datagram counter: a copy that took another path, or was held back on the
// way, is known however late it comes, and a sender that started again,
// whose ids count from 1 once more, loses none of its packets to the ids of
// its earlier run.
//
// The sender's packets come in runs, each counting its ids from 1. The run's
// first packet (id 1) is kept for as long as the run lasts, beyond the
// table. A packet behind the last id heard from the sender (for whatever
// station) starts a new run when
// - the sender's start ping came before it (the ping a station sends when it
//   starts, stamped later than the last one heard from it): the new run's
//   first packet may be the same as its earlier run's, or its id 1 went
//   unheard. The announcement ends with the next packet ahead of the last id
//   heard: the run went on (a ping without a new start);
// - its id is 1 and the current run sent another message under id 1 (one run
//   sends one message under an id);
// - its id is 1, the current run's id 1 went unheard, and no packet of the
//   current run is about the same thing (its key, below): else it is the
//   current run's first packet, which its sender gave up;
// - its id is 1, the same message as the current run's id 1, and it comes
//   the second time with another datagram counter since the last packet
//   ahead: its sender sends it now. Once, it is a copy held back on the way
//   (over a second interface or a slower path), which never starts a run.
// A data packet for this station also starts a new run when it comes at or
// ahead of the last id heard under an id the current run delivered with
// another message, as an unknown packet under the last id heard, or as an
// unknown packet up to nine ids below the last one heard while its id is
// among the first ids of a run (an earlier run that sent ten packets or
// fewer, the new run's first ones unheard).
//
// Else a packet behind the last id heard is judged as one of the current
// run: a copy of a packet the run sent is old (dropped); another packet up to
// nine ids behind it is old, also when the current run delivered another
// message under its id (a copy of an earlier run held back on the way, which
// the current run's ids have passed); further behind it goes on as new. The
// packets of an earlier run stay in the table: a late copy of one of them is
// still a copy, unless the current run holds its own entry under that id or
// it comes as the current run's next packet (a sender started again may send
// what its earlier run sent, in the same order).
//
// A packet its receiver did not take keeps its entry: its next transmission
// takes the entry again, however often it is declined, and once its sender
// sent a later packet a copy of it is old. That holds within the run that
// sent it: the packet of a new run that carries the same message under the
// same id (a Chief started again sends the sheet it could not hand over, or
// goes back to an earlier version of it) is judged by the new run's entry,
// never by the earlier run's.
//
// Ids alone cannot tell a packet its sender gave up (none of its
// transmissions arrived, and a copy of it comes late over a slower path)
// from a new one: among a run's first ids it looks like a new run's, and
// more than nine ids behind it goes on as new. The message can: its receiver
// may give a data packet a key (a non-zero number naming what the message is
// about, such as the score sheet it carries), and the table keeps the key of
// each packet delivered or declined. A packet of the current run behind the
// last id heard that the run holds no entry for under its id, whose key is
// the key of a packet the run delivered or declined under a later id (up to
// the last one heard), is one its sender gave up before it sent that later
// packet: it is dropped, whatever its id, so that an older message never
// replaces a newer one about the same thing. A packet that a start ping
// announced as a new run's is never judged by the keys of the run before it.
//
// What ids cannot tell stays the receiver's to judge by the message: a
// packet delivered behind the last id heard, or as a new run's, may be a
// copy held back on the way longer than nine ids, or of an earlier run.
// What it costs a sender started again whose start ping and first packet
// both went unheard: its packets are judged as the earlier run's (old up to
// nine ids behind, or by that run's keys) until one comes at or ahead of the
// earlier run's last id; its sender gives those up as after lost packets.
//
// The table holds a fixed number of packets; judging a packet costs the same
// whatever the table holds.
#pragma once

#include <QtGlobal>

#include <array>

class RecentPackets
{
public:
    static constexpr int capacity = 64;
    // A packet up to this many ids below the last one heard collides with
    // the run's packets: old, unless it starts a run.
    static constexpr qint64 collidingIds = 9;

    enum Verdict {
        New,        // for this station: delivered; for another: the sender's record follows it
        NewRun,     // the sender started again, and this is its new run's packet (delivered or followed)
        Repeat,     // the last packet once more: for this station acknowledged, not delivered
        Outdated,   // a copy of an earlier packet, or one its sender gave up: dropped unanswered
    };

    // A data packet of the sender as heard.
    struct Packet
    {
        quint32 id = 0;
        quint64 digest = 0;     // of its message
        quint32 key = 0;        // the key its receiver gave it; 0: none (and every packet for another station)
        quint16 counter = 0;    // its datagram counter
        bool forUs = true;      // meant for this station
    };

    // How far an id lies from the last id heard, both ways around the ids'
    // wrap (after 2147483646 comes 1).
    struct Distance
    {
        qint64 forward = 0;
        qint64 backward = 0;
        bool behind() const { return backward < forward; }
    };
    static Distance distance(quint32 id, quint32 lastId);
    // The id after id.
    static quint32 nextId(quint32 id);

    // The digest of a message of size bytes.
    static quint64 digest(const uchar* message, int size);

    // The verdict on a data packet of the sender; lastId is the last packet
    // id heard from it, whoever it was meant for (0: none).
    Verdict judge(const Packet& packet, quint32 lastId) const;
    // The packet was judged so (before the last id heard is moved): what it
    // shows of the sender's run is taken in. A new run's packet starts the
    // run; a packet delivered to this station, or followed for another,
    // takes its entry.
    void take(const Packet& packet, Verdict verdict, quint32 lastId);
    // The sender's start ping was heard: its next packet that does not lie
    // ahead of the last id heard starts its new run.
    void announceRun();
    // A start ping was heard and no packet has shown the new run yet.
    bool runAnnounced() const { return announced; }
    // A datagram of the sender, of whatever kind, carried this counter.
    void heardCounter(quint16 counter);
    // A ping with this counter comes from a run of the sender that counts
    // its datagrams anew: its counter lies not a little way ahead of the
    // last one heard (a ping of the running sender does, its datagrams
    // since then counted; one that wrapped past 65535 too).
    bool countsAnew(quint16 counter) const;
    // The sender started again: what was heard belongs to its earlier run,
    // and an announced run has begun.
    void startRun();
    // The receiver did not take the packet of the current run: it no longer
    // counts as delivered, and its next transmission is new as long as the
    // sender sent nothing after it.
    void forget(quint32 id, quint64 digest);

private:
    enum State : quint8 {
        Unused,
        Delivered,
        Declined,   // delivered, then not taken: its next transmission is new
        Heard,      // sent to another station
    };
    struct Entry
    {
        quint64 digest = 0;
        quint32 id = 0;
        quint32 key = 0;   // 0: none
        State state = Unused;
        bool earlierRun = false;
    };
    // A packet of the current run kept beyond the table.
    struct Kept
    {
        quint64 digest = 0;
        bool known = false;
    };

    // The packet takes its entry (a declined one of the current run again).
    void record(const Packet& packet);
    // A packet of id 1 behind the last id: the same message as the current
    // run's first, sent again (another counter than its copy heard before).
    bool firstSentAgain(const Packet& packet) const;

    std::array<Entry, capacity> entries{};
    int next = 0;    // the entry the next packet takes
    int last = -1;   // the current run's last packet delivered to this station; -1: none
    Kept first;    // the current run's id 1
    Kept second;   // ... and its id 2
    bool announced = false;   // a start ping came, the new run's packets not yet
    // A copy of the current run's first packet came behind the last id since
    // the last packet ahead of it, with this counter.
    bool firstCopyHeard = false;
    quint16 firstCopyCounter = 0;
    // The counter of the last datagram heard from the sender.
    bool counterHeard = false;
    quint16 lastCounter = 0;
};
