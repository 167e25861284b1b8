/*
 * Fills a tree with one row per club read from the database, then replaces single rows as the
 * database's signals report changes. Each row carries its club's ID under Qt::UserRole in column
 * 0. An unsuccessful read ends the step before any row is made.
 */
#include "vereinlisting.h"

#include "editoropeners.h"
#include "iconprovider.h"

#include "core/basetext.h"
#include "model/addressdb.h"

#include <QPixmap>
#include <QTreeWidget>

namespace {

enum Column { NameColumn, NationColumn, FederationColumn, LogoColumn };

} // namespace

VereinListing::VereinListing(QWidget* parent, AddressDB* database)
    : JorvDBListing(parent, database)
{
    tree->sortByColumn(NameColumn, Qt::AscendingOrder);
    // Overrides of a subclass are not reached during construction, so the rows made here come from
    // this class's createItem().
    VereinListing::fill();
    if (db) {
        connect(db, &AddressDB::signalVereinChanged, this, &VereinListing::updateItem);
        connect(db, &AddressDB::signalVereinRemoved, this, &VereinListing::updateItem);
        // Connected after updateItem(), and Qt calls slots in the order of connection, so the list
        // has handled the removal before itemClicked() runs.
        connect(db, &AddressDB::signalVereinRemoved, this, &JorvDBListing::itemClicked);
    }
    fitColumns(NameColumn);
}

VereinListing::~VereinListing() = default;

QString VereinListing::title()
{
    return tr("Vereine");
}

QIcon VereinListing::icon()
{
    return IconProvider::getIcon(IconClubs);
}

void VereinListing::fill()
{
    tree->setHeaderLabels({ tr("Vereinsname"), baseText(63), baseText(10).remove(QLatin1Char(':')), tr("Logo") });
    loadClubs();
    JorvDBListing::fill();
}

void VereinListing::loadClubs()
{
    tree->clear();
    if (!db)
        return;
    JorvDBList<Club> clubs;
    if (!listRead(db->read([&] { return db->getVereine(clubs, nullptr, 0); })))
        return;
    for (const Club& club : qAsConst(clubs))
        createItem(club);
}

QTreeWidgetItem* VereinListing::createItem(const Club& club)
{
    auto* item = new QTreeWidgetItem(QTreeWidgetItem::UserType);
    item->setText(NameColumn, club.Name);
    item->setText(NationColumn, club.Nation);
    item->setText(FederationColumn, club.Verband);
    QPixmap logo;
    if (!club.logo.png.isEmpty() && logo.loadFromData(club.logo.png))
        item->setIcon(LogoColumn, QIcon(logo));
    else
        item->setText(LogoColumn, QStringLiteral(" "));
    item->setData(0, Qt::UserRole, club.ID);
    item->setCheckState(0, Qt::Unchecked);
    tree->addTopLevelItem(item);
    return item;
}

void VereinListing::updateItem(int ID)
{
    if (ID == 0) {
        // Every club was removed at once.
        fill();
        return;
    }
    // An unread list is filled whole once the file is free.
    if (!db || isUnread())
        return;
    Club club;
    bool found = false;
    // The lambda returns true even when the club is not found: a removed club thus reaches the
    // delete below, while a false rowRead() leaves the old row standing.
    if (!rowRead(db->read([&] {
            found = db->getVerein(club, ID, true);
            return true;
        })))
        return;
    // Looked up before createItem() adds the new row, because both rows carry the same ID.
    QTreeWidgetItem* old = findItem(ID);
    if (found) {
        QTreeWidgetItem* row = createItem(club);
        const QVariant state = old ? old->data(0, Qt::CheckStateRole) : QVariant();
        if (row && state.isValid() && row->data(0, Qt::CheckStateRole).isValid())
            row->setData(0, Qt::CheckStateRole, state);
    }
    // Deleting the item also takes it out of the tree; for a club that had no row, old is null and
    // nothing happens.
    delete old;
}

void VereinListing::neu()
{
    openEditor(0, false);
}

JorvDialog* VereinListing::openEditor(int id, bool copy)
{
    return openClubEditor(db, nullptr, id, copy);
}

void VereinListing::deleteEntry(int id)
{
    if (db && !db->deleteVerein(id))
        warnRefused(tr("Löschen nicht möglich:\n"));
}
