// Documents written as RTF, compared as exact text, and read back by a word
// processor where one is installed.
#include "documents/jorvrtfwriter.h"
#include "spreadsheetoracle.h"
#include "documentbuilder.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvrtfwriter {

namespace {

using Builder = DocumentBuilder;

// Text of an A4 page less 60 points each way, the page of every export.
const QSizeF a4Text(535, 782);

// The table border as every cell definition repeats it (border 1).
const QString border = "\\clbrdrt\\brdrs\\brdrw20\\brdrcf1 \\clbrdrl\\brdrs\\brdrw20\\brdrcf1 "
                       "\\clbrdrb\\brdrs\\brdrw20\\brdrcf1 \\clbrdrr\\brdrs\\brdrw20\\brdrcf1\n";

// The start of every row definition of a table with cell padding 2.
const QString rowStart = "\n\\trowd\\trkeep\\trgaph50\\trautofit1\n"
                         "\\trpaddfb3\\trpaddb40 \\trpaddft3\\trpaddt40 \\trpaddfl3\\trpaddl40 "
                         "\\trpaddfr3\\trpaddr40\n";

// The border of 1 and the padding of 2 are what the constants border and rowStart spell out as
// \brdrw20 and \trpaddb40, at 20 twips to the point. A change here has to be carried over to both.
// An empty widths leaves the columns without constraints.
QTextTableFormat tableFormat(const QVector<QTextLength>& widths = {})
{
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(2);
    format.setCellSpacing(0);
    format.setColumnWidthConstraints(widths);
    return format;
}

// Rows and columns count in the table's grid, also after a merge. The text goes in at the start of
// the cell, so a second call for the same cell would put its text in front of the first.
void setCell(QTextTable* table, int row, int column, const QString& text)
{
    table->cellAt(row, column).firstCursorPosition().insertText(text);
}

// Hands back a marker instead of failing, since QVERIFY can only be used in functions returning
// void. The caller's comparison then fails and shows the marker.
QString readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(file.readAll());
}

// A failed write comes back as marker text, for the same reason as in readAll(). The file is read
// before returning, so a later call that writes doc.rtf again does not disturb a result already
// taken.
QString writeRtf(QTextDocument& body, QTextDocument* header = nullptr, const QString& footer = QString())
{
    const QString path = tempFilePath(QStringLiteral("doc.rtf"));
    JorvRtfWriter writer;
    if (!writer.write(path, &body, header, footer))
        return QStringLiteral("<write failed>");
    return readAll(path);
}

// What follows the head, the page line, the footer and the header: the body
// up to the closing brace.
QString bodyOf(const QString& rtf)
{
    // The size control followed directly by a line break marks the start of the body. The footer
    // uses \fs16, and the reset to \fs20 after large text is followed by another control, not by a
    // line break.
    const QString start = QStringLiteral("\\fs20 \n");
    const int at = rtf.indexOf(start);
    // Without the marker the whole text is returned, so that the failing comparison shows what was
    // written.
    return at < 0 ? rtf : rtf.mid(at + start.size());
}

// The parent owns the document, so it lives until the test object goes. Ten points is the size the
// writer states as \fs20 (half points) before the body, which is why plain text in the expected
// strings has no size control. The width of 535 points gives the 10700 twips of a full table row.
QTextDocument* newDocument(QObject* parent)
{
    auto* document = new QTextDocument(parent);
    QFont font = QGuiApplication::font();
    font.setPointSize(10);
    document->setDefaultFont(font);
    document->setPageSize(a4Text);
    return document;
}

// ---- documents of the body cases -------------------------------------------

void titleTableEnd(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("Title");
    QTextTable* table = cursor.insertTable(1, 2, tableFormat());
    setCell(table, 0, 0, "A");
    setCell(table, 0, 1, "B");
    // insertTable() leaves the cursor in the first cell. Without this move "End" would be written
    // into the table instead of the paragraph after it.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("End");
}

void headerRow(QTextDocument& doc)
{
    QTextTableFormat format = tableFormat({QTextLength(QTextLength::PercentageLength, 30),
                                           QTextLength(QTextLength::PercentageLength, 70)});
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // Marks row 0 as a heading, which the expected text shows as \trhdr\trkeepfollow in that row
    // and not in the next. The second column stays empty, so empty cells are covered too.
    format.setHeaderRowCount(1);
    QTextTable* table = QTextCursor(&doc).insertTable(2, 2, format);
    setCell(table, 0, 0, "H");
    setCell(table, 1, 0, "x");
}

