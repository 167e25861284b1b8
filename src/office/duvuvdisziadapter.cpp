#include "duvuvdisziadapter.h"

#include "core/helpers.h"
#include "model/meldelistedb.h"
#include "running/duvuvsettings.h"
#include "sheets/accompetitorsheet.h"

DuvuvDisziAdapter::DuvuvDisziAdapter(MeldeListeDB* db, ReglementDB* rules)
    : meldeDB(db), reglement(rules),
      current(new ACCompetitorSheet(db, rules, ACCompetitorSheet::defaultWettkampf))
{
}

DuvuvDisziAdapter::~DuvuvDisziAdapter()
{
    delete current;
}

int DuvuvDisziAdapter::adaptSheet(ACCompetitorSheet& sheet)
{
    const bool strict = isForceStrictAk();
    QList<Altersklasse> candidates;
    sheet.getAgeClasses(candidates);
    const int discipline = sheet.competitor.getDisci();
    for (int i = 0; i < candidates.size(); ++i) {
        const Altersklasse& candidate = candidates.at(i);
        int gender = sheet.team.gender(0);
        const int ak = candidate.ak;
        bool allowed = isDisziIncluded(makeCombinedID(discipline, gender, ak));
        if (!allowed && sheet.getGenderMode() == 2) {
            gender = 1;
            allowed = isDisziIncluded(makeCombinedID(discipline, gender, ak));
        }
        bool accepted = allowed;
        if (strict && i > 0) {
            const Altersklasse& first = candidates.first();
            if (first.ak > 4)
                accepted = allowed && sheet.anyAthleteTooOld(first);
            else
                accepted = allowed && ak - first.ak <= 2;
        }
        if (!accepted)
            continue;
        if (gender == sheet.competitor.getGender() && ak == sheet.competitor.getAgeClass())
            return 0;
        sheet.setGender(gender);
        sheet.setAgeClass(ak);
        return 1;
    }
    return -1;
}

int DuvuvDisziAdapter::adaptCurrent()
{
    const int result = adaptSheet(*current);
    if (result == 1)
        storeCurrent();
    return result;
}

void DuvuvDisziAdapter::storeCurrent()
{
    meldeDB->updateACCompetitor(current->competitor);
}

void DuvuvDisziAdapter::adaptAll()
{
    JorvDBList<ACCompetitorData> entries;
    meldeDB->getACCompetitors(entries, nullptr, 0);
    for (const ACCompetitorData& entry : qAsConst(entries)) {
        current->setCompetitor(entry);
        adaptCurrent();
    }
}
