#include "documentservices.h"

#include "frame/documentseam.h"
#include "jorvhtmlwriter.h"
#include "printpreview.h"

#include <QDialog>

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
    setPrintPreviewFactory([](QWidget* parent, Qt::WindowFlags flags) -> std::unique_ptr<QDialog> {
        return std::make_unique<PrintPreview>(parent, flags);
    });
}
