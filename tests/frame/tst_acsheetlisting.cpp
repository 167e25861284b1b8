/*
 * Runs a list widget of score sheets against real databases and checks its rows, order, ticks,
 * filter and calls to the sheet editor. A test fills a ListBed first, then builds a SheetList on
 * it, and drives the list through database changes, its own methods or simulated mouse and key
 * input. Results are read back from the tree, the count label and the property store. Some state
 * is global: the stored properties, the default competition and the installed editor opener, so a
 * test that replaces one of the last two puts it back. The bed has to be declared before the list,
 * because the list is given pointers to the bed's databases.
 */
#include "frame/acsheetlisting.h"
#include "frame/editoropeners.h"
#include "listbed.h"
#include "sqltrace.h"
#include "lockholder.h"
#include "testsupport.h"

#include "core/jorvprops.h"
#include "entriesfixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <QtTest>
#include "testmain.h"

namespace tst_acsheetlisting {

namespace {

// The list with its protected parts in reach.
class SheetList : public ACSheetListing
{
public:
    // The addresses of the bed's members are handed on, so the bed must outlive the list.
    // Declaring the bed first in a test ensures this, as locals are destroyed in reverse order.
    SheetList(ListBed& bed, bool startNumbers, bool favourites)
        : ACSheetListing(nullptr, &bed.db, &bed.rules, startNumbers, favourites)
    {
    }

    using ACSheetListing::countLabel;
    using ACSheetListing::fill;
    using ACSheetListing::tree;
};

// One recorded call of the opener. The spy fills it by aggregate initialisation, so the order of
// the fields must match the order of the values in its lambda.
struct SheetOpen
{
    MeldeListeDB* db;
    ReglementDB* rules;
    // The editor tests expect 0 here for a new sheet, otherwise the id of the stored sheet.
    int id;
    bool copy;
    bool handwertung;
};

// Records the sheet editors opened while it lives.
class SheetOpenerSpy
{
public:
    // Swaps the global opener for a lambda that only records its arguments, and keeps the opener
    // that was installed before. The lambda captures this, so the spy has to stay at its address
    // while it is installed.
    SheetOpenerSpy()
    {
        // The null return stands for "no editor window", so the tests count requests without a
        // real editor coming up.
        previous = setSheetEditorOpener([this](MeldeListeDB* db, ReglementDB* rules, int id, bool copy, bool manual) {
            calls.append({ db, rules, id, copy, manual });
            return nullptr;
        });
    }
    // Puts the former opener back; otherwise the global one would go on calling into a destroyed
    // spy. Nested spies must end in reverse order of their creation.
    ~SheetOpenerSpy() { setSheetEditorOpener(previous); }

