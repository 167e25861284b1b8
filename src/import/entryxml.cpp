/*
 * Builds the tree of an XML document in flat arrays and answers the DOM-like questions of its node
 * handles from them. read() lets ReadBounds judge the bytes, tries the plain reading and falls
 * back to the stream reader, which starts the tree afresh; both build it through startTree(),
 * append(), openElement() and appendText(). Nodes stand in document order, so an element's first
 * child is the next index, while siblings are chained through next. Names are numbered once per
 * document, so findElement() can compare numbers instead of strings. A handle without a document
 * is the null node, and the queries test for that before they touch the arrays.
 */
#include "entryxml.h"

#include "documents/readbounds.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace {

// Ends a chain of siblings and stands for an absent child or an unknown name; real indexes start
// at 0, so it cannot collide with one.
const int none = -1;

// The characters of a text and the attributes of an element fit the count of
// their node: a document that holds more is refused as it is read.
static_assert(ReadBounds::maxCharacters < (1 << 28) && ReadBounds::maxXmlElementAttributes < (1 << 28),
              "the counts of a node fit its field");

// A DOM parser's own messages (Qt's translations of them).
QString parserText(const char* text)
{
    // The context has to be the class name under which Qt's catalogues file these messages;
    // without a matching translation the English text comes back unchanged.
    return QCoreApplication::translate("QDomParser", text);
}

} // namespace

bool EntryXmlNode::isElement() const
{
    // The null test comes first: a null handle still has index 0, but no array to look in.
    return xml && xml->nodes[size_t(index)].kind == EntryXml::Element;
}

bool EntryXmlNode::isText() const
{
    return xml && xml->nodes[size_t(index)].kind == EntryXml::Text;
}

QString EntryXmlNode::value() const
{
    if (!isText())
        return QString();
    const EntryXml::Node& node = xml->nodes[size_t(index)];
    // Copies the text's range out of the one string that holds the texts of the whole document:
    // content 5 and count 3 give the characters 5 to 7.
    return QString(xml->characters.constData() + node.content, int(node.count));
}

EntryXmlNode EntryXmlNode::toElement() const
{
    return isElement() ? *this : EntryXmlNode();
}

QString EntryXmlNode::tagName() const
{
    // For an element, content is an index into names; for a text it is an offset into characters,
    // so the kind has to be tested before it is used.
    return isElement() ? xml->names[size_t(xml->nodes[size_t(index)].content)] : QString();
}

QString EntryXmlNode::text() const
{
    if (!isElement())
        return QString();
    const EntryXml::Node& node = xml->nodes[size_t(index)];
    // Most elements hold one text and nothing else: that text, not a copy.
    if (node.hasChildren) {
        // hasChildren guarantees that a node follows, so index + 1 exists. An element holding just
        // "12" is answered here; one holding "1" and a child element with "2" has a first text
        // with a sibling, and collectText() joins them to "12".
        const EntryXml::Node& only = xml->nodes[size_t(index) + 1];
        if (only.kind == EntryXml::Text && only.next == none)
            return QString(xml->characters.constData() + only.content, int(only.count));
    }
    // Starts empty but not null, so that a caller can tell an element without text from a node
    // that is no element.
    QString out(QLatin1String(""));
    xml->collectText(index, out);
    return out;
}

bool EntryXmlNode::hasAttribute(QLatin1String name) const
{
    if (!isElement())
        return false;
    const EntryXml::Node& node = xml->nodes[size_t(index)];
    // The element's attributes are one unbroken slice: first 4 and count 2 visit 4 and 5. The
    // count is an unsigned bit field, hence the cast before it is added to a signed index.
    for (int i = node.first; i < node.first + int(node.count); ++i) {
        if (xml->names[size_t(xml->attributes[size_t(i)].name)] == name)
            return true;
    }
    return false;
}

