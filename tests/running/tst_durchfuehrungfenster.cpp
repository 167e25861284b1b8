// The run window's automatic result output over a small office database:
// the "Autoprint" configuration (printer dialog, print to file, copies
// dialog), the stored switches at construction, and the reaction to every
// stored score sheet: the result sheet of a final judgement, the results list
// and certificate files of a complete discipline, copies and switches, the
// language of the starter's nation, the record check for every sheet with
// its record going to the engine, and a file another program holds or
// reads: what it held back is made once it is free, once. Print jobs are
// recorded, never printed.
#include "core/jorvprops.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "enginefixture.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "model/accompetitordata.h"
#include "officefixture.h"
#include "pagerecorder.h"
#include "printjobrecorder.h"
#include "rulesfixture.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"
#include "running/durchfuehrungfenster.h"
#include "running/officeservices.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_durchfuehrungfenster {

namespace {

// The same exercise, 1001a, as worded in the office's rules and in the French ones. Which text a
// drawn sheet shows tells which rules were used for it.
const QString officeExercise = QStringLiteral("Reitsitz Rad");
const QString frenchExercise = QStringLiteral("Selle roue");
const QString printerTitle = QStringLiteral("configure AutoPrint");

// Looks through all descendants, not just direct children. The result is null when name or type
// does not match, and the callers use it without a check, so a renamed widget ends the test run
// with a crash instead of a failed comparison.
template <typename T>
T* child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Each test stores entries and judgements in a fresh office database, builds the window on it and
// hands it a sheet id, mostly through wertungReceived(). What the window does with the id is
// caught in three places: print jobs in jobs, certificate lists in exports and record checks in
// checked. Dialogs and message boxes are answered by prompts, whose answers have to be queued
// before the step that opens them.
class TestDurchfuehrungFenster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction();
    void storedSwitchesAtStart();
    void autoPrintConfiguration_data();
    void autoPrintConfiguration();
    void copiesLiveWithTheWindow();
    void resultSheet_data();
    void resultSheet();
    void disciplineComplete_data();
    void disciplineComplete();
    void furtherSheetOfCompleteDiscipline();
    void copies_data();
    void copies();
    void autoPrintOffStillWritesCertificates();
    void orderOfTheOutput();
    void recordCheckForEverySheet();
    void recordReachesTheDisplay();
    void engineSheetsReachTheWindow();
    void languageByNation_data();
    void languageByNation();
    void heldFilePrintsNothing_data();
    void heldFilePrintsNothing();
    void heldOutputIsMadeOnceFree_data();
    void heldOutputIsMadeOnceFree();

private:
    // The tests keep the returned window in a local variable, so it is destroyed before cleanup()
    // takes away the database, rules and engine behind it.
    std::unique_ptr<DurchfuehrungFenster> makeWindow();
    // An entry of the 1er women's elite with one athlete of the nation,
    // declaring the exercise 1001a, with the start number.
    int addEntry(const QString& name, int startNr, const QString& nation = QStringLiteral("GER"));
    // Orientation tells the two printouts apart: the result sheet of one starter is landscape, the
    // results list of a discipline portrait.
    QList<PrintJob> jobsOf(QPageLayout::Orientation orientation) const;

    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<OfficeFixture> office;
    std::unique_ptr<ReglementDB> rules;
    std::unique_ptr<DuvuvNetEngine> engine;
    std::unique_ptr<PrintJobRecorder> jobs;
    // The shared services as they were before init() replaced two of them; cleanup() writes them
    // back.
    OfficeServices saved;
    int club = 0;
    // Copies of the lists passed to the certificate export, one for each call.
    QList<ACStartResultlist> exports;
    QList<int> checked;
    // Export and record check in the order they ran, each with the number of print jobs recorded
    // by then. This makes the order between printing and the services visible.
    QStringList events;
    // Start number for which the replaced record check announces a record; 0 means none. It is
    // read when the check runs, so a test may set it at any time before it reports a sheet.
    int recordStartNr = 0;
};

void TestDurchfuehrungFenster::initTestCase()
{
    // Language folders in the working folder: French with its own rules,
    // Hungarian without rules, Czech with rules that do not open.
    setProgramFolder(testWorkDir());
    // The office rules lie directly in the work folder, the language rules in a folder for each
    // language. All tests share these files, while the office database is opened anew in init().
    const QString base = testWorkDir() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(base + QStringLiteral("FR")));
    QVERIFY(!createRulesFile(base + QStringLiteral("FR/Reglement.ldb")).isEmpty());
    // Only the text of exercise 1001a is changed, which is the one addEntry() declares, so a sheet
    // printed with the French rules can be recognised by it.
    QVERIFY(execOnFile(base + QStringLiteral("FR/Reglement.ldb"),
                       { QStringLiteral("UPDATE uebungen SET Text = 'Selle roue' WHERE Nr = '1001a';") }));
    // A language folder with a text file but no Reglement.ldb, against the Czech one below, where
    // the file exists but cannot be opened. The first must fall back to the office's rules
    // silently, the second with an error message.
    QVERIFY(writeTestFile(base + QStringLiteral("HU/lang.txt"), "Magyar\n"));
    QVERIFY(writeTestFile(base + QStringLiteral("CZ/Reglement.ldb"), QByteArray(4096, 'x')));
    QVERIFY(!createRulesFile(base + QStringLiteral("office-rules.ldb")).isEmpty());
}

