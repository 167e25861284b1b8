// Paged printing: header, footer, page numbers, page ranges, margins, the
// scaling of the copies, the page breaks before and inside tables and those
// the documents force, and bodies longer than the toolkit draws or places.
#include "documents/jorvdocprinter.h"
#include "documents/tablebreaks.h"
#include "documentbuilder.h"
#include "listfixture.h"
#include "listgenerator.h"
#include "pagerecorder.h"
#include "testsupport.h"
#include "core/helpers.h"
#include "model/acjudgementdata.h"
#include "sheets/acstartresultlist.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QPrintEngine> // QMarginsF as test data
#include <QtTest>
#include "testmain.h"

#include <functional>
#include <memory>

namespace tst_jorvdocprinter {

namespace {

// Sees what the printer has made of its copies: the body copy as the
// page-break pass begins, and the tables' places before breaks are placed.
class ProbingPrinter : public JorvDocPrinter
{
public:
    struct Row
    {
        qreal top;
        qreal bottom;
    };

    qreal bodyPageHeight = 0;
    QVector<qreal> tableTops;             // body page-break pass, in table order
    QVector<QVector<Row>> tableRows;      // the rows of each table, same pass
    std::function<void(QTextDocument* body)> inspect;

    QRect contentRect() const { return QRect(QPoint(contentLeft, contentTop), QPoint(contentRight, contentBottom)); }

    // Prints the HTML as the body on the paper, quietly, the document made
    // ready first as given.
    void printBody(const QString& html, QPageSize::PageSizeId paper,
                   const std::function<void(QTextDocument&)>& prepare = {})
    {
        QTextDocument document;
        if (prepare)
            prepare(document);
        document.setHtml(html);
        PageRecorder recorder;
        recorder.setPageSize(QPageSize(paper));
        DebugLog quiet;
        print(&recorder, &document, nullptr, QStringLiteral("f"));
    }

protected:
    bool begin() override
    {
        if (!scalingPass) {
            bodyPageHeight = document->pageSize().height();
            if (inspect)
                inspect(document);
        }
        return JorvDocPrinter::begin();
    }
    void tableBegin(QTextTable* table) override
    {
        if (!scalingPass) {
            QAbstractTextDocumentLayout* layout = document->documentLayout();
            tableTops << layout->frameBoundingRect(table).top();
            QVector<Row> rows;
            for (int r = 0; r < table->rows(); ++r) {
                const QRectF box = layout->blockBoundingRect(table->cellAt(r, 0).firstCursorPosition().block());
                rows.append({box.top(), box.bottom()});
            }
            tableRows << rows;
        }
        JorvDocPrinter::tableBegin(table);
    }
};

qreal measuredScale(QPaintDevice& device)
{
    return device.logicalDpiX() / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

void addParagraphs(QTextDocument& doc, const QString& prefix, int count, int breakEvery = 0)
{
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    for (int i = 0; i < count; ++i) {
        if (i > 0 || !doc.isEmpty()) {
            QTextBlockFormat format;
            if (breakEvery && i % breakEvery == 0)
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(format);
        }
        cursor.insertText(QStringLiteral("%1 %2").arg(prefix).arg(i));
    }
}

QString rowText(const char* prefix, int row)
{
    return QStringLiteral("%1%2").arg(prefix).arg(row, 2, 10, QChar('0'));
}

// The text of a cell: the first line, then that many lines "L00", "L01"...
QString cellLines(const QString& first, int lines)
{
    QString text = first;
    for (int line = 0; line < lines; ++line)
        text += QStringLiteral("<br>") + rowText("L", line);
    return text;
}

// A first line, then a paragraph of four lines (more than a heading has)
// whose top margin puts what follows it lower by that much; with a heading,
// a line "Heading" below.
void addSpacer(QTextDocument& doc, qreal height, bool heading = false)
{
    QTextCursor cursor(&doc);
    cursor.insertText("start");
    QTextBlockFormat format;
    format.setTopMargin(height);
    cursor.insertBlock(format);
    cursor.insertText(QStringLiteral("spacer") + QString(3, QChar::LineSeparator));
    if (heading) {
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText("Heading");
    }
}

// A table with a header row; row r shows "Tr" and "Xr" (two digits) in its
// two cells, the first cell with more lines below.
void addTable(QTextDocument& doc, int rows, int lines)
{
    QFont font = doc.defaultFont();
    font.setPointSize(10);
    doc.setDefaultFont(font);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    QTextTableFormat format;
    format.setHeaderRowCount(1);
    QTextTable* table = cursor.insertTable(rows, 2, format);
    for (int r = 0; r < rows; ++r) {
        QString text = rowText("T", r);
        for (int line = 1; line < lines; ++line)
            text += QChar(QChar::LineSeparator) + QStringLiteral("line %1").arg(line);
        table->cellAt(r, 0).firstCursorPosition().insertText(text);
        table->cellAt(r, 1).firstCursorPosition().insertText(rowText("X", r));
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("after");
}

std::unique_ptr<QPrinter> pdfPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(tempFilePath("print.pdf"));
    return printer;
}


// ---- where the body lies -------------------------------------------------------

// Where a block's lines lie: its rectangle starts where the block does, and a
// first line the layout moved on to the next page lies lower.
QRectF linesPlace(QAbstractTextDocumentLayout* layout, const QTextBlock& block)
{
    return layout->blockBoundingRect(block).translated(0, block.layout()->boundingRect().top());
}

QRectF childPlace(QAbstractTextDocumentLayout* layout, const QTextFrame::iterator& child)
{
    return child.currentFrame() ? layout->frameBoundingRect(child.currentFrame())
                                : linesPlace(layout, child.currentBlock());
}

int lastPage(const QRectF& place, qreal pageHeight)
{
    return int((place.bottom() - 0.01) / pageHeight);
}

// The blocks and frames of the cells that begin in the row, in order.
QVector<QTextFrame::iterator> rowChildren(QTextTable* table, int row)
{
    QVector<QTextFrame::iterator> children;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        if (cell.row() != row || cell.column() != column)
            continue;
        for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it)
            children << it;
    }
    return children;
}

QRectF rowPlace(QAbstractTextDocumentLayout* layout, const QVector<QTextFrame::iterator>& children)
{
    qreal top = 0;
    qreal bottom = 0;
    for (int i = 0; i < children.size(); ++i) {
        const QRectF box = childPlace(layout, children.at(i));
        top = i == 0 ? box.top() : std::min(top, box.top());
        bottom = i == 0 ? box.bottom() : std::max(bottom, box.bottom());
    }
    return QRectF(0, top, 0, bottom - top);
}

// A paragraph that shows nothing on the page.
bool showsNothing(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return block.text().trimmed().isEmpty() && !format.hasProperty(QTextFormat::BackgroundBrush)
           && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
}

// The heading of a table: the paragraph right before a table of the body's
// own flow, when it shows something in no more than three lines and follows
// another paragraph of that flow.
QTextBlock headingOf(QTextDocument* document, QTextTable* table)
{
    const QTextBlock before = document->findBlock(table->firstPosition()).previous();
    if (table->parentFrame() != document->rootFrame() || !before.isValid()
        || document->frameAt(before.position()) != document->rootFrame() || showsNothing(before)
        || before.layout()->lineCount() > 3 || !before.previous().isValid()
        || document->frameAt(before.previous().position()) != document->rootFrame())
        return QTextBlock();
    return before;
}

void listTables(QTextFrame* frame, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables << table;
        listTables(child, tables);
    }
}

// The tables of a document, those in tables too, in order.
QList<QTextTable*> tablesOf(QTextDocument* document)
{
    QList<QTextTable*> tables;
    listTables(document->rootFrame(), tables);
    return tables;
}

// The height of a row's content on a page of its own: its tallest cell's
// lines and frames one below the other.
qreal naturalHeight(QAbstractTextDocumentLayout* layout, QTextTable* table, int row)
{
    qreal tallest = 0;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextTableCell cell = table->cellAt(row, column);
        qreal height = 0;
        for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
            if (it.currentFrame()) {
                height += layout->frameBoundingRect(it.currentFrame()).height();
                continue;
            }
            const QTextLayout* lines = it.currentBlock().layout();
            for (int i = 0; i < lines->lineCount(); ++i)
                height += lines->lineAt(i).height();
        }
        tallest = std::max(tallest, height);
    }
    return tallest;
}

// The rows that run over a page end; those of them that would fill no more
// than half a page are cut as well.
void rowsOverPageEnds(QTextDocument* document, QStringList& split, QStringList& cut)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    for (QTextTable* table : tablesOf(document)) {
        for (int row = 0; row < table->rows(); ++row) {
            const QVector<QTextFrame::iterator> children = rowChildren(table, row);
            if (children.isEmpty())
                continue;
            const QRectF place = rowPlace(layout, children);
            if (int(place.top() / pageHeight) == lastPage(place, pageHeight))
                continue;
            const QString name = QStringLiteral("row %1 of the table at %2").arg(row).arg(table->firstPosition());
            split << name;
            if (naturalHeight(layout, table, row) <= pageHeight / 2)
                cut << name;
        }
    }
}

// The rows at the top of a page that show nothing (no text in their cells,
// no background), below a row of their table's body that ends an earlier
// page: an empty row under the head the table repeats.
QStringList emptyRowsStartingPages(QTextDocument* document)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    QStringList empty;
    for (QTextTable* table : tablesOf(document)) {
        for (int row = table->format().headerRowCount() + 1; row < table->rows(); ++row) {
            const QVector<QTextFrame::iterator> children = rowChildren(table, row);
            const QVector<QTextFrame::iterator> above = rowChildren(table, row - 1);
            if (children.isEmpty() || above.isEmpty()
                || int(rowPlace(layout, children).top() / pageHeight) <= lastPage(rowPlace(layout, above), pageHeight))
                continue;
            bool shows = false;
            for (int column = 0; column < table->columns(); ++column)
                shows = shows || table->cellAt(row, column).format().hasProperty(QTextFormat::BackgroundBrush);
            for (const QTextFrame::iterator& child : children)
                shows = shows || child.currentFrame() || !child.currentBlock().text().trimmed().isEmpty();
            if (!shows)
                empty << QStringLiteral("row %1 of the table at %2").arg(row).arg(table->firstPosition());
        }
    }
    return empty;
}

// The head rows of the parts of a generated table ("T<table>H<row> ..."
// first) at the foot of a page whose next page starts with the part's first
// row, where that row takes no more than half a page.
QStringList partHeadsAlone(QTextDocument* document)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    const QRegularExpression partHead(QStringLiteral("^T\\d+H\\d+ "));
    QStringList alone;
    for (QTextTable* table : tablesOf(document)) {
        for (int row = 0; row + 1 < table->rows(); ++row) {
            const QVector<QTextFrame::iterator> children = rowChildren(table, row);
            const QVector<QTextFrame::iterator> next = rowChildren(table, row + 1);
            if (children.isEmpty() || next.isEmpty() || children.first().currentFrame()
                || !partHead.match(children.first().currentBlock().text()).hasMatch())
                continue;
            if (int(rowPlace(layout, next).top() / pageHeight) > lastPage(rowPlace(layout, children), pageHeight)
                && naturalHeight(layout, table, row + 1) <= pageHeight / 2)
                alone << children.first().currentBlock().text().section(QLatin1Char(' '), 0, 0);
        }
    }
    return alone;
}

// The headings that stand on an earlier page than the first row of their
// table.
QStringList headingsAlone(QTextDocument* document)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    QStringList alone;
    for (QTextTable* table : tablesOf(document)) {
        const QTextBlock heading = headingOf(document, table);
        if (heading.isValid()
            && int(linesPlace(layout, heading).top() / pageHeight)
                   < int(rowPlace(layout, rowChildren(table, 0)).top() / pageHeight))
            alone << heading.text().simplified();
    }
    return alone;
}

// Where the lines of every block lie, the document laid out to its end.
QVector<qreal> linePlaces(QTextDocument* document)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    document->size();
    QVector<qreal> places;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF place = linesPlace(layout, block);
        places << place.top() << place.height();
    }
    return places;
}

// A printer that keeps the page breaks of its body copy as the page-break
// pass left them, the debug lines of that pass, the number of times the
// copy was laid out again after a change, where the lines of the copy lie
// and what of it is left unprinted or cut; with oneAtATime it places them
// one at a time.
class BreakRecorder : public JorvDocPrinter
{
public:
    explicit BreakRecorder(bool oneAtATime) : oneAtATime(oneAtATime) {}

    bool layOutAnew = false;  // a fresh copy of the copy laid out anew as well
    // The breaks found on the model are refused: the printer places them
    // again on the laid-out document.
    bool refuseModel = false;
    int refused = 0;  // tables whose modelled breaks were refused
    // Tables the printer did not model at all.
    int notModelled() const { return tablesNotModelled; }
    QStringList breaks;  // "block <position>" or "table <position>" with the policy
    QStringList lines;
    int layouts = 0;
    int pages = 0;             // of the laid-out copy
    QVector<qreal> places;     // top and height of the lines of every block
    QVector<qreal> freshPlaces;  // the same of the fresh copy
    QStringList cut;           // rows cut across pages that fit on one (not one at a time)
    QStringList split;         // rows over a page end (not one at a time)
    QStringList alone;         // headings on an earlier page than their table
    QStringList emptyOnTop;    // rows showing nothing that start a page
    QStringList headsAlone;    // heads of a generated table's parts at the foot of a page
    int withoutLines = 0;      // visible blocks the layout gave no line
    int notAsModelled = 0;     // tables whose breaks the layout did not put where the model did
    int leftOut = 0;           // paragraphs the print left out
    int forcedDropped = 0;     // page breaks the body forced that the print left out
    int headingBreaks = 0;     // paragraphs the print starts a page with, the body not

protected:
    bool begin() override
    {
        if (!scalingPass) {
            log = std::make_unique<DebugLog>();
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                    forced << block;
            }
            QObject::connect(document->documentLayout(), &QAbstractTextDocumentLayout::update, [this] { ++layouts; });
        }
        return JorvDocPrinter::begin();
    }
    void placePageBreaks(QTextTable* table) override
    {
        if (oneAtATime)
            TableBreaks::placeOneAtATime(table);
        else
            JorvDocPrinter::placePageBreaks(table);
    }
    bool end() override
    {
        // What the printer does at the end of the pass is done first.
        const bool ended = JorvDocPrinter::end();
        if (!scalingPass) {
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                if (const int policy = block.blockFormat().pageBreakPolicy())
                    breaks << QStringLiteral("block %1 %2").arg(block.position()).arg(policy);
            }
            for (QTextTable* table : tablesOf(document)) {
                if (const int policy = table->format().pageBreakPolicy())
                    breaks << QStringLiteral("table %1 %2").arg(table->firstPosition()).arg(policy);
            }
            for (const QString& line : log->lines(QtDebugMsg)) {
                if (line.startsWith("break inside") || line.contains("pagebreak") || line == "is a frame"
                    || line.contains("heading") || line.startsWith("row taller") || line.startsWith("table stays")
                    || line.contains("left out"))
                    lines << line;
            }
            log.reset();
            places = linePlaces(document);
            pages = document->pageCount();
            if (!oneAtATime)
                rowsOverPageEnds(document, split, cut);
            alone = headingsAlone(document);
            emptyOnTop = emptyRowsStartingPages(document);
            headsAlone = partHeadsAlone(document);
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                withoutLines += block.isVisible() && block.layout()->lineCount() == 0 ? 1 : 0;
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
                leftOut += block.isVisible() ? 0 : 1;
            for (const QTextBlock& block : qAsConst(forced))
                forcedDropped += block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore ? 0 : 1;
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                headingBreaks += (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                                         && !forced.contains(block)
                                     ? 1
                                     : 0;
            }
            if (layOutAnew) {
                std::unique_ptr<QTextDocument> fresh(document->clone());
                fresh->setPageSize(document->pageSize());
                // The paragraphs the print leaves out, left out of the copy.
                for (QTextBlock block = document->begin(), copy = fresh->begin(); block.isValid() && copy.isValid();
                     block = block.next(), copy = copy.next())
                    copy.setVisible(block.isVisible());
                freshPlaces = linePlaces(fresh.get());
            }
        }
        return ended;
    }
    bool modelledBreaksStand(QTextTable* table, bool laidOutAsModelled) override
    {
        notAsModelled += laidOutAsModelled ? 0 : 1;
        if (refuseModel) {
            ++refused;
            return false;
        }
        return JorvDocPrinter::modelledBreaksStand(table, laidOutAsModelled);
    }

private:
    bool oneAtATime;
    std::unique_ptr<DebugLog> log;
    QVector<QTextBlock> forced;  // the paragraphs the body makes start a page
};

