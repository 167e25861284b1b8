// The score sheets: the options with their selectors following discipline
// and club, the choice of starters (also by a start number typed at a
// typist's pace), one page counter per job, the sheets in their starters'
// languages with each language's rules opened once per job, and missing
// sheets.
#include "boxopening.h"
#include "core/languageregistry.h"
#include "core/programfolder.h"
#include "core/reglementdb.h"
#include "documents/presentdisziselector.h"
#include "documents/starterrules.h"
#include "documents/wertungsbogencreator.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "pagerecorder.h"
#include "printdialogstandin.h"
#include "rulesfixture.h"
#include "sheetdocfixture.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QPainter>
#include <QtTest>
#include "testmain.h"

namespace tst_wertungsbogencreator {

namespace {

// Reads the combo box itself, so the lists compared in the tests include the leading "alle ..."
// entry and depend on the display order.
QStringList entryTexts(const JorvDBSelector* selector)
{
    QStringList texts;
    for (int i = 0; i < selector->comboBox()->count(); ++i)
        texts << selector->comboBox()->itemText(i);
    return texts;
}

// A rules file for a language folder whose twelve exercises read "<word> n".
bool languageRules(const QString& folder, const QString& word)
{
    // The folder is created below the current directory, which initTestCase() also sets as the
    // program folder. The two have to agree, or the language folders would not be found there.
    if (!QDir::current().mkpath(folder))
        return false;
    const QString path = createRulesFile(QDir::current().filePath(folder + QStringLiteral("/Reglement.ldb")));
    if (path.isEmpty())
        return false;
    QStringList rows;
    const QStringList codes = figures(12);
    // arg(code, word) fills %1 and %2 in one step, and the second arg() takes the lowest marker
    // left, %3. With the word "Exercice" and i = 1 the row's text is "Exercice 2", so the numbers
    // run from 1 although the index starts at 0.
    for (int i = 0; i < codes.size(); ++i)
        rows << QStringLiteral("INSERT INTO uebungen VALUES ('%1', '%2 %3', 2.0);").arg(codes.at(i), word).arg(i + 1);
    return execOnFile(path, rows);
}

// The creator over a fixture with its options built.
struct BogenCase
{
    // Has to succeed before anything else is used: the creator is built with competition 0 and
    // gets the real one only here, once the fixture has opened its database.
    bool open(const QString& name)
    {
        if (!f.open(name))
            return false;
        creator.setCompetition(f.competition);
        return true;
    }
    // The first call builds the options, and later calls return the same widget. The selectors are
    // filled at that moment, so tests store their starters before they first call panel(),
    // selector() or languageBox().
    QWidget* panel() { return creator.optionsWidget(&parent); }
    // findChild() gives null for an unknown object name, and the callers dereference the result
    // unchecked, so the name must match the one set on the selector.
    JorvDBSelector* selector(const char* name) { return panel()->findChild<JorvDBSelector*>(QLatin1String(name)); }
    QCheckBox* languageBox() { return panel()->findChild<QCheckBox*>(QStringLiteral("languageBox")); }
    // Prints into a page recorder; the result of paint().
    bool print(PageRecorder& recorder)
    {
        // The painter is local, so painting on the recorder has ended by the time the caller gets
        // the result and reads the pages.
        QPainter painter(&recorder);
        return creator.paint(&painter);
    }

    // The order of the members matters. The creator holds pointers into f, so f is built before it
    // and destroyed after it. The parent comes last and is therefore destroyed first, taking the
    // options panel, its child, with it while the creator still exists.
    SheetDocFixture f;
    WertungsBogenCreator creator{&f.db, &f.rules, 0};
    QWidget parent;
};

// Which of the names each recorded page shows, in page order.
QStringList pageNames(const PageRecorder& recorder, const QStringList& names)
{
    // Gives one entry per page, with the names found joined by "+" in the order of the names list,
    // for example "Anna+Berta" for a page showing both. A page with none of them gives an empty
    // entry, so comparing the list checks the number of pages, their order and that sheets do not
    // share a page.
    QStringList shown;
    for (int page = 0; page < recorder.pages.size(); ++page) {
        QStringList onPage;
        for (const QString& name : names) {
            if (recorder.shows(page, name))
                onPage << name;
        }
        shown << onPage.join(QLatin1Char('+'));
    }
    return shown;
}

} // namespace

// Qt Test runs initTestCase() first, and each "_data" slot supplies the rows for the slot of the
// same name. Tests that need a database open one under a file name of their own; the language
// folders are shared by the whole class and are not changed after the setup.
class TestWertungsBogenCreator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void basics();
    void optionsWidget();
    void nothingBeforeOptions();
    void clubChosen();
    void clubGoneAfterDisciplineChange();
    void oneStarterChosen();
    void starterTypedByNumber_data();
    void starterTypedByNumber();
    void pageCounterSharedByJob();
    void starterLanguage_data();
    void starterLanguage();
    void languageRulesOpenedOncePerJob();
    void brokenLanguageReportedOncePerJob();
    void starterRules();
    void missingSheet();
};

