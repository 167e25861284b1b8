// Printing a results list of N starters into a high-resolution PDF through
// JorvDocPrinter, beside the toolkit's own QTextDocument::print of the same
// document into the same kind of printer, in milliseconds per page.
//
// The list is the HTML of a ranked results list as the office prints it: one
// table per category (discipline, gender, age class) with its group head and
// column head, place, names (athletes' names for pairs and teams), club,
// declared points and result, then the jury block; singles half of the
// field, pairs 30 %, teams of four 15 %, of six 5 %, a few hundred clubs.
//
// Usage: bench_documents [N ...]   (default: 100 1000)

#include "core/helpers.h"
#include "documents/jorvdocprinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

namespace {

const int clubCount = 300;
const int rounds = 5;  // each print is timed this often; the best time counts

struct Entry
{
    int discipline;
    int gender;
    int ageClass;
    int club;
    int athletes;
    int given;
    int result;
};

void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

double ms(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

int athleteCount(int discipline)
{
    return discipline == 1 ? 1 : discipline == 2 ? 2 : discipline <= 5 ? 4 : 6;
}

std::vector<Entry> makeEntries(int n, std::mt19937& rng)
{
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        const int r = int(rng() % 100);
        Entry e{};
        e.discipline = r < 50 ? 1 : r < 80 ? 2 : r < 95 ? (r % 2 ? 4 : 5) : (r % 2 ? 6 : 7);
        e.gender = 1 + int(rng() % 2);
        e.ageClass = 1 + int(rng() % 7);
        e.club = 1 + int(rng() % clubCount);
        e.athletes = athleteCount(e.discipline);
        e.given = 8000 + int(rng() % 15000);
        e.result = e.given - int(rng() % 3000);
        entries.push_back(e);
    }
    // Grouped by category, ranked by result inside it.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int ca = makeCombinedID(a.discipline, a.gender, a.ageClass);
        const int cb = makeCombinedID(b.discipline, b.gender, b.ageClass);
        return ca != cb ? ca < cb : a.result > b.result;
    });
    return entries;
}

QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

QString resultsList(const std::vector<Entry>& entries)
{
    static const char* const disciplines[] = {"", "1er Kunstradsport", "2er Kunstradsport", "", "4er Kunstradsport",
                                              "4er Einradsport", "6er Kunstradsport", "6er Einradsport"};
    QString html;
    int previous = -1;
    int place = 0;
    int athlete = 0;
    for (const Entry& e : entries) {
        const int category = makeCombinedID(e.discipline, e.gender, e.ageClass);
        if (category != previous) {
            if (previous >= 0)
                html += "</table><br>\n";
            html += QStringLiteral("<table width=\"100%\">\n<thead><tr><th colspan=\"5\" align=\"left\">%1 %2 "
                                   "Altersklasse %3</th></tr>")
                        .arg(disciplines[e.discipline], e.gender == 1 ? "offen" : "Frauen")
                        .arg(e.ageClass);
            html += "<tr><th align=\"center\" width=\"8%\">Platz</th><th align=\"left\" width=\"42%\">Name</th>"
                    "<th align=\"left\" width=\"32%\">Verein</th><th align=\"right\" width=\"8%\">Aufg.</th>"
                    "<th align=\"right\" width=\"10%\">Ausgef.</th></tr>\n</thead>";
            previous = category;
            place = 0;
        }
        QString name;
        if (e.athletes == 1) {
            name = QStringLiteral("Nachname%1 Vorname%1").arg(++athlete);
        } else {
            QStringList names;
            for (int a = 0; a < e.athletes; ++a)
                names << QStringLiteral("Nachname%1 Vorname%1").arg(++athlete);
            name = "<small>" + names.join(", ") + "</small>";
        }
        html += QStringLiteral("<tr><td align=\"center\" >%1</td><td align=\"left\" >%2</td>"
                               "<td align=\"left\" >RV Verein %3 e.V.</td><td align=\"right\" >%4</td>"
                               "<td align=\"right\" >&nbsp;%5</td></tr>\n")
                    .arg(++place)
                    .arg(name)
                    .arg(e.club)
                    .arg(points(e.given), points(e.result));
    }
    if (previous >= 0)
        html += "</table><br>\n";
    html += "<p></p><p></p><b>Jury</b>\n<table width=\"100%\">\n";
    for (int j = 0; j < 12; ++j)
        html += QStringLiteral("%1<td>Kampfrichter %2</td>%3").arg(j % 3 ? "" : "<tr>").arg(j + 1).arg(j % 3 == 2 ? "</tr>\n" : "");
    html += "</table>\n";
    return html;
}

int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray pdf = file.readAll();
    const QByteArray page = "/Type /Page";
    int count = 0;
    for (int at = pdf.indexOf(page); at >= 0; at = pdf.indexOf(page, at + 1)) {
        if (pdf.mid(at + page.size(), 1) != "s")
            ++count;
    }
    return count;
}

struct Figures
{
    double ms = 0;
    int pages = 0;
    double perPage() const { return pages ? ms / pages : 0; }
};

template<typename Print>
Figures measure(const QString& path, Print print)
{
    Figures best;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(path);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QElapsedTimer timer;
        timer.start();
        print(printer);
        const double elapsed = ms(timer);
        if (round == 0 || elapsed < best.ms)
            best.ms = elapsed;
        best.pages = pdfPages(path);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {100, 1000};

    QTemporaryDir folder;
    std::mt19937 rng(57);
    printf("%8s %6s %12s %10s %6s %10s %10s %8s\n", "starters", "pages", "printer ms", "ms/page", "pages", "Qt ms",
           "ms/page", "ratio");
    std::map<int, double> totals;
    for (int n : sizes) {
        const std::vector<Entry> entries = makeEntries(n, rng);
        QTextDocument body;
        QFont font = body.defaultFont();
        font.setPointSize(10);
        body.setDefaultFont(font);
        body.setHtml(resultsList(entries));
        body.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Ergebnisliste"));

        const Figures ours = measure(folder.filePath("printer.pdf"), [&](QPrinter& printer) {
            JorvDocPrinter().print(&printer, &body, nullptr, QString());
        });
        const Figures qt = measure(folder.filePath("qt.pdf"), [&](QPrinter& printer) { body.print(&printer); });
        totals[n] = ours.ms;
        printf("%8d %6d %12.1f %10.2f %6d %10.1f %10.2f %8.2f\n", n, ours.pages, ours.ms, ours.perPage(), qt.pages,
               qt.ms, qt.perPage(), qt.perPage() > 0 ? ours.perPage() / qt.perPage() : 0.0);
    }
    if (totals.size() > 1) {
        const auto first = totals.begin();
        const auto last = std::prev(totals.end());
        printf("printer time at %d starters / at %d: %.2f (starters x %.1f)\n", last->first, first->first,
               first->second > 0 ? last->second / first->second : 0.0, double(last->first) / first->first);
    }
    return 0;
}
