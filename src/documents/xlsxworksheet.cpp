/*
 * Holds the cells of one worksheet in ordered maps of rows and columns, while the rest of the
 * sheet stays in an XML tree. The constructor calls takeCells(), which moves the cells out of the
 * tree; the setters then change the maps, and merges and column widths go straight into the tree.
 * A cell read from the file keeps its XML node and is written back from it until a setter replaces
 * its content. write() puts page setup and dimension into the tree and streams it, with
 * writeCells() supplying the content of sheetData from the maps. Rows and columns count from 0 in
 * the code and from 1 in the file.
 */
#include "xlsxworksheet.h"

#include "xlsxsharedstrings.h"
#include "xmltree.h"

#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

// ---- cell references ------------------------------------------------------------

QString Xlsx::columnName(int column)
{
    // Base 26 with digits from 1 to 26 and no zero, hence the c - 1 in both steps. Column 27
    // starts as c = 28: 27 % 26 = 1 gives B, then c = 27 / 26 = 1 gives A, so the name is "AB".
    // Letters come out last first and are prepended.
    QString name;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(ushort('A' + (c - 1) % 26)));
    return name;
}

QString Xlsx::cellReference(int row, int column)
{
    return columnName(column) + QString::number(row + 1);
}

bool Xlsx::parseCellReference(const QString& reference, int* row, int* column)
{
    return parseCellReference(QStringRef(&reference), row, column);
}

// Accepts one cell in either letter case, with or without the dollar signs; a range such as
// "A1:B2" fails at the colon. The outputs are set only on success, and either pointer may be null.
// "$AB$5" gives c = 1 * 26 + 2 = 28 and r = 5, so column 27 and row 4.
bool Xlsx::parseCellReference(const QStringRef& reference, int* row, int* column)
{
    int i = 0;
    const int n = reference.size();
    if (i < n && reference[i] == QLatin1Char('$'))
        ++i;
    qint64 c = 0;
    int letters = 0;
    for (; i < n; ++i) {
        const ushort u = reference[i].toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        c = c * 26 + (u - 'A' + 1);
        // Capping the letters at three, and the digits below at seven, ends a long text early and
        // keeps the sums far from overflow.
        if (++letters > 3)
            return false;
    }
    if (letters == 0)
        return false;
    if (i < n && reference[i] == QLatin1Char('$'))
        ++i;
    qint64 r = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const ushort u = reference[i].unicode();
        if (u < '0' || u > '9')
            return false;
        r = r * 10 + (u - '0');
        if (++digits > 7)
            return false;
    }
    // Row 0 does not exist in a reference, so it is refused here before r - 1 could turn it into
    // -1.
    if (digits == 0 || r < 1 || r > maxRows || c > maxColumns)
        return false;
    if (row)
        *row = int(r - 1);
    if (column)
        *column = int(c - 1);
    return true;
}

// ---- worksheet ----------------------------------------------------------------

const QStringList& XlsxWorksheet::elementOrder()
{
    // The order the schema wants for the children of worksheet. It goes to ensureChild() whenever
    // an element has to be created.
    static const QStringList order = {
        QStringLiteral("sheetPr"), QStringLiteral("dimension"), QStringLiteral("sheetViews"),
        QStringLiteral("sheetFormatPr"), QStringLiteral("cols"), QStringLiteral("sheetData"),
        QStringLiteral("sheetCalcPr"), QStringLiteral("sheetProtection"), QStringLiteral("protectedRanges"),
        QStringLiteral("scenarios"), QStringLiteral("autoFilter"), QStringLiteral("sortState"),
        QStringLiteral("dataConsolidate"), QStringLiteral("customSheetViews"), QStringLiteral("mergeCells"),
        QStringLiteral("phoneticPr"), QStringLiteral("conditionalFormatting"), QStringLiteral("dataValidations"),
        QStringLiteral("hyperlinks"), QStringLiteral("printOptions"), QStringLiteral("pageMargins"),
        QStringLiteral("pageSetup"), QStringLiteral("headerFooter"), QStringLiteral("rowBreaks"),
        QStringLiteral("colBreaks"), QStringLiteral("customProperties"), QStringLiteral("cellWatches"),
        QStringLiteral("ignoredErrors"), QStringLiteral("smartTags"), QStringLiteral("drawing"),
        QStringLiteral("legacyDrawing"), QStringLiteral("legacyDrawingHF"), QStringLiteral("drawingHF"),
        QStringLiteral("picture"), QStringLiteral("oleObjects"), QStringLiteral("controls"),
        QStringLiteral("webPublishItems"), QStringLiteral("tableParts"), QStringLiteral("extLst")};
    return order;
}

