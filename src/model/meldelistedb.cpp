/*
 * Stores and reads the entries and teams of an entries file on top of the address database, with
 * two record shapes side by side: the plain Starter_t and the ACCompetitorData object. Inserting
 * or updating an entry normally asks a hook that may change or refuse it, then runs the statement,
 * then announces the change. Reads of plain records run the object read as well, because that one
 * decides which team an entry belongs to. Clubs, athletes and teams are deleted only after a
 * search for records that still name them. Failures leave their reason in lastError, so checks
 * that run queries of their own must preserve it.
 */
#include "model/meldelistedb.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/recordtable.h"

#include <QDebug>
#include <QRegularExpression>
#include <QVector>

#include <cstring>

namespace {

const char* const starterTable = "starter";

// The entry columns and the best result of its stored team, 51 in all.
const char* const selectStarterText =
    "SELECT starter.ID, starter.Verein, starter.WbName,starter.s0, starter.s1, starter.s2, starter.s3, "
    "starter.s4, starter.s5,starter.Prufsumme, starter.PbDatum, starter.PbOrt, starter.m_w, "
    "starter.Diszi, starter.AK ,starter.Bestleistung, starter.aufgestellt ,starter.u0, starter.u1, "
    "starter.u2, starter.u3, starter.u4, starter.u5, starter.u6, starter.u7, starter.u8, starter.u9, "
    "starter.u10 ,starter.u11, starter.u12, starter.u13, starter.u14, starter.u15, starter.u16, "
    "starter.u17, starter.u18, starter.u19, starter.u20,starter.u21, starter.u22, starter.u23, "
    "starter.u24, starter.u25, starter.u26, starter.u27 ,starter.u28 ,starter.u29, starter.teamID , "
    "Teams.BestDatum, Teams.BestOrt, Teams.Best FROM starter LEFT JOIN Teams ON starter.teamID =  Teams.ID ";

// isRefusal() knows a refusal by this ending, so a message about one must have nothing after it.
const char* const refusedByUser = "refused by user";

// An all-zero record doubles as the empty filter: getStarter() takes a zero field as no condition.
void zero(Starter_t& starter)
{
    memset(&starter, 0, sizeof(starter));
}

// A text field of the plain record, read up to its NUL within the field.
QString fieldText(const char* field, int size)
{
    return fromText(field, size);
}

// A code field of the plain record: Latin-1 up to its NUL, at most 8 bytes.
QString codeText(const char* field)
{
    return QString::fromLatin1(field, int(qstrnlen(field, 8)));
}

// Appends piece to name as far as it fits in maxBytes, never splitting a
// character.
void appendCut(QByteArray& name, const QString& piece, int maxBytes)
{
    // Room is counted in UTF-8 bytes: with 2 bytes left "é" still fits, while "€" needs 3 and is
    // left out whole.
    const int room = maxBytes - name.size();
    if (room <= 0)
        return;
    const QByteArray bytes = piece.toUtf8();
    name += bytes.left(utf8CutLength(bytes, room));
}

// The team number at the end of an old team name: " 2", " II", ... behind
// the first six characters, followed by the end or a separator, below 20.
QString teamNumber(const QString& oldName)
{
    static const QRegularExpression number(QStringLiteral(" (\\d+|[XIV]+|[xiv]+)"));
    // Runs of white space become one space, which the pattern's single leading space relies on.
    const QString name = oldName.simplified();
    int from = 0;
    while (from <= name.size()) {
        const QRegularExpressionMatch match = number.match(name, from);
        if (!match.hasMatch())
            break;
        const int start = match.capturedStart();
        const int end = match.capturedEnd();
        const QString captured = match.captured(1);
        // Characters below "/" separate, among them space, comma, hyphen and full stop; letters,
        // digits and "/" itself do not. In "Club Vorwald 2" the " V" at 4 is followed by a letter
        // and passed over, then " 2" at 12 is taken.
        const bool separated = end >= name.size() || name.at(end).unicode() < 0x2F;
        bool isNumber = false;
        int value = captured.toInt(&isNumber);
        const bool digits = captured.at(0).isDigit();
        if (!isNumber)
            value = digits ? 20 : 0; // too long to read counts as too large; Roman numerals read as 0
        // The bound of 20 keeps a number such as 1921 from being read as a team number.
        if (start > 5 && separated && value < 20)
            return captured;
        // A match ends before the next space, so the word right behind a rejected one can still
        // match.
        from = end;
    }
    return QString();
}

// Keeps the error text of the database over a check that runs a query of
// its own.
class KeepError
{
public:
    explicit KeepError(JorvDB* db) : db(db), text(db->lastError) {}
    // Restoring in the destructor covers every way out of the scope, early returns included.
    ~KeepError() { db->lastError = text; }
    KeepError(const KeepError&) = delete;
    KeepError& operator=(const KeepError&) = delete;

private:
    JorvDB* db;
    QString text;
};

} // namespace

