#include "storedaddresses.h"

#include "model/addressdb.h"

#include <QHash>

// ---------------------------------------------------------------- tables

FollowedTable::FollowedTable(AddressDB* db) : db(db)
{
    changedElsewhere();
}

FollowedTable::~FollowedTable() = default;

void FollowedTable::changed(int id)
{
    changes.note(id);
    pending.insert(id);
}

void FollowedTable::removed(int id)
{
    changes.note(id);
    if (id == 0)
        pending.clear();
    else
        pending.remove(id);
}

bool FollowedTable::changedElsewhere()
{
    const qint64 version = db->dataVersion();
    const bool changed = version < 0 || version != dataVersion;
    dataVersion = version;
    return changed;
}

// ---------------------------------------------------------------- clubs

StoredClubs::StoredClubs(AddressDB* db) : FollowedTable(db)
{
    connect(db, &AddressDB::signalVereinChanged, this, &StoredClubs::changed);
    connect(db, &AddressDB::signalVereinRemoved, this, &StoredClubs::removed);
}

StoredClubs::~StoredClubs() = default;

bool StoredClubs::read()
{
    // Taken before the clubs: a change another connection makes meanwhile
    // is read at the next check.
    changedElsewhere();
    // The logos play no part in the checks.
    JorvDBList<Club> read;
    if (!db->getVereineWithoutLogo(read, nullptr, 0))
        return false;
    pending.clear();
    clubs.setRead(read);
    return true;
}

bool StoredClubs::update()
{
    if (changedElsewhere()) {
        JorvDBList<Club> read;
        if (!db->getVereineWithoutLogo(read, nullptr, 0)) {
            readAgainNextTime();
            return false;
        }
        pending.clear();
        clubs.setReadAgain(read);
        return true;
    }
    if (pending.isEmpty())
        return true;
    QHash<int, Club> read;
    if (!Club::getByIds(db, pending.values(), read, false))
        return false;
    pending.clear();
    for (const Club& club : qAsConst(read))
        clubs.add(club);
    return true;
}

bool StoredClubs::find(const Club& club, const Club*& found)
{
    found = nullptr;
    if (!update())
        return false;
    found = clubs.find(club);
    return true;
}

// ---------------------------------------------------------------- persons

StoredPersons::StoredPersons(AddressDB* db) : FollowedTable(db)
{
    connect(db, &AddressDB::signalSportlerChanged, this, &StoredPersons::changed);
    connect(db, &AddressDB::signalSportlerRemoved, this, &StoredPersons::removed);
}

StoredPersons::~StoredPersons() = default;

StoredPersons::Persons* StoredPersons::club(int id)
{
    std::unique_ptr<Persons>& kept = clubs[id];
    if (kept)
        return kept.get();
    JorvDBList<Athlete> read;
    if (!Athlete::getOfClub(db, read, id)) {
        clubs.erase(id);
        return nullptr;
    }
    // What the read holds is as stored now.
    for (const Athlete& person : qAsConst(read))
        pending.remove(person.ID);
    kept = std::make_unique<Persons>(changes);
    kept->setRead(read);
    return kept.get();
}

void StoredPersons::release(int id)
{
    clubs.erase(id);
}

void StoredPersons::releaseAllBut(int id)
{
    for (auto kept = clubs.begin(); kept != clubs.end();) {
        if (kept->first == id)
            ++kept;
        else
            kept = clubs.erase(kept);
    }
}

int StoredPersons::held() const
{
    int count = 0;
    for (const auto& kept : clubs)
        count += kept.second->held();
    return count;
}

bool StoredPersons::update()
{
    if (changedElsewhere()) {
        // Each club kept is read again for the checks.
        for (auto& kept : clubs) {
            JorvDBList<Athlete> read;
            if (!Athlete::getOfClub(db, read, kept.first)) {
                readAgainNextTime();
                return false;
            }
            kept.second->setReadAgain(read);
        }
        pending.clear();
        return true;
    }
    if (pending.isEmpty())
        return true;
    QHash<int, Athlete> read;
    if (!Athlete::getByIds(db, pending.values(), read))
        return false;
    pending.clear();
    // A person of a club not kept is in the club's read when it is made.
    for (const Athlete& person : qAsConst(read)) {
        const auto kept = clubs.find(person.Verein);
        if (kept != clubs.end())
            kept->second->add(person);
    }
    return true;
}

bool StoredPersons::find(const Athlete& person, const Athlete*& found)
{
    found = nullptr;
    if (!update())
        return false;
    const auto kept = clubs.find(person.Verein);
    if (kept != clubs.end()) {
        found = kept->second->find(person);
        return true;
    }
    if (!Athlete::getOfClub(db, checked, person.Verein))
        return false;
    found = findSameOrSimilar(checked, person);
    return true;
}