QByteArray XlsxWorksheet::skeleton()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>"
        "<sheetFormatPr defaultRowHeight=\"15\"/><sheetData/></worksheet>");
}

// Takes over the tree, but not the shared strings, which must outlive the sheet. Without shared
// strings, new texts are stored inline.
XlsxWorksheet::XlsxWorksheet(std::unique_ptr<XmlTree> xmlTree, XlsxSharedStrings* sharedStrings)
    : tree(std::move(xmlTree)), strings(sharedStrings)
{
    if (!tree || !tree->root) {
        tree = std::make_unique<XmlTree>();
        tree->parse(skeleton());
        // A sheet made from the skeleton counts as modified from the start, even if no setter is
        // ever called.
        modified = true;
    }
    // Points into the tree, so it holds only as long as this tree is kept.
    root = tree->root.get();
    takeCells();
}

XlsxWorksheet::~XlsxWorksheet() = default;

// Moves the cells from the tree into rows, decoding each one but keeping its node. Afterwards
// sheetData is an empty shell that marks where writeCells() has to write.
void XlsxWorksheet::takeCells()
{
    XmlNode* sheetData = root->ensureChild(QStringLiteral("sheetData"), elementOrder());
    int rowNumber = -1;
    for (XmlNode* rowNode : sheetData->childElements(QStringLiteral("row"))) {
        bool ok = false;
        const int r = rowNode->attribute(QStringLiteral("r")).toInt(&ok);
        // A row without a usable number follows the one before it: after r="3" (index 2) comes
        // index 3. The first such row gets index 0.
        rowNumber = ok && r >= 1 ? r - 1 : rowNumber + 1;
        Row& row = rows[rowNumber];
        for (const XmlAttribute& a : rowNode->attributes) {
            // The row number is written afresh from the map key, and spans would go stale once
            // cells are added, so neither is kept.
            if (a.name != QLatin1String("r") && a.name != QLatin1String("spans"))
                row.attributes.append(a);
        }
        int columnNumber = -1;
        while (XmlNode* c = rowNode->child(QStringLiteral("c"))) {
            std::unique_ptr<XmlNode> node = rowNode->takeChild(c);
            int cr = 0;
            int cc = 0;
            // Only the column of the reference counts; the row is the one the cell was found in. A
            // cell without a valid reference goes to the right of its predecessor.
            if (Xlsx::parseCellReference(node->attribute(QStringLiteral("r")), &cr, &cc))
                columnNumber = cc;
            else
                ++columnNumber;
            Cell& cell = row.cells[columnNumber];
            bool styled = false;
            const int s = node->attribute(QStringLiteral("s")).toInt(&styled);
            // -1 stands for no style, which differs from an explicit style 0.
            cell.style = styled ? s : -1;
            const QString t = node->attribute(QStringLiteral("t"));
            const XmlNode* v = node->child(QStringLiteral("v"));
            const QString value = v ? v->innerText() : QString();
            if (const XmlNode* f = node->child(QStringLiteral("f")))
                cell.formula = f->innerText();
            // The t attribute decides how the value is to be read. A cell without a type handled
            // here is a number if it has a value and blank if not.
            if (t == QLatin1String("s")) {
                cell.type = Cell::SharedString;
                cell.sharedIndex = value.toInt();
            } else if (t == QLatin1String("b")) {
                cell.type = Cell::Boolean;
                cell.number = value.toDouble();
            } else if (t == QLatin1String("e")) {
                cell.type = Cell::Error;
                cell.text = value;
            } else if (t == QLatin1String("str")) {
                cell.type = Cell::FormulaText;
                cell.text = XmlTree::unescapeSpreadsheetText(value);
            } else if (t == QLatin1String("inlineStr")) {
                cell.type = Cell::InlineString;
                const XmlNode* is = node->child(QStringLiteral("is"));
                cell.text = is ? XmlTree::unescapeSpreadsheetText(is->innerText()) : QString();
            } else if (v) {
                cell.type = Cell::Number;
                cell.number = value.toDouble();
            } else {
                cell.type = Cell::Blank;
            }
            // Kept for writing the cell back as it was, including whatever the fields above do not
            // hold.
            cell.original = std::move(node);
        }
    }
    // The cells now live in rows alone.
    sheetData->children.clear();
}

