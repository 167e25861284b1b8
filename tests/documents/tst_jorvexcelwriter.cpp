// Documents exported as workbooks: sheets per section, cell values and
// styles, merges, paragraphs and column widths, the creators' formulas and
// numbers beside texts that look like them, read back by openpyxl, xlrd and
// LibreOffice.
#include "documents/jorvcsvwriter.h"
#include "documents/jorvdocprinter.h"
#include "documents/jorvexcelwriter.h"
#include "documents/jorvhtmlwriter.h"
#include "documents/jorvrtfwriter.h"
#include "documents/spreadsheettext.h"
#include "documentbuilder.h"
#include "listfixture.h"
#include "pagerecorder.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvexcelwriter {

namespace {

// A document as the creators make it for a spreadsheet: 10 points, the
// page in inches.
void prepare(QTextDocument& doc, const QString& html)
{
    // defaultFont() returns a copy, so the changed font has to be set again. Text without a size
    // of its own then counts as 10 points, which paragraphStyles() checks.
    QFont font = doc.defaultFont();
    font.setPointSize(10);
    doc.setDefaultFont(font);
    doc.setHtml(html);
    doc.setPageSize(QSizeF(8.26, 11.69));
}

// Writes the HTML to a temporary file and returns its path, or an empty string if the writer
// fails, so a caller can test the path before reading the file back. The suffix decides between
// the two workbook formats.
QString exported(const QString& html, const QString& suffix = QStringLiteral("xlsx"),
                 const QStringList& sheetNames = QStringList())
{
    QTextDocument doc;
    prepare(doc, html);
    const QString path = tempFilePath("export." + suffix);
    JorvExcelWriter writer;
    writer.sheetNames = sheetNames;
    if (!writer.write(path, &doc))
        return QString();
    return path;
}

// Digits stand on both sides of the fourth column: places and start numbers in the first two,
// points in the fifth. This lets one table show where the writer keeps texts and where it makes
// numbers.
const char* const resultsHtml =
    "<table><thead><tr><th>Platz</th><th>Nr.</th><th>Name</th><th>Verein</th><th>Punkte</th></tr></thead>"
    "<tr><td>1</td><td>101</td><td>Anna Berg</td><td>RV Kunst</td><td>123,45</td></tr>"
    "<tr><td>2</td><td>102</td><td>Carla Dorn</td><td>RV Rad</td><td>12</td></tr></table>";

// The texts of the mends, each in the fourth column of its own row.
struct MendTexts
{
    // The position in this list is the test row's index, the row of the table in the document and
    // the offset into the CSV lines. A text added or moved here needs its row in
    // textsThroughBothPaths_data() at the same place.
    QStringList texts = {
        "=HYPERLINK(\"http://example.org\",\"x\")", "=1+1", "=SUM(B2:B4)", "=x", "+x", "@x", "-Anna", "-5", "3,5",
        "NaN", "Inf", "1e3", "a;b", "sagt \"ja\"", "zwei\nZeilen"};
};


// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files every writer makes of the document; the parts of a workbook
// package each on its own (the package's entries carry the time of writing).
QMap<QString, QByteArray> writtenFiles(QTextDocument& doc)
{
    QMap<QString, QByteArray> files;
    const QString xlsx = tempFilePath("written.xlsx");
    const QString xls = tempFilePath("written.xls");
    const QString csv = tempFilePath("written.csv");
    const QString rtf = tempFilePath("written.rtf");
    JorvExcelWriter xlsxWriter;
    JorvExcelWriter xlsWriter;
    JorvCsvWriter csvWriter;
    JorvRtfWriter rtfWriter;
    JorvHtmlWriter htmlWriter;
    QBuffer html;
    // If one writer fails, the whole result is an empty map, which the caller checks for, and not
    // a map with gaps.
    if (!xlsxWriter.write(xlsx, &doc) || !xlsWriter.write(xls, &doc) || !csvWriter.write(csv, &doc)
        || !rtfWriter.write(rtf, &doc, nullptr, "f") || !htmlWriter.write(&html, &doc))
        return {};
    QuaZip package(xlsx);
    if (!package.open(QuaZip::mdUnzip))
        return {};
    // Unpacks the workbook and files each part under "xlsx " and its name in the package.
    // Comparing the parts leaves out the entry times, which would differ between two runs over the
    // same document.
    for (bool more = package.goToFirstFile(); more; more = package.goToNextFile()) {
        QuaZipFile part(&package);
        if (!part.open(QIODevice::ReadOnly))
            return {};
        files["xlsx " + package.getCurrentFileName()] = part.readAll();
    }
    files["xls"] = fileBytes(xls);
    files["csv"] = fileBytes(csv);
    files["rtf"] = fileBytes(rtf);
    files["html"] = html.data();
    return files;
}

// Goes down the frame tree and adds a table before the tables nested in it. The frame passed in is
// not added itself, which suits the root frame it is called with.
void collectTables(QTextFrame* frame, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables << table;
        collectTables(child, tables);
    }
}

