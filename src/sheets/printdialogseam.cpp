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

// The offscreen and minimal platforms have a screen object but nobody who
// could answer a dialog on it.
bool haveDesktop()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || !QGuiApplication::primaryScreen())
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

bool standardPrintDialog(QPrinter* printer, QWidget* parent)
{
    if (!printer || !haveDesktop()) {
        qDebug("standardPrintDialog: no desktop, printing cancelled");
        return false;
    }
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

bool askPrintDialog(QPrinter* printer, QWidget* parent)
{
    const PrintDialogHandler handler = currentHandler();
    return handler ? handler(printer, parent) : standardPrintDialog(printer, parent);
}

PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler)
{
    PrintDialogHandler previous = currentHandler();
    currentHandler() = std::move(handler);
    return previous;
}
