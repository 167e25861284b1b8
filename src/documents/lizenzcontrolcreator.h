// The check lists of the competition office ("Checklisten"), as HTML bodies
// with the page header, for every output: the racing-licence check
// ("Lizenzkontrolle") lists, club by club in case-insensitive order, every
// athlete who starts with licence (UCI-ID), birth date and gender, with
// "Details" also each of the athlete's starts; the non-starters
// ("Startausfälle") are the entries marked absent or excused by a medical
// certificate, as a start list with one workbook sheet per area.
//
// Athletes of a start community are listed under their own club only. Every
// create() reads the competition's list anew. Until the options widget
// exists the document is the licence check with details. Data texts are
// escaped in the HTML. Nothing is asked: an empty list becomes a one-line
// heading; a list or athletes the file would not give (another program
// holds it) refuse the document (DocCreator).
#pragma once

#include "jorvdoccreator.h"
#include "sheets/acstartresultlist.h"

#include <QPointer>

#include <memory>

class QButtonGroup;
class QCheckBox;

class LizenzControlCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    // The ids of the mode buttons.
    enum Mode { LicenceCheck = 1, NonStarters = 3 };

    LizenzControlCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
    ~LizenzControlCreator() override;

public slots:
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    int supportedOutputs() override;
    QString documentTitle() override;
    void create() override;

private:
    // Reads the competition's whole list in start-number order; true when
    // it holds an entry. A list the file would not give refuses the
    // document.
    bool readList();
    void createLicenceCheck();
    // The table of each club's athletes with their starts (details), the
    // one-line cells styled so.
    void appendClubs(QString& html, const QStringList& clubs, bool details, const QString& oneLine);
    void createNonStarters();
    // The athletes of the club with their starts, in the order of their
    // first start.
    struct ClubPerson;
    QList<ClubPerson> clubPersons(const QString& club);

    ACStartResultlist results;
    std::unique_ptr<QButtonGroup> modeGroup;
    QPointer<QCheckBox> detailsBox;
};
