// A stored team: one row of table "Teams" of the entries database, with the
// team's best result and contact e-mail. Every score-sheet entry embeds one
// for its athletes. Which stored team an entry belongs to, and which
// athletes it reads back with it, is decided here for every read and store
// of an entry, and so is which stored team is the same as a team or similar
// to it (SimilarTeams answers that for many teams as the walk of the list
// answers it), and whether a team is a known team (identity()).
#pragma once

#include "core/jorvdblist.h"
#include "core/sqlstatement.h"
#include "model/teamdatabase.h"

#include <QDate>
#include <QString>

#include <utility>
#include <vector>

class JorvDB;
struct Starter_t;

class ACTeamData : public TeamDataBase
{
public:
    ACTeamData();
    explicit ACTeamData(const TeamDataBase& base);
    ~ACTeamData() override;
    ACTeamData(const ACTeamData&) = default;
    ACTeamData& operator=(const ACTeamData&) = default;

    void clear() override;
    int minAthletes() const override;
    int maxAthletes() const override;
    int maxSubstitutes() const override;
    void dump() const override;

    bool operator==(const ACTeamData& other) const;
    bool operator!=(const ACTeamData& other) const { return !(*this == other); }

    // Which stored team an entry belongs to, and which athletes it reads
    // back with it; every read and store of an entry asks these.
    //
    // The stored team under an entry's number, as read (cleared when no row
    // holds the number), is the entry's team while its row is there (a row
    // without discipline is none: the entries' read takes it for missing)
    // and it holds one of the riders the entry's own row names (its
    // regulars), or one of the two names none. One that holds athletes,
    // none of them the entry's riders, is another team that was given the
    // number (the entry's was deleted). Without its team the entry reads
    // back, and is saved, without a team. Substitutes an entry carries in
    // memory (those of the team it was read with, or a file's) do not
    // count: its row keeps none, and its read decides by the row.
    static bool isTeamOf(const TeamDataBase& stored, const TeamDataBase& entryTeam);
    // The entry's team (this, as the entry's own row gives it) as it reads
    // back with the stored team of its number: false, and nothing taken,
    // when that is not the entry's team (isTeamOf()). Otherwise the stored
    // team's athletes the entry does not name become its substitutes, in the
    // stored order, and it takes the stored team's name.
    bool takeStored(const ACTeamData& stored);
    // Whether an entry of the line-up's athletes reads back with exactly
    // them from the stored team: the team holds those athletes and no
    // others. (The entry's own row gives its regulars in riding order, the
    // rest of the team its substitutes.)
    static bool holdsLineUp(const TeamDataBase& stored, const TeamDataBase& lineUp);
    // Whether an entry that reads back with these riders (its regulars, in
    // riding order) and substitutes has the line-up: the same riders in the
    // same order and the same substitutes (in any order). Empty places (0
    // or less) are none.
    static bool readsBackAs(const QList<int>& riders, const QList<int>& substitutes, const TeamDataBase& lineUp);
    // The stored team once it takes a file's team's line-up (lineUp): its
    // own name, number and contact, with the line-up's athletes, gender and
    // age class, the line-up's e-mail address when it gives one, and its
    // best result when that is newer.
    static ACTeamData withLineUp(const ACTeamData& stored, const ACTeamData& lineUp);
    // Whether the best result of team is newer than that of than: it has a
    // date, and than has none or an earlier one. A newer one a file gives
    // is taken over.
    static bool newerBest(const ACTeamData& team, const ACTeamData& than);
    // Whether this team keeps what the other team holds beside its
    // athletes, so that nothing of it is lost where the other goes: its
    // e-mail address (it has none, or this one has the same, letter case
    // and blanks aside), and its best result (it has none, or this one has
    // the same or a newer one).
    bool holdsEmailOf(const ACTeamData& other) const;
    bool holdsBestOf(const ACTeamData& other) const;
    // The entry's team (this) once the entry no longer names a stored team,
    // as an entry without stored team reads back: no number, no
    // substitutes nor e-mail address, named after the entry.
    void leaveStored(const QString& entryName);

    // Whether a team (given, as an entry reads back with it) is the known
    // team, and how surely: Row when both name the same stored team row;
    // else Name when both name stored team rows of the same name (spaces
    // and case aside) and share an athlete; else Athletes when more than
    // half of the known team's athletes (regulars and substitutes) are
    // among the given team's, unless the given team's own row or name is
    // that of another of the known teams (others): a team that says it is
    // another is never the known team by its athletes alone; otherwise None. Clubs say nothing: every start
    // community is stored under the same placeholder club, and a club may
    // have several teams. Discipline, gender and age class are the
    // caller's to compare.
    enum class Identity { None, Athletes, Name, Row };
    // The known teams but one (the known team of identity()): their rows and
    // names, each looked up in the logarithm of their count.
    class OtherTeams
    {
    public:
        OtherTeams() = default;
        OtherTeams(const QList<ACTeamData>& teams, int knownId);
        bool holdsRow(int ID) const;
        // A name as identity() compares names: spaces and case aside.
        bool holdsName(const QString& name) const;

