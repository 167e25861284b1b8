// The date field, under a German and an English default language: whole
// dates typed over the whole text (selected by Ctrl+A, a double click or Tab
// into the field), taken as typed; every way out of the field (Tab and
// Backtab, day, month and year section by section, the editing keys at each
// place of the date shown, a click into the typed text or on another field,
// Return) ending in the typed date or in a refusal drawn on the field that
// keeps the text to correct; typed text kept through every redraw (a
// window, a dialog or a sub-window hidden and shown, minimized and restored
// or behind another window, a tab page switched, a change of range, format
// or language); the check before a save wherever the field stands in its
// dialog, the arrow keys, Backspace and Escape.
#include "frame/jorvdateedit.h"
#include "testsupport.h"
#include "typedinput.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>
#include "testmain.h"


namespace tst_jorvdateedit {

namespace {

const QDate shownFirst(2000, 1, 1);
const QDate rangeStart(2001, 1, 1);
const QString format = QStringLiteral("dd.MM.yyyy");

// A window with a line edit, the date field (showing 01.01.2000) and a check
// box, in this order of the focus.
struct Window : FieldWindow<JorvDateEdit>
{
    Window() : FieldWindow(QStringLiteral("Person"), shownFirst), edit(field), box(after) { showActive(); }

    // A click into the field's text that puts the cursor before the
    // character at position, as a mouse does; false when there is no such
    // place.
    bool clickAt(int position) const
    {
        QLineEdit* line = text();
        const int y = line->height() / 2;
        for (int x = 0; x < line->width(); ++x) {
            if (line->cursorPositionAt(QPoint(x, y)) == position) {
                QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, QPoint(x + 1, y));
                return true;
            }
        }
        return false;
    }

    void selectAll() const
    {
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    }

    // A double click into the day.
    void doubleClick() const
    {
        QLineEdit* line = text();
        const QPoint at(line->width() / 4, line->height() / 2);
        QTest::mouseClick(line, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(line, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Presses the keys named, separated by blanks, on the field: Home, End,
    // Right, Up, Backspace, Delete, Escape, Return, Tab, Backtab, SelectAll
    // (Ctrl+A), Click (into the day) and DoubleClick; anything else is typed.
    bool press(const QString& keys) const
    {
        for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (key == QLatin1String("Click")) {
                if (!clickAt(1))
                    return false;
            } else if (key == QLatin1String("DoubleClick")) {
                doubleClick();
            } else {
                pressKeys(edit, key);
            }
        }
        return true;
    }

    QWidget* focusNamed(const QString& name) const
    {
        if (name == QLatin1String("before"))
            return before;
        return name == QLatin1String("box") ? static_cast<QWidget*>(box) : edit;
    }

    JorvDateEdit* const edit;
    QCheckBox* const box;
};

// Opens the field's menu and chooses the entry whose text begins so as soon
// as it shows; false when there was none to choose.
bool chooseFromMenu(JorvDateEdit* edit, const QString& entry)
{
    bool chosen = false;
    QTimer::singleShot(0, [&chosen, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(entry) && action->isEnabled()) {
                action->trigger();
                chosen = true;
            }
        }
        menu->close();
    });
    const QPoint inside(edit->width() / 2, edit->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, edit->mapToGlobal(inside));
    QApplication::sendEvent(edit, &menu);
    return chosen;
}

QString hint(const QString& date)
{
    return QStringLiteral("<br>Bitte korrigieren Sie das Datum; mit Esc bleibt es beim %1.").arg(date);
}

// A window of one of windowKinds() whose first tab page holds a line edit,
// the date field (showing 01.01.2000) and a check box, and whose second page
// a line edit; the field has the focus.
struct TabbedWindow
{
    explicit TabbedWindow(const QString& kind) : kind(kind), window(kind, QStringLiteral("Wettkampf"))
    {
        auto* layout = new QHBoxLayout(window.content);
        tabs = new QTabWidget(window.content);
        layout->addWidget(tabs);
        auto* page = new QWidget;
        auto* row = new QHBoxLayout(page);
        row->addWidget(new QLineEdit(page));
        edit = new JorvDateEdit(shownFirst, page);
        row->addWidget(edit);
        box = new QCheckBox(QStringLiteral("weiter"), page);
        row->addWidget(box);
        tabs->addTab(page, QStringLiteral("Tag"));
        tabs->addTab(new QLineEdit, QStringLiteral("Ort"));
        window.show();
        edit->setFocus(Qt::TabFocusReason);
    }

    QLineEdit* text() const { return edit->findChild<QLineEdit*>(); }

    // Redraws the field or its window the way named: one of windowRedraws()
    // or a change of the field itself.
    bool redraw(const QString& way)
    {
        if (windowRedraws().contains(way)) {
            if (!window.redraw(way))
                return false;
        } else if (way == QLatin1String("tab page switched")) {
            tabs->setCurrentIndex(1);
            if (edit->isVisible())
                return false;
            tabs->setCurrentIndex(0);
        } else if (way == QLatin1String("field hidden and shown")) {
            edit->hide();
            edit->show();
        } else if (way == QLatin1String("range changed")) {
            // The date shown moves to the first day of the range.
            edit->setDateRange(rangeStart, QDate(2030, 12, 31));
        } else if (way == QLatin1String("format changed")) {
            edit->setDisplayFormat(QStringLiteral("d.M.yyyy"));
        } else if (way == QLatin1String("language changed")) {
            const bool german = QLocale().language() == QLocale::German;
            edit->setLocale(QLocale(german ? QLocale::English : QLocale::German));
            QEvent change(QEvent::LanguageChange);
            QApplication::sendEvent(window.top.get(), &change);
        } else {
            return false;
        }
        QApplication::setActiveWindow(window.top.get());
        return edit->isVisible();
    }

