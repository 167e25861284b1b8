/*
 * Keeps judgements in the same database file as the entries and guards the entries against changes
 * that would no longer fit them. Opening runs init(), which leads to createTables() and there to
 * the upgrade of older files. Writes go through the judgement classes and, once they succeed, are
 * handed to announce(), which emits the matching signal. The guards count rows in the judgement
 * table itself, because the judgement queries may show fewer rows than are stored. Failures are
 * reported by the return value, with the reason mostly left in lastError.
 */
#include "model/wertunglistedb.h"

#include "core/helpers.h"
#include "core/recordtable.h"
#include "model/athlete.h"
#include "model/competition.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace {

const char* const wertungTable = "wertung";
const char* const zeitenTable = "zeiten";
const char* const oocTable = "OOC";
const char* const starterTable = "starter";
const char* const mannschaftTable = "mannschaft";

// The judgement filter: ID 0, a sheet (0 = any) and a competition (-1 = any).
Wertung_t judgementFilter(int WbID, int WettID)
{
    Wertung_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = WbID;
    filter.WettID = WettID;
    return filter;
}

} // namespace

WertungListeDB::WertungListeDB()
{
    expectedMagic = WERTUNGSLISTE_DB_MAGIC;
}

WertungListeDB::~WertungListeDB() = default;

void WertungListeDB::sqlWertung(char* buffer, Wertung_t* record)
{
    ::sqlWertung(buffer, record);
}

void WertungListeDB::refuse(const char* text)
{
    // Only the text is set here; the caller still has to return false itself.
    lastError = QCoreApplication::translate("WertungListeDB", text);
}

// ---- file set-up ----

bool WertungListeDB::init()
{
    // A magic of -1 marks a file not set up yet. The entries database sets itself up first, then
    // this class puts its own magic over the one just written and adds the judgement table. If
    // either step fails, -1 is put back, so the check below does not take the file for a finished
    // one.
    if (magic() == -1) {
        MeldeListeDB::init();
        if (magic() != -1) {
            if (!setMagic(WERTUNGSLISTE_DB_MAGIC) || !exec(ACJudgementData::createStatement(true)))
                setMagic(-1);
        }
    }
    // The qualified name runs the version of this class even when a derived class overrides
    // createTables().
    if (magic() == WERTUNGSLISTE_DB_MAGIC)
        return WertungListeDB::createTables();

    // Reached with any other magic, and also after a set-up that ended with -1 again.
    unlockRead(nullptr);
    unlockWrite(nullptr);
    lastError = errorText(8);
    qDebug("%s", qPrintable(lastError));
    return false;
}

