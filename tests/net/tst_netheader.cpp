// Station addresses, the datagram header with its checksum, the accept rules
// and the payloads of the transport's own packets, checked against the
// independent test datagram writer and reader.
#include "net/applocation.h"
#include "net/netheader.h"
#include "net/netpayloads.h"
#include "testdatagram.h"
#include "testsupport.h"
#include "net/veltoaddress.h"
#include "net/veltonetio.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_netheader {

namespace {

// Byte i is i * 7 + seed modulo 256, so pattern(4, 0) gives 00 07 0E 15. Neighbouring bytes differ
// and the values repeat only after 256 bytes, so a shifted or swapped payload shows up in a
// comparison.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

// Sets no length and no checksum, so the writer has to supply both to match the payload. The
// sender is type 1 in area 2 on host PC1, which is why the conflict line expected for it starts
// with "FL=2 Chief". Version 12 is the one the receiver accepts; the tests pass another number to
// get a version conflict.
QByteArray validDatagram(quint8 kind, const QByteArray& payload, quint8 version = 12)
{
    TestHeader h;
    h.kind = kind;
    h.version = version;
    h.senderType = 1;
    h.senderArea = 2;
    h.hostName = "PC1";
    h.counter = 7;
    return TestDatagram::write(h, payload);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. The class has no data members, so no test
// depends on another having run before it.
class TestNetHeader : public QObject
{
    Q_OBJECT

private slots:
    void addressNames_data();
    void addressNames();
    void addressWireBytes_data();
    void addressWireBytes();
    void constants();
    void headerRoundTrip_data();
    void headerRoundTrip();
    void checksumCoverage_data();
    void checksumCoverage();
    void checksumOfTooLongPayload();
    void acceptDatagram_data();
    void acceptDatagram();
    void conflictLineAddedOnce();
    void receivedHostNameBounded();
    void appLocationFromHeader();
    void sameStation_data();
    void sameStation();
    void pingPongPayloads_data();
    void pingPongPayloads();
    void statisticEntries();
};

// The station code holds the type in the top four bits, the area in the next four and the sub
// number in the low byte. Type 2, area 2, sub 3 gives 0x2000 + 0x200 + 3 = 0x2203.
void TestNetHeader::addressNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("appTypeName");
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<int>("stationCode");

    QTest::newRow("NetMon") << 0 << 0 << 0 << "NetMon" << "NetMon" << 0x0000;
    QTest::newRow("Chief 1") << 1 << 1 << 0 << "Chief" << "Chief" << 0x1100;
    QTest::newRow("judge 3 of area 1") << 2 << 1 << 3 << "Jury" << "Jury_3" << 0x2103;
    QTest::newRow("judge 3 of area 2") << 2 << 2 << 3 << "Jury" << "Jury_3" << 0x2203;
    // The sub number is appended to the name even when it is 0. In this table that happens for
    // types 2 and 7; the display with sub 1 below keeps its bare name.
    QTest::newRow("judge 0") << 2 << 1 << 0 << "Jury" << "Jury_0" << 0x2100;
    QTest::newRow("office") << 3 << 0 << 0 << "Duvuv" << "Duvuv" << 0x3000;
    QTest::newRow("display") << 4 << 3 << 1 << "Anzeige" << "Anzeige" << 0x4301;
    QTest::newRow("info terminal") << 5 << 15 << 255 << "InfoTerm" << "InfoTerm" << 0x5FFF;
    QTest::newRow("trainer") << 6 << 0 << 0 << "Ausbilder" << "Ausbilder" << 0x6000;
    QTest::newRow("training times") << 7 << 1 << 2 << "RadedizorAdorev" << "RadedizorAdorev_2" << 0x7102;
    QTest::newRow("timekeeper") << 8 << 2 << 0 << "Timekeeper" << "Timekeeper" << 0x8200;
    // Types above 8 have no name, but their address still packs and unpacks without loss, up to
    // the largest code 0xFFFF.
    QTest::newRow("type 9") << 9 << 1 << 1 << "UNKNOWN" << "UNKNOWN" << 0x9101;
    QTest::newRow("type 15") << 15 << 15 << 255 << "UNKNOWN" << "UNKNOWN" << 0xFFFF;
}

void TestNetHeader::addressNames()
{
    QFETCH(int, type);
    QFETCH(int, area);
    QFETCH(int, sub);
    QFETCH(QString, appTypeName);
    QFETCH(QString, typeName);
    QFETCH(int, stationCode);

    const VeltoAddress addr(type, area, sub);
    QCOMPARE(VeltoNetIo::appTypeName(type), appTypeName);
    QCOMPARE(addr.typeName(), typeName);
    QCOMPARE(int(addr.stationCode()), stationCode);
    // Unpacking the code must give back all three parts, so no two addresses in range may share a
    // code.
    QCOMPARE(VeltoAddress::fromStationCode(addr.stationCode()), addr);
    // A negative type must fall back to the same text as a type above the known ones instead of
    // indexing in front of a name table. The check does not depend on the row.
    QCOMPARE(VeltoNetIo::appTypeName(-1), QStringLiteral("UNKNOWN"));
}

void TestNetHeader::addressWireBytes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("sub");

