#include "jorvdocprinter.h"

#include "bodypainter.h"
#include "pagedlayout.h"
#include "pagedtable.h"
#include "tablebreaks.h"
#include "tablecolumns.h"

#include "core/helpers.h"
#include "core/localtime.h"
#include "core/usermessages.h"
#include "sheets/typefloor.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <limits>

using namespace PagedLayout;

namespace {

const qreal minimumMargin = 28.346456692913385;  // 10 mm in points
const qreal a4ShortSideMm = 210;
// The toolkit lays a document out in 26.6 fixed-point numbers of 32 bits:
// nothing of it can lie at 2^25 units (device pixels) or lower.
const qreal layoutReach = 33554431;

// How many pages show the body: a laid-out body may end in paragraphs that
// show nothing (the empty line after the last table) on a page of their own.
// Where it ends in a table, its last row's longest cell ends the body.
int pagesShowingBody(QTextDocument* body, qreal pageHeight)
{
    QAbstractTextDocumentLayout* layout = body->documentLayout();
    QTextFrame* root = body->rootFrame();
    for (QTextBlock block = body->lastBlock(); block.isValid(); block = block.previous()) {
        QTextFrame* frame = body->frameAt(block.position());
        if (frame == root && (!block.isVisible() || blank(block)))
            continue;
        while (frame != root && frame->parentFrame() != root)
            frame = frame->parentFrame();
        auto* table = qobject_cast<QTextTable*>(frame);
        const int lastPage = table ? lastPageOfTable(table, pageHeight) : lastPageOf(linesPlace(layout, block), pageHeight);
        return std::min(body->pageCount(), lastPage + 1);
    }
    return 1;
}

// The document's title, else the beginning of its first paragraph that
// shows something: what names a print in the log.
QString documentName(QTextDocument* document)
{
    const QString title = document->metaInformation(QTextDocument::DocumentTitle).simplified();
    if (!title.isEmpty())
        return title;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text().simplified();
        if (!text.isEmpty())
            return text.size() > 60 ? text.left(60) + QStringLiteral("...") : text;
    }
    return QStringLiteral("(empty)");
}

// The printed area of a page of that layout at the device's resolution, in
// device pixels relative to the paintable area: at least 10 mm from each
// paper edge, more where the printer cannot print closer.
QRect contentOf(const QPageLayout& layout, qreal resolution)
{
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paintable = layout.paintRect(QPageLayout::Point);
    const qreal left = std::max(minimumMargin, paintable.left() - full.left());
    const qreal top = std::max(minimumMargin, paintable.top() - full.top());
    const qreal right = std::max(minimumMargin, full.right() - paintable.right());
    const qreal bottom = std::max(minimumMargin, full.bottom() - paintable.bottom());
    const int contentLeft = int((left - paintable.left()) / 72 * resolution);
    const int contentTop = int((top - paintable.top()) / 72 * resolution);
    return QRect(QPoint(contentLeft, contentTop),
                 QPoint(contentLeft + int((full.width() - left - right) / 72 * resolution) - 1,
                        contentTop + int((full.height() - top - bottom) / 72 * resolution) - 1));
}

// The resolution the documents are laid out at: that of the fonts measured
// without a device (the screen's, or 96 dpi where the program asks for it),
// from how high a font of 72 points (an inch) is against one of 1000 pixels.
qreal layoutDpi()
{
    QFont inch;
    inch.setPointSizeF(72);
    QFont pixels = inch;
    pixels.setPixelSize(1000);
    const qreal ascent = QFontMetricsF(pixels).ascent();
    return ascent > 0 ? 1000 * QFontMetricsF(inch).ascent() / ascent : 96;
}

// The paper's short side in millimetres.
qreal shortSideMm(const QPageLayout& layout)
{
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    return std::min(size.width(), size.height());
}

// Whether a table cell of the document is aligned in the middle or at the
// bottom: the document's formats say so, without a look at every cell.
bool hasAlignedCells(QTextDocument* document)
{
    const QVector<QTextFormat> formats = document->allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat& format) {
        const int alignment = format.intProperty(QTextFormat::TextVerticalAlignment);
        return format.isTableCellFormat()
               && (alignment == QTextCharFormat::AlignMiddle || alignment == QTextCharFormat::AlignBottom);
    });
}

