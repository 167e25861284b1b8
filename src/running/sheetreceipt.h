// What the office does with the score sheets its Chiefs send: the one home
// of every received sheet that is not simply in the file. Its jobs are units
// of their own:
// - ChiefSheetStore stores a Chief's sheet, checked against the office's
//   entry, in one transaction;
// - CorrectionQuestions asks whether a Chief's copy replaces judgements the
//   office decided, and hands the answers back to be stored;
// - StoreRefusals keeps the sheets the file refused, asks their Chiefs for
//   them again and tells the user why, with the notice while another
//   program holds the file;
// - ChiefCopyOrder says whether a copy is older than the one the office
//   took: such a copy is dropped before anything else, unacknowledged.
// The receipt hands every other sheet to the store, acknowledges it to its
// Chief as the store step says (only what is in the file is acknowledged: a
// sheet stored, identical to the stored one, rejected with a warning, or
// held for a question; a sheet the file refused is not), and then tells the
// units and the engine what became of it. While another program is known to
// hold the file, a sheet is not tried (nor are its settings read) until the
// file takes writes again, which the receipt's time, and each sheet as it
// arrives, looks at without waiting. The receipt's time also looks again,
// without waiting, whether a file that may not be written takes writes
// while sheets it refused wait for that: a folder or file given write
// permission again while the office runs needs no new opening of the file,
// also where the folder took no write when the file was opened (a file
// opened for reading only takes none until it is opened again).
//
// Boxes go through the engine's queue, one at a time, each titled with its
// start number and Chief. GUI thread only.
#pragma once

#include "chiefcopyorder.h"
#include "chiefsheetstore.h"
#include "correctionquestions.h"
#include "receiptengine.h"
#include "storerefusals.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

class ReglementDB;
class RorezarivIvezeDB;

class SheetReceipt : public QObject, private CorrectionQuestions::Receipt
{
    Q_OBJECT

public:
    using Sheet = ChiefSheet;
    using Engine = ReceiptEngine;

    SheetReceipt(RorezarivIvezeDB* db, ReglementDB* rules, Engine& engine, QObject* parent = nullptr);
    ~SheetReceipt() override;

    // Takes a sheet from a Chief. acknowledge is called once, when its
    // store step has ended and before anything is told about it: with true
    // when what the sheet decided is in the file, false when the file
    // refused it.
    void receive(const Sheet& sheet, const std::function<void(bool)>& acknowledge);

    // The office holds its address: the copies held for the question are
    // read back from the file and asked about again.
    void resume();
    // The link with the Chief of the area became ready: it was asked for
    // all its sheets, and is asked for each one still missing later.
    void chiefLinked(int area);

    // The start numbers of sheets a Chief sent that are not in the file
    // yet, in ascending order.
    QList<int> unstored() const { return refusals.unstored(); }
    // The sheet's store step is under way (the change the database
    // announces for its entry is the receipt's own).
    bool isStoring(int wbId) const { return store.isStoring(wbId); }

    // Tests only: the receipt's time runs this many times faster.
    void setTimeScale(int divisor);

private:
    // What follows a store step once the Chief has its answer.
    void tell(const Sheet& sheet, const ChiefSheetStore::Step& step);
    // One step of the receipt's time: the file looked at while it is busy,
    // the answers and copies it refused stored, the missing sheets asked
    // for again.
    void tick();
    // The database found the file held by another program and has not seen
    // it free since (asked without a statement).
    bool fileHeld() const;
    // The database announced a change of judgements.
    void judgementsChanged();

    // What the questions need of the receipt.
    bool fileFree() override;
    // The file looked at without waiting; while another program holds it
    // work waits for the receipt's time.
    WriteAccess lookAtFile();
    // The answer stored ("Ja" as any sheet, "Nein" keeping the decisions),
    // and what became of it told to the questions.
    void answered(const CorrectionQuestions::Answer& answer) override;
    void wake() override;

    RorezarivIvezeDB* const db;
    Engine& engine;
    ChiefSheetStore store;
    ChiefCopyOrder order;
    StoreRefusals refusals;
    CorrectionQuestions questions;
    // "receiptTicker": the receipt's time, running while work waits for it.
    QTimer ticker{this};
    int timeDivisor = 1;
};
