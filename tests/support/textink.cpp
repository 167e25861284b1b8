#include "textink.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The text's line in the painter's own frame (before its transformation),
// from the base line's start, widened by margin on every side.
QRectF ownLine(const PageRecorder::Text& text, qreal margin)
{
    const QTransform& t = text.transform;
    const qreal along = std::hypot(t.m11(), t.m12());
    const qreal across = std::hypot(t.m21(), t.m22());
    const qreal width = along > 0 ? text.width / along : 0;
    const qreal ascent = across > 0 ? text.ascent / across : 0;
    const qreal descent = across > 0 ? text.descent / across : 0;
    return QRectF(text.origin.x() - margin, text.origin.y() - ascent - margin, width + 2 * margin,
                  ascent + descent + 2 * margin);
}

// Where a text's ink may show, in whole device pixels: its line and a line's
// height around it.
QRect inkRegion(const PageRecorder::Text& text)
{
    const QTransform& t = text.transform;
    const qreal across = std::hypot(t.m21(), t.m22());
    const qreal height = across > 0 ? (text.ascent + text.descent) / across : 0;
    const QRectF region = t.mapRect(ownLine(text, height));
    const int x0 = int(std::floor(region.left()));
    const int y0 = int(std::floor(region.top()));
    const int x1 = int(std::ceil(region.right()));
    const int y1 = int(std::ceil(region.bottom()));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// The text painted alone, as the page painted it but without its clip, on an
// image of the printer's resolution whose top left pixel is the page's pixel
// at.
void paintAlone(QImage& image, const PageRecorder::Text& text, int resolution, QPoint at)
{
    const int dotsPerMeter = qRound(resolution / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(text.font);
    painter.setPen(Qt::black);
    painter.setTransform(text.transform * QTransform::fromTranslate(-at.x(), -at.y()));
    painter.drawText(text.origin, text.text);
}

// A pixel covered at least half: its alpha (the top byte) 128 or more.
bool covered(QRgb pixel)
{
    return (pixel & 0x80000000u) != 0;
}

// The pixels the texts of a page are painted on one after the other (a page
// paints hundreds of texts, each on some hundred thousand pixels): grown to
// the largest, never cleared but for the part a text is painted on.
struct Canvas
{
    QRgb* pixels(size_t count)
    {
        if (count > size) {
            size = std::max(count, 2 * size);
            buffer.reset(new QRgb[size]);
        }
        return buffer.get();
    }

private:
    std::unique_ptr<QRgb[]> buffer;
    size_t size = 0;
};

// The box of the pixels the text covers at least half, painted alone.
QRectF inkBox(const PageRecorder::Text& text, int resolution, Canvas& canvas)
{
    const QRect region = inkRegion(text);
    const int width = region.width();
    const int rows = region.height();
    if (width <= 0 || rows <= 0 || qint64(width) * rows * qint64(sizeof(QRgb)) > std::numeric_limits<int>::max())
        return QRectF();
    QImage image(reinterpret_cast<uchar*>(canvas.pixels(size_t(width) * size_t(rows))), width, rows,
                 width * int(sizeof(QRgb)),
                 QImage::Format_ARGB32_Premultiplied);
    paintAlone(image, text, resolution, region.topLeft());
    // Most lines of the canvas are empty: told by comparing them with an
    // empty line. On the others, the first covered pixel from each end.
    const std::vector<QRgb> empty(size_t(width), 0);
    int left = width, right = -1, top = rows, bottom = -1;
    for (int y = 0; y < rows; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::memcmp(line, empty.data(), size_t(width) * sizeof(QRgb)) == 0)
            continue;
        int first = 0;
        while (first < width && !covered(line[first]))
            ++first;
        if (first == width)
            continue;
        int last = width - 1;
        while (last > right && !covered(line[last]))
            --last;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return QRectF();
    return QRectF(region.x() + left, region.y() + top, right - left + 1, bottom - top + 1);
}

bool onOneLine(const TextInk& a, const TextInk& b)
{
    const qreal top = std::max(a.line.top(), b.line.top());
    const qreal bottom = std::min(a.line.bottom(), b.line.bottom());
    return bottom - top > std::min(a.line.height(), b.line.height()) / 2;
}

} // namespace

// The plain reference the fast measure of textInk() is checked against.
QRectF referenceInkBox(const PageRecorder::Text& text, int resolution)
{
    const QRect region = inkRegion(text);
    QImage image(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QRectF();
    paintAlone(image, text, resolution, region.topLeft());
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return QRectF();
    return QRectF(region.x() + left, region.y() + top, right - left + 1, bottom - top + 1);
}

QList<TextInk> textInk(const PageRecorder& printed, int page)
{
    QList<TextInk> inks;
    Canvas canvas;
    for (const PageRecorder::Text& text : printed.pages.value(page)) {
        TextInk ink;
        ink.text = text.text;
        ink.ink = inkBox(text, printed.resolution(), canvas);
        ink.line = text.transform.mapRect(ownLine(text, 0));
        ink.field = text.field;
        QFont font = text.font;
        ink.blank = QFontMetricsF(font, &printed).horizontalAdvance(QLatin1Char(' '))
                    * std::hypot(text.transform.m11(), text.transform.m12());
        inks << ink;
    }
    return inks;
}

QStringList cutOrCrowded(const PageRecorder& printed)
{
    QStringList faults;
    const QRectF paintable(QPointF(0, 0), printed.pageLayout().paintRectPixels(printed.resolution()).size());
    for (int page = 0; page < printed.pages.size(); ++page) {
        QList<TextInk> inks = textInk(printed, page);
        inks.erase(std::remove_if(inks.begin(), inks.end(), [](const TextInk& t) { return t.ink.isNull(); }),
                   inks.end());
        const QString where = QStringLiteral("page %1: ").arg(page + 1);
        for (const TextInk& text : qAsConst(inks)) {
            if (!text.field.isNull() && !text.field.adjusted(-1, -1, 1, 1).contains(text.ink))
                faults << where + text.text + QStringLiteral(" cut by its field");
            const QRectF seen = text.field.isNull() ? text.ink : text.ink.intersected(text.field);
            if (!paintable.adjusted(-1, -1, 1, 1).contains(seen))
                faults << where + text.text + QStringLiteral(" past the page");
        }
        std::sort(inks.begin(), inks.end(), [](const TextInk& a, const TextInk& b) { return a.ink.x() < b.ink.x(); });
        for (int i = 0; i < inks.size(); ++i) {
            const TextInk& left = inks.at(i);
            bool neighbourSeen = false;
            for (int j = i + 1; j < inks.size(); ++j) {
                const TextInk& right = inks.at(j);
                if (right.ink.left() > left.ink.right() + std::max(left.blank, right.blank))
                    break;  // sorted by their left edges: none further right comes closer
                if (left.ink.intersects(right.ink)) {
                    faults << where + left.text + QLatin1Char('|') + right.text + QStringLiteral(" over each other");
                    continue;
                }
                if (neighbourSeen || !onOneLine(left, right))
                    continue;
                neighbourSeen = true;
                if (right.ink.left() - left.ink.right() < std::min(left.blank, right.blank) / 2)
                    faults << where + left.text + QLatin1Char('|') + right.text + QStringLiteral(" run together");
            }
        }
    }
    return faults;
}


QStringList overLines(const PageRecorder& printed)
{
    QStringList faults;
    for (int page = 0; page < printed.pages.size(); ++page) {
        // The band each pen covers, and whether its line runs across.
        QList<QPair<QRectF, bool>> bands;
        for (const PageRecorder::Line& drawn : printed.lines.value(page)) {
            const QLineF& line = drawn.line;
            if (line.dx() != 0 && line.dy() != 0)
                continue;
            // Across the line, the pen's width; along it, the line's length.
            const qreal half = drawn.width / 2;
            const bool level = line.dy() == 0;
            const QRectF run = QRectF(line.p1(), line.p2()).normalized();
            bands << qMakePair(level ? run.adjusted(0, -half, 0, half) : run.adjusted(-half, 0, half, 0), level);
        }
        const QString where = QStringLiteral("page %1: ").arg(page + 1);
        for (const TextInk& text : textInk(printed, page)) {
            const QRectF seen = text.field.isNull() ? text.ink : text.ink.intersected(text.field);
            if (seen.isEmpty())
                continue;
            for (const auto& band : qAsConst(bands)) {
                const QRectF shared = seen.intersected(band.first);
                const qreal along = band.second ? shared.width() : shared.height();
                const qreal across = band.second ? shared.height() : shared.width();
                const qreal pen = band.second ? band.first.height() : band.first.width();
                if (along > 0.5 && across >= pen) {
                    faults << where + text.text + QStringLiteral(" over a line");
                    break;
                }
            }
        }
    }
    return faults;
}