    QTest::newRow("everybody") << 0 << 0 << 0;
    QTest::newRow("judge") << 2 << 1 << 3;
    // The largest values that fit the station code, four bits each for type and area and eight for
    // sub. Each must arrive in its own wire field without spilling into a neighbour.
    QTest::newRow("top of every byte") << 15 << 15 << 255;
    QTest::newRow("timekeeper of area 15") << 8 << 15 << 128;
}

void TestNetHeader::addressWireBytes()
{
    QFETCH(int, type);
    QFETCH(int, area);
    QFETCH(int, sub);

    NetHeader header;
    // Both ends get the same address here. Rows of headerRoundTrip with a different sender and
    // destination show that the two are not exchanged.
    header.setSender(VeltoAddress(type, area, sub));
    header.setDest(VeltoAddress(type, area, sub));
    // toWire gets a bare pointer and cannot check the room behind it, so the array must already
    // have the full 80 bytes of the header.
    QByteArray wire(80, '\0');
    header.toWire(reinterpret_cast<uchar*>(wire.data()));

    const TestHeader read = TestDatagram::readHeader(wire);
    QCOMPARE(int(read.senderType), type);
    QCOMPARE(int(read.senderArea), area);
    QCOMPARE(int(read.senderSub), sub);
    QCOMPARE(int(read.destType), type);
    QCOMPARE(int(read.destArea), area);
    QCOMPARE(int(read.destSub), sub);
    QCOMPARE(header.senderAddress(), VeltoAddress(type, area, sub));
    QCOMPARE(header.destAddress(), VeltoAddress(type, area, sub));
}

// These values are shared by all stations on the network, so changing one cuts a station off from
// those that still use the old value. A new protocol version also means new numbers for the older
// and newer rows of acceptDatagram_data, which use 11 and 13 around 12.
void TestNetHeader::constants()
{
    QCOMPARE(VeltoNetIo::protocolVersion(), 12);
    QCOMPARE(veltoMulticastGroup.toString(), QStringLiteral("239.255.5.97"));
    QCOMPARE(veltoLoopbackBroadcast.toString(), QStringLiteral("127.255.255.255"));
    QCOMPARE(int(VeltoNet::port), 20593);
    // 80 header bytes plus the largest payload of 1024.
    QCOMPARE(VeltoNet::maxDatagram, 1104);
}

