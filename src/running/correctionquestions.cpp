#include "correctionquestions.h"

#include "chiefsheet.h"
#include "duvuvnetengine.h"
#include "frame/promptqueue.h"
#include "model/judgementinforce.h"
#include "model/rorezarivivezedb.h"
#include "receiptengine.h"

#include <QMessageBox>

#include <algorithm>

using namespace ChiefCopies;

namespace {

QString questionKey(int startNr)
{
    return QStringLiteral("question %1").arg(startNr);
}

}   // namespace

CorrectionQuestions::Verdict CorrectionQuestions::verdictOn(const QList<Wertung_t>& copy,
                                                            const JudgementsInForce& inForce, const HeldCopy* held,
                                                            const QList<int>& accepted)
{
    // The decided juries whose judgement the copy holds otherwise, or not
    // at all; ascending.
    QList<int> changed;
    for (int jury : inForce.juries()) {
        if (!inForce.decidedAtOffice(jury) || accepted.contains(jury))
            continue;
        const Wertung_t* w = HeldCopy::judgementOf(copy, jury);
        if (!w || !sameJudgement(*w, inForce.judgement(jury).toWertung()))
            changed.append(jury);
    }
    Verdict verdict;
    verdict.staying = changed;
    // The copy the decisions were taken over (the held one, once no question
    // about it is left), sent again: nothing to ask.
    bool sameCopy = held != nullptr && held->asked.isEmpty();
    for (int jury = 1; sameCopy && jury <= JudgementPick::juries; ++jury)
        sameCopy = sameOfJury(HeldCopy::judgementOf(copy, jury), held->judgementOf(jury));
    for (int jury : qAsConst(changed)) {
        // A decision an answer kept against what the copy holds for the
        // jury stays without a question.
        if (held && held->kept.contains(jury) && sameOfJury(HeldCopy::judgementOf(copy, jury), held->judgementOf(jury)))
            verdict.kept.append(jury);
        else if (!sameCopy)
            verdict.named.append(jury);
    }
    return verdict;
}

CorrectionQuestions::CorrectionQuestions(RorezarivIvezeDB* db, ReceiptEngine& engine, Receipt& receipt)
    : db(db), engine(engine), receipt(receipt)
{
}

void CorrectionQuestions::held(int startNr, int area, const QList<int>& asked)
{
    Q_UNUSED(asked)
    Record& record = records[startNr];
    record.area = area;
    record.question = true;
    ask(startNr);
}

void CorrectionQuestions::settled(int startNr)
{
    const auto found = records.find(startNr);
    if (found == records.end())
        return;
    found->question = false;
    if (found->isEmpty())
        records.erase(found);
}

bool CorrectionQuestions::waiting() const
{
    if (resumePending || turnWaits)
        return true;
    for (const Record& record : records) {
        if (record.answer != 0)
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
        [this, startNr](const UserAnswer& answer) {
            const Record record = records.value(startNr);
            decide(startNr, answer.button == QMessageBox::Yes, record.named, record.shown);
        },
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
    if (found == records.end() || !found->question)
        return false;
    HeldCopy held;
    bool heldFound = false;
    int wbId = 0;
    JudgementsInForce inForce;
    if (!db || !db->findHeldCopy(startNr, held, heldFound) || !db->findWbIdByStartNr(startNr, wbId)
        || (heldFound && wbId > 0 && !inForce.readWithDecisions(db, wbId, -1))) {
        // The file gave way just now: the queue keeps the question's place
        // while the file is held; otherwise it is asked again in the
        // receipt's time.
        receipt.wake();
        return false;
    }
    QList<int> asked;
    if (heldFound && wbId > 0) {
        const Verdict verdict = verdictOn(held.judgements, inForce, nullptr);
        for (int jury : verdict.named) {
            if (held.asked.contains(jury))
                asked.append(jury);
        }
    }
    if (asked.isEmpty()) {
        // The copy is no longer held, or the decisions it would replace are
        // no longer in force: no question.
        found->question = false;
        if (heldFound && !held.asked.isEmpty()) {
            held.asked.clear();
            db->inSavepoint("settle_held", [&] {
                return held.kept.isEmpty() ? db->dropHeldCopy(startNr) : db->keepHeldCopy(held);
            });
        }
        if (found->isEmpty())
            records.erase(found);
        return false;
    }
    found->area = held.area;
    found->named = asked;
    found->shown = held;
    prompt.kind = UserPrompt::Question;
    prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, held.area);
    prompt.text = DuvuvNetEngine::tr("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>%2</b> wurde im "
                                     "Redozazazeruv von Hand korrigiert.<br><br>Soll die Wertung vom <b>Chief %3</b> "
                                     "die Korrektur ersetzen?")
                      .arg(HeldCopy::juriesText(asked))
                      .arg(startNr)
                      .arg(held.area);
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    return true;
}

