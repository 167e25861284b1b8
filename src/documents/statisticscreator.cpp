/*
 * Reads the chosen, ranked list with the judgements of its finally judged starters and paints each
 * starter as a block of bar charts. create() and paint() both go through readDrawn(), which
 * refills competition, drawn and blocks; only paint() draws. blocks holds one element for each
 * entry in the state JudgementFinal, in the order of drawn, so that paint() can walk the two side
 * by side. Each jury's judgement becomes a JurySeries, and the largest values among them set the
 * scales of the bars. The list comes from the chooser made in optionsWidget(), which must exist
 * first.
 */
#include "statisticscreator.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/usermessages.h"
#include "model/acjudgementdata.h"
#include "model/competition.h"
#include "model/judgementinforce.h"
#include "model/starter_t.h"
#include "model/wertunglistedb.h"
#include "paperscale.h"
#include "presentdisziselector.h"
#include "sheets/jorvprint.h"
#include "sheets/wertungsbogen.h"

#include <QDebug>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace {

// Also the size of the array indexed by jury number minus 1, and the limit of the correlation
// columns: three juries form the pairs 1-2, 1-3 and 2-3.
const int maxJuries = 3;

// What the charts show of one jury's judgement.
struct JurySeries
{
    // Stays false for a jury without a judgement: its count bars are then flat and without a
    // number, and its totals are a line on the base.
    bool judged = false;
    // X, W, "|" (S), O, then the rows with 10, 50 and 100 percent.
    int counts[7] = {};
    // Execution and difficulty deduction, tactical points (hundredths).
    int totals[3] = {};
};

// In the order of JurySeries::counts; the charts use one index for both.
const char* const countLabels[] = {"X", "W", "|", "O", "10%", "50%", "100%"};
const char* const totalLabels[] = {"Ausf", "Schw", "Takt"};

JurySeries seriesOf(const Wertung_t& w, JudgementForm form)
{
    JurySeries s;
    s.judged = true;
    // The 32 mark rows: the start, the exercises 1 to 30, the end.
    QList<const WertungMark_t*> rows{&w.A};
    for (const WertungMark_t& mark : w.Uebung)
        rows.append(&mark);
    rows.append(&w.E);
    // In the percentage form the exercise rows and the end row hold points
    // and a marker in these bytes; the counts stand in the start row.
    const int countedRows = form == JudgementForm::Percent ? 1 : rows.size();
    for (int r = 0; r < countedRows; ++r) {
        s.counts[0] += rows.at(r)->X;
        s.counts[1] += rows.at(r)->W;
        s.counts[2] += rows.at(r)->S;
        s.counts[3] += rows.at(r)->O;
    }
    // Read from the exercise rows in either form; a P other than 10, 50 or 100 is counted nowhere.
    for (const WertungMark_t& mark : w.Uebung) {
        if (mark.P == 10)
            ++s.counts[4];
        else if (mark.P == 50)
            ++s.counts[5];
        else if (mark.P == 100)
            ++s.counts[6];
    }
    s.totals[0] = w.AbzugAusf;
    s.totals[1] = w.AbzugSchw;
    for (const WertungTactical_t& tactical : w.T)
        s.totals[2] += tactical.PKT;
    return s;
}

// textFactor is the height of one point in layout units. At 600 dpi it is about 9.80, so 10 points
// give 98 units, the fraction cut off.
int lineHeight(double textFactor, int points)
{
    return int(points * textFactor);
}

void setPointSize(QPainter* painter, const PaperScale& paper, int points)
{
    QFont font = painter->font();
    font.setPointSizeF(paper.points(points));
    painter->setFont(font);
}

// A text reading upwards, in the frame moved to origin and turned by -90
// degrees, at the point of that frame.
void drawTurned(QPainter* painter, const QPoint& origin, const QPoint& at, const QString& text)
{
    // In the turned frame x runs up the page and y to the right: the point (30, -30) lies 30 units
    // above origin and 30 to the left of it. Without save and restore the turn would stay on the
    // painter for everything drawn later.
    painter->save();
    painter->translate(origin);
    painter->rotate(-90);
    painter->drawText(at, text);
    painter->restore();
}

} // namespace

