/*
 * Draws the part of a laid-out table that a window shows, going straight to the rows and pages the
 * window reaches. Reading comes first: it takes the rows' places from the paged model, works out
 * the columns from the laid-out lines, and refuses a table whose look or geometry the drawing
 * would not reproduce. Drawing may follow only a read that answered true, since a refused one
 * leaves the places partly filled. Rows, borders and margins are summed in 64ths and turned into
 * units for the painter. Each draw stores its window and clip in the object, where the cell,
 * paragraph, border and fill steps find them.
 */
#include "tablepainter.h"

#include "pagedtable.h"
#include "tablegrid.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

// The layout's numbers are in 64ths of a unit.
namespace {

qreal unitsOf(qint64 fixed)
{
    // Exact, as a division by 64 loses nothing in a double.
    return qreal(fixed) / 64;
}

qint64 sixtyFourthsOf(qreal value)
{
    // The cast cuts toward zero instead of rounding: 0.99 gives 63, not 64.
    return qint64(value * 64);
}

// A frame's margin or border as the layout takes it: on whole units.
qreal frameLength(qreal value)
{
    // Adding half a unit and clearing the low six bits rounds to the nearest unit: 1.5 is 96,
    // becomes 128 and gives 2, while 1.4 is 89, becomes 121 and gives 1.
    return unitsOf((sixtyFourthsOf(value) + 32) & -64);
}

// The page of a place as the layout's fixed-point division counts it.
int pageOfFixed(qint64 y, qint64 pageHeight)
{
    // The quotient is itself rounded to 64ths before the whole pages are taken, so a place just
    // short of a page's end counts as the next page: with pages of 100 units, 99.5 gives 64
    // sixty-fourths and so page 1, where a plain division would say 0.
    return int(((y * 64 + pageHeight / 2) / pageHeight) >> 6);
}

qreal cellSidePadding(const QTextTableCell& cell, QTextFormat::Property side, qreal tablePadding)
{
    const QTextCharFormat format = cell.format();
    // A padding set on the cell wins even when it is zero; the table's counts only where the cell
    // sets none.
    return format.hasProperty(side) ? unitsOf(sixtyFourthsOf(format.doubleProperty(side))) : tablePadding;
}

// What of a cell's paragraphs the drawing here does not draw as the
// document's drawing does: a list's marker, a rule, a background.
bool plainParagraph(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    // At least one line is needed, because the reader measures the cell by its paragraph's last
    // line.
    return !block.textList() && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush) && block.layout()->lineCount() > 0;
}

} // namespace

