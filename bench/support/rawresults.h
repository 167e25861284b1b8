// The raw baseline of the benchmarks of results lists: the rows of a
// competition's start and results list read with prepared SQLite statements
// in one transaction into plain structs and scored there, as cheaply as the
// data allows.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

struct RawEntry
{
    int id, club, athletes[6], checkSum, given, best;
    QString name;
    char gender, discipline, ageClass;
};

struct RawAthlete
{
    int club;
    QString first, last, nation;
};

struct RawClub
{
    QString name, federation;
};

struct RawJudgement
{
    int sheet, jury, state, difficulty, execution, tactical;
    qint64 stamp;
    QString announcer, scribe, chief;
};

struct RawRead
{
    std::vector<std::pair<int, int>> starts;
    std::vector<RawEntry> entries;
    QHash<int, RawAthlete> athletes;
    QHash<int, RawClub> clubs;
    std::vector<RawJudgement> judgements;
    QSet<int> ooc;
    std::map<int, int> results; // start number -> result
};

// The text of a column of the current row.
QString text(sqlite3_stmt* s, int column);
// Runs the statement (its first parameter bound to bind unless 0) and hands
// every row to row.
void each(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row, int bind = 0);
// Reads the rows of the list and scores every start from them.
void rawRead(sqlite3* db, int competition, RawRead& r);

} // namespace bench
