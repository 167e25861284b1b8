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

namespace Hostile {

namespace {

const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// Elements "a" of n attributes each, their values empty.
QByteArray wideTag(const QByteArray& name, int attributes)
{
    QByteArray tag = "<" + name;
    for (int i = 0; i < attributes; ++i)
        tag += " a" + QByteArray::number(i) + "=\"\"";
    return tag + "/>";
}

// A document type of root that declares entity e of these characters.
QByteArray entityDeclaration(const QByteArray& root, const QByteArray& value)
{
    return "<!DOCTYPE " + root + " [<!ENTITY e \"" + value + "\">]>\n";
}

// A declaration of the encoding, then the text in that encoding.
QByteArray encoded(const char* encoding, const QByteArray& utf8)
{
    return "<?xml version=\"1.0\" encoding=\"" + QByteArray(encoding) + "\"?>"
           + QTextCodec::codecForName(encoding)->fromUnicode(QString::fromUtf8(utf8));
}

} // namespace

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
    return xml.insert(xml.indexOf("?>") + 3, type);
}

// The text in UTF-16 (little-endian, after a byte-order mark).
QByteArray utf16(const QString& text)
{
    return "\xff\xfe" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

const QByteArray spreadsheetNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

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
    const quint32 sheet = quint32(globals.stream.size());
    globals.record(0x0809, u16(0x0600) + u16(0x0010) + u32(0) + u32(0));
    globals.record(0x0809, u16(0x0600) + u16(0x0020) + u32(0) + u32(0));
    globals.record(0x00E0, u16(0) + u16(0) + QByteArray(16, '\0'));
    for (int i = 0; i < 150000; ++i)
        globals.record(0x0085, u32(sheet) + u16(0) + shortString(QStringLiteral("S")));
    globals.record(0x000A, QByteArray());
    return CompoundFile::build(QStringLiteral("Workbook"), globals.stream);
}

} // namespace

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
    text.replace(QRegularExpression(QStringLiteral("<(/?)(?=[A-Za-z_])")), QStringLiteral("<\\1x:"));
    text.replace(QStringLiteral(" xmlns=\""), QStringLiteral(" xmlns:x=\""));
    return text.toUtf8();
}

QByteArray entries(int n, const QByteArray& extra)
{
    QByteArray starters;
    for (int i = 0; i < n; ++i)
        starters += entry(i);
    return declaration + "<Meldung><Version>20030602</Version>" + extra + "<Startpositionen><Anzahl>"
           + QByteArray::number(n) + "</Anzahl>" + starters + "</Startpositionen></Meldung>\n";
}

