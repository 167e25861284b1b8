/*
 * Writes and reads datagrams at explicit byte offsets. The WireBytes setters all end in a write
 * that first grows the buffer, while its getters go through one bounds-checked read, so short
 * input ends the program instead of giving invented values. On top of this, TestDatagram composes
 * the header, the payload and last the checksum, and takes received datagrams apart again. Header
 * and statistics fields are big-endian, ping and pong numbers little-endian, so the two setter
 * families must not be swapped.
 */
#include "testdatagram.h"

#include <QtGlobal>

void WireBytes::reserve(int end)
{
    // The buffer grows but does not shrink, and the new bytes are zero; a field written far behind
    // the end therefore leaves a zeroed gap.
    if (end > bytes.size())
        bytes.append(QByteArray(end - bytes.size(), '\0'));
}

uchar WireBytes::at(int offset) const
{
    if (offset < 0 || offset >= bytes.size())
        qFatal("test datagram: read at %d beyond %d bytes", offset, bytes.size());
    return uchar(bytes.at(offset));
}

WireBytes& WireBytes::u8(int offset, quint32 value)
{
    reserve(offset + 1);
    bytes[offset] = char(value & 0xFF);
    return *this;
}

WireBytes& WireBytes::be16(int offset, quint32 value)
{
    // u8() keeps the low byte of what it gets, so the low half needs no mask: 0x1234 is stored as
    // 12 34.
    return u8(offset, value >> 8).u8(offset + 1, value);
}

WireBytes& WireBytes::be32(int offset, quint32 value)
{
    // The low half is passed unshifted because the lower setters drop its upper bits: 0x12345678
    // is stored as 12 34 56 78.
    return be16(offset, value >> 16).be16(offset + 2, value);
}

WireBytes& WireBytes::le16(int offset, quint32 value)
{
    return u8(offset, value).u8(offset + 1, value >> 8);
}

WireBytes& WireBytes::le32(int offset, quint32 value)
{
    return le16(offset, value).le16(offset + 2, value >> 16);
}

WireBytes& WireBytes::text(int offset, const QByteArray& text, int fieldSize)
{
    reserve(offset + fieldSize);
    // The loop covers the whole field, not just the text, so old bytes behind a shorter text are
    // cleared as well.
    for (int i = 0; i < fieldSize; ++i)
        bytes[offset + i] = i < text.size() ? text.at(i) : '\0';
    return *this;
}

WireBytes& WireBytes::raw(int offset, const QByteArray& data)
{
    reserve(offset + data.size());
    for (int i = 0; i < data.size(); ++i)
        bytes[offset + i] = data.at(i);
    return *this;
}

quint8 WireBytes::getU8(int offset) const
{
    return at(offset);
}

quint16 WireBytes::getBe16(int offset) const
{
    return quint16(at(offset) << 8 | at(offset + 1));
}

quint32 WireBytes::getBe32(int offset) const
{
    // The cast comes before the shift because a quint16 is promoted to int, where a set top bit
    // would be shifted into the sign.
    return quint32(getBe16(offset)) << 16 | getBe16(offset + 2);
}

quint16 WireBytes::getLe16(int offset) const
{
    return quint16(at(offset) | at(offset + 1) << 8);
}

quint32 WireBytes::getLe32(int offset) const
{
    return getLe16(offset) | quint32(getLe16(offset + 2)) << 16;
}

QByteArray WireBytes::getText(int offset, int fieldSize) const
{
    QByteArray text;
    // The size test must come first: a full field at the end of the buffer has no NUL, and reading
    // one byte more would abort.
    for (int i = 0; i < fieldSize && at(offset + i) != 0; ++i)
        text.append(char(at(offset + i)));
    return text;
}

QByteArray WireBytes::getRaw(int offset, int size) const
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(at(offset + i)));
    return data;
}

