// The start-list builder window on a small office database: reading the
// entries into the pool, storing an arrangement and reading it back, a
// failing or refused save, distribution over the areas, times, the
// double-start and multiple-entry checks, deleting an entry, the sorting
// switch, the forced adaptation on opening and the times page.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "lockholder.h"
#include "model/athlete.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "running/doppelstarttable.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstarterlisteedit.h"
#include "running/duvuvstartlisttree.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvstarterlisteedit {

namespace {

// Block titles as the rules fixture names the women's classes.
const QString elite1 = QStringLiteral("1er Kunst Elite Frauen ");
// The trailing blank is part of the block title. Titles are compared for equality, in topItem() as
// well as in the expected shapes, so dropping it here would leave assign() without a match.
const QString junior1 = QStringLiteral("1er Kunst Juniorinnen ");
const QString elite2 = QStringLiteral("2er Kunst Elite Frauen ");
const QString elite4 = QStringLiteral("4er Kunst Elite Frauen ");

// Builds the key of a women's class: the middle argument is fixed at 2, the others are discipline
// and age class. women(1, 7) is the key behind elite1, women(1, 6) the one behind junior1.
int women(int diszi, int ak)
{
    return makeCombinedID(diszi, 2, ak);
}

// The list as text: blocks "title[names]", pauses "P<minutes>", lone
// starters "*name".
QStringList shape(const QTreeWidget* tree)
{
    QStringList tops;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = tree->topLevelItem(i);
        // A pause is tested for first, then a lone starter; what is neither counts as a block. A
        // block without starters comes out as "title[]", so an emptied block that was left behind
        // shows up in a comparison.
        if (isStartlistPause(item)) {
            tops << QStringLiteral("P%1").arg(startlistValue(item, 2));
        } else if (isStartlistStarter(item)) {
            tops << QLatin1Char('*') + item->text(1);
        } else {
            QStringList names;
            for (int k = 0; k < item->childCount(); ++k)
                names << item->child(k)->text(1);
            tops << item->text(1) + QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
        }
    }
    return tops;
}

// Gives each row as its cell texts joined with '|', the form the expected rows of
// doubleStarts_data() are written in. Each cell must hold an item, since the pointer is used
// unchecked.
QStringList tableRows(const QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The top-level item of the list whose text is title (first match).
QTreeWidgetItem* topItem(QTreeWidget* tree, const QString& title)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(1) == title)
            return tree->topLevelItem(i);
    }
    // No match is reported as null, and the caller has to test for it before taking the item out
    // of the tree.
    return nullptr;
}

} // namespace

// Runs the window against a fresh database for each test. init() makes the fixture and the base
// settings, a test adds entries and changes settings, and open() then builds the window from that
// state. What the user would do is done directly on the trees and the window's methods; boxes land
// in prompts, and cleanup() takes everything down again.
class TestDuvuvStarterlisteEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void poolWithoutStoredList_data();
    void poolWithoutStoredList();
    void saveAndReadBack();
    void failedWriteKeepsStoredList();
    void startersPerArea_data();
    void startersPerArea();
    void saveWithFindingsAsks_data();
    void saveWithFindingsAsks();
    void verteilen();
    void verteilenKeepsSplitKeysInPool();
    void timesAndEndLabels();
    void layoutFollowsAreaCount_data();
    void layoutFollowsAreaCount();
    void doubleStarts_data();
    void doubleStarts();
    void multipleEntries_data();
    void multipleEntries();
    void deleteStarter();
    void switchSortingByClub();
    void openedByClub();
    void forcedAdaptationOnOpening();
    void forcedAdaptationOfAHeldFile_data();
    void forcedAdaptationOfAHeldFile();
    void zeitenRecomputesTimes();
    void listsOfAHeldFile_data();
    void listsOfAHeldFile();
    void actionsDuringAHold_data();
    void actionsDuringAHold();

private:
    // Adds an entry and returns its id. A default argument cannot name the member clubId, so a
    // club of 0 stands for the club made in init().
    int entry(const QString& name, int diszi, int ak, int points, const QList<int>& athletes = {}, int club = 0)
    {
        return office->entry(name, club ? club : clubId, diszi, athletes, points, ak);
    }
    // Replaces the window by a new one that reads the database as it is now, which is how the
    // tests read back what was saved. Settings and entries must be made before the call, and item
    // pointers taken from the former window are dead after it.
    DuvuvStarterlisteEdit* open()
    {
        delete window;
        window = new DuvuvStarterlisteEdit(nullptr, &office->db, rules);
        return window;
    }
    // Index 0 is the pool, 1 and up are the areas, so the argument may go up to the area count the
    // window was opened with.
    DuvuvStartlistTree* tree(int area) const { return window->m_trees.at(area); }
    // Moves the pool's top-level item with this title to the end of an area.
    void assign(const QString& title, int area)
    {
        // An unknown title ends the helper at the check below, before the null item is used.
        QTreeWidgetItem* item = topItem(tree(0), title);
        QVERIFY2(item, qPrintable(title));
        // The item has to leave the pool's tree before another tree can own it; takeTopLevelItem()
        // hands it over without deleting it.
        tree(0)->takeTopLevelItem(tree(0)->indexOfTopLevelItem(item));
        tree(area)->addItem(item);
        // Follows the insertion so that the tree is brought up to date with the new item in it.
        // The tests compare times and end labels directly after assign() without a further call.
        tree(area)->updateToplevel();
    }
    // Moves the pool's starters of these names, each as a lone starter, to
    // the end of an area.
    void assignLone(const QStringList& names, int area)
    {
        for (const QString& name : names) {
            // Both loops also stop on found, because taking a child shifts the indexes behind it.
            // The block itself stays where it is, even if its last starter was taken.
            QTreeWidgetItem* found = nullptr;
            for (int i = 0; i < tree(0)->topLevelItemCount() && !found; ++i) {
                QTreeWidgetItem* block = tree(0)->topLevelItem(i);
                for (int k = 0; k < block->childCount() && !found; ++k) {
                    if (block->child(k)->text(1) == name)
                        found = block->takeChild(k);
                }
            }
            QVERIFY2(found, qPrintable(name));
            // A starter without a block around it belongs to the expert mode, so the caller ticks
            // m_expertBox before calling this.
            tree(area)->addItem(found);
        }
        tree(area)->updateToplevel();
    }
    // Runs a query and gives each row as comma-separated text. A failing query yields one telling
    // line instead of an empty list, so it cannot pass for an empty table.
    QStringList rows(const QString& sql)
    {
        QueryResult result;
        if (!office->db.query(sql, result))
            return {QStringLiteral("query failed")};
        QStringList out;
        for (const QStringList& row : qAsConst(result.rows))
            out << row.join(QLatin1Char(','));
        return out;
    }
    // The titles of the boxes shown since init() or since the recorder was last cleared, in the
    // order they came. Comparing the whole list also catches a box that should not have appeared.
    QStringList promptTitles() const
    {
        QStringList titles;
        for (const UserPrompt& prompt : prompts->prompts)
            titles << prompt.title;
        return titles;
    }

    // Written once in initTestCase() and opened anew by init() for each test.
    QString rulesPath;
    OfficeFixture* office = nullptr;
    ReglementDB* rules = nullptr;
    PromptRecorder* prompts = nullptr;
    DebugLog* log = nullptr;
    DuvuvStarterlisteEdit* window = nullptr;
    // Copy of the service table taken in init() and put back in cleanup(). Some tests install
    // lambdas that hold references to their local variables, and these must not outlive the test.
    OfficeServices services;
    int clubId = 0;
};

