// Timing helpers of the benchmarks.
#pragma once

#include <QtGlobal>

#include <functional>

// Debug lines dropped, everything else to stderr.
void quietDebugMessages(QtMsgType type, const QMessageLogContext& context, const QString& text);
// The fastest of rounds runs, in milliseconds.
double bestOf(int rounds, const std::function<void()>& run);
