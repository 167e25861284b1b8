// The decimal box: a comma and a point both read as the decimal mark under
// every system language, the value shown with the program's mark, a text
// that is no number of the box kept whole and drawn as refused; typed text
// through every way the window is redrawn (hidden, minimized, deactivated, a
// dialog or a sub-window shown again, a tab switched, range and decimals
// changed, another language); Return, Escape, the arrow keys and the wheel;
// Tab and Backtab that warn as Return does where the box is told to; the
// check before a save, wherever the box stands in its dialog.
#include "boxopening.h"
#include "frame/jorvdecimalbox.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "testsupport.h"
#include "typedinput.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvdecimalbox {

namespace {

// A window with a line edit, the box (0 to 100, two decimals, showing 7)
// and a check box, in this order of the focus.
struct Window : FieldWindow<JorvDecimalBox>
{
    explicit Window(double minimum = 0, double maximum = 100, int decimals = 2)
        : FieldWindow(QStringLiteral("Nenngeld")), box(field)
    {
        box->setDecimals(decimals);
        box->setRange(minimum, maximum);
        box->setValue(7);
        showActive();
    }

    // Tabbed into from the field before, its text selected, then typed.
    void type(const QString& typed) const
    {
        before->setFocus(Qt::OtherFocusReason);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(box, typed);
    }

    JorvDecimalBox* const box;
};

QString hint(const QString& value)
{
    return QStringLiteral("<br>Bitte korrigieren Sie die Zahl; mit Esc bleibt es bei %1.").arg(value);
}

} // namespace

class TestJorvDecimalBox : public QObject
{
    Q_OBJECT
private slots:
    void typedNumber_data();
    void typedNumber();
    void pastedTextKeptWhole();
    void refusedOnLeaving_data();
    void refusedOnLeaving();
    void shownWithTheProgramsMark();
    void typedTextSurvives_data();
    void typedTextSurvives();
    void dialogShownAgain_data();
    void dialogShownAgain();
    void tabSwitchedAway_data();
    void tabSwitchedAway();
    void rangeReadsTypedTextAgain();
    void returnGoesOnOrWarns();
    void tabAsReturn_data();
    void tabAsReturn();
    void escapeArrowsAndWheel();
    void escapeBeforeTheWindowsShortcut();
    void finishTyping_data();
    void finishTyping();
    void finishTypingInWhereTheBoxIs_data();
    void finishTypingInWhereTheBoxIs();
    void blankMinimum_data();
    void blankMinimum();
    void blankMinimumShownEmpty();
};

void TestJorvDecimalBox::typedNumber_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");     // < 0: refused, the box keeps 7
    QTest::addColumn<QString>("shown");    // after Tab
    QTest::addColumn<QString>("refusal");

    const struct
    {
        const char* name;
        const char* typed;
        double value;
        const char* shown;
        const char* refusal;
    } rows[] = {
        { "decimal comma", "2,5", 2.5, "2,50", "" },
        { "decimal point", "2.5", 2.5, "2,50", "" },
        { "comma, trailing zero", "45,30", 45.3, "45,30", "" },
        { "point, trailing zero", "45.30", 45.3, "45,30", "" },
        { "mark first", ",5", 0.5, "0,50", "" },
        { "whole number", "18", 18, "18,00", "" },
        { "three decimals", "1,234", -1, "1,234",
          "<b>1,234</b> hat zu viele Nachkommastellen; hier sind höchstens 2 möglich." },
        { "three decimals with a point", "1.234", -1, "1.234",
          "<b>1.234</b> hat zu viele Nachkommastellen; hier sind höchstens 2 möglich." },
        { "a letter", "x", -1, "x",
          "<b>x</b> ist keine Zahl; eine Zahl hat Ziffern und höchstens ein Komma oder einen Punkt als "
          "Dezimalzeichen." },
        { "a letter after digits", "2,5a", -1, "2,5a",
          "<b>2,5a</b> ist keine Zahl; eine Zahl hat Ziffern und höchstens ein Komma oder einen Punkt als "
          "Dezimalzeichen." },
        { "two marks", "1.2,5", -1, "1.2,5",
          "<b>1.2,5</b> hat mehr als ein Dezimalzeichen; Komma und Punkt stehen beide für das Dezimalzeichen." },
        { "above the range", "100,01", -1, "100,01", "<b>100,01</b> ist größer als 100,00 und hier nicht möglich." },
        { "markup", "<i>", -1, "<i>",
          "<b>&lt;i&gt;</b> ist keine Zahl; eine Zahl hat Ziffern und höchstens ein Komma oder einen Punkt als "
          "Dezimalzeichen." },
    };
    for (const QString& locale : systemLanguages()) {
        for (const auto& row : rows) {
            QTest::addRow("%s, %s", row.name, qPrintable(locale)) << locale << QString::fromUtf8(row.typed)
                                                                 << row.value << QString::fromUtf8(row.shown)
                                                                 << QString::fromUtf8(row.refusal);
        }
    }
}

