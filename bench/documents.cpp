// The whole road of a printed results list at competition size: a temporary
// office database with N starters (the generator of the storage benchmark),
// most of them judged by three juries, the results list creator with its options panel
// and every column it offers (athletes' names, surnames in capitals,
// nation, best performance, qualification points answered by a direct
// connection as the office answers them, marks, jury), all disciplines.
// Timed for each N, medians of five rounds; what is compared runs in turn in
// every round, so that a machine slowing down or speeding up between rounds
// shifts both sides alike:
//   - ErgebnislistCreator::create: the list read anew, ranked, written as
//     HTML into the body with the page header;
//   - its print through print(QPrinter*) into a high-resolution PDF
//     printer, in milliseconds per page, beside the toolkit's own
//     QTextDocument::print of the same list (in a body of its own, without
//     a page size) into the same kind of printer;
//   - the xlsx export of the same list through the creator's spreadsheet
//     output (create and write; the file dialog answered by a stand-in):
//     from a creator that never printed, after the office's print (as when
//     the print dialog prints a list and then exports it), and after the
//     toolkit's print, which leaves its layout in the body (as the earlier
//     version of this benchmark exported);
//   - JorvExcelWriter writing the exported body as xlsx and as xls, beside
//     the spreadsheet writer fed the same cells directly (the cells read back
//     from the workbook written, on sheets of the same names, in the default
//     style);
//   - one table of N rows, shaped as the cup standings print their whole
//     series (a head of three rows repeated on every page, a title row
//     before each discipline's starters, blank rows between disciplines, the
//     clubs' own head row and rows at the end), printed on A4 and on A5 by
//     the office and by the toolkit (QTextDocument::print) in landscape, as
//     the standings are, in milliseconds per page by the clock and in
//     processor time, and the bytes of the office's PDF per page: one table
//     of thousands of rows whose breaks are placed in one walk. The
//     toolkit's own drawing of a table whose head it repeats walks the head
//     and the border of every page of the table for each page it draws: its
//     time per page grows with the table's pages (timed up to 3,000 rows).
//     The office draws a page's rows and one head: its cost per page stays,
//     and the report ends with how much more a page and a row of the longest
//     table cost than one of the shortest, and how the peak memory of the
//     print (above what the process held before it) grows against the pages.
//
// Usage: bench_documents [--long-table] [--papers A4,A5] [N ...]   (default: 1000 3000 10000)
// --long-table times the long table alone; --papers names the papers it is
// printed on (default A4 and A5). The figures of record:
//   taskset -c 0 bench_documents --long-table --papers A4 1000 10000 30000

#include "benchtiming.h"
#include "competitiongenerator.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "documents/ergebnislistcreator.h"
#include "documents/excelreader.h"
#include "documents/excelwriter.h"
#include "documents/jorvdocprinter.h"
#include "documents/jorvexcelwriter.h"
#include "model/rorezarivivezedb.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace bench;

const int rounds = 5;

// The creator with its body in reach and every column chosen.
class ResultsList : public ErgebnislistCreator
{
public:
    ResultsList(RorezarivIvezeDB* db, int competitionId) : ErgebnislistCreator(db, nullptr, competitionId)
    {
        QObject::connect(
            this, &StarterlistCreator::getQualiPoints, this, [](int, int& points) { points = 9000; },
            Qt::DirectConnection);
        QWidget* panel = optionsWidget(&panelParent);
        for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
            if (box->objectName().startsWith(QLatin1String("option"))
                && box->objectName() != QLatin1String("option16384") && !box->isChecked())
                box->click();
        }
    }
    QTextDocument& bodyDocument() { return body; }

private:
    QWidget panelParent;
};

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

struct Printed
{
    double ms = 0;
    int pages = 0;
    double perPage() const { return pages ? ms / pages : 0; }
};

// One print into a high-resolution PDF printer.
template<typename Print>
void printInto(const QString& path, Print print)
{
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    print(printer);
}

// The cells of a workbook as its reader gives them, by sheet.
struct Sheet
{
    QString name;
    std::vector<std::pair<std::pair<int, int>, QVariant>> cells;
};

std::vector<Sheet> readBack(const QString& path)
{
    std::vector<Sheet> sheets;
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(path));
    if (!reader)
        return sheets;
    for (int s = 0; s < reader->sheetCount(); ++s) {
        if (!reader->selectSheet(s))
            return {};
        Sheet sheet{reader->currentSheetName(), {}};
        for (int r = 0; r <= reader->rowCount(); ++r) {
            for (int c = 0; c < reader->columnCount(); ++c) {
                const QVariant value = reader->cell(r, c);
                if (value.isValid())
                    sheet.cells.push_back({{r, c}, value});
            }
        }
        sheets.push_back(sheet);
    }
    return sheets;
}

