// The office's main window on a private loopback network, with a fresh home
// folder and a German language folder holding a small rules database beside
// the program: start and Init (database, creation version, status text),
// the entry checks of the preparation and the running phase, the phase
// windows and their dialogs (the manual scoring in view at the window's
// default sizes), printing, the training-times export, the
// database comparison and closing with an alternative database; the
// competition file opened at the start and through "Datei - Open" while
// another program holds it; the options and print dialogs opened while it
// holds it, their buttons in sight on a laptop's screen.
#include "boxopening.h"
#include "core/basetext.h"
#include "core/jorvprops.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "documents/printdialog.h"
#include "editors/reglementviewer.h"
#include "eventwatch.h"
#include "fakepeer.h"
#include "inview.h"
#include "frame/applicationwindow.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "model/acjudgementdata.h"
#include "model/heldcopy.h"
#include "model/rorezarivivezedb.h"
#include "office/duvuvapplication.h"
#include "office/duvuvstartfenster.h"
#include "office/installofficeservices.h"
#include "printdialogstandin.h"
#include "office/optionenfenster.h"
#include "office/vorbereitungfenster.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvhandwertung.h"
#include "running/duvuvnetengine.h"
#include "running/handwertungedit.h"
#include "running/duvuvsettings.h"
#include "running/officeservices.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvapplication {

namespace {

// Handed to the program in initTestCase(), so that the day offsets in the tests do not depend on
// the clock of the machine.
const QDate today(2024, 6, 1);
const QString standardRules = QStringLiteral("01.03.2024");

// The message texts down to alreadyJudged are compared whole with the boxes shown, so a changed
// word or tag in the program has to be changed here too.
const QString noCompetition = QStringLiteral(
    "Sie können den Wettkampf noch nicht durchführen, weil Sie <b>noch keine Wettkampfdaten eingegeben</b> haben!");
const QString noStartList = QStringLiteral(
    "Sie können den Wettkampf noch nicht durchführen, weil Sie <b> noch keine Starterliste erstellt</b> haben.");
const QString inThePast = QStringLiteral(
    "Sie können den Wettkampf nicht durchführen, weil <b>das Wettkampfdatum in der Vergangenheit</b> liegt.");
// A piece, not a whole message: the question is the sentence about the days, if any, then this
// piece, if it applies, then the closing question in anyway.
const QString rulesNotValid = QStringLiteral("Zum Wettkampfdatum ist das <b>Reglement noch nicht gültig</b>!<br><br>");
const QString anyway = QStringLiteral("Wollen Sie den Wettkampf trotzdem durchführen?");
const QString runningBegun = QStringLiteral(
    "Sie haben mit der <b>Durchführung des Wettkampfes</b> begonnen!<br>Änderungen sind jetzt nur noch über das "
    "Menü <b>'letzte Änderungen'</b> möglich!<br><br>Sollten Sie versehentlich 'Durchführung' betätigt haben, "
    "beenden Sie das Redozazazeruv und starten es neu.");
const QString alreadyJudged = QStringLiteral(
    "Der Wettkampf kann nicht weiter vorbereitet werden, da bereits <b>einige Starter gewertet</b> wurden!<br><br>"
    "Änderungen sind jetzt nur noch über das Menü <b>'letzte Änderungen'</b> möglich!<br><br>Sollten Sie zum Test "
    "des Systems eine Testwertung durchgeführt haben, können Sie die Wertungen über das Menü 'Datei' - Neu' "
    "löschen.");
// The two leading spaces belong to the status text; the tests compare it whole.
const QString fileNotOpen =
    QStringLiteral("  Die Wettkampfdatei ist nicht geöffnet: Datei - Open... oder das Programm neu starten");
// %1 is the path of the competition file. The tests check that the box starts with this and look
// for the advice after it separately.
const QString notOpenBox = QStringLiteral("Die Wettkampfdatei <b>%1</b> ist <b>nicht geöffnet</b>");
// %1 takes the stored version. The program's own version stands in the text, so a new program
// version needs a change here and in the tests that expect "4.3.5".
const QString versionWarning = QStringLiteral(
    "Der Wettkampf wurde mit der Softwareversion <b>%1</b> erstellt.<br>Sie verwenden die Softwareversion "
    "<b>4.3.5</b>.<br><br>Durch die Verwendung unterschiedlicher Versionen kann es zu Problemen bei der "
    "Wettkampfdurchführung kommen.");

// What the competition database holds before the window opens it.
struct Content
{
    bool competition = true;       // a current competition
    // Days added to the fixed date: -1 is 31 May 2024, and 229 is 16 January 2025, which is
    // already the next year for the check of the rules.
    int dayOffset = 0;             // its date relative to today
    bool startList = true;
    // Stored for jury 1 on the first sheet, in the order of the list. Each state makes its own
    // row, so {5, 4} gives two rows.
    QList<int> judgementStates;    // one judgement per state
    // Judgement rows stored after those, each newer than the one before:
    // sheet (0 Anna, 1 Berta, her own entry), jury, state.
    QList<QList<int>> rows;
    QString creationVersion = QStringLiteral("4.3.5");
    // With false there is no sheet at all: startList then has no effect, and judgementStates and
    // rows must stay empty because they need a sheet.
    bool entries = true;
};

// A print dialog whose competition the test reads.
class ProbePrintDialog : public PrintDialog
{
public:
    // The using-declaration below makes the base's member readable for printTwice(), which checks
    // the competition at each run.
    explicit ProbePrintDialog(QWidget* parent) : PrintDialog(parent, 0) {}
    using PrintDialog::competitionId;
};

// Returns an action for a queued dialog. It clicks the dialog's own OK button and passes on the
// result the dialog came to, so the dialog's checks of the name still run.
PromptRecorder::DialogAction typeName(const QString& name)
{
    return [name](QDialog& dialog) {
        dialog.findChild<QLineEdit*>(QStringLiteral("fileName"))->setText(name);
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        return dialog.result();
    };
}

// Searches the top-level widgets because a viewer has no parent; a search below the main window
// would not find it.
QList<ReglementViewer*> findViewers()
{
    QList<ReglementViewer*> viewers;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<ReglementViewer*>(widget))
            viewers << viewer;
    }
    return viewers;
}

// Lets a test compare all boxes with one list, so that an unexpected further box fails the
// comparison as a wrong text does.
QStringList texts(const QList<UserPrompt>& prompts)
{
    QStringList result;
    for (const UserPrompt& prompt : prompts)
        result << prompt.text;
    return result;
}

} // namespace

class TestDuvuvApplication : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once, and init() and cleanup() around every test function and
    // each of its data rows.
    void initTestCase();
    void init();
    void cleanup();

    void emptyDatabase();
    void creationVersion_data();
    void creationVersion();
    void openingDuringHold_data();
    void openingDuringHold();
    void minimumSize_data();
    void minimumSize();
    void menus();
    void aboutAndRulesViewer();
    void runChecks_data();
    void runChecks();
    void addressTaken();
    void prepareChecks_data();
    void prepareChecks();
    void checksWhenJudgementsUnread_data();
    void checksWhenJudgementsUnread();
    void prepareRefusedAfterRunning();
    void phaseWindows();
    void mainMenuWhileDialogRuns();
    void preparationWithoutCompetition();
    void emailButtonFollowsStartList();
    void helpAnchor();
    void quitWhileDialogRuns();
    void stationQuestionOutlivesTheQuit_data();
    void stationQuestionOutlivesTheQuit();
    void printTwice();
    void printDuringHold_data();
    void printDuringHold();
    void exportSchedule_data();
    void exportSchedule();
    void compareWithNoDatabase();
    void newCompetition();
    void closeWithAlternative_data();
    void closeWithAlternative();
    void garbageDatabaseKeptAside();
    void alternativeFolderMissing();
    void openWhileHeld_data();
    void openWhileHeld();
    void startQuestionButtons_data();
    void startQuestionButtons();
    void startWindowAfterCancel();
    void manualScoringInView_data();
    void manualScoringInView();
    void noticeKeepsButtonsInRoom_data();
    void noticeKeepsButtonsInRoom();
    // Only with JORV_SCREENSHOTS naming a folder: pictures of the window at
    // its minimum size for a look by the developer.
    void screenshots();

private:
    void prepare(const Content& content, const QString& rules = standardRules);
    void writeRules(const QString& version);
    void openWindow();
    // Init has run (it runs 1000 ms after the window was made).
    void waitForInit();
    QString dbPath() const;
    // What a dialog the office opens on a screen of that free area showed,
    // the file held by another program as it opened and then freed, or free.
    struct Look
    {
        QSize size;             // the dialog's
        QStringList outside;    // buttons not whole in the free area
        bool notice = false;    // why the file gave nothing stood in sight
    };
    void lookAtDialog(const QString& kind, const QStringList& buttons, const QRect& room, bool held,
                      QList<Look>& looks);

    QString program;
    QString home;
    // The services as installed. Some tests put their own dialog makers in their place, and
    // cleanup() copies these back.
    OfficeServices savedServices;
    std::unique_ptr<DebugLog> log;
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<DuvuvApplication> window;
};

void TestDuvuvApplication::initTestCase()
{
    // Comes first, since the QSettings objects made below and by the program use whatever settings
    // are in force at that time.
    useTestSettings(QLatin1String(officeAppName));
    home = testWorkDir() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    // The program finds its database below the home folder, see dbPath(), so this keeps the tests
    // away from the user's own files.
    qputenv("HOME", home.toUtf8());
    program = testWorkDir() + QStringLiteral("/program");
    QVERIFY(writeTestFile(program + QStringLiteral("/DE/lang.txt"), "Deutsch\n"));
    writeRules(standardRules);
    setProgramFolder(program);
    QSettings().setValue(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));
    // Must agree with the constant that prepare() counts its competition dates from.
    ApplicationWindow::setToday(today);
    installOfficeServices();
    // Taken after the installation. Saved any earlier, cleanup() would take the office's services
    // away after the first test.
    savedServices = officeServices();
    // The engine of every window gets a transport with the host name OFFICE, so a test can tell
    // the office from another station at the same address.
    DuvuvApplication::setEngineFactory([](RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent) {
        TransportOptions options;
        options.hostName = QStringLiteral("OFFICE");
        return new DuvuvNetEngine(db, rules, parent, makeSeams(options));
    });
}

void TestDuvuvApplication::init()
{
    // Both recorders exist before a test makes its window, so messages and boxes of the
    // constructor and of Init are caught.
    log = std::make_unique<DebugLog>();
    prompts = std::make_unique<PromptRecorder>();
    // A path left by an earlier test would make the next window open that file instead of the one
    // at dbPath().
    QSettings().remove(QStringLiteral("ALTERNATIVE_DB"));
    // Removes the database of the test before, so a test that does not call prepare() starts
    // without a file.
    QDir(home).removeRecursively();
    QVERIFY(QDir().mkpath(home));
}