void TestDurchfuehrungFenster::init()
{
    REQUIRE_PRIVATE_NETWORK();
    prompts = std::make_unique<PromptRecorder>();
    office = std::make_unique<OfficeFixture>();
    QVERIFY(office->open(QStringLiteral("Velto.ldb")));
    // The properties are pointed at this test's database before the current competition is set
    // through them; cleanup() detaches them again before the database goes.
    JorvProps::setDB(&office->db);
    setCurrentWettkampf(office->competition);
    rules = std::make_unique<ReglementDB>();
    QVERIFY(rules->open(testWorkDir() + QStringLiteral("/office-rules.ldb"), true));
    TransportOptions options;
    options.hostName = QStringLiteral("OFFICE");
    // The engine keeps working with the database and rules passed here, so both are created before
    // it and released after it.
    engine = std::make_unique<DuvuvNetEngine>(&office->db, rules.get(), nullptr, makeSeams(options));
    jobs = std::make_unique<PrintJobRecorder>();
    club = office->club(QStringLiteral("RV Halle"), QStringLiteral("Sachsen-Anhalt"));

    // Taken before the two services below are replaced, otherwise cleanup() would write back
    // lambdas that point to this test object.
    saved = officeServices();
    exports.clear();
    checked.clear();
    events.clear();
    recordStartNr = 0;
    // Records the call instead of writing files. A QVERIFY in a lambda returns from the lambda
    // only: a call with allStarters set fails the test and leaves no entry in exports or events.
    officeServices().exportUrkunden = [this](const ACStartResultlist& list, bool allStarters) {
        QVERIFY(!allStarters);
        exports << list;
        events << QStringLiteral("export after %1 jobs").arg(jobs->jobs.size());
    };
    // Checks that the window passes its own database and rules on, then notes the sheet. With
    // recordStartNr set, the callback is called at once, as if this sheet had brought a world
    // record.
    officeServices().checkRecord = [this](RorezarivIvezeDB* db, ReglementDB* r, int WbId,
                                          const std::function<void(int, const QString&)>& recordAchieved) {
        QCOMPARE(db, &office->db);
        QCOMPARE(r, rules.get());
        checked << WbId;
        events << QStringLiteral("record check after %1 jobs").arg(jobs->jobs.size());
        if (recordStartNr)
            recordAchieved(recordStartNr, QStringLiteral("Weltrekord"));
    };
}

void TestDurchfuehrungFenster::cleanup()
{
    // The order matters. The services come first, as their lambdas use jobs and rules; the engine
    // goes before the rules and the database it was built on, and the properties are detached
    // before the database is destroyed.
    officeServices() = saved;
    jobs.reset();
    engine.reset();
    JorvProps::setDB(nullptr);
    rules.reset();
    office.reset();
    prompts.reset();
}

std::unique_ptr<DurchfuehrungFenster> TestDurchfuehrungFenster::makeWindow()
{
    return std::make_unique<DurchfuehrungFenster>(nullptr, &office->db, rules.get(), engine.get());
}


// Creates the athlete and an entry of the same name, reads the entry back to set its first
// exercise and stores it, then assigns the start number. Returns the entry's id, which the tests
// use as the sheet id, or 0 if reading or storing fails; in that case no start number is assigned.
int TestDurchfuehrungFenster::addEntry(const QString& name, int startNr, const QString& nation)
{
    const int athlete = office->athlete(name, QStringLiteral("Muster"), club, nation);
    const int id = office->entry(name, club, 1, { athlete }, 1200);
    ACCompetitorData entry;
    if (!office->db.getACCompetitorById(entry, id))
        return 0;
    entry.setFigure(0, QStringLiteral("1001a"));
    if (!office->db.updateStarter(entry))
        return 0;
    office->start(id, startNr);
    return id;
}

// Keeps the order in which the jobs were recorded, so value(0) or first() is the earliest job of
// that orientation.
QList<PrintJob> TestDurchfuehrungFenster::jobsOf(QPageLayout::Orientation orientation) const
{
    QList<PrintJob> found;
    for (const PrintJob& job : jobs->jobs) {
        if (job.orientation == orientation)
            found << job;
    }
    return found;
}

