#include "startgeldcreator.h"

StartgeldCreator::StartgeldCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId)
    : PendingDocCreator(db, reglement, competitionId, tr("Nenngeldquittungen"))
{
}
