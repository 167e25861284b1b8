/*
 * Builds the tree from the sheet records and keeps single rows in step with the database
 * afterwards. One reused sheet member computes the texts of each row: fill() runs createItem() for
 * every record inside one read of the file, updateItem() for a single record after a signal.
 * Column numbers depend on the two flags given at construction, so labels, cells and column
 * helpers must agree. The sheet id kept with column 0 ties a row to its favourite. The stored
 * favourites sort is read by fill() but applied once, outside the read.
 */
#include "acsheetlisting.h"

#include "editoropeners.h"

#include "core/basetext.h"
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/languageregistry.h"
#include "core/reglementdb.h"
#include "model/meldelistedb.h"

#include <QHeaderView>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The key of the sort flag is this text itself, unformatted.
const char* const favouritesSortKey = "Wb_Favorite_%d";
// Also handed to preload() in fill(), so the key of each sheet has to start with exactly this
// text.
const char* const favouriteKeyPrefix = "Wb_Favorite_";

// Sheet 12 gives "Wb_Favorite_12".
QByteArray favouriteKey(int sheetId)
{
    return QByteArray(favouriteKeyPrefix) + QByteArray::number(sheetId);
}

} // namespace

ACSheetListing::ACSheetListing(QWidget* parent, MeldeListeDB* database, ReglementDB* rules, bool startNumbers,
                               bool favourites)
    : JorvDBListing(parent, database),
      reglement(rules),
      withStartNumbers(startNumbers),
      withFavourites(favourites),
      sheet(database, rules, Competition())
{
    // During construction the call ends in this class, as does createItem() inside it: overrides
    // of a derived class do not run for this first fill.
    ACSheetListing::fill();
    tree->sortByColumn(0, Qt::AscendingOrder);
    if (database) {
        connect(database, &MeldeListeDB::signalStarterChanged, this, &ACSheetListing::updateItem);
        connect(database, &MeldeListeDB::signalStarterRemoved, this, &ACSheetListing::updateItem);
        // Connected after updateItem(), because directly connected slots run in that order: the
        // removed sheet's row is gone before itemClicked() runs.
        connect(database, &MeldeListeDB::signalStarterRemoved, this, &JorvDBListing::itemClicked);
    }
    QHeaderView* header = tree->header();
    if (withStartNumbers)
        header->setSortIndicator(startNumberColumn(), Qt::AscendingOrder);
    if (withFavourites) {
        // sectionClicked comes from the user's clicks only, so the indicators set by code here do
        // not overwrite the stored sort.
        connect(header, &QHeaderView::sectionClicked, this, &ACSheetListing::columSelected);
        // Read with the list; a list the file would not give sorts once it
        // was read.
        favouritesSortPending = true;
        // The fill() above ran while the flag was still false, so its own restoreFavouritesSort()
        // returned at once; this call makes up for it.
        if (!isUnread())
            restoreFavouritesSort();
    }
    header->setStretchLastSection(false);
    itemClicked();
    QTimer::singleShot(100, this, &ACSheetListing::arrangeColumns);
}

ACSheetListing::~ACSheetListing() = default;

MeldeListeDB* ACSheetListing::entries() const
{
    // The cast holds because the constructor hands nothing but a MeldeListeDB to the base class; a
    // null database stays null.
    return static_cast<MeldeListeDB*>(db);
}

int ACSheetListing::startNumberColumn() const
{
    return withStartNumbers ? 1 : -1;
}

int ACSheetListing::favouritesColumn() const
{
    // Follows the order of the labels in fill(): name, optional start number, discipline, points,
    // check sum, favourite. That makes 5 with start numbers and 4 without, the same as 4 + shift
    // in createItem().
    return withFavourites ? (withStartNumbers ? 5 : 4) : -1;
}

QString ACSheetListing::title()
{
    return baseText(0);
}

void ACSheetListing::fill()
{
    QStringList labels{ baseText(44) };
    if (withStartNumbers)
        labels << tr("Startnummer");
    labels << baseText(15) << baseText(43) << baseText(45);
    if (withFavourites)
        labels << tr("sort");
    tree->setHeaderLabels(labels);
    tree->clear();
    exercises.clear();
    if (db) {
        // One state of the file for every row. What every row reads again
        // is read once for all of them: the athletes of all sheets, the
        // decimal mark, the favourites and the age classes of each
        // discipline.
        listRead(db->read([this] {
            JorvDBList<ACCompetitorData> records;
            if (!entries()->getACCompetitors(records, nullptr, 0))
                return false;
            QList<int> ids;
            for (const ACCompetitorData& record : qAsConst(records))
                ids += record.team.regulars + record.team.substitutes;
            // Lives only as long as this read. An athlete entered in several sheets occurs several
            // times in ids.
            AthleteSnapshot athletes;
            athletes.read(entries(), ids);
            JorvProps::ReadScope settings;
            ReglementDB::ReadScope ageClasses(reglement);
            if (withFavourites) {
                settings.preload(favouriteKeyPrefix);
                sortedByFavourites = JorvProps::getInt(favouritesSortKey, 0) != 0;
            }
            sheet.team.snapshot = &athletes;
            for (const ACCompetitorData& record : qAsConst(records))
                createItem(record);
            // The sheet member outlives the snapshot, which is local to this read, so the pointer
            // must be taken back before returning.
            sheet.team.snapshot = nullptr;
            return true;
        }));
        if (!isUnread())
            restoreFavouritesSort();
    }
    JorvDBListing::fill();
}

void ACSheetListing::restoreFavouritesSort()
{
    if (!favouritesSortPending)
        return;
    // Cleared even when another sort was stored, so that later fills leave the user's current
    // sorting alone.
    favouritesSortPending = false;
    if (sortedByFavourites)
        tree->header()->setSortIndicator(favouritesColumn(), Qt::DescendingOrder);
}