QString EntryXmlNode::attribute(QLatin1String name) const
{
    if (!isElement())
        return QString();
    const EntryXml::Node& node = xml->nodes[size_t(index)];
    for (int i = node.first; i < node.first + int(node.count); ++i) {
        const EntryXml::Attribute& attribute = xml->attributes[size_t(i)];
        // An attribute written with an empty value can hold a null string as well, so
        // hasAttribute() is what tells it from a missing one.
        if (xml->names[size_t(attribute.name)] == name)
            return attribute.value;
    }
    return QString();
}

QVector<QPair<QString, QString>> EntryXmlNode::attributes() const
{
    QVector<QPair<QString, QString>> out;
    if (!isElement())
        return out;
    const EntryXml::Node& node = xml->nodes[size_t(index)];
    for (int i = node.first; i < node.first + int(node.count); ++i) {
        const EntryXml::Attribute& attribute = xml->attributes[size_t(i)];
        // The strings share their characters by reference count, so the list stays usable after
        // the document is cleared or read again.
        out.append(qMakePair(xml->names[size_t(attribute.name)], attribute.value));
    }
    return out;
}

EntryXmlNode EntryXmlNode::firstChild() const
{
    if (!xml)
        return EntryXmlNode();
    const int child = xml->firstChild(index);
    return child == none ? EntryXmlNode() : EntryXmlNode(xml, child);
}

EntryXmlNode EntryXmlNode::nextSibling() const
{
    if (!xml)
        return EntryXmlNode();
    const int next = xml->nodes[size_t(index)].next;
    return next == none ? EntryXmlNode() : EntryXmlNode(xml, next);
}

EntryXmlNode EntryXmlNode::firstChildElement(const QString& tag) const
{
    if (!xml)
        return EntryXmlNode();
    const int child = xml->firstChild(index);
    if (child == none)
        return EntryXmlNode();
    const EntryXmlNode first(xml, child);
    // nextSiblingElement() starts behind the node it is called on, so the first child has to be
    // tried here. When it matches, no name has to be looked up.
    if (first.isElement() && (tag.isEmpty() || first.tagName() == tag))
        return first;
    return first.nextSiblingElement(tag);
}

EntryXmlNode EntryXmlNode::nextSiblingElement(const QString& tag) const
{
    if (!xml)
        return EntryXmlNode();
    const int name = tag.isEmpty() ? none : xml->tagName(tag);
    // In the loop below, none means any name. A tag that the document does not contain also yields
    // none, so it must leave here or the next element of whatever name would be returned.
    if (!tag.isEmpty() && name == none)
        return EntryXmlNode();
    for (int i = xml->nodes[size_t(index)].next; i != none; i = xml->nodes[size_t(i)].next) {
        const EntryXml::Node& node = xml->nodes[size_t(i)];
        if (node.kind == EntryXml::Element && (name == none || node.content == name))
            return EntryXmlNode(xml, i);
    }
    return EntryXmlNode();
}

EntryXmlNode EntryXmlNode::findElement(const QString& tag) const
{
    if (!xml)
        return EntryXmlNode();
    // An empty tag is no wildcard here, unlike in the child and sibling searches: it is looked up
    // like any other name.
    const int name = xml->tagName(tag);
    if (name == none)
        return EntryXmlNode();
    const int found = xml->findElement(index, name);
    return found == none ? EntryXmlNode() : EntryXmlNode(xml, found);
}

void EntryXml::clear()
{
    nodes.clear();
    attributes.clear();
    characters.clear();
    names.clear();
    nameIndex.clear();
    // The remembered answers are indexes into names, or none for a tag the old document lacked.
    // Kept past this point, they would give wrong names in the next document.
    askedTags.fill(AskedTag());
}

EntryXmlNode EntryXml::document() const
{
    // Node 0 is the document node, which startTree() puts in before anything else.
    return isNull() ? EntryXmlNode() : EntryXmlNode(this, 0);
}

