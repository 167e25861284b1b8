// The floor status of the areas kept by the office's network engine: each
// relay slot's record update and signal, messages of stations outside the
// areas, the pauses of all configured areas, the re-announcement of the
// whole status with its 300-second clock rule, and the relay of what a fake
// Chief sends over the private loopback network.
#include "enginefixture.h"
#include "running/duvuvsettings.h"

#include <QDateTime>
#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_duvuvarearelay {

namespace {

// Every area signal of the engine as a line, in order.
class AreaSignals : public QObject
{
public:
    // Ampel, NextStarter, AnzeigeWertung and resetClock are also engine functions that take the
    // sender's address, so qOverload picks the signal with the area index. Each lambda has this
    // object as context, so the connections end with the recorder.
    explicit AreaSignals(DuvuvNetEngine& engine)
    {
        connect(&engine, qOverload<bool, int>(&DuvuvNetEngine::Ampel), this,
                [this](bool rot, int fl) { add(QStringLiteral("Ampel %1 fl=%2").arg(int(rot)).arg(fl)); });
        connect(&engine, &DuvuvNetEngine::Platz, this,
                [this](int platz, int fl) { add(QStringLiteral("Platz %1 fl=%2").arg(platz).arg(fl)); });
        connect(&engine, qOverload<const NetStarterLong*, int>(&DuvuvNetEngine::NextStarter), this,
                [this](const NetStarterLong* s, int fl) {
                    // Only the address is kept, so that a test can tell whether the engine passed
                    // on the received record or its own. It must not be dereferenced once that
                    // record is gone.
                    lastStarter = s;
                    add(QStringLiteral("NextStarter %1 '%2' fl=%3")
                            .arg(s->StartNr)
                            .arg(QString::fromUtf8(s->name))
                            .arg(fl));
                });
        connect(&engine, qOverload<const NetStarter*, int>(&DuvuvNetEngine::AnzeigeWertung), this,
                [this](const NetStarter* s, int fl) {
                    lastScore = s;
                    add(QStringLiteral("AnzeigeWertung %1 fl=%2").arg(s->StartNr).arg(fl));
                });
        connect(&engine, &DuvuvNetEngine::startClock, this,
                [this](int time, int fl) { add(QStringLiteral("startClock %1 fl=%2").arg(time).arg(fl)); });
        connect(&engine, &DuvuvNetEngine::stopClock, this,
                [this](int fl) { add(QStringLiteral("stopClock fl=%1").arg(fl)); });
        connect(&engine, qOverload<int>(&DuvuvNetEngine::resetClock), this,
                [this](int fl) { add(QStringLiteral("resetClock fl=%1").arg(fl)); });
        connect(&engine, &DuvuvNetEngine::Pause, this,
                [this](bool on, int fl) { add(QStringLiteral("Pause %1 fl=%2").arg(int(on)).arg(fl)); });
        // The one signal without an area index: it tells of all areas together.
        connect(&engine, &DuvuvNetEngine::PauseOnAll, this,
                [this](bool all) { add(QStringLiteral("PauseOnAll %1").arg(int(all))); });
    }

    // Tests clear this list to look only at the signals of a later step.
    QStringList lines;
    const NetStarterLong* lastStarter = nullptr;
    const NetStarter* lastScore = nullptr;

private:
    void add(const QString& line) { lines << line; }
};

// Areas count from 1 in addresses but from 0 in the signals and in getFlaecheStatus: a message
// from chief(2) shows up as fl=1.
VeltoAddress chief(int area)
{
    return VeltoAddress(AppChief, area, 0);
}

NetStarterLong starterLong(int startNr, const char* name)
{
    NetStarterLong s;
    // Zeroing the whole record, padding included, lets a test compare it with the engine's copy by
    // memcmp. It also leaves earned at 0, which the score test relies on.
    std::memset(&s, 0, sizeof(s));
    s.StartNr = quint16(startNr);
    s.state = 1;
    s.uebungen = 12;
    s.points = 8450;
    // Copying at most one byte less than the field leaves the zeroed last byte as terminator,
    // however long the name is.
    std::strncpy(s.name, name, sizeof(s.name) - 1);
    std::strncpy(s.club, "RV Halle", sizeof(s.club) - 1);
    std::strncpy(s.diszi, "1er Kunst Elite Frauen", sizeof(s.diszi) - 1);
    s.combinedID = 63;
    return s;
}

// Builds the short record of a score. Its uebungen (5) and earned (100) differ from the 12 and 0
// of starterLong, so a field copied into the status by mistake shows up.
NetStarter score(int startNr, const char* name, int points, int state)
{
    NetStarter s;
    std::memset(&s, 0, sizeof(s));
    s.StartNr = quint16(startNr);
    s.state = quint8(state);
    s.uebungen = 5;
    s.points = quint32(points);
    s.earned = 100;
    // A name of the field's size fills it without NUL.
    std::memcpy(s.name, name, qMin(std::strlen(name), sizeof(s.name)));
    return s;
}

// Puts the state of all three areas into one byte string, so that a single comparison before and
// after shows whether anything changed.
QByteArray recordsOf(DuvuvNetEngine& engine)
{
    QByteArray bytes;
    for (int i = 0; i < 3; ++i) {
        const FlaecheStatus* status = engine.getFlaecheStatus(i);
        // The raw bytes cover each field of the starter record, also those no test names.
        bytes += QByteArray(reinterpret_cast<const char*>(&status->starter), int(sizeof(status->starter)));
        bytes += QByteArray::number(status->red) + QByteArray::number(status->clock)
                 + QByteArray::number(status->running) + QByteArray::number(status->pause);
    }
    return bytes;
}

} // namespace

