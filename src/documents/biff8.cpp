#include "biff8.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// ---- record data -------------------------------------------------------------

void Biff8::Data::u8(quint8 v)
{
    bytes.append(char(v));
}

void Biff8::Data::u16(quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    bytes.append(b, 2);
}

void Biff8::Data::u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    bytes.append(b, 4);
}

void Biff8::Data::f64(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian(bits, b);
    bytes.append(b, 8);
}

void Biff8::Data::zeros(int n)
{
    bytes.append(n, '\0');
}

void Biff8::Data::characters(const QString& text)
{
    const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    u8(wide ? 1 : 0);
    for (const QChar c : text) {
        if (wide)
            u16(c.unicode());
        else
            u8(quint8(c.unicode()));
    }
}

void Biff8::Data::longString(const QString& text)
{
    u16(quint16(text.size()));
    characters(text);
}

void Biff8::Data::shortString(const QString& text)
{
    u8(quint8(text.size()));
    characters(text);
}

namespace {

using Biff8::Data;

void record(QByteArray& stream, quint16 id, const QByteArray& data)
{
    Q_ASSERT(data.size() <= Biff8::maxRecordData);
    char header[4];
    qToLittleEndian(id, header);
    qToLittleEndian(quint16(data.size()), header + 2);
    stream.append(header, 4);
    stream.append(data);
}

void bof(QByteArray& stream, quint16 type)
{
    Data d;
    d.u16(0x0600);  // BIFF8
    d.u16(type);
    d.u16(0x0DBB);  // build
    d.u16(0x07CC);  // year
    d.u32(0);       // file history
    d.u32(0x0006);  // lowest version that can read it
    record(stream, Biff8::Bof, d.bytes);
}

void font(QByteArray& stream, const Biff8::FontRecord& f)
{
    Data d;
    d.u16(f.height);
    d.u16(f.bold ? 0x0001 : 0);  // bold (repeated by the weight), not italic, not struck out
    d.u16(0x7FFF);  // automatic colour
    d.u16(f.bold ? 700 : 400);
    d.u16(0);  // no super- or subscript
    d.u8(0);   // no underline
    d.u8(0);   // family
    d.u8(0);   // character set
    d.u8(0);
    d.shortString(QStringLiteral("Arial"));
    record(stream, Biff8::Font, d.bytes);
}

// Style records 0 to 14 and the default cell format 15, as every workbook
// has them.
void defaultXfs(QByteArray& stream)
{
    for (int i = 0; i <= Biff8::defaultCellXf; ++i) {
        Data d;
        d.u16(i == 1 || i == 2 ? 1 : i == 3 || i == 4 ? 2 : 0);  // font
        d.u16(Biff8::formatGeneral);
        d.u16(i == Biff8::defaultCellXf ? 0x0001 : 0xFFF5);  // locked; style records have no parent
        d.u8(Biff8::AlignBottom << 4);
        d.u8(0);
        d.u8(0);
        d.u8(i == 0 || i == Biff8::defaultCellXf ? 0x00 : 0xF4);  // attributes taken from the parent
        d.u32(0);
        d.u32(0);
        d.u16(0x20C0);  // pattern colours 64 and 65
        record(stream, Biff8::Xf, d.bytes);
    }
}

void cellXf(QByteArray& stream, const Biff8::XfRecord& xf)
{
    Data d;
    d.u16(xf.font);
    d.u16(xf.numberFormat);
    d.u16(0x0001);  // locked, parent style 0
    d.u8(quint8((xf.horizontal & 0x07) | (xf.vertical & 0x07) << 4));
    d.u8(0);
    d.u8(0);
    d.u8(0x7C);  // own number format, font, alignment, border and pattern
    const quint32 line = xf.border & 0x0F;
    const quint32 colour = line ? 8 : 0;  // black
    d.u32(line | line << 4 | line << 8 | line << 12 | colour << 16 | colour << 23);
    d.u32(colour | colour << 7);
    d.u16(0x20C0);
    record(stream, Biff8::Xf, d.bytes);
}

void cellHeader(Data& d, int row, int column, quint16 xf)
{
    d.u16(quint16(row));
    d.u16(quint16(column));
    d.u16(xf);
}

void cell(QByteArray& stream, int row, int column, const Biff8::CellRecord& c)
{
    Data d;
    cellHeader(d, row, column, c.xf);
    switch (c.kind) {
    case Biff8::CellRecord::Number:
        d.f64(c.number);
        record(stream, Biff8::Number, d.bytes);
        break;
    case Biff8::CellRecord::Label:
        d.longString(c.text.left(Biff8::maxLabelLength(c.text)));
        record(stream, Biff8::Label, d.bytes);
        break;
    case Biff8::CellRecord::Formula: {
        // The cached result: a double, or a kind and its value with 0xFFFF
        // in the top bytes (a number that is none is the error #NUM!).
        if (c.result == Biff8::CellRecord::NumberResult && std::isfinite(c.number)) {
            d.f64(c.number);
        } else {
            quint8 kind = 2;
            quint8 value = Biff8::ErrorNumber;
            if (c.result == Biff8::CellRecord::TextResult) {
                kind = c.text.isEmpty() ? 3 : 0;  // 0: in the STRING record after it
                value = 0;
            } else if (c.result == Biff8::CellRecord::BooleanResult) {
                kind = 1;
                value = c.number != 0 ? 1 : 0;
            } else if (c.result == Biff8::CellRecord::ErrorResult) {
                value = c.error;
            }
            d.u8(kind);
            d.u8(0);
            d.u8(value);
            d.zeros(3);
            d.u16(0xFFFF);
        }
        d.u16(0x0001);  // always calculated
        d.u32(0);
        d.u16(quint16(c.tokens.size()));
        d.bytes.append(c.tokens);
        record(stream, Biff8::Formula, d.bytes);
        if (c.result == Biff8::CellRecord::TextResult && !c.text.isEmpty()) {
            Data string;
            string.longString(c.text.left(Biff8::maxLabelLength(c.text)));
            record(stream, Biff8::String, string.bytes);
        }
        break;
    }
    }
}

QByteArray sheetStream(const Biff8::SheetData& sheet, bool first)
{
    QByteArray stream;
    bof(stream, 0x0010);
    {
        Data d;
        d.u16(0);
        d.u16(0x00FF);
        record(stream, Biff8::DefaultRowHeight, d.bytes);
    }
    for (const auto& [column, width] : sheet.columnWidths) {
        Data d;
        d.u16(quint16(column));
        d.u16(quint16(column));
        d.u16(width);
        d.u16(Biff8::defaultCellXf);
        d.u16(0);
        d.u16(0);
        record(stream, Biff8::ColInfo, d.bytes);
    }
    int firstRow = 0;
    int lastRow = -1;
    int firstColumn = Biff8::maxColumns;
    int lastColumn = -1;
    for (const auto& [row, cells] : sheet.rows) {
        if (cells.empty())
            continue;
        if (lastRow < 0)
            firstRow = row;
        lastRow = row;
        firstColumn = std::min(firstColumn, cells.begin()->first);
        lastColumn = std::max(lastColumn, cells.rbegin()->first);
    }
    {
        Data d;
        d.u32(quint32(lastRow < 0 ? 0 : firstRow));
        d.u32(quint32(lastRow + 1));
        d.u16(quint16(lastColumn < 0 ? 0 : firstColumn));
        d.u16(quint16(lastColumn + 1));
        d.u16(0);
        record(stream, Biff8::Dimensions, d.bytes);
    }
    // Rows in blocks of 32: the row records, then the cells of those rows.
    auto block = sheet.rows.begin();
    while (block != sheet.rows.end()) {
        const int blockStart = block->first / 32 * 32;
        auto end = block;
        while (end != sheet.rows.end() && end->first < blockStart + 32)
            ++end;
        for (auto r = block; r != end; ++r) {
            if (r->second.empty())
                continue;
            Data d;
            d.u16(quint16(r->first));
            d.u16(quint16(r->second.begin()->first));
            d.u16(quint16(r->second.rbegin()->first + 1));
            d.u16(0x00FF);
            d.u16(0);
            d.u16(0);
            d.u32(0x0100 | quint32(Biff8::defaultCellXf) << 16);
            record(stream, Biff8::Row, d.bytes);
        }
        for (auto r = block; r != end; ++r) {
            for (const auto& [column, c] : r->second)
                cell(stream, r->first, column, c);
        }
        block = end;
    }
    {
        Data d;
        d.u16(first ? 0x06B6 : 0x00B6);  // grid, headers, zeros, outline; the first sheet selected
        d.u16(0);
        d.u16(0);
        d.u16(0x40);
        d.zeros(10);
        record(stream, Biff8::Window2, d.bytes);
    }
    for (int start = 0; start < sheet.merges.size(); start += 1026) {
        const int count = std::min(1026, sheet.merges.size() - start);
        Data d;
        d.u16(quint16(count));
        for (int i = start; i < start + count; ++i) {
            const Biff8::CellRange& m = sheet.merges[i];
            d.u16(quint16(m.firstRow));
            d.u16(quint16(m.lastRow));
            d.u16(quint16(m.firstColumn));
            d.u16(quint16(m.lastColumn));
        }
        record(stream, Biff8::MergedCells, d.bytes);
    }
    record(stream, Biff8::Eof, QByteArray());
    return stream;
}

} // namespace

