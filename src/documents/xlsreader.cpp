#include "xlsreader.h"

#include "biff8.h"
#include "readbounds.h"

#include <QDateTime>
#include <QFile>
#include <QtDebug>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr quint16 filePass = 0x002F;
constexpr quint16 biff8Version = 0x0600;
constexpr quint16 globalsType = 0x0005;
constexpr qint64 maxWorkbookFile = 256 * 1024 * 1024;
// What the reader holds of a workbook, its stream with the texts (two bytes
// a character) and the cells made of it, is no more than the largest file
// it reads: a workbook near that bound holds little besides its stream, and
// every workbook is read within a few hundred megabytes.
constexpr qint64 maxHeldBytes = maxWorkbookFile;
// A cell, or a run of blank cells, with its place in its sheet's table.
constexpr qint64 cellBytes = 32;
// Text indexes of a cell without text and of the empty text of a formula.
constexpr int noText = -1;
constexpr int emptyText = -2;

// The data of one record and of the CONTINUE records after it, read as one
// run; a string's characters that cross into a CONTINUE record start there
// with a new flag byte. The data stays where it lies in the stream: a record
// continued across the whole stream is not copied, and its pieces are not
// listed. The fixed fields at its start are copied once; the rest is
// walked piece by piece, in order, from the piece read last, empty pieces
// passed by: each piece is found once, whatever number of characters a
// string has in it.
class RecordData
{
public:
    // A record whose data starts at that position of the stream, of that
    // size.
    void begin(const char* stream, int at, int size)
    {
        base = stream;
        first = {0, at, size};
        cursor = first;
        total = 0;
        headSize = 0;
        add(at, size);
    }
    // The data of a CONTINUE record after the record's pieces.
    void add(int at, int size)
    {
        const int copied = std::min(size, headBytes - headSize);
        if (copied > 0) {
            std::memcpy(head + headSize, base + at, size_t(copied));
            headSize += copied;
        }
        total += size;
    }
    int size() const { return total; }
    bool has(int at, int count) const { return at >= 0 && count >= 0 && at + qint64(count) <= total; }
    quint8 u8(int at) const { return quint8(byteAt(at)); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(bytes(at, 2).data()); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(bytes(at, 4).data()); }
    double f64(int at) const
    {
        const quint64 bits = qFromLittleEndian<quint64>(bytes(at, 8).data());
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }

    // The characters of a string whose length has been read, starting at the
    // flag byte at pos; pos moves past the string. False when the data ends.
    bool string(int& pos, int length, QString* text) const
    {
        if (!has(pos, 1))
            return false;
        quint8 flags = u8(pos++);
        int runs = 0;
        qint64 phonetic = 0;
        if (flags & 0x08) {
            if (!has(pos, 2))
                return false;
            runs = u16(pos);
            pos += 2;
        }
        if (flags & 0x04) {
            if (!has(pos, 4))
                return false;
            phonetic = u32(pos);
            pos += 4;
        }
        text->clear();
        text->reserve(length);
        int left = length;
        while (left > 0) {
            const bool wide = flags & 0x01;
            const int end = segmentEnd(pos);
            const int fits = (end - pos) / (wide ? 2 : 1);
            const int take = std::min(left, fits);
            const char* p = take > 0 ? pointer(pos) : nullptr;
            for (int i = 0; i < take; ++i) {
                if (wide) {
                    text->append(QChar(qFromLittleEndian<quint16>(p + 2 * i)));
                } else {
                    text->append(QChar(quint8(p[i])));
                }
            }
            pos += take * (wide ? 2 : 1);
            left -= take;
            if (left > 0) {
                // Continued: a new flag byte at the start of the next record.
                if (pos != end || !has(pos, 1))
                    return false;
                flags = u8(pos++);
            }
        }
        const qint64 skip = qint64(runs) * 4 + phonetic;
        if (pos + skip > total)
            return false;
        pos += int(skip);
        return true;
    }

private:
    struct Piece
    {
        int start;   // in the record's data
        int at;      // of its data in the stream
        int length;
    };
    // The fixed fields of every record lie in its first bytes.
    static constexpr int headBytes = 32;

