// The start and results list at competition size: a temporary office
// database with N starters (the generator of the storage benchmark), three
// juries' final judgements per sheet, a few absent, medical-certificate,
// unjudged and out-of-competition sheets. Timed for each N:
//   - building the list of every discipline, beside the cheapest baseline:
//     a raw SQLite read of the same rows with prepared statements in one
//     transaction into plain structs, scored there; the results must agree;
//   - sortByResult and toHtml with all columns, each on its own, and the
//     exchange sort by start number;
//   - the results list printed to a high-resolution PDF, in milliseconds per
//     page, beside a plain HTML table of the same cell texts.
//
// Start numbers run from 101 in start order; beyond 297 starters their
// hundreds go past area 3, as no start list of three areas could hold them.
//
// Usage: bench_resultlist [N ...]   (default: 100 1000 5000)

#include "competitiongenerator.h"
#include "rawresults.h"
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "model/rorezarivivezedb.h"
#include "sheets/acstartresultlist.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QFile>
#include <QHash>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextDocument>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace bench;

struct Figures
{
    int n = 0;
    int entries = 0;
    double build = 0, raw = 0;
    double sortStartNr = 0, sortResult = 0, html = 0, sortFactors = 0;
    double pdf = 0, pdfPlain = 0;
    int pages = 0, plainPages = 0;
};

// ---- PDF ----