void verticalMerge(QTextDocument& doc)
{
    QTextTable* table = QTextCursor(&doc).insertTable(2, 2, tableFormat());
    // The arguments are row, column, number of rows and number of columns: column 0 becomes one
    // cell over both rows. The cell beside it in the second row is still addressed as (1, 1).
    table->mergeCells(0, 0, 2, 1);
    setCell(table, 0, 0, "v");
    setCell(table, 0, 1, "a");
    setCell(table, 1, 1, "b");
}

void horizontalMerge(QTextDocument& doc)
{
    QTextTable* table = QTextCursor(&doc).insertTable(1, 3, tableFormat());
    // Columns 0 and 1 become one cell. The last cell keeps its column number 2, although only two
    // cells are left in the row.
    table->mergeCells(0, 0, 1, 2);
    setCell(table, 0, 0, "h");
    setCell(table, 0, 2, "c");
}

// A cell over two rows and two columns beside a plain column.
void blockMerge(QTextDocument& doc)
{
    QTextTable* table = QTextCursor(&doc).insertTable(2, 3, tableFormat());
    table->mergeCells(0, 0, 2, 2);
    setCell(table, 0, 0, "m");
    setCell(table, 0, 2, "p");
    setCell(table, 1, 2, "q");
}

void unicode(QTextDocument& doc)
{
    // The two QChars are the halves of one surrogate pair, a character beyond U+FFFF. The writer
    // is expected to escape each half by itself.
    QTextCursor(&doc).insertText(QStringLiteral("Müller €") + QChar(0xd83d) + QChar(0xde00));
}

void bracesAndTilde(QTextDocument& doc)
{
    // Braces and the backslash are RTF syntax and need escaping. In RTF a tilde means a no-break
    // space only after a backslash, so a plain one must pass unchanged.
    QTextCursor(&doc).insertText("a{b}\\c ~x");
}

void bookmarkLink(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("#res");
    cursor.insertText("to", link);
    cursor.insertBlock();
    // A fresh format, so that the link of the first paragraph does not carry over to the
    // bookmark's text.
    QTextCharFormat target;
    target.setAnchor(true);
    target.setAnchorNames({"res"});
    cursor.insertText("R", target);
}

void boldLargeAndBreak(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setFontItalic(true);
    format.setFontPointSize(14);
    // The second separator ends the paragraph's text. Only the one between the words appears as
    // \line in the expected output.
    cursor.insertText("Big" + JorvDocWriter::lineSeparator + "two" + JorvDocWriter::lineSeparator, format);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // The empty character format ends bold, italic and 14 points, which the new block would
    // otherwise take over from the text before it.
    cursor.insertBlock(right, QTextCharFormat());
    cursor.insertText("r" + JorvDocWriter::noBreakSpace + "s");
}

QTextList* listOf(QTextCursor& cursor, QTextListFormat::Style style, int items)
{
    QTextListFormat format;
    format.setStyle(style);
    format.setIndent(1);
    // insertList() starts a new block for the first item, so an empty block stays in front of the
    // list. It leaves no trace in the expected output.
    QTextList* list = cursor.insertList(format);
    for (int i = 1; i <= items; ++i) {
        // The first item already has its block, so only the later ones need a new one. Each new
        // block continues the list. With items at 0 one empty item would remain.
        if (i > 1)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("i%1").arg(i));
    }
    return list;
}

void bulletItem(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    listOf(cursor, QTextListFormat::ListDisc, 1);
}

void decimalList(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    listOf(cursor, QTextListFormat::ListDecimal, 2);
}

// A table without any width constraint holding, in its second cell, another
// table without constraints.
void nestedTable(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextTable* outer = cursor.insertTable(1, 2, tableFormat());
    setCell(outer, 0, 0, "o");
    // The cursor has to stand inside the second cell for the new table to become its content
    // instead of following the outer table.
    QTextCursor inCell = outer->cellAt(0, 1).firstCursorPosition();
    QTextTable* inner = inCell.insertTable(1, 2, tableFormat());
    setCell(inner, 0, 0, "n1");
    setCell(inner, 0, 1, "n2");
}