bool TablePainter::read(QTextTable* readTable)
{
    table = readTable;
    document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    pageHeight = document->pageSize().height();
    const QTextTableFormat format = table->format();
    // Without a page height the page divisions in the drawing would have no meaning, so such a
    // document is refused before anything else is worked out.
    if (pageHeight <= 0 || format.borderStyle() != QTextFrameFormat::BorderStyle_Solid
        || format.background().style() != Qt::NoBrush || format.position() != QTextFrameFormat::InFlow)
        return false;
    PagedTable model;
    if (!model.read(table) || !model.matches(layout))
        return false;
    const PagedTable::Rows laidOut = model.laidOutRows();
    rowPositions = laidOut.positions;
    rowHeights = laidOut.heights;
    headerRows = laidOut.headerRows;
    headerHeight = laidOut.headerHeight;
    effectiveTop = laidOut.effectiveTop;
    effectiveBottom = laidOut.effectiveBottom;
    fixedBorder = laidOut.border;
    spacing = laidOut.spacing;
    // The border is kept twice, in 64ths for sums with the rows' places and in units for the
    // rectangles drawn.
    border = unitsOf(fixedBorder);

    leftMargin = frameLength(format.leftMargin());
    rightMargin = frameLength(format.rightMargin());
    topMargin = frameLength(format.topMargin());
    bottomMargin = frameLength(format.bottomMargin());
    const qreal tablePadding = unitsOf(sixtyFourthsOf(format.cellPadding()));
    // The layout gives a table's rectangle from where its first cell's text
    // begins; the table begins the first column's place and the cell's
    // padding before.
    const QTextTableCell firstCell = table->cellAt(0, 0);
    const QTextBlock firstBlock = document->findBlock(firstCell.firstPosition());
    const QRectF frame = layout->frameBoundingRect(table);
    // The table's corner is worked back from this rectangle, so where it does not start at the
    // first cell's text every place derived below would be shifted.
    if (frame.topLeft() != layout->blockBoundingRect(firstBlock).topLeft() - firstBlock.layout()->position())
        return false;
    // The border counts twice, once for the table and once for the cell, with the spacing between
    // them. With border 1, spacing 2 and no margin or padding the first column lies at 4; with a
    // cell padding of 4 the table then begins 8 left of the frame's rectangle.
    const qreal firstColumn = leftMargin + frameLength(format.padding()) + border + unitsOf(spacing) + border;
    const qreal firstPadding = cellSidePadding(firstCell, QTextFormat::TableCellLeftPadding, tablePadding);
    position = QPointF(frame.left() - firstColumn - firstPadding, unitsOf(model.top()));
    // Rectangles are drawn from this corner on whole units, while the exact position stays for
    // measuring where a paragraph lies inside the table.
    origin = QPointF(position.toPoint());
    size = frame.size();
    palette = QPalette();

    // Where each column begins and how wide it is, from the cells that
    // begin in it: their first paragraph lies at the column's place and
    // their padding, and its lines are as wide as the cell less its
    // paddings.
    const int columns = table->columns();
    // A value of -1 means not found yet. A column in which no cell begins, or which has only cells
    // over several columns, keeps it and makes the read fail below.
    columnPositions.fill(-1, columns);
    columnWidths.fill(-1, columns);
    struct Found
    {
        int column;
        int span;
        qreal left;
        qreal width;
    };
    QVector<Found> found;
    const QVector<int> starts = TableGrid::cellStarts(table);
    int index = -1;  // of the cell in reading order
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!TableGrid::begins(table, cell, r, c))
                continue;
            // Must rise for each cell that begins, in the same order in which the starts were
            // gathered, or the paragraphs of another cell would be measured.
            ++index;
            const QTextCharFormat cellFormat = cell.format();
            for (QTextFormat::Property side :
                 {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellTopBorder, QTextFormat::TableCellRightBorder,
                  QTextFormat::TableCellBottomBorder, QTextFormat::TableCellLeftBorderStyle,
                  QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellRightBorderStyle,
                  QTextFormat::TableCellBottomBorderStyle}) {
                // The drawing gives all cells the table's one border, so a cell with a border of
                // its own is left to the document's drawing.
                if (cellFormat.hasProperty(side))
                    return false;
            }
            const Qt::BrushStyle background = cellFormat.background().style();
            // Gradients are refused; plain colours, patterns and textures pass.
            if (background >= Qt::LinearGradientPattern && background <= Qt::ConicalGradientPattern)
                return false;
            const qreal left = cellSidePadding(cell, QTextFormat::TableCellLeftPadding, tablePadding);
            const qreal right = cellSidePadding(cell, QTextFormat::TableCellRightPadding, tablePadding);
            bool plain = true;
            bool first = true;
            TableGrid::forEachParagraph(document, cell, starts, index, [&](const QTextBlock& block) {
                const QTextBlockFormat blockFormat = block.blockFormat();
                plain = plainParagraph(block) && blockFormat.indent() == 0;
                if (!plain)
                    return false;
                const QTextLayout* lines = block.layout();
                const QTextLine line = lines->lineAt(lines->lineCount() - 1);
                // A text indent narrows the first line alone, so it is added back only when the
                // last line is also the first. In a cell 100 wide with paddings of 4 and a left
                // margin of 10, a single line indented by 12 is 70 wide: 70 + 10 + 12 + 8 gives
                // 100 again.
                const qreal indent = lines->lineCount() == 1 ? blockFormat.textIndent() : 0;
                const qreal width = line.width() + blockFormat.leftMargin() + blockFormat.rightMargin() + indent
                                    + left + right;
                // The first paragraph records the cell; each later one must lead to the same
                // width, or the cell's width would be in doubt and the table is refused.
                if (first) {
                    const qreal place =
                        layout->blockBoundingRect(block).left() - lines->position().x() - position.x() - left;
                    found.append({c, cell.columnSpan(), place, width});
                    first = false;
                } else if (width != found.constLast().width) {
                    plain = false;
                }
                return plain;
            });
            if (!plain)
                return false;
        }
    }
    for (const Found& cell : qAsConst(found)) {
        if (columnPositions.at(cell.column) < 0)
            columnPositions[cell.column] = cell.left;
        // A cell over several columns tells where its first column begins but not how wide that
        // column is.
        if (cell.span == 1 && columnWidths.at(cell.column) < 0)
            columnWidths[cell.column] = cell.width;
    }
    if (std::any_of(columnPositions.cbegin(), columnPositions.cend(), [](qreal place) { return place < 0; })
        || std::any_of(columnWidths.cbegin(), columnWidths.cend(), [](qreal width) { return width < 0; }))
        return false;
    // Every cell where the columns put it.
    for (const Found& cell : qAsConst(found)) {
        const int last = cell.column + cell.span - 1;
        // Compared without tolerance. With columns at 0 and 50, 45 and 60 wide, a cell over both
        // must be 50 + 60 - 0 = 110 wide, the gap of 5 between them included.
        if (cell.left != columnPositions.at(cell.column)
            || cell.width != columnPositions.at(last) + columnWidths.at(last) - columnPositions.at(cell.column))
            return false;
    }
    return true;
}

