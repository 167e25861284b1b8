// Reading workbooks: the factory, both readers' sheets and sizes, cell
// values over both formats, dates in any time zone, and damaged files. The
// walk from cell to cell and the table of texts against plain references on
// generated sheets and texts.
#include "documents/biff8.h"
#include "documents/celltable.h"
#include "documents/excelreader.h"
#include "documents/readbounds.h"
#include "documents/xlsreader.h"
#include "documents/xlsxpackage.h"
#include "documents/xlsxreader.h"
#include "documents/xlsxwriter.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"
#include "workbookfixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtTest>
#include "testmain.h"
#include <quazip.h>
#include <quazipfile.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>

namespace tst_excelreader {

using namespace Fixture;

namespace {

// 45366 is 15 March 2024: 1 January 2024 is day 45292, and 74 days follow it (31 + 29 + 14). Both
// workbook builders and the expected values rely on this pair, so the number and the dates in the
// tests change together.
const int dateDays = 45366;  // 15 March 2024 counted from 1899-12-30

// The same data as xlsx: "Daten" (A1:C5) and "Zweite", which is active.
void makeXlsx(const QString& path)
{
    // The s attributes index the list of number formats given to writeXlsx below: s=1 is format
    // 14, s=2 the custom 164, s=3 is 20 and s=4 is 22. A t="s" cell holds an index into the shared
    // strings instead of a text. The single arg(dateDays) fills both places marked %1, B2 and A5.
    XlsxSheet daten{QStringLiteral("Daten"), QStringLiteral("A1:C5"),
                    QStringLiteral(
                        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                        "<c r=\"B1\" t=\"inlineStr\"><is><r><t>In</t></r><r><t>line</t></r></is></c>"
                        "<c r=\"C1\"><v>42.5</v></c></row>"
                        "<row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c><c r=\"B2\" s=\"1\"><v>%1</v></c>"
                        "<c r=\"C2\" s=\"2\"><v>2019</v></c></row>"
                        "<row r=\"3\"><c r=\"A3\" s=\"3\"><v>0.5</v></c>"
                        "<c r=\"B3\" t=\"str\"><f>\"Ver\"&amp;\"ein\"</f><v>Verein</v></c>"
                        "<c r=\"C3\"><f>1+2</f><v>3</v></c></row>"
                        "<row r=\"4\"><c r=\"A4\" t=\"b\"><f>TRUE()</f><v>1</v></c><c r=\"B4\"><f>SUM(C1:C3)</f></c>"
                        "<c r=\"C4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
                        "<row r=\"5\"><c r=\"A5\" s=\"2\"><v>%1</v></c><c r=\"B5\"><v>2.5</v></c>"
                        "<c r=\"C5\" s=\"4\"/></row>")
                        .arg(dateDays),
                    QByteArray()};
    // This sheet states no dimension, so its size can only come from its one cell D2. That cell is
    // the second shared string, index 1.
    XlsxSheet zweite{QStringLiteral("Zweite"), QString(),
                     QStringLiteral("<row r=\"2\"><c r=\"D2\" t=\"s\"><v>1</v></c></row>"), QByteArray()};
    // The closing 1 makes the second sheet the active one, which sheetsAndCounts expects to be
    // selected after opening. QVERIFY returns from this helper only. Called from initTestCase, the
    // failure it records still makes Qt Test skip the test functions.
    QVERIFY(writeXlsx(path, {daten, zweite}, {QStringLiteral("Name"), QStringLiteral("Müllerić")}, {0, 14, 164, 20, 22},
                      {{164, QStringLiteral("DD.MM.YYYY")}}, 1));
}

// The shared strings, the second one continued in a CONTINUE record that
// starts with its own flag byte (16-bit characters there).
QByteArray sstRecord(quint32 unique = 2)
{
    // The table starts with the total and the unique count of strings. The unique count is a
    // parameter so that damagedFiles can claim 0x7FFFFFFF strings while only two are present.
    QByteArray first = u32(2) + u32(unique) + longString(QStringLiteral("Name"));
    // The length says 8 characters, but the record ends after the 3 of "Mül". The other 5 come
    // from the CONTINUE record, so a reader has to carry the remaining count over the record
    // boundary and switch from one byte to two bytes per character.
    first += u16(8) + QByteArray(1, '\0') + QByteArray("M\xFCl", 3);  // "Mül", 8-bit
    QByteArray rest = QByteArray(1, '\1');                              // "lerić", 16-bit
    for (const QChar c : QStringLiteral("lerić"))
        rest += u16(c.unicode());
    Biff b;
    b.record(0x00FC, first);
    b.record(0x003C, rest);
    return b.stream;
}

// The cells of "Daten" as BIFF8 records, chosen so that each way of storing a value occurs: shared
// and own text, double, boolean, packed number, and formulas with each kind of cached result.
// cellHeader takes row and column from 0 and then the index of the cell format, which matches the
// s attributes in makeXlsx.
QByteArray datenRecords()
{
    Biff b;
    // The dimension gives the first row, one past the last row, the first column and one past the
    // last column: rows 0 to 4 and columns 0 to 2, which is A1:C5.
    b.record(0x0200, u32(0) + u32(5) + u16(0) + u16(3) + u16(0));
    b.record(0x00FD, cellHeader(0, 0, 0) + u32(0));
    b.record(0x0204, cellHeader(0, 1, 0) + longString(QStringLiteral("Inline")));
    b.record(0x0203, cellHeader(0, 2, 0) + f64(42.5));
    b.record(0x0205, cellHeader(1, 0, 0) + QByteArray(1, '\1') + QByteArray(1, '\0'));
    // The packed number keeps two flags in its lowest bits; 2 marks the upper 30 bits as an
    // integer. 45366 becomes 45366 * 4 + 2 = 181466, and a shift right by 2 gives the day back.
    b.record(0x027E, cellHeader(1, 1, 1) + u32(quint32(dateDays) << 2 | 2));
    b.record(0x0203, cellHeader(1, 2, 2) + f64(2019));
    // With both flag bits 0, the value is the upper half of a double whose lower 32 bits are zero:
    // 0x3FE0000000000000 is 0.5.
    b.record(0x027E, cellHeader(2, 0, 3) + u32(0x3FE00000));  // 0.5
    // A formula record has 8 bytes for its cached result. When the last two are 0xFFFF they hold
    // no double, and the first byte gives the kind instead. Kind 0 means a text, which the next
    // record (0x0207) carries, so that record has to follow the formula directly.
    const QByteArray stringResult = QByteArray(1, '\0') + QByteArray(5, '\0') + u16(0xFFFF);
    b.record(0x0006, cellHeader(2, 1, 0) + stringResult + u16(0) + u32(0) + u16(0));
    b.record(0x0207, longString(QStringLiteral("Verein")));
    // Here the 8 bytes are an ordinary double, 3.0. Its last two bytes are not 0xFFFF, which is
    // what tells it from the special results around it. The zeros after the result leave the
    // formula without any tokens, so a reader can only use the cached value.
    b.record(0x0006, cellHeader(2, 2, 0) + f64(3) + u16(0) + u32(0) + u16(0));
    // Kind 1 is a boolean, and its value is in the third byte, here 1 for true.
    const QByteArray boolResult = QByteArray(1, '\1') + QByteArray(1, '\0') + QByteArray(1, '\1')
                                  + QByteArray(3, '\0') + u16(0xFFFF);
    b.record(0x0006, cellHeader(3, 0, 0) + boolResult + u16(0) + u32(0) + u16(0));
    // Kind 3 is an empty text. Unlike kind 0, no text record follows it, and the reader has to
    // answer "" at once.
    const QByteArray emptyResult = QByteArray(1, '\3') + QByteArray(5, '\0') + u16(0xFFFF);
    b.record(0x0006, cellHeader(3, 1, 0) + emptyResult + u16(0) + u32(0) + u16(0));
    // Kind 2 is an error with its code in the third byte. 0x07 is the division by zero that the
    // xlsx version writes as #DIV/0!.
    const QByteArray errorResult = QByteArray(1, '\2') + QByteArray(1, '\0') + QByteArray(1, '\x07')
                                   + QByteArray(3, '\0') + u16(0xFFFF);
    b.record(0x0006, cellHeader(3, 2, 0) + errorResult + u16(0) + u32(0) + u16(0));
    // Several packed numbers of one row in one record: row 4, first column 0, then a pair of
    // format and number for each cell, and the last column 1 at the end. The second number is 250
    // with both flags set, an integer to be divided by 100, so B5 reads 2.5.
    b.record(0x00BD, u16(4) + u16(0) + u16(2) + u32(quint32(dateDays) << 2 | 2) + u16(0) + u32(250 << 2 | 3)
                         + u16(1));
    b.record(0x0201, cellHeader(4, 2, 4));
    return b.stream;
}

// No dimension record here, so the size comes from the cells: last row 1 and last column 3. The
// blanks fill A2:C2, and D2 is the second shared string. C1 is written after row 2 and names cell
// format 99, though only five exist, so the reader has to cope with both.
QByteArray zweiteRecords()
{
    Biff b;
    b.record(0x00BE, u16(1) + u16(0) + u16(0) + u16(0) + u16(0) + u16(2));
    b.record(0x00FD, cellHeader(1, 3, 0) + u32(1));
    b.record(0x0203, cellHeader(0, 2, 99) + f64(7.25));  // no such XF
    return b.stream;
}

// The whole stream of the workbook. The cell formats are listed in the same order as in makeXlsx,
// so one index means the same in both files. The parameters let damagedFiles make a stream of an
// older version, an encrypted one or one with a false count of strings out of otherwise good data.
QByteArray xlsStream(quint16 version = 0x0600, bool encrypted = false, quint32 unique = 2)
{
    return workbookStream({{164, QStringLiteral("DD.MM.YYYY")}}, {0, 14, 164, 20, 22}, sstRecord(unique),
                          {{QStringLiteral("Daten"), datenRecords()}, {QStringLiteral("Zweite"), zweiteRecords()}},
                          version, encrypted);
}

void makeXls(const QString& path, const QByteArray& stream = xlsStream(),
             const QString& streamName = QStringLiteral("Workbook"))
{
    // The stream name is a parameter because damagedFiles also stores the same stream under
    // "Book", which must not be read.
    QVERIFY(writeTestFile(path, CompoundFile::build(streamName, stream)));
}

// A QVariant's type and value, for messages.
QString describe(const QVariant& v)
{
    // Messages need more than toString(): an invalid value and an empty text would both print as
    // nothing, and a null time would as well. A date-time is shown with its zone, since values of
    // the same day can differ in that alone.
    if (!v.isValid())
        return QStringLiteral("invalid");
    QString text = v.toString();
    if (v.userType() == QMetaType::QTime && v.toTime().isNull())
        text = QStringLiteral("null");
    if (v.userType() == QMetaType::QDateTime)
        text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm t"));
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), text);
}

// The midnight is a local one in whatever time zone holds at the moment of the call, like the
// dates the readers return.
QVariant localDay(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
}

// The number in the workbook of the codes of formatKinds that the
// spreadsheet programs write.
constexpr double writtenValue = 40000.5;

} // namespace

// Qt Test runs the slots in the order they are declared, each _data function before its test.
// formatKinds_data fills writtenCodes, and formatKinds then asks for the conversions, so one run
// of LibreOffice includes the list of codes. When only a LibreOffice test is run, the list is
// empty and that workbook is left out.
class TestExcelReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void factoryByContent_data();
    void factoryByContent();
    void factoryRefusesOtherFiles_data();
    void factoryRefusesOtherFiles();
    void sheetsAndCounts();
    void cells_data();
    void cells();
    void datesWestOfUtc();
    void datesInTheZone_data();
    void datesInTheZone();
    void formatKinds_data();
    void formatKinds();
    void sameWorkbookInBothFormats_data();
    void sameWorkbookInBothFormats();
    void nextCellMeetsTheCells();
    void recordsSplitAtEveryCharacter_data();
    void recordsSplitAtEveryCharacter();
    void repeatedNumberFormat_data();
    void repeatedNumberFormat();
    void stringTableAgainstList();
    void closedReader_data();
    void closedReader();
    void smallStreamInMiniStream_data();
    void smallStreamInMiniStream();
    void damagedFiles_data();
    void damagedFiles();
    void oversizedZipEntry();
    void refusedWorkbooks_data();
    void refusedWorkbooks();
    void countsCoverTheData_data();
    void countsCoverTheData();
    void libreOfficeConversion();
    void libreOfficeDateSystem();
    void fileClosedOnceOpened();

