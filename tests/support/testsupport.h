// Test support: every test program runs in a fresh temporary working folder,
// and no message box, question or file dialog ever waits for a user.
#pragma once

#include "core/usermessages.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>

// The temporary working folder this test program was started in.
QString testWorkDir();

// A path for a new file in the working folder ("name" made unique per call).
QString tempFilePath(const QString& name);

// Path of a file below tests/data/.
QString testDataPath(const QString& relative);

// Records every prompt shown while it lives and answers them: first from the
// queued answers, then with each prompt's default button.
class PromptRecorder
{
public:
    PromptRecorder();
    ~PromptRecorder();
    PromptRecorder(const PromptRecorder&) = delete;
    PromptRecorder& operator=(const PromptRecorder&) = delete;

    void queueAnswer(int button, const QString& path = QString());

    QList<UserPrompt> prompts;

private:
    QList<UserAnswer> answers;
    UserPromptHandler previous;
};

// Collects the messages of the run while it lives (and keeps them out of
// the test output). Messages may come from any thread; while another thread
// may still log, read them through count, has and lines, not messages.
class DebugLog
{
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    int count(const QString& message) const;
    bool has(const QString& message) const;
    QStringList lines() const;

    QStringList messages;

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message);
    static DebugLog* current;
    QtMessageHandler previous;
};
