/*
 * Puts time and sound of the running displays under the control of a test. The clock and the
 * recorder each install a function that refers to themselves and restore the earlier one when
 * destroyed, so nested ones must end in reverse order. Two builders make zeroed network records.
 */
#include "runningfixture.h"

#include "running/clocksound.h"
#include "running/runningtime.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// No test of the running displays ever reaches an audio device: a sound
// nobody records is only logged.
void silenceClockSounds()
{
    setClockSoundPlayer([](const QString& file) { qWarning("unexpected clock sound: %s", qPrintable(file)); });
}

} // namespace

// Runs when the application object is constructed, so the logging player is already the one a
// SoundRecorder saves and later restores.
Q_COREAPP_STARTUP_FUNCTION(silenceClockSounds)

SteppedTime::SteppedTime(int msecsPerSecond)
    : now(Q_INT64_C(1700000000000))
{
    previous = RunningTime::setSource([this]() { return now; });
    // Affects only how long a waited second lasts; advanceSecs() still steps the clock by 1000 ms
    // a second.
    previousScale = RunningTime::setMSecsPerSecond(msecsPerSecond);
}

SteppedTime::~SteppedTime()
{
    RunningTime::setSource(previous);
    RunningTime::setMSecsPerSecond(previousScale);
}

SoundRecorder::SoundRecorder()
{
    previous = setClockSoundPlayer([this](const QString& file) { sounds.append(file); });
}

SoundRecorder::~SoundRecorder()
{
    setClockSoundPlayer(previous);
}

NetStarterLong nextStarterRecord(int startNr, const char* name, const char* club, int points, int exercises,
                                 int state)
{
    NetStarterLong record;
    // Clears the text fields as well, so no stray bytes follow the names. qstrncpy cuts a text
    // that is too long and still ends it with a zero.
    std::memset(&record, 0, sizeof(record));
    record.StartNr = quint16(startNr);
    record.state = quint8(state);
    record.uebungen = quint8(exercises);
    record.points = quint32(points);
    qstrncpy(record.name, name, sizeof(record.name));
    qstrncpy(record.club, club, sizeof(record.club));
    qstrncpy(record.diszi, "1er Kunstradsport Frauen", sizeof(record.diszi));
    qstrncpy(record.Nation, "GER", sizeof(record.Nation));
    return record;
}

NetStarter scoreRecord(int startNr, const char* name, int points, int exercisesDone, int state, int earned)
{
    NetStarter record;
    std::memset(&record, 0, sizeof(record));
    record.StartNr = quint16(startNr);
    record.state = quint8(state);
    record.uebungen = quint8(exercisesDone);
    record.points = quint32(points);
    record.earned = quint32(earned);
    qstrncpy(record.name, name, sizeof(record.name));
    return record;
}