bool CorrectionQuestions::keepCorrections(int startNr, const QList<int>& named, const HeldCopy& shown, HeldCopy& held,
                                          bool& found)
{
    return db->inSavepoint("keep_corrections", [&] {
        if (!db->findHeldCopy(startNr, held, found))
            return false;
        if (!found)
            return true;
        // Only where the copy still holds what the box was about: a jury
        // that a newer copy changed is asked about again.
        for (int jury : named) {
            if (held.asked.contains(jury) && sameOfJury(held.judgementOf(jury), shown.judgementOf(jury))) {
                held.asked.removeAll(jury);
                if (!held.kept.contains(jury))
                    held.kept.append(jury);
            }
        }
        std::sort(held.kept.begin(), held.kept.end());
        return db->keepHeldCopy(held);
    });
}

void CorrectionQuestions::decide(int startNr, bool yes, const QList<int>& named, const HeldCopy& shown)
{
    records[startNr].answer = 0;
    bool done = false;
    // While another program holds the file the answer waits for it.
    if (yes && receipt.fileFree()) {
        const ChiefSheetStore::Step step = receipt.acceptCopy(startNr, named);
        switch (step.outcome) {
        case ChiefSheetStore::Step::Refused:
            break;
        case ChiefSheetStore::Step::Rejected:
            // The entry no longer takes the copy: the decisions stay, the
            // user was told why.
            yes = false;
            break;
        case ChiefSheetStore::Step::Ignored:
            // The question has gone from the file meanwhile.
            done = true;
            records[startNr].question = false;
            break;
        default:
            done = true;
            break;
        }
    }
    if (!yes && receipt.fileFree()) {
        HeldCopy held;
        bool found = false;
        done = keepCorrections(startNr, named, shown, held, found);
        if (done) {
            Record& record = records[startNr];
            record.question = found && !held.asked.isEmpty();
            if (found) {
                receipt.decidedOver(startNr, held);
                engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief nicht übernommen: die Korrektur im "
                                                     "Redozazazeruv bleibt")
                                      .arg(startNr));
            }
            if (record.question) {
                // A newer copy changed juries the box did not name.
                record.area = held.area;
                ask(startNr);
            }
        }
    }
    if (!done) {
        Record& record = records[startNr];
        record.question = true;
        record.answer = yes ? QMessageBox::Yes : QMessageBox::No;
        record.answerNamed = named;
        record.answerShown = shown;
        const QString storeError = db ? db->lastError : QString();
        // Why, as the refusal left it: looking again now could find a hold
        // just ended and tell a lock as another reason.
        const WriteAccess access = db ? db->writeAccess(JorvDB::Look::Known) : WriteAccess();
        if (access.state == WriteAccess::Held) {
            engine.tellStatus(DuvuvNetEngine::tr("Die Antwort zu Wertungsbogen %1 wird gespeichert, sobald die "
                                                 "Wettkampfdatei wieder frei ist")
                                  .arg(startNr));
        } else {
            engine.tellStatus(DuvuvNetEngine::tr("Die Antwort zu Wertungsbogen %1 ist noch nicht gespeichert (%2), "
                                                 "sie wird noch einmal gespeichert")
                                  .arg(startNr)
                                  .arg(access.state == WriteAccess::Protected ? access.reason : storeError));
        }
        receipt.wake();
    }
    if (records.value(startNr).isEmpty())
        records.remove(startNr);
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
        record.area = copy.area;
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
        const Record record = records.value(startNr);
        // Answers the file did not take.
        if (record.answer != 0 && receipt.fileFree())
            decide(startNr, record.answer == QMessageBox::Yes, record.answerNamed, record.answerShown);
        // A question the file could not be read for in its turn.
        else if (record.question && record.answer == 0 && !engine.boxes().holds(questionKey(startNr)))
            ask(startNr);
    }
    // A question whose turn came while the file was held comes now.
    if (turnWaits && receipt.fileFree()) {
        turnWaits = false;
        engine.boxes().resume();
    }
}
