// A grid laid over a rectangle of a page: columns as percentages of its
// width, rows opened one after the other, and cells drawn left to right with
// aligned text, an optional fill and a frame line of their own on each side.
// It keeps nothing of what it drew; it only moves across the grid. Laid out
// once without drawing, it tells the room its texts need, from which the
// page gives a form's columns the room their words need on small paper.
// The one rule that fits a text to its field lives here too, for a field of
// a line or two and for a block of as many lines as its room holds.
#pragma once

#include <QBrush>
#include <QRectF>
#include <QString>
#include <QStringList>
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

// The text of a field: a plain text, or a list of items set one after the
// other with a separator behind a lead (a blank before a team's clubs),
// which where it must be shortened keeps its first items whole and counts
// the others ("Verein A / Verein B + 2").
class FieldText
{
public:
    FieldText(const QString& text = QString()) : whole(text) {}
    static FieldText list(const QString& lead, const QStringList& items, const QString& separator);
    // A text of the sheet's data (a name, a club, a place), which its
    // field may shorten where it cannot hold it; a list is one. The form's
    // own words and its values are not.
    static FieldText data(const QString& text);
    bool isData() const { return shortenable; }

    const QString& text() const { return whole; }
    bool isEmpty() const { return whole.isEmpty(); }
    int itemCount() const { return items.size(); }
    QString firstItem() const { return items.value(0); }
    // Empty for a plain text.
    const QString& itemSeparator() const { return separator; }
    // The lead, the first kept items and the count of the others.
    QString firstItems(int kept) const;
    // The lead, the given text in place of the items and the count of the
    // items but the first.
    QString firstItemAs(const QString& first) const;

private:
    QString whole;
    QString lead;
    QStringList items;
    QString separator;
    bool shortenable = false;
};

// The room a text of a cell needs on one line: its columns, and the width
// of its widest line with a blank beside it, in the type it is drawn in, in
// the paper's smallest type and in that type's narrower cut.
struct TextRoom
{
    int column = 0;
    int span = 1;
    qreal width[3] = {0, 0, 0};
};

// Column widths, in percent of the width, in which every text of the needs
// holds its line: the shares as given where each text fits its columns at
// least in the narrower cut of the paper's smallest type (the sheets on A4:
// the fitting sets it smaller there as far as it must); else each column
// what its texts need in their own type, else in the paper's smallest, else
// in its narrower cut, and of the rest the same part of what its share
// wants beyond that. The shares as given, too, where not even the narrower
// cut finds room in the width.
QVector<double> columnsHolding(const QVector<double>& percentages, qreal width, const QVector<TextRoom>& needs);
// The least width in which the needs' texts hold their lines, in the
// narrower cut of the paper's smallest type.
qreal leastWidthHolding(const QVector<double>& percentages, const QVector<TextRoom>& needs);

// Draws the text in the rectangle with the alignment, in the painter's font
// where it fits, else in a smaller copy of it. A text fits when its ink
// (the glyphs' overhang past their pens included) is no wider than the
// rectangle less a blank of room (half the width in a rectangle narrower
// than two blanks), so that texts of cells side by side stay apart, and no
// higher than the rectangle; a text that fits keeps its size and is only
// moved by its overhang where its ink would pass the rectangle's edge. The
// type goes down no further than the paper's floor (TypeFloor, measured on
// the paper through the painter's transformation; a font already smaller
// stays as it is). A text that does not fit at the floor is set on two
// lines where it has a place to break (a list after a separator) and they
// fit; else in the font's narrower cut (seven eighths of its width), on
// one line or two, from the font's size down to the floor; else shortened
// visibly: a list keeps its first items and counts the others, any other
// text ends in an ellipsis. In a rectangle lower than the letters at the
// floor the text is set at the floor and not cut. The painter's font is
// kept.
void drawFittedText(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text);

// The height a text's lines and their ink take in the font, centred in its
// field as drawFittedText sets it there: as much above their middle as
// they reach up, as much below as they reach down.
qreal heightNeeded(QPainter* painter, const QFont& font, const QString& text);

// Whether drawFittedText draws the text whole in the rectangle, in the
// painter's font: on one line or two, in a size down to the floor, in the
// font's own width or its narrower cut.
bool holdsWhole(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text);

// Draws the text in the rectangle from its top, aligned across as given, on
// as many lines as it takes and the rectangle holds, by the same rule: in
// the painter's font where its lines fit, else in a smaller copy down to the
// floor, broken after a list's separators and, where an item or any other
// text is wider than a line, between its words; else in the font's narrower
// cut; else a list keeps its first items whole and counts the others; else
// the lines the rectangle holds at the floor, the last ending in an
// ellipsis. The painter's font is kept. The height the lines took.
qreal drawFittedLines(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text);

// The height drawFittedLines takes to set the whole text, in the painter's
// font, on as many lines as it takes at the width.
qreal fittedLinesHeight(QPainter* painter, qreal width, int alignment, const FieldText& text);

// The floor for fitted type on the painter's paper, in the units of the
// size of the painter's font (points, or pixels for a font sized so).
qreal fittedTypeFloor(const QPainter* painter);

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
    // Records the room the cells' texts need instead of drawing anything;
    // data texts need none. Null: the cells are drawn.
    void recordNeeds(QVector<TextRoom>* needs) { recording = needs; }

    // Draws a cell over the next columns and rows and moves on. A cell of
    // several rows does not reserve its columns in the rows below: those
    // rows step past them with cells of their own. The output rectangle, if
    // given, receives the cell's rectangle when something was drawn.
    void cell(const FieldText& text, int alignment, int columns = 1, int rows = 1, const CellFrame& frame = CellFrame(),
              const QBrush& brush = QBrush(), QRectF* output = nullptr);
    // The same over rows of other heights than this row's: the cell
    // reaches the height given down from the row's top.
    void cellOfHeight(const FieldText& text, int alignment, int columns, double height,
                      const CellFrame& frame = CellFrame());

private:
    void place(const FieldText& text, int alignment, int columns, double height, const CellFrame& frame,
               const QBrush& brush, QRectF* output);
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
    QVector<TextRoom>* recording = nullptr;
};