// The rules file is made once for the whole run; the tests open it but make no changes to it
// themselves.
void TestDuvuvStarterlisteEdit::initTestCase()
{
    rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
}

// The order matters: the database has to be open before JorvProps is pointed at it, and the
// settings follow after that. Two areas and four allowed classes are the base; a test that needs
// something else sets it before open().
void TestDuvuvStarterlisteEdit::init()
{
    services = officeServices();
    log = new DebugLog;
    prompts = new PromptRecorder;
    office = new OfficeFixture;
    QVERIFY(office->open(QStringLiteral("office.ldb")));
    JorvProps::setDB(&office->db);
    setCurrentWettkampf(office->competition);
    // Switched off here so that the adaptation on opening runs just in the tests that ask for it.
    setForceDisziAdapt(false);
    setAreaCount(2);
    // The classes the competition allows. Discipline 4 with age class 3 is left out, and that is
    // what the tests with the entry "Fay" build on.
    for (const int id : {women(1, 7), women(1, 6), women(2, 7), women(4, 7)})
        setDisziIncluded(id, true);
    rules = new ReglementDB;
    QVERIFY(rules->open(rulesPath, true));
    clubId = office->club(QStringLiteral("RV Halle"), QStringLiteral("BDR"));
}

// Takes things down against the order of their dependence: the window works on the database and
// the rules, so it goes first, and JorvProps lets go of the database before the fixture that holds
// it is deleted.
void TestDuvuvStarterlisteEdit::cleanup()
{
    delete window;
    // Set to null because open() in the next test deletes whatever this still points to.
    window = nullptr;
    JorvProps::setDB(nullptr);
    delete rules;
    rules = nullptr;
    delete office;
    office = nullptr;
    delete prompts;
    prompts = nullptr;
    delete log;
    log = nullptr;
    officeServices() = services;
}

void TestDuvuvStarterlisteEdit::poolWithoutStoredList_data()
{
    QTest::addColumn<bool>("autoAdapt");
    // The last sentence of the notice depends on whether automatic adaptation is on; the rest of
    // the text is the same in both rows.
    QTest::addColumn<QString>("closing");
    QTest::newRow("adaptation off") << false << "Passen Sie die Disziplinen der betroffenen Starter bitte an.";
    QTest::newRow("adaptation on") << true
                                   << "Diese Starter konnten nicht automatisch angepasst werden oder wurden manuell "
                                      "verändert!";
}

void TestDuvuvStarterlisteEdit::poolWithoutStoredList()
{
    QFETCH(bool, autoAdapt);
    QFETCH(QString, closing);
    setAutoDisziAdapt(autoAdapt);
    // Entered out of order on purpose of the comparison below: points 200, 100, 200 within one
    // class, and a junior with fewer points after them.
    entry(QStringLiteral("Cora"), 1, 7, 200);
    entry(QStringLiteral("Anna"), 1, 7, 100);
    entry(QStringLiteral("Bea"), 1, 7, 200);
    entry(QStringLiteral("Emma"), 2, 7, 300);
    entry(QStringLiteral("Dora"), 1, 6, 50);
    // These two are in a class the competition does not allow. They must be named in the notice
    // and must not appear in the pool.
    entry(QStringLiteral("Fay"), 4, 3, 100);
    entry(QStringLiteral("Gina"), 4, 3, 120);

    open();
    // Points rise within a block: Anna with 100 stands before the two with 200. Cora and Bea are
    // equal and keep the order of their entry, not that of their names. The junior block with 50
    // points comes before the elite block that begins at 100.
    QCOMPARE(shape(tree(0)), (QStringList{junior1 + "[Dora]", elite1 + "[Anna,Cora,Bea]", elite2 + "[Emma]"}));
    QVERIFY(shape(tree(1)).isEmpty());
    QVERIFY(shape(tree(2)).isEmpty());
    // Filling the pool is no change by the user, so a window just opened has nothing to save.
    QVERIFY(!window->modified());
    QVERIFY(!window->m_expertBox->isChecked());

    QCOMPARE(promptTitles(), QStringList{"Disziplinen"});
    // Each name stands between the Unicode marks U+2068 and U+2069, which keep its writing
    // direction from affecting the text around it. The separator follows the last name too.
    QCOMPARE(prompts->prompts.at(0).text,
             QStringLiteral("Für die folgenden Disziplinen liegen Meldungen vor, aber sie sind nicht im Wettkampf "
                            "erlaubt.<br><br><b>4er Kunst B</b> (2 Starter)<br>\u2068Fay\u2069, \u2068Gina\u2069, <br><br>")
                 + closing);

    // A starter carries its club and discipline as tooltip.
    const QTreeWidgetItem* anna = tree(0)->topLevelItem(1)->child(0);
    QCOMPARE(anna->toolTip(1), QStringLiteral("RV Halle\n1er Kunst Elite Frauen"));
    // Points are held in hundredths and shown with a decimal comma: 100 becomes "1,00".
    QCOMPARE(anna->text(2), QStringLiteral("1,00"));
}

