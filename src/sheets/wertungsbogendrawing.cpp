// How the legacy score sheet prints: the page loop that spends the
// judgements, the portrait score sheet of one jury and the landscape
// training sheet of up to four runs.

#include "wertungsbogen.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "model/athlete.h"
#include "model/starter_t.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QVector>

namespace {

// Plain ints, because the drawing helpers take alignment as an int. All three centre vertically,
// so a text sits in the middle of its row whatever the row height is.
const int alignLeft = Qt::AlignLeft | Qt::AlignVCenter;
const int alignRight = Qt::AlignRight | Qt::AlignVCenter;
const int alignCentre = Qt::AlignCenter;

// Rows of the exercise table besides its header row.
const int oldRulesRows = 28;
const int newRulesRows = 32; // the start mark, exercises 1 to 30, the end mark
// From top to bottom: the fault counts, the execution deduction, the difficulty deduction with the
// tactical points, and the result with the riding time.
const int landscapeTotalsRows = 4;
// Used both for the blocks drawn on a landscape page and for the judgements print removes after
// it. The two must stay equal, or judgements would be skipped or drawn twice.
const int blocksInLandscape = 4;

// Takes hundredths of a point, the unit of the declared value, the deductions and the tactical
// entries; 20000 stands for 200 points.
QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// Nothing for 0.
QString count(int n)
{
    return n != 0 ? QString::number(n) : QString();
}

// For the fixed-size name fields of a judgement; callers pass the full sizeof of the field as
// size.
QString plainText(const char* field, int size)
{
    return fromText(field, size);
}

// The edges of n rows sharing the area's height, from its top to its
// bottom (n + 1 values); the first row takes what the division leaves over.
QVector<int> rowEdges(const QRect& area, int n)
{
    // Needs n of at least 1. A height of 100 in 7 rows gives 14 each and 2 left over, so the first
    // row gets 16 and the edges lie at 0, 16, 30 ... 100 below the top. The last edge is one past
    // the area's last pixel row.
    QVector<int> edges(n + 1);
    edges[0] = area.top();
    for (int row = 0; row < n; ++row)
        edges[row + 1] = edges[row] + area.height() / n + (row == 0 ? area.height() % n : 0);
    return edges;
}

// The right and lower edges are exclusive, so neighbouring cells share an edge value without
// overlapping.
QRect cellOf(const QVector<int>& edges, int row, int left, int right)
{
    return QRect(left, edges[row], right - left, edges[row + 1] - edges[row]);
}

// The sum of the tactical entries; of one exercise (1 to 30) when given.
int tacticalPoints(const Wertung_t* judgement, int exercise = 0)
{
    if (!judgement)
        return 0;
    int sum = 0;
    // Several entries may name the same exercise and are added up. An entry whose LFD matches no
    // exercise row still counts in the whole sum.
    for (const WertungTactical_t& t : judgement->T) {
        if (exercise == 0 || t.LFD == exercise)
            sum += t.PKT;
    }
    return sum;
}

// The fault counts over all marks: exercises, start and end.
struct FaultSums
{
    // Without a judgement the counts keep the zeros of their initialisers, so callers need no null
    // check of their own.
    explicit FaultSums(const Wertung_t* judgement)
    {
        if (!judgement)
            return;
        const auto add = [this](const WertungMark_t& m) {
            x += m.X;
            w += m.W;
            s += m.S;
            o += m.O;
        };
        for (const WertungMark_t& m : judgement->Uebung)
            add(m);
        add(judgement->A);
        add(judgement->E);
    }
    int x = 0, w = 0, s = 0, o = 0;
};

// Draws one page of a sheet with the painter of its print.
class LegacyPage
{
public:
    LegacyPage(Wertungsbogen& sheet, QPainter* painter);
    void paint(const QRect& viewport);

private:
    // Millimetres to device units, cut towards zero: at 300 dpi 1.5 mm is 17.7 and becomes 17.
    // Very small lengths can become 0.
    int mmX(double mm) const { return int(mm * dpmmX); }
    int mmY(double mm) const { return int(mm * dpmmY); }
    QFont font(int pointSize, bool bold = false) const;
    void text(const QRect& rect, int alignment, const QString& text, const QFont& font);
    // Draws the text in the font, made up to max points smaller until it
    // fits the width.
    void fittedText(const QRect& rect, int alignment, const QString& text, QFont font, int max);
    void line(int x1, int y1, int x2, int y2, const QPen& pen);
    void box(const QRect& rect, const QPen& pen);

    void footer(const QRect& area);
    void portrait(const QRect& body);
    void athletesBox(const QRect& area);
    void headerBox(const QRect& area, const Wertung_t* first);
    void landscape(const QRect& body);
    // The nominal width sets the columns; in landscape the text column
    // takes what the blocks leave of the area's width.
    void exerciseTable(const QRect& area, int nominalWidth, const QVector<const Wertung_t*>& blocks, bool wide);
    void totals(const QRect& area, const Wertung_t* first);
    int result(const Wertung_t* judgement, bool withTactical) const;

