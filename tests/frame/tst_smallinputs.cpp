// The nation selector with its code check, the plain combo box with the
// functions that set and read combo boxes by item data, and the e-mail field.
#include "core/nameicon.h"
#include "frame/emailedit.h"
#include "frame/jorvcombobox.h"
#include "frame/nationselector.h"
#include "testsupport.h"

#include <QCompleter>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QtTest>
#include "testmain.h"

namespace tst_smallinputs {

namespace {

// Reads the colour from the palette, for the role the widget draws its text with. A colour set by
// a style sheet is not looked for here, so emailColour compares the style sheet itself.
bool shownRed(const QWidget* widget)
{
    return widget->palette().color(widget->foregroundRole()) == QColor(Qt::red);
}

} // namespace

class TestSmallInputs : public QObject
{
    Q_OBJECT
private slots:
    void typedCode_data();
    void typedCode();
    void setNation_data();
    void setNation();
    void constructors();
    void comboBoxConstruction();
    void minimumWidthNeverShrinks_data();
    void minimumWidthNeverShrinks();
    void comboData();
    void emailColour_data();
    void emailColour();
    void emailValidatorIgnoresLetterCase();
};

// Red stays until three letters are there: "ge" shows GE in red, "ger" shows GER without red. A
// refused key leaves the text as it was, so "g1" ends as an incomplete G.
void TestSmallInputs::typedCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("red");

    QTest::newRow("small letters become capitals") << "ger" << "GER" << false;
    QTest::newRow("incomplete code") << "ge" << "GE" << true;
    QTest::newRow("digit refused") << "g1" << "G" << true;
    QTest::newRow("at most three letters") << "gerx" << "GER" << false;
}

void TestSmallInputs::typedCode()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, red);

    DebugLog log;   // the completer's pop-up cannot grab the keyboard here
    NationSelector selector(nullptr, "AUT");
    QLineEdit* edit = selector.lineEdit();
    QVERIFY(edit);
    QVERIFY(!shownRed(edit));
    edit->selectAll();
    // The old code is deleted and the new one typed key by key, because the line edit asks its
    // validator for typed input, while setText() would go past it.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(shownRed(edit), red);
}

void TestSmallInputs::setNation_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("first");

    QTest::newRow("built-in code") << "AUT" << 2 << "ARM";
    QTest::newRow("unknown code replaces the first item") << "XYZ" << 0 << "XYZ";
}

void TestSmallInputs::setNation()
{
    QFETCH(QString, code);
    QFETCH(int, index);
    QFETCH(QString, first);

    QStringList codes;
    Nations::defaultCodes(codes);
    // The index expected for AUT rests on the order of the built-in codes. If that order changes,
    // this line fails first and shows why.
    QCOMPARE(codes.indexOf(QStringLiteral("AUT")), 2);
    for (bool editable : { true, false }) {
        // The selector starts with USA, a code neither row sets, so a setNation() that did nothing
        // would show.
        NationSelector selector(editable, nullptr, "USA");
        selector.setNation(code.toUtf8().constData());
        QCOMPARE(selector.currentIndex(), index);
        QCOMPARE(selector.currentText(), code);
        QCOMPARE(selector.itemText(0), first);
        // An unknown code overwrites the first item and is not added: XYZ takes the place of ARM
        // and the count stays that of the built-in codes.
        QCOMPARE(selector.count(), codes.size());
        if (editable)
            QCOMPARE(selector.lineEdit()->text(), code);
        // A null code is ignored and keeps the selection.
        selector.setNation(nullptr);
        QCOMPARE(selector.currentText(), code);
    }
}

void TestSmallInputs::constructors()
{
    NationSelector fromText(nullptr, QStringLiteral("SUI"));
    QCOMPARE(fromText.currentText(), QStringLiteral("SUI"));
    QVERIFY(fromText.isEditable());
    QVERIFY(fromText.inputMethodHints() & Qt::ImhPreferUppercase);
    QVERIFY(fromText.completer());
    QCOMPARE(fromText.completer()->caseSensitivity(), Qt::CaseInsensitive);

    NationSelector readOnly(false, nullptr, QStringLiteral("GER"));
    QVERIFY(!readOnly.isEditable());
    QCOMPARE(readOnly.currentText(), QStringLiteral("GER"));

    // The cast picks the constructor that takes a const char*. A null code selects nothing
    // special, so the first built-in code is shown.
    NationSelector noCode(nullptr, static_cast<const char*>(nullptr));
    QCOMPARE(noCode.currentText(), QStringLiteral("ARM"));

    // Losing its line edit takes the validator along; the selector's own
    // end must not delete it again.
    auto* selector = new NationSelector(nullptr, "GER");
    // The pointer turns null when the validator is destroyed. QTRY_VERIFY below runs the event
    // loop, so a deletion put off until then is seen too.
    QPointer<const QValidator> validator = selector->lineEdit()->validator();
    QVERIFY(validator);
    selector->setEditable(false);
    QTRY_VERIFY(!validator);
    delete selector;
}

