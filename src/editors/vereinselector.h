// The selector of a club of the address database: the clubs by name, each
// with its id, optionally after an empty entry (id 0). It refills itself
// whenever a club of the database changes or goes, and announces the
// chosen club's id. Its box is as wide as its place allows (at least 20
// characters), not as wide as the longest name. Clubs the file would not
// give (another program holds it) are read again once it is free; until
// then the clubs shown stay. A refill keeps the club chosen (by its id),
// and one after clubs the file never gave chooses none by itself.
#pragma once

#include "core/jorvdblist.h"
#include "frame/jorvdbselector.h"
#include "model/club.h"

class AddressDB;

class VereinSelector : public JorvDBSelector
{
    Q_OBJECT
public:
    VereinSelector(QWidget* parent, AddressDB* db, bool withEmptyEntry);

    // Selects the club with that id (an unknown id keeps the selection)
    // and announces the current club.
    void setCurrentClub(int id);
    // The current club as last read; one shared empty club (id 0) for the
    // empty entry or when there is none.
    const Club& currentClub() const;

signals:
    void vereinSelected(int ID);

public slots:
    // Re-reads every club (without logo) and refills the selector.
    void initSelection();
    void selectionChanged(const JorvDBString* entry);

private:
    AddressDB* db;
    JorvDBList<Club> clubs;
    PointerList<JorvDBString> entries;
    bool withEmptyEntry;
    // The file refused the last read of the clubs.
    bool unread = false;
    // The list was filled once (read or not).
    bool filled = false;
    // A club set while the clubs were unread, chosen once they are read.
    int wanted = 0;
};
