#include "editoropeners.h"

#include "core/basetext.h"
#include "core/jorvprops.h"
#include "model/meldelistedb.h"
#include "settingsread.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// The slot is a local static made at the first call, so an opener can be installed even while
// other static objects are still being constructed.
PersonEditorOpener& personOpener()
{
    static PersonEditorOpener opener;
    return opener;
}

ClubEditorOpener& clubOpener()
{
    static ClubEditorOpener opener;
    return opener;
}

SheetEditorOpener& sheetOpener()
{
    static SheetEditorOpener opener;
    return opener;
}

// The club given, or, below 1, the default club as the file holds it (none
// while it would not tell).
int clubOrDefault(int club)
{
    // A club of 7 comes back without touching the database; 0 or -1 goes on to the stored default.
    if (club >= 1)
        return club;
    int stored = 0;
    const FileRead read = readWith(JorvProps::database(), [&stored] {
        stored = JorvProps::getDefaultClub();
        return true;
    });
    return read.read() ? stored : 0;
}

template <class Opener>
Opener replaceOpener(Opener& slot, Opener opener)
{
    // The old function is moved out before the slot is overwritten, so the caller can install it
    // again later.
    Opener previous = std::move(slot);
    slot = std::move(opener);
    return previous;
}

} // namespace

JorvDialog* openPersonEditor(AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId)
{
    if (personOpener())
        return personOpener()(db, reglement, id, copy, clubId);
    return PersonEditorStandIn::open(db, reglement, id, copy, clubId);
}

JorvDialog* openClubEditor(AddressDB* db, ReglementDB* reglement, int id, bool copy)
{
    if (clubOpener())
        return clubOpener()(db, reglement, id, copy);
    return ClubEditorStandIn::open(db, reglement, id, copy);
}

JorvDialog* openSheetEditor(MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy, bool handwertung)
{
    if (sheetOpener())
        return sheetOpener()(db, reglement, sheetId, copy, handwertung);
    return SheetEditorStandIn::open(db, reglement, sheetId, copy, handwertung);
}

PersonEditorOpener setPersonEditorOpener(PersonEditorOpener opener)
{
    return replaceOpener(personOpener(), std::move(opener));
}

ClubEditorOpener setClubEditorOpener(ClubEditorOpener opener)
{
    return replaceOpener(clubOpener(), std::move(opener));
}

SheetEditorOpener setSheetEditorOpener(SheetEditorOpener opener)
{
    return replaceOpener(sheetOpener(), std::move(opener));
}

// ---------------------------------------------------------------------------

EditorStandIn::EditorStandIn(AddressDB* database, ReglementDB* rules, int id, bool copyOf, const QString& title)
    : JorvDialog(nullptr, database, rules, QPixmap()), recordId(copyOf ? 0 : id), copy(copyOf)
{
    // The subclasses build the title from the id they were given, so a copy of person 12 still
    // shows 12 although recordId, and with it id(), is 0.
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(title, this));
    createButtons(this, layout, 0);
}

int EditorStandIn::id()
{
    return recordId;
}

JorvDialog* EditorStandIn::raiseOpen(const char* className, int id, bool copy)
{
    // For a copy the id is that of the original, and a search would raise the original's window
    // instead of opening the copy.
    if (id == 0 || copy)
        return nullptr;
    JorvDialog* open = findDialog(className, id);
    if (open)
        open->bringToFront();
    return open;
}

PersonEditorStandIn::PersonEditorStandIn(AddressDB* db, ReglementDB* rules, int id, bool copy, int club)
    : EditorStandIn(db, rules, id, copy, tr("Person %1").arg(id)),
      clubId(clubOrDefault(club))
{
}

PersonEditorStandIn* PersonEditorStandIn::open(AddressDB* db, ReglementDB* rules, int id, bool copy, int clubId)
{
    // The class name keeps equal ids apart, so person 5 and club 5 can be open together. It comes
    // from this class's own Q_OBJECT; without that the base class's name would be used.
    if (JorvDialog* open = raiseOpen(staticMetaObject.className(), id, copy))
        return static_cast<PersonEditorStandIn*>(open);
    auto* editor = new PersonEditorStandIn(db, rules, id, copy, clubId);
    editor->show();
    return editor;
}

ClubEditorStandIn::ClubEditorStandIn(AddressDB* db, ReglementDB* rules, int id, bool copy)
    : EditorStandIn(db, rules, id, copy, tr("Verein %1").arg(id))
{
}

ClubEditorStandIn* ClubEditorStandIn::open(AddressDB* db, ReglementDB* rules, int id, bool copy)
{
    if (JorvDialog* open = raiseOpen(staticMetaObject.className(), id, copy))
        return static_cast<ClubEditorStandIn*>(open);
    auto* editor = new ClubEditorStandIn(db, rules, id, copy);
    editor->show();
    return editor;
}

// The base constructor takes an AddressDB, so this relies on MeldeListeDB deriving from it and on
// the full class definition being included.
SheetEditorStandIn::SheetEditorStandIn(MeldeListeDB* db, ReglementDB* rules, int sheetId, bool copy, bool manual)
    : EditorStandIn(db, rules, sheetId, copy, baseText(0) + QLatin1Char(' ') + QString::number(sheetId)),
      handwertung(manual)
{
}

SheetEditorStandIn* SheetEditorStandIn::open(MeldeListeDB* db, ReglementDB* rules, int sheetId, bool copy,
                                             bool handwertung)
{
    // A raised sheet keeps the mode it was opened with; handwertung counts only for a new window.
    if (JorvDialog* open = raiseOpen(staticMetaObject.className(), sheetId, copy))
        return static_cast<SheetEditorStandIn*>(open);
    auto* editor = new SheetEditorStandIn(db, rules, sheetId, copy, handwertung);
    editor->show();
    return editor;
}
