// The readers of files from outside against the hostile files of the import
// tests, one of each kind (tests/import/hostilefiles.h), against the largest
// file each reader accepts: an entries file (plain and compressed) and a
// registration file at the bounds of their elements and characters, an xlsx
// and an xls workbook at the bound of their cells; for every construct of
// XML (document types, references, names, each kind of node, attribute
// values, white space, long texts, nesting, attributes, namespace
// declarations, encodings), against the largest file the bounds still let
// through; for every construct of the workbook packages (zip and
// compound-file structures, records), against the largest file its bounds
// accept and the least they refuse; and for every construct aimed at a
// look-up of the readers and the import (names made to fall together in a
// hash, logos against clubs, blank sections), aimed and its control. Each file is made first, then read by a
// process of its own, which reports what came of it, the milliseconds of
// reading (and of the processor's time they took) and its peak resident
// memory. A workbook is read as an importer reads it: every cell of every
// sheet, walked from one cell to the next, whatever range a sheet claims.
//
// Usage: bench_hostile [--with <program>] [--seconds <n>] [kind ...]
//                                    (default: every hostile kind, every
//                                    largest file, every construct of XML,
//                                    then every construct of the packages)
//        bench_hostile make <kind> <path>   makes one file
//        bench_hostile read <reader> <path> reads one file
//        bench_hostile reader <kind>        names the reader of a kind's file
// Kinds: 1 to the last hostile file, entries, compressed, registration,
// xlsx, xls, the construct names of XML, a construct of the workbook
// packages at a size, as "zip-entries:9995" (tests/import/hostilepackages.h),
// and such a workbook read as a cup series, as "cup:zip-claimed-rows:4092";
// a construct aimed at a look-up at a size, aimed or its control, as
// "aimed:club-names:40000" and "aimed:club-names:40000:control", or a valid
// one imported, as "import:valid-entries:16000" (tests/import/hostilefiles.h,
// and the workbooks aimed at the xlsx reader in hostilepackages.h); a shape
// of a file imported with the similarity questions into an entries file
// that holds clubs and athletes already, at its size, the records stored
// and the length of its names (0: the shape's), imported with the questions
// by the engine, by the import dialog (interactive: the summary, then the
// import; without editors, so that it ends at the first new club or person,
// or with editors that store each new one at once), or quietly by the
// engine, as "questions:many-new-clubs:16000:5000:8",
// "dialog:shared-prefix:16000:0:240", "editors:many-new-clubs:16000:5000:8"
// and "quiet:many-new-clubs:16000:5000:8" (tests/import/hostilefiles.h);
// bench_hostile constructs lists the constructs as the default run reads
// them.
// Readers: entries, compressed, registration, import (an entries file into
// a fresh entries file of the test rules), xlsx, xls, cup (the tables of a
// cup series workbook, against 20 discipline titles, and 200 entries merged
// into them), and the three imports into a filled entries file named by
// the kinds above (the records stored before the timing). --with reads every
// file with another build of this program (its "read"), to compare;
// --seconds ends a reading that takes longer (default 300).

#include "core/jorvprops.h"
#include "core/usermessages.h"
#include "documents/biff8.h"
#include "documents/excelreader.h"
#include "documents/readbounds.h"
#include "documents/xlsxpackage.h"
#include "documents/xmltree.h"
#include "hostilefiles.h"
#include "hostilepackages.h"
#include "frame/importformat.h"
#include "import/kurasxmlimport.h"
#include "import/meldeimportdialog.h"
#include "import/meldeimportengine.h"
#include "import/xmlimport.h"
#include "records/cupresults.h"
#include "importfixture.h"
#include "model/meldelistedb.h"
#include "workbookfixtures.h"

#include "benchtiming.h"

#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QStringList largest = {"entries", "compressed", "registration", "xlsx", "xls"};

// Entries near the bounds: 10,000 entries, nodes (elements and texts) up to
// 990,000 and a logo of 30 Mi characters.
QByteArray largestEntries(const QByteArray& root = "Meldung")
{
    QByteArray xml = Hostile::entries(10000, "<Logo Verein=\"RV Adler\">" + QByteArray(30 << 20, 'A') + "</Logo>");
    const int elements = int(xml.count('<')) - int(xml.count("</"));
    int texts = 0;
    for (int at = xml.indexOf('>'); at >= 0 && at + 1 < xml.size(); at = xml.indexOf('>', at + 1))
        texts += xml[at + 1] != '<' && xml[at + 1] != '\n';
    xml.insert(xml.lastIndexOf("</"), QByteArray("<x/>").repeated(990000 - elements - texts));
    return root == "Meldung" ? xml : xml.replace("Meldung>", root + ">");
}

