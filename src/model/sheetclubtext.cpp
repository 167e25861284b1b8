/*
 * Finds the club names for an entry, either from its own club or, for a start community, from its
 * athletes' clubs in turn. Both ways use one lambda, which also sets the error message and takes
 * the federation from the first club found.
 */
#include "sheetclubtext.h"

#include "addressdb.h"
#include "athlete.h"
#include "club.h"
#include "starter_t.h"

#include <QList>

bool sheetClubText(AddressDB* db, const Starter_t& entry, QString& text, QString& message,
                   QString* federation)
{
    text.clear();
    if (federation)
        federation->clear();
    if (!db) {
        message = QStringLiteral("no Melde-Database");
        return false;
    }
    bool firstClub = true;
    const auto clubName = [&](int id, QString& name) {
        Club club;
        if (!db->getVerein(club, id, false)) {
            message = QString::asprintf("Verein ID=%d not found in Melde-Database", id);
            return false;
        }
        name = club.Name;
        if (federation && firstClub)
            *federation = club.Verband;
        firstClub = false;
        return true;
    };
    if (entry.Verein >= 1)
        return clubName(entry.Verein, text);

    QList<int> seen;
    for (int i = 0; i < 6; ++i) {
        if (entry.s[i] == 0)
            continue;
        Athlete athlete;
        // An athlete who cannot be read is passed over, whereas a missing club ends the call.
        // Athletes of clubs 4, 4 and 9 give two names.
        if (!db->getAthlete(athlete, entry.s[i]) || seen.contains(athlete.Verein))
            continue;
        seen.append(athlete.Verein);
        QString name;
        if (!clubName(athlete.Verein, name))
            return false;
        if (!text.isEmpty())
            text += QStringLiteral(" / ");
        text += name;
    }
    return true;
}
