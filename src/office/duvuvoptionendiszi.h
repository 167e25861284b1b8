// The page "Disziplinen" of the options: which discipline classes (discipline
// × age class × gender) the competition offers, whether the age classes of
// entries may be adapted to them automatically and whether age classes are
// enforced strictly.
//
// Every box stores its setting at once ("DuvuvDisziIncluded_<d><a><g>",
// "DuvuvAutoDisziAdapt", "DuvuvForceStrictAk"). Building stores nothing,
// except that a stored strict switch checks, stores and locks automatic
// adaptation at once. For disciplines 1 and 2 the pupils taken together
// ("U9 - U15") and the single pupils' classes of one gender exclude each
// other: checking one unchecks (and stores as not offered) the others.
//
// Asks the user: "U13/U11 Mannschaften" the first time in the process a
// pupils' class of a team discipline is checked (No leaves it not offered);
// when the page is deleted after a change while a start list exists, the
// warning "Disziplinen". A change while entries exist sets the
// adaptation-needed flag "DuvuvForceDisziAdapt" when the page is deleted.
// Both follow the counts of entries and start list as the file gives them:
// counts another program's hold would not give are counted once the file is
// free (the warning comes then).
//
// The stored values are read as one read of the file; values another
// program's hold would not give leave the page disabled with a notice and
// are read once the file is free, never shown or stored as their defaults.
#pragma once

#include "frame/duvuvoptionendiszitable.h"

class QCheckBox;

class DuvuvOptionenDiszi : public DuvuvOptionenDisziTable
{
    Q_OBJECT

public:
    DuvuvOptionenDiszi(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvOptionenDiszi() override;

    // Forgets that the user confirmed pupils' classes of team disciplines,
    // as at program start.
    static void resetU13TeamsConfirmed();

public slots:
    // A class box changed; the sender's "combinedID" names the class.
    void input(int state);
    void inputAutoAdapt(int state);
    void inputStrictAk(int state);

protected:
    QWidget* createCell(int diszi, int ak, int gender) override;

private:
    // Set once the user confirmed offering a pupils' class (age class 1 to
    // 4) of a team discipline (4 to 7); kept for the whole process.
    static bool u13TeamsConfirmed;

    // Set by every change of an offered class or of the strict switch made
    // after building; evaluated when the page is deleted.
    bool changed = false;
    QCheckBox* autoAdapt = nullptr;
};
