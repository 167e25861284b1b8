/*
 * Stores, reads and compares the team records of the Teams table. teamOfRow() and storeStatement()
 * both follow the column order of createTeamsText, so a new or moved column has to be changed in
 * all three, and upgradeTable() has to add it to older files. Another group of functions judges
 * whether two records mean the same team: takeStored() merges an entry's team with its stored row,
 * and identity() grades a match that bestKnown() then ranks. SimilarTeams indexes a list by
 * athlete, so that a search compares only the teams that can match.
 */
#include "model/acteamdata.h"

#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/recordtable.h"
#include "core/reglementdb.h"
#include "model/starter_t.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

const char* const teamsTable = "Teams";

// The columns from m_w to Email stand in the order in which upgradeTable() appends them, so
// "SELECT *" gives the same positions for a new table and an upgraded one.
const char* const createTeamsText =
    "CREATE TABLE %1 ( ID INTEGER PRIMARY KEY,s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,"
    "s4 INTEGER,s5 INTEGER,Diszi CHAR,Name VARCHAR(32),UCIName  VARCHAR(4),BestDatum INTEGER,"
    "BestOrt VARCHAR(32),Best INTEGER,m_w CHAR,ak CHAR,r1 INTEGER,r2 INTEGER,Email VARCHAR(32) ) ;";

QString column(const QStringList& row, int index)
{
    // A row with fewer columns, as from a table not upgraded yet, gives empty texts instead of an
    // access past its end.
    return index < row.size() ? row.at(index) : QString();
}

// The team of a row of "SELECT *" of the table.
ACTeamData teamOfRow(const QStringList& row)
{
    ACTeamData team;
    team.ID = intFromText(column(row, 0));
    for (int i = 1; i <= 6; ++i)
        team.addRegular(intFromText(column(row, i)));
    team.discipline = intFromText(column(row, 7));
    team.Name = column(row, 8);
    team.UCIName = column(row, 9);
    team.BestDatum = storedDate(column(row, 10));
    team.BestOrt = column(row, 11);
    // Only 16 bits are kept: 65535 is the largest value that comes back unchanged.
    team.Best = quint16(intFromText(column(row, 12)));
    team.gender = sexFromText(column(row, 13));
    team.ageClass = akFromText(column(row, 14));
    team.makeSubstitute(intFromText(column(row, 15)));
    team.makeSubstitute(intFromText(column(row, 16)));
    team.Email = column(row, 17);
    return team;
}

} // namespace

ACTeamData::ACTeamData()
{
    ACTeamData::clear();
}

ACTeamData::ACTeamData(const TeamDataBase& base)
{
    UCIName = base.UCIName;
    regulars = base.regulars;
    substitutes = base.substitutes;
    discipline = base.discipline;
    gender = base.gender;
    ageClass = base.ageClass;
    lastError = base.lastError;
    checkFlags = base.checkFlags;
    Name = base.Name;
    ID = base.ID;
}

ACTeamData::~ACTeamData() = default;

namespace {

// The athletes a team names, each once, none of 0 or less.
// A team's name as identity() compares names.
QString nameKey(const QString& name)
{
    // Blanks are folded and case is dropped, so "RSV  Nord " and "rsv nord" give the same key.
    return name.simplified().toCaseFolded();
}

QSet<int> namedAthletes(const TeamDataBase& team)
{
    // As a set it ignores place and order, and also whether somebody is a regular or a substitute.
    QSet<int> named;
    for (const QList<int>* athletes : {&team.regulars, &team.substitutes}) {
        for (int id : *athletes) {
            if (id > 0)
                named.insert(id);
        }
    }
    return named;
}

} // namespace

