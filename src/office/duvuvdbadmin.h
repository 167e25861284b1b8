// The entries administration: the score sheets, persons and clubs of the
// competition database in three lists, filtered by club, with the actions
// the office needs before (preparation mode) and during the competition
// (run mode): open or create entries (also by start number), delete them
// (preparation only), mark starters absent with or without medical
// certificate, out of competition, import and export. While the window
// exists it receives the entries database's veto hooks.
//
// Every box goes through askUser(), the start-number input box through
// runDialog(). Closing is refused while any score-sheet, club or person
// editor of the program holds unsaved changes.
//
// The settings it acts on are read from the file when it acts: manual
// scoring at the opening (while another program holds the file, the box
// waits with a notice until the file is free), the current competition when
// sheets are marked, the offered classes when the hook checks an entry.
// What the file would not give marks nothing and lets no entry through: a
// box says why.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class ACCompetitorData;
class DuvuvSheetListing;
class EntriesImportExport;
class JorvDBListing;
class QCheckBox;
class QCloseEvent;
class QLineEdit;
class QTabWidget;
class ReglementDB;
class RorezarivIvezeDB;
class SportlerListing;
class VereinListing;
class VereinSelector;
struct FileRead;
struct Starter_t;

class DuvuvDBAdmin : public QDialog
{
    Q_OBJECT
public:
    DuvuvDBAdmin(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool running);
    ~DuvuvDBAdmin() override;

    // The class names of the editors whose unsaved changes keep the window
    // open (also their subclasses).
    static const QList<const char*>& editorClasses();

public slots:
    // Opens the sheet of the number in the start-number input; in run mode
    // an unknown valid number gets a new, empty entry of discipline 1
    // (newLateEntry()). A start list the file would not give (another
    // program holds it) is told, and nothing is opened or made.
    void openWbByNr();
    void openSelected();
    void openNew();
    void delSelected();
    void tellCloseFailed();
    void attestFehlt(bool attest);
    void attestFehlt();
    void attest();
    void ooc();
    void import();
    void importLastChange();
    void vereinImported(int);
    void exportWB();
    void competitorHook(ACCompetitorData& competitor, bool& ok);
    void starterHook(Starter_t& starter, bool& ok);
    // Escape takes the way of the close button.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    JorvDBListing* currentListing() const;
    bool sheetTabCurrent() const;
    // A box titled with the program's name and the button "OK".
    void inform(const QString& text);
    // The box after the file refused what marking the sheets must read.
    void tellUnread(const FileRead& read);
    // The new, empty entry of discipline 1 with the start number, stored
    // with its place in the start list in one savepoint; its ID, or -1
    // after telling the user (the database's reason goes to the log).
    int newLateEntry(int number);

    RorezarivIvezeDB* database;
    ReglementDB* rules;
    QTabWidget* tabs;
    QLineEdit* startNr;
    QCheckBox* handwertung;
    QCheckBox* sendMail = nullptr;
    bool running;
    VereinSelector* vereinSelector;
    // Import and export of entries.
    EntriesImportExport* entries;
    DuvuvSheetListing* sheets;
    SportlerListing* persons;
    VereinListing* clubs;
};
