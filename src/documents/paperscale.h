// A page laid out for A4 and drawn on whatever paper the printer holds: on a
// smaller paper the painter draws it at the paper's scale, the smaller of
// the shares of A4's short and long side that the paper's sides have, so
// that the page keeps its shape and everything on it its place; on A4 and
// larger papers it is drawn as it is. No type comes out smaller than the paper allows (TypeFloor): a size
// the scale would take below that is drawn at that smallest size, or at its
// size on A4 where that is smaller still.
#pragma once

#include <QRect>

class QPainter;
class QPaintDevice;
class QString;

class PaperScale
{
public:
    // For a page of that viewport (device pixels) on the painter's device.
    PaperScale(const QPainter* painter, const QRect& viewport);

    double factor() const { return scale; }
    // The viewport in the coordinates the page is drawn in once applied
    // (on A4 the viewport itself).
    QRect page() const { return logical; }
    // Scales the painter.
    void apply(QPainter* painter) const;
    // The point size to set for a text of that size on A4.
    double points(double pointsOnA4) const;
    // The smallest type the paper allows, in printed points.
    double smallestPrintedPoints() const { return smallest; }

private:
    QRect logical;
    double scale = 1;
    double smallest = 0;
};

// Draws a text over the rectangle's width from its top, aligned as given,
// on as many lines as it takes (a text that one line of a smaller page does
// not hold); the height it took.
int drawWrapped(QPainter* painter, const QRect& rect, int alignment, const QString& text);