bool WertungListeDB::createTables()
{
    // A closed or locked database is left as it is and still answers true: no table is made and no
    // column added.
    if (!isOpen() || readLocked || writeLocked)
        return true;

    // e tells whether the tables are there, result further down whether the columns are complete
    // too; the indexes at the end depend on e alone.
    bool e = MeldeListeDB::createTables();
    if (e) {
        if (!tableExists(QLatin1String(zeitenTable)))
            e = exec(QString::asprintf("CREATE TABLE %s ( ID INTEGER ,total INTEGER,u1 INTEGER,u2 INTEGER,"
                                       "u3 INTEGER,u4 INTEGER,u5 INTEGER,u6 INTEGER  ) ;",
                                       zeitenTable));
        if (e && !tableExists(QLatin1String(oocTable)))
            e = exec(QString::asprintf("CREATE TABLE %s ( competition INTEGER ,wb INTEGER ) ;", oocTable));
    }

    QueryResult columnList;
    // A picture of the columns before the upgrade. It need not be read again, because each check
    // below asks for a column that no other group adds.
    columns(wertungTable, columnList);
    const QStringList& names = columnList.columnNames;

    const auto addColumn = [this](const QString& statement) {
        qDebug("%s", qPrintable(statement));
        return exec(statement);
    };

    bool result = e;
    // X29 stands for its whole group: without it ten columns are added, X29 to P29 and then X30 to
    // P30. ALTER TABLE appends at the end of the table, so the groups and the letters within them
    // must keep the order in which ::sqlWertung() writes its values, which carry no column names.
    if (!names.contains(QStringLiteral("X29"))) {
        qDebug("ALTE WertungsLISTE");
        for (int n = 29; n <= 30 && result; ++n) {
            for (const char letter : {'X', 'W', 'S', 'O', 'P'}) {
                result = addColumn(QString::asprintf("ALTER TABLE %s ADD COLUMN %c%i INT;", wertungTable, letter, n));
                if (!result)
                    break;
            }
        }
    }
    // Four letters only, since the mark at the start and the one at the end are stored without a
    // P.
    if (!names.contains(QStringLiteral("A_X"))) {
        qDebug("add Anfang");
        for (const char letter : {'X', 'W', 'S', 'O'}) {
            if (!result)
                break;
            result = addColumn(QString::asprintf("ALTER TABLE %s ADD COLUMN A_%c INT;", wertungTable, letter));
        }
    }
    if (!names.contains(QStringLiteral("E_X"))) {
        qDebug("add Ende");
        for (const char letter : {'X', 'W', 'S', 'O'}) {
            if (!result)
                break;
            result = addColumn(QString::asprintf("ALTER TABLE %s ADD COLUMN E_%c INT;", wertungTable, letter));
        }
    }
    for (int i = 1; i <= 9; ++i) {
        // Unlike the groups above, each of the nine entries is checked by itself, so a table that
        // has T1 to T4 gets T5 to T9. After a failed statement the remaining rounds are skipped.
        if (!result || names.contains(QStringLiteral("T%1_LFD").arg(i)))
            continue;
        for (const char* part : {"LFD", "CNT", "PKT"}) {
            result = addColumn(QString::asprintf("ALTER TABLE %s ADD COLUMN T%d_%s INT;", wertungTable, i, part));
            if (!result)
                break;
        }
    }

    // Runs whatever became of the columns, and its outcome does not enter the result: a table that
    // could not be converted stays and is tried again the next time.
    convertMannschaft2Team();

    // The judgements are looked up by sheet and their times by judgement.
    if (e) {
        // The results are not looked at, since a missing index makes look-ups slower but not
        // wrong. IF NOT EXISTS lets this run at every open.
        exec(QString::asprintf("CREATE INDEX IF NOT EXISTS wertung_WbID ON %s (WbID);", wertungTable));
        exec(QString::asprintf("CREATE INDEX IF NOT EXISTS zeiten_ID ON %s (ID);", zeitenTable));
    }
    return result;
}

void WertungListeDB::convertMannschaft2Team()
{
    // The table is dropped after a successful conversion, so in later runs the work ends here.
    if (!tableExists(QLatin1String(mannschaftTable)))
        return;
    qDebug("convertMannschaft2Team ...");

    QueryResult rows;
    if (!query(QStringLiteral("SELECT * FROM %1;").arg(QLatin1String(mannschaftTable)), rows)) {
        qDebug("%s", qPrintable(QStringLiteral("convertMannschaft2Team: table mannschaft kept, not readable: ")
                                + lastError));
        return;
    }
    QList<ACTeamData> teams;
    for (const QStringList& row : qAsConst(rows.rows)) {
        ACTeamData team;
        // Column 6 is the discipline and column 7 the name; each other column holds a regular
        // member. A row of eight columns thus gives six members, from columns 0 to 5.
        for (int column = 0; column < row.size(); ++column) {
            if (column == 6)
                team.discipline = intFromText(row.at(column));
            else if (column == 7)
                team.setName(row.at(column));
            else
                team.addRegular(intFromText(row.at(column)));
        }
        teams.append(team);
    }
    qDebug("got %d teams.", int(teams.size()));

    // The old table goes only together with every team it held.
    const bool ok = inSavepoint("convert_mannschaft", [&] {
        // By reference, because the code after the savepoint needs the ID of each team as stored.
        // One failed insert returns false, which takes back the teams inserted before it and
        // leaves the old table in place.
        for (ACTeamData& team : teams) {
            if (team.insertIntoDB(*this) < 1)
                return false;
        }
        return exec(QStringLiteral("DROP TABLE %1;").arg(QLatin1String(mannschaftTable)));
    });
    if (!ok) {
        qDebug("%s", qPrintable(QStringLiteral("convertMannschaft2Team: table mannschaft kept, "
                                               "not every team could be stored: ")
                                + lastError));
        return;
    }

    for (ACTeamData& team : teams) {
        // The ID is copied into the closure, since inside an outer savepoint the signal is emitted
        // later, when this loop and its team are gone. The other announcements do the same.
        announce([this, announced = team.ID] { emit signalTeamChanged(announced); });
        team.dump();
        assignCompetitorsToTeam(team);
    }
}

