/*
 * Drives the conversion of a rich-text document: write() keeps the document and its formats, calls
 * begin(), walks down from the root frame and closes with end(). Tables go through walkTable()
 * cell by cell, and writeBlock() splits text into fragment() and image() calls. Meanwhile
 * tableFormat and cellColumn tell the hooks where the walk stands, so they are set before the
 * hooks run and put back afterwards. The static page size functions stand apart from the walk and
 * work out a size's unit from its magnitude alone.
 */
#include "jorvdocwriter.h"

#include "tablegrid.h"

#include <QDebug>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

// Built during static initialisation, so the initialiser of a static object in another source file
// can't count on these three.
const QString JorvDocWriter::lineSeparator = QString::fromUtf8(QByteArray::fromHex("e280a8"));
const QString JorvDocWriter::objectReplacement = QString::fromUtf8(QByteArray::fromHex("efbfbc"));
const QString JorvDocWriter::noBreakSpace = QString::fromUtf8(QByteArray::fromHex("c2a0"));

JorvDocWriter::JorvDocWriter() = default;

bool JorvDocWriter::write(const QString& name, QTextDocument* doc)
{
    if (!doc)
        return false;
    qDebug() << "document size:" << doc->pageSize();
    document = doc;
    formats = doc->allFormats();
    // A default QTextTableFormat already carries the table object type, so without this
    // insideTable() would be true before the walk meets a table.
    tableFormat.clearProperty(QTextFormat::ObjectType);
    fileName = name;
    if (!begin()) {
        qWarning("creting the document failed");
        document = nullptr;
        return false;
    }
    walkFrame(doc->rootFrame());
    const bool ended = end();
    if (!ended)
        qWarning("creting the document failed");
    document = nullptr;
    return ended;
}

void JorvDocWriter::walkFrame(QTextFrame* frame)
{
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        walkTable(table);
        return;
    }
    frameBegin(frame);
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            walkFrame(child);
            const QTextImageFormat imageFormat = child->frameFormat().toImageFormat();
            if (imageFormat.isCharFormat() && imageFormat.objectType() == QTextFormat::ImageObject)
                image(imageFormat);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        // The policy is read only for blocks met directly in a frame; the loops over a cell's own
        // blocks don't look at it.
        const auto policy = block.blockFormat().pageBreakPolicy();
        if (policy == QTextFormat::PageBreak_AlwaysBefore)
            pageBreak();
        writeBlock(block);
        if (policy == QTextFormat::PageBreak_AlwaysAfter)
            pageBreak();
    }
}

void JorvDocWriter::walkTable(QTextTable* table)
{
    // A nested table hands the enclosing table's format back when it ends,
    // so that the enclosing rows keep their header flags.
    const QTextTableFormat enclosing = tableFormat;
    const int enclosingColumn = cellColumn;
    const bool nested = insideTable();
    // Set ahead of tableBegin(), so insideTable() is already true in that hook, and it is still
    // true in tableEnd().
    tableFormat = table->format();
    tableBegin(table);
    const int rows = table->rows();
    const int columns = table->columns();
    // A cell's blocks run up to the next cell's first block: found so,
    // without asking each cell for its end, which searches the document.
    const QVector<int> starts = TableGrid::cellStarts(table);
    const bool byStarts = !starts.isEmpty();
    QTextBlock block = byStarts ? table->document()->findBlock(starts.constFirst()) : QTextBlock();
    // Index into starts of the cell being written. Reading starts.at(++corner) for the last cell
    // too needs one entry more than there are cells: a 2 by 2 table without spans reads entries 1
    // to 4, so it takes five. Covered positions leave corner alone, which keeps both in step.
    int corner = 0;
    for (int r = 0; r < rows; ++r) {
        const bool header = r < tableFormat.headerRowCount();
        rowBegin(table, r);
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt() returns the same cell for every position it spans, so without this test a
            // spanning cell's text would be written several times.
            if (!TableGrid::begins(table, cell, r, c)) {
                coveredCell(cell, header);
                continue;
            }
            cellColumn = c;
            if (byStarts) {
                cellBegin(cell, header);
                const QTextBlock next = table->document()->findBlock(starts.at(++corner));
                // block isn't reset between cells: the loop leaves it on next, where the following
                // cell begins. If next is invalid, the loop stops after the document's last block.
                for (; block.isValid() && block != next; block = block.next())
                    writeBlock(block);
                cellEnd(header);
            } else {
                // walkCell() enters nested frames and tables through walkFrame(); the branch above
                // writes blocks only.
                walkCell(cell, header);
            }
            // Back to the enclosing cell's column, or to -1 after an outermost table, so that
            // later paragraphs aren't taken for cell text.
            cellColumn = enclosingColumn;
        }
        rowEnd(table, r);
    }
    tableEnd();
    if (nested)
        tableFormat = enclosing;
    else
        tableFormat.clearProperty(QTextFormat::ObjectType);
}

