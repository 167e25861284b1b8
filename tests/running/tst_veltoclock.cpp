/*
 * Drives the clock through a time that the tests move by hand, and reads the outcome from its
 * label, its signals, the recorded sounds and the stored settings. Most tests create the stepped
 * time first, then a clock, start it and alternate between advancing the time and calling
 * showTime(), so minutes pass without waiting. Display tests use a clock on a plain label; the
 * others use an operated clock with its own buttons and set-up dialog. Sound settings go through
 * JorvProps into a database opened for each test, and the last two tests lock its file to see how
 * the clock copes until it can read them.
 */
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "frame/resizelabel.h"
#include "running/labelbutton.h"
#include "running/veltoclock.h"
#include "running/veltoclockconfig.h"
#include "lockholder.h"
#include "runningfixture.h"
#include "testsupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_veltoclock {

namespace {

// A display-form clock on a label of its own.
struct DisplayClock
{
    // The order of the members matters: they are destroyed from last to first, so the clock goes
    // before the widget that owns the label it writes to.
    QWidget parent;
    ResizeLabel* label = new ResizeLabel(&parent);
    VeltoClock clock{ label };
};

// Steps the clock in half seconds up to the given elapsed time.
void runTo(SteppedTime& time, VeltoClock& clock, qint64 startMSecs, int seconds)
{
    // The time is advanced before it is shown, so the last call to showTime() happens at the
    // target itself. The target counts from the start and not from the previous call: after a run
    // to 59, a run to 61 takes just four more steps.
    while (time.now - startMSecs < qint64(seconds) * 1000) {
        time.advanceMSecs(500);
        clock.showTime();
    }
}

// An operated clock whose delayed switch to counting down has happened.
std::unique_ptr<VeltoClock> operatedClock(int style)
{
    // Style 0 gives the full controls with start, reset and direction buttons; style 1 gives the
    // compact form without a start button.
    std::unique_ptr<VeltoClock> clock(new VeltoClock(nullptr, true, style));
    // The switch comes only once the event loop runs, which qWaitFor() sees to. If it times out
    // the result is null, so each caller verifies the pointer before using it.
    if (!QTest::qWaitFor([&]() { return clock->isCountingDown(); }))
        return nullptr;
    return clock;
}

} // namespace

class TestVeltoClock : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setMaxTime_data();
    void setMaxTime();
    void heldShowsZeroOrMaximum();
    void countingSignals_data();
    void countingSignals();
    void startFromSecondsShowsAtOnce();
    void colonBlinksWhileRunning();
    void resetClockWhileRunning();
    void minuteSound_data();
    void minuteSound();
    void endSoundOnlyWhenFileExists();
    void compactStartsStopsAndOpensSetUp();
    void fullControlsCaptions();
    void setUpSetsTimeAndSound();
    void soundSettingsOfAHeldFile_data();
    void soundSettingsOfAHeldFile();
    void setUpOfAHeldFile_data();
    void setUpOfAHeldFile();

private:
    // Owned by the class: created in init(), deleted in cleanup(), and used by JorvProps in
    // between.
    JorvDB* db = nullptr;
};

void TestVeltoClock::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("props.ldb")), false));
    // Set before any test makes a clock, so that the settings come from this database.
    JorvProps::setDB(db);
}

void TestVeltoClock::cleanup()
{
    // JorvProps lets go of the database first, as it would otherwise hold a pointer to a deleted
    // object.
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
}

// Values below 60 are taken as minutes and values from 60 on as seconds. So 59 gives 59 * 60 =
// 3540 seconds while 60 gives one minute: the larger argument sets the shorter time.
void TestVeltoClock::setMaxTime_data()
{
    QTest::addColumn<uint>("time");
    QTest::addColumn<uint>("seconds");
    QTest::newRow("minutes") << 5u << 300u;
    QTest::newRow("last minutes value") << 59u << 3540u;
    QTest::newRow("first seconds value") << 60u << 60u;
    QTest::newRow("seconds") << 90u << 90u;
}

