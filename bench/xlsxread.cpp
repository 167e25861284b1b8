// Reading a 1,000-row workbook (text, integer, decimal and date columns)
// written by XlsxWriter: every cell through ExcelReader::create and cell(),
// beside the raw parse of the same file (QuaZip and QXmlStreamReader over
// the sheet and the shared strings, values collected without a tree).
// Milliseconds, best of five, and their ratio.
//
// With --libreoffice the workbook is first saved again by LibreOffice
// (soffice headless, in a home folder of its own), and that file is read:
// every text a shared string, LibreOffice's own styles and sheet layout.
//
// Usage: bench_xlsxread [rows] [--libreoffice]   (default: 1000 rows)

#include "documents/excelreader.h"
#include "documents/xlsxwriter.h"

#include "benchtiming.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const int rounds = 5;
const int columns = 4;

double best(const std::function<void()>& run)
{
    return bench::best(rounds, run);
}

QByteArray entry(QuaZip& zip, const QString& name)
{
    if (!zip.setCurrentFile(name))
        return QByteArray();
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The cheapest way to the same values.
int rawParse(const QString& path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return 0;
    QStringList strings;
    QXmlStreamReader sst(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd()) {
        if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == QLatin1String("t"))
            strings << sst.readElementText();
    }
    QVector<QVariant> values;
    QXmlStreamReader sheet(entry(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (sheet.name() == QLatin1String("c")) {
            type = sheet.attributes().value(QLatin1String("t")).toString();
        } else if (sheet.name() == QLatin1String("v")) {
            const QString v = sheet.readElementText();
            if (type == QLatin1String("s"))
                values << strings.value(v.toInt());
            else
                values << v.toDouble();
        }
    }
    return values.size();
}

int readAll(const QString& path)
{
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(path));
    if (!reader)
        return 0;
    int count = 0;
    for (int r = 0; r <= reader->rowCount(); ++r) {
        for (int c = 0; c <= reader->columnCount(); ++c)
            count += reader->cell(r, c).isValid() ? 1 : 0;
    }
    return count;
}

// The workbook saved again by LibreOffice into the folder; empty when that
// failed.
QString throughLibreOffice(const QString& path, const QString& folder)
{
    const QString outDir = folder + QStringLiteral("/libreoffice");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder + QStringLiteral("/home"));
    QProcess soffice;
    soffice.setProcessEnvironment(environment);
    soffice.start(QStringLiteral("soffice"), {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                             QStringLiteral("xlsx:Calc MS Excel 2007 XML"), QStringLiteral("--outdir"),
                                             outDir, path});
    if (!soffice.waitForFinished(300000) || soffice.exitCode() != 0)
        return QString();
    const QString converted = outDir + QLatin1Char('/') + QFileInfo(path).fileName();
    return QFileInfo::exists(converted) ? converted : QString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(bench::quietMessages);
    const QStringList arguments = app.arguments().mid(1);
    const bool libreOffice = arguments.contains(QStringLiteral("--libreoffice"));
    int rows = 1000;
    for (const QString& argument : arguments) {
        if (!argument.startsWith(QLatin1String("--")))
            rows = argument.toInt();
    }
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("entries.xlsx"));
    {
        XlsxWriter writer(path, false);
        writer.addSheet(QStringLiteral("figure"));
        for (int r = 0; r < rows; ++r) {
            writer.write(r, 0, QStringLiteral("Starterin %1 Mustermann").arg(r));
            writer.write(r, 1, 100 + r);
            writer.write(r, 2, 12.5 + r / 8.0);
            writer.write(r, 3, QDate(1990, 1, 1).addDays(r));
        }
        if (!writer.save(path)) {
            fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (libreOffice) {
        path = throughLibreOffice(path, dir.path());
        if (path.isEmpty()) {
            fprintf(stderr, "LibreOffice could not save the workbook\n");
            return 1;
        }
    }
    int readerCells = 0, rawCells = 0;
    const double reader = best([&] { readerCells = readAll(path); });
    const double raw = best([&] { rawCells = rawParse(path); });
    printf("%s, rows %d, columns %d: ExcelReader %.2f ms (%d cells), raw parse %.2f ms (%d values), ratio %.2f\n",
           libreOffice ? "LibreOffice workbook" : "XlsxWriter workbook", rows,
           columns, reader, readerCells, raw, rawCells, reader / raw);
    return 0;
}
