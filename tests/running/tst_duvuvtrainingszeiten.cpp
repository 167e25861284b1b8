// The training blocks without a network: the list made from the time
// slots, shifting, starting at the next full minute, the end of a training
// whose starters are judged, the hint and the reminders of the cycle and the
// warning for a training-time station with sub-address 0.
#include "core/helpers.h"
#include "planfixture.h"
#include "runningfixture.h"
#include "running/duvuvsettings.h"
#include "running/duvuvtrainingszeiten.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvtrainingszeiten {

namespace {

// Local time has to match the Qt::LocalTime used when begins are compared; the result is in
// milliseconds since the epoch, the unit of clock->now.
qint64 msecsAt(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
}

// Sets the address alone and leaves the other fields at their defaults, so what newApp does in
// these tests can depend on nothing but type, area and sub-address.
AppLocation station(int type, int area, int sub)
{
    AppLocation location;
    location.addr = VeltoAddress(type, area, sub);
    return location;
}

} // namespace

// The tests hand in nullptr as the engine, so no message leaves; they read the states in the list,
// the statusChanged signal and the recorded prompts instead. Time moves when a test sets the
// clock, and a round of the cycle is a direct call of timeout() or sendBlocks().
class TestDuvuvTrainingszeiten : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listFromTimeslots();
    void atMostTenBlocks();
    void shiftMovesBothTrainings();
    void startAtNextFullMinute_data();
    void startAtNextFullMinute();
    void startingPutsOtherBackToPlanned();
    void judgedStartersFinishTraining();
    void hintOnceForTrainingInBreaks();
    void remindersSoonThenNow();
    void trainingStationWithSubAddressZero_data();
    void trainingStationWithSubAddressZero();
    void nothingWithoutTrainingOptions();

private:
    // Area 1: 101 | pause 1 | 102 (one slot with area 2), pause 10, 103,
    // 104. Area 2: 201-203.
    void twoSlots();

    // The three fixtures are made anew by init for each test function and data row, and dropped by
    // cleanup, so neither a start nor an open prompt reaches the next test. The window stays for
    // the whole class, as it is the parent handed to the trainings.
    std::unique_ptr<PlanFixture> plan;
    std::unique_ptr<SteppedTime> clock;
    std::unique_ptr<PromptRecorder> prompts;
    QWidget window;
};

// The times set here carry the numbers of the tests: 6 minutes of riding space the starters of the
// plan, 5 minutes of training space them once a training runs on the competition area, and 30
// minutes is the lead of the training area before the competition begin.
void TestDuvuvTrainingszeiten::init()
{
    plan = std::make_unique<PlanFixture>();
    QVERIFY(plan->setUp());
    setUseCommonRidingTime(true);
    setRidingTime(-1, 6.0);
    setTrainingTime(PlanFixture::combined(1), 5.0);
    setTrainingBeforeTime(30);
    clock = std::make_unique<SteppedTime>();
    // Until a test moves the clock it is 08:00, early enough that no reminder is due and that a
    // started training begins at 08:01.
    clock->now = msecsAt(QDate::currentDate(), QTime(8, 0));
    prompts = std::make_unique<PromptRecorder>();
}

// Released in the reverse order of init, so the recorder and the clock go while the plan still
// exists.
void TestDuvuvTrainingszeiten::cleanup()
{
    prompts.reset();
    clock.reset();
    plan.reset();
}

// With 6 minutes each, the pause of 1 minute puts 102 at 09:07, ending 09:13; the pause of 10 then
// puts 103 at 09:23. Area 2 rides through until 09:18, which bridges the end of 102 and leaves a
// gap of 5 minutes before the second slot.
void TestDuvuvTrainingszeiten::twoSlots()
{
    for (int nr : {101, 102, 103, 104, 201, 202, 203})
        QVERIFY(plan->add(nr, QStringLiteral("Rider %1").arg(nr)) > 0);
    QVERIFY(plan->pause(102, 1));
    QVERIFY(plan->pause(103, 10));
}

