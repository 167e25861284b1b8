// The UDP transport of a station: one socket per usable network interface,
// the station table kept by pings, pongs, heartbeats and shutdowns, the
// warnings about a second station with the own address, a blocking firewall
// and stations of another protocol version, and the reliable delivery of data
// packets (one at a time, resent until every station meant acknowledged it,
// delivered to the receiver once).
#pragma once

#include "applocation.h"
#include "datagramfilter.h"
#include "deliveries.h"
#include "ifmanager.h"
#include "netheader.h"
#include "netpayloads.h"
#include "veltoaddress.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class QUdpSocket;
class QWidget;
class VeltoNetStatistic;

// One outgoing data packet, owned by the send queue. The header stays in host
// form between transmissions; checksum, host name, counter and delay are
// filled anew for each.
struct QueuePacket
{
    qint64 queueSeconds = 0;       // when it was queued, seconds since 1970
    qint32 queueMicroseconds = 0;  // and microseconds of that second
    NetHeader header;
    uchar datagram[VeltoNet::maxDatagram] = {};  // the payload at offset 80

    qint64 queueMs() const { return queueSeconds * 1000 + queueMicroseconds / 1000; }
};

// The queue lock: a plain mutex whose taking and giving back is traced in the
// log when it is taken again or by another thread. Only faults are warnings
// (taken again by the thread that holds it, given back while free); a change
// of thread and a wait for the other thread are debug lines.
class TracedMutex
{
public:
    void lock(int line);
    void unlock(int line);

private:
    std::mutex mutex;
};

// Threads: everything runs on the thread that created the transport, except
// the heartbeat (sendPong), which runs on the transport's own thread. Both
// write on the sockets through sendPacket, which holds the send lock for the
// whole datagram; sockets are created, closed, bound and deleted only under
// that lock, and every other socket access takes it too.
class VeltoNetIo : public QObject
{
    Q_OBJECT

public:
    // Replaceable parts for tests; the program uses the defaults.
    struct Seams
    {
        QString hostName;                             // empty: the computer's name
        std::function<qint64()> clockMs;              // ms since 1970, read by both threads; empty: the system clock
        std::shared_ptr<DatagramFilter> filter;       // none: datagrams go straight to the sockets
        std::unique_ptr<InterfaceSource> interfaces;  // none: the interfaces Qt lists
        int heartbeatDivisor = 1;                     // the heartbeat timer runs this many times faster
        bool aliveTimer = true;                       // false: checkAlive runs only when called
        quint32 lastPacketId = 0;                     // the id the first data packet follows
    };

    // The starting own address; the office passes 0, 0, 0.
    VeltoNetIo(int type, int area, int sub);
    VeltoNetIo(int type, int area, int sub, Seams seams);
    ~VeltoNetIo() override;

    // The protocol version every datagram carries.
    static int protocolVersion();
    // The role word of a station type; "UNKNOWN" for any other number.
    static QString appTypeName(int type);
    // The checksum of a datagram in network order with its payload behind it.
    static quint32 checksum(const uchar* datagram);

    // Takes a new own address; false (with a warning) when another station
    // of the table holds it.
    bool setApp(int type, int area, int sub);
    // Sends a ping now; always true.
    bool ping();
    void getOwnAddress(VeltoAddress* addr) const;
    // A station with the type and area of addr is in the table.
    bool hasStation(const VeltoAddress* addr) const;

    // Queues a data packet of len bytes (at most 1024) for to, or for the
    // Chief of the own area when to is null. The packet id, or -1 when nothing
    // was queued (as NetMon; errno EINVAL for no data or a bad length).
    int sendData(const void* data, int len, const VeltoAddress* to);
    // Trainer mode: only a judge's station may take it; Chief packets then go
    // to the trainer and only the trainer's packets are taken.
    void setTrainerMode(int on);
    bool isTrainerMode() const { return trainerMode; }

