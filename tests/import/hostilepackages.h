// Workbooks made as an attacker would make them for the readers of xlsx
// packages (zip files) and xls workbooks (BIFF8 records in a compound
// file): one construct of each format at a time, sized by one number, so
// that the same construct gives a small file that shows a fault, the
// largest file the bounds still accept, and one just past them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace HostilePackage {

// The pieces that produce() hands out one after another until it gives an
// empty one, deflated without holding them together: a zlib stream, or raw
// deflate data as a zip entry holds it.
QByteArray deflated(const std::function<QByteArray()>& produce, bool raw = false);

// The constructs, by name; what the size n counts is given with each.
//
// xlsx packages, a workbook of one sheet beside what the construct adds:
// "zip-entries"     n empty entries more
// "zip-count-lies"  the same, the end record saying there are none
// "zip64-entries"   the same in a zip64 file whose records tell the count
// "zip64-count"     a zip64 end record claiming 2^n entries
// "zip-names"       2,000 entries more with names of n characters
// "zip-extra"       n entries more, each with an extra field of 16,383
//                   empty blocks (64 KiB) in the central directory
// "zip-comments"    2,000 entries more, each with a comment of n bytes, and
//                   the archive comment
// "zip-local-extra" the sheet's local header with an extra field of n bytes
// "zip-methods"     the sheet stored (n = 0), deflated (8), or compressed
//                   by a method no reader knows (any other n)
// "zip-descriptor"  the sheet's sizes after its data, the local header's
//                   zero; n: 0 true, 1 the central directory's sizes lie
// "zip-sizes"       the sheet's sizes lying: zip64 sizes of 2^n bytes
// "zip-ratio"       the sheet inflating to n MiB of rows without cells
// "zip-ratio-blanks" the sheet inflating to n MiB of blanks, a row at each
//                   MiB
// "zip-overlap"     n sheets, all entries of one deflated stream of 99 MiB
//                   of blanks
// "zip-sheets"      n sheets, each of its own relationship to one part
// "zip-relationships" n relationships of another kind before the ones that
//                   count, in the package's and in the workbook's
// "zip-styles"      styles of n cell formats
// "zip-office-styles" n cell formats, n formats of cell styles and n cell
//                   styles, as a spreadsheet program writes them
// "zip-duplicates"  the sheet a second time, its name in capitals when n is
//                   1, with other cells
//
// What the xlsx reader builds of a workbook, at its worst and as a
// spreadsheet program writes it:
// "zip-format-code" one custom number format of a code of n characters,
//                   used by 990,000 cell formats
// "zip-number-formats" n cell formats, of 200 custom number formats as a
//                   spreadsheet program writes them
// "zip-claimed-rows" n sheets of one cell each, every sheet claiming the
//                   rows 1 to 1,048,576 through its dimension
// "zip-sheet-parts" n sheets of one cell each, every sheet of its own part
//                   and its dimension that one cell
// "zip-shared-strings" n shared strings of 16 characters, every other one
//                   written to keep its blanks, and one cell
// "zip-shown-text"  one shared string of 16 Mi characters (after a short
//                   one) shown by n cells
// "zip-cup-titles"  n cells of texts of their own, every other row: the
//                   titles of a cup series workbook
// "zip-cup-rows"    tables of a title and rows of a name each, a million
//                   rows to a sheet, n rows in all: the tables of a cup series
//                   workbook
// "zip-cup-tables"  tables of a title and 10,000 rows of a name each (the
//                   most rows of a cup table), an empty row between them, n
//                   rows of names in all, in one sheet
//
// xls workbooks of one sheet:
// "cfb-fat"         a file of n MiB whose header counts every sector as a
//                   FAT sector, through a DIFAT sector that names itself
// "cfb-directory"   a directory of n entries
// "cfb-ministream"  a file of n MiB that is all mini stream and mini FAT
// "cfb-stream"      a file of n MiB, its Workbook stream filled with
//                   records no reader reads
// "cfb-sectors"     sectors of 2^n bytes: 512 (9) and 4096 (12) are read
// "biff-continue"   a file of n MiB, a FORMAT record (of a code of the most
//                   characters a workbook may have) and CONTINUE records
// "biff-sst"        a shared string table of n strings of 16 characters in
//                   its CONTINUE records
// "biff-formats"    FORMAT records of n MiB of format codes, each of the
//                   most characters a workbook may have
// "biff-formatted"  n number cells in rows of 100, of a cell format whose
//                   number format has a code of the most characters a
//                   workbook may have
// "biff-sheets"     n sheets of one cell each
// "biff-cells"      n number cells in one sheet
// "biff-blanks"     A1 and n blank cells in every other column after it,
//                   row after row: n runs of blank cells
// "biff-format-code" one custom number format of a code of n characters,
//                   used by a cell
// "biff-claimed-rows" n sheets of one cell each, every sheet claiming 65,536
//                   rows through its DIMENSIONS record
// "biff-shown-text" one shared string of 60,000 characters (after a short
//                   one) shown by n cells
//
// What the xls reader makes of records, at a cost of each record:
// "cfb-mini-cutoff" a file of n MiB whose header gives a cutoff of the mini
//                   stream of 0xFFFFFFFF, its Workbook stream all in mini
//                   sectors, chained in shuffled order
// "biff-xf-formats" 65,536 FORMAT records, then n XF records
// "biff-empty-formats" n FORMAT records of empty codes, of the ids 0, 1, 2 ...
//                   and again from 0 after 65,535
// "biff-sst-split"  a shared string table of n characters in strings of 16,
//                   a CONTINUE record at every character
// "biff-empty-continues" a FORMAT record followed by n empty CONTINUE
//                   records
// "biff-held"       a file of n MiB: shared strings of the most characters a
//                   workbook holds, then filler records
QStringList constructs();
// "xlsx" or "xls".
QString suffix(const QString& construct);
QByteArray make(const QString& construct, qint64 n);
// A workbook of about the size of the xls construct's file at n, that
// holds the construct's characters in the usual way (the shared strings of
// "biff-sst-split" whole in records of 8,224 bytes) and otherwise records
// no reader reads: what reading a file of that size costs.
QByteArray sameSizeControl(const QString& construct, qint64 n);

