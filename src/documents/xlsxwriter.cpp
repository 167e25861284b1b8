/*
 * Turns rows and columns of Qt values into the cells of an open workbook. On the usual way a cell
 * style becomes a cell format, the value's type picks the number format, the stylesheet gives the
 * index of the result, and the worksheet stores the converted value with it. Cell calls work on
 * one selected sheet, which is null until a sheet has been added or selected; until then they
 * return false. That pointer is only borrowed from the package. Cells reach the disk when the
 * workbook is saved.
 */
#include "xlsxwriter.h"

#include "spreadsheettext.h"
#include "xlsxpackage.h"
#include "xlsxworksheet.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QTime>

#include <cmath>

namespace {

// Day 0 of the serial dates. Counting from here makes 1 March 1900 day 61, as in the 1900 date
// system of spreadsheets, which counts a 29 February 1900 that never was.
const QDate serialEpoch(1899, 12, 30);

bool validCell(int row, int column)
{
    return row >= 0 && row < Xlsx::maxRows && column >= 0 && column < Xlsx::maxColumns;
}

} // namespace

// In template mode file is cleared even after a good open, which keeps saveOwnFile() from writing
// over the template. After a failed open the error is logged first, since the package that holds
// it is then replaced by an empty one. No sheet is selected here in either mode.
XlsxWriter::XlsxWriter(const QString& fileName, bool templateMode) : ExcelWriter(fileName)
{
    if (templateMode) {
        document = std::make_unique<XlsxPackage>();
        if (document->open(fileName)) {
            document->setFullCalculationOnLoad(true);
        } else {
            qWarning() << "XlsxWriter: template" << fileName << "cannot be read:" << document->errorString();
            document = std::make_unique<XlsxPackage>();
        }
        file.clear();
    } else {
        document = XlsxPackage::createNew();
    }
    setDefaultStyle(defaultCellStyle);
}

XlsxWriter::~XlsxWriter()
{
    // Has to happen in this destructor: here document still exists and virtual calls still reach
    // this class's saveOwnFile(). In the base class's destructor neither would hold.
    saveOnDestruction();
}

bool XlsxWriter::saveOwnFile()
{
    // Having no file of its own counts as success.
    return file.isEmpty() || save(file);
}

bool XlsxWriter::save(const QString& path)
{
    if (!document)
        return false;
    if (!document->save(path)) {
        qWarning() << "XlsxWriter::save" << path << "failed:" << document->errorString();
        return false;
    }
    return true;
}

void XlsxWriter::setupPage(int size, int orientation, const QMarginsF& margins)
{
    ExcelWriter::setupPage(size, orientation, margins);
    qDebug("XlsxWriter::setupPage  setting up page");
    if (!document)
        return;
    // The size is an index into this table, so 3 gives code 8; a size outside 0 to 7 gives 9.
    static const int paperCodes[] = {0, 1, 5, 8, 9, 11, 12, 13};
    const int code = size >= 0 && size < 8 ? paperCodes[size] : 9;
    // Takes the package's current sheet and not the selected one, so a page can be set up before
    // the first addSheet(), which then renames that same sheet.
    XlsxWorksheet* current = document->worksheet(document->currentSheet());
    if (!current)
        return;
    current->setPageSetup(code, orientation == 1);
    current->setPageMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
}

bool XlsxWriter::addSheet(const QString& name)
{
    if (!document)
        return false;
    QStringList taken = document->sheetNames();
    int index = -1;
    // While no sheet has been added or selected, the workbook's current one is renamed instead of
    // adding another. Its own name leaves the list first, so that it doesn't clash with itself
    // when the same name is asked for.
    if (!sheet && !taken.isEmpty()) {
        index = document->currentSheet();
        taken.removeAt(index);
        document->renameSheet(index, validSheetName(name, taken));
    } else {
        index = document->addSheet(validSheetName(name, taken));
    }
    if (index < 0)
        return false;
    document->setCurrentSheet(index);
    sheet = document->worksheet(index);
    return sheet != nullptr;
}

void XlsxWriter::setDefaultStyle(const CellStyle& style)
{
    ExcelWriter::setDefaultStyle(style);
    // Works on the present defaultFormat, so what this style leaves unset stays as an earlier
    // default style made it.
    applyStyle(style, defaultFormat);
}

