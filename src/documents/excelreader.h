// Reading spreadsheet workbooks: xlsx and the legacy xls format behind one
// interface of sheets, sizes and cell values. Rows and columns count from 0.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class ExcelReader
{
public:
    virtual ~ExcelReader();

    virtual bool open(const QString& path) = 0;
    virtual void close() = 0;
    // -1 when no workbook is open.
    virtual int sheetCount() const = 0;
    // In workbook order.
    virtual QStringList sheetNames() const = 0;
    // Empty when no sheet is selected.
    virtual QString currentSheetName() const = 0;
    virtual bool selectSheet(int index) = 0;
    virtual bool selectSheet(const QString& name) = 0;
    // The extent of the selected sheet, as far as its cells or its stated
    // dimension reach: rows and columns up to and including these may hold
    // cells; -1 without a selected sheet. The xlsx reader answers the last
    // row + 1, the xls reader the last row. A sheet may state a range far
    // beyond its cells: callers walk its cells with nextCell(), not the
    // rows and columns of this range.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // Invalid outside the used cells.
    virtual QVariant cell(int row, int column) const = 0;
    // The first cell of the selected sheet at or after (row, column), row by
    // row: its row and column; false when there is none or no sheet is
    // selected. From (0, 0), then (row, column + 1) each time, a caller
    // meets every cell of the sheet once, at the cost of the cells there
    // are. A cell is one of a value: a blank cell (a format without a value)
    // is none.
    virtual bool nextCell(int& row, int& column) const = 0;

    // The sheets of a workbook, far above any workbook's: as many as an xlsx
    // workbook may have parts. A workbook of more is refused.
    static constexpr int maxSheets = 4096;
    // The characters of one number format code, far above the 255 that the
    // formats allow and office programs write. A workbook with a longer one
    // is refused, whether xls or xlsx.
    static constexpr int maxFormatCode = 1000;
    // The cell formats of an xls workbook (XF records), and its number
    // formats (FORMAT records): as many as a cell and a cell format can
    // name, by numbers of 16 bits. A workbook of more is refused.
    static constexpr int maxCellFormats = 65536;

    // Why the last open or selectSheet refused the file: it nests deeper, or
    // holds more, than the bounds of a workbook allow (ReadBounds); the
    // message names the file. Empty when nothing was refused: a file that
    // simply is no workbook of this kind is not refused. A workbook refused
    // on selecting a sheet must not be imported in part.
    QString refusal() const { return refusalText; }

    // The workbook at path, read as xlsx or else as xls whatever its suffix;
    // null when the file is missing, neither, or refused (with the refusal
    // text when refusal is given). The caller owns the reader.
    static ExcelReader* create(const QString& path, QString* refusal = nullptr);

    // The days of a date cell as the date-time of that day at midnight
    // (local time), counted from 1899-12-30, or in a workbook of the 1904
    // date system from 1904-01-01; numbers below 2101 are years (1 January
    // as a QDate).
    static QVariant numberToDate(double value, bool date1904 = false);
    // What a number format makes of a number: the built-in date and time
    // ids (the dates of East Asian languages too, unless the workbook states
    // their code), or a custom code of which a section shows a day, month or
    // year ("d", "y", an era's year "e", a Buddhist year "b", or "m" that is
    // no minute, in any case; the system's long date "[$-F800]"). Quoted,
    // escaped, spacing and fill characters and brackets are text. A section
    // with digit places ("0", "#", "?", but for fractions of seconds) shows
    // a number, whatever letters stand before or after them: its units
    // ("#,##0.00 EUR") and exponent ("0.00 E+00") are no dates, nor is a
    // section of text ("@"). Elapsed hours, minutes and seconds ("[h]:mm",
    // "[mm]:ss", "[s]") are no dates either. Both readers classify every
    // code so.
    enum FormatKind { PlainNumber, TimeFormat, DateTimeFormat, DateFormat, CustomDateFormat };
    static FormatKind formatKind(int id, const QString& code);
    // A number as its format shows it: null time, null date-time, a date, or
    // the number itself.
    static QVariant numberByFormat(double value, FormatKind kind, bool date1904 = false);

protected:
    // The number formats of a workbook: each custom code is classified once,
    // when the workbook is read, whatever number of cell formats use it.
    class NumberFormats
    {
    public:
        // False for a code longer than maxFormatCode.
        bool add(int id, const QString& code);
        FormatKind kind(int id) const;

    private:
        QMap<int, FormatKind> custom;  // by id, ordered: ids are the file's
    };

protected:
    QString refusalText;
    // Whether the workbook counts its days from 1904 (a Macintosh workbook).
    bool date1904 = false;
};
