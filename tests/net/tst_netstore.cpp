// The display store: next and requested starters merged by start number,
// scores and results lists taken by state, factors replaced as a whole, the
// ranked lists per discipline and area, and, over the real transport from a
// fake Chief, the one starter request per results list to its sender with
// the flood limit.
#include "fakepeer.h"
#include "lanfixture.h"
#include "net/netstore.h"
#include "net/veltoprotocol.h"
#include "testbodies.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <cstring>
#include <memory>

namespace tst_netstore {

namespace {

// The Chief is the sender in the direct calls and also the address of the fake peer in the network
// tests, so a request the store sends back to its sender arrives at that peer.
const VeltoAddress chief1(AppChief, 1, 0);
// Has to match the type and area that startNetwork() gives the transport: the fake Chief waits for
// this address and sends its payloads to it.
const VeltoAddress display1(AppAnzeige, 1, 0);

// Builds the long starter record with fixed points, club, federation and nation, so a test passes
// only what it varies. The fixed 12000 points are what nextStarterMerge() later finds as the
// declared value.
NetStarterLong starterLong(int startNr, const char* name, int combinedId = 0, const char* diszi = "",
                           int state = 0)
{
    NetStarterLong s;
    // The record is a plain struct, so a field not set below would hold an indeterminate value
    // without this. qstrncpy cuts a text that is too long and still terminates it.
    std::memset(&s, 0, sizeof(s));
    s.StartNr = quint16(startNr);
    s.state = quint8(state);
    s.points = 12000;
    qstrncpy(s.name, name, sizeof(s.name));
    qstrncpy(s.club, "RV Adler", sizeof(s.club));
    qstrncpy(s.diszi, diszi, sizeof(s.diszi));
    s.combinedID = quint32(combinedId);
    qstrncpy(s.Verband, "BDR", sizeof(s.Verband));
    qstrncpy(s.Nation, "GER", sizeof(s.Nation));
    return s;
}

// The short record carries no texts here: the store has to find the starter by number alone.
NetStarter score(int startNr, int state, int points)
{
    NetStarter s;
    std::memset(&s, 0, sizeof(s));
    s.StartNr = quint16(startNr);
    s.state = quint8(state);
    s.points = quint32(points);
    return s;
}

struct Result
{
    // One row of a results list. The result field holds either points or one of the ERGEBNIS_
    // codes, which the store turns into a state instead of storing it as points.
    int startNr;
    int place;
    int result;
    bool ooc;
};

// A received results list (the list owns its entries).
void resultsList(StartErgebnisList& list, const QList<Result>& results)
{
    list.autoDelete = true;
    for (const Result& r : results) {
        auto* entry = new StartErgebnisList_t;
        std::memset(entry, 0, sizeof(*entry));
        entry->StartNr = r.startNr;
        entry->rank = r.place;
        entry->result = r.result;
        entry->isOOC = r.ooc ? 1 : 0;
        list.append(entry);
    }
}

void receiveResults(NetStore& store, const QList<Result>& results)
{
    // The list and its entries live only for this call, so the tests rely on the store having
    // taken over the values by the time it returns.
    StartErgebnisList list;
    resultsList(list, results);
    store.ErgebnisListReceived(list, chief1);
}

// Enters a starter with state 0, which the store keeps as 7, not judged. The name is the same for
// every number, so a different name in an entry proves that a later record was merged.
void announce(NetStore& store, int startNr, int combinedId, const char* diszi = "")
{
    const NetStarterLong s = starterLong(startNr, "Anna Alt", combinedId, diszi);
    store.NextStarterReceived(&s, chief1);
}

// The entry of the start number as the store lists it.
ACStartResult entryOf(NetStore& store, int startNr)
{
    QString title;
    ACStartResultlist list;
    // Discipline -1, area 0 and false for finished only switch off every filter, so each stored
    // starter can be found. An unknown number gives a default entry; tests that must tell absence
    // from empty values ask indexOfStarter() instead.
    store.fillResultlist(title, list, -1, 0, false);
    for (const ACStartResult& entry : qAsConst(list.entries)) {
        if (entry.startNumber == startNr)
            return entry;
    }
    return ACStartResult();
}

// Keeps the order of the list, so comparing the numbers checks the ranking as well as the
// selection.
QList<int> startNumbers(const ACStartResultlist& list)
{
    QList<int> numbers;
    for (const ACStartResult& entry : list.entries)
        numbers << entry.startNumber;
    return numbers;
}

using TestBodies::be16;
using TestBodies::message;

// Each row carries points and not a code, so a known starter named here is finished once the store
// has taken the list. An unknown one is a reason for a request.
QByteArray ergebnisMessage(const QList<int>& numbers)
{
    QByteArray body;
    for (int nr : numbers)
        body += TestBodies::ergebnis(quint16(nr), 1, 10000);
    return message(AnzeigeMsg, VeltoErgebnisList, body);
}

} // namespace

// The slots up to starterListAndRotation() call a store without codec directly and need no
// network. The last two send real messages through a Network. Qt Test runs a slot once for each
// row of the _data slot of the same name.
class TestNetStore : public QObject
{
    Q_OBJECT

private slots:
    void nextStarterMerge();
    void disciplineTitles();
    void scores_data();
    void scores();
    void resultCodes_data();
    void resultCodes();
    void factors();
    void withFactor_data();
    void withFactor();
    void resultlistFilters_data();
    void resultlistFilters();
    void factorResultlist();
    void starterListAndRotation();
    void requestsToTheSender();
    void floodLimit();

private:
    // A display of area 1 with its codec and store, and a Chief of area 1
    // played by the test.
    struct Network
    {
        // The order of the members matters: they are destroyed from the last to the first, so the
        // spy and the store go before the codec the store was given, and the codec before its
        // transport.
        std::unique_ptr<VeltoNetIo> io;
        std::unique_ptr<VeltoProtocol> codec;
        std::unique_ptr<NetStore> store;
        std::unique_ptr<FakePeer> chief;
        std::unique_ptr<QSignalSpy> finished;
        // The store's clock reads this field through a reference, so a test lets time pass by
        // adding seconds and never has to wait.
        time_t now = 1700000000;
    };
    // False when the two sides have not found each other in time; the other helpers use the
    // pointers set here and must not be called before.
    bool startNetwork(Network& net);
    // The Chief sends the payload; true once the store has taken it (when
    // finishedBy it emits disziFinished).
    bool fromChief(Network& net, const QByteArray& payload, bool finishedBy = true);
    // The starter requests the Chief received since the last call.
    QList<QByteArray> requestsSince(Network& net);

