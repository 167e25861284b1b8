// The portrait score sheet: one starter for one jury on one page. Its
// three blocks share one column set, which gives the form's words the room
// they need on one line at the paper's scale (on A4 the set's shares).

#include "accompetitorsheet.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "sheetpainting.h"

using namespace sheetpaint;

namespace {

// Shares of the content height: header, exercise table, summary.
const double headerShare = 0.176;
const double exercisesShare = 0.634;
// The header's rows in units of its height: a title row of one and a half,
// a caption row and six rows of one; the federation row is the second of
// these six, the club row the third.
const double headerUnits = 8.5;
const int federationRow = 1;
const int clubRow = 2;
// The columns of the federation and club fields in the jury column set.
const int federationColumn = 7;
const int federationColumns = 5;
const int clubColumn = 7;
const int clubColumns = 9;

// The four fault counts of a row share one box: a bottom line under each
// and a right line after the last.
void faultCells(PrintTable& table, const QStringList& texts, int lineWidth)
{
    for (int i = 0; i < 4; ++i)
        table.cell(texts.value(i), alignCentre, 1, 1, CellFrame(0, 0, i == 3 ? lineWidth : 0, lineWidth));
}

// The height of each of two caption rows where their captions, set in the
// paper's smallest type, stay inside their frame lines: those over both
// rows, and those in one.
double captionRowNeed(QPainter* painter, const SheetFonts& fonts, int lineWidth, const QStringList& overBoth,
                      const QStringList& inOne)
{
    const QFont atFloor = fonts.atFloor();
    double both = 0;
    for (const QString& caption : overBoth)
        both = qMax(both, heightNeeded(painter, atFloor, caption));
    double one = 0;
    for (const QString& caption : inOne)
        one = qMax(one, heightNeeded(painter, atFloor, caption));
    // A frame line's width above and below the ink.
    const double frame = 2 * lineWidth;
    return qMax((both + frame) / 2, one + frame);
}

QStringList faultTexts(const ACJudgementData* judgement, int markIndex)
{
    QStringList texts;
    if (!judgement)
        return texts;
    const ACJudgementMark mark = markOf(*judgement, markIndex);
    for (int field = 0; field < 4; ++field)
        texts << mark.fieldText(field, true);
    return texts;
}

} // namespace

void ACCompetitorSheet::prepare(PrintTable& table) const
{
    table.setFitting(true);
    table.recordNeeds(neededRoom);
}

double ACCompetitorSheet::exerciseCaptionRow(QPainter* painter, double unit, bool entryForm,
                                             const QStringList& besideOverBoth, const QStringList& besideInOne) const
{
    // The two-line captions over both rows, the others in one; the entry
    // form shows neither the tactical points nor the jury's columns.
    QStringList overBoth = QStringList{ baseText(17), baseText(18), baseText(19), baseText(20) } + besideOverBoth;
    QStringList inOne = besideInOne;
    if (!entryForm) {
        overBoth << baseText(21);
        inOne << baseText(22) << QStringLiteral("%") << baseText(7);
        if (judgements.isEmpty())
            overBoth << baseText(23);
        else
            inOne << baseText(24) << QStringLiteral("X") << QStringLiteral("~") << QStringLiteral("|")
                  << QStringLiteral("O");
    }
    const SheetFonts fonts(painter, typeScale);
    return qMax(0.75 * unit, captionRowNeed(painter, fonts, lineWidth, overBoth, inOne));
}

double ACCompetitorSheet::listLinesRow(QPainter* painter, const QStringList& items, int column, int columns,
                                       double width, double headerHeight)
{
    const QVector<double>& set = juryColumnsNow.isEmpty() ? juryColumnSet() : juryColumnsNow;
    double fieldWidth = 0;
    for (int c = column; c < column + columns && c < set.size(); ++c)
        fieldWidth += width * set.at(c) / 100.0;
    const double u = headerHeight / headerUnits;
    const SheetFonts fonts(painter, typeScale);
    const TeamClubs list(blankBefore(QString()), items);
    painter->save();
    painter->setFont(fonts.normal);
    double row = 0;
    if (!list.heldBy(painter, QRectF(0, 0, fieldWidth, u), alignLeft)) {
        // Half a line of the floor's type above and below the lines.
        row = qMax(u, list.linesHeight(painter, fonts, fieldWidth, alignLeft) + lineHeight(painter, fonts.atFloor()));
    }
    painter->restore();
    return row;
}

