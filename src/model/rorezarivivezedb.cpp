/*
 * Runs the SQL for the start list, its template and the held copies through the inherited exec(),
 * query() and queryRows(). init() gives a new file its magic and tables, then createTables() adds
 * what an existing file lacks and hands older answers to OfficeDecisions. Held copies are keyed by
 * start number, not by sheet, so a sheet's copies are found through its start-list rows and must
 * be dropped before those rows. Writes of several steps share one savepoint, whose steps report
 * failure by returning false.
 */
#include "model/rorezarivivezedb.h"

#include "core/helpers.h"
#include "core/recordtable.h"

#include <QDebug>

#include <algorithm>
#include <cstring>

namespace {

const char* const startlistTable = "starterliste";
const char* const templateTable = "vorlage";
const char* const heldTable = "chiefkopie";

} // namespace

RorezarivIvezeDB::RorezarivIvezeDB()
{
    expectedMagic = ROREZARIVIVEZE_DB_MAGIC;
}

RorezarivIvezeDB::~RorezarivIvezeDB() = default;

bool RorezarivIvezeDB::init()
{
    // The magic -1 marks a file still to be set up. The tables here are added only once the base
    // set-up has moved the magic off -1.
    if (magic() == -1) {
        WertungListeDB::init();
        if (magic() != -1) {
            const bool ok =
                setMagic(ROREZARIVIVEZE_DB_MAGIC)
                && exec(QString::asprintf("CREATE TABLE %s ( ID INTEGER ,WbId INTEGER ,value INTEGER ,"
                                          "count INTEGER  ) ;",
                                          templateTable))
                && exec(QString::asprintf("CREATE TABLE %s ( WbId INTEGER ,StartNr INTEGER  ) ;", startlistTable));
            // Puts the magic back to the value tested above, so a half-made file does not pass as
            // a finished one and the check below refuses it.
            if (!ok)
                setMagic(-1);
        }
    }
    // New and existing files both pass here, which is how an existing file gets the indexes, the
    // held table and its added column.
    if (magic() == ROREZARIVIVEZE_DB_MAGIC)
        return RorezarivIvezeDB::createTables();

    unlockRead(nullptr);
    unlockWrite(nullptr);
    lastError = errorText(8);
    qDebug("%s", qPrintable(lastError));
    return false;
}

bool RorezarivIvezeDB::createTables()
{
    // A file that is closed or locked is left as it is and still counts as success, so later code
    // cannot take the held table for granted.
    if (!isOpen() || readLocked || writeLocked)
        return true;
    // A failure of the base tables is only reported at the end, so the tables of this class are
    // still brought up to date.
    const bool result = WertungListeDB::createTables();
    // Every entry read looks its start number up by sheet, every received
    // score sheet its sheet by start number.
    if (tableExists(QLatin1String(startlistTable))) {
        exec(QString::asprintf("CREATE INDEX IF NOT EXISTS starterliste_WbId ON %s (WbId);", startlistTable));
        exec(QString::asprintf("CREATE INDEX IF NOT EXISTS starterliste_StartNr ON %s (StartNr);", startlistTable));
    }
    // The order matters: takeOverAnswers() selects on the column Beibehalten, which
    // createHeldTable() adds to an older table.
    return createHeldTable() && takeOverOlderDecisions() && result;
}

bool RorezarivIvezeDB::takeOverOlderDecisions()
{
    return OfficeDecisions::createTable(this) && takeOverAnswers();
}