    // Index into the Chief's deliveries up to which requests have been collected. It belongs to
    // the test object and outlives a Network, so startNetwork() sets it back to 0.
    int requestsSeen = 0;
};

void TestNetStore::nextStarterMerge()
{
    DebugLog log;
    NetStore store(nullptr);
    announce(store, 101, 0);
    // Place, result and the out of competition mark come from the results list alone. The second
    // starter record below replaces name, club and state and must leave these three as they are.
    receiveResults(store, {{101, 3, 12345, true}});

    NetStarterLong again = starterLong(101, "Anna Neu", 0, "", 6);
    qstrncpy(again.club, "RSV Blitz", sizeof(again.club));
    store.NextStarterReceived(&again, chief1);
    ACStartResult entry = entryOf(store, 101);
    QCOMPARE(entry.sheetName, QStringLiteral("Anna Neu"));
    QCOMPARE(entry.clubs, QStringList{QStringLiteral("RSV Blitz")});
    QCOMPARE(entry.federations, QStringList{QStringLiteral("BDR")});
    QCOMPARE(entry.nations, QStringList{QStringLiteral("GER")});
    QCOMPARE(entry.declared, 12000);
    QCOMPARE(entry.state, 6);
    QVERIFY(entry.outOfCompetition);
    QCOMPARE(entry.place, 3);
    QCOMPARE(entry.result, 12345);
    // The mark is kept per start number, and a number the store does not know answers false.
    QVERIFY(store.isOOC(101));
    QVERIFY(!store.isOOC(102));
    // The second record for 101 was merged into the first entry, which keeps its index.
    QCOMPARE(store.indexOfStarter(101), 0);
    // Two starter records for 101 have arrived by now, one log line for each. The count has to be
    // taken before the next record is delivered.
    QVERIFY(log.lines().filter(QStringLiteral("ACStartResult: StartNr: 101")).size() == 2);

    // A state other than certificate or absence is not judged yet.
    const NetStarterLong running = starterLong(101, "Anna Neu", 0, "", 4);
    store.NextStarterReceived(&running, chief1);
    // In a starter record the 4 becomes 7 and also replaces the 6 stored before; in a score record
    // the same 4 is taken as final, see scores().
    QCOMPARE(entryOf(store, 101).state, 7);

    // No starter, no record: nothing changes.
    const NetStarterLong none = starterLong(999, "Niemand");
    store.NextStarterReceived(&none, chief1);
    store.NextStarterReceived(nullptr, chief1);
    QCOMPARE(store.indexOfStarter(999), -1);
    QCOMPARE(entryOf(store, 101).sheetName, QStringLiteral("Anna Neu"));
}

void TestNetStore::disciplineTitles()
{
    DebugLog log;
    NetStore store(nullptr);
    // -1 selects all disciplines and has its title even in an empty store, while an id that was
    // never announced gives an empty string.
    QCOMPARE(store.getDisziName(-1), QStringLiteral("all"));
    QCOMPARE(store.getDisziName(57), QString());

    // The low byte set: the id and its title are taken, the first title stays.
    announce(store, 101, 57, "1er Frauen U19");
    announce(store, 102, 57, "anders");
    QCOMPARE(store.getDisziName(57), QStringLiteral("1er Frauen U19"));
    // The entry of 102 shows the title kept for its id, not the text its own record carried.
    QCOMPARE(entryOf(store, 102).combinedId, 57);
    QCOMPARE(entryOf(store, 102).disciplineTitle, QStringLiteral("1er Frauen U19"));
    QVERIFY(log.has(QStringLiteral("valid combined Diszi ==> valid Obman version")));
    QVERIFY(log.has(QStringLiteral("new Diszi: 57 1er Frauen U19")));

    // An older sender's id without low byte is not taken.
    announce(store, 103, 0x3900, "2er Offen");
    // 57 is 0x39, so 0x3900 is the same number in the high byte with a low byte of 0. The entry
    // shows discipline 0 without a title, and no title is stored under the refused id.
    QCOMPARE(entryOf(store, 103).combinedId, 0);
    QCOMPARE(entryOf(store, 103).disciplineTitle, QString());
    QCOMPARE(store.getDisziName(0x3900), QString());
    QCOMPARE(store.getDisziName(-1), QStringLiteral("all"));
}

void TestNetStore::scores_data()
{
    QTest::addColumn<int>("startNr");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("expectedState");
    QTest::addColumn<int>("expectedResult");
    // Only the final score replaces the 777 of the results list by 11050. Certificate and absence
    // change the state and leave the result, and a running score leaves both, so the state stays
    // 7.
    QTest::newRow("final") << 101 << 4 << 4 << 11050;
    QTest::newRow("medical certificate") << 101 << 5 << 5 << 777;
    QTest::newRow("absent") << 101 << 6 << 6 << 777;
    QTest::newRow("running") << 101 << 1 << 7 << 777;
    QTest::newRow("unknown start number") << 102 << 4 << 7 << 777;
}

void TestNetStore::scores()
{
    QFETCH(int, startNr);
    QFETCH(int, state);
    QFETCH(int, expectedState);
    QFETCH(int, expectedResult);
    NetStore store(nullptr);
    announce(store, 101, 0);
    receiveResults(store, {{101, 0, 777, false}});
    // The results list with 777 points has made 101 final. This record with state 0 puts it back
    // to 7 but keeps the 777, so the final row can show the step from 7 to 4.
    const NetStarterLong fresh = starterLong(101, "Anna Alt");
    store.NextStarterReceived(&fresh, chief1);

    const NetStarter s = score(startNr, state, 11050);
    store.AnzeigeWertungReceived(&s, chief1);
    // A null record is ignored; coming after the real score, it would show in the checks below if
    // it changed anything.
    store.AnzeigeWertungReceived(nullptr, chief1);
    QCOMPARE(entryOf(store, 101).state, expectedState);
    QCOMPARE(entryOf(store, 101).result, expectedResult);
    // A score does not create an entry: 102 stays unknown in every row, also when the score was
    // for 102.
    QCOMPARE(store.indexOfStarter(102), -1);
}

void TestNetStore::resultCodes_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("storedResult");
    // The first list gave place 4 and 500 points. Points replace both, absence and certificate
    // replace only the place, and a row without result keeps both and sets the state back to 7.
    QTest::newRow("points") << 15025 << 4 << 2 << 15025;
    QTest::newRow("absent") << int(ERGEBNIS_ABSENT) << 6 << 2 << 500;
    QTest::newRow("medical certificate") << int(ERGEBNIS_ATTEST) << 5 << 2 << 500;
    QTest::newRow("no result") << int(ERGEBNIS_NO_RESULT) << 7 << 4 << 500;
}