void TestDurchfuehrungFenster::construction()
{
    // Created before the window, because the expected line is logged by the window's constructor.
    DebugLog log;
    auto window = makeWindow();

    QVERIFY(log.lines().filter(QStringLiteral("DurchfuehrungFenster::DurchfuehrungFenster m_netEngine=")).size()
            == 1);
    auto* autoPrint = child<QCheckBox>(*window, "autoPrintBox");
    auto* autoUrkunden = child<QCheckBox>(*window, "autoUrkundenBox");
    QCOMPARE(autoPrint->text(), QStringLiteral("Autoprint"));
    QCOMPARE(autoUrkunden->text(), QStringLiteral("auto Urkunden"));
    QVERIFY(!autoPrint->isTristate());
    QVERIFY(!autoUrkunden->isTristate());
    QVERIFY(!autoPrint->isChecked());
    QVERIFY(!autoUrkunden->isChecked());
    // With both switches off, building the window must not open any dialog.
    QVERIFY(prompts->dialogs.isEmpty());
}

void TestDurchfuehrungFenster::storedSwitchesAtStart()
{
    // Both switches and the answer to the printer dialog have to be in place before makeWindow(),
    // since the constructor already acts on them.
    setAutoPrint(true);
    setAutoUrkunden(true);
    prompts->queueDialog(QDialog::Rejected);

    auto window = makeWindow();

    // The printer dialog ran during construction; cancelling it turned the
    // switch off.
    QCOMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(prompts->dialogs.first().title, printerTitle);
    QVERIFY(!child<QCheckBox>(*window, "autoPrintBox")->isChecked());
    QVERIFY(!isAutoPrint());
    // The certificate box follows later and opens the export dialog.
    QVERIFY(!child<QCheckBox>(*window, "autoUrkundenBox")->isChecked());
    QTRY_VERIFY(child<QCheckBox>(*window, "autoUrkundenBox")->isChecked());
    QCOMPARE(prompts->dialogs.size(), 2);
    QCOMPARE(prompts->dialogs.last().title, QStringLiteral("Velto UrkundenExport - Qt"));
    QVERIFY(isAutoUrkunden());
}

void TestDurchfuehrungFenster::autoPrintConfiguration_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("checked");
    // Number of dialogs expected after switching on: the printer dialog alone when it is cancelled
    // or set to a file, and 2 for a real printer, where the copies dialog follows.
    QTest::addColumn<int>("dialogs");
    QTest::addColumn<QString>("lastPrompt");

    QTest::newRow("cancelled") << QStringLiteral("cancel") << false << 1
                               << QStringLiteral("Der Druckerdialog konnte nicht geöffnet werden.<br><br>"
                                                 "Wahrscheinlich ist auf dem Computer <b>kein oder kein "
                                                 "Standarddrucker</b> eingerichtet.");
    QTest::newRow("to a file") << QStringLiteral("file") << false << 1
                               << QStringLiteral("Autoprint kann nicht in ein Datei erfolgen!");
    QTest::newRow("printer") << QStringLiteral("printer") << true << 2 << QString();
}

void TestDurchfuehrungFenster::autoPrintConfiguration()
{
    QFETCH(QString, choice);
    QFETCH(bool, checked);
    QFETCH(int, dialogs);
    QFETCH(QString, lastPrompt);

    auto window = makeWindow();
    if (choice == QLatin1String("cancel")) {
        prompts->queueDialog(QDialog::Rejected);
    } else if (choice == QLatin1String("file")) {
        prompts->queueDialog([](QDialog& dialog) {
            // The first dialog opened is the print dialog, which is what makes the cast valid.
            // Setting an output file name makes QPrinter write to that file, the case the window
            // must refuse.
            static_cast<QPrintDialog&>(dialog).printer()->setOutputFileName(tempFilePath(QStringLiteral("a.pdf")));
            return int(QDialog::Accepted);
        });
        prompts->queueAnswer(QMessageBox::Ok, tempFilePath(QStringLiteral("autoprint.pdf")));
    } else {
        prompts->queueDialog(acceptFirstPrinter);
    }
    auto* box = child<QCheckBox>(*window, "autoPrintBox");
    // setChecked() emits the box's signal and the window's handler runs within this call. In the
    // rows expecting false, the handler has therefore already taken the tick back when the next
    // line reads it.
    box->setChecked(true);

    QCOMPARE(box->isChecked(), checked);
    QCOMPARE(isAutoPrint(), checked);
    QCOMPARE(prompts->dialogs.size(), dialogs);
    QCOMPARE(prompts->dialogs.first().title, printerTitle);
    if (lastPrompt.isEmpty()) {
        QVERIFY(prompts->prompts.isEmpty());
    } else {
        QCOMPARE(prompts->prompts.last().text, lastPrompt);
        QCOMPARE(prompts->prompts.last().title, printerTitle);
    }

    // Switching off stores false and asks nothing.
    box->setChecked(false);
    QVERIFY(!isAutoPrint());
    QCOMPARE(prompts->dialogs.size(), dialogs);
}