void TestVeltoClock::setMaxTime()
{
    QFETCH(uint, time);
    QFETCH(uint, seconds);
    DisplayClock d;
    QSignalSpy spy(&d.clock, &VeltoClock::maxTime);
    // The log has to exist before the call whose message it is to catch.
    DebugLog log;
    d.clock.setMaxTime(time);
    QCOMPARE(d.clock.maximumSeconds(), seconds);
    QCOMPARE(spy.count(), 1);
    // The signal carries the converted seconds and not the argument: 300 for a call with 5.
    QCOMPARE(spy.at(0).at(0).toUInt(), seconds);
    QVERIFY(log.has(QStringLiteral("maxTime=%1").arg(seconds)));
}

void TestVeltoClock::heldShowsZeroOrMaximum()
{
    DisplayClock d;
    // A new clock counts up and shows 0:00. Switching the direction refreshes the label at once,
    // here to the default maximum of 300 seconds.
    QCOMPARE(d.label->text(), QStringLiteral("0:00"));
    QVERIFY(!d.clock.isRunning());
    d.clock.setCountDown(true);
    QCOMPARE(d.label->text(), QStringLiteral("5:00"));
}

void TestVeltoClock::countingSignals_data()
{
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("endText");
    // The clock stops one second past the maximum. Counting up shows that second as 5:01, while
    // counting down stays at 0:00 and doesn't go below it.
    QTest::newRow("up") << false << QStringLiteral("5:01");
    QTest::newRow("down") << true << QStringLiteral("0:00");
}

// Runs past the end of a five-minute clock in both directions. The signals follow the elapsed
// time, so both rows expect the same moments and differ just in the final text.
void TestVeltoClock::countingSignals()
{
    QFETCH(bool, down);
    QFETCH(QString, endText);
    SteppedTime time;
    DisplayClock d;
    d.clock.setCountDown(down);

    // Elapsed seconds at which each signal came.
    QList<int> warnings, stops;
    QList<QPair<int, int>> minutes;
    connect(&d.clock, &VeltoClock::Achtung, this, [&]() { warnings << d.clock.elapsedSeconds(); });
    connect(&d.clock, &VeltoClock::stopped, this, [&]() { stops << d.clock.elapsedSeconds(); });
    connect(&d.clock, &VeltoClock::minute, this,
            [&](int m) { minutes << qMakePair(m, d.clock.elapsedSeconds()); });

    const qint64 started = time.now;
    d.clock.start();
    QVERIFY(d.clock.isRunning());
    // Runs nine seconds beyond the stop at 301, so a signal repeated after the end would show up
    // in the lists.
    runTo(time, d.clock, started, 310);

    // The warning comes 15 seconds before the maximum: 300 - 15 = 285. Each second is shown twice
    // in half-second steps, so the single entry also proves that the signal isn't sent again
    // within the same second.
    QCOMPARE(warnings, QList<int>{ 285 });
    const QList<QPair<int, int>> expected{ { 1, 60 }, { 2, 120 }, { 3, 180 }, { 4, 240 }, { 5, 300 } };
    QCOMPARE(minutes, expected);
    // The fifth minute is still signalled at 300; the stop follows at 301.
    QCOMPARE(stops, QList<int>{ 301 });
    QVERIFY(!d.clock.isRunning());
    QCOMPARE(d.label->text(), endText);
}

void TestVeltoClock::startFromSecondsShowsAtOnce()
{
    SteppedTime time;
    DisplayClock d;
    QSignalSpy started(&d.clock, &VeltoClock::started);
    // Neither the time is moved nor showTime() called, so the text 1:30 must come from start()
    // itself.
    d.clock.start(90);
    QCOMPARE(d.label->text(), QStringLiteral("1:30"));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toInt(), 90);
    QCOMPARE(d.clock.elapsedSeconds(), 90);
}

void TestVeltoClock::colonBlinksWhileRunning()
{
    SteppedTime time;
    DisplayClock d;
    d.clock.start();
    // The colon follows the half seconds: it is blank at 10.0 s and back at 10.5 s.
    time.advanceMSecs(10000);
    d.clock.showTime();
    QCOMPARE(d.label->text(), QStringLiteral("0 10"));
    time.advanceMSecs(500);
    d.clock.showTime();
    QCOMPARE(d.label->text(), QStringLiteral("0:10"));
    // Held, the clock shows its colon.
    time.advanceMSecs(500);
    // At 11.0 s a running clock would blank the colon again, as it did at 10.0 s, so the colon
    // seen here comes from stopping.
    d.clock.stop();
    QCOMPARE(d.label->text(), QStringLiteral("0:11"));
}

