// The table base (cell items, row heights, size hint) and the table with
// combo-box cells: rows in use and their drawing, the ids and how Delete and
// Insert shift them, and editing a cell through its combo box, typed or
// chosen, with two choices of the same text.
#include "editors/comboboxdelegatetable.h"
#include "testsupport.h"

#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_comboboxdelegatetable {

namespace {

// The tests name these by position: 0 is the empty entry, 1 and 2 have the same text, 3 is Bob.
// Changing the order changes the expected values of most editor tests.
const QStringList names{ QString(), QStringLiteral("Anna"), QStringLiteral("Anna"), QStringLiteral("Bob") };

// Draws every cell of a row as the row's id and records the redrawn rows
// and the positions chosen.
class RecordingTable : public ComboBoxDelegateTable
{
public:
    RecordingTable(int rows, int columns, bool rowHeightFromFont = false)
        : ComboBoxDelegateTable(rows, columns, rowHeightFromFont, nullptr)
    {
    }

    // The names as choices of one column, then the ids (all rows drawn).
    RecordingTable(int rows, int columns, int choiceColumn, const QList<int>& rowIds = {})
        : RecordingTable(rows, columns)
    {
        // The choices must be in place before setIds() draws the rows, because the flags and
        // colours of a cell depend on them. The delegated constructor has finished by then, so
        // redrawn exists and the virtual call reaches updateRow() below. Without rowIds each cell
        // shows "-1".
        setChoices(choiceColumn, names);
        setIds(rowIds);
    }

    // Replaces the list without drawing anything. Cells drawn earlier keep their flags until their
    // row is drawn again, so set the choices before the step that draws.
    void setChoices(int column, const QStringList& list) { columnChoices[column] = list; }

    // Records row, column and choice position first, then lets the base class do its own work, so
    // the table behaves as it would without the recorder.
    void selected(int row, int col, int index) override
    {
        chosen.append({ row, col, index });
        ComboBoxDelegateTable::selected(row, col, index);
    }

    QList<int> redrawn;
    QList<QList<int>> chosen;

protected:
    void updateRow(int row) override
    {
        redrawn.append(row);
        // All columns of a row get the same text, so a check of one cell is enough to see which id
        // the row was drawn from.
        for (int column = 0; column < columnCount(); ++column)
            setCellText(row, column, QString::number(idAt(row)), Qt::AlignLeft);
    }
};

// Returns false if the window is not exposed in time, so callers wrap it in QVERIFY rather than go
// on with a table that gets no proper events.
bool shown(QWidget& widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

QList<int> ids(const ComboBoxDelegateTable& table)
{
    QList<int> out;
    table.getIds(out);
    return out;
}

// A double click as a user makes it: press and release, then the second
// press.
void doubleClick(QTableWidget& table, const QTableWidgetItem* item)
{
    // The item's rectangle is in viewport coordinates, so the events go to the viewport and not to
    // the table. The table has to be shown and the cell visible for the point to hit it.
    const QPoint centre = table.visualItemRect(item).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
}

// Returns null when the table refuses to edit the cell. The editor is found as a child of the
// table, so an earlier editor must be gone first, or findChild() could return that one.
QComboBox* openEditor(ComboBoxDelegateTable& table, int row, int column)
{
    table.setCurrentCell(row, column);
    table.edit(table.model()->index(row, column));
    return table.findChild<QComboBox*>();
}

// Enter in the editor's line edit commits and closes it as a user does;
// true once the editor is gone.
bool commit(ComboBoxDelegateTable& table, QComboBox* editor)
{
    // Needs an editable combo box, otherwise lineEdit() is null. The view deletes a closed editor
    // later, from the event loop, so the editor is waited for and not checked at once.
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    return QTest::qWaitFor([&table] { return !table.findChild<QComboBox*>(); });
}

} // namespace

class TestComboBoxDelegateTable : public QObject
{
    Q_OBJECT
private slots:
    void ensureItem_data();
    void ensureItem();
    void itemFlagsFollowDragDropMode_data();
    void itemFlagsFollowDragDropMode();
    void rowHeightFromFont();
    void sizeHintCaps_data();
    void sizeHintCaps();
    void sizeHintHiddenHeader();