// A table of 50 % whose columns take 25 % and the rest.
void percentTable(QTextDocument& doc)
{
    QTextTableFormat format = tableFormat({QTextLength(QTextLength::PercentageLength, 25),
                                           QTextLength(QTextLength::VariableLength, 0)});
    format.setWidth(QTextLength(QTextLength::PercentageLength, 50));
    // Without a border the cell definitions carry no \clbrdr controls, while the padding controls
    // of rowStart remain.
    format.setBorder(0);
    QTextTable* table = QTextCursor(&doc).insertTable(1, 2, format);
    setCell(table, 0, 0, "p");
    setCell(table, 0, 1, "q");
}

// Wider than the text of an A4 page, so that the writer must scale it, and in the plain ratio of 5
// to 1.
QImage wideImage()
{
    QImage image(1500, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase() once before the
// others. A slot ending in _data only supplies rows to the slot it is named after, so the two
// names must stay in step.
class TestJorvRtfWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void body_data();
    void body();
    void pageLine_data();
    void pageLine();
    void footerAndHeader();
    void lettersPastTheAlphabet_data();
    void lettersPastTheAlphabet();
    void wideImageScaledToTextWidth();
    void nestedTableWidths();
    void missingFolder();
    void writeErrorReported();
    void wordProcessorReadsIt();
};

// Fixes the size for documents that take the application font, so the results do not depend on the
// font size of the machine running the tests.
void TestJorvRtfWriter::initTestCase()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(10);
    QGuiApplication::setFont(font);
}

