// The look-ups of an address import's persons among the stored persons of
// their clubs, at the cost of what the file and the database hold.
//
// The import decides as it does over StoredPersons (its reference way): a
// club's stored persons are read when its first person is looked up, kept
// narrowed after it to those its persons still to come find, let go after
// its last one, and past the bound of persons kept every other club is let
// go and read again when its persons come again; each person is looked up
// in its club as it was read last. ClubLookUps keeps that account (which
// club is kept, how many persons it holds, when it is let go) without
// holding the club: when a club is read, what each of its persons to come
// finds there is looked up at once, and each stored person found is kept
// as read (once, however many find it), so that a person found is given
// as the club was read, whatever another program or the import itself
// wrote of it since: nothing is read again at look-up time. A club let go
// and needed again is taken as it was read while nothing of it changed
// since: the import tells what it stored and wrote, an editor that ran
// makes every club be read again, and so does another connection's change
// of the file. What is held is, of each club read, every stored person that
// a person of the file finds there (each once: at most the club's persons)
// and what each person to come finds. GUI thread only.
#pragma once

#include "model/athlete.h"

#include <map>
#include <set>
#include <vector>

class AddressDB;
class StoredPersons;

// The imported record as the store gives it back once stored: what the
// stored records are compared with, so that a record imported before is
// found again whatever its texts hold.
template <typename T>
T storedForm(const T& imported)
{
    T record = imported;
    record.toStoredForm();
    return record;
}

class ClubLookUps
{
public:
    // persons: the import's persons (their clubs mapped), each as it stays
    // until it is looked up; stored: reads the clubs; quiet: no similar
    // person is looked for; similar: a club kept is narrowed to the persons
    // similar to those to come as well; bound: the persons kept past which
    // the other clubs are let go.
    ClubLookUps(AddressDB* db, StoredPersons& stored, const JorvDBList<Athlete>& persons, bool quiet, bool similar,
                int bound);
    ~ClubLookUps();
    ClubLookUps(const ClubLookUps&) = delete;
    ClubLookUps& operator=(const ClubLookUps&) = delete;

    // Takes the club of the person at position (the next one of its club)
    // as kept, read now unless it is; false when it could not be read (the
    // database's lastError tells why).
    bool club(int position);
    // The stored person that the person of that club (as imported, ID 0) is
    // the same as (the first of them), else, unless quiet, the first
    // similar one the user confirms (each asked with answers); null when
    // none. As the club was read; valid until the next club() or done().
    const Athlete* find(const Athlete& person, RecordAnswers* answers);
    // The person was looked up and mapped: its club let go after its last
    // one, else narrowed; past the bound the other clubs let go.
    void done();
    // The import stored the person anew, or wrote the person it found (as
    // found) as now: their clubs are read again when next read.
    void storedNew(const Athlete& person);
    void written(const Athlete& asFound, const Athlete& now);
    // An editor ran, which may have written any person: every club is read
    // again when next read.
    void edited();

private:
    // What a person to come finds: the places of the stored persons among
    // those held as read (-1: none the same).
    struct Answer
    {
        int same = -1;
        std::vector<int> similar;
    };
    struct Club
    {
        // The positions of its persons in the list, and how many were
        // looked up.
        std::vector<int> positions;
        size_t done = 0;
        // As StoredPersons keeps it.
        bool kept = false;
        bool narrowed = false;
        int held = 0;
        // The last read: when (the version of the changes noted, the file's
        // data version, the order of names), how many persons it held, what
        // each person from first on finds in it, and for each person read
        // that one of those after first finds, the last of them (ascending).
        bool read = false;
        int readAt = 0;
        qint64 readData = -1;
        bool readLastNameFirst = false;
        int size = 0;
        size_t first = 0;
        std::vector<Answer> answers;
        std::vector<int> lastFinders;
        // The stored persons that the persons from first on find, each
        // once, as read.
        std::vector<Athlete> heldAsRead;
        // When one of its persons changed last.
        int changedAt = 0;
    };

    bool readClub(int id, Club& club, qint64 data);
    void changedClub(int id);
    void release(Club& club);

    AddressDB* db;
    StoredPersons& stored;
    const JorvDBList<Athlete>& persons;
    const bool quiet;
    const bool similar;
    const int bound;
    // The club of the person looked up.
    int current = 0;
    std::map<int, Club> clubs;
    // The clubs kept, and the persons they hold as StoredPersons::held()
    // counts them.
    std::set<int> keptClubs;
    int heldNow = 0;
    // The writes noted: how many, and when every person may have changed
    // last.
    int version = 0;
    int allChangedAt = 0;
};