class TestDuvuvAreaRelay : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lightPlaceAndStarter();
    void clock_data();
    void clock();
    void scoreUpdatesStarter_data();
    void scoreUpdatesStarter();
    void otherAreasChangeNothing_data();
    void otherAreasChangeNothing();
    void pauseOnAll_data();
    void pauseOnAll();
    void refreshAtStart();
    void refreshClock_data();
    void refreshClock();
    void relayFromChief();

private:
    // Built anew for each test function and each data row, so no row sees the area status an
    // earlier one left behind.
    std::unique_ptr<EngineFixture> fx;
    std::unique_ptr<AreaSignals> heard;
};

void TestDuvuvAreaRelay::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    // Attached only after setUp has succeeded, so signals from the engine's start are not in the
    // list.
    heard = std::make_unique<AreaSignals>(*fx->engine);
}

void TestDuvuvAreaRelay::cleanup()
{
    // The recorder goes first, so it hears nothing while the engine is torn down.
    heard.reset();
    fx.reset();
}

// Calls the engine's receiving functions directly, without the network, and mixes two areas to
// show that each message reaches only its own slot.
void TestDuvuvAreaRelay::lightPlaceAndStarter()
{
    DuvuvNetEngine& engine = *fx->engine;
    const NetStarterLong next = starterLong(205, "Anna Berg");
    engine.Ampel(false, chief(2));
    engine.PlatzReceived(3, chief(3));
    engine.NextStarter(&next, chief(2));

    QCOMPARE(heard->lines, QStringList({"Ampel 0 fl=1", "Platz 3 fl=2", "NextStarter 205 'Anna Berg' fl=1"}));
    // The received record itself is passed on; the status keeps a copy.
    QCOMPARE(heard->lastStarter, &next);
    const FlaecheStatus* status = engine.getFlaecheStatus(1);
    QVERIFY(!status->red);
    QCOMPARE(std::memcmp(&status->starter, &next, sizeof(next)), 0);
    // The lights of the areas that got no Ampel message are still red, as they are from the start.
    QVERIFY(engine.getFlaecheStatus(0)->red);
    QVERIFY(engine.getFlaecheStatus(2)->red);
}

void TestDuvuvAreaRelay::clock_data()
{
    QTest::addColumn<QStringList>("steps");   // start <s>, stop, reset
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("clock");       // stopped: seconds run; running: seconds since the start

    // While the clock runs, the status holds a start time, not a duration: a start with 30 seconds
    // at time T is kept as T - 30.
    QTest::newRow("started") << QStringList{"start 30"} << QStringList{"startClock 30 fl=0"} << true << qint64(30);
    // Stopping turns the start time into the seconds run: stopped at once, T - (T - 30) gives 30.
    QTest::newRow("stopped") << QStringList{"start 30", "stop"}
                             << QStringList{"startClock 30 fl=0", "stopClock fl=0"} << false << qint64(30);
    // The stop is still signalled, but there is no start time to subtract, so the seconds stay 0.
    QTest::newRow("stop without a running clock") << QStringList{"stop"} << QStringList{"stopClock fl=0"} << false
                                                  << qint64(0);
    // The second stop must leave the 45 alone. Subtracting again would take the 45 for a start
    // time and give a huge number.
    QTest::newRow("stopped twice") << QStringList{"start 45", "stop", "stop"}
                                   << QStringList{"startClock 45 fl=0", "stopClock fl=0", "stopClock fl=0"} << false
                                   << qint64(45);
    QTest::newRow("reset") << QStringList{"start 30", "reset"}
                           << QStringList{"startClock 30 fl=0", "resetClock fl=0"} << false << qint64(0);
}

