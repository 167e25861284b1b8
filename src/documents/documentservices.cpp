/*
 * Adapts JorvHtmlWriter to a plain function: each call builds a fresh writer, copies the options
 * into it and hands back what its write returned.
 */
#include "documentservices.h"

#include "frame/documentseam.h"
#include "jorvhtmlwriter.h"

namespace {

bool writeHtml(QIODevice* device, QTextDocument* document, const HtmlWriteOptions& options)
{
    JorvHtmlWriter writer;
    writer.bodyOnly = options.bodyOnly;
    writer.noImages = options.noEmbeddedImages;
    writer.plainSpaces = options.plainBlanks;
    return writer.write(device, document);
}

} // namespace

void installDocumentServices()
{
    setHtmlDocumentWriter(writeHtml);
}
