// The start list: the start order of one competition, area by area (a new
// page, and in a workbook a new sheet, at every change of area), as HTML
// tables in the body with the page header of the competition.
//
// The options widget offers the list's optional columns as check boxes;
// "Bestl." and the factor column exclude each other, and so do "Nation" and
// "Verband". create() re-reads the competition and the list every time and
// asks the owner, by signals answered within the emit (connect them
// directly), for the factors, qualification points and planned start times
// the checked options need: each value is preset to -1 and read back after
// the emit. For a list whose disciplines are interleaved it asks the user,
// through askUser(), whether to add the discipline to every row.
//
// A list with nobody on it is one heading that says why (no starter
// assigned yet; for the results list also nobody left by its choice).
//
// The results list derives from this class and keeps its create().
#pragma once

#include "jorvdoccreator.h"
#include "model/competition.h"
#include "sheets/acstartresultlist.h"

#include <QPointer>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

class StarterlistCreator : public JorvDocCreator
{
    Q_OBJECT

public:
    StarterlistCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);
    ~StarterlistCreator() override;

    // The checked option boxes as a bit set; 0 before the options widget
    // exists.
    int optionsMask() const;

public slots:
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    int supportedOutputs() override;
    void create() override;
    // Reads the list the document shows: here the competition's whole start
    // list in start-number order.
    virtual void readList();
    // Unchecks the partner of a box that became checked.
    void optionClicked(QAbstractButton* button);

signals:
    // The receiver fills the list's planned start times.
    void addTimes(ACStartResultlist& list);
    // The receiver sets the qualification points (hundredths) of the
    // discipline; -1 leaves it without.
    void getQualiPoints(int combinedId, int& points);
    // The receiver sets the factor of the discipline; at or below 0 none.
    void getFactor(int combinedId, double& factor);

protected:
    // Makes the option group on the options box (non-exclusive, its clicks
    // going to optionClicked).
    void newOptionGroup(QWidget* box);
    // A check box of an option on parent, registered in the option group
    // under its bit; the caller places it.
    QCheckBox* addOption(QWidget* parent, int bit, const QString& text, const QString& toolTip, bool checked);
    // The check box texts shared with the results list.
    static QString nationText();
    static QString federationText();

    // The option bits of the document being built.
    int listOptions = 0;
    Competition competition;
    // ACStartResultlist::StartList here, ResultList for the results list.
    int listType;
    // Lives with the options widget.
    QPointer<QButtonGroup> optionGroup;
    ACStartResultlist list;

private:
    // Asks for factors, qualification points and planned times as the
    // options want them.
    void fetchValues(const QList<JorvDBString>& disciplines);
    // One sheet per area section of the list, in list order.
    void nameSheetsByArea();
};

// The workbook sheet names of a start list in start-number order: "Fläche
// %1" with the area of the first entry of each area's section; the names of
// three areas for an empty list.
QStringList areaSheetNames(const ACStartResultlist& list);