    // A reference only: the page object lives for one paintPage call and must not outlast the
    // sheet or the painter.
    Wertungsbogen& sheet;
    QPainter* painter;
    double dpmmX;
    double dpmmY;
    QPen thin;
    QPen thick;
    QFont base;
    // The entry's declared value in hundredths; stays 0 without an entry.
    int declared = 0;
};

// Needs an active painter, since device and engine are read at once; paintPage checks this before
// it builds the page.
LegacyPage::LegacyPage(Wertungsbogen& sheet, QPainter* painter) : sheet(sheet), painter(painter)
{
    QPaintDevice* device = painter->device();
    dpmmX = device->logicalDpiX() / 25.4;
    dpmmY = device->logicalDpiY() / 25.4;
    // Taken before anything is drawn, so each later font keeps the family the painter came with
    // and changes only size and weight.
    base = painter->font();
    thin = painter->pen();
    thin.setStyle(Qt::SolidLine);
    thick = thin;
    const QPaintEngine* engine = painter->paintEngine();
    // A picture keeps the painter's width: it is scaled when played.
    if (!engine || engine->type() != QPaintEngine::Picture) {
        // At 96 dpi 0.2 mm is 0.76 and would be cut to 0; without the lower bound both pens would
        // then have width 0 and thick would look like thin. At 600 dpi the widths are 4 and 8.
        const int width = qMax(1, mmX(0.2));
        thin.setWidth(width);
        thick.setWidth(2 * width);
    }
    if (sheet.starter)
        declared = sheet.starter->aufgestellt;
}

QFont LegacyPage::font(int pointSize, bool bold) const
{
    QFont f(base);
    f.setPointSize(pointSize);
    f.setWeight(bold ? 75 : QFont::Normal);
    return f;
}

void LegacyPage::text(const QRect& rect, int alignment, const QString& text, const QFont& font)
{
    // Lets callers pass optional values unchecked. The painter's font stays as it was in that
    // case.
    if (text.isEmpty())
        return;
    painter->setFont(font);
    // The text takes its colour from the current pen, which is why callers set the thin pen before
    // they write.
    painter->drawText(rect, alignment, text);
}

void LegacyPage::fittedText(const QRect& rect, int alignment, const QString& text, QFont font, int max)
{
    // With max 2 a 10 point text is measured at 10 and at 9 and otherwise drawn at 8 without
    // another measurement, so a very long text can still be too wide. The font is a copy, so the
    // caller's stays unchanged.
    for (int smaller = 0; smaller < max; ++smaller) {
        // Measured for the painter's device, because the width of a text in device units depends
        // on its resolution.
        if (QFontMetrics(font, painter->device()).horizontalAdvance(text) <= rect.width())
            break;
        font.setPointSize(font.pointSize() - 1);
    }
    this->text(rect, alignment, text, font);
}

void LegacyPage::line(int x1, int y1, int x2, int y2, const QPen& pen)
{
    // The pen stays set after the call; code that writes text afterwards sets its own pen again.
    painter->setPen(pen);
    painter->drawLine(x1, y1, x2, y2);
}

void LegacyPage::box(const QRect& rect, const QPen& pen)
{
    painter->setPen(pen);
    // Without a brush the rectangle is only an outline. Boxes are also drawn around finished
    // content, which a filled one would cover. Qt puts the right edge at left + width, where the
    // lines drawn up to that value end.
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
}

void LegacyPage::paint(const QRect& viewport)
{
    // Fonts, pens and brushes are changed freely below; save and restore give the painter back as
    // it came.
    painter->save();
    const int footerHeight = mmY(3.2);
    // QRect::bottom() is top + height - 1, so the 1 is added back to let the footer end exactly
    // with the viewport.
    footer(QRect(viewport.left(), viewport.bottom() + 1 - footerHeight, viewport.width(), footerHeight));
    const QRect body(viewport.left(), viewport.top(), viewport.width(), viewport.height() - footerHeight);
    painter->setPen(thin);
    // Decided on the viewport and not on the body, so the footer's height cannot tip the choice. A
    // square viewport counts as landscape. The number of judgements to remove is chosen separately
    // in print, from the printer's orientation.
    if (viewport.right() - viewport.left() < viewport.bottom() - viewport.top())
        portrait(body);
    else
        landscape(body);
    painter->restore();
}

void LegacyPage::footer(const QRect& area)
{
    painter->setPen(thin);
    const QFont small = font(8);
    const int top = Qt::AlignTop;
    // The three footer texts share one rectangle and are kept apart only by their alignment, so a
    // long one would run into its neighbour.
    text(area, top | Qt::AlignLeft, sheet.reglement ? sheet.reglement->version() : QStringLiteral("KEIN Reglement !!!"),
         small);
    text(area, top | Qt::AlignHCenter, QStringLiteral("Kavo2008 V4.4.7.2"), small);
    text(area, top | Qt::AlignRight, dateText(currentDay()), small);
}

// ---------------------------------------------------------------------------
// Portrait: the score sheet of one jury

void LegacyPage::portrait(const QRect& body)
{
    // Null on a sheet without judgements. The entry's own data is still printed then, while the
    // places for marks and deductions stay blank.
    const Wertung_t* first = sheet.wertungen.isEmpty() ? nullptr : sheet.wertungen.at(0);
    box(body, thick);
    const int x0 = body.left();
    const int y0 = body.top();
    const int w = body.width();
    const int half = w / 2;
    const int titleBottom = y0 + mmY(8);
    // The heights below are millimetres from the top of the body: title to 8, heads to 51.5,
    // exercise table to 230.5, totals to the end.
    const int headBottom = y0 + mmY(51.5);

    painter->setPen(thin);
    text(QRect(x0, y0, half, titleBottom - y0), alignRight, baseText(0).toUpper() + QLatin1String("  "), font(18));
    text(QRect(x0 + half, y0, w - half, titleBottom - y0), alignLeft, QLatin1String("   ") + baseText(3), font(10));
    line(x0, titleBottom, x0 + w, titleBottom, thick);
    line(x0 + half, titleBottom, x0 + half, headBottom, thick);
    line(x0, headBottom, x0 + w, headBottom, thick);

    athletesBox(QRect(x0, titleBottom, half, headBottom - titleBottom));
    headerBox(QRect(x0 + half, titleBottom, w - half, headBottom - titleBottom), first);
    // 51.5 + 179 = 230.5, the start of the totals; whoever changes one of the three numbers must
    // change the others with it.
    exerciseTable(QRect(x0, headBottom, w, mmY(179)), w, { first }, false);
    const int totalsTop = y0 + mmY(230.5);
    // The totals take whatever height is left, so the body has to be clearly higher than 230.5 mm.
    totals(QRect(x0, totalsTop, w, body.bottom() + 1 - totalsTop), first);
}

void LegacyPage::athletesBox(const QRect& area)
{
    // One heading row and six athletes; athletes after the sixth are not drawn.
    const QVector<int> edges = rowEdges(area, 7);
    const int c1 = area.width() * 29 / 100;
    const int c2 = area.width() * 53 / 100;
    const int x1 = area.left() + c1;
    const int x2 = x1 + c2;
    const int right = area.left() + area.width();
    const int inset = mmX(1.5);

    QList<ExpandedAthlete> athletes;
    // The answer is not needed: when reading stops early, the athletes read so far are still in
    // the list and get drawn. Empty places come as cleared athletes, so the list index remains the
    // place and each athlete keeps the right row.
    sheet.getAthletes(athletes, false, false);

    painter->setPen(thin);
    for (int row = 0; row < 7; ++row) {
        if (row == 0) {
            const QFont small = font(8);
            text(cellOf(edges, row, area.left(), x1), alignCentre, baseText(4), small);
            text(cellOf(edges, row, x1, x2), alignCentre, baseText(5), small);
            text(cellOf(edges, row, x2, right), alignCentre, baseText(61), small);
        } else if (row - 1 < athletes.size()) {
            const ExpandedAthlete& a = athletes.at(row - 1);
            const QFont normal = font(10);
            text(cellOf(edges, row, area.left(), x1), alignCentre, a.uciId.text, normal);
            text(cellOf(edges, row, x1 + inset, x2), alignLeft, a.displayName(), normal);
            if (a.birthDate.isValid())
                text(cellOf(edges, row, x2, right), alignCentre, a.birthDate.toString(QStringLiteral("yyyy")), normal);
        }
        // The lowest edge gets no thin line, because portrait has already drawn the thick line
        // under both head boxes there.
        if (row < 6)
            line(area.left(), edges[row + 1], right, edges[row + 1], thin);
    }
    line(x1, area.top(), x1, area.top() + area.height(), thin);
    line(x2, area.top(), x2, area.top() + area.height(), thin);
}

void LegacyPage::headerBox(const QRect& area, const Wertung_t* first)
{
    WertungsbogenHeader header;
    // A failure is passed over, since the texts filled so far stay in the header. The call also
    // stores a fresh check sum in the entry, so drawing writes to the record.
    sheet.getHeader(header, first);
    const bool newRules = sheet.newReglement;
    const QVector<int> edges = rowEdges(area, 7);
    const int w = area.width();
    // The columns end at 19, 37, 50 and 75 percent of the width; with 1000 units that is 190, 370,
    // 500 and 750, and the start-number box takes the last 250.
    const int x1 = area.left() + w * 19 / 100;
    const int x2 = x1 + w * 18 / 100;
    const int x3 = x2 + w * 13 / 100;
    // Inside this method the name hides the member function box, so frames are drawn with line
    // here.
    const int box = x3 + w * 25 / 100; // the start-number box
    const int right = area.left() + w;
    const int inset = mmX(1.5);
    const auto rowRect = [&](int row, int left, int end) { return cellOf(edges, row, left, end); };
    // Values of the first three rows end at the start-number box.
    const auto valueRect = [&](int row) { return rowRect(row, x1 + inset, row < 3 ? box : right); };

    // Rows from top: under newer rules the discipline first, else last.
    const int discipline = newRules ? 0 : 6;
    // Moves the six other rows down by one when the discipline stands first. Newer rules give
    // discipline 0, best 1 ... organiser 6; older ones give best 0 ... organiser 5, discipline 6.
    // Either way each of the seven rows is used once.
    const int shift = newRules ? 1 : 0;
    const int best = shift, federation = shift + 1, clubs = shift + 2, name = shift + 3, date = shift + 4,
              organiser = shift + 5;
    const QFont small = font(8);
    const QFont normal = font(10);
    painter->setPen(thin);
    // Pairs of row and base text number. The captions follow the row variables, so they move along
    // with the values when the order changes.
    const QList<QPair<int, int>> labels = { { discipline, 15 }, { best, 6 },     { federation, 10 }, { clubs, 11 },
                                            { name, 12 },       { date, 13 },    { organiser, 14 } };
    for (const QPair<int, int>& label : labels)
        text(rowRect(label.first, area.left(), x1), alignRight, baseText(label.second), small);

    // An age class of 0 means none is set, and the value stays blank.
    if (sheet.starter && sheet.starter->AK != 0)
        text(valueRect(discipline), alignLeft, header.disziAk, newRules ? small : normal);
    text(rowRect(best, x1, x2), alignCentre, header.bestleistung, normal);
    text(rowRect(best, x2, x3), alignRight, baseText(7) + QLatin1Char(' ') + baseText(8), small);
    // The best-performance row is row 0 or 1 and so lies beside the start-number box in both
    // orders; its last cell must end there.
    text(rowRect(best, x3 + inset, box), alignLeft, header.pbDatum, normal);
    text(valueRect(federation), alignLeft, header.verband, normal);
    text(valueRect(clubs), alignLeft, header.vereine, normal);
    text(valueRect(name), alignLeft, header.wettkampf.Name, normal);
    const Competition& competition = header.wettkampf;
    // Left out only when both date and place are missing, which would otherwise print a lone
    // slash.
    if (competition.date.isValid() || !competition.Ort.isEmpty())
        text(valueRect(date), alignLeft, dateText(competition.date) + QLatin1String(" / ") + competition.Ort, normal);
    text(valueRect(organiser), alignLeft, competition.Veranstalter, normal);

    // The start-number box over the first three rows.
    const int boxBottom = edges[3];
    text(rowRect(0, box, right), alignCentre, baseText(16), small);
    // 0 means that neither a judgement nor the entry gives a start number; the box then shows only
    // its caption.
    const int number = sheet.getStartNr();
    if (number != 0)
        text(QRect(box, edges[0], right - box, boxBottom - edges[0]), alignCentre, QString::number(number), font(18));
    // The lines under rows 0 and 1 stop at the start-number box so they do not cut through it. The
    // line under row 6 is the thick one from portrait.
    for (int row = 0; row < 6; ++row)
        line(area.left(), edges[row + 1], row < 2 ? box : right, edges[row + 1], thin);
    line(box, area.top(), box, boxBottom, thick);
    // Goes over the right part of the thin line just drawn under row 2, so it must come after the
    // loop.
    line(box, boxBottom, right, boxBottom, thick);
}

int LegacyPage::result(const Wertung_t* judgement, bool withTactical) const
{
    // In hundredths; the judgement must not be null. A declared value of 12000 with 50 tactical
    // points and deductions of 300 and 450 gives 11300, thus 113 points.
    return declared + (withTactical ? tacticalPoints(judgement) : 0) - judgement->AbzugSchw - judgement->AbzugAusf;
}

void LegacyPage::totals(const QRect& area, const Wertung_t* first)
{
    // Eight rows shared by three columns: signatures to 34 percent of the width, results to 78
    // percent, deductions in the rest.
    const QVector<int> edges = rowEdges(area, 8);
    const int w = area.width();
    const int x0 = area.left();
    const int x1 = x0 + w * 34 / 100;
    const int x2 = x1 + w * 44 / 100;
    const int right = x0 + w;
    const int bottom = area.top() + area.height();
    const int inset = mmX(1.5);
    const QFont small = font(8);
    const QFont normal = font(10);
    const QFont bold = font(10, true);
    const auto rowRect = [&](int row, int left, int end) { return cellOf(edges, row, left, end); };
    line(x1, area.top(), x1, bottom, thick);
    line(x2, area.top(), x2, bottom, thick);

    // Signatures.
    const int signature = x0 + (x1 - x0) * 66 / 100;
    QFont underlined = small;
    underlined.setUnderline(true);
    painter->setPen(thin);
    text(rowRect(0, x0 + inset, signature), alignLeft, baseText(25), underlined);
    text(rowRect(0, signature, x1), alignCentre, baseText(26), small);
    const int labelEnd = x0 + (x1 - x0) * 25 / 100;
    // Empty without a judgement, so only the captions and signature lines are printed.
    const QString people[] = { first ? plainText(first->Ansager, int(sizeof(first->Ansager))) : QString(),
                               first ? plainText(first->Schreiber, int(sizeof(first->Schreiber))) : QString(),
                               first ? plainText(first->Obmann, int(sizeof(first->Obmann))) : QString() };
    for (int i = 0; i < 3; ++i) {
        const int row = i + 1;
        painter->setPen(thin);
        text(rowRect(row, x0 + inset, labelEnd), alignLeft, baseText(27 + i), small);
        text(rowRect(row, labelEnd, signature), alignLeft, people[i], normal);
        line(signature + inset, edges[row + 1], x1 - inset, edges[row + 1], thin);
    }

    // Points and results: caption, value and unit; the last row splits
    // into the sum of the juries and their average.
    const bool newRules = sheet.newReglement;
    const int m = x2 - x1;
    const int valueLeft = x1 + m * 60 / 100;
    const int unitLeft = x1 + m * 85 / 100;
    // Sets the thin pen first because line and box leave their own pen behind. Captions may shrink
    // from 10 to 8 points to stay clear of the value column.
    const auto caption = [&](int row, const QString& caption) {
        painter->setPen(thin);
        fittedText(rowRect(row, x1, valueLeft), alignLeft, caption, bold, 2);
    };
    const auto value = [&](int row, const QString& value, const QFont& f) {
        painter->setPen(thin);
        text(rowRect(row, valueLeft, unitLeft), alignRight, value, f);
    };
    const QString blank(QLatin1Char(' '));
    caption(0, blank + baseText(30));
    // The base points are whole points and the declared value is in hundredths, hence the factor.
    // A declared value of 0 leaves the field blank instead of showing a negative number.
    if (declared > 0)
        value(0, points(declared - ReglementDB::basePoints(sheet.reglement) * 100), normal);
    const int tactical = tacticalPoints(first);
    if (newRules) {
        caption(1, blank + baseText(31));
        if (first)
            value(1, points(tactical), normal);
    } else {
        caption(1, blank + QCoreApplication::translate("Wertungsbogen", "+ Grundpunktzahl:"));
        value(1, points(20000), normal);
    }
    caption(2, blank + baseText(32));
    // Includes the tactical points under newer rules only, like the result two rows below, so that
    // this row less the deductions gives that result.
    value(2, points(newRules ? declared + tactical : declared), normal);
    caption(3, QLatin1String("  - ") + baseText(40));
    if (first)
        value(3, points(first->AbzugSchw + first->AbzugAusf), normal);
    caption(4, blank + baseText(33));
    if (first)
        value(4, points(result(first, newRules)), bold);

    // The other juries of the same run.
    int sum = first ? result(first, newRules) : 0;
    int juries = first ? 1 : 0;
    // Looks for juries 2 and 3 only when the first judgement is from jury 1. They must lie
    // directly behind it, in this order. When print has removed jury 1, the page of the next jury
    // therefore shows its own result alone.
    for (int jury = 2; jury <= 3 && first && first->Gericht == 1; ++jury) {
        const Wertung_t* other = sheet.wertungen.size() >= jury ? sheet.wertungen.at(jury - 1) : nullptr;
        // WbID and WettID must both match, or the judgement of another run would enter the
        // average. A missing jury 2 does not keep jury 3 from being counted.
        if (!other || other->Gericht != jury || other->WbID != first->WbID || other->WettID != first->WettID)
            continue;
        // Jury 2 goes to row 5 with text 34, jury 3 to row 6 with text 35.
        const int row = 3 + jury;
        caption(row, blank + baseText(32 + jury));
        value(row, points(result(other, true)), normal);
        sum += result(other, true);
        ++juries;
    }
    // With a single jury the sum and the average would only repeat the result, so they are left
    // out.
    if (juries > 1) {
        const int sumLeft = x1 + m * 30 / 100;
        const int sumRight = x1 + m * 45 / 100;
        fittedText(rowRect(7, x1, sumLeft), alignLeft, blank + baseText(36), small, 2);
        text(rowRect(7, sumLeft, sumRight), alignRight, points(sum), normal);
        fittedText(rowRect(7, sumRight, valueLeft), alignRight, baseText(41), small, 2);
        // Adding 1 before the integer division rounds to the nearest hundredth for both two and
        // three juries: 22601 / 2 gives 11301, 33901 / 3 gives 11300 and 33902 / 3 gives 11301.
        value(7, points((sum + 1) / juries), bold);
    }
    text(rowRect(7, unitLeft, x2), alignCentre, baseText(42), small);

    // Deductions: caption, then the value in a box from 92 % of the width.
    const int valueStart = x0 + w * 92 / 100;
    const FaultSums faults(first);
    // The weights are the factors of the captions in hundredths and must change together with
    // them: three X give 3 * 20 = 60, thus 0.6 points.
    const struct
    {
        QString caption;
        int count;
        int weight;
    } kinds[] = { { QStringLiteral("X x 0,2 ="), faults.x, 20 },
                  { QStringLiteral("~ x 0,5 ="), faults.w, 50 },
                  { QStringLiteral("| x 1,0 ="), faults.s, 100 },
                  { QStringLiteral("O x 2,0 ="), faults.o, 200 } };
    const auto deduction = [&](int row, const QString& caption, int hundredths) {
        painter->setPen(thin);
        fittedText(rowRect(row, x2 + inset, valueStart - inset), alignRight, caption, small, 2);
        // Taking half an inset off above and below keeps the boxes of neighbouring rows apart.
        const QRect cell = rowRect(row, valueStart, right - inset).adjusted(0, inset / 2, 0, -inset / 2);
        box(cell, thin);
        // The frame is drawn in any case; without a judgement it stays empty instead of showing
        // zeros.
        if (first)
            text(cell.adjusted(0, 0, -inset / 2, 0), alignRight, points(hundredths), normal);
    };
    deduction(0, baseText(38), first ? first->AbzugSchw : 0);
    for (int i = 0; i < 4; ++i) {
        const int row = 1 + i;
        deduction(row, kinds[i].caption, kinds[i].count * kinds[i].weight);
        if (first)
            text(rowRect(row, x2 + inset, x2 + (valueStart - x2) * 30 / 100), alignLeft, count(kinds[i].count), normal);
    }
    // Taken from the stored judgement and not added up from the four rows above.
    deduction(5, baseText(37), first ? first->AbzugAusf : 0);
    deduction(6, baseText(40), first ? first->AbzugSchw + first->AbzugAusf : 0);
}

// ---------------------------------------------------------------------------
// Landscape: the training sheet of up to four runs

void LegacyPage::landscape(const QRect& body)
{
    const Wertung_t* first = sheet.wertungen.isEmpty() ? nullptr : sheet.wertungen.at(0);
    WertungsbogenHeader header;
    sheet.getHeader(header, first);
    const QFont large = font(18);
    // The title height follows the font and not a millimetre value; the table gets what is left
    // below it.
    const int titleHeight = int(1.5 * QFontMetrics(large, painter->device()).height());
    const int x0 = body.left();
    const int half = body.width() / 2;
    const QRect title(x0, body.top(), body.width(), titleHeight);
    painter->setPen(thin);
    text(QRect(x0, title.top(), half, titleHeight), alignLeft, baseText(1).toUpper(), large);
    text(QRect(x0 + half, title.top(), body.width() - half, titleHeight), alignLeft, header.wbName, font(10));
    text(title, alignRight, header.aufgestellt, font(10));

    QVector<const Wertung_t*> blocks;
    // Missing judgements are filled with null, so the table has four blocks on each landscape page
    // and the unused ones stay empty.
    for (int i = 0; i < blocksInLandscape; ++i)
        blocks << (i < sheet.wertungen.size() ? sheet.wertungen.at(i) : nullptr);
    const QRect table(x0, body.top() + titleHeight, body.width(), body.height() - titleHeight);
    // The height serves as nominal width, so the narrow columns get about the proportions of an
    // upright page and the text column absorbs the extra width.
    exerciseTable(table, table.height(), blocks, true);
}

// ---------------------------------------------------------------------------
// The exercise table

void LegacyPage::exerciseTable(const QRect& area, int nominalWidth, const QVector<const Wertung_t*>& blocks,
                               bool wide)
{
    const int w = nominalWidth;
    const bool newRules = sheet.newReglement;
    // value() answers null for an empty list, where at() would not be allowed.
    const Wertung_t* first = blocks.value(0);
    QList<Uebung> uebungen;
    sheet.getUebungen(uebungen);
    qDebug("print, got %d Uebungen", uebungen.size());

    const int markRows = newRules ? newRulesRows : oldRulesRows;
    // With the header row this makes 33 rows upright and 37 in landscape under newer rules, 29 and
    // 33 under older ones.
    const int rows = 1 + markRows + (wide ? landscapeTotalsRows : 0);
    const int rowHeight = area.height() / rows;
    // The header takes the pixels the division leaves over, so the table fills the area exactly:
    // 1000 units in 33 rows give 30 each and a header of 40.
    const int headerHeight = rowHeight + area.height() % rows;

    // Columns.
    const int number = w / 25;
    const int code = w * 7 / 100;
    const int tactical = newRules ? w / 20 : 0;
    const int value = w / 20;
    const int percent = w / 25;
    const int difficulty = w / 20;
    // A quarter of what the other columns leave. With w = 1000 that is (1000 - 570 - 70 - 80 -
    // 150) / 4 = 32. The tactical column is subtracted under older rules too, because the text
    // column takes over its width there.
    const int mark = (w - w * 57 / 100 - w * 7 / 100 - 2 * (w / 25) - 3 * (w / 20)) / 4;
    const int block = percent + difficulty + 4 * mark;
    int textWidth = w * 57 / 100 + (newRules ? 0 : w / 20);
    if (wide)
        textWidth = area.width() - (number + code + tactical + value + blocks.size() * block);
    const int xNumber = area.left();
    const int xCode = xNumber + number;
    const int xText = xCode + code;
    const int xTactical = xText + textWidth;
    const int xValue = xTactical + tactical;
    const int xBlocks = xValue + value;
    // Summed from the columns, since their rounded widths can add up to slightly less than the
    // nominal width. Lines and frame use this value, not the area's right edge.
    const int right = xBlocks + blocks.size() * block;
    const int top = area.top();
    const int bodyTop = top + headerHeight;
    const int bottom = bodyTop + (rows - 1) * rowHeight;
    const int inset = mmX(1.5);
    const auto rowTop = [&](int row) { return bodyTop + row * rowHeight; };

    // Grey rows: the time marks of a run with a riding time.
    if (wide) {
        // The grey must be painted before texts and lines, as fillRect would cover them.
        for (int b = 0; b < blocks.size(); ++b) {
            const Wertung_t* j = blocks.at(b);
            if (!j || j->total == 0)
                continue;
            const qint8 marks[] = { j->u1, j->u2, j->u3, j->u4, j->u5, j->u6 };
            for (qint8 m : marks) {
                // Read as unsigned, so a negative byte becomes 128 or more and fails the range
                // test like 0 does. The marks count table rows from 1, with the start mark as row
                // 1 under newer rules.
                const int row = int(quint8(m));
                if (row >= 1 && row <= markRows)
                    painter->fillRect(QRect(xBlocks + b * block, rowTop(row - 1), block, rowHeight),
                                      QColor(0xd0, 0xd0, 0xd0));
            }
        }
    }

    // Header row.
    const int upper = headerHeight / 2;
    const QFont small = font(8);
    const auto twoLines = [&](int x, int width, const QString& caption) {
        // Only the first two parts of a caption are drawn; a caption without a line break stands
        // in the upper half alone.
        const QStringList parts = caption.split(QLatin1Char('\n'));
        for (int i = 0; i < parts.size() && i < 2; ++i) {
            // The lower half also takes the odd pixel, so both halves together fill the header
            // height.
            const QRect cell(x, top + i * upper, width, i == 0 ? upper : headerHeight - upper);
            fittedText(cell, alignCentre, parts.at(i), small, 1);
        }
    };
    painter->setPen(thin);
    twoLines(xNumber, number, baseText(17));
    twoLines(xCode, code, baseText(18));
    text(QRect(xText, top, textWidth, headerHeight), alignCentre, baseText(19), small);
    // The check sum belongs to the codes of the exercises and is left out when there are none.
    if (!uebungen.isEmpty()) {
        WertungsbogenHeader header;
        sheet.getHeader(header, first);
        text(QRect(xText, top, textWidth, upper), Qt::AlignRight | Qt::AlignTop, header.pruefsumme + QLatin1String("  "),
             small);
    }
    if (newRules)
        twoLines(xTactical, tactical, baseText(21));
    twoLines(xValue, value, baseText(20));
    for (int b = 0; b < blocks.size(); ++b) {
        const Wertung_t* j = blocks.at(b);
        const int x = xBlocks + b * block;
        QString over = baseText(22);
        QString marksOver = baseText(23);
        if (j && !wide) {
            marksOver = baseText(24);
        } else if (j) {
            // Asked for each block anew, because the runs side by side may come from different
            // competitions.
            WertungsbogenHeader header;
            sheet.getHeader(header, j);
            // Training runs share a name, so the block shows the time and day of the judgement's
            // own stamp; any other competition shows its date and name. The comparison is
            // case-sensitive.
            if (header.wettkampf.Name.startsWith(QLatin1String("Training"))) {
                const QDateTime stamp = QDateTime::fromSecsSinceEpoch(stampSeconds(*j));
                over = stamp.toString(QStringLiteral("hh:mm"));
                marksOver = dateText(stamp.date());
            } else {
                over = dateText(header.wettkampf.date);
                marksOver = header.wettkampf.Name;
            }
        }
        painter->setPen(thin);
        fittedText(QRect(x, top, percent + difficulty, upper), alignCentre, over, small, 2);
        // Two lines do not fit the upper half: they go on one, made smaller.
        fittedText(QRect(x + percent + difficulty, top, 4 * mark, upper), alignCentre,
                   marksOver.replace(QLatin1Char('\n'), QLatin1Char(' ')), small, 3);
        const int lower = top + upper;
        const int lowerHeight = headerHeight - upper;
        text(QRect(x, lower, percent, lowerHeight), alignCentre, QStringLiteral("%"), small);
        text(QRect(x + percent, lower, difficulty, lowerHeight), alignCentre, baseText(7), small);
        // The order X, W, S, O must match the count arrays of the exercise rows and the totals
        // below.
        const char* const kinds[] = { "X", "~", "|", "O" };
        for (int k = 0; k < 4; ++k)
            text(QRect(x + percent + difficulty + k * mark, lower, mark, lowerHeight), alignCentre,
                 QString::fromLatin1(kinds[k]), small);
        line(x, top + upper, x + block, top + upper, thin);
    }

    // Exercise rows.
    const QFont normal = font(10);
    const QFont boldNumber = font(10, true);
    const char separator = decimalMark();
    for (int row = 0; row < markRows; ++row) {
        const int y = rowTop(row);
        // The exercise of the row (1 to 30), 0 for the start and end marks.
        const int exercise = newRules ? (row >= 1 && row <= 30 ? row : 0) : row + 1;
        const bool isStart = newRules && row == 0;
        // The list index is the place, as empty places have a record of their own. Past the end of
        // the list value() gives an empty record, so the row shows only its number.
        const Uebung uebung = exercise > 0 ? uebungen.value(exercise - 1) : Uebung();
        const int rowTactical = exercise > 0 ? tacticalPoints(first, exercise) : 0;
        painter->setPen(thin);
        if (exercise > 0) {
            text(QRect(xNumber, y, number, rowHeight), alignCentre, QString::asprintf(" %d ", exercise), boldNumber);
            // A code the rules do not know still prints with its text, but without points, which
            // need a valid record.
            if (uebung.code.isSet()) {
                text(QRect(xCode, y, code, rowHeight), alignCentre, uebung.code.text(), normal);
                fittedText(QRect(xText + inset, y, textWidth - inset, rowHeight), alignLeft, uebung.text, normal, 3);
                if (uebung.isValid())
                    text(QRect(xValue, y, value - inset, rowHeight), alignRight,
                         QString::number(uebung.points, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(separator)),
                         normal);
            }
            // The column is shared by all blocks and shows the entries of the first judgement
            // only.
            if (newRules && rowTactical != 0)
                text(QRect(xTactical, y, tactical - inset, rowHeight), alignRight, points(rowTactical), small);
        }
        for (int b = 0; b < blocks.size(); ++b) {
            const Wertung_t* j = blocks.at(b);
            if (!j)
                continue;
            // Under older rules exercise is never 0, so the start and end marks are reached only
            // in the first and last row under newer rules.
            const WertungMark_t& m = exercise > 0 ? j->Uebung[exercise - 1] : isStart ? j->A : j->E;
            const int x = xBlocks + b * block;
            if (exercise > 0 && m.P != 0) {
                text(QRect(x, y, percent, rowHeight), alignCentre, QString::number(m.P), small);
                if (uebung.isValid()) {
                    // In points and not hundredths, hence the division of the tactical entries,
                    // which here come from the block's own judgement. 4.5 points with 20 tactical
                    // hundredths at 50 percent give (4.5 + 0.2) * 0.5 = 2.35.
                    const double worth = (uebung.points + tacticalPoints(j, exercise) / 100.0) * m.P / 100.0;
                    text(QRect(x + percent, y, difficulty, rowHeight), alignCentre,
                         QString::fromLatin1(formatPoints(worth)), small);
                }
            }
            const int counts[] = { m.X, m.W, m.S, m.O };
            for (int k = 0; k < 4; ++k)
                text(QRect(x + percent + difficulty + k * mark, y, mark, rowHeight), alignCentre, count(counts[k]),
                     normal);
        }
    }

    // Totals of the training sheet.
    if (wide) {
        // The first row after the marks holds the fault counts and has no caption; the three
        // captions belong to the rows below it.
        const int y = rowTop(markRows);
        const int captionsEnd = xText + textWidth - inset;
        painter->setPen(thin);
        text(QRect(xText, y + rowHeight, captionsEnd - xText, rowHeight), alignRight, baseText(37), small);
        text(QRect(xText, y + 2 * rowHeight, captionsEnd - xText, rowHeight), alignRight, baseText(38), small);
        text(QRect(xText, y + 3 * rowHeight, captionsEnd - xText, rowHeight), alignRight, baseText(39), small);
        for (int b = 0; b < blocks.size(); ++b) {
            const Wertung_t* j = blocks.at(b);
            if (!j)
                continue;
            const int x = xBlocks + b * block;
            const int left = percent + difficulty;
            const FaultSums sums(j);
            const int counts[] = { sums.x, sums.w, sums.s, sums.o };
            for (int k = 0; k < 4; ++k)
                text(QRect(x + left + k * mark, y, mark, rowHeight), alignCentre, count(counts[k]), normal);
            // Built at height 0 and moved to the wanted totals row by the lambda below.
            const QRect leftPart(x, 0, left, rowHeight);
            const QRect rightPart(x + left, 0, 4 * mark - inset, rowHeight);
            const auto at = [&](const QRect& part, int row) { return part.translated(0, y + row * rowHeight); };
            text(at(rightPart, 1), alignRight, points(j->AbzugAusf), normal);
            text(at(leftPart, 2), alignCentre, points(tacticalPoints(j)), normal);
            text(at(rightPart, 2), alignRight, points(j->AbzugSchw), normal);
            // The total is split into minutes and seconds, so 305 prints as 5:05; 0 means no time
            // was recorded and prints nothing.
            if (j->total != 0)
                text(at(leftPart, 3), alignCentre, QString::asprintf("%d:%02d", j->total / 60, j->total % 60), normal);
            text(at(rightPart, 3), alignRight, points(result(j, true)), font(10, true));
        }
    }

    // Lines: thin inside, thick around the blocks and the table.
    for (int row = 0; row < rows - 1; ++row) {
        const int y = rowTop(row);
        line(area.left(), y, right, y, row == 0 || (wide && row == markRows) ? thick : thin);
    }
    for (int x : { xCode, xText, xValue })
        line(x, top, x, bottom, thin);
    // Under older rules the column has no width and its line would fall on that of the value
    // column.
    if (tactical > 0)
        line(xTactical, top, xTactical, bottom, thin);
    // Below the fault sums a block's totals stand in its two parts.
    const int innerBottom = wide ? rowTop(markRows + 1) : bottom;
    for (int b = 0; b < blocks.size(); ++b) {
        const int x = xBlocks + b * block;
        line(x + percent, top + upper, x + percent, innerBottom, thin);
        // The first line separates percent and difficulty from the marks, so it is thick and runs
        // the full height; the others start below the block's caption so as not to cross it.
        for (int k = 0; k < 4; ++k) {
            const int xm = x + percent + difficulty + k * mark;
            if (k == 0)
                line(xm, top, xm, bottom, thick);
            else
                line(xm, top + upper, xm, innerBottom, thin);
        }
        line(x, top, x, bottom, thick);
    }
    // Drawn last, so the thick frame lies over the ends of the thin lines; it is also the right
    // edge of the last block.
    box(QRect(area.left(), top, right - area.left(), bottom - top), thick);
}

} // namespace