void JorvDocWriter::walkCell(const QTextTableCell& cell, bool header)
{
    if (!cell.isValid())
        return;
    cellBegin(cell, header);
    for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame())
            walkFrame(child);
        else
            writeBlock(it.currentBlock());
    }
    cellEnd(header);
}

bool JorvDocWriter::insideTable() const
{
    return tableFormat.isFrameFormat() && tableFormat.objectType() == QTextFormat::TableObject;
}

QString JorvDocWriter::anchorHref(const QTextFormat& format) const
{
    QString href = format.stringProperty(QTextFormat::AnchorHref);
    if (href.isEmpty() || !document)
        return href;
    const QUrl base = document->baseUrl();
    if (!base.isLocalFile())
        return href;
    const QString path = base.toLocalFile();
    // The '#' is part of the comparison: with the base file /a/b.html, /a/b.html#top becomes #top,
    // while /a/b.html and /a/b.html2#top stay as they are.
    if (href.startsWith(path + QLatin1Char('#')))
        href.remove(0, path.size());
    return href;
}

// ---- hooks -----------------------------------------------------------------

void JorvDocWriter::writeBlock(const QTextBlock& block)
{
    QTextBlock::iterator it = block.begin();
    if (it.atEnd())
        return;
    blockBegin(block);
    while (!it.atEnd()) {
        const QTextFragment current = it.fragment();
        // Stepping on before the fragment is handled lets it.atEnd() tell whether current was the
        // last one.
        ++it;
        if (!current.isValid())
            continue;
        const QTextCharFormat format = current.charFormat();
        if (format.isImageFormat())
            image(format.toImageFormat());
        else
            fragment(current, it.atEnd());
    }
    blockEnd(block);
}

bool JorvDocWriter::begin()
{
    return true;
}

bool JorvDocWriter::end()
{
    return true;
}

void JorvDocWriter::tableBegin(QTextTable*) {}
void JorvDocWriter::tableEnd() {}

void JorvDocWriter::rowBegin(QTextTable* table, int row)
{
    rowBegin(table ? row < table->format().headerRowCount() : false);
}

void JorvDocWriter::rowBegin(bool) {}

void JorvDocWriter::rowEnd(QTextTable* table, int row)
{
    rowEnd(table ? row < table->format().headerRowCount() : false);
}

void JorvDocWriter::rowEnd(bool) {}
void JorvDocWriter::cellBegin(const QTextTableCell&, bool) {}
void JorvDocWriter::cellEnd(bool) {}
void JorvDocWriter::coveredCell(const QTextTableCell&, bool) {}
void JorvDocWriter::frameBegin(QTextFrame*) {}
void JorvDocWriter::blockBegin(const QTextBlock&) {}
void JorvDocWriter::blockEnd(const QTextBlock&) {}
void JorvDocWriter::pageBreak() {}
void JorvDocWriter::image(const QTextImageFormat&) {}
void JorvDocWriter::fragment(const QTextFragment&, bool) {}

// ---- page sizes ------------------------------------------------------------

