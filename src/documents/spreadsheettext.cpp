/*
 * Recognises texts on their way into spreadsheet cells and carries that verdict on the user state
 * of a cell's first text block. Formulas get their state from the paragraph style that
 * formulaHtml() writes, so it arrives when the HTML is read. Counts are marked afterwards on the
 * finished document, and setting new content drops those marks. Formula texts go through a small
 * recursive parser whose result reaches the caller only when the whole text fits.
 */
#include "spreadsheettext.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

// The block states that mark a cell as a creator's formula or as a whole
// number. The rich-text reader takes a formula's state from the style of
// its paragraph; texts from the database are escaped and carry none.
constexpr int formulaState = 0x3D46584C;
// Must differ from formulaState, since a block holds one state. An unmarked block has -1 and so
// matches neither.
constexpr int numberState = 0x3D4E554D;

// The cells' first blocks are taken from the document's structure: a
// cursor at a cell would have the layout lay the document out as far as the
// cell.
void markCounts(QTextFrame* frame, int column)
{
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            for (int row = 0; row < table->rows(); ++row) {
                const QTextTableCell cell = table->cellAt(row, column);
                // A spanned position yields the cell that covers it: with column 1, a cell
                // spanning columns 0 and 1 reports column 0 and is skipped.
                if (!cell.isValid() || cell.column() != column)
                    continue;
                QTextBlock block = table->document()->findBlock(cell.firstPosition());
                if (SpreadsheetText::isPlainCount(block.text().trimmed()))
                    block.setUserState(numberState);
            }
        }
        // Tables are frames too, so a table nested in a cell is reached here and its columns are
        // counted from its own left edge.
        markCounts(child, column);
    }
}

// ASCII digits only. QChar::isDigit() also takes digits of other scripts, for which the
// subtraction of '0' in the parser would give wrong values.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLetter(QChar c)
{
    const QChar u = c.toUpper();
    return u >= QLatin1Char('A') && u <= QLatin1Char('Z');
}

struct FunctionShape
{
    const char* name;
    int minArguments;
    int maxArguments;
};

// The limits count top-level arguments; a parenthesised list is one, so RANK(A1,(B1~B2)) has two.
const FunctionShape functions[] = {
    {"SUM", 1, 30}, {"RANK", 2, 3}, {"LARGE", 2, 2}, {"SUMIF", 2, 3}, {"EXACT", 2, 2}};

// Reads the arguments of a creator formula: items separated by "," or "~",
// an item being a cell reference, a range, a whole number or a parenthesised
// list of items.
class FormulaParser
{
public:
    // Keeps a reference to the text, which must outlive the parser.
    explicit FormulaParser(const QString& text, int start) : s(text), i(start) {}

    bool atEnd() const { return i == s.size(); }

    bool accept(QChar c)
    {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }

    // Needs at least one item and another after each separator, so "()" and "A1," both fail. On
    // failure the position is not set back; the whole parse is given up.
    bool list(QVector<SpreadsheetText::FormulaTerm>& items)
    {
        do {
            SpreadsheetText::FormulaTerm term;
            if (!item(term))
                return false;
            items.append(term);
        } while (accept(QLatin1Char(',')) || accept(QLatin1Char('~')));
        return true;
    }

private:
    bool item(SpreadsheetText::FormulaTerm& term)
    {
        using Term = SpreadsheetText::FormulaTerm;
        if (accept(QLatin1Char('('))) {
            term.kind = Term::List;
            return list(term.items) && accept(QLatin1Char(')'));
        }
        if (i < s.size() && isDigit(s[i])) {
            term.kind = Term::Number;
            int digits = 0;
            for (; i < s.size() && isDigit(s[i]); ++i) {
                // Fifteen digits stay well inside qint64 and are still exact in a double.
                if (++digits > 15)
                    return false;
                term.number = term.number * 10 + (s[i].unicode() - '0');
            }
            return true;
        }
        term.kind = Term::Cell;
        if (!reference(term.row, term.column, term.absoluteRow, term.absoluteColumn))
            return false;
        // A single cell is also its own last corner, so it can be handled like a range of one
        // cell.
        if (!accept(QLatin1Char(':'))) {
            term.lastRow = term.row;
            term.lastColumn = term.column;
            return true;
        }
        term.kind = Term::Range;
        // Corners stay as written, unsorted: B3:A1 gives row 2 and lastRow 0.
        return reference(term.lastRow, term.lastColumn, term.lastAbsoluteRow, term.lastAbsoluteColumn);
    }

