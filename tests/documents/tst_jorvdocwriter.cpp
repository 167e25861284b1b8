// The walk over a document's frames, tables, cells, blocks and fragments, and
// the page-size functions.
#include "documents/jorvdocwriter.h"
#include "documentbuilder.h"
#include "listfixture.h"
#include "testsupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvdocwriter {

namespace {

// Logs every hook with its arguments.
class RecordingWriter : public JorvDocWriter
{
public:
    // The hooks append here in the order the base class calls them, so one comparison with an
    // expected list checks both which hooks run and their sequence.
    QStringList log;
    // What begin() and end() return. The defaults let write() succeed; a test sets one of them to
    // false before write() to take the failure path.
    bool beginResult = true;
    bool endResult = true;
    bool ownBlocks = false;  // overrides writeBlock without walking the fragments
    // Noted in begin(), since the base class's document pointer is expected to be null again once
    // write() has returned.
    bool documentSetDuringWalk = false;
    bool documentAfterWrite() const { return document != nullptr; }

protected:
    // By default the base class takes the block apart, and blockBegin(), fragment() and blockEnd()
    // are logged from there. With ownBlocks set, one entry stands for the whole block and those
    // hooks stay silent.
    void writeBlock(const QTextBlock& block) override
    {
        if (ownBlocks)
            log << QStringLiteral("writeBlock '%1'").arg(block.text());
        else
            JorvDocWriter::writeBlock(block);
    }
    bool begin() override
    {
        documentSetDuringWalk = document != nullptr;
        log << QStringLiteral("begin");
        return beginResult;
    }
    bool end() override
    {
        log << QStringLiteral("end");
        return endResult;
    }
    void tableBegin(QTextTable* table) override
    {
        log << QStringLiteral("tableBegin %1x%2").arg(table->rows()).arg(table->columns());
    }
    void tableEnd() override { log << QStringLiteral("tableEnd"); }
    void rowBegin(QTextTable* table, int row) override
    {
        // Logged ahead of the base call, so that "row n" stands before anything the base class
        // logs through the other hooks in turn.
        log << QStringLiteral("row %1").arg(row);
        JorvDocWriter::rowBegin(table, row);
    }
    void rowBegin(bool header) override { log << QStringLiteral("rowBegin %1").arg(flag(header)); }
    void rowEnd(bool header) override { log << QStringLiteral("rowEnd %1").arg(flag(header)); }
    void cellBegin(const QTextTableCell& cell, bool header) override
    {
        log << QStringLiteral("cellBegin %1,%2 %3").arg(cell.row()).arg(cell.column()).arg(flag(header));
    }
    void cellEnd(bool header) override { log << QStringLiteral("cellEnd %1").arg(flag(header)); }
    void coveredCell(const QTextTableCell& cell, bool header) override
    {
        // The cell passed in is the spanning one, so the logged place is its top-left corner and
        // not the covered position: a 2x2 span at 0,0 logs "covered 0,0" three times.
        log << QStringLiteral("covered %1,%2 %3").arg(cell.row()).arg(cell.column()).arg(flag(header));
    }
    void frameBegin(QTextFrame* frame) override
    {
        // The root frame is told apart by having no parent. A QTextTable is a QTextFrame too, but
        // the expected lists show tables arriving through tableBegin() without a frameBegin entry.
        log << (frame->parentFrame() ? QStringLiteral("frameBegin") : QStringLiteral("frameBegin root"));
    }
    void blockBegin(const QTextBlock& block) override
    {
        // The text is that of the whole block, so an image in it shows up as the object
        // replacement character, as the row with text, image and text expects.
        log << QStringLiteral("blockBegin '%1'%2").arg(block.text(), insideTable() ? " in table" : "");
    }
    void blockEnd(const QTextBlock&) override { log << QStringLiteral("blockEnd"); }
    void pageBreak() override { log << QStringLiteral("pageBreak"); }
    void image(const QTextImageFormat& format) override { log << QStringLiteral("image %1").arg(format.name()); }
    void fragment(const QTextFragment& fragment, bool last) override
    {
        // "more" means that something follows in the same block, and an image counts: a text in
        // front of an image is not the last fragment.
        log << QStringLiteral("fragment '%1' %2").arg(fragment.text(), last ? "last" : "more");
    }

private:
    static QString flag(bool header) { return header ? QStringLiteral("H") : QStringLiteral("-"); }
};

using Builder = DocumentBuilder;

// Inserts at the start of the cell, so the text is the cell's whole content only if the cell was
// empty. The block format stays as it is, which breakBefore() relies on when it sets a page break
// policy first.
void setCellText(QTextTable* table, int row, int column, const QString& text)
{
    table->cellAt(row, column).firstCursorPosition().insertText(text);
}

// Rows 0 and 1 are header rows and row 2 is not, so one table shows the header flag both ways. The
// empty blocks that stay around an inserted table are expected to leave no entry in the log.
void twoHeaderRows(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextTableFormat format;
    format.setHeaderRowCount(2);
    QTextTable* table = cursor.insertTable(3, 1, format);
    for (int r = 0; r < 3; ++r)
        setCellText(table, r, 0, QString::number(r));
}

void spanningCell(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextTable* table = cursor.insertTable(2, 3);
    // The arguments are row, column, number of rows, number of columns. The merged cell takes four
    // of the six grid positions; 0,2 and 1,2 stay cells of their own.
    table->mergeCells(0, 0, 2, 2);
    setCellText(table, 0, 0, "S");
    setCellText(table, 0, 2, "a");
    setCellText(table, 1, 2, "b");
}

void threeParagraphs(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("A");
    // Two new blocks in a row leave the middle paragraph empty, which tells apart a writer that
    // sees empty blocks from one that does not.
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText("B");
}

void breakBefore(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("A");
    QTextBlockFormat format;
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(format);
    cursor.insertText("B");
    QTextTable* table = cursor.insertTable(1, 1);
    // The same policy as on "B", now on a block inside a cell, where the walk is expected to give
    // no page break. It is set before the text, which then goes into the already formatted block.
    table->cellAt(0, 0).firstCursorPosition().setBlockFormat(format);
    setCellText(table, 0, 0, "C");
}

// "A" asks for a break after itself, "B" for one before and one after. The expected log has a
// single break between them, so the block with both flags adds none of its own.
void breakAfterAndBoth(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextBlockFormat format;
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysAfter);
    cursor.setBlockFormat(format);
    cursor.insertText("A");
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore | QTextFormat::PageBreak_AlwaysAfter);
    cursor.insertBlock(format);
    cursor.insertText("B");
}

