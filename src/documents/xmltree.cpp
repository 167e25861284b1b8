/*
 * Reads an XML document into a tree of nodes and writes it back, keeping prefixes, attribute order
 * and CDATA sections as they were read. A parent owns its children; node pointers handed out are
 * borrowed and last only as long as the node does. Parsing charges nodes, attributes, characters
 * and bytes to a budget and leaves no tree when it runs out. Writing walks the tree recursively
 * and lets a hook take over single elements. The last functions handle the _xHHHH_ escapes by
 * which spreadsheets store characters that XML can't hold.
 */
#include "xmltree.h"

#include "readbounds.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>
#include <string_view>

XmlNode::XmlNode(Kind k, const QString& n, const QString& t) : kind(k), name(n), text(t) {}

// Takes the subtree apart in a loop with its own list instead of letting each child's destructor
// call the next, so the depth of a tree doesn't use up the call stack. Each node dies only after
// its children have moved to the list.
XmlNode::~XmlNode()
{
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children)
            pending.push_back(std::move(child));
        // The moved children have left null pointers behind. Without this the node's own
        // destructor would put them on its list and dereference them.
        node->children.clear();
    }
}

QString XmlNode::localName() const
{
    // "x:row" gives "row"; a name without a colon is local already.
    const int colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString XmlNode::prefix() const
{
    const int colon = name.indexOf(QLatin1Char(':'));
    // The colon stays on, "x:" for "x:row", so that a local name can be appended directly.
    return colon < 0 ? QString(QLatin1String("")) : name.left(colon + 1);
}

bool XmlNode::hasAttribute(const QString& attributeName) const
{
    for (const XmlAttribute& a : attributes) {
        if (a.name == attributeName)
            return true;
    }
    return false;
}

QString XmlNode::attribute(const QString& attributeName, const QString& fallback) const
{
    for (const XmlAttribute& a : attributes) {
        // Compares the full name with its prefix. An attribute that is present but empty returns
        // its empty value, not the fallback.
        if (a.name == attributeName)
            return a.value;
    }
    return fallback;
}

void XmlNode::setAttribute(const QString& attributeName, const QString& value)
{
    setAttribute(attributes, attributeName, value);
}

// Works on a bare list, for attributes kept apart from a node, as the worksheet's rows keep
// theirs. A known name keeps its position and a new one goes to the end, so the order read from
// the file survives.
void XmlNode::setAttribute(QVector<XmlAttribute>& attributes, const QString& attributeName, const QString& value)
{
    for (XmlAttribute& a : attributes) {
        if (a.name == attributeName) {
            a.value = value;
            return;
        }
    }
    attributes.append({attributeName, value});
}

void XmlNode::removeAttribute(const QString& attributeName)
{
    for (int i = 0; i < attributes.size(); ++i) {
        if (attributes[i].name == attributeName) {
            attributes.remove(i);
            return;
        }
    }
}

// Looks only at the declarations on this element, not at those of its ancestors. For xmlns:r the
// first six characters are cut off and a colon is added, giving "r:", the form prefix() has too. A
// null string means the namespace isn't declared here.
QString XmlNode::namespacePrefix(const QString& uri) const
{
    for (const XmlAttribute& a : attributes) {
        if (a.value != uri)
            continue;
        if (a.name == QLatin1String("xmlns"))
            return QStringLiteral("");
        if (a.name.startsWith(QLatin1String("xmlns:")))
            return a.name.mid(6) + QLatin1Char(':');
    }
    return QString();
}

// Finds the first direct child by local name, whatever its prefix; deeper descendants are not
// searched.
XmlNode* XmlNode::child(const QString& local) const
{
    for (const auto& c : children) {
        if (c->kind == Element && c->localName() == local)
            return c.get();
    }
    return nullptr;
}

QVector<XmlNode*> XmlNode::childElements(const QString& local) const
{
    QVector<XmlNode*> found;
    for (const auto& c : children) {
        // An empty name takes every child element; text and comments are left out either way.
        if (c->kind == Element && (local.isEmpty() || c->localName() == local))
            found.append(c.get());
    }
    return found;
}

int XmlNode::indexOf(const XmlNode* node) const
{
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() == node)
            return int(i);
    }
    return -1;
}

