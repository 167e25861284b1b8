#include "printtable.h"

#include "typefloor.h"

#include <QFontMetricsF>
#include <QLine>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The size of a font in its own units: points, or pixels.
qreal sizeOf(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
}

QFont sized(QFont font, qreal size)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(size);
    else
        font.setPixelSize(qMax(1, int(size)));
    return font;
}

// The font's narrower cut, seven eighths of its width (where the font has
// no such cut of its own, its letters narrowed); a font already as narrow
// stays as it is.
QFont narrower(QFont font)
{
    const int own = font.stretch() > 0 ? font.stretch() : int(QFont::Unstretched);
    font.setStretch(qMin(own, int(QFont::SemiCondensed)));
    return font;
}

// The paper's short side in millimetres: a printer's or a PDF writer's
// paper, else the device's own size.
qreal paperShortSide(const QPaintDevice* device)
{
    if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(device)) {
        const QSizeF paper = paged->pageLayout().pageSize().size(QPageSize::Millimeter);
        if (!paper.isEmpty())
            return qMin(paper.width(), paper.height());
    }
    return qMin(device->widthMM(), device->heightMM());
}

// How a text is set in its rectangle: font, the text as drawn (lines
// separated by line feeds) and where its ink and lines lie.
struct Setting
{
    QFont font;
    QString text;
    QRectF extent;  // the ink and, for several lines, their boxes
    qreal blank = 0;
};

// Where the text lies when the painter draws it in the rectangle with the
// alignment in that font: the ink of a line, or of several lines their
// boxes and their ink.
Setting measure(QPainter* painter, const QFont& font, const QRectF& rect, int alignment, const QString& text)
{
    painter->setFont(font);
    const QFontMetricsF metrics(font, painter->device());
    Setting setting{ font, text, QRectF(), metrics.horizontalAdvance(QLatin1Char(' ')) };
    const QRectF laidOut = painter->boundingRect(rect, alignment, text);
    const QStringList lines = text.split(QLatin1Char('\n'));
    QRectF extent = lines.size() > 1 ? laidOut : QRectF();
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const QRectF ink = metrics.tightBoundingRect(line);
        if (ink.isEmpty())
            continue;
        const qreal advance = metrics.horizontalAdvance(line);
        qreal left = rect.left();
        if (alignment & Qt::AlignRight)
            left = rect.right() - advance;
        else if (alignment & Qt::AlignHCenter)
            left = rect.left() + (rect.width() - advance) / 2;
        if (lines.size() == 1)
            left = laidOut.left();
        const QRectF placed = ink.translated(left, laidOut.top() + metrics.ascent() + i * metrics.lineSpacing());
        extent = extent.isNull() ? placed : extent.united(placed);
    }
    setting.extent = extent;
    return setting;
}

// The width a text leaves its neighbours: a blank, or half the rectangle
// where that is narrower than two blanks.
qreal roomIn(const QRectF& rect, qreal blank)
{
    return qMax(rect.width() - blank, rect.width() / 2);
}

bool fits(const Setting& setting, const QRectF& rect)
{
    return setting.extent.isEmpty()
           || (setting.extent.width() <= roomIn(rect, setting.blank) && setting.extent.height() <= rect.height());
}

// The text set in the font given or a smaller one down to the floor: the
// largest size found that fits; false when not even the floor does. Each
// round sets the font by the ratio still missing; the ink does not shrink
// exactly with the size, so a few rounds may be needed.
bool setToFit(QPainter* painter, const QFont& start, qreal floor, const QRectF& rect, int alignment,
              const QString& text, Setting* setting)
{
    QFont font = start;
    for (int round = 0; round < 12; ++round) {
        *setting = measure(painter, font, rect, alignment, text);
        if (fits(*setting, rect))
            return true;
        const qreal size = sizeOf(font);
        if (size <= floor)
            return false;
        qreal factor = 0.97;
        const QRectF& extent = setting->extent;
        const qreal room = roomIn(rect, setting->blank);
        if (extent.width() > room)
            factor = qMin(factor, room / extent.width());
        if (extent.height() > rect.height())
            factor = qMin(factor, rect.height() / extent.height());
        font = sized(font, qMax(floor, size * factor));
    }
    *setting = measure(painter, sized(start, floor), rect, alignment, text);
    return fits(*setting, rect);
}

