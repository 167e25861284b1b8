// The entry fees of the clubs ("Nenngeldquittungen"): every start of the
// current competition is charged to its club, or to its start community of
// several clubs, at the fee of its discipline and age class from the office
// settings. The document is either an overview table of all fees with a
// column for ticking off payments (its names given the room the amounts
// leave, and on a paper smaller than A4 set smaller rather than its rows
// taller), or the receipts, drawn two to a page with
// a cutting line between them, laid out for A4 and drawn on a smaller paper
// at its scale (PaperScale); the competition line and the discipline lines
// take as many lines as they need, and the club or the clubs of a start
// community the room above the amount block, set smaller where they need
// more (drawFittedLines): the amount is never printed over. Optionally
// starts excused by a medical certificate are free.
//
// Every create() and paint() reads the competition anew, as one state of
// the file before anything is drawn: starts or fees the file would not give
// (another program holds it) refuse the document (DocCreator), and a
// paint() that cannot read them draws nothing and says why in a critical
// box; clubs of the choice the file would not give are read again once it
// is free. Data texts are
// escaped in the HTML; amounts are written with a decimal point. With
// nothing to charge (no start list saved yet, or no start of the chosen
// club) either output is one page that says so under the competition line.
#pragma once

#include "documents/jorvdoccreator.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class ACStartResultlist;
class JorvDBSelector;
class PaperScale;
class QCheckBox;
class QPainter;
class ACStartResult;

class StartgeldCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    // The ids of the club selector's first entries; a club has id 0.
    enum Choice { AllClubs = -1, Overview = -2 };

    // One receipt: a club or a start community of several clubs.
    struct Record
    {
        double total = 0;
        QStringList lines;
        QString name;
        QStringList clubs;  // the name's clubs, one for a club
    };

    // Switches to the current competition of the settings at once.
    StartgeldCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
    ~StartgeldCreator() override;

    // The receipts of the last fee computation.
    const QList<Record>& feeRecords() const { return records; }

public slots:
    void setCompetition(int id) override;
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    int supportedOutputs() override;
    void create() override;
    bool paint(QPainter* painter) override;

protected:
    // Charges the starts to clubs and start communities and sets the page
    // header from the competition; what the file would not give leaves no
    // receipt and feesUnread saying why.
    void computeFees();
    // The overview table of the fees, after a fee computation.
    QString overviewHtml();

private:
    void fillClubSelector();
    // computeFees() of the list read.
    void chargeStarts(ACStartResultlist& list);
    bool exempt(const ACStartResult& entry) const;
    // Draws one receipt from the line box's top y on; returns the new y.
    int drawReceipt(QPainter* painter, const PaperScale& paper, const Record& record, const QRect& page, int y, int half,
                    int gap, double dpmm, const QString& currency);

    QList<Record> records;
    // Why the last fee computation could not read the file; empty when it
    // could.
    QString feesUnread;
    // The last fill of the club choice could not read the file.
    bool clubsUnread = false;
    QPointer<JorvDBSelector> clubSelector;
    QPointer<QCheckBox> certificateBox;
};