bool RorezarivIvezeDB::createHeldTable()
{
    // StartNr as the primary key allows one copy per start number, which the INSERT OR REPLACE in
    // keepHeldCopy() relies on. IF NOT EXISTS leaves an older table unchanged, hence the column
    // check that follows.
    if (!exec(QString::asprintf("CREATE TABLE IF NOT EXISTS %s ( StartNr INTEGER PRIMARY KEY, Flaeche INTEGER, "
                                "Eingang INTEGER, Kampfgerichte VARCHAR(16), Bogen BLOB, Beibehalten VARCHAR(16) "
                                ");",
                                heldTable)))
        return false;
    // A table made before the answers were kept with their copies.
    QueryResult columnList;
    if (!columns(heldTable, columnList))
        return false;
    if (columnList.columnNames.contains(QStringLiteral("Beibehalten")))
        return true;
    // Rows already there get NULL in the new column. In SQL NULL <> '' is not true, so
    // takeOverAnswers() does not take them for rows with an answer.
    return exec(QString::asprintf("ALTER TABLE %s ADD COLUMN Beibehalten VARCHAR(16);", heldTable));
}

bool RorezarivIvezeDB::takeOverAnswers()
{
    // Rows an older version kept for an answer (or for the copy a hand
    // correction was made over); new ones hold a question only.
    QList<HeldCopy> copies;
    // Each row selected here is later dropped or rewritten with an empty Beibehalten, so a
    // repeated call finds nothing left to do. That lets storeHandJudgements() run this before
    // every write.
    if (!readHeld(QStringLiteral("WHERE Kampfgerichte = '' OR Beibehalten <> '' "), copies))
        return false;
    if (copies.isEmpty())
        return true;
    return inSavepoint("take_over_answers", [&] {
        for (const HeldCopy& copy : qAsConst(copies)) {
            int wbId = 0;
            OfficeDecisions decisions;
            // A start number no longer in the list gives wbId 0. The decisions then stay empty and
            // no jury is collected, but the copy is still dropped or reduced to its question.
            if (!findWbIdByStartNr(copy.startNr, wbId) || (wbId > 0 && !decisions.read(this, wbId, -1)))
                return false;
            // What the copy holds is what the decisions stand against: all of
            // them for a copy without a question, those an answer kept else;
            // a decision that knows what it stands against keeps it.
            QList<int> juries;
            // Example with juries 1, 2 and 3 decided and all Unknown: a copy that asks about 2 and
            // kept 1 yields only 1, while a copy that asks nothing yields all three.
            for (int jury : decisions.decidedJuries()) {
                if (decisions.standsAgainst(jury).kind == OfficeDecisions::ChiefSide::Unknown
                    && (copy.asked.isEmpty() || copy.kept.contains(jury)))
                    juries << jury;
            }
            // Only the kept answers are removed. Because the question stays, keepHeldCopy() finds
            // its row again and preserves its place in the order of arrival.
            HeldCopy question = copy;
            question.kept.clear();
            if (!decisions.standAgainst(this, copy.judgements, juries)
                || !(copy.asked.isEmpty() ? dropHeldCopy(copy.startNr) : keepHeldCopy(question)))
                return false;
        }
        return true;
    });
}

bool RorezarivIvezeDB::deleteStarter(int WbId)
{
    if (!WertungListeDB::deleteStarter(WbId))
        return false;
    deleteStartNr(WbId);
    return true;
}

// A failed statement gives 0 here, just like a missing row. Callers that must tell the two apart
// use the overload with the output argument.
int RorezarivIvezeDB::lookUp(const QString& statement)
{
    int value = 0;
    lookUp(statement, value);
    return value;
}

bool RorezarivIvezeDB::lookUp(const QString& statement, int& value)
{
    value = 0;
    QueryResult result;
    if (!query(statement, result))
        return false;
    if (!result.rows.isEmpty() && !result.rows.first().isEmpty())
        value = intFromText(result.rows.first().first());
    return true;
}

int RorezarivIvezeDB::getStartNr(int WbId)
{
    return lookUp(QString::asprintf("SELECT StartNr FROM %s WHERE WbId = %d;", startlistTable, WbId));
}

