// Timing helpers of the benchmarks.
#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>

// Debug lines dropped, everything else to stderr.
void quietDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& text);
// The fastest of rounds runs, in milliseconds.
double bestOf(int rounds, const std::function<void()>& run);
// The median of rounds runs, in milliseconds.
double medianOf(int rounds, const std::function<void()>& run);
// The medians of rounds runs of each of two, run in turn, in milliseconds.
std::pair<double, double> mediansInTurn(int rounds, const std::function<void()>& first,
                                        const std::function<void()>& second);
