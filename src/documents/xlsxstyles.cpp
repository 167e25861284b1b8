/*
 * Turns cell formats into indexes of xf records in the styles tree of a workbook, reusing a record
 * whose XML is identical. xfIndex() builds a font, a fill, a border, a number format and then the
 * xf that refers to them by number, while entryIndex() finds such an entry in its table or appends
 * it. The tables only point into the XML tree, which holds the data, and are filled when the first
 * format is asked for. Entries are appended and never moved, so an index once handed out stays
 * valid. write() refreshes the count attributes before the tree goes out.
 */
#include "xlsxstyles.h"

#include "xmltree.h"

#include <QXmlStreamWriter>

// Has to compare every field: known relies on it to decide that an index worked out earlier fits
// this format too.
bool XlsxFormat::operator==(const XlsxFormat& o) const
{
    return bold == o.bold && fontSize == o.fontSize && fontColor == o.fontColor && background == o.background
           && border == o.border && horizontal == o.horizontal && vertical == o.vertical && wrap == o.wrap
           && numberFormat == o.numberFormat;
}

// Must stay in step with operator==: formats that compare equal have to give the same hash, or the
// lookup in known misses them.
uint qHash(const XlsxFormat& f, uint seed)
{
    uint h = ::qHash(f.numberFormat, seed);
    h = h * 31 + ::qHash(f.fontSize);
    h = h * 31 + (f.fontColor.isValid() ? f.fontColor.rgba() : 1u);
    h = h * 31 + (f.background.isValid() ? f.background.rgba() : 1u);
    // The small fields get bits of their own: bold bit 0, border 1 and 2, horizontal 3 and 4,
    // vertical 5 and 6, wrap 7. Bold with a thin border and left alignment gives 1 + 2 + 8 = 11.
    // An enum that grew past four values would run into its neighbour's bits.
    h = h * 31 + (uint(f.bold) | uint(f.border) << 1 | uint(f.horizontal) << 3 | uint(f.vertical) << 5
                  | uint(f.wrap) << 7);
    return h;
}

// One container of the styles tree with a lookup over its entries. The node and the count mean
// something only after indexTables() has run; until then the names alone are set.
struct XlsxStyles::Table
{
    QString name;       // local name of the container
    QString entryName;  // local name of its entries
    // Points into the tree and is not owned; null while the container does not exist.
    XmlNode* node = nullptr;
    std::map<QString, int> index;  // entries by their XML
    // Counts duplicates as well, so it can exceed the size of the index; it is also the index the
    // next appended entry gets.
    int count = 0;
};

namespace {

// The order in which the schema wants the children of styleSheet. It goes to ensureChild()
// whenever a container has to be created.
const QStringList& styleOrder()
{
    static const QStringList order = {
        QStringLiteral("numFmts"), QStringLiteral("fonts"), QStringLiteral("fills"), QStringLiteral("borders"),
        QStringLiteral("cellStyleXfs"), QStringLiteral("cellXfs"), QStringLiteral("cellStyles"),
        QStringLiteral("dxfs"), QStringLiteral("tableStyles"), QStringLiteral("colors"), QStringLiteral("extLst")};
    return order;
}

// Serialises the node, so two entries share a key only if names, attributes and children come out
// in the same order. The code that builds entries must therefore keep its order fixed.
QString entryKey(const XmlNode& node)
{
    QString key;
    QXmlStreamWriter writer(&key);
    XmlTree::writeNode(node, writer);
    return key;
}

// The alpha is always written as FF and the colour's own alpha is dropped: name() gives "#ff8000",
// which becomes "FFFF8000".
QString argb(const QColor& color)
{
    return QStringLiteral("FF") + color.name().mid(1).toUpper();
}

// Built-in number formats that the workbook need not declare.
int builtinNumberFormat(const QString& code)
{
    if (code.isEmpty() || code == QLatin1String("General"))
        return 0;
    if (code == QLatin1String("0"))
        return 1;
    if (code == QLatin1String("0.00"))
        return 2;
    // Ids start at 0, so -1 is free to mean that the code has to be looked up or declared.
    return -1;
}

} // namespace

// The first font, fill, border and xf are the defaults that index 0 stands for. The second fill is
// there because spreadsheet programs reserve the first two.
QByteArray XlsxStyles::skeleton()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>");
}

