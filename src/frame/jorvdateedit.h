// The date field of the office's windows ("dd.MM.yyyy"): the arrow keys, the
// wheel, the spin buttons and a calendar step or pick the date as in every
// QDateEdit, and a whole date typed as on a form ("14.03.2012", "4.3.2012")
// is taken as typed, wherever the cursor stood and whatever was selected.
//
// The first digit typed starts a new date: the field shows what is typed
// (day, month and year, each after a point or a comma) and takes it as its
// date once the year has four digits. A typed date that does not exist
// (31.02.2012), that lies outside the field's range, or that is left
// incomplete when Return is pressed or the field is left, is refused
// visibly: a warning through askUser() names it and the field shows its
// date as before. Escape drops what was typed, Backspace takes back the last
// character; an arrow key, the wheel or a spin button drops an incomplete
// text and steps from the date shown before. The date changes, with
// dateChanged(), only when a typed date is taken.
#pragma once

#include <QDate>
#include <QDateEdit>
#include <QString>

class QFocusEvent;
class QKeyEvent;

class JorvDateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit JorvDateEdit(QWidget* parent = nullptr);
    JorvDateEdit(const QDate& date, QWidget* parent);
    ~JorvDateEdit() override;

    // The text typed so far; empty while nothing is typed.
    QString typedText() const { return m_typing ? m_typed : QString(); }

    // The typed text is taken as it stands until it is complete.
    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Whether the character fits the typed text: a digit while its part has
    // room (two for day and month, four for the year), a point after a day
    // or month.
    bool fits(QChar c) const;
    // Shows the typed text, the cursor after it.
    void showTyped();
    // Ends the typing: shows the date (unchanged) again.
    void dropTyped();
    // Ends the typing: takes the typed date, or refuses it with a warning.
    // False when refused.
    bool takeTyped();
    void refuse(const QString& text);
    static QString noDateText(const QString& typed);

    bool m_typing = false;
    QString m_typed;
};
