/*
 * Turns a parsed spreadsheet formula into the BIFF8 expression bytes of an xls cell and,
 * separately, works out the value that the cell shows. Encoding looks the function up in a table,
 * appends the arguments and then the function token, and hands the bytes over only when every
 * argument could be written. Evaluation goes through the formula map, follows references from cell
 * to cell by recursion and stores each result in the cell's record. The two paths share no state,
 * but both go by the function's name, so a new function needs a table entry as well as a branch in
 * the evaluator.
 */
#include "xlsformula.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

using SpreadsheetText::Formula;
using SpreadsheetText::FormulaTerm;

namespace {

struct FunctionCode
{
    const char* name;
    quint16 number;
    bool variable;          // the argument count goes into the token
    const char* arguments;  // per argument R (reference) or V (value); the last one repeats
};

// Names are compared exactly, so "sum" finds nothing. The letters choose the class of the
// reference tokens: RANK takes its first argument as one value, but its second must stay a
// reference to the whole range.
const FunctionCode functionCodes[] = {{"SUM", Biff8::functionSum, true, "R"},
                                      {"RANK", Biff8::functionRank, true, "VRV"},
                                      {"LARGE", Biff8::functionLarge, false, "RV"},
                                      {"SUMIF", Biff8::functionSumIf, true, "RVR"},
                                      {"EXACT", Biff8::functionExact, false, "VV"}};

const FunctionCode* functionCode(const QString& name)
{
    for (const FunctionCode& f : functionCodes) {
        if (name == QLatin1String(f.name))
            return &f;
    }
    return nullptr;
}

// The parsed expression, in reverse Polish order.
class Tokens : public Biff8::Data
{
public:
    // Appends one argument; referenceClass picks the token that keeps a reference over the one
    // that yields its value. On false, tokens of earlier terms or list items may already have been
    // appended, so the caller must drop the whole expression.
    bool term(const FormulaTerm& t, bool referenceClass)
    {
        switch (t.kind) {
        case FormulaTerm::Number:
            // The integer token holds an unsigned 16-bit value: 65535 still goes there, 65536
            // takes the eight-byte number token.
            if (t.number <= 0xFFFF) {
                u8(Biff8::tokenInteger);
                u16(quint16(t.number));
            } else {
                u8(Biff8::tokenNumber);
                f64(double(t.number));
            }
            return true;
        case FormulaTerm::Cell:
            if (!fits(t.row, t.column))
                return false;
            u8(referenceClass ? Biff8::tokenReference : Biff8::tokenReferenceValue);
            u16(quint16(t.row));
            u16(columnField(t.column, t.absoluteRow, t.absoluteColumn));
            return true;
        case FormulaTerm::Range: {
            if (!fits(t.row, t.column) || !fits(t.lastRow, t.lastColumn))
                return false;
            // The token wants the smaller row and column first, while the term may name its
            // corners in any order. Rows and columns are swapped independently, and each absolute
            // flag travels with its own coordinate: for a range from row 9 (absolute) to row 4
            // (relative), row 4 is written first as relative and row 9 second as absolute.
            const bool rowsSwapped = t.lastRow < t.row;
            const bool columnsSwapped = t.lastColumn < t.column;
            u8(referenceClass ? Biff8::tokenAreaReference : Biff8::tokenAreaValue);
            u16(quint16(std::min(t.row, t.lastRow)));
            u16(quint16(std::max(t.row, t.lastRow)));
            u16(columnField(std::min(t.column, t.lastColumn), rowsSwapped ? t.lastAbsoluteRow : t.absoluteRow,
                            columnsSwapped ? t.lastAbsoluteColumn : t.absoluteColumn));
            u16(columnField(std::max(t.column, t.lastColumn), rowsSwapped ? t.absoluteRow : t.lastAbsoluteRow,
                            columnsSwapped ? t.absoluteColumn : t.lastAbsoluteColumn));
            return true;
        }
        case FormulaTerm::List:
            // The references of a list as one union, in parentheses.
            for (int i = 0; i < t.items.size(); ++i) {
                // The operands of a union have to be references, whatever class the list itself
                // was asked for.
                if (!term(t.items[i], true))
                    return false;
                // In reverse Polish order the operator follows its second operand, so three items
                // come out as a, b, union, c, union. A single item gets no union.
                if (i > 0)
                    u8(Biff8::tokenUnion);
            }
            u8(Biff8::tokenParentheses);
            return true;
        }
        return false;
    }

private:
    static bool fits(int row, int column) { return row < Biff8::maxRows && column < Biff8::maxColumns; }
    // The column shares its 16 bits with the two flags, which mark relative parts: an absolute row
    // or column leaves its bit clear.
    static quint16 columnField(int column, bool absoluteRow, bool absoluteColumn)
    {
        return quint16(column) | (absoluteColumn ? 0 : Biff8::relativeColumn) | (absoluteRow ? 0 : Biff8::relativeRow);
    }
};

// ---- results --------------------------------------------------------------------

struct Value
{
    enum Kind { Empty, Number, Text, Boolean, Error };
    Kind kind = Empty;
    // Also holds a Boolean, as 1 or 0.
    double number = 0;
    QString text;
    quint8 error = 0;

