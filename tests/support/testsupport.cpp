#include "testsupport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <mutex>

namespace {

QTemporaryDir* workDir = nullptr;

void leaveWorkDir()
{
    QDir::setCurrent(QDir::tempPath());
    delete workDir;
    workDir = nullptr;
}

// Runs as soon as the test's application object exists: a fresh working
// folder, and prompts that never block (a test that did not expect a prompt
// sees it in the log, answered with the default button).
void prepareTestProcess()
{
    workDir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/jorvtest-XXXXXX"));
    QDir::setCurrent(workDir->path());
    qAddPostRoutine(leaveWorkDir);
    setUserPromptHandler([](const UserPrompt& prompt) {
        qWarning("unexpected prompt: %s", qPrintable(prompt.text));
        UserAnswer answer;
        answer.button = prompt.defaultButton;
        return answer;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(prepareTestProcess)

QString testWorkDir()
{
    return workDir ? workDir->path() : QDir::currentPath();
}

QString tempFilePath(const QString& name)
{
    static std::atomic<int> counter{0};
    const QFileInfo info(name);
    QString unique = info.completeBaseName() + QLatin1Char('_') + QString::number(++counter);
    if (!info.suffix().isEmpty())
        unique += QLatin1Char('.') + info.suffix();
    return testWorkDir() + QLatin1Char('/') + unique;
}

QString testDataPath(const QString& relative)
{
    const QByteArray base = qgetenv("JORV_TEST_DATA");
    return QString::fromLocal8Bit(base) + QLatin1Char('/') + relative;
}

PromptRecorder::PromptRecorder()
{
    previous = setUserPromptHandler([this](const UserPrompt& prompt) {
        prompts.append(prompt);
        if (!answers.isEmpty())
            return answers.takeFirst();
        UserAnswer answer;
        answer.button = prompt.defaultButton;
        return answer;
    });
}

PromptRecorder::~PromptRecorder()
{
    setUserPromptHandler(previous);
}

void PromptRecorder::queueAnswer(int button, const QString& path)
{
    UserAnswer answer;
    answer.button = button;
    answer.path = path;
    answers.append(answer);
}

namespace {
std::mutex debugLogMutex;   // guards DebugLog::current and its messages
}

DebugLog* DebugLog::current = nullptr;

DebugLog::DebugLog()
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    previous = qInstallMessageHandler(record);
    current = this;
}

DebugLog::~DebugLog()
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    qInstallMessageHandler(previous);
    current = nullptr;
}

int DebugLog::count(const QString& message) const
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    return messages.count(message);
}

bool DebugLog::has(const QString& message) const
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    return messages.contains(message);
}

QStringList DebugLog::lines() const
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    return messages;
}

void DebugLog::record(QtMsgType, const QMessageLogContext&, const QString& message)
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    if (current)
        current->messages.append(message);
}
