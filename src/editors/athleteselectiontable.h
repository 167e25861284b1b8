// Tables of athletes, one per row, each chosen in a combo box from the
// athletes of the database: of all clubs or of one club (setSingleClub), or
// in ACAthleteSelectionTable of one stored team, regulars and substitutes
// (setSingleTeam, which takes precedence over the club).
//
// Columns: UCI-ID, name in the program-wide name order, year of birth. The
// choices are an empty entry (no athlete) followed by the athletes' names in
// the order the database gives them. They are read when they are first
// needed after the table was made, its filter changed, a person of the
// database changed or a competition was removed: when an editor of a cell
// opens, the choices or the athletes are asked for, or a choice is taken.
// The rows keep what they show until they are redrawn (updateAll,
// updateRow), which looks their ids up among the athletes the choices hold
// (those of the choices not read yet: each id alone, so that drawing the
// rows costs what they show): an id that names no athlete there gives an
// empty row and becomes 0. A choice in the table sets the row's id and
// emits valuesChanged(). Nothing is written to the database and nothing is
// asked.
#pragma once

#include "core/jorvdblist.h"
#include "editors/comboboxdelegatetable.h"
#include "model/athlete.h"

class AddressDB;

class AthleteSelectionTable : public ComboBoxDelegateTable
{
    Q_OBJECT
public:
    AthleteSelectionTable(AddressDB* db, int rows, QWidget* parent);

    // The athletes offered, in the order of the choices after the empty one.
    const JorvDBList<Athlete>& athleteList();
    int club() const { return singleClub; }

public slots:
    // 0: all clubs. Re-reads through the virtual readFromDB().
    void setSingleClub(int ID);
    void selected(int row, int col, int index) override;
    // The athletes and the choices are read anew when next needed; draws
    // nothing.
    virtual void readFromDB();

protected:
    void updateRow(int row) override;
    void prepareChoices() override;
    // Reads the athletes of the filter.
    virtual void readAthletes();
    // Whether the athletes are those of the club filter (each found by its
    // id alone while they are not read).
    virtual bool byClub() const { return true; }

    AddressDB* database;
    int singleClub = 0;
    JorvDBList<Athlete> athletes;

private:
    // The athlete of the id among those of the choices; false when none.
    bool offered(int id, Athlete& athlete);

    bool unread = true;
};

class ACAthleteSelectionTable : public AthleteSelectionTable
{
    Q_OBJECT
public:
    // db must be an entries database for the team filter to find a team.
    ACAthleteSelectionTable(AddressDB* db, int rows, QWidget* parent);

    int team() const { return singleTeam; }

public slots:
    // 0: no team filter. Clears the club filter and re-reads.
    void setSingleTeam(int ID);

protected:
    // With a team filter the team's regulars and substitutes (none when the
    // database holds no teams), otherwise as the club filter says.
    void readAthletes() override;
    bool byClub() const override { return singleTeam == 0; }

private:
    int singleTeam = 0;
};
