#include "duvuvsheetlisting.h"

#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "model/wertunglistedb.h"
#include "running/duvuvsettings.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cstring>

DuvuvSheetListing::DuvuvSheetListing(QWidget* parent, WertungListeDB* database, ReglementDB* rules,
                                     bool startNumberColumn, bool favourites)
    : ACSheetListing(parent, database, rules, startNumberColumn, favourites), wertungen(database)
{
    // The base filled the list with its own rows; the sheets that need more
    // are built again: those out of competition, then every judged sheet.
    // A list the file refused is filled whole once the file is free, then
    // with these rows' own builder.
    if (isUnread())
        return;
    QList<int> ids;
    const FileRead read = wertungen->read([&] {
        wertungen->getOOC(getCurrentWettkampf(), ids);
        PointerList<Starter_t> starters;
        if (!wertungen->getStarter(starters, nullptr, 0))
            return false;
        for (const Starter_t* starter : qAsConst(starters.items)) {
            if (ids.contains(starter->ID))
                continue;
            Wertung_t filter;
            std::memset(&filter, 0, sizeof filter);
            filter.WbID = starter->ID;
            filter.WettID = -1;
            WertungList judgements;
            if (!wertungen->getWertung(judgements, &filter))
                return false;
            if (!judgements.isEmpty())
                ids.append(starter->ID);
        }
        return true;
    });
    if (!rowRead(read))
        return;
    for (int id : qAsConst(ids))
        updateItem(id);
}

QTreeWidgetItem* DuvuvSheetListing::createItem(const ACCompetitorData& record)
{
    QTreeWidgetItem* item = ACSheetListing::createItem(record);
    if (!item)
        return nullptr;
    qDebug("DuvuvSheetListing::createItem (StartNr=%d)", int(record.StartNr));

    // Read in the read of the list or of the row (a judgement that cannot
    // be read leaves the list unread).
    Wertung_t filter;
    std::memset(&filter, 0, sizeof filter);
    filter.WbID = record.ID;
    filter.WettID = -1;
    WertungList judgements;
    if (wertungen->getWertung(judgements, &filter) && !judgements.isEmpty()) {
        // Marked absent in every competition that has a judgement of it:
        // its mark may still be changed.
        if (absenceMarkOf(judgements) != 0) {
            QFont font = tree->font();
            font.setStrikeOut(true);
            item->setFont(0, font);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
        }
    }
    if (wertungen->isOOC(getCurrentWettkampf(), record.ID))
        item->setText(0, item->text(0) + QStringLiteral(" (") + tr("AK") + QLatin1Char(')'));
    return item;
}

void DuvuvSheetListing::updateWertung(int WertungID)
{
    if (isUnread())
        return;
    Wertung_t judgement;
    bool found = false;
    const FileRead read = wertungen->read([&] {
        found = wertungen->getWertungById(judgement, WertungID);
        return true;
    });
    if (rowRead(read) && found)
        updateItem(judgement.WbID);
}

void DuvuvSheetListing::contextMenuEvent(QContextMenuEvent*)
{
}
