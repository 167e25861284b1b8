#include "records/recordservices.h"

#include "frame/settingsread.h"
#include "model/rorezarivivezedb.h"
#include "records/duvuvrecordchecker.h"
#include "records/duvuvrekorde.h"
#include "running/officeservices.h"

namespace {

// Checks the sheet the next time the file is free again, and so on until the
// check was made; the checker goes with it. Once per time the file is free:
// never a second check while the boxes of one stand open.
void checkWhenFree(RorezarivIvezeDB* db, DuvuvRecordChecker* checker, int WbId)
{
    whenFreeAgain(db, checker, [db, checker, WbId] {
        if (checker->checkRecord(WbId))
            checker->deleteLater();
        else
            checkWhenFree(db, checker, WbId);
    });
}

} // namespace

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
        checkWhenFree(db, checker, WbId);
        QObject::connect(db, &QObject::destroyed, checker, &QObject::deleteLater);
    };
    officeServices().checkOutdated = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) {
        DuvuvRecordChecker checker(db, rules);
        return checker.checkOutdated(parent);
    };
}
