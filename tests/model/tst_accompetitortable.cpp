/*
 * Checks how entries are written to and read from table starter, both as exact SQL text and as
 * rows in a real database file. init() opens a database with new tables before a test or data row
 * runs and cleanup() closes it, so tests may count on IDs starting at 1 and on nothing left behind
 * by others. The helpers build entries and the statement expected for one of them, and the tests
 * send those through insertIntoDB(), updateInDB() and getACCompetitors(). Where the statement
 * itself matters, a SqlTrace collects what reaches the database. Fields on both sides of the join
 * with Teams get tests with a team, without one and with a reference to a missing row.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "entriesfixture.h"
#include "model/accompetitordata.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_accompetitortable {

namespace {

// Compared character by character in queryStatement(), so the uneven spaces and commas are part of
// the expectation. The LEFT JOIN keeps entries that have no row in Teams; their Teams columns
// arrive as NULL.
const QString selectText = QStringLiteral(
    "SELECT starter.ID, starter.Verein, starter.WbName,starter.s0, starter.s1, starter.s2, starter.s3, "
    "starter.s4, starter.s5,starter.Prufsumme, starter.PbDatum, starter.PbOrt, starter.m_w, starter.Diszi, "
    "starter.AK ,starter.Bestleistung, starter.aufgestellt ,starter.u0, starter.u1, starter.u2, starter.u3, "
    "starter.u4, starter.u5, starter.u6, starter.u7, starter.u8, starter.u9, starter.u10 ,starter.u11, "
    "starter.u12, starter.u13, starter.u14, starter.u15, starter.u16, starter.u17, starter.u18, starter.u19, "
    "starter.u20,starter.u21, starter.u22, starter.u23, starter.u24, starter.u25, starter.u26, starter.u27 "
    ",starter.u28 ,starter.u29, starter.teamID , Teams.BestDatum, Teams.BestOrt, Teams.Best, Teams.Name, "
    "Teams.Diszi, Teams.Email , Teams.s0, Teams.s1, Teams.s2, Teams.s3, Teams.s4, Teams.s5, Teams.r1, "
    "Teams.r2 FROM starter LEFT JOIN Teams ON starter.teamID =  Teams.ID ");

// The entry of the worked example: club 12, athlete 345, woman, discipline
// 1, age class 3, code 1001a at place 0, nothing else.
ACCompetitorData exampleEntry()
{
    ACCompetitorData e;
    e.Verein = 12;
    e.setName(QStringLiteral("Alpha"));
    e.setAthlete(0, 345);
    e.setGender(2);
    e.setDisci(1, false);
    e.setAgeClass(3);
    e.setFigure(0, QStringLiteral("1001a"));
    return e;
}

// The statement carries no column names, so the values must follow the table's order: ID, club,
// name, six athletes, check sum, date, place, gender, discipline, age class, two point values, 30
// codes and teamID, 48 in all. An id of NULL lets SQLite assign a new ID, while a number replaces
// the row that has it.
QString exampleStatement(const QString& id, int teamId)
{
    QString s = QStringLiteral("INSERT OR REPLACE INTO starter VALUES ( ") + id
                + QStringLiteral(", 12, 'Alpha', 345, 0, 0, 0, 0, 0, -1694455528, 0, '', 'w', '1', "
                                 "'3', 0, 0, '1001a'");
    // Starts at 1 because the code at place 0 is already in the text above; places 1 to 29 stay
    // empty strings.
    for (int i = 1; i < 30; ++i)
        s += QStringLiteral(", ''");
    s += QStringLiteral(",  ") + QString::number(teamId) + QStringLiteral("  ); ");
    return s;
}

// Does not call setDisci(), unlike exampleEntry(). Athletes fill the places in list order, so {9,
// 4} and {4, 9} give different rows with the same people.
ACCompetitorData entryWith(const QString& name, const QList<int>& athletes, int club = 12)
{
    ACCompetitorData e;
    e.Verein = club;
    e.setName(name);
    for (int i = 0; i < athletes.size(); ++i)
        e.setAthlete(i, athletes.at(i));
    e.setGender(1);
    e.setAgeClass(3);
    e.setFigure(0, QStringLiteral("2001a"));
    return e;
}

// Keeps the order of the list, so a comparison checks the sorting of a query as well as its
// selection.
QStringList names(const JorvDBList<ACCompetitorData>& list)
{
    QStringList out;
    for (const ACCompetitorData& e : list)
        out.append(e.WbName);
    return out;
}

} // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end, and the slots ending in _data feed
// rows to the test of the same name without that ending.
class TestACCompetitorTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void createTable();
    void storeStatement();
    void storeStatementWithTeam();
    void insertAndUpdate();
    void updateWithoutId();
    void readBack();
    void bestDateStoredAtNoon_data();
    void bestDateStoredAtNoon();
    void unknownGenderReadsAsNone();
    void joinWithStoredTeam();
    void missingTeamRowKeepsOwnValues();
    void teamUpdateFailureStoresNothing();
    void unsafeTextsStayData_data();
    void unsafeTextsStayData();
    void queryStatement_data();
    void queryStatement();
    void clubFilterIncludesStartCommunities();
    void athleteSetFilter();
    void ordersAndIds();
    void queryFailure();
    void upgradeOldTable();
    void upgradeLockedFileDoesNothing();

private:
    // Owned by the test object: created in init(), deleted in cleanup() and valid only between the
    // two.
    JorvDB* db = nullptr;
};

// Qt Test calls this before each data row too, which is why a data-driven test can create its own
// tables without meeting those of the row before.
void TestACCompetitorTable::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("entries.ldb")), false));
    QVERIFY(ACCompetitorData::createTable(db));
}

void TestACCompetitorTable::cleanup()
{
    delete db;
    db = nullptr;
}

// The column order matters as much as the count, because entries are stored by position. Three
// leading columns, six athletes and seven more fields put aufgestellt at index 16; 30 codes follow
// at 17 to 46 and teamID closes at 47.
void TestACCompetitorTable::createTable()
{
    QVERIFY(db->tableExists(QStringLiteral("starter")));
    QVERIFY(db->tableExists(QStringLiteral("Teams")));
    QueryResult columns;
    QVERIFY(db->columns("starter", columns));
    QCOMPARE(columns.columnNames.size(), 48);
    QCOMPARE(columns.columnNames.first(), QStringLiteral("ID"));
    QCOMPARE(columns.columnNames.at(16), QStringLiteral("aufgestellt"));
    QCOMPARE(columns.columnNames.last(), QStringLiteral("teamID"));

    // An existing table is only upgraded.
    SqlTrace trace(db);
    QVERIFY(ACCompetitorData::createTable(db));
    QVERIFY(trace.recordStatements().isEmpty());
}

// An ID of 0 is written as NULL and any set ID as its number, so one statement form serves insert
// and update. The text is returned and also left in the field sql.
void TestACCompetitorTable::storeStatement()
{
    ACCompetitorData e = exampleEntry();
    QCOMPARE(e.sqlInsertUpdate(), exampleStatement(QStringLiteral("NULL"), 0));
    QCOMPARE(e.sql, exampleStatement(QStringLiteral("NULL"), 0));
    e.ID = 17;
    QCOMPARE(e.sqlInsertUpdate(), exampleStatement(QStringLiteral("17"), 0));
}

// An entry with a team writes its best result twice: into its own row and, by a second statement
// in the same string, into the row of Teams.
void TestACCompetitorTable::storeStatementWithTeam()
{
    ACCompetitorData e = exampleEntry();
    e.team.ID = 5;
    e.team.Best = 1234;
    e.team.BestDatum = QDate(2019, 5, 24);
    e.setBestOrt(QStringLiteral("Köln"));
    const QString seconds = QString::number(dateToSeconds(QDate(2019, 5, 24)));
    QString expected = exampleStatement(QStringLiteral("NULL"), 5);
    // The check sum is part of the search text so that the replacement hits the date and place
    // fields and not another run of zeros.
    expected.replace(QStringLiteral("-1694455528, 0, ''"),
                     QStringLiteral("-1694455528, ") + seconds + QStringLiteral(", 'Köln'"));
    // Of the two numbers after the age class the first is the best result, which becomes 1234; the
    // second holds the declared points and stays 0.
    expected.replace(QStringLiteral("'3', 0, 0"), QStringLiteral("'3', 1234, 0"));
    expected += QStringLiteral("UPDATE Teams SET BestDatum = ") + seconds
                + QStringLiteral(", BestOrt = 'Köln', Best = 1234 WHERE ID = 5;");
    QCOMPARE(e.sqlInsertUpdate(), expected);
}

// insertIntoDB() returns the new ID and stores it in the entry. Inserting the same object twice
// therefore gives rows 1 and 2, and the later update reaches row 2 because that is the ID the
// object holds by then.
void TestACCompetitorTable::insertAndUpdate()
{
    ACCompetitorData e = exampleEntry();
    e.ID = 33; // an insert always makes a new row
    QCOMPARE(e.insertIntoDB(db), 1);
    QCOMPARE(e.ID, 1);
    QCOMPARE(e.insertIntoDB(db), 2);
    QCOMPARE(ACCompetitorData::getIds(db), (QList<int>{1, 2}));

    e.setName(QStringLiteral("Beta"));
    QVERIFY(e.updateInDB(db));
    QCOMPARE(ACCompetitorData::getIds(db), (QList<int>{1, 2}));
    JorvDBList<ACCompetitorData> list;
    // Order 5 sorts by ascending ID, so Alpha is the untouched row 1 and Beta the renamed row 2.
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 5));
    QCOMPARE(names(list), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));

    // A failed insert leaves the entry new.
    db->writeLocked = true;
    QCOMPARE(e.insertIntoDB(db), -1);
    // The entry held ID 2 before the failed call. Resetting it to 0 means that a later
    // updateInDB() cannot overwrite row 2 by mistake.
    QCOMPARE(e.ID, 0);
    db->writeLocked = false;
}

// With ID 0 the store statement would carry NULL and add a row instead of changing one. The update
// therefore has to stop before any SQL is sent, with error 9 as the sign.
void TestACCompetitorTable::updateWithoutId()
{
    ACCompetitorData e = exampleEntry();
    SqlTrace trace(db);
    QVERIFY(!e.updateInDB(db));
    QCOMPARE(e.error, 9);
    QVERIFY(trace.statements.isEmpty());
    QVERIFY(ACCompetitorData::getIds(db).isEmpty());
}

// Sends an entry without a stored team through the table and back. The team part of the result is
// then filled from the entry's own row: its name, athletes and best result appear there while
// team.ID stays 0.
void TestACCompetitorTable::readBack()
{
    ACCompetitorData e = exampleEntry();
    e.setAthlete(1, 346);
    e.setFigure(1, QStringLiteral("1002b"));
    // Place 29 is the last code column. The gap between places 1 and 29 shows that codes return to
    // their own places and do not close up.
    e.setFigure(29, QStringLiteral("1105ca"));
    e.setGiven(12550);
    e.team.Best = 1340;
    e.team.BestDatum = QDate(2018, 3, 4);
    e.setBestOrt(QStringLiteral("Bonn"));
    e.Verein = -3;
    QVERIFY(e.insertIntoDB(db) > 0);

    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    const ACCompetitorData& r = list.first();
    QCOMPARE(r.ID, e.ID);
    QCOMPARE(r.Verein, -3);
    QCOMPARE(r.WbName, QStringLiteral("Alpha"));
    QCOMPARE(r.team.Name, QStringLiteral("Alpha"));
    // The row has six athlete columns, but the four that hold 0 do not become members.
    QCOMPARE(r.team.regulars, (QList<int>{345, 346}));
    QCOMPARE(r.getGender(), 2);
    QCOMPARE(r.getDisci(), 1);
    QCOMPARE(r.getAgeClass(), 3);
    QCOMPARE(r.aufgestellt, 12550);
    QCOMPARE(r.team.Best, quint16(1340));
    QCOMPARE(r.team.BestDatum, QDate(2018, 3, 4));
    QCOMPARE(r.team.BestOrt, QStringLiteral("Bonn"));
    QCOMPARE(r.figure(1), QStringLiteral("1002b"));
    QCOMPARE(r.figure(29), QStringLiteral("1105ca"));
    QCOMPARE(r.figures.checkSum(), e.figures.checkSum());
    QCOMPARE(r.team.ID, 0);
    QCOMPARE(r.StartNr, 0);
}

// Noon of 1 January 1970 is 12 * 3600 = 43200, and noon of the day before is 43200 - 86400 =
// -43200. Counting from noon means no real date gives 0, so 0 is free to stand for no date.
void TestACCompetitorTable::bestDateStoredAtNoon_data()
{
    QTest::addColumn<QDate>("best");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("1 January 1970") << QDate(1970, 1, 1) << qint64(43200);
    QTest::newRow("the day before") << QDate(1969, 12, 31) << qint64(-43200);
    QTest::newRow("no date") << QDate() << qint64(0);
}

void TestACCompetitorTable::bestDateStoredAtNoon()
{
    QFETCH(QDate, best);
    QFETCH(qint64, stored);
    ACCompetitorData e = exampleEntry();
    e.team.BestDatum = best;
    QVERIFY(e.insertIntoDB(db) > 0);
    QueryResult r;
    // Reads the raw column, since a wrong offset that is applied both on writing and on reading
    // would cancel out in the check below.
    QVERIFY(db->query("SELECT PbDatum FROM starter;", r));
    QCOMPARE(r.rows.first().first().toLongLong(), stored);

    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 0));
    QCOMPARE(list.first().team.BestDatum, best);
    QCOMPARE(list.first().team.BestDatum.isValid(), best.isValid());
}

// Gender 3 has no letter of its own and is written as '?'. That mark reads back as 0, so the
// number 3 does not survive storing.
void TestACCompetitorTable::unknownGenderReadsAsNone()
{
    ACCompetitorData e = exampleEntry();
    e.setGender(3);
    QVERIFY(e.sqlInsertUpdate().contains(QStringLiteral(", '?', '1', '3'")));
    QVERIFY(e.insertIntoDB(db) > 0);
    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().getGender(), 0);
}

// Shows which table supplies which field once the join finds a team. The entry lists the athletes
// in another order than the team does, so the result tells the two sources apart.
void TestACCompetitorTable::joinWithStoredTeam()
{
    ACTeamData team;
    team.discipline = 4;
    team.setName(QStringLiteral("Vierer Nord"));
    team.addRegulars({21, 22, 23, 24});
    team.addSubstitute(25);
    team.Email = QStringLiteral("team@example.org");
    QVERIFY(team.insertIntoDB(*db) > 0);

    ACCompetitorData e = entryWith(QStringLiteral("Nord 1"), {21, 22, 24, 23});
    e.team.ID = team.ID;
    e.team.Best = 2210;
    e.team.BestDatum = QDate(2021, 9, 12);
    e.setBestOrt(QStringLiteral("Erfurt"));
    QVERIFY(e.insertIntoDB(db) > 0);

    // The update of table Teams came along with the entry.
    ACTeamData stored;
    // Read through ACTeamData and not through the join, to prove that the row in Teams itself has
    // changed.
    QVERIFY(ACTeamData::getById(*db, stored, team.ID));
    QCOMPARE(stored.Best, quint16(2210));
    QCOMPARE(stored.BestOrt, QStringLiteral("Erfurt"));
    QCOMPARE(stored.BestDatum, QDate(2021, 9, 12));

    JorvDBList<ACCompetitorData> list;
    ACCompetitorData filter;
    filter.team.ID = team.ID;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, &filter, 0));
    QCOMPARE(list.size(), 1);
    const ACCompetitorData& r = list.first();
    QCOMPARE(r.team.ID, team.ID);
    QCOMPARE(r.WbName, QStringLiteral("Nord 1"));
    QCOMPARE(r.team.Name, QStringLiteral("Vierer Nord"));
    QCOMPARE(r.team.discipline, 4);
    QCOMPARE(r.team.Email, QStringLiteral("team@example.org"));
    QCOMPARE(r.team.Best, quint16(2210));
    // The order 24, 23 comes from the entry's own row, whereas the name, discipline, mail address
    // and substitutes come from Teams.
    QCOMPARE(r.team.regulars, (QList<int>{21, 22, 24, 23}));
    QCOMPARE(r.team.substitutes, QList<int>{25});
}

// The best result is stored while team.ID is still 0, so it exists in the entry's row alone. After
// teamID is set to 7 the join delivers NULL for the team, and the reader must fall back on that
// row and report team.ID as 0.
void TestACCompetitorTable::missingTeamRowKeepsOwnValues()
{
    ACCompetitorData e = exampleEntry();
    QVERIFY(e.insertIntoDB(db) > 0);
    // A team reference whose row is gone (written behind the entry's back).
    e.team.Best = 1500;
    e.team.BestDatum = QDate(2020, 2, 2);
    e.setBestOrt(QStringLiteral("Halle"));
    QVERIFY(e.updateInDB(db));
    QVERIFY(db->exec(QStringLiteral("UPDATE starter SET teamID = 7 WHERE ID = %1;").arg(e.ID)));

    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    const ACCompetitorData& r = list.first();
    QCOMPARE(r.team.ID, 0);
    QCOMPARE(r.team.Best, quint16(1500));
    QCOMPARE(r.team.BestDatum, QDate(2020, 2, 2));
    QCOMPARE(r.team.BestOrt, QStringLiteral("Halle"));
    QCOMPARE(r.team.Name, QStringLiteral("Alpha"));
    QCOMPARE(r.getDisci(), 1);
}

// An entry with a team needs two statements, and the trigger makes the second one fail.
// RAISE(ABORT) takes back just the statement that failed, so the row already written to starter
// disappears only if both run in one transaction that is rolled back.
void TestACCompetitorTable::teamUpdateFailureStoresNothing()
{
    ACTeamData team;
    team.discipline = 1;
    QVERIFY(team.insertIntoDB(*db) > 0);
    QVERIFY(db->exec("CREATE TRIGGER keepTeams BEFORE UPDATE ON Teams BEGIN SELECT RAISE(ABORT, 'Teams locked'); END;"));

    ACCompetitorData e = exampleEntry();
    e.team.ID = team.ID;
    QCOMPARE(e.insertIntoDB(db), -1);
    QVERIFY(db->lastError.contains(QStringLiteral("Teams locked")));
    QCOMPARE(db->count("starter"), 0);

    // An update that fails keeps the old row as it was.
    e.team.ID = 0;
    // Works although the trigger is still there, because without a team ID no update of Teams is
    // sent.
    QVERIFY(e.insertIntoDB(db) > 0);
    e.team.ID = team.ID;
    e.setName(QStringLiteral("Changed"));
    QVERIFY(!e.updateInDB(db));
    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 0));
    QCOMPARE(names(list), QStringList{QStringLiteral("Alpha")});
    QCOMPARE(list.first().team.ID, 0);
    // No transaction was left open: a plain one still starts.
    QVERIFY(db->exec("BEGIN TRANSACTION; COMMIT;"));
}

void TestACCompetitorTable::unsafeTextsStayData_data()
{
    QTest::addColumn<int>("teamId");
    // The number just tells the two cases apart. Any value above 0 makes the test store a team and
    // use the ID that the database gave it.
    QTest::newRow("without team") << 0;
    QTest::newRow("with team") << 3;
}

// Texts that contain quotes and semicolons must be stored as plain values. With a team the place
// goes into two statements, so both ways of writing it are covered.
void TestACCompetitorTable::unsafeTextsStayData()
{
    QFETCH(int, teamId);
    // A table with one row that the text in BestOrt names; its count stays 1 as long as that text
    // is not run as SQL.
    QVERIFY(db->exec("CREATE TABLE sportler ( ID INTEGER PRIMARY KEY, Name VARCHAR );"
                     "INSERT INTO sportler VALUES ( 1, 'Anna' );"));
    if (teamId > 0) {
        ACTeamData team;
        team.discipline = 1;
        QVERIFY(team.insertIntoDB(*db) > 0);
        teamId = team.ID;
    }
    ACCompetitorData e = exampleEntry();
    e.team.ID = teamId;
    // Assigned directly, past the setters that keep them SQL-safe.
    e.team.BestOrt = QStringLiteral("x\";DELETE FROM sportler;--");
    e.WbName = QStringLiteral("y\" ); DROP TABLE starter;--");
    QVERIFY(e.insertIntoDB(db) > 0);
    QCOMPARE(db->count("sportler"), 1);
    QVERIFY(db->tableExists(QStringLiteral("starter")));

    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    // The double quote comes back as a single quote and both semicolons as commas; all other
    // characters are kept.
    QCOMPARE(list.first().team.BestOrt, QStringLiteral("x',DELETE FROM sportler,--"));
    QCOMPARE(list.first().WbName, QStringLiteral("y' ), DROP TABLE starter,--"));

    // A filter name goes into the query SQL-safe as well.
    ACCompetitorData filter;
    filter.WbName = QStringLiteral("y\" ); DROP TABLE starter;--");
    // The filter holds the original text, yet the row is found because the name is changed in the
    // same way for the query as it was for storing.
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, &filter, 0));
    QCOMPARE(list.size(), 1);
}

// Fixes which filter fields win when several are set, and what each order number appends. Orders 1
// to 6 sort by discipline, age class, declared points, best result, ID ascending and ID
// descending; 0 and 7 add nothing.
void TestACCompetitorTable::queryStatement_data()
{
    QTest::addColumn<ACCompetitorData>("filter");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("no filter") << ACCompetitorData() << 0 << QStringLiteral(" ;");
    QTest::newRow("empty filter") << ACCompetitorData() << 7 << QStringLiteral(" ;");

    // Negative club numbers pass together with the wanted club. The brackets are needed because
    // AND binds tighter than OR: without them entries with a negative club would match in every
    // discipline.
    ACCompetitorData f;
    f.setDisci(1, true);
    f.Verein = 12;
    QTest::newRow("discipline and club")
        << f << 0 << QStringLiteral(" WHERE starter.Diszi = '1' AND (starter.Verein = 12 OR starter.Verein < 0) ;");

    // An ID settles the row by itself, so discipline, club and team drop out of the condition.
    ACCompetitorData byId = f;
    byId.ID = 8;
    byId.team.ID = 3;
    QTest::newRow("ID alone") << byId << 5 << QStringLiteral(" WHERE starter.ID = 8 ORDER BY starter.ID ASC;");

    // A team ID replaces the discipline and club conditions, but the name still narrows the
    // result.
    ACCompetitorData byTeam = f;
    byTeam.team.ID = 3;
    byTeam.setName(QStringLiteral("Team A"));
    QTest::newRow("team") << byTeam << 6
                          << QStringLiteral(" WHERE starter.TeamID = 3 AND starter.WbName = 'Team A' ORDER BY "
                                            "starter.ID DESC;");

    // The 0 at place 0 is no athlete, so 44 counts as the single one although it sits at place 1.
    // It is compared with s0, and club and gender are left out.
    ACCompetitorData one;
    one.setAthlete(0, 0);
    one.setAthlete(1, 44);
    one.Verein = 12;
    one.setGender(2);
    QTest::newRow("one athlete") << one << 1 << QStringLiteral(" WHERE starter.s0 = 44  ORDER BY starter.Diszi;");

    // With two athletes the condition names neither of them, nor the club. The rows are compared
    // with the athletes after reading, as athleteSetFilter() shows.
    ACCompetitorData two;
    two.setAthlete(0, 4);
    two.setAthlete(1, 9);
    two.Verein = 12;
    two.setDisci(2, true);
    QTest::newRow("two athletes") << two << 2 << QStringLiteral(" WHERE starter.Diszi = '2' ORDER BY starter.AK;");

    ACCompetitorData person;
    person.setGender(1);
    person.setAgeClass(3);
    QTest::newRow("gender and age class")
        << person << 3 << QStringLiteral(" WHERE starter.m_w = 'm' AND starter.AK = '3' ORDER BY aufgestellt;");

    // Declared points in the filter remove the age class condition, which leaves no WHERE at all.
    ACCompetitorData given;
    given.setAgeClass(3);
    given.setGiven(1250);
    QTest::newRow("age class with declared points") << given << 4 << QStringLiteral(" ORDER BY Bestleistung;");

    // A code in the filter brings in the discipline and the check sum. The sum equals that of
    // exampleEntry(), which has a club, an athlete and a gender as well, so none of these enter
    // into it.
    ACCompetitorData sheet;
    sheet.setFigure(0, QStringLiteral("1001a"));
    sheet.setName(QStringLiteral("Alpha"));
    QTest::newRow("check sum and name")
        << sheet << 0
        << QStringLiteral(" WHERE starter.Diszi = '1' AND starter.Prufsumme = -1694455528 AND starter.WbName = "
                          "'Alpha' ;");
}

void TestACCompetitorTable::queryStatement()
{
    QFETCH(ACCompetitorData, filter);
    QFETCH(int, order);
    QFETCH(QString, suffix);
    // The tag decides between a null pointer and an empty filter object; both must lead to the
    // same statement without WHERE.
    const bool withFilter = QTest::currentDataTag() != QLatin1String("no filter");

    JorvDBList<ACCompetitorData> list;
    // A leftover entry, to show that the query empties the list even when it finds no rows.
    list.append(ACCompetitorData());
    SqlTrace trace(db);
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, withFilter ? &filter : nullptr, order));
    QCOMPARE(trace.statements, QStringList{selectText + suffix});
    QVERIFY(list.isEmpty());
}

// Runs the club condition on real rows: filter club 12 accepts 12 and -2 but not 13.
void TestACCompetitorTable::clubFilterIncludesStartCommunities()
{
    ACCompetitorData a = exampleEntry();
    ACCompetitorData community = exampleEntry();
    community.Verein = -2;
    community.setName(QStringLiteral("Community"));
    ACCompetitorData other = exampleEntry();
    other.Verein = 13;
    other.setName(QStringLiteral("Other"));
    QVERIFY(a.insertIntoDB(db) > 0);
    QVERIFY(community.insertIntoDB(db) > 0);
    QVERIFY(other.insertIntoDB(db) > 0);

    ACCompetitorData filter;
    filter.setDisci(1, true);
    filter.Verein = 12;
    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, &filter, 5));
    QCOMPARE(names(list), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Community")}));
}

void TestACCompetitorTable::athleteSetFilter()
{
    for (const ACCompetitorData& e : {entryWith(QStringLiteral("4-9"), {4, 9}),
                                      entryWith(QStringLiteral("9-4"), {9, 4}),
                                      entryWith(QStringLiteral("4-9-11"), {4, 9, 11}),
                                      entryWith(QStringLiteral("4"), {4}),
                                      entryWith(QStringLiteral("4-8"), {4, 8})}) {
        // The elements of the braced list are const, while insertIntoDB() writes the new ID into
        // the entry, so a copy is needed.
        ACCompetitorData copy = e;
        QVERIFY(copy.insertIntoDB(db) > 0);
    }

    // The filter {4, 9, 4} comes down to the set {4, 9}. A row must hold exactly these athletes in
    // any order: 4-9-11 has one too many, 4 has one too few and 4-8 has a wrong one.
    ACCompetitorData filter;
    filter.setAthlete(0, 4);
    filter.setAthlete(1, 9);
    filter.setAthlete(2, 4); // a repeat does not count
    JorvDBList<ACCompetitorData> list;
    {
        DebugLog log;
        QVERIFY(ACCompetitorData::getACCompetitors(db, list, &filter, 5));
        const QStringList teamLines = log.messages.filter(QStringLiteral("getACCompetitors team filter:"));
        // Five rows are read and two match, but just one line is logged. It names 9-4, the match
        // whose order differs from the filter.
        QCOMPARE(teamLines.size(), 1);
        QVERIFY(teamLines.first().contains(QStringLiteral("9-4")));
    }
    QCOMPARE(names(list), (QStringList{QStringLiteral("4-9"), QStringLiteral("9-4")}));

    // One athlete filters on the first place of the row.
    ACCompetitorData single;
    single.setAthlete(0, 9);
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, &single, 5));
    // The row 4-9 also contains athlete 9, but at the second place, so it is not found.
    QCOMPARE(names(list), QStringList{QStringLiteral("9-4")});
}

// Alpha has 3000 declared points and ID 1, Beta 1000 and ID 2. Ascending points and descending IDs
// thus both put Beta first.
void TestACCompetitorTable::ordersAndIds()
{
    ACCompetitorData a = exampleEntry();
    a.setGiven(3000);
    ACCompetitorData b = exampleEntry();
    b.setName(QStringLiteral("Beta"));
    b.setGiven(1000);
    QVERIFY(a.insertIntoDB(db) > 0);
    QVERIFY(b.insertIntoDB(db) > 0);

    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 3));
    QCOMPARE(names(list), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 6));
    QCOMPARE(names(list), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
    QCOMPARE(ACCompetitorData::getIds(db), (QList<int>{1, 2}));

    // Discipline and age class sort although "Teams" has such columns too.
    ACCompetitorData c = entryWith(QStringLiteral("Gamma"), {5});
    c.setAgeClass(1);
    QVERIFY(c.insertIntoDB(db) > 0);
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 1));
    QCOMPARE(list.last().WbName, QStringLiteral("Gamma"));
    QVERIFY(ACCompetitorData::getACCompetitors(db, list, nullptr, 2));
    QCOMPARE(list.first().WbName, QStringLiteral("Gamma"));

    SqlTrace trace(db);
    ACCompetitorData::getIds(db);
    QCOMPARE(trace.statements, QStringList{QStringLiteral("SELECT ID FROM starter ORDER by ID;")});
    QCOMPARE(ACCompetitorData::getIds(db), (QList<int>{1, 2, 3}));
}

void TestACCompetitorTable::queryFailure()
{
    QVERIFY(db->exec("DROP TABLE starter;"));
    JorvDBList<ACCompetitorData> list;
    list.append(ACCompetitorData());
    // Qt Test fails the test if this message does not appear, so the line checks the log text,
    // including the database's own error, as well as keeping it out of the output.
    QTest::ignoreMessage(QtDebugMsg, "getStarter failed: no such table: starter");
    QVERIFY(!ACCompetitorData::getACCompetitors(db, list, nullptr, 0));
    QVERIFY(list.isEmpty());
    // getIds() has no separate sign for failure: a missing table gives the same empty list as an
    // empty one.
    QVERIFY(ACCompetitorData::getIds(db).isEmpty());
}

// The old table has 17 leading columns and the codes u0 to u27, 45 in all. The upgrade must append
// u28, u29 and teamID in this order, because new columns go to the end and entries are stored by
// position.
void TestACCompetitorTable::upgradeOldTable()
{
    JorvDB old;
    QVERIFY(old.open(tempFilePath(QStringLiteral("old.ldb")), false));
    QString create = QStringLiteral("CREATE TABLE starter ( ID INTEGER PRIMARY KEY,Verein INTEGER,WbName VARCHAR(32),"
                                    "s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,"
                                    "Prufsumme INTEGER,PbDatum INTEGER,PbOrt VARCHAR(32),m_w CHAR,Diszi CHAR,AK CHAR,"
                                    "Bestleistung INTEGER,aufgestellt INTEGER");
    for (int i = 0; i < 28; ++i)
        create += QStringLiteral(",u%1 CHAR(8)").arg(i);
    create += QStringLiteral(" );");
    QVERIFY(old.exec(create));
    // Reading entries joins Teams, so the query further down needs this table even though no team
    // is stored.
    QVERIFY(ACTeamData::createTable(old));
    // Names its columns because the old table is too short for a full set of 48 values.
    QVERIFY(old.exec(QStringLiteral("INSERT INTO starter (ID, Verein, WbName, s0, Diszi, u0) VALUES "
                                    "(4, 12, 'Old', 7, '1', '1001a');")));
    {
        DebugLog log;
        QVERIFY(ACCompetitorData::createTable(&old));
        // The notice comes once for the table, not once for each of the three added columns.
        QCOMPARE(log.messages.count(QStringLiteral("ALTE MELDELISTE")), 1);
        QVERIFY(log.messages.contains(QStringLiteral("ALTER TABLE starter ADD COLUMN teamID INTEGER;")));
    }
    QueryResult columns;
    QVERIFY(old.columns("starter", columns));
    QCOMPARE(columns.columnNames.size(), 48);
    QCOMPARE(columns.columnNames.mid(45), (QStringList{QStringLiteral("u28"), QStringLiteral("u29"),
                                                       QStringLiteral("teamID")}));

    // The old row reads back with empty new codes and without team.
    JorvDBList<ACCompetitorData> list;
    QVERIFY(ACCompetitorData::getACCompetitors(&old, list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().WbName, QStringLiteral("Old"));
    QCOMPARE(list.first().figure(0), QStringLiteral("1001a"));
    QCOMPARE(list.first().figure(29), QString());
    QCOMPARE(list.first().team.ID, 0);

    // A second run finds nothing to do.
    DebugLog again;
    QVERIFY(ACCompetitorData::upgradeTable(&old));
    QCOMPARE(again.messages.count(QStringLiteral("ALTE MELDELISTE")), 0);
}

// With starter gone, a real upgrade attempt has to fail, which the unlocked call confirms. The
// success reported for the locked and for the closed database therefore shows that upgradeTable()
// returned before touching the table.
void TestACCompetitorTable::upgradeLockedFileDoesNothing()
{
    QVERIFY(db->exec("DROP TABLE starter;"));
    db->writeLocked = true;
    QVERIFY(ACCompetitorData::upgradeTable(db));
    db->writeLocked = false;
    QVERIFY(!ACCompetitorData::upgradeTable(db));
    JorvDB closed;
    QVERIFY(ACCompetitorData::upgradeTable(&closed));
}

JORV_TEST_MAIN(TestACCompetitorTable)

} // namespace tst_accompetitortable
#include "tst_accompetitortable.moc"