void TestJorvRtfWriter::body_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QString>("expected");

    // In these strings "\\n" is a backslash and the letter n in the file, while "\n" is a real
    // line break. Each \cellx is the right edge of its cell, counted from the left of the row: two
    // equal columns of 10700 twips end at 5350 and 10700.
    QTest::newRow("paragraph, table, paragraph")
        << Builder(titleTableEnd)
        << QString("\\n\\pard \\ql Title\\par\n"
                   "\n{" + rowStart + border + "\\clftsWidth1\\cellx5350\n" + border + "\\clftsWidth0\\cellx10700\n{\n"
                   "\\intbl\\itap1\\ql A\\cell\n\\intbl\\itap1\\ql B\\cell\n}\\row }\n\\pard\\itap0"
                   "\\n\\pard \\ql End\\par\n}");
    // Percentages are written in fiftieths: 100 % is 5000 and 30 % is 1500, and 30 % of 10700 puts
    // the first edge at 3210. The last column is left to take the rest (\clftsWidth0) in spite of
    // its 70 %.
    QTest::newRow("header row, percentages, table width in row 0 only")
        << Builder(headerRow)
        << QString("\n{" + rowStart + "\\trftsWidth2\\trwWidth5000\n\\trhdr\\trkeepfollow" + border
                   + "\\clftsWidth2\\clwWidth1500\\cellx3210\n" + border + "\\clftsWidth0\\cellx10700\n{\n"
                   "\\intbl\\itap1\\ql H\\cell\n\\intbl\\itap1\\ql \\cell\n}\\row " + rowStart + border
                   + "\\clftsWidth2\\clwWidth1500\\cellx3210\n" + border + "\\clftsWidth0\\cellx10700\n{\n"
                   "\\intbl\\itap1\\ql x\\cell\n\\intbl\\itap1\\ql \\cell\n}\\row }\n\\pard\\itap0}");
    // \clvmgf opens the merged cell and \clvmrg continues it in the next row. The covered cell
    // still needs its bare \cell there, because a row must have as many cell ends as definitions.
    QTest::newRow("vertical merge")
        << Builder(verticalMerge)
        << QString("\n{" + rowStart + "\\clvmgf" + border + "\\clftsWidth1\\cellx5350\n" + border
                   + "\\clftsWidth0\\cellx10700\n{\n\\intbl\\itap1\\ql v\\cell\n\\intbl\\itap1\\ql a\\cell\n}\\row "
                   + rowStart + "\\clvmrg" + border + "\\clftsWidth1\\cellx5350\n" + border
                   + "\\clftsWidth0\\cellx10700\n{\n\\cell\\intbl\\itap1\\ql b\\cell\n}\\row }\n\\pard\\itap0}");
    // A third of 10700 is 3566.67, cut to 3566 for each column. The merged cell therefore ends at
    // 2 x 3566 = 7132 and the row at 3 x 3566 = 10698, two twips short of the text width.
    QTest::newRow("horizontal merge: one definition at the right edge")
        << Builder(horizontalMerge)
        << QString("\n{" + rowStart + border + "\\clftsWidth1\\cellx7132\n" + border
                   + "\\clftsWidth0\\cellx10698\n{\n\\intbl\\itap1\\ql h\\cell\n\\intbl\\itap1\\ql c\\cell\n}\\row "
                   "}\n\\pard\\itap0}");
    QTest::newRow("cell over rows and columns: one definition and one end per row")
        << Builder(blockMerge)
        << QString("\n{" + rowStart + "\\clvmgf" + border + "\\clftsWidth1\\cellx7132\n" + border
                   + "\\clftsWidth0\\cellx10698\n{\n\\intbl\\itap1\\ql m\\cell\n\\intbl\\itap1\\ql p\\cell\n}\\row "
                   + rowStart + "\\clvmrg" + border + "\\clftsWidth1\\cellx7132\n" + border
                   + "\\clftsWidth0\\cellx10698\n{\n\\cell\\intbl\\itap1\\ql q\\cell\n}\\row }\n\\pard\\itap0}");
    // Half of 10700 is 5350, and 25 % of that is 1337.5, cut to 1337. The rest, 4012.5, is cut to
    // 4012, so the row ends at 5349. Written in fiftieths, the 50 % is 2500 and the 25 % is 1250.
    QTest::newRow("percentages of a half-wide table")
        << Builder(percentTable)
        << QString("\n{" + rowStart + "\\trftsWidth2\\trwWidth2500\n\\clftsWidth2\\clwWidth1250\\cellx1337\n"
                   "\\clftsWidth0\\cellx5349\n{\n\\intbl\\itap1\\ql p\\cell\n\\intbl\\itap1\\ql q\\cell\n}\\row "
                   "}\n\\pard\\itap0}");
    QTest::newRow("unicode escapes, signed above U+7FFF")
        << Builder(unicode) << QString("\\n\\pard \\ql M\\u252?ller \\u8364?\\u-10179?\\u-8704?\\par\n}");
    QTest::newRow("braces, backslash and a tilde as it stands")
        << Builder(bracesAndTilde) << QString("\\n\\pard \\ql a\\{b\\}\\\\c ~x\\par\n}");
    // The switch \l of the HYPERLINK field needs its backslash doubled inside RTF, hence four in
    // the C++ string. The bookmark is an empty pair of start and end behind its text.
    QTest::newRow("link to a bookmark and the bookmark")
        << Builder(bookmarkLink)
        << QString("\\n\\pard \\ql \n{\\field{\\*\\fldinst HYPERLINK \\\\l \"res\"}{\\fldrslt to}} \\par\n"
                   "\\n\\pard \\ql R{\\*\\bkmkstart res}{\\*\\bkmkend res}\\par\n}");
    // 14 points are \fs28 in half points. The controls are undone in the reverse order before the
    // paragraph ends. The page break comes as a paragraph of its own ahead of the right-aligned
    // one.
    QTest::newRow("bold italic large with line breaks, page break, right and no-break space")
        << Builder(boldLargeAndBreak)
        << QString("\\n\\pard \\ql \\i \\b \\fs28 Big\\line two\\fs20 \\b0 \\i0 \\par\n"
                   "\\n\\pard\\page\\par\\n\\n\\pard \\qr r s\\par\n}");
    QTest::newRow("bulleted item") << Builder(bulletItem) << QString("\\pard\\fi-300\\li650\\bullet\\tab i1\\par\n}");
    QTest::newRow("numbered items")
        << Builder(decimalList)
        << QString("\\pard\\fi-300\\li650 1.\\tab i1\\par\n\\pard\\fi-300\\li650 2.\\tab i2\\par\n}");
}

void TestJorvRtfWriter::body()
{
    QFETCH(Builder, build);
    QFETCH(QString, expected);
    QTextDocument* doc = newDocument(this);
    build(*doc);
    // An exact comparison, so the closing brace of the whole file is part of every expected
    // string.
    QCOMPARE(bodyOf(writeRtf(*doc)), expected);
}

