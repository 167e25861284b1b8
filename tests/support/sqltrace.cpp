#include "sqltrace.h"

#include "core/jorvdb.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <cstring>

namespace {
// A statement as the text it runs: bound values written as their literals
// (a text between apostrophes with its apostrophes doubled, a number in
// decimal, NULL), the comment that a trigger runs as it stands; each row it
// gives counted.
int traceStatement(unsigned event, void* context, void* statement, void* sql)
{
    auto* trace = static_cast<SqlTrace*>(context);
    if (event == SQLITE_TRACE_ROW) {
        const auto running = trace->running.constFind(statement);
        if (running != trace->running.constEnd() && *running < trace->rows.size())
            ++trace->rows[*running];
        return 0;
    }
    // The statements emptied by the test: their rows go too.
    if (trace->rows.size() != trace->statements.size()) {
        trace->rows = QList<int>();
        for (int i = 0; i < trace->statements.size(); ++i)
            trace->rows.append(0);
        trace->running.clear();
    }
    const char* text = static_cast<const char*>(sql);
    char* expanded = nullptr;
    const bool trigger = strncmp(text, "--", 2) == 0;
    if (!trigger)
        expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    if (!trigger)
        trace->running.insert(statement, trace->statements.size());
    trace->statements.append(QString::fromUtf8(expanded ? expanded : text));
    trace->rows.append(0);
    sqlite3_free(expanded);
    return 0;
}
} // namespace

SqlTrace::SqlTrace(JorvDB* db) : db(db)
{
    if (db && db->handle)
        sqlite3_trace_v2(db->handle, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, traceStatement, this);
}

int SqlTrace::rowsRead(const QString& table) const
{
    const QRegularExpression reading(QStringLiteral("\\bFROM\\s+%1\\b").arg(QRegularExpression::escape(table)),
                                     QRegularExpression::CaseInsensitiveOption);
    int read = 0;
    for (int i = 0; i < statements.size(); ++i) {
        if (reading.match(statements.at(i)).hasMatch())
            read += rows.at(i);
    }
    return read;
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
