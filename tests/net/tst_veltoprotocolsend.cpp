// The send side of the message codec, over the real transport: an office, a
// Chief of area 1 and a display of area 1, each with its codec, on loopback.
// Every message type sent by one codec arrives at the other's signal once
// with the same content; the fixed destinations as the headers on the wire
// show them; the results list split into messages; the transport's queue
// notices reaching the office's own text messages.
#include "entriesfixture.h"
#include "lanfixture.h"
#include "fakepeer.h"
#include "model/meldelistedb.h"
#include "protocolevents.h"
#include "sheets/wertungsbogen.h"
#include "testrecords.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>
#include <functional>
#include <memory>

namespace tst_veltoprotocolsend {

namespace {

// A VeltoAddress here is built from application type, area and sub number, and the checks compare
// it by value. The values must match the setups table and the setApp call in initTestCase: chief1
// and display1 are the addresses those stations take from their options, while the office gets its
// address only from setApp.
const VeltoAddress office(AppDuvuv, 0, 0);
const VeltoAddress chief1(AppChief, 1, 0);
const VeltoAddress display1(AppAnzeige, 1, 0);
// Nobody has this address: a packet to it ends the packets of a case.
const VeltoAddress marker(AppTimekeeper, 9, 9);

// The values index stations[] and follow the order of the setups table in initTestCase. A new
// station needs its enumerator, its table row and a larger array together.
enum StationId { OfficeStation, ChiefStation, DisplayStation };

// Everything hangs on io: the codec is built on it, events listens to the codec and transport
// listens to io. The members are declared so that their reverse destruction order takes the
// listeners down before the objects they watch.
struct Station
{
    QByteArray host;
    std::unique_ptr<VeltoNetIo> io;
    std::unique_ptr<VeltoProtocol> codec;
    std::unique_ptr<ProtocolEvents> events;
    std::unique_ptr<TransportEvents> transport;
};

// The raw memory of a record, so a comparison also covers padding and the bytes behind the end of
// a string. Records compared this way must be cleared with memset before they are filled,
// otherwise leftover bytes make equal records differ.
template <typename Record>
QByteArray bytesOf(const Record& record)
{
    return QByteArray(reinterpret_cast<const char*>(&record), int(sizeof(Record)));
}

using Events = QList<ProtocolEvents::Event>;
using Send = std::function<void(VeltoProtocol&)>;
using Check = std::function<void(const Events&)>;

// One message type sent from one station to another.
struct RoundTrip
{
    StationId from = OfficeStation;
    StationId to = ChiefStation;
    Send send;
    QString signal;   // empty: the message is taken without a signal
    // How many signals the receiver must raise. This differs from packets: the names of all juries
    // are one packet that raises three signals, the award ceremony is three packets of which one
    // reaches the receiver.
    int count = 1;
    // How many packets the sender must finish before the receiver is looked at, including those
    // that nobody acknowledges.
    int packets = 1;
    Check check;
};

// A sending action for the tables.
struct Action
{
    Send run;
};

// The data packets of one case as a listener heard them: first
// transmissions only, in order.
struct Packet
{
    VeltoAddress dest;
    QByteArray payload;
};

// Builds the same data for the same count, so a check can call it again instead of keeping what
// was sent. Entry i lies 300 seconds after the one before: i = 2 gives time 1700000600 and the
// name "Block 3 Möckmühl". The umlauts put characters outside ASCII into the fixed name field.
TrainingsData trainingsData(int entries)
{
    TrainingsData data;
    data.first = 1700000000;
    data.second = 1700003600;
    data.third = 1700007200;
    for (int i = 0; i < entries; ++i) {
        TrainingsEntry entry;
        std::memset(&entry, 0, sizeof(entry));
        entry.time = 1700000000 + 300 * i;
        std::snprintf(entry.name, sizeof(entry.name), "Block %d Möckmühl", i + 1);
        data.entries.append(entry);
    }
    return data;
}

// Fills more fields than a results list carries. The club, the names and aufgestellt are there so
// that the results list row can show they stay behind, while the requested starter row finds its
// Verband, SRB, again at the other end. The memset keeps the record fit for bytesOf.
StartErgebnisList_t ergebnis(int startNr, int rank, int result, bool ooc = false)
{
    StartErgebnisList_t entry;
    std::memset(&entry, 0, sizeof(entry));
    entry.StartNr = startNr;
    entry.rank = rank;
    entry.result = result;
    entry.isOOC = ooc ? 1 : 0;
    entry.aufgestellt = 4321;
    entry.combinedID = 1234;
    std::strcpy(entry.WbName, "Berta Schulz");
    std::strcpy(entry.club, "RSV Blitz");
    std::strcpy(entry.Verband, "SRB");
    std::strcpy(entry.Nation, "AUT");
    return entry;
}

// A list of these start numbers (0 or less: a header); a null entry at nullAt.
void fillList(StartErgebnisList& list, const QList<int>& numbers, int nullAt = -1)
{
    // The list owns the entries allocated below and frees them when it goes out of scope in the
    // test.
    list.autoDelete = true;
    for (int i = 0; i < numbers.size(); ++i) {
        // The null pointer is put in front of number nullAt and replaces nothing. Ten numbers with
        // nullAt 5 give eleven pointers: five entries, the null, then five more that a sender
        // stopping at the null must not reach.
        if (i == nullAt)
            list.append(nullptr);
        list.append(new StartErgebnisList_t(ergebnis(numbers.at(i), i + 1, 1000 + i)));
    }
    // Covers a position at or past the end, which the loop never meets, such as nullAt 0 with an
    // empty list.
    if (nullAt >= numbers.size())
        list.append(nullptr);
}

QList<int> range(int first, int count)
{
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers.append(first + i);
    return numbers;
}

} // namespace

} // namespace tst_veltoprotocolsend

