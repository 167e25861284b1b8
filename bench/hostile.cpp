// The readers of files from outside against the hostile files of the import
// tests, one of each kind (tests/import/hostilefiles.h), and against the
// largest file each reader accepts: an entries file (plain and compressed)
// and a registration file at the bounds of their elements and characters,
// an xlsx and an xls workbook at the bound of their cells. Each file is made
// first, then read by a process of its own, which reports what came of it,
// the milliseconds of reading and its peak resident memory.
//
// Usage: bench_hostile [kind ...]          (default: every hostile kind, then
//                                           every largest file)
//        bench_hostile make <kind> <path>  makes one file
//        bench_hostile read <kind> <path>  reads one file
// Kinds: 1 to 11 (the hostile files), entries, compressed, registration,
// xlsx, xls; a construct of the workbook packages at a size, as
// "zip-entries:9995" (tests/import/hostilepackages.h), each construct by
// default at the largest size its bounds accept and the least they refuse.

#include "core/usermessages.h"
#include "documents/biff8.h"
#include "documents/excelreader.h"
#include "hostilefiles.h"
#include "hostilepackages.h"
#include "import/kurasxmlimport.h"
#include "import/xmlimport.h"
#include "workbookfixtures.h"

#include "benchtiming.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

const QStringList largest = {"entries", "compressed", "registration", "xlsx", "xls"};

// Entries near the bounds: 10,000 entries, elements up to 990,000 and a
// logo of 30 Mi characters.
QByteArray largestEntries(const QByteArray& root = "Meldung")
{
    QByteArray xml = Hostile::entries(10000, "<Logo Verein=\"RV Adler\">" + QByteArray(30 << 20, 'A') + "</Logo>");
    const int elements = int(xml.count('<')) - int(xml.count("</"));
    xml.insert(xml.lastIndexOf("</"), QByteArray("<x/>").repeated(990000 - elements));
    return root == "Meldung" ? xml : xml.replace("Meldung>", root + ">");
}