void XlsxWriter::applyStyle(const CellStyle& style, XlsxFormat& format)
{
    format.wrap = style.wordWrap;
    // On Qt 5's scale Medium is 57 and DemiBold 63, so bold starts above Medium.
    format.bold = style.font.weight() > 57;
    // A font sized in pixels has a point size of -1 and leaves the format's size alone.
    if (style.font.pointSizeF() > 0)
        format.fontSize = style.font.pointSizeF();
    format.border = style.border == 1   ? XlsxFormat::Thin
                    : style.border == 2 ? XlsxFormat::Medium
                                        : XlsxFormat::NoBorder;
    // The horizontal alignment counts only for wrapped text. Without wrap the general alignment
    // applies, which puts texts left and numbers right.
    if (style.wordWrap) {
        if (style.alignment & Qt::AlignHCenter)
            format.horizontal = XlsxFormat::HorizontalCenter;
        else if (style.alignment & Qt::AlignRight)
            format.horizontal = XlsxFormat::Right;
    } else {
        format.horizontal = XlsxFormat::HorizontalGeneral;
    }
    if (style.alignment & Qt::AlignVCenter)
        format.vertical = XlsxFormat::VerticalCenter;
    else if (style.alignment & Qt::AlignTop)
        format.vertical = XlsxFormat::Top;
    else if (style.alignment & Qt::AlignBottom)
        format.vertical = XlsxFormat::Bottom;
    if (style.background.style() != Qt::NoBrush)
        format.background = style.background.color();
    if (style.textColor.isValid())
        format.fontColor = style.textColor;
}

QString XlsxWriter::numberFormat(const QVariant& value)
{
    // Goes by the type alone: a formula passed as a string gets no number format, while integers,
    // booleans and an invalid value end in the default case.
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QStringLiteral("0.00 ");
    case QMetaType::QString:
        return QString();
    case QMetaType::QDate:
        return QStringLiteral("yyyy-mm-dd");
    case QMetaType::QDateTime:
        return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    case QMetaType::QTime:
        return QStringLiteral("hh:mm:ss");
    default:
        return QStringLiteral("0 ");
    }
}

int XlsxWriter::styleIndex(const XlsxFormat& format) const
{
    // Uses document unchecked. Callers test the sheet pointer first, which is set only from a
    // worksheet of document.
    return document->styles()->xfIndex(format);
}

bool XlsxWriter::writeValue(int row, int column, const QVariant& value, int style)
{
    if (!sheet || !validCell(row, column))
        return false;
    switch (value.userType()) {
    case QMetaType::UnknownType:
        sheet->setBlank(row, column, style);
        return true;
    case QMetaType::Bool:
        sheet->setBoolean(row, column, value.toBool(), style);
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const double number = value.toDouble();
        // The file format has no infinite or NaN numbers, so these are stored as an error value.
        if (std::isfinite(number))
            sheet->setNumber(row, column, number, style);
        else
            sheet->setError(row, column, QStringLiteral("#NUM!"), style);
        return true;
    }
    case QMetaType::QDate:
        sheet->setNumber(row, column, double(serialEpoch.daysTo(value.toDate())), style);
        return true;
    case QMetaType::QTime:
        // The time as a fraction of a day: 18:00 is 64800000 / 86400000 = 0.75.
        sheet->setNumber(row, column, value.toTime().msecsSinceStartOfDay() / 86400000.0, style);
        return true;
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        // Whole days plus the fraction of the day: noon on 1 January 2024 gives 45292 + 0.5 =
        // 45292.5.
        sheet->setNumber(row, column,
                         serialEpoch.daysTo(when.date()) + when.time().msecsSinceStartOfDay() / 86400000.0, style);
        return true;
    }
    default:
        break;
    }
    const QString text = value.toString();
    if (text.isEmpty())
        sheet->setBlank(row, column, style);
    else
        sheet->setString(row, column, text, style);
    return true;
}

bool XlsxWriter::writeFormula(int row, int column, const QString& formula, const CellStyle& style)
{
    if (!sheet || !validCell(row, column))
        return false;
    if (!SpreadsheetText::isCreatorFormula(formula))
        return write(row, column, formula, style);
    XlsxFormat format;
    applyStyle(style, format);
    format.numberFormat = numberFormat(formula);
    sheet->setFormula(row, column, formula.mid(1).toUpper(), styleIndex(format));
    return true;
}

