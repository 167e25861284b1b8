/*
 * Turns the juries' judgements into finished entries and gives the entries their places.
 * finishErgebnis() returns a copy with rank 0, and rankErgebnisList() places only starters whose
 * rank is 0, so a finished entry is open for ranking. The result codes are large negative numbers,
 * so the comparison by result puts them behind ordinary points.
 */
#include "startergebnislist.h"

#include <algorithm>
#include <vector>

StartErgebnisList_t finishErgebnis(const StartErgebnisList_t& entry, const ErgebnisJury (&juries)[3])
{
    int n = 0;
    qint32 points = 0;
    qint32 execution = 0;
    qint64 latest = 0;
    int state = 0;
    for (const ErgebnisJury& jury : juries) {
        if (jury.timeStamp == 0)
            continue;
        ++n;
        qint32 deduction = jury.AbzugSchw + jury.AbzugAusf;
        for (qint32 t : jury.tactical)
            deduction -= t;
        // Tactical values come off the deduction, so a positive one raises the points: 15000
        // declared, deductions 700 and 300, tactical 200 give 14200.
        points += entry.aufgestellt - deduction;
        execution += jury.AbzugAusf;
        latest = qMax(latest, jury.timeStamp);
        if (jury.State >= 4)
            state = jury.State;
    }
    StartErgebnisList_t done = entry;
    done.WbName[31] = '\0';
    done.club[31] = '\0';
    done.rank = 0;
    if (n > 0) {
        // For positive sums the extra 1 rounds to the nearest: 15000 and 15001 give 30002 / 2 =
        // 15001, where plain division would cut to 15000.
        if (n != 1)
            points += 1;
        done.result = points / n;
        done.avgExecution = execution / n;
    } else {
        done.result = 0;
        done.avgExecution = 0;
    }
    // The record's field keeps its 32 bits.
    done.lastTime = qint32(latest);
    // Still 0 when no counted jury reported 4 or higher, or none counted at all; the code then
    // replaces the average.
    if (state == 0)
        done.result = ERGEBNIS_NO_RESULT;
    else if (state == 5)
        done.result = ERGEBNIS_ATTEST;
    else if (state == 6)
        done.result = ERGEBNIS_ABSENT;
    return done;
}

void rankErgebnisList(StartErgebnisList& list)
{
    const auto unranked = [](const StartErgebnisList_t* e) { return e && e->StartNr > 0 && e->rank == 0; };
    // The selection "best remaining entry, ties keep list order" is a stable
    // sort of the discipline's unranked entries.
    const auto better = [](const StartErgebnisList_t* a, const StartErgebnisList_t* b) {
        if ((a->isOOC == 0) != (b->isOOC == 0))
            return a->isOOC == 0;
        if (a->result != b->result)
            return a->result > b->result;
        return a->avgExecution < b->avgExecution;
    };
    for (int i = 0; i < list.size(); ++i) {
        StartErgebnisList_t* first = list.at(i);
        if (!unranked(first))
            continue;
        const qint32 discipline = first->combinedID;
        if (discipline == 0)
            break;
        std::vector<StartErgebnisList_t*> entries;
        for (int j = i; j < list.size(); ++j) {
            StartErgebnisList_t* e = list.at(j);
            if (unranked(e) && e->combinedID == discipline)
                entries.push_back(e);
        }
        std::stable_sort(entries.begin(), entries.end(), better);
        const StartErgebnisList_t* previous = nullptr;
        int count = 0;
        for (StartErgebnisList_t* e : entries) {
            ++count;
            // count goes on through ties, so two starters sharing place 2 are followed by place 4.
            if (previous && previous->isOOC == e->isOOC && previous->result == e->result
                && previous->avgExecution == e->avgExecution)
                e->rank = previous->rank;
            else
                e->rank = count;
            previous = e;
        }
    }
    list.current = list.size();
}
