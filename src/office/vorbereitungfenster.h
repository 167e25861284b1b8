// The preparation window (phase 1): the competition data, options, entries,
// start list, judge assignment, e-mail and records, each run as a dialog of
// the window. The e-mail button is enabled only while the current
// competition has a start list; without a current competition the
// competition data dialog opens by itself 200 ms after the window.
#pragma once

#include "running/duvuvmainwindow.h"

class QPushButton;

class VorbereitungFenster : public DuvuvMainWindow
{
    Q_OBJECT

public:
    VorbereitungFenster(DuvuvApplication* application, RorezarivIvezeDB* db, ReglementDB* reglement);

    QPushButton* emailButton() const { return m_emailButton; }

public slots:
    void Wettkampf();
    void Meldungen();
    void Optionen();
    void Starterliste();
    void Kampfrichter();
    void Email();
    void Records();

private:
    // Enabled exactly when the current competition's start list has entries.
    void updateEmailButton();

    QPushButton* m_emailButton = nullptr;
};