    // Acknowledgements a receiver gives when it has dealt with a packet. A new
    // data packet that the hold picks (header and payload as received) is
    // acknowledged when its receiver calls acknowledgeDelivery with the
    // delivery's token, and at the latest when dataReceived returned, unless
    // the receiver declined it; every other packet is acknowledged on
    // arrival. A resend of a packet whose acknowledgement is held is a
    // repeat: not delivered again, and answered by the held acknowledgement
    // when that leaves. A held acknowledgement never outlives its delivery,
    // and it never leaves once its sender has started again or left the
    // table: it would answer another run of the station. Nothing is held
    // without a hold; on the wire a held acknowledgement is an ordinary one.
    using AckHold = std::function<bool(const NetHeader& header, const uchar* payload)>;
    void setAckHold(AckHold hold);
    // The key a receiver gives a data packet meant for it (header and payload
    // as received): a non-zero number naming what its message is about, so
    // that a copy its sender gave up, arriving after the sender's later
    // packet with the same key, is dropped whatever its id (Deliveries);
    // 0, and every packet without a key function, has none.
    using MessageKey = std::function<quint32(const NetHeader& header, const uchar* payload)>;
    void setMessageKey(MessageKey key);
    // While dataReceived is emitted: the token of the delivery under way when
    // its acknowledgement is still held, else 0.
    quint64 heldAcknowledgement() const;
    // While dataReceived is emitted: the packet came behind the last id
    // heard from its sender, or as the first packet of a new run of it. It
    // may be a copy held back on the way rather than the sender's latest
    // message: what it is about tells the receiver whether it is older than
    // what it took before.
    bool deliveredOutOfOrder() const;
    // Sends the held acknowledgement of the delivery with this token now;
    // nothing once it has left or the delivery has ended.
    void acknowledgeDelivery(quint64 token);
    // The receiver could not take the packet of the delivery with this token
    // (still under way, its acknowledgement held): no acknowledgement leaves,
    // and the packet no longer counts as delivered, so that its sender's
    // next transmission of it is delivered again. Nothing once the
    // acknowledgement has left or the delivery has ended.
    void declineDelivery(quint64 token);

    // Writes one datagram on every bound socket whose interface is up: the
    // header in host form, its payload already at offset 80 of buffer (which
    // holds maxDatagram bytes). Host name and counter are filled in. True when
    // at least one socket took it. Safe from any thread.
    bool sendPacket(NetHeader& header, uchar* buffer);
    // Sets up (or binds again) the socket of a usable interface.
    void newIface(const ExtendedNetworkInterface* iface);

    // Every station heard and not yet lost, the station itself included.
    const QList<AppLocation>& stationTable() const { return stations; }
    // The wanted heartbeat period of the own address in ms.
    int heartbeatIntervalMs() const { return heartbeatInterval.load(); }
    // The delay of the data packet being delivered, in ms.
    int rxDelayMs() const { return rxDelay; }
    bool isRejoinEnabled() const { return rejoinEnabled; }
    IfManager& interfaceManager() { return ifManager; }
    // The traffic counters; their report (timeout) also sends the statistics packet.
    VeltoNetStatistic* netStatistic() const { return statistics; }

    struct InterfaceSocket
    {
        QUdpSocket* socket = nullptr;
        const ExtendedNetworkInterface* iface = nullptr;
    };
    // One socket per interface that was ever usable, in the order set up.
    QList<InterfaceSocket> interfaceSockets() const;

signals:
    void dataReceived(const void* data, int size, VeltoAddress& from);
    void TxSuccess(int sequence);
    void TxFailure(int sequence, QString reason);
    void newApp(AppLocation app);
    // A station of the table started again (its start ping, or the first
    // packet of its new run when no start ping came): to be greeted as a
    // new one. Its record stays in the table.
    void appStartedAgain(AppLocation app);
    void appLost(AppLocation app);
    void Warning(QString msg);
    void networkAlert(bool alert, QString text);
    void ownAddrChanged(VeltoAddress& addr);
    void StatisticReceived(NetStatisticList liste, VeltoAddress& from);
    void sendTextMessage(QString text);

public slots:
    void sendPing();
    // The heartbeat: a pong answering the station's own time.
    void sendPong();
    void sendShutdown();
    // The 1000 ms tick: rejoin, station sweep, firewall check, version
    // conflicts, receive queue, send queue.
    void checkAlive();
    void sendStatistic(NetStatisticList list);