void textImageText(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    cursor.insertText("x");
    QTextImageFormat image;
    image.setName("pic.png");
    // An image takes one character in the block, U+FFFC, and splits the text around it into two
    // fragments.
    cursor.insertImage(image);
    cursor.insertText("y");
}

// Row 0 of a table with two header rows holds a table without header rows.
void nestedTable(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextTableFormat format;
    format.setHeaderRowCount(2);
    QTextTable* outer = cursor.insertTable(3, 1, format);
    QTextCursor inCell = outer->cellAt(0, 0).firstCursorPosition();
    // The inner table gets the default format, so its row is no header row although it lies inside
    // one. Walking it must not disturb the outer table's count: row 1 of the outer table still has
    // to log H afterwards.
    QTextTable* inner = inCell.insertTable(1, 1);
    setCellText(inner, 0, 0, "i");
    setCellText(outer, 1, 0, "h");
    setCellText(outer, 2, 0, "d");
}

// Logs each cell the walk begins with the grid column the walk names for it,
// and each block it hands over, by position; "-" for the column outside a
// cell.
class CellWriter : public JorvDocWriter
{
public:
    QStringList log;

protected:
    // The base class is not called, so empty blocks are logged as well. expectCells() lists them
    // too, and the two logs could not match otherwise.
    void writeBlock(const QTextBlock& block) override
    {
        log << QStringLiteral("block %1 column %2").arg(block.position()).arg(cellColumn);
    }
    // At this point cellColumn still belongs to the cell around the table: 0 for the inner table
    // of nestedTable(), -1 for a table outside any cell.
    void tableBegin(QTextTable*) override { log << QStringLiteral("table column %1").arg(cellColumn); }
    void cellBegin(const QTextTableCell& cell, bool) override
    {
        log << QStringLiteral("cell %1 column %2").arg(cell.firstPosition()).arg(cellColumn);
    }
};