MeldeListeDB::MeldeListeDB()
{
    expectedMagic = MELDELISTE_DB_MAGIC;
}

MeldeListeDB::~MeldeListeDB() = default;

bool MeldeListeDB::init()
{
    // -1 stands for a file not marked yet. If the base class's init() leaves another mark, the
    // file is new and gets this class's mark and tables.
    if (magic() == -1) {
        AddressDB::init();
        if (magic() != -1) {
            qDebug("this is a new Database, setting up for usage ...");
            const bool marked = setMagic(MELDELISTE_DB_MAGIC);
            // Both always run; "Teams" must be there before anything
            // upgrades it.
            const bool entries = ACCompetitorData::createTable(this);
            const bool teams = ACTeamData::createTable(*this);
            // Back at -1, a file with only part of its tables is not taken for a finished one: the
            // test below fails and init() reports an error.
            if (!marked || !entries || !teams)
                setMagic(-1);
        }
    }
    // Named with its class, so the call does not go to a derived class's version.
    if (magic() == MELDELISTE_DB_MAGIC)
        return MeldeListeDB::createTables();

    unlockRead(nullptr);
    unlockWrite(nullptr);
    // Set after the two unlock calls, so that nothing they may write to lastError replaces it.
    lastError = errorText(8);
    qDebug("%s", qPrintable(lastError));
    return false;
}

bool MeldeListeDB::createTables()
{
    // A closed or locked file is left as it is, and that is no failure.
    if (!isOpen() || readLocked || writeLocked)
        return true;
    // The four results are collected first and joined at the end; chained with && directly, one
    // failure would skip the steps after it.
    const bool address = AddressDB::createTables();
    // Files older than the teams table get it first (their teams still wait
    // in the old team table for the score layer's conversion); the entries'
    // upgrade looks at it too.
    const bool created = ACTeamData::createTable(*this);
    const bool entries = ACCompetitorData::upgradeTable(this);
    const bool teams = ACTeamData::upgradeTable(*this);
    return address && created && entries && teams;
}

void MeldeListeDB::setWriteError(const char* operation, int code)
{
    // Another program holding the file is told in the program's words
    // alone: no operation's name before them.
    if (code == 0 && lastError == heldText())
        return;
    // Code 0 means that the reason already stands in lastError; another code brings its own text.
    // The result reads like "updateTeam(): reason".
    const QString reason = code != 0 ? errorText(code) : lastError;
    lastError = QString::fromLatin1(operation) + QStringLiteral("(): ") + reason;
}

// ---- entries ----

SqlStatement MeldeListeDB::starterStatement(const Starter_t& starter)
{
    return starterStatement(starter, starter.PbDatum);
}

// The date comes separately because it has 64 bits here and may be one that the record's own
// PbDatum cannot hold.
SqlStatement MeldeListeDB::starterStatement(const Starter_t& starter, qint64 bestDate)
{
    ACCompetitorData::StoreValues v;
    v.ID = starter.ID;
    v.Verein = starter.Verein;
    v.WbName = fieldText(starter.WbName, int(sizeof(starter.WbName)));
    for (int i = 0; i < 6; ++i)
        v.athletes[i] = starter.s[i];
    v.checkSum = starter.Prufsumme;
    v.bestDate = bestDate;
    v.bestPlace = fieldText(starter.PbOrt, int(sizeof(starter.PbOrt)));
    v.gender = starter.m_w;
    v.discipline = starter.Diszi;
    v.ageClass = starter.AK;
    v.best = starter.Bestleistung;
    v.given = starter.aufgestellt;
    // Each place adds one code, an empty one too, so that a code's position in the list stays its
    // place number.
    for (int i = 0; i < FigureCodeList::Places; ++i)
        v.codes.append(codeText(starter.u[i]));
    v.teamID = starter.teamID;
    return ACCompetitorData::storeStatement(v);
}

// Builds the statement twice, from the plain record and from the object made of it. The one from
// the plain record is run; the other serves only to log a difference between the two ways.
bool MeldeListeDB::storeStarter(const Starter_t& starter, const char* label, int* rowId, qint64 bestDate)
{
    const SqlStatement statement = starterStatement(starter, bestDate);
    ACCompetitorData object(starter);
    // The object took its date from PbDatum; without the wide date the comparison would report a
    // difference that is none.
    object.team.BestDatum = secondsToDate(bestDate);
    const SqlStatement objectStatement = ACCompetitorData::storeStatement(object.storeValues());
    if (statement != objectStatement) {
        qDebug("%s", label);
        qDebug("%s", qPrintable(statement.toText()));
        qDebug("%s", qPrintable(objectStatement.toText()));
    }
    // The flag tells whether the entry has a team, in which case more than the entry's own row is
    // at stake and a savepoint is used.
    return ACCompetitorData::execStore(this, statement, starter.teamID > 0, rowId);
}

