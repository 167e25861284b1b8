// The result sheet: a judged starter on one landscape page, the marks of up
// to three juries beside the declared exercises, a block per jury and the
// final score. Like every page of the sheet its type shrinks with the
// paper, and a text that its field cannot hold whole (a long name or place)
// is fitted to it: a number cut at its field's edge would be a wrong result
// on paper. A team's clubs its title field cannot hold are named on lines
// below the title, the marks taking the rest of their area.

#include "accompetitorsheet.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "sheetpainting.h"

using namespace sheetpaint;

namespace {

// Judgements shown in detail.
const int detailed = 3;

// The mark grid of the symbol form: six groups of three columns, one per
// judgement. The tactical and the percentage groups are wider.
const QVector<double> markColumns = { 100.0 / 15, 100.0 / 15, 100.0 / 15, 100.0 / 15, 100.0 / 15, 100.0 / 15,
                                      5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5 };
// Group letter and the mark field each group shows.
const char* const groupLetters[6] = { "T", "%", "X", "W", "S", "K" };
const int groupFields[6] = { 5, 4, 0, 1, 2, 3 };

// A base text without its closing colon.
QString withoutColon(const QString& text)
{
    return text.endsWith(QLatin1Char(':')) ? text.left(text.size() - 1) : text;
}

// Draws a grid of seven equal columns without lines, starting at top, and
// answers where it ends; its texts are fitted to their cells. Without
// drawing it only measures.
class ValueGrid
{
public:
    ValueGrid(QPainter* painter, double x, double top, double width, double bottom, bool drawing)
        : table(painter, QRectF(x, top, width, bottom - top), QVector<double>(7, 100.0 / 7), noLines), y(top),
          drawing(drawing)
    {
        table.setFitting(true);
    }
    void row(double height)
    {
        table.newRow(height);
        y += height;
    }
    void cell(const QString& text, int alignment)
    {
        if (drawing)
            table.cell(text, alignment);
    }
    double end() const { return y; }

private:
    PrintTable table;
    double y;
    bool drawing;
};

} // namespace

