/*
 * Turns an xlsx workbook into cell tables held in memory. Opening reads names, number formats and
 * shared strings from the package, then passes each sheet's XML through one streaming state
 * machine that fills a sparse table, so later selecting and cell lookups need no XML. Text cells
 * keep only an index, into the package's shared strings or into one table of own texts that all
 * sheets share, which is why the package object must outlive the closing of its file. Running
 * totals of cells, characters and markup carry over from sheet to sheet, so the bounds apply to
 * the workbook as a whole.
 */
#include "xlsxreader.h"

#include "readbounds.h"
#include "xlsxpackage.h"
#include "xlsxsharedstrings.h"
#include "xlsxstyles.h"
#include "xlsxworksheet.h"
#include "xmltree.h"

#include <QBuffer>
#include <QDateTime>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// "B3" or "B3:D9": the last cell of the range.
bool rangeEnd(const QStringRef& reference, int* row, int* column)
{
    // For "B3:D9" the colon is at 2, so "D9" is parsed and gives row 8, column 3, both counted
    // from 0. Without a colon the whole reference is the last cell.
    const int colon = reference.indexOf(QLatin1Char(':'));
    return Xlsx::parseCellReference(colon < 0 ? reference : reference.mid(colon + 1), row, column);
}

} // namespace

XlsxReader::XlsxReader() = default;

// Defined here, where XlsxPackage is a complete type, as the unique_ptr in the header needs for
// deleting it.
XlsxReader::~XlsxReader()
{
    close();
}

// Returns false with an empty refusalText when the file is no workbook or has no sheets, and with
// a text when a bound was passed. Each failure goes through close(), so no half-read state stays
// behind.
bool XlsxReader::open(const QString& path)
{
    close();
    refusalText.clear();
    file = path;
    document = std::make_unique<XlsxPackage>();
    bool formatsWithin = true;
    // Names, formats and strings come before any sheet, because indexing resolves style numbers
    // through xfKinds and checks shared string indexes against strings.
    if (document->open(path, XlsxPackage::Reading) && document->sheetCount() > 0) {
        names = document->sheetNames();
        date1904 = document->date1904();
        formatsWithin = readFormats(*document->styles());
        if (formatsWithin)
            strings = document->sharedStrings();
    }
    // Asked only after the styles and strings were requested, since parts are inflated on first
    // use and a refusal shows up only then.
    if (document->refusal() != XlsxPackage::NotRefused || !formatsWithin) {
        refusalText = document->refusal() == XlsxPackage::TooDeep ? ReadBounds::tooDeepText(path)
                                                               : ReadBounds::tooLargeText(path);
        close();
        return false;
    }
    if (names.isEmpty()) {
        close();
        return false;
    }
    if (names.size() > maxSheets) {
        refusalText = ReadBounds::tooLargeText(path);
        close();
        return false;
    }
    parts = document->sheetPartNames();
    // The new entries are null, and a sheet that fails to read stays null. Code that uses an entry
    // has to check it or rely on current, which is set only to sheets that were read.
    sheets.resize(size_t(names.size()));
    results.assign(size_t(names.size()), Indexed);
    // Every sheet is read now, the one the workbook shows first before the
    // others, and the file is closed: an importer keeps its reader while
    // its dialog lives, and no file stays open for it. A sheet refused is
    // told when it is selected; when that is the first one, the workbook is
    // refused.
    const int active = document->currentSheet();
    // A damaged first sheet, unlike one past the bounds, does not fail the workbook: opening goes
    // on and ends with no current sheet, so that another can still be selected.
    if (active >= 0 && !readSheet(active) && results[size_t(active)] != Damaged) {
        refusalText = refusalOf(results[size_t(active)]);
        close();
        return false;
    }
    for (int index = 0; index < names.size(); ++index) {
        if (index != active)
            readSheet(index);
    }
    // Must follow the last readSheet(), as each one inflates its part from the zip file on demand.
    document->closeFile();
    current = active >= 0 && sheets[size_t(active)] ? active : -1;
    return true;
}

