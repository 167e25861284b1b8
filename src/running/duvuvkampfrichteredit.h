// The judge assignment "Kommissäre einteilen": on the left the list of the
// competition's commissaires (CommissairSelection), one row per commissaire
// with its letter and a name selector whose names live in the database's
// list of names; beside it, per configured area, a grid in which the letters
// of the commissaires serving each jury are entered for each block of the
// area's stored start list, which shows with its start time, title and end
// time (CommissairAssign); pauses show with their start time. An area
// without a stored start list says so instead.
//
// "Speichern" stores the assignment in the property store of the open
// competition database (getJudgeAssignment() and setJudgeAssignment() of
// duvuvsettings.h): the names of the commissaires in their order and, per
// area, each block's title with the characters of its fields. No other table
// is written; the name selectors keep writing their own names into the
// database's list of names. A new dialog shows what was stored: the rows of
// the stored names (five empty rows when nothing is stored), and in each
// block the characters stored for the first block of the same title not
// taken yet, in order, so that a start list made anew keeps what still
// fits. An area without a stored start list, and an area beyond the area
// count, keep their stored blocks when the dialog saves. A stored
// assignment past the bounds of JudgeAssignment is not shown: a box says
// so, and saving replaces it. The list has at most 26 rows (A to Z), as
// many as a one-letter field can name. A save that is refused (a text that
// cannot be stored exactly, a busy file) says why in a box and keeps the
// dialog's input. The dialog is modified while what it shows differs from
// what it loaded or last saved; closing it then asks (through askUser())
// whether to save. "Prüfen" tells, in one box, which entered characters
// name no commissaire: no row of that letter, or a row without a name.
//
// The area and jury counts, the stored start list and the assignment are
// read as one state of the file. What the file would not give (another
// program holds it) shows no grids: a notice above says why, "Speichern"
// stores nothing (a box says why), and the dialog is built once the file is
// free (JorvDB::freeAgain), taking then the size it would have opened with.
// Saving reads the blocks kept for areas without a grid in the transaction
// that stores.
#pragma once

#include "frame/jorvdialog.h"
#include "running/duvuvsettings.h"
#include "running/startlistschedule.h"

#include <QList>
#include <QSet>
#include <QWidget>

class AddressDB;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class RorezarivIvezeDB;

class CommissairSelection : public QWidget
{
    Q_OBJECT

public:
    CommissairSelection(QWidget* parent, AddressDB* db);

    QSpinBox* countBox() const { return m_countBox; }
    // The number of commissaire rows.
    int rowCount() const;

    // The letter of row r from 0: A to Z, then AA, AB, ...
    static QString rowLetter(int row);

    // The names shown in the rows, trimmed, in their order.
    QStringList names() const;
    // As many rows as names, showing them.
    void setNames(const QStringList& names);
    // The letters of the rows that show a name.
    QSet<QString> namedLetters() const;

public slots:
    // Adds empty rows or removes the last ones with their name selectors
    // until newCount rows remain.
    void changeCount(int newCount);

private:
    AddressDB* m_db;
    QSpinBox* m_countBox;
    QGridLayout* m_grid;
};

class CommissairAssign : public QWidget
{
public:
    // Per block of the schedule two rows: its start time and title, then
    // its end time and the entry fields (one, then two per jury); a pause
    // one row with its start time. An empty schedule gives one line that
    // no start list is stored for the area.
    // The jury count (1 to 3) is the one the dialog read with the schedule.
    CommissairAssign(QWidget* parent, AddressDB* db, int area, const QList<StartlistScheduleItem>& schedule,
                     int juryCount);

    int area() const { return m_area; }

    // The blocks that have entry fields, in the grid's order.
    QList<JudgeAssignmentBlock> blocks() const;
    // Fills each block's fields from the first stored block of the same
    // title after the one taken last; a block without one stays empty.
    void setBlocks(const QList<JudgeAssignmentBlock>& stored);
    // Per block with characters that are not among the letters (compared
    // as capitals): its start time and title, then those characters as
    // entered ("09:00 1er Kunst Elite Frauen: F, x").
    QStringList unknownLetters(const QSet<QString>& letters) const;

private:
    struct Block
    {
        QTime begin;
        QString title;
        QList<QLineEdit*> fields;
    };

    AddressDB* m_db;
    int m_area;
    QList<Block> m_blocks;
};

class DuvuvKampfrichterEdit : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvKampfrichterEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvKampfrichterEdit() override;

    bool modified() override;

    CommissairSelection* selection() const { return m_selection; }
    // The grid of area 1..3; null for an area beyond the area count.
    CommissairAssign* assign(int area) const;

    // The assignment as the dialog shows it; areas without a grid are empty.
    JudgeAssignment shown() const;

public slots:
    void test() override;
    bool save() override;

private:
    static constexpr int maxAreas = JudgeAssignment::areaCount;
    // Builds the grids from the file; false, with the notice saying why and
    // nothing to edit, when the file would not give them.
    bool readAssignment();

    RorezarivIvezeDB* m_db;
    // What the dialog showed when loaded or last saved.
    JudgeAssignment m_unchanged;
    QWidget* m_content = nullptr;
    // The row of the dialog's buttons below the content.
    QWidget* m_buttons = nullptr;
    QLabel* m_readNotice = nullptr;
    // The file would not give what the dialog shows.
    bool m_unread = false;
    CommissairSelection* m_selection = nullptr;
    CommissairAssign* m_assign[maxAreas + 1] = {};
};