int MeldeListeDB::insertStarter(ACCompetitorData& competitor)
{
    // Cleared before the hook, so that its receivers see a record without an ID.
    competitor.ID = 0;
    if (!passesHook(competitor, "insertStarter"))
        return -1;
    return insertPassedStarter(competitor);
}

// Receivers answer through the reference to ok and may change the record itself, which takes
// direct connections. Without a receiver ok stays true and the record passes.
bool MeldeListeDB::passesHook(ACCompetitorData& competitor, const char* operation)
{
    bool ok = true;
    emit competitorHook(competitor, ok);
    if (!ok)
        lastError = QLatin1String(operation) + QStringLiteral("(): ") + QLatin1String(refusedByUser);
    return ok;
}

bool MeldeListeDB::isRefusal(const QString& error)
{
    return error.endsWith(QLatin1String(refusedByUser));
}

int MeldeListeDB::insertPassedStarter(ACCompetitorData& competitor)
{
    // Cleared again, because a receiver of the hook may have set an ID, and because this method
    // can be called without insertStarter().
    competitor.ID = 0;
    const int id = competitor.insertIntoDB(this);
    if (id <= 0)
        return -1;
    competitor.ID = id;
    // The lambda holds its own copy of the ID and does not depend on the local variable, whenever
    // it is run.
    announce([this, announced = id] { emit signalStarterChanged(announced); });
    return id;
}

int MeldeListeDB::insertStarter(Starter_t& starter)
{
    starter.ID = 0;
    bool ok = true;
    emit starterHook(starter, ok);
    if (!ok) {
        lastError = QStringLiteral("insertStarter(): ") + QLatin1String(refusedByUser);
        return -1;
    }
    // An insert stays an insert: an ID given by a receiver would replace
    // that row.
    starter.ID = 0;
    // With a team the entry is stored in a savepoint, whose COMMIT may be
    // refused after the INSERT ran: the row ID is the record's only then.
    int rowId = -1;
    const bool stored = storeStarter(starter, "insertStarter differ", &rowId, starter.PbDatum);
    if (RecordTable::insertedId(starter.ID, stored ? rowId : -1) < 1)
        return -1;

    // The row is stored: the record takes the form every read gives it.
    const int id = starter.ID;
    // The record itself is the filter; with its ID set, its other fields add no condition.
    PointerList<Starter_t> list;
    // A failure here is only logged: the row exists, so the ID is still returned and the change
    // announced.
    if (getStarter(list, &starter, 0) && !list.isEmpty())
        starter = *list.at(0);
    else
        qDebug("%s", qPrintable(QStringLiteral("insertStarter(): reading back ID=%1 failed: ").arg(id) + lastError));
    announce([this, announced = id] { emit signalStarterChanged(announced); });
    return id;
}

bool MeldeListeDB::updateStarter(Starter_t& starter)
{
    if (starter.ID < 1) {
        lastError = QStringLiteral("updateStarter (): ") + errorText(9);
        return false;
    }
    bool ok = true;
    emit starterHook(starter, ok);
    if (!ok) {
        lastError = QStringLiteral("updateStarter (): ") + QLatin1String(refusedByUser);
        return false;
    }
    // A receiver may have changed the record: an update stays an update.
    if (starter.ID < 1) {
        lastError = QStringLiteral("updateStarter (): ") + errorText(9);
        return false;
    }
    // The insert passes PbDatum as it is, but an update must not wipe out a stored date that the
    // plain record was unable to show.
    if (!storeStarter(starter, "updateStarter differ", nullptr, bestDateKept(starter)))
        return false;
    announce([this, announced = starter.ID] { emit signalStarterChanged(announced); });
    return true;
}

qint64 MeldeListeDB::bestDateKept(const Starter_t& starter)
{
    // A date given by the caller wins, and the stored row is not read at all.
    if (starter.PbDatum != 0)
        return starter.PbDatum;
    // A stored best date the plain record cannot carry (plainDateSeconds())
    // reached it as none; it stays unless the entry moves to another team.
    const KeepError keep(this);
    ACCompetitorData stored;
    // Had the stored date fitted the plain record, the caller would have seen it, so its 0 then
    // really means none. An entry that cannot be read or that changes its team also gets 0.
    if (!getACCompetitorById(stored, starter.ID) || stored.team.ID != starter.teamID
        || plainDateSeconds(dateToSeconds(stored.team.BestDatum)) != 0)
        return 0;
    return dateToSeconds(stored.team.BestDatum);
}