// Each custom code is classified once, and then every cell format by the
// id of its number format: a workbook may have a million cell formats of
// one code. False when a code is longer than any a workbook may have.
bool XlsxReader::readFormats(const XlsxStyles& styles)
{
    NumberFormats formats;
    for (const auto& code : styles.customNumberFormats()) {
        if (!formats.add(code.first, code.second))
            return false;
    }
    // Appended in the order of the cell formats, so a cell's "s" attribute indexes xfKinds
    // directly: s="3" picks the fourth entry.
    for (const int id : styles.cellNumberFormats())
        xfKinds << formats.kind(id);
    return true;
}

// Fills a local Sheet and moves it into sheets only on success, so a failed pass leaves no partial
// cells. The own texts and the markup it had counted by then stay counted.
bool XlsxReader::readSheet(int index)
{
    const QString part = parts.value(index);
    auto indexed = std::make_unique<Sheet>();
    // Stays Damaged when the workbook names no part for the sheet or the package lacks it.
    IndexResult result = Damaged;
    if (!part.isEmpty() && document->hasPart(part)) {
        const QByteArray xml = document->readData(part);
        // The refusal is asked after readData(), which returns empty bytes for a part past the
        // bounds; those alone would look like broken XML.
        result = document->refusal() != XlsxPackage::NotRefused ? TooLarge : indexSheet(xml, *indexed);
    }
    results[size_t(index)] = result;
    if (result != Indexed)
        return false;
    cellsRead += indexed->cells.size();
    sheets[size_t(index)] = std::move(indexed);
    return true;
}

// Meant for TooDeep and TooLarge; the callers sort out Indexed and Damaged first, as any result
// but TooDeep gives the text for too large.
QString XlsxReader::refusalOf(IndexResult result) const
{
    return result == TooDeep ? ReadBounds::tooDeepText(file) : ReadBounds::tooLargeText(file);
}

// Leaves refusalText alone, so open() can set the text first and then close. Also works when
// nothing is open.
void XlsxReader::close()
{
    document.reset();
    // Points into the package just destroyed, so it must not outlive it.
    strings = nullptr;
    names.clear();
    parts.clear();
    xfKinds.clear();
    date1904 = false;
    sheets.clear();
    results.clear();
    ownTexts.clear();
    cellsRead = 0;
    shownCharacters = 0;
    sheetNodes = 0;
    current = -1;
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
    // From here on a failure leaves no sheet current, and the row and column counts turn to -1. An
    // index out of range, refused above, keeps the earlier selection.
    current = -1;
    if (!sheets[size_t(index)]) {
        if (results[size_t(index)] != Damaged)
            refusalText = refusalOf(results[size_t(index)]);
        return false;
    }
    current = index;
    return true;
}

bool XlsxReader::selectSheet(const QString& name)
{
    // The first match counts, with regard to case. An unknown name keeps the current sheet.
    const int index = names.indexOf(name);
    return index >= 0 && selectSheet(index);
}

int XlsxReader::rowCount() const
{
    if (current < 0)
        return -1;
    // lastRow counts from 0 and is -1 for a sheet without cells or dimension. A sheet ending at D9
    // has lastRow 8 and gives 10.
    const int last = sheets[size_t(current)]->lastRow;
    return last < 0 ? 0 : last + 2;  // the last row counted from 1, plus one
}

int XlsxReader::columnCount() const
{
    if (current < 0)
        return -1;
    // For a sheet ending at D9 lastColumn is 3, which gives 5.
    const int last = sheets[size_t(current)]->lastColumn;
    return last < 0 ? 0 : last + 2;
}

