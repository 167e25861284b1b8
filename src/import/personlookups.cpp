/*
 * Finds, for each person of an import in turn, the stored person of its club that it matches, out
 * of answers worked out for all its persons to come when the club was read. The caller goes
 * through club(), find() and done() for each person: club() sets current, on which the other two
 * rely, and done() moves on to the next answer. Whether an earlier read may serve again is told by
 * version, the clubs' changedAt and allChangedAt. The counts of persons held steer only when clubs
 * are let go; the answers outlast that.
 */
#include "personlookups.h"

#include "core/jorvprops.h"
#include "model/addressdb.h"
#include "model/samerecords.h"
#include "model/storedaddresses.h"

#include <algorithm>

ClubLookUps::ClubLookUps(AddressDB* db, StoredPersons& stored, const JorvDBList<Athlete>& persons, bool quiet,
                         bool similar, int bound)
    : db(db), stored(stored), persons(persons), quiet(quiet), similar(similar), bound(bound)
{
    for (int i = 0; i < persons.size(); ++i)
        clubs[persons.at(i).Verein].positions.push_back(i);
}

ClubLookUps::~ClubLookUps() = default;

void ClubLookUps::changedClub(int id)
{
    // Looked up with find(), as operator[] would add an empty entry for a club that has no persons
    // to come.
    const auto club = clubs.find(id);
    if (club != clubs.end())
        club->second.changedAt = version;
}

void ClubLookUps::storedNew(const Athlete& person)
{
    // Raised before the club is marked, so that the mark lies past each earlier read: a club read
    // at version 3 and changed at 4 fails the test in club(), and its next read, at 4, passes.
    ++version;
    changedClub(person.Verein);
}

void ClubLookUps::written(const Athlete& asFound, const Athlete& now)
{
    ++version;
    // A person moved to another club changes both: the one it left and the one it joined.
    changedClub(asFound.Verein);
    changedClub(now.Verein);
}

void ClubLookUps::edited()
{
    allChangedAt = ++version;
}

bool ClubLookUps::readClub(int id, Club& club, qint64 data)
{
    JorvDBList<Athlete> list;
    if (!stored.readClub(id, list))
        return false;
    club.read = true;
    club.readAt = version;
    club.readData = data;
    club.readLastNameFirst = lastNameFirst;
    club.size = list.size();
    // Answers start at the next person to look up: a club of five read again after two gets first
    // = 2 and three answers, and find() takes the third person's at 2 - 2 = 0.
    club.first = club.done;
    club.answers.clear();
    club.lastFinders.clear();
    club.heldAsRead.clear();
    // Each person read that a person to come finds is held as read, once.
    std::vector<int> heldAt(size_t(list.size()), -1);
    // Gives an index and not a pointer, since heldAsRead may move its persons as it grows.
    const auto foundAt = [&](int position) {
        if (heldAt[size_t(position)] < 0) {
            heldAt[size_t(position)] = int(club.heldAsRead.size());
            club.heldAsRead.push_back(list.at(position));
        }
        return heldAt[size_t(position)];
    };
    SameRecords<Athlete> same(list);
    SimilarPersons similarIndex(list);
    // The last person to come (after the one looked up now) that finds
    // each person read.
    std::vector<int> last(size_t(list.size()), -1);
    club.answers.reserve(club.positions.size() - club.done);
    for (size_t j = club.done; j < club.positions.size(); ++j) {
        Athlete person = persons.at(club.positions[j]);
        person.ID = 0;
        const Athlete asStored = storedForm(person);
        Answer answer;
        for (const int position : same.positionsOfSame(asStored)) {
            // The person's own ID (0) is skipped.
            if (list.at(position).ID != 0) {
                answer.same = foundAt(position);
                break;
            }
        }
        // Only collected here; the user is asked in find(), when the person's turn comes.
        if (answer.same < 0 && !quiet) {
            for (const int position : similarIndex.similarPositions(person))
                answer.similar.push_back(foundAt(position));
        }
        club.answers.push_back(std::move(answer));
        if (j == club.done)
            continue;
        // A stored person that either form finds counts as still needed. The cast gives both
        // pointers the one type the list needs.
        for (const Athlete* form : {static_cast<const Athlete*>(&person), &asStored}) {
            for (const int position : same.positionsOfSame(*form))
                last[size_t(position)] = int(j);
            if (similar) {
                for (const int position : similarIndex.similarPositions(*form))
                    last[size_t(position)] = int(j);
            }
        }
    }
    // One entry for each stored person still needed, so last = {-1, 4, 2, 4} becomes {2, 4, 4}:
    // three persons, two of them needed up to person 4.
    for (const int j : last) {
        if (j >= 0)
            club.lastFinders.push_back(j);
    }
    std::sort(club.lastFinders.begin(), club.lastFinders.end());
    return true;
}

bool ClubLookUps::club(int position)
{
    current = persons.at(position).Verein;
    Club& club = clubs[current];
    if (club.kept)
        return true;
    // Taken before the read, as StoredPersons takes it.
    const qint64 data = db->dataVersion();
    const bool asBefore = club.read && club.changedAt <= club.readAt && allChangedAt <= club.readAt
                          && club.readLastNameFirst == lastNameFirst && data >= 0 && data == club.readData;
    if (!asBefore && !readClub(current, club, data))
        return false;
    club.kept = true;
    club.narrowed = false;
    club.held = club.size;
    heldNow += club.size;
    keptClubs.insert(current);
    return true;
}

const Athlete* ClubLookUps::find(const Athlete& person, RecordAnswers* answers)
{
    const Club& club = clubs[current];
    const Answer& answer = club.answers.at(club.done - club.first);
    if (answer.same >= 0)
        return &club.heldAsRead.at(size_t(answer.same));
    for (const int similarOne : answer.similar) {
        const Athlete& listed = club.heldAsRead.at(size_t(similarOne));
        if (JorvDBList<Athlete>::askIfSame(person, listed, answers))
            return &listed;
    }
    return nullptr;
}

void ClubLookUps::release(Club& club)
{
    heldNow -= club.held;
    club.held = 0;
    club.kept = false;
}

void ClubLookUps::done()
{
    const auto at = clubs.find(current);
    Club& club = at->second;
    if (++club.done == club.positions.size()) {
        // Its persons are all looked up: nothing of it is needed again.
        release(club);
        keptClubs.erase(current);
        clubs.erase(at);
        return;
    }
    if (!club.narrowed && club.held > 0) {
        club.narrowed = true;
        // done already counts the person just looked up, so those last needed by it or before drop
        // out: with {2, 4, 4} and done = 3, two stay held. A read used again after a release is
        // narrowed rightly by this too.
        const auto from = std::lower_bound(club.lastFinders.begin(), club.lastFinders.end(), int(club.done));
        const int narrowed = int(club.lastFinders.end() - from);
        heldNow += narrowed - club.held;
        club.held = narrowed;
    }
    // The current club stays even when it alone exceeds the bound, as its next person may follow
    // at once.
    if (heldNow > bound) {
        for (auto kept = keptClubs.begin(); kept != keptClubs.end();) {
            if (*kept == current) {
                ++kept;
            } else {
                release(clubs[*kept]);
                kept = keptClubs.erase(kept);
            }
        }
    }
}
