// The receive side of the message codec: messages written by the test and
// sent by a fake Chief station reach the office's codec over the real
// transport; the frame and length rules drop what they must with their debug
// lines, every other message reaches its signal once. The clock correction by
// the packet's delay, the ownership of the received lists and random messages
// fed straight to the receive slot.
#include "fakepeer.h"
#include "lanfixture.h"
#include "protocolevents.h"
#include "testbodies.h"
#include "testrecords.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QtTest>
#include "testmain.h"

#include <cstring>
#include <memory>

namespace tst_veltoprotocolreceive {

namespace {

// The same address that initTestCase gives the transport through setApp; the peer sends to it, so
// the two must agree.
const VeltoAddress office(AppDuvuv, 0, 0);
// The peer runs under this address, and each message fed straight to a codec names it as the
// sender.
const VeltoAddress chief2(AppChief, 2, 0);
// The sender as the event lines end with it. The text starts with a blank because it is appended
// to the rest of the line.
const QString fromChief = QStringLiteral(" from 1.2.0");

using TestBodies::be16;
using TestBodies::message;
using TestBodies::u8;

// The body is 176 bytes, 180 with the four bytes of the frame. Federation and nation are set
// because they lie at its end: the rows that cut the message show which of the two is still read.
TestBodies::StarterLong sampleStarterLong()
{
    TestBodies::StarterLong s;
    s.startNr = 205;
    s.count = 12;
    s.points = 34567;
    s.name = "Anna Meier";
    s.club = "RV Adler";
    s.diszi = "1er Frauen U19";
    s.combinedID = 1234;
    s.federation = "BDR";
    s.nation = "GER";
    return s;
}

// The first four bytes are hour, minute, second and type, printed as "12:34:56 2". With nul false
// the text has no terminator and only the end of the message bounds it.
QByteArray textMessageBody(const QByteArray& text, bool nul = true)
{
    return u8(12) + u8(34) + u8(56) + u8(2) + text + (nul ? QByteArray(1, '\0') : QByteArray());
}

// Takes 284 bytes without judgements and 244 more for each one: 528 for one, 772 for two, 1016 for
// three, which is the most that fits into 1024 bytes.
QByteArray wholeWertungMessage(int judgements)
{
    QList<QByteArray> bodies;
    // sampleWertung(i) belongs to jury i + 1; the ownership test relies on this to find the sample
    // a received judgement came from.
    for (int i = 0; i < judgements; ++i)
        bodies.append(TestBodies::fullWertung(sampleWertung(i)));
    return message(DuvuvMsg, VeltoWholeWertung,
                   TestBodies::wholeWertung(205, 2, 3, "Anna Meier", {"1001a", "1002b"}, bodies));
}

// Each entry takes 8 bytes. Entry i has start number 101 + i, rank i + 1 and result 1000 * (i +
// 1), so start number and result can be worked out from the rank, as the ownership test does.
QByteArray ergebnisMessage(int entries)
{
    QByteArray body;
    for (int i = 0; i < entries; ++i)
        body += TestBodies::ergebnis(quint16(101 + i), quint8(i + 1), quint32(1000 * (i + 1)));
    return message(AnzeigeMsg, VeltoErgebnisList, body);
}

// The messages of every type whose body has a fixed layout, whole, with the
// line of what each emits.
struct Whole
{
    // Begins the names of the two data rows made from this message.
    const char* name;
    // Has exactly the size of its layout, frame included. The rows need this: one byte less must
    // be refused, and the size itself is the minimum expected in the debug line.
    QByteArray message;
    // The expected lines of ProtocolEvents in the order of emission; three of them only for the
    // message with three juries.
    QStringList events;
};

// A message added here gets its short and its long row in lengths_data by itself. If the codec
// logs more than the type line for it, the extra line has to be added there too.
QList<Whole> fixedLayouts()
{
    // Serves as one jury for Kampfrichter and three times in a row for AllKampfrichter, where each
    // block gives its own signal and the last number of the sender becomes the jury, 1.2.1 to
    // 1.2.3.
    const QByteArray jury1 = TestBodies::jury("Anna", "Sepp", "Otto");
    TestBodies::Starter header;
    header.name = "Anna Meier";
    header.startNr = 205;
    // Two rows check the sign of small integers: the byte 0xFD for Platz is 253 - 256 = -3, and
    // the 16 bits 0xFFFE for RequestWertung are 65534 - 65536 = -2.
    return {
        {"AnzeigeWertung", message(AnzeigeMsg, VeltoAnzeigeWertung,
                                   TestBodies::netStarter(205, 4, 12, 34567, 1200, "Anna Meier")),
         {"AnzeigeWertung 205 'Anna Meier'" + fromChief}},
        {"Ampel", message(AnzeigeMsg, VeltoAmpel, u8(1)), {"Ampel 1" + fromChief}},
        {"Platz", message(AnzeigeMsg, VeltoPlatz, u8(0xFD)), {"Platz -3" + fromChief}},
        {"Pause", message(AnzeigeMsg, VeltoPause, u8(1)), {"Pause 1" + fromChief}},
        {"TrainingsZeiten",
         message(AnzeigeMsg, VeltoTrainingsZeiten, TestBodies::trainings(1, 2, 3, 1700000000, 2, {})),
         {"TrainingsZeiten 1700000000 area 2 entries 0" + fromChief}},
        {"RequestWertung", message(ObmannMsg, VeltoRequestWertung, be16(0xFFFE)), {"RequestWertung -2" + fromChief}},
        {"Wettkampf",
         message(GerichtMsg, VeltoWettkampf, TestBodies::wettkampf(18, 5, 2024, "Ulm", "RV Adler", "Cup")),
         {"Wettkampf 2024-05-18 Ulm/RV Adler/Cup" + fromChief}},
        {"Kampfrichter", message(GerichtMsg, VeltoKampfrichter, jury1), {"Kampfrichter Anna/Sepp/Otto" + fromChief}},
        {"Starter", message(GerichtMsg, VeltoStarter, TestBodies::starter(header)),
         {"Starter 205 rules 0 'Anna Meier'"}},
        {"CurrentUebung", message(GerichtMsg, VeltoCurrentUebung, be16(17)), {"CurrentUebung 17" + fromChief}},
        {"UebungsWertung",
         message(GerichtMsg, VeltoUebungsWertung,
                 TestBodies::uebungsWertung(-5, 20, 150, 205, 3, 4, 1, QByteArray("\1\2\3\4\5"))),
         {"UebungsWertung 205 index 3" + fromChief}},
        {"FullWertung", message(GerichtMsg, VeltoFullWertung, TestBodies::fullWertung(sampleWertung(0))),
         {"FullWertung 201 state 4" + fromChief}},
        {"StarterResponse",
         message(GerichtMsg, VeltoStarterResponse, TestBodies::starterResponse(4711, 205, 3, 4, "Fehler")),
         {"StarterResponse 205 4711 'Fehler'" + fromChief}},
        {"AllKampfrichter", message(DuvuvMsg, VeltoAllKampfrichter, jury1 + jury1 + jury1),
         {"Kampfrichter Anna/Sepp/Otto from 1.2.1", "Kampfrichter Anna/Sepp/Otto from 1.2.2",
          "Kampfrichter Anna/Sepp/Otto from 1.2.3"}},
    };
}

// The family indexes the table directly and without a range check, so callers must pass 1 to 5;
// the empty name only fills index 0.
const char* handlerOf(int family)
{
    static const char* const names[] = {"", "handleClockMsg", "handleAnzeigeMsg", "handleObmannMsg",
                                        "handleGerichtMsg", "handleDuvuvMsg"};
    return names[family];
}

} // namespace

// Receives through connections made by signature text.
class QueuedReceiver : public QObject
{
    Q_OBJECT

public:
    // One entry per slot call in the order of the calls, which lets the test tell direct from
    // queued delivery.
    QStringList got;

public slots:
    // The slots are named in SLOT() text, so a changed parameter list here still compiles and
    // shows only when connect fails at run time.
    void wettkampf(Competition c, VeltoAddress from) { got << c.Ort + " from " + addressText(from); }
    void fullWertung(Wertung_t w, VeltoAddress) { got << QString::number(w.Startnummer); }
    void uebungsWertung(NetUebungsWertung_t w, VeltoAddress) { got << QString::number(w.index); }
    // Reads the last of the three leading numbers of the message, 3 in the test, so a record
    // copied only in part would show.
    void trainings(time_t stamp, int, TrainingsData data, VeltoAddress)
    {
        got << QStringLiteral("%1 %2").arg(qint64(stamp)).arg(qint64(data.third));
    }
    void textMessage(NetTextMessage message, VeltoAddress) { got << message.text; }
    // The list belongs to the emission and is left alone here; only the name from the header is
    // kept.
    void wholeWertung(Starter_t starter, WertungList&, VeltoAddress) { got << QString::fromUtf8(starter.WbName); }
};

// The transport, the codec and the peer are built once and shared by the test functions; init
// clears what a row may have left. Tests that need their own receivers create a local codec on the
// same transport and call its receive slot directly.
class TestVeltoProtocolReceive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void frame_data();
    void frame();
    void lengths_data();
    void lengths();
    void clockCorrection_data();
    void clockCorrection();
    void ownership_data();
    void ownership();
    void queuedReceivers();
    void randomMessages();

private:
    // Sends the message from the peer and waits until the office's codec has
    // taken it; what the codec logged meanwhile.
    bool deliver(const QByteArray& payload, QStringList* lines = nullptr);