    QList<SheetOpen> calls;

private:
    SheetEditorOpener previous;
};

// Double-clicks the middle of one cell with real mouse events, so the view's own hit testing and
// signals take part. The item must be a top-level row, since its row number comes from
// indexOfTopLevelItem, and the window must be shown so that the cell has a place on screen.
void doubleClick(QTreeWidget* tree, QTreeWidgetItem* item, int column)
{
    const QModelIndex index = tree->model()->index(tree->indexOfTopLevelItem(item), column);
    // Brings the cell into the viewport first; visualRect of a cell scrolled out of view would
    // give a point the click cannot hit.
    tree->scrollTo(index);
    // The view takes a double-click only on the index pressed before.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

// Clicks the middle of a header section, as a user does to sort by it. The position is relative to
// the header's viewport, so horizontal scrolling is accounted for: a section starting at 120 and
// 80 wide is hit at x = 160.
void clickHeader(QTreeWidget* tree, int section)
{
    QHeaderView* header = tree->header();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The property key that holds a sheet's favourite mark, for example "Wb_Favorite_12" for id 12.
// Callers pass constData() of the returned temporary, which lives until the end of the full
// expression and so through the call.
QByteArray favouriteKey(int id)
{
    return "Wb_Favorite_" + QByteArray::number(id);
}

} // namespace

// QtTest runs the private slots as tests and calls a slot named like the test plus "_data"
// beforehand to fill its table. Every test builds its own bed, so none relies on sheets left by
// another.
class TestACSheetListing : public QObject
{
    Q_OBJECT
private slots:
    void columns_data();
    void columns();
    void ageClassAtCompetitionDate_data();
    void ageClassAtCompetitionDate();
    void startNumberOrder();
    void decimalMark();
    void liveUpdates();
    void refusedDelete();
    void clubFilter_data();
    void clubFilter();
    void filterChangeDropsTicks();
    void favouriteToggle();
    void favouriteSortFlag();
    void favouriteSortOfAHeldFile_data();
    void favouriteSortOfAHeldFile();
    void editorCalls_data();
    void editorCalls();
    void exercisesReadOncePerDiscipline();
    void arrangedColumns();
};

// Covers the four combinations of the two constructor flags. The start number is inserted as
// column 1 and the favourite mark is appended last, so leaving out the start number moves all
// later columns one to the left.
void TestACSheetListing::columns_data()
{
    QTest::addColumn<bool>("startNumbers");
    QTest::addColumn<bool>("favourites");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QList<int>>("centred");

    const QString name = QStringLiteral("Anna Adler");
    const QString discipline = QStringLiteral("1er Kunst Elite Frauen");
    // 9050 is stored in hundredths and shown as 90,50; that is five characters, so one blank pads
    // it to six.
    const QString points = QStringLiteral(" 90,50");
    // The check sum expected for a sheet without exercise codes, as Anna's sheet is stored with
    // none.
    const QString checkSum = QStringLiteral("00000000");
    // Centred are the start number, the points, the check sum and the favourite mark; name and
    // discipline are not. With start numbers these are columns 1, 3, 4 and 5, without them 2, 3
    // and 4.
    QTest::newRow("start numbers and favourites")
        << true << true
        << QStringList{ "WB Name:", "Startnummer", "Disziplin:", "aufgestellt:", "Prüfsumme:", "sort" }
        << QStringList{ name, "12", discipline, points, checkSum, "*" } << QList<int>{ 1, 3, 4, 5 };
    QTest::newRow("favourites only") << false << true
                                     << QStringList{ "WB Name:", "Disziplin:", "aufgestellt:", "Prüfsumme:", "sort" }
                                     << QStringList{ name, discipline, points, checkSum, "*" }
                                     << QList<int>{ 2, 3, 4 };
    QTest::newRow("start numbers only")
        << true << false << QStringList{ "WB Name:", "Startnummer", "Disziplin:", "aufgestellt:", "Prüfsumme:" }
        << QStringList{ name, "12", discipline, points, checkSum } << QList<int>{ 1, 3, 4 };
    QTest::newRow("neither") << false << false << QStringList{ "WB Name:", "Disziplin:", "aufgestellt:", "Prüfsumme:" }
                             << QStringList{ name, discipline, points, checkSum } << QList<int>{ 2, 3 };
}

// Checks one fully set sheet cell by cell against the table, then a second one for the empty
// cases. Both exist before the list is built, so this covers the initial fill rather than later
// updates.
void TestACSheetListing::columns()
{
    QFETCH(bool, startNumbers);
    QFETCH(bool, favourites);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, row);
    QFETCH(QList<int>, centred);
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.single(QStringLiteral("Anna Adler"), club, 9050);
    const int bea = bed.single(QStringLiteral("Bea Berg"), club, 850,
                              { QStringLiteral("1001a"), QStringLiteral("1002b") });
    // Start number and favourite mark are stored before the list is made, because it has to pick
    // them up while filling its rows.
    bed.db.setStartNr(StarterIdPair{ anna, 12 });
    JorvProps::setInt(favouriteKey(anna).constData(), 1);

    SheetList list(bed, startNumbers, favourites);
    QCOMPARE(headerTexts(list.tree), headers);
    QCOMPARE(list.tree->topLevelItemCount(), 2);
    const QTreeWidgetItem* item = list.findItem(anna);
    QVERIFY(item);
    QCOMPARE(item->type(), int(QTreeWidgetItem::UserType));
    // Column 0 carries the sheet's id under UserRole; other tests here identify rows by it.
    QCOMPARE(item->data(0, Qt::UserRole).toInt(), anna);
    QCOMPARE(item->checkState(0), Qt::Unchecked);
    for (int column = 0; column < row.size(); ++column) {
        QCOMPARE(item->text(column), row.at(column));
        // A column that is not centred must have no alignment set at all, which textAlignment
        // reports as 0.
        const int alignment = centred.contains(column) ? int(Qt::AlignCenter) : 0;
        QCOMPARE(item->textAlignment(column), alignment);
    }
    // The other sheet: no start number, no favourite, its points padded to
    // six characters, the codes' check sum.
    const QTreeWidgetItem* other = list.findItem(bea);
    QVERIFY(other);
    // Column numbers below are those without start numbers; the shift adds the extra column.
    // Points are thus in column 2, or in 3 with start numbers.
    const int shift = startNumbers ? 1 : 0;
    if (startNumbers)
        QCOMPARE(other->text(1), QString());
    // 850 becomes 8,50, four characters, so two blanks fill it to six.
    QCOMPARE(other->text(2 + shift), QStringLiteral("  8,50"));
    QCOMPARE(other->text(3 + shift), QStringLiteral("D97A7D25"));
    if (favourites)
        QCOMPARE(other->text(4 + shift), QString());
    // Sheets present when the list is built come in without a tick, so the count starts at zero.
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Wertungsbogen ausgewählt"));
}

// Expected classes follow the difference of the calendar years, not the birthday: a woman born on
// 14 March 2008 is 18 on each date used, yet 2027 - 2008 = 19 gives Elite while 2026 - 2008 = 18
// gives Juniorinnen. In the first three rows the competition and today lie in different years, so
// using the wrong date would show the wrong class.
void TestACSheetListing::ageClassAtCompetitionDate_data()
{
    QTest::addColumn<QDate>("competition"); // the current competition's date
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("born");
    QTest::addColumn<QString>("discipline");
    const QString juniors = QStringLiteral("1er Kunst Juniorinnen");
    const QString elite = QStringLiteral("1er Kunst Elite Frauen");
    QTest::newRow("competition next year") << QDate(2027, 1, 16) << QDate(2026, 12, 10) << QDate(2008, 3, 14) << elite;
    // 29 February 2008 has no counterpart in 2027, so a date built from the birthday in that year
    // would be invalid. The class must still come out as in the row above.
    QTest::newRow("born on a leap day") << QDate(2027, 1, 16) << QDate(2026, 12, 10) << QDate(2008, 2, 29) << elite;
    QTest::newRow("competition last year") << QDate(2026, 12, 20) << QDate(2027, 1, 5) << QDate(2008, 3, 14)
                                           << juniors;
    // A null QDate in the competition column stands for no competition being set.
    QTest::newRow("no competition: today") << QDate() << QDate(2026, 12, 10) << QDate(2008, 3, 14) << juniors;
    QTest::newRow("no competition, next year") << QDate() << QDate(2027, 1, 5) << QDate(2008, 3, 14) << elite;
}

// A row shows the class the printed sheet shows: the athletes' ages at the
// current competition's date, at today's only while no competition is set.
void TestACSheetListing::ageClassAtCompetitionDate()
{
    QFETCH(QDate, competition);
    QFETCH(QDate, today);
    QFETCH(QDate, born);
    QFETCH(QString, discipline);
    ListBed bed;
    QVERIFY(bed.ok);
    // Makes the given day today's date for the code under test while this object lives, so the
    // result does not depend on when the test runs.
    const TodayScope day(today);
    // The default competition is a static shared by the whole process, so its value is kept to be
    // put back.
    const Competition before = ACCompetitorSheet::defaultWettkampf;
    ACCompetitorSheet::defaultWettkampf = Competition();
    ACCompetitorSheet::defaultWettkampf.date = competition;
    const int club = bed.club(QStringLiteral("RV Adler"));
    // Inserted directly and not through bed.person, which gives each person the same fixed birth
    // date.
    Athlete anna = newPerson(QStringLiteral("Anna"), QStringLiteral("Adler"), club);
    anna.birthDate = born;
    const int sheet = bed.sheet(QStringLiteral("Anna Adler"), 1, { bed.db.insertSportler(anna) }, club);

    SheetList list(bed, true, false);
    // Restored before the checks, because a failing QVERIFY or QCOMPARE returns from the function
    // at once and would leave the changed competition to the next test. It also means that the
    // row's text has to be settled when the constructor returns.
    ACCompetitorSheet::defaultWettkampf = before;
    const QTreeWidgetItem* item = list.findItem(sheet);
    QVERIFY(item);
    QCOMPARE(item->text(2), discipline);
}

// The start numbers run against the order of the names, so the two sort columns give different
// results: 10, 20, 30 is Bea, Cleo, Anna, while by name Anna comes first.
void TestACSheetListing::startNumberOrder()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const QList<QPair<QString, int>> sheets{ { "Anna", 30 }, { "Bea", 10 }, { "Cleo", 20 } };
    for (const auto& s : sheets)
        bed.db.setStartNr(StarterIdPair{ bed.sheet(s.first, 1, { bed.person(s.first, "Adler", club) }, club), s.second });