// The words of a text, non-breaking spaces as spaces.
QStringList wordsOf(QString text)
{
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' '));
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The words of the text that are not found, in their order, in the printed
// text: a word may run over the end of a line of a narrow column, so the
// printed text is searched without its spaces.
QStringList missingWords(const QString& text, const QString& printed)
{
    const QString stream = wordsOf(printed).join(QString());
    QStringList missing;
    int at = 0;
    for (const QString& word : wordsOf(text)) {
        const int found = stream.indexOf(word, at);
        if (found < 0)
            missing << word;
        else
            at = found + word.size();
    }
    return missing;
}

// The words not found anywhere in the printed text.
QStringList absentWords(const QStringList& words, const QString& printed)
{
    const QString stream = wordsOf(printed).join(QString());
    QStringList absent;
    for (const QString& word : words) {
        if (!stream.contains(word))
            absent << word;
    }
    return absent;
}

// What the body put on the page: what was drawn after its page number.
QString printedBody(const PageRecorder& recorder, int page)
{
    const QStringList texts = recorder.texts(page);
    const int number = texts.indexOf(QStringLiteral("%1 / %2").arg(page + 1).arg(recorder.pages.size()));
    return texts.mid(number + 1).join(QLatin1Char(' '));
}

// What the body put on the pages.
QString printedBody(const PageRecorder& recorder)
{
    QString text;
    for (int page = 0; page < recorder.pages.size(); ++page)
        text += printedBody(recorder, page) + QLatin1Char(' ');
    return text;
}

// The pages (from 1) that show nothing of the body or no page number "n / N"
// of the pages printed.
QList<int> pagesWithoutBody(const PageRecorder& recorder)
{
    QList<int> empty;
    for (int page = 0; page < recorder.pages.size(); ++page) {
        if (!recorder.texts(page).contains(QStringLiteral("%1 / %2").arg(page + 1).arg(recorder.pages.size()))
            || printedBody(recorder, page).trimmed().isEmpty())
            empty << page + 1;
    }
    return empty;
}

// The HTML as the body, printed on the paper without a header, its debug
// lines kept out of the test's output.
void printQuietly(QTextDocument& body, const QString& html, QPageSize::PageSizeId paper, PageRecorder& recorder)
{
    body.setHtml(html);
    recorder.setPageSize(QPageSize(paper));
    DebugLog quiet;
    JorvDocPrinter().print(&recorder, &body, nullptr, QStringLiteral("f"));
}

// The HTML as the body, printed as printQuietly does by a printer that
// finds the breaks of its tables on their model, and once more one at a
// time; what went otherwise: a table not modelled or not laid out as
// modelled, other breaks, lines or pages than those one at a time, a page
// without body text, a row showing nothing at the top of a page. Empty when
// nothing did. mended counts the paragraphs and forced page breaks the print
// left out; placed gets the debug lines of the breaks.
QString printModelled(QTextDocument& body, const QString& html, QPageSize::PageSizeId paper, PageRecorder& recorder,
                      int* mended = nullptr, QStringList* placed = nullptr)
{
    body.setHtml(html);
    recorder.setPageSize(QPageSize(paper));
    PageRecorder reference;
    reference.setPageSize(QPageSize(paper));
    BreakRecorder printer(false);
    BreakRecorder oneAtATime(true);
    {
        DebugLog quiet;
        printer.print(&recorder, &body, nullptr, QStringLiteral("f"));
        oneAtATime.print(&reference, &body, nullptr, QStringLiteral("f"));
    }
    QStringList faults;
    if (printer.notModelled() || printer.notAsModelled)
        faults << QStringLiteral("%1 tables not modelled, %2 not as modelled")
                      .arg(printer.notModelled())
                      .arg(printer.notAsModelled);
    if (printer.breaks != oneAtATime.breaks)
        faults << QStringLiteral("breaks %1 instead of %2").arg(printer.breaks.join(','), oneAtATime.breaks.join(','));
    if (printer.places != oneAtATime.places)
        faults << QStringLiteral("lines placed otherwise than one at a time");
    bool samePages = recorder.pages.size() == reference.pages.size();
    for (int page = 0; samePages && page < reference.pages.size(); ++page)
        samePages = recorder.texts(page) == reference.texts(page);
    if (!samePages)
        faults << QStringLiteral("other pages than one at a time");
    if (!pagesWithoutBody(recorder).isEmpty())
        faults << QStringLiteral("pages without body text");
    if (!printer.emptyOnTop.isEmpty())
        faults << QStringLiteral("empty rows starting a page: ") + printer.emptyOnTop.join(',');
    if (mended)
        *mended = printer.leftOut + printer.forcedDropped;
    if (placed)
        *placed = printer.lines;
    return faults.join(QStringLiteral("; "));
}

// A results list of minStarters to maxStarters starters or a list-like
// document.
GeneratedList generated(bool resultsList, int seed, int minStarters, int maxStarters)
{
    return resultsList ? generatedResultsList(quint32(seed), minStarters, maxStarters)
                       : generatedListLike(quint32(seed));
}

// The text of a PDF file in the order it was drawn, one entry per page.
QStringList pdfPages(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {};
    // Ligatures of the PDF's fonts ("ff") as their letters.
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput())
                            .normalized(QString::NormalizationForm_KC)
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// ---- what the pages show -------------------------------------------------------

// A PDF printer whose pages are recorded: what is drawn on them (texts,
// rectangles and fills, lines, polygons, paths, ellipses, pictures), each
// with its place on the page in device pixels, the pen, brush and font it is
// drawn with, and the clip it is drawn in. Only what shows on the page is
// kept: what lies wholly outside the clip is counted.
class PaintRecorder : public QPrinter
{
public:
    PaintRecorder() : QPrinter(QPrinter::HighResolution), engine(this) { setOutputFormat(QPrinter::PdfFormat); }

    QList<QStringList> pages;
    QList<int> hidden;  // by page: what was drawn outside the clip

    QPaintEngine* paintEngine() const override { return &engine; }
    bool newPage() override
    {
        pages.append(QStringList());
        hidden.append(0);
        return true;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(PaintRecorder* owner) : QPaintEngine(QPaintEngine::AllFeatures), owner(owner) {}

        bool begin(QPaintDevice*) override
        {
            owner->pages.append(QStringList());
            owner->hidden.append(0);
            return true;
        }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        Type type() const override { return QPaintEngine::User; }

        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            const QRectF box(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
            add(QStringLiteral("text \"%1\" %2 %3 %4 at %5,%6")
                    .arg(item.text(), item.font().family())
                    .arg(item.font().pointSizeF())
                    .arg(pen())
                    .arg(painter()->combinedTransform().map(at).x(), 0, 'f', 3)
                    .arg(painter()->combinedTransform().map(at).y(), 0, 'f', 3),
                box);
        }
        void drawRects(const QRectF* rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                add(QStringLiteral("rect %1 %2").arg(pen(), brush()), rects[i]);
        }
        void drawLines(const QLineF* lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                add(QStringLiteral("line %1").arg(pen()), QRectF(lines[i].p1(), lines[i].p2()).normalized());
        }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
        {
            add(QStringLiteral("polygon %1 %2 %3 %4").arg(count).arg(int(mode)).arg(pen(), brush()),
                QPolygonF(QVector<QPointF>(points, points + count)).boundingRect());
        }
        void drawPath(const QPainterPath& path) override
        {
            add(QStringLiteral("path %1 %2 %3").arg(path.elementCount()).arg(pen(), brush()), path.boundingRect());
        }
        void drawEllipse(const QRectF& rect) override { add(QStringLiteral("ellipse %1 %2").arg(pen(), brush()), rect); }
        void drawPixmap(const QRectF& rect, const QPixmap&, const QRectF&) override { add(QStringLiteral("pixmap"), rect); }
        void drawImage(const QRectF& rect, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
        {
            add(QStringLiteral("image"), rect);
        }

    private:
        QString pen() const
        {
            const QPen pen = painter()->pen();
            return pen.style() == Qt::NoPen ? QStringLiteral("no pen")
                                            : QStringLiteral("pen %1 %2").arg(pen.color().name()).arg(pen.widthF());
        }
        QString brush() const
        {
            const QBrush brush = painter()->brush();
            return brush.style() == Qt::NoBrush ? QStringLiteral("no brush")
                                                : QStringLiteral("brush %1 %2").arg(brush.color().name()).arg(int(brush.style()));
        }
        // What shows of the rectangle, in device pixels, by the clip.
        void add(const QString& what, const QRectF& rect)
        {
            const QTransform transform = painter()->combinedTransform();
            const QRectF place = transform.mapRect(rect);
            QRectF shown = place;
            if (painter()->hasClipping()) {
                const QRectF clip = transform.mapRect(painter()->clipBoundingRect());
                if (!place.adjusted(-0.01, -0.01, 0.01, 0.01).intersects(clip)) {
                    ++owner->hidden.last();
                    return;
                }
                shown = place & clip;
            }
            owner->pages.last().append(QStringLiteral("%1 [%2,%3 %4x%5]")
                                           .arg(what)
                                           .arg(shown.left(), 0, 'f', 3)
                                           .arg(shown.top(), 0, 'f', 3)
                                           .arg(shown.width(), 0, 'f', 3)
                                           .arg(shown.height(), 0, 'f', 3));
        }

        PaintRecorder* owner;
    };

    mutable Engine engine;
};

// A printer that draws every table as the document's own drawing does, or
// that tells how many tables it drew a page at a time.
class TableDrawing : public JorvDocPrinter
{
public:
    explicit TableDrawing(bool byTheDocument) { tablesDrawnByTheDocument = byTheDocument; }
    int byPage() const { return tablesDrawnByPage; }
};

// ---- headings after tables ----------------------------------------------------

// A results list as the office writes it: starters of four disciplines,
// "Disziplin 1" to "Disziplin 4", every third a team whose names take more
// than a line, and the jury. The teams rank first: each table ends with a
// single starter's row.
void resultsWithJury(QTextDocument& body, int starters)
{
    ACStartResultlist list;
    for (int i = 0; i < starters; ++i) {
        ACStartResult entry;
        entry.combinedId = makeCombinedID(1, 1, 1 + i % 4);
        entry.disciplineTitle = QStringLiteral("Disziplin %1").arg(1 + i % 4);
        entry.startNumber = 101 + i;
        entry.sheetId = 1 + i;
        entry.state = JudgementFinal;
        entry.declared = 12000;
        const bool team = i % 3 == 2;
        entry.result = (team ? 20000 : 11000) - 10 * i;
        for (int athlete = 0; athlete < (team ? 4 : 1); ++athlete)
            entry.names << QStringLiteral("Name%1|Vorname-Marie").arg(i * 10 + athlete, 4, 10, QLatin1Char('0'));
        entry.clubs << QStringLiteral("Verein");
        list.entries << entry;
    }
    list.juryNames << QStringLiteral("Richterin Eins") << QStringLiteral("Richter Zwei") << QStringLiteral("Richterin Drei");
    QString html;
    using L = ACStartResultlist;
    list.toHtml(html, L::ResultList, L::GroupHead | L::ColumnHead | L::ClubColumn | L::AthleteNames | L::JuryNames);
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);
    body.setHtml(html);
}

// How far below the lowest line of the body drawn before it a heading
// stands, for each heading that has the body's text above it on its page.
QList<qreal> gapsAbove(const PageRecorder& recorder, const QString& heading)
{
    QList<qreal> gaps;
    const int pages = recorder.pages.size();
    for (int page = 0; page < pages; ++page) {
        const QList<PageRecorder::Text>& texts = recorder.pages.at(page);
        int body = 0;
        while (body < texts.size() && texts.at(body).text != QStringLiteral("%1 / %2").arg(page + 1).arg(pages))
            ++body;
        qreal lowest = -1;
        for (int i = body + 1; i < texts.size(); ++i) {
            if (texts.at(i).text.startsWith(heading) && lowest >= 0)
                gaps << texts.at(i).at.y() - lowest;
            lowest = std::max(lowest, texts.at(i).at.y());
        }
    }
    return gaps;
}

// ---- documents with many tables ------------------------------------------------

QString cellText(int table, int row, int column, int lines)
{
    QString text = QStringLiteral("T%1R%2C%3").arg(table).arg(row).arg(column);
    for (int line = 1; line < lines; ++line)
        text += QStringLiteral("<br>line %1").arg(line);
    return text;
}

// Tables as the lists make them: a heading, two header rows, rows of one to
// six lines, a line break after the table.
void listTables(QTextDocument& doc)
{
    QFont font = doc.defaultFont();
    font.setPointSize(10);
    doc.setDefaultFont(font);
    QString html;
    for (int t = 0; t < 7; ++t) {
        html += QStringLiteral("<h3>Table %1</h3><table border=\"0\" width=\"100%\" cellspacing=\"2\" cellpadding=\"0\">"
                               "<thead><tr><td colspan=\"3\">Discipline %1</td><td>Quali</td></tr>"
                               "<tr><td>Place</td><td>Name</td><td>Club</td><td>Points</td></tr></thead>")
                    .arg(t);
        const int rows = 20 + 23 * t;
        for (int r = 0; r < rows; ++r) {
            const int lines = (r * 7 + t) % 9 < 6 ? 1 : 1 + (r + t) % 6;
            html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td></tr>")
                        .arg(r + 1)
                        .arg(cellText(t, r, 1, lines), cellText(t, r, 2, 1))
                        .arg(100 - r);
        }
        html += QStringLiteral("</table><br>");
    }
    doc.setHtml(html);
}

// Bordered tables with padded cells, some of them in the middle of their
// rows, and a paragraph of some height between them.
void paddedTables(QTextDocument& doc)
{
    QString html;
    for (int t = 0; t < 6; ++t) {
        html += QStringLiteral("<p style=\"margin-top:%1px\">Before %2</p>"
                               "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><thead><tr><th>A</th><th>B</th>"
                               "</tr></thead>")
                    .arg(7 * t)
                    .arg(t);
        for (int r = 0; r < 25 + 17 * t; ++r) {
            html += QStringLiteral("<tr><td valign=\"%1\">%2</td><td>%3</td></tr>")
                        .arg(r % 3 ? "top" : "middle", cellText(t, r, 0, 1), cellText(t, r, 1, 1 + r % 4));
        }
        html += QStringLiteral("</table>");
    }
    doc.setHtml(html);
}

// Many short tables, some after an empty paragraph: tables start in the
// last tenth of a page or break in their first rows.
void shortTables(QTextDocument& doc)
{
    QString html;
    for (int t = 0; t < 120; ++t) {
        html += t % 4 == 1 ? QStringLiteral("<p></p>") : QStringLiteral("<p>Table %1</p>").arg(t);
        html += QStringLiteral("<table border=\"0\" cellspacing=\"2\">");
        for (int r = 0; r < 3 + t % 5; ++r)
            html += QStringLiteral("<tr><td>%1</td><td>x</td></tr>").arg(cellText(t, r, 0, 1 + (r * 2 + t) % 5));
        html += QStringLiteral("</table>");
    }
    doc.setHtml(html);
}

// Tables the model of the layout does not follow: a table in a cell, a cell
// spanning rows.
void nestedTables(QTextDocument& doc)
{
    QString html;
    for (int t = 0; t < 4; ++t) {
        html += QStringLiteral("<p>Table %1</p><table border=\"1\" cellspacing=\"2\">").arg(t);
        for (int r = 0; r < 40; ++r) {
            if (r % 9 == 4)
                html += QStringLiteral("<tr><td rowspan=\"2\">%1</td><td>%2</td></tr><tr><td>%3</td></tr>")
                            .arg(cellText(t, r, 0, 3), cellText(t, r, 1, 1), cellText(t, r + 1, 1, 2));
            else if (r % 9 != 5)
                html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                            .arg(cellText(t, r, 0, 1),
                                 r % 11 == 3 ? QStringLiteral("<table border=\"1\"><tr><td>in</td></tr><tr><td>"
                                                              "nested</td></tr></table>")
                                             : cellText(t, r, 1, 2));
        }
        html += QStringLiteral("</table>");
    }
    doc.setHtml(html);
}

// One table in parts, as the cup standings print a series: a head of two
// rows the table repeats, then parts of four to six rows, each after two
// blank rows and a title row across the table, the last after the clubs'
// own head row; some 270 rows in all, so that pages end among the rows
// between the parts.
void tableInParts(QTextDocument& doc)
{
    QFont font = doc.defaultFont();
    font.setPointSize(10);
    doc.setDefaultFont(font);
    QString html = QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"4\"><thead><tr><td colspan=\"3\">"
                                  "Kopf</td></tr><tr><td>Name</td><td>Club</td><td>Punkte</td></tr></thead><tr></tr>");
    int row = 0;
    for (int part = 0; row < 150; ++part) {
        html += part == 0 ? QString() : QStringLiteral("<tr><td></td></tr><tr><td></td></tr>");
        html += QStringLiteral("<tr><td></td><td colspan=\"2\"><b>Disziplin %1</b></td></tr>").arg(part);
        for (int r = 0; r < 4 + part % 3; ++r, ++row)
            html += QStringLiteral("<tr><td>N%1</td><td>%2</td><td>%3</td></tr>").arg(row).arg(cellText(part, r, 1, 1)).arg(row % 97);
    }
    html += QStringLiteral("<tr></tr><tr></tr><tr><td></td><td>Club</td><td>points</td></tr>");
    for (int club = 0; club < 10; ++club)
        html += QStringLiteral("<tr><td></td><td>V%1</td><td>%2</td></tr>").arg(club).arg(club * 7);
    doc.setHtml(html + QStringLiteral("</table>"));
}

