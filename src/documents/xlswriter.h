// The legacy xls (BIFF8) spreadsheet writer: number and label cells, SUM
// formulas over a range, merges, column widths and a subset of the cell
// style (alignments, borders, font height, bold). No page setup goes into
// the file.
#pragma once

#include "biff8.h"
#include "excelwriter.h"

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
    // The style is not used.
    bool merge(int row, int column, int rows, int columns, const CellStyle& style) override;
    // int(inches × 2877) 256ths of a character.
    bool setColumnWidth(int column, double inches) override;

    // The workbook as it would be written.
    const Biff8::BookData& book() const { return data; }

protected:
    bool saveOwnFile() override;

private:
    // "=SUM(A1:B2)" (any case) becomes a formula, any other text a label.
    Biff8::CellRecord* writeText(int row, int column, const QString& text);
    Biff8::CellRecord* label(int row, int column, const QString& text);
    Biff8::CellRecord& cellAt(int row, int column);
    quint16 xfIndex(const Biff8::XfRecord& xf);
    quint16 fontIndex(const Biff8::FontRecord& font);

    Biff8::BookData data;
    int current = -1;  // the sheet being written
    QHash<Biff8::XfRecord, quint16> xfIndexes;
};