    SheetList numbered(bed, true, false);
    QCOMPARE(numbered.tree->header()->sortIndicatorSection(), 1);
    QCOMPARE(numbered.tree->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    QCOMPARE(rowNames(numbered.tree), QStringList({ "Bea", "Cleo", "Anna" }));
    SheetList plain(bed, false, false);
    // Without the start number column the list falls back to sorting by name, although the numbers
    // are stored.
    QCOMPARE(plain.tree->header()->sortIndicatorSection(), 0);
    QCOMPARE(rowNames(plain.tree), QStringList({ "Anna", "Bea", "Cleo" }));
}

// 12345 hundredths already fill six characters, so no padding hides the mark. Changing the stored
// mark is followed by a rename, since it is the update of the row that writes its text anew.
void TestACSheetListing::decimalMark()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.single(QStringLiteral("Anna"), club, 12345);
    QVERIFY(JorvProps::setDezimalSeparation('.'));
    SheetList list(bed, false, false);
    QCOMPARE(list.findItem(anna)->text(2), QStringLiteral("123.45"));
    // A row brought up to date takes the mark stored then.
    QVERIFY(JorvProps::setDezimalSeparation(','));
    QVERIFY(bed.rename(anna, QStringLiteral("Anna A.")));
    QCOMPARE(list.findItem(anna)->text(2), QStringLiteral("123,45"));
}

// Takes one list through adding, changing, deleting and clearing sheets in the database, without
// calling the list itself. One sheet exists beforehand and one arrives later, which gives an
// unticked and a ticked row for the steps that follow.
void TestACSheetListing::liveUpdates()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.person("Anna", "Adler", club);
    const int bea = bed.person("Bea", "Berg", club);
    const int first = bed.sheet(QStringLiteral("Bea Berg"), 1, { bea }, club);
    SheetList list(bed, false, false);
    // Catches message boxes, so that one raised by an update is recorded here and fails the last
    // check of the test.
    PromptRecorder recorder;

