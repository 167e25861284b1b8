// The date field: whole dates typed through the keyboard after a click into
// the field or after selecting all of it, taken as typed or refused with a
// warning while the field keeps its date; the arrow keys, Backspace,
// Escape and leaving the field while typing.
#include "frame/jorvdateedit.h"
#include "testsupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvdateedit {

namespace {

const QDate shownFirst(2000, 1, 1);

// A window with the date field (showing 01.01.2000) and a second field to
// move the focus to.
struct Window
{
    Window()
    {
        window.setWindowTitle(QStringLiteral("Person"));
        auto* layout = new QHBoxLayout(&window);
        edit = new JorvDateEdit(shownFirst, &window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QLineEdit* text() const { return edit->findChild<QLineEdit*>(); }

    // A click into the day, as a mouse puts the cursor there.
    void clickDay() const
    {
        QLineEdit* line = text();
        const int x = line->textMargins().left() + line->fontMetrics().horizontalAdvance(QLatin1Char('1')) + 2;
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(x, line->height() / 2));
    }

    void selectAll() const
    {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    }

    QWidget window;
    JorvDateEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

} // namespace

class TestJorvDateEdit : public QObject
{
    Q_OBJECT
private slots:
    void typedDate_data();
    void typedDate();
    void outsideTheRange();
    void incompleteWhenLeaving();
    void arrowKeysStep();
    void backspaceAndEscape();
};

void TestJorvDateEdit::typedDate_data()
{
    QTest::addColumn<bool>("afterClick");   // else after select-all
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");    // invalid: refused, the field keeps 01.01.2000

    const struct
    {
        const char* name;
        const char* typed;
        QDate expected;
    } rows[] = {
        { "as on a form", "14.03.2012", QDate(2012, 3, 14) },
        { "without leading zeros", "4.3.2012", QDate(2012, 3, 4) },
        { "day without, month with", "4.03.2012", QDate(2012, 3, 4) },
        { "commas of the number pad", "14,3,2012", QDate(2012, 3, 14) },
        { "without points", "14032012", QDate(2012, 3, 14) },
        { "29 February of a leap year", "29.02.2024", QDate(2024, 2, 29) },
        { "31 February", "31.02.2012", QDate() },
        { "29 February of another year", "29.02.2023", QDate() },
        { "month 13", "1.13.2012", QDate() },
        { "day 0", "0.3.2012", QDate() },
    };
    for (const auto& row : rows) {
        for (const bool click : { true, false }) {
            QTest::addRow("%s, after %s", row.name, click ? "a click" : "select-all")
                << click << QString::fromLatin1(row.typed) << row.expected;
        }
    }
}

void TestJorvDateEdit::typedDate()
{
    QFETCH(bool, afterClick);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    PromptRecorder prompts;
    Window w;
    QSignalSpy changed(w.edit, &QDateEdit::dateChanged);
    if (afterClick)
        w.clickDay();
    else
        w.selectAll();
    QTest::keyClicks(w.edit, typed);

    const QDate shown = expected.isValid() ? expected : shownFirst;
    QCOMPARE(w.edit->date(), shown);
    QCOMPARE(w.text()->text(), shown.toString(QStringLiteral("dd.MM.yyyy")));
    QCOMPARE(changed.size(), expected.isValid() ? 1 : 0);
    QVERIFY(w.edit->typedText().isEmpty());
    if (expected.isValid()) {
        QVERIFY(prompts.prompts.isEmpty());
        return;
    }
    // Refused in a warning that names what was typed and what stays.
    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& warning = prompts.prompts.first();
    QCOMPARE(warning.icon, int(QMessageBox::Warning));
    QCOMPARE(warning.title, QStringLiteral("Person"));
    QVERIFY2(warning.text.contains(QStringLiteral("ist kein gültiges Datum")), qPrintable(warning.text));
    QVERIFY2(warning.text.contains(typed.replace(QLatin1Char(','), QLatin1Char('.'))), qPrintable(warning.text));
    QVERIFY(warning.text.endsWith(QStringLiteral("Es bleibt beim 01.01.2000.")));
}

void TestJorvDateEdit::outsideTheRange()
{
    PromptRecorder prompts;
    Window w;
    w.edit->setMinimumDate(QDate(2025, 6, 1));
    w.edit->setDate(QDate(2025, 6, 10));
    w.selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("31.5.2025"));
    QCOMPARE(w.edit->date(), QDate(2025, 6, 10));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Der <b>31.05.2025</b> liegt vor dem 01.06.2025 und ist hier nicht möglich.<br>"
                            "Es bleibt beim 10.06.2025."));
    // The first day of the range is taken.
    QTest::keyClicks(w.edit, QStringLiteral("1.6.2025"));
    QCOMPARE(w.edit->date(), QDate(2025, 6, 1));
    QCOMPARE(prompts.prompts.size(), 1);
}

