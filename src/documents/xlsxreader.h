// Reads xlsx workbooks through the package: each sheet is indexed in one
// pass when the workbook is opened and its cells are kept, so that
// selecting it and reading a cell are lookups. Nesting, cells, strings and
// the markup of the sheets are held to the bounds of a workbook
// (ReadBounds); a file past them is refused.
#pragma once

#include "celltable.h"
#include "excelreader.h"

#include <QVector>

#include <memory>
#include <vector>

class XlsxPackage;
class XlsxSharedStrings;
class XlsxStyles;

class XlsxReader : public ExcelReader
{
public:
    XlsxReader();
    ~XlsxReader() override;

    // A workbook without sheets counts as not opened. Every sheet is read
    // here and the file closed. The sheet the workbook shows first is
    // current afterwards; when that sheet is refused, so is the workbook;
    // another one refused is told when it is selected.
    bool open(const QString& path) override;
    void close() override;
    int sheetCount() const override;
    QStringList sheetNames() const override;
    QString currentSheetName() const override;
    bool selectSheet(int index) override;
    // The exact name.
    bool selectSheet(const QString& name) override;
    // Last row + 1 (rows counted from 1) of the sheet's cells and of its
    // dimension, whichever is further down; likewise the columns.
    int rowCount() const override;
    int columnCount() const override;
    QVariant cell(int row, int column) const override;
    bool nextCell(int& row, int& column) const override;

private:
    struct Cell
    {
        enum Kind : quint8 { Number, Boolean, SharedText, OwnText, DateText };
        double number = 0;
        qint32 text = -1;  // index into the shared strings or into ownTexts
        Kind kind = Number;
        quint8 format = PlainNumber;  // FormatKind of a number
    };
    struct Sheet
    {
        CellTable<Cell> cells;
        int lastRow = -1;
        int lastColumn = -1;
    };
    enum IndexResult { Indexed, Damaged, TooDeep, TooLarge };
    // The sheet at the index read into sheets, or its result kept.
    bool readFormats(const XlsxStyles& styles);
    bool readSheet(int index);
    IndexResult indexSheet(const QByteArray& xml, Sheet& sheet);
    QString refusalOf(IndexResult result) const;
    int ownText(const QString& text);

    std::unique_ptr<XlsxPackage> document;
    XlsxSharedStrings* strings = nullptr;
    QString file;
    QStringList names;
    QStringList parts;  // of the sheets, by index
    QVector<FormatKind> xfKinds;
    std::vector<std::unique_ptr<Sheet>> sheets;  // by index; null when not read
    std::vector<IndexResult> results;            // of reading each sheet
    StringTable ownTexts;                        // inline strings, formula texts and results
    qint64 cellsRead = 0;
    qint64 shownCharacters = 0;  // of the texts of the cells read (ReadBounds::maxCellCharacters)
    qint64 sheetNodes = 0;  // markup of the sheets walked (ReadBounds::maxSheetNodes)
    int current = -1;
};