void TestDurchfuehrungFenster::copiesLiveWithTheWindow()
{
    // A single entry with a final judgement makes its discipline complete, so one report yields
    // both a result sheet and a results list, and both copy numbers can be checked.
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    setAutoUrkunden(false);

    auto window = makeWindow();
    QStringList labels;
    QStringList buttons;
    QString toolTip;
    QList<int> initial;
    // Queued answers are used in order: the first goes to the printer dialog, the second to the
    // copies dialog that opens after it.
    prompts->queueDialog(acceptFirstPrinter);
    prompts->queueDialog([&](QDialog& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            buttons << button->text();
        toolTip = child<QCheckBox>(dialog, "languageByNation")->toolTip();
        auto* list = child<QSpinBox>(dialog, "copiesErgebnisliste");
        auto* sheetBox = child<QSpinBox>(dialog, "copiesWertungsblatt");
        // Read before the values are changed: both copy numbers, the lower and upper limit of the
        // list, the upper limit of the sheet and the language switch. The comparison with 1, 1, 0,
        // 10, 10, 0 further down follows this order.
        initial << list->value() << sheetBox->value() << list->minimum() << list->maximum()
                << sheetBox->maximum() << int(child<QCheckBox>(dialog, "languageByNation")->isChecked());
        list->setValue(3);
        sheetBox->setValue(2);
        // The values are taken however the dialog ends.
        return int(QDialog::Rejected);
    });
    child<QCheckBox>(*window, "autoPrintBox")->setChecked(true);
    QCOMPARE(labels, (QStringList{ QStringLiteral("Wie viele Kopien sollen gedruckt werden?"),
                                   QStringLiteral("Ergebnisliste:"), QStringLiteral("Wertungsblatt:"),
                                   QStringLiteral("Sprache entsprechend Nation") }));
    QCOMPARE(buttons, QStringList{ QStringLiteral("OK") });
    QCOMPARE(toolTip, QStringLiteral("Sprache für den Ausdruck wird anhand der Nation des Starters bestimmt"));
    QCOMPARE(initial, (QList<int>{ 1, 1, 0, 10, 10, 0 }));

    window->wertungReceived(sheet);
    // The list was set to 3 and the sheet to 2, and different numbers reveal a mix-up of the two.
    // value(0) gives a default job if none was recorded, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(jobsOf(QPageLayout::Landscape).value(0).copies, 2);
    QCOMPARE(jobsOf(QPageLayout::Portrait).value(0).copies, 3);
    QCOMPARE(jobsOf(QPageLayout::Landscape).value(0).printerName, QPrinterInfo::availablePrinterNames().value(0));

    // A new window starts with one copy of each again.
    window.reset();
    jobs->jobs.clear();
    auto next = makeWindow();
    configureAutoPrint(*prompts, *next, 1, 1);
    next->wertungReceived(sheet);
    QCOMPARE(jobs->jobs.size(), 2);
    QCOMPARE(jobs->jobs.at(0).copies, 1);
    QCOMPARE(jobs->jobs.at(1).copies, 1);
}

void TestDurchfuehrungFenster::resultSheet_data()
{
    // The judgements are stored in the order listed and the last one decides: 4 followed by 5
    // prints no sheet, 2 followed by 4 prints one. An empty list leaves the entry without a
    // judgement.
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("sheetJobs");

    QTest::newRow("final") << QList<int>{ 4 } << 1;
    QTest::newRow("absent") << QList<int>{ 5 } << 0;
    QTest::newRow("medical certificate") << QList<int>{ 6 } << 0;
    QTest::newRow("aborted") << QList<int>{ 2 } << 0;
    QTest::newRow("absent after final") << QList<int>{ 4, 5 } << 0;
    QTest::newRow("final after aborted") << QList<int>{ 2, 4 } << 1;
    QTest::newRow("not judged") << QList<int>{} << 0;
}

