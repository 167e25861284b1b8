// Draws a table of a body laid out on pages one page at a time, as the
// document's own drawing draws it (Qt 5.15), but only what falls on that
// page: the table's border there, the header rows the table repeats at the
// page's top and the rows that lie on it. The document's drawing of a page
// goes over every page of each table that reaches it: the table's border on
// each of its pages, and the header rows it repeats on each of them; a page
// of a long table then costs as much as all the table's pages, and its PDF
// page holds the border of every page of the table.
//
// Only plain tables of the body's own flow are drawn so: those the model of
// their pages follows (PagedTable: cells of paragraphs spanning one row, the
// borders not collapsed), laid out where the model puts them, with a solid
// border of the table's own and no borders of the cells', without a
// background of the table and with plain backgrounds of the cells, every
// column's place known from a cell that begins in it, and no lists, rules or
// backgrounds in the cells' paragraphs. read() says whether a table is one;
// the document's drawing draws the others.
#pragma once

#include <QPalette>
#include <QRectF>
#include <QVector>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextTable;
class QTextTableCell;

class TablePainter
{
public:
    // Reads where the layout put the table; false for a table that is not
    // drawn here.
    bool read(QTextTable* table);

    // Where the document's drawing draws the table: its frame's rectangle,
    // its top left corner on whole units.
    QRectF area() const { return QRectF(origin, size); }

    // Draws what of the table the document's drawing draws in the window of
    // the body, clipped to it; the painter's origin is the window's top left
    // corner. Text is drawn within textClip, the root frame's area as the
    // document's drawing clips its paragraphs.
    void draw(QPainter* painter, const QRectF& window, const QRectF& textClip) const;

private:
    struct Edges
    {
        qreal top;
        qreal bottom;
    };

    // The cell beginning at that row and column.
    QRectF cellRect(const QTextTableCell& cell, int row, int column) const;
    void drawCell(QPainter* painter, const QTextTableCell& cell, int row, int column, const QRectF& rect,
                  const QPointF& textOrigin) const;
    void drawBlock(QPainter* painter, const QTextBlock& block, const QPointF& offset) const;
    void drawBorder(QPainter* painter, const QRectF& rect, const Edges& margins, const QBrush& brush) const;
    void fill(QPainter* painter, const QRectF& rect, const QBrush& brush, const QPointF& brushOrigin) const;
    // The rectangle moved from the body onto the window.
    QRectF onWindow(const QRectF& rect) const { return rect.translated(0, -window.top()); }

    QTextTable* table = nullptr;
    QTextDocument* document = nullptr;
    qreal pageHeight = 0;
    QPointF position;  // the frame's, where its blocks are placed from
    QPointF origin;    // the same on whole units, where it is drawn from
    QSizeF size;
    qreal leftMargin = 0;
    qreal rightMargin = 0;
    qreal topMargin = 0;
    qreal bottomMargin = 0;
    qreal border = 0;
    qint64 fixedBorder = 0;  // in 64ths
    qint64 spacing = 0;      // in 64ths
    qint64 effectiveTop = 0;
    qint64 effectiveBottom = 0;
    qint64 headerHeight = 0;
    int headerRows = 0;
    QVector<qint64> rowPositions;  // in 64ths, from the table's top
    QVector<qint64> rowHeights;
    QVector<qreal> columnPositions;
    QVector<qreal> columnWidths;
    QPalette palette;

    // The window drawn now.
    mutable QRectF window;
    mutable QRectF clip;
};