// A workbook of number cells in rows of 1,000, 10,000 fewer than the bound of
// cells, and 100,000 shared strings of 300 characters.
QByteArray largestXlsx(const QString& path)
{
    QString rows;
    rows.reserve(int(ReadBounds::maxCells) * 40);
    for (int row = 0; row < (ReadBounds::maxCells - 10000) / 1000; ++row) {
        rows += QStringLiteral("<row r=\"%1\">").arg(row + 1);
        for (int column = 0; column < 1000; ++column)
            rows += QStringLiteral("<c><v>%1</v></c>").arg(column);
        rows += QStringLiteral("</row>");
    }
    QStringList strings;
    for (int i = 0; i < 100000; ++i)
        strings << QString::number(i) + QString(300 - QString::number(i).size(), QLatin1Char('s'));
    Fixture::writeXlsx(path, {{QStringLiteral("A"), QString(), rows, QByteArray()}}, strings, {0}, {});
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An xls workbook of number cells in rows of 256, some 10,000 fewer than the
// bound of cells.
QByteArray largestXls()
{
    using namespace Fixture;
    Biff records;
    for (int row = 0; row < (ReadBounds::maxCells - 10000) / 256; ++row) {
        QByteArray cells = u16(quint16(row)) + u16(0);
        for (int column = 0; column < 256; ++column)
            cells += u16(0) + u32(quint32(column) << 2 | 2);
        records.record(0x00BD, cells + u16(255));
    }
    return CompoundFile::build(QStringLiteral("Workbook"),
                               workbookStream({}, {0}, QByteArray(), {{QStringLiteral("A"), records.stream}}));
}

// ---- the constructs of XML, each at the largest file the bounds let through ------------

// What the entries file of Hostile::entries(1) holds besides what is added
// to it, kept apart from the bounds.
constexpr qint64 nodesBeside = 1000;
constexpr qint64 charactersBeside = 4000;
const qint64 nodes = ReadBounds::maxXmlElements - nodesBeside;
const qint64 characters = ReadBounds::maxCharacters - charactersBeside;
// The longest text or piece of markup, with room for its tags.
const qint64 run = ReadBounds::maxCharacters - 64;
const qint64 references = ReadBounds::maxXmlReferences - 100;
const int name = ReadBounds::maxXmlNameLength;

// count pieces, each made of its index, one after the other.
QByteArray repeat(qint64 count, const std::function<QByteArray(qint64)>& piece)
{
    QByteArray out;
    for (qint64 i = 0; i < count; ++i)
        out += piece(i);
    return out;
}

// How many pieces of this size the bytes of an entries file hold at most;
// also the size of each of this many pieces.
qint64 fitting(qint64 size)
{
    return (ReadBounds::maxXmlBytes - 64 * 1024) / size;
}

// A name of the longest length, ending in the number.
QByteArray longName(qint64 number)
{
    const QByteArray digits = QByteArray::number(number);
    return "n" + QByteArray(name - 1 - digits.size(), 'n') + digits;
}

// The document with a document type after its declaration line.
QByteArray withDocumentType(QByteArray xml, const QByteArray& type)
{
    return xml.insert(xml.indexOf("?>") + 3, type + "\n");
}

// The document read by the stream reader: it has a document type.
QByteArray streamReading(const QByteArray& xml)
{
    return withDocumentType(xml, "<!DOCTYPE Meldung>");
}

QByteArray compressed(const QByteArray& xml)
{
    return qCompress(xml, 1);
}

// A start tag of the most attributes, each of the name and value made of its
// index.
QByteArray wideTag(const std::function<QByteArray(int)>& attributeName, const QByteArray& value)
{
    QByteArray tag = "<x";
    for (int i = 0; i < ReadBounds::maxXmlElementAttributes; ++i)
        tag += " " + attributeName(i) + "=\"" + value + "\"";
    return tag + "/>";
}

QByteArray shortAttributeName(int i)
{
    return "a" + QByteArray::number(i);
}

// Start tags of the most attributes of the longest names, up to the
// characters of the attribute names of a document.
QByteArray longAttributeNames()
{
    const QByteArray tag = wideTag([](int i) { return longName(i); }, QByteArray());
    return tag.repeated(int(characters / (qint64(ReadBounds::maxXmlElementAttributes) * name)));
}

// The most namespace declarations in scope, around empty elements: count
// nodes in all.
QByteArray declarationsInScope(qint64 count)
{
    const int depth = ReadBounds::maxXmlDepth - 6;
    return Hostile::namespaceNest(depth, ReadBounds::maxXmlElementAttributes,
                                  QByteArray("<e/>").repeated(int(count - depth)));
}

// The parts of a workbook whose part name was changed by change.
QByteArray workbookWith(const char* part, const std::function<void(QByteArray&)>& change)
{
    return Hostile::workbook([&](QMap<QString, QByteArray>& parts) { change(parts[QLatin1String(part)]); });
}

void beforeSheetData(QByteArray& sheet, const QByteArray& piece)
{
    sheet.insert(sheet.indexOf("<sheetData>"), piece);
}

void beforeRootEnd(QByteArray& part, const QByteArray& piece)
{
    part.insert(part.lastIndexOf("</"), piece);
}

// The sheets' markup a workbook may hold, less what its own takes.
const qint64 sheetNodes = ReadBounds::maxSheetNodes - 1000;
// Its nodes of trees, less what its other parts take.
const qint64 workbookNodes = XmlTree::maxNodes - 1000;
// The markup of its shared strings, less what the part's own takes.
const qint64 stringNodes = ReadBounds::maxStringNodes - 1000;
// The bytes of the entry of a string that a tree keeps once, when it is
// among the first distinct strings of its kind that a tree keeps so.
qint64 entry(qint64 first)
{
    return first <= XmlTree::maxKeptOnce ? XmlTree::entryBytes : 0;
}

// Elements of two attributes, each made of its index, as many as the trees
// of a workbook may hold: up to their nodes, attributes and memory, less
// what the other parts take. strings gives the bytes of an element's
// strings (values, and names not written before). Blanks in every tag fill
// the part up to its bytes: a reader holds the part while it builds the
// tree.
QByteArray treeElements(const std::function<QByteArray(qint64)>& element,
                        const std::function<qint64(qint64)>& strings)
{
    const qint64 most = std::min(workbookNodes, (XmlTree::maxAttributes - 1000) / 2);
    const qint64 bytes = XmlTree::maxBytes - (1 << 20);
    qint64 count = 0;
    for (qint64 taken = 0; count < most; ++count) {
        taken += XmlTree::nodeBytes + XmlTree::attributeListBytes + 2 * XmlTree::attributeBytes + strings(count);
        if (taken > bytes)
            break;
    }
    const qint64 room = (XlsxPackage::maxPartSize - (1 << 20)) / count;
    QByteArray out;
    out.reserve(int(room * count));
    for (qint64 i = 0; i < count; ++i) {
        QByteArray tag = element(i);
        out += tag.insert(tag.size() - 2, QByteArray(int(std::max<qint64>(0, room - tag.size())), ' '));
    }
    return out;
}

struct Construct
{
    QString name;
    QString reader;  // as "read" takes it
    std::function<QByteArray()> make;
};

const std::vector<Construct>& constructs()
{
    static const std::vector<Construct> all = {
        // Document types: one that names an external identifier of the
        // longest markup; declarations of every kind are refused.
        {"doctype-external", "compressed",
         [] {
             return compressed(withDocumentType(Hostile::entries(1),
                                                "<!DOCTYPE Meldung SYSTEM \"" + QByteArray(int(run) - 64, 'a') + "\">"));
         }},
        {"declarations", "entries",
         [] {
             const QByteArray subset = repeat(25000, [](qint64 i) {
                 const QByteArray n = QByteArray::number(i);
                 return "<!ELEMENT e" + n + " ANY><!ATTLIST e" + n + " a CDATA \"x\"><!ENTITY e" + n + " \"x\">"
                        "<!ENTITY % p" + n + " SYSTEM \"p\"><!NOTATION n" + n + " SYSTEM \"n\">";
             });
             return withDocumentType(Hostile::entries(1), "<!DOCTYPE Meldung [" + subset + "]>");
         }},
        // References: a text of character references and of references to
        // the predefined entities, up to the references.
        {"character-references", "compressed",
         [] { return compressed(Hostile::entries(1, "<t>" + QByteArray("&#65;").repeated(int(references)) + "</t>")); }},
        {"character-references-stream", "compressed",
         [] {
             return compressed(
                 streamReading(Hostile::entries(1, "<t>" + QByteArray("&#65;").repeated(int(references)) + "</t>")));
         }},
        {"entity-references-stream", "compressed",
         [] {
             return compressed(
                 streamReading(Hostile::entries(1, "<t>" + QByteArray("&amp;").repeated(int(references)) + "</t>")));
         }},
        // Names: the longest names, one for all elements, up to the
        // characters of the names in tags; distinct ones as many.
        {"long-names", "compressed",
         [] { return compressed(Hostile::entries(1, ("<" + longName(0) + "/>").repeated(int(characters / name)))); }},
        {"long-names-stream", "compressed",
         [] {
             return compressed(
                 streamReading(Hostile::entries(1, ("<" + longName(0) + "/>").repeated(int(characters / name)))));
         }},
        {"distinct-names", "compressed",
         [] { return compressed(Hostile::entries(1, repeat(characters / name, [](qint64 i) { return "<" + longName(i) + "/>"; }))); }},
        // Attributes: the most of them per element, up to the attributes of
        // a file, their values up to the characters; the longest names in
        // every tag, up to the characters of attribute names.
        {"attribute-values", "compressed",
         [] {
             const qint64 elements = ReadBounds::maxXmlAttributes / ReadBounds::maxXmlElementAttributes - 4;
             const QByteArray value(int(characters / ReadBounds::maxXmlAttributes), 'v');
             return compressed(Hostile::entries(1, wideTag(shortAttributeName, value).repeated(int(elements))));
         }},
        {"attribute-names-stream", "compressed",
         [] { return compressed(streamReading(Hostile::entries(1, longAttributeNames()))); }},
        // Nodes of every kind up to the nodes, their characters up to the
        // bound where they are kept, their bytes up to the bound where not.
        {"texts", "compressed",
         [] {
             const QByteArray text(int(characters / (nodes / 2)) - 1, 't');
             return compressed(Hostile::entries(1, ("<t>" + text + "</t>").repeated(int(nodes / 2))));
         }},
        {"long-text", "compressed",
         [] { return compressed(Hostile::entries(1, "<t>" + QByteArray(int(characters), 't') + "</t>")); }},
        {"cdata-sections", "compressed",
         [] {
             const QByteArray text(int(characters / nodes), 'c');
             return compressed(Hostile::entries(1, "<t>" + ("<![CDATA[" + text + "]]>").repeated(int(nodes)) + "</t>"));
         }},
        {"comments", "compressed",
         [] {
             const QByteArray comment = "<!--" + QByteArray(int(fitting(nodes)) - 7, 'c') + "-->";
             return compressed(Hostile::entries(1, comment.repeated(int(nodes))));
         }},
        {"comments-stream", "compressed",
         [] {
             const QByteArray comment = "<!--" + QByteArray(int(fitting(nodes)) - 7, 'c') + "-->";
             return compressed(streamReading(Hostile::entries(1, comment.repeated(int(nodes)))));
         }},
        {"instructions-stream", "compressed",
         [] {
             const QByteArray instruction = "<?t " + QByteArray(int(fitting(nodes)) - 6, 'd') + "?>";
             return compressed(streamReading(Hostile::entries(1, instruction.repeated(int(nodes)))));
         }},
        // White space: runs as long as a text may be between elements, and
        // inside tags, up to the bytes.
        {"whitespace-stream", "compressed",
         [] {
             const QByteArray piece = "<x/>" + QByteArray(int(run), ' ');
             return compressed(streamReading(Hostile::entries(1, piece.repeated(int(fitting(piece.size()))))));
         }},
        {"whitespace-in-tags", "compressed",
         [] {
             const QByteArray piece = "<x" + QByteArray(int(run), ' ') + "/>";
             return compressed(Hostile::entries(1, piece.repeated(int(fitting(piece.size())))));
         }},
        // Nesting: nests of the deepest, up to the nodes.
        {"deep-nesting", "compressed",
         [] {
             const int depth = ReadBounds::maxXmlDepth - 2;
             const QByteArray nest = QByteArray("<n>").repeated(depth) + QByteArray("</n>").repeated(depth);
             return compressed(Hostile::entries(1, nest.repeated(int(nodes / depth))));
         }},
        // Namespace declarations: the most in scope, then elements up to the
        // nodes.
        {"namespace-declarations", "compressed",
         [] { return compressed(Hostile::entries(1, declarationsInScope(nodes))); }},
        {"registration-namespace-declarations", "registration",
         [] { return Hostile::registration(1, declarationsInScope(nodes)); }},
        {"registration-comments", "registration",
         [] {
             const QByteArray comment = "<!--" + QByteArray(int(fitting(nodes)) - 7, 'c') + "-->";
             return Hostile::registration(1, comment.repeated(int(nodes)));
         }},
        // Encodings: a UTF-16 file of the most bytes, a Latin-1 file whose
        // UTF-8 takes the most bytes (in comments, which are not kept).
        {"utf-16", "entries",
         [] {
             // Written and decoded, the bytes of two comments of the longest
             // markup each.
             const QByteArray comment = "<!--" + QByteArray(int(run) - 8, 'c') + "-->";
             const QString text = QString::fromUtf8(Hostile::entries(1, comment.repeated(2)).replace("UTF-8", "UTF-16"));
             return "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
         }},
        {"latin-1", "entries",
         [] {
             // Written and decoded, the bytes of eight comments of a quarter
             // of the longest markup, each character two bytes in UTF-8.
             const QByteArray xml = Hostile::entries(1).replace("UTF-8", "ISO-8859-1");
             const QByteArray comment = "<!--" + QByteArray(int(run / 4), '\xfc') + "-->";
             return QByteArray(xml).insert(xml.lastIndexOf("</"), comment.repeated(8));
         }},
        // Workbooks: a sheet of the most markup of every kind and the longest
        // names, shared strings of the most nodes and attributes, a part of
        // the most comments, the most namespace declarations.
        {"sheet-elements", "xlsx",
         [] {
             return workbookWith("xl/worksheets/sheet1.xml",
                                 [](QByteArray& sheet) { beforeSheetData(sheet, QByteArray("<x/>").repeated(int(sheetNodes))); });
         }},
        {"sheet-comments", "xlsx",
         [] {
             const QByteArray comment = "<!--" + QByteArray(int(XlsxPackage::maxPartSize / sheetNodes) - 8, 'c') + "-->";
             return workbookWith("xl/worksheets/sheet1.xml",
                                 [&](QByteArray& sheet) { beforeSheetData(sheet, comment.repeated(int(sheetNodes))); });
         }},
        {"sheet-long-names", "xlsx",
         [] {
             const QByteArray tags = ("<" + longName(0) + "/>").repeated(int(characters / name));
             return workbookWith("xl/worksheets/sheet1.xml", [&](QByteArray& sheet) { beforeSheetData(sheet, tags); });
         }},
        {"sheet-attribute-names", "xlsx",
         [] {
             return workbookWith("xl/worksheets/sheet1.xml",
                                 [&](QByteArray& sheet) { beforeSheetData(sheet, longAttributeNames()); });
         }},
        {"sheet-whitespace", "xlsx",
         [] {
             const QByteArray piece = "<x/>" + QByteArray(int(run), ' ');
             return workbookWith("xl/worksheets/sheet1.xml", [&](QByteArray& sheet) {
                 beforeSheetData(sheet, piece.repeated(int((XlsxPackage::maxPartSize - 4096) / piece.size())));
             });
         }},
        {"sheet-namespace-declarations", "xlsx",
         [] {
             return workbookWith("xl/worksheets/sheet1.xml",
                                 [](QByteArray& sheet) { beforeSheetData(sheet, declarationsInScope(sheetNodes)); });
         }},
        {"shared-strings-elements", "xlsx",
         [] {
             return workbookWith("xl/sharedStrings.xml",
                                 [](QByteArray& part) { beforeRootEnd(part, QByteArray("<x/>").repeated(int(stringNodes))); });
         }},
        {"shared-strings-attributes", "xlsx",
         [] {
             const QByteArray tag = wideTag(shortAttributeName, QByteArray());
             const qint64 elements = (ReadBounds::maxStringAttributes - 1000) / ReadBounds::maxXmlElementAttributes;
             return workbookWith("xl/sharedStrings.xml",
                                 [&](QByteArray& part) { beforeRootEnd(part, tag.repeated(int(elements))); });
         }},
        {"shared-strings-namespace-declarations", "xlsx",
         [] {
             return workbookWith("xl/sharedStrings.xml",
                                 [](QByteArray& part) { beforeRootEnd(part, declarationsInScope(stringNodes)); });
         }},
        {"workbook-comments", "xlsx",
         [] {
             const QByteArray comment = "<!--" + QByteArray(int(XlsxPackage::maxPartSize / workbookNodes) - 8, 'c') + "-->";
             return workbookWith("xl/workbook.xml",
                                 [&](QByteArray& part) { beforeRootEnd(part, comment.repeated(int(workbookNodes))); });
         }},
        // A part read as a tree: elements of two attributes, their values of
        // twelve characters, each of its own, up to the memory of trees; the
        // same with names of their own.
        {"workbook-attributes", "xlsx",
         [] {
             const QByteArray elements = treeElements(
                 [](qint64 i) {
                     return "<x a=\"" + QByteArray::number(2 * i).rightJustified(12, '0') + "\" b=\""
                            + QByteArray::number(2 * i + 1).rightJustified(12, '0') + "\"/>";
                 },
                 [](qint64 i) { return 2 * (XmlTree::stringBytes(12) + entry(2 * i + 2)); });
             return workbookWith("xl/workbook.xml", [&](QByteArray& part) { beforeRootEnd(part, elements); });
         }},
        {"workbook-distinct-names", "xlsx",
         [] {
             const QByteArray elements = treeElements(
                 [](qint64 i) {
                     const QByteArray n = QByteArray::number(i);
                     return "<e" + n + " a" + n + "=\"" + n + "\" b" + n + "=\"-" + n + "\"/>";
                 },
                 [](qint64 i) {
                     const qint64 digits = QByteArray::number(i).size();
                     return 3 * (XmlTree::stringBytes(1 + digits) + entry(3 * i + 3)) + XmlTree::stringBytes(digits)
                            + XmlTree::stringBytes(1 + digits) + 2 * entry(2 * i + 2);
                 });
             return workbookWith("xl/workbook.xml", [&](QByteArray& part) { beforeRootEnd(part, elements); });
         }},
    };
    return all;
}

const Construct* findConstruct(const QString& name)
{
    for (const Construct& construct : constructs()) {
        if (construct.name == name)
            return &construct;
    }
    return nullptr;
}

// ---- packages: zip and compound-file constructs --------------------------------------------

// A construct of the workbook packages at a size: "zip-entries:9995".
bool isPackageKind(const QString& kind)
{
    return HostilePackage::constructs().contains(kind.section(QLatin1Char(':'), 0, 0));
}

// Per construct, the largest file the bounds accept and the least they
// refuse.
QStringList packageKinds()
{
    QStringList kinds;
    for (const QString& construct : HostilePackage::constructs()) {
        for (const qint64 size : {HostilePackage::largestAccepted(construct), HostilePackage::leastRefused(construct)}) {
            if (size >= 0)
                kinds << construct + QLatin1Char(':') + QString::number(size);
        }
    }
    return kinds;
}

QByteArray makePackage(const QString& kind)
{
    return HostilePackage::make(kind.section(QLatin1Char(':'), 0, 0), kind.section(QLatin1Char(':'), 1).toLongLong());
}

// ---- workbooks read as a cup series: the tables of each sheet, their titles matched ----------

// A workbook of the packages read as the cup series reads the workbook of
// the round before: "cup:zip-claimed-rows:4092".
bool isCupKind(const QString& kind)
{
    return kind.startsWith(QLatin1String("cup:")) && isPackageKind(kind.mid(4));
}

// The workbooks of the packages that a cup series reads, at the largest the
// bounds accept.
QStringList cupKinds()
{
    QStringList kinds;
    for (const char* construct : {"zip-claimed-rows", "biff-claimed-rows", "zip-cup-titles", "zip-cup-rows",
                                  "zip-cup-tables", "zip-shown-text", "biff-shown-text"})
        kinds << QStringLiteral("cup:%1:%2").arg(construct).arg(HostilePackage::largestAccepted(construct));
    return kinds;
}

// The tables read, and then merged as the round after them with 200 final
// entries, singles and pairs, as the office merges a round: all of the
// discipline that the title of the packages' tables ("1er Kunst Frauen")
// matches, merged into the first table of that title, each matched against
// every row of it.
QString readCup(const QString& path)
{
    QList<JorvDBString> disciplines;
    for (int d = 0; d < 20; ++d)
        disciplines << JorvDBString(QStringLiteral("%1er Kunst Frauen U%2").arg(d % 6 + 1).arg(d), d + 1);
    QList<CupDiscipline> series;
    QString refusal;
    const UserPromptHandler previous = setUserPromptHandler([&refusal](const UserPrompt& prompt) {
        refusal = prompt.text;
        return defaultAnswer(prompt);
    });
    readResults(path, series, disciplines, false);
    setUserPromptHandler(previous);
    ACStartResultlist current;
    for (int i = 0; i < 200; ++i) {
        ACStartResult entry;
        entry.combinedId = 1;
        entry.names << QStringLiteral("Name%1|Anna").arg(i);
        if (i % 2)
            entry.names << QStringLiteral("Name%1|Berta").arg(i);
        entry.clubs << QStringLiteral("RV Adler %1").arg(i % 7);
        entry.place = i / 20 + 1;
        entry.result = 10000 - i;
        current.entries << entry;
    }
    qint64 rows = 0;
    for (CupDiscipline& table : series) {
        mergeRound(table, current, 2);
        rows += table.rows.size();
    }
    return !refusal.isEmpty() ? refusal
                              : QStringLiteral("read, %1 tables, %2 rows, %3 merged")
                                    .arg(series.size())
                                    .arg(rows)
                                    .arg(200 - current.entries.size());
}

// ---- files aimed at the look-ups -----------------------------------------------------------

// Each construct aimed at a look-up at the size that showed its fault, and
// its control; the valid entries files imported whole at the size of a
// large competition.
QStringList aimedKinds()
{
    const QStringList sized = {"club-names:40000",         "athlete-names:20000",  "registration-clubs:40000",
                               "element-names:250000",     "element-names:520000", "element-names-stream:250000",
                               "logos:20000",              "blank-sections:16000000", "prefix-names:7000",
                               "zip-format-codes:65536",   "zip-relationship-ids:65536"};
    QStringList kinds;
    for (const QString& kind : sized)
        kinds << "aimed:" + kind << "aimed:" + kind + ":control";
    kinds << "import:valid-entries:16000" << "import:valid-entries:16000:control";
    return kinds;
}

bool isAimedKind(const QString& kind)
{
    return kind.startsWith(QLatin1String("aimed:")) || kind.startsWith(QLatin1String("import:"));
}

bool isAimedPackage(const QString& construct)
{
    return HostilePackage::aimedConstructs().contains(construct);
}

QByteArray makeAimed(const QString& kind)
{
    const QString construct = kind.section(QLatin1Char(':'), 1, 1);
    const int n = kind.section(QLatin1Char(':'), 2, 2).toInt();
    const bool control = kind.section(QLatin1Char(':'), 3, 3) == QLatin1String("control");
    return isAimedPackage(construct) ? HostilePackage::aimed(construct, n, control)
                                     : Hostile::aimed(construct, n, control);
}

QString aimedReader(const QString& kind)
{
    const QString construct = kind.section(QLatin1Char(':'), 1, 1);
    if (kind.startsWith(QLatin1String("import:")))
        return QStringLiteral("import");
    if (isAimedPackage(construct))
        return QStringLiteral("xlsx");
    if (Hostile::aimedIsRegistration(construct))
        return QStringLiteral("registration");
    return Hostile::aimedSuffix(construct) == QLatin1String("xqz") ? QStringLiteral("compressed")
                                                                   : QStringLiteral("entries");
}

// An entries file imported quietly into a fresh entries file of the test
// rules, made in the file's folder.
QString importEntries(const QString& path)
{
    QDir::setCurrent(QFileInfo(path).path());
    ImportFiles target;
    if (!target.ok())
        return QStringLiteral("no entries file to import into");
    XmlImport reader(path);
    MeldeImportEngine engine;
    const bool imported = engine.importMeldung(&reader, target.db, target.rules, true, false, true);
    JorvDBList<ACCompetitorData> stored;
    ACCompetitorData::getACCompetitors(target.db, stored, nullptr, 0);
    return QStringLiteral("%1, %2 entries stored")
        .arg(imported ? QStringLiteral("imported") : QStringLiteral("not imported"))
        .arg(stored.size());
}

// ---- files imported with the similarity questions ------------------------------------------

// The shapes of files imported with questions at the sizes that once
// showed their cost, and the longest names the bound admits: by the engine
// with the questions, by the import dialog, and quietly for comparison.
QStringList questionKinds()
{
    const QStringList sized = {"empty-club-key:1:2000",
                               "empty-athlete-keys:1:2000",
                               "long-club-name:4000000:2000",
                               "long-club-name:30000000:2000",
                               "many-new-clubs:1000:2000:1980",
                               "many-new-clubs:1000:2000:240",
                               "many-new-athletes:2000:200:2000",
                               "many-new-athletes:2000:200:240",
                               "many-new-clubs:16000:5000:8",
                               "many-new-athletes:5000:2000:8",
                               "shared-prefix:16000:0:1980",
                               "shared-prefix:16000:0:240",
                               "shared-prefix-athletes:16000:0:1980",
                               "shared-prefix-athletes:16000:0:240",
                               "group-clubs:5000:2001:60",
                               "group-clubs:5000:2001:256",
                               "group-athletes:5000:2000:60",
                               "group-athletes:5000:2000:256",
                               "club-of-long-names:1:20000:256",
                               "club-of-long-names:100:20000:256"};
    QStringList kinds;
    for (const QString& kind : sized)
        kinds << "questions:" + kind << "dialog:" + kind << "editors:" + kind << "quiet:" + kind;
    return kinds;
}

bool isQuestionKind(const QString& kind)
{
    for (const char* reader : {"questions:", "dialog:", "editors:", "quiet:"}) {
        if (kind.startsWith(QLatin1String(reader)))
            return true;
    }
    return false;
}

// The file and the records stored before of a kind; only the records (of
// the file's shape at size 0) when it names them.
Hostile::QuestionCase questionCaseOf(const QString& kind, bool withFile = true)
{
    const QStringList parts = kind.split(QLatin1Char(':'));
    const bool stored = parts.size() > 3;
    return Hostile::questionCase(parts.value(1), withFile || !stored ? parts.value(2).toInt() : 0,
                                 stored ? parts.value(3).toInt() : -1, parts.value(4).toInt());
}

// The import dialog as the user runs it, an entry's editor closed at once
// (the entry is not stored).
class DialogWithoutEditors : public MeldeImportDialog
{
public:
    DialogWithoutEditors() : MeldeImportDialog(true) {}
    void editSheet(ACCompetitorSheet*) override {}
};

// An import with the questions into an entries file that holds the shape's
// clubs and athletes, made in the file's folder before it is timed.
class QuestionImport
{
public:
    QuestionImport(const QString& kind, const QString& path) : kind(kind), path(path)
    {
        QDir::setCurrent(QFileInfo(path).path());
        const Hostile::QuestionCase shaped = questionCaseOf(kind, false);
        ready = target.ok() && storeAddresses(target.db, shaped.storedClubs, shaped.storedAthletes);
    }

    QString run()
    {
        if (!ready)
            return QStringLiteral("no entries file to import into");
        int questions = 0;
        const UserPromptHandler previous = setUserPromptHandler([&questions](const UserPrompt& prompt) {
            questions += prompt.title == QLatin1String("findSimilar") ? 1 : 0;
            return defaultAnswer(prompt);
        });
        // With editors, a new club or person is stored as its editor stores
        // it on "Speichern"; without, as in a program without windows, the
        // import ends at the first new one.
        const bool editors = kind.startsWith(QLatin1String("editors:"));
        const ImportedClubEditor clubs = setImportedClubEditor(
            [editors](AddressDB* db, Club* club, StoredSearch<Club>*, const RecordAnswers*) -> QDialog* {
                if (editors)
                    club->ID = db->insertVerein(*club);
                return nullptr;
            });
        const ImportedPersonEditor persons =
            setImportedPersonEditor([editors](AddressDB* db, Athlete* person, StoredSearch<Athlete>*, QDialog*,
                                              const RecordAnswers*) -> QDialog* {
                if (editors)
                    person->ID = db->insertSportler(*person);
                return nullptr;
            });
        bool imported = false;
        QString error;
        if (kind.startsWith(QLatin1String("dialog:")) || editors) {
            // The dialog keeps the folder of the file in the entries file's
            // settings.
            JorvProps::setDB(target.db);
            DialogWithoutEditors dialog;
            imported = dialog.importChosenFile(path, ImportKavo, target.db, target.rules, false, false, false);
            error = dialog.errorText;
            JorvProps::setDB(nullptr);
        } else {
            XmlImport reader(path);
            MeldeImportEngine engine;
            imported = engine.importMeldung(&reader, target.db, target.rules, true, false,
                                            kind.startsWith(QLatin1String("quiet:")));
            error = engine.errorText;
        }
        setImportedClubEditor(clubs);
        setImportedPersonEditor(persons);
        setUserPromptHandler(previous);
        if (!imported && !error.isEmpty())
            return error;
        return QStringLiteral("%1, %2 questions, %3 clubs %4 athletes")
            .arg(imported ? QStringLiteral("imported") : QStringLiteral("not imported"))
            .arg(questions)
            .arg(target.rows("vereine").size())
            .arg(target.rows("sportler").size());
    }

private:
    const QString kind;
    const QString path;
    ImportFiles target;
    bool ready = false;
};

// ---- every kind ------------------------------------------------------------------------------

QByteArray make(const QString& kind, const QString& path)
{
    if (isCupKind(kind))
        return makePackage(kind.mid(4));
    if (isPackageKind(kind))
        return makePackage(kind);
    if (isAimedKind(kind))
        return makeAimed(kind);
    if (isQuestionKind(kind))
        return questionCaseOf(kind).file;
    bool number = false;
    const int hostile = kind.toInt(&number);
    if (number)
        return Hostile::file(Hostile::Kind(hostile));
    if (const Construct* construct = findConstruct(kind))
        return construct->make();
    if (kind == QLatin1String("entries"))
        return largestEntries();
    if (kind == QLatin1String("compressed")) {
        const QByteArray xml = largestEntries();
        return Hostile::compressedEntries(xml, 0, ' ', QByteArray());
    }
    if (kind == QLatin1String("registration"))
        return largestEntries("Kunstradmeldung");
    if (kind == QLatin1String("xlsx"))
        return largestXlsx(path);
    return largestXls();
}

// The reader that reads the file of a kind, as "read" takes it.
QString readerOf(const QString& kind)
{
    if (isCupKind(kind))
        return QStringLiteral("cup");
    if (isPackageKind(kind))
        return HostilePackage::suffix(kind.section(QLatin1Char(':'), 0, 0));
    if (isAimedKind(kind))
        return aimedReader(kind);
    if (isQuestionKind(kind))
        return kind;
    bool number = false;
    const int hostile = kind.toInt(&number);
    if (number) {
        const QString suffix = Hostile::suffix(Hostile::Kind(hostile));
        return Hostile::isRegistration(Hostile::Kind(hostile)) ? QStringLiteral("registration")
               : suffix == QLatin1String("xqz")               ? QStringLiteral("compressed")
               : suffix == QLatin1String("xml")               ? QStringLiteral("entries")
                                                              : suffix;
    }
    if (const Construct* construct = findConstruct(kind))
        return construct->reader;
    return kind;
}

QString suffixOf(const QString& reader)
{
    return reader == QLatin1String("compressed")   ? QStringLiteral("xqz")
           : reader.startsWith(QLatin1String("xls")) ? reader
           : reader == QLatin1String("cup")          ? QStringLiteral("xlsx")
                                                     : QStringLiteral("xml");
}

int read(const QString& reader, const QString& path)
{
    setUserPromptHandler(defaultAnswer);
    std::unique_ptr<QuestionImport> questions;
    if (isQuestionKind(reader))
        questions = std::make_unique<QuestionImport>(reader, path);
    const long before = bench::peakMegabytes();
    const qint64 processorBefore = bench::processorMs();
    QElapsedTimer timer;
    timer.start();
    QString outcome;
    if (reader == QLatin1String("cup")) {
        outcome = readCup(path);
    } else if (reader.startsWith(QLatin1String("xls"))) {
        QString refusal;
        std::unique_ptr<ExcelReader> workbook(ExcelReader::create(path, &refusal));
        qint64 cells = 0;
        for (int i = 0; workbook && i < workbook->sheetCount(); ++i) {
            if (!workbook->selectSheet(i))
                continue;
            for (int row = 0, column = 0; workbook->nextCell(row, column); ++column, ++cells)
                workbook->cell(row, column);
        }
        refusal = workbook && !workbook->refusal().isEmpty() ? workbook->refusal() : refusal;
        outcome = !refusal.isEmpty() ? refusal
                  : workbook         ? QStringLiteral("read, %1 sheets, %2 cells")
                                   .arg(workbook->sheetCount())
                                   .arg(cells)
                                     : QStringLiteral("not read");
    } else if (reader == QLatin1String("registration")) {
        // A registration at the bounds need not name a club: read is read.
        KurasXmlImport registration(path);
        const QString refusal = registration.errorText;
        const bool imported = registration.import();
        outcome = !refusal.isEmpty() ? refusal
                  : imported         ? QStringLiteral("read, %1 entries").arg(registration.starter.size())
                                     : QStringLiteral("read");
    } else if (reader == QLatin1String("import")) {
        outcome = importEntries(path);
    } else if (questions) {
        outcome = questions->run();
    } else {
        XmlImport entries(path);
        const bool imported = entries.import();
        outcome = !entries.errorText.isEmpty() ? entries.errorText
                  : imported ? QStringLiteral("read, %1 entries").arg(entries.starter.size())
                             : QStringLiteral("not read");
    }
    outcome.replace(path, QStringLiteral("…"));
    std::printf("%-48s %7lld ms (%7lld ms processor) %5ld MB peak (%ld MB before)\n",
                qPrintable(outcome.left(48)), timer.elapsed(), bench::processorMs() - processorBefore, bench::peakMegabytes(),
                before);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Logos of entries files are pictures.
    bench::useOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(bench::quietMessages);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("make")) {
        QFile file(args[2]);
        const QByteArray bytes = make(args[1], args[2]);
        return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == QLatin1String("read"))
        return read(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("reader")) {
        std::printf("%s\n", qPrintable(readerOf(args[1])));
        return 0;
    }
    if (args == QStringList{QStringLiteral("constructs")}) {
        for (const Construct& construct : constructs())
            std::printf("%s\n", qPrintable(construct.name));
        for (const QString& kind : packageKinds() + cupKinds())
            std::printf("%s\n", qPrintable(kind));
        for (const QString& kind : aimedKinds() + questionKinds())
            std::printf("%s\n", qPrintable(kind));
        return 0;
    }
    QString reading = app.applicationFilePath();
    int seconds = 300;
    while (args.size() >= 2 && args[0].startsWith(QLatin1String("--"))) {
        if (args[0] == QLatin1String("--with"))
            reading = args[1];
        else if (args[0] == QLatin1String("--seconds"))
            seconds = args[1].toInt();
        args = args.mid(2);
    }

    QStringList kinds = args;
    if (kinds.isEmpty()) {
        for (int kind = 1; kind <= Hostile::kinds; ++kind)
            kinds << QString::number(kind);
        kinds << largest;
        for (const Construct& construct : constructs())
            kinds << construct.name;
        kinds << packageKinds() << cupKinds();
        kinds << aimedKinds() << questionKinds();
    }
    QTemporaryDir folder;
    for (const QString& kind : kinds) {
        const QString reader = readerOf(kind);
        const QString path = folder.filePath(QStringLiteral("file.") + suffixOf(reader));
        if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("make"), kind, path}) != 0) {
            std::printf("%-36s cannot be made\n", qPrintable(kind));
            continue;
        }
        std::printf("%-36s %6lld KB  ", qPrintable(kind), QFile(path).size() / 1024);
        std::fflush(stdout);
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(reading, {QStringLiteral("read"), reader, path});
        if (!process.waitForFinished(seconds * 1000)) {
            process.kill();
            process.waitForFinished();
            std::printf("still reading after %d s: ended\n", seconds);
        } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            std::printf("the reader ended with %d\n", process.exitCode());
        }
        std::fflush(stdout);
        QFile::remove(path);
    }
    return 0;
}