void RorezarivIvezeDB::getStartNrs(QHash<int, int>& numbers, const QList<int>& ids)
{
    numbers.clear();
    for (const QString& condition : RecordTable::idConditions(ids, "WbId")) {
        // The first row of a sheet, as getStartNr() takes it.
        const QByteArray sql =
            (QString::asprintf("SELECT WbId, StartNr FROM %s WHERE ", startlistTable) + condition + QLatin1Char(';'))
                .toUtf8();
        queryRows(sql.constData(), [&numbers](const JorvDBRow& row) {
            // QHash::insert() would overwrite an earlier value. With the rows (5, 12) and (5, 30),
            // sheet 5 therefore keeps 12.
            if (!numbers.contains(row.integer(0)))
                numbers.insert(row.integer(0), row.integer(1));
        });
    }
    // A sheet without a row has none; IDs below 1 are asked alone.
    for (int id : ids) {
        if (id <= 0)
            numbers.insert(id, getStartNr(id));
        else if (!numbers.contains(id))
            numbers.insert(id, 0);
    }
}

int RorezarivIvezeDB::getWbIdByStartNr(int StartNr)
{
    int wbId = 0;
    findWbIdByStartNr(StartNr, wbId);
    return wbId;
}

bool RorezarivIvezeDB::findWbIdByStartNr(int StartNr, int& wbId)
{
    return lookUp(QString::asprintf("SELECT WbId FROM %s WHERE StartNr = %d;", startlistTable, StartNr), wbId);
}

bool RorezarivIvezeDB::getStarterIds(QList<StarterIdPair>& list)
{
    list.clear();
    // Read row by row: the results list reads the whole start list for
    // every build.
    const QByteArray sql = QString::asprintf("SELECT WbId, StartNr FROM %s;", startlistTable).toUtf8();
    return queryRows(sql.constData(), [&list](const JorvDBRow& row) {
        list.append(StarterIdPair{row.integer(0), row.integer(1)});
    });
}

bool RorezarivIvezeDB::clearTable(const char* table, const char* transaction)
{
    // Inside a caller's transaction the deletion becomes part of it: no
    // transaction of its own, and no VACUUM, which cannot run there.
    if (inTransaction())
        return exec(QString::asprintf("DELETE FROM %s;", table));
    const QString rollback = QString::asprintf("ROLLBACK TRANSACTION %s;", transaction);
    if (!exec(QString::asprintf("BEGIN TRANSACTION %s;DELETE FROM %s;", transaction, table))) {
        exec(rollback);
        return false;
    }
    // VACUUM has to follow the COMMIT, since SQLite refuses it while a transaction is open.
    if (!exec(QString::asprintf("COMMIT TRANSACTION %s; VACUUM;", transaction))) {
        // A COMMIT that failed leaves the transaction open.
        exec(rollback);
        return false;
    }
    return true;
}

bool RorezarivIvezeDB::clearStartlist()
{
    return clearTable(startlistTable, "clearStartlist");
}

bool RorezarivIvezeDB::setStartNr(const StarterIdPair& entry)
{
    // The values follow the column order of the CREATE TABLE in init(). The table has no unique
    // key, so a second call for a sheet adds another row instead of replacing the first.
    return exec(QString::asprintf("INSERT INTO %s VALUES (  %d, %d ); ", startlistTable, entry.WbId, entry.StartNr));
}

int RorezarivIvezeDB::countStartlist()
{
    return count(startlistTable);
}

bool RorezarivIvezeDB::deleteStartNr(int WbId)
{
    return inSavepoint("delete_start", [&] {
        // The copies go first: dropHeldCopies() reads the start numbers from the very rows the
        // second statement deletes.
        return dropHeldCopies(WbId)
               && exec(QString::asprintf("DELETE FROM %s WHERE WbId = %d;", startlistTable, WbId));
    });
}

bool RorezarivIvezeDB::deleteWertungen(int WbId)
{
    const bool ok =
        inSavepoint("delete_judgements", [&] { return dropHeldCopies(WbId) && WertungListeDB::deleteWertungen(WbId); });
    // The space is given back only outside a caller's transaction.
    return ok && (inTransaction() || exec("VACUUM;"));
}

