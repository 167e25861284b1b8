/*
 * Turns the hooks of the document walk into HTML, sent to a file or to a caller's QIODevice.
 * begin() picks the target and writes the head, writeBlock() and the table hooks emit the
 * structure, and fragment() escapes text and adds links and images. Inline tags follow state:
 * writeFormatChange() compares a format with the last one written and puts out only the
 * difference, so a tag may close in a later fragment. Lists stay open in the same way through
 * currentList, and closeParagraph() ends both. A failed put() is remembered and reported by end().
 */
#include "jorvhtmlwriter.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace {

const char* const headText =
    "<!DOCTYPE html>\n<html>\n<head>\n<title></title>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n";

// Attribute values come from documents holding imported texts.
QString attribute(QString value)
{
    // The ampersand goes first, or it would escape the entities made by the other two once more.
    // Single quotes stay as they are, so the result fits only between double quotes.
    value.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    value.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    value.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    return value;
}

bool isNumbered(const QTextList* list)
{
    const int style = list->format().style();
    // Qt's list styles are negative and run down from -4 for ListDecimal to -8 for ListUpperRoman,
    // hence the reversed look of the test; disc, circle and square at -1 to -3 are bullets.
    return style <= QTextListFormat::ListDecimal && style >= QTextListFormat::ListUpperRoman;
}

bool isBold(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::FontWeight) && format.intProperty(QTextFormat::FontWeight) > 62;
}

QColor textColor(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
}

bool isBlack(const QColor& color)
{
    return color.isValid() && color.rgb() == qRgb(0, 0, 0);
}

// " align=..." of a block alignment that is not plain left, else empty.
QString alignment(Qt::Alignment align, bool leftAllowed)
{
    const Qt::Alignment horizontal = align & Qt::AlignHorizontal_Mask;
    if (!align || horizontal == Qt::AlignLeft)
        return QString();
    if (horizontal & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (leftAllowed && (horizontal & Qt::AlignLeft))
        return QStringLiteral(" align=\"left\"");
    return QStringLiteral(" align=\"center\"");
}

} // namespace

JorvHtmlWriter::JorvHtmlWriter() = default;

// With deviceMode set, begin() writes to target and leaves file alone. end() closes the target
// even if the caller had opened it, so a caller has to reopen it to read the result.
bool JorvHtmlWriter::write(QIODevice* target, QTextDocument* doc)
{
    if (!target)
        return false;
    deviceMode = true;
    device = target;
    if (!target->isOpen())
        target->open(QIODevice::WriteOnly);
    bool written = false;
    if (target->isWritable())
        written = JorvDocWriter::write(QString(), doc);
    deviceMode = false;
    device = nullptr;
    return written;
}

void JorvHtmlWriter::put(const QByteArray& bytes)
{
    // A short write counts as a failure too. The walk carries on regardless, and the next begin()
    // clears the flag.
    if (!device || device->write(bytes) != bytes.size())
        writeFailed = true;
}

bool JorvHtmlWriter::begin()
{
    currentList = nullptr;
    firstBlock = true;
    writeFailed = false;
    bool opened = true;
    if (!(deviceMode && device)) {
        file.setFileName(fileName);
        opened = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        device = &file;
    }
    sizeLevel = 0;
    // At 96 pixels to the inch, a page 595 points wide is about 8.26 inches and gives 793.
    pageWidthPx = int(96 * scaledPage(document->pageSize(), QPageSize::Inch).width());
    baseFontSize = document->defaultFont().pointSize();
    QString style;
    // pointSize() is -1 for a font sized in pixels. Such a document gets no style sheet, and the
    // -1 put into baseFontSize also switches off the size tags in writeFormatChange().
    if (baseFontSize > 5) {
        style = QStringLiteral("<style>\nbody { \n    font-size: %1pt;\n   width: %2px;\n   margin: auto;\n"
                               "   font-family: Arial, sans-serif;\n}\n</style>\n")
                    .arg(baseFontSize)
                    .arg(pageWidthPx);
    } else {
        baseFontSize = -1;
    }
    if (opened && !bodyOnly) {
        put(QByteArray(headText));
        put(style);
        put(QByteArray("</head>\n<body>\n"));
    }
    return opened;
}

bool JorvHtmlWriter::end()
{
    closeParagraph();
    if (!bodyOnly)
        put(QByteArray("\n</body></html>"));
    if (device == &file) {
        // QFile buffers, so a full disk may show only here and not in put(). close() would flush
        // as well but ignores a failure of that, so the file is flushed and checked first.
        if (!file.flush() || file.error() != QFileDevice::NoError)
            writeFailed = true;
    }
    if (device) {
        device->close();
        if (device == &file && file.error() != QFileDevice::NoError)
            writeFailed = true;
    }
    device = nullptr;
    if (writeFailed)
        qWarning() << "JorvHtmlWriter: writing" << fileName << "failed";
    return !writeFailed;
}