// A table of creator formulas, marked counts and cells that begin with a
// table, an image or nothing at all.
void oddCells(QTextDocument& doc)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Registered under the name the HTML uses, so that the image is found in the document and not
    // looked for on disk.
    doc.addResource(QTextDocument::ImageResource, QUrl("pic.png"), picture);
    QString html = "<table><thead><tr><th>Platz</th><th>Nr.</th><th>Name</th><th>Summe</th></tr></thead>";
    // The remainders mix the cases. Rows 1, 5 and 9 have no start number; the name cell begins in
    // turn with a table, an image or plain text with a line break; odd rows end in a marked
    // formula and even ones in a decimal number. Row 1, for example, has an empty second cell, an
    // image and =SUM(B3:C3): the header is sheet row 1, so data row r is sheet row r + 2.
    for (int r = 0; r < 12; ++r) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(r + 1)
                    .arg(r % 4 == 1 ? QString() : QString::number(101 + r))
                    .arg(r % 3 == 0 ? QStringLiteral("<table><tr><td>inner %1</td></tr></table>after").arg(r)
                                    : r % 3 == 1 ? QStringLiteral("<img src=\"pic.png\"> Name %1").arg(r)
                                                 : QStringLiteral("Name %1<br>zweite Zeile").arg(r))
                    .arg(r % 2 ? SpreadsheetText::formulaHtml(QStringLiteral("=SUM(B%1:C%1)").arg(r + 2))
                               : QStringLiteral("%1,5").arg(r));
    }
    doc.setHtml(html + "</table>");
    // Has to follow setHtml(), which replaces the document's content and with it any marks made
    // before.
    SpreadsheetText::markCountColumn(doc, 0);
}

} // namespace

} // namespace tst_jorvexcelwriter

// The macro specialises a template of the global namespace, so the test's namespace is closed for
// it and opened again below. The columns of columnWidths_data() use the type.
Q_DECLARE_METATYPE(QVector<QTextLength>)

namespace tst_jorvexcelwriter {

// The tests build a document, let the writers export it and have other programs read the file, so
// a mistake made alike in writing and reading cannot cancel out. REQUIRE_ORACLE stands ahead of
// such checks and names the program they need. failures() and sameFilesWhateverTheLayout() use
// none: the first looks at what a failed export leaves behind, the second compares files of the
// same document with each other.
class TestJorvExcelWriter : public QObject
{
    Q_OBJECT

private slots:
    void resultsTable();
    void spanningCell();
    void titleParagraphAndEmptyRowAfterTable();
    void sheetPerSection_data();
    void sheetPerSection();
    void columnWidths_data();
    void columnWidths();
    void paragraphStyles();
    void textsThroughBothPaths_data();
    void textsThroughBothPaths();
    void csvFieldsReadBackAsOneField();
    void libreOfficeOpensBothFormats();
    void namesStayTextsFormulasStayFormulas_data();
    void namesStayTextsFormulasStayFormulas();
    void markedCountsAreNumbers();
    void failures_data();
    void failures();
    void sameFilesWhateverTheLayout_data();
    void sameFilesWhateverTheLayout();
};

// Follows one results table through the xlsx writer. Header cells are bold texts with medium
// borders on four sides; body cells are plain with thin ones.
void TestJorvExcelWriter::resultsTable()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = exported(resultsHtml);
    QVERIFY(!path.isEmpty());
    const QJsonObject book = Oracle::readXlsx(path);
    for (const char* header : {"A1", "B1", "C1", "D1", "E1"}) {
        const QJsonObject cell = Oracle::xlsxCell(book, header);
        QVERIFY2(cell.value("bold").toBool(), header);
        QCOMPARE(cell.value("border").toArray(), QJsonArray({"medium", "medium", "medium", "medium"}));
        QCOMPARE(cell.value("type").toString(), QString("s"));
    }
    QCOMPARE(Oracle::xlsxCell(book, "A1").value("value").toString(), QString("Platz"));
    // Start numbers and places stay texts; a decimal comma makes a float,
    // a plain integer from the fourth column on an integer.
    QCOMPARE(Oracle::xlsxCell(book, "A2").value("value").toString(), QString("1"));
    QCOMPARE(Oracle::xlsxCell(book, "A2").value("type").toString(), QString("s"));
    QCOMPARE(Oracle::xlsxCell(book, "B2").value("value").toString(), QString("101"));
    QCOMPARE(Oracle::xlsxCell(book, "B2").value("type").toString(), QString("s"));
    QCOMPARE(Oracle::xlsxCell(book, "C2").value("value").toString(), QString("Anna Berg"));
    // "123,45" in the document arrives as the number 123.45 with two decimals in its format, "12"
    // as 12 with none. Both formats end in a space, which is part of the expected string.
    QCOMPARE(Oracle::xlsxCell(book, "E2").value("value").toVariant(), QVariant(123.45));
    QCOMPARE(Oracle::xlsxCell(book, "E2").value("format").toString(), QString("0.00 "));
    QCOMPARE(Oracle::xlsxCell(book, "E3").value("value").toVariant(), QVariant(12));
    QCOMPARE(Oracle::xlsxCell(book, "E3").value("format").toString(), QString("0 "));
    QVERIFY(!Oracle::xlsxCell(book, "E3").value("bold").toBool());
    QCOMPARE(Oracle::xlsxCell(book, "E3").value("border").toArray().at(0).toString(), QString("thin"));
    QCOMPARE(Oracle::sheet(book).value("name").toString(), QString("sheet 1"));
    QCOMPARE(Oracle::sheet(book).value("paperSize").toInt(), 9);
    QCOMPARE(Oracle::sheet(book).value("margins").toObject().value("left").toDouble(), 0.5);
}