// Looks up with find(), so asking for an absent cell gives null and creates neither row nor cell.
const XlsxWorksheet::Cell* XlsxWorksheet::cell(int row, int column) const
{
    const auto r = rows.find(row);
    if (r == rows.end())
        return nullptr;
    const auto c = r->second.cells.find(column);
    return c == r->second.cells.end() ? nullptr : &c->second;
}

// A formula wins over its stored result and is returned with "=" in front. A formula element
// without text falls through to the stored value. An absent or blank cell gives an invalid
// QVariant, unlike an empty text.
QVariant XlsxWorksheet::read(int row, int column) const
{
    const Cell* c = cell(row, column);
    if (!c)
        return QVariant();
    if (!c->formula.isEmpty())
        return QVariant(QLatin1Char('=') + c->formula);
    switch (c->type) {
    case Cell::Number:
        return c->number;
    case Cell::SharedString:
        return strings ? strings->text(c->sharedIndex) : QString();
    case Cell::InlineString:
    case Cell::Error:
    case Cell::FormulaText:
        return c->text;
    case Cell::Boolean:
        return c->number != 0;
    case Cell::Blank:
        break;
    }
    return QVariant();
}

// Gets the cell ready for new content, creating it if needed. A negative style keeps the one the
// cell has. The type is not touched, so the caller must set it.
XlsxWorksheet::Cell* XlsxWorksheet::makeCell(int row, int column, int style)
{
    modified = true;
    Cell& c = rows[row].cells[column];
    if (style >= 0)
        c.style = style;
    // Without this, writeCells() would write the old XML node and ignore the new content.
    c.original.reset();
    c.formula.clear();
    c.text.clear();
    c.sharedIndex = -1;
    c.number = 0;
    return &c;
}

void XlsxWorksheet::setNumber(int row, int column, double value, int style)
{
    Cell* c = makeCell(row, column, style);
    c->type = Cell::Number;
    c->number = value;
}

void XlsxWorksheet::setString(int row, int column, const QString& text, int style)
{
    Cell* c = makeCell(row, column, style);
    c->type = Cell::SharedString;
    // Equal plain texts come back with the same index, so cells share one entry. The index is only
    // a number: it makes sense together with this very table.
    c->sharedIndex = strings ? strings->add(text) : -1;
    if (!strings) {
        c->type = Cell::InlineString;
        c->text = text;
    }
}

// The formula is passed without the "=", which read() puts in front. The type is Number because
// writeCells() then writes the formula alone, with no result.
void XlsxWorksheet::setFormula(int row, int column, const QString& formula, int style)
{
    Cell* c = makeCell(row, column, style);
    c->type = Cell::Number;
    c->formula = formula;
    newFormulas = true;
}

void XlsxWorksheet::setBoolean(int row, int column, bool value, int style)
{
    Cell* c = makeCell(row, column, style);
    c->type = Cell::Boolean;
    c->number = value ? 1 : 0;
}

void XlsxWorksheet::setError(int row, int column, const QString& error, int style)
{
    Cell* c = makeCell(row, column, style);
    c->type = Cell::Error;
    c->text = error;
}

void XlsxWorksheet::setBlank(int row, int column, int style)
{
    Cell* c = makeCell(row, column, style);
    c->type = Cell::Blank;
}

