// The UCI and cup documents.
// Not built yet: it offers no output (see pendingdoccreator.h).
#pragma once

#include "pendingdoccreator.h"

// ---- Cup series declarations (World Cup and East European Cup) ----
#include "cupresults.h"

#include <QList>

// The points of the competition's UCI event class for a place (1 = first);
// 0 without table, below place 1 or beyond the table.
int uciPointsForPlace(int place);
// ---- end of the cup series declarations ----

class UciDocCreator : public PendingDocCreator
{
    Q_OBJECT

public:
    UciDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

protected:
    int chosenOption = 1;

    // ---- Cup series members (World Cup and East European Cup) ----
    // Options 4 and 5: asks for the previous round's workbook and the round,
    // merges the current results and sets the standings as the body.
    void createCupResults();
    // Merges the current competition's final results into series as the
    // round; disciplines no table matched form new tables on sheet "new".
    void updateResults(QList<CupDiscipline>& series, int round);
    // The standings documents as the body: one table per discipline with a
    // sheet per workbook sheet, or the East European Cup table with the
    // club table. Formulas only for a spreadsheet export.
    void writeWorldCupTable(const QList<CupDiscipline>& series);
    void writeEecTable(const QList<CupDiscipline>& series);
    // ---- end of the cup series members ----
};