bool RorezarivIvezeDB::dropHeldCopies(int WbId)
{
    // A file whose set-up was left (opened locked) has no such table.
    if (!tableExists(QLatin1String(heldTable)))
        return true;
    if (WbId < 1)
        return exec(QString::asprintf("DELETE FROM %s;", heldTable));
    // If sheet 7 has start number 12, this deletes the copy stored under 12. A sheet without a
    // start-list row matches nothing, which is not an error.
    return exec(QString::asprintf("DELETE FROM %s WHERE StartNr IN (SELECT StartNr FROM %s WHERE WbId = %d);",
                                  heldTable, startlistTable, WbId));
}

bool RorezarivIvezeDB::readHeldCopies(QList<HeldCopy>& copies)
{
    return readHeld(QString(), copies);
}

bool RorezarivIvezeDB::findHeldCopy(int startNr, HeldCopy& copy, bool& found)
{
    QList<HeldCopy> copies;
    const bool read = readHeld(QStringLiteral("WHERE StartNr = %1 ").arg(startNr), copies);
    // A row that readHeld() skipped as unreadable counts as not found, while the return value
    // still reports a successful read.
    found = read && !copies.isEmpty();
    if (found)
        copy = copies.first();
    return read;
}

bool RorezarivIvezeDB::readHeld(const QString& where, QList<HeldCopy>& copies)
{
    copies.clear();
    int tables = 0;
    // Counting through lookUp() separates a failed read, which returns false, from a missing
    // table, which is an empty result.
    if (!lookUp(QString::asprintf("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%s';",
                                  heldTable),
                tables))
        return false;
    if (tables == 0)
        return true;
    // A file of the last version, which the program may only read (and so
    // could not bring up to date), keeps no answers with its copies.
    QueryResult columnList;
    if (!columns(heldTable, columnList))
        return false;
    // The constant '' stands in for a missing column, so the result keeps its five columns and the
    // row positions below hold either way.
    const QString kept = columnList.columnNames.contains(QStringLiteral("Beibehalten"))
                             ? QStringLiteral("substr(Beibehalten, 1, 65)")
                             : QStringLiteral("''");
    QueryResult result;
    // Read no more of a row than a copy can hold: a longer one is no copy.
    const int longest = int(sizeof(Starter_t)) + HeldCopy::maxJudgements * int(sizeof(Wertung_t));
    // There is no space between %2 and ORDER BY, so a condition must end with one, as the callers'
    // conditions do. A Bogen over the limit comes back as NULL, because the CASE has no ELSE.
    if (!query(QStringLiteral("SELECT StartNr, Flaeche, substr(Kampfgerichte, 1, 65), %4, "
                              "CASE WHEN length(Bogen) <= %3 THEN hex(Bogen) END FROM %1 %2ORDER BY Eingang;")
                   .arg(QLatin1String(heldTable), where)
                   .arg(longest)
                   .arg(kept),
               result))
        return false;
    for (const QStringList& row : qAsConst(result.rows)) {
        HeldCopy copy;
        copy.startNr = intFromText(row.value(0));
        copy.area = intFromText(row.value(1));
        copy.asked = HeldCopy::juriesOf(row.value(2));
        copy.kept = HeldCopy::juriesOf(row.value(3));
        // The start number inside the copy must match the row's key, so a copy filed under another
        // number is not returned. Skipping a row does not make the read fail.
        if (!copy.setBytes(QByteArray::fromHex(row.value(4).toLatin1())) || copy.starter.StartNr != copy.startNr) {
            qWarning("the held copy of sheet %d in table %s cannot be read, left as it is", copy.startNr, heldTable);
            continue;
        }
        copies.append(copy);
    }
    return true;
}

