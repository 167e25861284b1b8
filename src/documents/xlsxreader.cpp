#include "xlsxreader.h"

#include "xlsxpackage.h"
#include "xlsxsharedstrings.h"
#include "xlsxstyles.h"
#include "xlsxworksheet.h"
#include "xmltree.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace {

quint64 key(int row, int column)
{
    return quint64(quint32(row)) << 32 | quint32(column);
}

// "B3" or "B3:D9": the last cell of the range.
bool rangeEnd(const QString& reference, int* row, int* column)
{
    const int colon = reference.indexOf(QLatin1Char(':'));
    return Xlsx::parseCellReference(colon < 0 ? reference : reference.mid(colon + 1), row, column);
}

} // namespace

XlsxReader::XlsxReader() = default;

XlsxReader::~XlsxReader()
{
    close();
}

bool XlsxReader::open(const QString& path)
{
    close();
    document = std::make_unique<XlsxPackage>();
    if (!document->open(path) || document->sheetCount() <= 0) {
        close();
        return false;
    }
    names = document->sheetNames();
    XlsxStyles* styles = document->styles();
    for (int xf = 0; xf < styles->xfCount(); ++xf) {
        const int id = styles->numberFormatOf(xf);
        xfFormats << id;
        xfKinds << formatKind(id, styles->numberFormatCode(id), true);
    }
    const int active = document->currentSheet();
    if (active >= 0)
        selectSheet(active);
    return true;
}

void XlsxReader::close()
{
    document.reset();
    names.clear();
    xfFormats.clear();
    xfKinds.clear();
    current = -1;
    lastRow = lastColumn = -1;
    cells.clear();
}

int XlsxReader::sheetCount() const
{
    return document ? names.size() : -1;
}

QStringList XlsxReader::sheetNames() const
{
    return names;
}

QString XlsxReader::currentSheetName() const
{
    return current >= 0 ? names.value(current) : QString();
}

bool XlsxReader::selectSheet(int index)
{
    if (!document || index < 0 || index >= names.size())
        return false;
    const QString part = document->sheetPartName(index);
    current = -1;
    cells.clear();
    lastRow = lastColumn = -1;
    if (part.isEmpty() || !document->hasPart(part) || !indexSheet(document->partData(part))) {
        cells.clear();
        lastRow = lastColumn = -1;
        return false;
    }
    current = index;
    return true;
}

bool XlsxReader::selectSheet(const QString& name)
{
    const int index = names.indexOf(name);
    return index >= 0 && selectSheet(index);
}

int XlsxReader::rowCount() const
{
    // The last row counted from 1, plus one.
    return current < 0 ? -1 : lastRow < 0 ? 0 : lastRow + 2;
}

int XlsxReader::columnCount() const
{
    return current < 0 ? -1 : lastColumn < 0 ? 0 : lastColumn + 2;
}

QVariant XlsxReader::cell(int row, int column) const
{
    if (current < 0 || row < 0 || column < 0)
        return QVariant();
    return cells.value(key(row, column));
}

QVariant XlsxReader::numberValue(double value, int style) const
{
    return numberByFormat(value, xfKinds.value(style, PlainNumber));
}

// One pass over the sheet's XML, values collected as they come.
bool XlsxReader::indexSheet(const QByteArray& xml)
{
    XlsxSharedStrings* strings = document->sharedStrings();
    QXmlStreamReader reader(xml);
    int dimensionRow = -1, dimensionColumn = -1;
    int usedRow = -1, usedColumn = -1;
    int row = -1, column = -1;
    bool inData = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("dimension")) {
            int r = -1, c = -1;
            if (rangeEnd(reader.attributes().value(QLatin1String("ref")).toString(), &r, &c)) {
                dimensionRow = r;
                dimensionColumn = c;
            }
        } else if (name == QLatin1String("sheetData")) {
            inData = true;
        } else if (inData && name == QLatin1String("row")) {
            const QStringRef r = reader.attributes().value(QLatin1String("r"));
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                const int number = r.toInt(&ok);
                if (!ok || number < 1 || number > Xlsx::maxRows)
                    return false;
                row = number - 1;
            }
            column = -1;
        } else if (inData && name == QLatin1String("c")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            int r = -1, c = -1;
            const QString reference = attributes.value(QLatin1String("r")).toString();
            if (!reference.isEmpty()) {
                if (!Xlsx::parseCellReference(reference, &r, &c))
                    return false;
                row = r;
                column = c;
            } else {
                row = std::max(row, 0);
                ++column;
            }
            if (row >= Xlsx::maxRows || column >= Xlsx::maxColumns)
                return false;
            const QString type = attributes.value(QLatin1String("t")).toString();
            const int style = attributes.hasAttribute(QLatin1String("s"))
                                  ? attributes.value(QLatin1String("s")).toInt()
                                  : 0;
            QString value, formula, inlineText;
            bool hasValue = false, hasFormula = false;
            while (reader.readNextStartElement()) {
                const QStringRef child = reader.name();
                if (child == QLatin1String("v")) {
                    value = reader.readElementText();
                    hasValue = true;
                } else if (child == QLatin1String("f")) {
                    formula = reader.readElementText();
                    hasFormula = true;
                } else if (child == QLatin1String("is")) {
                    // Plain or rich text; phonetic runs are left out.
                    while (reader.readNextStartElement()) {
                        if (reader.name() == QLatin1String("t")) {
                            inlineText += reader.readElementText();
                        } else if (reader.name() == QLatin1String("r")) {
                            while (reader.readNextStartElement()) {
                                if (reader.name() == QLatin1String("t"))
                                    inlineText += reader.readElementText();
                                else
                                    reader.skipCurrentElement();
                            }
                        } else {
                            reader.skipCurrentElement();
                        }
                    }
                    hasValue = true;
                } else {
                    reader.skipCurrentElement();
                }
            }
            if (reader.hasError())
                return false;
            QVariant cellValue;
            if (type == QLatin1String("inlineStr")) {
                cellValue = XmlTree::unescapeSpreadsheetText(inlineText);
            } else if (!hasValue) {
                if (hasFormula)
                    cellValue = QString(QLatin1Char('=') + formula);
            } else if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (ok && index >= 0 && index < strings->count())
                    cellValue = strings->text(index);
            } else if (type == QLatin1String("str")) {
                cellValue = XmlTree::unescapeSpreadsheetText(value);
            } else if (type == QLatin1String("b")) {
                cellValue = value.trimmed() == QLatin1String("1") || value.trimmed() == QLatin1String("true");
            } else if (type == QLatin1String("e")) {
                // An error has no value.
            } else if (type == QLatin1String("d")) {
                const QDateTime dateTime = QDateTime::fromString(value, Qt::ISODate);
                if (dateTime.isValid())
                    cellValue = dateTime;
            } else {
                bool ok = false;
                const double number = value.toDouble(&ok);
                if (ok)
                    cellValue = numberValue(number, style);
            }
            if (cellValue.isValid())
                cells.insert(key(row, column), cellValue);
            usedRow = std::max(usedRow, row);
            usedColumn = std::max(usedColumn, column);
        }
    }
    if (reader.hasError())
        return false;
    lastRow = dimensionRow >= 0 ? dimensionRow : usedRow;
    lastColumn = dimensionColumn >= 0 ? dimensionColumn : usedColumn;
    return true;
}