void TestNetStore::resultCodes()
{
    QFETCH(int, result);
    QFETCH(int, state);
    QFETCH(int, place);
    QFETCH(int, storedResult);
    NetStore store(nullptr);
    announce(store, 101, 0);
    // Makes 101 final with known values first, so each field afterwards tells whether the second
    // list replaced it or left it alone.
    receiveResults(store, {{101, 4, 500, false}});
    receiveResults(store, {{101, 2, result, true}});
    const ACStartResult entry = entryOf(store, 101);
    QCOMPARE(entry.state, state);
    QCOMPARE(entry.place, place);
    QCOMPARE(entry.result, storedResult);
    // The mark is taken from the second list in every row, even from the one without a result.
    QVERIFY(entry.outOfCompetition);
}

void TestNetStore::factors()
{
    DebugLog log;
    NetStore store(nullptr);
    QVERIFY(!store.hasFactors());
    // 49 appears twice and the later pair wins, so its factor is 1.5 and not 1.2.
    FactorList first{{49, 1.2}, {50, 0.8}, {49, 1.5}};
    store.FactorListReceived(first, chief1);
    QVERIFY(store.hasFactors());
    QCOMPARE(store.getFactor(49), 1.5);
    QCOMPARE(store.getFactor(50), 0.8);

    // The new list replaces the old one instead of being merged: 50 is gone and falls back to the
    // neutral factor 1.0.
    FactorList later{{49, 1.1}};
    store.FactorListReceived(later, chief1);
    QCOMPARE(store.getFactor(49), 1.1);
    QCOMPARE(store.getFactor(50), 1.0);
    QVERIFY(log.has(QStringLiteral("NetStore::getFactor(50) --> 1.000")));
    QVERIFY(log.has(QStringLiteral("NetStore::getFactor(49) --> 1.100")));

    // An empty list is a valid message and removes all factors.
    FactorList none;
    store.FactorListReceived(none, chief1);
    QVERIFY(!store.hasFactors());
}

