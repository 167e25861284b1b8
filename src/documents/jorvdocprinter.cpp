#include "jorvdocprinter.h"

#include "pagedtable.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace {

const qreal minimumMargin = 28.346456692913385;  // 10 mm in points

QTextBlock blockBefore(QTextTable* table)
{
    return table->document()->findBlock(table->firstPosition()).previous();
}

// The layout leaves out the break of an empty paragraph right before a table:
// it hides that paragraph in the table's border.
bool breakIgnored(const QTextBlock& block, QTextTable* table)
{
    const QTextBlockFormat format = block.blockFormat();
    return block.length() == 1 && table->firstPosition() == block.position() + 1
           && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush);
}

QTextBlockFormat withBreakAfter(QTextBlockFormat format)
{
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysAfter);
    return format;
}

QTextTableFormat withBreakBefore(QTextTableFormat format)
{
    format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    return format;
}

// One edit of the page breaks of a copy being printed. The document's layout
// lays a paged document out lazily, only as far as it was asked for; after an
// edit it lays it out again from the edit on as far as it had got and a step
// beyond. Paragraphs of the root frame in that step which it had never laid
// out before it only moves there, without laying out their lines: they keep
// no height and are never drawn. Those are the paragraphs right after the
// table whose breaks were just placed: the empty line after a table, the
// heading of the jury below the last one. So the edit marks the document as
// changed from its first position to the end: the layout then lays out every
// paragraph it passes after the edit, as far as it goes.
class BreakEdit
{
public:
    BreakEdit(QTextDocument* document, int from) : cursor(document), from(from) { cursor.beginEditBlock(); }
    ~BreakEdit()
    {
        QTextDocument* document = cursor.document();
        document->markContentsDirty(from, document->characterCount() - from);
        cursor.endEditBlock();
    }
    BreakEdit(const BreakEdit&) = delete;
    BreakEdit& operator=(const BreakEdit&) = delete;

private:
    QTextCursor cursor;
    int from;
};

// A child of a table: a block of a cell or a frame in a cell.
struct TableChild
{
    QTextFrame* frame;
    QTextBlock block;
    int row;
};

// Where the children of a table lie and the breaks that move them: in the
// document's layout itself, or in a model of it.
class TablePages
{
public:
    explicit TablePages(QTextTable* table) : table(table) {}
    virtual ~TablePages() = default;

    virtual QRectF place(const TableChild& child) const = 0;
    // The table format's page-break policy gets always-before.
    virtual void breakBeforeTable() = 0;
    // The block's page-break policy gets always-after.
    virtual void breakAfter(const QTextBlock& block) = 0;

    // Where the table lies, from the blocks of its first and last row:
    // unlike the frame's rectangle this lays the document out only as far as
    // the table.
    QRectF tablePlace() const
    {
        QTextDocument* document = table->document();
        const qreal top = place({nullptr, document->findBlock(table->cellAt(0, 0).firstPosition()), 0}).top();
        qreal bottom = top;
        for (int column = 0; column < table->columns(); ++column) {
            const QTextBlock last = document->findBlock(table->cellAt(table->rows() - 1, column).lastPosition());
            bottom = std::max(bottom, place({nullptr, last, 0}).bottom());
        }
        return QRectF(0, top, 0, bottom - top);
    }

    // Where the children of one row lie together.
    QRectF rowPlace(const TableChild* first, const TableChild* end) const
    {
        qreal top = 0;
        qreal bottom = 0;
        for (const TableChild* child = first; child != end; ++child) {
            const QRectF box = place(*child);
            top = child == first ? box.top() : std::min(top, box.top());
            bottom = child == first ? box.top() + box.height() : std::max(bottom, box.top() + box.height());
        }
        return QRectF(0, top, 0, bottom - top);
    }

protected:
    QTextTable* table;
};

class LaidOutPages : public TablePages
{
public:
    using TablePages::TablePages;

    QRectF place(const TableChild& child) const override
    {
        QAbstractTextDocumentLayout* layout = table->document()->documentLayout();
        if (child.frame)
            return layout->frameBoundingRect(child.frame);
        // The block's rectangle starts where the block does; a first line
        // the layout moved on to the next page lies lower.
        return layout->blockBoundingRect(child.block).translated(0, child.block.layout()->boundingRect().top());
    }
    void breakBeforeTable() override
    {
        BreakEdit edit(table->document(), table->firstPosition() - 1);
        table->setFormat(withBreakBefore(table->format()));
    }
    void breakAfter(const QTextBlock& block) override
    {
        BreakEdit edit(table->document(), block.position());
        QTextCursor(block).setBlockFormat(withBreakAfter(block.blockFormat()));
    }
};

// The breaks made on the model, then set in the document in one edit.
class ModelledPages : public TablePages
{
public:
    ModelledPages(QTextTable* table, PagedTable& model) : TablePages(table), model(model) {}

