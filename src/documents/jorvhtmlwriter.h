// A rich-text document as an HTML page in UTF-8, into a file or a device.
#pragma once

#include "jorvdocwriter.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCharFormat>

class QIODevice;
class QTextList;

class JorvHtmlWriter : public JorvDocWriter
{
public:
    JorvHtmlWriter();

    // Into the named file.
    using JorvDocWriter::write;
    // Into a device, opened write-only when it is not open yet; false when it
    // cannot be written. The device is closed afterwards.
    bool write(QIODevice* device, QTextDocument* document);

    bool imageSizes = true;   // width and height attributes of images
    bool plainSpaces = false; // no-break spaces as plain spaces, runs of spaces as one
    bool noImages = false;    // images left out
    bool bodyOnly = false;    // neither the head nor the closing body and html tags

protected:
    using JorvDocWriter::rowBegin;
    using JorvDocWriter::rowEnd;

    void writeBlock(const QTextBlock& block) override;
    bool begin() override;
    // False when any write to the output failed.
    bool end() override;
    void tableBegin(QTextTable* table) override;
    void tableEnd() override;
    void rowBegin(bool header) override;
    void rowEnd(bool header) override;
    void cellBegin(const QTextTableCell& cell, bool header) override;
    void cellEnd(bool header) override;
    void fragment(const QTextFragment& fragment, bool last) override;

private:
    void openParagraph(const QTextBlock& block = QTextBlock());
    void closeParagraph();
    void writeFormatChange(const QTextCharFormat& format);
    QString imageTag(const QTextImageFormat& format) const;
    void put(const QByteArray& bytes);
    void put(const QString& text) { put(text.toUtf8()); }

    QTextList* currentList = nullptr;
    QTextCharFormat charFormat;
    bool firstBlock = false;
    QFile file;
    QIODevice* device = nullptr;
    bool deviceMode = false;
    int baseFontSize = -1;
    int sizeLevel = 0;
    int pageWidthPx = 0;
    bool writeFailed = false;
};
