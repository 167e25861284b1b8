/*
 * Builds a BIFF8 workbook in memory and turns it into bytes only on saving. Cell writes go to the
 * sheet added last, so addSheet has to come first; until then they return false. A write fills a
 * cell record, then applyStyle turns the style into font and XF records, shared between cells that
 * look the same. Parsed formulas are kept beside the sheets, and workbookStream computes their
 * results into a copy of the data, which save wraps in a compound file. The bytes of the last
 * successful save are reused until a call that changes the workbook drops them.
 */
#include "xlswriter.h"

#include <QDebug>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

XlsWriter::XlsWriter(const QString& fileName) : ExcelWriter(fileName) {}

XlsWriter::~XlsWriter()
{
    // Called here and not left to the base destructor: by then the sheets would be gone and a
    // virtual call would no longer reach this class.
    saveOnDestruction();
}

bool XlsWriter::saveOwnFile()
{
    return save(file);
}

void XlsWriter::setupPage(int, int orientation, const QMarginsF&)
{
    qDebug("XlsWriter::setupPage  setting up page");
    ExcelWriter::setupPage(4, orientation, QMarginsF(0.75, 0.75, 0.75, 0.75));
}

bool XlsWriter::addSheet(const QString& name)
{
    savedBytes.clear();
    QStringList taken;
    for (const Biff8::SheetData& s : data.sheets)
        taken << s.name;
    Biff8::SheetData added;
    added.name = validSheetName(name, taken);
    data.sheets.append(added);
    // Keeps formulas parallel to data.sheets: both are indexed by the same sheet number.
    formulas.emplace_back();
    current = data.sheets.size() - 1;
    return true;
}

Biff8::CellRecord& XlsWriter::cellAt(int row, int column)
{
    Biff8::CellRecord& c = data.sheets[current].rows[row][column];
    // A rewritten cell starts from a fresh record, so no text, tokens or number of its earlier
    // content stays behind.
    c = Biff8::CellRecord();
    return c;
}

Biff8::CellRecord* XlsWriter::label(int row, int column, const QString& text)
{
    Biff8::CellRecord& c = cellAt(row, column);
    c.kind = Biff8::CellRecord::Label;
    c.text = text;
    // Only a warning: the record keeps the whole text.
    if (text.size() > Biff8::maxLabelLength(text))
        qWarning("XlsWriter: a text of %d characters is cut to %d", int(text.size()), Biff8::maxLabelLength(text));
    return &c;
}

// The corners of the one range a SUM adds up, as the number 0 where no cell
// is yet.
void XlsWriter::createCorners(const SpreadsheetText::Formula& formula)
{
    if (formula.function != QLatin1String("SUM") || formula.arguments.size() != 1
        || formula.arguments[0].kind != SpreadsheetText::FormulaTerm::Range)
        return;
    const SpreadsheetText::FormulaTerm& range = formula.arguments[0];
    auto& sheetRows = data.sheets[current].rows;
    // For SUM(A1:B3) these are the cells (0, 0) and (2, 1); the cells between them are not
    // created. For a range of one cell the second pass finds what the first one made.
    for (const auto& [row, column] : {std::make_pair(range.row, range.column),
                                      std::make_pair(range.lastRow, range.lastColumn)}) {
        auto& cells = sheetRows[row];
        if (cells.find(column) != cells.end())
            continue;
        Biff8::XfRecord xf;
        xf.numberFormat = Biff8::formatDecimal;
        Biff8::CellRecord& zero = cells[column];
        zero.kind = Biff8::CellRecord::Number;
        zero.number = 0;
        zero.xf = xfIndex(xf);
    }
}

bool XlsWriter::writeFormula(int row, int column, const QString& formula, const CellStyle& style)
{
    savedBytes.clear();
    if (current < 0 || row < 0 || row >= Biff8::maxRows || column < 0 || column >= Biff8::maxColumns)
        return false;
    SpreadsheetText::Formula parsed;
    QByteArray tokens;
    Biff8::CellRecord* c = nullptr;
    if (SpreadsheetText::parseCreatorFormula(formula, &parsed) && XlsFormula::encode(parsed, &tokens)) {
        // The corners come before c is taken, so no cell is inserted into the rows while c points
        // into them. Should the formula's own cell be a corner, cellAt then replaces the zero.
        createCorners(parsed);
        c = &cellAt(row, column);
        c->kind = Biff8::CellRecord::Formula;
        c->tokens = tokens;
        formulas[size_t(current)][{row, column}] = parsed;
    } else {
        qDebug() << "XlsWriter: no formula of the creators, written as text:" << formula;
        c = label(row, column, formula);
    }
    applyStyle(*c, style, Biff8::formatGeneral);
    return true;
}

bool XlsWriter::write(int row, int column, const QVariant& value, const CellStyle& style)
{
    savedBytes.clear();
    if (current < 0 || row < 0 || row >= Biff8::maxRows || column < 0 || column >= Biff8::maxColumns)
        return false;
    // Types not listed below, such as booleans, become labels of their toString text; an invalid
    // QVariant gives an empty label.
    Biff8::CellRecord* c = nullptr;
    quint16 format = Biff8::formatGeneral;
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        c = &cellAt(row, column);
        c->number = double(value.toLongLong());
        format = Biff8::formatInteger;
        break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        c = &cellAt(row, column);
        c->number = double(value.toULongLong());
        format = Biff8::formatInteger;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Infinities and NaN become a text, not a number or an error cell, and keep the General
        // format.
        if (!std::isfinite(value.toDouble())) {
            c = label(row, column, QStringLiteral("#NUM!"));
            break;
        }
        c = &cellAt(row, column);
        c->number = value.toDouble();
        format = Biff8::formatDecimal;
        break;
    default:
        c = label(row, column, value.toString());
        break;
    }
    applyStyle(*c, style, format);
    return true;
}

