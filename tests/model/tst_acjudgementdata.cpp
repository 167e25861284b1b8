/*
 * Checks how one judgement is held in memory and stored in SQLite: arithmetic on marks, the table
 * layout, the generated SQL text, and the insert, update, read and delete paths. A typical
 * database test opens a database with openDB(), fills a record with judgement(), stores it with
 * insertIntoDB() or updateInDB(), and looks at the result through readById() or a row count. Two
 * tables share one key, since a row in zeiten carries the ID of its row in wertung, so several
 * tests count both tables after a write, a delete or a refused store. Other tests work on marks,
 * sums and the percentage form without a database.
 */
#include "core/jorvdb.h"
#include "model/acjudgementdata.h"
#include "model/acjudgementlist.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>

#include <memory>

namespace tst_acjudgementdata {

namespace {

// A database that cannot be opened or given its tables comes back as nullptr, so each caller
// checks the pointer first. Tests of table creation pass withTables = false, because they have to
// start without wertung and zeiten.
std::unique_ptr<JorvDB> openDB(bool withTables = true)
{
    std::unique_ptr<JorvDB> db(new JorvDB);
    if (!db->open(tempFilePath(QStringLiteral("judgements.ldb")), false))
        return nullptr;
    if (withTables && !ACJudgementData::createTable(db.get()))
        return nullptr;
    return db;
}

QStringList columnNames(JorvDB* db, const char* table)
{
    QueryResult result;
    db->columns(table, result);
    return result.columnNames;
}

// Builds the 197 names in table order: 12 head columns, 30 * 5 for the marks, 2 * 4 for A_ and E_,
// and 9 * 3 tactical ones. The order matters as much as the names, because the INSERT statement
// has bare VALUES without a column list and each value lands by position.
QStringList expectedWertungColumns()
{
    QStringList names = {"ID", "WbID", "WettID", "Startnummer", "timeStamp", "State", "Gericht",
                         "Ansager", "Schreiber", "Obmann", "AbzugSchw", "AbzugAusf"};
    for (int n = 1; n <= 30; ++n)
        for (const char* letter : {"X", "W", "S", "O", "P"})
            names << QString::fromLatin1(letter) + QString::number(n);
    for (const char* prefix : {"A_", "E_"})
        for (const char* letter : {"X", "W", "S", "O"})
            names << QString::fromLatin1(prefix) + QString::fromLatin1(letter);
    // The tactical columns stand last, so a shorter table that gets the missing ones appended ends
    // in the same order as a new one.
    for (int n = 1; n <= 9; ++n)
        for (const char* part : {"LFD", "CNT", "PKT"})
            names << QStringLiteral("T%1_").arg(n) + QString::fromLatin1(part);
    return names;
}

// Puts something into each part that is stored separately: head fields, marks 1, 15 and 30, start
// mark 0, end mark 31, one tactical entry and the times. ID and timeStamp are left to the insert.
// The umlaut in Ansager and the negative u6 let a loss of encoding or sign show up in a round
// trip.
ACJudgementData judgement(int WbID, int WettID, int jury, int state)
{
    ACJudgementData j;
    j.WbID = WbID;
    j.WettID = WettID;
    j.Startnummer = WbID + 100;
    j.Gericht = jury;
    j.State = state;
    j.AbzugSchw = 1000;
    j.AbzugAusf = 300;
    j.Ansager = QStringLiteral("Jürgen Ansager");
    j.Schreiber = QStringLiteral("Schreiber");
    j.Obmann = QStringLiteral("Obmann");
    j.marks[1].X = 2;
    j.marks[1].P = 1;
    j.marks[15].O = 1;
    j.marks[30].W = 3;
    j.marks[30].tacticalCount = 2;
    j.marks[30].tacticalPoints = 150;
    j.marks[0].S = 1;
    j.marks[31].X = 4;
    j.times.total = 312;
    j.times.u1 = 3;
    j.times.u6 = -2;
    return j;
}

// Needs exactly one hit. No row, or an unexpected second one, gives a default judgement, so the
// caller compares against empty values and not against a wrong row.
ACJudgementData readById(JorvDB* db, int ID)
{
    ACJudgementList list;
    Wertung_t filter;
    // Zeroing the plain struct leaves no stray filter value behind. WettID = 0 would by itself
    // select judgements outside a competition, but a set ID overrides the other fields.
    memset(&filter, 0, sizeof(filter));
    filter.ID = ID;
    ACJudgementData::getJudgement(db, list, &filter);
    return list.size() == 1 ? list.first() : ACJudgementData();
}

} // namespace

// QtTest runs the private slots and calls a slot ending in _data first, to supply the rows for the
// test of the same name without that ending. No slot relies on an earlier one: each builds its own
// records and, where needed, opens its own database.
class TestACJudgementData : public QObject
{
    Q_OBJECT
private slots:
    void markValues_data();
    void markValues();
    void markAddWraps();
    void timesIsSet();
    void clearKeepsErrorAndSql();