    // The members are declared in the order they depend on each other, so that even plain
    // destruction would run from the peer back to the log.
    std::unique_ptr<DebugLog> log;
    std::unique_ptr<VeltoNetIo> io;
    std::unique_ptr<VeltoProtocol> codec;
    std::unique_ptr<ProtocolEvents> events;
    std::unique_ptr<FakePeer> peer;
    // Counts the messages the codec has finished with, since its receiver is connected after the
    // codec's; deliver waits for it to grow.
    int delivered = 0;
    // The number of log lines at the moment a message arrives, before the codec sees it.
    int firstLine = 0;
    // The codec's lines for the latest message only; the next delivery overwrites them.
    QStringList codecLines;
};

// Sets up the office side, then the peer, and returns only when both know each other.
void TestVeltoProtocolReceive::initTestCase()
{
    REQUIRE_PRIVATE_NETWORK();
    // Comes first, since the lambdas below read the log on each delivery.
    log = std::make_unique<DebugLog>();
    TransportOptions options;
    options.hostName = QStringLiteral("OFFICE");
    io = makeTransport(options);
    QVERIFY(io->setApp(AppDuvuv, 0, 0));
    // The lines between these two receivers are the codec's.
    connect(io.get(), &VeltoNetIo::dataReceived, this, [this] { firstLine = log->lines().size(); });
    // Must stay between the two connects. Qt calls receivers in the order of their connection, so
    // the first lambda marks the log, the codec then handles the message and the second lambda
    // collects what was added.
    codec = std::make_unique<VeltoProtocol>(io.get());
    // Runs after the codec, so when delivered goes up, the signals sent directly by the codec have
    // been emitted and its lines are complete.
    connect(io.get(), &VeltoNetIo::dataReceived, this, [this] {
        codecLines = log->lines().mid(firstLine);
        ++delivered;
    });
    // Takes a reference to the codec and must therefore be gone before the codec is.
    events = std::make_unique<ProtocolEvents>(*codec);

    FakePeer::Options peerOptions;
    peerOptions.hostName = "CHIEF2";
    peerOptions.address = chief2;
    peer = std::make_unique<FakePeer>(peerOptions);
    peer->setDelay(0);
    // Waits for both directions: the office has to list the station and the peer has to know the
    // office before the first send, or the first row would depend on timing.
    QTRY_VERIFY(stationOf(*io, "CHIEF2") && peer->knows(office));
}

