// The exercise table of a score sheet over a small rules file: columns and
// choices, rows in use (also with the pairs' gap between the two blocks),
// grey rows, choosing in the cells, the row shifts, removing, swapping, Cut
// and Paste through the context menu, and drags within the table, from
// another sheet's table and from outside.
#include "editors/acfigureselectiontable.h"
#include "rulesbed.h"
#include "sheets/accompetitorsheet.h"
#include "tablecells.h"
#include "testsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDrag>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <functional>
#include <memory>

namespace tst_acfigureselectiontable {

namespace {

// A to J follow the order of singlesCodes(), so a shift shows as a break in the alphabet. Z lies
// outside that run and marks the exercise in the last place.
const QString A = QStringLiteral("1101a");
const QString B = QStringLiteral("1102a");
const QString C = QStringLiteral("1103a");
const QString D = QStringLiteral("1104a");
const QString E = QStringLiteral("1105a");
const QString F = QStringLiteral("1106a");
const QString G = QStringLiteral("1107a");
const QString H = QStringLiteral("1108a");
const QString I = QStringLiteral("1109a");
const QString J = QStringLiteral("1110a");
const QString Z = QStringLiteral("1101b");

// 30 places: the codes given, then empty ones; last, when given, fills place 29.
QStringList places(const QStringList& leading, const QString& last = QString())
{
    QStringList out = leading;
    while (out.size() < FigureCodeList::Places)
        out << QString();
    // Without a last code, place 29 keeps what it has, so a list that already fills all 30 places
    // comes back unchanged.
    out[FigureCodeList::Places - 1] = last.isEmpty() ? out.last() : last;
    return out;
}

// Reads the codes from the sheet's competitor and not from the table's cells, so a test can check
// the stored data and the display separately.
QStringList sheetCodes(const ACCompetitorSheet& sheet)
{
    QStringList out;
    for (int i = 0; i < FigureCodeList::Places; ++i)
        out << sheet.competitor.figure(i);
    return out;
}

// Records the menus opened and the drags started; a drag runs drop
// instead of the platform's drag, while the table still counts it as its
// own.
class TestTable : public ACFigureSelectionTable
{
public:
    using ACFigureSelectionTable::ACFigureSelectionTable;
    using ACFigureSelectionTable::contextMenuEvent;

    // Opens the protected startDrag to the tests. Without a current cell it ends before execDrag,
    // and nothing is recorded.
    void drag() { startDrag(Qt::MoveAction); }

    // Runs inside execDrag, while startDrag has not yet returned. Left empty, the drag ends
    // without a drop.
    std::function<void(QDrag*)> drop;
    QList<bool> swapEnabled;
    QStringList dragTexts;
    QList<Qt::DropActions> dragActions;

protected:
    // Notes whether the swap entry is enabled at the moment the menu would open. No menu is shown,
    // so the test does not wait for a user.
    void execMenu(const QPoint&) override { swapEnabled << swapAction()->isEnabled(); }
    void execDrag(QDrag* drag, Qt::DropActions actions) override
    {
        dragTexts << drag->mimeData()->text();
        dragActions << actions;
        if (drop)
            drop(drag);
        // No platform drag runs here that would dispose of the object, so it is deleted by hand,
        // together with the mime data it owns. The text is copied above for that reason, and drop
        // must not keep either pointer.
        delete drag;
    }
};

// Editors and cell positions need a window that is laid out and visible. The result is false when
// the window does not appear in time, so callers check it.
bool shown(QWidget& widget)
{
    widget.resize(600, 900);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// The point is in viewport coordinates, which is why dropOn and enterAccepted send their events to
// the viewport and not to the table.
QPoint cellCentre(const QTableWidget& table, int row)
{
    return table.visualRect(table.model()->index(row, 1)).center();
}

// Enter followed by a drop of the data at the row, as the platform
// delivers them to the view; true when the drop was accepted.
bool dropOn(QTableWidget& table, const QMimeData* data, int row)
{
    const QPoint at = cellCentre(table, row);
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &enter);
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &drop);
    // Qt creates drop events as ignored, so this is true only when the view accepted the drop. The
    // answer to the enter event is not looked at; enterAccepted is there for that.
    return drop.isAccepted();
}

// Sends only the enter event, always over row 0, so the sheet's codes can be tested for acceptance
// without a drop that might change them.
bool enterAccepted(QTableWidget& table, const QString& text)
{
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(cellCentre(table, 0), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &enter);
    return enter.isAccepted();
}

using Cells = QList<QPair<int, int>>;

void selectCells(QTableWidget& table, const Cells& cells)
{
    // Cells are marked through their items, so each cell named must have one. The current cell is
    // not set here; a test that needs it sets it separately.
    table.clearSelection();
    for (const auto& cell : cells)
        table.item(cell.first, cell.second)->setSelected(true);
}

} // namespace

