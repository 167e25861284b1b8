#include "tablebreaks.h"

#include "pagedlayout.h"
#include "pagedtable.h"
#include "tablegrid.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

using namespace PagedLayout;

namespace {

// The most lines a heading takes: a title, or a name between two line breaks.
const int headingLines = 3;

// The layout leaves out the break of an empty paragraph right before a table:
// it hides that paragraph in the table's border.
bool breakIgnored(const QTextBlock& block, QTextTable* table)
{
    const QTextBlockFormat format = block.blockFormat();
    return block.length() == 1 && table->firstPosition() == block.position() + 1
           && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush);
}

// The heading of a table: the short paragraph the lists put right before a
// table ("Jury", a discipline's or a club's name), read with the table and
// printed on the page of its first row. A paragraph of the body's own flow
// (not in a table) that shows something, laid out in at most three lines,
// with no other paragraph between it and the table, and a paragraph of the
// body's flow before it: text that follows an earlier table without a
// paragraph between them is part of that table's end, and the layout does
// not start a page at it reliably. None for a table in a table.
QTextBlock headingOf(QTextTable* table)
{
    QTextDocument* document = table->document();
    QTextFrame* root = document->rootFrame();
    const QTextBlock block = blockBefore(table);
    if (table->parentFrame() != root || !block.isValid() || !block.isVisible() || document->frameAt(block.position()) != root
        || blank(block) || block.layout()->lineCount() > headingLines || !block.previous().isValid()
        || document->frameAt(block.previous().position()) != root)
        return QTextBlock();
    return block;
}

// What a table above a block shows on the page of that block: body text,
// nothing and it ends on an earlier page, or nothing but it reaches the
// page (only paragraphs that show nothing lie on it).
enum class TableOnPage { Text, EndsBefore, Blank };

// The table's rows are read from the last up to the first that ends on an
// earlier page: a row's cells need not end in the order the document holds
// them (a short last cell beside a cell taller than a page), so every cell
// of the row is read, a cell spanning rows in each row it covers.
TableOnPage tableOnPage(QTextTable* table, int page, qreal pageHeight)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    for (int row = table->rows() - 1; row >= 0; --row) {
        int rowEnd = -1;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.column() != column)
                continue;
            const int last = cell.lastPosition();
            for (QTextBlock block = document->findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= last; block = block.next()) {
                if (!block.isVisible())
                    continue;
                const int last = lastPageOf(linesPlace(layout, block), pageHeight);
                if (last >= page && !blank(block))
                    return TableOnPage::Text;
                rowEnd = std::max(rowEnd, last);
            }
        }
        if (rowEnd < page)
            return TableOnPage::EndsBefore;
    }
    return TableOnPage::Blank;
}

// Whether the body shows anything above the block on the page where top
// lies: what starts a page already stays there, moving it on would leave the
// page without body text. Judged by where things lie on the page: a table
// above shows text there when any of its last rows' cells does, whichever of
// them the document holds last. Only what reaches that page is read.
bool textAbove(QAbstractTextDocumentLayout* layout, const QTextBlock& block, qreal top, qreal pageHeight)
{
    const int page = int(top / pageHeight);
    QTextBlock above = block.previous();
    while (above.isValid()) {
        if (QTextTable* table = rootTableOf(above)) {
            switch (tableOnPage(table, page, pageHeight)) {
            case TableOnPage::Text:
                return true;
            case TableOnPage::EndsBefore:
                return false;
            case TableOnPage::Blank:
                above = table->document()->findBlock(table->firstPosition()).previous();
                continue;
            }
        }
        if (above.isVisible()) {
            if (lastPageOf(linesPlace(layout, above), pageHeight) < page)
                return false;
            if (!blank(above))
                return true;
        }
        above = above.previous();
    }
    return false;
}

// A child of a table: a block of a cell or a frame in a cell, and the row of
// its cell.
struct TableChild
{
    QTextFrame* frame;
    QTextBlock block;
    int row;
};

// The rows of the cells are read off the cells in reading order, which is
// their order in the document: a child belongs to the last cell beginning
// at or before it.
QVector<TableChild> childrenOf(QTextTable* table)
{
    QVector<QPair<int, int>> cellRows;  // where each cell begins, and its row
    cellRows.reserve(table->rows() * table->columns());
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (TableGrid::begins(table, cell, r, c))
                cellRows.append({cell.firstPosition(), r});
        }
    }
    QVector<TableChild> children;
    int cell = 0;
    for (QTextFrame::iterator it = table->begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        const int position = frame ? frame->firstPosition() : block.position();
        while (cell + 1 < cellRows.size() && cellRows.at(cell + 1).first <= position)
            ++cell;
        children.append({frame, block, cellRows.value(cell).second});
    }
    return children;
}

