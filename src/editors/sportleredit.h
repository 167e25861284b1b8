// The editor of one person of an address database: an athlete, a
// commissaire, a person responsible for a club, or several at once. A
// non-modal top-level window without parent that deletes itself when closed
// and asks before closing with unsaved changes.
//
// Every input writes into the edited person at once (the UCI-ID when its
// editing finishes with eleven digits, the birth date once the date field
// takes what was typed); the person as loaded or last saved is kept beside
// it (a new person as the form first shows it, with the preset club and its
// nation, also after "Neu"), and the editor is modified while the two differ
// or the date field holds typed text: an untouched new form is unchanged.
// A person without birth date shows an empty date field, so that the first
// date typed is taken; a field emptied and left is no birth date again.
// Saving first takes the typed birth date or refuses, naming the field,
// while it is no date; then it checks the person, looks for the same or a
// similar stored person of its club when name, birth year or club changed
// (among the club's persons read for it, or in the look-up of an import that
// opened the editor), offers to merge with it, then inserts or updates the
// row; the person counts as saved once the file holds it, and one whose
// insert the file refused stays new and unsaved, so that the next save (or
// the save chosen on closing) inserts it. For a person being imported it
// asks nothing twice: what the import's look-up was told and answered of
// the person, and what the editor itself asked, holds until the next
// person (a merge declined refuses the save, saying why, without the
// question); and a person whose only fault is a UCI-ID that is not eleven
// digits is stored, as the import stores it.
// Changes and removals of the person reported by the database are
// followed. Every box goes through askUser().
#pragma once

#include "frame/jorvdialog.h"
#include "model/athlete.h"
#include "model/storedaddresses.h"

#include <QDate>
#include <QSet>
#include <QString>

class EmailEdit;
class JorvDateEdit;
class LanguageSelector;
class NationSelector;
class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class UCIValidator;
class VereinSelector;

class SportlerEdit : public JorvDialog
{
    Q_OBJECT

public:
    // The open editor of the stored person raised, or a new editor shown. A
    // clubId below 1 is replaced by the default club; a new person gets it.
    // A default club another program's hold would not give is preset once
    // the file is free, unless the user typed or chose anything meanwhile.
    static SportlerEdit* open(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId);
    // A new editor showing the imported person as unsaved input; a person
    // that fails the check is saved at once on that check (showing why, or
    // the merge question after the one warning that the person exists or
    // the one similarity question). Every successful save is written back
    // into *imported, which the caller keeps alive while the editor lives. With stored
    // (the import's own look-up of the stored persons, kept alive as long),
    // the check looks there instead of reading the persons of the club.
    // With reused (an editor of an earlier imported person of the same
    // database, closed since), that editor shows the person as a new editor
    // would: the window is built once for the persons of an import and
    // filled again. answers: what the import's look-up told the user of
    // the person and was answered, not told or asked again.
    static SportlerEdit* openImported(AddressDB* db, Athlete* imported, StoredSearch<Athlete>* stored = nullptr,
                                      SportlerEdit* reused = nullptr, const RecordAnswers* answers = nullptr);
    // Lets the imported person and the look-up go: the import's, which
    // the closed editor no longer writes or asks. Until it shows the next
    // person it follows no change of the database.
    void releaseImported();

    SportlerEdit(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId);
    ~SportlerEdit() override;

    int id() override;
    bool modified() override;

    void loadImported(Athlete* imported);
    // Fills the widgets from the edited person, which every input slot
    // then normalises.
    void showValues();
    // True when the person may be stored as it is; false with the reasons
    // in errorText, or with identicalId set to a stored person the user
    // confirmed as the same.
    bool check();
    // Takes over the identical stored person (joining the two rows when the
    // edited person is stored too).
    void mergeWithIdentical();

    const Athlete& editedPerson() const { return edited; }
    const QString& lastErrorText() const { return errorText; }

public slots:
    void slotSportlerRemoved(int ID) override;
    void slotSportlerChanged(int ID) override;
    void slotNachnameInput(QString input);
    void slotVornameInput(QString input);
    void slotLizenseInput();
    void slotPLZInput(QString input);
    void slotOrtInput(QString input);
    void slotStrInput(QString input);
    void slotTelInput(QString input);
    void slotEmailInput(QString input);
    void slotVereinInput(int ID);
    void slotGeschlechtInput(int m_w);
    void slotGebDateInput(QDate Datum);
    void slotNationInput(QString input);
    void swapNames();
    void slotLanguageInput(QString input);
    void slotEmergencyPOCInput(QString input);
    void slotEmergencyPhoneInput(QString input);
    void attributeChanged();
    void editNext();
    void undoAll() override;
    bool save() override;

private:
    // What save() does after its check: valid, the check's result (with
    // errorText and identicalId as it left them).
    bool saveChecked(bool valid);
    void buildGrid(QGridLayout* grid);
    // An empty person (of the club when it is not 0) shown, and taken as
    // saved.
    void clearForm(int clubId);
    // The club a new person is preset to, as the file holds it (0 when it
    // would not tell); false while another program holds the file.
    static bool readDefaultClub(int& club);
    // Once the file is free again, shows the new form with the default club
    // as it opens on a free file, unless the user typed or chose anything
    // meanwhile.
    void presetClubOnceFree();

    Athlete edited;
    Athlete saved;
    Athlete* imported = nullptr;
    StoredSearch<Athlete>* stored = nullptr;
    // Closed and kept for the next person of an import.
    bool idle = false;
    QString errorText;
    int identicalId = -1;
    bool merging = false;
    // Of the person being imported: what its checks told the user and were
    // answered, and the stored persons the user declined to merge it with.
    RecordAnswers answers;
    QSet<int> mergeDeclined;
    // The user chose a club in the box (since presetClubOnceFree()).
    bool clubChosen = false;

    QLineEdit* vorname;
    QLineEdit* nachname;
    JorvDateEdit* geburt;
    QButtonGroup* geschlecht;
    VereinSelector* verein;
    NationSelector* nation;
    LanguageSelector* language;
    QLineEdit* lizense;
    UCIValidator* uciValidator;
    QCheckBox* sportlerBox;
    QCheckBox* kommissaerBox;
    QCheckBox* verantwortlichBox;
    QLineEdit* emergencyPoc;
    QLineEdit* emergencyPhone;
    QLineEdit* str;
    QLineEdit* plz;
    QLineEdit* ort;
    QLineEdit* tel;
    EmailEdit* email;
};