private:
    // Both paths are set and their files written once, in initTestCase. The tests share the files,
    // so they open or copy them but must not change them.
    QString xlsxPath;
    QString xlsPath;
    // The codes of formatKinds written by the spreadsheet programs, in the
    // rows of their workbooks.
    QStringList writtenCodes;
    // The xlsx files LibreOffice converts into xls, and their conversions:
    // all in one run of it, as each start takes seconds.
    struct Conversions {
        QString fixture;     // of xlsxPath
        QString dateSystem;  // of a workbook of the 1904 date system
        QString codesBook;   // the codes in dispute as openpyxl writes them
        QString codes;       // of codesBook
    };
    const Conversions& libreOfficeConversions();
    // Filled on the first call of libreOfficeConversions, even if the conversion fails. The paths
    // then stay empty, and later tests fail on them without starting LibreOffice again.
    std::optional<Conversions> conversions;
};

void TestExcelReader::initTestCase()
{
    xlsxPath = tempFilePath("daten.xlsx");
    xlsPath = tempFilePath("daten.xls");
    makeXlsx(xlsxPath);
    makeXls(xlsPath);
}

// Suffix and content disagree in several rows on purpose: the kind of reader has to follow from
// the bytes of the file, and a user's renamed workbook must still open.
void TestExcelReader::factoryByContent_data()
{
    QTest::addColumn<bool>("xls");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << false << "xlsx";
    QTest::newRow("xls") << true << "xls";
    QTest::newRow("xls named .xlsx") << true << "xlsx";
    QTest::newRow("xlsx named .xls") << false << "xls";
    QTest::newRow("xlsx without suffix") << false << "";
}

void TestExcelReader::factoryByContent()
{
    QFETCH(bool, xls);
    QFETCH(QString, suffix);
    const QString path = tempFilePath(QStringLiteral("renamed.") + suffix);
    // QFile::copy does not overwrite, and two rows use the same suffix, so the copy of an earlier
    // row has to go first.
    QFile::remove(path);
    QVERIFY(QFile::copy(xls ? xlsPath : xlsxPath, path));
    // An expected message that does not come fails the test. This therefore also checks that the
    // factory tries xlsx first and turns to xls only afterwards.
    if (xls)
        QTest::ignoreMessage(QtDebugMsg, "not an Xlsx file, trying Xls...");
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(path));
    QVERIFY(reader);
    // The sheet names are the same in both files, so only the class of the reader shows which
    // format was recognised.
    QCOMPARE(dynamic_cast<XlsReader*>(reader.get()) != nullptr, xls);
    QCOMPARE(reader->sheetNames(), QStringList({"Daten", "Zweite"}));
}

void TestExcelReader::factoryRefusesOtherFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("Name;Verein\nA;B\n") << true;
    QTest::newRow("empty") << QByteArray() << true;
}

void TestExcelReader::factoryRefusesOtherFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    const QString path = tempFilePath("other.xls");
    QFile::remove(path);
    // A missing file is expected to give no reader, but no messages are demanded for it. An
    // existing file of another kind has to pass through both attempts and log each of them; the
    // path in the last message is matched only roughly, as its directory varies.
    if (exists) {
        QVERIFY(writeTestFile(path, content));
        QTest::ignoreMessage(QtDebugMsg, "not an Xlsx file, trying Xls...");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("other.*\\.xls\" neither Xlsx nor XLS"));
    }
    QVERIFY(!ExcelReader::create(path));
}

// The two readers count differently, and callers have to know it. The xlsx reader answers the last
// row and column counted from 1, plus 1; the xls reader answers the last index counted from 0. For
// A1:C5 that is 6 and 4 against 4 and 2. They also differ after opening: xlsx has the active sheet
// selected, xls none.
void TestExcelReader::sheetsAndCounts()
{
    XlsxReader xlsx;
    QVERIFY(xlsx.open(xlsxPath));
    QCOMPARE(xlsx.sheetCount(), 2);
    QCOMPARE(xlsx.sheetNames(), QStringList({"Daten", "Zweite"}));
    QCOMPARE(xlsx.currentSheetName(), QString("Zweite"));  // the active one
    QCOMPARE(xlsx.rowCount(), 3);                            // from the cells: D2
    // Column D is the fourth, so the count is 4 + 1 = 5.
    QCOMPARE(xlsx.columnCount(), 5);
    QCOMPARE(xlsx.cell(1, 3), QVariant(QString("Müllerić")));
    QVERIFY(xlsx.selectSheet(0));
    QCOMPARE(xlsx.rowCount(), 6);  // A1:C5: last row and column (from 1) + 1
    QCOMPARE(xlsx.columnCount(), 4);
    // Names are compared with their case; "daten" does not find "Daten".
    QVERIFY(!xlsx.selectSheet("daten"));
    QVERIFY(xlsx.selectSheet("Zweite"));
    QVERIFY(!xlsx.selectSheet(2));
    QVERIFY(!xlsx.selectSheet(-1));

    XlsReader xls;
    QVERIFY(xls.open(xlsPath));
    QCOMPARE(xls.sheetCount(), 2);
    QCOMPARE(xls.sheetNames(), QStringList({"Daten", "Zweite"}));
    QCOMPARE(xls.currentSheetName(), QString());
    // Until a sheet is selected, the xls reader answers -1 for the counts, an empty name and
    // invalid cells. It does not fall back on the first sheet.
    QCOMPARE(xls.rowCount(), -1);
    QVERIFY(!xls.cell(0, 0).isValid());
    QVERIFY(!xls.selectSheet("daten"));  // exact names only
    QVERIFY(xls.selectSheet("Daten"));
    QCOMPARE(xls.currentSheetName(), QString("Daten"));
    QCOMPARE(xls.rowCount(), 4);  // last indexes of A1:C5
    QCOMPARE(xls.columnCount(), 2);
    QVERIFY(xls.selectSheet(1));
    // The sheet has no dimension record. Row 1 and column 3 come from D2, the cell farthest down
    // and to the right.
    QCOMPARE(xls.rowCount(), 1);
    QCOMPARE(xls.columnCount(), 3);
    QCOMPARE(xls.cell(1, 1), QVariant(QString("")));  // MULBLANK
    QCOMPARE(xls.cell(1, 3), QVariant(QString("Müllerić")));
    // The cell's format index 99 does not exist. The reader has to warn and still give the number
    // as it is, not drop the cell.
    QTest::ignoreMessage(QtWarningMsg, "XF not found!");
    QCOMPARE(xls.cell(0, 2), QVariant(7.25));
    QVERIFY(!xls.selectSheet(2));
}

// Each row states what either reader answers for one position of "Daten", counted from 0. Where
// the two formats hold the same thing the expected values are equal; the rows with different ones
// record what each reader answers for a formula without a cached value and for a blank.
void TestExcelReader::cells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("xlsx");
    QTest::addColumn<QVariant>("xls");

    QTest::newRow("shared string") << 0 << 0 << QVariant("Name") << QVariant("Name");
    QTest::newRow("inline string or label") << 0 << 1 << QVariant("Inline") << QVariant("Inline");
    QTest::newRow("number") << 0 << 2 << QVariant(42.5) << QVariant(42.5);
    QTest::newRow("boolean") << 1 << 0 << QVariant(true) << QVariant(true);
    QTest::newRow("built-in date format") << 1 << 1 << localDay(2024, 3, 15) << localDay(2024, 3, 15);
    // 2019 in a date format is read as the year and gives 1 January 2019. Taken as a count of days
    // it would be 11 July 1905.
    QTest::newRow("year in a date format") << 1 << 2 << QVariant(QDate(2019, 1, 1)) << QVariant(QDate(2019, 1, 1));
    // For 0.5 in a time format both readers answer a null QTime, not noon. The type is what marks
    // the cell as a time.
    QTest::newRow("time format") << 2 << 0 << QVariant(QTime()) << QVariant(QTime());
    QTest::newRow("formula with text result") << 2 << 1 << QVariant("Verein") << QVariant("Verein");
    QTest::newRow("formula with number, general format") << 2 << 2 << QVariant(3.0) << QVariant(3.0);
    QTest::newRow("formula with boolean result") << 3 << 0 << QVariant(true) << QVariant(true);
    // Without a cached value the xlsx reader answers the formula itself with "=" before it. The
    // xls cell has a cached result that is an empty text, and so gives that text.
    QTest::newRow("formula without cached value / empty text") << 3 << 1 << QVariant("=SUM(C1:C3)")
                                                               << QVariant(QString(""));
    QTest::newRow("formula with error") << 3 << 2 << QVariant() << QVariant();
    QTest::newRow("custom date format") << 4 << 0 << localDay(2024, 3, 15) << localDay(2024, 3, 15);
    QTest::newRow("decimal") << 4 << 1 << QVariant(2.5) << QVariant(2.5);
    // A formatted blank cell is invalid in xlsx but an empty text in xls. Code that tells empty
    // from missing by isValid() gets different answers from the two readers.
    QTest::newRow("blank") << 4 << 2 << QVariant() << QVariant(QString(""));
    QTest::newRow("outside the used cells") << 5 << 0 << QVariant() << QVariant();
    QTest::newRow("negative position") << -1 << 0 << QVariant() << QVariant();
}

void TestExcelReader::cells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, xlsx);
    QFETCH(QVariant, xls);
    XlsxReader xlsxReader;
    QVERIFY(xlsxReader.open(xlsxPath));
    QVERIFY(xlsxReader.selectSheet("Daten"));
    XlsReader xlsReader;
    QVERIFY(xlsReader.open(xlsPath));
    QVERIFY(xlsReader.selectSheet("Daten"));
    // Each reader is paired with its own expected value, so one loop compares both.
    for (auto reader : {std::make_pair(static_cast<ExcelReader*>(&xlsxReader), xlsx),
                        std::make_pair(static_cast<ExcelReader*>(&xlsReader), xls)}) {
        const QVariant got = reader.first->cell(row, column);
        const QVariant& expected = reader.second;
        // The type is compared as well because the == of QVariant may convert between types: a
        // number and a text of the same digits could pass as equal.
        QVERIFY2(got.userType() == expected.userType() && got == expected,
                 qPrintable(describe(got) + " != " + describe(expected)));
    }
}

// New York was four hours behind UTC on 15 March 2024. A midnight taken as UTC would be 20:00 on
// 14 March there, and the date would be a day early. The values are read inside the zone and only
// their dates are compared afterwards.
void TestExcelReader::datesWestOfUtc()
{
    QVariant dates[5];
    {
        const TimeZoneScope scope("America/New_York");
        XlsxReader xlsx;
        QVERIFY(xlsx.open(xlsxPath));
        QVERIFY(xlsx.selectSheet(0));
        XlsReader xls;
        QVERIFY(xls.open(xlsPath));
        QVERIFY(xls.selectSheet(0));
        dates[0] = xlsx.cell(1, 1);
        dates[1] = xlsx.cell(4, 0);
        dates[2] = xls.cell(1, 1);
        dates[3] = xls.cell(4, 0);
        // The fraction 0.75 stands for 18:00. The date must stay 15 March and not be rounded up to
        // the 16th.
        dates[4] = ExcelReader::numberToDate(dateDays + 0.75);
    }
    for (const QVariant& date : dates)
        QCOMPARE(date.toDateTime().date(), QDate(2024, 3, 15));
}

void TestExcelReader::datesInTheZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("change");
    QTest::newRow("UTC") << QByteArray("UTC") << QDate(2024, 3, 31);
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << QDate(2024, 3, 31);
    QTest::newRow("New York") << QByteArray("America/New_York") << QDate(2023, 11, 5);
    // Lord Howe moves its clocks by half an hour and not by a full one, so code that assumes whole
    // hours fails here.
    QTest::newRow("Lord Howe") << QByteArray("Australia/Lord_Howe") << QDate(2024, 4, 7);
    // The clocks went forward at midnight: that day has no midnight.
    QTest::newRow("Sao Paulo") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4);
}

