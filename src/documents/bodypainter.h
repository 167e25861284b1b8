// Draws the body of a paged document one page at a time, as the document's
// own drawing draws it. That drawing goes, for each page, over every page of
// each table that reaches the page (the table's border and the header rows
// it repeats, on each of the table's pages): a page of a long table costs as
// much as all its pages. So the tables of the body's own flow that run over
// a page end are drawn by TablePainter, which draws only what of them lies
// on the page; the rest of the page, and the tables it does not draw, the
// document's drawing draws, in the order of the body. A body whose root
// frame has a border or a background, or that holds a floating frame, is
// drawn by the document's drawing alone, as is every body when the tables
// are to be drawn so (the reference the drawing here must give). The text
// past what the toolkit's layout draws is drawn by FarText.
#pragma once

#include <QRectF>
#include <QSet>

#include <memory>
#include <vector>

class FarText;
class QPainter;
class QTextDocument;
class QTextTable;
class TablePainter;

class BodyPainter
{
public:
    // The body laid out on pages of the height; byTheDocument: every table
    // is drawn by the document's drawing.
    BodyPainter(QTextDocument* body, qreal pageHeight, bool byTheDocument = false);
    ~BodyPainter();
    BodyPainter(const BodyPainter&) = delete;
    BodyPainter& operator=(const BodyPainter&) = delete;

    // Draws the window of the body, clipped to it; the painter's origin is
    // the window's top left corner. The windows are drawn from the top of
    // the body down.
    void draw(QPainter* painter, const QRectF& window);

    // How many tables are drawn a page at a time.
    int tablesByPage() const { return int(tables.size()); }

private:
    void drawByTheDocument(QPainter* painter, const QRectF& window, const QRectF& band) const;

    QTextDocument* body;
    qreal pageHeight;
    QRectF rootClip;  // as the document's drawing clips a paragraph
    std::vector<std::unique_ptr<TablePainter>> tables;  // from the top of the body down
    QSet<QTextTable*> drawnHere;                        // the same
    std::unique_ptr<FarText> farText;                   // made for the first page that needs it
};
