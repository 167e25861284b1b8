// How long the event loop of the test's thread was held from its events:
// a handler that waits for another program (a lock on a file, an opener
// that answers late) holds it for as long. Measured without the time the
// system kept the thread waiting for a processor, so that a loaded machine
// does not count as a waiting handler.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The time this thread has waited for a processor, in ms (the scheduler's
// count); 0 where the system does not tell it.
inline qint64 waitedForProcessorMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().split(' ');
    return fields.value(1).trimmed().toLongLong() / 1000000;
}

// The time a piece of work of this thread took, less the time the thread
// waited for a processor meanwhile.
class WorkClock
{
public:
    WorkClock() { restart(); }
    void restart()
    {
        clock.start();
        waitedFrom = waitedForProcessorMs();
    }
    qint64 elapsedMs() const { return clock.elapsed() - (waitedForProcessorMs() - waitedFrom); }

private:
    QElapsedTimer clock;
    qint64 waitedFrom = 0;
};

// The longest time the event loop was held from its events while this
// lives: from the first event it handled after waiting (or from now) until
// it went back to wait for the next ones, less the time the system kept the
// thread waiting for a processor meanwhile. Time the loop spent waiting for
// its events (a timer of 10 ms ticks) does not count, however late a busy
// machine wakes it.
class EventLoopHold : public QObject
{
public:
    EventLoopHold()
    {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (!waiting)
                held();
            waiting = true;
        });
        QCoreApplication::instance()->installEventFilter(this);
        connect(&timer, &QTimer::timeout, [] {});
        timer.start(10);
    }

    qint64 longestMs()
    {
        if (!waiting)
            held();
        return longest;
    }
    // All the times it was held, added up (the one under way so far).
    qint64 totalMs()
    {
        if (!waiting)
            held();
        return total;
    }

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        if (waiting) {
            waiting = false;
            clock.restart();
            counted = 0;
        }
        return false;
    }

private:
    // The hold under way lasted so far; counted once when the loop waits.
    void held()
    {
        const qint64 now = clock.elapsedMs();
        longest = std::max(longest, now);
        total += now - counted;
        counted = now;
    }

    QTimer timer;
    WorkClock clock;
    bool waiting = false;
    qint64 longest = 0;
    qint64 total = 0;
    qint64 counted = 0;
};