// Every date cell is the date-time Qt gives the day's midnight in the
// zone, also around a change of time and before 1970.
void TestExcelReader::datesInTheZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, change);
    const TimeZoneScope scope(zone);
    // The fixed days lie on both sides of 1 January 1970, where a count of seconds or milliseconds
    // changes its sign and rounding towards zero would shift the day.
    QList<QDate> days{QDate(1955, 8, 1), QDate(1969, 12, 31), QDate(1970, 1, 1), QDate(1970, 1, 2)};
    // 81 days around the change, and 81 more about half a year later. For Berlin the second group
    // also holds the change back: 27 October 2024 is 210 days after 31 March, reached with d = 30.
    // With the four fixed days, the sheet has 166 rows.
    for (int d = -40; d <= 40; ++d)
        days << change.addDays(d) << change.addDays(180 + d);
    const QString path = tempFilePath(QStringLiteral("dates.xlsx"));
    {
        // The file is written inside the same zone, so the writer's conversion to a day number is
        // tested along with the reader's. The block ends the writer before the file is read.
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet(QStringLiteral("Daten")));
        for (int r = 0; r < days.size(); ++r)
            QVERIFY(writer.write(r, 0, days.at(r)));
        QVERIFY(writer.save(path));
    }
    XlsxReader reader;
    QVERIFY(reader.open(path));
    QVERIFY(reader.selectSheet(0));
    for (int r = 0; r < days.size(); ++r) {
        const QVariant cell = reader.cell(r, 0);
        QCOMPARE(cell.userType(), int(QMetaType::QDateTime));
        const QDateTime got = cell.toDateTime();
        // Qt's own answer for that midnight is the reference. On a day without a midnight no fixed
        // time would be right, so validity, date and time are compared with what Qt makes of it.
        const QDateTime expected(days.at(r), QTime(0, 0), Qt::LocalTime);
        QCOMPARE(got.isValid(), expected.isValid());
        QCOMPARE(got.date(), expected.date());
        QCOMPARE(got.time(), expected.time());
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
        // Two date-times can show the same date and time and still mean different moments.
        // Daylight time and offset are compared on their own, so that a wrong side of the clock
        // change is seen and named.
        QCOMPARE(got.isDaylightTime(), expected.isDaylightTime());
        QCOMPARE(got.offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(got, expected);
    }
}

// One classification of a number format for both readers: letters in any
// case. The codes in dispute are also written by the spreadsheet programs
// (openpyxl as the code is given, LibreOffice as it reads and writes that
// code again), and those workbooks read as the code shows the number.
void TestExcelReader::formatKinds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    // The list is built anew each time, because the position of a code in it is also the row of
    // that code in the written workbooks.
    writtenCodes.clear();
    // Adds a row of the test and puts its code on the list for the spreadsheet programs. Rows made
    // with newRow directly are checked by the classification alone.
    const auto written = [this](const char* name, const QString& code, ExcelReader::FormatKind kind) {
        writtenCodes << code;
        QTest::newRow(name) << 164 << code << int(kind);
    };
    // The built-in formats are given by their number with an empty code, so the number alone has
    // to decide.
    QTest::newRow("general") << 0 << "" << int(ExcelReader::PlainNumber);
    QTest::newRow("built-in date") << 14 << "" << int(ExcelReader::DateFormat);
    QTest::newRow("built-in time") << 20 << "" << int(ExcelReader::TimeFormat);
    QTest::newRow("date and time") << 22 << "" << int(ExcelReader::DateTimeFormat);
    QTest::newRow("capitals") << 164 << "DD.MM.YYYY" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("small letters") << 164 << "yyyy-mm-dd" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("escaped separators") << 164 << "dd\\.mm\\.yyyy" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("minutes") << 165 << "hh:mm" << int(ExcelReader::PlainNumber);
    // Letters within quotes are text to be shown. These would make a date of the number if the
    // quotes were not skipped.
    QTest::newRow("quoted letters") << 166 << "0\"dd\"" << int(ExcelReader::PlainNumber);
    QTest::newRow("month name") << 167 << "[$-407]mmmm" << int(ExcelReader::CustomDateFormat);
    // Elapsed hours, minutes and seconds are no dates, whatever follows.
    QTest::newRow("elapsed hours") << 164 << "[h]:mm" << int(ExcelReader::PlainNumber);
    QTest::newRow("elapsed hours with seconds") << 164 << "[HH]:MM:SS" << int(ExcelReader::PlainNumber);
    QTest::newRow("elapsed minutes") << 164 << "[mm]:ss" << int(ExcelReader::PlainNumber);
    QTest::newRow("elapsed minutes alone") << 164 << "[m]" << int(ExcelReader::PlainNumber);
    QTest::newRow("elapsed seconds") << 164 << "[s]" << int(ExcelReader::PlainNumber);
    QTest::newRow("minutes before seconds") << 164 << "mm:ss.0" << int(ExcelReader::PlainNumber);
    QTest::newRow("time with AM/PM") << 164 << "h:mm AM/PM" << int(ExcelReader::PlainNumber);
    QTest::newRow("time with A/P") << 164 << "hh:mm a/p" << int(ExcelReader::PlainNumber);
    // The letters of the colour include an M, which must not be taken for a month; the whole
    // bracket is skipped.
    QTest::newRow("a colour is no elapsed time") << 164 << "[Magenta]0.00" << int(ExcelReader::PlainNumber);
    // An underscore and an asterisk each take the next character with them, as the width of a
    // space or as a filler. The "d" after either is therefore no day.
    QTest::newRow("fill and spacing characters") << 164 << "_-* #,##0_d;*d0" << int(ExcelReader::PlainNumber);
    QTest::newRow("general format") << 164 << "General" << int(ExcelReader::PlainNumber);
    QTest::newRow("general format in German") << 164 << "Standard" << int(ExcelReader::PlainNumber);
    // A single day or year letter is a date; an "m" beside neither hours
    // nor seconds a month.
    QTest::newRow("single letters") << 164 << "d/m/y" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("day and month") << 164 << "d.m." << int(ExcelReader::CustomDateFormat);
    QTest::newRow("month and day") << 164 << "m/d" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("month alone") << 164 << "M" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("year alone") << 164 << "Y" << int(ExcelReader::CustomDateFormat);
    // An "m" counts as minutes after hours or before seconds. Here it stands before the hours, and
    // in the next row a semicolon separates the two, so both are months.
    QTest::newRow("month before hours") << 164 << "m h" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("month in a section of its own") << 164 << "h;m" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("date and time") << 164 << "d.m.yy h:mm" << int(ExcelReader::CustomDateFormat);
    // The built-in dates of East Asian languages; one whose code the
    // workbook states is read as the code says.
    QTest::newRow("built-in date 27") << 27 << "" << int(ExcelReader::DateFormat);
    QTest::newRow("built-in date 31") << 31 << "" << int(ExcelReader::DateFormat);
    QTest::newRow("built-in date 36") << 36 << "" << int(ExcelReader::DateFormat);
    QTest::newRow("built-in date 50") << 50 << "" << int(ExcelReader::DateFormat);
    QTest::newRow("built-in date 58") << 58 << "" << int(ExcelReader::DateFormat);
    QTest::newRow("built-in 37, a number") << 37 << "" << int(ExcelReader::PlainNumber);
    QTest::newRow("built-in 49, text") << 49 << "" << int(ExcelReader::PlainNumber);
    QTest::newRow("built-in 59, a number") << 59 << "" << int(ExcelReader::PlainNumber);
    // The number 32 belongs to the built-in dates, but the code stated for it shows hours and
    // minutes, and the stated code wins.
    QTest::newRow("built-in 32 stated as a time") << 32 << "h\"時\"mm\"分\"" << int(ExcelReader::PlainNumber);
    // Minutes, seconds and tenths are a time, built in or stated.
    QTest::newRow("built-in 47, minutes and seconds") << 47 << "" << int(ExcelReader::TimeFormat);
    // The same code under 164 is a plain number, as the row "minutes before seconds" expects.
    // Under 47 the format stays a time even when the workbook states the code.
    QTest::newRow("built-in 47 stated") << 47 << "mm:ss.0" << int(ExcelReader::TimeFormat);
    QTest::newRow("built-in 48, a number") << 48 << "" << int(ExcelReader::PlainNumber);
    // Years of an era or of the Buddhist calendar, and the system's long
    // date, each alone.
    written("era year", "e", ExcelReader::CustomDateFormat);
    written("era year of two digits", "ee", ExcelReader::CustomDateFormat);
    QTest::newRow("era year in capitals") << 164 << "E" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("Buddhist year") << 164 << "bbbb" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("Buddhist year of two digits") << 164 << "bb" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("system long date") << 164 << "[$-F800]" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("system long date of a calendar") << 164 << "[$-1F800]" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("system long date after a currency") << 164 << "[$€-F800]" << int(ExcelReader::CustomDateFormat);
    // Neither is the system's time, a locale, an exponent or a colour.
    QTest::newRow("system time") << 164 << "[$-F400]" << int(ExcelReader::PlainNumber);
    QTest::newRow("German locale alone") << 164 << "[$-407]0.00" << int(ExcelReader::PlainNumber);
    QTest::newRow("exponent") << 164 << "0.00E+00" << int(ExcelReader::PlainNumber);
    QTest::newRow("exponent in small letters") << 164 << "##0.0e-0" << int(ExcelReader::PlainNumber);
    QTest::newRow("colour blue") << 164 << "[Blue]0" << int(ExcelReader::PlainNumber);
    QTest::newRow("quoted e and b") << 164 << "0\" eb\"" << int(ExcelReader::PlainNumber);
    // A section of digit places shows a number: the letters before and
    // after them are its units and its exponent, whatever stands between.
    written("exponent after a blank", "0.00 E+00", ExcelReader::PlainNumber);
    written("exponent after an escaped blank", "0.00\\ E+00", ExcelReader::PlainNumber);
    written("exponent after a spacing", "0.00_)E+00", ExcelReader::PlainNumber);
    written("exponent after a percent", "0%E+0", ExcelReader::PlainNumber);
    written("exponent of a fraction", "# ?/?E+0", ExcelReader::PlainNumber);
    written("unit after the number", "#,##0.00 EUR", ExcelReader::PlainNumber);
    written("unit word after the number", "0.00 Punkte", ExcelReader::PlainNumber);
    written("unit of a Buddhist year's letter", "0.00 B", ExcelReader::PlainNumber);
    written("unit before the number", "EUR 0.00", ExcelReader::PlainNumber);
    written("units in both sections", "[Red]0.00 EUR;[Blue]-0.00 EUR", ExcelReader::PlainNumber);
    // Date letters alone do not decide: a digit place in the same section makes it a number, so
    // the year letters beside the 0 do not count.
    written("digits beside a year", "yyyy 0", ExcelReader::PlainNumber);
    written("day after the number", "0 d", ExcelReader::PlainNumber);
    QTest::newRow("escaped unit") << 164 << "0\\ \\P\\u\\n\\k\\t\\e" << int(ExcelReader::PlainNumber);
    QTest::newRow("escaped letters of a date") << 164 << "\\d\\a\\y" << int(ExcelReader::PlainNumber);
    QTest::newRow("currency of a locale before") << 164 << "[$EUR-407] #,##0.00" << int(ExcelReader::PlainNumber);
    QTest::newRow("currency of a locale after") << 164 << "#,##0.00 [$EUR]" << int(ExcelReader::PlainNumber);
    // A section of text shows no number; a date in another section shows
    // a date.
    written("date letters in the text section", "0;-0;0;@ d", ExcelReader::PlainNumber);
    written("date with a text section", "dd.mm.yyyy;@", ExcelReader::CustomDateFormat);
    written("date and a quoted unit", "yyyy\" Punkte\"", ExcelReader::CustomDateFormat);
    // Fractions of seconds are no digit places of a number.
    QTest::newRow("date and time to hundredths") << 164 << "dd.mm.yyyy hh:mm:ss.00"
                                                 << int(ExcelReader::CustomDateFormat);
    QTest::newRow("elapsed seconds to tenths") << 164 << "[ss].0" << int(ExcelReader::PlainNumber);
    // The zeros after the point count as digit places here, because they follow a day. After
    // seconds, as in the two rows before, they are fractions of the time.
    QTest::newRow("digits after a point after a day") << 164 << "dd.00" << int(ExcelReader::PlainNumber);
    // Era and Buddhist years and the system's long date among date codes.
    QTest::newRow("era year among date codes") << 164 << "[$-411]ge.m.d" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("Buddhist year among date codes")
        << 164 << "[$-D07041E]dd/mm/bbbb" << int(ExcelReader::CustomDateFormat);
    QTest::newRow("system long date among date codes")
        << 164 << "[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy" << int(ExcelReader::CustomDateFormat);
}

void TestExcelReader::formatKinds()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(int, kind);
    // The classification is checked first and needs no other program. What follows is only for the
    // codes the spreadsheet programs have written.
    QCOMPARE(int(ExcelReader::formatKind(id, code)), kind);
    if (!writtenCodes.contains(code))
        return;
    // Both programs are needed: openpyxl writes the workbook of the codes, and LibreOffice
    // converts that one into xls.
    REQUIRE_ORACLE(Oracle::haveOpenpyxl() && Oracle::haveLibreOffice(), "openpyxl or LibreOffice");
    // The workbooks of all codes in dispute, written once.
    const QStringList books{libreOfficeConversions().codesBook, libreOfficeConversions().codes};
    QVERIFY(!books.at(1).isEmpty());
    // A plain format leaves 40000.5 as it is. In a date format the reader answers midnight of 6
    // July 2009, so the half day is dropped.
    const QVariant expected = kind == ExcelReader::PlainNumber ? QVariant(writtenValue) : localDay(2009, 7, 6);
    // Each code has its own row in column A, in the order of the list, and its index is the row
    // for both readers.
    const int row = writtenCodes.indexOf(code);
    XlsxReader xlsx;
    QVERIFY(xlsx.open(books.at(0)));
    QVERIFY(xlsx.selectSheet(0));
    // The descriptions are compared instead of the values: they hold type and value, and a failure
    // then shows both in readable form.
    QCOMPARE(describe(xlsx.cell(row, 0)), describe(expected));
    XlsReader xls;
    QVERIFY(xls.open(books.at(1)));
    QVERIFY(xls.selectSheet(0));
    QCOMPARE(describe(xls.cell(row, 0)), describe(expected));
}

