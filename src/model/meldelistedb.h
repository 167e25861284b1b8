// The entries database: an address file that also holds the entries of a
// competition (table "starter", one row per score sheet) and the stored
// teams (table "Teams"). Entries are written in two forms, the plain record
// Starter_t and the entry object ACCompetitorData; every insert and update
// through the public write operations first passes a veto hook. Clubs and
// athletes stay while entries or teams name them, and merging two athletes
// renumbers them in the entries.
//
// Hooks and change signals are emitted after the statement returned and
// outside the object's lock, so a receiver may read the database again (or
// ask the user) at once.
//
// It is the base of the score and competition databases; the virtual
// operations below keep their order, the layers above rely on it.
#pragma once

#include "core/jorvdblist.h"
#include "model/accompetitordata.h"
#include "model/acteamdata.h"
#include "model/addressdb.h"
#include "model/starter_t.h"

#include <QHash>
#include <QList>
#include <QString>

class MeldeListeDB : public AddressDB
{
    Q_OBJECT
public:
    MeldeListeDB();
    ~MeldeListeDB() override;

    // Sets up a new file (the address part, then magic 640111 with the
    // tables "starter" and "Teams"), upgrades a file of this kind and locks
    // a file of any other kind with error 8.
    bool init() override;

    // Refused while entries of the club exist.
    bool deleteVerein(int ID) override;
    // Refused while any entry or team names the athlete.
    bool deleteSportler(int ID) override;
    // Merges the two persons, then renumbers the removed one in the entries.
    int joinSportler(int ID1, int ID2) override;
    // The address tables, then the upgrades of "starter" and "Teams".
    bool createTables() override;

    // In this order after the address operations; the layers above
    // override them.
    // Veto hook, then the record's statement.
    virtual bool updateStarter(Starter_t& starter);
    // Veto hook, then updateACCompetitor().
    virtual bool updateStarter(ACCompetitorData& competitor);
    // Stores the entry without hook.
    virtual bool updateACCompetitor(ACCompetitorData& competitor);
    virtual bool deleteStarter(int ID);
    // The start number of an entry; an entries file has none (0).
    virtual int getStartNr(int ID);
    // The start numbers of many entries, each under its ID as getStartNr()
    // gives it; the layer with a start list reads them together.
    virtual void getStartNrs(QHash<int, int>& numbers, const QList<int>& ids);

    // Entries.
    int insertStarter(ACCompetitorData& competitor);
    // The two halves of insertStarter(), for a caller that stores more in
    // the same savepoint: the veto hook (run before the savepoint opens,
    // since its receivers may ask the user), false with the error text
    // when a receiver stopped the write; then the store of the entry it
    // let through.
    bool passesHook(ACCompetitorData& competitor, const char* operation);
    // Whether an error text of this store says that a hook receiver stopped
    // the write (the user answered no): a caller tells the user in its own
    // words, not with the store's text.
    static bool isRefusal(const QString& error);
    int insertPassedStarter(ACCompetitorData& competitor);
    // On success the record becomes the stored row as read back.
    int insertStarter(Starter_t& starter);
    bool renameStarter(int ID, const QString& name);
    // The number of entries; 0 also when they cannot be counted: ask it
    // inside read(), which tells a count the file refused.
    int countStarters();
    // The store statement of a plain record (with the update of its stored
    // team's best result when teamID is set).
    static SqlStatement starterStatement(const Starter_t& starter);

    // Teams.
    int insertTeam(ACTeamData& team);
    bool updateTeam(ACTeamData& team);
    // Refused while entries belong to the team.
    bool deleteTeam(int ID);
    // The team row (ID) an entry named before it took another one (a
    // file's line-up; now: the row it names now, 0 for none) goes once no
    // entry names it and it holds nothing the row named now lacks (its
    // e-mail address and best result: ACTeamData::holdsEmailOf(),
    // holdsBestOf()): a team row is there for its entries, and one left to
    // none would be offered again as the file's team; one that holds more
    // stays, for the user to delete in the teams list. False, with the
    // reason, when the file refused a read or the delete; a team an entry
    // names stays.
    bool dropTeamLeft(int ID, int now);
    bool getTeamById(ACTeamData& team, int ID);
    bool getTeams(JorvDBList<ACTeamData>& list, const ACTeamData* filter);
    bool getTeams(JorvDBList<ACTeamData>& list, int discipline);
    int assignCompetitorsToTeam(ACTeamData& team);

    // Entry queries. Orders: 1 discipline, 2 age class, 3 declared points,
    // 4 best result, 5 ID ascending, 6 ID descending, other: none. Every
    // entry read carries its start number from getStartNrs().
    //
    // Filter fields set: ID alone, else teamID alone, else club (with every
    // start community), name, gender, discipline, age class, declared points
    // and athletes by place.
    //
    // Every entry read names its stored team, and reads back its athletes
    // and best result, only while that team row is there and is the
    // entry's (ACTeamData::isTeamOf()); otherwise the entry names none. The
    // plain records take that from the entry read beside them: a failure of
    // that read fails theirs.
    bool getStarter(PointerList<Starter_t>& list, const Starter_t* filter, int order);
    bool getStarter(PointerList<Starter_t>& list, int combinedID, int order);
    bool getStarterById(Starter_t& starter, int ID);
    bool getTeamStarters(PointerList<Starter_t>& list, int teamID, int order);
    bool getACCompetitors(JorvDBList<ACCompetitorData>& list, const ACCompetitorData* filter, int order);
    bool getACCompetitors(JorvDBList<ACCompetitorData>& list, int combinedID, int order);
    bool getTeamCompetitors(JorvDBList<ACCompetitorData>& list, int teamID, int order);
    bool getACCompetitorById(ACCompetitorData& competitor, int ID);

    // Terminates the texts of a record read within their fields and makes
    // name and place SQL-safe.
    static void sanitizeStarter(Starter_t& starter);
    // Names the entry after its rider, its pair or, for a team, its club
    // (keeping a team number of the old name), in the stored name order, as
    // one read of the file; one the file refuses leaves the name as it was.
    FileRead makeStarterName(Starter_t& starter);

signals:
    // ok starts true; a receiver may change the record or clear ok, which
    // stops the write.
    void starterHook(Starter_t& starter, bool& ok);
    void competitorHook(ACCompetitorData& competitor, bool& ok);
    void signalStarterChanged(int ID);
    void signalStarterRemoved(int ID);
    void signalTeamChanged(int ID);
    void signalTeamRemoved(int ID);

private:
    // makeStarterName() inside its read.
    void nameStarter(Starter_t& starter);
    // Error text "<operation>(): " and the text of the record's error code;
    // a failed statement (code 0) keeps its own reason.
    void setWriteError(const char* operation, int code);
    // The statement of a plain record with the best date (seconds) given.
    static SqlStatement starterStatement(const Starter_t& starter, qint64 bestDate);
    // Runs a plain record's statement with the best date (seconds) given;
    // the new row ID in rowId.
    bool storeStarter(const Starter_t& starter, const char* label, int* rowId, qint64 bestDate);
    // The best date an update of a stored entry through its plain record
    // writes: the record's own, or, when it carries none, the stored one it
    // could not carry (outside its 32 bits), so that none is lost.
    qint64 bestDateKept(const Starter_t& starter);
};