// Also runs when initTestCase returned early; reset on a pointer that is still null does nothing.
void TestVeltoProtocolReceive::cleanupTestCase()
{
    // Users go before what they use: the peer stops sending first, the recorder goes before the
    // codec it refers to, the codec before its transport, and the log last.
    peer.reset();
    events.reset();
    codec.reset();
    io.reset();
    log.reset();
}

// Runs before each data row, so that neither events nor a delay set by clockCorrection carry over.
void TestVeltoProtocolReceive::init()
{
    // Both pointers are null until initTestCase has come far enough, hence the checks.
    if (events)
        events->clear();
    if (peer)
        peer->setDelay(0);
}

// True only if exactly one message arrived within five seconds. A late message of an earlier row
// or one delivered twice makes the count jump by more than one and fails the calling test.
bool TestVeltoProtocolReceive::deliver(const QByteArray& payload, QStringList* lines)
{
    // Taken before the send, so an arrival cannot slip in uncounted.
    const int before = delivered;
    peer->send(payload, office);
    // The wait runs the event loop, in which the transport receives and the codec works; without
    // it nothing would arrive.
    if (!QTest::qWaitFor([&] { return delivered > before; }, 5000))
        return false;
    if (lines)
        *lines = codecLines;
    return delivered == before + 1;
}

// ---------------------------------------------------------------- frame

void TestVeltoProtocolReceive::frame_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("emitted");

    // The size is checked before the type is read, so these two rows expect no "type" line.
    QTest::newRow("empty") << QByteArray() << QStringList{"VeltoProtocol: msg to short (0 < 1024)"} << QStringList();
    // The length is passed because the data ends in a zero byte, which a plain C string would
    // lose. The bytes 3 and 2 are those of the competition request in the last row, here one byte
    // too short to be a message.
    QTest::newRow("3 bytes") << QByteArray("\x03\x02\x00", 3) << QStringList{"VeltoProtocol: msg to short (3 < 1024)"}
                             << QStringList();
    // The neighbours of the valid families 1 to 5 and the largest byte; 255 must appear as 255 in
    // the line and not as -1.
    for (int family : {0, 6, 255}) {
        QTest::addRow("family %d", family)
            << message(family, 1)
            << QStringList{QStringLiteral("VeltoProtocol::dataReceived type: %1/1").arg(family),
                           QStringLiteral("unknown message ID=%1").arg(family)}
            << QStringList();
    }
    // The highest sub-type of each family, indexed by family, with index 0 unused. A new last
    // sub-type must be entered here and in randomMessages, or the row after the last would hit a
    // valid one.
    const int lastSub[] = {0, VeltoCountDown, VeltoSiegerehrung, VeltoReady, VeltoStatusRequest, VeltoTextMessage};
    for (int family = ClockMsg; family <= DuvuvMsg; ++family) {
        // The two values just outside the valid range. The body of 20 bytes leaves the sub-type as
        // the reason for the drop.
        for (int sub : {0, lastSub[family] + 1}) {
            QTest::addRow("family %d sub %d", family, sub)
                << message(family, sub, QByteArray(20, '\1'))
                << QStringList{QStringLiteral("VeltoProtocol::dataReceived type: %1/%2").arg(family).arg(sub),
                               QStringLiteral("VeltoProtocol::%1 unknown sub=%2").arg(handlerOf(family)).arg(sub)}
                << QStringList();
        }
    }
    // The smallest valid message: four bytes of frame, no body, and still a signal.
    QTest::newRow("competition request of 4 bytes")
        << message(ObmannMsg, VeltoWettkampfRequest) << QStringList{"VeltoProtocol::dataReceived type: 3/2"}
        << QStringList{"RequestWettkampf" + fromChief};
}

// Compares the whole log of the message, including the "type" line, which the rows spell out
// because it is missing for messages without frame.
void TestVeltoProtocolReceive::frame()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, emitted);

    QStringList logged;
    QVERIFY(deliver(payload, &logged));
    QCOMPARE(logged, lines);
    QCOMPARE(events->lines(), emitted);
}

// ---------------------------------------------------------------- lengths

