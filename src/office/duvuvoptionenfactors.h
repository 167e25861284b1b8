// The page "Faktoren" of the options: per discipline, age class and gender
// the factor by which a final score is multiplied for one overall results
// list across all disciplines; "ETC Koeffizienten" fills in the ETC
// coefficients.
//
// Every input stores its factor at once (as hundredths, 0.03 hundredths
// added before cutting). The changes of one visible period of the page are
// announced together: when the page is hidden (leaving its tab, closing the
// dialog) after at least one factor was stored, it emits factorsChanged()
// once. Each time the page is shown (not spontaneously, as by a tab switch)
// a new period starts and only the inputs of the classes the competition
// offers are visible; the button sets hidden inputs too. Building stores
// nothing. The page asks the user nothing.
//
// The stored values are read as one read of the file; values another
// program's hold would not give leave the page disabled with a notice and
// are read once the file is free, never shown or stored as their defaults.
#pragma once

#include "frame/duvuvoptionendiszitable.h"

class DuvuvOptionenFactors : public DuvuvOptionenDisziTable
{
    Q_OBJECT

public:
    DuvuvOptionenFactors(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvOptionenFactors() override;

signals:
    void factorsChanged();

public slots:
    // A cell changed; the sender's "combinedID" names the class.
    void input(double factor);
    // Every cell gets the ETC coefficient of its class; each cell whose
    // value changes stores it.
    void setEtcDefaults();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    QWidget* createCell(int diszi, int ak, int gender) override;

private:
    // A factor was stored since the page was last shown or last announced.
    bool modified = false;
};
