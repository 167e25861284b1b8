// What a station heard lately from one sender: the one home of two
// questions about each data packet the sender sends, to this station or any
// other. Which run of the sender does it belong to? Is it new, the last
// packet once more (a repeat: acknowledged, not delivered), or old (a copy
// of a packet heard before, or one its sender gave up: dropped unanswered)?
//
// What is kept: the last 64 packets heard, each with its id, a digest of its
// message, whether it was delivered here, declined by the receiver here
// (delivered and not taken) or meant for another station, and, for a packet
// meant for this station, the key its receiver gave it (a non-zero number
// naming what the message is about, such as the score sheet it carries).
// The current run's first two packets (ids 1 and 2) are kept beyond the
// table for as long as the run lasts. Judging a packet costs the same
// whatever the table holds.
//
// Copies. A packet repeats one heard by its id and its message together,
// never by its distance from the last id or by its datagram counter: a copy
// that took another path, or was held back on the way, is known however
// late it comes. The current run's last packet delivered here once more is a
// repeat, as is a packet for another station sent again under the last id
// heard; any other copy of a packet of the current run is old. A packet the
// receiver declined is new again under the last id heard, however often it
// is sent; once its sender went on, a copy of it is old.
//
// Runs. A sender counts its ids from 1 each time it starts, and nothing on
// the wire names the run. Which run a packet belongs to is asked first: the
// current one (the run the table follows), a new one (the sender started
// again: NewRun), or an earlier one (a copy held back on the way across the
// restart: old). Only then is a packet of the current run judged as a copy
// within it, by the run's own last id and what the run sent.
//
// A new run. Its start ping (stamped later than the last ping heard from it,
// with a datagram counter that counts anew: not a little way ahead of the
// last counter heard from it) announces a new run, until a packet ahead of
// the last id heard shows the run going on. A packet behind the last id
// heard from the sender, for whatever station, starts a new run when
// - a run is announced: any packet that is no copy, and id 1 even as a copy
//   (the new run's first packet may be the same as its earlier run's);
// - its id is 1 with another message than the current run's first (one run
//   sends one message under an id). If the current run's id 1 went unheard,
//   the run's keys judge it: after a later packet of the run about the same
//   thing it is that id 1, given up by its sender, and old;
// - its id is 1 with the current run's first message, sent again: it came
//   behind the last id before, with another datagram counter, and no packet
//   ahead came since. Its first arrival is taken for a copy held back on the
//   way (a second interface, a slower path), which starts nothing;
// - its id is 2 and it comes after such a copy of id 1: that copy was the
//   new run's first packet, sent once only (to a station that is not there),
//   and stays the new run's first. Unless it is the current run's id 2: the
//   same message is old, and if the current run's id 2 went unheard, the
//   run's keys judge it as they judge id 1.
// A packet for this station also starts a new run when it comes at or ahead
// of the last id under an id the current run delivered with another
// message, as an unknown packet under the last id heard (which went to
// another station), or as an unknown packet up to nine ids behind while its
// id is among the first ids of a run (an earlier run that sent ten packets
// or fewer, the new run's first ones unheard).
//
// An earlier run. A run counts its datagrams from its start: from its start
// ping's counter, or, its start ping unheard, from the counter of the packet
// that started it; the counter of each later datagram of it (its pings
// before its first packet too) lies at most 1,024 ahead of the last one
// heard from it; once it has counted past every counter (65,536 datagrams)
// it may have sent any. The earlier runs' entries stay in the table. A
// packet that repeats one of them (the same message under the same id) with
// a counter outside the current run's count was sent before the restart: a
// copy of the earlier run's packet held back on the way, old, wherever its
// id lies. With a counter within the count it is the current run's packet,
// judged by the current run whatever the earlier run sent under its id (a
// sender started again may send what its earlier run sent, in the same
// order, and its packets may be lost on the way); a copy of the earlier run
// that happens to carry such a counter is the same datagram as one the new
// run may send, and is taken for it. The earlier runs' keys drop nothing.
//
// Copies within a run. A packet of the current run is judged against the
// run's own last id heard (the copies by their messages, above): ahead of it
// it is new, its ids between lost on the way; behind it
// - up to nine ids behind it is old (the wire's rule), also under an id the
//   run delivered with another message (a copy held back on the way from
//   before the run's ids passed it); further behind it goes on as new;
// - a packet for this station under an id the run holds no entry for, whose
//   key is the key of a packet the run delivered or declined under a later
//   id (up to the last one heard), is one its sender gave up before it sent
//   that later packet: old, whatever its id, so that an older message never
//   replaces a newer one about the same thing.
//
// What ids, messages and keys cannot tell stays the receiver's to judge by
// the message (deliveredOutOfOrder): a packet delivered behind the last id,
// or as a new run's, may be a copy held back on the way longer than nine
// ids, or one of an earlier run. And:
// - a sender started again whose start ping went unheard, and whose new run
//   shows itself by none of the rules above (its first packet unheard too):
//   its packets are judged as the earlier run's (old up to nine ids behind,
//   or by that run's keys) until one comes at or ahead of the earlier run's
//   last id; its sender gives those up as after lost packets;
// - id 2 after a late copy of id 1, when the current run's id 2 went unheard
//   and no later packet has its key, is taken for a new run's;
// - two transmissions of the current run's id 1, held back on the way and
//   arriving late with their different counters, are taken for the sender
//   sending its first packet again: a new run.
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

    // Which run of the sender a data packet belongs to.
    enum Run {
        CurrentRun,   // the run the table follows: judged as a copy within it or not
        NextRun,      // the sender started again and this is its new run's packet
        EarlierRun,   // a run before the current one: a copy held back on the way across the restart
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

    // Which run the data packet belongs to; lastId is the last packet id
    // heard from the sender, whoever it was meant for (0: none).
    Run runOf(const Packet& packet, quint32 lastId) const;
    // The verdict on a data packet of the sender: NewRun for a new run's
    // packet, Outdated for an earlier run's, and for the current run's, which
    // copy within the run it is (New, Repeat or Outdated).
    Verdict judge(const Packet& packet, quint32 lastId) const;
    // The packet was judged so (before the last id heard is moved): what it
    // shows of the sender's run is taken in. A new run's packet starts the
    // run; a packet delivered to this station, or followed for another,
    // takes its entry.
    void take(const Packet& packet, Verdict verdict, quint32 lastId);
    // A ping of the sender, sent at sentMs of its own clock (ms since 1970)
    // with this datagram counter: true when it is its start ping, stamped
    // later than any heard from it before, with a counter that counts anew
    // (not up to 1,024 ahead of the last one heard, around the wrap after
    // 65535). The start ping announces the sender's new run.
    bool pinged(quint64 sentMs, quint16 counter);
    // The sender's start ping, with this datagram counter, was heard: its
    // next packet that does not lie ahead of the last id heard starts its new
    // run, whose count of datagrams begins at the ping.
    void announceRun(quint16 counter);
    // A start ping was heard and no packet has shown the new run yet.
    bool runAnnounced() const { return announced; }
    // A datagram of the sender, of whatever kind, carried this counter: a
    // little way ahead of the current run's last one, it carries the run's
    // count on.
    void heardCounter(quint16 counter);
    // The sender started again: what was heard belongs to its earlier run,
    // and an announced run has begun. The new run counts its datagrams from
    // this counter.
    void startRun(quint16 counter);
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
    // What the table holds of a packet.
    struct Known
    {
        qint64 behind = 0;          // ids behind the last id heard; 0: not behind it
        bool same = false;          // the current run sent this message under this id (its first one kept too): a copy
        bool sameIsLast = false;    // ... its last packet delivered here
        bool declined = false;      // ... delivered here and not taken
        bool collides = false;      // the current run delivered another message here under this id
        bool heldInRun = false;     // the current run holds an entry under this id
        bool earlierCopy = false;   // an earlier run sent this message under this id
        bool laterWithKey = false;  // the current run sent a packet about the same thing after this one
    };

    Known knownOf(const Packet& packet, quint32 lastId) const;
    Run runOf(const Packet& packet, quint32 lastId, const Known& known) const;
    // The verdict on a packet of the current run.
    Verdict copyInRun(const Packet& packet, quint32 lastId, const Known& known) const;
    // A datagram with this counter lies within the current run's count: sent
    // since the run started, or a little way ahead of its last one heard.
    bool inRunCount(quint16 counter) const;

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
    quint64 lastPingMs = 0;   // the sender's own time in the last ping heard from it; 0: none
    // The counter of the last datagram heard from the sender.
    bool counterHeard = false;
    quint16 lastCounter = 0;
    // A count of a run's datagrams: from its first counter to the last one
    // heard of it, each heard at most 1,024 ahead of the one before, and how
    // far it has counted, around the counter's wrap as often as it came
    // there (no further than all counters).
    struct Count
    {
        quint16 first = 0;
        quint16 last = 0;
        int span = 0;

        void start(quint16 counter);
        // A datagram a little way ahead of the last one carries the count on.
        void carry(quint16 counter);
        // The counter lies within the count, or a little way ahead of it.
        bool holds(quint16 counter) const;
    };
    // The current run's count (unknown until a run starts here), and the
    // count of the run its start ping announced, from that ping on.
    bool runCounted = false;
    Count runCount;
    Count announcedCount;
};
