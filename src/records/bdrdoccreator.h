// The national federation's document ("BDR Dokumente"): the results of a
// state championship as one table in the column layout that the
// federation's registration system imports, one line per athlete, with the
// qualification points for the national championship and whether each start
// reached them. Its only output is the spreadsheet export.
//
// create() asks for the state association (an item dialog through
// runDialog()) and may show two information boxes through askUser(): before
// the table when the competition is no qualification, and after it for
// starts with certificate or absence that could have qualified. Every
// create() reads the databases and settings anew; results or athletes the
// file would not give (another program holds it) refuse the document
// (DocCreator). Data texts are escaped in the HTML.
#pragma once

#include "documents/jorvdoccreator.h"
#include "sheets/acstartresultlist.h"

#include <QPointer>
#include <QStringList>

class QButtonGroup;

class BdrDocCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    BdrDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

    // The state associations offered for the column "LV", in their order.
    static QStringList stateAssociations();

    // The entries of one discipline, gender and age class of the
    // competition, ranked as one list, judged or not; age class 5 also
    // gathers age classes 4, 3, 2 and 1 of the discipline and gender.
    static ACStartResultlist bdrResultList(MeldeListeDB* db, ReglementDB* reglement, int competitionId,
                                           int discipline, int ageClass, int gender);

public slots:
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    int supportedOutputs() override;
    QString documentTitle() override;
    void create() override;

private:
    // The state championship table as the body.
    void createChampionshipTable();

    QPointer<QButtonGroup> group;
};