    void createTableGivesFullLayout();
    void upgradeAddsOnlyMissingTactical_data();
    void upgradeAddsOnlyMissingTactical();
    void createStatementTexts();

    void sqlInsertUpdateText();
    void sqlInsertUpdateExistingId();
    void namesStoredSqlSafe_data();
    void namesStoredSqlSafe();
    void insertWritesTimesByState_data();
    void insertWritesTimesByState();
    void insertWithoutSheet();
    void updateWithoutId();
    void updateReplacesRow();
    void failedTimesFailTheWholeStore_data();
    void failedTimesFailTheWholeStore();
    void roundTrip();
    void tooManyTactical();
    void tacticalOutOfRangeSkipped();

    void deleteOfSheet();
    void deleteOfSheetTakesItsTimes();
    void reusedIdCarriesNoOldTimes();

    void getJudgementFilters_data();
    void getJudgementFilters();

    void sumMarksWraps();
    void percentForm();
    void setPercentMarksTooMany();
};

// Index 0 to 4 address X, W, S, O and P, 5 and 6 the tactical count and points. An index on either
// side of that range reads as 0, and hideZero turns a 0 into empty text. Points are hundredths
// shown with a decimal comma, so 250 gives "2,50".
void TestACJudgementData::markValues_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("hideZero");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("X") << 0 << false << 1 << "1";
    QTest::newRow("W") << 1 << false << 2 << "2";
    QTest::newRow("S zero shown") << 2 << false << 0 << "0";
    QTest::newRow("S zero hidden") << 2 << true << 0 << "";
    QTest::newRow("O") << 3 << true << 4 << "4";
    QTest::newRow("P") << 4 << false << 5 << "5";
    QTest::newRow("tactical count") << 5 << false << 3 << "+3";
    QTest::newRow("tactical points") << 6 << false << 250 << "2,50";
    QTest::newRow("beyond") << 7 << false << 0 << "0";
    QTest::newRow("negative") << -1 << true << 0 << "";
}

void TestACJudgementData::markValues()
{
    QFETCH(int, index);
    QFETCH(bool, hideZero);
    QFETCH(int, value);
    QFETCH(QString, text);
    ACJudgementMark m;
    m.X = 1;
    m.W = 2;
    m.O = 4;
    m.P = 5;
    m.tacticalCount = 3;
    m.tacticalPoints = 250;
    QCOMPARE(m.value(index), value);
    QCOMPARE(m.fieldText(index, hideZero), text);
    // X, W and O add up to 20 + 100 + 800 = 920. P and the tactical values are set too but must
    // add nothing; S is 0 in this record and says nothing about its weight.
    QCOMPARE(m.deduction(), 1 * 20 + 2 * 50 + 4 * 200);
    QVERIFY(!m.isEmpty());
    m.clear();
    QVERIFY(m.isEmpty());
}

void TestACJudgementData::markAddWraps()
{
    ACJudgementMark a;
    a.X = 250;
    a.P = 7;
    a.tacticalCount = 1;
    a.tacticalPoints = 65000;
    ACJudgementMark b;
    b.X = 10;
    b.S = 3;
    b.P = 9;
    b.tacticalCount = 5;
    b.tacticalPoints = 1000;
    a += b;
    // The fault bytes add modulo 256: 250 + 10 = 260 leaves 4. P and tacticalCount keep the left
    // operand's 7 and 1, whereas the points add modulo 65536, so 66000 leaves 464.
    QCOMPARE(int(a.X), 4);
    QCOMPARE(int(a.S), 3);
    QCOMPARE(int(a.P), 7);
    QCOMPARE(int(a.tacticalCount), 1);
    QCOMPARE(int(a.tacticalPoints), (65000 + 1000) & 0xffff);
}

void TestACJudgementData::timesIsSet()
{
    ACJudgementTimes t;
    QVERIFY(!t.isSet());
    // A negative partial time alone does not count as set, while a negative total does.
    t.u3 = -1;
    QVERIFY(!t.isSet());
    t.u4 = 1;
    QVERIFY(t.isSet());
    ACJudgementTimes total;
    total.total = -5;
    QVERIFY(total.isSet());
    QVERIFY(t != total);
}

