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
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

// Where the scheduler tells the time this thread waited for a processor; a
// test of the measure names a file of its own.
inline QString& schedulerStatisticsPath()
{
    static QString path = QStringLiteral("/proc/thread-self/schedstat");
    return path;
}

// The time this thread has waited for a processor, in ms (the scheduler's
// count); -1 where the system does not tell it. why, when given, says why.
inline qint64 waitedForProcessorMs(QString* why = nullptr)
{
    QFile stat(schedulerStatisticsPath());
    if (!stat.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("%1 cannot be read: %2").arg(stat.fileName(), stat.errorString());
        return -1;
    }
    // Three numbers: time on a processor, time waited for one (both in ns),
    // and time slices.
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    bool number = fields.size() >= 3;
    const qint64 waited = number ? fields.at(1).toLongLong(&number) : 0;
    if (!number || waited < 0) {
        if (why)
            *why = QStringLiteral("%1 holds no time waited for a processor").arg(stat.fileName());
        return -1;
    }
    return waited / 1000000;
}

// Why the time a thread waited for a processor cannot be told here; empty
// where it can. Without it a held event loop would be measured in wall
// time, which a loaded machine stretches.
inline QString whyNoProcessorWait()
{
    QString why;
    waitedForProcessorMs(&why);
    return why;
}

// How a measure made where the waited time cannot be told fails the test:
// as a failed check of the test (a test of the measure records it instead).
inline std::function<void(const QString&)>& measureFailure()
{
    static std::function<void(const QString&)> fail = [](const QString& why) {
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    };
    return fail;
}

// At the start of a test that measures with WorkClock or EventLoopHold: the
// test is skipped, with the reason, where the measure cannot be made.
#define SKIP_WITHOUT_PROCESSOR_WAIT()                                                 \
    do {                                                                              \
        const QString whyNoWait_ = whyNoProcessorWait();                              \
        if (!whyNoWait_.isEmpty())                                                    \
            QSKIP(qPrintable(QStringLiteral("no held time measured: ") + whyNoWait_)); \
    } while (false)

// The time a piece of work of this thread took, less the time the thread
// waited for a processor meanwhile. Made where that time cannot be told (a
// test that did not skip for it) the test fails: it is never measured in
// wall time instead.
class WorkClock
{
public:
    WorkClock()
    {
        QString why;
        if (waitedForProcessorMs(&why) < 0)
            measureFailure()(QStringLiteral("no held time measured (SKIP_WITHOUT_PROCESSOR_WAIT at the start of "
                                            "the test skips it): ")
                             + why);
        restart();
    }
    void restart()
    {
        clock.start();
        waitedFrom = std::max<qint64>(waitedForProcessorMs(), 0);
    }
    qint64 elapsedMs() const
    {
        return clock.elapsed() - std::max<qint64>(waitedForProcessorMs() - waitedFrom, 0);
    }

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
