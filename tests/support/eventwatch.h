// Events seen as they happen, for checks that decide by what a program did
// rather than by how long it took: EventWatch tells each event of a kind as
// it reaches an object (a timer's tick as it reaches the timer, a widget
// hidden), before the object handles it; activeTimer() finds the one timer
// of an object that runs; runQueued() runs what the event loop holds now;
// runPastTimers() runs it until the timers due within a time have ticked.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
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

// Runs what the event loop holds now, and what that queues in its turn
// (posted events, queued calls, zero timers, deleteLater), until a round
// queues nothing new; a timer set for a later moment is not waited for.
// A check that something did not happen decides after this, so that the
// step it watches had its chance however slow the machine is. Returns the
// rounds it took; 0 when the queue never settled within the given rounds.
inline int runQueued(int rounds = 1000)
{
    class Queued : public QObject
    {
    public:
        bool marked = false;
        int others = 0;

    protected:
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (object == this && event->type() == QEvent::User)
                marked = true;
            else if (event->type() == QEvent::MetaCall || event->type() == QEvent::DeferredDelete
                     || event->type() >= QEvent::User)
                ++others;
            return false;
        }
    } queue;
    QCoreApplication::instance()->installEventFilter(&queue);
    for (int round = 1; round <= rounds; ++round) {
        queue.marked = false;
        queue.others = 0;
        QCoreApplication::postEvent(&queue, new QEvent(QEvent::User), Qt::LowEventPriority);
        while (!queue.marked) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (queue.others == 0) {
            QCoreApplication::instance()->removeEventFilter(&queue);
            return round;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&queue);
    return 0;
}

// Runs what the event loop holds now, then the loop until a timer of ms
// started then has ticked, and then what that queued: every timer started
// before it, to tick within ms (a coarse one may tick a twentieth of its
// time late), has ticked first and done its step. For a check that a step
// a timer of the program would take did not happen, where that timer
// cannot be watched itself. Returns 0 when what was queued never settled.
inline int runPastTimers(int ms)
{
    if (!runQueued())
        return 0;
    QEventLoop loop;
    QTimer past;
    past.setSingleShot(true);
    past.setTimerType(Qt::PreciseTimer);
    QObject::connect(&past, &QTimer::timeout, &loop, &QEventLoop::quit);
    past.start(ms + ms / 20 + 1);
    loop.exec();
    return runQueued();
}
