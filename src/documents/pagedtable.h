// Where the blocks of a table lie on the pages of a paged document, worked
// out the way the toolkit's document layout (Qt 5.15) places the rows of a
// table on pages, from the lines that layout has already given the table's
// blocks: with the table at another place, or with more page breaks in it,
// without laying the document out again. Laying out a long table again costs
// as much as laying out the whole table, once for every change.
//
// Only plain tables are followed: every cell holds paragraphs only and spans
// one row, the borders are not collapsed, and the table stands in the root
// frame of a document laid out without a paint device of its own. Whether
// the model holds is for the caller to check against the layout (matches()).
#pragma once

#include <QHash>
#include <QRectF>
#include <QVector>
#include <QtGlobal>

class QAbstractTextDocumentLayout;
class QTextBlock;
class QTextTable;
class QTextTableCell;

class PagedTable
{
public:
    // Reads the table as the document lays it out now; false for a table that
    // is not plain.
    bool read(QTextTable* table);

    // Where the block's lines lie: the layout's block bounding rectangle
    // moved down to the top of the block's first line, which lies lower than
    // the block itself when the layout moved that line on to the next page.
    // A null rectangle for a block that is not the table's.
    QRectF place(const QTextBlock& block) const;

    // The table moved to the next page by a page break before it (in the
    // table's format or after the paragraph before it).
    void moveToNextPage();
    // The table moved to the next page with its heading, the paragraph
    // right before it, by a page break before the heading.
    void moveToNextPage(const QTextBlock& heading);
    // The table's top in the document (in the layout's 64ths), and the table
    // put back there.
    qint64 top() const { return tableY; }
    void moveTo(qint64 top);
    // The page-break policy always-after added to the block, which lies in
    // the table, or taken away; whether that changed the block.
    bool breakAfter(const QTextBlock& block, bool set);

    // Whether every block of the table and its lines lie in the layout where
    // the model puts them.
    bool matches(QAbstractTextDocumentLayout* layout) const;

    // The height of the paragraphs of a cell holding paragraphs only, laid
    // out, on a page of their own: their lines as the layout goes down over
    // them and the margins between them.
    static qreal contentHeight(const QTextTableCell& cell);

private:
    struct Line
    {
        qint64 height;       // advance to the next line
        qint64 breakHeight;  // what must fit on the page
        qint64 bottom;       // below the line's top
        qint64 adjustment;   // the line's top above the advance
        qint64 extent;       // the line's height, rounded up
    };
    struct Block
    {
        int position;
        qint64 topMargin;
        qint64 bottomMargin;
        bool breakBefore;
        bool breakAfter;
        QVector<Line> lines;
        // Placed: the block's top in its cell, and its bounding rectangle's
        // top and height in the document.
        qint64 start = 0;
        qint64 firstLine = 0;  // the first line's top in the cell
        qint64 lineTop = 0;    // the lines' top below the block's own
        qint64 top = 0;
        qint64 height = 0;
    };
    struct Cell
    {
        int row;
        int column;
        qint64 topPadding;       // with the width of an explicit top border
        qint64 bottomPadding;    // likewise at the bottom
        qint64 topPageMargin;    // the padding alone
        int verticalAlignment;
        QVector<Block> blocks;
    };

    static QVector<Line> linesOf(const QTextBlock& block);
    static qint64 heightOf(const QVector<Line>& lines);
    void layOut();
    qint64 layOutCell(Cell& cell, qint64 rowPosition, qint64 effectiveTop);

    qint64 pageHeight = 0;
    qint64 tableY = 0;              // the table's top in the document
    qint64 rootTopMargin = 0;       // the root frame's margin, border and padding
    qint64 rootBottomMargin = 0;
    qint64 effectiveTop = 0;        // margins above the table's content on a page
    qint64 effectiveBottom = 0;
    qint64 firstRowOffset = 0;      // the first row below the table's top
    qint64 firstRowPosition = 0;    // where the rows placed it
    qint64 spacing = 0;
    qint64 border = 0;
    int headerRows = 0;
    int rows = 0;
    QVector<Cell> cells;             // by row, then column
    QHash<int, QPair<int, int>> blockAt;  // block position -> cell, block
};
