/*
 * Supplies a title and nothing else: the output mask is 0 and create() empties the body, so no
 * earlier content remains.
 */
#include "pendingdoccreator.h"

PendingDocCreator::PendingDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId,
                                     const QString& title)
    : JorvDocCreator(db, reglement, competitionId), m_title(title)
{
}

QString PendingDocCreator::title()
{
    return m_title;
}

int PendingDocCreator::supportedOutputs()
{
    return 0;
}

void PendingDocCreator::create()
{
    body.clear();
}