void ACCompetitorSheet::printPortrait(QPainter* painter, const QRectF& content)
{
    const double x = content.x();
    const double w = content.width();
    const double h = content.height();
    double headerHeight = h * headerShare;
    double exercisesHeight = h * exercisesShare;
    const auto blocks = [&] {
        printPortraitHeader(painter, QRectF(x, content.y(), w, headerHeight));
        printExercises(painter, QRectF(x, content.y() + headerHeight, w, exercisesHeight), false);
        printPortraitSummary(painter, QRectF(x, content.y() + headerHeight + exercisesHeight, w,
                                             h - headerHeight - exercisesHeight));
    };
    // The form's words each whole on a line: the column set of the three
    // blocks gives the columns the room they need at the paper's scale.
    QVector<TextRoom> needs;
    juryColumnsNow.clear();
    neededRoom = &needs;
    painter->save();
    blocks();
    painter->restore();
    neededRoom = nullptr;
    juryColumnsNow = columnsHolding(juryColumnSet(), w, needs);
    // A federation or club row higher than the others takes its room from
    // the exercise table and the summary by their shares.
    ACSheetHeader header;
    getHeader(header);
    federationRowNow =
        listLinesRow(painter, header.federationList, federationColumn, federationColumns, w, headerHeight);
    clubRowNow = listLinesRow(painter, header.clubList, clubColumn, clubColumns, w, headerHeight);
    const double u = headerHeight / headerUnits;
    const double grown = (federationRowNow > 0 ? federationRowNow - u : 0) + (clubRowNow > 0 ? clubRowNow - u : 0);
    headerHeight += grown;
    exercisesHeight -= grown * exercisesShare / (1 - headerShare);

    painter->drawRect(content);
    blocks();
    juryColumnsNow.clear();
    federationRowNow = 0;
    clubRowNow = 0;
    if (!judgements.isEmpty())
        judgements.removeFirst();
}

