// The score sheets of one print read as one state of the file before its
// first page is drawn: a print never stops half way because another
// program took the file meanwhile, and a sheet the file would not give is
// never told as one that is not there. Each sheet's entry in the order
// asked (those no longer in the file named apart), with judgements its
// latest ones in the competition and their state, and the athletes of them
// all, for the sheets' teams to take (ACTeamAthletes::snapshot).
#pragma once

#include "core/jorvdb.h"
#include "model/accompetitordata.h"
#include "model/acjudgementlist.h"
#include "model/acteam.h"

#include <QList>

#include <vector>

class MeldeListeDB;

class PrintedSheets
{
public:
    struct Sheet
    {
        ACCompetitorData entry;
        // The latest judgement of each jury in the competition, and the
        // state of the latest one (7 without any); read only when asked.
        ACJudgementList judgements;
        int state = 7;
    };

    // Reads the sheets of ids; with judgements also their latest judgements
    // in the competition (a database without judgements has none). What
    // came of it: Read, or why the file would not give them (nothing kept
    // then).
    FileRead read(MeldeListeDB* db, const QList<int>& ids, int competitionId, bool judgements);

    std::vector<Sheet> sheets;
    // The IDs of the sheets the file does not hold (any more).
    QList<int> missing;
    AthleteSnapshot athletes;
};
