// The score-sheet documents in the print dialog: each creator chosen by its
// radio button enables its outputs and prints into a PDF from the dialog's
// buttons.
#include "documents/lizenzcontrolcreator.h"
#include "documents/printdialog.h"
#include "documents/statisticscreator.h"
#include "documents/wertungsblattcreator.h"
#include "documents/wertungsbogencreator.h"
#include "filechoice.h"
#include "printdialogstandin.h"
#include "sheetdocfixture.h"
#include "testsupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include "testmain.h"

namespace tst_sheetdocumentsdialog {

namespace {

// The order gives each button its bit, from 1 for printButton over 2, 4 and 8 up to 16 for
// officeButton. It has to follow the bits of supportedOutputs(), because the test compares the two
// masks directly.
const char* const outputButtons[] = {"printButton", "previewButton", "pdfButton", "excelButton", "officeButton"};

// Sets bit i when the i-th button of outputButtons is enabled, so print, preview and PDF alone
// give 1 + 2 + 4 = 7. The loop bound 5 is the length of that array, and each name must belong to a
// button of the dialog, as the pointer is used unchecked.
int enabledOutputs(const PrintDialog& dialog)
{
    int bits = 0;
    for (int i = 0; i < 5; ++i) {
        if (dialog.findChild<QPushButton*>(QLatin1String(outputButtons[i]))->isEnabled())
            bits |= 1 << i;
    }
    return bits;
}

void click(const PrintDialog& dialog, const char* button)
{
    QTest::mouseClick(dialog.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

} // namespace

class TestSheetDocumentsDialog : public QObject
{
    Q_OBJECT
private slots:
    void printedFromDialog_data();
    void printedFromDialog();
};

void TestSheetDocumentsDialog::printedFromDialog_data()
{
    // index serves twice: as the number in the radio button's object name and as the place in the
    // creators list below.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("pages");
    // Two final singles and an unjudged one: three score sheets, two judged
    // sheets, a heading page and the starters' page of the statistics.
    QTest::newRow("score sheets") << 0 << "Wertungsbogen" << 7 << 3;
    QTest::newRow("check lists") << 1 << "Checklisten" << 255 << 1;
    QTest::newRow("judged sheets") << 2 << "Wertungsblatt" << 15 << 2;
    QTest::newRow("judge statistics") << 3 << "Jury Statistik" << 7 << 2;
}

void TestSheetDocumentsDialog::printedFromDialog()
{
    QFETCH(int, index);
    QFETCH(QString, title);
    QFETCH(int, outputs);
    QFETCH(int, pages);
    PromptRecorder prompts;
    DesktopRecorder desktop;
    SheetDocFixture f;
    QVERIFY(f.open(QStringLiteral("dialog.ldb")));
    for (int number : {101, 102}) {
        const int sheet = f.single(QStringLiteral("S%1").arg(number), number, figures(3));
        f.judgeMarks(sheet, 1, JudgementFinal, {{1, markOf(1, 0, 0, 0)}});
        f.judgeMarks(sheet, 2, JudgementFinal, {{1, markOf(0, 1, 0, 0)}});
    }
    f.single(QStringLiteral("S103"), 103, figures(3));

    WertungsBogenCreator bogen(&f.db, &f.rules, 0);
    LizenzControlCreator checks(&f.db, &f.rules, 0);
    WertungsBlattCreator blatt(&f.db, &f.rules, 0);
    StatisticsCreator statistics(&f.db, &f.rules, 0);
    PrintDialog dialog(nullptr, 0);
    // The order of these calls has to match the index column, since the test expects the first
    // creator behind creator0, the second behind creator1 and so on.
    dialog.addCreator(&bogen);
    dialog.addCreator(&checks);
    dialog.addCreator(&blatt);
    dialog.addCreator(&statistics);
    dialog.setCompetition(f.competition);
    dialog.show();

    QRadioButton* choice = dialog.findChild<QRadioButton*>(QStringLiteral("creator%1").arg(index));
    QCOMPARE(choice->text(), title);
    choice->click();
    const QList<DocCreator*> creators{&bogen, &checks, &blatt, &statistics};
    QCOMPARE(creators.at(index)->supportedOutputs(), outputs);
    // outputButtons covers the five lowest bits: 255 & 31 leaves 31, all five buttons, and 15 & 31
    // stays 15, all but officeButton.
    QCOMPARE(enabledOutputs(dialog), outputs & 31);

    {
        PrintDialogStandIn printer;
        click(dialog, "printButton");
        QCOMPARE(printer.titles, QStringList({"Print Document"}));
        QCOMPARE(pdfPageCount(printer.files.value(0)), pages);
    }
    const QString pdf = tempFilePath(QStringLiteral("dialog.pdf"));
    // The file choice has to be ready before the click, because the whole job runs inside it and
    // its results are compared right after.
    chooseFile(prompts, pdf, QStringLiteral("PDF"));
    click(dialog, "pdfButton");
    QCOMPARE(desktop.urls, QList<QUrl>({QUrl::fromLocalFile(pdf)}));
    QCOMPARE(pdfPageCount(pdf), pages);

    // Only the judged sheets speak: of the unjudged starter, once a job.
    QCOMPARE(prompts.prompts.size(), index == 2 ? 2 : 0);
    // Neither the print job nor the PDF job closes the dialog.
    QVERIFY(dialog.isVisible());
}

JORV_TEST_MAIN(TestSheetDocumentsDialog)

} // namespace tst_sheetdocumentsdialog
#include "tst_sheetdocumentsdialog.moc"
