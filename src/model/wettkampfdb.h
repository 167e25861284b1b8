// The database of a competition in progress: a sheet's start number is its
// ID, a judgement query keeps the judgement in force of each jury of a sheet
// in a competition, and the judgement objects of a sheet are those of one
// competition.
#pragma once

#include "model/wertunglistedb.h"

class WettkampfDB : public WertungListeDB
{
public:
    WettkampfDB();
    ~WettkampfDB() override;

    int getStartNr(int ID) override;
    // Two or more judgements: of the rows of each sheet in each competition
    // the one in force of each of the juries 1 to 3 (JudgementsInForce), by
    // sheet, competition and jury; judgements of any other jury are
    // dropped. A filter that spans sheets or competitions keeps a jury's
    // row of every sheet and competition.
    bool getWertung(WertungList& list, const Wertung_t* filter) override;
    // The latest judgement of each jury of the filter's sheet in the
    // filter's competition; false without a filter or for a WettID below 1.
    bool getJudgements(ACJudgementList& list, const Wertung_t* filter) override;
};
