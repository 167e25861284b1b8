#include "xlswriter.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>

XlsWriter::XlsWriter(const QString& fileName) : ExcelWriter(fileName) {}

XlsWriter::~XlsWriter()
{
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
    QStringList taken;
    for (const Biff8::SheetData& s : data.sheets)
        taken << s.name;
    Biff8::SheetData added;
    added.name = validSheetName(name, taken);
    data.sheets.append(added);
    current = data.sheets.size() - 1;
    return true;
}

Biff8::CellRecord& XlsWriter::cellAt(int row, int column)
{
    Biff8::CellRecord& c = data.sheets[current].rows[row][column];
    c = Biff8::CellRecord();
    return c;
}

Biff8::CellRecord* XlsWriter::label(int row, int column, const QString& text)
{
    Biff8::CellRecord& c = cellAt(row, column);
    c.kind = Biff8::CellRecord::Label;
    c.text = text;
    if (text.size() > Biff8::maxLabelLength(text))
        qWarning("XlsWriter: a text of %d characters is cut to %d", int(text.size()), Biff8::maxLabelLength(text));
    return &c;
}

Biff8::CellRecord* XlsWriter::writeText(int row, int column, const QString& text)
{
    // Both corners with a letter A to Z and a row the format has (1 to 65536).
    static const QRegularExpression sum(QStringLiteral("^=SUM\\(([A-Z])([0-9]{1,5}):([A-Z])([0-9]{1,5})\\)$"));
    if (!text.startsWith(QLatin1String("=SUM"), Qt::CaseInsensitive))
        return label(row, column, text);
    const QRegularExpressionMatch m = sum.match(QStringLiteral("=SUM") + text.mid(4));
    if (!m.hasMatch())
        return label(row, column, text);
    const int rows[2] = {m.captured(2).toInt() - 1, m.captured(4).toInt() - 1};
    const int columns[2] = {m.captured(1).at(0).unicode() - 'A', m.captured(3).at(0).unicode() - 'A'};
    if (rows[0] < 0 || rows[1] < 0 || rows[0] >= Biff8::maxRows || rows[1] >= Biff8::maxRows)
        return label(row, column, text);
    auto& sheetRows = data.sheets[current].rows;
    for (int corner = 0; corner < 2; ++corner) {
        auto& cells = sheetRows[rows[corner]];
        if (cells.find(columns[corner]) == cells.end()) {
            Biff8::XfRecord xf;
            xf.numberFormat = Biff8::formatDecimal;
            Biff8::CellRecord& zero = cells[columns[corner]];
            zero.kind = Biff8::CellRecord::Number;
            zero.number = 0;
            zero.xf = xfIndex(xf);
        }
    }
    Biff8::CellRecord& c = cellAt(row, column);
    c.kind = Biff8::CellRecord::SumFormula;
    c.area.firstRow = std::min(rows[0], rows[1]);
    c.area.lastRow = std::max(rows[0], rows[1]);
    c.area.firstColumn = std::min(columns[0], columns[1]);
    c.area.lastColumn = std::max(columns[0], columns[1]);
    return &c;
}

bool XlsWriter::write(int row, int column, const QVariant& value, const CellStyle& style)
{
    if (current < 0 || row < 0 || row >= Biff8::maxRows || column < 0 || column >= Biff8::maxColumns)
        return false;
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
        if (!std::isfinite(value.toDouble())) {
            c = label(row, column, QStringLiteral("#NUM!"));
            break;
        }
        c = &cellAt(row, column);
        c->number = value.toDouble();
        format = Biff8::formatDecimal;
        break;
    default: {
        const QString text = value.toString();
        c = text.startsWith(QLatin1Char('=')) ? writeText(row, column, text) : label(row, column, text);
        break;
    }
    }
    Biff8::XfRecord xf;
    xf.numberFormat = format;
    xf.vertical = style.wordWrap ? Biff8::AlignJustify : Biff8::AlignTop;
    xf.horizontal = style.alignment & Qt::AlignHCenter ? Biff8::AlignCentre
                    : style.alignment & Qt::AlignRight ? Biff8::AlignRight
                                                       : Biff8::AlignGeneral;
    xf.border = style.border == 1 ? Biff8::ThinLine : style.border == 2 ? Biff8::MediumLine : Biff8::NoLine;
    Biff8::FontRecord font;
    if (style.font.pointSize() != defaultCellStyle.font.pointSize() && style.font.pointSize() > 0)
        font.height = quint16(20 * style.font.pointSize());
    font.bold = style.font.weight() > 57;
    xf.font = fontIndex(font);
    c->xf = xfIndex(xf);
    return true;
}

bool XlsWriter::merge(int row, int column, int rows, int columns, const CellStyle&)
{
    if (current < 0 || rows < 1 || columns < 1 || row < 0 || column < 0 || row + rows > Biff8::maxRows
        || column + columns > Biff8::maxColumns)
        return false;
    Biff8::CellRange range;
    range.firstRow = row;
    range.firstColumn = column;
    range.lastRow = row + rows - 1;
    range.lastColumn = column + columns - 1;
    data.sheets[current].merges.append(range);
    return true;
}

bool XlsWriter::setColumnWidth(int column, double inches)
{
    if (current < 0 || column < 0 || column >= Biff8::maxColumns)
        return false;
    const int width = int(inches * 2877);
    data.sheets[current].columnWidths[column] = quint16(std::max(0, std::min(width, 0xFFFF)));
    return true;
}

quint16 XlsWriter::fontIndex(const Biff8::FontRecord& font)
{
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
    const quint16 index = quint16(Biff8::defaultCellXf + data.xfs.size());
    xfIndexes.insert(xf, index);
    return index;
}

bool XlsWriter::save(const QString& path)
{
    Biff8::BookData book = data;
    if (book.sheets.isEmpty()) {
        book.sheets.append(Biff8::SheetData());
        book.sheets.back().name = QStringLiteral("Sheet1");
    }
    // Formula results as the cells stand now, for readers that show them.
    for (Biff8::SheetData& s : book.sheets) {
        for (auto& [row, cells] : s.rows) {
            for (auto& [column, c] : cells) {
                if (c.kind != Biff8::CellRecord::SumFormula)
                    continue;
                double sum = 0;
                for (auto r = s.rows.lower_bound(c.area.firstRow);
                     r != s.rows.end() && r->first <= c.area.lastRow; ++r) {
                    for (auto k = r->second.lower_bound(c.area.firstColumn);
                         k != r->second.end() && k->first <= c.area.lastColumn; ++k) {
                        if (k->second.kind == Biff8::CellRecord::Number)
                            sum += k->second.number;
                    }
                }
                c.number = sum;
            }
        }
    }
    const QByteArray bytes = CompoundFile::build(QStringLiteral("Workbook"), Biff8::workbookStream(book));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qWarning() << "XlsWriter::save" << path << "failed:" << out.errorString();
        return false;
    }
    return true;
}
