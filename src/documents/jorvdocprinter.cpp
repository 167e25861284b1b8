#include "jorvdocprinter.h"

#include "pagedtable.h"
#include "tablecolumns.h"

#include "core/helpers.h"
#include "core/localtime.h"
#include "core/usermessages.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPalette>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <limits>
#include <functional>

namespace {

const qreal minimumMargin = 28.346456692913385;  // 10 mm in points
// The most lines a heading takes: a title, or a name between two line breaks.
const int headingLines = 3;
// The toolkit lays a document out in 26.6 fixed-point numbers of 32 bits:
// nothing of it can lie at 2^25 units (device pixels) or lower.
const qreal layoutReach = 33554431;
// Its text layout draws no line of a paragraph that it is asked to draw at
// 8,388,607 units (INT_MAX / 256) or lower, and the document's layout asks
// for each paragraph at its place in the document: a body's text past that
// place is not drawn, its borders and backgrounds are.
const qreal textReach = 8388607;

QTextBlock blockBefore(QTextTable* table)
{
    return table->document()->findBlock(table->firstPosition()).previous();
}

// The layout leaves out the break of an empty paragraph right before a table:
// it hides that paragraph in the table's border.
bool breakIgnored(const QTextBlock& block, QTextTable* table)
{
    const QTextBlockFormat format = block.blockFormat();
    return block.length() == 1 && table->firstPosition() == block.position() + 1
           && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush);
}

// A paragraph that shows nothing: spaces and line breaks at most, without a
// background or a rule.
bool blank(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush) && block.text().trimmed().isEmpty();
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

template<typename Format>
Format withBreak(Format format, QTextFormat::PageBreakFlag flag)
{
    format.setPageBreakPolicy(format.pageBreakPolicy() | flag);
    return format;
}

// Where a block's lines lie: its rectangle starts where the block does, and
// a first line the layout moved on to the next page lies lower.
QRectF linesPlace(QAbstractTextDocumentLayout* layout, const QTextBlock& block)
{
    return layout->blockBoundingRect(block).translated(0, block.layout()->boundingRect().top());
}

int lastPageOf(const QRectF& place, qreal pageHeight)
{
    return int((place.top() + place.height() - 0.01) / pageHeight);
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
            for (QTextBlock block = document->findBlock(cell.firstPosition());
                 block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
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

// The table of the root frame that holds the block, null for a block of
// the root frame itself or of another frame.
QTextTable* rootTableOf(const QTextBlock& block)
{
    const QTextDocument* document = block.document();
    QTextFrame* frame = document->frameAt(block.position());
    while (frame && frame->parentFrame() && frame->parentFrame() != document->rootFrame())
        frame = frame->parentFrame();
    return frame && frame->parentFrame() ? qobject_cast<QTextTable*>(frame) : nullptr;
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

// The last page that a table's last row reaches: the cell the document
// holds last need not be the longest of its row.
int lastPageOfTable(QTextTable* table, qreal pageHeight)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    int lastPage = int(layout->blockBoundingRect(document->findBlock(table->firstPosition())).top() / pageHeight);
    for (int column = 0; column < table->columns(); ++column) {
        const QTextBlock last = document->findBlock(table->cellAt(table->rows() - 1, column).lastPosition());
        lastPage = std::max(lastPage, lastPageOf(linesPlace(layout, last), pageHeight));
    }
    return lastPage;
}

// How many pages show the body: a laid-out body may end in paragraphs that
// show nothing (the empty line after the last table) on a page of their own.
// Where it ends in a table, its last row's longest cell ends the body.
int pagesShowingBody(QTextDocument* body, qreal pageHeight)
{
    QAbstractTextDocumentLayout* layout = body->documentLayout();
    QTextFrame* root = body->rootFrame();
    for (QTextBlock block = body->lastBlock(); block.isValid(); block = block.previous()) {
        QTextFrame* frame = body->frameAt(block.position());
        if (frame == root && (!block.isVisible() || blank(block)))
            continue;
        while (frame != root && frame->parentFrame() != root)
            frame = frame->parentFrame();
        auto* table = qobject_cast<QTextTable*>(frame);
        const int lastPage = table ? lastPageOfTable(table, pageHeight) : lastPageOf(linesPlace(layout, block), pageHeight);
        return std::min(body->pageCount(), lastPage + 1);
    }
    return 1;
}

// The document's title, else the beginning of its first paragraph that
// shows something: what names a print in the log.
QString documentName(QTextDocument* document)
{
    const QString title = document->metaInformation(QTextDocument::DocumentTitle).simplified();
    if (!title.isEmpty())
        return title;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text().simplified();
        if (!text.isEmpty())
            return text.size() > 60 ? text.left(60) + QStringLiteral("...") : text;
    }
    return QStringLiteral("(empty)");
}

// Whether a table cell of the document is aligned in the middle or at the
// bottom: the document's formats say so, without a look at every cell.
bool hasAlignedCells(QTextDocument* document)
{
    const QVector<QTextFormat> formats = document->allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat& format) {
        const int alignment = format.intProperty(QTextFormat::TextVerticalAlignment);
        return format.isTableCellFormat()
               && (alignment == QTextCharFormat::AlignMiddle || alignment == QTextCharFormat::AlignBottom);
    });
}

// The padding of a cell at its top or bottom: its own, else the table's.
qreal cellPadding(const QTextTableCellFormat& format, QTextFormat::Property side, qreal tablePadding)
{
    return format.hasProperty(side) ? format.doubleProperty(side) : tablePadding;
}

// The height of a cell's paragraphs one below the other, without the gap of
// a page end among them; negative for a cell holding a frame or a table.
qreal contentHeight(QAbstractTextDocumentLayout* layout, const QTextTableCell& cell, qreal pageHeight)
{
    QTextFrame::iterator it = cell.begin();
    if (it.atEnd() || it.currentFrame())
        return -1;
    const QTextBlock first = it.currentBlock();
    QTextBlock last = first;
    for (; !it.atEnd(); ++it) {
        if (it.currentFrame())
            return -1;
        last = it.currentBlock();
    }
    const qreal top = layout->blockBoundingRect(first).top();
    const qreal bottom = layout->blockBoundingRect(last).bottom();
    return int(top / pageHeight) == int(bottom / pageHeight) ? bottom - top : PagedTable::contentHeight(cell);
}

