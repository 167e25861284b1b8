#include "usermessages.h"

#include <QApplication>
#include <QDebug>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

UserPromptHandler& currentHandler()
{
    static UserPromptHandler handler;
    return handler;
}

bool haveDesktop()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
           && QGuiApplication::primaryScreen() != nullptr;
}

} // namespace

UserAnswer standardUserPrompt(const UserPrompt& prompt)
{
    UserAnswer answer;
    answer.button = prompt.defaultButton;
    if (!haveDesktop()) {
        qDebug("%s", qPrintable(prompt.text));
        return answer;
    }
    QWidget* parent = prompt.parent ? prompt.parent : QApplication::activeWindow();
    switch (prompt.kind) {
    case UserPrompt::Message:
    case UserPrompt::Question: {
        QMessageBox box(static_cast<QMessageBox::Icon>(prompt.icon), prompt.title, prompt.text,
                        static_cast<QMessageBox::StandardButtons>(prompt.buttons), parent);
        box.setDefaultButton(static_cast<QMessageBox::StandardButton>(prompt.defaultButton));
        box.exec();
        answer.button = box.standardButton(box.clickedButton());
        if (answer.button == QMessageBox::NoButton)
            answer.button = prompt.defaultButton;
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
