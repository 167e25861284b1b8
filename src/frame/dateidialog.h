// The program's file dialog for choosing the format and name of a file to
// import or export. For now only its static part: the default data folder.
#pragma once

#include <QString>

class DateiDialog
{
public:
    // The user's home folder followed by "/Kunstrad", created with its
    // parents when missing; the result ends in "/".
    static QString defaultFolder();
};
