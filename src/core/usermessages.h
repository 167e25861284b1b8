// The one way the program talks to the user through modal boxes.
//
// Every message box, question and file dialog of the program is described as a
// UserPrompt and handed to askUser(). The installed handler shows it; tests
// install their own handler so that no test ever waits for a modal window.
//
// Modal dialogs that a prompt cannot describe (print, font and colour dialogs,
// file dialogs with special options, previews, the language dialog) run
// through runDialog(), whose runner tests replace in the same way.
//
// Documents, forms and web pages handed to the desktop's default programs go
// through openDesktopUrl(), mails through openMailLink(), so that tests see
// what would have been opened and nothing is ever started from a test.
// Neither waits for another program.
//
// A box that comes unasked (UserPrompt::unasked), while the user may be
// typing or clicking in another window, never takes the keyboard from that
// window: the standard handlers show it without activating it, taking no
// focus from the window system (also while the user types in another
// program) and without holding up the other windows. Where the window
// system activates every window it shows, the box gives the keyboard back
// at once, and the window that had it is not told of the round trip (its
// inputs neither lose nor regain the focus); a key that reaches the box
// before the user turned to it goes on to that window. The box stays in
// sight until the user turns to it: a mouse press on it or on one of its
// buttons gives it the keyboard and its default button the focus, and from
// then on it answers by key and by click as any box (a click on a button
// answers at once). Boxes the user's own action opens take the keyboard and
// answer at once.
//
// A box shows its text in the program's direction (that of its language),
// whatever a paragraph of it begins with: a name in the program's sentences
// (isolatedNameHtml()) changes neither the direction nor the order of the
// words around it.
#pragma once

#include <QIcon>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractButton;
class QDialog;
class QMessageBox;
class QObject;
class QUrl;
class QWidget;

// A button of a message box beyond the standard ones (action role).
struct PromptButton
{
    PromptButton(const QString& text = QString(), const QIcon& icon = QIcon(), const QSize& iconSize = QSize())
        : text(text), icon(icon), iconSize(iconSize)
    {
    }

    QString text;
    QIcon icon;                   // null: text only
    QSize iconSize;               // empty: the style's size
};

struct UserPrompt
{
    enum Kind { Message, Question, OpenFile, SaveFile, Directory };

    Kind kind = Message;
    QString title;
    QString text;
    int icon = 1;                 // QMessageBox::Icon: 1 information, 2 warning, 3 critical, 4 question
    int buttons = 0x400;          // QMessageBox::StandardButtons (default Ok)
    int defaultButton = 0x400;    // QMessageBox::StandardButton
    QString directory;            // file dialogs: start folder or file
    QString filter;               // file dialogs: name filter
    QWidget* parent = nullptr;    // null: the active window

    // Message boxes only.
    // Standard buttons captioned in the program's own words (button, text),
    // where the box must not wait for the toolkit's translations.
    QList<QPair<int, QString>> buttonTexts;
    QList<PromptButton> actions;  // shown after the standard buttons
    int defaultAction = -1;       // index into actions of the default button; -1: defaultButton
    QString checkBoxText;         // empty: no check box
    bool checkBoxChecked = false; // the check box's state when the box opens
    QString detailedText;         // empty: no details
    // Message boxes of the standard handlers that do not wait (askUserLater(),
    // showModelessPrompt()): the box comes unasked and does not take the
    // keyboard until the user turns to it.
    bool unasked = false;
};

struct UserAnswer
{
    int button = 0;               // QMessageBox::StandardButton pressed; NoButton when an action was clicked
    QString path;                 // file dialogs: the chosen path, empty when cancelled
    int action = -1;              // index into UserPrompt::actions of the button clicked; -1 none
    bool checked = false;         // the check box's state when the box closed
};

using UserPromptHandler = std::function<UserAnswer(const UserPrompt&)>;

// Shows the prompt through the installed handler.
UserAnswer askUser(const UserPrompt& prompt);

// Replaces the handler; returns the one that was installed before.
// An empty handler restores the standard one.
UserPromptHandler setUserPromptHandler(UserPromptHandler handler);

// The standard handler: Qt's modal boxes and file dialogs. Without a widget
// application (or without a screen) messages go to the debug log and every
// prompt is answered with its default button and the check box unchanged.
UserAnswer standardUserPrompt(const UserPrompt& prompt);

// A question that does not hold the program up while it waits for the
// user: an installed handler answers it as askUser() does, before the call
// returns; without a desktop it gets its default answer at once. Otherwise
// the standard handler shows the message box non-modal (without the
// keyboard when the prompt comes unasked) over the prompt's parent's window
// (or the active window): the box stands over that window, whichever window
// is active, but is not its child and stays when the window closes. It
// returns the box and answers through answered once the user answered it
// (a button clicked, by the mouse or a key), however much later. A box
// whose window the user closed alone answers as Escape does; one closed
// with the program's windows (Quit, the main window's close) is no answer:
// it stays unanswered while the program ends, and opens again where a
// window would not close and the program goes on. Nothing is answered once
// context is gone: the box goes with it, unanswered.
using UserAnswered = std::function<void(const UserAnswer&)>;

