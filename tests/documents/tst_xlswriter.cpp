// The legacy xls writer: cells, the creators' formulas with their results,
// styles, merges, widths and the file itself, read back by xlrd and
// LibreOffice.
#include "documents/xlswriter.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QtTest>
#include "testmain.h"

namespace tst_xlswriter {

namespace {

// Numbers the oracle passes on for a cell's "type". A date is expected as a text cell, so xlrd's
// date type has no constant here.
const int textCell = 1;    // xlrd's cell types
const int numberCell = 2;
const int booleanCell = 4;

using Change = bool (*)(XlsWriter&);

// A file that cannot be opened gives the same empty array as an empty file, so the tests check the
// result of save() before they compare bytes.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

} // namespace tst_xlswriter

// The macro specialises a template of the global namespace, so the test's namespace is closed
// before it and opened again after. It has to come before addColumn<Change>() and QFETCH(Change,
// ...), which need the registered type.
Q_DECLARE_METATYPE(tst_xlswriter::Change)

namespace tst_xlswriter {

// QtTest runs the private slots as test functions. A slot whose name ends in _data fills the table
// for the slot named without it, which then runs once per row. The writers live in inner blocks
// where a test depends on their destructor having written the file.
class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void sumFormula();
    void sumCornersAreCreated();
    void creatorFormulas_data();
    void creatorFormulas();
    void styles_data();
    void styles();
    void mergesWidthsAndSheets();
    void nothingWithoutSheet();
    void pathWithLettersOutsideLatin1();
    void saveIntoMissingFolderFails();
    void savesOnDestruction();
    void largeWorkbook();
    void saveAgainHasTheChanges_data();
    void saveAgainHasTheChanges();
};

// The rows pair a value for write() with what xlrd has to find. The variant's type decides the
// format: integers get "0", double and float "0.00", and whatever ends as a text gets "General".
void TestXlsWriter::cells_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("format");

    QTest::newRow("int") << QVariant(7) << numberCell << QVariant(7.0) << "0";
    // Too large for 32 bits but well below 2^53, so the double an xls cell stores still holds the
    // integer exactly.
    QTest::newRow("negative long long") << QVariant(qint64(-1234567890123LL)) << numberCell
                                        << QVariant(-1234567890123.0) << "0";
    QTest::newRow("unsigned") << QVariant(42u) << numberCell << QVariant(42.0) << "0";
    QTest::newRow("double") << QVariant(7.5) << numberCell << QVariant(7.5) << "0.00";
    // 2.25 is a sum of powers of two, so widening the float to double adds no rounding error and
    // the exact comparison holds.
    QTest::newRow("float") << QVariant(2.25f) << numberCell << QVariant(2.25) << "0.00";
    // The date becomes its ISO text, not a serial day number with a date format.
    QTest::newRow("date as label") << QVariant(QDate(2024, 3, 15)) << textCell << QVariant("2024-03-15") << "General";
    QTest::newRow("text") << QVariant("Müller Łukasz") << textCell << QVariant("Müller Łukasz") << "General";
    // From here on the values start with "=" but write() leaves them as texts. Some of the same
    // shapes, such as a list or two-letter columns, do become formulas through writeFormula(), as
    // creatorFormulas_data() shows.
    QTest::newRow("other function") << QVariant("=AVERAGE(B2:B5)") << textCell << QVariant("=AVERAGE(B2:B5)")
                                    << "General";
    QTest::newRow("sum without range") << QVariant("=SUM(F3,I3)") << textCell << QVariant("=SUM(F3,I3)")
                                       << "General";
    // Rows in a reference count from 1, so A0 names no cell.
    QTest::newRow("sum from row 0") << QVariant("=SUM(A0:A3)") << textCell << QVariant("=SUM(A0:A3)") << "General";
    // An xls sheet ends at row 65536; a range reaching row 70000 cannot be stored as a reference.
    QTest::newRow("sum beyond the last row") << QVariant("=SUM(A1:A70000)") << textCell
                                             << QVariant("=SUM(A1:A70000)") << "General";
    // The whole text has to be the sum. A match of the beginning alone would lose the "+1".
    QTest::newRow("sum with more after it") << QVariant("=SUM(A1:A3)+1") << textCell << QVariant("=SUM(A1:A3)+1")
                                            << "General";
    QTest::newRow("sum of two-letter columns") << QVariant("=SUM(AA1:AA3)") << textCell
                                               << QVariant("=SUM(AA1:AA3)") << "General";
    QTest::newRow("hyperlink") << QVariant("=HYPERLINK(\"http://x\")") << textCell
                               << QVariant("=HYPERLINK(\"http://x\")") << "General";
}

