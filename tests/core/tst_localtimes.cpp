// Local times worked out with one reading of the zone are the ones Qt makes
// itself, in zones east and west of UTC, with whole and half hours of
// daylight saving and with changes of time at midnight.
#include "core/localtimes.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_localtimes {

namespace {

QString describe(const QDateTime& value)
{
    return QStringLiteral("%1 valid %2 daylight %3 offset %4 ms %5")
        .arg(value.toString(Qt::ISODate))
        .arg(value.isValid())
        .arg(value.isDaylightTime())
        .arg(value.offsetFromUtc())
        .arg(value.toMSecsSinceEpoch());
}

// Everything a user of the value can ask of it.
bool same(const QDateTime& made, const QDateTime& qt)
{
    return made.isValid() == qt.isValid() && made.timeSpec() == qt.timeSpec() && made.date() == qt.date()
           && made.time() == qt.time() && made.isDaylightTime() == qt.isDaylightTime()
           && made.offsetFromUtc() == qt.offsetFromUtc() && made.toMSecsSinceEpoch() == qt.toMSecsSinceEpoch()
           && made == qt;
}

} // namespace

class TestLocalTimes : public QObject
{
    Q_OBJECT
private slots:
    void sameAsQt_data();
    void sameAsQt();
};

void TestLocalTimes::sameAsQt_data()
{
    QTest::addColumn<QByteArray>("zone");
    // Days on which the clocks change, and one day in each season.
    QTest::addColumn<QList<QDate>>("days");
    QTest::newRow("UTC") << QByteArray("UTC") << QList<QDate>{QDate(2024, 1, 15), QDate(2024, 7, 15)};
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin")
                            << QList<QDate>{QDate(2023, 3, 26), QDate(2023, 10, 29), QDate(2024, 3, 31),
                                            QDate(1980, 4, 6)};
    QTest::newRow("New York") << QByteArray("America/New_York")
                              << QList<QDate>{QDate(2023, 3, 12), QDate(2023, 11, 5), QDate(1970, 4, 26)};
    // Half an hour of daylight saving, in the southern summer.
    QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe")
                               << QList<QDate>{QDate(2023, 4, 2), QDate(2023, 10, 1), QDate(2024, 4, 7)};
    // The clocks changed at midnight: a day without its midnight, and an
    // hour before midnight that came twice.
    QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo")
                               << QList<QDate>{QDate(2018, 11, 4), QDate(2018, 2, 18), QDate(2019, 2, 17)};
}

// Every quarter of an hour from two days before to two days after each
// change of time, and every midnight of those days, of the days around the
// year and of days before 1970, beside the edges of the C library's range.
void TestLocalTimes::sameAsQt()
{
    QFETCH(QByteArray, zone);
    QFETCH(QList<QDate>, days);
    const TimeZoneScope scope(zone);
    const LocalTimes times;

    QList<qint64> instants{0, 86400, 2 * 86400 - 1, 2 * 86400, 2147483647, 2147483648LL, -1, -86400 * 400};
    QList<QDate> midnights{QDate(1970, 1, 1), QDate(1970, 1, 2), QDate(1970, 1, 3), QDate(1969, 12, 31),
                           QDate(1950, 7, 1), QDate(1900, 1, 1), QDate(2038, 1, 19), QDate(2038, 1, 20),
                           QDate(2200, 6, 1), QDate()};
    for (const QDate& day : qAsConst(days)) {
        const qint64 noon = QDateTime(day, QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
        for (qint64 s = noon - 2 * 86400; s <= noon + 2 * 86400; s += 900)
            instants << s;
        for (int d = -30; d <= 30; ++d)
            midnights << day.addDays(d);
    }
    for (int d = 0; d < 366; d += 7)
        midnights << QDate(2024, 1, 1).addDays(d);

    for (qint64 s : qAsConst(instants)) {
        const QDateTime made = times.fromSecsSinceEpoch(s);
        const QDateTime qt = QDateTime::fromSecsSinceEpoch(s, Qt::LocalTime);
        QVERIFY2(same(made, qt), qPrintable(QString::number(s) + ": " + describe(made) + " != " + describe(qt)));
    }
    for (const QDate& day : qAsConst(midnights)) {
        // Asked twice: the second answer comes from what the first found.
        for (int pass = 0; pass < 2; ++pass) {
            const QDateTime made = times.startOfDay(day);
            const QDateTime qt(day, QTime(0, 0), Qt::LocalTime);
            QVERIFY2(same(made, qt), qPrintable(day.toString(Qt::ISODate) + ": " + describe(made) + " != " + describe(qt)));
        }
    }
}

JORV_TEST_MAIN(TestLocalTimes)

} // namespace tst_localtimes
#include "tst_localtimes.moc"
