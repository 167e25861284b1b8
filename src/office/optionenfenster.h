// The options window (phase 2): the options and the records dialogs; the
// options dialog opens by itself 100 ms after the window.
#pragma once

#include "running/duvuvmainwindow.h"

class QTimer;

class OptionenFenster : public DuvuvMainWindow
{
    Q_OBJECT

public:
    OptionenFenster(DuvuvApplication* application, RorezarivIvezeDB* db, ReglementDB* reglement);

public slots:
    void Optionen();
    void Records();

private:
    QTimer* m_timer;
};