void ACCompetitorSheet::printResult(QPainter* painter, const QRectF& content)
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
    const double h10 = lineHeight(painter, fonts.normal);
    const double bottomTop = y + h - 6 * h10;

    // Title. The clubs of a team its field cannot hold whole are named on
    // lines of their own below the title, in the paper's smallest type,
    // over the title's columns of texts: the sheet is what the team takes
    // home. Only where not even those lines (no higher than the title)
    // hold them are the last ones counted.
    painter->setFont(fonts.normal);
    const TeamClubs clubs(QString(), header.clubList);
    const bool clubsInField = clubs.heldBy(painter, QRectF(x + 0.73 * w, y, 0.23 * w, th / 2.0), alignLeftTop);
    PrintTable title(painter, QRectF(x, y, w, th), QVector<double>{ 23, 27, 23, 23, 4 }, noLines);
    title.setFitting(true);
    title.newRow(th / 2.0);
    painter->setFont(fonts.large);
    title.cell(baseText(2).toUpper(), alignLeft, 1, 2);
    painter->setFont(fonts.normal);
    title.cell(header.disciplineTitle, alignLeftTop);
    title.cell(header.sheetName, alignLeftTop);
    title.cell(clubsInField ? clubs.inField() : FieldText(), alignLeftTop);
    painter->setFont(fonts.large);
    title.cell(QString::number(competitor.StartNr), alignRight, 1, 2);
    painter->setFont(fonts.normal);
    title.newRow(th / 2.0);
    const Competition& competition = header.competition;
    title.cell(QString(), 0);
    title.cell(competition.Name, alignLeftTop);
    title.cell(dateText(competition.date) + QStringLiteral(" / ") + competition.Ort, alignLeftTop);
    title.cell(competition.Veranstalter, alignLeftTop);

    const double clubLines =
        clubsInField ? 0 : clubs.drawLines(painter, fonts, QRectF(x + 0.23 * w, y + th, 0.73 * w, th), alignLeft);

    // Marks.
    const double markTop = y + 1.2 * th + clubLines;
    const QRectF markArea(x, markTop, w, bottomTop - 0.6 * h10 - markTop);
    painter->setFont(fonts.normal);
    // Each jury is printed as what it holds. The grid of counts has no place
    // for difficulty entries in per cent, while the jury columns show a
    // station's judgement by its sums and deductions: one judgement shown in
    // the percentage form takes the whole page to the columns.
    bool percentShown = false;
    for (int i = 0; i < qMin(detailed, judgements.size()); ++i)
        percentShown = percentShown || JudgementsInForce::formOf(judgements.at(i)) == JudgementForm::Percent;
    if (percentShown)
        printJuryMarks(painter, markArea);
    else
        printMarkColumns(painter, markArea);
    if (judgements.isEmpty())
        return;

    // Chief judge.
    painter->setFont(fonts.normal);
    PrintTable chief(painter, QRectF(x, bottomTop, 0.13 * w, 6 * h10), QVector<double>{ 100 }, noLines);
    chief.setFitting(true);
    chief.newRow(h10);
    chief.cell(baseText(29), alignLeft);
    chief.newRow(h10);
    chief.cell(judgements.first().Obmann, alignLeftTop, 1, 2);

    // One block per jury: its sums, deductions and the points ridden on
    // the stored declared points, as the results list scores them.
    const int given = competitor.aufgestellt;
    const double blockWidth = (w - 0.13 * w) / detailed;
    const CellFrame leftLine(lw, 0, 0, 0);
    for (int i = 0; i < qMin(detailed, judgements.size()); ++i) {
        const ACJudgementData& judgement = judgements.at(i);
        const int tactical = judgement.tacticalSum();
        const int deduction = judgement.AbzugSchw - tactical + judgement.AbzugAusf;
        const QString number = QString::number(i + 1);
        PrintTable block(painter, QRectF(x + 0.13 * w + i * blockWidth, bottomTop, blockWidth, 5 * h10),
                         QVector<double>{ 40, 42, 18 }, noLines);
        block.setFitting(true);
        const auto sum = [&](const QString& label, const QString& value) {
            painter->setFont(fonts.small);
            block.cell(label, alignRight);
            painter->setFont(fonts.normal);
            block.cell(value, alignRight);
        };

        block.newRow(h10);
        painter->setFont(fonts.small);
        block.cell(blankBefore(withoutColon(baseText(27))) + number, alignLeft, 1, 1, leftLine);
        sum(tr("+ takt. Punkte:"), points(tactical));
        block.newRow(h10);
        painter->setFont(fonts.normal);
        block.cell(blankBefore(judgement.Ansager), alignLeftTop, 1, 2, leftLine);
        sum(tr("- Abz. Schwierigkeit:"), points(judgement.AbzugSchw));
        block.newRow(h10);
        block.cell(QString(), 0, 1, 1, noLines);
        sum(tr("- Abz. Ausführung:"), points(judgement.AbzugAusf));
        block.newRow(h10);
        painter->setFont(fonts.small);
        block.cell(blankBefore(withoutColon(baseText(28))) + number, alignLeftTop, 1, 2, leftLine);
        sum(baseText(40), points(deduction));
        block.newRow(h10);
        painter->setFont(fonts.normal);
        block.cell(blankBefore(judgement.Schreiber), alignLeft, 1, 1, leftLine);
        sum(baseText(39), points(given - deduction));
    }

    // The final line: the average over all judgements.
    painter->setFont(fonts.normalBold);
    const int bottomAlign = Qt::AlignBottom;
    PrintTable finalLine(painter, QRectF(x, bottomTop + 5 * h10, w, h10), QVector<double>{ 25, 25, 25, 25 }, noLines);
    finalLine.setFitting(true);
    finalLine.newRow(h10);
    finalLine.cell(baseText(43) + QStringLiteral("  "), Qt::AlignRight | bottomAlign);
    finalLine.cell(points(given), Qt::AlignLeft | bottomAlign);
    finalLine.cell(baseText(33) + QStringLiteral("  "), Qt::AlignRight | bottomAlign);
    finalLine.cell(points(given - judgements.average().totalDeduction), Qt::AlignLeft | bottomAlign);
    painter->setFont(fonts.normal);

    judgements.clear();
}

