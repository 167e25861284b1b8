#include "pagedtable.h"

#include "tablegrid.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

// The layout counts in 64ths of a unit and rounds as it does.
namespace {

qint64 toFixed(qreal value)
{
    return qint64(value * 64);
}

qreal fromFixed(qint64 fixed)
{
    return qreal(fixed) / 64;
}

qint64 roundedFixed(qint64 fixed)
{
    return (fixed + 32) & -64;
}

// The page of a position: the layout divides rounding to the nearest 64th,
// so the last 128th of a page counts as the next page.
int layoutPage(qint64 y, qint64 pageHeight)
{
    return int(((y * 64 + pageHeight / 2) / pageHeight) >> 6);
}

// A frame's margin, border or padding as the layout takes it.
qint64 frameEdge(qreal value)
{
    return roundedFixed(toFixed(value));
}

// The padding of a cell at one edge and the width of a border the cell's
// format gives that edge.
qint64 cellEdgePadding(const QTextTableCell& cell, qint64 tablePadding, QTextFormat::Property padding,
                   QTextFormat::Property border, QTextFormat::Property borderStyle, qint64* paddingAlone = nullptr)
{
    const QTextCharFormat format = cell.format();
    const qint64 alone = format.hasProperty(padding) ? toFixed(format.doubleProperty(padding)) : tablePadding;
    if (paddingAlone)
        *paddingAlone = alone;
    qreal width = 0;
    if (format.hasProperty(borderStyle))
        width = format.hasProperty(border) ? format.doubleProperty(border) : 3;
    return alone + toFixed(width);
}

} // namespace

// The lines of a block as the layout advances over them.
QVector<PagedTable::Line> PagedTable::linesOf(const QTextBlock& block)
{
    const QTextBlockFormat blockFormat = block.blockFormat();
    const QTextLayout* lines = block.layout();
    const auto heightType = QTextBlockFormat::LineHeightTypes(blockFormat.lineHeightType());
    QVector<Line> result;
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        Line l;
        const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
        l.height = toFixed(blockFormat.lineHeight(raw, 1));
        l.bottom = toFixed(blockFormat.lineHeight(line.height(), 1));
        if (heightType == QTextBlockFormat::FixedHeight || heightType == QTextBlockFormat::MinimumHeight) {
            l.breakHeight = l.bottom;
            l.adjustment = heightType == QTextBlockFormat::FixedHeight
                               ? toFixed(line.ascent() + std::max(line.leading(), qreal(0))) - l.height * 4 / 5
                               : toFixed(line.height()) - l.height;
        } else {
            l.breakHeight = toFixed(line.height());
            l.adjustment = 0;
        }
        l.extent = toFixed(line.height());
        result.append(l);
    }
    return result;
}

// How far the layout goes down over a block's lines on a page of their own.
qint64 PagedTable::heightOf(const QVector<Line>& lines)
{
    qint64 y = 0;
    qint64 bottom = 0;
    for (const Line& line : lines) {
        bottom = y + line.bottom;
        y += line.height;
    }
    return std::max(y, bottom);
}

qreal PagedTable::contentHeight(const QTextTableCell& cell)
{
    // As layOutCell() goes down a cell, without page ends.
    qint64 y = 0;
    bool first = true;
    QTextBlockFormat previous;
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        const QTextBlock block = it.currentBlock();
        const QTextBlockFormat format = block.blockFormat();
        if (!first)
            y += std::max(toFixed(format.topMargin()), toFixed(previous.bottomMargin()));
        first = false;
        y += heightOf(linesOf(block));
        previous = format;
    }
    return fromFixed(y);
}

