// The starters and medals per discipline and age class.
// Not built yet: it offers no output (see pendingdoccreator.h).
#pragma once

#include "pendingdoccreator.h"

class MedaillenDocCreator : public PendingDocCreator
{
    Q_OBJECT

public:
    MedaillenDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
};