    // Makes the cursor the piece that holds pos (pos below the record's
    // size), or the last piece when pos is its end: on from the cursor,
    // or from the first piece when pos lies before it.
    void seek(int pos) const
    {
        if (pos < cursor.start)
            cursor = first;
        while (pos >= cursor.start + cursor.length && cursor.start + cursor.length < total) {
            // The CONTINUE record right after the piece.
            const int header = cursor.at + cursor.length;
            cursor.start += cursor.length;
            cursor.at = header + 4;
            cursor.length = qFromLittleEndian<quint16>(base + header + 2);
        }
    }
    const char* pointer(int pos) const
    {
        seek(pos);
        return base + cursor.at + (pos - cursor.start);
    }
    char byteAt(int pos) const { return pos < headSize ? head[pos] : *pointer(pos); }
    // count bytes from pos on, which may cross from one piece to the next.
    std::array<char, 8> bytes(int pos, int count) const
    {
        std::array<char, 8> out{};
        for (int i = 0; i < count; ++i)
            out[size_t(i)] = byteAt(pos + i);
        return out;
    }
    // The end of the record (or CONTINUE) that holds pos.
    int segmentEnd(int pos) const
    {
        seek(pos);
        return cursor.start + cursor.length;
    }

    const char* base = nullptr;
    Piece first{0, 0, 0};
    mutable Piece cursor{0, 0, 0};
    int total = 0;
    char head[headBytes] = {};
    int headSize = 0;
};

// The stream as records: id and the data with its CONTINUE records; from
// a position up to an end (the stream's end when negative).
class RecordStream
{
public:
    explicit RecordStream(const QByteArray& stream, int from = 0, int to = -1)
        : data(stream), pos(from), end(to < 0 || to > stream.size() ? stream.size() : to)
    {
    }

    bool next(quint16* id, RecordData* record)
    {
        if (pos < 0 || pos + 4 > end)
            return false;
        *id = qFromLittleEndian<quint16>(data.constData() + pos);
        int length = qFromLittleEndian<quint16>(data.constData() + pos + 2);
        if (pos + 4 + length > end)
            return false;
        record->begin(data.constData(), pos + 4, length);
        pos += 4 + length;
        while (pos + 4 <= end && qFromLittleEndian<quint16>(data.constData() + pos) == Biff8::Continue) {
            length = qFromLittleEndian<quint16>(data.constData() + pos + 2);
            if (pos + 4 + length > end)
                return false;
            record->add(pos + 4, length);
            pos += 4 + length;
        }
        return true;
    }
    int position() const { return pos; }

private:
    const QByteArray& data;
    int pos;
    int end;
};

// A run of blank cells of a row, from the first column to the last (a row
// and columns of a sheet: 16 and 8 bits).
quint32 blankRun(int row, int first, int last)
{
    return quint32(row) << 16 | quint32(first) << 8 | quint32(last);
}
int runRow(quint32 run)
{
    return int(run >> 16);
}
int runFirst(quint32 run)
{
    return int(run >> 8 & 0xFF);
}
int runLast(quint32 run)
{
    return int(run & 0xFF);
}

// Orders the runs and merges those of a row that overlap or meet.
void finishRuns(std::vector<quint32>& runs)
{
    std::sort(runs.begin(), runs.end());
    size_t kept = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const quint32 run = runs[i];
        if (kept > 0) {
            quint32& last = runs[kept - 1];
            if (runRow(last) == runRow(run) && runFirst(run) <= runLast(last) + 1) {
                last = blankRun(runRow(last), runFirst(last), std::max(runLast(last), runLast(run)));
                continue;
            }
        }
        runs[kept++] = run;
    }
    runs.resize(kept);
    runs.shrink_to_fit();
}

// Whether the cell lies in one of the finished runs.
bool inRuns(const std::vector<quint32>& runs, int row, int column)
{
    if (row >= Biff8::maxRows || column >= Biff8::maxColumns)
        return false;
    // The last run of the row that starts at the column or before it.
    const auto after = std::upper_bound(runs.begin(), runs.end(), blankRun(row, column, 0xFF));
    return after != runs.begin() && runRow(*std::prev(after)) == row && runLast(*std::prev(after)) >= column;
}

