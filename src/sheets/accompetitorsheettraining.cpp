// The training sheet: up to four runs of one starter side by side on a
// landscape page, beside the declared exercises. On small paper the runs'
// columns, and where they need it the runs' part of the page, give the
// captions of runs not ridden the room their words need; the caption rows
// the runs share with the exercise table are as high as the captions of
// both need in the paper's smallest type.

#include "accompetitorsheet.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "sheetpainting.h"

#include <functional>

using namespace sheetpaint;

namespace {

// Runs on one page.
const int runsPerPage = 4;

// One group per run: T, %, X, ~, |, O.
const double groupColumns[6] = { 4, 5, 4, 4, 4, 4 };

QVector<double> runColumns()
{
    QVector<double> columns;
    for (int run = 0; run < runsPerPage; ++run) {
        for (double width : groupColumns)
            columns << width;
    }
    return columns;
}

// The exercise places the timekeeper marked in the run's times.
bool isTimed(const ACJudgementTimes& times, int markIndex)
{
    if (markIndex == 0 || !times.isSet())
        return false;
    for (int marked : { times.u1, times.u2, times.u3, times.u4, times.u5, times.u6 }) {
        if (marked == markIndex)
            return true;
    }
    return false;
}

} // namespace

namespace {

// The heights of the runs' grid: its two caption rows and its mark rows,
// those of the exercise table beside it, and its sum rows, those of the
// labels beside them.
struct RunRows
{
    double caption;
    double mark;
    double sum;
};

// The captions of the runs' grid as drawRuns sets them on its two caption
// rows: those over both rows, and those in one.
void runCaptions(const QList<const ACJudgementData*>& runs, QStringList* overBoth, QStringList* inOne)
{
    *inOne = QStringList{ QStringLiteral("T"), QStringLiteral("%"), QStringLiteral("X"), QStringLiteral("~"),
                          QStringLiteral("|"), QStringLiteral("O") };
    for (int k = 0; k < runsPerPage; ++k) {
        if (k < runs.size()) {
            *inOne << dateTimeText(runs.at(k)->timeStamp);
        } else {
            *inOne << baseText(22);
            *overBoth << baseText(23);
        }
    }
}

// The runs' grid: captions, the marks of each exercise and the sums beside
// their labels; given marks the stored declared points of the entry.
void drawRuns(QPainter* painter, PrintTable& grid, const QList<const ACJudgementData*>& runs, const RunRows& rows,
              const SheetFonts& fonts, int lw, int given)
{
    const auto runOf = [&runs](int k) { return k < runs.size() ? runs.at(k) : nullptr; };
    const CellFrame groupStart(2 * lw, 0, 0, lw);

    painter->setFont(fonts.small);
    grid.newRow(rows.caption);
    for (int k = 0; k < runsPerPage; ++k) {
        if (const ACJudgementData* run = runOf(k)) {
            grid.cell(dateTimeText(run->timeStamp), alignCentreTop, 6, 1, groupStart);
        } else {
            grid.cell(baseText(22), alignCentreTop, 2, 1, groupStart);
            grid.cell(baseText(23), alignCentre, 4, 2);
        }
    }
    grid.newRow(rows.caption);
    for (int k = 0; k < runsPerPage; ++k) {
        grid.cell(QStringLiteral("T"), alignCentre, 1, 1, groupStart);
        grid.cell(QStringLiteral("%"), alignCentre);
        if (runOf(k)) {
            for (const char* symbol : { "X", "~", "|", "O" })
                grid.cell(QString::fromLatin1(symbol), alignCentre);
        } else {
            grid.cell(QString(), 0, 4, 1, noLines);
        }
    }

    const QBrush timedBrush(QColor(208, 208, 208), Qt::SolidPattern);
    const int fields[6] = { 5, 4, 0, 1, 2, 3 };
    for (int markIndex = 0; markIndex < ACJudgementData::MarkCount; ++markIndex) {
        grid.newRow(rows.mark);
        for (int k = 0; k < runsPerPage; ++k) {
            const ACJudgementData* run = runOf(k);
            if (!run) {
                grid.cell(QString(), 0, 2, 1, groupStart);
                grid.cell(QString(), 0, 4);
                continue;
            }
            const ACJudgementMark mark = markOf(*run, markIndex);
            const QBrush brush = isTimed(run->times, markIndex) ? timedBrush : QBrush();
            for (int i = 0; i < 6; ++i)
                grid.cell(mark.fieldText(fields[i], true), alignCentre, 1, 1, i == 0 ? groupStart : byDefault,
                          brush);
        }
    }

    // Sums beside their labels: only the first row keeps the groups'
    // double left line.
    grid.newRow(rows.sum);
    for (int k = 0; k < runsPerPage; ++k) {
        const CellFrame doubleLeft(2 * lw, 0, 0, 0);
        const ACJudgementData* run = runOf(k);
        if (!run) {
            grid.cell(QString(), 0, 6, 1, doubleLeft);
            continue;
        }
        grid.cell(QString(), 0, 2, 1, doubleLeft);
        const quint64 sums = run->sumMarks();
        for (int field = 0; field < 4; ++field) {
            const int count = faultCount(sums, field);
            grid.cell(count ? QString::number(count) : QString(), alignCentre, 1, 1, noLines);
        }
    }
    const auto sumRow = [&](const std::function<QString(const ACJudgementData&)>& first,
                            const std::function<QString(const ACJudgementData&)>& second) {
        grid.newRow(rows.sum);
        for (int k = 0; k < runsPerPage; ++k) {
            const ACJudgementData* run = runOf(k);
            if (!run) {
                grid.cell(QString(), 0, 6, 1, noLines);
                continue;
            }
            grid.cell(first(*run), alignRight, 2, 1, noLines);
            grid.cell(second(*run), alignRight, 3, 1, noLines);
            grid.cell(QString(), 0, 1, 1, noLines);
        }
    };
    sumRow([](const ACJudgementData&) { return QString(); },
           [](const ACJudgementData& run) { return points(run.AbzugAusf); });
    sumRow([](const ACJudgementData& run) { return points(run.tacticalSum()); },
           [](const ACJudgementData& run) { return points(run.AbzugSchw); });
    // The points ridden build on the stored declared points.
    painter->setFont(fonts.normal);
    sumRow(
        [](const ACJudgementData& run) {
            return run.times.isSet() ? QString::fromLatin1(formatTime(run.times.total)) : QString();
        },
        [given](const ACJudgementData& run) {
            return points(given + run.tacticalSum() - run.AbzugSchw - run.AbzugAusf);
        });
}

} // namespace

