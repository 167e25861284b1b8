#include "records/recordservices.h"

#include "model/rorezarivivezedb.h"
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
        auto* checker = new DuvuvRecordChecker(db, rules);
        QObject::connect(checker, &DuvuvRecordChecker::recordAchieved, [recordAchieved](int StartNr, QString name) {
            if (recordAchieved)
                recordAchieved(StartNr, name);
        });
        if (checker->checkRecord(WbId)) {
            delete checker;
            return;
        }
        // A sheet the file would not give is checked once it is free.
        QObject::connect(db, &JorvDB::freeAgain, checker, [checker, WbId] {
            if (checker->checkRecord(WbId))
                checker->deleteLater();
        });
        QObject::connect(db, &QObject::destroyed, checker, &QObject::deleteLater);
    };
    officeServices().checkOutdated = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) {
        DuvuvRecordChecker checker(db, rules);
        return checker.checkOutdated(parent);
    };
}