// "zip-format-code" of that many cell formats.
QByteArray formatCodeWorkbook(qint64 n, qint64 cellFormats);

// The largest n the bounds accept and the least they refuse, at the sizes
// of the benchmark; -1 when there is none.
qint64 largestAccepted(const QString& construct);
qint64 leastRefused(const QString& construct);

// ---- workbooks aimed at the look-ups of the xlsx reader -------------------------

// Constructs aimed at a table of the reader rather than at a bound, each
// sized by a count n and made in two forms, as Hostile::aimed() makes its
// own: aimed, and the control of the same size that nothing is aimed at.
// Texts aimed at a hash are strings of one length whose qHash() is the same
// under every seed where qHash() of a string is the CRC-32C of its
// characters (processors with SSE4.2): blocks of eight characters whose
// difference is a CRC null pattern. The control's texts are as many and as
// long, of random characters of the same alphabet. A reader that costs what
// a file holds reads both alike.
//
// "zip-format-codes"   a workbook of one sheet (A1 holds 1) whose styles
//                      declare n custom number formats of codes of their
//                      own, the codes colliding
// "zip-relationship-ids" a workbook of one sheet (A1 holds 1) whose
//                      workbook has n relationships of another kind before
//                      the one to its sheet, the Ids colliding
QStringList aimedConstructs();
QByteArray aimed(const QString& construct, int n, bool control = false);
// n texts of one length for the constructs: colliding, or the control's.
QStringList aimedTexts(int n, bool control);

} // namespace HostilePackage
