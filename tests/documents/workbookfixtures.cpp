/*
 * Builds small workbooks by hand, so that tests of the readers don't depend on the writer and can
 * contain odd or broken content. For the zipped XML format, writeXlsx() composes the parts as
 * strings in a map and writeZip() packs them into a file. For the older binary format,
 * workbookStream() joins records made by Biff::record() and returns the bytes without writing a
 * file. The small functions between them encode numbers and strings in little-endian form for
 * those records, and callers can use them to build the contents of a sheet.
 */
#include "workbookfixtures.h"

#include "testsupport.h"

#include <QtEndian>
#include <quazip.h>
#include <quazipfile.h>

#include <cstring>

namespace Fixture {

bool writeZip(const QString& path, const QMap<QString, QByteArray>& parts)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    // A QMap is walked in the order of its keys, so the same parts always give the same order in
    // the archive. "[Content_Types].xml" sorts before "_rels/.rels" and the "xl/" parts.
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it) {
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(it.key())))
            return false;
        file.write(it.value());
        // A zip can have only one entry open for writing at a time, so each is closed before the
        // next one is opened.
        file.close();
    }
    zip.close();
    // close() writes the archive's directory, so the error is asked for afterwards; checked
    // earlier, a failure in that last step would be missed.
    return zip.getZipError() == 0;
}

bool writeXlsx(const QString& path, const QVector<XlsxSheet>& sheets, const QStringList& sharedStrings,
               const QVector<int>& cellFormats, const QMap<int, QString>& customFormats, int activeTab,
               const QMap<QString, QByteArray>& replacedParts, bool date1904)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    // Parts are collected by name and written at the very end, which lets replacedParts override
    // what is generated here.
    QMap<QString, QByteArray> parts;
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>");
    // arg() fills the lowest number still left, so the tab index goes to %3 and the date setting
    // to %4, although %4 stands first in the text. It has to: workbookPr comes before bookViews in
    // the schema.
    QString workbook = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"%1\" "
                                      "xmlns:r=\"%2\">%4<bookViews><workbookView activeTab=\"%3\"/></bookViews><sheets>")
                           .arg(ns, rel)
                           .arg(activeTab)
                           .arg(date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QString());
    QString rels = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    for (int i = 0; i < sheets.size(); ++i) {
        // One number ties a sheet together: the first has sheetId 1, the relationship rId1 and the
        // part sheet1.xml. The workbook, its relationships and the content types must all agree on
        // it.
        const QString part = QStringLiteral("worksheets/sheet%1.xml").arg(i + 1);
        workbook += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                        .arg(sheets[i].name.toHtmlEscaped())
                        .arg(i + 1);
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"%3\"/>")
                    .arg(i + 1)
                    .arg(rel, part);
        types += QStringLiteral("<Override PartName=\"/xl/%1\" ContentType=\"application/"
                                "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                     .arg(part);
        // Raw XML is used byte for byte in place of the generated sheet, dimension and sheetData
        // included. It need not be valid.
        QByteArray xml = sheets[i].rawXml;
        if (xml.isEmpty()) {
            QString body = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"%1\">").arg(ns);
            if (!sheets[i].dimension.isEmpty())
                body += QStringLiteral("<dimension ref=\"%1\"/>").arg(sheets[i].dimension);
            // sheetData is inserted as markup and not escaped, so the caller has to write complete
            // row and cell elements.
            body += QStringLiteral("<sheetData>") + sheets[i].sheetData + QStringLiteral("</sheetData></worksheet>");
            xml = body.toUtf8();
        }
        parts.insert(QStringLiteral("xl/") + part, xml);
    }
    workbook += QStringLiteral("</sheets></workbook>");
    // The ids of the sheets end at sheets.size(), so styles and shared strings take the next two.
    // With two sheets they are rId3 and rId4.
    const int next = sheets.size() + 1;
    rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/styles\" Target=\"styles.xml\"/>"
                           "<Relationship Id=\"rId%3\" Type=\"%2/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                           "</Relationships>")
                .arg(next)
                .arg(rel)
                .arg(next + 1);
    types += QStringLiteral(
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
    QString styles = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"%1\">").arg(ns);
    // The schema puts numFmts before fonts and expects at least one entry in it, so the element is
    // left out when there are no custom formats.
    if (!customFormats.isEmpty()) {
        styles += QStringLiteral("<numFmts count=\"%1\">").arg(customFormats.size());
        for (auto it = customFormats.constBegin(); it != customFormats.constEnd(); ++it)
            styles += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"%2\"/>")
                          .arg(it.key())
                          .arg(it.value().toHtmlEscaped());
        styles += QStringLiteral("</numFmts>");
    }
    // One font, one fill and one border are enough, since every cell format below refers to index
    // 0 of each.
    styles += QStringLiteral("<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><fills count=\"1\"><fill/></fills>"
                             "<borders count=\"1\"><border/></borders><cellXfs count=\"%1\">")
                  .arg(cellFormats.size());
    // A cell's s attribute is a position in this list: with cellFormats {0, 14}, s="1" selects
    // number format 14.
    for (int id : cellFormats)
        styles += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>").arg(id);
    styles += QStringLiteral("</cellXfs></styleSheet>");
    QString strings = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"%1\">").arg(ns);
    // Cells refer to these strings by position, so duplicates are kept and the order is that of
    // the list.
    for (const QString& s : sharedStrings)
        strings += QStringLiteral("<si><t>%1</t></si>").arg(s.toHtmlEscaped());
    strings += QStringLiteral("</sst>");

    parts.insert(QStringLiteral("[Content_Types].xml"), types.toUtf8());
    parts.insert(QStringLiteral("_rels/.rels"),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                            "2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    parts.insert(QStringLiteral("xl/workbook.xml"), workbook.toUtf8());
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8());
    parts.insert(QStringLiteral("xl/styles.xml"), styles.toUtf8());
    parts.insert(QStringLiteral("xl/sharedStrings.xml"), strings.toUtf8());
    // Comes last because insert() replaces the value of an existing key. A name not used so far
    // adds a part.
    for (auto it = replacedParts.constBegin(); it != replacedParts.constEnd(); ++it)
        parts.insert(it.key(), it.value());
    return writeZip(path, parts);
}

