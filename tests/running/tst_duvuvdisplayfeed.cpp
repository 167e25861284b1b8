// What the office's network engine sends to displays and information
// terminals played by fake displays on the private loopback network: the
// data of a new display in order, factors and results lists with and without
// destination, a manually scored sheet, answers to requests for starters and
// the forwards of the run windows.
#include "enginefixture.h"
#include "eventwatch.h"
#include "core/helpers.h"
#include "running/duvuvsettings.h"

#include <QtTest>
#include "testmain.h"

#include <algorithm>

namespace tst_duvuvdisplayfeed {

namespace {

const QString competitionLine = QStringLiteral("Wettkampf Pokal 04.05.2024");
const QString allResults = QStringLiteral("Ergebnisse 101 102 103 201 301");
const QString eliteResults = QStringLiteral("Ergebnisse 101 102 201");
const QString eliteText = QStringLiteral("1er Kunst Elite Frauen");

// The start numbers of a results line, sorted.
QList<int> numbersOf(const QString& line)
{
    QList<int> numbers;
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 1; i < parts.size(); ++i)
        numbers << parts.at(i).toInt();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The factor list in the order it goes out: discipline, age class, gender.
QList<QPair<int, int>> expectedFactors()
{
    QList<QPair<int, int>> factors;
    for (int diszi = 1; diszi <= 7; ++diszi) {
        for (int ak = 1; ak <= 7; ++ak) {
            for (int gender = 1; gender <= 2; ++gender) {
                const int id = diszi * 24 + gender * 8 + ak;
                factors << qMakePair(id, id == makeCombinedID(1, 2, 7) ? 1500 : 1000);
            }
        }
    }
    return factors;
}

} // namespace

class TestDuvuvDisplayFeed : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newDisplayGetsItsData_data();
    void newDisplayGetsItsData();
    void destinationsWithoutAddress();
    void manuallyScoredSheet_data();
    void manuallyScoredSheet();
    void starterRequest_data();
    void starterRequest();
    void forwards();
    void faultyDisplayGetsEachMessageOnce();

private:
    // The display exists and got what a new display gets.
    bool served(FakeDisplay& display);

    std::unique_ptr<EngineFixture> fx;
};

void TestDuvuvDisplayFeed::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    // Stored out of start-number order; 103 is a 4er, 301 of a discipline
    // the rules do not know, 104 has no rider and is in no list.
    const QStringList codes = {QStringLiteral("1001a")};
    QVERIFY(fx->sheet(201, QStringLiteral("Clara Dorn"), 1, codes) > 0);
    QVERIFY(fx->sheet(103, QStringLiteral("Vier Team"), 4, {}) > 0);
    QVERIFY(fx->sheet(102, QStringLiteral("Berta Kunz"), 1, codes) > 0);
    QVERIFY(fx->sheet(101, QStringLiteral("Anna Berg"), 1, codes) > 0);
    QVERIFY(fx->sheet(301, QStringLiteral("Drei Team"), 3, {}) > 0);
    QVERIFY(fx->sheet(104, QStringLiteral("Ohne Fahrer"), 1, codes, false) > 0);
    setFactor(makeCombinedID(1, 2, 7), 1.5);
}

void TestDuvuvDisplayFeed::cleanup()
{
    fx.reset();
}

bool TestDuvuvDisplayFeed::served(FakeDisplay& display)
{
    return fx->meet(display) && QTest::qWaitFor([&] { return display.messages().size() >= 3; }, 5000);
}

void TestDuvuvDisplayFeed::newDisplayGetsItsData_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("area");
    QTest::addColumn<bool>("heardBefore");   // present before the office address was taken

    QTest::newRow("display heard before") << int(AppAnzeige) << 1 << true;
    QTest::newRow("display arriving later") << int(AppAnzeige) << 3 << false;
    QTest::newRow("information terminal") << int(AppInfoTerm) << 0 << false;
}

