/*
 * Collects the entries, the optional judgements and the team members' athletes inside a single
 * db->read(), and keeps them only when that whole read succeeds.
 */
#include "printedsheets.h"

#include "model/meldelistedb.h"
#include "model/wertunglistedb.h"

FileRead PrintedSheets::read(MeldeListeDB* db, const QList<int>& ids, int competitionId, bool judgements)
{
    sheets.clear();
    missing.clear();
    athletes.clear();
    if (!db)
        return FileRead();
    // Null for a database of another type; the sheets then keep empty judgements and state 7.
    auto* scores = qobject_cast<WertungListeDB*>(db);
    const FileRead outcome = db->read([&] {
        QList<int> persons;
        for (int id : ids) {
            Sheet sheet;
            if (!db->getACCompetitorById(sheet.entry, id)) {
                missing.append(id);
                continue;
            }
            if (judgements && scores && competitionId >= 1
                && !scores->getLatestJudgements(sheet.judgements, id, competitionId, &sheet.state))
                return false;
            persons += sheet.entry.team.regulars + sheet.entry.team.substitutes;
            sheets.push_back(sheet);
        }
        // Without any persons the athletes are not read, and the read still counts as successful.
        return persons.isEmpty() || athletes.read(db, persons);
    });
    if (!outcome.read()) {
        sheets.clear();
        missing.clear();
        athletes.clear();
    }
    return outcome;
}
