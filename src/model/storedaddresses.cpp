/*
 * Answers whether a club or person is already stored, from records held in memory and brought up
 * to date only when a check needs it. The database's signals merely note an ID; find() calls
 * update() first, which reads the pending IDs again, or everything held when the data version
 * shows a change from another connection. Clubs are loaded as a whole by read(), whereas persons
 * are held per club from club() to release(), and a check in a club not held reads it on the spot.
 * When an update fails, the state is left so that the next check tries again.
 */
#include "storedaddresses.h"

#include "core/jorvprops.h"
#include "model/addressdb.h"

#include <QHash>

#include <algorithm>

// ---------------------------------------------------------------- tables

FollowedTable::FollowedTable(AddressDB* db) : db(db)
{
    // Takes the starting version; otherwise the first check would see it differ from -1 and read
    // everything held again.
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
    // A negative version counts as a change, so an unreadable version costs a new read instead of
    // leaving old records in use.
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
            // changedElsewhere() has already stored the new version; unless it is forgotten, the
            // next check would take the old records for current ones.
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
    // pending is cleared only after success, so a failed read leaves the IDs for the next check.
    if (!Club::getByIds(db, pending.values(), read, false))
        return false;
    pending.clear();
    for (const Club& club : qAsConst(read))
        clubs.add(club);
    return true;
}

bool StoredClubs::find(const Club& club, const Club*& found, RecordAnswers* answers)
{
    found = nullptr;
    if (!update())
        return false;
    found = clubs.find(club, answers);
    return true;
}

// ---------------------------------------------------------------- persons

namespace {

// Orders persons by what a look-up of the same or similar persons answers
// by (SimilarPersons::answeredAlike()): persons equal in it are answered
// alike.
bool lookedForOrder(const Athlete& a, const Athlete& b)
{
    // narrow() sorts with this order and Kept::answers() searches with it, so both must use the
    // same one. A later field counts only when the earlier ones are equal.
    if (a.ID != b.ID)
        return a.ID < b.ID;
    if (a.Verein != b.Verein)
        return a.Verein < b.Verein;
    if (a.birthDate != b.birthDate)
        return a.birthDate < b.birthDate;
    if (a.Vorname != b.Vorname)
        return a.Vorname < b.Vorname;
    return a.Nachname < b.Nachname;
}

} // namespace

bool StoredPersons::Kept::answers(const Athlete& person) const
{
    if (!narrowed)
        return true;
    // A check looks for similar persons too, in the name order of now.
    if (!similar || lastNameFirst != ::lastNameFirst)
        return false;
    // lower_bound() finds the first entry not ordered before the person; it is a match only if the
    // person is not ordered before it either.
    const auto at = std::lower_bound(lookedFor.begin(), lookedFor.end(), person, lookedForOrder);
    return at != lookedFor.end() && !lookedForOrder(person, *at);
}

StoredPersons::StoredPersons(AddressDB* db) : FollowedTable(db)
{
    connect(db, &AddressDB::signalSportlerChanged, this, &StoredPersons::changed);
    connect(db, &AddressDB::signalSportlerRemoved, this, &StoredPersons::removed);
}

StoredPersons::~StoredPersons() = default;

bool StoredPersons::read(int id, JorvDBList<Athlete>& persons)
{
    // The odd rows are read again only when another connection changed the
    // file since: this one stores no odd club value, and every row is read
    // by its ID as stored now.
    const qint64 version = db->dataVersion();
    if (version < 0 || version != oddVersion) {
        // Reset before the read, so that after a failure the odd rows count as not read and the
        // next call tries again.
        oddVersion = -1;
        if (!odd.read(db)) {
            persons.clear();
            return false;
        }
        oddVersion = version;
    }
    return Athlete::getOfClub(db, persons, id, odd);
}

StoredPersons::Persons* StoredPersons::club(int id)
{
    const auto found = clubs.find(id);
    if (found != clubs.end())
        return found->second.persons.get();
    JorvDBList<Athlete> persons;
    if (!read(id, persons))
        return nullptr;
    // What the read holds is as stored now.
    for (const Athlete& person : qAsConst(persons))
        pending.remove(person.ID);
    // The entry is made only after the read succeeded, so a kept club has its persons; the other
    // methods use that pointer unchecked.
    Kept& kept = clubs[id];
    kept.persons = std::make_unique<Persons>(changes);
    kept.persons->setRead(persons);
    // heldRead is the sum over the clubs kept: a step that changes a club's lists takes the old
    // count off first and adds the new one after.
    heldRead += kept.persons->heldRead();
    return kept.persons.get();
}