XmlNode* XmlNode::appendChild(std::unique_ptr<XmlNode> node)
{
    children.push_back(std::move(node));
    // The pointer stays good while more children are added: the vector may move its unique_ptrs,
    // but not the nodes they own.
    return children.back().get();
}

XmlNode* XmlNode::insertChild(int index, std::unique_ptr<XmlNode> node)
{
    // An index out of range means the end, so -1 appends.
    if (index < 0 || index > int(children.size()))
        index = int(children.size());
    // Read before the move, which leaves node null.
    XmlNode* raw = node.get();
    children.insert(children.begin() + index, std::move(node));
    return raw;
}

XmlNode* XmlNode::appendElement(const QString& local)
{
    // The new element takes over this element's prefix and so lands in the same namespace: under
    // "x:row" a "c" becomes "x:c".
    return appendChild(std::make_unique<XmlNode>(Element, prefix() + local));
}

// Hands ownership to the caller and closes the gap among the children. Null when the node is no
// direct child, and then nothing changes.
std::unique_ptr<XmlNode> XmlNode::takeChild(XmlNode* node)
{
    const int index = indexOf(node);
    if (index < 0)
        return nullptr;
    std::unique_ptr<XmlNode> taken = std::move(children[size_t(index)]);
    children.erase(children.begin() + index);
    return taken;
}

void XmlNode::removeChild(XmlNode* node)
{
    // Dropping the returned pointer destroys the node with its subtree; pointers into it must not
    // be used afterwards.
    takeChild(node);
}

void XmlNode::removeChildren(const QString& local)
{
    // Runs backwards, so that erasing a child shifts only those already looked at.
    for (size_t i = children.size(); i-- > 0;) {
        if (children[i]->kind == Element && children[i]->localName() == local)
            children.erase(children.begin() + long(i));
    }
}

// Returns the present child or inserts a new one before the first element that comes later in the
// order. With the order a, b, c and the children a and c, asking for b gives rank 1; c has rank 2,
// so b goes to position 1.
XmlNode* XmlNode::ensureChild(const QString& local, const QStringList& order)
{
    if (XmlNode* existing = child(local))
        return existing;
    auto node = std::make_unique<XmlNode>(Element, prefix() + local);
    const int rank = order.indexOf(local);
    int position = int(children.size());
    // A name missing from the order goes to the end.
    if (rank >= 0) {
        for (size_t i = 0; i < children.size(); ++i) {
            const XmlNode& c = *children[i];
            if (c.kind != Element)
                continue;
            // An element unknown to the order has -1 here and never counts as later, so the new
            // child isn't placed because of it.
            const int other = order.indexOf(c.localName());
            if (other > rank) {
                position = int(i);
                break;
            }
        }
    }
    return insertChild(position, std::move(node));
}

QString XmlNode::innerText() const
{
    if (kind == Text || kind == CData)
        return text;
    QString all;
    for (const auto& c : children) {
        // Comments and instructions add nothing; text from nested elements joins in document
        // order.
        if (c->kind == Text || c->kind == CData)
            all += c->text;
        else if (c->kind == Element)
            all += c->innerText();
    }
    return all;
}

// The copy is deep and belongs to no parent. The strings are shared until one side changes them,
// as Qt's strings are.
std::unique_ptr<XmlNode> XmlNode::clone() const
{
    auto copy = std::make_unique<XmlNode>(kind, name, text);
    copy->attributes = attributes;
    copy->children.reserve(children.size());
    for (const auto& c : children)
        copy->children.push_back(c->clone());
    return copy;
}

// ---- tree -------------------------------------------------------------------

namespace {

// Strings of one document kept once, the first XmlTree::maxKeptOnce
// distinct ones: every node that writes one of them shares its string. They
// are the document's texts, found in an ordered table that no text can aim
// at.
class KeptOnce
{
public:
    // The string as kept; bytes grow by what it takes when it is not shared.
    QString keep(const QStringRef& text, qint64* bytes)
    {
        if (text.isEmpty())
            return text.toString();
        // The search uses a view of the reader's characters, so a string that is already kept
        // costs no allocation.
        const auto found = kept.find(view(text.unicode(), text.size()));
        if (found != kept.end())
            return found->second;
        const QString copy = text.toString();
        *bytes += XmlTree::stringBytes(copy.size());
        // Once the table is full, strings already in it are still shared, while a new one is
        // copied and charged each time it occurs.
        if (kept.size() < size_t(XmlTree::maxKeptOnce)) {
            *bytes += XmlTree::entryBytes;
            // The key points into the buffer that copy and the stored value share, so it lives as
            // long as the entry. A node that later changes its string detaches from the buffer and
            // leaves the key intact.
            kept.emplace(view(copy.unicode(), copy.size()), copy);
        }
        return copy;
    }

private:
    static std::u16string_view view(const QChar* characters, int size)
    {
        return std::u16string_view(reinterpret_cast<const char16_t*>(characters), size_t(size));
    }
    // Each key is the characters of the string beside it.
    std::map<std::u16string_view, QString> kept;
};

} // namespace

