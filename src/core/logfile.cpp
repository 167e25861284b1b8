#include "logfile.h"

#include "helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QTime>

#include <cstdio>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QFile logFile;
QString logPath;
QElapsedTimer logFlushTimer;
QMutex logMutex; // lines may come from the transport's worker thread too

#ifndef Q_OS_WIN
// The log's fixed path lies in a folder every user may write into. It is
// taken only when it is (or becomes) a plain file of this user with one
// name, and only then truncated; a link or another user's file there is
// never written into. The mode is checked to be exactly owner-only.
int openOwnFile(const QByteArray& path)
{
    // O_NONBLOCK: a FIFO planted there must not block the start.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1
        || fchmod(fd, 0600) != 0 || ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A new file of its own beside the fixed path: "<name>-XXXXXX.log", made
// with exclusive creation.
int openFreshFile(const QString& fixedPath, QString& path)
{
    QByteArray pattern = QFile::encodeName(fixedPath);
    pattern.insert(pattern.size() - 4, "-XXXXXX");
    const int fd = mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fchmod(fd, 0600) != 0) {
        ::close(fd);
        ::unlink(pattern.constData());
        return -1;
    }
    path = QFile::decodeName(pattern);
    return fd;
}
#endif

const char* levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "Debug";
    case QtWarningMsg: return "Warning";
    case QtCriticalMsg: return "Critical";
    case QtFatalMsg: return "Fatal";
    default: return "Assert";
    }
}
} // namespace

QString logFilePath()
{
    return logPath;
}

void openLogFile()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = QFileInfo(QCoreApplication::applicationFilePath()).baseName();
    const QString path = QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".log");

    QMutexLocker locker(&logMutex);
    if (logFile.isOpen())
        logFile.close();
#ifdef Q_OS_WIN
    logFile.setFileName(path);
    logPath = path;
    printf("open debugfile: %s\n", path.toLatin1().constData());
    fflush(stdout);
    logFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                           | QFileDevice::ReadOther | QFileDevice::WriteOther);
    logFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
#else
    // The log holds SQL with names and addresses: owner only, never through
    // a link, and never into a file that another user left at its path.
    QString used = path;
    int fd = openOwnFile(QFile::encodeName(path));
    if (fd >= 0) {
        printf("open debugfile: %s\n", path.toLatin1().constData());
    } else {
        fd = openFreshFile(path, used);
        printf("open debugfile: %s (%s is not a file of this user)\n", used.toLatin1().constData(),
               path.toLatin1().constData());
    }
    fflush(stdout);
    logPath = used;
    logFile.setFileName(used);
    if (fd >= 0 && !logFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        ::close(fd);
#endif
    logFlushTimer.start();
    locker.unlock();
    qInstallMessageHandler(logMessageHandler);
}

void logMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const QString line = QStringLiteral("%1 %2 %3")
                             .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss:zzz")),
                                  QLatin1String(levelWord(type)), message);
    QMutexLocker locker(&logMutex);
    if (!logFile.isOpen())
        return;
    logFile.write(line.toLocal8Bit());
    logFile.write("\n");
    if (type != QtDebugMsg || !logFlushTimer.isValid() || logFlushTimer.elapsed() > 1000) {
        logFile.flush();
        logFlushTimer.restart();
    }
}

bool compressFile(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray packed = qCompress(in.readAll(), 9);
    const bool ok = out.write(packed) == packed.size();
    out.close();
    return ok && out.error() == QFileDevice::NoError;
}

bool writeCompressed(const QByteArray& data, const QString& target)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray packed = qCompress(data, 9);
    const bool ok = out.write(packed) == packed.size();
    out.close();
    return ok && out.error() == QFileDevice::NoError;
}

bool uncompressFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = uncompressChecked(in.readAll());
    in.close();
    if (data.isEmpty())
        return false;
    return saveWholeFile(target, data);
}

bool saveWholeFile(const QString& target, const QByteArray& data, QString* error)
{
    QSaveFile out(target);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (ok) {
        ok = out.write(data) == data.size();
        if (ok)
            ok = out.commit();
        else
            out.cancelWriting();
    }
    if (!ok && error)
        *error = out.errorString();
    return ok;
}