// One edit of the page breaks of a copy being printed. The document's layout
// lays a paged document out lazily, only as far as it was asked for; after an
// edit it lays it out again from the edit on as far as it had got and a step
// beyond. Paragraphs of the root frame in that step which it had never laid
// out before it only moves there, without laying out their lines: they keep
// no height and are never drawn. Those are the paragraphs right after the
// table whose breaks were just placed: the empty line after a table, the
// heading of the jury below the last one. So the edit marks the document as
// changed from its first position to the end: the layout then lays out every
// paragraph it passes after the edit, as far as it goes.
class BreakEdit
{
public:
    BreakEdit(QTextDocument* document, int from) : cursor(document), from(from) { cursor.beginEditBlock(); }
    ~BreakEdit()
    {
        QTextDocument* document = cursor.document();
        document->markContentsDirty(from, document->characterCount() - from);
        cursor.endEditBlock();
    }
    BreakEdit(const BreakEdit&) = delete;
    BreakEdit& operator=(const BreakEdit&) = delete;

private:
    QTextCursor cursor;
    int from;
};

// The height a row of the table can take on a page: the page less the root
// frame's and the table's margins, borders and paddings above and below the
// rows, the spacing and borders around the row, the header rows, which the
// layout repeats at the top of every page, measured where it put them (the
// tallest cell of a row starts at the row's top, whatever the cells'
// alignment), and what a break after the row above leaves of that row at the
// top of the page: its cell's paddings, the borders and spacing between the
// rows.
qreal rowRoom(QTextTable* table, qreal pageHeight)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QTextTableFormat format = table->format();
    const QTextFrameFormat root = document->rootFrame()->frameFormat();
    const qreal border = format.border();
    const qreal spacing = format.cellSpacing();
    const qreal padding = format.cellPadding();
    const qreal room = pageHeight - root.topMargin() - root.bottomMargin() - 2 * (root.border() + root.padding())
                       - 2 * (format.topMargin() + border + format.padding() + spacing + border)
                       - (2 * padding + border + spacing + border);
    const int headerRows = std::min(format.headerRowCount(), table->rows() - 1);
    if (headerRows <= 0)
        return room;
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    for (int row = 0; row < headerRows; ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            if (row == 0) {
                top = std::min(top, layout->blockBoundingRect(document->findBlock(cell.firstPosition())).top()
                                        - cellPadding(cellFormat, QTextFormat::TableCellTopPadding, padding));
            }
            bottom = std::max(bottom, layout->blockBoundingRect(document->findBlock(cell.lastPosition())).bottom()
                                          + cellPadding(cellFormat, QTextFormat::TableCellBottomPadding, padding));
        }
    }
    return room - (bottom - top + spacing + 2 * border);
}

// Cells aligned in the middle or at the bottom of a row of a table that runs
// over a page end get their place in the row as a padding above them, at
// the top of the row. The layout aligns a cell in the height its row takes
// on the page, and a row that ends a page reaches down to the page's end, or
// on to the next page where a break follows it: its text would stand at the
// foot of the page, cut by its end, or on the next page. A row taller than
// the room on a page is split over pages whatever the breaks: its cells
// start at its top. The layout repeats a cell's padding at the top of every
// page the cell reaches: lower, a cell's text could go on to a page beyond
// its row's other cells. The header rows, which the layout repeats and never
// stretches, keep their alignment, as do rows with cells spanning rows and
// cells holding frames.
void alignCellsInPlace(QTextTable* table)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    const int firstPage = int(layout->blockBoundingRect(document->findBlock(table->firstPosition())).top() / pageHeight);
    if (lastPageOfTable(table, pageHeight) == firstPage)
        return;
    const QTextTableFormat format = table->format();
    const qreal padding = format.cellPadding();
    const qreal room = rowRoom(table, pageHeight);
    struct Placed
    {
        QTextTableCell cell;
        QTextTableCellFormat format;
        qreal height;
    };
    QVector<QPair<QTextTableCell, QTextTableCellFormat>> changes;
    QVector<Placed> cells;
    for (int row = std::max(0, format.headerRowCount()); row < table->rows(); ++row) {
        // Most rows have their cells at the top: those are passed over first.
        bool aligned = false;
        for (int column = 0; column < table->columns() && !aligned; ++column) {
            const int alignment = table->cellAt(row, column).format().verticalAlignment();
            aligned = alignment == QTextCharFormat::AlignMiddle || alignment == QTextCharFormat::AlignBottom;
        }
        if (!aligned)
            continue;
        cells.clear();
        bool plain = true;
        qreal rowHeight = 0;
        for (int column = 0; column < table->columns() && plain; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            plain = cell.rowSpan() == 1;
            if (!plain || cell.column() != column)
                continue;
            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            const qreal content = contentHeight(layout, cell, pageHeight);
            plain = content >= 0;
            const qreal height = content + cellPadding(cellFormat, QTextFormat::TableCellTopPadding, padding)
                                 + cellPadding(cellFormat, QTextFormat::TableCellBottomPadding, padding);
            rowHeight = std::max(rowHeight, height);
            const int alignment = cellFormat.verticalAlignment();
            if (alignment == QTextCharFormat::AlignMiddle || alignment == QTextCharFormat::AlignBottom)
                cells.append({cell, cellFormat, height});
        }
        if (!plain)
            continue;
        for (const Placed& cell : qAsConst(cells)) {
            qreal offset = rowHeight > room ? 0 : rowHeight - cell.height;
            if (cell.format.verticalAlignment() == QTextCharFormat::AlignMiddle)
                offset /= 2;
            QTextTableCellFormat atTop = cell.format;
            atTop.setVerticalAlignment(QTextCharFormat::AlignTop);
            atTop.setTopPadding(cellPadding(cell.format, QTextFormat::TableCellTopPadding, padding) + offset);
            changes.append({cell.cell, atTop});
        }
    }
    if (changes.isEmpty())
        return;
    BreakEdit edit(document, table->firstPosition() - 1);
    for (const auto& change : qAsConst(changes)) {
        QTextTableCell cell = change.first;
        cell.setFormat(change.second);
    }
}

// A child of a table: a block of a cell or a frame in a cell.
struct TableChild
{
    QTextFrame* frame;
    QTextBlock block;
    int row;
};

