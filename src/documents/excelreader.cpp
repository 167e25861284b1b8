#include "excelreader.h"

#include "xlsreader.h"
#include "xlsxreader.h"

#include "core/helpers.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QtDebug>

#include <cmath>
#include <memory>

ExcelReader::~ExcelReader() = default;

ExcelReader* ExcelReader::create(const QString& path, QString* refusal)
{
    if (refusal)
        refusal->clear();
    // The workbook's dates become local times in the zone of the system as
    // it is now.
    followSystemTimeZone();
    if (!QFileInfo(path).isFile())
        return nullptr;
    std::unique_ptr<ExcelReader> reader(new XlsxReader);
    if (reader->open(path))
        return reader.release();
    // A workbook refused by the xlsx reader is no xls file either.
    if (reader->refusal().isEmpty()) {
        qDebug() << "not an Xlsx file, trying Xls...";
        reader.reset(new XlsReader);
        if (reader->open(path))
            return reader.release();
    }
    if (!reader->refusal().isEmpty()) {
        qWarning().noquote() << "ExcelReader: refused" << path;
        if (refusal)
            *refusal = reader->refusal();
        return nullptr;
    }
    qDebug() << path << "neither Xlsx nor XLS";
    return nullptr;
}

QVariant ExcelReader::numberToDate(double value, bool date1904)
{
    // Beyond any calendar a workbook can show.
    if (!std::isfinite(value) || std::fabs(value) > 1e8)
        return QVariant();
    const qint64 n = qint64(value);
    if (n < 2101)
        return QDate(int(n), 1, 1);
    // Counted in days, not seconds: a date never moves with the time zone.
    const QDate first = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    return QDateTime(first.addDays(n), QTime(0, 0), Qt::LocalTime);
}

