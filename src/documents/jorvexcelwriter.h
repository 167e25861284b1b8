// A document exported as a workbook (xlsx or xls by the file's suffix): each
// table becomes cells with number recognition, fonts, alignment, borders,
// backgrounds, merges and column widths, paragraphs outside tables go into
// the second column, and every page-break section gets a sheet of its own.
#pragma once

#include "excelwriter.h"
#include "jorvdocwriter.h"

#include <QStringList>
#include <QTextTable>

#include <memory>
#include <optional>

class JorvExcelWriter : public JorvDocWriter
{
public:
    JorvExcelWriter();
    ~JorvExcelWriter();

    // Names of the sheets in the order they are begun; the caller copies the
    // document creator's sheet names into it before writing.
    QStringList sheetNames;

protected:
    using JorvDocWriter::rowBegin;
    using JorvDocWriter::rowEnd;

    void writeBlock(const QTextBlock& block) override;
    bool begin() override;
    // Saves the workbook; false when a save failed.
    bool end() override;
    void tableBegin(QTextTable* table) override;
    void tableEnd() override;
    void rowBegin(bool header) override;
    void rowEnd(bool header) override;
    void cellBegin(const QTextTableCell& cell, bool header) override;
    void cellEnd(bool header) override;
    void pageBreak() override;

private:
    // What a character format says for a cell, found once for each format.
    struct FormatFacts
    {
        bool known = false;
        QFont font;
        bool otherSize = false;  // a point size other than the document's
        bool bold = false;
        QBrush background;
        int rowSpan = 1;
        int columnSpan = 1;
    };
    const FormatFacts& formatFacts(int index);
    // Writes the cell begun last, its first block given.
    void writeCell(const QTextBlock& first);
    void openSheet();

    std::unique_ptr<ExcelWriter> writer;
    // The cell begun and not yet written.
    struct PendingCell
    {
        QTextTableCell cell;
        bool header = false;
        int column = 0;
    };
    std::optional<PendingCell> pending;
    // By the format's index in the document, the default format last.
    QVector<FormatFacts> facts;
    int sheetIndex = 0;
    int row = 0;
    bool newSheet = true;
};
