// Runs the system's print dialog for a printer the caller owns. Before it the
// printer is reset (native output, A4, one copy, no page range, no file);
// after it the printer is always A4, not full page, creator "Kavo". A dialog
// that was refused within 200 ms means that no printer is installed and is
// reported with a warning. A print-to-file choice becomes a PDF export whose
// file name the user confirms in a save dialog (".pdf" appended to a name
// without suffix). The dialog runs through runDialog(), the messages through
// askUser().
#pragma once

#include <QObject>
#include <QString>

class QPrintDialog;
class QPrinter;
class QWidget;

class PrinterDialog : public QObject
{
    Q_OBJECT

public:
    PrinterDialog(QPrinter* printer, QWidget* parent);
    ~PrinterDialog() override;

    // 1 when the user confirmed and, for a file output, chose a file name;
    // otherwise 0.
    int exec();

    QPrinter* printer() const { return m_printer; }

    // Window title of the print dialog when not empty.
    QString title;

private:
    QPrinter* m_printer;
    QWidget* m_parent;
    QPrintDialog* m_dialog = nullptr;
};