    // A sheet new to the list comes in ticked, in its place of the order.
    const int added = bed.sheet(QStringLiteral("Anna Adler"), 1, { anna }, club);
    // Lets pending events run, so that an insertion handled through the event loop has reached the
    // tree before the rows are compared.
    QCoreApplication::processEvents();
    QCOMPARE(rowNames(list.tree), QStringList({ "Anna Adler", "Bea Berg" }));
    QVERIFY(isTicked(list.findItem(added)));
    QCOMPARE(list.countLabel->text(), QStringLiteral("1 Wertungsbogen ausgewählt"));

    // A changed sheet keeps its tick, ticked or not.
    QVERIFY(bed.rename(added, QStringLiteral("Anna A.")));
    QVERIFY(bed.rename(first, QStringLiteral("Bea B.")));
    QCOMPARE(rowNames(list.tree), QStringList({ "Anna A.", "Bea B." }));
    QVERIFY(isTicked(list.findItem(added)));
    QVERIFY(!isTicked(list.findItem(first)));
    QCOMPARE(list.tree->topLevelItemCount(), 2);

    // A removed sheet's row goes and the label follows.
    QVERIFY(bed.db.deleteStarter(added));
    QCOMPARE(rowNames(list.tree), QStringList({ "Bea B." }));
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Wertungsbogen ausgewählt"));

    // Removing every sheet at once empties the list.
    QVERIFY(bed.db.deleteAllStarters());
    QCOMPARE(list.tree->topLevelItemCount(), 0);
    QVERIFY(recorder.prompts.isEmpty());
}