bool PagedTable::read(QTextTable* table)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QTextTableFormat format = table->format();
    if (layout->paintDevice() || table->parentFrame() != document->rootFrame() || format.borderCollapse()
        || document->pageSize().height() <= 0 || table->rows() == 0)
        return false;
    if (!table->childFrames().isEmpty())
        return false;

    this->table = table;
    pageHeight = toFixed(document->pageSize().height());
    const QTextFrameFormat root = document->rootFrame()->frameFormat();
    rootTopMargin = frameEdge(root.topMargin()) + frameEdge(root.border()) + frameEdge(root.padding());
    rootBottomMargin = frameEdge(root.bottomMargin()) + frameEdge(root.border()) + frameEdge(root.padding());
    const qint64 topMargin = frameEdge(format.topMargin());
    border = frameEdge(format.border());
    const qint64 padding = frameEdge(format.padding());
    // The layout adds the table's top margin at the bottom as well.
    effectiveTop = rootTopMargin + topMargin + border + padding;
    effectiveBottom = rootBottomMargin + topMargin + border + padding;
    spacing = roundedFixed(toFixed(format.cellSpacing()));
    firstRowOffset = topMargin + padding + border + spacing + border;
    const qint64 tablePadding = toFixed(format.cellPadding());
    rows = table->rows();
    headerRows = std::min(format.headerRowCount(), rows - 1);

    cells.clear();
    blockAt.clear();
    const QVector<int> starts = TableGrid::cellStarts(table);
    cells.reserve(starts.size());
    blockAt.reserve(starts.size());
    int index = -1;  // of the cell in reading order
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell tableCell = table->cellAt(r, c);
            // A cell over several rows covers places of rows below its own.
            if (tableCell.rowSpan() != 1)
                return false;
            if (!TableGrid::begins(table, tableCell, r, c))
                continue;
            ++index;
            Cell cell;
            cell.row = r;
            cell.column = c;
            cell.topPadding = cellEdgePadding(tableCell, tablePadding, QTextFormat::TableCellTopPadding,
                                          QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
                                          &cell.topPageMargin);
            cell.bottomPadding = cellEdgePadding(tableCell, tablePadding, QTextFormat::TableCellBottomPadding,
                                             QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle);
            cell.verticalAlignment = tableCell.format().verticalAlignment();
            bool plain = true;
            TableGrid::forEachParagraph(document, tableCell, starts, index, [&](const QTextBlock& block) {
                plain = block.isValid() && block.isVisible() && block.layout()->lineCount() > 0;
                if (!plain)
                    return false;
                const QTextBlockFormat blockFormat = block.blockFormat();
                Block entry;
                entry.position = block.position();
                entry.topMargin = toFixed(blockFormat.topMargin());
                entry.bottomMargin = toFixed(blockFormat.bottomMargin());
                entry.breakBefore = blockFormat.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
                entry.breakAfter = blockFormat.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter;
                entry.lines = linesOf(block);
                blockAt.insert(block.position(), {cells.size(), cell.blocks.size()});
                cell.blocks.append(entry);
                return true;
            });
            if (!plain || cell.blocks.isEmpty())
                return false;
            cells.append(cell);
        }
    }
    if (cells.isEmpty())
        return false;

    // The table's top from where the layout put the text of the first row's
    // cells: a cell aligned in the middle or at the bottom lies lower than
    // its row, the highest one at the row's top.
    for (int i = 0; i < cells.size() && cells.at(i).row == 0; ++i) {
        const Cell& cell = cells.at(i);
        const QTextBlock first = document->findBlock(cell.blocks.constFirst().position);
        const qint64 top = toFixed(layout->blockBoundingRect(first).top()) - firstRowOffset - cell.topPadding;
        tableY = i == 0 ? top : std::min(tableY, top);
    }

    // The cells of each row, from the cells in reading order.
    rowStart.fill(cells.size(), rows + 1);
    for (int i = cells.size() - 1; i >= 0; --i)
        rowStart[cells.at(i).row] = i;
    for (int r = rows - 1; r >= 0; --r)
        rowStart[r] = std::min(rowStart[r], rowStart[r + 1]);
    leftOut.fill(false, rows);
    positions.fill(0, rows);
    heights.fill(0, rows);
    ownHeights.fill(0, rows);
    layOutAnew();
    return true;
}

QRectF PagedTable::place(const QTextBlock& block) const
{
    const auto at = blockAt.constFind(block.position());
    if (at == blockAt.constEnd())
        return QRectF();
    const Cell& cell = cells.at(at->first);
    if (leftOut.at(cell.row))
        return QRectF();
    layOutThrough(cell.row);
    const Block& b = cell.blocks.at(at->second);
    return QRectF(0, fromFixed(blockTop(cell, b) + b.lineTop), 0, fromFixed(b.height));
}

void PagedTable::moveToNextPage()
{
    const int page = layoutPage(tableY, pageHeight);
    tableY = std::max(tableY, qint64(page + 1) * pageHeight + rootTopMargin);
    layOutAnew();
    // A table whose first row would still start below the page's end goes
    // on once more. Where the first row lies is settled with the header
    // rows and the row after them.
    layOutThrough(std::min(headerRows, rows - 1));
    if (tableY + firstRowPosition > qint64(page + 2) * pageHeight - rootBottomMargin) {
        tableY = qint64(page + 2) * pageHeight + rootTopMargin;
        layOutAnew();
    }
}