QRectF TablePainter::cellRect(const QTextTableCell& cell, int row, int column) const
{
    // The rectangle is relative to the table's corner and callers move it into place. Its width
    // runs to the end of the last column covered, so the gaps between the columns belong to it.
    const int last = column + cell.columnSpan() - 1;
    return QRectF(columnPositions.at(column), unitsOf(rowPositions.at(row)),
                  columnPositions.at(last) + columnWidths.at(last) - columnPositions.at(column),
                  unitsOf(rowHeights.at(row)));
}

void TablePainter::draw(QPainter* painter, const QRectF& drawn, const QRectF& textClip) const
{
    // Kept in the object although the method is const, so two draws of the same object must not
    // run at once.
    window = drawn;
    clip = textClip & window;
    if (origin.y() > window.bottom() || origin.y() + size.height() < window.top() || origin.x() > window.right()
        || origin.x() + size.width() < window.left())
        return;

    // The table's border.
    if (border != 0) {
        painter->save();
        painter->setBrush(Qt::lightGray);
        painter->setPen(Qt::NoPen);
        // The border's right and bottom edges are drawn beyond the rectangle handed over, so one
        // border less is passed on. A table 200 wide with border 1 and no margins gives 198 here
        // and a rectangle 199 wide, whose right edge fills 199 to 200.
        const qreal width = size.width() - 2 * border - leftMargin - rightMargin;
        const qreal height = size.height() - 2 * border - topMargin - bottomMargin;
        drawBorder(painter,
                   QRectF(origin.x() + leftMargin, origin.y() + topMargin, width + border, height + border),
                   {unitsOf(effectiveTop), unitsOf(effectiveBottom)}, table->format().borderBrush());
        painter->restore();
    }

    const qint64 fixedPage = sixtyFourthsOf(pageHeight);
    const qint64 fixedTop = sixtyFourthsOf(position.y());
    // Counted from the exact position, not the rounded corner, so that the pages agree with the
    // layout's own division.
    const int tableStartPage = pageOfFixed(fixedTop, fixedPage);
    const int tableEndPage = pageOfFixed(fixedTop + sixtyFourthsOf(size.height()), fixedPage);
    const int columns = table->columns();
    const auto outside = [&](const QRectF& rect) {
        // Widened because a cell's border lies outside its rectangle on all four sides; a cell
        // that shows nothing but its border still has to be drawn.
        return !rect.adjusted(-border, -border, border, border).intersects(window);
    };

    // The header rows the table repeats at the top of the window's page.
    const int page = int(window.top() / pageHeight);
    // Starts one page after the table's first, where the heads are drawn as ordinary rows. Only
    // the window's page and its neighbours are tried: for a table on pages 2 to 6 and a window on
    // page 4 these are 3, 4 and 5.
    for (int repeated = std::max(tableStartPage + 1, page - 1); repeated <= std::min(tableEndPage, page + 1);
         ++repeated) {
        const qint64 pageTop = qint64(repeated) * fixedPage + effectiveTop + spacing + fixedBorder;
        // The offset brings row 0 to the page's top margin. With pages of 800, page 2, a top of
        // 20, spacing 2 and border 1 the heads belong at 1623; if row 0 lies at 3, the offset is
        // 1620. The text gets the same offset as the rectangle, so both move together.
        const qreal headerOffset = unitsOf(pageTop - rowPositions.at(0));
        for (int r = 0; r < headerRows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (!TableGrid::begins(table, cell, r, c))
                    continue;
                const QRectF rect = cellRect(cell, r, c).translated(origin.x(), headerOffset);
                if (!outside(rect))
                    drawCell(painter, cell, r, c, rect, QPointF(origin.x(), headerOffset));
            }
        }
    }

    // The rows that reach the window.
    int firstRow = 0;
    int lastRow = table->rows();
    // The search needs the rows' places in rising order. It finds the first row beginning at or
    // below the window's top, and the row before that may still reach in. With rows at 0, 20, 40
    // and 60 and a top of 45 it finds 60 and starts at the row at 40. Past the last row's place
    // the walk starts at row 0 and leaves the sorting out to the test of each cell.
    auto row = std::lower_bound(rowPositions.cbegin(), rowPositions.cend(), sixtyFourthsOf(window.top() - origin.y()));
    if (row != rowPositions.cend() && row != rowPositions.cbegin())
        firstRow = int(row - rowPositions.cbegin()) - 1;
    row = std::upper_bound(rowPositions.cbegin(), rowPositions.cend(), sixtyFourthsOf(window.bottom() - origin.y()));
    // The end is exclusive, so this takes in one row that begins below the window, whose border
    // may still reach up into it.
    if (row != rowPositions.cend())
        lastRow = int(row - rowPositions.cbegin()) + 1;
    for (int r = firstRow; r < lastRow; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!TableGrid::begins(table, cell, r, c))
                continue;
            const QRectF rect = cellRect(cell, r, c).translated(origin);
            if (!outside(rect))
                drawCell(painter, cell, r, c, rect, origin);
        }
    }
}