void TestDuvuvApplication::cleanup()
{
    // The window goes first, while the recorders still stand, so that a box or message on its way
    // out is caught as well.
    window.reset();
    officeServices() = savedServices;
    prompts.reset();
    // runChecks() may have left rules of another version in the program folder. The log is still
    // there to take the messages of creating the file.
    writeRules(standardRules);
    log.reset();
}

QString TestDuvuvApplication::dbPath() const
{
    // Written out by hand instead of asked from the program, so emptyDatabase() can compare the
    // path the window really opened.
    return home + QStringLiteral("/AppData/Local/Kavo_Velto/databases/Velto.ldb");
}

void TestDuvuvApplication::writeRules(const QString& version)
{
    const QString path = program + QStringLiteral("/DE/Reglement.ldb");
    // The old file is deleted first, so the new one holds the asked version and nothing from
    // before.
    QFile::remove(path);
    QCOMPARE(createRulesFile(path, version), path);
}

// Builds the file under another name and copies it to where the window looks. A failed QVERIFY
// leaves this function alone: the caller goes on, though the test counts as failed.
void TestDuvuvApplication::prepare(const Content& content, const QString& rules)
{
    writeRules(rules);
    QString source;
    {
        // The fixture lives in this block, so its database is closed and its connection gone
        // before the file is copied.
        OfficeFixture office;
        QVERIFY(office.open(QStringLiteral("prepared.ldb")));
        source = office.db.fileName;
        // Bound before the current competition and the creation version are set, so that they go
        // into this file; unbound again before the fixture ends.
        JorvProps::setDB(&office.db);
        const int club = office.club(QStringLiteral("RV Halle"), QStringLiteral("BDR"));
        const int rider = office.athlete(QStringLiteral("Anna"), QStringLiteral("Alt"), club);
        const int sheet = content.entries ? office.entry(QStringLiteral("Anna Alt"), club, 1, { rider }, 100) : 0;
        Competition competition;
        competition.date = today.addDays(content.dayOffset);
        competition.Name = QStringLiteral("Cup");
        competition.Ort = QStringLiteral("Halle");
        competition.Veranstalter = QStringLiteral("RV Halle");
        const int id = office.db.insertWettkampf(competition);
        QVERIFY(id > 0);
        // Without this the file still holds the competition row but has no current one, which is
        // the case "no competition" of runChecks().
        if (content.competition)
            setCurrentWettkampf(id);
        if (content.startList && sheet)
            office.start(sheet, 101);   // area 1
        for (int state : content.judgementStates)
            office.judge(sheet, 1, state, 0, 0);
        // The second sheet exists just for tests that give rows. Otherwise the file has one sheet,
        // and the status text begins with "1   |   1".
        if (!content.rows.isEmpty()) {
            const int other = office.athlete(QStringLiteral("Berta"), QStringLiteral("Bach"), club);
            const QList<int> sheets = {sheet, office.entry(QStringLiteral("Berta Bach"), club, 1, { other }, 100)};
            office.start(sheets.at(1), 102);
            for (const QList<int>& row : content.rows)
                QVERIFY(office.judge(sheets.at(row.at(0)), row.at(1), row.at(2), 0, 0) > 0);
        }
        // An empty string stands for a file that has no version; creationVersion() and
        // openingDuringHold() use that.
        setCreationVersion(content.creationVersion);
        JorvProps::setDB(nullptr);
        office.db.close();
    }
    QVERIFY(QDir().mkpath(QFileInfo(dbPath()).path()));
    // QFile::copy() does not overwrite, so a file already there would make the copy fail.
    QFile::remove(dbPath());
    QVERIFY(QFile::copy(source, dbPath()));
}

void TestDuvuvApplication::openWindow()
{
    window = std::make_unique<DuvuvApplication>();
    // For tests that expect an open file. Those with a busy, missing or damaged one make the
    // window themselves and look at the database on their own.
    QVERIFY(window->database()->isOpen());
}

void TestDuvuvApplication::waitForInit()
{
    // Waits for Init's log line rather than for a time. The line stays in the log, so a second
    // window in the same test is awaited only if the log was cleared in between.
    QTRY_VERIFY(!log->lines().filter(QStringLiteral("Init version")).isEmpty());
}

void TestDuvuvApplication::emptyDatabase()
{
    // Rules are there: nothing to tell before the window.
    QVERIFY(reportMissingRules());
    // The check of the rules must stay silent, or its box would stand before the window on every
    // start.
    QVERIFY(prompts->prompts.isEmpty());
    openWindow();
    QCOMPARE(window->statusText(), QStringLiteral("  0   |   0   |   noch kein Wettkampf konfiguriert!"));
    QVERIFY(!ACCompetitorSheet::defaultWettkampf.date.isValid());
    // Awaited, because the version is stamped by Init and not by the constructor.
    QTRY_COMPARE(getCreationVersion(), QStringLiteral("4.3.5"));
    QVERIFY(QFileInfo(dbPath()).isFile());
    QCOMPARE(window->database()->fileName, dbPath());
    QVERIFY(!texts(prompts->prompts).join(QString()).contains(QStringLiteral("Softwareversion")));
    QCOMPARE(window->windowTitle(), QStringLiteral("VeltoRorezariviveze - Qt"));
    QCOMPARE(window->phase(), 0);
    QVERIFY(qobject_cast<DuvuvStartFenster*>(window->phaseWindow()));
}

void TestDuvuvApplication::creationVersion_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");   // empty: no warning

    // The missing version is shown as "<4.0.5". The box text is HTML, so the sign has to arrive
    // escaped or it would be taken for a tag.
    QTest::newRow("none stored") << QString() << QStringLiteral("&lt;4.0.5");
    QTest::newRow("older") << QStringLiteral("4.2.0") << QStringLiteral("4.2.0");
    // Any difference from the program's version counts, not just a smaller number.
    QTest::newRow("other case") << QStringLiteral("4.3.5a") << QStringLiteral("4.3.5a");
    QTest::newRow("current") << QStringLiteral("4.3.5") << QString();
}

void TestDuvuvApplication::creationVersion()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    Content content;
    content.creationVersion = stored;
    prepare(content);
    openWindow();
    // For the prepared file this gives "  1   |   1   |   Cup am: 01.06.2024 in Halle
    // Veranstalter: RV Halle".
    QCOMPARE(window->statusText(),
             QStringLiteral("  1   |   1   |   Cup am: %1 in Halle Veranstalter: RV Halle")
                 .arg(today.toString(QStringLiteral("dd.MM.yyyy"))));
    QCOMPARE(ACCompetitorSheet::defaultWettkampf.Name, QStringLiteral("Cup"));

    const QString warning = versionWarning.arg(shown);
    if (shown.isEmpty()) {
        // That no box came can be judged only after Init has run; checked at once, it would hold
        // for a broken version check too.
        waitForInit();
        QVERIFY(!texts(prompts->prompts).join(QString()).contains(QStringLiteral("Softwareversion")));
    } else {
        QTRY_VERIFY(texts(prompts->prompts).contains(warning));
        const UserPrompt& box = prompts->prompts.at(texts(prompts->prompts).indexOf(warning));
        QCOMPARE(box.icon, int(QMessageBox::Warning));
        QCOMPARE(box.title, QStringLiteral("VeltoRorezariviveze - Qt"));
    }
    // The stored version is only compared, never replaced.
    QCOMPARE(getCreationVersion(), stored);
}

void TestDuvuvApplication::openingDuringHold_data()
{
    QTest::addColumn<QString>("reader");  // "status" (the status text) or "version" (Init's version check)
    QTest::addColumn<QString>("stored");  // the stored creation version; empty: a file without entries
    QTest::addColumn<bool>("held");       // another program takes the file as the starters are counted

    for (bool held : {false, true}) {
        const char* hold = held ? "held" : "free";
        QTest::addRow("status text, %s", hold) << "status" << "4.3.5" << held;
        QTest::addRow("version of another program, %s", hold) << "version" << "4.0.9" << held;
        // An empty version also means a file without entries, see where content.entries is set.
        // Such a file is stamped with the current version instead of warned about.
        QTest::addRow("version of a file without entries, %s", hold) << "version" << "" << held;
    }
}

// What the main window shows and checks as it opens comes from the file:
// while another program holds it, the status text says so and the version
// is neither told nor stamped; once the file is free both follow the file.
// A stored version is never replaced because the starters could not be
// counted.
void TestDuvuvApplication::openingDuringHold()
{
    QFETCH(QString, reader);
    QFETCH(QString, stored);
    QFETCH(bool, held);

    Content content;
    content.entries = !stored.isEmpty();
    content.creationVersion = stored;
    prepare(content);
    const QString status = QStringLiteral("  1   |   1   |   Cup am: %1 in Halle Veranstalter: RV Halle")
                               .arg(today.toString(QStringLiteral("dd.MM.yyyy")));
    const QString warning = versionWarning.arg(stored);
    openWindow();
    // For the status text Init must be over, so that the call below is what meets the hold. For
    // the version the hold has to be in place before Init runs.
    if (reader == QLatin1String("status"))
        waitForInit();
    // Takes the file when the window's database looks up the starters, hence in the middle of the
    // work and not before it. With a free file there is no holder.
    std::unique_ptr<HoldAtLookUp> other =
        held ? std::make_unique<HoldAtLookUp>(window->database(), "starter", QStringLiteral("exclusive")) : nullptr;
    if (reader == QLatin1String("status")) {
        window->displayWettkampf();
        if (held) {
            // Without this the test could pass although the file was never held.
            QVERIFY(other->took);
            QVERIFY2(window->statusText().contains(JorvDB::busyText()), qPrintable(window->statusText()));
        }
        // displayWettkampf() is not called again here: the window has to bring its text up to date
        // by itself once the file is free.
        QTRY_COMPARE(window->statusText(), status);
    } else {
        if (held) {
            // Awaits the message that the version could not be checked, and only then looks for
            // boxes: a busy file must not lead to a version warning.
            QTRY_VERIFY(log->has(QStringLiteral("DuvuvApplication: version not checked: ") + JorvDB::heldText()));
            QVERIFY(other->took);
            QVERIFY2(prompts->prompts.isEmpty(), qPrintable(texts(prompts->prompts).join(QLatin1Char('\n'))));
        }
        waitForInit();
        // A file without entries gets the program's version without a question. One with entries
        // gives exactly one warning and keeps its version.
        if (stored.isEmpty()) {
            QCOMPARE(getCreationVersion(), QStringLiteral("4.3.5"));
            QVERIFY(prompts->prompts.isEmpty());
        } else {
            QCOMPARE(texts(prompts->prompts), QStringList{warning});
            QCOMPARE(getCreationVersion(), stored);
        }
    }
    // No read of the file may have gone on after failing unnoticed; the database reports such a
    // case with this warning.
    const QStringList unread = log->lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
}

void TestDuvuvApplication::minimumSize_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("expected");

    // The rows follow one rule: at most 1100 by 800, the width no more than the screen's and the
    // height 40 less than the screen's. Here that is 1024 and 768 - 40 = 728.
    QTest::newRow("small screen") << QSize(1024, 768) << QSize(1024, 728);
    QTest::newRow("large screen") << QSize(1920, 1160) << QSize(1100, 800);
    // The edge of the rule: 840 - 40 is exactly 800, so the full height is still reached.
    QTest::newRow("just high enough") << QSize(1280, 840) << QSize(1100, 800);
}

