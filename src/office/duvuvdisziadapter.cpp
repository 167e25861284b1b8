/*
 * Reassigns gender and age class of entries by comparing the classes their athletes can start in
 * with those on offer. Offer::read() collects the offered combined ids and the switches first;
 * adaptSheet() decides from them and changes the sheet in memory only; adaptAll() drives both over
 * the stored entries and writes back the changed ones. It passes its entries through the one sheet
 * in current, so each is loaded there before it is fitted.
 */
#include "duvuvdisziadapter.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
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

void DuvuvDisziAdapter::Offer::read(const QList<int>& disciplines)
{
    strict = isForceStrictAk();
    autoAdapt = isAutoDisziAdapt();
    // A reused Offer must not keep ids of an earlier read, or a class no longer offered would
    // still be accepted.
    offered.clear();
    for (int discipline : disciplines) {
        for (int gender = 1; gender <= 2; ++gender) {
            for (int ak = 1; ak <= 7; ++ak) {
                const int id = makeCombinedID(discipline, gender, ak);
                if (isDisziIncluded(id))
                    offered.insert(id);
            }
        }
    }
}

int DuvuvDisziAdapter::adaptSheet(ACCompetitorSheet& sheet, const Offer& offer)
{
    const bool strict = offer.strict;
    QList<Altersklasse> candidates;
    sheet.getAgeClasses(candidates);
    const int discipline = sheet.competitor.getDisci();
    for (int i = 0; i < candidates.size(); ++i) {
        const Altersklasse& candidate = candidates.at(i);
        int gender = sheet.team.gender(0);
        const int ak = candidate.ak;
        bool allowed = offer.includes(makeCombinedID(discipline, gender, ak));
        // The fallback to gender 1 is tried for this age class before the next candidate, so an
        // earlier age class wins over a later one in the athletes' own gender.
        if (!allowed && sheet.getGenderMode() == 2) {
            gender = 1;
            allowed = offer.includes(makeCombinedID(discipline, gender, ak));
        }
        bool accepted = allowed;
        // The first candidate only has to be offered; strict limits the later ones. With first.ak
        // 2, classes up to 4 pass and 5 is refused; with first.ak 5, a later class needs an
        // athlete too old for class 5.
        if (strict && i > 0) {
            const Altersklasse& first = candidates.first();
            if (first.ak > 4)
                accepted = allowed && sheet.anyAthleteTooOld(first);
            else
                accepted = allowed && ak - first.ak <= 2;
        }
        if (!accepted)
            continue;
        // The first accepted candidate ends the search even when nothing has to change, so the
        // order of getAgeClasses() decides the result.
        if (gender == sheet.competitor.getGender() && ak == sheet.competitor.getAgeClass())
            return 0;
        sheet.setGender(gender);
        sheet.setAgeClass(ak);
        return 1;
    }
    return -1;
}

FileRead DuvuvDisziAdapter::adaptAll()
{
    // The entries and the settings as one state of the file; the entries
    // are then fitted and the moved ones stored as one change of it, whole
    // or not at all.
    JorvDBList<ACCompetitorData> entries;
    Offer offer;
    const FileRead read = meldeDB->read([this, &entries, &offer] {
        offer.read({1, 2, 3, 4, 5, 6, 7});
        return meldeDB->getACCompetitors(entries, nullptr, 0);
    });
    if (!read.read()) {
        qWarning("DuvuvDisziAdapter::adaptAll(): no entry adapted, the file was not read: %s",
                 qPrintable(read.reason));
        return read;
    }
    const bool stored = meldeDB->inSavepoint("adapt_entries", [this, &entries, &offer] {
        for (const ACCompetitorData& entry : qAsConst(entries)) {
            current->setCompetitor(entry);
            if (adaptSheet(*current, offer) == 1 && !meldeDB->updateACCompetitor(current->competitor))
                return false;
        }
        return true;
    });
    FileRead made;
    if (!stored) {
        const WriteAccess access = meldeDB->writeAccess(JorvDB::Look::Known);
        made.state = access.state == WriteAccess::Held ? FileRead::Held : FileRead::Failed;
        made.reason = made.held() ? JorvDB::heldText() : meldeDB->lastError;
        qWarning("DuvuvDisziAdapter::adaptAll(): no entry adapted, the file refused the change: %s",
                 qPrintable(made.reason));
    }
    return made;
}
