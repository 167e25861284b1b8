// Files made to attack the readers of files from outside, one of each kind
// of attack: each of a few kilobytes to a few megabytes, made here. What
// they hold is a named class; a reader either refuses the file past the
// bounds or reads it within them.
#pragma once

#include <QByteArray>
#include <QString>

namespace Hostile {

enum Kind {
    // A workbook part that declares an internal entity of 4,000 characters
    // and refers to it a million times.
    WorkbookEntities = 1,
    // An entries file that does the same 150,000 times.
    EntriesEntities,
    // An entries file whose text would expand beyond 2^28 characters.
    TextBeyondNodeCount,
    // An entries file in EBCDIC (IBM037, as its declaration says) with one
    // element of 150,000 attributes.
    EntriesEncoding,
    // A workbook whose active sheet is written the same way, one cell of
    // 60,000 attributes.
    WorkbookEncoding,
    // A harmless entries file in UTF-32 with a quote in a comment before its
    // 300 entries.
    HarmlessUtf32,
    // An internal entity holding a start tag of 500 attributes.
    EntityTag,
    // A compressed entries file of 200 kilobytes inflating to one text of
    // 199 MiB.
    CompressedText,
    // A workbook whose content types, relationships, workbook and styles
    // parts each hold 990,000 elements.
    PackageFlood,
    // An xls workbook of 150,000 sheet records naming one sheet whose
    // records never end.
    RepeatedSheets,
    // An entries file whose attribute value begins with U+FEFF.
    ByteOrderMarkInValue,
};
constexpr int kinds = ByteOrderMarkInValue;

// The file's name suffix ("xml", "xqz", "xlsx", "xls") and content.
QString suffix(Kind kind);
QByteArray file(Kind kind);

// A compressed entries file (a 4-byte big-endian length, then a zlib stream)
// of head, count bytes of filler and tail, made without holding the
// inflated content; the length says stated bytes, or the true length when
// stated is negative.
QByteArray compressedEntries(const QByteArray& head, qint64 count, char filler, const QByteArray& tail,
                             qint64 stated = -1);

// An entries file of n entries of club "RV Adler", one athlete each ("Anna
// Berger" in the first), each with one exercise; extra goes before them.
QByteArray entries(int n, const QByteArray& extra = QByteArray());

} // namespace Hostile