uint Biff8::qHash(const XfRecord& xf, uint seed)
{
    return seed ^ (uint(xf.font) << 16 | uint(xf.numberFormat) << 8 | uint(xf.horizontal) << 5
                   | uint(xf.vertical) << 2 | xf.border);
}

int Biff8::maxLabelLength(const QString& text)
{
    const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    const int room = maxRecordData - 6 - 3;
    return wide ? room / 2 : room;
}

QByteArray Biff8::workbookStream(const BookData& book)
{
    QByteArray globals;
    bof(globals, 0x0005);
    {
        Data d;
        d.u16(1200);  // UTF-16
        record(globals, CodePage, d.bytes);
    }
    {
        Data d;
        d.u16(0x0168);
        d.u16(0x001E);
        d.u16(0x3A5C);
        d.u16(0x2184);
        d.u16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
        d.u16(0);       // active sheet
        d.u16(0);       // first visible tab
        d.u16(1);       // selected tabs
        d.u16(0x0258);  // tab width ratio
        record(globals, Window1, d.bytes);
    }
    {
        Data d;
        d.u16(0);  // dates count from 1900
        record(globals, DateMode, d.bytes);
    }
    const FontRecord standard;
    for (int i = 0; i < 4; ++i)
        font(globals, standard);
    for (const FontRecord& f : book.fonts)
        font(globals, f);
    defaultXfs(globals);
    for (const XfRecord& xf : book.xfs)
        cellXf(globals, xf);
    {
        Data d;
        d.u16(0x8000);  // built-in style of format record 0
        d.u8(0);        // "Normal"
        d.u8(0xFF);
        record(globals, Style, d.bytes);
    }
    // The sheet records name each sheet's position in the stream, which
    // follows the globals; their own size does not depend on it.
    QVector<QByteArray> sheets;
    QVector<Data> boundSheets;
    for (int i = 0; i < book.sheets.size(); ++i) {
        sheets.append(sheetStream(book.sheets[i], i == 0));
        Data d;
        d.u32(0);
        d.u8(0);  // visible
        d.u8(0);  // worksheet
        d.shortString(book.sheets[i].name.left(31));
        boundSheets.append(d);
    }
    int offset = globals.size() + 4;  // EOF
    for (const Data& d : boundSheets)
        offset += 4 + d.bytes.size();
    for (int i = 0; i < boundSheets.size(); ++i) {
        qToLittleEndian(quint32(offset), boundSheets[i].bytes.data());
        record(globals, BoundSheet, boundSheets[i].bytes);
        offset += sheets[i].size();
    }
    record(globals, Eof, QByteArray());
    for (const QByteArray& sheet : sheets)
        globals.append(sheet);
    return globals;
}