// Where the children of a table lie and the breaks that move them: in the
// document's layout itself, or in a model of it. A break placed can be taken
// back, the last one first.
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

    bool edited() const { return !edits.isEmpty(); }

    // Sets the breaks in the document, in one edit.
    void setInDocument()
    {
        if (edits.isEmpty())
            return;
        BreakEdit change(table->document(), firstEdited());
        for (const Edit& edit : qAsConst(edits)) {
            if (edit.kind == Edit::TableBefore) {
                tableFormat = table->format();
                table->setFormat(withBreak(tableFormat, QTextFormat::PageBreak_AlwaysBefore));
                continue;
            }
            const QTextBlockFormat format = edit.block.blockFormat();
            formats.append(format);
            QTextCursor(edit.block)
                .setBlockFormat(withBreak(format, edit.kind == Edit::BlockBefore ? QTextFormat::PageBreak_AlwaysBefore
                                                                                 : QTextFormat::PageBreak_AlwaysAfter));
        }
    }
    // Takes the breaks set out of the document again, in one edit.
    void restore()
    {
        BreakEdit change(table->document(), firstEdited());
        int format = formats.size();
        for (int i = edits.size() - 1; i >= 0; --i) {
            const Edit& edit = edits.at(i);
            if (edit.kind == Edit::TableBefore)
                table->setFormat(tableFormat);
            else
                QTextCursor(edit.block).setBlockFormat(formats.at(--format));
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
    QTextTableFormat tableFormat;
    QVector<QTextBlockFormat> formats;  // of the blocks edited, as they were
};

QByteArray breakLine(const QRectF& place, qreal pageHeight, int page, int row)
{
    const qreal bottom = place.top() + place.height();
    return QString::asprintf("break inside: %5.3f / %5.3f \t\t %5.3f / %5.3f \tbottom: %5.3f  page: %d row: %d",
                             place.top(), place.top() / pageHeight, bottom, bottom / pageHeight, bottom, page, row)
        .toLatin1();
}

// The block after which a page break ends the page with the row: the last
// of the row's first cell that reaches the row's last page with the least
// padding above it. The cells of the row all reach to the next page then,
// where the cell with the break starts below its padding. A cell that ends
// on an earlier page, beside a cell taller than a page, would reach on only
// to the page after its own end.
QTextBlock rowEnd(QTextTable* table, int row, const TablePages& pages, qreal pageHeight)
{
    QTextDocument* document = table->document();
    const qreal tablePadding = table->format().cellPadding();
    // A cell spanning rows ends in a later row: the first cell is taken only
    // when every cell of the row spans rows.
    QTextTableCell end = table->cellAt(row, 0);
    int endPage = -1;
    qreal least = std::numeric_limits<qreal>::max();
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() != row || cell.column() != column || cell.rowSpan() != 1)
            continue;
        const int page = lastPageOf(pages.place({nullptr, document->findBlock(cell.lastPosition()), row}), pageHeight);
        const qreal padding =
            cellPadding(cell.format().toTableCellFormat(), QTextFormat::TableCellTopPadding, tablePadding);
        if (page > endPage || (page == endPage && padding < least)) {
            end = cell;
            endPage = page;
            least = padding;
        }
    }
    return document->findBlock(end.lastPosition());
}

// Whether all that the body shows above a row on the page it starts on is
// blank rows of its table: at least one of them lies there, no row above it
// there shows text, and, when the table starts on that page, nothing above
// the table does. Only the rows on that page are read.
bool onlyBlankRowsAbove(QTextTable* table, const QVector<const TableChild*>& rowStarts, int r, int rowTop,
                        const TablePages& pages, qreal pageHeight)
{
    bool blankRows = false;
    for (int k = r - 1; k >= 0; --k) {
        const TableChild* first = rowStarts.at(k);
        const TableChild* end = rowStarts.at(k + 1);
        if (lastPageOf(pages.rowPlace(first, end), pageHeight) < rowTop)
            return blankRows;
        for (const TableChild* child = first; child != end; ++child) {
            if (child->frame || !blank(child->block))
                return false;
        }
        blankRows = true;
    }
    QTextDocument* document = table->document();
    return blankRows
           && !textAbove(document->documentLayout(), document->findBlock(table->firstPosition()),
                         rowTop * pageHeight, pageHeight);
}

// The walk over a table's rows from top to bottom; the debug lines of the
// breaks it placed. The page the table's content has reached: a row that
// runs over a page end is where the boundary falls, whether one of its
// blocks runs over it or its cells lie on two pages; a row that lies whole on
// a later page shows where the layout already moved it, which needs a break
// only in the first three rows. A boundary in the first three rows moves the
// table to a new page; once it starts one, a row that still runs over a page
// end starts a page of its own, as later rows do. A heading goes with its
// table, and goes to it where it ends a page while the table starts the
// next. What starts its page already is not moved, and a break that would
// leave its row running over a page end all the same is taken back, unless
// the row, taller than a page, then ends on the page it ended on before: it
// then starts a page and is cut as few times as its height needs, but not
// where only blank rows of the table lie above it on its page, which would
// then show nothing of the body. Otherwise
// a row taller than a page is split where the page it starts on ends.
QVector<QByteArray> placeTableBreaks(QTextTable* table, const QVector<TableChild>& children, qreal pageHeight,
                                     TablePages& pages)
{
    QVector<QByteArray> lines;
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // Where the children of each row begin, and the end.
    QVector<const TableChild*> rowStarts;
    for (const TableChild* child = children.cbegin(); child != children.cend(); ++child) {
        if (child == children.cbegin() || child->row != (child - 1)->row)
            rowStarts.append(child);
    }
    rowStarts.append(children.cend());
    const auto tablePlace = [&] { return pages.tablePlace(rowStarts.at(0), rowStarts.at(1)); };
    const auto whole = [&](const TableChild* first, const TableChild* end) {
        const QRectF place = pages.rowPlace(first, end);
        return int(place.top() / pageHeight) == lastPageOf(place, pageHeight);
    };

    const QRectF box = tablePlace();
    const int topPage = int(box.top() / pageHeight);
    const QTextBlock heading = headingOf(table);
    const qreal headingTop = heading.isValid() ? linesPlace(layout, heading).top() : box.top();
    const int headingPage = int(headingTop / pageHeight);
    if (headingPage == topPage && topPage == int((box.top() + box.height()) / pageHeight))
        return lines;
    const QTextBlock before = blockBefore(table);
    const int headerRows = table->format().headerRowCount();
    // Whether the table stays where it starts.
    bool settled = !textAbove(layout, heading.isValid() ? heading : document->findBlock(table->firstPosition()),
                              headingTop, pageHeight);
    const auto moveWhole = [&](bool byTableFormat) {
        if (heading.isValid())
            pages.breakBefore(heading);
        else if (byTableFormat || breakIgnored(before, table))
            pages.breakBeforeTable();
        else
            pages.breakAfter(before);
    };
    if (!settled && headingPage < topPage) {
        lines.append("move heading to its table");
        settled = true;
        pages.breakBefore(heading);
        if (int(tablePlace().top() / pageHeight) != headingPage + 1) {
            lines.append("heading stays: its table starts a page later");
            pages.takeBack();
        }
    } else if (!settled && ((topPage + 1) * pageHeight - box.top()) * 100 / pageHeight < 10) {
        moveWhole(true);
        settled = true;
    }

    int page = int(tablePlace().top() / pageHeight);
    for (int r = 0; r + 1 < rowStarts.size(); ++r) {
        const TableChild* first = rowStarts.at(r);
        const TableChild* end = rowStarts.at(r + 1);
        const int row = first->row;
        QRectF place = pages.rowPlace(first, end);
        const int rowTop = int(place.top() / pageHeight);
        if (lastPageOf(place, pageHeight) <= page)
            continue;
        const bool rowMoved = rowTop > page && rowTop == lastPageOf(place, pageHeight);
        const bool moveTable = row <= 2 && !settled;
        // Where the row ends as it stands: a row taller than a page that
        // starts on the next page instead, ending on the same page, is cut
        // once less.
        const int rowEndPage = lastPageOf(place, pageHeight);
        const auto endsNoLater = [&] { return lastPageOf(pages.rowPlace(first, end), pageHeight) <= rowEndPage; };
        page = rowTop;
        if (!rowMoved || moveTable) {
            // The child where the boundary falls: the first that runs over it
            // or lies beyond it.
            const TableChild* at = first;
            while (at + 1 != end && lastPageOf(pages.place(*at), pageHeight) <= rowTop)
                ++at;
            const QRectF atPlace = pages.place(*at);
            if (at->frame)
                lines.append("is a frame");
            lines.append(breakLine(atPlace, pageHeight, int(atPlace.top() / pageHeight), row));
            bool kept = false;  // the row whole on a page by a break
            if (moveTable) {
                lines.append("insert pagebreak before table");
                settled = true;
                moveWhole(false);
                kept = whole(first, end);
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
                const bool belowBlankRows = onlyBlankRowsAbove(table, rowStarts, r, rowTop, pages, pageHeight);
                lines.append("add pagebreak to block");
                pages.breakAfter(rowEnd(table, row - 1, pages, pageHeight));
                if (!whole(first, end)) {
                    if (endsNoLater() && belowBlankRows) {
                        lines.append("row taller than a page: stays below blank rows that start its page");
                        pages.takeBack();
                    } else if (endsNoLater()) {
                        lines.append("row taller than a page: starts a page");
                    } else {
                        lines.append("row taller than a page: no break");
                        pages.takeBack();
                    }
                }
            }
            place = pages.rowPlace(first, end);
        }
        page = std::max(page, lastPageOf(place, pageHeight));
    }
    return lines;
}