void TestNetStore::withFactor_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    // Halves go to the even neighbour: 50.5 gives 50, 51.5 gives 52, 12502.5 gives 12502 and 12.5
    // gives 12. Rounding every half up would fail three of these four rows. 0.5 and 1.25 are exact
    // in binary, so the products really lie on the half.
    QTest::newRow("101 half, down to even") << 0.5 << 101 << 50;
    QTest::newRow("103 half, up to even") << 0.5 << 103 << 52;
    QTest::newRow("factor 1.25") << 1.25 << 10002 << 12502;
    QTest::newRow("factor 1.25, half") << 1.25 << 10 << 12;
    QTest::newRow("no factor") << 0.0 << 12345 << 12345;
}

void TestNetStore::withFactor()
{
    QFETCH(double, factor);
    QFETCH(int, value);
    QFETCH(int, expected);
    NetStore store(nullptr);
    FactorList list;
    // A factor of 0 in the table means that an empty list is sent; the value must then come back
    // unchanged.
    if (factor > 0)
        list.append({57, factor});
    store.FactorListReceived(list, chief1);
    QCOMPARE(store.withFactor(value, 57), expected);
}

void TestNetStore::resultlistFilters_data()
{
    QTest::addColumn<int>("combinedId");
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("onlyFinished");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<bool>("allDone");
    QTest::addColumn<QString>("title");
    // 101 and 102 final in 57 (102 ahead), 103 not judged in 57, 201 absent
    // in 57, 202 final in 58.
    QTest::newRow("discipline, all areas") << 57 << 0 << false << QList<int>{102, 101, 103, 201} << false
                                           << "1er Frauen";
    // Absence counts as finished, so 201 stays and only 103 drops out. The return value still is
    // false: it speaks of all starters the discipline and area select, also of those left out of
    // the list.
    QTest::newRow("discipline, finished") << 57 << -1 << true << QList<int>{102, 101, 201} << false
                                          << "1er Frauen";
    // The hundreds of the start number give the area, so 201 belongs to area 2. Without 103 nobody
    // is open there and the return value is true.
    QTest::newRow("discipline, area 2") << 57 << 2 << false << QList<int>{201} << true << "1er Frauen";
    QTest::newRow("other discipline") << 58 << 0 << false << QList<int>{202} << true << "2er Offen";
    QTest::newRow("all disciplines, area 1") << -1 << 1 << false << QList<int>{102, 101, 103} << false << "all";
    // With nobody selected nobody is open, so the return value is true for an empty list; the
    // title is empty because 59 was never announced.
    QTest::newRow("nothing matches") << 59 << 0 << false << QList<int>{} << true << "";
}

