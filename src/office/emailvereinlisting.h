// The recipients of the e-mail dialog: every club of the database with the
// e-mail text of its contact person. Only a club whose text is longer than
// six characters has a check box and can be chosen. The list follows the
// database like every club list; its context menu only opens a club's
// editor, nothing is created or deleted here.
#pragma once

#include "frame/vereinlisting.h"

class EmailVereinListing : public VereinListing
{
    Q_OBJECT

public:
    EmailVereinListing(QWidget* parent, AddressDB* db);

    QString title() override;
    // Name and e-mail text; a check box only above six characters.
    QTreeWidgetItem* createItem(const Club& club) override;

public slots:
    // Nothing: no club is created from this list.
    void neu() override;

protected:
    void fill() override;
    // The club editor of the row; copy is ignored.
    JorvDialog* openEditor(int id, bool copy) override;
    // Nothing.
    void deleteEntry(int id) override;
};
