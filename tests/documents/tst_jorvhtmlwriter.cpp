// Documents written as HTML, byte for byte, into files and devices.
#include "documents/jorvhtmlwriter.h"
#include "documentbuilder.h"
#include "testsupport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvhtmlwriter {

namespace {

using Builder = DocumentBuilder;

// With the test's application font of 10 points and no page size (the
// default page, 535 points wide: 713 pixels).
const QByteArray head =
    "<!DOCTYPE html>\n<html>\n<head>\n<title></title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
    "<style>\nbody { \n    font-size: 10pt;\n   width: 713px;\n   margin: auto;\n"
    "   font-family: Arial, sans-serif;\n}\n</style>\n</head>\n<body>\n";
// Starts with a line break although the body already ends in one, so a blank line stands between
// the last paragraph and the closing tags.
const QByteArray tail = "\n</body></html>";

// Smallest document with more than one block. The page test compares its exact bytes, while the
// device and failure tests only need something to write.
void twoParagraphs(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("A");
    cursor.insertBlock();
    cursor.insertText("B");
}

// Builds "x", a list with items "i1", "i2" and so on, then "y" outside the list. With two items
// the blocks read x, i1, i2, y, which lets the expected HTML show both the opening and the closing
// of the list between ordinary paragraphs.
void paragraphListParagraph(QTextDocument& doc, QTextListFormat::Style style, int items)
{
    QTextCursor cursor(&doc);
    cursor.insertText("x");
    cursor.insertBlock();
    QTextList* list = cursor.createList(style);
    for (int i = 1; i <= items; ++i) {
        // createList() has already turned the current block into the first item, so a new block is
        // needed only from the second item on. Without this check the list would begin with an
        // empty item.
        if (i > 1)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("i%1").arg(i));
    }
    // A block inserted after a list item takes over its format and so joins the list. It has to be
    // removed again, or "y" would be written as one more item.
    cursor.insertBlock();
    list->remove(cursor.block());
    // Taking a block out of a list leaves the list's indent on the block. The fresh format clears
    // that, so "y" is a plain paragraph.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText("y");
}

void bulletList(QTextDocument& doc)
{
    paragraphListParagraph(doc, QTextListFormat::ListDisc, 2);
}

void numberedList(QTextDocument& doc)
{
    paragraphListParagraph(doc, QTextListFormat::ListDecimal, 1);
}

// Fills one cell through a cursor at its first position. Without an alignment the block format is
// left untouched, which is how the rows get cells with no align attribute.
void setCell(QTextTable* table, int row, int column, const QString& text, Qt::Alignment align = Qt::Alignment())
{
    QTextCursor cursor = table->cellAt(row, column).firstCursorPosition();
    if (align) {
        QTextBlockFormat format;
        format.setAlignment(align);
        cursor.setBlockFormat(format);
    }
    cursor.insertText(text);
}

// Two by two table whose first row is a header. The expected output puts that row into thead with
// th cells, gives the column widths to those cells only, and gives them a left alignment though
// none is set here.
void headerRowTable(QTextDocument& doc)
{
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    format.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 30),
                                      QTextLength(QTextLength::PercentageLength, 70)});
    QTextTable* table = QTextCursor(&doc).insertTable(2, 2, format);
    setCell(table, 0, 0, "H1");
    setCell(table, 0, 1, "H2");
    setCell(table, 1, 0, "a");
    setCell(table, 1, 1, "1", Qt::AlignRight);
}

// Two tables in one document: a fixed width with a column span, then a percentage width with a row
// span. The widths must come out as "300" and "50%".
void spannedTables(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::FixedLength, 300));
    QTextTable* fixed = cursor.insertTable(2, 2, format);
    // The arguments are row, column, number of rows, number of columns: one row by two columns
    // becomes colspan="2", and the row is written with a single td.
    fixed->mergeCells(0, 0, 1, 2);
    setCell(fixed, 0, 0, "s", Qt::AlignLeft | Qt::AlignAbsolute);
    setCell(fixed, 1, 0, "t", Qt::AlignHCenter);
    // Merging a single cell with itself changes nothing, so the expected td carries no span
    // attribute. The cell also gets no text, which covers an empty cell.
    fixed->mergeCells(1, 1, 1, 1);
    // Inserting a table leaves the cursor in its first cell. Without this move the second table
    // would be nested inside the first.
    cursor.movePosition(QTextCursor::End);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 50));
    QTextTable* percent = cursor.insertTable(2, 1, format);
    // Two rows by one column become rowspan="2". The second row then has no cell of its own and is
    // expected as an empty tr.
    percent->mergeCells(0, 0, 2, 1);
    setCell(percent, 0, 0, "r");
}