// Changes the style and leaves value and formula alone. A position without a cell gets one.
void XlsxWorksheet::setStyle(int row, int column, int style)
{
    modified = true;
    Cell& c = rows[row].cells[column];
    c.style = style;
    // A cell still written from its node would lose the new style unless the node is changed as
    // well.
    if (c.original) {
        if (style >= 0)
            c.original->setAttribute(QStringLiteral("s"), QString::number(style));
        else
            c.original->removeAttribute(QStringLiteral("s"));
    }
}

// Goes into the attributes of the row, next to those read from the file; cells the row already has
// keep their own styles. The customFormat flag is what makes the row's style count.
void XlsxWorksheet::setRowStyle(int row, int style)
{
    modified = true;
    QVector<XmlAttribute>& attributes = rows[row].attributes;
    XmlNode::setAttribute(attributes, QStringLiteral("s"), QString::number(style));
    XmlNode::setAttribute(attributes, QStringLiteral("customFormat"), QStringLiteral("1"));
}

// Rows that carry only attributes are passed over: with a style on row 0 and the first cell in row
// 4 the answer is 4. A sheet without cells gives -1.
int XlsxWorksheet::firstRow() const
{
    for (const auto& r : rows) {
        if (!r.second.cells.empty())
            return r.first;
    }
    return -1;
}

int XlsxWorksheet::lastRow() const
{
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
        if (!r->second.cells.empty())
            return r->first;
    }
    return -1;
}

// Each row is ordered, so its first key is its leftmost column and one look per row is enough. The
// result stays -1 while no cell was found.
int XlsxWorksheet::firstColumn() const
{
    int first = -1;
    for (const auto& r : rows) {
        if (!r.second.cells.empty() && (first < 0 || r.second.cells.begin()->first < first))
            first = r.second.cells.begin()->first;
    }
    return first;
}

int XlsxWorksheet::lastColumn() const
{
    int last = -1;
    for (const auto& r : rows) {
        if (!r.second.cells.empty())
            last = std::max(last, r.second.cells.rbegin()->first);
    }
    return last;
}

// Both corners belong to the merged area: rows 0 to 1 and columns 0 to 2 give "A1:C2". The count
// is taken from the elements present, so merges from the file are included.
void XlsxWorksheet::addMerge(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    modified = true;
    XmlNode* mergeCells = root->ensureChild(QStringLiteral("mergeCells"), elementOrder());
    XmlNode* merge = mergeCells->appendElement(QStringLiteral("mergeCell"));
    merge->setAttribute(QStringLiteral("ref"), Xlsx::cellReference(firstRow, firstColumn) + QLatin1Char(':')
                                                   + Xlsx::cellReference(lastRow, lastColumn));
    mergeCells->setAttribute(QStringLiteral("count"),
                             QString::number(mergeCells->childElements(QStringLiteral("mergeCell")).size()));
}

QStringList XlsxWorksheet::merges() const
{
    QStringList refs;
    if (const XmlNode* mergeCells = root->child(QStringLiteral("mergeCells"))) {
        for (const XmlNode* m : mergeCells->childElements(QStringLiteral("mergeCell")))
            refs << m->attribute(QStringLiteral("ref"));
    }
    return refs;
}

// Both first and last are included. With columns 2 to 10 in the file and a call for 3 to 4, the
// old entry is cut to 2 to 3, a copy covers 6 to 10, and the new entry 4 to 5 goes between them.
void XlsxWorksheet::setColumnWidth(int first, int last, double width)
{
    modified = true;
    XmlNode* cols = root->ensureChild(QStringLiteral("cols"), elementOrder());
    const QString minName = QStringLiteral("min");
    const QString maxName = QStringLiteral("max");
    // Ranges that overlap first..last are cut so that they leave it out.
    for (XmlNode* col : cols->childElements(QStringLiteral("col"))) {
        const int lo = col->attribute(minName).toInt() - 1;
        const int hi = col->attribute(maxName).toInt() - 1;
        if (hi < first || lo > last)
            continue;
        const int index = cols->indexOf(col);
        // The copy has to be made before the entry is cut or removed, because it needs the old
        // upper end and the other attributes. Its min is last + 2: the column after last, counted
        // from 1.
        if (hi > last) {
            std::unique_ptr<XmlNode> after = col->clone();
            after->setAttribute(minName, QString::number(last + 2));
            cols->insertChild(index + 1, std::move(after));
        }
        if (lo < first)
            col->setAttribute(maxName, QString::number(first));
        else
            cols->removeChild(col);
    }
    // Goes in front of the first entry that lies beyond the range, or at the end if there is none,
    // which keeps the entries in ascending order.
    int position = int(cols->children.size());
    for (XmlNode* col : cols->childElements(QStringLiteral("col"))) {
        if (col->attribute(minName).toInt() - 1 > last) {
            position = cols->indexOf(col);
            break;
        }
    }
    auto col = std::make_unique<XmlNode>(XmlNode::Element, cols->prefix() + QStringLiteral("col"));
    col->setAttribute(minName, QString::number(first + 1));
    col->setAttribute(maxName, QString::number(last + 1));
    col->setAttribute(QStringLiteral("width"), QString::number(width, 'g', 17));
    col->setAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
    cols->insertChild(position, std::move(col));
}

