// The date field of the office's windows ("dd.MM.yyyy"). The arrow keys, the
// wheel, the spin buttons and a calendar step or pick the date; what is typed
// stays as typed until it is a date of the field, and no way out of the field
// loses it.
//
// The text has one home, the field's line edit, and only this class writes
// it: it shows either the date (in the display format) or the text typed.
// Nothing the toolkit does to redraw the field rewrites it: the field or its
// window hidden and shown, minimized and restored, a tab page switched away
// and back, a change of range, display format or language keep typed text,
// its refusal and the editors' count of it as unsaved input. A window shown
// again (a dialog, one in a sub-window too) gives the field the focus back
// with its text and cursor as they were: typing goes on where it stopped.
//
// Erasing: the whole text erased (Ctrl+A, then Backspace, Delete or Ctrl+X,
// or the menu's delete or cut) leaves the field empty for a new date. An
// empty field is typed text like any other: refused where the field needs a
// date (on leaving it, on Return, before a save), given up by Escape. A
// field for a date that may be missing (setBlankAllowed(): no birth date,
// no best result) shows no date as an empty field, so that the first date
// typed is taken, and takes an empty field as no date. Stepping from no
// date (an arrow key, the wheel, a spin button, the calendar) starts from
// today in the first section, never from the date or the section the field
// showed before: those may be another person's.
//
// Typing: on the date shown the editing keys work at the cursor as in any
// line edit: a digit goes in where the cursor stands (or over what is
// selected), Backspace and Delete take out the character before or after it,
// a point among them; the text is then typed text. A whole new date is typed
// over the whole text selected (Tab into the field, a double click, Ctrl+A):
// day, month and year follow, each after a point or a comma, and a day or
// month of two digits goes on to the next part by itself ("14032012"). Tab
// after a typed day or month goes on to the next part too ("15", Tab, "06",
// Tab, "2013"). On the date shown a point, Tab and Backtab go from section to
// section (Tab and Backtab leave the field from its last and first section,
// or when the whole text is selected). Typed text is edited as in any line
// edit; a click puts the cursor into it, Escape drops it and shows the date
// again. Only a digit typed ever takes a date at once: the one at the end
// that completes a whole date (day, month and a year of four digits), or one
// typed inside the text that leaves it as the field shows that date.
//
// Taking: Return and every way of leaving the field (Tab, Backtab, a click
// elsewhere) take a whole date left in it. A text that is no date of the
// field (31.02.2012, outside the range, incomplete) is refused and kept to
// correct: as soon as a whole wrong date is typed or the field is left with
// it, the field is drawn with a red frame and a tip beside it says why
// (again as its tool tip); Return says why in a warning through askUser()
// and keeps the focus. Leaving is never held up by a box, so the next field
// gets the click or key that left this one. The calendar or a menu opening
// and another window coming to the front leave the text as it is. The date,
// and dateChanged(), change only when a date is taken. Editors count typed
// text as unsaved input (holdsTyped()) and ask finishTyping() before they
// save or print; a field the user cannot be shown then gives up its text
// instead of holding them up.
//
// An arrow key, the wheel or a spin button drops typed text and steps the
// section of the date shown that the cursor was in last; a date set by the
// program (setDate(), a calendar pick) replaces typed text. A new range
// bounds the date (announced when it changes) and keeps typed text.
#pragma once

#include <QAbstractSpinBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QString>

class QCalendarWidget;
class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QStyleOptionComboBox;

class JorvDateEdit : public QAbstractSpinBox
{
    Q_OBJECT

public:
    // Shows 01.01.2000.
    explicit JorvDateEdit(QWidget* parent = nullptr);
    JorvDateEdit(const QDate& date, QWidget* parent);
    ~JorvDateEdit() override;

    // The date shown; null while a field that allows it shows no date.
    QDate date() const;
    // The range of the field; 14.09.1752 to 31.12.9999 unless set.
    QDate minimumDate() const;
    QDate maximumDate() const;
    void setMinimumDate(const QDate& date);
    void setMaximumDate(const QDate& date);
    void setDateRange(const QDate& minimum, const QDate& maximum);
    // How the date is shown ("dd.MM.yyyy"), with day, month and year in
    // digits; text is always typed as day.month.year.
    QString displayFormat() const;
    void setDisplayFormat(const QString& format);
    // With the calendar popup the field is drawn as a combo box whose arrow
    // opens a calendar; without, it has spin buttons.
    bool calendarPopup() const;
    void setCalendarPopup(bool enable);
    // The calendar of the popup, made on first use.
    QCalendarWidget* calendarWidget();
    // The section of the date shown that the arrow keys step.
    QDateTimeEdit::Section currentSection() const;