void TestDurchfuehrungFenster::resultSheet()
{
    QFETCH(QList<int>, states);
    QFETCH(int, sheetJobs);

    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    addEntry(QStringLiteral("Berta"), 102);  // unjudged: no results list
    for (int state : states)
        office->judge(sheet, 1, state, 100, 200);
    auto window = makeWindow();
    configureAutoPrint(*prompts, *window, 1, 1);

    window->wertungReceived(sheet);

    // Counts all jobs, not just landscape ones. This works because Berta's unjudged entry keeps
    // the discipline incomplete and the results list away.
    QCOMPARE(jobs->jobs.size(), sheetJobs);
    if (sheetJobs == 0)
        return;
    const PrintJob& job = jobs->jobs.first();
    QCOMPARE(job.orientation, QPageLayout::Landscape);
    QCOMPARE(job.pageSize, QPageSize::A4);
    QCOMPARE(job.copies, 1);
    PageRecorder page;
    // A recorded job can be drawn onto a page recorder, which keeps the texts of each page for
    // searching.
    job.draw(&page);
    QCOMPARE(page.pages.size(), 1);
    QVERIFY(page.shows(0, QStringLiteral("Anna")));
    QVERIFY(page.shows(0, officeExercise));
    // The job can be drawn again: the sheet keeps its judgements.
    PageRecorder again;
    job.draw(&again);
    QCOMPARE(again.texts(0), page.texts(0));
}

void TestDurchfuehrungFenster::disciplineComplete_data()
{
    // The value 7 is used by this test for "no judgement stored": the judge() call is skipped for
    // it. Only that row and state 2 leave the discipline incomplete.
    QTest::addColumn<int>("otherState");
    QTest::addColumn<bool>("complete");

    QTest::newRow("other not judged") << 7 << false;
    QTest::newRow("other aborted") << 2 << false;
    QTest::newRow("other state 1") << 1 << true;
    QTest::newRow("other state 3") << 3 << true;
    QTest::newRow("other final") << 4 << true;
    QTest::newRow("other absent") << 5 << true;
    QTest::newRow("other medical certificate") << 6 << true;
}

void TestDurchfuehrungFenster::disciplineComplete()
{
    QFETCH(int, otherState);
    QFETCH(bool, complete);

    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    const int other = addEntry(QStringLiteral("Berta"), 102);
    // Another discipline's unjudged entry does not count.
    const int athlete = office->athlete(QStringLiteral("Carla"), QStringLiteral("Muster"), club);
    // Carla starts in discipline 2 and is never judged. If the window looked beyond the reported
    // sheet's discipline, no row would come out as complete.
    office->start(office->entry(QStringLiteral("Carla"), club, 2, { athlete }, 1200), 103);
    office->judge(sheet, 1, 4, 100, 200);
    if (otherState != 7)
        office->judge(other, 1, otherState, 300, 200);
    setAutoUrkunden(true);
    auto window = makeWindow();
    configureAutoPrint(*prompts, *window, 1, 1);

    window->wertungReceived(sheet);

    const QList<PrintJob> lists = jobsOf(QPageLayout::Portrait);
    QCOMPARE(lists.size(), complete ? 1 : 0);
    QCOMPARE(exports.size(), complete ? 1 : 0);
    // Anna's own sheet is final in every row, so it is printed and checked for records whether or
    // not the list follows.
    QCOMPARE(jobsOf(QPageLayout::Landscape).size(), 1);
    QCOMPARE(checked, QList<int>{ sheet });
    if (!complete)
        return;
    const PrintJob& job = lists.first();
    QCOMPARE(job.pageSize, QPageSize::A4);
    QCOMPARE(job.copies, 1);
    PageRecorder page;
    job.draw(&page);
    QVERIFY(page.pageOf(QStringLiteral("Anna")) == 0);
    QVERIFY(page.pageOf(QStringLiteral("Berta")) == 0);
    // pageOf() gives the index of the page showing the text and -1 if no page does, so Carla must
    // not appear on the list at all.
    QCOMPARE(page.pageOf(QStringLiteral("Carla")), -1);
    // The certificates get the ranked list of the discipline.
    QCOMPARE(exports.first().entries.size(), 2);
    QCOMPARE(exports.first().entries.first().sheetName, QStringLiteral("Anna"));
    QCOMPARE(exports.first().entries.first().place, 1);
}

void TestDurchfuehrungFenster::furtherSheetOfCompleteDiscipline()
{
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    setAutoUrkunden(true);
    auto window = makeWindow();
    // The last two numbers are the copies of the results list and of the result sheet, in that
    // order. With 1 and 0, only lists are printed here.
    configureAutoPrint(*prompts, *window, 1, 0);

    window->wertungReceived(sheet);
    window->wertungReceived(sheet);

    // Nothing is held back because the discipline was already complete: each of the two reports
    // prints the list, exports the certificates and runs the record check again.
    QCOMPARE(jobsOf(QPageLayout::Portrait).size(), 2);
    QCOMPARE(exports.size(), 2);
    QCOMPARE(checked, (QList<int>{ sheet, sheet }));
}

void TestDurchfuehrungFenster::copies_data()
{
    // Zero copies must suppress the job altogether. Larger numbers are carried by one job: 3 and 2
    // give one portrait job with 3 copies and one landscape job with 2, not five jobs.
    QTest::addColumn<int>("listCopies");
    QTest::addColumn<int>("sheetCopies");

    QTest::newRow("no score sheet") << 1 << 0;
    QTest::newRow("no results list") << 0 << 1;
    QTest::newRow("several") << 3 << 2;
    QTest::newRow("neither") << 0 << 0;
}

