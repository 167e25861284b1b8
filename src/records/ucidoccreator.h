// The UCI and cup documents.
// Not built yet: it offers no output (see pendingdoccreator.h).
#pragma once

#include "pendingdoccreator.h"

class UciDocCreator : public PendingDocCreator
{
    Q_OBJECT

public:
    UciDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
};
