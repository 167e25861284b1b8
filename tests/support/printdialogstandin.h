// Stands in for the print dialog while it lives, for the tests of the
// subsystems that print: it accepts by turning the printer into a PDF
// printer writing a new file in the test's working folder, or it cancels.
// Header only, as the shared test support does not link the printing code.
#pragma once

#include "sheets/printdialogseam.h"
#include "testsupport.h"

#include <QPrinter>
#include <QStringList>

class PrintDialogStandIn
{
public:
    explicit PrintDialogStandIn(bool accept = true)
    {
        previous = setPrintDialogHandler([this, accept](QPrinter* printer, QWidget*, const QString& title) {
            ++calls;
            titles << title;
            if (!accept)
                return false;
            const QString file = tempFilePath(QStringLiteral("print.pdf"));
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(file);
            files << file;
            return true;
        });
    }
    ~PrintDialogStandIn() { setPrintDialogHandler(previous); }
    PrintDialogStandIn(const PrintDialogStandIn&) = delete;
    PrintDialogStandIn& operator=(const PrintDialogStandIn&) = delete;

    int calls = 0;
    QStringList files;  // the PDF files of the accepted dialogs
    QStringList titles; // the window title asked for by each call

private:
    PrintDialogHandler previous;
};
