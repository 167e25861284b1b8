// A printer that records its pages as pictures instead of printing them:
// PreviewPrinter (screen resolution) paints through QPreviewPaintEngine,
// which keeps one in-memory QPicture per page. Page geometry, resolution and
// the printer's properties stay those of the printer's own print engine, so
// whatever is painted on it is laid out as for that printer. The print
// preview's picture export paints a document on it and draws the pages into
// images.
#pragma once

#include <QList>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>

#include <memory>

class QPainter;
class QPicture;

class QPreviewPaintEngine : public QPaintEngine, public QPrintEngine
{
public:
    // Every paint feature but gradients relative to the object's bounds;
    // idle, no proxies.
    QPreviewPaintEngine();
    ~QPreviewPaintEngine() override;

    // Properties and metrics are forwarded to printEngine; paintEngine is
    // kept for the owner.
    void setProxyEngines(QPrintEngine* printEngine, QPaintEngine* paintEngine);

    // The pages recorded since the last begin(), still owned by the engine.
    QList<const QPicture*> pages() const;

    // Discards the pages recorded before and starts the first page with the
    // state of the painter that began the engine.
    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& s) override;
    Type type() const override;

    // A new page with a painter in its default state.
    bool newPage() override;
    // Ends and discards every page recorded.
    bool abort() override;
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override;
    QVariant property(PrintEnginePropertyKey key) const override;
    int metric(QPaintDevice::PaintDeviceMetric metric) const override;
    QPrinter::PrinterState printerState() const override;

private:
    void startPage();

    QList<QPicture*> recorded;
    QPaintEngine* engine = nullptr;  // of the current page's painter
    std::unique_ptr<QPainter> pagePainter;
    QPrinter::PrinterState state = QPrinter::Idle;
    QPrintEngine* proxyPrintEngine = nullptr;
    QPaintEngine* proxyPaintEngine = nullptr;
};

class PreviewPrinter : public QPrinter
{
public:
    PreviewPrinter();
    ~PreviewPrinter() override;

    QPaintEngine* paintEngine() const override;
    bool newPage() override;

    // The recorded pages, owned by the recording engine.
    QList<const QPicture*> pages() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPreviewPaintEngine> recorder;
};
