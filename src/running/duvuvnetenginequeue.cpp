// The network engine's queue of score sheets for the Chiefs: once the
// office holds its address, every sheet the database reports changed (and
// every sheet a Chief lacks after the comparison of results lists) is sent
// to the Chief of its area, one at a time, each waiting for the Chief's
// receipt or the reply time.
//
// The queue is guarded by a plain mutex whose taking is traced in the log.
// It is released before any box is shown and before the next sheet is
// taken, so it is never taken twice by the same thread; the in-flight flag
// keeps a sheet changed while its question waits from being sent beside the
// one being worked on. The question whether a sheet already judged is sent
// after all takes its turn among the engine's boxes; its answer goes on
// with the sheet, checked again as it then stands. That question, and the
// box that a sheet scored by hand only cannot go, are the user's own action
// (they open at once, over a box that stands, and answer at once) when they
// are about the sheet the user has just
// changed and it is taken at once; about a sheet taken later (after a
// receipt, once the file is free, one a Chief lacks) they come unasked. A
// sheet the file would not give because another program holds it waits,
// first in the queue, until the file is free; a Yes given to it goes on
// waiting with it, so that the sheet is not asked about again because the
// file was held.
#include "duvuvnetengine.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "duvuvsettings.h"
#include "frame/promptqueue.h"
#include "model/judgementinforce.h"
#include "model/rorezarivivezedb.h"
#include "net/veltoprotocol.h"
#include "sheets/wertungsbogen.h"

#include <QDebug>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

constexpr int replyMs = 5000;
constexpr int statusMs = 10000;

const char* const lockSource = "duvuvnetenginequeue.cpp";

// Shared by every engine (the office has one).
int lockDepth = 0;
void* lockOwner = nullptr;
bool sheetInFlight = false;

QString nameOf(const Starter_t& sheet)
{
    return fromText(sheet.WbName, int(qstrnlen(sheet.WbName, sizeof(sheet.WbName))));
}

QString notSent(const Starter_t& sheet, const QString& reason)
{
    return DuvuvNetEngine::tr("Der Starter '<b>%1</b>', Startnummer <b>%2</b> konnte nicht an den Chief gesendet "
                              "werden.<br><br><b>%3</b><br><br>")
        .arg(isolatedNameHtml(nameOf(sheet)))
        .arg(sheet.StartNr)
        .arg(reason.toHtmlEscaped());
}

// What a question whether a judged sheet is sent after all is about: the
// start number (the box names it and its Chief), the competition the Chief
// runs and the sheet's judgements there, whole, which go to the Chief with
// it. The operator's Yes stands for these alone: once any of them is
// otherwise, the sheet is asked about anew. A change of the sheet itself
// (its exercises, out of competition) is queued, and asked about, on its
// own.
QByteArray premiseOf(int startNr, int competition, const WertungList& judgements)
{
    // In the order of their records, whatever order a read gives them in.
    QList<const Wertung_t*> records(judgements.items.cbegin(), judgements.items.cend());
    std::sort(records.begin(), records.end(), [](const Wertung_t* a, const Wertung_t* b) { return a->ID < b->ID; });
    const qint32 head[] = {startNr, competition};
    QByteArray premise(reinterpret_cast<const char*>(head), int(sizeof(head)));
    for (const Wertung_t* judgement : qAsConst(records))
        premise.append(reinterpret_cast<const char*>(judgement), int(sizeof(*judgement)));
    return premise;
}

} // namespace

void DuvuvNetEngine::lockQueue(int line)
{
    void* const self = QThread::currentThread();
    const int depthBefore = lockDepth;
    // Taken again by its holder is a fault (the plain mutex never gives way);
    // held by another thread is only a wait.
    if (depthBefore > 0 && lockOwner == self)
        qWarning("!!!!  %s %d LOCK_MUTEX: thread %p %s lock  !!!!!!", lockSource, line, lockOwner, "RECURSIVE");
    else if (depthBefore > 0)
        qDebug("!!!!  %s %d LOCK_MUTEX: thread %p %s lock  !!!!!!", lockSource, line, lockOwner, "");
    queueMutex.lock();
    if (lockOwner != self) {
        lockOwner = self;
        qDebug("%s %d LOCK_MUTEX: new thread is: %p", lockSource, line, self);
        if (depthBefore != 0)
            qDebug("%s %d LOCK_MUTEX: thread %p maybe blocked", lockSource, line, self);
    }
    ++lockDepth;
}

