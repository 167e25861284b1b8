// What the office has decided about the score sheets its Chiefs send: the
// one home of every received sheet that is not simply in the file.
//
// A sheet is checked against the office's entry of its start number and,
// when its judgements differ from the stored ones, stored in one
// transaction: the judgements it replaces deleted, a changed exercise list
// and the new judgements written. The transaction takes the file's write
// lock first, so a file another program holds refuses the step as a whole,
// and no read of the checks fails for the lock: a busy file is never taken
// for a missing starter or a wrong Chief.
//
// Only what is in the file is acknowledged to the Chief. A sheet stored,
// identical to the stored one, rejected (with a warning) or held for the
// question below is acknowledged; a sheet the file refused is not: its
// Chief goes on resending it, and counts it failed when the file is still
// held after its resends, which is true. The office asks the Chief for it
// again once the file takes writes and whenever that Chief is linked again;
// until the sheet is in the file, unstored() names its start number. Why the
// file refused is asked of the database (JorvDB::writeAccess): the first
// refusal while another program holds the file tells the user so (see the
// notice below); a file that may not be written (write-protected, a password
// not entered, a set-up that failed) is told once, with its reason and what
// to do, and its sheets are asked for again as those refused for another
// reason, each after a longer while; the status line says when they all are
// in the file.
//
// Juries corrected by hand: a jury whose judgement in force (the model's
// JudgementsInForce) was entered by hand at the office, and which the
// Chief's copy holds otherwise or not at all, is asked about. The Chief's
// other juries are stored at once; the copy is held for the question in the
// competition file (HeldCopy, written in the same transaction, before the
// acknowledgement) and read back when the office starts again, which then
// asks again. Until the answer the hand correction stays in force. "Ja"
// replaces the hand corrections of the juries its box named by the Chief's
// judgements; "Nein" keeps them beside the Chief's other juries, and the
// answer stays with the copy: the same copy sent again (as every new link
// asks its Chief for all its sheets) is not asked about again, another one
// is. A newer copy takes the held one's place and its question's; a jury it
// changes that the open box does not name is asked about after the answer.
// When its turn comes, a question is checked against the file: a copy no
// longer held, or whose hand corrections are no longer in force, is no
// question. An answer the file refuses is kept until the file takes writes.
// A result stored by the answer goes to the displays at once, whatever the
// link of its Chief: the displays are stations of their own.
//
// While another program holds the file, one notice says how many sheets
// wait and names them; it follows as they are stored and closes once all
// are. The sheets named as not in the file are those the file refused
// whose copy is not the one the file was last known to hold.
//
// Boxes go through the engine's queue, one at a time, each titled with its
// start number and Chief. GUI thread only.
#pragma once

#include "core/jorvdb.h"
#include "core/usermessages.h"
#include "linkstate.h"
#include "model/heldcopy.h"
#include "model/starter_t.h"
#include "model/startergebnislist.h"
#include "model/wertung.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class PromptQueue;
class ReglementDB;
class RorezarivIvezeDB;

class SheetReceipt : public QObject
{
    Q_OBJECT

public:
    // A score sheet as its Chief sent it.
    struct Sheet
    {
        Starter_t starter;
        QList<Wertung_t> wertungen;
        int area = 0;   // of the Chief that sent it
    };

    // What the receipt needs of the network engine, which keeps the links,
    // the jury names, the displays and the boxes.
    class Engine
    {
    public:
        virtual ~Engine() = default;
        // The link with the Chief of area 1 to 3 (LinkIdle for any other).
        virtual LinkState chiefLink(int area) const = 0;
        // Announcer, scribe and chief judge of the jury at the area, written
        // into the judgement (blank for an area or jury without names).
        virtual void juryNames(int area, int jury, Wertung_t& judgement) const = 0;
        // Asks the Chief of the area for the sheet again.
        virtual void askAgain(int area, int startNr) = 0;
        // Tells the user in the status line.
        virtual void tellStatus(const QString& text) = 0;
        // A sheet from the Chief of the area was stored: the results list of
        // its discipline, read with it when that Chief's link is ready or
        // when an answer of the user stored it.
        virtual void tellStored(int wbId, int combinedId, int area, std::shared_ptr<StartErgebnisList> list) = 0;
        // The start numbers not in the file yet changed.
        virtual void tellUnstored(const QList<int>& startNumbers) = 0;
        // The queue of the running day's boxes.
        virtual PromptQueue& boxes() = 0;
    };

    SheetReceipt(RorezarivIvezeDB* db, ReglementDB* rules, Engine& engine, QObject* parent = nullptr);
    ~SheetReceipt() override;

    // Takes a sheet from a Chief. acknowledge is called once, when its
    // store step has ended and before anything is told about it: with true
    // when what the sheet decided is in the file, false when the file
    // refused it.
    void receive(const Sheet& sheet, const std::function<void(bool)>& acknowledge);