// ---- judgements ----

int WertungListeDB::insertJudgement(ACJudgementData& judgement)
{
    // An ID below 1 means that nothing was stored; callers get -1 for it and no signal follows.
    const int id = judgement.insertIntoDB(this);
    if (id < 1)
        return -1;
    announce([this, announced = id] { emit signalWertungChanged(announced); });
    return id;
}

bool WertungListeDB::insertJudgements(QList<ACJudgementData>& judgements)
{
    // All records are checked before the first is written, so one without a sheet turns down the
    // whole list without opening a savepoint.
    for (const ACJudgementData& j : qAsConst(judgements)) {
        if (!j.hasSheet()) {
            lastError = errorText(9);
            return false;
        }
    }
    // The work is done on a copy: inserting changes ID and stamp, and after a failure the caller's
    // records must still be as given.
    QList<ACJudgementData> stored = judgements;
    const bool ok = inSavepoint("store_judgements", [&] {
        for (ACJudgementData& j : stored) {
            // Read inside the loop, so that rows inserted a moment ago count too. With a latest
            // stored stamp of 1000 and a clock at 990, the first judgement gets 1001 and a second
            // one of the same sheet, competition and jury gets 1002. Without stored rows the lower
            // limit is 1 and the clock decides.
            const qint64 latest = latestStamp(j);
            if (latest < 0 || j.insertIntoDB(this, latest + 1) < 1)
                return false;
        }
        return true;
    });
    if (!ok)
        return false;
    // Handed back and announced only now that the savepoint has succeeded, so no signal names a
    // row that was rolled back.
    judgements = stored;
    for (const ACJudgementData& j : qAsConst(judgements))
        announce([this, announced = j.ID] { emit signalWertungChanged(announced); });
    return true;
}

qint64 WertungListeDB::latestStamp(const ACJudgementData& j)
{
    QueryResult result;
    const QString statement = QStringLiteral("SELECT MAX(timeStamp) FROM %1 WHERE WbID = %2 AND WettID = %3 AND "
                                             "Gericht = %4;")
                                  .arg(QLatin1String(wertungTable))
                                  .arg(j.WbID)
                                  .arg(j.WettID)
                                  .arg(j.Gericht);
    if (!query(statement, result))
        return -1;
    // MAX over no rows still answers one row, holding NULL, whose text converts to 0. Zero
    // therefore means no earlier judgement, while -1 is kept for a failed query.
    return result.rows.isEmpty() ? 0 : result.rows.first().value(0).toLongLong();
}

bool WertungListeDB::updateJudgement(ACJudgementData& judgement)
{
    if (!judgement.updateInDB(this))
        return false;
    announce([this, announced = judgement.ID] { emit signalWertungChanged(announced); });
    return true;
}

int WertungListeDB::insertWertung(const Wertung_t& wertung)
{
    // The record is converted to a temporary judgement, so the caller learns the new ID from the
    // return value and not from wertung.
    ACJudgementData judgement(wertung);
    return insertJudgement(judgement);
}

bool WertungListeDB::updateWertung(const Wertung_t& wertung)
{
    ACJudgementData judgement(wertung);
    return updateJudgement(judgement);
}

bool WertungListeDB::deleteJudgement(int ID)
{
    if (!ACJudgementList::deleteJudgement(this, ID))
        return false;
    announce([this, announced = ID] { emit signalWertungRemoved(announced); });
    return true;
}

bool WertungListeDB::deleteWertung(int ID)
{
    return deleteJudgement(ID);
}

bool WertungListeDB::deleteSheetJudgements(int WbID)
{
    if (!ACJudgementData::deleteOfSheet(this, WbID))
        return false;
    announce([this, announced = 0] { emit signalWertungRemoved(announced); });
    return true;
}

