#include "installofficeservices.h"

#include "duvuvoptionenzeiten.h"
#include "records/recordservices.h"
#include "running/officeservices.h"

void installOfficeServices()
{
    OfficeServices& services = officeServices();
    services.optionenZeiten = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QWidget* {
        return new DuvuvOptionenZeiten(parent, db, rules);
    };
    installRecordServices();
}