void TestDuvuvApplication::minimumSize()
{
    QFETCH(QSize, available);
    QFETCH(QSize, expected);

    QCOMPARE(DuvuvApplication::minimumSizeFor(available), expected);
    openWindow();
    // The window is tested on the screen the test runs on, whatever its size; the rule itself is
    // checked by the fixed sizes above.
    QCOMPARE(window->minimumSize(),
             DuvuvApplication::minimumSizeFor(QGuiApplication::primaryScreen()->availableGeometry().size()));
}

void TestDuvuvApplication::menus()
{
    openWindow();
    // Entries without data, such as separators, are left out, so the lists hold command numbers
    // alone.
    auto ids = [](const QMenu* menu) {
        QList<int> result;
        for (const QAction* action : menu->actions()) {
            if (action->data().isValid())
                result << action->data().toInt();
        }
        return result;
    };
    // The return type is written out because the lambda returns a QAction* in one place and
    // nullptr in another. isValid() keeps an entry without data from being taken for id 0.
    auto action = [](const QMenu* menu, int id) -> QAction* {
        for (QAction* entry : menu->actions()) {
            if (entry->data().isValid() && entry->data().toInt() == id)
                return entry;
        }
        return nullptr;
    };
    const QMenu* datei = window->dateiMenu();
    // The base window's own entries (98, 99) follow the office's.
    QCOMPARE(ids(datei).mid(0, 6), (QList<int>{ 1, 12, 13, 14, 16, 90 }));
    QCOMPARE(action(datei, 16)->shortcut(), QKeySequence(QKeySequence::SaveAs));
    QCOMPARE(action(datei, 12)->text(), ApplicationWindow::actionText(12));

    QMenu* settings = nullptr;
    QMenu* tools = nullptr;
    // The two menus are found by a command they hold, 181 and 201, and not by their titles.
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        if (action(menu, 181))
            settings = menu;
        if (action(menu, 201))
            tools = menu;
    }
    QVERIFY(settings && tools);
    const QList<int> settingIds = ids(settings);
    QVERIFY(settingIds.contains(148));
    // The last two entries must be these, in this order; what stands before them is left open
    // apart from 148.
    QCOMPARE(settingIds.mid(settingIds.size() - 2), (QList<int>{ 181, 198 }));
    QVERIFY(action(settings, 181)->isChecked());
    QVERIFY(!action(settings, 198)->isChecked());
    QCOMPARE(action(settings, 148)->text(), QStringLiteral("Email Einstellungen"));
    QCOMPARE(ids(tools), (QList<int>{ 201, 202, 205 }));
}

void TestDuvuvApplication::aboutAndRulesViewer()
{
    openWindow();
    waitForInit();
    // Boxes from the start would otherwise be counted with the one that about() shows.
    prompts->prompts.clear();
    window->about();
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->prompts.first().text.contains(
        QStringLiteral("Reglement Stand:<b> %1</b> <br>Netzwerk Version:<b> 12</b> <br><br>Dieses Programm ist das "
                       "<b>Redozazazeruv-Modul</b> für die offene elektronische Wertung im Kunstradsport.")
            .arg(window->rules()->versionText())));

    // The rules viewer is made once, without parent, and shown again.
    window->showReglement();
    const QList<ReglementViewer*> viewers = findViewers();
    QCOMPARE(viewers.size(), 1);
    QVERIFY(!viewers.first()->parent());
    QVERIFY(viewers.first()->isVisible());
    // Minimised first, so that the second call has to restore the same viewer and not merely leave
    // it visible.
    viewers.first()->showMinimized();
    window->showReglement();
    QCOMPARE(findViewers(), viewers);
    QVERIFY(!viewers.first()->isMinimized());
    QCOMPARE(viewers.first()->font(), window->font());
    // Having no parent, the viewer is not deleted by Qt with the window. The window has to do it,
    // or the viewer would stay open after the office has gone.
    window.reset();
    QVERIFY(findViewers().isEmpty());
}

void TestDuvuvApplication::runChecks_data()
{
    QTest::addColumn<bool>("competition");
    QTest::addColumn<bool>("startList");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<bool>("judged");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("answer");        // to a question
    QTest::addColumn<QString>("box");       // the one box shown; empty: none
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("phase");

    const int critical = QMessageBox::Critical;
    const int question = QMessageBox::Question;
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    // A year after that of the competitions dated 2024, so these rules count as not yet valid.
    const QString later = QStringLiteral("01.01.2025");
    // Both are missing, yet the box speaks of the competition alone, which fixes the order of the
    // two checks.
    QTest::newRow("no competition, no start list") << false << false << 0 << false << standardRules << yes
                                                   << noCompetition << critical << 0;
    QTest::newRow("no start list") << true << false << 0 << false << standardRules << yes << noStartList << critical
                                   << 0;
    QTest::newRow("today") << true << true << 0 << false << standardRules << yes << QString() << 0 << 3;
    QTest::newRow("yesterday, not judged") << true << true << -1 << false << standardRules << yes << inThePast
                                           << critical << 0;
    // A judged competition may be gone on with up to seven days after its date. The next row, with
    // eight days, is the first refused; without judgements even yesterday is refused.
    QTest::newRow("7 days ago, judged") << true << true << -7 << true << standardRules << yes << QString() << 0 << 3;
    QTest::newRow("8 days ago, judged") << true << true << -8 << true << standardRules << yes << inThePast << critical
                                        << 0;
    QTest::newRow("tomorrow, no") << true << true << 1 << false << standardRules << no
                                  << QStringLiteral("Der Wettkampf soll <b>erst in 1 Tagen</b> stattfinden.<br><br>")
                                         + anyway
                                  << question << 0;
    // The same question as for one day, but answered with yes, so the running phase 3 is reached.
    QTest::newRow("in 12 days, yes") << true << true << 12 << false << standardRules << yes
                                     << QStringLiteral("Der Wettkampf soll <b>erst in 12 Tagen</b> stattfinden."
                                                       "<br><br>")
                                            + anyway
                                     << question << 3;
    QTest::newRow("rules of a later year") << true << true << 0 << false << later << yes << rulesNotValid + anyway
                                           << question << 3;
    QTest::newRow("rules of a later year, no") << true << true << 0 << false << later << no
                                               << rulesNotValid + anyway << question << 0;
    // Two reasons give one box, with the days first, then the rules and one closing question, and
    // not two boxes in turn.
    QTest::newRow("future and rules of a later year")
        << true << true << 3 << false << later << no
        << QStringLiteral("Der Wettkampf soll <b>erst in 3 Tagen</b> stattfinden.<br><br>") + rulesNotValid + anyway
        << question << 0;
    // A version that is no date cannot be compared with the competition, so nothing is asked and
    // the phase begins.
    QTest::newRow("rules version no date") << true << true << 0 << false << QStringLiteral("Version X") << yes
                                           << QString() << 0 << 3;
    // Rules of the year before the competition are not asked about: the
    // question names the date alone.
    QTest::newRow("next year, rules of this year")
        << true << true << 229 << false << QStringLiteral("01.01.2024") << yes
        << QStringLiteral("Der Wettkampf soll <b>erst in 229 Tagen</b> stattfinden.<br><br>") + anyway << question
        << 3;
}

void TestDuvuvApplication::runChecks()
{
    QFETCH(bool, competition);
    QFETCH(bool, startList);
    QFETCH(int, dayOffset);
    QFETCH(bool, judged);
    QFETCH(QString, rules);
    QFETCH(int, answer);
    QFETCH(QString, box);
    QFETCH(int, icon);
    QFETCH(int, phase);

    Content content;
    content.competition = competition;
    content.startList = startList;
    content.dayOffset = dayOffset;
    if (judged)
        content.judgementStates << 4;
    prepare(content, rules);
    openWindow();
    QTRY_COMPARE(getCreationVersion(), QStringLiteral("4.3.5"));
    waitForInit();
    // Set before the phase is entered; the engine must have taken the number over when it is
    // checked below.
    setAreaCount(3);
    prompts->prompts.clear();
    // Queued for every row. Where a box only informs or none comes, the answer makes no difference
    // to the expected phase.
    prompts->queueAnswer(answer);

    window->setMainWindow(3);
    QCOMPARE(window->phase(), phase);
    if (box.isEmpty()) {
        QVERIFY2(prompts->prompts.isEmpty(), qPrintable(texts(prompts->prompts).join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(prompts->prompts.size(), 1);
        const UserPrompt& shown = prompts->prompts.first();
        QCOMPARE(shown.text, box);
        QCOMPARE(shown.icon, icon);
        QCOMPARE(shown.title, window->windowTitle());
        if (icon == QMessageBox::Question) {
            QCOMPARE(shown.buttons, int(QMessageBox::Yes | QMessageBox::No));
            // No is the default, so pressing Enter without reading does not start the running
            // phase.
            QCOMPARE(shown.defaultButton, int(QMessageBox::No));
        }
    }
    // Entering the phase means three things together: its window stands, the engine holds the
    // office address and the file menu is locked. A refusal must leave all three undone.
    if (phase == 3) {
        QVERIFY(qobject_cast<DurchfuehrungFenster*>(window->phaseWindow()));
        QVERIFY(window->engine()->isOffice());
        QCOMPARE(window->engine()->maxKampfrichter(), 3);
        QVERIFY(!window->dateiMenu()->isEnabled());
    } else {
        QVERIFY(qobject_cast<DuvuvStartFenster*>(window->phaseWindow()));
        QVERIFY(!window->engine()->isOffice());
        QVERIFY(window->dateiMenu()->isEnabled());
    }
}

void TestDuvuvApplication::addressTaken()
{
    prepare(Content());
    openWindow();
    FakePeer::Options options;
    options.address = VeltoAddress(AppDuvuv, 0, 0);
    options.hostName = "OTHER-OFFICE";
    FakePeer other(options);
    // The phase is entered after the other office is known on the network; entered earlier, the
    // address might still be free.
    QTRY_VERIFY(stationOf(*window->engine()->netIo(), "OTHER-OFFICE"));
    waitForInit();
    prompts->prompts.clear();

    window->setMainWindow(3);
    // The refused address takes the office back to the start window, although the checks of the
    // competition itself were passed.
    QCOMPARE(window->phase(), 0);
    QVERIFY(qobject_cast<DuvuvStartFenster*>(window->phaseWindow()));
    QCOMPARE(window->engine()->currentMessage(), QStringLiteral("Network connection unusable!"));
    QTRY_COMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->prompts.first().text.contains(QLatin1String("duplicated Application")));
}

void TestDuvuvApplication::prepareChecks_data()
{
    QTest::addColumn<QList<int>>("states");
    // Rows stored after those, each newer than the one before: sheet, jury,
    // state. Every row counts, whichever row of a jury is in force on its
    // sheet.
    QTest::addColumn<QList<QList<int>>>("rows");
    QTest::addColumn<bool>("refused");

    const QList<int> none;
    const QList<QList<int>> noRows;
    QTest::newRow("no judgement") << none << noRows << false;
    // States 5 and 6 are the attest and the absence. They are no scores, so preparation stays
    // possible.
    QTest::newRow("attest and absent") << QList<int>{ 5, 6 } << noRows << false;
    QTest::newRow("a final judgement") << QList<int>{ 5, 4 } << noRows << true;
    QTest::newRow("an aborted start") << QList<int>{ 2 } << noRows << true;
    // Jury 1 stores state 4 on sheet 0 and then 5 on sheet 1. Looking at each jury's newest row
    // alone would find the 5 and wrongly allow the preparation.
    QTest::newRow("final on sheet 1, the jury's later row an attest on sheet 2")
        << none << QList<QList<int>>{ { 0, 1, 4 }, { 1, 1, 5 } } << true;
    QTest::newRow("final on sheet 2, the jury's later row absent on sheet 1")
        << none << QList<QList<int>>{ { 1, 1, 4 }, { 0, 1, 6 } } << true;
    QTest::newRow("aborted on sheet 1, the jury's later row absent on sheet 2")
        << none << QList<QList<int>>{ { 0, 1, 2 }, { 1, 1, 6 } } << true;
    QTest::newRow("juries 1 and 2 final on sheet 1, their later rows absence marks on sheet 2")
        << none << QList<QList<int>>{ { 0, 1, 4 }, { 0, 2, 4 }, { 1, 1, 5 }, { 1, 2, 6 } } << true;
    // Both rows lie on one sheet here: the later absence is in force, but the final row is still
    // stored and still counts.
    QTest::newRow("a final row behind a later absence mark of its sheet")
        << none << QList<QList<int>>{ { 0, 1, 4 }, { 0, 1, 6 } } << true;
    QTest::newRow("absence marks on both sheets") << none << QList<QList<int>>{ { 0, 1, 5 }, { 1, 1, 6 } } << false;
}

void TestDuvuvApplication::prepareChecks()
{
    QFETCH(QList<int>, states);
    QFETCH(QList<QList<int>>, rows);
    QFETCH(bool, refused);

    Content content;
    content.judgementStates = states;
    content.rows = rows;
    prepare(content);
    openWindow();
    waitForInit();
    prompts->prompts.clear();

    window->setMainWindow(1);
    if (refused) {
        QCOMPARE(window->phase(), 0);
        // Compares the whole list, so the refusal must come in one box and with no other.
        QCOMPARE(texts(prompts->prompts), QStringList{ alreadyJudged });
        QCOMPARE(prompts->prompts.first().icon, int(QMessageBox::Critical));
    } else {
        QCOMPARE(window->phase(), 1);
        QVERIFY(qobject_cast<VorbereitungFenster*>(window->phaseWindow()));
        QVERIFY2(prompts->prompts.isEmpty(), qPrintable(texts(prompts->prompts).join(QLatin1Char('\n'))));
    }
}

void TestDuvuvApplication::checksWhenJudgementsUnread_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<bool>("held");   // another program holds the file; else its judgement table is gone
    QTest::newRow("preparation, the file held") << 1 << true;
    QTest::newRow("preparation, no judgement table") << 1 << false;
    QTest::newRow("running, the file held") << 3 << true;
    QTest::newRow("running, no judgement table") << 3 << false;
}

