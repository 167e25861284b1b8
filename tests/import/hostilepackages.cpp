#include "hostilepackages.h"

#include "documents/biff8.h"
#include "documents/excelreader.h"
#include "documents/readbounds.h"
#include "workbookfixtures.h"

#include <zlib.h>

#include <QMap>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <random>
#include <vector>

namespace HostilePackage {

namespace {

using Fixture::u16;
using Fixture::u32;

QByteArray u64(quint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    return QByteArray(b, 8);
}

constexpr qint64 mebibyte = 1024 * 1024;

// ---- zip files, written field by field ---------------------------------------------------

QByteArray deflateRaw(const QByteArray& data)
{
    bool given = false;
    return deflated(
        [&] {
            if (given)
                return QByteArray();
            given = true;
            return data;
        },
        true);
}

struct ZipEntry
{
    QByteArray name;
    QByteArray stored;  // the data as it stands in the file
    quint16 method = 8;
    quint16 flags = 0x0800;  // names in UTF-8
    quint32 crc = 0;
    quint64 compressedSize = 0;  // as the central directory says
    quint64 size = 0;
    QByteArray centralExtra;
    QByteArray localExtra;
    QByteArray comment;
    int sharesDataOf = -1;  // the entry whose local header and data this one names
    bool descriptor = false;  // sizes after the data, zeros in the local header
    bool zip64 = false;       // sizes and offset in a zip64 extra field
};

// An entry of the bytes, deflated or stored.
ZipEntry zipEntry(const QByteArray& name, const QByteArray& data, quint16 method = 8)
{
    ZipEntry e;
    e.name = name;
    e.method = method;
    e.stored = method == 8 ? deflateRaw(data) : data;
    e.crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    e.compressedSize = quint64(e.stored.size());
    e.size = quint64(data.size());
    return e;
}

struct ZipEnd
{
    qint64 statedCount = -1;  // the count the end record gives; -1 the true one
    bool zip64 = false;
    quint64 zip64Count = 0;  // of a zip64 end record; 0 the true one
    QByteArray comment;
};

quint32 clipped(quint64 v, bool zip64)
{
    return zip64 || v >= 0xFFFFFFFFu ? 0xFFFFFFFFu : quint32(v);
}

QByteArray zipFile(const QVector<ZipEntry>& entries, const ZipEnd& end = ZipEnd())
{
    QByteArray file;
    std::vector<quint64> offsets;
    for (const ZipEntry& e : entries) {
        if (e.sharesDataOf >= 0) {
            offsets.push_back(offsets[size_t(e.sharesDataOf)]);
            continue;
        }
        offsets.push_back(quint64(file.size()));
        const bool sizesAfter = e.descriptor;
        file += u32(0x04034b50) + u16(e.zip64 ? 45 : 20) + u16(e.flags | (sizesAfter ? 0x0008 : 0)) + u16(e.method)
                + u16(0) + u16(0x21) + u32(sizesAfter ? 0 : e.crc)
                + u32(sizesAfter ? 0 : clipped(e.compressedSize, e.zip64))
                + u32(sizesAfter ? 0 : clipped(e.size, e.zip64)) + u16(quint16(e.name.size()))
                + u16(quint16(e.localExtra.size())) + e.name + e.localExtra;
        file += e.stored;
        if (sizesAfter)
            file += u32(0x08074b50) + u32(e.crc) + u32(quint32(e.stored.size())) + u32(quint32(e.size));
    }
    const quint64 directoryStart = quint64(file.size());
    for (int i = 0; i < entries.size(); ++i) {
        const ZipEntry& e = entries[i];
        QByteArray extra = e.centralExtra;
        if (e.zip64)
            extra.prepend(u16(0x0001) + u16(24) + u64(e.size) + u64(e.compressedSize) + u64(offsets[size_t(i)]));
        file += u32(0x02014b50) + u16(0x031E) + u16(e.zip64 ? 45 : 20) + u16(e.flags | (e.descriptor ? 0x0008 : 0))
                + u16(e.method) + u16(0) + u16(0x21) + u32(e.crc) + u32(clipped(e.compressedSize, e.zip64))
                + u32(clipped(e.size, e.zip64)) + u16(quint16(e.name.size())) + u16(quint16(extra.size()))
                + u16(quint16(e.comment.size())) + u16(0) + u16(0) + u32(0)
                + u32(clipped(offsets[size_t(i)], e.zip64)) + e.name + extra + e.comment;
    }
    const quint64 directorySize = quint64(file.size()) - directoryStart;
    const quint64 count = end.statedCount >= 0 ? quint64(end.statedCount) : quint64(entries.size());
    if (end.zip64) {
        const quint64 zip64Count = end.zip64Count ? end.zip64Count : count;
        const quint64 at = quint64(file.size());
        file += u32(0x06064b50) + u64(44) + u16(45) + u16(45) + u32(0) + u32(0) + u64(zip64Count) + u64(zip64Count)
                + u64(directorySize) + u64(directoryStart);
        file += u32(0x07064b50) + u32(0) + u64(at) + u32(1);
    }
    const quint16 shortCount = end.zip64 ? 0xFFFF : quint16(std::min<quint64>(count, 0xFFFF));
    file += u32(0x06054b50) + u16(0) + u16(0) + u16(shortCount) + u16(shortCount)
            + u32(end.zip64 ? 0xFFFFFFFFu : quint32(directorySize)) + u32(end.zip64 ? 0xFFFFFFFFu : quint32(directoryStart))
            + u16(quint16(end.comment.size())) + end.comment;
    return file;
}

const QByteArray mainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray relNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

QByteArray sheetXml(const QByteArray& rows)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + mainNs + "\"><sheetData>" + rows
           + "</sheetData></worksheet>";
}

QByteArray cellRow(int value)
{
    return "<row r=\"1\"><c r=\"A1\"><v>" + QByteArray::number(value) + "</v></c></row>";
}

QByteArray sheetName(int index)
{
    return "xl/worksheets/sheet" + QByteArray::number(index + 1) + ".xml";
}

// The parts of a workbook of sheets "S1", "S2", ... without their sheet
// parts, whose names sheetName() gives.
QByteArray rootRelationships()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
           "Id=\"rId1\" Type=\""
           + relNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
}

// The workbook's relationships to its sheets, or all to the first one; and
// to its styles.
QByteArray workbookRelationships(int sheets, bool onePart, bool styles = false)
{
    QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    if (styles)
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relNs + "/styles\" Target=\"styles.xml\"/>";
    for (int i = 1; i <= sheets; ++i) {
        const QByteArray n = QByteArray::number(i);
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relNs + "/worksheet\" Target=\"worksheets/sheet"
                + (onePart ? QByteArray("1") : n) + ".xml\"/>";
    }
    return rels + "</Relationships>";
}

QByteArray workbookTypes(bool styles = false)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
           + QByteArray(styles ? "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                                 "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                               : "")
           + "</Types>";
}

