// What a reader finds of a document's tables on the pages a PageRecorder
// recorded.
#pragma once

#include "pagerecorder.h"

#include <QStringList>

class QTextDocument;

// The numbers of the body's tables (points, places, ranks, times, dates,
// licences, check sums) and the words of their head rows (those a table
// repeats, and the rows at its top set all in bold) that the recorder does
// not show drawn whole as often as the body holds them: "120,65 (2 of 3)".
// Only those that the tables set on one line, when a page is known not to
// hold their heads and texts.
enum class WholeWords { NumbersAndHeads, OneLineNumbers };
QStringList notDrawnWhole(const QTextDocument& body, const PageRecorder& printed,
                          WholeWords which = WholeWords::NumbersAndHeads);
// What a reader finds wrong in the body's printed tables: the words above
// not drawn whole, texts on one line less than a quarter of a millimetre
// apart, values less than a blank apart, texts past the page's right edge.
QStringList unreadableTables(const QTextDocument& body, const PageRecorder& printed,
                             WholeWords which = WholeWords::NumbersAndHeads);
