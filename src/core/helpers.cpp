/*
 * Turns values between the forms in which they are typed, stored, computed with and shown: small
 * codes, points as hundredths, days as seconds, and texts for SQL, C buffers and message boxes.
 * Unreadable input generally becomes a neutral value (0, an empty text, an invalid date) instead
 * of an error. Texts bound for a statement pass through sqlSafe(), which swaps single characters,
 * and then through sqlLiteral(), which adds the apostrophes. The points, time and broken-down time
 * functions return pointers to static buffers shared by all callers, so a result must be used or
 * copied before the next call of its kind. The competition file is asked only for the decimal
 * mark.
 */
#include "helpers.h"

#include "jorvdb.h"
#include "jorvprops.h"
#include "similartexts.h"
#include "usermessages.h"

#include <QDebug>
#include <QLocale>
#include <QMessageBox>
#include <QMutex>
#include <QTextCodec>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

const QDate epochDate(1970, 1, 1);

namespace {
// Shared by every formatPoints() overload: two results used in one expression would both show the
// text written last.
char pointsBuffer[16];
char timeBuffer[16];
// Looked up by fromText() at the first text that is not plain ASCII, and null until then. Qt owns
// the codecs, so they are not deleted here.
QTextCodec* utf8Codec = nullptr;
QTextCodec* latin1Codec = nullptr;
JorvTm tmBuffer;

// Lengths in a common year. tmToSeconds() and secondsToTm() add the leap day themselves.
const int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int codeFromChar(char c)
{
    return (c >= '1' && c <= '7') ? c - '0' : 0;
}

// The whole text must be a number: toInt() gives 0 for "3a", which then falls outside 1 to 7 like
// any other unknown code.
int codeFromText(const QString& text)
{
    const int v = text.toInt();
    return (v >= 1 && v <= 7) ? v : 0;
}

// A value outside 1 to 7 is written as '0', which codeFromChar() reads back as 0.
char codeToChar(int v)
{
    return (v >= 1 && v <= 7) ? char('0' + v) : '0';
}

// Division rounded down. C++ rounds towards zero, so -1 / 86400 is 0; the correction makes it -1,
// and secondsToTm() is left with a time of day of 0 to 86399 seconds before 1970 too.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

int akFromChar(char c) { return codeFromChar(c); }
int disziFromChar(char c) { return codeFromChar(c); }
int akFromText(const QString& text) { return codeFromText(text); }
int disziFromText(const QString& text) { return codeFromText(text); }
char akToChar(int ak) { return codeToChar(ak); }
char disziToChar(int diszi) { return codeToChar(diszi); }

int sexFromChar(char c)
{
    if (c == 'M' || c == 'm')
        return 1;
    if (c == 'W' || c == 'w')
        return 2;
    return 0;
}

// Only the first letter after leading white space decides, in either case; unlike sexFromChar()
// this also takes f for 2.
int sexFromText(const QString& text)
{
    const QString s = text.simplified().toLower();
    if (s.startsWith(QLatin1Char('m')))
        return 1;
    if (s.startsWith(QLatin1Char('w')) || s.startsWith(QLatin1Char('f')))
        return 2;
    return 0;
}

char sexToChar(int sex)
{
    // The question mark is no code: sexFromChar() turns it back into 0.
    return sex == 1 ? 'm' : (sex == 2 ? 'w' : '?');
}

int disziOfUebungNr(const char* number)
{
    if (!number)
        return 0;
    // atoi stops at the letters of a code, so "2105ca" gives 2105 and then 2. Numbers below 1000
    // give 0, as do those from 8000 on.
    const int d = atoi(number) / 1000;
    return (d >= 0 && d <= 7) ? d : 0;
}

int disziOfUebungNr(const QString& number)
{
    return disziOfUebungNr(number.toLatin1().constData());
}

// Packs three codes into one number; sex must be 0 to 2 and ak 0 to 7, or they spill into the next
// part. Discipline 2, sex 1 and age class 3 give 48 + 8 + 3 = 59.
int makeCombinedID(int diszi, int sex, int ak)
{
    return diszi * 24 + sex * 8 + ak;
}

// Undoes makeCombinedID(): 59 gives 59 / 24 = 2, (59 / 8) % 3 = 1 and 59 % 8 = 3. A part out of
// range is set to 0 and makes the result false, while the other parts stay usable: 51 gives
// discipline 2, sex 0 and age class 3, with false.
bool splitCombinedID(int& diszi, int& sex, int& ak, int combinedID)
{
    diszi = combinedID / 24;
    sex = (combinedID / 8) % 3;
    ak = combinedID % 8;
    bool ok = true;
    if (diszi < 1 || diszi > 7) { diszi = 0; ok = false; }
    if (sex < 1 || sex > 2) { sex = 0; ok = false; }
    if (ak < 1 || ak > 7) { ak = 0; ok = false; }
    return ok;
}

// Reads the whole points with atoi and then at most two digits behind the mark: "7,5" gives 750
// and "7,05" gives 705. Further digits are dropped, not rounded.
int parsePoints(const char* text)
{
    if (!text)
        return 0;
    const int whole = atoi(text);
    if (whole > 999) {
        qDebug("invalid Punkte: %s -> %d", text, whole);
        return 0;
    }
    // A comma wins wherever it stands; a point counts as the mark only in a text without a comma.
    const char* mark = strchr(text, ',');
    if (!mark)
        mark = strchr(text, '.');
    if (!mark)
        return whole * 100;
    int tenths = 0;
    int hundredths = 0;
    const char* p = mark + 1;
    // The check keeps the second look inside the text: when the mark is the last character, p
    // already stands on the terminator and must not move on.
    if (*p) {
        if (*p >= '0' && *p <= '9')
            tenths = *p - '0';
        ++p;
        if (*p >= '0' && *p <= '9')
            hundredths = *p - '0';
    }
    int fraction = tenths * 10 + hundredths;
    // The sign is looked up in the text because the whole part can lose it: "-0,50" has the whole
    // part 0, and only the negated fraction makes it -50. The loop skips the white space that atoi
    // skips too.
    const char* s = text;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
        ++s;
    if (*s == '-')
        fraction = -fraction;
    return whole * 100 + fraction;
}

int pointsFromText(const QString& text)
{
    // The first 16 characters give the first 15 bytes: a long text is not
    // converted whole.
    const QByteArray bytes = text.left(16).toUtf8().left(15);
    return parsePoints(bytes.constData());
}

int pointsFromText(const char* text)
{
    return text ? parsePoints(text) : 0;
}

char decimalMark()
{
    // Asked whenever a number is written, a repaint included: a refused
    // read keeps the mark the file gave last. The mark of another file (one
    // opened since, or another connection) is no mark of this file's.
    static QMutex lock;
    // Pointer and path are both compared, since one database object can come to stand for another
    // file.
    static struct
    {
        const JorvDB* file = nullptr;
        QString path;
        char mark = 0;
    } known;
    JorvDB* file = JorvProps::database();
    if (!file)
        return JorvProps::getDezimalSeparation();
    char mark = 0;
    const FileRead read = file->read([&mark] {
        mark = JorvProps::getDezimalSeparation();
        return true;
    });
    // Locked only after the read has ended, so a thread waiting for the file does not hold up
    // others at this mutex.
    const QMutexLocker locker(&lock);
    if (read.read()) {
        known.file = file;
        known.path = file->fileName;
        known.mark = mark;
    } else if (known.mark != 0 && known.file == file && known.path == file->fileName) {
        mark = known.mark;
    }
    return mark;
}

const char* formatPoints(int hundredths)
{
    return formatPoints(hundredths, decimalMark());
}

const char* formatPoints(int hundredths, char mark)
{
    char text[64];
    // From -99 to -1 the whole part is 0 and would print without a sign, so the minus is written
    // by hand: -5 gives "-0,05" with a comma as mark. Other negative values carry it in the whole
    // part, as in -250 to "-2,50".
    if (hundredths >= -99 && hundredths <= -1)
        snprintf(text, sizeof(text), "-%d%c%02d", 0, mark, -hundredths);
    else
        snprintf(text, sizeof(text), "%d%c%02d", hundredths / 100, mark, std::abs(hundredths % 100));
    // Longer texts are cut to eight characters; with the terminator these are the nine bytes
    // copied into the shared buffer.
    text[8] = '\0';
    memcpy(pointsBuffer, text, 9);
    return pointsBuffer;
}

int roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(value));
}