bool MeldeListeDB::updateStarter(ACCompetitorData& competitor)
{
    bool ok = true;
    emit competitorHook(competitor, ok);
    if (!ok) {
        lastError = QStringLiteral("updateStarter (): ") + QLatin1String(refusedByUser);
        return false;
    }
    return updateACCompetitor(competitor);
}

// Stores without asking the hook; updateStarter() is the way that asks it first.
bool MeldeListeDB::updateACCompetitor(ACCompetitorData& competitor)
{
    if (!competitor.updateInDB(this)) {
        setWriteError("updateACCompetitor", competitor.error);
        return false;
    }
    announce([this, announced = competitor.ID] { emit signalStarterChanged(announced); });
    return true;
}

bool MeldeListeDB::deleteStarter(int ID)
{
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    if (!exec(QString::asprintf("DELETE FROM %s WHERE ID = %d", starterTable, ID)))
        return false;
    announce([this, announced = ID] { emit signalStarterRemoved(announced); });
    return true;
}

// No start numbers are known at this level; 0 stands for none.
int MeldeListeDB::getStartNr(int ID)
{
    Q_UNUSED(ID)
    return 0;
}

void MeldeListeDB::getStartNrs(QHash<int, int>& numbers, const QList<int>& ids)
{
    numbers.clear();
    // Each ID asked for gets a key, also when its number is 0.
    for (int id : ids)
        numbers.insert(id, getStartNr(id));
}

// Writes the one column directly: no hook is asked and no change is announced, so a caller that
// needs either has to see to it.
bool MeldeListeDB::renameStarter(int ID, const QString& name)
{
    const QString statement = QStringLiteral("UPDATE ") + QLatin1String(starterTable)
                              + QStringLiteral(" SET  WbName = ") + sqlSafeLiteral(name)
                              + QStringLiteral(" WHERE ID = ") + QString::number(ID) + QLatin1Char(';');
    return exec(statement);
}

int MeldeListeDB::countStarters()
{
    return count(starterTable);
}

// ---- address overrides ----

bool MeldeListeDB::deleteVerein(int ID)
{
    Starter_t filter;
    zero(filter);
    filter.Verein = ID;
    PointerList<Starter_t> entries;
    // A guard that cannot look lets nothing through.
    if (!getStarter(entries, &filter, 0))
        return false;
    for (const Starter_t* entry : qAsConst(entries.items)) {
        // The comparison is needed because a filter by club also brings the entries with a
        // negative club number. When club 5 is to go, an entry with -3 is read too but must not
        // hold it back.
        if (entry->Verein == ID) {
            lastError = tr("Dem Verein sind noch Wertungsbogen zugeordnet!");
            return false;
        }
    }
    return AddressDB::deleteVerein(ID);
}

bool MeldeListeDB::deleteSportler(int ID)
{
    Athlete person;
    if (!getAthlete(person, ID))
        return true;

    // Every entry counts, also those of a club the athlete has left.
    QueryResult named;
    const QString statement =
        QString::asprintf("SELECT ID FROM %s WHERE s0 = %d OR s1 = %d OR s2 = %d OR s3 = %d OR s4 = %d OR s5 = %d;",
                          starterTable, ID, ID, ID, ID, ID, ID);
    if (!query(statement, named))
        return false;
    if (!named.rows.isEmpty()) {
        lastError = tr("Der Sportler ist noch in Wertungsbögen enthalten!");
        return false;
    }

    // Read without a filter, since a team's members are tested on the record by contains(), not by
    // the query.
    JorvDBList<ACTeamData> teams;
    if (!ACTeamData::readFromDB(*this, teams, nullptr))
        return false;
    for (const ACTeamData& team : qAsConst(teams)) {
        if (team.contains(ID)) {
            lastError = tr("Der Sportler ist noch in Teams enthalten!");
            return false;
        }
    }
    return AddressDB::deleteSportler(ID);
}

int MeldeListeDB::joinSportler(int ID1, int ID2)
{
    const int kept = AddressDB::joinSportler(ID1, ID2);
    if (lastJoinMerged) {
        // The base class decides which of the two stays. If joining 4 and 9 keeps 9, then 4 is the
        // removed one and each of the columns s0 to s5 that holds 4 gets 9.
        const int removed = ID1 == kept ? ID2 : ID1;
        for (int i = 0; i < 6; ++i) {
            const QString statement =
                QString::asprintf("UPDATE %s SET s%d = %d WHERE s%d = %d;", starterTable, i, kept, i, removed);
            qDebug("%s", qPrintable(statement));
            exec(statement);
        }
        // Now nothing but a team can keep the removed athlete.
        AddressDB::joinSportler(ID1, ID2);
    }
    return kept;
}