void TestACJudgementData::clearKeepsErrorAndSql()
{
    ACJudgementData j = judgement(3, 1, 1, 4);
    j.ID = 7;
    j.lastError = 9;
    j.sqlInsertUpdate();
    const QString sql = j.sql;
    // clear() empties the record but leaves lastError and sql, so both can still be read
    // afterwards. isEqual() has to ignore sql for the next check to hold, as the statement text is
    // still there.
    j.clear();
    QVERIFY(j.isEqual(ACJudgementData()));
    QCOMPARE(j.marks.size(), 32);
    QCOMPARE(j.lastError, 9);
    QCOMPARE(j.sql, sql);
}

void TestACJudgementData::createTableGivesFullLayout()
{
    auto db = openDB(false);
    QVERIFY(db);
    QVERIFY(ACJudgementData::createTable(db.get()));
    const QStringList columns = columnNames(db.get(), "wertung");
    QCOMPARE(columns.size(), 197);
    QCOMPARE(columns, expectedWertungColumns());
    QCOMPARE(columnNames(db.get(), "zeiten"),
             QStringList({"ID", "total", "u1", "u2", "u3", "u4", "u5", "u6"}));
    // A second run finds nothing to do.
    QVERIFY(ACJudgementData::createTable(db.get()));
    QCOMPARE(columnNames(db.get(), "wertung").size(), 197);
}

void TestACJudgementData::upgradeAddsOnlyMissingTactical_data()
{
    QTest::addColumn<bool>("withTactical");
    QTest::addColumn<int>("before");
    // 12 + 150 + 8 = 170 columns come without tactical ones, and 5 * 3 more make 185. The upgrade
    // has to add 27 columns in the first case and 12, T6 to T9, in the second.
    QTest::newRow("record's table") << false << 170;
    QTest::newRow("score database's table") << true << 185;
}

void TestACJudgementData::upgradeAddsOnlyMissingTactical()
{
    QFETCH(bool, withTactical);
    QFETCH(int, before);
    auto db = openDB(false);
    QVERIFY(db);
    QVERIFY(db->exec(ACJudgementData::createStatement(withTactical)));
    QCOMPARE(columnNames(db.get(), "wertung").size(), before);
    QVERIFY(ACJudgementData::upgradeTable(db.get()));
    QCOMPARE(columnNames(db.get(), "wertung"), expectedWertungColumns());
    // Only the statement for wertung was executed above, so zeiten must have come from
    // upgradeTable().
    QVERIFY(db->tableExists(QStringLiteral("zeiten")));
}

// Compares the text literally, including doubled blanks and the T1_PKT to T5_PKT columns, which
// carry no type. createStatement(true) stops at T5; the remaining tactical columns are added by
// upgradeTable().
void TestACJudgementData::createStatementTexts()
{
    const QString plain = ACJudgementData::createStatement(false);
    QVERIFY(plain.startsWith(QStringLiteral(
        "CREATE TABLE wertung ( ID INTEGER PRIMARY KEY,WbID INTEGER,WettID INTEGER,Startnummer INTEGER,"
        "timeStamp INTEGER,State   INT,Gericht INT,Ansager VARCHAR(32),Schreiber VARCHAR(32),Obmann VARCHAR(32),"
        "AbzugSchw INT , AbzugAusf INT,X1 INT, W1 INT, S1 INT, O1 INT, P1 INT, X2 INT")));
    QVERIFY(plain.contains(QStringLiteral("P27 INT, X28 INT, W28 INT, S28 INT, O28 INT, P28 INT ,X29 INT")));
    QVERIFY(plain.endsWith(QStringLiteral(
        "P29 INT ,X30 INT, W30 INT, S30 INT, O30 INT, P30 INT ,A_X INT, A_W INT, A_S INT, A_O INT ,E_X INT, "
        "E_W INT, E_S INT, E_O INT  ) ;")));
    const QString tactical = ACJudgementData::createStatement(true);
    QVERIFY(tactical.endsWith(QStringLiteral(
        "E_O INT ,T1_LFD INT, T1_CNT INT, T1_PKT ,T2_LFD INT, T2_CNT INT, T2_PKT ,T3_LFD INT, T3_CNT INT, T3_PKT "
        ",T4_LFD INT, T4_CNT INT, T4_PKT ,T5_LFD INT, T5_CNT INT, T5_PKT  ) ;")));
}

