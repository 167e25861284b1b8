// An entries import: the source's rules year is checked against the rules in
// use before anything is stored (a source refused for it stores nothing and
// tells why in its error text; the question about other rules decides only
// the score sheets: No stores the clubs and persons alone); then the address
// part runs, the importer's entries are linked to the stored clubs, persons
// and teams (stored teams the file would not give end the import before
// any entry is stored, saying why; a stored team taken for the file's team,
// the same or a similar one the user confirmed, whose athletes are not
// exactly the file's line-up gives a new team of that line-up under its
// name, so that the entry reads back with the file's athletes and the
// stored team and its entries stay as they were), and every entry is named, checked
// against the rules, compared with the stored score sheets (stored sheets
// the file would not give stop the import at that entry, saying why: none
// is taken for no duplicate) and stored through the entries database (and
// its veto hook). A stored sheet of the entry's riders and exercises that
// the comparison finds is the entry (one of the entry's name, or one under
// a name the program gave its athletes, now or before, without a
// question): no second sheet is stored, and when
// it reads back with another line-up than the file gives (riders in
// another order, other substitutes), it is given the file's line-up
// (takeLineUp(); with the club of a start community where the line-up
// makes it one, or ends one, and the import's name unless the operator
// named the sheet), counted as changed and named with its change in the
// summary; an import told the one sheet that may change (lineUpFor) leaves
// every other such sheet as it is stored and counts it identical. However
// an entry is stored, quietly or by its editor, it is stored one way
// (storeEntry()): in its savepoint the persons its
// athletes were mapped to are checked to be still there, still the persons
// meant (another program may have deleted them, given their IDs to others,
// or deleted their clubs; what the import itself changed of them is known),
// and an entry refused for it is named with what changed; the stored team
// it names is read there as well (one gone meanwhile is handled as the
// look-up handles a team it finds none for). The summary of the import is
// shown at the end unless the import is quiet or the reader wants none; it
// names every entry that was not stored, with why. Every question of the
// import names the sheets and teams it asks about (a team without a name by
// its athletes) and says what Yes and No do.
//
// Each club, person and entry is stored in a savepoint of its own inside the
// import's write transaction, committed every few hundred records and before
// every question and editor (their event loops let other parts of the
// program write to the same database); what was committed stays stored when
// a later step refuses. A new team is stored together with the entry that
// needs it, in the entry's savepoint, after that entry's checks: an entry
// that is refused, or whose commit the file refuses, leaves no team behind,
// and a team that cannot be stored refuses its entry. The summary counts
// the entries and teams of the commits that succeeded, and names every
// other entry. GUI thread only.
#pragma once

#include "core/jorvdb.h"
#include "import/addressimportengine.h"
#include "import/storedentryindex.h"
#include "model/accompetitordata.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>

class ACCompetitorSheet;
class Athlete;
class AthleteSnapshot;
class MeldeImporter;
class MeldeListeDB;
class ReglementDB;

class MeldeImportEngine : public AddressImportEngine
{
    Q_OBJECT

public:
    MeldeImportEngine();
    ~MeldeImportEngine() override;

    // The whole import. keepName keeps the names the source gives its
    // entries; askStartNumbers asks for missing or invalid start numbers and
    // switches the duplicate check off; quiet is handed to the address part
    // and suppresses the closing summary. True once the rules year was
    // accepted, whatever happened to single entries.
    bool importMeldung(MeldeImporter* importer, MeldeListeDB* db, ReglementDB* reglement, bool keepName,
                       bool askStartNumbers, bool quiet);
    // Every entry of the engine's list into the debug log.
    void dumpSheets() const;
    // Whether a stored entry, as the entry read gives it, is under a name
    // the program gave the athletes it reads back with, now or before
    // (ACTeam::isNamedByRule()): such a name follows the file's entry where
    // the sheet takes it, an operator's name stays. Reads its athletes:
    // inside a read.
    static bool namedByRule(MeldeListeDB* db, const ACCompetitorData& stored);

