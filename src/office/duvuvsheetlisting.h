// The score-sheet list of the entries administration: the common list of
// score sheets plus what the office needs during a competition. A sheet with
// judgements is greyed out and can be neither ticked nor opened, unless its
// only judgement is an absence mark (then its name is struck through); a
// sheet out of competition in the current competition shows " (AK)" behind
// its name; rows follow stored judgements too. The list has no context menu.
#pragma once

#include "frame/acsheetlisting.h"

class QContextMenuEvent;
class WertungListeDB;

class DuvuvSheetListing : public ACSheetListing
{
    Q_OBJECT
public:
    DuvuvSheetListing(QWidget* parent, WertungListeDB* database, ReglementDB* rules, bool startNumberColumn,
                      bool favourites);

    QTreeWidgetItem* createItem(const ACCompetitorData& record) override;

public slots:
    // Rebuilds the row of the judgement's sheet. A removed judgement can
    // no longer be read, so its sheet's row stays as it is.
    void updateWertung(int WertungID);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    WertungListeDB* wertungen;
};
