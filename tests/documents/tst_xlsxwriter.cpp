// The xlsx writer: cells, number formats, styles, merges, widths, sheets and
// page set-up, read back by openpyxl, xmllint and LibreOffice.
#include "documents/xlsxpackage.h"
#include "documents/xlsxworksheet.h"
#include "documents/xlsxwriter.h"
#include "documents/xmltree.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QDir>
#include <iterator>
#include <QJsonArray>
#include <QPrintEngine> // QMarginsF as test data
#include <QtTest>
#include "testmain.h"

namespace tst_xlsxwriter {

namespace {

// Sets only the font size, so that a test can change just the properties it checks. A cell written
// with this style has no fill, no bold and no border, as styles() checks in D1. That differs from
// write() without a style, which gives a new cell thin borders and centres it vertically.
CellStyle plainStyle()
{
    CellStyle style;
    style.font.setPointSize(10);
    return style;
}

// The saved sheet's XML in a file of its own.
QString sheetXml(const QString& workbook, int index = 0)
{
    XlsxPackage package;
    // A workbook that can't be opened gives an empty path. Opening a QFile on that fails, so
    // pageSetup() and styles() stop at their next QVERIFY instead of comparing against nothing.
    if (!package.open(workbook))
        return QString();
    const QString path = tempFilePath(QStringLiteral("sheet.xml"));
    // The index counts sheets from zero and goes through sheetPartName(), so the tests need not
    // know how the parts inside the package are called.
    writeTestFile(path, package.partData(package.sheetPartName(index)));
    return path;
}

} // namespace

// Most tests follow one path: a writer in a block of its own fills a workbook, its destructor
// saves the file at the closing brace, and only then is the file read back. Moving a read into the
// block would find no file yet, or an older one. Rows and columns passed to the writer count from
// zero, while the cell references read back count from one, so write(1, 0) lands in A2. QVERIFY
// and QCOMPARE return from the test function at the first failure, which still destroys the
// writer.
class TestXlsxWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the functions by name: a slot ending in _data fills a table, and the slot
    // without the ending runs once for each row of it. Renaming one without the other breaks the
    // pair.
    void pageSetup_data();
    void pageSetup();
    void pageSetupTakesItsPlaceInTheSheet();
    void numberFormats_data();
    void numberFormats();
    void defaultFormatKeepsExistingCellFormat();
    void styles();
    void mergesAndWidths();
    void sheetsAndNames();
    void formulasOnlyInTheCreatorsShape_data();
    void formulasOnlyInTheCreatorsShape();
    void textsWithControlsAndBlanks();
    void nothingWithoutSheet();
    void savesAgainOnDestruction();
    void saveIntoMissingFolderFails();
    void templateModeNeverSavesByItself();
    void libreOfficeReadsTheValues();
};

// Page sizes and margins are in inches. Landscape is told only by the width being larger than the
// height; the paper code stays the same, so both A4 rows expect 9. Null margins are expected to
// come out as half an inch on each side.
void TestXlsxWriter::pageSetup_data()
{
    QTest::addColumn<QSizeF>("page");
    QTest::addColumn<QMarginsF>("margins");
    QTest::addColumn<int>("paperSize");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("marginsXml");

    QTest::newRow("A4 portrait, no margins") << QSizeF(8.26, 11.69) << QMarginsF() << 9 << "portrait"
                                            << "left=\"0.500\" right=\"0.500\" top=\"0.500\" bottom=\"0.500\"";
    QTest::newRow("A4 landscape") << QSizeF(11.69, 8.26) << QMarginsF() << 9 << "landscape"
                                  << "left=\"0.500\" right=\"0.500\" top=\"0.500\" bottom=\"0.500\"";
    // QMarginsF takes left, top, right, bottom, but the element lists left, right, top, bottom.
    // Four different values make a swap visible: the second argument, 0.3, has to appear as top
    // and the third, 0.125, as right. The value 0.125 also needs all three decimals.
    QTest::newRow("Letter with margins") << QSizeF(8.5, 11) << QMarginsF(0.25, 0.3, 0.125, 1.0) << 1 << "portrait"
                                         << "left=\"0.250\" right=\"0.125\" top=\"0.300\" bottom=\"1.000\"";
    // A3 measures about 11.69 by 16.54 inches, so this row also checks that a size rounded to one
    // decimal is still recognised.
    QTest::newRow("A3") << QSizeF(11.7, 16.5) << QMarginsF() << 8 << "portrait"
                        << "left=\"0.500\" right=\"0.500\" top=\"0.500\" bottom=\"0.500\"";
    QTest::newRow("B5 landscape") << QSizeF(9.83, 6.92) << QMarginsF() << 13 << "landscape"
                                  << "left=\"0.500\" right=\"0.500\" top=\"0.500\" bottom=\"0.500\"";
}

