// The page fitting, page set-up, factory and sheet names shared by both
// spreadsheet writers.
#include "documents/excelwriter.h"
#include "documents/xlswriter.h"
#include "documents/xlsxwriter.h"
#include "testsupport.h"

#include <QPrintEngine> // QMarginsF as test data
#include <QtTest>
#include "testmain.h"

namespace tst_excelwriter {

namespace {

// Records the page set-up that fitPage chooses, writing nothing.
class PageWriter : public ExcelWriter
{
public:
    PageWriter() : ExcelWriter(QString()) {}
    // Discards while the object is still a PageWriter, so virtual calls made on the way still
    // reach the overrides below; in the base destructor they no longer would.
    ~PageWriter() override { discard(); }

    bool save(const QString&) override { return true; }
    void setupPage(int size, int orientation, const QMarginsF& margins) override
    {
        // Notes only size and orientation, as doubles in one vector; the margins are read back
        // through margins(). The base call that follows is needed because printableWidth() and
        // printableHeight() come from it.
        setups << QVector<double>{double(size), double(orientation)};
        ExcelWriter::setupPage(size, orientation, margins);
    }
    bool addSheet(const QString&) override { return true; }
    using ExcelWriter::merge;
    using ExcelWriter::write;
    // Overriding one overload hides the base class's others of that name, hence the using lines
    // above for write and merge.
    bool write(int, int, const QVariant&, const CellStyle&) override { return true; }
    bool writeFormula(int, int, const QString&, const CellStyle&) override { return true; }
    bool merge(int, int, int, int, const CellStyle&) override { return true; }
    // setScaledColumnWidth() ends here with the width it worked out in inches, so the scaling can
    // be checked without a file.
    bool setColumnWidth(int column, double inches) override
    {
        widths << qMakePair(column, inches);
        return true;
    }