    // A cell of an xlsx sheet: columns A to XFD, rows 1 to 1048576.
    bool reference(int& row, int& column, bool& absoluteRow, bool& absoluteColumn)
    {
        absoluteColumn = accept(QLatin1Char('$'));
        int letters = 0;
        column = 0;
        for (; i < s.size() && isLetter(s[i]); ++i) {
            if (++letters > 3)
                return false;
            // Base 26 with A as 1: AB is 1 * 26 + 2 = 28, stored as 27 once counted from 0. XFD
            // comes to 16384, the last column allowed.
            column = column * 26 + (s[i].toUpper().unicode() - 'A' + 1);
        }
        absoluteRow = accept(QLatin1Char('$'));
        int digits = 0;
        row = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) {
            // Seven digits are enough for 1048576 and keep the int from overflowing.
            if (++digits > 7)
                return false;
            row = row * 10 + (s[i].unicode() - '0');
        }
        if (letters == 0 || digits == 0 || row < 1 || row > 1048576 || column > 16384)
            return false;
        row -= 1;
        column -= 1;
        return true;
    }

    const QString& s;
    int i;
};

} // namespace

// Takes "-3,5" and "+7", but not "3.", ",5" or "1.234,5": digits must stand on both sides of the
// single separator.
bool SpreadsheetText::isPlainNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    const int digits = i;
    while (i < n && isDigit(text[i]))
        ++i;
    if (i == digits)
        return false;
    if (i < n && (text[i] == QLatin1Char(',') || text[i] == QLatin1Char('.'))) {
        const int decimals = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == decimals)
            return false;
    }
    return i == n;
}

bool SpreadsheetText::isPlainCount(const QString& text)
{
    // Nine digits always fit an int. "0" itself is a count, while "007" stays text and keeps its
    // zeros.
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text[0] == QLatin1Char('0')))
        return false;
    for (const QChar c : text) {
        if (!isDigit(c))
            return false;
    }
    return true;
}

bool SpreadsheetText::parseCreatorFormula(const QString& text, Formula* formula)
{
    if (!text.startsWith(QLatin1Char('=')))
        return false;
    const int open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    // Everything between "=" and the first "(" is the name, so "=SUM (A1)" with its blank matches
    // no function.
    const QStringRef name = text.midRef(1, open - 1);
    const FunctionShape* shape = nullptr;
    for (const FunctionShape& f : functions) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            shape = &f;
    }
    if (!shape)
        return false;
    Formula parsed;
    parsed.function = QLatin1String(shape->name);
    FormulaParser parser(text, open + 1);
    // The closing parenthesis must be the last character: "=SUM(A1)+1" is refused.
    if (!parser.list(parsed.arguments) || !parser.accept(QLatin1Char(')')) || !parser.atEnd()
        || parsed.arguments.size() < shape->minArguments || parsed.arguments.size() > shape->maxArguments)
        return false;
    // Written only on success, so a caller's formula is untouched when the text is refused.
    if (formula)
        *formula = parsed;
    return true;
}

bool SpreadsheetText::isCreatorFormula(const QString& text)
{
    return parseCreatorFormula(text);
}

QString SpreadsheetText::formulaHtml(const QString& formula)
{
    return QStringLiteral("<p style=\"-qt-user-state:%1\">%2</p>")
        .arg(QString::number(formulaState), formula.toHtmlEscaped());
}

bool SpreadsheetText::isFormulaBlock(const QTextBlock& block)
{
    return block.userState() == formulaState;
}

void SpreadsheetText::markCountColumn(QTextDocument& document, int column)
{
    markCounts(document.rootFrame(), column);
}

bool SpreadsheetText::isNumberBlock(const QTextBlock& block)
{
    return block.userState() == numberState;
}