void TestDuvuvAreaRelay::clock()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);
    QFETCH(bool, running);
    QFETCH(qint64, clock);

    // The engine reads the time itself, so the test takes it before and after the steps and
    // accepts whatever lies between.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    for (const QString& step : steps) {
        // The number begins after the six characters of "start ", hence mid(6).
        if (step.startsWith(QLatin1String("start")))
            fx->engine->start(step.mid(6).toInt(), chief(1));
        else if (step == QLatin1String("stop"))
            fx->engine->stop(chief(1));
        else
            fx->engine->resetClock(chief(1));
    }
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    QCOMPARE(heard->lines, lines);
    const FlaecheStatus* status = fx->engine->getFlaecheStatus(0);
    QCOMPARE(status->running, running);
    // With 30 seconds, before = 1000 and after = 1001, the start time must lie from 970 to 971.
    if (running) {
        QVERIFY(status->clock >= before - clock);
        QVERIFY(status->clock <= after - clock);
    } else {
        // Once stopped, a second that passed between start and stop may have been added: with the
        // same times, 30 or 31 is right.
        QVERIFY(status->clock >= clock);
        QVERIFY(status->clock <= clock + (after - before));
    }
}

void TestDuvuvAreaRelay::scoreUpdatesStarter_data()
{
    QTest::addColumn<int>("startNr");
    QTest::addColumn<QString>("name");

    // The score carries another name under the same start number; the status must keep the name
    // from the call.
    QTest::newRow("the starter shown") << 105 << "Anna Berg";
    // With a new start number the name is taken from the score, cut to 31 bytes: the "Obermeier"
    // at its end becomes "Oberme".
    QTest::newRow("another starter") << 106 << "Berta Kunz-Langenscheidt-Oberme";
}

void TestDuvuvAreaRelay::scoreUpdatesStarter()
{
    QFETCH(int, startNr);
    QFETCH(QString, name);

    const NetStarterLong next = starterLong(105, "Anna Berg");
    // The starter has to be called first, as the score only changes parts of the record this
    // leaves in the status.
    fx->engine->NextStarter(&next, chief(1));
    // A name of 34 bytes fills the score's field: 31 of them are taken.
    const NetStarter shown = score(startNr, "Berta Kunz-Langenscheidt-Obermeier", 7925, 4);
    fx->engine->AnzeigeWertung(&shown, chief(1));

    // Only the last line is checked, because calling the starter has already added one.
    QCOMPARE(heard->lines.last(), QStringLiteral("AnzeigeWertung %1 fl=0").arg(startNr));
    QCOMPARE(heard->lastScore, &shown);
    const NetStarterLong& status = fx->engine->getFlaecheStatus(0)->starter;
    QCOMPARE(int(status.StartNr), startNr);
    QCOMPARE(QString::fromUtf8(status.name), name);
    QCOMPARE(status.points, 7925u);
    QCOMPARE(int(status.state), 4);
    // Everything else of the called starter stays.
    QCOMPARE(int(status.uebungen), 12);
    // The score brought 100 here, but the status keeps the 0 of the called starter.
    QCOMPARE(status.earned, 0u);
    QCOMPARE(QByteArray(status.club), QByteArray("RV Halle"));
    QCOMPARE(status.combinedID, 63u);
}

// The two numbers just outside the valid areas 1 to 3. Taken as area - 1 without a check, they
// would give the indexes -1 and 3, both outside the three slots.
void TestDuvuvAreaRelay::otherAreasChangeNothing_data()
{
    QTest::addColumn<int>("area");

    QTest::newRow("area 0") << 0;
    QTest::newRow("area 4") << 4;
}

void TestDuvuvAreaRelay::otherAreasChangeNothing()
{
    QFETCH(int, area);

    DuvuvNetEngine& engine = *fx->engine;
    // Taken before the first message, since the test compares with whatever the slots hold after
    // the start and not with fixed values.
    const QByteArray before = recordsOf(engine);
    const VeltoAddress from(AppInfoTerm, area, 0);
    const NetStarterLong next = starterLong(405, "Anna Berg");
    const NetStarter shown = score(405, "Anna Berg", 100, 1);
    engine.Ampel(false, from);
    engine.start(10, from);
    engine.stop(from);
    engine.resetClock(from);
    engine.NextStarter(&next, from);
    engine.AnzeigeWertung(&shown, from);
    engine.PlatzReceived(1, from);
    engine.PauseReceived(true, from);

    QVERIFY(heard->lines.isEmpty());
    QVERIFY(recordsOf(engine) == before);
}

