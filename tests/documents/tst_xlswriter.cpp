// The legacy xls writer: cells, SUM formulas, styles, merges, widths and the
// file itself, read back by xlrd and LibreOffice.
#include "documents/xlswriter.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QDate>
#include <QDir>
#include <QJsonArray>
#include <QtTest>

namespace {

const int textCell = 1;    // xlrd's cell types
const int numberCell = 2;

} // namespace

class TestXlsWriter : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void sumFormula();
    void sumCornersAreCreated();
    void styles_data();
    void styles();
    void mergesWidthsAndSheets();
    void nothingWithoutSheet();
    void pathWithLettersOutsideLatin1();
    void saveIntoMissingFolderFails();
    void savesOnDestruction();
    void largeWorkbook();
};

void TestXlsWriter::cells_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("read");
    QTest::addColumn<QString>("format");

    QTest::newRow("int") << QVariant(7) << numberCell << QVariant(7.0) << "0";
    QTest::newRow("negative long long") << QVariant(qint64(-1234567890123LL)) << numberCell
                                        << QVariant(-1234567890123.0) << "0";
    QTest::newRow("unsigned") << QVariant(42u) << numberCell << QVariant(42.0) << "0";
    QTest::newRow("double") << QVariant(7.5) << numberCell << QVariant(7.5) << "0.00";
    QTest::newRow("float") << QVariant(2.25f) << numberCell << QVariant(2.25) << "0.00";
    QTest::newRow("date as label") << QVariant(QDate(2024, 3, 15)) << textCell << QVariant("2024-03-15") << "General";
    QTest::newRow("text") << QVariant("Müller Łukasz") << textCell << QVariant("Müller Łukasz") << "General";
    QTest::newRow("other function") << QVariant("=AVERAGE(B2:B5)") << textCell << QVariant("=AVERAGE(B2:B5)")
                                    << "General";
    QTest::newRow("sum without range") << QVariant("=SUM(F3,I3)") << textCell << QVariant("=SUM(F3,I3)")
                                       << "General";
    QTest::newRow("sum from row 0") << QVariant("=SUM(A0:A3)") << textCell << QVariant("=SUM(A0:A3)") << "General";
    QTest::newRow("sum beyond the last row") << QVariant("=SUM(A1:A70000)") << textCell
                                             << QVariant("=SUM(A1:A70000)") << "General";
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
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Zellen"));
        QVERIFY(writer.write(10, 3, value));
    }
    const QJsonObject cell = Oracle::xlsCell(Oracle::readXls(path), 10, 3);
    QTEST(cell.value("type").toInt(), "type");
    QTEST(cell.value("value").toVariant(), "read");
    QTEST(cell.value("format").toString(), "format");
}

void TestXlsWriter::sumFormula()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    const QString path = tempFilePath("sum.xls");
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Summe"));
        // The formula comes first; its result is taken when the file is saved.
        QVERIFY(writer.write(5, 1, "=sum(B2:B5)"));
        QVERIFY(writer.write(1, 1, 1));
        QVERIFY(writer.write(2, 1, 2.5));
        QVERIFY(writer.write(3, 1, "Text"));
        QVERIFY(writer.write(4, 1, 4));
    }
    const QJsonObject cell = Oracle::xlsCell(Oracle::readXls(path), 5, 1);
    QCOMPARE(cell.value("type").toInt(), numberCell);
    QCOMPARE(cell.value("value").toDouble(), 7.5);

    REQUIRE_ORACLE(Oracle::haveLibreOffice() && Oracle::haveOpenpyxl(), "LibreOffice");
    const QVector<QStringList> rows = Oracle::libreOfficeRows({path}).value(0);
    QCOMPARE(rows.value(5).value(1), QString("7.5"));
    // LibreOffice sees a formula, not a number.
    const QString converted = Oracle::libreOfficeConvert({path}, "xlsx").value(0);
    const QJsonObject formula = Oracle::xlsxCell(Oracle::readXlsx(converted), "B6");
    QCOMPARE(formula.value("value").toString(), QString("=SUM(B2:B5)"));
}

