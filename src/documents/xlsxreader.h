// Reads xlsx workbooks through the package: the sheet that is selected is
// indexed once, so that a cell is a lookup.
#pragma once

#include "excelreader.h"

#include <QHash>
#include <QVector>

#include <memory>

class XlsxPackage;

class XlsxReader : public ExcelReader
{
public:
    XlsxReader();
    ~XlsxReader() override;

    // A workbook without sheets counts as not opened. The sheet the workbook
    // shows first is current afterwards.
    bool open(const QString& path) override;
    void close() override;
    int sheetCount() const override;
    QStringList sheetNames() const override;
    QString currentSheetName() const override;
    bool selectSheet(int index) override;
    // The exact name.
    bool selectSheet(const QString& name) override;
    // Last used row + 1, from the sheet's dimension (or its cells).
    int rowCount() const override;
    int columnCount() const override;
    QVariant cell(int row, int column) const override;

private:
    bool indexSheet(const QByteArray& xml);
    QVariant numberValue(double value, int style) const;

    std::unique_ptr<XlsxPackage> document;
    QStringList names;
    QVector<int> xfFormats;  // number format id of each cell format
    QVector<FormatKind> xfKinds;
    int current = -1;
    int lastRow = -1;
    int lastColumn = -1;
    QHash<quint64, QVariant> cells;
};
