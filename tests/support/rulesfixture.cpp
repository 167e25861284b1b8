/*
 * Builds a small rules database on disk from a fixed list of SQL statements and lets a caller add
 * rows to it afterwards. A file starts with createRulesFile, which sets the magic and version and
 * then runs the whole list; execOnFile and addTeamsOfFour expect a file whose tables already
 * exist. The functions share no open connection: each opens the file by its path, so the file
 * itself carries the state from one call to the next. The first failing step ends a call, and what
 * earlier steps wrote is not undone here.
 */
#include "rulesfixture.h"

#include "core/jorvdb.h"

#include <QFile>


namespace {

// Run from top to bottom, so a table's CREATE has to stand before its INSERTs. The INSERTs name no
// columns, so a column added or moved means changing every row of that table. SQLite keeps a text
// it cannot read as a number even in a numeric column: '5,6' in the REAL column Ziffer stays text
// because of its comma, and '' in f2 stays an empty text, not NULL or 0. The age rows of '4' and
// '5' are stored in opposite order (11 to 12 first, then 13 first).
const char* const rulesTables[] = {
    // Column 0 number, 1 name, then the sort order: 4er Einrad before 4er Kunst.
    "CREATE TABLE Disziplinen (Nr INTEGER, Name VARCHAR(32), art INTEGER);",
    "INSERT INTO Disziplinen VALUES (1, '1er Kunst', 1);",
    "INSERT INTO Disziplinen VALUES (2, '2er Kunst', 2);",
    "INSERT INTO Disziplinen VALUES (4, '4er Kunst', 4);",
    "INSERT INTO Disziplinen VALUES (5, '4er Einrad', 3);",

    // 2 maximum, 4 minimum on one bike, 5 maximum on one bike.
    "CREATE TABLE Figures (diszi CHAR(1), ak CHAR(1), anzahl INTEGER, bemerkung VARCHAR(16),"
    " minRad INTEGER, maxRad INTEGER);",
    "INSERT INTO Figures VALUES ('1', '3', 24, '', 0, 0);",
    "INSERT INTO Figures VALUES ('2', '3', 20, '', 5, 11);",
    "INSERT INTO Figures VALUES ('1', '6', -1, 'offen', 7, 7);",

    "CREATE TABLE Standdrehungen (Nr VARCHAR(8));",
    "INSERT INTO Standdrehungen VALUES ('1001a');",
    "INSERT INTO Standdrehungen VALUES ('1002b');",
    "INSERT INTO Standdrehungen VALUES ('13');",
    "INSERT INTO Standdrehungen VALUES ('2001a');",

    "CREATE TABLE einzeln (Nr VARCHAR(8));",
    "INSERT INTO einzeln VALUES ('1010a');",
    "INSERT INTO einzeln VALUES ('1234');",
    "INSERT INTO einzeln VALUES ('12');",
    "INSERT INTO einzeln VALUES ('2010a');",
    "INSERT INTO einzeln VALUES ('22');",

    "CREATE TABLE Folgeuebungen (Nr VARCHAR(8), f1 INTEGER, f2 INTEGER, f3 INTEGER, f4 INTEGER,"
    " f5 INTEGER, f6 INTEGER);",
    "INSERT INTO Folgeuebungen VALUES ('1001a', 1002, '', '', '', '', '');",
    "INSERT INTO Folgeuebungen VALUES ('1003b', 1004, 1005, 1006, 1007, 1008, 1009);",
    "INSERT INTO Folgeuebungen VALUES ('2001a', 2002, 2003, '', '', '', '');",

    "CREATE TABLE taktisch (Nr VARCHAR(8), anzahl INTEGER, Ziffer VARCHAR(8));",
    "INSERT INTO taktisch VALUES ('1001a', 2, '1,5');",
    "INSERT INTO taktisch VALUES ('1001a', 1, '0.8');",
    "INSERT INTO taktisch VALUES ('1001a', 3, '2.2');",
    "INSERT INTO taktisch VALUES ('1002b', 1, '1.0');",

    "CREATE TABLE uebungen (Nr VARCHAR(8), Text VARCHAR(128), Ziffer REAL);",
    "INSERT INTO uebungen VALUES ('1001a', 'Reitsitz Rad', 3.5);",
    "INSERT INTO uebungen VALUES ('1002b', 'Lenkerstand', 4.0);",
    "INSERT INTO uebungen VALUES ('1003c', 'Steiger \"frei\"', 5.2);",
    "INSERT INTO uebungen VALUES ('1004a', 'Lenker''s Sitz', 2.8);",
    "INSERT INTO uebungen VALUES ('1005a', '', 1.0);",
    "INSERT INTO uebungen VALUES ('1006a', 'Kehrsitz', '5,6');",
    "INSERT INTO uebungen VALUES ('1xyz', 'Unbekannt', 1.0);",
    "INSERT INTO uebungen VALUES ('2001a', 'Reitsitz Rad', 3.0);",
    "INSERT INTO uebungen VALUES ('2105ca', 'Doppel', 6.5);",

    // 0 age class, 1 lowest age, 2 highest age, 3 unused, 4 allowance count,
    // 5 name for men, 6 name for women; then the discipline.
    "CREATE TABLE Altersklassen (Ak CHAR(1), von INTEGER, bis INTEGER, jahrgang VARCHAR(8),"
    " anzahl INTEGER, nameM VARCHAR(32), nameW VARCHAR(32), diszi CHAR(1));",
    "INSERT INTO Altersklassen VALUES ('1', 0, 10, '', 0, 'Schüler U11', 'Schülerinnen U11', '0');",
    "INSERT INTO Altersklassen VALUES ('3', 11, 12, '', 0, 'A', 'B', '4');",
    "INSERT INTO Altersklassen VALUES ('3', 13, 13, '', 1, '', '', '4');",
    "INSERT INTO Altersklassen VALUES ('3', 13, 13, '', 1, '', '', '5');",
    "INSERT INTO Altersklassen VALUES ('3', 11, 12, '', 0, 'A', 'B', '5');",
    "INSERT INTO Altersklassen VALUES ('6', 17, 18, '', 0, 'Junioren', 'Juniorinnen', '1');",
    "INSERT INTO Altersklassen VALUES ('7', 19, 99, '', 0, 'Elite Männer', 'Elite Frauen', '0');",
};

} // namespace