void TestVeltoProtocolReceive::lengths_data()
{
    QTest::addColumn<QByteArray>("payload");
    // The function lengths puts the "type" line in front, so a row gives only what follows it.
    QTest::addColumn<QStringList>("lines");   // after the "type" line
    QTest::addColumn<QStringList>("emitted");

    // Clock messages need their exact size, 4 + 2 = 6 bytes here. Unlike the fixed layouts further
    // down, a longer one is dropped too, and neither drop leaves a line of its own.
    const QByteArray clock90 = message(ClockMsg, VeltoStartClock, be16(90));
    QTest::newRow("clock, 6 bytes") << clock90 << QStringList() << QStringList{"startClock 90" + fromChief};
    QTest::newRow("clock, 8 bytes") << clock90 + be16(1) << QStringList() << QStringList();
    QTest::newRow("clock, 5 bytes") << clock90.left(5) << QStringList() << QStringList();
    // The same rule with a body of one byte: only 5 bytes pass.
    const QByteArray down = message(ClockMsg, VeltoCountDown, u8(1));
    QTest::newRow("count-down, 5 bytes") << down << QStringList() << QStringList{"countDown 1" + fromChief};
    QTest::newRow("count-down, 6 bytes") << down + u8(0) << QStringList() << QStringList();
    QTest::newRow("count-down, 4 bytes") << down.left(4) << QStringList() << QStringList();
    QTest::newRow("stop without body") << message(ClockMsg, VeltoStopClock) << QStringList()
                                       << QStringList{"stopClock" + fromChief};

    // A list without entries is still announced, so the receiver gets an empty list and not
    // silence.
    QTest::newRow("results, 4 bytes") << ergebnisMessage(0) << QStringList()
                                      << QStringList{"ErgebnisList []" + fromChief};
    // Only 11 - 4 = 7 bytes of body, one less than an entry; the rest is ignored and the list is
    // empty.
    QTest::newRow("results, 11 bytes") << ergebnisMessage(1).left(11) << QStringList()
                                       << QStringList{"ErgebnisList []" + fromChief};
    // 19 bytes of body hold two entries of 8; the 3 bytes left over are not read as a third.
    QTest::newRow("results, 23 bytes") << ergebnisMessage(3).left(23) << QStringList()
                                       << QStringList{"ErgebnisList [101,102]" + fromChief};
    // 4 + 127 * 8 = 1020 bytes, the longest list within 1024, since one more entry would need
    // 1028.
    QTest::newRow("results, 127 entries") << ergebnisMessage(127) << QStringList() << QStringList{[] {
        QStringList numbers;
        for (int i = 0; i < 127; ++i)
            numbers.append(QString::number(101 + i));
        return "ErgebnisList [" + numbers.join(',') + "]" + fromChief;
    }()};
    // Start numbers take two bytes each, so the fifth byte of the body is left over. The codec
    // logs each number it reads.
    QTest::newRow("start numbers, a rest byte")
        << message(AnzeigeMsg, VeltoStarterRequest, be16(101) + be16(205) + u8(1))
        << QStringList{"Requ: 101", "Requ: 205"}
        << QStringList{"StarterRequest [101,205]" + fromChief};
    // Pairs of two 16-bit numbers; the factor is sent in thousandths, 1500 for 1.5. The 7 has no
    // partner and is ignored.
    QTest::newRow("factors, a rest") << message(AnzeigeMsg, VeltoFactorList, be16(1234) + be16(1500) + be16(7))
                                     << QStringList() << QStringList{"FactorList [1234:1.5]" + fromChief};
    // Pairs as for the factors, but the second number reaches the signal undivided.
    QTest::newRow("qualification points")
        << message(ObmannMsg, VeltoQuali, be16(1234) + be16(1550) + be16(2001) + be16(800))
        << QStringList{"VeltoProtocol::handleObmannMsg VeltoQuali"}
        << QStringList{"Quali [1234:1550,2001:800]" + fromChief};

    QTest::newRow("whole sheet, 284 bytes") << wholeWertungMessage(0) << QStringList()
                                            << QStringList{"WholeWertung 205 'Anna Meier' judgements 0" + fromChief};
    QTest::newRow("whole sheet, 528 bytes") << wholeWertungMessage(1) << QStringList()
                                            << QStringList{"WholeWertung 205 'Anna Meier' judgements 1" + fromChief};
    QTest::newRow("whole sheet, 1016 bytes") << wholeWertungMessage(3) << QStringList()
                                             << QStringList{"WholeWertung 205 'Anna Meier' judgements 3" + fromChief};
    // 600 - 284 = 316 bytes remain, which is no multiple of 244. The sheet is refused as a whole,
    // although its first judgement is complete.
    QTest::newRow("whole sheet, 600 bytes")
        << wholeWertungMessage(2).left(600) << QStringList{"recvWholeWertung: invalid size 316 != 244"}
        << QStringList();
    // One byte less than the fixed part: the remainder is 283 - 284 = -1 and must be handled as a
    // signed number, not as a huge size.
    QTest::newRow("whole sheet, 283 bytes") << wholeWertungMessage(0).left(283)
                                            << QStringList{"recvWholeWertung: invalid size -1 != 244"} << QStringList();

    // The rows below cut this one message ever shorter; fields beyond the cut must come out empty
    // while those before it keep their values.
    const QByteArray next = message(AnzeigeMsg, VeltoNextStarter, TestBodies::starterLong(sampleStarterLong()));
    QTest::newRow("next starter, 180 bytes")
        << next << QStringList() << QStringList{"NextStarter 205 'Anna Meier' 'BDR' 'GER'" + fromChief};
    QTest::newRow("next starter, longer") << next + "tail" << QStringList()
                                          << QStringList{"NextStarter 205 'Anna Meier' 'BDR' 'GER'" + fromChief};
    QTest::newRow("next starter, 176 bytes") << next.left(176) << QStringList()
                                             << QStringList{"NextStarter 205 'Anna Meier' 'BDR' ''" + fromChief};
    // Four bytes below the size without nation and still read without a line; the next row, one
    // byte shorter, is the first that logs the older form.
    QTest::newRow("next starter, older form of 172 bytes")
        << next.left(172) << QStringList() << QStringList{"NextStarter 205 'Anna Meier' 'BDR' ''" + fromChief};
    QTest::newRow("next starter, older form of 171 bytes")
        << next.left(171) << QStringList{"handle older NetStarterLong size: 171 / 176"}
        << QStringList{"NextStarter 205 'Anna Meier' 'BDR' ''" + fromChief};
    // Here the cut lies before the federation too, so both trailing fields are empty.
    QTest::newRow("next starter, older form of 144 bytes")
        << next.left(144) << QStringList{"handle older NetStarterLong size: 144 / 176"}
        << QStringList{"NextStarter 205 'Anna Meier' '' ''" + fromChief};
    // The second sub-type with this layout must accept the older form in the same way.
    QTest::newRow("requested starter, older form")
        << message(AnzeigeMsg, VeltoRequestedStarter, TestBodies::starterLong(sampleStarterLong())).left(144)
        << QStringList{"handle older NetStarterLong size: 144 / 176"}
        << QStringList{"RequestedStarter 205 'Anna Meier' '' ''" + fromChief};

    // The number stands at offset 0 and the text fills the 62 bytes from offset 2, 64 in all; with
    // the frame 68.
    const QByteArray record = message(AnzeigeMsg, VeltoRecord, WireBytes(64).be16(0, 150).text(2, "Rekord", 62).bytes);
    QTest::newRow("record, 68 bytes") << record << QStringList{"VeltoProtocol::recvRecord 150 Rekord"}
                                      << QStringList{"Record 150 'Rekord'"};
    // Appending a byte before cutting gives both sizes from one expression: 67 loses the last byte
    // of the record, 69 keeps the extra one. The record needs its exact size.
    for (int size : {67, 69}) {
        QTest::addRow("record, %d bytes", size)
            << (record + "x").left(size)
            << QStringList{">>>>>>>>> VeltoProtocol::recvRecord  INVALID size <<<<<<<<<<<<"} << QStringList();
    }
    // The limit is optional and reads as 0 when it is not there.
    QTest::newRow("ceremony without limit")
        << message(AnzeigeMsg, VeltoSiegerehrung, be16(1234)) << QStringList() << QStringList{"Siegerehrung 1234 0"};
    // The id alone needs 4 + 2 = 6 bytes, so this is the only ceremony row that is dropped.
    QTest::newRow("ceremony, 5 bytes")
        << message(AnzeigeMsg, VeltoSiegerehrung, u8(4))
        << QStringList{"VeltoProtocol::handleAnzeigeMsg sub=12 too short (5 < 6)"}
        << QStringList();
    QTest::newRow("ceremony, longer")
        << message(AnzeigeMsg, VeltoSiegerehrung, be16(1234) + be16(6) + u8(9)) << QStringList()
        << QStringList{"Siegerehrung 1234 6"};
    // One byte of a two-byte limit counts as no limit; the 9 must not show up as a value.
    QTest::newRow("ceremony with half a limit")
        << message(AnzeigeMsg, VeltoSiegerehrung, be16(1234) + u8(9)) << QStringList()
        << QStringList{"Siegerehrung 1234 0"};
    // 9 bytes: the frame, the four numbers and the terminator of the empty text. Cutting it to 8
    // removes just the terminator, cutting it to 7 also the type.
    const QByteArray head = message(DuvuvMsg, VeltoTextMessage, textMessageBody(""));
    QTest::newRow("text, time and type only") << head.left(8) << QStringList()
                                             << QStringList{"TextMessage 12:34:56 2 ''" + fromChief};
    QTest::newRow("text, 7 bytes") << head.left(7)
                                   << QStringList{"VeltoProtocol::handleDuvuvMsg sub=3 too short (7 < 8)"}
                                   << QStringList();
    // Reading must stop at the size of the message, as there is no zero byte to stop at.
    QTest::newRow("text without NUL ends at the message end")
        << message(DuvuvMsg, VeltoTextMessage, textMessageBody("Hallo", false)) << QStringList()
        << QStringList{"TextMessage 12:34:56 2 'Hallo'" + fromChief};
    // An empty name keeps its place, which shows as two blanks in the line and two slashes in the
    // event.
    QTest::newRow("jury names of three juries")
        << message(DuvuvMsg, VeltoAllKampfrichter,
                   TestBodies::jury("A1", "S1", "Otto") + TestBodies::jury("A2", "S2", "Otto")
                       + TestBodies::jury("A3", "", "Otto"))
        << QStringList{"Namen(2.1). A1 S1 Otto", "Namen(2.2). A2 S2 Otto", "Namen(2.3). A3  Otto"}
        << QStringList{"Kampfrichter A1/S1/Otto from 1.2.1", "Kampfrichter A2/S2/Otto from 1.2.2",
                       "Kampfrichter A3//Otto from 1.2.3"};

    // Shorter than its layout: dropped; longer: the layout is read.
    for (const Whole& whole : fixedLayouts()) {
        // m has the exact size of its layout, so m.size() - 1 is the largest size that must be
        // refused and m.size() the minimum named in the line.
        const QByteArray& m = whole.message;
        const int family = m.at(0);
        QTest::addRow("%s, one byte short", whole.name)
            << m.left(m.size() - 1)
            << QStringList{QStringLiteral("VeltoProtocol::%1 sub=%2 too short (%3 < %4)")
                               .arg(handlerOf(family))
                               .arg(int(m.at(1)))
                               .arg(m.size() - 1)
                               .arg(m.size())}
            << QStringList();
        // The extra lines appear only in the longer row, because a message that is too short is
        // dropped before its handler logs them.
        QStringList lines;
        // Three events mark the message with three juries, which logs one line per jury.
        if (whole.events.size() == 3) {
            for (int jury = 1; jury <= 3; ++jury)
                lines.append(QStringLiteral("Namen(2.%1). Anna Sepp Otto").arg(jury));
        } else if (m.at(0) == GerichtMsg && m.at(1) == VeltoStarter) {
            lines.append(QStringLiteral("VeltoProtocol::handleGerichtMsg VeltoStarter 205"));
            // The receiver's import of the header during the emission.
            lines.append(QStringLiteral("MeldeImport::mergeCompetitor new one: Anna Meier 1"));
        } else if (m.at(0) == GerichtMsg && m.at(1) == VeltoKampfrichter) {
            lines.append(QStringLiteral("VeltoProtocol::recvKampfrichter Anna Sepp Otto"));
        }
        // The added bytes are not zero, so a text or number read beyond the layout would change
        // the event and be noticed.
        QTest::addRow("%s, longer", whole.name) << m + QByteArray(3, '\x7F') << lines << whole.events;
    }
}

