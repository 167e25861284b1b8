/*
 * Passes HTML writing and print-preview creation to an installed function, or to the plain default
 * while none is installed. The installed functions live in two function-local statics that the
 * setters swap and the service calls consult each time, so a replacement takes effect with the
 * next call. The plain writer edits the exported HTML as text before sending it to the device.
 */
#include "documentseam.h"

#include "plainprintpreview.h"

#include <QDialog>
#include <QIODevice>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

HtmlDocumentWriter& currentWriter()
{
    static HtmlDocumentWriter writer;
    return writer;
}

PrintPreviewFactory& currentFactory()
{
    static PrintPreviewFactory factory;
    return factory;
}

const QChar noBreakSpace(0x00a0);

// The content between the opening body tag and the closing one.
QString bodyOf(const QString& html)
{
    // The tag is sought without its ">" because it may carry attributes. In "<body>Hi</body>"
    // start is 5 and end is 8, so two characters from position 6 are taken; if either tag is
    // missing, the whole text is returned.
    const int open = html.indexOf(QLatin1String("<body"));
    const int start = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open);
    const int end = html.lastIndexOf(QLatin1String("</body>"));
    if (start < 0 || end < start)
        return html;
    return html.mid(start + 1, end - start - 1);
}

} // namespace

bool writeDocumentHtml(QIODevice* device, QTextDocument* document, const HtmlWriteOptions& options)
{
    const HtmlDocumentWriter& writer = currentWriter();
    return writer ? writer(device, document, options) : plainHtmlDocumentWriter(device, document, options);
}

HtmlDocumentWriter setHtmlDocumentWriter(HtmlDocumentWriter writer)
{
    // Taken before the replacement, so a caller can restore the former state by passing it back,
    // even when it is empty.
    HtmlDocumentWriter previous = currentWriter();
    currentWriter() = std::move(writer);
    return previous;
}

bool plainHtmlDocumentWriter(QIODevice* device, QTextDocument* document, const HtmlWriteOptions& options)
{
    if (!device || !document)
        return false;
    if (!device->isOpen())
        device->open(QIODevice::WriteOnly);
    // Also catches a failed open() above, whose result is not looked at.
    if (!device->isWritable())
        return false;

    // The charset named in the HTML has to match the toUtf8() below.
    QString html = document->toHtml(QByteArrayLiteral("utf-8"));
    if (options.bodyOnly)
        html = bodyOf(html);
    if (options.plainBlanks) {
        // No-break spaces in both spellings go first, so that mixed runs collapse as well:
        // "a&nbsp; b" becomes "a", two blanks, "b", and then "a b".
        html.replace(noBreakSpace, QLatin1Char(' '));
        html.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
        static const QRegularExpression blanks(QStringLiteral(" {2,}"));
        html.replace(blanks, QStringLiteral(" "));
    } else {
        html.replace(noBreakSpace, QLatin1String("&nbsp;"));
    }
    const QByteArray bytes = html.toUtf8();
    const bool written = device->write(bytes) == bytes.size();
    device->close();
    return written;
}

std::unique_ptr<QDialog> createPrintPreview(QWidget* parent, Qt::WindowFlags flags)
{
    const PrintPreviewFactory& factory = currentFactory();
    if (factory)
        return factory(parent, flags);
    return std::make_unique<PlainPrintPreview>(parent, flags);
}

PrintPreviewFactory setPrintPreviewFactory(PrintPreviewFactory factory)
{
    PrintPreviewFactory previous = currentFactory();
    currentFactory() = std::move(factory);
    return previous;
}