void TestNetHeader::headerRoundTrip_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<quint32>("packetId");
    QTest::addColumn<VeltoAddress>("sender");
    QTest::addColumn<VeltoAddress>("dest");
    QTest::addColumn<QByteArray>("hostName");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("delay");
    QTest::addColumn<quint32>("counter");

    // The host field has 60 bytes including the closing NUL, so 59 bytes is the longest name that
    // is sent whole. The 60-byte name ends in a different letter, which makes it visible that
    // exactly this last byte is cut off.
    const QByteArray name59(59, 'h');
    const QByteArray name60 = QByteArray(59, 'k') + 'Z';
    QTest::newRow("ping") << 0 << 0u << VeltoAddress(0, 0, 0) << VeltoAddress() << QByteArray("PC1") << 68 << 0
                          << 0u;
    QTest::newRow("pong, empty host") << 1 << 0u << VeltoAddress(3, 0, 0) << VeltoAddress() << QByteArray() << 72
                                      << 0 << 65535u;
    // The counter is passed in with 32 bits but travels with 16, so 65536 arrives as 0. In the
    // rows below 70000 arrives as 4464 and 131071 as 65535.
    QTest::newRow("shutdown, counter wraps") << 2 << 0u << VeltoAddress(1, 1, 0) << VeltoAddress() << name59 << 0
                                             << 0 << 65536u;
    QTest::newRow("ack, host of 59 bytes") << 3 << 2147483646u << VeltoAddress(2, 3, 4) << VeltoAddress(1, 3, 0)
                                           << name59 << 0 << 0 << 70000u;
    // Fills the buffer to its last byte, 80 + 1024 = 1104, with the top value in the address parts
    // and in the delay.
    QTest::newRow("data, full payload, host of 60 bytes")
        << 4 << 1u << VeltoAddress(15, 15, 255) << VeltoAddress(15, 15, 255) << name60 << 1024 << 65535
        << 0x12345678u;
    // A packet id with the highest bit set must not be treated as negative, and the umlaut takes
    // two bytes in the host name, so bytes and characters differ in number.
    QTest::newRow("data, one byte") << 4 << 0x80000001u << VeltoAddress(3, 0, 0) << VeltoAddress(4, 2, 0)
                                    << QByteArray("Büro") << 1 << 300 << 131071u;
    // 64 bytes are two statistic entries of 32 bytes each.
    QTest::newRow("statistic") << 5 << 0u << VeltoAddress(1, 2, 0) << VeltoAddress() << QByteArray("X") << 64 << 0
                               << 12u;
}

void TestNetHeader::headerRoundTrip()
{
    QFETCH(int, kind);
    QFETCH(quint32, packetId);
    QFETCH(VeltoAddress, sender);
    QFETCH(VeltoAddress, dest);
    QFETCH(QByteArray, hostName);
    QFETCH(int, length);
    QFETCH(int, delay);
    QFETCH(quint32, counter);

    const QByteArray payload = pattern(length, kind);
    uchar buffer[VeltoNet::maxDatagram];
    // The buffer starts out non-zero so that a header byte which prepareDatagram forgets to write,
    // such as the padding after a short host name, differs from the expected datagram.
    std::memset(buffer, 0xEE, sizeof buffer);
    // The payload has to be in place before prepareDatagram runs, because the checksum written
    // into the header covers it too.
    std::memcpy(buffer + 80, payload.constData(), size_t(length));
    NetHeader header;
    header.kind = quint8(kind);
    header.packetId = packetId;
    header.setSender(sender);
    header.setDest(dest);
    header.length = quint16(length);
    header.delay = quint16(delay);
    // Host name and counter are passed separately; version and checksum are filled in by the call.
    // It returns the number of bytes to send, header included.
    const int size = prepareDatagram(header, hostName.constData(), counter, buffer);
    QCOMPARE(size, 80 + length);

    TestHeader expected;
    expected.kind = quint8(kind);
    expected.packetId = packetId;
    expected.senderType = quint8(sender.type);
    expected.senderArea = sender.area;
    expected.senderSub = sender.sub;
    expected.destType = quint8(dest.type);
    expected.destArea = dest.area;
    expected.destSub = dest.sub;
    // The expected datagram carries the name already cut to 59 bytes, so the test writer does not
    // have to know the rule for long names.
    expected.hostName = hostName.left(59);
    expected.delay = quint16(delay);
    expected.counter = quint16(counter & 0xFFFF);
    const QByteArray written = TestDatagram::write(expected, payload);
    // Comparing the raw bytes fixes offsets, byte order and padding. Reading back with fromWire
    // alone would miss an error made the same way in both directions.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer), size), written);
    // prepareDatagram also stores the checksum in the header object it was given, not just in the
    // buffer.
    QCOMPARE(header.checksum, TestDatagram::checksum(written));

    const NetHeader back = NetHeader::fromWire(buffer);
    QCOMPARE(back.checksum, header.checksum);
    QCOMPARE(int(back.kind), kind);
    QCOMPARE(back.packetId, packetId);
    QCOMPARE(back.senderAddress(), sender);
    QCOMPARE(back.destAddress(), dest);
    QCOMPARE(int(back.length), length);
    QCOMPARE(int(back.version), 12);
    QCOMPARE(int(back.delay), delay);
    QCOMPARE(quint32(back.counter), counter & 0xFFFF);
    QCOMPARE(back.hostNameText(), QString::fromUtf8(hostName.left(59)));
}

