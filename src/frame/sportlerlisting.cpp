/*
 * Lists the persons of the address database, one row each, optionally only those of one club.
 * fill() sets the header and loads all rows in one read; after that the database's signals keep
 * single rows current through updateItem(), which replaces a row instead of editing it. clubFilter
 * is shared by loading, updating and the editor, and 0 means no filter. While the list is unread,
 * change signals are ignored, because the later full load covers them.
 */
#include "sportlerlisting.h"

#include "editoropeners.h"
#include "iconprovider.h"

#include "core/basetext.h"
#include "model/addressdb.h"

#include <QTreeWidget>

namespace {

enum Column { UciColumn, NameColumn, BirthColumn, ClubColumn, NationColumn, AthleteColumn, CommissaireColumn,
              ResponsibleColumn };

QString roleMark(bool has)
{
    return has ? QStringLiteral(" *") : QString();
}

} // namespace

SportlerListing::SportlerListing(QWidget* parent, AddressDB* database)
    : JorvDBListing(parent, database)
{
    SportlerListing::fill();
    // After the header has its columns: the header moves a sort indicator
    // along when columns are inserted in front of it.
    tree->sortByColumn(NameColumn, Qt::AscendingOrder);
    if (db) {
        connect(db, &AddressDB::signalSportlerChanged, this, &SportlerListing::updateItem);
        // A removed person takes the same path as a changed one: no new row is made and the old
        // one is deleted. itemClicked() is connected after it and so runs once the row is gone.
        connect(db, &AddressDB::signalSportlerRemoved, this, &SportlerListing::updateItem);
        connect(db, &AddressDB::signalSportlerRemoved, this, &JorvDBListing::itemClicked);
        connect(db, &AddressDB::signalVereinChanged, this, &SportlerListing::vereinChanged);
        connect(db, &AddressDB::signalVereinRemoved, this, &SportlerListing::vereinChanged);
    }
    fitColumns(NameColumn);
}

SportlerListing::~SportlerListing() = default;

QString SportlerListing::title()
{
    return tr("Personen");
}

QIcon SportlerListing::icon()
{
    return IconProvider::getIcon(IconPersons);
}

void SportlerListing::fill()
{
    auto* header = new QTreeWidgetItem();
    header->setText(UciColumn, baseText(4));
    header->setText(NameColumn, baseText(62));
    header->setText(BirthColumn, baseText(61));
    header->setText(ClubColumn, baseText(11));
    header->setText(NationColumn, baseText(63));
    header->setIcon(AthleteColumn, IconProvider::getIcon(IconRoleAthlete));
    header->setIcon(CommissaireColumn, IconProvider::getIcon(IconRoleCommissaire));
    header->setIcon(ResponsibleColumn, IconProvider::getIcon(IconRoleResponsible));
    tree->setHeaderItem(header);
    loadPersons();
    JorvDBListing::fill();
}

void SportlerListing::loadPersons()
{
    tree->clear();
    if (!db)
        return;
    // createItem() runs inside the read, so the club names it looks up belong to the same read as
    // the persons.
    listRead(db->read([this] {
        JorvDBList<Athlete> persons;
        if (!db->getPersons(persons, nullptr, 0))
            return false;
        for (const Athlete& person : qAsConst(persons))
            createItem(person);
        return true;
    }));
}

// Adds the row to the tree itself. Returns null, with nothing added, for a person outside the
// filter: with clubFilter 7, someone whose Verein is 3 gets no row.
QTreeWidgetItem* SportlerListing::createItem(const Athlete& person)
{
    if (clubFilter != 0 && person.Verein != clubFilter)
        return nullptr;
    Club club;
    const bool clubFound = db && db->getVerein(club, person.Verein, false);

    auto* item = new JorvListItem(QTreeWidgetItem::UserType);
    item->setText(UciColumn, person.uciId.text);
    item->setText(NameColumn, person.displayName());
    item->setText(BirthColumn, person.birthDateText(true));
    item->setTextAlignment(BirthColumn, Qt::AlignCenter);
    item->setText(ClubColumn, clubFound ? club.Name : QString());
    item->setText(NationColumn, person.Nation);
    item->setText(AthleteColumn, roleMark(person.isAthlete()));
    item->setText(CommissaireColumn, roleMark(person.isCommissaire()));
    item->setText(ResponsibleColumn, roleMark(person.isResponsible()));
    // Sorted by the date, not by its text.
    item->setDateKey(BirthColumn, person.birthDate);
    item->setData(0, Qt::UserRole, person.ID);
    item->setCheckState(0, Qt::Unchecked);
    tree->addTopLevelItem(item);
    return item;
}

void SportlerListing::setSingleVerein(int ID)
{
    // Set before loading, as createItem() filters by it. The rows are built anew, so their check
    // marks are lost.
    clubFilter = ID;
    loadPersons();
    itemClicked();
}

void SportlerListing::updateItem(int ID)
{
    // An unread list is filled whole once the file is free.
    if (!db || isUnread())
        return;
    // Looked up before createItem() adds a second row with the same ID.
    QTreeWidgetItem* old = findItem(ID);
    QTreeWidgetItem* row = nullptr;
    const FileRead read = db->read([&] {
        Athlete person;
        if (db->getAthlete(person, ID) && (clubFilter == 0 || clubFilter == person.Verein))
            row = createItem(person);
        // True also when no row was made: a person who is gone or now belongs to another club than
        // the filter's is a valid result, and the old row has to go.
        return true;
    });
    if (!rowRead(read))
        return;
    // The new row starts unchecked, so the user's mark is carried over from the old one.
    if (row && old)
        row->setCheckState(0, old->checkState(0));
    // Reached only after a read that passed, so a refusal leaves the old row in place. For a
    // person not listed before, old is null and nothing is deleted.
    delete old;
}

void SportlerListing::vereinChanged(int ID)
{
    if (!db || isUnread())
        return;
    JorvDBList<Athlete> persons;
    // Only collects the persons; this read has ended before updateItem() starts its own for each
    // member of the club.
    if (!rowRead(db->read([&] { return db->getPersons(persons, nullptr, 0); })))
        return;
    for (const Athlete& person : qAsConst(persons)) {
        // Goes by the stored club, not by the rows, so members without a row are tried too and
        // createItem() applies the filter.
        if (person.Verein == ID)
            updateItem(person.ID);
    }
}

void SportlerListing::neu()
{
    openEditor(0, false);
}

JorvDialog* SportlerListing::openEditor(int id, bool copy)
{
    return openPersonEditor(db, nullptr, id, copy, clubFilter);
}

void SportlerListing::deleteEntry(int id)
{
    // The row is not touched here; it goes through updateItem() when signalSportlerRemoved
    // arrives.
    if (db && !db->deleteSportler(id))
        warnRefused(tr("Löschen nicht möglich:\n"));
}
