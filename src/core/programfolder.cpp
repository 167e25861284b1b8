/*
 * Finds the folders that language and program files are read from, trying the program's folder
 * before the working folder. languageBaseFolder() decides once for all language folders, whereas
 * programFilePath() decides for each file. Only the override is stored, so a changed working
 * folder counts from the next call.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

bool holdsLanguageFolder(const QString& folder)
{
    const QDir dir(folder);
    // QDir takes an empty path for the working folder, so without the first test an unknown
    // program folder would pass as that one.
    if (folder.isEmpty() || !dir.exists())
        return false;
    const QStringList subFolders = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& sub : subFolders) {
        const QDir language(dir.filePath(sub));
        for (const char* marker : { "lang.txt", "Reglement.ldb", "flag.png" }) {
            if (QFileInfo(language.filePath(QLatin1String(marker))).isFile())
                return true;
        }
    }
    return false;
}

} // namespace

QString programFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

void setProgramFolder(const QString& folder)
{
    // Made absolute at once, so a later change of the working folder does not move it.
    folderOverride() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString languageBaseFolder()
{
    const QString program = programFolder();
    if (holdsLanguageFolder(program))
        return QDir::cleanPath(program);
    return QDir::currentPath();
}

QString languagePath(const QString& relative)
{
    const QString base = languageBaseFolder();
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
}

QString programFilePath(const QString& relative)
{
    const QString program = programFolder();
    if (!program.isEmpty()) {
        const QString beside = QDir::cleanPath(program + QLatin1Char('/') + relative);
        if (QFileInfo::exists(beside))
            return beside;
    }
    return QDir::cleanPath(QDir::current().absoluteFilePath(relative));
}