void TestXlsxWriter::pageSetup()
{
    QFETCH(QSizeF, page);
    QFETCH(QMarginsF, margins);
    QFETCH(int, paperSize);
    QFETCH(QString, orientation);
    QFETCH(QString, marginsXml);
    const QString path = tempFilePath("page.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Seite"));
        QVERIFY(writer.write(0, 0, "x"));
        // The page is set after the cell is written; pageSetupTakesItsPlaceInTheSheet() does it
        // the other way round.
        writer.fitPage(page, margins);
    }
    // The elements as written, then as a spreadsheet library reads them.
    QFile xml(sheetXml(path));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(xml.readAll());
    // The whole element is compared as text, so the order of the attributes and the number of
    // decimals count here, which a library reading the file would not notice.
    QVERIFY2(text.contains("<pageMargins " + marginsXml + " header=\"0.0\" footer=\"0.0\"/>"), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("<pageSetup paperSize=\"%1\" orientation=\"%2\"/>")
                               .arg(paperSize)
                               .arg(orientation)),
             qPrintable(text));

    // The checks on the raw XML stand above this line because they need no outside tool and so
    // don't depend on openpyxl being installed.
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QJsonObject sheet = Oracle::sheet(Oracle::readXlsx(path));
    QCOMPARE(sheet.value("paperSize").toInt(), paperSize);
    QCOMPARE(sheet.value("orientation").toString(), orientation);
    const QJsonObject read = sheet.value("margins").toObject();
    // The same replacement as in the table: margins that are all zero mean 0.5 on each side, and
    // other margins are taken as given.
    const QMarginsF expected = margins.isNull() ? QMarginsF(0.5, 0.5, 0.5, 0.5) : margins;
    QCOMPARE(read.value("left").toDouble(), expected.left());
    QCOMPARE(read.value("top").toDouble(), expected.top());
    QCOMPARE(read.value("right").toDouble(), expected.right());
    QCOMPARE(read.value("bottom").toDouble(), expected.bottom());
    QCOMPARE(read.value("header").toDouble(), 0.0);
    QCOMPARE(read.value("footer").toDouble(), 0.0);
}

// The worksheet schema fixes the order of a sheet's child elements, and a file that breaks it may
// be refused by a spreadsheet program. The calls below are therefore made in a different order
// from the one the elements must have: links and footer first, then the page, then cells, merges
// and widths.
void TestXlsxWriter::pageSetupTakesItsPlaceInTheSheet()
{
    const QString path = tempFilePath("order.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Liste"));
        // Elements that the writer itself does not write stay where they are.
        XlsxWorksheet* sheet = writer.package()->worksheet(0);
        // ensureChild() is given the element order, so the new element is put at its place among
        // its siblings rather than at the end. These two elements later enclose what fitPage()
        // writes: hyperlinks must stay before it and headerFooter after it.
        XmlNode* link = sheet->xml()
                            .root->ensureChild("hyperlinks", XlsxWorksheet::elementOrder())
                            ->appendElement("hyperlink");
        link->setAttribute("ref", "A1");
        link->setAttribute("display", "x");
        sheet->xml().root->ensureChild("headerFooter", XlsxWorksheet::elementOrder())->appendElement("oddHeader");
        writer.fitPage(QSizeF(8.26, 11.69), QMarginsF());
        QVERIFY(writer.write(0, 0, "Name"));
        QVERIFY(writer.merge(1, 0, 1, 2));
        QVERIFY(writer.setColumnWidth(0, 1.0));
    }
    REQUIRE_ORACLE(Oracle::haveXmllint(), "xmllint");
    const QString xml = sheetXml(path);
    // Gives the name of the node an expression finds. The expressions test local-name() because
    // the sheet's elements are in a namespace, which a plain element name in XPath would not
    // match.
    const auto nameOf = [&xml](const QString& expression) { return Oracle::xpath(xml, "name(" + expression + ")"); };
    // On the preceding-sibling axis [1] is the nearest sibling, not the first in the document, so
    // each of these checks looks at direct neighbours. Together they fix the runs cols, sheetData,
    // mergeCells, hyperlinks and then pageMargins, pageSetup, headerFooter.
    QCOMPARE(nameOf("//*[local-name()='pageMargins']/preceding-sibling::*[1]"), QString("hyperlinks"));
    QCOMPARE(nameOf("//*[local-name()='pageMargins']/following-sibling::*[1]"), QString("pageSetup"));
    QCOMPARE(nameOf("//*[local-name()='pageSetup']/following-sibling::*[1]"), QString("headerFooter"));
    QCOMPARE(nameOf("/*/*[1]"), QString("dimension"));
    QCOMPARE(nameOf("//*[local-name()='cols']/following-sibling::*[1]"), QString("sheetData"));
    QCOMPARE(nameOf("//*[local-name()='sheetData']/following-sibling::*[1]"), QString("mergeCells"));
    QCOMPARE(nameOf("//*[local-name()='mergeCells']/following-sibling::*[1]"), QString("hyperlinks"));
}

