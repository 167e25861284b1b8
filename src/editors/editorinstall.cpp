#include "editorinstall.h"

#include "editors/acsheetedit.h"
#include "frame/editoropeners.h"

void installEditorOpeners()
{
    setSheetEditorOpener([](MeldeListeDB* db, ReglementDB* reglement, int sheetId, bool copy,
                            bool handwertung) -> JorvDialog* {
        return ACSheetEdit::open(db, reglement, sheetId, copy, handwertung);
    });
}