// The span becomes the merged range A1:B1 with its value in A1. B1 stays empty, and the cell that
// follows the span lands in C1 and not in B1, so the columns of the two rows stay aligned.
void TestJorvExcelWriter::spanningCell()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = exported("<table><tr><td colspan=\"2\" align=\"center\">Gruppe</td><td>x</td></tr>"
                                  "<tr><td>a</td><td>b</td><td>c</td></tr></table>");
    const QJsonObject book = Oracle::readXlsx(path);
    QCOMPARE(Oracle::sheet(book).value("merged").toArray(), QJsonArray({"A1:B1"}));
    QCOMPARE(Oracle::xlsxCell(book, "A1").value("value").toString(), QString("Gruppe"));
    QCOMPARE(Oracle::xlsxCell(book, "A1").value("horizontal").toString(), QString("center"));
    QVERIFY(Oracle::xlsxCell(book, "B1").value("value").isNull());
    QCOMPARE(Oracle::xlsxCell(book, "C1").value("value").toString(), QString("x"));
    QCOMPARE(Oracle::xlsxCell(book, "B2").value("value").toString(), QString("b"));
}

// A paragraph outside a table takes a row of its own with its text in column B, without border or
// wrapping. The title is row 1, the table rows 2 and 3, row 4 stays empty and "Jury" follows in
// row 5.
void TestJorvExcelWriter::titleParagraphAndEmptyRowAfterTable()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = exported("<p>Ergebnisliste</p><table><tr><td>a</td><td>b</td></tr>"
                                  "<tr><td>c</td><td>d</td></tr></table><p>Jury</p>");
    const QJsonObject cells = Oracle::sheet(Oracle::readXlsx(path)).value("cells").toObject();
    QCOMPARE(cells.value("B1").toObject().value("value").toString(), QString("Ergebnisliste"));
    QVERIFY(cells.value("B1").toObject().value("border").toArray().at(0).isNull());
    QVERIFY(!cells.value("B1").toObject().value("wrap").toBool());
    QCOMPARE(cells.value("A2").toObject().value("value").toString(), QString("a"));
    QCOMPARE(cells.value("B3").toObject().value("value").toString(), QString("d"));
    QCOMPARE(cells.value("B5").toObject().value("value").toString(), QString("Jury"));
    // B1, the four table cells and B5. A cell written into the empty row 4, or beside one of the
    // paragraphs, would raise the count.
    QCOMPARE(cells.size(), 6);
}

// Names are used up in order; a sheet without one is called "sheet" with its own number, counted
// from 1 over the sheets and not over the unnamed ones. With one name for two sheets the second is
// therefore "sheet 2".
void TestJorvExcelWriter::sheetPerSection_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("sheets");
    QTest::newRow("named") << QStringList{"Einer", "Zweier"} << QStringList{"Einer", "Zweier"};
    QTest::newRow("one name") << QStringList{"Einer"} << QStringList{"Einer", "sheet 2"};
    QTest::newRow("unnamed") << QStringList() << QStringList{"sheet 1", "sheet 2"};
}

void TestJorvExcelWriter::sheetPerSection()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    QFETCH(QStringList, names);
    // The break before the second title starts sheet 2. The last paragraph asks for a break too,
    // but nothing follows it and it is empty itself, and the expected lists have no third sheet
    // for it.
    const QString path = exported("<table><tr><td>erste</td></tr></table>"
                                  "<p style=\"page-break-before:always\">Zweite Tabelle</p>"
                                  "<table><tr><td>zweite</td></tr></table>"
                                  "<p style=\"page-break-before:always\"></p>",
                                  "xlsx", names);
    const QJsonObject book = Oracle::readXlsx(path);
    QStringList sheets;
    for (const QJsonValue& sheet : book.value("sheets").toArray())
        sheets << sheet.toObject().value("name").toString();
    QTEST(sheets, "sheets");
    // The last argument picks the sheet, counted from 0. Rows start again at 1 on the second
    // sheet, where the title is B1 and the table begins in A2.
    QCOMPARE(Oracle::xlsxCell(book, "A1", 0).value("value").toString(), QString("erste"));
    QCOMPARE(Oracle::xlsxCell(book, "B1", 1).value("value").toString(), QString("Zweite Tabelle"));
    QCOMPARE(Oracle::xlsxCell(book, "A2", 1).value("value").toString(), QString("zweite"));
}

