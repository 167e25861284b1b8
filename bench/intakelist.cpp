// The results intake's rebuild after stored judgements: updateErgebnis of
// one area, which builds the start and results list of the sheets starting
// in that area, sorts them by start number, renders the HTML (finished
// entries ranked first) and puts it into the view. Timed (median of the
// rebuilds) on competition databases of N entries with three juries'
// judgements; start numbers run from 101 in start order, so area 1 holds 99
// entries at every size while the database grows with N.
//
// Beside it, in the same run, the raw baseline of one rebuild: the same rows
// read with prepared SQLite statements and scored (the baseline of the
// results-list benchmark), then area 1's rows concatenated into the same
// kind of HTML table.
//
// Usage: bench_intakelist [N ...]   (default: 300 3000)

#include "competitiongenerator.h"
#include "core/jorvprops.h"
#include "model/rorezarivivezedb.h"
#include "rawresults.h"
#include "running/duvuvergebnisseeinlesen.h"
#include "running/duvuvsettings.h"
#include "running/jorvtextview.h"
#include "sheets/acstartresultlist.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace bench;

const int area = 1;
const int listFlags = ACStartResultlist::GroupHead | ACStartResultlist::ColumnHead | ACStartResultlist::ClubColumn
                      | ACStartResultlist::BestColumn | ACStartResultlist::QualiPoints;

struct Figures
{
    int n = 0;
    double rebuild = 0;
    double list = 0;
    double raw = 0;
};

// The area's rows, finished ones first by result, the others by start
// number, as one HTML table.
QString rawHtml(const RawRead& read)
{
    QHash<int, const RawEntry*> byId;
    for (const RawEntry& e : read.entries)
        byId.insert(e.id, &e);
    struct Row
    {
        int startNr;
        int result;
        const RawEntry* entry;
    };
    std::vector<Row> rows;
    for (const auto& start : read.starts) {
        const RawEntry* entry = byId.value(start.first);
        if (start.second / 100 != area || !entry)
            continue;
        const auto found = read.results.find(start.second);
        rows.push_back(Row{start.second, found == read.results.end() ? 0 : found->second, entry});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const bool aDone = a.result > 0, bDone = b.result > 0;
        if (aDone != bDone)
            return aDone;
        return aDone ? a.result > b.result : a.startNr < b.startNr;
    });
    QString html = QStringLiteral("<table>\n");
    int place = 0;
    for (const Row& row : rows) {
        const RawClub club = read.clubs.value(row.entry->club);
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                    .arg(row.result > 0 ? QString::number(++place) : QString())
                    .arg(row.startNr)
                    .arg(row.entry->name.toHtmlEscaped(), club.name.toHtmlEscaped())
                    .arg(row.result / 100.0, 0, 'f', 2);
    }
    return html + QStringLiteral("</table>\n");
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
    setCurrentWettkampf(wettId);
    setAreaCount(3);

    const int rebuilds = n <= 1000 ? 30 : 10;
    std::vector<double> times;
    {
        DuvuvErgebnisseEinlesen intake(nullptr, &db, nullptr, nullptr);
        intake.setAttribute(Qt::WA_DeleteOnClose, false);
        intake.resize(900, 700);
        intake.show();
        QCoreApplication::processEvents();
        if (!check(intake.ergebnisView(area - 1)->toPlainText().contains(QStringLiteral("Starter")), "area list"))
            return false;
        for (int i = 0; i < rebuilds; ++i) {
            QElapsedTimer t;
            t.start();
            intake.updateErgebnis(area);
            times.push_back(ms(t));
        }
    }
    f.rebuild = median(times);

    // The list part alone: build, area filter, sort and HTML.
    times.clear();
    for (int i = 0; i < rebuilds; ++i) {
        QElapsedTimer t;
        t.start();
        ACStartResultlist list = ACStartResultlist(&db, nullptr, wettId, -1).getFlaeche(area);
        list.sortByStartNr();
        QString html;
        list.toHtml(html, ACStartResultlist::FinishedFirst, listFlags);
        times.push_back(ms(t));
    }
    f.list = median(times);

    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    times.clear();
    int rows = 0;
    for (int i = 0; i < rebuilds; ++i) {
        QElapsedTimer t;
        t.start();
        RawRead read;
        rawRead(raw, wettId, read);
        const QString html = rawHtml(read);
        times.push_back(ms(t));
        rows = html.count(QStringLiteral("<tr>"));
    }
    sqlite3_close(raw);
    f.raw = median(times);
    JorvProps::setDB(nullptr);
    return check(rows > 0, "baseline rows");
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    // The debug lines are not taken, so they need not be made either.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const QList<int> sizes = sizesFromArguments(argc, argv, {300, 3000});

    QList<Figures> all;
    printf("%6s | %12s %12s %12s | %8s %8s\n", "N", "rebuild ms", "list ms", "raw ms", "ratio", "list/raw");
    for (int n : sizes) {
        Figures f;
        if (!run(n, f))
            return 1;
        all << f;
        printf("%6d | %12.2f %12.2f %12.2f | %8.2f %8.2f\n", f.n, f.rebuild, f.list, f.raw, f.rebuild / f.raw,
               f.list / f.raw);
        fflush(stdout);
    }
    if (all.size() > 1) {
        const Figures& a = all.first();
        printf("\ngrowth against %d entries (time ratio):\n", a.n);
        for (int i = 1; i < all.size(); ++i) {
            const Figures& b = all.at(i);
            printf("  x%-4.0f rebuild %.1f, list %.1f, raw %.1f\n", double(b.n) / a.n, b.rebuild / a.rebuild,
                   b.list / a.list, b.raw / a.raw);
        }
    }
    return 0;
}
