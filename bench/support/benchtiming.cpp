/*
 * Measures wall time, processor time and memory for the benchmark programs, and handles their
 * messages and size arguments. The repeated measurements all go through timed(), which runs a
 * piece of work once; best() keeps the smallest time, while medianOf() and mediansInTurn() collect
 * the times and pass them to median(). Memory figures come from getrusage and from the Linux files
 * under /proc/self. No state is kept here between calls.
 */
#include "benchtiming.h"

#include <QFile>
#include <QString>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Call it before the application object is created, since Qt picks its platform plugin then. A
// variable set to nothing counts as unset.
void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

// Hands ok back, so that calls can be chained in a condition and the first failing step is the one
// printed.
bool check(bool ok, const char* what)
{
    if (!ok)
        fprintf(stderr, "failed: %s\n", what);
    return ok;
}

QList<int> sizesFromArguments(int argc, char** argv, const QList<int>& defaults)
{
    QList<int> sizes;
    // atoi turns text that is no number into 0, and that 0 stays in the list as a size.
    for (int i = 1; i < argc; ++i)
        sizes << atoi(argv[i]);
    return sizes.isEmpty() ? defaults : sizes;
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes.
    return usage.ru_maxrss / 1024;
}

namespace {

// A line of /proc/self/status in megabytes ("VmRSS:  123456 kB"); -1 where
// there is none.
long statusMegabytes(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a key from matching a longer one that starts the same way.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong() / 1024;
    }
    return -1;
}

} // namespace

long residentMegabytes()
{
    return statusMegabytes("VmRSS");
}

void resetPeakMemory()
{
    // Linux resets the peak resident size on this request.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

long peakMegabytesSinceReset()
{
    const long peak = statusMegabytes("VmHWM");
    return peak >= 0 ? peak : peakMegabytes();
}

qint64 processorMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed apart: 1.6 s user and 2.7 s system give 3000 + 1300 =
    // 4300 ms.
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

namespace {

double timed(const std::function<void()>& run)
{
    QElapsedTimer timer;
    timer.start();
    run();
    return ms(timer);
}

} // namespace

double best(int repeats, const std::function<void()>& work)
{
    double fastest = 1e300;
    for (int i = 0; i < repeats; ++i)
        fastest = std::min(fastest, timed(work));
    return fastest;
}

// Takes a copy, so sorting leaves the caller's order alone. For 4, 1, 3, 2 it returns index 2 of
// the sorted values, 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double medianOf(int rounds, const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(timed(run));
    return median(times);
}

std::vector<double> mediansInTurn(int rounds, const std::vector<std::function<void()>>& runs)
{
    std::vector<std::vector<double>> times(runs.size());
    for (int i = 0; i < rounds; ++i) {
        // Taking turns spreads a slow spell of the machine over all the runs instead of one.
        for (size_t r = 0; r < runs.size(); ++r)
            times[r].push_back(timed(runs[r]));
    }
    std::vector<double> medians;
    for (const std::vector<double>& run : times)
        medians.push_back(median(run));
    return medians;
}

} // namespace bench