void TestNetHeader::checksumCoverage_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("header only") << 0;
    QTest::newRow("five payload bytes") << 5;
    QTest::newRow("largest payload") << 1024;
}

void TestNetHeader::checksumCoverage()
{
    QFETCH(int, length);

    TestHeader h;
    h.kind = 4;
    // The size is given because construction from a plain C string would stop at the NUL after
    // three bytes. 3 + 1 + 7 makes 11.
    h.hostName = QByteArray("PC1\0padding", 11);   // the padding after the NUL counts too
    QByteArray datagram = TestDatagram::write(h, pattern(length, 3));
    // datagramChecksum gets no size and takes the payload length from the header. Raising a byte
    // of that length in the loop below can make it read up to 256 bytes further, and filling up to
    // 1104 bytes keeps this inside the array.
    datagram.append(pattern(VeltoNet::maxDatagram - datagram.size(), 9));   // bytes behind the datagram
    const uchar* bytes = reinterpret_cast<const uchar*>(datagram.constData());
    const quint32 base = datagramChecksum(bytes);
    QCOMPARE(base, TestDatagram::checksum(datagram));
    QCOMPARE(VeltoNetIo::checksum(bytes), base);

    // Each pass raises one byte of a fresh copy by one, with 0xFF turning into 0, so the
    // difference from the base sum comes from that byte alone.
    for (int offset = 0; offset < datagram.size(); ++offset) {
        QByteArray changed = datagram;
        changed[offset] = char(changed.at(offset) + 1);
        const quint32 sum = datagramChecksum(reinterpret_cast<const uchar*>(changed.constData()));
        // The first four bytes stay out of the sum, then everything counts up to the end of the
        // payload. With five payload bytes that is offset 4 to 84; offset 85 and beyond must have
        // no effect.
        const bool covered = offset >= 4 && offset <= 79 + length;
        // Fails both when a covered byte leaves the sum unchanged and when an uncovered one
        // changes it. The message names the offset, which a plain comparison in a loop would not.
        if (covered != (sum != base))
            QFAIL(qPrintable(QStringLiteral("byte %1 %2 the checksum")
                                 .arg(offset)
                                 .arg(covered ? "does not change" : "changes")));
    }
}

void TestNetHeader::checksumOfTooLongPayload()
{
    TestHeader h;
    // An explicit length replaces the one the writer would take from the payload. It is one above
    // the limit, and the answer is the fixed value 0xFFFFFFFF instead of a sum over bytes that are
    // not there.
    h.length = 1025;
    const QByteArray datagram = TestDatagram::write(h, pattern(VeltoNet::maxPayload, 1));
    QCOMPARE(datagramChecksum(reinterpret_cast<const uchar*>(datagram.constData())), 0xFFFFFFFFu);
    QCOMPARE(TestDatagram::checksum(datagram), 0xFFFFFFFFu);
}