// Counts what a painter draws on it.
class DrawnCount : public QPaintDevice
{
public:
    DrawnCount() : engine(this) {}

    int drawn = 0;

    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1 << 24;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(DrawnCount* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner(owner) {}

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++owner->drawn; }
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { ++owner->drawn; }
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override { ++owner->drawn; }
        void drawTextItem(const QPointF&, const QTextItem&) override { ++owner->drawn; }
        void drawPath(const QPainterPath&) override { ++owner->drawn; }
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++owner->drawn; }
        void drawRects(const QRectF*, int) override { ++owner->drawn; }
        void drawLines(const QLineF*, int) override { ++owner->drawn; }
        void drawEllipse(const QRectF&) override { ++owner->drawn; }
        void drawPoints(const QPointF*, int) override { ++owner->drawn; }
        Type type() const override { return QPaintEngine::User; }

    private:
        DrawnCount* owner;
    };

    mutable Engine engine;
};

// A length of a format as the layout takes it: in 64ths, cut toward zero.
qreal fixedLength(qreal value)
{
    return qreal(qint64(value * 64)) / 64;
}

// The page of a position as the layout divides: rounded to the nearest 64th.
int fixedPage(qreal y, qreal pageHeight)
{
    const qint64 fixedY = qint64(y * 64);
    const qint64 fixedHeight = qint64(pageHeight * 64);
    return int(((fixedY * 64 + fixedHeight / 2) / fixedHeight) >> 6);
}

// Draws, on the pages of a long body, the paragraphs the document's own
// drawing leaves out because they lie too far down for the text layout
// (textReach): each from near the top of its page, where the document's
// drawing would have put it. A paragraph within a unit of that place is
// asked of the toolkit itself: drawn as the document's drawing draws it, on
// a device that counts what it gets. The header rows a table repeats at the
// top of each page it reaches are drawn as the document's drawing places
// them. The windows are asked for from the top of the body down; the
// paragraphs and rows above the window are passed over once.
class FarText
{
public:
    FarText(QTextDocument* body, qreal pageHeight)
        : body(body), layout(body->documentLayout()), pageHeight(pageHeight), first(body->rootFrame()->begin())
    {
        const QTextFrameFormat root = body->rootFrame()->frameFormat();
        rootClip = layout->frameBoundingRect(body->rootFrame())
                       .adjusted(fixedLength(root.leftMargin()), 0, -fixedLength(root.rightMargin()), 0);
        rootTop = fixedLength(root.topMargin()) + fixedLength(root.border()) + fixedLength(root.padding());
        pen = QPen(QPalette().color(QPalette::Text));
        counter.begin(&counted);
        counter.setPen(pen);
    }

    // The painter's origin is the top of the window on the page.
    void draw(QPainter* painter, const QRectF& window)
    {
        target = painter;
        this->window = window;
        clip = window & rootClip;
        painter->save();
        painter->setClipRect(QRectF(0, 0, window.width(), window.height()));
        painter->setPen(pen);
        while (!first.atEnd() && bottomOf(first) < window.top()) {
            ++first;
            firstRow = 0;
        }
        for (QTextFrame::iterator it = first; !it.atEnd(); ++it) {
            if (QTextFrame* frame = it.currentFrame()) {
                if (layout->frameBoundingRect(frame).top() > window.bottom())
                    break;
                int row = 0;
                if (auto* table = qobject_cast<QTextTable*>(frame))
                    drawTable(table, it == first ? firstRow : row);
                else
                    drawBlocks(frame->firstPosition(), frame->lastPosition(), 0);
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (block.isVisible() && layout->blockBoundingRect(block).top() > window.bottom())
                break;
            drawBlock(block, 0);
        }
        painter->restore();
    }

private:
    qreal bottomOf(const QTextFrame::iterator& it) const
    {
        if (QTextFrame* frame = it.currentFrame())
            return layout->frameBoundingRect(frame).bottom();
        return layout->blockBoundingRect(it.currentBlock()).bottom();
    }

    // The paragraph drawn where the toolkit did not draw it, shift below
    // the place the document's drawing gives it.
    void drawBlock(const QTextBlock& block, qreal shift)
    {
        if (!block.isVisible())
            return;
        const QRectF box = layout->blockBoundingRect(block);
        const qreal origin = box.top() + shift;
        if (origin < textReach - 1 || box.bottom() + shift < window.top() || origin > window.bottom())
            return;
        QTextLayout* lines = block.layout();
        const QPointF offset = box.topLeft() - lines->position() + QPointF(0, shift);
        if (origin <= textReach + 1) {
            counted.drawn = 0;
            lines->draw(&counter, offset, {}, clip);
            if (counted.drawn > 0)
                return;
        }
        lines->draw(target, offset - QPointF(0, window.top()), {}, clip.translated(0, -window.top()));
    }

    void drawBlocks(int from, int to, qreal shift)
    {
        for (QTextBlock block = body->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
            drawBlock(block, shift);
    }

    // The rows from row on down to the window's end; the rows that end
    // above the window are passed over for good where row is the walk's.
    void drawTable(QTextTable* table, int& row)
    {
        bool allAbove = true;  // every row so far ends above the window
        for (int r = row; r < table->rows(); ++r) {
            qreal top = std::numeric_limits<qreal>::max();
            qreal bottom = std::numeric_limits<qreal>::lowest();
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(r, column);
                if (cell.row() != r || cell.column() != column)
                    continue;
                for (QTextBlock block = body->findBlock(cell.firstPosition());
                     block.isValid() && block.position() <= cell.lastPosition(); block = block.next()) {
                    if (!block.isVisible())
                        continue;
                    const QRectF box = layout->blockBoundingRect(block);
                    top = std::min(top, box.top());
                    bottom = std::max(bottom, box.bottom());
                }
            }
            if (top > window.bottom())
                break;
            if (bottom < window.top()) {
                if (allAbove)
                    row = r + 1;
                continue;
            }
            allAbove = false;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(r, column);
                if (cell.row() == r && cell.column() == column)
                    drawBlocks(cell.firstPosition(), cell.lastPosition(), 0);
            }
        }
        drawHeaderRows(table);
    }