void TestVeltoProtocolReceive::lengths()
{
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, emitted);

    QStringList logged;
    QVERIFY(deliver(payload, &logged));
    // Built from the first two bytes, so the payload of a row in lengths_data must have at least
    // two.
    lines.prepend(
        QStringLiteral("VeltoProtocol::dataReceived type: %1/%2").arg(int(payload.at(0))).arg(int(payload.at(1))));
    QCOMPARE(logged, lines);
    QCOMPARE(events->lines(), emitted);
}

// ---------------------------------------------------------------- clock correction

void TestVeltoProtocolReceive::clockCorrection_data()
{
    // The delay in milliseconds is rounded to the nearest second, halves upwards: 499 gives 0, 500
    // gives 1, 1499 gives 1, 1500 gives 2.
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("seconds");

    QTest::newRow("no delay") << 0 << 0;
    QTest::newRow("499 ms") << 499 << 0;
    QTest::newRow("500 ms") << 500 << 1;
    QTest::newRow("1499 ms") << 1499 << 1;
    QTest::newRow("1500 ms") << 1500 << 2;
    // The largest value of 16 bits: 65.535 seconds round up to 66.
    QTest::newRow("largest delay") << 65535 << 66;
}

void TestVeltoProtocolReceive::clockCorrection()
{
    QFETCH(int, delay);
    QFETCH(int, seconds);

    // Applies to both messages sent below; init sets it back to 0 for the next row.
    peer->setDelay(delay);
    // The delay is added to the clock value: with 1500 ms the 90 seconds arrive as 92.
    QVERIFY(deliver(message(ClockMsg, VeltoStartClock, be16(90))));
    TestBodies::TrainingsEntry entry;
    entry.time = 1700003600;
    entry.name = "Block 1";
    // The same correction on a time stamp: with 1500 ms 1700000000 becomes 1700000002. The one
    // entry shows that the list still arrives along with it.
    QVERIFY(deliver(message(AnzeigeMsg, VeltoTrainingsZeiten,
                            TestBodies::trainings(1, 2, 3, 1700000000, 3, {entry}))));
    const QString clock = QStringLiteral("startClock %1").arg(90 + seconds) + fromChief;
    const QString training =
        QStringLiteral("TrainingsZeiten %1 area 3 entries 1").arg(1700000000 + seconds) + fromChief;
    QCOMPARE(events->lines(), QStringList({clock, training}));
    // The delay belongs to the message being delivered; once it is handled, the transport reports
    // 0 again.
    QCOMPARE(io->rxDelayMs(), 0);
}