void TestACJudgementData::sqlInsertUpdateText()
{
    ACJudgementData j;
    j.WbID = 4;
    j.WettID = 2;
    j.Startnummer = 17;
    j.timeStamp = QDateTime::fromSecsSinceEpoch(1700000000);
    j.State = 4;
    j.Gericht = 2;
    j.Ansager = QStringLiteral("A");
    j.Schreiber = QStringLiteral("B");
    j.Obmann = QStringLiteral("C");
    j.AbzugSchw = 1100;
    j.AbzugAusf = 250;
    j.marks[1].X = 1;
    j.marks[1].P = 9;
    j.marks[31].O = 2;
    const QString sql = j.sqlInsertUpdate();
    QCOMPARE(j.sql, sql);
    // A record without an ID writes NULL as its key, which makes SQLite assign the row ID. Marks 1
    // to 30 come before the start mark, so mark 1 directly follows the head fields.
    QVERIFY(sql.startsWith(QStringLiteral(
        "INSERT OR REPLACE INTO wertung VALUES ( NULL, 4, 2, 17, 1700000000, 4, 2, 'A', 'B', 'C', 1100, 250"
        ", 1, 0, 0, 0, 9 , 0, 0, 0, 0, 0 ")));
    // Mark 30, start mark, end mark, then nine empty tactical entries.
    QVERIFY(sql.endsWith(QStringLiteral(", 0, 0, 0, 0, 0 , 0, 0, 0, 0 , 0, 0, 0, 2 ")
                         + QStringLiteral(", 0, 0, 0 ").repeated(9) + QStringLiteral(");")));
    // 197 values need 196 separators; with any other number SQLite would reject the bare VALUES
    // list. The names used here contain no comma that would disturb the count.
    QCOMPARE(sql.count(QLatin1Char(',')), 196);

    auto db = openDB();
    QVERIFY(db);
    QVERIFY(db->exec(sql));
    QCOMPARE(db->count("wertung"), 1);
}

void TestACJudgementData::sqlInsertUpdateExistingId()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, 1);
    const int id = j.insertIntoDB(db.get());
    QVERIFY(id >= 1);
    j.AbzugAusf = 999;
    // With an ID set, the key is written out and REPLACE removes the row holding it before
    // inserting. Every column is rewritten, so the record must be complete and not just hold the
    // changed field.
    QVERIFY(j.sqlInsertUpdate().startsWith(QStringLiteral("INSERT OR REPLACE INTO wertung VALUES ( %1, ").arg(id)));
    QVERIFY(db->exec(j.sql));
    QCOMPARE(db->count("wertung"), 1);
    QCOMPARE(readById(db.get(), id).AbzugAusf, 999);
}

// Characters are exchanged one for one: double quote to single quote, semicolon to comma,
// backslash to slash, ampersand to plus. The exchange is permanent, so a name read back can differ
// from the one entered.
void TestACJudgementData::namesStoredSqlSafe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("quote and semicolon") << "a\"b;c" << "a'b,c";
    QTest::newRow("backslash and ampersand") << "x\\y&z" << "x/y+z";
    QTest::newRow("statement attempt") << "\"); DROP TABLE wertung; --" << "'), DROP TABLE wertung, --";
}

void TestACJudgementData::namesStoredSqlSafe()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, 4);
    j.Ansager = name;
    j.Schreiber = name;
    j.Obmann = name;
    const int id = j.insertIntoDB(db.get());
    QVERIFY(id >= 1);
    const ACJudgementData back = readById(db.get(), id);
    QCOMPARE(back.Ansager, stored);
    QCOMPARE(back.Schreiber, stored);
    QCOMPARE(back.Obmann, stored);
    QVERIFY(db->tableExists(QStringLiteral("wertung")));
}

// judgement() fills the times in each case, so the state alone decides: of these six, 2 and 4 get
// a row in zeiten.
void TestACJudgementData::insertWritesTimesByState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("timeRows");
    QTest::newRow("running") << 1 << 0;
    QTest::newRow("aborted") << 2 << 1;
    QTest::newRow("unfinished") << 3 << 0;
    QTest::newRow("final") << 4 << 1;
    QTest::newRow("attest") << 5 << 0;
    QTest::newRow("absent") << 6 << 0;
}