// ---- forced page breaks and long bodies -----------------------------------------

// A start list as the office writes it: its first area of the given number
// of starters (101 on), then a second area of five (201 on), each area a
// table of its own that starts a page.
QString startListOfTwoAreas(int firstArea)
{
    ACStartResultlist list;
    for (int i = 0; i < firstArea + 5; ++i) {
        ACStartResult entry;
        entry.combinedId = makeCombinedID(1, 1, 1);
        entry.disciplineTitle = QStringLiteral("1er Kunstradfahren");
        entry.startNumber = i < firstArea ? 101 + i : 201 + i - firstArea;
        entry.sheetId = 1 + i;
        entry.names << QStringLiteral("Name%1|Vorname").arg(entry.startNumber);
        entry.clubs << QStringLiteral("Verein");
        list.entries << entry;
    }
    QString html;
    using L = ACStartResultlist;
    list.toHtml(html, L::StartList, L::GroupHead | L::ColumnHead | L::ClubColumn | L::AthleteNames);
    return html;
}

// Two parts of an office document that a page break the document forces
// separates, the first a table of the given number of rows ending in
// lastBefore, the second beginning with firstAfter: the start list between
// two areas, the cup standings between two workbook sheets, the medal
// document between its two parts.
struct ForcedBreak
{
    QString html;
    QString lastBefore;
    QString firstAfter;
};

ForcedBreak forcedBreak(const QString& shape, int rows)
{
    if (shape == QLatin1String("start list"))
        return {startListOfTwoAreas(rows), QStringLiteral("Name%1").arg(100 + rows), QStringLiteral("Name201")};
    const QString pageBreak = QStringLiteral("\n<p style='page-break-before:always'>\n");
    QString html = QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"4\"><thead><tr>"
                                  "<th valign=\"middle\" colspan=\"2\">Sheet one</th></tr></thead>");
    for (int r = 0; r < rows; ++r)
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\"><small>%2</small></td></tr>").arg(rowText("A", r)).arg(r);
    if (shape == QLatin1String("cup standings")) {
        html += QStringLiteral("</table><br><br>") + pageBreak
                + QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"4\"><thead><tr>"
                                 "<th valign=\"middle\" colspan=\"2\">Sheet two</th></tr></thead>"
                                 "<tr><td>B00</td><td>1</td></tr><tr><td>B01</td><td>2</td></tr></table><br><br>");
        return {html, rowText("A", rows - 1), QStringLiteral("Sheet two")};
    }
    html += QStringLiteral("</table>\n") + pageBreak
            + QStringLiteral("<br><h3>Medaillen</h3>\n<table width=\"100%\" border=\"1\"><tr><th>Gold</th></tr>"
                             "<tr><td>M00</td></tr></table>\n");
    return {html, rowText("A", rows - 1), QStringLiteral("Medaillen")};
}

// A body of rows of large print (the body's default font), long enough in
// rows to pass what the toolkit's text layout draws: a paragraph, then
// tables of 200 rows with a header row, each after its title T, every 40th
// row of three lines, a paragraph at the end; each word printed once, W, V,
// Y and Z in the tables, P in the paragraphs.
QString longBody(int rows)
{
    QString html = QStringLiteral("<p>P0000 P0001</p>");
    for (int r = 0; r < rows; ++r) {
        if (r % 200 == 0) {
            html += (r > 0 ? QStringLiteral("</table>") : QString())
                    + QStringLiteral("<p>T%1</p><table width=\"100%\" border=\"1\" cellpadding=\"2\"><thead><tr>"
                                     "<th>Kopf</th><th>Spalte</th></tr></thead>")
                          .arg(r / 200, 4, 10, QLatin1Char('0'));
        }
        const QString first = QStringLiteral("W%1").arg(r, 4, 10, QLatin1Char('0'));
        html += QStringLiteral("<tr><td>%1</td><td>V%2</td></tr>")
                    .arg(r % 40 == 7 ? first + QStringLiteral("<br>Y%1<br>Z%1").arg(r, 4, 10, QLatin1Char('0')) : first)
                    .arg(r, 4, 10, QLatin1Char('0'));
    }
    return html + QStringLiteral("</table><p>P0002</p>");
}

// The body's words that were printed otherwise than once: the words of the
// body (the table's head "Kopf" and "Spalte" repeated on its pages aside)
// and how often each was printed.
QStringList notPrintedOnce(const QString& body, const PageRecorder& recorder)
{
    QHash<QString, int> printed;
    for (int page = 0; page < recorder.pages.size(); ++page) {
        for (const QString& word : wordsOf(printedBody(recorder, page)))
            ++printed[word];
    }
    QStringList faults;
    for (const QString& word : wordsOf(body)) {
        if (word != QLatin1String("Kopf") && word != QLatin1String("Spalte") && printed.value(word) != 1)
            faults << QStringLiteral("%1 %2 times").arg(word).arg(printed.value(word));
    }
    return faults;
}

} // namespace

class TestJorvDocPrinter : public QObject
{
    Q_OBJECT

private slots:
    void onePage();
    void footerText_data();
    void footerText();
    void pageRange();
    void allPagesOfALongBody();
    void nothingForSelectionOrCurrentPage_data();
    void nothingForSelectionOrCurrentPage();
    void nullArguments();
    void margins_data();
    void margins();
    void headerTallerThanThePage();
    void scalingPass();
    void pageBreaks_data();
    void pageBreaks();
    void breaksAsPlacedOneAtATime_data();
    void breaksAsPlacedOneAtATime();
    void generatedLists_data();
    void generatedLists();
    void generatedListsInPdf_data();
    void generatedListsInPdf();
    void headingsAfterTables_data();
    void headingsAfterTables();
    void smallerCellAtThePageEnd_data();
    void smallerCellAtThePageEnd();
    void bodyAsItWas_data();
    void bodyAsItWas();
    void rowTallerThanAPage_data();
    void rowTallerThanAPage();
    void rowBelowARowTallerThanAPage_data();
    void rowBelowARowTallerThanAPage();
    void alignedCellBesideATallCell_data();
    void alignedCellBesideATallCell();
    void alignedCellsInAStraddlingRow_data();
    void alignedCellsInAStraddlingRow();
    void closingEmptyParagraph_data();
    void closingEmptyParagraph();
    void breaksPlacedOneAtATimeWhereTheModelFails_data();
    void breaksPlacedOneAtATimeWhereTheModelFails();
    void forcedBreakAfterAPageFoot_data();
    void forcedBreakAfterAPageFoot();
    void headingAfterATableAtThePageFoot();
    void tableAfterASplitTallRow_data();
    void tableAfterASplitTallRow();
    void footerDateOnOneLine_data();
    void footerDateOnOneLine();
    void tallRowStartingLow_data();
    void tallRowStartingLow();
    void tallRowBelowBlankRows_data();
    void tallRowBelowBlankRows();
    void headingRowsAroundAPageEnd_data();
    void headingRowsAroundAPageEnd();
    void partRowWithItsTitleOnTheNextPage_data();
    void partRowWithItsTitleOnTheNextPage();
    void tablesDrawnPageByPage_data();
    void tablesDrawnPageByPage();
    void aPageDrawsWhatShowsOnIt_data();
    void aPageDrawsWhatShowsOnIt();
    void bodyPastTheTextReach();
    void bodyPastTheLayoutReach_data();
    void bodyPastTheLayoutReach();
};

void TestJorvDocPrinter::onePage()
{
    QTextDocument body;
    body.setPlainText("Body text");
    QTextDocument header;
    header.setPlainText("Header text");
    PageRecorder recorder;
    JorvDocPrinter().print(&recorder, &body, &header, "Footer text");

    QCOMPARE(recorder.pages.size(), 1);
    for (const QString& text : {QString("Header text"), QString("Body text"), QString("Footer text"),
                                QDate::currentDate().toString("dd.MM.yyyy"), QString("1 / 1")})
        QVERIFY2(recorder.shows(0, text), qPrintable(text + " missing in " + recorder.texts(0).join('|')));

    const std::unique_ptr<QPrinter> pdf = pdfPrinter();
    JorvDocPrinter().print(pdf.get(), &body, &header, "Footer text");
    QCOMPARE(pdfPageCount(pdf->outputFileName()), 1);
}

void TestJorvDocPrinter::footerText_data()
{
    QTest::addColumn<QString>("footer");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("two lines") << "First line\nSecond line" << QStringList{"First line", "Second line"};
    QTest::newRow("empty: the body's title") << "" << QStringList{"Results <A&B>"};
}

void TestJorvDocPrinter::footerText()
{
    QFETCH(QString, footer);
    QFETCH(QStringList, lines);
    QTextDocument body;
    body.setPlainText("Body");
    body.setMetaInformation(QTextDocument::DocumentTitle, "Results <A&B>");
    PageRecorder recorder;
    JorvDocPrinter().print(&recorder, &body, nullptr, footer);

    QCOMPARE(recorder.pages.size(), 1);
    QList<qreal> heights;
    for (const QString& line : lines) {
        bool found = false;
        for (const PageRecorder::Text& text : recorder.pages.at(0)) {
            if (text.text == line) {
                found = true;
                heights << text.at.y();
            }
        }
        QVERIFY2(found, qPrintable(line + " missing in " + recorder.texts(0).join('|')));
    }
    if (heights.size() == 2)
        QVERIFY(heights.at(1) > heights.at(0));
}

void TestJorvDocPrinter::pageRange()
{
    QTextDocument body;
    addParagraphs(body, "Page", 5, 1);
    PageRecorder recorder;
    recorder.setPrintRange(QPrinter::PageRange);
    recorder.setFromTo(2, 3);
    JorvDocPrinter().print(&recorder, &body, nullptr, "f");

    QCOMPARE(recorder.pages.size(), 2);
    QVERIFY(recorder.shows(0, "Page 1"));
    QVERIFY(recorder.shows(0, "2 / 5"));
    QVERIFY(recorder.shows(1, "Page 2"));
    QVERIFY(recorder.shows(1, "3 / 5"));
    for (const char* other : {"Page 0", "Page 3", "Page 4"})
        QCOMPARE(recorder.pageOf(other), -1);

    const std::unique_ptr<QPrinter> pdf = pdfPrinter();
    pdf->setPrintRange(QPrinter::PageRange);
    pdf->setFromTo(2, 3);
    JorvDocPrinter().print(pdf.get(), &body, nullptr, "f");
    QCOMPARE(pdfPageCount(pdf->outputFileName()), 2);
}

void TestJorvDocPrinter::allPagesOfALongBody()
{
    QTextDocument body;
    addParagraphs(body, "Line", 400);
    PageRecorder recorder;
    JorvDocPrinter().print(&recorder, &body, nullptr, "f");
    const int pages = recorder.pages.size();
    QVERIFY(pages > 3);
    for (int page = 0; page < pages; ++page)
        QVERIFY(recorder.shows(page, QStringLiteral("%1 / %2").arg(page + 1).arg(pages)));
    // Every line printed once, in order, none cut between pages.
    int next = 0;
    for (int page = 0; page < pages; ++page) {
        for (const QString& text : recorder.texts(page)) {
            if (text.startsWith("Line "))
                QCOMPARE(text, QStringLiteral("Line %1").arg(next++));
        }
    }
    QCOMPARE(next, 400);

    const std::unique_ptr<QPrinter> pdf = pdfPrinter();
    JorvDocPrinter().print(pdf.get(), &body, nullptr, "f");
    QCOMPARE(pdfPageCount(pdf->outputFileName()), pages);
}

void TestJorvDocPrinter::nothingForSelectionOrCurrentPage_data()
{
    QTest::addColumn<int>("range");
    QTest::newRow("current page") << int(QPrinter::CurrentPage);
    QTest::newRow("selection") << int(QPrinter::Selection);
}

void TestJorvDocPrinter::nothingForSelectionOrCurrentPage()
{
    QFETCH(int, range);
    QTextDocument body;
    body.setPlainText("Body");
    PageRecorder recorder;
    recorder.setPrintRange(QPrinter::PrintRange(range));
    JorvDocPrinter().print(&recorder, &body, nullptr, "f");
    QVERIFY(recorder.pages.isEmpty());

    const std::unique_ptr<QPrinter> pdf = pdfPrinter();
    pdf->setPrintRange(QPrinter::PrintRange(range));
    JorvDocPrinter().print(pdf.get(), &body, nullptr, "f");
    QVERIFY(!QFile::exists(pdf->outputFileName()));
}

void TestJorvDocPrinter::nullArguments()
{
    QTextDocument body;
    body.setPlainText("Body");
    PageRecorder recorder;
    JorvDocPrinter printer;
    printer.print(&recorder, nullptr, &body, "f");
    printer.print(nullptr, &body, nullptr, "f");
    QVERIFY(recorder.pages.isEmpty());
}

void TestJorvDocPrinter::margins_data()
{
    QTest::addColumn<QMarginsF>("set");  // millimetres
    QTest::newRow("none") << QMarginsF(0, 0, 0, 0);
    QTest::newRow("5 mm") << QMarginsF(5, 5, 5, 5);
    QTest::newRow("15 mm") << QMarginsF(15, 15, 15, 15);
    QTest::newRow("mixed") << QMarginsF(15, 4, 25, 12);
}

void TestJorvDocPrinter::margins()
{
    QFETCH(QMarginsF, set);
    QTextDocument body;
    body.setPlainText("Body");
    PageRecorder recorder;
    QVERIFY(recorder.setPageMargins(set, QPageLayout::Millimeter));
    ProbingPrinter printer;
    printer.print(&recorder, &body, nullptr, "f");

    // Each side keeps the printer's margin (the printer rounds it to whole
    // points), but at least 10 mm. The content rectangle is relative to the
    // paintable area; measured from the paper edges (within two pixels at
    // 1200 dpi):
    const QPageLayout layout = recorder.pageLayout();
    const QMarginsF printerMargins = layout.margins(QPageLayout::Point);
    const qreal tenMm = 72 / 25.4 * 10;
    const QMarginsF expected(std::max(tenMm, printerMargins.left()), std::max(tenMm, printerMargins.top()),
                             std::max(tenMm, printerMargins.right()), std::max(tenMm, printerMargins.bottom()));
    const int resolution = recorder.resolution();
    const qreal pixelsPerPoint = resolution / 72.0;
    const QRect full = layout.fullRectPixels(resolution);
    const QRect content = printer.contentRect().translated(layout.paintRectPixels(resolution).topLeft());
    QVERIFY(qAbs(content.left() - expected.left() * pixelsPerPoint) <= 2);
    QVERIFY(qAbs(content.top() - expected.top() * pixelsPerPoint) <= 2);
    QVERIFY(qAbs(full.right() - content.right() - expected.right() * pixelsPerPoint) <= 2);
    QVERIFY(qAbs(full.bottom() - content.bottom() - expected.bottom() * pixelsPerPoint) <= 2);
    for (qreal side : {expected.left(), expected.top(), expected.right(), expected.bottom()})
        QVERIFY(side >= tenMm);
    if (set.left() == 15)
        QVERIFY(expected.left() >= 72 / 25.4 * 15 - 0.5);
    // Everything printed lies inside it.
    for (const PageRecorder::Text& text : recorder.pages.at(0)) {
        QVERIFY(text.at.x() >= printer.contentRect().left());
        QVERIFY(text.at.y() <= printer.contentRect().bottom());
    }
}

void TestJorvDocPrinter::headerTallerThanThePage()
{
    QTextDocument body;
    body.setPlainText("Body text");
    QTextDocument header;
    addParagraphs(header, "Banner", 200);
    PageRecorder recorder;
    DebugLog messages;
    JorvDocPrinter().print(&recorder, &body, &header, "f");

    QCOMPARE(recorder.pages.size(), 1);
    QVERIFY(recorder.shows(0, "Body text"));
    QVERIFY(recorder.shows(0, "1 / 1"));
    QCOMPARE(recorder.pageOf("Banner"), -1);
    bool warned = false;
    for (const QString& message : messages.messages)
        warned = warned || message.contains("printed without the header");
    QVERIFY(warned);
}