// ---------------------------------------------------------------- ownership

void TestVeltoProtocolReceive::ownership_data()
{
    QTest::addColumn<bool>("judgements");   // else results entries
    QTest::addColumn<QString>("receiver");

    // Eight rows: both kinds of list with each of the four receivers.
    for (bool judgements : {false, true}) {
        const char* kind = judgements ? "judgements" : "results";
        // The texts are compared literally in the test. "reads only" matches no branch there and
        // so leaves the list as it is.
        for (const char* receiver : {"reads only", "takes all", "takes the second", "clears the flag"})
            QTest::addRow("%s, receiver %s", kind, receiver) << judgements << QString::fromLatin1(receiver);
    }
}

// The receiver keeps what it took, which stays valid after the emission; what
// the list still owns is deleted by the codec, once (the leak and address
// checks of the sanitizer build see the rest).
void TestVeltoProtocolReceive::ownership()
{
    QFETCH(bool, judgements);
    QFETCH(QString, receiver);

    // Notes 1 for each item that is not null, before anything is taken out, so it always shows the
    // complete list.
    QList<int> seen;
    QList<StartErgebnisList_t*> keptEntries;
    QList<Wertung_t*> keptJudgements;
    // Generic over list and item type, so results and judgements go through the same steps.
    const auto keep = [&](auto& list, auto& kept) {
        for (auto* item : qAsConst(list.items))
            seen.append(item ? 1 : 0);
        if (receiver == QLatin1String("takes all")) {
            // Taking index 0 until the list is empty hands all items to the test; each take
            // shortens the list.
            while (!list.isEmpty())
                kept.append(list.take(0));
        } else if (receiver == QLatin1String("takes the second")) {
            // Takes from the middle: the first and third item stay with the list and are deleted
            // by the codec.
            kept.append(list.take(1));
        } else if (receiver == QLatin1String("clears the flag")) {
            // Turns off deletion without removing the items, so the copied pointers are then owned
            // by the test alone. Copying them with the flag still set would have them deleted
            // twice.
            list.autoDelete = false;
            kept = list.items;
        }
    };
    // A codec of its own, so these connections end with the test and their references to local
    // variables do not outlive it.
    VeltoProtocol local(io.get());
    connect(&local, &VeltoProtocol::ErgebnisListReceived, this,
            [&](StartErgebnisList& list, VeltoAddress) { keep(list, keptEntries); });
    connect(&local, &VeltoProtocol::WholeWertungReceived, this,
            [&](Starter_t, WertungList& list, VeltoAddress) { keep(list, keptJudgements); });

    const QByteArray bytes = judgements ? wholeWertungMessage(3) : ergebnisMessage(3);
    VeltoAddress from = chief2;
    // Called directly instead of through the peer: the emission is over when the call returns, and
    // what was kept can be checked at once.
    local.dataReceived(bytes.constData(), bytes.size(), from);
    QCOMPARE(seen, QList<int>({1, 1, 1}));

    // The number of items the receiver now owns and must delete.
    const int expected = receiver == QLatin1String("reads only")         ? 0
                         : receiver == QLatin1String("takes the second") ? 1
                                                                         : 3;
    if (judgements) {
        QCOMPARE(keptJudgements.size(), expected);
        for (Wertung_t* judgement : qAsConst(keptJudgements)) {
            // The jury number leads back to the sample: the second judgement has jury 2 and was
            // made from sampleWertung(1).
            const int jury = judgement->Gericht;
            compareCarried(*judgement, sampleWertung(jury - 1), jury);
            delete judgement;
            // A failed comparison inside compareCarried returns only from that function, so the
            // loop has to ask for the failure itself.
            if (QTest::currentTestFailed())
                return;
        }
    } else {
        QCOMPARE(keptEntries.size(), expected);
        for (StartErgebnisList_t* entry : qAsConst(keptEntries)) {
            // Start number and result follow from the rank: the second entry has rank 2, start
            // number 102 and result 2000.
            const int rank = entry->rank;
            QCOMPARE(entry->StartNr, 100 + rank);
            QCOMPARE(entry->result, 1000 * rank);
            delete entry;
        }
    }
}