    static Value ofNumber(double n)
    {
        Value v;
        v.kind = Number;
        v.number = n;
        return v;
    }
    static Value ofError(quint8 code)
    {
        Value v;
        v.kind = Error;
        v.error = code;
        return v;
    }
};

// A number as the general format shows it.
QString numberText(double n)
{
    // The size limit keeps the cast to qint64 in range and lets infinity fall through to the other
    // branch. 2.0 becomes "2"; a sum such as 0.1 + 0.2 comes out as "0.3", because 15 digits hide
    // the binary remainder.
    if (n == std::floor(n) && std::fabs(n) < 1e15)
        return QString::number(qint64(n));
    return QString::number(n, 'g', 15);
}

// An empty value gives an empty text. EXACT returns errors before it compares, so an error's empty
// text never takes part in a comparison.
QString textOf(const Value& v)
{
    switch (v.kind) {
    case Value::Number:
        return numberText(v.number);
    case Value::Text:
        return v.text;
    case Value::Boolean:
        return v.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Empty:
    case Value::Error:
        break;
    }
    return QString();
}

// Computes the formulas of one sheet on demand: a formula that needs another one's result
// evaluates it first, and each result is remembered, so the order of the map does not matter.
class Evaluator
{
public:
    Evaluator(Biff8::SheetData& sheetData, const XlsFormula::Formulas& sheetFormulas)
        : sheet(sheetData), formulas(sheetFormulas)
    {
    }

    void run()
    {
        for (const auto& [position, formula] : formulas) {
            // A map entry without a cell, or whose cell is not a formula, is passed over, and no
            // cell is created for it.
            Biff8::CellRecord* c = record(position.first, position.second);
            if (!c || c->kind != Biff8::CellRecord::Formula)
                continue;
            const Value v = cellValue(position.first, position.second);
            // Writing into the record during the loop does not disturb later formulas, since
            // cellValue takes formula results from the results map and not from the record.
            c->result = v.kind == Value::Text      ? Biff8::CellRecord::TextResult
                        : v.kind == Value::Boolean ? Biff8::CellRecord::BooleanResult
                        : v.kind == Value::Error   ? Biff8::CellRecord::ErrorResult
                                                   : Biff8::CellRecord::NumberResult;
            c->number = v.number;
            c->text = v.text;
            c->error = v.error;
        }
    }

private:
    Biff8::CellRecord* record(int row, int column)
    {
        // Looked up with find, because indexing the maps would add empty rows and cells to the
        // sheet that is to be written.
        const auto r = sheet.rows.find(row);
        if (r == sheet.rows.end())
            return nullptr;
        const auto c = r->second.find(column);
        return c == r->second.end() ? nullptr : &c->second;
    }

    // The value other formulas see in a cell. A missing cell and a label with empty text both
    // count as Empty.
    Value cellValue(int row, int column)
    {
        const Biff8::CellRecord* c = record(row, column);
        if (!c)
            return Value();
        switch (c->kind) {
        case Biff8::CellRecord::Number:
            return Value::ofNumber(c->number);
        case Biff8::CellRecord::Label: {
            Value v;
            if (!c->text.isEmpty()) {
                v.kind = Value::Text;
                v.text = c->text;
            }
            return v;
        }
        case Biff8::CellRecord::Formula:
            break;
        }
        const std::pair<int, int> position(row, column);
        const auto done = results.find(position);
        if (done != results.end())
            return done->second;
        const auto formula = formulas.find(position);
        // The insert fails when the position is already being evaluated further up the recursion,
        // which ends a cycle: if A1 needs B1 and B1 needs A1, the inner request for A1 gets the
        // error. A formula cell that the map does not hold gets the same error.
        if (formula == formulas.end() || !pending.insert(position).second)
            return Value::ofError(Biff8::ErrorValue);  // refers to itself
        const Value v = evaluate(formula->second);
        // Taken out again once finished, so that pending holds just the chain of formulas under
        // evaluation; later requests are answered from results.
        pending.erase(position);
        results[position] = v;
        return v;
    }

