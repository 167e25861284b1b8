#include "sheetreceipt.h"

#include "duvuvnetengine.h"
#include "frame/promptqueue.h"
#include "model/rorezarivivezedb.h"

#include <QMessageBox>

namespace {

constexpr int noStarter = 999;
// The receipt's time runs in steps of this length.
constexpr int tickMs = 500;

// The status of a sheet whose copy changed none of the office's decisions.
QString keptText(int startNr)
{
    return DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief nicht übernommen: die Korrektur im Redozazazeruv bleibt")
        .arg(startNr);
}

}   // namespace

SheetReceipt::SheetReceipt(RorezarivIvezeDB* db, ReglementDB* rules, Engine& engine, QObject* parent)
    : QObject(parent),
      db(db),
      engine(engine),
      store(db, rules, engine),
      refusals(db, engine, store),
      questions(db, engine, *this)
{
    ticker.setObjectName(QStringLiteral("receiptTicker"));
    ticker.setInterval(tickMs);
    connect(&ticker, &QTimer::timeout, this, &SheetReceipt::tick);
    if (db) {
        connect(db, &WertungListeDB::signalWertungChanged, this, &SheetReceipt::judgementsChanged);
        connect(db, &WertungListeDB::signalWertungRemoved, this, &SheetReceipt::judgementsChanged);
    }
}

SheetReceipt::~SheetReceipt() = default;

void SheetReceipt::setTimeScale(int divisor)
{
    timeDivisor = qMax(1, divisor);
    ticker.setInterval(tickMs / timeDivisor);
}

void SheetReceipt::judgementsChanged()
{
    if (!store.isStoring())
        refusals.forgetFile();
}

void SheetReceipt::receive(const Sheet& sheet, const std::function<void(bool)>& acknowledge)
{
    const int startNr = sheet.starter.StartNr;
    if (sheet.wertungen.isEmpty() || startNr == noStarter) {
        acknowledge(true);
        return;
    }
    if (order.isOlder(sheet)) {
        // Its Chief sent it before a copy the office took: it was held back
        // on the way, or comes from an earlier run of the Chief.
        qDebug("wholeWertungReceived: sheet %d of Chief %d dropped, older than the copy taken", startNr,
               sheet.area);
        acknowledge(false);
        return;
    }
    const LinkState link = engine.chiefLink(sheet.area);
    if (fileHeld() && link != LinkIdle && link != LinkUnusable
        && db->writeAccess(JorvDB::Look::Now).state == WriteAccess::Held) {
        // Another program holds the file (looked at just now, without
        // waiting): it is not tried until it takes writes again, which the
        // receipt's time looks at.
        acknowledge(false);
        refusals.refused(sheet);
        wake();
        return;
    }
    const ChiefSheetStore::Step step = store.store(sheet);
    acknowledge(step.inFile());
    tell(sheet, step);
}

void SheetReceipt::tell(const Sheet& sheet, const ChiefSheetStore::Step& step)
{
    using Step = ChiefSheetStore::Step;
    const int startNr = sheet.starter.StartNr;
    switch (step.outcome) {
    case Step::Ignored:
        break;
    case Step::Rejected: {
        refusals.rejected(startNr);
        UserPrompt warning;
        warning.title = DuvuvNetEngine::sheetBoxTitle(startNr, sheet.area);
        warning.text = step.warning;
        warning.icon = QMessageBox::Warning;
        engine.boxes().post(warning);
        break;
    }
    case Step::Identical:
        order.taken(sheet);
        questions.settled(startNr);
        refusals.taken(sheet);
        engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 identisch zum Chief").arg(startNr));
        break;
    case Step::Stored:
        order.taken(sheet);
        questions.settled(startNr);
        refusals.taken(sheet);
        engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr));
        engine.tellStored(step.wbId, step.combinedId, sheet.area, step.displayList);
        break;
    case Step::Held:
    case Step::Kept:
        order.taken(sheet);
        refusals.taken(sheet);
        if (step.othersStored) {
            engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr));
            engine.tellStored(step.wbId, step.combinedId, sheet.area, step.displayList);
        } else if (step.outcome == Step::Kept) {
            engine.tellStatus(keptText(startNr));
        }
        if (step.outcome == Step::Held)
            questions.held(startNr);
        else
            questions.settled(startNr);
        break;
    case Step::Refused:
        refusals.refused(sheet);
        wake();
        break;
    }
}

void SheetReceipt::answered(const CorrectionQuestions::Answer& answer)
{
    using Step = ChiefSheetStore::Step;
    const int startNr = answer.startNr;
    // While another program holds the file the answer waits for it.
    const WriteAccess looked = lookAtFile();
    if (looked.state == WriteAccess::Held) {
        questions.answerWaits(answer, &looked);
        return;
    }
    if (answer.yes) {
        const Step step = store.accept(startNr, answer.named);
        switch (step.outcome) {
        case Step::Refused:
            questions.answerWaits(answer);
            return;
        case Step::Ignored:
            // The question has gone from the file meanwhile.
            questions.settled(startNr);
            return;
        case Step::Rejected:
            // The entry no longer takes the copy: the decisions stay, the
            // user is told why.
            tell(step.copy, step);
            break;
        default:
            tell(step.copy, step);
            return;
        }
    }
    const Step step = store.decline(startNr, answer.named, answer.shown);
    switch (step.outcome) {
    case Step::Refused: {
        CorrectionQuestions::Answer declined = answer;
        declined.yes = false;
        questions.answerWaits(declined);
        return;
    }
    case Step::Kept:
        refusals.decidedOver(startNr, ChiefCopies::digestOf(step.copy));
        engine.tellStatus(keptText(startNr));
        // A newer copy changed juries the box did not name.
        if (!step.asked.isEmpty()) {
            questions.held(startNr);
            return;
        }
        break;
    default:
        break;
    }
    questions.settled(startNr);
}

void SheetReceipt::resume()
{
    questions.resume();
}

void SheetReceipt::chiefLinked(int area)
{
    refusals.chiefLinked(area);
    wake();
}

void SheetReceipt::wake()
{
    if (!ticker.isActive())
        ticker.start();
}

bool SheetReceipt::fileHeld() const
{
    return db && db->writeAccess(JorvDB::Look::Known).state == WriteAccess::Held;
}

bool SheetReceipt::fileFree()
{
    return lookAtFile().state != WriteAccess::Held;
}

WriteAccess SheetReceipt::lookAtFile()
{
    // A reader that a write would wait for is no hold.
    if (!db)
        return WriteAccess();
    const WriteAccess access = db->writeAccess();
    if (access.state == WriteAccess::Held)
        wake();
    return access;
}

void SheetReceipt::tick()
{
    // Nothing is tried while another program holds the file, and the
    // sheets a file that may not be written refused wait until it takes
    // writes: either is looked at again now, without waiting (a folder or
    // file made writable again while the office runs is found so, without
    // a sheet arriving to try it).
    const bool look = fileHeld() || refusals.waitingForWrites();
    const WriteAccess access =
        db ? db->writeAccess(look ? JorvDB::Look::Now : JorvDB::Look::Known) : WriteAccess();
    if (access.state == WriteAccess::Held)
        return;
    questions.tick();
    if (!fileHeld())
        refusals.tick(access.writable());
    if (!fileHeld() && !questions.waiting() && !refusals.waiting())
        ticker.stop();
}
