#include "biff8.h"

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
// or leaves the file ends the reading.
class CompoundReader
{
public:
    bool load(const QByteArray& data)
    {
        file = data;
        if (file.size() < 512 || std::memcmp(file.constData(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0)
            return false;
        const quint16 shift = get16(file, 30);
        const quint16 miniShift = get16(file, 32);
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return false;
        sectorBytes = 1 << shift;
        miniSectorBytes = 1 << miniShift;
        miniCutoff = get32(file, 56);
        if (file.size() <= sectorBytes)
            return false;
        sectorCount = quint32((file.size() - sectorBytes) / sectorBytes);  // whole sectors only

        // The FAT sectors: 109 from the header, the rest from the DIFAT chain.
        const quint32 fatCount = get32(file, 44);
        if (fatCount == 0 || fatCount > sectorCount)
            return false;
        std::vector<quint32> fatSectors;
        for (int i = 0; i < headerDifatEntries && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(get32(file, 76 + 4 * i));
        quint32 difat = get32(file, 68);
        quint32 difatSeen = 0;
        const int perDifat = sectorBytes / 4 - 1;
        while (fatSectors.size() < fatCount) {
            if (difat >= sectorCount || ++difatSeen > sectorCount)
                return false;
            const qint64 at = offset(difat);
            for (int k = 0; k < perDifat && fatSectors.size() < fatCount; ++k)
                fatSectors.push_back(get32(file, at + 4 * k));
            difat = get32(file, at + 4 * perDifat);
        }
        fat.clear();
        fat.reserve(fatSectors.size() * size_t(sectorBytes / 4));
        for (const quint32 sector : fatSectors) {
            if (sector >= sectorCount)
                return false;
            const qint64 at = offset(sector);
            for (int k = 0; k < sectorBytes / 4; ++k)
                fat.push_back(get32(file, at + 4 * k));
        }

        QByteArray directory;
        if (!chain(get32(file, 48), fat, sectorBytes, -1, &directory, false))
            return false;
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
        if (entries.empty() || entries.front().type != 5)
            return false;

        // The mini stream lives in the root entry's chain, its FAT in its own.
        const Entry& root = entries.front();
        if (root.size > 0 && !chain(root.start, fat, sectorBytes, root.size, &miniStream, false))
            miniStream.clear();
        QByteArray miniFatBytes;
        if (get32(file, 64) > 0 && get32(file, 60) < sectorCount
            && chain(get32(file, 60), fat, sectorBytes, -1, &miniFatBytes, false)) {
            for (int at = 0; at + 4 <= miniFatBytes.size(); at += 4)
                miniFat.push_back(get32(miniFatBytes, at));
        }
        return true;
    }

    bool stream(const QString& name, QByteArray* out)
    {
        for (const Entry& entry : entries) {
            if (entry.type != 2 || entry.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (entry.size < miniCutoff)
                return chain(entry.start, miniFat, miniSectorBytes, entry.size, out, true);
            return chain(entry.start, fat, sectorBytes, entry.size, out, false);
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

private:
    qint64 offset(quint32 sector) const { return qint64(sector + 1) * sectorBytes; }

    // Follows a chain; size -1 reads to its end. Every sector is visited at
    // most once, so a loop ends the reading.
    bool chain(quint32 start, const std::vector<quint32>& table, int unit, qint64 size, QByteArray* out,
               bool mini) const
    {
        out->clear();
        const QByteArray& source = mini ? miniStream : file;
        const qint64 units = mini ? source.size() / unit : qint64(sectorCount);
        if (size > qint64(units) * unit)
            return false;
        if (size >= 0)
            out->reserve(int(size));
        std::vector<bool> seen(size_t(std::min<qint64>(units, qint64(table.size()))), false);
        quint32 sector = start;
        while (size < 0 || out->size() < size) {
            if (sector == endOfChain)
                return size < 0;
            if (qint64(sector) >= qint64(seen.size()) || seen[sector])
                return false;
            seen[sector] = true;
            const qint64 at = mini ? qint64(sector) * unit : offset(sector);
            qint64 take = unit;
            if (size >= 0)
                take = std::min<qint64>(take, size - out->size());
            if (at + take > source.size())
                return false;
            out->append(source.constData() + at, int(take));
            sector = table[sector];
        }
        return true;
    }

    QByteArray file;
    QByteArray miniStream;
    std::vector<quint32> fat;
    std::vector<quint32> miniFat;
    int sectorBytes = 512;
    int miniSectorBytes = 64;
    quint32 miniCutoff = 4096;
    quint32 sectorCount = 0;
};

} // namespace

bool CompoundFile::readStream(const QByteArray& file, const QString& streamName, QByteArray* stream)
{
    CompoundReader reader;
    return reader.load(file) && reader.stream(streamName, stream);
}

QStringList CompoundFile::entryNames(const QByteArray& file)
{
    CompoundReader reader;
    QStringList names;
    if (reader.load(file)) {
        for (const auto& entry : reader.entries) {
            if (entry.type == 1 || entry.type == 2)
                names << entry.name;
        }
    }
    return names;
}
