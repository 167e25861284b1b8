// Moves entries into a class the competition offers: the same discipline,
// the athletes' gender (or the men's class where the gender is chosen
// freely) and the first age class the athletes can start in that is
// offered. The entries administration runs the rule on every entry it lets
// through; the start-list builder runs it over the whole database.
//
// The sheets work with the current competition (ACCompetitorSheet::
// defaultWettkampf), so ages are taken at its date; without one at today.
//
// The rule follows the offered classes and the strict switch as one read of
// the file gives them (Offer): what the file would not give (another program
// holds it) moves no entry.
#pragma once

#include "core/jorvdb.h"

#include <QList>
#include <QSet>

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

    // The settings the rule follows.
    struct Offer
    {
        bool strict = false;
        bool autoAdapt = false;
        // The offered classes, as combined ids.
        QSet<int> offered;

        // Takes the settings of the disciplines given (1 to 7); to be run
        // inside a read of the file, which tells whether it gave them.
        void read(const QList<int>& disciplines);
        bool includes(int combinedId) const { return offered.contains(combinedId); }
    };

    // 1: gender and age class of the sheet were changed to an offered class;
    // 0: the sheet already stands in the class it would be given; -1: no
    // offered class fits, the sheet is unchanged.
    static int adaptSheet(ACCompetitorSheet& sheet, const Offer& offer);
    // Every stored entry in turn; entries that fit no class stay as they are.
    // Entries or settings the file would not give, or a move it refused,
    // change nothing: the outcome says why (Held while another program
    // holds the file).
    FileRead adaptAll();

private:
    MeldeListeDB* meldeDB;
    ReglementDB* reglement;
    ACCompetitorSheet* current;
};