void ACCompetitorSheet::printPortraitHeader(QPainter* painter, const QRectF& block)
{
    const int lw = lineWidth;
    const SheetFonts fonts(painter, typeScale);
    ACSheetHeader header;
    getHeader(header);
    JorvDBList<ExpandedAthlete> athletes;
    getAthletes(athletes, 0, false);

    // The federation and club rows as high as their lines take, the others
    // sharing the rest.
    const bool federationLines = federationRowNow > 0;
    const bool clubLines = clubRowNow > 0;
    const double onLines = (federationLines ? federationRowNow : 0) + (clubLines ? clubRowNow : 0);
    const double u = (block.height() - onLines) / (headerUnits - int(federationLines) - int(clubLines));
    const double federationHeight = federationLines ? federationRowNow : u;
    const double clubHeight = clubLines ? clubRowNow : u;
    const CellFrame box(lw, lw, lw, lw);
    PrintTable table(painter, block, juryColumnsNow.isEmpty() ? juryColumnSet() : juryColumnsNow, CellFrame(0, lw, 0, 0));
    prepare(table);

    table.newRow(1.5 * u);
    painter->setFont(fonts.large);
    table.cell(baseText(0).toUpper() + QLatin1Char(' '), alignRight, 6, 1, CellFrame(lw, lw, 0, lw));
    painter->setFont(fonts.normal);
    table.cell(blankBefore(baseText(3)), alignLeft, 10, 1, CellFrame(0, lw, lw, lw));

    table.newRow(u);
    painter->setFont(fonts.small);
    table.cell(baseText(4), alignCentre, 3, 1, box);
    table.cell(baseText(5), alignCentre, 2, 1, box);
    table.cell(baseText(61), alignCentre, 1, 1, box);
    table.cell(baseText(15), alignRight);
    table.cell(FieldText::data(blankBefore(header.disciplineTitle)), alignLeft, 5);
    table.cell(baseText(16), Qt::AlignHCenter | Qt::AlignTop, 4, 1, CellFrame(lw, lw, lw, 0));

    const Competition& competition = header.competition;
    const int labels[6] = { 6, 10, 11, 12, 13, 14 };
    const TeamClubs federations(blankBefore(QString()), header.federationList);
    const TeamClubs clubs(blankBefore(QString()), header.clubList);
    // A list in its field, or on lines of their own in its higher row,
    // their block in its middle.
    const auto listCell = [&](const TeamClubs& list, bool onLines, int columns, const CellFrame& frame) {
        if (!onLines) {
            table.cell(list.inField(), alignLeft, columns, 1, frame);
            return;
        }
        QRectF field;
        table.cell(QString(), alignLeft, columns, 1, frame, QBrush(), &field);
        if (!field.isNull() && !neededRoom) {
            const double lines = list.linesHeight(painter, fonts, field.width(), alignLeft);
            list.drawLines(painter, fonts,
                           QRectF(field.x(), field.y() + (field.height() - lines) / 2, field.width(), lines),
                           alignLeft);
        }
    };
    for (int row = 0; row < 6; ++row) {
        table.newRow(row == clubRow ? clubHeight : row == federationRow ? federationHeight : u);
        const bool last = row == 5;
        painter->setFont(fonts.normal);
        const ExpandedAthlete* athlete = row < athletes.size() ? &athletes.at(row) : nullptr;
        const CellFrame athleteBox(lw, lw, lw, last ? 2 * lw : lw);
        table.cell(athlete ? athlete->uciId.text : QString(), alignCentre, 3, 1, athleteBox);
        table.cell(FieldText::data(athlete ? blankBefore(athlete->displayName()) : QString()), alignLeft, 2, 1,
                   athleteBox);
        table.cell(athlete ? athlete->birthDateText(false) : QString(), alignCentre, 1, 1, athleteBox);

        painter->setFont(fonts.small);
        table.cell(baseText(labels[row]), alignRight, 1, 1, last ? CellFrame(0, lw, 0, 2 * lw) : byDefault);
        painter->setFont(fonts.normal);
        const CellFrame toRightEdge(0, lw, lw, last ? 2 * lw : 0);
        switch (row) {
        case 0:
            table.cell(header.bestPoints, alignCentre);
            table.cell(baseText(7) + QLatin1Char(' ') + baseText(8) + QLatin1Char(' ') + header.bestDate, alignLeft, 4);
            if (!header.startNumber.isEmpty())
                painter->setFont(fonts.large);
            // Over this row and the federation row.
            table.cellOfHeight(header.startNumber, alignCentre, 4, u + federationHeight, CellFrame(lw, 0, lw, lw));
            break;
        case federationRow:
            listCell(federations, federationLines, federationColumns, byDefault);
            table.cell(QString(), 0, 4, 1, noLines);
            break;
        case clubRow:
            listCell(clubs, clubLines, clubColumns, toRightEdge);
            break;
        case 3:
            table.cell(FieldText::data(blankBefore(competition.Name)), alignLeft, 9, 1, toRightEdge);
            break;
        case 4: {
            QString dateAndPlace;
            if (competition.date.isValid())
                dateAndPlace = blankBefore(dateText(competition.date)) + QStringLiteral(" / ") + competition.Ort;
            table.cell(FieldText::data(dateAndPlace), alignLeft, 9, 1, toRightEdge);
            break;
        }
        default:
            table.cell(FieldText::data(competition.Veranstalter), alignLeft, 9, 1, toRightEdge);
            break;
        }
    }
}