    void rowsInUse_data();
    void rowsInUse();
    void cellDrawing_data();
    void cellDrawing();
    void idsAndRows();
    void shiftIds_data();
    void shiftIds();
    void deleteAndInsertKeys();

    void typedKeyOpensEditor();
    void typedTextMatchingNothing();
    void exactTextSelectsItem();
    void doubleClickKeepsText();
    void noEditorWithoutChoices();
    void editorReadsChoicesWhenOpened();
    void sameTexts_data();
    void sameTexts();
};

void TestComboBoxDelegateTable::ensureItem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("created");
    QTest::addColumn<int>("rows");

    QTest::newRow("inside") << 1 << 2 << true << 3;
    // Negative positions and columns past the end give no item and leave the table's size alone;
    // only rows are added on demand.
    QTest::newRow("above row 0") << -1 << 0 << false << 3;
    QTest::newRow("left of column 0") << 0 << -1 << false << 3;
    QTest::newRow("beyond the columns") << 0 << 3 << false << 3;
    // Row 5 of a table with three rows makes it grow to six, so rows 3 and 4 are created on the
    // way.
    QTest::newRow("two below the last row") << 5 << 0 << true << 6;
}

void TestComboBoxDelegateTable::ensureItem()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, created);
    QFETCH(int, rows);

    BaseTable table(3, 3, true, nullptr);
    const int fixed = table.fixedRowHeight();
    QVERIFY(fixed > 0);
    // An odd height for the last row shows later whether ensureItem() reset it: it must when the
    // table grows, and must not when the cell lies inside.
    table.setRowHeight(2, fixed + 7);

    QTableWidgetItem* item = table.ensureItem(row, column);
    QCOMPARE(item != nullptr, created);
    QCOMPARE(table.rowCount(), rows);
    if (!item)
        return;
    QCOMPARE(table.item(row, column), item);
    // A second call returns the item already there. A new item would replace the old one, and
    // pointers to it held elsewhere would dangle.
    QCOMPARE(table.ensureItem(row, column), item);
    if (rows > 3) {
        // The formerly last row and every new row take the fixed height.
        for (int r = 2; r < rows; ++r)
            QCOMPARE(table.rowHeight(r), fixed);
    } else {
        QCOMPARE(table.rowHeight(2), fixed + 7);
    }
}

