// A stage between the transport's sockets and the wire: it sees every datagram
// a socket writes or reads and decides what goes on in its place. The program
// itself installs none; tests use it to lose, repeat, hold back or change
// datagrams and to refuse writes.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>

class ExtendedNetworkInterface;

class DatagramFilter
{
public:
    enum Direction { Outgoing, Incoming };

    struct Datagram
    {
        Direction direction = Outgoing;
        QByteArray bytes;
        const ExtendedNetworkInterface* iface = nullptr;  // the interface of the socket
        QHostAddress peer;  // the destination (outgoing) or the sender (incoming)
    };

    struct Verdict
    {
        // The datagrams passed on instead, in order, each with its delay in ms
        // (0: at once). None: the datagram is lost on the way.
        QList<QPair<int, QByteArray>> pass;
        // Outgoing only: the socket does not take the datagram, as if the
        // write failed.
        bool refused = false;

        static Verdict unchanged(const Datagram& datagram)
        {
            Verdict verdict;
            verdict.pass.append(qMakePair(0, datagram.bytes));
            return verdict;
        }
    };

    virtual ~DatagramFilter() = default;

    // Outgoing datagrams come from the GUI thread and from the heartbeat
    // thread (one at a time: the transport holds its send lock), incoming ones
    // from the GUI thread; an implementation guards its own state.
    virtual Verdict filter(const Datagram& datagram) = 0;
};