void TestXlsWriter::cells()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    QFETCH(QVariant, value);
    const QString path = tempFilePath("cells.xls");
    {
        // The file is written when the writer is destroyed at the end of this block. Reading it
        // inside the block would find nothing saved yet.
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Zellen"));
        // Row and column count from 0, so this is cell D11, away from the sheet's corner: a
        // swapped row and column would show.
        QVERIFY(writer.write(10, 3, value));
    }
    const QJsonObject cell = Oracle::xlsCell(Oracle::readXls(path), 10, 3);
    QTEST(cell.value("type").toInt(), "type");
    // Numbers come back through JSON as doubles, which is why the table expects 7.0 for the int 7.
    QTEST(cell.value("value").toVariant(), "read");
    QTEST(cell.value("format").toString(), "format");
}

void TestXlsWriter::sumFormula()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    const QString path = tempFilePath("sum.xls");
    {
        // The formula goes into B6 (row 5, column 1) and sums B2 to B5, which are rows 1 to 4 when
        // counted from 0.
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Summe"));
        // The formula comes first; its result is taken when the file is saved.
        QVERIFY(writer.writeFormula(5, 1, "=sum(B2:B5)", writer.defaultStyle()));
        QVERIFY(writer.write(1, 1, 1));
        QVERIFY(writer.write(2, 1, 2.5));
        QVERIFY(writer.write(3, 1, "Text"));
        QVERIFY(writer.write(4, 1, 4));
    }
    const QJsonObject cell = Oracle::xlsCell(Oracle::readXls(path), 5, 1);
    QCOMPARE(cell.value("type").toInt(), numberCell);
    // 1 + 2.5 + 4 = 7.5; the text in B4 adds nothing and does not spoil the sum.
    QCOMPARE(cell.value("value").toDouble(), 7.5);

    // This check comes after the xlrd part, so the stored result has been compared even where
    // LibreOffice is not at hand.
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack() && Oracle::haveOpenpyxl(), "LibreOffice");
    // One list of rows comes back per file given. value() with a default keeps a failed conversion
    // from reading outside the list: the comparison then fails with an empty string.
    const QVector<QStringList> rows = Oracle::libreOfficeRows({path}).value(0);
    QCOMPARE(rows.value(5).value(1), QString("7.5"));
    // LibreOffice sees a formula, not a number.
    const QString converted = Oracle::libreOfficeConvert({path}, "xlsx").value(0);
    const QJsonObject formula = Oracle::xlsxCell(Oracle::readXlsx(converted), "B6");
    // The formula was written in lower case and is read back in upper case, because the file holds
    // the parsed expression and not the text given.
    QCOMPARE(formula.value("value").toString(), QString("=SUM(B2:B5)"));
}

