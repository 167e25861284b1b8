/*
 * Runs a list of waiting boxes from a single-shot timer. add() queues an entry or replaces one,
 * schedule() arms the timer, and showNext() takes the head entry, builds its prompt and opens it.
 * questionAnswered() or boxClosed() then clears what is known of the open box, restarts the
 * answeredAt clock and arms the timer for the next entry. Boxes of the user's own action bypass
 * the list through postOwn(); while ownBoxes is above 0, showNext() does nothing.
 */
#include "promptqueue.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

PromptQueue::PromptQueue(QObject* parent) : QObject(parent), gapMs(QApplication::doubleClickInterval())
{
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, this, &PromptQueue::showNext);
}

PromptQueue::~PromptQueue()
{
    if (openBox) {
        // Cut first, so that deleting the box does not call boxClosed() on a queue half destroyed.
        disconnect(openBox, nullptr, this, nullptr);
        delete openBox.data();
    }
}

void PromptQueue::post(Build build, Answered answered, const QString& key, Ready ready, Cause cause)
{
    // Key and condition are dropped for an own action: it opens out of turn, so it neither
    // replaces a box nor waits for one.
    if (cause == OwnAction)
        postOwn(std::move(build), std::move(answered));
    else
        add(key, std::move(build), std::move(answered), false, std::move(ready), cause);
}

void PromptQueue::postNotice(Build build, const QString& key)
{
    add(key, std::move(build), Answered(), true);
}

void PromptQueue::add(const QString& key, Build build, Answered answered, bool isNotice, Ready ready, Cause cause)
{
    if (!key.isEmpty()) {
        for (Entry& entry : queue) {
            if (entry.key == key) {
                entry.build = std::move(build);
                entry.answered = std::move(answered);
                entry.notice = isNotice;
                entry.ready = std::move(ready);
                entry.cause = cause;
                return;
            }
        }
        // Told in the open box of the key, in place.
        if (isOpen(key) && openBox && openIsNotice == isNotice) {
            // Both are swapped before retell(), which runs openBuild. A notice under the key of an
            // open question, or the reverse, does not get here and queues instead.
            openBuild = std::move(build);
            openAnswered = std::move(answered);
            retell(key);
            return;
        }
    }
    queue.append(Entry{key, std::move(build), std::move(answered), isNotice, std::move(ready), cause});
    tellWaiting();
    // While a box is open, its closing arms the timer; a start is needed only when the queue is
    // idle.
    if (!showing && !timer.isActive())
        schedule(0);
}

void PromptQueue::postOwn(Build build, Answered answered)
{
    // Counted when posted, not when opened, so that no queued box slips in before the event loop
    // gets to this one.
    ++ownBoxes;
    QTimer::singleShot(0, this, [this, build, answered] {
        UserPrompt prompt;
        const bool shown = build(prompt);
        UserAnswer answer;
        if (shown) {
            placeOver(prompt);
            // The queue may be deleted while askUser() runs; after that no member may be touched.
            const QPointer<PromptQueue> alive(this);
            answer = askUser(prompt);
            if (!alive)
                return;
            answeredAt.start();
        }
        // Counted down before the handler runs, so that isShowing() no longer includes this box
        // there.
        --ownBoxes;
        if (shown && answered)
            answered(answer);
        // showNext() gives up without arming the timer while own boxes are pending, so the last of
        // them has to start the queue again.
        if (!showing && ownBoxes == 0 && !queue.isEmpty() && !timer.isActive())
            schedule(gapMs);
    });
}

void PromptQueue::retell(const QString& key)
{
    if (!openBox || !isOpen(key))
        return;
    // The build works on a copy of what the box shows: a build that sets only the text keeps title
    // and buttons, and one that returns false leaves openPrompt as it was.
    UserPrompt prompt = openPrompt;
    if (!openBuild(prompt)) {
        closeOpenBox();
        return;
    }
    openPrompt = prompt;
    retellPrompt(openBox, prompt);
}

void PromptQueue::post(const UserPrompt& prompt, Answered answered, const QString& key, Cause cause)
{
    post(
        [prompt](UserPrompt& shown) {
            shown = prompt;
            return true;
        },
        std::move(answered), key, Ready(), cause);
}

bool PromptQueue::holds(const QString& key) const
{
    if (isOpen(key))
        return true;
    for (const Entry& entry : queue) {
        if (entry.key == key)
            return true;
    }
    return false;
}

bool PromptQueue::isOpen(const QString& key) const
{
    // An empty key matches nothing, so boxes posted without a key are never merged or told anew.
    return showing && !key.isEmpty() && openKey == key;
}

void PromptQueue::withdraw(const QString& key)
{
    // Backwards, so that a removal does not shift the entries still to be looked at.
    for (int i = queue.size() - 1; i >= 0; --i) {
        if (queue.at(i).key == key)
            queue.removeAt(i);
    }
    // An open question stays; only its count of waiting boxes is brought up to date.
    if (openIsNotice && openBox && isOpen(key))
        closeOpenBox();
    else
        tellWaiting();
}

void PromptQueue::closeOpenBox()
{
    // The pointer is kept because boxClosed() clears openBox. The connections go first, or the
    // dying box would report its end a second time.
    QMessageBox* box = openBox;
    disconnect(box, nullptr, this, nullptr);
    box->hide();
    box->deleteLater();
    boxClosed();
}