void TestJorvDecimalBox::typedNumber()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QString, refusal);
    const SystemLanguage language(locale);
    PromptRecorder prompts;
    Window w;
    QCOMPARE(w.text()->text(), QStringLiteral("7,00"));
    QSignalSpy changed(w.box, &JorvDecimalBox::valueChanged);
    w.type(typed);

    // As typed, taken at once when it is a number; refused at once when
    // typing on cannot make it one, the value back where it was.
    QCOMPARE(w.text()->text(), typed);
    QCOMPARE(w.box->value(), value < 0 ? 7.0 : value);
    if (value >= 0 || !changed.isEmpty())
        QCOMPARE(changed.last().first().toDouble(), w.box->value());
    QCOMPARE(w.box->showsRefusal(), value < 0);
    QCOMPARE(w.box->refusal(), refusal);
    QCOMPARE(w.box->typedText(), value < 0 ? typed : QString());

    // Leaving shows a number in the box's form and keeps any other text.
    QTest::keyClick(w.box, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.after));
    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.box->value(), value < 0 ? 7.0 : value);
    QCOMPARE(w.box->showsRefusal(), value < 0);
    QCOMPARE(redPixels(w.box) > 0, value < 0);
    QVERIFY(prompts.prompts.isEmpty());
}

// Pasted text is kept whole, never cut to its digits.
void TestJorvDecimalBox::pastedTextKeptWhole()
{
    PromptRecorder prompts;
    Window w;
    QApplication::clipboard()->setText(QStringLiteral("12 Euro"));
    w.box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.text()->text(), QStringLiteral("12 Euro"));
    QCOMPARE(w.box->value(), 7.0);
    QVERIFY(w.box->showsRefusal());

    QApplication::clipboard()->setText(QStringLiteral(" 12.5 "));
    w.before->setFocus(Qt::OtherFocusReason);
    QVERIFY(w.box->showsRefusal());
    w.box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.box->value(), 12.5);
    QVERIFY(!w.box->showsRefusal());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDecimalBox::refusedOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    // Texts that typing on may still make a number of the box (10 to 300).
    QTest::newRow("below the range") << "5" << "<b>5</b> ist kleiner als 10,00 und hier nicht möglich.";
    QTest::newRow("a lone mark") << ","
                                 << "<b>,</b> ist keine Zahl; eine Zahl hat Ziffern und höchstens ein Komma oder "
                                    "einen Punkt als Dezimalzeichen.";
    QTest::newRow("nothing") << "" << "Hier steht keine Zahl.";
}

