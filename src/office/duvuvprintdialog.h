// The office's print and export dialog: the documents' print dialog filled
// with the office's ten document creators (start lists, score sheets, entry
// fees, medals, check lists, judged score sheets, results lists, jury
// statistics, UCI and federation documents), the start list first and
// chosen. A creator that offers no output yet is listed but cannot be
// chosen.
//
// The dialog answers the questions the start and results lists ask while
// they are built (connected directly: the answers are written into the
// signals' reference parameters within the emission): the planned start
// times of the current competition, the qualification points and the factor
// of a discipline class from the office settings. A setting the file would
// not give (another program holds it) is no answer: the parameter keeps the
// value it came with, and a read of the list around the question tells the
// hold.
//
// The main window creates it once and keeps it; setCompetition() before
// every run hands the competition to every creator. The creators belong to
// the dialog.
#pragma once

#include "documents/printdialog.h"

#include <functional>
#include <memory>
#include <vector>

class ACStartResultlist;
class DocCreator;
class ReglementDB;
class RorezarivIvezeDB;

class DuvuvPrintDialog : public PrintDialog
{
    Q_OBJECT

public:
    DuvuvPrintDialog(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement, int competitionId);
    ~DuvuvPrintDialog() override;

public slots:
    // Every entry of the list gets its planned start time.
    void addTimes(ACStartResultlist& list);
    // The class's qualification points in hundredths; 0 outside a
    // qualification competition.
    void getQualiPoints(int combinedId, int& points);
    // The class's factor as stored.
    void getFactor(int combinedId, double& factor);

private:
    // Runs get (a getter) in a read of the file; false when it refused.
    bool readSetting(const std::function<void()>& get);
    void add(DocCreator* creator);

    RorezarivIvezeDB* m_db;
    std::vector<std::unique_ptr<DocCreator>> m_owned;
};
