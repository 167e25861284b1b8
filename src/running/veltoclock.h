// The riding clock of a competition area: minutes and seconds counting up or
// down, a maximum time (standard 5:00) at which it stops by itself, the
// signal minute() at every full elapsed minute and Achtung() 15 seconds
// before the maximum.
//
// Two forms:
// - the display form writes its time into a label of someone else's and is
//   driven from outside (start, stop, reset); it never sounds;
// - the operated form is a widget of its own with a big time button and,
//   unless compact, start/stop, reset, count-direction and set-up buttons;
//   it sounds every full minute (beep or a wave file "WAVE/<minutes>.wav"
//   below the working folder) when the property-store setting "ClockSoundOn"
//   asks for it, and emits reseted() on every reset. Its sound settings are
//   read as one read of the file when it is made; ones the file would not
//   give sound nothing and are read again on the next tick and once the
//   file is free.
//
// The clock ticks every 500 ms while running; its time comes from
// RunningTime and its sounds go through playClockSound, both replaceable.
// Every signal is emitted from the tick or from the slot that caused it.
#pragma once

#include <QString>
#include <QWidget>

class LabelButton;
class QPushButton;
class QToolButton;
class ResizeLabel;
class VeltoClockConfig;

class VeltoClock : public QWidget
{
    Q_OBJECT
    friend class VeltoClockConfig;

public:
    // The display form writing into label (not owned). Counts up, maximum
    // 5:00, held at 0:00.
    explicit VeltoClock(ResizeLabel* label);
    // The operated form when operated is true (style 1: compact, only the
    // time button), else a plain time button without controls. Held at 0:00
    // with a maximum of 5:00; 100 ms later it switches to counting down.
    VeltoClock(QWidget* parent, bool operated, int style);

    // Sets the end sound played instead of the minute sound when the maximum
    // is reached; only a file that exists is taken (a relative name against
    // the working folder).
    void setEndSound(const QString& file);
    // The tick: shows the time and emits what is due.
    void showTime();
    // Stops the timer without a signal.
    void halt();

    bool isRunning() const { return timerId != -1; }
    // Seconds elapsed since the start (while held: when it was held).
    int elapsedSeconds() const;
    unsigned int maximumSeconds() const { return maxSecs; }
    bool isCountingDown() const { return countingDown; }

signals:
    void started(int sec);
    void stopped();
    void reseted();
    void minute(int minute);
    void countDown(bool down);
    void maxTime(uint time);
    void Achtung();

public slots:
    // Re-captions and shows or hides the buttons of the operated form.
    void languageChanged();
    // Starts counting with sec seconds already elapsed.
    void start(int sec);
    void start();
    // Holds the clock and emits stopped().
    void stop();
    void startStop();
    // reset() only while the clock is held.
    void resetClock();
    // Shows the set-up dialog (non-modal), creating it on first use.
    void config();
    void setCountDown(bool down);
    void setCountDown();
    void hideToggle(bool hide);
    void hideToggle();
    // Values up to 59 are minutes, larger ones seconds.
    void setMaxTime(uint time, bool stopAtEnd);
    void setMaxTime(uint time);
    // Continues from the held time.
    void goOn();
    // Back to zero and held.
    void reset();

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    void writeTime(int elapsed, char separator);
    void minuteSound(int shownMinutes, int elapsed);
    void buildControls(class QGridLayout* grid);
    // "ClockUseWav" and "ClockSoundOn" as one read of the file; false, the
    // settings as they were, when it would not give them.
    bool readSoundSettings();

    bool soundOn = false;
    bool useWav = false;
    // The sound settings were read (the display form reads none).
    bool soundRead = true;
    bool stopAtEnd = false;
    bool operated = false;
    bool compact = false;
    qint64 startTime = 0;              // milliseconds, shifted back by the seconds already counted
    ResizeLabel* timeLabel = nullptr;
    LabelButton* timeButton = nullptr;
    int timerId = -1;
    int shownSecs = 0;
    bool countingDown = false;
    bool fullControls = false;
    QPushButton* startButton = nullptr;
    QPushButton* resetButton = nullptr;
    QToolButton* directionButton = nullptr;
    VeltoClockConfig* configDialog = nullptr;
    unsigned int maxSecs = 0;
    QString endSound;
    bool halting = false;
};