void StoredPersons::release(int id)
{
    const auto kept = clubs.find(id);
    if (kept == clubs.end())
        return;
    heldRead -= kept->second.persons->heldRead();
    // This destroys the lists that club() handed out, so a pointer to them must not be used
    // afterwards.
    clubs.erase(kept);
}

void StoredPersons::releaseAllBut(int id)
{
    for (auto kept = clubs.begin(); kept != clubs.end();) {
        if (kept->first == id) {
            ++kept;
        } else {
            heldRead -= kept->second.persons->heldRead();
            kept = clubs.erase(kept);
        }
    }
}

bool StoredPersons::narrowed(int id) const
{
    const auto kept = clubs.find(id);
    return kept != clubs.end() && kept->second.narrowed;
}

void StoredPersons::narrow(int id, const JorvDBList<Athlete>& lookedFor, bool similar)
{
    const auto found = clubs.find(id);
    // A second call changes nothing, even with other persons to look for; the club must be
    // released and read whole again for that.
    if (found == clubs.end() || found->second.narrowed)
        return;
    Kept& kept = found->second;
    kept.narrowed = true;
    kept.similar = similar;
    kept.lastNameFirst = ::lastNameFirst;
    kept.lookedFor = lookedFor;
    std::sort(kept.lookedFor.begin(), kept.lookedFor.end(), lookedForOrder);
    narrowKept(kept);
}

void StoredPersons::narrowKept(Kept& kept)
{
    heldRead -= kept.persons->heldRead();
    kept.persons->narrowRead(
        [&kept](const JorvDBList<Athlete>& records, SameRecords<Athlete>& same, SimilarPersons& similar) {
            // One mark per record keeps a record found by several persons from being returned
            // twice, and the last loop returns the positions ascending: finds 3, 1 and 3 give 1,
            // 3.
            std::vector<bool> found(size_t(records.size()), false);
            for (const Athlete& person : qAsConst(kept.lookedFor)) {
                for (const int position : same.positionsOfSame(person))
                    found[size_t(position)] = true;
                if (kept.similar) {
                    for (const int position : similar.similarPositions(person))
                        found[size_t(position)] = true;
                }
            }
            std::vector<int> positions;
            for (int position = 0; position < records.size(); ++position) {
                if (found[size_t(position)])
                    positions.push_back(position);
            }
            return positions;
        });
    heldRead += kept.persons->heldRead();
}

bool StoredPersons::update()
{
    if (changedElsewhere()) {
        // Each club kept is read again for the checks (a narrowed one
        // narrowed again).
        for (auto& kept : clubs) {
            JorvDBList<Athlete> persons;
            if (!read(kept.first, persons)) {
                // Clubs earlier in the loop may be up to date already; forgetting the version
                // makes the next check read all of them again.
                readAgainNextTime();
                return false;
            }
            heldRead -= kept.second.persons->heldRead();
            kept.second.persons->setReadAgain(persons);
            heldRead += kept.second.persons->heldRead();
            if (kept.second.narrowed)
                narrowKept(kept.second);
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
        // The club stored now decides: a person who moved from club 4 to club 7 goes into the
        // lists of 7, if that club is kept.
        const auto kept = clubs.find(person.Verein);
        if (kept != clubs.end())
            kept->second.persons->add(person);
    }
    return true;
}

bool StoredPersons::find(const Athlete& person, const Athlete*& found, RecordAnswers* answers)
{
    found = nullptr;
    if (!update())
        return false;
    const auto kept = clubs.find(person.Verein);
    if (kept != clubs.end() && kept->second.answers(person)) {
        found = kept->second.persons->find(person, answers);
        return true;
    }
    // The persons are read into a member because found may point into the list and must stay valid
    // after this call.
    if (!read(person.Verein, checked))
        return false;
    found = findSameOrSimilar(checked, person, answers);
    return true;
}
