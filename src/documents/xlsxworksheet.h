// One worksheet of an xlsx workbook: its cells by row and column (counted
// from 0 here, from 1 only in the A1 references of the file), merged ranges,
// column widths and page setup. Everything else the sheet's XML holds is kept
// in its element tree and written back in place; the children of the sheet
// are kept in the order the schema gives them.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <map>
#include <memory>

class QIODevice;
class XlsxSharedStrings;
class XmlNode;
class XmlTree;
struct XmlAttribute;

namespace Xlsx {
constexpr int maxRows = 1048576;
constexpr int maxColumns = 16384;

// "A" for 0, "AA" for 26.
QString columnName(int column);
// "B3" for row 2, column 1.
QString cellReference(int row, int column);
// Reads "B3" (with or without "$"); false when it is no cell reference.
bool parseCellReference(const QStringRef& reference, int* row, int* column);
bool parseCellReference(const QString& reference, int* row, int* column);
} // namespace Xlsx

class XlsxWorksheet
{
public:
    struct Cell
    {
        enum Type : quint8 { Blank, Number, SharedString, InlineString, Boolean, Error, FormulaText };
        Type type = Blank;
        int style = -1;  // cell format record; -1: none
        double number = 0;
        int sharedIndex = -1;
        QString text;     // inline string, error, cached formula text
        QString formula;  // without "="
        std::unique_ptr<XmlNode> original;  // as read, written back until the cell changes
    };

    // From the part's XML (cells are taken out of it); the strings are those
    // of the workbook.
    XlsxWorksheet(std::unique_ptr<XmlTree> tree, XlsxSharedStrings* strings);
    ~XlsxWorksheet();

    static QByteArray skeleton();
    // Child elements of a worksheet in schema order.
    static const QStringList& elementOrder();

    // ---- cells; a style of -1 keeps the cell's present format
    const Cell* cell(int row, int column) const;
    bool hasCell(int row, int column) const { return cell(row, column) != nullptr; }
    // The value as the cell holds it: a number as double, a string, a
    // boolean, "=" and the formula for a formula cell, invalid for none.
    QVariant read(int row, int column) const;
    void setNumber(int row, int column, double value, int style);
    void setString(int row, int column, const QString& text, int style);
    void setFormula(int row, int column, const QString& formula, int style);
    void setBoolean(int row, int column, bool value, int style);
    void setError(int row, int column, const QString& error, int style);
    void setBlank(int row, int column, int style);
    void setStyle(int row, int column, int style);
    void setRowStyle(int row, int style);

    // The used range; -1 when the sheet has no cells.
    int firstRow() const;
    int lastRow() const;
    int firstColumn() const;
    int lastColumn() const;

    // ---- layout
    void addMerge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    QStringList merges() const;
    // Width in characters of the columns first to last.
    void setColumnWidth(int first, int last, double width);
    // Written when saved: margins (inches) when one of them is not 0, the
    // paper code (SpreadsheetML numbering) with the orientation when not 0.
    void setPageMargins(double left, double top, double right, double bottom);
    void setPageSetup(int paperSize, bool portrait);

    // The sheet's other elements (its sheetData stays empty here).
    XmlTree& xml() { return *tree; }
    void markModified() { modified = true; }
    bool isModified() const { return modified; }
    bool hasNewFormulas() const { return newFormulas; }
    bool write(QIODevice* device);

private:
    struct Row
    {
        QVector<XmlAttribute> attributes;  // besides the row number and spans
        std::map<int, Cell> cells;
    };
    Cell* makeCell(int row, int column, int style);
    void takeCells();
    void applyPageSetup();
    void writeCells(const XmlNode& sheetData, class QXmlStreamWriter& writer) const;

    std::unique_ptr<XmlTree> tree;
    XlsxSharedStrings* strings;
    std::map<int, Row> rows;
    XmlNode* root = nullptr;
    double margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
    int paperSize = 0;
    bool portrait = true;
    bool modified = false;
    bool newFormulas = false;
};
