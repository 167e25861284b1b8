#include "records/recordservices.h"

#include "records/duvuvrecordchecker.h"
#include "records/duvuvrekorde.h"
#include "running/officeservices.h"

void installRecordServices()
{
    officeServices().rekorde = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QDialog* {
        return new DuvuvRekorde(parent, db, rules);
    };
    officeServices().checkRecord = [](RorezarivIvezeDB* db, ReglementDB* rules, int WbId,
                                      const std::function<void(int StartNr, const QString& name)>& recordAchieved) {
        DuvuvRecordChecker checker(db, rules);
        QObject::connect(&checker, &DuvuvRecordChecker::recordAchieved, [&recordAchieved](int StartNr, QString name) {
            if (recordAchieved)
                recordAchieved(StartNr, name);
        });
        checker.checkRecord(WbId);
    };
    officeServices().checkOutdated = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) {
        DuvuvRecordChecker checker(db, rules);
        return checker.checkOutdated(parent);
    };
}
