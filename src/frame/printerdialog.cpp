/*
 * Wraps a run of the system's print dialog in exec(): the printer is reset, the dialog runs, a
 * dialog that could not open is reported, and then page format and PDF file name are settled. The
 * dialog is made on the first run and kept for later ones.
 */
#include "printerdialog.h"

#include "core/usermessages.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// A print dialog refused faster than a user could: no printer installed.
const qint64 noPrinterMillis = 200;

} // namespace

PrinterDialog::PrinterDialog(QPrinter* printer, QWidget* parent) : m_printer(printer), m_parent(parent)
{
}

PrinterDialog::~PrinterDialog()
{
    delete m_dialog;
}

int PrinterDialog::exec()
{
    if (m_printer) {
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setCopyCount(1);
        m_printer->setFromTo(0, 0);
        m_printer->setOutputFileName(QString());
    }
    if (!m_dialog)
        m_dialog = m_printer ? new QPrintDialog(m_printer, m_parent) : new QPrintDialog(m_parent);
    if (!title.isEmpty())
        m_dialog->setWindowTitle(title);

    QElapsedTimer clock;
    clock.start();
    int result = runDialog(*m_dialog);
    // Without a printer from the caller the dialog has made its own. It is handed out by printer()
    // from here on and goes with the dialog in the destructor.
    m_printer = m_dialog->printer();
    // The clock covers the dialog alone: a refusal after 50 ms brings the warning, a cancel after
    // 2 s does not.
    if (result != QDialog::Accepted && clock.elapsed() < noPrinterMillis) {
        UserPrompt prompt;
        prompt.title = m_dialog->windowTitle();
        prompt.text = tr("Der Druckerdialog konnte nicht geöffnet werden.<br><br>Wahrscheinlich ist auf dem "
                         "Computer <b>kein oder kein Standarddrucker</b> eingerichtet.");
        prompt.icon = QMessageBox::Warning;
        askUser(prompt);
    }

    if (m_printer) {
        m_printer->setPageSize(QPageSize(QPageSize::A4));
        m_printer->setFullPage(false);
        m_printer->setCreator(QStringLiteral("Kavo"));
        // The name was empty before the run, so one that is set now comes from the dialog.
        if (!m_printer->outputFileName().isEmpty()) {
            m_printer->setOutputFormat(QPrinter::PdfFormat);
            qDebug("PrintDialog: setting outputformat to PDF");
            UserPrompt prompt;
            prompt.kind = UserPrompt::SaveFile;
            prompt.title = QStringLiteral("Export to PDF");
            prompt.directory = m_printer->outputFileName();
            prompt.filter = QStringLiteral("*.pdf");
            prompt.parent = m_parent;
            QString name = askUser(prompt).path;
            // No name counts as a cancel, even after the print dialog itself was accepted.
            if (name.isEmpty())
                return 0;
            // "list" becomes "list.pdf", while "list.txt" stays as typed.
            if (QFileInfo(name).suffix().isEmpty())
                name += QStringLiteral(".pdf");
            m_printer->setOutputFileName(name);
        }
    }
    return result == QDialog::Accepted ? 1 : 0;
}