// Percentages are shares of the printable width; the other columns divide what the percentages
// leave. 20 and 30 percent leave 50, so two variable columns get 25 percent each. With 33.9 twice,
// the columns themselves keep 33.9, but 33 + 33 = 66 is subtracted, and the third column gets 34
// percent and not 32.2.
void TestJorvExcelWriter::columnWidths_data()
{
    QTest::addColumn<QVector<QTextLength>>("constraints");
    QTest::addColumn<QVector<double>>("inches");

    // 7.25 inches, the width to which the percentages apply.
    const double printable = 8.25 - 1.0;
    const QTextLength variable(QTextLength::VariableLength, 0);
    auto percent = [](double p) { return QTextLength(QTextLength::PercentageLength, p); };
    QTest::newRow("percentages and two variable columns")
        << QVector<QTextLength>{percent(20), percent(30), variable, variable}
        << QVector<double>{0.2 * printable, 0.3 * printable, 0.25 * printable, 0.25 * printable};
    // A fixed width (pixels at 96 per inch) counts among the columns that
    // share what the percentages leave.
    QTest::newRow("fixed width") << QVector<QTextLength>{percent(50), variable, QTextLength(QTextLength::FixedLength, 144)}
                                 << QVector<double>{0.5 * printable, 0.25 * printable, 1.5};
    // The percentages are summed as whole numbers.
    QTest::newRow("fractional percentages") << QVector<QTextLength>{percent(33.9), percent(33.9), variable}
                                            << QVector<double>{0.339 * printable, 0.339 * printable, 0.34 * printable};
}

void TestJorvExcelWriter::columnWidths()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    QFETCH(QVector<QTextLength>, constraints);
    QFETCH(QVector<double>, inches);
    QTextDocument doc;
    prepare(doc, QString());
    // The table takes as many columns as there are constraints, so each width in the file belongs
    // to the constraint at the same index.
    QTextTableFormat format;
    format.setColumnWidthConstraints(constraints);
    QTextCursor(&doc).insertTable(1, constraints.size(), format);
    const QString path = tempFilePath("widths.xlsx");
    JorvExcelWriter writer;
    QVERIFY(writer.write(path, &doc));

    const QJsonObject widths = Oracle::sheet(Oracle::readXlsx(path)).value("widths").toObject();
    for (int c = 0; c < inches.size(); ++c) {
        // Column 0 is looked up as "A", column 1 as "B" and so on. A column missing from the file
        // reads as 0 and fails the comparison.
        const double width = widths.value(QString(QChar('A' + c))).toDouble();
        // The file counts widths in its own unit, 10.27 to the inch here: a quarter of the
        // printable width, 1.8125 inches, is expected as about 18.614.
        QVERIFY2(qAbs(width - 10.27 * inches[c]) < 1e-5, qPrintable(QStringLiteral("%1: %2").arg(c).arg(width)));
    }
}

// The three paragraphs fill B1 to B3 and the table follows in row 4. Bold and font size have to
// stay with their own paragraph: B2 is larger but not bold, and B3 is back at the 10 points of the
// default font.
void TestJorvExcelWriter::paragraphStyles()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString path = exported("<p><b>Fett</b></p><p><span style=\"font-size:16pt\">Groß</span></p><p>Normal</p>"
                                  "<table><tr><td bgcolor=\"#eaf61d\">spät</td><td><b>x</b></td>"
                                  "<td align=\"right\">r</td></tr></table>");
    const QJsonObject book = Oracle::readXlsx(path);
    QVERIFY(Oracle::xlsxCell(book, "B1").value("bold").toBool());
    QCOMPARE(Oracle::xlsxCell(book, "B2").value("size").toDouble(), 16.0);
    QVERIFY(!Oracle::xlsxCell(book, "B2").value("bold").toBool());
    QCOMPARE(Oracle::xlsxCell(book, "B3").value("size").toDouble(), 10.0);
    // The colour is read back with its alpha value in front, so #eaf61d appears with a leading FF.
    QCOMPARE(Oracle::xlsxCell(book, "A4").value("fill").toString(), QString("FFEAF61D"));
    QCOMPARE(Oracle::xlsxCell(book, "C4").value("horizontal").toString(), QString("right"));
    QCOMPARE(Oracle::xlsxCell(book, "C4").value("vertical").toString(), QString("center"));
}

// Each row gives one text of MendTexts with the type and value expected in the workbook and the
// field expected in the CSV file. A text that starts with =, +, @ or - gets an apostrophe in the
// CSV unless it is a number; a field with a quote, a semicolon or a line break is put in quotes,
// and quotes inside it are doubled.
void TestJorvExcelWriter::textsThroughBothPaths_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("type");   // openpyxl's data type in the xlsx
    QTest::addColumn<QVariant>("value");  // as openpyxl reads it
    QTest::addColumn<QString>("field");  // the CSV field

    const MendTexts m;
    int i = 0;
    // Both CSV rules meet here: the apostrophe goes in front of the text, and then the whole field
    // is quoted with its inner quotes doubled.
    QTest::newRow("hyperlink") << i++ << "s" << QVariant(m.texts[0])
                               << "\"'=HYPERLINK(\"\"http://example.org\"\",\"\"x\"\")\"";
    QTest::newRow("arithmetic") << i++ << "s" << QVariant("=1+1") << "'=1+1";
    // Unmarked, a formula's shape makes no formula.
    QTest::newRow("text shaped like a creator formula") << i++ << "s" << QVariant("=SUM(B2:B4)") << "'=SUM(B2:B4)";
    QTest::newRow("equals") << i++ << "s" << QVariant("=x") << "'=x";
    QTest::newRow("plus") << i++ << "s" << QVariant("+x") << "'+x";
    QTest::newRow("at") << i++ << "s" << QVariant("@x") << "'@x";
    QTest::newRow("minus name") << i++ << "s" << QVariant("-Anna") << "'-Anna";
    // The same first character as "-Anna", but the text is a number: no apostrophe in the CSV and
    // a numeric cell in the workbook.
    QTest::newRow("negative number") << i++ << "n" << QVariant(-5) << "-5";
    QTest::newRow("decimal comma") << i++ << "n" << QVariant(3.5) << "3,5";
    // NaN, Inf and 1e3 are forms that many number parsers accept. They have to stay texts, or a
    // name spelled like one of them would turn into a number.
    QTest::newRow("NaN") << i++ << "s" << QVariant("NaN") << "NaN";
    QTest::newRow("Inf") << i++ << "s" << QVariant("Inf") << "Inf";
    QTest::newRow("exponent") << i++ << "s" << QVariant("1e3") << "1e3";
    QTest::newRow("semicolon") << i++ << "s" << QVariant("a;b") << "\"a;b\"";
    QTest::newRow("quote") << i++ << "s" << QVariant("sagt \"ja\"") << "\"sagt \"\"ja\"\"\"";
    // The workbook holds a newline where the document has U+2028, while the CSV keeps U+2028 as it
    // is, inside quotes.
    QTest::newRow("line break") << i++ << "s" << QVariant("zwei\nZeilen")
                                << "\"zwei" + QString(QChar(0x2028)) + "Zeilen\"";
}

