/*
 * Holds the rows of the table starter in memory and finds in them the entries that fit a filter,
 * or tells whether an entry names a team. read() loads the whole table; after follow(), the
 * database's signals only note what changed, and update() reads that again, so it has to run
 * before a query that should see the changes. Rows are only appended between full reads: one
 * replaced or removed is marked gone, which keeps the positions held by the indexes valid.
 * matches() narrows the rows by one index in candidates() and has accepts() decide on each.
 */
#include "storedentryindex.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "model/meldelistedb.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The line-up of a match as the entry read gives it: the riders named,
// each once in their places' order, and the substitutes ascending.
void setLineUp(StoredEntryIndex::Match& match, const int (&riders)[6], QList<int> substitutes)
{
    match.riders.clear();
    for (int id : riders) {
        if (id > 0 && !match.riders.contains(id))
            match.riders << id;
    }
    // The substitutes come by value because readRows() passes the match's own list, which this
    // line would otherwise empty before it is read. {9, 0, 4, 9} becomes {4, 9}.
    match.substitutes.clear();
    for (int id : substitutes) {
        if (id > 0 && !match.substitutes.contains(id))
            match.substitutes << id;
    }
    std::sort(match.substitutes.begin(), match.substitutes.end());
}

} // namespace

// Leaves changed and readAll alone: the callers set them, since an index emptied after a failed
// read must be read whole next time.
void StoredEntryIndex::clear()
{
    rows.clear();
    byAthlete.clear();
    byTeam.clear();
    byCheckSum.clear();
    positions.clear();
}

bool StoredEntryIndex::readRows(JorvDB* db, const QString& condition, QList<Row>& out)
{
    // The column numbers below follow this list, so a column put in between shifts them all. The
    // left join keeps entries whose team is not stored.
    const QByteArray sql =
        QByteArrayLiteral("SELECT starter.ID, starter.Verein, starter.WbName, starter.s0, starter.s1, starter.s2, "
                          "starter.s3, starter.s4, starter.s5, starter.Prufsumme, starter.m_w, starter.Diszi, "
                          "starter.AK, starter.teamID, Teams.Diszi, Teams.Name, Teams.s0, Teams.s1, Teams.s2, "
                          "Teams.s3, Teams.s4, Teams.s5, Teams.r1, Teams.r2 FROM starter LEFT JOIN Teams ON "
                          "starter.teamID = Teams.ID ")
        + condition.toUtf8() + QByteArrayLiteral(" ORDER BY starter.rowid;");
    return db->queryRows(sql.constData(), [&out](const JorvDBRow& column) {
        Row row;
        row.match.ID = column.integer(0);
        row.club = column.integer(1);
        // As a read of the entry names it.
        row.match.name = sqlSafe(column.text(2));
        for (int i = 0; i < 6; ++i)
            row.athletes[i] = column.integer(3 + i);
        row.checkSum = column.integer(9);
        row.gender = column.text(10);
        row.discipline = column.text(11);
        row.ageClass = column.text(12);
        row.teamID = column.integer(13);
        // The substitutes as the entry read gives them: the other riders
        // of its stored team, when that is its team.
        if (row.teamID > 0) {
            ACTeamData stored;
            stored.ID = row.teamID;
            stored.discipline = column.integer(14);
            stored.Name = column.text(15);
            for (int i = 16; i <= 21; ++i)
                stored.addRegular(column.integer(i));
            for (int i = 22; i <= 23; ++i)
                stored.addSubstitute(column.integer(i));
            // Filled with the entry's own athletes alone, so that takeStored() compares these with
            // the stored team; the substitutes are taken over only when it accepts.
            ACTeamData own;
            for (int id : row.athletes)
                own.addRegular(id);
            if (own.takeStored(stored))
                row.match.substitutes = own.substitutes;
        }
        setLineUp(row.match, row.athletes, row.match.substitutes);
        out.append(row);
    });
}

bool StoredEntryIndex::read(JorvDB* db)
{
    clear();
    changed.clear();
    // Reset only after the rows are in, so that a failed read leaves an empty index that the next
    // update() reads whole.
    readAll = true;
    // Taken before the rows: a change made by another connection meanwhile
    // is read at the next update.
    dataVersion = db->dataVersion();
    QList<Row> read;
    if (!readRows(db, QString(), read))
        return false;
    for (const Row& row : qAsConst(read))
        append(row);
    readAll = false;
    return true;
}