// The paragraph right before a row of a table, and its formats: taking the
// rows after an empty paragraph out of a table, or putting rows back after
// it, the toolkit merges that paragraph with one of those rows, and the
// paragraph gets that one's format. It is given its own back, found anew by
// its place: the merge leaves no handle to it.
class ParagraphBeforeRow
{
public:
    ParagraphBeforeRow(QTextTable* table, int row)
        : document(table->document()),
          position(document->findBlock(table->cellAt(row, 0).firstPosition() - 1).position()),
          format(document->findBlock(position).blockFormat()),
          charFormat(document->findBlock(position).charFormat())
    {
    }
    void keepFormats() const
    {
        const QTextBlock block = document->findBlock(position);
        if (block.blockFormat() != format)
            QTextCursor(block).setBlockFormat(format);
        if (block.charFormat() != charFormat)
            QTextCursor(block).setBlockCharFormat(charFormat);
    }

private:
    QTextDocument* document;
    int position;
    QTextBlockFormat format;
    QTextCharFormat charFormat;
};

void removeTableRows(QTextTable* table, int row, int count)
{
    const ParagraphBeforeRow before(table, row);
    table->removeRows(row, count);
    before.keepFormats();
}

// The content of a row of a table, kept to put the row back as it was.
struct KeptRow
{
    struct Paragraph
    {
        QTextBlockFormat format;
        QTextCharFormat charFormat;
        QVector<QPair<QString, QTextCharFormat>> fragments;
    };
    struct Cell
    {
        int column;
        int span;
        QTextCharFormat format;
        QVector<Paragraph> paragraphs;
    };
    int row;
    QVector<Cell> cells;
};

// The row's cells, each spanning the one row.
KeptRow keepRow(QTextTable* table, int row)
{
    QTextDocument* document = table->document();
    KeptRow kept{row, {}};
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (!TableGrid::begins(table, cell, row, column))
            continue;
        KeptRow::Cell content{column, cell.columnSpan(), cell.format(), {}};
        const int last = TableGrid::lastPosition(table, row, column);
        for (QTextBlock block = document->findBlock(cell.firstPosition());
             block.isValid() && block.position() <= last; block = block.next()) {
            KeptRow::Paragraph paragraph{block.blockFormat(), block.charFormat(), {}};
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                paragraph.fragments.append({it.fragment().text(), it.fragment().charFormat()});
            content.paragraphs.append(paragraph);
        }
        kept.cells.append(content);
    }
    return kept;
}

void putBack(QTextTable* table, const KeptRow& kept)
{
    const ParagraphBeforeRow before(table, kept.row);
    table->insertRows(kept.row, 1);
    before.keepFormats();
    for (const KeptRow::Cell& content : kept.cells) {
        if (content.span > 1)
            table->mergeCells(kept.row, content.column, 1, content.span);
    }
    for (const KeptRow::Cell& content : kept.cells) {
        QTextTableCell cell = table->cellAt(kept.row, content.column);
        cell.setFormat(content.format);
        QTextCursor cursor = cell.firstCursorPosition();
        for (int i = 0; i < content.paragraphs.size(); ++i) {
            const KeptRow::Paragraph& paragraph = content.paragraphs.at(i);
            if (i == 0) {
                cursor.setBlockFormat(paragraph.format);
                cursor.setBlockCharFormat(paragraph.charFormat);
            } else {
                cursor.insertBlock(paragraph.format, paragraph.charFormat);
            }
            for (const auto& fragment : paragraph.fragments)
                cursor.insertText(fragment.first, fragment.second);
        }
    }
}

// Where the children of a table lie and the edits that move them: in the
// document's layout itself, or in a model of it. A break placed can be taken
// back, the last one first; rows left out stay out.
class TablePages
{
public:
    explicit TablePages(QTextTable* table) : table(table) {}
    virtual ~TablePages() = default;

    virtual QRectF place(const TableChild& child) const = 0;
    // The table format's page-break policy gets always-before.
    virtual void breakBeforeTable() = 0;
    // The heading's page-break policy gets always-before: the heading moves
    // to the next page, and its table with it.
    virtual void breakBefore(const QTextBlock& heading) = 0;
    // The block's page-break policy gets always-after.
    virtual void breakAfter(const QTextBlock& block) = 0;
    // The last break placed taken back.
    virtual void takeBack() = 0;
    // The rows from first on (as the table was read), count of them, taken
    // out of the table, below those taken out before.
    virtual void leaveOut(int first, int count) = 0;

