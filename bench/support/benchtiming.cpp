#include "benchtiming.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>

void quietDebugMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

double bestOf(int rounds, const std::function<void()>& run)
{
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        fastest = std::min(fastest, double(timer.nsecsElapsed()) / 1e6);
    }
    return fastest;
}