void TestDurchfuehrungFenster::copies()
{
    QFETCH(int, listCopies);
    QFETCH(int, sheetCopies);

    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    auto window = makeWindow();
    configureAutoPrint(*prompts, *window, listCopies, sheetCopies);

    window->wertungReceived(sheet);

    const QList<PrintJob> sheets = jobsOf(QPageLayout::Landscape);
    const QList<PrintJob> lists = jobsOf(QPageLayout::Portrait);
    QCOMPARE(sheets.size(), sheetCopies > 0 ? 1 : 0);
    QCOMPARE(lists.size(), listCopies > 0 ? 1 : 0);
    // Rows with zero copies have no job to look at, and first() on an empty list is not allowed.
    if (!sheets.isEmpty())
        QCOMPARE(sheets.first().copies, sheetCopies);
    if (!lists.isEmpty())
        QCOMPARE(lists.first().copies, listCopies);
}

void TestDurchfuehrungFenster::autoPrintOffStillWritesCertificates()
{
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    auto window = makeWindow();
    configureAutoPrint(*prompts, *window, 1, 1);
    // The printer is configured first and then switched off, so the test shows that the switch
    // decides and not a lack of configuration.
    child<QCheckBox>(*window, "autoPrintBox")->setChecked(false);
    // Set after the window was built and still effective for the next report: the window goes by
    // the stored switch at the time of the report, not by its value at construction.
    setAutoUrkunden(true);

    window->wertungReceived(sheet);

    QVERIFY(jobs->jobs.isEmpty());
    QCOMPARE(exports.size(), 1);
    QCOMPARE(checked, QList<int>{ sheet });

    // Certificates off: the list still prints, no files.
    configureAutoPrint(*prompts, *window, 1, 1);
    setAutoUrkunden(false);
    window->wertungReceived(sheet);
    // Two new jobs, sheet and list, while the number of exports stays at the 1 from the first
    // report.
    QCOMPARE(jobs->jobs.size(), 2);
    QCOMPARE(exports.size(), 1);
}

void TestDurchfuehrungFenster::orderOfTheOutput()
{
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    setAutoUrkunden(true);
    auto window = makeWindow();
    configureAutoPrint(*prompts, *window, 1, 1);

    window->wertungReceived(sheet);

    QCOMPARE(jobs->jobs.size(), 2);
    QCOMPARE(jobs->jobs.at(0).orientation, QPageLayout::Landscape);
    QCOMPARE(jobs->jobs.at(1).orientation, QPageLayout::Portrait);
    // Both events name 2 jobs, so printing was finished before either ran, and their order in the
    // list puts the export ahead of the record check.
    QCOMPARE(events, (QStringList{ QStringLiteral("export after 2 jobs"), QStringLiteral("record check after 2 jobs") }));
}

void TestDurchfuehrungFenster::recordCheckForEverySheet()
{
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    addEntry(QStringLiteral("Berta"), 102);
    // State 5, absent, brings no result sheet, and Berta's open entry prevents the list. The
    // record check is then the only thing left to happen.
    office->judge(sheet, 1, 5, 0, 0);
    auto window = makeWindow();

    window->wertungReceived(sheet);  // Autoprint off, discipline incomplete
    // An id without an entry must bring neither output nor a crash, but it is still passed on to
    // the record check.
    window->wertungReceived(4711);   // no such sheet

    QCOMPARE(checked, (QList<int>{ sheet, 4711 }));
    QVERIFY(jobs->jobs.isEmpty());
    QVERIFY(exports.isEmpty());
}

void TestDurchfuehrungFenster::recordReachesTheDisplay()
{
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    // The replaced record check calls back with this start number, and the window hands the record
    // to the engine, which sends it to the display. The display therefore has to be connected
    // before the sheet is reported.
    recordStartNr = 101;
    FakeDisplay display(1, AppAnzeige, "DISPLAY-1");
    QVERIFY(meetEngine(*engine, display));
    auto window = makeWindow();

    window->wertungReceived(sheet);

    // The message travels over the network, so the event loop has to run until it arrives.
    QTRY_VERIFY(display.lines().contains(QStringLiteral("Rekord 101 Weltrekord")));
}

void TestDurchfuehrungFenster::engineSheetsReachTheWindow()
{
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    auto window = makeWindow();

    // Emitted directly in place of a sheet arriving over the network. The check on the next line
    // comes without waiting, so the window's handler has to run inside the emit.
    emit engine->wertungPresent(sheet);

    QCOMPARE(checked, QList<int>{ sheet });
}