// A workbook of 1,990,000 number cells in rows of 1,000, and 100,000 shared
// strings of 300 characters.
QByteArray largestXlsx(const QString& path)
{
    QString rows;
    rows.reserve(80 << 20);
    for (int row = 0; row < 1990; ++row) {
        rows += QStringLiteral("<row r=\"%1\">").arg(row + 1);
        for (int column = 0; column < 1000; ++column)
            rows += QStringLiteral("<c><v>%1</v></c>").arg(column);
        rows += QStringLiteral("</row>");
    }
    QStringList strings;
    for (int i = 0; i < 100000; ++i)
        strings << QString::number(i) + QString(300 - QString::number(i).size(), QLatin1Char('s'));
    Fixture::writeXlsx(path, {{QStringLiteral("A"), QString(), rows, QByteArray()}}, strings, {0}, {});
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An xls workbook of 1,990,000 number cells.
QByteArray largestXls()
{
    using namespace Fixture;
    Biff records;
    for (int row = 0; row < 7773; ++row) {
        QByteArray cells = u16(quint16(row)) + u16(0);
        for (int column = 0; column < 256; ++column)
            cells += u16(0) + u32(quint32(column) << 2 | 2);
        records.record(0x00BD, cells + u16(255));
    }
    return CompoundFile::build(QStringLiteral("Workbook"),
                               workbookStream({}, {0}, QByteArray(), {{QStringLiteral("A"), records.stream}}));
}

// ---- packages: zip and compound-file constructs --------------------------------------------

// A construct of the workbook packages at a size: "zip-entries:9995".
bool isPackageKind(const QString& kind)
{
    return HostilePackage::constructs().contains(kind.section(QLatin1Char(':'), 0, 0));
}

// Per construct, the largest file the bounds accept and the least they
// refuse.
QStringList packageKinds()
{
    QStringList kinds;
    for (const QString& construct : HostilePackage::constructs()) {
        for (const qint64 size : {HostilePackage::largestAccepted(construct), HostilePackage::leastRefused(construct)}) {
            if (size >= 0)
                kinds << construct + QLatin1Char(':') + QString::number(size);
        }
    }
    return kinds;
}

QByteArray makePackage(const QString& kind)
{
    return HostilePackage::make(kind.section(QLatin1Char(':'), 0, 0), kind.section(QLatin1Char(':'), 1).toLongLong());
}

// ---- every kind ------------------------------------------------------------------------------

QByteArray make(const QString& kind, const QString& path)
{
    if (isPackageKind(kind))
        return makePackage(kind);
    bool number = false;
    const int hostile = kind.toInt(&number);
    if (number)
        return Hostile::file(Hostile::Kind(hostile));
    if (kind == QLatin1String("entries"))
        return largestEntries();
    if (kind == QLatin1String("compressed")) {
        const QByteArray xml = largestEntries();
        return Hostile::compressedEntries(xml, 0, ' ', QByteArray());
    }
    if (kind == QLatin1String("registration"))
        return largestEntries("Kunstradmeldung");
    if (kind == QLatin1String("xlsx"))
        return largestXlsx(path);
    return largestXls();
}

QString suffixOf(const QString& kind)
{
    if (isPackageKind(kind))
        return HostilePackage::suffix(kind.section(QLatin1Char(':'), 0, 0));
    bool number = false;
    const int hostile = kind.toInt(&number);
    if (number)
        return Hostile::suffix(Hostile::Kind(hostile));
    return kind == QLatin1String("compressed") ? QStringLiteral("xqz")
           : kind.startsWith(QLatin1String("xls")) ? kind
                                                   : QStringLiteral("xml");
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

int read(const QString& kind, const QString& path)
{
    setUserPromptHandler(defaultAnswer);
    const long before = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    const QString suffix = suffixOf(kind);
    if (suffix.startsWith(QLatin1String("xls"))) {
        QString refusal;
        std::unique_ptr<ExcelReader> reader(ExcelReader::create(path, &refusal));
        qint64 cells = 0;
        for (int i = 0; reader && i < reader->sheetCount(); ++i) {
            if (!reader->selectSheet(i))
                continue;
            cells += qint64(reader->rowCount()) * reader->columnCount();
            // A package is read as an importer reads it: every cell.
            for (int row = 0; isPackageKind(kind) && row <= reader->rowCount(); ++row) {
                for (int column = 0; column <= reader->columnCount(); ++column)
                    reader->cell(row, column);
            }
        }
        refusal = reader && !reader->refusal().isEmpty() ? reader->refusal() : refusal;
        outcome = !refusal.isEmpty() ? refusal
                  : reader           ? QStringLiteral("read, %1 sheets, %2 cells in their ranges")
                                 .arg(reader->sheetCount())
                                 .arg(cells)
                                     : QStringLiteral("not read");
    } else if (kind == QLatin1String("registration")) {
        KurasXmlImport reader(path);
        outcome = reader.errorText.isEmpty() ? QStringLiteral("read") : reader.errorText;
    } else {
        XmlImport reader(path);
        const bool imported = reader.import();
        outcome = !reader.errorText.isEmpty() ? reader.errorText
                  : imported ? QStringLiteral("read, %1 entries").arg(reader.starter.size())
                             : QStringLiteral("not read");
    }
    std::printf("%-12s %-70s %8lld ms %6ld MB peak (%ld MB before)\n", qPrintable(kind),
                qPrintable(outcome.replace(path, QStringLiteral("…"))), timer.elapsed(), peakMegabytes(), before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Logos of entries files are pictures.
    bench::useOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(bench::quietMessages);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("make")) {
        QFile file(args[2]);
        const QByteArray bytes = make(args[1], args[2]);
        return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == QLatin1String("read"))
        return read(args[1], args[2]);

    QStringList kinds = args;
    if (kinds.isEmpty()) {
        for (int kind = 1; kind <= Hostile::kinds; ++kind)
            kinds << QString::number(kind);
        kinds << largest << packageKinds();
    }
    QTemporaryDir folder;
    for (const QString& kind : kinds) {
        const QString path = folder.filePath(QStringLiteral("file.") + suffixOf(kind));
        if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("make"), kind, path}) != 0) {
            std::printf("%-12s cannot be made\n", qPrintable(kind));
            continue;
        }
        std::fflush(stdout);
        const int code = QProcess::execute(app.applicationFilePath(), {QStringLiteral("read"), kind, path});
        if (code != 0)
            std::printf("%-12s the reader ended with %d\n", qPrintable(kind), code);
        QFile::remove(path);
    }
    return 0;
}
