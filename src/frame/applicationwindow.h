// The main-window base of the program.
//
// actionText() is the one table of numbered captions: the main window
// captions its menu entries with it and re-captions them after a language
// change; other windows caption their own buttons and entries with the same
// words. Captions are made on every call, so they are always in the language
// in force.
//
// The database file of every program of the suite lives in the user's
// database folder ("<home>/AppData/Local/Kavo_Velto/databases/") or at the
// path of the per-user setting "ALTERNATIVE_DB". The statics below find it
// (taking an older installation's file over once when the folder has none),
// switch to another file (refused while any editor dialog is open), check
// what was opened, and the slot saveAs() makes a backup copy. None of them
// ever writes over a file the user may still need: a copy replaces its
// target only when it is complete and checked, and an unusable database
// file is moved aside, not overwritten. Every message and question goes
// through askUser(), the file choices through runDialog().
#pragma once

#include <QMainWindow>
#include <QString>

class JorvDB;

class ApplicationWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The translated caption of a menu id; "unknown id" for any id not in
    // the table.
    static QString actionText(int id);

    // The path of the database file dbFile: the alternative database when
    // one is set (after telling the user), otherwise dbFile in the database
    // folder (created), taken over from an older installation when missing.
    static QString getFullDBName(const char* dbFile);
    // The same for the running program's own file, chosen by application
    // name; "dummy.ldb" unchanged for a program not in the table.
    static QString getFullDBName();
    static bool usesAlternativeDB();
    // False, after telling the user, while any editor dialog is open.
    static bool switchDBpossible();
    // Stores path as the alternative database (empty: the standard one) and
    // reopens db read-write there.
    static bool setAlternativeDB(JorvDB* db, const QString& path, bool force);
    // Lets the user choose another database file and use it either as the
    // alternative database or as the new content of the standard one. True
    // when db was opened anew; otherwise db keeps (or reopens) what it had.
    static bool openDatabase(QWidget* parent, JorvDB* db);
    // True when db is open and neither read- nor write-locked. A file that
    // did not open as a database is renamed aside (".unusable-" and a time
    // stamp) and a new, empty database is set up at its path.
    static bool checkDatabase(QWidget* parent, JorvDB* db);

    // The operating system's version code as the takeover reads it: above
    // 127 for Windows Vista and later, 0 off Windows. setWindowsVersion()
    // replaces it for tests; a negative code restores the system's.
    static int windowsVersion();
    static void setWindowsVersion(int code);

    // The maker's contact address.
    static QString contactAddress();

public slots:
    // Backup copy of the database file to a file the user chooses. True
    // when copied or cancelled; false without a database file name or when
    // the copy failed (told to the user, an existing target kept).
    bool saveAs();

protected:
    // Full path of the program's database file; empty until the derived
    // window stores getFullDBName() in it.
    QString dbFileName;
};
