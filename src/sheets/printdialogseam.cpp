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

bool standardPrintDialog(QPrinter* printer, QWidget* parent, const QString& title)
{
    if (!printer || !haveDesktop()) {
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
    const PrintDialogHandler handler = currentHandler();
    return handler ? handler(printer, parent, title) : standardPrintDialog(printer, parent, title);
}

PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler)
{
    PrintDialogHandler previous = currentHandler();
    currentHandler() = std::move(handler);
    return previous;
}
