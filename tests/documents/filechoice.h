// Answers the export file dialogs of the document tests.
#pragma once

#include "testsupport.h"

#include <QString>
#include <QStringList>

// What a file dialog showed when it was answered.
struct FileChoice
{
    QString folder;
    QString proposed;
    QStringList filters;
    QString title;
};

// Answers the next file dialog with the file under the filter that begins
// with filterStart; records what the dialog showed when seen is given.
void chooseFile(PromptRecorder& recorder, const QString& path, const QString& filterStart,
                FileChoice* seen = nullptr);