void ACCompetitorSheet::printTraining(QPainter* painter, const QRectF& content)
{
    const int lw = lineWidth;
    const SheetFonts fonts(painter, typeScale);
    ACSheetHeader header;
    getHeader(header);

    const double x = content.x();
    const double y = content.y();
    const double w = content.width();
    const double h = content.height();
    const int th = titleHeight(painter, fonts);
    const double v = (h - th) / 37.5;

    // Title strip; the sheet's name keeps clear of the declared points.
    painter->setFont(fonts.large);
    drawFittedText(painter, QRectF(x, y, w / 2, th), alignLeft, baseText(1).toUpper());
    painter->setFont(fonts.normal);
    const QRectF rightHalf(x + w / 2, y, w / 2, th);
    drawFittedText(painter, rightHalf, alignRight, header.declaredPoints);
    const double pointsWidth = QFontMetricsF(fonts.normal, painter->device()).horizontalAdvance(header.declaredPoints);
    drawFittedText(painter, QRectF(rightHalf.x(), y, qMax(0.0, rightHalf.width() - pointsWidth), th), alignLeft,
                   header.sheetName);

    QList<const ACJudgementData*> runs;
    for (int k = 0; k < qMin(runsPerPage, judgements.size()); ++k)
        runs << &judgements.at(k);
    const int given = competitor.aufgestellt;
    const CellFrame gridFrame(lw, 0, 0, lw);

    // The runs' captions share the exercise table's two caption rows, as
    // high as the captions of both need, and its mark rows share the rest
    // of the table's height: the marks of an exercise stand in its row.
    QStringList runsOverBoth;
    QStringList runsInOne;
    runCaptions(runs, &runsOverBoth, &runsInOne);
    const double captionRow = exerciseCaptionRow(painter, v, true, runsOverBoth, runsInOne);
    const RunRows rows{ captionRow, (33.5 * v - 2 * captionRow) / 32, v };

    // The runs take 55 % of the width, and more where not even the paper's
    // smallest type holds the words of their columns there (the captions of
    // runs not ridden on small paper), as far as the declared exercises'
    // words leave it.
    double leftWidth = 0.45 * w;
    QVector<TextRoom> gridNeeds;
    {
        PrintTable probe(painter, QRectF(x + leftWidth, y + th, w - leftWidth, h - th), runColumns(), gridFrame);
        probe.recordNeeds(&gridNeeds);
        painter->save();
        drawRuns(painter, probe, runs, rows, fonts, lw, given);
        painter->restore();
    }
    const qreal runsLeast = leastWidthHolding(runColumns(), gridNeeds);
    if (runsLeast > w - leftWidth) {
        QVector<TextRoom> exerciseNeeds;
        neededRoom = &exerciseNeeds;
        painter->save();
        printExercises(painter, QRectF(x, y + th, leftWidth, 33.5 * v), true, captionRow);
        painter->restore();
        neededRoom = nullptr;
        if (leastWidthHolding(entryColumnSet(), exerciseNeeds) + runsLeast <= w)
            leftWidth = w - runsLeast;
    }

    // The declared exercises and the labels of the sums below them.
    printExercises(painter, QRectF(x, y + th, leftWidth, 33.5 * v), true, captionRow);
    painter->setFont(fonts.small);
    PrintTable labels(painter, QRectF(x, y + th + 33.5 * v, leftWidth, 4 * v), QVector<double>{ 100 }, noLines);
    labels.setFitting(true);
    for (const QString& label : { QString(), baseText(37), baseText(38), baseText(39) }) {
        labels.newRow(v);
        labels.cell(label, alignRight);
    }

    const QRectF gridArea(x + leftWidth, y + th, w - leftWidth, h - th);
    PrintTable grid(painter, gridArea, columnsHolding(runColumns(), gridArea.width(), gridNeeds), gridFrame);
    grid.setFitting(true);
    drawRuns(painter, grid, runs, rows, fonts, lw, given);

    for (int k = 0; k < runs.size(); ++k)
        judgements.removeFirst();
}
