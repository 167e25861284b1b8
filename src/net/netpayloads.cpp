/*
 * Converts ping, pong and statistics payloads between host structs and their fixed wire layouts,
 * field by field at explicit offsets, so struct padding and host byte order never matter. Ping and
 * pong numbers are little-endian, unlike the datagram header, while statistics are big-endian. The
 * single-record converters take no length: the caller must provide a buffer of the type's full
 * size.
 */
#include "netpayloads.h"

#include <QtEndian>

#include <cstring>

QString PingPayload::hostNameText() const
{
    return hostNameFromField(hostName);
}

void PingPayload::setHostName(const char* name)
{
    copyHostName(hostName, name);
}

void PingPayload::toWire(uchar* wire) const
{
    qToLittleEndian<quint32>(seconds, wire);
    qToLittleEndian<quint32>(milliseconds, wire + 4);
    std::memcpy(wire + 8, hostName, VeltoNet::hostNameSize);
}

PingPayload PingPayload::fromWire(const uchar* wire)
{
    // The name is copied raw and may lack a NUL, which is why hostNameText() reads it with the
    // field's bound.
    PingPayload ping;
    ping.seconds = qFromLittleEndian<quint32>(wire);
    ping.milliseconds = qFromLittleEndian<quint32>(wire + 4);
    std::memcpy(ping.hostName, wire + 8, VeltoNet::hostNameSize);
    return ping;
}

void PongPayload::toWire(uchar* wire) const
{
    ping.toWire(wire);
    qToLittleEndian<quint32>(ipv4, wire + PingPayload::size);
}

PongPayload PongPayload::fromWire(const uchar* wire)
{
    PongPayload pong;
    pong.ping = PingPayload::fromWire(wire);
    pong.ipv4 = qFromLittleEndian<quint32>(wire + PingPayload::size);
    return pong;
}

void NetStatisticEntry::toWire(uchar* wire) const
{
    qToBigEndian<quint32>(key, wire);
    qToBigEndian<quint32>(ackDelaySum, wire + 4);
    qToBigEndian<quint32>(procTimeSum, wire + 8);
    qToBigEndian<quint16>(ackDelayMax, wire + 12);
    qToBigEndian<quint16>(procTimeMax, wire + 14);
    qToBigEndian<quint16>(sent, wire + 16);
    qToBigEndian<quint16>(resent, wire + 18);
    qToBigEndian<quint16>(failed, wire + 20);
    qToBigEndian<quint16>(reserved, wire + 22);
    qToBigEndian<quint16>(received, wire + 24);
    qToBigEndian<quint16>(duplicates, wire + 26);
    qToBigEndian<quint16>(pongs, wire + 28);
    qToBigEndian<quint16>(0, wire + 30);
}

NetStatisticEntry NetStatisticEntry::fromWire(const uchar* wire)
{
    // Bytes 30 and 31 are padding and are not read.
    NetStatisticEntry entry;
    entry.key = qFromBigEndian<quint32>(wire);
    entry.ackDelaySum = qFromBigEndian<quint32>(wire + 4);
    entry.procTimeSum = qFromBigEndian<quint32>(wire + 8);
    entry.ackDelayMax = qFromBigEndian<quint16>(wire + 12);
    entry.procTimeMax = qFromBigEndian<quint16>(wire + 14);
    entry.sent = qFromBigEndian<quint16>(wire + 16);
    entry.resent = qFromBigEndian<quint16>(wire + 18);
    entry.failed = qFromBigEndian<quint16>(wire + 20);
    entry.reserved = qFromBigEndian<quint16>(wire + 22);
    entry.received = qFromBigEndian<quint16>(wire + 24);
    entry.duplicates = qFromBigEndian<quint16>(wire + 26);
    entry.pongs = qFromBigEndian<quint16>(wire + 28);
    return entry;
}

QByteArray statisticListToWire(const NetStatisticList& list)
{
    // One packet never carries more than 1024 payload bytes.
    Q_ASSERT(list.size() <= maxStatisticEntries);
    // The assertion vanishes in release builds, so the count is cut here as well: of 40 entries
    // the first 32 are written, filling 1024 bytes.
    const int count = qMin(list.size(), maxStatisticEntries);
    QByteArray bytes(count * NetStatisticEntry::size, '\0');
    uchar* wire = reinterpret_cast<uchar*>(bytes.data());
    for (int i = 0; i < count; ++i)
        list.at(i).toWire(wire + i * NetStatisticEntry::size);
    return bytes;
}

NetStatisticList statisticListFromWire(const uchar* payload, int length)
{
    NetStatisticList list;
    // A length of 100 yields the entries at 0, 32 and 64; the next would end at 128, so the last 4
    // bytes are left out.
    for (int offset = 0; offset + NetStatisticEntry::size <= length; offset += NetStatisticEntry::size)
        list.append(NetStatisticEntry::fromWire(payload + offset));
    return list;
}