    // IDs of the entries stored by the last import.
    QList<int> importedIds;
    // IDs of the stored sheets the last import gave the file's line-up, and
    // each of them, "name: change", as the summary's details list them;
    // the words of each change (same positions) as rich text, each name
    // set apart.
    QList<int> changedIds;
    QStringList lineUpsTaken;
    QStringList lineUpWords;
    // IDs of the stored sheets the last import found to be the file's
    // entries as they are stored (counted identical).
    QList<int> sameIds;
    // The one stored sheet an import may give the file's line-up (the late
    // change of that sheet); 0: any. Another stored sheet the file gives
    // with another line-up is left as stored, nothing written for it (no
    // sheet, no team), and counted identical.
    int lineUpFor = 0;
    // Each entry of the last import that was not stored (nor found as the
    // same as a stored one), with why: "name: reason", as the summary's
    // details list them. The summary names the first shownNotStored of
    // them, with their reasons; an entry stored in records whose commit
    // the file refused is one of them, and stays new (ID 0) in starter.
    QStringList notStored;
    JorvDBList<ACCompetitorData> starter;

public slots:
    // Base: tells the user why the sheet's entry failed its checks.
    virtual void invalidSheet(ACCompetitorSheet* sheet);
    // Stores the sheet's entry in an interactive import; base: nothing.
    virtual void editSheet(ACCompetitorSheet* sheet);

protected:
    // Why an import of a source that names no entry fails: no entry found,
    // and what the reader could not read.
    static QString noEntriesText(const MeldeImporter* importer);
    // Copies the importer's entries, links them to the database IDs of the
    // engine's clubs and persons and to the stored teams, and plans what
    // becomes of each entry's team when the entry is stored. False, with
    // why in the error text, when the stored teams could not be read (the
    // file refused it): no entry is linked to them then.
    bool importTeams(MeldeImporter* importer, MeldeListeDB* db);
    // Appends the summary block of the teams stored and found.
    void reportTeams();
    // What the rules of year allow with the rules database given: Refused
    // (before 2008, the reason as the error text), Same (the year of the
    // rules in use), or the user's answer to the question about other
    // rules: Yes (every entry is to open its editor) or No (no score sheet
    // is imported; the reason as the error text).
    enum class RulesAnswer { Refused, Same, Yes, No };
    RulesAnswer checkReglement(ReglementDB* reglement, int year);
    // The name a question shows for the team: its own, else (neither the
    // file nor the store gave it one) its athletes' as stored, regulars
    // first, joined by commas: read, or of persons read before.
    static QString teamShownName(MeldeListeDB* db, const ACTeamData& team);
    static QString teamShownName(const ACTeamData& team, const QHash<int, Athlete>& persons);
    // The athletes of the IDs (empty places left out) as rich text, joined
    // by commas, each name set apart ("Nummer n" for one not among persons,
    // "keine" for none); with marking, those it does not list in bold.
    static QString athleteNames(const QList<int>& ids, const QHash<int, Athlete>& persons,
                                const QList<int>* marking = nullptr);
    // Whether the file's team, found as no stored team, is stored as a team
    // of its own: it has substitutes or an e-mail address, which only a
    // team row keeps; otherwise its entry names its riders alone.
    static bool storedAsTeam(const ACTeamData& team) { return !team.Email.isEmpty() || !team.substitutes.isEmpty(); }
    // The question whether the file's team (team) is the similar stored one,
    // as the look-up asks it: both named (teamShownName()), each one's riders
    // and substitutes listed (read as one state of the file; if it would not
    // give them, the question says so) with those the other does not list
    // alike marked, and what each answer stores as the look-up goes on. Yes:
    // the file's line-up under the stored team's name (the stored team
    // itself where it holds those athletes, or where the file's entry is its
    // only sheet), the stored team's other sheets keeping theirs. No: a team
    // of its own under the file's name (storedAsTeam(); a second one where
    // the names read the same), the stored team unchanged; where its only
    // sheet takes the file's entry, the stored team goes, or stays without
    // a sheet where it holds an e-mail address or best result the file's
    // team as then stored lacks (MeldeListeDB::dropTeamLeft()), as the
    // question says.
    static QString similarTeamQuestion(MeldeListeDB* db, const ACTeamData& team, const ACTeamData& stored);
    // Names the entry after its team and, with askStartNumbers, asks for a
    // start number out of range; false when the user cancelled.
    bool prepareSheet(ACCompetitorSheet& sheet, bool keepName, bool askStartNumbers);
    // The ID of the stored entry that the sheet's entry duplicates; 0 to
    // import it; -1, with why in unread, when the stored entries could not
    // be read (the file refused it): no duplicate is known then. teamId is
    // the stored team the entry is of (its own, or the one whose new
    // line-up it brings), whose entries it is compared with last. When the
    // duplicate is a stored entry of the same riders and exercises (of the
    // entry's name, of a name the program gave the athletes it reads back
    // with (namedByRule(), not asked), or of another the user did not import
    // it beside), same
    // is that entry as the stored entries give it, with its line-up;
    // otherwise its ID is 0.
    int findDuplicate(ACCompetitorSheet& sheet, int teamId, QString& unread, StoredEntryIndex::Match& same);