void TestJorvDecimalBox::refusedOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    PromptRecorder prompts;
    Window w(10, 300);
    QSignalSpy changed(w.box, &JorvDecimalBox::valueChanged);
    w.type(typed);
    if (typed.isEmpty())
        QTest::keyClick(w.box, Qt::Key_Backspace);
    QCOMPARE(w.text()->text(), typed);
    QVERIFY(!w.box->showsRefusal());
    QCOMPARE(redPixels(w.box), 0);

    // Return says why and keeps the focus; the frame is drawn from then on.
    QTest::keyClick(w.box, Qt::Key_Return);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().icon, int(QMessageBox::Warning));
    QCOMPARE(prompts.prompts.first().title, QStringLiteral("Nenngeld"));
    QCOMPARE(prompts.prompts.first().text, refusal + hint(QStringLiteral("10,00")));
    QVERIFY(w.box->hasFocus());
    QVERIFY(w.box->showsRefusal());

    // Leaving by a click keeps the text, drawn as refused.
    QTest::mouseClick(w.before, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.before));
    QCOMPARE(w.text()->text(), typed);
    QCOMPARE(w.box->refusal(), refusal);
    QVERIFY(w.box->showsRefusal());
    QVERIFY(redPixels(w.box) > 0);
    QCOMPARE(w.box->value(), 10.0);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(prompts.prompts.size(), 1);
}

void TestJorvDecimalBox::shownWithTheProgramsMark()
{
    PromptRecorder prompts;
    JorvDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("props.ldb")), false));
    JorvProps::setDB(&db);
    const auto unbind = qScopeGuard([] { JorvProps::setDB(nullptr); });
    QVERIFY(JorvProps::setDezimalSeparation('.'));
    {
        const SystemLanguage language(QStringLiteral("de_DE"));
        Window w;
        QCOMPARE(w.text()->text(), QStringLiteral("7.00"));
        w.type(QStringLiteral("3,75"));
        QTest::keyClick(w.box, Qt::Key_Tab);
        QCOMPARE(w.box->value(), 3.75);
        QCOMPARE(w.text()->text(), QStringLiteral("3.75"));

        // The mark set otherwise shows when the box is shown again; typed
        // text stays as typed.
        QVERIFY(JorvProps::setDezimalSeparation(','));
        w.window.hide();
        w.window.show();
        QApplication::setActiveWindow(&w.window);
        QCOMPARE(w.text()->text(), QStringLiteral("3,75"));
        w.type(QStringLiteral("4.5"));
        w.window.hide();
        w.window.show();
        QCOMPARE(w.text()->text(), QStringLiteral("4.5"));
    }
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDecimalBox::typedTextSurvives_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");     // drawn as refused before and after

    const char* const ways[] = { "box hidden and shown", "hidden and shown", "minimized and restored",
                                 "window deactivated", "range changed", "decimals changed", "language changed" };
    for (const char* way : ways) {
        QTest::addRow("%s, a number", way) << way << "18" << false;
        QTest::addRow("%s, refused", way) << way << "18,4,1" << true;
        QTest::addRow("%s, below the range", way) << way << "5" << false;
    }
}

