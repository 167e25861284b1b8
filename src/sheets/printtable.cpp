#include "printtable.h"

#include <QFontMetricsF>
#include <QLine>
#include <QPainter>
#include <QPen>

namespace {

// The ink of the text as the painter would draw it in the rectangle, and
// the width of a blank, in the painter's font.
QRectF inkOf(QPainter* painter, const QRectF& rect, int alignment, const QString& text, qreal* blank)
{
    const QFontMetricsF metrics(painter->font(), painter->device());
    *blank = metrics.horizontalAdvance(QLatin1Char(' '));
    const QRectF laidOut = painter->boundingRect(rect, alignment, text);
    if (text.contains(QLatin1Char('\n')))
        return laidOut;
    return metrics.tightBoundingRect(text).translated(laidOut.left(), laidOut.top() + metrics.ascent());
}

void scaleFont(QFont& font, qreal factor)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else
        font.setPixelSize(qMax(1, int(font.pixelSize() * factor)));
}

} // namespace

void drawFittedText(QPainter* painter, const QRectF& rect, int alignment, const QString& text)
{
    const QFont font = painter->font();
    // Each round sets the font by the ratio still missing; the ink does not
    // shrink exactly with the size, so a few rounds may be needed.
    QFont fitted = font;
    for (int round = 0; round < 12; ++round) {
        qreal blank = 0;
        const QRectF ink = inkOf(painter, rect, alignment, text, &blank);
        // A cell narrower than two blanks keeps half its width as room.
        const qreal room = qMax(rect.width() - blank, rect.width() / 2);
        const bool inside = ink.left() >= rect.left() && ink.right() <= rect.right() && ink.top() >= rect.top()
                            && ink.bottom() <= rect.bottom();
        if (ink.isEmpty() || (inside && ink.width() <= room))
            break;
        qreal factor = 0.97;
        if (ink.width() > room)
            factor = qMin(factor, room / ink.width());
        if (ink.height() > rect.height())
            factor = qMin(factor, rect.height() / ink.height());
        scaleFont(fitted, factor);
        if (fitted.pointSizeF() > 0 && fitted.pointSizeF() < 1)
            break;
        painter->setFont(fitted);
    }
    painter->drawText(rect, alignment, text);
    painter->setFont(font);
}

PrintTable::PrintTable(QPainter* painter, const QRectF& area, const CellFrame& defaultFrame)
    : painter(painter), area(area), currentX(area.x()), currentY(area.y()), defaultFrame(defaultFrame)
{
}

PrintTable::PrintTable(QPainter* painter, const QRectF& area, const double* percentages, int count,
                       const CellFrame& defaultFrame)
    : PrintTable(painter, area, defaultFrame)
{
    setColumns(percentages, count);
}

PrintTable::PrintTable(QPainter* painter, const QRectF& area, QVector<double> percentages,
                       const CellFrame& defaultFrame)
    : PrintTable(painter, area, defaultFrame)
{
    setColumns(percentages);
}

void PrintTable::setColumns(const double* percentages, int count)
{
    columnWidths.clear();
    for (int i = 0; i < count; ++i)
        columnWidths.append(area.width() * percentages[i] / 100.0);
}

void PrintTable::setColumns(const QVector<double>& percentages)
{
    setColumns(percentages.constData(), percentages.size());
}

void PrintTable::newRow(double height)
{
    currentX = area.x();
    currentY += rowHeight;
    currentColumn = 0;
    rowHeight = height;
}

void PrintTable::cell(const QString& text, int alignment, int columns, int rows, const CellFrame& frame,
                      const QBrush& brush, QRectF* output)
{
    double width = 0;
    for (int i = 0; i < columns && currentColumn < columnWidths.size(); ++i)
        width += columnWidths.at(currentColumn++);
    double height = rows * rowHeight;
    const double bottom = area.y() + area.height();
    if (currentY + height > bottom)
        height = bottom - currentY;
    const QRectF rect(currentX, currentY, width, height);
    currentX += width;
    if (width < 1 || height < 1)
        return;

    if (brush.style() != Qt::NoBrush)
        painter->fillRect(rect, brush);
    if (!text.isEmpty()) {
        if (fitting)
            drawFittedText(painter, rect, alignment, text);
        else
            painter->drawText(rect, alignment, text);
    }
    if (output)
        *output = rect;
    drawFrame(rect, frame.isDefault() ? defaultFrame : frame);
}

void PrintTable::drawFrame(const QRectF& rect, const CellFrame& frame)
{
    if (frame.isDefault())
        return;
    const int x = int(rect.x());
    const int y = int(rect.y());
    const int right = int(rect.x() + rect.width());
    const int bottom = int(rect.y() + rect.height());
    const QPen before = painter->pen();
    const auto side = [this, &before](qint32 width, const QLine& line) {
        if (width == 0)
            return;
        QPen pen = before;
        pen.setWidth(width);
        painter->setPen(pen);
        painter->drawLine(line);
    };
    side(frame.left, QLine(x, y, x, bottom));
    side(frame.top, QLine(x, y, right, y));
    side(frame.right, QLine(right, y, right, bottom));
    side(frame.bottom, QLine(x, bottom, right, bottom));
    painter->setPen(before);
}
