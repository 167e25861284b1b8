/*
 * Edits one club through two views that write straight into the record "edited", while "unchanged"
 * holds the state last loaded or saved; modified() compares the two. The inputs do not follow the
 * record by themselves, so code here that replaces "edited" as a whole calls refresh() afterwards.
 * save() checks the input, looks for a stored club of the same or a similar name and then either
 * hands over to merge() or writes the row, and only after that moves "unchanged" forward. The
 * slots for changed and removed clubs act only on reports that carry the edited club's ID.
 */
#include "vereinedit.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "editorboxes.h"
#include "frame/applicationwindow.h"
#include "frame/iconprovider.h"
#include "frame/jorvtoucharea.h"
#include "model/addressdb.h"
#include "vereinview.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// Only a stored club opened for editing is looked up among the open dialogs. Id 0 and copies skip
// the search, so several new clubs can be open side by side.
VereinEdit* VereinEdit::open(AddressDB* db, ReglementDB* reglement, int id, bool copy)
{
    if (id != 0 && !copy) {
        if (auto* open = qobject_cast<VereinEdit*>(findDialog("VereinEdit", id))) {
            open->bringToFront();
            return open;
        }
    }
    auto* editor = new VereinEdit(db, reglement, id, copy);
    editor->bringToFront();
    return editor;
}

// Id 0 makes open() build a new editor in each case. The club is put in after construction, so
// "unchanged" stays the empty club and the imported values count as input still to be saved. The
// answers are copied, whereas "imported" and "stored" are kept as pointers.
VereinEdit* VereinEdit::openImported(AddressDB* db, Club* imported, StoredSearch<Club>* stored,
                                     const RecordAnswers* answers)
{
    VereinEdit* editor = open(db, nullptr, 0, false);
    editor->imported = imported;
    editor->stored = stored;
    if (answers)
        editor->answers = *answers;
    if (imported) {
        // The views were filled from the empty club during construction, so they need a refresh to
        // show the imported one.
        editor->edited = *imported;
        editor->refresh();
    }
    return editor;
}

VereinEdit::VereinEdit(AddressDB* db, ReglementDB* reglement, int id, bool copy)
    : JorvDialog(nullptr, db, reglement, QPixmap())
{
    setWindowTitle(QString::asprintf("%s Verein", "Kavoline-Qt"));
    // The record must be complete before the views are built below, because their constructors
    // fill the inputs from it. A failed read is replaced by a default club so that nothing half
    // read is shown.
    if (id > 0 && db && !db->getVerein(edited, id, true))
        edited = Club();
    unchanged = edited;
    // "unchanged" was taken before this step and keeps the original's name and ID. The copy
    // therefore differs by its name from the start, and its ID of 0 makes save() insert a row
    // instead of updating the original.
    if (copy) {
        edited.ID = 0;
        edited.setName(QStringLiteral("Kopie: ") + edited.Name);
    }

    auto* area = new JorvTouchArea(this);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    vereinView = new VereinView(content, db, &edited, false);
    column->addWidget(vereinView);
    contactView = new AnsprechpartnerView(content, &edited, false);
    column->addWidget(contactView);
    column->addStretch(10);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* next = new QPushButton(IconProvider::getIcon(IconNew), ApplicationWindow::actionText(1), content);
    next->setObjectName(QStringLiteral("newButton"));
    connect(next, &QPushButton::clicked, this, &VereinEdit::editNext);
    row->addWidget(next);
    row->addStretch(1);
    createButtons(this, row, SaveButton | HelpButton);
    area->setWidget(content);
}

VereinEdit::~VereinEdit() = default;

int VereinEdit::id()
{
    return edited.ID;
}

// The contact is compared separately with isEqual(), so a change to the address alone also counts
// as unsaved input.
bool VereinEdit::modified()
{
    return edited != unchanged || !edited.contact.isEqual(unchanged.contact);
}

void VereinEdit::refresh()
{
    vereinView->updateAll();
    contactView->updateAll();
}

void VereinEdit::slotVereinChanged(int ID)
{
    if (ID != edited.ID || !db)
        return;
    Club stored;
    // A report whose stored club equals the edited one, such as after this editor's own update,
    // ends here without a box and without touching the inputs.
    if (!db->getVerein(stored, ID, true) || stored == edited)
        return;
    showEditorBox(this, tr("Vereinsdaten NEU aus der Datenbank übernommen !"), QMessageBox::Warning);
    edited = stored;
    unchanged = stored;
    refresh();
}

void VereinEdit::slotVereinRemoved(int ID)
{
    if (ID != edited.ID)
        return;
    if (askSaveRemovedRecord(this, tr("Der Datensatz wurde in der Datenbank gelöscht!<br>Was sollen mit den hier "
                                      "angezeigten/eingegebenen Werten passieren? "))) {
        // With ID 0 save() takes the insert branch; an update would address a row that is gone.
        edited.ID = 0;
        save();
        return;
    }
    // Making both records equal leaves modified() false, so that close() does not ask about saving
    // again.
    unchanged = edited;
    close();
}

void VereinEdit::undoAll()
{
    edited = unchanged;
    refresh();
}

