/*
 * A combo box that can also choose an item by the number its text starts with. Typed keys arrive
 * through keyPressEvent, or through eventFilter while the list is open, and gather in m_typed;
 * after each one takeIfDecided compares them with the items and chooses, refuses or waits for
 * more. Return, Tab or leaving the box settles a waiting number through takeNumber. m_open says
 * whether the next key continues the number, m_refused whether no item has it. Changes of this
 * state end in showTyped, which repaints and reports the refusal.
 */
#include "jorvcombobox.h"

#include "inputrefusal.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

namespace {

const int minimumWidthMargin = 18;

bool isNumberDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

JorvComboBox::JorvComboBox(QWidget* parent, const char* objectName) : QComboBox(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    setInputMethodHints(Qt::ImhNoPredictiveText);
    // A choice made otherwise (a click in the list, the arrow keys) ends
    // the typing of a number.
    const auto chosenOtherwise = [this] {
        // m_choosing is set while the box changes its own index, so that its own choice isn't
        // mistaken for one made otherwise.
        if (!m_choosing && !m_typed.isEmpty())
            dropTyped();
    };
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, chosenOtherwise);
    // Needed besides currentIndexChanged, which stays silent when the user picks the item that is
    // already current.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, chosenOtherwise);
}

JorvComboBox::JorvComboBox(bool editable, QWidget* parent, const char* objectName)
    : JorvComboBox(parent, objectName)
{
    setEditable(editable);
}

JorvComboBox::~JorvComboBox() = default;

void JorvComboBox::setMinimumChars(int chars)
{
    // Only ever widens the box: with an "x" of 7 pixels, 10 characters ask for 10 * 7 + 18 = 88,
    // and a larger minimum stays.
    const int width = chars * fontMetrics().horizontalAdvance(QLatin1Char('x')) + minimumWidthMargin;
    if (width > minimumWidth())
        setMinimumWidth(width);
}

void JorvComboBox::addItems(const QStringList& items)
{
    QComboBox::addItems(items);
    int longest = 0;
    for (const QString& item : items)
        longest = qMax(longest, item.size());
    setMinimumChars(longest);
}

void JorvComboBox::setChoiceByStartNumber(bool on)
{
    if (on == m_byNumber)
        return;
    m_byNumber = on;
    if (on) {
        // Keys typed into the open list come to the box first.
        view()->installEventFilter(this);
    } else {
        view()->removeEventFilter(this);
        // Typing can't go on in this mode, so a half-typed or refused number goes with its tip.
        dropTyped();
    }
}

QString JorvComboBox::numberRefusal() const
{
    if (!m_refused || m_typed.isEmpty())
        return QString();
    return tr("keine Startnummer %1").arg(m_typed);
}

// Numbers are compared as text, not by value: "12 Name" gives "12", "012" stays apart from "12",
// and a text without leading digits gives an empty number.
QString JorvComboBox::startNumberOf(const QString& itemText)
{
    int digits = 0;
    while (digits < itemText.size() && isNumberDigit(itemText.at(digits)))
        ++digits;
    return itemText.left(digits);
}

bool JorvComboBox::typingNumber() const
{
    return m_byNumber && !isEditable();
}

// Space is left out so that it keeps its usual meaning in a combo box, and so are keys held with
// Ctrl, Alt or Meta.
bool JorvComboBox::typesText(const QKeyEvent* key)
{
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint() && key->key() != Qt::Key_Space
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Only a digit can start a number, but once one is open any typed character belongs to it: after
// "12", an "a" makes "12a", which is refused, rather than starting the item search.
bool JorvComboBox::typesNumber(const QKeyEvent* key) const
{
    return typesText(key) && (isNumberDigit(key->text().at(0)) || (m_open && !m_typed.isEmpty()));
}

bool JorvComboBox::event(QEvent* event)
{
    if (typingNumber() && !m_typed.isEmpty()) {
        if (showRefusalToolTip(this, event, [this] { return numberRefusal().toHtmlEscaped(); }))
            return true;
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Escape is the box's while it shows a typed number: no shortcut
            // of its window takes it.
            if (event->type() == QEvent::ShortcutOverride && key->key() == Qt::Key_Escape
                && key->modifiers() == Qt::NoModifier) {
                event->accept();
                return true;
            }
            // Tab takes the number before the focus moves on, so that it
            // moves among the fields as the choice leaves them.
            if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                takeNumber();
        }
    }
    return QComboBox::event(event);
}

bool JorvComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (typingNumber() && watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (typesNumber(key) || key->key() == Qt::Key_Backspace) {
            // The list never searches for a number: the key goes to the
            // typed number.
            hidePopup();
            keyPressEvent(key);
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

// With nothing typed, Return and Escape fall through to the base class and keep their usual
// effect, such as reaching the dialog.
void JorvComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!typingNumber()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (typesNumber(event)) {
        typeNumber(event->text());
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        takeBack();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_typed.isEmpty())
            break;
        takeNumber();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (m_typed.isEmpty())
            break;
        dropTyped();
        event->accept();
        return;
    default:
        // A digit never starts the items' search, whatever other key types
        // it; other characters search as in every combo box.
        if (std::any_of(event->text().cbegin(), event->text().cend(), isNumberDigit)) {
            event->ignore();
            return;
        }
        break;
    }
    QComboBox::keyPressEvent(event);
}