void TestJorvDocPrinter::scalingPass()
{
    QDir folder(testWorkDir());
    QVERIFY(folder.mkpath("pictures"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(folder.filePath("pictures/pic.png")));

    QTextDocument body;
    body.setBaseUrl(QUrl::fromLocalFile(folder.filePath("pictures/list.html")));
    QFont font = body.defaultFont();
    font.setPointSizeF(10);
    body.setDefaultFont(font);
    body.setIndentWidth(30);
    QTextCursor cursor(&body);
    QTextBlockFormat spaced;
    spaced.setBottomMargin(7);
    cursor.setBlockFormat(spaced);
    cursor.insertText("text");

    QTextFrameFormat frameFormat;
    frameFormat.setWidth(QTextLength(QTextLength::FixedLength, 200));
    frameFormat.setHeight(QTextLength(QTextLength::FixedLength, 50));
    frameFormat.setBorder(3);
    frameFormat.setMargin(5);
    frameFormat.setPadding(2);
    cursor.insertFrame(frameFormat)->firstCursorPosition().insertText("in frame");
    cursor.movePosition(QTextCursor::End);

    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    tableFormat.setPadding(4);
    tableFormat.setCellPadding(2);
    cursor.insertTable(1, 1, tableFormat)->cellAt(0, 0).firstCursorPosition().insertText("cell");
    cursor.movePosition(QTextCursor::End);

    QTextImageFormat sized;         // both sizes given
    sized.setName("pic.png");
    sized.setWidth(30);
    sized.setHeight(12);
    cursor.insertImage(sized);
    QTextImageFormat byHeight;      // height given: width in proportion
    byHeight.setName("pic.png");    // relative to the body's folder
    byHeight.setHeight(10);
    cursor.insertImage(byHeight);
    QTextImageFormat wide;          // wider than the page
    wide.setName("missing.png");
    wide.setWidth(5000);
    wide.setHeight(100);
    cursor.insertImage(wide);
    const QString before = body.toHtml();
    QTextDocument header;
    QTextCursor(&header).insertImage(sized);
    header.setDefaultFont(font);
    const QString headerBefore = header.toHtml();

    PageRecorder recorder;
    const qreal scale = measuredScale(recorder);
    ProbingPrinter printer;
    QList<QTextImageFormat> images;
    QTextFrameFormat scaledFrame;
    QTextTableFormat scaledTable;
    qreal pointSize = 0;
    qreal indent = 0;
    bool bottomMarginsZero = true;
    printer.inspect = [&](QTextDocument* copy) {
        pointSize = copy->defaultFont().pointSizeF();
        indent = copy->indentWidth();
        for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
            bottomMarginsZero = bottomMarginsZero && block.blockFormat().bottomMargin() == 0;
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    images << it.fragment().charFormat().toImageFormat();
            }
        }
        for (QTextFrame* frame : copy->rootFrame()->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(frame))
                scaledTable = table->format();
            else
                scaledFrame = frame->frameFormat();
        }
    };
    printer.print(&recorder, &body, &header, "f");

    QCOMPARE(pointSize, 10 * scale);
    QCOMPARE(indent, 30 * scale);
    QVERIFY(bottomMarginsZero);
    QCOMPARE(scaledFrame.width().rawValue(), 200 * scale);
    QCOMPARE(scaledFrame.height().rawValue(), 50 * scale);
    QCOMPARE(scaledFrame.border(), 3 * scale / 3);
    QCOMPARE(scaledFrame.leftMargin(), 5 * scale);
    QCOMPARE(scaledFrame.bottomMargin(), 5 * scale);
    QCOMPARE(scaledFrame.padding(), 2 * scale);
    QCOMPARE(scaledTable.border(), 1 * scale / 3);
    QCOMPARE(scaledTable.padding(), 4 * scale);
    QCOMPARE(scaledTable.cellPadding(), 2 * scale);
    QCOMPARE(scaledTable.borderStyle(), QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(scaledTable.borderBrush().color(), QColor(Qt::black));

    QCOMPARE(images.size(), 3);
    QCOMPARE(images.at(0).width(), 30 * scale);
    QCOMPARE(images.at(0).height(), 12 * scale);
    QCOMPARE(images.at(1).name(), QFileInfo(folder.filePath("pictures")).canonicalFilePath() + "/pic.png");
    QCOMPARE(images.at(1).height(), 10 * scale);
    QCOMPARE(images.at(1).width(), 20 * scale);
    const qreal contentWidth = printer.contentRect().width();
    QCOMPARE(images.at(2).width(), contentWidth);
    QCOMPARE(images.at(2).height(), 100 * contentWidth / 5000);

    // The caller's documents are untouched.
    QCOMPARE(body.toHtml(), before);
    QCOMPARE(body.defaultFont().pointSizeF(), 10.0);
    QCOMPARE(header.toHtml(), headerBefore);
    QCOMPARE(recorder.pages.size(), 1);
}

void TestJorvDocPrinter::pageBreaks_data()
{
    QTest::addColumn<int>("boundaryRow");  // the row the page end falls in; -1: the table starts in the last tenth
    QTest::addColumn<int>("lines");        // of each row
    QTest::addColumn<bool>("startsNewPage");
    QTest::addColumn<bool>("heading");     // a line right before the table
    QTest::newRow("last tenth of the page") << -1 << 1 << true << false;
    QTest::newRow("boundary in row 1") << 1 << 8 << true << false;
    QTest::newRow("boundary in row 2") << 2 << 8 << true << false;
    QTest::newRow("boundary in row 3") << 3 << 8 << false << false;
    QTest::newRow("boundary in row 5") << 5 << 8 << false << false;
    QTest::newRow("boundary in a later one-line row") << 30 << 1 << false << false;
    QTest::newRow("last tenth, with a heading") << -1 << 1 << true << true;
    QTest::newRow("boundary in row 2, with a heading") << 2 << 8 << true << true;
    QTest::newRow("boundary in row 3, with a heading") << 3 << 8 << false << true;
}

void TestJorvDocPrinter::pageBreaks()
{
    QFETCH(int, boundaryRow);
    QFETCH(int, lines);
    QFETCH(bool, startsNewPage);
    QFETCH(bool, heading);
    const int rows = lines == 1 ? 40 : 7;

    // A first print finds the places of the table and its rows without a
    // spacer; the spacer then moves the page end to where the case wants it.
    QTextDocument probe;
    addSpacer(probe, 0, heading);
    addTable(probe, rows, lines);
    PageRecorder probeRecorder;
    ProbingPrinter probing;
    probing.print(&probeRecorder, &probe, nullptr, "f");
    QCOMPARE(probing.tableTops.size(), 1);
    const qreal pageHeight = probing.bodyPageHeight;
    const qreal tableTop = probing.tableTops.at(0);
    const QVector<ProbingPrinter::Row> places = probing.tableRows.at(0);
    QVERIFY2(places.last().bottom < pageHeight, "the probe's table must fit on its page");
    if (lines > 1)
        QVERIFY2(places.at(0).bottom - places.at(0).top > pageHeight / 10, "rows must be taller than a tenth");

    qreal wantedTop = 0.95 * pageHeight;
    if (boundaryRow >= 0) {
        const ProbingPrinter::Row row = places.at(boundaryRow);
        wantedTop = pageHeight - ((row.top + row.bottom) / 2 - tableTop);
    }
    QTextDocument body;
    addSpacer(body, wantedTop - tableTop, heading);
    addTable(body, rows, lines);
    PageRecorder recorder;
    ProbingPrinter printer;
    printer.print(&recorder, &body, nullptr, "f");
    QCOMPARE(printer.bodyPageHeight, pageHeight);
    QVERIFY(qAbs(printer.tableTops.at(0) - wantedTop) < 1);

    QCOMPARE(recorder.pageOf("spacer"), 0);
    if (startsNewPage) {
        QCOMPARE(recorder.pageOf("T00"), 1);
        QCOMPARE(recorder.pageOf("X01"), 1);
    } else {
        QCOMPARE(recorder.pageOf(rowText("T", boundaryRow - 1)), 0);
        QCOMPARE(recorder.pageOf(rowText("X", boundaryRow - 1)), 0);
        QCOMPARE(recorder.pageOf(rowText("T", boundaryRow)), 1);
        QCOMPARE(recorder.pageOf(rowText("X", boundaryRow)), 1);
    }
    // The heading goes with its table.
    if (heading)
        QCOMPARE(recorder.pageOf("Heading"), recorder.pageOf("T00"));
    // No empty page; every row but the header row, which the toolkit repeats
    // on each page, printed once.
    for (int page = 0; page < recorder.pages.size(); ++page)
        QVERIFY2(recorder.texts(page).size() > 3, qPrintable(recorder.texts(page).join('|')));
    for (int r = 1; r < rows; ++r) {
        for (const char* prefix : {"T", "X"}) {
            int seen = 0;
            for (int page = 0; page < recorder.pages.size(); ++page)
                seen += recorder.texts(page).count(rowText(prefix, r));
            QCOMPARE(seen, 1);
        }
    }
}

void TestJorvDocPrinter::breaksAsPlacedOneAtATime_data()
{
    QTest::addColumn<DocumentBuilder>("build");
    QTest::addColumn<int>("paper");
    QTest::addColumn<QStringList>("expected");  // what the breaks must include
    QTest::addColumn<bool>("fewerLayouts");     // tables with several breaks, set in one edit
    // The office's lists on small paper, so that they run over some pages.
    // Under the sanitizers, which look for memory faults in the same
    // placement and take some times as long, a third of the starters: the
    // tables still break on many pages. The normal build places them all.
    constexpr int starters = sanitizedBuild ? 40 : 120;
    QTest::newRow("results list") << DocumentBuilder(judgedListBody<OfficeList::Results, starters>)
                                  << int(QPageSize::A7) << QStringList{"add pagebreak to block"} << true;
    QTest::newRow("start list") << DocumentBuilder(judgedListBody<OfficeList::Start, starters>) << int(QPageSize::A7)
                                << QStringList{"add pagebreak to block"} << true;
    QTest::newRow("tables as the lists make them") << DocumentBuilder(listTables) << int(QPageSize::A5)
                                                   << QStringList{"add pagebreak to block"} << true;
    QTest::newRow("padded cells") << DocumentBuilder(paddedTables) << int(QPageSize::A4)
                                  << QStringList{"add pagebreak to block"} << true;
    QTest::newRow("short tables") << DocumentBuilder(shortTables) << int(QPageSize::A4)
                                  << QStringList{"insert pagebreak before table", "table"} << false;
    QTest::newRow("nested tables, spanned rows") << DocumentBuilder(nestedTables) << int(QPageSize::A4)
                                                 << QStringList{"add pagebreak to block", "is a frame"} << false;
}

// The printer finds the breaks of a table from one layout, where they are
// placed one at a time otherwise: the same breaks, the same debug lines, the
// same layout and the same pages.
void TestJorvDocPrinter::breaksAsPlacedOneAtATime()
{
    QFETCH(DocumentBuilder, build);
    QFETCH(int, paper);
    QFETCH(QStringList, expected);
    QFETCH(bool, fewerLayouts);
    QTextDocument body;
    build(body);

    PageRecorder before;
    before.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    BreakRecorder oneAtATime(true);
    oneAtATime.print(&before, &body, nullptr, "f");
    PageRecorder now;
    now.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    BreakRecorder printer(false);
    printer.layOutAnew = true;
    printer.print(&now, &body, nullptr, "f");

    QVERIFY(before.pages.size() > 2);
    for (const QString& what : expected) {
        QVERIFY2(oneAtATime.lines.join('\n').contains(what) || oneAtATime.breaks.join('\n').contains(what),
                 qPrintable(what));
    }
    QCOMPARE(printer.breaks, oneAtATime.breaks);
    // One layout after the breaks of a table, not one after each break.
    QVERIFY(printer.layouts <= oneAtATime.layouts);
    if (fewerLayouts)
        QVERIFY(printer.layouts < oneAtATime.layouts);
    QCOMPARE(printer.lines, oneAtATime.lines);
    QCOMPARE(printer.places, oneAtATime.places);
    QCOMPARE(printer.places, printer.freshPlaces);
    QCOMPARE(printer.withoutLines, 0);
    QCOMPARE(now.pages.size(), before.pages.size());
    for (int page = 0; page < before.pages.size(); ++page)
        QCOMPARE(now.texts(page), before.texts(page));
    QCOMPARE(missingWords(body.toPlainText(), printedBody(now)), QStringList());
}

void TestJorvDocPrinter::generatedLists_data()
{
    QTest::addColumn<bool>("resultsLists");  // else list-like documents
    QTest::addColumn<int>("firstSeed");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("laidOut");  // the breaks found on the model refused, placed on the laid-out document
    QTest::addColumn<int>("minStarters");  // of a results list
    QTest::addColumn<int>("maxStarters");
    // Under the sanitizers, which take some times as long, a fifth of them.
    const int share = sanitizedBuild ? 5 : 1;
    int firstSeed = 1;
    int results = 150 / share;
    int listLike = 75 / share;
    // A larger run on other seeds: JORV_PRINTER_SEEDS=<first seed>:<results lists>:<list-like documents>.
    const QStringList seeds = qEnvironmentVariable("JORV_PRINTER_SEEDS").split(QLatin1Char(':'));
    if (seeds.size() == 3) {
        firstSeed = seeds.at(0).toInt();
        results = seeds.at(1).toInt();
        listLike = seeds.at(2).toInt();
    }
    QTest::newRow("results lists") << true << firstSeed << results << false << 1 << 80;
    QTest::newRow("list-like documents") << false << firstSeed << listLike << false << 1 << 80;
    // The placement on the laid-out document, where the model does not
    // hold, on fewer documents (it takes longer), of the seeds that follow;
    // results lists of many starters, which run over pages.
    QTest::newRow("results lists, placed on the laid-out document")
        << true << firstSeed + results << results * 2 / 5 << true << 40 << 100;
    QTest::newRow("list-like documents, placed on the laid-out document")
        << false << firstSeed + listLike << listLike * 2 / 5 << true << 1 << 80;
}

