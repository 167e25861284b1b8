// "Spezialitäten": the special documents of an international competition,
// chosen in the creator's options:
//   1 the UCI results workbooks, one per UCI discipline, filled from the
//     template shipped with the program, saved beside the export file and
//     opened with the desktop's default program (spreadsheet output only);
//   2 the ETC team ranking (the three best coefficient-weighted results of
//     every club);
//   3 one ranking of all disciplines by result × the discipline factor of
//     the office settings;
//   4, 5 the World Cup and East European Cup standings.
// A document that cannot be made shows why as its one-line heading; one
// whose data the file would not give (another program holds it) is refused
// (DocCreator), and no workbook of it is written.
//
// Beside it: the points that the competition's UCI event class awards per
// place.
#pragma once

#include "documents/jorvdoccreator.h"
#include "sheets/acstartresultlist.h"

#include "cupresults.h"

#include <QList>
#include <QtGlobal>

class Competition;
class QButtonGroup;
class QCheckBox;

// The template of the UCI results workbooks, relative to the program's
// folder (or the working folder).
extern const QString uciTemplatePath;

// The points list of a UCI event class -1..7, ended by a 0; null for any
// other value.
const quint16* uciPointsTable(int uciClass);
// The points of the competition's UCI event class for a place (1 = first);
// 0 without table, below place 1 or beyond the table.
int uciPointsForPlace(int place);

class UciDocCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    UciDocCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

    // The final entries in competition of the elite (age class 7) and the
    // juniors (age class 6) of a discipline, ranked as one discipline;
    // gender 0 takes the men's list, then the women's. The reason of any of
    // its lists the file would not give is its readError.
    static ACStartResultlist uciResultList(MeldeListeDB* db, int competitionId, int discipline, int gender);

public slots:
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    int supportedOutputs() override;
    QString documentTitle() override;
    void create() override;

protected:
    // The builders of the documents; each sets the body.
    void createUciRanking();
    void createEtcRanking();
    void createFactorResults();
    void createCupResults();
    // The competition the office runs (the settings' current one); false
    // when the file holds none, or when it would not give it (the
    // document is refused then).
    bool readCurrentCompetition(Competition& competition);
    // The current competition and the final entries in competition of its
    // whole results list, the body's font set to 10 points; false with the
    // refusal as the body, or the document refused when the file would not
    // give them.
    bool readFinalResults(Competition& competition, ACStartResultlist& list);

    QButtonGroup* optionGroup = nullptr;
    QCheckBox* nationBox = nullptr;
    QCheckBox* deductionBox = nullptr;
    int chosenOption = 1;

    // Cup series (options 4 and 5).
    // Merges the current competition's final results into series as the
    // round; disciplines no table matched form new tables on sheet "new".
    void updateResults(QList<CupDiscipline>& series, int round);
    // The standings documents as the body: one table per discipline with a
    // sheet per workbook sheet, or the East European Cup table with the
    // club table (below its rows in a spreadsheet export, printed as a
    // table of its own). Formulas only for a spreadsheet export.
    void writeWorldCupTable(const QList<CupDiscipline>& series);
    void writeEecTable(const QList<CupDiscipline>& series);
};