// The column "type" holds openpyxl's letter for the cell: n for a number, s for a text, b for a
// boolean. The number formats end with a blank, which belongs to the expected value and must not
// be trimmed.
void TestXlsxWriter::numberFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("read");
    QTest::newRow("double") << QVariant(12.5) << "n" << "0.00 " << QVariant(12.5);
    QTest::newRow("integer") << QVariant(3) << "n" << "0 " << QVariant(3);
    // 123456789012 doesn't fit into 32 bits, so a path through int would change it, but it is far
    // below 2^53, so the double that JSON may carry it in holds it exactly.
    QTest::newRow("64-bit integer") << QVariant(qint64(123456789012LL)) << "n" << "0 " << QVariant(123456789012LL);
    QTest::newRow("text") << QVariant("Anna") << "s" << "General" << QVariant("Anna");
    // The type of the variant decides, not the look of the text: read as a number, 0815 would lose
    // its leading zero.
    QTest::newRow("digits as text") << QVariant("0815") << "s" << "General" << QVariant("0815");
    QTest::newRow("boolean") << QVariant(true) << "b" << "0 " << QVariant(true);
}

void TestXlsxWriter::numberFormats()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    QFETCH(QVariant, value);
    const QString path = tempFilePath("formats.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Zahlen"));
        // Written once with a style and once without, because the number format has to follow from
        // the value both ways. The loop below expects the same type, format and value in A1 and
        // A2.
        QVERIFY(writer.write(0, 0, value, plainStyle()));
        QVERIFY(writer.write(1, 0, value));
    }
    const QJsonObject book = Oracle::readXlsx(path);
    for (const QString& reference : {QStringLiteral("A1"), QStringLiteral("A2")}) {
        const QJsonObject cell = Oracle::xlsxCell(book, reference);
        // QTEST compares with the column of that name in the current row of the data table, which
        // is why only the value itself is fetched above.
        QTEST(cell.value("type").toString(), "type");
        QTEST(cell.value("format").toString(), "format");
        QTEST(cell.value("value").toVariant(), "read");
    }
}