namespace {

// A workbook of the number in A1 in the cell format of that number format
// (a custom code under id 164), and below it rows of 256 blank cells in that
// format, saved as xlsx and as xls.
QStringList sameWorkbook(int format, const QString& code, bool date1904, double value, int blankRows = 0)
{
    QMap<int, QString> custom;
    // Only a code of its own needs an entry under 164. A built-in format is passed by its number
    // and has an empty code.
    if (!code.isEmpty())
        custom.insert(164, code);
    const QString xlsx = tempFilePath(QStringLiteral("same.xlsx"));
    // 17 significant digits bring every double back exactly, so the xlsx text and the 8 bytes in
    // the xls file hold the same value.
    QString rows = QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>%1</v></c></row>").arg(value, 0, 'g', 17);
    // The blank cells have no reference, so their columns follow from their order: 256 of them
    // fill columns 0 to 255, as wide as a row of an xls sheet.
    const QString blanks = QStringLiteral("<c s=\"1\"/>").repeated(256);
    for (int row = 1; row <= blankRows; ++row)
        rows += QStringLiteral("<row r=\"%1\">").arg(row + 1) + blanks + QStringLiteral("</row>");
    const XlsxSheet sheet{QStringLiteral("S"), QString(), rows, QByteArray()};
    if (!writeXlsx(xlsx, {sheet}, {}, {0, format}, custom, 0, {}, date1904))
        return {};
    Biff globals;
    // The record with the value 1 tells the reader to count days from 1904. Without it the count
    // starts at 1899-12-30, so the record is left out for the usual workbooks.
    if (date1904)
        globals.record(0x0022, u16(1));
    Biff cells;
    cells.record(0x0203, cellHeader(0, 0, 1) + f64(value));
    // One record for each row: the row, the first column 0, 256 format indexes of two bytes each,
    // and the last column 255. The formats are the same for every row and are made once.
    const QByteArray formats = u16(1).repeated(256);
    for (int row = 1; row <= blankRows; ++row)
        cells.record(0x00BE, u16(quint16(row)) + u16(0) + formats + u16(255));
    const QString xls = tempFilePath(QStringLiteral("same.xls"));
    if (!writeTestFile(xls, CompoundFile::build(QStringLiteral("Workbook"),
                                                workbookStream(custom, {0, format}, globals.stream,
                                                               {{QStringLiteral("S"), cells.stream}}))))
        return {};
    return {xlsx, xls};
}

} // namespace

// The same workbook as xlsx and as xls reads the same: date codes in any
// case, and days counted from 1904 where the workbook says so. Formatted
// blank cells are no cells of a value: past the bound of cells, both read.
void TestExcelReader::sameWorkbookInBothFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<double>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<int>("blankRows");  // of 256 formatted blank cells below A1
    const QVariant july2009 = localDay(2009, 7, 6);
    // The two starting points lie 1462 days apart, which takes 6 July 2009 to 7 July 2013.
    const QVariant july2013 = localDay(2013, 7, 7);  // the same count of days from 1904
    QTest::newRow("date code in small letters") << 164 << "dd.mm.yyyy" << false << 40000.0 << july2009 << 0;
    QTest::newRow("date code in capitals") << 164 << "DD.MM.YYYY" << false << 40000.0 << july2009 << 0;
    QTest::newRow("date code in small letters, 1904") << 164 << "dd.mm.yyyy" << true << 40000.0 << july2013 << 0;
    QTest::newRow("built-in date, 1904") << 14 << "" << true << 40000.0 << july2013 << 0;
    // A year in a date format is read as that year whichever day the workbook counts from, so 2019
    // is not moved by the 1904 system.
    QTest::newRow("year in a date code, 1904")
        << 164 << "dd.mm.yyyy" << true << 2019.0 << QVariant(QDate(2019, 1, 1)) << 0;
    QTest::newRow("month name in small letters") << 164 << "[$-407]mmmm" << false << 40000.0 << july2009 << 0;
    QTest::newRow("minutes in small letters") << 164 << "hh:mm" << false << 40000.0 << QVariant(40000.0) << 0;
    QTest::newRow("quoted letters") << 164 << "0\" dd\"" << false << 40000.0 << QVariant(40000.0) << 0;
    QTest::newRow("general format, 1904") << 0 << "" << true << 40000.0 << QVariant(40000.0) << 0;
    // "dd.mm.yyyy" has 10 characters, and the added letters bring the code to exactly
    // maxFormatCode. A code of that length still has to be read.
    QTest::newRow("date code of the most characters")
        << 164 << QStringLiteral("dd.mm.yyyy") + QString(ExcelReader::maxFormatCode - 10, QLatin1Char('y')) << false
        << 40000.0 << july2009 << 0;
    // Durations and dates as spreadsheet programs read their codes.
    QTest::newRow("elapsed hours") << 164 << "[h]:mm" << false << 1.5 << QVariant(1.5) << 0;
    QTest::newRow("elapsed minutes") << 164 << "[mm]:ss" << false << 1.5 << QVariant(1.5) << 0;
    QTest::newRow("elapsed seconds") << 164 << "[s]" << false << 1.5 << QVariant(1.5) << 0;
    QTest::newRow("single letters") << 164 << "d/m/y" << false << 40000.0 << july2009 << 0;
    QTest::newRow("day and month") << 164 << "d.m." << false << 40000.0 << july2009 << 0;
    QTest::newRow("month and day") << 164 << "m/d" << false << 40000.0 << july2009 << 0;
    QTest::newRow("built-in date 30") << 30 << "" << false << 40000.0 << july2009 << 0;
    QTest::newRow("built-in date 57") << 57 << "" << false << 40000.0 << july2009 << 0;
    // 0.0125 of a day is 18 minutes. As in the other time formats, both readers answer a null
    // QTime.
    QTest::newRow("built-in minutes and seconds 47") << 47 << "" << false << 0.0125 << QVariant(QTime()) << 0;
    QTest::newRow("era year alone") << 164 << "e" << false << 40000.0 << july2009 << 0;
    QTest::newRow("Buddhist year alone") << 164 << "bbbb" << false << 40000.0 << july2009 << 0;
    QTest::newRow("system long date alone") << 164 << "[$-F800]" << false << 40000.0 << july2009 << 0;
    QTest::newRow("exponent") << 164 << "0.00E+00" << false << 40000.0 << QVariant(40000.0) << 0;
    // The division drops at most 255 cells, and the 50 extra rows add 12800, so the blanks alone
    // exceed the bound. If readers counted them as cells, the workbook would be refused.
    const int pastTheCells = int(ReadBounds::maxCells / 256 + 50);
    QTest::newRow("formatted blank range past the bound of cells")
        << 164 << "dd.mm.yyyy" << false << 40000.0 << july2009 << pastTheCells;
}

void TestExcelReader::sameWorkbookInBothFormats()
{
    QFETCH(int, format);
    QFETCH(QString, code);
    QFETCH(bool, date1904);
    QFETCH(double, value);
    QFETCH(QVariant, expected);
    QFETCH(int, blankRows);
    const QStringList paths = sameWorkbook(format, code, date1904, value, blankRows);
    QCOMPARE(paths.size(), 2);
    // Only the second of the two paths is an xls file, so the message is expected once for the
    // whole loop.
    QTest::ignoreMessage(QtDebugMsg, "not an Xlsx file, trying Xls...");
    for (const QString& path : paths) {
        QString refusal;
        const std::unique_ptr<ExcelReader> reader(ExcelReader::create(path, &refusal));
        QVERIFY2(reader, qPrintable(refusal));
        QVERIFY(reader->selectSheet(0));
        const QVariant got = reader->cell(0, 0);
        QVERIFY2(got.userType() == expected.userType() && got == expected,
                 qPrintable(path + ": " + describe(got) + " != " + describe(expected)));
        // The blanks hold no text, and the walk of the cells meets A1 only.
        QVERIFY(reader->cell(blankRows, 255).toString().isEmpty());
        // nextCell takes the place to start from and changes it to the cell found. The walk begins
        // right after A1, so it would stop at any blank that was counted as a cell.
        int row = 0, column = 1;
        QVERIFY(!reader->nextCell(row, column));
    }
}