QVector<ZipEntry> workbookParts(int sheets, bool onePart = false)
{
    const QByteArray types = workbookTypes();
    QByteArray workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + mainNs + "\" xmlns:r=\""
                          + relNs + "\"><sheets>";
    for (int i = 1; i <= sheets; ++i) {
        const QByteArray n = QByteArray::number(i);
        workbook += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    workbook += "</sheets></workbook>";
    return {zipEntry("[Content_Types].xml", types), zipEntry("_rels/.rels", rootRelationships()),
            zipEntry("xl/workbook.xml", workbook),
            zipEntry("xl/_rels/workbook.xml.rels", workbookRelationships(sheets, onePart))};
}

// A workbook of one sheet holding 1 in A1.
QVector<ZipEntry> oneSheet()
{
    QVector<ZipEntry> entries = workbookParts(1);
    entries << zipEntry(sheetName(0), sheetXml(cellRow(1)));
    return entries;
}

// The workbook of one sheet and count more entries, each as made.
QByteArray withEntries(qint64 count, const std::function<ZipEntry(int)>& made, const ZipEnd& end = ZipEnd())
{
    QVector<ZipEntry> entries = oneSheet();
    const ZipEntry empty = zipEntry(QByteArray(), QByteArray(), 0);
    for (int i = 0; i < count; ++i) {
        ZipEntry e = made ? made(i) : empty;
        if (e.name.isEmpty())
            e.name = "x/" + QByteArray::number(i);
        entries << e;
    }
    return zipFile(entries, end);
}

// Empty blocks of an extra field (an id no reader knows, no data).
QByteArray emptyBlocks(qint64 blocks)
{
    return (u16(0xCAFE) + u16(0)).repeated(int(blocks));
}

// n MiB of rows without cells, or of blanks with a row at each MiB,
// deflated as they are made.
QByteArray emptyRows(qint64 mib, bool blanks)
{
    const QByteArray head = sheetXml(QByteArray()).replace("</sheetData></worksheet>", "");
    const QByteArray tail = "</sheetData></worksheet>";
    const QByteArray rows =
        blanks ? "<row/>" + QByteArray(int(mebibyte) - 6, ' ') : QByteArray("<row/>").repeated(int(mebibyte / 6));
    qint64 left = mib;
    int stage = 0;
    return deflated(
        [&]() -> QByteArray {
        if (stage == 0) {
            stage = 1;
            return head;
        }
        if (left > 0) {
            --left;
            return rows;
        }
        if (stage == 1) {
            stage = 2;
            return tail;
        }
        return QByteArray();
        },
        true);
}

// The entry of a sheet whose inflated part is n MiB of empty rows, its size
// and check sum as given.
ZipEntry emptyRowsSheet(const QByteArray& name, qint64 mib, bool blanks = false)
{
    ZipEntry e;
    e.name = name;
    e.stored = emptyRows(mib, blanks);
    e.compressedSize = quint64(e.stored.size());
    // The true size and sum: the rows are made again, piece by piece.
    z_stream inflater{};
    inflateInit2(&inflater, -15);
    QByteArray buffer(1 << 20, '\0');
    inflater.next_in = reinterpret_cast<Bytef*>(e.stored.data());
    inflater.avail_in = uInt(e.stored.size());
    uLong sum = crc32(0, nullptr, 0);
    quint64 size = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        inflater.next_out = reinterpret_cast<Bytef*>(buffer.data());
        inflater.avail_out = uInt(buffer.size());
        status = inflate(&inflater, Z_NO_FLUSH);
        const uInt made = uInt(buffer.size()) - inflater.avail_out;
        sum = crc32(sum, reinterpret_cast<const Bytef*>(buffer.constData()), made);
        size += made;
    }
    inflateEnd(&inflater);
    e.crc = quint32(sum);
    e.size = size;
    return e;
}

QByteArray zipConstruct(const QString& c, qint64 n)
{
    if (c == QLatin1String("zip-entries"))
        return withEntries(n, nullptr);
    if (c == QLatin1String("zip-count-lies")) {
        ZipEnd end;
        end.statedCount = 0;
        return withEntries(n, nullptr, end);
    }
    if (c == QLatin1String("zip64-entries")) {
        ZipEnd end;
        end.zip64 = true;
        return withEntries(n, nullptr, end);
    }
    if (c == QLatin1String("zip64-count")) {
        ZipEnd end;
        end.zip64 = true;
        end.zip64Count = quint64(1) << n;
        return withEntries(0, nullptr, end);
    }
    if (c == QLatin1String("zip-names")) {
        return withEntries(2000, [n](int i) {
            ZipEntry e = zipEntry(QByteArray(), QByteArray(), 0);
            const QByteArray number = QByteArray::number(i);
            e.name = "x/" + number + QByteArray(int(std::max<qint64>(0, n - 2 - number.size())), 'n');
            return e;
        });
    }
    if (c == QLatin1String("zip-extra")) {
        const QByteArray extra = emptyBlocks(16383);
        return withEntries(n, [&](int) {
            ZipEntry e = zipEntry(QByteArray(), QByteArray(), 0);
            e.centralExtra = extra;
            return e;
        });
    }
    if (c == QLatin1String("zip-comments")) {
        const QByteArray comment(int(n), 'c');
        ZipEnd end;
        end.comment = comment;
        return withEntries(
            2000,
            [&](int) {
                ZipEntry e = zipEntry(QByteArray(), QByteArray(), 0);
                e.comment = comment;
                return e;
            },
            end);
    }
    QVector<ZipEntry> entries = workbookParts(1);
    ZipEntry sheet = zipEntry(sheetName(0), sheetXml(cellRow(1)));
    if (c == QLatin1String("zip-local-extra")) {
        sheet.localExtra = emptyBlocks(n / 4);
    } else if (c == QLatin1String("zip-methods")) {
        sheet = zipEntry(sheetName(0), sheetXml(cellRow(1)), n == 0 ? 0 : 8);
        if (n != 0 && n != 8)
            sheet.method = quint16(n);
    } else if (c == QLatin1String("zip-descriptor")) {
        sheet.descriptor = true;
        if (n == 1) {
            sheet.compressedSize = 0x7FFFFFFF;
            sheet.size = 0x7FFFFFFF;
        }
    } else if (c == QLatin1String("zip-sizes")) {
        sheet.zip64 = true;
        sheet.size = quint64(1) << n;
        sheet.compressedSize = quint64(1) << n;
    } else if (c == QLatin1String("zip-ratio") || c == QLatin1String("zip-ratio-blanks")) {
        sheet = emptyRowsSheet(sheetName(0), n, c.endsWith(QLatin1String("blanks")));
    } else if (c == QLatin1String("zip-overlap")) {
        entries = workbookParts(int(n));
        entries << emptyRowsSheet(sheetName(0), 99, true);
        const int first = entries.size() - 1;
        for (int i = 1; i < n; ++i) {
            ZipEntry e = entries[first];
            e.name = sheetName(i);
            e.stored.clear();
            e.sharesDataOf = first;
            entries << e;
        }
        return zipFile(entries);
    } else if (c == QLatin1String("zip-sheets")) {
        // n sheets, each of its own relationship, all to the one sheet part.
        entries = workbookParts(int(n), true);
    } else if (c == QLatin1String("zip-relationships")) {
        // The package's and the workbook's relationships, each n of another
        // kind before the ones that count.
        QByteArray others;
        for (qint64 i = 0; i < n; ++i)
            others.append("<Relationship Id=\"x").append(QByteArray::number(i)).append("\" Type=\"o\" Target=\"o\"/>");
        for (ZipEntry& e : entries) {
            if (e.name.endsWith(".rels")) {
                const QByteArray start = "package/2006/relationships\">";
                QByteArray rels = e.name == "_rels/.rels" ? rootRelationships() : workbookRelationships(1, false);
                rels.insert(rels.indexOf(start) + start.size(), others);
                e = zipEntry(e.name, rels);
            }
        }
    } else if (c == QLatin1String("zip-styles") || c == QLatin1String("zip-office-styles")) {
        // Styles of n cell formats, the sheet's cell of the first one.
        QByteArray styles;
        if (c == QLatin1String("zip-styles")) {
            styles = "<cellXfs>" + QByteArray("<xf numFmtId=\"0\"/>").repeated(int(n)) + "</cellXfs>";
        } else {
            // As a spreadsheet program writes a workbook whose styles grew
            // over the years: every cell style of a format of its own, the
            // cell formats of every attribute, every other one aligned.
            QByteArray styleFormats;
            QByteArray formats;
            QByteArray cellStyles;
            for (qint64 i = 0; i < n; ++i) {
                const QByteArray at = QByteArray::number(i);
                const QByteArray font = QByteArray::number(i % 1000);
                styleFormats += "<xf numFmtId=\"0\" fontId=\"" + font
                                + "\" fillId=\"0\" borderId=\"0\" applyNumberFormat=\"0\" applyBorder=\"0\" "
                                  "applyAlignment=\"0\" applyProtection=\"0\"/>";
                const QByteArray format = "<xf numFmtId=\"" + QByteArray::number(i % 200) + "\" fontId=\"" + font
                                          + "\" fillId=\"0\" borderId=\"0\" xfId=\"" + at
                                          + "\" applyNumberFormat=\"1\" applyFont=\"1\" applyAlignment=\"1\"";
                formats += i % 2 ? format + "><alignment horizontal=\"center\" vertical=\"top\"/></xf>" : format + "/>";
                cellStyles += "<cellStyle name=\"Normal " + at + " 2\" xfId=\"" + at + "\"/>";
            }
            styles = "<cellStyleXfs>" + styleFormats + "</cellStyleXfs><cellXfs>" + formats + "</cellXfs><cellStyles>"
                     + cellStyles + "</cellStyles>";
        }
        entries[0] = zipEntry(entries[0].name, workbookTypes(true));
        entries[3] = zipEntry(entries[3].name, workbookRelationships(1, false, true));
        entries << zipEntry("xl/styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + mainNs
                                                 + "\">" + styles + "</styleSheet>");
    } else if (c == QLatin1String("zip-duplicates")) {
        entries << sheet;
        sheet = zipEntry(n == 1 ? sheetName(0).toUpper() : sheetName(0), sheetXml(cellRow(2)));
    }
    entries << sheet;
    return zipFile(entries);
}

