// The UDP transport of a station.
#pragma once

#include <QObject>
#include <QString>

class VeltoNetIo : public QObject
{
    Q_OBJECT

public:
    // The protocol version every datagram carries.
    static int protocolVersion();
    // The role word of a station type; "UNKNOWN" for any other number.
    static QString appTypeName(int type);
    // The checksum of a datagram in network order with its payload behind it.
    static quint32 checksum(const uchar* datagram);
};
