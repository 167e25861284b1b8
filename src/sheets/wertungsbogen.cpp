#include "wertungsbogen.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "model/athlete.h"
#include "model/meldelistedb.h"
#include "model/sheetclubtext.h"
#include "model/starter_t.h"

#include <QDebug>

Wertungsbogen::Wertungsbogen(MeldeListeDB* database, Starter_t* entry, ReglementDB* rules,
                             const Competition* competition)
    : meldeDB(database), starter(entry), reglement(rules), wettkampf(competition)
{
}

bool Wertungsbogen::getHeader(WertungsbogenHeader& header, const Wertung_t*)
{
    if (!starter) {
        error = QStringLiteral("no Melde-Database");
        return false;
    }
    header.disziAk.clear();
    if (reglement)
        header.disziAk = reglement->disziAkName(starter->Diszi, starter->m_w, starter->AK);
    header.wbName = fromText(starter->WbName, int(sizeof(starter->WbName)));
    return sheetClubText(meldeDB, *starter, header.vereine, error, &header.verband);
}

bool Wertungsbogen::getAthletes(QList<ExpandedAthlete>& athletes, bool, bool upperCaseSurname)
{
    athletes.clear();
    if (!meldeDB) {
        error = QStringLiteral("no Melde-Database");
        return false;
    }
    if (!starter)
        return true;
    int last = 5;
    while (last >= 0 && starter->s[last] == 0)
        --last;
    for (int i = 0; i <= last; ++i) {
        ExpandedAthlete athlete;
        if (starter->s[i] != 0) {
            if (!meldeDB->getExpandedAthlete(athlete, starter->s[i])) {
                error = QString::asprintf("Sportler ID=%d not found in Melde-Database", starter->s[i]);
                return false;
            }
            if (upperCaseSurname)
                athlete.Nachname = athlete.Nachname.toUpper();
        }
        athletes.append(athlete);
    }
    return true;
}

void Wertungsbogen::setWertungen(const WertungList& list)
{
    if (&list == &wertungen)
        return;
    wertungen.clear();
    if (wertungen.autoDelete) {
        wertungen.autoDelete = false;
        qDebug("deep copy mapped to simple copy!!");
    }
    wertungen.items = list.items;
    wertungen.current = 0;
}