void TestDuvuvAreaRelay::pauseOnAll_data()
{
    QTest::addColumn<int>("areaCount");
    QTest::addColumn<QList<int>>("pauses");   // areas that start a pause, in order; negative: ends it
    QTest::addColumn<bool>("all");            // the last PauseOnAll

    QTest::newRow("both of two areas") << 2 << QList<int>{1, 2} << true;
    QTest::newRow("one of two areas") << 2 << QList<int>{2} << false;
    // Area 3 gets its own Pause signals, but with two areas configured neither its start nor its
    // end changes the answer for all.
    QTest::newRow("area 3 not configured") << 2 << QList<int>{1, 2, 3, -3} << true;
    QTest::newRow("two of three areas") << 3 << QList<int>{1, 2} << false;
    QTest::newRow("one ends") << 2 << QList<int>{1, 2, -1} << false;
    QTest::newRow("single area") << 1 << QList<int>{1} << true;
}

void TestDuvuvAreaRelay::pauseOnAll()
{
    QFETCH(int, areaCount);
    QFETCH(QList<int>, pauses);
    QFETCH(bool, all);

    // Must come before the messages, since each of them makes the engine work out PauseOnAll anew
    // from the count.
    setAreaCount(areaCount);
    for (int area : pauses)
        fx->engine->PauseReceived(area > 0, chief(qAbs(area)));

    // Each message gives two lines, Pause and then PauseOnAll, even if the overall answer stays
    // the same: four messages give eight lines.
    QCOMPARE(heard->lines.size(), 2 * pauses.size());
    const int last = pauses.last();
    // A last entry of -1 is expected as "Pause 0 fl=0", followed by the answer for all areas.
    QCOMPARE(heard->lines.mid(heard->lines.size() - 2),
             QStringList({QStringLiteral("Pause %1 fl=%2").arg(int(last > 0)).arg(qAbs(last) - 1),
                          QStringLiteral("PauseOnAll %1").arg(int(all))}));
    // All three slots are checked whatever the area count is: an area that is not configured still
    // records its pause.
    for (int area = 1; area <= 3; ++area) {
        // Enough because the rows name an area's end only after its start; the order itself is not
        // looked at.
        const bool inPause = pauses.contains(area) && !pauses.contains(-area);
        QCOMPARE(fx->engine->getFlaecheStatus(area - 1)->pause, inPause);
    }
}

void TestDuvuvAreaRelay::refreshAtStart()
{
    // One configured area, yet the lines expected below are those of all three slots: the
    // announcement does not depend on the area count.
    setAreaCount(1);
    fx->engine->refreshAnzeige();

    QStringList expected;
    // Slot i starts with the number (i + 1) * 100 and a placeholder name, so 100, 200 and 300. A
    // clock that never ran is announced as stopped, red light, then reset. No PauseOnAll line
    // follows.
    for (int i = 0; i < 3; ++i) {
        expected << QStringLiteral("Ampel 1 fl=%1").arg(i)
                 << QStringLiteral("NextStarter %1 'Fläche %2' fl=%3").arg((i + 1) * 100).arg(i + 1).arg(i)
                 << QStringLiteral("stopClock fl=%1").arg(i) << QStringLiteral("Ampel 1 fl=%1").arg(i)
                 << QStringLiteral("resetClock fl=%1").arg(i) << QStringLiteral("Pause 0 fl=%1").arg(i);
    }
    QCOMPARE(heard->lines, expected);
    // Here no message came in, so the pointer is that of the engine's own record, last of all the
    // third slot's.
    QCOMPARE(heard->lastStarter, &fx->engine->getFlaecheStatus(2)->starter);
}

