/*
 * Captures whatever is painted on a printer as one picture per page. PreviewPrinter hands its
 * recorder to QPainter as the paint engine; begin() and newPage() open a picture with a painter of
 * its own, and the drawing calls pass on to that painter's engine. Finished pictures stay in the
 * recorded list, while metrics and properties are answered by the printer's own print engine. The
 * page painter must be gone before its picture is deleted, an order that begin(), abort() and the
 * destructor share.
 */
#include "previewprinter.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

QPreviewPaintEngine::QPreviewPaintEngine()
    : QPaintEngine(QPaintEngine::PaintEngineFeatures(QPaintEngine::AllFeatures) & ~QPaintEngine::ObjectBoundingModeGradients)
{
}

QPreviewPaintEngine::~QPreviewPaintEngine()
{
    // The painter may still be active on the last picture, so it ends first.
    pagePainter.reset();
    qDeleteAll(recorded);
}

void QPreviewPaintEngine::setProxyEngines(QPrintEngine* printEngine, QPaintEngine* paintEngine)
{
    proxyPrintEngine = printEngine;
    proxyPaintEngine = paintEngine;
}

// The list is a copy but the pictures are not: the pointers hold until the next begin(), abort()
// or the engine's destruction.
QList<const QPicture*> QPreviewPaintEngine::pages() const
{
    QList<const QPicture*> pages;
    for (QPicture* page : recorded)
        pages << page;
    return pages;
}

// Callers reset pagePainter beforehand, which closes the finished picture. The engine pointer is
// fetched anew here because the previous one went with its page.
void QPreviewPaintEngine::startPage()
{
    auto* page = new QPicture;
    pagePainter = std::make_unique<QPainter>(page);
    engine = pagePainter->paintEngine();
    recorded.append(page);
}

bool QPreviewPaintEngine::begin(QPaintDevice*)
{
    pagePainter.reset();
    qDeleteAll(recorded);
    recorded.clear();
    startPage();

    // The page painter takes over the state of the painter that began us.
    if (const QPainter* outer = painter()) {
        pagePainter->setRenderHints(outer->renderHints());
        pagePainter->setLayoutDirection(outer->layoutDirection());
        pagePainter->setFont(outer->font());
        pagePainter->setPen(outer->pen());
        pagePainter->setBrush(outer->brush());
        pagePainter->setBrushOrigin(outer->brushOrigin());
        pagePainter->setBackground(outer->background());
        pagePainter->setBackgroundMode(outer->backgroundMode());
        pagePainter->setOpacity(outer->opacity());
        pagePainter->setCompositionMode(outer->compositionMode());
        // Comes before the clip: clipPath() gives logical coordinates, which mean the same place
        // only under the same transform.
        pagePainter->setTransform(outer->transform());
        if (outer->hasClipping())
            pagePainter->setClipPath(outer->clipPath());
    }
    state = QPrinter::Active;
    qDebug("QPreviewPaintEngine::begin");
    return true;
}

bool QPreviewPaintEngine::end()
{
    qDebug("QPreviewPaintEngine::end %d picturs/pages present", int(recorded.size()));
    // Destroying the painter completes the last picture. The engine pointer would dangle after
    // that, so it is cleared, and drawing calls that come later do nothing.
    pagePainter.reset();
    engine = nullptr;
    state = QPrinter::Idle;
    return true;
}

bool QPreviewPaintEngine::newPage()
{
    // The picture of the finished page stays in the list.
    pagePainter.reset();
    startPage();
    return true;
}

bool QPreviewPaintEngine::abort()
{
    // Closes the painter before the pictures go. It also sets the state to Idle, so Aborted has to
    // be set afterwards.
    end();
    qDeleteAll(recorded);
    recorded.clear();
    state = QPrinter::Aborted;
    return true;
}

// Like the drawing calls below, this goes unchanged to the current page's engine, and is dropped
// when no page is open.
void QPreviewPaintEngine::updateState(const QPaintEngineState& paintState)
{
    if (engine)
        engine->updateState(paintState);
}

void QPreviewPaintEngine::drawPath(const QPainterPath& path)
{
    if (engine)
        engine->drawPath(path);
}

void QPreviewPaintEngine::drawPolygon(const QPointF* points, int pointCount, PolygonDrawMode mode)
{
    if (engine)
        engine->drawPolygon(points, pointCount, mode);
}

void QPreviewPaintEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    if (engine)
        engine->drawTextItem(p, textItem);
}

void QPreviewPaintEngine::drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr)
{
    if (engine)
        engine->drawPixmap(r, pm, sr);
}

void QPreviewPaintEngine::drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& s)
{
    if (engine)
        engine->drawTiledPixmap(r, pixmap, s);
}

QPaintEngine::Type QPreviewPaintEngine::type() const
{
    return QPaintEngine::Picture;
}

void QPreviewPaintEngine::setProperty(PrintEnginePropertyKey key, const QVariant& value)
{
    if (proxyPrintEngine)
        proxyPrintEngine->setProperty(key, value);
}

QVariant QPreviewPaintEngine::property(PrintEnginePropertyKey key) const
{
    // Before setProxyEngines() there is nobody to ask: the property is an invalid QVariant and a
    // metric is 0.
    return proxyPrintEngine ? proxyPrintEngine->property(key) : QVariant();
}

int QPreviewPaintEngine::metric(QPaintDevice::PaintDeviceMetric metric) const
{
    return proxyPrintEngine ? proxyPrintEngine->metric(metric) : 0;
}

QPrinter::PrinterState QPreviewPaintEngine::printerState() const
{
    return state;
}

// ---- the printer -----------------------------------------------------------

PreviewPrinter::PreviewPrinter() : QPrinter(QPrinter::ScreenResolution), recorder(std::make_unique<QPreviewPaintEngine>())
{
    // printEngine() is still the one QPrinter made for itself, so metrics forwarded by the
    // recorder do not come back to it.
    recorder->setProxyEngines(printEngine(), recorder.get());
}

PreviewPrinter::~PreviewPrinter() = default;

// QPainter asks the device for its engine here, which is what diverts the painting into the
// recorder.
QPaintEngine* PreviewPrinter::paintEngine() const
{
    return recorder.get();
}

// QPrinter's own version would turn the page on its print engine, and the recorder would go on
// drawing into the same picture.
bool PreviewPrinter::newPage()
{
    return recorder->newPage();
}

int PreviewPrinter::metric(PaintDeviceMetric m) const
{
    return recorder->metric(m);
}

QList<const QPicture*> PreviewPrinter::pages() const
{
    return recorder->pages();
}
