#include "dateidialog.h"

#include <QDir>

QString DateiDialog::defaultFolder()
{
    const QString folder = QDir::homePath() + QStringLiteral("/Kunstrad");
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}