    // Whether the field that has the focus keeps it through the way.
    bool keepsFocus(const QString& way) const
    {
        return !windowRedraws().contains(way) || windowKeepsFocus(kind, way);
    }

    const QString kind;
    WindowOfKind window;
    QTabWidget* tabs = nullptr;
    JorvDateEdit* edit = nullptr;
    QCheckBox* box = nullptr;
};

} // namespace

class TestJorvDateEdit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase_data();
    void init();
    void cleanup();
    void typedDate_data();
    void typedDate();
    void outsideTheRange();
    void leavingByTab_data();
    void leavingByTab();
    void sectionBySection_data();
    void sectionBySection();
    void editingKeys_data();
    void editingKeys();
    void clickIntoTypedText_data();
    void clickIntoTypedText();
    void clickOnAnotherField_data();
    void clickOnAnotherField();
    void pastedFromTheMenu();
    void erasedForANewDate_data();
    void erasedForANewDate();
    void fieldWithoutDate();
    void stepFromNoDate_data();
    void stepFromNoDate();
    void calendarOverTypedText();
    void refusalDrawnAndTold();
    void finishTyping_data();
    void finishTyping();
    void finishTypingWhereTheFieldIs_data();
    void finishTypingWhereTheFieldIs();
    void typedTextSurvivesRedraws_data();
    void typedTextSurvivesRedraws();
    void arrowKeysStep();
    void backspaceAndEscape();
};

void TestJorvDateEdit::initTestCase_data()
{
    // Every test under either language of the system.
    QTest::addColumn<QLocale>("language");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
}

void TestJorvDateEdit::init()
{
    QFETCH_GLOBAL(QLocale, language);
    QLocale::setDefault(language);
}

void TestJorvDateEdit::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestJorvDateEdit::typedDate_data()
{
    QTest::addColumn<QString>("way");       // how the whole text was selected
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
        for (const char* way : { "SelectAll", "DoubleClick", "Tab" }) {
            QTest::addRow("%s, after %s", row.name, way)
                << QString::fromLatin1(way) << QString::fromLatin1(row.typed) << row.expected;
        }
    }
}

void TestJorvDateEdit::typedDate()
{
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    PromptRecorder prompts;
    Window w;
    QSignalSpy changed(w.edit, &JorvDateEdit::dateChanged);
    if (way == QLatin1String("Tab")) {
        w.before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w.before, Qt::Key_Tab);
    } else {
        w.edit->setFocus(Qt::OtherFocusReason);
        QVERIFY(w.press(way));
    }
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.text()->selectedText(), QStringLiteral("01.01.2000"));
    QTest::keyClicks(w.edit, typed);

    if (expected.isValid()) {
        QCOMPARE(w.edit->date(), expected);
        QCOMPARE(w.text()->text(), expected.toString(format));
        QCOMPARE(changed.size(), 1);
        QVERIFY(w.edit->typedText().isEmpty());
        QVERIFY(!w.edit->showsRefusal());
        QVERIFY(prompts.prompts.isEmpty());
        return;
    }
    // Kept as typed and drawn as refused, without a box in the way.
    const QString kept = typed.replace(QLatin1Char(','), QLatin1Char('.'));
    QCOMPARE(w.text()->text(), kept);
    QCOMPARE(w.edit->typedText(), kept);
    QCOMPARE(w.edit->date(), shownFirst);
    QCOMPARE(changed.size(), 0);
    QVERIFY(w.edit->showsRefusal());
    QCOMPARE(w.edit->refusal(), QStringLiteral("<b>%1</b> ist kein gültiges Datum (Tag.Monat.Jahr, zum Beispiel "
                                               "14.03.2012).")
                                    .arg(kept));
    QVERIFY(prompts.prompts.isEmpty());

    // Return says why in a warning; text and focus stay.
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(prompts.prompts.size(), 1);
    const UserPrompt& warning = prompts.prompts.first();
    QCOMPARE(warning.icon, int(QMessageBox::Warning));
    QCOMPARE(warning.title, QStringLiteral("Person"));
    QCOMPARE(warning.text, w.edit->refusal() + hint(QStringLiteral("01.01.2000")));
    QCOMPARE(w.text()->text(), kept);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->date(), shownFirst);
    QCOMPARE(changed.size(), 0);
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
    QCOMPARE(w.text()->text(), QStringLiteral("31.5.2025"));
    QVERIFY(w.edit->showsRefusal());
    QCOMPARE(w.edit->refusal(),
             QStringLiteral("Der <b>31.05.2025</b> liegt vor dem 01.06.2025 und ist hier nicht möglich."));
    QVERIFY(prompts.prompts.isEmpty());
    QTest::keyClick(w.edit, Qt::Key_Return);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text, w.edit->refusal() + hint(QStringLiteral("10.06.2025")));
    // A digit after the whole date refused starts a new one: the first day
    // of the range is taken.
    QTest::keyClicks(w.edit, QStringLiteral("1.6.2025"));
    QCOMPARE(w.edit->date(), QDate(2025, 6, 1));
    QVERIFY(!w.edit->showsRefusal());
    QCOMPARE(prompts.prompts.size(), 1);
}

