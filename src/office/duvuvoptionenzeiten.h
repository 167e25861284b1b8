// The page "Zeiten" of the options: the figures the day is planned with.
// The planned riding time per starter of each discipline and age class (or
// one common time for all), the least gap between two starts of one athlete,
// the begin time, the training time per starter on the competition floor,
// whether training takes place there, whether a separate training area
// exists and how long before the start training ends.
//
// Riding and training times exist for age classes 5 to 7 only (the pupils
// share one value) and are kept under gender "m". Every input stores its
// value at once; building stores nothing except: a stored common-time switch
// and a stored training-on-the-floor switch are stored again, and the
// training-area flag is always stored once. Switching the common time on
// keeps the per-class values and only shows the common time in every cell.
//
// The page also works without a parent (the start-list builder shows it
// alone); it asks the user nothing.
//
// The stored values are read as one read of the file; values another
// program's hold would not give leave the page disabled with a notice and
// are read once the file is free, never shown or stored as their defaults.
#pragma once

#include "frame/duvuvoptionendiszitable.h"

#include <QTime>

class JorvDecimalBox;
class QGridLayout;
class QLabel;
class QSpinBox;

class DuvuvOptionenZeiten : public DuvuvOptionenDisziTable
{
    Q_OBJECT

public:
    // parent may be null.
    DuvuvOptionenZeiten(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvOptionenZeiten() override;

public slots:
    // A riding-time cell changed; the sender's "combinedID" names the class.
    void input(double time);
    void inputCommonTime(double time);
    void inputUseCommon(bool common);
    // A training-time cell changed.
    void inputTraining(double time);
    void doppelStart(double time);
    void beginTime(QTime time);
    void trainingWettkampf(bool on);
    void trainingEinfahrt(bool on);
    void beforeStart(int minutes);

protected:
    QWidget* createCell(int diszi, int ak, int gender) override;

private:
    QWidget* ridingWidget = nullptr;
    QGridLayout* ridingGrid = nullptr;
    QWidget* trainingWidget = nullptr;
    QGridLayout* trainingGrid = nullptr;
    JorvDecimalBox* commonTime = nullptr;
    QSpinBox* beforeStartBox = nullptr;
    QLabel* beforeStartLabel = nullptr;
    // Which grid createCell() is building: false riding, true training.
    bool trainingMode = false;
    // The cells of each grid.
    QList<QWidget*> ridingCells;
    QList<QWidget*> trainingCells;
};
