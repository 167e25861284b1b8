// What a window of the running day says, above what it shows, of a read the
// file refused: the line made by newReadNotice() (frame/jorvdblisting.h).
#pragma once

#include <QString>

class QLabel;
struct FileRead;

// Shows on the notice why the window's data was not read: for a file
// another program holds, heldText with the program's words
// (JorvDB::busyText()) for %1 and, on a line of its own, again (that it is
// read once the file is free); for any other refusal, failedText with the
// reason for %1.
void showUnreadNotice(QLabel* notice, const FileRead& read, const QString& heldText, const QString& again,
                      const QString& failedText);
