// The decimal box of the office's windows. It reads what is typed by the
// program's one rule for numbers (DecimalRule: a comma and a point both the
// decimal mark under any system language) and shows its value with the
// program's decimal mark. Where the minimum stands for none (no best points,
// no bound of a search), a box may show it as an empty field, and an empty
// field is then the minimum (setBlankMinimum()).
//
// The line edit's text is the one home of what was typed. The box writes it
// only when the program sets a value (setValue(), a step), when Escape drops
// typed text and when a number typed is taken on leaving the box or on
// Return (then in the box's own form, "45,3" becoming "45,30"). Hiding and
// showing the box or its window, minimizing and restoring, a tab switched, a
// change of the range, of the decimals, of the language or of the program's
// decimal mark leave typed text as it stands.
// While typing, a text that is a number of the box is its value at once
// (valueChanged() as it is typed, as the spin boxes always did), unless
// keyboard tracking is off (setKeyboardTracking(false)): then the value
// moves only when the number is taken. Any other text puts the value back
// to what it was before the typing (never a number cut from the text) and
// is kept to correct. A suffix ("%") may follow the value shown; a number
// is typed with or without it.
//
// Refusal, as in the date field: a text that is no number of the box
// (letters, two marks, more decimals than the box has, outside the range,
// nothing) is drawn with a red frame and a tip beside the box says why
// (again as its tool tip), as soon as it cannot become a number by typing on
// (more decimals, above the range, not a number) or once the box was left or
// Return pressed with it. Return says why in a warning through askUser() and
// keeps the focus: once the warning is closed the box has the keyboard again
// (its window takes it back where no other window took it over), so that
// Escape does what the warning says. Leaving is never held up by a box,
// unless Tab and Backtab are to treat such text as Return does
// (setTabAsReturn(): the warning, and the focus kept); a click elsewhere
// leaves it refused then too.
// Escape drops such text and shows the value again (no shortcut of the
// window takes it from the box then); the arrow keys, the wheel and the spin
// buttons step from the value. Editors count such text as unsaved input
// (typedText()) and ask finishTyping() before they save; dialogs that store
// at once ask finishTypingIn() before they close. A box the user cannot be
// shown there gives up its text instead: it never holds a save or a dialog
// up.
#pragma once

#include "decimalrule.h"
// paintRefusalFrame() and the rest of what a refused input shows.
#include "inputrefusal.h"

#include <QAbstractSpinBox>
#include <QString>

class JorvDecimalBox : public QAbstractSpinBox
{
    Q_OBJECT
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged USER true)