// Judgements that cannot be read are no judgements: the phase stays and
// the user is told why.
void TestDuvuvApplication::checksWhenJudgementsUnread()
{
    QFETCH(int, phase);
    QFETCH(bool, held);

    prepare(Content());
    openWindow();
    waitForInit();
    prompts->prompts.clear();
    QString reason;
    {
        // Declared outside the if, so that the hold lasts through the change of phase and ends
        // with the block.
        std::unique_ptr<LockHolder> holder;
        if (held) {
            holder = std::make_unique<LockHolder>(dbPath(), LockHolder::Exclusive);
            QVERIFY(holder->took());
            reason = JorvDB::heldText();
        } else {
            // Renames the table from a second connection while the window has the file open. The
            // file stays readable, but the query for the judgements fails.
            QVERIFY(otherConnectionRuns(dbPath(), "ALTER TABLE wertung RENAME TO aside;"));
            reason = QStringLiteral("no such table: wertung");
        }
        window->setMainWindow(phase);
    }
    QCOMPARE(window->phase(), 0);
    QVERIFY(qobject_cast<DuvuvStartFenster*>(window->phaseWindow()));
    // The reason of the database is put into HTML text, so it has to be escaped.
    QCOMPARE(texts(prompts->prompts),
             QStringList{ QStringLiteral("Die gespeicherten Wertungen können nicht gelesen werden:<br>")
                          + reason.toHtmlEscaped() });
    QCOMPARE(prompts->prompts.first().icon, int(QMessageBox::Critical));
    QVERIFY(!window->engine()->isOffice());
}

void TestDuvuvApplication::prepareRefusedAfterRunning()
{
    prepare(Content());
    openWindow();
    waitForInit();
    window->setMainWindow(3);
    QCOMPARE(window->phase(), 3);
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("mainMenuButton"))->isEnabled());
    // The click goes to the button within the phase window, the way a user leaves the running
    // phase.
    QTest::mouseClick(window->phaseWindow()->findChild<QPushButton*>(QStringLiteral("mainMenuButton")),
                      Qt::LeftButton);
    QCOMPARE(window->phase(), 0);
    prompts->prompts.clear();

    // No judgement was stored, so the refusal comes from the running phase having been entered
    // since the start and not from the contents of the file.
    window->setMainWindow(1);
    QCOMPARE(window->phase(), 0);
    QCOMPARE(texts(prompts->prompts), QStringList{ runningBegun });
    // The running phase is entered again with the address the office holds.
    window->setMainWindow(3);
    QCOMPARE(window->phase(), 3);
}

void TestDuvuvApplication::phaseWindows()
{
    openWindow();
    auto* start = qobject_cast<DuvuvStartFenster*>(window->phaseWindow());
    QVERIFY(start);
    QCOMPARE(start->phaseButtons()->button(2)->text(), QStringLiteral("Optionen"));

    // A QPointer turns null when its object is deleted, which shows below that the old phase
    // window is really gone and not just hidden.
    QPointer<QWidget> previous = start;
    start->phaseButtons()->button(2)->click();
    QCOMPARE(window->phase(), 2);
    QVERIFY(previous.isNull());
    auto* options = qobject_cast<OptionenFenster*>(window->phaseWindow());
    QVERIFY(options);
    // The timer that opens the options dialog by itself.
    const QPointer<QTimer> opening = activeTimer(*options);
    QVERIFY(opening);
    QVERIFY(!window->dateiMenu()->isEnabled());

    window->setMainWindow(7);
    QVERIFY(window->phaseWindow()->findChild<QLabel*>(QStringLiteral("title"))->text().contains(
        QLatin1String("<b>TEST</b>")));
    QVERIFY(!window->dateiMenu()->isEnabled());

    window->setMainWindow(0);
    // The menu was locked in phases 2 and 7 and must come back with the start window.
    QVERIFY(window->dateiMenu()->isEnabled());
    // The options window's timer died with it: no dialog ran, none can.
    QVERIFY(runQueued());
    // The timer belonged to the deleted options window. One that outlived it would open a dialog
    // over the start window.
    QVERIFY(opening.isNull());
    QVERIFY(prompts->dialogs.isEmpty());
}

void TestDuvuvApplication::mainMenuWhileDialogRuns()
{
    openWindow();
    waitForInit();
    window->setMainWindow(2);
    auto* options = qobject_cast<OptionenFenster*>(window->phaseWindow());
    QVERIFY(options);
    int phaseDuring = -1;
    // Runs in place of the dialog's own loop, so the click reaches the main menu button while the
    // program is still waiting for the dialog.
    prompts->queueDialog([&](QDialog&) {
        options->findChild<QPushButton*>(QStringLiteral("mainMenuButton"))->click();
        phaseDuring = window->phase();
        return int(QDialog::Accepted);
    });
    // The options dialog opens by itself.
    QTRY_COMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(prompts->dialogs.first().title, QStringLiteral("Optionen"));
    // The click is refused with a box: leaving would delete the window whose dialog is still
    // running. The start value -1 would show that the action never ran.
    QCOMPARE(phaseDuring, 2);
    QCOMPARE(texts(prompts->prompts).filter(QStringLiteral("kann nicht unterbrochen werden")).size(), 1);
    QCOMPARE(window->phase(), 2);

    // Every run refreshes the status text, also without a dialog.
    window->engine()->textLabel()->clear();
    // Without a dialog the run gives -1 but still writes the status text, which the line before
    // had cleared.
    QCOMPARE(options->execDialog(nullptr), -1);
    QCOMPARE(window->statusText(), QStringLiteral("  0   |   0   |   noch kein Wettkampf konfiguriert!"));

    options->findChild<QPushButton*>(QStringLiteral("mainMenuButton"))->click();
    QCOMPARE(window->phase(), 0);
}

void TestDuvuvApplication::preparationWithoutCompetition()
{
    openWindow();
    waitForInit();
    // Starts as true, the opposite of what is expected, so the check at the end also fails if the
    // dialog's action did not run.
    bool emailEnabled = true;
    // Asked for a fifth of a second after the window opens: as the window's
    // timer runs out.
    int ranOut = 0;
    int ranOutWhenAsked = -1;
    prompts->queueDialog([&](QDialog&) {
        emailEnabled = window->phaseWindow()->findChild<QPushButton*>(QStringLiteral("email"))->isEnabled();
        ranOutWhenAsked = ranOut;
        return int(QDialog::Rejected);
    });
    window->setMainWindow(1);
    // The question must not come while the window is being built; the timer brings it once the
    // event loop runs.
    QVERIFY(prompts->dialogs.isEmpty());
    QTimer* asking =
        window->phaseWindow()->findChild<QTimer*>(QStringLiteral("competitionTimer"), Qt::FindDirectChildrenOnly);
    QVERIFY(asking && asking->isActive());
    QCOMPARE(asking->interval(), 200);
    // Counts the timer's own events, so the order can be judged without measuring time.
    const EventWatch ticks(asking, QEvent::Timer, [&] { ++ranOut; });
    QTRY_COMPARE(prompts->dialogs.size(), 1);
    // The dialog came at the first expiry: 0 would mean that something other than the timer had
    // opened it, 2 that the first expiry had passed.
    QCOMPARE(ranOutWhenAsked, 1);
    QCOMPARE(prompts->dialogs.first().title, QStringLiteral("Wettkampf"));
    QVERIFY(!emailEnabled);
}