    // The office holds its address: the copies held for the question are
    // read back from the file (again until the file gives them) and asked
    // about again.
    void resume();
    // The link with the Chief of the area became ready: it was asked for
    // all its sheets, and is asked for each one still missing later.
    void chiefLinked(int area);

    // The start numbers of sheets a Chief sent that are not in the file
    // yet, in ascending order.
    QList<int> unstored() const;
    // A start number whose Chief's copy waits for its question or is
    // being asked about.
    bool holds(int startNr) const;
    // The sheet's store step is under way (the change the database
    // announces for its entry is the receipt's own).
    bool isStoring(int wbId) const { return wbId > 0 && wbId == storingWbId; }

    // Tests only: the receipt's time runs this many times faster.
    void setTimeScale(int divisor);

private:
    // What became of a sheet's store step.
    struct Step
    {
        // Kept: the answer "Nein" given to this copy holds; nothing asked.
        enum Outcome { Ignored, Rejected, Identical, Held, Kept, Refused, Stored };
        Outcome outcome = Ignored;
        QString warning;   // Rejected
        int wbId = 0;
        int combinedId = 0;
        bool othersStored = false;   // Held, Kept: the Chief's other juries were stored
        QList<int> asked;            // Held: the juries asked about
        std::shared_ptr<StartErgebnisList> displayList;
        Sheet copy;                  // the Chief's copy the step stored or held
    };
    // The checks and the store of the Chief's copy, in one transaction,
    // without a word. accepted: the juries whose hand correction an answer
    // "Ja" replaces (the copy is then the one the file holds for the
    // question; arrived is null).
    Step store(const Sheet* arrived, int startNr, const QList<int>& accepted = QList<int>());
    // What follows a step once the Chief has its answer.
    void tell(const Sheet& sheet, const Step& step);
    // The file refused the sheet.
    void refused(const Sheet& sheet);
    // The question about the copy held for the start number, queued.
    void ask(int startNr);
    // Builds the question when its turn comes: false when there is none.
    bool question(int startNr, UserPrompt& prompt);
    // The user's answer to the box that named these juries of this copy,
    // stored (or kept until the file takes it).
    void decide(int startNr, bool yes, const QList<int>& named, const HeldCopy& shown);
    // "Nein": the named juries' hand corrections stay, remembered with the
    // copy where it still holds what the box was about.
    bool keepCorrections(int startNr, const QList<int>& named, const HeldCopy& shown, HeldCopy& held, bool& found);
    // One step of the receipt's time: the file looked at while it is busy,
    // the answers and copies it refused stored, the missing sheets asked
    // for again.
    void tick();
    void wake();
    // The database found the file held by another program and has not seen
    // it free since (asked without a statement).
    bool fileHeld() const;
    // The file may be looked at now: not held by another program (asked of
    // the database without waiting).
    bool probe();
    // Sheets of the Chief of the area are taken: a configured area whose
    // link is not unusable.
    bool usableChief(int area) const;
    bool readHeld();
    void tellUnstoredChanged(const QList<int>& before);
    // The notice about the sheets a busy file refused.
    bool busyNotice(UserPrompt& prompt) const;
    // The database announced a change of judgements that is not the
    // receipt's own: what the file was known to hold may have changed.
    void judgementsChanged();

    // One record per start number.
    struct Record
    {
        int area = 0;   // of the Chief that sent the sheet last
        // A question about the held copy waits or is open; the juries the
        // file named last.
        bool question = false;
        QList<int> asked;
        // Its turn came while the file could not be looked at.
        bool postponed = false;
        // What the open box named: its juries and the copy it was built on.
        QList<int> named;
        HeldCopy shown;
        // An answer the file has not taken yet, to the box that named these
        // juries of this copy.
        int answer = 0;
        QList<int> answerNamed;
        HeldCopy answerShown;
        // The file refused the sheet; it is asked for again.
        bool refused = false;
        QByteArray refusedCopy;   // the digest of the refused copy
        int refusals = 0;    // in a row
        int waitTicks = 0;   // until it is asked for again
        bool isEmpty() const { return !question && !refused && answer == 0 && !postponed; }
    };

    RorezarivIvezeDB* const db;
    ReglementDB* const rules;
    Engine& engine;
    QMap<int, Record> records;
    // Per start number the digest of the Chief's copy that the file was
    // last known to hold (or to have decided about); forgotten with any
    // change of judgements that is not the receipt's own.
    QHash<int, QByteArray> knownInFile;
    QTimer ticker;
    int timeDivisor = 1;
    // What a box told last of the file: held by another program, or not to
    // be written; Writable once the file takes writes again.
    WriteAccess::State told = WriteAccess::Writable;
    // The held copies are still to be read back.
    bool resumePending = false;
    int storingWbId = 0;
};
