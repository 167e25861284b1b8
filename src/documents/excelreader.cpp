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

ExcelReader::FormatKind ExcelReader::formatKind(int id, const QString& code)
{
    if (id <= 46) {
        if ((id >= 18 && id <= 21) || id == 45 || id == 46)
            return TimeFormat;
        if (id == 22)
            return DateTimeFormat;
        if (id >= 14 && id <= 17)
            return DateFormat;
    }
    // Letters in any case, without quoted texts, escaped characters and
    // bracketed parts; "mm" beside hours or seconds are minutes.
    QString letters;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            ++bracket;
        else if (!quoted && c == QLatin1Char(']') && bracket > 0)
            --bracket;
        else if (!quoted && bracket == 0)
            letters += c.toLower();
    }
    if (letters.contains(QLatin1String("yy")) || letters.contains(QLatin1String("dd")))
        return CustomDateFormat;
    if (letters.contains(QLatin1String("mm")) && !letters.contains(QLatin1Char('h'))
        && !letters.contains(QLatin1Char('s')))
        return CustomDateFormat;
    return PlainNumber;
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
