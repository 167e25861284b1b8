#include "installofficeservices.h"

#include "duvuvoptionenzeiten.h"
#include "duvuvprintdialog.h"
#include "duvuvwettkampfedit.h"
#include "records/recordservices.h"
#include "running/officeservices.h"

void installOfficeServices()
{
    OfficeServices& services = officeServices();
    services.optionenZeiten = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QWidget* {
        return new DuvuvOptionenZeiten(parent, db, rules);
    };
    services.wettkampfEdit = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool running) -> QDialog* {
        return new DuvuvWettkampfEdit(parent, db, rules, running);
    };
    services.printDialog = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules,
                              int competitionId) -> PrintDialog* {
        return new DuvuvPrintDialog(parent, db, rules, competitionId);
    };
    installRecordServices();
}
