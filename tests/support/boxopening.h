// A message box that opens while the user works in another window, played
// through the window system as the user's desktop gives input: a key goes
// to the window that has the keyboard (QGuiApplication::focusWindow(),
// through the toolkit's checks of modal windows), a click to the place where
// it lands.
//
// KeyStream types as an operator does who does not look up from the paper:
// one key at a time with a pause between, whichever window has the
// keyboard. BoxOpening is told as a box is about to open (from a prompt
// handler, or as a queue builds the prompt); once the box is in sight the
// user turns to it (a click into it, beside its text, or into its text for
// an input that begins "click into the text, ") before a key, and gives the
// input. A box nobody answered is closed after thirty seconds, and that is
// told too.
#pragma once

#include "core/usermessages.h"
#include "typedinput.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

// While it lives, boxes are shown by the program's standard handlers, on
// the screen, and answered there.
class StandardBoxes
{
public:
    StandardBoxes()
        : previous(setUserPromptHandler(UserPromptHandler())),
          previousModeless(setModelessPromptHandler(ModelessPromptHandler()))
    {
    }
    ~StandardBoxes()
    {
        setUserPromptHandler(previous);
        setModelessPromptHandler(previousModeless);
    }
    StandardBoxes(const StandardBoxes&) = delete;
    StandardBoxes& operator=(const StandardBoxes&) = delete;

private:
    UserPromptHandler previous;
    ModelessPromptHandler previousModeless;
};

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

// A key pressed and let go where the keyboard is then: a box the key
// answered has gone by its release.
inline void keyToTheKeyboard(Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyPress(QGuiApplication::focusWindow(), code, modifiers);
    if (QWindow* keyboard = QGuiApplication::focusWindow())
        QTest::keyRelease(keyboard, code, modifiers);
}

inline void keyToTheKeyboard(char letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyPress(QGuiApplication::focusWindow(), letter, modifiers);
    if (QWindow* keyboard = QGuiApplication::focusWindow())
        QTest::keyRelease(keyboard, letter, modifiers);
}

