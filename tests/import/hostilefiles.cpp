#include "hostilefiles.h"

#include "hostilepackages.h"

#include "documents/biff8.h"
#include "testsupport.h"
#include "workbookfixtures.h"
#include "xmlfixture.h"

#include <quazip.h>
#include <quazipfile.h>
#include <zlib.h>

#include <QMap>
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

// The parts of a workbook of one sheet, changed as given.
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

// What goes before the end tag of the part's root.
void insertAtEnd(QByteArray& part, const QByteArray& inner)
{
    part.insert(part.lastIndexOf("</"), inner);
}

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
        return QStringLiteral("xlsx");
    case RepeatedSheets:
        return QStringLiteral("xls");
    case CompressedText:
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
    }
    return QByteArray();
}

} // namespace Hostile