// ---- compound files and BIFF8 records ---------------------------------------------------

QByteArray xlsStream(const QByteArray& globalsRecords, const QByteArray& sheetRecords)
{
    return Fixture::workbookStream({}, {0}, globalsRecords, {{QStringLiteral("S"), sheetRecords}});
}

QByteArray numberCell(int row, int column, double value)
{
    Fixture::Biff b;
    b.record(0x0203, Fixture::cellHeader(row, column, 0) + Fixture::f64(value));
    return b.stream;
}

void put32(QByteArray& bytes, qint64 at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint32 get32(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// A directory entry of the compound file format.
QByteArray directoryEntry(const QString& name, quint8 type, quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        qToLittleEndian(name[i].unicode(), entry.data() + 2 * i);
    qToLittleEndian(quint16(2 * (std::min(int(name.size()), 31) + 1)), entry.data() + 64);
    entry[66] = char(type);
    entry[67] = 1;
    put32(entry, 68, 0xFFFFFFFF);
    put32(entry, 72, 0xFFFFFFFF);
    put32(entry, 76, 0xFFFFFFFF);
    put32(entry, 116, start);
    put32(entry, 120, size);
    return entry;
}

// A compound file whose one stream holds the workbook stream (padded to
// sectors) and then the rest; header fields and directory entries are then
// set as the construct needs. Sector i of the stream is sector i of the
// file.
QByteArray compoundWith(const QByteArray& workbook, const QByteArray& rest, int* restSector)
{
    QByteArray stream = workbook;
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    if (stream.size() % 512)
        stream.append(512 - stream.size() % 512, '\0');
    *restSector = stream.size() / 512;
    return CompoundFile::build(QStringLiteral("Filler"), stream + rest);
}

// A compound file of one stream in sectors of 2^shift bytes, no mini
// stream: header, the stream, one directory sector, the FAT.
QByteArray compoundOfSectors(int shift, QByteArray stream)
{
    const int sector = 1 << shift;
    const int perSector = sector / 4;
    const quint32 size = quint32(std::max(stream.size(), 4096));
    stream.append(int((size + sector - 1) / sector * sector) - stream.size(), '\0');
    const int streamSectors = stream.size() / sector;
    int fatSectors = 1;
    while ((streamSectors + 1 + fatSectors + perSector - 1) / perSector > fatSectors)
        ++fatSectors;
    QByteArray header(sector, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    qToLittleEndian(quint16(0x3E), header.data() + 24);
    qToLittleEndian(quint16(shift == 12 ? 4 : 3), header.data() + 26);
    qToLittleEndian(quint16(0xFFFE), header.data() + 28);
    qToLittleEndian(quint16(shift), header.data() + 30);
    qToLittleEndian(quint16(6), header.data() + 32);
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, quint32(streamSectors));
    put32(header, 56, 4096);
    put32(header, 60, 0xFFFFFFFE);
    put32(header, 68, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i)
        put32(header, 76 + 4 * i, i < fatSectors ? quint32(streamSectors + 1 + i) : 0xFFFFFFFF);
    QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0);
    directory += directoryEntry(QStringLiteral("Workbook"), 2, 0, size);
    directory.append(sector - directory.size(), '\0');
    QByteArray fat(fatSectors * sector, '\xFF');
    for (int i = 0; i < streamSectors; ++i)
        put32(fat, 4 * i, i + 1 < streamSectors ? quint32(i + 1) : 0xFFFFFFFE);
    put32(fat, 4 * streamSectors, 0xFFFFFFFE);
    for (int i = 0; i < fatSectors; ++i)
        put32(fat, 4 * (streamSectors + 1 + i), 0xFFFFFFFD);
    return header + stream + directory + fat;
}

// Filler records of 8,224 bytes appended up to that many bytes more; exact:
// the rest in one shorter record, when it holds a record's header. In
// place, as the filler of the largest files is some 200 MiB.
void appendFillerRecords(QByteArray& out, qint64 bytes, bool exact = false)
{
    const QByteArray record = u16(0x1111) + u16(8220) + QByteArray(8220, 'f');
    out.reserve(int(out.size() + bytes));
    for (qint64 i = 0; i < bytes / record.size(); ++i)
        out += record;
    const int rest = int(bytes % record.size());
    if (exact && rest >= 4)
        out += u16(0x1111) + u16(quint16(rest - 4)) + QByteArray(rest - 4, 'f');
}

QByteArray fillerRecords(qint64 bytes, bool exact = false)
{
    QByteArray filler;
    appendFillerRecords(filler, bytes, exact);
    return filler;
}

// The stream with the records put between the globals' BOF and the rest; the
// sheets' offsets moved by them.
QByteArray withRecordsAfterBof(QByteArray stream, const QByteArray& records)
{
    const int afterBof = 4 + qFromLittleEndian<quint16>(stream.constData() + 2);
    stream.insert(afterBof, records);
    for (int at = 0; at + 4 <= stream.size();) {
        const quint16 id = qFromLittleEndian<quint16>(stream.constData() + at);
        const int length = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        if (id == 0x0085)
            put32(stream, at + 4, get32(stream, at + 4) + quint32(records.size()));
        at += 4 + length;
    }
    return stream;
}

// The records of the constructs that the xls reader walks record by record.
// The strings of "biff-sst-split" are of this many characters.
constexpr int splitStringCharacters = 200;

// A record of the 16-bit fields and then the bytes, appended in place: the
// floods hold millions of records, and a temporary array for each field
// took most of the time of a test that reads them.
void appendRecord(QByteArray& out, quint16 id, std::initializer_list<quint16> fields, const char* bytes = nullptr,
                  int size = 0)
{
    const auto put = [&out](quint16 v) {
        char le[2];
        qToLittleEndian(v, le);
        out.append(le, 2);
    };
    put(id);
    put(quint16(2 * int(fields.size()) + size));
    for (const quint16 field : fields)
        put(field);
    if (size > 0)
        out.append(bytes, size);
}

QByteArray recordFlood(const QString& c, qint64 n)
{
    QByteArray records;
    if (c == QLatin1String("biff-xf-formats")) {
        records.reserve(int(65536 * 13 + n * 8));
        for (int id = 0; id < 65536; ++id)
            appendRecord(records, 0x041E, {quint16(id), 4}, "\0" "0.00", 5);
        for (qint64 i = 0; i < n; ++i)
            appendRecord(records, 0x00E0, {0, quint16(i)});
    } else if (c == QLatin1String("biff-empty-formats")) {
        records.reserve(int(n * 9));
        for (qint64 i = 0; i < n; ++i)
            appendRecord(records, 0x041E, {quint16(i), 0}, "\0", 1);
    } else if (c == QLatin1String("biff-empty-continues")) {
        records = u16(0x041E) + u16(6) + u16(164) + u16(1) + QByteArray(1, '\0') + "0";
        records += (u16(0x003C) + u16(0)).repeated(int(n));
    } else if (c == QLatin1String("biff-sst-split")) {
        // Each character in a record of its own: the first of a string in the
        // SST or in a CONTINUE record with the string's length and flags,
        // every other in a CONTINUE record with a new flag byte.
        const qint64 strings = (n + splitStringCharacters - 1) / splitStringCharacters;
        records.reserve(int(n * 6 + strings * 2 + 16));
        for (qint64 i = 0; i < n; ++i) {
            const char character = char('a' + i % 26);
            const qint64 inString = i % splitStringCharacters;
            if (inString == 0) {
                const int length = int(std::min<qint64>(splitStringCharacters, n - i));
                const QByteArray start = u16(quint16(length)) + QByteArray(1, '\0') + character;
                if (i == 0)
                    records += u16(0x00FC) + u16(quint16(8 + start.size())) + u32(quint32(strings))
                               + u32(quint32(strings)) + start;
                else
                    records += u16(0x003C) + u16(quint16(start.size())) + start;
            } else {
                const char piece[] = {'\0', character};
                appendRecord(records, 0x003C, {}, piece, 2);
            }
        }
    }
    return records;
}

// The construct's file: a workbook of the good one's sheet with the records
// in its globals.
QByteArray floodedWorkbook(const QString& c, qint64 n)
{
    const QByteArray good = xlsStream(QByteArray(), numberCell(0, 0, 1));
    return CompoundFile::build(QStringLiteral("Workbook"), withRecordsAfterBof(good, recordFlood(c, n)));
}

// The control of a flood: the same size of stream, of filler records; for
// the split shared strings, the same strings whole in an SST and its
// CONTINUE records of 8,224 bytes, and filler for the rest.
// A shared string table of n characters in strings of 200 of their own, as
// a spreadsheet program writes it: whole strings to a record.
QByteArray wholeSst(qint64 n)
{
    QByteArray letters;
    while (letters.size() < 26 + splitStringCharacters)
        letters += "abcdefghijklmnopqrstuvwxyz";
    QByteArray strings;
    strings.reserve(int(n + n / splitStringCharacters * 3 + 3));
    for (qint64 i = 0; i < n; i += splitStringCharacters) {
        const int length = int(std::min<qint64>(splitStringCharacters, n - i));
        char head[3] = {0, 0, 0};
        qToLittleEndian(quint16(length), head);
        strings.append(head, 3);
        strings.append(letters.constData() + i % 26, length);
    }
    const qint64 count = (n + splitStringCharacters - 1) / splitStringCharacters;
    const int stringBytes = 3 + splitStringCharacters;
    const int perRecord = (8224 - 8) / stringBytes * stringBytes;
    QByteArray sst;
    sst.reserve(int(strings.size() + strings.size() / perRecord * 4 + 16));
    for (int at = 0; at < strings.size() || at == 0; at += perRecord) {
        const int size = std::min(perRecord, strings.size() - at);
        if (at == 0) {
            const QByteArray body = u32(quint32(count)) + u32(quint32(count)) + strings.left(size);
            appendRecord(sst, 0x00FC, {}, body.constData(), body.size());
        } else {
            appendRecord(sst, 0x003C, {}, strings.constData() + at, size);
        }
    }
    return sst;
}

QByteArray floodControl(const QString& c, qint64 n)
{
    const qint64 bytes = recordFlood(c, n).size();
    QByteArray records;
    if (c == QLatin1String("biff-sst-split"))
        records = wholeSst(n);
    appendFillerRecords(records, bytes - records.size(), true);
    const QByteArray good = xlsStream(QByteArray(), numberCell(0, 0, 1));
    return CompoundFile::build(QStringLiteral("Workbook"), withRecordsAfterBof(good, records));
}

// A file of about n MiB whose Workbook stream, of filler records, lies in
// the mini stream in shuffled order of its mini sectors, the header's
// cutoff of the mini stream 0xFFFFFFFF: every stream is taken as small.
QByteArray miniCutoffConstruct(qint64 n)
{
    const QByteArray good = xlsStream(QByteArray(), numberCell(0, 0, 1));
    // The mini stream and its mini FAT (a 16th of it) take the n MiB.
    const qint64 streamBytes = std::max<qint64>(n * mebibyte / 17 * 16 / 129 * 128 - 65536, 8192);
    const QByteArray stream = withRecordsAfterBof(good, fillerRecords(streamBytes - good.size(), true));
    const int sectors = (stream.size() + 63) / 64;
    std::vector<quint32> place(static_cast<size_t>(sectors));  // of each sector of the stream in the mini stream
    for (int i = 0; i < sectors; ++i)
        place[size_t(i)] = quint32(i);
    std::shuffle(place.begin(), place.end(), std::mt19937(20240315));
    QByteArray mini(int((qint64(sectors) * 64 + 511) / 512 * 512), '\0');
    QByteArray miniFat(int((qint64(sectors) * 4 + 511) / 512 * 512), '\xFF');
    for (int i = 0; i < sectors; ++i) {
        const int at = int(place[size_t(i)]);
        mini.replace(at * 64, std::min(64, stream.size() - i * 64), stream.constData() + i * 64,
                     std::min(64, stream.size() - i * 64));
        put32(miniFat, 4 * at, i + 1 < sectors ? place[size_t(i) + 1] : 0xFFFFFFFEu);
    }
    int at = 0;
    QByteArray file = compoundWith(QByteArray(512, '\0'), mini + miniFat, &at);
    const qint64 directory = (qint64(get32(file, 48)) + 1) * 512;
    file.replace(int(directory), 128,
                 directoryEntry(QStringLiteral("Root Entry"), 5, quint32(at), quint32(mini.size())));
    file.replace(int(directory + 128), 128,
                 directoryEntry(QStringLiteral("Workbook"), 2, place[0], quint32(stream.size())));
    put32(file, 56, 0xFFFFFFFFu);
    put32(file, 60, quint32(at + mini.size() / 512));
    put32(file, 64, quint32(miniFat.size() / 512));
    return file;
}

QByteArray xlsConstruct(const QString& c, qint64 n)
{
    const QByteArray good = xlsStream(QByteArray(), numberCell(0, 0, 1));
    if (c == QLatin1String("cfb-stream")) {
        // Filler records between the globals' BOF and the rest. The stream
        // and its FAT take the n MiB.
        return CompoundFile::build(QStringLiteral("Workbook"),
                                   withRecordsAfterBof(good, fillerRecords(n * mebibyte / 129 * 128 - 65536)));
    }
    if (c == QLatin1String("cfb-mini-cutoff"))
        return miniCutoffConstruct(n);
    if (c == QLatin1String("biff-held")) {
        // The most characters a workbook holds (its sheet's name is one),
        // then filler records up to the n MiB of the file.
        QByteArray records = wholeSst(ReadBounds::maxCharacters - 1);
        appendFillerRecords(records, n * mebibyte / 129 * 128 - 65536 - records.size());
        return CompoundFile::build(QStringLiteral("Workbook"), withRecordsAfterBof(good, records));
    }
    if (c == QLatin1String("biff-xf-formats") || c == QLatin1String("biff-empty-formats")
        || c == QLatin1String("biff-sst-split") || c == QLatin1String("biff-empty-continues"))
        return floodedWorkbook(c, n);
    if (c == QLatin1String("cfb-fat")) {
        // Every sector is named a FAT sector: the header's 109, then one
        // DIFAT sector naming the first FAT sector, and itself as the next.
        QByteArray file = CompoundFile::build(QStringLiteral("Workbook"), good);
        const quint32 firstFat = get32(file, 76);
        const qint64 size = std::max<qint64>(n * mebibyte, file.size() + 1024);
        QByteArray difat(512, '\0');
        for (int k = 0; k < 127; ++k)
            put32(difat, 4 * k, firstFat);
        const quint32 difatSector = quint32(file.size() / 512 - 1);
        put32(difat, 4 * 127, difatSector);
        file += difat;
        file.append(int(size - file.size()) / 512 * 512, '\0');
        const quint32 sectors = quint32(file.size() / 512 - 1);
        for (int i = 0; i < 109; ++i)
            put32(file, 76 + 4 * i, firstFat);
        put32(file, 44, sectors);
        put32(file, 68, difatSector);
        put32(file, 72, 1);
        return file;
    }
    if (c == QLatin1String("cfb-directory")) {
        // The directory runs from the sector after the workbook to the end:
        // the root, the workbook, then streams named at length.
        const qint64 entries = std::max<qint64>(n, 2);
        QByteArray directory = directoryEntry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFE, 0);
        directory += directoryEntry(QStringLiteral("Workbook"), 2, 0, quint32(std::max(good.size(), 4096)));
        const QByteArray filler = directoryEntry(QString(31, QLatin1Char('d')), 2, 0, 4096);
        directory += filler.repeated(int(entries - 2));
        int at = 0;
        QByteArray file = compoundWith(good, directory, &at);
        put32(file, 48, quint32(at));
        return file;
    }
    if (c == QLatin1String("cfb-ministream")) {
        // The workbook in the mini stream, which takes half the file; its
        // mini FAT the other half.
        const qint64 half = std::max<qint64>(n * mebibyte / 2 / 129 * 128 / 512 * 512 - 32768, 8192);
        QByteArray mini = good;
        mini.append(int(half - mini.size()), '\0');
        const int miniSectors = int(half / 64);
        QByteArray miniFat(int(half), '\0');
        const int workbookSectors = (good.size() + 63) / 64;
        for (int i = 0; i < int(half / 4); ++i)
            put32(miniFat, 4 * i,
                  i + 1 < workbookSectors ? quint32(i + 1) : i < miniSectors ? 0xFFFFFFFEu : 0xFFFFFFFFu);
        int at = 0;
        QByteArray file = compoundWith(QByteArray(512, '\0'), mini + miniFat, &at);
        const quint32 directorySector = get32(file, 48);
        const qint64 directory = (qint64(directorySector) + 1) * 512;
        file.replace(int(directory), 128, directoryEntry(QStringLiteral("Root Entry"), 5, quint32(at), quint32(mini.size())));
        file.replace(int(directory + 128), 128, directoryEntry(QStringLiteral("Workbook"), 2, 0, quint32(good.size())));
        put32(file, 56, 4096);  // the workbook's stream, of fewer bytes, is a small one
        put32(file, 60, quint32(at + mini.size() / 512));
        put32(file, 64, quint32(miniFat.size() / 512));
        return file;
    }
    if (c == QLatin1String("cfb-sectors"))
        return compoundOfSectors(int(n), good);
    if (c == QLatin1String("biff-continue")) {
        // A format code of the most characters, then CONTINUE records of
        // filler: all one record's data.
        Fixture::Biff globals;
        globals.record(0x041E, u16(164) + u16(ExcelReader::maxFormatCode) + QByteArray(1, '\0') + QByteArray(8000, 'f'));
        const QByteArray piece = QByteArray(1, '\0') + QByteArray(8200, 'f');
        const qint64 pieces = n * mebibyte / 130 * 128 / (piece.size() + 4);
        for (qint64 i = 0; i < pieces; ++i)
            globals.record(0x003C, piece);
        return CompoundFile::build(QStringLiteral("Workbook"), xlsStream(globals.stream, numberCell(0, 0, 1)));
    }
    if (c == QLatin1String("biff-sst")) {
        // n strings of 16 characters in an SST and its CONTINUE records,
        // each string whole in one of them.
        constexpr int stringBytes = 19;  // length, flags, 16 digits
        QByteArray strings(int(n * stringBytes), '0');
        QVector<int> breaks;
        int inRecord = 8;
        for (qint64 i = 0; i < n; ++i) {
            char* s = strings.data() + i * stringBytes;
            qToLittleEndian(quint16(16), s);
            s[2] = '\0';
            for (qint64 v = i, digit = 18; v > 0; v /= 10, --digit)
                s[digit] = char('0' + v % 10);
            if (inRecord + stringBytes > 8224) {
                breaks << int(i * stringBytes);
                inRecord = 0;
            }
            inRecord += stringBytes;
        }
        Fixture::Biff sst;
        int from = 0;
        for (int b = 0; b <= breaks.size(); ++b) {
            const int to = b < breaks.size() ? breaks[b] : strings.size();
            const QByteArray body = strings.mid(from, to - from);
            if (b == 0)
                sst.record(0x00FC, u32(quint32(n)) + u32(quint32(n)) + body);
            else
                sst.record(0x003C, body);
            from = to;
        }
        Fixture::Biff cell;
        cell.record(0x00FD, Fixture::cellHeader(0, 0, 0) + u32(0));
        return CompoundFile::build(QStringLiteral("Workbook"), xlsStream(sst.stream, cell.stream));
    }
    if (c == QLatin1String("biff-formats")) {
        Fixture::Biff globals;
        const QByteArray code(ExcelReader::maxFormatCode, 'f');
        const QByteArray body = QByteArray(1, '\0') + code;
        const qint64 records = n * mebibyte / (code.size() + 9);
        globals.stream.reserve(int(records * (body.size() + 8)));
        for (qint64 i = 0; i < records; ++i)
            appendRecord(globals.stream, 0x041E, {quint16(i), quint16(code.size())}, body.constData(), body.size());
        return CompoundFile::build(QStringLiteral("Workbook"), xlsStream(globals.stream, numberCell(0, 0, 1)));
    }
    if (c == QLatin1String("biff-formatted")) {
        // The custom format of the one cell format: a code of the most
        // characters.
        Fixture::Biff globals;
        const QByteArray code(ExcelReader::maxFormatCode, '0');
        globals.record(0x041E, u16(164) + u16(quint16(code.size())) + QByteArray(1, '\0') + code);
        Fixture::Biff cells;
        for (qint64 i = 0; i < n; ++i)
            cells.record(0x0203, Fixture::cellHeader(int(i / 100), int(i % 100), 0) + Fixture::f64(double(i + 1)));
        return CompoundFile::build(QStringLiteral("Workbook"),
                                   Fixture::workbookStream({}, {164}, globals.stream, {{QStringLiteral("S"), cells.stream}}));
    }
    if (c == QLatin1String("biff-sheets")) {
        QVector<Fixture::XlsSheet> sheets;
        const QByteArray cell = numberCell(0, 0, 1);
        for (qint64 i = 0; i < n; ++i)
            sheets.append({QStringLiteral("S%1").arg(i), cell});
        return CompoundFile::build(QStringLiteral("Workbook"), Fixture::workbookStream({}, {0}, QByteArray(), sheets));
    }
    if (c == QLatin1String("biff-cells")) {
        // Rows of 256 RK numbers.
        Fixture::Biff records;
        for (qint64 done = 0, row = 0; done < n; ++row) {
            const int count = int(std::min<qint64>(256, n - done));
            QByteArray cells = u16(quint16(row)) + u16(0);
            for (int column = 0; column < count; ++column)
                cells += u16(0) + u32(quint32(column) << 2 | 2);
            records.record(0x00BD, cells + u16(quint16(count - 1)));
            done += count;
        }
        return CompoundFile::build(QStringLiteral("Workbook"), xlsStream(QByteArray(), records.stream));
    }
    if (c == QLatin1String("biff-blanks")) {
        // After A1, n blank cells in every other column, row after row: a
        // run of one cell each.
        Fixture::Biff records;
        records.stream = numberCell(0, 0, 1);
        const qint64 blanks = n;
        records.stream.reserve(int(blanks * 14 + records.stream.size()));
        for (qint64 i = 0; i < blanks; ++i)
            appendRecord(records.stream, 0x0201, {quint16(1 + i / 128 % 65535), quint16(2 * (i % 128)), 0});
        return CompoundFile::build(QStringLiteral("Workbook"), xlsStream(QByteArray(), records.stream));
    }
    return QByteArray();
}

