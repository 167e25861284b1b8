#include "jorvdateedit.h"

#include "core/usermessages.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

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

} // namespace

JorvDateEdit::JorvDateEdit(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QLatin1String(formFormat));
}

JorvDateEdit::JorvDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QLatin1String(formFormat));
}

JorvDateEdit::~JorvDateEdit() = default;

QValidator::State JorvDateEdit::validate(QString& input, int& pos) const
{
    if (m_typing && input == m_typed)
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void JorvDateEdit::stepBy(int steps)
{
    if (m_typing)
        dropTyped();
    QDateEdit::stepBy(steps);
}

bool JorvDateEdit::fits(QChar c) const
{
    const QStringList parts = m_typed.split(QLatin1Char('.'));
    const QString& last = parts.last();
    if (isDigit(c))
        return last.size() < partLength[parts.size() - 1];
    return isSeparator(c) && !last.isEmpty() && parts.size() < 3;
}

void JorvDateEdit::showTyped()
{
    // Unheard by the date edit's own handling of the text, which would put
    // the last date back as soon as the cursor leaves its day.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->setText(m_typed);
    lineEdit()->setCursorPosition(m_typed.size());
}

void JorvDateEdit::dropTyped()
{
    m_typing = false;
    m_typed.clear();
    // Shows the date in the display format again.
    setDate(date());
}

bool JorvDateEdit::takeTyped()
{
    const QString typed = m_typed;
    dropTyped();
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    const QRegularExpressionMatch parts = form.match(typed);
    const QDate day = parts.hasMatch()
                          ? QDate(parts.captured(3).toInt(), parts.captured(2).toInt(), parts.captured(1).toInt())
                          : QDate();
    const QString format = displayFormat();
    if (!day.isValid()) {
        refuse(noDateText(typed));
        return false;
    }
    if (day < minimumDate()) {
        refuse(tr("Der <b>%1</b> liegt vor dem %2 und ist hier nicht möglich.")
                   .arg(day.toString(format), minimumDate().toString(format)));
        return false;
    }
    if (day > maximumDate()) {
        refuse(tr("Der <b>%1</b> liegt nach dem %2 und ist hier nicht möglich.")
                   .arg(day.toString(format), maximumDate().toString(format)));
        return false;
    }
    setDate(day);
    return true;
}

QString JorvDateEdit::noDateText(const QString& typed)
{
    return tr("<b>%1</b> ist kein gültiges Datum (Tag.Monat.Jahr, zum Beispiel 14.03.2012).")
        .arg(typed.toHtmlEscaped());
}

void JorvDateEdit::refuse(const QString& text)
{
    UserPrompt prompt;
    prompt.title = window()->windowTitle().isEmpty() ? tr("Datum") : window()->windowTitle();
    prompt.text = text + QStringLiteral("<br>") + tr("Es bleibt beim %1.").arg(date().toString(displayFormat()));
    prompt.icon = QMessageBox::Warning;
    prompt.parent = this;
    askUser(prompt);
}

void JorvDateEdit::keyPressEvent(QKeyEvent* event)
{
    // Someone else showed a date meanwhile (a record loaded, a calendar
    // pick of the same day): the typing is over.
    if (m_typing && lineEdit()->text() != m_typed) {
        m_typing = false;
        m_typed.clear();
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QChar c = text.size() == 1 ? text.at(0) : QChar();
    if (plain && (isDigit(c) || (m_typing && isSeparator(c)))) {
        if (!m_typing) {
            m_typing = true;
            m_typed.clear();
        }
        // A day or month of two digits is whole: a further digit starts the
        // next part, as "14032012" typed without points.
        if (!fits(c) && isDigit(c) && fits(QLatin1Char('.')))
            m_typed += QLatin1Char('.');
        if (fits(c))
            m_typed += isDigit(c) ? c : QLatin1Char('.');
        showTyped();
        if (m_typed.count(QLatin1Char('.')) == 2 && m_typed.size() - m_typed.lastIndexOf(QLatin1Char('.')) - 1 == 4)
            takeTyped();
        event->accept();
        return;
    }
    if (!m_typing) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
        m_typed.chop(1);
        if (m_typed.isEmpty())
            dropTyped();
        else
            showTyped();
        event->accept();
        return;
    case Qt::Key_Escape:
        dropTyped();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A refused date keeps the focus here; a taken one lets Return go on
        // as it does in every field.
        if (!takeTyped()) {
            event->accept();
            return;
        }
        break;
    default:
        // Other characters do not belong in a date.
        if (!text.isEmpty() && text.at(0).isPrint() && plain) {
            event->accept();
            return;
        }
        dropTyped();
        break;
    }
    QDateEdit::keyPressEvent(event);
}

void JorvDateEdit::focusOutEvent(QFocusEvent* event)
{
    // A whole date was taken with its fourth digit of the year: what is
    // still typed is incomplete. It is refused once the focus has moved on
    // (a box now would take the focus in the middle of its move); a menu
    // or the calendar opening only drops it.
    if (m_typing) {
        const QString typed = m_typed;
        dropTyped();
        if (event->reason() != Qt::PopupFocusReason) {
            QTimer::singleShot(0, this, [this, typed] {
                refuse(noDateText(typed));
            });
        }
    }
    QDateEdit::focusOutEvent(event);
}
