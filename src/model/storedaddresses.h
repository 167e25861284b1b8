// The stored clubs and persons of an address database as an import looks
// its records up among them, and as the editors that the import opens check
// theirs against them.
//
// The clubs are read once, the persons club by club when a person of the
// club is first looked up (and let go when the import tells that it needs
// the club no more, or narrowed to the persons that the import's persons
// still to come find). The rows whose club value is odd (OddClubRows) are
// read once, and again only when another connection changed the file. Then the database's change signals are followed: a
// record changed or removed since it was read is left out of the editors'
// checks, and one stored since is read again by its ID when a check needs
// it; every record is read again for the checks when another connection
// changed the file. The import looks up what the table held when it read it (list(),
// same(), similar()); an editor's check (find()) finds what the same check
// over the table read anew finds, after the same questions (none told or
// asked again that the record's answers hold), at the cost of what the
// record touches. GUI thread only.
#pragma once

#include "model/athlete.h"
#include "model/club.h"
#include "model/followedrecords.h"

#include <QObject>
#include <QSet>

#include <map>
#include <memory>
#include <vector>

class AddressDB;

// What the duplicate check of a club or person editor looks for: the stored
// record that is the same (after the warning that it exists), else the
// first similar one the user confirms: JorvDBList::findSame() with warning,
// then findSimilar() with questions, over the stored clubs, or the stored
// persons of the person's club, in the order of their IDs.
template <typename T>
class StoredSearch
{
public:
    virtual ~StoredSearch() = default;
    // False when the stored records cannot be read (the database's
    // lastError tells why). found: null when none is the same or confirmed,
    // else the record, valid until the next check or the next change of
    // the database. answers (when given): what was told and answered of
    // the record before, which is not told or asked again, and what this
    // check tells and is answered.
    virtual bool find(const T& record, const T*& found, RecordAnswers* answers = nullptr) = 0;
};

// The check of StoredSearch over the records of a list read for it.
template <typename T>
const T* findSameOrSimilar(const JorvDBList<T>& stored, const T& record, RecordAnswers* answers = nullptr)
{
    const T* found = stored.findSame(record, true, answers);
    return found ? found : stored.findSimilar(record, true, answers);
}

// What the stored clubs and persons follow of their table: the changes the
// database reports (noted for the records read) and the IDs stored anew
// since the last check, and whether another connection changed the file.
class FollowedTable : public QObject
{
    Q_OBJECT

protected:
    explicit FollowedTable(AddressDB* db);
    ~FollowedTable() override;

    void changed(int id);
    void removed(int id);
    // Takes the file's data version as it is now: true when another
    // connection changed the file since it was taken last (or when the
    // version cannot be read).
    bool changedElsewhere();
    // The records are read again at the next check (a read again failed).
    void readAgainNextTime() { dataVersion = -1; }

    AddressDB* db;
    RecordChanges changes;
    // Stored anew since the last check.
    QSet<int> pending;

private:
    qint64 dataVersion = -1;
};

class StoredClubs : public FollowedTable, public StoredSearch<Club>
{
    Q_OBJECT

public:
    explicit StoredClubs(AddressDB* db);
    ~StoredClubs() override;

    // Reads every club (without logo); false when the read failed.
    bool read();
    const JorvDBList<Club>& list() const { return clubs.read(); }
    SameRecords<Club>& same() { return clubs.readSame(); }
    SimilarClubs& similar() { return clubs.readSimilar(); }

    bool find(const Club& club, const Club*& found, RecordAnswers* answers = nullptr) override;

private:
    // Reads the clubs changed since the last check; false when the read
    // failed.
    bool update();

    FollowedRecords<Club, SimilarClubs> clubs{changes};
};

class StoredPersons : public FollowedTable, public StoredSearch<Athlete>
{
    Q_OBJECT

public:
    using Persons = FollowedRecords<Athlete, SimilarPersons>;

    explicit StoredPersons(AddressDB* db);
    ~StoredPersons() override;

    // The persons of the club, read now when they are not kept yet, then
    // kept until release(); null when the read failed.
    Persons* club(int id);
    void release(int id);
    // Lets every club kept go but the one of the ID.
    void releaseAllBut(int id);
    // Whether the club is kept narrowed.
    bool narrowed(int id) const;
    // Keeps of the club's persons read only those that the persons looked
    // for find: the same as one of them, and with similar also those
    // similar to one (as the club's lists look them up). The persons looked
    // for (as they are looked up, ID and all) are the only ones looked up
    // in the club from then on: an editor's check of another person reads
    // the club for itself.
    void narrow(int id, const JorvDBList<Athlete>& lookedFor, bool similar);
    // The persons the lists read of the clubs kept hold now (not those
    // stored since).
    int held() const { return heldRead; }
    // Reads the persons of the club as stored now (the rows of odd club
    // values read again only when another connection changed the file),
    // keeping none; false when the read failed.
    bool readClub(int id, JorvDBList<Athlete>& persons) { return read(id, persons); }
    // The persons of a club that is not kept are read for the check alone.
    bool find(const Athlete& person, const Athlete*& found, RecordAnswers* answers = nullptr) override;

private:
    // A club's persons kept, whole or narrowed to what the persons looked
    // for find.
    struct Kept
    {
        std::unique_ptr<Persons> persons;
        bool narrowed = false;
        bool similar = false;
        // The persons looked for, ordered by what a look-up answers by
        // (lookedForOrder()), and the name order then.
        JorvDBList<Athlete> lookedFor;
        bool lastNameFirst = false;
        // Whether the person is answered from the lists kept.
        bool answers(const Athlete& person) const;
    };

    // Reads the persons of the club as stored now; false when the read
    // failed.
    bool read(int id, JorvDBList<Athlete>& persons);
    // Narrows the club's lists read to what its persons looked for find.
    void narrowKept(Kept& kept);
    // Reads the persons changed since the last check into the clubs kept;
    // false when the read failed.
    bool update();

    std::map<int, Kept> clubs;
    int heldRead = 0;
    // The rows whose club value is odd, and the file's data version when
    // they were read (-1: not read).
    OddClubRows odd;
    qint64 oddVersion = -1;
    // The persons of a club not kept, read for the last check.
    JorvDBList<Athlete> checked;
};
