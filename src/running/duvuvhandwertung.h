// The manual scoring: the dialog in which the office enters or corrects the
// judgements of one start by hand.
//
// The user picks a score sheet by its start number in the start list of the
// current competition, typed whole at any pace or chosen in the list; a number
// typed that no sheet has loads none and is named ("keine Startnummer 216")
// while the selector shows it; taken back or dropped, it leaves "kein
// Wertungsbogen ausgewählt". The dialog loads the latest judgement of each
// jury and shows one HandwertungEdit per jury in use (the jury count and the
// competition are read once, with the start numbers, when the file first gives
// them). A sheet that is already judged, or marked absent, is loaded only
// after a Yes to a question; judgements of the jury stations are converted
// into the percentage form on loading (fault totals, one difficulty entry per
// exercise with a P value at the exercise's rule points, the tactical points).
//
// Saving never changes a stored judgement: it inserts one new judgement
// (State 4) per jury in use whose inputs the user changed, all in one
// transaction, each stamped so that it counts as the latest of its jury. A
// jury nobody changed keeps its stored judgement as it is: one from a jury
// station is shown converted, but never stored in that form unless it was
// changed. Everything the editors hold is saved as final: the judgement in
// force of an unchanged jury that is still running or aborted is stored
// again with its own values (in its own form) as final. Juries in use of whom the file holds nothing and nothing was
// typed are named in one question: Yes stores them as judgements without
// deductions, No leaves them out, so that the sheet's result is the mean
// over the juries that judged. Saving without any change asks first
// whether to store the unchanged judgement again: Yes stores the file's
// judgement of each jury again, value for value (State 4, a new stamp). A mark
// that the starter was absent is no judgement; it goes in the transaction
// of the first save. Only after all rows are stored does
// wertungPresent announce the sheet's ID; the database's own change signals
// come first. A save is refused while no sheet is loaded, while a box holds
// a text that is no number (the box named in a warning and given the
// focus), while an editor holds more than 30 difficulty entries, and when
// the database refuses a row (nothing of that save is stored then).
//
// The header and the jury editors scroll inside the window where it has too
// little room for them (a sub-window no larger than the window's area);
// the buttons below them stay in view.
//
// What the file did not give (another program holds it) is not taken for
// "none" or a default: the window says that it could not read the start
// numbers (with them the jury count and the competition: no jury is shown
// until they are read) or the chosen sheet, and why, with the editors
// disabled, and reads them again once the file is free (JorvDB::freeAgain).
// The points are shown with the decimal mark read with the sheet.
//
// The selector follows every change and removal of an entry in the
// database without changing the loaded sheet. Another sheet cannot be chosen
// while an editor holds unsaved input. Every question and message goes
// through askUser().
#pragma once

#include "frame/jorvdialog.h"
#include "model/competition.h"
#include "sheets/accompetitorsheet.h"

#include <QList>
#include <QVector>

struct FileRead;
class HandwertungEdit;
class JorvDBSelector;
class QLabel;
class QVBoxLayout;
class RorezarivIvezeDB;
struct JorvDBString;

class DuvuvHandwertung : public JorvDialog
{
    Q_OBJECT
public:
    DuvuvHandwertung(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvHandwertung() override;

    // True when the user changed the inputs of a jury in use since they
    // were loaded or saved.
    bool modified() override;
    bool save() override;

    // The ID of the loaded sheet, 0 when none is loaded.
    int loadedSheet() const { return sheet.competitor.ID; }
    HandwertungEdit* editor(int jury) const { return editors.value(jury - 1); }
    JorvDBSelector* sheetSelector() const { return selector; }

signals:
    void wertungPresent(int WbId);

public slots:
    void updateSelector();
    void changeWb(const JorvDBString* entry);

private:
    void buildHeader(QWidget* parent, QVBoxLayout* layout);
    void buildJuryPanel(QWidget* parent, QVBoxLayout* layout);
    void showNoSheet();
    // The header's name line while no sheet is loaded.
    QString noSheetHeader() const;
    // The sheet of the ID could not be read from the file, for the reason
    // given.
    void showUnread(int id, const QString& reason);
    void showReadNotice();
    // The file is free again: what could not be read is read.
    void readAgain();
    // Asks whether a judged or absent sheet is to be loaded; true to go on.
    bool confirmLoad(int state, const ACJudgementList& latest);
    // Gives each editor the latest judgement of its jury from the list, or
    // an empty one.
    void loadEditors(const ACJudgementList& latest);
    // A judgement of a jury station in the percentage form.
    ACJudgementData converted(const ACJudgementData& electronic);
    // The question whether juries of whom nothing was entered are stored
    // with judgements without deductions.
    static QString leftEmptyQuestion(const QList<int>& juries);
    void tell(const QString& title, const QString& text, int icon);

    RorezarivIvezeDB* database;
    ACCompetitorSheet sheet;
    Competition competition;
    // 0 until the file gave it.
    int juryCount = 0;
    // The jury count and the competition were read.
    bool settingsRead = false;
    int declared = 0;
    JorvDBSelector* selector = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* clubLabel = nullptr;
    QLabel* disciplineLabel = nullptr;
    QLabel* declaredLabel = nullptr;
    QWidget* juryPanel = nullptr;
    QLabel* readNotice = nullptr;
    // The start numbers, and the sheet of this ID, could not be read, and
    // why.
    bool numbersUnread = false;
    QString numbersError;
    int sheetUnread = 0;
    QString sheetError;
    QList<HandwertungEdit*> editors;
    QList<QWidget*> juryBoxes;
    // Per jury: the file holds a judgement of it for the loaded sheet, and
    // the latest one as read.
    QVector<bool> judgedInFile;
    QList<ACJudgementData> fileJudgements;
    // The file marks the loaded sheet's starter absent.
    bool absenceMarked = false;
};