void JorvHtmlWriter::openParagraph(const QTextBlock& block)
{
    const QTextBlockFormat format = block.isValid() ? block.blockFormat() : QTextBlockFormat();
    // currentList is still the previous block's list here. Right after a list no p tag is written
    // at this point, because the one that follows the list's end tag below serves the new
    // paragraph. An invalid block has no list and so ends an open one, which closeParagraph()
    // relies on.
    if (!firstBlock && !insideTable() && !currentList) {
        QString tag = QStringLiteral("<p");
        tag += alignment(format.alignment(), false);
        if (format.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore)
            tag += QStringLiteral(" style='page-break-before:always'");
        else if (format.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysAfter)
            tag += QStringLiteral(" style='page-break-after:always'");
        tag += QLatin1Char('>');
        put(tag);
    }
    QTextList* list = block.isValid() ? block.textList() : nullptr;
    if (list != currentList) {
        if (currentList)
            put(QByteArray(isNumbered(currentList) ? "</ol><p>" : "</ul><p>"));
        currentList = list;
        if (currentList)
            put(QByteArray(isNumbered(currentList) ? "<ol>" : "<ul>"));
    }
    firstBlock = false;
}

void JorvHtmlWriter::closeParagraph()
{
    openParagraph();
    if (!insideTable())
        put(QByteArray("</p>\n"));
    writeFormatChange(QTextCharFormat());
}

void JorvHtmlWriter::writeBlock(const QTextBlock& block)
{
    if (block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        put(QByteArray("<hr>\n"));
        if (block.begin().atEnd())
            return;
    }
    openParagraph(block);
    if (currentList)
        put(QByteArray("<li>"));
    QTextBlock::iterator it = block.begin();
    while (!it.atEnd()) {
        // Images pass through fragment() too, unlike in the base class: their placeholder
        // character is part of the text and gets replaced there.
        const QTextFragment current = it.fragment();
        ++it;
        if (current.isValid())
            fragment(current, it.atEnd());
    }
    if (currentList) {
        put(QByteArray("</li>\n"));
    } else if (!insideTable()) {
        writeFormatChange(QTextCharFormat());
        put(QByteArray("</p>\n"));
    }
}

void JorvHtmlWriter::tableBegin(QTextTable* table)
{
    // insideTable() is already true here, so no closing p tag is written; the call ends an open
    // list and the inline tags, which would otherwise reach into the table.
    closeParagraph();
    const QTextLength width = table->format().width();
    if (width.type() == QTextLength::FixedLength)
        put(QStringLiteral("<table width=\"%1\">\n").arg(QString::number(width.rawValue(), 'g')));
    else if (width.type() == QTextLength::PercentageLength)
        put(QStringLiteral("<table width=\"%1%\">\n").arg(QString::number(width.rawValue(), 'g')));
    else
        put(QByteArray("<table>\n"));
}

void JorvHtmlWriter::tableEnd()
{
    put(QByteArray("</table>\n"));
}

void JorvHtmlWriter::rowBegin(bool header)
{
    put(QByteArray(header ? "\t<thead><tr>\n" : "\t<tr>\n"));
}

void JorvHtmlWriter::rowEnd(bool header)
{
    put(QByteArray(header ? "\t</tr></thead>\n" : "\t</tr>\n"));
}

void JorvHtmlWriter::cellBegin(const QTextTableCell& cell, bool header)
{
    QString tag;
    if (header) {
        tag = QStringLiteral("\t\t<th");
        const QVector<QTextLength> widths = tableFormat.columnWidthConstraints();
        if (cell.column() < widths.size() && widths.at(cell.column()).type() == QTextLength::PercentageLength)
            tag += QStringLiteral(" width=\"%1%\" ").arg(int(widths.at(cell.column()).rawValue()));
    } else {
        tag = QStringLiteral("\t\t<td");
    }
    // Blocks in a cell get no aligned p tag of their own, so the first block's alignment stands
    // for the whole cell. A cell that starts with a nested frame has no current block there and
    // supplies none.
    QString align;
    const QTextFrame::iterator first = cell.begin();
    if (!first.atEnd() && first.currentBlock().isValid())
        align = alignment(first.currentBlock().blockFormat().alignment(), true);
    // Browsers centre th text by default, so left has to be spelled out.
    if (align.isEmpty() && header)
        align = QStringLiteral(" align=\"left\"");
    tag += align;
    if (cell.columnSpan() > 1)
        tag += QStringLiteral(" colspan=\"%1\"").arg(cell.columnSpan());
    if (cell.rowSpan() > 1)
        tag += QStringLiteral(" rowspan=\"%1\"").arg(cell.rowSpan());
    tag += QStringLiteral(">\n");
    put(tag);
}

void JorvHtmlWriter::cellEnd(bool header)
{
    // Lists and inline tags have to end before the cell's own end tag.
    closeParagraph();
    put(QByteArray(header ? "\t\t</th>\n" : "\t\t</td>\n"));
}