void PromptQueue::boxClosed()
{
    if (!showing)
        return;
    openBox.clear();
    openBuild = Build();
    openAnswered = Answered();
    openIsNotice = false;
    showing = false;
    openKey.clear();
    answeredAt.start();
    if (!queue.isEmpty())
        schedule(gapMs);
}

void PromptQueue::resume()
{
    if (!showing && !queue.isEmpty() && !timer.isActive())
        schedule(0);
}

void PromptQueue::placeOver(UserPrompt& prompt) const
{
    if (auto* owner = qobject_cast<QWidget*>(parent()))
        prompt.parent = owner;
}

void PromptQueue::tellWaiting()
{
    if (!openBox)
        return;
    const int count = queue.size();
    const QString text = count == 0   ? QString()
                         : count == 1 ? tr("Danach wartet noch eine weitere Nachricht.")
                                      : tr("Danach warten noch %1 weitere Nachrichten.").arg(count);
    if (openBox->informativeText() != text)
        openBox->setInformativeText(text);
}

bool PromptQueue::openNotice(Entry& entry, UserPrompt& prompt)
{
    // Shown without waiting; without a desktop nothing stays open.
    placeOver(prompt);
    prompt.unasked = true;
    QMessageBox* box = showModelessPrompt(prompt);
    if (!box)
        return false;
    showing = true;
    openKey = entry.key;
    openBox = box;
    openBuild = std::move(entry.build);
    openAnswered = Answered();
    openIsNotice = true;
    openPrompt = prompt;
    connect(box, &QObject::destroyed, this, &PromptQueue::boxClosed);
    connect(box, &QDialog::finished, this, [this, box] {
        // Without this the later deletion would call boxClosed() again, perhaps when the next box
        // is already open, and wipe that box's state.
        disconnect(box, nullptr, this, nullptr);
        box->deleteLater();
        boxClosed();
    });
    tellWaiting();
    return true;
}

bool PromptQueue::showNoticeBehind()
{
    // Starts at 1, since the head keeps its place. After takeAt(i) the next entry has moved to i,
    // so i stays; a notice with nothing to show is dropped on the way.
    for (int i = 1; i < queue.size();) {
        if (!queue.at(i).notice) {
            ++i;
            continue;
        }
        Entry entry = queue.takeAt(i);
        UserPrompt prompt;
        if (entry.build(prompt) && openNotice(entry, prompt))
            return true;
    }
    return false;
}

// With a gap of 400 ms and an answer 150 ms ago, schedule(0) waits 250 ms. A timer already running
// is started afresh.
void PromptQueue::schedule(int ms)
{
    // Never sooner than the pause after the last answer.
    if (answeredAt.isValid())
        ms = qMax(ms, int(qMax<qint64>(0, gapMs - answeredAt.elapsed())));
    timer.start(ms);
}

void PromptQueue::showNext()
{
    // A box of the user's own action first; the queue goes on after it.
    if (ownBoxes > 0)
        return;
    // An answer may have come after the timer was armed, so the pause is checked again here.
    if (answeredAt.isValid() && answeredAt.elapsed() < gapMs) {
        schedule(0);
        return;
    }
    while (!showing && !queue.isEmpty()) {
        if (queue.first().ready && !queue.first().ready()) {
            // Keeps its place until resume().
            showNoticeBehind();
            return;
        }
        Entry entry = queue.takeFirst();
        UserPrompt prompt;
        if (!entry.build(prompt)) {
            // Back at the head, the entry is met again by the next pass, which finds its condition
            // unmet and leaves the loop.
            if (entry.ready && !entry.ready())
                queue.prepend(std::move(entry));
            continue;
        }
        if (entry.notice) {
            if (openNotice(entry, prompt))
                return;
            continue;
        }
        // Set before askUserLater(), because an answer given inside that call runs
        // questionAnswered(), which needs openAnswered and resets the rest.
        showing = true;
        openKey = entry.key;
        openBuild = std::move(entry.build);
        openAnswered = std::move(entry.answered);
        openIsNotice = false;
        // Answered when the user turns to it, or at once by a handler that
        // does not wait (which shows no box).
        placeOver(prompt);
        prompt.unasked = true;
        openPrompt = prompt;
        QMessageBox* box = askUserLater(prompt, this, [this](const UserAnswer& answer) { questionAnswered(answer); });
        if (box) {
            openBox = box;
            tellWaiting();
        }
        return;
    }
}

void PromptQueue::questionAnswered(const UserAnswer& answer)
{
    // The handler is taken out and the state cleared before it runs: a box it posts under the same
    // key is then queued as a new one, not told in the box just answered.
    const Answered answered = std::move(openAnswered);
    openAnswered = Answered();
    openBuild = Build();
    openBox.clear();
    showing = false;
    openKey.clear();
    answeredAt.start();
    const QPointer<PromptQueue> alive(this);
    if (answered)
        answered(answer);
    // The handler may have deleted the queue.
    if (!alive)
        return;
    // The next one a moment later, from the event loop.
    if (!queue.isEmpty() && !showing)
        schedule(gapMs);
}