void TestVeltoClock::resetClockWhileRunning()
{
    SteppedTime time;
    DisplayClock d;
    QSignalSpy stopped(&d.clock, &VeltoClock::stopped);
    d.clock.start();
    time.advanceSecs(10);
    d.clock.showTime();
    // While the clock runs, resetClock() changes nothing; reset() below stops it and sets it to
    // zero.
    d.clock.resetClock();
    QVERIFY(d.clock.isRunning());
    QCOMPARE(d.clock.elapsedSeconds(), 10);

    d.clock.reset();
    QVERIFY(!d.clock.isRunning());
    QCOMPARE(d.clock.elapsedSeconds(), 0);
    QCOMPARE(d.label->text(), QStringLiteral("0:00"));
    // A reset sends no stopped signal. This has to be checked before the stop() further down,
    // which the same spy would count.
    QCOMPARE(stopped.count(), 0);

    // Held, resetClock does reset.
    d.clock.start(20);
    d.clock.stop();
    d.clock.resetClock();
    QCOMPARE(d.clock.elapsedSeconds(), 0);
}

// The wave file is numbered by the minutes on display. After 60 seconds a five-minute clock shows
// 4:00 counting down and 1:00 counting up, hence 4.wav and 1.wav. The beep is recorded as an empty
// file name.
void TestVeltoClock::minuteSound_data()
{
    QTest::addColumn<bool>("useWav");
    QTest::addColumn<bool>("down");
    QTest::addColumn<QString>("sound");
    QTest::newRow("wave counting down") << true << true << QStringLiteral("/WAVE/4.wav");
    QTest::newRow("wave counting up") << true << false << QStringLiteral("/WAVE/1.wav");
    QTest::newRow("beep") << false << true << QString();
}

void TestVeltoClock::minuteSound()
{
    QFETCH(bool, useWav);
    QFETCH(bool, down);
    QFETCH(QString, sound);
    // The settings are stored before the clock is made, so that it finds them when it reads them.
    QVERIFY(JorvProps::setInt("ClockSoundOn", 1));
    QVERIFY(JorvProps::setInt("ClockUseWav", useWav ? 1 : 0));
    SteppedTime time;
    SoundRecorder player;
    auto clock = operatedClock(0);
    QVERIFY(clock);
    clock->setCountDown(down);
    QSignalSpy minutes(clock.get(), &VeltoClock::minute);

    DebugLog log;
    const qint64 started = time.now;
    clock->start();
    // Up to 59 seconds nothing may sound. The next run shows the clock at 60.0, 60.5 and 61.0, and
    // must still give exactly one sound.
    runTo(time, *clock, started, 59);
    QVERIFY(player.sounds.isEmpty());
    runTo(time, *clock, started, 61);

    const QString expected = sound.isEmpty() ? QString() : QDir::currentPath() + sound;
    // For the beep this is a list with one empty string, not an empty list, so a clock that sounds
    // nothing fails here.
    QCOMPARE(player.sounds, QStringList{ expected });
    if (sound.isEmpty())
        QVERIFY(log.has(QStringLiteral("QApplication::beep()")));
    else
        QVERIFY(log.has(QStringLiteral("Soundfile=") + expected));
    QCOMPARE(minutes.count(), 1);
}

void TestVeltoClock::endSoundOnlyWhenFileExists()
{
    QVERIFY(JorvProps::setInt("ClockSoundOn", 1));
    QVERIFY(JorvProps::setInt("ClockUseWav", 1));
    // The file is written to the test's work directory but expected below under the current one,
    // so both must be the same directory.
    QVERIFY(writeTestFile(testWorkDir() + QStringLiteral("/gong.wav"), "RIFF"));
    SteppedTime time;
    SoundRecorder player;
    auto clock = operatedClock(0);
    QVERIFY(clock);
    // A name without a file is ignored and leaves the earlier choice in place: the gong stays set
    // although a missing file is named after it.
    clock->setEndSound(QStringLiteral("missing.wav"));
    clock->setEndSound(QStringLiteral("gong.wav"));
    clock->setEndSound(QStringLiteral("also-missing.wav"));
    // 2 is below 60 and so means minutes, which makes the end 120 seconds; the run to 125 goes
    // safely past it.
    clock->setMaxTime(2);

    const qint64 started = time.now;
    clock->start();
    runTo(time, *clock, started, 125);
    // Counting down from 2:00: one minute left, then the end.
    QCOMPARE(player.sounds, (QStringList{ QDir::currentPath() + QStringLiteral("/WAVE/1.wav"),
                                          QDir::currentPath() + QStringLiteral("/gong.wav") }));
    QVERIFY(!clock->isRunning());
}