// Each row gives the bytes, the verdict and the exact debug lines, compared letter by letter. A
// version conflict leaves no debug line; only a pong reports it, through the conflict line.
void TestNetHeader::acceptDatagram_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("debugLines");
    QTest::addColumn<QString>("conflictLine");

    const QByteArray valid = validDatagram(0, QByteArray());
    QTest::newRow("80 bytes, length 0") << valid << true << QStringList() << QString();
    // One byte less than a header, so no field can be read yet and the message can name only the
    // received size.
    QTest::newRow("79 bytes") << valid.left(79) << false << QStringList{"packet to short 79"} << QString();
    QTest::newRow("empty") << QByteArray() << false << QStringList{"packet to short 0"} << QString();

    const QByteArray data = validDatagram(4, pattern(10, 5));
    // The received size may exceed 80 + length; the surplus is ignored and does not disturb the
    // checksum.
    QTest::newRow("bytes behind the datagram") << data + QByteArray(20, 'x') << true << QStringList() << QString();
    // The whole datagram has 90 bytes, so a single missing byte is enough for rejection. The
    // message gives the received size and the payload length claimed in the header.
    QTest::newRow("shorter than 80 + length")
        << data.left(89) << false << QStringList{"packet truncated 89  packetsize=10"} << QString();

    QByteArray corrupt = data;
    // Offset 85 lies in the payload, so one flipped bit there leaves the header readable and its
    // stored checksum unchanged.
    corrupt[85] = char(corrupt.at(85) ^ 0x10);
    // The line shows the sum computed from the received bytes first and the one stored in the
    // header second.
    const QString sums = QString::asprintf("checksum differ %x / %x", TestDatagram::checksum(corrupt),
                                           TestDatagram::readHeader(data).checksum);
    QTest::newRow("checksum mismatch") << corrupt << false << QStringList{sums, "size=90  packetsize=10"}
                                       << QString();

    // The stored checksum is set by hand to the value that datagramChecksum returns for a length
    // that is too large. Both numbers agree, yet the datagram must still be refused. Although 1104
    // is less than 80 + 1025, the log shows the checksum lines and not the truncated one.
    TestHeader tooLong;
    tooLong.length = 1025;
    tooLong.checksumGiven = true;
    tooLong.checksum = 0xFFFFFFFF;
    QTest::newRow("length 1025, checksum 0xFFFFFFFF")
        << TestDatagram::write(tooLong, pattern(1024, 2)) << false
        << QStringList{"checksum differ ffffffff / ffffffff", "size=1104  packetsize=1025"} << QString();
    tooLong.length = 0xFFFF;
    tooLong.checksum = 0x1234;
    QTest::newRow("length 65535") << TestDatagram::write(tooLong, pattern(1024, 2)) << false
                                  << QStringList{"checksum differ ffffffff / 1234", "size=1104  packetsize=65535"}
                                  << QString();

    // A ping of another version is dropped without a word. The pong in the next row, from the same
    // station and version, is dropped as well but yields the line for the user.
    QTest::newRow("older ping") << validDatagram(0, pattern(68, 1), 11) << false << QStringList() << QString();
    QTest::newRow("older pong") << validDatagram(1, pattern(72, 1), 11) << false << QStringList()
                                << "FL=2 Chief (\u2068PC1\u2069)  <b>&auml;ltere</b> Version<br>";
    // Area, type name with sub number and host go into the line. The host comes from the network
    // and the line is HTML, so its angle brackets must appear as entities. Version 13 is above 12
    // and therefore counts as newer.
    TestHeader judge;
    judge.kind = 1;
    judge.version = 13;
    judge.senderType = 2;
    judge.senderArea = 1;
    judge.senderSub = 3;
    judge.hostName = "R<1>";
    QTest::newRow("newer pong of a judge") << TestDatagram::write(judge, pattern(72, 2)) << false << QStringList()
                                           << "FL=1 Jury_3 (\u2068R&lt;1&gt;\u2069)  <b>neuere</b> Version<br>";
    QTest::newRow("older data") << validDatagram(4, pattern(4, 1), 0) << false << QStringList() << QString();
}