void TestDuvuvDisplayFeed::newDisplayGetsItsData()
{
    QFETCH(int, type);
    QFETCH(int, area);
    QFETCH(bool, heardBefore);

    std::unique_ptr<FakeDisplay> display;
    if (heardBefore) {
        display = std::make_unique<FakeDisplay>(area, type);
        QTRY_VERIFY(stationOf(*fx->engine->netIo(), display->hostName()));
        // What the engine did on hearing it ran, and the display read what
        // the engine wrote until then.
        QVERIFY(runQueued() > 0);
        QVERIFY(heardUpToNow(*fx->engine->netIo(), *display, "OFFICE"));
        QVERIFY(display->messages().isEmpty());
    }
    QVERIFY(fx->engine->startNetwork());
    if (!heardBefore)
        display = std::make_unique<FakeDisplay>(area, type);

    QTRY_COMPARE(display->lines().size(), 3);
    const QStringList lines = display->lines();
    QCOMPARE(lines.mid(0, 2), QStringList({competitionLine, QStringLiteral("Faktoren 98")}));
    // All disciplines, sorted by start number.
    QCOMPARE(lines.at(2), allResults);
    QCOMPARE(FakeDisplay::factorsOf(display->messages().at(1)), expectedFactors());
    QVERIFY(fx->sentUpToNow(*display));
    QCOMPARE(display->lines().size(), 3);
}

void TestDuvuvDisplayFeed::destinationsWithoutAddress()
{
    FakeDisplay display1(1, AppAnzeige, "DISPLAY-1");
    FakeDisplay display2(2, AppAnzeige, "DISPLAY-2");
    FakeDisplay display3(3, AppAnzeige, "DISPLAY-3");
    QVERIFY(served(display1));
    QVERIFY(served(display2));
    QVERIFY(served(display3));

    // Two areas: factors still go to three displays, results lists to two.
    fx->engine->sendFactors();
    fx->engine->sendDisziErgebnisList(makeCombinedID(1, 2, 7));
    QTRY_COMPARE(display1.lines().mid(3), QStringList({"Faktoren 98", eliteResults}));
    QTRY_COMPARE(display2.lines().mid(3), QStringList({"Faktoren 98", eliteResults}));
    QTRY_COMPARE(display3.lines().mid(3), QStringList({"Faktoren 98"}));
    QVERIFY(fx->sentUpToNow(display3));
    QCOMPARE(display3.lines().size(), 4);
}

void TestDuvuvDisplayFeed::manuallyScoredSheet_data()
{
    QTest::addColumn<int>("startNr");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("in its list") << 102 << QStringList({"Starter 102 '" + eliteText + "'", eliteResults});
    QTest::newRow("missing from its list") << 104 << QStringList({eliteResults});
}

void TestDuvuvDisplayFeed::manuallyScoredSheet()
{
    QFETCH(int, startNr);
    QFETCH(QStringList, lines);

    FakeDisplay display1(1, AppAnzeige, "DISPLAY-1");
    FakeDisplay display2(2, AppAnzeige, "DISPLAY-2");
    QVERIFY(served(display1));
    QVERIFY(served(display2));
    const int wbId = fx->office.db.getWbIdByStartNr(startNr);
    QVERIFY(fx->office.judge(wbId, 1, 4, 120, 300) > 0);

    fx->engine->sendHandwertung(wbId);

    QTRY_COMPARE(display1.lines().size(), 3 + lines.size());
    const QStringList got = display1.lines().mid(3);
    QCOMPARE(got.mid(0, lines.size() - 1), lines.mid(0, lines.size() - 1));
    // The list as the database gives it, not sorted.
    QCOMPARE(numbersOf(got.last()), numbersOf(lines.last()));
    if (startNr == 102) {
        const FakeDisplay::Requested starter = FakeDisplay::requestedOf(display1.messages().at(3));
        QCOMPARE(starter.name, QByteArray("Berta Kunz"));
        QCOMPARE(starter.club, QByteArray("RV Halle"));
        QCOMPARE(starter.combinedID, makeCombinedID(1, 2, 7));
    }
    QVERIFY(fx->sentUpToNow(display2));
    QCOMPARE(display2.lines().size(), 3);
}

