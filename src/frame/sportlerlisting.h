// The list of the persons of an address database (athletes, commissaires
// and responsible persons), optionally narrowed to the persons of one club.
//
// Columns: UCI-ID, name, full birth date (sorted by the date), club name,
// nation and one column per role (" *" when the person has it). The list follows the database
// live: a changed or removed person updates its row only (keeping its tick),
// a changed club updates the rows of its persons. Opening a person goes
// through openPersonEditor() with the club filter as the club of a new
// person; a refused delete shows the database's reason.
#pragma once

#include "jorvdblisting.h"

class Athlete;

class SportlerListing : public JorvDBListing
{
    Q_OBJECT

public:
    SportlerListing(QWidget* parent, AddressDB* database);
    ~SportlerListing() override;

    QString title() override;
    QIcon icon() override;

    // The person's row, added to the tree; null and no row when the person
    // is not of the filter club.
    QTreeWidgetItem* createItem(const Athlete& person);
    // Makes the rows anew from every person of the database.
    void loadPersons();

public slots:
    void neu() override;
    // 0 shows the persons of every club.
    void setSingleVerein(int ID);
    // Brings the row of one person up to date; leaves the count label as it
    // is (a removal rewrites it through its own connection).
    void updateItem(int ID);
    // Updates the rows of the club's persons.
    void vereinChanged(int ID);

protected:
    void fill() override;
    JorvDialog* openEditor(int id, bool copy) override;
    void deleteEntry(int id) override;

private:
    int clubFilter = 0;
};
