// The catalogue of numbered user texts that many windows and documents share.
#pragma once

#include <QString>

// Number of texts in the catalogue (ids 0 .. baseTextCount - 1).
constexpr int baseTextCount = 88;

// The text with the given id, translated into the language in force; any
// other id gives "MSG_WB_????".
QString baseText(int id);
