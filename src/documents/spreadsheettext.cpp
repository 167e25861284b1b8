#include "spreadsheettext.h"

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLetter(QChar c)
{
    const QChar u = c.toUpper();
    return u >= QLatin1Char('A') && u <= QLatin1Char('Z');
}

// Reads the arguments of a creator formula: items separated by "," or "~",
// an item being a cell reference, a range, a whole number or a parenthesised
// list of items.
class FormulaParser
{
public:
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

    bool list()
    {
        if (!item())
            return false;
        while (accept(QLatin1Char(',')) || accept(QLatin1Char('~'))) {
            if (!item())
                return false;
        }
        return true;
    }

private:
    bool item()
    {
        if (accept(QLatin1Char('(')))
            return list() && accept(QLatin1Char(')'));
        if (i < s.size() && isDigit(s[i])) {
            while (i < s.size() && isDigit(s[i]))
                ++i;
            return true;
        }
        if (!reference())
            return false;
        if (accept(QLatin1Char(':')))
            return reference();
        return true;
    }

    bool reference()
    {
        accept(QLatin1Char('$'));
        const int letters = i;
        while (i < s.size() && isLetter(s[i]))
            ++i;
        if (i == letters || i - letters > 3)
            return false;
        accept(QLatin1Char('$'));
        const int digits = i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
        return i > digits;
    }

    const QString& s;
    int i;
};

} // namespace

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

bool SpreadsheetText::isCreatorFormula(const QString& text)
{
    if (!text.startsWith(QLatin1Char('=')))
        return false;
    const int open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return false;
    static const char* const functions[] = {"SUM", "RANK", "LARGE", "SUMIF", "EXACT"};
    const QStringRef name = text.midRef(1, open - 1);
    bool known = false;
    for (const char* f : functions)
        known = known || name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0;
    if (!known)
        return false;
    FormulaParser parser(text, open + 1);
    return parser.list() && parser.accept(QLatin1Char(')')) && parser.atEnd();
}