// ---- teams ----

int MeldeListeDB::insertTeam(ACTeamData& team)
{
    // Teams have no hook; the change is announced only for a real row ID.
    const int id = team.insertIntoDB(*this);
    if (id > 0)
        announce([this, announced = id] { emit signalTeamChanged(announced); });
    return id;
}

bool MeldeListeDB::updateTeam(ACTeamData& team)
{
    if (!team.updateInDB(*this)) {
        // The team's own lastError is a code here, which setWriteError() turns into a text.
        setWriteError("updateTeam", team.lastError);
        return false;
    }
    announce([this, announced = team.ID] { emit signalTeamChanged(announced); });
    return true;
}

bool MeldeListeDB::deleteTeam(int ID)
{
    // Without a team ID the entries read would be all entries.
    if (ID < 1) {
        lastError = errorText(9);
        return false;
    }
    JorvDBList<ACCompetitorData> entries;
    // A guard that cannot look lets nothing through.
    if (!getTeamCompetitors(entries, ID, 0))
        return false;
    // The team's entries were read by its ID alone, so a single one is enough to keep it.
    if (!entries.isEmpty()) {
        lastError = tr("Das Team kann nicht gelöscht werden, weil ihm noch Wertungsbogen zugeordnet sind!");
        return false;
    }
    // The file's reason of a refused delete stays.
    if (!ACTeamData::deleteFromDB(*this, ID))
        return false;
    announce([this, announced = ID] { emit signalTeamRemoved(announced); });
    return true;
}

// Clears away the team an entry has just left for the team now, if no entry uses it any more and
// now holds its e-mail address and best result. Keeping the team is a success as well; false means
// that a read or the delete failed.
bool MeldeListeDB::dropTeamLeft(int ID, int now)
{
    if (ID < 1 || ID == now)
        return true;
    JorvDBList<ACCompetitorData> entries;
    if (!getTeamCompetitors(entries, ID, 0))
        return false;
    // Another entry still belongs to the team, so it stays.
    if (!entries.isEmpty())
        return true;
    // The row named now as read; none (cleared) where no row holds it.
    ACTeamData left;
    ACTeamData named;
    bool stored = false;
    bool namedStored = false;
    if (!ACTeamData::readStored(*this, ID, left, stored) || !ACTeamData::readStored(*this, now, named, namedStored))
        return false;
    // Read from left to right, the first true ends it: no such row, an e-mail address or a best
    // result that now lacks. Only when none of these holds is deleteTeam() reached, and its result
    // is the answer.
    return !stored || !named.holdsEmailOf(left) || !named.holdsBestOf(left) || deleteTeam(ID);
}

bool MeldeListeDB::getTeamById(ACTeamData& team, int ID)
{
    return ACTeamData::getById(*this, team, ID);
}

bool MeldeListeDB::getTeams(JorvDBList<ACTeamData>& list, const ACTeamData* filter)
{
    return ACTeamData::readFromDB(*this, list, filter);
}

bool MeldeListeDB::getTeams(JorvDBList<ACTeamData>& list, int discipline)
{
    return ACTeamData::readFromDB(*this, list, discipline);
}

int MeldeListeDB::assignCompetitorsToTeam(ACTeamData& team)
{
    return ACCompetitorData::assignCompetitorsToTeam(this, team);
}

// ---- queries ----

