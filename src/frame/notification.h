// A small frameless pop-up in the top right corner of the screen that shows
// a message (for example one a station sent over the network) without taking
// the keyboard focus, and disappears by itself.
//
// The pop-up is a top-level window without parent that owns itself: it is
// shown as soon as it is built and deletes itself once finished, that is
// when its timer runs out or 100 ms after a mouse click on it. Title and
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
    static void critical(const QString& title, const QString& text, int seconds);
    static void warning(const QString& title, const QString& text, int seconds);
    static void information(const QString& title, const QString& text, int seconds);

    // The single-shot timer that finishes the pop-up.
    const QTimer& closeTimer() const { return timer; }

public slots:
    // Stops the timer, hides the pop-up and deletes it later.
    void finish();

protected:
    // Hovering makes the pop-up opaque; a mouse press closes it shortly after.
    bool event(QEvent* e) override;

private:
    QTimer timer;
    QPointer<QWidget> activeBefore;
};
