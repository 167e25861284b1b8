// Timing helpers of the benchmarks.
#pragma once

#include <QtGlobal>

#include <functional>
#include <vector>

// Debug lines dropped, everything else to stderr.
void quietDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& text);
// The fastest of rounds runs, in milliseconds.
double bestOf(int rounds, const std::function<void()>& run);
// The median of rounds runs, in milliseconds.
double medianOf(int rounds, const std::function<void()>& run);
// The medians of rounds runs of each, one run of each in turn in every round,
// in milliseconds.
std::vector<double> mediansInTurn(int rounds, const std::vector<std::function<void()>>& runs);