// Qt::ItemIsEditable is in none of the rows: an item made by the table base cannot be edited by
// itself.
void TestComboBoxDelegateTable::itemFlagsFollowDragDropMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("flags");

    const int base = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    QTest::newRow("none") << int(QAbstractItemView::NoDragDrop) << base;
    QTest::newRow("drag only") << int(QAbstractItemView::DragOnly) << (base | Qt::ItemIsDragEnabled);
    QTest::newRow("drop only") << int(QAbstractItemView::DropOnly) << (base | Qt::ItemIsDropEnabled);
    QTest::newRow("drag and drop") << int(QAbstractItemView::DragDrop)
                                   << (base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
    QTest::newRow("internal move") << int(QAbstractItemView::InternalMove)
                                   << (base | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
}

void TestComboBoxDelegateTable::itemFlagsFollowDragDropMode()
{
    QFETCH(int, mode);
    QFETCH(int, flags);

    BaseTable table(2, 2, false, nullptr);
    // Set before the first item exists, because the test reads the flags an item gets when it is
    // created.
    table.setDragDropMode(QAbstractItemView::DragDropMode(mode));
    QCOMPARE(int(table.ensureItem(0, 0)->flags()), flags);
    QTableWidgetItem* cell = table.setCellText(1, 1, QStringLiteral("x"), Qt::AlignRight);
    QCOMPARE(cell->text(), QStringLiteral("x"));
    QCOMPARE(cell->textAlignment(), int(Qt::AlignRight));
    QVERIFY(table.setCellIcon(0, 1, QIcon()) != nullptr);
    // Column 2 lies outside a table of two columns, so no item is made and the null pointer is
    // passed on to the caller.
    QVERIFY(!table.setCellText(0, 2, QStringLiteral("x"), Qt::AlignLeft));
}

void TestComboBoxDelegateTable::rowHeightFromFont()
{
    BaseTable table(3, 1, false, nullptr);
    // -1 stands for no fixed height.
    QCOMPARE(table.fixedRowHeight(), -1);
    table.setRowHeightFromFont(true);
    const int fixed = table.fontMetrics().height() + 4;
    QCOMPARE(table.fixedRowHeight(), fixed);
    for (int row = 0; row < 3; ++row)
        QCOMPARE(table.rowHeight(row), fixed);
    table.setRowHeightFromFont(false);
    QCOMPARE(table.fixedRowHeight(), -1);
    // Switching the option off only forgets the fixed height; the rows keep the one they have.
    QCOMPARE(table.rowHeight(1), fixed);
}

void TestComboBoxDelegateTable::sizeHintCaps_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<bool>("heightCut");
    QTest::addColumn<bool>("widthCut");

    QTest::newRow("small table") << 2 << 2 << 480 << 640 << false << false;
    // Sixty rows pass 480 pixels as soon as each is higher than 8, which font height plus 4
    // ensures for a readable font.
    QTest::newRow("many rows") << 60 << 2 << 480 << 640 << true << false;
    // Zero or a negative value switches a cap off, here for the height and in the last row for the
    // width.
    QTest::newRow("many rows, no height cap") << 60 << 2 << 0 << 640 << false << false;
    QTest::newRow("many columns") << 2 << 20 << 480 << 640 << false << true;
    QTest::newRow("many columns, no width cap") << 2 << 20 << 480 << -1 << false << false;
}

// The expected size is added up from the headers' hints, the rows, the columns and 2 pixels. The
// hint must equal this sum, or the cap exactly where the row says it is cut.
void TestComboBoxDelegateTable::sizeHintCaps()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, maxHeight);
    QFETCH(int, maxWidth);
    QFETCH(bool, heightCut);
    QFETCH(bool, widthCut);

    BaseTable table(rows, columns, true, nullptr);
    table.maxHeightHint = maxHeight;
    table.maxWidthHint = maxWidth;
    // Not shown yet: both headers count.
    int height = table.horizontalHeader()->sizeHint().height() + 2;
    for (int row = 0; row < rows; ++row)
        height += table.rowHeight(row);
    int width = table.verticalHeader()->sizeHint().width() + 2;
    for (int column = 0; column < columns; ++column)
        width += table.columnWidth(column);

    const QSize hint = table.sizeHint();
    QCOMPARE(hint.height(), heightCut ? maxHeight : height);
    QCOMPARE(hint.width(), widthCut ? maxWidth : width);
}

// Unlike in sizeHintCaps() the table is shown, so a hidden header adds nothing and the sum starts
// with the 2 pixels alone.
void TestComboBoxDelegateTable::sizeHintHiddenHeader()
{
    BaseTable table(3, 2, true, nullptr);
    table.horizontalHeader()->hide();
    table.resize(400, 300);
    QVERIFY(shown(table));
    int height = 2;
    for (int row = 0; row < 3; ++row)
        height += table.rowHeight(row);
    // Whether the scroll bar appears depends on style and font, so its height counts only if it is
    // there.
    if (table.horizontalScrollBar()->isVisible())
        height += table.horizontalScrollBar()->height();
    QCOMPARE(table.sizeHint().height(), height);
}