void TestJorvDateEdit::leavingByTab_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QDate>("date");       // invalid: still 01.01.2000
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("focus");    // before, edit or box
    QTest::addColumn<bool>("refused");

    const QDate day(2012, 3, 14);
    QTest::newRow("whole date, Tab") << "14.03.2012" << false << day << "14.03.2012" << "box" << false;
    // Backtab goes to the month, as in every date edit.
    QTest::newRow("whole date, Backtab") << "14.03.2012" << true << day << "14.03.2012" << "edit" << false;
    QTest::newRow("year unfinished, Tab") << "14.03.20" << false << QDate() << "14.03.20" << "box" << true;
    QTest::newRow("year unfinished, Backtab") << "14.03.20" << true << QDate() << "14.03.20" << "before" << true;
    QTest::newRow("31 February, Tab") << "31.02.2011" << false << QDate() << "31.02.2011" << "box" << true;
    QTest::newRow("31 February, Backtab") << "31.02.2011" << true << QDate() << "31.02.2011" << "before" << true;
    // Tab after a day or a month goes on to the next part.
    QTest::newRow("day, Tab") << "15" << false << QDate() << "15." << "edit" << false;
    QTest::newRow("day and month, Tab") << "15.06" << false << QDate() << "15.06." << "edit" << false;
    QTest::newRow("day, Backtab") << "15" << true << QDate() << "15" << "before" << true;
    QTest::newRow("day and a point, Tab") << "15." << false << QDate() << "15." << "box" << true;
}

void TestJorvDateEdit::leavingByTab()
{
    QFETCH(QString, typed);
    QFETCH(bool, backwards);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    QFETCH(QString, focus);
    QFETCH(bool, refused);
    PromptRecorder prompts;
    Window w;
    QSignalSpy changed(w.edit, &JorvDateEdit::dateChanged);
    w.selectAll();
    QTest::keyClicks(w.edit, typed);
    QTest::keyClick(w.edit, backwards ? Qt::Key_Backtab : Qt::Key_Tab);

    QCOMPARE(QApplication::focusWidget(), w.focusNamed(focus));
    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.edit->date(), date.isValid() ? date : shownFirst);
    QCOMPARE(changed.size(), date.isValid() ? 1 : 0);
    QCOMPARE(w.edit->showsRefusal(), refused);
    QVERIFY(prompts.prompts.isEmpty());
    if (date.isValid() && focus == QLatin1String("edit"))
        QCOMPARE(w.edit->currentSection(), QDateTimeEdit::MonthSection);
}

void TestJorvDateEdit::sectionBySection_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("date");       // invalid: still 01.01.2000
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("focus");

    const QDate day(2013, 6, 15);
    QTest::newRow("day Tab month Tab year") << "15 Tab 06 Tab 2013" << day << "15.06.2013" << "edit";
    QTest::newRow("after a double click") << "DoubleClick 15 Tab 06 Tab 2013" << day << "15.06.2013" << "edit";
    QTest::newRow("without leading zeros") << "5 Tab 6 Tab 2013" << QDate(2013, 6, 5) << "05.06.2013" << "edit";
    QTest::newRow("then Tab leaves") << "15 Tab 06 Tab 2013 Tab" << day << "15.06.2013" << "box";
    QTest::newRow("31 February, kept") << "31 Tab 02 Tab 2011" << QDate() << "31.02.2011" << "edit";
    QTest::newRow("year unfinished, Tab leaves") << "15 Tab 06 Tab 20 Tab" << QDate() << "15.06.20" << "box";
    // On the date shown Tab, Backtab and a point go from section to
    // section; a section typed over is taken once it reads as a date.
    QTest::newRow("date shown, Tab to the month") << "Click Tab 07" << QDate(2000, 7, 1) << "01.07.2000"
                                                  << "edit";
    QTest::newRow("date shown, a point to the month") << "Click . 07" << QDate(2000, 7, 1) << "01.07.2000"
                                                      << "edit";
    QTest::newRow("date shown, Tab Tab to the year") << "Click Tab Tab 2013" << QDate(2013, 1, 1) << "01.01.2013"
                                                     << "edit";
    QTest::newRow("date shown, Backtab to the day") << "Click Tab Backtab 15" << QDate(2000, 1, 15)
                                                    << "15.01.2000" << "edit";
    QTest::newRow("date shown, Tab from the year leaves") << "Click Tab Tab Tab" << QDate(2000, 1, 1)
                                                          << "01.01.2000" << "box";
}