// The height of a cell's paragraphs one below the other, without the gap of
// a page end among them; negative for a cell holding a frame or a table.
qreal contentHeight(QAbstractTextDocumentLayout* layout, const QTextTableCell& cell, qreal pageHeight)
{
    QTextFrame::iterator it = cell.begin();
    if (it.atEnd() || it.currentFrame())
        return -1;
    const QTextBlock first = it.currentBlock();
    QTextBlock last = first;
    for (; !it.atEnd(); ++it) {
        if (it.currentFrame())
            return -1;
        last = it.currentBlock();
    }
    const qreal top = layout->blockBoundingRect(first).top();
    const qreal bottom = layout->blockBoundingRect(last).bottom();
    return int(top / pageHeight) == int(bottom / pageHeight) ? bottom - top : PagedTable::contentHeight(cell);
}

// The height a row of the table can take on a page: the page less the root
// frame's and the table's margins, borders and paddings above and below the
// rows, the spacing and borders around the row, the header rows, which the
// layout repeats at the top of every page, measured where it put them (the
// tallest cell of a row starts at the row's top, whatever the cells'
// alignment), and what a break after the row above leaves of that row at the
// top of the page: its cell's paddings, the borders and spacing between the
// rows.
qreal rowRoom(QTextTable* table, qreal pageHeight)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const QTextTableFormat format = table->format();
    const QTextFrameFormat root = document->rootFrame()->frameFormat();
    const qreal border = format.border();
    const qreal spacing = format.cellSpacing();
    const qreal padding = format.cellPadding();
    const qreal room = pageHeight - root.topMargin() - root.bottomMargin() - 2 * (root.border() + root.padding())
                       - 2 * (format.topMargin() + border + format.padding() + spacing + border)
                       - (2 * padding + border + spacing + border);
    const int headerRows = std::min(format.headerRowCount(), table->rows() - 1);
    if (headerRows <= 0)
        return room;
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    for (int row = 0; row < headerRows; ++row) {
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            if (cell.row() != row || cell.column() != column)
                continue;
            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            if (row == 0) {
                top = std::min(top, layout->blockBoundingRect(document->findBlock(cell.firstPosition())).top()
                                        - cellPadding(cellFormat, QTextFormat::TableCellTopPadding, padding));
            }
            bottom = std::max(bottom, layout->blockBoundingRect(document->findBlock(cell.lastPosition())).bottom()
                                          + cellPadding(cellFormat, QTextFormat::TableCellBottomPadding, padding));
        }
    }
    return room - (bottom - top + spacing + 2 * border);
}

// Cells aligned in the middle or at the bottom of a row of a table that runs
// over a page end get their place in the row as a padding above them, at
// the top of the row. The layout aligns a cell in the height its row takes
// on the page, and a row that ends a page reaches down to the page's end, or
// on to the next page where a break follows it: its text would stand at the
// foot of the page, cut by its end, or on the next page. A row taller than
// the room on a page is split over pages whatever the breaks: its cells
// start at its top. The layout repeats a cell's padding at the top of every
// page the cell reaches: lower, a cell's text could go on to a page beyond
// its row's other cells. The header rows, which the layout repeats and never
// stretches, keep their alignment, as do rows with cells spanning rows and
// cells holding frames.
void alignCellsInPlace(QTextTable* table)
{
    QTextDocument* document = table->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    const int firstPage = int(layout->blockBoundingRect(document->findBlock(table->firstPosition())).top() / pageHeight);
    if (lastPageOfTable(table, pageHeight) == firstPage)
        return;
    const QTextTableFormat format = table->format();
    const qreal padding = format.cellPadding();
    const qreal room = rowRoom(table, pageHeight);
    struct Placed
    {
        QTextTableCell cell;
        QTextTableCellFormat format;
        qreal height;
    };
    QVector<QPair<QTextTableCell, QTextTableCellFormat>> changes;
    QVector<Placed> cells;
    for (int row = std::max(0, format.headerRowCount()); row < table->rows(); ++row) {
        // Most rows have their cells at the top: those are passed over first.
        bool aligned = false;
        for (int column = 0; column < table->columns() && !aligned; ++column) {
            const int alignment = table->cellAt(row, column).format().verticalAlignment();
            aligned = alignment == QTextCharFormat::AlignMiddle || alignment == QTextCharFormat::AlignBottom;
        }
        if (!aligned)
            continue;
        cells.clear();
        bool plain = true;
        qreal rowHeight = 0;
        for (int column = 0; column < table->columns() && plain; ++column) {
            const QTextTableCell cell = table->cellAt(row, column);
            plain = cell.rowSpan() == 1;
            if (!plain || cell.column() != column)
                continue;
            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            const qreal content = contentHeight(layout, cell, pageHeight);
            plain = content >= 0;
            const qreal height = content + cellPadding(cellFormat, QTextFormat::TableCellTopPadding, padding)
                                 + cellPadding(cellFormat, QTextFormat::TableCellBottomPadding, padding);
            rowHeight = std::max(rowHeight, height);
            const int alignment = cellFormat.verticalAlignment();
            if (alignment == QTextCharFormat::AlignMiddle || alignment == QTextCharFormat::AlignBottom)
                cells.append({cell, cellFormat, height});
        }
        if (!plain)
            continue;
        for (const Placed& cell : qAsConst(cells)) {
            qreal offset = rowHeight > room ? 0 : rowHeight - cell.height;
            if (cell.format.verticalAlignment() == QTextCharFormat::AlignMiddle)
                offset /= 2;
            QTextTableCellFormat atTop = cell.format;
            atTop.setVerticalAlignment(QTextCharFormat::AlignTop);
            atTop.setTopPadding(cellPadding(cell.format, QTextFormat::TableCellTopPadding, padding) + offset);
            changes.append({cell.cell, atTop});
        }
    }
    if (changes.isEmpty())
        return;
    BreakEdit edit(document, table->firstPosition() - 1);
    for (const auto& change : qAsConst(changes)) {
        QTextTableCell cell = change.first;
        cell.setFormat(change.second);
    }
}

} // namespace