// An RK number: 30 bits of an integer or the top of a double, maybe / 100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, 8);
    }
    return (rk & 0x01) ? value / 100 : value;
}

} // namespace

XlsReader::XlsReader() = default;

XlsReader::~XlsReader()
{
    close();
}

bool XlsReader::open(const QString& path)
{
    close();
    refusalText.clear();
    file = path;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (in.size() > maxWorkbookFile) {
        refusalText = ReadBounds::tooLargeText(path);
        return false;
    }
    // The file is read as the stream needs it, and closed once it is read.
    const CompoundFile::ReadResult read = CompoundFile::readStream(&in, QStringLiteral("Workbook"), &stream);
    in.close();
    if (read != CompoundFile::StreamRead) {
        if (read == CompoundFile::StreamTooLarge)
            refusalText = ReadBounds::tooLargeText(path);
        close();
        return false;
    }
    const ReadResult result = readGlobals();
    if (result != Read) {
        if (result == TooLarge)
            refusalText = ReadBounds::tooLargeText(path);
        close();
        return false;
    }
    opened = true;
    return true;
}

void XlsReader::close()
{
    opened = false;
    stream.clear();
    sheets.clear();
    names.clear();
    xfKinds.clear();
    date1904 = false;
    texts.clear();
    ownCharacters = 0;
    sstCount = 0;
    cellsRead = 0;
    shownCharacters = 0;
    current = -1;
}

XlsReader::ReadResult XlsReader::readGlobals()
{
    quint16 id = 0;
    RecordData record;
    RecordStream globals(stream);
    if (!globals.next(&id, &record) || id != Biff8::Bof || !record.has(0, 4) || record.u16(0) != biff8Version
        || record.u16(2) != globalsType)
        return Damaged;

    std::vector<quint32> offsets;
    QVector<quint16> xfFormats;  // the number format of each XF record
    NumberFormats formats;
    int formatRecords = 0;
    while (globals.next(&id, &record) && id != Biff8::Eof) {
        switch (id) {
        case filePass:
            return Damaged;  // encrypted
        case Biff8::BoundSheet: {
            if (!record.has(0, 8))
                return Damaged;
            QString name;
            int pos = 7;
            if (!record.string(pos, record.u8(6), &name))
                return Damaged;
            offsets.push_back(record.u32(0));
            names << name;
            ownCharacters += name.size();
            if (names.size() > maxSheets || pastBounds(0))
                return TooLarge;
            break;
        }
        case Biff8::Format: {
            if (!record.has(0, 4))
                break;
            // As many as there are ids; of a second one of an id the last
            // counts, as in an xlsx workbook.
            if (record.u16(2) > maxFormatCode || ++formatRecords > maxCellFormats)
                return TooLarge;
            int pos = 4;
            QString code;
            if (record.string(pos, record.u16(2), &code)) {
                // Only what the code makes of a number is kept; the code is
                // read once, not for every cell of its format.
                formats.add(record.u16(0), code);
                ownCharacters += code.size();
                if (pastBounds(0))
                    return TooLarge;
            }
            break;
        }
        case Biff8::Xf:
            if (record.has(0, 4)) {
                if (xfFormats.size() >= maxCellFormats)
                    return TooLarge;
                xfFormats << record.u16(2);
            }
            break;
        case Biff8::DateMode:
            if (record.has(0, 2))
                date1904 = record.u16(0) == 1;
            break;
        case Biff8::Sst: {
            if (!record.has(0, 8) || texts.count() > 0)
                return Damaged;
            const quint32 unique = record.u32(4);
            // Every string takes three bytes at least: a count beyond the
            // data is a damaged table.
            if (qint64(unique) * 3 > record.size())
                return Damaged;
            if (unique > quint32(ReadBounds::maxStrings))
                return TooLarge;
            int pos = 8;
            QString text;
            for (quint32 i = 0; i < unique; ++i) {
                if (!record.has(pos, 2))
                    return Damaged;
                const int length = record.u16(pos);
                pos += 2;
                if (!record.string(pos, length, &text))
                    return Damaged;
                texts.append(text);
                if (pastBounds(0))
                    return TooLarge;
            }
            sstCount = texts.count();
            break;
        }
        default:
            break;
        }
    }
    if (id != Biff8::Eof)
        return Damaged;
    const int globalsEnd = globals.position();
    xfKinds.reserve(xfFormats.size());
    for (const quint16 format : qAsConst(xfFormats))
        xfKinds << formats.kind(format);

    // Where each sheet lies: from its BOF to the EOF that closes it, embedded
    // charts with their own BOF and EOF inside. Sheets that repeat or overlap
    // would be read more than once: offsets given twice are refused before
    // any sheet is walked, and each sheet is walked only up to the next one,
    // so that every record is walked once.
    std::vector<std::pair<quint32, size_t>> order;  // offset, sheet index
    for (size_t i = 0; i < offsets.size(); ++i) {
        const quint32 offset = offsets[i];
        if (offset >= quint32(stream.size()) || offset + 4 > quint32(stream.size())
            || qFromLittleEndian<quint16>(stream.constData() + offset) != Biff8::Bof)
            return Damaged;
        order.emplace_back(offset, i);
    }
    std::sort(order.begin(), order.end());
    for (size_t i = 1; i < order.size(); ++i) {
        if (order[i].first == order[i - 1].first)
            return TooLarge;
    }
    if (!order.empty() && order.front().first < quint32(globalsEnd))
        return TooLarge;
    sheets.resize(offsets.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const int limit = i + 1 < order.size() ? int(order[i + 1].first) : stream.size();
        Sheet& sheet = sheets[order[i].second];
        sheet.offset = int(order[i].first);
        int pos = sheet.offset;
        int depth = 0;
        while (pos + 4 <= stream.size()) {
            const quint16 type = qFromLittleEndian<quint16>(stream.constData() + pos);
            const int length = qFromLittleEndian<quint16>(stream.constData() + pos + 2);
            if (pos + 4 + length > stream.size())
                break;
            if (pos >= limit)
                return TooLarge;  // at the next sheet, still open
            pos += 4 + length;
            if (type == Biff8::Bof)
                ++depth;
            else if (type == Biff8::Eof && --depth == 0)
                break;
        }
        if (pos > limit)
            return TooLarge;
        sheet.end = pos;
    }
    return Read;
}

