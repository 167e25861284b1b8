// How document texts are recognised when they go into spreadsheet cells or
// CSV fields: plain numbers, and the formulas that the document creators
// write. Any other text stays text, so that a name read from a file never
// becomes a live formula.
#pragma once

#include <QString>

namespace SpreadsheetText {

// An optional sign, digits, and optionally "," or "." followed by digits.
bool isPlainNumber(const QString& text);

// "=" and one of SUM, RANK, LARGE, SUMIF, EXACT (any case) whose arguments
// are only cell references and ranges (with optional "$"), whole numbers,
// parentheses and the list separators "," and "~".
bool isCreatorFormula(const QString& text);

} // namespace SpreadsheetText
