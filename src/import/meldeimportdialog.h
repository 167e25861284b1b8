// The entries import the user sees: the file and its type are chosen in the
// file dialog, the folder is remembered, the reader for the type is made, an
// interactive import first shows what the file reports and asks, then the
// entries engine runs; a failure is shown. New or faulty records open the
// record editors, run modally, as sub-windows of an MDI area when one is set;
// the score-sheet editor stores its entry the way the import stores every
// entry.
//
// The entries administration keeps one interactive dialog for its import
// command (importFile with all three flags false) and makes a non-interactive
// one for its quiet import of one changed score sheet (quiet true).
//
// The person and score-sheet editors of an import are built once and filled
// again for each record (closed, not deleted, between records), so that an
// editor costs what its record touches, not the building of its window; they
// go when the import ends.
#pragma once

#include "core/usermessages.h"
#include "import/meldeimportengine.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class ACSheetEdit;
class DateiDialog;
class MeldeImporter;
class QDialog;
class QMdiArea;

// The editors of an imported club and an imported person. Each makes an
// editor filled with the record, not shown yet, that writes the stored
// record with its new ID back into the record when the user saves; the
// dialog runs it modally and deletes it afterwards. The editor checks the
// record against stored (the import's own look-up of the stored records,
// valid while the editor runs), and is given what the import's look-up of
// the record told the user and was answered (answers), which the editor
// does not ask again. Without an installed editor (null result) the record
// keeps ID 0 and the import treats it as not saved.
//
// The person editor is given the one it made for the import's person
// before (reused, closed since; null for the first): a SportlerEdit it
// returns is kept for the next person, told to let the person go after each
// run, and deleted when the import ends.
using ImportedClubEditor = std::function<QDialog*(AddressDB* db, Club* imported, StoredSearch<Club>* stored,
                                                  const RecordAnswers* answers)>;
using ImportedPersonEditor = std::function<QDialog*(AddressDB* db, Athlete* imported, StoredSearch<Athlete>* stored,
                                                    QDialog* reused, const RecordAnswers* answers)>;

// Each replaces the editor and returns the one installed before; an empty
// function restores the default, which logs and makes none.
ImportedClubEditor setImportedClubEditor(ImportedClubEditor editor);
ImportedPersonEditor setImportedPersonEditor(ImportedPersonEditor editor);

class MeldeImportDialog : public MeldeImportEngine
{
    Q_OBJECT

public:
    explicit MeldeImportDialog(bool interactive);
    ~MeldeImportDialog() override;

    // One import; the flags go to the engine unchanged. False when the file
    // dialog was cancelled, the summary answered No or the engine failed.
    bool importFile(MeldeListeDB* db, ReglementDB* reglement, bool keepName, bool askStartNumbers, bool quiet);
    // Steps after the file dialog: the folder remembered, the reader of the
    // format made, the summary asked when interactive (a file the reader
    // cannot read, or that names no entry, refused instead, with the
    // reason), the engine run and a failure shown; the reader is deleted
    // on every path.
    bool importChosenFile(const QString& fileName, int format, MeldeListeDB* db, ReglementDB* reglement,
                          bool keepName, bool askStartNumbers, bool quiet);
    // Imports the existing files named by the items, joining items that a
    // blank split apart; left-over items are dropped.
    void importFiles(const QStringList& paths, MeldeListeDB* db, ReglementDB* reglement);

    // The stored folder of the last import; inside a read of the file.
    static QString getImportPath();
    static void setImportPath(const QString& path);
    // Offered to the file dialog as the file to import.
    void setFileName(const QString& name);
    // Not owned; null: editors run as plain modal dialogs.
    void setMdiArea(QMdiArea* area) { mdiArea = area; }
    QMdiArea* getMdiArea() const { return mdiArea; }

    // The first existing path that the "*" and "?" of path match, where a
    // "*?" joint must be a white-space character; the path itself when
    // there is no "*" or nothing matches.
    static QString expandWildcardPath(const QString& path);

    // The reader of an import format; null for a format without one.
    static MeldeImporter* createReader(int format, const QString& fileName);
    // The question of the summary for a reader that has run (ok: its
    // result), as rich text: the first clubs and how many more, each text
    // of the file on one line, a wider one cut with "…". When it cuts a
    // text or leaves clubs out, its details list more clubs and the whole
    // of each text cut (no longer than a name may be, a longer one cut
    // there). It names as many of the first ten clubs as let its box, with
    // the details shown, fit the room the box has on its screen
    // (promptRoom()), or the room given, whatever the fonts; at least one.
    // The box opens at once and shows its buttons whatever the file holds.
    static UserPrompt summaryPrompt(MeldeImporter* reader, bool ok);
    static UserPrompt summaryPrompt(MeldeImporter* reader, bool ok, const QSize& room);

public slots:
    void editVerein(AddressDB* db, Club* club) override;
    void invalidSportler(AddressDB* db, Athlete* person) override;
    void editSportler(AddressDB* db, Athlete* person) override;
    void invalidSheet(ACCompetitorSheet* sheet) override;
    void editSheet(ACCompetitorSheet* sheet) override;

private:
    // Runs the editor modally (in the MDI area when set), then deletes it
    // unless it is kept for the next record.
    void runEditor(QDialog* editor, bool maximized, bool keep = false);
    // Deletes the editors kept for the records of an import.
    void dropKeptEditors();
    static QString expandWildcardPath(const QString& path, int depth);

    DateiDialog* fileDialog = nullptr;
    QMdiArea* mdiArea = nullptr;
    QString presetFileName;
    // The person and score-sheet editors of the running import, built once
    // and filled again for each record.
    QPointer<QDialog> personEditorKept;
    QPointer<ACSheetEdit> sheetEditorKept;
};