int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    const QRegularExpressionMatch m = QRegularExpression(
        QStringLiteral("/Type /Pages.*?/Count (\\d+)"), QRegularExpression::DotMatchesEverythingOption)
                                          .match(QString::fromLatin1(bytes.constData(), bytes.size()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Sets the HTML into a document and prints it; milliseconds, pages.
double printPdf(const QString& html, const QString& path, int& pages)
{
    QElapsedTimer t;
    t.start();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        QTextDocument document;
        document.setHtml(html);
        document.print(&printer);
    }
    const double elapsed = ms(t);
    pages = pdfPages(path);
    return elapsed;
}

// One plain table of the cell texts of every data row of the list's HTML.
QString plainTable(const QString& html)
{
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString out = QStringLiteral("<table width=\"100%\">\n");
    for (auto r = row.globalMatch(html); r.hasNext();) {
        const QString cells = r.next().captured(1);
        if (!cells.startsWith(QLatin1String("<td align")))
            continue;
        out += QLatin1String("<tr>");
        for (auto c = cell.globalMatch(cells); c.hasNext();)
            out += QLatin1String("<td>") + c.next().captured(1).remove(tag) + QLatin1String("</td>");
        out += QLatin1String("</tr>\n");
    }
    return out + QLatin1String("</table>\n");
}

bool run(int n, Figures& f)
{
    f.n = n;
    QTemporaryDir dir;
    std::mt19937 rng(4242u + unsigned(n));
    RorezarivIvezeDB db;
    const QString path = dir.filePath(QStringLiteral("Velto.ldb"));
    int wettId = 0;
    if (!fillJudgedCompetition(db, path, n, rng, wettId))
        return false;
    JorvProps::setDB(&db);

    const int repeats = n <= 1000 ? 5 : 2;
    ACStartResultlist list;
    f.build = best(repeats, [&] { list = ACStartResultlist(&db, nullptr, wettId, -1); });
    f.entries = list.entries.size();

    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    RawRead read;
    f.raw = best(repeats, [&] { rawRead(raw, wettId, read); });
    sqlite3_close(raw);
    if (!check(int(read.results.size()) == f.entries, "baseline entry count"))
        return false;
    for (const ACStartResult& e : qAsConst(list.entries)) {
        auto found = read.results.find(e.startNumber);
        if (found == read.results.end() || found->second != e.result) {
            fprintf(stderr, "start %d: list %d, baseline %d\n", e.startNumber, e.result,
                    found == read.results.end() ? 0 : found->second);
            return check(false, "results differ from the baseline");
        }
    }

    f.sortStartNr = best(repeats, [&] {
        ACStartResultlist copy = list;
        copy.sortByStartNr();
    });
    f.sortResult = best(repeats, [&] {
        ACStartResultlist copy = list;
        copy.sortByResult();
    });
    f.sortFactors = best(repeats, [&] {
        ACStartResultlist copy = list;
        copy.sortWithFactors();
    });
    QList<JorvDBString> disciplines;
    list.getDisziplinen(disciplines);
    for (const JorvDBString& d : qAsConst(disciplines))
        list.qualiPoints.insert(d.id, 15000);
    const int allColumns = ACStartResultlist::GroupHead | ACStartResultlist::ColumnHead
                           | ACStartResultlist::ClubColumn | ACStartResultlist::BestColumn
                           | ACStartResultlist::QualiPoints | ACStartResultlist::JuryNames
                           | ACStartResultlist::CheckSumColumn | ACStartResultlist::DisciplineColumn
                           | ACStartResultlist::NationColumn;
    QString html;
    f.html = best(repeats, [&] {
        ACStartResultlist copy = list;
        html.clear();
        copy.toHtml(html, ACStartResultlist::ResultList, allColumns);
    });

    // Layout caches warm up on the first document.
    int pages = 0;
    printPdf(plainTable(html), dir.filePath(QStringLiteral("warm.pdf")), pages);
    f.pdf = printPdf(html, dir.filePath(QStringLiteral("list.pdf")), f.pages);
    f.pdfPlain = printPdf(plainTable(html), dir.filePath(QStringLiteral("plain.pdf")), f.plainPages);
    JorvProps::setDB(nullptr);
    return f.pages > 0 && f.plainPages > 0;
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    // The debug lines are not taken, so they need not be made either.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const QList<int> sizes = sizesFromArguments(argc, argv);

    QList<Figures> all;
    printf("%6s %6s | %9s %9s %6s | %10s %10s %10s %10s | %9s %5s %9s %9s %5s %9s %6s\n", "N", "starts",
           "build ms", "raw ms", "ratio", "byStartNr", "byResult", "toHtml", "byFactors", "pdf ms", "pages",
           "ms/page", "plain ms", "pages", "ms/page", "ratio");
    for (int n : sizes) {
        Figures f;
        if (!run(n, f))
            return 1;
        all << f;
        const double perPage = f.pdf / f.pages;
        const double plainPerPage = f.pdfPlain / f.plainPages;
        printf("%6d %6d | %9.1f %9.1f %6.2f | %10.1f %10.1f %10.1f %10.1f | %9.0f %5d %9.1f %9.0f %5d %9.1f %6.2f\n",
               f.n, f.entries, f.build, f.raw, f.build / f.raw, f.sortStartNr, f.sortResult, f.html, f.sortFactors,
               f.pdf, f.pages, perPage, f.pdfPlain, f.plainPages, plainPerPage, perPage / plainPerPage);
        fflush(stdout);
    }
    if (all.size() > 1) {
        printf("\ngrowth against %d starters (time ratio):\n", all.first().n);
        const Figures& a = all.first();
        for (int i = 1; i < all.size(); ++i) {
            const Figures& b = all.at(i);
            printf("  x%-4.0f build %.1f, raw %.1f, byResult %.1f, toHtml %.1f, pdf %.1f, byStartNr %.1f\n",
                   double(b.n) / a.n, b.build / a.build, b.raw / a.raw, b.sortResult / a.sortResult, b.html / a.html,
                   b.pdf / a.pdf, b.sortStartNr / a.sortStartNr);
        }
        const Figures& last = all.last();
        printf("\nexchange sort by start number: %.1f ms of the %.1f ms build at %d starters (%.0f %%)\n",
               last.sortStartNr, last.build, last.n, 100.0 * last.sortStartNr / last.build);
    }
    return 0;
}
