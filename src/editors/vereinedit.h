// The editor of one club of an address database: name, nation, federation,
// number and logo, and the club's contact with address, phone and e-mail.
// A non-modal top-level window without parent that deletes itself when
// closed and asks before closing with unsaved changes.
//
// Every input writes straight into the edited club; the club as loaded or
// last saved is kept beside it, and the editor is modified while the two
// differ. Saving checks name and nation, looks for the same or a similar
// stored club when the name changed (among the clubs read for it, or in the
// look-up of an import that opened the editor; a confirmed match is merged
// instead of stored twice), inserts or updates the row, and for a stored club whose
// nation changed offers to give its persons the new nation. A club whose
// insert the file refused stays new and unsaved: the next save (or the save
// chosen on closing) inserts it. Changes and removals of the club reported
// by the database are followed. Every box goes through askUser().
#pragma once

#include "frame/jorvdialog.h"
#include "model/club.h"
#include "model/storedaddresses.h"

class AnsprechpartnerView;
class VereinView;

class VereinEdit : public JorvDialog
{
    Q_OBJECT

public:
    // The open editor of the stored club raised, or a new editor shown. A
    // copy or a new club always opens a new editor.
    static VereinEdit* open(AddressDB* db, ReglementDB* reglement, int id, bool copy);
    // A new editor showing the imported club as unsaved input; every
    // successful save is written back into *imported, which the caller
    // keeps alive while the editor lives. With stored (the import's own
    // look-up of the stored clubs, kept alive as long), saving checks the
    // club there instead of reading every club. answers: what the import's
    // look-up of the club told the user and was answered, which the
    // editor's checks do not tell or ask again.
    static VereinEdit* openImported(AddressDB* db, Club* imported, StoredSearch<Club>* stored = nullptr,
                                    const RecordAnswers* answers = nullptr);

    VereinEdit(AddressDB* db, ReglementDB* reglement, int id, bool copy);
    ~VereinEdit() override;

    int id() override;
    bool modified() override;

    // Merges the edited club into the existing one (a stored club after the
    // user agreed: its persons move, its row is deleted); false when
    // cancelled or without a club.
    bool merge(const Club* existing);
    // Gives every person of the club the club's nation.
    void setSportlerNation();

    const Club& editedClub() const { return edited; }

public slots:
    void slotVereinChanged(int ID) override;
    void slotVereinRemoved(int ID) override;
    void undoAll() override;
    bool save() override;
    // "Neu": an empty club, after unsaved input was saved or discarded.
    void editNext();

private:
    void refresh();

    Club edited;
    Club unchanged;
    Club* imported = nullptr;
    StoredSearch<Club>* stored = nullptr;
    // What was told and answered of the imported club.
    RecordAnswers answers;
    VereinView* vereinView;
    AnsprechpartnerView* contactView;
};