    // Every existing cell that the term refers to; false for a term that is
    // no reference.
    template <class Visit>
    bool cells(const FormulaTerm& t, const Visit& visit)
    {
        switch (t.kind) {
        case FormulaTerm::Number:
            return false;
        case FormulaTerm::Cell:
            // A single cell is visited even when the sheet has no record for it; cellValue then
            // gives Empty.
            visit(t.row, t.column);
            return true;
        case FormulaTerm::Range: {
            const int top = std::min(t.row, t.lastRow), bottom = std::max(t.row, t.lastRow);
            const int left = std::min(t.column, t.lastColumn), right = std::max(t.column, t.lastColumn);
            // Starting at lower_bound visits stored cells only, so a range over whole columns
            // costs no more than the cells in it.
            for (auto r = sheet.rows.lower_bound(top); r != sheet.rows.end() && r->first <= bottom; ++r) {
                for (auto c = r->second.lower_bound(left); c != r->second.end() && c->first <= right; ++c)
                    visit(r->first, c->first);
            }
            return true;
        }
        case FormulaTerm::List:
            for (const FormulaTerm& item : t.items) {
                if (!cells(item, visit))
                    return false;
            }
            return true;
        }
        return false;
    }

    // The numbers of a term: its cells' numbers, or the number itself; the
    // first error met in a cell is kept.
    void numbers(const FormulaTerm& t, std::vector<double>& out, quint8* error)
    {
        if (t.kind == FormulaTerm::Number) {
            out.push_back(double(t.number));
            return;
        }
        cells(t, [&](int row, int column) {
            const Value v = cellValue(row, column);
            // Texts, Booleans and empty cells are left out without an error. An error code of 0
            // means that none was met yet; the caller has to test it before using the numbers,
            // which are collected regardless.
            if (v.kind == Value::Number)
                out.push_back(v.number);
            else if (v.kind == Value::Error && *error == 0)
                *error = v.error;
        });
    }

    // A single value: a cell or a number.
    Value scalar(const FormulaTerm& t)
    {
        if (t.kind == FormulaTerm::Number)
            return Value::ofNumber(double(t.number));
        if (t.kind == FormulaTerm::Cell)
            return cellValue(t.row, t.column);
        // Ranges and lists have no single value here.
        return Value::ofError(Biff8::ErrorValue);
    }

