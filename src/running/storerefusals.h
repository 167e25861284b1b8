// The sheets the competition file refused, and what the user is told of
// them.
//
// Only what is in the file is acknowledged to a Chief: a sheet the file
// refused is not, its Chief goes on resending it and counts it failed when
// the file is still held after its resends, which is true. The office asks
// the Chief for it again once the file takes writes and whenever that Chief
// is linked again; until the sheet is in the file, unstored() names its
// start number. The sheets named are those the file refused whose copy is
// not the one the file was last known to hold (or to have decided about):
// what the file was known to hold is forgotten with any change of
// judgements that is not the receipt's own.
//
// Why the file refused is asked of the database (JorvDB::writeAccess).
// While another program holds the file, one notice says how many sheets
// wait and names them: it opens as soon as a sheet waits (a refused copy the
// file already holds waits for nothing), or after the box before it while
// sheets still wait, saying whether the file is still held; it follows as
// they are stored and closes once all are; once the user closed it, the hold
// raises no other.
// A file that may not be written (write-protected, in a folder that takes
// no journal, a password not entered, a set-up that failed) is told once,
// in a notice with its reason and what to do (opening it again only where
// nothing else lets it take writes), and its sheets are asked for again
// once it takes writes; the notice then says that the file takes writes
// again, and closes once the sheets are in the file. The status line of each
// sheet says when that is: once the file takes writes, or, where nothing
// but a new opening lets it take writes (WriteAccess::untilOpenedAgain),
// that the file must be opened again, promising no request. A sheet
// refused for another reason is asked for again, each time after a longer
// while, and that reason is told in a box of its own for the sheet's first
// refusal. The status line says when they all are in the file. GUI thread
// only.
#pragma once

#include "chiefsheet.h"
#include "core/jorvdb.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>

class ChiefSheetStore;
class ReceiptEngine;
class RorezarivIvezeDB;
struct UserPrompt;

class StoreRefusals
{
public:
    StoreRefusals(RorezarivIvezeDB* db, ReceiptEngine& engine, const ChiefSheetStore& store);

    // The start numbers of sheets a Chief sent that are not in the file
    // yet, in ascending order.
    QList<int> unstored() const;

    // The file refused the sheet: it is asked for again, and the user told.
    void refused(const ChiefSheet& sheet);
    // The file took what the sheet decided (stored, held, kept or found as
    // it is): the file holds that copy.
    void taken(const ChiefSheet& sheet);
    // The sheet was rejected: nothing of it is asked for again.
    void rejected(int startNr);
    // An answer put the office's decision about the copy into the file.
    void decidedOver(int startNr, const QByteArray& digest);
    // A change of judgements that is not the receipt's own: what the file
    // was known to hold may have changed.
    void forgetFile();

    // The link with the Chief of the area became ready: it was asked for
    // all its sheets, and is asked for each one still missing later.
    void chiefLinked(int area);
    // One step of the receipt's time while no other program holds the
    // file: the refused sheets asked for again. takesWrites: the file is
    // known to take writes again (looked at anew while sheets wait for it,
    // waitingForWrites()).
    void tick(bool takesWrites);
    // Sheets wait to be asked for again.
    bool waiting() const;
    // Sheets wait for the file to take writes (it may not be written).
    bool waitingForWrites() const;

private:
    // Watches what unstored() names over a change and tells the engine.
    class Watch;
    void tellUnstoredChanged(const QList<int>& before);
    // A box about the sheet the file refused, passed over once it is in the
    // file.
    void postSheetBox(int startNr, int area, const QString& text);
    // The notice about the sheets a busy file refused, posted when one
    // waits.
    void noticeIfWaiting();
    // The notice about a file that may not be written, first refused the
    // sheet of startNr from the Chief of area; text: what it is and what to
    // do.
    bool protectedNotice(int startNr, int area, const QString& text, UserPrompt& prompt);
    bool busyNotice(UserPrompt& prompt);

    // One record per start number.
    struct Record
    {
        int area = 0;   // of the Chief that sent the sheet last
        // The file refused the sheet; it is asked for again.
        bool refused = false;
        QByteArray refusedCopy;   // the digest of the refused copy
        int refusals = 0;    // in a row
        int waitTicks = 0;   // until it is asked for again
        // The file may not be written: not asked for before it takes writes.
        bool untilWritable = false;
    };

    RorezarivIvezeDB* const db;
    ReceiptEngine& engine;
    const ChiefSheetStore& store;
    QMap<int, Record> records;
    // Per start number the digest of the Chief's copy that the file was
    // last known to hold (or to have decided about).
    QHash<int, QByteArray> knownInFile;
    // A box told that the file may not be written; until it takes writes.
    bool protectedTold = false;
    // Another program holds the file, and the notice about it was shown in
    // this hold; until the file takes writes.
    bool heldByOther = false;
    bool noticeShown = false;
};