void TestDuvuvStarterlisteEdit::saveAndReadBack()
{
    const int a1 = entry(QStringLiteral("A1"), 1, 7, 100);
    const int a2 = entry(QStringLiteral("A2"), 1, 7, 200);
    const int a3 = entry(QStringLiteral("A3"), 1, 7, 300);
    const int b1 = entry(QStringLiteral("B1"), 1, 6, 100);
    const int b2 = entry(QStringLiteral("B2"), 1, 6, 200);
    const int l1 = entry(QStringLiteral("L1"), 2, 7, 100);

    open();
    // Area 1: A1, A2 | pause 15 | L1 alone | A3; area 2: B1, B2.
    assign(elite1, 1);
    // Splits before the third starter, which leaves [A1,A2] and [A3] as two blocks of the same
    // key.
    tree(1)->splitBlock(tree(1)->topLevelItem(0)->child(2));
    // The new pause is appended behind both blocks, at index 2; it is taken out there and put
    // between them at index 1.
    window->pause(1);
    QTreeWidgetItem* pause = tree(1)->takeTopLevelItem(2);
    // The minutes live in the user data of column 2, where startlistValue(item, 2) finds them; the
    // text of the cell is not what counts.
    pause->setData(2, Qt::UserRole, 15);
    tree(1)->insertTopLevelItem(1, pause);
    window->m_expertBox->setChecked(true);
    // With elite1 gone, the pool holds junior1 at index 0 and elite2 at index 1. L1 is the one
    // starter in the latter.
    QTreeWidgetItem* lone = tree(0)->topLevelItem(1)->takeChild(0);
    // The block is empty now. Taking it out of the tree makes it the test's own, so it is deleted
    // here.
    delete tree(0)->takeTopLevelItem(1);
    // Index 2 is the place between the pause and the block [A3].
    tree(1)->insertTopLevelItem(2, lone);
    tree(1)->updateToplevel();
    assign(junior1, 2);
    const QStringList area1{elite1 + "[A1,A2]", "P15", "*L1", elite1 + "[A3]"};
    const QStringList area2{junior1 + "[B1,B2]"};
    QCOMPARE(shape(tree(1)), area1);
    QVERIFY(window->modified());

    QVERIFY(window->save());
    QVERIFY(prompts->prompts.isEmpty());
    QVERIFY(!window->modified());
    const QString keyA = QString::number(women(1, 7));
    const QString keyB = QString::number(women(1, 6));
    // A row's ID is the start number where it begins. The first block starts at 101 and stores its
    // count of 2, because its key comes again at 104; the last block of a key stores 0. The pause
    // has WbId -1, its 15 minutes as value, and sits between 102, the number before it, and 103,
    // the number after it. The lone starter stores its own id.
    QCOMPARE(rows(QStringLiteral("SELECT ID, WbId, value, count FROM vorlage;")),
             (QStringList{"101,0," + keyA + ",2", "102,-1,15,103", QStringLiteral("103,%1,0,0").arg(l1),
                          "104,0," + keyA + ",0", "201,0," + keyB + ",0"}));
    // Start numbers are the area times 100 plus the place in it, counted on across blocks and lone
    // starters. The pause uses none: A2 has 102 and L1 after it has 103.
    QCOMPARE(rows(QStringLiteral("SELECT WbId, StartNr FROM starterliste;")),
             (QStringList{QStringLiteral("%1,101").arg(a1), QStringLiteral("%1,102").arg(a2),
                          QStringLiteral("%1,103").arg(l1), QStringLiteral("%1,104").arg(a3),
                          QStringLiteral("%1,201").arg(b1), QStringLiteral("%1,202").arg(b2)}));

    // Read back: the same lists; a later entry goes to the pool, one that has
    // a start number joins the last block of its key, which takes all that
    // remain, while the first takes its two.
    entry(QStringLiteral("A4"), 1, 7, 50);
    const int a5 = entry(QStringLiteral("A5"), 1, 7, 20);
    // The start number is written straight to the database, behind the window's back; the stored
    // arrangement knows nothing of it.
    office->start(a5, 105);
    open();
    // A5 has fewer points than A3 and still stands behind it: within an area the start numbers 104
    // and 105 give the order, not the points.
    QCOMPARE(shape(tree(1)), (QStringList{elite1 + "[A1,A2]", "P15", "*L1", elite1 + "[A3,A5]"}));
    QCOMPARE(shape(tree(2)), area2);
    QCOMPARE(shape(tree(0)), QStringList{elite1 + "[A4]"});
    // Expert mode was ticked before saving and is back on in the new window, whose stored list
    // holds a lone starter. The pool's tree has to know it as well.
    QVERIFY(window->m_expertBox->isChecked());
    QVERIFY(tree(0)->m_expert);
    QVERIFY(!window->modified());
}

void TestDuvuvStarterlisteEdit::failedWriteKeepsStoredList()
{
    entry(QStringLiteral("A1"), 1, 7, 100);
    entry(QStringLiteral("B1"), 1, 6, 100);
    open();
    assign(elite1, 1);
    QVERIFY(window->save());
    // Whole rows are kept for comparison, so a changed column would be noticed as well as a lost
    // or added row.
    const QStringList storedTemplate = rows(QStringLiteral("SELECT * FROM vorlage;"));
    const QStringList storedNumbers = rows(QStringLiteral("SELECT * FROM starterliste;"));
    QCOMPARE(storedNumbers.size(), 1);

    // Refuses just the number 201, the first starter of area 2. Area 1 with its 101 could still be
    // written, so the save breaks on one row of an otherwise acceptable list.
    QVERIFY(office->db.exec("CREATE TRIGGER refuse BEFORE INSERT ON starterliste WHEN NEW.StartNr = 201 "
                            "BEGIN SELECT RAISE(ABORT, 'Starterliste gesperrt'); END;"));
    assign(junior1, 2);
    QVERIFY(!window->save());
    // Both tables must be as they were before the attempt. A save that had replaced the old rows
    // without taking that back would have lost the stored list.
    QCOMPARE(rows(QStringLiteral("SELECT * FROM vorlage;")), storedTemplate);
    QCOMPARE(rows(QStringLiteral("SELECT * FROM starterliste;")), storedNumbers);
    QCOMPARE(promptTitles(), QStringList{"Starterliste"});
    QVERIFY2(prompts->prompts.at(0).text.contains(QLatin1String("Starterliste gesperrt")),
             qPrintable(prompts->prompts.at(0).text));
    QCOMPARE(prompts->prompts.at(0).icon, int(QMessageBox::Critical));
    // The arrangement in the window is still unsaved, and the user must be able to try again.
    QVERIFY(window->modified());
    // A transaction left open would make the next save fail at its start, since SQLite does not
    // nest BEGIN.
    QVERIFY(!office->db.inTransaction());

    // Once the database takes it, the same lists are stored.
    QVERIFY(office->db.exec("DROP TRIGGER refuse;"));
    QVERIFY(window->save());
    QCOMPARE(rows(QStringLiteral("SELECT * FROM starterliste;")).size(), 2);
}

// The limit follows from the numbering. In area 2 the 99th starter gets 2 * 100 + 99 = 299; a
// hundredth would get 300 and run into the numbers of the next area.
void TestDuvuvStarterlisteEdit::startersPerArea_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("saved");
    QTest::newRow("99 fit") << 99 << true;
    QTest::newRow("100 refused") << 100 << false;
}

void TestDuvuvStarterlisteEdit::startersPerArea()
{
    QFETCH(int, count);
    QFETCH(bool, saved);
    // One transaction around the inserts; otherwise SQLite would commit each entry by itself.
    QVERIFY(office->db.exec("BEGIN;"));
    for (int i = 0; i < count; ++i)
        entry(QStringLiteral("S%1").arg(i), 1, 7, i);
    QVERIFY(office->db.exec("COMMIT;"));
    open();
    assign(elite1, 2);
    QCOMPARE(window->save(), saved);
    if (saved) {
        QCOMPARE(rows(QStringLiteral("SELECT max(StartNr) FROM starterliste;")), QStringList{"299"});
        return;
    }
    QCOMPARE(promptTitles(), QStringList{"Starterliste"});
    QCOMPARE(prompts->prompts.at(0).text,
             QStringLiteral("Fläche 2 hat 100 Starter, eine Fläche kann höchstens 99 Starter aufnehmen. Die "
                            "Starterliste wurde nicht gespeichert."));
    // The refusal has to come before anything is written, so neither table holds a row.
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM starterliste;")), QStringList{"0"});
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM vorlage;")), QStringList{"0"});
    QVERIFY(window->modified());
}

void TestDuvuvStarterlisteEdit::saveWithFindingsAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
}

