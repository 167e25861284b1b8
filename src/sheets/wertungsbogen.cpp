#include "wertungsbogen.h"

#include "model/meldelistedb.h"
#include "model/sheetclubtext.h"
#include "model/starter_t.h"

Wertungsbogen::Wertungsbogen(MeldeListeDB* database, Starter_t* entry, ReglementDB* rules,
                             const Competition* competition)
    : db(database), starter(entry), rules(rules), competition(competition)
{
}

bool Wertungsbogen::getHeader(WertungsbogenHeader& header, const Wertung_t*)
{
    if (!db || !starter) {
        error = QStringLiteral("no Melde-Database");
        return false;
    }
    return sheetClubText(db, *starter, header.vereine, error);
}
