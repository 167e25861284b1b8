// The results list of a competition as the stations exchange it: one plain
// entry per starter, a header entry before the starters of each discipline.
#pragma once

#include "core/jorvdblist.h"

#include <QtGlobal>

struct StartErgebnisList_t
{
    qint32 StartNr;        // 0 in a discipline header entry
    qint32 rank;           // place within the discipline, 0 = not ranked
    qint32 aufgestellt;    // declared points (hundredths)
    qint32 Bestleistung;   // best performance (hundredths)
    qint32 result;         // final points, or one of the result codes below
    qint32 avgExecution;   // average execution deduction of the juries counted
    qint32 combinedID;
    qint32 WbID;
    qint32 lastTime;       // seconds since 1970 of the latest judgement counted
    qint32 Prufsumme;
    char WbName[32];
    char club[32];
    char Verband[32];
    char Nation[4];
    quint8 isOOC;
};
static_assert(sizeof(StartErgebnisList_t) == 144, "StartErgebnisList_t is exchanged as 144 bytes");

enum ErgebnisCode {
    ERGEBNIS_NO_RESULT = -100000,
    ERGEBNIS_ABSENT = -99999,
    ERGEBNIS_ATTEST = -99998
};

using StartErgebnisList = PointerList<StartErgebnisList_t>;

// The latest final judgement of one jury as the results list counts it.
struct ErgebnisJury
{
    qint32 timeStamp = 0;  // 0 = no judgement taken
    qint32 AbzugSchw = 0;
    qint32 AbzugAusf = 0;
    qint32 tactical[9] = {};
    qint32 State = 0;
};

// The finished entry: the juries' points averaged with integer arithmetic
// (the sum gains 1 when more than one jury counted), the result codes for
// no final judgement, medical certificate and absence.
StartErgebnisList_t finishErgebnis(const StartErgebnisList_t& entry, const ErgebnisJury (&juries)[3]);

// Ranks every unranked starter, discipline by discipline: starters out of
// competition after the others, then by result (higher first) and average
// execution deduction (lower first); equal values share a place.
void rankErgebnisList(StartErgebnisList& list);
