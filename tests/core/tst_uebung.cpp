/*
 * Tests the exercise value: when it counts as valid, what clear() resets, and what equality looks
 * at. The fields are set directly, with plain strings assigned to the code, and then the methods
 * are asked.
 */
#include "core/uebung.h"

#include <QtTest>
#include "testmain.h"

namespace tst_uebung {

class TestUebung : public QObject
{
    Q_OBJECT
private slots:
    void isValid_data();
    void isValid();
    void clear();
    void equalByCode();
};

void TestUebung::isValid_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("code and text") << "1001a" << "Reitsitz" << true;
    QTest::newRow("no text") << "1001a" << QString() << false;
    // The text is present here, so the refusal rests on the code alone.
    QTest::newRow("invalid code") << "1xyz" << "Reitsitz" << false;
    QTest::newRow("nothing") << QString() << QString() << false;
}

void TestUebung::isValid()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, valid);

    Uebung uebung;
    uebung.code = code;
    uebung.text = text;
    QCOMPARE(uebung.isValid(), valid);
}

void TestUebung::clear()
{
    Uebung uebung;
    uebung.code = QStringLiteral("2105ca");
    uebung.text = QStringLiteral("Doppel");
    // Not zero, so that the reset below is visible.
    uebung.points = 6.5;
    uebung.clear();
    QVERIFY(!uebung.code.isSet());
    QVERIFY(uebung.text.isEmpty());
    QCOMPARE(uebung.points, 0.0);
    QVERIFY(!uebung.isValid());
}

void TestUebung::equalByCode()
{
    Uebung a;
    a.code = QStringLiteral("1001a");
    a.text = QStringLiteral("Reitsitz");
    a.points = 3.5;
    Uebung b;
    b.code = QStringLiteral("1001a");
    b.text = QStringLiteral("anderer Text");
    // Equal despite different texts, because the code decides.
    QVERIFY(a == b);
    b.code = QStringLiteral("1001b");
    b.text = a.text;
    // Now text and points agree and only the code differs, which is enough for inequality.
    b.points = a.points;
    QVERIFY(a != b);
}

JORV_TEST_MAIN(TestUebung)

} // namespace tst_uebung
#include "tst_uebung.moc"
