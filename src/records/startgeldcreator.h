// The entry fees of the clubs and their receipts.
// Not built yet: it offers no output (see pendingdoccreator.h).
#pragma once

#include "pendingdoccreator.h"

class StartgeldCreator : public PendingDocCreator
{
    Q_OBJECT

public:
    StartgeldCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
};