// The macro specialises a Qt template and has to stand at global scope, so the namespace is closed
// for it and opened again. It must also come before the first addColumn or QFETCH with these
// types.
Q_DECLARE_METATYPE(tst_veltoprotocolsend::RoundTrip)
Q_DECLARE_METATYPE(tst_veltoprotocolsend::Action)
Q_DECLARE_METATYPE(tst_veltoprotocolsend::StationId)

namespace tst_veltoprotocolsend {

// The three stations are built once and serve all rows of all tests, because finding each other on
// the network takes time. State therefore carries over between rows: init clears the recorded
// signals, but the transport records keep growing, so roundTrip works with counts taken before it
// sends.
class TestVeltoProtocolSend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void roundTrip_data();
    void roundTrip();
    void destinations_data();
    void destinations();
    void resultsList_data();
    void resultsList();
    void queueNoticeReachesTheOffice();

private:
    Station& station(StationId id) { return stations[id]; }
    // Runs the action on the codec of the station; the data packets it sent
    // before the marker packet. False when the marker never came.
    bool sentBy(StationId id, const Send& action, QList<Packet>& packets);

    // The sheet of Anna Meier with her first n judgements.
    std::unique_ptr<Wertungsbogen> sheet(int count);

    // Collects the debug output from initTestCase on. The sheet header row looks in it for a
    // message of the receiving codec.
    std::unique_ptr<DebugLog> log;
    Station stations[3];
    std::unique_ptr<RawStation> listener;
    MeldeListeDB db;
    // Every sheet gets a pointer to this one entry, so it has to outlive the sheets, and a change
    // to it would show in all later rows.
    Starter_t entry;
    WertungList judgements;   // owned here, lent to the sheets
};

void TestVeltoProtocolSend::initTestCase()
{
    REQUIRE_PRIVATE_NETWORK();
    log = std::make_unique<DebugLog>();

    QVERIFY(db.open(tempFilePath("entries.ldb"), false));
    Club club = newClub(QStringLiteral("RV Adler"));
    club.Verband = QStringLiteral("BDR");
    const int clubId = db.insertVerein(club);
    QVERIFY(clubId > 0);
    Athlete anna = newPerson(QStringLiteral("Anna"), QStringLiteral("Meier"), clubId);
    anna.gender = 2;
    anna.birthDate = QDate(2005, 3, 14);
    anna.Nation = QStringLiteral("GER");
    const int annaId = db.insertSportler(anna);
    QVERIFY(annaId > 0);
    // These values come back in the whole sheet row, which expects the start number, m_w, AK, the
    // name and the exercise codes at the office. The value of aufgestellt is not expected there:
    // the check wants that field to be zero.
    entry = plainEntry(clubId, QStringLiteral("Anna Meier"), 1, {annaId});
    entry.m_w = 2;
    entry.AK = 3;
    entry.StartNr = 205;
    entry.aufgestellt = 3456;
    const char* codes[] = {"1001a", "1012b", "1103", "1220a"};
    for (int i = 0; i < 4; ++i)
        std::strcpy(entry.u[i], codes[i]);
    // Four judgements, one more than arrives with a whole sheet, so that the limit is exercised.
    // The list frees them; sheet() only hands out their pointers.
    judgements.autoDelete = true;
    for (int i = 0; i < 4; ++i)
        judgements.append(new Wertung_t(sampleWertung(i)));

    // The rows stand in the order of StationId. The office starts as AppNetMon and takes its real
    // address with setApp after all three transports exist.
    const struct
    {
        const char* host;
        int type;
        int area;
    } setups[] = {{"OFFICE", AppNetMon, 0}, {"CHIEF1", AppChief, 1}, {"ANZEIGE1", AppAnzeige, 1}};
    for (int i = 0; i < 3; ++i) {
        Station& s = stations[i];
        TransportOptions options;
        s.host = setups[i].host;
        options.hostName = QString::fromLatin1(s.host);
        options.type = setups[i].type;
        options.area = setups[i].area;
        // The order is fixed: the codec needs the transport, and each listener needs the object it
        // attaches to. Both listeners are in place before the first test message, so no signal is
        // missed.
        s.io = makeTransport(options);
        s.codec = std::make_unique<VeltoProtocol>(s.io.get());
        s.events = std::make_unique<ProtocolEvents>(*s.codec);
        s.transport = std::make_unique<TransportEvents>(*s.io);
    }
    QVERIFY(station(OfficeStation).io->setApp(AppDuvuv, 0, 0));
    // The macro evaluates its expression again on each poll, so the lambda is called on the spot
    // and looks at the current state every time. It holds only when each station lists every
    // station, itself included, under the address that one has now. An entry with the office's
    // earlier AppNetMon address does not count, so sends to the office start only after the change
    // has spread.
    QTRY_VERIFY([&] {
        for (const Station& s : stations) {
            for (const Station& other : stations) {
                const AppLocation* known = stationOf(*s.io, other.host);
                VeltoAddress own;
                other.io->getOwnAddress(&own);
                if (!known || known->addr != own)
                    return false;
            }
        }
        return true;
    }());
    listener = std::make_unique<RawStation>();
    QVERIFY(listener->isBound());
}

// Listeners go first, then the codec, then the transport it points to. The log is dropped last and
// still takes output written while the stations shut down.
void TestVeltoProtocolSend::cleanupTestCase()
{
    listener.reset();
    for (Station& s : stations) {
        s.transport.reset();
        s.events.reset();
        s.codec.reset();
        s.io.reset();
    }
    log.reset();
}

