/*
 * Walks the chosen sheets in one loop that serves two outputs. With a painter set, walkSheets()
 * prints each final sheet; without one it appends the sheet's rows to an HTML table. paint() lends
 * its painter for the length of the walk, while create() resets the table text, the row counter
 * and the widest jury beforehand and adds the heading afterwards. The row counter has to advance
 * with each table row written, because the formulas name their cells by it.
 */
#include "wertungsblattcreator.h"

#include "core/basetext.h"
#include "core/usermessages.h"
#include "model/competition.h"
#include "model/judgementinforce.h"
#include "model/wertunglistedb.h"
#include "printedsheets.h"
#include "sheets/accompetitorsheet.h"
#include "spreadsheettext.h"
#include "starterrules.h"

#include <QMessageBox>

namespace {

const char* const juryColours[] = {"#f4eea5", "#ecf5ff", "#efdcc3"};
// appendSheetRows() takes no more judgements of a sheet than this. Raising it needs as many
// entries in juryColours, which is indexed by jury.
const int maxJuries = 3;

// The mark kinds in column order, as ACJudgementMark::value() numbers
// them, with their letters.
const int markKinds[] = {5, 4, 0, 1, 2, 3};
// Must stay in the order of markKinds: the heading goes over the letters and the rows go over the
// kinds, and nothing else ties the two together.
const char* const kindLetters[] = {"T", "P", "X", "W", "S", "O"};

// The count of a kind (0 X to 3 O) in a packed ACJudgementData::sumMarks().
int packedCount(quint64 sums, int kind)
{
    // Each kind has one byte, the lowest for kind 0. Sums of 0x020301 give 1 for kind 0, 3 for
    // kind 1 and 2 for kind 2.
    return int((sums >> (8 * kind)) & 0xff);
}

} // namespace

WertungsBlattCreator::WertungsBlattCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : WertungsBogenCreator(db, reglement, competitionId)
{
    orientation = 1;
}

QString WertungsBlattCreator::title()
{
    return tr("Wertungsblatt");
}

int WertungsBlattCreator::supportedOutputs()
{
    return PrintOutput | PreviewOutput | PdfOutput | ExcelOutput;
}

// Gives one letter up to index 25 and two from 26 on: 26 / 26 = 1 gives "A" and 26 % 26 = 0 gives
// another "A", so "AA". Two letters reach to index 701, "ZZ"; with three juries the last mark
// column is 26.
QString WertungsBlattCreator::columnLetter(int index)
{
    QString letters;
    if (index > 25)
        letters += QChar(64 + index / 26);
    letters += QChar(65 + index % 26);
    return letters;
}

bool WertungsBlattCreator::paint(QPainter* p)
{
    painter = p;
    const bool printed = walkSheets();
    // walkSheets() chooses its output by this pointer, so it must be null again before create()
    // builds a table.
    painter = nullptr;
    return printed;
}

void WertungsBlattCreator::create()
{
    body.clear();
    if (!selectorsRead())
        return;
    if (outputMode == 0) {
        explainNothingFinal();
        return;
    }
    html.clear();
    // The heading, put in front only after the walk, is row 1, so the first row appended is row 2.
    row = 2;
    widestJury = 0;
    walkSheets();
    // A failed read has already refused the document in walkSheets(), so no table with a heading
    // alone is set.
    if (refused())
        return;
    html = QStringLiteral("<table width=\"100%\" border=\"0\">") + headingRow() + html + QStringLiteral("</table>");
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);
    body.setHtml(html);
    orientation = 1;
}

QString WertungsBlattCreator::headingRow() const
{
    QString heading = QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td width=\"20%\">%4</td>")
                          .arg(baseText(16), baseText(17), baseText(18), baseText(19));
    // widestJury is still 0 when no sheet was appended or none had a judgement; the heading then
    // has the columns of three juries.
    const int juries = widestJury > 0 ? widestJury : maxJuries;
    for (const char* letter : kindLetters) {
        for (int j = 0; j < juries; ++j)
            heading += QStringLiteral("<td align=\"center\"><b>%1</b></td>").arg(QLatin1String(letter));
        heading += QStringLiteral("<td></td>");
    }
    return heading + QStringLiteral("</tr>");
}

bool WertungsBlattCreator::walkSheets()
{
    // Everything read before the first page is drawn or row is written.
    PrintedSheets sheets;
    Competition competition;
    const FileRead read = readSheets(sheets, competition, true);
    if (!read.read()) {
        // Painting reports the failure in a box; the export refuses the document instead, which
        // create() finds through refused().
        if (painter)
            tellUnread(read);
        else
            refuse(read.reason);
        return false;
    }
    tellMissing(sheets);
    ACCompetitorSheet sheet(db, reglement, competition);
    // Borrowed from the local sheets, which must stay alive and unchanged until the pointer is
    // taken back after the loop.
    sheet.team.snapshot = &sheets.athletes;
    StarterRules rules(reglement);
    int pages = 0;
    QString message;
    for (const PrintedSheets::Sheet& printed : sheets.sheets) {
        // Comes before the look at the state, since notFinalText() is given the start number from
        // sheet.competitor.
        sheet.setCompetitor(printed.entry);
        if (printed.state != JudgementFinal) {
            message += notFinalText(sheet.competitor.StartNr, printed.state);
            continue;
        }
        sheet.judgements = printed.judgements;
        chooseRules(sheet, rules);
        if (painter)
            sheet.printPages(painter, &pages, 0);
        else
            appendSheetRows(sheet);
    }
    sheet.team.snapshot = nullptr;
    if (!message.isEmpty())
        showMessage(message, QMessageBox::Critical);
    // Without a painter pages stays 0, so the export gets false even when rows were appended;
    // create() goes by refused() instead.
    return pages > 0;
}