// Only stored here; applyPageSetup() puts them into the tree. Mind the order of the array: left,
// top, right, bottom.
void XlsxWorksheet::setPageMargins(double left, double top, double right, double bottom)
{
    modified = true;
    margins[0] = left;
    margins[1] = top;
    margins[2] = right;
    margins[3] = bottom;
}

// Takes effect on writing. With paper 0 neither the size nor the orientation is written.
void XlsxWorksheet::setPageSetup(int paper, bool portraitOrientation)
{
    modified = true;
    paperSize = paper;
    portrait = portraitOrientation;
}

void XlsxWorksheet::applyPageSetup()
{
    // Four zero margins count as not set and leave the file's own pageMargins as they are. One
    // margin other than zero is enough to have all four written.
    const bool anyMargin = std::any_of(std::begin(margins), std::end(margins),
                                       [](double m) { return std::abs(m) > 1e-12; });
    if (anyMargin) {
        XmlNode* node = root->ensureChild(QStringLiteral("pageMargins"), elementOrder());
        // Replaced as a whole, with all six attributes given below.
        node->attributes.clear();
        const auto inches = [](double value) { return QString::asprintf("%4.3f", value); };
        node->setAttribute(QStringLiteral("left"), inches(margins[0]));
        node->setAttribute(QStringLiteral("right"), inches(margins[2]));
        node->setAttribute(QStringLiteral("top"), inches(margins[1]));
        node->setAttribute(QStringLiteral("bottom"), inches(margins[3]));
        node->setAttribute(QStringLiteral("header"), QStringLiteral("0.0"));
        node->setAttribute(QStringLiteral("footer"), QStringLiteral("0.0"));
    }
    if (paperSize != 0) {
        XmlNode* node = root->ensureChild(QStringLiteral("pageSetup"), elementOrder());
        // The other attributes of an existing pageSetup are kept, as only these two are set.
        node->setAttribute(QStringLiteral("paperSize"), QString::asprintf("%d", paperSize));
        node->setAttribute(QStringLiteral("orientation"),
                           portrait ? QStringLiteral("portrait") : QStringLiteral("landscape"));
    }
}