void TestVeltoProtocolSend::init()
{
    for (Station& s : stations) {
        // The test leaves out a station that was not built, so init can also run on a partly built
        // set.
        if (s.events)
            s.events->clear();
    }
}

// Builds a new sheet on the shared entry and database. The count limits the judgements: 0 gives a
// sheet without any, 4 gives all. A sheet made inside a call, as in sendNextStarter(*sheet(0),
// chief), lives until that whole statement ends and so covers the send.
std::unique_ptr<Wertungsbogen> TestVeltoProtocolSend::sheet(int count)
{
    auto wb = std::make_unique<Wertungsbogen>(&db, &entry, nullptr, nullptr);
    WertungList lent;
    // Copies pointers, not judgements. The objects still belong to the member list, which must
    // outlive the sheet.
    lent.items = judgements.items.mid(0, count);
    wb->setWertungen(lent);
    return wb;
}

// Shows what really went out on the wire. The action runs first, then the same codec sends one
// more packet to the marker address; once the listener hears that one, everything before it
// belongs to the action. This also works for an action that sends nothing, where no other packet
// could tell when to stop. Found packets are appended, so the caller passes an empty list.
bool TestVeltoProtocolSend::sentBy(StationId id, const Send& action, QList<Packet>& packets)
{
    Station& s = station(id);
    listener->clear();
    action(*s.codec);
    s.codec->sendReady(&marker);
    // Lives outside the lambda on purpose. Every poll walks through all packets heard so far, and
    // the ids drop both a repeated transmission and a packet already appended by an earlier poll.
    QSet<quint32> ids;
    bool ended = false;
    return QTest::qWaitFor([&] {
        for (const Heard& heard : listener->heardFrom(s.host, PacketData)) {
            const TestHeader header = heard.header();
            if (ids.contains(header.packetId))
                continue;
            ids.insert(header.packetId);
            const VeltoAddress dest(header.destType, header.destArea, header.destSub);
            if (dest == marker) {
                ended = true;
                break;
            }
            packets.append(Packet{dest, heard.payload()});
        }
        return ended;
    }, 10000);
}

// ---------------------------------------------------------------- round trip