void DuvuvNetEngine::unlockQueue(int line)
{
    if (lockDepth < 1)
        qWarning("%s %d: !!!!FATAL   UNLOCK_MUTEX: try to unlock a none locked mutex  FATAL!!!!!", lockSource, line);
    --lockDepth;
    queueMutex.unlock();
}

void DuvuvNetEngine::sendStarter(int ID)
{
    // A sheet just received from a Chief does not go back to it.
    if (office && ID > 0 && !receipt->isStoring(ID)) {
        ownSheet = ID;
        queueStarter(ID);
        ownSheet = 0;
    }
}

void DuvuvNetEngine::endQueue()
{
    // A question about a sheet of this engine goes with it.
    sheetInFlight = false;
}

// A loop rather than a call of itself for every sheet passed over: a long
// queue of sheets that cannot go must not grow the stack.
void DuvuvNetEngine::queueStarter(int WbId)
{
    lockQueue(__LINE__);
    if (WbId > 0)
        sendQueue.append(WbId);
    for (;;) {
        if (sendQueue.isEmpty() || replyTimer.isActive() || sheetInFlight || queueHeld) {
            unlockQueue(__LINE__);
            return;
        }
        const int id = sendQueue.takeFirst();
        // Only the sheet that waited for the file with an answer has it.
        const QByteArray answered = id == waitingAnswer.wbId ? waitingAnswer.premise : QByteArray();
        waitingAnswer = WaitingAnswer();
        sheetInFlight = true;
        inFlight.StartNr = 0;
        unlockQueue(__LINE__);

        QString reason;
        const SendStep step = sendTaken(id, reason, answered);
        if (!stepTaken(id, step, reason, answered))
            return;
        lockQueue(__LINE__);
    }
}

void DuvuvNetEngine::sendAfterQuestion(int WbId, const QByteArray& answeredYes)
{
    QString reason;
    const SendStep step = answeredYes.isEmpty() ? Passed : sendTaken(WbId, reason, answeredYes);
    if (stepTaken(WbId, step, reason, answeredYes))
        queueStarter(-1);
}

bool DuvuvNetEngine::stepTaken(int WbId, SendStep step, const QString& reason, const QByteArray& answered)
{
    if (step == Asking)
        return false;   // in flight until the answer
    sheetInFlight = false;
    if (step == Held)
        waitForFile(WbId, answered);
    if (step == Failed)
        emit warningToShow(notSent(inFlight, reason));
    return step == Failed || step == Passed;
}

void DuvuvNetEngine::waitForFile(int WbId, const QByteArray& answered)
{
    lockQueue(__LINE__);
    sendQueue.prepend(WbId);
    waitingAnswer.wbId = answered.isEmpty() ? 0 : WbId;
    waitingAnswer.premise = answered;
    queueHeld = true;
    unlockQueue(__LINE__);
    showMessage(heldQueueText());
}

QString DuvuvNetEngine::heldQueueText()
{
    return tr("Die Wertungsbögen für die Chiefs warten: %1 Sie werden gesendet, sobald die Datei frei ist.")
        .arg(JorvDB::busyText());
}

