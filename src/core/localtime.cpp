#include "localtime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <ctime>
#include <limits>
#include <mutex>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// What one look at a zone file finds: the file its path leads to (through
// a link) and when that file last changed.
struct ZoneFileState
{
    bool found = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const ZoneFileState& other) const
    {
        return found == other.found && device == other.device && inode == other.inode && size == other.size
               && modifiedNs == other.modifiedNs;
    }
};

ZoneFileState lookAtZoneFile(const QByteArray& path)
{
    ZoneFileState state;
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return state;
    state.found = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return state;
}

// The zone file TZ names on the office's behalf.
struct NamedZone
{
    std::mutex mutex;
    QByteArray file;  // absolute path; empty while TZ names none for us
    QByteArray tz;    // the value TZ was given
    bool otherSpelling = false;
    ZoneFileState seen;
};

NamedZone& namedZone()
{
    static NamedZone zone;
    return zone;
}

// The C library reads the zone again only when the text of TZ changes, so
// a changed zone file is named by its other spelling in turn:
// "/etc/localtime", then "/etc/./localtime".
QByteArray zoneFileSpelling(const QByteArray& file, bool other)
{
    if (!other)
        return file;
    const int slash = file.lastIndexOf('/');
    return file.left(slash + 1) + "./" + file.mid(slash + 1);
}
#endif

// Counts the zones followed, so that a day asked for before a change is
// asked again.
std::atomic<int> zoneGeneration{0};

// The Julian day a test put in place of today; noDay while there is none.
constexpr qint64 noDay = std::numeric_limits<qint64>::min();
std::atomic<qint64> replacedDay{noDay};

} // namespace

bool nameSystemTimeZone(const char* zoneFile)
{
#ifdef Q_OS_UNIX
    if (!zoneFile || qEnvironmentVariableIsSet("TZ"))
        return false;
    const QFileInfo info(QFile::decodeName(zoneFile));
    if (!info.exists())
        return false;
    NamedZone& zone = namedZone();
    const std::lock_guard<std::mutex> lock(zone.mutex);
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const QByteArray tz = ':' + file;
    if (!qputenv("TZ", tz))
        return false;
    zone.file = file;
    zone.tz = tz;
    zone.otherSpelling = false;
    zone.seen = lookAtZoneFile(file);
    tzset();
    zoneGeneration.fetch_add(1, std::memory_order_relaxed);
    return true;
#else
    Q_UNUSED(zoneFile)
    return false;
#endif
}

bool followSystemTimeZone()
{
#ifdef Q_OS_UNIX
    NamedZone& zone = namedZone();
    const std::lock_guard<std::mutex> lock(zone.mutex);
    if (zone.file.isEmpty())
        return false;
    const ZoneFileState now = lookAtZoneFile(zone.file);
    // A zone file being replaced may be missing for a moment: a later look
    // finds the new one.
    if (!now.found || now == zone.seen)
        return false;
    // A zone TZ names otherwise (set by the user, or for a while by a test)
    // stays.
    if (qgetenv("TZ") != zone.tz)
        return false;
    const QByteArray tz = ':' + zoneFileSpelling(zone.file, !zone.otherSpelling);
    if (!qputenv("TZ", tz))
        return false;
    zone.tz = tz;
    zone.otherSpelling = !zone.otherSpelling;
    zone.seen = now;
    tzset();
    zoneGeneration.fetch_add(1, std::memory_order_relaxed);
    return true;
#else
    return false;
#endif
}

namespace {
// Set before main runs, while no other thread reads the environment.
[[maybe_unused]] const bool systemTimeZoneNamed = nameSystemTimeZone();
} // namespace

QDate currentDay()
{
    const qint64 replaced = replacedDay.load(std::memory_order_relaxed);
    if (replaced != noDay)
        return QDate::fromJulianDay(replaced);
    thread_local QElapsedTimer asked;
    thread_local QDate day;
    thread_local int askedInZone = -1;
    const int zone = zoneGeneration.load(std::memory_order_relaxed);
    if (!asked.isValid() || asked.elapsed() >= 1000 || askedInZone != zone) {
        day = QDate::currentDate();
        asked.start();
        askedInZone = zone;
    }
    return day;
}

void setCurrentDay(const QDate& day)
{
    replacedDay.store(day.isValid() ? day.toJulianDay() : noDay, std::memory_order_relaxed);
}
