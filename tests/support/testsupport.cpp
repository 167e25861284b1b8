#include "testsupport.h"

#include "core/helpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QPointer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QStandardPaths>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Closes a dialog that a test runner did not close itself.
int closeDialog(QDialog& dialog, int result)
{
    // done() stores the result and emits the dialog's finished signals though it was never shown,
    // so code connected to them runs as after a user's close.
    dialog.done(result);
    return result;
}

// Owned here; null before the startup function has run and again after leaveWorkDir().
QTemporaryDir* workDir = nullptr;

void leaveWorkDir()
{
    // The process steps out first: deleting the QTemporaryDir removes the folder, which must not
    // be the current one by then.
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
    // Post routines run while the application object is destroyed, so the folder and its files go
    // with that object, not at the process's exit.
    qAddPostRoutine(leaveWorkDir);
    setUserPromptHandler([](const UserPrompt& prompt) {
        qWarning("unexpected prompt: %s", qPrintable(prompt.text));
        return defaultAnswer(prompt);
    });
    setModelessPromptHandler([](const UserPrompt& prompt) -> QMessageBox* {
        qWarning("unexpected prompt: %s", qPrintable(prompt.text));
        return nullptr;
    });
    setDialogRunner([](QDialog& dialog) {
        qWarning("unexpected dialog: %s %s", dialog.metaObject()->className(),
                 qPrintable(dialog.windowTitle()));
        return closeDialog(dialog, QDialog::Rejected);
    });
    setDesktopOpener([](const QUrl& url) {
        qWarning("unexpected desktop open: %s", qPrintable(url.toString()));
        return false;
    });
    setMailOpener([](const QUrl& link, const MailAnswer& answer) {
        qWarning("unexpected mail: %s", qPrintable(link.toString()));
        // The answer is copied and given from the event loop, because the reference may not
        // outlive this call; the caller thus gets it only after the opener has returned.
        QTimer::singleShot(0, QCoreApplication::instance(), [answer] { answer(false); });
    });
}

} // namespace

// Called from QCoreApplication's constructor, so a test without an application object gets neither
// the folder nor these handlers.
Q_COREAPP_STARTUP_FUNCTION(prepareTestProcess)

QString testWorkDir()
{
    // Without the startup function there is no folder of its own, and the current one serves
    // instead.
    return workDir ? workDir->path() : QDir::currentPath();
}

qint64 threadProcessorMs()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    // User and system time are added before the division, so their fractions of a millisecond
    // count together: 1.9 s user and 0.3 s system give 1000 + 1200000 / 1000 = 2200.
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
           + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

QString tempFilePath(const QString& name)
{
    // Atomic, so that threads asking at the same time get different numbers.
    static std::atomic<int> counter{0};
    const QFileInfo info(name);
    // The number goes before the last suffix, which keeps the file's type: "a.tar.gz" becomes
    // "a.tar_1.gz" on the first call. A folder in name is dropped, and no file is made.
    QString unique = info.completeBaseName() + QLatin1Char('_') + QString::number(++counter);
    if (!info.suffix().isEmpty())
        unique += QLatin1Char('.') + info.suffix();
    return testWorkDir() + QLatin1Char('/') + unique;
}

QString folderOfPathBytes(int bytes, bool umlaut)
{
    QString path = testWorkDir() + QStringLiteral("/long");
    // Bytes still to fill, with the two of the final umlaut set aside. With a start of 30 bytes,
    // 433 asked and umlaut set, 401 are left: a part of 201, then one of 200, and 30 + 401 + 2 =
    // 433.
    int left = bytes - path.toUtf8().size() - (umlaut ? 2 : 0);
    if (left < 0)
        return QString();
    // Names of at most 200 bytes; a "/" and one letter at least.
    while (left > 0) {
        int part = qMin(left, 201);
        // A remainder of 1 would hold a slash but no letter, so this part gives one byte up: 202
        // left splits into 200 and 2, not 201 and 1.
        if (left - part == 1)
            --part;
        // Reached when just one byte was to be filled from the start; no name fits there.
        if (part < 2)
            return QString();
        path += QLatin1Char('/') + QString(part - 1, QLatin1Char('d'));
        left -= part;
    }
    // Lengthens the last name rather than starting a new one, hence no slash.
    if (umlaut)
        path += QStringLiteral("ä");
    return QDir().mkpath(path) && path.toUtf8().size() == bytes ? path : QString();
}