std::optional<QPageSize::Unit> JorvDocWriter::pageUnit(const QSizeF& size)
{
    // The ranges from A5 to B3 don't overlap: about 5.8 to 13.9 inches, 148 to 353 millimetres and
    // 420 to 1001 points. So a shorter side of 210 means millimetres and 595 means points, whereas
    // 380 falls between the ranges and gives no unit.
    const qreal shorter = std::min(size.width(), size.height());
    for (QPageSize::Unit unit : {QPageSize::Point, QPageSize::Millimeter, QPageSize::Inch}) {
        if (shorter >= QPageSize::size(QPageSize::A5, unit).width()
            && shorter <= QPageSize::size(QPageSize::B3, unit).width())
            return unit;
    }
    return std::nullopt;
}

QPageSize::PageSizeId JorvDocWriter::nearestPageSize(QSizeF size)
{
    if (size.width() < 0 || size.height() < 0)
        size = defaultPageSize();
    const std::optional<QPageSize::Unit> unit = pageUnit(size);
    if (!unit)
        return QPageSize::Custom;
    const qreal shorter = std::min(size.width(), size.height());
    const qreal longer = std::max(size.width(), size.height());
    const qreal tolerance = *unit == QPageSize::Millimeter ? 10 : *unit == QPageSize::Point ? 29 : 0.39;

    static const QPageSize::PageSizeId candidates[] = {
        QPageSize::A5, QPageSize::B5, QPageSize::A4, QPageSize::Letter,
        QPageSize::Legal, QPageSize::B4, QPageSize::A3, QPageSize::B3};
    QPageSize::PageSizeId best = QPageSize::Custom;
    qreal bestSlack = QPageSize::size(QPageSize::B3, *unit).height();
    for (QPageSize::PageSizeId id : candidates) {
        const QSizeF candidate = QPageSize::size(id, *unit);
        const qreal dw = candidate.width() - shorter;
        const qreal dh = candidate.height() - longer;
        // A close match in either direction wins at once; otherwise the sheet that holds the page
        // with the least slack does. The default page of 535 by 782 points is 60 short of A4 both
        // ways, beyond the tolerance of 29, but that slack beats Letter's 77, so A4 is returned. A
        // page too big for every candidate stays Custom.
        if (std::abs(dw) < tolerance && std::abs(dh) < tolerance)
            return id;
        if (dw >= 0 && dh >= 0) {
            const qreal slack = std::max(dw, dh);
            if (slack < bestSlack) {
                bestSlack = slack;
                best = id;
            }
        }
    }
    return best;
}

QSizeF JorvDocWriter::paperSize(const QSizeF& size, QPageSize::Unit unit)
{
    qDebug() << "JorvDocWriter::paperSize" << size;
    // The result is the whole standard sheet, not the size passed in. The candidates are all
    // upright, so a landscape page has to turn it.
    QSizeF paper = QPageSize::size(nearestPageSize(size), unit);
    if (size.width() > size.height())
        paper.transpose();
    return paper;
}

QSizeF JorvDocWriter::scaledPage(QSizeF size, QPageSize::Unit unit)
{
    const QSizeF given = size;
    if (size.width() < 0 || size.height() < 0)
        size = defaultPageSize();
    qDebug() << "JorvDocWriter::scaledPage" << given << size;
    const std::optional<QPageSize::Unit> own = pageUnit(size);
    if (!own) {
        qWarning() << "JorvDocWriter::scaledPage: no unit recognised for" << size << "- left unchanged";
        return size;
    }
    if (*own == unit)
        return size;
    // Inches are the step between the units: 210 by 297 millimetres become about 8.27 by 11.69
    // inches, and times 72 about 595 by 842 points.
    const QSizeF inches = *own == QPageSize::Millimeter ? size / 25.4
                          : *own == QPageSize::Point   ? size / 72
                                                       : size;
    return unit == QPageSize::Millimeter ? inches * 25.4 : unit == QPageSize::Point ? inches * 72 : inches;
}

QSizeF JorvDocWriter::defaultPageSize()
{
    return QPageSize::size(QPageSize::A4, QPageSize::Point) - QSizeF(60, 60);
}
