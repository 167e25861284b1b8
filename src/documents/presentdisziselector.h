// The discipline chooser of the list documents' options: a selector over the
// disciplines present in a competition's start list, in order of first
// appearance, optionally headed by an entry for all disciplines (id -1). It
// holds the competition's whole start and results list as read by the last
// setCompetition() and cuts it to the chosen discipline, or reads the chosen
// discipline anew from the database.
//
// Refilling emits the selector's entrySelected for the entry shown after it.
// It asks the user nothing and writes nothing. A list the file would not
// give (another program holds it) is no competition without disciplines:
// the lists it gives carry the reason (ACStartResultlist::readError), and
// the selector reads again by itself once the file is free.
#pragma once

#include "frame/jorvdbselector.h"
#include "sheets/acstartresultlist.h"

#include <QList>
#include <QString>

class MeldeListeDB;
class ReglementDB;

class PresentDisziSelector : public JorvDBSelector
{
    Q_OBJECT
public:
    // Neither database is owned. withAll puts "alle Disziplinen" first.
    PresentDisziSelector(QWidget* parent, MeldeListeDB* db, ReglementDB* reglement, int competitionId, bool withAll);

    // Reads the competition's list and shows its disciplines; the shown
    // entry stays when the new entries hold its text.
    void setCompetition(int id);
    // The list of the chosen entry (all disciplines for the all entry, an
    // empty list with nothing to choose, which carries the reason when the
    // choices could not be read): with reread read anew from the database,
    // else cut from the held list.
    ACStartResultlist getStartResultlist(bool reread) const;

private:
    MeldeListeDB* db;
    ReglementDB* reglement;
    QList<JorvDBString> entries;
    int competitionId = 0;
    QString allText;
    ACStartResultlist list;
};
