// A grid laid over a rectangle of a page: columns as percentages of its
// width, rows opened one after the other, and cells drawn left to right with
// aligned text, an optional fill and a frame line of their own on each side.
// It keeps nothing of what it drew; it only moves across the grid.
#pragma once

#include <QBrush>
#include <QRectF>
#include <QString>
#include <QVector>

class QPainter;

// Pen widths of the four sides of a cell; 0 draws no line on that side. A
// frame with any negative value asks for the table's default frame, and a
// default frame with any negative value draws no line at all.
struct CellFrame
{
    constexpr CellFrame() = default;
    constexpr CellFrame(qint32 left, qint32 top, qint32 right, qint32 bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    bool isDefault() const { return left < 0 || top < 0 || right < 0 || bottom < 0; }

    qint32 left = -1;
    qint32 top = -1;
    qint32 right = -1;
    qint32 bottom = -1;
};

// Draws the text in the rectangle with the alignment, in the painter's font
// or, where that would not fit, in a smaller copy of it: a text fits when its
// ink lies inside the rectangle and leaves a blank of room across it (half
// the width in a rectangle narrower than two blanks), so that texts of
// cells side by side stay apart. The painter's font is kept.
void drawFittedText(QPainter* painter, const QRectF& rect, int alignment, const QString& text);

class PrintTable
{
public:
    // The painter is not owned. Without percentages the table has no
    // columns until setColumns().
    PrintTable(QPainter* painter, const QRectF& area, const CellFrame& defaultFrame);
    PrintTable(QPainter* painter, const QRectF& area, const double* percentages, int count,
               const CellFrame& defaultFrame);
    PrintTable(QPainter* painter, const QRectF& area, QVector<double> percentages, const CellFrame& defaultFrame);

    // Column widths as percentages of the area's width; 0 hides a column,
    // and the sum may pass 100 (nothing is clipped).
    void setColumns(const double* percentages, int count);
    void setColumns(const QVector<double>& percentages);

    // Opens the next row below the current one.
    void newRow(double height);

    // Whether the cells' texts are fitted to their cells (drawFittedText);
    // without, a text wider than its cell is drawn as it is (and cut).
    void setFitting(bool on) { fitting = on; }

    // Draws a cell over the next columns and rows and moves on. A cell of
    // several rows does not reserve its columns in the rows below: those
    // rows step past them with cells of their own. The output rectangle, if
    // given, receives the cell's rectangle when something was drawn.
    void cell(const QString& text, int alignment, int columns = 1, int rows = 1, const CellFrame& frame = CellFrame(),
              const QBrush& brush = QBrush(), QRectF* output = nullptr);

private:
    void drawFrame(const QRectF& rect, const CellFrame& frame);

    QPainter* painter;
    QVector<double> columnWidths;
    QRectF area;
    double currentX;
    double currentY;
    double rowHeight = 0;
    int currentColumn = 0;
    CellFrame defaultFrame;
    bool fitting = false;
};
