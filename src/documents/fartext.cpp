/*
 * Draws, window by window, the text of a long body that the toolkit's own drawing leaves out.
 * draw() walks the root frame's children from a remembered one and hands paragraphs to drawBlock()
 * and tables to drawTable(), which also places repeated header rows. The remembered child and row
 * only move down, so windows have to be asked for from the top of the body to its end. Places stay
 * in document coordinates until drawBlock() moves them into the window. The body is not owned and
 * has to stay unchanged meanwhile, since an iterator into it and a measured row top are kept.
 */
#include "fartext.h"

#include "pagedlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <climits>
#include <limits>

using PagedLayout::fixedLength;

namespace {

// The page of a position as the layout divides: rounded to the nearest 64th.
int fixedPage(qreal y, qreal pageHeight)
{
    // 64 bits are needed: near reach, y * 64 is about 537 million, and the further factor of 64
    // below would overflow an int.
    const qint64 fixedY = qint64(y * 64);
    const qint64 fixedHeight = qint64(pageHeight * 64);
    // With a page height of 1000, y = 990 gives 4087040 / 64000 = 63, page 0, but y = 999 gives
    // 4123904 / 64000 = 64, page 1: the last 128th of a page already counts as the next one.
    return int(((fixedY * 64 + fixedHeight / 2) / fixedHeight) >> 6);
}

} // namespace

// Counts what a painter draws on it.
class FarText::Count : public QPaintDevice
{
public:
    Count() : engine(this) {}

    // Counts calls, not shapes; drawBlock() sets it to 0 before each trial and asks only whether
    // it is above 0 afterwards.
    int drawn = 0;

    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            // 16777216 units, about twice reach, so that a paragraph tried near reach still lies
            // on the device.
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
        explicit Engine(Count* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner(owner) {}

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // Pens, clips and transforms are of no interest here: only whether a drawing call arrives
        // counts.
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
        Count* owner;
    };

    // Mutable because paintEngine() is const but has to hand out a pointer that can be changed.
    mutable Engine engine;
};

FarText::FarText(QTextDocument* body, qreal pageHeight, const QSet<QTextTable*>& drawnOtherwise)
    : body(body),
      drawnOtherwise(drawnOtherwise),
      layout(body->documentLayout()),
      pageHeight(pageHeight),
      counted(std::make_unique<Count>()),
      counter(std::make_unique<QPainter>()),
      first(body->rootFrame()->begin())
{
    const QTextFrameFormat root = body->rootFrame()->frameFormat();
    // Narrowed at the sides only; above and below, the root frame's full rectangle stays.
    rootClip = layout->frameBoundingRect(body->rootFrame())
                   .adjusted(fixedLength(root.leftMargin()), 0, -fixedLength(root.rightMargin()), 0);
    rootTop = fixedLength(root.topMargin()) + fixedLength(root.border()) + fixedLength(root.padding());
    pen = QPen(QPalette().color(QPalette::Text));
    // The counting painter stays active for the object's whole life, so a trial costs no begin and
    // end of its own.
    counter->begin(counted.get());
    counter->setPen(pen);
}

FarText::~FarText()
{
    // A painter has to end before its device goes; the counter is also declared after the device,
    // and so destroyed before it.
    counter->end();
}

void FarText::draw(QPainter* painter, const QRectF& window)
{
    target = painter;
    this->window = window;
    // In document coordinates, unlike the painter's clip below, whose origin is the window's top.
    clip = window & rootClip;
    painter->save();
    painter->setClipRect(QRectF(0, 0, window.width(), window.height()));
    painter->setPen(pen);
    // Children passed here are not visited again. The row count belongs to the child left behind,
    // so it starts again at 0 with the next one.
    while (!first.atEnd() && bottomOf(first) < window.top()) {
        ++first;
        firstRow = 0;
    }
    for (QTextFrame::iterator it = first; !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (layout->frameBoundingRect(frame).top() > window.bottom())
                break;
            // drawTable() writes back the rows it passed over. Only those of the first child may
            // be remembered; a later table gets this throwaway row instead.
            int row = 0;
            auto* table = qobject_cast<QTextTable*>(frame);
            if (!table)
                drawBlocks(frame->firstPosition(), frame->lastPosition(), 0);
            else if (!drawnOtherwise.contains(table))
                drawTable(table, it == first ? firstRow : row);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        // A hidden paragraph never ends the walk, whatever place the layout reports for it.
        if (block.isVisible() && layout->blockBoundingRect(block).top() > window.bottom())
            break;
        drawBlock(block, 0);
    }
    painter->restore();
}

