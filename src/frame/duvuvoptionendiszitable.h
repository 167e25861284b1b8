// The grid of discipline × age class × gender on which the option pages lay
// out their per-class settings (offered classes, times, fees, points,
// factors) and the record pages their record values.
//
// One block of rows per discipline, in the order 1, 2, 4, 6, 5, 7 ("1er
// Kunst", "2er Kunst", "4er Kunst", "6er Kunst", "4er Einrad", "6er
// Einrad"), one column per age class:
//   column 0        discipline name (spanning the gender rows of its block)
//   column 1        gender label "m" / "w" (only with withGender)
//   columns 2, 8, 10 vertical lines
//   columns 3 .. 6  age classes 1 .. 4 ("U9", "U11", "U13", "U15")
//   column 7        age class 5, the pupils taken together ("U9 - U15")
//   column 9        age class 6 (juniors), column 11 age class 7 (elite)
//   row 0 category captions, row 1 age-class headers, then three rows per
//   discipline from row 2 on: a horizontal line, gender 1, gender 2.
//
// A subclass sets withGender, then calls buildGrid() in its own constructor
// (it may point grid at another grid layout before each call). buildGrid()
// asks createCell() for every cell that may exist, column by column; Tab
// goes through the cells of the grid row by row. createCell() builds the
// editor, sets its value, connects it and stores makeCombinedID() of its
// class in the widget property "combinedID", through which the subclass's
// slots find the setting of the sender. createCell() must not keep the
// widget anywhere itself: one call (discipline 1, age class 2, gender 1) is
// a probe whose widget is deleted at once, and only the widgets placed in
// the grid are collected in cells. The grid connects nothing and stores
// nothing.
//
// A page that shows stored settings reads them through readSettings() once
// its widgets are built: as one read of the file, shown after it; settings
// the file would not give leave the page disabled with a notice above the
// grid until they were read (SettingsRead).
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class QGridLayout;
class ReglementDB;
class RorezarivIvezeDB;
class SettingsRead;

class DuvuvOptionenDisziTable : public QWidget
{
    Q_OBJECT

public:
    // reglement may be null: then the fixed discipline names and the fixed
    // pattern of age classes apply.
    DuvuvOptionenDisziTable(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvOptionenDisziTable() override;

protected:
    // Fills grid. With namesFromReglement the discipline names are shown
    // (from the rules database where it has them) and the age classes of
    // each discipline follow the rules database; without it no names are
    // shown and the fixed pattern applies: age classes 1 to 4 for
    // disciplines 1 and 2 only, 5 to 7 for every discipline.
    void buildGrid(bool namesFromReglement);
    // The block of one discipline starting at row.
    void buildDisziRows(int diszi, int row, bool namesFromReglement);

    // The editor of one cell, or null when the cell stays empty. Note the
    // order: the age class before the gender here, the gender before the
    // age class in makeCombinedID().
    virtual QWidget* createCell(int diszi, int ak, int gender) = 0;

    // Reads the page's settings (steps, inside the read) and shows them
    // (show, after it), now and, when the file refused them, once it is
    // free again; makes settings.
    void readSettings(std::function<bool()> steps, std::function<void()> show);

    RorezarivIvezeDB* db;
    ReglementDB* reglement;
    // An empty widget above the grid.
    QWidget* placeholder;
    QGridLayout* grid;
    bool withGender;
    // Every widget createCell() returned to buildGrid(), in creation order.
    QList<QWidget*> cells;
    // The read of the page's settings; null until readSettings().
    SettingsRead* settings = nullptr;
};