// Deletes two ticked sheets of which one has a judgement. The refusal must not stop the other
// deletion, and the refused sheet keeps both its row and its tick.
void TestACSheetListing::refusedDelete()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int judged = bed.single(QStringLiteral("Anna Adler"), club);
    const int free = bed.single(QStringLiteral("Bea Berg"), club);
    QVERIFY(bed.judge(judged));
    SheetList list(bed, false, false);
    list.setWindowTitle(QStringLiteral("Wertungsbögen"));
    list.findItem(judged)->setCheckState(0, Qt::Checked);
    list.findItem(free)->setCheckState(0, Qt::Checked);

    PromptRecorder recorder;
    // Queued before the call, because delSelected asks its question while it runs and needs the
    // answer at that point.
    recorder.queueAnswer(QMessageBox::Yes);
    list.delSelected();
    // Exactly two prompts: the question answered with Yes at index 0 and one warning for the
    // judged sheet at index 1.
    QCOMPARE(recorder.prompts.size(), 2);
    const UserPrompt& warning = recorder.prompts.at(1);
    // The warning carries the title of the list's window, which was set above for this check.
    QCOMPARE(warning.title, QStringLiteral("Wertungsbögen"));
    QCOMPARE(warning.text, QStringLiteral("Löschen nicht möglich:\nDer Starter kann nicht gelöscht werden, weil "
                                          "Wertungen zugeordnet sind!"));
    QCOMPARE(warning.icon, int(QMessageBox::Warning));
    QCOMPARE(warning.buttons, int(QMessageBox::Ok));
    QCOMPARE(warning.defaultButton, int(QMessageBox::Ok));
    QCOMPARE(rowNames(list.tree), QStringList({ "Anna Adler" }));
    QVERIFY(isTicked(list.findItem(judged)));
}

// The filter column is an index into the clubs array of the test, not a database id, as ids are
// known only once the clubs are stored.
void TestACSheetListing::clubFilter_data()
{
    QTest::addColumn<int>("filter"); // 0 all, 1 club A, 2 club B, 3 club C
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("every club") << 0
                                << QStringList{ "A of A", "A with B rider", "Pair A+B", "Team with B substitute" };
    // A sheet of club A with a rider of B is not shown under B, nor under A.
    QTest::newRow("club A") << 1 << QStringList{ "A of A", "Pair A+B", "Team with B substitute" };
    // Berta is only a substitute of the team, which is enough to show it under her club.
    QTest::newRow("club B") << 2 << QStringList{ "Pair A+B", "Team with B substitute" };
    QTest::newRow("club without sheets") << 3 << QStringList();
}

// A sheet without a club of its own belongs to the clubs of its riders and substitutes, so "Pair
// A+B" appears under A and B. A sheet with its own club needs more than that: "A with B rider"
// turns up only when no filter is set.
void TestACSheetListing::clubFilter()
{
    QFETCH(int, filter);
    QFETCH(QStringList, rows);
    ListBed bed;
    QVERIFY(bed.ok);
    // Index 0 holds the id 0, which setSingleVerein takes as "every club"; indices 1 to 3 match
    // the filter values of the table.
    const int clubs[] = { 0, bed.club(QStringLiteral("RV Adler")), bed.club(QStringLiteral("RSV Blitz")),
                          bed.club(QStringLiteral("RC Comet")) };
    const int a1 = bed.person("Anna", "Adler", clubs[1]);
    const int a2 = bed.person("Alma", "Adler", clubs[1]);
    const int a3 = bed.person("Ada", "Adler", clubs[1]);
    const int a4 = bed.person("Alex", "Adler", clubs[1]);
    const int b1 = bed.person("Bea", "Blitz", clubs[2]);
    const int b2 = bed.person("Berta", "Blitz", clubs[2]);
    bed.sheet(QStringLiteral("A of A"), 1, { a1 }, clubs[1]);
    bed.sheet(QStringLiteral("A with B rider"), 1, { b1 }, clubs[1]);
    bed.sheet(QStringLiteral("Pair A+B"), 2, { a2, b1 }, 0);
    bed.sheet(QStringLiteral("Team with B substitute"), 4, { a1, a2, a3, a4 }, 0, { b2 });

    SheetList list(bed, false, false);
    list.setSingleVerein(clubs[filter]);
    QCOMPARE(rowNames(list.tree), rows);
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Wertungsbogen ausgewählt"));
}