// A click on the box's icon (beside its text, which takes the focus when
// clicked): the user turns to it.
inline void clickIntoBox(QMessageBox* box)
{
    const QLabel* icon = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    const QPoint at = icon ? icon->mapTo(box, icon->rect().center()) : QPoint(4, 4);
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// A click into the box's text: the user turns to the box where its words
// are.
inline void clickIntoText(QMessageBox* box)
{
    const QLabel* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QPoint at = text ? text->mapTo(box, text->rect().center()) : QPoint(4, 4);
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// What the user does to the box: "Return", "Enter", "Space", "Escape", a
// key the window system gives the window that has the keyboard; "letter of
// Ja", "Alt+letter of Nein" and the like, the letter that caption of its
// "Ja" or "Nein" button marks; a click where its default button is, or on
// its "Ja", "Nein" or "OK" button, or into its text; "the window's close",
// as the title bar's close button and Alt+F4 close it through the window
// system.
inline void actOnBox(QMessageBox* box, const QString& input)
{
    const auto click = [box](QAbstractButton* button) {
        if (button)
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              button->mapTo(box, button->rect().center()));
    };
    if (input == QLatin1String("Return"))
        keyToTheKeyboard(Qt::Key_Return);
    else if (input == QLatin1String("Enter"))
        keyToTheKeyboard(Qt::Key_Enter);
    else if (input == QLatin1String("Space"))
        keyToTheKeyboard(Qt::Key_Space);
    else if (input == QLatin1String("Escape"))
        keyToTheKeyboard(Qt::Key_Escape);
    else if (input.contains(QLatin1String("letter of ")))
        keyToTheKeyboard(
            buttonLetter(box->button(input.endsWith(QLatin1String("Ja")) ? QMessageBox::Yes : QMessageBox::No)),
            input.startsWith(QLatin1String("Alt+")) ? Qt::AltModifier : Qt::NoModifier);
    else if (input == QLatin1String("click on the default"))
        click(box->defaultButton());
    else if (input == QLatin1String("click on Ja"))
        click(box->button(QMessageBox::Yes));
    else if (input == QLatin1String("click on Nein"))
        click(box->button(QMessageBox::No));
    else if (input == QLatin1String("click on OK"))
        click(box->button(QMessageBox::Ok));
    else if (input == QLatin1String("click into the box"))
        clickIntoBox(box);
    else if (input == QLatin1String("the window's close"))
        box->windowHandle()->close();
    else
        QFAIL(qPrintable(QStringLiteral("no such input: ") + input));
}

// Whether the input is a key (the user turns to the box before it).
inline bool isKeyInput(const QString& input)
{
    return !input.startsWith(QLatin1String("click")) && input != QLatin1String("the window's close");
}

// Keys typed one at a time, a pause of intervalMs after each, into the
// window that has the keyboard then: digits as written, '\n' a Return.
class KeyStream
{
public:
    explicit KeyStream(int intervalMs) : intervalMs(intervalMs) {}

    // Types the text; false when no window had the keyboard for a key.
    bool type(const QString& text)
    {
        for (const QChar c : text) {
            if (!QGuiApplication::focusWindow())
                return false;
            if (c == QLatin1Char('\n'))
                keyToTheKeyboard(Qt::Key_Return);
            else
                keyToTheKeyboard(c.toLatin1());
            ++typed;
            QTest::qWait(intervalMs);
        }
        return true;
    }

    const int intervalMs;
    int typed = 0;   // keys typed so far
};

// Keys given where the keyboard is, one at a time, as a typist gives them:
// blank-separated words, each a key of namedKey(), "~N" a pause of N ms, or
// any other word typed letter by letter. False when no window had the
// keyboard for a key.
inline bool keysToTheKeyboard(const QString& keys)
{
    for (const QString& word : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1Char('~'))) {
            QTest::qWait(word.mid(1).toInt());
            continue;
        }
        if (!QGuiApplication::focusWindow())
            return false;
        const Qt::Key named = namedKey(word);
        if (named != Qt::Key_unknown) {
            keyToTheKeyboard(named);
            continue;
        }
        for (const QChar c : word) {
            if (!QGuiApplication::focusWindow())
                return false;
            keyToTheKeyboard(c.toLatin1());
        }
    }
    return true;
}

class BoxOpening
{
public:
    // The box is about to open: once it is in sight the user gives the
    // input, after turning to the box for a key.
    void opening(const QString& input)
    {
        const QString intoText = QStringLiteral("click into the text, ");
        turnedByText = input.startsWith(intoText);
        userInput = turnedByText ? input.mid(intoText.size()) : input;
        QTimer::singleShot(0, &context, [this] {
            box = openMessageBox();
            if (!box)
                return;
            if (!isKeyInput(userInput)) {
                answer();
                return;
            }
            if (turnedByText)
                clickIntoText(box);
            else
                clickIntoBox(box);
            onceItHasTheKeyboard([this] { answer(); });
        });
        // Never left waiting on a box nobody answered.
        QTimer::singleShot(30000, &context, [this] {
            if (QMessageBox* shown = openMessageBox()) {
                abandoned = true;
                shown->done(0);
            }
        });
    }

    bool openForTheUser = false;       // still open when the user acted
    bool abandoned = false;            // nothing answered it: closed by the test

private:
    // Runs then at once when the box has the keyboard, else as soon as it
    // takes it.
    void onceItHasTheKeyboard(const std::function<void()>& then)
    {
        const auto hasIt = [this] { return box && QGuiApplication::focusWindow() == box->windowHandle(); };
        if (hasIt()) {
            then();
            return;
        }
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &context,
                                       [this, hasIt, then, connection](QWindow*) {
                                           if (!hasIt())
                                               return;
                                           QObject::disconnect(*connection);
                                           // After the toolkit has given the box's
                                           // button the focus.
                                           QTimer::singleShot(0, &context, then);
                                       });
    }

    void answer()
    {
        openForTheUser = box && box->isVisible();
        if (box)
            actOnBox(box, userInput);
    }

    QObject context;
    QPointer<QMessageBox> box;
    QString userInput;
    bool turnedByText = false;
};
