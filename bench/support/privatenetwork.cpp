/*
 * Tells whether the process runs where loopback is the sole interface, and starts the program
 * again inside such a namespace through unshare. The inner shell sets JORV_NETNS, which
 * privateNetwork reads in the second run; the outer run blocks until the inner one has ended.
 */
#include "privatenetwork.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace bench {

bool privateNetwork()
{
    // The variable alone is not enough: the interfaces are checked too.
    if (qEnvironmentVariableIsEmpty("JORV_NETNS"))
        return false;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    return std::all_of(all.cbegin(), all.cend(), [](const QNetworkInterface& iface) {
        return iface.flags().testFlag(QNetworkInterface::IsLoopBack);
    });
}

int runInPrivateNetwork(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString self = QCoreApplication::applicationFilePath();
    for (const char* mode : {"-n", "-rn"}) {
        // A trial run of true shows whether the mode works; -rn adds a user namespace, so it can
        // work without root.
        if (QProcess::execute(QStringLiteral("unshare"), {QLatin1String(mode), QStringLiteral("true")}) != 0)
            continue;
        QProcess inner;
        inner.setProcessChannelMode(QProcess::ForwardedChannels);
        // self becomes $0 and the arguments $@, so none needs quoting.
        inner.start(QStringLiteral("unshare"),
                    QStringList{QLatin1String(mode), QStringLiteral("sh"), QStringLiteral("-c"),
                                QStringLiteral("ip link set lo up || exit 1; JORV_NETNS=1 exec \"$0\" \"$@\""), self}
                        + arguments);
        inner.waitForFinished(-1);
        return inner.exitStatus() == QProcess::NormalExit ? inner.exitCode() : 1;
    }
    fprintf(stderr, "no private network namespace can be made here (unshare -n)\n");
    return 1;
}

} // namespace bench
