/*
 * Builds, in memory, the import files that strain a reader: huge counts, long names, odd
 * encodings, nested namespaces and names chosen to share one hash. file() picks a fixed document
 * by its Kind, aimed() scales a construct to n names and offers a control of like form, and
 * questionCase() pairs an entries file with the stored clubs and athletes and the results expected
 * of its import. All three put small text builders together around a valid document. suffix(),
 * aimedSuffix(), isRegistration() and aimedIsRegistration() tell the caller how to name and read
 * the bytes, so they must be kept in step with the builders.
 */
#include "hostilefiles.h"

#include "hostilepackages.h"

#include "documents/biff8.h"
#include "documents/readbounds.h"
#include "documents/xmltree.h"
#include "testsupport.h"
#include "workbookfixtures.h"
#include "xmlfixture.h"

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>

#include <algorithm>
#include <functional>
#include <random>

namespace Hostile {

namespace {

// Ends in exactly one newline. withDocumentType() counts on that character, and file() uses this
// length to insert after the declaration or to cut it off.
const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Elements "a" of n attributes each, their values empty.
QByteArray wideTag(const QByteArray& name, int attributes)
{
    // The names are numbered because XML forbids one attribute twice in a tag: wideTag("x", 2)
    // gives <x a0="" a1=""/>.
    QByteArray tag = "<" + name;
    for (int i = 0; i < attributes; ++i)
        tag += " a" + QByteArray::number(i) + "=\"\"";
    return tag + "/>";
}

// A document type of root that declares entity e of these characters.
QByteArray entityDeclaration(const QByteArray& root, const QByteArray& value)
{
    // The value stands between double quotes, so it must not hold any itself.
    return "<!DOCTYPE " + root + " [<!ENTITY e \"" + value + "\">]>\n";
}

// A declaration of the encoding, then the text in that encoding.
QByteArray encoded(const char* encoding, const QByteArray& utf8)
{
    // Only the declaration stays in ASCII. In IBM037, an EBCDIC code page, "<" is the byte 0x4C,
    // so a search of the raw bytes for the ASCII character does not find the tags. Qt must have a
    // codec of the given name.
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>"
           + QTextCodec::codecForName(encoding)->fromUnicode(QString::fromUtf8(utf8));
}

} // namespace

// Makes a small valid workbook, reads all parts of the package into a map, lets change edit the
// map, and packs it again. The map is keyed by the path within the package, so change can edit,
// replace or add parts. The result is empty if making, opening or packing the file fails.
QByteArray workbook(const std::function<void(QMap<QString, QByteArray>&)>& change)
{
    QTemporaryDir folder;
    const QString made = folder.filePath(QStringLiteral("made.xlsx"));
    const Fixture::XlsxSheet sheet{QStringLiteral("A"), QString(), QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"),
                                   QByteArray()};
    if (!Fixture::writeXlsx(made, {sheet}, {QStringLiteral("x")}, {0}, {}))
        return QByteArray();
    QMap<QString, QByteArray> parts;
    QuaZip zip(made);
    if (!zip.open(QuaZip::mdUnzip))
        return QByteArray();
    // The entry object reads whichever file the package currently stands at, so it is made anew
    // after each step and is gone before the next.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile entry(&zip);
        entry.open(QIODevice::ReadOnly);
        parts.insert(zip.getCurrentFileName(), entry.readAll());
    }
    zip.close();
    change(parts);
    const QString changed = folder.filePath(QStringLiteral("changed.xlsx"));
    return Fixture::writeZip(changed, parts) ? readFileBytes(changed) : QByteArray();
}