// Row and column count from 0. An invalid QVariant stands for no current sheet, a negative
// position, or a cell that was not stored, such as an empty one or one holding an error.
QVariant XlsxReader::cell(int row, int column) const
{
    if (current < 0 || row < 0 || column < 0)
        return QVariant();
    const Cell* c = sheets[size_t(current)]->cells.find(row, column);
    if (!c)
        return QVariant();
    switch (c->kind) {
    case Cell::Number:
        return numberByFormat(c->number, FormatKind(c->format), date1904);
    case Cell::Boolean:
        return c->number != 0;
    case Cell::SharedText:
        return strings ? strings->text(c->text) : QString();
    case Cell::OwnText:
        return ownTexts.at(c->text);
    case Cell::DateText:
        // The text was parsed once while indexing and stored only when valid.
        return QDateTime::fromString(ownTexts.at(c->text), Qt::ISODate);
    }
    return QVariant();
}

bool XlsxReader::nextCell(int& row, int& column) const
{
    // Without a current sheet row and column are left unchanged.
    return current >= 0 && sheets[size_t(current)]->cells.next(row, column);
}

int XlsxReader::ownText(const QString& text)
{
    return ownTexts.append(text);
}

// One pass over the sheet's XML, values collected as they come. Texts of
// the workbook, cells of all its sheets and the markup they walk count
// against the bounds; a sheet of more markup than is left is refused before
// it is walked.
XlsxReader::IndexResult XlsxReader::indexSheet(const QByteArray& xml, Sheet& sheet)
{
    // Says which buffer receives character data; None drops it, such as whitespace between
    // elements.
    enum Collect { None, Value, Formula, InlineText };
    enum Type { NumberType, SharedType, InlineType, FormulaTextType, BooleanType, ErrorType, DateType };
    QByteArray readable;
    qint64 markup = 0;
    if (ReadBounds::readableXml(xml, ReadBounds::NoDocumentType, ReadBounds::maxXmlBytes, &readable, &markup)
            != ReadBounds::XmlWithinBounds
        || sheetNodes + markup > ReadBounds::maxSheetNodes)
        return TooLarge;
    // Added before the walk, so a sheet that fails later still uses up its share of the workbook's
    // markup.
    sheetNodes += markup;
    QBuffer device;
    device.setData(readable);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    // Names are compared without their prefixes, as written: a start tag
    // would otherwise walk every namespace declaration in scope.
    reader.setNamespaceProcessing(false);
    // Texts of the cells count against the workbook's characters.
    ReadBounds::Budget& budget = document->budget();
    // How much of ownTexts is already charged to the budget; each stored cell charges only what
    // was added since.
    qint64 ownCharacters = ownTexts.characters();
    // The characters the cells show, of all sheets read.
    qint64 shown = shownCharacters;
    // A cell takes some 20 bytes of XML at least.
    sheet.cells.reserve(std::min<qint64>(xml.size() / 20, ReadBounds::maxCells - cellsRead));
    // Elements are recognised by depth as well as name. In a usual sheet worksheet is at 1,
    // sheetData at 2, row at 3, c at 4 and v, f or is at 5; the t of an inline string is at 6, or
    // at 7 inside a run r.
    int depth = 0;
    int dimensionRow = -1, dimensionColumn = -1;
    int usedRow = -1, usedColumn = -1;
    int row = -1, column = -1;
    bool inData = false;
    int dataDepth = -1;
    // The cell being read.
    int cellDepth = -1;
    int style = 0;
    Type type = NumberType;
    QString value, formula, inlineText;
    bool hasValue = false, hasFormula = false, inInline = false, inRun = false;
    Collect collect = None;
    int collectDepth = -1;

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > ReadBounds::maxXmlDepth)
                return TooDeep;
            if (collect != None)
                return Damaged;  // markup inside a value
            const QStringRef name = reader.name();
            if (cellDepth >= 0) {
                if (depth == cellDepth + 1) {
                    if (name == QLatin1String("v")) {
                        collect = Value;
                        hasValue = true;
                    } else if (name == QLatin1String("f")) {
                        collect = Formula;
                        hasFormula = true;
                    } else if (name == QLatin1String("is")) {
                        inInline = true;
                        hasValue = true;
                    }
                } else if (inInline && depth == cellDepth + 2) {
                    // Plain or rich text; phonetic runs are left out.
                    if (name == QLatin1String("t"))
                        collect = InlineText;
                    else if (name == QLatin1String("r"))
                        inRun = true;
                } else if (inRun && depth == cellDepth + 3 && name == QLatin1String("t")) {
                    collect = InlineText;
                }
                if (collect != None)
                    collectDepth = depth;
            } else if (inData && name == QLatin1String("c")) {
                const QXmlStreamAttributes attributes = reader.attributes();
                const QStringRef reference = attributes.value(QLatin1String("r"));
                if (!reference.isEmpty()) {
                    // Sets row as well as column, so a cell's own reference overrides the number
                    // of its row element, and cells without a reference continue from it.
                    if (!Xlsx::parseCellReference(reference, &row, &column))
                        return Damaged;
                } else {
                    // A cell without a reference sits right of the one before: after B3 comes C3.
                    // The first in a row gets column 0, and row 0 is taken when no row element
                    // came before.
                    row = std::max(row, 0);
                    ++column;
                }
                // Covers both ways above, and also rows without a number, which are counted up
                // unchecked.
                if (row >= Xlsx::maxRows || column >= Xlsx::maxColumns)
                    return Damaged;
                const QStringRef t = attributes.value(QLatin1String("t"));
                type = t.isEmpty() || t == QLatin1String("n") ? NumberType
                       : t == QLatin1String("s")              ? SharedType
                       : t == QLatin1String("inlineStr")      ? InlineType
                       : t == QLatin1String("str")            ? FormulaTextType
                       : t == QLatin1String("b")              ? BooleanType
                       : t == QLatin1String("e")              ? ErrorType
                       : t == QLatin1String("d")              ? DateType
                                                              : NumberType;
                const QStringRef s = attributes.value(QLatin1String("s"));
                // Text that is no number gives style 0, as a missing attribute does.
                style = s.isEmpty() ? 0 : s.toInt();
                cellDepth = depth;
                // The buffers serve all cells in turn and are only appended to, so each cell has
                // to start with them empty.
                value.resize(0);
                formula.resize(0);
                inlineText.resize(0);
                hasValue = hasFormula = inInline = inRun = false;
            } else if (inData && name == QLatin1String("row")) {
                const QStringRef r = reader.attributes().value(QLatin1String("r"));
                if (r.isEmpty()) {
                    ++row;
                } else {
                    bool ok = false;
                    const int number = r.toInt(&ok);
                    if (!ok || number < 1 || number > Xlsx::maxRows)
                        return Damaged;
                    // The file counts rows from 1, the table from 0: r="3" gives row 2.
                    row = number - 1;
                }
                column = -1;
            } else if (name == QLatin1String("sheetData")) {
                inData = true;
                dataDepth = depth;
            } else if (name == QLatin1String("dimension")) {
                int r = -1, c = -1;
                // A dimension that cannot be parsed is ignored, not taken as damage, since the
                // cells give the extent too.
                if (rangeEnd(reader.attributes().value(QLatin1String("ref")), &r, &c)) {
                    dimensionRow = r;
                    dimensionColumn = c;
                }
            }
            break;
        }
        case QXmlStreamReader::DTD:
            return TooLarge;  // what the walk of the markup refuses, as the reader read it
        case QXmlStreamReader::Characters:
            switch (collect) {
            case Value:
                // The reader may deliver one text in several pieces, hence appending.
                value += reader.text();
                break;
            case Formula:
                formula += reader.text();
                break;
            case InlineText:
                inlineText += reader.text();
                break;
            case None:
                break;
            }
            // A value in pieces between comments is no longer than one text.
            if (value.size() + formula.size() + inlineText.size() > ReadBounds::maxCharacters)
                return TooLarge;
            break;
        case QXmlStreamReader::EndElement:
            // As markup inside a value is refused, this depth can only be the end of the
            // collecting element itself. With nothing collected collectDepth is -1, which matches
            // no element.
            if (depth == collectDepth) {
                collect = None;
                collectDepth = -1;
            }
            if (cellDepth >= 0 && depth == cellDepth + 1)
                inInline = false;
            if (cellDepth >= 0 && depth == cellDepth + 2)
                inRun = false;
            if (depth == cellDepth) {
                cellDepth = -1;
                Cell c;
                bool stored = true;
                if (type == InlineType) {
                    c.kind = Cell::OwnText;
                    c.text = ownText(XmlTree::unescapeSpreadsheetText(inlineText));
                } else if (!hasValue) {
                    // A formula without a stored result is shown as its text, such as
                    // "=SUM(A1:A3)". When there is a value it wins and the formula is dropped;
                    // with neither the cell is not stored.
                    stored = hasFormula;
                    if (hasFormula) {
                        c.kind = Cell::OwnText;
                        c.text = ownText(QLatin1Char('=') + formula);
                    }
                } else {
                    switch (type) {
                    case SharedType: {
                        bool ok = false;
                        const int index = value.toInt(&ok);
                        // Checked here so that cell() and the length lookup below can use the
                        // index as it is.
                        stored = ok && strings && index >= 0 && index < strings->count();
                        c.kind = Cell::SharedText;
                        c.text = index;
                        break;
                    }
                    case FormulaTextType:
                        c.kind = Cell::OwnText;
                        c.text = ownText(XmlTree::unescapeSpreadsheetText(value));
                        break;
                    case BooleanType: {
                        c.kind = Cell::Boolean;
                        const QString v = value.trimmed();
                        c.number = v == QLatin1String("1") || v == QLatin1String("true") ? 1 : 0;
                        break;
                    }
                    case ErrorType:
                        stored = false;  // an error has no value
                        break;
                    case DateType:
                        stored = QDateTime::fromString(value, Qt::ISODate).isValid();
                        if (stored) {
                            c.kind = Cell::DateText;
                            c.text = ownText(value);
                        }
                        break;
                    case NumberType:
                    case InlineType: {
                        bool ok = false;
                        c.number = value.toDouble(&ok);
                        stored = ok;
                        // A style beyond the cell formats falls back to PlainNumber.
                        c.format = quint8(xfKinds.value(style, PlainNumber));
                        break;
                    }
                    }
                }
                if (stored) {
                    // A shared string counts once for each cell showing it, though it is kept
                    // once: 1,000 characters shown by 5,000 cells count 5,000,000. Numbers,
                    // booleans and dates add nothing.
                    shown += c.kind == Cell::SharedText ? strings->length(c.text)
                             : c.kind == Cell::OwnText  ? ownTexts.length(c.text)
                                                        : 0;
                    // The budget is charged with the growth alone: with 500 own characters before
                    // the cell and 512 after it, 12 are taken.
                    if (cellsRead + sheet.cells.size() >= ReadBounds::maxCells
                        || !budget.takeCharacters(ownTexts.characters() - ownCharacters)
                        || shown > ReadBounds::maxCellCharacters)
                        return TooLarge;
                    ownCharacters = ownTexts.characters();
                    sheet.cells.add(row, column, c);
                }
                // Cells that were not stored count as well, so an empty but formatted cell or an
                // error still extends the sheet.
                usedRow = std::max(usedRow, row);
                usedColumn = std::max(usedColumn, column);
            }
            if (inData && depth == dataDepth)
                inData = false;
            // Lowered last, because the checks above compare with the depth that the element had
            // at its start.
            --depth;
            break;
        default:
            break;
        }
    }
    // A parse error ends the loop like the end of the document does, so only this check tells
    // truncated XML from a complete sheet.
    if (reader.hasError())
        return Damaged;
    sheet.cells.finish();
    sheet.lastRow = std::max(dimensionRow, usedRow);
    sheet.lastColumn = std::max(dimensionColumn, usedColumn);
    // Carried over to the next sheet only on success; a failed sheet's cells are discarded and
    // show nothing.
    shownCharacters = shown;
    return Indexed;
}