// The rules file is written once for the whole run, while init gives each test, and each data row
// of a test, its own entries database. Tables live on the stack of the test function and are gone
// before cleanup deletes the sheets they work on.
class TestACFigureSelectionTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void construction();
    void cells();
    void rowsInUse_data();
    void rowsInUse();
    void sumAboveRowsKeepsPrevious();
    void greyedRows();
    void choosing_data();
    void choosing();
    void shifts_data();
    void shifts();
    void deleteAndInsertKeys();
    void removeSelected();
    void swap_data();
    void swap();
    void menuTakesCellUnderCursor();
    void cutAndPaste_data();
    void cutAndPaste();
    void dragDataAndPicture();
    void dropOfOtherDiscipline();
    void dropFromAnotherTable();
    void dropWithinTable_data();
    void dropWithinTable();

private:
    // A sheet of the discipline and age class with these codes.
    ACCompetitorSheet* makeSheet(int discipline, int ageClass, const QStringList& codes);

    // Set once by initTestCase; each new bed opens this same file read-only.
    QString rulesPath;
    // Holds the two databases the sheets point to, so it has to outlive them.
    std::unique_ptr<SheetBed> bed;
    // Owns the sheets made by makeSheet; the tables only use them.
    QList<ACCompetitorSheet*> sheets;
};

void TestACFigureSelectionTable::initTestCase()
{
    rulesPath = createExerciseRules(tempFilePath(QStringLiteral("Reglement.ldb")));
    // An empty path means the file could not be made. Qt Test then runs none of the tests, as none
    // could work without it.
    QVERIFY(!rulesPath.isEmpty());
}

void TestACFigureSelectionTable::init()
{
    bed.reset(new SheetBed(rulesPath));
    QVERIFY(bed->ok);
}

void TestACFigureSelectionTable::cleanup()
{
    // Sheets go before the bed, because they hold pointers to its entries and rules databases.
    qDeleteAll(sheets);
    sheets.clear();
    bed.reset();
}

ACCompetitorSheet* TestACFigureSelectionTable::makeSheet(int discipline, int ageClass, const QStringList& codes)
{
    auto* sheet = new ACCompetitorSheet(&bed->entries.db, SheetBed::entry(discipline, ageClass, codes), &bed->rules,
                                        Competition());
    // Registering the sheet keeps it alive until cleanup, so a test must not delete it.
    sheets.append(sheet);
    return sheet;
}