void TestComboBoxDelegateTable::rowsInUse_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("inUse");
    QTest::addColumn<QList<int>>("redrawn");

    // A count outside 0 to 6 is ignored, not clamped: the table keeps its old value and draws
    // nothing.
    QTest::newRow("minus one ignored") << 6 << -1 << 6 << QList<int>{};
    QTest::newRow("rows plus one ignored") << 6 << 7 << 6 << QList<int>{};
    QTest::newRow("zero") << 6 << 0 << 0 << QList<int>{ 0, 1, 2, 3, 4, 5 };
    // Only rows whose state changes are drawn again, from the smaller count up to the larger one
    // minus 1: 6 to 2 gives rows 2 to 5, and 1 to 4 below gives rows 1 to 3.
    QTest::newRow("lowered from 6 to 2") << 6 << 2 << 2 << QList<int>{ 2, 3, 4, 5 };
    QTest::newRow("raised from 1 to 4") << 1 << 4 << 4 << QList<int>{ 1, 2, 3 };
    QTest::newRow("unchanged") << 3 << 3 << 3 << QList<int>{};
}

void TestComboBoxDelegateTable::rowsInUse()
{
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, inUse);
    QFETCH(QList<int>, redrawn);

    RecordingTable table(6, 2);
    QCOMPARE(table.rowsInUse(), 6);
    table.setRowsInUse(start);
    // Cleared after the start value is set, because that call may draw rows of its own.
    table.redrawn.clear();
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    table.setRowsInUse(count);
    QCOMPARE(table.rowsInUse(), inUse);
    QCOMPARE(table.redrawn, redrawn);
    // Greying rows leaves the ids untouched, so listeners to valuesChanged hear nothing.
    QCOMPARE(changed.count(), 0);
}

void TestComboBoxDelegateTable::cellDrawing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("foreground");
    QTest::addColumn<int>("flags");

    // An empty name means that the cell has no brush at all and takes the colours of the view.
    const QString none;
    QTest::newRow("in use, choices")
        << 0 << 0 << none << none
        << int(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled
               | Qt::ItemIsEnabled);
    QTest::newRow("in use, no choices") << 0 << 1 << "#f0f0f0" << none << int(Qt::ItemIsEnabled);
    // A greyed cell with choices loses editing and dropping but can still be selected and dragged.
    QTest::newRow("greyed, choices") << 2 << 0 << "#d3d3d3" << "#ff0000"
                                     << int(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    // Greyed wins over the colour for cells without choices: the background is that of the row
    // above, not #f0f0f0.
    QTest::newRow("greyed, no choices") << 2 << 1 << "#d3d3d3" << "#ff0000" << int(Qt::ItemIsEnabled);
}

void TestComboBoxDelegateTable::cellDrawing()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, background);
    QFETCH(QString, foreground);
    QFETCH(int, flags);

    RecordingTable table(3, 2);
    table.setChoices(0, names);
    // A cell that changes from greyed to in use loses its colours.
    table.setRowsInUse(0);
    // The call with 0 greyed all three rows; this one draws rows 0 and 1 again and leaves row 2
    // greyed, so both states can be checked in one table.
    table.setRowsInUse(2);

    const QTableWidgetItem* cell = table.item(row, column);
    QVERIFY(cell);
    const QVariant back = cell->data(Qt::BackgroundRole);
    const QVariant fore = cell->data(Qt::ForegroundRole);
    // An unset role gives an invalid QVariant. It is turned into an empty name, as converting it
    // to a brush would yield a colour that was never set.
    QCOMPARE(back.isValid() ? back.value<QBrush>().color().name() : QString(), background);
    QCOMPARE(fore.isValid() ? fore.value<QBrush>().color().name() : QString(), foreground);
    QCOMPARE(int(cell->flags()), flags);
}