// Results lists as the office writes them and list-like documents, made from
// seeds, on A4 and A5 paper in both orientations, at 10 and 12 points, with
// and without a page header: the printer places the breaks the placement one
// at a time places, its layout is the one the document gets laid out anew,
// no row that fits on half a page is cut across two, no heading stands at
// the foot of a page whose next page starts its table, every page shows
// something of the body, every word of the body is printed, in its order
// (but for rows over a page end, whose cells are printed page by page),
// every table is modelled and the breaks of every table stand as the model
// of its pages found them. Where the printer refuses the modelled breaks, the
// breaks it places on the laid-out document are those one at a time.
void TestJorvDocPrinter::generatedLists()
{
    QFETCH(bool, resultsLists);
    QFETCH(int, firstSeed);
    QFETCH(int, count);
    QFETCH(bool, laidOut);
    QFETCH(int, minStarters);
    QFETCH(int, maxStarters);
    QStringList failures;
    int runOver = 0;   // documents of more than two pages
    int breaking = 0;  // documents with breaks inside their tables
    int headings = 0;  // documents with a heading moved to the next page with its table
    // Documents with a row taller than a page whose break was taken back,
    // in the row or before the table, or kept where the row then ends on
    // the same page.
    int tallRows = 0;
    int tallRowsMoved = 0;
    int tablesStaying = 0;
    int forcedMended = 0;  // documents with a forced page break kept from making a page without body text
    int refused = 0;  // documents whose modelled breaks were refused
    // Documents with the heads of a table's part moved to the next page with
    // the part, and with blank rows left out at the top of a page.
    int headsMoved = 0;
    int blanksLeftOut = 0;
    int pages = 0;
    int words = 0;
    auto quiet = std::make_unique<DebugLog>();
    for (int seed = firstSeed; seed < firstSeed + count; ++seed) {
        const GeneratedList list = generated(resultsLists, seed, minStarters, maxStarters);
        GeneratedDocuments documents(list);
        QTextDocument& body = documents.body;

        PageRecorder printed;
        list.setUpPaper(printed);
        BreakRecorder printer(false);
        printer.refuseModel = laidOut;
        // A fourth of them is laid out anew as well.
        printer.layOutAnew = seed % 4 == 0;
        printer.print(&printed, &body, &documents.header, QStringLiteral("f"));
        // The pages of the placement one at a time are those of its layout:
        // they are not painted.
        PageRecorder unprinted;
        list.setUpPaper(unprinted);
        unprinted.setPrintRange(QPrinter::PageRange);
        unprinted.setFromTo(9999, 9999);
        BreakRecorder oneAtATime(true);
        oneAtATime.print(&unprinted, &body, &documents.header, QStringLiteral("f"));

        QStringList faults;
        if (printer.breaks != oneAtATime.breaks)
            faults << QStringLiteral("breaks %1 instead of %2").arg(printer.breaks.join(','), oneAtATime.breaks.join(','));
        if (printer.lines != oneAtATime.lines)
            faults << QStringLiteral("other debug lines");
        // The layout may end in an empty paragraph on a page of its own,
        // which is not printed.
        if (printer.pages != oneAtATime.pages || printed.pages.size() > printer.pages
            || printed.pages.size() < printer.pages - 1)
            faults << QStringLiteral("%1 pages printed, %2 laid out, %3 one at a time")
                          .arg(printed.pages.size())
                          .arg(printer.pages)
                          .arg(oneAtATime.pages);
        const QList<int> empty = pagesWithoutBody(printed);
        if (!empty.isEmpty())
            faults << QStringLiteral("%1 of %2 pages without body text, page %3 first")
                          .arg(empty.size())
                          .arg(printed.pages.size())
                          .arg(empty.first());
        if (!printer.alone.isEmpty())
            faults << QStringLiteral("headings alone: ") + printer.alone.join(',');
        if (!printer.emptyOnTop.isEmpty())
            faults << QStringLiteral("empty rows starting a page: ") + printer.emptyOnTop.join(',');
        if (!printer.headsAlone.isEmpty())
            faults << QStringLiteral("heads of parts alone: ") + printer.headsAlone.join(',');
        // The generated tables are plain: the model follows every one.
        if (printer.notModelled())
            faults << QStringLiteral("%1 tables not modelled").arg(printer.notModelled());
        if (printer.notAsModelled)
            faults << QStringLiteral("%1 tables laid out otherwise than modelled").arg(printer.notAsModelled);
        if (printer.places != oneAtATime.places)
            faults << QStringLiteral("lines placed otherwise than one at a time");
        if (printer.layOutAnew && printer.places != printer.freshPlaces)
            faults << QStringLiteral("lines placed otherwise than laid out anew");
        if (printer.withoutLines || oneAtATime.withoutLines)
            faults << QStringLiteral("blocks without lines");
        if (!printer.cut.isEmpty())
            faults << QStringLiteral("cut: ") + printer.cut.join(',');
        QStringList missing = missingWords(body.toPlainText(), printedBody(printed));
        // A row over a page end is printed page by page: its other cells'
        // text comes before the end of its tallest cell. Their words must be
        // printed all the same.
        if (!printer.split.isEmpty())
            missing = absentWords(missing, printedBody(printed));
        if (!missing.isEmpty())
            faults << QStringLiteral("%1 words missing from %2 on").arg(missing.size()).arg(missing.first());
        if (!faults.isEmpty())
            failures << list.name + QStringLiteral(": ") + faults.join(QStringLiteral("; "));
        runOver += printer.pages > 2 ? 1 : 0;
        breaking += printer.lines.contains(QStringLiteral("add pagebreak to block")) ? 1 : 0;
        headings += printer.headingBreaks > 0 ? 1 : 0;
        const bool tallRowMoved = printer.lines.contains(QStringLiteral("row taller than a page: starts a page"))
                                  || printer.lines.contains(QStringLiteral("row taller than a page: the table moves with it"));
        tallRows += tallRowMoved || printer.lines.contains(QStringLiteral("row taller than a page: no break")) ? 1 : 0;
        tallRowsMoved += tallRowMoved ? 1 : 0;
        forcedMended += printer.leftOut + printer.forcedDropped > 0 ? 1 : 0;
        tablesStaying +=
            printer.lines.contains(QStringLiteral("table stays: its row runs over the page end all the same"))
                    || printer.lines.contains(QStringLiteral("row taller than a page: the table moves with it"))
                ? 1
                : 0;
        refused += printer.refused > 0 ? 1 : 0;
        headsMoved += printer.lines.contains(QStringLiteral("heading rows go to the next page with their row")) ? 1 : 0;
        blanksLeftOut += printer.lines.contains(QStringLiteral("blank rows starting a page left out")) ? 1 : 0;
        pages += printed.pages.size();
        words += wordsOf(body.toPlainText()).size();
    }
    quiet.reset();
    if (!qEnvironmentVariableIsEmpty("JORV_PRINTER_SEEDS"))
        qInfo("%d documents, %d pages, %d words; %d run over two pages, %d break in tables, %d move a heading with its "
              "table, %d have a row taller than a page (%d of them start it on a page), %d keep or move a table whose "
              "first rows are taller than a page, %d keep a forced page break from making a page without body text, "
              "%d placed on the laid-out document, %d move the heads of a table's part with it, %d leave blank "
              "rows out at the top of a page; %d with faults",
              count, pages, words, runOver, breaking, headings, tallRows, tallRowsMoved, tablesStaying, forcedMended,
              refused, headsMoved, blanksLeftOut, int(failures.size()));
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 documents:\n").arg(failures.size()).arg(count)
                                            + failures.mid(0, 10).join('\n')));
    // The documents run over pages and break inside their tables.
    QVERIFY2(runOver > count / 3, qPrintable(QString::number(runOver)));
    QVERIFY2(breaking > count / 3, qPrintable(QString::number(breaking)));
    // A heading moves with its table in about one document in twenty.
    QVERIFY2(headings >= count / 40, qPrintable(QString::number(headings)));
    // About one list-like document in seven has a row taller than a page,
    // split where its page ends or started on a page, one in twenty a table
    // whose first rows are, kept where it starts or moved with such a row.
    // One list-like document in five has a table in parts: the heads of a
    // part go with it to the next page in some of them, blank rows are
    // left out at the top of a page in others.
    if (!resultsLists) {
        QVERIFY2(tallRows >= count / 20, qPrintable(QString::number(tallRows)));
        QVERIFY2(tablesStaying >= count / 40, qPrintable(QString::number(tablesStaying)));
        QVERIFY2(headsMoved >= count / 40, qPrintable(QString::number(headsMoved)));
        QVERIFY2(blanksLeftOut >= count / 40, qPrintable(QString::number(blanksLeftOut)));
    }
    // Most documents have breaks placed on the laid-out document where the
    // modelled ones are refused.
    if (laidOut)
        QVERIFY2(refused > count / 3, qPrintable(QString::number(refused)));
}

void TestJorvDocPrinter::generatedListsInPdf_data()
{
    QTest::addColumn<bool>("resultsLists");  // else list-like documents
    QTest::addColumn<int>("seed");
    // Under the sanitizers, which look for memory faults in the same code
    // and take some times as long, every second results list.
    const int share = sanitizedBuild ? 2 : 1;
    for (int seed = 1; seed <= 4; seed += share)
        QTest::newRow(qPrintable(QStringLiteral("results list %1").arg(seed))) << true << seed;
    // Two of those that run over more than a page.
    for (int seed : {1, 6})
        QTest::newRow(qPrintable(QStringLiteral("list-like document %1").arg(seed))) << false << seed;
}

// Generated lists printed into PDF files: the pages the layout has, and on
// them, after each page's number, every word of the body in its order.
void TestJorvDocPrinter::generatedListsInPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (the test command installs it)");
    QFETCH(bool, resultsLists);
    QFETCH(int, seed);
    const GeneratedList list = generated(resultsLists, seed, 40, 100);
    GeneratedDocuments documents(list);
    const std::unique_ptr<QPrinter> pdf = pdfPrinter();
    list.setUpPaper(*pdf);
    BreakRecorder printer(false);
    {
        DebugLog quiet;
        printer.print(pdf.get(), &documents.body, &documents.header, QStringLiteral("f"));
    }

    const QStringList pages = pdfPages(pdf->outputFileName());
    QCOMPARE(pages.size(), printer.pages);
    QVERIFY2(pages.size() > 1, qPrintable(list.name));
    QString printed;
    for (int page = 0; page < pages.size(); ++page) {
        const QString number = QStringLiteral("%1 / %2").arg(page + 1).arg(pages.size());
        const int at = pages.at(page).indexOf(number);
        QVERIFY2(at >= 0, qPrintable(number + QStringLiteral(" missing in ") + list.name));
        printed += pages.at(page).mid(at + number.size()) + QLatin1Char(' ');
    }
    const QStringList missing = missingWords(documents.body.toPlainText(), printed);
    QVERIFY2(missing.isEmpty(), qPrintable(list.name + QStringLiteral(": missing ") + missing.mid(0, 10).join(' ')));
}

void TestJorvDocPrinter::headingsAfterTables_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::newRow("A5 landscape") << int(QPageSize::A5) << int(QPageLayout::Landscape);
    QTest::newRow("A5 portrait") << int(QPageSize::A5) << int(QPageLayout::Portrait);
}

// The empty line the list puts after each table and the jury's heading with
// the empty lines above it are printed wherever the pages end: each heading
// stands as far below the last row above it as it does in a list of one page,
// or starts a page with the jury's names.
void TestJorvDocPrinter::headingsAfterTables()
{
    QFETCH(int, paper);
    QFETCH(int, orientation);
    const auto print = [paper, orientation](int starters, PageRecorder& recorder) {
        QTextDocument body;
        resultsWithJury(body, starters);
        recorder.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        recorder.setPageOrientation(QPageLayout::Orientation(orientation));
        DebugLog quiet;
        JorvDocPrinter().print(&recorder, &body, nullptr, QStringLiteral("f"));
    };
    PageRecorder onePage;
    print(8, onePage);
    QCOMPARE(onePage.pages.size(), 1);
    const QList<qreal> disciplineGaps = gapsAbove(onePage, QStringLiteral("Disziplin"));
    const QList<qreal> juryGaps = gapsAbove(onePage, QStringLiteral("Jury"));
    QCOMPARE(disciplineGaps.size(), 3);
    QCOMPARE(juryGaps.size(), 1);
    const qreal gap = disciplineGaps.first();
    QVERIFY(gap > 0);
    for (qreal each : disciplineGaps)
        QCOMPARE(each, gap);

    int headings = 0;
    int juryMoved = 0;  // lists whose jury starts a page
    int lists = 0;
    // Under the sanitizers, which look for memory faults in the same code
    // and take some times as long, every third of these lists; the normal
    // build prints each.
    const int step = sanitizedBuild ? 15 : 5;
    for (int starters = 40; starters <= 120; starters += step) {
        ++lists;
        PageRecorder recorder;
        print(starters, recorder);
        const QString name = QStringLiteral("%1 starters").arg(starters);
        QVERIFY2(recorder.pages.size() > 1, qPrintable(name));
        QVERIFY2(recorder.pageOf(QStringLiteral("Jury")) >= 0, qPrintable(name));
        QVERIFY2(recorder.pageOf(QStringLiteral("Richterin Drei")) >= 0, qPrintable(name));
        // The jury's heading stands on the page of the jury.
        QVERIFY2(recorder.pageOf(QStringLiteral("Jury")) == recorder.pageOf(QStringLiteral("Richterin Eins")),
                 qPrintable(name));
        juryMoved += gapsAbove(recorder, QStringLiteral("Jury")).isEmpty() ? 1 : 0;
        for (qreal each : gapsAbove(recorder, QStringLiteral("Disziplin"))) {
            QVERIFY2(each == gap, qPrintable(name + QStringLiteral(": %1 instead of %2").arg(each).arg(gap)));
            ++headings;
        }
        for (qreal each : gapsAbove(recorder, QStringLiteral("Jury"))) {
            QVERIFY2(each == juryGaps.first(),
                     qPrintable(name + QStringLiteral(": jury %1 instead of %2").arg(each).arg(juryGaps.first())));
            ++headings;
        }
    }
    // Most headings stand below a table on their page; the jury's heading
    // starts a page in some of the lists.
    QVERIFY2(headings > lists * 2, qPrintable(QString::number(headings)));
    QVERIFY2(juryMoved > 0, qPrintable(QString::number(juryMoved)));
}

void TestJorvDocPrinter::smallerCellAtThePageEnd_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A5") << int(QPageSize::A5);
    QTest::newRow("A6") << int(QPageSize::A6);
}

// A row whose small text fits at the foot of a page while its other cell's
// text does not, as a pair's or team's names beside its club: the row goes
// to the next page whole, wherever the page ends in it.
void TestJorvDocPrinter::smallerCellAtThePageEnd()
{
    QFETCH(int, paper);
    for (int spacer = 0; spacer < 240; spacer += 16) {
        QString html = QStringLiteral("<p style=\"margin-top:%1px\">start</p><table>").arg(spacer);
        for (int r = 0; r < 60; ++r)
            html += QStringLiteral("<tr><td>%1</td><td><small>%2</small></td></tr>").arg(rowText("N", r), rowText("s", r));
        html += QStringLiteral("</table>");
        QTextDocument body;
        PageRecorder recorder;
        printQuietly(body, html, QPageSize::PageSizeId(paper), recorder);
        QVERIFY(recorder.pages.size() > 1);
        for (int r = 0; r < 60; ++r) {
            QVERIFY2(recorder.pageOf(rowText("N", r)) == recorder.pageOf(rowText("s", r)),
                     qPrintable(QStringLiteral("row %1, %2 px above").arg(r).arg(spacer)));
        }
    }
}

void TestJorvDocPrinter::bodyAsItWas_data()
{
    QTest::addColumn<bool>("laidOut");
    QTest::newRow("never laid out") << false;
    QTest::newRow("laid out at a page size of its own") << true;
}

// The print places its breaks and page size in a copy: the body keeps its
// page size, gets no page break and no layout, so a later export or print
// starts from the same body.
void TestJorvDocPrinter::bodyAsItWas()
{
    QFETCH(bool, laidOut);
    QTextDocument body;
    listTables(body);
    if (laidOut) {
        body.setPageSize(QSizeF(500, 700));
        QVERIFY(body.size().height() > 700);
    }
    const QString html = body.toHtml();
    const QSizeF pageSize = body.pageSize();
    const int revision = body.revision();

    PageRecorder recorder;
    JorvDocPrinter().print(&recorder, &body, nullptr, "f");
    QVERIFY(recorder.pages.size() > 2);
    QCOMPARE(body.toHtml(), html);
    QVERIFY(!html.contains("page-break"));
    QCOMPARE(body.pageSize(), pageSize);
    QCOMPARE(body.revision(), revision);
    QCOMPARE(body.findChild<QAbstractTextDocumentLayout*>() != nullptr, laidOut);
}

void TestJorvDocPrinter::rowTallerThanAPage_data()
{
    QTest::addColumn<QString>("before");  // the body before the table
    QTest::addColumn<int>("tallRow");      // the row of 40 lines; the others have one
    QTest::newRow("first table, after an empty paragraph") << "<p></p>" << 0;
    QTest::newRow("first table, nothing before it") << "" << 0;
    QTest::newRow("first table, after a heading") << "<p></p><p>Liste</p>" << 1;
    QTest::newRow("later row of a table after text") << "<p>start</p><p>more</p>" << 3;
    // The cell held last (the row's second) is short: the body still ends
    // with the tall one.
    QTest::newRow("last row of the table") << "<p>start</p>" << 5;
}

// A row taller than a page is split once, where the page it starts on ends:
// its table is not moved to the next page for it, and no row break goes
// before it; no page is left without body text.
void TestJorvDocPrinter::rowTallerThanAPage()
{
    QFETCH(QString, before);
    QFETCH(int, tallRow);
    QString html = before + QStringLiteral("<table border=\"1\">");
    for (int r = 0; r < 6; ++r) {
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(cellLines(rowText("R", r), r == tallRow ? 40 : 0), rowText("X", r));
    }
    html += QStringLiteral("</table>");
    QTextDocument body;
    PageRecorder recorder;
    QCOMPARE(printModelled(body, html, QPageSize::A6, recorder), QString());

    QCOMPARE(pagesWithoutBody(recorder), QList<int>());
    // The table stays on the first page, and its heading with it; the row
    // starts on the page of the row before it and ends on the next page.
    QCOMPARE(recorder.pageOf(rowText("R", 0)), 0);
    const int start = recorder.pageOf(rowText("R", tallRow));
    QCOMPARE(start, tallRow == 0 ? 0 : recorder.pageOf(rowText("R", tallRow - 1)));
    QCOMPARE(recorder.pageOf(rowText("L", 39)), start + 1);
    for (int line = 0; line < 40; ++line)
        QVERIFY(recorder.pageOf(rowText("L", line)) >= start);
}

void TestJorvDocPrinter::rowBelowARowTallerThanAPage_data()
{
    QTest::addColumn<int>("tallColumn");  // of the two
    QTest::newRow("tall first cell") << 0;
    QTest::newRow("tall last cell") << 1;
}

// A row below a row taller than a page, the page end falling in it: the
// row goes to the next page whole, whichever cell of the tall row reaches
// down furthest.
void TestJorvDocPrinter::rowBelowARowTallerThanAPage()
{
    QFETCH(int, tallColumn);
    int moved = 0;
    for (int lines = 30; lines < 60; ++lines) {
        QStringList cells{QStringLiteral("Short"), QStringLiteral("Short")};
        cells[tallColumn] = cellLines(QStringLiteral("Tall"), lines);
        const QString html = QStringLiteral("<p>start</p><table border=\"1\"><tr><td>R00</td><td>X00</td></tr>"
                                            "<tr><td>%1</td><td>%2</td></tr>"
                                            "<tr><td>Below<br>B01<br>B02<br>B03</td><td>X02</td></tr>"
                                            "<tr><td>R03</td><td>X03</td></tr></table>")
                                 .arg(cells.at(0), cells.at(1));
        QTextDocument body;
        PageRecorder recorder;
        const QString name = QStringLiteral("%1 lines").arg(lines);
        const QString fault = printModelled(body, html, QPageSize::A6, recorder);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        const int below = recorder.pageOf(QStringLiteral("Below"));
        QVERIFY2(recorder.pageOf(QStringLiteral("B03")) == below && recorder.pageOf(QStringLiteral("X02")) == below,
                 qPrintable(name));
        const int tallEnd = recorder.pageOf(rowText("L", lines - 1));
        QVERIFY2(below >= tallEnd, qPrintable(name));
        moved += below > tallEnd ? 1 : 0;
    }
    // The page end fell in the row below at some of the heights.
    QVERIFY(moved > 0);
}

