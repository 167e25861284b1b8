// The results list: the ranked results of one discipline or of all
// disciplines of a competition, optionally cut to one federation or to the
// disciplines judged within a time window, closed by the names of the jury.
// It is the start list's document with list type "results": the same option
// bits, query signals and create(), one workbook sheet "Ergebnisse".
//
// Its options panel (check boxes, the discipline chooser, the time window
// and the federation box) is built by the first optionsWidget() call and
// belongs to the widget given there; until then the document is an empty
// results list. Every create() reads the chosen disciplines anew from the
// database, so a sheet received after the dialog opened is included.
//
// Timefilter is the time window of the panel: a check box "Zeit" and two
// times, both ends included, the date of a judgement ignored.
#pragma once

#include "starterlistcreator.h"

#include <QPointer>
#include <QWidget>

class PresentDisziSelector;
class QCheckBox;
class QComboBox;
class QTimeEdit;

class Timefilter : public QWidget
{
public:
    explicit Timefilter(QWidget* parent);

    // While the window is in force (its box checked and the filter enabled):
    // every discipline with a final judgement whose time of day lies in the
    // window, in order of first appearance, each whole and ranked on its
    // own; otherwise a copy of the list.
    ACStartResultlist filter(const ACStartResultlist& list) const;

private:
    QTimeEdit* fromEdit;
    QTimeEdit* toEdit;
};

class ErgebnislistCreator : public StarterlistCreator
{
    Q_OBJECT

public:
    ErgebnislistCreator(MeldeListeDB* db, ReglementDB* reglement, int competitionId);

public slots:
    void setCompetition(int id) override;
    QString title() override;
    QWidget* optionsWidget(QWidget* parent) override;
    void readList() override;
    // A single discipline switches the time window off, all disciplines on;
    // the federation box is refilled for the chosen disciplines.
    void disziSelected(const JorvDBString* entry);

private:
    void fillFederations();

    QPointer<QWidget> optionsPanel;
    QPointer<PresentDisziSelector> disziSelector;
    QPointer<QComboBox> federationBox;
    QPointer<QCheckBox> federationCheck;
    QPointer<Timefilter> timefilter;
};