XlsxStyles::XlsxStyles(std::unique_ptr<XmlTree> xmlTree)
    : tree(std::move(xmlTree)), fonts(std::make_unique<Table>()), fills(std::make_unique<Table>()),
      borders(std::make_unique<Table>()), cellXfs(std::make_unique<Table>())
{
    if (!tree || !tree->root) {
        tree = std::make_unique<XmlTree>();
        tree->parse(skeleton());
    }
    fonts->name = QStringLiteral("fonts");
    fonts->entryName = QStringLiteral("font");
    fills->name = QStringLiteral("fills");
    fills->entryName = QStringLiteral("fill");
    borders->name = QStringLiteral("borders");
    borders->entryName = QStringLiteral("border");
    cellXfs->name = QStringLiteral("cellXfs");
    cellXfs->entryName = QStringLiteral("xf");
    if (const XmlNode* numFmts = tree->root->child(QStringLiteral("numFmts"))) {
        for (const XmlNode* numFmt : numFmts->childElements(QStringLiteral("numFmt"))) {
            // Both maps are filled from the file so that its codes are reused. New ids start above
            // the highest one found and never below the initial 164: a file with 164 and 170
            // continues at 171.
            const int id = numFmt->attribute(QStringLiteral("numFmtId")).toInt();
            const QString code = numFmt->attribute(QStringLiteral("formatCode"));
            numberFormats[code] = id;
            numberFormatCodes[id] = code;
            nextNumberFormat = std::max(nextNumberFormat, id + 1);
        }
    }
}

XlsxStyles::~XlsxStyles() = default;

// The tables' entries by their XML, for the first format added: a workbook
// that is only read never needs them, and a table may have a million.
void XlsxStyles::indexTables()
{
    if (indexed)
        return;
    // Set once and for all: from here on entryIndex() keeps the tables current, and a second pass
    // would be wasted work.
    indexed = true;
    XmlNode* root = tree->root.get();
    for (Table* table : {fonts.get(), fills.get(), borders.get(), cellXfs.get()}) {
        table->node = root->child(table->name);
        table->index.clear();
        table->count = 0;
        if (!table->node)
            continue;
        for (const XmlNode* entry : table->node->childElements(table->entryName)) {
            // emplace() keeps the first of several identical entries, but the count moves on for
            // each of them, because an index is a position in the file.
            table->index.emplace(entryKey(*entry), table->count);
            ++table->count;
        }
    }
}

// In one pass: a workbook may have hundreds of thousands.
QVector<int> XlsxStyles::cellNumberFormats() const
{
    QVector<int> ids;
    const XmlNode* node = tree->root->child(cellXfs->name);
    if (!node)
        return ids;
    // One id per xf, whatever it holds, so that the position in the result equals the style index
    // of a cell. An id that does not parse is listed as 0.
    for (const XmlNode* xf : node->childElements(QStringLiteral("xf")))
        ids << xf->attribute(QStringLiteral("numFmtId")).toInt();
    return ids;
}

// Needs indexTables() to have run, otherwise entries of the file would be missed and the count
// would be wrong. Takes ownership of the entry and discards it when an equal one exists.
int XlsxStyles::entryIndex(Table& table, std::unique_ptr<XmlNode> entry)
{
    // The key is taken before the entry is moved into the tree.
    const QString key = entryKey(*entry);
    const auto found = table.index.find(key);
    if (found != table.index.end())
        return found->second;
    if (!table.node)
        table.node = tree->root->ensureChild(table.name, styleOrder());
    table.node->appendChild(std::move(entry));
    table.index.emplace(key, table.count);
    modified = true;
    // Returns the old count, the position of the entry just appended, and then steps past it.
    return table.count++;
}

// Tries the built-in codes, then the codes already declared, and only then declares a new numFmt
// under the next free id.
int XlsxStyles::numberFormatId(const QString& code)
{
    const int builtin = builtinNumberFormat(code);
    if (builtin >= 0)
        return builtin;
    const auto found = numberFormats.find(code);
    if (found != numberFormats.end())
        return found->second;
    const int id = nextNumberFormat++;
    XmlNode* numFmts = tree->root->ensureChild(QStringLiteral("numFmts"), styleOrder());
    XmlNode* numFmt = numFmts->appendElement(QStringLiteral("numFmt"));
    numFmt->setAttribute(QStringLiteral("numFmtId"), QString::number(id));
    numFmt->setAttribute(QStringLiteral("formatCode"), code);
    numberFormats[code] = id;
    numberFormatCodes[id] = code;
    modified = true;
    return id;
}