void TestNetHeader::acceptDatagram()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, accepted);
    QFETCH(QStringList, debugLines);
    QFETCH(QString, conflictLine);

    // Must exist before the call, since it collects the debug messages written from then on.
    DebugLog log;
    // The leading colons are needed because the test slot of the same name hides the free
    // function.
    const ReceivedDatagram result =
        ::acceptDatagram(reinterpret_cast<const uchar*>(datagram.constData()), datagram.size());
    QCOMPARE(result.accepted, accepted);
    QCOMPARE(log.messages, debugLines);
    QCOMPARE(result.conflictLine, conflictLine);
    // The header is compared only for accepted datagrams; a refused one may be too short to hold
    // any.
    if (accepted) {
        const TestHeader expected = TestDatagram::readHeader(datagram);
        QCOMPARE(int(result.header.kind), int(expected.kind));
        QCOMPARE(int(result.header.length), expected.length);
        QCOMPARE(int(result.header.counter), int(expected.counter));
        QCOMPARE(result.header.hostNameText(), QString::fromUtf8(expected.hostName));
    }
}

// The return value says whether the text has grown. The judge's line is still recognised when it
// is not the first in the text, and an empty line, as accepted datagrams give, adds nothing. Lines
// stay in the order of their first arrival.
void TestNetHeader::conflictLineAddedOnce()
{
    const QString chief = QStringLiteral("FL=2 Chief (\u2068PC1\u2069)  <b>&auml;ltere</b> Version<br>");
    const QString judge = QStringLiteral("FL=1 Jury_3 (\u2068PC2\u2069)  <b>neuere</b> Version<br>");
    QString text;
    QVERIFY(addConflictLine(text, chief));
    QVERIFY(!addConflictLine(text, chief));
    QVERIFY(addConflictLine(text, judge));
    QVERIFY(!addConflictLine(text, judge));
    QVERIFY(!addConflictLine(text, QString()));
    QCOMPARE(text, chief + judge);
}

void TestNetHeader::receivedHostNameBounded()
{
    // A host field of 60 bytes without NUL, followed by the delay and counter.
    TestHeader h;
    h.kind = 1;
    h.hostName = QByteArray(60, 'n');
    // Both bytes of delay and counter are printable letters, so reading past the host field would
    // append visible characters to the name.
    h.delay = 0x4142;
    h.counter = 0x4344;
    const QByteArray datagram = TestDatagram::write(h, pattern(72, 0));
    const NetHeader header = NetHeader::fromWire(reinterpret_cast<const uchar*>(datagram.constData()));
    QCOMPARE(header.hostNameText(), QString(60, QLatin1Char('n')));

    const AppLocation app = AppLocation::fromHeader(header, 1000);
    // The header allows a name of 60 characters, but the station record keeps its last byte for
    // the NUL. The name loses its last character there and can be used as a C string.
    QCOMPARE(app.hostName[59], '\0');
    QCOMPARE(app.hostNameText(), QString(59, QLatin1Char('n')));

    // The same in a pong payload.
    const QByteArray ping = TestDatagram::pingPayload(1, 2, QByteArray(60, 'p'));
    // The address follows directly behind the host name and has no zero byte, so a read that runs
    // on would not stop by chance.
    const QByteArray pong = TestDatagram::pongPayload(ping, 0x01020304);
    const PongPayload read = PongPayload::fromWire(reinterpret_cast<const uchar*>(pong.constData()));
    QCOMPARE(read.ping.hostNameText(), QString(60, QLatin1Char('p')));
    QCOMPARE(read.ipv4, 0x01020304u);
}

