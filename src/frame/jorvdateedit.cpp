#include "jorvdateedit.h"

#include "core/usermessages.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStringList>
#include <QToolTip>

#include <functional>

namespace {

const char* const formFormat = "dd.MM.yyyy";
// Digits each part of a typed date may have: day, month, year.
const int partLength[] = { 2, 2, 4 };

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Day, month and year as far as typed, each part within its length.
const QRegularExpression& typedForm()
{
    static const QRegularExpression form(QStringLiteral("^\\d{0,2}(\\.\\d{0,2}(\\.\\d{0,4})?)?$"));
    return form;
}

// A whole date: day and month of one or two digits, a year of four.
const QRegularExpression& wholeForm()
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    return form;
}

bool isWhole(const QString& typed)
{
    return wholeForm().match(typed).hasMatch();
}

// The day a whole date typed names; invalid for any other text and for a
// day that does not exist.
QDate dayOf(const QString& typed)
{
    const QRegularExpressionMatch parts = wholeForm().match(typed);
    if (!parts.hasMatch())
        return QDate();
    return QDate(parts.captured(3).toInt(), parts.captured(2).toInt(), parts.captured(1).toInt());
}

// Whether the character fits at the end of the typed text: a digit while
// its part has room, a point after a day or a month.
bool fits(const QString& typed, QChar c)
{
    const QStringList parts = typed.split(QLatin1Char('.'));
    if (parts.size() > 3)
        return false;
    const QString& last = parts.last();
    if (isDigit(c))
        return last.size() < partLength[parts.size() - 1];
    return isSeparator(c) && !last.isEmpty() && parts.size() < 3;
}

// The keys that change the text of the date shown without typing a date.
bool isEditingKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete
           || event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste);
}

bool isMouseEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return true;
    default:
        return false;
    }
}

} // namespace

JorvDateEdit::JorvDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QLatin1String(formFormat));
    lineEdit()->installEventFilter(this);
}

JorvDateEdit::JorvDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QLatin1String(formFormat));
    lineEdit()->installEventFilter(this);
}

JorvDateEdit::~JorvDateEdit() = default;

QString JorvDateEdit::shownText() const
{
    return textFromDateTime(dateTime());
}

QString JorvDateEdit::typedText() const
{
    const QString text = lineEdit()->text();
    return text == shownText() ? QString() : text;
}

QString JorvDateEdit::refusal() const
{
    return refusalOf(typedText());
}

QString JorvDateEdit::refusalOf(const QString& typed) const
{
    if (typed.isEmpty())
        return QString();
    const QDate day = dayOf(typed);
    const QString format = displayFormat();
    if (!day.isValid())
        return tr("<b>%1</b> ist kein gültiges Datum (Tag.Monat.Jahr, zum Beispiel 14.03.2012).")
            .arg(typed.toHtmlEscaped());
    if (day < minimumDate())
        return tr("Der <b>%1</b> liegt vor dem %2 und ist hier nicht möglich.")
            .arg(day.toString(format), minimumDate().toString(format));
    if (day > maximumDate())
        return tr("Der <b>%1</b> liegt nach dem %2 und ist hier nicht möglich.")
            .arg(day.toString(format), maximumDate().toString(format));
    return QString();
}

bool JorvDateEdit::showsRefusal() const
{
    const QString typed = typedText();
    if (refusalOf(typed).isEmpty())
        return false;
    // While the user is still typing, only a whole date is refused at once.
    return isWhole(typed) || window()->focusWidget() != this;
}

QString JorvDateEdit::correctionHint() const
{
    return tr("Bitte korrigieren Sie das Datum; mit Esc bleibt es beim %1.").arg(date().toString(displayFormat()));
}

void JorvDateEdit::warn(const QString& text)
{
    UserPrompt prompt;
    prompt.title = window()->windowTitle().isEmpty() ? tr("Datum") : window()->windowTitle();
    prompt.text = text;
    prompt.icon = QMessageBox::Warning;
    prompt.parent = this;
    askUser(prompt);
}

void JorvDateEdit::dropTyped()
{
    if (lineEdit()->text() == shownText())
        return;
    // Shows the date's text again.
    setDate(date());
    update();
}

bool JorvDateEdit::finishTyping(const QString& fieldName)
{
    if (takeTyped())
        return true;
    QString name = fieldName.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    warn(tr("Im Feld <b>%1</b> steht kein Datum, das gespeichert werden kann:").arg(name.toHtmlEscaped())
         + QStringLiteral("<br>") + refusal() + QStringLiteral("<br>") + correctionHint());
    setFocus(Qt::OtherFocusReason);
    return false;
}

bool JorvDateEdit::takeTyped()
{
    const QString typed = typedText();
    if (typed.isEmpty())
        return true;
    if (!refusalOf(typed).isEmpty()) {
        update();
        return false;
    }
    setDate(dayOf(typed));
    // The cursor after the year, heard by the date edit, whose current
    // section becomes the year: Tab then goes on to the next field.
    lineEdit()->setCursorPosition(0);
    lineEdit()->setCursorPosition(lineEdit()->text().size());
    update();
    return true;
}

void JorvDateEdit::takeOrTell()
{
    if (!takeTyped())
        tellRefusal();
}

void JorvDateEdit::tellRefusal()
{
    // Said at once beside the field, in a tip that takes neither keys nor
    // clicks.
    if (showsRefusal() && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), refusal(), this);
}