void useTestSettings(const QString& applicationName)
{
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = testWorkDir() + QStringLiteral("/settings");
    // Setting a path has no effect on QSettings objects that already exist, so this function has
    // to run before the test makes its first one.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    QCoreApplication::setOrganizationName(QStringLiteral("Kavo_Velto"));
    QCoreApplication::setApplicationName(applicationName);
}

bool writeTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The folders come first, as opening does not create them; a file already there is overwritten
    // from empty.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
           && file.write(bytes) == bytes.size();
}

int openDescriptors(const QString& path)
{
    // The links in /proc name resolved paths, so path is resolved too. For a missing file this is
    // empty, and the count stays 0.
    const QString file = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& descriptor : descriptors.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (!file.isEmpty() && descriptor.symLinkTarget() == file)
            ++count;
    }
    return count;
}

QByteArray attributeHeavyElements(int attributes, int elements)
{
    // The elements stand side by side without a root; a caller that needs a well-formed document
    // wraps them.
    QByteArray element("<a");
    for (int i = 0; i < attributes; ++i)
        element += " a" + QByteArray::number(i) + "=\"x\"";
    return (element + "/>").repeated(elements);
}

QString testDataPath(const QString& relative)
{
    const QByteArray base = qgetenv("JORV_TEST_DATA");
    return QString::fromLocal8Bit(base) + QLatin1Char('/') + relative;
}

int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray content = file.readAll();
    if (!content.startsWith("%PDF") || !content.contains("%%EOF"))
        return -1;
    const QByteArray page("/Type /Page");
    int count = 0;
    for (int at = content.indexOf(page); at >= 0; at = content.indexOf(page, at + page.size())) {
        // The character after the match tells a page from the page tree: "/Type /Pages" goes on
        // with a letter and is not counted. A match at the very end of the file gets a line break
        // in its place, which counts.
        const char next = content.size() > at + page.size() ? content.at(at + page.size()) : '\n';
        if (!isalpha(static_cast<unsigned char>(next)))
            ++count;
    }
    return count;
}

QString pdfLayoutText(const QString& path)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // A reader that did not start or took over 30 seconds gives an empty text; QProcess's
    // destructor kills one that still runs.
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

PromptRecorder::PromptRecorder()
{
    // The handlers installed here hold this, so the recorder has to stay at its address until the
    // destructor has taken them out again.
    previous = setUserPromptHandler([this](const UserPrompt& prompt) {
        prompts.append(prompt);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return defaultAnswer(prompt);
    });
    previousModeless = setModelessPromptHandler([this](const UserPrompt& prompt) {
        prompts.append(prompt);
        QMessageBox* box = newMessageBox(prompt);
        // Closing the box deletes it, which turns its entry in boxes to null.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        boxes.append(box);
        return box;
    });
    previousRunner = setDialogRunner([this](QDialog& dialog) {
        dialogs.append({ QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle() });
        if (dialogActions.isEmpty())
            return closeDialog(dialog, QDialog::Rejected);
        const DialogAction action = dialogActions.takeFirst();
        // A result no dialog ends with tells whether the action closed it.
        const int open = INT_MIN;
        dialog.setResult(open);
        // The action may end the dialog's owner, and the dialog with it.
        const QPointer<QDialog> alive(&dialog);
        const int result = action(dialog);
        if (!alive)
            return result;
        // An action that closed the dialog itself decides the result, whatever it returned: after
        // accept() and a return of 0 the caller gets Accepted. An action from queueDialog(int)
        // leaves the marker in place, so its number closes the dialog below.
        if (dialog.result() != open)
            return dialog.result();
        return closeDialog(dialog, result);
    });
}

PromptRecorder::~PromptRecorder()
{
    // The former handlers are back before the boxes go, so a prompt raised by a deletion no longer
    // reaches this recorder.
    setUserPromptHandler(previous);
    setDialogRunner(previousRunner);
    setModelessPromptHandler(previousModeless);
    for (const QPointer<QMessageBox>& box : qAsConst(boxes))
        delete box.data();
}