// A failed check here keeps Qt Test from running the other slots, which rely on these folders.
void TestWertungsBogenCreator::initTestCase()
{
    // The language folders beside the program: French and Spanish rules with
    // their own exercise texts, unreadable Hungarian rules, Czech without
    // rules; none for German.
    setProgramFolder(QDir::currentPath());
    QVERIFY(languageRules(QStringLiteral("FR"), QStringLiteral("Exercice")));
    QVERIFY(languageRules(QStringLiteral("ES"), QStringLiteral("Ejercicio")));
    QVERIFY(writeTestFile(QStringLiteral("HU/Reglement.ldb"), "this is no database"));
    QVERIFY(writeTestFile(QStringLiteral("CZ/lang.txt"), "Cesky\n"));
}

void TestWertungsBogenCreator::basics()
{
    SheetDocFixture f;
    QVERIFY(f.open(QStringLiteral("basics.ldb")));
    WertungsBogenCreator creator(&f.db, &f.rules, f.competition);
    QCOMPARE(creator.title(), QStringLiteral("Wertungsbogen"));
    QCOMPARE(creator.supportedOutputs(), 7);
    // Asked before any options widget exists, the creator answers that the starters' languages are
    // not used.
    QVERIFY(!creator.useStarterLanguage());
    creator.create();
    QVERIFY(creator.documentTitle() == QStringLiteral("Wertungsbogen"));
}

void TestWertungsBogenCreator::optionsWidget()
{
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("options.ldb")));
    // The starters are stored as 102, 101, 103, so the ascending list expected below shows that
    // the selector sorts them and does not keep the order of entry. Berta's club is the one listed
    // as "RSV Falke"; the others belong to "RV Adler".
    c.f.sheet(QStringLiteral("Berta"), 1, 102, c.f.bayern);
    c.f.sheet(QStringLiteral("Anna"), 1, 101);
    c.f.sheet(QStringLiteral("Paar"), 2, 103);
    QWidget* panel = c.panel();
    QCOMPARE(c.creator.optionsWidget(&c.parent), panel);
    QCOMPARE(panel->parentWidget(), &c.parent);

    QCheckBox* language = c.languageBox();
    QCOMPARE(language->text(), QStringLiteral("Sprache des Starter"));
    QCOMPARE(language->toolTip(),
             QStringLiteral("Sprache für den Ausdruck wird anhand der Sprache bzw. Nation des Starters bestimmt"));
    QVERIFY(!language->isChecked());
    QVERIFY(!c.creator.useStarterLanguage());
    language->setChecked(true);
    QVERIFY(c.creator.useStarterLanguage());

    QCOMPARE(entryTexts(c.selector("disziSelector")).first(), QStringLiteral("alle Disziplinen"));
    QCOMPARE(entryTexts(c.selector("clubSelector")), QStringList({"alle Vereine", "RSV Falke", "RV Adler"}));
    // The entry for everything has a different id in each selector: -2 for the clubs, 0 for the
    // starters, and -1 for the disciplines, as used in clubGoneAfterDisciplineChange().
    QCOMPARE(c.selector("clubSelector")->currentId(), -2);
    QCOMPARE(entryTexts(c.selector("starterSelector")),
             QStringList({"alle Starter", "101 | Anna", "102 | Berta", "103 | Paar"}));
    QCOMPARE(c.selector("starterSelector")->currentId(), 0);
    QVERIFY(c.selector("starterSelector")->comboBox()->minimumWidth() >= 200);

    // The competition handed over again refills all three from the
    // database.
    c.f.sheet(QStringLiteral("Clara"), 1, 104, c.f.club(QStringLiteral("RC Zebra"), QStringLiteral("Hessen")));
    // Storing a starter does not refresh the selector by itself: it still has "alle Starter" and
    // three names, without Clara. Only setCompetition(), even with the same competition, brings in
    // entry 104 and the new club.
    QCOMPARE(entryTexts(c.selector("starterSelector")).size(), 4);
    c.creator.setCompetition(c.f.competition);
    QCOMPARE(entryTexts(c.selector("clubSelector")),
             QStringList({"alle Vereine", "RC Zebra", "RSV Falke", "RV Adler"}));
    QCOMPARE(entryTexts(c.selector("starterSelector")).last(), QStringLiteral("104 | Clara"));
}

