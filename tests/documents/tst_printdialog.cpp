// The print dialog: the choice of a creator, the outputs it enables and the
// buttons that call the chosen creator's outputs.
#include "documents/doccreator.h"
#include "documents/printdialog.h"
#include "printdialogstandin.h"
#include "testsupport.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QtTest>
#include "testmain.h"

namespace tst_printdialog {

namespace {

// A creator that records what the dialog asks of it.
class FakeCreator : public DocCreator
{
public:
    // Starts with competition 0, which is not recorded, so competitions holds just the ids that
    // came in through setCompetition.
    FakeCreator(const QString& name, int outputs) : DocCreator(0), name(name), outputs(outputs) {}

    QString title() override { return name; }
    int supportedOutputs() override { return outputs; }
    // Records the id and still passes it to the base class, so the creator goes on working like a
    // real one.
    void setCompetition(int id) override
    {
        competitions << id;
        DocCreator::setCompetition(id);
    }
    // An output into a file asks for this name first. When the file dialog is then cancelled,
    // "file" stays the only call recorded.
    QString defaultFileName() override
    {
        calls << QStringLiteral("file");
        return name;
    }
    // The mode is noted before the base class runs, so the record shows what the caller had set.
    void create() override
    {
        calls << QStringLiteral("create %1").arg(outputMode);
        DocCreator::create();
    }
    // Stands for a creator whose outputs change while the dialog is open. The value is set before
    // the signal, because the dialog asks supportedOutputs() again while handling it.
    void changeOutputs(int value)
    {
        outputs = value;
        emit supportedOutputChanged();
    }

    QString name;
    int outputs;
    QList<int> competitions;
    QStringList calls;
};

// A dialog of competition 4 listing the creators A and B.
struct TwoCreators
{
    // The creators are added in the body, once all members exist. The order of adding gives the
    // index: A becomes creator0 and is chosen, B becomes creator1. The members are destroyed in
    // reverse order, so both creators go before the dialog.
    TwoCreators(int outputsA, int outputsB)
        : first(QStringLiteral("A"), outputsA), second(QStringLiteral("B"), outputsB)
    {
        dialog.addCreator(&first);
        dialog.addCreator(&second);
    }

    PrintDialog dialog{nullptr, 4};
    FakeCreator first;
    FakeCreator second;
};

// The position is the bit: print 1, preview 2, PDF 4, Excel 8, Office 16. On the dialog Office
// stands before Excel, so this order must not be taken from the screen.
const char* const outputButtons[] = {"printButton", "previewButton", "pdfButton", "excelButton", "officeButton"};

// Which output buttons are enabled, in the order of the output bits.
QList<bool> enabledOutputs(const PrintDialog& dialog)
{
    QList<bool> enabled;
    for (const char* name : outputButtons)
        enabled << dialog.findChild<QPushButton*>(QLatin1String(name))->isEnabled();
    return enabled;
}

// Turns a bit mask into the same form as enabledOutputs(): 7 gives true, true, true, false, false,
// and 8 enables only the fourth, Excel. Bits above 16 are dropped, as no button belongs to them.
QList<bool> outputsOf(int bits)
{
    QList<bool> enabled;
    for (int bit = 1; bit <= 16; bit <<= 1)
        enabled << ((bits & bit) != 0);
    return enabled;
}

// The dialog names its radio buttons by the order in which creators were added, counted from 0.
// The result is null for an index without a creator.
QRadioButton* choiceOf(const PrintDialog& dialog, int index)
{
    return dialog.findChild<QRadioButton*>(QStringLiteral("creator%1").arg(index));
}

} // namespace

class TestPrintDialog : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void firstCreatorChosen_data();
    void firstCreatorChosen();
    void laterCreatorsKeepChoice();
    void outputChangeOfOtherCreator();
    void buttonsCallChosenCreator_data();
    void buttonsCallChosenCreator();
    void nothingChosen();
    void competitionReachesEveryCreator();
};

