/*
 * Routes each request for a print dialog to a replaceable handler kept in one function-local
 * static. That handler starts out empty, and askPrintDialog() then falls back to
 * standardPrintDialog(). The fallback asks userDesktopPresent() before it opens its modal dialog,
 * and answers false where nobody could close it.
 */
#include "printdialogseam.h"

#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace {

PrintDialogHandler& currentHandler()
{
    static PrintDialogHandler handler;
    return handler;
}

} // namespace

bool userDesktopPresent()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

bool standardPrintDialog(QPrinter* printer, QWidget* parent, const QString& title)
{
    if (!printer || !userDesktopPresent()) {
        qDebug("standardPrintDialog: no desktop, printing cancelled");
        return false;
    }
    QPrintDialog dialog(printer, parent);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

bool askPrintDialog(QPrinter* printer, QWidget* parent, const QString& title)
{
    // A copy, so that a handler which installs another during the call does not destroy itself
    // while it runs.
    const PrintDialogHandler handler = currentHandler();
    return handler ? handler(printer, parent, title) : standardPrintDialog(printer, parent, title);
}

PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler)
{
    PrintDialogHandler previous = currentHandler();
    currentHandler() = std::move(handler);
    return previous;
}