// In the compact form the time display itself is the button: a left click starts or stops the
// clock, and the context menu event opens the set-up.
void TestVeltoClock::compactStartsStopsAndOpensSetUp()
{
    SteppedTime time;
    auto clock = operatedClock(1);
    QVERIFY(clock);
    clock->show();
    auto* button = clock->findChild<LabelButton*>();
    QVERIFY(button);
    QVERIFY(!clock->findChild<QPushButton*>(QStringLiteral("startButton")));
    QSignalSpy stopped(clock.get(), &VeltoClock::stopped);

    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    QVERIFY(clock->isRunning());
    time.advanceSecs(3);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    QVERIFY(!clock->isRunning());
    QCOMPARE(stopped.count(), 1);
    // Three seconds off the maximum of five minutes leave 4:57.
    QCOMPARE(button->text(), QStringLiteral("4:57"));

    // The set-up is created only when first asked for. Sending the event directly delivers it
    // before the call returns, so the dialog can be looked up right after.
    QVERIFY(!clock->findChild<VeltoClockConfig*>());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, button->rect().center());
    QApplication::sendEvent(button, &menu);
    auto* setUp = clock->findChild<VeltoClockConfig*>();
    QVERIFY(setUp);
    QVERIFY(setUp->isVisible());
    QCOMPARE(setUp->windowTitle(), QStringLiteral("Velto Qt - ClockSetup"));
    // The set-up of the compact form has no sound settings.
    QVERIFY(!setUp->findChild<QGroupBox*>(QStringLiteral("soundGroup")));
    setUp->close();
}

void TestVeltoClock::fullControlsCaptions()
{
    SteppedTime time;
    auto clock = operatedClock(0);
    QVERIFY(clock);
    clock->show();
    auto* start = clock->findChild<QPushButton*>(QStringLiteral("startButton"));
    auto* reset = clock->findChild<QPushButton*>(QStringLiteral("resetButton"));
    auto* direction = clock->findChild<QToolButton*>(QStringLiteral("directionButton"));
    QVERIFY(start && reset && direction);
    QVERIFY(direction->isChecked());
    // The reset button is captioned with the time it goes back to, 5:00 counting down and 0:00
    // counting up. It is hidden until the clock is held with time elapsed.
    QCOMPARE(reset->text(), QStringLiteral("5:00"));
    QCOMPARE(start->text(), QStringLiteral("Start"));
    QVERIFY(reset->isHidden());

    // Press and release are sent apart because the clock already starts on the press; the release
    // must not switch it again.
    QTest::mousePress(start, Qt::LeftButton);
    QVERIFY(clock->isRunning());
    QCOMPARE(start->text(), QStringLiteral("Stop"));
    QVERIFY(reset->isHidden());
    time.advanceSecs(5);
    QTest::mouseRelease(start, Qt::LeftButton);
    QTest::mousePress(start, Qt::LeftButton);
    QTest::mouseRelease(start, Qt::LeftButton);
    QVERIFY(!clock->isRunning());
    QCOMPARE(start->text(), QStringLiteral("Weiter"));
    QVERIFY(!reset->isHidden());

    QSignalSpy reseted(clock.get(), &VeltoClock::reseted);
    QSignalSpy countDown(clock.get(), &VeltoClock::countDown);
    QTest::mouseClick(reset, Qt::LeftButton);
    QCOMPARE(reseted.count(), 1);
    QCOMPARE(start->text(), QStringLiteral("Start"));

    // Changing direction on a reset clock has to update the caption of the reset button and the
    // display together.
    direction->click();
    QVERIFY(!clock->isCountingDown());
    QCOMPARE(countDown.count(), 1);
    QCOMPARE(countDown.at(0).at(0).toBool(), false);
    QCOMPARE(reset->text(), QStringLiteral("0:00"));
    QCOMPARE(clock->findChild<LabelButton*>()->text(), QStringLiteral("0:00"));

    // Past the maximum the start button is gone.
    clock->start(301);
    QVERIFY(!clock->isRunning());
    QVERIFY(start->isHidden());
}

