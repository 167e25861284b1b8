#include "ucidoccreator.h"

UciDocCreator::UciDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : PendingDocCreator(db, reglement, competitionId, tr("Spezialitäten"))
{
}