StatisticsCreator::StatisticsCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId)
{
}

QString StatisticsCreator::title()
{
    return tr("Jury Statistik");
}

int StatisticsCreator::supportedOutputs()
{
    return PrintOutput | PreviewOutput | PdfOutput;
}

QWidget* StatisticsCreator::optionsWidget(QWidget* parent)
{
    // A second call returns the widget already made, whatever parent it is given.
    if (options)
        return options;
    disziSelector = new PresentDisziSelector(parent, db, reglement, competitionId, true);
    disziSelector->setObjectName(QStringLiteral("disziSelector"));
    options = disziSelector.data();
    return options;
}

void StatisticsCreator::setCompetition(int id)
{
    JorvDocCreator::setCompetition(id);
    // The list comes from the chooser but the competition's data from competitionId, so both have
    // to change together.
    if (disziSelector)
        disziSelector->setCompetition(id);
}

void StatisticsCreator::create()
{
    body.clear();
    if (!disziSelector)
        return;
    // Not looked at here: a missing competition is reported by paint() and not in the body.
    bool found = false;
    if (!wasRead(readDrawn(found)))
        return;
    // Asked first, because an empty list leaves blocks empty too and would otherwise be reported
    // as having nothing final.
    if (drawn.entries.isEmpty())
        setBody(noStartersHtml());
    else if (blocks.empty())
        setBody(nothingFinalHtml());
}

// Needs disziSelector, which both callers check before. The members are emptied first, so nothing
// of an earlier read is left when this one ends early.
FileRead StatisticsCreator::readDrawn(bool& competitionFound)
{
    competition = Competition();
    competitionFound = false;
    blocks.clear();
    drawn = disziSelector->getStartResultlist(true);
    FileRead outcome;
    if (!drawn.readError.isEmpty()) {
        outcome.state = FileRead::Failed;
        outcome.reason = drawn.readError;
        drawn.entries.clear();
        return outcome;
    }
    // Sorted before the blocks are read: they are filled in this order, and sorting later would
    // pair starters with the blocks of others.
    drawn.sortByResult();
    if (drawn.entries.isEmpty() || !db)
        return outcome;
    // The competition and every drawn starter's judgements as one state of
    // the file, read before anything is drawn.
    outcome = db->read([&] {
        // A competition that is not found does not end the read; it only leaves competitionFound
        // false.
        competitionFound = db->getWettkampf(competition, competitionId);
        for (const ACStartResult& entry : qAsConst(drawn.entries)) {
            // paint() skips entries by the same test. If the two differed, its block iterator
            // would no longer match its entry.
            if (entry.state != JudgementFinal)
                continue;
            blocks.emplace_back();
            if (!readStarterBlock(entry.sheetId, blocks.back()))
                return false;
        }
        return true;
    });
    // A read that broke off may have filled some of the blocks; none of them is kept.
    if (!outcome.read())
        blocks.clear();
    return outcome;
}