DuvuvNetEngine::SendStep DuvuvNetEngine::sendTaken(int WbId, QString& reason, const QByteArray& answered)
{
    std::memset(&inFlight, 0, sizeof(inFlight));
    bool found = false;
    int areaCount = 0;
    FileRead read;
    if (db) {
        read = db->read([&] {
            found = db->getStarterById(inFlight, WbId);
            areaCount = getAreaCount();
            return true;
        });
    }
    if (!read.read() || !found) {
        std::memset(&inFlight, 0, sizeof(inFlight));
        if (read.held())
            return Held;
        reason = read.read() ? tr("Wertungsbogen nicht gefunden!") : read.reason;
        return Failed;
    }
    const int startNr = inFlight.StartNr;
    const int area = startNr / 100;
    const VeltoAddress chief(AppChief, area, 0);
    if (startNr == 0)
        return Passed;   // not in the start list

    if (inFlight.Prufsumme == 0) {
        // Scored by hand only: the Chief cannot take it. Asked only about an
        // area that exists.
        if (area >= 1 && area <= 3 && links[area - 1] != LinkIdle) {
            showBox(tr("Der Starter <b>%1, %2</b> steht nur als <b>Handwertung</b> zur Verfügung. Der "
                       "Wertungsbogen kann deshalb nicht an den Chief gesendet werden!<br><br>Geben Sie den Bogen "
                       "entweder vollständig ein, oder stellen Sie dem Chief einen Ausdruck zur Verfügung!")
                        .arg(startNr)
                        .arg(isolatedNameHtml(nameOf(inFlight))),
                    QMessageBox::Information, sheetBoxTitle(startNr, area), WbId == ownSheet);
        }
        return Passed;
    }
    if (area < 1 || area > areaCount || area > 3) {
        reason = tr("Starter nicht in Starterliste!");
        return Failed;
    }
    if (links[area - 1] == LinkUnusable) {
        reason = tr("Der Chief kann nicht verwendet werden!");
        return Failed;
    }
    if (int(areas[area - 1].starter.StartNr) == startNr) {
        reason = tr("Der Starter wurde bereits aufgerufen!");
        return Failed;
    }

    // The Chief runs the office's competition: the sheet's judgements there
    // decide whether it is asked about and whether the Chief is told the
    // starter is absent, whatever another competition over the same sheets
    // holds.
    int competition = 0;
    WertungList judgements;
    bool outOfCompetition = false;
    const FileRead judgedRead = db->read([&] {
        if (!readCurrentWettkampf(competition) || !readJudgements(WbId, competition, judgements))
            return false;
        outOfCompetition = db->isOOC(competition, WbId);
        return true;
    });
    if (judgedRead.held())
        return Held;
    if (!judgedRead.read()) {
        // Unread, the sheet may have been judged: it does not go unasked.
        reason = refusalReason();
        return Failed;
    }
    const int state = JudgementsInForce::sheetStateOf(judgements);
    const bool judged = !judgements.isEmpty() && state != JudgementAttest && state != JudgementAbsent;
    const QByteArray premise = judged ? premiseOf(startNr, competition, judgements) : QByteArray();
    if (judged && premise != answered) {
        UserPrompt question;
        question.kind = UserPrompt::Question;
        question.title = sheetBoxTitle(startNr, area);
        question.text = tr("Der Starter <b>%1</b> wurde bereits gewertet!<br><br>Wollen Sie den Wertungsbogen "
                           "trotzdem senden?")
                            .arg(startNr);
        question.icon = QMessageBox::Question;
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        question.defaultButton = QMessageBox::No;
        question.parent = this;
        boxQueue->post(
            question,
            [this, WbId, premise](const UserAnswer& answer) {
                sendAfterQuestion(WbId, answer.button == QMessageBox::Yes ? premise : QByteArray());
            },
            QString(), WbId == ownSheet ? PromptQueue::OwnAction : PromptQueue::Unasked);
        return Asking;
    }

    replyTimer.start(replyMs / replyDivisor);
    sheetView->setWertungen(judgements);
    codec->sendStarter(*sheetView, &chief, outOfCompetition);
    sheetView->setWertungen(WertungList());
    return Sent;
}

void DuvuvNetEngine::showBox(const QString& text, int icon, const QString& title, bool ownAction)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Message;
    prompt.title = title.isEmpty() ? windowTitle() : title;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = this;
    boxQueue->post(prompt, PromptQueue::Answered(), QString(), ownAction ? PromptQueue::OwnAction : PromptQueue::Unasked);
}

void DuvuvNetEngine::wbResponseReceived(int startnummer, int prufsumme, const char* error, VeltoAddress from)
{
    Q_UNUSED(prufsumme)
    Q_UNUSED(from)
    // No sheet in the start list has the number 0: such a receipt answers
    // no sheet the office sent, even while none is in flight (whose number
    // is 0 then).
    if (startnummer == 0 || startnummer != inFlight.StartNr) {
        qDebug("wbResponseReceived for StartNR=%d", startnummer);
        return;
    }
    replyTimer.stop();
    const QString text = error ? fromText(error, int(qstrnlen(error, 256))) : QString();
    if (!text.isEmpty())
        emit warningToShow(notSent(inFlight, text));
    else
        showMessage(tr("Wertungsbogen %1 an den Chief gesendet").arg(startnummer), statusMs);
    // The next sheet from the event loop: its boxes must not hold up the
    // transport's delivery of this receipt.
    QTimer::singleShot(0, this, [this] { queueStarter(-1); });
}

void DuvuvNetEngine::wbTxError()
{
    wbTxFailed(tr("Keine Antwort vom Chief"));
}

void DuvuvNetEngine::wbTxFailed(QString reason)
{
    emit warningToShow(notSent(inFlight, reason));
    queueStarter(-1);
}
