#include "core/localtimes.h"

#include <QDate>
#include <QTime>

#include <climits>
#include <cstring>
#include <ctime>

namespace {

const qint64 secondsPerDay = 86400;
// Julian day of 1970-01-01.
const qint64 epochDay = 2440588;

#ifdef Q_OS_UNIX
// The offset from UTC and the daylight-saving state of an instant, from the
// zone the C library read last (localtime_r does not read it again).
bool localState(qint64 seconds, long& offset, bool& daylight)
{
    const time_t t = time_t(seconds);
    tm local{};
    if (!localtime_r(&t, &local))
        return false;
    offset = local.tm_gmtoff;
    daylight = local.tm_isdst > 0;
    return true;
}

// Whether the wall-clock time (seconds since 1970 as if in UTC) occurs, and
// in one daylight-saving state only; then that state. The instants that
// show it lie within a day of it, at one of the offsets seen a day before,
// at and a day after it.
bool wallClockState(qint64 wallClock, const long (&offsets)[3], bool& daylight)
{
    int found = 0;
    for (int i = 0; i < 3; ++i) {
        if ((i >= 1 && offsets[i] == offsets[0]) || (i == 2 && offsets[2] == offsets[1]))
            continue;
        long offset = 0;
        bool state = false;
        if (!localState(wallClock - offsets[i], offset, state) || offset != offsets[i])
            continue;
        if (found > 0 && state != daylight)
            return false;
        daylight = state;
        ++found;
    }
    return found > 0;
}

quint64 wordOf(const QDateTime& value)
{
    quint64 word = 0;
    std::memcpy(&word, static_cast<const void*>(&value), sizeof word);
    return word;
}
#endif

} // namespace

// Qt 5 keeps a local time of some million years around 1970 inside the
// QDateTime itself: the milliseconds of the wall clock since 1970 above a
// status byte (short form; valid date, time and date-time; standard or
// daylight-saving time). Values are made in that form only in the states
// in which Qt's own values of this zone have shown it.
void LocalTimes::readZone() const
{
    zoneRead = true;
#ifdef Q_OS_UNIX
    if (sizeof(QDateTime) != sizeof(quint64))
        return;
    tzset();
    const int year = QDateTime::currentDateTimeUtc().date().year();
    for (int month : {1, 7}) {
        const qint64 seconds = QDateTime(QDate(year, month, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
        long offset = 0;
        bool daylight = false;
        if (!localState(seconds, offset, daylight))
            continue;
        const quint64 word = wordOf(QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime));
        if ((word & 1u) && qint64(word) >> 8 == (seconds + offset) * 1000)
            status[daylight] = quint8(word & 0xffu);
    }
    if (status[0]) {
        const QDate early(1960, 7, 1);
        const qint64 wallClock = (early.toJulianDay() - epochDay) * secondsPerDay;
        earlyDaysKnown = wordOf(QDateTime(early, QTime(0, 0), Qt::LocalTime)) == wordOf(made(wallClock, false));
    }
#endif
}

bool LocalTimes::zoneAt(qint64 seconds, long& offset, bool& daylight) const
{
#ifdef Q_OS_UNIX
    auto known = zones.constFind(seconds);
    if (known == zones.constEnd()) {
        Zone zone;
        if (!localState(seconds, zone.offset, zone.daylight))
            return false;
        known = zones.insert(seconds, zone);
    }
    offset = known->offset;
    daylight = known->daylight;
    return true;
#else
    Q_UNUSED(seconds)
    Q_UNUSED(offset)
    Q_UNUSED(daylight)
    return false;
#endif
}

QDateTime LocalTimes::made(qint64 localSeconds, bool daylight) const
{
    const quint64 word = (quint64(localSeconds * 1000) << 8) | status[daylight];
    QDateTime value;
    std::memcpy(static_cast<void*>(&value), &word, sizeof word);
    return value;
}

QDateTime LocalTimes::fromSecsSinceEpoch(qint64 seconds) const
{
#ifdef Q_OS_UNIX
    // Qt takes the days around 1970 and the times past 2038 its own way.
    if (seconds >= 2 * secondsPerDay && seconds <= INT_MAX) {
        if (!zoneRead)
            readZone();
        long offset = 0;
        bool daylight = false;
        if (localState(seconds, offset, daylight) && status[daylight])
            return made(seconds + offset, daylight);
    }
#endif
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
}

QDateTime LocalTimes::startOfDay(const QDate& date) const
{
#ifdef Q_OS_UNIX
    if (date.isValid()) {
        if (!zoneRead)
            readZone();
        const qint64 wallClock = (date.toJulianDay() - epochDay) * secondsPerDay;
        // Before 1970 Qt counts no daylight-saving time and no gaps.
        if (wallClock < -2 * secondsPerDay && wallClock > -(qint64(1) << 40) && earlyDaysKnown)
            return made(wallClock, false);
        if (wallClock >= 2 * secondsPerDay && wallClock <= INT_MAX) {
            auto cached = days.constFind(wallClock);
            if (cached != days.constEnd())
                return cached.value();
            // The same offset and state a day before, at and a day after
            // the wall-clock time: it occurs once, in that state. Else the
            // clocks change near it.
            long offsets[3] = {0, 0, 0};
            bool states[3] = {false, false, false};
            bool known = true;
            for (int i = 0; i < 3; ++i)
                known = known && zoneAt(wallClock + (i - 1) * secondsPerDay, offsets[i], states[i]);
            bool daylight = states[1];
            if (known && (offsets[0] != offsets[1] || offsets[2] != offsets[1] || states[0] != states[1]
                          || states[2] != states[1]))
                known = wallClockState(wallClock, offsets, daylight);
            const QDateTime value = known && status[daylight] ? made(wallClock, daylight)
                                                              : QDateTime(date, QTime(0, 0), Qt::LocalTime);
            days.insert(wallClock, value);
            return value;
        }
    }
#endif
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}