void ACCompetitorSheet::printExercises(QPainter* painter, const QRectF& block, bool entryForm, double captionRow)
{
    const int lw = lineWidth;
    const SheetFonts fonts(painter, typeScale);
    const ACJudgementData* shown = !entryForm && !judgements.isEmpty() ? &judgements.first() : nullptr;
    QList<Uebung> places;
    getUebungen(places);

    // Two caption rows of three quarters of a row unit each, then the 32
    // rows of the start, the exercises and the end. Where the table is too
    // low for its captions in the paper's smallest type (a small paper, a
    // header grown by a team's lists), its caption rows take the room they
    // need from the rows below. A page with a grid of marks beside the
    // entry form gives both the caption rows that hold the captions of
    // both, so that their rows line up.
    if (captionRow <= 0)
        captionRow = exerciseCaptionRow(painter, block.height() / 33.5, entryForm);
    const double v = (block.height() - 2 * captionRow) / 32;

    // The entry form gives its columns the room their words need here; the
    // jury form's column set is the page's.
    QVector<double> columns = entryForm                ? entryColumnSet()
                              : juryColumnsNow.isEmpty() ? juryColumnSet()
                                                         : juryColumnsNow;
    if (entryForm && !neededRoom) {
        QVector<TextRoom> needs;
        neededRoom = &needs;
        painter->save();
        printExercises(painter, block, true, captionRow);
        painter->restore();
        neededRoom = nullptr;
        columns = columnsHolding(entryColumnSet(), block.width(), needs);
    }
    PrintTable table(painter, block, columns, CellFrame(lw, lw, lw, lw));
    prepare(table);

    // Captions; the one-line captions span both rows.
    painter->setFont(fonts.small);
    table.newRow(captionRow);
    table.cell(baseText(17), alignCentre, 1, 2);
    table.cell(baseText(18), alignCentre, 1, 2);
    QRectF textCaption;
    table.cell(baseText(19), alignCentre, 6, 2, byDefault, QBrush(), &textCaption);
    const quint32 checkSum = competitor.figures.checkSum();
    if (checkSum != 0 && !textCaption.isNull())
        drawFittedText(painter, textCaption, Qt::AlignRight | Qt::AlignTop, QString::asprintf("%08X  ", checkSum));
    table.cell(baseText(21), alignCentre, 1, 2);
    table.cell(baseText(20), alignCentre, 1, 2);
    table.cell(baseText(22), alignCentre, 2, 1, CellFrame(lw, 0, lw, 0));
    if (shown)
        table.cell(baseText(24), alignCentre, 4);
    else
        table.cell(baseText(23), alignCentre, 4, 2);

    table.newRow(captionRow);
    table.cell(QString(), 0, 10, 1, noLines);
    table.cell(QStringLiteral("%"), alignCentre);
    table.cell(baseText(7), alignCentre);
    if (shown)
        faultCells(table, { QStringLiteral("X"), QStringLiteral("~"), QStringLiteral("|"), QStringLiteral("O") }, lw);
    else
        table.cell(QString(), 0, 4, 1, noLines);

    // Start row, the exercises and the end row.
    painter->setFont(fonts.normal);
    QRectF textCell;
    const auto emptyRow = [&](int markIndex) {
        table.newRow(v);
        table.cell(QString(), 0);
        table.cell(QString(), 0);
        table.cell(QString(), 0, 6, 1, byDefault, QBrush(), &textCell);
        for (int column = 9; column <= 12; ++column)
            table.cell(QString(), 0);
        faultCells(table, faultTexts(shown, markIndex), lw);
    };
    emptyRow(ACJudgementData::StartMark);

    const QFontMetricsF metrics(fonts.normal, painter->device());
    for (int n = 1; n <= places.size(); ++n) {
        const Uebung& uebung = places.at(n - 1);
        const ACJudgementMark mark = shown ? markOf(*shown, n) : ACJudgementMark();
        table.newRow(v);
        table.cell(QString::number(n), alignCentre);
        if (uebung.isValid()) {
            table.cell(uebung.code.text(), alignCentre);
            const QString text = blankBefore(uebung.text);
            const bool tooWide = metrics.horizontalAdvance(text) > textCell.width();
            if (tooWide)
                painter->setFont(fonts.small);
            table.cell(FieldText::data(text), alignLeft, 6);
            if (tooWide)
                painter->setFont(fonts.normal);
            table.cell(shown ? mark.fieldText(6, true) : QString(), alignCentre);
            QString pointsText = QString::fromLatin1(formatPoints(uebung.points));
            pointsText.chop(1);
            table.cell(pointsText, alignCentre);
        } else {
            table.cell(QString(), 0);
            table.cell(QString(), 0, 6);
            table.cell(QString(), 0);
            table.cell(QString(), 0);
        }
        if (shown && mark.P >= 1) {
            const double deduction = mark.P / 100.0 * (uebung.points + mark.tacticalPoints / 100.0);
            table.cell(mark.fieldText(4, true), alignCentre);
            table.cell(QString::fromLatin1(formatPoints(deduction)), alignCentre);
        } else {
            table.cell(QString(), 0);
            table.cell(QString(), 0);
        }
        faultCells(table, faultTexts(shown, n), lw);
    }

    emptyRow(ACJudgementData::EndMark);
}