bool MeldeListeDB::getStarter(PointerList<Starter_t>& list, const Starter_t* filter, int order)
{
    list.clear();
    // The records made with new below belong to the list from then on.
    list.autoDelete = true;

    QString s = QLatin1String(selectStarterText);
    RecordTable::Conditions where;
    if (filter) {
        // The strongest key stands alone: with ID 7 and club 3 set, only the ID is asked for. A
        // team comes next, and only without either are the remaining fields joined, each of them
        // counting when it is not zero.
        if (filter->ID != 0) {
            where.add(QString::asprintf("starter.ID = %d", filter->ID));
        } else if (filter->teamID > 0) {
            where.add(QString::asprintf("starter.TeamID = %d", filter->teamID));
        } else {
            // Entries with a negative club number come along whichever club is asked for; a caller
            // that wants exactly one club compares again, as deleteVerein() does.
            if (filter->Verein != 0)
                where.add(QString::asprintf("(starter.Verein = %d OR starter.Verein < 0)", filter->Verein));
            if (filter->WbName[0] != '\0')
                where.add(QStringLiteral("starter.WbName = ")
                          + sqlSafeLiteral(fieldText(filter->WbName, int(sizeof(filter->WbName)))));
            if (filter->m_w != 0)
                where.add(QString::asprintf("starter.m_w = '%c'", sexToChar(filter->m_w)));
            if (filter->Diszi != 0)
                where.add(QString::asprintf("starter.Diszi = '%c'", disziToChar(filter->Diszi)));
            if (filter->AK != 0)
                where.add(QString::asprintf("starter.AK = '%c'", akToChar(filter->AK)));
            if (filter->aufgestellt != 0)
                where.add(QString::asprintf("starter.aufgestellt = %d", int(filter->aufgestellt)));
            for (int i = 0; i < 6; ++i) {
                if (filter->s[i] != 0)
                    where.add(QString::asprintf("starter.s%d = %d ", i, filter->s[i]));
            }
        }
    }
    s += where.text();
    s += ACCompetitorData::orderText(order);

    QueryResult result;
    const bool ok = query(s, result);
    // The best result of each entry's stored team, by position in the list.
    struct TeamBest
    {
        qint32 date = 0;
        QString place;
        quint16 points = 0;
    };
    // Grows by one with each record appended to the list, so that the same index serves both
    // further down.
    QVector<TeamBest> teamBest;
    if (!ok) {
        qDebug("%s", qPrintable(QStringLiteral("getStarter failed: ") + lastError));
    } else {
        for (const QStringList& row : qAsConst(result.rows)) {
            auto* r = new Starter_t;
            // Fields that no column fills, and the ends of the texts, must be zero.
            zero(*r);
            // Columns are taken by position, so the SELECT text and these numbers change together:
            // the athletes are at 3 to 8, the codes start at 17, the team ID is at 47 and the
            // team's best result at 48 to 50.
            r->ID = intFromText(row.value(0));
            r->Verein = intFromText(row.value(1));
            toCString(r->WbName, row.value(2), int(sizeof(r->WbName)));
            for (int i = 0; i < 6; ++i)
                r->s[i] = intFromText(row.value(3 + i));
            r->Prufsumme = intFromText(row.value(9));
            // Read with 64 bits first; a date that the plain record cannot carry becomes 0, which
            // bestDateKept() allows for when the entry is stored again.
            r->PbDatum = plainDateSeconds(int64FromText(row.value(10)));
            toCString(r->PbOrt, row.value(11), int(sizeof(r->PbOrt)));
            r->m_w = sexFromText(row.value(12));
            r->Diszi = disziFromText(row.value(13));
            r->AK = akFromText(row.value(14));
            r->Bestleistung = quint16(intFromText(row.value(15)));
            r->aufgestellt = quint16(intFromText(row.value(16)));
            for (int i = 0; i < FigureCodeList::Places; ++i)
                toCString(r->u[i], row.value(17 + i), int(sizeof(r->u[i])));
            r->teamID = intFromText(row.value(47));
            // Kept aside for now: whether the entry really belongs to this team is known only
            // after the object read.
            TeamBest best;
            best.date = plainDateSeconds(int64FromText(row.value(48)));
            best.place = row.value(49);
            best.points = quint16(intFromText(row.value(50)));
            teamBest.append(best);
            r->StartNr = getStartNr(r->ID);
            list.append(r);
        }
    }

    // The same entries as objects; a difference is only reported. Their
    // read tells which stored team each entry belongs to: one whose team row
    // is missing or another team's (ACTeamData::takeStored()) names none
    // and keeps its own best result; the others show their team's.
    bool objectsOk;
    QString objectsError;
    {
        // The object read writes lastError too; the text of the plain read comes back when this
        // block ends.
        KeepError keep(this);
        JorvDBList<ACCompetitorData> objects;
        if (filter) {
            const ACCompetitorData objectFilter(*filter);
            objectsOk = getACCompetitors(objects, &objectFilter, order);
        } else {
            objectsOk = getACCompetitors(objects, nullptr, order);
        }
        // Saved inside the block, before keep puts the older text back.
        objectsError = lastError;
        if (objects.size() != list.size())
            qDebug("ACCompetitorList differ in size: %d -- %d", list.size(), int(objects.size()));
        if (objectsOk != ok)
            qDebug("ACCompetitorList differ in return: %d -- %d", ok ? 1 : 0, objectsOk ? 1 : 0);
        QHash<int, int> teamOf;
        for (const ACCompetitorData& object : qAsConst(objects))
            teamOf.insert(object.ID, object.team.ID);
        for (int i = 0; i < list.size(); ++i) {
            Starter_t* r = list.items.at(i);
            // An entry the objects do not list falls back to its own team ID and keeps it; only
            // one listed without a team loses it.
            if (r->teamID > 0 && teamOf.value(r->ID, r->teamID) <= 0)
                r->teamID = 0;
            if (r->teamID > 0) {
                // From here on the entry shows its team's best result in place of the one in its
                // own row.
                const TeamBest& best = teamBest.at(i);
                r->PbDatum = best.date;
                toCString(r->PbOrt, best.place, int(sizeof(r->PbOrt)));
                r->Bestleistung = best.points;
            }
            // Comes last, so that it also covers the place just copied from the team.
            sanitizeStarter(*r);
        }
    }
    // After a failed plain read the list is empty anyway; here it was filled and has to be
    // emptied, since its team IDs cannot be relied on.
    if (ok && !objectsOk) {
        // Which team each entry belongs to is not known.
        lastError = objectsError;
        list.clear();
        return false;
    }
    return ok;
}

