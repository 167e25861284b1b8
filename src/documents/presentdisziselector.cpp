/*
 * Offers the disciplines found in a competition's list and hands out that list cut to the choice.
 * setCompetition() fills the held list, and getStartResultlist() filters it or reads the database
 * again.
 */
#include "presentdisziselector.h"

#include "model/meldelistedb.h"

PresentDisziSelector::PresentDisziSelector(QWidget* parent, MeldeListeDB* db, ReglementDB* reglement,
                                           int competitionId, bool withAll)
    : JorvDBSelector(parent, 0, 0), db(db), reglement(reglement)
{
    if (withAll)
        allText = tr("alle Disziplinen");
    // Needs allText set already, since the refill prepends the entry from it.
    setCompetition(competitionId);
    if (db) {
        // The member is named through this because the constructor's parameter hides it;
        // setCompetition() may have changed it since.
        connect(db, &JorvDB::freeAgain, this, [this] {
            if (!list.readError.isEmpty())
                setCompetition(this->competitionId);
        });
    }
}

void PresentDisziSelector::setCompetition(int id)
{
    competitionId = id;
    list = ACStartResultlist(db, reglement, id, -1);
    list.getDisziplinen(entries);
    if (!allText.isEmpty())
        entries.prepend(JorvDBString(allText, -1));
    setEntries(entries);
}

ACStartResultlist PresentDisziSelector::getStartResultlist(bool reread) const
{
    const int filter = currentId();
    if (reread) {
        // The reader takes 0 as no restriction at all; nothing chosen is
        // nothing to list.
        if (filter == 0) {
            // Carries the read error along, so that an unreadable list can be told from an empty
            // one.
            ACStartResultlist none;
            none.readError = list.readError;
            return none;
        }
        return ACStartResultlist(db, reglement, competitionId, filter);
    }
    return list.getDisziplin(filter);
}