// ---- what the readers build of a workbook: its number formats, the ranges its sheets
// claim, its strings --------------------------------------------------------------------

// A workbook of the sheets' parts ("S1", "S2", ... each of its own part), with
// a styles part and a shared strings part of the given content when it is
// not empty.
QByteArray workbookOf(const QVector<QByteArray>& sheets, const QByteArray& styles, const QByteArray& strings)
{
    QVector<ZipEntry> entries = workbookParts(sheets.size());
    QByteArray relationships = workbookRelationships(sheets.size(), false, !styles.isEmpty());
    if (!strings.isEmpty())
        relationships.insert(relationships.lastIndexOf("</Relationships>"),
                             "<Relationship Id=\"rIdT\" Type=\"" + relNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>");
    entries[0] = zipEntry(entries[0].name, workbookTypes(!styles.isEmpty()));
    entries[3] = zipEntry(entries[3].name, relationships);
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    if (!styles.isEmpty())
        entries << zipEntry("xl/styles.xml", declaration + "<styleSheet xmlns=\"" + mainNs + "\">" + styles + "</styleSheet>");
    if (!strings.isEmpty())
        entries << zipEntry("xl/sharedStrings.xml", declaration + "<sst xmlns=\"" + mainNs + "\">" + strings + "</sst>");
    for (int i = 0; i < sheets.size(); ++i)
        entries << zipEntry(sheetName(i), sheets[i]);
    return zipFile(entries);
}

// A sheet of the cell 1 in A1 whose dimension is the range given.
QByteArray sheetOfDimension(const QByteArray& range)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + mainNs + "\"><dimension ref=\"" + range
           + "\"/><sheetData>" + cellRow(1) + "</sheetData></worksheet>";
}