void TestJorvDateEdit::sectionBySection()
{
    QFETCH(QString, keys);
    QFETCH(QDate, date);
    QFETCH(QString, shown);
    QFETCH(QString, focus);
    PromptRecorder prompts;
    Window w;
    // Tabbed into, its whole text selected, as a user comes from the field
    // before.
    w.before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w.before, Qt::Key_Tab);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.text()->selectedText(), w.text()->text());
    QVERIFY(w.press(keys));

    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.edit->date(), date.isValid() ? date : shownFirst);
    QCOMPARE(QApplication::focusWidget(), w.focusNamed(focus));
    QCOMPARE(w.edit->showsRefusal(), !date.isValid());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDateEdit::editingKeys_data()
{
    QTest::addColumn<int>("position");     // of the click into 15.06.2020
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("refused");

    const QString text = QStringLiteral("15.06.2020");
    const QDate before(2020, 6, 15);
    // At every place of the date shown, Backspace takes out the character
    // before the cursor (a point too) and a digit goes in at the cursor, as
    // in any line edit: text to correct or confirm, never a date at once.
    for (int position = 0; position <= text.size(); ++position) {
        const QString backspaced = position == 0 ? text : QString(text).remove(position - 1, 1);
        // Only the month taken down to its 0 reads as a whole date.
        QTest::addRow("Backspace at %d", position) << position << "Backspace" << backspaced << before
                                                   << (backspaced == QLatin1String("15.0.2020"));
        QTest::addRow("3 at %d", position) << position << "3" << QString(text).insert(position, QLatin1Char('3'))
                                           << before << false;
    }
    QTest::newRow("Delete at 0") << 0 << "Delete" << "5.06.2020" << before << false;
    // A digit typed that leaves the date as the field shows it takes it.
    QTest::newRow("day corrected") << 1 << "Backspace 2" << "25.06.2020" << QDate(2020, 6, 25) << false;
    QTest::newRow("month corrected") << 5 << "Backspace 7" << "15.07.2020" << QDate(2020, 7, 15) << false;
    QTest::newRow("year corrected") << 10 << "Backspace 1" << "15.06.2021" << QDate(2021, 6, 15) << false;
    QTest::newRow("point taken out and put back") << 3 << "Backspace ." << "15.06.2020" << before << false;
    // Leaving takes what the field shows.
    QTest::newRow("Backspace, Tab") << 1 << "Backspace Tab" << "05.06.2020" << QDate(2020, 6, 5) << false;
    QTest::newRow("Escape") << 1 << "Backspace Escape" << "15.06.2020" << before << false;
    // The whole text erased stays erased, for a new date.
    QTest::newRow("all taken out") << 1 << "SelectAll Backspace" << "" << before << false;
}

void TestJorvDateEdit::editingKeys()
{
    QFETCH(int, position);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QDate, date);
    QFETCH(bool, refused);
    PromptRecorder prompts;
    Window w;
    w.edit->setDate(QDate(2020, 6, 15));
    w.edit->setFocus(Qt::TabFocusReason);
    QSignalSpy changed(w.edit, &JorvDateEdit::dateChanged);
    QVERIFY(w.clickAt(position));
    QCOMPARE(w.text()->cursorPosition(), position);
    QVERIFY(w.press(keys));

    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.edit->date(), date);
    QCOMPARE(changed.size(), date == QDate(2020, 6, 15) ? 0 : 1);
    QCOMPARE(w.edit->holdsTyped(), shown != date.toString(format));
    QCOMPARE(w.edit->showsRefusal(), refused);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDateEdit::clickIntoTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QDate>("date");       // invalid: still 01.01.2000, refused in a warning

    QTest::newRow("Return") << "24.12" << 4 << "Return" << "24.12" << QDate();
    QTest::newRow("a digit at the click") << "24.1.201" << 3 << "0 End 3" << "24.01.2013" << QDate(2013, 1, 24);
    QTest::newRow("a refused date corrected") << "31.06.2011" << 5 << "Backspace 7" << "31.07.2011"
                                              << QDate(2011, 7, 31);
    QTest::newRow("corrected, then Return") << "31.02.2011" << 1 << "Backspace Return" << "01.02.2011"
                                            << QDate(2011, 2, 1);
}

void TestJorvDateEdit::clickIntoTypedText()
{
    QFETCH(QString, typed);
    QFETCH(int, position);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QDate, date);
    PromptRecorder prompts;
    Window w;
    w.selectAll();
    QTest::keyClicks(w.edit, typed);
    QVERIFY(w.clickAt(position));
    QCOMPARE(w.text()->text(), typed);
    QCOMPARE(w.text()->cursorPosition(), position);
    QVERIFY(w.press(keys));

    QCOMPARE(w.text()->text(), shown);
    QCOMPARE(w.edit->date(), date.isValid() ? date : shownFirst);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(prompts.prompts.size(), date.isValid() ? 0 : 1);
    if (!date.isValid())
        QCOMPARE(prompts.prompts.first().text, w.edit->refusal() + hint(QStringLiteral("01.01.2000")));
}

void TestJorvDateEdit::clickOnAnotherField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");       // invalid: still 01.01.2000, refused

    QTest::newRow("whole date") << "14.03.2012" << QDate(2012, 3, 14);
    QTest::newRow("year unfinished") << "14.03.20" << QDate();
    QTest::newRow("31 February") << "31.02.2011" << QDate();
    QTest::newRow("an editing key") << "End Backspace" << QDate();
}

void TestJorvDateEdit::clickOnAnotherField()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    PromptRecorder prompts;
    Window w;
    w.selectAll();
    QVERIFY(w.press(typed));
    const QString shown = w.text()->text();
    QTest::mouseClick(w.box, Qt::LeftButton);

    // The other field has the focus and the click.
    QVERIFY(w.box->hasFocus());
    QVERIFY(w.box->isChecked());
    QVERIFY(prompts.prompts.isEmpty());
    QCOMPARE(w.edit->date(), date.isValid() ? date : shownFirst);
    QCOMPARE(w.text()->text(), date.isValid() ? date.toString(format) : shown);
    QCOMPARE(w.edit->showsRefusal(), !date.isValid());
}

