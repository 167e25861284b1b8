#include "correctionquestions.h"

#include "duvuvnetengine.h"
#include "frame/promptqueue.h"
#include "model/officedecisions.h"
#include "model/rorezarivivezedb.h"
#include "receiptengine.h"

#include <QMessageBox>

namespace {

QString questionKey(int startNr)
{
    return QStringLiteral("question %1").arg(startNr);
}

}   // namespace

CorrectionQuestions::CorrectionQuestions(RorezarivIvezeDB* db, ReceiptEngine& engine, Receipt& receipt)
    : db(db), engine(engine), receipt(receipt)
{
}

void CorrectionQuestions::held(int startNr)
{
    Record& record = records[startNr];
    record.question = true;
    ask(startNr);
}

void CorrectionQuestions::settled(int startNr)
{
    const auto found = records.find(startNr);
    if (found == records.end())
        return;
    found->question = false;
    // The box that stands for it says so, in place; the record goes once
    // the user closed it.
    const QString key = questionKey(startNr);
    if (found->inSight && engine.boxes().isOpen(key)) {
        engine.boxes().retell(key);
        return;
    }
    if (found->isEmpty())
        records.erase(found);
}

bool CorrectionQuestions::waiting() const
{
    if (resumePending || turnWaits)
        return true;
    for (const Record& record : records) {
        if (record.answerKept)
            return true;
    }
    return false;
}

void CorrectionQuestions::ask(int startNr)
{
    const QString key = questionKey(startNr);
    // A question that waits takes the latest copy when its turn comes; one
    // that is open is followed by another when the copy asks for it.
    if (engine.boxes().holds(key) && !engine.boxes().isOpen(key))
        return;
    engine.boxes().post(
        [this, startNr](UserPrompt& prompt) { return question(startNr, prompt); },
        [this, startNr](const UserAnswer& answer) { boxAnswered(startNr, answer); },
        key,
        // Checked against the file when its turn comes, never waiting for
        // another program on the window's thread: while the file is held
        // the question keeps its place.
        [this] {
            if (receipt.fileFree())
                return true;
            turnWaits = true;
            receipt.wake();
            return false;
        });
}

bool CorrectionQuestions::question(int startNr, UserPrompt& prompt)
{
    const auto found = records.find(startNr);
    if (found == records.end())
        return false;
    // Built anew for the box that stands for it: the box stays, saying what
    // holds now.
    const bool inSight = found->inSight && engine.boxes().isOpen(questionKey(startNr));
    if (!found->question) {
        if (inSight)
            settledBox(startNr, found->shown.area, prompt);
        return inSight;
    }
    HeldCopy held;
    bool heldFound = false;
    int wbId = 0;
    OfficeDecisions decisions;
    if (!db || !db->findHeldCopy(startNr, held, heldFound) || !db->findWbIdByStartNr(startNr, wbId)
        || (heldFound && wbId > 0 && !decisions.read(db, wbId, -1))) {
        // The file gave way just now: the queue keeps the question's place
        // while the file is held; otherwise it is asked again in the
        // receipt's time. A box in sight keeps what it asks.
        receipt.wake();
        return inSight;
    }
    QList<int> asked;
    if (heldFound && wbId > 0) {
        for (int jury : decisions.verdictOn(held.judgements).named) {
            if (held.asked.contains(jury))
                asked.append(jury);
        }
    }
    if (asked.isEmpty()) {
        // The copy is no longer held, or it would no longer change the
        // decisions it was asked about: no question.
        found->question = false;
        if (heldFound && !held.asked.isEmpty())
            db->inSavepoint("settle_held", [&] { return db->dropHeldCopy(startNr); });
        if (inSight) {
            settledBox(startNr, found->shown.area, prompt);
            return true;
        }
        if (found->isEmpty())
            records.erase(found);
        return false;
    }
    // Asked about another copy before: the box says that it asks about a
    // newer one now.
    const QByteArray copy = held.bytes();
    const bool newer = askedCopies.contains(startNr) && askedCopies.value(startNr) != copy;
    askedCopies.insert(startNr, copy);
    found->named = asked;
    found->shown = held;
    found->inSight = true;
    prompt.kind = UserPrompt::Question;
    prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, held.area);
    const QString newerCopy =
        newer ? DuvuvNetEngine::tr("Der <b>Chief %1</b> hat einen neueren Wertungsbogen gesandt: die Frage gilt "
                                   "jetzt diesem.<br><br>")
                    .arg(held.area)
              : QString();
    prompt.text = DuvuvNetEngine::tr("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>%2</b> wurde im "
                                     "Redozazazeruv von Hand korrigiert.<br><br>%4Soll die Wertung vom <b>Chief %3</b> "
                                     "die Korrektur ersetzen?")
                      .arg(HeldCopy::juriesText(asked))
                      .arg(startNr)
                      .arg(held.area)
                      .arg(newerCopy);
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    return true;
}

