// The national federation's documents.
// Not built yet: it offers no output (see pendingdoccreator.h).
#pragma once

#include "pendingdoccreator.h"

class BdrDocCreator : public PendingDocCreator
{
    Q_OBJECT

public:
    BdrDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
};
