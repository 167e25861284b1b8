/*
 * Binds the office's dialog classes to the table behind officeServices(), so that callers open
 * them through base types such as QWidget or QDialog. The functions are only stored here and run
 * when a caller asks for them. They capture nothing and work on the arguments of each call alone,
 * so a repeated installation just assigns the same functions again.
 */
#include "installofficeservices.h"

#include "duvuvapplication.h"
#include "duvuvdbadmin.h"
#include "duvuvdisziadapter.h"
#include "duvuvemail.h"
#include "duvuvoptionen.h"
#include "duvuvoptionenzeiten.h"
#include "duvuvprintdialog.h"
#include "duvuvurkundenexport.h"
#include "duvuvwettkampfedit.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "import/meldeimportdialog.h"
#include "records/recordservices.h"
#include "running/duvuvmainwindow.h"
#include "running/officeservices.h"

#include <QPushButton>

void installOfficeServices()
{
    // Held by reference, since assignments to a copy would be lost at the end of this function.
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
    services.adaptAll = [](MeldeListeDB* db, ReglementDB* rules) {
        // The adapter lives for this one call only; what adaptAll() returns is handed on to the
        // caller.
        DuvuvDisziAdapter adapter(db, rules);
        return adapter.adaptAll();
    };
    services.printDialog = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules,
                              int competitionId) -> PrintDialog* {
        return new DuvuvPrintDialog(parent, db, rules, competitionId);
    };
    services.urkundenExport = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules) -> QDialog* {
        return new DuvuvUrkundenExport(parent, db, rules);
    };
    services.exportUrkunden = [](const ACStartResultlist& results, bool allStarters) {
        DuvuvUrkundenExport::exportFiles(results, allStarters);
    };
    services.email = [](QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool beforeCompetition) -> QDialog* {
        return new DuvuvEmail(parent, db, rules, beforeCompetition);
    };
    services.attachPhaseWindow = [](DuvuvMainWindow* window, DuvuvApplication* application) {
        // Without an application the window keeps its parent and gets no connections.
        if (!application)
            return;
        // From here on the application owns the window and deletes it with itself.
        window->setParent(application);
        // Attach a window only once: these are plain connections, so a second pass would run both
        // slots twice per signal.
        QObject::connect(window, &DuvuvMainWindow::openStartWindow, application, &DuvuvApplication::openStartWindow);
        QObject::connect(window->printButton(), &QPushButton::clicked, application, &DuvuvApplication::Drucken);
    };
    // The interactive entries import edits the clubs and persons it could
    // not match in the real editors (the import library lies above the
    // editors, so the office wires them).
    setImportedClubEditor(
        [](AddressDB* db, Club* imported, StoredSearch<Club>* stored, const RecordAnswers* answers) -> QDialog* {
            return VereinEdit::openImported(db, imported, stored, answers);
        });
    setImportedPersonEditor(
        [](AddressDB* db, Athlete* imported, StoredSearch<Athlete>* stored, QDialog* reused,
           const RecordAnswers* answers) -> QDialog* {
            // The cast gives null both when no dialog is handed over and when it is of another
            // class, so openImported() gets either an athlete editor or null.
            return SportlerEdit::openImported(db, imported, stored, qobject_cast<SportlerEdit*>(reused), answers);
        });
    installRecordServices();
}
