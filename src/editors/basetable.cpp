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
    setRowHeightFromFont(rowHeightFromFont);
}

void BaseTable::setRowHeightFromFont(bool on)
{
    if (!on) {
        m_rowHeight = -1;
        return;
    }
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
            for (int r = qMax(0, oldCount - 1); r <= row; ++r)
                setRowHeight(r, m_rowHeight);
        }
    }
    if (QTableWidgetItem* existing = item(row, column))
        return existing;
    auto* created = new QTableWidgetItem;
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
    // A header of a table not shown yet has no laid-out size: its hint
    // stands for it.
    const QHeaderView* top = horizontalHeader();
    const QHeaderView* left = verticalHeader();
    int height = 0;
    if (top->isVisible())
        height = top->height();
    else if (!isVisible())
        height = top->sizeHint().height();
    for (int row = 0; row < rowCount(); ++row)
        height += rowHeight(row);
    height += frameExtent;
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    if (maxHeightHint > 0 && maxHeightHint < height)
        height = maxHeightHint;

    int width = 0;
    if (left->isVisible())
        width = left->width();
    else if (!isVisible())
        width = left->sizeHint().width();
    for (int column = 0; column < columnCount(); ++column)
        width += columnWidth(column);
    width += frameExtent;
    if (verticalScrollBar()->isVisible())
        width += verticalScrollBar()->width();
    if (maxWidthHint > 0 && maxWidthHint < width)
        width = maxWidthHint;
    return QSize(width, height);
}
