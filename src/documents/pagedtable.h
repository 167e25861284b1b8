// Where the blocks of a table lie on the pages of a paged document, worked
// out the way the toolkit's document layout (Qt 5.15) places the rows of a
// table on pages, from the lines that layout has already given the table's
// blocks: with the table at another place, with more page breaks in it or
// rows taken out of it, without laying the document out again. Laying out a
// long table again costs as much as laying out the whole table, once for
// every change. The model lays out its rows only as far as it is asked for,
// and after a change only from the changed row on: a walk down the table
// that changes it on its way lays out each row a few times at most.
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
    // A null rectangle for a block that is not the table's, or that lies in
    // a row taken out.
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
    // The rows from first on, count of them (as the table was read), taken
    // out of the table as removing them from it does: the rows below move
    // up.
    void leaveOut(int first, int count);

    // Whether every block of the table (but those of the rows taken out) and
    // its lines lie in the layout where the model puts them.
    bool matches(QAbstractTextDocumentLayout* layout) const;

    // The height of the paragraphs of a cell holding paragraphs only, laid
    // out, on a page of their own: their lines as the layout goes down over
    // them and the margins between them.
    static qreal contentHeight(const QTextTableCell& cell);

    // Where the layout puts the rows of the table as read, in its 64ths:
    // every row's top below the table's top and its height; the height of
    // the header rows it repeats at the top of every page after the first,
    // the margins it keeps above and below the rows on a page (those of the
    // root frame and the table, its border and padding), the table's border
    // and its cell spacing.
    struct Rows
    {
        QVector<qint64> positions;
        QVector<qint64> heights;
        int headerRows = 0;
        qint64 headerHeight = 0;
        qint64 effectiveTop = 0;
        qint64 effectiveBottom = 0;
        qint64 border = 0;
        qint64 spacing = 0;
    };
    Rows laidOutRows() const;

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
        int position;  // in the document as read
        qint64 topMargin;
        qint64 bottomMargin;
        bool breakBefore;
        bool breakAfter;
        QVector<Line> lines;
        // Placed: the block's top in its cell, the first line's top in the
        // cell, the lines' top below the block's own, and the height of the
        // block's bounding rectangle.
        qint64 start = 0;
        qint64 firstLine = 0;
        qint64 lineTop = 0;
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
        qint64 content = 0;      // placed: the height of the cell's content
    };

    static QVector<Line> linesOf(const QTextBlock& block);
    static qint64 heightOf(const QVector<Line>& lines);
    // The rows to be laid out from the first on, the table where it is now.
    void layOutAnew() const;
    // The rows to be laid out again from the row on; those above it stay.
    void layOutFrom(int row) const;
    // The rows laid out as far as the row and the one after it, which may
    // stretch the row's height.
    void layOutThrough(int row) const;
    // Lays out the next row; false when that has the layout start anew.
    bool layOutNextRow() const;
    qint64 layOutCell(Cell& cell, qint64 rowPosition, qint64 effectiveTopNow) const;
    // The row before, or after, that is not taken out; -1 for none.
    int previousRow(int row) const;
    int nextRow(int row) const;
    // The top of a block's bounding rectangle in the document, its cell's
    // height in its row final.
    qint64 blockTop(const Cell& cell, const Block& block) const;

    qint64 pageHeight = 0;
    qint64 tableY = 0;              // the table's top in the document
    qint64 rootTopMargin = 0;       // the root frame's margin, border and padding
    qint64 rootBottomMargin = 0;
    qint64 effectiveTop = 0;        // margins above the table's content on a page
    qint64 effectiveBottom = 0;
    qint64 firstRowOffset = 0;      // the first row below the table's top
    qint64 spacing = 0;
    qint64 border = 0;
    int headerRows = 0;
    int rows = 0;
    QTextTable* table = nullptr;
    mutable QVector<Cell> cells;    // by row, then column
    QVector<int> rowStart;          // the first cell of each row, and the end
    QVector<bool> leftOut;          // the rows taken out
    QHash<int, QPair<int, int>> blockAt;  // block position as read -> cell, block

    // The rows as the document's layout goes down the table: where each row
    // lies (from the table's top), its height, that height before the row
    // after it stretched it, and how many rows, from the first, are laid
    // out. Then what the layout carries from one row to the next: where the
    // first row lies, the margins above the rows on a page (the header rows
    // with them once they are laid out), whether the header rows were moved
    // on to the next page, and the rows whose heights the layout keeps when
    // it starts anew after that.
    mutable QVector<qint64> positions;
    mutable QVector<qint64> heights;
    mutable QVector<qint64> ownHeights;
    mutable int laidOut = 0;
    mutable qint64 firstRowPosition = 0;
    mutable qint64 effectiveTopNow = 0;
    mutable bool droppedTable = false;
    mutable int keptHeights = 0;
    mutable qint64 headerHeight = 0;
};
