#include "medaillendoccreator.h"

MedaillenDocCreator::MedaillenDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : PendingDocCreator(db, reglement, competitionId, tr("Medaillenübersicht"))
{
}
