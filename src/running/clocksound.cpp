/*
 * Sends each sound through one replaceable function shared by the whole process, with a built-in
 * player as fallback.
 */
#include "clocksound.h"

#include <QApplication>
#include <QSound>

namespace {

void standardPlayer(const QString& waveFile)
{
    if (waveFile.isEmpty())
        QApplication::beep();
    else
        QSound::play(waveFile);
}

ClockSoundPlayer installed;

} // namespace

void playClockSound(const QString& waveFile)
{
    if (installed)
        installed(waveFile);
    else
        standardPlayer(waveFile);
}

ClockSoundPlayer setClockSoundPlayer(ClockSoundPlayer player)
{
    // Empty if the standard player was in force, so handing it back restores that too.
    ClockSoundPlayer previous = installed;
    installed = std::move(player);
    return previous;
}