void TestACFigureSelectionTable::construction()
{
    TestTable table(makeSheet(1, 5, {}), nullptr);
    QCOMPARE(table.rowCount(), 30);
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("ÜbungsNr."));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Übungstext"));
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("Punkte"));
    QVERIFY(!table.horizontalHeader()->stretchLastSection());
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    QCOMPARE(table.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(table.fixedRowHeight() > 0);
    QCOMPARE(table.maxHeightHint, 0);
    QCOMPARE(table.maxWidthHint, 640);
    QCOMPARE(table.dragDropMode(), QAbstractItemView::DragDrop);
    QVERIFY(table.showDropIndicator());
    QVERIFY(table.toolTip().startsWith(QStringLiteral("<b>Eingabe der Übungen</b>")));
    QCOMPARE(table.cutRow(), -1);

    // The choices: an empty entry, then the discipline's rules exercises
    // in the same order in both columns; the points column has none.
    QCOMPARE(table.codeChoices().value(0), QString());
    // Index 0 is the empty entry, so the comparison starts at 1. The last code compared, 1101a, is
    // the first that createExerciseRules adds; the six before it belong to the rules file it
    // builds on.
    QCOMPARE(table.codeChoices().mid(1, 7),
             (QStringList{ "1001a", "1002b", "1003c", "1004a", "1005a", "1006a", "1101a" }));
    // Looking up the text by the code's index shows that both lists run in parallel: position n in
    // one belongs to position n in the other.
    QCOMPARE(table.textChoices().at(table.codeChoices().indexOf(B)), QStringLiteral("Übung 2"));
    QCOMPARE(table.codeChoices().size(), table.textChoices().size());
    QCOMPARE(table.choices().at(0), table.codeChoices());
    QCOMPARE(table.choices().at(1), table.textChoices());
    QVERIFY(table.choices().at(2).isEmpty());

    // The menu, in the order of its ids, a separator after the swap.
    QStringList entries;
    // Other tests reach the entries by position, and the separator counts as one: 0 deletes the
    // row's exercise, 1 the marked ones, 5 is Cut and 6 is Paste. A new entry in between would
    // shift those numbers.
    for (const QAction* action : table.contextMenu()->actions())
        entries << (action->isSeparator() ? QStringLiteral("--") : action->text());
    QCOMPARE(entries, (QStringList{ "löschen und aufrücken", "markierte Übungen löschen und aufrücken",
                                    "Übunge(n) nach unten verschieben", "Übungen tauschen", "--", "Cu&t",
                                    "&Paste" }));
    QCOMPARE(table.swapAction()->text(), QStringLiteral("Übungen tauschen"));
}