void ACCompetitorSheet::printMarkColumns(QPainter* painter, const QRectF& area)
{
    const int lw = lineWidth;
    const SheetFonts fonts(painter, typeScale);
    const double d = area.height() / 34.5;
    const double half = area.width() / 2;
    // The grid's captions over the exercise table's two caption rows, as
    // high as the captions of both need; the mark rows share the rest of
    // the table's height, the marks of an exercise in its row.
    QStringList captions;
    for (const char* letter : groupLetters) {
        for (int j = 1; j <= detailed; ++j)
            captions << QString::asprintf("%s%d", letter, j);
    }
    const double captionRow = exerciseCaptionRow(painter, d, true, captions);
    const double markRow = (33.5 * d - 2 * captionRow) / 32;
    printExercises(painter, QRectF(area.x(), area.y(), half, area.height() - d), true, captionRow);

    QList<const ACJudgementData*> shown;
    for (int j = 0; j < qMin(detailed, judgements.size()); ++j)
        shown << &judgements.at(j);

    PrintTable grid(painter, QRectF(area.x() + half, area.y(), half, area.height()), markColumns, noLines);
    grid.setFitting(true);
    const CellFrame firstOfGroup(lw, 0, 0, lw);
    const CellFrame inGroup(0, 0, 0, lw);
    painter->setFont(fonts.small);
    grid.newRow(2 * captionRow);
    for (int i = 0; i < captions.size(); ++i)
        grid.cell(captions.at(i), alignCentre, 1, 1, i % detailed == 0 ? firstOfGroup : inGroup);

    for (int markIndex = 0; markIndex < ACJudgementData::MarkCount; ++markIndex) {
        grid.newRow(markRow);
        for (int field : groupFields) {
            for (int j = 0; j < detailed; ++j) {
                const QString text = j < shown.size() ? markOf(*shown.at(j), markIndex).fieldText(field, true)
                                                      : QString();
                grid.cell(text, alignCentre, 1, 1, j == 0 ? firstOfGroup : inGroup);
            }
        }
    }

    // Sums: tactical points and difficulty deduction as points, the fault
    // counts as numbers; nothing for 0.
    grid.newRow(d);
    const auto nonZero = [](int value, const QString& text) { return value != 0 ? text : QString(); };
    for (int group = 0; group < 6; ++group) {
        for (int j = 0; j < detailed; ++j) {
            QString text;
            if (j < shown.size()) {
                const ACJudgementData& judgement = *shown.at(j);
                if (group == 0)
                    text = nonZero(judgement.tacticalSum(), points(judgement.tacticalSum()));
                else if (group == 1)
                    text = nonZero(judgement.AbzugSchw, points(judgement.AbzugSchw));
                else {
                    const int count = faultCount(judgement.sumMarks(), group - 2);
                    text = nonZero(count, QString::number(count));
                }
            }
            grid.cell(text, alignCentre, 1, 1, j == 0 ? CellFrame(lw, 0, 0, 0) : noLines);
        }
    }
}

void ACCompetitorSheet::printJuryMarks(QPainter* painter, const QRectF& area)
{
    // The columns are laid out in lines of the font. Where the entries of a
    // judgement would run past the area's bottom, the font is set smaller
    // until the longest column ends above it.
    QFont normal = painter->font();
    const qreal floor = qMin(normal.pointSizeF(), fittedTypeFloor(painter));
    const int columns = qMin(detailed, judgements.size());
    for (int round = 0; round < 4 && normal.pointSizeF() > floor; ++round) {
        double longest = 0;
        for (int i = 0; i < columns; ++i)
            longest = qMax(longest, printJuryColumn(painter, area, i, normal, false));
        if (longest <= area.height())
            break;
        normal.setPointSizeF(qMax(floor, normal.pointSizeF() * area.height() / longest * 0.99));
    }
    for (int i = 0; i < columns; ++i)
        printJuryColumn(painter, area, i, normal, true);
}