namespace {

// What goes before the end tag of the part's root.
void insertAtEnd(QByteArray& part, const QByteArray& inner)
{
    // The last "</" of a part belongs to its root, so <a><b/></a> receives the new text just
    // before </a>. The root needs an end tag of its own.
    part.insert(part.lastIndexOf("</"), inner);
}

// A document type of root whose internal subset holds the declarations.
QByteArray documentType(const QByteArray& root, const QByteArray& declarations)
{
    return "<!DOCTYPE " + root + " [" + declarations + "]>\n";
}

// The document with a document type after its declaration line.
QByteArray withDocumentType(QByteArray xml, const QByteArray& type)
{
    // The 3 covers "?>" and the newline after it; the document must therefore start with a
    // declaration line such as the one above.
    return xml.insert(xml.indexOf("?>") + 3, type);
}

// The text in UTF-16 (little-endian, after a byte-order mark).
QByteArray utf16(const QString& text)
{
    // The units are copied as they lie in memory, two bytes each, without a codec. That lets a
    // lone surrogate through, which a conversion could replace.
    return "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

const QByteArray spreadsheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The number makes the athlete's name unique: 0 gives "Anna", 7 gives "A7". The other data are the
// same for all entries.
QByteArray entry(int number)
{
    const QByteArray name = number == 0 ? "Anna" : "A" + QByteArray::number(number);
    return "<Starter><Kopfdaten><Disziplin>1er Kunst Elite</Disziplin><AK>E</AK><Geschlecht>w</Geschlecht>"
           "<WBName>"
           + name
           + "</WBName><Verein>RV Adler</Verein><Verband>BDR</Verband><Sportler><Vorname>" + name
           + "</Vorname><Nachname>Berger</Nachname><Geschlecht>w</Geschlecht><Jahrgang>1990</Jahrgang><Geb Tag=\"1\" Monat=\"3\"/>"
             "</Sportler>"
             "</Kopfdaten><Wertungsbogen><Uebung><LaufendeNummer>1</LaufendeNummer><Uebungsnummer>1001a"
             "</Uebungsnummer></Uebung><Aufgestellt>3,50</Aufgestellt></Wertungsbogen></Starter>";
}

// An xls workbook of 150,000 sheet records, all naming the sheet that
// starts right after the globals' own start and never ends.
QByteArray repeatedSheets()
{
    using namespace Fixture;
    Biff globals;
    globals.record(0x0809, u16(0x0600) + u16(0x0005) + u32(0) + u32(0));
    // The offset is taken before the next record is appended, so it points at that record's first
    // byte. The sheet records below all name this one offset.
    const quint32 sheet = quint32(globals.stream.size());
    globals.record(0x0809, u16(0x0600) + u16(0x0010) + u32(0) + u32(0));
    globals.record(0x0809, u16(0x0600) + u16(0x0020) + u32(0) + u32(0));
    globals.record(0x00E0, u16(0) + u16(0) + QByteArray(16, '\0'));
    Biff record;
    record.record(0x0085, u32(sheet) + u16(0) + shortString(QStringLiteral("S")));
    // One record is built and its bytes repeated, which gives the same stream as 150,000 calls
    // would.
    globals.stream += record.stream.repeated(150000);
    globals.record(0x000A, QByteArray());
    return CompoundFile::build(QStringLiteral("Workbook"), globals.stream);
}

} // namespace

// The registration counterpart of entries(): n starters with names of their own, and extra placed
// after the club and before the first starter.
QByteArray registration(int n, const QByteArray& extra)
{
    QByteArray starters;
    for (int i = 0; i < n; ++i) {
        const QByteArray name = i == 0 ? "Anna" : "A" + QByteArray::number(i);
        starters += "<Starter><Kopf><Disziplin>1er Kunstradsport Frauen</Disziplin><Startername>" + name
                    + "</Startername></Kopf><Sportler><Vorname>" + name
                    + "</Vorname><Nachname>Berger</Nachname><Gebdat>1990-05-17</Gebdat><Geschlecht>W</Geschlecht>"
                      "</Sportler><Uebungen><Uebung><Reihenfolge>1</Reihenfolge><Nr>1001a</Nr></Uebung></Uebungen>"
                      "<Aufgestellt>3,5</Aufgestellt></Starter>";
    }
    return declaration + "<Kunstradmeldung><Hauptversion>17</Hauptversion><VereinMeldung>RV Adler</VereinMeldung>"
           + extra + starters + "</Kunstradmeldung>\n";
}

// The empty elements inside a nest of namespace declarations: what each
// costs shows in their number; the sanitizers, which look for memory
// faults in the same code at any number, read a tenth of them.
constexpr int nestedElements = sanitizedBuild ? 70000 : 700000;

// Each level declares the same prefixes again, so the inner text lies within depth * prefixes
// declarations. With depth 2 and one prefix the result is <n xmlns:p0="urn:p"><n
// xmlns:p0="urn:p">, the inner text, then </n></n>.
QByteArray namespaceNest(int depth, int prefixes, const QByteArray& inner)
{
    QByteArray start = "<n";
    for (int i = 0; i < prefixes; ++i)
        start += " xmlns:p" + QByteArray::number(i) + "=\"urn:p\"";
    start += ">";
    return start.repeated(depth) + inner + QByteArray("</n>").repeated(depth);
}

QByteArray prefixed(const QByteArray& part)
{
    QString text = QString::fromUtf8(part);
    // The look-ahead asks for a letter or underscore after the bracket, so "<?xml" and "<!--" stay
    // as they are while <row> becomes <x:row> and </row> becomes </x:row>. Element names must not
    // have a prefix yet, or they would get a second one.
    text.replace(QRegularExpression(QStringLiteral("<(/?)(?=[A-Za-z_])")), QStringLiteral("<\\1x:"));
    // The default namespace must become that of the prefix x, or the renamed elements would belong
    // to no declared namespace. Attributes keep their names, and a declaration such as xmlns:r
    // does not match.
    text.replace(QStringLiteral(" xmlns=\""), QStringLiteral(" xmlns:x=\""));
    return text.toUtf8();
}

// The stated Anzahl agrees with the number of starters, and extra goes in front of them. The text
// begins with the declaration constant, which callers use as the insert position for a document
// type.
QByteArray entries(int n, const QByteArray& extra)
{
    QByteArray starters;
    for (int i = 0; i < n; ++i)
        starters += entry(i);
    return declaration + "<Meldung><Version>20030602</Version>" + extra + "<Startpositionen><Anzahl>"
           + QByteArray::number(n) + "</Anzahl>" + starters + "</Startpositionen></Meldung>\n";
}

// Writes the layout of qCompress: four bytes of uncompressed length, high byte first, then the
// zlib stream. The text is head, count times filler, and tail, handed over piece by piece, so that
// it never lies in memory as a whole. A stated value of 0 or more replaces the true length in the
// first four bytes; a negative one keeps the true length.
QByteArray compressedEntries(const QByteArray& head, qint64 count, char filler, const QByteArray& tail,
                             qint64 stated)
{
    const qint64 length = head.size() + count + tail.size();
    const quint32 size = quint32(stated < 0 ? length : stated);
    QByteArray out;
    // From the high byte down: a size of 0x01020304 is written as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((size >> shift) & 0xff);
    const QByteArray fill(1 << 20, filler);
    int stage = 0;
    qint64 fed = 0;
    // Stage 0 hands out the head, stage 1 the filler and then the tail, and stage 2 returns empty
    // arrays however often it is asked. The state is captured by reference, so it must last until
    // deflated() has returned.
    return out + HostilePackage::deflated([&]() -> QByteArray {
        if (stage == 0) {
            stage = 1;
            return head;
        }
        if (fed < count) {
            // The last piece may be shorter: a count of 2.5 MiB goes out as 1 MiB, 1 MiB and 0.5
            // MiB.
            const qint64 piece = std::min<qint64>(fill.size(), count - fed);
            fed += piece;
            return fill.left(int(piece));
        }
        if (stage == 1) {
            stage = 2;
            return tail;
        }
        return QByteArray();
    });
}

QString suffix(Kind kind)
{
    // The groups follow what file() builds: workbook() gives xlsx, and text packed by qCompress()
    // or compressedEntries() gives xqz. A kind not listed counts as plain xml, so a new packed
    // kind has to be added here too.
    switch (kind) {
    case WorkbookEntities:
    case WorkbookEncoding:
    case PackageFlood:
    case WorkbookNamespaceNest:
    case PrefixedWorkbook:
    case SharedStringsElements:
    case SharedStringsAttributes:
    case SheetElements:
    case WorkbookComments:
        return QStringLiteral("xlsx");
    case RepeatedSheets:
        return QStringLiteral("xls");
    case CompressedText:
    case ExternalEntities:
    case Comments:
    case Instructions:
    case CDataSections:
    case LongNames:
    case LongAttributeNames:
    case ManyNames:
    case RepeatedNames:
    case NamespaceNest:
        return QStringLiteral("xqz");
    default:
        return QStringLiteral("xml");
    }
}

QByteArray file(Kind kind)
{
    const QByteArray entity(4000, 'x');
    switch (kind) {
    case WorkbookEntities:
        // A million references to an entity of 4,000 characters stand for 4,000,000,000
        // characters, while the part itself holds only about three million. The type goes directly
        // behind "?>", so it does not matter whether a newline follows there.
        return workbook([&](QMap<QString, QByteArray>& parts) {
            QByteArray& book = parts[QStringLiteral("xl/workbook.xml")];
            book.insert(book.indexOf("?>") + 2, entityDeclaration("workbook", entity));
            insertAtEnd(book, "<definedNames><definedName name=\"e\">" + QByteArray("&e;").repeated(1000000)
                                  + "</definedName></definedNames>");
        });
    case EntriesEntities:
        // 150,000 references of 4,000 characters each come to 600 million characters in one Logo
        // element.
        return entries(1, "<Logo Verein=\"RV Adler\">" + QByteArray("&e;").repeated(150000) + "</Logo>")
            .insert(declaration.size(), entityDeclaration("Meldung", entity));
    case TextBeyondNodeCount:
        // Here the references come to 280 million characters: the load is in the text, since the
        // document has only a handful of elements.
        return entries(1, "<Logo Verein=\"RV Adler\">" + QByteArray("&e;").repeated(70000) + "</Logo>")
            .insert(declaration.size(), entityDeclaration("Meldung", entity));
    case EntriesEncoding:
        // encoded() writes a declaration of its own, so the one from entries() is cut off first; a
        // second one would not be well-formed.
        return encoded("IBM037", entries(1, wideTag("Logo", 150000)).mid(declaration.size()));
    case WorkbookEncoding:
        return workbook([](QMap<QString, QByteArray>& parts) {
            parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
                encoded("IBM037", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<sheetData><row r=\"1\">"
                                      + wideTag("c", 60000) + "</row></sheetData></worksheet>");
        });
    case HarmlessUtf32: {
        // Ordinary content in a rare encoding. The comment in front holds a single quotation mark,
        // which a scan for quoted values must not take for the start of one.
        const QString text = QString::fromUtf8(entries(300, "<!-- \" -->").replace("UTF-8", "UTF-32"));
        // The two zero bytes of the mark are added as a sized array, because a zero within a
        // string literal would end it at the conversion.
        QByteArray utf32 = "\xff\xfe" + QByteArray(2, '\0');
        for (const uint code : text.toUcs4()) {
            // Four bytes for each character, low byte first: "A" becomes 41 00 00 00.
            for (int shift = 0; shift < 32; shift += 8)
                utf32 += char((code >> shift) & 0xff);
        }
        return utf32;
    }
    case EntityTag:
        // The entity holds a whole element of 500 attributes, so a tag appears only once the
        // reference is expanded. Single quotes enclose it because the attributes use double ones.
        return entries(1, "<Logo>&e;</Logo>")
            .insert(declaration.size(), "<!DOCTYPE Meldung [<!ENTITY e '" + wideTag("b", 500) + "'>]>\n");
    case CompressedText:
        return compressedEntries(declaration + "<Meldung><Logo Verein=\"RV Adler\">", 199 * 1024 * 1024, 'A',
                                 "</Logo></Meldung>\n");
    case PackageFlood:
        return workbook([](QMap<QString, QByteArray>& parts) {
            // Each of the four parts gets 990,000 elements, a little under a million, but the
            // package as a whole gets 3,960,000.
            const QByteArray flood = QByteArray("<x/>").repeated(990000);
            for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/styles.xml"})
                insertAtEnd(parts[QLatin1String(name)], flood);
        });
    case RepeatedSheets:
        return repeatedSheets();
    case ByteOrderMarkInValue:
        // The three bytes are the UTF-8 form of U+FEFF, placed inside the value and not at the
        // start of the file, where they would be a mark of the encoding.
        return entries(1, "<Logo Verein=\"\xef\xbb\xbfRV Adler\"/>");
    case AttributeDefaults: {
        QByteArray defaults;
        // One list gives the element Logo 50,000 attributes with defaults. The entry has no Logo
        // element, so the declarations are the whole load.
        for (int i = 0; i < 50000; ++i)
            defaults.append(" a").append(QByteArray::number(i)).append(" CDATA \"x\"");
        return withDocumentType(entries(1), documentType("Meldung", "<!ATTLIST Logo" + defaults + ">"));
    }
    case AttributeLists: {
        QByteArray lists;
        // Here each attribute has a list of its own, and the document does hold a Starter element,
        // to which all 200,000 defaults apply.
        for (int i = 0; i < 200000; ++i)
            lists.append("<!ATTLIST Starter a").append(QByteArray::number(i)).append(" CDATA \"x\">");
        return withDocumentType(registration(1), documentType("Kunstradmeldung", lists));
    }
    case ExternalEntities:
        // The entity is declared 1,100,000 times at 22 bytes, about 24 MB of text, but no
        // reference uses it. Repeated declarations are allowed in XML, where the first one counts.
        // The 1 at the end is the fastest compression level.
        return qCompress(withDocumentType(entries(1), documentType("Meldung", QByteArray("<!ENTITY e SYSTEM 's'>")
                                                                                  .repeated(1100000))),
                         1);
    case ExternalDocumentType:
        return withDocumentType(entries(1), "<!DOCTYPE Meldung SYSTEM \"meldung.dtd\">\n");
    case Comments:
        // The comments alone reach the bound for elements although none of them is one; the
        // elements of the entry come on top.
        return qCompress(entries(1, QByteArray("<!---->").repeated(int(ReadBounds::maxXmlElements))), 1);
    case Instructions:
        return qCompress(withDocumentType(entries(1, QByteArray("<?a?>").repeated(int(ReadBounds::maxXmlElements))),
                                          "<!DOCTYPE Meldung>\n"),
                         1);
    case CDataSections:
        return qCompress(entries(1, "<Logo>" + QByteArray("<![CDATA[x]]>").repeated(int(ReadBounds::maxXmlElements))
                                        + "</Logo>"),
                         1);
    case RegistrationComments:
        return registration(1, QByteArray("<!---->").repeated(int(ReadBounds::maxXmlElements)));
    case Texts:
        // Half the bound in elements, each with one text in it: counted together, elements and
        // texts reach the bound, while the elements alone stay below it.
        return entries(1, QByteArray("<x>t</x>").repeated(int(ReadBounds::maxXmlElements / 2)));
    case LongNames:
        // The head breaks off within a tag, so the filler continues its name: one element name of
        // 31,457,281 characters.
        return compressedEntries(declaration + "<Meldung><a", 30 << 20, 'a', "/></Meldung>\n");
    case LongAttributeNames: {
        QByteArray tags;
        for (int element = 0; element < 4; ++element) {
            tags += "<x";
            // 2,992 letters and a nine-digit number give names of 3,001 characters. The number
            // runs on through the four elements, so the 1,000 names all differ and differ only at
            // their end.
            for (int i = 0; i < 250; ++i)
                tags += " " + QByteArray(2992, 'a') + QByteArray::number(100000000 + element * 250 + i) + "=\"\"";
            tags += "/>";
        }
        return qCompress(entries(1, tags), 1);
    }
    case ManyNames: {
        QByteArray tags;
        // A tag takes 243 bytes: "<", 232 letters, eight digits and "/>". Reserving 245 for each
        // avoids growing the array step by step.
        tags.reserve(140000 * 245);
        const QByteArray stem(232, 'n');
        for (int i = 0; i < 140000; ++i)
            tags.append('<').append(stem).append(QByteArray::number(10000000 + i)).append("/>");
        return qCompress(entries(1, tags), 1);
    }
    case LongReference:
        // The leading zeros do not change the value: the reference still means character 65, "A",
        // but is 302 characters long.
        return entries(1, "<Logo Verein=\"RV Adler\">&#" + QByteArray(297, '0') + "65;</Logo>");
    case RepeatedNames: {
        // The names are exactly as long as allowed and all the same. The division sets their
        // number so that together they come close to maxCharacters without passing it.
        const QByteArray tag = "<" + QByteArray(ReadBounds::maxXmlNameLength, 'n') + "/>";
        return qCompress(entries(1, tag.repeated(int(ReadBounds::maxCharacters / ReadBounds::maxXmlNameLength))), 1);
    }
    case References:
        // One reference more than the bound allows.
        return entries(1, "<Logo Verein=\"RV Adler\">" + QByteArray("&amp;").repeated(int(ReadBounds::maxXmlReferences) + 1)
                              + "</Logo>");
    case NamespaceNest:
        // 250 levels of 256 prefixes put 64,000 declarations around the inner elements.
        return qCompress(entries(1, namespaceNest(250, 256, QByteArray("<e/>").repeated(nestedElements))), 1);
    case RegistrationNamespaceNest:
        return registration(1, namespaceNest(250, 256, QByteArray("<e/>").repeated(nestedElements)));
    case WorkbookNamespaceNest:
        return workbook([](QMap<QString, QByteArray>& parts) {
            const QByteArray nest = namespaceNest(250, 256, QByteArray("<e/>").repeated(nestedElements));
            // The nest goes into two parts, at the end of the shared strings and in front of the
            // sheet's data.
            insertAtEnd(parts[QStringLiteral("xl/sharedStrings.xml")], nest);
            QByteArray& sheet = parts[QStringLiteral("xl/worksheets/sheet1.xml")];
            sheet.insert(sheet.indexOf("<sheetData>"), nest);
        });
    case PrefixedWorkbook:
        return workbook([](QMap<QString, QByteArray>& parts) {
            // These two parts are replaced so that the sheet holds a number in A1 and, in B1, a
            // reference to shared string 0, "Anna". Finding both values again takes the strings
            // and the sheet together.
            parts[QStringLiteral("xl/sharedStrings.xml")] =
                declaration + "<sst xmlns=\"" + spreadsheetNamespace + "\"><si><t>Anna</t></si></sst>";
            parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
                declaration + "<worksheet xmlns=\"" + spreadsheetNamespace
                + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
                  "</sheetData></worksheet>";
            // The prefix is added only after the replacement, so it reaches the new parts as well.
            for (const char* name : {"xl/workbook.xml", "xl/styles.xml", "xl/sharedStrings.xml",
                                     "xl/worksheets/sheet1.xml"})
                parts[QLatin1String(name)] = prefixed(parts[QLatin1String(name)]);
        });
    case SharedStringsElements:
        return workbook([](QMap<QString, QByteArray>& parts) {
            insertAtEnd(parts[QStringLiteral("xl/sharedStrings.xml")],
                        QByteArray("<x/>").repeated(int(ReadBounds::maxStringNodes)));
        });
    case SharedStringsAttributes:
        return workbook([](QMap<QString, QByteArray>& parts) {
            // Each element carries exactly the number of attributes allowed to one, and the added
            // 1 takes their sum past the bound despite the rounding. With bounds of 1,000 in all
            // and 300 per element, 1000 / 300 + 1 gives 4 elements and 1,200 attributes.
            insertAtEnd(parts[QStringLiteral("xl/sharedStrings.xml")],
                        wideTag("x", ReadBounds::maxXmlElementAttributes)
                            .repeated(int(ReadBounds::maxStringAttributes / ReadBounds::maxXmlElementAttributes + 1)));
        });
    case SheetElements:
        return workbook([](QMap<QString, QByteArray>& parts) {
            QByteArray& sheet = parts[QStringLiteral("xl/worksheets/sheet1.xml")];
            sheet.insert(sheet.indexOf("<sheetData>"), QByteArray("<x/>").repeated(int(ReadBounds::maxSheetNodes)));
        });
    case WorkbookComments:
        return workbook([](QMap<QString, QByteArray>& parts) {
            insertAtEnd(parts[QStringLiteral("xl/workbook.xml")], QByteArray("<!---->").repeated(int(XmlTree::maxNodes)));
        });
    case UnpairedSurrogate: {
        // 0xD800 is the first half of a surrogate pair and here lacks its second. Replacing the
        // last "RV Adler" puts the damage into the last of the 300 entries, after a long stretch
        // of valid text.
        QString text = QString::fromUtf8(entries(300).replace("UTF-8", "UTF-16"));
        return utf16(text.replace(text.lastIndexOf(QStringLiteral("RV Adler")), 8,
                                  QStringLiteral("A") + QChar(0xd800) + QStringLiteral("B")));
    }
    case MarkAgainstDeclaration:
        // The mark at the start says UTF-8, the declaration ISO-8859-1. The byte 0xFC shows which
        // of them a reader follows: it is "ü" in ISO-8859-1 and cannot occur in UTF-8.
        return "\xef\xbb\xbf" + entries(1).replace("UTF-8", "ISO-8859-1").replace("Berger", "M\xfcller");
    }
    return QByteArray();
}

bool isRegistration(Kind kind)
{
    // These are the kinds that file() builds with registration(); one added there must be added
    // here.
    return kind == AttributeLists || kind == RegistrationComments || kind == RegistrationNamespaceNest;
}

// Gives counterparts in UTF-8 for the two kinds whose damage lies in the encoding, each with a
// byte 0xFF, which UTF-8 never contains. Other kinds give an empty result.
QByteArray damagedUtf8(Kind kind)
{
    // The declaration without the encoding it names, blanked.
    const auto blanked = [](QByteArray xml, const QByteArray& encoding) {
        // Spaces of the same number replace the attribute, so the text after it keeps its
        // position.
        const QByteArray named = " encoding=\"" + encoding + "\"";
        return xml.replace(named, QByteArray(named.size(), ' '));
    };
    switch (kind) {
    case UnpairedSurrogate: {
        QByteArray xml = blanked(entries(300).replace("UTF-8", "UTF-16"), "UTF-16");
        // The literal is split because a hex escape takes in all hex digits that follow, and "B"
        // is one.
        return "\xef\xbb\xbf" + xml.replace(xml.lastIndexOf("RV Adler"), 8, "A\xff" "B");
    }
    case MarkAgainstDeclaration: {
        const QByteArray xml = blanked(entries(1).replace("UTF-8", "ISO-8859-1"), "ISO-8859-1");
        // The document is cut off right after its declaration, so the faulty byte is the first and
        // only thing to follow it.
        return "\xef\xbb\xbf" + xml.left(xml.indexOf("?>") + 2) + "\xff";
    }
    default:
        return QByteArray();
    }
}

} // namespace Hostile

