// Records every SQL statement that a database object runs while it lives,
// one entry per statement as it runs, its bound values written in as
// literals, with the rows it gave.
#pragma once

#include <QHash>
#include <QList>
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
    // The rows that the statements reading the table (FROM table) gave, in
    // all.
    int rowsRead(const QString& table) const;

    QStringList statements;
    // The rows each statement gave, at its position in statements.
    QList<int> rows;
    // The statement each running one is in statements.
    QHash<void*, int> running;

private:
    JorvDB* db;
};