void TestACJudgementData::insertWritesTimesByState()
{
    QFETCH(int, state);
    QFETCH(int, timeRows);
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, state);
    const int id = j.insertIntoDB(db.get());
    QVERIFY(id >= 1);
    QCOMPARE(j.ID, id);
    // judgement() does not set timeStamp; after the insert it has to be valid, just as ID has to
    // hold the returned key.
    QVERIFY(j.timeStamp.isValid());
    QCOMPARE(db->count("zeiten"), timeRows);
    QCOMPARE(db->count("zeiten", qPrintable(QStringLiteral("WHERE ID = %1").arg(id))), timeRows);
    // A second write of the same judgement replaces its times row.
    QVERIFY(j.updateInDB(db.get()));
    QCOMPARE(db->count("zeiten"), timeRows);
}

void TestACJudgementData::insertWithoutSheet()
{
    auto db = openDB();
    QVERIFY(db);
    // A judgement must belong to a sheet: WbID 0 and a negative one are refused, and neither table
    // keeps a row.
    for (int sheet : {0, -3}) {
        ACJudgementData j = judgement(sheet, 1, 1, 4);
        QCOMPARE(j.insertIntoDB(db.get()), -1);
    }
    QCOMPARE(db->count("wertung"), 0);
    QCOMPARE(db->count("zeiten"), 0);
}

void TestACJudgementData::updateWithoutId()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, 4);
    // updateInDB() does not fall back to an insert. Without an ID it returns false, leaves 9 in
    // the record's own lastError and stores nothing.
    QVERIFY(!j.updateInDB(db.get()));
    QCOMPARE(j.lastError, 9);
    QCOMPARE(db->count("wertung"), 0);
}

void TestACJudgementData::updateReplacesRow()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, 1);
    QVERIFY(j.insertIntoDB(db.get()) >= 1);
    // An update stores the stamp set by the caller. Whole seconds are used because that is what
    // the column holds. The state also goes from 1 to 4, so the times row is first created by this
    // update.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1600000000);
    j.timeStamp = stamp;
    j.State = 4;
    j.times.total = 100;
    QVERIFY(j.updateInDB(db.get()));
    QCOMPARE(db->count("wertung"), 1);
    const ACJudgementData back = readById(db.get(), j.ID);
    QCOMPARE(back.timeStamp, stamp);
    QCOMPARE(back.State, 4);
    QCOMPARE(back.times.total, 100);
}

// A trigger makes SQLite refuse one kind of statement on zeiten with a recognisable text. The
// delete cases matter as well: state 1 writes no times row but must still clear an old one under
// the same ID, and state 2 replaces an existing one.
void TestACJudgementData::failedTimesFailTheWholeStore_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("trigger");
    const QString refuseInsert = QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON zeiten "
                                                "BEGIN SELECT RAISE(ABORT, 'times refused'); END;");
    const QString refuseDelete = QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON zeiten "
                                                "BEGIN SELECT RAISE(ABORT, 'times refused'); END;");
    QTest::newRow("insert, times row refused") << false << 4 << refuseInsert;
    QTest::newRow("insert, old times kept by force") << false << 1 << refuseDelete;
    QTest::newRow("update, times row refused") << true << 4 << refuseInsert;
    QTest::newRow("update, old times kept by force") << true << 2 << refuseDelete;
}

void TestACJudgementData::failedTimesFailTheWholeStore()
{
    QFETCH(bool, update);
    QFETCH(int, state);
    QFETCH(QString, trigger);
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, 4);
    if (update) {
        j.times.total = 0;
        // The first row of an empty table gets ID 1. The zeiten row written by hand in the other
        // branch relies on the same number.
        QCOMPARE(j.insertIntoDB(db.get()), 1);
    } else {
        // Times left under the row ID the new judgement will get.
        QVERIFY(db->exec("INSERT INTO zeiten VALUES (1, 5, 0, 0, 0, 0, 0, 0);"));
    }
    QVERIFY(db->exec(trigger));
    const int before = db->count("wertung");
    // Read from the database before j is changed below, so it shows what a refused update has to
    // leave in place, times included.
    const ACJudgementData stored = update ? readById(db.get(), j.ID) : ACJudgementData();

    j.State = state;
    j.AbzugSchw = 1500;
    j.times.total = 400;
    if (update) {
        QVERIFY(!j.updateInDB(db.get()));
        // The trigger's text must still be there after the store has been undone; a rollback that
        // succeeds must not wipe out the cause.
        QCOMPARE(db->lastError, QStringLiteral("times refused"));
        QVERIFY(readById(db.get(), j.ID).isEqual(stored));
    } else {
        QCOMPARE(j.insertIntoDB(db.get()), -1);
        // A key kept from the withdrawn row would let a later updateInDB() write under an ID that
        // was never stored.
        QCOMPARE(j.ID, 0);
        QCOMPARE(db->lastError, QStringLiteral("times refused"));
    }
    QCOMPARE(db->count("wertung"), before);
    QCOMPARE(db->count("zeiten"), 1);
    // sqlite3_get_autocommit() returns 0 while a transaction is open, including one begun by a
    // savepoint.
    QVERIFY(sqlite3_get_autocommit(db->handle) != 0); // no savepoint left open
}