void TestSmallInputs::comboBoxConstruction()
{
    // A name and the editable flag go through different constructors; both must turn predictive
    // text off.
    JorvComboBox named(nullptr, "disziCombo");
    QCOMPARE(named.objectName(), QStringLiteral("disziCombo"));
    QCOMPARE(named.inputMethodHints(), Qt::ImhNoPredictiveText);
    QVERIFY(!named.isEditable());

    JorvComboBox editable(true, nullptr);
    QVERIFY(editable.objectName().isEmpty());
    QVERIFY(editable.isEditable());
    QCOMPARE(editable.inputMethodHints(), Qt::ImhNoPredictiveText);
}

void TestSmallInputs::minimumWidthNeverShrinks_data()
{
    QTest::addColumn<int>("extraPixels");   // added to the width of six letters x
    QTest::addColumn<bool>("raised");

    QTest::newRow("larger minimum stays") << 40 << false;
    QTest::newRow("smaller minimum is raised") << -40 << true;
}

void TestSmallInputs::minimumWidthNeverShrinks()
{
    QFETCH(int, extraPixels);
    QFETCH(bool, raised);

    JorvComboBox combo;
    combo.addItem(QStringLiteral("old"));
    // The longest item has six letters, and 18 pixels are added. With an x 7 pixels wide this
    // makes 60: a minimum of 100 stays, one of 20 is raised to 60.
    const int sixLetters = 6 * combo.fontMetrics().horizontalAdvance(QLatin1Char('x')) + 18;
    combo.setMinimumWidth(sixLetters + extraPixels);
    // The new items are added behind the one already there, so the count is 3 and "abcdef" has the
    // index 2.
    combo.addItems({ QStringLiteral("a"), QStringLiteral("abcdef") });
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(2), QStringLiteral("abcdef"));
    QCOMPARE(combo.minimumWidth(), raised ? sixLetters : sixLetters + extraPixels);
}

void TestSmallInputs::comboData()
{
    JorvComboBox combo;
    // The leading colons are needed, as the test method of the same name hides the free function.
    // An empty box gives an invalid value.
    QVERIFY(!::comboData(&combo).isValid());
    // The data follow neither the index nor the order of the texts, so a selection by row number
    // would not pass: 20 belongs to the item at index 2.
    combo.addItem(QStringLiteral("Zeta"), 30);
    combo.addItem(QStringLiteral("Alpha"), 10);
    combo.addItem(QStringLiteral("Beta"), 20);
    QVERIFY(selectComboData(&combo, 20));
    QCOMPARE(combo.currentText(), QStringLiteral("Beta"));
    QCOMPARE(::comboData(&combo).toInt(), 20);
    // A value that no item has returns false and leaves the selection on Beta.
    QVERIFY(!selectComboData(&combo, 99));
    QCOMPARE(::comboData(&combo).toInt(), 20);
}

// What follows the last dot decides too: "de" and "info" are black, the six letters "abcdef" are
// red.
void TestSmallInputs::emailColour_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("black");

    QTest::newRow("domain ends in a dot and two letters") << "anna.berg@kunstrad.de" << true;
    QTest::newRow("domain without a dot") << "anna.berg@kunstradde" << false;
    QTest::newRow("last part of six letters") << "anna.berg@kunstrad.abcdef" << false;
    QTest::newRow("last part of four letters") << "anna@kunst-rad.info" << true;
    QTest::newRow("no at sign") << "anna.berg" << false;
}

void TestSmallInputs::emailColour()
{
    QFETCH(QString, address);
    QFETCH(bool, black);

    EmailEdit edit;
    QTest::keyClicks(&edit, address);
    QCOMPARE(edit.text(), address);
    // The field shows its verdict by its style sheet. The text is typed key by key, so the colour
    // compared is the one after the last key.
    QCOMPARE(edit.styleSheet(), black ? QStringLiteral("QLineEdit { color: black;}")
                                      : QStringLiteral("QLineEdit { color: red;}"));
}

void TestSmallInputs::emailValidatorIgnoresLetterCase()
{
    QObject owner;
    QPointer<QRegularExpressionValidator> validator = EmailEdit::emailValidator(&owner);
    QCOMPARE(validator->parent(), &owner);
    // validate() takes the text and the position by reference, so both have to be variables.
    QString upper = QStringLiteral("ANNA@KUNSTRAD.DE");
    int pos = 0;
    QCOMPARE(validator->validate(upper, pos), QValidator::Acceptable);
}

JORV_TEST_MAIN(TestSmallInputs)

} // namespace tst_smallinputs
#include "tst_smallinputs.moc"