void TestDuvuvDisplayFeed::starterRequest_data()
{
    QTest::addColumn<QList<int>>("requested");
    QTest::addColumn<QStringList>("answers");   // before the whole list

    QTest::newRow("one starter") << QList<int>{102} << QStringList{"Starter 102 '" + eliteText + "'"};
    QTest::newRow("two starters in list order") << QList<int>{201, 103}
                                                << QStringList{"Starter 103 '4er Kunst Elite Frauen'",
                                                               "Starter 201 '" + eliteText + "'"};
    QTest::newRow("unknown start number") << QList<int>{150} << QStringList{};
    QTest::newRow("discipline without text") << QList<int>{301} << QStringList{"Starter 301 ''"};
}

void TestDuvuvDisplayFeed::starterRequest()
{
    QFETCH(QList<int>, requested);
    QFETCH(QStringList, answers);

    FakeDisplay display(2, AppAnzeige, "DISPLAY-2");
    QVERIFY(served(display));
    QVERIFY(fx->delivered(display, display.requestStarters(requested)));

    QTRY_COMPARE(display.lines().size(), 3 + answers.size() + 1);
    const QStringList lines = display.lines().mid(3);
    QStringList starters = lines.mid(0, answers.size());
    // The list walks the disciplines in the order the database gives them.
    std::sort(starters.begin(), starters.end());
    QCOMPARE(starters, answers);
    QCOMPARE(numbersOf(lines.last()), numbersOf(allResults));
}

void TestDuvuvDisplayFeed::forwards()
{
    FakeDisplay display1(1, AppAnzeige, "DISPLAY-1");
    FakeDisplay display2(2, AppAnzeige, "DISPLAY-2");
    FakeDisplay display3(3, AppAnzeige, "DISPLAY-3");
    FakeChief chief2(2, "CHIEF-2");
    FakeStation training(VeltoAddress(AppRadedizorAdorev, 0, 0), "TRAINING", 3);
    for (FakeDisplay* d : {&display1, &display2, &display3})
        QVERIFY(served(*d));
    QVERIFY(fx->meet(chief2));
    QVERIFY(fx->meet(training));

    fx->engine->sendRecord(205, QStringLiteral("Weltrekord"));
    fx->engine->sendSiegerehrung(makeCombinedID(1, 2, 7), 3);
    fx->engine->requestPause(2);
    TrainingsData blocks;
    blocks.first = 1000;
    fx->engine->sendTrainingsZeiten(1, blocks, nullptr);

    const QString ceremony = QStringLiteral("Siegerehrung %1 3").arg(makeCombinedID(1, 2, 7));
    QTRY_COMPARE(display2.lines().mid(3), QStringList({"Rekord 205 Weltrekord", ceremony}));
    QTRY_COMPARE(display1.lines().mid(3), QStringList({ceremony}));
    QTRY_COMPARE(display3.lines().mid(3), QStringList({ceremony}));
    QTRY_COMPARE(chief2.pauseRequests(), QList<bool>{true});
    QTRY_COMPARE(training.messagesOf(WireMsg::Anzeige, WireMsg::TrainingsZeiten).size(), 1);
}

// Datagrams to and from the display are lost, doubled and held back: the
// office's deliveries still arrive, each once.
void TestDuvuvDisplayFeed::faultyDisplayGetsEachMessageOnce()
{
    FakeDisplay display(1, AppAnzeige, "DISPLAY-1", 20240504);
    display.injectFaults(25, 25, 25);
    QVERIFY(fx->meet(display));
    fx->engine->sendFactors();
    fx->engine->sendDisziErgebnisList(makeCombinedID(1, 2, 7));

    const QStringList expected = {competitionLine, "Faktoren 98", allResults, "Faktoren 98", eliteResults};
    QTRY_COMPARE_WITH_TIMEOUT(display.lines().size(), expected.size(), 20000);
    QVERIFY(fx->sentUpToNow(display));
    QStringList got = display.lines();
    QStringList wanted = expected;
    std::sort(got.begin(), got.end());
    std::sort(wanted.begin(), wanted.end());
    QCOMPARE(got, wanted);
}

JORV_TEST_MAIN(TestDuvuvDisplayFeed)

} // namespace tst_duvuvdisplayfeed
#include "tst_duvuvdisplayfeed.moc"