    private:
        std::vector<int> rows;
        std::vector<QString> names;
    };
    static Identity identity(const TeamDataBase& given, const TeamDataBase& known,
                             const OtherTeams& others = OtherTeams());
    // How many of the known team's athletes (regulars and substitutes) the
    // given team names.
    static int sharedAthletes(const TeamDataBase& given, const TeamDataBase& known);
    // Of several teams, each with its identity with one known team and the
    // athletes it shares with it (shared, same positions; none given: as
    // many each), the positions of those known best: the best identity, and
    // of several of it those sharing most athletes. Empty when none is
    // known; two or more when they are known equally well (none of them can
    // be told to be it).
    static QList<int> bestKnown(const QList<Identity>& identities, const QList<int>& shared = {});

    // The athletes-and-team half of the conversions of an entry to and from
    // its plain record.
    void toStarter(Starter_t& out) const;
    void fromStarter(const Starter_t& in);

    // The store statement (INSERT OR REPLACE, ID NULL when not positive).
    SqlStatement storeStatement() const;
    // Its text, kept in sql.
    const QString& sqlInsertUpdate();
    // The message for a text that cannot be stored (it holds a NUL
    // character), empty when every text can; the store refuses such a team
    // with it as the database's error text.
    QString refusedText() const;
    // Stores a new row: its ID, or -1 when the file refused it (the ID then
    // stays 0, RecordTable::insertedId()).
    int insertIntoDB(JorvDB& db);
    bool updateInDB(JorvDB& db);

    static bool createTable(JorvDB& db);
    static bool upgradeTable(JorvDB& db);
    static bool readFromDB(JorvDB& db, JorvDBList<ACTeamData>& list, const ACTeamData* filter);
    static bool readFromDB(JorvDB& db, JorvDBList<ACTeamData>& list, int discipline);
    static bool getById(JorvDB& db, ACTeamData& out, int id);
    // The team of that ID as getById() reads it (stored: exactly one row
    // holds it), through a statement the file keeps prepared, for a check
    // run once per record of an import. False only when the read failed.
    static bool readStored(JorvDB& db, int id, ACTeamData& out, bool& stored);
    static bool deleteFromDB(JorvDB& db, int id);
    static bool deleteAll(JorvDB& db);

    QDate BestDatum;
    QString BestOrt;
    quint16 Best = 0;
    QString Email;
    QString sql;

private:
    // Keeps the text of statement in sql and writes it to the debug log.
    const QString& keepText(const SqlStatement& statement);
};

// Duplicate checks of team lists: similar means nearly the same athletes,
// same means the same athletes.
template <>
struct JorvDBListTraits<ACTeamData>
{
    static QString typeWord() { return QStringLiteral("Team"); }
    static const char* similarQuestion()
    {
        return QT_TRANSLATE_NOOP("JorvDBList",
                                 "Die Teams <b>%1</b> und <b>%2</b> sind sehr ähnlich.<p>Handelt es sich um dasselbe "
                                 "Team?<p><b>Ja</b>: Es ist ein Team, das gespeicherte Team <b>%2</b> wird "
                                 "genommen.<br><b>Nein</b>: <b>%1</b> ist ein anderes Team.");
    }
    static QString name(const ACTeamData& r) { return r.Name; }
    static int id(const ACTeamData& r) { return r.ID; }
    static bool isSimilar(const ACTeamData& element, const ACTeamData& record) { return element.isSimilar(record); }
    static bool isSame(const ACTeamData& element, const ACTeamData& record) { return element.sameAthletes(record); }
};

// A list of teams prepared for the look-ups of many teams, as an import
// makes them: the listed teams are indexed by the athletes they name (a
// sorted index of the IDs), and a team looked up is decided only for the
// listed teams that name one of its athletes (and, where the rules need no
// shared athlete, those without athletes or regulars), in list order, each
// by the rules of the walk (JorvDBListTraits<ACTeamData>), not compared
// with every listed team. Built for a list that does not change while it
// is used (one that changed its size is walked as JorvDBList does).
class SimilarTeams
{
public:
    explicit SimilarTeams(const JorvDBList<ACTeamData>& list);
    SimilarTeams(const SimilarTeams&) = delete;
    SimilarTeams& operator=(const SimilarTeams&) = delete;

    // What list.findSame(team, false) finds.
    const ACTeamData* findSame(const ACTeamData& team) const;
    // What list.findSimilar(team, ask, nullptr, question) finds, after the
    // same questions in the same order.
    const ACTeamData* findSimilar(const ACTeamData& team, bool ask,
                                  const JorvDBList<ACTeamData>::Question& question = {}) const;

private:
    using Named = std::pair<int, int>;
    using NamedRange = std::pair<std::vector<Named>::const_iterator, std::vector<Named>::const_iterator>;
    // The listed teams that name the athlete, by ascending position.
    NamedRange naming(int athlete) const;

    const JorvDBList<ACTeamData>& list;
    const int prepared;
    // Each athlete a listed team names (whatever its ID), once per team,
    // with the team's position: ordered by athlete, then position.
    std::vector<Named> byAthlete;
    // The positions of the listed teams without regulars, and of those
    // without athletes, ascending.
    std::vector<int> withoutRegulars;
    std::vector<int> withoutAthletes;
};