// The same log from the cells' own answers: the cells at their top-left
// corners in reading order, their blocks and frames from the cells.
void expectCells(QTextFrame* frame, QStringList& log, int column = -1)
{
    // Tables are asked for first, because a table passes for a plain frame as well and would then
    // lose its rows and columns.
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        log << QStringLiteral("table column %1").arg(column);
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt() gives the spanning cell for each position it covers. Keeping just the
                // position that matches the cell's own row and column lists it once: in
                // spanningCell() the positions 0,1, 1,0 and 1,1 all answer 0,0 and are skipped,
                // which leaves three cells.
                if (cell.row() != r || cell.column() != c)
                    continue;
                log << QStringLiteral("cell %1 column %2").arg(cell.firstPosition()).arg(cell.column());
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    // The iterator stands either on a child frame or on a block; currentFrame() is
                    // null for a block. A nested table is listed at its place among the cell's
                    // blocks, with this cell's column.
                    if (it.currentFrame())
                        expectCells(it.currentFrame(), log, cell.column());
                    else
                        log << QStringLiteral("block %1 column %2").arg(it.currentBlock().position()).arg(c);
                }
            }
        }
        // The cells have been listed; going on would run over the same table again as a plain
        // frame.
        return;
    }
    // A frame that is no table passes its column on unchanged, so blocks outside a cell keep the
    // -1 of the first call.
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (it.currentFrame())
            expectCells(it.currentFrame(), log, column);
        else
            log << QStringLiteral("block %1 column %2").arg(it.currentBlock().position()).arg(column);
    }
}

void cellsOfManyBlocks(QTextDocument& doc)
{
    // The grid has three columns. The first cell holds several blocks, one of them empty, the
    // second has no content, and the third reaches down into row 1, where the list cell fills the
    // other two columns; row 1 therefore starts a single cell. The <br> stays inside one block as
    // a line separator. The second table checks that the walk finds its place again after the
    // first.
    doc.setHtml("<p>vor</p><table><tr><td>a<p>b</p><p></p></td><td></td><td rowspan=\"2\">r<br>s</td></tr>"
                "<tr><td colspan=\"2\"><ul><li>x</li><li>y</li></ul></td></tr>"
                "<tr><td>c</td><td>d</td><td>e</td></tr></table><p>nach</p><table><tr><td>z</td></tr></table>");
}

} // namespace

// A slot named with _data supplies the rows for the slot of the same name, as Qt Test pairs them.
// The walk tests fill a document, let a recording writer write it and compare the log; the page
// tests call the static size functions directly.
class TestJorvDocWriter : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void ownWriteBlockSeesEmptyBlocks();
    void cellsAsTheyHoldThem_data();
    void cellsAsTheyHoldThem();
    void nullDocument();
    void failingBeginOrEnd_data();
    void failingBeginOrEnd();
    void documentOnlyWhileWriting();
    void specialCharacters();
    void anchorHref_data();
    void anchorHref();
    void pageUnit_data();
    void pageUnit();
    void nearestPageSize_data();
    void nearestPageSize();
    void paperSize_data();
    void paperSize();
    void scaledPage_data();
    void scaledPage();
    void scaledPageOfUnknownSizeWarns();
};