void CorrectionQuestions::settledBox(int startNr, int area, UserPrompt& prompt)
{
    prompt.kind = UserPrompt::Message;
    prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, area);
    prompt.text = DuvuvNetEngine::tr("Die Frage zu Starter <b>%1</b> hat sich erledigt: Der neueste Wertungsbogen "
                                     "vom <b>Chief %2</b> ändert keine Korrektur im Redozazazeruv mehr.")
                      .arg(startNr)
                      .arg(area);
    prompt.icon = QMessageBox::Information;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
}

void CorrectionQuestions::boxAnswered(int startNr, const UserAnswer& answer)
{
    const auto found = records.find(startNr);
    if (found == records.end())
        return;
    found->inSight = false;
    // A box that said its question had settled asked nothing.
    if (!found->question) {
        if (found->isEmpty())
            records.erase(found);
        return;
    }
    receipt.answered(decide(startNr, answer));
}

CorrectionQuestions::Answer CorrectionQuestions::decide(int startNr, const UserAnswer& answer)
{
    const Record record = records.value(startNr);
    Answer given;
    given.startNr = startNr;
    given.yes = answer.button == QMessageBox::Yes;
    given.named = record.named;
    given.shown = record.shown;
    return given;
}

void CorrectionQuestions::answerWaits(const Answer& answer, const WriteAccess* looked)
{
    Record& record = records[answer.startNr];
    record.question = true;
    record.answerKept = true;
    record.answer = answer;
    const QString storeError = db ? db->lastError : QString();
    // Why, as the look or the refusal left it: looking again now could find
    // a hold just ended and tell a lock as another reason.
    const WriteAccess access = looked ? *looked : db ? db->writeAccess(JorvDB::Look::Known) : WriteAccess();
    if (access.state == WriteAccess::Held) {
        engine.tellStatus(DuvuvNetEngine::tr("Die Antwort zu Wertungsbogen %1 wird gespeichert, sobald die "
                                             "Wettkampfdatei wieder frei ist")
                              .arg(answer.startNr));
    } else {
        engine.tellStatus(DuvuvNetEngine::tr("Die Antwort zu Wertungsbogen %1 ist noch nicht gespeichert (%2), "
                                             "sie wird noch einmal gespeichert")
                              .arg(answer.startNr)
                              .arg(access.state == WriteAccess::Protected ? access.reason : storeError));
    }
    receipt.wake();
}

void CorrectionQuestions::resume()
{
    resumePending = true;
    if (!readHeld())
        receipt.wake();
}

bool CorrectionQuestions::readHeld()
{
    if (!db) {
        resumePending = false;
        return true;
    }
    // A plain read, and only while the file is free: neither a write lock
    // nor a wait for another program on the window's thread.
    QList<HeldCopy> copies;
    if (!receipt.fileFree() || !db->readHeldCopies(copies))
        return false;
    resumePending = false;
    for (const HeldCopy& copy : qAsConst(copies)) {
        if (copy.asked.isEmpty())
            continue;   // answered: kept for its answer only
        Record& record = records[copy.startNr];
        // A copy taken since is newer.
        if (record.question)
            continue;
        record.question = true;
        ask(copy.startNr);
    }
    return true;
}

void CorrectionQuestions::tick()
{
    if (resumePending)
        readHeld();
    const QList<int> numbers = records.keys();
    for (int startNr : numbers) {
        const auto found = records.find(startNr);
        if (found == records.end())
            continue;
        // Answers the file did not take, handed back: what becomes of them
        // is told back again.
        if (found->answerKept) {
            if (!receipt.fileFree())
                continue;
            const Answer answer = found->answer;
            found->answerKept = false;
            found->answer = Answer();
            receipt.answered(answer);
        }
        // A question the file could not be read for in its turn.
        else if (found->question && !engine.boxes().holds(questionKey(startNr))) {
            ask(startNr);
        }
    }
    // A question whose turn came while the file was held comes now.
    if (turnWaits && receipt.fileFree()) {
        turnWaits = false;
        engine.boxes().resume();
    }
}
