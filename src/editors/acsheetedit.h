// The editor of one score sheet: who starts (one athlete, a pair or a team),
// discipline, gender and age class, the declared exercises with the rules
// search beside them, the personal best and the name of the sheet.
//
// The editor keeps the sheet twice: the record as loaded or last saved and
// the edited record, into which every input writes at once (the best date
// once its field takes what was typed; text typed there counts as a change
// and stays while the record keeps its day; a sheet without best date shows
// an empty field, and a field emptied and left is no best date). The best
// points are typed into a decimal box (a comma and a point both the decimal
// mark, at most 655,35, the most the record holds; an empty box is no best
// points, as the record's 0). Nothing is stored before save(), which first
// takes the typed best points and best date or refuses, naming the field,
// while one of them holds no number or no date, then checks the sheet against
// the rules (checks whose reads the file refuses, because another program
// holds it, say so in one box with the file's state, never that the sheet
// has faults; the record stays to be saved again), asks the questions of a
// start-listed or renamed sheet (a stored sheet saved as it was loaded asks
// nothing; for a team of more than two riders, named by its clubs, a name
// the program gave the athletes loaded, now or before,
// ACTeam::isNamedByRule(), follows the athletes saved without a question
// and the sheet stays itself, as one renamed by the name question's Yes
// does; a single's or a pair's sheet, named by its athletes, asks both
// questions of a changed athlete: to take the athletes' name, then whether
// the sheet so renamed is a new sheet) and writes
// through the entries database's insert or update (and so through its veto
// hook), or through the import's own store for an entry being imported;
// after a save the editor shows the sheet as the file reads it back (a
// substitute who rides in a regular's place leaves that regular the team's
// substitute).
// Printing and the print preview take or refuse the typed fields the same
// way before they ask for the form, so that the sheet prints what the fields
// show. Changes of the sheet, of its team, its athletes or their clubs
// made elsewhere are followed: a changed sheet replaces the edited record
// after a warning (never for the editor's own save, which it knows as its
// own, not by what the file reads back), a removed one is stored anew or
// dropped as the user chooses.
//
// In manual-scoring mode (only for a sheet without exercises) the declared
// points are typed in (a comma and a point both the decimal mark; a text
// that is no number counts as a change and is refused on saving, naming the
// field, like a best date that is no date); there is no exercise table and
// no rules search.
//
// It opens as large as its whole content where the screen has room for it
// (fitted once more when first shown, when its tables have laid out their
// columns), never narrower than the content where the screen is wide enough.
// The content scrolls inside the window where it has too little room (as
// after an athlete was chosen on a small screen); the buttons below it stay
// in view.
//
// Like every JorvDialog it is a top-level window without parent that
// deletes itself when closed; open() raises the editor already open for a
// stored sheet instead of opening a second one. Every question goes through
// askUser(), the print dialog and the preview through the frame's seams.
#pragma once

#include "frame/jorvdialog.h"
#include "model/accompetitordata.h"
#include "model/disziplinart.h"
#include "sheets/accompetitorsheet.h"

#include <QDate>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <functional>

class ACAthleteSelectionTable;
class ACFigureSelectionTable;
class ACTeamSelector;
class DisziplinArtSelector;
class JorvDBSelector;
class JorvDateEdit;
class JorvDecimalBox;
class JorvTouchArea;
class MeldeListeDB;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QShowEvent;
class QWidget;
class ReglementDB;
struct JorvDBString;

class ACSheetEdit : public JorvDialog
{
    Q_OBJECT

public:
    // The editor open for the stored sheet (raised), or a new one, shown.
    // sheetId 0: a new sheet; copy: a new sheet made from the stored one.
    static ACSheetEdit* open(MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy, bool handwertung);

    ACSheetEdit(MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy, bool handwertung);
    // An entry being imported: the editor works on a copy of the sheet's
    // record and hands the record as last saved back when it is destroyed
    // or releaseImported() runs.
    explicit ACSheetEdit(ACCompetitorSheet* imported);
    ~ACSheetEdit() override;

    // The next entry being imported, shown in this editor (built for an
    // entry before, closed since) as a new editor shows it: the window is
    // built once for the entries of an import and filled again. Only for a
    // sheet of the editor's databases (worksOn()).
    void loadImported(ACCompetitorSheet* imported);
    // Whether the sheet is one of the entries and rules databases the
    // editor was built on.
    bool worksOn(const ACCompetitorSheet* sheet) const;
    // Hands the record as last saved back to the imported sheet, as the
    // destructor does, and lets the sheet go (and the import's store):
    // until loadImported() the editor follows no change of the database (no
    // box, no refresh).
    void releaseImported();
    // How the import stores the entry it shows, in place of the entries
    // database's insert or update: false with the reason for the user
    // (rich text) when it was not stored; the record becomes the one
    // stored.
    using ImportedStore = std::function<bool(ACCompetitorData& record, QString& refusal)>;
    void setImportedStore(ImportedStore store) { m_importedStore = std::move(store); }

