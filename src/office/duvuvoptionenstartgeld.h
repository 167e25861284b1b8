// The page "Nenngeld" of the options: the entry fee per start of each
// discipline and age class, the postage charged per mailing and the currency
// text, which the fee documents print.
//
// Fees exist for age classes 5 to 7 only (the pupils share one value) and
// are kept under gender "m". Every input stores its value at once through
// the settings accessors, which keep amounts as hundredths; the currency is
// stored only when the user edits it and never as an empty text. Building
// stores nothing. The page asks the user nothing; it warns when the store
// refuses the currency text, which stays in its field: once, not again for
// each key typed while the store keeps refusing it.
//
// The stored values are read as one read of the file; values another
// program's hold would not give leave the page disabled with a notice and
// are read once the file is free, never shown or stored as their defaults.
#pragma once

#include "frame/duvuvoptionendiszitable.h"

class DuvuvOptionenStartgeld : public DuvuvOptionenDisziTable
{
    Q_OBJECT

public:
    DuvuvOptionenStartgeld(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvOptionenStartgeld() override;

public slots:
    // A fee cell or the postage box (combined id -1) changed.
    void input(double amount);
    void valutaChanged(const QString& text);

protected:
    QWidget* createCell(int diszi, int ak, int gender) override;

private:
    // The store refused the currency's last edit, and the user was told.
    bool valutaRefused = false;
};
