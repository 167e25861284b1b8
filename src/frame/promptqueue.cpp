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
    if (notice) {
        disconnect(notice, nullptr, this, nullptr);
        delete notice.data();
    }
}

void PromptQueue::post(Build build, Answered answered, const QString& key, Ready ready, Cause cause)
{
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
    }
    queue.append(Entry{key, std::move(build), std::move(answered), isNotice, std::move(ready), cause});
    if (!showing && !timer.isActive())
        schedule(0);
}

void PromptQueue::retell(const QString& key)
{
    if (!noticeOpen || !notice || !isOpen(key))
        return;
    UserPrompt prompt;
    if (!noticeBuild(prompt)) {
        withdraw(key);
        return;
    }
    retellPrompt(notice, prompt);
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
    return showing && !key.isEmpty() && openKey == key;
}

void PromptQueue::withdraw(const QString& key)
{
    for (int i = queue.size() - 1; i >= 0; --i) {
        if (queue.at(i).key == key)
            queue.removeAt(i);
    }
    if (noticeOpen && notice && isOpen(key)) {
        QMessageBox* box = notice;
        disconnect(box, nullptr, this, nullptr);
        box->close();
        box->deleteLater();
        noticeClosed();
    }
}

void PromptQueue::noticeClosed()
{
    if (!noticeOpen)
        return;
    noticeOpen = false;
    notice.clear();
    noticeBuild = Build();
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

bool PromptQueue::openNotice(Entry& entry, const UserPrompt& prompt)
{
    // Shown without waiting; without a desktop nothing stays open.
    UserPrompt unasked = prompt;
    unasked.unasked = true;
    QMessageBox* box = showModelessPrompt(unasked);
    if (!box)
        return false;
    showing = true;
    openKey = entry.key;
    notice = box;
    noticeBuild = std::move(entry.build);
    noticeOpen = true;
    connect(box, &QObject::destroyed, this, &PromptQueue::noticeClosed);
    connect(box, &QDialog::finished, this, [this, box] {
        box->deleteLater();
        noticeClosed();
    });
    return true;
}

bool PromptQueue::showNoticeBehind()
{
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

void PromptQueue::schedule(int ms)
{
    // Never sooner than the pause after the last answer.
    if (answeredAt.isValid())
        ms = qMax(ms, int(qMax<qint64>(0, gapMs - answeredAt.elapsed())));
    timer.start(ms);
}

void PromptQueue::showNext()
{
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
            if (entry.ready && !entry.ready())
                queue.prepend(std::move(entry));
            continue;
        }
        if (entry.notice) {
            if (openNotice(entry, prompt))
                return;
            continue;
        }
        showing = true;
        openKey = entry.key;
        if (entry.cause == OwnAction) {
            const QPointer<PromptQueue> alive(this);
            const UserAnswer answer = askUser(prompt);
            if (alive)
                questionAnswered(entry.answered, answer);
            return;
        }
        // Answered when the user turns to it, or at once by a handler that
        // does not wait.
        prompt.unasked = true;
        const Answered answered = std::move(entry.answered);
        askUserLater(prompt, this, [this, answered](const UserAnswer& answer) { questionAnswered(answered, answer); });
        return;
    }
}

void PromptQueue::questionAnswered(const Answered& answered, const UserAnswer& answer)
{
    showing = false;
    openKey.clear();
    answeredAt.start();
    const QPointer<PromptQueue> alive(this);
    if (answered)
        answered(answer);
    if (!alive)
        return;
    // The next one a moment later, from the event loop.
    if (!queue.isEmpty() && !showing)
        schedule(gapMs);
}