const char* formatPoints(double points)
{
    return formatPoints(roundHalfEven(points * 100.0));
}

// Minutes and seconds without hours: 3725 gives "62:05". Zero and negative times give an empty
// text.
const char* formatTime(int seconds)
{
    if (seconds <= 0) {
        timeBuffer[0] = '\0';
        return timeBuffer;
    }
    char text[32];
    snprintf(text, sizeof(text), "%d:%02d", seconds / 60, seconds % 60);
    text[8] = '\0';
    memcpy(timeBuffer, text, 9);
    return timeBuffer;
}

int intFromText(const QString& text)
{
    // atoi is strtol cast to int: the low 32 bits.
    return int(int64FromText(text));
}

qint64 int64FromText(const QString& text)
{
    // strtol of the first 255 bytes of the UTF-8 form, read in place: white
    // space, a sign and digits are single bytes, and any other character
    // ends the number.
    const int n = qMin(text.size(), 255);
    const QChar* p = text.constData();
    int i = 0;
    while (i < n && (p[i] == QLatin1Char(' ') || (p[i].unicode() >= '\t' && p[i].unicode() <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (p[i] == QLatin1Char('-') || p[i] == QLatin1Char('+'))) {
        negative = p[i] == QLatin1Char('-');
        ++i;
    }
    // The magnitude saturates at the range of 64 bits (of long, as strtol
    // reads it).
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1u
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; i < n && p[i].unicode() >= '0' && p[i].unicode() <= '9'; ++i) {
        const quint64 digit = p[i].unicode() - '0';
        // The comparison comes before the multiplication, so the product cannot overflow. Once the
        // limit is reached, further digits leave it there.
        value = value > (limit - digit) / 10u ? limit : value * 10u + digit;
    }
    // The magnitude of the smallest number, 2 to the power of 63, does not fit qint64 and cannot
    // be negated there, so that case returns the minimum directly.
    return negative ? (value == limit ? std::numeric_limits<qint64>::min() : -qint64(value)) : qint64(value);
}

void appendNumber(QString& text, qint64 value)
{
    // The longest 64-bit number takes 20 characters with its sign. to_chars writes no terminator,
    // so the length comes from the end pointer.
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
    text.append(QLatin1String(digits, int(end.ptr - digits)));
}

int utf8CutLength(const QByteArray& utf8, int maxBytes)
{
    if (maxBytes <= 0)
        return 0;
    if (utf8.size() <= maxBytes)
        return utf8.size();
    // Cutting "aä" (bytes 61 C3 A4) at 2 finds the continuation byte A4 as the first one left out
    // and steps back to 1, so the half character goes too.
    int n = maxBytes;
    // utf8[n] is the first byte left out: step back while it continues a character.
    while (n > 0 && (uchar(utf8.at(n)) & 0xC0) == 0x80)
        --n;
    return n;
}

// size is the whole buffer with its terminator, so at most size - 1 bytes of text are written. A
// null buffer or a size below 1 leaves everything untouched.
void toCharBuffer(char* dst, const QString& text, int size)
{
    if (!dst || size < 1)
        return;
    const QByteArray bytes = text.toUtf8();
    const int n = utf8CutLength(bytes, size - 1);
    memcpy(dst, bytes.constData(), size_t(n));
    dst[n] = '\0';
}

char* toCString(char* dst, const QString& text, int size)
{
    if (dst)
        toCharBuffer(dst, text, size);
    return dst;
}

// Reads up to the first NUL or up to length bytes, whichever comes first; a negative length means
// up to the NUL. Bytes that are not complete UTF-8 are read as Latin-1.
QString fromText(const char* text, int length)
{
    if (!text)
        return QString();
    int n = 0;
    bool ascii = true;
    while ((length < 0 || n < length) && text[n] != '\0') {
        ascii = ascii && uchar(text[n]) < 0x80;
        ++n;
    }
    // Plain ASCII reads the same in every one of these encodings.
    if (ascii)
        return QString::fromLatin1(text, n);
    if (!utf8Codec) {
        utf8Codec = QTextCodec::codecForName("UTF-8");
        latin1Codec = QTextCodec::codecForName("ISO-8859-1");
    }
    QTextCodec::ConverterState state;
    const QString decoded = utf8Codec->toUnicode(text, n, &state);
    // One bad or unfinished sequence switches the whole text to Latin-1, never just a part: a lone
    // byte E4 becomes "ä".
    if (state.invalidChars > 0 || state.remainingChars > 0)
        return latin1Codec->toUnicode(text, n);
    return decoded;
}

// Each character is replaced by exactly one other, so the text keeps its length and can be changed
// in place. Only ASCII bytes are touched, which never occur inside a multi-byte UTF-8 character.
// Apostrophes stay; doubling them is left to the literal functions.
void sqlSafe(char* text)
{
    if (!text)
        return;
    for (char* p = text; *p; ++p) {
        switch (*p) {
        case '"': *p = '\''; break;
        case '\\': *p = '/'; break;
        case '&': *p = '+'; break;
        case ';': *p = ','; break;
        default: break;
        }
    }
}

namespace {

// What sqlSafe() replaces a character with; the character itself when it
// stays.
QChar sqlSafeChar(QChar c)
{
    switch (c.unicode()) {
    case '"': return QLatin1Char('\'');
    case '\\': return QLatin1Char('/');
    case '&': return QLatin1Char('+');
    case ';': return QLatin1Char(',');
    default: return c;
    }
}

} // namespace

QString sqlSafe(const QString& text)
{
    // Most texts hold none of the characters: they are not copied.
    const QChar* begin = text.constData();
    const QChar* end = begin + text.size();
    const QChar* first = begin;
    while (first != end && sqlSafeChar(*first) == *first)
        ++first;
    if (first == end)
        return text;
    QString s = text;
    // Starts at the first character that changes; those before it were already found to stay.
    for (QChar* c = s.data() + (first - begin); c != s.data() + s.size(); ++c)
        *c = sqlSafeChar(*c);
    return s;
}

QString sqlSafeFromText(const char* text)
{
    return sqlSafe(fromText(text));
}

QString sqlQuoted(const QString& text)
{
    QString s = text;
    return s.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString sqlLiteral(const QString& text)
{
    QString s;
    appendSqlLiteral(s, text);
    return s;
}

void appendSqlLiteral(QString& statement, const QString& text)
{
    // Room for the text and its two outer apostrophes; doubled ones inside may still make the
    // statement grow.
    statement.reserve(statement.size() + text.size() + 2);
    statement += QLatin1Char('\'');
    int from = 0;
    for (int apostrophe = text.indexOf(QLatin1Char('\'')); apostrophe >= 0;
         apostrophe = text.indexOf(QLatin1Char('\''), from)) {
        // Copies the run up to and including the apostrophe, after which the next line adds its
        // twin: it's becomes 'it''s'.
        statement.append(text.constData() + from, apostrophe + 1 - from);
        statement += QLatin1Char('\'');
        from = apostrophe + 1;
    }
    statement.append(text.constData() + from, text.size() - from);
    statement += QLatin1Char('\'');
}

void appendSqlNumber(QString& statement, qint64 number)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    statement.append(QLatin1String(digits, int(end.ptr - digits)));
}

QString sqlSafeLiteral(const QString& text)
{
    return sqlLiteral(sqlSafe(text));
}

QString storedText(const QString& text)
{
    // The whole text, NUL characters included: a store refuses those.
    // Characters below the surrogates come back from UTF-8 as they went;
    // a null text comes back empty.
    const QString safe = sqlSafe(text);
    if (safe.isNull())
        return QString(QLatin1String(""));
    // Texts with anything from the surrogates upwards take the real way through UTF-8 and back, so
    // the result is what the conversion gives and not a prediction of it.
    if (std::all_of(safe.cbegin(), safe.cend(), [](QChar c) { return c.unicode() < 0xD800; }))
        return safe;
    const QByteArray utf8 = safe.toUtf8();
    return QString::fromUtf8(utf8.constData(), utf8.size());
}

// suffix comes without its dot, and case does not matter: with "txt", "list.TXT" stays, "list"
// becomes "list.txt" and "a.b" becomes "a.b.txt".
void ensureSuffix(QString& name, const QString& suffix)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot + 1).compare(suffix, Qt::CaseInsensitive) == 0)
        return;
    // A name that consists of the suffix alone also counts as having it.
    if (dot < 0 && name.compare(suffix, Qt::CaseInsensitive) == 0)
        return;
    name += QLatin1Char('.') + suffix;
}