void TestDuvuvStarterlisteEdit::saveWithFindingsAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    // Petra rides in both entries, and these are put next to each other in area 1. Her two starts
    // are then closer together than the check allows.
    const int petra = office->athlete(QStringLiteral("Petra"), QStringLiteral("Peters"), clubId);
    const int xenia = office->athlete(QStringLiteral("Xenia"), QStringLiteral("Xu"), clubId);
    entry(QStringLiteral("Solo"), 1, 7, 100, {petra});
    entry(QStringLiteral("Paar"), 2, 7, 100, {petra, xenia});
    open();
    assign(elite1, 1);
    assign(elite2, 1);

    // The answer has to be queued before save(), which asks the question while it runs.
    prompts->queueAnswer(answer);
    QCOMPARE(window->save(), saved);
    QCOMPARE(promptTitles(), QStringList{"Fehlerhafte Liste"});
    const UserPrompt& question = prompts->prompts.at(0);
    QCOMPARE(question.text, QStringLiteral("Die Starterliste enthält <b>Doppel- bzw. Mehrfachstarts</b>.<br><br>"
                                           "Wollen Sie trotzdem speichern?"));
    // No is the default, so pressing Enter without reading does not store a list with findings.
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QCOMPARE(question.icon, int(QMessageBox::Critical));
    QCOMPARE(rows(QStringLiteral("SELECT count(*) FROM starterliste;")), QStringList{saved ? "2" : "0"});
    // The finding is listed whichever answer was given, as the check runs before the question.
    QCOMPARE(window->m_doppelTable->rowCount(), 1);
}

void TestDuvuvStarterlisteEdit::verteilen()
{
    // Set before open(), since the window lays out its areas from this count when it is built.
    setAreaCount(3);
    for (int i = 0; i < 4; ++i)
        entry(QStringLiteral("A%1").arg(i), 1, 7, 100 + i);
    for (int i = 0; i < 2; ++i)
        entry(QStringLiteral("C%1").arg(i), 2, 7, 100 + i);
    for (int i = 0; i < 3; ++i)
        entry(QStringLiteral("B%1").arg(i), 1, 6, 100 + i);
    entry(QStringLiteral("D0"), 4, 7, 100);
    open();

    window->verteilen();
    QVERIFY(shape(tree(0)).isEmpty());
    QCOMPARE(shape(tree(1)), QStringList{elite1 + "[A0,A1,A2,A3]"});
    QCOMPARE(shape(tree(2)), QStringList{junior1 + "[B0,B1,B2]"});
    // At six minutes per starter the first two blocks take 24 and 18 minutes and elite2 takes 12.
    // Area 3 is then the one with the least time, and elite4 joins it there.
    QCOMPARE(shape(tree(3)), (QStringList{elite2 + "[C0,C1]", elite4 + "[D0]"}));
    // Three starters of six minutes from 09:00 on: 09:18. Label 2 belongs to area 3, whose end
    // comes from elite2 and elite4 together.
    QCOMPARE(window->m_endLabels.at(2)->text(), QStringLiteral("Ende: <b>09:18</b>"));
    QVERIFY(prompts->prompts.isEmpty());

    // Reset brings everything back, one block per key.
    window->reset();
    // The blocks are not in the order of entry: the juniors were entered after the pairs and yet
    // stand before them, as both blocks of discipline 1 come before disciplines 2 and 4.
    QCOMPARE(shape(tree(0)), (QStringList{elite1 + "[A0,A1,A2,A3]", junior1 + "[B0,B1,B2]", elite2 + "[C0,C1]",
                                          elite4 + "[D0]"}));
    QVERIFY(shape(tree(1)).isEmpty());
}

void TestDuvuvStarterlisteEdit::verteilenKeepsSplitKeysInPool()
{
    for (int i = 0; i < 4; ++i)
        entry(QStringLiteral("A%1").arg(i), 1, 7, 100 + i);
    for (int i = 0; i < 3; ++i)
        entry(QStringLiteral("B%1").arg(i), 1, 6, 100 + i);
    for (int i = 0; i < 2; ++i)
        entry(QStringLiteral("C%1").arg(i), 2, 7, 100 + i);
    entry(QStringLiteral("D0"), 4, 7, 100);
    open();
    // Key A split over two blocks of area 1 with one starter back in the
    // pool; key B in one block of area 2 with one starter back in the pool.
    assign(elite1, 1);
    // Gives [A0,A1] and [A2,A3]. A3 is then taken out of the second block and put into a new block
    // in the pool.
    tree(1)->splitBlock(tree(1)->topLevelItem(0)->child(2));
    // Makes a block for the key without starters in it; the test fills it and hands it to the
    // pool.
    QTreeWidgetItem* backA = window->createBlockItem(women(1, 7));
    backA->addChild(tree(1)->topLevelItem(1)->takeChild(1));
    tree(0)->addItem(backA);
    assign(junior1, 2);
    QTreeWidgetItem* backB = window->createBlockItem(women(1, 6));
    backB->addChild(tree(2)->topLevelItem(0)->takeChild(0));
    tree(0)->addItem(backB);

    window->verteilen();
    QCOMPARE(promptTitles(), QStringList{"verteilen"});
    QCOMPARE(prompts->prompts.at(0).text,
             QStringLiteral("Die Disziplin <b>'%1'</b> ist in <b>mehrere Blöcke</b> aufgeteilt oder einzelne "
                            "Sportler im <b>Expertenmodus</b> verteilt.<br><br>Bitte ordnen sie die Starter "
                            "manuell zu.")
                 .arg(elite1));
    // Key A has two blocks in area 1, so there is no single place for A3: it stays in the pool and
    // the user is told.
    QCOMPARE(shape(tree(0)), QStringList{elite1 + "[A3]"});
    // Both areas hold three placed starters when elite2 is due, and it goes to the first. That
    // makes area 1 the longer one, so elite4 goes to area 2.
    QCOMPARE(shape(tree(1)), (QStringList{elite1 + "[A0,A1]", elite1 + "[A2]", elite2 + "[C0,C1]"}));
    // Key B has just one block, so B0 can return to it without a question. It stands in front
    // again, not at the end where an appended item would be.
    QCOMPARE(shape(tree(2)), (QStringList{junior1 + "[B0,B1,B2]", elite4 + "[D0]"}));
}

void TestDuvuvStarterlisteEdit::timesAndEndLabels()
{
    setBeginTime(QTime(9, 0));
    // Three starters at 6.5 minutes make 19.5, which the list shows as 20. This is the whole block
    // rounded once, not 3 * 7 = 21.
    setRidingTime(women(1, 7), 6.5);
    for (int i = 0; i < 3; ++i)
        entry(QStringLiteral("A%1").arg(i), 1, 7, 100 + i);
    entry(QStringLiteral("C0"), 2, 7, 100);
    open();
    assign(elite1, 1);
    window->pause(1);
    assign(elite2, 1);
    QTreeWidget* area = tree(1);
    QCOMPARE(area->topLevelItem(0)->text(0), QStringLiteral("09:00"));
    QCOMPARE(area->topLevelItem(0)->text(2), QStringLiteral("20"));
    QCOMPARE(area->topLevelItem(1)->text(0), QStringLiteral("09:20"));
    // 09:20 plus the 20 minutes a new pause has to begin with. The one starter behind it, at six
    // minutes, ends the area at 09:46.
    QCOMPARE(area->topLevelItem(2)->text(0), QStringLiteral("09:40"));
    QCOMPARE(window->m_endLabels.at(0)->text(), QStringLiteral("Ende: <b>09:46</b>"));

    // Stands in for the user in the pause's input dialog. It must be queued before
    // inputPauseTime() opens the dialog.
    prompts->queueDialog([](QDialog& dialog) {
        static_cast<QInputDialog&>(dialog).setIntValue(0);
        return int(QDialog::Accepted);
    });
    tree(1)->inputPauseTime(area->topLevelItem(1));
    // A pause of 0 minutes stays in the list as an item and takes no time, so the next block moves
    // up to 09:20 and the end to 09:26.
    QCOMPARE(area->topLevelItem(2)->text(0), QStringLiteral("09:20"));
    QCOMPARE(window->m_endLabels.at(0)->text(), QStringLiteral("Ende: <b>09:26</b>"));
    // An area without starters ends when it begins.
    QCOMPARE(window->m_endLabels.at(1)->text(), QStringLiteral("Ende: <b>09:00</b>"));
}