// Styles of the general format first, then of the custom number formats
// (by id from 164 on) and cell formats of their ids.
QByteArray stylesOf(const QVector<QByteArray>& codes, const std::function<int(qint64)>& formatOf, qint64 cellFormats)
{
    QByteArray styles = "<numFmts count=\"" + QByteArray::number(codes.size()) + "\">";
    for (int i = 0; i < codes.size(); ++i)
        styles += "<numFmt numFmtId=\"" + QByteArray::number(164 + i) + "\" formatCode=\"" + codes[i] + "\"/>";
    styles += "</numFmts><cellXfs><xf numFmtId=\"0\"/>";
    QByteArray formats;
    formats.reserve(int(cellFormats * 20));
    for (qint64 i = 1; i < cellFormats; ++i)
        formats += "<xf numFmtId=\"" + QByteArray::number(formatOf(i)) + "\"/>";
    return styles + formats + "</cellXfs>";
}

// The characters of the long shared text that the cells of "zip-shown-text"
// and of "biff-shown-text" show.
constexpr qint64 zipShownText = 16 << 20;
constexpr qint64 biffShownText = 60000;

QByteArray structureConstruct(const QString& c, qint64 n)
{
    if (c == QLatin1String("zip-format-code"))
        return formatCodeWorkbook(n, 990000);
    if (c == QLatin1String("zip-number-formats")) {
        // Dates, times, currencies and texts of the kinds a spreadsheet
        // program writes, each of its own.
        const char* const kinds[] = {"[$-407]dd\\.mm\\.yyyy\\ \\(", "#,##0.00\\ &quot;EUR&quot;;[Red]\\-#,##0.00\\ \\(",
                                     "[h]:mm:ss;@\\ \\(", "0.00%;\\-0.00%;&quot;-&quot;\\ \\(",
                                     "_-* #,##0_-;\\-* #,##0_-;_-* &quot;-&quot;_-;_-@_-\\ \\("};
        QVector<QByteArray> codes;
        for (int i = 0; i < 200; ++i)
            codes << QByteArray(kinds[i % 5]) + QByteArray::number(i) + "\\)";
        return workbookOf({sheetXml(cellRow(1))}, stylesOf(codes, [](qint64 i) { return int(164 + i % 200); }, n),
                          QByteArray());
    }
    if (c == QLatin1String("zip-claimed-rows") || c == QLatin1String("zip-sheet-parts")) {
        const QByteArray sheet = sheetOfDimension(c == QLatin1String("zip-claimed-rows") ? "A1:A1048576" : "A1");
        return workbookOf(QVector<QByteArray>(int(n), sheet), QByteArray(), QByteArray());
    }
    if (c == QLatin1String("zip-shared-strings")) {
        QByteArray strings;
        strings.reserve(int(n * 40));
        for (qint64 i = 0; i < n; ++i) {
            const QByteArray text = QByteArray::number(i).rightJustified(16, 's');
            strings.append(i % 2 ? "<si><t xml:space=\"preserve\">" : "<si><t>").append(text).append("</t></si>");
        }
        const QByteArray cell = "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>"
                                + QByteArray::number(std::max<qint64>(n - 1, 0)) + "</v></c></row>";
        return workbookOf({sheetXml(cell)}, QByteArray(), strings);
    }
    if (c == QLatin1String("zip-shown-text")) {
        // One shared text of 16 Mi characters, the second of the table, in
        // the cells below A1, rows of 1,000.
        QByteArray rows = cellRow(1);
        for (qint64 i = 0; i < n; ++i) {
            if (i % 1000 == 0)
                rows += (i ? "</row><row r=\"" : "<row r=\"") + QByteArray::number(i / 1000 + 2) + "\">";
            rows += "<c t=\"s\"><v>1</v></c>";
        }
        if (n > 0)
            rows += "</row>";
        return workbookOf({sheetXml(rows)}, QByteArray(),
                          "<si><t>x</t></si><si><t>" + QByteArray(int(zipShownText), 't') + "</t></si>");
    }
    if (c == QLatin1String("zip-cup-titles")) {
        // Titles of tables without rows, every other row, each of its own,
        // the numbers 1 to n.
        QByteArray rows;
        QByteArray strings;
        for (qint64 i = 0; i < n; ++i) {
            const QByteArray number = QByteArray::number(i);
            rows += "<row r=\"" + QByteArray::number(2 * i + 1) + "\"><c t=\"s\"><v>" + number + "</v></c></row>";
            strings += "<si><t>Titel " + number + "</t></si>";
        }
        return workbookOf({sheetXml(rows)}, QByteArray(), strings);
    }
    if (c == QLatin1String("zip-cup-rows")) {
        // Tables of a cup series: a title and rows of a name each, a million
        // rows to a sheet, n rows of names in all.
        constexpr qint64 perSheet = 999999;
        QVector<QByteArray> sheets;
        QByteArray rows;
        QByteArray strings;
        for (qint64 i = 0; i < n; ++i) {
            if (i % perSheet == 0) {
                if (i > 0)
                    sheets << sheetXml(rows);
                rows = "<row r=\"1\"><c t=\"inlineStr\"><is><t>1er Kunst Frauen</t></is></c></row>";
            }
            const QByteArray number = QByteArray::number(i);
            const QByteArray row = QByteArray::number(i % perSheet + 2);
            rows.append("<row r=\"").append(row).append("\"><c r=\"B").append(row).append("\" t=\"s\"><v>");
            rows.append(number).append("</v></c></row>");
            strings.append("<si><t>NAME ").append(number).append("</t></si>");
        }
        sheets << sheetXml(rows);
        return workbookOf(sheets, QByteArray(), strings);
    }
    if (c == QLatin1String("zip-cup-tables")) {
        // Tables of a cup series of the most rows a table may have, one
        // after the other with an empty row between them, in one sheet: a
        // title and rows of a name each, n rows of names in all.
        constexpr qint64 tableRows = 10000;
        QByteArray rows;
        QByteArray strings;
        qint64 row = 0;
        for (qint64 i = 0; i < n; ++i) {
            if (i % tableRows == 0) {
                row += i > 0 ? 2 : 1;
                rows += "<row r=\"" + QByteArray::number(row)
                        + "\"><c t=\"inlineStr\"><is><t>1er Kunst Frauen</t></is></c></row>";
            }
            const QByteArray r = QByteArray::number(++row);
            rows += "<row r=\"" + r + "\"><c r=\"B" + r + "\" t=\"s\"><v>" + QByteArray::number(i) + "</v></c></row>";
            strings += "<si><t>NAME " + QByteArray::number(i) + "</t></si>";
        }
        return workbookOf({sheetXml(rows)}, QByteArray(), strings);
    }
    if (c == QLatin1String("biff-shown-text")) {
        // One shared text of 60,000 characters, the second of the table, in
        // n cells.
        const QByteArray text(int(biffShownText), 't');
        Fixture::Biff sst;
        sst.record(0x00FC, u32(quint32(n)) + u32(2) + u16(1) + QByteArray(1, '\0') + "x" + u16(quint16(text.size()))
                               + QByteArray(1, '\0') + text.left(8000));
        for (int at = 8000; at < text.size(); at += 8000)
            sst.record(0x003C, QByteArray(1, '\0') + text.mid(at, 8000));
        Fixture::Biff cells;
        cells.stream = numberCell(0, 0, 1);
        for (qint64 i = 0; i < n; ++i)
            cells.record(0x00FD, Fixture::cellHeader(int(i / 200 + 1), int(i % 200), 0) + u32(1));
        return CompoundFile::build(QStringLiteral("Workbook"), xlsStream(sst.stream, cells.stream));
    }
    if (c == QLatin1String("biff-format-code")) {
        // The code in a FORMAT record and its CONTINUE records, each piece
        // a flag byte and 8,000 characters at most.
        const QByteArray code = "dd.mm.yyyy" + QByteArray(int(std::max<qint64>(0, n - 10)), '0');
        Fixture::Biff globals;
        globals.record(0x041E, u16(164) + u16(quint16(std::min<qint64>(n, 0xFFFF))) + QByteArray(1, '\0') + code.left(8000));
        for (int at = 8000; at < code.size() && at < 0xFFFF; at += 8000)
            globals.record(0x003C, QByteArray(1, '\0') + code.mid(at, 8000));
        Fixture::Biff cells;
        cells.record(0x0203, Fixture::cellHeader(0, 0, 0) + Fixture::f64(1));
        cells.record(0x0203, Fixture::cellHeader(0, 1, 1) + Fixture::f64(40000));
        return CompoundFile::build(QStringLiteral("Workbook"), Fixture::workbookStream({}, {0, 164}, globals.stream,
                                                                                       {{QStringLiteral("S"), cells.stream}}));
    }
    if (c == QLatin1String("biff-claimed-rows")) {
        Fixture::Biff records;
        records.record(0x0200, u32(0) + u32(65536) + u16(0) + u16(256) + u16(0));
        records.stream += numberCell(0, 0, 1);
        QVector<Fixture::XlsSheet> sheets;
        for (qint64 i = 0; i < n; ++i)
            sheets.append({QStringLiteral("S%1").arg(i), records.stream});
        return CompoundFile::build(QStringLiteral("Workbook"), Fixture::workbookStream({}, {0}, QByteArray(), sheets));
    }
    return QByteArray();
}

