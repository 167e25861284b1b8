#include "installofficeservices.h"

#include "duvuvapplication.h"
#include "duvuvdbadmin.h"
#include "duvuvoptionen.h"
#include "duvuvoptionenzeiten.h"
#include "duvuvprintdialog.h"
#include "duvuvurkundenexport.h"
#include "duvuvwettkampfedit.h"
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
    services.optionen = &DuvuvOptionen::create;
    services.wettkampfEdit = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool running) -> QDialog* {
        return new DuvuvWettkampfEdit(parent, db, rules, running);
    };
    services.dbAdmin = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool running) -> QDialog* {
        return new DuvuvDBAdmin(parent, db, rules, running);
    };
    services.printDialog = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules,
                              int competitionId) -> PrintDialog* {
        return new DuvuvPrintDialog(parent, db, rules, competitionId);
    };
    services.urkundenExport = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QDialog* {
        return new DuvuvUrkundenExport(parent, db, rules);
    };
    services.exportUrkunden = &DuvuvUrkundenExport::exportFiles;
    services.attachPhaseWindow = [](DuvuvMainWindow* window, DuvuvApplication* application) {
        if (!application)
            return;
        window->setParent(application);
        QObject::connect(window, &DuvuvMainWindow::openStartWindow, application, &DuvuvApplication::openStartWindow);
        QObject::connect(window->printButton(), &QPushButton::clicked, application, &DuvuvApplication::Drucken);
    };
    installRecordServices();
}