void TestDuvuvStarterlisteEdit::layoutFollowsAreaCount_data()
{
    QTest::addColumn<int>("areas");
    QTest::newRow("one area") << 1;
    QTest::newRow("three areas") << 3;
}

void TestDuvuvStarterlisteEdit::layoutFollowsAreaCount()
{
    QFETCH(int, areas);
    setAreaCount(areas);
    open();
    QCOMPARE(window->windowTitle(), QStringLiteral("Starterliste erstellen"));
    // One tree more than there are areas, because the pool comes first. The end labels have no
    // entry for the pool, so the label of area n is at index n - 1.
    QCOMPARE(window->m_trees.size(), areas + 1);
    QCOMPARE(window->m_endLabels.size(), areas);
    QList<int> ids;
    // The id of a pause button is the number of its area, counted from 1. It has to match the
    // index of the tree the pause goes to.
    for (QAbstractButton* button : window->m_pauseButtons->buttons())
        ids << window->m_pauseButtons->id(button);
    QList<int> expected;
    for (int area = 1; area <= areas; ++area)
        expected << area;
    QCOMPARE(ids, expected);
    // Column 0 shows the time, and starters in the pool have none, so the column is hidden there
    // by a width of 0.
    QCOMPARE(tree(0)->columnWidth(0), 0);
    QVERIFY(tree(areas)->columnWidth(0) > 0);
    QCOMPARE(tree(areas)->m_area, areas);

    // A "Pause" button adds a pause to its own area.
    QTest::mouseClick(window->m_pauseButtons->button(areas), Qt::LeftButton);
    QCOMPARE(shape(tree(areas)), QStringList{"P20"});
}

void TestDuvuvStarterlisteEdit::doubleStarts_data()
{
    // The riding time holds for all classes, which makes the gaps easy to follow. The names in
    // area1 and area2 are placed as lone starters; block places the three juniors as one block
    // instead. An expected row reads: minutes between the starts, athlete, then area and title of
    // either start.
    QTest::addColumn<double>("riding");
    QTest::addColumn<QStringList>("area1");
    QTest::addColumn<QStringList>("area2");
    QTest::addColumn<bool>("block");
    QTest::addColumn<QStringList>("expected");

    // With one lone starter in front, the gap is the riding time itself. 19 minutes is reported;
    // 20 in the next row is the first gap that is accepted.
    QTest::newRow("19 minutes apart") << 19.0 << QStringList{"Eins", "Zwei"} << QStringList() << false
                                      << QStringList{"19|Petra Peters|1|" + elite1 + "|1|" + elite2};
    QTest::newRow("20 minutes apart") << 20.0 << QStringList{"Eins", "Zwei"} << QStringList() << false
                                      << QStringList();
    // Both areas begin at the same time, so the first starters of each ride together and the gap
    // is 0.
    QTest::newRow("two areas together") << 6.0 << QStringList{"Eins"} << QStringList{"Zwei"} << false
                                        << QStringList{"0|Petra Peters|1|" + elite1 + "|2|" + elite2};
    // Petra starts at minutes 0, 6 and 12. Three starts give three pairs, with gaps of 6, 6 and
    // 12, and the pair furthest apart comes last.
    QTest::newRow("three close starts")
        << 6.0 << QStringList{"Eins", "Zwei", "Drei"} << QStringList() << false
        << QStringList{"6|Petra Peters|1|" + elite1 + "|1|" + elite2, "6|Petra Peters|1|" + elite2 + "|1|" + elite4,
                       "12|Petra Peters|1|" + elite1 + "|1|" + elite4};
    // Petra is first and third in the block. The check rounds each riding time up before adding,
    // so the gap is 2 * 7 = 14 and not 2 * 6.5 = 13.
    QTest::newRow("block of 6.5 minutes") << 6.5 << QStringList() << QStringList() << true
                                          << QStringList{"14|Petra Peters|1|" + junior1 + "|1|" + junior1};
}

void TestDuvuvStarterlisteEdit::doubleStarts()
{
    QFETCH(double, riding);
    QFETCH(QStringList, area1);
    QFETCH(QStringList, area2);
    QFETCH(bool, block);
    QFETCH(QStringList, expected);

    setUseCommonRidingTime(true);
    // Key 0 stands for the riding time common to all classes, which the switch above turns on.
    setRidingTime(0, riding);
    const int petra = office->athlete(QStringLiteral("Petra"), QStringLiteral("Peters"), clubId);
    // Partners to fill the pair and the four, so that Petra is the one athlete with more than one
    // start among the placed entries.
    QList<int> others;
    for (const char* name : {"Xenia", "Yvonne", "Zoe", "Wanda"})
        others << office->athlete(QString::fromLatin1(name), QStringLiteral("Other"), clubId);
    entry(QStringLiteral("Eins"), 1, 7, 100, {petra});
    entry(QStringLiteral("Zwei"), 2, 7, 100, {petra, others.at(0)});
    entry(QStringLiteral("Drei"), 4, 7, 100, {petra, others.at(1), others.at(2), others.at(3)});
    if (block) {
        entry(QStringLiteral("Jun1"), 1, 6, 100, {petra});
        entry(QStringLiteral("Jun2"), 1, 6, 200, {others.at(0)});
        entry(QStringLiteral("Jun3"), 1, 6, 300, {petra});
    }
    open();
    // Must come before assignLone(), which puts starters into an area without a block.
    window->m_expertBox->setChecked(true);
    assignLone(area1, 1);
    assignLone(area2, 2);
    if (block) {
        assign(junior1, 1);
        // The list rounds the block once: 3 x 6.5 = 19.5 make 20 minutes.
        QCOMPARE(tree(1)->topLevelItem(0)->text(2), QStringLiteral("20"));
    }

    window->test();
    QCOMPARE(tableRows(window->m_doppelTable), expected);
    if (expected.isEmpty()) {
        QVERIFY(window->m_testOk);
        // One box and no second: the placed entries are in different disciplines, so nothing is
        // reported about multiple entries either.
        QCOMPARE(prompts->prompts.size(), 1);
        QCOMPARE(prompts->prompts.at(0).text, QStringLiteral("Keine Doppelstarts vorhanden."));
        QVERIFY(log->has(QStringLiteral("Keine Doppelstarts vorhanden.")));
    } else {
        QVERIFY(!window->m_testOk);
        QVERIFY(log->has(QStringLiteral("Es gibt Doppelstarter!")));
        // Tab, pressed where the keyboard is, leaves the list of its rows
        // for the window's next field.
        window->show();
        // Keyboard focus exists only in an active window; without this wait the key press below
        // could go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(window));
        // In the first cell Tab would have a next cell to move to. That makes this the place where
        // a table that keeps Tab for itself would be noticed.
        window->m_doppelTable->setCurrentCell(0, 0);
        window->m_doppelTable->setFocus(Qt::TabFocusReason);
        // The key is sent to the window that has the focus, not to the table, so it takes the same
        // way as a real key press.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        // The focus must be outside the table altogether: neither on the table itself nor on a
        // widget within it.
        QVERIFY(next && next != window->m_doppelTable && !window->m_doppelTable->isAncestorOf(next));
    }
    // The pool takes no part: the next test has the same rows.
    window->test();
    // Equal rows after a second run also show that the table is emptied before it is filled, as
    // otherwise the findings would stand there twice.
    QCOMPARE(tableRows(window->m_doppelTable), expected);
}

