// Datagrams of the LAN protocol for the network tests, written and read field
// by field at the offsets of the wire tables. It shares nothing with the
// program's own encoder, so that one misread table cannot hide in both.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// A byte buffer written and read at explicit offsets. Writes grow the buffer
// (with zero bytes) as far as they need; reads beyond its end are test bugs
// and abort.
class WireBytes
{
public:
    explicit WireBytes(int size = 0) : bytes(size, '\0') {}
    explicit WireBytes(const QByteArray& bytes) : bytes(bytes) {}

    WireBytes& u8(int offset, quint32 value);
    WireBytes& be16(int offset, quint32 value);
    WireBytes& be32(int offset, quint32 value);
    WireBytes& le16(int offset, quint32 value);
    WireBytes& le32(int offset, quint32 value);
    // text copied into a field of fieldSize bytes: at most fieldSize bytes
    // (no NUL when it fills the field), the rest NUL.
    WireBytes& text(int offset, const QByteArray& text, int fieldSize);
    WireBytes& raw(int offset, const QByteArray& data);

    quint8 getU8(int offset) const;
    quint16 getBe16(int offset) const;
    quint32 getBe32(int offset) const;
    quint16 getLe16(int offset) const;
    quint32 getLe32(int offset) const;
    // The text of a field: up to its first NUL, at most fieldSize bytes.
    QByteArray getText(int offset, int fieldSize) const;
    QByteArray getRaw(int offset, int size) const;

    QByteArray bytes;

private:
    void reserve(int end);
    uchar at(int offset) const;
};

// Header fields as a test states them.
struct TestHeader
{
    quint32 packetId = 0;
    int length = -1;                // -1: the payload's size
    quint8 version = 12;
    quint8 senderType = 0;
    quint8 senderArea = 0;
    quint8 senderSub = 0;
    quint8 destType = 0;
    quint8 destArea = 0;
    quint8 destSub = 0;
    quint8 kind = 0;                // 0 ping, 1 pong, 2 shutdown, 3 ack, 4 data, 5 statistic
    QByteArray hostName;            // into the 60-byte field; bytes after a NUL are written too
    quint16 delay = 0;
    quint16 counter = 0;
    bool checksumGiven = false;     // store checksum as given instead of the computed one
    quint32 checksum = 0;
};

namespace TestDatagram {

constexpr int headerSize = 80;
constexpr int hostNameField = 60;

// The header in front of the payload, with the checksum computed here.
QByteArray write(const TestHeader& header, const QByteArray& payload = QByteArray());
// The checksum of a datagram: the sum of bytes 4 to 79 + length (as far as
// the datagram holds them), or 0xFFFFFFFF for a length above 1024.
quint32 checksum(const QByteArray& datagram);
// The header fields of a datagram (checksum as stored, length as written).
TestHeader readHeader(const QByteArray& datagram);
// The payload: length bytes after the header (as far as the datagram holds them).
QByteArray payload(const QByteArray& datagram);

// Ping payload: seconds and milliseconds little-endian, host name field.
QByteArray pingPayload(quint32 seconds, quint32 milliseconds, const QByteArray& hostName);
// Pong payload: the 68 ping bytes, then the IPv4 address little-endian.
QByteArray pongPayload(const QByteArray& ping, quint32 ipv4);

struct Ping
{
    quint32 seconds = 0;
    quint32 milliseconds = 0;
    QByteArray hostName;
    quint32 ipv4 = 0;               // pongs only
};
Ping readPing(const QByteArray& payload);
Ping readPong(const QByteArray& payload);

// One 32-byte statistics entry.
struct StatEntry
{
    quint32 key = 0;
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
};
QByteArray statisticsPayload(const QList<StatEntry>& entries);
QList<StatEntry> readStatistics(const QByteArray& payload);

} // namespace TestDatagram