void TestDuvuvTrainingszeiten::listFromTimeslots()
{
    twoSlots();
    // 101 09:00, 102 09:07, 103 09:23, 104 09:29; 201-203 09:00-09:18.
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    // Held by reference, so the later checks see the list of the object itself and not a copy.
    const QList<TrainingsBlock>& list = trainings.getTrainingsList();
    QCOMPARE(list.size(), 2);

    const TrainingsBlock& first = list.at(0);
    QCOMPARE(first.firstNr[0], 101);
    QCOMPARE(first.lastNr[0], 102);   // both blocks of area 1 in the slot
    QCOMPARE(first.firstNr[1], 201);
    QCOMPARE(first.lastNr[1], 203);
    // An area without starters in the slot keeps 0 as both numbers.
    QCOMPARE(first.firstNr[2], 0);
    QCOMPARE(first.lastNr[2], 0);
    // The slot 09:00-09:18: training on the competition area ends at its
    // begin, on the training area it runs beside it, 30 minutes earlier.
    QCOMPARE(first.wettkampfFlaeche.begin, PlanFixture::at(8, 42));
    // Lengths are in seconds. The competition area is free only until 09:00, so 18 minutes of slot
    // give 08:42, while the training area takes the fixed lead: 09:00 less 30 minutes is 08:30.
    QCOMPARE(first.wettkampfFlaeche.length, 18 * 60);
    QCOMPARE(first.trainingsFlaeche.begin, PlanFixture::at(8, 30));
    QCOMPARE(first.trainingsFlaeche.length, 18 * 60);
    QCOMPARE(first.competitionBegin(), PlanFixture::at(9, 0));
    for (const TrainingsTermin* termin : {&first.wettkampfFlaeche, &first.trainingsFlaeche}) {
        QCOMPARE(termin->state, int(TrainingsTermin::Planned));
        QCOMPARE(termin->reminded, quint8(0));
    }

    const TrainingsBlock& second = list.at(1);
    QCOMPARE(second.firstNr[0], 103);
    QCOMPARE(second.lastNr[0], 104);
    QCOMPARE(second.firstNr[1], 0);
    // The second slot is 09:23 to 09:35, two starters of 6 minutes: less its 12 minutes it gives
    // 09:11, less the lead of 30 minutes 08:53. Here the training area begins before the first
    // block has finished riding.
    QCOMPARE(second.wettkampfFlaeche.begin, PlanFixture::at(9, 11));
    QCOMPARE(second.trainingsFlaeche.begin, PlanFixture::at(8, 53));

    // The same address and an unchanged size show that a second call neither rebuilds the list nor
    // appends to it; references into it would otherwise go stale.
    QCOMPARE(&trainings.getTrainingsList(), &list);   // made once
    QCOMPARE(trainings.getTrainingsList().size(), 2);
}

// A pause of 5 minutes before each starter but the first makes twelve slots of one starter. The
// list keeps the ten earliest, so it ends with 110, and 111 and 112 get no block.
void TestDuvuvTrainingszeiten::atMostTenBlocks()
{
    for (int k = 1; k <= 12; ++k) {
        QVERIFY(plan->add(100 + k, QStringLiteral("Rider %1").arg(k)) > 0);
        if (k > 1)
            QVERIFY(plan->pause(100 + k, 5));
    }
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    const QList<TrainingsBlock>& list = trainings.getTrainingsList();
    QCOMPARE(list.size(), 10);
    QCOMPARE(list.last().firstNr[0], 110);
}