// A sum makes the two corner cells of its range exist even when nobody wrote them. C2:D4 has the
// corners C2 and D4, while the only number written is the 3 in C3.
void TestXlsWriter::sumCornersAreCreated()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    const QString path = tempFilePath("corners.xls");
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Ecken"));
        QVERIFY(writer.writeFormula(0, 5, "=SUM(C2:D4)", writer.defaultStyle()));
        QVERIFY(writer.write(2, 2, 3));
    }
    const QJsonObject book = Oracle::readXls(path);
    // The pairs are row and column from 0: (1, 2) is C2 and (3, 3) is D4. Both are expected as
    // real number cells with 0.0, not as blanks.
    for (const auto& corner : {qMakePair(1, 2), qMakePair(3, 3)}) {
        const QJsonObject zero = Oracle::xlsCell(book, corner.first, corner.second);
        QCOMPARE(zero.value("type").toInt(), numberCell);
        QCOMPARE(zero.value("value").toDouble(), 0.0);
        QCOMPARE(zero.value("format").toString(), QString("0.00"));
    }
    // The zeros put into the corners leave the sum at the 3 from C3.
    QCOMPARE(Oracle::xlsCell(book, 0, 5).value("value").toDouble(), 3.0);
}

void TestXlsWriter::creatorFormulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<int>("type");        // of the stored result, as xlrd reads it; or a text cell
    QTest::addColumn<QVariant>("result");  // the stored result
    QTest::addColumn<QString>("read");     // the formula as LibreOffice reads it back

    // The results follow from the cells that creatorFormulas() writes. Here B2:B5 gives 1 + 2.5 +
    // 4 = 7.5, without the text in B4.
    QTest::newRow("sum of a range") << "=SUM(B2:B5)" << numberCell << QVariant(7.5) << "=SUM(B2:B5)";
    QTest::newRow("lower case") << "=sum(b2:b5)" << numberCell << QVariant(7.5) << "=SUM(B2:B5)";
    // A list may mix cells and constants: B2 is 1, D3 is 5, and the constant 5 makes 11.
    QTest::newRow("sum of a list") << "=SUM(B2,D3,5)" << numberCell << QVariant(11.0) << "=SUM(B2,D3,5)";
    // Nothing is written to column AA, so the sum of the empty cells is 0, stored as a number.
    QTest::newRow("sum of two-letter columns") << "=SUM(AA1:AA3)" << numberCell << QVariant(0.0) << "=SUM(AA1:AA3)";
    // This one depends on the order of the formulas on the sheet: F2 holds the first with 7.5 and
    // F4 the third with 11, together 18.5.
    QTest::newRow("sum of formulas") << "=SUM(F2,F4)" << numberCell << QVariant(18.5) << "=SUM(F2,F4)";
    // D3 is 5 among 3, 5, 7 and 9. Counted from the largest it is third; with the last argument 1,
    // in the next row, it is counted from the smallest and is second.
    QTest::newRow("rank") << "=RANK(D3,D$2:D$5)" << numberCell << QVariant(3.0) << "=RANK(D3,D$2:D$5)";
    QTest::newRow("rank ascending") << "=RANK(D3,$D$2:$D$5,1)" << numberCell << QVariant(2.0)
                                    << "=RANK(D3,$D$2:$D$5,1)";
    // LibreOffice writes the union of a list with its own operator "~".
    QTest::newRow("large of a list") << "=LARGE((B2,D2,D4),2)" << numberCell << QVariant(3.0)
                                     << "=LARGE((B2~D2~D4),2)";
    // C2 is "a", which stands in C2 and C4 too, so D2 and D4 are added: 3 + 7 = 10.
    QTest::newRow("sumif") << "=SUMIF($C$2:$C$5,C2,$D$2:$D$5)" << numberCell << QVariant(10.0)
                           << "=SUMIF($C$2:$C$5,C2,$D$2:$D$5)";
    QTest::newRow("exact, equal") << "=EXACT(C2,C4)" << booleanCell << QVariant(1.0) << "=EXACT(C2,C4)";
    QTest::newRow("exact, different") << "=EXACT(C2,C3)" << booleanCell << QVariant(0.0) << "=EXACT(C2,C3)";
    // D2 is the number 3 and G2 the text "3". EXACT compares them as texts and finds them equal.
    QTest::newRow("exact of numbers") << "=EXACT(D2,G2)" << booleanCell << QVariant(1.0) << "=EXACT(D2,G2)";
    // Formulas an xls sheet cannot hold stay texts.
    QTest::newRow("row 0") << "=SUM(A0:A3)" << textCell << QVariant("=SUM(A0:A3)") << "=SUM(A0:A3)";
    QTest::newRow("beyond the last row") << "=SUM(A1:A70000)" << textCell << QVariant("=SUM(A1:A70000)")
                                         << "=SUM(A1:A70000)";
    QTest::newRow("other function") << "=AVERAGE(B2:B5)" << textCell << QVariant("=AVERAGE(B2:B5)")
                                    << "=AVERAGE(B2:B5)";
}