    QRectF place(const TableChild& child) const override { return model.place(child.block); }
    void breakBeforeTable() override
    {
        if (!tableBreaks && !(table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            model.moveToNextPage();
        tableBreaks = true;
    }
    void breakAfter(const QTextBlock& block) override
    {
        if (block.position() < table->firstPosition()) {
            if (!breakIgnored(block, table)
                && !(block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
                && !broken.contains(block.position()))
                model.moveToNextPage();
        } else {
            model.breakAfter(block);
        }
        if (!broken.contains(block.position())) {
            broken.insert(block.position());
            blocks.append(block);
        }
    }

    // Sets the breaks in one edit; true when the layout then puts every
    // block of the table where the model does, otherwise the document is
    // as it was.
    bool setInDocument(QAbstractTextDocumentLayout* layout)
    {
        if (!tableBreaks && blocks.isEmpty())
            return true;
        const QTextTableFormat tableFormat = table->format();
        QVector<QTextBlockFormat> formats;
        setBreaks(tableFormat, formats);
        if (model.matches(layout))
            return true;
        BreakEdit edit(table->document(), firstEdited());
        if (tableBreaks)
            table->setFormat(tableFormat);
        for (int i = 0; i < blocks.size(); ++i)
            QTextCursor(blocks.at(i)).setBlockFormat(formats.at(i));
        return false;
    }

private:
    int firstEdited() const
    {
        int first = table->firstPosition() - 1;
        for (const QTextBlock& block : blocks)
            first = std::min(first, block.position());
        return first;
    }

    void setBreaks(const QTextTableFormat& tableFormat, QVector<QTextBlockFormat>& formats)
    {
        BreakEdit edit(table->document(), firstEdited());
        if (tableBreaks)
            table->setFormat(withBreakBefore(tableFormat));
        for (const QTextBlock& block : qAsConst(blocks)) {
            formats.append(block.blockFormat());
            QTextCursor(block).setBlockFormat(withBreakAfter(formats.constLast()));
        }
    }

    PagedTable& model;
    bool tableBreaks = false;
    QSet<int> broken;
    QVector<QTextBlock> blocks;
};

QByteArray breakLine(const QRectF& place, qreal pageHeight, int page, int row)
{
    const qreal bottom = place.top() + place.height();
    return QString::asprintf("break inside: %5.3f / %5.3f \t\t %5.3f / %5.3f \tbottom: %5.3f  page: %d row: %d",
                             place.top(), place.top() / pageHeight, bottom, bottom / pageHeight, bottom, page, row)
        .toLatin1();
}

int lastPageOf(const QRectF& place, qreal pageHeight)
{
    return int((place.top() + place.height() - 0.01) / pageHeight);
}

// The walk over a table's rows from top to bottom; the debug lines of the
// breaks it placed. The page the table's content has reached: a row that
// runs over a page end is where the boundary falls, whether one of its
// blocks runs over it or its cells lie on two pages; a row that lies whole on
// a later page shows where the layout already moved it, which needs a break
// only in the first three rows. A boundary in the first three rows moves the
// table to a new page; once it starts one, a row that still runs over a page
// end starts a page of its own, as later rows do.
QVector<QByteArray> placeTableBreaks(QTextTable* table, const QVector<TableChild>& children, qreal pageHeight,
                                     TablePages& pages)
{
    QVector<QByteArray> lines;
    const QRectF box = pages.tablePlace();
    const int topPage = int(box.top() / pageHeight);
    if (topPage == int((box.top() + box.height()) / pageHeight))
        return lines;
    bool movedWhole = false;
    if (((topPage + 1) * pageHeight - box.top()) * 100 / pageHeight < 10) {
        pages.breakBeforeTable();
        movedWhole = true;
    }
    const QTextBlock before = blockBefore(table);
    int page = int(pages.tablePlace().top() / pageHeight);
    for (const TableChild* first = children.cbegin(); first != children.cend();) {
        const TableChild* end = first;
        while (end != children.cend() && end->row == first->row)
            ++end;
        const int row = first->row;
        QRectF place = pages.rowPlace(first, end);
        const int rowTop = int(place.top() / pageHeight);
        if (lastPageOf(place, pageHeight) > page) {
            const bool rowMoved = rowTop > page && rowTop == lastPageOf(place, pageHeight);
            const bool moveTable = row <= 2 && !movedWhole && before.isValid();
            page = rowTop;
            if (!rowMoved || moveTable) {
                // The child where the boundary falls: the first that runs
                // over it or lies beyond it.
                const TableChild* at = first;
                while (at + 1 != end && lastPageOf(pages.place(*at), pageHeight) <= rowTop)
                    ++at;
                const QRectF atPlace = pages.place(*at);
                if (at->frame)
                    lines.append("is a frame");
                lines.append(breakLine(atPlace, pageHeight, int(atPlace.top() / pageHeight), row));
                if (moveTable) {
                    lines.append("insert pagebreak before table");
                    if (breakIgnored(before, table))
                        pages.breakBeforeTable();
                    else
                        pages.breakAfter(before);
                    movedWhole = true;
                } else if (row > 0) {
                    // The row before ends its page: a break inside the row's
                    // own cells would move only the cell holding it.
                    lines.append("add pagebreak to block");
                    pages.breakAfter(table->document()->findBlock(table->cellAt(row - 1, 0).lastPosition()));
                }
                place = pages.rowPlace(first, end);
            }
            page = std::max(page, lastPageOf(place, pageHeight));
        }
        first = end;
    }
    return lines;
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

    const QPageLayout layout = device->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paintable = layout.paintRect(QPageLayout::Point);
    const qreal left = std::max(minimumMargin, paintable.left() - full.left());
    const qreal top = std::max(minimumMargin, paintable.top() - full.top());
    const qreal right = std::max(minimumMargin, full.right() - paintable.right());
    const qreal bottom = std::max(minimumMargin, full.bottom() - paintable.bottom());
    contentLeft = int((left - paintable.left()) / 72 * resolution);
    contentTop = int((top - paintable.top()) / 72 * resolution);
    contentRight = contentLeft + int((full.width() - left - right) / 72 * resolution) - 1;
    contentBottom = contentTop + int((full.height() - top - bottom) / 72 * resolution) - 1;

    scalingPass = true;
    bodyCopy.reset(body->clone());
    bodyCopy->setBaseUrl(body->baseUrl());
    scaleDocument(bodyCopy.get());
    if (header && !header->isEmpty()) {
        headerCopy.reset(header->clone());
        headerCopy->setBaseUrl(header->baseUrl());
        scaleDocument(headerCopy.get());
    }

    QString middle = footerText;
    if (middle.isEmpty())
        middle = bodyCopy->metaInformation(QTextDocument::DocumentTitle).toHtmlEscaped();
    else
        middle.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    const QString footer = QStringLiteral("<table width=\"100%\" boder=\"0\"><tr><td width=\"9%\" valign=\"bottom\">")
                           + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))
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
    paintPages(device, firstPage, lastPage);
    releaseDocuments();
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

void JorvDocPrinter::paintPages(QPagedPaintDevice* device, int firstPage, int lastPage)
{
    QPainter painter;
    if (!painter.begin(device)) {
        qWarning("JorvDocPrinter: the device cannot be painted on");
        return;
    }
    const int contentWidth = contentRight - contentLeft + 1;
    const int contentHeight = contentBottom - contentTop + 1;
    int bodyHeight = contentHeight;

    int headerWidth = 0;
    int headerHeight = 0;
    if (headerCopy) {
        headerCopy->setPageSize(QSizeF(contentWidth, contentHeight));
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
        painter.end();
        return;
    }

    bodyCopy->setPageSize(QSizeF(contentWidth, bodyHeight));
    scalingPass = false;
    JorvDocWriter::write(QString(), bodyCopy.get());
    const QRectF bodyArea(QPointF(0, 0), bodyCopy->size());
    const int pageCount = bodyCopy->pageCount();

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
        painter.translate(0, -window.top());
        if (printed)
            bodyCopy->drawContents(&painter, window);
        window.translate(0, bodyHeight);
        if (printed && (lastPage == 0 || n < lastPage) && window.intersects(bodyArea))
            device->newPage();
    }
    painter.end();
}

// ---- hooks -----------------------------------------------------------------

bool JorvDocPrinter::begin()
{
    if (!scalingPass)
        return true;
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

void JorvDocPrinter::tableBegin(QTextTable* table)
{
    if (!scalingPass) {
        placePageBreaks(table);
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

// Tables start on a new page rather than in the last tenth of one or with
// fewer than three rows on it; a longer table breaks at the start of a row,
// so that no row is cut across two pages unless it is taller than a page.
// Each break moves what follows it, so the walk that places them reads where
// the table's children lie anew after each one. Laying a long table out anew
// costs as much as the whole table, and each time the layout also runs on
// into the tables after it. So the walk runs on a model of how the document's
// layout pages the table (PagedTable), when the model puts every block where
// the layout does; its breaks are then set in one edit, and the layout they
// give is checked against the model once more. Where the model does not
// hold, the breaks are set one at a time in the document itself.
void JorvDocPrinter::placePageBreaks(QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    if (pageHeight <= 0 || table->rows() == 0)
        return;
    QVector<TableChild> children;
    for (QTextFrame::iterator it = table->begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        children.append({frame, block, table->cellAt(frame ? frame->firstPosition() : block.position()).row()});
    }
    // Laid out as far as the table's end.
    layout->blockBoundingRect(document->findBlock(table->lastPosition()));

    PagedTable model;
    if (model.read(table) && model.matches(layout)) {
        ModelledPages pages(table, model);
        const QVector<QByteArray> lines = placeTableBreaks(table, children, pageHeight, pages);
        if (pages.setInDocument(layout)) {
            for (const QByteArray& line : lines)
                qDebug("%s", line.constData());
            return;
        }
    }
    LaidOutPages pages(table);
    for (const QByteArray& line : placeTableBreaks(table, children, pageHeight, pages))
        qDebug("%s", line.constData());
}