qreal FarText::bottomOf(const QTextFrame::iterator& it) const
{
    if (QTextFrame* frame = it.currentFrame())
        return layout->frameBoundingRect(frame).bottom();
    return layout->blockBoundingRect(it.currentBlock()).bottom();
}

// The paragraph drawn where the toolkit did not draw it, shift below
// the place the document's drawing gives it.
void FarText::drawBlock(const QTextBlock& block, qreal shift)
{
    if (!block.isVisible())
        return;
    const QRectF box = layout->blockBoundingRect(block);
    const qreal origin = box.top() + shift;
    // The paragraph's top decides, not its single lines: one starting above 8388606 is left to the
    // document's drawing, even where its lines reach further down.
    if (origin < reach - 1 || box.bottom() + shift < window.top() || origin > window.bottom())
        return;
    QTextLayout* lines = block.layout();
    // The text layout adds its own position when it draws, so that is taken off here to make the
    // lines land at the box's corner.
    const QPointF offset = box.topLeft() - lines->position() + QPointF(0, shift);
    // From 8388606 to 8388608 rounding decides whether the toolkit draws. The trial uses the
    // unshifted document coordinates, as the document's drawing does; if anything arrives, drawing
    // it again would double the text.
    if (origin <= reach + 1) {
        counted->drawn = 0;
        lines->draw(counter.get(), offset, {}, clip);
        if (counted->drawn > 0)
            return;
    }
    // Offset and clip both move up by the window's top: a paragraph at 8389400 in a window from
    // 8389000 is drawn at 400, far above reach.
    lines->draw(target, offset - QPointF(0, window.top()), {}, clip.translated(0, -window.top()));
}

void FarText::drawBlocks(int from, int to, qreal shift)
{
    // Both ends are inclusive positions, so the one empty paragraph of an empty cell is still
    // visited.
    for (QTextBlock block = body->findBlock(from); block.isValid() && block.position() <= to; block = block.next())
        drawBlock(block, shift);
}

// The rows from row on down to the window's end; the rows that end
// above the window are passed over for good where row is the walk's.
void FarText::drawTable(QTextTable* table, int& row)
{
    // Only leading rows may be dropped for good. If row 5 holds a cell spanning down into the
    // window while row 6 ends above it, moving on to row 7 would lose row 5 on the next page.
    bool allAbove = true;  // every row so far ends above the window
    for (int r = row; r < table->rows(); ++r) {
        qreal top = std::numeric_limits<qreal>::max();
        qreal bottom = std::numeric_limits<qreal>::lowest();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(r, column);
            // A spanning cell is returned for each grid place it covers; taking it at its first
            // place only keeps it from being measured or drawn twice.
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
    // Done whatever row the walk has reached, since the header rows lie at the table's start and
    // may have been passed over long ago.
    drawHeaderRows(table);
}

// The header rows, where the document's drawing repeats them at the top
// of the window's page: on every page after the one the table starts on
// up to the one it ends on, the first row at the page's top below the
// margins of the root frame and the table, its spacing and border.
void FarText::drawHeaderRows(QTextTable* table)
{
    // At least one row is no header: a table of 3 rows with 3 header rows repeats 2, one of a
    // single row none.
    const int headerRows = std::min(table->format().headerRowCount(), table->rows() - 1);
    if (headerRows <= 0)
        return;
    const QRectF box = layout->frameBoundingRect(table);
    const int page = int(window.top() / pageHeight);
    // The pages are compared with the layout's rounding. Plain division would put a table starting
    // in the last 128th of a page on that page, and repeat its header where the table really
    // starts.
    if (page <= fixedPage(box.top(), pageHeight) || page > fixedPage(box.top() + box.height(), pageHeight))
        return;
    const QTextTableFormat format = table->format();
    const qreal border = fixedLength(format.border());
    const qreal pageTop = page * pageHeight + rootTop + fixedLength(format.topMargin()) + border
                          + fixedLength(format.padding()) + fixedLength(format.cellSpacing()) + border;
    // drawBlock() compares the shifted place with reach, so header rows laid out above reach are
    // drawn on the pages past it, and repeats above reach are left to the document.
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
qreal FarText::firstRowTop(QTextTable* table)
{
    // Remembered for one table, as the same one is asked about on each page it reaches.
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