// Characters special to HTML, plus two line separators. The one before "d" becomes a br tag with a
// line break; the one that ends the paragraph leaves no trace in the expected output.
void escapes(QTextDocument& doc)
{
    QTextCursor(&doc).insertText("a < b & c\"'>" + JorvDocWriter::lineSeparator + "d" + JorvDocWriter::lineSeparator);
}

void noBreakSpaces(QTextDocument& doc)
{
    QTextCursor(&doc).insertText("a" + JorvDocWriter::noBreakSpace + JorvDocWriter::noBreakSpace + "b");
}

void alignedBreaks(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("x");
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignRight);
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(format);
    cursor.insertText("y");
    format.setAlignment(Qt::AlignHCenter);
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    cursor.insertBlock(format);
    cursor.insertText("z");
    // Starts from an empty format again, since the page break policy set above would otherwise
    // carry over to the last paragraph.
    format = QTextBlockFormat();
    format.setAlignment(Qt::AlignJustify);
    cursor.insertBlock(format);
    cursor.insertText("w");
}

// The ruler width is a property of an otherwise empty block, and that block is expected as a
// single hr in place of a paragraph.
void rule(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("x");
    QTextBlockFormat format;
    format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
    cursor.insertBlock(format);
    // Passing an empty format matters here: a plain insertBlock() would copy the ruler property to
    // the block of "y".
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("y");
}

void tagOrder(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("p");
    QTextCharFormat format;
    format.setFontUnderline(true);
    format.setFontStrikeOut(true);
    format.setFontItalic(true);
    format.setFontWeight(QFont::Bold);
    format.setForeground(QColor(255, 0, 0));
    cursor.insertText("f", format);
    // The explicit empty format ends the styling. Without it the text would be inserted with the
    // format of "f" before it.
    cursor.insertText("q", QTextCharFormat());
}

// One letter per size, to be judged against the document's default font. With a default of 10
// points, 14 gives two nested big tags, 13 gives one, 7 gives one small tag and 10 gives none.
void sizes(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    for (const auto& [text, size] : {std::pair<const char*, int>{"a", 14}, {"b", 7}, {"c", 13}, {"d", 10}}) {
        QTextCharFormat format;
        format.setFontPointSize(size);
        cursor.insertText(text, format);
    }
}

// Bold text that is also a link. The expected output has the anchor around "y" but no b tag.
void linkedBold(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("x");
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    format.setAnchor(true);
    format.setAnchorHref("u.html");
    cursor.insertText("y", format);
    cursor.insertText("z", QTextCharFormat());
}

// Inserts "t" as a link that also carries anchor names. In the output each name becomes an empty
// anchor of its own, placed before the anchor with the href.
void insertLink(QTextDocument& doc, const QString& href, const QStringList& names)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(href);
    format.setAnchorNames(names);
    QTextCursor(&doc).insertText("t", format);
}

// Attribute values with special characters. Quotes, "<" and "&" are expected as entities, while
// ">" stays as it is, so "<m>" turns into "&lt;m>".
void quotedLink(QTextDocument& doc)
{
    insertLink(doc, "a\"b<c&d", {"n\"1", "<m>"});
}

void ordinaryLink(QTextDocument& doc)
{
    insertLink(doc, "http://example.org/list.html", {"top"});
}

void ownFileLink(QTextDocument& doc)
{
    // The base URL names the document's own file. A link to the same path is then shortened to its
    // fragment, so "/data/list.html#sec" becomes "#sec".
    doc.setBaseUrl(QUrl::fromLocalFile("/data/list.html"));
    insertLink(doc, "/data/list.html#sec", {});
}