// Each row carries the function that fills a document and not the document, since a QTextDocument
// cannot be copied into a test table. The expected list is the full log, so a surplus hook call
// fails a row just as a missing one does.
void TestJorvDocWriter::walk_data()
{
    QTest::addColumn<Builder>("build");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("two header rows")
        << Builder(twoHeaderRows)
        << QStringList{"begin", "frameBegin root", "tableBegin 3x1",
                       "row 0", "rowBegin H", "cellBegin 0,0 H", "blockBegin '0' in table", "fragment '0' last",
                       "blockEnd", "cellEnd H", "rowEnd H",
                       "row 1", "rowBegin H", "cellBegin 1,0 H", "blockBegin '1' in table", "fragment '1' last",
                       "blockEnd", "cellEnd H", "rowEnd H",
                       "row 2", "rowBegin -", "cellBegin 2,0 -", "blockBegin '2' in table", "fragment '2' last",
                       "blockEnd", "cellEnd -", "rowEnd -",
                       "tableEnd", "end"};
    // Each grid position gives either a cell or a covered entry. Row 0 begins 0,0, reports column
    // 1 as covered and begins 0,2; row 1 reports columns 0 and 1 as covered and begins 1,2. That
    // makes three cells and three covered positions for the 2x3 grid.
    QTest::newRow("2x2 spanning cell")
        << Builder(spanningCell)
        << QStringList{"begin", "frameBegin root", "tableBegin 2x3",
                       "row 0", "rowBegin -", "cellBegin 0,0 -", "blockBegin 'S' in table", "fragment 'S' last",
                       "blockEnd", "cellEnd -", "covered 0,0 -",
                       "cellBegin 0,2 -", "blockBegin 'a' in table", "fragment 'a' last", "blockEnd", "cellEnd -",
                       "rowEnd -",
                       "row 1", "rowBegin -", "covered 0,0 -", "covered 0,0 -",
                       "cellBegin 1,2 -", "blockBegin 'b' in table", "fragment 'b' last", "blockEnd", "cellEnd -",
                       "rowEnd -", "tableEnd", "end"};
    QTest::newRow("empty paragraph")
        << Builder(threeParagraphs)
        << QStringList{"begin", "frameBegin root", "blockBegin 'A'", "fragment 'A' last", "blockEnd",
                       "blockBegin 'B'", "fragment 'B' last", "blockEnd", "end"};
    // The break comes before blockBegin of "B" and is missing before "C", whose block has the same
    // policy but lies in a cell.
    QTest::newRow("always before, outside and inside a cell")
        << Builder(breakBefore)
        << QStringList{"begin", "frameBegin root", "blockBegin 'A'", "fragment 'A' last", "blockEnd",
                       "pageBreak", "blockBegin 'B'", "fragment 'B' last", "blockEnd",
                       "tableBegin 1x1", "row 0", "rowBegin -", "cellBegin 0,0 -", "blockBegin 'C' in table",
                       "fragment 'C' last", "blockEnd", "cellEnd -", "rowEnd -", "tableEnd", "end"};
    QTest::newRow("always after; both flags give none")
        << Builder(breakAfterAndBoth)
        << QStringList{"begin", "frameBegin root", "blockBegin 'A'", "fragment 'A' last", "blockEnd",
                       "pageBreak", "blockBegin 'B'", "fragment 'B' last", "blockEnd", "end"};
    // The image has an entry of its own between the two texts and takes no "last" mark; the block
    // text still contains its replacement character.
    QTest::newRow("text, image, text")
        << Builder(textImageText)
        << QStringList{"begin", "frameBegin root",
                       "blockBegin 'x" + JorvDocWriter::objectReplacement + "y'", "fragment 'x' more",
                       "image pic.png", "fragment 'y' last", "blockEnd", "end"};
    // The entries to watch are "cellEnd H" and "rowEnd H" right after the inner tableEnd, and the
    // H of row 1: the header state has to be the outer table's again once the inner one is done.
    QTest::newRow("nested table keeps the outer header rows")
        << Builder(nestedTable)
        << QStringList{"begin", "frameBegin root", "tableBegin 3x1",
                       "row 0", "rowBegin H", "cellBegin 0,0 H",
                       "tableBegin 1x1", "row 0", "rowBegin -", "cellBegin 0,0 -", "blockBegin 'i' in table",
                       "fragment 'i' last", "blockEnd", "cellEnd -", "rowEnd -", "tableEnd",
                       "cellEnd H", "rowEnd H",
                       "row 1", "rowBegin H", "cellBegin 1,0 H", "blockBegin 'h' in table", "fragment 'h' last",
                       "blockEnd", "cellEnd H", "rowEnd H",
                       "row 2", "rowBegin -", "cellBegin 2,0 -", "blockBegin 'd' in table", "fragment 'd' last",
                       "blockEnd", "cellEnd -", "rowEnd -", "tableEnd", "end"};
}