// Nothing is read while a signal is handled; the IDs are gathered as a set, so an entry changed
// many times is read once. follower is the context object of the connections, which end with it.
void StoredEntryIndex::follow(MeldeListeDB* db)
{
    QObject::connect(db, &MeldeListeDB::signalStarterChanged, &follower, [this](int id) { changed.insert(id); });
    // An ID of 0 names no single entry, so all are read again. Any other goes with the changed
    // ones: update() then finds no row for it and drops it.
    QObject::connect(db, &MeldeListeDB::signalStarterRemoved, &follower, [this](int id) {
        if (id == 0)
            readAll = true;
        else
            changed.insert(id);
    });
    // The entries of an athlete can't be picked out here, as byAthlete knows a row only by the
    // first athlete it names.
    QObject::connect(db, &MeldeListeDB::signalSportlerRemoved, &follower, [this](int) { readAll = true; });
    QObject::connect(db, &MeldeListeDB::signalTeamChanged, &follower, [this](int id) { teamChanged(id); });
    QObject::connect(db, &MeldeListeDB::signalTeamRemoved, &follower, [this](int id) { teamChanged(id); });
}

// An entry's substitutes come from its team's row, so the entries naming the team are read again
// though their own rows did not change. The key 0 gathers the entries without a team, which a
// change of a team does not touch.
void StoredEntryIndex::teamChanged(int teamId)
{
    if (teamId <= 0)
        return;
    // The keys are pairs of team and check sum, in order; starting at the smallest sum, negative
    // ones included, the loop meets each row of the team until the next team begins.
    for (auto it = byTeam.lower_bound(std::make_pair(teamId, std::numeric_limits<qint32>::min()));
         it != byTeam.end() && it->first.first == teamId; ++it) {
        for (int position : it->second) {
            if (!rows.at(position).gone)
                changed.insert(rows.at(position).match.ID);
        }
    }
}

bool StoredEntryIndex::update(JorvDB* db)
{
    const qint64 version = db->dataVersion();
    // The signals do not tell of another connection's writes; a changed data version does, but not
    // which rows, so all are read. A version below 0 is never taken as unchanged.
    if (readAll || version < 0 || version != dataVersion)
        return read(db);
    if (changed.isEmpty())
        return true;
    QList<Row> read;
    QList<int> ids = changed.values();
    std::sort(ids.begin(), ids.end());
    // A few hundred IDs a statement.
    for (int first = 0; first < ids.size(); first += 500) {
        QStringList listed;
        for (const int id : ids.mid(first, 500))
            listed << QString::number(id);
        if (!readRows(db, QStringLiteral("WHERE starter.ID IN (") + listed.join(QLatin1Char(',')) + QLatin1Char(')'),
                      read)) {
            // The old rows of the changed entries would still be found, so the index is emptied
            // rather than left to answer from them. The next update() then reads the whole table.
            clear();
            readAll = true;
            return false;
        }
    }
    // A row not read again was removed.
    for (const int id : qAsConst(ids)) {
        // Each changed ID is taken out before the rows read are appended; the other way round,
        // this loop would mark the new rows gone.
        const auto position = positions.find(id);
        if (position != positions.end()) {
            rows[*position].gone = true;
            positions.erase(position);
        }
    }
    for (const Row& row : qAsConst(read))
        append(row);
    changed.clear();
    return true;
}

// Puts in an entry without reading it back. The entry needs its ID by now, since positions is
// keyed by it; a row known under that ID is replaced. The substitutes are those of the entry's own
// team.
void StoredEntryIndex::add(const ACCompetitorData& entry)
{
    // The values as the store statement writes them.
    const ACCompetitorData::StoreValues v = entry.storeValues();
    Row row;
    row.match.ID = entry.ID;
    row.match.name = storedText(v.WbName);
    row.club = v.Verein;
    for (int i = 0; i < 6; ++i)
        row.athletes[i] = v.athletes[i];
    row.checkSum = v.checkSum;
    row.gender = QString(QLatin1Char(sexToChar(v.gender)));
    row.discipline = QString(QLatin1Char(disziToChar(v.discipline)));
    row.ageClass = QString(QLatin1Char(akToChar(v.ageClass)));
    row.teamID = v.teamID;
    setLineUp(row.match, row.athletes, entry.team.substitutes);
    append(row);
}

void StoredEntryIndex::append(const Row& row)
{
    const auto known = positions.find(row.match.ID);
    // The old row stays listed in the indexes, and candidates() leaves it out by this mark.
    if (known != positions.end())
        rows[*known].gone = true;
    positions.insert(row.match.ID, rows.size());
    // Takes the first place that is not empty: {0, 7, 3, 0, 0, 0} is filed under 7, a row without
    // athletes under 0. The positions filed below are rows.size() before the row is appended, so
    // the append has to come last.
    const int* named = std::find_if(std::begin(row.athletes), std::end(row.athletes), [](int id) { return id != 0; });
    const int firstAthlete = named == std::end(row.athletes) ? 0 : *named;
    byAthlete[std::make_pair(firstAthlete, row.checkSum)].append(rows.size());
    byTeam[std::make_pair(row.teamID, row.checkSum)].append(rows.size());
    byCheckSum[row.checkSum].append(rows.size());
    rows.append(row);
}