// The box of a record value (10 to 300): typed "18", the window minimized
// and restored, then ",4" typed gives 18,4.
void TestJorvDecimalBox::typedTextSurvives()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    PromptRecorder prompts;
    Window w(10, 300);
    w.type(typed);
    const double value = w.box->value();
    const QString typedText = w.box->typedText();
    QCOMPARE(w.box->showsRefusal(), refused);

    if (way == QLatin1String("box hidden and shown")) {
        w.box->hide();
        w.box->show();
        w.box->setFocus(Qt::OtherFocusReason);
    } else if (windowRedraws().contains(way)) {
        QVERIFY(redrawWindow(&w.window, way));
    } else if (way == QLatin1String("window deactivated")) {
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QCOMPARE(w.box->text(), typed);
        QApplication::setActiveWindow(&w.window);
    } else if (way == QLatin1String("range changed")) {
        w.box->setRange(10, 400);
    } else if (way == QLatin1String("decimals changed")) {
        w.box->setDecimals(1);
        w.box->setDecimals(2);
    } else if (way == QLatin1String("language changed")) {
        const SystemLanguage language(QStringLiteral("en_US"));
        QEvent localeChange(QEvent::LocaleChange);
        QApplication::sendEvent(w.box, &localeChange);
        QEvent languageChange(QEvent::LanguageChange);
        QApplication::sendEvent(w.box, &languageChange);
    }

    QCOMPARE(w.text()->text(), typed);
    QCOMPARE(w.box->value(), value);
    QCOMPARE(w.box->typedText(), typedText);
    QCOMPARE(w.box->showsRefusal(), refused);
    QVERIFY(w.box->hasFocus());
    // Typing goes on where it stopped.
    QTest::keyClicks(w.box, QStringLiteral(",4"));
    QCOMPARE(w.text()->text(), typed + QStringLiteral(",4"));
    if (typed == QLatin1String("18"))
        QCOMPARE(w.box->value(), 18.4);
    else
        QVERIFY(!w.box->typedText().isEmpty());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDecimalBox::dialogShownAgain_data()
{
    QTest::addColumn<QString>("window");   // what holds the box (windowKinds())
    QTest::addColumn<QString>("way");

    for (const QString& window : windowKinds()) {
        for (const QString& way : windowRedraws()) {
            // A sub-window hidden moves the focus out of it, as a tab page
            // switched away does (tabSwitchedAway).
            if (windowKeepsFocus(window, way))
                QTest::addRow("%s, %s", qPrintable(window), qPrintable(way)) << window << way;
        }
    }
}

// A dialog shown again tells its focus widget of the focus as if by Tab:
// the typed text is not selected for the next key to replace, in a dialog
// on its own or in a sub-window as in every other window.
void TestJorvDecimalBox::dialogShownAgain()
{
    QFETCH(QString, window);
    QFETCH(QString, way);
    PromptRecorder prompts;
    WindowOfKind shown(window, QStringLiteral("Rekorde"));
    auto* layout = new QHBoxLayout(shown.content);
    layout->addWidget(new QLineEdit(shown.content));
    auto* box = new JorvDecimalBox(shown.content);
    box->setRange(10, 300);
    layout->addWidget(box);
    shown.show();
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, QStringLiteral("18"));

    QVERIFY(shown.redraw(way));
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral(",4"));
    QCOMPARE(box->text(), QStringLiteral("18,4"));
    QCOMPARE(box->value(), 18.4);

    // Tab into the box selects, as in every field.
    QTest::keyClick(box, Qt::Key_Backtab);
    QVERIFY(!box->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("20"));
    QCOMPARE(box->value(), 20.0);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDecimalBox::tabSwitchedAway_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("refused");     // when the page is back

    QTest::newRow("a number") << "18,5" << 18.5 << false;
    QTest::newRow("refused") << "18,555" << 10.0 << true;
    // Back on its page the box has the focus again: typing may go on.
    QTest::newRow("below the range") << "5" << 10.0 << false;
}

void TestJorvDecimalBox::tabSwitchedAway()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(bool, refused);
    PromptRecorder prompts;
    QTabWidget tabs;
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* box = new JorvDecimalBox(page);
    box->setRange(10, 300);
    layout->addWidget(box);
    tabs.addTab(page, QStringLiteral("Rekorde"));
    tabs.addTab(new QCheckBox(QStringLiteral("andere")), QStringLiteral("Andere"));
    tabs.show();
    QApplication::setActiveWindow(&tabs);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(box, typed);

    tabs.setCurrentIndex(1);
    QCOMPARE(box->findChild<QLineEdit*>()->text(), typed);
    tabs.setCurrentIndex(0);
    QVERIFY(box->hasFocus());
    QCOMPARE(box->findChild<QLineEdit*>()->text(), typed);
    QCOMPARE(box->value(), value);
    QCOMPARE(box->showsRefusal(), refused);
    QCOMPARE(box->typedText(), value == 10.0 ? typed : QString());
    QCOMPARE(redPixels(box) > 0, refused);

    // Typing goes on after the text.
    QTest::keyClicks(box, QStringLiteral("1"));
    QCOMPARE(box->findChild<QLineEdit*>()->text(), typed + QStringLiteral("1"));
    QVERIFY(prompts.prompts.isEmpty());
}