int EntryXml::findName(QStringView name) const
{
    // NameOrder is transparent, so the map is searched with the view itself and no QString is
    // built for the question.
    const auto found = nameIndex.find(name);
    return found == nameIndex.end() ? none : found->second;
}

int EntryXml::findName(QLatin1String name) const
{
    const auto found = nameIndex.find(name);
    return found == nameIndex.end() ? none : found->second;
}

int EntryXml::tagName(const QString& tag) const
{
    // Multiplies the address of the tag's characters and takes the top 8 bits, which gives one of
    // the 256 places. Tags kept by a caller in the same string come back to the same place; two
    // tags that share a place merely replace each other and cost a new search.
    const quint64 spread = quint64(quintptr(tag.constData())) * Q_UINT64_C(0x9E3779B97F4A7C15);
    AskedTag& asked = askedTags[size_t(spread >> 56)];
    if (asked.tag.constData() != tag.constData() || asked.tag.size() != tag.size()
        || std::memcmp(tag.constData(), asked.tag.constData(), size_t(tag.size()) * sizeof(QChar)) != 0) {
        // Holding the QString keeps its buffer alive, so an owned buffer's address cannot pass to
        // another tag while it is remembered here. The call is const but writes to this cache, so
        // threads that query one document at the same time need a lock.
        asked.tag = tag;
        asked.name = findName(tag);
    }
    return asked.name;
}

int EntryXml::addName(QStringView name)
{
    const int found = findName(name);
    // A repeated name returns its first number and adds nothing to nameCharacters, so a thousand
    // elements of one name are charged for it once.
    if (found != none)
        return found;
    names.push_back(name.toString());
    nameCharacters += name.size();
    const int index = int(names.size()) - 1;
    // The key shares its characters with the entry in names but is a QString of its own, so growth
    // of the vector does not disturb the map.
    nameIndex.emplace(names.back(), index);
    return index;
}

int EntryXml::firstChild(int node) const
{
    // Holds because append() adds nodes in document order: whatever is appended first after an
    // element is opened becomes its first child.
    return nodes[size_t(node)].hasChildren ? node + 1 : none;
}

int EntryXml::findElement(int parent, int name) const
{
    for (int i = firstChild(parent); i != none; i = nodes[size_t(i)].next) {
        if (nodes[size_t(i)].kind == Element && nodes[size_t(i)].content == name)
            return i;
    }
    // Deeper levels are searched after the direct children have failed, so the hit need not be the
    // first in document order. If the first child holds a "t" and the second child is itself a
    // "t", the second child is returned. The recursion goes as deep as the elements are nested.
    for (int i = firstChild(parent); i != none; i = nodes[size_t(i)].next) {
        if (nodes[size_t(i)].kind != Element)
            continue;
        const int found = findElement(i, name);
        if (found != none)
            return found;
    }
    return none;
}

void EntryXml::collectText(int node, QString& out) const
{
    // Nodes of kind Other add nothing, so a comment between two texts leaves them joined without a
    // gap.
    for (int i = firstChild(node); i != none; i = nodes[size_t(i)].next) {
        if (nodes[size_t(i)].kind == Text)
            out.append(characters.constData() + nodes[size_t(i)].content, int(nodes[size_t(i)].count));
        else if (nodes[size_t(i)].kind == Element)
            collectText(i, out);
    }
}

EntryXml::Result EntryXml::read(const QByteArray& bytes)
{
    Result result;
    QByteArray readable;
    // Any verdict but within bounds is reported as TooLarge. The tree of an earlier read has to be
    // cleared here, since startTree() has not run yet.
    if (ReadBounds::readableXml(bytes, ReadBounds::NoInternalSubset, ReadBounds::maxXmlBytes, &readable)
        != ReadBounds::XmlWithinBounds) {
        clear();
        result.outcome = TooLarge;
        return result;
    }
    // False may leave a half-built tree behind, which readStream() discards as it starts. True
    // means decided, which includes a refusal for depth or size, so the outcome still has to be
    // looked at below.
    if (!readPlain(readable, result))
        result = readStream(readable);
    // A syntax error keeps the tree up to that point; a refusal leaves none, so that isNull()
    // answers true afterwards.
    if (result.outcome == TooDeep || result.outcome == TooLarge)
        clear();
    return result;
}