    // The header rows, where the document's drawing repeats them at the top
    // of the window's page: on every page after the one the table starts on
    // up to the one it ends on, the first row at the page's top below the
    // margins of the root frame and the table, its spacing and border.
    void drawHeaderRows(QTextTable* table)
    {
        const int headerRows = std::min(table->format().headerRowCount(), table->rows() - 1);
        if (headerRows <= 0)
            return;
        const QRectF box = layout->frameBoundingRect(table);
        const int page = int(window.top() / pageHeight);
        if (page <= fixedPage(box.top(), pageHeight) || page > fixedPage(box.top() + box.height(), pageHeight))
            return;
        const QTextTableFormat format = table->format();
        const qreal border = fixedLength(format.border());
        const qreal pageTop = page * pageHeight + rootTop + fixedLength(format.topMargin()) + border
                              + fixedLength(format.padding()) + fixedLength(format.cellSpacing()) + border;
        const qreal shift = pageTop - firstRowTop(table);
        for (int r = 0; r < headerRows; ++r) {
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(r, column);
                if (cell.row() == r && cell.column() == column)
                    drawBlocks(cell.firstPosition(), cell.lastPosition(), shift);
            }
        }
    }

    // Where the document's drawing puts the table's first row: the highest
    // of its cells without their padding and their place in their row (a
    // cell aligned at the top, or the tallest, stands at the row's top).
    qreal firstRowTop(QTextTable* table)
    {
        if (table == rowTopOf)
            return rowTop;
        const qreal tablePadding = fixedLength(table->format().cellPadding());
        rowTop = std::numeric_limits<qreal>::max();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(0, column);
            if (cell.row() != 0 || cell.column() != column)
                continue;
            const QTextBlock block = body->findBlock(cell.firstPosition());
            const QTextCharFormat format = cell.format();
            const qreal padding = format.hasProperty(QTextFormat::TableCellTopPadding)
                                      ? fixedLength(format.doubleProperty(QTextFormat::TableCellTopPadding))
                                      : tablePadding;
            rowTop = std::min(rowTop, layout->blockBoundingRect(block).top() - block.layout()->position().y() - padding);
        }
        rowTopOf = table;
        return rowTop;
    }

    QTextDocument* body;
    QAbstractTextDocumentLayout* layout;
    qreal pageHeight;
    QRectF rootClip;   // as the document's drawing clips a paragraph
    qreal rootTop = 0; // the root frame's margin, border and padding
    QPen pen;
    DrawnCount counted;
    QPainter counter;
    QTextFrame::iterator first;  // the first child of the root frame that reaches the window
    int firstRow = 0;            // of the table first is, the first row that reaches the window
    QTextTable* rowTopOf = nullptr;
    qreal rowTop = 0;
    // The window drawn now.
    QPainter* target = nullptr;
    QRectF window;
    QRectF clip;
};

} // namespace

JorvDocPrinter::JorvDocPrinter() = default;

JorvDocPrinter::~JorvDocPrinter() = default;

void JorvDocPrinter::releaseDocuments()
{
    bodyCopy.reset();
    headerCopy.reset();
    footerDocument.reset();
    imageChanges.clear();
}

void JorvDocPrinter::print(QPagedPaintDevice* device, QTextDocument* body, QTextDocument* header,
                           const QString& footerText)
{
    releaseDocuments();
    if (!body || !device)
        return;

    const qreal resolution = device->logicalDpiX();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        scale = resolution / screen->logicalDotsPerInchX();
        qDebug() << "scale:" << scale << "resolutions: " << screen->logicalDotsPerInchX() << resolution;
    } else {
        scale = 1.0;
        qWarning("JorvDocPrinter: no screen to measure, printing unscaled");
    }

    const QPageLayout layout = device->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paintable = layout.paintRect(QPageLayout::Point);
    const qreal left = std::max(minimumMargin, paintable.left() - full.left());
    const qreal top = std::max(minimumMargin, paintable.top() - full.top());
    const qreal right = std::max(minimumMargin, full.right() - paintable.right());
    const qreal bottom = std::max(minimumMargin, full.bottom() - paintable.bottom());
    contentLeft = int((left - paintable.left()) / 72 * resolution);
    contentTop = int((top - paintable.top()) / 72 * resolution);
    contentRight = contentLeft + int((full.width() - left - right) / 72 * resolution) - 1;
    contentBottom = contentTop + int((full.height() - top - bottom) / 72 * resolution) - 1;

    scalingPass = true;
    bodyCopy.reset(body->clone());
    bodyCopy->setBaseUrl(body->baseUrl());
    scaleDocument(bodyCopy.get());
    if (header && !header->isEmpty()) {
        headerCopy.reset(header->clone());
        headerCopy->setBaseUrl(header->baseUrl());
        scaleDocument(headerCopy.get());
    }

    QString middle = footerText;
    if (middle.isEmpty())
        middle = bodyCopy->metaInformation(QTextDocument::DocumentTitle).toHtmlEscaped();
    else
        middle.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const QString footer = QStringLiteral("<table width=\"100%\" boder=\"0\"><tr><td width=\"9%\" valign=\"bottom\" "
                                          "style=\"white-space:nowrap\">")
                           + dateText(currentDay())
                           + QStringLiteral("</td><td align=\"center\" valign=\"bottom\">") + middle
                           + QStringLiteral("</td><td width=\"7%\"></td></tr></table>");
    footerDocument = std::make_unique<QTextDocument>();
    footerDocument->setUndoRedoEnabled(false);
    QFont footerFont = footerDocument->defaultFont();
    footerFont.setPointSize(8);
    footerDocument->setDefaultFont(footerFont);
    footerDocument->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none}"));
    footerDocument->setHtml(footer);
    scaleDocument(footerDocument.get());

    int firstPage = 0;
    int lastPage = 0;
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        switch (printer->printRange()) {
        case QPrinter::AllPages:
            break;
        case QPrinter::PageRange:
            firstPage = printer->fromPage();
            lastPage = printer->toPage();
            break;
        default:  // a selection or the current page: nothing to print
            releaseDocuments();
            return;
        }
    }
    paintPages(device, firstPage, lastPage);
    releaseDocuments();
}