void TestDuvuvApplication::emailButtonFollowsStartList()
{
    Content content;
    // The entry exists but has no start number, so there is no start list to send yet.
    content.startList = false;
    prepare(content);
    openWindow();
    waitForInit();
    window->setMainWindow(1);
    auto* preparation = qobject_cast<VorbereitungFenster*>(window->phaseWindow());
    QVERIFY(preparation);
    QVERIFY(!preparation->emailButton()->isEnabled());
    QCOMPARE(preparation->emailButton()->text(), QStringLiteral("email versenden"));

    // The builder gives the entry its start number.
    QString builder;
    prompts->queueDialog([&](QDialog& dialog) {
        builder = QString::fromLatin1(dialog.metaObject()->className());
        // Writes a start number into the database as the real builder would. The button has to
        // follow the database after the dialog, not its result alone.
        window->database()->setStartNr(StarterIdPair{ 1, 7 });
        return int(QDialog::Accepted);
    });
    preparation->findChild<QPushButton*>(QStringLiteral("starterliste"))->click();
    QCOMPARE(builder, QStringLiteral("DuvuvStarterlisteEdit"));
    QVERIFY(preparation->emailButton()->isEnabled());
    // The first 17 characters hold the two counts and their separators; the competition's text
    // after them is not looked at here.
    QCOMPARE(window->statusText().left(17), QStringLiteral("  1   |   1   |  "));
    // The competition is known: the window does not ask for it by itself.
    QVERIFY(runQueued());
    QTimer* asking = preparation->findChild<QTimer*>(QStringLiteral("competitionTimer"), Qt::FindDirectChildrenOnly);
    QVERIFY(asking && !asking->isActive());
    // The one dialog is the builder. An inactive timer alone would not show that no question had
    // already been asked.
    QCOMPARE(prompts->dialogs.size(), 1);
}

void TestDuvuvApplication::helpAnchor()
{
    prepare(Content());
    openWindow();
    waitForInit();
    window->setMainWindow(1);
    auto* preparation = qobject_cast<VorbereitungFenster*>(window->phaseWindow());
    QVERIFY(preparation);
    // Replaces the real options dialog with a plain QDialog, so the class name in the help anchor
    // is known. cleanup() restores the service.
    officeServices().optionen = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, std::function<void()>) {
        auto* dialog = new QDialog(parent);
        dialog->setObjectName(QStringLiteral("options"));
        return dialog;
    };
    // The sub-window is made active by hand, since the help button takes its anchor from the
    // dialog in front: window class, underscore, dialog class.
    prompts->queueDialog([&](QDialog& dialog) {
        window->phaseWindow()->findChild<QMdiArea*>()->setActiveSubWindow(
            qobject_cast<QMdiSubWindow*>(dialog.parentWidget()));
        preparation->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
        return int(QDialog::Accepted);
    });
    preparation->findChild<QPushButton*>(QStringLiteral("optionen"))->click();
    // Pressed again after the dialog has ended, when the anchor is the window's class alone.
    preparation->findChild<QPushButton*>(QStringLiteral("helpButton"))->click();
    QVERIFY(log->has(QStringLiteral("anchor=VorbereitungFenster_QDialog")));
    QVERIFY(log->has(QStringLiteral("anchor=VorbereitungFenster")));
}

void TestDuvuvApplication::quitWhileDialogRuns()
{
    openWindow();
    waitForInit();
    window->setMainWindow(2);
    QPointer<QWidget> options = window->phaseWindow();
    // Deletes the main window from inside a dialog it is running. When the action returns, the
    // code that ran the dialog must not touch the deleted window.
    prompts->queueDialog([&](QDialog&) {
        window.reset();
        return int(QDialog::Rejected);
    });
    QTRY_VERIFY(!window);
    QVERIFY(options.isNull());
}

void TestDuvuvApplication::stationQuestionOutlivesTheQuit_data()
{
    QTest::addColumn<QString>("end");   // how the operator ends the office
    QTest::newRow("every window closed") << "closeAllWindows";
    QTest::newRow("Quit") << "Quit";
    QTest::newRow("the main window's close") << "close";
}

// Jury 1 of start 101 decided by hand; a Chief's copy changing it is held
// for the question, as an earlier run left it. The running office asks it
// again in a box of the standard handler while no window of the office is
// active (the operator reads the printed list in another program): the box
// stands over the main window and leaves the keyboard where it was. The
// operator ends the office without answering: the question stays held in
// the file, and the office started again asks it again.
void TestDuvuvApplication::stationQuestionOutlivesTheQuit()
{
    QFETCH(QString, end);

    Content content;
    content.judgementStates << 4;
    prepare(content);
    openWindow();
    waitForInit();
    setAreaCount(3);
    RorezarivIvezeDB& db = *window->database();
    // The id of the sheet that prepare() gave start number 101.
    const int wbId = db.getWbIdByStartNr(101);
    QVERIFY(wbId > 0);
    ACJudgementData hand;
    hand.WbID = wbId;
    hand.WettID = getCurrentWettkampf();
    hand.Gericht = 1;
    hand.State = 4;
    hand.setPercentForm();
    hand.setPercentMarks({qMakePair(100, 1.5)});
    QList<ACJudgementData> stored{hand};
    QVERIFY(db.storeHandJudgements(wbId, hand.WettID, stored, false));
    // Another judgement of the same jury on the same sheet, with other deductions than the one
    // made by hand, so the two differ and there is something to ask.
    ACJudgementData chiefs;
    chiefs.WbID = wbId;
    chiefs.Gericht = 1;
    chiefs.State = 4;
    chiefs.AbzugSchw = 120;
    chiefs.AbzugAusf = 300;
    chiefs.times.total = 240;
    HeldCopy copy;
    copy.startNr = 101;
    copy.area = 1;
    QVERIFY(db.getStarterById(copy.starter, wbId));
    copy.judgements << chiefs.toWertung();
    // The list names the juries whose question is still open. The same list is read back from the
    // file at the end.
    copy.asked = {1};
    QVERIFY(db.keepHeldCopy(copy));
    // Looks for a visible box by a phrase of its text, because standard boxes do not pass through
    // the prompt recorder. The cast gives both returns the same type.
    const auto question = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible() && box->text().contains(QLatin1String("Korrektur ersetzen")))
                return box;
        }
        return static_cast<QMessageBox*>(nullptr);
    };
    const QString asked = QStringLiteral("Die Wertung von Kampfgericht <b>1</b> für Starter <b>101</b>");

    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QPointer<QMessageBox> box;
    {
        // Lets real boxes appear while this block lasts; after it the recorder takes them again,
        // as the second start needs.
        StandardBoxes standard;
        window->setMainWindow(3);
        QCOMPARE(window->phase(), 3);
        // No window of the office is active from here on. The window that holds the keyboard is
        // noted next, to compare it once the box stands.
        QApplication::setActiveWindow(nullptr);
        QWindow* const keyboard = QGuiApplication::focusWindow();
        QTRY_VERIFY(question());
        box = question();
        QVERIFY2(box->text().contains(asked), qPrintable(box->text()));
        // Gives pending timers and events their turn first, so a box that takes the keyboard a
        // moment later would be noticed.
        QVERIFY(runPastTimers(50));
        QCOMPARE(box->windowHandle()->transientParent(), window->windowHandle());
        QCOMPARE(QGuiApplication::focusWindow(), keyboard);

        if (end == QLatin1String("closeAllWindows")) {
            QApplication::closeAllWindows();
        } else if (end == QLatin1String("Quit")) {
            QAction* quit = nullptr;
            for (QAction* action : window->dateiMenu()->actions()) {
                // 99 is the command number of Quit, one of the entries that come from the base
                // window.
                if (action->data().toInt() == 99)
                    quit = action;
            }
            QVERIFY(quit);
            quit->trigger();
        } else {
            window->close();
        }
        // Whichever way was taken, window and box must both go. The box may be deleted already,
        // which the QPointer shows as null.
        QTRY_VERIFY(!window->isVisible() && !(box && box->isVisible()));
        QVERIFY(runPastTimers(200));
    }
    {
        // Opened on its own connection, so it shows what is stored in the file and not what the
        // first window still has in memory.
        RorezarivIvezeDB file;
        QVERIFY(file.open(dbPath(), true));
        HeldCopy held;
        bool found = false;
        QVERIFY(file.findHeldCopy(101, held, found));
        QVERIFY(found);
        QCOMPARE(held.asked, QList<int>{1});
    }

    // The second office starts from the file alone. The boxes are cleared, so the first one
    // recorded afterwards comes from this start.
    window.reset();
    prompts->prompts.clear();
    openWindow();
    waitForInit();
    window->setMainWindow(3);
    QCOMPARE(window->phase(), 3);
    QTRY_VERIFY(!prompts->prompts.isEmpty());
    QVERIFY2(prompts->prompts.first().text.startsWith(asked), qPrintable(prompts->prompts.first().text));
}

void TestDuvuvApplication::printTwice()
{
    Content content;
    prepare(content);
    // Each request makes a new probe, so two equal pointers below mean that the window asked just
    // once and kept its dialog.
    officeServices().printDialog = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*, int) -> PrintDialog* {
        return new ProbePrintDialog(parent);
    };
    openWindow();
    waitForInit();
    QList<QDialog*> shown;
    QList<int> competitions;
    auto record = [&](QDialog& dialog) {
        shown << &dialog;
        // The cast holds because the maker above returns nothing but ProbePrintDialog.
        competitions << static_cast<ProbePrintDialog&>(dialog).competitionId;
        return int(QDialog::Rejected);
    };
    prompts->queueDialog(record);
    prompts->queueDialog(record);
    const int first = getCurrentWettkampf();
    window->Drucken();
    // Changes the current competition between the two runs: the dialog is kept, but it must take
    // the competition anew each time it is shown.
    setCurrentWettkampf(0);
    // The print button of a phase window reaches the same dialog.
    window->setMainWindow(2);
    window->phaseWindow()->findChild<QPushButton*>(QStringLiteral("printButton"))->click();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0), shown.at(1));
    QCOMPARE(competitions, (QList<int>{ first, 0 }));
}

void TestDuvuvApplication::printDuringHold_data()
{
    QTest::addColumn<QString>("hold");  // "", "held", "freed while open", "long read"
    QTest::addColumn<int>("document");  // its place in the print dialog
    QTest::addColumn<QString>("output"); // "pdf" or "print"
    QTest::addColumn<QString>("title");  // the document's title

    const struct
    {
        int place;
        const char* title;
    } documents[] = {{0, "Starterliste"}, {1, "Wertungsbogen"}, {6, "Ergebnisliste"}};
    // Four holds, three documents and two outputs make 24 rows. The empty hold is named "free" in
    // the row's name.
    for (const char* hold : {"", "held", "freed while open", "long read"}) {
        for (const auto& document : documents) {
            for (const char* output : {"pdf", "print"}) {
                QTest::addRow("%s, %s, %s", *hold ? hold : "free", document.title, output)
                    << QString::fromLatin1(hold) << document.place << QString::fromLatin1(output)
                    << QString::fromUtf8(document.title);
            }
        }
    }
}