void TestDurchfuehrungFenster::languageByNation_data()
{
    // A row gives the starter's nation, the state of the language switch, the exercise text
    // expected on the sheet and the number of message boxes. Each case but the first falls back to
    // the office's text, and only rules that fail to open are reported to the user.
    QTest::addColumn<QString>("nation");
    QTest::addColumn<bool>("byNation");
    QTest::addColumn<QString>("exercise");
    QTest::addColumn<int>("prompts");

    QTest::newRow("French rules") << QStringLiteral("FRA") << true << frenchExercise << 0;
    QTest::newRow("switch off") << QStringLiteral("FRA") << false << officeExercise << 0;
    QTest::newRow("language without rules") << QStringLiteral("HUN") << true << officeExercise << 0;
    QTest::newRow("no language of the nation") << QStringLiteral("GER") << true << officeExercise << 0;
    QTest::newRow("rules do not open") << QStringLiteral("CZE") << true << officeExercise << 1;
}

void TestDurchfuehrungFenster::languageByNation()
{
    QFETCH(QString, nation);
    QFETCH(bool, byNation);
    QFETCH(QString, exercise);
    // This local number hides the member of the same name, which is why the recorder is written as
    // this->prompts in this test.
    QFETCH(int, prompts);

    const int sheet = addEntry(QStringLiteral("Anna"), 101, nation);
    office->judge(sheet, 1, 4, 100, 200);
    auto window = makeWindow();
    // No copies of the results list and one of the result sheet, so the single recorded job is the
    // sheet whose language is being checked.
    configureAutoPrint(*this->prompts, *window, 0, 1, byNation);

    window->wertungReceived(sheet);

    QCOMPARE(jobs->jobs.size(), 1);
    PageRecorder page;
    jobs->jobs.first().draw(&page);
    QVERIFY(page.shows(0, exercise));
    QCOMPARE(this->prompts->prompts.size(), prompts);
    // Rules that do not open bring an error box, yet the sheet was printed all the same with the
    // office's wording, as checked above.
    if (prompts)
        QCOMPARE(this->prompts->prompts.first().icon, int(QMessageBox::Critical));
}

void TestDurchfuehrungFenster::heldFilePrintsNothing_data()
{
    QTest::addColumn<QString>("hold");   // "", "read", "held", "held at the results list"
    QTest::newRow("file free") << QString();
    QTest::newRow("a long read") << QStringLiteral("read");
    QTest::newRow("held") << QStringLiteral("held");
    QTest::newRow("held at the results list") << QStringLiteral("held at the results list");
}

// A sheet reported while another program holds the file, or takes it as
// the results list of the complete discipline is read: what the file would
// not give is printed and exported not at all, never as a sheet without
// judgements or an empty list; the log says why, and the record check runs
// all the same. Reported again once the file is free, everything is
// printed. A reader is no hindrance.
void TestDurchfuehrungFenster::heldFilePrintsNothing()
{
    QFETCH(QString, hold);
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    setAutoUrkunden(true);
    auto window = makeWindow();
    configureAutoPrint(*prompts, *window, 1, 1);

    // Starts after the window is configured, so the warnings compared below come from the report
    // alone.
    DebugLog log;
    {
        // Both kinds of hold live in this block and end with it. The second report at the end of
        // the test relies on that to find the file free.
        std::unique_ptr<LockHolder> other;
        if (hold == QLatin1String("read") || hold == QLatin1String("held")) {
            // A shared hold plays another program that is reading, an exclusive one a program that
            // keeps the file to itself. Only the latter may stop the output.
            other = std::make_unique<LockHolder>(office->db.fileName, hold == QLatin1String("read")
                                                                           ? LockHolder::Shared
                                                                           : LockHolder::Exclusive);
            QVERIFY(other->took());
        }
        // Takes the file in the middle of the report, when the results list is looked up, so the
        // sheet itself has been read by then. The check of took after the report makes sure this
        // happened in the last row and in no other.
        const HoldAtLookUp atList(&office->db, "starterliste;",
                                  hold == QLatin1String("held at the results list") ? QStringLiteral("exclusive")
                                                                                    : QString());
        window->wertungReceived(sheet);
        QCOMPARE(atList.took, hold == QLatin1String("held at the results list"));
    }
    // Holds for all rows: the record check does not depend on whether the file could be read.
    QCOMPARE(checked, QList<int>{ sheet });
    const QStringList warnings = log.lines(QtWarningMsg);
    if (hold.isEmpty() || hold == QLatin1String("read")) {
        QCOMPARE(jobsOf(QPageLayout::Landscape).size(), 1);
        QCOMPARE(jobsOf(QPageLayout::Portrait).size(), 1);
        QCOMPARE(exports.size(), 1);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        return;
    }
    // True when the sheet could be read and only the list failed, which leaves the result sheet
    // printed and changes the wording of the warning.
    const bool listOnly = hold != QLatin1String("held");
    // The result sheet of a sheet read whole goes; nothing of the list.
    QCOMPARE(jobsOf(QPageLayout::Landscape).size(), listOnly ? 1 : 0);
    QCOMPARE(jobsOf(QPageLayout::Portrait).size(), 0);
    QVERIFY(exports.isEmpty());
    // For a sheet with id 7 this gives "... WB: 7 not read: " when the file was held from the
    // start, and "... WB: 7, results list not read: " when only the list failed. The reason is
    // appended, and comparing whole lists demands exactly one warning.
    const QString logged = QStringLiteral("DurchfuehrungFenster::wertungReceived WB: %1%2").arg(sheet).arg(
        listOnly ? QStringLiteral(", results list not read: ") : QStringLiteral(" not read: "));
    QCOMPARE(warnings, QStringList{logged + JorvDB::heldText()});

    // Once the file is free.
    jobs->jobs.clear();
    window->wertungReceived(sheet);
    QCOMPARE(jobsOf(QPageLayout::Landscape).size(), 1);
    QCOMPARE(jobsOf(QPageLayout::Portrait).size(), 1);
    QCOMPARE(exports.size(), 1);
}

