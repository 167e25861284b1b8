// The page breaks of a table in a document laid out on pages, as the printer
// places them in the copy it prints. Tables start on a new page rather than
// in the last tenth of one or with fewer than three rows on it, with their
// heading; a longer table breaks at the start of a row, so that no row is
// cut across two pages unless it is taller than a page. The rows that head
// what follows them inside a table (rows without text that separate its
// parts, and the row right after them that shows text, as a part's title or
// its own head row) never end a page: they go to the next page with the row
// they head. Rows that show nothing at all and would start a page, below
// the head the table repeats there, are left out of the copy.
//
// Each break moves what follows it, so the walk that places them reads where
// the table's rows lie anew after each one. Laying a long table out anew
// costs as much as the whole table, and each time the layout also runs on
// into the tables after it. So the walk runs on a model of how the
// document's layout pages the table (PagedTable), which lays out only the
// rows the walk has reached, when the model puts every block where the
// layout does; its breaks are then set in one edit, and the layout they give
// is checked against the model once more. Where the model does not hold,
// the breaks are placed one at a time in the document itself, its layout
// read anew after each: the slow way, which is also the reference that the
// modelled placement must give.
#pragma once

#include <functional>

class QTextTable;

namespace TableBreaks {

// How the breaks of a table were placed.
enum class Placed {
    OnItsModel,     // on the model of the table's pages
    NotModelled,    // one at a time: the model does not follow the table
    NotAsModelled,  // one at a time: the layout did not put the table where
                    // the model did, or the breaks found on it were refused
};

// Places the page breaks of a table of a document with a page size: on the
// table's model where it holds. stand is asked, once the breaks found on
// the model are set, with whether the layout put the table where the model
// did; when it says no, those breaks are taken back and placed one at a
// time.
Placed place(QTextTable* table, const std::function<bool(bool laidOutAsModelled)>& stand);

// Places them one at a time in the document itself.
void placeOneAtATime(QTextTable* table);

} // namespace TableBreaks
