/*
 * Turns the layout's block rectangles into page numbers by dividing by the page height, and finds
 * the frames and paragraphs around a table. lastPageOfTable() passes the rectangles of
 * linesPlace() to lastPageOf() for the last row's cells. BreakEdit keeps one edit block open for
 * its lifetime.
 */
#include "pagedlayout.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace PagedLayout {

QRectF linesPlace(QAbstractTextDocumentLayout* layout, const QTextBlock& block)
{
    return layout->blockBoundingRect(block).translated(0, block.layout()->boundingRect().top());
}

// The 0.01 keeps a place that ends exactly at a page end on that page: top 980 and height 20 on
// pages of 1000 give 999.99 / 1000, page 0.
int lastPageOf(const QRectF& place, qreal pageHeight)
{
    return int((place.top() + place.height() - 0.01) / pageHeight);
}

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

bool blank(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush) && block.text().trimmed().isEmpty();
}

QTextTable* rootTableOf(const QTextBlock& block)
{
    const QTextDocument* document = block.document();
    QTextFrame* frame = document->frameAt(block.position());
    // Climbs from a nested frame to the one directly below the root; for a block of the root frame
    // itself parentFrame() is null and the loop does not run.
    while (frame && frame->parentFrame() && frame->parentFrame() != document->rootFrame())
        frame = frame->parentFrame();
    return frame && frame->parentFrame() ? qobject_cast<QTextTable*>(frame) : nullptr;
}

QTextBlock blockBefore(QTextTable* table)
{
    return table->document()->findBlock(table->firstPosition()).previous();
}

qreal cellPadding(const QTextTableCellFormat& format, QTextFormat::Property side, qreal tablePadding)
{
    return format.hasProperty(side) ? format.doubleProperty(side) : tablePadding;
}

qreal fixedLength(qreal value)
{
    return qreal(qint64(value * 64)) / 64;
}

BreakEdit::BreakEdit(QTextDocument* document, int from) : cursor(document), from(from)
{
    cursor.beginEditBlock();
}

BreakEdit::~BreakEdit()
{
    QTextDocument* document = cursor.document();
    // characterCount() is read after the edits, so the range reaches the document's present end.
    document->markContentsDirty(from, document->characterCount() - from);
    cursor.endEditBlock();
}

} // namespace PagedLayout
