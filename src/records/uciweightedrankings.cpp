// The two rankings across disciplines of the special documents: the ETC
// team ranking and the results list with the office's discipline factors.
// Weighted results are whole hundredths: result × percent / 100, truncated
// toward zero, computed in integers so that no hundredth is lost to
// floating point.
#include "ucidoccreator.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "documents/spreadsheettext.h"
#include "etcfactor.h"
#include "model/competition.h"
#include "model/meldelistedb.h"
#include "running/duvuvsettings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHash>

#include <functional>

namespace {

// The date of the ETC coefficients.
const char* const etcCoefficientsDate = "1.1.2023";

// Takes whole hundredths like all results and weights in these rankings, so no caller has to
// divide before formatting.
QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// A factor with up to six significant digits: "1.09", "1" for 1.0.
QString factorText(double factor)
{
    return QString::number(factor, 'g', 6);
}

// Lets label texts that end in a colon serve as column headings; only one colon is removed.
QString withoutColon(QString text)
{
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// Orders entries ascending by weighted result: each position in turn takes
// every later entry whose weighted result is strictly smaller.
void exchangeSort(QList<ACStartResult>& entries, QVector<int>& weighted)
{
    // The two lists are paired by index, so each exchange must move both. Equal weights are not
    // exchanged with each other, but a smaller one moving forward can still change their order: A
    // 300, B 300, C 200 becomes C, B, A. Both rankings read the result from the end, which puts A
    // before B again.
    for (int i = 0; i < entries.size(); ++i) {
        for (int j = i + 1; j < entries.size(); ++j) {
            if (weighted[j] < weighted[i]) {
                entries.swapItemsAt(i, j);
                std::swap(weighted[i], weighted[j]);
            }
        }
    }
}

// Widened to 64 bits before the multiplication, so that the product cannot overflow an int. A
// result of 28355 at 109 percent gives 3090695, and the division leaves 30906.
int weigh(int result, int percent)
{
    return int(qint64(result) * percent / 100);
}

// The percent of every discipline of the list.
QHash<int, int> percentsOf(const ACStartResultlist& list, const std::function<int(int)>& percent)
{
    // Asks for each discipline's percent once and keys it by the id that the entries carry as
    // combinedId. Callers look it up with a default of 100, which leaves a result unchanged.
    QList<JorvDBString> disciplines;
    list.getDisziplinen(disciplines);
    QHash<int, int> percents;
    for (const JorvDBString& discipline : qAsConst(disciplines))
        percents.insert(discipline.id, percent(discipline.id));
    return percents;
}

} // namespace

// The font is set before anything can fail, so a refusal heading gets it as well. When the file
// would not give the list, the body is left unset and the caller only has to return.
bool UciDocCreator::readFinalResults(Competition& competition, ACStartResultlist& list)
{
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);
    if (!readCurrentCompetition(competition)) {
        body.setHtml(tr("<H1>Es ist noch kein Wettkampf definiert.</H1>"));
        return false;
    }
    list = ACStartResultlist(db, reglement, competition.ID, -1);
    if (!listRead(list))
        return false;
    // Checked before the list is reduced to finished entries. A list that has entries but no
    // finished ones therefore still returns true, and the caller gets an empty list.
    if (list.entries.isEmpty()) {
        body.setHtml(tr("<H1>Die Ergebnisliste konnte nicht gelesen werden.</H1>"));
        return false;
    }
    list = ACStartResultlist::finishedOnly(list);
    return true;
}

