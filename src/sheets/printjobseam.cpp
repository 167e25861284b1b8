/*
 * Sends print jobs to a replaceable handler, or to standardPrintJob() while that handler is empty,
 * as it is at the start. printJob() logs the job first, whichever of the two takes it. The
 * standard path sets up a QPrinter from the job and then lets the job's draw function paint on it.
 */
#include "printjobseam.h"

#include "printdialogseam.h"

#include <QDebug>
#include <QPrinter>

namespace {

PrintJobHandler& currentHandler()
{
    static PrintJobHandler handler;
    return handler;
}

} // namespace

void standardPrintJob(const PrintJob& job)
{
    if (!userDesktopPresent()) {
        qDebug("standardPrintJob: no desktop, '%s' not printed", qPrintable(job.description));
        return;
    }
    // Calling an empty std::function would throw std::bad_function_call.
    if (!job.draw)
        return;
    QPrinter printer(QPrinter::ScreenResolution);
    if (!job.printerName.isEmpty())
        printer.setPrinterName(job.printerName);
    printer.setPageSize(QPageSize(job.pageSize));
    printer.setPageOrientation(job.orientation);
    printer.setCopyCount(job.copies);
    job.draw(&printer);
}

void printJob(const PrintJob& job)
{
    qDebug("printJob: '%s' on '%s', %d copies", qPrintable(job.description), qPrintable(job.printerName),
           job.copies);
    const PrintJobHandler handler = currentHandler();
    if (handler)
        handler(job);
    else
        standardPrintJob(job);
}

PrintJobHandler setPrintJobHandler(PrintJobHandler handler)
{
    PrintJobHandler previous = currentHandler();
    currentHandler() = std::move(handler);
    return previous;
}
