// Boxes that open one at a time, in the order they were posted: each one
// waits until the box before it was answered, and opens a moment after that
// answer, so that a click meant for the box before never lands on it. Every
// box goes through askUser().
//
// A box is built when its turn comes, from what holds then: one whose cause
// has gone meanwhile is passed over. A box posted under a key that another
// one still waiting holds takes that one's place instead of adding a box;
// one posted under the key of the open box waits behind the others.
//
// A notice (postNotice()) is a box with one OK button that does not hold the
// program up: it opens in its turn as any box, without waiting for the
// user, and counts as open until the user closes it or withdraw() takes it
// away; retell() writes its text anew while it is open.
//
// A box may be posted with a condition for its turn (Ready): when its turn
// comes and the condition does not hold, it keeps its place at the head of
// the queue and the boxes behind it wait (a notice behind it, which holds
// nothing up, opens); resume() tries it again. A box whose build finds
// nothing to show while its condition no longer holds keeps its place too.
//
// A box comes unasked (from the network, while the user may be typing or
// clicking in another window) unless it is posted as the user's own
// action. An unasked box never takes the keyboard (UserPrompt::unasked,
// askUserLater()): the window the user types in keeps every key, and the
// box stands until the user turns to it and answers it, however much later;
// the queue counts it as open until then. A notice always comes unasked. A
// box of the user's own action (OwnAction) opens as any box the user asked
// for (askUser()) and answers at once. A queue that goes closes its open box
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
    // The open notice of the key is built anew from what holds now: its
    // text follows, or it closes when it no longer holds. Nothing for a
    // box that waits (it is built when its turn comes).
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
    bool isShowing() const { return showing; }

    // The pause between an answer and the next box (a double click's time
    // by default).
    void setGap(int ms) { gapMs = ms; }

private:
    void schedule(int ms);
    void showNext();
    void add(const QString& key, Build build, Answered answered, bool notice, Ready ready = Ready(),
             Cause cause = Unasked);
    // A notice behind the box that keeps its place opens: true when one
    // did.
    bool showNoticeBehind();
    struct Entry;
    bool openNotice(Entry& entry, const UserPrompt& prompt);
    // The open notice was closed.
    void noticeClosed();
    // The open question was answered.
    void questionAnswered(const Answered& answered, const UserAnswer& answer);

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
    // The open notice and how it is built.
    QPointer<QMessageBox> notice;
    Build noticeBuild;
    bool noticeOpen = false;
    int gapMs;
    QElapsedTimer answeredAt;
    QTimer timer;
};
