#include "bodypainter.h"

#include "fartext.h"
#include "pagedlayout.h"
#include "tablepainter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace {

// Less than the layout's least unit: a band of the window that ends this
// much above a table leaves the table out of the document's drawing.
const qreal apart = 1.0 / 256;

// Whether the document's drawing alone draws the body: the root frame has a
// border or a background, which it draws in the area it is asked to draw,
// or a frame floats beside the text.
bool drawnWhole(QTextDocument* body)
{
    QTextFrame* root = body->rootFrame();
    const QTextFrameFormat format = root->frameFormat();
    if (format.border() != 0 || format.background().style() != Qt::NoBrush)
        return true;
    const QList<QTextFrame*> frames = root->childFrames();
    return std::any_of(frames.cbegin(), frames.cend(), [](QTextFrame* frame) {
        return frame->frameFormat().position() != QTextFrameFormat::InFlow;
    });
}

} // namespace

BodyPainter::BodyPainter(QTextDocument* body, qreal pageHeight, bool byTheDocument)
    : body(body), pageHeight(pageHeight)
{
    QAbstractTextDocumentLayout* layout = body->documentLayout();
    const QTextFrameFormat root = body->rootFrame()->frameFormat();
    rootClip = layout->frameBoundingRect(body->rootFrame())
                   .adjusted(PagedLayout::fixedLength(root.leftMargin()), 0,
                             -PagedLayout::fixedLength(root.rightMargin()), 0);
    if (!byTheDocument && !drawnWhole(body)) {
        for (QTextFrame* frame : body->rootFrame()->childFrames()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            if (!table)
                continue;
            auto painter = std::make_unique<TablePainter>();
            if (!painter->read(table))
                continue;
            const QRectF area = painter->area();
            if (int(area.top() / pageHeight) == int(area.bottom() / pageHeight))
                continue;
            drawnHere.insert(table);
            tables.push_back(std::move(painter));
        }
    }
}

BodyPainter::~BodyPainter() = default;

void BodyPainter::draw(QPainter* painter, const QRectF& window)
{
    painter->save();
    painter->setClipRect(QRectF(QPointF(0, 0), window.size()));
    // The tables drawn here that reach the window, and the bands above,
    // between and below them, which the document's drawing draws.
    auto table = std::lower_bound(tables.cbegin(), tables.cend(), window.top(),
                                  [](const std::unique_ptr<TablePainter>& drawn, qreal top) {
                                      return drawn->area().bottom() + apart < top;
                                  });
    qreal from = window.top();
    for (; table != tables.cend() && (*table)->area().top() - apart <= window.bottom(); ++table) {
        const QRectF area = (*table)->area();
        drawByTheDocument(painter, window, QRectF(window.left(), from, window.width(), area.top() - apart - from));
        (*table)->draw(painter, window, rootClip);
        from = area.bottom() + apart;
    }
    drawByTheDocument(painter, window, QRectF(window.left(), from, window.width(), window.bottom() - from));
    painter->restore();
    if (window.bottom() >= FarText::reach - 1) {
        if (!farText)
            farText = std::make_unique<FarText>(body, pageHeight, drawnHere);
        farText->draw(painter, window);
    }
}

void BodyPainter::drawByTheDocument(QPainter* painter, const QRectF& window, const QRectF& band) const
{
    // An empty clip would have it draw the whole body.
    if (band.height() <= 0)
        return;
    painter->save();
    painter->translate(0, -window.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = band;
    body->documentLayout()->draw(painter, context);
    painter->restore();
}