void TestXlsxWriter::defaultFormatKeepsExistingCellFormat()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = tempFilePath("existing.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Tabelle"));
        CellStyle bold = plainStyle();
        // Weight, border and size all differ from the writer's default, so each of them shows
        // below whether the second write has replaced the format.
        bold.font.setWeight(75);
        bold.border = 2;
        bold.font.setPointSize(14);
        QVERIFY(writer.write(0, 0, "alt", bold));
        QVERIFY(writer.write(0, 0, 7.5));  // keeps the cell's format, number format included
        QVERIFY(writer.write(1, 0, "neu"));
    }
    const QJsonObject book = Oracle::readXlsx(path);
    const QJsonObject kept = Oracle::xlsxCell(book, "A1");
    QCOMPARE(kept.value("value").toDouble(), 7.5);
    QVERIFY(kept.value("bold").toBool());
    QCOMPARE(kept.value("size").toDouble(), 14.0);
    QCOMPARE(kept.value("border").toArray().at(0).toString(), QString("medium"));
    // A new cell with 7.5 would get the format "0.00 ", as numberFormats() checks. Here General
    // stays, because the cell got its format when the text was written into it.
    QCOMPARE(kept.value("format").toString(), QString("General"));
    // A new cell gets the writer's default: 10 points, thin borders, wrapped,
    // centred vertically.
    const QJsonObject fresh = Oracle::xlsxCell(book, "A2");
    QCOMPARE(fresh.value("value").toString(), QString("neu"));
    QVERIFY(!fresh.value("bold").toBool());
    QCOMPARE(fresh.value("size").toDouble(), 10.0);
    QCOMPARE(fresh.value("border").toArray(), QJsonArray({"thin", "thin", "thin", "thin"}));
    QVERIFY(fresh.value("wrap").toBool());
    QCOMPARE(fresh.value("vertical").toString(), QString("center"));
    // Only the vertical alignment is set by default; the horizontal one is left out of the file,
    // so the reading program aligns by the type of the value.
    QVERIFY(fresh.value("horizontal").isNull());
}

void TestXlsxWriter::styles()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = tempFilePath("styles.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Stile"));
        CellStyle centred = plainStyle();
        // This style sets every property that the checks on A1 look at. A border of 2 is read back
        // as "medium" and one of 1 as "thin".
        centred.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        centred.font.setWeight(75);
        centred.border = 2;
        centred.background = QBrush(QColor(0xea, 0xf6, 0x1d));
        centred.textColor = QColor(Qt::red);
        QVERIFY(writer.write(0, 0, "Mitte", centred));
        CellStyle right = plainStyle();
        right.alignment = Qt::AlignRight | Qt::AlignTop;
        right.border = 1;
        QVERIFY(writer.write(0, 1, "rechts", right));
        // A copy taken from the style for B1, so C1 keeps the thin border while its wrapping and
        // vertical alignment differ.
        CellStyle unwrapped = right;
        unwrapped.wordWrap = false;
        unwrapped.alignment = Qt::AlignRight | Qt::AlignBottom;
        QVERIFY(writer.write(0, 2, "ohne Umbruch", unwrapped));
        // A later style changes nothing written earlier.
        QVERIFY(writer.write(0, 3, "x", plainStyle()));
        // B1 was written with the style "right" and now gets another one. Its text must survive:
        // below, B1 still reads "rechts" but is bold and centred.
        QVERIFY(writer.restyleCell(0, 1, centred));
        QVERIFY(writer.setRowStyle(3, 4, centred));
    }
    const QJsonObject book = Oracle::readXlsx(path);
    const QJsonObject a1 = Oracle::xlsxCell(book, "A1");
    QVERIFY(a1.value("bold").toBool());
    QCOMPARE(a1.value("border").toArray(), QJsonArray({"medium", "medium", "medium", "medium"}));
    QCOMPARE(a1.value("horizontal").toString(), QString("center"));
    QCOMPARE(a1.value("vertical").toString(), QString("center"));
    // openpyxl gives colours as alpha, red, green, blue in hex. The opaque brush 0xea, 0xf6, 0x1d
    // thus becomes FF EA F6 1D, and Qt::red becomes FF FF 00 00.
    QCOMPARE(a1.value("fill").toString(), QString("FFEAF61D"));
    QCOMPARE(a1.value("color").toString(), QString("FFFF0000"));
    const QJsonObject b1 = Oracle::xlsxCell(book, "B1");
    QCOMPARE(b1.value("value").toString(), QString("rechts"));
    QCOMPARE(b1.value("horizontal").toString(), QString("center"));
    QVERIFY(b1.value("bold").toBool());
    const QJsonObject c1 = Oracle::xlsxCell(book, "C1");
    // Right alignment is not written as a horizontal alignment; the attribute is expected to be
    // missing. The vertical part of the same flags is written, as the check for "bottom" shows.
    QVERIFY(c1.value("horizontal").isNull());
    QVERIFY(!c1.value("wrap").toBool());
    QCOMPARE(c1.value("vertical").toString(), QString("bottom"));
    QCOMPARE(c1.value("border").toArray().at(0).toString(), QString("thin"));
    // Rows with a format of their own, and no cells.
    QFile xml(sheetXml(path));
    QVERIFY(xml.open(QIODevice::ReadOnly));
    const QByteArray sheetText = xml.readAll();
    // The row indices 3 and 4 appear as r="4" and r="5". The test goes to the raw XML because
    // these rows hold no cells to ask about, and the "/>" in the next check shows that the row
    // element has no content.
    QVERIFY(sheetText.contains("<row r=\"4\" s=\"") && sheetText.contains("<row r=\"5\" s=\""));
    QVERIFY(sheetText.contains("customFormat=\"1\"/>"));
    // D1 was written after the coloured, bold and framed styles. If styles shared state in the
    // writer, their fill, weight or border would turn up here.
    const QJsonObject d1 = Oracle::xlsxCell(book, "D1");
    QVERIFY(d1.value("fill").isNull());
    QVERIFY(!d1.value("bold").toBool());
    QVERIFY(d1.value("border").toArray().at(0).isNull());
}