bool MeldeListeDB::getStarter(PointerList<Starter_t>& list, int combinedID, int order)
{
    Starter_t filter;
    zero(filter);
    int diszi = 0;
    int sex = 0;
    int ak = 0;
    // A part that comes out as 0 sets no condition, so such an ID selects across all values of
    // that part.
    splitCombinedID(diszi, sex, ak, combinedID);
    filter.Diszi = diszi;
    filter.m_w = sex;
    filter.AK = ak;
    return getStarter(list, &filter, order);
}

bool MeldeListeDB::getStarterById(Starter_t& starter, int ID)
{
    // Whatever the caller had in the record is lost, also when nothing is found; it is then left
    // all zero.
    zero(starter);
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    // The cleared record with its ID serves as the filter of the read.
    starter.ID = ID;
    PointerList<Starter_t> list;
    const bool found = getStarter(list, &starter, 0) && list.size() == 1;
    if (found)
        starter = *list.at(0);
    else
        starter.ID = 0;

    // This second read only checks that both ways agree: a difference is logged, while the result
    // and the error text stay those of the first.
    KeepError keep(this);
    ACCompetitorData object;
    const bool objectFound = getACCompetitorById(object, ID);
    if (found != objectFound)
        qDebug("MeldeListeDB::getStarterById return differ: %s %s", found ? "true" : "false",
               objectFound ? "true" : "false");
    return found;
}

bool MeldeListeDB::getTeamStarters(PointerList<Starter_t>& list, int teamID, int order)
{
    Starter_t filter;
    zero(filter);
    // The ID must be above 0; otherwise the filter has no condition and every entry is read.
    filter.teamID = teamID;
    return getStarter(list, &filter, order);
}

bool MeldeListeDB::getACCompetitors(JorvDBList<ACCompetitorData>& list, const ACCompetitorData* filter, int order)
{
    const bool ok = ACCompetitorData::getACCompetitors(this, list, filter, order);
    // The start numbers do not come with the rows; they are fetched for all entries in one call
    // and filled in afterwards, whatever the read returned.
    QList<int> ids;
    for (const ACCompetitorData& entry : qAsConst(list))
        ids.append(entry.ID);
    QHash<int, int> numbers;
    getStartNrs(numbers, ids);
    // An ID without a number gets 0.
    for (ACCompetitorData& entry : list)
        entry.StartNr = numbers.value(entry.ID);
    return ok;
}

bool MeldeListeDB::getACCompetitors(JorvDBList<ACCompetitorData>& list, int combinedID, int order)
{
    ACCompetitorData filter;
    int diszi = 0;
    int sex = 0;
    int ak = 0;
    splitCombinedID(diszi, sex, ak, combinedID);
    filter.team.discipline = diszi;
    filter.team.gender = sex;
    filter.team.ageClass = ak;
    return getACCompetitors(list, &filter, order);
}

bool MeldeListeDB::getTeamCompetitors(JorvDBList<ACCompetitorData>& list, int teamID, int order)
{
    ACCompetitorData filter;
    // As with the plain records, an ID of 0 would select every entry, which is why deleteTeam()
    // and dropTeamLeft() test it first.
    filter.team.ID = teamID;
    return getACCompetitors(list, &filter, order);
}

bool MeldeListeDB::getACCompetitorById(ACCompetitorData& competitor, int ID)
{
    competitor.clear();
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    // The cleared object is its own filter, so no earlier value can narrow the search. If not
    // exactly one entry is found, the ID goes back to 0.
    competitor.ID = ID;
    JorvDBList<ACCompetitorData> list;
    if (getACCompetitors(list, &competitor, 0) && list.size() == 1) {
        competitor = list.first();
        return true;
    }
    competitor.ID = 0;
    return false;
}