// The scaling pass over one copy, as one edit; the image sizes are set once
// the walk is done.
void JorvDocPrinter::scaleDocument(QTextDocument* doc)
{
    doc->setUndoRedoEnabled(false);
    imageChanges.clear();
    imageSearchFrom = 0;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    JorvDocWriter::write(QStringLiteral("dummy"), doc);
    for (const ImageChange& change : qAsConst(imageChanges)) {
        QTextCursor cursor(doc);
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    imageChanges.clear();
    edit.endEditBlock();
}

// The documents are laid out first, so that a body too long to print is
// refused before any page is made.
void JorvDocPrinter::paintPages(QPagedPaintDevice* device, int firstPage, int lastPage)
{
    const int contentWidth = contentRight - contentLeft + 1;
    const int contentHeight = contentBottom - contentTop + 1;
    int bodyHeight = contentHeight;

    int headerWidth = 0;
    int headerHeight = 0;
    if (headerCopy) {
        headerCopy->setPageSize(QSizeF(contentWidth, contentHeight));
        const QSizeF size = headerCopy->size();
        headerWidth = qRound(size.width());
        headerHeight = qRound(size.height());
        // A header that leaves the body less than a quarter of the page would
        // leave no room to print anything: this job goes without it.
        if (contentHeight - headerHeight < contentHeight / 4) {
            qWarning("JorvDocPrinter: the page header (%d of %d pixels) leaves no room for the body; "
                     "printed without the header", headerHeight, contentHeight);
            headerCopy.reset();
            headerHeight = 0;
        } else {
            bodyHeight -= headerHeight;
        }
    }

    footerDocument->setPageSize(QSizeF(contentWidth, bodyHeight));
    const QSizeF footerSize = footerDocument->size();
    const QRectF footerRect(0, 0, qRound(footerSize.width()), qRound(footerSize.height()));
    bodyHeight -= qRound(footerSize.height());
    if (bodyHeight < 1) {
        qWarning("JorvDocPrinter: the footer leaves no room for the body; nothing printed");
        return;
    }

    TableColumns::fitToPage(bodyCopy.get(), contentWidth);
    bodyCopy->setPageSize(QSizeF(contentWidth, bodyHeight));
    scalingPass = false;
    tablesPlaced = tablesNotModelled = tablesNotAsModelled = 0;
    cellsAligned = hasAlignedCells(bodyCopy.get());
    JorvDocWriter::write(QString(), bodyCopy.get());
    logPlacedOneAtATime();
    if (!withinReach(bodyHeight)) {
        refuseTooLong(device, bodyHeight);
        return;
    }
    // The pages end with the last that shows something of the body.
    const QSizeF bodySize = bodyCopy->size();
    const int pageCount = pagesShowingBody(bodyCopy.get(), bodyHeight);
    const QRectF bodyArea(0, 0, bodySize.width(), std::min(bodySize.height(), qreal(pageCount) * bodyHeight));

    QPainter painter;
    if (!painter.begin(device)) {
        qWarning("JorvDocPrinter: the device cannot be painted on");
        return;
    }
    std::unique_ptr<FarText> farText;
    QRectF window(0, 0, contentWidth, bodyHeight);
    for (int n = 1; window.intersects(bodyArea); ++n) {
        const bool printed = (firstPage == 0 || n >= firstPage) && (lastPage == 0 || n <= lastPage);
        painter.resetTransform();
        painter.translate(contentLeft, contentTop);
        if (headerCopy) {
            if (printed)
                headerCopy->drawContents(&painter, QRectF(0, 0, headerWidth, headerHeight));
            painter.translate(0, headerHeight);
        }
        painter.translate(0, bodyHeight);
        if (printed) {
            footerDocument->drawContents(&painter, footerRect);
            painter.drawText(footerRect, Qt::AlignRight | Qt::AlignBottom,
                             QStringLiteral("%1 / %2").arg(n).arg(pageCount));
        }
        painter.translate(0, -bodyHeight);
        if (printed) {
            painter.save();
            painter.translate(0, -window.top());
            bodyCopy->drawContents(&painter, window);
            painter.restore();
            if (window.bottom() >= textReach - 1) {
                if (!farText)
                    farText = std::make_unique<FarText>(bodyCopy.get(), bodyHeight);
                farText->draw(&painter, window);
            }
        }
        window.translate(0, bodyHeight);
        if (printed && (lastPage == 0 || n < lastPage) && window.intersects(bodyArea))
            device->newPage();
    }
    farText.reset();
    painter.end();
}

// Whether the body lies within what the layout can place: no table of it
// found past that, and its end a page above it. Past it, the layout's
// numbers run over and what it says of places is no more to be trusted.
bool JorvDocPrinter::withinReach(qreal bodyHeight)
{
    const qreal reach = layoutReach - bodyHeight;
    if (beyondReach)
        return false;
    // Numbers that ran over lie far above what goes before them: the tops
    // of the body's own flow go down as far as it reaches, but for a
    // paragraph the layout hides beside the end of a table above it. The
    // body is laid out only as far as it is read: no further than its first
    // part past reach.
    QAbstractTextDocumentLayout* layout = bodyCopy->documentLayout();
    qreal top = 0;
    for (QTextFrame::iterator it = bodyCopy->rootFrame()->begin(); !it.atEnd(); ++it) {
        // A frame's from its first paragraph to its last: its own rectangle
        // would have the whole body laid out first.
        QTextFrame* frame = it.currentFrame();
        const QRectF box = frame ? layout->blockBoundingRect(bodyCopy->findBlock(frame->firstPosition()))
                                       .united(layout->blockBoundingRect(bodyCopy->findBlock(frame->lastPosition())))
                                 : layout->blockBoundingRect(it.currentBlock());
        if (box.isNull())
            continue;
        if (box.top() < top - bodyHeight || box.bottom() > reach)
            return false;
        top = std::max(top, box.top());
    }
    const qreal height = bodyCopy->size().height();
    return height >= reached && height >= top && height <= reach;
}

// The user is told why nothing was printed.
void JorvDocPrinter::refuseTooLong(QPagedPaintDevice* device, int bodyHeight) const
{
    const QString name = documentName(bodyCopy.get());
    const int pages = int((layoutReach - bodyHeight) / bodyHeight);
    qWarning("JorvDocPrinter: \"%s\" is longer than %d pages of %d pixels, more than the layout can place; "
             "nothing printed", qPrintable(name), pages, bodyHeight);
    UserPrompt prompt;
    prompt.title = QCoreApplication::translate("JorvDocPrinter", "Drucken");
    prompt.text = QCoreApplication::translate("JorvDocPrinter",
                                              "Das Dokument <b>%1</b> ist zu lang, um es mit %2 dpi zu drucken: Es "
                                              "füllte mehr als %3 Seiten dieser Größe, und so lange "
                                              "Dokumente kann der Druck nicht setzen.<br><br>Es wurde nichts "
                                              "gedruckt. Drucken Sie das Dokument in Teilen oder mit geringerer "
                                              "Auflösung.")
                      .arg(name.toHtmlEscaped())
                      .arg(device->logicalDpiY())
                      .arg(pages);
    prompt.icon = QMessageBox::Warning;
    askUser(prompt);
}

// ---- hooks -----------------------------------------------------------------

bool JorvDocPrinter::begin()
{
    if (!scalingPass) {
        forcedFrom = 0;
        reached = 0;
        beyondReach = false;
        return true;
    }
    QFont font = document->defaultFont();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
        document->setDefaultFont(font);
    }
    document->setIndentWidth(document->indentWidth() * scale);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(QTextFormat::BlockBottomMargin) || format.bottomMargin() != 0) {
            format.setBottomMargin(0);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    return true;
}

