// The bounds that every file read from outside is held to: how deep its XML
// may nest, how much of it is read into memory, and how many cells and
// strings a workbook may hold; with the messages that refuse a file past
// them. A refused file leaves nothing half-read behind.
#pragma once

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

namespace ReadBounds {

// Elements nested deeper than this make any XML document read from a file
// refused, before a tree of it is built.
constexpr int maxXmlDepth = 256;
// An entries or registration document: its bytes (after inflating), its
// elements and the attributes of all its elements, far above any real
// entries file. A tree built of a document costs about as much for an
// attribute as for an element.
constexpr qint64 maxXmlBytes = 200 * 1024 * 1024;
constexpr qint64 maxXmlElements = 1000000;
constexpr qint64 maxXmlAttributes = 1000000;
// A workbook: the cells of all its sheets that were read, and the strings of
// its tables with their characters together.
constexpr qint64 maxCells = 2000000;
constexpr qint64 maxStrings = 2000000;
constexpr qint64 maxCharacters = 32 * 1024 * 1024;

// The attributes of one element, far above any element that the suite or a
// spreadsheet program writes. A stream reader compares each attribute's name
// with those before it: one start tag of 40,000 attributes keeps it busy for
// seconds, one of 400,000 for minutes.
constexpr int maxXmlElementAttributes = 256;

enum XmlCheck { XmlWithinBounds, XmlTooDeep, XmlTooLarge };

// Walks the document's tags without reading it: XmlTooLarge when a start tag
// holds more than maxXmlElementAttributes attributes. Run on every document
// from outside before a reader reads it. Comments, sections, instructions and
// the document type are passed over as a reader would (in UTF-8 and other
// encodings that write markup in ASCII, and in UTF-16 and UTF-32); after the
// first syntax error, where every reader stops, it may count wrongly.
XmlCheck checkStartTags(const QByteArray& xml);
// Walks the document's elements up to its end or its first syntax error
// without keeping anything of it.
XmlCheck checkXml(const QByteArray& xml, qint64 maxElements = maxXmlElements);

// The same count for a reader that builds as it goes: told of every token
// the reader read, in order, it says once the document is past a bound.
class XmlCounter
{
public:
    explicit XmlCounter(qint64 maxElements = maxXmlElements) : maxElements(maxElements) {}
    XmlCheck count(const QXmlStreamReader& reader);
    // The same for a reader of its own: a start tag with its attributes
    // (those a stream reader reports), an end tag.
    XmlCheck startElement(qint64 elementAttributes);
    void endElement() { --depth; }

private:
    qint64 maxElements;
    int depth = 0;
    qint64 elements = 0;
    qint64 attributes = 0;
};

// The refusals, naming the file (HTML): "Die Datei <b>%1</b> ist beschädigt
// oder zu tief verschachtelt." and "… ist beschädigt oder zu groß."
QString tooDeepText(const QString& path);
QString tooLargeText(const QString& path);

} // namespace ReadBounds