void TestJorvDocWriter::walk()
{
    QFETCH(Builder, build);
    QFETCH(QStringList, expected);
    QTextDocument doc;
    build(doc);
    RecordingWriter writer;
    QVERIFY(writer.write("out", &doc));
    QCOMPARE(writer.log, expected);
}

// The empty paragraph reaches writeBlock() here but leaves no trace in the "empty paragraph" row
// of walk(). It is therefore the base class's writeBlock() that passes over empty blocks, and an
// override that does not call it has to deal with them itself.
void TestJorvDocWriter::ownWriteBlockSeesEmptyBlocks()
{
    QTextDocument doc;
    threeParagraphs(doc);
    RecordingWriter writer;
    writer.ownBlocks = true;
    QVERIFY(writer.write("out", &doc));
    QCOMPARE(writer.log, (QStringList{"begin", "frameBegin root", "writeBlock 'A'", "writeBlock ''",
                                      "writeBlock 'B'", "end"}));
}

void TestJorvDocWriter::cellsAsTheyHoldThem_data()
{
    QTest::addColumn<Builder>("build");
    QTest::newRow("spanning cells") << Builder(spanningCell);
    QTest::newRow("cells of several blocks, empty cells, lists") << Builder(cellsOfManyBlocks);
    QTest::newRow("nested table") << Builder(nestedTable);
    QTest::newRow("results list") << Builder(judgedListBody<OfficeList::Results, 30>);
}

// The walk finds each cell's blocks in the document's order of cells and
// names the cell's grid column: the same cells, columns and blocks as the
// cells themselves give.
void TestJorvDocWriter::cellsAsTheyHoldThem()
{
    QFETCH(Builder, build);
    QTextDocument doc;
    build(doc);
    QStringList expected;
    // Filled from Qt's own frame iterators and cell functions, so the expected log does not depend
    // on the writer under test.
    expectCells(doc.rootFrame(), expected);
    // Keeps a row from passing with two nearly empty logs. Three is what the smallest document,
    // the one with the 2x2 span, gives.
    QVERIFY(expected.filter(QStringLiteral("cell ")).size() >= 3);
    CellWriter writer;
    QVERIFY(writer.write("out", &doc));
    QCOMPARE(writer.log, expected);
}

// Without a document write() has to fail before any logged hook runs, begin() included.
void TestJorvDocWriter::nullDocument()
{
    RecordingWriter writer;
    QVERIFY(!writer.write("out", nullptr));
    QVERIFY(writer.log.isEmpty());
}

// When begin() fails, nothing is walked and end() is not called either. When end() fails, the walk
// has already run in full, and the result of write() is the difference.
void TestJorvDocWriter::failingBeginOrEnd_data()
{
    QTest::addColumn<bool>("beginResult");
    QTest::addColumn<bool>("endResult");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("begin fails") << false << true << QStringList{"begin"};
    QTest::newRow("end fails") << true << false
                               << QStringList{"begin", "frameBegin root", "blockBegin 'A'", "fragment 'A' last",
                                              "blockEnd", "end"};
}

void TestJorvDocWriter::failingBeginOrEnd()
{
    QFETCH(bool, beginResult);
    QFETCH(bool, endResult);
    QFETCH(QStringList, expected);
    QTextDocument doc;
    doc.setPlainText("A");
    RecordingWriter writer;
    writer.beginResult = beginResult;
    writer.endResult = endResult;
    // Set up before write(), so that the message of the failure falls within its lifetime.
    DebugLog messages;
    QVERIFY(!writer.write("out", &doc));
    QCOMPARE(writer.log, expected);
    QCOMPARE(messages.count("creting the document failed"), 1);
    // The pointer has to be cleared on the failure paths too, or the writer would keep pointing at
    // a document that may be gone.
    QVERIFY(!writer.documentAfterWrite());
}