void TestACFigureSelectionTable::cells()
{
    TestTable table(makeSheet(1, 5, { A, QString(), J, QStringLiteral("1005a") }), nullptr);
    // Points appear with a decimal comma, two decimals and a trailing space, so the stored 1.10
    // becomes "1,10 ".
    QCOMPARE(rowTexts(table, 0), (QStringList{ A, "Übung 1", "1,10 " }));
    QCOMPARE(rowTexts(table, 1), (QStringList{ "", "", "" }));
    QCOMPARE(rowTexts(table, 2), (QStringList{ J, "Übung 10", "11,00 " }));
    // An exercise without text shows no points.
    QCOMPARE(rowTexts(table, 3), (QStringList{ "1005a", "", "" }));
    QCOMPARE(table.item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(table.item(0, 2)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
}

void TestACFigureSelectionTable::rowsInUse_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("inUse");

    QTest::newRow("singles, 24 allowed") << 1 << 3 << QStringList{ A } << 24;
    QTest::newRow("singles, 25 allowed") << 1 << 5 << QStringList{ A } << 25;

    // The pairs' list has 2002a to 2011a in places 0 to 9, two empty places at 10 and 11, and
    // 2301a to 2310a in places 12 to 21.
    QStringList pairs;
    for (int i = 2; i <= 11; ++i)
        pairs << QStringLiteral("20%1a").arg(i, 2, 10, QLatin1Char('0'));
    pairs << QString() << QString();
    for (int i = 1; i <= 10; ++i)
        pairs << QStringLiteral("23%1a").arg(i, 2, 10, QLatin1Char('0'));
    // The gap between the blocks is added to the allowed count: 25 for age class 5 plus 2 empty
    // places makes 27 rows.
    QTest::newRow("pairs with a gap of two") << 2 << 5 << pairs << 27;
    QStringList noGap = pairs;
    // Both empty places are removed at index 10, since the second one moves there once the first
    // is gone.
    noGap.removeAt(10);
    noGap.removeAt(10);
    QTest::newRow("pairs without gap") << 2 << 5 << noGap << 25;
}

void TestACFigureSelectionTable::rowsInUse()
{
    QFETCH(int, discipline);
    QFETCH(int, ageClass);
    QFETCH(QStringList, codes);
    QFETCH(int, inUse);

    TestTable table(makeSheet(discipline, ageClass, codes), nullptr);
    QCOMPARE(table.rowsInUse(), inUse);
}

void TestACFigureSelectionTable::sumAboveRowsKeepsPrevious()
{
    // One empty place lies between the two-wheel and the one-wheel exercise, so age class 5 gives
    // 25 + 1 = 26 rows in use.
    QStringList pairs{ QStringLiteral("2002a"), QString(), QStringLiteral("2301a") };
    ACCompetitorSheet* sheet = makeSheet(2, 5, pairs);
    TestTable table(sheet, nullptr);
    QCOMPARE(table.rowsInUse(), 26);
    // Age class 6 allows 30, plus the gap of one: 31 rows do not exist.
    sheet->setAgeClass(6);
    table.updateAll();
    QCOMPARE(table.rowsInUse(), 26);
}

void TestACFigureSelectionTable::greyedRows()
{
    // B sits in place 29, well past the 25 rows in use, so a grey row with an exercise can be
    // tested as well as empty ones.
    ACCompetitorSheet* sheet = makeSheet(1, 5, places({ A }, B));
    TestTable table(sheet, nullptr);
    QCOMPARE(table.rowsInUse(), 25);

    // Rows count from 0, so with 25 in use row 24 is the last normal one and row 25 the first grey
    // one.
    const QTableWidgetItem* inUse = table.item(24, 0);
    QVERIFY(inUse->flags() & Qt::ItemIsEditable);
    QCOMPARE(inUse->background().style(), Qt::NoBrush);
    // The points column has its own light grey even in a row in use, because nothing is entered
    // there.
    QCOMPARE(table.item(24, 2)->background().color(), QColor(QStringLiteral("#f0f0f0")));

    for (int column = 0; column < 3; ++column) {
        const QTableWidgetItem* grey = table.item(25, column);
        QCOMPARE(grey->background().color(), QColor(QStringLiteral("lightgray")));
        QCOMPARE(grey->foreground().color(), QColor(QStringLiteral("red")));
        QVERIFY(!(grey->flags() & Qt::ItemIsEditable));
    }
    QVERIFY(table.item(29, 0)->flags() & Qt::ItemIsDragEnabled);
    QVERIFY(table.item(29, 1)->flags() & Qt::ItemIsDragEnabled);

    // A grey row still shows its exercise, opens no editor, and is dragged.
    QCOMPARE(table.item(29, 0)->text(), B);
    QVERIFY(shown(table));
    table.setCurrentCell(29, 0);
    table.edit(table.model()->index(29, 0));
    // An open editor would be a combo box below the table in the object tree, so finding none
    // proves that edit() was refused.
    QVERIFY(!table.findChild<QComboBox*>());
    table.drag();
    QCOMPARE(table.dragTexts, QStringList{ B });
}

void TestACFigureSelectionTable::choosing_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("choice"); // an entry of the column's list
    QTest::addColumn<QString>("typed");  // typed instead, when not empty
    QTest::addColumn<QString>("code");

    // An empty choice with nothing typed stands for the first entry of the list. It clears the
    // whole row, whichever of the two columns it is picked in.
    QTest::newRow("empty entry of the numbers") << 0 << "" << "" << "";
    QTest::newRow("empty entry of the texts") << 1 << "" << "" << "";
    QTest::newRow("number chosen") << 0 << C << "" << C;
    QTest::newRow("text chosen") << 1 << "Übung 4" << "" << D;
    QTest::newRow("exact number typed") << 0 << "" << "1103a" << C;
    // A number that is not in the list empties the place; the earlier exercise B does not stay.
    QTest::newRow("number matching nothing typed") << 0 << "" << "1199z" << "";
}

void TestACFigureSelectionTable::choosing()
{
    QFETCH(int, column);
    QFETCH(QString, choice);
    QFETCH(QString, typed);
    QFETCH(QString, code);

    ACCompetitorSheet* sheet = makeSheet(1, 5, { A, B });
    TestTable table(sheet, nullptr);
    QVERIFY(shown(table));
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    table.setCurrentCell(1, column);

    QComboBox* editor = nullptr;
    // Two ways lead into the editor: edit() followed by picking an entry, or a key pressed on the
    // table itself, as a user would start typing.
    if (typed.isEmpty()) {
        table.edit(table.model()->index(1, column));
        editor = table.findChild<QComboBox*>();
        QVERIFY(editor);
        editor->setCurrentIndex(choice.isEmpty() ? 0 : editor->findText(choice));
    } else {
        // The first character opens the editor and the rest goes into its line edit: for "1103a"
        // the table gets "1" and the editor "103a".
        QTest::keyClicks(&table, typed.left(1));
        editor = table.findChild<QComboBox*>();
        QVERIFY(editor);
        QTest::keyClicks(editor->lineEdit(), typed.mid(1));
    }
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    // Qt removes a closed editor only when control is back in the event loop, so the test waits
    // until it is gone before it reads the result.
    QVERIFY(QTest::qWaitFor([&table] { return !table.findChild<QComboBox*>(); }));

    QCOMPARE(sheetCodes(*sheet), places({ A, code }));
    QCOMPARE(table.item(1, 0)->text(), code);
    if (code.isEmpty())
        QCOMPARE(rowTexts(table, 1), (QStringList{ "", "", "" }));
    // At least one signal is required; the exact number is left open here, unlike in the tests of
    // the row shifts.
    QVERIFY(changed.count() >= 1);
}

