/*
 * Tests how Competition is written to and read from the SQLite table wettkampf, and the rules for
 * valid, same and similar competitions. init opens the database and creates the table behind the
 * member db, cleanup deletes it, and tests that expect fixed ids or counts need the table to start
 * empty. Most database tests insert through the model, then read back or look at the SQL recorded
 * by a SqlTrace, which is created after the preparation so that it holds just the calls under
 * test. Dates get special attention: they are stored as seconds at noon, with NULL for no date.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "model/competition.h"
#include "sqltrace.h"
#include "entriesfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_competition {

namespace {
// Puts the date first and hands the values on in the order newCompetition wants. The result has no
// ID yet, which updateNeedsId relies on.
Competition make(const QDate& date, const QString& ort, const QString& veranstalter, const QString& name)
{
    return newCompetition(name, ort, date, veranstalter);
}
} // namespace

class TestCompetition : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createText();
    void insertWritesNullAndTakesRowId();
    void updateNeedsId();
    void updateReplacesRow();
    void storedDates_data();
    void storedDates();
    void dateRoundTrip();
    void sqlSafeTexts();
    void isValid_data();
    void isValid();
    void similarity_data();
    void similarity();
    void filterStatements_data();
    void filterStatements();
    void filterWithQuoteFindsStoredRow();
    void getById();
    void deleteOne();
    void deleteAll();
    void deleteAllWithoutTableRollsBack();

private:
    // Owned by this object and valid from init to cleanup, for one test function or one data row.
    JorvDB* db = nullptr;
};

void TestCompetition::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath("competition.ldb"), false));
    QVERIFY(Competition::createTable(db));
}

void TestCompetition::cleanup()
{
    delete db;
    db = nullptr;
}

// Pins the text of the table as SQLite keeps it, and checks that upgrading a table already up to
// date succeeds.
void TestCompetition::createText()
{
    QueryResult r;
    QVERIFY(db->query("SELECT sql FROM sqlite_master WHERE name = 'wettkampf';", r));
    QCOMPARE(r.rows.first().first(),
             QStringLiteral("CREATE TABLE wettkampf ( ID INTEGER PRIMARY KEY,Datum INTEGER,Ort VARCHAR(32),"
                            "Veranstalter VARCHAR(32),Name VARCHAR(32) )"));
    QVERIFY(Competition::upgradeTable(db));
}

void TestCompetition::insertWritesNullAndTakesRowId()
{
    // With 41 as the highest id, SQLite gives the next row 42; the ID 7 set below plays no part
    // because the insert writes NULL for it.
    db->exec("INSERT INTO wettkampf VALUES ( 41, NULL, \"a\", \"b\", \"c\" );");
    Competition c = make(QDate(1970, 1, 2), QStringLiteral("Halle"), QStringLiteral("RV Halle"), QStringLiteral("Pokal"));
    c.ID = 7; // an insert always makes a new row
    SqlTrace trace(db);
    QCOMPARE(c.insertIntoDB(db), 42);
    QCOMPARE(c.ID, 42);
    // 2 January 1970 is one day after the start of the count, and noon adds half a day: 86400 +
    // 43200 = 129600.
    QCOMPARE(trace.statements,
             QStringList{QStringLiteral("INSERT OR REPLACE INTO wettkampf VALUES ( NULL, 129600, 'Halle', 'RV Halle', 'Pokal' );")});
    QCOMPARE(c.sql, trace.statements.first());

    db->exec("DROP TABLE wettkampf;");
    // A failed insert returns -1 and sets the ID to 0, so the 42 from the first insert does not
    // stay behind.
    QCOMPARE(c.insertIntoDB(db), -1);
    QCOMPARE(c.ID, 0);
}

// Without an ID there is no row to replace, so the update fails with lastError 9 before a
// statement is sent.
void TestCompetition::updateNeedsId()
{
    Competition c = make(QDate(2024, 5, 17), QStringLiteral("Halle"), QString(), QStringLiteral("Pokal"));
    SqlTrace trace(db);
    QVERIFY(!c.updateInDB(db));
    QCOMPARE(c.lastError, 9);
    QVERIFY(trace.statements.isEmpty());
}

// The update sends the same INSERT OR REPLACE as an insert, but with the ID in place of NULL.
// SQLite then replaces the row with that key, and the count stays at 1.
void TestCompetition::updateReplacesRow()
{
    Competition c = make(QDate(2024, 5, 17), QStringLiteral("Halle"), QString(), QStringLiteral("Pokal"));
    QVERIFY(c.insertIntoDB(db) > 0);
    c.Name = QStringLiteral("Cup");
    SqlTrace trace(db);
    QVERIFY(c.updateInDB(db));
    QCOMPARE(trace.statements.first(),
             QStringLiteral("INSERT OR REPLACE INTO wettkampf VALUES ( %1, %2, 'Halle', '', 'Cup' );")
                 .arg(c.ID)
                 .arg(dateToSeconds(c.date)));
    QCOMPARE(db->count("wettkampf"), 1);
    Competition back;
    QVERIFY(Competition::getById(db, back, c.ID));
    QCOMPARE(back.Name, QStringLiteral("Cup"));
}

// Stored dates lie at noon, so the values nearest to zero are 43200 for 1 January 1970 and -43200
// for the day before. Small numbers such as 0, 2024 or -2999 therefore cannot be dates and read as
// no date. A negative number alone is no reason to refuse: 20 July 1969 is 165 days before 1970,
// thus -14212800.
void TestCompetition::storedDates_data()
{
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("NULL") << "NULL" << QDate();
    QTest::newRow("zero") << "0" << QDate();
    QTest::newRow("bare year") << "2024" << QDate();
    QTest::newRow("negative year") << "-2999" << QDate();
    QTest::newRow("seconds") << QString::number(dateToSeconds(QDate(2024, 5, 17))) << QDate(2024, 5, 17);
    QTest::newRow("before 1970") << QString::number(dateToSeconds(QDate(1969, 7, 20))) << QDate(1969, 7, 20);
    QTest::newRow("1 January 1970 at noon") << "43200" << QDate(1970, 1, 1);
}

void TestCompetition::storedDates()
{
    QFETCH(QString, datum);
    QFETCH(QDate, expected);
    // The value goes in without quotes, so the row NULL stores a real NULL and not a text.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO wettkampf VALUES ( 1, %1, \"Halle\", \"\", \"Pokal\" );").arg(datum)));
    Competition c;
    QVERIFY(Competition::getById(db, c, 1));
    QCOMPARE(c.date, expected);
    QCOMPARE(c.date.isNull(), expected.isNull());
}

void TestCompetition::dateRoundTrip()
{
    Competition c = make(QDate(2024, 5, 17), QStringLiteral("Halle"), QString(), QStringLiteral("Pokal"));
    QVERIFY(c.insertIntoDB(db) > 0);
    QueryResult r;
    // Has no WHERE, so it must run while the table holds just this one row.
    QVERIFY(db->query("SELECT Datum FROM wettkampf;", r));
    // 17 May 2024 is day 19860, which gives 19860 * 86400 + 43200 = 1715947200. The sum is done in
    // 64 bits because dates from 2038 on exceed 32.
    QCOMPARE(r.rows.first().first().toLongLong(), qint64(QDate(1970, 1, 1).daysTo(c.date)) * 86400 + 43200);

    Competition none = make(QDate(), QStringLiteral("Halle"), QString(), QStringLiteral("Pokal"));
    QVERIFY(none.insertIntoDB(db) > 0);
    QVERIFY(none.sql.contains(QStringLiteral("VALUES ( NULL, NULL, ")));
    // Asks SQLite itself whether the value is NULL; an empty text in the result could not be told
    // from it.
    QVERIFY(db->query(QStringLiteral("SELECT Datum IS NULL FROM wettkampf WHERE ID = %1;").arg(none.ID), r));
    QCOMPARE(r.rows.first().first(), QStringLiteral("1"));

    Competition back;
    QVERIFY(Competition::getById(db, back, c.ID));
    QCOMPARE(back.date, c.date);
    // back still holds the date of the first competition, so loading has to clear it when the
    // column is NULL.
    QVERIFY(Competition::getById(db, back, none.ID));
    QVERIFY(back.date.isNull());
}

// Some signs are replaced for good on the way into the database: the semicolon by a comma, & by +,
// double quotes by single ones and the backslash by a slash. The text read back is the changed
// one.
void TestCompetition::sqlSafeTexts()
{
    Competition c = make(QDate(2024, 5, 17), QStringLiteral("Halle; Saale"), QStringLiteral("A & B"),
                         QStringLiteral("Cup \"Nord\" \\ 1"));
    QVERIFY(c.insertIntoDB(db) > 0);
    Competition back;
    QVERIFY(Competition::getById(db, back, c.ID));
    QCOMPARE(back.Ort, QStringLiteral("Halle, Saale"));
    QCOMPARE(back.Veranstalter, QStringLiteral("A + B"));
    QCOMPARE(back.Name, QStringLiteral("Cup 'Nord' / 1"));
}

// Date, place and name are required; the organiser may be empty.
void TestCompetition::isValid_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("veranstalter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("complete") << QDate(2024, 5, 17) << "Halle" << "RV" << "Pokal" << true;
    QTest::newRow("no organiser") << QDate(2024, 5, 17) << "Halle" << "" << "Pokal" << true;
    QTest::newRow("no name") << QDate(2024, 5, 17) << "Halle" << "RV" << "" << false;
    QTest::newRow("no place") << QDate(2024, 5, 17) << "" << "RV" << "Pokal" << false;
    QTest::newRow("no date") << QDate() << "Halle" << "RV" << "Pokal" << false;
}

void TestCompetition::isValid()
{
    QFETCH(QDate, date);
    QFETCH(QString, ort);
    QFETCH(QString, veranstalter);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(make(date, ort, veranstalter, name).isValid(), valid);
}

// The same competition needs the same day and the same name, apart from case. A similar one may
// lie up to two days away in either direction, but not three, and a different name rules it out
// even on the same day.
void TestCompetition::similarity_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<bool>("same");
    QTest::addColumn<bool>("similar");
    QTest::newRow("identical") << 0 << "Deutschland-Pokal" << true << true;
    QTest::newRow("other case") << 0 << "deutschland-pokal" << true << true;
    QTest::newRow("one day") << 1 << "Deutschland-Pokal" << false << true;
    QTest::newRow("two days") << 2 << "Deutschland-Pokal" << false << true;
    QTest::newRow("two days back") << -2 << "Deutschland-Pokal" << false << true;
    QTest::newRow("three days") << 3 << "Deutschland-Pokal" << false << false;
    QTest::newRow("other name") << 0 << "Landesmeisterschaft" << false << false;
}

void TestCompetition::similarity()
{
    QFETCH(int, days);
    QFETCH(QString, otherName);
    QFETCH(bool, same);
    QFETCH(bool, similar);
    const Competition a = make(QDate(2024, 5, 17), QStringLiteral("Halle"), QStringLiteral("RV Halle"),
                               QStringLiteral("Deutschland-Pokal"));
    // Place and organiser are taken from a, so the results depend on day and name alone.
    const Competition b = make(a.date.addDays(days), a.Ort, a.Veranstalter, otherName);
    QCOMPARE(a.isSame(b), same);
    QCOMPARE(a.isSimilar(b), similar);
}

// Only fields that are set enter the WHERE, in the order ID, Ort, Name, Veranstalter. The row
// counts rest on the three competitions inserted by the test: two are in Halle, two are by RV, two
// are called Pokal, and one is both in Halle and called Pokal.
void TestCompetition::filterStatements_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("veranstalter");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("rows");
    QTest::newRow("nothing set") << 0 << "" << "" << "" << "SELECT * FROM wettkampf;" << 3;
    QTest::newRow("Ort and Name") << 0 << "Halle" << "Pokal" << ""
                                  << "SELECT * FROM wettkampf WHERE  Ort = 'Halle' AND  Name = 'Pokal';" << 1;
    QTest::newRow("all four") << 2 << "Halle" << "Cup" << "RV"
                              << "SELECT * FROM wettkampf WHERE  ID = 2 AND  Ort = 'Halle' AND  Name = 'Cup'"
                                 " AND  Veranstalter = 'RV';"
                              << 1;
    QTest::newRow("organiser") << 0 << "" << "" << "RV"
                               << "SELECT * FROM wettkampf WHERE  Veranstalter = 'RV';" << 2;
}

void TestCompetition::filterStatements()
{
    QFETCH(int, id);
    QFETCH(QString, ort);
    QFETCH(QString, name);
    QFETCH(QString, veranstalter);
    QFETCH(QString, statement);
    QFETCH(int, rows);
    for (const Competition& c : {make(QDate(2024, 5, 17), "Halle", "RV", "Pokal"), make(QDate(2024, 6, 1), "Halle", "RV", "Cup"),
                                 make(QDate(2024, 7, 1), "Bonn", "", "Pokal")}) {
        // insertIntoDB sets the ID in the object, and the elements of the list are const, so a
        // copy is inserted. On the empty table the ids are 1, 2 and 3 in this order; the row with
        // all four fields needs Cup under 2.
        Competition row = c;
        QVERIFY(row.insertIntoDB(db) > 0);
    }
    // No stored competition has this date. The rows are found all the same, which shows that the
    // filter does not look at the date.
    Competition filter = make(QDate(2000, 1, 1), ort, veranstalter, name);
    filter.ID = id;
    JorvDBList<Competition> list;
    SqlTrace trace(db);
    QVERIFY(Competition::readFromDB(db, list, &filter));
    QCOMPARE(trace.statements, QStringList{statement});
    QCOMPARE(list.size(), rows);
    if (!filter.Name.isEmpty())
        QCOMPARE(list.first().Name, filter.Name);
    // A null filter must read the same as an empty one. The list still holds three rows from the
    // first read, so a count of three also shows that it is emptied before filling.
    if (id == 0 && ort.isEmpty() && name.isEmpty() && veranstalter.isEmpty()) {
        QVERIFY(Competition::readFromDB(db, list, nullptr));
        QCOMPARE(list.size(), rows);
    }
}

// The stored name has single quotes. The filter text gets the same replacement, and the quotes are
// then doubled for the literal, so Cup "Nord" is searched as 'Cup ''Nord'''.
void TestCompetition::filterWithQuoteFindsStoredRow()
{
    Competition c = make(QDate(2024, 5, 17), QStringLiteral("Halle"), QString(), QStringLiteral("Cup \"Nord\""));
    QVERIFY(c.insertIntoDB(db) > 0);
    Competition filter;
    filter.Name = QStringLiteral("Cup \"Nord\"");
    JorvDBList<Competition> list;
    SqlTrace trace(db);
    QVERIFY(Competition::readFromDB(db, list, &filter));
    QCOMPARE(trace.statements.first(), QStringLiteral("SELECT * FROM wettkampf WHERE  Name = 'Cup ''Nord''';"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, c.ID);
}

// A miss leaves the competition passed in as it was, and id 0 fails without a statement. A hit
// replaces the fields with those of the row.
void TestCompetition::getById()
{
    Competition c = make(QDate(2024, 5, 17), QStringLiteral("Halle"), QStringLiteral("RV"), QStringLiteral("Pokal"));
    QVERIFY(c.insertIntoDB(db) > 0);

    Competition out = make(QDate(2000, 1, 1), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"));
    out.ID = 99;
    // These two values are not columns of the table. They are set so that the checks at the end
    // can show that a successful load resets them as well.
    out.lastError = 9;
    out.sql = QStringLiteral("old");
    const Competition before = out;
    QVERIFY(!Competition::getById(db, out, c.ID + 1));
    QCOMPARE(out.Name, before.Name);
    QCOMPARE(out.ID, before.ID);
    QCOMPARE(out.date, before.date);
    {
        SqlTrace trace(db);
        QVERIFY(!Competition::getById(db, out, 0));
        QVERIFY(trace.statements.isEmpty());
    }
    QVERIFY(Competition::getById(db, out, c.ID));
    QCOMPARE(out.ID, c.ID);
    QCOMPARE(out.date, c.date);
    QCOMPARE(out.Ort, c.Ort);
    QCOMPARE(out.Veranstalter, c.Veranstalter);
    QCOMPARE(out.Name, c.Name);
    QCOMPARE(out.lastError, 0);
    QVERIFY(out.sql.isEmpty());
}

void TestCompetition::deleteOne()
{
    Competition c = make(QDate(2024, 5, 17), QStringLiteral("Halle"), QString(), QStringLiteral("Pokal"));
    QVERIFY(c.insertIntoDB(db) > 0);
    {
        // This trace lives just inside the block, so the list compared below starts with the real
        // delete.
        SqlTrace trace(db);
        QVERIFY(!Competition::deleteFromDB(db, 0));
        QVERIFY(trace.statements.isEmpty());
    }
    SqlTrace trace(db);
    QVERIFY(Competition::deleteFromDB(db, c.ID));
    QCOMPARE(trace.statements, QStringList{QStringLiteral("DELETE FROM wettkampf WHERE ID = %1;").arg(c.ID)});
    QCOMPARE(db->count("wettkampf"), 0);
}

// Deletes three rows at once and pins the statements. VACUUM has to follow the COMMIT, since
// SQLite does not allow it inside a transaction.
void TestCompetition::deleteAll()
{
    for (int i = 0; i < 3; ++i) {
        Competition c = make(QDate(2024, 5, 17 + i), QStringLiteral("Halle"), QString(), QStringLiteral("Pokal"));
        QVERIFY(c.insertIntoDB(db) > 0);
    }
    SqlTrace trace(db);
    QVERIFY(Competition::deleteAll(db));
    QCOMPARE(trace.statements, (QStringList{QStringLiteral("BEGIN TRANSACTION delete_competitions;"),
                                            QStringLiteral("DELETE FROM wettkampf;"),
                                            QStringLiteral("COMMIT TRANSACTION delete_competitions;"),
                                            QStringLiteral("VACUUM;")}));
    QCOMPARE(db->count("wettkampf"), 0);
}

// Dropping the table makes the DELETE fail after the transaction has begun. The transaction must
// then be closed by a ROLLBACK, and as this is the last statement, no VACUUM follows a failure.
void TestCompetition::deleteAllWithoutTableRollsBack()
{
    QVERIFY(db->exec("DROP TABLE wettkampf;"));
    SqlTrace trace(db);
    QVERIFY(!Competition::deleteAll(db));
    QCOMPARE(trace.statements.last(), QStringLiteral("ROLLBACK TRANSACTION delete_competitions;"));
    // the file takes statements again afterwards
    QVERIFY(Competition::createTable(db));
}

JORV_TEST_MAIN(TestCompetition)

} // namespace tst_competition
#include "tst_competition.moc"