// Gives every row that may fit, and often more; accepts() has the last word. The narrowest key the
// filter offers is used: the team, then the athletes, then the check sum, else all rows. A filter
// with an ID goes through all rows too.
QVector<int> StoredEntryIndex::candidates(const ACCompetitorData& filter, qint32 checkSum,
                                          const ACTeamData& athletes) const
{
    QVector<int> out;
    // The rows of the key and check sum; of every check sum when it is 0.
    const auto take = [&out, checkSum](const ByKey& index, int key) {
        auto it = index.lower_bound(std::make_pair(key, checkSum != 0 ? checkSum : std::numeric_limits<qint32>::min()));
        for (; it != index.end() && it->first.first == key && (checkSum == 0 || it->first.second == checkSum); ++it)
            out += it->second;
    };
    if (filter.ID == 0 && filter.team.ID > 0) {
        take(byTeam, filter.team.ID);
    } else if (filter.ID == 0 && !athletes.regulars.isEmpty()) {
        // A row of the same athletes names one of them first.
        for (int id : athletes.regulars)
            take(byAthlete, id);
    } else if (filter.ID == 0 && checkSum != 0) {
        const auto found = byCheckSum.find(checkSum);
        if (found != byCheckSum.end())
            out = found->second;
    } else {
        out.reserve(rows.size());
        for (int position = 0; position < rows.size(); ++position)
            out.append(position);
    }
    // The rows as the table holds them now, in its order.
    out.erase(std::remove_if(out.begin(), out.end(), [this](int position) { return rows.at(position).gone; }),
              out.end());
    // Rows read again or added stand at the end of rows whatever their ID, so the positions do not
    // give the order. With the gone rows out, no ID comes twice and the order is definite.
    std::sort(out.begin(), out.end(),
              [this](int a, int b) { return rows.at(a).match.ID < rows.at(b).match.ID; });
    return out;
}

// Tells whether an entry other than except still names the team; rows marked gone do not count.
bool StoredEntryIndex::teamNamedBy(int teamId, int except) const
{
    for (auto it = byTeam.lower_bound(std::make_pair(teamId, std::numeric_limits<qint32>::min()));
         it != byTeam.end() && it->first.first == teamId; ++it) {
        for (int position : it->second) {
            const Row& row = rows.at(position);
            if (!row.gone && row.match.ID != except)
                return true;
        }
    }
    return false;
}

QList<StoredEntryIndex::Match> StoredEntryIndex::matches(const ACCompetitorData& filter) const
{
    // The athletes as the query takes them: each one once, none of 0.
    ACTeamData athletes;
    athletes.addRegulars(filter.team.regulars);
    // Brought to the signed 32 bits the indexes are keyed by; 0 stands for a filter without a
    // check sum.
    const qint32 checkSum = qint32(filter.figures.checkSum());
    QList<Match> found;
    for (int position : candidates(filter, checkSum, athletes)) {
        const Row& row = rows.at(position);
        if (accepts(row, filter, checkSum, athletes))
            found.append(row.match);
    }
    return found;
}

// The tests go from the strongest down: an ID decides alone, and after the check sum a team ID
// decides without a look at discipline, athletes or club. A filter with nothing set accepts each
// row.
bool StoredEntryIndex::accepts(const Row& row, const ACCompetitorData& filter, qint32 checkSum,
                                const ACTeamData& athletes) const
{
    if (filter.ID != 0)
        return row.match.ID == filter.ID;
    if (checkSum != 0 && row.checkSum != checkSum)
        return false;
    if (filter.team.ID > 0)
        return row.teamID == filter.team.ID;
    // A column that is empty or longer than one character equals no value.
    const auto sameText = [](const QString& column, char value) {
        return column.size() == 1 && column.at(0) == QLatin1Char(value);
    };
    if (filter.getDisci() != 0 && !sameText(row.discipline, disziToChar(filter.getDisci())))
        return false;
    const QList<int>& regulars = athletes.regulars;
    // One athlete has to stand in the first place, whoever follows: for 7, {7, 3, 0, 0, 0, 0}
    // fits, while {0, 7, 0, 0, 0, 0} is a candidate but is refused here.
    if (regulars.size() == 1)
        return row.athletes[0] == regulars.first();
    if (regulars.isEmpty()) {
        // A row with a negative club passes for any club asked: for club 5, rows of 5 and -1 go
        // on, rows of 3 and 0 do not.
        if (filter.Verein != 0 && row.club != filter.Verein && row.club >= 0)
            return false;
        if (filter.getGender() != 0 && !sameText(row.gender, sexToChar(filter.getGender())))
            return false;
        // The age class counts only while the filter's aufgestellt is 0.
        return filter.getAgeClass() == 0 || filter.aufgestellt != 0
               || sameText(row.ageClass, akToChar(filter.getAgeClass()));
    }
    // Two or more athletes: the same ones in any order, as the entry read
    // lists them.
    ACTeamData stored;
    for (int id : row.athletes)
        stored.addRegular(id);
    return stored.sameRegulars(athletes);
}
