// Where the language folders live: beside the program, so that a start from
// another working folder (a shortcut, a file association) still finds the
// rules database, the flags, the translations and the help of each language.
// When the program's folder holds no language folder (a build tree, a
// developer's start), the working folder is used instead.
#pragma once

#include <QString>

// The program's folder: QCoreApplication::applicationDirPath, or the folder
// set with setProgramFolder.
QString programFolder();

// Replaces the program's folder (tests); an empty text restores the real one.
void setProgramFolder(const QString& folder);

// The absolute folder that holds the language folders: the program's folder
// when one of its sub-folders holds "lang.txt", "Reglement.ldb" or
// "flag.png", otherwise the working folder. Decided anew on every call.
QString languageBaseFolder();

// A language folder or a file given relative to the base folder
// ("DE", "DE/flag.png", "GB/Reglement.ldb"), as an absolute path; an empty
// text gives the base folder itself.
QString languagePath(const QString& relative);

// A file shipped with the program, given relative to its folder
// ("UCI/Form.xlsx"): beside the program when it is there, otherwise in the
// working folder (absolute either way, whether it exists or not).
QString programFilePath(const QString& relative);