void TestPrintDialog::layout()
{
    PromptRecorder prompts;
    PrintDialog dialog(nullptr, 1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Velto PrintDialog - Qt"));
    QStringList boxes;
    for (const QGroupBox* box : dialog.findChildren<QGroupBox*>())
        boxes << box->title();
    // No creator has been added yet, so only the boxes of the dialog itself are found.
    QCOMPARE(boxes, QStringList({"Auswahl", "Ausgabe"}));
    // The documents scroll; the outputs stay below them.
    auto* choices = dialog.findChild<QScrollArea*>(QStringLiteral("choices"));
    QVERIFY(choices);
    QCOMPARE(choices->widget(), dialog.findChild<QGroupBox*>(QStringLiteral("choiceBox")));
    QVERIFY(!choices->isAncestorOf(dialog.findChild<QPushButton*>(QStringLiteral("printButton"))));

    // The output buttons from left to right, each with its icon.
    QList<QPushButton*> buttons;
    // This is the order on screen, with Office before Excel, unlike outputButtons, which follows
    // the bits.
    for (const char* name : {"printButton", "previewButton", "pdfButton", "officeButton", "excelButton"})
        buttons << dialog.findChild<QPushButton*>(QLatin1String(name));
    QStringList texts;
    for (int i = 0; i < buttons.size(); ++i) {
        texts << buttons.at(i)->text();
        QVERIFY(!buttons.at(i)->icon().isNull());
        // Each button must sit exactly one place after its neighbour in the layout, so nothing
        // else, not even a spacer, may come between them.
        if (i > 0)
            QCOMPARE(buttons.at(i)->parentWidget()->layout()->indexOf(buttons.at(i)),
                     buttons.at(i - 1)->parentWidget()->layout()->indexOf(buttons.at(i - 1)) + 1);
    }
    QCOMPARE(texts, QStringList({"Print", "Print Preview", "PDF", "Office", "Excel"}));

    dialog.show();
    auto* close = dialog.findChild<QPushButton*>(QStringLiteral("closeButton"));
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestPrintDialog::firstCreatorChosen_data()
{
    QTest::addColumn<int>("outputs");
    QTest::newRow("all five") << 31;
    QTest::newRow("print, preview, PDF") << 7;
    QTest::newRow("spreadsheet only") << 8;
    QTest::newRow("word processor only") << 16;
    QTest::newRow("none") << 0;
    // 255 sets three bits that have no button; the result must equal that of 31.
    QTest::newRow("every bit") << 255;
}

void TestPrintDialog::firstCreatorChosen()
{
    QFETCH(int, outputs);
    PrintDialog dialog(nullptr, 1);
    FakeCreator creator(QStringLiteral("Liste"), outputs);
    dialog.addCreator(&creator);
    QRadioButton* choice = choiceOf(dialog, 0);
    QCOMPARE(choice->text(), QStringLiteral("Liste"));
    // Nothing was clicked: adding the first creator already chooses it and sets the outputs.
    QVERIFY(choice->isChecked());
    QCOMPARE(enabledOutputs(dialog), outputsOf(outputs));
    QVERIFY(creator.optionsWidget(nullptr)->isEnabled());
    // The widget has the choice box as its parent although null is passed here, so the call
    // returns the one the dialog already had made and creates no second.
    QCOMPARE(creator.optionsWidget(nullptr)->parentWidget(), dialog.findChild<QGroupBox*>("choiceBox"));
}

void TestPrintDialog::laterCreatorsKeepChoice()
{
    // 7 is print, preview and PDF, 8 is Excel alone. The two masks share no bit, so the enabled
    // buttons show which creator is in force.
    TwoCreators two(7, 8);
    PrintDialog& dialog = two.dialog;
    FakeCreator& first = two.first;
    FakeCreator& second = two.second;
    QVERIFY(choiceOf(dialog, 0)->isChecked());
    QCOMPARE(enabledOutputs(dialog), outputsOf(7));
    QVERIFY(first.optionsWidget(nullptr)->isEnabled());
    QVERIFY(!second.optionsWidget(nullptr)->isEnabled());

    // One click must switch two things together: the output buttons and which of the options
    // widgets can be used.
    choiceOf(dialog, 1)->click();
    QCOMPARE(enabledOutputs(dialog), outputsOf(8));
    QVERIFY(!first.optionsWidget(nullptr)->isEnabled());
    QVERIFY(second.optionsWidget(nullptr)->isEnabled());
}

void TestPrintDialog::outputChangeOfOtherCreator()
{
    TwoCreators two(7, 8);
    PrintDialog& dialog = two.dialog;
    FakeCreator& first = two.first;
    FakeCreator& second = two.second;
    // Disable an output by hand: only a re-evaluation enables it again.
    dialog.findChild<QPushButton*>("printButton")->setEnabled(false);
    // The log is there before the signal is sent, so that it catches the message of the dialog's
    // slot.
    DebugLog log;
    // B is not chosen, so its 31 must not show. The print button disabled by hand is enabled
    // again, which proves that the dialog did evaluate the outputs, and did so for A.
    second.changeOutputs(31);
    QCOMPARE(enabledOutputs(dialog), outputsOf(7));
    QVERIFY(log.has(QStringLiteral("supportedOutputChanged()")));
    // A is chosen, so its new mask 16 takes effect at once and leaves only Office enabled.
    first.changeOutputs(16);
    QCOMPARE(enabledOutputs(dialog), outputsOf(16));
}

void TestPrintDialog::buttonsCallChosenCreator_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("dialogTitle");

    // The print dialog stand-in accepts; every other dialog is cancelled.
    QTest::newRow("print") << "printButton" << QStringList{"create 0"} << QString();
    // The preview is cancelled too, yet create is on record, because the creator is asked to
    // create whether or not the dialog is then accepted.
    QTest::newRow("preview") << "previewButton" << QStringList{"create 0"} << "Print Preview";
    // The three file outputs stop at the cancelled file dialog: the name was asked for, but create
    // is never reached.
    QTest::newRow("PDF") << "pdfButton" << QStringList{"file"} << "Export PDF";
    QTest::newRow("office") << "officeButton" << QStringList{"file"} << "Export Word";
    QTest::newRow("Excel") << "excelButton" << QStringList{"file"} << "Export Excel";
}

void TestPrintDialog::buttonsCallChosenCreator()
{
    QFETCH(QString, button);
    QFETCH(QStringList, calls);
    QFETCH(QString, dialogTitle);
    PromptRecorder prompts;
    PrintDialogStandIn printer;
    // Both creators support everything, so every button can be clicked whichever is chosen. Only
    // the radio button clicked below decides which of them is called.
    TwoCreators two(31, 31);
    PrintDialog& dialog = two.dialog;
    dialog.show();
    choiceOf(dialog, 1)->click();

    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(two.second.calls, calls);
    QVERIFY(two.first.calls.isEmpty());
    QCOMPARE(printer.calls, button == QLatin1String("printButton") ? 1 : 0);
    QCOMPARE(prompts.dialogs.size(), dialogTitle.isEmpty() ? 0 : 1);
    // Only the start of the title is fixed here, since more text may follow it.
    if (!dialogTitle.isEmpty())
        QVERIFY2(prompts.dialogs.first().title.startsWith(dialogTitle), qPrintable(prompts.dialogs.first().title));
    QVERIFY(dialog.isVisible());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestPrintDialog::nothingChosen()
{
    PromptRecorder prompts;
    PrintDialogStandIn printer;
    PrintDialog dialog(nullptr, 1);
    FakeCreator creator(QStringLiteral("A"), 31);
    dialog.addCreator(&creator);
    // Index 1 has no creator. The outputs then fall back to 3, print and preview, and the options
    // of the only creator are disabled.
    dialog.auswahlChanged(1);
    QCOMPARE(enabledOutputs(dialog), outputsOf(3));
    QVERIFY(!creator.optionsWidget(nullptr)->isEnabled());

    // No checked creator: the outputs do nothing.
    auto* group = choiceOf(dialog, 0)->group();
    // An exclusive group does not let its checked button be unchecked, so the rule has to be
    // lifted first.
    group->setExclusive(false);
    choiceOf(dialog, 0)->setChecked(false);
    dialog.supportedOutputChanged();
    QCOMPARE(enabledOutputs(dialog), outputsOf(3));
    // The slots are called directly because three of the buttons are disabled in this state and a
    // click on them would do nothing.
    dialog.printAll();
    dialog.previewAll();
    dialog.Pdf();
    dialog.Html();
    dialog.Xls();
    QVERIFY(creator.calls.isEmpty());
    QCOMPARE(printer.calls, 0);
    QVERIFY(prompts.dialogs.isEmpty());
}

void TestPrintDialog::competitionReachesEveryCreator()
{
    TwoCreators two(7, 8);
    // Adding the creator has already handed it the competition of the dialog, 4; the 0 it was
    // built with does not appear.
    QCOMPARE(two.first.competitions, QList<int>({4}));
    // The new id must reach B as well, although only A is chosen.
    two.dialog.setCompetition(9);
    QCOMPARE(two.first.competitions, QList<int>({4, 9}));
    QCOMPARE(two.second.competitions, QList<int>({4, 9}));
}

JORV_TEST_MAIN(TestPrintDialog)

} // namespace tst_printdialog
#include "tst_printdialog.moc"
