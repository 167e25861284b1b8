// A rich-text document as an RTF file for word processors: paragraphs with
// alignment, bullet and numbered lists, tables (also nested) with header
// rows, paddings, borders, widths and merged cells, character formats,
// links, bookmarks, non-ASCII characters as Unicode escapes and pictures as
// embedded PNG. Every page gets the page header (a second document) and a
// footer table with the date, the footer text and "page / pages".
//
// All lengths written are twips (1/20 point). write() is false when the file
// cannot be opened or a write to it fails.
#pragma once

#include "jorvdocwriter.h"

#include <QFile>
#include <QString>
#include <QTextDocument>
#include <QVector>

class JorvRtfWriter : public JorvDocWriter
{
public:
    JorvRtfWriter();

    // header may be null; an empty footer text gives "erstellt mit Velto-Qt".
    // Line feeds of the footer text become line breaks.
    bool write(const QString& fileName, QTextDocument* body, QTextDocument* header, const QString& footerText);

    // Width of a frame in twips: a fixed width as it stands, otherwise its
    // share of the enclosing frame (or of the cell's column that holds it).
    int frameWidth(QTextFrame* frame) const;
    // The row's table properties and cell definitions.
    QString rowDefinition(QTextTable* table, int row);

protected:
    using JorvDocWriter::rowBegin;
    using JorvDocWriter::rowEnd;

    bool begin() override;
    // False when a write or the closing of the file failed.
    bool end() override;
    void tableBegin(QTextTable* table) override;
    void tableEnd() override;
    void rowBegin(QTextTable* table, int row) override;
    void rowEnd(QTextTable* table, int row) override;
    void cellBegin(const QTextTableCell& cell, bool header) override;
    void cellEnd(bool header) override;
    void coveredCell(const QTextTableCell& cell, bool header) override;
    void blockBegin(const QTextBlock& block) override;
    void blockEnd(const QTextBlock& block) override;
    void pageBreak() override;
    void image(const QTextImageFormat& format) override;
    void fragment(const QTextFragment& fragment, bool last) override;

private:
    // Where the walk stands in one table: the row and the next grid column.
    struct GridPosition
    {
        int row = -1;
        int column = 0;
    };

    void put(const QByteArray& bytes);
    void put(const QString& text) { put(text.toUtf8()); }

    QFile file;
    int textWidth = 0;
    bool cellStarted = false;
    QTextDocument headerDocument;
    QString footerHtml;
    int depth = 0;
    int tableWidth = -1;
    QVector<GridPosition> grid;  // one entry per open table, innermost last
    bool writeFailed = false;
};