    // Where the children of one row lie together: the top of the row, from
    // the highest of its cells' lines, whatever the cells' alignment.
    QRectF rowPlace(const TableChild* first, const TableChild* end) const
    {
        qreal top = 0;
        qreal bottom = 0;
        for (const TableChild* child = first; child != end; ++child) {
            const QRectF box = place(*child);
            top = child == first ? box.top() : std::min(top, box.top());
            bottom = child == first ? box.top() + box.height() : std::max(bottom, box.top() + box.height());
        }
        return QRectF(0, top, 0, bottom - top);
    }

    // Where the table lies, from the top of its first row (the children
    // given) to the blocks of its last row: unlike the frame's rectangle
    // this lays the document out only as far as the table.
    QRectF tablePlace(const TableChild* firstRow, const TableChild* firstRowEnd) const
    {
        QTextDocument* document = table->document();
        const qreal top = rowPlace(firstRow, firstRowEnd).top();
        qreal bottom = top;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextBlock last = document->findBlock(table->cellAt(table->rows() - 1, column).lastPosition());
            bottom = std::max(bottom, place({nullptr, last, 0}).bottom());
        }
        return QRectF(0, top, 0, bottom - top);
    }

protected:
    QTextTable* table;
};

class LaidOutPages : public TablePages
{
public:
    using TablePages::TablePages;

    QRectF place(const TableChild& child) const override
    {
        QAbstractTextDocumentLayout* layout = table->document()->documentLayout();
        if (child.frame)
            return layout->frameBoundingRect(child.frame);
        return linesPlace(layout, child.block);
    }
    void breakBeforeTable() override
    {
        const QTextTableFormat format = table->format();
        setTableFormat(withBreak(format, QTextFormat::PageBreak_AlwaysBefore));
        takeBackLast = [this, format] { setTableFormat(format); };
    }
    void breakBefore(const QTextBlock& heading) override { setBreak(heading, QTextFormat::PageBreak_AlwaysBefore); }
    void breakAfter(const QTextBlock& block) override { setBreak(block, QTextFormat::PageBreak_AlwaysAfter); }
    void takeBack() override
    {
        if (takeBackLast)
            takeBackLast();
        takeBackLast = nullptr;
    }
    void leaveOut(int first, int count) override
    {
        const int row = first - removed;
        BreakEdit edit(table->document(), table->cellAt(row, 0).firstPosition() - 1);
        removeTableRows(table, row, count);
        removed += count;
        takeBackLast = nullptr;
    }

private:
    void setTableFormat(const QTextTableFormat& format)
    {
        BreakEdit edit(table->document(), table->firstPosition() - 1);
        table->setFormat(format);
    }
    void setBlockFormat(const QTextBlock& block, const QTextBlockFormat& format)
    {
        BreakEdit edit(table->document(), block.position());
        QTextCursor(block).setBlockFormat(format);
    }
    void setBreak(const QTextBlock& block, QTextFormat::PageBreakFlag flag)
    {
        const QTextBlockFormat format = block.blockFormat();
        setBlockFormat(block, withBreak(format, flag));
        takeBackLast = [this, block, format] { setBlockFormat(block, format); };
    }

    std::function<void()> takeBackLast;
    int removed = 0;  // rows left out so far
};

// The breaks made on the model, then set in the document in one edit.
class ModelledPages : public TablePages
{
public:
    ModelledPages(QTextTable* table, PagedTable& model) : TablePages(table), model(model) {}

