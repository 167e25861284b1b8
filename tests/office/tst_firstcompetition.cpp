// A first competition, played through the office's own windows as a new
// organiser plays it: the German language folder as the build ships it
// beside the program, a fresh home folder, fresh settings and a new
// competition database. The office starts without a warning, the language
// is chosen, a competition is stored, clubs and athletes are made in their
// editors, score sheets are written from the shipped rules (one is refused
// for a wrong follow-up exercise), the start list is built for two areas,
// start and results lists are printed and read back from the PDF, the
// running phase opens and two sheets scored by hand are ranked.
//
// Message boxes are answered by the prompt seam, printing goes to PDF files
// through the print seam, the network engine talks on a private loopback.
#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "documents/documentservices.h"
#include "editors/acfigureselectiontable.h"
#include "editors/acsheetedit.h"
#include "editors/athleteselectiontable.h"
#include "editors/disziplinartselector.h"
#include "editors/editorinstall.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "editors/vereinselector.h"
#include "editors/vereinview.h"
#include "frame/applicationwindow.h"
#include "frame/helpviewer.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdateedit.h"
#include "frame/jorvdbselector.h"
#include "frame/languagedialog.h"
#include "frame/sportlerlisting.h"
#include "frame/vereinlisting.h"
#include "lanfixture.h"
#include "office/duvuvapplication.h"
#include "office/duvuvdbadmin.h"
#include "office/duvuvoptionendiszi.h"
#include "office/duvuvsheetlisting.h"
#include "office/duvuvstartfenster.h"
#include "office/installofficeservices.h"
#include "openwindows.h"
#include "office/vorbereitungfenster.h"
#include "printdialogstandin.h"
#include "running/doppelstarttable.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvhandwertung.h"
#include "running/duvuvnetengine.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstarterlisteedit.h"
#include "running/handwertungedit.h"
#include "running/officeservices.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSettings>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <memory>

namespace tst_firstcompetition {

namespace {

// Typed into the new competition's dialog, then looked for in the stored record, the status text
// and both printed lists, so the umlaut has to survive the database and the PDF as well.
const QString competitionName = QStringLiteral("Frühjahrspokal Musterstadt");

// One athlete to enter. Sheets refer to riders by their position in the list, so inserting or
// reordering riders means changing the indices in the sheets too.
struct Rider
{
    QString first;
    QString last;
    // Turned into a birth year counted back from the current year, so the riders stay in their age
    // classes whatever year the test runs in.
    int age;
    // Counted from 1: makeAthlete clicks the radio button at gender - 1, so 2 takes the second
    // button.
    int gender;
    int club;    // index into the clubs made
    QString uciId;
    // Stays 0 until makeAthlete has saved the athlete; writeSheet needs it to find the athlete in
    // the sheet editor.
    int id = 0;
};

// A score sheet: the riders (indices), discipline, class (gender and age
// class), exercise codes.
struct Sheet
{
    // One entry for a single rider, two for a pair; the position in this list is also the row in
    // the editor's athlete table.
    QList<int> riders;
    int diszi;
    int gender;
    int ak;
    QStringList codes;
    // Set once the sheet is saved, by writeSheet or, for the second sheet, by refuseWrongFollower.
    // Later steps use it to read the sheet back, score it and compare the ranking.
    int id = 0;
};

// Questions and information boxes do not count, so noUnexpectedWarning drops them silently.
bool isWarning(const UserPrompt& prompt)
{
    return prompt.icon == QMessageBox::Warning || prompt.icon == QMessageBox::Critical;
}

// Joins title and text, so that a filter on the result can match either one; the same lines serve
// as the failure message of many checks.
QStringList promptTexts(const QList<UserPrompt>& prompts)
{
    QStringList texts;
    for (const UserPrompt& prompt : prompts)
        texts << prompt.title + QStringLiteral(": ") + prompt.text;
    return texts;
}

} // namespace

class TestFirstCompetition : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase first and cleanupTestCase last, and takes each other private slot
    // as a test of its own. The competition is a single slot because every step builds on the data
    // the one before it left.
    void initTestCase();
    void cleanupTestCase();
    void firstCompetition();

private:
    // Fails on a warning or error box the steps did not expect; forgets
    // the boxes shown so far.
    void noUnexpectedWarning();
    // The steps are plain private methods, not slots, so Qt Test does not start them by itself.
    // They return void because QVERIFY and QCOMPARE leave a function with a bare return; a failure
    // therefore ends only the innermost helper, and callers have to ask QTest::currentTestFailed()
    // before going on.
    void startOffice();
    void storeCompetition();
    void offerClasses();
    void enterClubsAthletesAndSheets();
    // The new id comes back through the pointer, as the checks inside do not allow a return value.
    void makeClub(DuvuvDBAdmin& admin, const QString& name, int* id);
    void makeAthlete(DuvuvDBAdmin& admin, Rider& rider);
    void writeSheet(DuvuvDBAdmin& admin, Sheet& sheet);
    void refuseWrongFollower(DuvuvDBAdmin& admin);
    void buildStartList();
    void printDocument(int creator, QString* text);
    void runAndScore();
    void scoreByHand(DuvuvHandwertung& dialog, int sheet, double difficulty, int faults);

