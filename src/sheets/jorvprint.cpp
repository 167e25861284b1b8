/*
 * Prepares pages for a painter and hands back the rectangle to draw in. newPage() branches on what
 * the painter paints on: a printer is fed and measured, another device gets fixed millimetre
 * margins, and a painter without a device is begun on a new printer once the dialog is accepted.
 * The two print() overloads set the painter member and then call paintPage(). The members printer
 * and ownsPrinter carry the state between pages, and end() must run while the caller's painter
 * still exists if the printer is owned.
 */
#include "jorvprint.h"

#include "printdialogseam.h"

#include <QDebug>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPaintEngine>
#include <QPrinter>

namespace {

// Nothing printed comes closer than this to the paper's edge (inches).
const double minimumMargin = 0.25;

// Returns only what is missing up to the minimum: a margin of 0.1 gives 0.15, one of 0.25 or more
// gives 0.
double extraInset(double margin)
{
    return margin < minimumMargin ? minimumMargin - margin : 0.0;
}

// The devType() test makes the static cast valid; null and other kinds of device both give null.
QPrinter* asPrinter(QPaintDevice* device)
{
    return device && device->devType() == QInternal::Printer ? static_cast<QPrinter*>(device) : nullptr;
}

} // namespace

JorvPrint::JorvPrint() = default;

// Reaches for the caller's painter only when a printer is still owned, so in that case the painter
// must outlive this object.
JorvPrint::~JorvPrint()
{
    if (ownsPrinter)
        end();
}

void JorvPrint::end()
{
    if (!ownsPrinter)
        return;
    // The painter has to stop before its printer is deleted, or it would go on painting on a
    // destroyed device.
    if (outputPainter && outputPainter->isActive())
        outputPainter->end();
    delete printer;
    printer = nullptr;
    ownsPrinter = false;
}

// ---------------------------------------------------------------------------
// Viewports

QRectF JorvPrint::viewPortF(QPrinter* printer)
{
    if (!printer)
        return QRectF();
    const QPageLayout layout = printer->pageLayout();
    // The page size keeps its portrait form even when the layout is landscape, while the paint
    // rectangle is turned. Unswapped, an 8.5 x 11 page with paint reaching to 10.9 across would
    // yield a right margin of -2.4 and a far too large inset.
    QRectF full = layout.pageSize().rect(QPageSize::Inch);
    const QRectF paint = layout.paintRect(QPageLayout::Inch);
    if (paint.width() > paint.height() && full.height() > full.width())
        full = QRectF(full.x(), full.y(), full.height(), full.width());

    const double left = extraInset(paint.x());
    const double top = extraInset(paint.y());
    const double right = extraInset(full.x() + full.width() - (paint.x() + paint.width()));
    const double bottom = extraInset(full.y() + full.height() - (paint.y() + paint.height()));
    const double r = printer->resolution();
    qDebug("JorvPrint::viewPortF( page=%f x %f paint=%f,%f %f x %f resolution=%f)", full.width(), full.height(),
           paint.x(), paint.y(), paint.width(), paint.height(), r);
    // The origin is the corner of the paint rectangle, so only the extra inset shifts it: a 0.1
    // inch margin at 600 dpi gives x = 90.
    return QRectF(r * left, r * top, r * (paint.width() - left - right), r * (paint.height() - top - bottom));
}

QRect JorvPrint::viewPort(QPaintDevice* device)
{
    QPrinter* p = asPrinter(device);
    if (!p)
        return QRect();
    const QRectF f = viewPortF(p);
    return QRect(qRound(f.x()), qRound(f.y()), qRound(f.width()), qRound(f.height()));
}

// ---------------------------------------------------------------------------
// Pages

bool JorvPrint::newPage(QPainter* painter, int* pageCounter, QRect* viewport)
{
    if (!outputPainter)
        outputPainter = painter;
    return newPage(pageCounter, viewport);
}

bool JorvPrint::newPage(int* pageCounter, QRect* viewport)
{
    // paintPage() draws with this member, so it follows the output painter on every call.
    painter = outputPainter;
    QPaintDevice* device = painter ? painter->device() : nullptr;
    QPaintEngine* engine = painter ? painter->paintEngine() : nullptr;
    qDebug("JorvPrint::newPage( page=%d device=%p PaintEngine=%p type=%d)", *pageCounter,
           static_cast<void*>(device), static_cast<void*>(engine), engine ? int(engine->type()) : -1);
    if (!painter) {
        ++*pageCounter;
        return false;
    }
    if (device) {
        if (QPrinter* p = asPrinter(device))
            return newPrinterPage(p, pageCounter, viewport);
        newDevicePage(device, pageCounter, viewport);
        return true;
    }
    return setUpOwnPrinter(pageCounter, viewport);
}

bool JorvPrint::newPrinterPage(QPrinter* device, int* pageCounter, QRect* viewport)
{
    // A printer created here stays owned while its pages are printed.
    if (device != printer)
        ownsPrinter = false;
    // The first page is already open once painting has begun, so a counter of 0 feeds nothing.
    // With fromPage() 3, calls entering with 1 or 2 feed nothing either; the one entering with 3
    // does.
    printer = device;
    if (*pageCounter > 0 && *pageCounter >= printer->fromPage())
        printer->newPage();
    *viewport = viewPort(printer);
    ++*pageCounter;
    return true;
}

