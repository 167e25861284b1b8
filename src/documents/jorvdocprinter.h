// Prints a rich-text document page by page: page header on top, footer with
// date, footer text and page number at the bottom, at least 10 mm from every
// paper edge, scaled from screen units to the device's resolution, with page
// breaks that keep tables together.
#pragma once

#include "jorvdocwriter.h"

#include <QTextImageFormat>
#include <QVector>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

class JorvDocPrinter : public JorvDocWriter
{
public:
    JorvDocPrinter();
    ~JorvDocPrinter();

    // Prints the body; header may be null or empty; the footer text may hold
    // HTML and line breaks, when empty the body's title stands in the footer.
    // Works on copies: the caller's documents stay as they are. Reads the
    // page layout, resolution and (of a QPrinter) the print range of the
    // device; a selection or current-page range prints nothing.
    void print(QPagedPaintDevice* device, QTextDocument* body, QTextDocument* header,
               const QString& footerText);

protected:
    bool begin() override;
    void tableBegin(QTextTable* table) override;
    void frameBegin(QTextFrame* frame) override;
    void image(const QTextImageFormat& format) override;

    double scale = 1.0;  // device resolution / screen resolution
    // The printed area in device pixels, relative to the paintable area;
    // right and bottom inclusive.
    int contentLeft = 0;
    int contentTop = 0;
    int contentRight = -1;
    int contentBottom = -1;
    std::unique_ptr<QTextDocument> bodyCopy;
    std::unique_ptr<QTextDocument> headerCopy;
    std::unique_ptr<QTextDocument> footerDocument;
    bool scalingPass = false;

private:
    struct ImageChange
    {
        int position;
        int length;
        QTextImageFormat format;
    };

    void releaseDocuments();
    void scaleDocument(QTextDocument* doc);
    void placePageBreaks(QTextTable* table);
    void paintPages(QPagedPaintDevice* device, int firstPage, int lastPage);

    int imageSearchFrom = 0;
    QVector<ImageChange> imageChanges;
};
