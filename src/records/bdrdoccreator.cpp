#include "bdrdoccreator.h"

BdrDocCreator::BdrDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : PendingDocCreator(db, reglement, competitionId, tr("BDR Dokumente"))
{
}
