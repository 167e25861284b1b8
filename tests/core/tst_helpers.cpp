#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "testsupport.h"

#include <QtTest>

class TestHelpers : public QObject
{
    Q_OBJECT
private slots:
    void parsePoints_data();
    void parsePoints();
};

void TestHelpers::parsePoints_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("points");
    QTest::newRow("whole") << QByteArray("12") << 1200;
}

void TestHelpers::parsePoints()
{
    QFETCH(QByteArray, text);
    QFETCH(int, points);
    QCOMPARE(::parsePoints(text.constData()), points);
}

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
