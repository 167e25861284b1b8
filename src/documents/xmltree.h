// An XML document kept as it was written: element and attribute names with
// their prefixes, attributes in their order, comments, instructions and the
// white space between elements. Parts of a workbook are read into it, edited
// where needed and written back; whatever the editor does not know stays.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QXmlStreamWriter;

namespace ReadBounds {
class Budget;
}

struct XmlAttribute
{
    QString name;  // as written, with its prefix
    QString value;
};

class XmlNode
{
public:
    enum Kind { Element, Text, CData, Comment, Instruction };

    explicit XmlNode(Kind kind = Element, const QString& name = QString(), const QString& text = QString());
    // Takes the descendants apart one by one: however deep a tree is, its
    // destruction does not recurse.
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    Kind kind;
    QString name;  // element name as written; the target of an instruction
    QString text;  // text, CDATA, comment, or the data of an instruction
    QVector<XmlAttribute> attributes;
    std::vector<std::unique_ptr<XmlNode>> children;

    bool isElement() const { return kind == Element; }
    // The name without its prefix, and the prefix with its colon ("x:" or "").
    QString localName() const;
    QString prefix() const;

    bool hasAttribute(const QString& attributeName) const;
    QString attribute(const QString& attributeName, const QString& fallback = QString()) const;
    // Changes the value in place, or appends the attribute after the others.
    void setAttribute(const QString& attributeName, const QString& value);
    void removeAttribute(const QString& attributeName);
    static void setAttribute(QVector<XmlAttribute>& attributes, const QString& attributeName, const QString& value);
    // The prefix (with colon) that this element declares for the namespace,
    // "" for the default namespace, or a null string when it declares none.
    QString namespacePrefix(const QString& uri) const;

    // Child elements by local name (any prefix).
    XmlNode* child(const QString& local) const;
    QVector<XmlNode*> childElements(const QString& local = QString()) const;
    int indexOf(const XmlNode* node) const;

    XmlNode* appendChild(std::unique_ptr<XmlNode> node);
    XmlNode* insertChild(int index, std::unique_ptr<XmlNode> node);
    // A new element with this element's prefix, appended.
    XmlNode* appendElement(const QString& local);
    std::unique_ptr<XmlNode> takeChild(XmlNode* node);
    void removeChild(XmlNode* node);
    void removeChildren(const QString& local);

    // The child element of this local name; when there is none, a new one is
    // put where the order (local names of the schema's sequence) places it:
    // before the first child that comes later in the order, else at the end.
    XmlNode* ensureChild(const QString& local, const QStringList& order);

    // The concatenated text of this element and its descendants.
    QString innerText() const;

    std::unique_ptr<XmlNode> clone() const;
};

class XmlTree
{
public:
    XmlTree();
    ~XmlTree();

    // Nodes the documents of one workbook may make, and attributes of all
    // their elements (far above any real workbook, whose cells carry three
    // attributes each); and the memory their trees may take, as a tree
    // takes it: each node, each element's attributes, each string it keeps.
    // A tree keeps a name or value once, however often the document writes
    // it (up to maxKeptOnce distinct ones of each): the largest styles a
    // spreadsheet program writes (64,000 cell formats, as many formats of
    // cell styles and as many cell styles) take some 55 MiB. Without the
    // bound of memory, the nodes and attributes of one workbook could take
    // 450 MB; with it, a part at its largest and the part's tree take less
    // than 300 MB together.
    static constexpr qint64 maxNodes = 1000000;
    static constexpr qint64 maxAttributes = 2 * maxNodes;
    static constexpr qint64 maxBytes = 128 * 1024 * 1024;
    static constexpr qint64 maxKeptOnce = 4096;
    // What a tree takes of the heap, about, as an allocator rounds it, and
    // as it counts against maxBytes: a node with its place among its
    // parent's children, the list of an element's attributes and each
    // attribute's place in it, a string of characters (none for an empty
    // one), and the entry of a string kept once.
    static constexpr qint64 nodeBytes = 80;
    static constexpr qint64 attributeListBytes = 32;
    static constexpr qint64 attributeBytes = 16;
    static constexpr qint64 entryBytes = 64;
    static constexpr qint64 stringBytes(qint64 characters) { return characters == 0 ? 0 : 48 + 2 * characters; }

    // Comments and instructions are kept for a document that is written
    // again, and left out of one that is only read.
    enum Comments { KeepComments, DropComments };
    // Reads a whole document; false (with the error text) when it is not
    // well-formed, or is past the bounds of a workbook's part (then
    // pastBounds() is true): a document type, markup that
    // ReadBounds::checkStartTags() refuses, nesting deeper than
    // ReadBounds::maxXmlDepth, or more nodes, attributes, characters
    // (names, values, texts) or memory than the budget leaves, comments and
    // instructions counted as nodes also when they are dropped; without a
    // budget, one of maxNodes, maxAttributes, ReadBounds::maxCharacters and
    // maxBytes for this document. Namespaces are not processed: names stay
    // as written.
    bool parse(const QByteArray& data, QString* error = nullptr, ReadBounds::Budget* budget = nullptr,
               Comments comments = KeepComments);
    // Whether the last parse was refused for its depth or size.
    bool pastBounds() const { return refusedBounds; }
    bool tooDeep() const { return refusedDepth; }

    // Called for every element on its way out; true when the hook wrote the
    // element itself.
    using WriteHook = std::function<bool(const XmlNode&, QXmlStreamWriter&)>;

    // The document with an XML declaration (version 1.0, UTF-8, standalone as
    // read or as set; new documents say yes).
    QByteArray toByteArray(const WriteHook& hook = WriteHook()) const;
    bool write(QIODevice* device, const WriteHook& hook = WriteHook()) const;
    // One element and everything below it.
    static void writeNode(const XmlNode& node, QXmlStreamWriter& writer, const WriteHook& hook = WriteHook());

    std::unique_ptr<XmlNode> root;
    enum Standalone { StandaloneUnstated, StandaloneYes, StandaloneNo };
    Standalone standalone = StandaloneYes;
    // Comments and instructions before and after the root element.
    std::vector<std::unique_ptr<XmlNode>> prolog;
    std::vector<std::unique_ptr<XmlNode>> epilog;

    // Text for XML 1.0 character data: characters that XML does not allow
    // (controls other than tab, line feed and carriage return, U+FFFE and
    // U+FFFF), carriage returns, and underscores that would start such a
    // form, are written as _xHHHH_, which spreadsheet programs read back as
    // the character.
    static QString escapeSpreadsheetText(const QString& text);
    static QString unescapeSpreadsheetText(const QString& text);
    // An element holding such a text, kept with its outer blanks.
    static void writeSpreadsheetText(QXmlStreamWriter& writer, const QString& name, const QString& text);

private:
    bool refusedBounds = false;
    bool refusedDepth = false;
};