// The pair stays visible under the new filter and yet loses its tick, so it is the filter change
// itself that clears the ticks, not the disappearance of a row.
void TestACSheetListing::filterChangeDropsTicks()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int clubA = bed.club(QStringLiteral("RV Adler"));
    const int clubB = bed.club(QStringLiteral("RSV Blitz"));
    const int b1 = bed.person("Bea", "Blitz", clubB);
    const int pair = bed.sheet(QStringLiteral("Pair"), 2, { bed.person("Anna", "Adler", clubA), b1 }, 0);
    bed.sheet(QStringLiteral("Bea"), 1, { b1 }, clubB);
    SheetList list(bed, false, false);
    list.selectAll();
    QCOMPARE(list.countLabel->text(), QStringLiteral("2 Wertungsbogen ausgewählt"));

    // Club A has a rider in the pair only, so the single sheet of Bea drops out.
    list.setSingleVerein(clubA);
    QCOMPARE(rowNames(list.tree), QStringList({ "Pair" }));
    QVERIFY(!isTicked(list.findItem(pair)));
    QCOMPARE(list.countLabel->text(), QStringLiteral("0 Wertungsbogen ausgewählt"));
    // Sheets arriving later follow the filter.
    bed.sheet(QStringLiteral("Bea 2"), 1, { b1 }, clubB);
    QCOMPARE(rowNames(list.tree), QStringList({ "Pair" }));
    // Lifting the filter also brings in "Bea 2", which was stored while the filter kept it out.
    list.setSingleVerein(0);
    QCOMPARE(rowNames(list.tree), QStringList({ "Bea", "Bea 2", "Pair" }));
}

// Double-clicks in the last column switch the mark on and off and store it; double-clicks
// elsewhere open the editor. The spy and the recorder show that neither action triggers the other
// or a prompt.
void TestACSheetListing::favouriteToggle()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.single(QStringLiteral("Anna"), club);
    SheetList list(bed, true, true);
    list.show();
    // Simulated clicks need a window that is exposed and laid out, otherwise the cell rectangles
    // cannot be relied on.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    SheetOpenerSpy editors;
    PromptRecorder recorder;
    QTreeWidgetItem* item = list.findItem(anna);
    const int last = list.tree->columnCount() - 1;
    QCOMPARE(last, 5);

    doubleClick(list.tree, item, last);
    QCOMPARE(item->text(last), QStringLiteral("*"));
    // The fallback of -1 tells a missing key from a stored 0. After the second double-click the
    // expected value is 0, so switching off writes a zero and does not remove the key.
    QCOMPARE(JorvProps::getInt(favouriteKey(anna).constData(), -1), 1);
    QVERIFY(list.isFavorite(anna));
    doubleClick(list.tree, item, last);
    QCOMPARE(item->text(last), QString());
    QCOMPARE(JorvProps::getInt(favouriteKey(anna).constData(), -1), 0);
    QVERIFY(editors.calls.isEmpty());

    // Any other cell opens the sheet, in the manual-scoring mode last set.
    list.setHandwertung(true);
    doubleClick(list.tree, item, 2);
    QCOMPARE(editors.calls.size(), 1);
    QCOMPARE(editors.calls[0].id, anna);
    QCOMPARE(editors.calls[0].copy, false);
    QCOMPARE(editors.calls[0].handwertung, true);
    QCOMPARE(item->text(last), QString());
    QVERIFY(recorder.prompts.isEmpty());
}

