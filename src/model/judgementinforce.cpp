/*
 * Reduces a sheet's stored judgements to one per jury and answers questions about those. read()
 * fetches the rows and hands them to take(), which offers each one to the pick and copies the full
 * judgement whenever the offer is accepted, so the pick and the array of judgements stay in step.
 * Queries by jury number go through holds(), which keeps a number outside 1 to 3 away from the
 * arrays. sheetStateOf() runs the same pick over plain rows without keeping them.
 */
#include "model/judgementinforce.h"

#include "core/jorvdb.h"

#include <cstring>

// For one jury, the stamps 100, 90, 100 and 120 offered in that order are answered true, false,
// false, true.
bool JudgementPick::offer(int jury, qint64 stamp, int state)
{
    if (!JudgementsInForce::isJury(jury))
        return false;
    const size_t i = size_t(jury - 1);
    // Of equal stamps the one read first stays.
    if (held[i] && stamp <= stamps[i])
        return false;
    held[i] = true;
    stamps[i] = stamp;
    states[i] = state;
    return true;
}

bool JudgementPick::holds(int jury) const
{
    return JudgementsInForce::isJury(jury) && held[size_t(jury - 1)];
}

int JudgementPick::sheetState() const
{
    // Searched from the top: with juries 1 and 3 held, jury 3's state is the sheet's.
    for (int i = juries - 1; i >= 0; --i) {
        if (held[size_t(i)])
            return states[size_t(i)];
    }
    return 7;
}

bool JudgementPick::juriesCount(int sheetState)
{
    return sheetState == JudgementFinal || sheetState == JudgementAttest || sheetState == JudgementAbsent;
}

JudgementForm JudgementsInForce::formOf(const ACJudgementData& judgement)
{
    return judgement.isPercentForm() ? JudgementForm::Percent : JudgementForm::Symbols;
}

ACJudgementMark JudgementsInForce::countsOf(const ACJudgementData& judgement, int index)
{
    if (formOf(judgement) == JudgementForm::Percent)
        return ACJudgementMark();
    return judgement.marks.value(index);
}

bool JudgementsInForce::read(JorvDB* db, int WbID, int WettID)
{
    *this = JudgementsInForce();
    if (!db)
        return false;
    Wertung_t filter;
    // The fields not set below must be zero and not whatever the stack held.
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = WbID;
    filter.WettID = WettID;
    ACJudgementList all;
    if (!ACJudgementData::getJudgement(db, all, &filter))
        return false;
    take(all);
    return true;
}

int JudgementsInForce::sheetStateOf(const WertungList& rows)
{
    JudgementPick pick;
    for (const Wertung_t* row : rows.items) {
        if (row)
            pick.offer(row->Gericht, stampSeconds(*row), row->State);
    }
    return pick.sheetState();
}

void JudgementsInForce::take(const QList<ACJudgementData>& read)
{
    *this = JudgementsInForce();
    for (const ACJudgementData& j : read) {
        // offer() has refused other jury numbers, so the index is 0 to 2 here.
        if (pick.offer(j.Gericht, j.timeStampSeconds(), j.State))
            inForce[size_t(j.Gericht - 1)] = j;
    }
}

bool JudgementsInForce::isEmpty() const
{
    return juries().isEmpty();
}

bool JudgementsInForce::holds(int jury) const
{
    return pick.holds(jury);
}

const ACJudgementData& JudgementsInForce::judgement(int jury) const
{
    // Static, because a reference to it is returned and must outlive the call.
    static const ACJudgementData none;
    return holds(jury) ? inForce[size_t(jury - 1)] : none;
}

JudgementForm JudgementsInForce::form(int jury) const
{
    return formOf(judgement(jury));
}

int JudgementsInForce::state(int jury) const
{
    return holds(jury) ? judgement(jury).State : 0;
}

QList<int> JudgementsInForce::juries() const
{
    QList<int> held;
    for (int jury = 1; jury <= JudgementPick::juries; ++jury) {
        if (holds(jury))
            held << jury;
    }
    return held;
}

ACJudgementList JudgementsInForce::list() const
{
    ACJudgementList out;
    for (int jury : juries())
        out.append(judgement(jury));
    return out;
}

ACJudgementList JudgementsInForce::counted() const
{
    ACJudgementList out;
    for (int jury : juries()) {
        if (pick.counts(jury))
            out.append(judgement(jury));
    }
    return out;
}