    const ACCompetitorData& loadedRecord() const { return m_loaded; }
    const ACCompetitorData& editedRecord() const { return m_edited; }
    bool manualScoring() const { return m_handwertung; }
    // True: the training sheet (landscape) is printed, else the entry form.
    bool trainingForm() const { return m_trainingForm; }

    int id() override;
    bool modified() override;

    // The size the editor opens at on a screen with that available area:
    // the whole content where the area allows (less 100 pixels of height for
    // the window's frame and the desktop's panels), else as much as fits.
    QSize openingSize(const QRect& available);

public slots:
    void slotVereinChanged(int ID) override;
    void slotSportlerChanged(int ID) override;
    void slotVereinRemoved(int ID) override;
    void slotSportlerRemoved(int ID) override;
    void undoAll() override;
    void test() override;
    void print() override;
    bool save() override;
    void printPreview(QPrinter* printer) override;

    virtual void updateAll();
    virtual void slotSheetChanged(int ID);
    virtual void slotSheetRemoved(int ID);
    virtual void slotTeamChanged(int ID);
    virtual void preview();

    void slotPbPlace(QString text);
    void slotPbDate(QDate date);
    void slotPbBest(double value);
    void slotName(QString text);
    void slotAhleteSelected();
    void slotAgeSelected(const JorvDBString* age);
    void slotTeamSelected(const JorvDBString* entry);
    void slotDisziChanged(DISZIPLINART diszi);
    void updateAgeClassesAndGender();
    void slotGiven(double value);
    void slotFiguresChanged();

protected:
    // The first show fits the window to the content once more, when the
    // tables have laid out their columns.
    void showEvent(QShowEvent* event) override;

private:
    // The available area of the window's screen.
    QRect availableArea() const;
    // Asks for the form to print and remembers it.
    void chooseForm();
    // The edited record into the sheet, at the current default competition.
    void loadSheet();
    // The HTML report of the last check run of the sheet.
    QString testReport() const;
    void message(int icon, const QString& text);
    // Shows a box on the editor; the button pressed.
    int ask(int icon, const QString& text, int buttons, int defaultButton, const QString& title);
    // Stores the edited record (through the import's store while it shows
    // an imported entry); false with the reason in refusal (empty: the
    // database's error tells it).
    bool store(QString& refusal);
    // Takes what was typed into the best points, the best date and the
    // declared points, or refuses the first field that holds no number or
    // no date, naming it (the focus goes there); false then.
    bool finishTyping();

    void buildWindow();
    QWidget* buildHeader(QWidget* parent);
    QWidget* buildExercisePanel(QWidget* parent);
    QLayout* buildManualRow(QWidget* parent);

    MeldeListeDB* m_db;
    ACCompetitorData m_loaded;
    ACCompetitorData m_edited;
    ACCompetitorSheet m_sheet;
    QPointer<ACCompetitorSheet> m_imported;
    ImportedStore m_importedStore;
    // Closed and kept for the next entry of an import: the record shown
    // last is no longer followed in the database.
    bool m_idle = false;
    // The ID of the stored sheet this editor is writing now (0: none): the
    // change the database announces for it meanwhile is the editor's own.
    int m_ownWrite = 0;
    bool m_handwertung = false;
    bool m_trainingForm = false;
    // The name the name question's Yes (or the clubs' name followed) put in
    // a team's sheet named by its clubs: saved under it, the sheet is the
    // same sheet renamed, not a new one.
    QString m_adaptedName;

    JorvTouchArea* m_area = nullptr;
    QWidget* m_buttonRow = nullptr;
    bool m_fitted = false;
    int m_fullHeight = 0;
    ACAthleteSelectionTable* m_athletes = nullptr;
    ACFigureSelectionTable* m_figures = nullptr;
    JorvDecimalBox* m_bestPoints = nullptr;
    JorvDateEdit* m_bestDate = nullptr;
    QLineEdit* m_bestPlace = nullptr;
    QLineEdit* m_name = nullptr;
    QCheckBox* m_sg = nullptr;
    // The box waits for the file to tell whether start communities are
    // allowed.
    bool m_sgWaiting = false;
    QLabel* m_clubs = nullptr;
    DisziplinArtSelector* m_diszi = nullptr;
    JorvDBSelector* m_ageClasses = nullptr;
    ACTeamSelector* m_team = nullptr;
    JorvDecimalBox* m_given = nullptr;
    QLabel* m_checkSum = nullptr;
    QLabel* m_points = nullptr;
};