JorvDocPrinter::JorvDocPrinter() = default;

JorvDocPrinter::~JorvDocPrinter() = default;

void JorvDocPrinter::releaseDocuments()
{
    bodyCopy.reset();
    headerCopy.reset();
    footerDocument.reset();
    imageChanges.clear();
}

void JorvDocPrinter::print(QPagedPaintDevice* device, QTextDocument* body, QTextDocument* header,
                           const QString& footerText)
{
    releaseDocuments();
    if (!body || !device)
        return;

    const qreal resolution = device->logicalDpiX();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        scale = resolution / screen->logicalDotsPerInchX();
        qDebug() << "scale:" << scale << "resolutions: " << screen->logicalDotsPerInchX() << resolution;
    } else {
        scale = 1.0;
        qWarning("JorvDocPrinter: no screen to measure, printing unscaled");
    }

    setContent(device->pageLayout(), resolution);
    scalingPass = true;
    bodyCopy.reset(body->clone());
    bodyCopy->setBaseUrl(body->baseUrl());
    scaleDocument(bodyCopy.get());
    if (header && !header->isEmpty()) {
        headerCopy.reset(header->clone());
        headerCopy->setBaseUrl(header->baseUrl());
        scaleDocument(headerCopy.get());
        lineEndsAfterSpacing(headerCopy.get());
    }

    QString middle = footerText;
    if (middle.isEmpty())
        middle = bodyCopy->metaInformation(QTextDocument::DocumentTitle).toHtmlEscaped();
    else
        middle.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const QString footer = QStringLiteral("<table width=\"100%\" boder=\"0\"><tr><td width=\"9%\" valign=\"bottom\" "
                                          "style=\"white-space:nowrap\">")
                           + dateText(currentDay())
                           + QStringLiteral("</td><td align=\"center\" valign=\"bottom\">") + middle
                           + QStringLiteral("</td><td width=\"7%\"></td></tr></table>");
    footerDocument = std::make_unique<QTextDocument>();
    footerDocument->setUndoRedoEnabled(false);
    QFont footerFont = footerDocument->defaultFont();
    footerFont.setPointSize(8);
    footerDocument->setDefaultFont(footerFont);
    footerDocument->setDefaultStyleSheet(QStringLiteral("a { text-decoration: none}"));
    footerDocument->setHtml(footer);
    scaleDocument(footerDocument.get());

    int firstPage = 0;
    int lastPage = 0;
    if (auto* printer = dynamic_cast<QPrinter*>(device)) {
        switch (printer->printRange()) {
        case QPrinter::AllPages:
            break;
        case QPrinter::PageRange:
            firstPage = printer->fromPage();
            lastPage = printer->toPage();
            break;
        default:  // a selection or the current page: nothing to print
            releaseDocuments();
            return;
        }
    }
    // The smallest type the paper allows, in the copies' points.
    paperShortSideMm = shortSideMm(device->pageLayout());
    smallestPoints = TypeFloor::printedPoints(paperShortSideMm) * resolution / layoutDpi();
    if (!paperHoldsTables(device, resolution)) {
        releaseDocuments();
        return;
    }
    paintPages(device, firstPage, lastPage);
    releaseDocuments();
}