void MeldeListeDB::sanitizeStarter(Starter_t& starter)
{
    // The ending NUL must be there before sqlSafe(), which is given no size and can only go by it.
    starter.WbName[sizeof(starter.WbName) - 1] = '\0';
    sqlSafe(starter.WbName);
    starter.PbOrt[sizeof(starter.PbOrt) - 1] = '\0';
    sqlSafe(starter.PbOrt);
    for (int i = 0; i < FigureCodeList::Places; ++i)
        starter.u[i][sizeof(starter.u[i]) - 1] = '\0';
}

FileRead MeldeListeDB::makeStarterName(Starter_t& starter)
{
    // The name is built on a copy and taken over only when the read succeeded; otherwise the
    // caller's record keeps its old name.
    Starter_t named = starter;
    const FileRead outcome = read([this, &named] {
        nameStarter(named);
        return true;
    });
    if (outcome.read())
        starter = named;
    return outcome;
}

// Writes WbName from the records the entry points to: the rider for Diszi 1, both riders for 2,
// the club or clubs for anything else. Where a rider or club needed for it is not found, the old
// name stays.
void MeldeListeDB::nameStarter(Starter_t& starter)
{
    const int nameSize = int(sizeof(starter.WbName));
    if (starter.Diszi == 1) {
        Athlete rider;
        if (getAthlete(rider, starter.s0))
            toCharBuffer(starter.WbName, rider.displayName(), nameSize);
    } else if (starter.Diszi == 2) {
        Athlete a;
        Athlete b;
        if (getAthlete(a, starter.s0) && getAthlete(b, starter.s1)) {
            // Two riders of one last name share it: "Anna + Eva Muster", or "Muster, Anna + Eva"
            // when the name format puts the last name first.
            if (a.Nachname == b.Nachname) {
                const QStringList pieces =
                    JorvProps::getNameFormat()
                        ? QStringList{b.Nachname, QStringLiteral(", "), a.Vorname, QStringLiteral(" + "), b.Vorname}
                        : QStringList{a.Vorname, QStringLiteral(" + "), b.Vorname, QStringLiteral(" "), b.Nachname};
                QByteArray name;
                // Put together in pieces and cut at nameSize - 1 bytes, which leaves one byte for
                // the NUL.
                for (const QString& piece : pieces)
                    appendCut(name, piece, nameSize - 1);
                // Zeroing the field first ends the copied name and removes what is left of a
                // longer old one.
                memset(starter.WbName, 0, sizeof(starter.WbName));
                memcpy(starter.WbName, name.constData(), size_t(name.size()));
            } else {
                // The smaller last name comes first, so a pair is called "Adler / Berg" whichever
                // of the two riders is s0.
                const bool aFirst = a.Nachname < b.Nachname;
                const QString name = (aFirst ? a.Nachname : b.Nachname) + QStringLiteral(" / ")
                                     + (aFirst ? b.Nachname : a.Nachname);
                toCharBuffer(starter.WbName, name, nameSize);
            }
        }
    } else {
        QString clubText;
        Club club;
        if (getVerein(club, starter.Verein, false)) {
            clubText = club.Name;
        } else {
            // A start community: the clubs of its athletes.
            QList<int> seen;
            for (int i = 0; i < 6; ++i) {
                Athlete person;
                if (starter.s[i] == 0 || !getAthlete(person, starter.s[i]))
                    continue;
                // Each club is named once, in the order of the athletes: three riders of the clubs
                // Nord, Ost and Nord give "SG: Nord/Ost". A club that is not found is remembered
                // too and so logged once.
                if (seen.contains(person.Verein))
                    continue;
                seen.append(person.Verein);
                Club own;
                if (getVerein(own, person.Verein, false)) {
                    clubText += clubText.isEmpty() ? QStringLiteral("SG: ") : QStringLiteral("/");
                    clubText += own.Name;
                } else {
                    qDebug("Verein ID=%d not found in Melde-Database", person.Verein);
                }
            }
        }
        const QString current = fieldText(starter.WbName, nameSize);
        // A name that already contains the club's text stays untouched, additions included: "RV
        // Nord 2" is kept for the club "RV Nord". Any other name is replaced, but its team number
        // is carried over, so "RV Altnord 2" becomes "RV Nord 2".
        if (!clubText.isEmpty() && !current.contains(clubText, Qt::CaseInsensitive)) {
            const QString number = teamNumber(current);
            if (!number.isEmpty())
                clubText += QLatin1Char(' ') + number;
            toCString(starter.WbName, clubText, nameSize);
        }
    }
    // Ends the field whichever branch was taken, also when it still holds the name it came with.
    starter.WbName[nameSize - 1] = '\0';
}
