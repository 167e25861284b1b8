// The xlsx writer on an existing workbook (a template): values into new and
// pre-formatted cells, restyled cells, the parts left alone saved byte for
// byte, no calculation chain, and templates that cannot be used.
#include "documents/xlsxpackage.h"
#include "documents/xlsxwriter.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>
#include "testmain.h"

namespace tst_xlsxtemplate {

namespace {

// Gives an empty array both for a file that cannot be opened and for an empty one, so a comparison
// of bytes alone cannot tell a missing file from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture template copied into the working folder.
QString templateCopy()
{
    const QString path = tempFilePath(QStringLiteral("template.xlsx"));
    if (!writeTestFile(path, fileBytes(testDataPath(QStringLiteral("uci/uci_template.xlsx")))))
        return QString();
    return path;
}

// Starts from the writer's default style, so only the fill and the text colour are set here. They
// read back as FF000000 and FFFFFFFF in the saved file.
CellStyle blackAndWhite(const XlsxWriter& writer)
{
    CellStyle style = writer.defaultStyle();
    style.background = QBrush(Qt::black, Qt::SolidPattern);
    style.textColor = Qt::white;
    return style;
}

} // namespace

// The first three tests each call fill() for themselves and then compare the saved file with the
// template it came from; the unusable templates are built row by row from test data instead.
class TestXlsxTemplate : public QObject
{
    Q_OBJECT

private slots:
    void fillsAndSavesUnderANewName();
    void valuesAndFormatsAsReadBack();
    void libreOfficeReadsTheValues();
    void unusableTemplates_data();
    void unusableTemplates();

private:
    // Fills a copy of the template: "Results" A2 = 3 and K2 = 12.34 into
    // pre-formatted cells, D2 a name beginning with "=", D12 a new cell,
    // A1:M1 restyled, rows 15 and 16 styled; "General" B7 = "A". The saved
    // file's path.
    QString fill();
    // Set by fill(), so it names the working copy only after that call. The tests read it as the
    // "before" side of their comparisons.
    QString templatePath;
};

// Any failing step gives an empty string, which callers check before they open the result. Rows
// and columns are counted from 0 here, while the cell names read back count rows from 1: write(1,
// 10, ...) lands in K2.
QString TestXlsxTemplate::fill()
{
    templatePath = templateCopy();
    if (templatePath.isEmpty())
        return QString();
    const QString saved = tempFilePath(QStringLiteral("filled.xlsx"));
    XlsxWriter writer(templatePath, true);
    // A writer on a template reports no file name, although it was given a path. Sheet names are
    // matched by case, so "results" must fail; the successful selection comes last and leaves
    // "Results" current for the writes below.
    if (!writer.fileName().isEmpty() || writer.sheetCount() != 2 || writer.selectSheet(QStringLiteral("results"))
        || !writer.selectSheet(QStringLiteral("Results")))
        return QString();
    // The && chain stops at the first failure, and ok carries it through the later steps to the
    // save.
    bool ok = writer.write(1, 0, 3) && writer.write(1, 10, 12.34) && writer.write(1, 3, QStringLiteral("=1+1"))
              && writer.write(11, 3, QStringLiteral("neu"));
    const CellStyle head = blackAndWhite(writer);
    for (int column = 0; column <= 12; ++column)
        ok = ok && writer.restyleCell(0, column, head);
    // Both row numbers are included: 14 to 15 from 0 are rows 15 and 16 in the sheet's XML.
    ok = ok && writer.setRowStyle(14, 15, head);
    // Changes the current sheet, so it has to follow all the edits to "Results". Row 6, column 1
    // is B7.
    ok = ok && writer.selectSheet(0) && writer.write(6, 1, QStringLiteral("A"));
    return ok && writer.save(saved) ? saved : QString();
}

void TestXlsxTemplate::fillsAndSavesUnderANewName()
{
    // Read from the fixture, as the working copy does not exist until fill() has made it.
    const QByteArray before = fileBytes(testDataPath(QStringLiteral("uci/uci_template.xlsx")));
    const QString saved = fill();
    QVERIFY(!saved.isEmpty());
    // The template stays as it was: the writer never saves by itself.
    QCOMPARE(fileBytes(templatePath), before);

    XlsxPackage original;
    QVERIFY(original.open(templatePath));
    XlsxPackage written;
    QVERIFY(written.open(saved));
    // The parts that may differ or disappear. Whatever else the template holds must be found in
    // the saved package with the same bytes.
    const QStringList edited = {"[Content_Types].xml", "xl/_rels/workbook.xml.rels", "xl/workbook.xml",
                                "xl/styles.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml",
                                "xl/worksheets/sheet2.xml", "xl/calcChain.xml"};
    int untouched = 0;
    for (const QString& part : original.partNames()) {
        if (edited.contains(part))
            continue;
        QVERIFY2(written.hasPart(part), qPrintable(part));
        QCOMPARE(written.partData(part), original.partData(part));
        ++untouched;
    }
    // Guards against a loop that compared next to nothing, for example if the package listed
    // hardly any parts.
    QVERIFY(untouched >= 4);  // theme, properties, root relationships

    // No calculation chain, nor anything naming it; formulas are computed
    // anew on opening.
    QVERIFY(original.hasPart("xl/calcChain.xml"));
    QVERIFY(!written.hasPart("xl/calcChain.xml"));
    // A content type or relationship left behind would name a part that is no longer in the
    // package.
    QVERIFY(!written.partData("[Content_Types].xml").contains("calcChain"));
    QVERIFY(!written.partData("xl/_rels/workbook.xml.rels").contains("calcChain"));
    QVERIFY(written.partData("xl/workbook.xml").contains("fullCalcOnLoad=\"1\""));

    // The data validation the writer does not model stays, and the sheet's
    // children keep the schema's order.
    const QByteArray results = written.partData("xl/worksheets/sheet2.xml");
    const int merges = results.indexOf("<mergeCells");
    const int validations = results.indexOf("<dataValidations");
    const int margins = results.indexOf("<pageMargins");
    QVERIFY(results.indexOf("</sheetData>") < merges);
    // indexOf() gives -1 for a missing element, so the first check and the rising order together
    // also prove that all three are there.
    QVERIFY(merges >= 0 && merges < validations && validations < margins);
    QVERIFY(results.contains("<formula1>") && results.contains("M,W"));
    QVERIFY(results.contains("<row r=\"15\" s=\""));
    QVERIFY(results.contains("<row r=\"16\" s=\""));

    // Styles: the template's records stay, new ones are appended.
    const QByteArray oldStyles = original.partData("xl/styles.xml");
    const QByteArray newStyles = written.partData("xl/styles.xml");
    const int oldXfs = oldStyles.indexOf("<cellXfs");
    QVERIFY(oldXfs > 0);
    const QByteArray oldRecords = oldStyles.mid(oldXfs, oldStyles.indexOf("</cellXfs>") - oldXfs);
    // The opening tag is cut off because its count changes when records are appended. Cells refer
    // to these records by position, so the old run has to stay in one piece.
    const QByteArray kept = oldRecords.mid(oldRecords.indexOf('>') + 1);
    QVERIFY(newStyles.contains(kept));
    QVERIFY(newStyles.contains("FF000000"));
}

void TestXlsxTemplate::valuesAndFormatsAsReadBack()
{
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    const QString saved = fill();
    QVERIFY(!saved.isEmpty());
    const QJsonObject before = Oracle::readXlsx(templatePath);
    const QJsonObject after = Oracle::readXlsx(saved);

    const QJsonObject place = Oracle::xlsxCell(after, "A2", 1);
    QCOMPARE(place.value("value").toDouble(), 3.0);
    QCOMPARE(place.value("format").toString(), QString("0"));
    const QJsonObject points = Oracle::xlsxCell(after, "K2", 1);
    QCOMPARE(points.value("value").toDouble(), 12.34);
    // The cell's own three decimals stay, although the value written has only two.
    QCOMPARE(points.value("format").toString(), QString("0.000"));
    const QJsonObject name = Oracle::xlsxCell(after, "D2", 1);
    QCOMPARE(name.value("value").toString(), QString("=1+1"));
    // The value alone would read the same for a formula; the type shows that the name was stored
    // as text.
    QCOMPARE(name.value("type").toString(), QString("s"));
    // A new cell has the writer's default format.
    const QJsonObject fresh = Oracle::xlsxCell(after, "D12", 1);
    QCOMPARE(fresh.value("value").toString(), QString("neu"));
    QCOMPARE(fresh.value("size").toDouble(), 10.0);
    QCOMPARE(fresh.value("border").toArray(), QJsonArray({"thin", "thin", "thin", "thin"}));
    QCOMPARE(Oracle::xlsxCell(after, "B7", 0).value("value").toString(), QString("A"));

    // Restyling must leave the text alone. The thirteen headings match columns 0 to 12 in fill(),
    // A1 to M1.
    const QStringList heads = {"Rank", "Bib", "UCI ID", "Last name", "First name", "Nation", "Team",
                               "Gender", "Birth", "Time", "Points", "Status", "Line"};
    QStringList touched = {"A2", "K2", "D2", "D12"};
    for (int column = 0; column < heads.size(); ++column) {
        // One letter is enough here: column 12 gives 'A' + 12, which is "M1".
        const QString reference = QChar('A' + column) + QStringLiteral("1");
        touched << reference;
        const QJsonObject cell = Oracle::xlsxCell(after, reference, 1);
        QCOMPARE(cell.value("value").toString(), heads.at(column));
        QCOMPARE(cell.value("fill").toString(), QString("FF000000"));
        QCOMPARE(cell.value("color").toString(), QString("FFFFFFFF"));
    }
    // Every other cell of the template is as it was, style included; the
    // merges and widths stay.
    for (int sheet = 0; sheet < 2; ++sheet) {
        // Walks the cells the template had, so one that exists only in the saved file is not
        // looked at here.
        const QJsonObject cells = Oracle::sheet(before, sheet).value("cells").toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // The exceptions hold per sheet: A2 is skipped on "Results" but still compared on the
            // first sheet.
            if ((sheet == 1 && touched.contains(it.key())) || (sheet == 0 && it.key() == "B7"))
                continue;
            QCOMPARE(Oracle::xlsxCell(after, it.key(), sheet), it.value().toObject());
        }
        QCOMPARE(Oracle::sheet(after, sheet).value("merged"), Oracle::sheet(before, sheet).value("merged"));
        QCOMPARE(Oracle::sheet(after, sheet).value("widths"), Oracle::sheet(before, sheet).value("widths"));
    }
}

