// The main-window base of every program of the suite.
//
// The constructor sets the application's identity (organisation
// "Kavo_Velto", application name and version, which settle where the
// per-user settings live), names the window "<application> - Qt" (also its
// title, the about boxes' title and its help anchor) and builds the menu bar
// with five menus of numbered entries: file (0), settings (100), tools (200),
// application (300, also the window's context menu) and help (900). A
// derived window then, in this order: stores its database file name and
// opens its database, binds the property store, calls setLanguage(), adds
// its own entries (JorvAction files them by id) and calls restoreSettings().
//
// Every language change (a QEvent::LanguageChange) runs languageChanged():
// it reopens the rules database read-only from the current language folder
// (found beside the program first, then in the working folder) and checks
// its date, unless that folder's rules were the last checked, re-captions the entries of the menu bar, of the five menus and
// of the two exclusive groups from actionText() (deeper sub-menu entries keep
// their text), and drops an empty tools or application menu from the bar.
// The rules-date messages go through showMessage(), every other message,
// question and dialog through askUser() and runDialog(), web pages through
// openDesktopUrl().
//
// Closing the window first closes every editor dialog (JorvDialog) without
// unsaved changes; while one holds changes the close is refused and the user
// is told 500 ms later. Otherwise all windows close 100 ms later.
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
// target only when it is complete and checked, an unusable database file
// is moved aside, not overwritten, and a file another program holds (busy,
// the user told when it was opened) is left as it is. Every message and
// question goes through askUser(), the file choices through runDialog().
#pragma once

#include "core/reglementdb.h"

#include <QDate>
#include <QMainWindow>
#include <QString>

#include <memory>

class JorvDB;
class LanguageDialog;
class QActionGroup;
class QMenu;
class QPushButton;
class QSettings;
class TooltipEater;

class ApplicationWindow : public QMainWindow
{
    Q_OBJECT

public:
    // appName and version become the application's; helpFile (UTF-8) null
    // means "<appName>Help.html". With needsReglement the rules database is
    // checked on every language change and the language dialog offers only
    // languages that have one.
    ApplicationWindow(const QString& appName, const QString& version, const char* helpFile,
                      bool needsReglement);
    ~ApplicationWindow() override;

    // Re-reads the settings: runs languageChanged(), then applies the stored
    // tool tips ("TOOLTIP"), name format, decimal separator, style ("STYLE")
    // and the per-user "GlobalFont", and sizes the window to its size hint
    // within the available screen (100 pixels less in height). Stored
    // settings another program's hold would not give are applied once the
    // file is free; meanwhile the menus keep what they show.
    virtual void restoreSettings();

    // The about box of a program: name, version, platform, extraText and the
    // maker's addresses.
    static void showAbout(QWidget* parent, const QString& extraText);

    // The per-user settings of the program appName where its window keeps
    // them, readable before the window gave the application its identity.
    static QSettings userSettings(const QString& appName);

    // Whether a long touch opens a context menu; always false.
    static bool contextMenuOnHold();

    // The date the rules check takes for today: currentDay(). setToday()
    // replaces it for tests (setCurrentDay(), so the age classes of sheets
    // without a competition date follow); an invalid date restores the
    // system's.
    static QDate today();
    static void setToday(const QDate& date);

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
    // stamp) and a new, empty database is set up at its path; a busy one
    // (JorvDB::isBusy()) is left alone: false, nothing more told.
    static bool checkDatabase(QWidget* parent, JorvDB* db);

    // The operating system's version code as the takeover reads it: above
    // 127 for Windows Vista and later, 0 off Windows. setWindowsVersion()
    // replaces it for tests; a negative code restores the system's.
    static int windowsVersion();
    static void setWindowsVersion(int code);

    // The maker's contact address.
    static QString contactAddress();

public slots:
    // Points the help at the help file and applies the stored language;
    // without one the language dialog is shown, and is left only with a
    // language chosen (the language of the start stands meanwhile).
    void setLanguage();
    virtual void languageChanged();
    // The help at the anchor named after the window.
    void help();
    virtual void about();
    void aboutQt();
    // The maker's tutorials page in the desktop's browser.
    void tutorials();
    // The fixed palette of the suite as the application's palette.
    void setupColors();
    // Backup copy of the database file to a file the user chooses. True
    // when copied or cancelled; false without a database file name or when
    // the copy failed (told to the user, an existing target kept).
    bool saveAs();
    void toggleFullScreen();
    // Font dialog; a chosen font becomes the application font at once and,
    // when the user wants it, the per-user "GlobalFont".
    virtual void chooseFont();
    // The style named by the action's text, stored as "STYLE"; a name that
    // makes no style changes nothing.
    void styleSelected(QAction* action);
    // Tells the user that windows with changed data are still open, or,
    // when none is, closes the window again.
    void tellCloseFailed();
    // Id 142: last name first; any other: first name first.
    void nameFormatSelected(QAction* action);
    // Id 147: '.'; any other: ','.
    void dezimalTrennerSelected(QAction* action);
    // Reads one byte from fd and closes all windows. Nothing in the program
    // connects it; a handler of the operating system's signals may.
    void signal_handler(int fd);
    void chooseLang();
    // Asks whether to switch the per-user "EMULATE_VIRTUAL_STORE"; needs a
    // virtual-store action.
    void toggleVirtualStore();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

    QMenu* helpMenu = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* settingsMenu = nullptr;
    QMenu* toolsMenu = nullptr;
    QMenu* applicationMenu = nullptr;
    QMenu* nameFormatMenu = nullptr;
    QMenu* dezimalTrennerMenu = nullptr;
    // Open read-only while the current language has usable rules.
    ReglementDB reglement;
    QString helpFile;
    QAction* tooltipAction = nullptr;
    QAction* aboutAction = nullptr;
    // Full path of the program's database file; empty until the derived
    // window stores getFullDBName() in it.
    QString dbFileName;
    QActionGroup* nameFormatGroup = nullptr;
    QActionGroup* dezimalTrennerGroup = nullptr;
    LanguageDialog* languageDialog = nullptr;
    QPushButton* languageButton = nullptr;
    bool needsReglement = false;
    // Optional checkable entry mirroring "EMULATE_VIRTUAL_STORE"; a derived
    // window that wants it creates it.
    QAction* virtualStoreAction = nullptr;

private:
    void buildFileMenu();
    void buildSettingsMenu();
    void buildHelpMenu();
    QMenu* addMenu(QMenu* parent, int id);
    QAction* addGroupEntry(QMenu* menu, QActionGroup* group, int id);
    void checkReglement(const QString& folder);
    void recaption();
    void dropIfEmpty(QMenu* menu);
    void sizeToScreen();
    // The stored tool tips, name format, decimal separator and style as one
    // read of the file; one it refuses changes nothing and is made again
    // once the file is free.
    void applyStoredSettings();

    std::unique_ptr<TooltipEater> tooltipEater;
    // The language folder whose rules were checked last (opened and dated,
    // or told that they cannot be opened).
    QString checkedRulesFolder;
    bool rulesChecked = false;
};
