// The standings documents of a cup series. In a spreadsheet export the
// totals and ranks are formulas whose rows are the rows the export gives
// the HTML rows: one per table row (empty ones included) and two for the
// "<br><br>" after a World Cup table. Places, results, ranks and points
// stand on one line, so that the printer gives their columns the room they
// need and never breaks them inside; names and clubs wrap.
#include "core/basetext.h"
#include "documents/spreadsheettext.h"
#include "ucidoccreator.h"

#include <QCoreApplication>
#include <QMap>
#include <QVector>

#include <iterator>

namespace {

QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// A formula cell's content, marked as the creator's own formula.
QString formula(const QString& text)
{
    return SpreadsheetText::formulaHtml(text);
}

// The escaped name, in small print when it holds several names.
QString nameHtml(const QString& name)
{
    const QString escaped = name.toHtmlEscaped();
    return name.contains(QLatin1Char('/')) ? QStringLiteral("<small>") + escaped + QStringLiteral("</small>")
                                           : escaped;
}

QString listText(const char* text)
{
    return QCoreApplication::translate("StartErgebnisList", text);
}

// Kept on one line with its blanks as they are (an exported file holds the
// same text).
const QLatin1String oneLine(" style=\"white-space:pre\"");

// The East European Cup's columns: an empty one, name and club, result,
// rank and cup points of each of four rounds, then those that only the
// spreadsheet has, as their cells hold its formulas: the sum of cup points,
// the three best results, their sum and the rank.
struct EecColumn
{
    const char* head;
    int width;  // percent of the spreadsheet's table
};
const EecColumn eecLeading[] = {{"", 1}, {"Name", 30}, {"Club", 25}};
const EecColumn eecRound[] = {{"points", 7}, {"rank", 5}, {"EEC pts.", 6}};
const EecColumn eecSpreadsheet[] = {{"sum EEC", 7},   {"best points", 9}, {"2nd. best", 9},
                                    {"3rd. best", 9}, {"sum points", 9},  {"rank", 5}};
const int eecRounds = 4;

// The head row of the East European Cup's columns and their number. A
// printed table has the columns it prints, their widths scaled to the whole
// width.
QString eecHeadRow(bool spreadsheet, int& columns)
{
    QVector<EecColumn> shown(std::begin(eecLeading), std::end(eecLeading));
    for (int k = 0; k < eecRounds; ++k)
        shown += QVector<EecColumn>(std::begin(eecRound), std::end(eecRound));
    if (spreadsheet)
        shown += QVector<EecColumn>(std::begin(eecSpreadsheet), std::end(eecSpreadsheet));
    int total = 0;
    for (const EecColumn& column : qAsConst(shown))
        total += column.width;
    const double scale = spreadsheet ? 1.0 : 100.0 / total;
    QString row = QStringLiteral("<tr>");
    for (const EecColumn& column : qAsConst(shown))
        row += QStringLiteral("<td width=\"%1%\">%2</td>")
                   .arg(QString::number(column.width * scale, 'g', 4), QLatin1String(column.head));
    columns = shown.size();
    return row + QStringLiteral("</tr>");
}

// The club table of a spreadsheet export: rows of the standings' sheet
// below its last table (whose rows end before row v), the club in column C,
// its points summed from column P of the rows of that club and its rank.
QString eecClubRows(const QMap<QString, int>& clubPoints, int v)
{
    QString html = QStringLiteral("<tr></tr><tr></tr>\n");
    html += QStringLiteral("<tr><td></td><td bgcolor=\"#ffff00\"></td><td bgcolor=\"#ffff00\">Club</td><td "
                           "bgcolor=\"#ffff00\">points</td><td bgcolor=\"#ffff00\">rank</td></tr>\n");
    const QString clubRange = QStringLiteral("D$%1:D$%2").arg(v + 3).arg(v + 3 + clubPoints.size());
    int r = v + 3;
    for (auto club = clubPoints.constBegin(); club != clubPoints.constEnd(); ++club, ++r) {
        html += QStringLiteral("<tr><td></td><td></td><td>%1</td>").arg(club.key().toHtmlEscaped());
        html += QStringLiteral("<td>%1</td>")
                    .arg(formula(QStringLiteral("=SUMIF($C$5:$C$%1,C%2,$P$5:$P$%1)").arg(v).arg(r)));
        html += QStringLiteral("<td>%1</td>").arg(formula(QStringLiteral("=RANK(D%1,%2)").arg(r).arg(clubRange)));
        html += QStringLiteral("</tr>\n");
    }
    return html;
}

// The printed club table: a table of its own after the standings, of the
// club and its points only, so that a club's name has the width of the
// page instead of the standings' club column, and its head row is repeated
// on every page of it instead of the standings' heads. Its rows are set
// closer than the standings' to hold a page of clubs.
QString eecClubTable(const QMap<QString, int>& clubPoints)
{
    QString html = QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"2\"><thead><tr>"
                                  "<td bgcolor=\"#ffff00\">Club</td><td bgcolor=\"#ffff00\">points</td>"
                                  "</tr></thead>\n");
    for (auto club = clubPoints.constBegin(); club != clubPoints.constEnd(); ++club)
        html += QStringLiteral("<tr><td>%1</td><td%3>%2</td></tr>\n")
                    .arg(club.key().toHtmlEscaped(), QString::number(club.value()), oneLine);
    return html + QStringLiteral("</table>");
}

} // namespace