void TestNetStore::resultlistFilters()
{
    QFETCH(int, combinedId);
    QFETCH(int, area);
    QFETCH(bool, onlyFinished);
    QFETCH(QList<int>, numbers);
    QFETCH(bool, allDone);
    QFETCH(QString, title);
    NetStore store(nullptr);
    for (int nr : {101, 102, 103, 201})
        announce(store, nr, 57, "1er Frauen");
    announce(store, 202, 58, "2er Offen");
    // 103 is missing from this list and therefore stays not judged. 101 is announced before 102
    // but placed behind it, so the order of arrival cannot pass for the ranking.
    receiveResults(store, {{101, 2, 9000, false}, {102, 1, 9500, false}, {201, 0, ERGEBNIS_ABSENT, false},
                           {202, 1, 8000, false}});

    QString got;
    ACStartResultlist list;
    // A leftover entry from an earlier use: the store has to clear the list before filling it, or
    // the number 0 would show up in the comparison.
    list.entries.append(ACStartResult());
    QCOMPARE(store.fillResultlist(got, list, combinedId, area, onlyFinished), allDone);
    QCOMPARE(startNumbers(list), numbers);
    QCOMPARE(got, title);
}

void TestNetStore::factorResultlist()
{
    NetStore store(nullptr);
    announce(store, 101, 57, "1er Frauen");
    announce(store, 102, 58, "2er Offen");
    announce(store, 103, 58, "2er Offen");
    announce(store, 104, 58, "2er Offen");
    receiveResults(store, {{101, 1, 10000, false}, {102, 1, 9000, false}, {103, 2, 8000, false}});
    // Only 58 has a factor. 102 gets 9000 * 1.25 = 11250 and 103 gets 8000 * 1.25 = 10000, while
    // 101 in 57 keeps its 10000 and so ties with 103.
    FactorList factors{{58, 1.25}};
    store.FactorListReceived(factors, chief1);

    QString title;
    ACStartResultlist list;
    // 104 has no result yet, so the return value is false, and with true for finished only it does
    // not appear in the list.
    QVERIFY(!store.fillFactorResultlist(title, list, true));
    QCOMPARE(title, QStringLiteral("Ergebnis mit Faktoren"));
    // 102 with 112,50 before 101 with 100,00 and 103 with 100,00.
    QCOMPARE(startNumbers(list), (QList<int>{102, 101, 103}));
    QCOMPARE(list.entries.at(0).result, 11250);
    QCOMPARE(list.entries.at(0).place, 1);
    QCOMPARE(list.entries.at(1).place, 2);
    // Equal results share a place: 101 and 103 both have 10000 and both get 2.
    QCOMPARE(list.entries.at(2).place, 2);
    // The list mixes disciplines, so its entries carry the id 0 and not the one of their starter.
    for (const ACStartResult& entry : qAsConst(list.entries))
        QCOMPARE(entry.combinedId, 0);
    // The stored results stay.
    QCOMPARE(entryOf(store, 102).result, 9000);
}