// All formulas on one sheet, each in column F of its own row from row 2 on,
// over: B2:B5 1, 2.5, "Text", 4; C2:C5 a, b, a, c; D2:D5 3, 5, 7, 9; G2 "3".
void TestXlsWriter::creatorFormulas()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    // The static variables let the first row of the table build, read and convert one workbook
    // that the later rows share, so LibreOffice is started once instead of once per formula. If
    // building fails, book stays empty and the next row tries again.
    static QJsonObject book;
    static QJsonObject converted;
    static QStringList formulas;
    // The formula at index 0 stands in row 1, counted from 0. A formula not in the list gives -1 +
    // 1 = 0. The search respects case, so "=SUM(B2:B5)" and "=sum(b2:b5)" find rows of their own.
    const auto rowOf = [](const QString& formula) { return formulas.indexOf(formula) + 1; };
    if (book.isEmpty()) {
        const QString path = tempFilePath("formulas.xls");
        {
            XlsWriter writer(path);
            QVERIFY(writer.addSheet("Formeln"));
            // The first index is the sheet row less one, the second the column less one, so the
            // array fills B2:D5 and leaves row 1 and column A empty.
            const QVariant data[4][3] = {{1, "a", 3}, {2.5, "b", 5}, {"Text", "a", 7}, {4, "c", 9}};
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 3; ++c)
                    QVERIFY(writer.write(r + 1, c + 1, data[r][c]));
            }
            // A text on purpose: EXACT(D2,G2) needs a number and a text that look alike.
            QVERIFY(writer.write(1, 6, "3"));
            // The rows of the table, in its order.
            const QStringList all = {"=SUM(B2:B5)", "=sum(b2:b5)", "=SUM(B2,D3,5)", "=SUM(AA1:AA3)", "=SUM(F2,F4)",
                                     "=RANK(D3,D$2:D$5)", "=RANK(D3,$D$2:$D$5,1)", "=LARGE((B2,D2,D4),2)",
                                     "=SUMIF($C$2:$C$5,C2,$D$2:$D$5)", "=EXACT(C2,C4)", "=EXACT(C2,C3)",
                                     "=EXACT(D2,G2)", "=SUM(A0:A3)", "=SUM(A1:A70000)", "=AVERAGE(B2:B5)"};
            // Keep this list in step with the table. Its order counts as well, since =SUM(F2,F4)
            // refers to the results of the first and the third formula.
            formulas = all;
            for (int i = 0; i < formulas.size(); ++i)
                QVERIFY(writer.writeFormula(i + 1, 5, formulas[i], writer.defaultStyle()));
        }
        book = Oracle::readXls(path);
        // Without the two tools converted stays empty, and the second half of the check stops at
        // the REQUIRE_ORACLE below.
        if (Oracle::libreOfficeReadsBack() && Oracle::haveOpenpyxl())
            converted = Oracle::readXlsx(Oracle::libreOfficeConvert({path}, "xlsx").value(0));
    }
    QFETCH(QString, formula);
    const int row = rowOf(formula);
    // Catches a formula added to the table but not to the list above. It would otherwise be looked
    // up in the empty first row.
    QVERIFY(row > 0);
    const QJsonObject cell = Oracle::xlsCell(book, row, 5);
    QTEST(cell.value("type").toInt(), "type");
    QTEST(cell.value("value").toVariant(), "result");

    REQUIRE_ORACLE(!converted.isEmpty(), "LibreOffice");
    // LibreOffice reads the formula itself from the parsed expression.
    const QJsonObject read = Oracle::xlsxCell(converted, QStringLiteral("F%1").arg(row + 1));
    QTEST(read.value("value").toString(), "read");
}