void TestACFigureSelectionTable::shifts_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("after");

    const QStringList ten{ A, B, C, D, E, F, G, H, I, J };
    QStringList closedUp = places({ A, B, C, E, F, G, H, I, J });
    // Deleting D moves everything below it up by one, the last place included: E goes from 4 to 3
    // and Z from 29 to 28, which leaves place 29 empty.
    closedUp[28] = Z;
    QTest::newRow("delete row 3") << "delRow" << 3 << closedUp;
    QTest::newRow("delete without current row") << "delRow" << -1 << places(ten, Z);
    // Inserting moves the rest down by one. All 30 places exist already, so the exercise in place
    // 29 has nowhere to go and Z is lost.
    QTest::newRow("insert at row 3") << "insertRow" << 3 << places({ A, B, C, "", D, E, F, G, H, I, J });
    // Without a current row the empty place goes in at the top, whereas delRow in the same state
    // changes nothing.
    QTest::newRow("insert without current row") << "insertRow" << -1 << places({ "", A, B, C, D, E, F, G, H, I, J });
    // Here only Z is affected: place 29 itself becomes the new empty one and the ten above stay.
    QTest::newRow("insert at the last row") << "insertRow" << 29 << places(ten);
    QTest::newRow("remove place 3") << "removeFigure" << 3 << closedUp;
    QTest::newRow("remove no place") << "removeFigure" << -1 << places(ten, Z);
}

void TestACFigureSelectionTable::shifts()
{
    QFETCH(QString, operation);
    QFETCH(int, current);
    QFETCH(QStringList, after);

    // Ten exercises and a last one in place 29.
    const QStringList before = places({ A, B, C, D, E, F, G, H, I, J }, Z);
    ACCompetitorSheet* sheet = makeSheet(1, 5, before);
    TestTable table(sheet, nullptr);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // For -1 the new table is left as it is, without a current cell, which is the state those rows
    // test.
    if (current >= 0)
        table.setCurrentCell(current, 0);
    if (operation == QLatin1String("delRow"))
        table.delRow();
    else if (operation == QLatin1String("insertRow"))
        table.insertRow();
    else
        table.removeFigure(current);

    QCOMPARE(sheetCodes(*sheet), after);
    // removeFigure leaves the drawing to its caller.
    const bool redrawn = operation != QLatin1String("removeFigure");
    // After removeFigure the sheet has the new codes while the cells still show the old ones, and
    // no signal is sent. A caller can thus remove several places and redraw once.
    QCOMPARE(changed.count(), redrawn ? 1 : 0);
    for (int row = 0; row < FigureCodeList::Places; ++row)
        QCOMPARE(table.item(row, 0)->text(), (redrawn ? after : before).at(row));
}

void TestACFigureSelectionTable::deleteAndInsertKeys()
{
    ACCompetitorSheet* sheet = makeSheet(1, 5, { A, B, C });
    TestTable table(sheet, nullptr);
    QVERIFY(shown(table));
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    table.setCurrentCell(1, 0);
    QTest::keyClick(&table, Qt::Key_Delete);
    QCOMPARE(sheetCodes(*sheet), places({ A, C }));
    table.setCurrentCell(0, 0);
    QTest::keyClick(&table, Qt::Key_Insert);
    QCOMPARE(sheetCodes(*sheet), places({ "", A, C }));
    // Each key press reports its change once, so Delete and Insert make two.
    QCOMPARE(changed.count(), 2);
}