QString JorvHtmlWriter::imageTag(const QTextImageFormat& format) const
{
    QTextFrameFormat frameFormat;
    // A floating image is tied to a frame object of the document, which holds its border and side;
    // an ordinary inline image has none.
    const auto* frame = qobject_cast<const QTextFrame*>(document->objectForFormat(format));
    if (frame)
        frameFormat = frame->frameFormat();

    QString tag;
    // The name is tried as a file or resource path. What loads is embedded as PNG, so the page
    // needs no image file beside it; any other name is kept as the source. QPixmap needs a running
    // QGuiApplication.
    const QImage image(format.name());
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QPixmap::fromImage(image).save(&buffer, "PNG");
        tag = QStringLiteral("<img src=\"data:image/png;base64,%1\" ").arg(QString::fromLatin1(png.toBase64()));
    } else {
        tag = QStringLiteral("<img src=\"%1\" ").arg(attribute(format.name()));
    }
    if (imageSizes && format.width() != 0 && format.height() != 0)
        tag += QStringLiteral("width=\"%1\" height=\"%2\" ")
                   .arg(QString::number(format.width(), 'g'), QString::number(format.height(), 'g'));
    if (frame) {
        tag += QStringLiteral("border=\"%1\" ").arg(QString::number(frameFormat.border(), 'g'));
        if (frameFormat.position() == QTextFrameFormat::FloatLeft)
            tag += QStringLiteral("align=\"left\" hspace=\"10\" vspace=\"10\" ");
        else if (frameFormat.position() == QTextFrameFormat::FloatRight)
            tag += QStringLiteral("align=\"right\" hspace=\"10\" vspace=\"10\" ");
    }
    tag += QLatin1Char('>');
    return tag;
}

void JorvHtmlWriter::fragment(const QTextFragment& current, bool last)
{
    const QTextCharFormat format = current.charFormat();
    QString text = current.text();
    // Ampersand first, as in attribute(). The escaping comes before line breaks, images and links
    // are put in, since their tags would be escaped along with the text.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&#039;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));

    // The end of the block breaks the line anyway, so one trailing separator is dropped: two lines
    // that each end in a separator come out with a single br between them.
    if (last && text.endsWith(lineSeparator))
        text.chop(lineSeparator.size());
    text.replace(lineSeparator, QLatin1String("<br>\n"));

    if (plainSpaces) {
        text.replace(noBreakSpace, QLatin1String(" "));
        static const QRegularExpression spaces(QStringLiteral(" {2,}"));
        text.replace(spaces, QStringLiteral(" "));
    } else {
        text.replace(noBreakSpace, QLatin1String("&nbsp;"));
    }

    if (text.contains(objectReplacement)) {
        QString tag;
        if (format.isImageFormat() && !noImages)
            tag = imageTag(format.toImageFormat());
        // With noImages, or for an object that is no image, tag is empty and the placeholder
        // simply disappears.
        text.replace(objectReplacement, tag);
    }

    // A link skips writeFormatChange(), so its own colour and underline aren't written and
    // charFormat goes on describing the tags that are open.
    const QString href = anchorHref(format);
    if (!href.isEmpty())
        text = QStringLiteral("<a href=\"%1\">").arg(attribute(href)) + text + QStringLiteral("</a>");
    else
        writeFormatChange(format);

    QString anchors;
    for (const QString& name : format.anchorNames())
        anchors += QStringLiteral("<a name=\"%1\"></a>").arg(attribute(name));
    put(anchors + text);
}

void JorvHtmlWriter::writeFormatChange(const QTextCharFormat& format)
{
    QString tags;
    if (format.fontUnderline() != charFormat.fontUnderline())
        tags += format.fontUnderline() ? QLatin1String("<u>") : QLatin1String("</u>");
    if (format.fontStrikeOut() != charFormat.fontStrikeOut())
        tags += format.fontStrikeOut() ? QLatin1String("<s>") : QLatin1String("</s>");
    if (format.fontItalic() != charFormat.fontItalic())
        tags += format.fontItalic() ? QLatin1String("<i>") : QLatin1String("</i>");
    if (isBold(format) != isBold(charFormat))
        tags += isBold(format) ? QLatin1String("<b>") : QLatin1String("</b>");

    const QColor previousColor = textColor(charFormat);
    const QColor color = textColor(format);
    if (color != previousColor) {
        // Black never has a font tag: red to blue closes one and opens another, black to red only
        // opens, and red to black only closes.
        if (previousColor.isValid() && !isBlack(previousColor))
            tags += QLatin1String("</font>");
        if (!isBlack(color))
            tags += QStringLiteral("<font color=\"%1\" >").arg(color.name());
    }

    const int pointSize = format.font().pointSize();
    if (baseFontSize != -1 && pointSize != charFormat.font().pointSize()) {
        for (; sizeLevel < 0; ++sizeLevel)
            tags += QLatin1String("</small>");
        for (; sizeLevel > 0; --sizeLevel)
            tags += QLatin1String("</big>");
        // The loops above have closed the old size tags and left sizeLevel at 0. Each level is two
        // points, and the division cuts toward zero: with a base of 10, size 14 gives two big
        // tags, 11 none and 7 one small.
        sizeLevel = (pointSize - baseFontSize) / 2;
        for (int i = 0; i < sizeLevel; ++i)
            tags += QLatin1String("<big>");
        for (int i = 0; i > sizeLevel; --i)
            tags += QLatin1String("<small>");
    }
    charFormat = format;
    if (!tags.isEmpty())
        put(tags);
}