// A change of the range or of the decimals reads typed text again.
void TestJorvDecimalBox::rangeReadsTypedTextAgain()
{
    PromptRecorder prompts;
    Window w(0, 25, 1);
    QSignalSpy changed(w.box, &JorvDecimalBox::valueChanged);
    w.type(QStringLiteral("30"));
    QVERIFY(w.box->showsRefusal());
    QCOMPARE(w.box->value(), 7.0);
    w.box->setRange(0, 50);
    QCOMPARE(w.box->value(), 30.0);
    QCOMPARE(changed.last().first().toDouble(), 30.0);
    QVERIFY(!w.box->showsRefusal());
    QCOMPARE(w.text()->text(), QStringLiteral("30"));

    w.type(QStringLiteral("2,55"));
    QCOMPARE(w.box->value(), 30.0);
    QVERIFY(w.box->showsRefusal());
    w.box->setDecimals(2);
    QCOMPARE(w.box->value(), 2.55);
    QCOMPARE(changed.last().first().toDouble(), 2.55);
    // Refused against a narrower range: the value from before the typing
    // again, kept within the range; the text stays.
    w.box->setRange(5, 20);
    QCOMPARE(w.box->value(), 20.0);
    QCOMPARE(changed.last().first().toDouble(), 20.0);
    QCOMPARE(w.text()->text(), QStringLiteral("2,55"));
    QCOMPARE(w.box->typedText(), QStringLiteral("2,55"));
    // Below the range is refused once the box is left.
    QVERIFY(!w.box->showsRefusal());
    QTest::keyClick(w.box, Qt::Key_Tab);
    QVERIFY(w.box->showsRefusal());
    QVERIFY(prompts.prompts.isEmpty());
}

// Return takes a number and goes on to the dialog's default button; any
// other text is kept and said why.
void TestJorvDecimalBox::returnGoesOnOrWarns()
{
    PromptRecorder prompts;
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Faktoren"));
    auto* layout = new QHBoxLayout(&dialog);
    auto* box = new JorvDecimalBox(&dialog);
    box->setRange(0.4, 4);
    box->setValue(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(ok);
    QSignalSpy clicked(ok, &QPushButton::clicked);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);

    QTest::keyClicks(box, QStringLiteral("0.955"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().title, QStringLiteral("Faktoren"));
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("<b>0.955</b> hat zu viele Nachkommastellen; hier sind höchstens 2 möglich.")
                 + hint(QStringLiteral("1,00")));
    QVERIFY(box->hasFocus());
    QCOMPARE(box->value(), 1.0);

    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(box->value(), 0.95);
    QCOMPARE(box->findChild<QLineEdit*>()->text(), QStringLiteral("0,95"));
    QCOMPARE(prompts.prompts.size(), 1);
}

void TestJorvDecimalBox::tabAsReturn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("leave");    // a key where the keyboard is, or a click on the check box
    QTest::addColumn<QString>("shown");    // the box's text then
    QTest::addColumn<bool>("warned");
    QTest::addColumn<QString>("focus");    // "box", "before" or "after"

    QTest::newRow("above the range, Tab") << "100,01" << "Tab" << "100,01" << true << "box";
    QTest::newRow("above the range, Backtab") << "100,01" << "Backtab" << "100,01" << true << "box";
    QTest::newRow("a letter, Tab") << "x" << "Tab" << "x" << true << "box";
    QTest::newRow("a number, Tab") << "2,5" << "Tab" << "2,50" << false << "after";
    QTest::newRow("a number, Backtab") << "2,5" << "Backtab" << "2,50" << false << "before";
    QTest::newRow("above the range, a click elsewhere") << "100,01" << "click" << "100,01" << false << "after";
}