void EntryXml::startTree(const QByteArray& bytes)
{
    clear();
    // At most a node for each markup and one for the text after it: room
    // for them all, up to the nodes of a document at the bound of its nodes
    // with the document node, the declaration and the node that passes the
    // bound.
    const qint64 markup = std::count(bytes.cbegin(), bytes.cend(), '<');
    // An element holding one text has two "<" and gets room for 2 * 2 + 2 = 6 nodes, of which 3
    // are used. The upper limit keeps a file full of "<" from claiming memory that its tree could
    // not fill.
    nodes.reserve(size_t(qMin(2 * markup + 2, ReadBounds::maxXmlElements + 3)));
    nodes.push_back(Node{none, none, 0, 0, quint32(Document), false});
    // The bottom entry stands for the document itself, so append() finds a parent even for the
    // root element, and a size of 1 means that no element is open.
    open.assign(1, Open{0, none});
    attributeCharacters = 0;
    nameCharacters = 0;
}

bool EntryXml::withinCharacters() const
{
    // The sum is taken in 64 bits. Callers ask after they have added something, so the total may
    // pass the bound by that last addition before the document is refused.
    return characters.size() + attributeCharacters + nameCharacters <= ReadBounds::maxCharacters;
}

void EntryXml::appendAttribute(int name, const QString& value)
{
    // An element finds its attributes as one range, so they have to be added together, directly
    // before its openElement().
    attributes.push_back(Attribute{name, value});
    attributeCharacters += value.size();
}

// Hangs a new node under the innermost open element. Nodes are addressed by index throughout,
// because push_back() may move the array.
int EntryXml::append(Kind kind, int content)
{
    const int index = int(nodes.size());
    nodes.push_back(Node{content, none, 0, 0, quint32(kind), false});
    Open& parent = open.back();
    // The first child is found by its position and needs just the flag; a later child is linked
    // from the one before it. Remembering the last child spares a walk along the siblings.
    if (parent.lastChild == none)
        nodes[size_t(parent.node)].hasChildren = true;
    else
        nodes[size_t(parent.lastChild)].next = index;
    parent.lastChild = index;
    return index;
}

int EntryXml::openElement(int name, int firstAttribute)
{
    const int element = append(Element, name);
    nodes[size_t(element)].first = firstAttribute;
    // Counts what was added since firstAttribute: with 5 attributes in the array and
    // firstAttribute 3, the element owns 3 and 4.
    nodes[size_t(element)].count = quint32(int(attributes.size()) - firstAttribute);
    open.push_back(Open{element, none});
    return element;
}

void EntryXml::appendText(int start)
{
    const int text = append(Text, start);
    // The characters must already be in place, since the length is whatever has been added from
    // start on.
    nodes[size_t(text)].count = quint32(characters.size() - start);
}