void TestJorvDocWriter::documentOnlyWhileWriting()
{
    QTextDocument doc;
    doc.setPlainText("A");
    RecordingWriter writer;
    QVERIFY(writer.write("out", &doc));
    QVERIFY(writer.documentSetDuringWalk);
    QVERIFY(!writer.documentAfterWrite());
}

// Block texts hold these characters themselves: Qt puts U+2028 for a line break inside a block and
// U+FFFC for an image, so code that searches a text for them depends on the exact values.
void TestJorvDocWriter::specialCharacters()
{
    QCOMPARE(JorvDocWriter::lineSeparator, QString(QChar(0x2028)));
    QCOMPARE(JorvDocWriter::objectReplacement, QString(QChar(0xfffc)));
    QCOMPARE(JorvDocWriter::noBreakSpace, QString(QChar(0x00a0)));
}

namespace {

// Calls anchorHref() from begin(), while the writer has its document, because the answer depends
// on the document's base URL. The result is kept for the test to read after write().
class HrefWriter : public JorvDocWriter
{
public:
    QString href;
    QTextCharFormat format;

protected:
    bool begin() override
    {
        href = anchorHref(format);
        return true;
    }
};

} // namespace

void TestJorvDocWriter::anchorHref_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("expected");
    // A link is cut down to its anchor when it names the document's own local file:
    // "/data/list.html#top" becomes "#top". Another file, a link without an anchor, or a base that
    // is no local file leaves it as it was.
    const QUrl local = QUrl::fromLocalFile("/data/list.html");
    QTest::newRow("own file anchor") << local << "/data/list.html#top" << "#top";
    QTest::newRow("other file") << local << "/data/other.html#top" << "/data/other.html#top";
    QTest::newRow("own file without anchor") << local << "/data/list.html" << "/data/list.html";
    QTest::newRow("web base") << QUrl("http://example.org/data/list.html") << "/data/list.html#top"
                              << "/data/list.html#top";
    QTest::newRow("no href") << local << "" << "";
}

void TestJorvDocWriter::anchorHref()
{
    QFETCH(QUrl, base);
    QFETCH(QString, href);
    QFETCH(QString, expected);
    QTextDocument doc;
    doc.setBaseUrl(base);
    HrefWriter writer;
    writer.format.setAnchorHref(href);
    QVERIFY(writer.write("out", &doc));
    QCOMPARE(writer.href, expected);
}

void TestJorvDocWriter::pageUnit_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("unit");  // -1: none
    QTest::newRow("A4 mm") << QSizeF(210, 297) << int(QPageSize::Millimeter);
    // The width is the longer side here; a page lying on its side has to be recognised as well.
    QTest::newRow("A4 points landscape") << QSizeF(842, 595) << int(QPageSize::Point);
    QTest::newRow("Letter inches") << QSizeF(8.5, 11) << int(QPageSize::Inch);
    QTest::newRow("A5 width in mm, inclusive") << QSizeF(148, 210) << int(QPageSize::Millimeter);
    QTest::newRow("outside every unit") << QSizeF(400, 600) << -1;
}

void TestJorvDocWriter::pageUnit()
{
    QFETCH(QSizeF, size);
    QFETCH(int, unit);
    const std::optional<QPageSize::Unit> found = JorvDocWriter::pageUnit(size);
    // An empty result becomes -1, since 0 is already the value of QPageSize::Millimeter.
    QCOMPARE(found ? int(*found) : -1, unit);
}

void TestJorvDocWriter::nearestPageSize_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("id");
    QTest::newRow("A4 mm") << QSizeF(210, 297) << int(QPageSize::A4);
    QTest::newRow("A4 points landscape") << QSizeF(842, 595) << int(QPageSize::A4);
    // 5 mm and 7 mm short of A4, still taken as A4.
    QTest::newRow("close to A4") << QSizeF(205, 290) << int(QPageSize::A4);
    QTest::newRow("Letter inches") << QSizeF(8.5, 11) << int(QPageSize::Letter);
    // A4 is 210 mm wide and cannot hold 230; B4 with 250 x 353 mm can, and is smaller than A3,
    // which could too.
    QTest::newRow("no candidate close: smallest that holds it") << QSizeF(230, 300) << int(QPageSize::B4);
    QTest::newRow("unknown unit") << QSizeF(400, 600) << int(QPageSize::Custom);
    QTest::newRow("negative: the default page") << QSizeF(-1, -1) << int(QPageSize::A4);
}

