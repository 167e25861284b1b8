// Local dates and times of many values with one reading of the system's
// time zone: the time stamps of a results list, the dates of a workbook.
#pragma once

#include <QDateTime>
#include <QHash>

// Each value is the one Qt makes (local time; the same date, time and
// daylight-saving state). Qt asks the C library's mktime for every local
// QDateTime it makes, and that looks at the zone file each time; here the
// zone is read once, when the first value is asked for, and the values are
// worked out from it in memory.
class LocalTimes
{
public:
    // As QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).
    QDateTime fromSecsSinceEpoch(qint64 seconds) const;
    // As QDateTime(date, QTime(0, 0), Qt::LocalTime).
    QDateTime startOfDay(const QDate& date) const;

private:
    void readZone() const;
    // The offset from UTC and the daylight-saving state at an instant.
    bool zoneAt(qint64 seconds, long& offset, bool& daylight) const;
    QDateTime made(qint64 localSeconds, bool daylight) const;

    mutable bool zoneRead = false;
    // Qt's status byte of a local time in standard and in daylight-saving
    // time; 0 where Qt's own values did not show it.
    mutable quint8 status[2] = {0, 0};
    // Local days before 1970 count as standard time, as Qt takes them.
    mutable bool earlyDaysKnown = false;
    mutable QHash<qint64, QDateTime> days;
    struct Zone
    {
        long offset = 0;
        bool daylight = false;
    };
    mutable QHash<qint64, Zone> zones;
};