    QPushButton* phaseWindowButton(const char* name) const;

    // Made in startOffice before the window and released after it, so boxes and log lines are
    // caught during the whole life of the window.
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<DebugLog> log;
    std::unique_ptr<DuvuvApplication> window;
    std::unique_ptr<PrintDialogStandIn> printer;
    OfficeServices savedServices;
    // Database ids of the clubs, in the order Rider::club counts them.
    QList<int> clubs;
    QList<Rider> riders;
    QList<Sheet> sheets;
};

void TestFirstCompetition::initTestCase()
{
    // A new user: no settings, no language chosen, an empty home folder.
    useTestSettings(QLatin1String(officeAppName));
    const QString home = testWorkDir() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    // Set for the whole process and before the window is made, so that a lookup of the home folder
    // through the environment finds the empty one.
    qputenv("HOME", home.toUtf8());
    // The program finds its language folders beside itself.
    setProgramFolder(QStringLiteral(OFFICE_PROGRAM_DIR));
    QCOMPARE(languageBaseFolder(), QDir(QStringLiteral(OFFICE_PROGRAM_DIR)).absolutePath());
    installDocumentServices();
    installEditorOpeners();
    installOfficeServices();
    // The copy is taken after the install calls, so cleanup puts back the installed services and
    // not the state before them.
    savedServices = officeServices();
    // Replaces only the transport of the engine: database, rules and parent are passed on as the
    // caller gives them. It is set here because the window is not made until startOffice.
    DuvuvApplication::setEngineFactory([](RorezarivIvezeDB* db, ReglementDB* rules, QWidget* parent) {
        TransportOptions options;
        options.hostName = QStringLiteral("OFFICE");
        return new DuvuvNetEngine(db, rules, parent, makeSeams(options));
    });

    // Positions matter: 0 and 1 are the two women scored by hand, and 2 is the rider who appears
    // on two sheets.
    riders = {
        { QStringLiteral("Anna"), QStringLiteral("Adler"), 25, 2, 0, QStringLiteral("10012345601") },
        { QStringLiteral("Berta"), QStringLiteral("Brandt"), 28, 2, 0, QStringLiteral("10012345602") },
        { QStringLiteral("Clara"), QStringLiteral("Conrad"), 14, 2, 1, QStringLiteral("10012345603") },
        { QStringLiteral("Dora"), QStringLiteral("Dietz"), 13, 2, 1, QStringLiteral("10012345604") },
        { QStringLiteral("Emil"), QStringLiteral("Engel"), 30, 1, 0, QStringLiteral("10012345605") },
    };
    // The fields are riders, discipline, gender, age class and codes. The first two sheets share
    // one class, so that there is something to rank; the third and fourth both contain rider 2,
    // which gives the double start. The second one is entered by refuseWrongFollower.
    sheets = {
        { { 0 }, 1, 2, 7, { "1001b", "1005a", "1006a", "1008a", "1010a", "1014a", "1020a", "1101a", "1301a" } },
        { { 1 }, 1, 2, 7, { "1001b", "1029a", "1006b", "1008b", "1010b", "1020b", "1024a", "1102a", "1301a" } },
        { { 2 }, 1, 2, 4, { "1001a", "1003a", "1005a", "1013a", "1014a", "1020a" } },
        { { 2, 3 }, 2, 2, 4, { "2001a", "2002a", "2003a", "2004a", "2005a", "2006a", "2301a", "2302a", "2303a",
                         "2304a" } },
        { { 4 }, 1, 1, 7, { "1001a", "1002a", "1006a", "1010a", "1020a", "1022a", "1301a" } },
    };
}

void TestFirstCompetition::cleanupTestCase()
{
    // The window goes first, while the services, the prompt recorder and the log it may still use
    // exist. Resetting an empty pointer does nothing, so this also works when startOffice failed
    // early.
    window.reset();
    printer.reset();
    officeServices() = savedServices;
    prompts.reset();
    log.reset();
}

// Clicks a button of the current phase window's button column.
QPushButton* TestFirstCompetition::phaseWindowButton(const char* name) const
{
    // Looked up afresh on each call, since the phase window is replaced when the phase changes; a
    // button pointer kept from an earlier phase would not belong to the window now shown.
    return window->phaseWindow()->findChild<QPushButton*>(QLatin1String(name));
}