XlsReader::ReadResult XlsReader::readSheet(Sheet& sheet)
{
    quint16 id = 0;
    RecordData record;
    RecordStream records(stream, sheet.offset, sheet.end);
    if (!records.next(&id, &record) || id != Biff8::Bof)
        return Damaged;
    int usedRow = -1, usedColumn = -1;
    int dimensionRow = -1, dimensionColumn = -1;
    bool tooLarge = false;
    // The characters the cells show, of all sheets read.
    qint64 shown = shownCharacters;
    // The texts of cells outside the sheet are held all the same: they count.
    // A run of blank cells is kept as a cell is, and counts as one.
    const auto kept = [&] { return cellsRead + sheet.cells.size() + qint64(sheet.blanks.size()); };
    auto put = [&](int row, int column, const Cell& c) {
        if (kept() >= ReadBounds::maxCells || pastBounds(kept())) {
            tooLarge = true;
            return;
        }
        if (row >= Biff8::maxRows || column >= Biff8::maxColumns)
            return;
        shown += texts.length(c.text);
        if (shown > ReadBounds::maxCellCharacters) {
            tooLarge = true;
            return;
        }
        usedRow = std::max(usedRow, row);
        usedColumn = std::max(usedColumn, column);
        sheet.cells.add(row, column, c);
    };
    // A blank cell: the run of the row before it grown when it continues it.
    auto blank = [&](int row, int column) {
        if (row >= Biff8::maxRows || column >= Biff8::maxColumns)
            return;
        usedRow = std::max(usedRow, row);
        usedColumn = std::max(usedColumn, column);
        if (!sheet.blanks.empty()) {
            quint32& last = sheet.blanks.back();
            if (runRow(last) == row && runLast(last) + 1 == column) {
                last = blankRun(row, runFirst(last), column);
                return;
            }
        }
        if (kept() >= ReadBounds::maxCells || pastBounds(kept())) {
            tooLarge = true;
            return;
        }
        sheet.blanks.push_back(blankRun(row, column, column));
    };
    // A formula with a text result waits for the STRING record after it.
    bool pending = false;
    int pendingRow = 0, pendingColumn = 0;
    Cell pendingCell;
    int depth = 1;  // embedded charts have their own BOF and EOF
    while (!tooLarge && records.next(&id, &record)) {
        if (pending && id != Biff8::String) {
            put(pendingRow, pendingColumn, pendingCell);
            pending = false;
        }
        if (id == Biff8::Bof) {
            ++depth;
            continue;
        }
        if (id == Biff8::Eof) {
            if (--depth == 0)
                break;
            continue;
        }
        if (depth > 1)
            continue;
        Cell c;
        c.record = id;
        switch (id) {
        case Biff8::Dimensions:
            if (record.has(0, 12)) {
                dimensionRow = int(std::min<quint32>(record.u32(4), Biff8::maxRows)) - 1;
                dimensionColumn = int(std::min<quint16>(record.u16(10), Biff8::maxColumns)) - 1;
            }
            break;
        case Biff8::Blank:
            if (record.has(0, 6))
                blank(record.u16(0), record.u16(2));
            break;
        case Biff8::MulBlank:
            if (record.has(0, 6)) {
                const int row = record.u16(0);
                const int first = record.u16(2);
                for (int i = 0, at = 4; record.has(at, 4); ++i, at += 2)
                    blank(row, first + i);
            }
            break;
        case Biff8::Number:
            if (record.has(0, 14)) {
                c.xf = record.u16(4);
                c.number = record.f64(6);
                put(record.u16(0), record.u16(2), c);
            }
            break;
        case Biff8::Rk:
            if (record.has(0, 10)) {
                c.xf = record.u16(4);
                c.number = rkValue(record.u32(6));
                put(record.u16(0), record.u16(2), c);
            }
            break;
        case Biff8::MulRk:
            if (record.has(0, 6)) {
                const int row = record.u16(0);
                const int first = record.u16(2);
                c.record = Biff8::Rk;
                for (int i = 0, at = 4; record.has(at, 8) && !tooLarge; ++i, at += 6) {
                    c.xf = record.u16(at);
                    c.number = rkValue(record.u32(at + 2));
                    put(row, first + i, c);
                }
            }
            break;
        case Biff8::Label:
            if (record.has(0, 8)) {
                c.xf = record.u16(4);
                int pos = 8;
                QString text;
                if (record.string(pos, record.u16(6), &text))
                    c.text = texts.append(text);
                put(record.u16(0), record.u16(2), c);
            }
            break;
        case Biff8::LabelSst:
            if (record.has(0, 10)) {
                c.xf = record.u16(4);
                const quint32 index = record.u32(6);
                if (index < quint32(sstCount))
                    c.text = int(index);
                put(record.u16(0), record.u16(2), c);
            }
            break;
        case Biff8::BoolErr:
            if (record.has(0, 8)) {
                c.xf = record.u16(4);
                c.number = record.u8(6);
                c.result = record.u8(7) ? Cell::ErrorResult : Cell::BooleanResult;
                put(record.u16(0), record.u16(2), c);
            }
            break;
        case Biff8::Formula:
            if (record.has(0, 20)) {
                c.xf = record.u16(4);
                if (record.u16(12) == 0xFFFF) {
                    switch (record.u8(6)) {
                    case 0:
                        c.result = Cell::TextResult;  // in the STRING record that follows
                        break;
                    case 1:
                        c.result = Cell::BooleanResult;
                        c.number = record.u8(8);
                        break;
                    case 3:
                        c.result = Cell::TextResult;
                        c.text = emptyText;
                        break;
                    default:
                        c.result = Cell::ErrorResult;
                        break;
                    }
                } else {
                    c.number = record.f64(6);
                }
                if (c.result == Cell::TextResult && c.text == noText) {
                    pending = true;
                    pendingRow = record.u16(0);
                    pendingColumn = record.u16(2);
                    pendingCell = c;
                } else {
                    put(record.u16(0), record.u16(2), c);
                }
            }
            break;
        case Biff8::String:
            if (pending) {
                int pos = 2;
                QString text;
                if (record.has(0, 2) && record.string(pos, record.u16(0), &text))
                    pendingCell.text = texts.append(text);
                put(pendingRow, pendingColumn, pendingCell);
                pending = false;
            }
            break;
        default:
            break;
        }
    }
    if (pending && !tooLarge)
        put(pendingRow, pendingColumn, pendingCell);
    if (tooLarge)
        return TooLarge;
    sheet.cells.finish();
    finishRuns(sheet.blanks);
    sheet.lastRow = std::max(dimensionRow, usedRow);
    sheet.lastColumn = std::max(dimensionColumn, usedColumn);
    shownCharacters = shown;
    return Read;
}

