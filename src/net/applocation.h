// A station heard on the network.
#pragma once

#include "netheader.h"
#include "recentpackets.h"
#include "veltoaddress.h"

#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct AppLocation
{
    // The record a received header describes: address and host name of the
    // sender, its counter and packet id, updated now and not heard since.
    static AppLocation fromHeader(const NetHeader& header, qint64 now);

    // Two records are the same station when address and host name are equal.
    bool isSameStation(const AppLocation& other) const;

    QString hostNameText() const;
    void setHostName(const char* name);   // at most 59 bytes; the 60th byte stays NUL

    VeltoAddress addr;
    char hostName[VeltoNet::hostNameSize] = {};
    qint64 heardTime = 0;    // seconds since 1970 of the last ping, pong, ack or unknown packet
    qint64 updateTime = 0;   // seconds since 1970 of the last record update
    quint32 counter = 0;     // datagram counter of the datagram that last updated the record
    quint32 packetId = 0;    // last data packet id seen; 0 until the first
    quint64 instance = 0;    // the run of the station, numbered by the transport that keeps the record
    RecentPackets recent;    // its data packets and pings heard lately, which tell its runs; kept by the transport
};

Q_DECLARE_METATYPE(AppLocation)