void TestNetStore::starterListAndRotation()
{
    NetStore store(nullptr);
    QString title;
    ACStartResultlist list;
    // Without starters there is no discipline to show, and the return value says so.
    QVERIFY(!store.fillNextDiszi(title, list, 1, false));
    // Announced out of order, so the ascending numbers below must come from the store's sorting.
    for (int nr : {203, 102, 201})
        announce(store, nr, 57, "1er Frauen");
    announce(store, 105, 58, "2er Offen");
    announce(store, 106, 59, "4er Offen");

    store.fillStarterList(list, 2);
    QCOMPARE(startNumbers(list), (QList<int>{201, 203}));
    // The same list object is filled again: what area 2 left in it must be replaced, not extended.
    // Area 0 takes the starters of all areas.
    store.fillStarterList(list, 0);
    QCOMPARE(startNumbers(list), (QList<int>{102, 105, 106, 201, 203}));

    // Area 2 has starters of 57 only: every turn comes back to it; area 1
    // goes round its three disciplines.
    QVERIFY(!store.fillNextDiszi(title, list, 4, false));
    // Here -1 does not stand for all areas as it does in fillResultlist(): it finds nothing
    // although starters exist.
    QVERIFY(!store.fillNextDiszi(title, list, -1, false));
    for (int turn = 0; turn < 3; ++turn) {
        store.fillNextDiszi(title, list, 2, false);
        QCOMPARE(title, QStringLiteral("1er Frauen"));
        QCOMPARE(startNumbers(list), (QList<int>{201, 203}));
    }
    QStringList titles;
    for (int turn = 0; turn < 3; ++turn) {
        store.fillNextDiszi(title, list, 1, false);
        // Each of the three disciplines has exactly one starter in area 1: 102, 105 and 106.
        QCOMPARE(list.entries.size(), 1);
        titles << title;
    }
    // The test does not fix which discipline comes first. Sorted, the titles still prove that
    // three turns show each discipline once and none twice.
    titles.sort();
    QCOMPARE(titles, (QStringList{"1er Frauen", "2er Offen", "4er Offen"}));
}

// ---------------------------------------------------------------- network

