// Test stations on a private network: the transport under test with its
// replaceable parts, a raw station that sends and hears datagrams written by
// the test, a steerable clock, a datagram filter steered by the test and a
// veth pair as a second network interface.
//
// Every test that opens a socket runs inside the private network namespace
// the test launcher makes (only loopback up); REQUIRE_PRIVATE_NETWORK() skips
// the test anywhere else.
#pragma once

#include "net/datagramfilter.h"
#include "net/veltonetio.h"
#include "testdatagram.h"
#include "testsupport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QUdpSocket;

// True inside the launcher's namespace: no interface but loopback and the
// tests' own veth interfaces ("jv...").
bool inPrivateNetwork();

#define REQUIRE_PRIVATE_NETWORK()                                                                        \
    do {                                                                                                 \
        if (!inPrivateNetwork())                                                                         \
            QSKIP("needs the private network namespace of the test launcher (tests/net/netns-run.sh)"); \
    } while (false)

// A monotonic clock in ms, the same for every object of the process: receive
// times and event times of the fixtures are comparable.
qint64 monotonicMs();

// Milliseconds since 1970 that the test sets; safe to read from any thread.
class FakeClock
{
public:
    static constexpr qint64 start = Q_INT64_C(1700000000000);

    FakeClock() : ms(std::make_shared<std::atomic<qint64>>(start)) {}
    std::function<qint64()> function() const
    {
        auto shared = ms;
        return [shared] { return shared->load(); };
    }
    void set(qint64 value) { ms->store(value); }
    void advance(qint64 delta) { ms->fetch_add(delta); }
    qint64 now() const { return ms->load(); }
    qint64 seconds() const { return ms->load() / 1000; }

private:
    std::shared_ptr<std::atomic<qint64>> ms;
};

// A filter the test steers: one rule for every datagram, or random faults
// from a generator the test seeds (so a run repeats). Keeps a copy of every
// datagram it saw.
class ScriptedFilter : public DatagramFilter
{
public:
    using Rule = std::function<Verdict(const Datagram&)>;

    void setRule(Rule rule);
    // Each datagram of the direction is lost, repeated or held back (up to
    // maxDelayMs) with the given chances; the rule, if any, goes first.
    void setRandomFaults(Direction direction, quint32 seed, int lossPercent, int duplicatePercent, int maxDelayMs);
    QList<Datagram> seen() const;

    Verdict filter(const Datagram& datagram) override;

    // Helpers for rules.
    static int kind(const Datagram& datagram);   // header byte 15, -1 when too short
    static QString ifaceName(const Datagram& datagram);
    static Verdict drop() { return Verdict(); }
    static Verdict refuse()
    {
        Verdict verdict;
        verdict.refused = true;
        return verdict;
    }

private:
    mutable std::mutex mutex;
    Rule rule;
    bool faults = false;
    Direction faultDirection = Incoming;
    QRandomGenerator random;
    int loss = 0;
    int duplicates = 0;
    int maxDelay = 0;
    QList<Datagram> log;
};

// A second way for one station's datagrams to a transport, as over a second
// interface or a link that holds a datagram back: incoming datagrams of the
// host arrive once more, distance datagrams of that host later (counted as
// they arrive). Either every datagram of the host takes both ways, or only
// the first transmission of one data packet takes the long one (and not the
// short one). Other datagrams pass unchanged.
class SecondPath : public DatagramFilter
{
public:
    SecondPath(const QByteArray& hostName, int distance, quint32 heldPacketId = 0);

    Verdict filter(const Datagram& datagram) override;
    // Copies of this kind (-1: any) still on the long way.
    int underway(int kind = -1) const;

private:
    struct Late
    {
        int due = 0;
        QByteArray bytes;
    };
    const QByteArray hostName;
    const int distance;
    const quint32 heldPacketId;   // 0: every datagram takes both ways
    mutable std::mutex mutex;
    int arrived = 0;
    bool held = false;
    QList<Late> late;
};

// How the test wants its transport.
struct TransportOptions
{
    QString hostName = QStringLiteral("STATION-A");
    int type = 0;
    int area = 0;
    int sub = 0;
    QStringList interfaces = {QStringLiteral("lo")};   // the allow-list
    std::function<qint64()> clock;                      // empty: the system clock
    std::shared_ptr<DatagramFilter> filter;
    int heartbeatDivisor = 1;
    bool aliveTimer = false;                            // the tests tick by hand
    quint32 lastPacketId = 0;                           // the first data packet gets the next id
};

// The replaceable parts of a transport as the options ask for them; the
// address of the options is not part of them.
VeltoNetIo::Seams makeSeams(const TransportOptions& options = TransportOptions());
std::unique_ptr<VeltoNetIo> makeTransport(const TransportOptions& options = TransportOptions());

// The transport's socket of an interface, or null.
QUdpSocket* socketOf(const VeltoNetIo& io, const QString& ifaceName);

// A received datagram as the raw station saw it.
struct Heard
{
    QByteArray bytes;
    QHostAddress from;
    qint64 atMs = 0;   // receive time, monotonicMs()