bool ACTeamData::isTeamOf(const TeamDataBase& stored, const TeamDataBase& entryTeam)
{
    // A stored record without a discipline is turned down before its athletes are looked at.
    if (stored.discipline <= 0)
        return false;
    const QSet<int> held = namedAthletes(stored);
    bool named = false;
    // One regular of the entry found anywhere in the stored team is enough, even among its
    // substitutes. The entry's own substitutes are not asked.
    for (int id : entryTeam.regulars) {
        if (id <= 0)
            continue;
        if (held.contains(id))
            return true;
        named = true;
    }
    // Only two teams that both name athletes and share none are told apart. An entry without
    // regulars, or a stored team without athletes, gives no ground to refuse the number.
    if (!named || held.isEmpty())
        return true;
    qDebug("ACTeamData: team=%d holds none of the entry's riders: another team's number", stored.ID);
    return false;
}

bool ACTeamData::takeStored(const ACTeamData& stored)
{
    if (!isTeamOf(stored, *this))
        return false;
    for (const QList<int>* athletes : {&stored.regulars, &stored.substitutes}) {
        // The entry's regulars stay as they are; the stored athletes, including the stored
        // regulars, are offered as substitutes only.
        for (int id : *athletes)
            addSubstitute(id);
    }
    setName(stored.Name);
    return true;
}

bool ACTeamData::holdsLineUp(const TeamDataBase& stored, const TeamDataBase& lineUp)
{
    // A change between regular and substitute makes no difference: 1, 2 with substitute 3 equals
    // 3, 1 with substitute 2.
    return namedAthletes(stored) == namedAthletes(lineUp);
}

bool ACTeamData::readsBackAs(const QList<int>& riders, const QList<int>& substitutes, const TeamDataBase& lineUp)
{
    // Empty places are dropped before comparing, so 5, 0, 7 equals 5, 7. The regulars must then
    // agree in their order, the substitutes only as a set.
    const auto placed = [](const QList<int>& ids) {
        QList<int> out;
        for (int id : ids) {
            if (id > 0)
                out << id;
        }
        return out;
    };
    if (placed(riders) != placed(lineUp.regulars))
        return false;
    const QList<int> held = placed(substitutes);
    const QList<int> given = placed(lineUp.substitutes);
    return QSet<int>(held.begin(), held.end()) == QSet<int>(given.begin(), given.end());
}

int ACTeamData::sharedAthletes(const TeamDataBase& given, const TeamDataBase& known)
{
    return int(namedAthletes(known).intersect(namedAthletes(given)).size());
}

// Goes from the strongest ground to the weakest: the same row, then the same name with a shared
// athlete, then more than half of the known team's athletes. A row or name that belongs to another
// known team rules out the last step.
ACTeamData::Identity ACTeamData::identity(const TeamDataBase& given, const TeamDataBase& known,
                                          const OtherTeams& others)
{
    if (given.ID > 0 && given.ID == known.ID)
        return Identity::Row;
    const int shared = sharedAthletes(given, known);
    const QString givenName = given.Name.simplified();
    const bool knownName
        = !givenName.isEmpty() && givenName.compare(known.Name.simplified(), Qt::CaseInsensitive) == 0;
    // A name alone is not enough, since two teams may bear the same one; at least one athlete must
    // be shared, and both records need an ID.
    if (given.ID > 0 && known.ID > 0 && shared > 0 && knownName)
        return Identity::Name;
    // Its own row or name another known team's: another team.
    if ((given.ID > 0 && others.holdsRow(given.ID)) || (!knownName && others.holdsName(givenName)))
        return Identity::None;
    // Doubling the count avoids rounding: of four known athletes three must be shared, since 2 * 2
    // > 4 is false. A known team without athletes never matches here.
    if (2 * shared > int(namedAthletes(known).size()))
        return Identity::Athletes;
    return Identity::None;
}

ACTeamData::OtherTeams::OtherTeams(const QList<ACTeamData>& teams, int knownId)
{
    for (const ACTeamData& team : teams) {
        // The known team itself is left out; otherwise its own name would count as another team's
        // and speak against it.
        if (team.ID == knownId)
            continue;
        rows.push_back(team.ID);
        const QString name = nameKey(team.Name);
        if (!name.isEmpty())
            names.push_back(name);
    }
    // Both lists must be sorted for the binary searches of holdsRow() and holdsName().
    std::sort(rows.begin(), rows.end());
    std::sort(names.begin(), names.end());
}

