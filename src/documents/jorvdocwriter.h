// The one walk over a rich-text document through which every document output
// (HTML, RTF, spreadsheet, CSV, paper) is written, and the page sizes the
// writers state.
#pragma once

#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QTextFormat>
#include <QVector>

#include <optional>

class QTextBlock;
class QTextDocument;
class QTextFragment;
class QTextFrame;
class QTextTable;
class QTextTableCell;

// Walks a document's frames, tables, cells, blocks and fragments in document
// order and calls the hooks below. A concrete writer overrides the hooks it
// needs. Writers live on their caller's stack for one write and are destroyed
// as their own type.
class JorvDocWriter
{
public:
    JorvDocWriter();

    // Writes the whole document; false for a null document or when begin()
    // or end() fails.
    bool write(const QString& fileName, QTextDocument* document);

    void walkFrame(QTextFrame* frame);
    void walkTable(QTextTable* table);
    void walkCell(const QTextTableCell& cell, bool header);

    // The format's anchor href; a link into the document's own local file
    // ("<path>#name") is reduced to "#name".
    QString anchorHref(const QTextFormat& format) const;

    // Page sizes in millimetres, points or inches.
    static std::optional<QPageSize::Unit> pageUnit(const QSizeF& size);
    static QPageSize::PageSizeId nearestPageSize(QSizeF size);
    static QSizeF paperSize(const QSizeF& size, QPageSize::Unit unit);
    static QSizeF scaledPage(QSizeF size, QPageSize::Unit unit);
    static QSizeF defaultPageSize();

    // Characters the writers replace in fragment texts.
    static const QString lineSeparator;      // a soft line break
    static const QString objectReplacement;  // stands for an inline image
    static const QString noBreakSpace;

protected:
    ~JorvDocWriter() = default;

    // The hooks of the walk, each with an empty default unless said otherwise.
    // The default walks the block's fragments (nothing for an empty block).
    virtual void writeBlock(const QTextBlock& block);
    virtual bool begin();  // true
    virtual bool end();    // true
    virtual void tableBegin(QTextTable* table);
    virtual void tableEnd();
    // The default calls rowBegin(bool) with the header flag of the row.
    virtual void rowBegin(QTextTable* table, int row);
    virtual void rowBegin(bool header);
    // The default calls rowEnd(bool) with the header flag of the row.
    virtual void rowEnd(QTextTable* table, int row);
    virtual void rowEnd(bool header);
    virtual void cellBegin(const QTextTableCell& cell, bool header);
    virtual void cellEnd(bool header);
    // A grid position covered by a cell spanning from another position.
    virtual void coveredCell(const QTextTableCell& cell, bool header);
    virtual void frameBegin(QTextFrame* frame);
    virtual void blockBegin(const QTextBlock& block);
    virtual void blockEnd(const QTextBlock& block);
    virtual void pageBreak();
    virtual void image(const QTextImageFormat& format);
    // last: no fragment follows in the block.
    virtual void fragment(const QTextFragment& fragment, bool last);

    // True while the walk is inside a table.
    bool insideTable() const;

    QString fileName;
    QVector<QTextFormat> formats;
    QTextTableFormat tableFormat;
    // The grid column of the cell the walk is in, -1 outside tables.
    int cellColumn = -1;
    QTextDocument* document = nullptr;
};