    // Queues a packet (the queue owns it from now on) and sends it when no
    // packet is in flight.
    void sendPacketFromQueue(QueuePacket* newPacket);
    // Sends the head of the queue, or sends the packet in flight again (the
    // resend timer calls it).
    void sendPacketFromQueue();

    void recvMoniPort();
    void ifUp(const ExtendedNetworkInterface* iface);
    void ifDown(const ExtendedNetworkInterface* ifDown);
    void closeSocket(QUdpSocket* socket);
    // Re-creates every socket while the network bugfix option is on.
    void reconnect();
    void enableRejoin(bool rejoin);
    // Asks the user, then re-creates every socket while the option is on.
    void slotReconnect(QWidget* parent);
    void slotReconnect();

    // The box showing a warning was closed: the same text may warn again.
    void warningClosed(QString text);

private:
    struct SocketEntry
    {
        QUdpSocket* socket = nullptr;
        const ExtendedNetworkInterface* iface = nullptr;
        bool loopback = false;
        bool up = false;   // the interface was up at its last report
    };

    qint64 nowMs() const;
    qint64 nowSeconds() const;
    VeltoAddress ownAddress() const;
    bool ownHostName(const char* field) const;

    // The send path; the caller holds sendMutex.
    bool sendLocked(NetHeader& header, uchar* buffer);
    bool writeLocked(const SocketEntry& entry, const uchar* data, int size);
    bool writeOnSocket(QUdpSocket* socket, const QByteArray& bytes, const QHostAddress& to);
    // Sends a pong whose 72-byte payload buffer holds at offset 80; counted
    // as sent under the station itself.
    void sendPongPayload(uchar* buffer);
    void writeLater(QUdpSocket* socket, const QByteArray& bytes, const QHostAddress& to, int delayMs);
    void bindLocked(SocketEntry& entry);

    // A received datagram of size bytes (at most maxDatagram), read from from.
    void receive(const uchar* data, qint64 size, const QHostAddress& from);
    void receiveCopy(const QByteArray& bytes, const QHostAddress& from);
    void dispatch(const NetHeader& header, const uchar* payload, const QHostAddress& from);
    void answerPing(const uchar* ping, const QHostAddress& from);
    // A ping of a station in the table: a ping of its start announces a new
    // run of its packets, and the station, known before it, is greeted as a
    // new one.
    void receivePing(const AppLocation& candidate, const uchar* ping, bool known, quint16 counter);
    void receivePong(const NetHeader& header, const uchar* pong, const QHostAddress& from);
    void receiveShutdown(const NetHeader& header);
    void receiveAck(const NetHeader& header, const AppLocation& candidate);
    // A data packet: delivered unless it is a copy of one heard before or
    // one its sender gave up (its sender's record judges it, Deliveries). A
    // packet that starts a new run of its sender, for this station or
    // another, gives the sender a new instance number, and one that no
    // start ping announced greets it as a new station.
    void receiveData(const NetHeader& header, const uchar* payload, const AppLocation& candidate);
    // The new data packet for this station is delivered to the receivers,
    // after its sender is greeted when it is new to the table or started
    // again unannounced (startedAgain).
    void deliver(const NetHeader& header, const uchar* payload, const AppLocation& candidate,
                 const Deliveries::Judged& judged, bool startedAgain);
    void sendAck(const NetHeader& data);
    // One step of the send queue, under the queue lock: a reason when the
    // packet in flight was given up (it is gone from the queue then).
    struct GivenUp
    {
        bool failed = false;
        int sequence = 0;
        QString reason;
    };
    GivenUp transmitFromQueue(std::unique_ptr<QueuePacket> newPacket);
    // Sends the next packets, reporting each one given up, until one waits
    // for acknowledgements or the queue is empty.
    void runQueue(std::unique_ptr<QueuePacket> newPacket);
    void checkSendQueue();
    // Marks a known station heard, or adds a new one (unless add is false).
    void stationHeard(const AppLocation& candidate, bool add);
    // Takes the times, the counter and the packet id (unless 0) from the
    // candidate, or adds the candidate as a new station (announced); a new
    // station's record takes the data packet judged, when one is given, as
    // the first packet heard from it.
    void updateStation(const AppLocation& candidate, const Deliveries::Judged* judged = nullptr);
    // The same without the announcement: the record's index; added tells
    // whether it is new.
    int recordStation(const AppLocation& candidate, bool& added, const Deliveries::Judged* judged = nullptr);
    int findStation(const AppLocation& app) const;

