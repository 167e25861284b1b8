// Moves entries into a class the competition offers: the same discipline,
// the athletes' gender (or the men's class where the gender is chosen
// freely) and the first age class the athletes can start in that is
// offered. The entries administration runs the rule on every entry it lets
// through; the start-list builder runs it over the whole database.
//
// The sheets work with the current competition (ACCompetitorSheet::
// defaultWettkampf), so ages are taken at its date; without one at today.
#pragma once

class ACCompetitorSheet;
class MeldeListeDB;
class ReglementDB;

class DuvuvDisziAdapter
{
public:
    // Neither database is owned.
    DuvuvDisziAdapter(MeldeListeDB* db, ReglementDB* rules);
    ~DuvuvDisziAdapter();
    DuvuvDisziAdapter(const DuvuvDisziAdapter&) = delete;
    DuvuvDisziAdapter& operator=(const DuvuvDisziAdapter&) = delete;

    // 1: gender and age class of the sheet were changed to an offered class;
    // 0: the sheet already stands in the class it would be given; -1: no
    // offered class fits, the sheet is unchanged.
    static int adaptSheet(ACCompetitorSheet& sheet);
    // adaptSheet() on the current sheet, which is stored when it changed.
    int adaptCurrent();
    // Writes the current sheet's entry without the veto hooks.
    void storeCurrent();
    // Every stored entry in turn; entries that fit no class stay as they are.
    void adaptAll();

private:
    MeldeListeDB* meldeDB;
    ReglementDB* reglement;
    ACCompetitorSheet* current;
};
