#include "model/wettkampfdb.h"

#include "model/judgementinforce.h"

#include <QDebug>

WettkampfDB::WettkampfDB() = default;

WettkampfDB::~WettkampfDB() = default;

int WettkampfDB::getStartNr(int ID)
{
    return ID;
}

bool WettkampfDB::getWertung(WertungList& list, const Wertung_t* filter)
{
    const bool ok = WertungListeDB::getWertung(list, filter);
    if (!ok || list.count() <= 1)
        return ok;

    qDebug("WettkampfDB::getWertung: possible duplicates");
    Wertung_t* kept[JudgementPick::juries] = {nullptr, nullptr, nullptr};
    JudgementPick pick;
    for (Wertung_t* wertung : qAsConst(list.items)) {
        if (pick.offer(wertung->Gericht, stampSeconds(*wertung), wertung->State))
            kept[wertung->Gericht - 1] = wertung;
    }
    while (!list.isEmpty()) {
        Wertung_t* wertung = list.take(0);
        if (list.autoDelete && wertung != kept[0] && wertung != kept[1] && wertung != kept[2])
            delete wertung;
    }
    for (Wertung_t* wertung : kept) {
        if (wertung)
            list.append(wertung);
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