XmlTree::XmlTree() = default;
XmlTree::~XmlTree() = default;

bool XmlTree::parse(const QByteArray& data, QString* error, ReadBounds::Budget* budget, Comments comments)
{
    // Starts from nothing, so a tree parsed earlier is gone even when this parse fails.
    root.reset();
    prolog.clear();
    epilog.clear();
    standalone = StandaloneUnstated;
    refusedBounds = false;
    refusedDepth = false;

    // Applies to this document alone. A caller's budget can instead span several documents, each
    // taking from what the earlier ones left.
    ReadBounds::Budget ownBudget(maxNodes, maxAttributes, ReadBounds::maxCharacters, maxBytes);
    if (!budget)
        budget = &ownBudget;
    // Each start tag makes a node, and so does each comment, instruction and
    // section, or the reader walks it all the same: a document of more of
    // them than the budget leaves is refused before its tree is built.
    QByteArray xml;
    qint64 markup = 0;
    // A copy, because this check only asks whether the markup would fit. The real charges come
    // node by node below; taking from the budget itself would count them twice.
    ReadBounds::Budget left = *budget;
    if (ReadBounds::readableXml(data, ReadBounds::NoDocumentType, ReadBounds::maxXmlBytes, &xml, &markup)
            != ReadBounds::XmlWithinBounds
        || !left.take(markup, 0, 0)) {
        refusedBounds = true;
        if (error)
            *error = QStringLiteral("too large, too many elements, or a document type");
        return false;
    }
    const int start = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;  // after a byte-order mark
    // Read by hand, since the reader's isStandaloneDocument() is false both for "no" and for
    // nothing stated, and write() has to tell these apart.
    if (xml.mid(start, 5) == "<?xml") {
        const QByteArray declaration = xml.left(xml.indexOf("?>"));
        const int at = declaration.indexOf("standalone");
        if (at >= 0)
            standalone = declaration.indexOf("yes", at) >= 0 ? StandaloneYes : StandaloneNo;
    }

    // Read from a device, the reader keeps a small window of the document
    // decoded instead of all of it at once.
    QBuffer device;
    device.setData(xml);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    // With this off, prefixed names stay whole and xmlns declarations arrive as ordinary
    // attributes, which is how they get into the tree and back out.
    reader.setNamespaceProcessing(false);
    // The path from the root to the innermost open element, as borrowed pointers. Its size is the
    // current depth, and its last entry takes the next node.
    std::vector<XmlNode*> open;
    // Names, and values such as "0" and "1" that a part writes over and over.
    KeptOnce names;
    KeptOnce values;
    // What comes before the root element goes to the prolog, what follows it to the epilog.
    auto outside = [&]() -> std::vector<std::unique_ptr<XmlNode>>& { return root ? epilog : prolog; };
    // A node outside the elements, or in the open element.
    const auto place = [&](std::unique_ptr<XmlNode> node) {
        if (open.empty())
            outside().push_back(std::move(node));
        else
            open.back()->appendChild(std::move(node));
    };
    while (!reader.atEnd() && !refusedBounds) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            refusedBounds = true;  // what the walk of the tags refuses, as the reader read it
            break;
        case QXmlStreamReader::StartElement: {
            // Tested before the node is added, so the tree gets no deeper than the limit. clone(),
            // innerText() and writeNode() recurse once per level and rely on this.
            if (int(open.size()) >= ReadBounds::maxXmlDepth) {
                refusedBounds = refusedDepth = true;
                break;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            qint64 characters = reader.qualifiedName().size();
            qint64 bytes = nodeBytes;
            // keep() adds only what a string newly takes, so the cost in bytes is known only once
            // the node is built. If the budget refuses it, the node is dropped before it joins the
            // tree.
            auto node = std::make_unique<XmlNode>(XmlNode::Element, names.keep(reader.qualifiedName(), &bytes));
            if (!attributes.isEmpty()) {
                bytes += attributeListBytes + attributeBytes * attributes.size();
                node->attributes.reserve(attributes.size());
            }
            for (const QXmlStreamAttribute& a : attributes) {
                characters += a.qualifiedName().size() + a.value().size();
                node->attributes.append({names.keep(a.qualifiedName(), &bytes), values.keep(a.value(), &bytes)});
            }
            if (!budget->take(1, attributes.size(), characters, bytes)) {
                refusedBounds = true;
                break;
            }
            // Taken before the move, as the stack needs the pointer after the tree owns the node.
            XmlNode* raw = node.get();
            if (open.empty())
                root = std::move(node);
            else
                open.back()->appendChild(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Outside the root there can only be white space, which is not kept.
            if (open.empty())
                break;
            if (!budget->take(1, 0, reader.text().size(), nodeBytes + stringBytes(reader.text().size()))) {
                refusedBounds = true;
                break;
            }
            open.back()->appendChild(std::make_unique<XmlNode>(reader.isCDATA() ? XmlNode::CData : XmlNode::Text,
                                                               QString(), reader.text().toString()));
            break;
        case QXmlStreamReader::Comment:
            // Dropped comments and instructions cost nothing from the budget.
            if (comments == DropComments)
                break;
            if (!budget->take(1, 0, reader.text().size(), nodeBytes + stringBytes(reader.text().size()))) {
                refusedBounds = true;
                break;
            }
            place(std::make_unique<XmlNode>(XmlNode::Comment, QString(), reader.text().toString()));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (comments == DropComments)
                break;
            if (!budget->take(1, 0,
                              reader.processingInstructionTarget().size()
                                  + reader.processingInstructionData().size(),
                              nodeBytes + stringBytes(reader.processingInstructionTarget().size())
                                  + stringBytes(reader.processingInstructionData().size()))) {
                refusedBounds = true;
                break;
            }
            // An instruction keeps its target as the name and its data as the text; writeOther()
            // relies on that.
            place(std::make_unique<XmlNode>(XmlNode::Instruction, reader.processingInstructionTarget().toString(),
                                            reader.processingInstructionData().toString()));
            break;
        default:
            break;
        }
    }
    // A refusal for depth sets both flags, so the message tests it first. Whatever was built is
    // cleared, and a caller never sees half a document.
    if (refusedBounds || reader.hasError() || !root) {
        if (error) {
            *error = refusedDepth    ? QStringLiteral("nested too deeply")
                     : refusedBounds ? QStringLiteral("too many nodes, attributes, characters or bytes, or a document type")
                     : reader.hasError() ? reader.errorString()
                                         : QStringLiteral("no root element");
        }
        root.reset();
        prolog.clear();
        epilog.clear();
        return false;
    }
    return true;
}

namespace {

// Character data with its carriage returns as references, which a reader
// would otherwise turn into line feeds.
void writeText(QXmlStreamWriter& writer, const QString& text)
{
    // "a\rb" comes out as "a", the reference &#13; and "b". start is 0 afterwards only if there
    // was no carriage return, and then the text is written whole.
    int start = 0;
    for (int i = text.indexOf(QLatin1Char('\r')); i >= 0; i = text.indexOf(QLatin1Char('\r'), start)) {
        if (i > start)
            writer.writeCharacters(text.mid(start, i - start));
        writer.writeEntityReference(QStringLiteral("#13"));
        start = i + 1;
    }
    if (start == 0)
        writer.writeCharacters(text);
    else if (start < text.size())
        writer.writeCharacters(text.mid(start));
}

void writeOther(const XmlNode& node, QXmlStreamWriter& writer)
{
    switch (node.kind) {
    case XmlNode::Text:
        writeText(writer, node.text);
        break;
    case XmlNode::CData:
        writer.writeCDATA(node.text);
        break;
    case XmlNode::Comment:
        writer.writeComment(node.text);
        break;
    case XmlNode::Instruction:
        writer.writeProcessingInstruction(node.name, node.text);
        break;
    case XmlNode::Element:
        break;
    }
}

} // namespace

void XmlTree::writeNode(const XmlNode& node, QXmlStreamWriter& writer, const WriteHook& hook)
{
    if (node.kind != XmlNode::Element) {
        writeOther(node, writer);
        return;
    }
    // A hook that returns true has written the element with all its content, so neither the tag
    // nor the children follow here.
    if (hook && hook(node, writer))
        return;
    if (node.children.empty())
        writer.writeEmptyElement(node.name);
    else
        writer.writeStartElement(node.name);
    for (const XmlAttribute& a : node.attributes)
        writer.writeAttribute(a.name, a.value);
    // An empty element is closed by the writer itself; a writeEndElement() here would close its
    // parent instead.
    if (node.children.empty())
        return;
    for (const auto& c : node.children)
        writeNode(*c, writer, hook);
    writer.writeEndElement();
}

bool XmlTree::write(QIODevice* device, const WriteHook& hook) const
{
    if (!root)
        return false;
    QXmlStreamWriter writer(device);
    // Indentation would add white space that counts as text when read again.
    writer.setAutoFormatting(false);
    // The declaration says "standalone" only if the document read did.
    if (standalone == StandaloneUnstated)
        writer.writeStartDocument(QStringLiteral("1.0"));
    else
        writer.writeStartDocument(QStringLiteral("1.0"), standalone == StandaloneYes);
    for (const auto& node : prolog)
        writeOther(*node, writer);
    writeNode(*root, writer, hook);
    for (const auto& node : epilog)
        writeOther(*node, writer);
    writer.writeEndDocument();
    return !writer.hasError();
}

QByteArray XmlTree::toByteArray(const WriteHook& hook) const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed write returns an empty array rather than the part already in the buffer.
    if (!write(&buffer, hook))
        return QByteArray();
    return bytes;
}

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