void TestWertungsBogenCreator::nothingBeforeOptions()
{
    PromptRecorder prompts;
    SheetDocFixture f;
    QVERIFY(f.open(QStringLiteral("before.ldb")));
    f.single(QStringLiteral("Anna"), 101, figures(3));
    WertungsBogenCreator creator(&f.db, &f.rules, f.competition);
    PageRecorder recorder;
    QPainter painter(&recorder);
    // Without the options there is no choice of starters to print from, so paint() returns false
    // although Anna has a sheet, and it does so without a message.
    QVERIFY(!creator.paint(&painter));
    // Ends the painting before the recorder is read, as the painter lives on to the end of the
    // test.
    painter.end();
    QVERIFY(!recorder.shows(0, QStringLiteral("Anna")));
    QVERIFY(prompts.prompts.isEmpty());
}

void TestWertungsBogenCreator::clubChosen()
{
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("club.ldb")));
    // Clara is stored first but has the highest number, so the printed order below can only come
    // from the start numbers. Berta drops out through her club and Paar through the discipline.
    c.f.single(QStringLiteral("Clara"), 105, figures(2));
    c.f.single(QStringLiteral("Anna"), 101, figures(2));
    c.f.single(QStringLiteral("Berta"), 102, figures(2), c.f.bayern);
    c.f.sheet(QStringLiteral("Paar"), 2, 103);
    c.f.single(QStringLiteral("Dora"), 104, figures(2));
    c.selector("disziSelector")->setCurrentId(singles);
    c.selector("clubSelector")->setCurrentText(QStringLiteral("RV Adler"), false);
    QCOMPARE(entryTexts(c.selector("starterSelector")),
             QStringList({"alle Starter", "101 | Anna", "104 | Dora", "105 | Clara"}));

    PageRecorder recorder;
    QVERIFY(c.print(recorder));
    // Prints one page per starter left in the selector, in the selector's order: 101 Anna, 104
    // Dora, 105 Clara.
    QCOMPARE(pageNames(recorder, {"Anna", "Berta", "Clara", "Dora", "Paar"}), QStringList({"Anna", "Dora", "Clara"}));
}

void TestWertungsBogenCreator::clubGoneAfterDisciplineChange()
{
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("gone.ldb")));
    c.f.sheet(QStringLiteral("Anna"), 1, 101);
    c.f.sheet(QStringLiteral("Berta"), 1, 102, c.f.bayern);
    c.f.sheet(QStringLiteral("Paar"), 2, 103);
    c.f.sheet(QStringLiteral("Duo"), 2, 104);
    // The discipline is chosen before the club because changing it rebuilds the club list, and
    // with it the starter list.
    c.selector("disziSelector")->setCurrentId(singles);
    c.selector("clubSelector")->setCurrentText(QStringLiteral("RSV Falke"), false);
    QCOMPARE(entryTexts(c.selector("starterSelector")), QStringList({"alle Starter", "102 | Berta"}));

    // The pairs have no club "RSV Falke": all clubs, every pair.
    c.selector("disziSelector")->setCurrentId(pairs);
    QCOMPARE(entryTexts(c.selector("clubSelector")), QStringList({"alle Vereine", "RV Adler"}));
    // The lost choice falls back to the entry for all clubs with its id -2. If the old club still
    // applied, the starter list would be empty instead of showing both pairs.
    QCOMPARE(c.selector("clubSelector")->currentText(), QStringLiteral("alle Vereine"));
    QCOMPARE(c.selector("clubSelector")->currentId(), -2);
    QCOMPARE(entryTexts(c.selector("starterSelector")), QStringList({"alle Starter", "103 | Paar", "104 | Duo"}));

    // A club that stays keeps its choice.
    c.selector("clubSelector")->setCurrentText(QStringLiteral("RV Adler"), false);
    // Going back to all disciplines widens the starter list again, but only within the club kept:
    // Anna returns, while Berta of "RSV Falke" stays out.
    c.selector("disziSelector")->setCurrentId(-1);
    QCOMPARE(c.selector("clubSelector")->currentText(), QStringLiteral("RV Adler"));
    QCOMPARE(entryTexts(c.selector("starterSelector")),
             QStringList({"alle Starter", "101 | Anna", "103 | Paar", "104 | Duo"}));
}