// ---------------------------------------------------------------- queued receivers

// The records passed by value reach a receiver connected by signature text
// through a queued connection (as one of another thread is).
void TestVeltoProtocolReceive::queuedReceivers()
{
    VeltoProtocol local(io.get());
    QueuedReceiver receiver;
    // The texts must name the parameter types as the signals declare them, since the lookup at run
    // time goes by this text.
    const struct
    {
        const char* signal;
        const char* slot;
    } connections[] = {
        {SIGNAL(WettkampfReceived(Competition, VeltoAddress)), SLOT(wettkampf(Competition, VeltoAddress))},
        {SIGNAL(FullWertungReceived(Wertung_t, VeltoAddress)), SLOT(fullWertung(Wertung_t, VeltoAddress))},
        {SIGNAL(UebungsWertungReceived(NetUebungsWertung_t, VeltoAddress)),
         SLOT(uebungsWertung(NetUebungsWertung_t, VeltoAddress))},
        {SIGNAL(TrainingsZeitenReceived(time_t, int, TrainingsData, VeltoAddress)),
         SLOT(trainings(time_t, int, TrainingsData, VeltoAddress))},
        {SIGNAL(TextMessageReceived(NetTextMessage, VeltoAddress)), SLOT(textMessage(NetTextMessage, VeltoAddress))},
        {SIGNAL(WholeWertungReceived(Starter_t, WertungList&, VeltoAddress)),
         SLOT(wholeWertung(Starter_t, WertungList&, VeltoAddress))},
    };
    for (const auto& c : connections) {
        // A list passed by reference cannot be queued.
        const bool byReference = QByteArray(c.signal).contains('&');
        // Queuing needs each argument type known to Qt's meta-type system under the name in the
        // signature; if one is not registered, connect fails and the check stops the test here.
        QVERIFY(connect(&local, c.signal, &receiver, c.slot, byReference ? Qt::DirectConnection : Qt::QueuedConnection));
    }

    VeltoAddress from = chief2;
    // The sheet with the direct connection is sent last on purpose to the comparison below: it
    // must still arrive first.
    for (const QByteArray& bytes :
         {message(GerichtMsg, VeltoWettkampf, TestBodies::wettkampf(18, 5, 2024, "Ulm", "RV Adler", "Cup")),
          message(GerichtMsg, VeltoFullWertung, TestBodies::fullWertung(sampleWertung(0))),
          message(GerichtMsg, VeltoUebungsWertung, TestBodies::uebungsWertung(0, 0, 0, 205, 7, 4, 0, "")),
          message(AnzeigeMsg, VeltoTrainingsZeiten, TestBodies::trainings(1, 2, 3, 1700000000, 1, {})),
          message(DuvuvMsg, VeltoTextMessage, textMessageBody("Hallo")), wholeWertungMessage(0)}) {
        local.dataReceived(bytes.constData(), bytes.size(), from);
    }
    // No event loop has run since the calls, so only the direct slot has been reached and the five
    // queued ones are pending.
    QCOMPARE(receiver.got, QStringList{"Anna Meier"});
    // Runs the event loop, which delivers the queued calls in the order they were posted. The
    // message buffers are gone by now, so the values can only come from the copies made for the
    // queue.
    QTRY_COMPARE(receiver.got,
                 QStringList({"Anna Meier", "Ulm from 1.2.0", "201", "7", "1700000000 3", "Hallo"}));
}