void TestDuvuvTrainingszeiten::shiftMovesBothTrainings()
{
    twoSlots();
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    QList<TrainingsBlock>& list = trainings.getTrainingsList();
    // Set by hand as if reminders had been given already; the shift has to put it back to 0, or
    // the moved training would begin without a new reminder.
    list[1].trainingsFlaeche.reminded = 3;
    // The shift is in seconds: 300 moves 09:11 to 09:16 and 08:53 to 08:58, both kinds of the one
    // block by the same amount.
    QVERIFY(trainings.shiftTraining(1, 300));
    QCOMPARE(list.at(1).wettkampfFlaeche.begin, PlanFixture::at(9, 16));
    QCOMPARE(list.at(1).trainingsFlaeche.begin, PlanFixture::at(8, 58));
    QCOMPARE(list.at(1).trainingsFlaeche.reminded, quint8(0));
    QCOMPARE(list.at(0).wettkampfFlaeche.begin, PlanFixture::at(8, 42));
    // Indexes 2 and -1 lie just outside the list of two; they are refused with false.
    QVERIFY(!trainings.shiftTraining(2, 60));
    QVERIFY(!trainings.shiftTraining(-1, 60));
}

// A start leaves more than 30 seconds before the begin: from 10:14:29 the minute 10:15 is 31
// seconds away and is taken, from 10:14:30 it is exactly 30 away, so the begin moves on to 10:16.
void TestDuvuvTrainingszeiten::startAtNextFullMinute_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QTime>("begin");
    QTest::newRow("before the half minute") << QTime(10, 14, 29) << QTime(10, 15);
    QTest::newRow("at the half minute") << QTime(10, 14, 30) << QTime(10, 16);
    QTest::newRow("full minute") << QTime(10, 14, 0) << QTime(10, 15);
}

void TestDuvuvTrainingszeiten::startAtNextFullMinute()
{
    QFETCH(QTime, now);
    QFETCH(QTime, begin);
    twoSlots();
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    // The list is made while the clock still shows 08:00; the row's time then affects the start
    // alone.
    trainings.getTrainingsList();
    clock->now = msecsAt(QDate::currentDate(), now);
    QSignalSpy changed(&trainings, &DuvuvTrainingszeiten::statusChanged);

    // Kind 0 is the training on the competition area, kind 1 the one on the training area. Both
    // are started for the same block, and neither start disturbs the other.
    for (int kind : {0, 1}) {
        QVERIFY(trainings.startTraining(0, kind));
        const TrainingsTermin& termin = trainings.getTrainingsList().at(0).termin(kind);
        QCOMPARE(termin.begin, QDateTime(QDate::currentDate(), begin, Qt::LocalTime));
        QCOMPARE(termin.state, int(TrainingsTermin::Running));
    }
    QCOMPARE(changed.count(), 2);
    // A block index past the end and an unknown kind are refused, and the count of 2 below shows
    // that a refused start emits no statusChanged.
    QVERIFY(!trainings.startTraining(2, 0));
    QVERIFY(!trainings.startTraining(0, 2));
    QCOMPARE(changed.count(), 2);
}

// One training per kind can run at a time. Starting block 1 on the training area takes that place
// from block 0, which goes back to Planned and not to Finished, so it can be started again.
void TestDuvuvTrainingszeiten::startingPutsOtherBackToPlanned()
{
    twoSlots();
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    QList<TrainingsBlock>& list = trainings.getTrainingsList();
    QVERIFY(trainings.startTraining(0, 1));
    QVERIFY(trainings.startTraining(0, 0));
    QVERIFY(trainings.startTraining(1, 1));
    QCOMPARE(list.at(0).trainingsFlaeche.state, int(TrainingsTermin::Planned));
    QCOMPARE(list.at(1).trainingsFlaeche.state, int(TrainingsTermin::Running));
    // The other kind is left as it is.
    QCOMPARE(list.at(0).wettkampfFlaeche.state, int(TrainingsTermin::Running));
}