void TestJorvDocWriter::nearestPageSize()
{
    QFETCH(QSizeF, size);
    QFETCH(int, id);
    QCOMPARE(int(JorvDocWriter::nearestPageSize(size)), id);
}

// The result is the sheet that nearestPageSize() finds and not the size passed in: 230 x 300 mm
// gives the full 250 x 353 of B4. A page in landscape gets its sheet in landscape.
void TestJorvDocWriter::paperSize_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("landscape points") << QSizeF(842, 595) << int(QPageSize::Point) << QSizeF(842, 595);
    QTest::newRow("mm to points") << QSizeF(210, 297) << int(QPageSize::Point) << QSizeF(595, 842);
    QTest::newRow("B4 slack in mm") << QSizeF(230, 300) << int(QPageSize::Millimeter) << QSizeF(250, 353);
}

void TestJorvDocWriter::paperSize()
{
    QFETCH(QSizeF, size);
    QFETCH(int, unit);
    QFETCH(QSizeF, expected);
    QCOMPARE(JorvDocWriter::paperSize(size, QPageSize::Unit(unit)), expected);
}

// Unlike paperSize(), this converts the given size itself. Points go through inches, so 595 points
// are 595 / 72 * 25.4, about 209.9 mm, and not the 210 mm of the sheet. A negative size gives a
// default page of 535 x 782 points, 60 less each way than A4's 595 x 842.
void TestJorvDocWriter::scaledPage_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QSizeF>("expected");
    QTest::newRow("mm to inches") << QSizeF(210, 297) << int(QPageSize::Inch) << QSizeF(210 / 25.4, 297 / 25.4);
    QTest::newRow("points stay points") << QSizeF(595, 842) << int(QPageSize::Point) << QSizeF(595, 842);
    QTest::newRow("inches to mm") << QSizeF(8.5, 11) << int(QPageSize::Millimeter) << QSizeF(215.9, 279.4);
    QTest::newRow("points to mm") << QSizeF(595, 842) << int(QPageSize::Millimeter)
                                  << QSizeF(595 / 72.0 * 25.4, 842 / 72.0 * 25.4);
    QTest::newRow("negative: default page in inches") << QSizeF(-1, -1) << int(QPageSize::Inch)
                                                      << QSizeF(535 / 72.0, 782 / 72.0);
}

void TestJorvDocWriter::scaledPage()
{
    QFETCH(QSizeF, size);
    QFETCH(int, unit);
    QFETCH(QSizeF, expected);
    const QSizeF scaled = JorvDocWriter::scaledPage(size, QPageSize::Unit(unit));
    // Compared with a tolerance, because the order of multiplying and dividing can change the last
    // digits of a double.
    QVERIFY2(qAbs(scaled.width() - expected.width()) < 1e-9 && qAbs(scaled.height() - expected.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 x %2").arg(scaled.width()).arg(scaled.height())));
    // For A4 from millimetres to inches, the result must also round to 8.27 x 11.69.
    if (unit == QPageSize::Inch && size == QSizeF(210, 297)) {
        QCOMPARE(qRound(scaled.width() * 100), 827);
        QCOMPARE(qRound(scaled.height() * 100), 1169);
    }
}

void TestJorvDocWriter::scaledPageOfUnknownSizeWarns()
{
    DebugLog messages;
    // No unit fits 400 x 600, so the numbers come back unchanged although inches were asked for;
    // the debug message is the sign that no conversion took place.
    QCOMPARE(JorvDocWriter::scaledPage(QSizeF(400, 600), QPageSize::Inch), QSizeF(400, 600));
    bool warned = false;
    for (const QString& message : messages.messages)
        warned = warned || message.contains("no unit recognised");
    QVERIFY(warned);
}

JORV_TEST_MAIN(TestJorvDocWriter)

} // namespace tst_jorvdocwriter
#include "tst_jorvdocwriter.moc"