namespace {

// Whether the inside of a bracket is a locale ("$", a currency text, "-"
// and the locale's number in hexadecimal) whose lowest 16 bits name the
// system's long date (F800); the bits above them choose a calendar or
// digits.
bool isSystemLongDate(const QStringRef& bracket)
{
    if (!bracket.startsWith(QLatin1Char('$')))
        return false;
    const int dash = bracket.lastIndexOf(QLatin1Char('-'));
    if (dash < 0 || dash + 1 >= bracket.size() || bracket.size() - dash - 1 > 8)
        return false;
    bool ok = false;
    const uint locale = bracket.mid(dash + 1).toUInt(&ok, 16);
    return ok && (locale & 0xFFFFu) == 0xF800u;
}

// Whether a number format code shows a day, month or year, read by the
// grammar of the codes as spreadsheet programs define it. A code is up to
// four sections, split by ";" (for positive numbers, negative ones, zero
// and text). Within a section these are literal text and show nothing of
// a date: quoted texts, the character after "\\", the one after "_" (a
// space as wide as it) and after "*" (a fill), and bracketed parts
// ("[Red]", "[Color10]", "[>100]", "[$€-407]", "[DBNum1]") but for three:
// a bracket of only "h", "m" or "s" counts elapsed time ("[h]", "[mm]",
// "[ss]"), and a locale of the system's long date ("[$-F800]") shows a
// date. "General" (in German "Standard"), "AM/PM" and "A/P" are keywords.
//
// A section is either a number's or a date's and time's. Digit places
// ("0", "#", "?") make it a number's, unless they are the fractions of
// seconds ("ss.00"): every letter of it then is text, a unit before or
// after the number ("EUR", "Punkte") or its exponent ("E+00"). A section
// holding "@" shows a text. In any other section "d" and "y" show a day
// or year, "e" the year of an era and "b" a Buddhist year; "m" shows
// minutes after hours or before seconds (other letters and separators
// between them), a month otherwise. The code shows a date when one of its
// sections does.
bool showsDate(const QString& code)
{
    const auto at = [&code](int i) { return i < code.size() ? code.at(i).toLower() : QChar(); };
    const auto startsWith = [&code](int i, QLatin1String text) {
        return code.midRef(i, text.size()).compare(text, Qt::CaseInsensitive) == 0;
    };

    // What the current section holds so far.
    bool digits = false;  // digit places other than fractions of seconds
    bool text = false;    // "@"
    bool date = false;    // a day, year or month code, or the long date
    // Its time and date letters in order, a run of one letter counted once,
    // to tell minutes from months.
    QString letters;
    bool minute = false;  // the last "m" of the letters is a minute
    // Where fractions of seconds may stand: after seconds and after their
    // decimal point.
    bool afterSeconds = false;
    bool secondsPoint = false;

    const auto letter = [&](QChar c) {
        if (c == QLatin1Char('s'))
            afterSeconds = true;
        if (letters.endsWith(c))
            return;
        if (letters.endsWith(QLatin1Char('m')) && !minute) {
            if (c == QLatin1Char('s'))
                minute = true;
            else
                date = true;
        }
        if (c == QLatin1Char('m'))
            minute = letters.endsWith(QLatin1Char('h'));
        letters += c;
    };
    // Whether the section ending here shows a date; starts the next one.
    const auto sectionShowsDate = [&] {
        if (letters.endsWith(QLatin1Char('m')) && !minute)
            date = true;
        const bool shows = date && !digits && !text;
        digits = text = date = minute = false;
        letters.clear();
        return shows;
    };

    for (int i = 0; i < code.size(); ++i) {
        const QChar c = at(i);
        const bool seconds = afterSeconds;
        const bool point = secondsPoint;
        afterSeconds = secondsPoint = false;
        if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('"')) {
            const int close = code.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == QLatin1Char('[')) {
            const int close = code.indexOf(QLatin1Char(']'), i + 1);
            const int end = close < 0 ? code.size() : close;
            const QChar first = at(i + 1);
            bool elapsed = end > i + 1
                           && (first == QLatin1Char('h') || first == QLatin1Char('m') || first == QLatin1Char('s'));
            for (int k = i + 1; elapsed && k < end; ++k)
                elapsed = at(k) == first;
            if (elapsed) {
                letter(first);
                // An elapsed count of minutes is minutes, whatever follows.
                if (first == QLatin1Char('m'))
                    minute = true;
            } else if (isSystemLongDate(code.midRef(i + 1, end - i - 1))) {
                date = true;
            }
            i = end;
        } else if (startsWith(i, QLatin1String("general"))) {
            i += 6;
        } else if (startsWith(i, QLatin1String("standard"))) {
            // The general format as programs in German name it.
            i += 7;
        } else if (startsWith(i, QLatin1String("am/pm"))) {
            i += 4;
        } else if (startsWith(i, QLatin1String("a/p"))) {
            i += 2;
        } else if (c == QLatin1Char(';')) {
            if (sectionShowsDate())
                return true;
        } else if (c == QLatin1Char('@')) {
            text = true;
        } else if (c == QLatin1Char('0') && point) {
            // A fraction of seconds ("ss.000").
            secondsPoint = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            digits = true;
        } else if (c == QLatin1Char('.') && seconds) {
            secondsPoint = true;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('y') || c == QLatin1Char('e') || c == QLatin1Char('b')) {
            date = true;
        } else if (c == QLatin1Char('m') || c == QLatin1Char('h') || c == QLatin1Char('s')) {
            letter(c);
        }
    }
    return sectionShowsDate();
}

} // namespace

ExcelReader::FormatKind ExcelReader::formatKind(int id, const QString& code)
{
    if (id <= 47) {
        if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47))
            return TimeFormat;
        if (id == 22)
            return DateTimeFormat;
        if (id >= 14 && id <= 17)
            return DateFormat;
    }
    // The date formats built into the programs of East Asian languages,
    // which a workbook need not state; one it states is read as it says.
    if (code.isEmpty() && ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)))
        return DateFormat;
    return showsDate(code) ? CustomDateFormat : PlainNumber;
}

QVariant ExcelReader::numberByFormat(double value, FormatKind kind, bool date1904)
{
    switch (kind) {
    case TimeFormat:
        return QTime();
    case DateTimeFormat:
        return QDateTime();
    case DateFormat:
    case CustomDateFormat:
        return numberToDate(value, date1904);
    case PlainNumber:
        break;
    }
    return value;
}

bool ExcelReader::NumberFormats::add(int id, const QString& code)
{
    if (code.size() > maxFormatCode)
        return false;
    custom.insert(id, formatKind(id, code));
    return true;
}

ExcelReader::FormatKind ExcelReader::NumberFormats::kind(int id) const
{
    const auto found = custom.constFind(id);
    return found != custom.constEnd() ? found.value() : formatKind(id, QString());
}