void TestVeltoProtocolSend::roundTrip_data()
{
    QTest::addColumn<RoundTrip>("trip");

    const auto row = [](const char* name, StationId from, StationId to, Send send, const char* signal,
                        Check check = Check(), int count = 1, int packets = 1) {
        RoundTrip trip;
        trip.from = from;
        trip.to = to;
        trip.send = std::move(send);
        trip.signal = QString::fromLatin1(signal);
        trip.check = std::move(check);
        trip.count = count;
        trip.packets = packets;
        QTest::newRow(name) << trip;
    };
    // Makes a check for signals whose last argument is the sender's address. The address is
    // captured by value because the returned lambda outlives the parameter.
    const auto fromIs = [](const VeltoAddress& sender) {
        return [sender](const Events& e) { QCOMPARE(e.at(0).args.last().value<VeltoAddress>(), sender); };
    };
    // The send lambdas are stored in the table and run long after this function has returned. They
    // copy this pointer, which stays valid because it points to a constant at namespace scope and
    // not to a local.
    const VeltoAddress* chief = &chief1;

    // Clock.
    row("start clock", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendStartClock(754, chief); },
        "startClockReceived", [](const Events& e) {
            QCOMPARE(e.at(0).arg<int>(0), 754);
            QCOMPARE(e.at(0).arg<VeltoAddress>(1), office);
        });
    row("stop clock", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendStopClock(chief); },
        "stopClockReceived", fromIs(office));
    row("reset clock", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendResetClock(chief); },
        "resetClockReceived", fromIs(office));
    row("count down", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendCountDown(true, chief); },
        "countDownReceived", [](const Events& e) { QCOMPARE(e.at(0).arg<bool>(0), true); });

    // Displays.
    row("next starter", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendNextStarter(*sheet(0), chief); },
        "NextStarterReceived", [=](const Events& e) {
            // The expected record comes from a second, equal sheet through the same conversion.
            // The nation is checked on its own first, because two records that both lack it would
            // compare equal; GER was given to the athlete in initTestCase.
            const NetStarterLong expected = NetStarterLong::fromWertungsbogen(*sheet(0));
            QCOMPARE(QByteArray(expected.Nation), QByteArray("GER"));
            QCOMPARE(bytesOf(e.at(0).arg<NetStarterLong>(0)), bytesOf(expected));
        });
    NetStarter score;
    std::memset(&score, 0, sizeof(score));
    score.StartNr = 205;
    score.state = 4;
    score.uebungen = 12;
    score.points = 34567;
    score.earned = 1200;
    std::strcpy(score.name, "Anna Meier");
    row("display score", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            // A captured value is const inside the lambda, so the send works on a copy. Comparing
            // the copy afterwards shows that sending leaves the caller's record as it was.
            NetStarter copy = score;
            p.sendAnzeigeWertung(copy, chief);
            QCOMPARE(bytesOf(copy), bytesOf(score));
        },
        "AnzeigeWertungReceived",
        [=](const Events& e) { QCOMPARE(bytesOf(e.at(0).arg<NetStarter>(0)), bytesOf(score)); });
    row("traffic light", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendAmpel(true, chief); },
        "AmpelReceived", [](const Events& e) { QCOMPARE(e.at(0).arg<bool>(0), true); });
    // A negative number shows that the sign survives the wire.
    row("place", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendPlatz(-3, chief); }, "PlatzReceived",
        [](const Events& e) { QCOMPARE(e.at(0).arg<int>(0), -3); });
    row("results list", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            // Four entries go in and three arrive: the one with start number 0 is a header and is
            // left out. The list frees its entries when the lambda ends, right after the send call
            // returns.
            StartErgebnisList list;
            list.autoDelete = true;
            list.append(new StartErgebnisList_t(ergebnis(101, 1, 23456)));
            list.append(new StartErgebnisList_t(ergebnis(0, 0, 0)));
            list.append(new StartErgebnisList_t(ergebnis(102, 7, 12000, true)));
            list.append(new StartErgebnisList_t(ergebnis(103, 2, ERGEBNIS_ABSENT)));
            p.sendErgebnisList(list, chief);
        },
        "ErgebnisListReceived", [](const Events& e) {
            const auto got = e.at(0).arg<QList<StartErgebnisList_t>>(0);
            QCOMPARE(got.size(), 3);
            // Only start number, rank, result and isOOC are read from this table. Starter 102 was
            // sent with rank 7 and out of competition and arrives with rank 100, so the rank of
            // such a starter does not travel. The absent starter keeps rank 2 and its special
            // result.
            const StartErgebnisList_t expected[] = {{101, 1, 0, 0, 23456, 0, 0, 0, 0, 0, "", "", "", "", 0},
                                                    {102, 100, 0, 0, 12000, 0, 0, 0, 0, 0, "", "", "", "", 1},
                                                    {103, 2, 0, 0, ERGEBNIS_ABSENT, 0, 0, 0, 0, 0, "", "", "", "", 0}};
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(got.at(i).StartNr, expected[i].StartNr);
                QCOMPARE(got.at(i).rank, expected[i].rank);
                QCOMPARE(got.at(i).result, expected[i].result);
                QCOMPARE(int(got.at(i).isOOC), int(expected[i].isOOC));
                // With the four carried fields cleared, every remaining byte must be zero. This
                // proves that the names, the club and aufgestellt, all filled by ergebnis(), did
                // not come along.
                StartErgebnisList_t rest = got.at(i);
                rest.StartNr = rest.rank = rest.result = 0;
                rest.isOOC = 0;
                QCOMPARE(bytesOf(rest), QByteArray(int(sizeof(rest)), '\0'));
            }
        });
    row("start number request", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            StarterRequestList request{101, 205, 999};
            p.sendStarterRequest(request, chief);
        },
        "StarterRequestReceived",
        [](const Events& e) { QCOMPARE(e.at(0).arg<StarterRequestList>(0), StarterRequestList({101, 205, 999})); });
    row("requested starter", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            StartErgebnisList_t requested = ergebnis(102, 3, 12000);
            p.sendRequestedStarter(&requested, "1er Frauen U19", chief);
        },
        "RequestedStarterReceived", [](const Events& e) {
            const NetStarterLong expected = NetStarterLong::fromErgebnis(ergebnis(102, 3, 12000), "1er Frauen U19");
            QCOMPARE(QByteArray(expected.Verband), QByteArray("SRB"));
            QCOMPARE(bytesOf(e.at(0).arg<NetStarterLong>(0)), bytesOf(expected));
        });
    row("pause", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendPause(true, chief); }, "PauseReceived",
        [](const Events& e) { QCOMPARE(e.at(0).arg<bool>(0), true); });
    row("training times", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) { p.sendTrainingsZeiten(2, trainingsData(3), chief); }, "TrainingsZeitenReceived",
        [](const Events& e) {
            // The first argument is a time taken while sending, so it cannot be known beforehand.
            // Both ends use the clock of the same machine: the stamp may not lie in the future and
            // may be at most 5 seconds old.
            const qint64 now = QDateTime::currentSecsSinceEpoch();
            const qint64 stamp = e.at(0).arg<qint64>(0);
            QVERIFY2(stamp <= now && stamp >= now - 5, qPrintable(QString::number(now - stamp)));
            QCOMPARE(e.at(0).arg<int>(1), 2);
            const TrainingsData got = e.at(0).arg<TrainingsData>(2);
            const TrainingsData sent = trainingsData(3);
            QCOMPARE(qint64(got.first), qint64(sent.first));
            QCOMPARE(qint64(got.second), qint64(sent.second));
            QCOMPARE(qint64(got.third), qint64(sent.third));
            QCOMPARE(got.entries.size(), 3);
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(qint64(got.entries.at(i).time), qint64(sent.entries.at(i).time));
                QCOMPARE(QByteArray(got.entries.at(i).name), QByteArray(sent.entries.at(i).name));
            }
        });
    // Both factors are sums of powers of two and have exact binary values, so the comparison is
    // not disturbed by rounding.
    row("factors", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) { p.sendFactorList({{1234, 1.5}, {2001, 0.75}}, chief); }, "FactorListReceived",
        [](const Events& e) {
            const FactorList got = e.at(0).arg<FactorList>(0);
            QCOMPARE(got.size(), 2);
            QCOMPARE(got.at(0).combinedID, 1234);
            QCOMPARE(got.at(0).factor, 1.5);
            QCOMPARE(got.at(1).combinedID, 2001);
            QCOMPARE(got.at(1).factor, 0.75);
        });
    // The call takes no destination; it follows from the start number. Here 150 reaches the
    // display of area 1, and the destinations table has 205 going to area 2 and 35 to area 0, so
    // the hundreds give the area.
    row("record notice", OfficeStation, DisplayStation,
        [](VeltoProtocol& p) { p.sendRecord(150, QStringLiteral("Weltrekord Müller")); }, "RecordReceived",
        [](const Events& e) {
            QCOMPARE(e.at(0).arg<int>(0), 150);
            QCOMPARE(e.at(0).arg<QString>(1), QStringLiteral("Weltrekord Müller"));
        });
    // To the displays of areas 2 and 3 too, which are not there.
    row("award ceremony", OfficeStation, DisplayStation, [](VeltoProtocol& p) { p.sendSiegerehrung(1234, 6); },
        "SiegerehrungReceived",
        [](const Events& e) {
            QCOMPARE(e.at(0).arg<int>(0), 1234);
            QCOMPARE(e.at(0).arg<int>(1), 6);
        },
        1, 3);

    // Requests to a chief judge.
    row("judgement request", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendRequestWertung(-2, chief); },
        "RequestWertungReceived", [](const Events& e) { QCOMPARE(e.at(0).arg<short>(0), short(-2)); });
    row("competition request", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendWettkampfRequest(chief); },
        "RequestWettkampfReceived", fromIs(office));
    row("results request", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendErgebnisListRequest(chief); },
        "RequestErgebnisListReceived", fromIs(office));
    row("qualification points", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            // 65535 is the largest value sixteen bits can hold; read back as a signed number it
            // would turn into -1.
            QualiList list{{1234, 1550}, {2001, 65535}};
            p.sendQualiList(list, chief);
        },
        "QualiListReceived", [](const Events& e) {
            const QualiList got = e.at(0).arg<QualiList>(0);
            QCOMPARE(got.size(), 2);
            QCOMPARE(int(got.at(0).combinedID), 1234);
            QCOMPARE(int(got.at(0).points), 1550);
            QCOMPARE(int(got.at(1).combinedID), 2001);
            QCOMPARE(int(got.at(1).points), 65535);
        });
    row("ready", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendReady(chief); }, "ReadyReceived",
        fromIs(office));

    // Jury and score-sheet data.
    row("competition", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            Competition c;
            c.date = QDate(2024, 5, 18);
            c.Ort = QStringLiteral("Möckmühl");
            c.Veranstalter = QStringLiteral("RV Adler");
            c.Name = QStringLiteral("Deutschland-Cup");
            c.ID = 7;
            p.sendWettkampf(c, chief);
        },
        "WettkampfReceived", [this](const Events& e) {
            const Competition got = e.at(0).arg<Competition>(0);
            QCOMPARE(got.date, QDate(2024, 5, 18));
            QCOMPARE(got.Ort, QStringLiteral("Möckmühl"));
            QCOMPARE(got.Veranstalter, QStringLiteral("RV Adler"));
            QCOMPARE(got.Name, QStringLiteral("Deutschland-Cup"));
            // The ID was sent as 7 and is not part of the message, so the receiver sees 0. The
            // receiving codec also keeps the competition, which the next line reads from the
            // chief's own codec.
            QCOMPARE(got.ID, 0);
            QCOMPARE(station(ChiefStation).codec->lastCompetition().Name, QStringLiteral("Deutschland-Cup"));
        });
    row("jury names", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            p.sendKampfrichter(QStringLiteral("Änne Ansager"), QStringLiteral("Sepp"), QStringLiteral("Otto"), chief);
        },
        "KampfrichterReceived", [](const Events& e) {
            QCOMPARE(e.at(0).arg<QString>(0), QStringLiteral("Änne Ansager"));
            QCOMPARE(e.at(0).arg<QString>(1), QStringLiteral("Sepp"));
            QCOMPARE(e.at(0).arg<QString>(2), QStringLiteral("Otto"));
            QCOMPARE(e.at(0).arg<VeltoAddress>(3), office);
        });
    // Announced with a network importer over the header.
    row("sheet header", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendStarter(*sheet(1), chief); },
        "StarterReceived", [this](const Events& e) {
            QVERIFY(log->has(QStringLiteral("VeltoProtocol::handleGerichtMsg VeltoStarter 205")));
            QCOMPARE(e.at(0).arg<int>(0), 205);
            QCOMPARE(e.at(0).arg<int>(1), 2006);
            QCOMPARE(e.at(0).arg<QString>(2), QStringLiteral("Anna Meier"));
            QCOMPARE(e.at(0).arg<QString>(3), QStringLiteral("RV Adler"));
            QCOMPARE(e.at(0).arg<QStringList>(4), QStringList{QStringLiteral("Anna Meier")});
        });
    row("current exercise", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendCurrentUebung(17, chief); },
        "CurrentUebungReceived", [](const Events& e) { QCOMPARE(e.at(0).arg<int>(0), 17); });
    row("sheet released", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendWbFreigeben(chief); },
        "WbFreigebenReceived");
    row("sheet closed", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendWbAbschliessen(chief); },
        "WbAbschliessenReceived");
    // To the Chief of the sender's own area.
    row("exercise judgement", DisplayStation, ChiefStation,
        [](VeltoProtocol& p) { p.sendUebungsWertung(sampleWertung(1), 5); }, "UebungsWertungReceived",
        [](const Events& e) {
            QCOMPARE(bytesOf(e.at(0).arg<NetUebungsWertung_t>(0)),
                     bytesOf(NetUebungsWertung_t::fromWertung(sampleWertung(1), 5)));
            QCOMPARE(e.at(0).arg<VeltoAddress>(1), display1);
        });
    row("whole judgement", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) { p.sendFullWertung(sampleWertung(2), chief); },
        "FullWertungReceived", [](const Events& e) { compareCarried(e.at(0).arg<Wertung_t>(0), sampleWertung(2), 0); });
    row("sheet response", ChiefStation, OfficeStation,
        [](VeltoProtocol& p) {
            Starter_t starter;
            std::memset(&starter, 0, sizeof(starter));
            // The value has its top bit set and four different bytes. As an int it is negative,
            // -1985229329, so a lost sign or swapped bytes would show up in the check.
            starter.Prufsumme = int(0x89ABCDEF);
            starter.ID = 205;
            starter.Diszi = 1;
            starter.AK = 3;
            p.sendStarterResponse(starter, QStringLiteral("Übung 1012b fehlt"), &office);
        },
        "StarterResponseReceived", [](const Events& e) {
            QCOMPARE(e.at(0).arg<int>(0), 205);
            QCOMPARE(e.at(0).arg<int>(1), int(0x89ABCDEF));
            QCOMPARE(QString::fromUtf8(e.at(0).arg<QByteArray>(2)), QStringLiteral("Übung 1012b fehlt"));
            QCOMPARE(e.at(0).arg<VeltoAddress>(3), chief1);
        });
    row("status request", OfficeStation, ChiefStation, [=](VeltoProtocol& p) { p.sendStatusRequest(chief); },
        "StatusRequestReceived", fromIs(office));

    // Data for the office.
    row("whole sheet", ChiefStation, OfficeStation, [this](VeltoProtocol& p) { p.sendWholeWertung(*sheet(4)); },
        "WholeWertungReceived", [this](const Events& e) {
            const Starter_t starter = e.at(0).arg<Starter_t>(0);
            Starter_t expected;
            // Starts from zero and fills only what the message carries; the byte comparison then
            // also demands that every other field of the received entry is empty.
            std::memset(&expected, 0, sizeof(expected));
            expected.StartNr = 205;
            expected.m_w = 2;
            expected.AK = 3;
            std::strcpy(expected.WbName, "Anna Meier");
            std::memcpy(expected.u, entry.u, sizeof(entry.u));
            QCOMPARE(bytesOf(starter), bytesOf(expected));
            const QList<Wertung_t> got = e.at(0).arg<QList<Wertung_t>>(1);
            // The sheet was sent with four judgements, but one message brings only the first three
            // to the office.
            QCOMPARE(got.size(), 3);
            for (int i = 0; i < 3; ++i) {
                compareCarried(got.at(i), sampleWertung(i), i + 1);
                // A failed comparison inside compareCarried returns from that function only, so
                // the loop has to stop itself.
                if (QTest::currentTestFailed())
                    return;
            }
            QCOMPARE(e.at(0).arg<VeltoAddress>(2), chief1);
        });
    row("names of all juries", ChiefStation, OfficeStation,
        [](VeltoProtocol& p) {
            p.sendAllKampfrichter(QStringLiteral("Otto"), QStringLiteral("A1"), QStringLiteral("S1"),
                                  QStringLiteral("A2"), QStringLiteral("S2"), QString(), QStringLiteral("S3"));
        },
        "KampfrichterReceived",
        [](const Events& e) {
            // One packet becomes one signal for each jury. Otto, the first name in the call, is
            // repeated as the third name every time, and the missing announcer of jury 3 arrives
            // as an empty string instead of dropping that jury.
            const QStringList expected[] = {{"A1", "S1", "Otto"}, {"A2", "S2", "Otto"}, {"", "S3", "Otto"}};
            for (int jury = 1; jury <= 3; ++jury) {
                const ProtocolEvents::Event& event = e.at(jury - 1);
                QCOMPARE(QStringList({event.arg<QString>(0), event.arg<QString>(1), event.arg<QString>(2)}),
                         expected[jury - 1]);
                // The reported address is not the plain chief1: its sub number holds the jury, 1
                // to 3, which is how a receiver tells the three signals apart.
                QCOMPARE(event.arg<VeltoAddress>(3), VeltoAddress(AppChief, 1, jury));
            }
        },
        3);
    row("text message", OfficeStation, ChiefStation,
        [=](VeltoProtocol& p) {
            NetTextMessage message;
            message.time = QTime(12, 34, 56);
            message.type = NetTextMessage::Critical;
            message.text = QStringLiteral("Fläche 1: <b>Pause</b>");
            p.sendTextMessage(message, chief1);
        },
        "TextMessageReceived", [](const Events& e) {
            const NetTextMessage got = e.at(0).arg<NetTextMessage>(0);
            QCOMPARE(got.time, QTime(12, 34, 56));
            QCOMPARE(got.type, 3);
            QCOMPARE(got.text, QStringLiteral("Fläche 1: <b>Pause</b>"));
        });
    row("warning text", ChiefStation, OfficeStation,
        [](VeltoProtocol& p) { p.sendTextMessage(QStringLiteral("Netz")); },
        "TextMessageReceived", [](const Events& e) {
            const NetTextMessage got = e.at(0).arg<NetTextMessage>(0);
            // This overload takes only the text. Time, type 2 and the office as destination are
            // filled in by the codec, so the time can only be checked against the clock.
            QVERIFY(qAbs(got.time.secsTo(QTime::currentTime())) <= 5);
            QCOMPARE(got.type, 2);
            QCOMPARE(got.text, QStringLiteral("Netz"));
            QCOMPARE(e.at(0).arg<VeltoAddress>(1), chief1);
        });
}

