/*
 * Serves the time from a replaceable source and scales waits by a replaceable second, both state
 * shared by all callers.
 */
#include "runningtime.h"

#include <QDateTime>

namespace {
RunningTime::MSecsSource source;
int msecsPerSecond = 1000;
} // namespace

qint64 RunningTime::currentMSecs()
{
    return source ? source() : QDateTime::currentMSecsSinceEpoch();
}

qint64 RunningTime::currentSecs()
{
    return currentMSecs() / 1000;
}

int RunningTime::waitMSecs(int seconds)
{
    return seconds * msecsPerSecond;
}

RunningTime::MSecsSource RunningTime::setSource(MSecsSource newSource)
{
    MSecsSource previous = source;
    source = std::move(newSource);
    return previous;
}

int RunningTime::setMSecsPerSecond(int msecs)
{
    const int previous = msecsPerSecond;
    // With 20 set, waitMSecs(15) gives 300; a value of 0 or less counts as 1.
    msecsPerSecond = qMax(1, msecs);
    return previous;
}