void TestJorvDocPrinter::alignedCellBesideATallCell_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<bool>("headerRow");
    QTest::newRow("middle") << "middle" << false;
    QTest::newRow("bottom") << "bottom" << false;
    QTest::newRow("bottom, below a header row") << "bottom" << true;
}

// A cell aligned in the middle or at the bottom beside a cell of a few lines
// to three pages: in a row that fits on a page it stands below the tall
// cell's first line on its page; in a row taller than a page at the row's
// top, beside that line. No page is left without body text, and the row
// below follows the tall cell.
void TestJorvDocPrinter::alignedCellBesideATallCell()
{
    QFETCH(QString, alignment);
    QFETCH(bool, headerRow);
    const auto heightOf = [](const PageRecorder& recorder, const QString& text) {
        for (const PageRecorder::Text& each : recorder.pages.at(recorder.pageOf(text))) {
            if (each.text.contains(text))
                return each.at.y();
        }
        return qreal(-1);
    };
    int whole = 0;
    int split = 0;
    for (int lines = 5; lines < 70; ++lines) {
        QString html = QStringLiteral("<p>start</p><table border=\"1\">");
        if (headerRow)
            html += QStringLiteral("<thead><tr><th>Head</th><th>Head 2</th></tr></thead>");
        html += QStringLiteral("<tr><td>R00</td><td>X00</td></tr><tr><td>%1</td><td valign=\"%2\">Aligned</td></tr>"
                               "<tr><td>Below</td><td>X02</td></tr></table>")
                    .arg(cellLines(QStringLiteral("Tall"), lines), alignment);
        QTextDocument body;
        PageRecorder recorder;
        const QString name = QStringLiteral("%1 lines").arg(lines);
        const QString fault = printModelled(body, html, QPageSize::A6, recorder);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        const int top = recorder.pageOf(QStringLiteral("Tall"));
        const int end = recorder.pageOf(rowText("L", lines - 1));
        QVERIFY2(recorder.pageOf(QStringLiteral("Aligned")) == top, qPrintable(name));
        QVERIFY2(recorder.pageOf(QStringLiteral("Below")) >= end, qPrintable(name));
        const qreal offset = heightOf(recorder, QStringLiteral("Aligned")) - heightOf(recorder, QStringLiteral("Tall"));
        if (top == end) {
            QVERIFY2(offset > 0, qPrintable(name));
            ++whole;
        } else {
            QVERIFY2(qAbs(offset) < 1, qPrintable(name + QStringLiteral(": %1 below").arg(offset)));
            ++split;
        }
    }
    QVERIFY(whole > 0);
    QVERIFY(split > 0);
}

void TestJorvDocPrinter::alignedCellsInAStraddlingRow_data()
{
    QTest::addColumn<QString>("row");  // the first row: a short aligned cell beside a tall one
    const QString cells = QStringLiteral("<%1 valign=\"%2\">Aligned</%1><%1>Tall<br>b<br>c<br>d<br>e<br>Last</%1>");
    QTest::newRow("middle") << QStringLiteral("<tr>%1</tr>").arg(cells.arg("td", "middle"));
    QTest::newRow("bottom") << QStringLiteral("<tr>%1</tr>").arg(cells.arg("td", "bottom"));
    QTest::newRow("head row, middle") << QStringLiteral("<thead><tr>%1</tr></thead>").arg(cells.arg("th", "middle"));
    QTest::newRow("head row, bottom") << QStringLiteral("<thead><tr>%1</tr></thead>").arg(cells.arg("th", "bottom"));
}

// A table whose first row holds a cell aligned in the middle or at the
// bottom, the row running over the end of the page at every place: the
// row's place is its top, so the row is never cut; the table moves to the
// next page with the whole of its first row.
void TestJorvDocPrinter::alignedCellsInAStraddlingRow()
{
    QFETCH(QString, row);
    int moved = 0;
    for (int lines = 1; lines < 40; ++lines) {
        QString html = QStringLiteral("<p>start") + QStringLiteral("<br>line").repeated(lines)
                       + QStringLiteral(" Zwischenstand</p><table border=\"1\">") + row;
        for (int r = 1; r < 6; ++r)
            html += QStringLiteral("<tr><td>%1</td><td>x</td></tr>").arg(rowText("R", r));
        html += QStringLiteral("</table>");
        QTextDocument body;
        PageRecorder recorder;
        printQuietly(body, html, QPageSize::A6, recorder);
        const QString name = QStringLiteral("%1 lines above").arg(lines);
        const int page = recorder.pageOf(QStringLiteral("Tall"));
        QVERIFY2(recorder.pageOf(QStringLiteral("Aligned")) == page, qPrintable(name));
        QVERIFY2(recorder.pageOf(QStringLiteral("Last")) == page, qPrintable(name));
        QVERIFY2(missingWords(body.toPlainText(), printedBody(recorder)).isEmpty(), qPrintable(name));
        moved += page > recorder.pageOf(QStringLiteral("Zwischenstand")) ? 1 : 0;
    }
    // The row ran over the page end at some of the places.
    QVERIFY(moved > 0);
}

void TestJorvDocPrinter::closingEmptyParagraph_data()
{
    QTest::addColumn<QString>("closing");  // after the table
    QTest::addColumn<bool>("blank");
    QTest::newRow("line break") << "<br>" << true;
    QTest::newRow("empty paragraph") << "<p></p>" << true;
    QTest::newRow("two empty paragraphs") << "<p></p><p>&nbsp;</p>" << true;
    QTest::newRow("a paragraph with text") << "<p>Ende</p>" << false;
}

// A body ending in a paragraph that shows nothing after its last table: when
// that paragraph falls on a page of its own, that page is not printed, and
// the pages are numbered of the pages printed. A paragraph with text is.
void TestJorvDocPrinter::closingEmptyParagraph()
{
    QFETCH(QString, closing);
    QFETCH(bool, blank);
    int pageLeftOut = 0;
    for (int lines = 1; lines < 30; ++lines) {
        QString html = QStringLiteral("<p>start") + QStringLiteral("<br>line").repeated(lines) + QStringLiteral("</p><table>");
        for (int r = 0; r < 20; ++r)
            html += QStringLiteral("<tr><td>%1</td></tr>").arg(rowText("R", r));
        html += QStringLiteral("</table>") + closing;
        QTextDocument body;
        body.setHtml(html);
        PageRecorder recorder;
        recorder.setPageSize(QPageSize(QPageSize::A6));
        BreakRecorder printer(false);
        printer.print(&recorder, &body, nullptr, QStringLiteral("f"));
        const QString name = QStringLiteral("%1 lines above").arg(lines);
        QVERIFY2(pagesWithoutBody(recorder).isEmpty(), qPrintable(name));
        QVERIFY2(missingWords(body.toPlainText(), printedBody(recorder)).isEmpty(), qPrintable(name));
        QVERIFY2(recorder.pages.size() == printer.pages - (blank && printer.pages > 1 ? 1 : 0)
                     || recorder.pages.size() == printer.pages,
                 qPrintable(name));
        pageLeftOut += recorder.pages.size() < printer.pages ? 1 : 0;
    }
    // Where the paragraph shows nothing, it fell on a page of its own at
    // some of the places.
    QCOMPARE(pageLeftOut > 0, blank);
}

// The breaks of a table found on the model are taken back when the layout
// does not put the table where the model does, and placed one at a time:
// the pages are those of the placement one at a time, and the log names
// the print that took the slow way.
void TestJorvDocPrinter::breaksPlacedOneAtATimeWhereTheModelFails_data()
{
    QTest::addColumn<DocumentBuilder>("build");
    QTest::addColumn<int>("tables");
    QTest::addColumn<bool>("rowsLeftOut");  // by the breaks refused, put back
    QTest::newRow("tables as the lists make them") << DocumentBuilder(listTables) << 7 << false;
    QTest::newRow("one table in parts") << DocumentBuilder(tableInParts) << 1 << true;
}

void TestJorvDocPrinter::breaksPlacedOneAtATimeWhereTheModelFails()
{
    QFETCH(DocumentBuilder, build);
    QFETCH(int, tables);
    QFETCH(bool, rowsLeftOut);
    class FallingBack : public BreakRecorder
    {
    public:
        FallingBack() : BreakRecorder(false) {}
        int refused = 0;

    protected:
        bool modelledBreaksStand(QTextTable* table, bool laidOutAsModelled) override
        {
            if (refused == 0 && laidOutAsModelled && table->rows() > 60) {
                ++refused;
                return false;
            }
            return BreakRecorder::modelledBreaksStand(table, laidOutAsModelled);
        }
    };
    QTextDocument body;
    build(body);
    body.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Ergebnisliste Pokal"));

    PageRecorder before;
    before.setPageSize(QPageSize(QPageSize::A5));
    BreakRecorder oneAtATime(true);
    oneAtATime.print(&before, &body, nullptr, "f");
    PageRecorder now;
    now.setPageSize(QPageSize(QPageSize::A5));
    FallingBack printer;
    printer.layOutAnew = true;
    DebugLog log;
    printer.print(&now, &body, nullptr, "f");

    QCOMPARE(printer.refused, 1);
    QCOMPARE(oneAtATime.lines.join('\n').contains(QStringLiteral("left out")), rowsLeftOut);
    QCOMPARE(printer.breaks, oneAtATime.breaks);
    QCOMPARE(printer.lines, oneAtATime.lines);
    QCOMPARE(printer.places, oneAtATime.places);
    QCOMPARE(printer.places, printer.freshPlaces);
    QCOMPARE(now.pages.size(), before.pages.size());
    for (int page = 0; page < before.pages.size(); ++page)
        QCOMPARE(now.texts(page), before.texts(page));
    const QStringList said = log.lines(QtInfoMsg);
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QStringLiteral("\"Ergebnisliste Pokal\""))
                 && said.first().contains(QStringLiteral("1 of %1 tables").arg(tables))
                 && said.first().contains(QStringLiteral("1 laid out otherwise than modelled")),
             qPrintable(said.first()));
}

void TestJorvDocPrinter::forcedBreakAfterAPageFoot_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("paper");
    QTest::newRow("start list between two areas, A6") << "start list" << int(QPageSize::A6);
    QTest::newRow("start list between two areas, A5") << "start list" << int(QPageSize::A5);
    QTest::newRow("cup standings between two sheets, A6") << "cup standings" << int(QPageSize::A6);
    QTest::newRow("cup standings between two sheets, A5") << "cup standings" << int(QPageSize::A5);
    // Where the table's last 128th of a page counts as the next page.
    QTest::newRow("medal document, A5") << "medal document" << int(QPageSize::A5);
}

// A page break the document forces after a table, the table ending at every
// place of a page's foot: what follows the break starts the next page, no
// page is left without body text, the pages are numbered of the pages
// printed, in both placements alike. At some of the places the print left
// the blank paragraphs after the table, or the break itself, out.
void TestJorvDocPrinter::forcedBreakAfterAPageFoot()
{
    QFETCH(QString, shape);
    QFETCH(int, paper);
    const ForcedBreak parts = forcedBreak(shape, 6);
    const auto html = [&](int spacer) {
        return QStringLiteral("<p>start</p><p style=\"margin-top:%1px\">spacer</p>").arg(spacer) + parts.html;
    };
    const auto body = [](QTextDocument& document) {
        QFont font = document.defaultFont();
        font.setPointSize(10);
        document.setDefaultFont(font);
    };
    // Where the first table ends without a spacer.
    ProbingPrinter probe;
    probe.printBody(html(0), QPageSize::PageSizeId(paper), body);
    const qreal end = probe.tableRows.at(0).last().bottom;
    QVERIFY(end < probe.bodyPageHeight - 700);
    int mendedPrints = 0;
    // Under the sanitizers, which look for memory faults in the same code
    // and take some times as long, every third of these places; the normal
    // build prints the table ending at each of them.
    const int step = sanitizedBuild ? 30 : 10;
    for (int spacer = int(probe.bodyPageHeight - end) - 600; spacer < int(probe.bodyPageHeight - end) + 100; spacer += step) {
        QTextDocument document;
        body(document);
        PageRecorder recorder;
        int mended = 0;
        const QString name = QStringLiteral("%1 above").arg(spacer);
        const QString fault = printModelled(document, html(spacer), QPageSize::PageSizeId(paper), recorder, &mended);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        const int before = recorder.pageOf(parts.lastBefore);
        const int after = recorder.pageOf(parts.firstAfter);
        QVERIFY2(before >= 0 && after == before + 1, qPrintable(name + QStringLiteral(": %1 on page %2").arg(parts.firstAfter).arg(after)));
        QVERIFY2(missingWords(document.toPlainText(), printedBody(recorder)).isEmpty(), qPrintable(name));
        mendedPrints += mended > 0 ? 1 : 0;
    }
    QVERIFY(mendedPrints > 0);
}

// A heading after a table that ends at every place of a page's foot, on A5
// (where the layout takes the last 128th of a page, more than the root
// frame's margin, for the next page): the heading stands on one page, with
// its table.
void TestJorvDocPrinter::headingAfterATableAtThePageFoot()
{
    QString table = QStringLiteral("<table border=\"1\">");
    for (int r = 0; r < 6; ++r)
        table += QStringLiteral("<tr><td>%1</td><td>x</td></tr>").arg(rowText("A", r));
    const auto html = [&](int spacer) {
        return QStringLiteral("<p>start</p><p style=\"margin-top:%1px\">spacer</p>").arg(spacer) + table
               + QStringLiteral("</table><p></p><h3>Heading</h3><table border=\"1\"><tr><td>B00</td></tr>"
                                "<tr><td>B01</td></tr></table>");
    };
    ProbingPrinter probe;
    probe.printBody(html(0), QPageSize::A5);
    const qreal end = probe.tableRows.at(0).last().bottom;
    for (int spacer = int(probe.bodyPageHeight - end) - 400; spacer < int(probe.bodyPageHeight - end); spacer += 4) {
        QTextDocument document;
        PageRecorder recorder;
        const QString name = QStringLiteral("%1 above").arg(spacer);
        const QString fault = printModelled(document, html(spacer), QPageSize::A5, recorder);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        int pages = 0;
        for (int page = 0; page < recorder.pages.size(); ++page)
            pages += recorder.shows(page, QStringLiteral("Heading")) ? 1 : 0;
        QVERIFY2(pages == 1 && recorder.pageOf(QStringLiteral("Heading")) == recorder.pageOf(QStringLiteral("B00")),
                 qPrintable(name));
    }
}

void TestJorvDocPrinter::tableAfterASplitTallRow_data()
{
    QTest::addColumn<int>("tallColumn");  // of the two in the first table's last row
    QTest::newRow("short last cell") << 0;
    QTest::newRow("tall last cell") << 1;
}

// A table right below a table whose last row, taller than a page, is split,
// that row's other cell short: the text above the second table is the tall
// cell's, on the page where the second table starts, whichever cell the
// document holds last. The second table's first rows stay together and no
// row of it is cut.
void TestJorvDocPrinter::tableAfterASplitTallRow()
{
    QFETCH(int, tallColumn);
    int moved = 0;
    for (int lines = 30; lines < 80; ++lines) {
        QStringList cells{QStringLiteral("Short"), QStringLiteral("Short")};
        cells[tallColumn] = cellLines(QStringLiteral("Tall"), lines);
        QString html = QStringLiteral("<p>start</p><table border=\"1\"><tr><td>R00</td><td>X00</td></tr>"
                                      "<tr><td>%1</td><td>%2</td></tr></table><table border=\"1\"><thead><tr>"
                                      "<th>Head</th><th>Head 2</th></tr></thead>")
                           .arg(cells.at(0), cells.at(1));
        for (int r = 0; r < 5; ++r)
            html += QStringLiteral("<tr><td>%1<br>%1a<br>%1b<br>%1c</td><td>%2</td></tr>").arg(rowText("S", r), rowText("Y", r));
        html += QStringLiteral("</table>");
        QTextDocument body;
        PageRecorder recorder;
        const QString name = QStringLiteral("%1 lines").arg(lines);
        const QString fault = printModelled(body, html, QPageSize::A6, recorder);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        for (int r = 0; r < 5; ++r) {
            const int page = recorder.pageOf(rowText("S", r));
            QVERIFY2(recorder.pageOf(rowText("S", r) + QStringLiteral("c")) == page
                         && recorder.pageOf(rowText("Y", r)) == page,
                     qPrintable(name + QStringLiteral(": row %1 cut").arg(r)));
        }
        moved += recorder.pageOf(QStringLiteral("S00")) > recorder.pageOf(rowText("L", lines - 1)) ? 1 : 0;
    }
    // The second table started a page of its own at some of the heights.
    QVERIFY(moved > 0);
}