// Hands the writer a buffer that is not open yet, so these tests also rely on the writer opening
// the device. A failure returns a text that matches no expected HTML, which makes the caller's
// comparison fail visibly.
QByteArray writeToBuffer(QTextDocument& doc, bool bodyOnly = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    JorvHtmlWriter writer;
    writer.bodyOnly = bodyOnly;
    if (!writer.write(&buffer, &doc))
        return "write failed";
    return bytes;
}

// Returns a marker text when the file can't be opened, so a missing file is not mistaken for an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// Saves a plain red picture and returns its path, or an empty string if saving failed. The single
// colour lets a test check one pixel after decoding.
QString savedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = tempFilePath("picture.png");
    return image.save(path) ? path : QString();
}

// A device that takes nothing.
class FullDevice : public QIODevice
{
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports an error for each write, while opening the device still works through QIODevice.
    // This reaches the failure that comes after a successful open.
    qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

// Qt Test runs the private slots as tests, with initTestCase() ahead of the others. body_data() is
// not a test itself but supplies the rows for body(), which runs once per row.
class TestJorvHtmlWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void page();
    void body_data();
    void body();
    void tinyDefaultFont();
    void editorFlags();
    void images();
    void floatingImage();
    void unopenableFile();
    void readOnlyDevice();
    void failingWrites();
    void deviceIsClosedAfterwards();
};

// New documents take their default font from the application, so the size is fixed before the
// first one is created. Both the "10pt" in the expected head and the big and small levels depend
// on it. Only the size is changed; the rest of the font stays.
void TestJorvHtmlWriter::initTestCase()
{
    QFont font = QGuiApplication::font();
    font.setPointSize(10);
    QGuiApplication::setFont(font);
}

// Writes the same document once by path and once to a device, and expects identical bytes from
// both overloads.
void TestJorvHtmlWriter::page()
{
    QTextDocument doc;
    twoParagraphs(doc);
    const QByteArray expected = head + "A</p>\n<p>B</p>\n<p></p>\n" + tail;

    const QString path = tempFilePath("page.html");
    JorvHtmlWriter writer;
    QVERIFY(writer.write(path, &doc));
    QCOMPARE(readFile(path), expected);
    QCOMPARE(writeToBuffer(doc), expected);
}

// Each row pairs a function that fills an empty document with the body expected for it. The head
// and tail are left out here because body() adds them itself.
void TestJorvHtmlWriter::body_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("bulleted list") << Builder(bulletList)
                                   << QByteArray("x</p>\n<p><ul><li>i1</li>\n<li>i2</li>\n</ul><p>y</p>\n<p></p>\n");
    QTest::newRow("numbered list") << Builder(numberedList)
                                   << QByteArray("x</p>\n<p><ol><li>i1</li>\n</ol><p>y</p>\n<p></p>\n");
    QTest::newRow("header row with widths, right-aligned number")
        << Builder(headerRowTable)
        << QByteArray("</p>\n<table>\n"
                      "\t<thead><tr>\n\t\t<th width=\"30%\"  align=\"left\">\nH1\t\t</th>\n"
                      "\t\t<th width=\"70%\"  align=\"left\">\nH2\t\t</th>\n\t</tr></thead>\n"
                      "\t<tr>\n\t\t<td>\na\t\t</td>\n\t\t<td align=\"right\">\n1\t\t</td>\n\t</tr>\n"
                      "</table>\n<p></p>\n<p></p>\n");
    QTest::newRow("table widths and spans")
        << Builder(spannedTables)
        << QByteArray("</p>\n<table width=\"300\">\n"
                      "\t<tr>\n\t\t<td align=\"left\" colspan=\"2\">\ns\t\t</td>\n\t</tr>\n"
                      "\t<tr>\n\t\t<td align=\"center\">\nt\t\t</td>\n\t\t<td>\n\t\t</td>\n\t</tr>\n"
                      "</table>\n<p></p>\n<table width=\"50%\">\n"
                      "\t<tr>\n\t\t<td rowspan=\"2\">\nr\t\t</td>\n\t</tr>\n\t<tr>\n\t</tr>\n"
                      "</table>\n<p></p>\n<p></p>\n");
    QTest::newRow("escapes and line separators")
        << Builder(escapes) << QByteArray("a &lt; b &amp; c&quot;&#039;&gt;<br>\nd</p>\n<p></p>\n");
    QTest::newRow("no-break spaces") << Builder(noBreakSpaces) << QByteArray("a&nbsp;&nbsp;b</p>\n<p></p>\n");
    QTest::newRow("alignment and page breaks")
        << Builder(alignedBreaks)
        << QByteArray("x</p>\n<p align=\"right\" style='page-break-before:always'>y</p>\n"
                      "<p align=\"center\" style='page-break-after:always'>z</p>\n<p align=\"center\">w</p>\n"
                      "<p></p>\n");
    QTest::newRow("horizontal rule") << Builder(rule) << QByteArray("x</p>\n<hr>\n<p>y</p>\n<p></p>\n");
    QTest::newRow("fixed tag order")
        << Builder(tagOrder)
        << QByteArray("p<u><s><i><b><font color=\"#ff0000\" >f</u></s></i></b></font>q</p>\n<p></p>\n");
    QTest::newRow("big and small levels")
        << Builder(sizes) << QByteArray("<big><big>a</big></big><small>b</small><big>c</big>d</p>\n<p></p>\n");
    QTest::newRow("linked bold fragment")
        << Builder(linkedBold) << QByteArray("x<a href=\"u.html\">y</a>z</p>\n<p></p>\n");
    QTest::newRow("quote and < in href and anchor names")
        << Builder(quotedLink)
        << QByteArray("<a name=\"n&quot;1\"></a><a name=\"&lt;m>\"></a>"
                      "<a href=\"a&quot;b&lt;c&amp;d\">t</a></p>\n<p></p>\n");
    QTest::newRow("ordinary href and anchor name")
        << Builder(ordinaryLink)
        << QByteArray("<a name=\"top\"></a><a href=\"http://example.org/list.html\">t</a></p>\n<p></p>\n");
    QTest::newRow("anchor in the own file")
        << Builder(ownFileLink) << QByteArray("<a href=\"#sec\">t</a></p>\n<p></p>\n");
}