namespace {

// A random sparse sheet: numbers and texts (shared or the cell's own) at
// random places, some given twice (the last counts), formatted blank cells
// between them, and a dimension claimed far beyond them. Written as xlsx and
// as xls, the cells in random order for every other seed.
struct SparseSheet
{
    using Position = std::pair<int, int>;
    int rows = 0;  // of the range the cells lie in
    int columns = 0;
    // The key is row and then column, so going through the map gives the cells in the order the
    // walk must meet them. A position written twice keeps its last value.
    std::map<Position, QVariant> values;
    std::set<Position> blanks;
};

// The lengths asked for go from 0 to 20, so some texts are empty. Such a cell still holds a value,
// and the walk has to meet it. The letters include some beyond ASCII to test the characters of
// both formats.
QString randomText(std::mt19937& random, int length)
{
    static const QString letters = QStringLiteral("abcXYZäßé0123");
    QString text;
    for (int i = 0; i < length; ++i)
        text += letters[int(random() % unsigned(letters.size()))];
    return text;
}

// Column letters count without a zero, which is why 1 is subtracted before each step. Column 27
// starts with c = 28: 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A, and the name is AB.
QString cellName(int row, int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// Writes the sheet as xlsx and as xls; the paths, or none.
QStringList writeSparseSheet(std::mt19937& random, SparseSheet& sheet, int seed)
{
    sheet.rows = 1 + int(random() % 40);
    sheet.columns = 1 + int(random() % 30);
    struct Written
    {
        int row, column;
        QVariant value;  // invalid: a blank
        bool shared;
    };
    std::vector<Written> cells;
    QStringList strings;
    for (int row = 0; row < sheet.rows; ++row) {
        for (int column = 0; column < sheet.columns; ++column) {
            // Of 100 places about 80 stay empty, 8 become formatted blanks (12 to 19) and 12 hold
            // a value (below 12).
            const unsigned roll = random() % 100;
            if (roll >= 20)
                continue;
            if (roll >= 12) {
                sheet.blanks.insert({row, column});
                cells.push_back({row, column, QVariant(), false});
                continue;
            }
            // About one value in eight is written twice at its place. The second entry replaces
            // the first in the reference, so a reader that keeps the first one fails.
            const int times = random() % 8 == 0 ? 2 : 1;
            for (int t = 0; t < times; ++t) {
                QVariant value;
                if (random() % 2)
                    value = double(int(random() % 20001) - 10000) / 4;
                else
                    value = randomText(random, int(random() % 21));
                cells.push_back({row, column, value, random() % 2 == 0});
                sheet.values[{row, column}] = value;
            }
        }
    }
    // The cells of a position in the order given, all else in any order.
    if (seed % 2) {
        // The shuffled order decides only which position comes next; the cell taken is the first
        // of that position not yet used. If entries 4 and 5 are both at B2 and 5 comes up first, 4
        // is written then and 5 later, so the last value stays the last.
        std::vector<Written> shuffled;
        std::vector<size_t> order(cells.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        std::map<SparseSheet::Position, std::vector<size_t>> byPosition;
        for (size_t i = 0; i < cells.size(); ++i)
            byPosition[{cells[i].row, cells[i].column}].push_back(i);
        std::map<SparseSheet::Position, size_t> taken;
        for (const size_t i : order) {
            const SparseSheet::Position at{cells[i].row, cells[i].column};
            shuffled.push_back(cells[byPosition[at][taken[at]++]]);
        }
        cells = shuffled;
    }
    // The claimed range reaches 1000 rows further than the cells. The column stops at 255, the
    // last one an xls sheet has.
    const int claimedRow = sheet.rows + 1000;
    const int claimedColumn = std::min(sheet.columns + 50, 255);

    QString rows;
    Biff records;
    records.record(0x0200, u32(0) + u32(quint32(claimedRow + 1)) + u16(0) + u16(quint16(claimedColumn + 1)) + u16(0));
    for (size_t i = 0; i < cells.size(); ++i) {
        const Written& cell = cells[i];
        const QString r = cellName(cell.row, cell.column);
        QString xml;
        if (!cell.value.isValid()) {
            xml = QStringLiteral("<c r=\"%1\" s=\"1\"/>").arg(r);
            // Runs of blanks in a row, in order, as one MULBLANK record.
            size_t last = i;
            // The run goes on while the next entry is a blank in the same row and the next column.
            // Cells in shuffled order seldom meet this, so such sheets mostly have single blank
            // records.
            while (last + 1 < cells.size() && !cells[last + 1].value.isValid() && cells[last + 1].row == cell.row
                   && cells[last + 1].column == cells[last].column + 1)
                ++last;
            if (last == i) {
                records.record(0x0201, cellHeader(cell.row, cell.column, 1));
            } else {
                // The record holds the row, the first column, one format index for each blank and
                // the last column. The xlsx text gets one element for each of these blanks in the
                // same loop.
                QByteArray data = u16(quint16(cell.row)) + u16(quint16(cell.column));
                for (size_t k = i; k <= last; ++k) {
                    data += u16(1);
                    if (k > i)
                        xml += QStringLiteral("<c r=\"%1\" s=\"1\"/>").arg(cellName(cell.row, cells[k].column));
                }
                records.record(0x00BE, data + u16(quint16(cells[last].column)));
                // The blanks up to last are already written. Moving i there keeps the outer loop
                // from writing them again.
                i = last;
            }
        } else if (cell.value.userType() == QMetaType::Double) {
            xml = QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(r).arg(cell.value.toDouble(), 0, 'g', 17);
            records.record(0x0203, cellHeader(cell.row, cell.column, 0) + f64(cell.value.toDouble()));
        } else if (cell.shared) {
            // The index is the length of the list before the text is added. Equal texts get
            // entries of their own, so the table may hold duplicates.
            xml = QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(r).arg(strings.size());
            records.record(0x00FD, cellHeader(cell.row, cell.column, 0) + u32(quint32(strings.size())));
            strings << cell.value.toString();
        } else {
            xml = QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                      .arg(r, cell.value.toString().toHtmlEscaped());
            records.record(0x0204, cellHeader(cell.row, cell.column, 0) + longString(cell.value.toString()));
        }
        // Every cell or run of blanks gets a row element of its own. Row numbers therefore repeat,
        // and in shuffled sheets they also go backwards, and the reader has to accept both.
        rows += QStringLiteral("<row r=\"%1\">").arg(cell.row + 1) + xml + QStringLiteral("</row>");
    }
    const QString xlsx = tempFilePath(QStringLiteral("sparse.xlsx"));
    const XlsxSheet written{QStringLiteral("S"), QStringLiteral("A1:") + cellName(claimedRow, claimedColumn), rows,
                            QByteArray()};
    // The format list has two entries, both general, because the blanks refer to index 1.
    if (!writeXlsx(xlsx, {written}, strings, {0, 0}, {}))
        return {};
    QByteArray sst = u32(quint32(strings.size())) + u32(quint32(strings.size()));
    for (const QString& text : strings)
        sst += longString(text);
    Biff sstRecord;
    sstRecord.record(0x00FC, sst);
    const QString xls = tempFilePath(QStringLiteral("sparse.xls"));
    if (!writeTestFile(xls, CompoundFile::build(QStringLiteral("Workbook"),
                                                workbookStream({}, {0, 0}, sstRecord.stream,
                                                               {{QStringLiteral("S"), records.stream}}))))
        return {};
    return {xlsx, xls};
}

} // namespace

// The walk from cell to cell against the reference of a full walk of the
// range: from (0, 0) it meets every cell of a value once, in order, and no
// blank; from any place the first of them at or after it; and cell() answers
// each value where it is written, a blank's empty text where the format has
// one, and nothing elsewhere, however far the sheet claims to reach.
void TestExcelReader::nextCellMeetsTheCells()
{
    for (int seed = 0; seed < 300; ++seed) {
        // The seed fixes the sheet and the random starting places, so a failure named by its seed
        // can be repeated exactly.
        std::mt19937 random{unsigned(seed)};
        SparseSheet sheet;
        const QStringList paths = writeSparseSheet(random, sheet, seed);
        QCOMPARE(paths.size(), 2);
        std::vector<SparseSheet::Position> expected;
        for (const auto& value : sheet.values)
            expected.push_back(value.first);
        XlsxReader xlsx;
        XlsReader xls;
        QVERIFY(xlsx.open(paths[0]));
        QVERIFY(xls.open(paths[1]));
        for (ExcelReader* reader : {static_cast<ExcelReader*>(&xlsx), static_cast<ExcelReader*>(&xls)}) {
            const QString context = QStringLiteral("seed %1, %2").arg(seed).arg(reader == &xls ? "xls" : "xlsx");
            QVERIFY2(reader->selectSheet(0), qPrintable(context));
            std::vector<SparseSheet::Position> met;
            // The column is moved on by one after each cell, as nextCell also answers the cell at
            // its starting place. The limit on the count ends the loop one cell past the expected
            // ones if the walk should not advance.
            for (int row = 0, column = 0; reader->nextCell(row, column) && met.size() <= expected.size(); ++column)
                met.push_back({row, column});
            QVERIFY2(met == expected, qPrintable(context));
            // Two rows and columns beyond the range are asked as well. They lie within the claimed
            // dimension but hold nothing, and must be invalid in both formats.
            for (int row = 0; row < sheet.rows + 2; ++row) {
                for (int column = 0; column < sheet.columns + 2; ++column) {
                    const auto value = sheet.values.find({row, column});
                    QVariant wanted;
                    if (value != sheet.values.end())
                        wanted = value->second;
                    else if (reader == &xls && sheet.blanks.count({row, column}))
                        wanted = QString(QLatin1String(""));
                    const QVariant got = reader->cell(row, column);
                    QVERIFY2(got.userType() == wanted.userType() && got == wanted,
                             qPrintable(QStringLiteral("%1 at %2: %3 != %4")
                                            .arg(context, cellName(row, column), describe(got), describe(wanted))));
                }
            }
            for (int start = 0; start < 20; ++start) {
                // The starting places go from -2 to one past the range, so negative places and
                // places after the last cell both occur.
                int row = int(random() % unsigned(sheet.rows + 4)) - 2;
                int column = int(random() % unsigned(sheet.columns + 4)) - 2;
                // A negative row starts the walk at (0, 0) whatever the column is; in a valid row
                // a negative column counts as 0. The first expected cell not before that place is
                // the one nextCell has to find.
                const SparseSheet::Position from = row < 0 ? SparseSheet::Position(0, 0)
                                                           : SparseSheet::Position(row, std::max(column, 0));
                const auto first = std::lower_bound(expected.begin(), expected.end(), from);
                const bool found = reader->nextCell(row, column);
                QCOMPARE(found, first != expected.end());
                if (found)
                    QVERIFY2(SparseSheet::Position(row, column) == *first, qPrintable(context));
            }
        }
    }
}

namespace {

// A record of data in pieces: the first in the record itself, each other in
// a CONTINUE record of its own, and that many empty CONTINUE records after
// every piece.
QByteArray pieced(quint16 id, const QVector<QByteArray>& pieces, int empties)
{
    Biff b;
    for (int i = 0; i < pieces.size(); ++i) {
        // Only the first piece has the id of the record. The others follow under 0x003C and mean
        // something only as a continuation of it.
        b.record(i == 0 ? id : 0x003C, pieces[i]);
        for (int e = 0; e < empties; ++e)
            b.record(0x003C, QByteArray());
    }
    return b.stream;
}

// A string after the bytes before it, a piece for every character: its
// length and flags go with the first one, every other one gets a flag byte
// of its own. Characters of 16 bits when one needs them.
QVector<QByteArray> stringPieces(const QByteArray& before, const QString& text)
{
    // One character above 0xFF makes the whole string wide, like the "ć" (U+0107) in "Müllerić".
    // "Anna" and "ß" fit into one byte for each character.
    const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    const QByteArray flag(1, wide ? '\1' : '\0');
    const auto unit = [wide](QChar c) { return wide ? u16(c.unicode()) : QByteArray(1, char(c.unicode())); };
    // The first piece takes what stands before the string, the count of characters and the flags;
    // an empty text ends there. For "Anna" the pieces are the header with "A", and then a flag
    // byte with "n", "n" and "a" in turn.
    QVector<QByteArray> pieces{before + u16(quint16(text.size())) + flag};
    for (int i = 0; i < text.size(); ++i) {
        if (i == 0)
            pieces[0] += unit(text[0]);
        else
            pieces << flag + unit(text[i]);
    }
    return pieces;
}

} // namespace

// Records continued at every character, or at every byte where they hold
// no text, with empty CONTINUE records between the pieces or not, read as
// the same records whole: a number format, shared strings of 8 and 16 bits,
// a label and a row of numbers.
void TestExcelReader::recordsSplitAtEveryCharacter_data()
{
    QTest::addColumn<int>("empties");
    QTest::newRow("a CONTINUE record for each") << 0;
    QTest::newRow("an empty CONTINUE record after each") << 1;
    QTest::newRow("three empty CONTINUE records after each") << 3;
}

void TestExcelReader::recordsSplitAtEveryCharacter()
{
    QFETCH(int, empties);
    // The empty text tests a string without characters between others, and the one of 301
    // characters a count that needs both bytes of the length.
    const QStringList strings = {QStringLiteral("Anna"), QStringLiteral("Müllerić"), QString(),
                                 QString(300, QLatin1Char('x')) + QStringLiteral("y"), QStringLiteral("ß")};
    QVector<QByteArray> sst;
    // The two counts of the table stand before the first string only. Each later string starts at
    // the beginning of a CONTINUE record with its own length; no extra flag byte is due there,
    // because no characters are being continued.
    for (int i = 0; i < strings.size(); ++i)
        sst += stringPieces(i == 0 ? u32(quint32(strings.size())) + u32(quint32(strings.size())) : QByteArray(),
                            strings[i]);
    QByteArray globals = pieced(0x041E, stringPieces(u16(164), QStringLiteral("DD.MM.YYYY")), empties);
    globals += pieced(0x00FC, sst, empties);

    Biff cells;
    for (int i = 0; i < strings.size(); ++i)
        cells.record(0x00FD, cellHeader(i, 0, 0) + u32(quint32(i)));
    QByteArray records = cells.stream;
    records += pieced(0x0204, stringPieces(cellHeader(5, 0, 0), QStringLiteral("Label")), empties);
    records += pieced(0x0203, {cellHeader(6, 0, 1) + f64(40000)}, empties);
    // 66 bytes: row and first column, ten cells of a format index and a packed number, and the
    // last column. Each becomes a piece of its own, so even the two-byte and four-byte fields are
    // cut in the middle.
    QByteArray numbers = u16(7) + u16(0);
    for (int column = 0; column < 10; ++column)
        numbers += u16(0) + u32(quint32(column) << 2 | 2);
    numbers += u16(9);
    QVector<QByteArray> bytes;
    for (const char b : numbers)
        bytes << QByteArray(1, b);
    records += pieced(0x00BD, bytes, empties);

    const QString path = tempFilePath("split.xls");
    // The map of custom formats stays empty, as the split record in globals is the one that
    // defines format 164. The date expected from row 6 shows that it was put together again.
    QVERIFY(writeTestFile(path, CompoundFile::build(QStringLiteral("Workbook"),
                                                    workbookStream({}, {0, 164}, globals,
                                                                   {{QStringLiteral("S"), records}}))));
    XlsReader reader;
    QVERIFY(reader.open(path));
    QVERIFY(reader.selectSheet(0));
    for (int i = 0; i < strings.size(); ++i)
        QCOMPARE(reader.cell(i, 0), QVariant(strings[i]));
    QCOMPARE(reader.cell(5, 0), QVariant(QStringLiteral("Label")));
    QCOMPARE(reader.cell(6, 0), localDay(2009, 7, 6));
    for (int column = 0; column < 10; ++column)
        QCOMPARE(reader.cell(7, column), QVariant(double(column)));
}

// Of two FORMAT records of one id the last counts, as of two number formats
// of one id in an xlsx workbook.
void TestExcelReader::repeatedNumberFormat_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("a number, then a date") << "0.00" << "dd.mm.yyyy" << localDay(2009, 7, 6);
    QTest::newRow("a date, then a number") << "dd.mm.yyyy" << "0.00" << QVariant(40000.0);
}

void TestExcelReader::repeatedNumberFormat()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    Biff formats;
    formats.record(0x041E, u16(164) + longString(first));
    // Both records have the id 164, and the only dated cell refers to that id. Whichever code the
    // reader keeps decides whether 40000 is a date or a number.
    formats.record(0x041E, u16(164) + longString(last));
    Biff cells;
    cells.record(0x0203, cellHeader(0, 0, 1) + f64(40000));
    const QString xls = tempFilePath("repeated.xls");
    QVERIFY(writeTestFile(xls, CompoundFile::build(QStringLiteral("Workbook"),
                                                   workbookStream({}, {0, 164}, formats.stream,
                                                                  {{QStringLiteral("S"), cells.stream}}))));
    const QString styles =
        QStringLiteral("<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                       "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"%1\"/>"
                       "<numFmt numFmtId=\"164\" formatCode=\"%2\"/></numFmts>"
                       "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>")
            .arg(first, last);
    const QString xlsx = tempFilePath("repeated.xlsx");
    const XlsxSheet sheet{QStringLiteral("S"), QString(),
                          QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>40000</v></c></row>"), QByteArray()};
    // The styles part made here replaces the one writeXlsx would write, since a map of formats
    // cannot hold one id twice.
    QVERIFY(writeXlsx(xlsx, {sheet}, {}, {0}, {}, 0, {{QStringLiteral("xl/styles.xml"), styles.toUtf8()}}));
    QTest::ignoreMessage(QtDebugMsg, "not an Xlsx file, trying Xls...");
    for (const QString& path : {xlsx, xls}) {
        const std::unique_ptr<ExcelReader> reader(ExcelReader::create(path));
        QVERIFY(reader);
        QVERIFY(reader->selectSheet(0));
        QTEST(reader->cell(0, 0), "value");
    }
}

// The table of texts answers as a list of the same texts: short ones kept
// one after another, long ones apart and handed out shared.
void TestExcelReader::stringTableAgainstList()
{
    // The two halves of a surrogate pair are drawn separately, so texts may contain one without
    // the other. The table has to keep the 16-bit units as they are and not convert them.
    const QString letters = QStringLiteral("ab ÄßZ\u4e2d") + QChar(0xd83d) + QChar(0xde00);
    for (int seed = 0; seed < 200; ++seed) {
        std::mt19937 random{unsigned(seed)};
        StringTable table;
        QStringList list;
        qint64 characters = 0;
        const int count = int(random() % 300);
        for (int i = 0; i < count; ++i) {
            const unsigned kind = random() % 10;
            // Six of ten texts have 0 to 20 characters, three have 200 to 319 and one has 320 to
            // 600. The lengths lie on both sides of 320, beyond which a text is expected to be
            // handed out shared.
            const int length = kind < 6 ? int(random() % 21) : kind < 9 ? 200 + int(random() % 120)
                                                                       : 320 + int(random() % 281);
            QString text;
            for (int k = 0; k < length; ++k)
                text += letters[int(random() % unsigned(letters.size()))];
            // append answers the index of the new text, which is the length of the list before it
            // grows.
            QCOMPARE(table.append(text), list.size());
            list << text;
            characters += text.size();
            // A random earlier text is asked for while the table still grows, so that a text lost
            // or moved by a later append is noticed at once.
            const int asked = int(random() % unsigned(list.size()));
            QCOMPARE(table.at(asked), list[asked]);
        }
        // squeeze may change how the texts are stored but not what the table answers. Every other
        // seed leaves it out, and the checks below are the same for both.
        if (seed % 2)
            table.squeeze();
        QCOMPARE(table.count(), list.size());
        QCOMPARE(table.characters(), characters);
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(table.at(i), list[i]);
            QCOMPARE(table.length(i), list[i].size());
            // Two calls that answer the same address hand out one buffer; a copy made on each call
            // would have different ones.
            if (list[i].size() > 320)
                QCOMPARE(table.at(i).constData(), table.at(i).constData());
        }
        // Indexes outside the table are allowed and answer an empty text of length 0. With a count
        // of 0 this includes index 0.
        for (const int outside : {-1, count, count + 1}) {
            QVERIFY(table.at(outside).isEmpty());
            QCOMPARE(table.length(outside), 0);
        }
        table.clear();
        QCOMPARE(table.count(), 0);
        QCOMPARE(table.characters(), qint64(0));
    }
}