void TestJorvExcelWriter::textsThroughBothPaths()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    // Filled by the first data row and kept for the others, so the document is written and the
    // outside reader started once and not for each of the texts.
    static QJsonObject book;
    static QList<QByteArray> lines;
    if (book.isEmpty()) {
        // One document for all rows: the texts in the fourth column.
        const MendTexts m;
        QTextDocument doc;
        prepare(doc, QString());
        QTextTable* table = QTextCursor(&doc).insertTable(m.texts.size(), 4);
        for (int r = 0; r < m.texts.size(); ++r) {
            QString text = m.texts[r];
            // A newline passed to insertText() would start a new block and so a second paragraph
            // in the cell; U+2028 keeps both lines in one block.
            text.replace('\n', QChar(0x2028));
            // Column 3 becomes column D, the first one in which an unmarked text of digits can
            // turn into a number; further left "-5" would not show the difference.
            table->cellAt(r, 3).firstCursorPosition().insertText(text);
        }
        const QString xlsx = tempFilePath("texts.xlsx");
        JorvExcelWriter excel;
        QVERIFY(excel.write(xlsx, &doc));
        book = Oracle::readXlsx(xlsx);
        const QString csv = tempFilePath("texts.csv");
        JorvCsvWriter writer;
        QVERIFY(writer.write(csv, &doc));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting at the newline is enough, because the line break inside a field is U+2028 and
        // does not cut the field in two.
        lines = file.readAll().split('\n');
    }
    // Index 7, the text "-5", is cell D8 in the workbook and entry 9 in the list of CSV lines.
    QFETCH(int, index);
    const QJsonObject cell = Oracle::xlsxCell(book, QStringLiteral("D%1").arg(index + 1));
    QTEST(cell.value("type").toString(), "type");
    QTEST(cell.value("value").toVariant(), "value");
    // The empty block before the table, then a line break before each row.
    QFETCH(QString, field);
    QCOMPARE(QString::fromUtf8(lines.value(index + 2)), ";;;" + field + ";");
}

// Checks the quoting from the reader's side: a separator, quotes and a line break inside a text
// must not split its field or row.
void TestJorvExcelWriter::csvFieldsReadBackAsOneField()
{
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack(), "LibreOffice");
    QTextDocument doc;
    prepare(doc, QString());
    QTextTable* table = QTextCursor(&doc).insertTable(1, 4);
    const QStringList texts = {"a;b", "sagt \"ja\"", QStringLiteral("zwei") + QChar(0x2028) + "Zeilen", "=x"};
    for (int c = 0; c < texts.size(); ++c)
        table->cellAt(0, c).firstCursorPosition().insertText(texts[c]);
    const QString csv = tempFilePath("fields.csv");
    JorvCsvWriter writer;
    QVERIFY(writer.write(csv, &doc));
    const QVector<QStringList> rows = Oracle::libreOfficeRows({csv}).value(0);
    // The blocks around the table come back as rows too. The table's row is the one with more than
    // one field.
    QStringList fields;
    for (const QStringList& row : rows) {
        if (row.size() > 1)
            fields = row;
    }
    // The apostrophe in front of "=x" is still there after reading: it is part of the field's
    // text, and the field is not evaluated as a formula.
    QCOMPARE(fields, QStringList({"a;b", "sagt \"ja\"", texts[2], "'=x"}));
}

// Opens the same table from both workbook formats and expects the same rows from each, so the two
// ways of writing cannot drift apart unnoticed.
void TestJorvExcelWriter::libreOfficeOpensBothFormats()
{
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack(), "LibreOffice");
    const QString xlsx = exported(resultsHtml, "xlsx");
    const QString xls = exported(resultsHtml, "xls");
    QVERIFY(!xlsx.isEmpty() && !xls.isEmpty());
    const QVector<QVector<QStringList>> files = Oracle::libreOfficeRows({xlsx, xls});
    QCOMPARE(files.size(), 2);
    for (const QVector<QStringList>& rows : files) {
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringList({"Platz", "Nr.", "Name", "Verein", "Punkte"}));
        // The first four columns are compared exactly. The points are trimmed first, since their
        // number format ends in a space and the shown text may carry it.
        QCOMPARE(rows[1].mid(0, 4), QStringList({"1", "101", "Anna Berg", "RV Kunst"}));
        QCOMPARE(rows[1][4].trimmed(), QString("123.45"));
        QCOMPARE(rows[2][4].trimmed(), QString("12"));
    }
}