// Writes each document twice, first as a bare body and then as a full page. This pins down that
// bodyOnly drops exactly the head and the tail, and that the first write leaves the document fit
// for a second one with the same result.
void TestJorvHtmlWriter::body()
{
    QFETCH(Builder, build);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    build(doc);
    QCOMPARE(writeToBuffer(doc, true), expected);
    QCOMPARE(writeToBuffer(doc), head + expected + tail);
}

// With a default font of 4 points the style block is missing from the head, and the sizes 14, 7,
// 13 and 10 produce no big or small tags, so the letters run together as "abcd".
void TestJorvHtmlWriter::tinyDefaultFont()
{
    QTextDocument doc;
    QFont font = doc.defaultFont();
    font.setPointSize(4);
    doc.setDefaultFont(font);
    sizes(doc);
    QCOMPARE(writeToBuffer(doc),
             QByteArray("<!DOCTYPE html>\n<html>\n<head>\n<title></title>\n"
                        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
                        "</head>\n<body>\nabcd</p>\n<p></p>\n")
                 + tail);
}

// Covers the three flags together. With plainSpaces the two no-break spaces and the ordinary one
// after them shrink to a single space, and with noImages the picture leaves no tag behind.
void TestJorvHtmlWriter::editorFlags()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText("a" + JorvDocWriter::noBreakSpace + JorvDocWriter::noBreakSpace + " b");
    QTextImageFormat image;
    image.setName(savedImage(4, 3));
    cursor.insertImage(image);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    JorvHtmlWriter writer;
    writer.bodyOnly = true;
    writer.noImages = true;
    writer.plainSpaces = true;
    QVERIFY(writer.write(&buffer, &doc));
    QCOMPARE(bytes, QByteArray("a b</p>\n<p></p>\n"));
}