bool ACTeamData::OtherTeams::holdsRow(int ID) const
{
    return std::binary_search(rows.cbegin(), rows.cend(), ID);
}

bool ACTeamData::OtherTeams::holdsName(const QString& name) const
{
    const QString key = nameKey(name);
    // Teams without a name are not matched with each other.
    return !key.isEmpty() && std::binary_search(names.cbegin(), names.cend(), key);
}

// Returns the positions of the best matches. More than one means a tie the caller has to settle,
// and an empty list means that nothing matched.
QList<int> ACTeamData::bestKnown(const QList<Identity>& identities, const QList<int>& shared)
{
    QList<int> best;
    for (int i = 0; i < identities.size(); ++i) {
        const Identity identity = identities.at(i);
        if (identity == Identity::None)
            continue;
        const int first = best.value(0, -1);
        // The kinds are compared by value, so the order of the enumerators in Identity is their
        // rank. Shared athletes decide only between equal kinds: counts of 2, 3 and 3 give the
        // positions 1 and 2.
        const bool better = first < 0 || identity > identities.at(first)
                            || (identity == identities.at(first) && shared.value(i) > shared.value(first));
        if (better)
            best = {i};
        else if (identity == identities.at(first) && shared.value(i) == shared.value(first))
            best << i;
    }
    return best;
}

ACTeamData ACTeamData::withLineUp(const ACTeamData& stored, const ACTeamData& lineUp)
{
    // Starting from the stored team keeps its ID, name, UCIName and discipline; only what belongs
    // to the line-up is replaced.
    ACTeamData team = stored;
    team.regulars = lineUp.regulars;
    team.substitutes = lineUp.substitutes;
    team.gender = lineUp.gender;
    team.ageClass = lineUp.ageClass;
    // An entry without an address does not erase the stored one.
    if (!lineUp.Email.isEmpty())
        team.Email = lineUp.Email;
    // Date, place and value change together, so that they always describe the same performance.
    if (newerBest(lineUp, stored)) {
        team.BestDatum = lineUp.BestDatum;
        team.BestOrt = lineUp.BestOrt;
        team.Best = lineUp.Best;
    }
    return team;
}

bool ACTeamData::newerBest(const ACTeamData& team, const ACTeamData& than)
{
    // A performance without a date is never newer, and any dated one is newer than an undated one.
    // Equal dates are not newer, so withLineUp() then keeps the stored performance.
    return team.BestDatum.isValid() && (!than.BestDatum.isValid() || than.BestDatum < team.BestDatum);
}

bool ACTeamData::holdsEmailOf(const ACTeamData& other) const
{
    const QString email = other.Email.trimmed();
    // An empty address of the other team has nothing to lose, so it counts as held.
    return email.isEmpty() || email.compare(Email.trimmed(), Qt::CaseInsensitive) == 0;
}

bool ACTeamData::holdsBestOf(const ACTeamData& other) const
{
    // The other team's best counts as held when it has none, when all three fields agree, or when
    // this team's is more recent by date.
    const bool none = other.Best == 0 && !other.BestDatum.isValid() && other.BestOrt.isEmpty();
    const bool same = Best == other.Best && BestDatum == other.BestDatum && BestOrt == other.BestOrt;
    return none || same || newerBest(*this, other);
}

void ACTeamData::leaveStored(const QString& entryName)
{
    // Without the ID the record no longer points to the stored row. The substitutes go as well,
    // because takeStored() may have brought them from there; the regulars stay.
    ID = 0;
    substitutes.clear();
    Email.clear();
    UCIName.clear();
    setName(entryName);
}

void ACTeamData::clear()
{
    TeamDataBase::clear();
    BestDatum = QDate();
    BestOrt.clear();
    Email.clear();
    Best = 0;
}

int ACTeamData::minAthletes() const
{
    return ReglementDB::athletesPerDiszi(discipline);
}