void TestXlsxTemplate::libreOfficeReadsTheValues()
{
    REQUIRE_ORACLE(Oracle::libreOfficeReadsBack(), "LibreOffice");
    const QString saved = fill();
    QVERIFY(!saved.isEmpty());
    const QVector<QStringList> rows = Oracle::libreOfficeRows({saved}).value(0);
    // value(0) gives an empty list if nothing was read, so this check must come before rows are
    // indexed. rows[6] is sheet row 7, where fill() put "A" into B7 and the formula's result
    // follows in the third column.
    QVERIFY(rows.size() >= 8);
    QCOMPARE(rows[0].value(0), QString("Event results"));
    // The template's formula is computed anew.
    QCOMPARE(rows[6].mid(0, 3), QStringList({"Competitor type", "A", "2"}));
}

void TestXlsxTemplate::unusableTemplates_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::addColumn<int>("sheets");

    QTest::newRow("missing") << QByteArray() << -1;
    QTest::newRow("no zip file") << QByteArray("Name;Verein\n") << -1;
    // A marker rather than file content: the test builds a real workbook with a single sheet for
    // this row.
    QTest::newRow("one sheet") << QByteArray("one sheet") << 1;
}

void TestXlsxTemplate::unusableTemplates()
{
    QFETCH(QByteArray, content);
    QFETCH(int, sheets);

    const QString path = tempFilePath(QStringLiteral("vorlage.xlsx"));
    if (content == "one sheet") {
        // Nothing calls save() here; the workbook has to be on disk once this writer goes out of
        // scope at the end of the branch, before the path is opened as a template.
        XlsxWriter blank(path, false);
        QVERIFY(blank.addSheet(QStringLiteral("General")));
    } else if (!content.isEmpty()) {
        QVERIFY(writeTestFile(path, content));
    }
    const QByteArray before = fileBytes(path);
    DebugLog log;
    {
        // The inner block ends this writer's life before the bytes are compared, so anything
        // written on destruction would show.
        XlsxWriter writer(path, true);
        QVERIFY(writer.fileName().isEmpty());
        QCOMPARE(writer.sheetCount(), sheets);
        // Index 1 is out of range even for the workbook with one sheet, and the failed call must
        // not keep sheet 0 from being selected next.
        QVERIFY(!writer.selectSheet(1));
        QCOMPARE(writer.selectSheet(0), sheets > 0);
        // With one sheet the write is accepted but never saved, so the comparison below also shows
        // that a pending edit does not reach the template.
        QCOMPARE(writer.write(0, 0, QStringLiteral("x")), sheets > 0);
        if (sheets < 0)
            QVERIFY(!writer.save(tempFilePath(QStringLiteral("copy.xlsx"))));
    }
    QCOMPARE(fileBytes(path), before);
    // Needed for the "missing" row, where the bytes are empty before and after even if the writer
    // had created an empty file.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
}

JORV_TEST_MAIN(TestXlsxTemplate)

} // namespace tst_xlsxtemplate
#include "tst_xlsxtemplate.moc"