QString createRulesFile(const QString& path, const QString& version)
{
    // The CREATE statements have no IF NOT EXISTS, so they would fail on tables left from an
    // earlier run. The result is ignored because remove also returns false when there was no file.
    QFile::remove(path);
    JorvDB db;
    if (!db.open(path, false) || !db.setMagic(REGLEMENT_DB_MAGIC) || !db.setVersion(version.toUtf8()))
        return QString();
    // A failure here returns the empty text but leaves the partly filled file at path.
    for (const char* statement : rulesTables) {
        if (!db.exec(statement))
            return QString();
    }
    // Closed before the path is handed out, so the caller opens the file with no connection of
    // this function still on it.
    db.close();
    return path;
}

bool execOnFile(const QString& path, const QStringList& statements)
{
    JorvDB db;
    if (!db.open(path, false))
        return false;
    // An empty list gives true once the file opens; after a failure the remaining statements are
    // not tried.
    for (const QString& statement : statements) {
        if (!db.exec(statement))
            return false;
    }
    return true;
}

bool addTeamsOfFour(const QString& path)
{
    // No table has a unique key, so a second call on the same file succeeds too and stores these
    // three rows twice.
    return execOnFile(path, {QStringLiteral("INSERT INTO Figures VALUES ('4', '7', 2, '', 0, 0);"),
                             QStringLiteral("INSERT INTO uebungen VALUES ('4001a', 'Steiger', 3.0);"),
                             QStringLiteral("INSERT INTO uebungen VALUES ('4002a', 'Reitsitz', 2.0);")});
}