void TestJorvDateEdit::pastedFromTheMenu()
{
    PromptRecorder prompts;
    Window w;
    w.selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("24.1."));
    QApplication::clipboard()->setText(QStringLiteral("2013"));
    QVERIFY(chooseFromMenu(w.edit, QStringLiteral("&Paste")));

    // Pasted text is typed text: kept until the field is left.
    QCOMPARE(w.text()->text(), QStringLiteral("24.1.2013"));
    QCOMPARE(w.edit->date(), shownFirst);
    // The window active again (the offscreen platform leaves none active
    // after a popup), the field has its text and the focus back.
    QApplication::setActiveWindow(&w.window);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.text()->text(), QStringLiteral("24.1.2013"));
    QTest::keyClick(w.edit, Qt::Key_Tab);
    QCOMPARE(w.edit->date(), QDate(2013, 1, 24));
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDateEdit::erasedForANewDate_data()
{
    QTest::addColumn<QString>("erase");    // how the whole text selected is erased
    QTest::addColumn<QString>("then");     // a new date typed, Escape, or leaving by Tab

    for (const char* erase : {"Backspace", "Delete", "Ctrl+X", "menu Delete", "menu Cut"}) {
        for (const char* then : {"15032024", "15.3.2024", "Escape", "Tab"})
            QTest::addRow("%s, then %s", erase, then) << erase << then;
    }
}

// The whole text erased leaves the field empty for a new date: typed text,
// refused as no date where the field is left with it, given up by Escape.
void TestJorvDateEdit::erasedForANewDate()
{
    QFETCH(QString, erase);
    QFETCH(QString, then);
    PromptRecorder prompts;
    Window w;
    const QDate shown(2024, 3, 5);
    w.edit->setDate(shown);
    QSignalSpy changed(w.edit, &JorvDateEdit::dateChanged);
    w.selectAll();
    QCOMPARE(w.text()->selectedText(), QStringLiteral("05.03.2024"));
    if (erase == QLatin1String("Ctrl+X"))
        QTest::keyClick(w.edit, Qt::Key_X, Qt::ControlModifier);
    else if (erase.startsWith(QLatin1String("menu ")))
        QVERIFY(chooseFromMenu(w.edit, erase == QLatin1String("menu Cut") ? QStringLiteral("Cu&t") : QStringLiteral("Delete")));
    else
        QVERIFY(w.press(erase));
    QApplication::setActiveWindow(&w.window);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.text()->text(), QString());
    QVERIFY(w.edit->holdsTyped());
    QCOMPARE(w.edit->date(), shown);
    if (erase.contains(QLatin1String("X")) || erase.endsWith(QLatin1String("Cut")))
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("05.03.2024"));
    QVERIFY(!w.edit->showsRefusal());

    QVERIFY(w.press(then));
    if (then == QLatin1String("Escape")) {
        QCOMPARE(w.text()->text(), QStringLiteral("05.03.2024"));
        QVERIFY(!w.edit->holdsTyped());
        QCOMPARE(w.edit->date(), shown);
    } else if (then == QLatin1String("Tab")) {
        // Left empty: refused and kept, the date as it was.
        QVERIFY(w.box->hasFocus());
        QCOMPARE(w.text()->text(), QString());
        QVERIFY(w.edit->showsRefusal());
        QCOMPARE(w.edit->refusal(), QStringLiteral("Hier steht kein Datum."));
        QCOMPARE(w.edit->date(), shown);
        QVERIFY(!w.edit->finishTyping(QStringLiteral("geboren:")));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts.first().text,
                 QStringLiteral("Im Feld <b>geboren</b> steht kein Datum, das gespeichert werden kann:<br>Hier steht "
                                "kein Datum.")
                     + hint(QStringLiteral("05.03.2024")));
        QCOMPARE(changed.size(), 0);
        return;
    } else {
        QCOMPARE(w.edit->date(), QDate(2024, 3, 15));
        QCOMPARE(w.text()->text(), QStringLiteral("15.03.2024"));
        QVERIFY(!w.edit->holdsTyped());
        QCOMPARE(changed.size(), 1);
    }
    QVERIFY(!w.edit->showsRefusal());
    QVERIFY(prompts.prompts.isEmpty());
}

// A field for a date that may be missing shows no date as an empty field:
// the first date typed into it is taken, wherever the click put the cursor;
// an emptied field left is no date, and Escape from a refused text gives the
// empty field back.
void TestJorvDateEdit::fieldWithoutDate()
{
    PromptRecorder prompts;
    Window w;
    w.edit->setBlankAllowed(true);
    QSignalSpy changed(w.edit, &JorvDateEdit::dateChanged);
    w.edit->setDate(QDate());
    QCOMPARE(changed.size(), 1);
    QVERIFY(changed.last().first().toDate().isNull());
    QVERIFY(w.edit->date().isNull());
    QCOMPARE(w.text()->text(), QString());
    QVERIFY(!w.edit->holdsTyped());

    QTest::mouseClick(w.text(), Qt::LeftButton, Qt::NoModifier, QPoint(w.text()->width() / 2, w.text()->height() / 2));
    QVERIFY(w.edit->hasFocus());
    QTest::keyClicks(w.edit, QStringLiteral("14.03.2012"));
    QCOMPARE(w.edit->date(), QDate(2012, 3, 14));
    QCOMPARE(changed.size(), 2);

    // Emptied and left: no date again.
    QVERIFY(w.press(QStringLiteral("SelectAll Delete Tab")));
    QVERIFY(w.box->hasFocus());
    QVERIFY(w.edit->date().isNull());
    QCOMPARE(changed.size(), 3);
    QVERIFY(!w.edit->showsRefusal());
    QVERIFY(w.edit->finishTyping(QStringLiteral("geboren:")));

    // A refused date: Escape gives the empty field back, as the warning says.
    w.edit->setFocus(Qt::OtherFocusReason);
    QVERIFY(w.press(QStringLiteral("31.02.2012 Return")));
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.first().text.endsWith(
        QStringLiteral("<br>Bitte korrigieren Sie das Datum; mit Esc bleibt das Feld leer.")));
    QVERIFY(w.press(QStringLiteral("Escape")));
    QCOMPARE(w.text()->text(), QString());
    QVERIFY(w.edit->date().isNull());
    QCOMPARE(changed.size(), 3);

    // Switched off, the field shows a date again.
    w.edit->setBlankAllowed(false);
    QVERIFY(w.edit->date().isValid());
    QCOMPARE(w.text()->text(), w.edit->date().toString(format));
    QCOMPARE(changed.size(), 4);
}