// The paper is the text size plus the margins. For the letter row, 575 points are 11500 twips,
// which leaves 740 of 12240, or 370 a side. The height leaves 15840 - 14840 = 1000: half would be
// 500, so the top is held to 370 and the bottom gets 630.
void TestJorvRtfWriter::pageLine_data()
{
    QTest::addColumn<QSizeF>("pageSize");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("footerEdges");

    // 535 x 20 + 2 x 600 = 11900 wide and 782 x 20 + 2 x 600 = 16840 high. The three footer cells
    // take 10 %, 80 % and the rest, with edges at 1070, 9630 and 10700.
    QTest::newRow("portrait A4")
        << a4Text << QString("\\paperw11900\\paperh16840\\margl600\\margr600\\margt600\\margb600\\pgnstarts1\\pgndec\n")
        << QString("\\cellx1070\n\\clvertalc\\clftsWidth2\\clwWidth4000\\cellx9630\n\\clftsWidth0\\cellx10700\n");
    QTest::newRow("landscape A4")
        << a4Text.transposed()
        << QString("\\paperw16840\\paperh11900\\margl600\\margr600\\margt600\\margb600\\pgnstarts1\\pgndec\n")
        << QString("\\cellx1564\n\\clvertalc\\clftsWidth2\\clwWidth4000\\cellx14076\n\\clftsWidth0\\cellx15640\n");
    // On letter paper the side margins are smaller than half the spare
    // height: the top margin keeps to the side margins, the bottom takes
    // the rest.
    QTest::newRow("letter, top margin kept small")
        << QSizeF(575, 742)
        << QString("\\paperw12240\\paperh15840\\margl370\\margr370\\margt370\\margb630\\pgnstarts1\\pgndec\n")
        << QString("\\cellx1150\n\\clvertalc\\clftsWidth2\\clwWidth4000\\cellx10350\n\\clftsWidth0\\cellx11500\n");
}

void TestJorvRtfWriter::pageLine()
{
    QFETCH(QSizeF, pageSize);
    QFETCH(QString, line);
    QFETCH(QString, footerEdges);
    QTextDocument* doc = newDocument(this);
    doc->setPageSize(pageSize);
    QTextCursor(doc).insertText("x");
    const QString rtf = writeRtf(*doc);
    // The text up to the first footer cell's width is the same for every page size. Only the page
    // line before it and the cell edges after it depend on the row.
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}}\n"
                           "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\n"
                           "{\\info{\\author Velto-Qt}}\n"
                           + line + "{\\footer\n{\n\\trowd\\trkeep\\trgaph50\\trautofit1\n\\clftsWidth2\\clwWidth500"
                           + footerEdges));
    QVERIFY(rtf.endsWith("\\fs20 \n\\n\\pard \\ql x\\par\n}"));
}

void TestJorvRtfWriter::footerAndHeader()
{
    // Stops right after the \intbl of the middle cell, since the paragraph in that cell is what
    // differs between the two cases below.
    const QString footerStart = "{\\footer\n{\n\\trowd\\trkeep\\trgaph50\\trautofit1\n"
                                "\\clftsWidth2\\clwWidth500\\cellx1070\n"
                                "\\clvertalc\\clftsWidth2\\clwWidth4000\\cellx9630\n\\clftsWidth0\\cellx10700\n"
                                "{\n\\intbl\\ql\\fs16\\chdate\\cell\n\\intbl";
    const QString footerEnd = "\\cell\n\\intbl\\qr\\fs16 \\chpgn  / {\\field {\\*\\fldinst NUMPAGES \\\\*MERGEFORMAT}}"
                              "\\cell\n}\n\\row }\n\\pard\\par}\n";

    QTextDocument* doc = newDocument(this);
    QTextCursor(doc).insertText("x");
    // Without a footer text the middle cell holds the writer's own line. The \fs20 directly after
    // the footer shows that no header group is written when there is no header.
    QVERIFY(writeRtf(*doc).contains(footerStart + "\\n\\pard \\qc erstellt mit Velto-Qt\\par\n" + footerEnd
                                    + "\\fs20 \n"));

    QTextDocument header;
    header.setDefaultFont(doc->defaultFont());
    header.setHtml("<p align=\"right\">Kopf</p>");
    const QString rtf = writeRtf(*doc, &header, "Zeile 1\nZeile 2");
    // The line break in the footer text becomes \line inside one paragraph. The header group comes
    // after the footer and before the body.
    QVERIFY2(rtf.contains(footerStart + "\\n\\pard \\qc Zeile 1\\line Zeile 2\\par\n" + footerEnd
                          + "{\\header \\n\\pard \\qr Kopf\\par\n\\pard\\par}\n\\fs20 \n"),
             qPrintable(rtf));
}