void JorvDocPrinter::setContent(const QPageLayout& layout, qreal resolution)
{
    const QRect content = contentOf(layout, resolution);
    contentLeft = content.left();
    contentTop = content.top();
    contentRight = content.right();
    contentBottom = content.bottom();
}

// Whether the body's tables are set readably on the device's page. Where
// they are not, the paper is turned where that holds them, as the caller
// decides (by default without asking); else the body is printed as it is
// or, as the caller decides, not at all. False: nothing is printed.
bool JorvDocPrinter::paperHoldsTables(QPagedPaintDevice* device, qreal resolution)
{
    if (TableColumns::readableOnPage(bodyCopy.get(), contentRight - contentLeft + 1, smallestPoints))
        return true;
    QPageLayout turned = device->pageLayout();
    turned.setOrientation(turned.orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
    const int turnedWidth = contentOf(turned, resolution).width();
    const bool turnedHolds = TableColumns::readableOnPage(bodyCopy.get(), turnedWidth, smallestPoints);
    const NarrowPaper choice =
        whenTablesTooWide ? whenTablesTooWide(turnedHolds) : turnedHolds ? NarrowPaper::Turn : NarrowPaper::PrintAsIs;
    qInfo("JorvDocPrinter: the tables of \"%s\" are too wide for the page to be read, %s: %s",
          qPrintable(documentName(bodyCopy.get())),
          turnedHolds ? "the paper turned holds them" : "the paper turned does not hold them either",
          choice == NarrowPaper::Turn        ? "printed on the paper turned"
          : choice == NarrowPaper::PrintAsIs ? "printed as it is"
                                             : "not printed");
    switch (choice) {
    case NarrowPaper::PrintAsIs: return true;
    case NarrowPaper::Cancel: return false;
    case NarrowPaper::Turn: break;
    }
    if (!device->setPageOrientation(turned.orientation()))
        return false;
    setContent(device->pageLayout(), resolution);
    return true;
}

// The blanks that keep words apart in a heading ("Ort&nbsp;&nbsp;&nbsp;&nbsp;
// 12.12.2026") join them into one word, which a narrow page would break
// anywhere, a date too: in the printed copy a line may end after such a run
// of two or more no-break spaces.
void JorvDocPrinter::lineEndsAfterSpacing(QTextDocument* doc)
{
    QTextCursor cursor(doc);
    for (QTextBlock block = doc->lastBlock(); block.isValid(); block = block.previous()) {
        const QString text = block.text();
        QVector<int> places;
        int spaces = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (text.at(i) == QChar(QChar::Nbsp)) {
                ++spaces;
                continue;
            }
            if (spaces >= 2 && !text.at(i).isSpace())
                places << i;
            spaces = 0;
        }
        for (int i = places.size() - 1; i >= 0; --i) {
            cursor.setPosition(block.position() + places.at(i));
            cursor.insertText(QString(QChar(0x200B)));
        }
    }
}