// Sends one row's message and follows it on both sides: first the sender's transport must finish
// with its packets, then the receiver's transport must have taken exactly one, and only then are
// the signals of the receiver's codec compared.
void TestVeltoProtocolSend::roundTrip()
{
    QFETCH(RoundTrip, trip);

    Station& sender = station(trip.from);
    Station& receiver = station(trip.to);
    const int endedBefore = sender.transport->ended.size();
    const int receivedBefore = receiver.transport->received.size();
    trip.send(*sender.codec);
    QTRY_COMPARE_WITH_TIMEOUT(sender.transport->ended.size(), endedBefore + trip.packets, 10000);
    // Only the first finished packet has to succeed. In the award ceremony row that is the one to
    // the display of area 1; the packets to areas 2 and 3 find no receiver and end later.
    QVERIFY(sender.transport->ended.at(endedBefore).success);
    QCOMPARE(receiver.transport->received.size(), receivedBefore + 1);

    const Events events = receiver.events->events;
    // This must stay ahead of the row's check. A wrong number of signals ends the test here, so
    // the checks may use e.at(0) without looking at the size.
    QCOMPARE(events.size(), trip.signal.isEmpty() ? 0 : trip.count);
    for (const ProtocolEvents::Event& event : events)
        QCOMPARE(event.signal, trip.signal);
    if (trip.check)
        trip.check(events);
}