// ---------------------------------------------------------------- random messages

// Random messages of every length up to 1024 bytes, each in a buffer of its
// exact size, with every signal received and its arguments read: nothing is
// read beyond the message (the sanitizer build checks), nothing is emitted
// for a message without frame or of an unknown family or sub-type, and no
// message emits more than the three jury blocks.
void TestVeltoProtocolReceive::randomMessages()
{
    // A fixed seed gives the same messages on each run, so the round number printed by a failure
    // is enough to repeat it.
    QRandomGenerator random(34);
    const int lastSub[] = {0, VeltoCountDown, VeltoSiegerehrung, VeltoReady, VeltoStatusRequest, VeltoTextMessage};
    // Sizes at which layouts or lists end, such as 284 and 528 for the whole sheet; lengths close
    // to them are where the size checks decide.
    const int layoutSizes[] = {4, 5, 6, 8, 28, 48, 68, 92, 100, 106, 172, 180, 248, 268, 284, 292, 528, 760, 772, 908,
                               1016, 1020, 1024};
    VeltoAddress from = chief2;
    int emitted = 0;
    for (int round = 0; round < 20000; ++round) {
        int size = 0;
        // One third any length from 0 to 1024, one third 0 to 11 bytes around the frame, and one
        // third a listed size moved by -2 to 2, held within 1024.
        switch (random.bounded(3)) {
        case 0: size = random.bounded(1025); break;
        case 1: size = random.bounded(12); break;
        default: size = qBound(0, layoutSizes[random.bounded(int(sizeof(layoutSizes) / sizeof(int)))]
                                      + random.bounded(-2, 3), 1024);
        }
        // Allocated in the exact size so that a read past the end leaves the allocation, where the
        // sanitizer can see it; a larger fixed buffer would hide it.
        std::unique_ptr<uchar[]> bytes(new uchar[size_t(size)]);
        for (int i = 0; i < size; ++i)
            bytes[i] = uchar(random.bounded(256));
        // Mostly known families and sub-types, some beyond.
        if (size > 0)
            bytes[0] = uchar(random.bounded(7));
        // Draws from 0 to the last sub-type plus 1, so only the two ends are unknown. The lower
        // bound of the family matters as well as the upper, since lastSub is indexed with it.
        if (size > 1 && bytes[0] >= ClockMsg && bytes[0] <= DuvuvMsg)
            bytes[1] = uchar(random.bounded(lastSub[bytes[0]] + 2));
        // States the frame rules independently of the codec. The size is tested first, because the
        // bytes do not exist in shorter messages.
        const bool known = size >= 4 && bytes[0] >= ClockMsg && bytes[0] <= DuvuvMsg && bytes[1] >= 1
                           && bytes[1] <= lastSub[bytes[0]];

        events->clear();
        // Goes past the transport straight into the slot, so the events of this round are complete
        // when the call returns.
        codec->dataReceived(bytes.get(), size, from);
        if (!known)
            QVERIFY2(events->events.isEmpty(), qPrintable(QString::number(round)));
        QVERIFY2(events->events.size() <= 3, qPrintable(QString::number(round)));
        for (const ProtocolEvents::Event& event : qAsConst(events->events)) {
            // Some signals carry no sender and are skipped. The jury signal is left out because
            // its address holds the jury number in the last place and so differs from the peer's.
            if (!event.args.isEmpty() && event.args.last().canConvert<VeltoAddress>()
                && event.signal != QLatin1String("KampfrichterReceived"))
                QCOMPARE(event.args.last().value<VeltoAddress>(), chief2);
        }
        // Summed up over the rounds for the check after the loop.
        emitted += events->events.size();
    }
    // Keeps the test from passing on drops alone: enough of the 20000 messages must get through to
    // a signal for the other checks to mean something.
    QVERIFY2(emitted > 2000, qPrintable(QString::number(emitted)));
}

JORV_TEST_MAIN(TestVeltoProtocolReceive)

} // namespace tst_veltoprotocolreceive
#include "tst_veltoprotocolreceive.moc"