void PagedTable::moveToNextPage(const QTextBlock& heading)
{
    // The heading starts the next page below the root frame's margin and its
    // own top margin (or the bottom margin of the paragraph before it, if
    // larger); the table starts right below the heading, where the layout
    // had it before unless it had moved the table on to the next page. A
    // heading that ran over a page end takes the height of its lines.
    const QTextBlockFormat format = heading.blockFormat();
    const QTextBlock previous = heading.previous();
    const qint64 margin =
        previous.isValid() ? toFixed(std::max(format.topMargin(), previous.blockFormat().bottomMargin())) : 0;
    const QRectF place = heading.document()->documentLayout()->blockBoundingRect(heading);
    const qint64 headingTop = toFixed(place.top());
    qint64 height = toFixed(place.height());
    if (layoutPage(headingTop, pageHeight) != layoutPage(headingTop + height, pageHeight))
        height = heightOf(linesOf(heading));
    const int page = layoutPage(headingTop - margin, pageHeight);
    moveTo(qint64(page + 1) * pageHeight + rootTopMargin + margin + height);
}

void PagedTable::moveTo(qint64 top)
{
    tableY = top;
    layOutAnew();
}

bool PagedTable::breakAfter(const QTextBlock& block, bool set)
{
    const auto at = blockAt.constFind(block.position());
    if (at == blockAt.constEnd())
        return false;
    Cell& cell = cells[at->first];
    bool& flag = cell.blocks[at->second].breakAfter;
    if (flag == set)
        return false;
    flag = set;
    layOutFrom(cell.row);
    return true;
}

void PagedTable::leaveOut(int first, int count)
{
    for (int r = first; r < std::min(first + count, rows); ++r)
        leftOut[r] = true;
    layOutFrom(first);
}

PagedTable::Rows PagedTable::laidOutRows() const
{
    layOutThrough(rows - 1);
    return {positions, heights, headerRows, headerHeight, effectiveTop, effectiveBottom, border, spacing};
}

// The document's cells are read in order beside the model's: the rows taken
// out are no more in the table, and the toolkit, taking them out, leaves no
// handle to the paragraph before them (see TableBreaks).
bool PagedTable::matches(QAbstractTextDocumentLayout* layout) const
{
    layOutThrough(rows - 1);
    QTextDocument* document = layout->document();
    int takenOut = 0;  // rows taken out above the row
    int row = -1;
    for (const Cell& cell : qAsConst(cells)) {
        for (; row < cell.row; ++row) {
            if (row >= 0 && leftOut.at(row))
                ++takenOut;
        }
        if (leftOut.at(cell.row))
            continue;
        QTextBlock laidOut = document->findBlock(table->cellAt(cell.row - takenOut, cell.column).firstPosition());
        for (const Block& block : cell.blocks) {
            const QRectF actual = layout->blockBoundingRect(laidOut);
            if (actual.top() != fromFixed(blockTop(cell, block)) || actual.height() != fromFixed(block.height)
                || laidOut.layout()->boundingRect().top() != fromFixed(block.lineTop))
                return false;
            laidOut = laidOut.next();
        }
    }
    return true;
}

// One cell laid out with page breaks, its row at rowPosition (from the
// table's top); the height of its content.
qint64 PagedTable::layOutCell(Cell& cell, qint64 rowPosition, qint64 effectiveTopNow) const
{
    const qint64 frameY = tableY + rowPosition + cell.topPadding;
    const qint64 pageTopMargin = effectiveTopNow + spacing + border + cell.topPageMargin;
    const qint64 pageBottomMargin = effectiveBottom + spacing + border + cell.bottomPadding;
    const int page = layoutPage(frameY, pageHeight);
    qint64 pageBottom = qint64(page + 1) * pageHeight - pageBottomMargin;
    qint64 y = std::max(qint64(0), qint64(page) * pageHeight + pageTopMargin - frameY);
    const auto newPage = [&] {
        pageBottom += pageHeight;
        y = std::max(y, pageBottom - pageHeight + pageBottomMargin + pageTopMargin - frameY);
    };
    const qint64 contentHeight = pageHeight - pageBottomMargin - pageTopMargin;
    const Block* previous = nullptr;
    for (Block& block : cell.blocks) {
        if (block.breakBefore)
            newPage();
        if (previous)
            y += std::max(block.topMargin, previous->bottomMargin);
        block.start = y;
        qint64 bottom = 0;
        qint64 top = 0;
        qint64 extentBottom = 0;
        bool isFirst = true;
        for (const Line& line : qAsConst(block.lines)) {
            while (frameY + y + line.breakHeight > pageBottom && contentHeight >= line.breakHeight)
                newPage();
            const qint64 lineY = y - block.start - line.adjustment;
            if (isFirst)
                block.firstLine = y - line.adjustment;
            top = isFirst ? lineY : std::min(top, lineY);
            extentBottom = isFirst ? lineY + line.extent : std::max(extentBottom, lineY + line.extent);
            isFirst = false;
            bottom = y + line.bottom;
            y += line.height;
        }
        y = std::max(y, bottom);
        block.lineTop = top;
        block.height = extentBottom - top;
        if (block.breakAfter)
            newPage();
        previous = &block;
    }
    return y;
}