void JorvDateEdit::showTyped(const QString& text)
{
    // Unheard by the date edit's own handling of the text, which would put
    // the date's text back as soon as the cursor leaves its day.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(text);
    lineEdit()->setCursorPosition(text.size());
    update();
}

bool JorvDateEdit::typeAtEnd(QChar c)
{
    const QString typed = typedText();
    if (typed.isEmpty()) {
        // A point on the date shown moves on to its next section, as in
        // every date edit.
        if (!isDigit(c))
            return false;
        showTyped(QString(c));
        return true;
    }
    QLineEdit* line = lineEdit();
    if (line->hasSelectedText() || line->cursorPosition() != typed.size())
        return false;
    // A digit after a whole date starts a new one.
    if (isDigit(c) && isWhole(typed)) {
        showTyped(QString(c));
        return true;
    }
    QString next = typed;
    // A day or month of two digits is whole: a further digit starts the next
    // part, as "14032012" typed without points.
    if (isDigit(c) && !fits(next, c) && fits(next, QLatin1Char('.')))
        next += QLatin1Char('.');
    if (fits(next, c))
        next += isDigit(c) ? c : QLatin1Char('.');
    if (next != typed) {
        showTyped(next);
        if (isDigit(c) && isWhole(next))
            takeOrTell();
    }
    return true;
}

void JorvDateEdit::editTyped(QKeyEvent* event)
{
    const QString before = lineEdit()->text();
    {
        // As in a line edit, checked by validate().
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->event(event);
    }
    const QString after = lineEdit()->text();
    if (after.isEmpty()) {
        dropTyped();
        return;
    }
    update();
    const QString text = event->text();
    if (after != before && text.size() == 1 && isDigit(text.at(0)) && isWhole(after))
        takeOrTell();
}

QValidator::State JorvDateEdit::validate(QString& input, int& pos) const
{
    if (input == shownText())
        return QDateEdit::validate(input, pos);
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    return typedForm().match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
}

void JorvDateEdit::fixup(QString&) const
{
}

void JorvDateEdit::stepBy(int steps)
{
    dropTyped();
    QDateEdit::stepBy(steps);
}

bool JorvDateEdit::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && showsRefusal()) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), refusal(), this);
        return true;
    }
    return QDateEdit::event(event);
}

bool JorvDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && isMouseEvent(event) && !typedText().isEmpty()) {
        // A click or a drag places the cursor or selects in the typed text,
        // unheard by the date edit's own handling of the text.
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->event(event);
        return true;
    }
    return QDateEdit::eventFilter(watched, event);
}

bool JorvDateEdit::focusNextPrevChild(bool next)
{
    const QString typed = typedText();
    if (typed.isEmpty())
        return QDateEdit::focusNextPrevChild(next);
    // Tab after a day or a month goes on to the next part; otherwise the
    // focus leaves the field (focusOutEvent takes or refuses the text).
    if (next && fits(typed, QLatin1Char('.'))) {
        showTyped(typed + QLatin1Char('.'));
        return true;
    }
    return QAbstractSpinBox::focusNextPrevChild(next);
}

void JorvDateEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = typedText();
    switch (event->key()) {
    case Qt::Key_Escape:
        if (typed.isEmpty())
            break;
        dropTyped();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A date taken lets Return go on as in every field; refused text
        // keeps the focus here.
        if (typed.isEmpty() || takeTyped())
            break;
        warn(refusal() + QStringLiteral("<br>") + correctionHint());
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Steps from the date shown (stepBy).
        break;
    default: {
        const QString text = event->text();
        const QChar c = text.size() == 1 ? text.at(0) : QChar();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (isDigit(c) || isSeparator(c)) && typeAtEnd(c)) {
            event->accept();
            return;
        }
        if (!typed.isEmpty() || isEditingKey(event)) {
            editTyped(event);
            return;
        }
        break;
    }
    }
    QDateEdit::keyPressEvent(event);
}

void JorvDateEdit::keepTyped(const std::function<void()>& handling, bool selected)
{
    const QString typed = typedText();
    if (typed.isEmpty()) {
        handling();
        return;
    }
    const QSignalBlocker quiet(lineEdit());
    const int cursor = lineEdit()->cursorPosition();
    handling();
    if (lineEdit()->text() != typed) {
        lineEdit()->setText(typed);
        lineEdit()->setCursorPosition(cursor);
    }
    if (selected)
        lineEdit()->selectAll();
}

void JorvDateEdit::focusInEvent(QFocusEvent* event)
{
    // Coming back by Tab, what is typed replaces the text, as in any field.
    const bool byTab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    keepTyped([this, event] { QDateEdit::focusInEvent(event); }, byTab);
}

void JorvDateEdit::focusOutEvent(QFocusEvent* event)
{
    // Leaving the field takes a whole date typed and keeps any other text,
    // refused. The calendar or a menu opening, or another window coming to
    // the front, leaves the text as it is.
    const bool leaving = event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
    if (leaving)
        takeTyped();
    keepTyped([this, event] { QDateEdit::focusOutEvent(event); }, false);
    if (leaving)
        tellRefusal();
}

void JorvDateEdit::contextMenuEvent(QContextMenuEvent* event)
{
    {
        // The menu's cut, paste and delete edit the text as the keys do.
        const QSignalBlocker quiet(lineEdit());
        QDateEdit::contextMenuEvent(event);
    }
    if (lineEdit()->text().isEmpty())
        dropTyped();
    update();
}

void JorvDateEdit::paintEvent(QPaintEvent* event)
{
    QDateEdit::paintEvent(event);
    if (!showsRefusal())
        return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(Qt::red), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}
