// The datagrams every station of the suite sends and receives: constants,
// the 80-byte header, its byte order and checksum, and the rules by which a
// received datagram is taken or dropped.
#pragma once

#include "veltoaddress.h"

#include <QHostAddress>
#include <QString>
#include <QtGlobal>

namespace VeltoNet {
constexpr quint16 port = 20593;            // bound to and sent to
constexpr int protocolVersion = 12;
constexpr int headerSize = 80;
constexpr int maxPayload = 1024;
constexpr int maxDatagram = headerSize + maxPayload;  // receive and scratch buffers
constexpr int multicastTtl = 8;
constexpr bool multicastLoopback = true;   // a station hears its own datagrams
constexpr int hostNameSize = 60;
constexpr quint32 invalidChecksum = 0xFFFFFFFF;  // checksum of a header with too long a payload
} // namespace VeltoNet

// Destination of every interface but loopback, and of loopback interfaces.
extern const QHostAddress veltoMulticastGroup;
extern const QHostAddress veltoLoopbackBroadcast;

// Host-name fields (60 bytes): a copy takes at most 59 bytes of name up to its
// NUL and fills the rest with NUL; a read stops at the first NUL and never
// goes past the field.
void copyHostName(char* field, const char* name);
QString hostNameFromField(const char* field);

// Header byte 15.
enum PacketKind
{
    PacketPing = 0,
    PacketPong = 1,
    PacketShutdown = 2,
    PacketAck = 3,
    PacketData = 4,
    PacketStatistic = 5
};

// The datagram header in host form. On the wire (see toWire) every field of
// more than one byte is big-endian:
//   0 checksum(4) 4 packetId(4) 8 length(2) 10 version 11 sender 12 senderSub
//   13 dest 14 destSub 15 kind 16 hostName(60) 76 delay(2) 78 counter(2)
struct NetHeader
{
    quint32 checksum = 0;
    quint32 packetId = 0;   // data: sequence number; ack: the one acknowledged; else 0
    quint16 length = 0;     // payload bytes after the header
    quint8 version = VeltoNet::protocolVersion;
    quint8 sender = 0;      // type × 16 + area
    quint8 senderSub = 0;
    quint8 dest = 0;        // 0: meant for everybody
    quint8 destSub = 0;     // 0: every instance
    quint8 kind = PacketPing;
    char hostName[VeltoNet::hostNameSize] = {};  // NUL-terminated UTF-8; not always terminated when received
    quint16 delay = 0;      // data: ms between queueing and this transmission
    quint16 counter = 0;    // low 16 bits of the sender's datagram counter

    VeltoAddress senderAddress() const { return VeltoAddress::fromWire(sender, senderSub); }
    VeltoAddress destAddress() const { return VeltoAddress::fromWire(dest, destSub); }
    void setSender(const VeltoAddress& addr);
    void setDest(const VeltoAddress& addr);

    // The host name, read up to its NUL and never past the 60-byte field.
    QString hostNameText() const;
    void setHostName(const char* name);  // copies at most 59 bytes and a NUL

    // Converts between the host form and the 80 bytes in network order.
    void toWire(uchar* wire) const;
    static NetHeader fromWire(const uchar* wire);
};

// The checksum of a datagram in network order: the unsigned sum of the bytes
// from offset 4 up to and including 79 + length (the length read from the
// datagram); invalidChecksum when that length is above 1024. The buffer must
// hold those 80 + length bytes.
quint32 datagramChecksum(const uchar* datagram);

// Completes a datagram for sending: takes the host name and the counter into
// the header, writes the header in network order in front of the payload that
// buffer already holds at offset 80, and stores the checksum (also in
// header.checksum). The caller advances its datagram counter. Returns the
// datagram size, 80 + length.
int prepareDatagram(NetHeader& header, const char* hostName, quint32 counter, uchar* buffer);

// What becomes of a received datagram.
struct ReceivedDatagram
{
    bool accepted = false;
    NetHeader header;       // host form; read whenever the size reached the header
    // Dropped pong of another protocol version: the line for the list of
    // version conflicts (collected only while that window is open).
    QString conflictLine;
};

// Checks a received datagram of size bytes: too short, truncated, too long a
// payload, a wrong checksum and another version are dropped with debug lines.
// Bytes after 80 + length are ignored.
ReceivedDatagram acceptDatagram(const uchar* data, qint64 size);

// Adds line to the collected version conflicts unless it is already there.
// Returns true when it was added.
bool addConflictLine(QString& conflictText, const QString& line);
