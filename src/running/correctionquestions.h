// The questions about the office's corrections: whether a Chief's copy of a
// score sheet replaces judgements the office decided.
//
// The office decided a jury's judgement when its hand scoring stored it
// (whatever its form and state) or an answer "Nein" kept it
// (JudgementsInForce::decidedAtOffice). A Chief's copy that would change one
// of those judgements (value or state) is asked about, the box naming those
// juries. Two things hold a decision without a question: the copy held for
// the sheet in the competition file (HeldCopy), which, once no question
// about it is left, is the Chief's copy the decisions were taken over (the
// hand scoring keeps it when it stores over a Chief's judgements; each copy
// stored or held replaces it), and the
// juries an answer "Nein" kept against that copy (HeldCopy::kept). A copy
// identical to the held one changes no decision and asks nothing; a copy
// that holds for a jury what an answer "Nein" was given to leaves that jury
// unasked. "Ja" replaces the named juries' judgements by the Chief's;
// "Nein" keeps them all, and the answer stays with the copy: the same copy
// sent again (as every new link asks its Chief for all its sheets) is not
// asked about again. Juries the office did not decide are the Chief's: its
// newer copies replace them unasked.
//
// The copy is held for the question in the competition file before the
// Chief has its acknowledgement, and read back when the office starts again
// (resume()), which then asks again. Until the answer the decisions stay in
// force. A newer copy takes the held one's place and its question's; a jury
// it changes that the open box does not name is asked about after the
// answer. When its turn comes, a question is checked against the file: a
// copy no longer held, or whose decisions are no longer in force, is no
// question. While another program holds the file a question whose turn has
// come keeps its place in the queue of boxes until the file can be looked at
// (the boxes behind it wait; a notice does not). An answer the file refuses
// is kept until the file takes writes. A result stored by the answer goes to
// the displays at once, whatever the link of its Chief: the displays are
// stations of their own.
//
// Each box is titled with its start number and Chief. GUI thread only.
#pragma once

#include "chiefsheetstore.h"
#include "model/heldcopy.h"

#include <QList>
#include <QMap>

class JudgementsInForce;
class ReceiptEngine;
class RorezarivIvezeDB;
struct UserPrompt;

class CorrectionQuestions
{
public:
    // What a copy means for the juries the office decided.
    struct Verdict
    {
        // Asked about: the decided juries the copy would change.
        QList<int> named;
        // Decided juries the copy would change whose decisions an answer
        // "Nein" kept against what the copy holds for them.
        QList<int> kept;
        // Every decided jury the copy would change: its judgement stays (at
        // least until an answer), ascending.
        QList<int> staying;
    };
    // held: the copy held for the sheet (null without); accepted: juries an
    // answer "Ja" accepted the copy for, which are no question.
    static Verdict verdictOn(const QList<Wertung_t>& copy, const JudgementsInForce& inForce, const HeldCopy* held,
                             const QList<int>& accepted = QList<int>());

    // What the questions need of the receipt.
    class Receipt
    {
    public:
        virtual ~Receipt() = default;
        // The file may be looked at now, asked without waiting.
        virtual bool fileFree() = 0;
        // An answer "Ja" accepted the held copy for the juries: stored and
        // told as any sheet.
        virtual ChiefSheetStore::Step acceptCopy(int startNr, const QList<int>& juries) = 0;
        // An answer "Nein" is in the file: the file holds the office's
        // decision about this copy.
        virtual void decidedOver(int startNr, const HeldCopy& copy) = 0;
        // Work waits for the receipt's time.
        virtual void wake() = 0;
    };

    CorrectionQuestions(RorezarivIvezeDB* db, ReceiptEngine& engine, Receipt& receipt);

    // The copy of the start number was held for the question about these
    // juries.
    void held(int startNr, int area, const QList<int>& asked);
    // The start number's copy was stored, or found as the file holds it: no
    // question is left.
    void settled(int startNr);
    // The office holds its address: the copies held for the question are
    // read back from the file (again until the file gives them) and asked
    // about again.
    void resume();
    // One step of the receipt's time, the file free: answers the file
    // refused stored, held copies read back, a question whose turn came
    // while the file was held asked.
    void tick();
    // Answers, the copies held or a question wait for the file.
    bool waiting() const;

private:
    // The question about the copy held for the start number, queued.
    void ask(int startNr);
    // Builds the question when its turn comes: false when there is none.
    bool question(int startNr, UserPrompt& prompt);
    // The user's answer to the box that named these juries of this copy,
    // stored (or kept until the file takes it).
    void decide(int startNr, bool yes, const QList<int>& named, const HeldCopy& shown);
    // "Nein": the named juries' decisions stay, remembered with the copy
    // where it still holds what the box was about.
    bool keepCorrections(int startNr, const QList<int>& named, const HeldCopy& shown, HeldCopy& held, bool& found);
    bool readHeld();

    // One record per start number.
    struct Record
    {
        int area = 0;   // of the Chief whose copy is held
        // A question about the held copy waits or is open.
        bool question = false;
        // What the open box named: its juries and the copy it was built on.
        QList<int> named;
        HeldCopy shown;
        // An answer the file has not taken yet, to the box that named these
        // juries of this copy.
        int answer = 0;
        QList<int> answerNamed;
        HeldCopy answerShown;
        bool isEmpty() const { return !question && answer == 0; }
    };

    RorezarivIvezeDB* const db;
    ReceiptEngine& engine;
    Receipt& receipt;
    QMap<int, Record> records;
    // The held copies are still to be read back.
    bool resumePending = false;
    // A question's turn came while the file was held: it keeps its place.
    bool turnWaits = false;
};
