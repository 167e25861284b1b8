// The legacy Excel workbook format (BIFF8): its record numbers and layouts,
// the workbook as plain data, and its encoding into the "Workbook" stream of
// a compound file. Reading the format belongs here too, on the same records.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <map>

class QIODevice;

namespace Biff8 {

enum Record : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    Font = 0x0031,
    Continue = 0x003C,
    Window1 = 0x003D,
    CodePage = 0x0042,
    ColInfo = 0x007D,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    MulBlank = 0x00BE,
    Xf = 0x00E0,
    MergedCells = 0x00E5,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Dimensions = 0x0200,
    Blank = 0x0201,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Row = 0x0208,
    DefaultRowHeight = 0x0225,
    Window2 = 0x023E,
    Rk = 0x027E,
    Style = 0x0293,
    Format = 0x041E,
    Bof = 0x0809,
};

constexpr int maxRecordData = 8224;
constexpr int maxRows = 65536;
constexpr int maxColumns = 256;

// Formula tokens (the parsed expression of a FORMULA record, in reverse
// Polish order). References and areas come in the reference class and in
// the value class; a column field carries the flags of a relative column
// (bit 14) and a relative row (bit 15).
constexpr quint8 tokenUnion = 0x10;               // tUnion: two references as one
constexpr quint8 tokenParentheses = 0x15;         // tParen
constexpr quint8 tokenInteger = 0x1E;             // tInt, 16 bits unsigned
constexpr quint8 tokenNumber = 0x1F;              // tNum, a double
constexpr quint8 tokenReference = 0x24;           // tRef, reference class
constexpr quint8 tokenAreaReference = 0x25;       // tArea, reference class
constexpr quint8 tokenReferenceValue = 0x44;      // tRefV
constexpr quint8 tokenAreaValue = 0x45;           // tAreaV
constexpr quint8 tokenFunctionValue = 0x41;       // tFunc, value class: fixed argument count
constexpr quint8 tokenFunctionVarValue = 0x42;    // tFuncVar, value class: argument count given
constexpr quint16 relativeColumn = 0x4000;
constexpr quint16 relativeRow = 0x8000;
// Built-in function numbers.
constexpr quint16 functionSum = 4;
constexpr quint16 functionExact = 117;
constexpr quint16 functionRank = 216;
constexpr quint16 functionLarge = 325;
constexpr quint16 functionSumIf = 345;
// Error values of a cell or formula result.
enum ErrorCode : quint8 { ErrorValue = 0x0F, ErrorReference = 0x17, ErrorNumber = 0x24, ErrorNotAvailable = 0x2A };

// Built-in number formats.
constexpr quint16 formatGeneral = 0;
constexpr quint16 formatInteger = 1;   // "0"
constexpr quint16 formatDecimal = 2;   // "0.00"

// Horizontal alignments, vertical alignments, border line styles.
enum HorizontalAlignment : quint8 { AlignGeneral = 0, AlignLeft = 1, AlignCentre = 2, AlignRight = 3 };
enum VerticalAlignment : quint8 { AlignTop = 0, AlignVCentre = 1, AlignBottom = 2, AlignJustify = 3 };
enum LineStyle : quint8 { NoLine = 0, ThinLine = 1, MediumLine = 2 };

constexpr quint16 defaultFontHeight = 200;  // twips: 10 points
constexpr int defaultCellXf = 15;           // after the 15 style records
constexpr int firstOwnFont = 5;             // font index 4 does not exist

struct FontRecord
{
    quint16 height = defaultFontHeight;
    bool bold = false;
    bool operator==(const FontRecord& o) const { return height == o.height && bold == o.bold; }
};

struct XfRecord
{
    quint16 font = 0;  // index as stored (0, or from firstOwnFont on)
    quint16 numberFormat = formatGeneral;
    quint8 horizontal = AlignGeneral;
    quint8 vertical = AlignBottom;
    quint8 border = NoLine;  // all four sides
    bool operator==(const XfRecord& o) const
    {
        return font == o.font && numberFormat == o.numberFormat && horizontal == o.horizontal
               && vertical == o.vertical && border == o.border;
    }
};
uint qHash(const XfRecord& xf, uint seed = 0);

struct CellRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
};

struct CellRecord
{
    enum Kind : quint8 { Number, Label, Formula };
    // What a formula's cached result is.
    enum Result : quint8 { NumberResult, TextResult, BooleanResult, ErrorResult };
    Kind kind = Number;
    quint16 xf = defaultCellXf;
    double number = 0;  // the value; a formula's number or boolean (0, 1) result
    QString text;       // a label; a formula's text result
    QByteArray tokens;  // a formula's parsed expression
    Result result = NumberResult;
    quint8 error = 0;   // a formula's error result
};

struct SheetData
{
    QString name;
    std::map<int, std::map<int, CellRecord>> rows;
    QVector<CellRange> merges;
    std::map<int, quint16> columnWidths;  // 1/256 of a character
};

struct BookData
{
    QVector<FontRecord> fonts;  // own fonts, stored from index firstOwnFont on
    QVector<XfRecord> xfs;      // own cell formats, stored from index defaultCellXf + 1 on
    QVector<SheetData> sheets;
};

// Little-endian record data.
class Data
{
public:
    void u8(quint8 v);
    void u16(quint16 v);
    void u32(quint32 v);
    void f64(double v);
    void zeros(int n);
    // The characters of a string, 8-bit when they all fit, with the flag byte
    // before them.
    void characters(const QString& text);
    // XLUnicodeString: 16-bit length.
    void longString(const QString& text);
    // ShortXLUnicodeString: 8-bit length.
    void shortString(const QString& text);

    QByteArray bytes;
};

// Longest label text a LABEL record holds (8-bit or 16-bit characters).
int maxLabelLength(const QString& text);

// The workbook stream; formula results are taken as they stand (a text
// result in the STRING record after its formula).
QByteArray workbookStream(const BookData& book);

} // namespace Biff8

// A compound (OLE2) file of version 3 with 512-byte sectors holding streams
// in its root storage. Streams shorter than 4096 bytes would belong in the
// mini stream, which is not written: they are padded to 4096 bytes.
namespace CompoundFile {
QByteArray build(const QString& streamName, QByteArray stream);

// The stream of that name (compared in any letter case) from a compound file
// of version 3 or 4, small streams (of fewer than the 4096 bytes the format
// fixes as the cutoff) from the mini stream. False when the data is no
// compound file (a header giving another cutoff is none), the stream is
// missing, or a sector number, chain or size does not fit the data.
bool readStream(const QByteArray& file, const QString& streamName, QByteArray* stream);
// The same from a file's device, read as needed: StreamTooLarge when the
// file is past the bounds of what is read of it (its directory).
enum ReadResult { StreamRead, NoStream, StreamTooLarge };
ReadResult readStream(QIODevice* file, const QString& streamName, QByteArray* stream);
// The names of the streams and storages in directory order.
QStringList entryNames(const QByteArray& file);
} // namespace CompoundFile