    // One {size, orientation} entry per setupPage() call, in call order; empty means that
    // fitPage() chose no page.
    QVector<QVector<double>> setups;
    QVector<QPair<int, double>> widths;

protected:
    bool saveOwnFile() override { return true; }
};

} // namespace

class TestExcelWriter : public QObject
{
    Q_OBJECT

private slots:
    void fitPage_data();
    void fitPage();
    void fitPageIgnoresNegativeSizes();
    void setupPageWithoutPaperKeepsSubtracting();
    void scaledWidthNeedsAPage();
    void xlsPageIsAlwaysA4();
    void defaultStyle();
    void createBySuffix_data();
    void createBySuffix();
    void sheetNames_data();
    void sheetNames();
};

// Each expected printable size is the paper less the margins on both sides: A4 counts as 8.25 x
// 11.71 inches, so half-inch margins leave 7.25 x 10.71.
void TestExcelWriter::fitPage_data()
{
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("printableWidth");
    QTest::addColumn<double>("printableHeight");
    QTest::addColumn<QMarginsF>("usedMargins");

    // Expected wherever a row passes QMarginsF(): null margins are replaced by half an inch on
    // each side.
    const QMarginsF half(0.5, 0.5, 0.5, 0.5);
    QTest::newRow("A4 portrait") << QSizeF(8.26, 11.69) << QMarginsF() << 4 << 1 << 7.25 << 10.71 << half;
    QTest::newRow("A4 landscape") << QSizeF(11.69, 8.26) << QMarginsF() << 4 << 2 << 10.71 << 7.25 << half;
    // No size within 0.2 inch: Letter and Legal leave half an inch, A4 a
    // quarter, and only a smaller slack replaces the one remembered.
    QTest::newRow("8 x 10 fits A4 best") << QSizeF(8.0, 10.0) << QMarginsF() << 4 << 1 << 7.25 << 10.71 << half;
    QTest::newRow("9 x 12 fits B4 best") << QSizeF(9.0, 12.0) << QMarginsF() << 6 << 1 << 8.83 << 12.92 << half;
    QTest::newRow("Letter") << QSizeF(8.5, 11) << QMarginsF() << 1 << 1 << 7.5 << 10.0 << half;
    // In landscape the long side is the width: 14 - 1 = 13.0 and 8.5 - 1 = 7.5.
    QTest::newRow("Legal landscape") << QSizeF(14, 8.5) << QMarginsF() << 2 << 2 << 13.0 << 7.5 << half;
    // The page is 8.3 high and the paper only 8.25 (7.25 + 1): a page may exceed its paper
    // slightly and still match it.
    QTest::newRow("A5 within 0.2") << QSizeF(5.8, 8.3) << QMarginsF() << 5 << 1 << 4.83 << 7.25 << half;
    QTest::newRow("larger than every paper: A4") << QSizeF(20, 30) << QMarginsF() << 4 << 1 << 7.25 << 10.71 << half;
    // Four different margins show that none is mixed up: 8.25 - 0.3 - 0.1 = 7.85 across and 11.71
    // - 0.2 - 0.4 = 11.11 down.
    QTest::newRow("margins kept") << QSizeF(8.26, 11.69) << QMarginsF(0.3, 0.2, 0.1, 0.4) << 4 << 1 << 7.85 << 11.11
                                  << QMarginsF(0.3, 0.2, 0.1, 0.4);
}

void TestExcelWriter::fitPage()
{
    QFETCH(QSizeF, page);
    QFETCH(QMarginsF, margins);
    PageWriter writer;
    writer.fitPage(page, margins);
    // fitPage() may try several papers but must set up only the one it settles on.
    QCOMPARE(writer.setups.size(), 1);
    QTEST(int(writer.setups[0][0]), "size");
    QTEST(int(writer.setups[0][1]), "orientation");
    QFETCH(double, printableWidth);
    QFETCH(double, printableHeight);
    // The sizes result from subtracting decimal fractions, so they are compared with a tolerance
    // instead of exactly.
    QVERIFY(qAbs(writer.printableWidth() - printableWidth) < 1e-9);
    QVERIFY(qAbs(writer.printableHeight() - printableHeight) < 1e-9);
    QTEST(writer.margins(), "usedMargins");
}

void TestExcelWriter::fitPageIgnoresNegativeSizes()
{
    PageWriter writer;
    writer.fitPage(QSizeF(-1, -1), QMarginsF());
    // One negative side is enough to have the page ignored, even when the other fits A4.
    writer.fitPage(QSizeF(8.26, -1), QMarginsF());
    QVERIFY(writer.setups.isEmpty());
    // -1 is the width of a writer that has no page yet; setScaledColumnWidth() is refused in that
    // state.
    QCOMPARE(writer.printableWidth(), -1.0);
}

void TestExcelWriter::setupPageWithoutPaperKeepsSubtracting()
{
    PageWriter writer;
    writer.setupPage(4, 1, QMarginsF(0.5, 0.5, 0.5, 0.5));
    // Size 9 brings no paper dimensions of its own, so its margins come off what the A4 call left:
    // 7.25 - 0.5 = 6.75 and 10.71 - 0.2 = 10.51.
    writer.setupPage(9, 1, QMarginsF(0.25, 0.1, 0.25, 0.1));
    QVERIFY(qAbs(writer.printableWidth() - 6.75) < 1e-9);
    QVERIFY(qAbs(writer.printableHeight() - 10.51) < 1e-9);
    // Size 0 resets the width to 0 instead of subtracting from the 6.75 left before.
    writer.setupPage(0, 1, QMarginsF());
    QCOMPARE(writer.printableWidth(), 0.0);
}

void TestExcelWriter::scaledWidthNeedsAPage()
{
    PageWriter writer;
    // Without a page there is no width to take a share of: the call reports false and must not
    // pass any width on to setColumnWidth().
    QVERIFY(!writer.setScaledColumnWidth(0, 0.5));
    QVERIFY(writer.widths.isEmpty());
    writer.fitPage(QSizeF(8.26, 11.69), QMarginsF());
    QVERIFY(writer.setScaledColumnWidth(2, 0.2));
    QCOMPARE(writer.widths.size(), 1);
    QCOMPARE(writer.widths[0].first, 2);
    // The share is taken of the printable width, not of the paper: 0.2 * 7.25 = 1.45 inches.
    QVERIFY(qAbs(writer.widths[0].second - 1.45) < 1e-9);
}

void TestExcelWriter::xlsPageIsAlwaysA4()
{
    XlsWriter writer(tempFilePath("page.xls"));
    writer.discard();
    // Asks for size 1 (Letter in the rows of fitPage) with margins of 0.3, but gets A4 with 0.75:
    // 8.25 - 1.5 = 6.75 and 11.71 - 1.5 = 10.21. Letter would have left 7.0.
    writer.setupPage(1, 1, QMarginsF(0.3, 0.3, 0.3, 0.3));
    QVERIFY(qAbs(writer.printableWidth() - 6.75) < 1e-9);
    QVERIFY(qAbs(writer.printableHeight() - 10.21) < 1e-9);
    QCOMPARE(writer.margins(), QMarginsF(0.75, 0.75, 0.75, 0.75));
    writer.fitPage(QSizeF(11.69, 8.26), QMarginsF());
    // The orientation is still followed: in landscape the 10.21 becomes the width.
    QVERIFY(qAbs(writer.printableWidth() - 10.21) < 1e-9);
}

void TestExcelWriter::defaultStyle()
{
    PageWriter writer;
    const CellStyle& style = writer.defaultStyle();
    QCOMPARE(int(style.alignment), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(style.font.pointSize(), 10);
    QCOMPARE(style.border, 1);
    QVERIFY(style.wordWrap);
    QCOMPARE(style.background.style(), Qt::NoBrush);
    QVERIFY(!style.textColor.isValid());
    // A CellStyle made by hand differs from the writer's default: no alignment and no border,
    // though it wraps words too. Code that builds its own style has to set the first two itself.
    const CellStyle fresh;
    QCOMPARE(int(fresh.alignment), 0);
    QCOMPARE(fresh.border, 0);
    QVERIFY(fresh.wordWrap);
}

void TestExcelWriter::createBySuffix_data()
{
    QTest::addColumn<QString>("name");
    // The writer class expected for the name; empty where create() returns no writer.
    QTest::addColumn<QString>("kind");
    QTest::newRow("xlsx upper case") << "Liste.XLSX" << "xlsx";
    QTest::newRow("xlsx") << "a/b/Liste.xlsx" << "xlsx";
    QTest::newRow("xls mixed case") << "Liste.Xls" << "xls";
    QTest::newRow("csv") << "Liste.csv" << "";
    // The whole name is "xlsx" without a dot, so it has no suffix to go by.
    QTest::newRow("no suffix") << "xlsx" << "";
    QTest::newRow("xlsm") << "Liste.xlsm" << "";
}

void TestExcelWriter::createBySuffix()
{
    QFETCH(QString, name);
    std::unique_ptr<ExcelWriter> writer = ExcelWriter::create(name);
    if (writer)
        writer->discard();
    QString kind;
    // A dynamic_cast of a null pointer gives null, so names without a writer pass both tests and
    // leave kind empty.
    if (dynamic_cast<XlsxWriter*>(writer.get()))
        kind = QStringLiteral("xlsx");
    else if (dynamic_cast<XlsWriter*>(writer.get()))
        kind = QStringLiteral("xls");
    QTEST(kind, "kind");
    if (writer)
        QCOMPARE(writer->fileName(), name);
}

void TestExcelWriter::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("valid");
    QTest::newRow("plain") << "Ergebnisse 1er" << QStringList() << "Ergebnisse 1er";
    QTest::newRow("refused characters") << "a[b]c:d*e?f/g\\h" << QStringList() << "a_b_c_d_e_f_g_h";
    QTest::newRow("too long") << QString(40, QLatin1Char('x')) << QStringList() << QString(31, QLatin1Char('x'));
    QTest::newRow("duplicate ignoring case") << "Sheet" << QStringList{"sheet"} << "Sheet (2)";
    // Taken names are compared without regard to case, and the numbered ones count too: "a" meets
    // "A", "a (2)" is taken, "a (3)" is free.
    QTest::newRow("second duplicate") << "a" << QStringList{"A", "a (2)"} << "a (3)";
    // The name is shortened to make room for the number: 27 letters and the 4 characters of " (2)"
    // make the 31 allowed.
    QTest::newRow("long duplicate") << QString(31, QLatin1Char('y')) << QStringList{QString(31, QLatin1Char('Y'))}
                                    << QString(27, QLatin1Char('y')) + " (2)";
    QTest::newRow("apostrophes at the ends") << "'Kür'" << QStringList() << "Kür";
    QTest::newRow("empty") << "" << QStringList() << "Sheet";
}

void TestExcelWriter::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    DebugLog log;
    const QString valid = ExcelWriter::validSheetName(name, taken);
    QTEST(valid, "valid");
    // A changed name is logged exactly once, however many changes it took; a name kept as it is
    // logs nothing.
    QCOMPARE(log.messages.size(), valid == name ? 0 : 1);
}

JORV_TEST_MAIN(TestExcelWriter)

} // namespace tst_excelwriter
#include "tst_excelwriter.moc"