QByteArray compressedEntries(const QByteArray& head, qint64 count, char filler, const QByteArray& tail,
                             qint64 stated)
{
    const qint64 length = head.size() + count + tail.size();
    const quint32 size = quint32(stated < 0 ? length : stated);
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((size >> shift) & 0xff);
    const QByteArray fill(1 << 20, filler);
    int stage = 0;
    qint64 fed = 0;
    return out + HostilePackage::deflated([&]() -> QByteArray {
        if (stage == 0) {
            stage = 1;
            return head;
        }
        if (fed < count) {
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
        return workbook([&](QMap<QString, QByteArray>& parts) {
            QByteArray& book = parts[QStringLiteral("xl/workbook.xml")];
            book.insert(book.indexOf("?>") + 2, entityDeclaration("workbook", entity));
            insertAtEnd(book, "<definedNames><definedName name=\"e\">" + QByteArray("&e;").repeated(1000000)
                                  + "</definedName></definedNames>");
        });
    case EntriesEntities:
        return entries(1, "<Logo Verein=\"RV Adler\">" + QByteArray("&e;").repeated(150000) + "</Logo>")
            .insert(declaration.size(), entityDeclaration("Meldung", entity));
    case TextBeyondNodeCount:
        return entries(1, "<Logo Verein=\"RV Adler\">" + QByteArray("&e;").repeated(70000) + "</Logo>")
            .insert(declaration.size(), entityDeclaration("Meldung", entity));
    case EntriesEncoding:
        return encoded("IBM037", entries(1, wideTag("Logo", 150000)).mid(declaration.size()));
    case WorkbookEncoding:
        return workbook([](QMap<QString, QByteArray>& parts) {
            parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
                encoded("IBM037", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<sheetData><row r=\"1\">"
                                      + wideTag("c", 60000) + "</row></sheetData></worksheet>");
        });
    case HarmlessUtf32: {
        const QString text = QString::fromUtf8(entries(300, "<!-- \" -->").replace("UTF-8", "UTF-32"));
        QByteArray utf32 = "\xff\xfe" + QByteArray(2, '\0');
        for (const uint code : text.toUcs4()) {
            for (int shift = 0; shift < 32; shift += 8)
                utf32 += char((code >> shift) & 0xff);
        }
        return utf32;
    }
    case EntityTag:
        return entries(1, "<Logo>&e;</Logo>")
            .insert(declaration.size(), "<!DOCTYPE Meldung [<!ENTITY e '" + wideTag("b", 500) + "'>]>\n");
    case CompressedText:
        return compressedEntries(declaration + "<Meldung><Logo Verein=\"RV Adler\">", 199 * 1024 * 1024, 'A',
                                 "</Logo></Meldung>\n");
    case PackageFlood:
        return workbook([](QMap<QString, QByteArray>& parts) {
            const QByteArray flood = QByteArray("<x/>").repeated(990000);
            for (const char* name : {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/styles.xml"})
                insertAtEnd(parts[QLatin1String(name)], flood);
        });
    case RepeatedSheets:
        return repeatedSheets();
    case ByteOrderMarkInValue:
        return entries(1, "<Logo Verein=\"\xef\xbb\xbfRV Adler\"/>");
    case AttributeDefaults: {
        QByteArray defaults;
        for (int i = 0; i < 50000; ++i)
            defaults += " a" + QByteArray::number(i) + " CDATA \"x\"";
        return withDocumentType(entries(1), documentType("Meldung", "<!ATTLIST Logo" + defaults + ">"));
    }
    case AttributeLists: {
        QByteArray lists;
        for (int i = 0; i < 200000; ++i)
            lists += "<!ATTLIST Starter a" + QByteArray::number(i) + " CDATA \"x\">";
        return withDocumentType(registration(1), documentType("Kunstradmeldung", lists));
    }
    case ExternalEntities:
        return qCompress(withDocumentType(entries(1), documentType("Meldung", QByteArray("<!ENTITY e SYSTEM 's'>")
                                                                                  .repeated(1100000))),
                         1);
    case ExternalDocumentType:
        return withDocumentType(entries(1), "<!DOCTYPE Meldung SYSTEM \"meldung.dtd\">\n");
    case Comments:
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
        return entries(1, QByteArray("<x>t</x>").repeated(int(ReadBounds::maxXmlElements / 2)));
    case LongNames:
        return compressedEntries(declaration + "<Meldung><a", 30 << 20, 'a', "/></Meldung>\n");
    case LongAttributeNames: {
        QByteArray tags;
        for (int element = 0; element < 4; ++element) {
            tags += "<x";
            for (int i = 0; i < 250; ++i)
                tags += " " + QByteArray(2992, 'a') + QByteArray::number(100000000 + element * 250 + i) + "=\"\"";
            tags += "/>";
        }
        return qCompress(entries(1, tags), 1);
    }
    case ManyNames: {
        QByteArray tags;
        tags.reserve(140000 * 245);
        const QByteArray stem(232, 'n');
        for (int i = 0; i < 140000; ++i)
            tags += "<" + stem + QByteArray::number(10000000 + i) + "/>";
        return qCompress(entries(1, tags), 1);
    }
    case LongReference:
        return entries(1, "<Logo Verein=\"RV Adler\">&#" + QByteArray(297, '0') + "65;</Logo>");
    case RepeatedNames: {
        const QByteArray tag = "<" + QByteArray(ReadBounds::maxXmlNameLength, 'n') + "/>";
        return qCompress(entries(1, tag.repeated(int(ReadBounds::maxCharacters / ReadBounds::maxXmlNameLength))), 1);
    }
    case References:
        return entries(1, "<Logo Verein=\"RV Adler\">" + QByteArray("&amp;").repeated(int(ReadBounds::maxXmlReferences) + 1)
                              + "</Logo>");
    case NamespaceNest:
        return qCompress(entries(1, namespaceNest(250, 256, QByteArray("<e/>").repeated(700000))), 1);
    case RegistrationNamespaceNest:
        return registration(1, namespaceNest(250, 256, QByteArray("<e/>").repeated(700000)));
    case WorkbookNamespaceNest:
        return workbook([](QMap<QString, QByteArray>& parts) {
            const QByteArray nest = namespaceNest(250, 256, QByteArray("<e/>").repeated(700000));
            insertAtEnd(parts[QStringLiteral("xl/sharedStrings.xml")], nest);
            QByteArray& sheet = parts[QStringLiteral("xl/worksheets/sheet1.xml")];
            sheet.insert(sheet.indexOf("<sheetData>"), nest);
        });
    case PrefixedWorkbook:
        return workbook([](QMap<QString, QByteArray>& parts) {
            parts[QStringLiteral("xl/sharedStrings.xml")] =
                declaration + "<sst xmlns=\"" + spreadsheetNamespace + "\"><si><t>Anna</t></si></sst>";
            parts[QStringLiteral("xl/worksheets/sheet1.xml")] =
                declaration + "<worksheet xmlns=\"" + spreadsheetNamespace
                + "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
                  "</sheetData></worksheet>";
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
        QString text = QString::fromUtf8(entries(300).replace("UTF-8", "UTF-16"));
        return utf16(text.replace(text.lastIndexOf(QStringLiteral("RV Adler")), 8,
                                  QStringLiteral("A") + QChar(0xd800) + QStringLiteral("B")));
    }
    case MarkAgainstDeclaration:
        return "\xef\xbb\xbf" + entries(1).replace("UTF-8", "ISO-8859-1").replace("Berger", "M\xfcller");
    }
    return QByteArray();
}

bool isRegistration(Kind kind)
{
    return kind == AttributeLists || kind == RegistrationComments || kind == RegistrationNamespaceNest;
}

QByteArray damagedUtf8(Kind kind)
{
    // The declaration without the encoding it names, blanked.
    const auto blanked = [](QByteArray xml, const QByteArray& encoding) {
        const QByteArray named = " encoding=\"" + encoding + "\"";
        return xml.replace(named, QByteArray(named.size(), ' '));
    };
    switch (kind) {
    case UnpairedSurrogate: {
        QByteArray xml = blanked(entries(300).replace("UTF-8", "UTF-16"), "UTF-16");
        return "\xef\xbb\xbf" + xml.replace(xml.lastIndexOf("RV Adler"), 8, "A\xff" "B");
    }
    case MarkAgainstDeclaration: {
        const QByteArray xml = blanked(entries(1).replace("UTF-8", "ISO-8859-1"), "ISO-8859-1");
        return "\xef\xbb\xbf" + xml.left(xml.indexOf("?>") + 2) + "\xff";
    }
    default:
        return QByteArray();
    }
}

} // namespace Hostile