// ---- compound file ------------------------------------------------------------

namespace {

constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 fatSector = 0xFFFFFFFD;
constexpr quint32 difatSector = 0xFFFFFFFC;
constexpr quint32 noStream = 0xFFFFFFFF;
constexpr int sectorSize = 512;
constexpr int entriesPerSector = sectorSize / 4;
constexpr int headerDifatEntries = 109;

void put32(QByteArray& bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void put16(QByteArray& bytes, int at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

QByteArray directoryEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray entry(128, '\0');
    for (int i = 0; i < name.size() && i < 31; ++i)
        put16(entry, 2 * i, name[i].unicode());
    put16(entry, 64, quint16(2 * (std::min(int(name.size()), 31) + 1)));
    entry[66] = char(type);
    entry[67] = 1;  // black
    put32(entry, 68, noStream);
    put32(entry, 72, noStream);
    put32(entry, 76, child);
    put32(entry, 116, start);
    put32(entry, 120, size);
    return entry;
}

QByteArray unusedEntry()
{
    QByteArray entry(128, '\0');
    put32(entry, 68, noStream);
    put32(entry, 72, noStream);
    put32(entry, 76, noStream);
    return entry;
}

} // namespace

QByteArray CompoundFile::build(const QString& streamName, QByteArray stream)
{
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    const quint32 streamSize = quint32(stream.size());
    if (stream.size() % sectorSize)
        stream.append(sectorSize - stream.size() % sectorSize, '\0');
    const int streamSectors = stream.size() / sectorSize;
    const int directorySector = streamSectors;

    // Enough FAT sectors for every sector, the FAT and DIFAT sectors included.
    int fatSectors = 1;
    int difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > headerDifatEntries
                           ? (fatSectors - headerDifatEntries + entriesPerSector - 2) / (entriesPerSector - 1)
                           : 0;
        const int total = streamSectors + 1 + fatSectors + difatSectors;
        const int needed = (total + entriesPerSector - 1) / entriesPerSector;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    const int firstFat = directorySector + 1;
    const int firstDifat = firstFat + fatSectors;

    std::vector<quint32> fat(size_t(fatSectors) * entriesPerSector, freeSector);
    size_t index = 0;
    for (int i = 0; i < streamSectors; ++i)
        fat[index++] = i + 1 < streamSectors ? quint32(i + 1) : endOfChain;
    fat[index++] = endOfChain;  // directory
    for (int i = 0; i < fatSectors; ++i)
        fat[index++] = fatSector;
    for (int i = 0; i < difatSectors; ++i)
        fat[index++] = difatSector;

    QByteArray header(sectorSize, '\0');
    const char signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    std::memcpy(header.data(), signature, 8);
    put16(header, 24, 0x003E);
    put16(header, 26, 0x0003);
    put16(header, 28, 0xFFFE);
    put16(header, 30, 9);  // 512-byte sectors
    put16(header, 32, 6);  // 64-byte mini sectors
    put32(header, 44, quint32(fatSectors));
    put32(header, 48, quint32(directorySector));
    put32(header, 56, 4096);
    put32(header, 60, endOfChain);
    put32(header, 64, 0);
    put32(header, 68, difatSectors ? quint32(firstDifat) : endOfChain);
    put32(header, 72, quint32(difatSectors));
    for (int i = 0; i < headerDifatEntries; ++i)
        put32(header, 76 + 4 * i, i < fatSectors ? quint32(firstFat + i) : freeSector);

    std::vector<quint32> difat(size_t(difatSectors) * entriesPerSector, freeSector);
    for (int d = 0; d < difatSectors; ++d) {
        const size_t base = size_t(d) * entriesPerSector;
        for (int k = 0; k < entriesPerSector - 1; ++k) {
            const int fatIndex = headerDifatEntries + d * (entriesPerSector - 1) + k;
            if (fatIndex < fatSectors)
                difat[base + size_t(k)] = quint32(firstFat + fatIndex);
        }
        difat[base + entriesPerSector - 1] = d + 1 < difatSectors ? quint32(firstDifat + d + 1) : endOfChain;
    }

    QByteArray directory;
    directory += directoryEntry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    directory += directoryEntry(streamName, 2, noStream, 0, streamSize);
    directory += unusedEntry();
    directory += unusedEntry();

    QByteArray file;
    file.reserve(header.size() + stream.size() + directory.size() + int(4 * (fat.size() + difat.size())));
    file += header;
    file += stream;
    file += directory;
    for (const std::vector<quint32>* table : {&fat, &difat}) {
        for (const quint32 entry : *table) {
            char b[4];
            qToLittleEndian(entry, b);
            file.append(b, 4);
        }
    }
    return file;
}

// ---- reading a compound file ------------------------------------------------------------------

namespace {

quint16 get16(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 get32(const QByteArray& bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Every number of the file is checked before it is used: a chain that loops
// or leaves the file ends the reading. The file is read from its device
// sector by sector, as the tables and the stream asked for need it, so that
// it is never held beside the stream read from it; and no table is read
// beyond what the file's sectors can use.
class CompoundReader
{
public:
    bool load(QIODevice* source)
    {
        device = source;
        fileSize = device->size();
        QByteArray header;
        if (fileSize < 512 || !readAt(0, 512, &header)
            || std::memcmp(header.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            return false;
        const quint16 shift = get16(header, 30);
        const quint16 miniShift = get16(header, 32);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        // The format fixes the cutoff of the mini stream: a stream of fewer
        // bytes is a small one. Any other would make every stream small, or
        // none.
        if (get32(header, 56) != miniCutoff)
            return false;
        sectorBytes = 1 << shift;
        miniSectorBytes = 1 << miniShift;
        miniFatStart = get32(header, 60);
        miniFatCount = get32(header, 64);
        if (fileSize <= sectorBytes)
            return false;
        sectorCount = quint32((fileSize - sectorBytes) / sectorBytes);  // whole sectors only

        // The FAT sectors: 109 from the header, the rest from the DIFAT
        // chain; no more than it takes to name every sector of the file.
        const quint32 fatCount = get32(header, 44);
        if (fatCount == 0 || fatCount > sectorCount)
            return false;
        const quint32 perSector = quint32(sectorBytes / 4);
        const quint32 wanted = std::min(fatCount, (sectorCount + perSector - 1) / perSector);
        std::vector<quint32> fatSectors;
        for (int i = 0; i < headerDifatEntries && fatSectors.size() < wanted; ++i)
            fatSectors.push_back(get32(header, 76 + 4 * i));
        quint32 difat = get32(header, 68);
        quint32 difatSeen = 0;
        const int perDifat = int(perSector) - 1;
        QByteArray sector;
        while (fatSectors.size() < wanted) {
            if (difat >= sectorCount || ++difatSeen > sectorCount || !readAt(offset(difat), sectorBytes, &sector))
                return false;
            for (int k = 0; k < perDifat && fatSectors.size() < wanted; ++k)
                fatSectors.push_back(get32(sector, 4 * k));
            difat = get32(sector, 4 * perDifat);
        }
        fat.clear();
        fat.reserve(fatSectors.size() * perSector);
        for (const quint32 fatSector : fatSectors) {
            if (fatSector >= sectorCount || !readAt(offset(fatSector), sectorBytes, &sector))
                return false;
            for (quint32 k = 0; k < perSector; ++k)
                fat.push_back(get32(sector, 4 * k));
        }

        // The directory, up to the bound of its entries.
        QByteArray directory;
        switch (chain(get32(header, 48), -1, &directory, maxDirectoryEntries * 128)) {
        case Chained:
            break;
        case PastLimit:
            tooLarge = true;
            return false;
        case Broken:
            return false;
        }
        entries.clear();
        for (int at = 0; at + 128 <= directory.size(); at += 128) {
            Entry entry;
            const int nameBytes = std::min<int>(get16(directory, at + 64), 64);
            for (int i = 0; i + 1 < nameBytes; i += 2) {
                const quint16 c = get16(directory, at + i);
                if (c == 0)
                    break;
                entry.name += QChar(c);
            }
            entry.type = quint8(directory[at + 66]);
            entry.start = get32(directory, at + 116);
            entry.size = get32(directory, at + 120);
            entries.push_back(entry);
        }
        return !entries.empty() && entries.front().type == 5;
    }

    bool stream(const QString& name, QByteArray* out)
    {
        for (const Entry& entry : entries) {
            if (entry.type != 2 || entry.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (entry.size < miniCutoff)
                return loadMiniStream() && miniChain(entry.start, entry.size, out);
            return chain(entry.start, entry.size, out) == Chained;
        }
        return false;
    }

    struct Entry
    {
        QString name;
        quint8 type = 0;
        quint32 start = endOfChain;
        quint32 size = 0;
    };
    std::vector<Entry> entries;
    // Whether the file was past a bound of what is read of it.
    bool tooLarge = false;

    // The directory of a workbook holds a handful of entries; its streams
    // and storages, far above that.
    static constexpr qint64 maxDirectoryEntries = 65536;

private:
    qint64 offset(quint32 sector) const { return qint64(sector + 1) * sectorBytes; }

    bool readAt(qint64 at, qint64 count, QByteArray* out) const
    {
        out->resize(int(count));
        return at >= 0 && at + count <= fileSize && device->seek(at) && device->read(out->data(), count) == count;
    }

    // The mini stream lives in the root entry's chain, its FAT in its own;
    // only the sectors of the mini stream are taken, and no more of its FAT
    // than they need.
    bool loadMiniStream()
    {
        if (miniLoaded)
            return true;
        miniLoaded = true;
        const Entry& root = entries.front();
        const qint64 units = qint64(sectorCount);
        const qint64 rootSectors = (qint64(root.size) + sectorBytes - 1) / sectorBytes;
        if (root.size == 0 || rootSectors > units)
            return false;
        std::vector<bool> seen(std::min<size_t>(size_t(units), fat.size()), false);
        for (quint32 sector = root.start; qint64(miniSectors.size()) < rootSectors; sector = fat[sector]) {
            if (sector >= seen.size() || seen[sector])
                return false;
            seen[sector] = true;
            miniSectors.push_back(sector);
        }
        miniStreamSize = root.size;
        QByteArray miniFatBytes;
        const qint64 needed = miniStreamSize / miniSectorBytes * 4;
        if (miniFatCount > 0 && miniFatStart < sectorCount
            && chain(miniFatStart, -1, &miniFatBytes, (needed + sectorBytes - 1) / sectorBytes * sectorBytes)
                   != Broken) {
            for (int at = 0; at + 4 <= miniFatBytes.size(); at += 4)
                miniFat.push_back(get32(miniFatBytes, at));
        }
        return true;
    }

    enum ChainResult { Chained, Broken, PastLimit };
    // Follows a chain of sectors; size -1 reads to its end, up to limit
    // bytes when one is given. Every sector is visited at most once, so a
    // loop ends the reading.
    ChainResult chain(quint32 start, qint64 size, QByteArray* out, qint64 limit = -1) const
    {
        out->clear();
        const qint64 units = qint64(sectorCount);
        if (size > units * sectorBytes)
            return Broken;
        if (size >= 0)
            out->resize(int(size));
        std::vector<bool> seen(size_t(std::min<qint64>(units, qint64(fat.size()))), false);
        qint64 filled = 0;
        // Sectors that follow one another in the file are read at once.
        qint64 runAt = 0;
        qint64 runLength = 0;
        const auto readRun = [&] {
            return runLength == 0
                   || (device->seek(runAt)
                       && device->read(out->data() + (filled - runLength), runLength) == runLength);
        };
        quint32 sector = start;
        while (size < 0 || filled < size) {
            if (sector == endOfChain) {
                if (size >= 0 || !readRun())
                    return Broken;
                out->resize(int(filled));
                return Chained;
            }
            if (limit >= 0 && filled >= limit) {
                if (!readRun())
                    return Broken;
                out->resize(int(filled));
                return PastLimit;
            }
            if (qint64(sector) >= qint64(seen.size()) || seen[sector])
                return Broken;
            seen[sector] = true;
            qint64 take = sectorBytes;
            if (size >= 0)
                take = std::min<qint64>(take, size - filled);
            const qint64 at = offset(sector);
            if (at + take > fileSize)
                return Broken;
            if (at != runAt + runLength) {
                if (!readRun())
                    return Broken;
                runAt = at;
                runLength = 0;
            }
            if (size < 0)
                out->resize(int(filled + take));  // the directory and the mini FAT, within their bounds
            filled += take;
            runLength += take;
            sector = fat[sector];
        }
        return readRun() ? Chained : Broken;
    }

    // A small stream (fewer bytes than the cutoff, so no more than 64 mini
    // sectors) from the mini stream: its chain followed first, then the
    // file read where the mini sectors lie, in the order of the file, each
    // place once and neighbours at once, whatever order the chain takes.
    bool miniChain(quint32 start, qint64 size, QByteArray* out) const
    {
        struct Place
        {
            qint64 at;  // in the file
            int to;     // in the stream
            int count;
        };
        out->clear();
        const qint64 units = std::min<qint64>(miniStreamSize / miniSectorBytes, qint64(miniFat.size()));
        if (size < 0 || size >= miniCutoff || size > units * miniSectorBytes)
            return false;
        std::vector<Place> places;
        quint32 sector = start;
        for (qint64 filled = 0; filled < size; filled += miniSectorBytes) {
            if (qint64(sector) >= units)
                return false;
            const qint64 byte = qint64(sector) * miniSectorBytes;
            const int take = int(std::min<qint64>(miniSectorBytes, size - filled));
            const qint64 at = offset(miniSectors[size_t(byte / sectorBytes)]) + byte % sectorBytes;
            if (at + take > fileSize)
                return false;
            places.push_back({at, int(filled), take});
            sector = miniFat[sector];
        }
        std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
        out->resize(int(size));
        QByteArray run;
        for (size_t i = 0; i < places.size();) {
            // A mini sector met twice: the chain loops.
            size_t last = i;
            while (last + 1 < places.size() && places[last + 1].at == places[last].at + miniSectorBytes)
                ++last;
            if (last + 1 < places.size() && places[last + 1].at < places[last].at + miniSectorBytes)
                return false;
            const qint64 length = places[last].at - places[i].at + places[last].count;
            if (!readAt(places[i].at, length, &run))
                return false;
            for (size_t k = i; k <= last; ++k)
                std::memcpy(out->data() + places[k].to, run.constData() + (places[k].at - places[i].at),
                            size_t(places[k].count));
            i = last + 1;
        }
        return true;
    }

    QIODevice* device = nullptr;
    qint64 fileSize = 0;
    std::vector<quint32> fat;
    std::vector<quint32> miniFat;
    std::vector<quint32> miniSectors;  // of the file, holding the mini stream in order
    qint64 miniStreamSize = 0;
    bool miniLoaded = false;
    static constexpr quint32 miniCutoff = 4096;
    int sectorBytes = 512;
    int miniSectorBytes = 64;
    quint32 miniFatStart = endOfChain;
    quint32 miniFatCount = 0;
    quint32 sectorCount = 0;
};

} // namespace

CompoundFile::ReadResult CompoundFile::readStream(QIODevice* file, const QString& streamName, QByteArray* stream)
{
    CompoundReader reader;
    if (reader.load(file) && reader.stream(streamName, stream))
        return StreamRead;
    stream->clear();
    return reader.tooLarge ? StreamTooLarge : NoStream;
}

bool CompoundFile::readStream(const QByteArray& file, const QString& streamName, QByteArray* stream)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    return readStream(&buffer, streamName, stream) == StreamRead;
}

QStringList CompoundFile::entryNames(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    CompoundReader reader;
    QStringList names;
    if (reader.load(&buffer)) {
        for (const auto& entry : reader.entries) {
            if (entry.type == 1 || entry.type == 2)
                names << entry.name;
        }
    }
    return names;
}