void JorvComboBox::focusOutEvent(QFocusEvent* event)
{
    // Leaving the box takes the typed number; its list opening (the focus
    // goes to the list), another window in front and the box hidden (its
    // window closed) leave it.
    const bool away = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason
                      && !view()->isVisible();
    // m_open is false once a number has been settled, so a refused one that was already confirmed
    // isn't announced again on leaving.
    if (typingNumber() && m_open && away && isVisible())
        takeNumber();
    QComboBox::focusOutEvent(event);
}

void JorvComboBox::paintEvent(QPaintEvent* event)
{
    if (!typingNumber() || m_typed.isEmpty()) {
        QComboBox::paintEvent(event);
        return;
    }
    {
        // This painter lives in its own block because paintRefusalFrame opens another on the same
        // widget, and only one may be active at a time.
        QStylePainter painter(this);
        painter.setPen(palette().color(QPalette::Text));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // Only the drawing option is changed: the typed number appears in place of the current
        // item's text, while the current index stays as it is.
        option.currentText = m_typed;
        option.currentIcon = QIcon();
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
    if (m_refused)
        paintRefusalFrame(this);
}

void JorvComboBox::typeNumber(const QString& text)
{
    // After a settled number the next key begins a new one: a refused "14" confirmed with Return
    // is replaced, not lengthened, by the next digit.
    if (!m_open) {
        m_typed.clear();
        m_refused = false;
    }
    m_typed += text;
    m_open = true;
    takeIfDecided();
}

void JorvComboBox::takeBack()
{
    if (m_typed.isEmpty())
        return;
    m_typed.chop(1);
    // Taking a character back reopens even a settled number, so a refused "129" can be corrected
    // from "12" onwards.
    m_open = true;
    m_refused = false;
    if (m_typed.isEmpty())
        showTyped();
    else
        takeIfDecided();
}

// Of several items with the same number the first one wins. longer is only ever set to true, so
// the caller has to start it at false; null skips that question.
int JorvComboBox::itemOfTyped(bool* longer) const
{
    int item = -1;
    for (int i = 0; i < count(); ++i) {
        const QString number = startNumberOf(itemText(i));
        if (number == m_typed && item < 0)
            item = i;
        else if (longer && number.size() > m_typed.size() && number.startsWith(m_typed))
            *longer = true;
    }
    return item;
}

// With items 1, 12 and 13, typing "1" waits because 12 and 13 begin with it; a following "2"
// chooses 12 at once, and a following "4" is refused at once.
void JorvComboBox::takeIfDecided()
{
    bool longer = false;
    const int item = itemOfTyped(&longer);
    // A longer number may still be meant.
    if (longer)
        showTyped();
    else if (item >= 0)
        choose(item);
    else
        refuse();
}

// Settles a number that takeIfDecided left waiting: with items 1 and 12, "1" now chooses item 1;
// with only 12 and 13 it is refused.
void JorvComboBox::takeNumber()
{
    m_open = false;
    if (m_typed.isEmpty())
        return;
    if (m_refused) {
        // Said again.
        showTyped();
        return;
    }
    const int item = itemOfTyped(nullptr);
    if (item >= 0)
        choose(item);
    else
        refuse();
}

// The typed text is dropped only after the index has changed, so slots run by setCurrentIndex
// still find it in place.
void JorvComboBox::choose(int index)
{
    m_refused = false;
    m_choosing = true;
    setCurrentIndex(index);
    m_choosing = false;
    dropTyped();
}

void JorvComboBox::refuse()
{
    m_refused = true;
    m_choosing = true;
    // No item stays selected behind a refused number. A slot connected to the index change may
    // select one again, which the check below looks for.
    setCurrentIndex(-1);
    m_choosing = false;
    // An owner that keeps its item has the last word.
    if (currentIndex() != -1)
        dropTyped();
    else
        showTyped();
}

void JorvComboBox::dropTyped()
{
    m_typed.clear();
    m_open = false;
    m_refused = false;
    showTyped();
}

// The tip is shown again on every call while a refusal stands, but the signal goes out only when
// the refusal text differs from the one last told. It is emitted last, when the box's own state is
// settled.
void JorvComboBox::showTyped()
{
    update();
    const QString refusal = numberRefusal();
    if (!refusal.isEmpty() && isVisible()) {
        showRefusalTip(this, refusal.toHtmlEscaped());
        m_tipShown = true;
    } else if (m_tipShown) {
        QToolTip::hideText();
        m_tipShown = false;
    }
    if (refusal != m_toldRefusal) {
        m_toldRefusal = refusal;
        emit numberRefusalChanged();
    }
}

// Selects the first item holding the value; when none does, it returns false and leaves the
// current choice alone.
bool selectComboData(QComboBox* combo, const QVariant& value, int role)
{
    const int index = combo->findData(value, role);
    if (index < 0)
        return false;
    combo->setCurrentIndex(index);
    return true;
}

// Without a current item this is an invalid QVariant, which converts to 0 or an empty text, so
// callers that must tell the cases apart should check isValid().
QVariant comboData(const QComboBox* combo, int role)
{
    return combo->currentData(role);
}