// Uses the set-up twice: first to set a time and stay held, then to switch the sound on, set a
// time and start at once.
void TestVeltoClock::setUpSetsTimeAndSound()
{
    SteppedTime time;
    SoundRecorder player;
    auto clock = operatedClock(0);
    QVERIFY(clock);
    QSignalSpy stopped(clock.get(), &VeltoClock::stopped);
    clock->config();
    auto* setUp = clock->findChild<VeltoClockConfig*>();
    QVERIFY(setUp);
    auto* edit = setUp->findChild<QTimeEdit*>(QStringLiteral("timeEdit"));
    auto* group = setUp->findChild<QGroupBox*>(QStringLiteral("soundGroup"));
    QVERIFY(edit && group);
    QCOMPARE(edit->time(), QTime(0, 5, 0));
    // The dialog opens with the time on display and accepts no more than the clock's maximum.
    QCOMPARE(edit->maximumTime(), QTime(0, 5, 0));
    QVERIFY(!group->isEnabled());

    // Counting down, 2:30 shown means 150 s elapsed.
    edit->setTime(QTime(0, 2, 30));
    QTest::mouseClick(setUp->findChild<QPushButton*>(QStringLiteral("setButton")), Qt::LeftButton);
    QVERIFY(!clock->isRunning());
    QCOMPARE(clock->elapsedSeconds(), 150);
    QCOMPARE(clock->findChild<LabelButton*>()->text(), QStringLiteral("2:30"));
    // Setting a time sends stopped even though the clock was not running.
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!setUp->isVisible());

    clock->config();
    // The pointers from the first opening are used again, which works because config() shows the
    // same dialog once more and refreshes its time.
    QCOMPARE(edit->time(), QTime(0, 2, 30));
    setUp->findChild<QToolButton*>(QStringLiteral("soundButton"))->click();
    QVERIFY(group->isEnabled());
    // The switch and the choice of sound are stored as soon as they are clicked, without the set
    // button.
    QCOMPARE(JorvProps::getInt("ClockSoundOn", -1), 1);
    QTest::mouseClick(setUp->findChild<QRadioButton*>(QStringLiteral("waveButton")), Qt::LeftButton);
    QCOMPARE(JorvProps::getInt("ClockUseWav", -1), 1);

    edit->setTime(QTime(0, 4, 0));
    QTest::mouseClick(setUp->findChild<QPushButton*>(QStringLiteral("setStartButton")), Qt::LeftButton);
    QVERIFY(clock->isRunning());
    // Counting down, 4:00 shown means 300 - 240 = 60 seconds elapsed. The sound for that minute
    // comes from the start itself, since showTime() is never called here.
    QCOMPARE(clock->elapsedSeconds(), 60);
    // Started on a full minute with the wave sound on.
    QCOMPARE(player.sounds, QStringList{ QDir::currentPath() + QStringLiteral("/WAVE/4.wav") });
}

void TestVeltoClock::soundSettingsOfAHeldFile_data()
{
    QTest::addColumn<bool>("heldAtTheMinute");   // the other program still holds the file at the first minute
    QTest::addColumn<bool>("setUpOpened");       // the set-up is opened as soon as the file is free
    QTest::newRow("held past the first minute") << true << false;
    QTest::newRow("free before the first minute") << false << false;
    QTest::newRow("set-up opened once free") << false << true;
}