// "_xHHHH_" at position i.
bool isEscapeAt(const QString& text, int i)
{
    // The length is tested first, so that the seven characters up to i + 6 can be read.
    if (i + 7 > text.size() || text[i] != QLatin1Char('_') || text[i + 1] != QLatin1Char('x')
        || text[i + 6] != QLatin1Char('_'))
        return false;
    for (int k = 2; k < 6; ++k) {
        if (!isHexDigit(text[i + k]))
            return false;
    }
    return true;
}

bool needsEscape(ushort u)
{
    // Tab and line feed stay as they are; a carriage return (0x0D) is escaped, as "_x000D_".
    return (u < 0x20 && u != 0x09 && u != 0x0A) || u == 0xFFFE || u == 0xFFFF;
}

} // namespace

// Text that already looks like an escape has its first underscore escaped, so that it reads back
// as text: "_x0041_" becomes "_x005F_x0041_". Most texts need nothing and return from the first
// loop without a copy.
QString XmlTree::escapeSpreadsheetText(const QString& text)
{
    bool plain = true;
    for (int i = 0; i < text.size() && plain; ++i)
        plain = !needsEscape(text[i].unicode()) && !isEscapeAt(text, i);
    if (plain)
        return text;
    QString escaped;
    escaped.reserve(text.size() + 16);
    for (int i = 0; i < text.size(); ++i) {
        const ushort u = text[i].unicode();
        // The hex number is padded to four digits, so 0x1 becomes "_x0001_".
        if (needsEscape(u) || isEscapeAt(text, i))
            escaped += QStringLiteral("_x%1_").arg(QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        else
            escaped += text[i];
    }
    return escaped;
}

QString XmlTree::unescapeSpreadsheetText(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString plain;
    plain.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i)) {
            plain += QChar(ushort(text.midRef(i + 2, 4).toUInt(nullptr, 16)));
            // Six here and one from the loop skip the whole escape. The decoded character isn't
            // looked at again, so "_x005F_x0041_" gives "_x0041_" and not "A".
            i += 6;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

void XmlTree::writeSpreadsheetText(QXmlStreamWriter& writer, const QString& name, const QString& text)
{
    writer.writeStartElement(name);
    // Without this attribute a spreadsheet program may drop white space at the ends of the text.
    // It has to be written before the text, while the start tag is still open.
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        writer.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    writeText(writer, escapeSpreadsheetText(text));
    writer.writeEndElement();
}