    // For a date that may be missing: no date (a null date() set or an
    // empty field taken) shows as an empty field. Off by default: the field
    // always holds a date, and an empty field is typed text.
    bool blankAllowed() const;
    void setBlankAllowed(bool allowed);

    // The text typed and not taken as the date (unfinished or refused);
    // empty while the field shows its date, and for a field emptied.
    QString typedText() const;
    // Whether the field holds text typed that is not its date shown, an
    // emptied field too.
    bool holdsTyped() const;
    // Why the typed text cannot be taken as it stands (rich text); empty
    // without typed text and while it is a date of the field.
    QString refusal() const;
    // Whether the field shows its typed text as refused (red frame, the
    // refusal as tool tip): a refusal once the text is a whole date or the
    // field was left with it.
    bool showsRefusal() const;
    // The field shows its date again; typed text is dropped (Escape).
    void dropTyped();
    // setDate() for a date the program follows (a record's): text typed and
    // not taken yet stays while the field's date already is this one, so
    // that typing goes on.
    void setDateKeepingTyped(const QDate& date);
    // Before a record is saved or printed: takes typed text that is a date
    // of the field and answers true, as without typed text. Otherwise warns
    // through askUser() that the field holds no date to save, and why,
    // naming the field as its label does (fieldName, a colon at its end
    // left out); brings the field into view (its page to the front), puts
    // the focus on it and answers false. A field that cannot be shown to be
    // corrected (canShowField(): hidden itself, on a hidden row or page,
    // switched off) drops its text instead, keeps its date and answers true.
    bool finishTyping(const QString& fieldName);

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Shows the day (bounded to the range), replacing typed text; an invalid
    // date shows no date where the field allows it and is ignored otherwise.
    void setDate(const QDate& date);

signals:
    void dateChanged(const QDate& date);

protected:
    // The date's own text, or typed text: digits and at most two points,
    // a comma becoming a point.
    QValidator::State validate(QString& input, int& pos) const override;
    // Typed text is never corrected behind the user's back.
    void fixup(QString& input) const override;
    StepEnabled stepEnabled() const override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The text of the day as the field shows it.
    QString textOf(const QDate& day) const;
    // The text of the date as the field shows it.
    QString shownText() const;
    QDate bounded(const QDate& day) const;
    QString refusalOf(const QString& typed) const;
    // Puts the text into the line edit, unheard as a move of the cursor
    // among the sections of the date shown.
    void setText(const QString& text);
    // Shows typed text, the cursor after it.
    void showTyped(const QString& text);
    // A digit or a separator typed.
    void typeCharacter(QChar c, QKeyEvent* event);
    // A digit or a separator typed at the end of typed text in the form of
    // a date on its way (day, month and year as far as typed).
    void typeAtEnd(QChar c);
    // Any other key: as in a line edit, on typed text and on the date shown.
    void editTyped(QKeyEvent* event);
    // Takes a whole date typed; false, with the text kept, when the typed
    // text is no date of the field. The cursor goes after the year, or stays
    // where it is when the text already reads as the date taken.
    bool takeTyped(bool keepCursor = false);
    // Takes a whole date typed, or says at once why the text is refused.
    void takeOrTell();
    // Shows why the text is refused in a tip beside the field.
    void tellRefusal();
    void warn(const QString& text);
    QString correctionHint() const;

    // The sections of the date shown: where each run of digits begins and
    // ends, and which part of the date it holds.
    int sectionCount() const;
    int sectionAt(int position) const;
    void selectSection(int section);
    QDate stepped(int steps) const;

    void initComboOption(QStyleOptionComboBox* option) const;
    // The line edit's place in the field, beside the calendar's arrow.
    void placeLineEdit();
    void showCalendar();
    void pickDay(const QDate& day);

    // The day shown, or the day stepping starts from while no date is shown
    // (today, never the day a record shown before had).
    QDate m_date;
    bool m_blankAllowed = false;
    // No date is shown (blankAllowed()).
    bool m_noDate = false;
    QDate m_minimum;
    QDate m_maximum;
    QString m_format;
    bool m_calendarPopup = false;
    QWidget* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    // The section of the date shown that the cursor was in last.
    int m_section = 0;
    // Set while the field writes its own text.
    bool m_writing = false;
};