void TestACJudgementData::roundTrip()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 2, 4);
    const int id = j.insertIntoDB(db.get());
    QVERIFY(id >= 1);
    const ACJudgementData back = readById(db.get(), id);
    QVERIFY(back.isEqual(j));
    QCOMPARE(int(back.marks[30].tacticalPoints), 150);
    QCOMPARE(int(back.times.u6), -2);
    // Every byte of every mark counts.
    j.marks[0].P = 3;
    // P of the start mark has no column in wertung, which has only A_X, A_W, A_S and A_O, yet the
    // comparison takes it into account.
    QVERIFY(j.isDifferent(back));
}

void TestACJudgementData::tooManyTactical()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, 4);
    for (int i = 1; i <= 11; ++i) {
        j.marks[i].tacticalCount = 1;
        j.marks[i].tacticalPoints = quint16(i * 10);
    }
    // Marks 1 to 11 now carry an entry each against nine column triples. The entry that
    // judgement() puts on mark 30 is switched off so that it does not add to them.
    j.marks[30].tacticalCount = 0;
    // QtTest fails the test if an announced message does not arrive, so both conversions must
    // complain. The store is given up as a whole instead of dropping the surplus entries.
    QTest::ignoreMessage(QtWarningMsg, "ACJudgementData::sqlInsertUpdate too many tactical!");
    QTest::ignoreMessage(QtWarningMsg, "ACJudgementData::toWertung too many tactical!");
    QCOMPARE(j.insertIntoDB(db.get()), -1);
    QCOMPARE(db->count("wertung"), 0);
    QCOMPARE(db->count("zeiten"), 0);
}

void TestACJudgementData::tacticalOutOfRangeSkipped()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData j = judgement(5, 1, 1, 4);
    // Marks 0 and 31 can hold tactical values in memory and the insert accepts them, but reading
    // gives them back to neither mark. Of the three entries stored here, the one on mark 30
    // returns.
    j.marks[0].tacticalCount = 1;
    j.marks[0].tacticalPoints = 40;
    j.marks[31].tacticalCount = 2;
    j.marks[31].tacticalPoints = 150;
    const int id = j.insertIntoDB(db.get());
    QVERIFY(id >= 1);
    QTest::ignoreMessage(QtDebugMsg, "tactical out-of-range: 31 2 150 ");
    const ACJudgementData back = readById(db.get(), id);
    QCOMPARE(back.ID, id);
    QVERIFY(back.marks[0].tacticalCount == 0 && back.marks[0].tacticalPoints == 0);
    QVERIFY(back.marks[31].tacticalCount == 0 && back.marks[31].tacticalPoints == 0);
    QCOMPARE(int(back.marks[30].tacticalPoints), 150);
}

void TestACJudgementData::deleteOfSheet()
{
    auto db = openDB();
    QVERIFY(db);
    for (int sheet : {5, 5, 6}) {
        ACJudgementData j = judgement(sheet, 1, 1, 4);
        QVERIFY(j.insertIntoDB(db.get()) >= 1);
    }
    QVERIFY(ACJudgementData::deleteOfSheet(db.get(), 5));
    QCOMPARE(db->count("wertung"), 1);
    QCOMPARE(db->count("wertung", "WHERE WbID = 6"), 1);
    // Sheet 0 stands for all sheets here, so a caller with an unset WbID would empty both tables.
    QVERIFY(ACJudgementData::deleteOfSheet(db.get(), 0));
    QCOMPARE(db->count("wertung"), 0);
    QCOMPARE(db->count("zeiten"), 0);
}