// A table as a cup standings creator makes it: names from the database in
// the first columns, numbers, and the creator's marked formulas.
namespace {

// The files made from one document and read back by several programs, shared by the rows of the
// test below. office stays empty when LibreOffice cannot be used.
struct Exports
{
    QJsonObject xlsx;                      // openpyxl
    QJsonObject xls;                       // xlrd
    QList<QByteArray> csv;                 // the lines of the CSV file
    QVector<QVector<QStringList>> office;  // xlsx and xls as LibreOffice computes them
};

// Builds the exports on the first call and returns the stored result afterwards. If a writer
// fails, the result is handed back with xlsx still empty; the test checks for that, and the next
// call tries again.
const Exports& namesAndFormulas()
{
    static Exports e;
    if (!e.xlsx.isEmpty())
        return e;
    // Plain text, escaped and without a mark. The formula helper below it goes through
    // SpreadsheetText::formulaHtml(), and this is what separates a name that reads "=SUM(B2:B9)"
    // from a creator's formula.
    const auto td = [](const QString& text) { return QStringLiteral("<td>") + text.toHtmlEscaped() + "</td>"; };
    const auto formula = [](const QString& text) {
        return QStringLiteral("<td>") + SpreadsheetText::formulaHtml(text) + "</td>";
    };
    // Two rows of ten cells. D1 to F1 hold 10, 20 and 30 and are what the formulas in G1 to J1
    // work on. In row 2, G2 compares the two equal texts E2 and F2, and H2 adds the numbers of
    // column D whose name in column C equals C2. Moving a cell changes the references and so the
    // expected results.
    const QString html =
        "<table><tr>" + td("=SUM(B2:B9)") + td("+49 Verein") + td("-Anna") + td("10") + td("20") + td("30")
        + formula("=SUM(D1:F1)") + formula("=SUM(D1,F1)") + formula("=LARGE((D1,E1,F1),2)")
        + formula("=RANK(E1,$D$1:$F$1)") + "</tr><tr>" + td("@home") + td("=1+1") + td("Adler") + td("5")
        + td("x") + td("x") + formula("=EXACT(E2,F2)") + formula("=SUMIF($C$1:$C$2,C2,$D$1:$D$2)")
        + formula("=HYPERLINK(\"http://example.org\")") + td("") + "</tr></table>";
    QTextDocument doc;
    prepare(doc, html);
    const QString xlsx = tempFilePath("names.xlsx");
    const QString xls = tempFilePath("names.xls");
    const QString csv = tempFilePath("names.csv");
    JorvExcelWriter excel;
    JorvCsvWriter text;
    // One JorvExcelWriter writes both workbooks in turn, so this also depends on a writer being
    // ready for use again after a write().
    if (!excel.write(xlsx, &doc) || !excel.write(xls, &doc) || !text.write(csv, &doc))
        return e;
    QFile file(csv);
    if (file.open(QIODevice::ReadOnly))
        e.csv = file.readAll().split('\n');
    e.xls = Oracle::readXls(xls);
    if (Oracle::libreOfficeReadsBack())
        e.office = Oracle::libreOfficeRows({xlsx, xls});
    // Filled last, because a non-empty xlsx is the sign at the top that the whole set is complete.
    e.xlsx = Oracle::readXlsx(xlsx);
    return e;
}

} // namespace

// The row and column are counted from 0 within the table. The test splits a CSV line at each
// semicolon without regard to quotes, so none of these texts may contain one.
void TestJorvExcelWriter::namesStayTextsFormulasStayFormulas_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");      // as written: a name or a formula
    QTest::addColumn<bool>("formula");      // a formula in the workbooks
    QTest::addColumn<QVariant>("result");   // the stored xls result of a formula
    QTest::addColumn<QString>("computed");  // as LibreOffice shows it in both workbooks
    QTest::addColumn<QString>("field");     // the CSV field

    QTest::newRow("name like a sum") << 0 << 0 << "=SUM(B2:B9)" << false << QVariant() << "=SUM(B2:B9)"
                                     << "'=SUM(B2:B9)";
    QTest::newRow("name with plus") << 0 << 1 << "+49 Verein" << false << QVariant() << "+49 Verein" << "'+49 Verein";
    QTest::newRow("name with minus") << 0 << 2 << "-Anna" << false << QVariant() << "-Anna" << "'-Anna";
    QTest::newRow("name with at") << 1 << 0 << "@home" << false << QVariant() << "@home" << "'@home";
    QTest::newRow("name like arithmetic") << 1 << 1 << "=1+1" << false << QVariant() << "=1+1" << "'=1+1";
    // 10 + 20 + 30. The list form in the next row leaves out E1 and gives 10 + 30 = 40.
    QTest::newRow("sum of a range") << 0 << 6 << "=SUM(D1:F1)" << true << QVariant(60.0) << "60" << "=SUM(D1:F1)";
    QTest::newRow("sum of a list") << 0 << 7 << "=SUM(D1,F1)" << true << QVariant(40.0) << "40" << "=SUM(D1,F1)";
    QTest::newRow("large") << 0 << 8 << "=LARGE((D1,E1,F1),2)" << true << QVariant(20.0) << "20"
                           << "=LARGE((D1,E1,F1),2)";
    // Among 10, 20 and 30 the 20 in E1 is second, counted from the largest.
    QTest::newRow("rank") << 0 << 9 << "=RANK(E1,$D$1:$F$1)" << true << QVariant(2.0) << "2"
                          << "=RANK(E1,$D$1:$F$1)";
    // The xls file stores the truth value as the number 1, while LibreOffice shows it as TRUE.
    QTest::newRow("exact") << 1 << 6 << "=EXACT(E2,F2)" << true << QVariant(1.0) << "TRUE" << "=EXACT(E2,F2)";
    // C2 is "Adler" and C1 is not, so just D2 with its 5 is added.
    QTest::newRow("sumif") << 1 << 7 << "=SUMIF($C$1:$C$2,C2,$D$1:$D$2)" << true << QVariant(5.0) << "5"
                           << "=SUMIF($C$1:$C$2,C2,$D$1:$D$2)";
    // The mark alone does not make a formula. This one is not among those the creators use, so it
    // stays a text in the workbooks and gets the apostrophe in the CSV like an unmarked one.
    QTest::newRow("marked, but no formula of the creators")
        << 1 << 8 << "=HYPERLINK(\"http://example.org\")" << false << QVariant() << "=HYPERLINK(\"http://example.org\")"
        << "\"'=HYPERLINK(\"\"http://example.org\"\")\"";
}