public:
    explicit JorvDecimalBox(QWidget* parent = nullptr);
    ~JorvDecimalBox() override;

    double value() const { return m_value; }
    double minimum() const;
    double maximum() const;
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    // The value is kept within the range (valueChanged() when it moves);
    // typed text stays and is read again against the new range.
    void setRange(double minimum, double maximum);
    int decimals() const { return m_decimals; }
    // As setRange: the value is rounded, typed text stays.
    void setDecimals(int decimals);
    double singleStep() const { return m_singleStep; }
    void setSingleStep(double step);
    // For a minimum that stands for none: the box shows the minimum as an
    // empty field, and an empty field is the minimum, taken as any number
    // typed. Off by default (an empty field is no number).
    bool blankMinimum() const { return m_blankMinimum; }
    void setBlankMinimum(bool blank);
    // A text shown after the value ("%"), none by default; a number typed is
    // read with or without it.
    QString suffix() const { return m_suffix; }
    void setSuffix(const QString& suffix);
    // Tab and Backtab as Return for a text that is no number of the box:
    // the warning, the focus kept on the box. Off by default: they leave
    // the box with the text kept, refused.
    void setTabAsReturn(bool on);

    // The value as the box shows it.
    QString textFromValue(double value) const;

    // The text typed that is no number of the box (unfinished or refused);
    // empty while the box shows a number.
    QString typedText() const;
    // Whether the box holds text typed that is no number of the box, an
    // emptied box too (whose typedText() is empty).
    bool holdsTyped() const;
    // Why the typed text is no number of the box (rich text); empty without
    // such text.
    QString refusal() const;
    // Whether the box draws its typed text as refused (red frame, the
    // refusal as tool tip).
    bool showsRefusal() const;
    // The box shows its value again; typed text is dropped (Escape).
    void dropTyped();
    // setValue() for a value the program follows (a record's, the zoom of
    // a preview): text typed and not taken yet, a number or not, stays
    // while the box's value already is this one, so that typing goes on.
    void setValueKeepingTyped(double value);
    // Before a record is saved: takes a number typed and answers true, as
    // without typed text. Otherwise warns through askUser() that the field
    // holds no number to save, and why, naming the field as its label does
    // (fieldName, a colon at its end left out); brings the box into view
    // (its page to the front), puts the focus on it and answers false. A
    // box that cannot be shown to be corrected (canShowField(): hidden
    // itself, on a hidden row or page, switched off) drops its text instead,
    // keeps its value and answers true.
    bool finishTyping(const QString& fieldName);
    // As finishTyping(), before a search reads the box: the warning says
    // that the field holds no number to search by.
    bool finishTypingForSearch(const QString& fieldName);
    // finishTyping() of every box within the widget in turn, each named as
    // its accessible name says; false at the first that refuses.
    static bool finishTypingIn(QWidget* within);

    void stepBy(int steps) override;
    // Never Invalid: whatever is typed stays, a text that is no number of
    // the box is Intermediate.
    QValidator::State validate(QString& input, int& pos) const override;
    // Typed text is never corrected behind the user's back.
    void fixup(QString& input) const override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Rounded to the decimals and kept within the range; replaces typed
    // text. valueChanged() when the value moves.
    void setValue(double value);

signals:
    void valueChanged(double value);

protected:
    StepEnabled stepEnabled() const override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DecimalRule rule() const;
    // The text without the suffix, as the rule reads it.
    QString numberIn(const QString& text) const;
    DecimalRule::Verdict readText(const QString& text, double* value = nullptr) const;
    // The user changed the text (keys, paste, the menu, undo).
    void textTyped(const QString& text);
    // Sets the value and announces it when it moved.
    void takeValue(double value);
    // Writes the value's text into the line edit, unheard.
    void showValue();
    // Shows the value's text again where nothing is typed (the mark or the
    // decimals may have changed).
    void refreshShown();
    // Reads typed text again after the range or the decimals changed.
    void readTypedAgain();
    // Takes a number typed and shows it in the box's form; false, with the
    // text kept, for a text that is no number.
    bool takeTyped();
    // Shows why the text is refused in a tip beside the box.
    void tellRefusal();
    void warn(const QString& text);
    // finishTyping() with the warning's first line given.
    bool finishTypingOrWarn(const QString& intro);
    // Return (or Tab) on a text that is no number: says why in a warning
    // and keeps the focus on the box.
    void warnAndStay();
    // After a warning: the focus back on the box, and the keyboard back on
    // its window where no window has it.
    void takeKeyboardBack();
    QString correctionHint() const;
    QSize hintFor(int editHeight) const;
    // Rounded to the decimals, within the range.
    double bounded(double value) const;

    // The value shown, typed or stepped to; typed text that is no number
    // leaves it there.
    double m_committed = 0.0;
    double m_value = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 99.99;
    double m_singleStep = 1.0;
    int m_decimals = 2;
    bool m_blankMinimum = false;
    bool m_tabAsReturn = false;
    QString m_suffix;
    // The text of the line edit was typed, not written by the box.
    bool m_typed = false;
    // The refusal of the typed text was told (Return, finishTyping()), so
    // it is drawn even while the box has the focus and the text could still
    // become a number.
    bool m_told = false;
    // A tip of this box is showing.
    bool m_tipShown = false;
};
