// The time the clocks and live displays of the running competition go by:
// the wall clock in milliseconds and seconds, and the length of their waits.
//
// Production uses the system's wall clock and waits of 1000 ms per second.
// Tests replace the clock with one they step themselves and shorten the
// waits, so that a hold of 15 seconds passes in a fraction of a second.
#pragma once

#include <QtGlobal>

#include <functional>

class RunningTime
{
public:
    using MSecsSource = std::function<qint64()>;

    // Milliseconds since 1970-01-01 00:00 UTC.
    static qint64 currentMSecs();
    // Whole seconds since 1970-01-01 00:00 UTC.
    static qint64 currentSecs();
    // The timer interval of a wait of this many seconds.
    static int waitMSecs(int seconds);

    // Replaces the clock; an empty source restores the wall clock. Returns
    // the source that was installed before.
    static MSecsSource setSource(MSecsSource source);
    // Replaces the length of a waited second (at least 1 ms; 1000 in
    // production). Returns the length that was set before.
    static int setMSecsPerSecond(int msecs);
};
