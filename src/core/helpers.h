// Shared conversions of the whole system: points, codes, dates, texts.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Local time and today's date have a unit of their own; the helpers' users
// that work with days reach it through this header.
#include "core/localtime.h"

// Codes of age class, discipline and gender.
int akFromChar(char c);
int disziFromChar(char c);
int akFromText(const QString& text);
int disziFromText(const QString& text);
char akToChar(int ak);
char disziToChar(int diszi);
int sexFromChar(char c);
int sexFromText(const QString& text);
char sexToChar(int sex);
int disziOfUebungNr(const char* number);
int disziOfUebungNr(const QString& number);
int makeCombinedID(int diszi, int sex, int ak);
bool splitCombinedID(int& diszi, int& sex, int& ak, int combinedID);

// Points are hundredths of a point.
int parsePoints(const char* text);
int pointsFromText(const QString& text);
int pointsFromText(const char* text);
// The decimal mark of points texts as the competition file holds it
// (JorvProps::getDezimalSeparation(), asked inside a read of the file).
// While the file would not give it (another program holds it), the mark it
// gave last, or that this program stored last: a text written meanwhile
// keeps the file's mark, never turns to the default, nor to the mark of a
// file open before. Inside a read of a document it is that read's.
char decimalMark();
// The returned text lives in a static buffer that the next call overwrites;
// written with decimalMark().
const char* formatPoints(int hundredths);
// The same with the given decimal separator instead of the stored one.
const char* formatPoints(int hundredths, char mark);
const char* formatPoints(double points);
const char* formatTime(int seconds);
int intFromText(const QString& text);
// The number intFromText reads, in 64 bits.
qint64 int64FromText(const QString& text);
// Appends the decimal form of value (as QString::number gives it) without a
// string of its own: statement builders append hundreds of numbers.
void appendNumber(QString& text, qint64 value);

// Rounds half to even, as rint() does in the default rounding mode.
int roundHalfEven(double value);

// Byte length of the longest prefix of utf8 that is at most maxBytes long and
// does not end inside a multi-byte character.
int utf8CutLength(const QByteArray& utf8, int maxBytes);

// Texts.
void toCharBuffer(char* dst, const QString& text, int size);
char* toCString(char* dst, const QString& text, int size);
QString fromText(const char* text, int length = -1);
void sqlSafe(char* text);
QString sqlSafe(const QString& text);
QString sqlSafeFromText(const char* text);
// A text for use between apostrophes in SQL: every apostrophe doubled.
QString sqlQuoted(const QString& text);
// The whole SQL string literal of a text: between apostrophes, every
// apostrophe doubled. A value between double quotes would be read as the
// column of that name whenever one is in scope.
QString sqlLiteral(const QString& text);
// Appends sqlLiteral(text) to statement.
void appendSqlLiteral(QString& statement, const QString& text);
// Appends the decimal digits of number (QString::number()) to statement.
void appendSqlNumber(QString& statement, qint64 number);
// The literal of the SQL-safe form of a text: how texts are stored and
// compared in the record tables.
QString sqlSafeLiteral(const QString& text);
// A text as a record table gives it back once stored through
// sqlSafeLiteral(): SQL-safe, and with what UTF-8 cannot hold (a lone
// surrogate) as the encoder wrote it.
QString storedText(const QString& text);
void ensureSuffix(QString& name, const QString& suffix);
// A name or text as a message box shows it: longer than shownNameLength
// characters, cut there (a pair of surrogates kept whole) with "…". Laying
// out a box costs far more than the length of its text.
constexpr int shownNameLength = 256;
QString shownName(const QString& text);
// A name (a text of a file or a record) as the program's own sentences show
// it: shownName() of it, set apart by a first-strong isolate (U+2068 …
// U+2069). The isolates it opens itself are closed before its end and those
// it closes without having opened them are left out, and a line break in it
// is a blank (a new paragraph would end the isolate), so that neither the
// direction of its letters nor a direction control it holds (an override,
// U+202E) turns the direction or the order of the words around it. For
// showing only; what is stored or compared stays the text as it is.
QString isolatedName(const QString& text);
// isolatedName() for rich text: escaped.
QString isolatedNameHtml(const QString& text);
QString compressToBase64(const QByteArray& data);
QByteArray uncompressFromBase64(const QString& text);
// qUncompress of data, refusing data that is no qCompress output (empty result).
QByteArray uncompressChecked(const QByteArray& data);
// The n-gram similarity of a to b: both simplified and padded with n - 1
// blanks, the percentage of a's n-grams that b holds, over the n-grams of the
// shorter; true above the threshold. Two empty texts are 100 % similar. For
// trigrams without regard to case (what every caller compares) it costs the
// two texts' lengths (similartexts.h).
bool isSimilar(const QString& a, const QString& b, double threshold, int n,
               Qt::CaseSensitivity cs, double* percent = nullptr);