int ACTeamData::maxAthletes() const
{
    return minAthletes();
}

int ACTeamData::maxSubstitutes() const
{
    const int max = maxAthletes();
    // Whole-number division: six athletes allow 2 substitutes, four allow 1, and singles and pairs
    // none.
    return max <= 2 ? 0 : max / 2 - 1;
}

void ACTeamData::dump() const
{
    TeamDataBase::dump();
    qDebug() << "ACTeamData: PbBest" << BestDatum << BestOrt << Best;
    qDebug() << "ACTeamData: Email:" << Email;
}

bool ACTeamData::operator==(const ACTeamData& other) const
{
    return TeamDataBase::operator==(other) && Best == other.Best && BestDatum == other.BestDatum
           && BestOrt == other.BestOrt && Email == other.Email;
}

void ACTeamData::toStarter(Starter_t& out) const
{
    // The record has six places. Those without a regular stay 0, regulars beyond the sixth are not
    // carried over, and neither are the substitutes.
    for (int i = 0; i < 6; ++i)
        out.s[i] = 0;
    for (int i = 0; i < regulars.size() && i < 6; ++i)
        out.s[i] = regulars.at(i);
    out.Diszi = discipline;
    toCharBuffer(out.WbName, Name, int(sizeof(out.WbName)));
    out.PbDatum = plainDateSeconds(dateToSeconds(BestDatum));
    toCharBuffer(out.PbOrt, BestOrt, int(sizeof(out.PbOrt)));
    out.Bestleistung = Best;
    out.m_w = gender;
    out.AK = ageClass;
}

void ACTeamData::fromStarter(const Starter_t& in)
{
    // What the record does not carry, such as Email, is thereby left empty instead of keeping a
    // former team's value.
    clear();
    for (int i = 0; i < 6; ++i) {
        if (in.s[i] != 0)
            addRegular(in.s[i]);
    }
    discipline = in.Diszi;
    setName(fromText(in.WbName, int(sizeof(in.WbName))));
    BestDatum = secondsToDate(in.PbDatum);
    // A record from the network or an import carries raw bytes.
    BestOrt = sqlSafe(fromText(in.PbOrt, int(sizeof(in.PbOrt))));
    Best = in.Bestleistung;
    gender = in.m_w;
    ageClass = in.AK;
}

SqlStatement ACTeamData::storeStatement() const
{
    // The 18 values are added in the column order of createTeamsText: the ID, six regulars, eight
    // single fields, two substitutes and Email. The calls below must keep that order.
    SqlStatement s = SqlStatement::insertOrReplace(teamsTable, 18);
    s.rowId(ID);
    for (int i = 0; i < 6; ++i)
        s.nextNumber(i < regulars.size() ? regulars.at(i) : 0);
    s.nextNumber(discipline);
    s.nextText(sqlSafe(Name));
    s.nextText(sqlSafe(UCIName));
    s.nextNumber(dateToSeconds(BestDatum));
    s.nextText(sqlSafe(BestOrt));
    s.nextNumber(Best);
    s.nextLetter(sexToChar(gender));
    s.nextLetter(akToChar(ageClass));
    // The table has two columns for substitutes, so a third is not stored; a free place is written
    // as 0.
    for (int i = 0; i < 2; ++i)
        s.nextNumber(i < substitutes.size() ? substitutes.at(i) : 0);
    s.nextText(sqlSafe(Email));
    s.sql(" );");
    return s;
}

const QString& ACTeamData::sqlInsertUpdate()
{
    return keepText(storeStatement());
}

const QString& ACTeamData::keepText(const SqlStatement& statement)
{
    // The text is kept in sql so that the returned reference outlasts the call. The next statement
    // kept overwrites it.
    sql = statement.toText();
    qDebug("ACTeamData::sqlInsertUpdate %s", qPrintable(sql));
    return sql;
}