void PromptRecorder::queueAnswer(int button, const QString& path)
{
    UserAnswer answer;
    answer.button = button;
    answer.path = path;
    answers.append(answer);
}

void PromptRecorder::queueAnswer(const UserAnswer& answer)
{
    answers.append(answer);
}

void PromptRecorder::queueAction(int index, bool checked)
{
    // The button keeps the default of UserAnswer; only the action's index and the check box are
    // set.
    UserAnswer answer;
    answer.action = index;
    answer.checked = checked;
    answers.append(answer);
}

void PromptRecorder::queueDialog(int result)
{
    dialogActions.append([result](QDialog&) { return result; });
}

void PromptRecorder::queueDialog(DialogAction action)
{
    dialogActions.append(std::move(action));
}

// The old value is read before the body changes it. An unset and an empty TZ both read as empty,
// so wasSet keeps them apart for the destructor.
TimeZoneScope::TimeZoneScope(const QByteArray& zone) : previous(qgetenv("TZ")), wasSet(qEnvironmentVariableIsSet("TZ"))
{
    qputenv("TZ", zone);
    // Makes the C library take over the changed variable for its local time.
    tzset();
}

TimeZoneScope::~TimeZoneScope()
{
    if (wasSet)
        qputenv("TZ", previous);
    else
        qunsetenv("TZ");
    tzset();
}

// The path of the link is built from folder, which therefore has to be declared before zoneFile.
SystemZoneScope::SystemZoneScope(const QByteArray& zone)
    : zoneFile(folder.filePath(QStringLiteral("localtime"))), previous(qgetenv("TZ")),
      wasSet(qEnvironmentVariableIsSet("TZ"))
{
    // If the copy or the link fails, TZ stays untouched, named stays false, and the destructor has
    // nothing to restore.
    const QString copy = zoneCopy(zone);
    if (copy.isEmpty() || !QFile::link(copy, zoneFile))
        return;
    tzUnset = true;
    qunsetenv("TZ");
    named = nameSystemTimeZone(QFile::encodeName(zoneFile).constData());
}

SystemZoneScope::~SystemZoneScope()
{
    if (!tzUnset)
        return;
    // Cleared in any case, so that neither the test's zone file nor a value set meanwhile remains.
    // A former value ":/etc/localtime" is then handed on without its colon, and put back as plain
    // text only if naming it fails.
    qunsetenv("TZ");
    // A zone file the core library named is named again the same way.
    if (wasSet && !(previous.startsWith(':') && nameSystemTimeZone(previous.constData() + 1)))
        qputenv("TZ", previous);
    tzset();
}

bool SystemZoneScope::change(const QByteArray& zone)
{
    const QString copy = zoneCopy(zone);
    // The new link is made beside the old one and renamed over it, so a reader finds either the
    // old zone or the new, never a missing file. The rename also frees the ".next" name for the
    // next change.
    const QString next = zoneFile + QStringLiteral(".next");
    return !copy.isEmpty() && QFile::link(copy, next)
           && std::rename(QFile::encodeName(next).constData(), QFile::encodeName(zoneFile).constData()) == 0;
}

QString SystemZoneScope::zoneCopy(const QByteArray& zone)
{
    const QString name = QString::fromLatin1(zone);
    // Slashes become underscores to keep the copies flat in the folder: "Europe/Berlin" is kept as
    // "Europe_Berlin". A zone copied before is used again. The replacement works on a temporary,
    // as name is still needed with its slash for the source path.
    const QString copy = folder.filePath(QString(name).replace(QLatin1Char('/'), QLatin1Char('_')));
    if (!folder.isValid() || (!QFile::exists(copy) && !QFile::copy(QStringLiteral("/usr/share/zoneinfo/") + name, copy)))
        return QString();
    return copy;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // Without this the first write beyond the limit ends the process.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return;
    previousLimit = limit.rlim_cur;
    // Only the soft limit is lowered; the hard one stays, which lets the destructor raise the soft
    // one again without privileges.
    limit.rlim_cur = rlim_t(bytes);
    active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    if (active && getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = rlim_t(previousLimit);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Put back after the limit, and also when no limit was set, since the constructor changes the
    // handler first.
    std::signal(SIGXFSZ, previousHandler);
}

namespace {

// Size and resident size of the process in bytes (/proc/self/statm).
bool processMemory(quint64* size, quint64* resident)
{
    // The first two numbers are the total and the resident size in pages; with pages of 4096
    // bytes, 1000 of them are 4096000 bytes.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return false;
    unsigned long pages = 0;
    unsigned long residentPages = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &pages, &residentPages) == 2;
    std::fclose(statm);
    const quint64 pageSize = quint64(sysconf(_SC_PAGESIZE));
    *size = quint64(pages) * pageSize;
    *resident = quint64(residentPages) * pageSize;
    return read;
}

} // namespace

