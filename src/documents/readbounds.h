// The bounds that every file read from outside is held to: how deep its XML
// may nest, how much of it is read into memory, and how many cells and
// strings a workbook may hold; with the messages that refuse a file past
// them. They count what the readers make of a file (decoded characters,
// every part of a package), not what the file says of itself. A refused
// file leaves nothing half-read behind.
#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

class QXmlStreamReader;

namespace ReadBounds {

// Elements nested deeper than this make any XML document read from a file
// refused, before a tree of it is built.
constexpr int maxXmlDepth = 256;
// An entries or registration document: its bytes (after inflating, and as
// UTF-8 together with the bytes as written when it is written in another
// encoding), its nodes (elements, the texts, comments and instructions
// that a reader keeps, and every section, all counted as elements) and the
// attributes of all its elements, far above any real entries file. A tree
// built of a document costs about as much for an attribute as for an
// element.
constexpr qint64 maxXmlBytes = 200 * 1024 * 1024;
constexpr qint64 maxXmlElements = 1000000;
constexpr qint64 maxXmlAttributes = 1000000;
// A workbook: the cells of all its sheets that were read, and the strings of
// its tables with their characters together. Far above what a workbook of
// this program holds (an entries workbook of hundreds of score sheets of a
// few hundred cells each, the tables of a cup series of thousands of rows),
// and low enough that the largest workbook they admit, whatever it holds, is
// read within seconds and a few hundred megabytes. As many strings as cells:
// a string is shown by a cell.
constexpr qint64 maxCells = 500000;
constexpr qint64 maxStrings = maxCells;
// The characters that the readers of one file hold: the texts, attribute
// values and names of an entries document, or the strings, texts, attribute
// values and names of all the parts of a workbook. No single text, comment,
// tag or other piece of markup of an XML document may be longer either: a
// stream reader holds each whole before it hands it on. Nor may the names
// in all the tags of one document be, each counted where it is written: a
// stream reader reads each and compares it with others (an end tag's with
// its start tag's, an attribute's with those before it in its tag).
constexpr qint64 maxCharacters = 32 * 1024 * 1024;
// The characters of the texts that the cells of a workbook show, each text
// counted in every cell that shows it: one shared text of millions of
// characters may be shown by each of a million cells, and whoever reads the
// cells handles each cell's text.
constexpr qint64 maxCellCharacters = 2 * maxCharacters;
// The references to characters and entities in the texts and attribute
// values of one document, far above any real file: a stream reader
// resolves each on its own, at about the cost of a node.
constexpr qint64 maxXmlReferences = 1000000;
// The characters of one name of an XML document (of an element, attribute,
// instruction or document type) and of one reference's name or number,
// far above any name a program writes. A reader keeps names, hashes them
// and compares them with those before.
constexpr int maxXmlNameLength = 256;
// The elements, comments, instructions and sections of all the sheets of a
// workbook that a reader walks: four for each cell the workbook may hold
// (a cell takes two or three elements, its row one more among many).
constexpr qint64 maxSheetNodes = 4 * maxCells;

// The attributes of one element, far above any element that the suite or a
// spreadsheet program writes. A stream reader compares each attribute's name
// with those before it: one start tag of 40,000 attributes keeps it busy for
// seconds, one of 400,000 for minutes.
constexpr int maxXmlElementAttributes = 256;

// The markup of a workbook's shared strings, which a reader walks without
// building a tree of it: its elements, comments and instructions, three for
// every string a workbook may hold, and the attributes of its elements, one
// for every string and those of the part's root element. A plain string
// takes two elements, and one attribute when it keeps its blanks (a string
// of runs takes more): whatever number of strings the bound of strings
// admits, their markup is admitted too. A stream reader compares each
// attribute of an element with those before it: attributes cost more than
// elements.
constexpr qint64 maxStringNodes = 3 * maxStrings;
constexpr qint64 maxStringAttributes = maxStrings + maxXmlElementAttributes;

enum XmlCheck { XmlWithinBounds, XmlTooDeep, XmlTooLarge };

// What a document from outside may have of a document type. No
// spreadsheet program writes one into a workbook's part. An entries file
// may name its document type and an external identifier, which is never
// fetched, but has no internal subset: none that the suite or the
// federation writes declares anything, and a declaration would add
// entities, attributes and work that the bounds do not see. References to
// the predefined entities and to characters are read as ever.
enum DocumentTypes { NoDocumentType, NoInternalSubset };

// The bytes that a stream reader is to read of a document from outside, and
// whether they are within the bounds. A document that the reader would take
// as UTF-8 is read as it stands; one that it would decode otherwise (a
// byte-order mark or zero bytes of UTF-16 or UTF-32, an encoding named in the
// declaration) is decoded here as the reader would, into UTF-8 after a
// byte-order mark, with the declaration's encoding blanked out: the reader
// and checkStartTags() then read the same characters. What cannot be
// decoded (an unpaired surrogate, a unit or byte sequence the encoding does
// not have, a unit cut off at the end, everything after a declaration that
// names another encoding than the byte-order mark) becomes a byte that no
// UTF-8 holds: the reader stops there as at a damaged byte of a UTF-8
// document, with the same message. XmlTooLarge when the text is longer than
// maxBytes (with the document as written, which is held while it is
// decoded) or fails checkStartTags(), which also tells the nodes when
// asked.
XmlCheck readableXml(const QByteArray& xml, DocumentTypes types, qint64 maxBytes, QByteArray* readable,
                     qint64* nodes = nullptr);

// Walks the markup of a document as readableXml() gives it, without reading
// it: XmlTooLarge when a start tag holds more than maxXmlElementAttributes
// attributes, when a text or a piece of markup is longer than maxCharacters
// bytes, when the names in all tags hold more than maxCharacters
// characters, when a name or reference is longer than maxXmlNameLength
// characters, when there are more than maxXmlReferences references, or
// when the document has a document type that types does not allow.
// Comments, sections, instructions and the document type are passed over as
// a reader would; after the first syntax error, where every reader stops, it
// may count wrongly. The start tags, comments, instructions and sections it
// walked go to nodes when asked.
XmlCheck checkStartTags(const QByteArray& utf8, DocumentTypes types, qint64* nodes = nullptr);
// Walks an entries document's nodes up to its end or its first syntax
// error without keeping anything of it.
XmlCheck checkXml(const QByteArray& xml, qint64 maxNodes = maxXmlElements);

// The same count for a reader that builds as it goes: told of every token
// the reader read, in order, it says once the document is past a bound.
// Every node that a tree of the document keeps counts as an element: the
// elements, the texts that are more than blanks, the comments,
// instructions and unresolved entity references; so does every CDATA
// section, blank or not.
class XmlCounter
{
public:
    explicit XmlCounter(qint64 maxNodes = maxXmlElements) : maxNodes(maxNodes) {}
    XmlCheck count(const QXmlStreamReader& reader);
    // The same for a reader of its own: a start tag with its attributes
    // (those a stream reader reports, namespace declarations included), an
    // end tag, another node kept.
    XmlCheck startElement(qint64 elementAttributes);
    void endElement() { --depth; }
    XmlCheck node() { return ++nodes > maxNodes ? XmlTooLarge : XmlWithinBounds; }

private:
    qint64 maxNodes;
    int depth = 0;
    qint64 nodes = 0;
    qint64 attributes = 0;
};

// What the readers of one file have made of it so far, against its bounds:
// nodes of trees, attributes, characters held, and the memory that trees
// take (without a bound unless one is given). Once past a bound it stays
// past.
class Budget
{
public:
    Budget(qint64 maxNodes, qint64 maxAttributes, qint64 maxCharacters,
           qint64 maxBytes = std::numeric_limits<qint64>::max())
        : nodesLeft(maxNodes), attributesLeft(maxAttributes), charactersLeft(maxCharacters), bytesLeft(maxBytes)
    {
    }
    // False when these would pass a bound.
    bool take(qint64 nodes, qint64 attributes, qint64 characters, qint64 bytes = 0)
    {
        nodesLeft -= nodes;
        attributesLeft -= attributes;
        charactersLeft -= characters;
        bytesLeft -= bytes;
        return nodesLeft >= 0 && attributesLeft >= 0 && charactersLeft >= 0 && bytesLeft >= 0;
    }
    bool takeCharacters(qint64 characters) { return take(0, 0, characters); }

private:
    qint64 nodesLeft;
    qint64 attributesLeft;
    qint64 charactersLeft;
    qint64 bytesLeft;
};

// The refusals, naming the file (HTML): "Die Datei <b>%1</b> ist beschädigt
// oder zu tief verschachtelt." and "… ist beschädigt oder zu groß."
QString tooDeepText(const QString& path);
QString tooLargeText(const QString& path);

} // namespace ReadBounds
