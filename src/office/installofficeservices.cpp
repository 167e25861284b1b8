#include "installofficeservices.h"

#include "duvuvoptionen.h"
#include "duvuvoptionenzeiten.h"
#include "records/recordservices.h"
#include "running/officeservices.h"

void installOfficeServices()
{
    OfficeServices& services = officeServices();
    services.optionenZeiten = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QWidget* {
        return new DuvuvOptionenZeiten(parent, db, rules);
    };
    services.optionen = &DuvuvOptionen::create;
    installRecordServices();
}