// Builds the WHERE clause from the conditions that apply. Sheet 12 with competition -1 asks for
// WbID = 12 alone; sheet 0 with competition 3 asks for WettID = 3 alone; sheet 0 with competition
// -1 counts the whole table. Competition 0 is a condition like any other number.
bool WertungListeDB::countJudgementRows(int WbID, int WettID, bool runsOnly, int& rows)
{
    // Zero is also what the caller finds after a failure, so the return value must be checked
    // before rows is trusted.
    rows = 0;
    QStringList conditions;
    if (WbID > 0)
        conditions << QStringLiteral("WbID = %1").arg(WbID);
    if (WettID >= 0)
        conditions << QStringLiteral("WettID = %1").arg(WettID);
    if (runsOnly)
        conditions << QStringLiteral("State <> %1 AND State <> %2").arg(JudgementAttest).arg(JudgementAbsent);
    QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(wertungTable));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QLatin1Char(';');
    QueryResult result;
    if (!query(sql, result))
        return false;
    // COUNT answers one row even for an empty table, so an answer without a field is treated as a
    // failed read and not as a count of zero.
    if (result.rows.isEmpty() || result.rows.first().isEmpty()) {
        lastError = errorText(7);
        return false;
    }
    rows = intFromText(result.rows.first().first());
    return true;
}

bool WertungListeDB::holdsRuns(int WbID)
{
    // Looked up in the table itself: the judgement query shows the rows in
    // force only, so a newer absence mark hides the judgements stored before
    // it.
    int runs = 0;
    // A failed count answers true, so the callers take the sheet as judged: its exercise codes
    // stay guarded and its absence marks are not removed.
    return !countJudgementRows(WbID, -1, true, runs) || runs > 0;
}

void WertungListeDB::removeAbsenceMarks(int WbID)
{
    // Only the marks: the layers above show one judgement per jury, so a
    // sheet that looks as if it held a sole mark may still hold final
    // judgements of another competition.
    if (ACJudgementList::deleteAbsent(this, WbID, -1))
        announce([this, announced = 0] { emit signalWertungRemoved(announced); });
}

bool WertungListeDB::deleteWertungen(int WbID)
{
    return deleteSheetJudgements(WbID);
}

bool WertungListeDB::getLatestJudgements(ACJudgementList& list, int WbID, int WettID, int* state)
{
    return ACJudgementList::getLatest(this, list, WbID, WettID, state);
}

bool WertungListeDB::setAbsent(int WbID, int WettID, bool attest)
{
    if (!ACJudgementList::setAbsent(this, WbID, WettID, attest))
        return false;
    // An absence concerns the sheet, so the signal carries WbID as a changed entry and not the ID
    // of a judgement; clearAbsent() does likewise.
    announce([this, announced = WbID] { emit signalStarterChanged(announced); });
    return true;
}

bool WertungListeDB::clearAbsent(int WbID, int WettID)
{
    if (!ACJudgementList::deleteAbsent(this, WbID, WettID))
        return false;
    announce([this, announced = WbID] { emit signalStarterChanged(announced); });
    return true;
}

bool WertungListeDB::getJudgementById(ACJudgementData& out, int ID)
{
    // Emptied first, so that a failed look-up does not leave an older judgement in out.
    out = ACJudgementData();
    // In a filter ID 0 stands for no particular row, so it cannot name one here.
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    Wertung_t filter = judgementFilter(0, 0);
    filter.ID = ID;
    // The competition layers answer the judgement slot per competition only;
    // a look-up by ID reads the table itself on every layer.
    ACJudgementList list;
    if (!WertungListeDB::getJudgements(list, &filter) || list.size() != 1)
        return false;
    out = list.first();
    return true;
}

bool WertungListeDB::getWertungById(Wertung_t& out, int ID)
{
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    out.ID = ID;
    WertungList list;
    if (!getWertung(list, &out) || list.count() != 1)
        return false;
    // Copied out, because list owns its records and deletes them when it goes out of scope.
    out = *list.at(0);
    return true;
}

bool WertungListeDB::getWertung(WertungList& list, const Wertung_t* filter)
{
    list.clear();
    // The records appended below are made with new; from here on the list owns them.
    list.autoDelete = true;
    ACJudgementList judgements;
    bool ok;
    if (filter) {
        // Only the three fields a filter is read by are taken over; the rest stays zero.
        Wertung_t condition = judgementFilter(filter->WbID, filter->WettID);
        condition.ID = filter->ID;
        ok = ACJudgementData::getJudgement(this, judgements, &condition);
    } else {
        ok = ACJudgementData::getJudgement(this, judgements, nullptr);
    }
    // Whatever was read is handed over even when ok is false; the return value tells whether the
    // list can be relied on.
    for (const ACJudgementData& judgement : qAsConst(judgements))
        list.append(new Wertung_t(judgement.toWertung()));
    return ok;
}

bool WertungListeDB::getJudgements(ACJudgementList& list, const Wertung_t* filter)
{
    return ACJudgementData::getJudgement(this, list, filter);
}

