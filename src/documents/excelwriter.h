// The one way the office writes a spreadsheet workbook: xlsx or the legacy
// xls, chosen by the file's suffix. Rows and columns count from 0; widths
// and margins are in inches.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct CellStyle
{
    Qt::Alignment alignment;
    QFont font;
    int border = 0;  // 0 none, 1 thin, 2 medium (all four sides)
    bool wordWrap = true;
    QBrush background;  // no fill while its style is Qt::NoBrush
    QColor textColor;   // not applied while invalid
};

class ExcelWriter
{
public:
    explicit ExcelWriter(const QString& fileName);
    virtual ~ExcelWriter();
    ExcelWriter(const ExcelWriter&) = delete;
    ExcelWriter& operator=(const ExcelWriter&) = delete;

    // "xlsx" gives an XlsxWriter, "xls" an XlsWriter (suffix in any case),
    // anything else none.
    static std::unique_ptr<ExcelWriter> create(const QString& fileName);

    virtual bool save(const QString& path) = 0;
    // Paper size index of the table below (0 none, 1 Letter, 2 Legal, 3 A3,
    // 4 A4, 5 A5, 6 B4, 7 B5), orientation 1 portrait or 2 landscape.
    virtual void setupPage(int size, int orientation, const QMarginsF& margins);
    virtual bool addSheet(const QString& name) = 0;
    virtual void setDefaultStyle(const CellStyle& style);
    // A text is always written as text, whatever it begins with.
    virtual bool write(int row, int column, const QVariant& value, const CellStyle& style) = 0;
    // With the default style.
    virtual bool write(int row, int column, const QVariant& value);
    // A formula that a document creator made ("=" and a function, see
    // SpreadsheetText::isCreatorFormula); a formula of any other shape is
    // written as its text.
    virtual bool writeFormula(int row, int column, const QString& formula, const CellStyle& style) = 0;
    virtual bool merge(int row, int column, int rows, int columns);
    virtual bool merge(int row, int column, int rows, int columns, const CellStyle& style) = 0;
    virtual bool setColumnWidth(int column, double inches) = 0;

    // Chooses paper size and orientation for a page (inches) and sets the
    // page up; all margins 0 become half an inch.
    void fitPage(const QSizeF& page, const QMarginsF& margins);
    // The fraction of the printable width; false while no page is set up.
    bool setScaledColumnWidth(int column, double fraction);

    // Saves to the writer's own file as its destruction would, which then
    // saves no more; the result of that save.
    bool close();
    // Destruction saves nothing.
    void discard() { closed = true; }

    const CellStyle& defaultStyle() const { return defaultCellStyle; }
    QString fileName() const { return file; }
    QMarginsF margins() const { return pageMargins; }
    double printableWidth() const { return printWidth; }
    double printableHeight() const { return printHeight; }

    // Width and height (inches) of the paper sizes 0 to 7.
    static QSizeF paperSize(int size);
    // A name spreadsheet programs accept: at most 31 characters, none of
    // "[]:*?/\", no apostrophe at either end, not empty, and different from
    // the taken names regardless of case. A changed name is logged.
    static QString validSheetName(const QString& name, const QStringList& taken);

protected:
    // What destruction saves; the derived destructor calls it unless closed.
    virtual bool saveOwnFile() = 0;
    void saveOnDestruction();

    CellStyle defaultCellStyle;
    QString file;
    QMarginsF pageMargins;
    double printWidth = -1;
    double printHeight = -1;

private:
    bool closed = false;
};
