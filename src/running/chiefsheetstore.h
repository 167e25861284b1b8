// Stores a Chief's score sheet: the one step of the receipt that writes a
// Chief's copy into the competition file.
//
// A sheet is checked against the office's entry of its start number (a
// usable Chief of a configured area, a sheet of that number, the same
// starter, exercise codes that pass the sheet's checks) and, when its
// judgements differ from the stored ones, stored in one transaction: the
// judgements it replaces deleted, a changed exercise list and the new
// judgements written, each stamped with the competition, the time of
// arrival and the names of its jury at the start number's area. The
// transaction takes the file's write lock first, so a file another program
// holds refuses the step as a whole, and no read of the checks fails for
// the lock: a busy file is never taken for a missing starter or a wrong
// Chief.
//
// What an older version of the office decided is taken over first, in the
// same transaction (RorezarivIvezeDB::takeOverOlderDecisions()), so that it
// counts as this version's decision. Juries the office decided stay its
// decisions, as OfficeDecisions' verdict on the copy says (written again as
// the office's decisions, new rows in the same transaction, when the
// Chief's other juries are stored beside them); those the copy would change
// are asked about, the copy held for the question in the competition file
// (HeldCopy). The Chief's other juries are stored at once, unasked.
//
// A file that may not be written refuses every step, and the copy it holds
// as it is too: such a copy (its entry, its judgements in force, no question
// held about it, nothing the store would write) counts as identical, read
// without a write lock, so that it is acknowledged and waits for nothing.
//
// The step says nothing to anyone: what follows it is the receipt's. GUI
// thread only.
#pragma once

#include "chiefsheet.h"
#include "model/startergebnislist.h"

#include <QList>
#include <QString>

#include <memory>

class ReceiptEngine;
class ReglementDB;
class RorezarivIvezeDB;

class ChiefSheetStore
{
public:
    // What became of a sheet's store step.
    struct Step
    {
        // Kept: the copy changes no decided jury; nothing asked.
        enum Outcome { Ignored, Rejected, Identical, Held, Kept, Refused, Stored };
        Outcome outcome = Ignored;
        QString warning;   // Rejected
        int wbId = 0;
        int combinedId = 0;
        bool othersStored = false;   // Held, Kept: the Chief's other juries were stored
        QList<int> asked;            // Held: the juries asked about
        std::shared_ptr<StartErgebnisList> displayList;
        ChiefSheet copy;             // the Chief's copy the step stored or held

        // What the step decided is in the file.
        bool inFile() const { return outcome != Refused; }
    };

    ChiefSheetStore(RorezarivIvezeDB* db, ReglementDB* rules, const ReceiptEngine& engine);

    // Sheets of the Chief of the area are taken (usable): a configured area
    // whose link is not unusable. False when the file would not give the
    // area count (read inside the caller's transaction).
    bool readUsableChief(int area, bool& usable) const;

    // The checks and the store of the Chief's copy that arrived, in one
    // transaction.
    Step store(const ChiefSheet& arrived);
    // The same for the copy held for the question about the start number,
    // whose answer "Ja" accepted it for these juries (Ignored when no
    // question about it is held any more).
    Step accept(int startNr, const QList<int>& accepted);
    // The answer "Nein" to the box that named these juries of the copy
    // shown: each still asked about in the copy held, with what the box
    // showed, stays the office's decision, standing against the copy's
    // judgement of it; the question stays about the juries left (asked).
    // Kept, with the copy held, or Ignored when no question about it is
    // held any more, in one transaction.
    Step decline(int startNr, const QList<int>& named, const HeldCopy& shown);

    // The sheet's store step is under way (the change the database
    // announces for its entry is the receipt's own).
    bool isStoring(int wbId) const { return wbId > 0 && wbId == storingWbId; }
    bool isStoring() const { return storingWbId != 0; }

private:
    Step run(const ChiefSheet* arrived, int startNr, const QList<int>& accepted);
    // The file holds the copy as it is, its entry and the judgements in
    // force, with nothing of it to write; read without a write lock.
    bool holdsAsItIs(const ChiefSheet& copy);

    RorezarivIvezeDB* const db;
    ReglementDB* const rules;
    const ReceiptEngine& engine;
    int storingWbId = 0;
};
