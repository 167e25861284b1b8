// The widths of a body's table columns fitted to the page it is printed on.
//
// The office's tables give their columns widths in percent of the page and
// set their values (points, places, ranks, codes) on one line, which no
// column may break; a value a creator writes without marking it so (a
// number with at most a short unit or currency behind it, an amount, a
// blank to be filled in by hand) is taken as one all the same. On a narrow
// page the values of a column may need more
// than its percent, or a word more than its column: the toolkit then gives
// every column its percent or what it needs at the least, in column order,
// each as much as the later columns' least leaves, and where the columns'
// widest words together are wider than the page it lets every word of the
// table end a line anywhere, heads and names alike. Here such a table gets
// widths that hold every value on its line and every word of its heads (the
// rows it repeats on every page, and the rows at its top set all in bold),
// each value and head a blank's width apart from the one beside it, that
// give a column of values no more than that, and that share what is left
// among the columns of text: each wants its share of the width and its
// widest word. Where the widest words of the columns together are wider
// than the page, the table's text is first set smaller, as little as makes
// every word whole, and where not even the smallest type allowed does, to
// that type: a word is broken only where no width holds it in the smallest
// type. Where the page then holds every column's widest word, each column
// gets what it must have and the same part of what it wants beyond that.
// Where it does not, what is left goes to the columns of text that lack
// their widest word, the same to each but no more than one lacks: those that
// lack little get it whole, and the words no column then holds get places
// inside them where a line may end, so that a line ends at a blank or a
// hyphen first and inside only such a word. A text over several columns (a
// name over two) wants its widest word in them together, and a column
// without values of its own under it is a column of text.
//
// A table is set readably on a page when the page holds, in the smallest
// type allowed at the least, its values on their lines, its heads' words
// whole and a few letters of each column of text on a line; a table the
// page does not hold so would lose columns at the page's edge or stand
// letter by letter, and the printer asks before it prints one.
//
// Only tables of the body's own flow are fitted, and only those whose
// columns have widths in percent or none and want more than the page
// holds; every such table is checked, whatever its creator marks. A line
// break in a cell ends a word there.
#pragma once

class QTextDocument;
class QTextTable;

namespace TableColumns {

// The rows that head a table: those it repeats on every page, and the rows
// at its top whose text is all bold, as a table sets column heads it does
// not repeat.
int headRows(const QTextTable* table);

// Marks the document's tables as tables whose rows keep on a page narrower
// than the reference (A4) the lines they take there: a table of long texts
// beside a few values, whose rows would otherwise grow taller with every
// smaller paper. Such a table is always fitted, its columns shared by what
// their cells hold, and on a narrower page its text is set smaller, as
// little as makes its rows take no more lines than at the reference width
// and no smaller than the smallest type allowed.
void keepRowLines(QTextDocument* document);

// Fits the tables of the document, to be laid out at that page width, by
// their column width constraints; best before the page size is set, which
// lays the document out. It may set the text of a table smaller, down to
// the smallest size allowed (in the document's points; a text smaller than
// that already keeps its size), and put zero-width spaces into words no
// column holds. The reference width is the page's width on A4 (0: none),
// for the tables that keep their rows' lines. False when a table is not
// set readably.
bool fitToPage(QTextDocument* document, double pageWidth, double smallestPoints, double referenceWidth = 0);

// The whole document's text set smaller by the factor, no smaller than the
// smallest size allowed, its pictures by the factor too (a page header on a
// small paper). False when nothing of it could be set smaller.
bool setTypeSmaller(QTextDocument* document, double factor, double smallestPoints);

// Whether every table of the document can be set readably at that page
// width, in type no smaller than the smallest size allowed; the document
// stays as it is.
bool readableOnPage(const QTextDocument* document, double pageWidth, double smallestPoints);

} // namespace TableColumns