void TestJorvExcelWriter::namesStayTextsFormulasStayFormulas()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl() && Oracle::haveXlrd(), "openpyxl and xlrd");
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(bool, formula);
    const Exports& e = namesAndFormulas();
    QVERIFY(!e.xlsx.isEmpty());

    // Row 1, column 6 is cell G2. The xls reader takes the same numbers as they are, counted from
    // 0.
    const QJsonObject xlsx = Oracle::xlsxCell(e.xlsx, QChar('A' + column) + QString::number(row + 1));
    QCOMPARE(xlsx.value("type").toString(), QString(formula ? "f" : "s"));
    // Formulas are compared with the text in capitals, names with the text exactly as written.
    QCOMPARE(xlsx.value("value").toString(), formula ? text.toUpper() : text);
    const QJsonObject xls = Oracle::xlsCell(e.xls, row, column);
    if (formula) {
        // The result stored beside the formula in the file, which a reader that does not
        // calculate, such as xlrd, has to rely on.
        QTEST(xls.value("value").toVariant(), "result");
    } else {
        QCOMPARE(xls.value("type").toInt(), 1);  // a text
        QCOMPARE(xls.value("value").toString(), text);
    }
    // The empty block before the table, then a line break before each row.
    QTEST(QString::fromUtf8(e.csv.value(row + 2)).split(';').value(column), "field");

    // Placed after the other checks, so that they run even where LibreOffice is not available.
    REQUIRE_ORACLE(!e.office.isEmpty(), "LibreOffice");
    QCOMPARE(e.office.size(), 2);
    QFETCH(QString, computed);
    for (const QVector<QStringList>& rows : e.office) {
        const QString shown = rows.value(row).value(column).trimmed();
        // LibreOffice shows the boolean result of a formula read from an xls
        // file as 1, as it does with the xls files it writes itself.
        if (&rows == &e.office.last() && computed == QLatin1String("TRUE"))
            QCOMPARE(shown, QString("1"));
        else
            QCOMPARE(shown, computed);
    }
}

// The ranks and start numbers a creator marks go into a workbook as numbers
// in any column; other texts of digits there stay texts.
void TestJorvExcelWriter::markedCountsAreNumbers()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl() && Oracle::haveXlrd(), "openpyxl and xlrd");
    QTextDocument doc;
    // The first column mixes plain counts with texts that merely contain digits; the second holds
    // start numbers that stay unmarked for comparison.
    prepare(doc, "<table><tr><th>Platz</th><th>Nr.</th></tr><tr><td>1</td><td>101</td></tr>"
                 "<tr><td>12</td><td>102</td></tr><tr><td>007</td><td>103</td></tr><tr><td>1.</td><td>104</td></tr>"
                 "<tr><td>2 AK</td><td>105</td></tr></table>");
    SpreadsheetText::markCountColumn(doc, 0);
    const QString xlsx = tempFilePath("counts.xlsx");
    const QString xls = tempFilePath("counts.xls");
    JorvExcelWriter writer;
    QVERIFY(writer.write(xlsx, &doc));
    QVERIFY(writer.write(xls, &doc));
    const QJsonObject book = Oracle::readXlsx(xlsx);
    const QJsonObject legacy = Oracle::readXls(xls);
    // One entry for each row of column A. "1" and "12" become numbers. "007" would lose its zeros
    // as a number, and "1." and "2 AK" are more than digits, so they stay texts like the header,
    // although the column is marked.
    const QStringList types = {"s", "n", "n", "s", "s", "s"};
    for (int r = 0; r < types.size(); ++r) {
        QCOMPARE(Oracle::xlsxCell(book, QStringLiteral("A%1").arg(r + 1)).value("type").toString(), types[r]);
        // xlrd gives 2 for a number and 1 for a text.
        QCOMPARE(Oracle::xlsCell(legacy, r, 0).value("type").toInt(), types[r] == "n" ? 2 : 1);
        // The unmarked column keeps its start numbers as texts.
        if (r > 0)
            QCOMPARE(Oracle::xlsxCell(book, QStringLiteral("B%1").arg(r + 1)).value("type").toString(), QString("s"));
    }
    QCOMPARE(Oracle::xlsxCell(book, "A3").value("value").toVariant(), QVariant(12));
    // The same cell as A3 above, since the rows are counted from 0 here.
    QCOMPARE(Oracle::xlsCell(legacy, 2, 0).value("value").toDouble(), 12.0);
}

