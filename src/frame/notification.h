// A small frameless pop-up in the bottom right corner of the screen's free
// area (above its task bar) that shows a message (for example one a station
// sent over the network) without taking the keyboard focus, and disappears
// by itself. It never stands over the title bar of one of the program's
// windows, where their buttons to maximise, restore and close are (a click
// meant for them would close the pop-up): where the corner meets one, the
// pop-up stands higher, above that title bar.
//
// The pop-up is a top-level window without parent that owns itself: it is
// shown as soon as it is built and deletes itself once finished, that is
// when its timer runs out, 100 ms after a mouse click on it, or when its
// maker finishes it (finish(), for a message no longer true). Title and
// text are always shown as plain text, never interpreted as markup.
// Several pop-ups may be open at once, all at the same place.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QIcon;

class Notification : public QWidget
{
    Q_OBJECT
public:
    // Builds and shows the pop-up. A negative number of seconds closes it
    // after 30 seconds, a positive one after that many seconds; 0 keeps it
    // until it is clicked. Critical pop-ups show their texts in red, the
    // others in white.
    Notification(const QIcon& icon, const QString& title, const QString& text, int seconds,
                 bool critical);

    // Pop-ups with the style's message-box icon of their kind. A critical
    // pop-up with a negative number of seconds stays until it is clicked.
    // Each returns the pop-up shown (the caller may finish it; it deletes
    // itself, so keep it in a QPointer).
    static Notification* critical(const QString& title, const QString& text, int seconds);
    static Notification* warning(const QString& title, const QString& text, int seconds);
    static Notification* information(const QString& title, const QString& text, int seconds);

    // The single-shot timer that finishes the pop-up.
    const QTimer& closeTimer() const { return timer; }

public slots:
    // Stops the timer, hides the pop-up and deletes it later.
    void finish();

protected:
    // Hovering makes the pop-up opaque; a mouse press closes it shortly after.
    bool event(QEvent* e) override;

private:
    // Moves the pop-up to its corner of the free area of the screen of the
    // window that was active (the primary screen's without one), above
    // every title bar of the program's shown windows it would meet there.
    void place();

    QTimer timer;
    QPointer<QWidget> activeBefore;
};