// Sorting by the favourites column is remembered in the property store: a click on its header
// stores 1, a click on another header stores 0. A list opened afterwards has to start from that
// value.
void TestACSheetListing::favouriteSortFlag()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.single(QStringLiteral("Anna"), club);
    bed.single(QStringLiteral("Bea"), club);
    const int cleo = bed.single(QStringLiteral("Cleo"), club);
    {
        SheetList list(bed, false, true);
        QCOMPARE(list.tree->header()->sortIndicatorSection(), 0);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        doubleClick(list.tree, list.findItem(cleo), 4);
        clickHeader(list.tree, 4);
        // The key contains "%d" as plain characters. The check of "Wb_Favorite_0" further down
        // shows that no number was put in its place.
        QCOMPARE(JorvProps::getString("Wb_Favorite_%d"), QStringLiteral("1"));
        clickHeader(list.tree, 1);
        QCOMPARE(JorvProps::getString("Wb_Favorite_%d"), QStringLiteral("0"));
        clickHeader(list.tree, 4);
        QCOMPARE(JorvProps::getString("Wb_Favorite_%d"), QStringLiteral("1"));
        // The sort flag is stored under its literal key only.
        QCOMPARE(JorvProps::getInt("Wb_Favorite_0", -1), -1);
    }
    // Descending order puts "*" ahead of the empty text, so the only favourite, Cleo, comes first
    // although her name sorts last.
    SheetList later(bed, false, true);
    QCOMPARE(later.tree->header()->sortIndicatorSection(), 4);
    QCOMPARE(later.tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(later.tree->topLevelItem(0)->data(0, Qt::UserRole).toInt(), cleo);
    // Without the favourites column the flag does not count.
    SheetList plain(bed, false, false);
    QCOMPARE(plain.tree->header()->sortIndicatorSection(), 0);
    QCOMPARE(plain.tree->topLevelItem(0)->data(0, Qt::UserRole).toInt(), anna);
}

// Runs both column layouts with the file free and with it held; the free case gives the result
// that the held case must reach in the end.
void TestACSheetListing::favouriteSortOfAHeldFile_data()
{
    QTest::addColumn<bool>("startNumbers");
    QTest::addColumn<bool>("held");
    for (const bool startNumbers : {false, true}) {
        for (const bool held : {false, true}) {
            QTest::addRow("%s, %s", startNumbers ? "start numbers" : "no start numbers",
                          held ? "another program holds the file" : "file free")
                << startNumbers << held;
        }
    }
}

// The stored sort by favourites of a list opened while another program
// holds the file is neither lost nor taken as unsorted: it sorts the list
// once the list is read, with the favourite first.
void TestACSheetListing::favouriteSortOfAHeldFile()
{
    QFETCH(bool, startNumbers);
    QFETCH(bool, held);
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    bed.single(QStringLiteral("Anna"), club);
    const int cleo = bed.single(QStringLiteral("Cleo"), club);
    // Flag and favourite are written before the lock is taken, as the file must still be writable
    // at this point.
    QVERIFY(JorvProps::setInt("Wb_Favorite_%d", 1));
    QVERIFY(JorvProps::setInt(favouriteKey(cleo).constData(), 1));
    // Created before the list, so that warnings from the list's constructor are collected as well.
    DebugLog log;
    // The lock has to exist before the list is built, since the first read is the one meant to
    // fail. The pointer stays null when the file is free, hence its use only under held.
    auto other = held ? std::make_unique<LockHolder>(bed.db.fileName, LockHolder::Exclusive) : nullptr;
    SheetList list(bed, startNumbers, true);
    // The favourites column is the last one: 5 with start numbers, 4 without.
    const int favourites = startNumbers ? 5 : 4;
    if (held) {
        QVERIFY(other->took());
        QVERIFY(list.isUnread());
        other->release();
        // Nothing asks the list to read again; the macro keeps the event loop running until the
        // list has fetched its two rows by itself, or fails after its timeout.
        QTRY_COMPARE(list.tree->topLevelItemCount(), 2);
    }
    QCOMPARE(list.tree->header()->sortIndicatorSection(), favourites);
    QCOMPARE(list.tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(list.tree->topLevelItem(0)->data(0, Qt::UserRole).toInt(), cleo);
    // Even in the held case no warning about the favourite settings may have been logged.
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("setting Wb_Favorite")), QStringList());
}

// In "menu 1" and "menu 2" the number says how often the Down key is pressed in the context menu.
// The id is only a flag, since the real id exists once the sheet is stored.
void TestACSheetListing::editorCalls_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("id");   // 0 new, 1 the current row's sheet
    QTest::addColumn<bool>("copy");

    QTest::newRow("new") << "neu" << false << 0 << false;
    QTest::newRow("new, manual scoring") << "neu" << true << 0 << false;
    QTest::newRow("context menu edit") << "menu 1" << false << 1 << false;
    QTest::newRow("context menu duplicate") << "menu 2" << true << 1 << true;
    QTest::newRow("double-click") << "double-click" << true << 1 << false;
}

