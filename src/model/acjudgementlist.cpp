/*
 * Picks the judgements in force for a sheet, deletes judgements, records absence marks and
 * averages deductions. Absence is stored as an ordinary judgement row whose state is attest or
 * absent, so most methods here first separate such marks from real runs. The changing methods read
 * the rows before they write, and give up when the read fails. setAbsent builds on deleteAbsent,
 * which in turn removes each row through deleteJudgement.
 */
#include "model/acjudgementlist.h"

#include "model/judgementinforce.h"
#include "model/officedecisions.h"

#include "core/helpers.h"
#include "core/jorvdb.h"

#include <QDebug>

#include <cstring>

namespace {

// A zero argument leaves that column unrestricted, so callers name either one row by ID or a sheet
// within a competition.
Wertung_t makeFilter(int ID, int WbID, int WettID)
{
    Wertung_t filter;
    memset(&filter, 0, sizeof(filter));
    filter.ID = ID;
    filter.WbID = WbID;
    filter.WettID = WettID;
    return filter;
}

bool isAbsenceMark(int state)
{
    return state == JudgementAttest || state == JudgementAbsent;
}

} // namespace

bool ACJudgementList::getLatest(JorvDB* db, ACJudgementList& list, int WbID, int WettID, int* state)
{
    list.clear();
    // Preset so that the early return below also leaves a defined state.
    if (state)
        *state = 7;
    if (WbID < 1 || WettID < 1)
        return false;
    JudgementsInForce inForce;
    const bool ok = inForce.read(db, WbID, WettID);
    list = inForce.list();
    if (state)
        *state = inForce.sheetState();
    return ok;
}

bool ACJudgementList::deleteJudgement(JorvDB* db, int ID)
{
    if (ID == 0 || !db)
        return false;
    ACJudgementList found;
    const Wertung_t filter = makeFilter(ID, 0, 0);
    // A judgement that cannot be read may be a final one of a competition.
    if (!ACJudgementData::getJudgement(db, found, &filter))
        return false;
    if (!found.isEmpty()) {
        const ACJudgementData& j = found.first();
        // Rows with WettID 0 belong to no competition and may go in any state; within one, only
        // absence marks may.
        if (j.WettID != 0 && !isAbsenceMark(j.State)) {
            qDebug("Wettkampf Wertungen können nicht gelöscht werden!");
            return false;
        }
    }
    // The judgement goes only together with its times and what the office
    // decided of it.
    return db->inSavepoint("delete_judgement", [&] {
        // An empty statement means there is nothing to run and counts as success.
        const QString forget = OfficeDecisions::forgetRowStatement(db, ID);
        return (forget.isEmpty() || db->exec(forget))
               && db->exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2;").arg(QStringLiteral("wertung")).arg(ID))
               && ACJudgementData::deleteTimes(db, ID);
    });
}

bool ACJudgementList::deleteAbsent(JorvDB* db, int WbID, int WettID)
{
    ACJudgementList found;
    const Wertung_t filter = makeFilter(0, WbID, WettID);
    if (!ACJudgementData::getJudgement(db, found, &filter))
        return false;
    for (const ACJudgementData& j : qAsConst(found)) {
        // Stops at the first failure; marks deleted before it are covered only by a savepoint of
        // the caller, as in setAbsent.
        if (isAbsenceMark(j.State) && !deleteJudgement(db, j.ID))
            return false;
    }
    return true;
}

bool ACJudgementList::setAbsent(JorvDB* db, int WbID, int WettID, bool attest)
{
    ACJudgementList found;
    const Wertung_t filter = makeFilter(0, WbID, WettID);
    // Unread judgements may be final ones: no mark goes beside them.
    if (!ACJudgementData::getJudgement(db, found, &filter))
        return false;
    // A run in any state, even a running one, rules out an absence mark.
    for (const ACJudgementData& j : qAsConst(found)) {
        if (!isAbsenceMark(j.State))
            return false;
    }
    // The old mark goes only together with the new one coming.
    return db->inSavepoint("set_absent", [&] {
        if (!deleteAbsent(db, WbID, WettID))
            return false;
        ACJudgementData mark;
        mark.WbID = WbID;
        mark.WettID = WettID;
        mark.Gericht = 1;
        mark.State = attest ? JudgementAttest : JudgementAbsent;
        return mark.insertIntoDB(db) > 0;
    });
}

bool ACJudgementList::hasRun() const
{
    for (const ACJudgementData& j : *this) {
        if (!isAbsenceMark(j.State))
            return true;
    }
    return false;
}

ACJudgementResult ACJudgementList::average() const
{
    double D = 0;
    double E = 0;
    double T = 0;
    for (const ACJudgementData& j : *this) {
        D += j.AbzugSchw;
        E += j.AbzugAusf;
        T += j.tacticalSum();
    }
    return average(size(), D, E, T);
}

ACJudgementResult ACJudgementList::average(int n, double D, double E, double T)
{
    ACJudgementResult result;
    if (n == 0)
        return result;
    // The 0.05 turns an exact half of the averaged deduction toward the
    // smaller total deduction.
    const int base = roundHalfEven((T + 30000.0 * n - D - E) / n + 0.05);
    result.totalDeduction = 30000 - base;
    result.execution = roundHalfEven(E / n);
    result.tactical = roundHalfEven(T / n);
    // Derived rather than rounded by itself, so that difficulty + execution - tactical equals the
    // total exactly: 10 + 251 - 100 = 161 in the example, where D / n is 161.5.
    result.difficulty = result.tactical + result.totalDeduction - result.execution;
    return result;
}
