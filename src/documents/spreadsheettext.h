// How document texts are recognised when they go into spreadsheet cells or
// CSV fields: plain numbers, and the formulas that the document creators
// write. A creator marks each formula cell it makes (formulaHtml) and the
// ranks and start numbers it writes (markCountColumn); every other text
// stays text, so that a name from the database never becomes a live
// formula.
#pragma once

#include <QString>
#include <QVector>

class QTextBlock;
class QTextDocument;

namespace SpreadsheetText {

// An optional sign, digits, and optionally "," or "." followed by digits.
bool isPlainNumber(const QString& text);
// Digits without sign or leading zero, at most nine of them: a rank or a
// start number as the lists write it.
bool isPlainCount(const QString& text);
// Marks the cells of the column, in every table of the document, that hold
// a plain count: a creator's ranks or start numbers, which go into a
// workbook as numbers in any column.
void markCountColumn(QTextDocument& document, int column);
bool isNumberBlock(const QTextBlock& block);

// One argument of a creator formula.
struct FormulaTerm
{
    enum Kind { Cell, Range, Number, List };
    Kind kind = Cell;
    // A cell, or the corners of a range, counted from 0; absolute parts are
    // written with "$".
    int row = 0;
    int column = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool absoluteRow = false;
    bool absoluteColumn = false;
    bool lastAbsoluteRow = false;
    bool lastAbsoluteColumn = false;
    qint64 number = 0;
    QVector<FormulaTerm> items;  // a parenthesised list
};

struct Formula
{
    QString function;  // SUM, RANK, LARGE, SUMIF or EXACT
    QVector<FormulaTerm> arguments;
};

// "=" and one of SUM, RANK, LARGE, SUMIF, EXACT (any case) with as many
// arguments as the function takes, each a cell reference or range (with
// optional "$"), a whole number or a parenthesised list of them separated
// by "," or "~". False for any other text.
bool parseCreatorFormula(const QString& text, Formula* formula = nullptr);
bool isCreatorFormula(const QString& text);

// The rich text a creator puts into a table cell for a formula it makes.
// Only a cell so marked becomes a formula in a workbook, and only such a
// field goes into a CSV file without the apostrophe that keeps other texts
// starting with "=", "+", "-" or "@" from being read as formulas.
QString formulaHtml(const QString& formula);
// Whether the block is the text of a cell marked by formulaHtml().
bool isFormulaBlock(const QTextBlock& block);

} // namespace SpreadsheetText
