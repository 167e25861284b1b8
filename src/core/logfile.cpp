#include "logfile.h"

#include "helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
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
    logFile.setFileName(path);
    logPath = path;
    printf("open debugfile: %s\n", path.toLatin1().constData());
    fflush(stdout);
#ifdef Q_OS_WIN
    logFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                           | QFileDevice::ReadOther | QFileDevice::WriteOther);
    logFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
#else
    // The log holds SQL with names and addresses: owner only, and never
    // through a symbolic link planted at its path in the shared folder.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600);
        if (!logFile.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
            ::close(fd);
    }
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
    QFile out(target);
    bool ok = false;
    bool targetOpened = false;
    if (in.open(QIODevice::ReadOnly)) {
        targetOpened = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        if (targetOpened) {
            const QByteArray data = uncompressChecked(in.readAll());
            if (!data.isEmpty())
                ok = out.write(data) == data.size();
            out.close();
            ok = ok && out.error() == QFileDevice::NoError;
        }
    }
    in.close();
    // Leave no partial target behind; a file that was never opened here is
    // not ours to remove.
    if (!ok && targetOpened)
        QFile::remove(target);
    return ok;
}
