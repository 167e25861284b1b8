/*
 * Checks the texts that baseText() returns for numeric ids when no translation is in play. Each
 * test slot runs once for every row of its _data slot: known ids must give exactly the listed
 * text, line breaks and placeholders included, and ids outside the known range must give one fixed
 * marker text. The rows share no state, so their order does not matter.
 */
#include "core/basetext.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <climits>

namespace tst_basetext {

class TestBaseText : public QObject
{
    Q_OBJECT
private slots:
    void untranslatedTexts_data();
    void untranslatedTexts();
    void unknownIds_data();
    void unknownIds();
};

void TestBaseText::untranslatedTexts_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Wertungsbogen";
    QTest::newRow("3") << 3 << QString::fromUtf8("für Kunstradsport-Wettbewerbe");
    QTest::newRow("6") << 6 << "Pers. Bestl:";
    QTest::newRow("17") << 17 << "Lfd.\nNr.";
    QTest::newRow("18") << 18 << QString::fromUtf8("Übungs\nNr.");
    QTest::newRow("23") << 23 << QString::fromUtf8("Ausführung\nZeichen");
    QTest::newRow("41") << 41 << ": 2 oder 3 =";
    QTest::newRow("45") << 45 << QString::fromUtf8("Prüfsumme:");
    QTest::newRow("46") << 46 << "Anprechpartner:";
    QTest::newRow("48") << 48 << "Str.:";
    QTest::newRow("58") << 58 << "m";
    QTest::newRow("59") << 59 << "w";
    QTest::newRow("63") << 63 << "Nation";
    QTest::newRow("64") << 64 << "Save";
    QTest::newRow("69") << 69 << "&Copy";
    QTest::newRow("73") << 73 << "Ok";
    QTest::newRow("74") << 74 << "Duplizieren";
    QTest::newRow("78") << 78 << "Printer";
    QTest::newRow("81") << 81 << "Browse...";
    QTest::newRow("82") << 82 << QString::fromUtf8("Prüfen");
    // The placeholder has to come back unfilled, since baseText() takes only the id and putting in
    // a name is left to the caller.
    QTest::newRow("85") << 85 << "%1 already exists.\nDo you want to replace it?";
    QTest::newRow("86") << 86 << "Are sure you want to delete '%1'?";
    QTest::newRow("87") << 87 << "DE";
}

void TestBaseText::untranslatedTexts()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(baseText(id), text);
}

void TestBaseText::unknownIds_data()
{
    // Both ends are tried: 88 follows directly on the highest id listed above, and -1 and INT_MIN
    // must be caught as well, not used as a position.
    QTest::addColumn<int>("id");
    QTest::newRow("88") << 88;
    QTest::newRow("1000") << 1000;
    QTest::newRow("-1") << -1;
    QTest::newRow("INT_MIN") << INT_MIN;
}

void TestBaseText::unknownIds()
{
    QFETCH(int, id);
    QCOMPARE(baseText(id), QStringLiteral("MSG_WB_????"));
}

JORV_TEST_MAIN(TestBaseText)

} // namespace tst_basetext
#include "tst_basetext.moc"
