// The cells of a rich-text table found by their places in its grid. The
// toolkit answers a cell's row, column and end by searching the table's
// cells for it, at a cost that grows with the table's length; asked for
// every cell of a long table on every page, that makes a page of it cost
// the more the longer the table. Here a cell's first place is told by the
// cells beside and above it, and where its paragraphs end by the next cell
// the document holds, which begins at the next place of the rows, read in
// order, that begins a cell.
#pragma once

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QVector>

namespace TableGrid {

// Whether the cell at that row and column begins there: a cell over several
// rows or columns covers the places right of and below its first.
bool begins(const QTextTable* table, const QTextTableCell& cell, int row, int column);

// The position of the last character of the cell beginning at that row and
// column, as QTextTableCell::lastPosition() gives it.
int lastPosition(const QTextTable* table, int row, int column);

// Where each cell's paragraphs begin, the cells in reading order, which is
// their order in the document, and the table's end behind them: a cell's
// paragraphs run up to the next cell's. Empty when a cell holds a frame,
// whose paragraphs lie between them too.
QVector<int> cellStarts(const QTextTable* table);

// Visits the paragraphs of a cell, the index-th in reading order: by the
// starts above, else as the cell's own iterator gives them (a frame in the
// cell as an invalid paragraph). A visit that answers false ends the walk.
template<typename Visit>
void forEachParagraph(const QTextDocument* document, const QTextTableCell& cell, const QVector<int>& starts, int index,
                      Visit visit)
{
    if (index + 1 < starts.size()) {
        for (QTextBlock block = document->findBlock(starts.at(index));
             block.isValid() && block.position() < starts.at(index + 1); block = block.next()) {
            if (!visit(block))
                return;
        }
        return;
    }
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (!visit(it.currentBlock()))
            return;
    }
}

} // namespace TableGrid
