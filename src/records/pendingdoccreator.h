// The base of the office documents whose content is not built yet: a
// document creator with its title in the print dialog that offers no output
// and draws nothing. The print dialog lists it but lets nobody choose it.
#pragma once

#include "documents/jorvdoccreator.h"

class PendingDocCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    PendingDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId, const QString& title);

public slots:
    QString title() override;
    int supportedOutputs() override;
    void create() override;

private:
    QString m_title;
};
