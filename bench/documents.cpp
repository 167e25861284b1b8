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
//     style).
//
// Usage: bench_documents [N ...]   (default: 1000 3000 10000)

#include "benchtiming.h"
#include "competitiongenerator.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "documents/ergebnislistcreator.h"
#include "documents/excelreader.h"
#include "documents/excelwriter.h"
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
#include <map>
#include <memory>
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

} // namespace

int main(int argc, char** argv)
{
    bench::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    const QList<int> sizes = sizesFromArguments(argc, argv, {1000, 3000, 10000});

    QTemporaryDir folder;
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
    return 0;
}
