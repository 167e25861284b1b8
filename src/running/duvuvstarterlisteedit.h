// The start-list builder: the window in which the organiser arranges the
// entries of the competition into one running order per competition area,
// with pauses, and stores them as the start list that the run relies on.
//
// The window shows the pool of unassigned entries (list 0) and one list per
// area (the area count is read with the settings of the opening, once the
// file gives them). Entries form blocks by discipline, or by club while
// "nach Verein" is checked. On opening, and
// on every change of that box, the lists are read anew from the entries, the
// stored start numbers and the stored template (unsaved changes are lost).
//
// Saving gives the k-th starter of area a the start number a * 100 + k and
// writes the template rows (table "vorlage") and the start numbers (table
// "starterliste") in one transaction: on any failure nothing changes, the
// database's error text is shown and save() answers false. An area with more
// than 99 starters is refused before anything is written, since its numbers
// would reach the next area's hundred. Before storing, the double-start test
// runs; with findings the user is asked first.
//
// Nothing else reaches the database, except the deletion of an entry from a
// list's context menu, which happens at once.
//
// Entries or settings the file would not give (another program holds it)
// are no empty competition and no default: the lists stay empty (opened so,
// without the areas' lists), a notice above them says why, they are read
// again once the file is free (JorvDB::freeAgain; the window then takes the
// size it would have opened with), and lists not read are never saved. A
// change of "nach Verein" whose settings the file would not give switches
// nothing and says why; "verteilen" without the riding times
// moves nothing. A double-start test that cannot read the file says so
// instead of finding nothing. Every box goes through
// askUser(), the times page through runDialog(). GUI thread only.
#pragma once

#include "frame/jorvdialog.h"
#include "model/startergebnislist.h"

#include <QHash>
#include <QList>
#include <QTime>

class DoppelStartTable;
class DuvuvStartlistTree;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QTreeWidgetItem;
class RorezarivIvezeDB;
struct FileRead;
struct Starter_t;

class DuvuvStarterlisteEdit : public JorvDialog
{
    Q_OBJECT
public:
    DuvuvStarterlisteEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules);
    ~DuvuvStarterlisteEdit() override;

    // True while any list holds changes not saved.
    bool modified() override;

    // Fills the lists from the entries and the stored start list; false,
    // with the lists empty and the notice saying why, when the file would
    // not give them.
    bool readStartlist();
    // A block or pause item for an entry record without sheet id, else a
    // starter item (the child of parent when one is given).
    QTreeWidgetItem* createItem(const StartErgebnisList_t* entry, QTreeWidgetItem* parent);
    QTreeWidgetItem* createBlockItem(int key);
    QString blockTitle(int key);

    // Double starts within the least gap in the area lists (into the
    // table), then testMehrfachStarts(). silent: no box when all is well.
    void testDoppelStarts(bool silent);
    // Athletes entered more than once in one discipline, in a box.
    void testMehrfachStarts();

    QList<DuvuvStartlistTree*> m_trees;
    QList<QLabel*> m_endLabels;
    QCheckBox* m_expertBox = nullptr;
    QCheckBox* m_clubBox = nullptr;
    QButtonGroup* m_pauseButtons = nullptr;
    DoppelStartTable* m_doppelTable = nullptr;
    bool m_testOk = false;
    // The last double-start test could read what it checks.
    bool m_testRead = false;
    // Why the lists could not be read; hidden while they are read.
    QLabel* m_readNotice = nullptr;

public slots:
    void test() override;
    bool save() override;
    void reset();
    void verteilen();
    void perfekt();
    void zeiten();
    void pause(int area);
    void setEnde(int area, QTime& time);
    void setExperte(int state);
    void deleteStarter(bool& ok, int WbID);
    // The lists by club (byClub not 0) or by discipline, as stored, read
    // again; true when they were read (false: the sorting is as stored and
    // no box was due).
    bool switchSorting(int byClub);

private:
    // A box with an OK button through askUser().
    void tell(const QString& title, const QString& text, int icon);
    // The areas' lists, as laid out.
    int areaCount() const;
    // Adds the list of the area (0: the pool) with its caption, end label
    // and pause button.
    void addList(int area);
    // Reads the settings of the opening, lays out the areas, adapts the
    // disciplines when asked and reads the lists; false when the file would
    // not give the settings.
    bool readOpening();
    // Makes the adaptation of the entries asked for at the opening, then
    // reads the lists in the sorting shown; while another program holds the
    // file, neither (m_adapting stays).
    void readLists();
    // Notes what came of a read of the lists: read, or the lists emptied
    // and the notice saying why; true when read.
    bool showRead(const FileRead& read);
    StartErgebnisList_t* entryRecord(Starter_t& starter, int key);
    bool keyFollows(int area, int position, int key);
    void updateAllTimes();

    RorezarivIvezeDB* m_db;
    ReglementDB* m_rules;
    // Discipline-and-age-class texts by combined id while reading.
    QHash<int, QString> m_disziTexts;
    // The file refused the last read of the lists.
    bool m_unread = false;
    // The settings of the opening were read (the areas are laid out).
    bool m_opened = false;
    // The entries are to be fitted to the offered classes before the lists
    // are read.
    bool m_adapting = false;
    // The sorting the lists show.
    bool m_sortedByClub = false;
    // Read with the lists: the decimal mark of their points and the titles
    // of their blocks (by club: m_titlesByClub).
    char m_mark = ',';
    QHash<int, QString> m_blockTitles;
    bool m_titlesByClub = false;
    QGridLayout* m_upper = nullptr;
    // Notes whether the test could read what it checks (m_testRead); if
    // not, the test has not passed and a box says why. True when read.
    bool testReadWhole(const FileRead& read);
};