void TestDuvuvStarterlisteEdit::multipleEntries_data()
{
    QTest::addColumn<bool>("sameDiscipline");
    QTest::newRow("same discipline, other age class") << true;
    QTest::newRow("other discipline") << false;
}

void TestDuvuvStarterlisteEdit::multipleEntries()
{
    QFETCH(bool, sameDiscipline);
    const int petra = office->athlete(QStringLiteral("Petra"), QStringLiteral("Peters"), clubId);
    const int xenia = office->athlete(QStringLiteral("Xenia"), QStringLiteral("Xu"), clubId);
    entry(QStringLiteral("Paar"), 2, 7, 100, {xenia, petra});
    entry(QStringLiteral("Solo"), 1, 7, 100, {petra});
    // The angle brackets in the name check that it is escaped: the box shows HTML, and an
    // unescaped "<Jun>" would be taken for a tag and vanish.
    entry(QStringLiteral("Solo <Jun>"), sameDiscipline ? 1 : 4, sameDiscipline ? 6 : 7, 100, {petra});
    open();
    // All entries stay in the pool: the check looks at the whole database.
    window->test();
    // Nothing is placed in an area, so there are no start times to compare and no rows, whatever
    // the entries are.
    QCOMPARE(window->m_doppelTable->rowCount(), 0);
    if (!sameDiscipline) {
        // The box without a title is the one saying that there are no double starts.
        QCOMPARE(promptTitles(), QStringList{QString()});
        QVERIFY(window->m_testOk);
        return;
    }
    QCOMPARE(promptTitles(), (QStringList{QString(), "Sportler mehrfach"}));
    const UserPrompt& box = prompts->prompts.at(1);
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    // Lists just the two entries of discipline 1. Petra's pair is a discipline she is in once and
    // is not named. The name of the starter is escaped, and the family name is in capitals.
    QCOMPARE(box.text, QStringLiteral("Folgende Sportler starten <b>mehrfach in der gleichen Disziplin</b>:<br>"
                                      "<br><b>\u2068Petra PETERS\u2069</b> &nbsp;&nbsp;&nbsp; \u2068RV Halle\u2069<ul>"
                                      "<li>1er Kunst Elite Frauen,&nbsp;&nbsp; \u2068Solo\u2069</li>"
                                      "<li>1er Kunst Juniorinnen,&nbsp;&nbsp; \u2068Solo &lt;Jun&gt;\u2069</li></ul>"
                                      "<br>Laut Durchführungsbestimmung des BDR und UEC Reglement ist dies "
                                      "<b>nicht zulässig!</b>"));
    // The result is not ok although the table is empty: a multiple entry alone is enough to make
    // save() ask.
    QVERIFY(!window->m_testOk);
}

void TestDuvuvStarterlisteEdit::deleteStarter()
{
    const int judged = entry(QStringLiteral("Judged"), 1, 7, 100);
    const int free = entry(QStringLiteral("Free"), 1, 7, 200);
    // Gives the entry a judging, which is what makes the database refuse its deletion below.
    QVERIFY(office->judge(judged, 1, 4, 100, 200) > 0);
    open();
    QTreeWidgetItem* block = tree(0)->topLevelItem(0);

    prompts->queueAnswer(QMessageBox::Yes);
    tree(0)->deleteStarterItem(block->child(0));
    // First the question, then under the same title the refusal with the database's own error
    // text.
    QCOMPARE(promptTitles(), (QStringList{"Starter löschen", "Starter löschen"}));
    QCOMPARE(prompts->prompts.at(1).text, office->db.lastError);
    QVERIFY(!prompts->prompts.at(1).text.isEmpty());
    // The starter is taken out of the list only after the database has deleted it, so a refused
    // one is still shown.
    QCOMPARE(shape(tree(0)), QStringList{elite1 + "[Judged,Free]"});

    prompts->queueAnswer(QMessageBox::Yes);
    // Index 1 is still "Free", as the refused deletion removed nothing from the block.
    tree(0)->deleteStarterItem(block->child(1));
    QCOMPARE(shape(tree(0)), QStringList{elite1 + "[Judged]"});
    Starter_t gone;
    QVERIFY(!office->db.getStarterById(gone, free));
    // Two boxes from the refused deletion and one question here: a deletion that works shows no
    // further box.
    QCOMPARE(prompts->prompts.size(), 3);
}

void TestDuvuvStarterlisteEdit::switchSortingByClub()
{
    const int bonn = office->club(QStringLiteral("RSV Bonn"), QStringLiteral("BDR"));
    entry(QStringLiteral("Halle 1"), 1, 7, 100);
    entry(QStringLiteral("Bonn 1"), 2, 7, 100, {}, bonn);
    entry(QStringLiteral("Halle 2"), 2, 7, 50);
    open();
    assign(elite1, 1);
    // There must be an unsaved arrangement, or the test could not show that switching drops it.
    QVERIFY(window->modified());

    // Per-discipline riding times: the "Zeiten" box, then the lists by club;
    // the unsaved arrangement is gone.
    window->m_clubBox->setChecked(true);
    QVERIFY(isSortByClub());
    QCOMPARE(promptTitles(), QStringList{"Zeiten"});
    // The pool gathers each club in one block.
    QCOMPARE(shape(tree(0)), (QStringList{"RV Halle[Halle 2,Halle 1]", "RSV Bonn[Bonn 1]"}));
    // A club block carries -10 minus the club's id in place of a class key; a club with id 2 would
    // have -12.
    QCOMPARE(startlistValue(tree(0)->topLevelItem(1), 1), -10 - bonn);
    QVERIFY(shape(tree(1)).isEmpty());

    // Back by discipline: no box.
    window->m_clubBox->setChecked(false);
    QVERIFY(!isSortByClub());
    QCOMPARE(prompts->prompts.size(), 1);
    // elite1 is back in the pool and not in area 1 where it had been put, as the lists were read
    // anew.
    QCOMPARE(shape(tree(0)), (QStringList{elite1 + "[Halle 1]", elite2 + "[Halle 2,Bonn 1]"}));

    // The stored choice is the window's on opening.
    setUseCommonRidingTime(true);
    // With a common riding time the switch to clubs shows no box, so the count stays at the one
    // from before.
    window->m_clubBox->setChecked(true);
    QCOMPARE(prompts->prompts.size(), 1);
    open();
    QVERIFY(window->m_clubBox->isChecked());
    QCOMPARE(prompts->prompts.size(), 1);
    // Setting the box to the stored choice while opening must not count as a switch by the user;
    // the log line shows that it was recognised.
    QVERIFY(log->has(QStringLiteral("DuvuvStarterlisteEdit::switchSorting --> no switch")));
}