QString ACTeamData::refusedText() const
{
    // QT_TRANSLATE_NOOP only marks the labels for translation in the context "RecordTable"; it
    // does not translate them here.
    return RecordTable::refusedText({{QT_TRANSLATE_NOOP("RecordTable", "Teamname"), &Name},
                                     {QT_TRANSLATE_NOOP("RecordTable", "UCI-Name"), &UCIName},
                                     {QT_TRANSLATE_NOOP("RecordTable", "Ort der Bestleistung"), &BestOrt},
                                     {QT_TRANSLATE_NOOP("RecordTable", "E-Mail"), &Email}});
}

int ACTeamData::insertIntoDB(JorvDB& db)
{
    // Cleared before the statement is built, so that a copy of a stored team is added as a row of
    // its own instead of being written over the original.
    ID = 0;
    if (RecordTable::refuse(&db, refusedText()))
        return -1;
    const SqlStatement statement = storeStatement();
    keepText(statement);
    return RecordTable::insertedId(ID, db.execInsert(statement));
}

bool ACTeamData::updateInDB(JorvDB& db)
{
    // Without a positive ID there is no row to update, and storing would add a team instead.
    if (ID <= 0) {
        lastError = 9;
        return false;
    }
    if (RecordTable::refuse(&db, refusedText())) {
        lastError = 0;
        return false;
    }
    const SqlStatement statement = storeStatement();
    keepText(statement);
    return db.exec(statement);
}

bool ACTeamData::createTable(JorvDB& db)
{
    // An existing table keeps its rows and only gets the columns it lacks.
    if (db.tableExists(QLatin1String(teamsTable)))
        return upgradeTable(db);
    return db.exec(QString::fromLatin1(createTeamsText).arg(QLatin1String(teamsTable)));
}

bool ACTeamData::upgradeTable(JorvDB& db)
{
    if (!db.tableExists(QLatin1String(teamsTable)))
        return false;
    QueryResult columns;
    db.columns(teamsTable, columns);
    const QStringList& names = columns.columnNames;
    // m_w stands for the four columns that are added together. Email is looked up separately, so a
    // table that already has m_w but no Email gets just that one.
    if (!names.contains(QLatin1String("m_w"), Qt::CaseSensitive)) {
        qDebug("ALTE MELDELISTE update TEAMS");
        db.exec(QString::asprintf("ALTER TABLE %s ADD COLUMN m_w CHAR;", teamsTable));
        db.exec(QString::asprintf("ALTER TABLE %s ADD COLUMN ak CHAR;", teamsTable));
        db.exec(QString::asprintf("ALTER TABLE %s ADD COLUMN r1 INTEGER;", teamsTable));
        if (!db.exec(QString::asprintf("ALTER TABLE %s ADD COLUMN r2 INTEGER;", teamsTable)))
            return false;
    }
    if (!names.contains(QLatin1String("Email"), Qt::CaseSensitive)) {
        qDebug("ALTE MELDELISTE update TEAMS");
        return db.exec(QString::asprintf("ALTER TABLE %s ADD COLUMN Email VARCHAR(32);", teamsTable));
    }
    return true;
}

bool ACTeamData::readFromDB(JorvDB& db, JorvDBList<ACTeamData>& list, const ACTeamData* filter)
{
    list.clear();
    QString s = QString::asprintf("SELECT * FROM %s", teamsTable);
    if (filter) {
        // Conditions are joined with AND, and a field that is not set adds none, so an empty
        // filter selects every team.
        bool first = true;
        auto condition = [&s, &first](const QString& text) {
            s += first ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
            s += text;
            first = false;
        };
        if (filter->discipline != 0)
            condition(QStringLiteral(" Diszi = %1").arg(filter->discipline));
        for (int i = 0; i < filter->regulars.size(); ++i) {
            // Regulars are compared place by place: 7 at index 1 asks for s1 = 7 and does not find
            // a team that has 7 in s0.
            if (filter->regulars.at(i) > 0)
                condition(QStringLiteral(" s%1 = %2").arg(i).arg(filter->regulars.at(i)));
        }
        if (filter->ID > 0)
            condition(QStringLiteral(" ID = %1").arg(filter->ID));
    }
    s += QLatin1Char(';');
    qDebug("ACTeamData::readFromDB %s", qPrintable(s));

    QueryResult result;
    if (!db.query(s, result))
        return false;
    for (const QStringList& row : result.rows)
        list.append(teamOfRow(row));
    return true;
}