// The text on two lines, broken where the longer line is the shortest: a
// list after one of its separators, any other text where a line may end
// between two words. The second line starts with the blanks the text
// starts with. Empty when the text has no such place.
QString onTwoLines(const QString& text, const QString& separator, const QFontMetricsF& metrics)
{
    if (text.contains(QLatin1Char('\n')))
        return QString();
    int lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    QVector<int> places;
    if (!separator.isEmpty()) {
        for (int at = text.indexOf(separator, lead); at >= 0; at = text.indexOf(separator, at + 1))
            places << at + separator.size();
    } else {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
        finder.setPosition(lead);
        for (int at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
            places << at;
    }
    QString best;
    qreal bestWidth = 0;
    for (int at : qAsConst(places)) {
        const QString first = text.left(at).trimmed();
        const QString second = text.mid(at).trimmed();
        if (first.isEmpty() || second.isEmpty())
            continue;
        const qreal width = qMax(metrics.horizontalAdvance(first), metrics.horizontalAdvance(second));
        if (best.isEmpty() || width < bestWidth) {
            best = text.left(lead) + first + QLatin1Char('\n') + text.left(lead) + second;
            bestWidth = width;
        }
    }
    return best;
}

// The text on as many lines as it takes at the width: a list broken after
// its separators, an item (or any other text) wider than a line between its
// words, and a piece without such a place wider than a line on a line of its
// own. Every line starts with the blanks the text starts with.
QString onLines(const QString& text, const QString& separator, const QFontMetricsF& metrics, qreal width)
{
    int lead = 0;
    while (lead < text.size() && text.at(lead).isSpace())
        ++lead;
    QStringList pieces;
    if (separator.isEmpty()) {
        pieces << text.mid(lead);
    } else {
        int from = lead;
        for (int at = text.indexOf(separator, lead); at >= 0; at = text.indexOf(separator, at + 1)) {
            pieces << text.mid(from, at + separator.size() - from);
            from = at + separator.size();
        }
        pieces << text.mid(from);
    }
    // A line fits where its box and its ink do, as the fitting measures
    // them, with the blanks it starts with; the painter lays a line out in
    // whole units.
    const auto fitsLine = [&](const QString& line) {
        const QString drawn = text.left(lead) + line.trimmed();
        const QRectF ink = metrics.tightBoundingRect(drawn);
        return std::ceil(qMax(metrics.horizontalAdvance(drawn), ink.right()) - qMin(qreal(0), ink.left())) <= width;
    };
    QStringList lines;
    QString line;
    for (const QString& piece : qAsConst(pieces)) {
        if (!line.isEmpty() && fitsLine(line + piece)) {
            line += piece;
            continue;
        }
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
        line.clear();
        if (fitsLine(piece)) {
            line = piece;
            continue;
        }
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, piece);
        int start = 0;
        int last = -1;
        for (int at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
            if (last > start && !fitsLine(piece.mid(start, at - start))) {
                lines << piece.mid(start, last - start).trimmed();
                start = last;
            }
            last = at;
        }
        line = piece.mid(start);
    }
    if (!line.trimmed().isEmpty())
        lines << line.trimmed();
    for (QString& each : lines)
        each.prepend(text.left(lead));
    return lines.join(QLatin1Char('\n'));
}

// The text on the lines it takes in the rectangle's width, in the largest
// size from the font given down to the floor whose lines the rectangle
// holds; false when not even the floor's do. The lines are found anew for
// each size: a smaller type takes more of the text on a line.
bool setOnLines(QPainter* painter, const QFont& start, qreal floor, const QRectF& rect, int alignment,
                const QString& text, const QString& separator, Setting* setting)
{
    const auto settingAt = [&](qreal size) {
        const QFont font = sized(start, size);
        const QFontMetricsF metrics(font, painter->device());
        const qreal room = roomIn(rect, metrics.horizontalAdvance(QLatin1Char(' ')));
        return measure(painter, font, rect, alignment, onLines(text, separator, metrics, room));
    };
    *setting = settingAt(sizeOf(start));
    if (fits(*setting, rect))
        return true;
    if (sizeOf(start) <= floor)
        return false;
    const Setting atFloor = settingAt(floor);
    if (!fits(atFloor, rect)) {
        *setting = atFloor;
        return false;
    }
    // The largest size that holds them, to a hundredth of the type.
    qreal held = floor;
    qreal tooLarge = sizeOf(start);
    *setting = atFloor;
    while (tooLarge - held > 0.01 * tooLarge) {
        const qreal middle = (held + tooLarge) / 2;
        const Setting trial = settingAt(middle);
        if (fits(trial, rect)) {
            held = middle;
            *setting = trial;
        } else {
            tooLarge = middle;
        }
    }
    return true;
}

