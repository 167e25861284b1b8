/*
 * Grows the table and its cells on demand and computes the size it asks a layout for. Texts and
 * icons go through ensureItem(), which adds rows up to the wanted one and gives a new item flags
 * from the drag-and-drop mode of that moment. The row height is worked out once from the font and
 * kept in m_rowHeight, so that rows added later match the earlier ones.
 */
#include "basetable.h"

#include <QHeaderView>
#include <QIcon>
#include <QScrollBar>

namespace {

const int frameExtent = 2;
const int fontRowMargin = 4;

Qt::ItemFlags dragDropFlags(QAbstractItemView::DragDropMode mode)
{
    switch (mode) {
    case QAbstractItemView::DragOnly:
        return Qt::ItemIsDragEnabled;
    case QAbstractItemView::DropOnly:
        return Qt::ItemIsDropEnabled;
    // A move inside the table makes it source and target at once, so its items need both flags.
    case QAbstractItemView::DragDrop:
    case QAbstractItemView::InternalMove:
        return Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    case QAbstractItemView::NoDragDrop:
        break;
    }
    return Qt::NoItemFlags;
}

} // namespace

BaseTable::BaseTable(int rows, int columns, bool rowHeightFromFont, QWidget* parent)
    : QTableWidget(rows, columns, parent)
{
    // Tab goes on to the next field of the window (it would go round the
    // cells for good); the arrow keys move between the cells.
    setTabKeyNavigation(false);
    setRowHeightFromFont(rowHeightFromFont);
}

void BaseTable::setRowHeightFromFont(bool on)
{
    if (!on) {
        m_rowHeight = -1;
        return;
    }
    // The height comes from the font of this moment: a font 16 pixels high gives rows of 20. After
    // a change of font this has to be called again.
    m_rowHeight = fontMetrics().height() + fontRowMargin;
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, m_rowHeight);
}

QTableWidgetItem* BaseTable::ensureItem(int row, int column)
{
    if (row < 0 || column < 0 || column >= columnCount())
        return nullptr;
    if (row >= rowCount()) {
        const int oldCount = rowCount();
        setRowCount(row + 1);
        if (m_rowHeight > 0) {
            // With 3 rows and row 5 asked for, rows 2 to 5 get the height; qMax() keeps the start
            // at 0 for a table that had no rows.
            for (int r = qMax(0, oldCount - 1); r <= row; ++r)
                setRowHeight(r, m_rowHeight);
        }
    }
    if (QTableWidgetItem* existing = item(row, column))
        return existing;
    auto* created = new QTableWidgetItem;
    // The flags are set just once, here: a drag-and-drop mode chosen later does not reach items
    // that exist already.
    created->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | dragDropFlags(dragDropMode()));
    setItem(row, column, created);
    return created;
}

QTableWidgetItem* BaseTable::setCellText(int row, int column, const QString& text, int alignment)
{
    QTableWidgetItem* cell = ensureItem(row, column);
    if (!cell)
        return nullptr;
    cell->setText(text);
    cell->setTextAlignment(alignment);
    return cell;
}

QTableWidgetItem* BaseTable::setCellIcon(int row, int column, const QIcon& icon)
{
    QTableWidgetItem* cell = ensureItem(row, column);
    if (cell)
        cell->setIcon(icon);
    return cell;
}

QSize BaseTable::sizeHint() const
{
    int rowsHeight = 0;
    for (int row = 0; row < rowCount(); ++row)
        rowsHeight += rowHeight(row);
    int columnsWidth = 0;
    for (int column = 0; column < columnCount(); ++column)
        columnsWidth += columnWidth(column);

    const QScrollBar* across = horizontalScrollBar();
    const QScrollBar* down = verticalScrollBar();
    // The horizontal scroll bar takes up height and the vertical one width, so each counts in the
    // sum of the direction it narrows.
    const int height = hintExtent(headerExtent(horizontalHeader(), Qt::Vertical), rowsHeight,
                                  across->isVisible() ? across->height() : 0, maxHeightHint);
    const int width = hintExtent(headerExtent(verticalHeader(), Qt::Horizontal), columnsWidth,
                                 down->isVisible() ? down->width() : 0, maxWidthHint);
    return QSize(width, height);
}

int BaseTable::headerExtent(const QHeaderView* header, Qt::Orientation direction) const
{
    // A header of a table not shown yet has no laid-out size: its hint
    // stands for it.
    QSize size(0, 0);
    if (header->isVisible())
        size = header->size();
    else if (!isVisible())
        size = header->sizeHint();
    return direction == Qt::Vertical ? size.height() : size.width();
}

int BaseTable::hintExtent(int header, int cells, int scrollBar, int cap)
{
    // A header of 20 and 30 rows of 20 give 20 + 600 + 2 = 622, cut to 480 by that cap; with a cap
    // of 0 it stays 622.
    const int total = header + cells + frameExtent + scrollBar;
    return cap > 0 && cap < total ? cap : total;
}
