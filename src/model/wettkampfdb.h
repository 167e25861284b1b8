// The database of a competition in progress: a sheet's start number is its
// ID, a judgement query keeps one judgement per jury, and the judgement
// objects of a sheet are the latest of each jury in one competition.
#pragma once

#include "model/wertunglistedb.h"

class WettkampfDB : public WertungListeDB
{
public:
    WettkampfDB();
    ~WettkampfDB() override;

    int getStartNr(int ID) override;
    // Two or more judgements: the newest of each of the juries 1 to 3, in
    // jury order; judgements of any other jury are dropped.
    bool getWertung(WertungList& list, const Wertung_t* filter) override;
    // The latest judgement of each jury of the filter's sheet in the
    // filter's competition; false without a filter or for a WettID below 1.
    bool getJudgements(ACJudgementList& list, const Wertung_t* filter) override;
};