// A box told to take Tab as Return says why a text is no number at Tab and
// Backtab and keeps the focus; a number goes on as ever, and a click
// elsewhere leaves the text refused without a word.
void TestJorvDecimalBox::tabAsReturn()
{
    QFETCH(QString, typed);
    QFETCH(QString, leave);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    QFETCH(QString, focus);
    PromptRecorder prompts;
    Window w;
    w.box->setTabAsReturn(true);
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    w.type(typed);
    if (leave == QLatin1String("click"))
        QTest::mouseClick(w.after, Qt::LeftButton);
    else
        QVERIFY(keysToTheKeyboard(leave));

    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.box->showsRefusal(), shown == typed);
    QCOMPARE(prompts.prompts.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(prompts.prompts.first().text, w.box->refusal() + hint(QStringLiteral("7,00")));
    QWidget* const focused = focus == QLatin1String("before") ? static_cast<QWidget*>(w.before)
                             : focus == QLatin1String("after") ? static_cast<QWidget*>(w.after)
                                                               : static_cast<QWidget*>(w.box);
    QCOMPARE(QApplication::focusWidget(), focused);
}

void TestJorvDecimalBox::escapeArrowsAndWheel()
{
    PromptRecorder prompts;
    Window w(0, 25, 1);
    w.type(QStringLiteral("2,55"));
    QCOMPARE(w.box->value(), 7.0);
    QTest::keyClick(w.box, Qt::Key_Escape);
    QCOMPARE(w.text()->text(), QStringLiteral("7,0"));
    QVERIFY(w.box->typedText().isEmpty());
    QVERIFY(!w.box->showsRefusal());

    // The arrow keys step from the value, also over refused text.
    QTest::keyClick(w.box, Qt::Key_Up);
    QCOMPARE(w.box->value(), 8.0);
    w.type(QStringLiteral("abc"));
    QTest::keyClick(w.box, Qt::Key_Down);
    QCOMPARE(w.box->value(), 7.0);
    QCOMPARE(w.text()->text(), QStringLiteral("7,0"));
    w.box->setSingleStep(0.1);
    const QPoint inside = w.box->rect().center();
    QWheelEvent wheel(inside, w.box->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.box, &wheel);
    QCOMPARE(w.box->value(), 7.1);
    QCOMPARE(w.text()->text(), QStringLiteral("7,1"));

    // At the end of the range the box does not step on.
    w.box->setValue(25);
    QTest::keyClick(w.box, Qt::Key_Up);
    QCOMPARE(w.box->value(), 25.0);
    QVERIFY(prompts.prompts.isEmpty());
}

// Escape is the box's while it holds text to drop, even where its window
// has a shortcut on Escape; once the box shows its value, the window's.
void TestJorvDecimalBox::escapeBeforeTheWindowsShortcut()
{
    PromptRecorder prompts;
    Window w(0, 25, 1);
    QShortcut closing(Qt::Key_Escape, &w.window);
    QSignalSpy shortcut(&closing, &QShortcut::activated);
    w.type(QStringLiteral("1060"));
    QTest::keyClick(w.box, Qt::Key_Return);
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.first().text.endsWith(hint(QStringLiteral("7,0"))));

    QTest::keyClick(w.box, Qt::Key_Escape);
    QCOMPARE(w.text()->text(), QStringLiteral("7,0"));
    QCOMPARE(w.box->value(), 7.0);
    QVERIFY(!w.box->holdsTyped());
    QCOMPARE(shortcut.count(), 0);
    QTest::keyClick(w.box, Qt::Key_Escape);
    QCOMPARE(shortcut.count(), 1);
    QCOMPARE(w.text()->text(), QStringLiteral("7,0"));
}

