/*
 * Converts packet headers between the struct and their big-endian wire form, and protects whole
 * datagrams with a byte-sum checksum. For sending, prepareDatagram() completes the header in front
 * of a payload already in the buffer. For receiving, acceptDatagram() checks size, length,
 * checksum and version in that order, and turns a pong of another version into an HTML line that
 * addConflictLine() can collect.
 */
#include "netheader.h"

#include "core/helpers.h"

#include <QtEndian>

#include <cstring>

const QHostAddress veltoMulticastGroup(QStringLiteral("239.255.5.97"));
const QHostAddress veltoLoopbackBroadcast(QStringLiteral("127.255.255.255"));

void copyHostName(char* field, const char* name)
{
    // Clearing the whole field first pads the name with NULs and keeps the last byte NUL; a null
    // name leaves the field empty. The name must not lie inside the field, as it would be erased
    // before it is read.
    std::memset(field, 0, VeltoNet::hostNameSize);
    if (name)
        std::memcpy(field, name, strnlen(name, VeltoNet::hostNameSize - 1));
}

QString hostNameFromField(const char* field)
{
    return fromText(field, VeltoNet::hostNameSize);
}

void NetHeader::setSender(const VeltoAddress& addr)
{
    sender = addr.typeAreaByte();
    senderSub = addr.sub;
}

void NetHeader::setDest(const VeltoAddress& addr)
{
    dest = addr.typeAreaByte();
    destSub = addr.sub;
}

QString NetHeader::hostNameText() const
{
    return hostNameFromField(hostName);
}

void NetHeader::setHostName(const char* name)
{
    copyHostName(hostName, name);
}

void NetHeader::toWire(uchar* wire) const
{
    // The offsets are fixed: 16 bytes of numbers, 60 bytes of host name, then delay at 76 and
    // counter at 78, which makes 80 bytes. A change here needs the same change in fromWire().
    qToBigEndian<quint32>(checksum, wire);
    qToBigEndian<quint32>(packetId, wire + 4);
    qToBigEndian<quint16>(length, wire + 8);
    wire[10] = version;
    wire[11] = sender;
    wire[12] = senderSub;
    wire[13] = dest;
    wire[14] = destSub;
    wire[15] = kind;
    std::memcpy(wire + 16, hostName, VeltoNet::hostNameSize);
    qToBigEndian<quint16>(delay, wire + 76);
    qToBigEndian<quint16>(counter, wire + 78);
}

NetHeader NetHeader::fromWire(const uchar* wire)
{
    NetHeader header;
    // The caller must supply a whole header; acceptDatagram() tests the size beforehand.
    header.checksum = qFromBigEndian<quint32>(wire);
    header.packetId = qFromBigEndian<quint32>(wire + 4);
    header.length = qFromBigEndian<quint16>(wire + 8);
    header.version = wire[10];
    header.sender = wire[11];
    header.senderSub = wire[12];
    header.dest = wire[13];
    header.destSub = wire[14];
    header.kind = wire[15];
    std::memcpy(header.hostName, wire + 16, VeltoNet::hostNameSize);
    header.delay = qFromBigEndian<quint16>(wire + 76);
    header.counter = qFromBigEndian<quint16>(wire + 78);
    return header;
}

quint32 datagramChecksum(const uchar* datagram)
{
    // The length comes from the datagram itself, so the buffer must really hold that many bytes
    // behind the header.
    const int length = qFromBigEndian<quint16>(datagram + 8);
    if (length > VeltoNet::maxPayload)
        return VeltoNet::invalidChecksum;
    quint32 sum = 0;
    const uchar* end = datagram + VeltoNet::headerSize + length;
    // The sum starts behind the four checksum bytes, so the stored value does not count itself.
    // With an 80-byte header and a length of 10, bytes 4 to 89 are added.
    for (const uchar* p = datagram + 4; p < end; ++p)
        sum += *p;
    return sum;
}

int prepareDatagram(NetHeader& header, const char* hostName, quint32 counter, uchar* buffer)
{
    header.setHostName(hostName);
    // Only the low 16 bits travel: a counter of 65537 is sent as 1.
    header.counter = quint16(counter);
    header.checksum = 0;
    // The sum is taken over wire bytes, so the header is written before it is computed, and
    // afterwards only the first four bytes are replaced.
    header.toWire(buffer);
    header.checksum = datagramChecksum(buffer);
    qToBigEndian<quint32>(header.checksum, buffer);
    return VeltoNet::headerSize + header.length;
}

namespace {

void debugChecksumDiffers(quint32 computed, quint32 stored, qint64 size, int length)
{
    qDebug("checksum differ %x / %x", computed, stored);
    qDebug("size=%ld  packetsize=%d", long(size), length);
}

} // namespace

ReceivedDatagram acceptDatagram(const uchar* data, qint64 size)
{
    ReceivedDatagram result;
    if (size < VeltoNet::headerSize) {
        qDebug("packet to short %ld", long(size));
        return result;
    }
    result.header = NetHeader::fromWire(data);
    const NetHeader& header = result.header;
    if (header.length > VeltoNet::maxPayload) {
        // Never passes, whatever the stored checksum says.
        debugChecksumDiffers(VeltoNet::invalidChecksum, header.checksum, size, header.length);
        return result;
    }
    // This must come before the checksum, which reads as many bytes as the length claims. Bytes
    // beyond header and payload are tolerated and ignored.
    if (size < VeltoNet::headerSize + header.length) {
        qDebug("packet truncated %ld  packetsize=%d", long(size), int(header.length));
        return result;
    }
    const quint32 computed = datagramChecksum(data);
    if (computed != header.checksum) {
        debugChecksumDiffers(computed, header.checksum, size, header.length);
        return result;
    }
    // Tested after the checksum, so a version conflict is reported only for a datagram that
    // arrived intact. Other kinds than a pong are dropped without a line.
    if (header.version != VeltoNet::protocolVersion) {
        if (header.kind == PacketPong) {
            const VeltoAddress from = header.senderAddress();
            // One arg() call fills all four places in a single pass, so a %1 inside a host name is
            // not replaced in turn.
            result.conflictLine = QStringLiteral("FL=%1 %2 (%3)  <b>%4</b> Version<br>")
                                      .arg(QString::number(from.area), from.typeName(),
                                           isolatedNameHtml(header.hostNameText()),
                                           header.version > VeltoNet::protocolVersion
                                               ? QStringLiteral("neuere")
                                               : QStringLiteral("&auml;ltere"));
        }
        return result;
    }
    result.accepted = true;
    return result;
}

bool addConflictLine(QString& conflictText, const QString& line)
{
    // A station that keeps answering yields the same line each time, which is added once; the
    // result tells whether the text grew.
    if (line.isEmpty() || conflictText.contains(line))
        return false;
    conflictText += line;
    return true;
}