void Wertungsbogen::print(QPainter* painter, int* pageCounter)
{
    if (!painter)
        return;
    const QPaintDevice* device = painter->isActive() ? painter->device() : nullptr;
    // The device type is checked before the cast, because only a printer has a page layout to ask.
    // On any other device one judgement is spent per page.
    const bool landscapePrinter = device && device->devType() == QInternal::Printer
                                  && static_cast<const QPrinter*>(device)->pageLayout().orientation()
                                         == QPageLayout::Landscape;
    const int perPage = landscapePrinter ? blocksInLandscape : 1;
    // Qt accepts render hints only on an active painter.
    if (painter->isActive())
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // The test comes at the end so that a sheet without judgements still prints once. Each pass
    // takes at least one judgement if there is one, so the loop ends. Six judgements on a
    // landscape printer make two pages, the second with two empty blocks.
    do {
        JorvPrint::print(painter, pageCounter);
        // The page drew the first judgements, printed or not.
        for (int i = 0; i < perPage && !wertungen.isEmpty(); ++i) {
            // Removing from the front moves the next judgement to place 0, where the drawing code
            // looks for it; this has to wait until the page is done.
            Wertung_t* done = wertungen.take(0);
            // Shared judgements are only taken off the list and stay with their owner.
            if (wertungen.autoDelete)
                delete done;
        }
        wertungen.current = 0;
    } while (!wertungen.isEmpty());
}

void Wertungsbogen::paintPage(const QRect& viewport)
{
    // This is the painter member of the sheet, not a parameter. Without an active one LegacyPage
    // would have no device to take its resolution from.
    if (!painter || !painter->isActive())
        return;
    LegacyPage(*this, painter).paint(viewport);
}
