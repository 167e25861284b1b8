// A document exported as a workbook (xlsx or xls by the file's suffix): each
// table becomes cells with number recognition, fonts, alignment, borders,
// backgrounds, merges and column widths, paragraphs outside tables go into
// the second column, and every page-break section gets a sheet of its own.
#pragma once

#include "excelwriter.h"
#include "jorvdocwriter.h"

#include <QStringList>

#include <memory>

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
    void openSheet();

    std::unique_ptr<ExcelWriter> writer;
    int sheetIndex = 0;
    int row = 0;
    bool newSheet = true;
};