void TestExcelReader::closedReader_data()
{
    QTest::addColumn<bool>("xls");
    QTest::newRow("xlsx") << false;
    QTest::newRow("xls") << true;
}

void TestExcelReader::closedReader()
{
    QFETCH(bool, xls);
    std::unique_ptr<ExcelReader> reader(xls ? static_cast<ExcelReader*>(new XlsReader)
                                            : static_cast<ExcelReader*>(new XlsxReader));
    // Both formats give the same answers while closed: -1 for counts, empty names, no selection
    // and invalid cells. A check that fails inside returns from the lambda only, and the test goes
    // on to its next step.
    auto checkClosed = [&reader]() {
        QCOMPARE(reader->sheetCount(), -1);
        QVERIFY(reader->sheetNames().isEmpty());
        QVERIFY(reader->currentSheetName().isEmpty());
        QVERIFY(!reader->selectSheet(0));
        QVERIFY(!reader->selectSheet("Daten"));
        QCOMPARE(reader->rowCount(), -1);
        QCOMPARE(reader->columnCount(), -1);
        QVERIFY(!reader->cell(0, 0).isValid());
    };
    checkClosed();
    QVERIFY(reader->open(xls ? xlsPath : xlsxPath));
    QVERIFY(reader->selectSheet(0));
    reader->close();
    checkClosed();
    // A failed open leaves it closed as well.
    QVERIFY(!reader->open(xls ? xlsxPath : xlsPath));
    checkClosed();
}

namespace {

// A compound file whose small "Workbook" stream lives in the mini stream,
// its mini sectors placed there in the order given (sector i of the stream
// at mini sector place[i]), the chain after the last place going on to
// next; the header's cutoff as given.
QByteArray miniStreamFile(const QByteArray& stream, const std::vector<quint32>& place, quint32 next, quint32 cutoff)
{
    // Sectors: 0 FAT, 1 directory, 2 mini FAT, 3.. mini stream.
    const int miniSectors = int(place.size());
    // 64 bytes for each mini sector, rounded up to sectors of 512: 50 mini sectors are 3200 bytes
    // and take 7 sectors.
    const int miniStreamSectors = (miniSectors * 64 + 511) / 512;
    QByteArray file(512 * (4 + miniStreamSectors), '\0');
    auto put32 = [&file](int at, quint32 v) { file.replace(at, 4, u32(v)); };
    auto put16 = [&file](int at, quint16 v) { file.replace(at, 2, u16(v)); };
    file.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    // The fields of the header: version 3, the byte order mark, sectors of 2^9 = 512 bytes and
    // mini sectors of 2^6 = 64 bytes. Further on are the count of FAT sectors, the first directory
    // sector, the cutoff, and the start and count of the mini FAT.
    put16(24, 0x3E);
    put16(26, 3);
    put16(28, 0xFFFE);
    put16(30, 9);
    put16(32, 6);
    put32(44, 1);
    put32(48, 1);
    put32(56, cutoff);
    put32(60, 2);
    put32(64, 1);
    put32(68, 0xFFFFFFFE);
    // The header lists the sectors of the FAT in 109 places. Only the first is used and names
    // sector 0; the rest are marked as free.
    for (int i = 0; i < 109; ++i)
        put32(76 + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    // The header takes the first 512 bytes, so sector n starts at 512 * (n + 1): the FAT at 512,
    // the directory at 1024, the mini FAT at 1536 and the mini stream at 2048.
    const int fat = 512;
    for (int i = 0; i < 128; ++i)
        put32(fat + 4 * i, 0xFFFFFFFF);
    // Sector 0 is marked as a FAT sector. The directory and the mini FAT are one sector each, so
    // their chains end at once.
    put32(fat, 0xFFFFFFFD);
    put32(fat + 4, 0xFFFFFFFE);
    put32(fat + 8, 0xFFFFFFFE);
    // The mini stream itself is an ordinary chain of sectors 3, 4, 5 and so on. Only the order of
    // the mini sectors within it is varied by the test.
    for (int i = 0; i < miniStreamSectors; ++i)
        put32(fat + 4 * (3 + i), i + 1 < miniStreamSectors ? quint32(4 + i) : 0xFFFFFFFE);
    const int dir = 1024;
    auto entry = [&](int at, const QString& name, quint8 type, quint32 start, quint32 size) {
        for (int i = 0; i < name.size(); ++i)
            put16(at + 2 * i, name[i].unicode());
        // The length of the name is in bytes and includes the closing zero: "Workbook" has 2 * (8
        // + 1) = 18.
        put16(at + 64, quint16(2 * (name.size() + 1)));
        file[at + 66] = char(type);
        put32(at + 68, 0xFFFFFFFF);
        put32(at + 72, 0xFFFFFFFF);
        put32(at + 76, 0xFFFFFFFF);
        put32(at + 116, start);
        put32(at + 120, size);
    };
    // The root entry gives start and size of the mini stream in ordinary sectors. The start of
    // "Workbook" counts mini sectors, because a stream below the cutoff is looked up in the mini
    // FAT.
    entry(dir, QStringLiteral("Root Entry"), 5, 3, quint32(miniSectors * 64));
    entry(dir + 128, QStringLiteral("Workbook"), 2, place.front(), quint32(stream.size()));
    const int miniFat = 1536;
    for (int i = 0; i < 128; ++i)
        put32(miniFat + 4 * i, 0xFFFFFFFF);
    for (int i = 0; i < miniSectors; ++i) {
        // Each mini sector points to the place of the next piece, and the one written last points
        // to next. The 64 bytes of the piece go to the same place, so chain and content agree.
        put32(miniFat + 4 * int(place[size_t(i)]), i + 1 < miniSectors ? place[size_t(i) + 1] : next);
        const QByteArray piece = stream.mid(i * 64, 64);
        file.replace(2048 + int(place[size_t(i)]) * 64, piece.size(), piece);
    }
    return file;
}

} // namespace

// A compound file whose small "Workbook" stream lives in the mini stream is
// read whatever order its chain takes through the mini stream; the chain
// must end where the stream does, without a loop, and the header must give
// the cutoff the format fixes.
void TestExcelReader::smallStreamInMiniStream_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<quint32>("next");    // after the last sector of the stream
    QTest::addColumn<quint32>("cutoff");
    QTest::addColumn<bool>("read");
    const quint32 end = 0xFFFFFFFE;
    QTest::newRow("in order") << "in order" << end << 4096u << true;
    QTest::newRow("shuffled chain") << "shuffled" << end << 4096u << true;
    QTest::newRow("backwards") << "backwards" << end << 4096u << true;
    // The last mini sector leads on to mini sector 0 instead of ending the chain. The stream is
    // still expected to be read, with the size in its directory entry marking its end.
    QTest::newRow("chain going on after the stream's end") << "shuffled" << 0u << 4096u << true;
    QTest::newRow("chain looping before the stream's end") << "looping" << end << 4096u << false;
    // 4096 is the one cutoff the format allows. Every other value is expected to make opening
    // fail, also 4095, which would sort this small stream the same way.
    QTest::newRow("cutoff of every stream") << "shuffled" << end << 0xFFFFFFFFu << false;
    QTest::newRow("cutoff of 64 KiB") << "in order" << end << 65536u << false;
    QTest::newRow("cutoff of no stream") << "in order" << end << 0u << false;
    QTest::newRow("cutoff one less") << "in order" << end << 4095u << false;
}

void TestExcelReader::smallStreamInMiniStream()
{
    QFETCH(QString, order);
    QFETCH(quint32, next);
    QFETCH(quint32, cutoff);
    Biff sheet;
    sheet.record(0x0204, cellHeader(0, 0, 0) + longString(QStringLiteral("klein")));
    // A label long enough that the stream takes many mini sectors.
    sheet.record(0x0204, cellHeader(1, 0, 0) + longString(QString(1500, QLatin1Char('k'))));
    const QByteArray stream = workbookStream({}, {0}, QByteArray(), {{QStringLiteral("S"), sheet.stream}});
    // A stream of 4096 bytes or more would not belong in the mini stream, and the test would no
    // longer test it. This matters when the label above is made longer.
    QVERIFY(stream.size() < 4096);
    // One place for each 64 bytes, the last one perhaps only partly filled.
    std::vector<quint32> place(size_t((stream.size() + 63) / 64));
    for (size_t i = 0; i < place.size(); ++i)
        place[i] = quint32(i);
    if (order == QLatin1String("shuffled"))
        std::shuffle(place.begin(), place.end(), std::mt19937(7));
    else if (order == QLatin1String("backwards"))
        std::reverse(place.begin(), place.end());
    else if (order == QLatin1String("looping"))
        for (size_t i = 3; i < place.size(); ++i)
            place[i] = quint32(1 + (i - 1) % 2);  // 0, 1, 2, 1, 2, ...

    const QString path = tempFilePath("small.xls");
    QVERIFY(writeTestFile(path, miniStreamFile(stream, place, next, cutoff)));
    XlsReader reader;
    QFETCH(bool, read);
    QCOMPARE(reader.open(path), read);
    if (!read) {
        // A damaged file fails to open without a refusal text; that text is kept for workbooks
        // past the bounds.
        QVERIFY(reader.refusal().isEmpty());
        return;
    }
    QVERIFY(reader.selectSheet("S"));
    QCOMPARE(reader.cell(0, 0), QVariant("klein"));
    QCOMPARE(reader.cell(1, 0), QVariant(QString(1500, QLatin1Char('k'))));
}

