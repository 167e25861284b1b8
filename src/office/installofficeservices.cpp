#include "installofficeservices.h"

#include "duvuvapplication.h"
#include "duvuvoptionenzeiten.h"
#include "records/recordservices.h"
#include "running/duvuvmainwindow.h"
#include "running/officeservices.h"

#include <QPushButton>

void installOfficeServices()
{
    OfficeServices& services = officeServices();
    services.optionenZeiten = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QWidget* {
        return new DuvuvOptionenZeiten(parent, db, rules);
    };
    services.attachPhaseWindow = [](DuvuvMainWindow* window, DuvuvApplication* application) {
        if (!application)
            return;
        window->setParent(application);
        QObject::connect(window, &DuvuvMainWindow::openStartWindow, application, &DuvuvApplication::openStartWindow);
        QObject::connect(window->printButton(), &QPushButton::clicked, application, &DuvuvApplication::Drucken);
    };
    installRecordServices();
}
