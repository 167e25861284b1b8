// The program's plain combo box, and the two functions with which every
// combo box whose items carry a stored code or id as item data is set and
// read by that data (so that the order of the items never matters).
//
// JorvComboBox has no predictive text and a minimum width that follows its
// longest item; the minimum width never shrinks.
//
// Choice by start number (setChoiceByStartNumber(), for a box whose items
// begin with a start number: "216", "216 | Anna Muster"): what is typed into
// the closed box is a whole start number, shown in the box as it is typed,
// at any pace (never a search that starts again after a pause between keys).
// It chooses the item whose number is exactly the typed text, never one
// whose number only begins with it, or no item at all (current index -1),
// the text kept in the box, drawn with a red frame and "keine Startnummer
// 216" beside it (numberRefusal()). The typed text is taken at once when it
// can only mean one item or none: the number of one item with no longer
// number beginning with it, or a text no item's number begins with; else
// when the user goes on: Return, Tab, Backtab, the box left by a click. The
// list opening, or another window coming to the front, leaves it as typed.
// Backspace takes back the last key, Escape drops the typed text (the
// choice stays as it is); a key typed after a refused number was taken by
// Return or by leaving starts a new number. A number is begun by a digit;
// any other character typed while none is being typed searches the items'
// texts as in every combo box (a letter finds "alle Starter"), the blank
// opens the list. A click in the list, or a move with the arrow, Home, End
// and page keys, chooses as in every combo box and drops the typed text;
// the keys of a number typed into the open list close it and are typed into
// the box, a letter there searches the list. An owner that sets another
// item while the choice is announced (currentIndexChanged()) has the last
// word: the typed text goes. Every change of the refusal shown is announced
// (numberRefusalChanged()), so that an owner that names it says what the
// box shows. An editable box is not chosen in by number.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <QVariant>

class JorvComboBox : public QComboBox
{
    Q_OBJECT
public:
    // objectName is 8-bit text; null gives an empty name.
    explicit JorvComboBox(QWidget* parent = nullptr, const char* objectName = nullptr);
    JorvComboBox(bool editable, QWidget* parent, const char* objectName = nullptr);
    ~JorvComboBox() override;

    // Raises the minimum width to chars letters x of the widget's font plus
    // 18 pixels; never lowers it.
    void setMinimumChars(int chars);
    // Appends the items, then makes room for the longest of them.
    void addItems(const QStringList& items);

    // Off by default.
    void setChoiceByStartNumber(bool on);
    // The start number typed and shown instead of the current item's text,
    // not taken yet or refused; empty while the box shows its item.
    QString typedNumber() const { return m_typed; }
    // "keine Startnummer 216" while the box shows a typed number that it
    // refused; empty otherwise (plain text).
    QString numberRefusal() const;

signals:
    // numberRefusal() changed: a typed number was refused, or the box no
    // longer shows the refused number (taken back, dropped, a new number
    // begun, an item chosen).
    void numberRefusalChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The start number of an item's text: its leading digits, or empty.
    static QString startNumberOf(const QString& itemText);
    bool typingNumber() const;
    // A key that types a character (no Ctrl, Alt or Meta; not the blank,
    // which opens the list).
    static bool typesText(const QKeyEvent* key);
    // A key whose character begins the typed number (a digit) or adds to
    // the number being typed.
    bool typesNumber(const QKeyEvent* key) const;
    void typeNumber(const QString& text);
    void takeBack();
    // The first item whose start number is the typed text, -1 for none;
    // longer (where given) tells whether a longer number begins with it.
    int itemOfTyped(bool* longer) const;
    // Takes the typed text at once where it can only mean one item or none.
    void takeIfDecided();
    // Chooses the item of the typed number, or none, refused.
    void takeNumber();
    void choose(int index);
    void refuse();
    void dropTyped();
    // Shows what the box now holds: draws it again, says the refusal in a
    // tip beside the box or hides the tip, and announces a change of the
    // refusal.
    void showTyped();

    bool m_byNumber = false;
    QString m_typed;
    // Keys typed now add to the typed text; after Return or leaving they
    // start a new number.
    bool m_open = false;
    // No item has the typed number: the box chose none.
    bool m_refused = false;
    // The box itself is changing the current item.
    bool m_choosing = false;
    bool m_tipShown = false;
    // The refusal last announced.
    QString m_toldRefusal;
};

// Makes the first item whose data (under role) equals value the current
// item; false, and nothing changes, when no item has it.
bool selectComboData(QComboBox* combo, const QVariant& value, int role = Qt::UserRole);

// The data (under role) of the current item; an invalid variant when there
// is no current item.
QVariant comboData(const QComboBox* combo, int role = Qt::UserRole);