// The text on one line or, where it may break, on two, in the largest size
// down to the floor that holds it.
bool setWhole(QPainter* painter, const QFont& start, qreal floor, const QRectF& rect, int alignment,
              const QString& text, const QString& separator, bool mayBreak, Setting* setting)
{
    if (setToFit(painter, start, floor, rect, alignment, text, setting))
        return true;
    if (!mayBreak)
        return false;
    // A list breaks after a separator; a list of one item, as any other
    // text, between two words.
    const QFontMetricsF metrics(start, painter->device());
    QString twoLines = onTwoLines(text, separator, metrics);
    if (twoLines.isEmpty() && !separator.isEmpty())
        twoLines = onTwoLines(text, QString(), metrics);
    return !twoLines.isEmpty() && setToFit(painter, start, floor, rect, alignment, twoLines, setting);
}

// The text shortened to the width: a list to its first item, shortened as
// far as the count of the others beside it needs; any other text line by
// line.
QString shortened(const FieldText& text, const QFontMetricsF& metrics, qreal width)
{
    if (text.itemCount() < 2) {
        QStringList lines = text.text().split(QLatin1Char('\n'));
        for (QString& line : lines)
            line = metrics.elidedText(line, Qt::ElideRight, width);
        return lines.join(QLatin1Char('\n'));
    }
    const qreal count = metrics.horizontalAdvance(text.firstItemAs(QString()));
    return text.firstItemAs(metrics.elidedText(text.firstItem(), Qt::ElideRight, width - count));
}

// The longest shortened text for widths down from the room that fits on
// one line at the floor.
bool setShortened(QPainter* painter, const QFont& atFloor, const QRectF& rect, int alignment, const FieldText& text,
                  Setting* setting)
{
    const QFontMetricsF metrics(atFloor, painter->device());
    qreal width = roomIn(rect, metrics.horizontalAdvance(QLatin1Char(' ')));
    for (int round = 0; round < 12 && width > 0; ++round) {
        const QString drawn = shortened(text, metrics, width);
        if (drawn.trimmed().isEmpty())
            return false;
        *setting = measure(painter, atFloor, rect, alignment, drawn);
        if (fits(*setting, rect))
            return true;
        width -= qMax(setting->extent.width() - roomIn(rect, setting->blank), metrics.averageCharWidth() / 2);
    }
    return false;
}

// The text set to fit, in a size from the font given down to the floor:
// whole where it can be, in the font's own width or else in its narrower
// cut, and only then shortened visibly. A list keeps as many of its first
// items as fit, the first at least, and counts the others; any other text
// ends in an ellipsis.
bool setFitted(QPainter* painter, const QFont& start, qreal floor, const QRectF& rect, int alignment,
               const FieldText& text, bool mayBreak, Setting* setting)
{
    const QString& separator = text.itemSeparator();
    if (setWhole(painter, start, floor, rect, alignment, text.text(), separator, mayBreak, setting))
        return true;
    const QFont narrow = narrower(start);
    if (narrow.stretch() != start.stretch()
        && setWhole(painter, narrow, floor, rect, alignment, text.text(), separator, mayBreak, setting))
        return true;
    for (int kept = text.itemCount() - 1; kept > 0; --kept) {
        if (setWhole(painter, start, floor, rect, alignment, text.firstItems(kept), separator, mayBreak, setting))
            return true;
    }
    return setShortened(painter, sized(start, floor), rect, alignment, text, setting);
}

Setting fitted(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text)
{
    const QFont start = painter->font();
    const qreal floor = qMin(sizeOf(start), fittedTypeFloor(painter));
    Setting setting;
    if (setFitted(painter, start, floor, rect, alignment, text, true, &setting))
        return setting;
    // A rectangle lower than the ink of the type at the floor: the text at
    // the floor on one line, set for the rectangle's width alone.
    const QFont atFloor = sized(start, floor);
    QRectF tall = rect;
    tall.setHeight(qMax(rect.height(), 2 * QFontMetricsF(atFloor, painter->device()).lineSpacing()));
    if (!setFitted(painter, atFloor, floor, tall, alignment, text, false, &setting))
        setting.text = text.text();
    return measure(painter, atFloor, rect, alignment, setting.text);
}