QString compressToBase64(const QByteArray& data)
{
    return QString::fromLatin1(qCompress(data).toBase64());
}

QByteArray uncompressChecked(const QByteArray& data)
{
    // qCompress data: 4-byte big-endian size, then a zlib stream. A size that
    // zlib could not have produced from this input is refused before
    // qUncompress tries to allocate it.
    if (data.size() < 6)
        return QByteArray();
    const quint32 expected = (quint32(uchar(data[0])) << 24) | (quint32(uchar(data[1])) << 16)
                             | (quint32(uchar(data[2])) << 8) | quint32(uchar(data[3]));
    // Deflate expands at most about 1032 to 1, and the 64 leaves room for tiny inputs. 104 bytes
    // of data may therefore announce up to 100 * 1032 + 64 = 103264 bytes.
    const quint64 limit = quint64(data.size() - 4) * 1032u + 64u;
    if (expected > limit)
        return QByteArray();
    const uchar cmf = uchar(data[4]);
    const uchar flg = uchar(data[5]);
    // A zlib stream names method 8 (deflate) in the low half of its first byte, and its first two
    // bytes, read as one big-endian number, are a multiple of 31: 78 9C is 30876 = 31 * 996.
    if ((cmf & 0x0F) != 8 || ((cmf << 8) | flg) % 31 != 0)
        return QByteArray();
    return qUncompress(data);
}