void TestXlsxWriter::mergesAndWidths()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = tempFilePath("merges.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Zellen"));
        QVERIFY(writer.write(0, 0, "über zwei"));
        // The arguments are row, column, number of rows and number of columns. One row and two
        // columns from A1 give A1:B1; three rows and two columns from index 2, 1 give B3:C5. The
        // text written to A1 before the merge has to stay.
        QVERIFY(writer.merge(0, 0, 1, 2));
        CellStyle framed = plainStyle();
        framed.border = 2;
        QVERIFY(writer.merge(2, 1, 3, 2, framed));
        QVERIFY(!writer.merge(5, 0, 1, 1));  // one cell is no range
        QVERIFY(writer.setColumnWidth(0, 1.0));
        QVERIFY(writer.setColumnWidth(3, 2.5));
        writer.fitPage(QSizeF(8.26, 11.69), QMarginsF());
        // The width given here is a share, not a length as in setColumnWidth(). It comes after
        // fitPage() so that the page is known by then.
        QVERIFY(writer.setScaledColumnWidth(4, 0.5));
    }
    const QJsonObject book = Oracle::readXlsx(path);
    const QJsonObject sheet = Oracle::sheet(book);
    QCOMPARE(sheet.value("merged").toArray(), QJsonArray({"A1:B1", "B3:C5"}));
    QCOMPARE(Oracle::xlsxCell(book, "A1").value("value").toString(), QString("über zwei"));
    // Every covered cell carries the range's format.
    QCOMPARE(Oracle::xlsxCell(book, "C5").value("border").toArray().at(3).toString(), QString("medium"));
    const QJsonObject widths = sheet.value("widths").toObject();
    // A width of 1.0 becomes 10.27 in the file, and the relation is linear: 2.5 * 10.27 = 25.675.
    QCOMPARE(widths.value("A").toDouble(), 10.27);
    QCOMPARE(widths.value("D").toDouble(), 25.675);
    // Half of 7.25 is 3.625, and 3.625 * 10.27 = 37.22875. The small tolerance allows for rounding
    // when the writer multiplies in another order.
    QVERIFY(qAbs(widths.value("E").toDouble() - 10.27 * 7.25 / 2) < 1e-9);
    // Column B was given no width, so it must have no entry; a reading program then uses its own
    // default for it.
    QVERIFY(!widths.contains("B"));
}

