// The bounds that every file read from outside is held to: how deep its XML
// may nest, how much of it is read into memory, and how many cells and
// strings a workbook may hold; with the messages that refuse a file past
// them. They count what the readers make of a file (decoded characters,
// every part of a package), not what the file says of itself. A refused
// file leaves nothing half-read behind.
#pragma once

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

namespace ReadBounds {

// Elements nested deeper than this make any XML document read from a file
// refused, before a tree of it is built.
constexpr int maxXmlDepth = 256;
// An entries or registration document: its bytes (after inflating, and as
// UTF-8 when it is written in another encoding), its elements and the
// attributes of all its elements, far above any real entries file. A tree
// built of a document costs about as much for an attribute as for an
// element.
constexpr qint64 maxXmlBytes = 200 * 1024 * 1024;
constexpr qint64 maxXmlElements = 1000000;
constexpr qint64 maxXmlAttributes = 1000000;
// A workbook: the cells of all its sheets that were read, and the strings of
// its tables with their characters together.
constexpr qint64 maxCells = 2000000;
constexpr qint64 maxStrings = 2000000;
// The characters that the readers of one file hold: the texts and attribute
// values of an entries document, or the strings, texts and attribute values
// of all the parts of a workbook. No single text, comment, tag or other
// piece of markup of an XML document may be longer either: a stream reader
// holds each whole before it hands it on.
constexpr qint64 maxCharacters = 32 * 1024 * 1024;

// The attributes of one element, far above any element that the suite or a
// spreadsheet program writes. A stream reader compares each attribute's name
// with those before it: one start tag of 40,000 attributes keeps it busy for
// seconds, one of 400,000 for minutes.
constexpr int maxXmlElementAttributes = 256;

enum XmlCheck { XmlWithinBounds, XmlTooDeep, XmlTooLarge };

// What the document type of a document from outside may declare. No
// spreadsheet program writes one into a workbook's part; an entries file
// may have one, but no entity of its own: a reference to it would be
// expanded where the bounds do not see it. References to the predefined
// entities and to characters are read as ever.
enum DocumentTypes { NoDocumentType, NoInternalEntities };

// The bytes that a stream reader is to read of a document from outside, and
// whether they are within the bounds. A document that the reader would take
// as UTF-8 is read as it stands; one that it would decode otherwise (a
// byte-order mark or zero bytes of UTF-16 or UTF-32, an encoding named in the
// declaration) is decoded here as the reader would, into UTF-8 after a
// byte-order mark, with the declaration's encoding blanked out: the reader
// and checkStartTags() then read the same characters. XmlTooLarge when that
// text is longer than maxBytes or fails checkStartTags(), which also tells
// the elements when asked.
XmlCheck readableXml(const QByteArray& xml, DocumentTypes types, qint64 maxBytes, QByteArray* readable,
                     qint64* elements = nullptr);

// Walks the tags of a document as readableXml() gives it, without reading
// it: XmlTooLarge when a start tag holds more than maxXmlElementAttributes
// attributes, when a text or a piece of markup is longer than maxCharacters
// bytes, or when the document type declares what types does not allow.
// Comments, sections, instructions and the document type are passed over as
// a reader would; after the first syntax error, where every reader stops, it
// may count wrongly. The start tags it walked go to elements when asked.
XmlCheck checkStartTags(const QByteArray& utf8, DocumentTypes types, qint64* elements = nullptr);
// Walks an entries document's elements up to its end or its first syntax
// error without keeping anything of it.
XmlCheck checkXml(const QByteArray& xml, qint64 maxElements = maxXmlElements);

// The same count for a reader that builds as it goes: told of every token
// the reader read, in order, it says once the document is past a bound.
class XmlCounter
{
public:
    explicit XmlCounter(qint64 maxElements = maxXmlElements) : maxElements(maxElements) {}
    XmlCheck count(const QXmlStreamReader& reader);
    // The same for a reader of its own: a start tag with its attributes
    // (those a stream reader reports, defaults of the document type
    // included), an end tag.
    XmlCheck startElement(qint64 elementAttributes);
    void endElement() { --depth; }

private:
    qint64 maxElements;
    int depth = 0;
    qint64 elements = 0;
    qint64 attributes = 0;
};

// What the readers of one file have made of it so far, against its bounds:
// nodes of trees, attributes, and characters held. Once past a bound it
// stays past.
class Budget
{
public:
    Budget(qint64 maxNodes, qint64 maxAttributes, qint64 maxCharacters)
        : nodesLeft(maxNodes), attributesLeft(maxAttributes), charactersLeft(maxCharacters)
    {
    }
    // False when these would pass a bound.
    bool take(qint64 nodes, qint64 attributes, qint64 characters)
    {
        nodesLeft -= nodes;
        attributesLeft -= attributes;
        charactersLeft -= characters;
        return nodesLeft >= 0 && attributesLeft >= 0 && charactersLeft >= 0;
    }
    bool takeCharacters(qint64 characters) { return take(0, 0, characters); }

private:
    qint64 nodesLeft;
    qint64 attributesLeft;
    qint64 charactersLeft;
};

// The refusals, naming the file (HTML): "Die Datei <b>%1</b> ist beschädigt
// oder zu tief verschachtelt." and "… ist beschädigt oder zu groß."
QString tooDeepText(const QString& path);
QString tooLargeText(const QString& path);

} // namespace ReadBounds
