// Traffic counters per station, reported every minute.
#pragma once

#include "netpayloads.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <mutex>

// Counts from the GUI thread and from the heartbeat thread: every counting
// operation is safe to call from any thread. The report signal is emitted on
// the object's own thread, never while the counters are locked.
class VeltoNetStatistic : public QObject
{
    Q_OBJECT

public:
    VeltoNetStatistic();
    ~VeltoNetStatistic() override;

    // Key 0, the station itself: a pong was sent.
    void countPongSent();
    // A pong came from code; counted only when code is known already.
    void countPong(quint32 code);
    // The own heartbeat came back over a non-loopback interface after ms.
    void addEchoDelay(int ms);
    void countSent(quint32 code);
    void countResent(quint32 code);
    void countFailed(quint32 code);
    // The last acknowledgement of a packet to code came ms after queueing.
    void addAckDelay(quint32 code, int ms);
    // A new data packet from code was delivered in ms.
    void addProcTime(quint32 code, int ms);
    void countDuplicate(quint32 code);

    const QTimer& reportTimer() const { return timer; }

signals:
    // The counters of the last minute, at most 32 entries a list (more keys
    // give several lists).
    void sendStatistic(NetStatisticList list);

public slots:
    // Hands out the counters and sets them to 0; the keys stay.
    void timeout();
    // Writes the list to the log, one line per entry.
    void printStatistic(NetStatisticList list);

private:
    template<typename Change>
    void count(quint32 code, Change change);

    std::mutex mutex;                               // guards entries
    std::map<quint32, NetStatisticEntry> entries;   // by stationCode
    QTimer timer;
};