void TestXlsWriter::styles_data()
{
    // The first five columns go into the CellStyle, the other five are what xlrd has to read.
    // height is twenty times the point size, 14 giving 280, and weights 63 and 75 are bold while
    // 50 is not.
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<int>("lineStyle");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("bold");

    const int leftCentre = int(Qt::AlignLeft | Qt::AlignVCenter);
    // With wrapping, vertical is 3 whatever the vertical flag says: AlignVCenter here and AlignTop
    // in the last row give the same. Left alignment is stored as 0.
    QTest::newRow("wrapping, left and centred") << leftCentre << true << 0 << 10 << 50 << 0 << 3 << 0 << 200 << false;
    QTest::newRow("not wrapping, right") << int(Qt::AlignRight) << false << 1 << 10 << 50 << 3 << 0 << 1 << 200
                                         << false;
    QTest::newRow("centred, medium, bold, larger") << int(Qt::AlignHCenter) << true << 2 << 14 << 75 << 2 << 3 << 2
                                                  << 280 << true;
    QTest::newRow("right even when wrapping") << int(Qt::AlignRight | Qt::AlignTop) << true << 1 << 8 << 63 << 3 << 3
                                              << 1 << 160 << true;
}

void TestXlsWriter::styles()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    QFETCH(int, alignment);
    QFETCH(bool, wrap);
    QFETCH(int, border);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    const QString path = tempFilePath("styles.xls");
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Stile"));
        CellStyle style;
        // The table holds the flags as a plain int, which needs no registered type, so they are
        // turned back into Qt::Alignment here.
        style.alignment = Qt::Alignment(alignment);
        style.wordWrap = wrap;
        style.border = border;
        style.font.setPointSize(pointSize);
        style.font.setWeight(weight);
        style.background = QBrush(Qt::yellow);  // not carried over
        QVERIFY(writer.write(0, 0, "Zelle", style));
    }
    const QJsonObject cell = Oracle::xlsCell(Oracle::readXls(path), 0, 0);
    QTEST(cell.value("horizontal").toInt(), "horizontal");
    QTEST(cell.value("vertical").toInt(), "vertical");
    QFETCH(int, lineStyle);
    // One border value of the style applies to the four sides alike.
    QCOMPARE(cell.value("border").toArray(), QJsonArray({lineStyle, lineStyle, lineStyle, lineStyle}));
    QTEST(cell.value("height").toInt(), "height");
    QTEST(cell.value("bold").toBool(), "bold");
}