void TestXlsxWriter::sheetsAndNames()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = tempFilePath("sheets.xlsx");
    {
        XlsxWriter writer(path, false);
        QCOMPARE(writer.sheetCount(), 0);
        // A slash isn't allowed in a sheet name and becomes an underscore. That makes the next
        // name, "start_liste", equal to this one except for case, which counts as a duplicate and
        // earns it the suffix " (2)".
        QVERIFY(writer.addSheet("Start/Liste"));
        QVERIFY(writer.write(0, 0, "eins"));
        QVERIFY(writer.addSheet("start_liste"));
        QVERIFY(writer.write(0, 0, "zwei"));
        // Sheet names may have at most 31 characters. This one has 43 and is cut after "Ku".
        QVERIFY(writer.addSheet("Ergebnisse der Disziplin 1er Kunstradfahren"));
        QCOMPARE(writer.sheetCount(), 3);
        // Selecting by name is exact, unlike the test for duplicates: the name must be given as
        // stored, with the underscore and in the same case.
        QVERIFY(!writer.selectSheet("START_LISTE"));
        QVERIFY(writer.selectSheet("Start_Liste"));
        QVERIFY(writer.write(1, 0, "wieder eins"));
        QVERIFY(writer.selectSheet(1));
        QVERIFY(writer.write(1, 0, "wieder zwei"));
        // With three sheets the valid indices are 0 to 2. The failed call leaves sheet 1 selected,
        // which is why the book's active sheet below is "start_liste (2)".
        QVERIFY(!writer.selectSheet(3));
    }
    const QJsonObject book = Oracle::readXlsx(path);
    QCOMPARE(Oracle::sheet(book, 0).value("name").toString(), QString("Start_Liste"));
    QCOMPARE(Oracle::sheet(book, 1).value("name").toString(), QString("start_liste (2)"));
    QCOMPARE(Oracle::sheet(book, 2).value("name").toString(), QString("Ergebnisse der Disziplin 1er Ku"));
    QCOMPARE(Oracle::xlsxCell(book, "A2", 0).value("value").toString(), QString("wieder eins"));
    QCOMPARE(Oracle::xlsxCell(book, "A1", 1).value("value").toString(), QString("zwei"));
    QCOMPARE(Oracle::xlsxCell(book, "A2", 1).value("value").toString(), QString("wieder zwei"));
    QCOMPARE(book.value("active").toString(), QString("start_liste (2)"));
}

namespace {

// A formula's text, the type openpyxl reads it as ("f": a formula, "s": a
// text) and the value it reads.
struct FormulaCase {
    const char* name;
    // Handed unchanged to both writeFormula() and write().
    const char* text;
    const char* type;
    // Differs from the text only where the writer normalises an accepted formula: "=sum(b2:b4)" is
    // read back in capitals. A refused text comes back letter for letter.
    const char* value;
};

// The accepted shape is one call of a known function over cells, ranges or a bracketed list of
// them. Anything around the call, a call inside it, another function or unbalanced brackets makes
// the whole text a plain string. It is still written, so nothing is lost.
const FormulaCase formulaCases[] = {
    {"sum", "=SUM(B2:B4)", "f", "=SUM(B2:B4)"},
    {"sum in lower case", "=sum(b2:b4)", "f", "=SUM(B2:B4)"},
    {"rank with absolute range", "=RANK(J5,$J$5:$J$20)", "f", "=RANK(J5,$J$5:$J$20)"},
    {"sumif", "=SUMIF($C$5:$C$9,C7,$P$5:$P$9)", "f", "=SUMIF($C$5:$C$9,C7,$P$5:$P$9)"},
    {"exact", "=EXACT(E3,G3)", "f", "=EXACT(E3,G3)"},
    {"large of a list", "=LARGE((D5,G5,J5,M5),2)", "f", "=LARGE((D5,G5,J5,M5),2)"},
    {"hyperlink", "=HYPERLINK(\"http://example.org\",\"x\")", "s", "=HYPERLINK(\"http://example.org\",\"x\")"},
    {"arithmetic", "=1+1", "s", "=1+1"},
    {"other function", "=AVERAGE(B2:B4)", "s", "=AVERAGE(B2:B4)"},
    {"sum with an expression", "=SUM(B2:B4)*2", "s", "=SUM(B2:B4)*2"},
    {"sum of a call", "=SUM(WEBSERVICE(A1))", "s", "=SUM(WEBSERVICE(A1))"},
    {"unbalanced", "=SUM((B2:B4)", "s", "=SUM((B2:B4)"},
};

} // namespace

void TestXlsxWriter::formulasOnlyInTheCreatorsShape_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    // The table passes the index and not the text, because the test needs it to find the case's
    // two rows in the shared workbook.
    for (int i = 0; i < int(std::size(formulaCases)); ++i)
        QTest::newRow(formulaCases[i].name) << i << QString::fromUtf8(formulaCases[i].type)
                                            << QString::fromUtf8(formulaCases[i].value);
}

