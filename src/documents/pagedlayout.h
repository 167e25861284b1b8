// What the paged layout of a document shows where, read from the document's
// own layout on pages of its page height, and the one way to edit such a
// document so that its layout follows the edit. The printer and the
// placement of its tables' page breaks read and edit the copy being printed
// through these.
#pragma once

#include <QRectF>
#include <QTextCursor>
#include <QTextFormat>

class QAbstractTextDocumentLayout;
class QTextBlock;
class QTextDocument;
class QTextTable;
class QTextTableCellFormat;

namespace PagedLayout {

// Where a block's lines lie: its rectangle starts where the block does, and
// a first line the layout moved on to the next page lies lower.
QRectF linesPlace(QAbstractTextDocumentLayout* layout, const QTextBlock& block);

// The page that the bottom of a place lies on.
int lastPageOf(const QRectF& place, qreal pageHeight);

// The last page that a table's last row reaches: the cell the document
// holds last need not be the longest of its row.
int lastPageOfTable(QTextTable* table, qreal pageHeight);

// A paragraph that shows nothing: spaces and line breaks at most, without a
// background or a rule.
bool blank(const QTextBlock& block);

// The table of the root frame that holds the block, null for a block of
// the root frame itself or of another frame.
QTextTable* rootTableOf(const QTextBlock& block);

// The paragraph right before a table.
QTextBlock blockBefore(QTextTable* table);

// The padding of a cell at one side: its own, else the table's.
qreal cellPadding(const QTextTableCellFormat& format, QTextFormat::Property side, qreal tablePadding);

// A length of a format as the layout takes it: in 64ths, cut toward zero.
qreal fixedLength(qreal value);

template<typename Format>
Format withBreak(Format format, QTextFormat::PageBreakFlag flag)
{
    format.setPageBreakPolicy(format.pageBreakPolicy() | flag);
    return format;
}

// One edit of a document being paged. The document's layout lays a paged
// document out lazily, only as far as it was asked for; after an edit it
// lays it out again from the edit on as far as it had got and a step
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
    BreakEdit(QTextDocument* document, int from);
    ~BreakEdit();
    BreakEdit(const BreakEdit&) = delete;
    BreakEdit& operator=(const BreakEdit&) = delete;

private:
    QTextCursor cursor;
    int from;
};

} // namespace PagedLayout