void JorvPrint::newDevicePage(QPaintDevice* device, int* pageCounter, QRect* viewport)
{
    printer = nullptr;
    ownsPrinter = false;
    const double dpmmX = device->logicalDpiX() / 25.4;
    const double dpmmY = device->logicalDpiY() / 25.4;
    const int w = device->width();
    const int h = device->height();
    // Millimetres across and down the page; a landscape device takes them
    // with the resolutions swapped.
    const bool portrait = h > w;
    // At 10 pixels per millimetre a portrait device of 2100 x 2970 gives a viewport at 90,90 of
    // 1920 x 2740. A square device counts as landscape.
    const double across = portrait ? dpmmX : dpmmY;
    const double down = portrait ? dpmmY : dpmmX;
    const auto mmAcross = [across](int mm) { return int(mm * across); };
    const auto mmDown = [down](int mm) { return int(mm * down); };
    if (portrait)
        *viewport = QRect(mmAcross(9), mmDown(9), w - mmAcross(18), h - mmDown(23));
    else
        *viewport = QRect(mmAcross(14), mmDown(9), w - mmAcross(23), h - mmDown(18));

    // The page marks: a dot at the paper's top and a line at its bottom.
    QPen pen = painter->pen();
    pen.setWidth(qMax(3, pen.width() * 3));
    pen.setStyle(Qt::DashDotLine);
    painter->setPen(pen);
    const int markTop = viewport->top() - mmDown(9);
    const int markBottom = viewport->bottom() + mmDown(14);
    painter->drawLine(QLine(0, markTop, 1, markTop));
    painter->drawLine(QLine(0, markBottom, viewport->right() + mmAcross(9), markBottom));
    // Undoes the tripling above, so a pen of width 2 goes to 6 and back to 2.
    pen.setWidth(pen.width() / 3);
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);

    qDebug("VIEWPORT: margin= %d / %d   size=%d / %d dpmi: %f / %f", viewport->x(), viewport->y(),
           viewport->width(), viewport->height(), dpmmX, dpmmY);
    ++*pageCounter;
}

bool JorvPrint::setUpOwnPrinter(int* pageCounter, QRect* viewport)
{
    ownsPrinter = true;
    qDebug("creating PDF- device");
    printer = new QPrinter(QPrinter::HighResolution);
    if (askPrintDialog(printer)) {
        // Set after the dialog, this overrides the orientation chosen there. An empty rectangle,
        // as print() passes, compares -1 with -1 and so gives landscape.
        const bool portrait = viewport->right() - viewport->left() < viewport->bottom() - viewport->top();
        printer->setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
        if (outputPainter->begin(printer)) {
            *pageCounter = 0;
            // The counter restarts at 0, so no page is fed and it leaves as 1; the printer matches
            // the member, so it stays owned.
            return newPrinterPage(printer, pageCounter, viewport);
        }
        qDebug("JorvPrint::newPage: unable to begin painting on the printer");
    } else {
        qDebug("unable to setup the printer");
    }
    // Reached when the dialog is declined or painting cannot begin. Clearing the pointer and the
    // flag keeps end() from deleting the printer again.
    delete printer;
    printer = nullptr;
    ownsPrinter = false;
    ++*pageCounter;
    return false;
}

// ---------------------------------------------------------------------------
// Printing

void JorvPrint::print(QPainter* painter, int* pageCounter)
{
    // Replaces a painter adopted earlier, whereas newPage() keeps the first one it was given.
    outputPainter = painter;
    const QPainter::RenderHints hints =
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
    // A painter without a device takes the hints once its printer is set up.
    const bool wasActive = painter->isActive();
    if (wasActive)
        painter->setRenderHints(hints, true);
    QRect viewport(0, 0, 0, 0);
    if (newPage(pageCounter, &viewport)) {
        if (!wasActive)
            painter->setRenderHints(hints, true);
        paintPage(viewport);
    }
    if (ownsPrinter)
        end();
}

void JorvPrint::print(QPaintDevice* device, int* pageCounter)
{
    QPainter local;
    // Painting must have begun before newPage() can feed the printer. On failure the counter stays
    // as it was.
    if (!local.begin(device)) {
        qDebug("JorvPrint::print: unable to paint on the device");
        return;
    }
    painter = &local;
    // The page range is that of the printer printed on, else the device's.
    QPrinter* range = printer ? printer : asPrinter(device);
    const int firstPage = range ? range->fromPage() : 0;
    if (*pageCounter > 0 && *pageCounter >= firstPage) {
        if (QPrinter* p = asPrinter(device))
            p->newPage();
    }
    paintPage(viewPort(device));
    ++*pageCounter;
    local.end();
    // The member points at a local painter and must not outlive this call.
    painter = nullptr;
}

void JorvPrint::paintPage(const QRect& viewport)
{
    // Without a print in progress there may be no painter, and then nothing is drawn.
    if (painter)
        painter->drawRect(viewport);
}