void TestJorvDocPrinter::footerDateOnOneLine_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::newRow("A5 portrait") << int(QPageSize::A5) << int(QPageLayout::Portrait);
    QTest::newRow("A5 landscape") << int(QPageSize::A5) << int(QPageLayout::Landscape);
    QTest::newRow("A6 portrait") << int(QPageSize::A6) << int(QPageLayout::Portrait);
    QTest::newRow("A4 portrait") << int(QPageSize::A4) << int(QPageLayout::Portrait);
    QTest::newRow("Letter landscape") << int(QPageSize::Letter) << int(QPageLayout::Landscape);
}

// The footer's date, at 8 points in its narrow cell, stands on one line
// whatever the paper and orientation, beside a long footer text.
void TestJorvDocPrinter::footerDateOnOneLine()
{
    QFETCH(int, paper);
    QFETCH(int, orientation);
    TodayScope today(QDate(2026, 12, 14));
    QTextDocument body;
    body.setPlainText(QStringLiteral("Body"));
    PageRecorder recorder;
    recorder.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    recorder.setPageOrientation(QPageLayout::Orientation(orientation));
    DebugLog quiet;
    JorvDocPrinter().print(&recorder, &body, nullptr,
                           QStringLiteral("Ergebnisliste der Deutschen Meisterschaft im Kunstradsport und Einradsport"));
    QCOMPARE(recorder.pages.size(), 1);
    QVERIFY2(recorder.texts(0).contains(QStringLiteral("14.12.2026")), qPrintable(recorder.texts(0).join('|')));
}

void TestJorvDocPrinter::tallRowStartingLow_data()
{
    QTest::addColumn<int>("lines");   // of the tall row's first cell
    QTest::addColumn<qreal>("where"); // the share of the page above the row
    QTest::addColumn<bool>("moves");  // to the next page: there it ends on the page it ends on where it starts
    for (int lines : {45, 70}) {
        for (qreal where : {0.91, 0.95, 0.98})
            QTest::newRow(qPrintable(QStringLiteral("%1 lines at %2").arg(lines).arg(where))) << lines << where << true;
    }
    // Where it starts, it takes no more pages than on pages of its own: moved,
    // it would end a page later.
    QTest::newRow("100 lines at 0.91") << 100 << 0.91 << false;
    QTest::newRow("100 lines at 0.95") << 100 << 0.95 << false;
}

// A row taller than a page that starts in the last tenth of a page starts
// the next page where it then ends on the page it would have ended on: it
// is cut only as often as its height needs, on as many pages as it takes on
// pages of its own. Where it would end a page later, it stays.
void TestJorvDocPrinter::tallRowStartingLow()
{
    QFETCH(int, lines);
    QFETCH(qreal, where);
    QFETCH(bool, moves);
    const QString tallRow = QStringLiteral("<tr><td>%1</td><td>X03</td></tr>").arg(cellLines(QStringLiteral("Tall"), lines));
    // The pages the row takes, starting a page.
    PageRecorder alone;
    {
        QTextDocument body;
        printQuietly(body, QStringLiteral("<table border=\"1\">") + tallRow + QStringLiteral("</table>"), QPageSize::A6,
                     alone);
    }
    const int needed = alone.pageOf(rowText("L", lines - 1)) - alone.pageOf(QStringLiteral("Tall")) + 1;
    QVERIFY(needed >= 2);
    const auto html = [&](int spacer) {
        QString rows;
        for (int r = 0; r < 3; ++r)
            rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(rowText("R", r), rowText("X", r));
        return QStringLiteral("<p>start</p><p style=\"margin-top:%1px\">spacer</p><table border=\"1\">").arg(spacer) + rows
               + tallRow
               + QStringLiteral("<tr><td>R04</td><td>X04</td></tr></table>");
    };
    // Where the row starts without a spacer; the spacer puts it low.
    ProbingPrinter probe;
    probe.printBody(html(0), QPageSize::A6);
    const qreal pageHeight = probe.bodyPageHeight;
    const qreal rowTop = probe.tableRows.at(0).at(3).top;
    QVERIFY(rowTop < where * pageHeight);

    QTextDocument body;
    PageRecorder recorder;
    const QString fault = printModelled(body, html(int(where * pageHeight - rowTop)), QPageSize::A6, recorder);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    const int start = recorder.pageOf(QStringLiteral("Tall"));
    QCOMPARE(recorder.pageOf(QStringLiteral("R02")), 0);
    QCOMPARE(start, moves ? 1 : 0);
    QCOMPARE(recorder.pageOf(rowText("L", lines - 1)) - start + 1, needed);
    QVERIFY(recorder.pageOf(QStringLiteral("R04")) >= recorder.pageOf(rowText("L", lines - 1)));
}

void TestJorvDocPrinter::tallRowBelowBlankRows_data()
{
    QTest::addColumn<int>("lines");   // of the tall row's first cell
    QTest::addColumn<int>("blanks");  // blank rows before it
    QTest::addColumn<bool>("head");   // a head the table repeats on every page
    for (int lines : {45, 70}) {
        for (int blanks : {1, 4}) {
            for (bool head : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 lines below %2 blank rows%3")
                                             .arg(lines)
                                             .arg(blanks)
                                             .arg(head ? QStringLiteral(", head repeated") : QString())))
                    << lines << blanks << head;
        }
    }
}

// Blank rows that separate the parts of a table (the cup standings' clubs
// after their athletes) and a row taller than a page after them: wherever
// the blank rows fall, no page shows nothing of the body but the table's
// repeated head; in both placements.
void TestJorvDocPrinter::tallRowBelowBlankRows()
{
    QFETCH(int, lines);
    QFETCH(int, blanks);
    QFETCH(bool, head);
    QString rows = head ? QStringLiteral("<thead><tr><td>Kopf</td><td>Spalte</td></tr></thead>") : QString();
    for (int r = 0; r < 4; ++r)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(rowText("R", r), rowText("X", r));
    for (int b = 0; b < blanks; ++b)
        rows += QStringLiteral("<tr><td></td><td></td></tr>");
    rows += QStringLiteral("<tr><td>%1</td><td>Club</td></tr><tr><td>Z00</td><td>Z01</td></tr>")
                .arg(cellLines(QStringLiteral("Tall"), lines));
    const auto html = [&](int spacer) {
        return QStringLiteral("<p>start</p><p style=\"margin-top:%1px\">spacer</p><table border=\"1\">").arg(spacer)
               + rows + QStringLiteral("</table>");
    };
    ProbingPrinter probe;
    probe.printBody(html(0), QPageSize::A6);
    const qreal pageHeight = probe.bodyPageHeight;
    const int tallRow = (head ? 1 : 0) + 4 + blanks;
    const qreal blanksTop = probe.tableRows.at(0).at(tallRow - blanks).top;
    QVERIFY(blanksTop < pageHeight / 2);
    int startingTheirPage = 0;
    // The blank rows fall at every place around the next page's top; under
    // the sanitizers, which look for memory faults in the same code and take
    // some times as long, at every third of them.
    const int step = sanitizedBuild ? 12 : 4;
    for (int spacer = int(pageHeight - blanksTop) - 120; spacer < int(pageHeight - blanksTop) + 40; spacer += step) {
        QTextDocument body;
        PageRecorder recorder;
        const QString name = QStringLiteral("%1 above").arg(spacer);
        const QString fault = printModelled(body, html(spacer), QPageSize::A6, recorder);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        for (int page = 0; page < recorder.pages.size(); ++page) {
            QString shown = printedBody(recorder, page);
            shown.remove(QStringLiteral("Kopf")).remove(QStringLiteral("Spalte"));
            QVERIFY2(!shown.trimmed().isEmpty(), qPrintable(name + QStringLiteral(": page %1 shows no body").arg(page + 1)));
        }
        for (const QString& word : {QStringLiteral("Club"), rowText("L", lines - 1), QStringLiteral("Z01")})
            QVERIFY2(recorder.pageOf(word) >= 0, qPrintable(name + QStringLiteral(": no ") + word));
        startingTheirPage += recorder.pageOf(QStringLiteral("R03")) < recorder.pageOf(QStringLiteral("Tall")) ? 1 : 0;
    }
    // Some of the places put the blank rows at the top of a page of their own.
    QVERIFY(startingTheirPage > 0);
}

void TestJorvDocPrinter::headingRowsAroundAPageEnd_data()
{
    QTest::addColumn<QString>("blanks");    // the blank rows between the two parts
    QTest::addColumn<QString>("head");      // the row heading the second part
    QTest::addColumn<QString>("headText");  // printed in it; empty for no such row
    const QString one = QStringLiteral("<tr><td></td></tr>");
    const QList<QPair<QString, QString>> blanks{{QStringLiteral("1 blank row"), one},
                                                {QStringLiteral("2 blank rows"), one + one},
                                                {QStringLiteral("4 blank rows"), one + one + QStringLiteral("<tr></tr><tr></tr>")}};
    const QString title = QStringLiteral("<tr><td></td><td colspan=\"2\"><b>Disziplin</b></td></tr>");
    const QString clubs = QStringLiteral("<tr><td></td><td bgcolor=\"#ffff00\">Club</td><td bgcolor=\"#ffff00\">points</td></tr>");
    for (const auto& separator : blanks) {
        QTest::newRow(qPrintable(separator.first)) << separator.second << QString() << QString();
        QTest::newRow(qPrintable(separator.first + QStringLiteral(", a title row")))
            << separator.second << title << QStringLiteral("Disziplin");
        QTest::newRow(qPrintable(separator.first + QStringLiteral(", the clubs' head row")))
            << separator.second << clubs << QStringLiteral("Club");
    }
}

// A table in two parts, as the cup standings print their disciplines and
// then their clubs: blank rows after the first part, then a row heading the
// second. Wherever the page ends around them, in both placements alike: the
// heading row stands on the page of the second part's first row, no page
// shows nothing of the body but the head the table repeats, no page starts
// with a row showing nothing, and every row is printed. At some of the
// places the blank rows went to the next page with the part they separate,
// and were left out there.
void TestJorvDocPrinter::headingRowsAroundAPageEnd()
{
    QFETCH(QString, blanks);
    QFETCH(QString, head);
    QFETCH(QString, headText);
    QString rows = QStringLiteral("<thead><tr><td colspan=\"3\">Kopf</td></tr><tr><td>Name</td><td>Spalte</td>"
                                  "<td>Punkte</td></tr></thead>");
    for (int r = 0; r < 6; ++r)
        rows += QStringLiteral("<tr><td>%1</td><td>x</td><td>%2</td></tr>").arg(rowText("A", r)).arg(r);
    rows += blanks + head;
    for (int r = 0; r < 4; ++r)
        rows += QStringLiteral("<tr><td>%1</td><td>y</td><td>%2</td></tr>").arg(rowText("B", r)).arg(r);
    const auto html = [&](int spacer) {
        return QStringLiteral("<p>start</p><p style=\"margin-top:%1px\">spacer</p><table border=\"1\" width=\"100%\" "
                              "cellpadding=\"4\">")
                   .arg(spacer)
               + rows + QStringLiteral("</table>");
    };
    const auto font = [](QTextDocument& document) {
        QFont font = document.defaultFont();
        font.setPointSize(10);
        document.setDefaultFont(font);
    };
    ProbingPrinter probe;
    probe.printBody(html(0), QPageSize::A5, font);
    const qreal pageHeight = probe.bodyPageHeight;
    const QVector<ProbingPrinter::Row> places = probe.tableRows.at(0);
    QVERIFY(places.last().bottom < pageHeight);
    // The page end falls at every place from the first part's last rows to
    // the second part's second row; under the sanitizers, which look for
    // memory faults in the same code and take some times as long, at every
    // third of them.
    const int from = int(pageHeight - places.at(places.size() - 3).bottom);
    const int to = int(pageHeight - places.at(6).top);
    const int step = std::max(1, int((places.at(6).bottom - places.at(6).top) / 5)) * (sanitizedBuild ? 3 : 1);
    int moved = 0;
    int leftOut = 0;
    for (int spacer = from; spacer <= to; spacer += step) {
        QTextDocument body;
        font(body);
        PageRecorder recorder;
        QStringList placed;
        const QString name = QStringLiteral("%1 above").arg(spacer);
        const QString fault = printModelled(body, html(spacer), QPageSize::A5, recorder, nullptr, &placed);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        QVERIFY2(recorder.pages.size() > 1, qPrintable(name));
        for (int page = 0; page < recorder.pages.size(); ++page) {
            QString shown = printedBody(recorder, page);
            for (const char* word : {"Kopf", "Name", "Spalte", "Punkte"})
                shown.remove(QLatin1String(word));
            QVERIFY2(!shown.trimmed().isEmpty(), qPrintable(name + QStringLiteral(": page %1 shows no body").arg(page + 1)));
        }
        if (!headText.isEmpty())
            QVERIFY2(recorder.pageOf(headText) == recorder.pageOf(QStringLiteral("B00")), qPrintable(name));
        QVERIFY2(missingWords(body.toPlainText(), printedBody(recorder)).isEmpty(), qPrintable(name));
        moved += placed.contains(QStringLiteral("heading rows go to the next page with their row")) ? 1 : 0;
        leftOut += placed.contains(QStringLiteral("blank rows starting a page left out")) ? 1 : 0;
    }
    QVERIFY2(moved > 0, qPrintable(QString::number(moved)));
    QVERIFY2(leftOut > 0, qPrintable(QString::number(leftOut)));
}

void TestJorvDocPrinter::partRowWithItsTitleOnTheNextPage_data()
{
    QTest::addColumn<int>("blanks");  // the blank rows between the two parts
    QTest::addColumn<bool>("fits");   // the title and the row fit below the head a page repeats
    for (int blanks : {1, 2}) {
        for (bool fits : {true, false}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 blank rows, %2").arg(blanks).arg(fits ? "fits" : "too tall")))
                << blanks << fits;
        }
    }
}

