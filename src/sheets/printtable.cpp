#include "printtable.h"

#include <QLine>
#include <QPainter>
#include <QPen>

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
    if (!text.isEmpty())
        painter->drawText(rect, alignment, text);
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