double ACCompetitorSheet::printJuryColumn(QPainter* painter, const QRectF& area, int i, const QFont& normal,
                                          bool draw)
{
    QFont bold = normal;
    bold.setBold(true);
    const double H = lineHeight(painter, normal);
    const double t = 1.1 * H;
    const double columnWidth = 0.88 * area.width() / 3;
    const double bottom = area.y() + area.height();
    const int rightAlign = Qt::AlignRight | Qt::AlignTop;

    const ACJudgementData& judgement = judgements.at(i);
    const double x = area.x() + 0.03 * area.width() + i * (columnWidth + 0.03 * area.width());
    double top = area.y() + 2 * H;
    const auto atTop = [&](const QString& text, int alignment) {
        if (draw)
            drawFittedText(painter, QRectF(x, top, columnWidth, bottom - top), alignment, text);
    };

    painter->setFont(bold);
    atTop(tr("Jury %1").arg(i + 1), alignCentreTop);
    top += 2 * t;
    atTop(baseText(22) + QLatin1Char(':'), alignLeftTop);
    top += 2 * t;
    painter->setFont(normal);

    // The difficulty entries by factor, five to a row.
    QList<QPair<int, double>> entries;
    judgement.percentMarks(entries);
    ValueGrid percentages(painter, x, top, columnWidth, bottom, draw);
    const int factors[3] = { 10, 50, 100 };
    for (int f = 0; f < 3; ++f) {
        if (f > 0)
            percentages.row(t / 2);
        percentages.row(t);
        percentages.cell(QString::number(factors[f]) + QStringLiteral("%:"), alignLeftTop);
        int inRow = 0;
        for (const auto& entry : qAsConst(entries)) {
            if (entry.first != factors[f])
                continue;
            if (inRow == 5) {
                percentages.row(t);
                percentages.cell(QString(), 0);
                inRow = 0;
            }
            percentages.cell(QString::fromLatin1(formatPoints(entry.second)), rightAlign);
            ++inRow;
        }
    }
    percentages.row(t);
    top = percentages.end();

    painter->setFont(bold);
    atTop(baseText(38), alignLeftTop);
    atTop(points(judgement.AbzugSchw), rightAlign);
    top += 3 * t;
    atTop(tr("Taktisch:"), alignLeftTop);
    atTop(points(judgement.tacticalSum()), rightAlign);
    painter->setFont(normal);
    top += 1.5 * t;

    // The tactical points of the exercises, five to a row.
    ValueGrid tactical(painter, x, top, columnWidth, bottom, draw);
    int inRow = 5;
    int furtherRows = -1;
    for (int n = 1; n <= 30; ++n) {
        const ACJudgementMark mark = judgement.marks.value(n);
        if (mark.tacticalPoints == 0)
            continue;
        if (inRow == 5) {
            tactical.row(t);
            if (++furtherRows > 0)
                tactical.cell(QString(), 0);
            inRow = 0;
        }
        tactical.cell(mark.fieldText(6, true), rightAlign);
        ++inRow;
    }
    top += (3 + qMax(0, furtherRows)) * t;

    painter->setFont(bold);
    atTop(baseText(24) + QLatin1Char(':'), alignLeftTop);
    painter->setFont(normal);
    top += 2 * t;

    if (draw) {
        const quint64 sums = judgement.sumMarks();
        PrintTable faults(painter, QRectF(x, top, columnWidth, bottom - top), QVector<double>{ 30, 15, 25, 20, 10 },
                          noLines);
        faults.setFitting(true);
        const QString kinds[4] = { tr("Xe"), tr("Wellen"), tr("Striche"), tr("Kreise") };
        const char* const factorTexts[4] = { "* 0,2 =", "* 0,5 =", "* 1,0 =", "* 2,0 =" };
        const int weights[4] = { 20, 50, 100, 200 };
        for (int field = 0; field < 4; ++field) {
            const int count = faultCount(sums, field);
            faults.newRow(t);
            faults.cell(kinds[field], alignRight);
            faults.cell(QString::number(count), alignRight);
            faults.cell(QString::fromLatin1(factorTexts[field]), alignRight);
            faults.cell(points(count * weights[field]), alignRight);
        }
    }
    top += 5 * t;

    painter->setFont(bold);
    atTop(baseText(37), alignLeftTop);
    atTop(points(judgement.AbzugAusf), rightAlign);
    painter->setFont(normal);
    return top + lineHeight(painter, bold) - area.y();
}
