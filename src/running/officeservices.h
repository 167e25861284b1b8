// The dialogs and services of the office and of the records that the
// competition running opens, although their code lies above it: one table of
// replaceable functions. The office program fills the table with its real
// dialogs at start; tests replace single entries. Until an entry is filled it
// does the least its users need:
// - every dialog is a placeholder with the real dialog's window title and a
//   close button, the times page a placeholder page; the judge assignment,
//   which lies here, is the real one;
// - adaptAll changes nothing and says so in the log;
// - exportUrkunden writes the ";"-separated certificate files, one per
//   discipline, into the folder of the setting "UrkundenPath" and tells the
//   user in a box titled "Urkunden";
// - checkRecord finds no record;
// - checkOutdated shows nothing and answers true (no record set to check);
// - printDialog is the documents' print dialog without creators;
// - attachPhaseWindow leaves the phase window without parent.
// Dialogs are made with the given parent and never run here: their users run
// them (phase windows through DuvuvMainWindow::execDialog). GUI thread only.
#pragma once

#include "core/jorvdb.h"

#include <QString>

#include <functional>

class ACStartResultlist;
class DuvuvApplication;
class DuvuvMainWindow;
class MeldeListeDB;
class PrintDialog;
class QDialog;
class QWidget;
class ReglementDB;
class RorezarivIvezeDB;

struct OfficeServices
{
    // DuvuvWettkampfEdit; running restricts it to the current competition.
    std::function<QDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool running)> wettkampfEdit;
    // DuvuvDBAdmin; running restricts new starters to entry by start number.
    std::function<QDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool running)> dbAdmin;
    // DuvuvOptionen; factorsChanged is called on every factorsChanged() of
    // the dialog.
    std::function<QDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules,
                           std::function<void()> factorsChanged)>
        optionen;
    // The page DuvuvOptionenZeiten (riding, double-start, begin and
    // training times), which writes the settings directly.
    std::function<QWidget*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules)> optionenZeiten;
    // DuvuvDisziAdapter::adaptAll: fits gender and age class of every entry
    // to the disciplines the competition offers and stores the changes; not
    // read (nothing changed) when the file would not give the entries or
    // take the changes.
    std::function<FileRead(MeldeListeDB* db, ReglementDB* rules)> adaptAll;
    // The certificate export dialog DuvuvUrkundenExport.
    std::function<QDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules)> urkundenExport;
    // DuvuvUrkundenExport::exportFiles: one certificate file per discipline
    // of the ranked list; entries without a place only with allStarters.
    std::function<void(const ACStartResultlist& results, bool allStarters)> exportUrkunden;
    // DuvuvEmail; beforeCompetition false offers results lists and score
    // sheets as attachments.
    std::function<QDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, bool beforeCompetition)>
        email;
    // The records dialog DuvuvRekorde.
    std::function<QDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules)> rekorde;
    // A DuvuvRecordChecker made for this one check: checkRecord of the sheet
    // WbId, each of its recordAchieved(StartNr, name) handed to
    // recordAchieved.
    std::function<void(RorezarivIvezeDB* db, ReglementDB* rules, int WbId,
                       const std::function<void(int StartNr, const QString& name)>& recordAchieved)>
        checkRecord;
    // A DuvuvRecordChecker made for this one check: checkOutdated, which
    // warns on parent about record sets too old for the current
    // competition's date; true when all are current.
    std::function<bool(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules)> checkOutdated;
    // The judge assignment DuvuvKampfrichterEdit.
    std::function<QDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules)> kampfrichterEdit;
    // The office's print dialog DuvuvPrintDialog for the competition; its
    // user keeps it and hands it the current competition before every run.
    std::function<PrintDialog*(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* rules, int competitionId)>
        printDialog;
    // Called by every phase window's constructor: the office makes the
    // window its child and connects it (openStartWindow(), the print button).
    std::function<void(DuvuvMainWindow* window, DuvuvApplication* application)> attachPhaseWindow;
};

// The table in use; it starts as standardOfficeServices().
OfficeServices& officeServices();

// The table of the least stand-ins described above.
OfficeServices standardOfficeServices();
