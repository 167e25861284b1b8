#include "usermessages.h"

#include "detachedrun.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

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

// Keeps a box from taking input for a while once it is in sight
// (UserPrompt::holdInputMs): its buttons disabled, every key, mouse press
// and close of the window system that reaches the box or a widget of it
// swallowed, until its timer ticks. A child of the box: it goes with it.
class InputHold : public QObject
{
public:
    InputHold(QMessageBox* box, int ms) : QObject(box), box(box), timer(new QTimer(this))
    {
        timer->setObjectName(QLatin1String(promptInputHoldName));
        timer->setSingleShot(true);
        timer->setInterval(ms);
        connect(timer, &QTimer::timeout, this, &InputHold::release);
        box->installEventFilter(this);
    }

    ~InputHold() override
    {
        if (holding)
            QCoreApplication::instance()->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // In sight from now on: its own handling of the show is done (a
        // box without buttons got its OK), the window comes up next.
        if (!holding && object == box && event->type() == QEvent::ShowToParent) {
            hold();
            return false;
        }
        if (!holding)
            return false;
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || (widget != box && !box->isAncestorOf(widget)))
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken: no shortcut (a button's Alt+letter) is tried, and the
            // key itself is swallowed below.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            event->accept();
            return true;
        case QEvent::Close:
            // The window system's close (the title bar, Alt+F4) would
            // answer with the escape button; the program's own close goes.
            if (!event->spontaneous())
                return false;
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    void hold()
    {
        box->removeEventFilter(this);
        focused = box->focusWidget();
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            if (button->isEnabled()) {
                button->setEnabled(false);
                disabled.append(button);
            }
        }
        holding = true;
        QCoreApplication::instance()->installEventFilter(this);
        timer->start();
    }

    void release()
    {
        holding = false;
        QCoreApplication::instance()->removeEventFilter(this);
        for (const QPointer<QAbstractButton>& button : qAsConst(disabled)) {
            if (button)
                button->setEnabled(true);
        }
        disabled.clear();
        // The focus where it was as the box opened (its default button), so
        // that Return and Space answer as in any box.
        QWidget* focus = focused ? focused.data() : box->defaultButton();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }

    QMessageBox* const box;
    QTimer* const timer;
    bool holding = false;
    QPointer<QWidget> focused;
    QList<QPointer<QAbstractButton>> disabled;
};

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
        QMessageBox& box = *owned;
        QCheckBox* checkBox = box.checkBox();
        if (prompt.holdInputMs > 0)
            new InputHold(&box, prompt.holdInputMs);
        box.exec();
        answer.action = actions.indexOf(box.clickedButton());
        answer.button = answer.action >= 0 ? int(QMessageBox::NoButton)
                                           : int(box.standardButton(box.clickedButton()));
        if (answer.action < 0 && answer.button == QMessageBox::NoButton)
            answer.button = prompt.defaultButton;
        if (checkBox)
            answer.checked = checkBox->isChecked();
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

QMessageBox* standardModelessPrompt(const UserPrompt& prompt)
{
    if (!haveDesktop()) {
        qDebug("%s", qPrintable(prompt.text));
        return nullptr;
    }
    QMessageBox* box = newMessageBox(prompt);
    if (prompt.holdInputMs > 0)
        new InputHold(box, prompt.holdInputMs);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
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