void TestACFigureSelectionTable::removeSelected()
{
    ACCompetitorSheet* sheet = makeSheet(1, 5, { A, B, C, D, E, F, G });
    TestTable table(sheet, nullptr);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // Two cells of row 2 and one of row 5: each place goes once.
    selectCells(table, { { 2, 0 }, { 2, 1 }, { 5, 1 } });
    table.removeSelectedFigures();
    // C and F are removed, the exercises of rows 2 and 5 as they stood when marked. Taking C out
    // first moves F to row 4, so removing by the old numbers from the top would have hit G
    // instead.
    QCOMPARE(sheetCodes(*sheet), places({ A, B, D, E, G }));
    QVERIFY(table.selectedItems().isEmpty());
    // Two places were removed, but the change is reported only once.
    QCOMPARE(changed.count(), 1);

    // The same through the menu's second entry.
    selectCells(table, { { 0, 0 }, { 4, 0 } });
    table.contextMenu()->actions().at(1)->trigger();
    QCOMPARE(sheetCodes(*sheet), places({ B, D, E }));
}

void TestACFigureSelectionTable::swap_data()
{
    QTest::addColumn<Cells>("selection");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("after");

    // The swap depends on the number of marked cells, which must be exactly two.
    QTest::newRow("one cell") << Cells{ { 1, 0 } } << false << QStringList{ A, B, C, D, E };
    QTest::newRow("rows 1 and 4") << Cells{ { 1, 0 }, { 4, 1 } } << true << QStringList{ A, E, C, D, B };
    // Two cells of one row also count as two, so the entry is enabled, but swapping a place with
    // itself leaves the list as it was.
    QTest::newRow("two cells of row 3") << Cells{ { 3, 0 }, { 3, 1 } } << true << QStringList{ A, B, C, D, E };
    QTest::newRow("three cells") << Cells{ { 0, 0 }, { 1, 0 }, { 2, 0 } } << false << QStringList{ A, B, C, D, E };
}

void TestACFigureSelectionTable::swap()
{
    QFETCH(Cells, selection);
    QFETCH(bool, enabled);
    QFETCH(QStringList, after);

    ACCompetitorSheet* sheet = makeSheet(1, 5, { A, B, C, D, E });
    TestTable table(sheet, nullptr);
    selectCells(table, selection);
    // NoUpdate keeps the marked cells. A plain setCurrentCell would change the selection and with
    // it the number of cells the menu sees.
    table.setCurrentCell(selection.first().first, selection.first().second, QItemSelectionModel::NoUpdate);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), table.viewport()->mapToGlobal(QPoint(1, 1)));
    // The handler is called directly and ends in the overridden execMenu, so swapEnabled holds one
    // entry per menu opened.
    table.contextMenuEvent(&menu);
    QCOMPARE(table.swapEnabled, QList<bool>{ enabled });
    if (enabled)
        table.swapAction()->trigger();
    QCOMPARE(sheetCodes(*sheet), places(after));
    QCOMPARE(table.item(1, 0)->text(), after.at(1));
    QCOMPARE(table.item(4, 0)->text(), after.at(4));
}

void TestACFigureSelectionTable::menuTakesCellUnderCursor()
{
    TestTable table(makeSheet(1, 5, { A, B, C, D, E, F, G }), nullptr);
    QVERIFY(shown(table));
    // With neither a current cell nor a selection, the row can only come from the position of the
    // menu event.
    table.setCurrentCell(-1, -1);
    table.clearSelection();
    const QPoint at = cellCentre(table, 6);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, table.viewport()->mapToGlobal(at));
    table.contextMenuEvent(&menu);
    QCOMPARE(table.currentRow(), 6);
    QCOMPARE(table.swapEnabled, QList<bool>{ false });
    // The first entry then removes that row's exercise.
    table.contextMenu()->actions().at(0)->trigger();
    // G was the last exercise, so nothing moves up into row 6 and F above it stays in row 5.
    QCOMPARE(table.item(6, 0)->text(), QString());
    QCOMPARE(table.item(5, 0)->text(), F);
}

