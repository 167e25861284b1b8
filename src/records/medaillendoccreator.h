// The medal statistics of a competition ("Medaillenübersicht"): the starters
// per discipline, gender and age class, the totals of disciplines, starters,
// athletes and athletes who start more than once, and the medals (gold,
// silver, bronze, counted per athlete) each category needs, taken from the
// number of entries alone.
//
// Athletes are told apart by their name text only. Every create() reads the
// databases anew; a list the file would not give (another program holds it)
// refuses the document (DocCreator). Data texts are escaped in the HTML.
#pragma once

#include "documents/jorvdoccreator.h"

class MedaillenDocCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    MedaillenDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

public slots:
    QString title() override;
    int supportedOutputs() override;
    void create() override;

protected:
    // The tables of the document; needs the rules database.
    QString statisticsHtml();
};