void XlsWriter::applyStyle(Biff8::CellRecord& c, const CellStyle& style, quint16 numberFormat)
{
    Biff8::XfRecord xf;
    xf.numberFormat = numberFormat;
    xf.vertical = style.wordWrap ? Biff8::AlignJustify : Biff8::AlignTop;
    // Centring is tested first, so it wins if both flags are set; left alignment falls under
    // General.
    xf.horizontal = style.alignment & Qt::AlignHCenter ? Biff8::AlignCentre
                    : style.alignment & Qt::AlignRight ? Biff8::AlignRight
                                                       : Biff8::AlignGeneral;
    xf.border = style.border == 1 ? Biff8::ThinLine : style.border == 2 ? Biff8::MediumLine : Biff8::NoLine;
    Biff8::FontRecord font;
    // A font sized in pixels has a point size of -1 and keeps the record's default height, as does
    // one of the default size. The height is in twentieths of a point: 12 points give 240.
    if (style.font.pointSize() != defaultCellStyle.font.pointSize() && style.font.pointSize() > 0)
        font.height = quint16(20 * style.font.pointSize());
    font.bold = style.font.weight() > 57;
    xf.font = fontIndex(font);
    c.xf = xfIndex(xf);
}

bool XlsWriter::merge(int row, int column, int rows, int columns, const CellStyle&)
{
    savedBytes.clear();
    if (current < 0 || rows < 1 || columns < 1 || row < 0 || column < 0 || row + rows > Biff8::maxRows
        || column + columns > Biff8::maxColumns)
        return false;
    Biff8::CellRange range;
    range.firstRow = row;
    range.firstColumn = column;
    // The range is inclusive: row 2 with 3 rows ends at row 4.
    range.lastRow = row + rows - 1;
    range.lastColumn = column + columns - 1;
    data.sheets[current].merges.append(range);
    return true;
}

bool XlsWriter::setColumnWidth(int column, double inches)
{
    savedBytes.clear();
    if (current < 0 || column < 0 || column >= Biff8::maxColumns)
        return false;
    // One inch gives 2877, about 11.2 characters. Fractions are cut off (0.75 inch gives 2157),
    // negative widths become 0, and widths above about 22.8 inches are held at 65535.
    const int width = int(inches * 2877);
    data.sheets[current].columnWidths[column] = quint16(std::max(0, std::min(width, 0xFFFF)));
    return true;
}

quint16 XlsWriter::fontIndex(const Biff8::FontRecord& font)
{
    // The default font is not stored in data.fonts; it is index 0. Own fonts are numbered from
    // firstOwnFont in the order they were appended, so that list must not be reordered once cells
    // refer to it.
    if (font == Biff8::FontRecord())
        return 0;
    const int index = data.fonts.indexOf(font);
    if (index >= 0)
        return quint16(Biff8::firstOwnFont + index);
    data.fonts.append(font);
    return quint16(Biff8::firstOwnFont + data.fonts.size() - 1);
}

quint16 XlsWriter::xfIndex(const Biff8::XfRecord& xf)
{
    const auto found = xfIndexes.constFind(xf);
    if (found != xfIndexes.constEnd())
        return found.value();
    data.xfs.append(xf);
    // Taken after the append, so the first own XF gets defaultCellXf + 1, the one right after the
    // default cell format.
    const quint16 index = quint16(Biff8::defaultCellXf + data.xfs.size());
    xfIndexes.insert(xf, index);
    return index;
}

QByteArray XlsWriter::workbookStream() const
{
    const bool withoutFormulas = std::all_of(formulas.cbegin(), formulas.cend(),
                                             [](const XlsFormula::Formulas& sheet) { return sheet.empty(); });
    // The check for sheets is needed because all_of is also true for an empty list, and a workbook
    // without sheets has to go on to get its Sheet1.
    if (!data.sheets.isEmpty() && withoutFormulas)
        return Biff8::workbookStream(data);  // nothing to compute: no copy
    Biff8::BookData book = data;
    if (book.sheets.isEmpty()) {
        book.sheets.append(Biff8::SheetData());
        book.sheets.back().name = QStringLiteral("Sheet1");
    }
    // Formula results as the cells stand now, for readers that show them.
    for (int i = 0; i < data.sheets.size(); ++i)
        XlsFormula::computeResults(book.sheets[i], formulas[size_t(i)]);
    return Biff8::workbookStream(book);
}

bool XlsWriter::save(const QString& path)
{
    // The workbook unchanged since the last save (as when the writer saves
    // once more as it goes) is the same bytes once more.
    QByteArray bytes = savedBytes;
    if (bytes.isEmpty())
        bytes = CompoundFile::build(QStringLiteral("Workbook"), workbookStream());
    QSaveFile out(path);
    // A failed or short write returns before commit, so QSaveFile leaves an existing file at the
    // path as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qWarning() << "XlsWriter::save" << path << "failed:" << out.errorString();
        return false;
    }
    // Kept only after the commit.
    savedBytes = bytes;
    return true;
}