QByteArray uncompressFromBase64(const QString& text)
{
    if (text.isEmpty())
        return QByteArray();
    return uncompressChecked(QByteArray::fromBase64(text.toLatin1()));
}

bool isSimilar(const QString& a, const QString& b, double threshold, int n,
               Qt::CaseSensitivity cs, double* percent)
{
    double pct = 0;
    bool result = false;
    // Two empty texts match whatever the threshold. If only b is empty, no branch below applies
    // and the result stays 0 and false.
    if (a.isEmpty()) {
        pct = b.isEmpty() ? 100 : 0;
        result = b.isEmpty();
    } else if (n == 3 && cs == Qt::CaseInsensitive && !b.isEmpty()) {
        // Each text walked once, whatever their lengths.
        const QString A = paddedForTrigrams(a);
        const QString B = paddedForTrigrams(b);
        // The number of trigrams in the shorter padded text.
        const int divisor = qMin(A.size(), B.size()) - 2;
        pct = divisor > 0 ? double(trigramHits(A, B)) * 100.0 / double(divisor) : 0;
        result = pct > threshold;
    } else if (n >= 1 && !b.isEmpty()) {
        // The blanks give the first and last letters n-grams of their own. With n = 3, "ab" has
        // four, of which "abc" holds two (both blanks with a, and blank-a-b), so the similarity is
        // 2 / 4 = 50 %.
        const QString pad(n - 1, QLatin1Char(' '));
        const QString A = pad + a.simplified() + pad;
        const QString B = pad + b.simplified() + pad;
        int hits = 0;
        for (int i = 0; i + n <= A.size(); ++i) {
            // Every n-gram of a counts, repeated ones too, while the divisor comes from the
            // shorter text. The measure is therefore not symmetric and can pass 100: "aaaa"
            // against "aaa" has 6 hits over 5, or 120 %.
            if (B.indexOf(A.mid(i, n), 0, cs) >= 0)
                ++hits;
        }
        const int divisor = qMin(A.size(), B.size()) - n + 1;
        pct = divisor > 0 ? double(hits) * 100.0 / double(divisor) : 0;
        result = pct > threshold;
    }
    if (percent)
        *percent = pct;
    return result;
}

