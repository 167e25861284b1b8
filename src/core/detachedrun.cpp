#include "detachedrun.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <vector>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#else
#include <QProcess>
#endif

namespace {

void tellLater(DetachedEnd ended, int status)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [ended = std::move(ended), status] { ended(status); });
}

#ifdef Q_OS_UNIX
// The descriptor on which the shell between this program and the one it
// runs writes that one's exit status.
constexpr int statusDescriptor = 3;

// The shell runs the program (its arguments "$@") without the status
// descriptor, so that neither it nor a program it starts holds it, and then
// writes its exit status there. A status written after this program quit
// ends the shell (a broken pipe); the program has ended by then.
const char statusScript[] = "\"$@\" 3>&-; echo $? >&3";

// Reads the status the shell writes and ends the shell's run (a child of
// this program) once the shell has gone; the child of the application
// object, so that quitting closes its end of the pipe.
class DetachedWatch : public QObject
{
public:
    DetachedWatch(pid_t shell, int descriptor, DetachedEnd ended)
        : QObject(QCoreApplication::instance()), shell(shell), descriptor(descriptor), ended(std::move(ended))
    {
        notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { readStatus(); });
    }

    ~DetachedWatch() override
    {
        delete notifier;
        if (descriptor >= 0)
            ::close(descriptor);
    }

private:
    void readStatus()
    {
        char buffer[32];
        for (;;) {
            const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
            if (got > 0) {
                // A status has a few digits; anything more is no status.
                if (text.size() < 16)
                    text.append(buffer, int(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            break;  // the shell has ended (or the pipe failed)
        }
        notifier->setEnabled(false);
        ::close(descriptor);
        descriptor = -1;
        bool number = false;
        const int status = text.trimmed().toInt(&number);
        const DetachedEnd tell = std::move(ended);
        endShell();
        tell(number ? status : -1);
    }

    // The shell closes its descriptors as it ends, just before it can be
    // collected: never waited for, it is looked for again a moment later.
    void endShell()
    {
        int status = 0;
        pid_t got;
        do
            got = ::waitpid(shell, &status, WNOHANG);
        while (got < 0 && errno == EINTR);
        if (got == 0 && ++looks < 1000) {
            QTimer::singleShot(10, this, [this] { endShell(); });
            return;
        }
        deleteLater();
    }

    const pid_t shell;
    int descriptor;
    DetachedEnd ended;
    QSocketNotifier* notifier = nullptr;
    QByteArray text;
    int looks = 0;
};

void spawnDetached(const QString& program, const QStringList& arguments, DetachedEnd ended)
{
    QList<QByteArray> words{ QByteArrayLiteral("/bin/sh"), QByteArrayLiteral("-c"), QByteArray(statusScript),
                             QByteArrayLiteral("sh"), QFile::encodeName(program) };
    for (const QString& argument : arguments)
        words << argument.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        tellLater(std::move(ended), -1);
        return;
    }
    int writeEnd = pipeEnds[1];
    if (writeEnd == statusDescriptor) {
        // Moved, so that the child's copy of it loses close-on-exec.
        writeEnd = ::fcntl(pipeEnds[1], F_DUPFD_CLOEXEC, statusDescriptor + 1);
        ::close(pipeEnds[1]);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, statusDescriptor);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#else
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
#endif
    posix_spawnattr_setflags(&attributes, flags);
    sigset_t mask;
    sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attributes, &mask);
    // Whatever this program ignores or handles, the other one starts with
    // the system's defaults.
    for (const int signal : { SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM })
        sigaddset(&mask, signal);
    posix_spawnattr_setsigdefault(&attributes, &mask);

    pid_t shell = 0;
    const int failed = writeEnd < 0 ? EBADF
                                    : posix_spawn(&shell, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (failed != 0) {
        ::close(pipeEnds[0]);
        qWarning("%s could not be started: %s", qPrintable(program), strerror(failed));
        tellLater(std::move(ended), -1);
        return;
    }
    ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    new DetachedWatch(shell, pipeEnds[0], std::move(ended));
}
#endif

} // namespace

void runDetached(const QString& program, const QStringList& arguments, DetachedEnd ended)
{
    if (!QCoreApplication::instance()) {
        ended(-1);
        return;
    }
#ifdef Q_OS_UNIX
    spawnDetached(program, arguments, std::move(ended));
#else
    // Without a way to learn its end: told as started.
    tellLater(std::move(ended), QProcess::startDetached(program, arguments) ? 0 : -1);
#endif
}