void TestJorvDecimalBox::finishTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("value");

    QTest::newRow("nothing typed") << "" << true << "7,00" << 7.0;
    QTest::newRow("a number") << "8.75" << true << "8,75" << 8.75;
    QTest::newRow("refused") << "8,755" << false << "8,755" << 7.0;
    QTest::newRow("below the range") << "0,5" << false << "0,5" << 7.0;
}

void TestJorvDecimalBox::finishTyping()
{
    QFETCH(QString, typed);
    QFETCH(bool, finished);
    QFETCH(QString, shown);
    QFETCH(double, value);
    PromptRecorder prompts;
    Window w(1, 100);
    if (!typed.isEmpty())
        w.type(typed);
    w.before->setFocus(Qt::OtherFocusReason);
    const QString refusal = w.box->refusal();

    QCOMPARE(w.box->finishTyping(QStringLiteral("Startgeld:")), finished);
    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.box->value(), value);
    if (finished) {
        QVERIFY(prompts.prompts.isEmpty());
        return;
    }
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Im Feld <b>Startgeld</b> steht keine Zahl, die gespeichert werden kann:<br>") + refusal
                 + hint(QStringLiteral("7,00")));
    QVERIFY(w.box->hasFocus());
    QVERIFY(w.box->showsRefusal());
}

void TestJorvDecimalBox::finishTypingInWhereTheBoxIs_data()
{
    addFieldPlaceRows();
}

// A dialog that stores at once asks its boxes before it closes: a number
// typed is taken, and a box holding a text that is no number comes into
// view (its page to the front) and refuses, where the user can be shown it;
// where nobody can see or reach it, it gives up its text and keeps its value.
void TestJorvDecimalBox::finishTypingInWhereTheBoxIs()
{
    QFETCH(QString, place);
    PromptRecorder prompts;
    PagedDialog<JorvDecimalBox> dialog;
    dialog.second->setValue(7);
    dialog.second->setFocus(Qt::OtherFocusReason);
    pressKeys(dialog.second, QStringLiteral("SelectAll 1a"));
    dialog.tabs->setCurrentIndex(0);
    dialog.first->setFocus(Qt::OtherFocusReason);
    pressKeys(dialog.first, QStringLiteral("SelectAll 2.5"));
    dialog.tabs->setCurrentIndex(1);
    QVERIFY(dialog.place(place));
    const bool shown = placeCanBeShown(place);
    const QString refusal = dialog.second->refusal();

    QCOMPARE(JorvDecimalBox::finishTypingIn(&dialog.window), !shown);
    QCOMPARE(dialog.first->value(), 2.5);
    QCOMPARE(dialog.first->findChild<QLineEdit*>()->text(), QStringLiteral("2,50"));
    QCOMPARE(dialog.second->value(), 7.0);
    if (!shown) {
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(dialog.second->findChild<QLineEdit*>()->text(), QStringLiteral("7,00"));
        QVERIFY(!dialog.second->holdsTyped());
        return;
    }
    QVERIFY(dialog.secondInFront());
    QCOMPARE(dialog.second->hasFocus(), dialog.window.isVisible());
    QCOMPARE(dialog.second->typedText(), QStringLiteral("1a"));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().title, QStringLiteral("Optionen"));
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Ein Zahlenfeld enthält keine Zahl, die gespeichert werden kann:<br>") + refusal
                 + hint(QStringLiteral("7,00")));

    QTest::keyClick(dialog.second, Qt::Key_Escape);
    QVERIFY(JorvDecimalBox::finishTypingIn(&dialog.window));
    QCOMPARE(prompts.prompts.size(), 1);
}