namespace TestDatagram {

QByteArray write(const TestHeader& h, const QByteArray& payload)
{
    // A stated length goes into the header even when it disagrees with the payload, which is still
    // appended whole.
    const int length = h.length < 0 ? payload.size() : h.length;
    WireBytes d(headerSize);
    // Type and area share one byte, the type in the upper four bits: type 3 with area 2 gives
    // 0x32. An area above 15 would spill into the type.
    d.be32(4, h.packetId)
        .be16(8, quint32(length))
        .u8(10, h.version)
        .u8(11, quint32(h.senderType) * 16 + h.senderArea)
        .u8(12, h.senderSub)
        .u8(13, quint32(h.destType) * 16 + h.destArea)
        .u8(14, h.destSub)
        .u8(15, h.kind)
        .text(16, h.hostName, hostNameField)
        .be16(76, h.delay)
        .be16(78, h.counter)
        .raw(headerSize, payload);
    // This must be the last write, since the sum covers the finished header and payload; its own
    // four bytes are left out of the sum.
    d.be32(0, h.checksumGiven ? h.checksum : checksum(d.bytes));
    return d.bytes;
}

quint32 checksum(const QByteArray& datagram)
{
    const int length = WireBytes(datagram).getBe16(8);
    if (length > 1024)
        return 0xFFFFFFFF;
    quint32 sum = 0;
    // With a length of 4 the last byte summed is 83. The size test ends the sum early when the
    // length claims more than is there.
    for (int i = 4; i <= 79 + length && i < datagram.size(); ++i)
        sum += uchar(datagram.at(i));
    return sum;
}

TestHeader readHeader(const QByteArray& datagram)
{
    const WireBytes d(datagram);
    TestHeader h;
    // Marking the checksum as given lets write() put back the stored value instead of computing a
    // new one.
    h.checksumGiven = true;
    h.checksum = d.getBe32(0);
    h.packetId = d.getBe32(4);
    h.length = d.getBe16(8);
    h.version = d.getU8(10);
    h.senderType = d.getU8(11) / 16;
    h.senderArea = d.getU8(11) % 16;
    h.senderSub = d.getU8(12);
    h.destType = d.getU8(13) / 16;
    h.destArea = d.getU8(13) % 16;
    h.destSub = d.getU8(14);
    h.kind = d.getU8(15);
    h.hostName = d.getText(16, hostNameField);
    h.delay = d.getBe16(76);
    h.counter = d.getBe16(78);
    return h;
}

QByteArray payload(const QByteArray& datagram)
{
    const int length = WireBytes(datagram).getBe16(8);
    return datagram.mid(headerSize, length);
}

QByteArray pingPayload(quint32 seconds, quint32 milliseconds, const QByteArray& hostName)
{
    return WireBytes(68).le32(0, seconds).le32(4, milliseconds).text(8, hostName, hostNameField).bytes;
}

QByteArray pongPayload(const QByteArray& ping, quint32 ipv4)
{
    // Cutting the ping to 68 bytes keeps the result at 72; a shorter ping is filled up with zeros.
    return WireBytes(72).raw(0, ping.left(68)).le32(68, ipv4).bytes;
}

Ping readPing(const QByteArray& payload)
{
    const WireBytes d(payload);
    Ping ping;
    ping.seconds = d.getLe32(0);
    ping.milliseconds = d.getLe32(4);
    ping.hostName = d.getText(8, hostNameField);
    return ping;
}

Ping readPong(const QByteArray& payload)
{
    Ping pong = readPing(payload);
    // The first 68 bytes have the ping's layout, so only the address is left to read. A payload
    // shorter than 72 bytes aborts here.
    pong.ipv4 = WireBytes(payload).getLe32(68);
    return pong;
}

QByteArray statisticsPayload(const QList<StatEntry>& entries)
{
    WireBytes d;
    int at = 0;
    // The zero written at offset 30 extends the buffer to the full 32 bytes, for the last entry
    // too.
    for (const StatEntry& e : entries) {
        d.be32(at, e.key)
            .be32(at + 4, e.ackDelaySum)
            .be32(at + 8, e.procTimeSum)
            .be16(at + 12, e.ackDelayMax)
            .be16(at + 14, e.procTimeMax)
            .be16(at + 16, e.sent)
            .be16(at + 18, e.resent)
            .be16(at + 20, e.failed)
            .be16(at + 22, e.reserved)
            .be16(at + 24, e.received)
            .be16(at + 26, e.duplicates)
            .be16(at + 28, e.pongs)
            .be16(at + 30, 0);
        at += 32;
    }
    return d.bytes;
}

QList<StatEntry> readStatistics(const QByteArray& payload)
{
    const WireBytes d(payload);
    QList<StatEntry> entries;
    // A remainder shorter than 32 bytes is ignored: 70 bytes yield two entries.
    for (int at = 0; at + 32 <= payload.size(); at += 32) {
        StatEntry e;
        e.key = d.getBe32(at);
        e.ackDelaySum = d.getBe32(at + 4);
        e.procTimeSum = d.getBe32(at + 8);
        e.ackDelayMax = d.getBe16(at + 12);
        e.procTimeMax = d.getBe16(at + 14);
        e.sent = d.getBe16(at + 16);
        e.resent = d.getBe16(at + 18);
        e.failed = d.getBe16(at + 20);
        e.reserved = d.getBe16(at + 22);
        e.received = d.getBe16(at + 24);
        e.duplicates = d.getBe16(at + 26);
        e.pongs = d.getBe16(at + 28);
        entries.append(e);
    }
    return entries;
}

} // namespace TestDatagram