bool WertungListeDB::getStarterIds(QList<StarterIdPair>& list)
{
    list.clear();
    const QList<int> ids = ACCompetitorData::getIds(this);
    for (int id : ids)
        list.append(StarterIdPair{id, id});
    return true;
}

// ---- out of competition ----

bool WertungListeDB::isOOC(int competition, int wb)
{
    QueryResult result;
    if (!query(QString::asprintf("SELECT COUNT(*) FROM %s where competition = %d AND wb = %d;", oocTable,
                                 competition, wb),
               result))
        return false;
    if (result.rows.isEmpty() || result.rows.first().isEmpty())
        return false;
    return intFromText(result.rows.first().first()) > 0;
}

void WertungListeDB::setOOC(int competition, int wb)
{
    // The table has no unique key, so this check is what keeps a sheet from being entered twice
    // for the same competition.
    if (isOOC(competition, wb))
        return;
    if (exec(QString::asprintf("INSERT INTO %s VALUES ( %d, %d);", oocTable, competition, wb)))
        announce([this, announced = wb] { emit signalStarterChanged(announced); });
}

void WertungListeDB::removeOOC(int competition, int wb)
{
    // Deletes by value and so takes every row of the pair, doubled ones included.
    exec(QString::asprintf("DELETE FROM %s WHERE competition = %d AND wb = %d;", oocTable, competition, wb));
    announce([this, announced = wb] { emit signalStarterChanged(announced); });
}

void WertungListeDB::getOOC(int competition, QList<int>& list)
{
    list.clear();
    QueryResult result;
    if (!query(QString::asprintf("SELECT wb FROM %s where competition = %d ;", oocTable, competition), result))
        return;
    for (const QStringList& row : qAsConst(result.rows)) {
        // A field without text holds no sheet number and is passed over.
        if (row.isEmpty() || row.first().isEmpty())
            continue;
        const int wb = intFromText(row.first());
        // Doubled rows in the table give one entry in the list.
        if (!list.contains(wb))
            list.append(wb);
    }
}

// ---- jury ----

bool WertungListeDB::getJury(QStringList& list, int WettID)
{
    list.clear();
    QueryResult result;
    query(QString::asprintf("SELECT DISTINCT Obmann, Ansager, Schreiber FROM %s  WHERE WettID = %d;", wertungTable,
                            WettID),
          result);
    for (const QStringList& row : qAsConst(result.rows)) {
        for (const QString& name : row) {
            // DISTINCT compares whole rows, not single names: the rows A, B, C and A, B, D both
            // come back and share two names. The check here brings them down to A, B, C, D and
            // leaves out empty names.
            if (!name.isEmpty() && !list.contains(name))
                list.append(name);
        }
    }
    return true;
}

// ---- guards ----

bool WertungListeDB::updateStarter(Starter_t& starter)
{
    // With no rows at all the change goes straight to the entries database. With rows, holdsRuns()
    // decides whether they are absence marks alone, which give way to the change, or judgements,
    // which protect the codes.
    int rows = 0;
    // A guard that cannot look lets nothing through.
    if (!countJudgementRows(starter.ID, -1, false, rows))
        return false;
    // Absence marks alone do not hold the exercise codes.
    const bool onlyAbsenceMark = rows > 0 && !holdsRuns(starter.ID);
    if (!onlyAbsenceMark && rows > 0) {
        Starter_t stored;
        // Compares the array u byte by byte and nothing else, so other fields of a judged entry
        // can still be changed.
        if (getStarterById(stored, starter.ID) && std::memcmp(stored.u, starter.u, sizeof(starter.u)) != 0) {
            refuse("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!");
            qDebug("%s", qPrintable(lastError));
            return false;
        }
    }
    if (!MeldeListeDB::updateStarter(starter))
        return false;
    // The absence mark goes only once the change is stored.
    if (onlyAbsenceMark)
        removeAbsenceMarks(starter.ID);
    return true;
}

