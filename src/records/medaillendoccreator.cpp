/*
 * Builds an HTML document of starter and medal tables from one start list and the disciplines and
 * age classes of the rules. create() has statisticsHtml() make the whole text first and puts it
 * into the body only if the list could be read. A first pass counts how often each name starts;
 * the tables then ask the list for the entries of each discipline, gender and age class, and the
 * medals follow from those numbers, not from results.
 */
#include "medaillendoccreator.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "sheets/acstartresultlist.h"

#include <QHash>

MedaillenDocCreator::MedaillenDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : JorvDocCreator(db, reglement, competitionId)
{
}

QString MedaillenDocCreator::title()
{
    return tr("Medaillenübersicht");
}

int MedaillenDocCreator::supportedOutputs()
{
    return PrintOutput | PreviewOutput | PdfOutput | ExcelOutput | WordOutput;
}

void MedaillenDocCreator::create()
{
    if (!reglement) {
        header.clear();
        body.setPlainText(QStringLiteral("kein Reglement "));
        return;
    }
    const QString html = statisticsHtml();
    // After a refused read the text is empty; leaving here keeps it from replacing the body as if
    // it were a finished document.
    if (refused())
        return;
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);
    body.setHtml(html);
    createHeader();
}

QString MedaillenDocCreator::statisticsHtml()
{
    QList<Altersklasse> ageClasses;
    reglement->getAltersklassen(ageClasses, 1, 0);
    const QList<JorvDBString> disciplines = reglement->getDisziplinen();
    const ACStartResultlist list(db, reglement, competitionId, -1);
    // No table of a competition the file would not give.
    if (!listRead(list))
        return QString();

    // Athlete starts, and the athletes with more than one in the order of
    // their first start.
    QHash<QString, int> starts;
    // The hash keeps no order of its own, so this list remembers the names by first start, and the
    // table of multiple starters can follow it.
    QStringList order;
    int athleteStarts = 0;
    for (const ACStartResult& entry : list.entries) {
        for (const QString& name : entry.names) {
            ++athleteStarts;
            // A name not yet in the hash is inserted with 0, so the test before the increment
            // holds just at its first start.
            if (starts[name]++ == 0)
                order.append(name);
        }
    }
    int extraStarts = 0;
    QStringList doubles;
    for (const QString& name : qAsConst(order)) {
        const int count = starts.value(name);
        if (count > 1) {
            // Starts beyond the first: a name with three starts adds 2 here but enters the list
            // once.
            extraStarts += count - 1;
            doubles.append(name);
        }
    }

    const auto entriesOf = [&list](int diszi, int gender, int ak) {
        return list.getDisziplin(makeCombinedID(diszi, gender, ak)).entries.size();
    };
    // A count, on one line: the printer gives its column the room it needs.
    const auto count = [](int value, bool shown) {
        return QStringLiteral("<td align=\"center\" style=\"white-space:pre\">%1</td>")
            .arg(shown ? QString::number(value) : QString());
    };
    const auto separator = [](int columns) {
        return QStringLiteral("<tr><td colspan=\"%1\"></td></tr>\n").arg(columns);
    };

    QString html = QStringLiteral("<br><h3>%1</h3>\n").arg(tr("Starter pro Disziplin:"));
    html += QStringLiteral("<table width=\"100%\" border=\"1\">\n<tr><th width=\"25%\"></th><th width=\"5%\"></th>");
    for (const Altersklasse& ak : qAsConst(ageClasses))
        html += QStringLiteral("<th width=\"10%\">%1</th>").arg(ak.nameM.toHtmlEscaped());
    html += QStringLiteral("</tr>\n");
    // Counts the combinations of discipline, gender and age class that have entries, so one
    // discipline can count several times in the total printed below.
    int categories = 0;
    for (int d = 0; d < disciplines.size(); ++d) {
        const JorvDBString& discipline = disciplines.at(d);
        // The two extra columns are the discipline and the gender in front of the age classes.
        if (d > 0)
            html += separator(ageClasses.size() + 2);
        for (int gender = 1; gender <= 2; ++gender) {
            html += QStringLiteral("<tr>");
            // This cell spans both gender rows, so the row of gender 2 has to begin with the
            // gender cell or its columns would shift.
            if (gender == 1)
                html += QStringLiteral("<td rowspan=\"2\" align=\"center\" valign=\"middle\"><b>%1</b></td>")
                            .arg(discipline.text.toHtmlEscaped());
            html += QStringLiteral("<td align=\"center\">%1</td>").arg(QLatin1Char(sexToChar(gender)));
            for (const Altersklasse& ak : qAsConst(ageClasses)) {
                const int n = entriesOf(discipline.id, gender, ak.ak);
                if (n > 0)
                    ++categories;
                html += count(n, n > 0);
            }
            html += QStringLiteral("</tr>\n");
        }
    }
    html += QStringLiteral("</table>\n");

    const auto item = [](const QString& label, int number) {
        return QStringLiteral("<li>%1  %2</li>\n").arg(label).arg(number);
    };
    html += QStringLiteral("<br><h3>%1</h3>\n<ul>\n").arg(tr("totale Summen:"));
    html += item(tr("Disziplinen:"), categories);
    html += item(tr("Starter:"), list.entries.size());
    // Leaves each name counted once: six athlete starts, three of them by one name, give 6 - 2 = 4
    // athletes.
    html += item(tr("Sportler:"), athleteStarts - extraStarts);
    html += item(tr("Doppelstarter:"), extraStarts);
    html += QStringLiteral("</ul>\n");

    if (extraStarts != 0) {
        html += QStringLiteral("<br><h3>%1 (%2)</h3>\n<table width=\"100%\" border=\"0\">\n")
                    .arg(tr("Doppelstarter:"))
                    .arg(extraStarts);
        for (int i = 0; i < doubles.size(); ++i) {
            const QString& name = doubles.at(i);
            if (i % 3 == 0)
                html += QStringLiteral("<tr>");
            QString text = QString(name).replace(QLatin1Char('|'), QStringLiteral(", "));
            const int count = starts.value(name);
            // The number is that of the extra starts, as in the heading: two starts show the bare
            // name, three show "(2)".
            if (count >= 3)
                text = QStringLiteral("%1 (%2)").arg(text).arg(count - 1);
            html += QStringLiteral("<td width=\"33%\">%1</td>").arg(text.toHtmlEscaped());
            // Closes the row after its third name, or after the last name when the row is not
            // full.
            if (i % 3 == 2 || i + 1 == doubles.size())
                html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>\n");
    }

    html += pageBreakHtml;

    html += QStringLiteral("<br><h3>%1</h3>\n<table width=\"100%\" border=\"1\">\n<tr><th width=\"40%\"></th>")
                .arg(tr("Medaillen und Sportler pro Disziplin:"));
    for (const QString& head : {tr("Starter"), tr("Sportler"), tr("Gold"), tr("Silber"), tr("Bronze"), tr("weitere")})
        html += QStringLiteral("<th width=\"10%\">%1</th>").arg(head);
    html += QStringLiteral("</tr>\n");
    int gold = 0;
    int silver = 0;
    int bronze = 0;
    for (int d = 0; d < disciplines.size(); ++d) {
        const int diszi = disciplines.at(d).id;
        const int a = ReglementDB::athletesPerDiszi(diszi);
        if (d > 0)
            html += separator(7);
        for (int gender = 1; gender <= 2; ++gender) {
            for (const Altersklasse& ak : qAsConst(ageClasses)) {
                const int n = entriesOf(diszi, gender, ak.ak);
                if (n < 1)
                    continue;
                // Medals are counted per athlete: five entries of two athletes each need 2 gold, 2
                // silver and 2 bronze and leave (5 - 3) * 2 = 4 others. With two entries the
                // bronze cell and the last one stay blank.
                gold += a;
                silver += n >= 2 ? a : 0;
                bronze += n >= 3 ? a : 0;
                html += QStringLiteral("<tr><td>%1</td>").arg(reglement->disziAkName(diszi, gender, ak.ak).toHtmlEscaped());
                html += count(n, true) + count(n * a, true) + count(a, true) + count(a, n >= 2) + count(a, n >= 3)
                        + count((n - 3) * a, n >= 4);
                html += QStringLiteral("</tr>\n");
            }
        }
    }
    html += separator(7);
    html += QStringLiteral("<tr>");
    // The second and last sums start from the names counted in the list, while the rows use
    // entries times athletes per discipline; they agree as long as each entry has that many names
    // and falls into a listed class.
    const QList<int> sums{list.entries.size(), athleteStarts, gold, silver, bronze,
                          athleteStarts - gold - silver - bronze};
    html += QStringLiteral("<td align=\"center\"><b>SUMME:</b></td>");
    for (int value : sums)
        html += QStringLiteral("<td align=\"center\" style=\"white-space:pre\"><b>%1</b></td>").arg(value);
    html += QStringLiteral("</tr>\n</table>\n");
    return html;
}