// The time is handed in, so the result does not depend on the clock. It goes into updateTime;
// heardTime stays 0.
void TestNetHeader::appLocationFromHeader()
{
    TestHeader h;
    h.kind = 4;
    h.packetId = 4711;
    h.senderType = 2;
    h.senderArea = 1;
    h.senderSub = 3;
    h.hostName = "Kampfrichter-3";
    h.counter = 65535;
    const QByteArray datagram = TestDatagram::write(h, pattern(4, 0));
    const NetHeader header = NetHeader::fromWire(reinterpret_cast<const uchar*>(datagram.constData()));

    const AppLocation app = AppLocation::fromHeader(header, 1700000000);
    QCOMPARE(app.addr, VeltoAddress(2, 1, 3));
    QCOMPARE(app.hostNameText(), QStringLiteral("Kampfrichter-3"));
    QCOMPARE(app.updateTime, qint64(1700000000));
    QCOMPARE(app.heardTime, qint64(0));
    QCOMPARE(app.counter, 65535u);
    QCOMPARE(app.packetId, 4711u);
}

// The known station is 1/1/0 on PC1. Each row after the first changes exactly one part, so a part
// missing from the comparison makes its own row fail.
void TestNetHeader::sameStation_data()
{
    QTest::addColumn<VeltoAddress>("addr");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("same");

    QTest::newRow("same address and host") << VeltoAddress(1, 1, 0) << QByteArray("PC1") << true;
    QTest::newRow("same address, other host") << VeltoAddress(1, 1, 0) << QByteArray("PC2") << false;
    QTest::newRow("other area") << VeltoAddress(1, 2, 0) << QByteArray("PC1") << false;
    QTest::newRow("other sub") << VeltoAddress(1, 1, 1) << QByteArray("PC1") << false;
    QTest::newRow("other type") << VeltoAddress(4, 1, 0) << QByteArray("PC1") << false;
}

void TestNetHeader::sameStation()
{
    QFETCH(VeltoAddress, addr);
    QFETCH(QByteArray, host);
    QFETCH(bool, same);

    AppLocation known;
    known.addr = VeltoAddress(1, 1, 0);
    known.setHostName("PC1");
    AppLocation other;
    other.addr = addr;
    other.setHostName(host.constData());
    other.updateTime = 99;   // times and counters do not matter
    other.counter = 5;
    QCOMPARE(known.isSameStation(other), same);
    // Asked from either side, the answer must be the same.
    QCOMPARE(other.isSameStation(known), same);
}

void TestNetHeader::pingPongPayloads_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<quint32>("milliseconds");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<quint32>("ipv4");

    QTest::newRow("heartbeat") << 1700000000u << 999u << QByteArray("Buero-PC") << 0u;
    // The address is one number with the first octet in the highest byte: C0 A8 01 14 is 192 168 1
    // 20. The seconds have four different bytes, which would expose a wrong byte order.
    QTest::newRow("answer from 192.168.1.20") << 0x01020304u << 7u << QByteArray("PC1") << 0xC0A80114u;
    QTest::newRow("host of 59 bytes") << 0xFFFFFFFFu << 0u << QByteArray(59, 'x') << 0x7F000001u;
}

// A pong carries the whole ping payload followed by the IPv4 address, so one filled PongPayload
// serves to check both formats.
void TestNetHeader::pingPongPayloads()
{
    QFETCH(quint32, seconds);
    QFETCH(quint32, milliseconds);
    QFETCH(QByteArray, host);
    QFETCH(quint32, ipv4);

    PongPayload pong;
    pong.ping.seconds = seconds;
    pong.ping.milliseconds = milliseconds;
    pong.ping.setHostName(host.constData());
    pong.ipv4 = ipv4;

    QByteArray ping(PingPayload::size, '\0');
    pong.ping.toWire(reinterpret_cast<uchar*>(ping.data()));
    const QByteArray expectedPing = TestDatagram::pingPayload(seconds, milliseconds, host);
    // The ping is checked on its own first, because the pong expected below is built from these
    // bytes.
    QCOMPARE(ping, expectedPing);

    QByteArray wire(PongPayload::size, '\0');
    pong.toWire(reinterpret_cast<uchar*>(wire.data()));
    QCOMPARE(wire, TestDatagram::pongPayload(expectedPing, ipv4));
    const TestDatagram::Ping read = TestDatagram::readPong(wire);
    QCOMPARE(read.seconds, seconds);
    QCOMPARE(read.milliseconds, milliseconds);
    QCOMPARE(read.hostName, host);
    QCOMPARE(read.ipv4, ipv4);

    const PongPayload back = PongPayload::fromWire(reinterpret_cast<const uchar*>(wire.constData()));
    QCOMPARE(back.ping.seconds, seconds);
    QCOMPARE(back.ping.milliseconds, milliseconds);
    QCOMPARE(back.ping.hostNameText(), QString::fromLatin1(host));
    QCOMPARE(back.ipv4, ipv4);
}