QMessageBox* askUserLater(const UserPrompt& prompt, QObject* context, UserAnswered answered);

// The answer a prompt gets when nobody answers it: its default button (or
// its default action button), no path, the check box as it opened.
UserAnswer defaultAnswer(const UserPrompt& prompt);

// A message that does not wait for the user (hints and reminders shown while
// the work goes on): the installed handler makes a non-modal message box that
// deletes itself when it is closed, shows it and returns it; the caller may
// keep it (through a QPointer) to raise it again or to learn when it closes.
// Null when nothing is shown (no desktop: the text goes to the debug log).
using ModelessPromptHandler = std::function<QMessageBox*(const UserPrompt&)>;

QMessageBox* showModelessPrompt(const UserPrompt& prompt);

// Replaces the handler; returns the one installed before. An empty handler
// restores the standard one.
ModelessPromptHandler setModelessPromptHandler(ModelessPromptHandler handler);

QMessageBox* standardModelessPrompt(const UserPrompt& prompt);

// A shown box takes the title, text, icon, standard buttons and default
// button of the prompt, as the box would have shown them (buttons it had
// beyond the prompt's are hidden).
void retellPrompt(QMessageBox* box, const UserPrompt& prompt);

// The message box of a prompt, not shown yet, parented to the prompt's
// parent (or the active window); the action buttons in the order of
// prompt.actions when asked for.
QMessageBox* newMessageBox(const UserPrompt& prompt, QList<QAbstractButton*>* actionButtons = nullptr);

// The free area of the screen the widget is on (the primary screen's for
// none): the screen less its panels, in the desktop's coordinates. Empty
// without a desktop. setScreenRoom() gives every window the free area
// given instead, as on a machine of another screen (tests of a laptop's
// screen on a headless machine); an empty rectangle gives each screen's own
// again.
QRect screenRoom(const QWidget* widget);
void setScreenRoom(const QRect& room);

// The room a prompt's box has on the screen it opens on (that of its
// parent, else of the active window, else the primary screen): the
// screen's free area less a window's title bar. Empty without a desktop.
QSize promptRoom(const UserPrompt& prompt);

// The size of a prompt's box with its details shown, as the toolkit lays
// the box out when it opens; the box is never shown. Empty without a
// desktop.
QSize promptBoxSize(const UserPrompt& prompt);

// Yes/No question with the given default (QMessageBox::Yes or ::No);
// true when the user answered Yes.
bool askYesNo(const QString& title, const QString& text, int icon, bool defaultYes,
              QWidget* parent = nullptr);

// Runs a modal dialog and returns its result (QDialog::Accepted, Rejected or
// the code given to done()). The dialog stays the caller's: it must not be
// deleted on close.
using DialogRunner = std::function<int(QDialog&)>;

int runDialog(QDialog& dialog);

// Replaces the runner; returns the one installed before. An empty runner
// restores the standard one.
DialogRunner setDialogRunner(DialogRunner runner);

// The standard runner: QDialog::exec().
int standardDialogRunner(QDialog& dialog);

// Opens a file or web address with the desktop's default program and
// returns at once; true when the desktop took it: on Linux the desktop's
// opener (xdg-open) on the search path started, run on its own
// (runDetached()), otherwise the toolkit's QDesktopServices::openUrl (its
// launcher started, which it does not wait for either).
using DesktopOpener = std::function<bool(const QUrl&)>;

bool openDesktopUrl(const QUrl& url);
bool standardDesktopOpener(const QUrl& url);

// Replaces the opener; returns the one installed before. An empty opener
// restores the standard one.
DesktopOpener setDesktopOpener(DesktopOpener opener);

// Hands a mail link ("mailto:") to the desktop's mail program and returns at
// once: the window and the network go on while the desktop answers. The
// answer, whether a mail program took the mail, comes later through the
// event loop (never within the call), once; the caller tells the user then.
// The standard opener on Linux is the desktop's opener (xdg-open) on the
// search path, run on its own (runDetached(): it outlives the office) with
// the link as its one argument; the mail is taken when the opener ends with
// status 0. Some desktops' opener runs the mail program until it is closed:
// its answer comes then. Without an opener on the path the mail is not taken.
// Elsewhere the toolkit's openUrl answers.
using MailAnswer = std::function<void(bool taken)>;
using MailOpener = std::function<void(const QUrl& link, const MailAnswer& answer)>;

void openMailLink(const QUrl& link, MailAnswer answer);
void standardMailOpener(const QUrl& link, const MailAnswer& answer);

// Replaces the mail opener; returns the one installed before. An empty
// opener restores the standard one.
MailOpener setMailOpener(MailOpener opener);
