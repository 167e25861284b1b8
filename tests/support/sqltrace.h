// Records every SQL statement that a database object runs while it lives,
// one entry per statement as it runs, its bound values written in as
// literals.
#pragma once

#include <QString>
#include <QStringList>

class JorvDB;

class SqlTrace
{
public:
    explicit SqlTrace(JorvDB* db);
    ~SqlTrace();
    SqlTrace(const SqlTrace&) = delete;
    SqlTrace& operator=(const SqlTrace&) = delete;

    // The statements that are not the database object's own look-ups of
    // its tables and columns.
    QStringList recordStatements() const;

    QStringList statements;

private:
    JorvDB* db;
};