void TestACJudgementData::deleteOfSheetTakesItsTimes()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData a = judgement(5, 1, 1, 4);
    ACJudgementData b = judgement(6, 1, 1, 4);
    QVERIFY(a.insertIntoDB(db.get()) >= 1);
    QVERIFY(b.insertIntoDB(db.get()) >= 1);
    QCOMPARE(db->count("zeiten"), 2);
    QVERIFY(ACJudgementData::deleteOfSheet(db.get(), 5));
    QCOMPARE(db->count("zeiten"), 1);
    // The total alone would not show whose times are left, so the remaining row is looked up by
    // b's ID.
    QCOMPARE(db->count("zeiten", qPrintable(QStringLiteral("WHERE ID = %1").arg(b.ID))), 1);
}

// INTEGER PRIMARY KEY without AUTOINCREMENT lets SQLite hand out the number of a deleted row
// again, here 1 for the emptied table. Times left behind would then be read as those of the new
// judgement. State 1 writes no times row that could hide such a leftover.
void TestACJudgementData::reusedIdCarriesNoOldTimes()
{
    auto db = openDB();
    QVERIFY(db);
    ACJudgementData old = judgement(5, 1, 1, 4);
    const int oldId = old.insertIntoDB(db.get());
    QVERIFY(oldId >= 1);
    QVERIFY(ACJudgementData::deleteOfSheet(db.get(), 5));

    ACJudgementData fresh = judgement(8, 1, 1, 1);
    fresh.times = ACJudgementTimes();
    QCOMPARE(fresh.insertIntoDB(db.get()), oldId);
    const ACJudgementData back = readById(db.get(), oldId);
    QCOMPARE(back.WbID, 8);
    QVERIFY(!back.times.isSet());
    QVERIFY(back.times == ACJudgementTimes());
}

// WbID = 0 does not filter, but WettID = 0 does: it selects judgements outside a competition, and
// -1 leaves the field out. A set ID wins over both, and a null filter reads everything.
void TestACJudgementData::getJudgementFilters_data()
{
    QTest::addColumn<int>("ID");
    QTest::addColumn<int>("WbID");
    QTest::addColumn<int>("WettID");
    QTest::addColumn<bool>("useFilter");
    QTest::addColumn<QList<int>>("ids");
    // Stored in this order: (sheet 5, competition 2), (5, 0), (6, 2), (5, 3).
    QTest::newRow("no filter") << 0 << 0 << 0 << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("all of sheet 5") << 0 << 5 << -1 << true << QList<int>{1, 2, 4};
    QTest::newRow("outside a competition") << 0 << 0 << 0 << true << QList<int>{2};
    QTest::newRow("competition 2") << 0 << 0 << 2 << true << QList<int>{1, 3};
    QTest::newRow("sheet 5 in competition 3") << 0 << 5 << 3 << true << QList<int>{4};
    QTest::newRow("ID wins") << 3 << 5 << 2 << true << QList<int>{3};
    QTest::newRow("nothing filtered") << 0 << 0 << -1 << true << QList<int>{1, 2, 3, 4};
}

void TestACJudgementData::getJudgementFilters()
{
    QFETCH(int, ID);
    QFETCH(int, WbID);
    QFETCH(int, WettID);
    QFETCH(bool, useFilter);
    QFETCH(QList<int>, ids);
    auto db = openDB();
    QVERIFY(db);
    const int rows[4][2] = {{5, 2}, {5, 0}, {6, 2}, {5, 3}};
    for (const auto& r : rows) {
        ACJudgementData j = judgement(r[0], r[1], 1, 4);
        QVERIFY(j.insertIntoDB(db.get()) >= 1);
    }
    Wertung_t filter;
    memset(&filter, 0, sizeof(filter));
    filter.ID = ID;
    filter.WbID = WbID;
    filter.WettID = WettID;
    ACJudgementList list;
    list.append(ACJudgementData()); // emptied first
    QVERIFY(ACJudgementData::getJudgement(db.get(), list, useFilter ? &filter : nullptr));
    QList<int> found;
    for (const ACJudgementData& j : qAsConst(list)) {
        found << j.ID;
        QCOMPARE(j.times.total, 312);
    }
    // Comparing the lists also fixes the order, ascending by ID.
    QCOMPARE(found, ids);
}