bool ACTeamData::readFromDB(JorvDB& db, JorvDBList<ACTeamData>& list, int discipline)
{
    ACTeamData filter;
    // Discipline 0 adds no condition and so lists the teams of every discipline.
    filter.discipline = discipline;
    return readFromDB(db, list, &filter);
}

bool ACTeamData::getById(JorvDB& db, ACTeamData& out, int id)
{
    // A filter without a positive ID would match every team.
    if (id <= 0) {
        out.clear();
        return false;
    }
    ACTeamData filter;
    filter.ID = id;
    JorvDBList<ACTeamData> list;
    // A failed read and a missing row both end in false with out cleared; readStored() tells the
    // two apart.
    if (readFromDB(db, list, &filter) && list.size() == 1) {
        out = list.first();
        return true;
    }
    out.clear();
    return false;
}

bool ACTeamData::readStored(JorvDB& db, int id, ACTeamData& out, bool& stored)
{
    // The return value says whether the read worked, stored whether there is such a team. An ID of
    // 0 or less gives true with stored false, without a query.
    stored = false;
    out.clear();
    if (id <= 0)
        return true;
    const QByteArray sql = QByteArray("SELECT * FROM ") + teamsTable + " WHERE ID = ?1;";
    int rows = 0;
    ACTeamData read;
    JorvDB::QueryBatch batch(&db);
    const bool ok = batch.queryKept(sql.constData(), {id}, [&rows, &read](const JorvDBRow& row) {
        // Further rows are counted but not taken, and more than one row leaves stored false.
        if (++rows > 1)
            return;
        QStringList values;
        for (int i = 0; i < row.count(); ++i)
            values << row.text(i);
        read = teamOfRow(values);
    });
    if (!ok)
        return false;
    stored = rows == 1;
    if (stored)
        out = read;
    return true;
}

bool ACTeamData::deleteFromDB(JorvDB& db, int id)
{
    if (id == 0)
        return false;
    return db.exec(QString::asprintf("DELETE FROM %s WHERE ID = %d;", teamsTable, id));
}

bool ACTeamData::deleteAll(JorvDB& db)
{
    // Inside a caller's transaction the deletion becomes part of it.
    if (db.inTransaction())
        return db.exec(QString::asprintf("DELETE FROM %s;", teamsTable));
    const bool ok =
        db.exec(QString::asprintf("BEGIN TRANSACTION delete_teams;DELETE FROM %s;", teamsTable));
    if (!ok) {
        db.exec("ROLLBACK TRANSACTION delete_teams;");
        return false;
    }
    // SQLite refuses VACUUM within a transaction, so it has to follow the COMMIT; for the same
    // reason the branch for a caller's transaction goes without it.
    if (!db.exec("COMMIT TRANSACTION delete_teams; VACUUM;")) {
        // A COMMIT that failed leaves the transaction open.
        db.exec("ROLLBACK TRANSACTION delete_teams;");
        return false;
    }
    return true;
}

// The index holds positions in the list, and prepared remembers the size they were made for. Only
// a change of size is noticed later, so a list whose teams are altered in place needs a new index.
SimilarTeams::SimilarTeams(const JorvDBList<ACTeamData>& list) : list(list), prepared(list.size())
{
    for (int position = 0; position < list.size(); ++position) {
        const ACTeamData& team = list.at(position);
        std::vector<int> athletes(team.regulars.cbegin(), team.regulars.cend());
        athletes.insert(athletes.end(), team.substitutes.cbegin(), team.substitutes.cend());
        std::sort(athletes.begin(), athletes.end());
        // An athlete who stands in a team twice is entered once, so each position appears once per
        // athlete.
        athletes.erase(std::unique(athletes.begin(), athletes.end()), athletes.end());
        for (const int athlete : athletes)
            byAthlete.emplace_back(athlete, position);
        if (team.regulars.isEmpty())
            withoutRegulars.push_back(position);
        if (athletes.empty())
            withoutAthletes.push_back(position);
    }
    // Positions ascend within each athlete.
    std::sort(byAthlete.begin(), byAthlete.end());
}