// A table in two parts, as the cup standings print their disciplines: blank
// rows, then the second part's title and its first row, a team's row of
// many lines. Wherever the page ends above or in that row, a row that fits
// below the head the next page repeats, with its title, is printed whole
// there with its title, blank rows or not; only a taller row is cut, below
// its title. In both placements alike.
void TestJorvDocPrinter::partRowWithItsTitleOnTheNextPage()
{
    QFETCH(int, blanks);
    QFETCH(bool, fits);
    const QString head = QStringLiteral("<thead><tr><td colspan=\"3\">Kopf</td></tr><tr><td>Name</td><td>Spalte</td>"
                                        "<td>Punkte</td></tr></thead>");
    const auto html = [&](int spacer, const QString& rows) {
        return QStringLiteral("<p>start</p><p style=\"margin-top:%1px\">spacer</p><table border=\"1\" width=\"100%\" "
                              "cellpadding=\"4\">")
                   .arg(spacer)
               + head + rows + QStringLiteral("</table>");
    };
    const auto font = [](QTextDocument& document) {
        QFont font = document.defaultFont();
        font.setPointSize(10);
        document.setDefaultFont(font);
    };
    // The room below the repeated head, from rows of one line over pages:
    // the first line on the second page and the last one that ends there.
    QString lineRows;
    for (int r = 0; r < 90; ++r)
        lineRows += QStringLiteral("<tr><td>%1</td><td>x</td><td>%2</td></tr>").arg(rowText("C", r)).arg(r);
    ProbingPrinter rooms;
    rooms.printBody(html(0, lineRows), QPageSize::A5, font);
    const qreal pageHeight = rooms.bodyPageHeight;
    qreal first = 2 * pageHeight;
    qreal last = 0;
    for (const ProbingPrinter::Row& row : rooms.tableRows.at(0).mid(2)) {
        if (row.top >= pageHeight && row.bottom < 2 * pageHeight) {
            first = std::min(first, row.top);
            last = std::max(last, row.bottom);
        }
    }
    const ProbingPrinter::Row one = rooms.tableRows.at(0).at(2);
    const qreal line = one.bottom - one.top;
    const qreal between = rooms.tableRows.at(0).at(3).top - one.bottom;
    QVERIFY(last > first + 10 * line);
    // The row's lines: the title's line and the row below it end no lower
    // than that last line, or lower than the line after it would.
    const int lines = fits ? int((last - first - line - between) / line) - 1
                           : int(std::ceil((last - first + between) / line)) + 1;

    QString rows;
    for (int r = 0; r < 6; ++r)
        rows += QStringLiteral("<tr><td>%1</td><td>x</td><td>%2</td></tr>").arg(rowText("A", r)).arg(r);
    for (int b = 0; b < blanks; ++b)
        rows += QStringLiteral("<tr><td></td></tr>");
    rows += QStringLiteral("<tr><td></td><td colspan=\"2\"><b>Disziplin</b></td></tr>");
    const QString secondPart = QStringLiteral("<tr><td>B01</td><td>y</td><td>1</td></tr>"
                                              "<tr><td>B02</td><td>y</td><td>2</td></tr>");
    // Where the row starts without a spacer, a row of one line in its place.
    ProbingPrinter probe;
    probe.printBody(html(0, rows + QStringLiteral("<tr><td>B00</td><td>y</td><td>0</td></tr>") + secondPart),
                    QPageSize::A5, font);
    const QVector<ProbingPrinter::Row> places = probe.tableRows.at(0);
    const qreal rowTop = places.at(places.size() - 3).top;
    QVERIFY(places.last().bottom < pageHeight);
    rows += QStringLiteral("<tr><td>%1</td><td>y</td><td>0</td></tr>").arg(cellLines(QStringLiteral("B00"), lines))
            + secondPart;
    // The page ends at every place from the first part's last rows to the
    // row's last lines; under the sanitizers, which look for memory faults
    // in the same code and take some times as long, at every third of them.
    const int from = std::max(0, int(pageHeight - rowTop - (lines + 1) * line));
    const int to = int(pageHeight - places.at(6).top);
    const int step = std::max(1, int((line + between) * 2 / 3)) * (sanitizedBuild ? 3 : 1);
    int moved = 0;
    for (int spacer = from; spacer <= to; spacer += step) {
        QTextDocument body;
        font(body);
        PageRecorder recorder;
        QStringList placed;
        const QString name = QStringLiteral("%1 lines, %2 above").arg(lines).arg(spacer);
        const QString fault = printModelled(body, html(spacer, rows), QPageSize::A5, recorder, nullptr, &placed);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
        const int rowPage = recorder.pageOf(QStringLiteral("B00"));
        QVERIFY2(recorder.pageOf(QStringLiteral("Disziplin")) == rowPage, qPrintable(name));
        // A row cut over pages has its cells' words on the first page before
        // its first cell's last lines.
        if (fits) {
            QVERIFY2(recorder.pageOf(rowText("L", lines - 1)) == rowPage, qPrintable(name));
            QVERIFY2(missingWords(body.toPlainText(), printedBody(recorder)).isEmpty(), qPrintable(name));
        } else {
            QVERIFY2(absentWords(wordsOf(body.toPlainText()), printedBody(recorder)).isEmpty(), qPrintable(name));
        }
        moved += placed.contains(QStringLiteral("heading rows go to the next page with their row")) ? 1 : 0;
    }
    QVERIFY(moved > 0);
}

void TestJorvDocPrinter::tablesDrawnPageByPage_data()
{
    QTest::addColumn<bool>("resultsLists");  // else list-like documents
    QTest::addColumn<int>("firstSeed");
    QTest::addColumn<int>("count");
    // Some two hundred tables over page ends; under the sanitizers, which
    // take some times as long, a fourth of them.
    const int share = sanitizedBuild ? 4 : 1;
    QTest::newRow("results lists") << true << 1 << 40 / share;
    QTest::newRow("list-like documents") << false << 1 << 60 / share;
}

// Results lists and list-like documents made from seeds, on their papers:
// the tables that run over a page end are drawn a page at a time, and every
// page shows what the document's own drawing of every table shows there,
// drawn the same way in the same order.
void TestJorvDocPrinter::tablesDrawnPageByPage()
{
    QFETCH(bool, resultsLists);
    QFETCH(int, firstSeed);
    QFETCH(int, count);
    QStringList failures;
    int tables = 0;
    int pages = 0;
    DebugLog quiet;
    for (int seed = firstSeed; seed < firstSeed + count; ++seed) {
        const GeneratedList list = generated(resultsLists, seed, 20, 120);
        PaintRecorder byPage;
        PaintRecorder byTheDocument;
        list.setUpPaper(byPage);
        list.setUpPaper(byTheDocument);
        TableDrawing fast(false);
        {
            GeneratedDocuments documents(list);
            fast.print(&byPage, &documents.body, &documents.header, QStringLiteral("f"));
        }
        {
            GeneratedDocuments documents(list);
            TableDrawing(true).print(&byTheDocument, &documents.body, &documents.header, QStringLiteral("f"));
        }
        tables += fast.byPage();
        pages += byPage.pages.size();
        if (byPage.pages.size() != byTheDocument.pages.size()) {
            failures << QStringLiteral("%1: %2 pages instead of %3")
                            .arg(list.name)
                            .arg(byPage.pages.size())
                            .arg(byTheDocument.pages.size());
            continue;
        }
        for (int page = 0; page < byPage.pages.size(); ++page) {
            const QStringList& drawn = byPage.pages.at(page);
            const QStringList& expected = byTheDocument.pages.at(page);
            if (drawn == expected)
                continue;
            int at = 0;
            while (at < drawn.size() && at < expected.size() && drawn.at(at) == expected.at(at))
                ++at;
            failures << QStringLiteral("%1, page %2: %3 instead of %4")
                            .arg(list.name)
                            .arg(page + 1)
                            .arg(drawn.value(at, QStringLiteral("nothing")), expected.value(at, QStringLiteral("nothing")));
            break;
        }
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 documents:\n").arg(failures.size()).arg(count)
                                            + failures.mid(0, 5).join('\n')));
    // Most documents have tables over a page end.
    QVERIFY2(tables > count / 2, qPrintable(QStringLiteral("%1 tables on %2 pages").arg(tables).arg(pages)));
}

void TestJorvDocPrinter::aPageDrawsWhatShowsOnIt_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("rows");
    // Under the sanitizers, which look for memory faults in the same code
    // and take some times as long, the long table half as long: still some
    // pages more than the short one.
    const int longTable = sanitizedBuild ? 300 : 600;
    for (QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::A5}) {
        for (int rows : {150, longTable}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 rows on %2").arg(rows).arg(paper == QPageSize::A4 ? "A4" : "A5")))
                << int(paper) << rows;
        }
    }
}

// One long table in the shape of the cup standings (a head of three rows,
// the disciplines' titles and starters, blank rows between them, the clubs
// at the end), printed in landscape: each page draws only what shows on it,
// the rows that lie on it and the head once, whatever the table's length,
// and shows what the document's own drawing of the table shows there, which
// draws on each page the borders and heads of all the table's pages.
void TestJorvDocPrinter::aPageDrawsWhatShowsOnIt()
{
    QFETCH(int, paper);
    QFETCH(int, rows);
    QString html = QStringLiteral("<table border=\"1\" width=\"100%\" cellpadding=\"4\"><thead><tr><td colspan=\"9\" "
                                  "bgcolor=\"#f8cbad\" align=\"center\">Cup</td></tr><tr><td colspan=\"3\"></td>"
                                  "<td colspan=\"3\" bgcolor=\"#ffc000\">round 1</td><td colspan=\"3\" "
                                  "bgcolor=\"#ffc000\">round 2</td></tr><tr><td width=\"1%\"></td><td>Name</td>"
                                  "<td>Club</td><td>points</td><td>rank</td><td>pts.</td><td>points</td><td>rank</td>"
                                  "<td>pts.</td></tr></thead>");
    int row = 0;
    for (int part = 0; row < rows; ++part) {
        html += QStringLiteral("<tr><td></td><td colspan=\"8\" bgcolor=\"#ffff00\"><b>Disziplin %1</b></td></tr>").arg(part);
        for (int starter = 0; starter < 5 + part % 30 && row < rows; ++starter, ++row) {
            html += QStringLiteral("<tr><td></td><td>%1 Vorname</td><td>Radsportverein Oberschleißheim-Lustheim %2%3</td>")
                        .arg(rowText("N", row))
                        .arg(row % 17)
                        .arg(row % 23 == 0 ? QStringLiteral("<br>Kunstrad- und Einradsportgemeinschaft") : QString());
            for (int round = 0; round < 2; ++round)
                html += QStringLiteral("<td bgcolor=\"#d9d9d9\">1%1,5%2</td><td>%3</td><td>%4</td>").arg(row).arg(round).arg(starter + 1).arg(row % 26);
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("<tr><td></td></tr><tr><td></td></tr>");
    }
    html += QStringLiteral("<tr><td></td><td bgcolor=\"#ffff00\"></td><td bgcolor=\"#ffff00\">Club</td></tr></table>");

    PaintRecorder shown[2];
    for (bool byTheDocument : {false, true}) {
        QTextDocument body;
        QFont font = body.defaultFont();
        font.setPointSize(10);
        body.setDefaultFont(font);
        body.setHtml(html);
        shown[byTheDocument].setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        shown[byTheDocument].setPageOrientation(QPageLayout::Landscape);
        TableDrawing drawing(byTheDocument);
        DebugLog quiet;
        drawing.print(&shown[byTheDocument], &body, nullptr, QStringLiteral("f"));
        QCOMPARE(drawing.byPage(), byTheDocument ? 0 : 1);
    }
    const PaintRecorder& byPage = shown[false];
    const PaintRecorder& byTheDocument = shown[true];
    QVERIFY(byPage.pages.size() > 4);
    QCOMPARE(byPage.pages, byTheDocument.pages);
    for (int page = 0; page < byPage.pages.size(); ++page) {
        QVERIFY2(byPage.hidden.at(page) == 0,
                 qPrintable(QStringLiteral("page %1: %2 drawn outside it").arg(page + 1).arg(byPage.hidden.at(page))));
        QCOMPARE(byPage.pages.at(page).filter(QStringLiteral("text \"Cup\"")).size(), 1);
    }
    // The document's own drawing draws every page's border on each page.
    QVERIFY(byTheDocument.hidden.last() >= 4 * (byTheDocument.pages.size() - 1));
}

// A body longer than the toolkit's text layout draws: every page holds its
// body text, every word is printed once, the table's head is repeated on
// every page the table reaches, and the PDF holds on the pages near and
// past that length the words printed there.
void TestJorvDocPrinter::bodyPastTheTextReach()
{
    QTextDocument body;
    QFont font = body.defaultFont();
    font.setPointSize(40);
    body.setDefaultFont(font);
    body.setHtml(longBody(8600));
    // The printer as it prints, the height of the body on a page seen.
    class Printer : public JorvDocPrinter
    {
    public:
        qreal bodyPageHeight = 0;

    protected:
        bool begin() override
        {
            if (!scalingPass)
                bodyPageHeight = document->pageSize().height();
            return JorvDocPrinter::begin();
        }
    };
    PageRecorder recorder;
    recorder.setPageSize(QPageSize(QPageSize::A5));
    Printer printer;
    {
        DebugLog quiet;
        printer.print(&recorder, &body, nullptr, QStringLiteral("f"));
    }
    const qreal reach = 8388607;  // of the toolkit's text layout, in device units
    const int pages = recorder.pages.size();
    const int reachPage = int(reach / printer.bodyPageHeight);
    QVERIFY2(reachPage + 20 < pages, qPrintable(QStringLiteral("%1 pages, the reach on page %2").arg(pages).arg(reachPage)));
    QCOMPARE(pagesWithoutBody(recorder), QList<int>());
    const QStringList notOnce = notPrintedOnce(body.toPlainText(), recorder);
    QVERIFY2(notOnce.isEmpty(), qPrintable(QStringLiteral("%1 words: ").arg(notOnce.size()) + notOnce.mid(0, 10).join(", ")));
    // A page without the head shows a table's title, or the paragraph that
    // ends the body.
    for (int page = 0; page < pages; ++page) {
        QVERIFY2(recorder.shows(page, QStringLiteral("Kopf")) || recorder.shows(page, QStringLiteral("P000")),
                 qPrintable(QStringLiteral("page %1").arg(page + 1)));
    }

    // The tables drawn a page at a time, text and all: the pages around the
    // reach show what the document's own drawing and the far text show
    // there, in the order of the body where those two draw the far text last.
    QList<QStringList> shown[2];
    for (bool byTheDocument : {false, true}) {
        PaintRecorder paint;
        paint.setPageSize(QPageSize(QPageSize::A5));
        paint.setPrintRange(QPrinter::PageRange);
        paint.setFromTo(reachPage - 1, reachPage + 2);
        TableDrawing drawing(byTheDocument);
        {
            DebugLog quiet;
            drawing.print(&paint, &body, nullptr, QStringLiteral("f"));
        }
        QCOMPARE(drawing.byPage(), byTheDocument ? 0 : 43);
        for (QStringList page : qAsConst(paint.pages)) {
            page.sort();
            shown[byTheDocument] << page;
        }
    }
    QCOMPARE(shown[0].size(), 4);
    QCOMPARE(shown[0], shown[1]);

    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (the test command installs it)");
    const std::unique_ptr<QPrinter> pdf = pdfPrinter();
    pdf->setPageSize(QPageSize(QPageSize::A5));
    // Under the sanitizers, where writing the PDF's thousand pages takes a
    // minute, only the pages read below are printed: the body is laid out
    // and paged whole all the same. The normal build prints the whole PDF.
    if (sanitizedBuild) {
        pdf->setPrintRange(QPrinter::PageRange);
        pdf->setFromTo(reachPage, pages);
    }
    {
        DebugLog quiet;
        JorvDocPrinter().print(pdf.get(), &body, nullptr, QStringLiteral("f"));
    }
    // The pages from the one before the reach to the last.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(sanitizedBuild ? 1 : reachPage),
                                             QStringLiteral("-raw"), pdf->outputFileName(), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(120000));
    const QStringList printed = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    QVERIFY(printed.size() >= pages - reachPage + 1);
    for (int page = reachPage - 1; page < pages; ++page) {
        const QStringList words = wordsOf(printedBody(recorder, page));
        QVERIFY2(!words.isEmpty(), qPrintable(QStringLiteral("page %1").arg(page + 1)));
        QVERIFY2(absentWords(words, printed.at(page - reachPage + 1)).isEmpty(),
                 qPrintable(QStringLiteral("page %1: ").arg(page + 1) + absentWords(words, printed.at(page - reachPage + 1)).join(' ')));
    }
}

void TestJorvDocPrinter::bodyPastTheLayoutReach_data()
{
    QTest::addColumn<QString>("html");
    // Paragraphs some 20,000 device units apart: the layout's reach (2^25)
    // lies after some 1,680 of them.
    QString paragraphs;
    for (int i = 0; i < 1800; ++i)
        paragraphs += QStringLiteral("<p style=\"margin-top:20000px\">Zeile %1</p>").arg(i);
    QTest::newRow("paragraphs") << paragraphs;
    QTest::newRow("a table past the reach")
        << paragraphs + QStringLiteral("<table border=\"1\"><tr><td>Zelle</td></tr><tr><td>Zelle</td></tr></table>");
}

// A body longer than the toolkit's layout can place: the print is refused
// before any page is made, and the user is told why, the document named.
void TestJorvDocPrinter::bodyPastTheLayoutReach()
{
    QFETCH(QString, html);
    QTextDocument body;
    body.setHtml(html);
    body.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Cup <Ost>"));
    PromptRecorder prompts;
    PageRecorder recorder;
    recorder.setPageSize(QPageSize(QPageSize::A5));
    const std::unique_ptr<QPrinter> pdf = pdfPrinter();
    pdf->setPageSize(QPageSize(QPageSize::A5));
    {
        DebugLog quiet;
        JorvDocPrinter().print(&recorder, &body, nullptr, QStringLiteral("f"));
        JorvDocPrinter().print(pdf.get(), &body, nullptr, QStringLiteral("f"));
    }
    QVERIFY(recorder.pages.isEmpty());
    QVERIFY(!QFile::exists(pdf->outputFileName()));
    QCOMPARE(prompts.prompts.size(), 2);
    for (const UserPrompt& prompt : qAsConst(prompts.prompts)) {
        QCOMPARE(prompt.icon, int(QMessageBox::Warning));
        QVERIFY2(prompt.text.contains(QStringLiteral("<b>Cup &lt;Ost&gt;</b> ist zu lang"))
                     && prompt.text.contains(QStringLiteral("Es wurde nichts gedruckt")),
                 qPrintable(prompt.text));
    }

    // Less of the same body is printed whole.
    body.setHtml(html.left(html.indexOf(QStringLiteral("Zeile 1500"))) + QStringLiteral("Ende</p>"));
    {
        DebugLog quiet;
        JorvDocPrinter().print(&recorder, &body, nullptr, QStringLiteral("f"));
    }
    QCOMPARE(prompts.prompts.size(), 2);
    QVERIFY(recorder.pages.size() > 3000);
    QCOMPARE(recorder.pageOf(QStringLiteral("Ende")), recorder.pages.size() - 1);
}

JORV_TEST_MAIN(TestJorvDocPrinter)

} // namespace tst_jorvdocprinter
#include "tst_jorvdocprinter.moc"
