/*
 * Shows the clubs in two columns, name and e-mail text, sorted by name. fill() sets up the
 * columns, loads the clubs through the base class and then cuts the context menu down, while
 * createItem() turns one club into a row.
 */
#include "emailvereinlisting.h"

#include "core/basetext.h"
#include "frame/editoropeners.h"
#include "model/club.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

// Shorter texts cannot hold an address.
const int shortestAddress = 7;

} // namespace

EmailVereinListing::EmailVereinListing(QWidget* parent, AddressDB* db) : VereinListing(parent, db)
{
    // Qualified because a virtual call in a constructor does not reach classes derived further.
    EmailVereinListing::fill();
}

QString EmailVereinListing::title()
{
    return tr("Vereine");
}

void EmailVereinListing::fill()
{
    tree->setColumnCount(2);
    tree->setHeaderLabels({ baseText(11), baseText(53) });
    tree->sortByColumn(0, Qt::AscendingOrder);
    loadClubs();
    JorvDBListing::fill();
    // Only "Bearbeiten" stays.
    const QList<QAction*> actions = contextMenu.actions();
    // The list is a copy, so its indexes stay valid while the menu shrinks. removeAction() does
    // not free the action, hence the delete.
    for (int i = 1; i < actions.size(); ++i) {
        contextMenu.removeAction(actions.at(i));
        delete actions.at(i);
    }
    for (int column = 0; column < tree->columnCount(); ++column)
        tree->resizeColumnToContents(column);
}

QTreeWidgetItem* EmailVereinListing::createItem(const Club& club)
{
    auto* item = new QTreeWidgetItem(QTreeWidgetItem::UserType);
    item->setText(0, club.Name);
    item->setText(1, club.contact.Email);
    item->setData(0, Qt::UserRole, club.ID);
    // An item whose check state was never set shows no check box.
    if (club.contact.Email.size() >= shortestAddress)
        item->setCheckState(0, Qt::Unchecked);
    tree->addTopLevelItem(item);
    return item;
}

void EmailVereinListing::neu() {}

JorvDialog* EmailVereinListing::openEditor(int id, bool copy)
{
    Q_UNUSED(copy)
    return openClubEditor(db, nullptr, id, false);
}

void EmailVereinListing::deleteEntry(int id)
{
    Q_UNUSED(id)
}