EntryXml::Result EntryXml::readStream(const QByteArray& bytes)
{
    startTree(bytes);
    Result result;
    // Read from a device, the reader keeps a small window of the document
    // instead of all of it decoded at once; its tokens are the same.
    QByteArray source = bytes;
    // The buffer works on the array it is given by pointer, so source has to outlive both the
    // device and the reader.
    QBuffer device(&source);
    device.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&device);
    // Names are compared as written: no reader of entries files asks for
    // namespaces, and a start tag would walk every declaration in scope.
    reader.setNamespaceProcessing(false);
    ReadBounds::XmlCounter counter;
    ReadBounds::XmlCheck check = ReadBounds::XmlWithinBounds;
    // Tokens are taken through here, so that each is counted before the loops below put it into
    // the tree.
    const auto readToken = [&] {
        reader.readNext();
        check = counter.count(reader);
        return check == ReadBounds::XmlWithinBounds;
    };
    bool broken = false;
    // Notes the message and the reader's present position and stops the building; the nodes made
    // so far stay.
    const auto fail = [&](const QString& message) {
        broken = true;
        result.outcome = SyntaxError;
        result.message = message;
        result.line = int(reader.lineNumber());
        result.column = int(reader.columnNumber());
    };

    // Before the root element: the declaration, the document type,
    // comments and instructions, up to the first other token.
    bool dtd = false;
    bool body = false;
    while (!broken && !body && !reader.atEnd()) {
        if (!readToken())
            break;
        if (reader.hasError()) {
            fail(reader.errorString());
            break;
        }
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartDocument:
            // The reader reports the start of a document even without a declaration. A version is
            // present when one was written, and then it gets a node.
            if (!reader.documentVersion().isEmpty())
                append(Other, none);
            break;
        case QXmlStreamReader::DTD:
            if (dtd)
                fail(parserText("Multiple DTD sections are not allowed"));
            dtd = true;
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            append(Other, none);
            break;
        default:
            // This token stays the current one: the loop for the body handles it before it reads
            // another.
            body = true;
            break;
        }
    }

    // The body, from the token that ended the part before it.
    while (check == ReadBounds::XmlWithinBounds && !broken && !reader.atEnd() && !reader.hasError()) {
        switch (reader.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const int name = addName(reader.qualifiedName());
            const int firstAttribute = int(attributes.size());
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                const QStringRef value = attribute.value();
                // Keeps a null value null instead of turning it into an empty string.
                appendAttribute(addName(attribute.qualifiedName()), value.isNull() ? QString() : value.toString());
            }
            // Comes after the attributes, because it takes their number from the growth of the
            // array.
            openElement(name, firstAttribute);
            if (!withinCharacters())
                check = ReadBounds::XmlTooLarge;
            break;
        }
        case QXmlStreamReader::EndElement:
            // The reader refuses an end tag that closes no open element.
            open.pop_back();
            break;
        case QXmlStreamReader::Characters: {
            // Blanks between elements are no text.
            if (reader.text().trimmed().isEmpty())
                break;
            // With nothing but the document open, the text stands outside the root element.
            if (open.size() == 1) {
                fail(parserText("Error occurred while processing the element content"));
                break;
            }
            const int start = characters.size();
            characters.append(reader.text());
            // A CDATA section beside a text arrives as a token of its own and becomes a second
            // text node; text() puts the two together again.
            appendText(start);
            if (!withinCharacters())
                check = ReadBounds::XmlTooLarge;
            break;
        }
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::EntityReference:
            // The node has no content but takes its place among the siblings, so the texts on
            // either side remain separate nodes.
            append(Other, none);
            break;
        default:
            fail(parserText("Unexpected token"));
            break;
        }
        if (!broken && check == ReadBounds::XmlWithinBounds)
            readToken();
    }
    // An error of the reader goes before missing end tags, as it says more exactly where the
    // document broke off.
    if (check == ReadBounds::XmlWithinBounds && !broken) {
        if (reader.hasError())
            fail(reader.errorString());
        else if (open.size() > 1)
            fail(parserText("Tag mismatch"));
    }
    // A tree that broke off leaves the rest of the document to be walked for
    // the bounds all the same.
    while (check == ReadBounds::XmlWithinBounds && !reader.atEnd())
        readToken();

    if (check != ReadBounds::XmlWithinBounds) {
        // A bound passed behind a syntax error wins over it: the fresh result drops the message,
        // line and column already noted.
        result = Result();
        result.outcome = check == ReadBounds::XmlTooDeep ? TooDeep : TooLarge;
    }
    open.clear();
    return result;
}