void TestDuvuvTrainingszeiten::judgedStartersFinishTraining()
{
    twoSlots();
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    QList<TrainingsBlock>& list = trainings.getTrainingsList();
    QVERIFY(trainings.startTraining(1, 0));
    QCOMPARE(list.at(1).wettkampfFlaeche.state, int(TrainingsTermin::Running));

    // One of 103, 104 still to ride: the training goes on.
    plan->office.judge(plan->office.db.getWbIdByStartNr(103), 1, JudgementFinal, 100, 100);
    // Called without an engine, sendBlocks still works out who is left to ride and sets the state
    // from that.
    trainings.sendBlocks(0);
    QCOMPARE(list.at(1).wettkampfFlaeche.state, int(TrainingsTermin::Running));

    // Made after the round that changed nothing, so the count of 1 belongs to the change to
    // Finished.
    QSignalSpy changed(&trainings, &DuvuvTrainingszeiten::statusChanged);
    plan->office.judge(plan->office.db.getWbIdByStartNr(104), 1, JudgementFinal, 100, 100);
    trainings.sendBlocks(0);
    QCOMPARE(list.at(1).wettkampfFlaeche.state, int(TrainingsTermin::Finished));
    QCOMPARE(changed.count(), 1);

    // A training whose last slot has ended finishes as well: from 08:01
    // the five starters of block 0 end at 08:06 and 08:11 (area 1) and at
    // 08:06, 08:11 and 08:16 (area 2).
    QVERIFY(trainings.startTraining(0, 0));
    // It is now 08:16, the very end of the last slot, and the training still runs; it finishes
    // only once the clock is past that end, at 08:17.
    clock->advanceSecs(16 * 60);
    trainings.sendBlocks(0);
    QCOMPARE(list.at(0).wettkampfFlaeche.state, int(TrainingsTermin::Running));
    clock->advanceSecs(60);
    trainings.sendBlocks(0);
    QCOMPARE(list.at(0).wettkampfFlaeche.state, int(TrainingsTermin::Finished));
}

void TestDuvuvTrainingszeiten::hintOnceForTrainingInBreaks()
{
    twoSlots();
    setTrainingInBreaks(true);
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->prompts.at(0).text.startsWith(
        QString::fromUtf8("Sie haben <b>Training auf der Wettkampffläche</b> geplant.")));
    QCOMPARE(prompts->prompts.at(0).title, QStringLiteral("DuvuvTrainingszeiten"));
    QCOMPARE(prompts->prompts.at(0).parent, &window);
    // The guarded pointer turns null when the box is deleted, which shows further down that a
    // closed box does not stay behind as a child of the window.
    QPointer<QMessageBox> box = prompts->boxes.at(0);
    QVERIFY(box->isVisible());
    // The box must not be modal: the round that shows it has to return while the box is still
    // open, and the cycle goes on.
    QVERIFY(!box->isModal());

    box->done(QMessageBox::Ok);
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 1);
    // The deletion needs the event loop, so it is waited for and not checked at once.
    QTRY_VERIFY(box.isNull());

    // Switched off and on again: the hint comes back.
    setTrainingInBreaks(false);
    // The round without training in breaks is what arms the hint again. The training area's
    // reminders cannot mix in, as at 08:00 its first begin, 08:30, is still too far off.
    setHasTrainingArea(true);
    trainings.timeout();
    setTrainingInBreaks(true);
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 2);
}