// ---- texts aimed at qHash() ---------------------------------------------------------------

// The CRC-32C of the bytes from 0, without a final complement: what the
// processor's CRC instruction adds to a hash for them. It is linear in the
// bytes, and strings of one length whose bytes differ by a pattern of CRC 0
// end in the same hash from any seed.
quint32 crc32c(const QByteArray& bytes)
{
    quint32 crc = 0;
    for (const char b : bytes) {
        crc ^= uchar(b);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x82F63B78u : crc >> 1;
    }
    return crc;
}

// A block is eight characters of "@A".."O" and "`a".."o": 0x40 and any of
// the five bits below, as the low bytes of its UTF-16 code units.
constexpr int blockCharacters = 8;
constexpr uchar blockBits[] = {0x01, 0x02, 0x04, 0x08, 0x20};
constexpr int blockVariables = blockCharacters * 5;
const char blockAlphabet[] = "@ABCDEFGHIJKLMNO`abcdefghijklmno";

// The characters of a block differing from "@@@@@@@@" in the bits that
// the variables of the combination name.
QByteArray blockOf(quint64 combination)
{
    QByteArray block(blockCharacters, '@');
    for (int v = 0; v < blockVariables; ++v) {
        if (combination >> v & 1)
            block[v / 5] = char(block[v / 5] ^ blockBits[v % 5]);
    }
    return block;
}