// Streams rows and cells straight to the writer, without building nodes for them. Everything
// relies on the maps being ordered, since the format wants rows and cells ascending. Element names
// take the prefix of sheetData to stay in its namespace.
void XlsxWorksheet::writeCells(const XmlNode& sheetData, QXmlStreamWriter& writer) const
{
    const QString prefix = sheetData.prefix();
    const QString rowName = prefix + QStringLiteral("row");
    const QString cellName = prefix + QStringLiteral("c");
    const QString valueName = prefix + QStringLiteral("v");
    const QString formulaName = prefix + QStringLiteral("f");
    const QString inlineName = prefix + QStringLiteral("is");
    const QString textName = prefix + QStringLiteral("t");
    const QString r = QStringLiteral("r");
    const QString s = QStringLiteral("s");
    const QString t = QStringLiteral("t");

    writer.writeStartElement(sheetData.name);
    for (const XmlAttribute& a : sheetData.attributes)
        writer.writeAttribute(a.name, a.value);
    for (const auto& [rowIndex, row] : rows) {
        // Leaves out rows that have neither cells nor attributes. A row with attributes only is
        // written as an empty element, which needs no end tag; hence the early continue further
        // down.
        if (row.cells.empty() && row.attributes.isEmpty())
            continue;
        if (row.cells.empty())
            writer.writeEmptyElement(rowName);
        else
            writer.writeStartElement(rowName);
        const QString rowNumber = QString::number(rowIndex + 1);
        writer.writeAttribute(r, rowNumber);
        for (const XmlAttribute& a : row.attributes)
            writer.writeAttribute(a.name, a.value);
        if (row.cells.empty())
            continue;
        for (const auto& [columnIndex, cell] : row.cells) {
            // Unchanged cells go out as they were read; a style set later is already in the node.
            if (cell.original) {
                XmlTree::writeNode(*cell.original, writer);
                continue;
            }
            const bool empty = cell.type == Cell::Blank;
            if (empty)
                writer.writeEmptyElement(cellName);
            else
                writer.writeStartElement(cellName);
            // All attributes of the cell, including the type set in the cases below, must come
            // before its first child, because the writer takes no attributes after that.
            writer.writeAttribute(r, Xlsx::columnName(columnIndex) + rowNumber);
            if (cell.style >= 0)
                writer.writeAttribute(s, QString::number(cell.style));
            switch (cell.type) {
            case Cell::Blank:
                break;
            case Cell::Number:
                // A formula goes out without a value, so no made-up result gets into the file.
                if (!cell.formula.isEmpty())
                    writer.writeTextElement(formulaName, cell.formula);
                else
                    writer.writeTextElement(valueName, QString::number(cell.number, 'g', 17));
                break;
            case Cell::SharedString:
                writer.writeAttribute(t, QStringLiteral("s"));
                writer.writeTextElement(valueName, QString::number(cell.sharedIndex));
                break;
            case Cell::InlineString:
                writer.writeAttribute(t, QStringLiteral("inlineStr"));
                writer.writeStartElement(inlineName);
                XmlTree::writeSpreadsheetText(writer, textName, cell.text);
                writer.writeEndElement();
                break;
            case Cell::Boolean:
                writer.writeAttribute(t, QStringLiteral("b"));
                writer.writeTextElement(valueName, cell.number != 0 ? QStringLiteral("1") : QStringLiteral("0"));
                break;
            case Cell::Error:
                writer.writeAttribute(t, QStringLiteral("e"));
                writer.writeTextElement(valueName, cell.text);
                break;
            case Cell::FormulaText:
                writer.writeAttribute(t, QStringLiteral("str"));
                writer.writeTextElement(formulaName, cell.formula);
                XmlTree::writeSpreadsheetText(writer, valueName, cell.text);
                break;
            }
            if (!empty)
                writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Brings the tree up to date first and then writes it. Attributes are replaced rather than added
// to, so the sheet can be written more than once.
bool XlsxWorksheet::write(QIODevice* device)
{
    applyPageSetup();
    XmlNode* dimension = root->ensureChild(QStringLiteral("dimension"), elementOrder());
    const int top = firstRow();
    QString ref = QStringLiteral("A1");
    // The box around all cells; its corners need not hold a cell themselves. Cells at B5 and D2
    // give "B2:D5", a single cell gives just its own reference, and a sheet without cells keeps
    // "A1".
    if (top >= 0) {
        ref = Xlsx::cellReference(top, firstColumn());
        const QString last = Xlsx::cellReference(lastRow(), lastColumn());
        if (last != ref)
            ref += QLatin1Char(':') + last;
    }
    dimension->attributes.clear();
    dimension->setAttribute(QStringLiteral("ref"), ref);
    const XmlNode* sheetData = root->child(QStringLiteral("sheetData"));
    // The callback sees the nodes as the tree is written. It returns false to have a node written
    // as usual and true once it has written the node itself, which it does for sheetData alone.
    return tree->write(device, [this, sheetData](const XmlNode& node, QXmlStreamWriter& writer) {
        if (&node != sheetData)
            return false;
        writeCells(node, writer);
        return true;
    });
}
