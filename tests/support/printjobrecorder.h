// Records every print job while it lives instead of printing it, for the
// tests of what the program prints by itself. A recorded job can still be
// drawn, for instance on a PageRecorder. Header only, as the shared test
// support does not link the printing code.
#pragma once

#include "sheets/printjobseam.h"

#include <QList>

class PrintJobRecorder
{
public:
    PrintJobRecorder()
    {
        previous = setPrintJobHandler([this](const PrintJob& job) { jobs.append(job); });
    }
    ~PrintJobRecorder() { setPrintJobHandler(previous); }
    PrintJobRecorder(const PrintJobRecorder&) = delete;
    PrintJobRecorder& operator=(const PrintJobRecorder&) = delete;

    QList<PrintJob> jobs;

private:
    PrintJobHandler previous;
};
