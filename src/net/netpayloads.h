// Payloads of the transport's own packets: ping, pong and statistics.
#pragma once

#include "netheader.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

// Ping payload (68 bytes): seconds since 1970 (4) and milliseconds (4), both
// little-endian, then the originator's host name (60).
struct PingPayload
{
    static constexpr int size = 68;

    quint32 seconds = 0;
    quint32 milliseconds = 0;
    char hostName[VeltoNet::hostNameSize] = {};

    QString hostNameText() const;         // never read past the field
    void setHostName(const char* name);   // at most 59 bytes and a NUL
    void toWire(uchar* wire) const;
    static PingPayload fromWire(const uchar* wire);
};

// Pong payload (72 bytes): the ping answered, then the IPv4 address the ping
// came from (first octet in the highest byte) little-endian; 0 in a heartbeat.
struct PongPayload
{
    static constexpr int size = 72;

    PingPayload ping;
    quint32 ipv4 = 0;

    void toWire(uchar* wire) const;
    static PongPayload fromWire(const uchar* wire);
};

// Traffic counters of one station (32 bytes on the wire, big-endian).
struct NetStatisticEntry
{
    static constexpr int size = 32;

    quint32 key = 0;           // stationCode; 0 = the own heartbeat echo
    quint32 ackDelaySum = 0;
    quint32 procTimeSum = 0;
    quint16 ackDelayMax = 0;
    quint16 procTimeMax = 0;
    quint16 sent = 0;
    quint16 resent = 0;
    quint16 failed = 0;
    quint16 reserved = 0;
    quint16 received = 0;
    quint16 duplicates = 0;
    quint16 pongs = 0;

    void toWire(uchar* wire) const;    // the two padding bytes are written 0
    static NetStatisticEntry fromWire(const uchar* wire);
};

using NetStatisticList = QList<NetStatisticEntry>;

// The most entries one statistics packet carries (1024 payload bytes).
constexpr int maxStatisticEntries = VeltoNet::maxPayload / NetStatisticEntry::size;

// The payload of a statistics packet: the entries one after the other. A
// list must not hold more than maxStatisticEntries entries; no more are written.
QByteArray statisticListToWire(const NetStatisticList& list);
// The whole entries of a payload of length bytes (a rest shorter than one
// entry is ignored).
NetStatisticList statisticListFromWire(const uchar* payload, int length);

Q_DECLARE_METATYPE(NetStatisticEntry)
Q_DECLARE_METATYPE(NetStatisticList)
