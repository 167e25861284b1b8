#include "listgenerator.h"

#include "core/helpers.h"
#include "model/acjudgementdata.h"
#include "sheets/acstartresultlist.h"

#include <QPagedPaintDevice>
#include <QStringList>

#include <algorithm>
#include <random>

namespace {

const char* const surnames[] = {"Schmidt", "Müller", "Weber", "Wagner", "Becker", "Hoffmann", "Schäfer", "Koch",
                                "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann", "Schwarzenberger",
                                "Zimmermann", "Braun", "Krüger", "Hofmann", "Hartmann", "Lange", "Schmitt",
                                "Werner", "Krause", "Meier-Lüdenscheid", "Lehmann", "Schmid", "Schulze"};
const char* const firstNames[] = {"Anna", "Lena", "Marie", "Sophie", "Lea", "Hannah", "Emma", "Mia", "Jonas",
                                  "Lukas", "Felix", "Paul", "Maximilian", "Leonie", "Charlotte", "Johanna",
                                  "Katharina-Luise", "Ben", "Elias", "Noah"};
const char* const towns[] = {"Mainz", "Erlangen", "Kassel", "Ober-Ramstadt", "Wiesbaden", "Fürth", "Bamberg",
                             "Gießen", "Darmstadt", "Würzburg", "Ludwigshafen am Rhein", "Hof"};
const char* const clubKinds[] = {"RV", "RSV", "RKV", "SV", "TSV", "Radsportverein"};
const char* const clubWords[] = {"Adler", "Falke", "Wanderlust", "Frisch Auf", "Concordia", "Germania",
                                 "Edelweiß", "Sturmvogel", "Pfeil"};
const char* const federations[] = {"Hessen", "Bayern", "Baden", "Sachsen", "Pfalz", "Westfalen"};
const char* const nations[] = {"GER", "AUT", "SUI", "FRA", "CZE", "JPN", "HKG"};
// Age classes 1 to 7: the combined discipline number has room for no more.
const char* const ageClasses[] = {"Schüler U11", "Schüler U13", "Schüler U15", "Juniorinnen U17", "Junioren U19",
                                  "Elite", "Masters"};
const char* const words[] = {"Runde", "Wertung", "Start", "Halle", "Fläche", "Pause", "Siegerehrung", "Hinweis",
                             "Ergebnis", "Übersicht", "Kunstradsport", "Einrad", "Mannschaft", "Vorlauf",
                             "Finale", "Zwischenstand"};

template<size_t N>
QString pick(std::mt19937& rng, const char* const (&list)[N])
{
    return QString::fromUtf8(list[std::uniform_int_distribution<size_t>(0, N - 1)(rng)]);
}

int between(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

bool chance(std::mt19937& rng, int percent)
{
    return between(rng, 1, 100) <= percent;
}

QString phrase(std::mt19937& rng, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << pick(rng, words);
    return list.join(QLatin1Char(' '));
}

QString club(std::mt19937& rng)
{
    return pick(rng, clubKinds) + QLatin1Char(' ') + pick(rng, clubWords) + QLatin1Char(' ') + pick(rng, towns);
}

// The paper, orientation, font size and header any printed list may have.
void choosePrint(std::mt19937& rng, GeneratedList& list)
{
    list.pointSize = chance(rng, 50) ? 10 : 12;
    list.paper = chance(rng, 50) ? QPageSize::A4 : QPageSize::A5;
    list.orientation = chance(rng, 70) ? QPageLayout::Portrait : QPageLayout::Landscape;
    if (chance(rng, 60)) {
        list.headerHtml = QStringLiteral("<table width=\"100%\">\n<tr><td width=\"20%\" align=\"left\"></td>"
                                         "<td width=\"60%\" align=\"center\" valign=\"middle\">\n<H2>Ergebnisliste</H2>"
                                         "<big>")
                          + phrase(rng, 3) + QStringLiteral(" ") + pick(rng, towns) + QStringLiteral("</big>\n<br><big>")
                          + pick(rng, towns) + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;14.06.2025</big>\n</td>"
                                                              "<td width=\"20%\" align=\"right\"></td></tr></table>\n");
    }
}

QString describe(const char* kind, quint32 seed, const GeneratedList& list, const QString& shape)
{
    return QStringLiteral("%1 %2 (%3; %4 pt %5 %6%7)")
        .arg(QLatin1String(kind))
        .arg(seed)
        .arg(shape)
        .arg(list.pointSize)
        .arg(list.paper == QPageSize::A4 ? QStringLiteral("A4") : QStringLiteral("A5"))
        .arg(list.orientation == QPageLayout::Portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"))
        .arg(list.headerHtml.isEmpty() ? QString() : QStringLiteral(", header"));
}

} // namespace

void GeneratedList::buildBody(QTextDocument& body) const
{
    QFont font = body.defaultFont();
    font.setPointSize(pointSize);
    body.setDefaultFont(font);
    body.setHtml(html);
}

void GeneratedList::buildHeader(QTextDocument& header) const
{
    if (headerHtml.isEmpty())
        return;
    QFont font = header.defaultFont();
    font.setPointSize(10);
    header.setDefaultFont(font);
    header.setHtml(headerHtml);
}

void GeneratedList::setUpPaper(QPagedPaintDevice& device) const
{
    device.setPageSize(QPageSize(paper));
    device.setPageOrientation(orientation);
}

GeneratedList generatedResultsList(quint32 seed, int minStarters, int maxStarters)
{
    std::mt19937 rng(seed);
    GeneratedList generated;
    choosePrint(rng, generated);

    using L = ACStartResultlist;
    int flags = L::GroupHead | L::ColumnHead | L::ClubColumn;
    if (chance(rng, 70))
        flags |= L::AthleteNames;
    if (chance(rng, 85))
        flags |= L::JuryNames;
    if (chance(rng, 30))
        flags |= L::UpperCaseSurnames;
    if (chance(rng, 40))
        flags |= L::QualiPoints;
    if (chance(rng, 30))
        flags |= L::BestColumn;
    if (chance(rng, 25))
        flags |= L::NationColumn;
    else if (chance(rng, 25))
        flags |= L::FederationColumn;

    ACStartResultlist list;
    // Disciplines: singles, pairs and teams of four or six.
    static const int kinds[] = {1, 1, 2, 4, 5, 6, 7};
    static const char* const kindTitles[] = {"", "1er Kunstradfahren", "2er Kunstradfahren", "",
                                             "4er Kunstradfahren", "4er Einradfahren", "6er Kunstradfahren",
                                             "6er Einradfahren"};
    const int starters = between(rng, minStarters, std::max(minStarters, maxStarters));
    // As many disciplines as the office's lists have: a big competition has more.
    const int disciplineCount = between(rng, 1, std::min(80, 7 + starters / 120));
    QVector<int> disciplines;
    while (disciplines.size() < disciplineCount) {
        const int kind = kinds[between(rng, 0, 6)];
        const int sex = between(rng, 1, 2);
        const int ageClass = between(rng, 1, 7);
        const int id = makeCombinedID(kind, sex, ageClass);
        if (disciplines.contains(id))
            continue;
        disciplines << id;
        if ((flags & L::QualiPoints) && chance(rng, 70))
            list.qualiPoints.insert(id, between(rng, 2000, 15000));
    }
    for (int i = 0; i < starters; ++i) {
        ACStartResult entry;
        entry.combinedId = disciplines.at(between(rng, 0, disciplines.size() - 1));
        int kind = 0, sex = 0, ageClass = 0;
        splitCombinedID(kind, sex, ageClass, entry.combinedId);
        entry.disciplineTitle = QString::fromUtf8(kindTitles[kind]) + (sex == 1 ? " Männer " : " Frauen ")
                                + QString::fromUtf8(ageClasses[ageClass - 1]);
        entry.startNumber = 101 + i;
        entry.sheetId = i + 1;
        const int athletes = kind == 1 ? 1 : kind == 2 ? 2 : kind <= 5 ? between(rng, 4, 5) : between(rng, 6, 7);
        for (int a = 0; a < athletes; ++a)
            entry.names << pick(rng, surnames) + QLatin1Char('|') + pick(rng, firstNames);
        const int clubCount = chance(rng, 85) ? 1 : 2;
        for (int c = 0; c < clubCount; ++c) {
            entry.clubs << club(rng);
            entry.federations << pick(rng, federations);
            entry.nations << pick(rng, nations);
        }
        entry.sheetName = athletes == 1 ? entry.names.first().section(QLatin1Char('|'), 0, 0)
                                        : entry.clubs.first() + QStringLiteral(" %1").arg(between(rng, 1, 3));
        entry.outOfCompetition = chance(rng, 6);
        const int roll = between(rng, 1, 100);
        entry.state = roll <= 84 ? JudgementFinal
                      : roll <= 88 ? JudgementAttest
                      : roll <= 92 ? JudgementAbsent
                      : roll <= 95 ? JudgementAborted
                                   : 7;
        entry.declared = between(rng, 2000, 20000);
        entry.result = entry.state == JudgementFinal ? between(rng, 100, entry.declared) : 0;
        entry.best = between(rng, 1000, 20000);
        list.entries << entry;
    }
    const int judges = chance(rng, 10) ? 0 : between(rng, 1, 18);
    for (int j = 0; j < judges; ++j)
        list.juryNames << pick(rng, firstNames) + QLatin1Char(' ') + pick(rng, surnames);

    list.toHtml(generated.html, L::ResultList, flags);
    generated.name = describe("results list", seed, generated,
                              QStringLiteral("%1 starters in %2 disciplines, %3 judges, options %4")
                                  .arg(starters)
                                  .arg(disciplineCount)
                                  .arg(judges)
                                  .arg(flags, 0, 16));
    return generated;
}

// Blank rows after a part of a table, as the cup standings separate their
// disciplines and their clubs: empty rows, rows of one empty cell, of one
// cell across the table, of a space; now and then a row with a background
// and no text, which shows its colour.
QString separatorRows(std::mt19937& rng, int columns)
{
    QString rows;
    const int count = between(rng, 1, 4);
    for (int i = 0; i < count; ++i) {
        switch (between(rng, 0, 9)) {
        case 0:
        case 1:
        case 2: rows += QStringLiteral("<tr></tr>"); break;
        case 3:
        case 4:
        case 5: rows += QStringLiteral("<tr><td></td></tr>"); break;
        case 6: rows += QStringLiteral("<tr><td colspan=\"%1\"></td></tr>").arg(columns); break;
        case 7:
        case 8: rows += QStringLiteral("<tr><td>&nbsp;</td></tr>"); break;
        default: rows += QStringLiteral("<tr><td bgcolor=\"#ffff00\"></td></tr>"); break;
        }
    }
    return rows + QLatin1Char('\n');
}

// What heads a part of a table: a title row across the table, the part's
// own head row (a name for each column), or nothing.
QString partHead(std::mt19937& rng, int table, int row, int columns)
{
    const int kind = between(rng, 0, 9);
    if (kind < 4)
        return QStringLiteral("<tr><td colspan=\"%1\"><b>T%2H%3 Disziplin</b></td></tr>\n").arg(columns).arg(table).arg(row);
    if (kind < 8) {
        QString head = QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            head += QStringLiteral("<td>T%1H%2C%3 Verein</td>").arg(table).arg(row).arg(c);
        return head + QStringLiteral("</tr>\n");
    }
    return QString();
}

GeneratedList generatedListLike(quint32 seed)
{
    std::mt19937 rng(seed);
    // Tables in parts are drawn from a generator of their own: the rest of
    // the document is what the seed made before there were parts.
    std::mt19937 partsRng(seed * 7919u + 13u);
    int inParts = 0;
    GeneratedList generated;
    choosePrint(rng, generated);
    QString& html = generated.html;
    const int tables = between(rng, 1, 3);
    int rowsInAll = 0;
    int forcedBreaks = 0;
    // What the office's documents write between two tables that a page
    // break of their own separates: the start list between two areas, the
    // cup standings between two workbook sheets, the medal document before
    // its second part.
    static const char* const forcedBreak[] = {"<br>\n<p style='page-break-before:always'>\n",
                                              "<br><br>\n<p style='page-break-before:always'>\n",
                                              "\n\n<p style='page-break-before:always'>\n<br><h3>%1</h3>\n"};
    bool forced = false;  // the table follows such a break
    for (int t = 0; t < tables; ++t) {
        // Text before the table, unless a forced break is: a heading,
        // paragraphs, empty paragraphs, line breaks.
        switch (forced ? 5 : between(rng, 0, 5)) {
        case 0: html += QStringLiteral("<h3>") + phrase(rng, 2) + QStringLiteral("</h3>"); break;
        case 1: html += QStringLiteral("<p>") + phrase(rng, between(rng, 3, 30)) + QStringLiteral("</p>"); break;
        case 2: html += QStringLiteral("<p></p><p></p><b>") + phrase(rng, 1) + QStringLiteral("</b>\n"); break;
        case 3: html += QStringLiteral("<br>") + phrase(rng, 2) + QStringLiteral("<br>"); break;
        case 4: html += QStringLiteral("<p></p>"); break;
        default: break;
        }
        const int border = between(rng, 0, 2);
        html += QStringLiteral("<table width=\"100%\" border=\"%1\" cellspacing=\"%2\" cellpadding=\"%3\">")
                    .arg(border)
                    .arg(between(rng, 0, 3))
                    .arg(between(rng, 0, 4));
        const int columns = between(rng, 1, 5);
        const int rows = between(rng, 1, 90);
        rowsInAll += rows;
        if (chance(rng, 60)) {
            html += QStringLiteral("<thead><tr><th colspan=\"%1\" align=\"left\">").arg(columns) + phrase(rng, 3)
                    + QStringLiteral("</th></tr></thead>");
        }
        const int tallRows = between(rng, 0, 15);  // percent of rows with more lines
        // Now and then a row of tens of lines, often taller than a page, in
        // one of its cells, each line named by its table, row and number;
        // often among the first three rows, where a page end moves a table.
        // Now and then the table's last row, the next table right below it.
        int longRow = -1;
        int longColumn = 0;
        if (chance(rng, 15)) {
            const int where = between(rng, 1, 100);
            longRow = where <= 40 ? between(rng, 0, std::min(2, rows - 1))
                      : where <= 60 ? rows - 1
                                    : between(rng, 0, rows - 1);
            longColumn = between(rng, 0, columns - 1);
        }
        // Now and then a table in parts, as the cup standings print a whole
        // series: blank rows after each part, then the next part's head.
        QVector<int> partStarts;
        if (chance(partsRng, 25)) {
            for (int at = between(partsRng, 1, 25); at < rows; at += between(partsRng, 2, 25))
                partStarts << at;
            inParts += partStarts.isEmpty() ? 0 : 1;
        }
        for (int r = 0; r < rows; ++r) {
            if (partStarts.contains(r))
                html += separatorRows(partsRng, columns) + partHead(partsRng, t, r, columns);
            html += QStringLiteral("<tr>");
            for (int c = 0; c < columns; ++c) {
                // Cells aligned in the middle or at the bottom, as the office
                // writes cup standings heads, medal tables and list heads.
                const int align = between(rng, 1, 100);
                html += QStringLiteral("<td valign=\"%1\">").arg(align <= 75 ? "top" : align <= 90 ? "middle" : "bottom");
                html += QStringLiteral("T%1R%2C%3 ").arg(t).arg(r).arg(c) + phrase(rng, between(rng, 0, 3));
                if (r == longRow && c == longColumn) {
                    const int lines = between(rng, 10, 80);
                    for (int l = 0; l < lines; ++l) {
                        html += (chance(rng, 50) ? QStringLiteral("<br>") : QStringLiteral("<p>"))
                                + QStringLiteral("T%1R%2L%3 ").arg(t).arg(r).arg(l, 2, 10, QLatin1Char('0'))
                                + phrase(rng, 1);
                    }
                } else if (chance(rng, tallRows)) {
                    const int lines = between(rng, 1, 6);
                    for (int l = 0; l < lines; ++l)
                        html += (chance(rng, 50) ? QStringLiteral("<br>") : QStringLiteral("<p>")) + phrase(rng, 2);
                }
                html += QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</table>");
        // Between two tables, now and then a page break as the office's
        // documents force it.
        forced = t + 1 < tables && chance(rng, 30);
        if (forced) {
            html += QString::fromLatin1(forcedBreak[between(rng, 0, 2)]).arg(phrase(rng, 2));
            ++forcedBreaks;
            continue;
        }
        // Text or an empty paragraph after the table, also after the last.
        switch (between(rng, 0, 3)) {
        case 0: html += QStringLiteral("<br>\n"); break;
        case 1: html += QStringLiteral("<p>") + phrase(rng, between(rng, 1, 12)) + QStringLiteral("</p>"); break;
        case 2: html += QStringLiteral("<p></p>"); break;
        default: break;
        }
    }
    generated.name = describe("list-like document", seed, generated,
                              QStringLiteral("%1 tables, %2 rows, %3 forced page breaks, %4 tables in parts")
                                  .arg(tables)
                                  .arg(rowsInAll)
                                  .arg(forcedBreaks)
                                  .arg(inParts));
    return generated;
}
