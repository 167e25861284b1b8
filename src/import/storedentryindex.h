// The stored entries as the import's duplicate check asks for them. For
// every entry the check asks the entries database for the stored entries of
// the same discipline, athletes and exercises, and then for those of the
// entry's stored team with the same exercises. The index answers both
// questions from memory with the rows the database would give, in the same
// order (that of the rows of table "starter"), so that the check needs no
// statement per entry and does not grow with the entries stored: an entry
// walks the stored entries of its athletes or its team, not every one of
// its exercise programme.
//
// It is read once and told of every entry the import stores. Once it
// follows an entries database, it also notes the entries that database
// reports changed or removed (an editor or another window may store them
// while a box is open), and those of a team it reports changed or removed
// (their substitutes are the team's), and update() reads just those again
// by their IDs: all of them again only when another connection changed the
// file, every entry was removed, or a person was removed (a merge of two
// persons moves the entries of one to the other unannounced).
#pragma once

#include "model/accompetitordata.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <map>
#include <utility>

class JorvDB;
class MeldeListeDB;

class StoredEntryIndex
{
public:
    struct Match
    {
        int ID = 0;
        QString name;
        // The riders the entry's row names, in riding order, and the
        // substitutes it reads back with its stored team, ascending: its
        // line-up as the entry read gives it (ACTeamData::readsBackAs()).
        QList<int> riders;
        QList<int> substitutes;

        // The entry as the program's entry read gives it.
        static Match of(const ACCompetitorData& entry)
        {
            return {entry.ID, entry.WbName, entry.team.regulars, entry.team.substitutes};
        }
    };

    // Every row of table "starter"; false, with the index empty, when the
    // table cannot be read.
    bool read(JorvDB* db);
    // An entry the import has just stored, with its ID and the line-up it
    // reads back with (an entry the import stores reads back with its own
    // line-up); one of an ID held before takes its place.
    void add(const ACCompetitorData& entry);
    // From now on the changes db reports are noted for update().
    void follow(MeldeListeDB* db);
    // The index as the table holds it now: the entries noted changed read
    // again, or every entry (see above). False, with the index empty, when
    // a read failed; the next update() reads every entry.
    bool update(JorvDB* db);
    // The ID, name and line-up of each entry MeldeListeDB::getACCompetitors()
    // gives for the filter, an entry without ID and name: with team ID 0 its
    // discipline, its athletes (or without athletes its club, gender and age
    // class) and its exercises select; with a team ID that team and the
    // exercises.
    QList<Match> matches(const ACCompetitorData& filter) const;
    // Whether an entry other than the one of ID except names the team
    // (holds its number in its row).
    bool teamNamedBy(int teamId, int except) const;

private:
    // A row as the filters see it: the texts of the character columns, the
    // numbers of the others.
    struct Row
    {
        Match match;
        int club = 0;
        int athletes[6] = {0, 0, 0, 0, 0, 0};
        qint32 checkSum = 0;
        QString gender;
        QString discipline;
        QString ageClass;
        int teamID = 0;
        // Replaced by a later row of its ID, or removed.
        bool gone = false;
    };
    // The rows of the statement's result; false when it failed.
    static bool readRows(JorvDB* db, const QString& condition, QList<Row>& out);
    // Takes the row's place of its ID.
    void append(const Row& row);
    // Notes the entries of the team to be read again.
    void teamChanged(int teamId);
    void clear();
    // The conditions of the query for the filter, whose check sum and
    // athletes (each once) are given.
    bool accepts(const Row& row, const ACCompetitorData& filter, qint32 checkSum, const ACTeamData& athletes) const;

    // The positions of the rows that may answer the filter, ascending: the
    // rows of its team, else those that name one of its athletes first,
    // each of its check sum unless that is 0; else the rows of its check
    // sum; every row for a filter of an ID or of none of these.
    QVector<int> candidates(const ACCompetitorData& filter, qint32 checkSum, const ACTeamData& athletes) const;

    QList<Row> rows;
    // Positions in rows, ascending, by the first athlete a row names (0 when
    // none) and check sum, by team and check sum, and by check sum: a filter
    // walks the rows that share them, not every row of its exercises.
    using ByKey = std::map<std::pair<int, qint32>, QVector<int>>;
    ByKey byAthlete;
    ByKey byTeam;
    std::map<qint32, QVector<int>> byCheckSum;
    // The position of the row of each ID.
    QHash<int, int> positions;

    // What the followed database reported since the last read or update.
    QObject follower;
    QSet<int> changed;
    bool readAll = true;
    qint64 dataVersion = -1;
};
