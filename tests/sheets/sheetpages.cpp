/*
 * Reads back what a sheet drew on a recording device and recomputes measures for comparison with
 * it. Texts are filtered by size, sorted into rows or matched against captions that may have been
 * shortened. The measuring functions ask the painter's own device for font metrics, so expected
 * positions follow its resolution.
 */
#include "sheetpages.h"

#include "core/helpers.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

QStringList readingOrder(QList<RecordedText> texts, double top, double rowHeight)
{
    // With top 100 and rowHeight 20, y 119 is row 0 and y 120 is row 1. Texts in one row with the
    // same x keep their drawing order through the stable sort.
    const auto rowOf = [top, rowHeight](const RecordedText& t) { return int((t.position.y() - top) / rowHeight); };
    std::stable_sort(texts.begin(), texts.end(), [&rowOf](const RecordedText& a, const RecordedText& b) {
        return rowOf(a) != rowOf(b) ? rowOf(a) < rowOf(b) : a.position.x() < b.position.x();
    });
    QStringList out;
    for (const RecordedText& t : texts)
        out << t.text.trimmed();
    return out;
}

QList<RecordedText> withSize(const QList<RecordedText>& texts, qreal pointSize, int bold)
{
    QList<RecordedText> out;
    for (const RecordedText& t : texts) {
        if (qFuzzyCompare(t.pointSize, pointSize) && (bold < 0 || t.isBold() == bool(bold)))
            out << t;
    }
    return out;
}

bool readsAs(const QString& drawn, const QString& caption)
{
    const QString text = drawn.trimmed();
    if (text == caption)
        return true;
    const QChar ellipsis(0x2026);
    // At least three characters must stand before the ellipsis, so "Eli…" reads as "Elite Frauen"
    // but "El…" does not.
    return text.size() > 3 && text.endsWith(ellipsis) && caption.startsWith(text.left(text.size() - 1));
}

int captionCount(const RecordingDevice& device, const QString& caption)
{
    int count = 0;
    for (const RecordedText& t : device.texts) {
        if (readsAs(t.text, caption))
            ++count;
    }
    return count;
}

const RecordedText* trimmedText(const RecordingDevice& device, const QString& text)
{
    for (const RecordedText& t : device.texts) {
        if (t.text.trimmed() == text)
            return &t;
    }
    return nullptr;
}

ACJudgementData judgementOf(int jury)
{
    ACJudgementData j;
    j.Gericht = jury;
    j.marks.resize(ACJudgementData::MarkCount);
    return j;
}

ACJudgementMark mark(int x, int w, int s, int o, int percent, int tacticalPoints)
{
    ACJudgementMark m;
    m.X = quint8(x);
    m.W = quint8(w);
    m.S = quint8(s);
    m.O = quint8(o);
    m.P = quint8(percent);
    m.tacticalPoints = quint16(tacticalPoints);
    return m;
}

double lineHeightAt(const QPainter& painter, int pointSize)
{
    QFont font = painter.font();
    font.setPointSize(pointSize);
    return QFontMetricsF(font, painter.device()).height();
}

int titleHeight(const QPainter& painter)
{
    // Cuts off the fraction: a line height of 27.3 gives 40.95 and so 40.
    return int(1.5 * lineHeightAt(painter, 18));
}

QString footerDate()
{
    return dateText(currentDay());
}

double footerHeight(QPainter& painter)
{
    // Measuring needs the 8 point font set on the painter; the caller's font is put back so that
    // later measurements are not affected.
    const QFont before = painter.font();
    QFont font = before;
    font.setPointSize(8);
    painter.setFont(font);
    const double height =
        painter.boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignRight | Qt::AlignBottom, footerDate()).height();
    painter.setFont(before);
    return height;
}

QRectF pageAround(QPaintDevice& device, const QRectF& content)
{
    QPainter painter(&device);
    // Only the height grows; a sheet that takes the footer line off the bottom is left with
    // exactly content.
    return QRectF(content.x(), content.y(), content.width(), content.height() + footerHeight(painter));
}