// The entry of list most similar to text (trigrams, without regard to case),
// strictly above *percent; the first of equals; -1 and 0 when none.
int findMostSimilar(const QStringList& list, const QString& text, double* percent = nullptr);

// Dates: seconds since 1970-01-01, a calendar day at 12:00 (1970-01-01
// itself is 43200); 0 = no date, which only an invalid date gives.
extern const QDate epochDate;
QDate dateFromText(const char* text);
qint64 dateToSeconds(const QDate& date);
QDate secondsToDate(qint64 seconds);
// The one reader of a date column of the record tables (birth, competition
// and best-result dates): the seconds dateToSeconds() wrote, read in 64 bits
// (every day from 1900 to 2100 and beyond comes back as written). NULL (an
// empty text) and 0 are no date, and so is any other value of magnitude up
// to 2999, which no day gives; with bareYear (the birth column, which older
// files fill with years) such a value is that year's 1 January.
QDate storedDate(const QString& column, bool bareYear = false);
// Seconds of a date (as dateToSeconds() gives them, or as a date column
// holds them) in the 32 bits of the plain records (Starter_t), which hold
// the days 1901-12-14 to 2038-01-18: unchanged when they fit, and 0 (no
// date) rather than a wrong day otherwise.
qint32 plainDateSeconds(qint64 seconds);

// Every date the office shows or prints, in one form whatever the system's
// language and QLocale's default: "05.03.2024"; with the time of day, always
// in 24 hours, "05.03.2024 14:30"; a long date with German day and month
// names, "Dienstag, 5. März 2024". An invalid date or time gives an empty
// text. Dates stored, exported or sent keep their own forms.
QString dateText(const QDate& date);
QString dateTimeText(const QDateTime& time);
QString longDateText(const QDate& date);

// Broken-down time in the form of the C library's struct tm.
struct JorvTm
{
    int tm_sec = 0;
    int tm_min = 0;
    int tm_hour = 0;
    int tm_mday = 0;
    int tm_mon = 0;   // 0..11
    int tm_year = 0;  // years since 1900
    int tm_yday = 0;  // day of the year, counted from 1
};
qint64 tmToSeconds(JorvTm& tm);
qint64 dateTextToSeconds(const char* text);
qint64 dateTextToSeconds(const QString& text);
const JorvTm* secondsToTm(qint64 seconds);
int setEnvironment(const char* name, const char* value);

// Modal box titled "Kavo - Qt" with one OK button; icon as QMessageBox::Icon.
void showMessage(const QString& text, int icon);

// A display text with its database ID (0 = none).
struct JorvDBString
{
    JorvDBString() = default;
    JorvDBString(const QString& text, int id) : text(text), id(id) {}
    // A free name as the user typed it: the text through setText(), a
    // negative ID stored as 0.
    JorvDBString(const QString& text, int id, bool name);
    // Stores the text simplified and SQL-safe.
    void setText(const QString& newText);
    QString text;
    int id = 0;
};