    // What storing an entry does with its team (same positions as the
    // engine's entries): store a new team, or bring a stored team's best
    // result up to date; team is that team as it is to be written. found:
    // the stored team the look-up matched the entry to, as it read it (ID
    // 0: none); identical: it is taken as it is (counted so). meant: the
    // stored team the file's team was taken for (the same athletes, or a
    // similar team the user confirmed) that holds another line-up than the
    // file gives: the entry would read that team's athletes back, so a new
    // team of the file's line-up is stored under its name (counted new),
    // and the stored team stays as its entries read it.
    struct TeamPlan
    {
        bool storeNew = false;
        bool update = false;
        bool identical = false;
        ACTeamData team;
        ACTeamData found;
        int meant = 0;

        // The stored team the entry is of, as findDuplicate() takes it: its
        // own, else the meant one whose new line-up it brings.
        int teamOf(const ACCompetitorData& entry) const { return entry.team.ID > 0 ? entry.team.ID : meant; }
    };
    // What storing an entry did with its team: stored it anew, brought it
    // up to date, or found the stored team it names gone.
    struct TeamWritten
    {
        bool added = false;
        bool updated = false;
        bool gone = false;
    };
    // Stores the entry at position index of the engine's as every way of
    // the import stores one: the veto hook, then in one savepoint the check
    // of its athletes (athletesGone()), its team (entryTeam()), and the
    // entry, inserted or (with an ID) updated. False, with the message for
    // the user in refusal, when anything was refused; the entry becomes the
    // one stored, and written (when given) tells what became of its team.
    // The entry and its team count as stored once the commit that carries
    // them succeeded.
    //
    // replacing: the stored entry of that ID as it was read, which entry
    // (its update) replaces: in the savepoint it is read again, and the
    // entry is refused when that entry reads back otherwise now (another
    // program or window changed it); the team row it named goes where no
    // entry names it then. The commit that carries it counts the
    // entry as changed, not stored anew.
    bool storeEntry(MeldeListeDB* db, ACCompetitorData& entry, int index, TeamPlan* plan, QString& refusal,
                    TeamWritten* written = nullptr, const ACCompetitorData* replacing = nullptr);
    // Counts what storing an entry of that plan did with its team.
    void countTeam(const TeamPlan& plan, const TeamWritten& written);
    // While an entry's editor runs: how the editor stores that entry
    // (storeEntry()); empty otherwise.
    using EntryStore = std::function<bool(ACCompetitorData& entry, QString& refusal)>;
    EntryStore editedEntryStore;
    // What the saves of an entry's editor did: the plan of its team still
    // to be carried out (a new team, a stored team's best result, once; then
    // the team its entry names, checked as a stored one), and why its last
    // save was refused (empty once one succeeded).
    struct EditedEntry
    {
        TeamPlan plan;
        QString refused;
    };
    // How an editor stores the entry at position index: what was stored
    // before is committed, then storeEntry() with the plan of edited, and
    // the entry committed on its own. The editor is told what reached the
    // file: a commit the file refuses undoes the entry alone and refuses
    // the save, saying why, and the user may save again.
    EntryStore entryStore(MeldeListeDB* db, int index, EditedEntry& edited);
    QList<TeamPlan> teamPlans;
    // Per entry (same positions as the engine's entries): the positions in
    // sportler of the persons its athletes were mapped from.
    QList<QList<int>> athletesMapped;
    // The names of the clubs of the import, by their database IDs.
    QHash<int, QString> clubNames;
    // The stored entries for the duplicate check while the entries are
    // imported; null otherwise.
    StoredEntryIndex* entryIndex = nullptr;

private:
    // An interactive import: the entry's editor stores it with its team as
    // the plan says, through editedEntryStore; refusal: why it was not
    // stored, as rich text (why its last save was refused, when one was).
    void editEntry(ACCompetitorSheet& sheet, int index, TeamPlan& plan, QString& refusal);
    // The stored entries that match the filter, as the entries database
    // gives them: from the index while the import keeps one. What came of
    // the read: entries the file would not give are no entry matching.
    FileRead storedMatches(MeldeListeDB* db, const ACCompetitorData& filter, QList<StoredEntryIndex::Match>& out);
    // Writes the plan's team; the entry takes the new team's ID.
    bool writeTeam(MeldeListeDB* db, ACCompetitorData& entry, TeamPlan& plan, QString& refusal);
    // Whether this import may change the stored sheet of that ID (the one
    // it is told of, lineUpFor, or any).
    bool mayChange(int id) const { return lineUpFor == 0 || lineUpFor == id; }
    // What came of giving a stored sheet the file's line-up.
    enum class LineUpTaken { Same, Changed, Unread, Refused };
    // The stored sheet of that ID, the duplicate of the sheet's entry (at
    // position index), given the entry's line-up as the entry would be
    // stored with it (its team as the plan has it: a stored team of that
    // line-up, a new team row, or none), in one savepoint, through the veto
    // hook; nothing else of it changes but the club the entry's checks
    // found (where the line-up makes the team a start community or one
    // club's team) and, where the program named the stored sheet
    // (namedByRule()), the name the import gave the entry; a name the
    // operator gave stays. The team it read back with before is left as
    // every other sheet of it reads it: only a team that is the one the
    // line-up was taken for and that no other sheet names takes the line-up
    // itself, keeping its number; one the sheet leaves to no sheet goes
    // unless it holds an e-mail address or best result the sheet's team
    // now lacks (MeldeListeDB::dropTeamLeft()). Same when it reads back
    // with that line-up already and needs no new name (nothing stored): a
    // sheet of that line-up under a name the program gave its athletes
    // before is renamed when the import names the entry by the program's
    // rule too; Unread, with why, when the file would not give it; Refused,
    // with why as rich text, when the store was refused (nothing of it
    // stored). The words of the change are kept for the summary.
    LineUpTaken takeLineUp(MeldeListeDB* db, const ACCompetitorData& entry, int storedId, int index,
                           TeamPlan& plan, QString& why);
    // The entry's team as its savepoint stores it: the plan's new team is
    // written (unless the entry names a stored team, one its editor chose);
    // a stored team the entry names is read from the file first.
    // Gone (another program deleted it, or gave its number to another team:
    // the team the plan found holds other athletes now), it is handled as
    // the look-up handles a team it finds none for: stored anew from the
    // entry's team when that holds an e-mail address or substitutes, else
    // the entry names no stored team. There, it is brought up to date when
    // the plan says so. False, with why in refusal, when a step failed.
    // With replacing (storeEntry()): the team the plan stores anew for the
    // line-up is, instead, the replaced entry's own team taking it, when
    // that is the team the line-up was taken for, still holds the athletes
    // the entry read back with it, and no other entry names it (as the
    // index of the stored entries tells, brought up to date, while the
    // import keeps one).
    bool entryTeam(MeldeListeDB* db, ACCompetitorData& entry, TeamPlan* plan, QString& refusal,
                   TeamWritten& written, const ACCompetitorData* replacing);
    // Why entry, the entry at position index, cannot be stored with its
    // athletes, as rich text: for each of them mapped from the source (not
    // one an editor put in its place), that its person is gone, that its ID
    // holds another person now (MappedPersons::stillMeant(): a club changed
    // or a change the import made itself is none), that it belongs to no
    // club or its club is gone; or why they could not be read. Empty when
    // all are there. They are read from the file, or taken from the
    // snapshot where it holds them with their clubs.
    QString athletesGone(AddressDB* db, int index, const ACCompetitorData& entry,
                         const AthleteSnapshot* snapshot) const;
    // The summary box, unless the import is quiet or the reader wants none.
    void showSummary(const MeldeImporter* importer, bool quiet);
    // The lines of a failed check as rich text.
    static QString checkLines(const QString& lines);
    // Appends to the summary the entries not stored (a reason given), named,
    // and fills notStored.
    void reportNotStored(const QVector<QString>& names, const QVector<QString>& reasons);
    // Appends to the summary the stored sheets given the file's line-up by
    // the commits that succeeded, each with its change, and fills
    // changedIds and lineUpsTaken.
    void reportLineUpsTaken();
    // The whole import inside its transaction.
    bool importRun(MeldeImporter* importer, MeldeListeDB* db, ReglementDB* reglement, bool keepName,
                   bool askStartNumbers, bool quiet);

    // What the file holds of each entry (same positions as the engine's
    // entries) while they are imported, as the commits that succeeded tell
    // it: the IDs of the entry stored, and what storing it did with its
    // team.
    // changed: the stored sheet given the file's line-up (0: none).
    struct EntryInFile
    {
        QList<int> ids;
        int changed = 0;
        TeamWritten team;
    };
    QVector<EntryInFile> inFile;
    // Per entry: the name of the stored sheet given its line-up and the
    // words of the change (rich text), once its savepoint stored it.
    QVector<QPair<QString, QString>> lineUpChanges;
    int teamsAdded = 0;
    int teamsUpdated = 0;
    int teamsIdentical = 0;
};
