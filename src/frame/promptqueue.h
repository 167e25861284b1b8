// Boxes that open one at a time, in the order they were posted: each one
// waits until the box before it was answered, and opens a moment after that
// answer, so that a click meant for the box before never lands on it. Every
// box goes through askUser() (askUserLater(), showModelessPrompt()). A queue
// that belongs to a widget shows its boxes over that widget's window (the
// program's main window, whose status bar the network engine is), whichever
// window is active.
//
// A box is built when its turn comes, from what holds then: one whose cause
// has gone meanwhile is passed over. A box posted under a key that another
// one still waiting holds takes that one's place instead of adding a box;
// one posted under the key of the open box is told in that box, in place,
// where the box stands in sight (the box of a standard handler; a handler
// that answers at once has none), otherwise it waits behind the others.
//
// A notice (postNotice()) is a box with one OK button that does not hold the
// program up: it opens in its turn as any box, without waiting for the
// user, and counts as open until the user closes it or withdraw() takes it
// away. retell() writes the open box of a key anew, notice or question:
// its text, title, icon and buttons follow what its build makes of what
// holds now (a build starts from what the box shows), and the user's answer
// goes to the one last posted under the key; a box whose build finds
// nothing to show closes, a question unanswered.
//
// A box may be posted with a condition for its turn (Ready): when its turn
// comes and the condition does not hold, it keeps its place at the head of
// the queue and the boxes behind it wait (a notice behind it, which holds
// nothing up, opens); resume() tries it again. A box whose build finds
// nothing to show while its condition no longer holds keeps its place too.
//
// A box comes unasked (from the network, while the user may be typing or
// clicking in another window, or in another program) unless it is posted as
// the user's own action. An unasked box never takes the keyboard
// (UserPrompt::unasked, askUserLater()): the window the user types in keeps
// every key, and the box stands until the user turns to it and answers it,
// however much later; the queue counts it as open until then. It says how
// many boxes wait behind it. A notice always comes unasked. A box of the
// user's own action (OwnAction) opens at once, out of turn, over a box that
// stands, as any box the user asked for (askUser()), and answers at once;
// the queued boxes wait for it. A queue that goes closes its open box
// unanswered.
//
// The queue opens nothing from inside post(): a box posted while a message
// is being received opens from the event loop. GUI thread only.
#pragma once

#include "core/usermessages.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QMessageBox;

class PromptQueue : public QObject
{
    Q_OBJECT

public:
    // Fills in the prompt when its turn has come; false when it no longer
    // holds (nothing is shown then).
    using Build = std::function<bool(UserPrompt&)>;
    using Answered = std::function<void(const UserAnswer&)>;
    // Whether the box may open now that its turn has come.
    using Ready = std::function<bool()>;
    // What opens the box: a cause the user did not ask for, or the user's
    // own action.
    enum Cause { Unasked, OwnAction };

    explicit PromptQueue(QObject* parent = nullptr);
    ~PromptQueue() override;

    void post(Build build, Answered answered = Answered(), const QString& key = QString(), Ready ready = Ready(),
              Cause cause = Unasked);
    void post(const UserPrompt& prompt, Answered answered = Answered(), const QString& key = QString(),
              Cause cause = Unasked);
    void postNotice(Build build, const QString& key);
    // The open box of the key is built anew from what holds now: its text
    // follows, or it closes when it no longer holds. Nothing for a box that
    // waits (it is built when its turn comes).
    void retell(const QString& key);

    // A box of the key waits or is open.
    bool holds(const QString& key) const;
    // The box of the key is open.
    bool isOpen(const QString& key) const;
    // A box of the key still waiting leaves unshown; an open notice of the
    // key closes.
    void withdraw(const QString& key);
    // A box whose turn came while its condition did not hold is tried
    // again.
    void resume();

    // Boxes waiting, the open one not counted.
    int waiting() const { return int(queue.size()); }
    // A box is open, or one of the user's own action is about to open.
    bool isShowing() const { return showing || ownBoxes > 0; }

    // The pause between an answer and the next box (a double click's time
    // by default).
    void setGap(int ms) { gapMs = ms; }

private:
    void schedule(int ms);
    void showNext();
    void add(const QString& key, Build build, Answered answered, bool notice, Ready ready = Ready(),
             Cause cause = Unasked);
    // A box of the user's own action, opened from the event loop.
    void postOwn(Build build, Answered answered);
    // A notice behind the box that keeps its place opens: true when one
    // did.
    bool showNoticeBehind();
    struct Entry;
    bool openNotice(Entry& entry, UserPrompt& prompt);
    // The prompt stands over the queue's window.
    void placeOver(UserPrompt& prompt) const;
    // The open box says how many wait behind it.
    void tellWaiting();
    // The open box was closed (a notice) or closed unanswered.
    void boxClosed();
    // The open box closes unanswered.
    void closeOpenBox();
    // The open question was answered.
    void questionAnswered(const UserAnswer& answer);

    struct Entry
    {
        QString key;
        Build build;
        Answered answered;
        bool notice = false;
        Ready ready;
        Cause cause = Unasked;
    };
    QList<Entry> queue;
    bool showing = false;
    QString openKey;
    // The open box, where it stands in sight, how it is built and answered,
    // and what it shows.
    QPointer<QMessageBox> openBox;
    Build openBuild;
    Answered openAnswered;
    bool openIsNotice = false;
    UserPrompt openPrompt;
    // Boxes of the user's own action posted and not answered yet.
    int ownBoxes = 0;
    int gapMs;
    QElapsedTimer answeredAt;
    QTimer timer;
};
