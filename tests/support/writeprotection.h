// A file that refuses to be written, as a write-protected file or medium
// does, for the user the tests run as. An ordinary user loses the file's
// write permission (mode 444). Root, whom no permission stops, gets the
// file's folder mounted read-only onto itself, a read-only medium, in a
// mount namespace of the test thread's own (made once, kept private, so
// that nothing of it reaches the system); where that cannot be made the
// protection is not active and the test says why. Lifting it (or the end of
// its life) gives the file back as it was. A file's (or folder's) own
// permissions, as they stop an ordinary user also where the tests run as
// root, are OrdinaryUser's (ordinaryuser.h).
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

class WriteProtection
{
public:
    explicit WriteProtection(const QString& path) : path(path)
    {
        if (geteuid() != 0) {
            permissions = QFile::permissions(path);
            active = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                     | QFileDevice::ReadOther);
            way = QStringLiteral("mode 444");
            if (!active)
                failure = QStringLiteral("the file's permissions cannot be changed");
            return;
        }
        way = QStringLiteral("read-only medium");
        folder = QFileInfo(path).absolutePath().toUtf8();
        if (!privateMounts()) {
            failure = QStringLiteral("no mount namespace of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        if (mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0) {
            failure = QStringLiteral("bind mount: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mounted = true;
        if (mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            failure = QStringLiteral("read-only remount: ") + QString::fromLocal8Bit(std::strerror(errno));
            lift();
            return;
        }
        active = true;
    }
    ~WriteProtection() { lift(); }
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

    // The file refuses writes now.
    bool isActive() const { return active; }
    // How: "mode 444" or "read-only medium".
    QString how() const { return way; }
    // Why it could not be made.
    QString whyNot() const { return failure; }

    void lift()
    {
        if (mounted) {
            umount2(folder.constData(), MNT_DETACH);
            mounted = false;
        } else if (active) {
            QFile::setPermissions(path, permissions);
        }
        active = false;
    }

private:
    // The test thread's mounts are its own, and none of them reaches the
    // system.
    static bool privateMounts()
    {
        static const bool made = unshare(CLONE_NEWNS) == 0
                                 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return made;
    }

    QString path;
    QByteArray folder;
    QFileDevice::Permissions permissions;
    QString way;
    QString failure;
    bool active = false;
    bool mounted = false;
};