    TestHeader header() const { return TestDatagram::readHeader(bytes); }
    QByteArray payload() const { return TestDatagram::payload(bytes); }
    QByteArray hostName() const { return header().hostName; }
    int kind() const { return bytes.size() > 15 ? quint8(bytes.at(15)) : -1; }
};

// A socket on port 20593 that hears what the stations send and sends what the
// test writes: on loopback (bound to the loopback broadcast address) or,
// given an interface, on the multicast group of that interface.
class RawStation : public QObject
{
    Q_OBJECT

public:
    explicit RawStation(const QString& groupInterface = QString());
    ~RawStation() override;

    bool isBound() const;
    bool send(const QByteArray& datagram);
    bool send(const TestHeader& header, const QByteArray& payload = QByteArray());

    // What arrived so far (events are processed first).
    QList<Heard> heard();
    // Only datagrams whose header carries hostName and, unless -1, this kind.
    QList<Heard> heardFrom(const QByteArray& hostName, int kind = -1);
    void clear();
    // The monotonic time the receive times are counted in.
    qint64 elapsedMs() const { return monotonicMs(); }

signals:
    // Each datagram as it is read.
    void arrived(const Heard& heard);

private:
    void drain();

    QUdpSocket* socket;
    QHostAddress destination;
    QList<Heard> received;
};

// Everything the transport reported to its receivers.
class TransportEvents
{
public:
    explicit TransportEvents(VeltoNetIo& io);

    int addedCount(const QByteArray& hostName) const;
    int lostCount(const QByteArray& hostName) const;

    QList<AppLocation> added;
    QList<AppLocation> lost;
    QStringList warnings;
    QList<QPair<bool, QString>> alerts;
    QList<VeltoAddress> ownChanges;
    QList<QPair<NetStatisticList, VeltoAddress>> statistics;
    QStringList textMessages;

    // Data packets: their ends and what was delivered, with monotonicMs() times.
    struct Ended
    {
        int sequence = 0;
        bool success = false;
        QString reason;
        qint64 atMs = 0;
    };
    struct Received
    {
        QByteArray payload;
        VeltoAddress from;
        int rxDelay = 0;     // the transport's rxDelay during the delivery
        int tableSize = 0;   // stations in the table during the delivery
        int addedBefore = 0; // newApp reports before the delivery
        qint64 atMs = 0;
    };
    QList<Ended> ended;
    QList<Received> received;
    QList<int> successes() const;
    QList<QPair<int, QString>> failures() const;
};

// How many lines of the log start with start.
int linesStartingWith(const QStringList& lines, const QString& start);

// The station of the table with this host name, or null.
const AppLocation* stationOf(const VeltoNetIo& io, const QByteArray& hostName);

// The transport's counters of one station as its next report hands them out
// (all 0 when it has none); the report also starts them again.
NetStatisticEntry reportedCounts(VeltoNetIo& io, const VeltoAddress& station);

// Sends a ping from a new marker station ("MARKER-<n>") through station and
// waits until io has added it: every datagram the station sent before has
// been handled then.
bool settle(VeltoNetIo& io, RawStation& station);

// The station has read every datagram the transport (host ioHost) wrote
// before now: the transport pings, and the station reads its datagrams in
// the order they were written.
bool heardUpToNow(VeltoNetIo& io, RawStation& station, const QByteArray& ioHost);

// The transport's resend period: a data packet not acknowledged by everybody
// meant goes again this long after its last transmission.
constexpr int resendPeriodMs = 200;

// Whether a bound in time (a lower one, read from a sender's own clock)
// decides a check: in the normal build only. Under the sanitizers the order
// and count of what happened decide.
constexpr bool timeDecides = !sanitizedBuild && !threadSanitizedBuild;

// A veth pair: the test's own second network interface, name up with an
// IPv4 address, the peer up or down to switch the carrier.
class VethPair
{
public:
    explicit VethPair(const QString& name = QStringLiteral("jv0"), const QString& peer = QStringLiteral("jv1"),
                      const QString& address = QStringLiteral("10.97.0.1/24"));
    ~VethPair();
    VethPair(const VethPair&) = delete;
    VethPair& operator=(const VethPair&) = delete;

    bool isReady() const { return ready; }
    // Takes the peer down or up and waits until name is running or not.
    bool setPeerUp(bool up);

    const QString name;
    const QString peer;

private:
    bool ready = false;
};

// Runs "ip" with the arguments; true when it succeeded.
bool runIp(const QStringList& arguments);

// A ping or a pong from a station the test plays.
TestHeader stationHeader(int kind, int type, int area, int sub, const QByteArray& hostName, quint16 counter = 0);
QByteArray pingFrom(const QByteArray& hostName, int type = 0, int area = 0, int sub = 0);
QByteArray pongFrom(const QByteArray& hostName, int type = 0, int area = 0, int sub = 0,
                    const QByteArray& payloadHost = QByteArray());
