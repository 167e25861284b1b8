// The preparation window (phase 1): the competition data, options, entries,
// start list, judge assignment, e-mail and records, each run as a dialog of
// the window. The e-mail button is enabled only while the current
// competition has a start list; without a current competition the
// competition data dialog opens by itself 200 ms after the window. While
// another program holds the file neither is decided: the button stays
// disabled, a notice below the buttons says why, and both are decided once
// the file is free.
#pragma once

#include "running/duvuvmainwindow.h"

class QLabel;
class QTimer;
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
    // Enabled exactly when the current competition's start list has entries;
    // at the opening, a missing competition asks for it.
    void updateEmailButton();

    QPushButton* m_emailButton = nullptr;
    QLabel* m_readNotice = nullptr;
    // Asks a new office for its competition once the window stands (a
    // child named "competitionTimer").
    QTimer* m_competitionTimer = nullptr;
    // The file refused the last look at the competition.
    bool m_unread = false;
    // The opening's look at the competition is still to be made.
    bool m_opening = true;
};
