// Which judgement of a jury is in force: the one home of that rule. The
// results lists (printed and sent to the displays), the printed sheets, the
// hand scoring, the receipt of the Chiefs' sheets and what a Chief is told
// of a sheet sent to it all ask it.
//
// A sheet's judgements are kept as rows that are never changed: a new
// judgement of a jury (a Chief's sheet, a hand correction) is a new row.
// Of the rows of one jury (1 to 3) of a sheet in a competition, the one with
// the latest time stamp is in force; of rows with equal stamps, the one read
// first (the table's order). A row of another jury number is no jury's.
//
// Its form: a judgement from a jury station holds fault counts per exercise
// (the symbol form); one typed in at the office holds the difficulty as
// devalued exercises in per cent and the execution as four fault totals (the
// percentage form, marked in its end mark).
//
// Who stored it, the office or a Chief, is OfficeDecisions's to say.
//
// The sheet's state is that of the judgement in force of the highest jury
// that has one; 7 without any. Which juries count for the sheet's standing
// (its result, its place, the code of its absence) follows from that state:
// every jury's judgement in force once the sheet is judged finally or
// marked absent, none while it still runs or after it was aborted, so that
// it has no result then. Every reader that scores a sheet asks counts().
#pragma once

#include "model/acjudgementlist.h"

#include <QList>

#include <array>

class JorvDB;

enum class JudgementForm { Symbols, Percent };

// Picks the row in force of each jury from rows offered one by one in the
// order they were read, for readers that read rows of their own shape.
class JudgementPick
{
public:
    static constexpr int juries = 3;

    // A row of the jury, with its time stamp (seconds) and state, comes
    // next: true when it is in force now, in place of the jury's one before.
    bool offer(int jury, qint64 stamp, int state);
    bool holds(int jury) const;
    // The state of the row in force of the highest jury that has one; 7
    // without any.
    int sheetState() const;
    // The juries in force count for a sheet in this state.
    static bool juriesCount(int sheetState);
    // The jury's row in force counts for the sheet.
    bool counts(int jury) const { return holds(jury) && juriesCount(sheetState()); }
    void clear() { *this = JudgementPick(); }

private:
    std::array<bool, juries> held{};
    std::array<qint64, juries> stamps{};
    std::array<int, juries> states{};
};

class JudgementsInForce
{
public:
    static bool isJury(int jury) { return jury >= 1 && jury <= JudgementPick::juries; }
    static JudgementForm formOf(const ACJudgementData& judgement);
    // A mark as a grid of marks per exercise shows it. A judgement in the
    // percentage form holds no marks per exercise: its marks hold the fault
    // totals, the difficulty entries, the tactical entries and the form's
    // marker, none of them tied to an exercise, so it shows an empty mark
    // (its sums and deductions tell what it holds).
    static ACJudgementMark countsOf(const ACJudgementData& judgement, int index);

    // Reads the sheet's judgements in the competition (-1: in any) from the
    // file and keeps those in force; false when they cannot be read (none
    // kept then).
    bool read(JorvDB* db, int WbID, int WettID);
    // The same of judgements read, in the order they were read.
    void take(const QList<ACJudgementData>& read);

    bool isEmpty() const;
    bool holds(int jury) const;
    // The jury's judgement in force; an empty one when it has none.
    const ACJudgementData& judgement(int jury) const;
    JudgementForm form(int jury) const;
    // 0 for a jury without a judgement.
    int state(int jury) const;
    // The juries that have a judgement in force, ascending.
    QList<int> juries() const;
    int sheetState() const { return pick.sheetState(); }
    // The state of a sheet in one competition from its rows of that
    // competition, in the order they were read: what a Chief running that
    // competition is told of it (its absence), and whether it was judged
    // there already.
    static int sheetStateOf(const WertungList& rows);
    // The judgements in force in jury order.
    ACJudgementList list() const;
    // Those that count for the sheet (JudgementPick::counts()), in jury
    // order.
    ACJudgementList counted() const;

private:
    JudgementPick pick;
    std::array<ACJudgementData, JudgementPick::juries> inForce;
};
