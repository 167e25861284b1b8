// The whole road of a printed results list at competition size: a temporary
// office database with N starters (the generator of the storage benchmark),
// most of them judged by three juries, the results list creator with its options panel
// and every column it offers (athletes' names, surnames in capitals,
// nation, best performance, qualification points answered by a direct
// connection as the office answers them, marks, jury), all disciplines.
// Timed for each N:
//   - ErgebnislistCreator::create: the list read anew, ranked, written as
//     HTML into the body with the page header;
//   - its print through print(QPrinter*) into a high-resolution PDF
//     printer, in milliseconds per page, beside the toolkit's own
//     QTextDocument::print of the same body into the same kind of printer;
//   - the xlsx export of the same list through the creator's spreadsheet
//     output (create and write; the file dialog answered by a stand-in).
//
// Usage: bench_documents [N ...]   (default: 100 1000)

#include "competitiongenerator.h"
#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "documents/ergebnislistcreator.h"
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

namespace {

using namespace bench;

const int rounds = 5;  // each print is timed this often; the best time counts

// The creator with its body in reach.
class ResultsList : public ErgebnislistCreator
{
public:
    using ErgebnislistCreator::ErgebnislistCreator;
    QTextDocument& bodyDocument() { return body; }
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

template<typename Print>
Printed measurePrint(const QString& path, Print print)
{
    Printed best;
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

template<typename Work>
double fastest(Work work)
{
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double elapsed = ms(timer);
        if (round == 0 || elapsed < best)
            best = elapsed;
    }
    return best;
}

struct Figures
{
    int n = 0;
    double create = 0;
    Printed ours, qt;
    double xlsx = 0;
    qint64 xlsxBytes = 0;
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

    ResultsList creator(&db, nullptr, competitionId);
    QObject::connect(
        &creator, &StarterlistCreator::getQualiPoints, &creator, [](int, int& points) { points = 9000; },
        Qt::DirectConnection);
    QWidget panelParent;
    QWidget* panel = creator.optionsWidget(&panelParent);
    for (QCheckBox* box : panel->findChildren<QCheckBox*>()) {
        if (box->objectName().startsWith(QLatin1String("option"))
            && box->objectName() != QLatin1String("option16384") && !box->isChecked())
            box->click();
    }

    f.create = fastest([&] { creator.create(); });
    QTextDocument& body = creator.bodyDocument();
    f.ours = measurePrint(folder.filePath(QStringLiteral("ours.pdf")),
                          [&](QPrinter& printer) { creator.print(&printer); });
    f.qt = measurePrint(folder.filePath(QStringLiteral("qt.pdf")), [&](QPrinter& printer) { body.print(&printer); });

    // The spreadsheet output with its file dialog answered and nothing
    // opened.
    const QString book = folder.filePath(QStringLiteral("Ergebnisse%1.xlsx").arg(n));
    const DialogRunner previousRunner = setDialogRunner([&book](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        files.selectFile(book);
        return int(QDialog::Accepted);
    });
    const DesktopOpener previousOpener = setDesktopOpener([](const QUrl&) { return true; });
    f.xlsx = fastest([&] {
        QFile::remove(book);
        creator.excel();
    });
    setDialogRunner(previousRunner);
    setDesktopOpener(previousOpener);
    f.xlsxBytes = QFileInfo(book).size();
    JorvProps::setDB(nullptr);
    return check(f.ours.pages > 0 && f.qt.pages > 0 && f.xlsxBytes > 0, "outputs written");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quietMessages);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {100, 1000};

    QTemporaryDir folder;
    printf("%8s %10s | %6s %10s %8s | %6s %10s %8s %6s | %8s %8s\n", "starters", "create ms", "pages", "print ms",
           "ms/page", "pages", "Qt ms", "ms/page", "ratio", "xlsx ms", "xlsx kB");
    std::map<int, Figures> all;
    for (int n : sizes) {
        Figures f;
        if (!run(n, folder, f))
            return 1;
        all[n] = f;
        printf("%8d %10.1f | %6d %10.1f %8.2f | %6d %10.1f %8.2f %6.2f | %8.1f %8lld\n", n, f.create, f.ours.pages,
               f.ours.ms, f.ours.perPage(), f.qt.pages, f.qt.ms, f.qt.perPage(),
               f.qt.perPage() > 0 ? f.ours.perPage() / f.qt.perPage() : 0.0, f.xlsx, f.xlsxBytes / 1024);
        fflush(stdout);
    }
    if (all.size() > 1) {
        const Figures& a = all.begin()->second;
        const Figures& b = std::prev(all.end())->second;
        printf("at %d starters against %d (starters x %.1f): create x %.2f, print x %.2f (per page x %.2f), "
               "xlsx x %.2f\n",
               b.n, a.n, double(b.n) / a.n, b.create / a.create, b.ours.ms / a.ours.ms,
               b.ours.perPage() / a.ours.perPage(), b.xlsx / a.xlsx);
    }
    return 0;
}