bool StatisticsCreator::paint(QPainter* painter)
{
    if (!disziSelector) {
        showMessage(tr("Creator nicht instanziiert!"), QMessageBox::Critical);
        return false;
    }
    QPaintDevice* device = painter->device();
    // Device units per millimetre, from 25.4 mm to the inch: 600 dpi gives about 23.62.
    const double dpmmX = device->logicalDpiX() / 25.4;
    const double dpmmY = device->logicalDpiY() / 25.4;
    QPen pen = painter->pen();
    // The preview records into a QPicture, whose paint engine has the type Picture.
    const bool onPaper = painter->paintEngine()->type() != QPaintEngine::Picture;

    bool found = false;
    const FileRead read = readDrawn(found);
    if (!read.read()) {
        showMessage(tr("Die Wertungen können nicht gelesen werden:<br>%1").arg(read.reason.toHtmlEscaped()),
                    QMessageBox::Critical);
        return false;
    }
    // Has to come before the test of found, which readDrawn() also leaves false for an empty list.
    if (drawn.entries.isEmpty()) {
        showMessage(tr("Die Ergebnisliste ist noch leer!"), QMessageBox::Critical);
        return false;
    }
    if (!found) {
        showMessage(tr("Wettkampfdaten nicht gefunden!"), QMessageBox::Critical);
        return false;
    }
    const QString heading = competition.Name + QLatin1Char(' ') + baseText(8) + QLatin1Char(' ')
                            + dateText(competition.date) + QLatin1Char(' ')
                            + baseText(9) + QLatin1Char(' ') + competition.Ort;
    qDebug() << "StatisticsCreator::paint" << heading << drawn.entries.size() << "Wertungen";

    JorvPrint print;
    int pages = 0;
    QRect viewport;
    if (!print.newPage(painter, &pages, &viewport))
        return false;
    // The page is laid out for A4, and drawn at the paper's scale.
    const PaperScale paper(painter, viewport);
    paper.apply(painter);
    const QRect page = paper.page();
    // On a printer the pen is 0.2 mm wide at the least, on any paper.
    if (onPaper) {
        // Divided by the factor because the painter scales the pen as well. At 600 dpi 0.2 * 23.62
        // = 4.72 gives 4 units at a factor of 1, and 9 at a factor of 0.5.
        const int least = qMax(2, int(0.2 * dpmmX / paper.factor()));
        if (pen.width() < least)
            pen.setWidth(least);
    }
    painter->setPen(pen);
    const auto newPage = [&] {
        print.newPage(painter, &pages, &viewport);
    };
    const double textFactor = dpmmY * 0.415;
    const double gap = 10 * dpmmX;
    // A third of the page less the gap of 10 mm. For a page 6900 units high at 600 dpi: 2300 -
    // 236.2, cut to 2063.
    const int h = int((page.bottom() - page.top() + 1) / 3 - gap);
    const auto slot = [&page, h](int top) {
        return QRect(QPoint(page.left(), top), QPoint(page.right(), top + h - 1));
    };
    QRect r = slot(page.top());
    int discipline = -1;
    // Moves on only with entries that are drawn, never with skipped ones.
    auto block = blocks.cbegin();
    for (const ACStartResult& entry : qAsConst(drawn.entries)) {
        if (entry.state != JudgementFinal)
            continue;
        if (entry.combinedId != discipline) {
            // True once a block has been drawn on this page, as each moves r down by more than h.
            // The first heading finds r at the top and uses the page already begun.
            if (r.top() > h) {
                newPage();
                r.setCoords(page.left(), page.top(), page.right(), page.top() - 1);
            }
            // The heading and the discipline on as many lines as they take.
            setPointSize(painter, paper, 14);
            // The height drawn moves r down, so the discipline's title starts below a heading of
            // any number of lines.
            r.translate(0, drawWrapped(painter, r, Qt::AlignHCenter, heading));
            drawWrapped(painter, r, Qt::AlignHCenter, entry.disciplineTitle);
            discipline = entry.combinedId;
            newPage();
            r = slot(page.top());
        } else if (page.bottom() - r.top() < h) {
            newPage();
            r = slot(page.top());
        } else if (r.top() > page.top()) {
            // The name line pushed r below the even spacing, so the slot is found anew by
            // division. With h = 2063, a gap of 236.2, the page top at 0 and a name line of 234
            // units, r.top() is 2297 after the first block: k = 1, and the next slot starts at
            // 2299.
            const int k = (r.top() - page.top()) / h;
            r = slot(int(k * (h + gap) + page.top()));
        }
        setPointSize(painter, paper, 12);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignTop,
                          QStringLiteral("%1   %2").arg(QString::number(entry.startNumber), entry.sheetName));
        // Only the top moves: the charts get the slot less two lines of 12 points, and still end
        // at the slot's bottom.
        r.setTop(r.top() + 2 * lineHeight(textFactor, 12));
        drawStarterBlock(painter, r, textFactor, *block++, paper.points(10));
        // Brings r to where the next entry checks for room; its height no longer matters, as the
        // next slot is made anew.
        r.translate(0, h);
    }
    return pages > 0;
}