// "Drucken" pressed while another program holds the file makes the
// documents of the current competition once the file is free, never those
// of a competition the file would not name; while it is held the dialog
// says so, and an output makes nothing and tells why in one box. Another
// program that reads the file is no hindrance.
void TestDuvuvApplication::printDuringHold()
{
    QFETCH(QString, hold);
    QFETCH(int, document);
    QFETCH(QString, output);
    QFETCH(QString, title);

    Content content;
    // Juries 1 and 2 each have a final judgement on both sheets, so the result list has both
    // riders to print.
    content.rows = {{0, 1, 4}, {0, 2, 4}, {1, 1, 4}, {1, 2, 4}};
    prepare(content);
    openWindow();
    waitForInit();
    prompts->prompts.clear();

    std::unique_ptr<LockHolder> other;
    if (!hold.isEmpty()) {
        // A shared lock lets others read, so the documents must come out as with a free file. The
        // exclusive one keeps readers out.
        other = std::make_unique<LockHolder>(
            dbPath(), hold == QLatin1String("long read") ? LockHolder::Shared : LockHolder::Exclusive);
        QVERIFY(other->took());
    }
    const bool held = hold == QLatin1String("held");
    PrintDialogStandIn printer;
    const QString file = tempFilePath(QStringLiteral("made.pdf"));
    QString stateShown;
    QString stateLeft;
    bool freedSeen = false;
    prompts->queueDialog([&](QDialog& dialog) {
        auto* state = dialog.findChild<QLabel*>(QStringLiteral("fileState"));
        // A hidden label counts as no message, whatever text it still holds.
        stateShown = state->isHidden() ? QString() : state->text();
        if (hold == QLatin1String("freed while open")) {
            // Frees the file while the dialog is open; the print button is pressed after the
            // notice has gone.
            other->release();
            // The dialog reads the competition again by itself.
            freedSeen = QTest::qWaitFor([state] { return state->isHidden(); }, 10000);
        }
        stateLeft = state->isHidden() ? QString() : state->text();
        dialog.findChild<QRadioButton*>(QStringLiteral("creator%1").arg(document))->click();
        dialog.findChild<QPushButton*>(output == QLatin1String("pdf") ? QStringLiteral("pdfButton")
                                                                      : QStringLiteral("printButton"))
            ->click();
        return int(QDialog::Rejected);
    });
    QString proposed;
    int fileDialogs = 0;
    if (output == QLatin1String("pdf")) {
        // The second queued action answers the file chooser that follows the PDF button. Printing
        // opens none, so nothing is queued for it.
        prompts->queueDialog([&](QDialog& dialog) {
            auto& chooser = static_cast<QFileDialog&>(dialog);
            ++fileDialogs;
            // The proposed name is read before another file is chosen, as selecting one would
            // replace it.
            proposed = QFileInfo(chooser.selectedFiles().value(0)).fileName();
            chooser.selectFile(file);
            return int(QDialog::Accepted);
        });
    }
    window->Drucken();
    const QString made = output == QLatin1String("pdf") ? file : printer.files.value(0);

    const QStringList unread = log->lines(QtWarningMsg).filter(QStringLiteral("not read outside a read"));
    QVERIFY2(unread.isEmpty(), qPrintable(unread.join(QLatin1Char('\n'))));
    const bool shown = hold == QLatin1String("held") || hold == QLatin1String("freed while open");
    // The notice must be there exactly when the dialog opened on a locked file. A free file and a
    // mere reader must give none.
    QVERIFY2(stateShown.contains(JorvDB::busyText()) == shown, qPrintable(stateShown));
    if (held) {
        QVERIFY2(stateLeft.contains(JorvDB::busyText()), qPrintable(stateLeft));
        // One box names the document and the reason. No file chooser, no print call and no file
        // may follow, so nothing half made is left.
        QCOMPARE(prompts->prompts.size(), 1);
        const UserPrompt& refusal = prompts->prompts.first();
        QCOMPARE(refusal.icon, int(QMessageBox::Critical));
        QVERIFY2(refusal.text.contains(title) && refusal.text.contains(JorvDB::busyText()),
                 qPrintable(refusal.text));
        QCOMPARE(fileDialogs, 0);
        QCOMPARE(printer.calls, 0);
        QVERIFY(!QFileInfo::exists(file));
        return;
    }
    QVERIFY2(stateLeft.isEmpty(), qPrintable(stateLeft));
    QCOMPARE(freedSeen, hold == QLatin1String("freed while open"));
    // Only the export folder, which the settings cannot keep while another
    // program reads the file, is told on its own.
    QStringList told = texts(prompts->prompts);
    // The negative lookahead keeps every text that does not begin with this one message; any text
    // left over fails the next check.
    told = told.filter(QRegularExpression(QStringLiteral("^(?!Die Einstellung <b>Exportverzeichnis</b>)")));
    QVERIFY2(told.isEmpty(), qPrintable(told.join(QLatin1Char('\n'))));
    if (output == QLatin1String("pdf"))
        QVERIFY2(proposed.startsWith(title + QStringLiteral("_Cup_2024")), qPrintable(proposed));
    // Reads the text back from the PDF or from the file the printer received. Both riders and the
    // competition must be in it, so an empty document does not pass.
    const QString text = pdfLayoutText(made);
    for (const QString& named : {QStringLiteral("Cup"), QStringLiteral("Alt"), QStringLiteral("Bach")})
        QVERIFY2(text.contains(named), qPrintable(named + QStringLiteral(" not in:\n") + text));
    QVERIFY2(!text.contains(QStringLiteral("nicht gefunden")), qPrintable(text));
}

void TestDuvuvApplication::exportSchedule_data()
{
    QTest::addColumn<bool>("startList");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("text");   // %1: the blocks written
    QTest::addColumn<int>("icon");

    QTest::newRow("unwritable file") << true << false
                                     << QStringLiteral("Es wurden <b>keine Trainingszeiten exportiert</b>, weil ein "
                                                       "Fehler aufgetreten ist!")
                                     << int(QMessageBox::Warning);
    QTest::newRow("no planned blocks") << false << true
                                       << QStringLiteral("Es wurden <b>0 Trainingsblöcke exportiert</b>.")
                                       << int(QMessageBox::Warning);
    QTest::newRow("start list") << true << true << QStringLiteral("Es wurden <b>%1 Trainingsblöcke exportiert</b>.")
                                << int(QMessageBox::Information);
}

void TestDuvuvApplication::exportSchedule()
{
    QFETCH(bool, startList);
    QFETCH(bool, writable);
    QFETCH(QString, text);
    QFETCH(int, icon);

    Content content;
    content.startList = startList;
    prepare(content);
    openWindow();
    waitForInit();
    // A folder that is a file cannot take the export, whoever runs the test.
    const QString folder = testWorkDir() + (writable ? QStringLiteral("/export") : QStringLiteral("/blocker"));
    if (writable)
        QVERIFY(QDir().mkpath(folder));
    else
        QVERIFY(writeTestFile(folder, "a file"));
    const QString file = folder + QStringLiteral("/times.csv");
    // Removes an earlier export, so the size checked at the end belongs to this run.
    QFile::remove(file);
    prompts->queueDialog(typeName(file));
    prompts->prompts.clear();
    window->Export();
    QCOMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(prompts->prompts.size(), 1);
    const UserPrompt& box = prompts->prompts.first();
    QCOMPARE(box.title, QStringLiteral("Trainingsexport"));
    QCOMPARE(box.icon, icon);
    // The number of blocks is not fixed: the text is split at %1 and turned into a pattern with a
    // number between the escaped halves.
    if (text.contains(QLatin1String("%1"))) {
        const QStringList around = text.split(QStringLiteral("%1"));
        const QRegularExpression count(QRegularExpression::escape(around.first()) + QStringLiteral("(\\d+)")
                                       + QRegularExpression::escape(around.last()));
        const QRegularExpressionMatch match = count.match(box.text);
        QVERIFY2(match.hasMatch(), qPrintable(box.text));
        // Zero has its own row with a warning, so the message with the information icon must name
        // at least one block.
        QVERIFY(match.captured(1).toInt() > 0);
        QVERIFY(QFileInfo(file).size() > 0);
    } else {
        QCOMPARE(box.text, text);
    }
}

void TestDuvuvApplication::compareWithNoDatabase()
{
    openWindow();
    waitForInit();
    const QString file = testWorkDir() + QStringLiteral("/other/garbage.ldb");
    // 4096 bytes of 'x' exist as a file but are no database, so the choice is accepted and the
    // opening fails.
    QVERIFY(writeTestFile(file, QByteArray(4096, 'x')));
    prompts->queueDialog(typeName(file));
    prompts->prompts.clear();
    window->compare();
    QVERIFY(!prompts->prompts.isEmpty());
    const UserPrompt& box = prompts->prompts.last();
    QCOMPARE(box.text, QStringLiteral("Die zu vergleichende Datenbank konnte nicht geöffnet werden!<br><br>Bitte "
                                      "Stellen Sie sicher, das es sich um ein <b>Redozazazeruv Datenbank</b> "
                                      "handelt!"));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QCOMPARE(box.buttons, int(QMessageBox::Abort));
    // The failed comparison must not have closed or exchanged the office's own file.
    QVERIFY(window->database()->isOpen());
    QCOMPARE(window->database()->fileName, dbPath());
}

void TestDuvuvApplication::newCompetition()
{
    prepare(Content());
    openWindow();
    waitForInit();
    QVERIFY(!window->statusText().contains(QLatin1String("noch kein Wettkampf")));
    const int competitions = window->database()->count("wettkampf");
    QVERIFY(competitions > 0);
    // Accepts the dialog for the new competition and rejects another one that should come first,
    // so the wrong dialog cannot pass unnoticed.
    prompts->queueDialog([](QDialog& dialog) {
        if (dialog.windowTitle() != QLatin1String("neuer Wettkampf"))
            return int(QDialog::Rejected);
        dialog.accept();
        return int(QDialog::Accepted);
    });
    window->neu();
    QCOMPARE(prompts->dialogs.last().title, QStringLiteral("neuer Wettkampf"));
    QCOMPARE(window->statusText(), QStringLiteral("  0   |   0   |   noch kein Wettkampf konfiguriert!"));
    QCOMPARE(window->database()->count("starter"), 0);
    // The starters are deleted but the rows of the competitions stay; the status text says that
    // none is configured because none is current any more.
    QCOMPARE(window->database()->count("wettkampf"), competitions);
}

void TestDuvuvApplication::closeWithAlternative_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void TestDuvuvApplication::closeWithAlternative()
{
    QFETCH(int, answer);

    // The answer is part of the path, so the two rows do not share a file.
    const QString alternative = testWorkDir() + QStringLiteral("/stick-%1/Velto.ldb").arg(answer);
    QVERIFY(QDir().mkpath(QFileInfo(alternative).path()));
    QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), alternative);
    openWindow();
    QCOMPARE(window->database()->fileName, alternative);
    QTRY_COMPARE(getCreationVersion(), QStringLiteral("4.3.5"));
    window->show();
    prompts->prompts.clear();
    prompts->queueAnswer(answer);
    window->close();
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->prompts.first().title.isEmpty());
    QVERIFY(prompts->prompts.first().text.contains(QLatin1String("<b>alternative Datenbank</b>")));
    // Yes removes the setting, so the next start uses the standard file; No keeps the path.
    QCOMPARE(QSettings().value(QStringLiteral("ALTERNATIVE_DB")).toString(),
             answer == QMessageBox::Yes ? QString() : alternative);
    // Closing asks about the next start only: the file in use stays open while the window object
    // exists.
    QVERIFY(window->database()->isOpen());
    QCOMPARE(window->database()->fileName, alternative);
}

