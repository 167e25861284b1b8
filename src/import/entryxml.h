// The tree of an entries file as its readers walk it, built in one pass
// over the document (the stream reader's, or a plain reading of the
// documents the suite's programs write) and held to the bounds of an
// entries file (ReadBounds) as it is read. It holds what the readers can
// see of a document: elements
// with their attributes, the texts that are more than blanks, and comments,
// instructions and unresolved entity references as nodes without content,
// all in document order. Element and attribute names are kept once per
// document; a node is an index into its document. Read-only once read.
#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QPair>
#include <QString>
#include <QVector>

#include <array>
#include <map>
#include <vector>

class EntryXml;

// A node of an EntryXml, or a null node; valid while its document lives
// and is not read again. The calls answer as those of the same name of a
// DOM element do (a null node gives null nodes and null strings).
class EntryXmlNode
{
public:
    EntryXmlNode() = default;

    bool isNull() const { return !xml; }
    bool isElement() const;
    // A text (or CDATA section) of an element; value() holds it.
    bool isText() const;
    QString value() const;
    // The node when it is an element, else a null node.
    EntryXmlNode toElement() const;
    // The element's name as written (with its prefix); null for other nodes.
    QString tagName() const;
    // The texts of the element and of every element below it, in document
    // order; empty (not null) for an element without text, null for other
    // nodes.
    QString text() const;
    bool hasAttribute(QLatin1String name) const;
    // The attribute's value; null when the element has no such attribute.
    QString attribute(QLatin1String name) const;
    // Every attribute of the element as (name, value), in document order.
    QVector<QPair<QString, QString>> attributes() const;

    // Every kind of node.
    EntryXmlNode firstChild() const;
    EntryXmlNode nextSibling() const;
    // Elements of this name, or of any name when tag is empty.
    EntryXmlNode firstChildElement(const QString& tag = QString()) const;
    EntryXmlNode nextSiblingElement(const QString& tag = QString()) const;
    // The first direct child element named tag; otherwise the first hit of
    // the same search in each child in turn.
    EntryXmlNode findElement(const QString& tag) const;

private:
    friend class EntryXml;
    EntryXmlNode(const EntryXml* xml, int index) : xml(xml), index(index) {}

    const EntryXml* xml = nullptr;
    int index = 0;
};

class EntryXml
{
public:
    enum Outcome {
        Read,         // the whole document
        SyntaxError,  // the tree up to the error is kept
        TooDeep,      // past a bound: nothing is kept
        TooLarge,
    };
    struct Result
    {
        Outcome outcome = Read;
        // Of a syntax error: the reader's message, line and column.
        QString message;
        int line = 0;
        int column = 0;
    };

    // Reads bytes anew. The tree is built as a DOM parser without namespace
    // processing builds it from a stream reader of the bytes (names as
    // written, namespace declarations as attributes), with its messages; a
    // document past a bound of an entries file (its nodes of every kind
    // counted as elements) is refused before or after a syntax error as the
    // walk of ReadBounds::checkXml() would refuse it, and leaves no tree. So
    // is one whose texts, attribute values and names hold more than
    // ReadBounds::maxCharacters characters.
    Result read(const QByteArray& bytes);
    // No document: before the first read, after a refusal or clear().
    bool isNull() const { return nodes.empty(); }
    void clear();

    // The document node (whose children are the root element and the
    // comments and instructions around it); null without a document.
    EntryXmlNode document() const;

private:
    friend class EntryXmlNode;
    enum Kind : int { Document, Element, Text, Other };
    // Nodes stand in document order: an element's first child, when it has
    // one, is the node after it.
    struct Node
    {
        // Element: its name, an index into names. Text: where its characters
        // start in characters.
        int content;
        int next;
        // Element: its attributes, [first, first + count) of attributes.
        // Text: the number of its characters (at most the bytes of a
        // document).
        int first;
        quint32 count : 28;
        quint32 kind : 2;
        quint32 hasChildren : 1;
    };
    struct Attribute
    {
        int name;
        QString value;
    };

    // The documents that the suite's programs write are read plainly:
    // UTF-8, names without prefixes, no document type, texts and attribute
    // values that a reader gives as they stand (but for the predefined
    // entities and character references of texts). False, with nothing
    // decided, at the first thing of any other document, which the stream
    // reader then reads.
    bool readPlain(const QByteArray& bytes, Result& result);
    Result readStream(const QByteArray& bytes);
    // Building: a new tree of the document node, nodes appended to the open
    // element.
    // Room for the nodes of a document of these bytes.
    void startTree(const QByteArray& bytes);
    int append(Kind kind, int content);
    int openElement(int name, int firstAttribute);
    // A text node of the characters from start to the end of characters.
    void appendText(int start);
    void appendAttribute(int name, const QString& value);
    // Whether the texts, attribute values and names so far are within the
    // bound of their characters.
    bool withinCharacters() const;

    // The index of the name; -1 when no element or attribute of the
    // document has that name. The plain reading asks with the ASCII bytes
    // of a name as written.
    int findName(QStringView name) const;
    int findName(QLatin1String name) const;
    int addName(QStringView name);
    // findName() of a tag the readers ask for again and again.
    int tagName(const QString& tag) const;
    int firstChild(int node) const;
    int findElement(int node, int name) const;
    // Appends the texts below node to out.
    void collectText(int node, QString& out) const;

    // The open elements from the document down while a document is read,
    // each with its last child.
    struct Open
    {
        int node;
        int lastChild;
    };
    std::vector<Open> open;

    std::vector<Node> nodes;
    std::vector<Attribute> attributes;
    qint64 attributeCharacters = 0;
    qint64 nameCharacters = 0;  // of the names, each once
    // The characters of all texts, one after the other.
    QString characters;
    std::vector<QString> names;
    // Orders names by their characters, whether asked for by characters or
    // by ASCII bytes: a name costs the comparisons of a search in an
    // ordered table, however a file chooses its names.
    struct NameOrder
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a.compare(b) < 0; }
        bool operator()(QStringView a, QLatin1String b) const { return a.compare(b) < 0; }
        bool operator()(QLatin1String a, QStringView b) const { return b.compare(a) > 0; }
    };
    // A name (sharing the characters of names) -> its index in names.
    std::map<QString, int, NameOrder> nameIndex;
    // The last tags asked for, by where their characters are (256 places).
    struct AskedTag
    {
        QString tag;
        int name = -1;
    };
    mutable std::array<AskedTag, 256> askedTags;
};