int findMostSimilar(const QStringList& list, const QString& text, double* percent)
{
    double best = percent ? *percent : 0;
    int index = -1;
    for (int i = 0; i < list.size(); ++i) {
        double p = 0;
        // The best value so far is the threshold, so a later entry has to beat it.
        if (isSimilar(list.at(i), text, best, 3, Qt::CaseInsensitive, &p)) {
            index = i;
            best = p;
        }
    }
    // percent works both ways: on entry it holds the value to beat, on return the similarity
    // found. A caller reusing the variable must set it again first.
    if (percent)
        *percent = index >= 0 ? best : 0;
    return index;
}

QDate dateFromText(const char* text)
{
    if (!text)
        return QDate();
    int first = 0, second = 0, third = 0;
    int read = 0;
    if (strchr(text, '.'))
        read = sscanf(text, "%d.%d.%d", &first, &second, &third);
    else if (strchr(text, '/'))
        read = sscanf(text, "%d/%d/%d", &first, &second, &third);
    else if (strchr(text, '-'))
        read = sscanf(text, "%d-%d-%d", &first, &second, &third);
    else {
        // Digits without separators are read as year, month, day: 20240305 gives 5, 3 and 2024.
        const int v = atoi(text);
        first = v % 100;
        second = (v / 100) % 100;
        third = v / 10000;
        read = 3;
    }
    if (read < 3)
        return QDate();
    QDate date;
    // A first number above 31 can only be a year, so "2024-03-05" is read year first and
    // "05.03.2024" day first. An impossible day leaves the date invalid.
    if (first <= 31)
        date.setDate(third, second, first);
    else
        date.setDate(first, second, third);
    return date;
}