namespace Hostile {

namespace {

// ---- files aimed at the look-ups ---------------------------------------------------------

// Two blocks of two characters of one hash h * 31 + c, which the look-ups
// of clubs, athletes and names once were, or (the control) of two hashes.
// Folded to lower case, 'a' * 31 + 'z' = 'b' * 31 + '['; as written,
// 'A' * 31 + 'a' = 'B' * 31 + 'B'.
struct Blocks
{
    const char* zero;
    const char* one;
};
// Both blocks take such a hash from h to h * 961 + 3129, so names built of them in any order share
// one hash if they have equally many. In the control, "by" adds 3159.
const Blocks foldedAlike = {"az", "b["};
const Blocks foldedControl = {"az", "by"};
// This pair has letters only, since it goes into element names, where "[" is not allowed.
const Blocks writtenAlike = {"Aa", "BB"};
const Blocks writtenControl = {"Aa", "Bb"};

// The blocks needed for n names of their own.
int blocksFor(int n)
{
    // The smallest number of bits that tells n names apart, but at least one: 5 names need 3
    // blocks, as 4 < 5 <= 8. The shift is done in 64 bits so that it cannot overflow for a large
    // n.
    int blocks = 1;
    while ((qint64(1) << blocks) < n)
        ++blocks;
    return blocks;
}

// Name i of n: the bits of i, each written as a block.
QByteArray blockName(int i, int n, const Blocks& blocks)
{
    // The highest bit comes first, and all names of one n have the same length. Name 5 of 8 has
    // the bits 101, which gives "b[azb[" with foldedAlike.
    QByteArray name;
    for (int bit = blocksFor(n) - 1; bit >= 0; --bit)
        name += (i >> bit & 1) ? blocks.one : blocks.zero;
    return name;
}

// An entry of one athlete of the club in the fewest nodes that the reader
// reads (14): no exercises, no gender, no birth date.
QByteArray leastEntry(const QByteArray& club, const QByteArray& first)
{
    return "<Starter><Kopfdaten><Disziplin>1er Kunst Elite</Disziplin><Verein>" + club + "</Verein><Sportler>"
           "<Vorname>" + first + "</Vorname><Nachname>Berger</Nachname></Sportler></Kopfdaten>"
           "<Wertungsbogen><Aufgestellt>0</Aufgestellt></Wertungsbogen></Starter>";
}

// An entry of one athlete of the club, an elite woman with two exercises
// that the fixture rules know.
QByteArray validEntry(const QByteArray& club, const QByteArray& first)
{
    return "<Starter><Kopfdaten><Disziplin>1er Kunst Elite</Disziplin><AK>E</AK><Geschlecht>w</Geschlecht>"
           "<WBName>" + first + " Berger</WBName><Verein>" + club + "</Verein>"
           "<Sportler><Vorname>" + first + "</Vorname><Nachname>Berger</Nachname><Nation>GER</Nation>"
           "<Geschlecht>w</Geschlecht><Jahrgang>1990</Jahrgang><Geb Tag=\"1\" Monat=\"3\"/></Sportler></Kopfdaten>"
           "<Wertungsbogen><Uebung><LaufendeNummer>1</LaufendeNummer><Uebungsnummer>1001a</Uebungsnummer></Uebung>"
           "<Uebung><LaufendeNummer>2</LaufendeNummer><Uebungsnummer>1002b</Uebungsnummer></Uebung>"
           "<Aufgestellt>7,50</Aufgestellt></Wertungsbogen></Starter>";
}

// An entries file of these entries, made for the rules of the fixture, extra
// before them.
QByteArray entriesOf(const QByteArray& starters, int n, const QByteArray& extra = QByteArray())
{
    // The number is written as given and not counted from the text, so n must match the starters
    // passed in.
    return declaration + "<Meldung><Version>20030602</Version><Reglement>15.03.2022</Reglement>" + extra
           + "<Startpositionen><Anzahl>"
           + QByteArray::number(n) + "</Anzahl>" + starters + "</Startpositionen></Meldung>\n";
}

// The plain reading's table of names once hashed them by FNV-1a and took
// the low bits for a slot: the low 20 bits of a hash depend only on the low
// 20 bits of the hash before each byte, and the prime is invertible.
constexpr quint32 fnvPrime = 16777619u;
constexpr quint32 low20 = (1u << 20) - 1;

quint32 fnvStep(quint32 hash, char c)
{
    // Cutting down to 20 bits at every step loses nothing, because neither the exclusive or nor
    // the product carries anything from higher bits down.
    return ((hash ^ uchar(c)) * fnvPrime) & low20;
}

// n names "n<i>" and four characters more, the last four chosen so that
// every name ends in the same low 20 bits (meet in the middle: two
// characters from the front, two back from the end); the control ends in
// "aaaa".
QByteArray fnvNames(int n, bool control)
{
    // All 64 characters may stand in an XML name. Digits and "-" may not start one, but here they
    // always follow the "n".
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    const int letters = 64;
    quint32 inverse = fnvPrime;
    // Newton's steps for the inverse modulo 2^32. An odd number is its own inverse in the lowest 3
    // bits, and each step doubles the correct bits: 6, 12, 24, 48. Four steps are enough; the
    // fifth changes nothing.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - fnvPrime * inverse;
    const quint32 target = 0x5a5a5;
    // The hash before the last two characters that ends at the target, and
    // those characters.
    std::vector<qint16> lastTwo(size_t(low20) + 1, -1);
    // Fills the table from the end. It has a slot for each 20-bit hash, and -1 marks those from
    // which no pair leads to the target. The 4,096 pairs are numbered 0 to 4095, which fits a
    // qint16.
    for (int third = 0; third < letters; ++third) {
        for (int fourth = 0; fourth < letters; ++fourth) {
            // Undoes one step: multiplying by the inverse takes back the prime, and the exclusive
            // or then takes back the character. Both must come in this order, the reverse of
            // fnvStep().
            const quint32 beforeFourth = ((target * inverse) & low20) ^ uchar(alphabet[fourth]);
            const quint32 beforeThird = ((beforeFourth * inverse) & low20) ^ uchar(alphabet[third]);
            lastTwo[beforeThird] = qint16(third * letters + fourth);
        }
    }
    QByteArray tags;
    for (int i = 0; i < n; ++i) {
        const QByteArray stem = "n" + QByteArray::number(i);
        if (control) {
            tags += "<" + stem + "aaaa/>";
            continue;
        }
        // The second half of the search goes forward from the usual start value through the stem,
        // cut to 20 bits like all later values.
        quint32 hash = 2166136261u & low20;
        for (const char c : stem)
            hash = fnvStep(hash, c);
        bool found = false;
        for (int first = 0; first < letters && !found; ++first) {
            for (int second = 0; second < letters && !found; ++second) {
                // Tries the 4,096 pairs for the first two characters. The table fills at most
                // 4,096 of 1,048,576 slots, about one in 256, so some 16 hits are to be expected
                // for a stem. The first one is taken; a stem without a hit would add no name.
                const qint16 last = lastTwo[fnvStep(fnvStep(hash, alphabet[first]), alphabet[second])];
                if (last < 0)
                    continue;
                // Takes the pair number apart again: 130 is 2 * 64 + 2, the characters "C" and
                // "C".
                tags += "<" + stem + alphabet[first] + alphabet[second] + alphabet[last / letters]
                        + alphabet[last % letters] + "/>";
                found = true;
            }
        }
    }
    return tags;
}

// n names of one length: the prefix of that many characters and the number
// of the name, or (the control) the same count of random letters before
// the number. The number in digits, or in letters (for club names, whose
// keys leave digits out).
// The prefix that names of clubs and persons share: the longest one that
// leaves room for "RV " and a number within the bound of one name.
constexpr int prefixLength = 240;

QVector<QByteArray> prefixNames(int n, int prefix, char letter, bool control, bool inLetters = false)
{
    // The fixed seed gives the control the same names on every run, so that measurements can be
    // compared.
    std::mt19937 random(20240315);
    // The width of the largest number, n - 1, is used for all of them, so the names have one
    // length: with n = 1000 number 7 becomes "007". The lower limit of 0 covers an n of 0.
    const int digits = int(QByteArray::number(std::max(n - 1, 0), inLetters ? 26 : 10).size());
    QVector<QByteArray> names;
    names.reserve(n);
    for (int i = 0; i < n; ++i) {
        QByteArray name(prefix, letter);
        if (control) {
            for (char& c : name)
                c = char('a' + random() % 26);
        }
        QByteArray number = QByteArray::number(i, inLetters ? 26 : 10).rightJustified(digits, '0');
        if (inLetters) {
            // Base 26 is written with 0 to 9 and a to p, which become A to J and K to Z: 36 is
            // "1a" and turns into "BK".
            for (char& c : number)
                c = c <= '9' ? char('A' + (c - '0')) : char('K' + (c - 'a'));
        }
        names << name + number;
    }
    return names;
}

} // namespace

// These strings are compared literally in aimed(), which returns an empty array for a name it does
// not know; a construct therefore has to be entered in both places.
QStringList aimedConstructs()
{
    return {QStringLiteral("club-names"),    QStringLiteral("athlete-names"),
            QStringLiteral("valid-entries"), QStringLiteral("registration-clubs"),
            QStringLiteral("element-names"), QStringLiteral("element-names-stream"),
            QStringLiteral("logos"),         QStringLiteral("blank-sections"),
            QStringLiteral("prefix-names")};
}

QString aimedSuffix(const QString& construct)
{
    // Only this construct is packed by qCompress() in aimed(); the others are returned as plain
    // text.
    return construct == QLatin1String("blank-sections") ? QStringLiteral("xqz") : QStringLiteral("xml");
}

bool aimedIsRegistration(const QString& construct)
{
    return construct == QLatin1String("registration-clubs");
}

namespace {

// A valid entry of one athlete of the club, who carries a valid UCI-ID.
QByteArray questionEntry(const QByteArray& club, const QByteArray& first, const QByteArray& last)
{
    return "<Starter><Kopfdaten><Disziplin>1er Kunst Elite</Disziplin><AK>E</AK><Geschlecht>w</Geschlecht>"
           "<WBName>" + first + "</WBName><Verein>" + club + "</Verein>"
           "<Sportler><Vorname>" + first + "</Vorname><Nachname>" + last + "</Nachname>"
           "<Lizenznummer>10012345678</Lizenznummer><Nation>GER</Nation>"
           "<Geschlecht>w</Geschlecht><Jahrgang>1990</Jahrgang><Geb Tag=\"1\" Monat=\"3\"/></Sportler></Kopfdaten>"
           "<Wertungsbogen><Uebung><LaufendeNummer>1</LaufendeNummer><Uebungsnummer>1001a</Uebungsnummer></Uebung>"
           "<Uebung><LaufendeNummer>2</LaufendeNummer><Uebungsnummer>1002b</Uebungsnummer></Uebung>"
           "<Aufgestellt>7,50</Aufgestellt></Wertungsbogen></Starter>";
}

// length random letters of the first of the alphabet.
QByteArray randomLetters(std::mt19937& random, int length, int letters)
{
    QByteArray word(length, 'a');
    for (char& c : word)
        c = char('a' + random() % unsigned(letters));
    return word;
}

// Words of random letters, the first in capitals.
class Words
{
public:
    explicit Words(unsigned seed) : random(seed) {}
    // Needs a length of at least 1 for the capital. Every call moves the generator on, so the
    // order of calls decides which words come out; moving one changes all later names.
    QByteArray make(int length)
    {
        QByteArray word = randomLetters(random, length, 26);
        word[0] = char(word[0] - 'a' + 'A');
        return word;
    }

private:
    std::mt19937 random;
};

// n stored clubs of names of length random letters.
QStringList storedClubNames(Words& words, int n, int length)
{
    QStringList clubs;
    for (int i = 0; i < n; ++i)
        clubs << QString::fromLatin1("RV " + words.make(length));
    return clubs;
}

// The 29 letters that hold each of the 27 groups of three letters of a, b
// and c once: a sequence of de Bruijn.
QByteArray everyGroupOfThree()
{
    QByteArray sequence;
    std::vector<int> digits(4, 0);
    // Lyndon words of the alphabet up to length 3, in order.
    std::function<void(int, int)> build = [&](int t, int p) {
        // A word is complete after three digits. It counts only if its period p divides 3, and
        // then just its first p digits are added; the words kept are 3 of one letter and 8 of
        // three, which makes 27 letters.
        if (t > 3) {
            if (3 % p == 0) {
                for (int i = 1; i <= p; ++i)
                    sequence += char('a' + digits[size_t(i)]);
            }
            return;
        }
        // First repeats the digit from p places before, which keeps the period, then tries each
        // larger digit, which makes the whole word so far the new period. digits[0] stays 0 and
        // serves as the start for the first place.
        digits[size_t(t)] = digits[size_t(t - p)];
        build(t + 1, p);
        for (int d = digits[size_t(t - p)] + 1; d < 3; ++d) {
            digits[size_t(t)] = d;
            build(t + 1, t);
        }
    };
    build(1, 1);
    // The 27 letters hold all groups only when read as a ring. Repeating the first two at the end
    // opens it into a plain line of 29.
    return sequence + sequence.left(2);
}

// Names of the letters a, b and c, each holding every group of three of
// them, or those groups and a tail of letters d to z of the name's own (its
// number, then random letters), at most length letters.
class GroupNames
{
public:
    explicit GroupNames(unsigned seed) : random(seed) {}
    QByteArray ofTheGroups(int length) { return randomLetters(random, length, 3); }
    // The number is written in base 23 with the letters d to z, lowest place first: 25 is 1 * 23 +
    // 2 and gives "fe". Length only governs the filling; a name already longer is not cut.
    QByteArray withTail(int number, int length)
    {
        QByteArray name = everyGroupOfThree();
        do {
            name += char('d' + number % 23);
            number /= 23;
        } while (number > 0);
        while (name.size() < length)
            name += char('d' + random() % 23);
        return name;
    }

private:
    std::mt19937 random;
};

} // namespace

QStringList questionShapes()
{
    return {QStringLiteral("empty-club-key"),   QStringLiteral("empty-athlete-keys"),
            QStringLiteral("long-club-name"),   QStringLiteral("long-athlete-name"),
            QStringLiteral("many-new-clubs"),   QStringLiteral("many-new-athletes"),
            QStringLiteral("shared-prefix"),    QStringLiteral("shared-prefix-athletes"),
            QStringLiteral("group-clubs"),      QStringLiteral("group-athletes"),
            QStringLiteral("club-of-long-names")};
}

// Depending on the shape, n is the number of imported entries or the length of one name. A
// negative stored means as many stored names as n, and a length of 0 or less takes the shape's own
// default. Besides the file, the result carries what must be stored beforehand, the questions
// expected and the numbers of clubs and athletes afterwards.
QuestionCase questionCase(const QString& shape, int n, int stored, int length)
{
    QuestionCase made;
    Words words(20240611);
    QByteArray body;
    int entries = 1;
    const int storedCount = stored >= 0 ? stored : n;
    if (shape == QLatin1String("empty-club-key")) {
        made.storedClubs = storedClubNames(words, storedCount, 200);
        // The club's name consists of digits, dots and spaces, so nothing is left of it in a key
        // that keeps only letters. It still counts as one new club.
        body = questionEntry("1. 2. 0", "Anna", "Berger");
        made.clubsAfter = storedCount + 1;
        made.athletesAfter = 1;
    } else if (shape == QLatin1String("empty-athlete-keys")) {
        made.storedClubs = QStringList{QStringLiteral("RV Adler")};
        for (int i = 0; i < storedCount; ++i)
            made.storedAthletes << QStringList{QString::fromLatin1(words.make(8)), QString::fromLatin1(words.make(8))};
        // Both names consist of punctuation alone, and the athlete is still expected as a new one.
        body = questionEntry("RV Adler", "--", "..");
        made.clubsAfter = 1;
        made.athletesAfter = storedCount + 1;
    } else if (shape == QLatin1String("long-club-name") || shape == QLatin1String("long-athlete-name")) {
        made.storedClubs = QStringList{QStringLiteral("RV Adler")};
        body = shape == QLatin1String("long-club-name") ? questionEntry("RV " + QByteArray(n, 'x'), "Anna", "Berger")
                                                         : questionEntry("RV Adler", "Anna", "B" + QByteArray(n, 'x'));
        // -1 is no possible number: this shape gives no expected counts.
        made.clubsAfter = -1;
        made.athletesAfter = -1;
    } else if (shape == QLatin1String("many-new-clubs")) {
        const int letters = length > 0 ? length : 200;
        made.storedClubs = storedClubNames(words, storedCount, letters);
        for (int i = 0; i < n; ++i) {
            QByteArray club = "SC " + words.make(letters);
            // Every hundredth club is a stored name with " Nord" added, and is expected to raise a
            // question naming both. Entry 199 takes stored club 1, as 199 / 100 is 1; the
            // remainder starts over when fewer clubs are stored.
            if (i % 100 == 99 && storedCount > 0) {
                const QString similar = made.storedClubs.at(i / 100 % storedCount);
                club = similar.toLatin1() + " Nord";
                made.clubQuestions << QStringList{QString::fromLatin1(club), similar};
            }
            body += questionEntry(club, "Anna", "Berger");
        }
        entries = n;
        // The similar clubs count as new ones too, so the total assumes that no question ends in
        // using the stored club. All athletes have the same name, yet each has a different club
        // and counts separately.
        made.clubsAfter = storedCount + n;
        made.athletesAfter = n;
    } else if (shape == QLatin1String("many-new-athletes")) {
        const int letters = length > 0 ? length : 20;
        made.storedClubs = QStringList{QStringLiteral("RV Adler")};
        for (int i = 0; i < storedCount; ++i)
            made.storedAthletes << QStringList{QString::fromLatin1(words.make(letters)),
                                               QString::fromLatin1(words.make(letters))};
        for (int i = 0; i < n; ++i) {
            QByteArray first = words.make(letters);
            QByteArray last = words.make(letters);
            if (i % 100 == 99 && storedCount > 0) {
                const QStringList& similar = made.storedAthletes.at(i / 100 % storedCount);
                first = similar.at(0).toLatin1();
                last = similar.at(1).toLatin1() + "in";
                // Four texts: first and last name as imported, then those of the stored athlete.
                made.athleteQuestions << QStringList{QString::fromLatin1(first), QString::fromLatin1(last)} + similar;
            }
            body += questionEntry("RV Adler", first, last);
        }
        entries = n;
        made.clubsAfter = 1;
        made.athletesAfter = storedCount + n;
    } else if (shape == QLatin1String("shared-prefix")) {
        const int prefix = length > 0 ? length : prefixLength;
        made.storedClubs = storedClubNames(words, storedCount, 200);
        // The running number is in letters because a club's key drops digits; with decimal numbers
        // all these clubs would come to the same key.
        const QVector<QByteArray> clubs = prefixNames(n, prefix, 'c', false, true);
        for (int i = 0; i < n; ++i)
            body += questionEntry("RV " + clubs[i], "A" + QByteArray::number(i), "Berger");
        entries = n;
        made.clubsAfter = storedCount + n;
        made.athletesAfter = n;
    } else if (shape == QLatin1String("shared-prefix-athletes")) {
        const int prefix = length > 0 ? length : prefixLength;
        made.storedClubs = QStringList{QStringLiteral("RV Adler")};
        for (int i = 0; i < storedCount; ++i)
            made.storedAthletes << QStringList{QString::fromLatin1(words.make(20)), QString::fromLatin1(words.make(20))};
        // For persons the number stays in digits, and unlike the clubs it stands at the end of the
        // last name.
        const QVector<QByteArray> lastNames = prefixNames(n, prefix, 'b', false);
        for (int i = 0; i < n; ++i)
            body += questionEntry("RV Adler", "A" + QByteArray::number(i), lastNames[i]);
        entries = n;
        made.clubsAfter = 1;
        made.athletesAfter = storedCount + n;
    } else if (shape == QLatin1String("group-clubs")) {
        // Stored names shorter than the imported ones (length 0), or as
        // long as the bound of one name.
        GroupNames names(20240612);
        // The stored names hold all 27 groups and then a tail from d to z, while the imported ones
        // consist of a, b and c only. They share many groups of letters and still are different
        // names, so no questions are listed.
        for (int i = 0; i < storedCount; ++i)
            made.storedClubs << QString::fromLatin1(names.withTail(i, length > 0 ? length : 60));
        for (int i = 0; i < n; ++i)
            body += questionEntry(names.ofTheGroups(253), "Anna", "Berger");
        entries = n;
        made.clubsAfter = storedCount + n;
        made.athletesAfter = n;
    } else if (shape == QLatin1String("group-athletes")) {
        GroupNames names(20240613);
        made.storedClubs = QStringList{QStringLiteral("RV Adler")};
        const int letters = length > 0 ? length : 60;
        for (int i = 0; i < storedCount; ++i) {
            // Even numbers go to the first names and odd ones to the last names, so the two start
            // their tails from different numbers.
            made.storedAthletes << QStringList{QString::fromLatin1(names.withTail(2 * i, letters)),
                                               QString::fromLatin1(names.withTail(2 * i + 1, letters))};
        }
        for (int i = 0; i < n; ++i)
            body += questionEntry("RV Adler", names.ofTheGroups(200), names.ofTheGroups(200));
        entries = n;
        made.clubsAfter = 1;
        made.athletesAfter = storedCount + n;
    } else if (shape == QLatin1String("club-of-long-names")) {
        const int letters = length > 0 ? length : 256;
        made.storedClubs = QStringList{QStringLiteral("RV Adler")};
        for (int i = 0; i < storedCount; ++i) {
            made.storedAthletes << QStringList{QString::fromLatin1(words.make(letters)),
                                               QString::fromLatin1(words.make(letters))};
        }
        for (int i = 0; i < n; ++i)
            body += questionEntry("RV Adler", words.make(letters), words.make(letters));
        entries = n;
        made.clubsAfter = 1;
        made.athletesAfter = storedCount + n;
    }
    // The number written to the file is 1 for the shapes with a single entry and n for the others,
    // matching the starters in body.
    made.file = entriesOf(body, entries);
    return made;
}

QByteArray aimed(const QString& construct, int n, bool control)
{
    // The control changes only the blocks, not the number or length of the names, so a difference
    // in time between the two files comes from the hashes and not from the size.
    const Blocks& folded = control ? foldedControl : foldedAlike;
    QByteArray body;
    if (construct == QLatin1String("club-names") || construct == QLatin1String("logos")) {
        for (int i = 0; i < n; ++i)
            body += leastEntry("RV " + blockName(i, n, folded), "Anna");
        if (construct == QLatin1String("club-names"))
            return entriesOf(body, n);
        // Logos of names as long as the clubs', of none of them; the
        // control's all of the first club.
        QByteArray logos;
        for (int i = 0; i < 5 * n; ++i) {
            // "RX " is as long as "RV ", which keeps both files the same size.
            const QByteArray name = control ? "RV " + blockName(0, n, folded) : "RX " + blockName(i % n, n, folded);
            logos += "<Logo Verein=\"" + name + "\"></Logo>";
        }
        return entriesOf(body, n, logos);
    }
    if (construct == QLatin1String("athlete-names")) {
        for (int i = 0; i < n; ++i)
            body += leastEntry("RV Adler", "A" + blockName(i, n, folded));
        return entriesOf(body, n);
    }
    if (construct == QLatin1String("valid-entries")) {
        // The first half each of a club of its own, the second half of one
        // club, each of an athlete of its own.
        const int clubs = n / 2;
        for (int i = 0; i < clubs; ++i)
            body += validEntry("RV " + blockName(i, clubs, folded), "Anna");
        // Numbering starts again at 0, so these names have only as many blocks as their own half
        // needs. With an odd n this half is the larger: 5 entries give 2 clubs and 3 athletes.
        for (int i = clubs; i < n; ++i)
            body += validEntry("RV Adler", "A" + blockName(i - clubs, n - clubs, folded));
        return entriesOf(body, n);
    }
    if (construct == QLatin1String("registration-clubs")) {
        for (int i = 0; i < n; ++i) {
            body += "<Starter><Kopf><Disziplin>1er Kunstradsport Frauen</Disziplin><Verein>RV "
                    + blockName(i, n, folded)
                    + "</Verein></Kopf><Sportler><Vorname>Anna</Vorname><Nachname>Berger</Nachname></Sportler>"
                      "<Aufgestellt>0</Aufgestellt></Starter>";
        }
        return declaration + "<Kunstradmeldung><Hauptversion>17</Hauptversion><VereinMeldung>RV Adler</VereinMeldung>"
               + body + "</Kunstradmeldung>\n";
    }
    // The n names stand as empty elements in front of a single ordinary entry, so nearly the whole
    // load is the names.
    if (construct == QLatin1String("element-names"))
        return entries(1, fnvNames(n, control));
    if (construct == QLatin1String("element-names-stream")) {
        // Element names are compared as written, hence the blocks that collide without folding to
        // lower case.
        for (int i = 0; i < n; ++i)
            body += "<n" + blockName(i, n, control ? writtenControl : writtenAlike) + "/>";
        return withDocumentType(entries(1, body), "<!DOCTYPE Meldung>\n");
    }
    if (construct == QLatin1String("prefix-names")) {
        // Clubs, first names and elements each get a long prefix of their own. In the control the
        // prefixes are random but just as long.
        const QVector<QByteArray> clubs = prefixNames(n, prefixLength, 'c', control, true);
        const QVector<QByteArray> firstNames = prefixNames(n, prefixLength, 'a', control);
        QByteArray elements;
        for (const QByteArray& name : prefixNames(n, 240, 'e', control))
            elements += "<" + name + "/>";
        for (int i = 0; i < n; ++i)
            body += leastEntry("RV " + clubs[i], firstNames[i]);
        return entriesOf(body, n, elements);
    }
    if (construct == QLatin1String("blank-sections")) {
        // Both sections take 13 bytes and differ only in whether their one character is blank, so
        // the two files unpack to the same length.
        const QByteArray section = control ? "<![CDATA[x]]>" : "<![CDATA[ ]]>";
        return qCompress(entries(1, "<t>" + section.repeated(n) + "</t>"), 1);
    }
    return QByteArray();
}

} // namespace Hostile
