/*
 * Fits pages designed for A4 to the device's real paper. The constructor derives the scale, the
 * smallest type size and the logical page rectangle. Painters take the scale through apply(),
 * after which coordinates come from page() and font sizes from points(); drawWrapped() needs no
 * scale object.
 */
#include "paperscale.h"

#include "sheets/typefloor.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

const QSizeF a4Mm(210, 297);

// The paper's size in millimetres, its short side first.
QSizeF paperMm(const QPaintDevice* device)
{
    // Without a device the size stays invalid (-1 by -1), so the constructor's check for positive
    // sides fails and the scale remains 1.
    QSizeF paper;
    if (device && device->devType() == QInternal::Printer)
        paper = static_cast<const QPrinter*>(device)->pageLayout().fullRect(QPageLayout::Millimeter).size();
    else if (device)
        paper = QSizeF(device->widthMM(), device->heightMM());
    return paper.width() > paper.height() ? paper.transposed() : paper;
}

} // namespace

PaperScale::PaperScale(const QPainter* painter, const QRect& viewport)
{
    const QSizeF paper = paperMm(painter ? painter->device() : nullptr);
    smallest = TypeFloor::printedPoints(paper.width());
    if (paper.width() > 0 && paper.height() > 0)
        scale = std::min({1.0, paper.width() / a4Mm.width(), paper.height() / a4Mm.height()});
    // Within the viewport when scaled.
    const int left = int(std::ceil(viewport.left() / scale));
    // Edges round inwards: at scale 0.7 a viewport from 10 to 710 becomes 15 to 1014, which scales
    // back to 10.5 and 709.8.
    const int top = int(std::ceil(viewport.top() / scale));
    logical = QRect(left, top, int(std::floor((viewport.left() + viewport.width()) / scale)) - left,
                    int(std::floor((viewport.top() + viewport.height()) / scale)) - top);
}

void PaperScale::apply(QPainter* painter) const
{
    painter->scale(scale, scale);
}

double PaperScale::points(double pointsOnA4) const
{
    // With scale 0.7 and smallest 8, a 10 point text prints at max(7, 8) = 8, so 11.43 is set; a 6
    // point text keeps 6 and gets 8.57.
    const double printed = std::max(pointsOnA4 * scale, std::min(pointsOnA4, smallest));
    return printed / scale;
}

int drawWrapped(QPainter* painter, const QRect& rect, int alignment, const QString& text)
{
    const int flags = alignment | Qt::AlignTop | Qt::TextWordWrap;
    // The height of 1 is only a start: the measured rectangle grows with the wrapped lines, and
    // drawing into that height keeps them from being clipped.
    const QRect taken = painter->boundingRect(QRect(rect.left(), rect.top(), rect.width(), 1), flags, text);
    painter->drawText(QRect(rect.left(), rect.top(), rect.width(), taken.height()), flags, text);
    return taken.height();
}
