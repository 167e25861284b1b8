// The list of the clubs of an address database with their nation,
// federation and logo.
//
// The list follows the database live: a changed club gets a new row that
// keeps the old row's tick, a removed club's row goes. Opening a club goes
// through openClubEditor(); a refused delete (a club that still has persons)
// shows the database's reason and keeps the row. Subclasses may make their
// own rows by overriding createItem().
#pragma once

#include "jorvdblisting.h"

class Club;

class VereinListing : public JorvDBListing
{
    Q_OBJECT

public:
    VereinListing(QWidget* parent, AddressDB* database);
    ~VereinListing() override;

    QString title() override;
    QIcon icon() override;

    // The club's row, added to the tree: name, nation, federation and the
    // logo as the icon of column 3 (the text " " when it is no picture).
    virtual QTreeWidgetItem* createItem(const Club& club);
    // Makes the rows anew from every club of the database.
    void loadClubs();

public slots:
    void neu() override;
    // Brings the row of one club up to date; 0 (every club removed) makes
    // the list anew.
    void updateItem(int ID);

protected:
    void fill() override;
    JorvDialog* openEditor(int id, bool copy) override;
    void deleteEntry(int id) override;
};