void TestACJudgementData::sumMarksWraps()
{
    ACJudgementData j;
    for (int i = 1; i <= 30; ++i)
        j.marks[i].W = 10; // 300 W faults
    j.marks[2].X = 3;
    j.marks[3].O = 1;
    j.marks[4].tacticalPoints = 60000;
    j.marks[5].tacticalPoints = 6000;
    // Each fault kind has its own byte and drops its carry: X is in bits 0 to 7, W in bits 8 to
    // 15, O in bits 24 to 31, and 300 W faults leave 300 - 256 = 44. Tactical points do not show
    // up in the sum's bits 32 to 47; tacticalSum() gives them, 66000 - 65536 = 464.
    const quint64 sum = j.sumMarks();
    QCOMPARE(int(sum & 0xff), 3);
    QCOMPARE(int((sum >> 8) & 0xff), 44);
    QCOMPARE(int((sum >> 24) & 0xff), 1);
    QCOMPARE(int((sum >> 32) & 0xffff), 0);
    QCOMPARE(j.tacticalSum(), (60000 + 6000) & 0xffff);
}

void TestACJudgementData::percentForm()
{
    ACJudgementData j;
    QList<QPair<int, double>> pairs = {qMakePair(2, 5.44), qMakePair(3, 7.25)};
    j.AbzugSchw = 77;
    // Outside the percentage form the call is refused before it touches the marks or AbzugSchw.
    QVERIFY(!j.setPercentMarks(pairs));
    QCOMPARE(j.AbzugSchw, 77);
    QVERIFY(j.marks[1].isEmpty());

    j.setPercentForm();
    QVERIFY(j.isPercentForm());
    // The form is recorded in the end mark itself, so these bytes are not free for deductions
    // while it is on.
    QCOMPARE(int(j.marks[31].X), 25);
    QCOMPARE(int(j.marks[31].O), 64);
    j.marks[1].S = 7; // bytes 2 and 3 stay
    j.marks[5].P = 4; // an earlier entry beyond the new list is cleared
    j.marks[5].X = 1;
    QVERIFY(j.setPercentMarks(pairs));
    // 5.44 -> 5.4 -> 540 hundredths; 7.25 -> 72.5 ties to 72 -> 720.
    QCOMPARE(int(j.marks[1].P), 2);
    // The hundredths are split over two bytes: 540 = 2 * 256 + 28 puts 2 into X and 28 into W,
    // while P takes the first value of the pair.
    QCOMPARE(int(j.marks[1].X), 540 >> 8);
    QCOMPARE(int(j.marks[1].W), 540 & 0xff);
    QCOMPARE(int(j.marks[1].S), 7);
    // Each product is cut to a whole number before adding: 1080 / 100 gives 10 and 2160 / 100
    // gives 21, together 31. Dividing the sum 3240 once would give 32.
    QCOMPARE(j.AbzugSchw, (2 * 540) / 100 + (3 * 720) / 100);
    QVERIFY(j.marks[5].P == 0 && j.marks[5].X == 0);

    // The stale pair must vanish, as percentMarks() replaces the list. The values return rounded
    // to tenths, because that is how they were stored.
    QList<QPair<int, double>> back = {qMakePair(9, 9.0)};
    j.percentMarks(back);
    QCOMPARE(back, (QList<QPair<int, double>>{qMakePair(2, 5.4), qMakePair(3, 7.2)}));

    ACJudgementData plain;
    plain.marks[1].P = 2;
    plain.percentMarks(back);
    QVERIFY(back.isEmpty());

    // In percentage form the low half of the sum is the start mark as it is.
    j.marks[0].X = 0x11;
    j.marks[0].O = 0x22;
    QCOMPARE(j.sumMarks() & 0xffffffffULL, quint64(0x22000011));
}

// 31 pairs exceed the 30 numbered marks. The call returns false, yet unlike the refusal outside
// the form it keeps the first 30 and their sum, 465. The last pair must not run into marks[31],
// where the form is recorded.
void TestACJudgementData::setPercentMarksTooMany()
{
    ACJudgementData j;
    j.setPercentForm();
    QList<QPair<int, double>> pairs;
    for (int i = 1; i <= 31; ++i)
        pairs << qMakePair(1, double(i));
    QVERIFY(!j.setPercentMarks(pairs));
    QCOMPARE(int(j.marks[30].P), 1);
    // 30.0 is 3000 hundredths, stored as 11 * 256 + 184.
    QCOMPARE((int(j.marks[30].X) << 8) | j.marks[30].W, 3000);
    QVERIFY(j.isPercentForm());
    int expected = 0;
    for (int i = 1; i <= 30; ++i)
        expected += i;
    QCOMPARE(j.AbzugSchw, expected);
}

JORV_TEST_MAIN(TestACJudgementData)

} // namespace tst_acjudgementdata
#include "tst_acjudgementdata.moc"
