// The local-time unit: the system's zone named in TZ once, a change of the
// system's zone followed at the next look, and today's date replaced for
// tests.
#include "core/localtime.h"
#include "testsupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtTest>
#include "testmain.h"

#include <ctime>
#include <optional>
#include <thread>

namespace tst_localtime {

class TestLocalTime : public QObject
{
    Q_OBJECT
private slots:
    void nameSystemTimeZone_data();
    void nameSystemTimeZone();
    void followSystemTimeZone_data();
    void followSystemTimeZone();
    void replacedDay();
};

void TestLocalTime::nameSystemTimeZone_data()
{
    QTest::addColumn<bool>("tzSet");
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QByteArray>("zoneFile");
    QTest::addColumn<bool>("named");
    QTest::newRow("unset") << false << QByteArray() << QByteArray("/etc/localtime") << true;
    QTest::newRow("no zone file") << false << QByteArray() << QByteArray("/nonexistent/localtime") << false;
    QTest::newRow("zone named") << true << QByteArray("Europe/Berlin") << QByteArray("/etc/localtime") << false;
    QTest::newRow("empty: UTC") << true << QByteArray() << QByteArray("/etc/localtime") << false;
}

// TZ names the system's zone file only where it was unset, and every local
// time stays what the C library made of the unset TZ.
void TestLocalTime::nameSystemTimeZone()
{
    QFETCH(bool, tzSet);
    QFETCH(QByteArray, tz);
    QFETCH(QByteArray, zoneFile);
    QFETCH(bool, named);
    if (named && !QFileInfo::exists(QFile::decodeName(zoneFile)))
        QSKIP("this system has no zone file");
    const TimeZoneScope scope(tz);
    if (!tzSet)
        qunsetenv("TZ");
    tzset();
    QList<QDateTime> before;
    for (int month = 1; month <= 12; ++month)
        before << QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2024, month, 1), QTime(0, 30), Qt::UTC).toSecsSinceEpoch(),
                                                Qt::LocalTime);

    QCOMPARE(::nameSystemTimeZone(zoneFile.constData()), named);
    QCOMPARE(qEnvironmentVariableIsSet("TZ"), tzSet || named);
    QCOMPARE(qgetenv("TZ"), named ? ":" + zoneFile : tz);
    for (int month = 1; month <= 12; ++month) {
        const QDateTime after = QDateTime::fromSecsSinceEpoch(
            QDateTime(QDate(2024, month, 1), QTime(0, 30), Qt::UTC).toSecsSinceEpoch(), Qt::LocalTime);
        QCOMPARE(after.toString(Qt::ISODate), before.at(month - 1).toString(Qt::ISODate));
        QCOMPARE(after.offsetFromUtc(), before.at(month - 1).offsetFromUtc());
    }
}

void TestLocalTime::followSystemTimeZone_data()
{
    QTest::addColumn<QByteArray>("changedTo");  // empty: the zone stays
    QTest::addColumn<QByteArray>("otherTz");    // TZ set otherwise during the look; empty: none
    QTest::addColumn<int>("offsetHours");       // of local times after the look
    QTest::newRow("zone changed") << QByteArray("Etc/GMT-14") << QByteArray() << 14;
    QTest::newRow("zone unchanged") << QByteArray() << QByteArray() << -12;
    QTest::newRow("TZ names another zone") << QByteArray("Etc/GMT-14") << QByteArray("UTC") << 0;
}

// A look at the system's zone file follows a change of the zone once: local
// times and today's date are the new zone's at once. A zone that TZ names
// otherwise stays while it does; the change is followed after it.
void TestLocalTime::followSystemTimeZone()
{
    QFETCH(QByteArray, changedTo);
    QFETCH(QByteArray, otherTz);
    QFETCH(int, offsetHours);
    const auto offsetNow = [] { return QDateTime::currentDateTime().offsetFromUtc(); };
    // 26 hours apart, the two zones never share a date.
    const auto todayAt = [](int hours) { return QDateTime::currentDateTimeUtc().addSecs(hours * 3600).date(); };
    SystemZoneScope system("Etc/GMT+12");
    if (!system.named)
        QSKIP("this system has no zone files");
    QCOMPARE(offsetNow(), -12 * 3600);
    QCOMPARE(currentDay(), todayAt(-12));
    if (!changedTo.isEmpty())
        QVERIFY(system.change(changedTo));
    {
        std::optional<TimeZoneScope> other;
        if (!otherTz.isEmpty())
            other.emplace(otherTz);
        QCOMPARE(::followSystemTimeZone(), !changedTo.isEmpty() && otherTz.isEmpty());
        QCOMPARE(offsetNow(), offsetHours * 3600);
    }
    QCOMPARE(::followSystemTimeZone(), !otherTz.isEmpty());
    const int hours = changedTo.isEmpty() ? -12 : 14;
    QCOMPARE(offsetNow(), hours * 3600);
    QCOMPARE(currentDay(), todayAt(hours));
}

// A replaced day is today's in every thread until the system's day is
// given back.
void TestLocalTime::replacedDay()
{
    const QDate day(2026, 12, 10);
    setCurrentDay(day);
    QCOMPARE(currentDay(), day);
    QDate inThread;
    std::thread([&inThread] { inThread = currentDay(); }).join();
    QCOMPARE(inThread, day);
    setCurrentDay(QDate());
    const QDate before = QDate::currentDate();
    const QDate system = currentDay();
    QVERIFY(system == before || system == QDate::currentDate());
}

JORV_TEST_MAIN(TestLocalTime)

} // namespace tst_localtime
#include "tst_localtime.moc"
