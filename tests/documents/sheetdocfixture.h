// Score sheets with exercises for the tests of the sheet documents: the
// list fixture's competition with twelve more exercises in its rules
// ("1101a" "Figur 1" to "1112a" "Figur 12"), singles with exercise codes and
// judgements with marks.
#pragma once

#include "listfixture.h"
#include "model/acjudgementdata.h"

#include <QHash>
#include <QStringList>

// The codes of the first count of the twelve exercises.
QStringList figures(int count);

ACJudgementMark markOf(int x, int w, int s, int o, int p = 0, int tacticalCount = 0, int tacticalPoints = 0);

struct SheetDocFixture : ListFixture
{
    bool open(const QString& name);
    // A single (discipline 1) of one athlete of the nation in the club (the
    // Hessen club by default) with these codes, started under the number.
    int single(const QString& name, int startNumber, const QStringList& codes, int club = 0,
               const QString& nation = QStringLiteral("GER"));
    // A judgement of the jury with these marks by mark row; a later call is
    // newer.
    int judgeMarks(int sheet, int jury, int state, const QHash<int, ACJudgementMark>& marks, int difficulty = 0,
                   int execution = 0);
};