bool XlsxWriter::write(int row, int column, const QVariant& value, const CellStyle& style)
{
    if (!sheet)
        return false;
    XlsxFormat format;
    applyStyle(style, format);
    format.numberFormat = numberFormat(value);
    return writeValue(row, column, value, styleIndex(format));
}

bool XlsxWriter::write(int row, int column, const QVariant& value)
{
    if (!sheet)
        return false;
    XlsxFormat format = defaultFormat;
    format.numberFormat = numberFormat(value);
    // Must be asked before writeValue(), which creates the cell. For an existing cell the number
    // format chosen above goes unused: a date put there shows in whatever format the cell has.
    const bool existing = sheet->hasCell(row, column);
    qDebug() << "format (" << row + 1 << column + 1 << value << (existing ? " isValid: yes" : " isValid: no");
    return writeValue(row, column, value, existing ? -1 : styleIndex(format));
}

bool XlsxWriter::mergeWith(int row, int column, int rows, int columns, const XlsxFormat& format)
{
    // Both ends are inclusive: row 2 with 3 rows ends at row 4. The range is a rectangle, so
    // testing two opposite corners covers each cell in it.
    const int lastRow = row + rows - 1;
    const int lastColumn = column + columns - 1;
    if (!sheet || rows < 1 || columns < 1 || (rows == 1 && columns == 1) || !validCell(row, column)
        || !validCell(lastRow, lastColumn))
        return false;
    // Every covered cell gets the format, so that borders and fill reach over
    // the whole range; the first keeps its value.
    const int style = styleIndex(format);
    for (int r = row; r <= lastRow; ++r) {
        for (int c = column; c <= lastColumn; ++c) {
            if (r == row && c == column)
                sheet->setStyle(r, c, style);
            else
                sheet->setBlank(r, c, style);
        }
    }
    sheet->addMerge(row, column, lastRow, lastColumn);
    return true;
}

bool XlsxWriter::merge(int row, int column, int rows, int columns)
{
    return mergeWith(row, column, rows, columns, defaultFormat);
}

bool XlsxWriter::merge(int row, int column, int rows, int columns, const CellStyle& style)
{
    XlsxFormat format;
    applyStyle(style, format);
    return mergeWith(row, column, rows, columns, format);
}

bool XlsxWriter::setColumnWidth(int column, double inches)
{
    if (!sheet || column < 0 || column >= Xlsx::maxColumns)
        return false;
    // 2 inches become a width of 20.54 characters.
    sheet->setColumnWidth(column, column, 10.27 * inches);
    return true;
}

bool XlsxWriter::restyleCell(int row, int column, const CellStyle& style)
{
    if (!sheet || !validCell(row, column))
        return false;
    XlsxFormat format;
    applyStyle(style, format);
    sheet->setStyle(row, column, styleIndex(format));
    return true;
}

bool XlsxWriter::setRowStyle(int firstRow, int lastRow, const CellStyle& style)
{
    if (!sheet || firstRow < 0 || lastRow < firstRow || lastRow >= Xlsx::maxRows)
        return false;
    XlsxFormat format;
    applyStyle(style, format);
    // Looked up once, as all the rows share one format.
    const int index = styleIndex(format);
    for (int r = firstRow; r <= lastRow; ++r)
        sheet->setRowStyle(r, index);
    return true;
}

int XlsxWriter::sheetCount() const
{
    // An empty part name marks a package without a workbook, such as the one the constructor
    // leaves when a template can't be read.
    if (!document || document->workbookPartName().isEmpty())
        return -1;
    return document->sheetCount();
}

bool XlsxWriter::selectSheet(const QString& name)
{
    if (!document)
        return false;
    const int index = document->sheetNames().indexOf(name);
    // An unknown name leaves the earlier selection in place.
    if (index < 0)
        return false;
    document->setCurrentSheet(index);
    sheet = document->worksheet(index);
    return sheet != nullptr;
}

bool XlsxWriter::selectSheet(int index)
{
    if (!document)
        return false;
    const QStringList names = document->sheetNames();
    return index >= 0 && index < names.size() && selectSheet(names[index]);
}