// Eight independent differences of a block whose UTF-16 bytes have CRC 0,
// found by elimination over the 40 bits a block may differ in (32 equations
// leave at least eight free).
std::vector<quint64> nullDifferences()
{
    struct Pivot
    {
        quint32 syndrome = 0;
        quint64 combination = 0;
    };
    Pivot pivots[32];
    std::vector<quint64> differences;
    for (int v = 0; v < blockVariables && differences.size() < 8; ++v) {
        const QByteArray block = blockOf(quint64(1) << v);
        QByteArray bytes(2 * blockCharacters, '\0');
        for (int c = 0; c < blockCharacters; ++c)
            bytes[2 * c] = char(block[c] ^ '@');
        quint32 syndrome = crc32c(bytes);
        quint64 combination = quint64(1) << v;
        while (syndrome != 0) {
            int top = 31;
            while (!(syndrome >> top & 1))
                --top;
            if (pivots[top].syndrome == 0) {
                pivots[top] = {syndrome, combination};
                break;
            }
            syndrome ^= pivots[top].syndrome;
            combination ^= pivots[top].combination;
        }
        if (syndrome == 0)
            differences.push_back(combination);
    }
    return differences;
}

struct Sizes
{
    const char* name;
    qint64 largest;
    qint64 refused;
};