// A cell as the document's drawing draws it: its border, its background on
// each page it reaches, its paragraphs. textOrigin: where the table's top
// left corner lies for the cell's text.
void TablePainter::drawCell(QPainter* painter, const QTextTableCell& cell, int row, int column, const QRectF& rect,
                            const QPointF& textOrigin) const
{
    Edges margins{unitsOf(effectiveTop + spacing + fixedBorder), unitsOf(effectiveBottom + spacing + fixedBorder)};
    // The rows below the heads must also keep clear of the heads repeated on a later page. These
    // margins matter only where a cell crosses a page's end.
    if (row >= headerRows)
        margins.top += unitsOf(headerHeight);
    if (border != 0) {
        const QBrush brush = painter->brush();
        const QPen pen = painter->pen();
        // Moved up and left by one border, so that the left and top edges end where the cell's
        // rectangle begins.
        drawBorder(painter, rect.adjusted(-border, -border, 0, 0), margins, table->format().borderBrush());
        painter->setBrush(brush);
        painter->setPen(pen);
    }

    const QBrush background = cell.format().background();
    const QPointF brushOrigin = painter->brushOrigin();
    if (background.style() != Qt::NoBrush) {
        const int topPage = int(rect.top() / pageHeight);
        const int bottomPage = int(rect.bottom() / pageHeight);
        if (topPage == bottomPage) {
            fill(painter, rect, background, rect.topLeft());
        } else {
            for (int page = topPage; page <= bottomPage; ++page) {
                QRectF clipped = rect.toRect();
                // Each page's piece stays off the margins and the repeated heads. With pages of
                // 800, margins of 50 and 20 and a window over both pages, a cell from 700 to 900
                // is filled from 700 to 780 and from 850 to 900.
                const qreal top = std::max(page * pageHeight + margins.top, window.top());
                const qreal bottom = std::min((page + 1) * pageHeight - margins.bottom, window.bottom());
                clipped.setTop(std::max(clipped.top(), top));
                clipped.setBottom(std::min(clipped.bottom(), bottom));
                if (clipped.bottom() <= clipped.top())
                    continue;
                fill(painter, clipped, background, rect.topLeft());
            }
        }
        // Patterns and textures are anchored at the cell's corner while its text is drawn too; the
        // old origin is put back after the last paragraph.
        if (background.style() > Qt::SolidPattern)
            painter->setBrushOrigin(onWindow(QRectF(rect.topLeft(), QSizeF())).topLeft());
    }

    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const int last = TableGrid::lastPosition(table, row, column);
    for (QTextBlock block = document->findBlock(cell.firstPosition()); block.isValid() && block.position() <= last;
         block = block.next()) {
        // The paragraph's place in the document less the table's gives its place in the table,
        // which is then set at the text origin: 300 - 120 + 1620 = 1800 for a repeated head. The
        // layout's own position is taken off because drawing the lines adds it again.
        const QPointF offset =
            layout->blockBoundingRect(block).topLeft() - block.layout()->position() - position + textOrigin;
        drawBlock(painter, block, offset);
    }

    if (background.style() > Qt::SolidPattern)
        painter->setBrushOrigin(brushOrigin);
}