// Opened with the lists by club and per-discipline riding times: the lists
// are read once, so the box about entries of disciplines not allowed comes
// once, after the "Zeiten" box.
void TestDuvuvStarterlisteEdit::openedByClub()
{
    // Stored before open(), so the window starts out sorted by club instead of being switched to
    // it.
    setSortByClub(true);
    entry(QStringLiteral("Halle 1"), 1, 7, 100);
    entry(QStringLiteral("Fay"), 4, 3, 100);
    open();
    QVERIFY(window->m_clubBox->isChecked());
    QCOMPARE(shape(tree(0)), QStringList{"RV Halle[Halle 1]"});
    QCOMPARE(promptTitles(), (QStringList{"Zeiten", "Disziplinen"}));
}

void TestDuvuvStarterlisteEdit::forcedAdaptationOnOpening()
{
    QList<MeldeListeDB*> adapted;
    // Replaces the real adaptation by one that just notes the database it was called for. A
    // default FileRead counts as success, which is why the request is cleared afterwards.
    officeServices().adaptAll = [&adapted](MeldeListeDB* db, ReglementDB*) {
        adapted << db;
        return FileRead();
    };
    setForceDisziAdapt(true);
    setAutoDisziAdapt(true);
    open();
    QCOMPARE(promptTitles(), QStringList{"Update Disziplinen"});
    QCOMPARE(adapted, QList<MeldeListeDB*>{&office->db});
    QVERIFY(!isForceDisziAdapt());

    // The request was met by the first window, so a second one neither adapts again nor shows the
    // box.
    open();
    QCOMPARE(adapted.size(), 1);
    QCOMPARE(prompts->prompts.size(), 1);
}

void TestDuvuvStarterlisteEdit::forcedAdaptationOfAHeldFile_data()
{
    QTest::addColumn<QString>("outcome");    // of the first adaptation: "made", "held" (made once free), "refused"
    QTest::addColumn<QStringList>("titles"); // the boxes, in order
    QTest::newRow("made") << "made" << QStringList{"Update Disziplinen"};
    QTest::newRow("held, made once the file is free") << "held" << QStringList{"Update Disziplinen"};
    // The second box has the same title as the notice and carries the reason of the failure.
    QTest::newRow("refused") << "refused" << QStringList{"Update Disziplinen", "Update Disziplinen"};
}

// The adaptation asked for by the options is asked for until it was made.
// While another program holds the file, no list shows the entries it would
// still move, the notice says why, and it is made once the file is free; one
// the file refuses otherwise is told, the lists are shown, and the next
// opening asks again.
void TestDuvuvStarterlisteEdit::forcedAdaptationOfAHeldFile()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, titles);
    entry(QStringLiteral("Anna"), 1, 7, 100);
    int calls = 0;
    officeServices().adaptAll = [&calls, outcome](MeldeListeDB*, ReglementDB*) {
        FileRead made;
        // The counter goes up in all three rows, because it is evaluated before the outcome is
        // looked at. Just the first call can fail; a repeated one succeeds.
        if (calls++ == 0 && outcome != QLatin1String("made")) {
            const bool held = outcome == QLatin1String("held");
            made.state = held ? FileRead::Held : FileRead::Failed;
            made.reason = held ? JorvDB::heldText() : QStringLiteral("disk I/O error");
        }
        return made;
    };
    setForceDisziAdapt(true);
    setAutoDisziAdapt(true);
    open();
    const bool waits = outcome == QLatin1String("held");
    QCOMPARE(calls, 1);
    // Only a held file keeps the list empty. After a refusal the list is shown, with the entries
    // as they are.
    QCOMPARE(shape(tree(0)).isEmpty(), waits);
    QCOMPARE(window->m_readNotice->isVisibleTo(window), waits);
    // The request stays set after a hold and after a refusal alike, and is cleared once the
    // adaptation was made.
    QCOMPARE(isForceDisziAdapt(), outcome != QLatin1String("made"));
    if (waits) {
        QVERIFY2(window->m_readNotice->text().contains(JorvDB::busyText()), qPrintable(window->m_readNotice->text()));
        // No other program holds the file in this test; the signal is sent by hand to play the
        // moment the file becomes free.
        emit office->db.freeAgain();
        QCOMPARE(calls, 2);
        QVERIFY(!window->m_readNotice->isVisibleTo(window));
        QVERIFY(!isForceDisziAdapt());
    }
    // The three outcomes end with the same list; they differ in when it appears and in which boxes
    // came before.
    QCOMPARE(shape(tree(0)), QStringList{elite1 + "[Anna]"});
    QCOMPARE(promptTitles(), titles);
    if (outcome == QLatin1String("refused"))
        QVERIFY(prompts->prompts.last().text.contains(QStringLiteral("disk I/O error")));
}

void TestDuvuvStarterlisteEdit::zeitenRecomputesTimes()
{
    entry(QStringLiteral("A0"), 1, 7, 100);
    // Supplies a plain label as the page, so the test needs no real options page and can recognise
    // its own widget in the dialog.
    officeServices().optionenZeiten = [](QWidget* parent, RorezarivIvezeDB*, ReglementDB*) -> QWidget* {
        return new QLabel(QStringLiteral("Zeiten"), parent);
    };
    open();
    assign(elite1, 1);
    prompts->queueDialog([](QDialog& dialog) {
        // Rejecting the dialog leaves the begin time as it was, so a missing page or a dialog that
        // is not modal shows up in the times compared below.
        if (!dialog.findChild<QLabel*>() || !dialog.isModal())
            return int(QDialog::Rejected);
        setBeginTime(QTime(10, 15));
        return int(QDialog::Accepted);
    });
    window->zeiten();
    QCOMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(tree(1)->topLevelItem(0)->text(0), QStringLiteral("10:15"));
    // One starter of six minutes from the new begin: 10:15 becomes 10:21. The label has to follow
    // as well as the list.
    QCOMPARE(window->m_endLabels.at(0)->text(), QStringLiteral("Ende: <b>10:21</b>"));
}

void TestDuvuvStarterlisteEdit::listsOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's
    QTest::newRow("file free") << QString();
    QTest::newRow("another program holds the file") << QStringLiteral("exclusive");
    QTest::newRow("another program reads the file") << QStringLiteral("read");
}

