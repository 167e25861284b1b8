/*
 * Writes a competition file in an old table layout by collecting SQL statements in a list and
 * running them one after the other. The functions for the CREATE texts supply the tables, which
 * come before the rows that fill them. singleCode and oldMark compute the stored codes and marks,
 * so tests can work out the expected values with the same functions instead of repeating them.
 */
#include "oldcompetitionfile.h"

#include "core/jorvdb.h"

#include <QStringList>

namespace OldCompetitionFile {

QString wertungStatement()
{
    QString s = QStringLiteral(
        "CREATE TABLE wertung ( ID INTEGER PRIMARY KEY,WbID INTEGER,WettID INTEGER,Startnummer INTEGER,"
        "timeStamp INTEGER,State   INT,Gericht INT,Ansager VARCHAR(32),Schreiber VARCHAR(32),"
        "Obmann VARCHAR(32),AbzugSchw INT , AbzugAusf INT");
    // Adds five columns for each exercise, X1 to P28, 140 after the 12 fixed ones; arg replaces
    // every "%2" of the pattern at once. SQLite keeps the column part of a CREATE text as written,
    // so the odd spacing and the missing space before X1 end up in the file's schema.
    for (int n = 1; n <= 28; ++n)
        s += QStringLiteral("%1X%2 INT, W%2 INT, S%2 INT, O%2 INT, P%2 INT")
                 .arg(n == 1 ? QStringLiteral(",") : QStringLiteral(", "))
                 .arg(n);
    return s + QStringLiteral("  ) ;");
}

QString sportlerStatement()
{
    return QStringLiteral(
        "CREATE TABLE sportler ( Verein INTEGER,ID INTEGER PRIMARY KEY,Jahrgang INTEGER,Lizense VARCHAR(12),"
        "Vorname VARCHAR(32),Nachname  VARCHAR(32),m_w CHAR,PLZ VARCHAR(10),Ort VARCHAR(32),Str VARCHAR(32),"
        "Tel VARCHAR(32),Email VARCHAR(64) ) ;");
}

QString starterStatement()
{
    QString s = QStringLiteral(
        "CREATE TABLE starter ( ID INTEGER PRIMARY KEY,Verein INTEGER,WbName VARCHAR(32),s0 INTEGER,s1 INTEGER,"
        "s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,Prufsumme INTEGER,PbDatum INTEGER,PbOrt VARCHAR(32),"
        "m_w CHAR,Diszi CHAR,AK CHAR,Bestleistung INTEGER,aufgestellt INTEGER");
    // The codes have 28 columns, u0 to u27, after 17 fixed ones. The starter rows in create() must
    // supply the same 45 values.
    for (int i = 0; i < 28; ++i)
        s += QStringLiteral(",u%1 CHAR(8)").arg(i);
    return s + QStringLiteral(" ) ;");
}

// create() makes this table but puts no row into it; the teams of the file are in "mannschaft".
QString teamsStatement()
{
    return QStringLiteral(
        "CREATE TABLE Teams ( ID INTEGER PRIMARY KEY,s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,s4 INTEGER,"
        "s5 INTEGER,Diszi CHAR,Name VARCHAR(32),UCIName  VARCHAR(4),BestDatum INTEGER,BestOrt VARCHAR(32),"
        "Best INTEGER ) ;");
}

QString vereineStatement()
{
    return QStringLiteral(
        "CREATE TABLE vereine ( ID       INTEGER PRIMARY KEY,Name     VARCHAR(32),Verband  VARCHAR(32),"
        "Nummer   VARCHAR(16),Fachwart VARCHAR(32),PLZ      VARCHAR(10),Ort      VARCHAR(32),"
        "Str      VARCHAR(32),Tel      VARCHAR(32),Email    VARCHAR(64),Fax      VARCHAR(32) ) ;");
}

QString mannschaftStatement()
{
    return QStringLiteral(
        "CREATE TABLE mannschaft ( s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,"
        "Diszi INTEGER,Name VARCHAR(32) ) ;");
}

// Pads the number to three digits: place 0 gives "1001a", place 27 gives "1028a".
QString singleCode(int place)
{
    return QStringLiteral("1%1a").arg(place + 1, 3, 10, QLatin1Char('0'));
}

// The fields repeat with different periods, so marks read from a neighbouring exercise or column
// mostly differ. Exercise 7 gives 3, 2, 1, 1, 2 and exercise 8 gives 0, 0, 0, 0, 3. Exercise 7 is
// the only one with an O mark.
int oldMark(int exercise, int field)
{
    switch (field) {
    case 0: return exercise % 4;
    case 1: return (exercise + 1) % 3;
    case 2: return exercise % 2;
    case 3: return exercise == 7 ? 1 : 0;
    default: return exercise % 5;
    }
}

// Stops at the first statement that fails and does not undo those before it, so after false the
// file may be partly filled. error may be null.
bool create(const QString& path, QString* error, bool teamsRefused)
{
    // The INSERT texts name no columns, so their values must match the CREATE texts in number and
    // order. Their texts stand in double quotes, which SQLite accepts as a string where no column
    // has that name.
    QStringList statements{
        wertungStatement(), sportlerStatement(), starterStatement(), teamsStatement(), vereineStatement(),
        mannschaftStatement(),
        QStringLiteral("CREATE TABLE wettkampf ( ID INTEGER PRIMARY KEY,Datum INTEGER,Ort VARCHAR(32),"
                       "Veranstalter VARCHAR(32),Name VARCHAR(32) ) ;"),
        QStringLiteral("CREATE TABLE namen ( ID INTEGER PRIMARY KEY,NAME VARCHAR );"),
        QStringLiteral("CREATE TABLE vorlage ( ID INTEGER ,WbId INTEGER ,value INTEGER ,count INTEGER  ) ;"),
        QStringLiteral("CREATE TABLE starterliste ( WbId INTEGER ,StartNr INTEGER  ) ;"),
        QStringLiteral("INSERT INTO vereine VALUES ( 1, \"RSV Musterstadt\", \"NRW\", \"0815\", \"Fritz Wart\", "
                       "\"12345\", \"Musterstadt\", \"Hauptstr. 1\", \"0123\", \"rsv@example.org\", \"0124\" );"),
        QStringLiteral("INSERT INTO wettkampf VALUES ( 1, 1700000000, \"Musterstadt\", \"RSV\", \"Pokal\" );"),
        QStringLiteral("INSERT INTO starterliste VALUES (  1, 101 ); "),
        QStringLiteral("INSERT INTO starterliste VALUES (  2, 102 ); "),
    };
    const QStringList first{QStringLiteral("Anna"), QStringLiteral("Berta"), QStringLiteral("Carla"),
                            QStringLiteral("Dora"), QStringLiteral("Emma")};
    // The list of first names needs at least Persons items. Person 3, for example, is Carla, born
    // 1992, living at "Weg 3". The club comes before the ID, as in the table.
    for (int i = 0; i < Persons; ++i)
        statements.append(QStringLiteral("INSERT INTO sportler VALUES ( 1, %1, %2, \"\", \"%3\", \"Muster\", "
                                         "\"w\", \"12345\", \"Musterstadt\", \"Weg %1\", \"0%1\", "
                                         "\"%3@example.org\" );")
                              .arg(i + 1)
                              .arg(1990 + i)
                              .arg(first.at(i)));

    // The check sum 4711 is a plain number, not computed from the codes that follow.
    QString single = QStringLiteral("INSERT INTO starter VALUES ( 1, 1, \"Anna Muster\", 1, 0, 0, 0, 0, 0, 4711, "
                                    "1599998400, \"Altstadt\", \"w\", \"1\", \"5\", 9876, 12345");
    for (int i = 0; i < 28; ++i)
        single += QStringLiteral(", \"%1\"").arg(singleCode(i));
    statements.append(single + QStringLiteral(" );"));
    QString team = QStringLiteral("INSERT INTO starter VALUES ( 2, 1, \"Musterstadt 1\", 2, 3, 4, 5, 0, 0, 0, 0, "
                                  "\"\", \"w\", \"4\", \"6\", 0, 15000, \"4001a\"");
    // Starts at 1 because the text above already holds the code of place 0.
    for (int i = 1; i < 28; ++i)
        team += QStringLiteral(", \"\"");
    statements.append(team + QStringLiteral(" );"));

    // Six athlete places come first, then discipline and name; there is no ID column. The first
    // team matches starter entry 2 in name and athletes 2 to 5, while the second, with athletes 1
    // and 3, has no starter entry.
    statements.append(QStringLiteral("INSERT INTO mannschaft VALUES ( 2, 3, 4, 5, 0, 0, 4, \"Musterstadt 1\" );"));
    statements.append(QStringLiteral("INSERT INTO mannschaft VALUES ( 1, 3, 0, 0, 0, 0, 4, \"Musterstadt 2\" );"));

    QString judgement = QStringLiteral("INSERT INTO wertung VALUES ( 1, 1, 1, 101, %1, 4, 1, \"Ansager A\", "
                                       "\"Schreiber B\", \"Obmann C\", 120, 80")
                            .arg(int(JudgementTime));
    // Appends the marks in column order, exercise by exercise, 28 * 5 = 140 values.
    for (int n = 1; n <= 28; ++n) {
        for (int field = 0; field < 5; ++field)
            judgement += QStringLiteral(", %1").arg(oldMark(n, field));
    }
    statements.append(judgement + QStringLiteral(" );"));

    // The table itself exists, but the trigger makes each INSERT into it fail with "no new teams",
    // so a test can see what happens when teams cannot be moved there.
    if (teamsRefused)
        statements.append(QStringLiteral("CREATE TRIGGER refuse_teams BEFORE INSERT ON Teams "
                                         "BEGIN SELECT RAISE(ABORT, 'no new teams'); END;"));

    JorvDB db;
    if (!db.open(path, false) || !db.setMagic(ROREZARIVIVEZE_DB_MAGIC)) {
        if (error)
            *error = db.lastError;
        return false;
    }
    for (const QString& statement : qAsConst(statements)) {
        if (!db.exec(statement)) {
            // The reason names the statement as well, since the database's message alone would not
            // tell which of the many failed.
            if (error)
                *error = statement + QStringLiteral(": ") + db.lastError;
            return false;
        }
    }
    return true;
}

} // namespace OldCompetitionFile
