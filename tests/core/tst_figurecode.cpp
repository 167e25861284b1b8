/*
 * Checks single figure codes and lists of 30 places for them. A FigureCode holds either a valid
 * text or nothing, and the discipline and number are read from its digits. A FigureCodeList takes
 * its discipline from the first code set, refuses codes of another one and is free again once its
 * last code is gone. Its check sum follows the order of the codes but neither their places nor
 * their discipline, so sameCheckSum() compares the discipline too.
 */
#include "core/figurecode.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_figurecode {

class TestFigureCode : public QObject
{
    Q_OBJECT
private slots:
    void validation_data();
    void validation();
    void assignmentDropsOldCode();
    void disciplineAndNumber_data();
    void disciplineAndNumber();
    void newList();
    void setAtKeepsOneDiscipline();
    void setAtOutOfRange();
    void checkSum_data();
    void checkSum();
    void checkSumCountsOrderNotPlaces();
    void checkSumAsSignedDecimal();
    void listEquality();
    void sameCheckSum();
};

// The valid rows begin with 1, 2, 4, 5 or 7, have four digits in all and then one small letter,
// which only an "a" may follow: "2105ca" passes, "2105cb" does not.
void TestFigureCode::validation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("1001a") << "1001a" << true;
    QTest::newRow("7999za") << "7999za" << true;
    QTest::newRow("2105ca") << "2105ca" << true;
    QTest::newRow("1001aa") << "1001aa" << true;
    QTest::newRow("3001a") << "3001a" << false;
    QTest::newRow("8001a") << "8001a" << false;
    QTest::newRow("0001a") << "0001a" << false;
    QTest::newRow("upper case") << "1001A" << false;
    QTest::newRow("no letter") << "1001" << false;
    QTest::newRow("1001ab") << "1001ab" << false;
    QTest::newRow("2105cb") << "2105cb" << false;
    QTest::newRow("five digits") << "11001a" << false;
    // Blanks are not trimmed away; they make the code invalid.
    QTest::newRow("leading blank") << " 1001a" << false;
    QTest::newRow("trailing blank") << "1001a " << false;
    QTest::newRow("1001aaa") << "1001aaa" << false;
    QTest::newRow("literal brace") << "1001a{,1}" << false;
    QTest::newRow("empty") << "" << false;
    // U+0660 is a digit in Unicode but not in ASCII, so a test for digits of any script would
    // wrongly let this row pass. The escape takes exactly four hex digits, so "1a" after it is
    // plain text.
    QTest::newRow("other digit") << QStringLiteral("10\u06601a") << false;
    QTest::newRow("other letter") << QStringLiteral("1001\u00e4") << false;
    QTest::newRow("letter z") << "1001z" << true;
    QTest::newRow("discipline 4") << "4123q" << true;
}

void TestFigureCode::validation()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(FigureCode::isValidCode(text), valid);
    const FigureCode code(text);
    QCOMPARE(code.isSet(), valid);
    // An invalid text is not kept, so a caller cannot get it back from the code.
    QCOMPARE(code.text(), valid ? text : QString());
}

void TestFigureCode::assignmentDropsOldCode()
{
    FigureCode code(QStringLiteral("1001a"));
    QVERIFY(code == QStringLiteral("1001a"));
    // A failed assignment does not leave the former code in place: the result equals a code that
    // was never set.
    code = QStringLiteral("1001A");
    QVERIFY(!code.isSet());
    QVERIFY(code == FigureCode());
}

void TestFigureCode::disciplineAndNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("number");
    // The number is all four digits and the discipline the first of them: "5102c" gives 5102 and
    // 5. Unset codes give 0 for both.
    QTest::newRow("5102c") << "5102c" << 5 << 5102;
    QTest::newRow("2105ca") << "2105ca" << 2 << 2105;
    QTest::newRow("7999za") << "7999za" << 7 << 7999;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("invalid") << "3001a" << 0 << 0;
}

void TestFigureCode::disciplineAndNumber()
{
    QFETCH(QString, text);
    QFETCH(int, discipline);
    QFETCH(int, number);
    const FigureCode code(text);
    QCOMPARE(code.discipline(), discipline);
    QCOMPARE(disziOfFigureCode(code), discipline);
    QCOMPARE(code.number(), number);
}

void TestFigureCode::newList()
{
    FigureCodeList list;
    QCOMPARE(list.codes.size(), 30);
    for (int i = 0; i < 30; ++i)
        QVERIFY(!list.at(i).isSet());
    QCOMPARE(list.discipline, 0);
    QVERIFY(list.hasNoDiscipline());
    QCOMPARE(list.checkSum(), 0u);
}

