// The sound of the riding clock: a wave file played without waiting, or the
// system beep. Tests install their own player, so that no test needs an
// audio device.
#pragma once

#include <QString>

#include <functional>

// Plays the wave file; an empty name sounds the system beep.
using ClockSoundPlayer = std::function<void(const QString& waveFile)>;

// Plays through the installed player. A file that is missing or cannot be
// read plays nothing.
void playClockSound(const QString& waveFile);

// Replaces the player; an empty player restores the standard one (the
// multimedia sound player and QApplication::beep). Returns the player that
// was installed before.
ClockSoundPlayer setClockSoundPlayer(ClockSoundPlayer player);