void TestJorvRtfWriter::lettersPastTheAlphabet_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("numbers");

    QTest::newRow("lower alpha") << int(QTextListFormat::ListLowerAlpha)
                                 << QStringList{" a)", " z)", " aa)", " ab)", " az)", " ba)"};
    QTest::newRow("upper alpha") << int(QTextListFormat::ListUpperAlpha)
                                 << QStringList{" A", " Z", " AA", " AB", " AZ", " BA"};
}

void TestJorvRtfWriter::lettersPastTheAlphabet()
{
    QFETCH(int, style);
    QFETCH(QStringList, numbers);
    QTextDocument* doc = newDocument(this);
    QTextCursor cursor(doc);
    // 53 is the first number whose leading letter moves on to b, so the list must be at least this
    // long.
    listOf(cursor, QTextListFormat::Style(style), 53);
    const QString body = bodyOf(writeRtf(*doc));
    // Letters count without a zero: 26 is z, 27 = 26 + 1 is aa, 52 = 26 + 26 is az and 53 = 2 x 26
    // + 1 is ba. These items lie on both sides of each change.
    const QList<int> items = {1, 26, 27, 28, 52, 53};
    for (int i = 0; i < items.size(); ++i) {
        // The \par after the item's text keeps "i1" from matching in "i10" and the like.
        const QString item = QStringLiteral("\\pard\\fi-300\\li650%1\\tab i%2\\par\n").arg(numbers.at(i)).arg(items.at(i));
        QVERIFY2(body.contains(item), qPrintable(item));
    }
}

void TestJorvRtfWriter::wideImageScaledToTextWidth()
{
    const QString path = tempFilePath(QStringLiteral("wide.png"));
    QVERIFY(wideImage().save(path));
    QTextDocument* doc = newDocument(this);
    QTextImageFormat image;
    image.setName(path);
    QTextCursor(doc).insertImage(image);
    const QString body = bodyOf(writeRtf(*doc));

    // 1500 pixels are 2083 in the writer's units, the text 10700 twips 743:
    // 743 wide, 300 x 100 / 72 x 743 / 2083 = 148 high.
    const QString start = "\\n\\pard \\ql {\\*\\shppict{\\pict\\picwgoal10699\\pichgoal2131\\pngblip \n";
    QVERIFY2(body.startsWith(start), qPrintable(body.left(200)));
    // Hex digits contain no brace, so the first closing pair of braces is the end of the picture
    // data.
    QString hex = body.mid(start.size(), body.indexOf("}}\n") - start.size());
    const QStringList lines = hex.split('\n');
    QVERIFY(lines.size() > 1);
    // 128 digits are 64 bytes a line. Only the last line may be shorter.
    QCOMPARE(lines.first().size(), 128);
    QVERIFY(lines.last().size() <= 128);
    QImage back;
    QVERIFY(back.loadFromData(QByteArray::fromHex(hex.remove('\n').toLatin1()), "PNG"));
    // The pixels are stored at full size. The scaling lies only in \picwgoal and \pichgoal, which
    // are 743 and 148 units at 14.4 twips each, cut to 10699 and 2131.
    QCOMPARE(back.size(), QSize(1500, 300));
    QVERIFY(body.endsWith("}}\n\\par\n}"));
}

void TestJorvRtfWriter::nestedTableWidths()
{
    QTextDocument* doc = newDocument(this);
    nestedTable(*doc);
    const QString body = bodyOf(writeRtf(*doc));
    // Without constraints the outer cells share the width, and the nested
    // table takes the width the enclosing table leaves, never more.
    const QString expected =
        "\n{" + rowStart + border + "\\clftsWidth1\\cellx5350\n" + border + "\\clftsWidth0\\cellx10700\n{\n"
        "\\intbl\\itap1\\ql o\\cell\n\\intbl\\itap1\\ql "
        "\n{\\intbl\\itap2\\ql n1{\\nestcell{\\nonesttables\\par}\\pard} \n"
        "\\intbl\\itap2\\ql n2{\\nestcell{\\nonesttables\\par}\\pard} \n"
        " {\\*\\nesttableprops " + rowStart + border + "\\clftsWidth1\\cellx5350\n" + border
        + "\\clftsWidth0\\cellx10700\n\\nestrow}}\n\\intbl\\itap1\\cell\n}\\row }\n\\pard\\itap0}";
    // In the inner table the cells come first and the row definition after them, in
    // \nesttableprops closed by \nestrow, the reverse of the outer row. \itap gives the depth of
    // nesting, so the outer cell must return to \itap1 before its own \cell.
    QCOMPARE(body, expected);
}

