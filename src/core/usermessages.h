// The one way the program talks to the user through modal boxes.
//
// Every message box, question and file dialog of the program is described as a
// UserPrompt and handed to askUser(). The installed handler shows it; tests
// install their own handler so that no test ever waits for a modal window.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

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
};

struct UserAnswer
{
    int button = 0;               // QMessageBox::StandardButton pressed
    QString path;                 // file dialogs: the chosen path, empty when cancelled
};

using UserPromptHandler = std::function<UserAnswer(const UserPrompt&)>;

// Shows the prompt through the installed handler.
UserAnswer askUser(const UserPrompt& prompt);

// Replaces the handler; returns the one that was installed before.
// An empty handler restores the standard one.
UserPromptHandler setUserPromptHandler(UserPromptHandler handler);

// The standard handler: Qt's modal boxes and file dialogs. Without a widget
// application (or without a screen) messages go to the debug log and every
// prompt is answered with its default button.
UserAnswer standardUserPrompt(const UserPrompt& prompt);

// Yes/No question with the given default (QMessageBox::Yes or ::No);
// true when the user answered Yes.
bool askYesNo(const QString& title, const QString& text, int icon, bool defaultYes,
              QWidget* parent = nullptr);
