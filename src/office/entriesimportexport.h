// The import and export commands of the entries window: the clubs' entry
// files imported with the questions about changed sheets (a stored sheet
// the file gives itself, changed in place or as stored, is its own entry,
// never paired with another one; a sheet the import added is offered to
// replace the stored sheet closest to it, never one of several equally
// close, which a box names) and a confirmation mail to the entering
// clubs, one sheet replaced by its late change from a file (that sheet
// alone, and only by its own entry: a line-up the file gives it is taken in
// place and named, no other stored sheet changes, an entry of another team
// never changes it, of the entries of its name the one of most of its
// riders is its own, and when the file holds several entries none of which
// can be told to be the sheet, it stays and a box says so), and the chosen
// sheets written as an entries XML file. A sheet that takes a file's entry
// keeps the operator's own name (the program's follows the file's), and a
// team row it leaves to no sheet goes unless it holds an e-mail address or
// best result the sheet's team lacks. The questions name the sheets they
// ask about and what changed, and say what Yes and No do.
//
// The object works on the parts of the window it is given and keeps what
// lasts between the window's imports: its import engine and the clubs an
// import wrote. GUI thread only; questions, editors and the file dialog run
// modally inside the commands.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ACCompetitorData;
class ACSheetListing;
class MeldeExporter;
class JorvDBSelector;
class MeldeImportDialog;
class MeldeListeDB;
class QCheckBox;
class QMdiArea;
class QWidget;
class ReglementDB;
class RorezarivIvezeDB;

// What of the entries window the commands use.
struct EntriesWindowParts
{
    QWidget* window = nullptr;             // parent and title of the boxes
    // Title of the simple information boxes; empty: the window's title.
    QString informTitle;
    RorezarivIvezeDB* db = nullptr;
    ReglementDB* reglement = nullptr;
    // The score-sheet list of the first tab; null when that tab holds none.
    QPointer<ACSheetListing> sheetList;
    // Whether the current tab is that list.
    std::function<bool()> sheetListCurrent;
    QPointer<JorvDBSelector> clubSelector;
    // "Email senden"; only in preparation mode.
    QPointer<QCheckBox> sendMail;
    // "Handwertung".
    QPointer<QCheckBox> handwertung;
    // The MDI area for the import's editors; null: the area of the
    // window's sub-window when it sits in one.
    QPointer<QMdiArea> mdiArea;
};

// One entries import with the import dialog: file dialog, reader, summary,
// merge through the entries database. lastChangeOnly marks the quiet import
// of one changed sheet. Tests replace it with an engine of their own.
using EntriesImportRunner = std::function<bool(MeldeImportDialog& dialog, MeldeListeDB* db,
                                               ReglementDB* reglement, bool lastChangeOnly)>;

// Replaces the runner and returns the one installed before; an empty
// function restores the standard one.
EntriesImportRunner setEntriesImportRunner(EntriesImportRunner runner);

// The standard runner: MeldeImportDialog::importFile.
bool standardEntriesImport(MeldeImportDialog& dialog, MeldeListeDB* db, ReglementDB* reglement,
                           bool lastChangeOnly);

// Makes the exporter of the entries export for the chosen file and the
// number of sheets it will get; tests replace it.
using EntriesExporterMaker = std::function<MeldeExporter*(const QString& fileName, int count)>;

// Replaces the maker and returns the one installed before; an empty
// function restores the standard one (the entries XML exporter).
EntriesExporterMaker setEntriesExporterMaker(EntriesExporterMaker maker);

class EntriesImportExport : public QObject
{
    Q_OBJECT

public:
    explicit EntriesImportExport(const EntriesWindowParts& parts);
    ~EntriesImportExport() override;

    // Club IDs written by the running import, repeats kept.
    QList<int> importedClubs;

public slots:
    void import();
    void importLastChange();
    // Writes the chosen sheets with their judgements in the current
    // competition; sheets, judgements or what the exporter reads of them
    // that the file would not give (another program holds it) write no
    // file: a box says why.
    void exportWB();
    void vereinImported(int ID);

private:
    bool clubFilterShown() const;
    // The MDI area the editors open in; null when there is none.
    QMdiArea* editorArea() const;
    // The clubs of importedClubs that have no e-mail address are asked for
    // one; the list is emptied.
    void askForAddresses();
    void editClub(int ID);
    // The question whether the stored sheet f, the older version of the
    // sheet b the import added, is replaced by it; Yes writes b over f
    // (under the name f keeps: the file's where the program named f, the
    // operator's own otherwise) and deletes b's row, and b becomes f as
    // stored; the team row f named before goes where no sheet names it
    // and it holds nothing b's team lacks (MeldeListeDB::dropTeamLeft()).
    // The three steps are one savepoint: a box says when it failed. The
    // question names f with its start number.
    void offerReplacement(ACCompetitorData& b, const ACCompetitorData& f);
    // The box that the sheet b the import added is stored beside the stored
    // sheets tied, each as close to it as the others (none of them can be
    // told to be its older version), none of which it replaced.
    void tellNoneReplaced(const ACCompetitorData& b, const QList<ACCompetitorData>& tied);
    // The entry confirmation to the clubs of the imported entries.
    void sendConfirmation(const QList<ACCompetitorData>& imported);
    void inform(const QString& text, const QString& title = QString());

    EntriesWindowParts parts;
    std::unique_ptr<MeldeImportDialog> importDialog;
};