// The text set to fit on the lines the rectangle holds, in a size from the
// font given down to the floor: whole where it can be, in the font's own
// width or else in its narrower cut; else a list keeps as many of its first
// items as fit, the first at least, and counts the others; else the lines
// the rectangle holds at the floor, the last ending in an ellipsis.
Setting fittedOnLines(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text)
{
    const QFont start = painter->font();
    const qreal floor = qMin(sizeOf(start), fittedTypeFloor(painter));
    const QString& separator = text.itemSeparator();
    Setting setting;
    if (setOnLines(painter, start, floor, rect, alignment, text.text(), separator, &setting))
        return setting;
    const QFont narrow = narrower(start);
    if (narrow.stretch() != start.stretch()
        && setOnLines(painter, narrow, floor, rect, alignment, text.text(), separator, &setting))
        return setting;
    for (int kept = text.itemCount() - 1; kept > 0; --kept) {
        if (setOnLines(painter, start, floor, rect, alignment, text.firstItems(kept), separator, &setting))
            return setting;
    }
    const QFont atFloor = sized(start, floor);
    const QFontMetricsF metrics(atFloor, painter->device());
    const qreal room = roomIn(rect, metrics.horizontalAdvance(QLatin1Char(' ')));
    QStringList lines = onLines(text.itemCount() > 1 ? text.firstItems(1) : text.text(), separator, metrics, room)
                            .split(QLatin1Char('\n'));
    const int held = qMax(1, int(rect.height() / metrics.lineSpacing()));
    if (lines.size() > held) {
        QString last = QStringList(lines.mid(held - 1)).join(QLatin1Char(' '));
        lines = lines.mid(0, held - 1);
        lines << metrics.elidedText(last, Qt::ElideRight, room);
    }
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, room);
    return measure(painter, atFloor, rect, alignment, lines.join(QLatin1Char('\n')));
}

// Draws a setting in its rectangle: ink that would pass an edge of the
// rectangle though it fits (a glyph reaching out past its pen, as the hook
// of a J does) is moved inside; a text lower than the floor's ink is not
// cut at the field.
void drawSetting(QPainter* painter, const QRectF& rect, int alignment, const Setting& setting)
{
    const QFont font = painter->font();
    painter->setFont(setting.font);
    const QRectF& ink = setting.extent;
    qreal dx = 0;
    qreal dy = 0;
    if (!ink.isEmpty() && ink.width() <= rect.width()) {
        if (ink.left() < rect.left())
            dx = rect.left() - ink.left();
        else if (ink.right() > rect.right())
            dx = rect.right() - ink.right();
    }
    if (!ink.isEmpty() && ink.height() <= rect.height()) {
        if (ink.top() < rect.top())
            dy = rect.top() - ink.top();
        else if (ink.bottom() > rect.bottom())
            dy = rect.bottom() - ink.bottom();
    }
    const bool tooLow = !ink.isEmpty() && ink.height() > rect.height();
    if (dx == 0 && dy == 0 && !tooLow) {
        painter->drawText(rect, alignment, setting.text);
    } else {
        painter->save();
        if (!tooLow)
            painter->setClipRect(rect, Qt::IntersectClip);
        painter->drawText(rect.translated(dx, dy), alignment | Qt::TextDontClip, setting.text);
        painter->restore();
    }
    painter->setFont(font);
}

// The room a text needs in the font: its widest line and a blank beside
// it, as a fitted text's field must have; on two lines where the text has
// a place between words to break at and the height holds them. A line
// alone takes its ink, a line of several its box and its ink, as the
// fitting measures them.
qreal roomNeeded(const QPaintDevice* device, const QFont& font, const QString& text, qreal height)
{
    const QFontMetricsF metrics(font, device);
    const auto widest = [&metrics](const QString& setting) {
        const QStringList lines = setting.split(QLatin1Char('\n'));
        qreal most = 0;
        for (const QString& line : lines) {
            const QRectF ink = metrics.tightBoundingRect(line);
            const qreal width = lines.size() < 2 ? ink.width()
                                                 : qMax(metrics.horizontalAdvance(line), ink.right())
                                                       - qMin(qreal(0), ink.left());
            most = qMax(most, width);
        }
        return most;
    };
    qreal room = widest(text);
    if (2 * metrics.lineSpacing() <= height) {
        const QString twoLines = onTwoLines(text, QString(), metrics);
        if (!twoLines.isEmpty())
            room = qMin(room, widest(twoLines));
    }
    return room > 0 ? room + metrics.horizontalAdvance(QLatin1Char(' ')) : 0;
}