void TestWertungsBogenCreator::oneStarterChosen()
{
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("one.ldb")));
    c.f.single(QStringLiteral("Anna"), 101, figures(2));
    // The selector's ids are the database ids returned by the fixture, not the start numbers such
    // as 102.
    const int berta = c.f.single(QStringLiteral("Berta"), 102, figures(2));
    c.selector("starterSelector")->setCurrentId(berta);
    PageRecorder recorder;
    QVERIFY(c.print(recorder));
    QCOMPARE(pageNames(recorder, {"Anna", "Berta"}), QStringList({"Berta"}));
}

void TestWertungsBogenCreator::starterTypedByNumber_data()
{
    // The pauses are in milliseconds: "~500" between keys is two keys a second. Words are
    // separated by spaces, and characters within one word follow each other without a pause.
    QTest::addColumn<QString>("keys");      // where the keyboard is, "~N" a pause, "click" on the language box
    QTest::addColumn<QString>("printed");   // empty: none
    QTest::addColumn<QString>("refusal");   // beside the selector

    const QString all = QStringLiteral("Anna,Greta,Hanna,Ida");
    // After "21" both 210 and 216 still fit, and only the last digit decides for Ida. The pause of
    // 600 before it must not start a new number.
    QTest::newRow("216 as an operator types it, Tab") << "2 ~380 1 ~600 6 Tab" << "Ida" << "";
    QTest::newRow("104 missing, Return") << "1 ~450 0 ~450 4 Return" << "" << "keine Startnummer 104";
    // No closing key follows: the refusal has to be there after the last pause alone. Pauses of
    // the same length between the digits must still leave them one number, 125.
    QTest::newRow("125 missing slowly, a pause") << "1 ~1000 2 ~1000 5 ~1000" << "" << "keine Startnummer 125";
    // 21 is the beginning of 210 and 216 but nobody's own number, so it is refused and neither
    // Hanna nor Ida is taken.
    QTest::newRow("21 at two keys a second, a click elsewhere") << "2 ~500 1 click" << "" << "keine Startnummer 21";
    // A letter searches the entries' texts: "alle Starter".
    QTest::newRow("216, then a letter") << "2 ~500 1 ~500 6 a" << all << "";
    // The reverse of the row above: digits following a letter directly still count as a start
    // number, here Greta's 120.
    QTest::newRow("a letter, then 120 at once") << "a120 Tab" << "Greta" << "";
}

// A start number typed into the starter selector chooses exactly that
// starter, never one whose number only begins with it, or none: nothing is
// printed then, not every starter.
void TestWertungsBogenCreator::starterTypedByNumber()
{
    QFETCH(QString, keys);
    QFETCH(QString, printed);
    QFETCH(QString, refusal);
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("typed.ldb")));
    for (const auto& starter : {qMakePair(QStringLiteral("Anna"), 101), qMakePair(QStringLiteral("Greta"), 120),
                                qMakePair(QStringLiteral("Hanna"), 210), qMakePair(QStringLiteral("Ida"), 216)})
        c.f.single(starter.first, starter.second, figures(2));
    JorvComboBox* combo = c.selector("starterSelector")->comboBox();
    c.parent.show();
    // Typed keys go to the widget with the focus in the active window, so the window must be
    // active before the combo box takes the focus and the first key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&c.parent));
    combo->setFocus(Qt::TabFocusReason);
    for (const QString& word : keys.split(QLatin1Char(' '))) {
        if (word == QLatin1String("click"))
            QTest::mouseClick(c.languageBox(), Qt::LeftButton);
        else
            QVERIFY(keysToTheKeyboard(word));
    }

    // Checked before printing, so the refusal is known to come from the typing and not from the
    // print.
    QCOMPARE(combo->numberRefusal(), refusal);
    PageRecorder recorder;
    // paint() reports whether there was anything to print, so a refused number must give false.
    QCOMPARE(c.print(recorder), !printed.isEmpty());
    // Where nothing is expected, a recorder with no pages and one with a single page without names
    // both give an empty text. With all four starters the pages join to "Anna,Greta,Hanna,Ida".
    QCOMPARE(pageNames(recorder, {"Anna", "Greta", "Hanna", "Ida"}).join(QLatin1Char(',')), printed);
}

