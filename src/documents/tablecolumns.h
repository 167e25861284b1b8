// The widths of a body's table columns fitted to the page it is printed on.
//
// The office's tables give their columns widths in percent of the page and
// set their values (points, places, ranks, codes) and column heads on one
// line, which no column may break. On a narrow page the values of a column
// may need more than its percent, or a word more than its column: the
// toolkit then gives every column its percent or what it needs at the
// least, in column order, each as much as the later columns' least leaves,
// so that the first columns of names keep their share and a later one has
// a letter's width left. Here such a table gets widths that hold every
// value on its line and the words of its heads (as far as the page holds
// them), give a column of values no more than that, and share what is left
// among the columns of text: each wants its share of the width and its
// widest word, and each gets the same part of what it wants beyond what it
// must have (a letter, or its widest word when the page holds every
// column's). A text over several columns (a name over two) wants its widest
// word in them together, and a column without values of its own under it
// is a column of text.
//
// Only tables of the body's own flow are fitted, and only those whose
// columns have widths in percent or none, that set values on one line, and
// whose columns want more than the page holds and need no more than it.
#pragma once

class QTextDocument;

namespace TableColumns {

// Fits the tables of the document, to be laid out at that page width, by
// their column width constraints; best before the page size is set, which
// lays the document out.
void fitToPage(QTextDocument* document, double pageWidth);

} // namespace TableColumns