void TestComboBoxDelegateTable::idsAndRows()
{
    RecordingTable table(6, 1);
    QCOMPARE(ids(table), (QList<int>{ -1, -1, -1, -1, -1, -1 }));
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    // Rows beyond the given ids are reset to -1 and drawn too, and the signal comes once per call,
    // not per row.
    table.setIds({ 11, 12 });
    QCOMPARE(ids(table), (QList<int>{ 11, 12, -1, -1, -1, -1 }));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(table.redrawn, (QList<int>{ 0, 1, 2, 3, 4, 5 }));

    // The table does not grow for surplus ids: 7 and 8 are dropped.
    table.setIds({ 1, 2, 3, 4, 5, 6, 7, 8 });
    QCOMPARE(ids(table), (QList<int>{ 1, 2, 3, 4, 5, 6 }));
    // Writing outside the rows is ignored and reading there gives -1, so callers need no range
    // check of their own.
    table.setIdAt(6, 99);
    table.setIdAt(-1, 99);
    QCOMPARE(table.idAt(6), -1);
    QCOMPARE(table.idAt(-1), -1);
    table.setIdAt(5, 60);
    QCOMPARE(table.idAt(5), 60);

    // A row the table grew by has no id.
    table.ensureItem(7, 0);
    QCOMPARE(ids(table), (QList<int>{ 1, 2, 3, 4, 5, 60, -1, -1 }));
}

void TestComboBoxDelegateTable::shiftIds_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("emitted");

    // The number of rows stays the same: the ids below the current row move up by one and the last
    // row becomes empty.
    QTest::newRow("delete row 1") << true << 1 << QList<int>{ 1, 3, 4, -1 } << 1;
    QTest::newRow("delete last row") << true << 3 << QList<int>{ 1, 2, 3, -1 } << 1;
    QTest::newRow("delete without current row") << true << -1 << QList<int>{ 1, 2, 3, 4 } << 0;
    // The ids from the current row on move down by one, and the last id, here 4, falls off the
    // end.
    QTest::newRow("insert at row 1") << false << 1 << QList<int>{ 1, -1, 2, 3 } << 1;
    // Nothing lies below the last row to move, so inserting there has the same result as deleting
    // it: 4 is lost.
    QTest::newRow("insert at last row") << false << 3 << QList<int>{ 1, 2, 3, -1 } << 1;
    QTest::newRow("insert without current row") << false << -1 << QList<int>{ 1, 2, 3, 4 } << 0;
}

void TestComboBoxDelegateTable::shiftIds()
{
    QFETCH(bool, deleting);
    QFETCH(int, current);
    QFETCH(QList<int>, expected);
    QFETCH(int, emitted);

    RecordingTable table(4, 1);
    table.setIds({ 1, 2, 3, 4 });
    // Row and column are both -1 for the cases without a current cell; the check after it makes
    // sure that no row is current.
    table.setCurrentCell(current, current < 0 ? -1 : 0);
    QCOMPARE(table.currentRow(), current);
    table.redrawn.clear();
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    if (deleting)
        table.delRow();
    else
        table.insertRow();
    QCOMPARE(ids(table), expected);
    QCOMPARE(changed.count(), emitted);
    // A shift draws all four rows, also those above the current one; without a current row nothing
    // is drawn.
    QCOMPARE(table.redrawn.size(), emitted * 4);
}

void TestComboBoxDelegateTable::deleteAndInsertKeys()
{
    RecordingTable table(4, 1);
    table.setIds({ 1, 2, 3, 4 });
    table.setCurrentCell(0, 0);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    QTest::keyClick(&table, Qt::Key_Delete);
    QCOMPARE(ids(table), (QList<int>{ 2, 3, 4, -1 }));
    // The ids are now 2, 3, 4, -1. Inserting at row 2 moves the 4 to row 3 and pushes the empty
    // last row out, so no id is lost.
    table.setCurrentCell(2, 0);
    QTest::keyClick(&table, Qt::Key_Insert);
    QCOMPARE(ids(table), (QList<int>{ 2, 3, -1, 4 }));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(table.item(3, 0)->text(), QStringLiteral("4"));
}

