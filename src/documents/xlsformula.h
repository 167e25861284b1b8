// The formulas of the document creators in a legacy xls workbook: their
// parsed expression as BIFF8 tokens, and their results computed over the
// sheet's cells, so that a program that shows the stored results shows what
// a recalculation gives.
#pragma once

#include "biff8.h"
#include "spreadsheettext.h"

#include <map>
#include <utility>

namespace XlsFormula {

// By position (row, column) on one sheet.
using Formulas = std::map<std::pair<int, int>, SpreadsheetText::Formula>;

// The token array of the formula; false when a reference lies beyond an
// xls sheet (65536 rows, 256 columns).
bool encode(const SpreadsheetText::Formula& formula, QByteArray* tokens);

// Computes the result of every formula cell of the sheet that the map
// holds, formulas that refer to other formulas included, and stores it in
// the cell's record: SUM of the numbers referred to, RANK (descending
// unless the order is given and not 0), the k-th LARGE number, SUMIF of the
// cells whose criterion cell equals the criterion (texts in any case), and
// EXACT of the cells' texts. A formula that refers to itself gets #VALUE!.
void computeResults(Biff8::SheetData& sheet, const Formulas& formulas);

} // namespace XlsFormula