void TestDuvuvAreaRelay::refreshClock_data()
{
    QTest::addColumn<int>("started");     // seconds the clock had run when its start arrived
    QTest::addColumn<bool>("stopped");    // a stop arrived right after
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("runningAfter");

    // A clock still within the limit is announced by its seconds alone and runs on.
    QTest::newRow("running 100 s") << 100 << false << QStringList{"startClock 100 fl=0"} << true;
    // Past 300 seconds the time is cut to 301, and the announcement itself stops the clock.
    QTest::newRow("running 400 s") << 400 << false
                                   << QStringList{"startClock 301 fl=0", "stopClock fl=0", "Ampel 1 fl=0"} << false;
    // A standing clock is announced by a start with its seconds and a stop right after, so that
    // the time appears and stands still.
    QTest::newRow("stood after 42 s") << 42 << true
                                      << QStringList{"startClock 42 fl=0", "stopClock fl=0", "Ampel 1 fl=0"} << false;
    QTest::newRow("stood after 350 s") << 350 << true
                                       << QStringList{"startClock 301 fl=0", "stopClock fl=0", "Ampel 1 fl=0"}
                                       << false;
}

void TestDuvuvAreaRelay::refreshClock()
{
    QFETCH(int, started);
    QFETCH(bool, stopped);
    QFETCH(QStringList, lines);
    QFETCH(bool, runningAfter);

    DuvuvNetEngine& engine = *fx->engine;
    engine.start(started, chief(1));
    if (stopped)
        engine.stop(chief(1));
    // The raw value, a start time or the seconds run, is remembered to show later that the
    // announcement does not rewrite it.
    const qint64 clock = engine.getFlaecheStatus(0)->clock;
    // Drops the lines of the start and stop, so that the positions counted below begin with the
    // announcement.
    heard->lines.clear();

    engine.refreshAnzeige();

    // The lines of area 1 between its starter and its pause; the clock may
    // have gone on by a second meanwhile.
    QStringList area1 = heard->lines.mid(2, heard->lines.indexOf(QStringLiteral("Pause 0 fl=0")) - 2);
    // For the clock at 100 seconds the lines are Ampel, NextStarter, startClock and Pause. Pause
    // is at index 3, so one line is left, and "startClock 101" is accepted as 100.
    if (!area1.isEmpty() && area1.first() == QStringLiteral("startClock %1 fl=0").arg(started + 1))
        area1.first() = QStringLiteral("startClock %1 fl=0").arg(started);
    QCOMPARE(area1, lines);
    // In the row with 400 seconds no stop arrived, so it is the announcement that cleared the
    // flag.
    QCOMPARE(engine.getFlaecheStatus(0)->running, runningAfter);
    // The record keeps what it held: a start time stays one.
    QCOMPARE(engine.getFlaecheStatus(0)->clock, clock);

    // Announced again, a clock past the limit stays at 301 and stopped.
    if (lines.first() == QLatin1String("startClock 301 fl=0")) {
        // After the row with 400 seconds the record counts as stopped although its clock still
        // holds a start time. Announcing it again must give the same three lines.
        heard->lines.clear();
        engine.refreshAnzeige();
        QCOMPARE(heard->lines.mid(2, 3), lines);
    }
}

void TestDuvuvAreaRelay::relayFromChief()
{
    FakeChief chief2(2, "CHIEF-2");
    // The engine has to know the station before its messages can count, so the test goes no
    // further without this.
    QVERIFY(fx->meet(chief2));
    TestBodies::StarterLong next;
    next.startNr = 203;
    next.name = "Clara Dorn";
    next.points = 9000;

    chief2.sendAmpel(false);
    chief2.sendNextStarter(next);
    chief2.sendStartClock(12);
    chief2.sendScore(203, 4, 20, 8812, "Clara Dorn");
    chief2.sendPlatz(2);
    chief2.sendStopClock();
    // Only this last message is waited for; the comparison below relies on the earlier ones having
    // arrived before it, in the order sent.
    const int last = chief2.sendPause(true);
    QVERIFY(fx->delivered(chief2, last));

    QCOMPARE(heard->lines, QStringList({"Ampel 0 fl=1", "NextStarter 203 'Clara Dorn' fl=1", "startClock 12 fl=1",
                                        "AnzeigeWertung 203 fl=1", "Platz 2 fl=1", "stopClock fl=1", "Pause 1 fl=1",
                                        "PauseOnAll 0"}));
    const FlaecheStatus* status = fx->engine->getFlaecheStatus(1);
    // The score came after the call of the same starter, so its 8812 points have replaced the
    // 9000.
    QCOMPARE(status->starter.points, 8812u);
    QCOMPARE(int(status->starter.state), 4);
    QVERIFY(!status->running);
    QVERIFY(status->pause);
}

JORV_TEST_MAIN(TestDuvuvAreaRelay)

} // namespace tst_duvuvarearelay
#include "tst_duvuvarearelay.moc"