void TestACFigureSelectionTable::cutAndPaste_data()
{
    QTest::addColumn<int>("cutRow");  // -1: no Cut
    QTest::addColumn<int>("pasteRow");
    QTest::addColumn<QStringList>("after");

    // The exercise ends up in the row where it is pasted, in both directions. From 7 to 2, H lands
    // in row 2 and C to G move down; from 2 to 7, C lands in row 7 and D to H move up.
    QTest::newRow("row 7 to row 2") << 7 << 2 << QStringList{ A, B, H, C, D, E, F, G, I, J };
    QTest::newRow("row 2 to row 7") << 2 << 7 << QStringList{ A, B, D, E, F, G, H, C, I, J };
    QTest::newRow("paste without cut") << -1 << 2 << QStringList{ A, B, C, D, E, F, G, H, I, J };
    // Pasting on the cut row leaves the order alone, yet it still uses up the Cut, as cutRow() is
    // -1 afterwards.
    QTest::newRow("paste on the cut row") << 4 << 4 << QStringList{ A, B, C, D, E, F, G, H, I, J };
}

void TestACFigureSelectionTable::cutAndPaste()
{
    QFETCH(int, cutRow);
    QFETCH(int, pasteRow);
    QFETCH(QStringList, after);

    ACCompetitorSheet* sheet = makeSheet(1, 5, { A, B, C, D, E, F, G, H, I, J });
    TestTable table(sheet, nullptr);
    QAction* cut = table.contextMenu()->actions().at(5);
    QAction* paste = table.contextMenu()->actions().at(6);
    // The id stored in the action equals its position in the menu, with the separator at 4
    // counted.
    QCOMPARE(cut->data().toInt(), 5);
    QCOMPARE(paste->data().toInt(), 6);
    if (cutRow >= 0) {
        table.setCurrentCell(cutRow, 0);
        cut->trigger();
        QCOMPARE(table.cutRow(), cutRow);
    }
    table.setCurrentCell(pasteRow, 0);
    paste->trigger();
    QCOMPARE(sheetCodes(*sheet), places(after));
    QCOMPARE(table.cutRow(), -1);

    // A second Paste has nothing to move.
    paste->trigger();
    QCOMPARE(sheetCodes(*sheet), places(after));
}

void TestACFigureSelectionTable::dragDataAndPicture()
{
    TestTable table(makeSheet(1, 5, { A, B, C }), nullptr);
    QVERIFY(shown(table));
    table.setCurrentCell(-1, -1);
    // Without a current cell there is no data and no picture, and startDrag gives up before it
    // reaches execDrag.
    QVERIFY(!table.dragData());
    QVERIFY(table.dragPixmap().isNull());
    table.drag();
    QVERIFY(table.dragTexts.isEmpty());

    table.setCurrentCell(2, 1);
    // The caller owns the returned data, so the test has to free it.
    std::unique_ptr<QMimeData> data(table.dragData());
    QVERIFY(data);
    // The current cell is in the text column, but the drag carries the exercise's code, which is
    // what a drop reads.
    QCOMPARE(data->text(), C);
    const QPixmap picture = table.dragPixmap();
    // The picture has the size of the current cell, here column 1 of row 2.
    QCOMPARE(picture.size(), QSize(table.columnWidth(1), table.rowHeight(2)));
    QCOMPARE(picture.toImage().pixelColor(0, 0), QColor(QStringLiteral("lightgray")));

    table.drag();
    QCOMPARE(table.dragTexts, QStringList{ C });
    QCOMPARE(table.dragActions, QList<Qt::DropActions>{ Qt::MoveAction });
    // The drag itself changes nothing.
    QCOMPARE(table.item(2, 0)->text(), C);
}