bool WertungListeDB::updateACCompetitor(ACCompetitorData& competitor)
{
    competitor.dump();
    const Wertung_t filter = judgementFilter(competitor.ID, -1);
    ACJudgementList judgements;
    // A virtual call, so a derived class may answer with fewer judgements than are stored; an
    // empty list is therefore checked again below.
    getJudgements(judgements, &filter);
    // The competition layers answer the judgement objects of one competition
    // only. Judgements found across competitions through getWertung, as the
    // updateStarter guard finds them, protect the exercise codes.
    bool codesOnly = false;
    if (judgements.isEmpty()) {
        WertungList plain;
        if (!getWertung(plain, &filter))
            return false;
        for (const Wertung_t* wertung : qAsConst(plain.items))
            judgements.append(ACJudgementData(*wertung));
        // Judgements found this second way narrow the later comparison to the figures.
        codesOnly = !judgements.isEmpty();
    }

    // The list is asked first and the table only when the list shows no run. Both must agree
    // before the marks count as the sole judgements, since the list can leave out older rows.
    const bool onlyAbsenceMarks = !judgements.isEmpty() && !judgements.hasRun() && !holdsRuns(competitor.ID);
    if (!judgements.isEmpty() && !onlyAbsenceMarks) {
        ACCompetitorData stored;
        if (getACCompetitorById(stored, competitor.ID)) {
            // Normally any difference from the stored competitor is refused. With codesOnly a new
            // name passes and a changed figure does not.
            const bool changed = codesOnly ? !(stored.figures == competitor.figures) : stored != competitor;
            if (changed) {
                refuse("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!");
                return false;
            }
        }
    }
    if (!MeldeListeDB::updateACCompetitor(competitor))
        return false;
    // After the update, so that a failed one leaves the marks in the table.
    if (onlyAbsenceMarks)
        removeAbsenceMarks(competitor.ID);
    return true;
}

bool WertungListeDB::deleteStarter(int ID)
{
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    int rows = 0;
    // A guard that cannot look lets nothing through.
    if (!countJudgementRows(ID, -1, false, rows))
        return false;
    // Every row counts here, absence marks too: unlike a change, a deletion does not clear them
    // away by itself.
    if (rows > 0) {
        refuse("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");
        return false;
    }
    return MeldeListeDB::deleteStarter(ID);
}

bool WertungListeDB::deleteWettkampf(int ID)
{
    if (ID == 0) {
        lastError = errorText(9);
        return false;
    }
    int rows = 0;
    // Sheet 0 leaves the sheet open, so one judgement of any sheet in this competition is enough
    // to refuse.
    if (!countJudgementRows(0, ID, false, rows))
        return false;
    if (rows > 0) {
        refuse("Der Wettkampf kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");
        return false;
    }
    exec(QString::asprintf("DELETE FROM %s WHERE competition = %d;", oocTable, ID));
    // Names AddressDB directly, so an override in a class between that one and this one is not
    // run.
    return AddressDB::deleteWettkampf(ID);
}

bool WertungListeDB::deleteAllStarters()
{
    int rows = 0;
    // Sheet 0 and competition -1 set no condition: the whole table is counted.
    if (!countJudgementRows(0, -1, false, rows))
        return false;
    if (rows > 0) {
        refuse("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");
        return false;
    }
    // Entries first: no entry may be left naming a deleted team.
    if (!RecordTable::deleteAllRows(this, starterTable, "delete_starter"))
        return false;
    // Announced before the teams are deleted, because the entries are gone by now even if that
    // last step fails.
    announce([this, announced = 0] { emit signalStarterRemoved(announced); });
    return ACTeamData::deleteAll(*this);
}

bool WertungListeDB::deleteAllAthletes()
{
    // Athletes are held by entries and not by judgements, so the entries are what is looked up
    // here; without a filter all of them are asked for.
    PointerList<Starter_t> entries;
    if (!getStarter(entries, nullptr, 0))
        return false;
    if (!entries.isEmpty()) {
        refuse("Der Sportler kann nicht gelöscht werden, weil Starter zugeordnet sind!");
        return false;
    }
    if (!Athlete::deleteAll(this))
        return false;
    announce([this, announced = 0] { emit signalSportlerRemoved(announced); });
    return true;
}

bool WertungListeDB::deleteAllCompetitions()
{
    int rows = 0;
    if (!countJudgementRows(0, -1, false, rows))
        return false;
    if (rows > 0) {
        refuse("Der Wettbewerk kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");
        return false;
    }
    // A failure returns before the out-of-competition rows are touched, so they stay with the
    // competitions they belong to.
    if (!Competition::deleteAll(this))
        return false;
    // The IDs of new competitions start again at 1: no sheet may stay out of
    // a competition that no longer exists.
    exec(QString::asprintf("DELETE FROM %s;", oocTable));
    return true;
}
