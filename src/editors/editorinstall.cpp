/*
 * Hands the frame three functions that pass their arguments unchanged to the editors' open(), so
 * that the frame can open editors without including their headers.
 */
#include "editorinstall.h"

#include "editors/acsheetedit.h"
#include "editors/sportleredit.h"
#include "editors/vereinedit.h"
#include "frame/editoropeners.h"

void installEditorOpeners()
{
    // The written return type makes each lambda yield a JorvDialog pointer, whichever editor it
    // opens.
    setSheetEditorOpener([](MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy,
                            bool handwertung) -> JorvDialog* {
        return ACSheetEdit::open(db, reglement, sheetId, copy, handwertung);
    });
    setPersonEditorOpener([](AddressDB* db, ReglementDB* reglement, int id, bool copy, int clubId) -> JorvDialog* {
        return SportlerEdit::open(db, reglement, id, copy, clubId);
    });
    setClubEditorOpener([](AddressDB* db, ReglementDB* reglement, int id, bool copy) -> JorvDialog* {
        return VereinEdit::open(db, reglement, id, copy);
    });
}
