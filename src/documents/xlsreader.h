// Reads legacy xls workbooks (BIFF8 in a compound file). Opening reads the
// workbook's globals and checks where its sheets lie; a sheet's cells are
// read when it is first selected and kept. None is selected until
// selectSheet. Cells and strings are held to the bounds of a workbook
// (ReadBounds); a file past them, or whose sheets overlap, is refused.
// Blank cells (a format without a value) are no cells of the bound, as an
// xlsx workbook's cells without a value are none: they are kept apart, as
// runs of a row's columns, and the walk of the cells passes them by.
#pragma once

#include "celltable.h"
#include "excelreader.h"

#include <QVector>

#include <vector>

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
    // The last used row and column (from 0), blank cells included.
    int rowCount() const override;
    int columnCount() const override;
    // An empty text at a blank cell; of a cell given as a value and as a
    // blank, the value.
    QVariant cell(int row, int column) const override;
    bool nextCell(int& row, int& column) const override;

private:
    struct Cell
    {
        double number = 0;
        qint32 text = -1;    // index into texts; -1 none, -2 the empty text
        quint16 record = 0;  // the record type the cell came from
        quint16 xf = 0;
        // Of a formula: its cached result.
        enum Result : quint8 { NumberResult, TextResult, BooleanResult, ErrorResult };
        Result result = NumberResult;
    };
    struct Sheet
    {
        int offset = 0;  // of its BOF record in the stream
        int end = 0;     // after its EOF record
        bool read = false;
        bool unreadable = false;
        int lastRow = -1;
        int lastColumn = -1;
        CellTable<Cell> cells;
        // The blank cells: runs of columns of a row, each row << 16 | first
        // column << 8 | last column; ordered and merged once the sheet is
        // read. Each record of blanks (ten bytes of the stream at least)
        // adds four bytes at most.
        std::vector<quint32> blanks;
    };
    enum ReadResult { Read, Damaged, TooLarge };
    ReadResult readGlobals();
    ReadResult readSheet(Sheet& sheet);
    QVariant numberValue(double value, quint16 xf) const;
    QVariant text(int index) const;

    QByteArray stream;
    QString file;
    bool opened = false;
    std::vector<Sheet> sheets;
    QStringList names;
    QVector<FormatKind> xfKinds;  // what each XF record makes of a number
    StringTable texts;                // the shared strings, then the sheets' own texts
    // The characters of the sheet names and number format codes: with the
    // texts, what the reader holds or walks of a workbook's characters.
    qint64 ownCharacters = 0;
    qint64 heldCharacters() const { return texts.characters() + ownCharacters; }
    // Whether what the reader holds with that many cells (and runs of
    // blank cells) is past the bounds of a workbook: its characters, or its
    // stream, texts and cells together.
    bool pastBounds(qint64 cells) const;
    int sstCount = 0;
    qint64 cellsRead = 0;
    qint64 shownCharacters = 0;  // of the texts of the cells read (ReadBounds::maxCellCharacters)
    int current = -1;
};
