/*
 * Runs PrinterDialog::exec() with a PromptRecorder in the user's place and checks the prompts and
 * the state of the printer. Answers are queued before exec(): either a plain result or a function
 * that gets the open dialog and can read or change its printer as a user would. The tests thus see
 * the printer at two moments, inside such a function as prepared for the dialog, and after exec()
 * as left for printing. Choosing a file in the print dialog leads to a second prompt, the save
 * dialog, whose answer is queued as well.
 */
#include "frame/printerdialog.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>
#include "testmain.h"

namespace tst_printerdialog {

namespace {

QPrinter* printerOf(QDialog& dialog)
{
    // The recorder passes a plain QDialog, so the cast is needed to reach the printer; it yields
    // null for another type of dialog.
    auto* print = qobject_cast<QPrintDialog*>(&dialog);
    return print ? print->printer() : nullptr;
}

// The dialog as a user who picks "print to file" with this name.
PromptRecorder::DialogAction choosePrintToFile(const QString& name)
{
    // The name is captured by copy because the function runs later, inside exec(), when the
    // reference passed here may no longer be valid.
    return [name](QDialog& dialog) {
        printerOf(dialog)->setOutputFileName(name);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestPrinterDialog : public QObject
{
    Q_OBJECT
private slots:
    void noPrinterWarning();
    void slowCancelIsPlain();
    void printerResetBefore();
    void setUpAfter();
    void printToFile_data();
    void printToFile();
    void dialogKeptForLaterCalls();
    void withoutPrinter();
};

void TestPrinterDialog::noPrinterWarning()
{
    PromptRecorder recorder;
    QPrinter printer;
    PrinterDialog dialog(&printer, nullptr);
    dialog.title = QStringLiteral("Startliste drucken");
    // Rejected without any delay, which is how a print dialog that could not open looks. Only the
    // speed separates this from slowCancelIsPlain().
    recorder.queueDialog(QDialog::Rejected);
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.dialogs[0].className, QStringLiteral("QPrintDialog"));
    QCOMPARE(recorder.dialogs[0].title, QStringLiteral("Startliste drucken"));
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& warning = recorder.prompts[0];
    QCOMPARE(warning.kind, UserPrompt::Message);
    QCOMPARE(warning.icon, int(QMessageBox::Warning));
    QCOMPARE(warning.buttons, int(QMessageBox::Ok));
    QCOMPARE(warning.title, QStringLiteral("Startliste drucken"));
    QCOMPARE(warning.text, QString::fromUtf8("Der Druckerdialog konnte nicht geöffnet werden.<br><br>Wahrscheinlich "
                                             "ist auf dem Computer <b>kein oder kein Standarddrucker</b> eingerichtet."));
    // The printer is still set up for A4.
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.creator(), QStringLiteral("Kavo"));
}

void TestPrinterDialog::slowCancelIsPlain()
{
    PromptRecorder recorder;
    QPrinter printer;
    PrinterDialog dialog(&printer, nullptr);
    recorder.queueDialog([](QDialog&) {
        // Keeps the dialog open for 250 ms before rejecting it, long enough to count as the user's
        // own cancel, so no warning may follow. A time limit raised above this in the dialog would
        // break the test.
        QTest::qWait(250);
        return int(QDialog::Rejected);
    });
    QCOMPARE(dialog.exec(), 0);
    QCOMPARE(recorder.dialogs.size(), 1);
    QVERIFY(recorder.prompts.isEmpty());
}

void TestPrinterDialog::printerResetBefore()
{
    PromptRecorder recorder;
    QPrinter printer;
    // These settings all differ from what is expected below, so a setting that was not reset shows
    // up in the string.
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setCopyCount(3);
    printer.setFromTo(2, 5);
    printer.setOutputFileName(tempFilePath(QStringLiteral("old.pdf")));
    PrinterDialog dialog(&printer, nullptr);
    QString seen;
    // The values have to be read while the dialog is open: the printer is set up again after it,
    // and a later look could not tell which step did the work.
    recorder.queueDialog([&seen](QDialog& d) {
        QPrinter* p = printerOf(d);
        seen = QStringLiteral("%1 %2 %3-%4 '%5'")
                   .arg(p->pageLayout().pageSize().key())
                   .arg(p->copyCount())
                   .arg(p->fromPage())
                   .arg(p->toPage())
                   .arg(p->outputFileName());
        return int(QDialog::Accepted);
    });
    QCOMPARE(dialog.exec(), 1);
    // A page range of 0-0 is QPrinter's way of saying that no range is set, and the empty quotes
    // mean no output file.
    QCOMPARE(seen, QStringLiteral("A4 1 0-0 ''"));
    QVERIFY(recorder.prompts.isEmpty());
}

void TestPrinterDialog::setUpAfter()
{
    PromptRecorder recorder;
    QPrinter printer;
    PrinterDialog dialog(&printer, nullptr);
    // Plays a user who changes the paper and the margins in the dialog; exec() has to put back A4,
    // the margins and the creator, although the dialog was accepted.
    recorder.queueDialog([](QDialog& d) {
        QPrinter* p = printerOf(d);
        p->setPageSize(QPageSize(QPageSize::Letter));
        p->setFullPage(true);
        p->setCreator(QStringLiteral("someone"));
        return int(QDialog::Accepted);
    });
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(dialog.printer(), &printer);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QVERIFY(!printer.fullPage());
    QCOMPARE(printer.creator(), QStringLiteral("Kavo"));
    QVERIFY(recorder.prompts.isEmpty());
}

// ".pdf" is added only to a name without a suffix: "liste" becomes "liste.pdf", while "liste.txt"
// stays. An empty choice is a cancelled save dialog and makes exec() return 0, even though the
// print dialog was accepted.
void TestPrinterDialog::printToFile_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("result");
    QTest::newRow("no suffix") << "liste" << "liste.pdf" << 1;
    QTest::newRow("capital suffix kept") << "liste.PDF" << "liste.PDF" << 1;
    QTest::newRow("other suffix kept") << "liste.txt" << "liste.txt" << 1;
    QTest::newRow("save dialog cancelled") << "" << "" << 0;
}

void TestPrinterDialog::printToFile()
{
    QFETCH(QString, chosen);
    QFETCH(QString, output);
    QFETCH(int, result);
    // Has to exist before exec(), or the message looked for below would already have passed.
    DebugLog log;
    PromptRecorder recorder;
    QPrinter printer;
    PrinterDialog dialog(&printer, nullptr);
    const QString picked = testWorkDir() + QStringLiteral("/druck.pdf");
    recorder.queueDialog(choosePrintToFile(picked));
    const QString folder = testWorkDir() + QLatin1Char('/');
    // Answers the save dialog, which comes after the print dialog. The empty string is passed
    // without the folder, since a folder in front would no longer read as cancelled.
    recorder.queueAnswer(QMessageBox::Ok, chosen.isEmpty() ? QString() : folder + chosen);

    QCOMPARE(dialog.exec(), result);
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt& save = recorder.prompts[0];
    QCOMPARE(save.kind, UserPrompt::SaveFile);
    QCOMPARE(save.title, QStringLiteral("Export to PDF"));
    // The name picked in the print dialog is where the save dialog starts, not yet the final
    // output.
    QCOMPARE(save.directory, picked);
    QCOMPARE(save.filter, QStringLiteral("*.pdf"));
    QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
    QVERIFY(log.has(QStringLiteral("PrintDialog: setting outputformat to PDF")));
    // After a cancel nothing is to be printed, so the output name is left unchecked.
    if (result)
        QCOMPARE(printer.outputFileName(), folder + output);
}

void TestPrinterDialog::dialogKeptForLaterCalls()
{
    PromptRecorder recorder;
    QPrinter printer;
    PrinterDialog dialog(&printer, nullptr);
    // Collects the address of the dialog at each run; equal addresses show that the second exec()
    // used the dialog of the first.
    QList<QDialog*> runs;
    for (int i = 0; i < 2; ++i) {
        recorder.queueDialog([&runs](QDialog& d) {
            runs.append(&d);
            return int(QDialog::Accepted);
        });
    }
    QCOMPARE(dialog.exec(), 1);
    // Changed between the runs, so the title has to be applied at each exec() and not only when
    // the dialog is created.
    dialog.title = QStringLiteral("Zweiter Druck");
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[0], runs[1]);
    QCOMPARE(recorder.dialogs[1].title, QStringLiteral("Zweiter Druck"));
}

void TestPrinterDialog::withoutPrinter()
{
    PromptRecorder recorder;
    PrinterDialog dialog(nullptr, nullptr);
    recorder.queueDialog(QDialog::Accepted);
    QCOMPARE(dialog.exec(), 1);
    // Given no printer, the dialog has to provide one itself, set up in the same way as one passed
    // in.
    QVERIFY(dialog.printer());
    QCOMPARE(dialog.printer()->pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(dialog.printer()->creator(), QStringLiteral("Kavo"));
}

JORV_TEST_MAIN(TestPrinterDialog)

} // namespace tst_printerdialog
#include "tst_printerdialog.moc"