void TestACFigureSelectionTable::dropOfOtherDiscipline()
{
    ACCompetitorSheet* singles = makeSheet(1, 5, { A });
    TestTable table(singles, nullptr);
    QVERIFY(shown(table));
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // The sheet holds a singles exercise, so a pairs code is turned away as soon as it enters, and
    // again on the drop below.
    QVERIFY(!enterAccepted(table, QStringLiteral("2002a")));
    QVERIFY(enterAccepted(table, B));
    QMimeData pairs;
    pairs.setText(QStringLiteral("2002a"));
    QVERIFY(!dropOn(table, &pairs, 3));
    QCOMPARE(sheetCodes(*singles), places({ A }));
    QCOMPARE(changed.count(), 0);

    // On a sheet without exercises any discipline is taken.
    ACCompetitorSheet* empty = makeSheet(1, 5, {});
    TestTable fresh(empty, nullptr);
    QVERIFY(shown(fresh));
    QVERIFY(enterAccepted(fresh, QStringLiteral("2002a")));
    QVERIFY(dropOn(fresh, &pairs, 3));
    QCOMPARE(sheetCodes(*empty), places({ "", "", "", QStringLiteral("2002a") }));
    // The sheet was made for discipline 1 and takes over discipline 2 from the dropped code. The
    // text "Paar 02" shows that the table now finds the pairs' exercises too.
    QCOMPARE(empty->competitor.getDisci(), 2);
    QCOMPARE(fresh.item(3, 1)->text(), QStringLiteral("Paar 02"));
}

void TestACFigureSelectionTable::dropFromAnotherTable()
{
    ACCompetitorSheet* source = makeSheet(1, 5, { A, B, C });
    ACCompetitorSheet* target = makeSheet(1, 5, { D, E, F, G });
    TestTable from(source, nullptr);
    TestTable to(target, nullptr);
    QVERIFY(shown(from));
    QVERIFY(shown(to));
    QSignalSpy changed(&to, &ComboBoxDelegateTable::valuesChanged);
    bool accepted = false;
    // The drop on the second table happens while the first one's drag is still running, as it
    // would with a real mouse.
    from.drop = [&](QDrag* drag) { accepted = dropOn(to, drag->mimeData(), 3); };
    from.setCurrentCell(1, 0);
    // The current cell is in row 0 and the drop is aimed at row 3, so the test shows that the
    // position of the drop decides.
    to.setCurrentCell(0, 0);
    from.drag();
    QVERIFY(accepted);
    // The dropped exercise replaces G and nothing is shifted. The source keeps its B, so between
    // tables a drag copies, although the action offered is a move.
    QCOMPARE(sheetCodes(*target), places({ D, E, F, B }));
    QCOMPARE(sheetCodes(*source), places({ A, B, C }));
    QCOMPARE(to.item(3, 0)->text(), B);
    QCOMPARE(changed.count(), 1);

    // Plain text from another program acts the same.
    QMimeData text;
    text.setText(A);
    QVERIFY(dropOn(to, &text, 0));
    QCOMPARE(sheetCodes(*target), places({ A, E, F, B }));
}

void TestACFigureSelectionTable::dropWithinTable_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("onto");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("after");

    // Within one table a drop moves the exercise and shifts those in between: A goes from 0 to 4
    // and B to E move up; in the next row E goes from 4 to 1 and B to D move down.
    QTest::newRow("row 0 onto row 4") << 0 << 4 << true << QStringList{ B, C, D, E, A, F };
    QTest::newRow("row 4 onto row 1") << 4 << 1 << true << QStringList{ A, E, B, C, D, F };
    QTest::newRow("row onto itself") << 2 << 2 << false << QStringList{ A, B, C, D, E, F };
}

void TestACFigureSelectionTable::dropWithinTable()
{
    QFETCH(int, from);
    QFETCH(int, onto);
    QFETCH(bool, accepted);
    QFETCH(QStringList, after);

    ACCompetitorSheet* sheet = makeSheet(1, 5, { A, B, C, D, E, F });
    TestTable table(sheet, nullptr);
    QVERIFY(shown(table));
    bool dropped = false;
    // The drop comes back to the same table during its own drag, which is how it differs from text
    // dropped from elsewhere: that would overwrite the row and not move anything.
    table.drop = [&](QDrag* drag) { dropped = dropOn(table, drag->mimeData(), onto); };
    table.setCurrentCell(from, 0);
    table.drag();
    QCOMPARE(dropped, accepted);
    QCOMPARE(sheetCodes(*sheet), places(after));
    // The cells must match the sheet as well, so a move that changed only the data would fail
    // here.
    for (int row = 0; row < after.size(); ++row)
        QCOMPARE(table.item(row, 0)->text(), after.at(row));
}

JORV_TEST_MAIN(TestACFigureSelectionTable)

} // namespace tst_acfigureselectiontable
#include "tst_acfigureselectiontable.moc"
