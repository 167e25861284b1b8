// Test fixtures of the running displays: a clock the test steps itself, a
// recorder of clock sounds, and display records. Every test program of the
// folder starts with a clock-sound player that only logs, so that no test
// ever reaches an audio device.
#pragma once

#include "net/netrecords.h"

#include <QString>
#include <QStringList>

#include <functional>

// Replaces the running time while it lives: the clock stands until the test
// steps it, and a waited second lasts msecsPerSecond milliseconds.
class SteppedTime
{
public:
    explicit SteppedTime(int msecsPerSecond = 1000);
    ~SteppedTime();
    SteppedTime(const SteppedTime&) = delete;
    SteppedTime& operator=(const SteppedTime&) = delete;

    void advanceMSecs(qint64 msecs) { now += msecs; }
    void advanceSecs(int seconds) { now += qint64(seconds) * 1000; }

    qint64 now;

private:
    std::function<qint64()> previous;
    int previousScale;
};

// Records every clock sound instead of playing it; an empty entry is a beep.
class SoundRecorder
{
public:
    SoundRecorder();
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;

    QStringList sounds;

private:
    std::function<void(const QString&)> previous;
};

NetStarterLong nextStarterRecord(int startNr, const char* name, const char* club, int points, int exercises = 10,
                                 int state = 0);
NetStarter scoreRecord(int startNr, const char* name, int points, int exercisesDone, int state = 0,
                       int earned = 0);