// The scaling pass over one copy, as one edit; the image sizes are set once
// the walk is done.
void JorvDocPrinter::scaleDocument(QTextDocument* doc)
{
    doc->setUndoRedoEnabled(false);
    imageChanges.clear();
    imageSearchFrom = 0;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    JorvDocWriter::write(QStringLiteral("dummy"), doc);
    for (const ImageChange& change : qAsConst(imageChanges)) {
        QTextCursor cursor(doc);
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    imageChanges.clear();
    edit.endEditBlock();
}

// The documents are laid out first, so that a body too long to print is
// refused before any page is made.
void JorvDocPrinter::paintPages(QPagedPaintDevice* device, int firstPage, int lastPage)
{
    const int contentWidth = contentRight - contentLeft + 1;
    const int contentHeight = contentBottom - contentTop + 1;
    int bodyHeight = contentHeight;

    int headerWidth = 0;
    int headerHeight = 0;
    if (headerCopy) {
        headerCopy->setPageSize(QSizeF(contentWidth, contentHeight));
        headerToAFifth(contentHeight);
        const QSizeF size = headerCopy->size();
        headerWidth = qRound(size.width());
        headerHeight = qRound(size.height());
        // A header that leaves the body less than a quarter of the page would
        // leave no room to print anything: this job goes without it.
        if (contentHeight - headerHeight < contentHeight / 4) {
            qWarning("JorvDocPrinter: the page header (%d of %d pixels) leaves no room for the body; "
                     "printed without the header", headerHeight, contentHeight);
            headerCopy.reset();
            headerHeight = 0;
        } else {
            bodyHeight -= headerHeight;
        }
    }

    footerDocument->setPageSize(QSizeF(contentWidth, bodyHeight));
    const QSizeF footerSize = footerDocument->size();
    const QRectF footerRect(0, 0, qRound(footerSize.width()), qRound(footerSize.height()));
    bodyHeight -= qRound(footerSize.height());
    if (bodyHeight < 1) {
        qWarning("JorvDocPrinter: the footer leaves no room for the body; nothing printed");
        return;
    }

    // The same page on A4, for the tables whose rows keep their lines there.
    QPageLayout onA4 = device->pageLayout();
    onA4.setPageSize(QPageSize(QPageSize::A4));
    const int a4Width = contentOf(onA4, device->logicalDpiX()).width();
    if (!TableColumns::fitToPage(bodyCopy.get(), contentWidth, smallestPoints, a4Width))
        qWarning("JorvDocPrinter: tables of \"%s\" printed although the page does not hold them readably",
                 qPrintable(documentName(bodyCopy.get())));
    bodyCopy->setPageSize(QSizeF(contentWidth, bodyHeight));
    scalingPass = false;
    tablesPlaced = tablesNotModelled = tablesNotAsModelled = 0;
    cellsAligned = hasAlignedCells(bodyCopy.get());
    JorvDocWriter::write(QString(), bodyCopy.get());
    logPlacedOneAtATime();
    if (!withinReach(bodyHeight)) {
        refuseTooLong(device, bodyHeight);
        return;
    }
    // The pages end with the last that shows something of the body.
    const QSizeF bodySize = bodyCopy->size();
    const int pageCount = pagesShowingBody(bodyCopy.get(), bodyHeight);
    const QRectF bodyArea(0, 0, bodySize.width(), std::min(bodySize.height(), qreal(pageCount) * bodyHeight));

    QPainter painter;
    if (!painter.begin(device)) {
        qWarning("JorvDocPrinter: the device cannot be painted on");
        return;
    }
    BodyPainter bodyPainter(bodyCopy.get(), bodyHeight, tablesDrawnByTheDocument);
    tablesDrawnByPage = bodyPainter.tablesByPage();
    QRectF window(0, 0, contentWidth, bodyHeight);
    for (int n = 1; window.intersects(bodyArea); ++n) {
        const bool printed = (firstPage == 0 || n >= firstPage) && (lastPage == 0 || n <= lastPage);
        painter.resetTransform();
        painter.translate(contentLeft, contentTop);
        if (headerCopy) {
            if (printed)
                headerCopy->drawContents(&painter, QRectF(0, 0, headerWidth, headerHeight));
            painter.translate(0, headerHeight);
        }
        painter.translate(0, bodyHeight);
        if (printed) {
            footerDocument->drawContents(&painter, footerRect);
            painter.drawText(footerRect, Qt::AlignRight | Qt::AlignBottom,
                             QStringLiteral("%1 / %2").arg(n).arg(pageCount));
        }
        painter.translate(0, -bodyHeight);
        if (printed)
            bodyPainter.draw(&painter, window);
        window.translate(0, bodyHeight);
        if (printed && (lastPage == 0 || n < lastPage) && window.intersects(bodyArea))
            device->newPage();
    }
    painter.end();
}

// A page header is drawn at its size on A4 and wider papers, and on a
// narrower one where it takes no more than a fifth of the page; a taller
// one (it wraps into more lines there too) is set smaller, its pictures with
// it, until it does, as far as the smallest type the paper allows.
void JorvDocPrinter::headerToAFifth(int contentHeight)
{
    if (paperShortSideMm >= a4ShortSideMm)
        return;
    const qreal most = contentHeight / 5.0;
    for (int tries = 0; tries < 4; ++tries) {
        const qreal height = headerCopy->size().height();
        if (height <= most || !TableColumns::setTypeSmaller(headerCopy.get(), most / height, smallestPoints))
            return;
    }
}

// Whether the body lies within what the layout can place: no table of it
// found past that, and its end a page above it. Past it, the layout's
// numbers run over and what it says of places is no more to be trusted.
bool JorvDocPrinter::withinReach(qreal bodyHeight)
{
    const qreal reach = layoutReach - bodyHeight;
    if (beyondReach)
        return false;
    // Numbers that ran over lie far above what goes before them: the tops
    // of the body's own flow go down as far as it reaches, but for a
    // paragraph the layout hides beside the end of a table above it. The
    // body is laid out only as far as it is read: no further than its first
    // part past reach.
    QAbstractTextDocumentLayout* layout = bodyCopy->documentLayout();
    qreal top = 0;
    for (QTextFrame::iterator it = bodyCopy->rootFrame()->begin(); !it.atEnd(); ++it) {
        // A frame's from its first paragraph to its last: its own rectangle
        // would have the whole body laid out first.
        QTextFrame* frame = it.currentFrame();
        const QRectF box = frame ? layout->blockBoundingRect(bodyCopy->findBlock(frame->firstPosition()))
                                       .united(layout->blockBoundingRect(bodyCopy->findBlock(frame->lastPosition())))
                                 : layout->blockBoundingRect(it.currentBlock());
        if (box.isNull())
            continue;
        if (box.top() < top - bodyHeight || box.bottom() > reach)
            return false;
        top = std::max(top, box.top());
    }
    const qreal height = bodyCopy->size().height();
    return height >= reached && height >= top && height <= reach;
}

// The user is told why nothing was printed.
void JorvDocPrinter::refuseTooLong(QPagedPaintDevice* device, int bodyHeight) const
{
    const QString name = documentName(bodyCopy.get());
    const int pages = int((layoutReach - bodyHeight) / bodyHeight);
    qWarning("JorvDocPrinter: \"%s\" is longer than %d pages of %d pixels, more than the layout can place; "
             "nothing printed", qPrintable(name), pages, bodyHeight);
    UserPrompt prompt;
    prompt.title = QCoreApplication::translate("JorvDocPrinter", "Drucken");
    prompt.text = QCoreApplication::translate("JorvDocPrinter",
                                              "Das Dokument <b>%1</b> ist zu lang, um es mit %2 dpi zu drucken: Es "
                                              "füllte mehr als %3 Seiten dieser Größe, und so lange "
                                              "Dokumente kann der Druck nicht setzen.<br><br>Es wurde nichts "
                                              "gedruckt. Drucken Sie das Dokument in Teilen oder mit geringerer "
                                              "Auflösung.")
                      .arg(name.toHtmlEscaped())
                      .arg(device->logicalDpiY())
                      .arg(pages);
    prompt.icon = QMessageBox::Warning;
    askUser(prompt);
}

// ---- hooks -----------------------------------------------------------------

bool JorvDocPrinter::begin()
{
    if (!scalingPass) {
        forcedFrom = 0;
        reached = 0;
        beyondReach = false;
        return true;
    }
    QFont font = document->defaultFont();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
        document->setDefaultFont(font);
    }
    document->setIndentWidth(document->indentWidth() * scale);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (!format.hasProperty(QTextFormat::BlockBottomMargin) || format.bottomMargin() != 0) {
            format.setBottomMargin(0);
            QTextCursor(block).setBlockFormat(format);
        }
    }
    return true;
}