// ---------------------------------------------------------------- destinations

void TestVeltoProtocolSend::destinations_data()
{
    // The last two columns run in parallel, one destination and one payload size for each packet
    // in sending order. Two empty lists mean that nothing may be sent.
    QTest::addColumn<StationId>("from");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QList<VeltoAddress>>("dests");
    QTest::addColumn<QList<int>>("sizes");

    const auto row = [](const char* name, StationId from, Send send, const QList<VeltoAddress>& dests,
                        const QList<int>& sizes) {
        QTest::newRow(name) << from << Action{std::move(send)} << dests << sizes;
    };
    const VeltoAddress chief2(AppChief, 2, 0);

    row("training times without destination", OfficeStation,
        [](VeltoProtocol& p) { p.sendTrainingsZeiten(1, trainingsData(3)); }, {VeltoAddress(AppRadedizorAdorev, 0, 0)},
        {28 + 3 * 64});
    // A message has 28 bytes plus 64 for each entry. Twenty entries would need 1308 bytes, but 988
    // is 28 + 15 * 64, so the message stops at 15 entries and no second one follows.
    row("training times, 20 entries", OfficeStation,
        [=](VeltoProtocol& p) { p.sendTrainingsZeiten(1, trainingsData(20), &chief2); }, {chief2}, {988});
    row("record of 205", OfficeStation, [](VeltoProtocol& p) { p.sendRecord(205, QStringLiteral("Rekord")); },
        {VeltoAddress(AppAnzeige, 2, 0)}, {68});
    row("record of 35", OfficeStation, [](VeltoProtocol& p) { p.sendRecord(35, QStringLiteral("Rekord")); },
        {VeltoAddress(AppAnzeige, 0, 0)}, {68});
    row("award ceremony", OfficeStation, [](VeltoProtocol& p) { p.sendSiegerehrung(1234, 0); },
        {VeltoAddress(AppAnzeige, 1, 0), VeltoAddress(AppAnzeige, 2, 0), VeltoAddress(AppAnzeige, 3, 0)}, {8, 8, 8});
    row("whole sheet of four judgements", ChiefStation, [this](VeltoProtocol& p) { p.sendWholeWertung(*sheet(4)); },
        {office}, {1016});
    row("names of all juries", ChiefStation,
        [](VeltoProtocol& p) { p.sendAllKampfrichter("O", "A1", "S1", "A2", "S2", "A3", "S3"); }, {office}, {292});
    row("warning text", ChiefStation, [](VeltoProtocol& p) { p.sendTextMessage(QStringLiteral("Netz")); }, {office},
        {4 + 4 + 5});
    // The sender's area picks the Chief: the office has area 0 and so reaches Chief 0, while the
    // display in the next row reaches Chief 1.
    row("exercise judgement from the office", OfficeStation,
        [](VeltoProtocol& p) { p.sendUebungsWertung(sampleWertung(0), 1); }, {VeltoAddress(AppChief, 0, 0)}, {32});
    row("exercise judgement from a display of area 1", DisplayStation,
        [](VeltoProtocol& p) { p.sendUebungsWertung(sampleWertung(0), 1); }, {chief1}, {32});
    row("clock without destination", DisplayStation, [](VeltoProtocol& p) { p.sendStartClock(5); }, {chief1}, {6});
    row("requested starter", OfficeStation,
        [](VeltoProtocol& p) {
            StartErgebnisList_t requested = ergebnis(102, 3, 12000);
            p.sendRequestedStarter(&requested, nullptr, &display1);
        },
        {display1}, {180});
    // A null entry sends nothing at all. The row still ends promptly because sentBy waits for its
    // marker and not for a packet of the action.
    row("requested starter without entry", OfficeStation,
        [](VeltoProtocol& p) { p.sendRequestedStarter(nullptr, "1er", &display1); }, {}, {});
}