qint64 dateToSeconds(const QDate& date)
{
    // Noon of the day, 1 January 1970 too: 0 is kept for "no date".
    return date.isValid() ? epochDate.daysTo(date) * 86400 + 43200 : 0;
}

QDate secondsToDate(qint64 seconds)
{
    if (seconds == 0)
        return QDate();
    // Taking off the noon offset first leaves whole days: -43200 becomes -86400, one day before
    // 1970-01-01.
    return epochDate.addDays((seconds - 43200) / 86400);
}

QDate storedDate(const QString& column, bool bareYear)
{
    const qint64 value = int64FromText(column);
    // The noons nearest to 0 are 43200 and -43200, so nothing this small was written by
    // dateToSeconds().
    if (value >= -2999 && value <= 2999)
        return bareYear && value != 0 ? QDate(int(value), 1, 1) : QDate();
    return secondsToDate(value);
}

qint32 plainDateSeconds(qint64 seconds)
{
    const bool fits = seconds >= std::numeric_limits<qint32>::min() && seconds <= std::numeric_limits<qint32>::max();
    return fits ? qint32(seconds) : 0;
}

QString shownName(const QString& text)
{
    if (text.size() <= shownNameLength)
        return text;
    QString shown = text.left(shownNameLength);
    // The cut may fall between the two halves of a surrogate pair; the lone first half is dropped.
    if (shown.at(shown.size() - 1).isHighSurrogate())
        shown.chop(1);
    return shown + QChar(0x2026);
}

QString isolatedName(const QString& text)
{
    constexpr char16_t firstIsolate = 0x2066;  // LRI, RLI, FSI
    constexpr char16_t lastIsolate = 0x2068;
    constexpr char16_t popIsolate = 0x2069;
    const QString shown = shownName(text);
    QString isolated;
    isolated.reserve(shown.size() + 4);
    isolated += QChar(lastIsolate);
    // Counts the isolates opened inside the name and not yet closed.
    int open = 0;
    for (const QChar c : shown) {
        if (c.unicode() >= firstIsolate && c.unicode() <= lastIsolate) {
            ++open;
        } else if (c.unicode() == popIsolate) {
            // One closing no isolate of the name would close the name's own.
            if (open == 0)
                continue;
            --open;
        } else if (c.direction() == QChar::DirB) {
            // A line break would end the paragraph, and the isolate with it.
            isolated += QLatin1Char(' ');
            continue;
        }
        isolated += c;
    }
    // Also closes isolates whose own end was lost when shownName() cut the text; otherwise the
    // last mark would close one of them instead of the outer one.
    for (; open > 0; --open)
        isolated += QChar(popIsolate);
    isolated += QChar(popIsolate);
    return isolated;
}

QString isolatedNameHtml(const QString& text)
{
    // Escaped last, so that shortening the name cannot cut an entity in two.
    return isolatedName(text).toHtmlEscaped();
}

QString dateText(const QDate& date)
{
    // The C locale: the system's digits would otherwise stand in for 0-9.
    return date.isValid() ? QLocale::c().toString(date, QStringLiteral("dd.MM.yyyy")) : QString();
}

QString dateTimeText(const QDateTime& time)
{
    return time.isValid() ? QLocale::c().toString(time, QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
}

QString longDateText(const QDate& date)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return date.isValid() ? german.toString(date, QStringLiteral("dddd, d. MMMM yyyy")) : QString();
}

