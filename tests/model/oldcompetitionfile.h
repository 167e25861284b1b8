// A competition file as an early office version left it: magic 640113, but
// judgements only up to exercise 28 (no start, end or tactical columns), the
// teams still in table "mannschaft", and persons, clubs, entries and teams
// without their later columns.
#pragma once

#include <QString>

namespace OldCompetitionFile {

// What the file holds, for the checks of the tests.
enum {
    Club = 1,
    SingleEntry = 1,   // discipline 1, athlete 1, codes at places 0 to 27
    TeamEntry = 2,     // discipline 4, athletes 2, 3, 4, 5
    JudgementId = 1,   // final judgement of the single entry in competition 1
    Competition = 1,
    Persons = 5,
    JudgementTime = 1700000000
};

// Builds the file; false (with the reason in *error) when a statement fails.
// With teamsRefused, table "Teams" refuses every new row.
bool create(const QString& path, QString* error, bool teamsRefused = false);

// The old CREATE texts (table name filled in).
QString wertungStatement();
QString sportlerStatement();
QString starterStatement();
QString teamsStatement();
QString vereineStatement();
QString mannschaftStatement();

// The code at place i (0..27) of the single entry.
QString singleCode(int place);
// The marks stored for exercise n (1..28) of the old judgement: X, W, S, O, P.
int oldMark(int exercise, int field);

} // namespace OldCompetitionFile
