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

    // The judgement in force of each jury of the sheet in the competition
    // (JudgementsInForce), in jury order; state (when given) becomes the
    // sheet's, 7 without any. False for an ID below 1 and when the
    // judgements cannot be read.
    static bool getLatest(JorvDB* db, ACJudgementList& list, int WbID, int WettID, int* state);
    static bool deleteJudgement(JorvDB* db, int ID);
    static bool deleteAbsent(JorvDB* db, int WbID, int WettID);
    static bool setAbsent(JorvDB* db, int WbID, int WettID, bool attest);

    bool hasRun() const;
    ACJudgementResult average() const;
    // The same of count judgements with the given sums of difficulty and
    // execution deductions and of tactical points.
    static ACJudgementResult average(int count, double difficulty, double execution, double tactical);
};
