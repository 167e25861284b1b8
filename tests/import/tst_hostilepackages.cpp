// Workbooks made as an attacker would make them, one construct of the zip
// or compound-file format each, read as an importer reads them: refused
// with the message naming the file, read with what they hold, or not read
// when damaged; under a memory limit, and within a generous time (each
// takes a few seconds at most on a quiet machine, but the tests run three
// to a core). Workbooks whose texts are aimed at a table of the reader
// cost about what their controls of the same size cost.
#include "documents/excelreader.h"
#include "documents/readbounds.h"
#include "hostilepackages.h"
#include "importfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <limits>
#include <memory>

namespace tst_hostilepackages {

namespace {

// A workbook read as an importer reads it: every sheet and every cell there
// is, not the range a sheet claims; the workbook refused by the first sheet
// refused.
struct Reading
{
    std::unique_ptr<ExcelReader> reader;
    QString refusal;
    bool allSheets = false;
};

Reading readAsImporter(const QString& path)
{
    Reading reading;
    reading.reader.reset(ExcelReader::create(path, &reading.refusal));
    ExcelReader* reader = reading.reader.get();
    reading.allSheets = reader != nullptr;
    for (int i = 0; reader && i < reader->sheetCount() && reading.refusal.isEmpty(); ++i) {
        if (!reader->selectSheet(i)) {
            reading.allSheets = false;
            reading.refusal = reader->refusal();
            continue;
        }
        for (int row = 0, column = 0; reader->nextCell(row, column); ++column)
            reader->cell(row, column);
    }
    return reading;
}

} // namespace

class TestHostilePackages : public QObject
{
    Q_OBJECT

private slots:
    void packagesRefusedOrRead_data();
    void packagesRefusedOrRead();
    void aimedAtLookups_data();
    void aimedAtLookups();
    void recordsCostWhatTheyHold_data();
    void recordsCostWhatTheyHold();
    void streamAndTextsHeldTogether_data();
    void streamAndTextsHeldTogether();
};

// Workbooks made of one construct of the zip or compound-file format each,
// past a bound (refused with the message naming the file), at it (read), or
// damaged in a way the format allows to be seen (not read, nothing of it
// taken). Rows whose file would cost several times its size beyond the
// file itself run under a tighter memory limit.
void TestHostilePackages::packagesRefusedOrRead_data()
{
    QTest::addColumn<QString>("construct");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("outcome");  // "read", "refused" or "damaged"
    QTest::addColumn<QVariant>("firstCell");  // of a workbook read
    QTest::addColumn<int>("megabytes");       // the memory the reading may take

    const QVariant one(1.0);
    // The sanitizers look for memory faults and undefined behaviour in the
    // same code whatever the size of a construct: their build reads a
    // workbook whose size only shows what reading it costs at the smaller
    // size the row gives, while every refusal and damaged file keeps its
    // size and with it the bound; the normal build reads each at its size.
    const auto row = [](const char* name, const char* construct, qint64 size, const char* outcome,
                        const QVariant& firstCell = QVariant(), int megabytes = 600, qint64 smaller = -1) {
        const bool scaled = sanitizedBuild && smaller >= 0;
        QTest::newRow(scaled ? qPrintable(QString::fromUtf8(name) + QStringLiteral(", smaller")) : name)
            << QString(construct) << (scaled ? smaller : size) << QString(outcome) << firstCell << megabytes;
    };
    row("zip: more entries than parts, as the end record says", "zip-entries", 4092, "refused");
    row("zip: entries up to the bound", "zip-entries", 4091, "read", one, 600, 16);
    row("zip: end record saying there are no entries", "zip-count-lies", 4092, "refused");
    row("zip64: end record claiming 2^40 entries", "zip64-count", 40, "refused");
    row("zip64: more entries than parts", "zip64-entries", 4092, "refused");
    row("zip: names of 500 characters", "zip-names", 500, "refused");
    row("zip: extra fields of 64 KiB of empty blocks", "zip-extra", 16, "refused");
    row("zip: comments of 500 bytes", "zip-comments", 500, "refused");
    row("zip: local extra field of 64 KiB", "zip-local-extra", 65532, "read", one);
    row("zip: stored sheet", "zip-methods", 0, "read", one);
    row("zip: sheet of a method no reader knows", "zip-methods", 99, "damaged");
    row("zip: sizes after the data", "zip-descriptor", 0, "read", one);
    row("zip: sizes after the data, the listing's wrong", "zip-descriptor", 1, "damaged");
    row("zip64: sizes of 2^62 bytes", "zip-sizes", 62, "damaged");
    row("zip: sheet inflating to 47 MiB of rows", "zip-ratio", 47, "refused");
    row("zip: three sheets of one stream of 99 MiB", "zip-overlap", 3, "refused");
    row("zip: 4096 sheets of one part", "zip-sheets", 4096, "read", one, 600, 16);
    row("zip: more sheets than a workbook has", "zip-sheets", 4097, "refused");
    row("zip: 100000 relationships of another kind first", "zip-relationships", 100000, "read", one, 600, 1000);
    row("zip: styles of 100000 cell formats", "zip-styles", 100000, "read", one, 600, 1000);
    row("zip: 990000 cell formats, names and values shared", "zip-styles", 990000, "read", one, 600, 10000);
    row("zip: relationships up to the memory of trees", "zip-relationships", 302000, "read", one, 600, 3000);
    row("zip: relationships past the memory of trees", "zip-relationships", 303000, "refused");
    row("zip: 64000 cell formats and cell styles as a spreadsheet program writes them", "zip-office-styles", 64000,
        "read", one, 600, 1000);
    row("zip: sheet1.xml twice", "zip-duplicates", 0, "refused");
    row("zip: sheet1.xml and SHEET1.XML", "zip-duplicates", 1, "refused");
    row("cfb: every sector a FAT sector", "cfb-fat", 48, "read", one, 64, 4);
    row("cfb: directory of 65537 entries", "cfb-directory", 65537, "refused");
    row("cfb: mini stream and mini FAT filling the file", "cfb-ministream", 48, "read", one, 64, 4);
    row("cfb: workbook stream of 64 MiB", "cfb-stream", 64, "read", one, 100, 4);
    row("cfb: sectors of 4096 bytes", "cfb-sectors", 12, "read", one);
    row("cfb: sectors of 8192 bytes", "cfb-sectors", 13, "damaged");
    row("biff: one record continued over 64 MiB", "biff-continue", 64, "read", one, 100, 4);
    row("biff: shared strings past the bound", "biff-sst", ReadBounds::maxStrings + 1, "refused");
    row("biff: number formats past the characters", "biff-formats", 33, "refused");
    row("biff: 300000 cells of a format code of the most characters", "biff-formatted", 300000, "read", one, 600, 3000);
    row("biff: more sheets than a workbook has", "biff-sheets", 4097, "refused");
    // Blank cells are no cells of a value: held apart as runs of a row, a
    // run counted as a cell.
    row("biff: runs of blank cells up to the cells", "biff-blanks", ReadBounds::maxCells - 1, "read", one);
    row("biff: runs of blank cells past the cells", "biff-blanks", ReadBounds::maxCells, "refused");
    // What the readers build of a workbook: a number format interpreted once
    // whatever number of cell formats use it, and refused past the longest
    // code; the cells of sheets walked whatever range the sheets claim;
    // shared strings up to their bound. The formats and the sheets beside a
    // workbook of their size as a spreadsheet program writes it.
    row("zip: a format code of the most characters for 990000 cell formats", "zip-format-code", 1000, "read", one);
    row("zip: a format code past the most characters", "zip-format-code", 1001, "refused");
    row("zip: 990000 cell formats of 200 number formats", "zip-number-formats", 990000, "read", one, 600, 10000);
    row("zip: 4092 sheets claiming a million rows each", "zip-claimed-rows", 4092, "read", one, 600, 16);
    row("zip: 4092 sheets of one cell each", "zip-sheet-parts", 4092, "read", one, 600, 16);
    row("zip: 500000 shared strings", "zip-shared-strings", 500000, "read", one, 600, 5000);
    row("zip: shared strings up to the bound", "zip-shared-strings", ReadBounds::maxStrings, "read", one, 600, 5000);
    row("zip: shared strings past the bound", "zip-shared-strings", ReadBounds::maxStrings + 1, "refused");
    // A cell and a string of its own in every row, as the tables of a cup
    // series are written: a table of a series, and the most cells, read in
    // seconds and a few hundred megabytes; one more refused.
    const QVariant title(QStringLiteral("1er Kunst Frauen"));
    row("zip: a table of 1000 names", "zip-cup-rows", 1000, "read", title, 300);
    row("zip: a name in each row up to the cells", "zip-cup-rows", ReadBounds::maxCells - 1, "read", title, 300, 10000);
    row("zip: a name in each row past the cells", "zip-cup-rows", ReadBounds::maxCells, "refused", QVariant(), 300);
    row("biff: a format code of the most characters", "biff-format-code", 1000, "read", one);
    row("biff: a format code past the most characters", "biff-format-code", 1001, "refused");
    row("biff: 4096 sheets claiming 65536 rows each", "biff-claimed-rows", 4096, "read", one, 600, 16);
    row("biff: 4096 sheets of one cell each", "biff-sheets", 4096, "read", one, 600, 16);
    // A text of 16 Mi characters shown by each of many cells: every cell's
    // text counts, shared or not.
    using HostilePackage::largestAccepted;
    using HostilePackage::leastRefused;
    row("zip: a long shared text in cells up to the characters of cells", "zip-shown-text",
        largestAccepted("zip-shown-text"), "read", one, 600, 1);
    row("zip: a long shared text in cells past the characters of cells", "zip-shown-text",
        leastRefused("zip-shown-text"), "refused");
    // A million cells refused as the cells just past the characters above
    // are, in the same code: the normal build reads them, the sanitizers
    // the row above.
    if (!sanitizedBuild)
        row("zip: a long shared text in a million cells", "zip-shown-text", 1000000, "refused");
    row("biff: a long shared text in cells up to the characters of cells", "biff-shown-text",
        largestAccepted("biff-shown-text"), "read", one, 600, 10);
    row("biff: a long shared text in cells past the characters of cells", "biff-shown-text",
        leastRefused("biff-shown-text"), "refused");
    // What a record costs: a cutoff of the mini stream other than the
    // format's is no compound file to read; cell formats and number formats
    // up to what a cell can name; shared strings split at every character
    // and empty CONTINUE records read at the cost of their bytes.
    row("cfb: cutoff of every stream, the workbook in shuffled mini sectors", "cfb-mini-cutoff", 4, "damaged");
    row("biff: XF records up to the cell formats", "biff-xf-formats", largestAccepted("biff-xf-formats"), "read",
        one, 600, 1000);
    row("biff: XF records past the cell formats", "biff-xf-formats", leastRefused("biff-xf-formats"), "refused");
    row("biff: FORMAT records up to the number formats", "biff-empty-formats", largestAccepted("biff-empty-formats"),
        "read", one, 600, 1000);
    row("biff: FORMAT records past the number formats", "biff-empty-formats", leastRefused("biff-empty-formats"),
        "refused");
    row("biff: shared strings split at every character", "biff-sst-split", 1000000, "read", one, 100, 100000);
    row("biff: four million empty CONTINUE records", "biff-empty-continues", 4000000, "read", one, 100, 400000);
}

void TestHostilePackages::packagesRefusedOrRead()
{
    QFETCH(QString, construct);
    QFETCH(qint64, size);
    QFETCH(QString, outcome);
    QFETCH(QVariant, firstCell);
    QFETCH(int, megabytes);
    const QString path = tempFilePath(QStringLiteral("hostile.") + HostilePackage::suffix(construct));
    {
        // The sanitizers read the format code of a workbook with a
        // hundredth of its cell formats: the code is interpreted once
        // whatever number of them use it.
        const QByteArray bytes = sanitizedBuild && construct == QLatin1String("zip-format-code")
                                     ? HostilePackage::formatCodeWorkbook(size, 9900)
                                     : HostilePackage::make(construct, size);
        QVERIFY(!bytes.isEmpty() && bytes.size() < 80 * 1024 * 1024);
        QVERIFY(writeTestFile(path, bytes));
    }
    PromptRecorder recorder;
    const qint64 before = threadProcessorMs();
    {
        const MemoryLimit limit(megabytes);
        const Reading reading = readAsImporter(path);
        const QString& refusal = reading.refusal;
        const bool allSheets = reading.allSheets;
        ExcelReader* reader = reading.reader.get();
        if (outcome == QLatin1String("refused")) {
            QCOMPARE(refusal, refusedFileText(path, QStringLiteral("zu groß")));
        } else if (outcome == QLatin1String("read")) {
            QVERIFY(refusal.isEmpty());
            QVERIFY(allSheets);
            QVERIFY(reader->selectSheet(0));
            QCOMPARE(reader->cell(0, 0), firstCell);
        } else {
            QVERIFY(refusal.isEmpty());
            QVERIFY(!reader || !reader->selectSheet(0));
        }
        if (reader)
            QCOMPARE(openDescriptors(path), 0);
    }
    VERIFY_NOT_STALLED(before);
    QVERIFY(recorder.prompts.isEmpty());
}

// Texts of a workbook made to fall together in a hash, read whole at about
// the cost of their control: texts of the same length that do not (the
// cost compared in the normal build, costDecides).
void TestHostilePackages::aimedAtLookups_data()
{
    QTest::addColumn<QString>("construct");
    QTest::addColumn<int>("n");
    QTest::newRow("number format codes colliding in a hash") << "zip-format-codes" << 32768;
    QTest::newRow("relationship Ids colliding in a hash") << "zip-relationship-ids" << 32768;
}

void TestHostilePackages::aimedAtLookups()
{
    QFETCH(QString, construct);
    QFETCH(int, n);
    qint64 cost[2] = {0, 0};
    for (const bool control : {true, false}) {
        const QString path = tempFilePath(QStringLiteral("aimed.xlsx"));
        QVERIFY(writeTestFile(path, HostilePackage::aimed(construct, n, control)));
        PromptRecorder recorder;
        const qint64 before = threadProcessorMs();
        {
            const MemoryLimit limit(600);
            const Reading reading = readAsImporter(path);
            QVERIFY(reading.refusal.isEmpty());
            QVERIFY(reading.allSheets);
            QVERIFY(reading.reader->selectSheet(0));
            QCOMPARE(reading.reader->cell(0, 0), QVariant(1.0));
        }
        cost[control] = threadProcessorMs() - before;
        VERIFY_NOT_STALLED(before);
        QVERIFY(recorder.prompts.isEmpty());
    }
    QVERIFY2(!costDecides || cost[false] <= 3 * cost[true] + 500,
             qPrintable(QStringLiteral("%1 ms aimed, %2 ms control").arg(cost[false]).arg(cost[true])));
}

// Records of an xls workbook by the million, each costing a little: read or
// refused at about the cost of a file of the same size that holds nothing
// the reader keeps, in the thread's processor time (in the normal build,
// costDecides), and in memory not much beyond the file.
void TestHostilePackages::recordsCostWhatTheyHold_data()
{
    QTest::addColumn<QString>("construct");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("outcome");  // "read", "refused" or "damaged"
    QTest::addColumn<int>("megabytes");
    QTest::newRow("workbook of 8 MiB in shuffled mini sectors") << "cfb-mini-cutoff" << qint64(8) << "damaged" << 100;
    QTest::newRow("two million XF records") << "biff-xf-formats" << qint64(2000000) << "refused" << 100;
    QTest::newRow("two million empty FORMAT records") << "biff-empty-formats" << qint64(2000000) << "refused" << 100;
    QTest::newRow("four million characters of shared strings, each in a record")
        << "biff-sst-split" << qint64(4000000) << "read" << 120;
    QTest::newRow("sixteen million empty CONTINUE records")
        << "biff-empty-continues" << qint64(16000000) << "read" << 200;
}

void TestHostilePackages::recordsCostWhatTheyHold()
{
    QFETCH(QString, construct);
    QFETCH(qint64, n);
    QFETCH(QString, outcome);
    QFETCH(int, megabytes);
    // The sanitizers look for memory faults in the same code whatever the
    // number of records: their build reads a fourth of them (still past
    // the bounds where the row is refused), the normal build all. The XF
    // records keep their number: the FORMAT records before them, as many
    // at any number, would outweigh a fourth of them.
    if (sanitizedBuild && construct != QLatin1String("biff-xf-formats"))
        n /= 4;
    QString paths[2];
    for (const bool control : {true, false}) {
        paths[control] = tempFilePath(control ? QStringLiteral("control.xls") : QStringLiteral("records.xls"));
        const QByteArray bytes =
            control ? HostilePackage::sameSizeControl(construct, n) : HostilePackage::make(construct, n);
        QVERIFY(!bytes.isEmpty() && bytes.size() < 80 * 1024 * 1024);
        QVERIFY(writeTestFile(paths[control], bytes));
    }
    // Each file's cost is the least of up to five rounds: the first touch of
    // fresh memory and a busy machine stretch a round of either file by
    // several times, whereas a reader that works more for each record than
    // its bytes ask for is slower in every round. Under the sanitizers one
    // round, whose outcome and memory decide.
    qint64 cost[2] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    const auto withinBound = [&cost] { return !costDecides || cost[false] <= 3 * cost[true] + 100; };
    for (int round = 0; round < 5 && (round == 0 || !withinBound()); ++round) {
        for (const bool control : {true, false}) {
            PromptRecorder recorder;
            const qint64 before = threadProcessorMs();
            {
                const MemoryLimit limit(megabytes);
                const Reading reading = readAsImporter(paths[control]);
                const QString expected = control ? QStringLiteral("read") : outcome;
                if (expected == QLatin1String("refused")) {
                    QCOMPARE(reading.refusal, refusedFileText(paths[control], QStringLiteral("zu groß")));
                } else if (expected == QLatin1String("read")) {
                    QVERIFY(reading.refusal.isEmpty());
                    QVERIFY(reading.allSheets);
                    QVERIFY(reading.reader->selectSheet(0));
                    QCOMPARE(reading.reader->cell(0, 0), QVariant(1.0));
                } else {
                    QVERIFY(reading.refusal.isEmpty());
                    QVERIFY(!reading.reader);
                }
            }
            cost[control] = qMin(cost[control], threadProcessorMs() - before);
            VERIFY_NOT_STALLED(before);
            QVERIFY(recorder.prompts.isEmpty());
        }
    }
    QVERIFY2(withinBound(),
             qPrintable(QStringLiteral("%1 ms, %2 ms the control").arg(cost[false]).arg(cost[true])));
}

// An xls workbook near the bound of its file that holds the most characters
// a workbook may: what the reader holds, its stream and the texts
// together, stays within the bytes of the largest file, so that the
// largest workbook read takes a few hundred megabytes; one more MiB is
// refused. The largest files of the tests, some 200 MiB.
void TestHostilePackages::streamAndTextsHeldTogether_data()
{
    QTest::addColumn<qint64>("mebibytes");
    QTest::addColumn<bool>("read");
    QTest::newRow("largest accepted") << HostilePackage::largestAccepted("biff-held") << true;
    QTest::newRow("least refused") << HostilePackage::leastRefused("biff-held") << false;
}

void TestHostilePackages::streamAndTextsHeldTogether()
{
    QFETCH(qint64, mebibytes);
    QFETCH(bool, read);
    const QString path = tempFilePath(QStringLiteral("held.xls"));
    QVERIFY(writeTestFile(path, HostilePackage::make(QStringLiteral("biff-held"), mebibytes)));
    PromptRecorder recorder;
    const qint64 before = threadProcessorMs();
    {
        // Of address space: the table of texts grows by doubling.
        const MemoryLimit limit(450);
        const Reading reading = readAsImporter(path);
        if (read) {
            QVERIFY(reading.refusal.isEmpty());
            QVERIFY(reading.allSheets);
            QCOMPARE(reading.reader->cell(0, 0), QVariant(1.0));
        } else {
            QCOMPARE(reading.refusal, refusedFileText(path, QStringLiteral("zu groß")));
        }
    }
    VERIFY_NOT_STALLED(before);
    QVERIFY(recorder.prompts.isEmpty());
    QFile::remove(path);
}

JORV_TEST_MAIN(TestHostilePackages)

} // namespace tst_hostilepackages
#include "tst_hostilepackages.moc"