// Formats seen before are answered from known without building any XML. For others the parts come
// first and the xf last, since it holds their indexes.
int XlsxStyles::xfIndex(const XlsxFormat& format)
{
    const auto cached = known.constFind(format);
    if (cached != known.constEnd())
        return cached.value();
    indexTables();

    // New elements take the prefix of the root, so that they belong to its namespace and can match
    // entries of the file.
    const QString prefix = tree->root->prefix();
    auto element = [&prefix](const QString& local) {
        return std::make_unique<XmlNode>(XmlNode::Element, prefix + local);
    };
    auto valueChild = [&prefix](XmlNode& parent, const QString& local, const QString& attribute,
                                const QString& value) {
        XmlNode* c = parent.appendChild(std::make_unique<XmlNode>(XmlNode::Element, prefix + local));
        c->setAttribute(attribute, value);
    };

    auto font = element(QStringLiteral("font"));
    if (format.bold)
        font->appendElement(QStringLiteral("b"));
    // Size 11 is written as "11", just as in the skeleton, so the default font is found there and
    // not added again.
    valueChild(*font, QStringLiteral("sz"), QStringLiteral("val"), QString::number(format.fontSize, 'g', 15));
    if (format.fontColor.isValid())
        valueChild(*font, QStringLiteral("color"), QStringLiteral("rgb"), argb(format.fontColor));
    valueChild(*font, QStringLiteral("name"), QStringLiteral("val"), QStringLiteral("Calibri"));
    valueChild(*font, QStringLiteral("family"), QStringLiteral("val"), QStringLiteral("2"));
    const int fontId = entryIndex(*fonts, std::move(font));

    auto fill = element(QStringLiteral("fill"));
    XmlNode* pattern = fill->appendElement(QStringLiteral("patternFill"));
    if (format.background.isValid()) {
        pattern->setAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
        // In a solid pattern the visible colour is the foreground one, so the background of the
        // format goes into fgColor.
        valueChild(*pattern, QStringLiteral("fgColor"), QStringLiteral("rgb"), argb(format.background));
        valueChild(*pattern, QStringLiteral("bgColor"), QStringLiteral("indexed"), QStringLiteral("64"));
    } else {
        pattern->setAttribute(QStringLiteral("patternType"), QStringLiteral("none"));
    }
    const int fillId = entryIndex(*fills, std::move(fill));

    auto border = element(QStringLiteral("border"));
    // The sides and the empty diagonal follow the order of the skeleton's border, which lets a
    // format without borders match it.
    for (const char* side : {"left", "right", "top", "bottom"}) {
        XmlNode* line = border->appendElement(QLatin1String(side));
        if (format.border != XlsxFormat::NoBorder) {
            line->setAttribute(QStringLiteral("style"), format.border == XlsxFormat::Thin ? QStringLiteral("thin")
                                                                                         : QStringLiteral("medium"));
            valueChild(*line, QStringLiteral("color"), QStringLiteral("indexed"), QStringLiteral("64"));
        }
    }
    border->appendElement(QStringLiteral("diagonal"));
    const int borderId = entryIndex(*borders, std::move(border));

    const int numFmtId = numberFormatId(format.numberFormat);

    auto xf = element(QStringLiteral("xf"));
    xf->setAttribute(QStringLiteral("numFmtId"), QString::number(numFmtId));
    xf->setAttribute(QStringLiteral("fontId"), QString::number(fontId));
    xf->setAttribute(QStringLiteral("fillId"), QString::number(fillId));
    xf->setAttribute(QStringLiteral("borderId"), QString::number(borderId));
    xf->setAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
    const QString one = QStringLiteral("1");
    // The apply flags are set only for parts that differ from entry 0, so a default format gives a
    // bare xf like the skeleton's.
    if (numFmtId != 0)
        xf->setAttribute(QStringLiteral("applyNumberFormat"), one);
    if (fontId != 0)
        xf->setAttribute(QStringLiteral("applyFont"), one);
    if (fillId != 0)
        xf->setAttribute(QStringLiteral("applyFill"), one);
    if (borderId != 0)
        xf->setAttribute(QStringLiteral("applyBorder"), one);
    if (format.horizontal != XlsxFormat::HorizontalGeneral || format.vertical != XlsxFormat::VerticalDefault
        || format.wrap) {
        xf->setAttribute(QStringLiteral("applyAlignment"), one);
        XmlNode* alignment = xf->appendElement(QStringLiteral("alignment"));
        // Indexed by the enum values, so the order must match the enums in the header. The first
        // name of each is a placeholder that the conditions below keep from being written.
        static const char* const horizontal[] = {"general", "left", "center", "right"};
        static const char* const vertical[] = {"", "top", "center", "bottom"};
        if (format.horizontal != XlsxFormat::HorizontalGeneral)
            alignment->setAttribute(QStringLiteral("horizontal"), QLatin1String(horizontal[format.horizontal]));
        if (format.vertical != XlsxFormat::VerticalDefault)
            alignment->setAttribute(QStringLiteral("vertical"), QLatin1String(vertical[format.vertical]));
        if (format.wrap)
            alignment->setAttribute(QStringLiteral("wrapText"), one);
    }
    const int index = entryIndex(*cellXfs, std::move(xf));
    // Formats that differ only in something the XML does not carry, such as the alpha of a colour,
    // get separate entries here but the same index.
    known.insert(format, index);
    return index;
}

bool XlsxStyles::write(QIODevice* device) const
{
    XmlNode* root = tree->root.get();
    for (const Table* table : {fonts.get(), fills.get(), borders.get(), cellXfs.get()}) {
        // Without indexing nothing was appended to these tables and their counts here are still 0,
        // so the file's own count attributes are left alone.
        if (indexed && table->node)
            table->node->setAttribute(QStringLiteral("count"), QString::number(table->count));
    }
    if (XmlNode* numFmts = root->child(QStringLiteral("numFmts")))
        numFmts->setAttribute(QStringLiteral("count"),
                              QString::number(numFmts->childElements(QStringLiteral("numFmt")).size()));
    return tree->write(device);
}
