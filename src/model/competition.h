// One competition (event): date, place, organiser and name, a row of table
// "wettkampf".
#pragma once

#include "core/jorvdblist.h"
#include "core/sqlstatement.h"

#include <QDate>
#include <QMetaType>
#include <QString>

class JorvDB;

class Competition
{
public:
    Competition() = default;

    void clear();
    // A valid date, a place and a name; the organiser may be empty.
    bool isValid() const;
    // The same day and the texts nearly equal.
    bool isSame(const Competition& other) const;
    // At most two days apart and the texts alike.
    bool isSimilar(const Competition& other) const;

    // The store statement (INSERT OR REPLACE, ID NULL when not positive).
    SqlStatement storeStatement() const;
    // Its text, kept in sql.
    const QString& sqlInsertUpdate();
    // The message for a text that cannot be stored (it holds a NUL
    // character), empty when every text can.
    QString refusedText() const;
    // Stores a new row: its ID, or -1 when the file refused it (the ID then
    // stays 0, RecordTable::insertedId()).
    int insertIntoDB(JorvDB* db);
    bool updateInDB(JorvDB* db);

    static bool createTable(JorvDB* db);
    static bool upgradeTable(JorvDB* db);
    static bool deleteFromDB(JorvDB* db, int ID);
    static bool deleteAll(JorvDB* db);
    // Every row that matches the set fields of filter (ID, Ort, Name,
    // Veranstalter); all rows without a filter.
    static bool readFromDB(JorvDB* db, JorvDBList<Competition>& out, const Competition* filter);
    static bool getById(JorvDB* db, Competition& out, int ID);

    QDate date;
    QString Ort;
    QString Veranstalter;
    QString Name;
    int lastError = 0;
    int ID = 0;
    QString sql;
};

Q_DECLARE_METATYPE(Competition)
