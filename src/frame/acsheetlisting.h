// The list of the score sheets (entries) of an entries database. Each row
// shows what the printed sheet shows in its header: the sheet name,
// optionally the start number, discipline with age class, the declared
// points and the check sum of the exercise codes, and optionally whether the
// sheet is one of the user's favourites ("*", toggled by a double-click in
// that column).
//
// The list can be narrowed to the sheets of one club and follows the
// database live: a sheet new to the list comes in ticked, a changed sheet
// keeps its tick, a removed sheet's row goes. Opening a sheet goes through
// openSheetEditor() with the manual-scoring flag last set; a refused delete
// (a sheet with judgements) shows the database's reason and keeps the row.
//
// Favourites and whether the list was last sorted by them are kept in the
// property store of the open database: "Wb_Favorite_<sheet id>" per sheet
// and the literal key "Wb_Favorite_%d" for the sort, each 1 or 0, as the
// other programs of the suite read them.
#pragma once

#include "jorvdblisting.h"

#include "core/uebung.h"
#include "sheets/accompetitorsheet.h"

#include <QHash>
#include <QList>
#include <QString>

class ACCompetitorData;
class MeldeListeDB;
class ReglementDB;

class ACSheetListing : public JorvDBListing
{
    Q_OBJECT

public:
    // The rules database is not owned; it may be null.
    ACSheetListing(QWidget* parent, MeldeListeDB* database, ReglementDB* reglement, bool startNumberColumn,
                   bool favourites);
    ~ACSheetListing() override;

    QString title() override;

    // The record's row, added to the tree; null and no row when the club
    // filter hides it or the sheet gives no header. A sheet with its own
    // club shows only under that club and only when one of its athletes
    // belongs to it; a sheet without own club under every club of its
    // athletes (regulars and substitutes).
    virtual QTreeWidgetItem* createItem(const ACCompetitorData& record);

    // Inside a read of the file (the list's).
    bool isFavorite(int sheetId);
    void setFavorite(int sheetId, bool favorite);

public slots:
    // In the favourites column: toggles the favourite; elsewhere opens the
    // row's sheet.
    void itemDoubleClicked(QTreeWidgetItem* item, int col) override;
    void neu() override;
    // 0 shows the sheets of every club; the list is made anew (ticks are
    // dropped).
    void setSingleVerein(int ID);
    // Manual-scoring mode for the editors opened from now on.
    void setHandwertung(bool d);
    // Brings the row of one sheet up to date; 0 (every sheet removed) makes
    // the list anew.
    void updateItem(int ID);
    // Remembers whether the list is sorted by the favourites column.
    void columSelected(int section);
    void arrangeColumns();

protected:
    void fill() override;
    JorvDialog* openEditor(int id, bool copy) override;
    void deleteEntry(int id) override;

private:
    MeldeListeDB* entries() const;
    // The columns present; -1 for a column the list does not show.
    int startNumberColumn() const;
    int favouritesColumn() const;
    // Sorts by the favourites once, when the list was read and they were
    // the stored sort.
    void restoreFavouritesSort();

    ReglementDB* reglement;
    int clubFilter = 0;
    bool handwertung = false;
    bool withStartNumbers;
    bool withFavourites;
    // Loads each record to compute its row texts; holds the last one.
    ACCompetitorSheet sheet;
    // The rules' exercises per discipline, read once per language for all
    // rows instead of once per sheet.
    QHash<int, QList<Uebung>> exercises;
    QString exercisesLanguage;
    // The stored sort by favourites, as the last read of the list gave it,
    // and whether it is still to be shown.
    bool sortedByFavourites = false;
    bool favouritesSortPending = false;
};
