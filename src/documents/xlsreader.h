// Reads legacy xls workbooks (BIFF8 in a compound file). All sheets are read
// when the file is opened; none is selected until selectSheet.
#pragma once

#include "excelreader.h"

#include <QHash>
#include <QVector>

class XlsReader : public ExcelReader
{
public:
    XlsReader();
    ~XlsReader() override;

    // False for anything but an unencrypted BIFF8 workbook.
    bool open(const QString& path) override;
    void close() override;
    int sheetCount() const override;
    QStringList sheetNames() const override;
    QString currentSheetName() const override;
    bool selectSheet(int index) override;
    // The exact name, letter case included.
    bool selectSheet(const QString& name) override;
    // The last used row and column (from 0).
    int rowCount() const override;
    int columnCount() const override;
    QVariant cell(int row, int column) const override;

    struct Cell
    {
        quint16 record = 0;  // the record type the cell came from
        quint16 xf = 0;
        double number = 0;
        QString text;
        bool hasText = false;
        // Of a formula: its cached result.
        enum Result : quint8 { NumberResult, TextResult, BooleanResult, ErrorResult };
        Result result = NumberResult;
    };
    struct Sheet
    {
        QString name;
        int lastRow = -1;
        int lastColumn = -1;
        QHash<quint64, Cell> cells;
    };

private:
    bool parse(const QByteArray& stream);
    QVariant numberValue(double value, quint16 xf) const;

    bool opened = false;
    QVector<Sheet> sheets;
    QStringList names;
    QVector<quint16> xfFormats;       // number format of each XF record
    QHash<quint16, QString> formats;  // custom number formats by id
    int current = -1;
};