SimilarTeams::NamedRange SimilarTeams::naming(int athlete) const
{
    // Positions start at 0, so a pair with -1 sorts before the athlete's first entry and one with
    // the largest int after the last. An athlete nobody names gives an empty range.
    const auto from = std::lower_bound(byAthlete.cbegin(), byAthlete.cend(), Named(athlete, -1));
    return {from, std::upper_bound(from, byAthlete.cend(), Named(athlete, std::numeric_limits<int>::max()))};
}

// The same team names every athlete the team names: only the listed teams
// that name its athlete named by the fewest can be; of a team that names
// none, only the listed teams that name none.
const ACTeamData* SimilarTeams::findSame(const ACTeamData& team) const
{
    using Traits = JorvDBListTraits<ACTeamData>;
    // With another size the stored positions may point to other teams or past the end, so the list
    // searches by itself.
    if (list.size() != prepared)
        return list.findSame(team, false);
    const auto same = [&](int position) -> const ACTeamData* {
        const ACTeamData& element = list.at(position);
        // A listed team with the same ID is the team itself and does not count as a match.
        return Traits::id(element) != Traits::id(team) && Traits::isSame(element, team) ? &element : nullptr;
    };
    if (team.regulars.isEmpty() && team.substitutes.isEmpty()) {
        for (const int position : withoutAthletes) {
            if (const ACTeamData* found = same(position))
                return found;
        }
        return nullptr;
    }
    NamedRange fewest;
    bool first = true;
    for (const QList<int>* athletes : {&team.regulars, &team.substitutes}) {
        for (const int athlete : *athletes) {
            const NamedRange named = naming(athlete);
            // If athlete 5 is named by three listed teams and athlete 8 by one, only that one is
            // compared. An athlete nobody names makes the range empty, and the search ends at
            // once.
            if (first || named.second - named.first < fewest.second - fewest.first)
                fewest = named;
            first = false;
        }
    }
    for (auto named = fewest.first; named != fewest.second; ++named) {
        if (const ACTeamData* found = same(named->second))
            return found;
    }
    return nullptr;
}

// A similar team shares an athlete with the team, unless neither has
// regulars: the listed teams that name one of its athletes, and without
// regulars of its own those without regulars, in list order.
const ACTeamData* SimilarTeams::findSimilar(const ACTeamData& team, bool ask,
                                            const JorvDBList<ACTeamData>::Question& question) const
{
    using Traits = JorvDBListTraits<ACTeamData>;
    if (list.size() != prepared)
        return list.findSimilar(team, ask, nullptr, question);
    std::vector<int> athletes;
    for (const QList<int>* named : {&team.regulars, &team.substitutes}) {
        for (const int athlete : *named) {
            // Empty places are left out, since sharing one does not make teams similar.
            if (athlete > 0)
                athletes.push_back(athlete);
        }
    }
    std::sort(athletes.begin(), athletes.end());
    athletes.erase(std::unique(athletes.begin(), athletes.end()), athletes.end());
    std::vector<int> candidates;
    if (team.regulars.isEmpty())
        candidates = withoutRegulars;
    for (const int athlete : athletes) {
        const NamedRange named = naming(athlete);
        std::transform(named.first, named.second, std::back_inserter(candidates),
                       [](const Named& entry) { return entry.second; });
    }
    // A team that shares two athletes is collected twice. Sorting brings back the list order and
    // makes the repeats adjacent, so that unique() can drop them.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    // The candidates only narrow the search; isSimilar() still decides about each of them.
    return list.findSimilarAt(
        team, ask, candidates, [&](int position) { return Traits::isSimilar(list.at(position), team); }, question);
}