void ACCompetitorSheet::printPortraitSummary(QPainter* painter, const QRectF& block)
{
    const int lw = lineWidth;
    const SheetFonts fonts(painter, typeScale);
    const ACJudgementData* shown = judgements.isEmpty() ? nullptr : &judgements.first();

    // Judgement values stay empty without a judgement; the total and the
    // result build on the stored declared points.
    const int given = competitor.aufgestellt;
    const quint64 sums = shown ? shown->sumMarks() : 0;
    const int tactical = shown ? shown->tacticalSum() : 0;
    const int difficulty = shown ? shown->AbzugSchw : 0;
    const int execution = shown ? shown->AbzugAusf : 0;
    const auto value = [shown](int hundredths) { return shown ? points(hundredths) : QString(); };
    const auto count = [shown, sums](int field) {
        const int n = faultCount(sums, field);
        return shown && n != 0 ? QString::number(n) : QString();
    };
    const auto product = [shown, sums](int field, int weight) {
        const int n = faultCount(sums, field);
        return shown && n != 0 ? points(n * weight) : QString();
    };

    const double rowHeight = block.height() / 8;
    PrintTable table(painter, block, juryColumnsNow.isEmpty() ? juryColumnSet() : juryColumnsNow, CellFrame(lw, 0, lw, 0));
    prepare(table);
    const CellFrame box(lw, lw, lw, lw);
    const CellFrame firstBox(lw, 2 * lw, lw, lw);

    const auto label = [&](const QString& text, int columns, const CellFrame& frame, bool bold, int align) {
        painter->setFont(bold ? fonts.smallBold : fonts.small);
        table.cell(text, align, columns, 1, frame);
    };
    const auto number = [&](const QString& text, int columns, const CellFrame& frame, bool bold) {
        painter->setFont(bold ? fonts.normalBold : fonts.normal);
        table.cell(text, alignRight, columns, 1, frame);
    };
    const auto name = [&](const QString& text, const CellFrame& frame) {
        painter->setFont(fonts.normal);
        table.cell(FieldText::data(text), alignCentre, 4, 1, frame);
    };
    const auto faultRow = [&](int field, const char* factor, int weight) {
        number(count(field), 1, byDefault, false);
        painter->setFont(fonts.small);
        table.cell(QString::fromLatin1(factor), alignCentre, 3);
        number(product(field, weight), 2, box, false);
    };

    // 1
    table.newRow(rowHeight);
    painter->setFont(fonts.small);
    table.cell(blankBefore(baseText(25)), alignLeftTop, 4, 2, CellFrame(lw, 2 * lw, lw, 0));
    label(blankBefore(baseText(30)), 4, firstBox, true, alignLeft);
    number(points(getAufgestellt()), 2, firstBox, true);
    label(blankBefore(baseText(38)), 4, CellFrame(lw, 2 * lw, lw, 0), false, alignLeft);
    number(value(difficulty), 2, firstBox, false);
    // 2
    table.newRow(rowHeight);
    table.cell(QString(), 0, 4, 1, noLines);
    label(blankBefore(baseText(31)), 4, box, false, alignLeft);
    number(value(tactical), 2, box, false);
    faultRow(0, "X x 0,2 =", 20);
    // 3
    table.newRow(rowHeight);
    label(blankBefore(baseText(27)), 4, byDefault, false, alignLeftTop);
    label(blankBefore(baseText(32)), 4, box, true, alignLeft);
    number(value(given + tactical), 2, box, true);
    faultRow(1, "~ x 0,5 =", 50);
    // 4
    table.newRow(rowHeight);
    name(shown ? shown->Ansager : QString(), byDefault);
    label(QStringLiteral(" - ") + baseText(40), 4, box, false, alignLeft);
    number(value(difficulty + execution), 2, box, false);
    faultRow(2, "| x 1,0 =", 100);
    // 5
    table.newRow(rowHeight);
    label(blankBefore(baseText(28)), 4, byDefault, false, alignLeftTop);
    label(blankBefore(baseText(33)), 4, box, true, alignLeft);
    number(value(given + tactical - (difficulty + execution)), 2, box, true);
    faultRow(3, "O x 2,0 =", 200);
    // 6
    table.newRow(rowHeight);
    name(shown ? shown->Schreiber : QString(), byDefault);
    label(blankBefore(baseText(34)), 4, box, false, alignLeft);
    number(QString(), 2, box, false);
    label(blankBefore(baseText(37)), 4, byDefault, false, alignLeft);
    number(value(execution), 2, box, false);
    // 7
    table.newRow(rowHeight);
    label(blankBefore(baseText(29)), 4, byDefault, false, alignLeftTop);
    label(blankBefore(baseText(35)), 4, box, false, alignLeft);
    number(QString(), 2, box, false);
    label(blankBefore(baseText(40)), 3, byDefault, true, alignLeft);
    number(value(difficulty + execution), 3, box, true);
    // 8
    table.newRow(rowHeight);
    name(shown ? shown->Obmann : QString(), CellFrame(lw, 0, lw, lw));
    label(blankBefore(baseText(36)), 4, box, true, alignLeft);
    number(QString(), 2, box, false);
    label(blankBefore(baseText(41)), 2, byDefault, true, alignLeft);
    table.cell(QString(), 0, 2, 1, CellFrame(0, 0, 0, lw));
    label(blankBefore(baseText(42)), 2, byDefault, false, alignLeft);
}