void TestXlsxWriter::formulasOnlyInTheCreatorsShape()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    QFETCH(int, index);
    // Every text written once as a formula and once as a value, in rows of
    // their own of one workbook, which openpyxl reads once.
    static const QJsonObject book = [] {
        const QString path = tempFilePath("formula.xlsx");
        {
            XlsxWriter writer(path, false);
            if (!writer.addSheet("Formeln"))
                return QJsonObject();
            for (int i = 0; i < int(std::size(formulaCases)); ++i) {
                const QString text = QString::fromUtf8(formulaCases[i].text);
                // Case i uses the row indices 2i and 2i + 1. writeFormula() must return true for
                // the refused shapes too, since it then writes a text.
                if (!writer.writeFormula(2 * i, 0, text, plainStyle()))
                    return QJsonObject();
                // The same text handed over as a value is a text, whatever its shape.
                if (!writer.write(2 * i + 1, 0, text, plainStyle()))
                    return QJsonObject();
            }
        }
        return Oracle::readXlsx(path);
    }();
    QVERIFY(!book.isEmpty());
    const QString text = QString::fromUtf8(formulaCases[index].text);
    // References count from one: case 3 was written at the row indices 6 and 7 and is read from A7
    // and A8.
    const QJsonObject cell = Oracle::xlsxCell(book, QStringLiteral("A%1").arg(2 * index + 1));
    QTEST(cell.value("type").toString(), "type");
    QTEST(cell.value("value").toString(), "value");
    const QJsonObject asValue = Oracle::xlsxCell(book, QStringLiteral("A%1").arg(2 * index + 2));
    QCOMPARE(asValue.value("type").toString(), QString("s"));
    QCOMPARE(asValue.value("value").toString(), text);
}

void TestXlsxWriter::textsWithControlsAndBlanks()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = tempFilePath("texts.xlsx");
    // The literal is split because a hex escape takes every hex digit that follows, so "\x01b"
    // would be one character. XML 1.0 can't hold U+0001 or U+001F at all, and a parser turns a
    // plain "\r\n" into "\n", so these need escaping to survive.
    const QString controls = QStringLiteral("a\x01" "b\x1f" "c\td\r\ne");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Texte"));
        QVERIFY(writer.write(0, 0, controls));
        QVERIFY(writer.write(1, 0, "  eingerückt "));
        // This text looks like the escape used in workbooks for the letter A. Unless the writer
        // protects it, it would be read back as "A bleibt".
        QVERIFY(writer.write(2, 0, "_x0041_ bleibt"));
    }
    const QJsonObject book = Oracle::readXlsx(path);
    QVERIFY(!book.isEmpty());  // the file is readable XML
    QCOMPARE(Oracle::xlsxCell(book, "A2").value("value").toString(), QString("  eingerückt "));
    // The package reads back exactly what was written.
    XlsxPackage package;
    QVERIFY(package.open(path));
    XlsxWorksheet* sheet = package.worksheet(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->read(0, 0).toString(), controls);
    QCOMPARE(sheet->read(1, 0).toString(), QString("  eingerückt "));
    QCOMPARE(sheet->read(2, 0).toString(), QString("_x0041_ bleibt"));
}

void TestXlsxWriter::nothingWithoutSheet()
{
    const QString path = tempFilePath("empty.xlsx");
    {
        XlsxWriter writer(path, false);
        // Without a sheet there is nowhere to put a cell, a merge or a style. The calls must
        // return false and must not create a sheet on their own, which the count of one sheet
        // below confirms.
        QVERIFY(!writer.write(0, 0, "x"));
        QVERIFY(!writer.write(0, 0, "x", plainStyle()));
        QVERIFY(!writer.merge(0, 0, 2, 2));
        QVERIFY(!writer.setColumnWidth(0, 1));
        QVERIFY(!writer.restyleCell(0, 0, plainStyle()));
        QVERIFY(!writer.setRowStyle(0, 1, plainStyle()));
        QVERIFY(writer.addSheet("A"));
        // A sheet has 1048576 rows and 16384 columns, so the last valid indices are 1048575 and
        // 16383. The values here lie just outside, and a refused write must leave no cell behind.
        QVERIFY(!writer.write(-1, 0, "x"));
        QVERIFY(!writer.write(0, 16384, "x"));
        QVERIFY(!writer.write(1048576, 0, "x"));
    }
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QJsonObject book = Oracle::readXlsx(path);
    QCOMPARE(book.value("sheets").toArray().size(), 1);
    QVERIFY(Oracle::sheet(book).value("cells").toObject().isEmpty());
}