    // Emits Warning unless the same text is still shown.
    void warn(const QString& text);
    QString duplicateText(const QString& host) const;
    bool hasOtherExternal(const ExtendedNetworkInterface* except) const;

    void rejoin();
    void sweepStations();
    void checkFirewall();
    void checkConflictWindow();
    void checkReceiveQueue();

    const std::function<qint64()> clock;
    const std::shared_ptr<DatagramFilter> filter;
    const int heartbeatDivisor;

    std::atomic<quint16> ownWire;   // sender byte << 8 | sub
    VeltoAddress defaultDest;
    char hostName[VeltoNet::hostNameSize] = {};   // written before the heartbeat starts, then only read
    QList<AppLocation> stations;
    uchar scratch[VeltoNet::maxDatagram] = {};   // GUI thread only
    std::atomic<quint32> datagramCounter{0};
    qint64 lastExternal = 0;
    qint64 lastLoopEcho = 0;
    int conflictCountdown = 0;
    QString conflictText;
    std::atomic<int> heartbeatInterval{5000};
    int rxDelay = 0;
    int dispatchDepth = 0;

    // Sends the held acknowledgement of a delivery, unless its sender has
    // started again or left meanwhile.
    void releaseAcknowledgement(Deliveries::Delivery& delivery);
    // The runs of the senders and the deliveries under way. GUI thread only.
    Deliveries deliveries;
    AckHold ackHold;
    MessageKey messageKey;
    QSet<QString> shownWarnings;

    std::mutex sendMutex;   // the send path and every socket access
    std::vector<SocketEntry> sockets;
    VeltoNetStatistic* statistics = nullptr;   // deleted under sendMutex
    int failedWrites = 0;   // under sendMutex
    int pendingTicks = 0;
    qint64 lastRejoin = 0;
    bool rejoinEnabled = false;

    QThread* heartbeatThread = nullptr;
    QTimer* heartbeatTimer = nullptr;  // lives in heartbeatThread
    // Set by the heartbeat thread as its last act: what it wrote is visible
    // to whoever reads this after waiting for the thread.
    std::atomic<bool> heartbeatStopped{false};
    QElapsedTimer previousTick;        // heartbeat thread only
    QTimer aliveTimer;
    IfManager ifManager;

    // Reliable delivery, on the GUI thread. queueMutex guards the queue, the
    // packet in flight, its expected acknowledgers and its budget.
    TracedMutex queueMutex;
    std::deque<std::unique_ptr<QueuePacket>> queue;   // the head is in flight or next
    QueuePacket* current = nullptr;                   // the packet in flight
    QList<VeltoAddress> expected;                     // still to acknowledge current
    int resendBudget = 0;
    quint32 lastPacketId = 0;
    QTimer resendTimer;
    int busySendTicks = 0;
    bool trainerMode = false;
};