bool StatisticsCreator::readStarterBlock(int sheetId, Block& block)
{
    // The judgement in force of each jury and its form, as every reader of
    // the judgements takes them; only a score database holds judgements.
    block = Block();
    // With another kind of database the block just stays without judgements; that is no failure.
    if (qobject_cast<WertungListeDB*>(db) && !block.inForce.read(db, sheetId, competitionId))
        return false;
    // The correlations, from the legacy score sheet of the starter.
    Starter_t starter;
    // A starter that is not found leaves the correlations empty, and the block is still drawn with
    // its other charts.
    if (db && db->getStarterById(starter, sheetId)) {
        WertungList judgements;
        // The list owns the Wertung_t objects made below. It is declared before sheet and so
        // outlives it.
        judgements.autoDelete = true;
        for (const ACJudgementData& judgement : block.inForce.list())
            judgements.append(new Wertung_t(judgement.toWertung()));
        Wertungsbogen sheet(db, &starter, reglement, nullptr);
        sheet.setWertungen(judgements);
        sheet.getKorrelation(block.correlations);
    }
    return true;
}

bool StatisticsCreator::drawStarterBlock(QPainter* painter, const QRect& rect, double textFactor, int sheetId,
                                         double pointSize)
{
    Block block;
    // Reads this one sheet by itself; paint() uses the other overload, with blocks read together
    // with the list.
    if (!readStarterBlock(sheetId, block))
        return false;
    drawStarterBlock(painter, rect, textFactor, block, pointSize);
    return true;
}

void StatisticsCreator::drawStarterBlock(QPainter* painter, const QRect& rect, double textFactor,
                                         const Block& block, double pointSize)
{
    const JudgementsInForce& inForce = block.inForce;
    QFont font = painter->font();
    font.setPointSizeF(pointSize);
    painter->setFont(font);
    const int x1 = rect.left();
    const int width = rect.right() - x1 + 1;
    // The bar width is the unit of the whole row: the counts start at 2 o, the percentages at 21 o
    // and the totals at 36 o, and the last bar ends at 47 o of 48.
    const int o = width / 48;
    const int l = lineHeight(textFactor, 10);
    // Below the base line there is room for the chart labels, the correlation headings and, from 4
    // l down, five rows of height o, with one o to spare.
    const int base = rect.bottom() - 6 * o - 4 * l;
    const int barHeight = base - rect.top() + 1;

    // Each jury in its own place, whichever juries have a judgement.
    JurySeries juries[maxJuries];
    // Jury numbers count from 1, so jury 2 fills place 1; they must not exceed maxJuries.
    for (int jury : inForce.juries())
        juries[jury - 1] = seriesOf(inForce.judgement(jury).toWertung(), inForce.form(jury));

    // The scales start at 1 so that bar() never divides by zero when all values are 0.
    int scaleA = 1;
    int scaleB = 1;
    int scaleC = 1;
    for (const JurySeries& jury : juries) {
        for (int k = 0; k < 4; ++k)
            scaleA = qMax(scaleA, jury.counts[k]);
        for (int k = 4; k < 7; ++k)
            scaleB = qMax(scaleB, jury.counts[k]);
        scaleC = qMax(scaleC, qMax(jury.totals[0], jury.totals[1]));
    }
    const auto bar = [&](int x, int value, int scale) {
        // Multiplied in 64 bits, as points times units could overflow an int. With a barHeight of
        // 1500, a value of 3 on a scale of 4 is 1125 units high.
        const int top = base - int(qint64(value) * barHeight / scale);
        painter->drawRect(QRect(QPoint(x, top), QPoint(x + o - 1, base - 1)));
    };

    // The count charts: four groups against scale A, three against B.
    int x = x1 + 2 * o;
    for (int k = 0; k < 7; ++k) {
        const bool percent = k >= 4;
        for (int j = 0; j < maxJuries; ++j) {
            const int left = x + j * o;
            bar(left, juries[j].counts[k], percent ? scaleB : scaleA);
            if (juries[j].judged)
                drawTurned(painter, QPoint(left + o, base), QPoint(30, -30), QString::number(juries[j].counts[k]));
        }
        // The percentage labels are wider and start half a bar further left.
        const int labelX = x + o - (percent ? width / 96 : 0);
        painter->drawText(QPoint(labelX, base + l), QLatin1String(countLabels[k]));
        // One empty bar width parts the groups within a chart, four part one chart from the next.
        x += (k == 3 || k == 6) ? 3 * o + 4 * o : 3 * o + o;
    }

    // The totals chart against scale C.
    const int w = x;
    for (int t = 0; t < 3; ++t)
        painter->drawText(QPoint(w + 4 * o * t + width / 96, base + l), QLatin1String(totalLabels[t]));
    for (int j = 0; j < maxJuries; ++j) {
        const JurySeries& jury = juries[j];
        for (int t = 0; t < 3; ++t) {
            const int left = w + 4 * o * t + j * o;
            if (jury.judged)
                bar(left, jury.totals[t], scaleC);
            else
                painter->drawLine(QPoint(left, base), QPoint(left + o, base));
        }
        if (!jury.judged)
            continue;
        // The right edge of the jury's first bar. Since y runs to the right in the turned frame,
        // adding 4 o or 8 o puts the number into the same jury's bar of the second or third group.
        const QPoint origin(w + j * o + o, base);
        drawTurned(painter, origin, QPoint(30, -30), QString::fromLatin1(formatPoints(jury.totals[0])));
        drawTurned(painter, origin, QPoint(30, 4 * o - 30), QString::fromLatin1(formatPoints(jury.totals[1])));
        // A negative tactical sum gets no number.
        if (jury.totals[2] >= 0)
            drawTurned(painter, origin, QPoint(30, 8 * o - 30), QString::fromLatin1(formatPoints(jury.totals[2])));
    }

    QList<Korrelation> records = block.correlations;
    // A single correlation gets its complement as a second column: 0.8 is followed by 0.2.
    // drawKorrelation() tells this case by the count of two and heads the column
    // "FEHL-Korrelation".
    if (records.size() == 1) {
        const Korrelation& first = records.first();
        Korrelation missing;
        missing.x = 1 - first.x;
        missing.w = 1 - first.w;
        missing.s = 1 - first.s;
        missing.o = 1 - first.o;
        missing.p = 1 - first.p;
        records.append(missing);
    }
    drawKorrelation(painter, x1, width, base, l, o, records);
}