int PagedTable::previousRow(int row) const
{
    for (--row; row >= 0 && leftOut.at(row); --row) {
    }
    return row;
}

int PagedTable::nextRow(int row) const
{
    for (++row; row < rows && leftOut.at(row); ++row) {
    }
    return row < rows ? row : -1;
}

void PagedTable::layOutAnew() const
{
    laidOut = 0;
    firstRowPosition = firstRowOffset;
    effectiveTopNow = effectiveTop;
    droppedTable = false;
    keptHeights = 0;
    headerHeight = 0;
}

// A row changed: the rows from it on are laid out again, and the row before
// it gets back the height the changed row may have stretched. The header
// rows, and the row after them, decide where the table starts: a change
// there lays the table out anew.
void PagedTable::layOutFrom(int row) const
{
    if (row <= headerRows) {
        layOutAnew();
        return;
    }
    if (row >= laidOut)
        return;
    laidOut = row;
    const int previous = previousRow(row);
    if (previous >= 0)
        heights[previous] = ownHeights.at(previous);
}

void PagedTable::layOutThrough(int row) const
{
    const int next = nextRow(row);
    const int last = next < 0 ? rows - 1 : next;
    while (laidOut <= last && laidOut < rows)
        layOutNextRow();
}

// The rows are placed one after another as the layout places them on pages:
// a row that would start below the end of a page starts on the next one, a
// row none of whose cells can begin on its page is dropped to the next page
// (the row before it then reaches down to that page's end), and the header
// rows are repeated at the top of every page. Where the header rows, or the
// first row after them, would start a later page than the table, the layout
// moves the table's first row to that page and starts anew, keeping the
// heights the rows had.
bool PagedTable::layOutNextRow() const
{
    const int r = laidOut;
    if (leftOut.at(r)) {
        ++laidOut;
        return true;
    }
    const int previous = previousRow(r);
    positions[r] =
        previous < 0 ? firstRowPosition : positions.at(previous) + heights.at(previous) + border + spacing + border;
    if (r >= keptHeights)
        heights[r] = 0;
    const int tableStartPage = layoutPage(tableY, pageHeight);
    const int currentPage = layoutPage(positions[r] + tableY, pageHeight);
    const qint64 pageBottom = qint64(currentPage + 1) * pageHeight - effectiveBottom - tableY - spacing - border;
    const qint64 pageTop = qint64(currentPage) * pageHeight + effectiveTopNow - tableY + spacing + border;
    const qint64 nextPageTop = pageTop + pageHeight;
    if (positions[r] > pageBottom)
        positions[r] = nextPageTop;
    else if (positions[r] < pageTop)
        positions[r] = pageTop;

    bool dropRow = true;
    while (true) {
        const int rowStartPage = layoutPage(positions[r] + tableY, pageHeight);
        if (r <= headerRows && rowStartPage > tableStartPage && !droppedTable) {
            firstRowPosition = nextPageTop;
            effectiveTopNow = effectiveTop;
            droppedTable = true;
            keptHeights = r;
            laidOut = 0;
            return false;
        }
        int rowCells = 0;
        for (int i = rowStart.at(r); i < rowStart.at(r + 1); ++i) {
            Cell& cell = cells[i];
            ++rowCells;
            cell.content = layOutCell(cell, positions[r], effectiveTopNow);
            heights[r] = std::max(heights[r], roundedFixed(cell.content + cell.bottomPadding + cell.topPadding));
            const Block& first = cell.blocks.constFirst();
            const qint64 childPosition = positions[r] + cell.topPadding + first.firstLine;
            if (childPosition < pageBottom)
                dropRow = false;
        }
        if (rowCells > 0 && dropRow) {
            positions[r] = nextPageTop;
            heights[r] = 0;
            dropRow = false;
            if (r > headerRows)
                heights[previous] = pageBottom - positions.at(previous);
            continue;
        }
        break;
    }
    ownHeights[r] = heights[r];
    if (r == headerRows - 1) {
        headerHeight = positions[r] + heights[r] - firstRowPosition + spacing + 2 * border;
        headerHeight -= headerHeight * layoutPage(headerHeight, pageHeight);
        effectiveTopNow += headerHeight;
    }
    ++laidOut;
    return true;
}

// The cell's text aligned in the height its row takes.
qint64 PagedTable::blockTop(const Cell& cell, const Block& block) const
{
    const qint64 available = heights.at(cell.row);
    const qint64 cellHeight = cell.content + cell.topPadding + cell.bottomPadding;
    qint64 offset = 0;
    if (cell.verticalAlignment == QTextCharFormat::AlignMiddle)
        offset = (available - cellHeight) / 2;
    else if (cell.verticalAlignment == QTextCharFormat::AlignBottom)
        offset = available - cellHeight;
    return tableY + positions.at(cell.row) + offset + cell.topPadding + block.start;
}