bool XlsReader::pastBounds(qint64 cells) const
{
    static_assert(sizeof(std::pair<quint64, Cell>) <= cellBytes, "a cell held takes more");
    return heldCharacters() > ReadBounds::maxCharacters
           || stream.size() + 2 * heldCharacters() + cellBytes * cells > maxHeldBytes;
}

int XlsReader::sheetCount() const
{
    return opened ? int(sheets.size()) : -1;
}

QStringList XlsReader::sheetNames() const
{
    return names;
}

QString XlsReader::currentSheetName() const
{
    return current >= 0 ? names.at(current) : QString();
}

bool XlsReader::selectSheet(int index)
{
    if (index < 0 || index >= sheetCount())
        return false;
    Sheet& sheet = sheets[size_t(index)];
    if (!sheet.read) {
        const ReadResult result = sheet.unreadable ? Damaged : readSheet(sheet);
        if (result != Read) {
            sheet.unreadable = true;
            sheet.cells.clear();
            sheet.blanks = std::vector<quint32>();
            if (result == TooLarge)
                refusalText = ReadBounds::tooLargeText(file);
            current = -1;
            return false;
        }
        sheet.read = true;
        cellsRead += sheet.cells.size() + qint64(sheet.blanks.size());
    }
    current = index;
    return true;
}

