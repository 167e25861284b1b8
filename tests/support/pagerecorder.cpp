/*
 * Collects what a QPainter draws on the recorder into three lists with one entry per page, and
 * answers questions about them afterwards. The painter gets its engine from paintEngine(); the
 * engine's begin() opens a page, newPage() opens each further one, and the draw calls append to
 * the last entry. The three lists must grow together, so that one index means the same page in
 * each. Pixmaps, images, polygons and paths leave no trace. The queries only read the lists, so
 * they are meant for when painting is done.
 */
#include "pagerecorder.h"

#include "sheets/typefloor.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>

class PageRecorder::Engine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating transformations: coordinates arrive
    // untransformed, and the draw methods have to map them.
    explicit Engine(PageRecorder* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner(owner) {}

    // A second painter on the same recorder adds its page after those already recorded; nothing is
    // reset.
    bool begin(QPaintDevice*) override
    {
        owner->pages.append(QList<Text>());
        owner->boxes.append(QList<QRectF>());
        owner->lines.append(QList<Line>());
        return true;
    }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF* rects, int count) override
    {
        const QTransform combined = painter()->combinedTransform();
        for (int i = 0; i < count; ++i)
            owner->boxes.last().append(combined.mapRect(rects[i]));
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawLines(const QLineF* lines, int count) override
    {
        const QTransform combined = painter()->combinedTransform();
        // The determinant is the factor for areas, its root a mean one for lengths: scaling by 2
        // and 8 gives 16, so a pen of 3 comes out 12 wide. A turn alone leaves the width as it is.
        const qreal scale = std::sqrt(std::abs(combined.determinant()));
        const QPen& pen = painter()->pen();
        if (pen.style() == Qt::NoPen)
            return;
        // A cosmetic pen is a pixel wide whatever the transformation.
        const qreal width = pen.isCosmetic() ? qMax(qreal(1), pen.widthF()) : pen.widthF() * scale;
        for (int i = 0; i < count; ++i)
            owner->lines.last().append({combined.map(lines[i]), width});
    }
    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QTransform& transform = painter()->transform();
        const QTransform combined = painter()->combinedTransform();
        // The painter tells its clip in logical coordinates, hence the mapping; a turned clip
        // becomes its upright bounding rectangle.
        const QRectF field = painter()->hasClipping() ? combined.mapRect(painter()->clipBoundingRect()) : QRectF();
        QString text = item.text();
        text.remove(QChar(0x200B));
        // Lengths along the text's own line and across it, however the
        // painter was scaled or turned.
        const qreal along = std::hypot(transform.m11(), transform.m12());
        // Under scale(2, 3) along is 2 and across 3. A quarter turn gives hypot(0, 1) = 1 for
        // both, where m11 or m22 alone would give 0.
        const qreal across = std::hypot(transform.m21(), transform.m22());
        const qreal blank = QFontMetricsF(item.font()).horizontalAdvance(QLatin1Char(' ')) * along;
        owner->pages.last().append({text, transform.map(at), item.width() * along, item.ascent() * across,
                                    item.descent() * across, item.font(), at, combined, field, blank});
    }
    Type type() const override { return QPaintEngine::User; }

private:
    PageRecorder* owner;
};

PageRecorder::PageRecorder() : QPrinter(QPrinter::HighResolution), engine(new Engine(this))
{
    setOutputFormat(QPrinter::PdfFormat);
}

// Defined here, where Engine is a complete type, as unique_ptr needs it to be for deleting it.
PageRecorder::~PageRecorder() = default;

QPaintEngine* PageRecorder::paintEngine() const
{
    return engine.get();
}

// Stands in for the base method, which is not called. One begin() and two calls of this make three
// pages.
bool PageRecorder::newPage()
{
    pages.append(QList<Text>());
    boxes.append(QList<QRectF>());
    lines.append(QList<Line>());
    return true;
}

// A text's font was set for the screen (a document laid out before it is
// drawn) or for the printer (a painter drawing on it), and the painter may
// have been scaled: how wide the text came out on the page, against how wide
// its font sets it on the printer, gives the size on the paper.
qreal PageRecorder::printedPoints(const Text& text) const
{
    const qreal onPrinter = QFontMetricsF(text.font, this).horizontalAdvance(text.text);
    // A 10 pt font that would set the text 200 pixels wide on the printer, but took 100 on the
    // page, was printed in 5 pt.
    return onPrinter > 0 ? text.font.pointSizeF() * text.width / onPrinter : 0;
}

QStringList PageRecorder::belowTypeFloor() const
{
    const QSizeF paper = pageLayout().fullRect(QPageLayout::Millimeter).size();
    // The shorter side decides, so turning the paper does not move the limit: for A4 it is 210 mm
    // either way.
    const qreal smallest = TypeFloor::printedPoints(std::min(paper.width(), paper.height()));
    QStringList small;
    for (int page = 0; page < pages.size(); ++page) {
        for (const Text& text : pages.at(page)) {
            const qreal points = printedPoints(text);
            if (!text.text.trimmed().isEmpty() && points < smallest * 0.98)
                small << QStringLiteral("page %1: %2 in %3 pt").arg(page + 1).arg(text.text).arg(points, 0, 'f', 2);
        }
    }
    return small;
}

QStringList PageRecorder::texts(int page) const
{
    QStringList result;
    for (const Text& text : pages.value(page))
        result.append(text.text);
    return result;
}

// Looks inside one drawn piece at a time, so a phrase broken over two lines is not found. A page
// out of range shows nothing.
bool PageRecorder::shows(int page, const QString& text) const
{
    for (const Text& drawn : pages.value(page)) {
        if (drawn.text.contains(text))
            return true;
    }
    return false;
}

int PageRecorder::pageOf(const QString& text) const
{
    for (int page = 0; page < pages.size(); ++page) {
        if (shows(page, text))
            return page;
    }
    return -1;
}


QStringList PageRecorder::crowded(qreal gap) const
{
    QStringList found;
    for (int page = 0; page < pages.size(); ++page) {
        // A copy, so that sorting by left edge leaves the recorded drawing order alone.
        QList<Text> texts = pages.at(page);
        std::sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) { return a.at.x() < b.at.x(); });
        for (int i = 0; i < texts.size(); ++i) {
            const Text& left = texts.at(i);
            if (left.text.trimmed().isEmpty())
                continue;
            for (int j = i + 1; j < texts.size(); ++j) {
                const Text& right = texts.at(j);
                if (right.text.trimmed().isEmpty())
                    continue;
                // On one line: their heights overlap by more than half the
                // lower one's.
                const qreal top = std::max(left.at.y() - left.ascent, right.at.y() - right.ascent);
                const qreal bottom = std::min(left.at.y() + left.descent, right.at.y() + right.descent);
                const qreal lower = std::min(left.ascent + left.descent, right.ascent + right.descent);
                // Two texts 40 high, one 15 lower than the other, overlap by 25; that is more than
                // 20, so they share a line.
                if (bottom - top <= lower / 2)
                    continue;
                // Negative when the texts overlap. A left text at 100, 50 wide, and a right one at
                // 155 leave 5, too little for a gap of 10.
                if (right.at.x() - (left.at.x() + left.width) < gap)
                    found << QStringLiteral("page %1: %2|%3").arg(page + 1).arg(left.text, right.text);
                break;  // the nearest text to its right on its line
            }
        }
    }
    return found;
}