bool VereinEdit::save()
{
    QString message = QStringLiteral("<html>");
    bool failed = false;
    // Both checks run before the box is shown, so one message can name both gaps. The length is
    // counted after trimming: " A " has one character and fails, " TV " has two and passes.
    if (edited.Name.simplified().size() < 2) {
        message += tr("Der Verein MUSS einen Namen haben!") + QStringLiteral("<br>");
        failed = true;
    }
    if (edited.Nation.simplified().size() < 2) {
        message += tr("Der Verein MUSS eine Nationalität  haben!") + QStringLiteral("<br>");
        failed = true;
    }
    if (failed) {
        showEditorBox(this, message, QMessageBox::Critical);
        return false;
    }
    if (!db)
        return false;

    if (!edited.isSameName(unchanged)) {
        // The logos play no part in the search. A search that cannot read
        // the stored clubs decides nothing. What was told and answered of
        // a club being imported holds.
        RecordAnswers* asked = imported ? &answers : nullptr;
        JorvDBList<Club> clubs;
        const Club* found = nullptr;
        const bool read = stored ? stored->find(edited, found, asked) : db->getVereineWithoutLogo(clubs, nullptr, 0);
        if (!read) {
            showEditorBox(this, db->lastError, QMessageBox::Critical);
            return false;
        }
        if (!stored)
            found = findSameOrSimilar(clubs, edited, asked);
        if (found) {
            // The stored club is the one saved, also for the import.
            const Club existing = *found;
            // merge() already leaves the editor on the existing row, so neither an insert nor an
            // update follows. A cancelled merge ends the save with the input still unsaved.
            if (!merge(&existing))
                return false;
            if (imported)
                *imported = edited;
            return true;
        }
    }

    // A club is stored once the file holds it (a positive ID); any other is
    // inserted, also one whose insert the file refused before.
    const bool stored = edited.ID > 0 ? db->updateVerein(edited) : db->insertVerein(edited) > 0;
    // This local result hides the member of the same name, which is the import's look-up.
    if (!stored) {
        showEditorBox(this, db->lastError, QMessageBox::Critical);
        return false;
    }
    // "unchanged" still holds the nation from before this save, so it may only be overwritten
    // after the question. Going from GER to AUT on a stored club asks; a club that had no row yet
    // does not.
    if (unchanged.ID > 0 && unchanged.Nation != edited.Nation) {
        UserPrompt question;
        question.title = windowTitle();
        question.text = tr("<html>Sie haben die Nationalität geändert.<br><br>Soll auch bei allen Sportlern "
                           "dieses Vereins die Nationalität geändert werden?");
        question.icon = QMessageBox::Question;
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        question.defaultButton = QMessageBox::Yes;
        question.parent = this;
        if (askUser(question).button == QMessageBox::Yes)
            setSportlerNation();
    }
    unchanged = edited;
    if (imported)
        *imported = edited;
    return true;
}

// Without a positive ID there is no old row, so nothing is asked, moved or deleted and the editor
// just takes over the existing club.
bool VereinEdit::merge(const Club* existing)
{
    if (!existing)
        return false;
    const int oldId = edited.ID;
    if (oldId > 0) {
        UserPrompt question;
        question.title = windowTitle();
        question.text = tr("<html>Es werden jetzt die beiden Vereine zusammengeführt und:<ul><li>die Sporler dem "
                           "bestehenden Verein '%1' zugwiesen</li>    <li>der aktuelle Verein gelöscht</li>    "
                           "<li>die Daten des Vereins '%1' übernommen</li></ul>")
                            .arg(isolatedNameHtml(existing->Name));
        question.icon = QMessageBox::Question;
        question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        question.defaultButton = QMessageBox::Ok;
        question.parent = this;
        if (askUser(question).button != QMessageBox::Ok)
            return false;
        // The persons move before the old row is deleted, because a club that persons still refer
        // to is not deleted.
        Athlete filter;
        filter.Verein = oldId;
        JorvDBList<Athlete> persons;
        if (db->getPersons(persons, &filter, 0)) {
            for (Athlete& person : persons) {
                person.Verein = existing->ID;
                db->updateAthlete(person);
            }
        }
    }
    // The ID changes before the deletion below. When club 7 is merged into club 3,
    // slotVereinRemoved(7) then no longer matches the edited ID 3 and does not ask about a lost
    // record. It also lets the direct call of slotVereinChanged() pass its ID check and load the
    // existing club.
    edited.ID = existing->ID;
    slotVereinChanged(edited.ID);
    // The existing club is what the editor edits now, also when the form
    // already held its values.
    unchanged = edited;
    // A refused deletion (persons or score sheets still refer to the old
    // club) keeps the old row; the user is told why.
    if (oldId > 0 && !db->deleteVerein(oldId))
        showEditorBox(this, db->lastError, QMessageBox::Warning);
    return true;
}

// Works by the ID and nation in "edited" and writes each person back singly. If the persons cannot
// be read, none is changed.
void VereinEdit::setSportlerNation()
{
    Athlete filter;
    filter.Verein = edited.ID;
    JorvDBList<Athlete> persons;
    if (!db->getPersons(persons, &filter, 0))
        return;
    for (Athlete& person : persons) {
        person.setNation(edited.Nation.simplified());
        db->updateAthlete(person);
    }
}

void VereinEdit::editNext()
{
    if (!askForSave())
        return;
    edited.clear();
    // The emptied club becomes the new reference as well, so the fresh form does not count as
    // modified.
    unchanged = edited;
    refresh();
}
