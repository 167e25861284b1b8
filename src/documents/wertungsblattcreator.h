// The judged score sheets of a competition, for the chosen starters whose
// judging is final. Printed, previewed or saved as PDF each gives the
// landscape result page of its score sheet with the marks of every jury.
// Exported to a spreadsheet it is one table: per sheet an empty row, one row
// per mark row (start, each exercise with a valid code, end) with each
// jury's mark of every kind (T, P, X, W, S, O) in the jury's colour and per
// kind a formula that compares the first jury's mark with the last one's,
// then the result row with each jury's counts.
//
// The table's rows become spreadsheet rows one to one (the heading is row
// 1), which the formulas' row numbers rely on. Above every kind the heading
// names the kind over each jury column of the sheet with the most juries
// and leaves the formula column empty; sheets with fewer juries are
// narrower.
//
// Sheets that are not final are not printed or exported; why is gathered
// into one critical box shown after the walk. When none of the chosen
// sheets is final, or there is no starter to choose (no start list saved
// yet), the printed page says why instead of staying white, and no box is
// shown. A missing sheet gets a box of its own. Options and starter
// choice are those of the score sheets (WertungsBogenCreator).
#pragma once

#include "wertungsbogencreator.h"

#include <QString>

class WertungsBlattCreator : public WertungsBogenCreator
{
    Q_OBJECT

public:
    WertungsBlattCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

    // The spreadsheet column of an index from 0: "A", ... "Z", "AA", ...
    static QString columnLetter(int index);

public slots:
    QString title() override;
    int supportedOutputs() override;
    // Print, preview and PDF draw through paint(); the spreadsheet export
    // builds the table.
    void create() override;
    bool paint(QPainter* painter) override;

private:
    // Prints the chosen final sheets with the painter, or without one
    // appends their rows to the table; true when a page was printed.
    bool walkSheets();
    // The body says why nothing would be printed: no starter chosen, or
    // none of them final (with each one's state); empty when some sheet
    // is final.
    void explainNothingFinal();
    // Why a sheet in this judging state is left out, as a line of the box.
    static QString notFinalText(int number, int state);
    void appendSheetRows(ACCompetitorSheet& sheet);
    QString headingRow() const;

    QPainter* painter = nullptr;
    QString html;
    // The spreadsheet row (from 1) of the table row being built.
    int row = 0;
    // The most judgements of a sheet in the table.
    int widestJury = 0;
};