void TestXlsxWriter::savesAgainOnDestruction()
{
    const QString path = tempFilePath("twice.xlsx");
    const QString other = tempFilePath("other.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("A"));
        QVERIFY(writer.write(0, 0, "erst"));
        // Saving to another path writes the state of that moment and leaves the writer usable. The
        // later text "dann" must reach only the writer's own file, which is saved at the end of
        // the block.
        QVERIFY(writer.save(other));
        QVERIFY(writer.write(0, 0, "dann"));
    }
    XlsxPackage first;
    QVERIFY(first.open(other));
    QCOMPARE(first.worksheet(0)->read(0, 0).toString(), QString("erst"));
    XlsxPackage last;
    QVERIFY(last.open(path));
    QCOMPARE(last.worksheet(0)->read(0, 0).toString(), QString("dann"));

    // A workbook closed explicitly is not saved again.
    const QString closed = tempFilePath("closed.xlsx");
    {
        XlsxWriter writer(closed, false);
        QVERIFY(writer.addSheet("A"));
        QVERIFY(writer.close());
        // remove() succeeds only if the file is there, which shows that close() has written it. If
        // the destructor saved again, the file would be back at the last check.
        QVERIFY(QFile::remove(closed));
    }
    QVERIFY(!QFile::exists(closed));
}

void TestXlsxWriter::saveIntoMissingFolderFails()
{
    const QString path = testWorkDir() + "/missing/folder/liste.xlsx";
    XlsxWriter writer(path, false);
    QVERIFY(writer.addSheet("A"));
    DebugLog log;
    // Neither save() nor close() creates missing folders; both report the failure through their
    // result.
    QVERIFY(!writer.save(path));
    QVERIFY(!writer.close());
    QVERIFY(!QFile::exists(path));
}

void TestXlsxWriter::templateModeNeverSavesByItself()
{
    const QString path = tempFilePath("vorlage.xlsx");
    {
        XlsxWriter blank(path, false);
        // An added sheet without cells is enough for the destructor to save a file that can serve
        // as the template.
        QVERIFY(blank.addSheet("Vorlage"));
    }
    const QByteArray before = [&path] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        XlsxWriter writer(path, true);
        // In template mode the writer keeps no file name of its own, so a caller has to name the
        // target when saving.
        QVERIFY(writer.fileName().isEmpty());
        // The template is loaded and filled, but saved only when asked.
        QCOMPARE(writer.sheetCount(), 1);
        QVERIFY(writer.selectSheet(0));
        // This change makes the test meaningful: a writer that saved at the end of the block would
        // alter the file, and the comparison of all its bytes below would fail.
        QVERIFY(writer.write(0, 0, "x"));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestXlsxWriter::libreOfficeReadsTheValues()
{
    // Here a full spreadsheet program shows the cells as a user would see them, with number
    // formats applied and formulas calculated, which openpyxl doesn't do.
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack(), "LibreOffice");
    const QString path = tempFilePath("values.xlsx");
    {
        XlsxWriter writer(path, false);
        QVERIFY(writer.addSheet("Werte"));
        QVERIFY(writer.write(0, 0, "Name"));
        QVERIFY(writer.write(0, 1, 2.5));
        QVERIFY(writer.write(1, 1, 4));
        QVERIFY(writer.writeFormula(2, 1, "=SUM(B1:B2)", writer.defaultStyle()));
        QVERIFY(writer.write(3, 1, "=1+1"));
    }
    const QVector<QStringList> rows = Oracle::libreOfficeRows({path}).value(0);
    // If the conversion gives nothing, value(0) is an empty list. This check then ends the test
    // before rows[0] is accessed.
    QCOMPARE(rows.size(), 4);
    // As shown: the number formats end with a blank.
    QCOMPARE(rows[0], QStringList({"Name", "2.50 "}));
    QCOMPARE(rows[1], QStringList({"", "4 "}));
    // 2.5 + 4 = 6.5, without a blank at the end: a formula cell doesn't get the number format that
    // a written number gets. The text in the next row stays "=1+1" and is not calculated to 2.
    QCOMPARE(rows[2], QStringList({"", "6.5"}));
    QCOMPARE(rows[3], QStringList({"", "=1+1"}));
}

JORV_TEST_MAIN(TestXlsxWriter)

} // namespace tst_xlsxwriter
#include "tst_xlsxwriter.moc"