// Inserts one picture that can be read and one that can't. The first is embedded as base64 PNG
// data; the second keeps its name as the source, with the quotes escaped.
void TestJorvHtmlWriter::images()
{
    const QString path = savedImage(4, 3);
    QVERIFY(!path.isEmpty());
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextImageFormat image;
    image.setName(path);
    // Deliberately different from the picture's real 4 by 3 pixels: the display size must appear
    // in the attributes, while the embedded data keeps its own size. The height of 30.5 checks
    // that fractions survive.
    image.setWidth(40);
    image.setHeight(30.5);
    cursor.insertImage(image);
    QTextImageFormat missing;
    missing.setName("no such \"file\".png");
    cursor.insertImage(missing);

    const QByteArray html = writeToBuffer(doc, true);
    const QByteArray prefix = "<img src=\"data:image/png;base64,";
    QVERIFY2(html.startsWith(prefix), html.constData());
    // Base64 text contains no quote, so the first one after the prefix ends the data.
    const int end = html.indexOf('"', prefix.size());
    // The data is decoded and checked as a picture, which keeps the test independent of the exact
    // bytes the PNG encoder produces.
    const QImage embedded = QImage::fromData(QByteArray::fromBase64(html.mid(prefix.size(), end - prefix.size())), "PNG");
    QCOMPARE(embedded.size(), QSize(4, 3));
    QCOMPARE(embedded.pixelColor(0, 0), QColor(Qt::red));
    QCOMPARE(html.mid(end),
             QByteArray("\" width=\"40\" height=\"30.5\" ><img src=\"no such &quot;file&quot;.png\" ></p>\n<p></p>\n"));

    // Writes the same document again without sizes; the width set on the first picture must then
    // be absent.
    JorvHtmlWriter withoutSizes;
    withoutSizes.imageSizes = false;
    withoutSizes.bodyOnly = true;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(withoutSizes.write(&buffer, &doc));
    QVERIFY(!bytes.contains("width="));
}

// Giving a position places the image in a floating frame instead of inline. The expected tag then
// has border, align and spacing attributes, which the inline images in images() lack.
void TestJorvHtmlWriter::floatingImage()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextImageFormat image;
    image.setName("missing.png");
    cursor.insertImage(image, QTextFrameFormat::FloatRight);
    QCOMPARE(writeToBuffer(doc, true),
             QByteArray("<img src=\"missing.png\" border=\"0\" align=\"right\" hspace=\"10\" vspace=\"10\" >"
                        "</p>\n<p></p>\n"));
}

void TestJorvHtmlWriter::unopenableFile()
{
    QTextDocument doc;
    twoParagraphs(doc);
    // Has to exist before the write so that it can collect the message.
    DebugLog messages;
    JorvHtmlWriter writer;
    // The folder does not exist, so the file can't be created and write() must return false.
    QVERIFY(!writer.write(testWorkDir() + "/no such folder/page.html", &doc));
    QCOMPARE(messages.count("creting the document failed"), 1);
}

void TestJorvHtmlWriter::readOnlyDevice()
{
    QTextDocument doc;
    twoParagraphs(doc);
    QByteArray bytes("kept");
    QBuffer buffer(&bytes);
    // The device arrives already open, but in a mode that forbids writing. The writer must refuse
    // it and leave the old content in place, neither emptied nor overwritten.
    buffer.open(QIODevice::ReadOnly);
    JorvHtmlWriter writer;
    QVERIFY(!writer.write(&buffer, &doc));
    QCOMPARE(bytes, QByteArray("kept"));
}

void TestJorvHtmlWriter::failingWrites()
{
    QTextDocument doc;
    twoParagraphs(doc);
    FullDevice device;
    DebugLog messages;
    JorvHtmlWriter writer;
    QVERIFY(!writer.write(&device, &doc));
    // Several pieces of HTML may fail to be written, yet the failure is to be reported just once.
    QCOMPARE(messages.count("creting the document failed"), 1);
}

// The writer closes the device even when the caller opened it, so a caller can't go on writing to
// it without opening it again.
void TestJorvHtmlWriter::deviceIsClosedAfterwards()
{
    QTextDocument doc;
    twoParagraphs(doc);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    JorvHtmlWriter writer;
    QVERIFY(writer.write(&buffer, &doc));
    QVERIFY(!buffer.isOpen());
    // The byte array belongs to the test and outlives the closing, so the complete page can still
    // be checked.
    QVERIFY(bytes.endsWith(tail));
}

JORV_TEST_MAIN(TestJorvHtmlWriter)

} // namespace tst_jorvhtmlwriter
#include "tst_jorvhtmlwriter.moc"