void UciDocCreator::writeWorldCupTable(const QList<CupDiscipline>& series)
{
    sheetNames.clear();
    const bool formulas = outputMode == 1;
    QString html;
    QString sheet;
    bool firstIsNew = false;
    int b = 0;
    for (int t = 0; t < series.size(); ++t) {
        const CupDiscipline& table = series.at(t);
        if (t == 0 || table.sheetName != sheet) {
            if (t > 0)
                html += pageBreakHtml;
            else
                firstIsNew = table.sheetName == QLatin1String("new");
            sheet = table.sheetName;
            sheetNames.append(sheet);
            b = 0;
        }
        html += QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"4\"><thead><tr>\n");
        const bool highlight = table.sheetName == QLatin1String("new") && !firstIsNew;
        html += (highlight ? QStringLiteral("<th valign=\"middle\" colspan=\"4\" bgcolor=\"#eaf61d\">%1</th> ")
                           : QStringLiteral("<th valign=\"middle\" colspan=\"4\">%1</th> "))
                    .arg(table.disciplineText.toHtmlEscaped());
        html += QStringLiteral("<th valign=\"middle\" align=\"center\" colspan=\"%1\">%2</th>\n")
                    .arg(5)
                    .arg(listText("Ergebnisse"));
        html += QStringLiteral("<th valign=\"middle\" align=\"center\" colspan=\"%1\">%2</th>\n")
                    .arg(5)
                    .arg(listText("Punkte"));
        html += QStringLiteral("</tr>\n<tr>");
        html += QStringLiteral("<th valign=\"middle\" width=\"4%\">%1</th> ").arg(listText("Platz"));
        html += QStringLiteral("<th valign=\"middle\" width=\"24%\">%1</th>\n").arg(baseText(62));
        html += QStringLiteral("<th valign=\"middle\" width=\"5%\">%1</th>\n").arg(baseText(63));
        html += QStringLiteral("<th valign=\"middle\" >%1</th>\n").arg(baseText(11).remove(QLatin1Char(':')));
        html += QStringLiteral("<th valign=\"middle\" align=\"center\" width=\"6%\">%1</th>\n").arg(tr("total"));
        for (int k = 1; k <= 4; ++k)
            html += QStringLiteral("<th valign=\"middle\" align=\"center\" width=\"5%\">%1</th>\n").arg(k);
        html += QStringLiteral("<th valign=\"middle\" align=\"center\" width=\"5%\">%1</th>\n").arg(tr("total"));
        for (int k = 1; k <= 4; ++k)
            html += QStringLiteral("<th valign=\"middle\" align=\"center\" width=\"3%\">%1</th>\n").arg(k);
        html += QStringLiteral("</tr></thead>\n");

        const int rows = table.rows.size();
        const QString range = QStringLiteral("J$%1:J$%2").arg(b + 3).arg(b + rows + 2);
        for (int i = 0; i < rows; ++i) {
            const CupResult& row = table.rows.at(i);
            const int r = b + 3 + i;
            html += QStringLiteral("<tr>\n") + QStringLiteral("<td align=\"center\"%1>").arg(oneLine);
            if (row.results[0] > 0)
                html += formulas ? formula(QStringLiteral("=RANK(J%1,%2)").arg(r).arg(range))
                                 : QStringLiteral("<b>%1</b>").arg(i + 1);
            html += QStringLiteral("</td>\n");
            html += row.joinedLater ? QStringLiteral("<td bgcolor=\"#eaf61d\">") : QStringLiteral("<td>");
            html += nameHtml(row.name);
            html += QStringLiteral("</td>\n<td align=\"center\">") + row.nations.toHtmlEscaped()
                    + QStringLiteral("</td>\n<td>") + row.clubs.toHtmlEscaped() + QStringLiteral("</td>\n");
            QString total;
            if (formulas)
                total = formula(QString::asprintf("=SUM(%c%d:%c%d)", 'F', r, 'I', r));
            else if (row.results[0] > 0)
                total = points(row.results[0]);
            html += QStringLiteral("<td align=\"right\"%2><b>%1</b></td>").arg(total, oneLine);
            for (int k = 1; k <= 4; ++k)
                html += QStringLiteral("<td align=\"right\"%2><small>%1</small></td>")
                            .arg(row.results[k] > 0 ? points(row.results[k]) : QString(), oneLine);
            total.clear();
            if (formulas)
                total = formula(QString::asprintf("=SUM(%c%d:%c%d)", 'K', r, 'N', r));
            else if (row.points[0] > 0)
                total = QString::number(row.points[0]);
            html += QStringLiteral("<td align=\"right\"%2><b>%1</b></td>").arg(total, oneLine);
            for (int k = 1; k <= 4; ++k)
                html += QStringLiteral("<td align=\"right\"%2><small>%1</small></td>")
                            .arg(row.points[k] > 0 ? QString::number(row.points[k]) : QString(), oneLine);
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table><br><br>");
        b += rows + 4;
    }
    body.setHtml(html);
}

