/*
 * Both searches walk the grid row by row and rest on one test, that a place begins a cell when
 * neither the place left of it nor the one above holds the same cell.
 */
#include "tablegrid.h"

#include <QTextTable>

namespace TableGrid {

bool begins(const QTextTable* table, const QTextTableCell& cell, int row, int column)
{
    // Column 0 and row 0 are tested first, so no place at -1 is asked for.
    return cell.isValid() && (column == 0 || !(table->cellAt(row, column - 1) == cell))
           && (row == 0 || !(table->cellAt(row - 1, column) == cell));
}

int lastPosition(const QTextTable* table, int row, int column)
{
    const int rows = table->rows();
    const int columns = table->columns();
    // A cell at column 1 over two columns is searched on from column 3; later rows start at column
    // 0.
    int c = column + table->cellAt(row, column).columnSpan();
    for (int r = row; r < rows; ++r, c = 0) {
        for (; c < columns; ++c) {
            const QTextTableCell next = table->cellAt(r, c);
            if (begins(table, next, r, c))
                return next.firstPosition() - 1;
        }
    }
    return table->lastPosition();
}

QVector<int> cellStarts(const QTextTable* table)
{
    QVector<int> starts;
    if (!table->childFrames().isEmpty())
        return starts;
    const int rows = table->rows();
    const int columns = table->columns();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!begins(table, cell, r, c))
                continue;
            const int first = cell.firstPosition();
            // Out of order, the cells would not bound each other's paragraphs.
            if (!starts.isEmpty() && first <= starts.constLast())
                return {};
            starts.append(first);
        }
    }
    // One past the last position, because a walk stops before the next start.
    starts.append(table->lastPosition() + 1);
    return starts;
}

} // namespace TableGrid
