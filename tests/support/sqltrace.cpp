#include "sqltrace.h"

#include "core/jorvdb.h"

#include <sqlite3.h>

#include <cstring>

namespace {
// A statement as the text it runs: bound values written as their literals
// (a text between apostrophes with its apostrophes doubled, a number in
// decimal, NULL), the comment that a trigger runs as it stands.
int traceStatement(unsigned, void* context, void* statement, void* sql)
{
    const char* text = static_cast<const char*>(sql);
    char* expanded = nullptr;
    if (strncmp(text, "--", 2) != 0)
        expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    static_cast<SqlTrace*>(context)->statements.append(QString::fromUtf8(expanded ? expanded : text));
    sqlite3_free(expanded);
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