// The builder opened while another program holds the file shows no empty
// competition: its lists stay empty, the notice says why, nothing empty is
// saved over the stored start list, and the lists are read by themselves
// once the file is free. The double-start test of a held file says that it
// cannot check, and the save that runs it stores nothing. A reader is no
// hindrance.
void TestDuvuvStarterlisteEdit::listsOfAHeldFile()
{
    QFETCH(QString, hold);
    const int a1 = entry(QStringLiteral("A1"), 1, 7, 100);
    const int a2 = entry(QStringLiteral("A2"), 1, 7, 200);
    office->start(a1, 101);
    office->start(a2, 102);
    // The stored row for one block in area 1: it begins at 101 and has a count of 0, so it takes
    // all starters of its key that have numbers in the area.
    QVERIFY(office->db.addTemplateEntry(Vorlage_t{101, 0, women(1, 7), 0}));
    const QStringList stored = rows(QStringLiteral("SELECT WbId, StartNr FROM starterliste;"));
    QCOMPARE(stored.size(), 2);
    const QStringList area1{elite1 + "[A1,A2]"};
    std::unique_ptr<LockHolder> other = otherProgram(office->db.fileName, hold);
    // There is no holder when the file is to be free. Otherwise the lock must really have been
    // taken, or the test would prove nothing.
    QVERIFY(!other || other->took());
    open();
    auto* notice = window->findChild<QLabel*>(QStringLiteral("readNotice"));
    QVERIFY(notice);
    if (hold == QLatin1String("exclusive")) {
        // No area laid out from a count the file did not give: the pool
        // alone, empty.
        QCOMPARE(window->m_trees.size(), 1);
        QCOMPARE(tree(0)->topLevelItemCount(), 0);
        QVERIFY(notice && !notice->isHidden());
        // Nor is a sorting switched before the areas are laid out.
        window->m_clubBox->setChecked(true);
        QVERIFY(!window->m_clubBox->isChecked());
        QCOMPARE(window->m_trees.size(), 1);
        QCOMPARE(notice->text(), QStringLiteral("Die Starterliste kann gerade nicht gelesen werden: ")
                                     + JorvDB::busyText()
                                     + QStringLiteral("\nSie wird wieder gelesen, sobald die Datei frei ist."));
        // Saving now would replace the stored list with the empty one on the screen, so it has to
        // be refused.
        QVERIFY(!window->save());
        QCOMPARE(promptTitles(), QStringList{"Starterliste"});
        QVERIFY2(prompts->prompts.last().text.startsWith(
                     QStringLiteral("Die Starterliste wurde nicht gespeichert: sie konnte nicht gelesen werden.")),
                 qPrintable(prompts->prompts.last().text));
        other->release();
        // The window reads again by itself from the event loop, so this waits instead of comparing
        // at once. Three trees are the pool and the two areas.
        QTRY_COMPARE_WITH_TIMEOUT(window->m_trees.size(), 3, 20000);
        QCOMPARE(shape(tree(1)), area1);
        QCOMPARE(rows(QStringLiteral("SELECT WbId, StartNr FROM starterliste;")), stored);
        // Starts the record afresh, so the titles compared next come from the second hold alone.
        prompts->prompts.clear();

        // Checked while held.
        other = otherProgram(office->db.fileName, hold);
        QVERIFY(other->took());
        window->test();
        QCOMPARE(promptTitles(), QStringList{"Doppelstarts"});
        QCOMPARE(prompts->prompts.last().text, QStringLiteral("Die Starterliste kann nicht geprüft werden: ")
                                                   + JorvDB::heldText().toHtmlEscaped());
        // save() runs the check first. As that cannot be done, the same box appears a second time
        // and nothing is written.
        QVERIFY(!window->save());
        QCOMPARE(promptTitles(), (QStringList{"Doppelstarts", "Doppelstarts"}));
        other->release();
        prompts->prompts.clear();
        QCOMPARE(rows(QStringLiteral("SELECT WbId, StartNr FROM starterliste;")), stored);
    }
    // From here on the rows meet again: free, released or just read by another program, the stored
    // list is shown and can be checked.
    QCOMPARE(shape(tree(1)), area1);
    QVERIFY(notice->isHidden());
    window->test();
    QCOMPARE(promptTitles(), QStringList{""});
    QCOMPARE(prompts->prompts.last().text, QStringLiteral("Keine Doppelstarts vorhanden."));
}

void TestDuvuvStarterlisteEdit::actionsDuringAHold_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("verteilen") << QStringLiteral("verteilen");
    QTest::newRow("nach Verein") << QStringLiteral("nach Verein");
    QTest::newRow("a pause added") << QStringLiteral("a pause added");
}

// What the user does in the builder while another program holds the file
// takes no setting for its default: "verteilen" without the riding times
// moves nothing and says why; "nach Verein" without the stored settings
// switches nothing (its box back as the lists are sorted) and says why; a
// list changed shows no times from the default begin, and shows the
// file's once it is free. Once free, each works. No setting is read
// outside a read of the file.
void TestDuvuvStarterlisteEdit::actionsDuringAHold()
{
    QFETCH(QString, action);
    // Begin and riding time differ from the 09:00 and six minutes that apply when nothing is set.
    // A value taken from the defaults during the hold would therefore show in the times.
    setBeginTime(QTime(10, 0));
    setRidingTime(women(1, 7), 5.0);
    entry(QStringLiteral("A0"), 1, 7, 100);
    entry(QStringLiteral("C0"), 2, 7, 100);
    open();
    // A pause needs a block before it to have a time that can be compared; the other two actions
    // work on the pool.
    if (action == QLatin1String("a pause added"))
        assign(elite1, 1);
    const QStringList pool = shape(tree(0));
    const QStringList area1 = shape(tree(1));
    // Emptied after the window has opened, so the check at the end looks at what the actions
    // logged.
    log->messages.clear();

    auto other = std::make_unique<LockHolder>(office->db.fileName, LockHolder::Exclusive);
    QVERIFY(other->took());
    if (action == QLatin1String("verteilen")) {
        window->verteilen();
        QCOMPARE(promptTitles(), QStringList{"verteilen"});
    } else if (action == QLatin1String("nach Verein")) {
        window->m_clubBox->setChecked(true);
        QCOMPARE(promptTitles(), QStringList{"Starterliste"});
        QVERIFY(!window->m_clubBox->isChecked());
    } else {
        window->pause(1);
        // Adding a pause is possible without the settings, so the user is not stopped by a box;
        // just its time is left open.
        QVERIFY(prompts->prompts.isEmpty());
        // The block keeps the file's begin; the pause waits for its time.
        QCOMPARE(tree(1)->topLevelItem(0)->text(0), QStringLiteral("10:00"));
        QCOMPARE(tree(1)->topLevelItem(1)->text(0), QString());
    }
    if (!prompts->prompts.isEmpty()) {
        QVERIFY2(prompts->prompts.first().text.contains(JorvDB::busyText().toHtmlEscaped()),
                 qPrintable(prompts->prompts.first().text));
        // The refused actions must leave pool and area exactly as they were, with no part of the
        // work done.
        QCOMPARE(shape(tree(0)), pool);
        QCOMPARE(shape(tree(1)), area1);
    }
    // Destroying the holder ends the hold.
    other.reset();

    if (action == QLatin1String("verteilen")) {
        window->verteilen();
        // Can be compared at once, since the action is simply called again. The pause below has to
        // wait, as the window fills in its time by itself.
        QVERIFY(shape(tree(0)).isEmpty());
    } else if (action == QLatin1String("nach Verein")) {
        window->m_clubBox->setChecked(true);
        QVERIFY(isSortByClub());
        QCOMPARE(shape(tree(0)), QStringList{"RV Halle[A0,C0]"});
    } else {
        // One starter of five minutes from 10:00 on. With the default riding time it would be
        // 10:06.
        QTRY_COMPARE(tree(1)->topLevelItem(1)->text(0), QStringLiteral("10:05"));
    }
    QCOMPARE(log->lines(QtWarningMsg).filter(QStringLiteral("not read outside a read of the file")), QStringList());
}

JORV_TEST_MAIN(TestDuvuvStarterlisteEdit)

} // namespace tst_duvuvstarterlisteedit
#include "tst_duvuvstarterlisteedit.moc"
