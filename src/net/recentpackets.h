// What a station delivered lately from one sender: the id and a digest of the
// message of each of the last data packets it took from it. A packet is a
// repeat only by what it repeats (the same id with the same message), never
// by its distance from the last id or by its datagram counter: a copy that
// took another path, or was held back on the way, is known however late it
// comes, and a sender that started again, whose ids count from 1 once more,
// loses none of its packets to the ids of its earlier run.
//
// The sender's packets come in runs. A packet whose id the run delivered
// with another message is the packet of a new run of the sender. So is an
// unknown packet up to nine ids below the last one heard from the sender, but
// only while its id is among the first ids of a run (a sender's ids count
// from 1 after every start, as when its earlier run sent ten packets or
// fewer): further up, such a packet is one its sender gave up before it sent
// the later ones (it sends one packet at a time), and it is dropped. The
// packets of an earlier run stay in the table: a late copy of one of them is
// still a copy.
//
// A packet its receiver did not take keeps its entry: its next transmission
// takes the entry again, however often it is declined, and once its sender
// sent a later packet a copy of it is old. That holds within the run that
// sent it: the packet of a new run that carries the same message under the
// same id (a Chief started again sends the sheet it could not hand over)
// is judged as though the earlier run's entry were not there.
//
// Ids alone cannot tell a packet its sender gave up (none of its
// transmissions arrived, and a copy of it comes late over a slower path)
// from the packet of a new run whose start went unheard. The message can:
// its receiver may give a data packet a key (a non-zero number naming what
// the message is about, such as the score sheet it carries), and the table
// keeps the key of each packet delivered or declined. A packet behind the
// last id heard that the current run holds no entry for under its id, whose
// key is the key of a packet the current run delivered or declined under a
// later id (up to the last one heard), is one its sender gave up before it
// sent that later packet: it is dropped, whatever its id, so that an older
// message never replaces a newer one about the same thing. A packet without
// a key, or with an id the current run holds, is judged by its id as above.
//
// What this costs a sender that started again while its start went unheard:
// a packet of its new run is dropped when it lies behind the last id heard
// from the earlier run, the table holds nothing of the current run under its
// id (the earlier run's packet of that id went to another station, or has
// left the table) and it carries the key of a packet the earlier run
// delivered under a later id. For an office: a Chief's score sheet of its
// new run, before the office took any other packet of that run, about a
// starter whose sheet its earlier run sent under a later id. Its sender
// hears no acknowledgement and gives the packet up after its transmissions,
// as after a lost packet. The first packet of the new run that is delivered
// (one whose id the earlier run delivered starts the new run; any other
// moves the last id heard below the earlier run's later ids) ends that: the
// sheet sent again is delivered.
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
    // the run's packets: a new run's packet when its id is one of the first
    // this many of a run, else an old one.
    static constexpr qint64 collidingIds = 9;

    enum Verdict {
        New,        // delivered
        NewRun,     // delivered: the sender started again, and this is its new run's packet
        Repeat,     // the run's last delivered packet once more: acknowledged, not delivered
        Outdated,   // a copy of an earlier packet, or one its sender gave up: dropped unanswered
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

    // The verdict on a data packet meant for this station with the key its
    // receiver gave it (0: none); lastId is the last packet id heard from
    // the sender, whoever it was meant for (0: none).
    Verdict judge(quint32 id, quint64 digest, quint32 key, quint32 lastId) const;
    // The packet with this key (0: none) was delivered in the current run; a
    // packet declined before takes its entry again.
    void delivered(quint32 id, quint64 digest, quint32 key);
    // The sender started again: what was delivered belongs to its earlier run.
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
    };
    struct Entry
    {
        quint64 digest = 0;
        quint32 id = 0;
        quint32 key = 0;   // 0: none
        State state = Unused;
        bool earlierRun = false;
    };
    std::array<Entry, capacity> entries{};
    int next = 0;    // the entry the next delivered packet takes
    int last = -1;   // the current run's last delivered packet; -1: none
};
