#include "sqltrace.h"

#include "core/jorvdb.h"

#include <sqlite3.h>

namespace {
int traceStatement(unsigned, void* context, void*, void* sql)
{
    static_cast<SqlTrace*>(context)->statements.append(QString::fromUtf8(static_cast<const char*>(sql)));
    return 0;
}
} // namespace

SqlTrace::SqlTrace(JorvDB* db) : db(db)
{
    if (db && db->handle)
        sqlite3_trace_v2(db->handle, SQLITE_TRACE_STMT, traceStatement, this);
}

SqlTrace::~SqlTrace()
{
    if (db && db->handle)
        sqlite3_trace_v2(db->handle, 0, nullptr, nullptr);
}

QStringList SqlTrace::recordStatements() const
{
    QStringList own;
    for (const QString& s : statements) {
        if (s.startsWith(QLatin1String("SELECT name, sql FROM sqlite_master"))
            || (s.startsWith(QLatin1String("SELECT *  FROM ")) && s.endsWith(QLatin1String("LIMIT 0;"))))
            continue;
        own.append(s);
    }
    return own;
}
