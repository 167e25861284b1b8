#include "usermessages.h"

#include "detachedrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

UserPromptHandler& currentHandler()
{
    static UserPromptHandler handler;
    return handler;
}

ModelessPromptHandler& currentModelessHandler()
{
    static ModelessPromptHandler handler;
    return handler;
}

DialogRunner& currentRunner()
{
    static DialogRunner runner;
    return runner;
}

DesktopOpener& currentOpener()
{
    static DesktopOpener opener;
    return opener;
}

bool haveDesktop()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
           && QGuiApplication::primaryScreen() != nullptr;
}

MailOpener& currentMailOpener()
{
    static MailOpener opener;
    return opener;
}

// The text of a box in the program's direction. The toolkit gives a
// paragraph the direction of its first letter, one inside an isolated name
// too: a rich text is set into a block of the program's direction, each
// line of a plain one begins with that direction's mark.
QString directedText(const QString& text)
{
    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    if (Qt::mightBeRichText(text))
        return QLatin1String(rightToLeft ? "<div dir=\"rtl\">" : "<div dir=\"ltr\">") + text + QLatin1String("</div>");
    const QString mark(QChar(rightToLeft ? 0x200F : 0x200E));
    QString directed = mark + text;
    directed.replace(QLatin1Char('\n'), QLatin1Char('\n') + mark);
    return directed;
}

// Keeps a box that came unasked (UserPrompt::unasked) off the keyboard
// until the user turns to it. A child of the box: it goes with it.
//
// The window that has the keyboard (the owner: the active window, else the
// window the window system gives the keyboard) keeps it: shown without
// activating and taking no focus from the window system, the box takes
// nothing from it, also where no window of the program is active (the user
// types in another program). A window system that activates the box all the
// same gets the owner activated again at once; the round trip is not told
// to the owner's widgets (a half-typed number in a spin box would be
// rewritten as it lost the focus), and the toolkit handles both activations
// in one go, before the next key. A key that reaches the box meanwhile goes
// on to the owner's input. A mouse press on the box or a widget of it turns
// the user to it: the box takes focus again, is activated, its default
// button has the focus (a click into its text gives the text none), and it
// is a box as any other from then on.
class KeyboardStaysAway : public QObject
{
public:
    explicit KeyboardStaysAway(QMessageBox* box) : QObject(box), box(box), owner(keyboardOwner())
    {
        box->setAttribute(Qt::WA_ShowWithoutActivating);
        // Before the box has a window of the window system: the flag goes
        // with it from the start. Flags set anew lose the button that is
        // to have the focus once the box is active: the default again.
        box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        if (QPushButton* button = box->defaultButton())
            box->setDefaultButton(button);
        QCoreApplication::instance()->installEventFilter(this);
    }

    ~KeyboardStaysAway() override
    {
        if (!turnedTo)
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (inBox(object))
                turnTo();
            return false;
        case QEvent::WindowActivate:
            return activated(object);
        case QEvent::WindowDeactivate:
        case QEvent::ActivationChange:
            return bouncing && inOwner(object);
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            return bouncing && inOwner(object)
                   && static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (!inBox(object))
                return false;
            // Meant for the owner's input, which has it again by now.
            if (event->type() != QEvent::ShortcutOverride && owner) {
                QWidget* input = owner->focusWidget() ? owner->focusWidget() : owner.data();
                QCoreApplication::sendEvent(input, event);
            }
            event->accept();
            return true;
        default:
            return false;
        }
    }

