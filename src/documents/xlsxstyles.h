// The cell formats of an xlsx workbook: fonts, fills, borders, number
// formats and the cell format records that combine them. Every distinct
// combination gets one record; existing records are never changed, so a new
// format leaves the cells written earlier as they are.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QVector>

#include <map>
#include <memory>

class QIODevice;
class XmlNode;
class XmlTree;

struct XlsxFormat
{
    enum Horizontal : quint8 { HorizontalGeneral, Left, HorizontalCenter, Right };
    enum Vertical : quint8 { VerticalDefault, Top, VerticalCenter, Bottom };
    enum Border : quint8 { NoBorder, Thin, Medium };

    bool bold = false;
    double fontSize = 11;
    QColor fontColor;    // invalid: automatic
    QColor background;   // invalid: no fill
    Border border = NoBorder;  // all four sides
    Horizontal horizontal = HorizontalGeneral;
    Vertical vertical = VerticalDefault;
    bool wrap = false;
    QString numberFormat;  // empty: General

    bool operator==(const XlsxFormat& other) const;
    bool operator!=(const XlsxFormat& other) const { return !(*this == other); }
};
uint qHash(const XlsxFormat& format, uint seed = 0);

class XlsxStyles
{
public:
    // From the part's XML; a null tree starts from the skeleton.
    explicit XlsxStyles(std::unique_ptr<XmlTree> tree);
    ~XlsxStyles();

    static QByteArray skeleton();

    // The index of the cell format record for the format, added when new.
    int xfIndex(const XlsxFormat& format);
    // The number format id of every cell format record, in order.
    QVector<int> cellNumberFormats() const;
    // The codes of the custom number formats, by id.
    const std::map<int, QString>& customNumberFormats() const { return numberFormatCodes; }

    bool isModified() const { return modified; }
    bool write(QIODevice* device) const;

private:
    struct Table;
    int entryIndex(Table& table, std::unique_ptr<XmlNode> entry);
    int numberFormatId(const QString& code);
    void indexTables();

    std::unique_ptr<XmlTree> tree;
    std::unique_ptr<Table> fonts;
    std::unique_ptr<Table> fills;
    std::unique_ptr<Table> borders;
    std::unique_ptr<Table> cellXfs;
    // The tables of a workbook's styles are ordered: a file cannot aim its
    // texts at them.
    std::map<QString, int> numberFormats;  // custom codes
    std::map<int, QString> numberFormatCodes;
    int nextNumberFormat = 164;
    QHash<XlsxFormat, int> known;
    bool indexed = false;  // the tables
    bool modified = false;
};