void TestComboBoxDelegateTable::typedKeyOpensEditor()
{
    RecordingTable table(3, 2, 0);
    QVERIFY(shown(table));
    table.setCurrentCell(1, 0);

    QTest::keyClicks(&table, QStringLiteral("B"));
    // The typed key replaces the "-1" in the cell before the editor opens, and the editor then
    // takes its text from the cell.
    QCOMPARE(table.item(1, 0)->text(), QStringLiteral("B"));
    QComboBox* editor = table.findChild<QComboBox*>();
    QVERIFY(editor);
    QVERIFY(editor->isEditable());
    // Text typed by the user must not become a new choice, since positions in the combo box have
    // to match those in the list of choices.
    QCOMPARE(editor->insertPolicy(), QComboBox::NoInsert);
    // The key reached the combo box once, through the cell's text.
    QCOMPARE(editor->lineEdit()->text(), QStringLiteral("B"));
    QCOMPARE(editor->count(), names.size());
    QVERIFY(editor->completer());
    QCOMPARE(editor->completer()->caseSensitivity(), Qt::CaseInsensitive);
}

void TestComboBoxDelegateTable::typedTextMatchingNothing()
{
    RecordingTable table(3, 2, 0, { 7, 8, 9 });
    QVERIFY(shown(table));
    table.setCurrentCell(2, 0);

    QTest::keyClicks(&table, QStringLiteral("Z"));
    QComboBox* editor = table.findChild<QComboBox*>();
    QVERIFY(editor);
    // Read before more is typed: text that matches no choice must leave the current index as it
    // is, and that index is what the table reports, while the cell keeps "Zed" as typed.
    const int current = editor->currentIndex();
    QTest::keyClicks(editor->lineEdit(), QStringLiteral("ed"));
    QVERIFY(commit(table, editor));
    QCOMPARE(table.chosen, (QList<QList<int>>{ { 2, 0, current } }));
    QCOMPARE(table.item(2, 0)->text(), QStringLiteral("Zed"));
}

void TestComboBoxDelegateTable::exactTextSelectsItem()
{
    RecordingTable table(3, 2, 1);
    // Overwrites the drawn "-1" with the text of a choice, so the editor has something to find:
    // Bob is at position 3.
    table.item(0, 1)->setText(QStringLiteral("Bob"));
    QVERIFY(shown(table));

    QComboBox* editor = openEditor(table, 0, 1);
    QVERIFY(editor);
    QCOMPARE(editor->currentIndex(), 3);
    QVERIFY(commit(table, editor));
    QCOMPARE(table.chosen, (QList<QList<int>>{ { 0, 1, 3 } }));
}

// A double click opens the editor on the text as it stands, here the id 6, which matches no
// choice. A typed key would have replaced it.
void TestComboBoxDelegateTable::doubleClickKeepsText()
{
    RecordingTable table(3, 2, 0, { 5, 6, 7 });
    QVERIFY(shown(table));

    doubleClick(table, table.item(1, 0));
    QComboBox* editor = table.findChild<QComboBox*>();
    QVERIFY(editor);
    QCOMPARE(table.item(1, 0)->text(), QStringLiteral("6"));
    QCOMPARE(editor->lineEdit()->text(), QStringLiteral("6"));
}

void TestComboBoxDelegateTable::noEditorWithoutChoices()
{
    RecordingTable table(3, 2, 0, { 5, 6, 7 });
    QVERIFY(shown(table));

    // Column 1 has no choices: neither a double click nor a key opens an
    // editor, and the key leaves the cell's text alone.
    doubleClick(table, table.item(0, 1));
    QVERIFY(!table.findChild<QComboBox*>());
    table.setCurrentCell(0, 1);
    QTest::keyClicks(&table, QStringLiteral("x"));
    QVERIFY(!table.findChild<QComboBox*>());
    QCOMPARE(table.item(0, 1)->text(), QStringLiteral("5"));

    // Nor does a greyed row, whose cells keep their text as well.
    table.setRowsInUse(1);
    // With one row in use row 2 is greyed. Its column does have choices, so it is the greying that
    // keeps the editor shut.
    table.setCurrentCell(2, 0);
    QTest::keyClicks(&table, QStringLiteral("x"));
    QVERIFY(!table.findChild<QComboBox*>());
    QCOMPARE(table.item(2, 0)->text(), QStringLiteral("7"));

    // An empty choice list is the same as none.
    table.setChoices(0, {});
    // Row 0 is still in use, so only the empty list can be the reason that no editor opens.
    QVERIFY(!openEditor(table, 0, 0));
}