bool XlsReader::selectSheet(const QString& name)
{
    const int index = names.indexOf(name);
    return index >= 0 && selectSheet(index);
}

int XlsReader::rowCount() const
{
    return current >= 0 ? sheets[size_t(current)].lastRow : -1;
}

int XlsReader::columnCount() const
{
    return current >= 0 ? sheets[size_t(current)].lastColumn : -1;
}

bool XlsReader::nextCell(int& row, int& column) const
{
    return current >= 0 && sheets[size_t(current)].cells.next(row, column);
}

QVariant XlsReader::numberValue(double value, quint16 xf) const
{
    FormatKind kind = PlainNumber;
    if (xf < xfKinds.size())
        kind = xfKinds.at(xf);
    else
        qWarning() << "XF not found!";
    return numberByFormat(value, kind, date1904);
}

QVariant XlsReader::text(int index) const
{
    if (index == emptyText)
        return QString(QLatin1String(""));
    return index >= 0 ? QVariant(texts.at(index)) : QVariant();
}

QVariant XlsReader::cell(int row, int column) const
{
    if (current < 0 || row < 0 || column < 0)
        return QVariant();
    const Sheet& sheet = sheets[size_t(current)];
    const Cell* c = sheet.cells.find(row, column);
    if (!c)
        return inRuns(sheet.blanks, row, column) ? QVariant(QString(QLatin1String(""))) : QVariant();
    switch (c->record) {
    case Biff8::Label:
    case Biff8::LabelSst:
        return text(c->text);
    case Biff8::BoolErr:
    case Biff8::Formula:
        switch (c->result) {
        case Cell::TextResult:
            return text(c->text);
        case Cell::BooleanResult:
            return c->number != 0;
        case Cell::ErrorResult:
            return QVariant();
        case Cell::NumberResult:
            break;
        }
        break;
    default:
        break;
    }
    return numberValue(c->number, c->xf);
}
