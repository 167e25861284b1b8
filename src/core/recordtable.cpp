/*
 * Holds the SQL steps that the record classes share, as free functions that take the database and
 * a table name. Most functions here return false or an empty result for a null database, so
 * callers can pass theirs on unchecked. The ID functions build on distinctIds(), which fixes which
 * IDs are looked up and in what order.
 */
#include "recordtable.h"

#include "helpers.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace RecordTable {

void Conditions::add(const QString& condition)
{
    // Adding " ID = 5" and then " Name = 'x'" gives " WHERE  ID = 5 AND  Name = 'x'"; with nothing
    // added the text stays empty and the SELECT takes all rows.
    sql += sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    sql += condition;
}

bool createOrUpgrade(JorvDB* db, const QString& table, const QString& createStatement,
                     bool (*upgrade)(JorvDB*))
{
    if (!db)
        return false;
    // upgrade runs for an existing table on each call, so it has to cope with a table that is
    // already up to date, and it must not be null.
    if (db->tableExists(table))
        return upgrade(db);
    return db->exec(createStatement);
}

QStringList columnNames(JorvDB* db, const char* table)
{
    QueryResult result;
    if (!db || !db->columns(table, result))
        return QStringList();
    return result.columnNames;
}

bool addColumn(JorvDB* db, const char* logLine, const QString& statement)
{
    // Logged before the database is tested, so the attempt shows in the log even when it fails.
    qDebug("%s", logLine);
    qDebug("%s", qPrintable(statement));
    return db && db->exec(statement);
}

bool deleteRow(JorvDB* db, const char* table, int id, const char* terminator)
{
    if (id == 0 || !db)
        return false;
    return db->exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2%3")
                        .arg(QLatin1String(table))
                        .arg(id)
                        .arg(QLatin1String(terminator)));
}

bool deleteAllRows(JorvDB* db, const char* table, const char* transaction)
{
    if (!db)
        return false;
    // Inside a caller's transaction the deletion becomes part of it: no
    // transaction of its own (which could not begin, and whose ROLLBACK
    // would end the caller's) and no VACUUM, which cannot run there.
    if (db->inTransaction())
        return db->exec(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(table)));
    const bool ok = db->exec(QStringLiteral("BEGIN TRANSACTION %1;DELETE FROM %2;")
                                 .arg(QLatin1String(transaction), QLatin1String(table)));
    if (!ok) {
        db->exec(QStringLiteral("ROLLBACK TRANSACTION %1;").arg(QLatin1String(transaction)));
        return false;
    }
    if (!db->exec(QStringLiteral("COMMIT TRANSACTION %1; VACUUM;").arg(QLatin1String(transaction)))) {
        // A COMMIT that failed leaves the transaction open.
        db->exec(QStringLiteral("ROLLBACK TRANSACTION %1;").arg(QLatin1String(transaction)));
        return false;
    }
    return true;
}

QString refusedText(std::initializer_list<TextField> fields)
{
    for (const TextField& field : fields) {
        // The pointer is followed unchecked: each field must point to a text that outlives the
        // call.
        if (field.text->contains(QChar(0)))
            return QCoreApplication::translate("RecordTable", "Das Feld „%1“ enthält ein unzulässiges Zeichen.")
                .arg(QCoreApplication::translate("RecordTable", field.name));
    }
    return QString();
}

bool refuse(JorvDB* db, const QString& refused)
{
    if (refused.isEmpty())
        return false;
    if (db)
        db->lastError = refused;
    return true;
}

QList<int> distinctIds(const QList<int>& ids)
{
    QList<int> sorted;
    for (int id : ids) {
        if (id > 0)
            sorted.append(id);
    }
    // std::unique drops only neighbouring duplicates, hence the sorting first: {7, 0, 3, 7, -1}
    // becomes {3, 7}.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

bool storedIds(JorvDB* db, const char* table, const QList<int>& ids, QSet<int>& out)
{
    out.clear();
    if (!db)
        return false;
    // The text is the same for each ID and only the bound ?1 changes, which is what lets one
    // prepared statement serve the whole loop.
    const QByteArray sql = QByteArray("SELECT ID FROM ") + table + " WHERE ID = ?1;";
    JorvDB::QueryBatch batch(db);
    for (int id : distinctIds(ids)) {
        int rows = 0;
        if (!batch.queryKept(sql.constData(), {id}, [&rows](const JorvDBRow&) { ++rows; })) {
            out.clear();
            return false;
        }
        // An ID with no row is simply left out and is no failure; the caller finds it by comparing
        // out with ids.
        if (rows == 1)
            out.insert(id);
    }
    return true;
}

QStringList idConditions(const QList<int>& ids, const char* column)
{
    // Keeps each statement short whatever the number of IDs.
    const int idsPerCondition = 500;
    const QList<int> sorted = distinctIds(ids);
    QStringList conditions;
    // 1200 distinct IDs give three conditions, of 500, 500 and 200 IDs. Without any ID above 0 the
    // list is empty, so readByIds() then reads nothing and succeeds.
    for (int first = 0; first < sorted.size(); first += idsPerCondition) {
        QString text = QLatin1String(column) + QStringLiteral(" IN (");
        const int end = qMin(first + idsPerCondition, int(sorted.size()));
        for (int i = first; i < end; ++i) {
            if (i > first)
                text += QStringLiteral(", ");
            text += QString::number(sorted.at(i));
        }
        conditions.append(text + QLatin1Char(')'));
    }
    return conditions;
}

} // namespace RecordTable
