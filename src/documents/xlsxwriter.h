// The xlsx spreadsheet writer: a new workbook written cell by cell with
// formats, merges, column widths and the page setup of each sheet, or an
// existing workbook (a template) filled in and saved under another name.
#pragma once

#include "excelwriter.h"
#include "xlsxstyles.h"

#include <memory>

class XlsxPackage;
class XlsxWorksheet;

class XlsxWriter : public ExcelWriter
{
public:
    // In template mode the writer loads the existing workbook of fileName,
    // which the caller saves under another name: it never saves by itself.
    // Parts left alone are saved byte for byte, the calculation chain is
    // dropped and every formula is computed anew on opening. A template that
    // cannot be read gives a writer without sheets (sheetCount() -1).
    XlsxWriter(const QString& fileName, bool templateMode);
    ~XlsxWriter() override;

    bool save(const QString& path) override;
    void setupPage(int size, int orientation, const QMarginsF& margins) override;
    bool addSheet(const QString& name) override;
    void setDefaultStyle(const CellStyle& style) override;
    bool write(int row, int column, const QVariant& value, const CellStyle& style) override;
    // With the default format; a cell that exists already keeps its own.
    bool write(int row, int column, const QVariant& value) override;
    // Written without a result: the program that opens the workbook
    // computes it.
    bool writeFormula(int row, int column, const QString& formula, const CellStyle& style) override;
    bool merge(int row, int column, int rows, int columns) override;
    bool merge(int row, int column, int rows, int columns, const CellStyle& style) override;
    bool setColumnWidth(int column, double inches) override;

    // The cell keeps its value and gets the style.
    bool restyleCell(int row, int column, const CellStyle& style);
    bool setRowStyle(int firstRow, int lastRow, const CellStyle& style);
    // -1 without a workbook.
    int sheetCount() const;
    bool selectSheet(const QString& name);
    bool selectSheet(int index);

    // The workbook's parts (null without a workbook).
    XlsxPackage* package() const { return document.get(); }

    // The style's wrap, weight, point size, border, alignments, background
    // and text colour onto a cell format; what the style leaves unset keeps
    // the format's value.
    static void applyStyle(const CellStyle& style, XlsxFormat& format);
    // "0.00 " for floating-point values, none for texts, "0 " for the rest.
    static QString numberFormat(const QVariant& value);

protected:
    bool saveOwnFile() override;

private:
    bool writeValue(int row, int column, const QVariant& value, int style);
    bool mergeWith(int row, int column, int rows, int columns, const XlsxFormat& format);
    int styleIndex(const XlsxFormat& format) const;

    std::unique_ptr<XlsxPackage> document;
    XlsxWorksheet* sheet = nullptr;
    XlsxFormat defaultFormat;
};
