#include "tabstops.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace {

// Gives every button of the group its stop back as soon as Qt took it,
// that is as one of them gets the keyboard.
class EachButtonAStop : public QObject
{
public:
    explicit EachButtonAStop(QButtonGroup* group) : QObject(group), group(group) {}

    void watchButtons()
    {
        for (QAbstractButton* button : group->buttons()) {
            button->removeEventFilter(this);
            button->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || handling)
            return QObject::eventFilter(watched, event);
        // The button takes the keyboard as it would, then every button of
        // the group is a stop again.
        handling = true;
        watched->event(event);
        handling = false;
        for (QAbstractButton* button : group->buttons())
            button->setFocusPolicy(Qt::FocusPolicy(button->focusPolicy() | Qt::TabFocus));
        return true;
    }

private:
    QButtonGroup* group;
    bool handling = false;
};

// The widget where it takes the keyboard itself; else the widgets it holds
// that take it (none inside another of them), in the order Tab reaches
// them now.
QList<QWidget*> stopsOf(QWidget* widget)
{
    if (widget->focusPolicy() != Qt::NoFocus)
        return {widget};
    QList<QWidget*> held;
    for (QWidget* next = widget->nextInFocusChain(); next && next != widget; next = next->nextInFocusChain()) {
        if (!widget->isAncestorOf(next) || next->focusPolicy() == Qt::NoFocus || next->focusProxy())
            continue;
        const bool inside =
            std::any_of(held.cbegin(), held.cend(), [next](const QWidget* stop) { return stop->isAncestorOf(next); });
        if (!inside)
            held << next;
    }
    return held;
}

} // namespace

void setTabChain(const QList<QWidget*>& widgets)
{
    QWidget* before = nullptr;
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        for (QWidget* stop : stopsOf(widget)) {
            if (before)
                QWidget::setTabOrder(before, stop);
            before = stop;
        }
    }
}

void tabToEachButton(QButtonGroup* group)
{
    if (!group)
        return;
    EachButtonAStop* stops = nullptr;
    for (QObject* child : group->children()) {
        if (auto* watching = dynamic_cast<EachButtonAStop*>(child))
            stops = watching;
    }
    if (!stops)
        stops = new EachButtonAStop(group);
    stops->watchButtons();
}