    // Dispatches on the function's name; an unknown one ends in the error at the bottom. Arguments
    // are read by index, so RANK, LARGE, SUMIF and EXACT need at least two.
    Value evaluate(const Formula& f)
    {
        const QVector<FormulaTerm>& a = f.arguments;
        quint8 error = 0;
        if (f.function == QLatin1String("SUM")) {
            std::vector<double> all;
            for (const FormulaTerm& t : a)
                numbers(t, all, &error);
            double sum = 0;
            for (const double n : all)
                sum += n;
            return error ? Value::ofError(error) : Value::ofNumber(sum);
        }
        if (f.function == QLatin1String("RANK")) {
            const Value v = scalar(a[0]);
            std::vector<double> all;
            numbers(a[1], all, &error);
            // Without a third argument the order is 0, which ranks the largest number first.
            const Value order = a.size() > 2 ? scalar(a[2]) : Value::ofNumber(0);
            if (v.kind == Value::Error)
                return v;
            if (error)
                return Value::ofError(error);
            if (v.kind != Value::Number || order.kind != Value::Number)
                return Value::ofError(Biff8::ErrorValue);
            // The value must itself occur among the numbers, compared exactly.
            if (std::find(all.begin(), all.end(), v.number) == all.end())
                return Value::ofError(Biff8::ErrorNotAvailable);
            const bool ascending = order.number != 0;
            const auto before = std::count_if(all.begin(), all.end(), [&](double n) {
                return ascending ? n < v.number : n > v.number;
            });
            // One more than the count of numbers ahead, so equal numbers share a rank and the next
            // is skipped: among 9, 9 and 7 both nines get 1 and the seven gets 3.
            return Value::ofNumber(double(before + 1));
        }
        if (f.function == QLatin1String("LARGE")) {
            std::vector<double> all;
            numbers(a[0], all, &error);
            const Value k = scalar(a[1]);
            if (error)
                return Value::ofError(error);
            if (k.kind == Value::Error)
                return k;
            if (k.kind != Value::Number)
                return Value::ofError(Biff8::ErrorValue);
            // A fractional k is rounded up, so 1.2 asks for the second largest. The range check
            // comes before the cast to an index and also covers an empty list, where no k is
            // valid.
            const double index = std::ceil(k.number);
            if (index < 1 || index > double(all.size()))
                return Value::ofError(Biff8::ErrorNumber);
            // Sorted descending, k = 1 lies at index 0: of 4, 9 and 7, k = 2 gives 7.
            std::sort(all.begin(), all.end(), std::greater<double>());
            return Value::ofNumber(all[size_t(index) - 1]);
        }
        if (f.function == QLatin1String("SUMIF")) {
            const FormulaTerm& range = a[0];
            const FormulaTerm& sumRange = a.size() > 2 ? a[2] : a[0];
            const Value criterion = scalar(a[1]);
            if (criterion.kind == Value::Error)
                return criterion;
            // Cells are paired by their offset from a corner, which a list of references does not
            // have.
            if (range.kind != FormulaTerm::Cell && range.kind != FormulaTerm::Range)
                return Value::ofError(Biff8::ErrorValue);
            if (sumRange.kind != FormulaTerm::Cell && sumRange.kind != FormulaTerm::Range)
                return Value::ofError(Biff8::ErrorValue);
            const int top = std::min(range.row, range.lastRow);
            const int left = std::min(range.column, range.lastColumn);
            const int sumTop = std::min(sumRange.row, sumRange.lastRow);
            const int sumLeft = std::min(sumRange.column, sumRange.lastColumn);
            double sum = 0;
            cells(range, [&](int row, int column) {
                const Value v = cellValue(row, column);
                // Both sides must be of the same kind: the number 5 does not match the text "5",
                // and an empty criterion matches nothing, which gives the sum 0.
                const bool match =
                    (criterion.kind == Value::Number && v.kind == Value::Number && v.number == criterion.number)
                    || (criterion.kind == Value::Text && v.kind == Value::Text
                        && v.text.compare(criterion.text, Qt::CaseInsensitive) == 0);
                if (!match)
                    return;
                // Takes the cell at the same offset in the sum range, of which only the top left
                // corner matters, not its size. With criteria from row 4, column 1 and sums from
                // row 4, column 6, a match at row 7 adds row 7, column 6.
                const Value add = cellValue(sumTop + row - top, sumLeft + column - left);
                if (add.kind == Value::Number)
                    sum += add.number;
                else if (add.kind == Value::Error && error == 0)
                    error = add.error;
            });
            return error ? Value::ofError(error) : Value::ofNumber(sum);
        }
        if (f.function == QLatin1String("EXACT")) {
            const Value x = scalar(a[0]);
            const Value y = scalar(a[1]);
            if (x.kind == Value::Error)
                return x;
            if (y.kind == Value::Error)
                return y;
            Value v;
            v.kind = Value::Boolean;
            // Compares the shown texts, with case: the number 5 equals the text "5", but "a"
            // differs from "A".
            v.number = textOf(x) == textOf(y) ? 1 : 0;
            return v;
        }
        return Value::ofError(Biff8::ErrorValue);
    }

    Biff8::SheetData& sheet;
    const XlsFormula::Formulas& formulas;
    std::map<std::pair<int, int>, Value> results;
    // The positions whose evaluation has begun but not ended.
    std::set<std::pair<int, int>> pending;
};

} // namespace

// Leaves *tokens untouched when it returns false, for an unknown function as for an argument that
// cannot be written.
bool XlsFormula::encode(const Formula& formula, QByteArray* tokens)
{
    const FunctionCode* code = functionCode(formula.function);
    if (!code)
        return false;
    Tokens out;
    const int classes = int(std::strlen(code->arguments));
    for (int i = 0; i < formula.arguments.size(); ++i) {
        // Arguments beyond the listed classes take the last one, so every argument of SUM is a
        // reference.
        const bool reference = code->arguments[std::min(i, classes - 1)] == 'R';
        if (!out.term(formula.arguments[i], reference))
            return false;
    }
    // The function token comes after its arguments. With a variable count the reader needs the
    // number of arguments before the function number; for LARGE and EXACT the function itself
    // fixes it.
    if (code->variable) {
        out.u8(Biff8::tokenFunctionVarValue);
        out.u8(quint8(formula.arguments.size()));
    } else {
        out.u8(Biff8::tokenFunctionValue);
    }
    out.u16(code->number);
    *tokens = out.bytes;
    return true;
}

void XlsFormula::computeResults(Biff8::SheetData& sheet, const Formulas& formulas)
{
    // The evaluator lives for this call only, so remembered results cannot outlast a change to the
    // sheet.
    Evaluator(sheet, formulas).run();
}