// Two causes of failure: a folder that does not exist, for each of the three formats, and a suffix
// for which the workbook writer has no format.
void TestJorvExcelWriter::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("xlsx in a missing folder") << "missing/liste.xlsx";
    QTest::newRow("xls in a missing folder") << "missing/liste.xls";
    QTest::newRow("csv in a missing folder") << "missing/liste.csv";
    QTest::newRow("unknown suffix") << "liste.ods";
}

void TestJorvExcelWriter::failures()
{
    QFETCH(QString, path);
    QTextDocument doc;
    prepare(doc, resultsHtml);
    DebugLog log;
    const QString full = testWorkDir() + QLatin1Char('/') + path;
    // The suffix picks the writer, and anything but .csv goes to the workbook writer. That is how
    // liste.ods gets there and has to be turned down.
    if (path.endsWith(".csv")) {
        JorvCsvWriter writer;
        QVERIFY(!writer.write(full, &doc));
    } else {
        JorvExcelWriter writer;
        QVERIFY(!writer.write(full, &doc));
    }
    QVERIFY(log.has("creting the document failed"));
    // A failed export must not leave a file behind. For the unknown suffix this is a real check,
    // since its folder is not the missing one.
    QVERIFY(!QFile::exists(full));
}

void TestJorvExcelWriter::sameFilesWhateverTheLayout_data()
{
    QTest::addColumn<DocumentBuilder>("build");
    QTest::newRow("results list") << DocumentBuilder(judgedListBody<OfficeList::Results, 60>);
    QTest::newRow("start list") << DocumentBuilder(judgedListBody<OfficeList::Start, 60>);
    // The lists come from the shared fixtures; this document adds cells whose first content is a
    // table, an image or nothing, where finding the first block of a cell is hardest.
    QTest::newRow("formulas, counts, odd first cells") << DocumentBuilder(oddCells);
}

// The writers read each cell's text and marks from the document's blocks:
// the same first block of every cell as a cursor at the cell finds, and the
// same files whether or not the document has been laid out (and printed)
// before, as after the print dialog printed it and then exported it.
void TestJorvExcelWriter::sameFilesWhateverTheLayout()
{
    QFETCH(DocumentBuilder, build);
    QTextDocument doc;
    build(doc);
    // Set here for all documents alike, since oddCells() gives none of its own.
    doc.setPageSize(QSizeF(8.26, 11.69));
    QList<QTextTable*> tables;
    collectTables(doc.rootFrame(), tables);
    QVERIFY(tables.size() >= 1);
    // Has to come before anything asks for a layout: documentLayout() creates one on first use,
    // and this first set of files is meant to be written without it.
    const QMap<QString, QByteArray> fresh = writtenFiles(doc);
    QVERIFY(!fresh.isEmpty());
    // A layout would be a child object of the document. Finding none shows that the writers did
    // not ask for one while writing.
    QVERIFY(doc.findChild<QAbstractTextDocumentLayout*>() == nullptr);

    int cells = 0;
    for (QTextTable* table : qAsConst(tables)) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // findBlock() looks the position up in the document, while firstCursorPosition()
                // goes through the cell; both must arrive at the same block. A spanning cell is
                // checked once for each position it covers.
                QCOMPARE(doc.findBlock(cell.firstPosition()).position(), cell.firstCursorPosition().block().position());
                ++cells;
            }
        }
    }
    // Makes sure the loops really met a table of some size. oddCells() has 13 rows of 4 cells and
    // 4 inner tables of one cell, which makes 56.
    QVERIFY(cells > 40);

    // Printing lays the document out, and the two checks that follow confirm that pages came out
    // and that the layout has a width. Without them the second set of files could be written from
    // an untouched document and the comparison would prove nothing.
    PageRecorder recorder;
    JorvDocPrinter().print(&recorder, &doc, nullptr, "f");
    QVERIFY(!recorder.pages.isEmpty());
    QVERIFY(doc.documentLayout()->documentSize().width() > 0);
    const QMap<QString, QByteArray> laidOut = writtenFiles(doc);
    // The names are compared first, because the loop runs over the first set and would not notice
    // a part that exists in the second alone.
    QCOMPARE(laidOut.keys(), fresh.keys());
    for (auto it = fresh.constBegin(); it != fresh.constEnd(); ++it)
        QVERIFY2(laidOut.value(it.key()) == it.value(), qPrintable(it.key()));
}

JORV_TEST_MAIN(TestJorvExcelWriter)

} // namespace tst_jorvexcelwriter
#include "tst_jorvexcelwriter.moc"