void TestXlsWriter::mergesWidthsAndSheets()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    const QString path = tempFilePath("layout.xls");
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Start: Liste"));
        QVERIFY(writer.write(1, 1, "über drei"));
        // The arguments are the first row and column, then the number of rows and columns. The
        // text written before stays in the top left cell, B2.
        QVERIFY(writer.merge(1, 1, 2, 3));
        QVERIFY(writer.setColumnWidth(0, 1.0));
        QVERIFY(writer.setColumnWidth(2, 0.5));
        writer.fitPage(QSizeF(8.26, 11.69), QMarginsF());
        QVERIFY(writer.setScaledColumnWidth(3, 0.1));
        // Further calls go to the sheet added last. This name differs from the first in case
        // alone, which Excel does not tell apart, so it has to be made unique.
        QVERIFY(writer.addSheet("start: liste"));
        QVERIFY(writer.write(0, 0, 1));
        // A merge of no rows is refused; both counts have to cover something.
        QVERIFY(!writer.merge(0, 0, 0, 2));
    }
    const QJsonObject book = Oracle::readXls(path);
    // The colon is not allowed in a sheet name and becomes "_". The second name would then match
    // the first and gets " (2)".
    QCOMPARE(Oracle::sheet(book, 0).value("name").toString(), QString("Start_ Liste"));
    QCOMPARE(Oracle::sheet(book, 1).value("name").toString(), QString("start_ liste (2)"));
    // xlrd gives first row, end row, first column, end column, with the ends excluded: 1 + 2 rows
    // end at 3, 1 + 3 columns end at 4.
    QCOMPARE(Oracle::sheet(book, 0).value("merged").toArray(), QJsonArray({QJsonArray({1, 3, 1, 4})}));
    const QJsonObject widths = Oracle::sheet(book, 0).value("widths").toObject();
    // A width of 1.0 is stored as 2877. Fractions are cut, not rounded: 0.5 gives 1438 from
    // 1438.5, and the scaled 0.1 gives 1941 from 1941.975.
    QCOMPARE(widths.value("0").toInt(), 2877);
    QCOMPARE(widths.value("2").toInt(), 1438);
    QCOMPARE(widths.value("3").toInt(), int(0.1 * 6.75 * 2877));
    // The last argument picks the second sheet and shows that the 1 did not land on the first.
    QCOMPARE(Oracle::xlsCell(book, 0, 0, 1).value("value").toDouble(), 1.0);
}

void TestXlsWriter::nothingWithoutSheet()
{
    XlsWriter writer(tempFilePath("none.xls"));
    writer.discard();
    // Before the first addSheet() there is nothing to write to, and each call reports this by
    // false.
    QVERIFY(!writer.write(0, 0, 1));
    QVERIFY(!writer.merge(0, 0, 2, 2));
    QVERIFY(!writer.setColumnWidth(0, 1.0));
    QVERIFY(writer.addSheet("A"));
    // One row past the last of 65536, then one column past the last of 256, then a negative row.
    // The final write shows that the last valid cell itself, (65535, 255), is still taken.
    QVERIFY(!writer.write(65536, 0, 1));
    QVERIFY(!writer.write(0, 256, 1));
    QVERIFY(!writer.write(-1, 0, 1));
    QVERIFY(writer.write(65535, 255, 1));
}

void TestXlsWriter::pathWithLettersOutsideLatin1()
{
    // Letters such as Ł, ź and ř have no Latin-1 code, so a path narrowed to Latin-1 on its way to
    // the file system would lose them.
    const QString folder = testWorkDir() + QStringLiteral("/Łódź Třebíč");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Výsledky.xls");
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("A"));
        QVERIFY(writer.write(0, 0, "x"));
        QVERIFY(writer.save(path));
    }
    QVERIFY(QFile::exists(path));
    // The listing is made after the writer is gone and has to hold this one file: no second file
    // under a garbled name, and no temporary one left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("Výsledky.xls")}));
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    QCOMPARE(Oracle::xlsCell(Oracle::readXls(path), 0, 0).value("value").toString(), QString("x"));
}

void TestXlsWriter::saveIntoMissingFolderFails()
{
    // Nothing creates the folder "missing". save() and close() both have to report the failure,
    // and neither may create the folder to get the file written.
    const QString path = testWorkDir() + "/missing/liste.xls";
    XlsWriter writer(path);
    QVERIFY(writer.addSheet("A"));
    DebugLog log;
    QVERIFY(!writer.save(path));
    QVERIFY(!writer.close());
    QVERIFY(!QFile::exists(path));
}

void TestXlsWriter::savesOnDestruction()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    const QString path = tempFilePath("destroyed.xls");
    {
        // The block exists just to run the constructor and the destructor, with no call between
        // them.
        XlsWriter writer(path);
    }
    // Even without sheets the workbook can be opened.
    QCOMPARE(Oracle::sheet(Oracle::readXls(path)).value("name").toString(), QString("Sheet1"));
}

