// The boxes the club and person editors share, each titled with the
// editor's window title and shown through askUser().
#pragma once

#include <QString>

class QWidget;

// A message box with one OK button.
void showEditorBox(QWidget* editor, const QString& text, int icon);
// The question (text) what becomes of the shown values after the record was
// deleted in the database: true for Save, false for Discard (the default).
bool askSaveRemovedRecord(QWidget* editor, const QString& text);
