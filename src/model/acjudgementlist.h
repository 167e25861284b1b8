// The judgements of one query, the latest judgement of each jury, absence
// marks and the score average of a sheet.
#pragma once

#include "core/jorvdblist.h"
#include "model/acjudgementdata.h"

class JorvDB;

// The averaged deductions of a sheet, all in hundredths of a point.
struct ACJudgementResult
{
    qint32 difficulty = 0;
    qint32 execution = 0;
    qint32 tactical = 0;
    qint32 totalDeduction = 0; // taken off the declared points
};

class ACJudgementList : public JorvDBList<ACJudgementData>
{
public:
    ACJudgementList() = default;
    ~ACJudgementList() override = default;

    static bool getLatest(JorvDB* db, ACJudgementList& list, int WbID, int WettID, int* state);
    // Of judgements read (in the order read), the newest of each jury 1 to
    // 3 into list, the first read of equal time stamps; state (when given)
    // becomes that of the highest jury's, 7 without any.
    static void selectLatest(const QList<ACJudgementData>& all, ACJudgementList& list, int* state);
    static bool deleteJudgement(JorvDB* db, int ID);
    static bool deleteAbsent(JorvDB* db, int WbID, int WettID);
    static bool setAbsent(JorvDB* db, int WbID, int WettID, bool attest);

    bool hasRun() const;
    ACJudgementResult average() const;
    // The same of count judgements with the given sums of difficulty and
    // execution deductions and of tactical points.
    static ACJudgementResult average(int count, double difficulty, double execution, double tactical);
};