// What each column must have for the needs' texts in the type of the tier
// to hold their lines: a text over several columns shares what they lack of
// it among them by their shares, the narrower spans first.
QVector<qreal> leastWidths(const QVector<double>& percentages, const QVector<TextRoom>& needs, int tier)
{
    QVector<qreal> least(percentages.size(), 0);
    QVector<const TextRoom*> bySpan;
    for (const TextRoom& need : needs)
        bySpan << &need;
    std::stable_sort(bySpan.begin(), bySpan.end(),
                     [](const TextRoom* a, const TextRoom* b) { return a->span < b->span; });
    for (const TextRoom* need : qAsConst(bySpan)) {
        const int end = qMin(need->column + need->span, int(percentages.size()));
        qreal has = 0;
        qreal shares = 0;
        for (int c = need->column; c < end; ++c) {
            has += least.at(c);
            shares += percentages.at(c);
        }
        if (has >= need->width[tier] || shares <= 0)
            continue;
        for (int c = need->column; c < end; ++c)
            least[c] += (need->width[tier] - has) * percentages.at(c) / shares;
    }
    return least;
}

} // namespace

QVector<double> columnsHolding(const QVector<double>& percentages, qreal width, const QVector<TextRoom>& needs)
{
    const int columns = percentages.size();
    // The shares stand where the fitting of each text holds it whole.
    const QVector<qreal> narrowest = leastWidths(percentages, needs, 2);
    bool held = true;
    for (int c = 0; c < columns; ++c)
        held = held && narrowest.at(c) <= width * percentages.at(c) / 100 + 0.01;
    if (held)
        return percentages;
    for (int tier = 0; tier < 3 && width > 0; ++tier) {
        const QVector<qreal> least = leastWidths(percentages, needs, tier);
        qreal must = 0;
        qreal wants = 0;
        for (int c = 0; c < columns; ++c) {
            must += least.at(c);
            wants += qMax(qreal(0), width * percentages.at(c) / 100 - least.at(c));
        }
        if (must > width)
            continue;
        // What is left goes by the shares where no column wants more.
        const double total = std::accumulate(percentages.cbegin(), percentages.cend(), 0.0);
        QVector<double> fitted(columns);
        for (int c = 0; c < columns; ++c) {
            const qreal want = qMax(qreal(0), width * percentages.at(c) / 100 - least.at(c));
            const qreal part = wants > 0 ? want / wants : total > 0 ? percentages.at(c) / total : 0;
            fitted[c] = 100 * (least.at(c) + (width - must) * part) / width;
        }
        return fitted;
    }
    return percentages;
}

qreal leastWidthHolding(const QVector<double>& percentages, const QVector<TextRoom>& needs)
{
    const QVector<qreal> least = leastWidths(percentages, needs, 2);
    return std::accumulate(least.cbegin(), least.cend(), qreal(0));
}

FieldText FieldText::list(const QString& lead, const QStringList& items, const QString& separator)
{
    FieldText text(lead + items.join(separator));
    text.lead = lead;
    text.items = items;
    text.separator = separator;
    text.shortenable = true;
    return text;
}

FieldText FieldText::data(const QString& text)
{
    FieldText field(text);
    field.shortenable = true;
    return field;
}

QString FieldText::firstItems(int kept) const
{
    if (kept >= items.size())
        return whole;
    return lead + QStringList(items.mid(0, kept)).join(separator) + QStringLiteral(" + ")
           + QString::number(items.size() - kept);
}

QString FieldText::firstItemAs(const QString& first) const
{
    return lead + first + QStringLiteral(" + ") + QString::number(items.size() - 1);
}

qreal fittedTypeFloor(const QPainter* painter)
{
    const QPaintDevice* device = painter->device();
    const qreal printed = TypeFloor::printedPoints(paperShortSide(device));
    // The painter's transformation sets the type larger or smaller on the
    // paper than its size says.
    const qreal scale = std::sqrt(std::abs(painter->combinedTransform().determinant()));
    const qreal points = scale > 0 ? printed / scale : printed;
    if (painter->font().pointSizeF() > 0)
        return points;
    return points * device->logicalDpiY() / 72.0;
}

void drawFittedText(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text)
{
    const QFont font = painter->font();
    const Setting setting = fitted(painter, rect, alignment, text);
    painter->setFont(font);
    drawSetting(painter, rect, alignment, setting);
}