private:
    // The window that has the keyboard: the active one, else the one the
    // window system gives the keys to; none while the user is in another
    // program.
    static QWidget* keyboardOwner()
    {
        if (QWidget* active = QApplication::activeWindow())
            return active;
        const QWindow* keyboard = QGuiApplication::focusWindow();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (keyboard && widget->windowHandle() == keyboard)
                return widget;
        }
        return nullptr;
    }

    bool inBox(QObject* object) const
    {
        auto* widget = qobject_cast<QWidget*>(object);
        return widget && (widget == box || box->isAncestorOf(widget));
    }

    bool inOwner(QObject* object) const
    {
        auto* widget = qobject_cast<QWidget*>(object);
        return widget && owner && widget->window() == owner && !inBox(widget);
    }

    // The window sent the event has been activated: true when the event is
    // kept from it.
    bool activated(QObject* object)
    {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || !widget->isWindow() || widget->windowType() == Qt::Popup)
            return false;
        if (widget != box) {
            if (!bouncing) {
                owner = widget;
                return false;
            }
            if (widget != owner)
                return false;
            // The owner again: the round trip ends once the toolkit has
            // given its input the focus back.
            QMetaObject::invokeMethod(
                this, [this] { bouncing = false; }, Qt::QueuedConnection);
            return true;
        }
        if (!owner || !owner->isVisible() || owner == box)
            return false;
        bouncing = true;
        owner->activateWindow();
        return false;
    }

    void turnTo()
    {
        turnedTo = true;
        bouncing = false;
        QCoreApplication::instance()->removeEventFilter(this);
        const Qt::WindowFlags flags = box->windowFlags() & ~Qt::WindowDoesNotAcceptFocus;
        box->overrideWindowFlags(flags);
        if (QWindow* window = box->windowHandle())
            window->setFlags(flags);
        box->activateWindow();
        // Once the press that turned the user to the box has given the focus
        // where it lands: a text or the icon keeps none.
        const QPointer<QMessageBox> turned(box);
        QMetaObject::invokeMethod(
            box,
            [turned] {
                if (turned && turned->defaultButton()
                    && !qobject_cast<QAbstractButton*>(turned->focusWidget()))
                    turned->defaultButton()->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    }

    QMessageBox* const box;
    QPointer<QWidget> owner;
    bool bouncing = false;
    bool turnedTo = false;
};

// Tells a box closed without an answer (no button clicked: its window
// closed) whether the user closed it alone, or the program closed its
// windows: Quit, the main window's close. A close of every window is over
// by the event loop's next turn; a box closed with the others, or once no
// other window is left, was not answered. Lives from the close until then,
// a child of the box.
class CloseWatch : public QObject
{
public:
    enum Verdict { ClosedByTheUser, ProgramEnds, CloseRefused };

    CloseWatch(QMessageBox* box, std::function<void(Verdict)> decided)
        : QObject(box), box(box), decided(std::move(decided))
    {
        QCoreApplication::instance()->installEventFilter(this);
        QMetaObject::invokeMethod(this, &CloseWatch::decide, Qt::QueuedConnection);
    }

    ~CloseWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Close && isOther(object))
            othersClosed = true;
        return false;
    }

private:
    bool isOther(QObject* object) const
    {
        auto* widget = qobject_cast<QWidget*>(object);
        return widget && widget->isWindow() && widget != box && widget->windowType() != Qt::Popup
               && widget->windowType() != Qt::ToolTip && widget->windowType() != Qt::Desktop;
    }

    void decide()
    {
        bool othersOpen = false;
        for (QWidget* widget : QApplication::topLevelWidgets())
            othersOpen = othersOpen || (isOther(widget) && widget->isVisible());
        const Verdict verdict = !othersOpen ? ProgramEnds : othersClosed ? CloseRefused : ClosedByTheUser;
        const std::function<void(Verdict)> told = decided;
        deleteLater();
        told(verdict);
    }

    QMessageBox* const box;
    const std::function<void(Verdict)> decided;
    bool othersClosed = false;
};

// The answer of a box that was answered (or closed): the button clicked,
// else the prompt's default button; the check box as the box closed, else
// as the prompt gave it.
UserAnswer answerOf(QMessageBox& box, const QList<QAbstractButton*>& actions, int defaultButton, bool checked)
{
    UserAnswer answer;
    answer.checked = checked;
    answer.action = actions.indexOf(box.clickedButton());
    answer.button = answer.action >= 0 ? int(QMessageBox::NoButton) : int(box.standardButton(box.clickedButton()));
    if (answer.action < 0 && answer.button == QMessageBox::NoButton)
        answer.button = defaultButton;
    if (QCheckBox* checkBox = box.checkBox())
        answer.checked = checkBox->isChecked();
    return answer;
}

} // namespace

UserAnswer defaultAnswer(const UserPrompt& prompt)
{
    UserAnswer answer;
    if (prompt.defaultAction >= 0 && prompt.defaultAction < prompt.actions.size()) {
        answer.button = QMessageBox::NoButton;
        answer.action = prompt.defaultAction;
    } else {
        answer.button = prompt.defaultButton;
    }
    answer.checked = prompt.checkBoxChecked;
    return answer;
}