void TestWertungsBogenCreator::pageCounterSharedByJob()
{
    PromptRecorder prompts;
    PrintDialogStandIn printer;
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("pages.ldb")));
    c.f.single(QStringLiteral("Anna"), 101, figures(2));
    c.f.single(QStringLiteral("Berta"), 102, figures(2));
    // Builds the options, without which nothing would be printed; their initial state selects all
    // starters.
    c.panel();

    // The second sheet starts a new page, the first does not.
    PageRecorder recorder;
    QVERIFY(c.print(recorder));
    QCOMPARE(pageNames(recorder, {"Anna", "Berta"}), QStringList({"Anna", "Berta"}));

    // A second job on the same creator, this time through its own print(). It must again come to
    // two pages, so the page count of the job before has no effect on it.
    c.creator.print();
    QCOMPARE(printer.files.size(), 1);
    QCOMPARE(pdfPageCount(printer.files.first()), 2);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestWertungsBogenCreator::starterLanguage_data()
{
    QTest::addColumn<QString>("nation");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("text");

    QTest::newRow("French") << "FRA" << true << "Exercice 2";
    QTest::newRow("Spanish") << "ESP" << true << "Ejercicio 2";
    // The Czech folder exists but holds no rules. The sheet then uses the texts of the fixture's
    // own rules, "Figur n", and no message appears, unlike with rules that cannot be read.
    QTest::newRow("Czech without rules") << "CZE" << true << "Figur 2";
    QTest::newRow("no language folder") << "GER" << true << "Figur 2";
    // The nation alone changes nothing: with the box unchecked even a French starter gets "Figur
    // 2".
    QTest::newRow("French unchecked") << "FRA" << false << "Figur 2";
}

void TestWertungsBogenCreator::starterLanguage()
{
    QFETCH(QString, nation);
    QFETCH(bool, checked);
    QFETCH(QString, text);
    PromptRecorder prompts;
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("language.ldb")));
    c.f.single(QStringLiteral("Anna"), 101, figures(3), 0, nation);
    // The first call that builds the options, made after Anna is stored, so the starter selector
    // already contains her.
    c.languageBox()->setChecked(checked);
    PageRecorder recorder;
    QVERIFY(c.print(recorder));
    QCOMPARE(recorder.pages.size(), 1);
    // On a failure this prints the page's recorded texts, which shows the language used instead.
    QVERIFY2(recorder.shows(0, text), qPrintable(recorder.texts(0).join(QLatin1Char('|'))));
    QVERIFY(prompts.prompts.isEmpty());
}

void TestWertungsBogenCreator::languageRulesOpenedOncePerJob()
{
    PromptRecorder prompts;
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("once.ldb")));
    // French comes up again after a Spanish and after a German sheet, so rules kept only from the
    // sheet before would not be enough.
    c.f.single(QStringLiteral("Anna"), 101, figures(2), 0, QStringLiteral("FRA"));
    c.f.single(QStringLiteral("Berta"), 102, figures(2), 0, QStringLiteral("ESP"));
    c.f.single(QStringLiteral("Clara"), 103, figures(2), 0, QStringLiteral("FRA"));
    c.f.single(QStringLiteral("Dora"), 104, figures(2), 0, QStringLiteral("GER"));
    c.f.single(QStringLiteral("Emma"), 105, figures(2), 0, QStringLiteral("FRA"));
    c.languageBox()->setChecked(true);

    // Each sheet shows its own language's texts, whichever came before it.
    PageRecorder recorder;
    QVERIFY(c.print(recorder));
    QCOMPARE(pageNames(recorder, {"Exercice 1", "Ejercicio 1", "Figur 1"}),
             QStringList({"Exercice 1", "Ejercicio 1", "Exercice 1", "Figur 1", "Exercice 1"}));

    // One open rules database per language for the job: while the job runs
    // the French file is only read through the database opened first.
    DebugLog log;
    PageRecorder again;
    QVERIFY(c.print(again));
    // One close each for French and Spanish. Opening the rules anew for each sheet would give
    // four: three French and one Spanish. The German sheet uses the rules already open and adds
    // none.
    QCOMPARE(log.count(QStringLiteral("JorvDB::close()")), 2);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestWertungsBogenCreator::brokenLanguageReportedOncePerJob()
{
    PromptRecorder prompts;
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("broken.ldb")));
    c.f.single(QStringLiteral("Anna"), 101, figures(2), 0, QStringLiteral("HUN"));
    c.f.single(QStringLiteral("Berta"), 102, figures(2), 0, QStringLiteral("FRA"));
    c.f.single(QStringLiteral("Clara"), 103, figures(2), 0, QStringLiteral("HUN"));
    c.f.single(QStringLiteral("Dora"), 104, figures(2), 0, QStringLiteral("HUN"));
    c.languageBox()->setChecked(true);

    // Within a job the failure is remembered: three Hungarian sheets give one message. The next
    // job tries again and reports it again, so the total equals the number of jobs. The sheets are
    // still printed, with the "Figur" texts.
    for (int job = 1; job <= 2; ++job) {
        PageRecorder recorder;
        QVERIFY(c.print(recorder));
        QCOMPARE(pageNames(recorder, {"Exercice 1", "Figur 1"}),
                 QStringList({"Figur 1", "Exercice 1", "Figur 1", "Figur 1"}));
        QCOMPARE(prompts.prompts.size(), job);
        QVERIFY2(prompts.prompts.last().text.contains(QStringLiteral("HU/Reglement.ldb")),
                 qPrintable(prompts.prompts.last().text));
        QCOMPARE(prompts.prompts.last().icon, int(QMessageBox::Critical));
    }
}