bool TestNetStore::startNetwork(Network& net)
{
    TransportOptions options;
    options.hostName = QStringLiteral("ANZEIGE1");
    options.type = AppAnzeige;
    options.area = 1;
    net.io = makeTransport(options);
    net.codec = std::make_unique<VeltoProtocol>(net.io.get());
    net.store = std::make_unique<NetStore>(net.codec.get());
    // The lambda holds a reference to the Network, which therefore must stay in place and outlive
    // the store.
    net.store->setTimeSource([&net] { return net.now; });
    // The spy is connected before the Chief can send anything, so no signal is missed.
    net.finished = std::make_unique<QSignalSpy>(net.store.get(), &NetStore::disziFinished);
    FakePeer::Options peerOptions;
    peerOptions.hostName = "CHIEF1";
    peerOptions.address = chief1;
    net.chief = std::make_unique<FakePeer>(peerOptions);
    net.chief->setDelay(0);
    requestsSeen = 0;
    // Both directions are needed: the display must list the Chief to answer it, and the Chief must
    // know the display's address before fromChief() can reach it.
    return QTest::qWaitFor([&] { return stationOf(*net.io, "CHIEF1") && net.chief->knows(display1); }, 10000);
}

bool TestNetStore::fromChief(Network& net, const QByteArray& payload, bool finishedBy)
{
    // Both counts are taken before sending, since the wait looks for growth. Absolute numbers
    // would not do, because tests remove signals from the spy with takeLast().
    const int before = net.finished->count();
    const int delivered = net.chief->outcomes.size();
    net.chief->send(payload, display1);
    if (finishedBy)
        return QTest::qWaitFor([&] { return net.finished->count() > before; }, 5000);
    return QTest::qWaitFor([&] { return net.chief->outcomes.size() > delivered; }, 5000);
}

QList<QByteArray> TestNetStore::requestsSince(Network& net)
{
    // A marker from the display: what it sent before has arrived then.
    const int before = net.chief->deliveries.size();
    net.codec->sendReady(&chief1);
    const auto isReady = [](const FakePeer::Delivery& d) {
        return d.payload.size() >= 2 && d.payload.at(0) == ObmannMsg && d.payload.at(1) == VeltoReady;
    };
    // The search starts at the deliveries present before the marker was sent, so the marker of an
    // earlier call cannot be taken for this one.
    const bool marked = QTest::qWaitFor([&] {
        for (int i = before; i < net.chief->deliveries.size(); ++i) {
            if (isReady(net.chief->deliveries.at(i)))
                return true;
        }
        return false;
    }, 5000);
    // Without the marker no count holds: a list no case expects.
    QList<QByteArray> requests;
    if (!marked)
        requests.append("marker lost");
    // Starts at the end of the previous call and not at the marker search: a request may already
    // have arrived while fromChief() was waiting.
    for (int i = requestsSeen; i < net.chief->deliveries.size(); ++i) {
        const FakePeer::Delivery& d = net.chief->deliveries.at(i);
        if (d.payload.size() >= 2 && d.payload.at(0) == AnzeigeMsg && d.payload.at(1) == VeltoStarterRequest)
            requests.append(d.payload);
    }
    requestsSeen = net.chief->deliveries.size();
    return requests;
}