QMessageBox* newMessageBox(const UserPrompt& prompt, QList<QAbstractButton*>* actionButtons)
{
    QWidget* parent = prompt.parent ? prompt.parent : QApplication::activeWindow();
    auto* box = new QMessageBox(static_cast<QMessageBox::Icon>(prompt.icon), prompt.title, directedText(prompt.text),
                                static_cast<QMessageBox::StandardButtons>(prompt.buttons), parent);
    for (const QPair<int, QString>& caption : prompt.buttonTexts) {
        if (QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(caption.first)))
            button->setText(caption.second);
    }
    QList<QAbstractButton*> actions;
    for (const PromptButton& action : prompt.actions) {
        QPushButton* button = box->addButton(action.text, QMessageBox::ActionRole);
        if (!action.icon.isNull())
            button->setIcon(action.icon);
        if (!action.iconSize.isEmpty())
            button->setIconSize(action.iconSize);
        actions.append(button);
    }
    if (prompt.defaultAction >= 0 && prompt.defaultAction < actions.size())
        box->setDefaultButton(static_cast<QPushButton*>(actions.at(prompt.defaultAction)));
    else
        box->setDefaultButton(static_cast<QMessageBox::StandardButton>(prompt.defaultButton));
    if (!prompt.checkBoxText.isEmpty()) {
        auto* checkBox = new QCheckBox(prompt.checkBoxText);
        checkBox->setChecked(prompt.checkBoxChecked);
        box->setCheckBox(checkBox);
    }
    if (!prompt.detailedText.isEmpty())
        box->setDetailedText(prompt.detailedText);
    if (actionButtons)
        *actionButtons = actions;
    return box;
}

namespace {

// The free area setScreenRoom() gave; empty: each screen's own.
QRect& givenScreenRoom()
{
    static QRect room;
    return room;
}

} // namespace

QRect screenRoom(const QWidget* widget)
{
    if (!haveDesktop())
        return QRect();
    if (!givenScreenRoom().isEmpty())
        return givenScreenRoom();
    const QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

void setScreenRoom(const QRect& room)
{
    givenScreenRoom() = room;
}

QSize promptRoom(const UserPrompt& prompt)
{
    if (!haveDesktop())
        return QSize();
    // What a window manager's title bar takes above a box (most take 24 to
    // 40 pixels); the screen's free area leaves out its panels already.
    constexpr int titleBar = 40;
    const QRect free = screenRoom(prompt.parent ? prompt.parent : QApplication::activeWindow());
    return QSize(free.width(), std::max(0, free.height() - titleBar));
}

QSize promptBoxSize(const UserPrompt& prompt)
{
    if (!haveDesktop())
        return QSize();
    QList<QAbstractButton*> actions;
    const std::unique_ptr<QMessageBox> box(newMessageBox(prompt, &actions));
    // Laid out as for showing, but neither put on the screen nor holding
    // the other windows.
    box->setAttribute(Qt::WA_DontShowOnScreen);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    // The box's one button of its own beside the prompt's: its details.
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole && !actions.contains(button))
            button->click();
    }
    box->show();
    const QSize size = box->size();
    box->hide();
    return size;
}

UserAnswer standardUserPrompt(const UserPrompt& prompt)
{
    UserAnswer answer = defaultAnswer(prompt);
    if (!haveDesktop()) {
        qDebug("%s", qPrintable(prompt.text));
        return answer;
    }
    QWidget* parent = prompt.parent ? prompt.parent : QApplication::activeWindow();
    switch (prompt.kind) {
    case UserPrompt::Message:
    case UserPrompt::Question: {
        QList<QAbstractButton*> actions;
        const std::unique_ptr<QMessageBox> owned(newMessageBox(prompt, &actions));
        owned->exec();
        answer = answerOf(*owned, actions, prompt.defaultButton, prompt.checkBoxChecked);
        break;
    }
    case UserPrompt::OpenFile:
        answer.path = QFileDialog::getOpenFileName(parent, prompt.title, prompt.directory, prompt.filter);
        break;
    case UserPrompt::SaveFile:
        answer.path = QFileDialog::getSaveFileName(parent, prompt.title, prompt.directory, prompt.filter);
        break;
    case UserPrompt::Directory:
        answer.path = QFileDialog::getExistingDirectory(parent, prompt.title, prompt.directory);
        break;
    }
    return answer;
}