void TestWertungsBogenCreator::starterRules()
{
    PromptRecorder prompts;
    // Not opened, because only its address matters here: it marks the answers that fall back to
    // the rules handed in.
    ReglementDB office;
    StarterRules rules(&office);
    // find() is dereferenced directly, which relies on the language folders created in
    // initTestCase().
    const LanguageEntry french = *LanguageRegistry::find(QStringLiteral("FR"));
    QVERIFY(french.hasReglement);
    ReglementDB* first = rules.forLanguage(french);
    QVERIFY(first != &office);
    QVERIFY(first->isOpen());
    // The second request returns the same object, which is what lets the sheets of one job share
    // an open database.
    QCOMPARE(rules.forLanguage(french), first);
    ReglementDB* spanish = rules.forLanguage(*LanguageRegistry::find(QStringLiteral("ES")));
    QVERIFY(spanish != first && spanish != &office);
    QCOMPARE(rules.forLanguage(*LanguageRegistry::find(QStringLiteral("CZ"))), &office);
    QCOMPARE(rules.forLanguage(LanguageEntry()), &office);
    QCOMPARE(rules.forLanguage(*LanguageRegistry::find(QStringLiteral("HU"))), &office);
    // Asked twice on purpose: both calls fall back to the office rules, but only the first reports
    // the unreadable file, hence the single prompt.
    QCOMPARE(rules.forLanguage(*LanguageRegistry::find(QStringLiteral("HU"))), &office);
    QCOMPARE(prompts.prompts.size(), 1);

    // With no rules to fall back to, a language without its own gives null, which a caller has to
    // expect. French still works, as its rules come from its own folder.
    StarterRules without(nullptr);
    QCOMPARE(without.forLanguage(*LanguageRegistry::find(QStringLiteral("CZ"))), static_cast<ReglementDB*>(nullptr));
    QVERIFY(without.forLanguage(french) != nullptr);
}

void TestWertungsBogenCreator::missingSheet()
{
    PromptRecorder prompts;
    BogenCase c;
    QVERIFY(c.open(QStringLiteral("missing.ldb")));
    c.f.single(QStringLiteral("Anna"), 101, figures(2));
    const int berta = c.f.single(QStringLiteral("Berta"), 102, figures(2));
    c.f.single(QStringLiteral("Clara"), 103, figures(2));
    // Fills the starter selector while Berta still exists. Deleting her afterwards leaves her
    // entry in the list, so the job comes upon a starter that is no longer in the database.
    c.panel();
    QVERIFY(c.f.db.deleteStarter(berta));

    PageRecorder recorder;
    QVERIFY(c.print(recorder));
    // The missing sheet is skipped and the job goes on. It leaves no blank page either, as that
    // would add an empty entry between Anna and Clara.
    QCOMPARE(pageNames(recorder, {"Anna", "Berta", "Clara"}), QStringList({"Anna", "Clara"}));
    QCOMPARE(prompts.prompts.size(), 1);
    // The message names the database id from the selector, not the start number 102, which was
    // deleted along with the starter.
    QCOMPARE(prompts.prompts.first().text, QStringLiteral("Starter '%1' nicht gefunden!\n").arg(berta));
    QCOMPARE(prompts.prompts.first().icon, int(QMessageBox::Critical));
}

JORV_TEST_MAIN(TestWertungsBogenCreator)

} // namespace tst_wertungsbogencreator
#include "tst_wertungsbogencreator.moc"