void TestNetStore::requestsToTheSender()
{
    REQUIRE_PRIVATE_NETWORK();
    DebugLog log;
    Network net;
    QVERIFY(startNetwork(net));

    // Only unknown start numbers: one request with all of them, and the
    // discipline 0 (no title without rules) counts as finished.
    QVERIFY(fromChief(net, ergebnisMessage({101, 102, 205})));
    QCOMPARE(requestsSince(net),
             QList<QByteArray>{message(AnzeigeMsg, VeltoStarterRequest, be16(101) + be16(102) + be16(205))});
    // Taking the signal out brings the count back to 0, which the check for a missing signal
    // further down relies on.
    QCOMPARE(net.finished->takeLast().at(0).toString(), QString());
    QVERIFY(log.has(QStringLiteral("3 starter to request..")));

    // The requested starters and their scores arrive through the codec.
    TestBodies::StarterLong requested;
    requested.startNr = 101;
    requested.name = "Anna Alt";
    requested.diszi = "1er Frauen";
    requested.combinedID = 57;
    // A starter record does not finish a discipline, so the wait is for the delivery and not for
    // the signal.
    QVERIFY(fromChief(net, message(AnzeigeMsg, VeltoRequestedStarter, TestBodies::starterLong(requested)), false));
    requested.startNr = 102;
    requested.name = "Berta Bach";
    QVERIFY(fromChief(net, message(AnzeigeMsg, VeltoNextStarter, TestBodies::starterLong(requested)), false));
    // The first results list created no entries for its unknown numbers; 101 gets index 0 only
    // because its own record came first.
    QCOMPARE(net.store->indexOfStarter(101), 0);
    QCOMPARE(net.store->indexOfStarter(102), 1);
    QVERIFY(fromChief(net, message(AnzeigeMsg, VeltoAnzeigeWertung,
                                   TestBodies::netStarter(102, 4, 10, 9100, 0, "Berta Bach")),
                      false));
    // Factors travel as thousandths: 1250 arrives as 1.25.
    QVERIFY(fromChief(net, message(AnzeigeMsg, VeltoFactorList, be16(57) + be16(1250)), false));
    QCOMPARE(net.store->getFactor(57), 1.25);

    // 102 final, 101 not yet: the discipline is not finished; 205 is still
    // unknown and asked for alone.
    QVERIFY(fromChief(net, ergebnisMessage({102, 205}), false));
    QCOMPARE(requestsSince(net), QList<QByteArray>{message(AnzeigeMsg, VeltoStarterRequest, be16(205))});
    // Checked after the request for 205 has come back, so the list has been handled and the
    // missing signal is not just a late one.
    QCOMPARE(net.finished->count(), 0);
    QString title;
    ACStartResultlist list;
    // 101 is known but has no result yet, so finished only leaves 102 alone in the list.
    net.store->fillResultlist(title, list, 57, 1, true);
    QCOMPARE(startNumbers(list), QList<int>{102});

    // Every known one finished: no request, the discipline is finished.
    QVERIFY(fromChief(net, ergebnisMessage({101, 102})));
    QCOMPARE(requestsSince(net), QList<QByteArray>());
    QCOMPARE(net.finished->takeLast().at(0).toString(), QStringLiteral("1er Frauen"));
}

void TestNetStore::floodLimit()
{
    REQUIRE_PRIVATE_NETWORK();
    DebugLog log;
    Network net;
    QVERIFY(startNetwork(net));
    // 301 is never announced, so every one of these lists gives the store a reason to ask, and a
    // missing request can only come from the limit.
    const QByteArray unknown = ergebnisMessage({301});

    // Each list 1 s after the previous: the first 19 ask, the 20th does not.
    for (int n = 1; n <= 20; ++n) {
        QVERIFY(fromChief(net, unknown));
        QCOMPARE(requestsSince(net).size(), n < 20 ? 1 : 0);
        net.now += 1;
    }
    // Time moved on by 1 s after the 20th list, so this one still belongs to the same flood and
    // stays without a request too.
    QVERIFY(fromChief(net, unknown));
    QCOMPARE(requestsSince(net).size(), 0);
    // A list after a pause of more than 2 s asks again.
    net.now += 3;
    QVERIFY(fromChief(net, unknown));
    QCOMPARE(requestsSince(net).size(), 1);
    // A pause of exactly 2 s still belongs to the flood.
    net.now += 2;
    // Counting began again after the 3 s pause, so this list is far below the 20th and a request
    // goes out although the flood goes on.
    QVERIFY(fromChief(net, unknown));
    QCOMPARE(requestsSince(net).size(), 1);
}

JORV_TEST_MAIN(TestNetStore)

} // namespace tst_netstore
#include "tst_netstore.moc"