void TestDuvuvApplication::garbageDatabaseKeptAside()
{
    const QByteArray garbage = QByteArray("not a database ") + QByteArray(3000, '#');
    QVERIFY(writeTestFile(dbPath(), garbage));
    // The constructor finds the damaged file; the box and the new version come later and are
    // therefore awaited.
    window = std::make_unique<DuvuvApplication>();
    QTRY_VERIFY(texts(prompts->prompts).join(QString()).contains(QStringLiteral("unverändert")));
    QTRY_COMPARE(getCreationVersion(), QStringLiteral("4.3.5"));
    const QStringList aside =
        QDir(QFileInfo(dbPath()).path()).entryList(QStringList{ QStringLiteral("Velto.ldb.unusable-*") });
    // Exactly one copy was put aside, and the check below shows it byte for byte the same, so the
    // user can still have it examined.
    QCOMPARE(aside.size(), 1);
    QFile kept(QFileInfo(dbPath()).path() + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), garbage);
    const QString box = texts(prompts->prompts).filter(QStringLiteral("unverändert")).first();
    QVERIFY(box.contains(dbPath()));
    QVERIFY(box.contains(aside.first()));
    QVERIFY(window->database()->isOpen());
}

void TestDuvuvApplication::alternativeFolderMissing()
{
    // Not created, as if the drive holding the file had been taken out.
    const QString folder = testWorkDir() + QStringLiteral("/unplugged");
    const QString alternative = folder + QStringLiteral("/Velto.ldb");
    QSettings().setValue(QStringLiteral("ALTERNATIVE_DB"), alternative);
    window = std::make_unique<DuvuvApplication>();
    QVERIFY(!window->database()->isOpen());
    QTRY_VERIFY(texts(prompts->prompts).join(QString()).contains(QLatin1String("nicht erreichbar")));
    const UserPrompt box = prompts->prompts.at(texts(prompts->prompts).indexOf(
        texts(prompts->prompts).filter(QStringLiteral("nicht erreichbar")).first()));
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QVERIFY(box.text.contains(alternative));
    QVERIFY(box.text.contains(QLatin1String("Datei - Open...")));
    // The program must neither create the missing folder nor quietly set up a standard file in its
    // place.
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(!QFileInfo::exists(dbPath()));
    // The window says that no competition file is open; a phase that
    // would work on it says so and how to open one.
    QCOMPARE(window->statusText(), fileNotOpen);
    prompts->prompts.clear();
    window->setMainWindow(2);
    QCOMPARE(window->phase(), 0);
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->prompts.first().text.startsWith(notOpenBox.arg(alternative)));
    QVERIFY(!QFileInfo::exists(folder));
}

void TestDuvuvApplication::openWhileHeld_data()
{
    QTest::addColumn<bool>("byMenu");    // "Datei - Open" of another file; else the program start
    QTest::addColumn<bool>("waits");     // the user tries again until the lock is gone
    QTest::newRow("start, lock ends while the user is asked") << false << true;
    QTest::newRow("start, the user does not wait") << false << false;
    QTest::newRow("Datei - Open, lock ends while the user is asked") << true << true;
    QTest::newRow("Datei - Open, the user does not wait") << true << false;
}

void TestDuvuvApplication::openWhileHeld()
{
    QFETCH(bool, byMenu);
    QFETCH(bool, waits);
    prepare(Content());
    // By the menu a second file is held while the office already works on its own; at the start it
    // is the office's own file.
    const QString held = byMenu ? testWorkDir() + QStringLiteral("/held.ldb") : dbPath();
    if (byMenu) {
        QFile::remove(held);
        QVERIFY(QFile::copy(dbPath(), held));
        openWindow();
        waitForInit();
        prompts->prompts.clear();
    }
    // The content before the test, to prove at the end that neither the question nor a refusal
    // changed it.
    const QStringList before = freshView(held);
    const QString question = QStringLiteral("Die Datei <b>%1</b> wird gerade von einem anderen Programm benutzt")
                                 .arg(held);
    prompts->queueAnswer(waits ? QMessageBox::Retry : QMessageBox::Cancel);
    {
        LockHolder holder(held, LockHolder::Exclusive);
        QVERIFY(holder.took());
        // With 1 the lock goes while the question stands, so Retry succeeds. With 0 it stays until
        // the block ends, after the user has given up.
        ReleaseWhenAsked release(holder, waits ? 1 : 0);
        if (byMenu) {
            prompts->queueDialog([held](QDialog& dialog) {
                static_cast<QFileDialog&>(dialog).selectFile(held);
                return int(QDialog::Accepted);
            });
            prompts->queueAction(0);   // as the alternative database
            // open() tells whether the chosen file is open now, which is so exactly if the user
            // waited.
            QCOMPARE(window->open(), waits);
        } else {
            window = std::make_unique<DuvuvApplication>();
        }
        QVERIFY(!prompts->prompts.isEmpty());
        QVERIFY2(prompts->prompts.first().text.startsWith(question), qPrintable(prompts->prompts.first().text));
        if (!waits && !byMenu) {
            // Init finds the file busy: it neither puts it aside nor sets
            // up a new one, and tells nothing more.
            QTRY_VERIFY(log->has(QStringLiteral("busy Database: ") + held));
            QCOMPARE(prompts->prompts.size(), 1);
        }
    }
    RorezarivIvezeDB* db = window->database();
    // Closed in one case alone: at the start without waiting. After a cancelled menu choice the
    // office keeps the file it had, as the next check of the name shows.
    QCOMPARE(db->isOpen(), waits || byMenu);
    QCOMPARE(db->fileName, waits || !byMenu ? held : dbPath());
    // A busy file is not a damaged one, so it must not be renamed and replaced.
    QCOMPARE(QDir(QFileInfo(held).path()).entryList(QStringList{ QStringLiteral("*.unusable-*") }), QStringList());
    if (waits) {
        waitForInit();
        QVERIFY(window->statusText().contains(QLatin1String("Cup")));
    } else {
        QCOMPARE(texts(prompts->prompts).size(), 1);
        QCOMPARE(freshView(held), before);
    }
    // The window is gone before the file is read for the comparison, so anything it writes at its
    // end is included.
    window.reset();
    // Nothing the file held was lost or changed (the office itself may have
    // stored its settings since), and it opens unasked now.
    const QStringList after = freshView(held);
    for (const QString& row : before)
        QVERIFY2(after.contains(row), qPrintable(row));
    if (!byMenu) {
        prompts->prompts.clear();
        openWindow();
        QVERIFY(prompts->prompts.isEmpty());
    }
}

void TestDuvuvApplication::startQuestionButtons_data()
{
    QTest::addColumn<bool>("languageStored");
    QTest::newRow("first start") << false;
    QTest::newRow("German stored") << true;
}

// The office starts while another program holds its file, on the first
// start (no language chosen yet) and with German stored, under the system
// languages the test runs under: the buttons of the question read as the
// words its text names them with.
void TestDuvuvApplication::startQuestionButtons()
{
    QFETCH(bool, languageStored);
    prepare(Content());
    QSettings settings;
    // Takes away the language that initTestCase() stored, as on a computer where the office has
    // not run yet.
    if (!languageStored)
        settings.remove(QStringLiteral("LANGUAGE"));
    prompts->queueAnswer(QMessageBox::Cancel);
    {
        LockHolder holder(dbPath(), LockHolder::Exclusive);
        QVERIFY(holder.took());
        window = std::make_unique<DuvuvApplication>();
    }
    // Put back before the checks, since a failing check leaves the function and the later tests
    // rely on the language.
    settings.setValue(QStringLiteral("LANGUAGE"), QStringLiteral("DE"));
    QVERIFY(!prompts->prompts.isEmpty());
    // A copy, which the box further down is built from.
    const UserPrompt question = prompts->prompts.first();
    QVERIFY2(question.text.contains(QLatin1String("wird gerade von einem anderen Programm benutzt")),
             qPrintable(question.text));
    QVERIFY(question.text.contains(QLatin1String("<b>Wiederholen</b>")));
    QVERIFY(question.text.contains(QLatin1String("<b>Abbrechen</b>")));
    // The box as the user sees it.
    const std::unique_ptr<QMessageBox> box(newMessageBox(question));
    QCOMPARE(box->buttons().size(), 2);
    QCOMPARE(box->button(QMessageBox::Retry)->text(), QStringLiteral("Wiederholen"));
    QCOMPARE(box->button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // Cancel is the default, so Enter without reading does not go on trying.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
    QVERIFY(!window->database()->isOpen());
}

// After "Abbrechen" on that question the window says that the competition
// file is not open and how to open it, and so does each phase that would
// work on it; once the other program is done, "Datei - Open..." of the file
// brings the competition back.
void TestDuvuvApplication::startWindowAfterCancel()
{
    prepare(Content());
    const QStringList before = freshView(dbPath());
    prompts->queueAnswer(QMessageBox::Cancel);
    {
        LockHolder holder(dbPath(), LockHolder::Exclusive);
        QVERIFY(holder.took());
        window = std::make_unique<DuvuvApplication>();
    }
    // Init has met the file as well by now. A single box means that the user was not told twice.
    QTRY_VERIFY(log->has(QStringLiteral("busy Database: ") + dbPath()));
    QCOMPARE(prompts->prompts.size(), 1);
    auto* start = qobject_cast<DuvuvStartFenster*>(window->phaseWindow());
    QVERIFY(start);
    QCOMPARE(window->statusText(), fileNotOpen);

    // Phase 2 comes last and is the one entered after the file has been opened, so the same button
    // is seen refused and then working.
    for (const int phase : {1, 3, 2}) {
        prompts->prompts.clear();
        start->phaseButtons()->button(phase)->click();
        QCOMPARE(window->phase(), 0);
        // The same start window, not a new one: a refused phase must leave the window that stands
        // untouched.
        QCOMPARE(window->phaseWindow(), start);
        QCOMPARE(prompts->prompts.size(), 1);
        const UserPrompt told = prompts->prompts.first();
        QVERIFY2(told.text.startsWith(notOpenBox.arg(dbPath())), qPrintable(told.text));
        QVERIFY(told.text.contains(QLatin1String("<b>Datei - Open...</b>")));
        QVERIFY(told.text.contains(QLatin1String("starten Sie es neu")));
        // "noch keine" is how the messages about missing data are worded. A file that is not open
        // must not be reported as an empty competition.
        QVERIFY(!told.text.contains(QLatin1String("noch keine")));
        QCOMPARE(told.icon, int(QMessageBox::Warning));
        QCOMPARE(told.title, window->windowTitle());
    }
    QCOMPARE(window->statusText(), fileNotOpen);
    // No phase's dialog opens by itself: no phase window stands whose timer
    // would open it.
    QVERIFY(runQueued());
    QCOMPARE(window->findChildren<DuvuvMainWindow*>(), QList<DuvuvMainWindow*>());
    QVERIFY(prompts->dialogs.isEmpty());
    QCOMPARE(freshView(dbPath()), before);

    // The other program is done: the file opened by the menu.
    prompts->prompts.clear();
    prompts->queueDialog([this](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(dbPath());
        return int(QDialog::Accepted);
    });
    prompts->queueAction(1);   // as the standard database
    QVERIFY(window->open());
    QVERIFY(window->database()->isOpen());
    QVERIFY2(window->statusText().contains(QLatin1String("Cup")), qPrintable(window->statusText()));
    // With the file open the button that was refused before leads to the options phase.
    start->phaseButtons()->button(2)->click();
    QCOMPARE(window->phase(), 2);
}

void TestDuvuvApplication::manualScoringInView_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("default size 1100 x 800") << QSize(1920, 1080);
    QTest::newRow("1366 x 768 screen") << QSize(1366, 768);
}

