// Tables of athletes, one per row, each chosen in a combo box from the
// athletes of the database: of all clubs or of one club (setSingleClub), or
// in ACAthleteSelectionTable of one stored team, regulars and substitutes
// (setSingleTeam, which takes precedence over the club).
//
// Columns: UCI-ID, name in the program-wide name order, year of birth. The
// choices are an empty entry (no athlete) followed by the athletes' names in
// the order the database gives them. Every change of a person in the
// database (and the removal of a competition) re-reads the choices at once;
// the rows keep what they show until they are redrawn (updateAll,
// updateRow), which looks their ids up in the new list: an id that names no
// athlete there gives an empty row and becomes 0. A choice in the table sets
// the row's id and emits valuesChanged(). Nothing is written to the
// database and nothing is asked.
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
    const JorvDBList<Athlete>& athleteList() const { return athletes; }
    int club() const { return singleClub; }

public slots:
    // 0: all clubs. Re-reads through the virtual readFromDB().
    void setSingleClub(int ID);
    void selected(int row, int col, int index) override;
    // Re-reads the athletes of the club filter and rebuilds the choices;
    // draws nothing.
    virtual void readFromDB();

protected:
    void updateRow(int row) override;
    // The choices of the name column from the athlete list.
    void rebuildChoices();

    AddressDB* database;
    int singleClub = 0;
    JorvDBList<Athlete> athletes;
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
    // With a team filter the team's regulars and substitutes (none when the
    // database holds no teams), otherwise as the club filter says.
    void readFromDB() override;

private:
    int singleTeam = 0;
};