// The spreadsheet writer fed the cells directly.
bool writeDirectly(const QString& path, const std::vector<Sheet>& sheets, const QSizeF& page)
{
    std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(path);
    if (!writer)
        return false;
    for (const Sheet& sheet : sheets) {
        writer->addSheet(sheet.name);
        writer->fitPage(page, QMarginsF());
        for (const auto& cell : sheet.cells)
            writer->write(cell.first.first, cell.first.second, cell.second);
    }
    const bool saved = writer->save(path);
    writer->discard();
    return saved;
}

struct Figures
{
    int n = 0;
    double create = 0;
    Printed ours, qt;
    double xlsxFresh = 0;
    double xlsxAfterPrint = 0;
    double xlsxLaidOut = 0;
    qint64 xlsxBytes = 0;
    double writerXlsx = 0, directXlsx = 0;
    double writerXls = 0, directXls = 0;
    size_t cells = 0;
};

bool run(int n, const QTemporaryDir& folder, Figures& f)
{
    f.n = n;
    RorezarivIvezeDB db;
    int competitionId = 0;
    std::mt19937 rng(5757u + unsigned(n));
    if (!fillJudgedCompetition(db, folder.filePath(QStringLiteral("Velto%1.ldb").arg(n)), n, rng, competitionId))
        return false;
    JorvProps::setDB(&db);

    // The office's list, printed by the office and then exported.
    ResultsList creator(&db, competitionId);
    f.create = medianOf(rounds, [&] { creator.create(); });
    QTextDocument& body = creator.bodyDocument();
    // The same list printed by the toolkit: without a page size, as the
    // office's print gets it. That print leaves its layout in the body.
    ResultsList laidOut(&db, competitionId);
    laidOut.create();
    QTextDocument& laidOutBody = laidOut.bodyDocument();
    laidOutBody.setPageSize(QSizeF());
    const QString oursPdf = folder.filePath(QStringLiteral("ours.pdf"));
    const QString qtPdf = folder.filePath(QStringLiteral("qt.pdf"));
    const std::vector<double> prints = mediansInTurn(
        rounds, {[&] { printInto(oursPdf, [&](QPrinter& printer) { creator.print(&printer); }); },
                 [&] { printInto(qtPdf, [&](QPrinter& printer) { laidOutBody.print(&printer); }); }});
    f.ours = {prints[0], pdfPages(oursPdf)};
    f.qt = {prints[1], pdfPages(qtPdf)};

    // The spreadsheet output with its file dialog answered and nothing
    // opened: from a list never printed, and from the two printed ones.
    const QString book = folder.filePath(QStringLiteral("Ergebnisse%1.xlsx").arg(n));
    const DialogRunner previousRunner = setDialogRunner([&book](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(book);
        return int(QDialog::Accepted);
    });
    const DesktopOpener previousOpener = setDesktopOpener([](const QUrl&) { return true; });
    const auto exportBook = [&book](ResultsList& list) {
        return [&book, &list] {
            QFile::remove(book);
            list.excel();
        };
    };
    ResultsList fresh(&db, competitionId);
    const std::vector<double> exports =
        mediansInTurn(rounds, {exportBook(fresh), exportBook(creator), exportBook(laidOut)});
    f.xlsxFresh = exports[0];
    f.xlsxAfterPrint = exports[1];
    f.xlsxLaidOut = exports[2];
    setDialogRunner(previousRunner);
    setDesktopOpener(previousOpener);
    f.xlsxBytes = QFileInfo(book).size();

    // The writer on the exported body beside the spreadsheet writer fed its
    // cells.
    const std::vector<Sheet> sheets = readBack(book);
    for (const Sheet& sheet : sheets)
        f.cells += sheet.cells.size();
    for (const char* suffix : {"xlsx", "xls"}) {
        const QString ours = folder.filePath(QStringLiteral("writer%1.%2").arg(n).arg(QLatin1String(suffix)));
        const QString direct = folder.filePath(QStringLiteral("direct%1.%2").arg(n).arg(QLatin1String(suffix)));
        bool written = true;
        const std::vector<double> times = mediansInTurn(
            rounds, {[&] {
                         JorvExcelWriter excel;
                         excel.sheetNames = QStringList{QStringLiteral("Ergebnisse")};
                         written = written && excel.write(ours, &body);
                     },
                     [&] { written = written && writeDirectly(direct, sheets, body.pageSize()); }});
        const double writer = times[0];
        const double fed = times[1];
        if (!check(written, "workbooks written"))
            return false;
        (QLatin1String(suffix) == QLatin1String("xlsx") ? f.writerXlsx : f.writerXls) = writer;
        (QLatin1String(suffix) == QLatin1String("xlsx") ? f.directXlsx : f.directXls) = fed;
    }
    JorvProps::setDB(nullptr);
    return check(f.ours.pages > 0 && f.qt.pages > 0 && f.xlsxBytes > 0 && f.cells > 0, "outputs written");
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

// ---- one long table ------------------------------------------------------------

// One table of the given number of rows in the shape of the cup standings'
// print: three head rows, then disciplines of 5 to 40 starters, each after
// a title row and followed by two blank rows, then the clubs' head row and
// one row per club. Names, long club names and results from a fixed seed.
QString longTable(int rows)
{
    std::mt19937 rng(4711u + unsigned(rows));
    const auto number = [&rng](int below) { return int(rng() % unsigned(below)); };
    QString html = QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"4\"><thead>\n"
                                  "<tr><td colspan=\"15\" bgcolor=\"#f8cbad\" align=\"center\">Artistic Cycling "
                                  "East European Cup</td></tr>\n<tr><td colspan=\"3\"></td>");
    for (int k = 1; k <= 4; ++k)
        html += QStringLiteral("<td colspan=\"3\" bgcolor=\"#ffc000\" align=\"center\">round %1</td>").arg(k);
    html += QStringLiteral("</tr>\n<tr><td width=\"1%\"></td><td width=\"20%\">Name</td><td width=\"23%\">Club</td>");
    for (int k = 1; k <= 4; ++k)
        html += QStringLiteral("<td width=\"6%\">points</td><td width=\"4%\">rank</td><td width=\"4%\">EEC pts.</td>");
    html += QStringLiteral("</tr></thead>\n");
    const int clubs = std::max(3, rows / 12);
    int row = 0;
    for (int discipline = 1; row < rows - clubs - 1; ++discipline) {
        html += QStringLiteral("<tr><td></td><td colspan=\"14\" bgcolor=\"#ffff00\"><b>Discipline %1</b></td></tr>\n")
                    .arg(discipline);
        ++row;
        const int starters = std::min(5 + number(36), rows - clubs - 1 - row);
        for (int i = 0; i < starters; ++i, ++row) {
            html += QStringLiteral("<tr><td></td><td>NAME%1 Vorname-Marie %1</td><td>Radsportverein "
                                   "Oberschleißheim-Lustheim %2</td>")
                        .arg(row)
                        .arg(number(clubs));
            for (int k = 1; k <= 4; ++k)
                html += QStringLiteral("<td bgcolor=\"#d9d9d9\">%1,%2</td><td bgcolor=\"#d9d9d9\">%3</td>"
                                       "<td bgcolor=\"#d9d9d9\">%4</td>")
                            .arg(50 + number(150))
                            .arg(number(100), 2, 10, QLatin1Char('0'))
                            .arg(1 + number(starters))
                            .arg(number(26));
            html += QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("<tr><td></td></tr><tr><td></td></tr>\n");
        row += 2;
    }
    html += QStringLiteral("<tr><td></td><td bgcolor=\"#ffff00\"></td><td bgcolor=\"#ffff00\">Club</td>"
                           "<td bgcolor=\"#ffff00\">points</td><td bgcolor=\"#ffff00\">rank</td></tr>\n");
    for (int c = 0; row < rows; ++c, ++row)
        html += QStringLiteral("<tr><td></td><td></td><td>Radsportverein Oberschleißheim-Lustheim %1</td><td>%2</td>"
                               "</tr>\n")
                    .arg(c)
                    .arg(number(900));
    return html + QStringLiteral("</table>");
}

struct LongTable
{
    int rows = 0;
    Printed ours, qt;        // wall-clock milliseconds
    Printed oursCpu, qtCpu;  // milliseconds of processor time
    qint64 bytes = 0;        // of the office's PDF
    bool qtTimed = false;
    long peakMb = 0;   // the peak resident memory of the office's print
    long aboveMb = 0;  // of it, above what the process held before the print
    double bytesPerPage() const { return ours.pages ? double(bytes) / ours.pages : 0; }
    double cpuPerRow() const { return rows ? oursCpu.ms / rows : 0; }
};

// The toolkit's own print of a table draws, on each page, the border and
// head of every page of the table: its time grows with the square of the
// pages. It is timed up to this many rows.
const int toolkitRows = 3000;

// The long table printed by the office and by the toolkit on the paper, in
// turn, each timed by the clock and by the processor time it took: on a
// machine shared with other work the processor time is the steadier one.
bool printLongTable(int rows, QPageSize::PageSizeId paper, const QTemporaryDir& folder, LongTable& f)
{
    f.rows = rows;
    f.qtTimed = rows <= toolkitRows;
    QTextDocument body;
    body.setHtml(longTable(rows));
    const QString oursPdf = folder.filePath(QStringLiteral("long.pdf"));
    const QString qtPdf = folder.filePath(QStringLiteral("longqt.pdf"));
    const auto print = [&](const QString& path, bool office, std::vector<double>& wall, std::vector<double>& cpu) {
        const long before = residentMegabytes();
        resetPeakMemory();
        QElapsedTimer timer;
        timer.start();
        const std::clock_t start = std::clock();
        printInto(path, [&](QPrinter& printer) {
            printer.setPageSize(QPageSize(paper));
            printer.setPageOrientation(QPageLayout::Landscape);
            if (office) {
                JorvDocPrinter().print(&printer, &body, nullptr, QString());
            } else {
                std::unique_ptr<QTextDocument> copy(body.clone());
                copy->print(&printer);
            }
        });
        cpu.push_back(double(std::clock() - start) * 1000 / CLOCKS_PER_SEC);
        wall.push_back(ms(timer));
        if (office) {
            f.peakMb = std::max(f.peakMb, peakMegabytesSinceReset());
            f.aboveMb = std::max(f.aboveMb, f.peakMb - before);
        }
    };
    // Long prints take some seconds each: one round of the longest.
    std::vector<double> oursWall, oursCpu, qtWall, qtCpu;
    for (int round = 0; round < (rows >= 3000 ? 1 : 3); ++round) {
        print(oursPdf, true, oursWall, oursCpu);
        if (f.qtTimed)
            print(qtPdf, false, qtWall, qtCpu);
    }
    const int oursPages = pdfPages(oursPdf);
    f.ours = {median(oursWall), oursPages};
    f.oursCpu = {median(oursCpu), oursPages};
    f.bytes = QFileInfo(oursPdf).size();
    if (f.qtTimed) {
        const int qtPages = pdfPages(qtPdf);
        f.qt = {median(qtWall), qtPages};
        f.qtCpu = {median(qtCpu), qtPages};
    }
    return check(f.ours.pages > 0 && (!f.qtTimed || f.qt.pages > 0), "long table printed");
}

// Per page, the office's print of the long table at every size on each
// paper, with the peak memory of the print; then how much more a page and
// a row of the longest cost than those of the shortest, in processor time
// and in bytes of the PDF (a page's cost should not grow with the table:
// 1.3 at the most), and the memory the print took above what the process
// held before it, per page (it should grow no faster than the pages).
void reportLongTables(const QList<int>& sizes, const QList<QPageSize::PageSizeId>& papers,
                      const QTemporaryDir& folder)
{
    printf("\none table in landscape, printed per page by the office and by the toolkit (clock; processor time;\n"
           "the toolkit's print up to %d rows; the peak memory of the office's print and, of it, above the\n"
           "process's before the print)\n"
           "%8s %5s | %6s %10s %8s %8s %8s %7s %7s | %6s %10s %8s %8s | %6s %6s\n",
           toolkitRows, "rows", "paper", "pages", "print ms", "ms/page", "cpu/page", "kB/page", "peak MB", "above",
           "pages", "Qt ms", "ms/page", "cpu/page", "ratio", "cpu");
    std::map<QPageSize::PageSizeId, std::vector<LongTable>> all;
    for (int n : sizes) {
        for (QPageSize::PageSizeId paper : papers) {
            LongTable f;
            if (!printLongTable(n, paper, folder, f))
                return;
            all[paper].push_back(f);
            printf("%8d %5s | %6d %10.1f %8.2f %8.2f %8.2f %7ld %7ld | ", n, paper == QPageSize::A4 ? "A4" : "A5",
                   f.ours.pages, f.ours.ms, f.ours.perPage(), f.oursCpu.perPage(), f.bytesPerPage() / 1024, f.peakMb,
                   f.aboveMb);
            if (f.qtTimed)
                printf("%6d %10.1f %8.2f %8.2f | %6.2f %6.2f\n", f.qt.pages, f.qt.ms, f.qt.perPage(), f.qtCpu.perPage(),
                       ratio(f.ours.perPage(), f.qt.perPage()), ratio(f.oursCpu.perPage(), f.qtCpu.perPage()));
            else
                printf("%6s %10s %8s %8s | %6s %6s\n", "-", "-", "-", "-", "-", "-");
            // The toolkit's layout numbers run over past 2^25 device units:
            // its own print of such a body ends after a page.
            if (f.qtTimed && f.qt.pages == 1 && f.ours.pages > 1)
                printf("%8s %5s   the toolkit's print of this body is one page: past its layout's reach\n", "", "");
            fflush(stdout);
        }
    }
    for (const auto& paper : all) {
        const LongTable& shortest = paper.second.front();
        const LongTable& longest = paper.second.back();
        if (paper.second.size() < 2)
            continue;
        printf("%s: a page of %d rows against a page of %d: processor time x %.2f (a row x %.2f), PDF bytes x %.2f, "
               "memory above the process's x %.2f\n",
               paper.first == QPageSize::A4 ? "A4" : "A5", longest.rows, shortest.rows,
               ratio(longest.oursCpu.perPage(), shortest.oursCpu.perPage()),
               ratio(longest.cpuPerRow(), shortest.cpuPerRow()), ratio(longest.bytesPerPage(), shortest.bytesPerPage()),
               ratio(double(longest.aboveMb) / longest.ours.pages, double(shortest.aboveMb) / shortest.ours.pages));
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    QStringList arguments = app.arguments().mid(1);
    const bool longTableOnly = arguments.removeAll(QStringLiteral("--long-table")) > 0;
    QList<QPageSize::PageSizeId> papers{QPageSize::A4, QPageSize::A5};
    const int papersAt = arguments.indexOf(QStringLiteral("--papers"));
    if (papersAt >= 0 && papersAt + 1 < arguments.size()) {
        papers.clear();
        for (const QString& name : arguments.at(papersAt + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            papers << (name == QLatin1String("A5") ? QPageSize::A5 : QPageSize::A4);
        arguments.erase(arguments.begin() + papersAt, arguments.begin() + papersAt + 2);
    }
    QList<int> sizes;
    for (const QString& argument : qAsConst(arguments))
        sizes << argument.toInt();
    if (sizes.isEmpty())
        sizes = {1000, 3000, 10000};

    QTemporaryDir folder;
    if (longTableOnly) {
        reportLongTables(sizes, papers, folder);
        return 0;
    }
    printf("%8s %10s | %6s %10s %8s | %6s %10s %8s %6s | %8s %8s %6s %8s %6s %8s\n", "starters", "create ms",
           "pages", "print ms", "ms/page", "pages", "Qt ms", "ms/page", "ratio", "xlsx ms", "printed", "ratio",
           "laid out", "ratio", "xlsx kB");
    std::map<int, Figures> all;
    for (int n : sizes) {
        Figures f;
        if (!run(n, folder, f))
            return 1;
        all[n] = f;
        printf("%8d %10.1f | %6d %10.1f %8.2f | %6d %10.1f %8.2f %6.2f | %8.1f %8.1f %6.2f %8.1f %6.2f %8lld\n", n,
               f.create, f.ours.pages, f.ours.ms, f.ours.perPage(), f.qt.pages, f.qt.ms, f.qt.perPage(),
               ratio(f.ours.perPage(), f.qt.perPage()), f.xlsxFresh, f.xlsxAfterPrint,
               ratio(f.xlsxAfterPrint, f.xlsxFresh), f.xlsxLaidOut, ratio(f.xlsxLaidOut, f.xlsxFresh),
               f.xlsxBytes / 1024);
        printf("%8d cells: JorvExcelWriter xlsx %.1f ms, fed directly %.1f ms, ratio %.2f; xls %.1f ms, fed directly "
               "%.1f ms, ratio %.2f\n",
               int(f.cells), f.writerXlsx, f.directXlsx, ratio(f.writerXlsx, f.directXlsx), f.writerXls, f.directXls,
               ratio(f.writerXls, f.directXls));
        fflush(stdout);
    }
    if (all.size() > 1) {
        const Figures& a = all.begin()->second;
        const Figures& b = std::prev(all.end())->second;
        printf("at %d starters against %d (starters x %.1f): create x %.2f, print x %.2f (per page x %.2f), "
               "Qt's print x %.2f, xlsx export x %.2f (after a print x %.2f), writer xlsx x %.2f, xls x %.2f\n",
               b.n, a.n, double(b.n) / a.n, ratio(b.create, a.create), ratio(b.ours.ms, a.ours.ms),
               ratio(b.ours.perPage(), a.ours.perPage()), ratio(b.qt.ms, a.qt.ms), ratio(b.xlsxFresh, a.xlsxFresh),
               ratio(b.xlsxAfterPrint, a.xlsxAfterPrint), ratio(b.writerXlsx, a.writerXlsx),
               ratio(b.writerXls, a.writerXls));
    }
    reportLongTables(sizes, papers, folder);
    return 0;
}
