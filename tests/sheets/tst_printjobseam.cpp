// Print jobs without a dialog: every job reaches the installed handler with
// what it asks for, an empty handler brings back the standard one, and the
// standard one never prints where nobody sits at the screen.
#include "printjobrecorder.h"
#include "sheets/printjobseam.h"
#include "testsupport.h"

#include <QPrinter>
#include <QtTest>
#include "testmain.h"

namespace tst_printjobseam {

class TestPrintJobSeam : public QObject
{
    Q_OBJECT

private slots:
    void jobsReachTheHandler();
    void standardHandlerWithoutDesktop();
};

void TestPrintJobSeam::jobsReachTheHandler()
{
    PrintJob job;
    job.printerName = QStringLiteral("Halle");
    job.orientation = QPageLayout::Landscape;
    job.copies = 3;
    job.description = QStringLiteral("Wertungsblatt 101");
    {
        PrintJobRecorder recorder;
        printJob(job);
        QCOMPARE(recorder.jobs.size(), 1);
        QCOMPARE(recorder.jobs.first().printerName, job.printerName);
        QCOMPARE(recorder.jobs.first().orientation, QPageLayout::Landscape);
        QCOMPARE(recorder.jobs.first().pageSize, QPageSize::A4);
        QCOMPARE(recorder.jobs.first().copies, 3);
    }
    // The recorder put the standard handler back.
    QVERIFY(!setPrintJobHandler(PrintJobHandler()));
}

void TestPrintJobSeam::standardHandlerWithoutDesktop()
{
    DebugLog log;
    int drawn = 0;
    PrintJob job;
    job.description = QStringLiteral("Ergebnisliste");
    job.draw = [&](QPrinter*) { ++drawn; };

    printJob(job);

    QCOMPARE(drawn, 0);
    QVERIFY(log.has(QStringLiteral("standardPrintJob: no desktop, 'Ergebnisliste' not printed")));
}

JORV_TEST_MAIN(TestPrintJobSeam)

} // namespace tst_printjobseam
#include "tst_printjobseam.moc"
