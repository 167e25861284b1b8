#include "inputrefusal.h"

#include "core/usermessages.h"

#include <QHelpEvent>
#include <QMessageBox>
#include <QPainter>
#include <QToolTip>
#include <QWidget>

void paintRefusalFrame(QWidget* widget)
{
    QPainter painter(widget);
    painter.setPen(QPen(QColor(Qt::red), 2));
    painter.drawRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1));
}

void showRefusalTip(QWidget* field, const QString& refusal)
{
    QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), refusal, field);
}

bool showRefusalToolTip(QWidget* field, QEvent* event, const std::function<QString()>& shown)
{
    if (event->type() != QEvent::ToolTip)
        return false;
    const QString refusal = shown();
    if (refusal.isEmpty())
        return false;
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), refusal, field);
    return true;
}

void warnAboutInput(QWidget* field, const QString& text, const QString& fallbackTitle)
{
    const QString title = field->window()->windowTitle();
    UserPrompt prompt;
    prompt.title = title.isEmpty() ? fallbackTitle : title;
    prompt.text = text;
    prompt.icon = QMessageBox::Warning;
    prompt.parent = field;
    askUser(prompt);
}

QString fieldNameOf(const QString& label)
{
    QString name = label.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

TakenFocusIn::TakenFocusIn(const QWidget* field, QFocusEvent* event)
    : m_standIn(event->type(), Qt::OtherFocusReason), m_event(event)
{
    // A real focus-in comes after the field was given the focus.
    if (!field->hasFocus() && event->reason() != Qt::OtherFocusReason)
        m_event = &m_standIn;
}

Qt::FocusReason TakenFocusIn::reason() const
{
    return m_event->reason();
}
