// Events seen as they happen, for checks that decide by what a program did
// rather than by how long it took: EventWatch tells each event of a kind as
// it reaches an object (a timer's tick as it reaches the timer, a widget
// hidden), before the object handles it; activeTimer() finds the one timer
// of an object that runs.
#pragma once

#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

class EventWatch : public QObject
{
public:
    EventWatch(QObject* object, QEvent::Type type, std::function<void()> told) : type(type), told(std::move(told))
    {
        object->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == type)
            told();
        return false;
    }

private:
    QEvent::Type type;
    std::function<void()> told;
};

// The one timer among the object's own children that runs now; none when
// none or more than one does.
inline QTimer* activeTimer(const QObject& object)
{
    QTimer* found = nullptr;
    for (QTimer* timer : object.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!timer->isActive())
            continue;
        if (found)
            return nullptr;
        found = timer;
    }
    return found;
}
