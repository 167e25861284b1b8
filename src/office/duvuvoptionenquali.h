// The page "Quali" of the options, present only in a qualification
// competition: the points per discipline, age class and gender against which
// a final score counts as qualified (0.0: no qualification possible in that
// class).
//
// Every input stores its value at once through the settings accessors, which
// keep points as hundredths; an input never edited stores nothing. Each time
// the page is shown (not spontaneously, as by a tab switch) only the inputs
// of the classes the competition offers are visible; hidden inputs keep
// their stored values. The page asks the user nothing.
//
// The stored values are read as one read of the file; values another
// program's hold would not give leave the page disabled with a notice and
// are read once the file is free, never shown or stored as their defaults.
#pragma once

#include "frame/duvuvoptionendiszitable.h"

class DuvuvOptionenQuali : public DuvuvOptionenDisziTable
{
    Q_OBJECT

public:
    DuvuvOptionenQuali(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvOptionenQuali() override;

public slots:
    // A cell changed; the sender's "combinedID" names the class.
    void input(double points);

protected:
    void showEvent(QShowEvent* event) override;
    QWidget* createCell(int diszi, int ak, int gender) override;
};
