// The one way the program prints without asking: a print job names the
// printer, the page size and orientation, the copies and what to draw, and
// goes to printJob(). The installed handler prints it; tests install their
// own handler that records the jobs, so that no test ever reaches a printer.
#pragma once

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>

class QPrinter;

struct PrintJob
{
    // Handed to the printing system unchanged; empty: its default printer.
    QString printerName;
    QPageSize::PageSizeId pageSize = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int copies = 1;
    // What is printed, for the log.
    QString description;
    // Paints every page on the printer set up as above.
    std::function<void(QPrinter*)> draw;
};

using PrintJobHandler = std::function<void(const PrintJob&)>;

// Prints the job through the installed handler.
void printJob(const PrintJob& job);

// Replaces the handler; returns the one installed before. An empty handler
// restores the standard one.
PrintJobHandler setPrintJobHandler(PrintJobHandler handler);

// The standard handler: a new printer at screen resolution, set up as the job
// says, handed to the job's drawing. Where nobody sits at the screen (see
// userDesktopPresent()) the job is only logged.
void standardPrintJob(const PrintJob& job);
