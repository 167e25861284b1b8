/*
 * Shows the refusal of a typed input and finds out whether the field can be brought before the
 * user. The drawing and tip functions work on the field alone. canShowField and bringFieldIntoView
 * both walk up the parents from the field to the widget dialogOf finds; the first only asks, the
 * second switches pages and scrolls. No state is kept here between calls.
 */
#include "inputrefusal.h"

#include "core/usermessages.h"

#include <QHelpEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolTip>
#include <QWidget>

namespace {

// Whether the widget stands for the dialog of the fields within it: a
// window, or the widget a sub-window holds (which the sub-window hides
// while it is minimized).
bool isDialog(const QWidget* widget)
{
    return widget->isWindow() || qobject_cast<const QMdiSubWindow*>(widget->parentWidget());
}

// The walk starts at the field, which may thus be its own dialog, and it ends at the latest at the
// topmost parent, since a widget without a parent is a window.
const QWidget* dialogOf(const QWidget* field)
{
    const QWidget* widget = field;
    while (!isDialog(widget))
        widget = widget->parentWidget();
    return widget;
}

// Whether the widget is a page of a stack that can be brought to the front.
bool isPageToShow(const QWidget* page)
{
    const auto* stack = qobject_cast<const QStackedWidget*>(page->parentWidget());
    if (!stack)
        return false;
    // A QTabWidget keeps its pages in a stacked widget of its own, so the tab widget is the page's
    // grandparent. A stack without one has no tabs that could block the page.
    const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget());
    if (!tabs)
        return true;
    const int index = tabs->indexOf(const_cast<QWidget*>(page));
    return index >= 0 && tabs->isTabVisible(index) && tabs->isTabEnabled(index);
}

} // namespace

void paintRefusalFrame(QWidget* widget)
{
    QPainter painter(widget);
    painter.setPen(QPen(QColor(Qt::red), 2));
    // The pen is 2 wide and centred on the line, so the inset of 1 keeps it inside: on a 100 by 20
    // widget the line runs from (1,1) to (99,19) and the red reaches just to the edge.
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
    // Asked for only once the event is known to be a tool-tip event, as event handlers pass
    // everything through here.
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

bool canShowField(const QWidget* field)
{
    const QWidget* dialog = dialogOf(field);
    // isEnabledTo leaves out the dialog's own state, so a dialog switched off for a while doesn't
    // make its fields uncorrectable.
    if (field != dialog && !field->isEnabledTo(dialog))
        return false;
    for (const QWidget* widget = field; widget != dialog; widget = widget->parentWidget()) {
        // isHidden() tells whether this widget itself is hidden, not whether an ancestor is. Pages
        // behind the front one are hidden by their stack, hence the second question.
        if (widget->isHidden() && !isPageToShow(widget))
            return false;
    }
    return true;
}

void bringFieldIntoView(QWidget* field)
{
    const QWidget* dialog = dialogOf(field);
    for (QWidget* page = field; page != dialog; page = page->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        if (!stack)
            continue;
        // Switched through the tab widget, so that its tab bar follows the page.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
            tabs->setCurrentWidget(page);
        else
            stack->setCurrentWidget(page);
    }
    // Scrolling comes after the page switches, from the innermost scroll area outwards, so nested
    // areas each bring the field into view.
    for (QWidget* area = field->parentWidget(); area && area != dialog; area = area->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(area))
            scroll->ensureWidgetVisible(field);
    }
}

QString fieldNameOf(const QString& label)
{
    QString name = label.trimmed();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

// m_event may point at the object's own m_standIn, which is why copying is ruled out; otherwise it
// points at the caller's event, which must outlive this object.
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