void UciDocCreator::writeEecTable(const QList<CupDiscipline>& series)
{
    sheetNames.clear();
    const bool formulas = outputMode == 1;
    static const char* const roundColours[] = {"#d9d9d9", "#d6dce5", "#fbe5d6", "#dbdbdb"};
    int columns = 0;
    const QString headRow = eecHeadRow(formulas, columns);
    QString html = QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"4\"><thead>\n");
    html += QStringLiteral("<tr><td colspan=\"%1\" bgcolor=\"#f8cbad\" align=\"center\">Artistic Cycling East "
                           "European Cup</td></tr>")
                .arg(columns);
    html += QStringLiteral("<tr><td colspan=\"3\"></td>");
    for (int k = 1; k <= eecRounds; ++k)
        html += QStringLiteral("<td colspan=\"%1\" bgcolor=\"#ffc000\" align=\"center\">round %2</td>").arg(3).arg(k);
    html += QStringLiteral("</tr>\n");
    html += headRow + QStringLiteral("</thead>\n");
    html += QStringLiteral("<tr></tr>\n");

    QMap<QString, int> clubPoints;
    int v = 5;
    for (const CupDiscipline& table : series) {
        const int rows = table.rows.size();
        html += QStringLiteral("<tr><td></td><td colspan=\"%1\" bgcolor=\"#ffff00\"><b>%2</b></td></tr>\n")
                    .arg(columns - 1)
                    .arg(table.disciplineText.toHtmlEscaped());
        const QString range = QStringLiteral("T$%1:T$%2").arg(v + 1).arg(v + 1 + rows);
        for (int i = 0; i < rows; ++i) {
            const CupResult& row = table.rows.at(i);
            const int r = v + 1 + i;
            html += QStringLiteral("<tr><td></td>");
            html += row.joinedLater ? QStringLiteral("<td bgcolor=\"#86ffec\">") : QStringLiteral("<td>");
            html += nameHtml(row.name);
            html += QStringLiteral("</td>\n<td>") + row.clubs.toHtmlEscaped() + QStringLiteral("</td>\n");
            for (int k = 1; k <= eecRounds; ++k) {
                html += QStringLiteral("<td bgcolor=\"%1\"%5>%2</td><td bgcolor=\"%1\"%5>%3</td>"
                                       "<td bgcolor=\"%1\"%5>%4</td>")
                            .arg(QLatin1String(roundColours[k - 1]), points(row.results[k]),
                                 QString::number(row.ranks[k]), QString::number(row.points[k]), oneLine);
                clubPoints[row.clubs] += row.points[k];
            }
            if (formulas) {
                html += QStringLiteral("<td align=\"center\">%1</td>")
                            .arg(formula(QStringLiteral("=SUM(F%1,I%1,L%1,O%1)").arg(r)));
                for (int best = 1; best <= 3; ++best)
                    html += QStringLiteral("<td>%1</td>")
                                .arg(formula(QStringLiteral("=LARGE((D%1,G%1,J%1,M%1),%2)").arg(r).arg(best)));
                html += QStringLiteral("<td>%1</td>").arg(formula(QStringLiteral("=SUM(Q%1:S%1)").arg(r)));
                html += QStringLiteral("<td align=\"center\">%1</td>")
                            .arg(formula(QStringLiteral("=RANK(T%1,%2)").arg(r).arg(range)));
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("<tr><td></td></tr><tr><td></td></tr>\n");
        v += rows + 3;
    }

    if (formulas)
        html += eecClubRows(clubPoints, v);
    else
        html += QStringLiteral("</table>\n") + eecClubTable(clubPoints);
    body.setHtml(html);
}
