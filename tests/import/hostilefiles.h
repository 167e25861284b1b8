// Files made to attack the readers of files from outside, one of each kind
// of attack: each of a few kilobytes to a few megabytes, made here. What
// they hold is a named class; a reader either refuses the file past the
// bounds or reads it within them.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <functional>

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
    // An entries file whose document type declares one attribute list of
    // 50,000 default attributes.
    AttributeDefaults,
    // A registration file whose document type holds 200,000 attribute-list
    // declarations.
    AttributeLists,
    // A compressed entries file whose document type declares 1,100,000
    // external entities.
    ExternalEntities,
    // An entries file whose document type names only an external
    // identifier, a file beside it that is not to be read.
    ExternalDocumentType,
    // Compressed entries files of one node more than an entries file may
    // hold: comments (the plain reading), instructions (the stream
    // reading), one-character CDATA sections.
    Comments,
    Instructions,
    CDataSections,
    // A registration file of one node more than the bound, comments.
    RegistrationComments,
    // An entries file of elements holding a text each, one node more than
    // the bound with the texts.
    Texts,
    // A compressed entries file of six elements whose names are 30 MiB each.
    LongNames,
    // A compressed entries file of 64,000 distinct attribute names of 3,000
    // characters.
    LongAttributeNames,
    // A compressed entries file of 140,000 distinct element names of 240
    // characters: names that pass the bound of characters together.
    ManyNames,
    // An entries file with a character reference of 300 digits.
    LongReference,
    // A compressed entries file of elements of one name of 256 characters:
    // names written past the bound of characters.
    RepeatedNames,
    // An entries file of one reference more than a document may hold.
    References,
    // A compressed entries file of 250 nested elements that each declare
    // 256 namespace prefixes, then 700,000 empty elements (70,000 under the
    // sanitizers).
    NamespaceNest,
    // The same nest in a registration file.
    RegistrationNamespaceNest,
    // The same nest in the shared strings and the sheet of a workbook.
    WorkbookNamespaceNest,
    // A workbook whose parts write every element with the prefix "x" of the
    // spreadsheet namespace: the number 1 in A1, the shared string "Anna" in
    // B1.
    PrefixedWorkbook,
    // A workbook whose shared strings hold one element more than the markup
    // of shared strings may.
    SharedStringsElements,
    // A workbook whose shared strings hold elements of 256 attributes, past
    // the attributes that the markup of shared strings may have.
    SharedStringsAttributes,
    // A workbook whose sheet holds one element more than the sheets of a
    // workbook may.
    SheetElements,
    // A workbook whose workbook part holds a million comments, which its
    // reader walks and drops.
    WorkbookComments,
    // A UTF-16 entries file of 300 entries whose last club name holds an
    // unpaired surrogate.
    UnpairedSurrogate,
    // An entries file with a UTF-8 byte-order mark that declares ISO-8859-1
    // and is written in it.
    MarkAgainstDeclaration,
};
constexpr int kinds = MarkAgainstDeclaration;

// The file's name suffix ("xml", "xqz", "xlsx", "xls") and content.
QString suffix(Kind kind);
QByteArray file(Kind kind);
// Whether the file is a registration of the federation (else an entries
// file or a workbook, as its suffix tells).
bool isRegistration(Kind kind);
// The file in UTF-8 that a file of the kind holding what cannot be decoded
// is read as: a byte-order mark, its characters with the declaration's
// encoding blanked, and a byte that no UTF-8 holds in place of what cannot
// be decoded (for a declaration against the byte-order mark, of all after
// the declaration); empty for other kinds.
QByteArray damagedUtf8(Kind kind);

// A compressed entries file (a 4-byte big-endian length, then a zlib stream)
// of head, count bytes of filler and tail, made without holding the
// inflated content; the length says stated bytes, or the true length when
// stated is negative.
QByteArray compressedEntries(const QByteArray& head, qint64 count, char filler, const QByteArray& tail,
                             qint64 stated = -1);

// An entries file of n entries of club "RV Adler", one athlete each ("Anna
// Berger" in the first), each with one exercise; extra goes before them.
QByteArray entries(int n, const QByteArray& extra = QByteArray());
// A registration file of n entries of club "RV Adler" in the same way.
QByteArray registration(int n, const QByteArray& extra = QByteArray());
// The parts of a workbook of one sheet (A1 holds 1, the shared strings
// "x"), changed as given.
QByteArray workbook(const std::function<void(QMap<QString, QByteArray>&)>& change);
// depth elements "n" nested, each declaring prefixes "p0" ... of its own,
// around inner.
QByteArray namespaceNest(int depth, int prefixes, const QByteArray& inner);
// The part with every element named with the prefix "x" of the namespace
// its root declares as default.
QByteArray prefixed(const QByteArray& part);

// ---- files aimed at the look-ups of the readers and the import -----------------