// A field without a date after one that showed a record's date (the next
// person, who has none): every way of stepping starts from today, never
// from the day shown before, which would be saved for the other person; the
// next steps go on from today in the section of the cursor, also after a
// move to another section.
void TestJorvDateEdit::stepFromNoDate_data()
{
    QTest::addColumn<QString>("first");  // the first step: keys, "Wheel" or "Calendar"
    QTest::addColumn<QString>("then");   // keys after it
    QTest::addColumn<QDate>("expected"); // the date then

    const QDate today(2024, 3, 15);
    QTest::newRow("Up") << "Up" << "Up" << today.addDays(1);
    QTest::newRow("Down") << "Down" << "Down" << today.addDays(-1);
    QTest::newRow("PageUp") << "PageUp" << "PageUp" << today.addDays(10);
    QTest::newRow("PageDown") << "PageDown" << "PageDown" << today.addDays(-10);
    QTest::newRow("the wheel") << "Wheel" << "Up" << today.addDays(1);
    QTest::newRow("Up, the month") << "Up" << "Tab Up" << today.addMonths(1);
    QTest::newRow("Up, the year by points") << "Up" << ". . Down" << today.addYears(-1);
    QTest::newRow("the calendar") << "Calendar" << "Up" << today.addDays(1);
}

void TestJorvDateEdit::stepFromNoDate()
{
    QFETCH(QString, first);
    QFETCH(QString, then);
    QFETCH(QDate, expected);
    const TodayScope today(QDate(2024, 3, 15));
    PromptRecorder prompts;
    Window w;
    w.edit->setBlankAllowed(true);
    w.edit->setCalendarPopup(first == QLatin1String("Calendar"));
    w.edit->setDate(QDate(1987, 5, 12));
    QVERIFY(w.clickAt(7));
    // The next record has no date.
    w.edit->setDate(QDate());
    QCOMPARE(w.text()->text(), QString());
    QStringList shown;
    connect(w.text(), &QLineEdit::textChanged, w.text(), [&shown](const QString& text) { shown << text; });

    QTest::mouseClick(w.text(), Qt::LeftButton, Qt::NoModifier, w.text()->rect().center());
    QVERIFY(w.edit->hasFocus());
    if (first == QLatin1String("Wheel")) {
        const QPoint inside(w.edit->width() / 2, w.edit->height() / 2);
        QWheelEvent wheel(inside, w.edit->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.edit, &wheel);
    } else if (first == QLatin1String("Calendar")) {
        QTest::mouseClick(w.edit, Qt::LeftButton, Qt::NoModifier, QPoint(w.edit->width() - 4, w.edit->height() / 2));
        QVERIFY(QApplication::activePopupWidget());
        QCOMPARE(w.edit->calendarWidget()->selectedDate(), QDate(2024, 3, 15));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QApplication::setActiveWindow(&w.window);
        w.edit->setFocus(Qt::OtherFocusReason);
    } else {
        QVERIFY(w.press(first));
    }
    QCOMPARE(w.edit->date(), QDate(2024, 3, 15));
    QVERIFY(w.press(then));
    QCOMPARE(w.edit->date(), expected);
    QCOMPARE(w.text()->text(), expected.toString(format));
    QVERIFY2(!shown.contains(QStringLiteral("12.05.1987")), qPrintable(shown.join(QLatin1Char(','))));
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDateEdit::calendarOverTypedText()
{
    PromptRecorder prompts;
    Window w;
    w.edit->setCalendarPopup(true);
    QSignalSpy changed(w.edit, &JorvDateEdit::dateChanged);
    w.selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("14.03.20"));
    const QPoint arrow(w.edit->width() - 4, w.edit->height() / 2);

    // The calendar opening and closing leaves the text as it is, unrefused.
    QTest::mouseClick(w.edit, Qt::LeftButton, Qt::NoModifier, arrow);
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    QCOMPARE(w.text()->text(), QStringLiteral("14.03.20"));
    QVERIFY(!w.edit->showsRefusal());
    popup->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QApplication::setActiveWindow(&w.window);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.text()->text(), QStringLiteral("14.03.20"));
    QVERIFY(!w.edit->showsRefusal());

    // A day picked there replaces it.
    QTest::mouseClick(w.edit, Qt::LeftButton, Qt::NoModifier, arrow);
    QVERIFY(QApplication::activePopupWidget());
    w.edit->calendarWidget()->setSelectedDate(QDate(2012, 3, 14));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QCOMPARE(w.edit->date(), QDate(2012, 3, 14));
    QCOMPARE(w.text()->text(), QStringLiteral("14.03.2012"));
    QVERIFY(w.edit->typedText().isEmpty());
    QCOMPARE(changed.size(), 1);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDateEdit::refusalDrawnAndTold()
{
    PromptRecorder prompts;
    Window w;
    w.selectAll();
    QTest::keyClicks(w.edit, QStringLiteral("14.03.20"));
    // Not refused while the user is typing.
    QVERIFY(!w.edit->showsRefusal());
    QCOMPARE(redPixels(w.edit), 0);

    QTest::keyClick(w.edit, Qt::Key_Tab);
    QVERIFY(w.edit->showsRefusal());
    QVERIFY(redPixels(w.edit) > 20);
    // Said at once in a tip, and again as the field's tool tip.
    QTRY_COMPARE(QToolTip::text(), w.edit->refusal());
    QToolTip::hideText();
    QTRY_VERIFY(QToolTip::text().isEmpty());
    const QPoint inside(w.edit->width() / 2, w.edit->height() / 2);
    QHelpEvent help(QEvent::ToolTip, inside, w.edit->mapToGlobal(inside));
    QApplication::sendEvent(w.edit, &help);
    QTRY_COMPARE(QToolTip::text(), w.edit->refusal());
    QVERIFY(w.edit->refusal().startsWith(QStringLiteral("<b>14.03.20</b> ist kein gültiges Datum")));

    // Coming back by Tab selects the text: what is typed replaces it.
    QTest::keyClick(w.box, Qt::Key_Backtab);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.text()->selectedText(), QStringLiteral("14.03.20"));
    QTest::keyClicks(w.edit, QStringLiteral("14.03.2012"));
    QCOMPARE(w.edit->date(), QDate(2012, 3, 14));
    QVERIFY(!w.edit->showsRefusal());

    // A date set by the program replaces typed text and its refusal.
    QVERIFY(w.press(QStringLiteral("SelectAll 31.02.2011")));
    QVERIFY(w.edit->showsRefusal());
    w.edit->setDate(QDate(2012, 3, 14));
    QVERIFY(w.edit->typedText().isEmpty());
    QVERIFY(!w.edit->showsRefusal());
    QCOMPARE(redPixels(w.edit), 0);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvDateEdit::finishTyping_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QDate>("date");

    const QDate before(2020, 6, 15);
    QTest::newRow("nothing typed") << "" << true << before;
    QTest::newRow("a whole date left by an editing key") << "Home Right Backspace" << true << QDate(2020, 6, 5);
    QTest::newRow("year unfinished") << "SelectAll 14.03.20 Tab" << false << before;
    QTest::newRow("31 February") << "SelectAll 31.02.2011 Tab" << false << before;
}