// A record is its id, the length of its data and the data, with the first two in 16 bits each. One
// record can thus hold at most 65535 bytes. Without data it is 4 bytes long: id 0x000A gives 0A 00
// 00 00.
void Biff::record(quint16 id, const QByteArray& data)
{
    // Appended piece by piece: the streams of some tests run to megabytes.
    stream += u16(id);
    stream += u16(quint16(data.size()));
    stream += data;
}

// The low byte comes first on every platform: 0x0809 becomes 09 08. The QByteArray copies the
// local buffer, so it may outlive it.
QByteArray u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    return QByteArray(b, 2);
}

QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray f64(double v)
{
    quint64 bits;
    // Copies the bit pattern of the double unchanged, so that its bytes can be ordered like those
    // of an integer.
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian(bits, b);
    return QByteArray(b, 8);
}

namespace {
// A leading byte tells the width for the whole text: 0 for one byte per character, 1 for two. A
// single character above 0xFF makes all of them wide. "aé" becomes 00 61 E9, and "a€" becomes 01
// 61 00 AC 20.
QByteArray characters(const QString& text)
{
    bool wide = false;
    for (const QChar c : text)
        wide = wide || c.unicode() > 0xFF;
    QByteArray out(1, wide ? '\1' : '\0');
    for (const QChar c : text)
        out += wide ? u16(c.unicode()) : QByteArray(1, char(c.unicode()));
    return out;
}
} // namespace

// The count is in UTF-16 units, not in bytes, and doesn't include the width byte: "ab" becomes 02
// 00 00 61 62.
QByteArray longString(const QString& text)
{
    return u16(quint16(text.size())) + characters(text);
}

// As longString(), but with a count of one byte, so the text may have at most 255 characters.
QByteArray shortString(const QString& text)
{
    return QByteArray(1, char(text.size())) + characters(text);
}

// The six bytes that a cell record starts with; the caller appends the value. Each number has 16
// bits, so row and column can't exceed 65535.
QByteArray cellHeader(int row, int column, int xf)
{
    return u16(quint16(row)) + u16(quint16(column)) + u16(quint16(xf));
}

// Writes the global records first and then one block for each sheet. The global part has to say
// where each sheet's block starts, which isn't known until that part is complete, so the offsets
// are written as zero and filled in afterwards.
QByteArray workbookStream(const QMap<int, QString>& formats, const QVector<int>& xfFormats,
                          const QByteArray& sst, const QVector<XlsSheet>& sheets, quint16 version, bool encrypted)
{
    Biff globals;
    globals.record(0x0809, u16(version) + u16(0x0005) + u32(0) + u32(0));
    // Only adds the record that marks the stream as encrypted; the other records stay readable.
    if (encrypted)
        globals.record(0x002F, u16(0) + u32(0));
    for (auto it = formats.constBegin(); it != formats.constEnd(); ++it)
        globals.record(0x041E, u16(quint16(it.key())) + longString(it.value()));
    for (int id : xfFormats)
        globals.record(0x00E0, u16(0) + u16(quint16(id)) + QByteArray(16, '\0'));
    // Appended as it is, so sst must consist of whole records with their headers, or be empty.
    globals.stream += sst;
    QVector<int> offsetPositions;
    for (const XlsSheet& sheet : sheets) {
        // Noted before the record is appended: its offset field lies behind the 4 bytes of id and
        // length. With no formats and no strings, the opening record takes 16 bytes, so the first
        // sheet's field is at 20.
        offsetPositions << globals.stream.size() + 4;
        globals.record(0x0085, u32(0) + u16(0) + shortString(sheet.name));
    }
    globals.record(0x000A, QByteArray());
    QByteArray stream = globals.stream;
    for (int i = 0; i < sheets.size(); ++i) {
        // The stream's present length is where this sheet's opening record will start. For a
        // single sheet named "A" in the example above that is 16 + 13 + 4 = 33.
        const QByteArray offset = u32(quint32(stream.size()));
        // Replaces four bytes with four, so the remaining positions and the offsets already
        // written stay right.
        stream.replace(offsetPositions[i], 4, offset);
        Biff sheet;
        sheet.record(0x0809, u16(version) + u16(0x0010) + u32(0) + u32(0));
        sheet.stream += sheets[i].records;
        sheet.record(0x000A, QByteArray());
        stream += sheet.stream;
    }
    return stream;
}

} // namespace Fixture