void TestComboBoxDelegateTable::editorReadsChoicesWhenOpened()
{
    RecordingTable table(2, 1, 0);
    QVERIFY(shown(table));
    QComboBox* editor = openEditor(table, 0, 0);
    QVERIFY(editor);
    QCOMPARE(editor->count(), 4);
    // Closes the first editor, so that the next openEditor() cannot find it in place of the new
    // one.
    QVERIFY(commit(table, editor));

    table.setChoices(0, { QString(), QStringLiteral("Carla") });
    // The choices were replaced while no editor was open. The new one has two entries instead of
    // four, so the list is read at each opening and not kept from the first.
    editor = openEditor(table, 1, 0);
    QVERIFY(editor);
    QCOMPARE(editor->count(), 2);
    QCOMPARE(editor->itemText(1), QStringLiteral("Carla"));
}

void TestComboBoxDelegateTable::sameTexts_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("picked");   // -1: nothing picked from the list
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("text");

    // The position picked in the list counts, not its text: a lookup of "Anna" would give 1 here.
    QTest::newRow("second of two, cell showed another") << "Bob" << 2 << "" << 2 << "Anna";
    QTest::newRow("first of two, cell showed another") << "Bob" << 1 << "" << 1 << "Anna";
    QTest::newRow("second of two, cell showed the first") << "Anna" << 2 << "" << 2 << "Anna";
    // Typed text has no position of its own, so the first exact match is taken, 1 and not 2.
    QTest::newRow("typed text looked up from the start") << "Bob" << -1 << "Anna" << 1 << "Anna";
    // The lookup respects letter case although the completer does not. "anna" matches nothing, the
    // index stays at Bob's 3, and the cell keeps the text as typed.
    QTest::newRow("typed text in other letter case") << "Bob" << -1 << "anna" << 3 << "anna";
    QTest::newRow("typed text matching nothing") << "Bob" << -1 << "Zed" << 3 << "Zed";
    QTest::newRow("empty entry") << "Bob" << 0 << "" << 0 << "";
}

void TestComboBoxDelegateTable::sameTexts()
{
    QFETCH(QString, shown);
    QFETCH(int, picked);
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    QFETCH(QString, text);

    RecordingTable table(2, 2, 1);
    table.item(0, 1)->setText(shown);

    QComboBox* editor = openEditor(table, 0, 1);
    QVERIFY(editor);
    if (picked >= 0)
        editor->setCurrentIndex(picked);
    // Setting the line edit's text leaves the combo box's current index alone, so text and index
    // disagree here, and the delegate has to decide between them.
    if (!typed.isEmpty())
        editor->lineEdit()->setText(typed);
    // Called directly instead of pressing Enter, so the combo box's own handling of that key
    // cannot change the index first.
    table.itemDelegate()->setModelData(editor, table.model(), table.model()->index(0, 1));

    // Exactly one call of selected() is expected, also where the cell showed the same text before.
    QCOMPARE(table.chosen, (QList<QList<int>>{ { 0, 1, chosen } }));
    QCOMPARE(table.item(0, 1)->text(), text);
}

JORV_TEST_MAIN(TestComboBoxDelegateTable)

} // namespace tst_comboboxdelegatetable
#include "tst_comboboxdelegatetable.moc"
