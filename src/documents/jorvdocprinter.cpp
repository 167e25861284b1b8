#include "jorvdocprinter.h"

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

void addPageBreak(const QTextBlock& block, QTextFormat::PageBreakFlags flag)
{
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(format.pageBreakPolicy() | flag);
    QTextCursor(block).setBlockFormat(format);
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

// Where a table lies, from the blocks of its first and last row: unlike the
// frame's rectangle this lays the document out only as far as the table.
QRectF JorvDocPrinter::tablePlace(QTextTable* table) const
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal top = layout->blockBoundingRect(table->cellAt(0, 0).firstCursorPosition().block()).top();
    qreal bottom = top;
    for (int column = 0; column < table->columns(); ++column) {
        const QTextBlock last = table->cellAt(table->rows() - 1, column).lastCursorPosition().block();
        bottom = std::max(bottom, layout->blockBoundingRect(last).bottom());
    }
    return QRectF(0, top, 0, bottom - top);
}

// Tables start on a new page rather than in the last tenth of one or with
// fewer than three rows on it; a longer table breaks at the start of a row.
void JorvDocPrinter::placePageBreaks(QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal pageHeight = document->pageSize().height();
    if (pageHeight <= 0 || table->rows() == 0)
        return;
    const QRectF box = tablePlace(table);
    const int topPage = int(box.top() / pageHeight);
    if (topPage == int((box.top() + box.height()) / pageHeight))
        return;
    bool movedWhole = false;
    if (((topPage + 1) * pageHeight - box.top()) * 100 / pageHeight < 10) {
        QTextTableFormat format = table->format();
        format.setPageBreakPolicy(format.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        table->setFormat(format);
        movedWhole = true;
    }

    // The page the table's content has reached. A child that runs over a page
    // end is where the boundary falls; one that starts on a later page shows
    // where the layout already moved a whole row, which needs a break only in
    // the first three rows.
    int page = int(tablePlace(table).top() / pageHeight);
    for (QTextFrame::iterator it = table->begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        const QTextBlock block = it.currentBlock();
        QRectF rect = frame ? layout->frameBoundingRect(frame) : layout->blockBoundingRect(block);
        const int position = frame ? frame->firstPosition() : block.position();
        const qreal rectBottom = rect.top() + rect.height();
        const int childTop = int(rect.top() / pageHeight);
        const int childBottom = int((rectBottom - 0.01) / pageHeight);
        if (childBottom <= page)
            continue;
        const QTextTableCell cell = table->cellAt(position);
        const bool rowMoved = childTop > page;
        page = childTop;
        if (rowMoved && (cell.row() > 2 || movedWhole))
            continue;
        if (frame)
            qDebug("is a frame");
        qDebug("break inside: %5.3f / %5.3f \t\t %5.3f / %5.3f \tbottom: %5.3f  page: %d row: %d",
               rect.top(), rect.top() / pageHeight, rectBottom, rectBottom / pageHeight, rectBottom, childTop,
               cell.row());
        if (cell.row() <= 2) {
            const QTextBlock before = blockBefore(table);
            if (!movedWhole && before.isValid()) {
                qDebug("insert pagebreak before table");
                addPageBreak(before, QTextFormat::PageBreak_AlwaysAfter);
                movedWhole = true;
            }
        } else {
            // The row before ends its page: a break inside the row's own cells
            // would move only the cell holding it.
            qDebug("add pagebreak to block");
            addPageBreak(table->cellAt(cell.row() - 1, 0).lastCursorPosition().block(),
                         QTextFormat::PageBreak_AlwaysAfter);
        }
        rect = frame ? layout->frameBoundingRect(frame) : layout->blockBoundingRect(block);
        page = std::max(page, int((rect.top() + rect.height() - 0.01) / pageHeight));
    }
}