void TestExcelReader::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("cellMayBeRead");

    const QByteArray good = CompoundFile::build(QStringLiteral("Workbook"), xlsStream());
    // These offsets follow the layout of CompoundFile::build: the header, the sectors of the
    // stream (at least 8, or 4096 bytes), the directory and the FAT. Sector n starts at (n + 1) *
    // 512, which puts the FAT at (dirSector + 2) * 512. The rows below overwrite single fields by
    // them, so a change of that layout has to be followed here.
    const int streamSectors = (xlsStream().size() + 511) / 512;  // padded stream sectors
    const int dirSector = std::max(streamSectors, 8);
    const int fatOffset = (dirSector + 2) * 512;
    QTest::newRow("truncated") << good.left(1500) << false;
    QTest::newRow("header only") << good.left(512) << false;
    QByteArray cyclic = good;
    // The FAT entry of sector 3 is set to 1, and the chain runs 0, 1, 2, 3, 1 without reaching an
    // end.
    cyclic.replace(fatOffset + 4 * 3, 4, u32(1));
    QTest::newRow("cyclic FAT chain") << cyclic << false;
    QByteArray outOfRange = good;
    // Directory entries have 128 bytes, and the second one is the workbook stream. At byte 116 of
    // it stands its first sector, which now lies far beyond the file.
    outOfRange.replace((dirSector + 1) * 512 + 128 + 116, 4, u32(0x00FFFFFF));
    QTest::newRow("stream start out of range") << outOfRange << false;
    QByteArray fatOutOfRange = good;
    // Byte 76 of the header is the number of the first FAT sector. The number times 512 no longer
    // fits into 32 bits, so an offset computed in int would overflow.
    fatOutOfRange.replace(76, 4, u32(0x7FFFFFFF));
    QTest::newRow("FAT sector out of range") << fatOutOfRange << false;
    QByteArray hugeSize = good;
    // Byte 120 of the directory entry is the size of the stream. Almost 4 GiB are claimed, which
    // must not be reserved before the size is compared with the file.
    hugeSize.replace((dirSector + 1) * 512 + 128 + 120, 4, u32(0xFFFFFFF0));
    QTest::newRow("stream size beyond the file") << hugeSize << false;
    QTest::newRow("SST count too large")
        << CompoundFile::build(QStringLiteral("Workbook"), xlsStream(0x0600, false, 0x7FFFFFFF)) << false;
    QTest::newRow("BIFF5 workbook") << CompoundFile::build(QStringLiteral("Workbook"), xlsStream(0x0500)) << false;
    QTest::newRow("encrypted") << CompoundFile::build(QStringLiteral("Workbook"), xlsStream(0x0600, true)) << false;
    QTest::newRow("Book stream") << CompoundFile::build(QStringLiteral("Book"), xlsStream()) << false;

    QByteArray brokenSheet;
    {
        const QString path = tempFilePath("broken.xlsx");
        // The last member gives the whole sheet part as raw XML. It stops after the first cell
        // with its elements still open.
        XlsxSheet sheet{QStringLiteral("S"), QString(), QString(),
                        QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>")};
        writeXlsx(path, {sheet}, {}, {0}, {});
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        brokenSheet = f.readAll();
    }
    QTest::newRow("invalid sheet XML") << brokenSheet << false;
    QByteArray badRow;
    {
        const QString path = tempFilePath("badrow.xlsx");
        // The dimension claims the largest sheet there is, up to XFD1048576, and the cell's
        // reference goes beyond even that in row and column.
        XlsxSheet sheet{QStringLiteral("S"), QStringLiteral("A1:XFD1048576"),
                        QStringLiteral("<row r=\"99999999\"><c r=\"ZZZZ99999999\"><v>1</v></c></row>"), QByteArray()};
        writeXlsx(path, {sheet}, {}, {0}, {});
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        badRow = f.readAll();
    }
    QTest::newRow("cell reference beyond the sheet") << badRow << false;
}

void TestExcelReader::damagedFiles()
{
    QFETCH(QByteArray, content);
    const QString path = tempFilePath("damaged.xls");
    QVERIFY(writeTestFile(path, content));
    const qint64 before = threadProcessorMs();
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(path));
    // A damaged file may be refused as a whole or open with sheets that cannot be read. Either is
    // accepted, as long as no sheet answers a value for A1.
    if (reader) {
        for (int i = 0; i < reader->sheetCount(); ++i) {
            if (reader->selectSheet(i))
                QVERIFY(!reader->cell(0, 0).isValid());
        }
    }
    // A loop in a chain or a huge count shows as time spent. Processor time of the thread is
    // measured, not the clock, so other programs on a busy machine do not matter, and the limit
    // counts only where costDecides is set.
    QVERIFY(!costDecides || threadProcessorMs() - before < 5000);
}

void TestExcelReader::oversizedZipEntry()
{
    const QString path = tempFilePath("bomb.xlsx");
    const XlsxSheet sheet{QStringLiteral("S"), QString(), QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                          QByteArray()};
    QVERIFY(writeXlsx(path, {sheet}, {}, {0}, {}));
    // A part that inflates beyond the bound, beside the good ones.
    {
        QuaZip zip(path);
        QVERIFY(zip.open(QuaZip::mdAdd));
        QuaZipFile file(&zip);
        QVERIFY(file.open(QIODevice::WriteOnly, QuaZipNewInfo("xl/media/big.bin")));
        const QByteArray zeros(16 * 1024 * 1024, '\0');
        // The loop writes once more when the total just equals the bound, so the part always ends
        // up larger than maxPartSize.
        for (qint64 written = 0; written <= XlsxPackage::maxPartSize; written += zeros.size())
            file.write(zeros);
        file.close();
        zip.close();
    }
    // Zeros compress to almost nothing. The small file shows that its size on disk says little
    // about the memory it can take.
    QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
    // The reader needs no such part: it is never inflated.
    {
        // The limit and the time together show that the part is left alone: inflating it would
        // need far more of both than reading one small sheet.
        const MemoryLimit limit(100);
        const qint64 before = threadProcessorMs();
        XlsxReader reader;
        QVERIFY(reader.open(path));
        QCOMPARE(reader.cell(0, 0), QVariant(1.0));
        QVERIFY(!costDecides || threadProcessorMs() - before < 5000);
    }
    // A workbook opened to be saved again holds every part: it is refused.
    XlsxPackage package;
    // The same file is opened by XlsxReader and refused by XlsxPackage. The refusal has to name
    // the size as its reason, not a damaged file.
    QVERIFY(!package.open(path));
    QCOMPARE(package.refusal(), XlsxPackage::TooLarge);
}

namespace {

const QString mainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");

// All elements are opened before the first is closed, so the depth equals levels while the text
// takes only 7 bytes for each.
QByteArray nested(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

// The content between the start and the end, made in one piece (contents
// run to tens of megabytes).
QByteArray between(const QByteArray& start, const QByteArray& content, const QByteArray& end)
{
    QByteArray xml;
    xml.reserve(start.size() + content.size() + end.size());
    xml += start;
    xml += content;
    xml += end;
    return xml;
}

QByteArray sheetXml(const QByteArray& sheetData)
{
    return between("<?xml version=\"1.0\"?><worksheet xmlns=\"" + mainNs.toUtf8() + "\"><sheetData>", sheetData,
                   "</sheetData></worksheet>");
}

// A workbook part: its root element in the spreadsheet namespace around the
// content.
QByteArray part(const QByteArray& root, const QByteArray& content)
{
    return between("<?xml version=\"1.0\"?><" + root + " xmlns=\"" + mainNs.toUtf8() + "\">", content, "</" + root + ">");
}

// Rows of cells without references, each holding the number 1.
QByteArray numberRows(int cells)
{
    QByteArray xml;
    // 10000 cells stay within the 16384 columns of an xlsx sheet. 25000 cells make rows of 10000,
    // 10000 and 5000, placed by their order since they have no references.
    const int perRow = 10000;
    for (int done = 0; done < cells; done += perRow)
        xml += "<row>" + QByteArray("<c><v>1</v></c>").repeated(std::min(perRow, cells - done)) + "</row>";
    return xml;
}

// An xlsx file of sheets "A" and "B" (A active), parts replaced as given.
QByteArray xlsxBytes(const QMap<QString, QByteArray>& replaced)
{
    const QString path = tempFilePath("hostile.xlsx");
    const XlsxSheet a{QStringLiteral("A"), QString(), QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                      QByteArray()};
    const XlsxSheet b{QStringLiteral("B"), QString(), QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"),
                      QByteArray()};
    // An empty result means that the file could not be written or read. refusedWorkbooks checks
    // for this first, so that a failed setup is not taken for a refusal.
    if (!writeXlsx(path, {a, b}, {QStringLiteral("x")}, {0}, {}, 0, replaced))
        return QByteArray();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The records are put between the start record, whose 0x0010 says worksheet, and the end record,
// which has no data.
QByteArray sheetSubstream(const QByteArray& records)
{
    Biff sheet;
    sheet.record(0x0809, u16(0x0600) + u16(0x0010) + u32(0) + u32(0));
    sheet.stream += records;
    sheet.record(0x000A, QByteArray());
    return sheet.stream;
}

// An xls file whose sheet records point at the given offsets of the sheet
// substreams that follow the globals.
QByteArray xlsWithSheetsAt(const QVector<int>& offsets, const QByteArray& sheets)
{
    Biff globals;
    globals.record(0x0809, u16(0x0600) + u16(0x0005) + u32(0) + u32(0));
    // One cell format of zeros, index 0, as the cells of these sheets all refer to it.
    globals.record(0x00E0, u16(0) + u16(0) + QByteArray(16, '\0'));
    QVector<int> at;
    for (int i = 0; i < offsets.size(); ++i) {
        // The position of a sheet is the first field of its record and follows 4 bytes of id and
        // length. The positions are noted here and filled in later, because they depend on the
        // length of the finished globals.
        at << globals.stream.size() + 4;
        globals.record(0x0085, u32(0) + u16(0) + shortString(QStringLiteral("S%1").arg(i)));
    }
    globals.record(0x000A, QByteArray());
    QByteArray stream = globals.stream;
    // The offsets are relative to the substreams; adding the length of the globals makes them
    // positions in the whole stream. Nothing keeps two of them from being equal or overlapping,
    // which is what some rows below need.
    for (int i = 0; i < offsets.size(); ++i)
        stream.replace(at[i], 4, u32(quint32(globals.stream.size() + offsets[i])));
    return CompoundFile::build(QStringLiteral("Workbook"), stream + sheets);
}

} // namespace

// Workbooks past the bounds of a workbook are refused with a message naming
// the file: on opening, or on selecting the sheet that is past them. Each
// is small, but would nest deep enough to crash, or take gigabytes.
void TestExcelReader::refusedWorkbooks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("refusedSheet");  // -1: refused on opening
    QTest::addColumn<QString>("reason");

    QTest::newRow("xlsx: shared strings nested 100000 deep")
        << xlsxBytes({{"xl/sharedStrings.xml", part("sst", nested(100000))}}) << -1 << "zu tief verschachtelt";
    QTest::newRow("xlsx: styles nested 100000 deep")
        << xlsxBytes({{"xl/styles.xml", part("styleSheet", nested(100000))}}) << -1 << "zu tief verschachtelt";
    // 300 levels would not exhaust a stack, so this row tests the bound itself and not a crash.
    // The sheet is the active one and is read on opening, hence the -1.
    QTest::newRow("xlsx: the active sheet nested deeper than the bound")
        << xlsxBytes({{"xl/worksheets/sheet1.xml", sheetXml("<row>" + nested(300) + "</row>")}}) << -1
        << "zu tief verschachtelt";
    // The second sheet is not active. The workbook opens, and the refusal comes only when index 1
    // is selected.
    QTest::newRow("xlsx: another sheet nested 100000 deep")
        << xlsxBytes({{"xl/worksheets/sheet2.xml", sheetXml(nested(100000))}}) << 1 << "zu tief verschachtelt";
    QTest::newRow("xlsx: more shared strings than a workbook holds")
        << xlsxBytes({{"xl/sharedStrings.xml", part("sst", QByteArray("<si/>").repeated(2000001))}}) << -1
        << "zu groß";
    QTest::newRow("xlsx: styles of 50000 elements with 200 attributes")
        << xlsxBytes({{"xl/styles.xml", part("styleSheet", attributeHeavyElements(200, 50000))}}) << -1 << "zu groß";
    QTest::newRow("xlsx: shared strings of one element with 100000 attributes")
        << xlsxBytes({{"xl/sharedStrings.xml", part("sst", attributeHeavyElements(100000, 1))}}) << -1 << "zu groß";
    QTest::newRow("xlsx: styles of one element with 100000 attributes")
        << xlsxBytes({{"xl/styles.xml", part("styleSheet", attributeHeavyElements(100000, 1))}}) << -1 << "zu groß";
    QTest::newRow("xlsx: another sheet's row with 100000 attributes")
        << xlsxBytes({{"xl/worksheets/sheet2.xml", sheetXml(attributeHeavyElements(100000, 1))}}) << 1 << "zu groß";
    // Each sheet within the bound, both together past it.
    QTest::newRow("xlsx: more cells over two sheets than a workbook holds")
        << xlsxBytes({{"xl/worksheets/sheet1.xml", sheetXml(numberRows(int(ReadBounds::maxCells / 2)))},
                      {"xl/worksheets/sheet2.xml", sheetXml(numberRows(int(ReadBounds::maxCells / 2 + 1)))}})
        << 1 << "zu groß";

    const QByteArray blanks = sheetSubstream(Biff().stream);
    // All 2000 records point to the same small sheet. Read once for each record, a small file
    // would cost 2000 times its size.
    QTest::newRow("xls: 2000 sheet records of one sheet")
        << xlsWithSheetsAt(QVector<int>(2000, 0), blanks) << -1 << "zu groß";
    // The second sheet lies inside the first, at an embedded chart.
    Biff outer;
    outer.record(0x0809, u16(0x0600) + u16(0x0010) + u32(0) + u32(0));
    // The start of the inner substream is noted as the offset of the second sheet. The first sheet
    // runs around it to the last end record, so both would read the same bytes.
    const int inner = outer.stream.size();
    outer.record(0x0809, u16(0x0600) + u16(0x0020) + u32(0) + u32(0));
    outer.record(0x000A, QByteArray());
    outer.record(0x000A, QByteArray());
    QTest::newRow("xls: sheets that overlap") << xlsWithSheetsAt({0, inner}, outer.stream) << -1 << "zu groß";
    Biff many;
    // Rows of 256 cells of the number 1, the cells' bytes made once.
    const QByteArray ones = (u16(0) + u32(1 << 2 | 2)).repeated(256);
    for (int row = 0; row < 7813; ++row)
        many.record(0x00BD, u16(quint16(row)) + u16(0) + ones + u16(255));
    QTest::newRow("xls: more cells than a workbook holds")
        << xlsWithSheetsAt({0}, sheetSubstream(many.stream)) << 0 << "zu groß";
    // Labels beside the sheet's columns: not cells, but their texts are held.
    Biff labels;
    const QByteArray label = longString(QString(8000, QLatin1Char('t')));
    // Column 300 lies outside the 256 columns of an xls sheet. 4300 labels of 8000 characters hold
    // 34.4 million characters, so the bound on texts has to count them even though no cell
    // results.
    for (int row = 0; row < 4300; ++row)
        labels.record(0x0204, cellHeader(row, 300, 0) + label);
    QTest::newRow("xls: texts of labels beside the sheet beyond the characters of a workbook")
        << xlsWithSheetsAt({0}, sheetSubstream(labels.stream)) << 0 << "zu groß";
}

void TestExcelReader::refusedWorkbooks()
{
    QFETCH(QByteArray, content);
    QFETCH(int, refusedSheet);
    QFETCH(QString, reason);
    QVERIFY(!content.isEmpty());
    const QString path = tempFilePath("refused.book");
    QVERIFY(writeTestFile(path, content));
    // The whole message is compared, including the path with the separators of the platform, since
    // it is what the user is shown.
    const QString expected =
        QStringLiteral("Die Datei <b>%1</b> ist beschädigt oder %2.").arg(QDir::toNativeSeparators(path), reason);
    // The limit is set before the reader is made, so a workbook that is refused only after it has
    // been unpacked in full would fail here.
    const MemoryLimit limit(800);
    QString refusal;
    DebugLog log;
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(path, &refusal));
    if (refusedSheet < 0) {
        QVERIFY(!reader);
        QCOMPARE(refusal, expected);
        return;
    }
    QVERIFY(reader);
    QVERIFY(refusal.isEmpty());
    // The sheets before the refused one have to be readable: one sheet past the bounds does not
    // spoil the others.
    for (int i = 0; i < refusedSheet; ++i)
        QVERIFY(reader->selectSheet(i));
    QVERIFY(!reader->selectSheet(refusedSheet));
    QCOMPARE(reader->refusal(), expected);
    // After the refusal no sheet is selected. The counts and cells of the sheet selected before
    // must not show through.
    QCOMPARE(reader->rowCount(), -1);
    QVERIFY(!reader->cell(0, 0).isValid());
    // Asked again, the sheet is not read again.
    QVERIFY(!reader->selectSheet(refusedSheet));
}