void TestNetHeader::statisticEntries()
{
    NetStatisticList list;
    for (quint32 i = 0; i < 3; ++i) {
        NetStatisticEntry e;
        // The first entry has key 0, which must be written like any other and not taken for an
        // unused one. Nearly every field gets its own value in each entry, so exchanged fields or
        // entries are noticed.
        e.key = i == 0 ? 0 : 0x2100 + i;
        e.ackDelaySum = 0x01020304 + i;
        // Starts just below the 32-bit limit without passing it, the last entry reaching
        // 0xFFFFFFF2. Like 0x8001 and 0xFFFF below, it would turn negative if read as signed.
        e.procTimeSum = 0xFFFFFFF0 + i;
        e.ackDelayMax = quint16(0x8001 + i);
        e.procTimeMax = quint16(500 + i);
        e.sent = quint16(10 + i);
        e.resent = quint16(20 + i);
        e.failed = quint16(30 + i);
        e.received = quint16(40 + i);
        e.duplicates = quint16(50 + i);
        e.pongs = quint16(0xFFFF - i);
        list.append(e);
    }
    const QByteArray wire = statisticListToWire(list);
    QCOMPARE(wire.size(), 3 * 32);

    QList<TestDatagram::StatEntry> expected;
    // qAsConst keeps the loop from detaching the shared list.
    for (const NetStatisticEntry& e : qAsConst(list)) {
        TestDatagram::StatEntry t;
        t.key = e.key;
        t.ackDelaySum = e.ackDelaySum;
        t.procTimeSum = e.procTimeSum;
        t.ackDelayMax = e.ackDelayMax;
        t.procTimeMax = e.procTimeMax;
        t.sent = e.sent;
        t.resent = e.resent;
        t.failed = e.failed;
        t.received = e.received;
        t.duplicates = e.duplicates;
        t.pongs = e.pongs;
        expected.append(t);
    }
    QCOMPARE(wire, TestDatagram::statisticsPayload(expected));

    // Read back from the test bytes, with a rest shorter than one entry.
    const QByteArray received = TestDatagram::statisticsPayload(expected) + QByteArray(31, '\x55');
    // 96 + 31 = 127 bytes hold three whole entries of 32. The rest is one byte short of a fourth
    // and must be dropped, neither read past its end nor turned into an entry.
    const NetStatisticList back =
        statisticListFromWire(reinterpret_cast<const uchar*>(received.constData()), received.size());
    QCOMPARE(back.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const NetStatisticEntry& a = back.at(i);
        const NetStatisticEntry& b = list.at(i);
        QCOMPARE(a.key, b.key);
        QCOMPARE(a.ackDelaySum, b.ackDelaySum);
        QCOMPARE(a.procTimeSum, b.procTimeSum);
        QCOMPARE(a.ackDelayMax, b.ackDelayMax);
        QCOMPARE(a.procTimeMax, b.procTimeMax);
        QCOMPARE(a.sent, b.sent);
        QCOMPARE(a.resent, b.resent);
        QCOMPARE(a.failed, b.failed);
        QCOMPARE(a.received, b.received);
        QCOMPARE(a.duplicates, b.duplicates);
        QCOMPARE(a.pongs, b.pongs);
    }
}

// The class is defined in this source file, so the moc output is included at the end; Q_OBJECT
// would not link without it.
JORV_TEST_GUILESS_MAIN(TestNetHeader)

} // namespace tst_netheader
#include "tst_netheader.moc"