qreal heightNeeded(QPainter* painter, const QFont& font, const QString& text)
{
    const QFont before = painter->font();
    const QRectF rect(0, 0, 1e5, 1e5);
    const Setting setting = measure(painter, font, rect, Qt::AlignCenter, text);
    const qreal middle = painter->boundingRect(rect, Qt::AlignCenter, text).center().y();
    painter->setFont(before);
    if (setting.extent.isEmpty())
        return 0;
    return 2 * qMax(middle - setting.extent.top(), setting.extent.bottom() - middle);
}

bool holdsWhole(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text)
{
    const QFont start = painter->font();
    const qreal floor = qMin(sizeOf(start), fittedTypeFloor(painter));
    const QFont narrow = narrower(start);
    Setting setting;
    const bool whole =
        setWhole(painter, start, floor, rect, alignment, text.text(), text.itemSeparator(), true, &setting)
        || (narrow.stretch() != start.stretch()
            && setWhole(painter, narrow, floor, rect, alignment, text.text(), text.itemSeparator(), true, &setting));
    painter->setFont(start);
    return whole;
}

qreal drawFittedLines(QPainter* painter, const QRectF& rect, int alignment, const FieldText& text)
{
    const QFont font = painter->font();
    const int fromTop = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    // The painter lays lines out in whole device units: from a top between
    // two, their box reaches up to a unit further down than from a whole
    // one, where fittedLinesHeight measures them. They are fitted as from
    // the whole unit at or above the top, and drawn where they belong.
    const qreal drop = rect.top() - std::floor(rect.top());
    const QRectF fromWhole = rect.translated(0, -drop);
    Setting setting = fittedOnLines(painter, fromWhole, fromTop, text);
    setting.extent.translate(0, drop);
    painter->setFont(setting.font);
    const qreal height = painter->boundingRect(fromWhole, fromTop, setting.text).height();
    painter->setFont(font);
    drawSetting(painter, rect, fromTop, setting);
    return height;
}

qreal fittedLinesHeight(QPainter* painter, qreal width, int alignment, const FieldText& text)
{
    const QFont font = painter->font();
    const QFontMetricsF metrics(font, painter->device());
    const QRectF rect(0, 0, width, 1);
    const QString lines =
        onLines(text.text(), text.itemSeparator(), metrics, roomIn(rect, metrics.horizontalAdvance(QLatin1Char(' '))));
    const int fromTop = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
    // The ink of the lines may reach a little past their boxes.
    const Setting setting = measure(painter, font, rect, fromTop, lines);
    painter->setFont(font);
    return std::ceil(setting.extent.bottom() - qMin(rect.top(), setting.extent.top()));
}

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

void PrintTable::cell(const FieldText& text, int alignment, int columns, int rows, const CellFrame& frame,
                      const QBrush& brush, QRectF* output)
{
    place(text, alignment, columns, rows * rowHeight, frame, brush, output);
}

void PrintTable::cellOfHeight(const FieldText& text, int alignment, int columns, double height,
                              const CellFrame& frame)
{
    place(text, alignment, columns, height, frame, QBrush(), nullptr);
}

void PrintTable::place(const FieldText& text, int alignment, int columns, double height, const CellFrame& frame,
                       const QBrush& brush, QRectF* output)
{
    const int first = currentColumn;
    double width = 0;
    for (int i = 0; i < columns && currentColumn < columnWidths.size(); ++i)
        width += columnWidths.at(currentColumn++);
    const double bottom = area.y() + area.height();
    if (currentY + height > bottom)
        height = bottom - currentY;
    const QRectF rect(currentX, currentY, width, height);
    currentX += width;
    if (width < 1 || height < 1)
        return;
    if (recording) {
        if (!text.isEmpty() && !text.isData()) {
            const QFont font = painter->font();
            const QFont atFloor = sized(font, qMin(sizeOf(font), fittedTypeFloor(painter)));
            TextRoom need;
            need.column = first;
            need.span = currentColumn - first;
            need.width[0] = roomNeeded(painter->device(), font, text.text(), height);
            need.width[1] = roomNeeded(painter->device(), atFloor, text.text(), height);
            need.width[2] = roomNeeded(painter->device(), narrower(atFloor), text.text(), height);
            recording->append(need);
        }
        return;
    }

    if (brush.style() != Qt::NoBrush)
        painter->fillRect(rect, brush);
    if (!text.isEmpty()) {
        if (fitting)
            drawFittedText(painter, rect, alignment, text);
        else
            painter->drawText(rect, alignment, text.text());
    }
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