void TestJorvDateEdit::incompleteWhenLeaving()
{
    PromptRecorder prompts;
    Window w;
    w.clickDay();
    QTest::keyClicks(w.edit, QStringLiteral("14.03.20"));
    QCOMPARE(w.text()->text(), QStringLiteral("14.03.20"));
    QCOMPARE(w.edit->typedText(), QStringLiteral("14.03.20"));
    QCOMPARE(w.edit->date(), shownFirst);

    // Return refuses it and keeps the focus.
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.first().text.startsWith(QStringLiteral("<b>14.03.20</b> ist kein gültiges Datum")));
    QCOMPARE(w.text()->text(), QStringLiteral("01.01.2000"));
    QVERIFY(w.edit->hasFocus());

    // Leaving the field refuses it once the focus has moved.
    QTest::keyClicks(w.edit, QStringLiteral("7.8."));
    w.other->setFocus(Qt::TabFocusReason);
    QVERIFY(w.other->hasFocus());
    QCOMPARE(w.text()->text(), QStringLiteral("01.01.2000"));
    QTRY_COMPARE(prompts.prompts.size(), 2);
    QVERIFY(prompts.prompts.last().text.startsWith(QStringLiteral("<b>7.8.</b> ist kein gültiges Datum")));
    QCOMPARE(w.edit->date(), shownFirst);
}

void TestJorvDateEdit::arrowKeysStep()
{
    PromptRecorder prompts;
    Window w;
    w.clickDay();
    QTest::keyClick(w.edit, Qt::Key_Up);
    QCOMPARE(w.edit->date(), QDate(2000, 1, 2));
    // An arrow key drops what is typed and steps from the date shown before.
    QTest::keyClicks(w.edit, QStringLiteral("2"));
    QCOMPARE(w.text()->text(), QStringLiteral("2"));
    QTest::keyClick(w.edit, Qt::Key_Up);
    QCOMPARE(w.edit->date(), QDate(2000, 1, 3));
    QTest::keyClick(w.edit, Qt::Key_Down);
    QCOMPARE(w.edit->date(), QDate(2000, 1, 2));
    // A date typed after stepping is taken as typed.
    QTest::keyClicks(w.edit, QStringLiteral("5.6.2001"));
    QCOMPARE(w.edit->date(), QDate(2001, 6, 5));
    QTest::keyClick(w.edit, Qt::Key_Down);
    QVERIFY(w.edit->date() < QDate(2001, 6, 5));
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDateEdit::backspaceAndEscape()
{
    PromptRecorder prompts;
    Window w;
    w.selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("15.7"));
    QTest::keyClick(w.edit, Qt::Key_Backspace);
    QCOMPARE(w.text()->text(), QStringLiteral("15."));
    // Characters that do not fit are left out.
    QTest::keyClicks(w.edit, QStringLiteral("x.8..2019"));
    QCOMPARE(w.edit->date(), QDate(2019, 8, 15));

    QTest::keyClicks(w.edit, QStringLiteral("3.4"));
    QTest::keyClick(w.edit, Qt::Key_Escape);
    QCOMPARE(w.text()->text(), QStringLiteral("15.08.2019"));
    QVERIFY(w.edit->typedText().isEmpty());
    QCOMPARE(w.edit->date(), QDate(2019, 8, 15));
    QVERIFY(prompts.prompts.isEmpty());
}

JORV_TEST_MAIN(TestJorvDateEdit)

} // namespace tst_jorvdateedit
#include "tst_jorvdateedit.moc"