void TestVeltoProtocolSend::destinations()
{
    QFETCH(StationId, from);
    QFETCH(Action, action);
    QFETCH(QList<VeltoAddress>, dests);
    QFETCH(QList<int>, sizes);

    QList<Packet> packets;
    QVERIFY(sentBy(from, action.run, packets));
    QList<VeltoAddress> gotDests;
    QList<int> gotSizes;
    for (const Packet& packet : packets) {
        gotDests.append(packet.dest);
        gotSizes.append(packet.payload.size());
    }
    QCOMPARE(gotDests, dests);
    QCOMPARE(gotSizes, sizes);
}

// ---------------------------------------------------------------- results list

void TestVeltoProtocolSend::resultsList_data()
{
    // A message has 4 bytes plus 8 for each start number and holds at most 127 of them: 4 + 127 *
    // 8 = 1020. So 300 entries split into 127, 127 and 46, the last with 372 bytes. 254 entries
    // fill two messages exactly and bring no empty third, and 128 leave one entry for a message of
    // 12 bytes. With nothing to list, one message of 4 bytes still goes out.
    QTest::addColumn<QList<int>>("numbers");   // 0 or less: a header or pause
    QTest::addColumn<int>("nullAt");           // an empty entry pointer there, -1: none
    QTest::addColumn<QList<int>>("sizes");
    // The position the list must stand at after sending. Headers count although they are not sent:
    // 1 + 10 + 2 + 10 gives 23 for the last row, with only 20 entries on the wire. A null pointer
    // stops the walk before it is counted.
    QTest::addColumn<int>("walked");

    QTest::newRow("300 entries") << range(101, 300) << -1 << QList<int>{1020, 1020, 372} << 300;
    QTest::newRow("254 entries") << range(101, 254) << -1 << QList<int>{1020, 1020} << 254;
    QTest::newRow("128 entries") << range(101, 128) << -1 << QList<int>{1020, 12} << 128;
    QTest::newRow("headers and pauses only") << QList<int>{0, 0, -1, 0} << -1 << QList<int>{4} << 4;
    QTest::newRow("empty") << QList<int>() << -1 << QList<int>{4} << 0;
    QTest::newRow("first pointer empty") << range(101, 3) << 0 << QList<int>{4} << 0;
    QTest::newRow("empty pointer ends it") << range(101, 10) << 5 << QList<int>{44} << 5;
    QTest::newRow("headers between") << QList<int>{0} + range(101, 10) + QList<int>{-5, 0} + range(201, 10) << -1
                                     << QList<int>{164} << 23;
}