// The sizes of the benchmark: the largest accepted and the least refused
// (-1: none, as nothing of the kind is refused, or nothing read).
const Sizes sizes[] = {
    {"zip-entries", 4091, 400000},
    {"zip-count-lies", 4091, 400000},
    {"zip64-entries", 4091, 400000},
    {"zip64-count", 12, 40},
    {"zip-names", 478, 500},
    {"zip-extra", 15, 16},
    {"zip-comments", 472, 500},
    {"zip-local-extra", 65532, -1},
    {"zip-methods", 8, 99},
    {"zip-descriptor", 0, 1},
    {"zip-sizes", 31, 62},
    {"zip-ratio", 45, 47},
    {"zip-ratio-blanks", 127, 129},
    {"zip-overlap", 2, 3},
    {"zip-sheets", 4096, 4097},
    {"zip-relationships", 302000, 303000},
    {"zip-styles", 990000, 1000001},
    {"zip-office-styles", 100000, 106000},
    {"zip-duplicates", -1, 1},
    {"cfb-fat", 256, 257},
    {"cfb-directory", 65536, 65537},
    {"cfb-ministream", 256, 257},
    {"cfb-stream", 256, 257},
    {"cfb-sectors", 12, 13},
    {"biff-continue", 257, 258},
    {"biff-sst", ReadBounds::maxStrings, ReadBounds::maxStrings + 1},
    {"biff-formats", 31, 33},
    {"biff-formatted", ReadBounds::maxCells, ReadBounds::maxCells + 1},
    {"biff-sheets", 4096, 4097},
    {"biff-cells", ReadBounds::maxCells, ReadBounds::maxCells + 1},
    // A1 and the runs of blank cells, each kept as a cell is.
    {"biff-blanks", ReadBounds::maxCells - 1, ReadBounds::maxCells},
    // What the readers build of a workbook.
    {"zip-format-code", 1000, 1001},
    {"zip-number-formats", 990000, 1000001},
    {"zip-claimed-rows", 4092, 4093},
    {"zip-sheet-parts", 4092, 4093},
    {"zip-shared-strings", ReadBounds::maxStrings, ReadBounds::maxStrings + 1},
    {"biff-format-code", 1000, 1001},
    {"biff-claimed-rows", 4096, 4097},
    // Cells showing the long text up to the characters that cells may show.
    {"zip-shown-text", ReadBounds::maxCellCharacters / zipShownText, ReadBounds::maxCellCharacters / zipShownText + 1},
    {"zip-cup-titles", ReadBounds::maxCells, ReadBounds::maxCells + 1},
    // A title and the rows of a sheet.
    {"zip-cup-rows", ReadBounds::maxCells - 1, ReadBounds::maxCells},
    // A title for each table of 10,000 rows: n names take n + n / 10,000
    // cells, rounded up.
    {"zip-cup-tables", ReadBounds::maxCells - ReadBounds::maxCells / 10001 - 1,
     ReadBounds::maxCells - ReadBounds::maxCells / 10001},
    {"biff-shown-text", ReadBounds::maxCellCharacters / biffShownText,
     ReadBounds::maxCellCharacters / biffShownText + 1},
    // Records: the largest file the bounds accept and the least they refuse;
    // files of the cutoff are not read, and CONTINUE records take as many as
    // the file holds.
    {"cfb-mini-cutoff", -1, 251},
    {"biff-xf-formats", ExcelReader::maxCellFormats - 1, ExcelReader::maxCellFormats},
    {"biff-empty-formats", ExcelReader::maxCellFormats, ExcelReader::maxCellFormats + 1},
    // The stream and the texts held together up to the bytes of the largest
    // file: six bytes of the stream and two of the texts a character, the
    // sheet's name one more.
    {"biff-sst-split", 33512528, 33512529},
    {"biff-empty-continues", 66000000, -1},
    // The stream and the texts together at most the bytes of the largest
    // file.
    {"biff-held", 193, 194},
};

const Sizes* sizesOf(const QString& construct)
{
    for (const Sizes& s : sizes) {
        if (construct == QLatin1String(s.name))
            return &s;
    }
    return nullptr;
}

} // namespace

QByteArray deflated(const std::function<QByteArray()>& produce, bool raw)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, raw ? -15 : 15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    QByteArray buffer(1 << 16, '\0');
    for (;;) {
        const QByteArray piece = produce();
        const int flush = piece.isEmpty() ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.constData()));
        stream.avail_in = uInt(piece.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = uInt(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.constData(), buffer.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    return out;
}

QByteArray formatCodeWorkbook(qint64 n, qint64 cellFormats)
{
    const QByteArray code = "dd.mm.yyyy" + QByteArray(int(std::max<qint64>(0, n - 10)), '0');
    return workbookOf({sheetXml(cellRow(1))}, stylesOf({code}, [](qint64) { return 164; }, cellFormats), QByteArray());
}

QStringList constructs()
{
    QStringList names;
    for (const Sizes& s : sizes)
        names << QLatin1String(s.name);
    return names;
}

QString suffix(const QString& construct)
{
    return construct.startsWith(QLatin1String("zip")) ? QStringLiteral("xlsx") : QStringLiteral("xls");
}

QByteArray make(const QString& construct, qint64 n)
{
    const QByteArray structure = structureConstruct(construct, n);
    if (!structure.isEmpty())
        return structure;
    return construct.startsWith(QLatin1String("zip")) ? zipConstruct(construct, n) : xlsConstruct(construct, n);
}

QByteArray sameSizeControl(const QString& construct, qint64 n)
{
    if (construct == QLatin1String("cfb-mini-cutoff"))
        return xlsConstruct(QStringLiteral("cfb-stream"), n);
    return floodControl(construct, n);
}

qint64 largestAccepted(const QString& construct)
{
    const Sizes* s = sizesOf(construct);
    return s ? s->largest : -1;
}

qint64 leastRefused(const QString& construct)
{
    const Sizes* s = sizesOf(construct);
    return s ? s->refused : -1;
}

QStringList aimedTexts(int n, bool control)
{
    int blocks = 1;
    while ((qint64(1) << (8 * blocks)) < n)
        ++blocks;
    QStringList texts;
    texts.reserve(n);
    if (control) {
        std::mt19937 random(20240315);
        for (int i = 0; i < n; ++i) {
            QString text(blocks * blockCharacters, QLatin1Char('@'));
            for (QChar& c : text)
                c = QLatin1Char(blockAlphabet[random() % 32]);
            texts << text;
        }
        return texts;
    }
    // Text i: the base-256 digits of i, each a block of the sum of the
    // differences its bits name.
    const std::vector<quint64> differences = nullDifferences();
    for (int i = 0; i < n; ++i) {
        QByteArray text;
        for (int b = blocks - 1; b >= 0; --b) {
            const int digit = i >> (8 * b) & 0xFF;
            quint64 combination = 0;
            for (int k = 0; k < 8; ++k) {
                if (digit >> k & 1)
                    combination ^= differences[size_t(k)];
            }
            text += blockOf(combination);
        }
        texts << QString::fromLatin1(text);
    }
    return texts;
}

QStringList aimedConstructs()
{
    return {QStringLiteral("zip-format-codes"), QStringLiteral("zip-relationship-ids")};
}

QByteArray aimed(const QString& construct, int n, bool control)
{
    const QStringList texts = aimedTexts(n, control);
    if (construct == QLatin1String("zip-format-codes")) {
        QVector<QByteArray> codes;
        for (const QString& text : texts)
            codes << text.toLatin1();
        return workbookOf({sheetXml(cellRow(1))}, stylesOf(codes, [](qint64) { return 164; }, 2), QByteArray());
    }
    if (construct == QLatin1String("zip-relationship-ids")) {
        QVector<ZipEntry> entries = workbookParts(1);
        QByteArray others;
        for (const QString& text : texts)
            others += "<Relationship Id=\"" + text.toLatin1() + "\" Type=\"o\" Target=\"o\"/>";
        QByteArray rels = workbookRelationships(1, false);
        const QByteArray start = "package/2006/relationships\">";
        rels.insert(rels.indexOf(start) + start.size(), others);
        entries[3] = zipEntry(entries[3].name, rels);
        entries << zipEntry(sheetName(0), sheetXml(cellRow(1)));
        return zipFile(entries);
    }
    return QByteArray();
}

} // namespace HostilePackage