// Constructs aimed at a data structure rather than at the grammar, each
// sized by a count n and made in two forms: aimed, and the control of the
// same size that nothing is aimed at. They guard the look-ups against the
// hashes that they once were and against what costs an ordered table most.
// Names aimed at a hash are made of blocks of two characters that hash
// alike, so that k blocks give 2^k names of one hash; the control's names
// are as many, as long, made of blocks that do not. Names aimed at an
// ordered table share a long prefix; the control's are as long, of random
// letters. A reader that costs what a file holds reads both alike.
//
// "club-names"        entries file of n entries, each of a club of its own,
//                     in the fewest nodes an entry is read of; the club
//                     names made to collide in a hash h * 31 + c of their
//                     keys folded to lower case, the club look-up's once
// "athlete-names"     entries file of n entries of one club, each of an
//                     athlete of its own of one last name, the first names
//                     colliding as the club names do
// "valid-entries"     entries file of n valid entries: imported into the
//                     fixture rules, every one is stored. The first half
//                     each of a club of its own, the names colliding as
//                     above; the second half of one club, each of an
//                     athlete of its own, the first names colliding.
// "registration-clubs" a registration of n entries, each of a club of its
//                     own, the names colliding as above
// "element-names"     entries file of n empty elements of names of their
//                     own made to share the low 20 bits of their FNV-1a
//                     hashes, the slots of the plain reading's table of
//                     names once (the control: names of the same length
//                     that do not)
// "element-names-stream" n empty elements of names of their own made to
//                     collide in a hash h * 31 + c of their characters as
//                     written, in an entries file with a document type (the
//                     stream reading)
// "logos"             entries file of n entries, each of a club of its own,
//                     and 5 n logos naming none of them (the control: no
//                     logos)
// "blank-sections"    compressed entries file of n blank CDATA sections in
//                     one element (the control: sections of one letter)
// "prefix-names"      entries file of n entries, each of a club of its own
//                     and of an athlete of its own, the club names and the
//                     first names sharing a prefix of 240 characters (near
//                     the bound of one name), and before them n empty
//                     elements of names of their own sharing a prefix of
//                     240 characters: every comparison in the ordered tables
//                     of names, clubs and athletes walks the prefix
QStringList aimedConstructs();
// "xml" or "xqz".
QString aimedSuffix(const QString& construct);
bool aimedIsRegistration(const QString& construct);
QByteArray aimed(const QString& construct, int n, bool control = false);

// ---- files imported with the similarity questions --------------------------------

// An entries file imported with the similarity questions of an interactive
// import (not quietly) into an entries file that holds clubs, and athletes
// of its first club, already: the shapes of files that once made the
// questions cost the product of file and database, each sized by n, stored
// (the records stored before; -1: as the shape says) and length (of names;
// 0: as the shape says), with what the import is to ask. The entries are
// valid for the fixture rules, each of one athlete (born 1990, with a valid
// UCI-ID). The names of the shapes:
//
// "empty-club-key"     n stored clubs; one entry of the club "1. 2. 0", a
//                      name without letters. No question: the club is new.
// "empty-athlete-keys" n stored athletes of "RV Adler"; one entry of that
//                      club's athlete "--" "..". No question: the athlete is
//                      new.
// "long-club-name"     the stored club "RV Adler"; one entry of a club of
//                      a name of n characters.
// "long-athlete-name"  the same; one entry of an athlete of "RV Adler" of a
//                      last name of n characters.
// "many-new-clubs"     n stored clubs of names of length (200) random
//                      letters; n entries each of a new club of such a
//                      name, every hundredth a stored club's name with
//                      " Nord" after it, which is asked about (answered No:
//                      a new club).
// "many-new-athletes"  n stored athletes of "RV Adler" of names of length
//                      (20) random letters; n entries of that club, each of
//                      a new athlete of such names, every hundredth a stored
//                      athlete's names with "in" after the last name, which
//                      is asked about (answered No: a new athlete).
// "shared-prefix"      n stored clubs as above; n entries each of a club of
//                      its own and of an athlete of its own, the club names
//                      sharing a prefix of length (240, near the bound of
//                      one name) before their numbers. No question.
// "shared-prefix-athletes" n stored athletes of "RV Adler" as above; n
//                      entries of that club each of an athlete of its own,
//                      the last names sharing such a prefix. No question.
// "group-clubs"        n stored clubs, each named by the 27 groups of
//                      three letters of a, b and c and a tail of letters
//                      of its own, length (60) letters in all; n entries
//                      each of a new club of 253 random letters of a, b
//                      and c, holding each of those groups. No question.
// "group-athletes"     n stored athletes of "RV Adler" of such first and
//                      last names; n entries of that club, each of a new
//                      athlete of 200 + 200 random letters of a, b and c.
//                      No question.
// "club-of-long-names" n stored athletes of "RV Adler" of names of length
//                      (256) + length random letters; n entries of that
//                      club, each of a new athlete of such names. No
//                      question.
struct QuestionCase
{
    QByteArray file;
    QStringList storedClubs;
    // First and last name of each athlete of the first stored club.
    QVector<QStringList> storedAthletes;
    // The clubs asked about, in order: the imported and the stored name.
    QVector<QStringList> clubQuestions;
    // The athletes asked about, in order: the imported first and last name,
    // then the stored ones.
    QVector<QStringList> athleteQuestions;
    // The clubs and athletes stored after the import; -1: the file is
    // refused, nothing is stored.
    int clubsAfter = 0;
    int athletesAfter = 0;
};
QStringList questionShapes();
QuestionCase questionCase(const QString& shape, int n, int stored = -1, int length = 0);
} // namespace Hostile
