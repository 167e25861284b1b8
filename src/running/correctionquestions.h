// The questions about the office's corrections: whether a Chief's copy of a
// score sheet replaces judgements the office decided.
//
// Which juries the office decided, and which of them a copy would change,
// OfficeDecisions says. A copy that would change one is held for the
// question in the competition file (HeldCopy) before the Chief has its
// acknowledgement, the box naming those juries, and read back when the
// office starts again (resume()), which then asks again. Until the answer
// the decisions stay in force. A newer copy takes the held one's place and
// its question's; a jury it changes that the open box does not name is
// asked about after the answer; while its box stands in sight, the box is
// told the newer copy in place instead (what it names then, and that it
// asks about a newer copy), or, where the newer copy leaves no question,
// that the question has settled (closing it answers nothing). A question
// asked again about another copy than the one answered says that it is
// about a newer copy. When its turn comes, a question is checked
// against the file: a copy no longer held, or whose decisions it would no
// longer change, is no question. While another program holds the file a
// question whose turn has come keeps its place in the queue of boxes until
// the file can be looked at (the boxes behind it wait; a notice does not).
//
// The answer goes back to the receipt (Receipt::answered()), which stores
// it: "Ja" replaces the named juries' judgements by the Chief's, "Nein"
// keeps them all, each standing against the copy's judgement from then on,
// so that the same copy sent again (as every new link asks its Chief for
// all its sheets) is not asked about again. An answer the file refuses is
// kept here (answerWaits()) and handed back once the file is free. A result
// stored by the answer goes to the displays at once, whatever the link of
// its Chief: the displays are stations of their own.
//
// Each box is titled with its start number and Chief. GUI thread only.
#pragma once

#include "model/heldcopy.h"

#include <QList>
#include <QMap>

class ReceiptEngine;
class RorezarivIvezeDB;
struct WriteAccess;
struct UserAnswer;
struct UserPrompt;

class CorrectionQuestions
{
public:
    // The user's answer to the box that named these juries of this copy.
    struct Answer
    {
        int startNr = 0;
        bool yes = false;
        QList<int> named;
        HeldCopy shown;
    };

    // What the questions need of the receipt.
    class Receipt
    {
    public:
        virtual ~Receipt() = default;
        // The file may be looked at now, asked without waiting.
        virtual bool fileFree() = 0;
        // An answer to store; what became of the question is told back
        // (held(), settled(), answerWaits()).
        virtual void answered(const Answer& answer) = 0;
        // Work waits for the receipt's time.
        virtual void wake() = 0;
    };

    CorrectionQuestions(RorezarivIvezeDB* db, ReceiptEngine& engine, Receipt& receipt);

    // The copy of the start number was held for the question (the juries
    // it names are read from the file when its turn comes).
    void held(int startNr);
    // The start number's copy was stored, or found as the file holds it, or
    // its question answered: no question is left.
    void settled(int startNr);
    // The file refused to store the answer, or a look at it found it held
    // before any write (looked: what that look found): the answer is kept,
    // and handed back once the file is free.
    void answerWaits(const Answer& answer, const WriteAccess* looked = nullptr);
    // The office holds its address: the copies held for the question are
    // read back from the file (again until the file gives them) and asked
    // about again.
    void resume();
    // One step of the receipt's time, the file free: answers the file
    // refused handed back, held copies read back, a question whose turn
    // came while the file was held asked.
    void tick();
    // Answers, the copies held or a question wait for the file.
    bool waiting() const;

private:
    // The question about the copy held for the start number, queued.
    void ask(int startNr);
    // Builds the question when its turn comes: false when there is none.
    bool question(int startNr, UserPrompt& prompt);
    // The box that stood for the question says that it has settled.
    static void settledBox(int startNr, int area, UserPrompt& prompt);
    // The user answered the box of the start number (or closed the box
    // that said its question had settled).
    void boxAnswered(int startNr, const UserAnswer& answer);
    // The user's answer to the box of the start number, with what the box
    // named, handed back to the receipt to store.
    Answer decide(int startNr, const UserAnswer& answer);
    bool readHeld();

    // One record per start number.
    struct Record
    {
        // A question about the held copy waits or is open.
        bool question = false;
        // What the open box named: its juries and the copy it was built on.
        QList<int> named;
        HeldCopy shown;
        // Its box stands in sight (built, not answered yet).
        bool inSight = false;
        // An answer the file has not taken yet.
        bool answerKept = false;
        Answer answer;
        bool isEmpty() const { return !question && !answerKept && !inSight; }
    };

    RorezarivIvezeDB* const db;
    ReceiptEngine& engine;
    Receipt& receipt;
    QMap<int, Record> records;
    // The copy each start number's box last asked about (HeldCopy::bytes()).
    QMap<int, QByteArray> askedCopies;
    // The held copies are still to be read back.
    bool resumePending = false;
    // A question's turn came while the file was held: it keeps its place.
    bool turnWaits = false;
};
