// A station of the suite played by the test: it speaks the LAN protocol on
// loopback with datagrams written by the test datagram writer (it shares no
// code with the transport under test). It pings when it starts, answers
// pings, sends heartbeats when asked, acknowledges the data packets meant for
// it by the receiver rules of the protocol, sends its own data packets
// reliably (one at a time, every 200 ms, 11 transmissions, a new counter for
// each) and records what it receives with arrival times.
//
// Faults can be laid on the data packets and acknowledgements of either
// direction (what it sends, what it reads): loss, duplication, reordering,
// delay, a corrupt checksum or a truncated datagram. Every decision comes from
// the seed, the datagram's kind and packet id and its number among the
// datagrams of that kind and id, never from a shared random stream, so that
// heartbeats and timing do not change them and a run repeats.
#pragma once

#include "lanfixture.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class FakePeer : public QObject
{
    Q_OBJECT

public:
    enum Direction { Outgoing, Incoming };

    // Faults of one direction, for data packets and acknowledgements only
    // (pings and pongs pass unchanged). Percentages are chances per datagram.
    struct Faults
    {
        int lossPercent = 0;
        int duplicatePercent = 0;   // passes twice in a row (the same datagram)
        int reorderPercent = 0;     // held back until the next one of its direction passed
        int reorderMaxMs = 50;      // ... or at most this long
        int delayMs = 0;            // every datagram late by this
        int corruptPercent = 0;     // outgoing: a wrong checksum
        int truncatePercent = 0;    // outgoing: cut short
    };

    // The datagram a fault rule looks at: kind, packet id and its number
    // among the datagrams of this kind and id in this direction (from 1).
    struct Subject
    {
        int kind = 0;
        quint32 packetId = 0;
        int number = 0;
    };
    // Decides about one datagram of a direction: true loses it. Asked before
    // the random faults.
    using LossRule = std::function<bool(const Subject&)>;

    struct Options
    {
        QByteArray hostName = "PEER";
        VeltoAddress address = VeltoAddress(AppChief, 1, 0);
        quint32 seed = 1;
        bool pingAtStart = true;
    };

    // A new data packet delivered to the peer.
    struct Delivery
    {
        quint32 packetId = 0;
        VeltoAddress from;
        QByteArray hostName;
        QByteArray payload;
        int delay = 0;
        qint64 atMs = 0;
    };

    // The end of one of its own data packets.
    struct Outcome
    {
        int packetId = 0;
        bool success = false;
        QString reason;
        qint64 atMs = 0;
    };

    FakePeer();
    explicit FakePeer(const Options& options);
    ~FakePeer() override;

    // Queues a data packet; its id.
    int send(const QByteArray& payload, const VeltoAddress& dest);
    void ping();
    void sendHeartbeat();
    // Sends a heartbeat every ms (0: none).
    void setHeartbeatInterval(int ms);
    void sendShutdown();
    // Starts again without a shutdown, as after a crash: counter and packet
    // ids from the beginning, nothing remembered, its queue gone.
    void restart(bool pingAtStart = true);
    // Its next datagram carries this counter, as after so many datagrams.
    void setCounter(quint16 next) { counter = next; }
    // The counter its next datagram carries.
    quint16 nextCounter() const { return counter; }
    // Its next data packet takes the id after this one, as after so many
    // packets.
    void setLastPacketId(quint32 id) { lastPacketId = id; }
    // It gives a packet up after this many transmissions (11 unless set).
    void setTransmissions(int allowed) { transmissionsAllowed = qMax(1, allowed); }

    void setFaults(Direction direction, const Faults& faults);
    void setLossRule(Direction direction, LossRule rule);
    // Data packets meant for it are taken but not acknowledged.
    void setAckWithheld(bool withheld);
    // Only the data packets whose payload the rule picks are taken but not
    // acknowledged (an empty rule: none).
    void setAckWithheld(std::function<bool(const QByteArray& payload)> rule);
    // While held, nothing of its queue is sent again; released, the packet
    // in flight is sent again at once (as when its resend time ran out).
    void holdResends(bool held);
    // The protocol version of what it writes.
    void setVersion(int version);
    // Its data packets carry this delay in ms instead of the time since they
    // were queued (-1: that time again).
    void setDelay(int ms) { fixedDelay = ms; }

    VeltoAddress address() const { return options.address; }
    QByteArray hostName() const { return options.hostName; }
    // Nothing queued and nothing in flight.
    bool isIdle() const { return queue.empty(); }

    // A station of this address has been heard.
    bool knows(const VeltoAddress& addr) const;

    // What it took as new data, its packets' ends, every datagram the socket
    // read (before the faults, its own echoes left out) and every datagram it
    // wrote (after them). Times are monotonicMs().
    QList<Delivery> deliveries;
    QList<Outcome> outcomes;
    QList<Heard> read;
    QList<Heard> written;

    // Datagrams of the log from host of the kind (-1: any).
    static QList<Heard> select(const QList<Heard>& log, const QByteArray& host, int kind = -1);

signals:
    void delivered(const FakePeer::Delivery& delivery);
    void finished(const FakePeer::Outcome& outcome);

private:
    struct Known
    {
        VeltoAddress addr;
        QByteArray hostName;
        quint32 packetId = 0;
        quint16 counter = 0;
    };
    struct Queued
    {
        int packetId = 0;
        VeltoAddress dest;
        QByteArray payload;
        qint64 queuedMs = 0;
        int transmissions = 0;
        QList<VeltoAddress> expected;
    };

    void arrived(const Heard& heard);
    void take(const QByteArray& bytes, const QHostAddress& from);
    void takeData(const TestHeader& header, const QByteArray& payload);
    void takeAck(const TestHeader& header);
    Known* known(const TestHeader& header);
    Known& remember(const TestHeader& header);
    // Sends the next packets until one waits for acknowledgements.
    void pump();
    void transmitFront();
    void finish(bool success, const QString& reason);

    TestHeader header(int kind) const;
    // Writes a datagram through the outgoing faults.
    void write(TestHeader header, const QByteArray& payload = QByteArray());
    // Passes a datagram through the faults of a direction to deliver.
    void pass(Direction direction, const QByteArray& bytes, const std::function<void(const QByteArray&)>& deliver);
    bool chance(Direction direction, int salt, const Subject& subject, int percent) const;
    void writeNow(const QByteArray& bytes);

    Options options;
    RawStation station;
    quint16 counter = 0;
    quint32 lastPacketId = 0;
    int transmissionsAllowed = 11;
    int version = 12;
    int fixedDelay = -1;
    bool ackWithheld = false;
    bool resendsHeld = false;
    std::function<bool(const QByteArray& payload)> ackRule;
    QList<Known> table;
    std::deque<Queued> queue;
    QTimer resendTimer;
    QTimer heartbeatTimer;
    Faults faults[2];
    LossRule lossRules[2];
    QHash<QPair<int, quint32>, int> numbers[2];   // datagrams so far by kind and id
    // Reordering: datagrams held back per direction until the next one passed.
    struct Held
    {
        int id = 0;
        QByteArray bytes;
        std::function<void(const QByteArray&)> deliver;
    };
    QList<Held> held[2];
    int heldIds = 0;
};

// The peer has read every datagram the transport (host ioHost) wrote before
// now: the transport pings, and the peer reads its datagrams in the order
// they were written. False when the ping was not heard within seconds.
bool heardUpToNow(VeltoNetIo& io, const FakePeer& peer, const QByteArray& ioHost);

// Whatever the transport and the peer would still do on their own had its
// chance: every timer of theirs due within two resend periods ticked, and
// the peer read everything the transport wrote until then.
bool restedWith(VeltoNetIo& io, const FakePeer& peer, const QByteArray& ioHost);
