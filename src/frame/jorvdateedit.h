// The date field of the office's windows ("dd.MM.yyyy"). The arrow keys, the
// wheel, the spin buttons and a calendar step or pick the date as in every
// QDateEdit; what is typed stays as typed until it is a date of the field,
// and no way out of the field loses it.
//
// Typing: the first digit typed over the date shown starts a new date,
// wherever the cursor stood and whatever was selected; day, month and year
// follow, each after a point or a comma, and a day or month of two digits
// goes on to the next part by itself ("14032012"). Tab after a day or a month
// goes on to the next part too, as from section to section ("15", Tab, "06",
// Tab, "2013"). The typed text is edited as in any line edit: a click puts
// the cursor into it, Backspace and Delete take characters out (also out of
// the date shown, which then becomes typed text), Escape drops it and shows
// the date again. Only a digit typed ever takes a date at once: the one that
// completes a whole date (day, month and a year of four digits).
//
// Taking: Return and every way of leaving the field (Tab, Backtab, a click
// elsewhere) take a whole date left in it. A text that is no date of the
// field (31.02.2012, outside the range, incomplete) is refused and kept to
// correct: as soon as a whole wrong date is typed or the field is left with
// it, the field is drawn with a red frame and a tip beside it says why
// (again as its tool tip); Return says why in a warning through askUser()
// and keeps the focus. Leaving is never held up by a box, so the next field
// gets the click or key that left this one. The date, and dateChanged(),
// change only when a date is taken. Editors count typed text as unsaved
// input (typedText()) and ask finishTyping() before they save.
//
// An arrow key, the wheel or a spin button drops typed text and steps from
// the date shown before; a date set by the program (setDate(), a calendar
// pick) replaces typed text.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

#include <functional>

class QContextMenuEvent;
class QFocusEvent;
class QKeyEvent;
class QPaintEvent;

class JorvDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit JorvDateEdit(QWidget* parent = nullptr);
    JorvDateEdit(const QDate& date, QWidget* parent);
    ~JorvDateEdit() override;

    // The text typed and not taken as the date (unfinished or refused);
    // empty while the field shows its date.
    QString typedText() const;
    // Why the typed text cannot be taken as it stands (rich text); empty
    // without typed text and while it is a date of the field.
    QString refusal() const;
    // Whether the field shows its typed text as refused (red frame, the
    // refusal as tool tip): a refusal once the text is a whole date or the
    // field was left with it.
    bool showsRefusal() const;
    // The field shows its date again; typed text is dropped (Escape).
    void dropTyped();
    // Before a record is saved: takes typed text that is a date of the field
    // and answers true, as without typed text. Otherwise warns through
    // askUser() that the field holds no date to save, and why, naming the
    // field as its label does (fieldName, a colon at its end left out); puts
    // the focus on the field and answers false.
    bool finishTyping(const QString& fieldName);

    void stepBy(int steps) override;

protected:
    // The date's own text, or typed text on its way to a date (day, month
    // and year as far as typed; a comma becomes a point).
    QValidator::State validate(QString& input, int& pos) const override;
    // Typed text is never corrected behind the user's back.
    void fixup(QString& input) const override;

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The text of the date as the field shows it.
    QString shownText() const;
    QString refusalOf(const QString& typed) const;
    // Shows typed text, the cursor after it.
    void showTyped(const QString& text);
    // A digit or a separator typed at the end of the typed text, or a digit
    // over the date shown; false for one that goes elsewhere: into the
    // typed text (as in a line edit) or, a point, to the next section of the
    // date shown.
    bool typeAtEnd(QChar c);
    // Any other key on typed text, and the editing keys on the date shown:
    // as in a line edit.
    void editTyped(QKeyEvent* event);
    // Takes a whole date typed; false, with the text kept, when the typed
    // text is no date of the field.
    bool takeTyped();
    // Takes a whole date typed, or says at once why the text is refused.
    void takeOrTell();
    // Shows why the text is refused in a tip beside the field.
    void tellRefusal();
    // Runs the date edit's own handling of a focus change, which shows the
    // date's text, unheard by its handling of the text; the typed text stays,
    // with its cursor or selected whole.
    void keepTyped(const std::function<void()>& handling, bool selected);
    void warn(const QString& text);
    QString correctionHint() const;
};