// Counts whole years, then months, then days, and writes the day of the year back into tm. 1 March
// 1972 gives 730 days for two years plus 31 + 28 + 1, so 790 days and tm_yday 61. The leap rule
// must stay the same as in secondsToTm(), or a time would not come back as it went.
qint64 tmToSeconds(JorvTm& tm)
{
    const int year = tm.tm_year + 1900;
    qint64 days = 0;
    for (int y = 1970; y < year; ++y)
        days += 365 + (y % 4 == 0 ? 1 : 0);
    for (int y = year; y < 1970; ++y)
        days -= 365 + (y % 4 == 0 ? 1 : 0);
    int yday = 0;
    for (int m = 0; m < tm.tm_mon && m < 12; ++m)
        yday += monthDays[m];
    // The leap day counts only from March on (tm_mon is 0 for January).
    if (year % 4 == 0 && tm.tm_mon > 1)
        ++yday;
    yday += tm.tm_mday - 1;
    tm.tm_yday = yday + 1;
    days += yday;
    return days * 86400 + qint64(tm.tm_hour) * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

qint64 dateTextToSeconds(const char* text)
{
    const QDate date = dateFromText(text);
    if (!date.isValid())
        return 0;
    JorvTm tm;
    tm.tm_mday = date.day();
    tm.tm_mon = date.month() - 1;
    tm.tm_year = date.year() - 1900;
    // Noon, the time of day dateToSeconds() gives a date as well.
    tm.tm_hour = 12;
    return tmToSeconds(tm);
}

qint64 dateTextToSeconds(const QString& text)
{
    const QByteArray bytes = text.toUtf8().left(63);
    return dateTextToSeconds(bytes.constData());
}

// Splits off the time of day, then walks the years and months until the remaining days fit. -1
// gives day -1 and 86399 seconds, which is 23:59:59 on day 364 of 1969 counted from 0, so 31
// December. The result lies in the shared buffer until the next call.
const JorvTm* secondsToTm(qint64 seconds)
{
    qint64 days = floorDiv(seconds, 86400);
    const qint64 rest = seconds - days * 86400;
    tmBuffer = JorvTm();
    tmBuffer.tm_hour = int(rest / 3600);
    tmBuffer.tm_min = int((rest % 3600) / 60);
    tmBuffer.tm_sec = int(rest % 60);
    int year = 1970;
    while (days < 0) {
        --year;
        days += 365 + (year % 4 == 0 ? 1 : 0);
    }
    while (days >= 365 + (year % 4 == 0 ? 1 : 0)) {
        days -= 365 + (year % 4 == 0 ? 1 : 0);
        ++year;
    }
    tmBuffer.tm_yday = int(days) + 1;
    int month = 0;
    // Stops at December, which takes whatever days remain.
    for (; month < 11; ++month) {
        const int len = monthDays[month] + ((month == 1 && year % 4 == 0) ? 1 : 0);
        if (days < len)
            break;
        days -= len;
    }
    tmBuffer.tm_year = year - 1900;
    tmBuffer.tm_mon = month;
    tmBuffer.tm_mday = int(days) + 1;
    return &tmBuffer;
}

int setEnvironment(const char* name, const char* value)
{
    if (!name)
        return 0;
    QByteArray v(value ? value : "");
    // Name, equals sign and value together stay within 1023 bytes: the name PATH leaves 1018 for
    // the value, and a longer one is cut.
    const int room = 1023 - int(strlen(name)) - 1;
    if (room < v.size())
        v.truncate(qMax(0, room));
    qputenv(name, v);
    return 0;
}

void showMessage(const QString& text, int icon)
{
    UserPrompt prompt;
    prompt.title = QStringLiteral("Kavo - Qt");
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    // With OK as the only button there is no choice to report, so the answer is dropped.
    askUser(prompt);
}

// The bool only selects this constructor and its value is ignored. The one without it stores text
// and ID exactly as given.
JorvDBString::JorvDBString(const QString& text, int id, bool) : id(id < 0 ? 0 : id)
{
    setText(text);
}

void JorvDBString::setText(const QString& newText)
{
    text = sqlSafe(newText.simplified());
}