void TestXlsWriter::largeWorkbook()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    // Larger than the 109 allocation-table sectors the file header lists.
    const QString path = tempFilePath("large.xls");
    // 40000 texts of at least 201 characters make over 8 million bytes. The row number at the end
    // keeps them different, so a table of shared strings cannot fold them into one.
    const QString text = QString(200, QLatin1Char('w'));
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Viel"));
        for (int row = 0; row < 40000; ++row)
            QVERIFY(writer.write(row, 0, text + QString::number(row)));
        // An explicit save gives a result that can be checked, which a destructor cannot return.
        QVERIFY(writer.save(path));
        writer.discard();
    }
    // A table sector of 512 bytes has 128 entries of 4 bytes, each for one sector of 512 bytes.
    // The 109 in the header thus cover 7143424 bytes; a larger file needs the list of table
    // sectors continued outside the header.
    QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);
    const QJsonObject book = Oracle::readXls(path);
    QCOMPARE(Oracle::xlsCell(book, 39999, 0).value("value").toString(), text + "39999");
    QCOMPARE(Oracle::xlsCell(book, 0, 0).value("value").toString(), text + "0");
}

void TestXlsWriter::saveAgainHasTheChanges_data()
{
    // The changes are applied to a sheet with 1 in A1 and "a" in A2. The lambdas capture nothing,
    // so they convert to the plain function pointer Change; the explicit conversion makes the type
    // match the column's.
    QTest::addColumn<Change>("change");
    QTest::newRow("a cell") << Change([](XlsWriter& w) { return w.write(3, 1, "neu"); });
    QTest::newRow("a styled cell") << Change([](XlsWriter& w) {
        CellStyle style;
        style.border = 2;
        return w.write(0, 0, 7.5, style);
    });
    // The formula in A3 takes its result from cells written before the first save: 1 and a text,
    // so 1.
    QTest::newRow("a formula") << Change([](XlsWriter& w) { return w.writeFormula(2, 0, "=SUM(A1:A2)", CellStyle()); });
    QTest::newRow("a merge") << Change([](XlsWriter& w) { return w.merge(4, 0, 1, 2); });
    QTest::newRow("a column width") << Change([](XlsWriter& w) { return w.setColumnWidth(1, 2.0); });
    // The write after addSheet() goes to the new sheet and leaves A1 of the first as it was.
    QTest::newRow("a sheet") << Change([](XlsWriter& w) { return w.addSheet("Zwei") && w.write(0, 0, 1); });
}

// A save repeated without a change writes the same bytes; after a change the
// bytes of a writer that made the change before its only save.
void TestXlsWriter::saveAgainHasTheChanges()
{
    QFETCH(Change, change);
    const auto start = [](XlsWriter& w) { return w.addSheet("Eins") && w.write(0, 0, 1) && w.write(1, 0, "a"); };
    const QString first = tempFilePath("first.xls");
    const QString again = tempFilePath("again.xls");
    const QString changed = tempFilePath("changed.xls");
    const QString once = tempFilePath("once.xls");
    {
        XlsWriter writer(first);
        // discard() comes before the content, and the writer still accepts cells and explicit
        // saves afterwards.
        writer.discard();
        QVERIFY(start(writer));
        QVERIFY(writer.save(first));
        QVERIFY(writer.save(again));
        QVERIFY(change(writer));
        QVERIFY(writer.save(changed));
    }
    {
        // The second writer gets the same start and the same change but saves once. Anything the
        // first writer kept from its earlier saves would show as a difference in bytes.
        XlsWriter writer(once);
        writer.discard();
        QVERIFY(start(writer));
        QVERIFY(change(writer));
        QVERIFY(writer.save(once));
    }
    QCOMPARE(fileBytes(again), fileBytes(first));
    // Without this check, a change that save() ignored in both writers would still pass the last
    // comparison.
    QVERIFY(fileBytes(changed) != fileBytes(first));
    QCOMPARE(fileBytes(changed), fileBytes(once));
}

JORV_TEST_MAIN(TestXlsWriter)

} // namespace tst_xlswriter
#include "tst_xlswriter.moc"