// The steps build on each other, since the discipline depends on what was set before. A return
// value of false does not mean that the list is unchanged: within the range, a refused code still
// empties its place.
void TestFigureCode::setAtKeepsOneDiscipline()
{
    FigureCodeList list;
    QVERIFY(list.setAt(3, QStringLiteral("2001a")));
    QCOMPARE(list.discipline, 2);
    QVERIFY(list.fitsDiscipline(FigureCode(QStringLiteral("2002b"))));
    QVERIFY(!list.fitsDiscipline(FigureCode(QStringLiteral("1001a"))));
    // An unset code fits no discipline, which is why emptying a place is told as refused further
    // down.
    QVERIFY(!list.fitsDiscipline(FigureCode()));

    // A code of another discipline empties its place.
    QVERIFY(list.setAt(0, QStringLiteral("2002b")));
    QVERIFY(!list.setAt(0, FigureCode(QStringLiteral("1001a"))));
    QVERIFY(!list.at(0).isSet());
    QCOMPARE(list.discipline, 2);

    // Emptying the last code is refused but done, and frees the discipline.
    QVERIFY(!list.setAt(3, QString()));
    QVERIFY(!list.at(3).isSet());
    QCOMPARE(list.discipline, 0);
    QVERIFY(list.setAt(0, QStringLiteral("1001a")));
    QCOMPARE(list.discipline, 1);

    // Replacing the only code by one of another discipline empties the place;
    // the second attempt succeeds.
    QVERIFY(!list.setAt(0, QStringLiteral("4001a")));
    QCOMPARE(list.discipline, 0);
    QVERIFY(list.setAt(0, QStringLiteral("4001a")));
    QCOMPARE(list.discipline, 4);

    list.clear();
    QCOMPARE(list.discipline, 0);
    QVERIFY(!list.at(0).isSet());
}

void TestFigureCode::setAtOutOfRange()
{
    FigureCodeList list;
    QVERIFY(list.setAt(0, QStringLiteral("1001a")));
    // Unlike a refused code at a valid place, a place outside 0 to 29 must leave the whole list as
    // it was.
    const FigureCodeList before = list;
    QVERIFY(!list.setAt(30, QStringLiteral("1002a")));
    QVERIFY(!list.setAt(-1, QStringLiteral("1002a")));
    QVERIFY(list == before);
    QCOMPARE(list.discipline, 1);

    // Has to stand before the call that writes the message; QtTest fails the test if the announced
    // message does not come.
    QTest::ignoreMessage(QtDebugMsg, "return Null figure");
    QVERIFY(!list.at(30).isSet());
}

void TestFigureCode::checkSum_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<quint32>("sum");
    QTest::newRow("1001a") << QStringList{"1001a"} << quint32(0x9B00A918);
    QTest::newRow("1001a 1002b") << QStringList{"1001a", "1002b"} << quint32(0xD97A7D25);
    QTest::newRow("1002b 1001a") << QStringList{"1002b", "1001a"} << quint32(0x799EFE57);
    QTest::newRow("1001aa") << QStringList{"1001aa"} << quint32(0xD82A299B);
    // The sum equals that of "1001a" in the first row, because the first digit does not enter it.
    QTest::newRow("discipline digit drops out") << QStringList{"2001a"} << quint32(0x9B00A918);
}

void TestFigureCode::checkSum()
{
    QFETCH(QStringList, codes);
    QFETCH(quint32, sum);
    FigureCodeList list;
    // Each code must be accepted, so the codes of one row have to share a discipline.
    for (int i = 0; i < codes.size(); ++i)
        QVERIFY(list.setAt(i, codes.at(i)));
    QCOMPARE(list.checkSum(), sum);
}

void TestFigureCode::checkSumCountsOrderNotPlaces()
{
    FigureCodeList near;
    near.setAt(0, QStringLiteral("1001a"));
    near.setAt(1, QStringLiteral("1002b"));
    FigureCodeList apart;
    apart.setAt(0, QStringLiteral("1001a"));
    apart.setAt(5, QStringLiteral("1002b"));
    QCOMPARE(apart.checkSum(), near.checkSum());
    // Equality does look at the places: "1002b" at 1 and at 5 makes two different lists with one
    // check sum.
    QVERIFY(!(apart == near));

    FigureCodeList swapped;
    swapped.setAt(0, QStringLiteral("1002b"));
    swapped.setAt(5, QStringLiteral("1001a"));
    QVERIFY(swapped.checkSum() != near.checkSum());
}

void TestFigureCode::checkSumAsSignedDecimal()
{
    FigureCodeList list;
    list.setAt(0, QStringLiteral("1001a"));
    // The same 32 bits read as signed: 0x9B00A918 is 2600511768, and less 4294967296 that gives
    // -1694455528.
    QCOMPARE(QString::asprintf("%d", qint32(list.checkSum())), QStringLiteral("-1694455528"));
}

void TestFigureCode::listEquality()
{
    FigureCodeList a;
    a.setAt(2, QStringLiteral("1001a"));
    a.setAt(7, QStringLiteral("1002b"));
    FigureCodeList b;
    // Set in the reverse order on purpose: equality depends on what stands at each place, not on
    // the order in which it was put there.
    b.setAt(7, QStringLiteral("1002b"));
    b.setAt(2, QStringLiteral("1001a"));
    QVERIFY(a == b);
    b.setAt(7, QString());
    QVERIFY(!(a == b));
}

void TestFigureCode::sameCheckSum()
{
    QVERIFY(FigureCodeList().sameCheckSum(FigureCodeList()));

    FigureCodeList one;
    one.setAt(0, QStringLiteral("1001a"));
    FigureCodeList two;
    two.setAt(0, QStringLiteral("2001a"));
    // Same check sum, other discipline.
    QCOMPARE(one.checkSum(), two.checkSum());
    // The discipline, 1 against 2, is what tells these two lists apart.
    QVERIFY(!one.sameCheckSum(two));

    FigureCodeList moved;
    moved.setAt(9, QStringLiteral("1001a"));
    // Moving the code from place 0 to place 9 changes neither the sum nor the discipline.
    QVERIFY(one.sameCheckSum(moved));
}

JORV_TEST_MAIN(TestFigureCode)

} // namespace tst_figurecode
#include "tst_figurecode.moc"