void TestDurchfuehrungFenster::heldOutputIsMadeOnceFree_data()
{
    QTest::addColumn<QString>("hold");         // "held", "held at the results list"
    QTest::addColumn<bool>("reportedAgain");   // the sheet is reported again as the file is free
    // Two ways of holding the file, each with and without a second report, give four rows.
    for (const char* hold : {"held", "held at the results list"}) {
        QTest::addRow("%s", hold) << QString::fromLatin1(hold) << false;
        QTest::addRow("%s, reported again", hold) << QString::fromLatin1(hold) << true;
    }
}

// What another program held back of a sheet's output (the result sheet, the
// results list and the certificate files, read with the switches) is made
// by itself once the file is free, once: a sheet reported again meanwhile
// is not made twice. The record check runs once per report. No switch is
// read outside a read of the file.
void TestDurchfuehrungFenster::heldOutputIsMadeOnceFree()
{
    QFETCH(QString, hold);
    QFETCH(bool, reportedAgain);
    const int sheet = addEntry(QStringLiteral("Anna"), 101);
    office->judge(sheet, 1, 4, 100, 200);
    setAutoUrkunden(true);
    auto window = makeWindow();
    configureAutoPrint(*prompts, *window, 1, 1);
    // Set up before the file is taken, so that the signal telling that it is free again cannot be
    // missed.
    QSignalSpy free(&office->db, &JorvDB::freeAgain);

    DebugLog log;
    {
        std::unique_ptr<LockHolder> other;
        if (hold == QLatin1String("held")) {
            other = std::make_unique<LockHolder>(office->db.fileName, LockHolder::Exclusive);
            QVERIFY(other->took());
        }
        // The two holds exclude each other: in the "held" row the file is already taken by the
        // holder above, in the other it is taken only when the list is looked up.
        const HoldAtLookUp atList(&office->db, "starterliste;",
                                  hold == QLatin1String("held") ? QString() : QStringLiteral("exclusive"));
        window->wertungReceived(sheet);
    }
    // The result sheet of a sheet read whole; nothing of the list.
    QCOMPARE(jobsOf(QPageLayout::Landscape).size(), hold == QLatin1String("held") ? 0 : 1);
    QCOMPARE(jobsOf(QPageLayout::Portrait).size(), 0);
    QVERIFY(exports.isEmpty());
    // Both holds have ended, but the window has not yet made up for the first report. This is the
    // moment when the output could be made twice.
    if (reportedAgain)
        window->wertungReceived(sheet);

    // The event loop runs here, which lets the database notice that the file is free and the
    // window produce what it still owes.
    QTRY_VERIFY(free.count() >= 1);
    QTRY_COMPARE(jobsOf(QPageLayout::Portrait).size(), 1);
    // Every report prints its result sheet; what was held back, once.
    const bool sheetPrintedAtFirst = hold != QLatin1String("held");
    // Held from the start: the first report prints no sheet, so the total is 1 with or without a
    // second report. Held at the list: the first report prints its sheet at once and a second one
    // adds another, which makes 2.
    QCOMPARE(jobsOf(QPageLayout::Landscape).size(), sheetPrintedAtFirst && reportedAgain ? 2 : 1);
    QCOMPARE(exports.size(), 1);
    // The record check follows the reports and not the output: making up for held-back output must
    // not run it again.
    QCOMPARE(checked.size(), reportedAgain ? 2 : 1);
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read of the file")), QStringList());
}

JORV_TEST_MAIN(TestDurchfuehrungFenster)

} // namespace tst_durchfuehrungfenster
#include "tst_durchfuehrungfenster.moc"