void TestJorvDateEdit::finishTyping()
{
    QFETCH(QString, keys);
    QFETCH(bool, finished);
    QFETCH(QDate, date);
    PromptRecorder prompts;
    Window w;
    w.edit->setDate(QDate(2020, 6, 15));
    w.edit->setFocus(Qt::TabFocusReason);
    QVERIFY(w.press(keys));
    const QString typed = w.edit->typedText();

    QCOMPARE(w.edit->finishTyping(QStringLiteral("<geboren>")), finished);
    QCOMPARE(w.edit->date(), date);
    if (finished) {
        QVERIFY(prompts.prompts.isEmpty());
        QVERIFY(w.edit->typedText().isEmpty());
        return;
    }
    // The field is named; its text stays, the focus goes to it.
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().title, QStringLiteral("Person"));
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Im Feld <b>&lt;geboren&gt;</b> steht kein Datum, das gespeichert werden kann:<br>")
                 + w.edit->refusal() + hint(QStringLiteral("15.06.2020")));
    QVERIFY(prompts.prompts.first().text.contains(typed));
    QCOMPARE(w.edit->typedText(), typed);
    QVERIFY(w.edit->hasFocus());
}

void TestJorvDateEdit::finishTypingWhereTheFieldIs_data()
{
    addFieldPlaceRows();
}

// Before a save a field holding text that is no date comes into view (its
// page to the front) and refuses, where the user can be shown it; where
// nobody can see or reach it, it gives up its text and keeps its date.
void TestJorvDateEdit::finishTypingWhereTheFieldIs()
{
    QFETCH(QString, place);
    PromptRecorder prompts;
    PagedDialog<JorvDateEdit> dialog;
    const QDate before(2020, 6, 15);
    dialog.second->setDate(before);
    pressKeys(dialog.second, QStringLiteral("SelectAll 14.03.20"));
    dialog.first->setFocus(Qt::OtherFocusReason);
    QVERIFY(dialog.place(place));
    const bool shown = placeCanBeShown(place);
    const QString refusal = dialog.second->refusal();

    QCOMPARE(dialog.second->finishTyping(QStringLiteral("Tag:")), !shown);
    QCOMPARE(dialog.second->date(), before);
    if (!shown) {
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(dialog.second->findChild<QLineEdit*>()->text(), QStringLiteral("15.06.2020"));
        QVERIFY(dialog.second->typedText().isEmpty());
        return;
    }
    QVERIFY(dialog.secondInFront());
    QCOMPARE(dialog.second->hasFocus(), dialog.window.isVisible());
    QCOMPARE(dialog.second->typedText(), QStringLiteral("14.03.20"));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().title, QStringLiteral("Optionen"));
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Im Feld <b>Tag</b> steht kein Datum, das gespeichert werden kann:<br>") + refusal
                 + hint(QStringLiteral("15.06.2020")));
}