// Gives each club with at least three entries a section with its three best weighted results and
// their sum. The sections follow the order of getVereine(); they are not sorted by the sums.
void UciDocCreator::createEtcRanking()
{
    Competition competition;
    ACStartResultlist list;
    if (!readFinalResults(competition, list))
        return;
    const QHash<int, int> percents = percentsOf(list, etcPercent);

    QString html = QStringLiteral("<p align=\"center\">") + QStringLiteral("<H1>ETC Teamwertung</H1>")
                   + QStringLiteral("<H3>NOM DE L'EPREUVE (Event, Wettkampf):&nbsp;&nbsp;&nbsp;&nbsp;")
                   + competition.Name.toHtmlEscaped()
                   + QStringLiteral("</H3><H3>Date  (Date,Datum):&nbsp;&nbsp;&nbsp;&nbsp;")
                   + dateText(competition.date).toHtmlEscaped()
                   + QStringLiteral("</H3><H3>Lieu (Venue, Ort):&nbsp;&nbsp;&nbsp;&nbsp;")
                   + competition.Ort.toHtmlEscaped()
                   + QStringLiteral("</H3></p><p align=\"right\">Multiplikatoren Stand: ")
                   + QLatin1String(etcCoefficientsDate) + QStringLiteral("</p><br>");

    QStringList clubs;
    list.getVereine(clubs);
    for (const QString& club : qAsConst(clubs)) {
        // Start communities are still among these entries and count toward the three needed,
        // although their weight is set to 0 below.
        ACStartResultlist own = list.getVerein(club);
        if (own.entries.size() < 3)
            continue;
        QVector<int> weighted;
        for (const ACStartResult& entry : qAsConst(own.entries)) {
            // A start community counts for none of its clubs.
            weighted.append(entry.clubs.size() <= 1 ? weigh(entry.result, percents.value(entry.combinedId, 100))
                                                    : 0);
        }
        exchangeSort(own.entries, weighted);

        html += QStringLiteral("<h2>") + club.toHtmlEscaped() + QStringLiteral("</h2>\n");
        html += QStringLiteral("<table border=\"1\" cellpadding=\"7\"><thead><tr>\n");
        html += QStringLiteral("<th width=30%>Starter</th>  <th width=40%>Disziplin</th>  \n");
        html += QStringLiteral("<th width=10%>ausgef.</th>  <th width=10%>multi</th>\n");
        html += QStringLiteral("<th width=10%>Ergebnis</th> \n");
        html += QStringLiteral("</tr></thead>\n");
        int sum = 0;
        const int n = own.entries.size();
        // The sort is ascending, so the best three are at the end: with 5 entries the indexes 4, 3
        // and 2 are taken. The check for three entries above keeps the index from becoming
        // negative.
        for (int i = n - 1; i >= n - 3; --i) {
            const ACStartResult& entry = own.entries.at(i);
            // Adds the weights after their truncation, so the sum agrees exactly with the printed
            // rows.
            sum += weighted.at(i);
            html += QStringLiteral("<tr>\n");
            // The texts go into one arg() call, which replaces all markers at once. In chained
            // calls a "%2" inside a name would be taken for a marker.
            html += QStringLiteral("<td>%1</td>  <td>%2</td> <td align=\"right\">%3</td> ")
                        .arg(entry.sheetName.toHtmlEscaped(), entry.disciplineTitle.toHtmlEscaped(),
                             points(entry.result));
            // The percent becomes a decimal factor for display only, 109 being shown as 1.09; the
            // weight itself was computed from the integer.
            html += QStringLiteral("<td align=\"center\">%1</td>  <td align=\"right\">%2</td> \n")
                        .arg(factorText(percents.value(entry.combinedId, 100) / 100.0), points(weighted.at(i)));
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("<tr><td></td> <td></td> <td colspan=\"2\" align=\"center\"><b>Summe:</b></td>")
                + QStringLiteral("<td align=\"right\"><b>%1</b></td> </tr>\n").arg(points(sum));
        html += QStringLiteral("</table>\n");
    }
    body.setHtml(html);
}

// Ranks all finished entries of every discipline in one table by weighted result. The factors are
// rounded to whole percents rather than cut off, because a factor such as 1.15 times 100 can come
// out just below 115 in floating point.
void UciDocCreator::createFactorResults()
{
    // The boxes are null until the options widget has been built, and a missing box counts as
    // unchecked.
    const bool withNation = nationBox && nationBox->isChecked();
    const bool withDeductions = deductionBox && deductionBox->isChecked();
    Competition competition;
    ACStartResultlist list;
    if (!readFinalResults(competition, list))
        return;
    footer = QStringLiteral("<p align=\"center\"><font size=\"-1\">erstellt mit Velto-Qt</font></p>");
    createHeader();

    // These headings are translated in the context of StartErgebnisList, where tr() would look
    // them up under this class.
    const auto listText = [](const char* text) { return QCoreApplication::translate("StartErgebnisList", text); };
    QString html = QStringLiteral("<table border=\"1\" cellpadding=\"7\"><thead><tr>\n");
    html += QStringLiteral("<th width=\"4%\">%1</th> ").arg(listText("Platz"));
    html += QStringLiteral("<th>%1</th>\n").arg(baseText(62));
    html += QStringLiteral("<th>%1</th>\n").arg(withoutColon(baseText(15)));
    html += QStringLiteral("<th>%1").arg(withoutColon(baseText(11)));
    if (withNation)
        html += QStringLiteral(" / ") + baseText(63);
    html += QStringLiteral("</th>\n");
    html += QStringLiteral("<th width=\"6%\">%1</th>\n").arg(listText("Aufg."));
    // These two columns depend on the same flag as the two cells in each row below; both places
    // must change together or the columns shift.
    if (withDeductions) {
        html += QStringLiteral("<th width=\"5%\">%1</th>\n").arg(tr("Ausf."));
        html += QStringLiteral("<th width=\"5%\">%1</th>\n").arg(tr("Schw."));
    }
    html += QStringLiteral("<th width=\"6%\">%1</th> \n").arg(listText("Ausgef."));
    html += QStringLiteral("<th width=\"5%\">%1</th>\n").arg(tr("multi"));
    html += QStringLiteral("<th width=\"7%\">%1</th>\n").arg(tr("Ergebnis"));
    html += QStringLiteral("</tr></thead>\n");

    // The factors are stored as hundredths; the weighting uses them so.
    const QHash<int, int> percents =
        percentsOf(list, [](int combinedId) { return qRound(getFactor(combinedId) * 100); });
    // Built in the order of list.entries, because the sort and the rows below pair the two by
    // index.
    QVector<int> weighted;
    for (const ACStartResult& entry : qAsConst(list.entries))
        weighted.append(weigh(entry.result, percents.value(entry.combinedId, 100)));
    exchangeSort(list.entries, weighted);

    int number = 1;
    // Runs from the highest weight down while the number counts up from 1, so entries of equal
    // weight get successive numbers.
    for (int i = list.entries.size() - 1; i >= 0; --i, ++number) {
        const ACStartResult& entry = list.entries.at(i);
        html += QStringLiteral("<tr>\n");
        html += QStringLiteral("<td align=\"center\">%1</td>\n").arg(number);
        html += QStringLiteral("<td>") + ACStartResultlist::getAthleteNames(entry, false, false).toHtmlEscaped()
                + QStringLiteral("</td>\n");
        html += QStringLiteral("<td>") + entry.disciplineTitle.toHtmlEscaped() + QStringLiteral("</td>\n");
        // Clubs and nations are joined first and escaped together, so the separators pass through
        // the same escaping as the data.
        QString clubs = entry.clubs.join(QStringLiteral(" / "));
        if (withNation)
            clubs += QStringLiteral(" (") + entry.nations.join(QStringLiteral(" / ")) + QStringLiteral(")");
        html += QStringLiteral("<td>") + clubs.toHtmlEscaped() + QStringLiteral("</td>\n");
        // arg() replaces the lowest numbered marker present, so a lone %3 is filled by this single
        // value.
        html += QStringLiteral("<td align=\"right\">%3</td>\n").arg(points(entry.declared));
        if (withDeductions) {
            html += QStringLiteral("<td align=\"right\">%3</td>\n").arg(points(entry.avgExecution));
            // Shows the difficulty less the tactical value as one figure, subtracted in hundredths
            // before formatting.
            html += QStringLiteral("<td align=\"right\">%3</td>\n").arg(points(entry.avgDifficulty - entry.avgTactical));
        }
        html += QStringLiteral("<td align=\"right\">%1</td>  <td align=\"center\">%2</td> \n")
                    .arg(points(entry.result), factorText(percents.value(entry.combinedId, 100) / 100.0));
        // Both the plain result and the weighted one are printed, but the order follows the
        // weighted one alone.
        html += QStringLiteral("<td align=\"right\">%1</td>").arg(points(weighted.at(i)));
        html += QStringLiteral("</tr>\n");
    }
    // Has to come before the column is marked, since the marking works on the finished body and
    // setting the HTML afterwards would replace it.
    body.setHtml(html);
    // The places of the first column.
    SpreadsheetText::markCountColumn(body, 0);
}
