// The legacy xls (BIFF8) spreadsheet writer: number and label cells, the
// formulas of the document creators with their results, merges, column
// widths and a subset of the cell style (alignments, borders, font height,
// bold). No page setup goes into the file.
#pragma once

#include "biff8.h"
#include "excelwriter.h"
#include "xlsformula.h"

#include <vector>

class XlsWriter : public ExcelWriter
{
public:
    explicit XlsWriter(const QString& fileName);
    ~XlsWriter() override;

    // Written through the path as it is, replacing the file only when
    // everything was written.
    bool save(const QString& path) override;
    // Always A4 with 0.75 inch on every side.
    void setupPage(int size, int orientation, const QMarginsF& margins) override;
    bool addSheet(const QString& name) override;
    using ExcelWriter::merge;
    using ExcelWriter::write;
    bool write(int row, int column, const QVariant& value, const CellStyle& style) override;
    // A FORMULA record with the parsed expression; its result is computed
    // when the workbook is saved. A SUM over one range creates its missing
    // corner cells as the number 0.
    bool writeFormula(int row, int column, const QString& formula, const CellStyle& style) override;
    // The style is not used.
    bool merge(int row, int column, int rows, int columns, const CellStyle& style) override;
    // int(inches × 2877) 256ths of a character.
    bool setColumnWidth(int column, double inches) override;

    // The workbook as it would be written.
    const Biff8::BookData& book() const { return data; }

protected:
    bool saveOwnFile() override;

private:
    QByteArray workbookStream() const;
    Biff8::CellRecord* label(int row, int column, const QString& text);
    void createCorners(const SpreadsheetText::Formula& formula);
    void applyStyle(Biff8::CellRecord& c, const CellStyle& style, quint16 numberFormat);
    Biff8::CellRecord& cellAt(int row, int column);
    quint16 xfIndex(const Biff8::XfRecord& xf);
    quint16 fontIndex(const Biff8::FontRecord& font);

    Biff8::BookData data;
    std::vector<XlsFormula::Formulas> formulas;  // of each sheet
    int current = -1;  // the sheet being written
    QHash<Biff8::XfRecord, quint16> xfIndexes;
    QByteArray savedBytes;  // of the last save, until the workbook changes
};