UserAnswer askUser(const UserPrompt& prompt)
{
    const UserPromptHandler handler = currentHandler();
    return handler ? handler(prompt) : standardUserPrompt(prompt);
}

QMessageBox* askUserLater(const UserPrompt& prompt, QObject* context, UserAnswered answered)
{
    const UserPromptHandler handler = currentHandler();
    const bool box = prompt.kind == UserPrompt::Message || prompt.kind == UserPrompt::Question;
    if (handler || !haveDesktop() || !box) {
        const QPointer<QObject> alive(context);
        const UserAnswer answer = handler ? handler(prompt) : standardUserPrompt(prompt);
        if (alive && answered)
            answered(answer);
        return nullptr;
    }
    QList<QAbstractButton*> actions;
    QMessageBox* shown = newMessageBox(prompt, &actions);
    // It stands over the window it was asked over but is not that window's:
    // a box that outlives the window (the user closed it) still answers.
    const QPointer<QWidget> over = shown->parentWidget();
    shown->setParent(nullptr, shown->windowFlags());
    // Before the flags of an unasked box: a message box given its
    // modality is given its flags anew.
    shown->setModal(false);
    shown->setWindowModality(Qt::NonModal);
    if (prompt.unasked)
        new KeyboardStaysAway(shown);
    if (over && over->window()->windowHandle()) {
        shown->winId();
        shown->windowHandle()->setTransientParent(over->window()->windowHandle());
    }
    // Gone with its context, unanswered.
    const auto unanswered = std::make_shared<QMetaObject::Connection>(
        QObject::connect(context, &QObject::destroyed, shown, [shown] { delete shown; }));
    const int defaultButton = prompt.defaultButton;
    const bool checked = prompt.checkBoxChecked;
    const auto answer = [shown, actions, defaultButton, checked, unanswered, answered] {
        QObject::disconnect(*unanswered);
        const UserAnswer given = answerOf(*shown, actions, defaultButton, checked);
        shown->deleteLater();
        if (answered)
            answered(given);
    };
    // A button clicked, by the mouse or by a key (Escape clicks its own).
    const auto clicked = std::make_shared<bool>(false);
    QObject::connect(shown, &QMessageBox::buttonClicked, shown, [clicked] { *clicked = true; });
    QObject::connect(shown, &QDialog::finished, context, [shown, answer, clicked] {
        if (*clicked) {
            answer();
            return;
        }
        // Its window closed: an answer only where the user closed it alone.
        // Closed as the program ends it stays unanswered; where a window
        // would not close, the program goes on and so does the question.
        new CloseWatch(shown, [shown, answer](CloseWatch::Verdict verdict) {
            if (verdict == CloseWatch::ClosedByTheUser)
                answer();
            else if (verdict == CloseWatch::CloseRefused)
                shown->show();
        });
    });
    shown->show();
    return shown;
}

QMessageBox* standardModelessPrompt(const UserPrompt& prompt)
{
    if (!haveDesktop()) {
        qDebug("%s", qPrintable(prompt.text));
        return nullptr;
    }
    QMessageBox* box = newMessageBox(prompt);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    if (prompt.unasked)
        new KeyboardStaysAway(box);
    box->show();
    return box;
}

void retellPrompt(QMessageBox* box, const UserPrompt& prompt)
{
    if (!box)
        return;
    box->setWindowTitle(prompt.title);
    box->setIcon(static_cast<QMessageBox::Icon>(prompt.icon));
    box->setText(directedText(prompt.text));
    // Buttons the prompt no longer has are hidden, not deleted: the box
    // keeps what it knows of its buttons (the one Escape presses).
    for (int flag = QMessageBox::FirstButton; flag <= QMessageBox::LastButton; flag <<= 1) {
        const auto standard = static_cast<QMessageBox::StandardButton>(flag);
        QAbstractButton* button = box->button(standard);
        if (prompt.buttons & flag) {
            if (!button)
                button = box->addButton(standard);
            button->setVisible(true);
        } else if (button) {
            button->setVisible(false);
        }
    }
    for (const QPair<int, QString>& caption : prompt.buttonTexts) {
        if (QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(caption.first)))
            button->setText(caption.second);
    }
    if (prompt.defaultAction < 0 && box->button(static_cast<QMessageBox::StandardButton>(prompt.defaultButton)))
        box->setDefaultButton(static_cast<QMessageBox::StandardButton>(prompt.defaultButton));
}

