// A message box that opens while the user works in another window, played
// through the window system as the user's desktop gives input: a key goes
// to the window that has the keyboard, a click to the place where it lands.
// BoxOpening is told as a box is about to open (from a prompt handler, or as
// a queue builds the prompt). It gives the box an input meant for the other
// window a given time after the box opened and took the keyboard, and the user's own input once
// the box's hold of its input has ended (its timer named promptInputHoldName
// ticked), or, for a box that holds nothing, once the stray input and what
// it started (a button's animated click) had their turn. What it saw decides
// the test, by the order of events: whether the box had the keyboard and
// still held its input when the stray input came, whether the box was still
// open for the user. A box nobody answered is closed after thirty seconds,
// and that is told too.
#pragma once

#include "core/usermessages.h"
#include "eventwatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

// The message box open in a window of its own; none when none is.
inline QMessageBox* openMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The letter that the button's caption marks ("&Ja": j); 0 without.
inline char buttonLetter(const QAbstractButton* button)
{
    const QString text = button ? button->text() : QString();
    const int amp = text.indexOf(QLatin1Char('&'));
    return amp >= 0 && amp + 1 < text.size() ? text.at(amp + 1).toLower().toLatin1() : '\0';
}

// What the user does to the box: "Return", "Enter", "Space", "Escape", a
// key the window system gives the window that has the keyboard; "letter of
// Ja", "Alt+letter of Nein" and the like, the letter that caption of its
// "Ja" or "Nein" button marks; a click where its default button is, or on
// its "Ja" or "OK" button; "the window's close", as the title bar's close
// button and Alt+F4 close it through the window system.
inline void actOnBox(QMessageBox* box, const QString& input)
{
    // Pressed and let go where the keyboard is then: a box the key
    // answered has gone by its release.
    const auto key = [](auto code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyPress(QGuiApplication::focusWindow(), code, modifiers);
        if (QWindow* keyboard = QGuiApplication::focusWindow())
            QTest::keyRelease(keyboard, code, modifiers);
    };
    const auto click = [box](QAbstractButton* button) {
        if (button)
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              button->mapTo(box, button->rect().center()));
    };
    if (input == QLatin1String("Return"))
        key(Qt::Key_Return);
    else if (input == QLatin1String("Enter"))
        key(Qt::Key_Enter);
    else if (input == QLatin1String("Space"))
        key(Qt::Key_Space);
    else if (input == QLatin1String("Escape"))
        key(Qt::Key_Escape);
    else if (input.contains(QLatin1String("letter of ")))
        key(buttonLetter(box->button(input.endsWith(QLatin1String("Ja")) ? QMessageBox::Yes : QMessageBox::No)),
            input.startsWith(QLatin1String("Alt+")) ? Qt::AltModifier : Qt::NoModifier);
    else if (input == QLatin1String("click on the default"))
        click(box->defaultButton());
    else if (input == QLatin1String("click on Ja"))
        click(box->button(QMessageBox::Yes));
    else if (input == QLatin1String("click on OK"))
        click(box->button(QMessageBox::Ok));
    else if (input == QLatin1String("the window's close"))
        box->windowHandle()->close();
    else
        QFAIL(qPrintable(QStringLiteral("no such input: ") + input));
}

class BoxOpening
{
public:
    // The box is about to open: the stray input (none when empty) reaches
    // it strayMs after it opened with the keyboard, the user's input once
    // its hold ended.
    void opening(const QString& stray, int strayMs, const QString& input)
    {
        userInput = input;
        // In sight: the user answers once its hold has ended; the stray
        // input comes strayMs after the box took the keyboard (however long
        // a busy machine took to give it the keyboard).
        QTimer::singleShot(0, &context, [this, stray, strayMs] {
            box = openMessageBox();
            QTimer* hold = box ? box->findChild<QTimer*>(QLatin1String(promptInputHoldName)) : nullptr;
            if (!hold) {
                QTimer::singleShot(strayMs + 300, &context, [this] { answer(); });
            } else {
                holdWatch = std::make_unique<EventWatch>(
                    hold, QEvent::Timer, [this] { QTimer::singleShot(0, &context, [this] { answer(); }); });
            }
            if (!stray.isEmpty())
                onceItHasTheKeyboard([this, stray, strayMs] {
                    QTimer::singleShot(strayMs, Qt::PreciseTimer, &context, [this, stray] { strike(stray); });
                });
        });
        // Never left waiting on a box nobody answered.
        QTimer::singleShot(30000, &context, [this] {
            if (QMessageBox* shown = openMessageBox()) {
                abandoned = true;
                shown->done(0);
            }
        });
    }

    bool struck = false;               // the stray input was given
    bool keyboardOnBox = false;        // then the box had the keyboard
    bool heldWhenStruck = false;       // then its hold had not ended
    bool openForTheUser = false;       // still open when the user acted
    bool abandoned = false;            // nothing answered it: closed by the test

private:
    // Runs then at once when the box has the keyboard, else as soon as it
    // takes it; never for a box that does not.
    void onceItHasTheKeyboard(const std::function<void()>& then)
    {
        const auto hasIt = [this] { return box && QGuiApplication::focusWindow() == box->windowHandle(); };
        if (hasIt()) {
            then();
            return;
        }
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &context,
                                       [hasIt, then, connection](QWindow*) {
                                           if (!hasIt())
                                               return;
                                           QObject::disconnect(*connection);
                                           then();
                                       });
    }

    void strike(const QString& stray)
    {
        QMessageBox* shown = openMessageBox();
        const QTimer* hold = shown ? shown->findChild<QTimer*>(QLatin1String(promptInputHoldName)) : nullptr;
        keyboardOnBox = shown && QGuiApplication::focusWindow() == shown->windowHandle();
        heldWhenStruck = hold && hold->isActive();
        struck = shown != nullptr;
        if (shown)
            actOnBox(shown, stray);
    }

    void answer()
    {
        openForTheUser = box && box->isVisible();
        if (box)
            actOnBox(box, userInput);
    }

    QObject context;
    QPointer<QMessageBox> box;
    std::unique_ptr<EventWatch> holdWatch;
    QString userInput;
};