// Each text ends with a line break, so callers can simply string them together. Both callers sort
// out final sheets first, as the default branch takes whatever state is not named.
QString WertungsBlattCreator::notFinalText(int number, int state)
{
    switch (state) {
    case JudgementAborted:
        return tr("Starter '%1' ist <b>Abgebrochen</b>.<br>").arg(number);
    case JudgementAttest:
    case JudgementAbsent:
        return tr("Starter '%1' hat Attest/Fehlt.<br>").arg(number);
    case 7:
        return tr("Starter '%1' ist noch nicht gewertet.<br>").arg(number);
    default:
        return tr("Starter '%1' wird gerade gewerted.<br>").arg(number);
    }
}

void WertungsBlattCreator::explainNothingFinal()
{
    const QList<int> ids = chosenSheets();
    if (ids.isEmpty()) {
        setBody(noStartersHtml());
        return;
    }
    PrintedSheets sheets;
    Competition competition;
    if (!wasRead(readSheets(sheets, competition, true)))
        return;
    QString message;
    for (const PrintedSheets::Sheet& printed : sheets.sheets) {
        // One final sheet is enough to print, so the body stays as empty as create() left it and
        // the texts gathered so far are dropped.
        if (printed.state == JudgementFinal)
            return;
        message += notFinalText(printed.entry.StartNr, printed.state);
    }
    setBody(nothingFinalHtml() + QStringLiteral("<p>") + message + QStringLiteral("</p>"));
}

void WertungsBlattCreator::appendSheetRows(ACCompetitorSheet& sheet)
{
    const int n = qMin(sheet.judgements.size(), maxJuries);
    widestJury = qMax(widestJury, n);
    const QString number = QString::number(sheet.competitor.StartNr);
    QList<Uebung> exercises;
    sheet.getUebungen(exercises);

    html += QStringLiteral("<tr></tr>");
    // The empty row counts too, or the formulas below would point one row too high.
    ++row;
    for (int i = ACJudgementData::StartMark; i <= ACJudgementData::EndMark; ++i) {
        const bool exerciseRow = i != ACJudgementData::StartMark && i != ACJudgementData::EndMark;
        if (exerciseRow) {
            // Mark row 1 belongs to the exercise at index 0. The list must have an entry for each
            // row between start and end, since at() allows no index beyond it.
            const Uebung& exercise = exercises.at(i - 1);
            // Skipped before anything is written and before the counter moves, so the row numbers
            // stay in step with the table.
            if (!exercise.isValid())
                continue;
            // All four values go into one arg() call, so a "%1" within an exercise's text is not
            // taken for a placeholder.
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td>")
                        .arg(number, QString::number(i), exercise.code.text().toHtmlEscaped(),
                             exercise.text.toHtmlEscaped());
        } else {
            html += QStringLiteral("<tr><td>%1</td><td></td><td></td><td></td>").arg(number);
        }
        // The four cells before the marks take indexes 0 to 3, so the marks begin at 4, column E.
        int column = 4;
        for (int kind : markKinds) {
            for (int j = 0; j < n; ++j) {
                const ACJudgementMark mark = JudgementsInForce::countsOf(sheet.judgements.at(j), i);
                html += QStringLiteral("<td bgcolor=\"%1\">%2</td>")
                            .arg(QLatin1String(juryColours[j]), mark.fieldText(kind, true));
            }
            const QString rowText = QString::number(row);
            html += QStringLiteral("<td>%1</td>")
                        .arg(SpreadsheetText::formulaHtml(QStringLiteral("=EXACT(%1%2,%3%4)")
                                                              .arg(columnLetter(column), rowText,
                                                                   columnLetter(column + n - 1), rowText)));
            column += n + 1;
        }
        html += QStringLiteral("</tr>");
        ++row;
    }

    html += QStringLiteral("<tr><td>%1</td><td></td><td></td><td><b>%2</b></td>").arg(number, baseText(33));
    for (int kind : markKinds) {
        for (int j = 0; j < n; ++j) {
            QString count;
            // Only kinds 0 to 3 are read from the packed sums. T and P still get their empty
            // cells, which keep the later counts under their own columns.
            if (kind <= 3) {
                const int value = packedCount(sheet.judgements.at(j).sumMarks(), kind);
                if (value != 0)
                    count = QString::number(value);
            }
            html += QStringLiteral("<td>%1</td>").arg(count);
        }
        html += QStringLiteral("<td></td>");
    }
    html += QStringLiteral("</tr>");
    ++row;
}