// Two reminders are followed by time: at 08:26, 4 minutes before the begin, the first is due; at
// 08:29, 1 minute before, the second.
void TestDuvuvTrainingszeiten::remindersSoonThenNow()
{
    twoSlots();
    setHasTrainingArea(true);
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    // Block 0 trains on the training area from 08:30, block 1 from 08:53.
    clock->now = msecsAt(QDate::currentDate(), QTime(8, 26));
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.at(0).text,
             QString::fromUtf8("Das Training für den Bock <b>101 - 102</b> sollte demnächst beginnen.<br><br>Ist der "
                               "geplante <b>Wettkampfbeginn</b> des Blocks <b>09:00</b> noch realistisch?"));

    // While the box is open no other one comes; it is raised again.
    clock->now = msecsAt(QDate::currentDate(), QTime(8, 29));
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->boxes.at(0)->isVisible());
    prompts->boxes.at(0)->done(QMessageBox::Ok);

    // The second reminder was held back by the open box but not lost: with the box closed, the
    // next round at the same 08:29 brings it.
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 2);
    QVERIFY(prompts->prompts.at(1).text.contains(QStringLiteral("sollte <b>jetzt</b> beginnen")));
    prompts->boxes.at(1)->done(QMessageBox::Ok);
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 2);   // each once

    // A shift allows both again.
    QVERIFY(trainings.shiftTraining(0, 120));   // now 08:32
    // At 08:29 the shifted begin of 08:32 is 3 minutes away, so the first reminder is due again
    // and not the second.
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 3);
    QVERIFY(prompts->prompts.at(2).text.contains(QString::fromUtf8("sollte demnächst beginnen")));
    prompts->boxes.at(2)->done(QMessageBox::Ok);

    // A started training is not reminded of.
    QVERIFY(trainings.startTraining(0, 1));
    // At 08:31 the second reminder for the shifted begin would be due and has not been given yet,
    // so its absence comes from the training having been started.
    clock->now = msecsAt(QDate::currentDate(), QTime(8, 31));
    trainings.timeout();
    QCOMPARE(prompts->prompts.size(), 3);
}

// The first row warns; each of the others changes one condition of it, the sub-address, the
// training area or the type, and must stay silent.
void TestDuvuvTrainingszeiten::trainingStationWithSubAddressZero_data()
{
    QTest::addColumn<bool>("trainingArea");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sub");
    QTest::addColumn<bool>("warned");
    QTest::newRow("sub 0 with training area") << true << int(AppRadedizorAdorev) << 0 << true;
    QTest::newRow("sub 2 with training area") << true << int(AppRadedizorAdorev) << 2 << false;
    QTest::newRow("sub 0 without training area") << false << int(AppRadedizorAdorev) << 0 << false;
    QTest::newRow("display") << true << int(AppAnzeige) << 0 << false;
}

void TestDuvuvTrainingszeiten::trainingStationWithSubAddressZero()
{
    QFETCH(bool, trainingArea);
    QFETCH(int, type);
    QFETCH(int, sub);
    QFETCH(bool, warned);
    twoSlots();
    setHasTrainingArea(trainingArea);
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    // The station is announced by a direct call, which takes the place of one appearing on the
    // network.
    trainings.newApp(station(type, 0, sub));
    QCOMPARE(prompts->prompts.size(), warned ? 1 : 0);
    if (warned) {
        const UserPrompt& prompt = prompts->prompts.at(0);
        QCOMPARE(prompt.icon, int(QMessageBox::Warning));
        QVERIFY(prompt.text.startsWith(QString::fromUtf8("Sie haben <b>Training auf extra Trainingsfläche</b>")));
        // Not the box of the cycle: the next reminder is not held back.
        clock->now = msecsAt(QDate::currentDate(), QTime(8, 26));
        trainings.timeout();
        QCOMPARE(prompts->prompts.size(), 2);
    }
}

// At 08:26 a reminder would be due with the training area switched on. Seven rounds go beyond the
// six ticks after which a running training is sent again, so a full turn of the cycle stays silent
// too.
void TestDuvuvTrainingszeiten::nothingWithoutTrainingOptions()
{
    twoSlots();
    DuvuvTrainingszeiten trainings(&window, &plan->office.db, nullptr);
    clock->now = msecsAt(QDate::currentDate(), QTime(8, 26));
    for (int k = 0; k < 7; ++k)
        trainings.timeout();
    QVERIFY(prompts->prompts.isEmpty());
}

JORV_TEST_MAIN(TestDuvuvTrainingszeiten)

} // namespace tst_duvuvtrainingszeiten
#include "tst_duvuvtrainingszeiten.moc"