    QRectF place(const TableChild& child) const override { return model.place(child.block); }
    void breakBeforeTable() override
    {
        edits.append({Edit::TableBefore, QTextBlock(), model.top(), false});
        if (!(table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            model.moveToNextPage();
    }
    void breakBefore(const QTextBlock& heading) override
    {
        edits.append({Edit::BlockBefore, heading, model.top(), false});
        if (!(heading.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            model.moveToNextPage(heading);
    }
    void breakAfter(const QTextBlock& block) override
    {
        Edit edit{Edit::BlockAfter, block, model.top(), false};
        if (block.position() >= table->firstPosition())
            edit.inTable = model.breakAfter(block, true);
        else if (!breakIgnored(block, table)
                 && !(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter))
            model.moveToNextPage();
        edits.append(edit);
    }
    void takeBack() override
    {
        const Edit edit = edits.takeLast();
        if (edit.inTable)
            model.breakAfter(edit.block, false);
        else if (model.top() != edit.top)
            model.moveTo(edit.top);
    }
    void leaveOut(int first, int count) override
    {
        model.leaveOut(first, count);
        leftOut.append({first, count});
    }

    bool edited() const { return !edits.isEmpty() || !leftOut.isEmpty(); }

    // Sets the breaks in the document and takes the rows left out out of
    // it, in one edit; the rows are kept to be put back.
    void setInDocument()
    {
        if (!edited())
            return;
        QTextDocument* document = table->document();
        firstEdit = firstEdited();
        BreakEdit change(document, firstEdit);
        for (const Edit& edit : qAsConst(edits)) {
            if (edit.kind == Edit::TableBefore) {
                tableFormat = table->format();
                table->setFormat(withBreak(tableFormat, QTextFormat::PageBreak_AlwaysBefore));
                continue;
            }
            const QTextBlockFormat format = edit.block.blockFormat();
            formats.append({edit.block.position(), format});
            QTextCursor(edit.block)
                .setBlockFormat(withBreak(format, edit.kind == Edit::BlockBefore ? QTextFormat::PageBreak_AlwaysBefore
                                                                                 : QTextFormat::PageBreak_AlwaysAfter));
        }
        // The lowest rows first: the rows above keep their place.
        for (int i = leftOut.size() - 1; i >= 0; --i) {
            const QPair<int, int> rows = leftOut.at(i);
            for (int row = rows.first + rows.second - 1; row >= rows.first; --row)
                keptRows.append(keepRow(table, row));
            removeTableRows(table, rows.first, rows.second);
        }
    }
    // Puts the rows back and takes the breaks set out of the document again,
    // in one edit; the blocks are found by their places, which are those of
    // the document before the edit again.
    void restore()
    {
        QTextDocument* document = table->document();
        BreakEdit change(document, firstEdit);
        for (int i = keptRows.size() - 1; i >= 0; --i)
            putBack(table, keptRows.at(i));
        int format = formats.size();
        for (int i = edits.size() - 1; i >= 0; --i) {
            const Edit& edit = edits.at(i);
            if (edit.kind == Edit::TableBefore) {
                table->setFormat(tableFormat);
                continue;
            }
            const QPair<int, QTextBlockFormat>& was = formats.at(--format);
            QTextCursor(document->findBlock(was.first)).setBlockFormat(was.second);
        }
    }

private:
    struct Edit
    {
        enum Kind { TableBefore, BlockBefore, BlockAfter } kind;
        QTextBlock block;
        qint64 top;    // the table's place in the model before the edit
        bool inTable;  // a break in the table the model did not have
    };

    int firstEdited() const
    {
        int first = table->firstPosition() - 1;
        for (const Edit& edit : edits) {
            if (edit.kind != Edit::TableBefore)
                first = std::min(first, edit.block.position());
        }
        return first;
    }

    PagedTable& model;
    QVector<Edit> edits;
    QVector<QPair<int, int>> leftOut;  // rows as read: the first, how many
    QTextTableFormat tableFormat;
    QVector<QPair<int, QTextBlockFormat>> formats;  // the blocks edited: where, and their formats as they were
    QVector<KeptRow> keptRows;                      // the rows left out, the lowest first
    int firstEdit = 0;                              // where the edit in the document began
};

QByteArray breakLine(const QRectF& place, qreal pageHeight, int page, int row)
{
    const qreal bottom = place.top() + place.height();
    return QString::asprintf("break inside: %5.3f / %5.3f \t\t %5.3f / %5.3f \tbottom: %5.3f  page: %d row: %d",
                             place.top(), place.top() / pageHeight, bottom, bottom / pageHeight, bottom, page, row)
        .toLatin1();
}

// The walk over a table's rows from top to bottom that places its breaks;
// the debug lines of the breaks it placed. The page the table's content has
// reached: a row that runs over a page end is where the boundary falls,
// whether one of its blocks runs over it or its cells lie on two pages; a
// row that lies whole on a later page shows where the layout already moved
// it, which needs a break only in the first three rows. A boundary in the
// first three rows moves the table to a new page; once it starts one, a row
// that still runs over a page end starts a page of its own, as later rows
// do. A heading goes with its table, and goes to it where it ends a page
// while the table starts the next. What starts its page already is not
// moved, and a break that would leave its row running over a page end all
// the same is taken back, unless the row, taller than a page, then ends on
// the page it ended on before: it then starts a page and is cut as few times
// as its height needs, but not where only blank rows of the table lie above
// it on its page, which would then show nothing of the body. Otherwise a row
// taller than a page is split where the page it starts on ends.
//
// The rows that head a row inside the table go to the next page with it
// where a page would end with them: rows without text, which separate the
// parts of a table, and the row after them that shows text, which heads its
// part. Where they and the row do not fit on the next page together, the
// row stays below the row heading it, cut where the page ends. Where a page
// ends after a row of the table's body, the blank rows that would start the
// next page are left out.
class BreakWalk
{
public:
    BreakWalk(QTextTable* table, QVector<TableChild> children, TablePages& pages);

    QVector<QByteArray> run();

private:
    struct Row
    {
        int row;  // in the table as read
        TableChild* first;
        TableChild* end;
        // Shows no text: its cells hold blank paragraphs only. It separates
        // the parts of the table.
        bool separator = false;
        // Shows nothing at all: a separator whose cells have no background
        // and span this row alone.
        bool blank = false;
        // Shows text right after a separator of the table's body, and a row
        // that shows text follows it: it heads its part.
        bool heading = false;
        bool leftOut = false;
    };
    // Where a cell ends, for a break after its row: its last block and the
    // padding above its text.
    struct CellEnd
    {
        QTextBlock last;
        qreal padding;
    };

    QRectF rowPlace(int index) const { return pages.rowPlace(rows.at(index).first, rows.at(index).end); }
    int pageOf(qreal y) const { return int(y / pageHeight); }
    bool whole(int index) const
    {
        const QRectF place = rowPlace(index);
        return pageOf(place.top()) == lastPageOf(place, pageHeight);
    }
    int previousRow(int index) const;
    int nextRow(int index) const;
    qreal tableTop() const { return rowPlace(nextRow(-1)).top(); }
    void readRows();
    void moveWhole(bool byTableFormat);
    int placeRow(int index, int page);
    QTextBlock rowEnd(int row) const;
    int rowBefore(int row) const;
    bool onlyBlankRowsAbove(int index, int rowTop) const;
    int withHeadingRows(int index, int rowEndPage);
    bool headedOnItsPage(int index, int rowTop) const;
    int leaveOutBlankRows(int end, bool breakPlaced);

    QTextTable* table;
    QAbstractTextDocumentLayout* layout;
    TablePages& pages;
    qreal pageHeight;
    int headerRows;
    QTextBlock heading;
    QTextBlock before;
    bool settled = false;  // the table stays where it starts
    QVector<TableChild> children;
    std::vector<Row> rows;
    QVector<QVector<CellEnd>> cellEnds;  // by row: the cells that begin in it and span it alone
    QVector<QTextBlock> firstCellEnds;   // by row: the last block of its first cell
    QVector<bool> rowLeftOut;            // by row
    QVector<QByteArray> lines;
};

BreakWalk::BreakWalk(QTextTable* table, QVector<TableChild> tableChildren, TablePages& pages)
    : table(table),
      layout(table->document()->documentLayout()),
      pages(pages),
      pageHeight(table->document()->pageSize().height()),
      headerRows(table->format().headerRowCount()),
      children(std::move(tableChildren))
{
    for (TableChild* child = children.begin(); child != children.end(); ++child) {
        if (child == children.begin() || child->row != (child - 1)->row)
            rows.push_back({child->row, child, nullptr});
        rows.back().end = child + 1;
    }
}

// Where the cells of each row end, and which rows separate or head the
// table's parts: read once the table is found to run over a page end.
void BreakWalk::readRows()
{
    QTextDocument* document = table->document();
    const qreal tablePadding = table->format().cellPadding();
    const int rowCount = table->rows();
    cellEnds.resize(rowCount);
    firstCellEnds.resize(rowCount);
    rowLeftOut.fill(false, rowCount);
    QVector<bool> plain(rowCount, true);
    for (int row = 0; row < rowCount; ++row) {
        // The cell a row's first place holds begins in an earlier row where
        // it spans rows.
        const QTextTableCell firstCell = table->cellAt(row, 0);
        for (int first = row; first >= 0; --first) {
            if (TableGrid::begins(table, firstCell, first, 0)) {
                firstCellEnds[row] = document->findBlock(TableGrid::lastPosition(table, first, 0));
                break;
            }
        }
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            // A cell beginning in an earlier row spans rows.
            const bool ownRow = cell.rowSpan() == 1;
            if (!ownRow || cell.format().hasProperty(QTextFormat::BackgroundBrush))
                plain[row] = false;
            if (!ownRow || !TableGrid::begins(table, cell, row, column))
                continue;
            cellEnds[row].append({document->findBlock(TableGrid::lastPosition(table, row, column)),
                                  cellPadding(cell.format().toTableCellFormat(), QTextFormat::TableCellTopPadding,
                                              tablePadding)});
        }
    }
    // Only the body's own tables have their parts' heads kept with their
    // rows, and blank rows left out.
    if (table->parentFrame() != document->rootFrame())
        return;
    for (Row& row : rows) {
        row.separator = std::all_of(row.first, row.end,
                                    [](const TableChild& child) { return !child.frame && blank(child.block); });
        row.blank = row.separator && plain.at(row.row);
    }
    for (size_t i = 1; i + 1 < rows.size(); ++i) {
        rows[i].heading = !rows.at(i).separator && rows.at(i - 1).separator && rows.at(i - 1).row >= headerRows
                          && !rows.at(i + 1).separator;
    }
}

int BreakWalk::previousRow(int index) const
{
    for (--index; index >= 0 && rows.at(index).leftOut; --index) {
    }
    return index;
}

int BreakWalk::nextRow(int index) const
{
    const int count = int(rows.size());
    for (++index; index < count && rows.at(index).leftOut; ++index) {
    }
    return index < count ? index : -1;
}

void BreakWalk::moveWhole(bool byTableFormat)
{
    if (heading.isValid())
        pages.breakBefore(heading);
    else if (byTableFormat || breakIgnored(before, table))
        pages.breakBeforeTable();
    else
        pages.breakAfter(before);
}

QVector<QByteArray> BreakWalk::run()
{
    const QRectF box = pages.tablePlace(rows.at(0).first, rows.at(0).end);
    const int topPage = pageOf(box.top());
    heading = headingOf(table);
    const qreal headingTop = heading.isValid() ? linesPlace(layout, heading).top() : box.top();
    const int headingPage = pageOf(headingTop);
    if (headingPage == topPage && topPage == pageOf(box.top() + box.height()))
        return lines;
    readRows();
    before = blockBefore(table);
    settled = !textAbove(layout, heading.isValid() ? heading : table->document()->findBlock(table->firstPosition()),
                         headingTop, pageHeight);
    if (!settled && headingPage < topPage) {
        lines.append("move heading to its table");
        settled = true;
        pages.breakBefore(heading);
        if (pageOf(tableTop()) != headingPage + 1) {
            lines.append("heading stays: its table starts a page later");
            pages.takeBack();
        }
    } else if (!settled && ((topPage + 1) * pageHeight - box.top()) * 100 / pageHeight < 10) {
        moveWhole(true);
        settled = true;
    }

    int page = pageOf(tableTop());
    for (int index = 0; index < int(rows.size()); ++index) {
        if (!rows.at(index).leftOut)
            page = placeRow(index, page);
    }
    return lines;
}

// The row placed, the page the table's content has reached before it given;
// the page it has reached after it.
int BreakWalk::placeRow(int index, int page)
{
    const int row = rows.at(index).row;
    QRectF place = rowPlace(index);
    const int rowTop = pageOf(place.top());
    if (lastPageOf(place, pageHeight) <= page)
        return page;
    const bool rowMoved = rowTop > page && rowTop == lastPageOf(place, pageHeight);
    const bool moveTable = row <= 2 && !settled;
    // Where the row ends as it stands: a row taller than a page that
    // starts on the next page instead, ending on the same page, is cut
    // once less.
    const int rowEndPage = lastPageOf(place, pageHeight);
    const auto endsNoLater = [&] { return lastPageOf(rowPlace(index), pageHeight) <= rowEndPage; };
    page = rowTop;
    int headingRows = -1;      // the first row that goes to the next page with this one
    bool breakPlaced = false;  // a break after the row before this one, placed and kept
    if (!rowMoved || moveTable) {
        // The child where the boundary falls: the first that runs over it
        // or lies beyond it.
        const TableChild* at = rows.at(index).first;
        while (at + 1 != rows.at(index).end && lastPageOf(pages.place(*at), pageHeight) <= rowTop)
            ++at;
        const QRectF atPlace = pages.place(*at);
        if (at->frame)
            lines.append("is a frame");
        lines.append(breakLine(atPlace, pageHeight, pageOf(atPlace.top()), row));
        bool kept = false;  // the row whole on a page by a break
        if (moveTable) {
            lines.append("insert pagebreak before table");
            settled = true;
            moveWhole(false);
            kept = whole(index);
            if (!kept && endsNoLater()) {
                lines.append("row taller than a page: the table moves with it");
                kept = true;
            } else if (!kept) {
                lines.append("table stays: its row runs over the page end all the same");
                pages.takeBack();
            }
        }
        if (!kept && !rowMoved && row > headerRows) {
            // The row before ends its page: a break inside the row's own
            // cells would move only the cell holding it. A page does not
            // end with the header rows, which the layout repeats on every
            // page: it would move the whole table on instead.
            // A row taller than a page stays below blank rows that
            // start its page: moved on, it would leave a page with
            // nothing of the body.
            const bool belowBlankRows = onlyBlankRowsAbove(index, rowTop);
            headingRows = withHeadingRows(index, rowEndPage);
            if (headingRows < 0 && headedOnItsPage(index, rowTop)) {
                lines.append("row stays below the row heading it: they do not fit on a page together");
            } else if (headingRows < 0) {
                lines.append("add pagebreak to block");
                pages.breakAfter(rowEnd(rowBefore(row)));
                breakPlaced = true;
                if (!whole(index)) {
                    if (endsNoLater() && belowBlankRows) {
                        lines.append("row taller than a page: stays below blank rows that start its page");
                        pages.takeBack();
                        breakPlaced = false;
                    } else if (endsNoLater()) {
                        lines.append("row taller than a page: starts a page");
                    } else {
                        lines.append("row taller than a page: no break");
                        pages.takeBack();
                        breakPlaced = false;
                    }
                }
            }
        }
    } else if (row > headerRows) {
        // The layout moved the row on: the rows heading it go with it even
        // where the row then runs over the next page's end, as it would
        // below them; left behind, they would end the page alone.
        headingRows = withHeadingRows(index, std::numeric_limits<int>::max());
    }

    // Where the page now ends before this row or the rows that head it,
    // after a row of the table's body, the blank rows that start the next
    // page are left out.
    const int previous = previousRow(headingRows >= 0 ? headingRows : index);
    if (previous >= 0 && rows.at(previous).row >= headerRows
        && pageOf(rowPlace(nextRow(previous)).top()) > lastPageOf(rowPlace(previous), pageHeight)) {
        const int reached = leaveOutBlankRows(previous, breakPlaced || headingRows >= 0);
        if (rows.at(index).leftOut)
            return std::max(page, reached);
    }
    place = rowPlace(index);
    return std::max(page, lastPageOf(place, pageHeight));
}

// The block after which a page break ends the page with the row: the last
// of the row's first cell that reaches the row's last page with the least
// padding above it. The cells of the row all reach to the next page then,
// where the cell with the break starts below its padding. A cell that ends
// on an earlier page, beside a cell taller than a page, would reach on only
// to the page after its own end. A cell spanning rows ends in a later row:
// the first cell is taken only when every cell of the row spans rows.
QTextBlock BreakWalk::rowEnd(int row) const
{
    QTextBlock end = firstCellEnds.at(row);
    int endPage = -1;
    qreal least = std::numeric_limits<qreal>::max();
    for (const CellEnd& cell : cellEnds.at(row)) {
        const int page = lastPageOf(pages.place({nullptr, cell.last, row}), pageHeight);
        if (page > endPage || (page == endPage && cell.padding < least)) {
            end = cell.last;
            endPage = page;
            least = cell.padding;
        }
    }
    return end;
}

// The row before the row, of those not left out.
int BreakWalk::rowBefore(int row) const
{
    for (--row; row > 0 && rowLeftOut.at(row); --row) {
    }
    return row;
}

// Whether all that the body shows above a row on the page it starts on is
// blank rows of its table: at least one of them lies there, no row above it
// there shows text, and, when the table starts on that page, nothing above
// the table does. Only the rows on that page are read.
bool BreakWalk::onlyBlankRowsAbove(int index, int rowTop) const
{
    bool blankRows = false;
    for (int above = previousRow(index); above >= 0; above = previousRow(above)) {
        if (lastPageOf(rowPlace(above), pageHeight) < rowTop)
            return blankRows;
        for (const TableChild* child = rows.at(above).first; child != rows.at(above).end; ++child) {
            if (child->frame || !blank(child->block))
                return false;
        }
        blankRows = true;
    }
    QTextDocument* document = table->document();
    return blankRows
           && !textAbove(layout, document->findBlock(table->firstPosition()), rowTop * pageHeight, pageHeight);
}

// The page ends before the row: where the rows right before it on their
// page head it (rows without text, and the row after them that shows text),
// a row of the table's body lies above them on that page, and they and the
// row start the next page with a break after that row, the row whole there
// or, taller than a page, ending no later than on rowEndPage, that break is
// placed and kept: the first of the rows that head the row; else -1. The
// blank rows among the first of them take no room there: starting the
// page, they are left out (leaveOutBlankRows). Whether the row fits below
// the rest is tried with the break after those blank rows, which leaves
// the rest starting the page as it will.
int BreakWalk::withHeadingRows(int index, int rowEndPage)
{
    const int previous = previousRow(index);
    if (previous < 0)
        return -1;
    const int footPage = lastPageOf(rowPlace(previous), pageHeight);
    int first = -1;
    for (int above = previous; above >= 0 && (rows.at(above).separator || rows.at(above).heading);
         above = previousRow(above)) {
        if (pageOf(rowPlace(above).top()) != footPage)
            return -1;
        first = above;
    }
    if (first < 0)
        return -1;
    const int end = previousRow(first);
    if (end < 0 || rows.at(end).row < headerRows || lastPageOf(rowPlace(end), pageHeight) != footPage)
        return -1;
    lines.append("heading rows go to the next page with their row");
    // Whether the row fits below the rows from start on, which start the
    // next page by a break after the row before them.
    const auto fitsBelow = [&](int start) {
        pages.breakAfter(rowEnd(rows.at(previousRow(start)).row));
        const int top = pageOf(rowPlace(start).top());
        const QRectF place = rowPlace(index);
        return top > footPage && pageOf(place.top()) == top
               && (whole(index) || lastPageOf(place, pageHeight) <= rowEndPage);
    };
    if (fitsBelow(first))
        return first;
    pages.takeBack();
    int shown = first;  // the first of them that is not a blank row
    while (shown != index && rows.at(shown).blank)
        shown = nextRow(shown);
    if (shown != first && shown != index) {
        const bool fits = fitsBelow(shown);
        pages.takeBack();
        if (fits) {
            pages.breakAfter(rowEnd(rows.at(end).row));
            return first;
        }
    }
    lines.append("heading rows stay: their row does not fit below them on a page");
    return -1;
}

// Whether the row right before the row heads it, on the page the row starts
// on.
bool BreakWalk::headedOnItsPage(int index, int rowTop) const
{
    const int previous = previousRow(index);
    return previous >= 0 && rows.at(previous).heading && lastPageOf(rowPlace(previous), pageHeight) == rowTop;
}

// The page ends after the row end, of the table's body: the blank rows
// after it are left out. Where rows that show something follow them, a
// break after the row end (placed already where breakPlaced says so) keeps
// those on the next page; where none do, the break placed last, if any, is
// taken back, and the table ends with the row. The page the table's content
// has reached then.
int BreakWalk::leaveOutBlankRows(int end, bool breakPlaced)
{
    const int first = nextRow(end);
    int after = first;
    int count = 0;
    for (; after >= 0 && rows.at(after).blank; after = nextRow(after))
        ++count;
    if (count == 0)
        return pageOf(rowPlace(first).top());
    if (after >= 0) {
        lines.append("blank rows starting a page left out");
        if (!breakPlaced)
            pages.breakAfter(rowEnd(rows.at(end).row));
    } else {
        lines.append("blank rows ending the table on a page of their own left out");
        if (breakPlaced)
            pages.takeBack();
    }
    // Blank rows span their row alone: those that follow each other are
    // rows that follow each other in the table.
    for (int index = first; index != after; index = nextRow(index)) {
        rows[index].leftOut = true;
        rowLeftOut[rows.at(index).row] = true;
    }
    // Taking rows out, the toolkit may drop its handles to the paragraphs of
    // the row before them: they are found anew by their places, which stay.
    Row& kept = rows[end];
    QVector<int> places;
    for (const TableChild* child = kept.first; child != kept.end; ++child)
        places.append(child->frame ? -1 : child->block.position());
    for (const CellEnd& cell : qAsConst(cellEnds[kept.row]))
        places.append(cell.last.position());
    places.append(firstCellEnds.at(kept.row).position());
    pages.leaveOut(rows.at(first).row, count);
    QTextDocument* document = table->document();
    int place = 0;
    for (TableChild* child = kept.first; child != kept.end; ++child, ++place) {
        if (!child->frame)
            child->block = document->findBlock(places.at(place));
    }
    for (CellEnd& cell : cellEnds[kept.row])
        cell.last = document->findBlock(places.at(place++));
    firstCellEnds[kept.row] = document->findBlock(places.at(place));
    return after >= 0 ? pageOf(rowPlace(after).top()) : lastPageOf(rowPlace(end), pageHeight);
}

void logLines(const QVector<QByteArray>& lines)
{
    for (const QByteArray& line : lines)
        qDebug("%s", line.constData());
}

} // namespace

namespace TableBreaks {

Placed place(QTextTable* table, const std::function<bool(bool)>& stand)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    if (document->pageSize().height() <= 0 || table->rows() == 0)
        return Placed::OnItsModel;
    // Laid out as far as the table's end.
    layout->blockBoundingRect(document->findBlock(table->lastPosition()));
    PagedTable model;
    if (!model.read(table) || !model.matches(layout)) {
        placeOneAtATime(table);
        return Placed::NotModelled;
    }
    ModelledPages pages(table, model);
    const QVector<QByteArray> lines = BreakWalk(table, childrenOf(table), pages).run();
    pages.setInDocument();
    if (!pages.edited() || stand(model.matches(layout))) {
        logLines(lines);
        return Placed::OnItsModel;
    }
    pages.restore();
    placeOneAtATime(table);
    return Placed::NotAsModelled;
}

void placeOneAtATime(QTextTable* table)
{
    if (table->document()->pageSize().height() <= 0 || table->rows() == 0)
        return;
    const QVector<TableChild> children = childrenOf(table);
    if (children.isEmpty())
        return;
    LaidOutPages pages(table);
    logLines(BreakWalk(table, children, pages).run());
}

} // namespace TableBreaks
