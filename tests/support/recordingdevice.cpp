/*
 * Records painting as data instead of pixels. A QPainter on the device draws through the engine
 * from paintEngine(), which maps coordinates by the painter's transformation and appends to the
 * device's public lists of texts, lines and fills. Shapes are broken down into these: outlines
 * become lines, areas become the rectangles around them. The lists go on growing from one painter
 * to the next until clear() empties them, and the finders search the texts recorded so far.
 */
#include "recordingdevice.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTextItem>

class RecordingEngine : public QPaintEngine
{
public:
    explicit RecordingEngine(RecordingDevice* device) : QPaintEngine(QPaintEngine::AllFeatures), device(device) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing to keep here: pen and brush are read from the engine's state when a line or fill is
    // recorded.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        RecordedText text;
        text.text = item.text();
        text.position = transform().map(p);
        // The size as the font was set; unlike the position it does not follow the painter's
        // scaling. A font set in pixels gives -1.
        text.pointSize = item.font().pointSizeF();
        text.weight = item.font().weight();
        device->texts.append(text);
    }

    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            addLine(lines[i]);
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF& r = rects[i];
            // addFill() takes device coordinates, addLine() maps its line itself. Passing a mapped
            // line would apply the transformation twice.
            addFill(transform().mapRect(r));
            addLine(QLineF(r.topLeft(), r.topRight()));
            addLine(QLineF(r.topRight(), r.bottomRight()));
            addLine(QLineF(r.bottomRight(), r.bottomLeft()));
            addLine(QLineF(r.bottomLeft(), r.topLeft()));
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 1)
            return;
        // The fill is recorded as the bounding rectangle, whatever the polygon's shape; an open
        // polyline has none.
        if (mode != PolylineMode)
            addFill(transform().map(QPolygonF(QVector<QPointF>(points, points + count))).boundingRect());
        for (int i = 1; i < count; ++i)
            addLine(QLineF(points[i - 1], points[i]));
        // Closes the outline: four points give three lines above and the fourth here. With two
        // points the closing line would only retrace the first.
        if (mode != PolylineMode && count > 2)
            addLine(QLineF(points[count - 1], points[0]));
    }

    void drawPath(const QPainterPath& path) override
    {
        // One fill for the whole path. The subpaths then go on as polylines, with curves flattened
        // into short lines, so that none of them adds a fill of its own.
        addFill(transform().map(path).boundingRect());
        for (const QPolygonF& polygon : path.toSubpathPolygons())
            drawPolygon(polygon.constData(), polygon.size(), PolylineMode);
    }

    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

private:
    QTransform transform() const { return painter() ? painter()->combinedTransform() : QTransform(); }

    void addLine(const QLineF& line)
    {
        const QPen pen = state->pen();
        if (pen.style() == Qt::NoPen)
            return;
        RecordedLine recorded;
        recorded.line = transform().map(line);
        // The width in the pen's own units, not scaled with the line's end points.
        recorded.penWidth = pen.widthF();
        recorded.style = pen.style();
        recorded.color = pen.color();
        device->lines.append(recorded);
    }

    void addFill(const QRectF& rect)
    {
        const QBrush brush = state->brush();
        if (brush.style() == Qt::NoBrush)
            return;
        device->fills.append({ rect, brush.color() });
    }

    RecordingDevice* device;
};

RecordingDevice::RecordingDevice(const QSize& size, int dpi)
    : size(size), dpi(dpi), engine(new RecordingEngine(this))
{
}

// Defined here because the header only declares RecordingEngine, and unique_ptr needs the complete
// type to delete it.
RecordingDevice::~RecordingDevice() = default;

QPaintEngine* RecordingDevice::paintEngine() const
{
    return engine.get();
}

void RecordingDevice::clear()
{
    texts.clear();
    lines.clear();
    fills.clear();
}

QStringList RecordingDevice::textStrings() const
{
    QStringList out;
    for (const RecordedText& t : texts)
        out << t.text;
    return out;
}

// The pointer leads into the texts list, so it must not be used after clear() or further painting.
const RecordedText* RecordingDevice::findText(const QString& text) const
{
    for (const RecordedText& t : texts) {
        if (t.text == text)
            return &t;
    }
    return nullptr;
}

QList<RecordedText> RecordingDevice::textsEqual(const QString& text) const
{
    QList<RecordedText> out;
    for (const RecordedText& t : texts) {
        if (t.text == text)
            out << t;
    }
    return out;
}

// Only the start of the base line counts: a text that begins left of the rectangle and runs into
// it is left out.
QList<RecordedText> RecordingDevice::textsIn(const QRectF& rect) const
{
    QList<RecordedText> out;
    for (const RecordedText& t : texts) {
        if (rect.contains(t.position))
            out << t;
    }
    return out;
}

int RecordingDevice::metric(PaintDeviceMetric m) const
{
    switch (m) {
    case PdmWidth:
        return size.width();
    case PdmHeight:
        return size.height();
    case PdmWidthMM:
        // With the default page 2100 * 25.4 / 254 gives 210 mm, and the height 297 mm.
        return qRound(size.width() * 25.4 / dpi);
    case PdmHeightMM:
        return qRound(size.height() * 25.4 / dpi);
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDepth:
        return 32;
    // QPainter turns point sizes into pixels by this resolution: at 254 dpi a font of 72 pt is 254
    // pixels in size.
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return dpi;
    case PdmDevicePixelRatio:
        return 1;
    // The ratio of 1 in the fixed-point form Qt uses for fractional ratios.
    case PdmDevicePixelRatioScaled:
        return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
}