void TestXlsWriter::sumCornersAreCreated()
{
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    const QString path = tempFilePath("corners.xls");
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Ecken"));
        QVERIFY(writer.write(0, 5, "=SUM(C2:D4)"));
        QVERIFY(writer.write(2, 2, 3));
    }
    const QJsonObject book = Oracle::readXls(path);
    for (const auto& corner : {qMakePair(1, 2), qMakePair(3, 3)}) {
        const QJsonObject zero = Oracle::xlsCell(book, corner.first, corner.second);
        QCOMPARE(zero.value("type").toInt(), numberCell);
        QCOMPARE(zero.value("value").toDouble(), 0.0);
        QCOMPARE(zero.value("format").toString(), QString("0.00"));
    }
    QCOMPARE(Oracle::xlsCell(book, 0, 5).value("value").toDouble(), 3.0);
}

void TestXlsWriter::styles_data()
{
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
        QVERIFY(writer.merge(1, 1, 2, 3));
        QVERIFY(writer.setColumnWidth(0, 1.0));
        QVERIFY(writer.setColumnWidth(2, 0.5));
        writer.fitPage(QSizeF(8.26, 11.69), QMarginsF());
        QVERIFY(writer.setScaledColumnWidth(3, 0.1));
        QVERIFY(writer.addSheet("start: liste"));
        QVERIFY(writer.write(0, 0, 1));
        QVERIFY(!writer.merge(0, 0, 0, 2));
    }
    const QJsonObject book = Oracle::readXls(path);
    QCOMPARE(Oracle::sheet(book, 0).value("name").toString(), QString("Start_ Liste"));
    QCOMPARE(Oracle::sheet(book, 1).value("name").toString(), QString("start_ liste (2)"));
    QCOMPARE(Oracle::sheet(book, 0).value("merged").toArray(), QJsonArray({QJsonArray({1, 3, 1, 4})}));
    const QJsonObject widths = Oracle::sheet(book, 0).value("widths").toObject();
    QCOMPARE(widths.value("0").toInt(), 2877);
    QCOMPARE(widths.value("2").toInt(), 1438);
    QCOMPARE(widths.value("3").toInt(), int(0.1 * 6.75 * 2877));
    QCOMPARE(Oracle::xlsCell(book, 0, 0, 1).value("value").toDouble(), 1.0);
}

void TestXlsWriter::nothingWithoutSheet()
{
    XlsWriter writer(tempFilePath("none.xls"));
    writer.discard();
    QVERIFY(!writer.write(0, 0, 1));
    QVERIFY(!writer.merge(0, 0, 2, 2));
    QVERIFY(!writer.setColumnWidth(0, 1.0));
    QVERIFY(writer.addSheet("A"));
    QVERIFY(!writer.write(65536, 0, 1));
    QVERIFY(!writer.write(0, 256, 1));
    QVERIFY(!writer.write(-1, 0, 1));
    QVERIFY(writer.write(65535, 255, 1));
}

void TestXlsWriter::pathWithLettersOutsideLatin1()
{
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
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({QStringLiteral("Výsledky.xls")}));
    REQUIRE_ORACLE(Oracle::haveXlrd(), "xlrd");
    QCOMPARE(Oracle::xlsCell(Oracle::readXls(path), 0, 0).value("value").toString(), QString("x"));
}

void TestXlsWriter::saveIntoMissingFolderFails()
{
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
    const QString text = QString(200, QLatin1Char('w'));
    {
        XlsWriter writer(path);
        QVERIFY(writer.addSheet("Viel"));
        for (int row = 0; row < 40000; ++row)
            QVERIFY(writer.write(row, 0, text + QString::number(row)));
        QVERIFY(writer.save(path));
        writer.discard();
    }
    QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);
    const QJsonObject book = Oracle::readXls(path);
    QCOMPARE(Oracle::xlsCell(book, 39999, 0).value("value").toString(), text + "39999");
    QCOMPARE(Oracle::xlsCell(book, 0, 0).value("value").toString(), text + "0");
}

QTEST_MAIN(TestXlsWriter)
#include "tst_xlswriter.moc"