void JorvDocPrinter::frameBegin(QTextFrame* frame)
{
    if (!scalingPass)
        return;
    QTextFrameFormat format = frame->frameFormat();
    if (format.width().type() == QTextLength::FixedLength)
        format.setWidth(QTextLength(QTextLength::FixedLength, format.width().rawValue() * scale));
    if (format.height().type() == QTextLength::FixedLength)
        format.setHeight(QTextLength(QTextLength::FixedLength, format.height().rawValue() * scale));
    format.setBorder(format.border() * scale / 3);
    format.setLeftMargin(format.leftMargin() * scale);
    format.setRightMargin(format.rightMargin() * scale);
    format.setTopMargin(format.topMargin() * scale);
    format.setBottomMargin(format.bottomMargin() * scale);
    format.setPadding(format.padding() * scale);
    frame->setFrameFormat(format);
}

bool JorvDocPrinter::end()
{
    if (!scalingPass && !beyondReach && document->pageSize().height() > 0)
        forcedBreaksUntil(document->characterCount());
    return true;
}

// The tables of the body's own flow are placed from the top down, each with
// the forced breaks above it; once one lies past what the layout can place,
// nothing more is, the print is refused.
void JorvDocPrinter::tableBegin(QTextTable* table)
{
    if (!scalingPass) {
        if (beyondReach || document->pageSize().height() <= 0)
            return;
        const bool ownFlow = table->parentFrame() == document->rootFrame();
        if (ownFlow) {
            forcedBreaksUntil(table->firstPosition());
            if (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                noEmptyPageBefore(QTextBlock(), table);
            forcedFrom = table->lastPosition() + 1;
            const qreal top = document->documentLayout()->blockBoundingRect(document->findBlock(table->firstPosition())).top();
            beyondReach = !(top >= reached && top <= layoutReach);
            if (beyondReach)
                return;
            reached = top;
        }
        if (cellsAligned && table->rows() > 0)
            alignCellsInPlace(table);
        placePageBreaks(table);
        if (ownFlow) {
            // The placement may have left rows of the table out.
            forcedFrom = table->lastPosition() + 1;
            paragraphAfterTableOnNextPage(table);
        }
        return;
    }
    QTextTableFormat format = table->format();
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(QBrush(QColor(QStringLiteral("black")), Qt::SolidPattern));
    format.setCellPadding(format.cellPadding() * scale);
    table->setFormat(format);
    frameBegin(table);
}

void JorvDocPrinter::image(const QTextImageFormat& format)
{
    if (!scalingPass)
        return;
    QTextImageFormat scaled = format;
    QString name = format.name();
    const QUrl base = document->baseUrl();
    if (base.isLocalFile() && QFileInfo(name).isRelative()) {
        const QString folder = QFileInfo(base.toLocalFile()).absoluteDir().canonicalPath();
        if (!folder.isEmpty()) {
            name = folder + QLatin1Char('/') + name;
            scaled.setName(name);
        }
    }

    qreal width = format.width();
    qreal height = format.height();
    if (width <= 0 || height <= 0) {
        const QImage picture(name);
        if (!picture.isNull()) {
            qDebug("height: %f / %d  width: %f / %d", height, picture.height(), width, picture.width());
            qreal factor = scale;
            if (height > 0)
                factor /= picture.height() / height;
            else if (width > 0)
                factor /= picture.width() / width;
            height = picture.height() * factor;
            width = picture.width() * factor;
        }
    } else {
        width *= scale;
        height *= scale;
    }
    const qreal contentHeight = contentBottom - contentTop + 1;
    const qreal contentWidth = contentRight - contentLeft + 1;
    if (height > contentHeight || width > contentWidth) {
        const qreal fit = std::min(contentHeight / height, contentWidth / width);
        width *= fit;
        height *= fit;
    }
    if (width > 0)
        scaled.setWidth(width);
    if (height > 0)
        scaled.setHeight(height);

    // The walk hands over the format only: the image is the next fragment of
    // this format from where the last one was found.
    for (QTextBlock block = document->findBlock(imageSearchFrom); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() < imageSearchFrom || fragment.charFormat() != format)
                continue;
            imageChanges.append({fragment.position(), fragment.length(), scaled});
            imageSearchFrom = fragment.position() + fragment.length();
            return;
        }
    }
}