// Opens the editor in each possible way listed in the table and compares all five recorded
// arguments. The manual flag is set on the list beforehand and has to arrive unchanged.
void TestACSheetListing::editorCalls()
{
    QFETCH(QString, how);
    QFETCH(bool, manual);
    QFETCH(int, id);
    QFETCH(bool, copy);
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const int anna = bed.single(QStringLiteral("Anna"), club);
    SheetList list(bed, true, true);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.setHandwertung(manual);
    QTreeWidgetItem* item = list.findItem(anna);
    // The context menu works on the current row, so the row is made current before the menu is
    // opened.
    list.tree->setCurrentItem(item);
    SheetOpenerSpy editors;

    if (how == QLatin1String("neu")) {
        list.neu();
    } else if (how == QLatin1String("double-click")) {
        doubleClick(list.tree, item, 0);
    } else {
        const int downs = how.section(QLatin1Char(' '), 1).toInt();
        // Queued before the event is sent, because sendEvent does not come back while the menu
        // runs its own event loop; the timer fires inside that loop and operates the menu.
        QTimer::singleShot(0, [downs] {
            QWidget* popup = QApplication::activePopupWidget();
            // With no menu open nothing is pressed, and the count of editor calls below makes the
            // test fail.
            if (!popup)
                return;
            // A menu opened by the mouse has no entry selected, so the first Down selects the
            // first entry and a second Down the next.
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
        QApplication::sendEvent(&list, &event);
    }
    QCOMPARE(editors.calls.size(), 1);
    const SheetOpen& call = editors.calls.first();
    // The spy received a pointer to the base class, and QCOMPARE needs both sides to have the same
    // type.
    QCOMPARE(call.db, static_cast<MeldeListeDB*>(&bed.db));
    QCOMPARE(call.rules, &bed.rules);
    QCOMPARE(call.id, id ? anna : 0);
    QCOMPARE(call.copy, copy);
    QCOMPARE(call.handwertung, manual);
}

// Five single sheets and one pair make six rows but only two disciplines, so the exercise table
// may be read just twice. Reading it for each row would give six statements.
void TestACSheetListing::exercisesReadOncePerDiscipline()
{
    ListBed bed;
    QVERIFY(bed.ok);
    const int club = bed.club(QStringLiteral("RV Adler"));
    const QStringList codes{ QStringLiteral("1001a"), QStringLiteral("1002b") };
    for (int i = 0; i < 5; ++i)
        bed.sheet(QStringLiteral("Single %1").arg(i), 1, { bed.person("Anna", QString::number(i), club) }, club, {}, 0,
                  codes);
    const int pair = bed.sheet(QStringLiteral("Pair"), 2,
                               { bed.person("Bea", "Berg", club), bed.person("Cleo", "Christ", club) }, club, {}, 0,
                               { QStringLiteral("2001a") });
    // The trace is on the rules database and starts before the list exists, so the statements of
    // the first fill are counted.
    SqlTrace trace(&bed.rules);
    SheetList list(bed, false, false);
    QCOMPARE(list.tree->topLevelItemCount(), 6);
    QCOMPARE(trace.statements.filter(QStringLiteral("FROM uebungen")).size(), 2);
    // Each row keeps its own discipline.
    QCOMPARE(list.findItem(pair)->text(1).left(9), QStringLiteral("2er Kunst"));
    // A later single sheet uses what was read.
    bed.sheet(QStringLiteral("Single 9"), 1, { bed.person("Dora", "Dorn", club) }, club, {}, 0, codes);
    // The count is still two after the new sheet, so its codes were resolved from the exercises
    // already held.
    QCOMPARE(trace.statements.filter(QStringLiteral("FROM uebungen")).size(), 2);
}

void TestACSheetListing::arrangedColumns()
{
    ListBed bed;
    QVERIFY(bed.ok);
    SheetList list(bed, true, true);
    QHeaderView* header = list.tree->header();
    QVERIFY(!header->stretchLastSection());
    // Waits for the mode, as the columns may be arranged only once the event loop runs. The name
    // column then takes the spare width, while the others stay adjustable by the user.
    QTRY_COMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
    QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
}

// The test class has Q_OBJECT inside a .cpp file, so the generated .moc file must be included
// after it, as done at the end.
JORV_TEST_MAIN(TestACSheetListing)

} // namespace tst_acsheetlisting
#include "tst_acsheetlisting.moc"