void JorvDocPrinter::frameBegin(QTextFrame* frame)
{
    if (!scalingPass)
        return;
    QTextFrameFormat format = frame->frameFormat();
    if (format.width().type() == QTextLength::FixedLength)
        format.setWidth(QTextLength(QTextLength::FixedLength, format.width().rawValue() * scale));
    if (format.height().type() == QTextLength::FixedLength)
        format.setHeight(QTextLength(QTextLength::FixedLength, format.height().rawValue() * scale));
    format.setBorder(format.border() * scale / 3);
    format.setLeftMargin(format.leftMargin() * scale);
    format.setRightMargin(format.rightMargin() * scale);
    format.setTopMargin(format.topMargin() * scale);
    format.setBottomMargin(format.bottomMargin() * scale);
    format.setPadding(format.padding() * scale);
    frame->setFrameFormat(format);
}

bool JorvDocPrinter::end()
{
    if (!scalingPass && !beyondReach && document->pageSize().height() > 0)
        forcedBreaksUntil(document->characterCount());
    return true;
}

// The tables of the body's own flow are placed from the top down, each with
// the forced breaks above it; once one lies past what the layout can place,
// nothing more is, the print is refused.
void JorvDocPrinter::tableBegin(QTextTable* table)
{
    if (!scalingPass) {
        if (beyondReach || document->pageSize().height() <= 0)
            return;
        const bool ownFlow = table->parentFrame() == document->rootFrame();
        if (ownFlow) {
            forcedBreaksUntil(table->firstPosition());
            if (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                noEmptyPageBefore(QTextBlock(), table);
            forcedFrom = table->lastPosition() + 1;
            const qreal top = document->documentLayout()->blockBoundingRect(document->findBlock(table->firstPosition())).top();
            beyondReach = !(top >= reached && top <= layoutReach);
            if (beyondReach)
                return;
            reached = top;
        }
        if (cellsAligned && table->rows() > 0)
            alignCellsInPlace(table);
        placePageBreaks(table);
        if (ownFlow)
            paragraphAfterTableOnNextPage(table);
        return;
    }
    QTextTableFormat format = table->format();
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(QBrush(QColor(QStringLiteral("black")), Qt::SolidPattern));
    format.setCellPadding(format.cellPadding() * scale);
    table->setFormat(format);
    frameBegin(table);
}

void JorvDocPrinter::image(const QTextImageFormat& format)
{
    if (!scalingPass)
        return;
    QTextImageFormat scaled = format;
    QString name = format.name();
    const QUrl base = document->baseUrl();
    if (base.isLocalFile() && QFileInfo(name).isRelative()) {
        const QString folder = QFileInfo(base.toLocalFile()).absoluteDir().canonicalPath();
        if (!folder.isEmpty()) {
            name = folder + QLatin1Char('/') + name;
            scaled.setName(name);
        }
    }

    qreal width = format.width();
    qreal height = format.height();
    if (width <= 0 || height <= 0) {
        const QImage picture(name);
        if (!picture.isNull()) {
            qDebug("height: %f / %d  width: %f / %d", height, picture.height(), width, picture.width());
            qreal factor = scale;
            if (height > 0)
                factor /= picture.height() / height;
            else if (width > 0)
                factor /= picture.width() / width;
            height = picture.height() * factor;
            width = picture.width() * factor;
        }
    } else {
        width *= scale;
        height *= scale;
    }
    const qreal contentHeight = contentBottom - contentTop + 1;
    const qreal contentWidth = contentRight - contentLeft + 1;
    if (height > contentHeight || width > contentWidth) {
        const qreal fit = std::min(contentHeight / height, contentWidth / width);
        width *= fit;
        height *= fit;
    }
    if (width > 0)
        scaled.setWidth(width);
    if (height > 0)
        scaled.setHeight(height);

    // The walk hands over the format only: the image is the next fragment of
    // this format from where the last one was found.
    for (QTextBlock block = document->findBlock(imageSearchFrom); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() < imageSearchFrom || fragment.charFormat() != format)
                continue;
            imageChanges.append({fragment.position(), fragment.length(), scaled});
            imageSearchFrom = fragment.position() + fragment.length();
            return;
        }
    }
}

// Tables start on a new page rather than in the last tenth of one or with
// fewer than three rows on it, with their heading; a longer table breaks at
// the start of a row, so that no row is cut across two pages unless it is
// taller than a page. Each break moves what follows it, so the walk that
// places them reads where the table's children lie anew after each one.
// Laying a long table out anew costs as much as the whole table, and each
// time the layout also runs on into the tables after it. So the walk runs on
// a model of how the document's layout pages the table (PagedTable), when
// the model puts every block where the layout does; its breaks are then set
// in one edit, and the layout they give is checked against the model once
// more. Where the model does not hold, the breaks are set one at a time in
// the document itself.
void JorvDocPrinter::placePageBreaks(QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    if (pageHeight <= 0 || table->rows() == 0)
        return;
    ++tablesPlaced;
    QVector<TableChild> children;
    for (QTextFrame::iterator it = table->begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        children.append({frame, block, table->cellAt(frame ? frame->firstPosition() : block.position()).row()});
    }
    if (children.isEmpty())
        return;
    // Laid out as far as the table's end.
    layout->blockBoundingRect(document->findBlock(table->lastPosition()));

    PagedTable model;
    if (model.read(table) && model.matches(layout)) {
        ModelledPages pages(table, model);
        const QVector<QByteArray> lines = placeTableBreaks(table, children, pageHeight, pages);
        pages.setInDocument();
        if (!pages.edited() || modelledBreaksStand(table, model.matches(layout))) {
            for (const QByteArray& line : lines)
                qDebug("%s", line.constData());
            return;
        }
        pages.restore();
        ++tablesNotAsModelled;
    } else {
        ++tablesNotModelled;
    }
    LaidOutPages pages(table);
    for (const QByteArray& line : placeTableBreaks(table, children, pageHeight, pages))
        qDebug("%s", line.constData());
}

