// What every benchmark program shares: timing, messages, sizes.
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <vector>

namespace bench {

// The offscreen platform unless the caller named one: benchmarks run headless.
void useOffscreenUnlessSet();
// Keeps debug lines out of the figures; warnings still show.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text);
bool check(bool ok, const char* what);
// The competition sizes named on the command line, else the defaults.
QList<int> sizesFromArguments(int argc, char** argv, const QList<int>& defaults = {100, 1000, 5000});

double ms(const QElapsedTimer& t);
// The peak resident memory of this process so far, in megabytes.
long peakMegabytes();
// The resident memory of this process now, in megabytes, and the peak since
// the last resetPeakMemory() (where the system cannot reset it: the peak
// of the whole run).
long residentMegabytes();
void resetPeakMemory();
long peakMegabytesSinceReset();
// The processor time of this process so far, user and system, in
// milliseconds: on a machine that others share, what the work took of it.
qint64 processorMs();
// The fastest of the runs of work, in milliseconds.
double best(int repeats, const std::function<void()>& work);
// The middle value (the upper one of an even count); 0 for none.
double median(std::vector<double> values);
// The median of rounds runs, in milliseconds.
double medianOf(int rounds, const std::function<void()>& run);
// The medians of rounds runs of each, one run of each in turn in every round,
// in milliseconds.
std::vector<double> mediansInTurn(int rounds, const std::vector<std::function<void()>>& runs);

} // namespace bench