void TestJorvRtfWriter::missingFolder()
{
    QTextDocument* doc = newDocument(this);
    QTextCursor(doc).insertText("x");
    // The test does not create the folder "missing", so the file cannot be opened. write() has to
    // return false and leave nothing at the path.
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("missing/doc.rtf"));
    JorvRtfWriter writer;
    QVERIFY(!writer.write(path, doc, nullptr, QString()));
    QVERIFY(!QFile::exists(path));
}

void TestJorvRtfWriter::writeErrorReported()
{
    QTextDocument* doc = newDocument(this);
    // The 5000 letters alone exceed the limit of 1000 set below, so the file cannot be written
    // whole. Unlike in missingFolder(), the failure comes while writing and not from a missing
    // folder.
    QTextCursor(doc).insertText(QString(5000, QLatin1Char('x')));
    const QString path = tempFilePath(QStringLiteral("limited.rtf"));
    FileSizeLimit limit(1000);
    if (!limit.active)
        QSKIP("the file size limit cannot be set here");
    JorvRtfWriter writer;
    QVERIFY(!writer.write(path, doc, nullptr, QString()));
}

void TestJorvRtfWriter::wordProcessorReadsIt()
{
    if (!Oracle::libreOfficeReadsBack() || QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("LibreOffice or pdftotext is not at hand (the test command installs them; no LibreOffice under the "
              "sanitizers)");

    QTextDocument* doc = newDocument(this);
    const QString picture = tempFilePath(QStringLiteral("picture.png"));
    QVERIFY(wideImage().save(picture));
    doc->setHtml(QStringLiteral("<p>Müller € <a href=\"https://example.org/\">Verweis</a></p>"
                                "<ul><li>Punkt</li></ul>"
                                "<table width=\"100%\" border=\"1\"><tr><td width=\"30%\">Links</td><td>"
                                "<table border=\"1\"><tr><td>Innen</td></tr></table></td></tr></table>"
                                "<p><img src=\"%1\" width=\"200\" height=\"40\"></p>")
                     .arg(picture));
    // Only the size is changed, so the font family stays that of the document.
    QFont font = doc->defaultFont();
    font.setPointSize(10);
    doc->setDefaultFont(font);
    doc->setPageSize(a4Text);
    QTextDocument header;
    header.setHtml(QStringLiteral("<p>Kopfzeile</p>"));
    const QString path = QDir(testWorkDir()).filePath(QStringLiteral("office.rtf"));
    JorvRtfWriter writer;
    QVERIFY(writer.write(path, doc, &header, QStringLiteral("Fußzeile")));

    const QStringList pdf = Oracle::libreOfficeConvert({path}, QStringLiteral("pdf"));
    QVERIFY2(QFile::exists(pdf.first()), "LibreOffice did not convert the file");
    QProcess text;
    // The dash makes pdftotext print to standard output, from where the text is read once the
    // process has ended.
    text.start(QStringLiteral("pdftotext"), {pdf.first(), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString shown = QString::fromUtf8(text.readAllStandardOutput());
    // Each piece is looked for by itself, since the order and spacing of the extracted text depend
    // on the page layout. Together they cover the paragraph, link, list, both tables, header and
    // footer.
    for (const QString& expected : {QStringLiteral("Müller €"), QStringLiteral("Verweis"), QStringLiteral("Punkt"),
                                    QStringLiteral("Links"), QStringLiteral("Innen"), QStringLiteral("Kopfzeile"),
                                    QStringLiteral("Fußzeile")})
        QVERIFY2(shown.contains(expected), qPrintable(expected + " not in:\n" + shown));
}

// The test class is named without its namespace here, so this line has to stay inside it. The moc
// output follows at the end because the class with Q_OBJECT is defined in this source file.
JORV_TEST_MAIN(TestJorvRtfWriter)

} // namespace tst_jorvrtfwriter
#include "tst_jorvrtfwriter.moc"