// An operated clock made while another program holds the file sounds
// nothing on a sound setting the file would not give, and takes the
// stored one once the file is free: it sounds at the next full minute. Its
// set-up, opened before the clock has read them, stores nothing over the
// stored settings. No setting is read outside a read of the file.
void TestVeltoClock::soundSettingsOfAHeldFile()
{
    QFETCH(bool, heldAtTheMinute);
    QFETCH(bool, setUpOpened);
    // Sound on with the beep chosen, so each sound is recorded as an empty string. Both values
    // have to be stored before the file is locked below.
    QVERIFY(JorvProps::setInt("ClockSoundOn", 1));
    QVERIFY(JorvProps::setInt("ClockUseWav", 0));
    SteppedTime time;
    SoundRecorder player;
    DebugLog log;
    auto other = std::make_unique<LockHolder>(db->fileName, LockHolder::Exclusive);
    QVERIFY(other->took());
    auto clock = operatedClock(0);
    QVERIFY(clock);
    // The lock is let go only after the clock exists, so in every row the clock was made while the
    // file was held.
    if (!heldAtTheMinute)
        other.reset();
    if (setUpOpened) {
        clock->config();
        // Opening the set-up must not write its own default over the stored 1.
        QCOMPARE(JorvProps::getInt("ClockSoundOn", -1), 1);
    }

    const qint64 started = time.now;
    clock->start();
    runTo(time, *clock, started, 61);
    // While the file is still held the first minute passes in silence; once it is free the minute
    // gives one beep.
    QCOMPARE(player.sounds, heldAtTheMinute ? QStringList() : QStringList{QString()});
    // Lets go in the row that still holds the file; in the others the pointer is already empty and
    // this does nothing.
    other.reset();
    runTo(time, *clock, started, 121);
    // The second full minute at 120 seconds sounds in every row: one sound in all if the first was
    // missed, otherwise two.
    QCOMPARE(player.sounds.size(), heldAtTheMinute ? 1 : 2);
    QCOMPARE(JorvProps::getInt("ClockSoundOn", -1), 1);
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read of the file")), QStringList());
}

void TestVeltoClock::setUpOfAHeldFile_data()
{
    QTest::addColumn<bool>("freeAtOpening"); // the other program let go before the set-up opens
    QTest::addColumn<int>("wave");           // the stored "ClockUseWav"
    // Both stored sounds are tried during the hold, so a set-up that merely falls back to one of
    // them fails in the other row.
    QTest::newRow("opened during the hold, beep") << false << 0;
    QTest::newRow("opened during the hold, wave") << false << 1;
    QTest::newRow("opened once free, wave") << true << 1;
}

// The set-up of a clock made while another program holds the file never
// shows the sound as off for a setting the clock could not read: during
// the hold its switch is disabled; opened, or left open, until the file is
// free it shows the stored settings. Showing them stores nothing.
void TestVeltoClock::setUpOfAHeldFile()
{
    QFETCH(bool, freeAtOpening);
    QFETCH(int, wave);
    QVERIFY(JorvProps::setInt("ClockSoundOn", 1));
    QVERIFY(JorvProps::setInt("ClockUseWav", wave));
    // Taken after the settings are stored and before the clock is made, so the clock starts out
    // without them.
    auto other = std::make_unique<LockHolder>(db->fileName, LockHolder::Exclusive);
    QVERIFY(other->took());
    auto clock = operatedClock(0);
    QVERIFY(clock);
    if (freeAtOpening)
        other.reset();
    clock->config();
    auto* setUp = clock->findChild<VeltoClockConfig*>();
    QVERIFY(setUp);
    auto* sound = setUp->findChild<QToolButton*>(QStringLiteral("soundButton"));
    auto* group = setUp->findChild<QGroupBox*>(QStringLiteral("soundGroup"));
    auto* waveButton = setUp->findChild<QRadioButton*>(QStringLiteral("waveButton"));
    QVERIFY(sound && group && waveButton);
    if (!freeAtOpening) {
        // A disabled switch shows the setting as unknown, and it also keeps the user from storing
        // a value over one not read yet.
        QVERIFY(!sound->isEnabled());
        QVERIFY(!group->isEnabled());
        other.reset();
    }

    // The settings arrive some time after the file is free. The macro keeps the event loop running
    // while it waits, for up to 20 seconds, and the checks below rely on it having succeeded.
    QTRY_VERIFY_WITH_TIMEOUT(sound->isEnabled(), 20000);
    QVERIFY(sound->isChecked());
    QVERIFY(group->isEnabled());
    QCOMPARE(waveButton->isChecked(), wave != 0);
    // Read back from the database, to prove that filling in the controls did not trigger the
    // storing that a click does.
    QCOMPARE(JorvProps::getInt("ClockSoundOn", -1), 1);
    QCOMPARE(JorvProps::getInt("ClockUseWav", -1), wave);
}

JORV_TEST_MAIN(TestVeltoClock)

} // namespace tst_veltoclock
#include "tst_veltoclock.moc"