QMessageBox* showModelessPrompt(const UserPrompt& prompt)
{
    const ModelessPromptHandler handler = currentModelessHandler();
    return handler ? handler(prompt) : standardModelessPrompt(prompt);
}

ModelessPromptHandler setModelessPromptHandler(ModelessPromptHandler handler)
{
    ModelessPromptHandler previous = currentModelessHandler();
    currentModelessHandler() = std::move(handler);
    return previous;
}

UserPromptHandler setUserPromptHandler(UserPromptHandler handler)
{
    UserPromptHandler previous = currentHandler();
    currentHandler() = std::move(handler);
    return previous;
}

bool askYesNo(const QString& title, const QString& text, int icon, bool defaultYes, QWidget* parent)
{
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.title = title;
    prompt.text = text;
    prompt.icon = icon;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = defaultYes ? QMessageBox::Yes : QMessageBox::No;
    prompt.parent = parent;
    return askUser(prompt).button == QMessageBox::Yes;
}

int standardDialogRunner(QDialog& dialog)
{
    return dialog.exec();
}

int runDialog(QDialog& dialog)
{
    const DialogRunner runner = currentRunner();
    return runner ? runner(dialog) : standardDialogRunner(dialog);
}

DialogRunner setDialogRunner(DialogRunner runner)
{
    DialogRunner previous = currentRunner();
    currentRunner() = std::move(runner);
    return previous;
}

bool openDesktopUrl(const QUrl& url)
{
    const DesktopOpener opener = currentOpener();
    return opener ? opener(url) : standardDesktopOpener(url);
}

// On Linux the toolkit, too, hands a file or address to the desktop's
// opener when there is one (its other ways are a desktop's own tools): run
// here on its own, it is never waited for, whatever the toolkit's platform.
// The desktop took the link when the opener started; a failing end is
// logged.
bool standardDesktopOpener(const QUrl& url)
{
#ifdef Q_OS_LINUX
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!program.isEmpty()) {
        runDetached(program, { QString::fromLatin1(url.toEncoded()) }, [url](int status) {
            if (status != 0)
                qWarning("the desktop opener ended with %d for %s", status, qPrintable(url.toString()));
        });
        return true;
    }
#endif
    return QDesktopServices::openUrl(url);
}

DesktopOpener setDesktopOpener(DesktopOpener opener)
{
    DesktopOpener previous = currentOpener();
    currentOpener() = std::move(opener);
    return previous;
}

void openMailLink(const QUrl& link, MailAnswer answer)
{
    const MailOpener opener = currentMailOpener();
    if (opener)
        opener(link, answer);
    else
        standardMailOpener(link, answer);
}

// The toolkit hands a link to the desktop's opener (xdg-open) and counts it
// as opened once the opener has started; without a mail program the opener
// ends at once with a failure (3: no program for the link, 4: the program
// failed). A mail link is therefore run through the opener here, the link
// as its one argument (no shell reads it), and its exit status is the
// answer.
void standardMailOpener(const QUrl& link, const MailAnswer& answer)
{
#ifdef Q_OS_LINUX
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        qWarning("no desktop opener (xdg-open) on the search path for a mail");
        QTimer::singleShot(0, QCoreApplication::instance(), [answer] { answer(false); });
        return;
    }
    runDetached(program, { QString::fromLatin1(link.toEncoded()) }, [answer](int status) {
        if (status != 0)
            qWarning("the desktop opener ended with %d: no program took the mail", status);
        answer(status == 0);
    });
#else
    const bool taken = QDesktopServices::openUrl(link);
    QTimer::singleShot(0, QCoreApplication::instance(), [answer, taken] { answer(taken); });
#endif
}

MailOpener setMailOpener(MailOpener opener)
{
    MailOpener previous = currentMailOpener();
    currentMailOpener() = std::move(opener);
    return previous;
}