QTreeWidgetItem* ACSheetListing::createItem(const ACCompetitorData& record)
{
    // Must come first: the club test and the header below work on the record loaded here.
    sheet.setCompetitor(record);
    if (clubFilter != 0) {
        const int ownClub = record.getClubId();
        // With filter 7 a sheet of club 9 ends here; a sheet of club 7 or without own club goes on
        // to the test of its athletes.
        if (ownClub > 0 && ownClub != clubFilter)
            return nullptr;
        if (!sheet.team.clubIds(2).contains(clubFilter))
            return nullptr;
    }

    // The exercises of the discipline, when another sheet read them already
    // in this language; the sheet reads and checks them as its own cache.
    const QString language = LanguageRegistry::current()->folder;
    // The kept exercises belong to one language, so a change of language empties them all.
    if (language != exercisesLanguage) {
        exercises.clear();
        exercisesLanguage = language;
    }
    const int discipline = record.getDisci();
    const auto known = exercises.constFind(discipline);
    if (known != exercises.constEnd()) {
        sheet.reglementUebungen = *known;
        // List and language are set together, since the list counts as the sheet's own cache only
        // for the language it was read in.
        sheet.cacheLanguage = language;
    }
    ACSheetHeader header;
    if (!sheet.getHeader(header))
        return nullptr;
    // An empty list or one of another language is not kept, so the next sheet of the discipline
    // reads again.
    if (reglement && !sheet.reglementUebungen.isEmpty() && sheet.cacheLanguage == language)
        exercises.insert(discipline, sheet.reglementUebungen);

    // With start numbers every later column moves one to the right: the discipline goes from 1 to
    // 2, the check sum from 3 to 4.
    const int shift = withStartNumbers ? 1 : 0;
    auto* item = new QTreeWidgetItem(QTreeWidgetItem::UserType);
    item->setText(0, header.sheetName);
    if (withStartNumbers) {
        item->setText(1, header.startNumber);
        item->setTextAlignment(1, Qt::AlignCenter);
    }
    item->setText(1 + shift, header.disciplineTitle);
    item->setText(2 + shift, QString::asprintf("%6s", formatPoints(int(record.aufgestellt))));
    item->setTextAlignment(2 + shift, Qt::AlignCenter);
    item->setText(3 + shift, header.checkSum);
    item->setTextAlignment(3 + shift, Qt::AlignCenter);
    if (withFavourites) {
        item->setText(4 + shift, isFavorite(record.ID) ? QStringLiteral("*") : QString());
        item->setTextAlignment(4 + shift, Qt::AlignCenter);
    }
    item->setData(0, Qt::UserRole, record.ID);
    item->setCheckState(0, Qt::Unchecked);
    // The tree owns the item from here on. The early returns above come before it is created, so
    // they leave nothing to free.
    tree->addTopLevelItem(item);
    return item;
}

void ACSheetListing::updateItem(int ID)
{
    if (ID == 0) {
        // Every sheet was removed at once.
        fill();
        return;
    }
    // An unread list is filled whole once the file is free.
    if (!db || isUnread())
        return;
    // Looked up before createItem() adds a second row with the same id, after which the search
    // could find either.
    QTreeWidgetItem* old = findItem(ID);
    QTreeWidgetItem* row = nullptr;
    const FileRead read = db->read([&] {
        ACCompetitorData record;
        if (entries()->getACCompetitorById(record, ID))
            row = createItem(record);
        // True even when the record was not found: a removed sheet is a successful read without a
        // new row, and its old row is deleted below. A failed read keeps the old row.
        return true;
    });
    if (!rowRead(read))
        return;
    if (row && old) {
        row->setCheckState(0, old->checkState(0));
    } else if (row) {
        row->setCheckState(0, Qt::Checked);
        itemClicked();
    }
    delete old;
}

void ACSheetListing::setSingleVerein(int ID)
{
    clubFilter = ID;
    fill();
    itemClicked();
}

void ACSheetListing::setHandwertung(bool d)
{
    handwertung = d;
}

void ACSheetListing::neu()
{
    openEditor(0, false);
}

JorvDialog* ACSheetListing::openEditor(int id, bool copy)
{
    return openSheetEditor(entries(), reglement, id, copy, handwertung);
}

void ACSheetListing::deleteEntry(int id)
{
    if (db && !entries()->deleteStarter(id))
        warnRefused(tr("Löschen nicht möglich:\n"));
}

void ACSheetListing::itemDoubleClicked(QTreeWidgetItem* item, int col)
{
    if (!withFavourites || !item || col != favouritesColumn()) {
        JorvDBListing::itemDoubleClicked(item, col);
        return;
    }
    const int id = item->data(0, Qt::UserRole).toInt();
    // The cell itself is the state: an empty text means no favourite yet, so this double-click
    // makes it one.
    const bool favourite = item->text(col).isEmpty();
    item->setText(col, favourite ? QStringLiteral("*") : QString());
    setFavorite(id, favourite);
}

void ACSheetListing::columSelected(int section)
{
    // A click on any other column stores 0 and so forgets the favourites sort.
    JorvProps::setInt(favouritesSortKey, withFavourites && section == favouritesColumn() ? 1 : 0);
}

void ACSheetListing::arrangeColumns()
{
    fitColumns(0);
}

bool ACSheetListing::isFavorite(int sheetId)
{
    return JorvProps::getInt(favouriteKey(sheetId).constData(), 0) != 0;
}

void ACSheetListing::setFavorite(int sheetId, bool favorite)
{
    JorvProps::setInt(favouriteKey(sheetId).constData(), favorite ? 1 : 0);
}