void TestJorvDecimalBox::blankMinimum_data()
{
    QTest::addColumn<bool>("blank");       // setBlankMinimum()
    QTest::addColumn<QString>("typed");    // over the whole text
    QTest::addColumn<double>("value");     // < 0: refused, the box keeps 7
    QTest::addColumn<QString>("shown");    // after Tab

    QTest::newRow("emptied") << true << "" << 0.0 << "";
    QTest::newRow("blanks") << true << "  " << 0.0 << "";
    QTest::newRow("zero") << true << "0" << 0.0 << "";
    QTest::newRow("zero with decimals") << true << "0,00" << 0.0 << "";
    QTest::newRow("a number") << true << "2.5" << 2.5 << "2,50";
    QTest::newRow("a lone mark") << true << "," << -1.0 << ",";
    QTest::newRow("a letter") << true << "x" << -1.0 << "x";
    QTest::newRow("with a separator") << true << "12|5" << -1.0 << "12|5";
    QTest::newRow("emptied, no blank minimum") << false << "" << -1.0 << "";
    QTest::newRow("zero, no blank minimum") << false << "0" << 0.0 << "0,00";
}

// A box whose minimum stands for none shows it as an empty field and takes
// an empty field as the minimum; every other text reads as in any box.
void TestJorvDecimalBox::blankMinimum()
{
    QFETCH(bool, blank);
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);
    PromptRecorder prompts;
    Window w;
    w.box->setBlankMinimum(blank);
    QCOMPARE(w.text()->text(), QStringLiteral("7,00"));
    w.before->setFocus(Qt::OtherFocusReason);
    w.box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w.box, Qt::Key_Backspace);
    QTest::keyClicks(w.box, typed);
    QTest::keyClick(w.box, Qt::Key_Tab);
    QVERIFY(w.after->hasFocus());

    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.box->value(), value < 0 ? 7.0 : value);
    QCOMPARE(w.box->showsRefusal(), value < 0);
    QCOMPARE(w.box->typedText(), value < 0 ? typed : QString());
    QCOMPARE(w.box->finishTyping(QStringLiteral("Bestleistung:")), value >= 0);
    QCOMPARE(prompts.prompts.size(), value < 0 ? 1 : 0);
    QCOMPARE(w.text()->text(), shown);
    if (value < 0) {
        // Escape brings back what the box showed.
        QTest::keyClick(w.box, Qt::Key_Escape);
        QCOMPARE(w.text()->text(), QStringLiteral("7,00"));
        QCOMPARE(w.box->value(), 7.0);
    }
}

// The minimum set shows as an empty field; the way back from a refused text
// then leaves the field empty, and the warning says so.
void TestJorvDecimalBox::blankMinimumShownEmpty()
{
    PromptRecorder prompts;
    Window w(0, 655.35);
    w.box->setBlankMinimum(true);
    QSignalSpy changed(w.box, &JorvDecimalBox::valueChanged);
    w.box->setValue(0);
    QCOMPARE(w.text()->text(), QString());
    QCOMPARE(changed.size(), 1);
    w.type(QStringLiteral("12|5"));
    QCOMPARE(w.box->value(), 0.0);
    QVERIFY(w.box->showsRefusal());
    QVERIFY(!w.box->finishTyping(QStringLiteral("Pers. Bestl:")));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Im Feld <b>Pers. Bestl</b> steht keine Zahl, die gespeichert werden kann:<br>")
                 + w.box->refusal()
                 + QStringLiteral("<br>Bitte korrigieren Sie die Zahl; mit Esc bleibt das Feld leer."));
    QTest::keyClick(w.box, Qt::Key_Escape);
    QCOMPARE(w.text()->text(), QString());
    QVERIFY(!w.box->showsRefusal());
    // Switched off, the minimum shows again as a number.
    w.box->setBlankMinimum(false);
    QCOMPARE(w.text()->text(), QStringLiteral("0,00"));
}

JORV_TEST_MAIN(TestJorvDecimalBox)

} // namespace tst_jorvdecimalbox
#include "tst_jorvdecimalbox.moc"
