// The text of a long body past what the toolkit's text layout draws. That
// layout draws no line of a paragraph that it is asked to draw at reach
// device units (INT_MAX / 256) or lower, and the document's layout asks for
// each paragraph at its place in the document: past that place a body's
// text is not drawn, its borders and backgrounds are. FarText draws, on the
// pages of such a body, the paragraphs the document's own drawing left out:
// each from near the top of its page, where the document's drawing would
// have put it. A paragraph within a unit of that place is asked of the
// toolkit itself: drawn as the document's drawing draws it, on a device that
// counts what it gets. The header rows a table repeats at the top of each
// page it reaches are drawn as the document's drawing places them. The
// pages are asked for from the top of the body down; what lies above the
// page asked for is passed over once.
#pragma once

#include <QPen>
#include <QRectF>
#include <QSet>
#include <QTextFrame>

#include <memory>

class QAbstractTextDocumentLayout;
class QPainter;
class QTextBlock;
class QTextDocument;
class QTextTable;

class FarText
{
public:
    // The first place, in device units from the body's top, whose text the
    // toolkit does not draw.
    static constexpr qreal reach = 8388607;

    // The body laid out on pages of the height; the tables given are drawn
    // otherwise, text and all.
    FarText(QTextDocument* body, qreal pageHeight, const QSet<QTextTable*>& drawnOtherwise = {});
    ~FarText();
    FarText(const FarText&) = delete;
    FarText& operator=(const FarText&) = delete;

    // Draws what the document's drawing left out in the window of the body;
    // the painter's origin is the top of the window on the page.
    void draw(QPainter* painter, const QRectF& window);

private:
    class Count;

    qreal bottomOf(const QTextFrame::iterator& it) const;
    void drawBlock(const QTextBlock& block, qreal shift);
    void drawBlocks(int from, int to, qreal shift);
    void drawTable(QTextTable* table, int& row);
    void drawHeaderRows(QTextTable* table);
    qreal firstRowTop(QTextTable* table);

    QTextDocument* body;
    QSet<QTextTable*> drawnOtherwise;
    QAbstractTextDocumentLayout* layout;
    qreal pageHeight;
    QRectF rootClip;   // as the document's drawing clips a paragraph
    qreal rootTop = 0; // the root frame's margin, border and padding
    QPen pen;
    std::unique_ptr<Count> counted;
    std::unique_ptr<QPainter> counter;
    QTextFrame::iterator first;  // the first child of the root frame that reaches the window
    int firstRow = 0;            // of the table first is, the first row that reaches the window
    QTextTable* rowTopOf = nullptr;
    qreal rowTop = 0;
    // The window drawn now.
    QPainter* target = nullptr;
    QRectF window;
    QRectF clip;
};
