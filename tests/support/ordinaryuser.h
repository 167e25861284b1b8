// A part of a test run as an ordinary user, for whom file permissions count
// (a file of mode 444, a folder of mode 555): the test's own user when it is
// one. A test run as root (as CI runs them) becomes the user "nobody"
// (65534, group 65534) meanwhile, real and effective ids of the whole
// process, and root again at the end (its saved id stays root). Where
// neither holds (the root of a user namespace that maps no other user,
// whom permissions do not stop), become() is false and whyNot() says why.
//
// folder() is a folder of the ordinary user's own below the system's
// temporary folder, made before the switch and removed at the end; put()
// copies a file into it as the ordinary user's. While the test is the
// ordinary user it reaches no file of root's folders it did not open
// before.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

class OrdinaryUser
{
public:
    static constexpr uid_t nobody = 65534;
    static constexpr gid_t nogroup = 65534;

    OrdinaryUser()
    {
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/jorv-user-XXXXXX"));
        if (!mkdtemp(pattern.data())) {
            failure = QStringLiteral("no folder: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        path = QFile::decodeName(pattern);
        chmod(pattern.constData(), 0755);
        give(path);
    }
    ~OrdinaryUser()
    {
        back();
        if (!path.isEmpty()) {
            // Whatever the test left read-only is the owner's to remove.
            chmod(QFile::encodeName(path).constData(), 0755);
            QDir(path).removeRecursively();
        }
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    QString folder() const { return path; }

    // A copy of the file in the folder under name, the ordinary user's;
    // empty on failure.
    QString put(const QString& file, const QString& name) const
    {
        const QString copy = path + QLatin1Char('/') + name;
        QFile::remove(copy);
        if (path.isEmpty() || !QFile::copy(file, copy) || !give(copy))
            return QString();
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        return copy;
    }

    // The test goes on as the ordinary user; false where permissions would
    // not stop it.
    bool become()
    {
        if (!failure.isEmpty())
            return false;
        if (geteuid() == 0) {
            if (!savedGroups())
                return false;
            const gid_t groups[] = {nogroup};
            if (setgroups(1, groups) != 0 || setresgid(nogroup, nogroup, 0) != 0
                || setresuid(nobody, nobody, 0) != 0) {
                failure = QStringLiteral("cannot become user %1: ").arg(nobody)
                          + QString::fromLocal8Bit(std::strerror(errno));
                back();
                return false;
            }
            switched = true;
        }
        if (!permissionsHold()) {
            back();
            return false;
        }
        return true;
    }

    // Root again, when the test was root (nothing for an ordinary user).
    void back()
    {
        if (!switched && !groupsSaved)
            return;
        if (switched) {
            setresuid(0, 0, 0);
            setresgid(0, 0, 0);
            switched = false;
        }
        if (groupsSaved) {
            setgroups(size_t(savedCount), savedList);
            groupsSaved = false;
        }
    }

    QString whyNot() const { return failure; }

    // Makes the file or folder the ordinary user's, when the test is root.
    static bool give(const QString& file)
    {
        return geteuid() != 0 || chown(QFile::encodeName(file).constData(), nobody, nogroup) == 0;
    }

private:
    bool savedGroups()
    {
        savedCount = getgroups(maxGroups, savedList);
        if (savedCount < 0) {
            failure = QStringLiteral("groups: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        groupsSaved = true;
        return true;
    }

    // A file of mode 444 in the folder cannot be opened for writing.
    bool permissionsHold()
    {
        const QByteArray probe = QFile::encodeName(path + QStringLiteral("/permission-probe"));
        unlink(probe.constData());
        int fd = open(probe.constData(), O_CREAT | O_WRONLY, 0444);
        if (fd < 0) {
            failure = QStringLiteral("the folder cannot be written: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        close(fd);
        fd = open(probe.constData(), O_WRONLY);
        const bool stopped = fd < 0;
        if (fd >= 0)
            close(fd);
        unlink(probe.constData());
        if (!stopped)
            failure = QStringLiteral("file permissions do not stop this user (uid %1)").arg(geteuid());
        return stopped;
    }

    static constexpr int maxGroups = 64;
    QString path;
    QString failure;
    bool switched = false;
    bool groupsSaved = false;
    int savedCount = 0;
    gid_t savedList[maxGroups] = {};
};

// Sets a folder's (or file's) mode bits, as its owner may: 0555 makes a
// folder that takes no new file.
inline bool setFolderMode(const QString& path, mode_t mode)
{
    return chmod(QFile::encodeName(path).constData(), mode) == 0;
}
