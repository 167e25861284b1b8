// The one way the program asks the user to set up a printer.
//
// Every print job that needs the system print dialog goes through
// askPrintDialog(). The installed handler shows it; tests install their own
// handler (a PDF file instead of a printer, or a cancel) so that no test
// ever waits for a modal window.
#pragma once

#include <QString>

#include <functional>

class QPrinter;
class QWidget;

// Answers true when the printer was set up and printing may go on. The title
// is the dialog's window title (empty: the toolkit's own).
using PrintDialogHandler = std::function<bool(QPrinter* printer, QWidget* parent, const QString& title)>;

// Shows the print dialog for the printer through the installed handler.
bool askPrintDialog(QPrinter* printer, QWidget* parent = nullptr, const QString& title = QString());

// Replaces the handler; returns the one that was installed before.
// An empty handler restores the standard one.
PrintDialogHandler setPrintDialogHandler(PrintDialogHandler handler);

// The standard handler: Qt's modal print dialog. Without a widget
// application or without a real screen it answers cancelled.
bool standardPrintDialog(QPrinter* printer, QWidget* parent, const QString& title = QString());

// Whether somebody could sit at the screen: a widget application on a
// platform other than offscreen or minimal (which have a screen object but
// no user).
bool userDesktopPresent();
