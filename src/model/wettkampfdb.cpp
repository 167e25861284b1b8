/*
 * Narrows the judgements read by the base class to those in force, one per jury within each pair
 * of sheet and competition. A query goes through WertungListeDB first, and a result of two or more
 * rows is then regrouped and the list refilled with the rows kept. Judgement objects come from the
 * base class's lookup, keyed by the filter's sheet and competition.
 */
#include "model/wettkampfdb.h"

#include "model/judgementinforce.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <utility>

WettkampfDB::WettkampfDB() = default;

WettkampfDB::~WettkampfDB() = default;

int WettkampfDB::getStartNr(int ID)
{
    return ID;
}

bool WettkampfDB::getWertung(WertungList& list, const Wertung_t* filter)
{
    const bool ok = WertungListeDB::getWertung(list, filter);
    // A lone row is returned as read, whatever its jury.
    if (!ok || list.count() <= 1)
        return ok;

    qDebug("WettkampfDB::getWertung: possible duplicates");
    // The rows of one sheet in one competition side by side, each group in
    // the order read: of each group the row in force of each jury is kept.
    QList<Wertung_t*> rows;
    // The swap empties the list without deleting a row, so from here each pointer must be either
    // appended again or, if the list owns its rows, deleted.
    rows.swap(list.items);
    const auto group = [](const Wertung_t* w) { return std::make_pair(w->WbID, w->WettID); };
    std::stable_sort(rows.begin(), rows.end(),
                     [&group](const Wertung_t* a, const Wertung_t* b) { return group(a) < group(b); });
    for (auto from = rows.cbegin(); from != rows.cend();) {
        const auto to =
            std::find_if(from, rows.cend(), [&](const Wertung_t* w) { return group(w) != group(*from); });
        std::array<Wertung_t*, JudgementPick::juries> kept{};
        JudgementPick pick;
        for (auto row = from; row != to; ++row) {
            Wertung_t* wertung = *row;
            // A later row that is accepted replaces the earlier one in kept. The index relies on
            // offer() turning down a jury outside 1 to JudgementPick::juries.
            if (pick.offer(wertung->Gericht, stampSeconds(*wertung), wertung->State))
                kept[size_t(wertung->Gericht - 1)] = wertung;
        }
        for (Wertung_t* wertung : kept) {
            if (wertung)
                list.append(wertung);
        }
        // Deleting waits until the whole group has been offered, since a row kept at first can
        // still be displaced.
        for (auto row = from; row != to; ++row) {
            if (list.autoDelete && std::find(kept.cbegin(), kept.cend(), *row) == kept.cend())
                delete *row;
        }
        from = to;
    }
    return ok;
}

bool WettkampfDB::getJudgements(ACJudgementList& list, const Wertung_t* filter)
{
    if (!filter) {
        list.clear();
        return false;
    }
    return getLatestJudgements(list, filter->WbID, filter->WettID, nullptr);
}