bool RorezarivIvezeDB::keepHeldCopy(const HeldCopy& copy)
{
    // Eingang is the place in the order of arrival. If the highest is 3 and this start number
    // already holds a question at 2, the new copy keeps 2. Without such a row, or with one whose
    // Kampfgerichte is empty, it gets 4. In an empty table the first copy gets 1.
    return exec(QStringLiteral("INSERT OR REPLACE INTO %1 (StartNr, Flaeche, Eingang, Kampfgerichte, Bogen, "
                               "Beibehalten) VALUES (%2, %3, COALESCE((SELECT Eingang FROM %1 WHERE StartNr = %2 AND "
                               "Kampfgerichte <> ''), (SELECT IFNULL(MAX(Eingang), 0) + 1 FROM %1)), %4, X'%5', %6);")
                    .arg(QLatin1String(heldTable))
                    .arg(copy.startNr)
                    .arg(copy.area)
                    .arg(sqlLiteral(HeldCopy::juriesText(copy.asked)))
                    .arg(QString::fromLatin1(copy.bytes().toHex()))
                    .arg(sqlLiteral(HeldCopy::juriesText(copy.kept))));
}

bool RorezarivIvezeDB::dropHeldCopy(int startNr)
{
    if (!tableExists(QLatin1String(heldTable)))
        return true;
    return exec(QString::asprintf("DELETE FROM %s WHERE StartNr = %d;", heldTable, startNr));
}

bool RorezarivIvezeDB::storeHandJudgements(int WbId, int competition, QList<ACJudgementData>& judgements,
                                           bool clearAbsence)
{
    // The steps work on this list, so the caller's judgements are replaced only after the whole
    // savepoint has succeeded.
    QList<ACJudgementData> stored = judgements;
    const bool ok = inSavepoint("hand_judgements", [&] {
        OfficeDecisions before;
        int startNr = 0;
        // The earlier decisions are read after the take-over, so that they include it, and before
        // the new rows are inserted, so that decide() works from the state before this write. The
        // start number comes from lookUp() because getStartNr() would hide a failed read.
        if (!takeOverOlderDecisions() || !before.read(this, WbId, -1)
            || !lookUp(QString::asprintf("SELECT StartNr FROM %s WHERE WbId = %d;", startlistTable, WbId), startNr))
            return false;
        HeldCopy held;
        bool found = false;
        // A sheet without a start number has no held copy to look for, and decide() then receives
        // a null pointer.
        if (startNr > 0 && !findHeldCopy(startNr, held, found))
            return false;
        if (clearAbsence && !clearAbsent(WbId, competition))
            return false;
        return insertJudgements(stored) && before.decide(this, stored, found ? &held : nullptr);
    });
    if (ok)
        judgements = stored;
    return ok;
}

bool RorezarivIvezeDB::clearTemplate()
{
    return clearTable(templateTable, "clearTemplate");
}

bool RorezarivIvezeDB::addTemplateEntry(const Vorlage_t& entry)
{
    // The order of the values must match the columns ID, WbId, value and count as init() creates
    // them. getStartlistTemplate() reads them back by the same positions.
    return exec(QString::asprintf("INSERT INTO %s VALUES (  %d, %d, %d, %d ); ", templateTable, entry.ID, entry.WbId,
                                  entry.value, entry.count));
}

bool RorezarivIvezeDB::getStartlistTemplate(PointerList<Vorlage_t>& list)
{
    list.clear();
    // The entries allocated below are handed to the list, which deletes them, so callers must not
    // free them or use them after the list is gone.
    list.autoDelete = true;
    QueryResult result;
    if (!query(QString::asprintf("SELECT * FROM %s;", templateTable), result)) {
        qDebug("%s", qPrintable(QStringLiteral("getStartlistTemplate failed: ") + lastError));
        return false;
    }
    for (const QStringList& row : qAsConst(result.rows)) {
        Vorlage_t* entry = new Vorlage_t;
        // new leaves a plain struct uninitialised, so the record is zeroed before its fields are
        // set.
        std::memset(entry, 0, sizeof(Vorlage_t));
        entry->ID = intFromText(row.value(0));
        entry->WbId = intFromText(row.value(1));
        entry->value = intFromText(row.value(2));
        entry->count = intFromText(row.value(3));
        list.append(entry);
    }
    return true;
}