void StatisticsCreator::drawKorrelation(QPainter* painter, int left, int width, int base, int lineHeight,
                                        int barWidth, const QList<Korrelation>& records)
{
    const int o = barWidth;
    // The length of a bar for the value 1. It starts 4 o into its column, which leaves one o free
    // at the end.
    const int unit = width / 3 - 5 * o;
    const char* const rowLetters[] = {"X", "W", "|", "O", "%"};
    for (int k = 0; k < maxJuries && k < records.size(); ++k) {
        const int columnLeft = left + k * (width / 3 - 1);
        QString heading;
        if (k == 0)
            heading = QStringLiteral("Korrelation 1 - 2:");
        else if (k == 1)
            heading = records.size() == 2 ? QStringLiteral("FEHL-Korrelation 1 - 2:")
                                          : QStringLiteral("Korrelation 1 - 3:");
        else
            heading = QStringLiteral("Korrelation 2 - 3:");
        painter->drawText(QPoint(columnLeft + 2 * o, base + 3 * lineHeight), heading);

        const Korrelation& record = records.at(k);
        // Fractions in the order of rowLetters: 0.834 is printed as 83.4%.
        const double values[] = {record.x, record.w, record.s, record.o, record.p};
        const int top = base + 4 * lineHeight;
        for (int r = 0; r < 5; ++r) {
            const int rowTop = top + r * o;
            painter->drawText(QPoint(columnLeft + 3 * o, rowTop + o - 30), QLatin1String(rowLetters[r]));
            const QRect barRect(columnLeft + 4 * o, rowTop, int(unit * values[r]), o);
            painter->drawRect(barRect);
            const QString text = QString::asprintf("%3.1f%%", values[r] * 100);
            // A short bar has room for its value to the right; beside a long one the text could
            // run into the next column.
            if (values[r] < 0.75)
                painter->drawText(QPoint(barRect.left() + barRect.width() + 30, rowTop + o - 30), text);
            else
                painter->drawText(barRect, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }
}