void JorvDocPrinter::forcedBreaksUntil(int until)
{
    QTextFrame* root = document->rootFrame();
    for (QTextBlock block = document->findBlock(forcedFrom); block.isValid() && block.position() < until;
         block = block.next()) {
        if ((block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            && document->frameAt(block.position()) == root)
            noEmptyPageBefore(block, nullptr);
    }
    forcedFrom = std::max(forcedFrom, until);
}

// A paragraph or table the body makes start a page (the start list between
// two areas: "</table><br>" and a paragraph with a page break before it; the
// cup standings between two sheets: "</table><br><br>" and the break; the
// medal document), placed right after a page end or after blank paragraphs
// that fall onto the next page, would leave a page that holds nothing of the
// body. Those blank paragraphs, lying past the last page that shows
// something, are left out of the print; where the break still skips a page
// (the table before it reaches onto that page with its bottom border only),
// the break is left out too: what it moves starts that page as it is.
void JorvDocPrinter::noEmptyPageBefore(const QTextBlock& forced, QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    const auto startPage = [&] {
        if (!table)
            return int(linesPlace(layout, forced).top() / pageHeight);
        qreal top = std::numeric_limits<qreal>::max();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(0, column);
            if (cell.row() == 0 && cell.column() == column)
                top = std::min(top, linesPlace(layout, document->findBlock(cell.firstPosition())).top());
        }
        return int(top / pageHeight);
    };
    // The last page that shows something before the break, and the blank
    // paragraphs after it, the lowest first.
    int shown = -1;
    QVector<QTextBlock> blanks;
    for (QTextBlock above = table ? blockBefore(table) : forced.previous(); above.isValid(); above = above.previous()) {
        if (QTextTable* before = rootTableOf(above)) {
            shown = lastPageOfTable(before, pageHeight);
            break;
        }
        if (!above.isVisible())
            continue;
        if (!blank(above) || document->frameAt(above.position()) != document->rootFrame()) {
            shown = lastPageOf(linesPlace(layout, above), pageHeight);
            break;
        }
        blanks.append(above);
    }
    if (startPage() <= shown + 1)
        return;
    QVector<QTextBlock> past;
    for (const QTextBlock& blankBlock : qAsConst(blanks)) {
        if (lastPageOf(linesPlace(layout, blankBlock), pageHeight) > shown)
            past.append(blankBlock);
    }
    if (!past.isEmpty()) {
        qDebug("blank paragraphs before a forced break left out");
        BreakEdit edit(document, past.constLast().position());
        for (QTextBlock block : qAsConst(past))
            block.setVisible(false);
    }
    if (startPage() <= shown + 1)
        return;
    qDebug("forced break left out: the page starts there already");
    if (table) {
        BreakEdit edit(document, table->firstPosition() - 1);
        QTextTableFormat format = table->format();
        format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        table->setFormat(format);
    } else {
        BreakEdit edit(document, forced.position());
        QTextBlockFormat format = forced.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(forced).setBlockFormat(format);
    }
}

// The layout takes a place in the last 128th of a page for the next page
// (it divides rounding to the nearest 64th). After a table that ends there,
// it lays the next paragraph out as if on the next page, where the table
// ends: its first line across the page end, cut by it (a heading half at
// the foot of one page, half at the top of the next), which the layout
// never does otherwise. That paragraph gets the top margin that starts it on
// the next page below the root frame's margin, where the page end would have
// moved it. The paragraph the layout hides at the table's end is passed
// over; one that starts with a line break after the table the layout moves
// up beside the table's end, and it is left as it is, as is a line taller
// than a page, which runs over a page end wherever it stands. Only the
// places up to that paragraph are read: the layout goes no further.
void JorvDocPrinter::paragraphAfterTableOnNextPage(QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    QTextBlock next = document->findBlock(table->lastPosition() + 1);
    while (next.isValid() && (!next.isVisible() || (next.length() == 1 && next.position() == table->lastPosition() + 1)))
        next = next.next();
    if (!next.isValid() || document->frameAt(next.position()) != document->rootFrame()
        || (next.position() == table->lastPosition() + 1 && next.text().startsWith(QChar(QChar::LineSeparator))))
        return;
    const QRectF place = linesPlace(layout, next);
    if (next.layout()->lineCount() == 0)
        return;
    const int page = int(place.top() / pageHeight);
    const qreal lineHeight = next.layout()->lineAt(0).height();
    if (lineHeight >= pageHeight || lastPageOf(QRectF(place.topLeft(), QSizeF(0, lineHeight)), pageHeight) == page)
        return;
    const QTextFrameFormat root = document->rootFrame()->frameFormat();
    const qreal rootTop = fixedLength(root.topMargin()) + fixedLength(root.border()) + fixedLength(root.padding());
    QTextBlockFormat format = next.blockFormat();
    qDebug("paragraph after a table ending at the foot of a page moved to the next page");
    format.setTopMargin(format.topMargin() + (page + 1) * pageHeight + rootTop - place.top());
    BreakEdit edit(document, next.position());
    QTextCursor(next).setBlockFormat(format);
}

bool JorvDocPrinter::modelledBreaksStand(QTextTable*, bool laidOutAsModelled)
{
    return laidOutAsModelled;
}

// Placing the breaks one at a time takes some ten times as long: the log
// says which print did so, and why.
void JorvDocPrinter::logPlacedOneAtATime() const
{
    if (tablesNotModelled + tablesNotAsModelled == 0)
        return;
    qInfo("JorvDocPrinter: page breaks of %d of %d tables of \"%s\" placed one at a time, which takes longer: "
          "%d tables not modelled (cells spanning rows, tables or frames in cells, or laid out otherwise "
          "than their model before any break), %d laid out otherwise than modelled after their breaks",
          tablesNotModelled + tablesNotAsModelled, tablesPlaced, qPrintable(documentName(bodyCopy.get())),
          tablesNotModelled, tablesNotAsModelled);
}