void TestJorvDateEdit::typedTextSurvivesRedraws_data()
{
    QTest::addColumn<QString>("window");   // what holds the field (windowKinds())
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("left");    // the field left by Tab before

    const auto addRows = [](const QString& window, const QString& way, bool typing) {
        for (const char* typed : { "15.6.20", "31.02.2012" })
            QTest::addRow("%s, %s, %s, left", typed, qPrintable(window), qPrintable(way))
                << window << way << QString::fromLatin1(typed) << true;
        if (typing)
            QTest::addRow("15.6.20, %s, %s, typing", qPrintable(window), qPrintable(way))
                << window << way << "15.6.20" << false;
    };
    // A dialog shown again tells its focus widget of the focus as if by Tab:
    // typing goes on all the same.
    for (const QString& window : windowKinds()) {
        for (const QString& way : windowRedraws())
            addRows(window, way, true);
    }
    for (const char* way : { "range changed", "format changed", "language changed" })
        addRows(QStringLiteral("window"), QLatin1String(way), true);
    // These take the focus out of the field.
    for (const char* way : { "tab page switched", "field hidden and shown" })
        addRows(QStringLiteral("window"), QLatin1String(way), false);
}

void TestJorvDateEdit::typedTextSurvivesRedraws()
{
    QFETCH(QString, window);
    QFETCH(QString, way);
    QFETCH(QString, typed);
    QFETCH(bool, left);
    PromptRecorder prompts;
    TabbedWindow w(window);
    QSignalSpy changed(w.edit, &JorvDateEdit::dateChanged);
    QTest::keyClicks(w.edit, typed);
    if (left)
        QTest::keyClick(w.edit, Qt::Key_Tab);
    const bool whole = typed == QLatin1String("31.02.2012");
    QCOMPARE(w.edit->showsRefusal(), left || whole);
    QVERIFY(w.redraw(way));

    // The text is as it was, drawn as refused (a red frame) while the field
    // is left; only a new range changes the date.
    const bool focused = w.edit->hasFocus();
    if (!left)
        QCOMPARE(focused, w.keepsFocus(way));
    const bool refused = !focused || whole;
    const bool bounded = way == QLatin1String("range changed");
    QCOMPARE(w.text()->text(), typed);
    QCOMPARE(w.edit->typedText(), typed);
    QCOMPARE(w.edit->showsRefusal(), refused);
    QCOMPARE(redPixels(w.edit) > 20, refused);
    QCOMPARE(w.edit->date(), bounded ? rangeStart : shownFirst);
    QCOMPARE(changed.size(), bounded ? 1 : 0);
    QVERIFY(prompts.prompts.isEmpty());
    if (focused && !left) {
        // Typing goes on where it stopped.
        QVERIFY(w.edit->hasFocus());
        QTest::keyClicks(w.edit, QStringLiteral("20"));
        QCOMPARE(w.edit->date(), QDate(2020, 6, 15));
        QVERIFY(w.edit->typedText().isEmpty());
        QVERIFY(prompts.prompts.isEmpty());
        return;
    }
    // The check before a save refuses it, naming the field; the text stays
    // to correct.
    QVERIFY(!w.edit->finishTyping(QStringLiteral("Tag:")));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Im Feld <b>Tag</b> steht kein Datum, das gespeichert werden kann:<br>")
                 + w.edit->refusal() + hint(w.edit->date().toString(w.edit->displayFormat())));
    QVERIFY(w.edit->refusal().startsWith(QStringLiteral("<b>") + typed + QStringLiteral("</b>")));
    QCOMPARE(w.edit->typedText(), typed);
    QVERIFY(w.edit->hasFocus());
    QCOMPARE(w.edit->date(), bounded ? rangeStart : shownFirst);
}

void TestJorvDateEdit::arrowKeysStep()
{
    PromptRecorder prompts;
    Window w;
    QVERIFY(w.clickAt(1));
    QTest::keyClick(w.edit, Qt::Key_Up);
    QCOMPARE(w.edit->date(), QDate(2000, 1, 2));
    QCOMPARE(w.edit->currentSection(), QDateTimeEdit::DaySection);
    // The day stepped is selected: a digit typed goes over it.
    QCOMPARE(w.text()->selectedText(), QStringLiteral("02"));
    QTest::keyClicks(w.edit, QStringLiteral("2"));
    QCOMPARE(w.text()->text(), QStringLiteral("2.01.2000"));
    // An arrow key drops what is typed and steps from the date shown before.
    QTest::keyClick(w.edit, Qt::Key_Up);
    QCOMPARE(w.edit->date(), QDate(2000, 1, 3));
    QTest::keyClick(w.edit, Qt::Key_Down);
    QCOMPARE(w.edit->date(), QDate(2000, 1, 2));
    // Each part steps within its bounds.
    for (int i = 0; i < 40; ++i)
        QTest::keyClick(w.edit, Qt::Key_Up);
    QCOMPARE(w.edit->date(), QDate(2000, 1, 31));
    // A date typed after stepping is taken as typed.
    QVERIFY(w.press(QStringLiteral("SelectAll 5.6.2001")));
    QCOMPARE(w.edit->date(), QDate(2001, 6, 5));
    // Taken, the year is the section stepped.
    QTest::keyClick(w.edit, Qt::Key_Down);
    QCOMPARE(w.edit->date(), QDate(2000, 6, 5));
    QCOMPARE(w.edit->currentSection(), QDateTimeEdit::YearSection);
    // So does the wheel, dropping what is typed over the year.
    QTest::keyClicks(w.edit, QStringLiteral("7"));
    QCOMPARE(w.text()->text(), QStringLiteral("05.06.7"));
    const QPoint inside(w.edit->width() / 2, w.edit->height() / 2);
    QWheelEvent wheel(inside, w.edit->mapToGlobal(inside), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.edit, &wheel);
    QCOMPARE(w.edit->date(), QDate(2001, 6, 5));
    QCOMPARE(w.text()->text(), QStringLiteral("05.06.2001"));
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