// Lives on the heap, so the thread can hold a plain pointer to it until the destructor has joined
// the thread.
struct MemoryLimit::Watchdog
{
    std::atomic<bool> stop{false};
    std::thread thread;
};

MemoryLimit::MemoryLimit(qint64 megabytes)
{
    quint64 size = 0;
    quint64 resident = 0;
    // Without a starting size no limit can be worked out, so none is set.
    if (!processMemory(&size, &resident))
        return;
    const quint64 extra = quint64(megabytes) * 1024 * 1024;
    if (sanitizedBuild) {
        watchdog = new Watchdog;
        // Measured from the resident size, as the address space says little in a sanitized build.
        const quint64 ceiling = resident + extra;
        Watchdog* dog = watchdog;
        watchdog->thread = std::thread([dog, ceiling] {
            while (!dog->stop.load()) {
                quint64 nowSize = 0;
                quint64 nowResident = 0;
                // A failed reading skips this round instead of ending the process.
                if (processMemory(&nowSize, &nowResident) && nowResident > ceiling) {
                    std::fprintf(stderr, "MemoryLimit: %llu MB resident, beyond the limit of this test\n",
                                 static_cast<unsigned long long>(nowResident >> 20));
                    std::abort();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        return;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    previousLimit = limit.rlim_cur;
    // RLIMIT_AS counts the whole address space, so what is already mapped is added to the extra.
    // The sum is cut to the hard limit below, because setrlimit() refuses a soft limit above it.
    limit.rlim_cur = rlim_t(size + extra);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_cur > limit.rlim_max)
        limit.rlim_cur = limit.rlim_max;
    limited = setrlimit(RLIMIT_AS, &limit) == 0;
}

MemoryLimit::~MemoryLimit()
{
    if (watchdog) {
        // The thread sees the flag after its current pause of 5 ms at the latest. It must be
        // joined before the delete: it reads the flag, and destroying a joinable std::thread ends
        // the program.
        watchdog->stop.store(true);
        watchdog->thread.join();
        delete watchdog;
    }
    rlimit limit{};
    if (limited && getrlimit(RLIMIT_AS, &limit) == 0) {
        limit.rlim_cur = rlim_t(previousLimit);
        setrlimit(RLIMIT_AS, &limit);
    }
}

namespace {
std::mutex debugLogMutex;   // guards DebugLog::current and its messages
}

DebugLog* DebugLog::current = nullptr;

DebugLog::DebugLog()
{
    // Held until current is set, so a message from another thread that reaches record() meanwhile
    // waits and goes to this log.
    std::lock_guard<std::mutex> lock(debugLogMutex);
    // For a log within another, the former handler is record() itself; the inner destructor
    // installs it again, and current leads back to the outer log.
    previous = qInstallMessageHandler(record);
    outer = current;
    current = this;
}

DebugLog::~DebugLog()
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    qInstallMessageHandler(previous);
    current = outer;
}

int DebugLog::count(const QString& message) const
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    // Compares whole messages, not parts of them, as has() and timesOf() do.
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
    // The caller gets a list of its own, which later messages do not change.
    return messages;
}

QStringList DebugLog::lines(QtMsgType type) const
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    QStringList found;
    for (const Entry& message : levelled) {
        if (message.type == type)
            found.append(message.text);
    }
    return found;
}

QList<qint64> DebugLog::timesOf(const QString& message) const
{
    std::lock_guard<std::mutex> lock(debugLogMutex);
    QList<qint64> times;
    for (const Entry& entry : levelled) {
        if (entry.text == message)
            times.append(entry.at);
    }
    return times;
}

void DebugLog::record(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The mutex is not recursive: code that holds it must not log, or its thread would wait here
    // for itself.
    std::lock_guard<std::mutex> lock(debugLogMutex);
    // Null when a message was already on its way here as the last log ended; it is dropped.
    if (current) {
        // A clock started just now holds the present moment, which msecsSinceReference() gives as
        // a number comparable between messages.
        QElapsedTimer clock;
        clock.start();
        current->messages.append(message);
        current->levelled.append({type, message, clock.msecsSinceReference()});
    }
}

DesktopRecorder::DesktopRecorder(bool answer)
{
    previous = setDesktopOpener([this, answer](const QUrl& url) {
        urls.append(url);
        return answer;
    });
    previousMail = setMailOpener([this, answer](const QUrl& link, const MailAnswer& reply) {
        urls.append(link);
        // The timer may fire after the recorder is gone, so it shares the counter instead of
        // holding this. It counts before replying, so code run by the reply already sees this mail
        // as answered.
        QTimer::singleShot(0, QCoreApplication::instance(), [count = answered, answer, reply] {
            ++*count;
            reply(answer);
        });
    });
}

DesktopRecorder::~DesktopRecorder()
{
    setDesktopOpener(previous);
    setMailOpener(previousMail);
}

DesktopOpenerStandIn::DesktopOpenerStandIn(int exitStatus, int seconds)
{
    static int made = 0;
    folder = testWorkDir() + QStringLiteral("/opener-%1").arg(++made);
    QDir().mkpath(folder);
    // Opens a shell quote that the script text closes after each file name appended to it.
    const QByteArray quoted = "'" + QFile::encodeName(folder);
    if (exitStatus != none) {
        // Each run: the count of its arguments, then each on a line, added
        // in one write (runs started together must not mix their lines); a
        // line in "ended" when it ends.
        QByteArray script = "#!/bin/sh\nrun=$(printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done)\n"
                            "printf '%s\\n' \"$run\" >> "
                            + quoted + "/runs'\n";
        if (seconds == untilReleased)
            script += "while [ ! -e " + quoted + "/release' ]; do /bin/sleep 0.02; done\n";
        else if (seconds > 0)
            script += "/bin/sleep " + QByteArray::number(seconds) + "\n";
        // Written before the exit, so ended() may count a run whose process is just about to
        // finish.
        script += "echo ended >> " + quoted + "/ended'\n";
        if (exitStatus != 0)
            script += "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit "
                      + QByteArray::number(exitStatus) + "\n";
        const QString path = folder + QStringLiteral("/xdg-open");
        writeTestFile(path, script);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    previousPath = qgetenv("PATH");
    // The folder becomes the whole search path, which is why the script calls sleep by its full
    // path.
    qputenv("PATH", QFile::encodeName(folder));
    previous = setDesktopOpener(DesktopOpener());
    previousMail = setMailOpener(MailOpener());
}

DesktopOpenerStandIn::~DesktopOpenerStandIn()
{
    // A run still waiting ends, as its mail program would be closed.
    release();
    setDesktopOpener(previous);
    setMailOpener(previousMail);
    qputenv("PATH", previousPath);
}

int DesktopOpenerStandIn::ended() const
{
    QFile file(folder + QStringLiteral("/ended"));
    // One line for each ended run; before the first has ended there is no file, hence 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
}

void DesktopOpenerStandIn::release() const
{
    // The file's existence is the signal, not its content. It stays, so runs started later do not
    // wait either.
    writeTestFile(folder + QStringLiteral("/release"), QByteArray());
}

QList<QStringList> DesktopOpenerStandIn::runs() const
{
    QFile file(folder + QStringLiteral("/runs"));
    QList<QStringList> out;
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && !lines.at(i).isEmpty();) {
        const int count = lines.at(i).toInt();
        out << lines.mid(i + 1, count);
        i += 1 + count;
    }
    return out;
}

QList<int> idsOfLetters(const QHash<QChar, int>& letterIds, const QString& letters)
{
    QList<int> out;
    for (const QChar letter : letters)
        out << letterIds.value(letter);
    return out;
}