// The breaks of a table are placed on its model where that holds (see
// TableBreaks), one at a time otherwise; the tables placed one at a time
// are counted for the log.
void JorvDocPrinter::placePageBreaks(QTextTable* table)
{
    if (document->pageSize().height() <= 0 || table->rows() == 0)
        return;
    ++tablesPlaced;
    switch (TableBreaks::place(table, [&](bool asModelled) { return modelledBreaksStand(table, asModelled); })) {
    case TableBreaks::Placed::OnItsModel:
        break;
    case TableBreaks::Placed::NotModelled:
        ++tablesNotModelled;
        break;
    case TableBreaks::Placed::NotAsModelled:
        ++tablesNotAsModelled;
        break;
    }
}

void JorvDocPrinter::forcedBreaksUntil(int until)
{
    QTextFrame* root = document->rootFrame();
    for (QTextBlock block = document->findBlock(forcedFrom); block.isValid() && block.position() < until;
         block = block.next()) {
        if ((block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            && document->frameAt(block.position()) == root)
            noEmptyPageBefore(block, nullptr);
    }
    forcedFrom = std::max(forcedFrom, until);
}

// A paragraph or table the body makes start a page (the start list between
// two areas: "</table><br>" and a paragraph with a page break before it; the
// cup standings between two sheets: "</table><br><br>" and the break; the
// medal document), placed right after a page end or after blank paragraphs
// that fall onto the next page, would leave a page that holds nothing of the
// body. Those blank paragraphs, lying past the last page that shows
// something, are left out of the print; where the break still skips a page
// (the table before it reaches onto that page with its bottom border only),
// the break is left out too: what it moves starts that page as it is.
void JorvDocPrinter::noEmptyPageBefore(const QTextBlock& forced, QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    const auto startPage = [&] {
        if (!table)
            return int(linesPlace(layout, forced).top() / pageHeight);
        qreal top = std::numeric_limits<qreal>::max();
        for (int column = 0; column < table->columns(); ++column) {
            const QTextTableCell cell = table->cellAt(0, column);
            if (cell.row() == 0 && cell.column() == column)
                top = std::min(top, linesPlace(layout, document->findBlock(cell.firstPosition())).top());
        }
        return int(top / pageHeight);
    };
    // The last page that shows something before the break, and the blank
    // paragraphs after it, the lowest first.
    int shown = -1;
    QVector<QTextBlock> blanks;
    for (QTextBlock above = table ? blockBefore(table) : forced.previous(); above.isValid(); above = above.previous()) {
        if (QTextTable* before = rootTableOf(above)) {
            shown = lastPageOfTable(before, pageHeight);
            break;
        }
        if (!above.isVisible())
            continue;
        if (!blank(above) || document->frameAt(above.position()) != document->rootFrame()) {
            shown = lastPageOf(linesPlace(layout, above), pageHeight);
            break;
        }
        blanks.append(above);
    }
    if (startPage() <= shown + 1)
        return;
    QVector<QTextBlock> past;
    for (const QTextBlock& blankBlock : qAsConst(blanks)) {
        if (lastPageOf(linesPlace(layout, blankBlock), pageHeight) > shown)
            past.append(blankBlock);
    }
    if (!past.isEmpty()) {
        qDebug("blank paragraphs before a forced break left out");
        BreakEdit edit(document, past.constLast().position());
        for (QTextBlock block : qAsConst(past))
            block.setVisible(false);
    }
    if (startPage() <= shown + 1)
        return;
    qDebug("forced break left out: the page starts there already");
    if (table) {
        BreakEdit edit(document, table->firstPosition() - 1);
        QTextTableFormat format = table->format();
        format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        table->setFormat(format);
    } else {
        BreakEdit edit(document, forced.position());
        QTextBlockFormat format = forced.blockFormat();
        format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(forced).setBlockFormat(format);
    }
}

// The layout takes a place in the last 128th of a page for the next page
// (it divides rounding to the nearest 64th). After a table that ends there,
// it lays the next paragraph out as if on the next page, where the table
// ends: its first line across the page end, cut by it (a heading half at
// the foot of one page, half at the top of the next), which the layout
// never does otherwise. That paragraph gets the top margin that starts it on
// the next page below the root frame's margin, where the page end would have
// moved it. The paragraph the layout hides at the table's end is passed
// over; one that starts with a line break after the table the layout moves
// up beside the table's end, and it is left as it is, as is a line taller
// than a page, which runs over a page end wherever it stands. Only the
// places up to that paragraph are read: the layout goes no further.
void JorvDocPrinter::paragraphAfterTableOnNextPage(QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    QTextBlock next = document->findBlock(table->lastPosition() + 1);
    while (next.isValid() && (!next.isVisible() || (next.length() == 1 && next.position() == table->lastPosition() + 1)))
        next = next.next();
    if (!next.isValid() || document->frameAt(next.position()) != document->rootFrame()
        || (next.position() == table->lastPosition() + 1 && next.text().startsWith(QChar(QChar::LineSeparator))))
        return;
    const QRectF place = linesPlace(layout, next);
    if (next.layout()->lineCount() == 0)
        return;
    const int page = int(place.top() / pageHeight);
    const qreal lineHeight = next.layout()->lineAt(0).height();
    if (lineHeight >= pageHeight || lastPageOf(QRectF(place.topLeft(), QSizeF(0, lineHeight)), pageHeight) == page)
        return;
    const QTextFrameFormat root = document->rootFrame()->frameFormat();
    const qreal rootTop = fixedLength(root.topMargin()) + fixedLength(root.border()) + fixedLength(root.padding());
    QTextBlockFormat format = next.blockFormat();
    qDebug("paragraph after a table ending at the foot of a page moved to the next page");
    format.setTopMargin(format.topMargin() + (page + 1) * pageHeight + rootTop - place.top());
    BreakEdit edit(document, next.position());
    QTextCursor(next).setBlockFormat(format);
}

bool JorvDocPrinter::modelledBreaksStand(QTextTable*, bool laidOutAsModelled)
{
    return laidOutAsModelled;
}

// Placing the breaks one at a time takes some ten times as long: the log
// says which print did so, and why.
void JorvDocPrinter::logPlacedOneAtATime() const
{
    if (tablesNotModelled + tablesNotAsModelled == 0)
        return;
    qInfo("JorvDocPrinter: page breaks of %d of %d tables of \"%s\" placed one at a time, which takes longer: "
          "%d tables not modelled (cells spanning rows, tables or frames in cells, or laid out otherwise "
          "than their model before any break), %d laid out otherwise than modelled after their breaks",
          tablesNotModelled + tablesNotAsModelled, tablesPlaced, qPrintable(documentName(bodyCopy.get())),
          tablesNotModelled, tablesNotAsModelled);
}
