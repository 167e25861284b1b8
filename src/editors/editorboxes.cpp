/*
 * Builds the prompts the editors put before the user and hands them to askUser(), with the editor
 * as parent; the editor must not be null, as its title is read.
 */
#include "editorboxes.h"

#include "core/usermessages.h"

#include <QMessageBox>
#include <QWidget>

void showEditorBox(QWidget* editor, const QString& text, int icon)
{
    UserPrompt box;
    box.title = editor->windowTitle();
    box.text = text;
    box.icon = icon;
    box.parent = editor;
    askUser(box);
}

bool askSaveRemovedRecord(QWidget* editor, const QString& text)
{
    UserPrompt question;
    question.title = editor->windowTitle();
    question.text = text;
    question.icon = QMessageBox::Warning;
    question.buttons = QMessageBox::Discard | QMessageBox::Save;
    question.defaultButton = QMessageBox::Discard;
    question.parent = editor;
    // Any answer other than Save counts as Discard.
    return askUser(question).button == QMessageBox::Save;
}