void TestDuvuvApplication::manualScoringInView()
{
    QFETCH(QSize, screen);
    prepare(Content());
    openWindow();
    waitForInit();
    // Set before the window of the phase is made; the last editor looked at below is that of jury
    // 3.
    setJuryCount(3);
    window->setMainWindow(3);
    QVERIFY(qobject_cast<DurchfuehrungFenster*>(window->phaseWindow()));
    // The size the window opens at on that screen.
    window->resize(DuvuvApplication::minimumSizeFor(screen));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    prompts->prompts.clear();

    bool looked = false;
    // Separate from the queued action because QVERIFY returns without a value, which a lambda
    // returning the dialog's int result could not do.
    auto look = [&](QDialog& dialog) {
        dialog.show(); // as its run shows it
        QCoreApplication::processEvents();
        const auto* mdi = window->phaseWindow()->findChild<QMdiArea*>();
        // The area for sub-windows in the coordinates of the main window. inView() maps each
        // widget the same way, so the rectangles can be compared.
        const QRect room(mdi->viewport()->mapTo(window.get(), QPoint()), mdi->viewport()->size());
        QVERIFY(window->rect().contains(room));
        auto inView = [&](QWidget* widget) {
            return room.contains(QRect(widget->mapTo(window.get(), QPoint()), widget->size()));
        };
        QVERIFY(inView(dialog.parentWidget())); // the whole sub-window

        // The buttons below the scrolling part are in view as they are.
        auto* area = dialog.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(area);
        QStringList buttons;
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            // Buttons inside the scrolling part may lie out of view and are left to the check at
            // the end; hidden and empty ones have nothing to show.
            if (!button->isVisible() || button->size().isEmpty() || area->isAncestorOf(button))
                continue;
            buttons << button->text();
            QVERIFY2(inView(button), qPrintable(button->text()));
        }
        // "Hilfe", "Speichern", "Schließen"
        for (int text : { 76, 64, 66 })
            QVERIFY2(buttons.contains(baseText(text)), qPrintable(buttons.join(QLatin1Char(','))));

        // What does not fit scrolls into view: the last jury's last count.
        QWidget* last = static_cast<DuvuvHandwertung&>(dialog).editor(3)->countBox(3);
        const QPoint centre = last->mapTo(area->widget(), last->rect().center());
        area->ensureVisible(centre.x(), centre.y(), last->width(), last->height());
        QVERIFY(inView(last));
        // Reached only if none of the checks above left the lambda early, which is why it is
        // tested after the dialog.
        looked = true;
    };
    prompts->queueDialog([&](QDialog& dialog) {
        look(dialog);
        return int(QDialog::Rejected);
    });
    window->phaseWindow()->findChild<QPushButton*>(QStringLiteral("handwertung"))->click();
    QVERIFY(looked);
    QCOMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(prompts->dialogs.first().className, QStringLiteral("DuvuvHandwertung"));
}

void TestDuvuvApplication::noticeKeepsButtonsInRoom_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("kind");        // how the office opens it
    QTest::addColumn<QStringList>("buttons");

    const QStringList printButtons = {"printButton", "previewButton", "pdfButton", "officeButton", "excelButton",
                                      "closeButton"};
    for (const QSize& screen : {QSize(1366, 768), QSize(1024, 768)}) {
        const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
        QTest::addRow("%s, options, by the options window", size.constData())
            << screen << "options" << QStringList{"close"};
        QTest::addRow("%s, print dialog, by Drucken", size.constData()) << screen << "print" << printButtons;
    }
}

// A dialog the office opens while another program holds its file says why
// it shows nothing. On a laptop's screen (its task bar takes 40 pixels),
// the office's window filling it, the dialog's buttons lie whole in the
// screen's free area, and in the area of sub-windows it runs in, while the
// notice stands and once the file is free; then the dialog has the size it
// opens with on a free file.
void TestDuvuvApplication::noticeKeepsButtonsInRoom()
{
    QFETCH(QSize, screen);
    QFETCH(QString, kind);
    QFETCH(QStringList, buttons);
    prepare(Content());
    // On the 1366 x 768 screen this leaves a free area of 1366 x 728 from the corner at 0, 0.
    const QRect room(QPoint(), screen - QSize(0, 40));
    // In force until the function ends, so the free and the held run see the same screen.
    const ScreenRoomScope laptop(room);

    QList<Look> free;
    lookAtDialog(kind, buttons, room, false, free);
    // A failed check inside lookAtDialog() leaves just that function. Without this the lists would
    // be used although they may be empty.
    if (QTest::currentTestFailed())
        return;
    QList<Look> held;
    lookAtDialog(kind, buttons, room, true, held);
    if (QTest::currentTestFailed())
        return;
    // The free run gives one look. The held run gives two, the first with the notice and the
    // second after the file was freed.
    QCOMPARE(free.size(), 1);
    QCOMPARE(held.size(), 2);
    QVERIFY(!free.first().notice);
    QVERIFY(held.first().notice);
    QVERIFY(!held.last().notice);
    for (const Look& look : free + held) {
        QVERIFY2(look.outside.isEmpty(), qPrintable(QStringLiteral("dialog %1x%2: ")
                                                        .arg(look.size.width())
                                                        .arg(look.size.height())
                                                    + look.outside.join(QLatin1String(", "))));
    }
    // The notice may change the dialog's size while it stands, but afterwards nothing of that may
    // remain.
    QCOMPARE(held.last().size, free.first().size);
}

void TestDuvuvApplication::lookAtDialog(const QString& kind, const QStringList& buttons, const QRect& room,
                                        bool held, QList<Look>& looks)
{
    // Both runs happen in one test, so the line from the first window's Init would end the wait at
    // once.
    log->messages.clear();   // the Init of this window, not of one before
    openWindow();
    waitForInit();
    window->move(room.topLeft());
    window->resize(room.size());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    prompts->prompts.clear();
    std::unique_ptr<LockHolder> other;
    if (held) {
        other = std::make_unique<LockHolder>(dbPath(), LockHolder::Exclusive);
        QVERIFY(other->took());
    }

    const auto look = [&buttons, &room](QDialog& dialog) {
        Look seen;
        seen.size = dialog.size();
        for (const QString& name : buttons) {
            // In sight in its window, and its window on the screen.
            auto* button = dialog.findChild<QPushButton*>(name);
            // Two conditions: the button is not cut off within its window, and its place on the
            // screen lies in the free area.
            if (!liesWhole(button) || !room.contains(QRect(button->mapToGlobal(QPoint()), button->size())))
                seen.outside << sightOf(button);
        }
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            // The two kinds of dialog name their notice differently; either one counts if it is
            // visible.
            const bool notice = label->objectName() == QLatin1String("readNotice")
                                || label->objectName() == QLatin1String("fileState");
            seen.notice = seen.notice || (notice && label->isVisible());
        }
        return seen;
    };
    bool ran = false;
    // True from the start on a free file, where there is no notice to wait for.
    bool gone = !held;   // the notice, once the file was free
    prompts->queueDialog([&](QDialog& dialog) {
        ran = true;
        dialog.show();   // as its run shows it
        QCoreApplication::processEvents();
        looks << look(dialog);
        if (other) {
            other->release();
            // Waits up to ten seconds for the dialog to notice by itself that the file is free,
            // then lets the layout settle before the second look.
            gone = QTest::qWaitFor([&] { return !look(dialog).notice; }, 10000);
            QCoreApplication::processEvents();
            looks << look(dialog);
        }
        return int(QDialog::Rejected);
    });
    if (kind == QLatin1String("options"))
        window->setMainWindow(2);   // the options dialog opens by itself
    else
        window->Drucken();
    // The options dialog opens by a timer after the change of phase, so its run has to be awaited.
    // Drucken() has already run its dialog by now.
    QTRY_VERIFY(ran);
    QVERIFY(gone);
    QVERIFY2(prompts->prompts.isEmpty(), qPrintable(texts(prompts->prompts).join(QLatin1Char('\n'))));
    // Ended here so that the next call starts with a new window.
    window.reset();
}

void TestDuvuvApplication::screenshots()
{
    const QString folder = qEnvironmentVariable("JORV_SCREENSHOTS");
    // An unset variable gives an empty text, so a normal run skips this test and writes no
    // pictures.
    if (folder.isEmpty())
        QSKIP("JORV_SCREENSHOTS names no folder");
    QVERIFY(QDir().mkpath(folder));
    openWindow();
    window->resize(window->minimumSize());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto save = [&](const QString& name) {
        // Gives the window a moment to paint what was just shown before it is grabbed.
        QTest::qWait(100);
        QVERIFY(window->grab().save(folder + QLatin1Char('/') + name, "PNG"));
    };
    save(QStringLiteral("start.png"));
    // The dialog is left open while the picture is taken.
    prompts->queueDialog([&](QDialog& dialog) {
        dialog.show();
        save(QStringLiteral("preparation.png"));
        return int(QDialog::Rejected);
    });
    window->setMainWindow(1);
    // The dialog opens by itself after the phase has begun; its picture must be taken before the
    // phase is left.
    QTRY_COMPARE(prompts->dialogs.size(), 1);
    window->setMainWindow(0);
    prompts->queueDialog([&](QDialog& dialog) {
        dialog.show();
        save(QStringLiteral("options.png"));
        return int(QDialog::Rejected);
    });
    window->setMainWindow(2);
    // Two in all: the recorder keeps the dialog of the preparation in its list as well.
    QTRY_COMPARE(prompts->dialogs.size(), 2);
    for (const char* name : { "start.png", "preparation.png", "options.png" })
        QVERIFY(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).size() > 0);
}

JORV_TEST_MAIN(TestDuvuvApplication)

} // namespace tst_duvuvapplication
#include "tst_duvuvapplication.moc"