void TestFirstCompetition::noUnexpectedWarning()
{
    QStringList warnings;
    for (const UserPrompt& prompt : qAsConst(prompts->prompts)) {
        if (isWarning(prompt))
            warnings << prompt.text;
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    // Reached only when the check above passed; after a failure the boxes are kept.
    prompts->prompts.clear();
}

void TestFirstCompetition::firstCompetition()
{
    // Runs the steps in their fixed order through member function pointers: the competition has to
    // exist before classes are offered, and the sheets before a start list can be built from them.
    for (void (TestFirstCompetition::*step)() :
         { &TestFirstCompetition::startOffice, &TestFirstCompetition::storeCompetition,
           &TestFirstCompetition::offerClasses, &TestFirstCompetition::enterClubsAthletesAndSheets,
           &TestFirstCompetition::buildStartList }) {
        (this->*step)();
        // The box check is skipped after a failed step, so the first failure is the one reported.
        if (!QTest::currentTestFailed())
            noUnexpectedWarning();
        if (QTest::currentTestFailed())
            return;
    }

    // The start list on paper: every athlete and the competition.
    QString startList;
    // Printed before the running phase opens, so this list is made from the start list alone,
    // without any results.
    printDocument(0, &startList);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(startList.contains(competitionName), qPrintable(startList));
    for (const Rider& rider : qAsConst(riders))
        QVERIFY2(startList.contains(rider.last), qPrintable(rider.last + QStringLiteral(" in\n") + startList));

    runAndScore();
    if (!QTest::currentTestFailed())
        noUnexpectedWarning();
    if (QTest::currentTestFailed())
        return;

    // The results list on paper: every athlete and the competition, the
    // two judged women's elite sheets ranked by their results.
    QString results;
    printDocument(6, &results);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(results.contains(competitionName), qPrintable(results));
    for (const Rider& rider : qAsConst(riders))
        QVERIFY2(results.contains(rider.last), qPrintable(rider.last + QStringLiteral(" in\n") + results));
    // indexOf gives the first occurrence, or -1 when there is none. Asking for first >= 0 is
    // needed because -1 would otherwise count as standing before every real position; a missing
    // second name already fails second > first.
    const int first = results.indexOf(QStringLiteral("Brandt"));
    const int second = results.indexOf(QStringLiteral("Adler"));
    QVERIFY2(first >= 0 && second > first, qPrintable(results));
    noUnexpectedWarning();
}

// The office starts as main() starts it: no box before the window, the
// language dialog offers German with its flag, no warning after the start.
void TestFirstCompetition::startOffice()
{
    // Recorder and log have to exist before the first call that could show a box or write a line.
    log = std::make_unique<DebugLog>();
    prompts = std::make_unique<PromptRecorder>();
    QVERIFY(reportMissingRules());
    QVERIFY(prompts->prompts.isEmpty());

    QStringList offered;
    bool flagShown = false;
    // Queued before the window is made, because the dialog comes up during the start. The handler
    // writes to local variables by reference, so it has to run before this method ends; the
    // comparison of the offered texts shows that it did.
    prompts->queueDialog([&](QDialog& dialog) {
        auto* languages = qobject_cast<LanguageDialog*>(&dialog);
        // For an unexpected dialog the list of offered texts stays empty and the comparison below
        // fails. The casts to int give every return of the lambda the same type, which its deduced
        // return type requires.
        if (!languages)
            return int(QDialog::Rejected);
        QAbstractButton* german = nullptr;
        for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
            // Collects the text of every button in the dialog, so the comparison with a single
            // "Deutsch" also proves that no second language is offered.
            offered << button->text();
            if (button->property("LANG").toString() == QLatin1String("DE")) {
                german = button;
                flagShown = !button->icon().isNull();
            }
        }
        if (german)
            german->click();
        return int(QDialog::Accepted);
    });
    window = std::make_unique<DuvuvApplication>();
    window->show();
    QCOMPARE(offered, QStringList{ QStringLiteral("Deutsch") });
    QVERIFY(flagShown);
    // The choice has to arrive in two places: the language in force now, and the setting that a
    // later start can read.
    QCOMPARE(LanguageRegistry::current()->folder, QStringLiteral("DE"));
    QCOMPARE(QSettings().value(QStringLiteral("LANGUAGE")).toString(), QStringLiteral("DE"));
    // The language button shows the language with its flag.
    auto* languageButton = window->findChild<QPushButton*>(QStringLiteral("languageButton"));
    QCOMPARE(languageButton->text(), QStringLiteral("Deutsch"));
    QVERIFY(!languageButton->icon().isNull());
    // Qt's own texts are German too.
    QCOMPARE(baseText(64), QStringLiteral("Speichern"));

    // Init has run 1000 ms later; still nothing to warn about.
    QTRY_VERIFY(!log->lines().filter(QStringLiteral("Init version")).isEmpty());
    QVERIFY2(prompts->prompts.isEmpty(), qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    // The language dialog was the only dialog of the start.
    QCOMPARE(prompts->dialogs.size(), 1);

    // The rules of the folder are open and valid today.
    ReglementDB* rules = window->rules();
    QVERIFY(rules->isOpen());
    const QDate rulesDate = dateFromText(rules->version().toUtf8().constData());
    QVERIFY(rulesDate.isValid());
    // Compares years only. Rules dated 2020 with five years of validity would pass up to the end
    // of 2024 and fail from 2025 on, so this check fails once the shipped rules have run out.
    QVERIFY(QDate::currentDate().year() < rulesDate.year() + rules->validityYears());
    window->about();
    QCOMPARE(prompts->prompts.size(), 1);
    QVERIFY(prompts->prompts.first().text.contains(
        QStringLiteral("Reglement Stand:<b> %1</b>").arg(rules->versionText())));
    // Removes the box that about() just showed, so that the recorder starts empty for the rest of
    // the step.
    prompts->prompts.clear();

    // The help opens on the guide that ships, at the main window's part.
    for (QAction* action : window->findChildren<QAction*>()) {
        // Finds the help action by its number instead of its translated text. An action without
        // data converts to 0 and does not match.
        if (action->data().toInt() == 901)
            action->trigger();
    }
    QVERIFY(log->has(QStringLiteral("HelpViewer::showHelp VeltoRorezariviveze - Qt")));
    auto* browser = HelpViewer::viewer()->findChild<QTextBrowser*>(QStringLiteral("browser"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Erste Schritte")));
    // The help file is found where the viewer looks for it.
    QVERIFY(log->lines().filter(QStringLiteral("No document for file:RorezarivIvezeHelp.html")).isEmpty());
    HelpViewer::viewer()->hide();
}

// The preparation asks a new office for its competition at once.
void TestFirstCompetition::storeCompetition()
{
    bool stored = false;
    // Queued before the click below, since the preparation window opens this dialog without a
    // further click.
    prompts->queueDialog([&](QDialog& dialog) {
        dialog.findChild<JorvDBSelector*>(QStringLiteral("nameSelector"))->comboBox()->setEditText(competitionName);
        dialog.findChild<QLineEdit*>(QStringLiteral("ortEdit"))->setText(QStringLiteral("Musterstadt"));
        dialog.findChild<QLineEdit*>(QStringLiteral("veranstalterEdit"))->setText(QStringLiteral("RV Adler"));
        dialog.findChild<JorvDateEdit*>(QStringLiteral("dateEdit"))->setDate(QDate::currentDate());
        dialog.findChild<QComboBox*>(QStringLiteral("areaBox"))->setCurrentText(QStringLiteral("2"));
        dialog.findChild<QComboBox*>(QStringLiteral("juryBox"))->setCurrentText(QStringLiteral("1"));
        dialog.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        // Reads the result the dialog set itself when OK was clicked. Had it refused the entries,
        // the result would not be Accepted and the wait for stored would run out.
        stored = dialog.result() == QDialog::Accepted;
        return dialog.result();
    });
    auto* start = qobject_cast<DuvuvStartFenster*>(window->phaseWindow());
    QVERIFY(start);
    // The ids of the button group select the phase: 1 opens the preparation here, 3 opens the
    // running phase in runAndScore.
    start->phaseButtons()->button(1)->click();
    QVERIFY(qobject_cast<VorbereitungFenster*>(window->phaseWindow()));
    QTRY_VERIFY(stored);
    QVERIFY2(prompts->prompts.isEmpty(), qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    Competition competition;
    // Reading the record back under the current competition's id shows both that it was stored and
    // that it was made the current one.
    QVERIFY(window->database()->getWettkampf(competition, getCurrentWettkampf()));
    QCOMPARE(competition.Name, competitionName);
    // The two areas entered in the dialog are what buildStartList later spreads the starters over.
    QCOMPARE(getAreaCount(), 2);
    QVERIFY(window->statusText().contains(competitionName));
}

// The options offer the classes the athletes will start in.
void TestFirstCompetition::offerClasses()
{
    // The distinct classes of the five sheets, as discipline, gender and age class. There are
    // four, since the first two sheets share (1, 2, 7).
    const QList<int> offered = { makeCombinedID(1, 2, 7), makeCombinedID(1, 1, 7), makeCombinedID(1, 2, 4),
                                 makeCombinedID(2, 2, 4) };
    int checked = 0;
    prompts->queueDialog([&](QDialog& dialog) {
        for (QCheckBox* box : dialog.findChild<DuvuvOptionenDiszi*>()->findChildren<QCheckBox*>()) {
            // A click toggles, so a box that is already on must be left alone. A check box without
            // the property gives 0.
            if (offered.contains(box->property("combinedID").toInt()) && !box->isChecked()) {
                box->click();
                ++checked;
            }
        }
        return int(QDialog::Accepted);
    });
    phaseWindowButton("optionen")->click();
    // Holds only if all four boxes exist and were off before, as a new office has them.
    QCOMPARE(checked, offered.size());
    for (int id : offered)
        QVERIFY(isDisziIncluded(id));
}

void TestFirstCompetition::makeClub(DuvuvDBAdmin& admin, const QString& name, int* id)
{
    // The tab decides what the button does: the same caption opens a club, athlete or sheet editor
    // depending on the listing shown.
    admin.findChild<QTabWidget*>()->setCurrentWidget(admin.findChild<VereinListing*>());
    buttonWithText(&admin, ApplicationWindow::actionText(1))->click();
    VereinEdit* editor = topLevel<VereinEdit>();
    QVERIFY(editor);
    auto* view = editor->findChild<VereinView*>();
    // Takes the first line edit lying directly in the view, which leaves out the inner line edits
    // of combo boxes. value(0) gives null for an empty list, so the check below can catch it.
    QLineEdit* nameEdit = view->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    QVERIFY(nameEdit);
    // Sends real key events, so the field reports an edit by the user, which setText would not do.
    QTest::keyClicks(nameEdit, name);
    view->findChild<QComboBox*>()->setEditText(QStringLiteral("GER"));
    buttonWithText(editor, baseText(64))->click();
    // The id turns positive only with a successful save; otherwise the boxes shown are printed as
    // the reason.
    QVERIFY2(editor->id() > 0, qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    *id = editor->id();
    QVERIFY(!editor->modified());
    buttonWithText(editor, baseText(66))->click();
    // This runs inside the handler of an open dialog, where control has not gone back to the event
    // loop that would carry out deleteLater. Deleting now keeps topLevel from finding the closed
    // editor when the next one is opened.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!topLevel<VereinEdit>());
}

void TestFirstCompetition::makeAthlete(DuvuvDBAdmin& admin, Rider& rider)
{
    admin.findChild<QTabWidget*>()->setCurrentWidget(admin.findChild<SportlerListing*>());
    buttonWithText(&admin, ApplicationWindow::actionText(1))->click();
    SportlerEdit* editor = topLevel<SportlerEdit>();
    QVERIFY(editor);
    QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("vorname")), rider.first);
    QTest::keyClicks(editor->findChild<QLineEdit*>(QStringLiteral("nachname")), rider.last);
    // In 2024 an age of 25 gives 17 May 1999. The age is thus the one reached within the current
    // year, whether or not the birthday has passed.
    editor->findChild<JorvDateEdit*>(QStringLiteral("geburt"))
        ->setDate(QDate(QDate::currentDate().year() - rider.age, 5, 17));
    const QList<QRadioButton*> genders = editor->findChildren<QRadioButton*>();
    QVERIFY(genders.size() >= 2);
    genders.at(rider.gender - 1)->click();
    QComboBox* club = editor->findChild<VereinSelector*>(QStringLiteral("verein"))->comboBox();
    // Translates the rider's club index into the database id and looks for that id in the combo
    // box. The clubs must therefore be stored before any athlete.
    club->setCurrentIndex(club->findData(clubs.at(rider.club)));
    editor->findChild<QComboBox*>(QStringLiteral("nation"))->setEditText(QStringLiteral("GER"));
    QLineEdit* uci = editor->findChild<QLineEdit*>(QStringLiteral("lizense"));
    QTest::keyClicks(uci, rider.uciId);
    // Return ends the entry as a user would, so the field's signals for a finished input are sent.
    QTest::keyClick(uci, Qt::Key_Return);
    for (QCheckBox* role : editor->findChildren<QCheckBox*>()) {
        // Clicked only when off, since a click on a role already set would take it away.
        if (role->text() == QLatin1String("Sportler") && !role->isChecked())
            role->click();
    }
    buttonWithText(editor, baseText(64))->click();
    QVERIFY2(editor->id() > 0, qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    rider.id = editor->id();
    buttonWithText(editor, baseText(66))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!topLevel<SportlerEdit>());
}

namespace {

// Chooses the athlete in the row of the sheet editor's table, as the combo
// box of the row does.
void chooseAthlete(ACAthleteSelectionTable* table, int row, int athleteId)
{
    const JorvDBList<Athlete>& offered = table->athleteList();
    for (int i = 0; i < offered.size(); ++i) {
        // The position is handed over one higher than the list index: the first athlete, at index
        // 0, is chosen with 1. An id that is not offered leaves the row as it was.
        if (offered.at(i).ID == athleteId)
            table->selected(row, 1, i + 1);
    }
}

// Chooses gender and age class in the editor's class selector.
void chooseClass(ACSheetEdit* editor, int gender, int ak)
{
    QComboBox* classes = editor->findChild<JorvDBSelector*>(QStringLiteral("ageClasses"))->comboBox();
    // The entries are keyed by gender * 256 + age class: women with class 7 give 2 * 256 + 7 =
    // 519, men with class 7 give 263.
    classes->setCurrentIndex(classes->findData(gender * 256 + ak));
}

// Writes the codes from row 0 on and leaves later rows alone. A code the table does not offer
// gives index -1; writeSheet notices that when it compares the record.
void chooseFigures(ACFigureSelectionTable* table, const QStringList& codes)
{
    for (int row = 0; row < codes.size(); ++row)
        table->selected(row, 0, table->codeChoices().indexOf(codes.at(row)));
}

} // namespace

void TestFirstCompetition::writeSheet(DuvuvDBAdmin& admin, Sheet& sheet)
{
    admin.findChild<QTabWidget*>()->setCurrentWidget(admin.findChild<DuvuvSheetListing*>());
    buttonWithText(&admin, ApplicationWindow::actionText(1))->click();
    ACSheetEdit* editor = topLevel<ACSheetEdit>();
    QVERIFY(editor);
    editor->findChild<DisziplinArtSelector*>(QStringLiteral("diszi"))->setDiszi(sheet.diszi);
    auto* athletes = editor->findChild<ACAthleteSelectionTable*>(QStringLiteral("athletes"));
    // Goes from the row to the rider's index and from there to the stored id. For the pair sheet {
    // 2, 3 } this fills rows 0 and 1 with Clara and Dora.
    for (int row = 0; row < sheet.riders.size(); ++row)
        chooseAthlete(athletes, row, riders.at(sheet.riders.at(row)).id);
    chooseClass(editor, sheet.gender, sheet.ak);
    // Checked in the edited record after both the athletes and the class were chosen, so a class
    // changed by either step would show before the save.
    QCOMPARE(editor->editedRecord().team.ageClass, sheet.ak);
    QCOMPARE(editor->editedRecord().team.gender, sheet.gender);
    chooseFigures(editor->findChild<ACFigureSelectionTable*>(QStringLiteral("figures")), sheet.codes);
    // Catches a code that the shipped rules lack, before the save could fail for a less obvious
    // reason.
    for (int row = 0; row < sheet.codes.size(); ++row)
        QCOMPARE(editor->editedRecord().figure(row), sheet.codes.at(row));

    buttonWithText(editor, baseText(64))->click();
    QVERIFY2(editor->id() > 0, qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    QVERIFY(!editor->modified());
    sheet.id = editor->id();
    buttonWithText(editor, baseText(66))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!topLevel<ACSheetEdit>());
}

// Berta's sheet with a jump onto the handlebar followed by an exercise in
// the saddle: the rules ask for an exercise on the handlebar, the save is
// refused and the check's line is shown; the user puts the right exercise.
void TestFirstCompetition::refuseWrongFollower(DuvuvDBAdmin& admin)
{
    admin.findChild<QTabWidget*>()->setCurrentWidget(admin.findChild<DuvuvSheetListing*>());
    buttonWithText(&admin, ApplicationWindow::actionText(1))->click();
    ACSheetEdit* editor = topLevel<ACSheetEdit>();
    QVERIFY(editor);
    editor->findChild<DisziplinArtSelector*>(QStringLiteral("diszi"))->setDiszi(1);
    chooseAthlete(editor->findChild<ACAthleteSelectionTable*>(QStringLiteral("athletes")), 0, riders.at(1).id);
    chooseClass(editor, 2, 7);
    // A copy, so the right codes stay in sheets for the correction below. Rows 2 and 3 change from
    // 1006b, 1008b to 1008a, 1006b, which puts 1008a straight after 1029a in row 1.
    QStringList wrong = sheets.at(1).codes;
    wrong[2] = QStringLiteral("1008a");
    wrong[3] = QStringLiteral("1006b");
    auto* figures = editor->findChild<ACFigureSelectionTable*>(QStringLiteral("figures"));
    chooseFigures(figures, wrong);

    // Clears the boxes of the earlier steps, so that the counts of exactly one below concern this
    // save alone.
    noUnexpectedWarning();
    if (QTest::currentTestFailed())
        return;
    buttonWithText(editor, baseText(64))->click();
    // An id of 0 means that nothing was stored.
    QCOMPARE(editor->id(), 0);
    const QString refusal = QStringLiteral("Die Daten konnten nicht gespeichert werden, weil der Wertungsbogen Fehler "
                                           "enthält!");
    QCOMPARE(promptTexts(prompts->prompts).filter(refusal).size(), 1);
    const QStringList reports = promptTexts(prompts->prompts).filter(QStringLiteral("Testergebnis"));
    QCOMPARE(reports.size(), 1);
    // The report counts exercises from 1, so row 1 with 1029a appears as exercise 2.
    QVERIFY2(reports.first().contains(QStringLiteral("03: Übung 2 '1029a' --- keine/falsche Folgeübung")),
             qPrintable(reports.first()));
    // These boxes were expected; left in the recorder they could fail the check after the step.
    prompts->prompts.clear();

    // The follow-up put right, the sheet is stored.
    chooseFigures(figures, sheets.at(1).codes);
    // Saved from the same editor that refused before, which shows that a refusal leaves it open
    // and usable.
    buttonWithText(editor, baseText(64))->click();
    QVERIFY2(editor->id() > 0, qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    // The loop over the sheets does not call writeSheet for this one, so its id has to be set
    // here.
    sheets[1].id = editor->id();
    buttonWithText(editor, baseText(66))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clubs, athletes and sheets in the entries administration and its editors.
void TestFirstCompetition::enterClubsAthletesAndSheets()
{
    bool done = false;
    // All entries are made inside the handler, because the editors are opened from the
    // administration dialog and that dialog is open only while the handler runs.
    prompts->queueDialog([&](QDialog& dialog) {
        auto* admin = qobject_cast<DuvuvDBAdmin*>(&dialog);
        if (!admin)
            return int(QDialog::Rejected);
        // The list gets its two places first, since makeClub writes through pointers to its
        // elements; it must not grow or shrink while they are in use.
        clubs = { 0, 0 };
        makeClub(*admin, QStringLiteral("RV Adler Musterstadt"), &clubs[0]);
        if (!QTest::currentTestFailed())
            makeClub(*admin, QStringLiteral("RSV Blitz Beispielheim"), &clubs[1]);
        for (Rider& rider : riders) {
            // Asked before every call: a failed check leaves only the helper it stands in, and the
            // loop would otherwise go on with ids that were never set.
            if (!QTest::currentTestFailed())
                makeAthlete(*admin, rider);
        }
        for (int i = 0; i < sheets.size(); ++i) {
            if (QTest::currentTestFailed())
                break;
            if (i == 1)
                refuseWrongFollower(*admin);
            else
                writeSheet(*admin, sheets[i]);
        }
        done = !QTest::currentTestFailed();
        return int(QDialog::Accepted);
    });
    phaseWindowButton("meldungen")->click();
    // Fails as well when no dialog appeared or an unexpected one was rejected, since done is then
    // never set.
    QVERIFY(done);

    // Two age classes among the athletes, every sheet stored and valid.
    RorezarivIvezeDB* db = window->database();
    QCOMPARE(db->countStarters(), 5);
    QSet<int> classes;
    for (const Sheet& sheet : qAsConst(sheets)) {
        ACCompetitorData stored;
        QVERIFY(db->getACCompetitorById(stored, sheet.id));
        QCOMPARE(stored.getDisci(), sheet.diszi);
        QVERIFY(stored.aufgestellt > 0);
        classes.insert(stored.team.ageClass);
    }
    // The parentheses keep the macro from reading the comma between the braces as a separator of
    // its arguments.
    QCOMPARE(classes, (QSet<int>{ 4, 7 }));
}

// The start list over two areas, confirmed although Clara starts twice.
void TestFirstCompetition::buildStartList()
{
    bool saved = false;
    prompts->queueDialog([&](QDialog& dialog) {
        auto* builder = qobject_cast<DuvuvStarterlisteEdit*>(&dialog);
        if (!builder)
            return int(QDialog::Rejected);
        buttonWithText(builder, QStringLiteral("verteilen"))->click();
        buttonWithText(builder, baseText(82))->click();
        // The answer is queued only when double starts are listed. Without a question to use it
        // up, it would stay in the queue for some later box.
        if (builder->findChild<DoppelStartTable*>()->rowCount() > 0)
            prompts->queueAnswer(QMessageBox::Yes);
        buttonWithText(builder, baseText(64))->click();
        // Taken from the editor's state: if the list had not been saved, its changes would still
        // be pending.
        saved = !builder->modified();
        return int(QDialog::Accepted);
    });
    phaseWindowButton("starterliste")->click();
    // The double starts were seen and confirmed.
    prompts->prompts.erase(std::remove_if(prompts->prompts.begin(), prompts->prompts.end(),
                                          [](const UserPrompt& prompt) {
                                              // Drops only the boxes with the title of the
                                              // expected question; any other warning stays for
                                              // noUnexpectedWarning.
                                              return prompt.title == QLatin1String("Fehlerhafte Liste");
                                          }),
                           prompts->prompts.end());
    QVERIFY2(saved, qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    // One entry for each sheet, not for each rider: Clara counts twice, and she and Dora count
    // once as a pair.
    QCOMPARE(window->database()->countStartlist(), 5);
    const ACStartResultlist list(window->database(), window->rules(), getCurrentWettkampf(), -1);
    QSet<int> areas;
    // The hundreds of a start number are taken as its area: 101 / 100 gives 1 and 203 / 100 gives
    // 2. The set therefore shows that both areas received starters.
    for (const ACStartResult& entry : list.entries)
        areas.insert(entry.startNumber / 100);
    QCOMPARE(areas, (QSet<int>{ 1, 2 }));
}

// A document of the print dialog printed to a PDF file, its text read back.
void TestFirstCompetition::printDocument(int creator, QString* text)
{
    // Made at the first print and kept for the next, so its list of files grows from call to call.
    if (!printer)
        printer = std::make_unique<PrintDialogStandIn>();
    // Compared with the count afterwards, so the check holds for the second document too and
    // proves that exactly one file was added.
    const int before = printer->files.size();
    prompts->queueDialog([creator](QDialog& dialog) {
        // The number is part of the radio button's name: 0 chooses "creator0", the start list, and
        // 6 chooses "creator6", the results list.
        dialog.findChild<QRadioButton*>(QStringLiteral("creator%1").arg(creator))->click();
        dialog.findChild<QPushButton*>(QStringLiteral("printButton"))->click();
        return int(QDialog::Accepted);
    });
    // Two buttons carry this name: the one in the phase window opens the print dialog, the one in
    // the dialog prints.
    window->phaseWindow()->findChild<QPushButton*>(QStringLiteral("printButton"))->click();
    QCOMPARE(printer->files.size(), before + 1);
    *text = pdfLayoutText(printer->files.last());
    QVERIFY2(!text->isEmpty(), "pdftotext (poppler-utils) read nothing");
}

void TestFirstCompetition::scoreByHand(DuvuvHandwertung& dialog, int sheet, double difficulty, int faults)
{
    QComboBox* selector = dialog.sheetSelector()->comboBox();
    selector->setCurrentIndex(selector->findData(sheet));
    // Makes sure the values go to the intended sheet; an id missing from the selector would give
    // index -1 and load a different one or none.
    QCOMPARE(dialog.loadedSheet(), sheet);
    HandwertungEdit* jury = dialog.editor(1);
    jury->difficultyGroup(0)->boxes().at(0)->setValue(difficulty);
    // Selecting the old content first lets the typed digits replace it instead of being added to
    // it.
    jury->countBox(0)->selectAll();
    QTest::keyClicks(jury->countBox(0), QString::number(faults));
    QVERIFY(dialog.save());
}

// The running phase opens; Anna and Berta are scored by hand.
void TestFirstCompetition::runAndScore()
{
    // The running phase is reached from the start window, so the preparation has to be left first.
    phaseWindowButton("mainMenuButton")->click();
    auto* start = qobject_cast<DuvuvStartFenster*>(window->phaseWindow());
    QVERIFY(start);
    start->phaseButtons()->button(3)->click();
    QVERIFY2(qobject_cast<DurchfuehrungFenster*>(window->phaseWindow()),
             qPrintable(promptTexts(prompts->prompts).join(QLatin1Char('\n'))));
    QVERIFY(window->engine()->isOffice());

    bool scored = false;
    prompts->queueDialog([&](QDialog& dialog) {
        auto* manual = qobject_cast<DuvuvHandwertung*>(&dialog);
        if (!manual)
            return int(QDialog::Rejected);
        // Anna gets the larger deductions, 4.0 and 6 against 1.0 and 2 for Berta, so the expected
        // order is the reverse of the order in which the sheets were entered.
        scoreByHand(*manual, sheets.at(0).id, 4.0, 6);
        if (!QTest::currentTestFailed())
            scoreByHand(*manual, sheets.at(1).id, 1.0, 2);
        scored = !QTest::currentTestFailed();
        return int(QDialog::Accepted);
    });
    phaseWindowButton("handwertung")->click();
    QVERIFY(scored);

    // The women's elite: Berta with the higher declared points and fewer
    // deductions before Anna.
    ACStartResultlist list(window->database(), window->rules(), getCurrentWettkampf(), makeCombinedID(1, 2, 7));
    // Has to come before the entries are read by position, since the checks below expect the best
    // result at index 0.
    list.sortByResult();
    // The combined id limits the list to one class, so only two of the five sheets may appear.
    QCOMPARE(list.entries.size(), 2);
    QCOMPARE(list.entries.at(0).sheetId, sheets.at(1).id);
    QCOMPARE(list.entries.at(0).place, 1);
    QCOMPARE(list.entries.at(1).sheetId, sheets.at(0).id);
    QCOMPARE(list.entries.at(1).place, 2);
    // Strictly greater, so the places rest on a real difference and not on how a tie is ordered.
    QVERIFY(list.entries.at(0).result > list.entries.at(1).result);
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included at the
// end, where the class is already known.
JORV_TEST_MAIN(TestFirstCompetition)

} // namespace tst_firstcompetition
#include "tst_firstcompetition.moc"