void TestVeltoProtocolSend::resultsList()
{
    QFETCH(QList<int>, numbers);
    QFETCH(int, nullAt);
    QFETCH(QList<int>, sizes);
    QFETCH(int, walked);

    StartErgebnisList list;
    fillList(list, numbers, nullAt);
    // A leftover position from earlier use. Sending has to start at the front regardless, and the
    // comparison below then finds the number of entries walked.
    list.current = 77;
    QList<Packet> packets;
    QVERIFY(sentBy(OfficeStation, [&](VeltoProtocol& p) { p.sendErgebnisList(list, &display1); }, packets));
    QCOMPARE(list.current, walked);

    QList<int> expected;
    // Repeats the sender's rule on the plain numbers: stop at the null pointer and leave out
    // everything that is 0 or less.
    for (int i = 0; i < numbers.size() && (nullAt < 0 || i < nullAt); ++i) {
        if (numbers.at(i) > 0)
            expected.append(numbers.at(i));
    }
    QList<int> gotSizes;
    QList<int> sent;
    for (const Packet& packet : packets) {
        QCOMPARE(packet.dest, display1);
        QCOMPARE(packet.payload.left(2), QByteArray("\x02\x05", 2));
        gotSizes.append(packet.payload.size());
        const WireBytes bytes(packet.payload);
        // Entries start behind the 4 leading bytes and take 8 each, with the start number as a
        // big-endian 16-bit value at the front. A payload of 12 bytes gives one pass, one of 4
        // bytes gives none.
        for (int at = 4; at + 8 <= packet.payload.size(); at += 8)
            sent.append(bytes.getBe16(at));
    }
    QCOMPARE(gotSizes, sizes);
    QCOMPARE(sent, expected);

    // Each message is a list of its own at the display.
    const Events lists = station(DisplayStation).events->of(QStringLiteral("ErgebnisListReceived"));
    // An empty message counts too: it must raise the signal with an empty list, so that a display
    // can clear what it shows.
    QCOMPARE(lists.size(), sizes.size());
    QList<int> received;
    for (const ProtocolEvents::Event& event : lists) {
        for (const StartErgebnisList_t& entry : event.arg<QList<StartErgebnisList_t>>(0))
            received.append(entry.StartNr);
    }
    QCOMPARE(received, expected);
}

// ---------------------------------------------------------------- queue notice

// A Chief that never acknowledges keeps the office's send queue full; the
// transport's notice goes to the office address behind the stuck packet and
// arrives at the office's own codec as a warning.
void TestVeltoProtocolSend::queueNoticeReachesTheOffice()
{
    Station& s = station(OfficeStation);
    FakePeer::Options options;
    options.hostName = "SILENT";
    options.address = VeltoAddress(AppChief, 3, 0);
    FakePeer silent(options);
    silent.setAckWithheld(true);
    // Both sides must know each other before anything is sent. Otherwise the packet might not go
    // to the silent Chief at all and would not block the queue.
    QTRY_VERIFY(stationOf(*s.io, "SILENT") && silent.knows(office));

    const VeltoAddress chief3(AppChief, 3, 0);
    s.codec->sendReady(&chief3);
    // The checks are called directly, one after the other, so the queue looks full for long enough
    // without real waiting. The packet sent above is still unacknowledged all this time.
    for (int tick = 0; tick < 20; ++tick)
        s.io->checkAlive();
    const QString notice =
        QStringLiteral("Es scheint Probleme mit dem Netzwerk zu geben.<br><b>Die Sendequeue ist permanent voll!</b>");
    QVERIFY(s.transport->textMessages.contains(notice));

    // Evaluated anew on each poll. It asks for the text and for the office as sender, so other
    // messages arriving at this codec do not count.
    const auto warnings = [&] {
        QList<NetTextMessage> found;
        for (const ProtocolEvents::Event& event : s.events->of(QStringLiteral("TextMessageReceived"))) {
            const NetTextMessage message = event.arg<NetTextMessage>(0);
            if (message.text == notice && event.arg<VeltoAddress>(1) == office)
                found.append(message);
        }
        return found;
    };
    // The notice waits in the queue behind the packet that is never acknowledged and can only
    // arrive once the transport has given that one up, hence the long limit. Twenty checks must
    // have led to a single notice.
    QTRY_COMPARE_WITH_TIMEOUT(warnings().size(), 1, 10000);
    QCOMPARE(warnings().first().type, int(NetTextMessage::Warning));
    // The tolerance is as wide as the wait above, because the message may carry the time at which
    // it was queued.
    QVERIFY(qAbs(warnings().first().time.secsTo(QTime::currentTime())) <= 10);
}

JORV_TEST_MAIN(TestVeltoProtocolSend)

} // namespace tst_veltoprotocolsend
#include "tst_veltoprotocolsend.moc"
