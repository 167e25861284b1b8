// What the record classes of the address tables (persons, clubs,
// competitions, nations and federations) do alike with their tables:
// creating or upgrading, storing, deleting one row or all rows, building the
// conditions of a query and reading one row by its ID.
#pragma once

#include "core/jorvdb.h"
#include "core/jorvdblist.h"
#include "core/sqlstatement.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace RecordTable {

// The conditions of a SELECT: the first is introduced by " WHERE ", every
// further one by " AND "; each condition brings its own blanks.
class Conditions
{
public:
    void add(const QString& condition);
    const QString& text() const { return sql; }

private:
    QString sql;
};

// The CREATE text when the table is missing, otherwise the upgrade.
bool createOrUpgrade(JorvDB* db, const QString& table, const QString& createStatement,
                     bool (*upgrade)(JorvDB*));

// The column names of a table (empty when it cannot be read).
QStringList columnNames(JorvDB* db, const char* table);

// Adds a column missing from an older file: logs logLine and the statement,
// then runs it.
bool addColumn(JorvDB* db, const char* logLine, const QString& statement);

// "DELETE FROM <table> WHERE ID = <id>" followed by terminator; ID 0 is
// refused without a statement.
bool deleteRow(JorvDB* db, const char* table, int id, const char* terminator);

// "BEGIN TRANSACTION <name>;DELETE FROM <table>;", then COMMIT and VACUUM, or
// ROLLBACK. False when any step failed. Inside an open transaction only the
// DELETE, which that transaction commits or rolls back.
bool deleteAllRows(JorvDB* db, const char* table, const char* transaction);

// A text field of a record: its name, translated in the context
// "RecordTable" (marked with QT_TRANSLATE_NOOP), and its value.
struct TextField
{
    const char* name;
    const QString* text;
};

// A text goes into its row whole or not at all: SQL would end it at a NUL
// character. The message "Das Feld „<field>“ enthält ein unzulässiges Zeichen." for the
// first field whose text holds one, empty when none does.
QString refusedText(std::initializer_list<TextField> fields);

// Sets the database's error text to refused when it is not empty; true then.
bool refuse(JorvDB* db, const QString& refused);

// What an insert leaves in the record's ID, for every record an insert
// stores. rowId is the new row's ID once the file holds the row (the
// statement and its commit passed), 0 or less when either was refused. The
// record takes that ID, or stays new (0): its next save inserts it again,
// it is neither taken for stored nor updated under an ID the file does not
// hold. The insert's result: the new ID, or -1 when the file refused it.
//
// A row inserted inside a transaction that the caller opened is in the
// file only once the caller commits: such a caller inserts a copy of the
// record and takes its ID after the commit.
inline int insertedId(int& id, int rowId)
{
    id = rowId > 0 ? rowId : 0;
    return rowId > 0 ? rowId : -1;
}

// Storing a record that keeps its statement in `sql`, its row ID in `ID`
// and its error code in `lastError`, and names a text it cannot store by
// refusedText(): insert writes the ID as NULL and keeps the new row ID as
// insertedId() tells; update needs a stored record.
template <class Record>
int insertRecord(JorvDB* db, Record& record)
{
    record.ID = 0;
    if (refuse(db, record.refusedText()))
        return -1;
    const SqlStatement statement = record.storeStatement();
    record.sql = statement.toText();
    return insertedId(record.ID, db ? db->execInsert(statement) : -1);
}

template <class Record>
bool updateRecord(JorvDB* db, Record& record)
{
    if (record.ID <= 0) {
        record.lastError = 9;
        return false;
    }
    if (refuse(db, record.refusedText())) {
        record.lastError = 0;
        return false;
    }
    const SqlStatement statement = record.storeStatement();
    record.sql = statement.toText();
    return db && db->exec(statement);
}

// Reads the row of one ID through read(list, filter) with a filter record
// that carries only that ID. Only exactly one row replaces out.
template <class Record, class Read>
bool readById(int id, Record& out, const Record& filter, Read read)
{
    if (id <= 0)
        return false;
    JorvDBList<Record> list;
    if (!read(list, &filter) || list.size() != 1)
        return false;
    out = list.first();
    return true;
}

// The conditions "<column> IN (...)" that together name every distinct ID
// above 0 of ids, in ascending order, a few hundred IDs in each.
QStringList idConditions(const QList<int>& ids, const char* column = "ID");

// The distinct IDs above 0 of ids, ascending (as idConditions() names them).
QList<int> distinctIds(const QList<int>& ids);

// The IDs among ids that name exactly one row of table, as readByIds()
// keeps them, each looked up through one statement the file keeps prepared:
// for a check that looks up a few rows very often. False, with out empty,
// when a look-up failed.
bool storedIds(JorvDB* db, const char* table, const QList<int>& ids, QSet<int>& out);

// Reads the rows of many IDs through read(condition, list), one read per
// text of idConditions(), and keeps in out every record whose ID came back
// in exactly one row, as readById() reads it. False, with out empty, when a
// read failed.
template <class Record, class Read>
bool readByIds(const QList<int>& ids, QHash<int, Record>& out, Read read)
{
    out.clear();
    QSet<int> repeated;
    for (const QString& condition : idConditions(ids)) {
        JorvDBList<Record> list;
        if (!read(condition, list)) {
            out.clear();
            return false;
        }
        for (const Record& record : qAsConst(list)) {
            if (out.contains(record.ID))
                repeated.insert(record.ID);
            else
                out.insert(record.ID, record);
        }
    }
    for (int id : qAsConst(repeated))
        out.remove(id);
    return true;
}

} // namespace RecordTable
