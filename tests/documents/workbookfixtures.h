// Small workbooks made by the tests: an xlsx package written part by part
// and a BIFF8 workbook stream written record by record.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace Fixture {

// An xlsx file of the given sheets (name and sheet XML body inside
// <sheetData>, plus a dimension reference when not empty), shared strings
// and cell formats (number format id per format; custom codes by id).
struct XlsxSheet
{
    QString name;
    QString dimension;
    QString sheetData;  // the rows
    QByteArray rawXml;  // replaces the whole sheet part when not empty
};
// Parts given in replacedParts (by name) take the place of those made. A
// workbook of the 1904 date system says so in its properties.
bool writeXlsx(const QString& path, const QVector<XlsxSheet>& sheets, const QStringList& sharedStrings,
               const QVector<int>& cellFormats, const QMap<int, QString>& customFormats, int activeTab = 0,
               const QMap<QString, QByteArray>& replacedParts = {}, bool date1904 = false);
// A zip file of the named parts.
bool writeZip(const QString& path, const QMap<QString, QByteArray>& parts);

// BIFF8 records.
class Biff
{
public:
    void record(quint16 id, const QByteArray& data);
    QByteArray stream;
};
QByteArray u16(quint16 v);
QByteArray u32(quint32 v);
QByteArray f64(double v);
// Length, flag byte and characters (8-bit when they all fit).
QByteArray longString(const QString& text);
QByteArray shortString(const QString& text);
// Cell header: row, column, XF.
QByteArray cellHeader(int row, int column, int xf);

// A workbook stream: globals (formats, XFs with the given number formats,
// SST, one BOUNDSHEET per sheet) and the sheets' record bodies.
struct XlsSheet
{
    QString name;
    QByteArray records;  // between BOF and EOF
};
QByteArray workbookStream(const QMap<int, QString>& formats, const QVector<int>& xfFormats,
                          const QByteArray& sstRecordWithContinues, const QVector<XlsSheet>& sheets,
                          quint16 version = 0x0600, bool encrypted = false);

} // namespace Fixture