// Row and column counts cover the cells present, whatever the sheet's
// dimension says; a dimension beyond them still counts.
void TestExcelReader::countsCoverTheData_data()
{
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<QString>("sheetData");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    // C50 is row 50 and column 3, so the xlsx counts are 51 and 4, and its indexes from 0 are 49
    // and 2. Its text is shared string 0.
    const QString below = QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                                         "<row r=\"50\"><c r=\"C50\" t=\"s\"><v>0</v></c></row>");
    QTest::newRow("dimension A1, data in C50") << "A1" << below << 51 << 4 << 49 << 2 << QVariant("unten");
    QTest::newRow("no dimension") << "" << below << 51 << 4 << 49 << 2 << QVariant("unten");
    // The claimed size counts although only A1 exists: 1048576 + 1 rows and 16384 + 1 columns. The
    // reader therefore must not set aside memory by the dimension.
    QTest::newRow("dimension claiming the whole sheet")
        << "A1:XFD1048576" << "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" << 1048577 << 16385 << 0 << 0
        << QVariant(1.0);
    // Row 2 comes before row 1, and A1 is given as 1 and then as 2. The later value is expected,
    // and B2 gives the counts of 3 and 3.
    QTest::newRow("cells out of order, one given twice")
        << "A1:B2"
        << "<row r=\"2\"><c r=\"B2\"><v>4</v></c></row><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
           "<c r=\"A1\"><v>2</v></c></row>"
        << 3 << 3 << 0 << 0 << QVariant(2.0);
}

void TestExcelReader::countsCoverTheData()
{
    QFETCH(QString, dimension);
    QFETCH(QString, sheetData);
    const QString path = tempFilePath("counts.xlsx");
    QVERIFY(writeXlsx(path, {{QStringLiteral("S"), dimension, sheetData, QByteArray()}}, {QStringLiteral("unten")},
                      {0}, {}));
    XlsxReader reader;
    QVERIFY(reader.open(path));
    // No sheet is selected first, as the xlsx reader has the active sheet ready after opening.
    QTEST(reader.rowCount(), "rows");
    QTEST(reader.columnCount(), "columns");
    QFETCH(int, row);
    QFETCH(int, column);
    QTEST(reader.cell(row, column), "value");
}

// The fixture, a workbook of the 1904 date system and, once formatKinds_data
// has listed them, the codes in dispute as openpyxl writes them.
const TestExcelReader::Conversions& TestExcelReader::libreOfficeConversions()
{
    if (conversions)
        return *conversions;
    // The result is stored before the work starts, so every early return leaves empty paths that
    // count as the answer from then on.
    conversions.emplace();
    QStringList books{xlsxPath};
    const QStringList dateSystem = sameWorkbook(164, QStringLiteral("dd.mm.yyyy"), true, 40000);
    // sameWorkbook writes to the same file name each time, and other tests overwrite it. The copy
    // has its own name, which also keeps the names of the converted files apart.
    const QString dateSystemBook = tempFilePath(QStringLiteral("date-system.xlsx"));
    if (dateSystem.size() == 2 && QFile::copy(dateSystem.first(), dateSystemBook))
        books << dateSystemBook;
    const QString codesBook = tempFilePath(QStringLiteral("written-codes.xlsx"));
    if (!writtenCodes.isEmpty() && Oracle::haveOpenpyxl() && Oracle::writeNumberFormats(codesBook, writtenCodes, writtenValue))
        books << codesBook;
    const QStringList converted = Oracle::libreOfficeConvert(books, QStringLiteral("xls:MS Excel 97"));
    // The conversions are matched to the books by their position. With a different number of files
    // the positions mean nothing, so no path is set, and the tests that need one fail.
    if (converted.size() != books.size())
        return *conversions;
    conversions->fixture = converted.first();
    // A book that could not be made is not in the list, and its path stays empty.
    if (books.contains(dateSystemBook))
        conversions->dateSystem = converted.at(books.indexOf(dateSystemBook));
    if (books.contains(codesBook)) {
        conversions->codesBook = codesBook;
        conversions->codes = converted.at(books.indexOf(codesBook));
    }
    return *conversions;
}

// The fixture converted by LibreOffice: the same values from its xls.
void TestExcelReader::libreOfficeConversion()
{
    REQUIRE_ORACLE(Oracle::haveLibreOffice(), "LibreOffice");
    const QString converted = libreOfficeConversions().fixture;
    QVERIFY(!converted.isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "not an Xlsx file, trying Xls...");
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(converted));
    QVERIFY(reader);
    QVERIFY(reader->selectSheet("Daten"));
    // The counts are those of the xls reader, the last indexes of A1:C5, the same as for the xls
    // file built by hand.
    QCOMPARE(reader->rowCount(), 4);
    QCOMPARE(reader->columnCount(), 2);
    QCOMPARE(reader->cell(0, 0), QVariant("Name"));
    QCOMPARE(reader->cell(0, 2), QVariant(42.5));
    // LibreOffice writes its date formats in small letters ("m/d/yyyy",
    // "dd\\.mm\\.yyyy") under ids from 164 on: dates as in the xlsx file.
    QCOMPARE(reader->cell(1, 1), localDay(2024, 3, 15));
    QCOMPARE(reader->cell(2, 1), QVariant("Verein"));
    QCOMPARE(reader->cell(3, 0), QVariant(true));
    QCOMPARE(reader->cell(4, 1), QVariant(2.5));
}

// A workbook of the 1904 date system converted by LibreOffice: its xls
// file counts the days from 1904 as the xlsx file does.
void TestExcelReader::libreOfficeDateSystem()
{
    REQUIRE_ORACLE(Oracle::haveLibreOffice(), "LibreOffice");
    const QString converted = libreOfficeConversions().dateSystem;
    QVERIFY(!converted.isEmpty());
    QTest::ignoreMessage(QtDebugMsg, "not an Xlsx file, trying Xls...");
    std::unique_ptr<ExcelReader> reader(ExcelReader::create(converted));
    QVERIFY(reader);
    QVERIFY(reader->selectSheet(0));
    // 40000 days after 1 January 1904. If the conversion or the reader lost the date system, the
    // answer would be 6 July 2009.
    QCOMPARE(reader->cell(0, 0), localDay(2013, 7, 7));
}

// The reader has what it answers from once it is open: no descriptor of
// the file stays open, and the file may go. A sheet past the bounds is
// still refused when it is selected.
void TestExcelReader::fileClosedOnceOpened()
{
    const QString path = tempFilePath("closed.xlsx");
    // The second sheet is nested too deep, the first is good. The file has to open, and the
    // refusal of the second has to come from what the reader kept.
    QVERIFY(writeTestFile(path, xlsxBytes({{"xl/worksheets/sheet2.xml", sheetXml(nested(100000))}})));
    const std::unique_ptr<ExcelReader> reader(ExcelReader::create(path));
    QVERIFY(reader);
    // Checked while the reader still exists; its destruction would close a file it had left open
    // and hide that.
    QCOMPARE(openDescriptors(path), 0);
    // On some platforms an open file cannot be removed. On others it could be and would stay
    // readable, which is why the descriptors are counted as well.
    QVERIFY(QFile::remove(path));
    QVERIFY(reader->selectSheet(0));
    QCOMPARE(reader->cell(0, 0), QVariant(1.0));
    QVERIFY(!reader->selectSheet(1));
    QCOMPARE(reader->refusal(),
             QStringLiteral("Die Datei <b>%1</b> ist beschädigt oder zu tief verschachtelt.")
                 .arg(QDir::toNativeSeparators(path)));
}

// The class has Q_OBJECT and is defined in this source file, so the code moc makes for it is
// included at the end, after the class is known.
JORV_TEST_MAIN(TestExcelReader)

} // namespace tst_excelreader
#include "tst_excelreader.moc"