void TablePainter::drawBlock(QPainter* painter, const QTextBlock& block, const QPointF& offset) const
{
    const QTextLayout* lines = block.layout();
    const QRectF place = lines->boundingRect().translated(offset + lines->position());
    if (!block.isVisible() || place.bottom() < window.top() || place.top() > window.bottom())
        return;
    const QPen pen = painter->pen();
    // This colour serves text that has none of its own in its format.
    painter->setPen(palette.color(QPalette::Text));
    // The painter's vertical zero is the window's top, so that is taken off the offset; sideways
    // nothing moves.
    lines->draw(painter, offset - QPointF(0, window.top()), {}, onWindow(clip));
    painter->setPen(pen);
}

// A border as the document's drawing draws it: its four edges on each page
// it reaches, clipped to the margins the table keeps there; only where they
// reach the window.
void TablePainter::drawBorder(QPainter* painter, const QRectF& rect, const Edges& margins, const QBrush& brush) const
{
    const int topPage = int(rect.top() / pageHeight);
    // The bottom edge is drawn below the rectangle and may fall on the next page, so its thickness
    // counts here.
    const int bottomPage = int((rect.bottom() + border) / pageHeight);
    const int page = int(window.top() / pageHeight);
    const bool antialiasingOff = !(painter->renderHints() & QPainter::Antialiasing);
    painter->setRenderHint(QPainter::Antialiasing);
    for (int i = std::max(topPage, page - 1); i <= std::min(bottomPage, page + 1); ++i) {
        QRectF clipped = rect.toRect();
        if (topPage != bottomPage) {
            // The top edge takes the strip just above the place where contents begin: with pages
            // of 800, a margin of 50 and border 1 it fills 849 to 850 on page 1, and the
            // background follows from 850.
            clipped.setTop(std::max(clipped.top(), i * pageHeight + margins.top - border));
            clipped.setBottom(std::min(clipped.bottom(), (i + 1) * pageHeight - margins.bottom));
            if (clipped.bottom() <= clipped.top())
                continue;
        }
        if (!clipped.adjusted(0, 0, border, border).intersects(window))
            continue;
        const qreal left = clipped.left();
        const qreal top = clipped.top();
        const qreal right = clipped.right();
        const qreal bottom = clipped.bottom();
        // The four edges share the corners out without overlapping: the left edge has both left
        // corners, the top edge the upper right and the bottom edge the lower right. A
        // half-transparent brush therefore paints no corner twice.
        const QRectF edges[] = {QRectF(QPointF(left, top), QPointF(left + border, bottom + border)),
                                QRectF(QPointF(left + border, top), QPointF(right + border, top + border)),
                                QRectF(QPointF(right, top + border), QPointF(right + border, bottom)),
                                QRectF(QPointF(left + border, bottom), QPointF(right + border, bottom + border))};
        for (const QRectF& edge : edges) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(brush);
            painter->drawRect(onWindow(edge));
            painter->restore();
        }
    }
    if (antialiasingOff)
        painter->setRenderHint(QPainter::Antialiasing, false);
}

void TablePainter::fill(QPainter* painter, const QRectF& rect, const QBrush& brush, const QPointF& brushOrigin) const
{
    painter->save();
    // The origin is that of the whole cell even when one page's piece is filled, so a pattern runs
    // on across pages instead of starting anew on each.
    painter->setBrushOrigin(brushOrigin - QPointF(0, window.top()));
    painter->fillRect(onWindow(rect), brush);
    painter->restore();
}
