/*
 * Exercises the SQLite wrapper JorvDB against real files: opening and file kinds, passwords,
 * reading and writing, savepoints, write transactions, and what happens when another connection
 * locks or alters the file. Tests go through a small subclass that stamps a magic number on new
 * files, while raw SQLite connections and lock holders play the other program. Where stored state
 * matters, a first object writes the file in an inner block and a second one opens it again, since
 * locks and passwords are picked up on opening. Failures are told by a false result together with
 * the text in lastError, so the two are checked side by side.
 */
#include "core/jorvdb.h"
#include "core/helpers.h"
#include "core/sqlstatement.h"
#include "lockholder.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include "testmain.h"

#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <memory>

namespace tst_jorvdb {

namespace {

// A file kind of its own: sets its magic on a new file and refuses files of
// another kind, as the real database classes do.
class KindDB : public JorvDB
{
public:
    // Sets the base class's field in the constructor, so the value is there before open() leads to
    // init(), which writes it or compares with it.
    explicit KindDB(int magic = 4711) { expectedMagic = magic; }
    bool failInit = false;
    int initCalls = 0;

    bool init() override
    {
        ++initCalls;
        // Comes before the look at the magic, so a file of the right kind can be made to fail. No
        // lock is touched on this path: the write lock that
        // failedInitKeepsFileOfRightKindWriteLocked() finds afterwards is set outside this method.
        if (failInit) {
            lastError = errorText(5);
            return false;
        }
        // A new file has no magic to compare yet. It gets the expected one, and a failure to write
        // it counts as a failed init.
        if (isNewFile())
            return setMagic(expectedMagic);
        if (magic() != expectedMagic) {
            lastError = errorText(8);
            unlockRead(nullptr);
            unlockWrite(nullptr);
            return false;
        }
        return true;
    }
};

// Gives the CREATE text as SQLite keeps it, without the closing semicolon. The result of query()
// is not looked at, so an unknown name and a refused read both give an empty text.
QString createTextOf(JorvDB& db, const QString& table)
{
    QueryResult r;
    db.query(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1';").arg(table), r);
    return r.rows.isEmpty() ? QString() : r.rows.first().first();
}

// Works on a connection of its own, past the locks and passwords of JorvDB, and so stands for
// another program. A failing QCOMPARE returns from this helper alone: the test is marked as
// failed, but its caller runs on.
void rawExec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Reads the values of column a of table t, in the order of the rows.
bool readStoredRows(JorvDB& db, QStringList& stored)
{
    QueryResult result;
    stored.clear();
    if (!db.query("SELECT a FROM t;", result))
        return false;
    for (const QStringList& row : qAsConst(result.rows))
        stored << row.first();
    return true;
}

// One operation of the database on table t (a TEXT): what a read gave, or
// "stored" for a write, or "failed: " and the reason.
QString operate(JorvDB& db, const QString& operation)
{
    QStringList rows;
    const auto read = [&rows](const JorvDBRow& row) { rows << row.text(0); };
    QueryResult result;
    // Stays false when the name matches no branch, so a misspelt operation comes back as "failed:
    // " and not as an empty read.
    bool ok = false;
    bool write = false;
    if (operation == QLatin1String("query")) {
        ok = db.query("SELECT a FROM t ORDER BY a;", result);
    } else if (operation == QLatin1String("rows one by one")) {
        ok = db.queryRows("SELECT a FROM t ORDER BY a;", read);
    } else if (operation == QLatin1String("batch")) {
        JorvDB::QueryBatch batch(&db);
        ok = batch.query(QStringLiteral("SELECT a FROM t ORDER BY a;"), result);
    } else if (operation == QLatin1String("kept query")) {
        JorvDB::QueryBatch batch(&db);
        // Rowids of a plain table start at 1, so binding 1 selects all rows and the outcome equals
        // that of the other reads. The bound value is there to send the query through the kept,
        // parameterised path.
        ok = batch.queryKept("SELECT a FROM t WHERE rowid >= ?1 ORDER BY a;", {1}, read);
    } else if (operation == QLatin1String("tables")) {
        if (db.tables().contains(QStringLiteral("t")))
            rows << QStringLiteral("t");
        // tables() returns a list and has no flag for failure, so success is read from lastError,
        // which must hold the text of code 0 after a good call. The count branch below does the
        // same for its number.
        ok = db.lastError == JorvDB::errorText(0);
    } else if (operation == QLatin1String("count")) {
        rows << QString::number(db.count("t"));
        ok = db.lastError == JorvDB::errorText(0);
    } else if (operation == QLatin1String("exec")) {
        write = true;
        ok = db.exec("INSERT INTO t VALUES ('w');");
    } else if (operation == QLatin1String("store statement")) {
        write = true;
        // The statement is put together in pieces: the head for table t, the value, then the
        // closing bracket. Table t has no unique column, so replacing never hits an old row and
        // each run adds one more "w".
        SqlStatement store = SqlStatement::insertOrReplace("t", 1);
        store.text(QStringLiteral("w"));
        store.sql(" );");
        ok = db.exec(store);
    } else if (operation == QLatin1String("savepoint")) {
        write = true;
        ok = db.inSavepoint("store", [&db] { return db.exec("INSERT INTO t VALUES ('w');"); });
    } else if (operation == QLatin1String("write transaction")) {
        write = true;
        // The chain stops at the first step that fails, so lastError still holds that step's
        // reason when it is reported below.
        ok = db.beginWrite() && db.exec("INSERT INTO t VALUES ('w');") && db.commitWrite();
    }
    if (!ok)
        return QStringLiteral("failed: ") + db.lastError;
    if (write)
        return QStringLiteral("stored");
    // A read fills either result (query, batch) or rows (callback reads, tables, count). Appending
    // the one to the other gives a common form, such as "a,b", whichever way was taken.
    for (const QStringList& row : qAsConst(result.rows))
        rows << row.first();
    return rows.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with a partner of the same
// name plus _data runs once for each row the partner adds, so both declarations are needed and the
// names must match.
class TestJorvDB : public QObject
{
    Q_OBJECT
private slots:
    void newFileGetsMagicAndDescriptor();
    void errorTexts_data();
    void errorTexts();
    void notOpen();
    void writePasswordLocksExec();
    void readPasswordLocksQuery();
    void passwords_data();
    void passwords();
    void refusedPasswordsUnlockNothing();
    void storedFailureTokenNeverUnlocks();
    void failedInitKeepsFileOfRightKindWriteLocked();
    void otherKindIsClosed();
    void readOnlyFileWithoutDescriptorSkipsInit();
    void openFailureShowsMessage();
    void execRunsAllStatements();
    void queryFailureWhileStepping();
    void countAndColumns();
    void rowsReadAsQueryReadsThem();
    void rowsRefusedAndFailing();
    void versionText();
    void rebuiltDescriptorStatements();
    void valuesReadAsSqliteWritesThem();
    void batchHoldsTheLockAcrossItsQueries();
    void keptQueries();
    void keptQueryRefusedAndFailing();
    void savepointsHoldAnnouncements_data();
    void savepointsHoldAnnouncements();
    void announcementMayWriteAgain();
    void writeTransaction_data();
    void writeTransaction();
    void schemaChangedElsewhere_data();
    void schemaChangedElsewhere();
    void readTellsRefusedFromEmpty_data();
    void readTellsRefusedFromEmpty();
};

void TestJorvDB::newFileGetsMagicAndDescriptor()
{
    const QString path = tempFilePath("new.ldb");
    KindDB db;
    QSignalSpy spy(&db, &JorvDB::newDB);
    {
        // A new file has no Descriptor to drop: nothing in the log reads as
        // a failure.
        DebugLog log;
        QVERIFY(db.open(path, false));
        QVERIFY2(log.lines().filter(QStringLiteral("FAILED")).isEmpty(), qPrintable(log.lines().join('\n')));
    }
    // One opening announces the database once and runs init() once, also when the file has just
    // been created.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(db.initCalls, 1);
    QCOMPARE(db.magic(), 4711);
    // SQLite keeps the text after CREATE TABLE as it was written, so the double spaces count.
    // Changing the layout of the statement in the class breaks this comparison even if the columns
    // stay the same.
    QCOMPARE(createTextOf(db, QStringLiteral("Descriptor")),
             QStringLiteral("CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd VARCHAR(16), wrPasswd VARCHAR(16) )"));
    QVERIFY(!db.readLocked);
    QVERIFY(!db.writeLocked);
    QVERIFY(db.tableExists(QStringLiteral("Descriptor")));
    // The lookup minds upper and lower case, although SQLite itself takes both spellings for the
    // same table.
    QVERIFY(!db.tableExists(QStringLiteral("descriptor")));
    // The expected message has to be announced before the call that prints it. It is also a check:
    // Qt Test fails the test when an announced message does not come.
    QTest::ignoreMessage(QtDebugMsg, "JorvDB::close()");
    db.close();
    QVERIFY(!db.isOpen());
    // Closing a second time is allowed and logs the same line again, so this message is announced
    // twice.
    QTest::ignoreMessage(QtDebugMsg, "JorvDB::close()");
    db.close();
}

void TestJorvDB::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Ok";
    QTest::newRow("1") << 1 << "Keine Datenbank geöffnet.";
    QTest::newRow("2") << 2 << "Die Datenbank ist Zugriffgeschützt.";
    QTest::newRow("3") << 3 << "Die Datenbank ist lesegeschützt.";
    QTest::newRow("4") << 4 << "Die Datenbank ist schreibgeschützt.";
    QTest::newRow("5") << 5 << "Das Layout konnte nicht gelesen werden.";
    QTest::newRow("6") << 6 << "????";
    QTest::newRow("7") << 7 << "Die Ergebnisse konnten nicht gelesen werden.";
    QTest::newRow("8") << 8 << "Dies ist keine Datenbank vom erforderlichen Typ!";
    QTest::newRow("9") << 9 << "Der angegebene Index ist ungültig (<=0).";
    QTest::newRow("-1") << -1 << "????";
}

void TestJorvDB::errorTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(JorvDB::errorText(code), text);
}

void TestJorvDB::notOpen()
{
    // The plain base class is enough here, as no file is opened and init() plays no part.
    JorvDB db;
    QueryResult r;
    QVERIFY(!db.exec("SELECT 1;"));
    QCOMPARE(db.lastError, JorvDB::errorText(1));
    QVERIFY(!db.query("SELECT 1;", r));
    QCOMPARE(db.lastError, JorvDB::errorText(1));
    QVERIFY(db.tables().isEmpty());
    // vacuum() answers with the text for write protection (4), where exec() and query() say that
    // no database is open (1).
    QVERIFY(!db.vacuum());
    QCOMPARE(db.lastError, JorvDB::errorText(4));
    QCOMPARE(db.execInsert("INSERT INTO x VALUES (1);"), -1);
    // count() has no value for failure: 0 may mean an empty table, a missing one or no file at
    // all. A caller that must tell them apart has to look at lastError.
    QCOMPARE(db.count("x"), 0);
}

void TestJorvDB::writePasswordLocksExec()
{
    const QString path = tempFilePath("wr.ldb");
    {
        // This object is gone before the file is opened again. The lock is worked out on opening,
        // so the second object shows what a later user of the file meets.
        KindDB db;
        QVERIFY(db.open(path, false));
        QVERIFY(db.exec("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1);"));
        QVERIFY(db.setWritePassword("geheim12"));
        QCOMPARE(db.wrPasswd.size(), 0); // members change only when read again
    }
    KindDB db;
    QVERIFY(db.open(path, false));
    QVERIFY(db.writeLocked);
    // A traditional crypt() result has 13 characters, two of salt and eleven of hash. The password
    // has 8, so the size also shows that it is not kept as plain text.
    QCOMPARE(db.wrPasswd.size(), 13);
    QVERIFY(!db.exec("INSERT INTO t VALUES (2);"));
    QCOMPARE(db.lastError, QStringLiteral("Die Datenbank ist Zugriffgeschützt."));
    QueryResult r;
    // The write lock leaves reading alone: one row is found, which also shows that the refused
    // INSERT stored nothing.
    QVERIFY(db.query("SELECT a FROM t;", r));
    QCOMPARE(r.rows.size(), 1);
    QVERIFY(!db.vacuum());
    QCOMPARE(db.lastError, JorvDB::errorText(4));
    // A wrong password answers false and leaves the lock on. The right one below takes it off in
    // this object, and the INSERT that was refused before goes through.
    QVERIFY(!db.unlockWrite("falsch"));
    QVERIFY(db.writeLocked);
    QVERIFY(db.unlockWrite("geheim12"));
    QVERIFY(!db.writeLocked);
    QVERIFY(db.exec("INSERT INTO t VALUES (2);"));
    QVERIFY(db.unlockWrite("geheim12XYZ")); // only the first eight characters count
    // unlockWrite() can lock as well: after two successful calls, one without a password answers
    // false and sets writeLocked again.
    QVERIFY(!db.unlockWrite(nullptr));
    QVERIFY(db.writeLocked);
}

void TestJorvDB::readPasswordLocksQuery()
{
    const QString path = tempFilePath("rd.ldb");
    {
        KindDB db;
        QVERIFY(db.open(path, false));
        QVERIFY(db.setReadPassword("lesen1"));
    }
    KindDB db;
    QVERIFY(db.open(path, false));
    QVERIFY(db.readLocked);
    QueryResult r;
    QVERIFY(!db.query("SELECT 1;", r));
    QCOMPARE(db.lastError, QStringLiteral("Die Datenbank ist lesegeschützt."));
    // An empty list alone would look like a file without tables, so the reason in lastError is
    // compared too.
    QVERIFY(db.tables().isEmpty());
    QCOMPARE(db.lastError, QStringLiteral("Die Datenbank ist lesegeschützt."));
    QCOMPARE(db.magic(), 4711); // the Descriptor is always readable
    QVERIFY(db.unlockRead("lesen1"));
    QVERIFY(db.query("SELECT 1;", r));
    QVERIFY(!db.unlockWrite("lesen1")); // no write password: a given password locks
    QVERIFY(db.writeLocked);
}

void TestJorvDB::passwords_data()
{
    // The accepted passwords begin with two characters of crypt's salt alphabet: letters, digits,
    // dot and slash. The refused ones lack such a pair: they start with '#' or a byte above 127,
    // or are shorter than two characters.
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("letters") << QByteArray("geheim") << true;
    QTest::newRow("dot and slash") << QByteArray("./x") << true;
    QTest::newRow("two characters") << QByteArray("ab") << true;
    QTest::newRow("hash sign") << QByteArray("#abcdef") << false;
    // The literal is split in two because a hex escape takes in all hex digits that follow.
    // Written in one piece, "\xa4bc" would be read as a single, far too large character.
    QTest::newRow("umlaut") << QByteArray("\xc3\xa4" "bc") << false;
    QTest::newRow("one character") << QByteArray("a") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestJorvDB::passwords()
{
    QFETCH(QByteArray, password);
    QFETCH(bool, accepted);
    KindDB db;
    QVERIFY(db.open(tempFilePath("pw.ldb"), false));
    QCOMPARE(db.setWritePassword(password.constData()), accepted);
    QCOMPARE(db.setReadPassword(password.constData()), accepted);
    QCOMPARE(db.magic(), 4711); // setting a password keeps the file's kind
    // Setting a password changes the file and not the members, so the Descriptor is read again
    // before the sizes are compared. A refused password must leave both fields empty.
    db.readDescriptor();
    QCOMPARE(db.wrPasswd.size(), accepted ? 13 : 0);
    QCOMPARE(db.rdPasswd.size(), accepted ? 13 : 0);
    if (!accepted)
        QVERIFY(!db.lastError.isEmpty());
    // A null pointer takes the password away and succeeds, while the empty text in the rows above
    // is refused as a password.
    QVERIFY(db.setWritePassword(nullptr));
    db.readDescriptor();
    QVERIFY(db.wrPasswd.isEmpty());
}

void TestJorvDB::refusedPasswordsUnlockNothing()
{
    const QString path = tempFilePath("refused.ldb");
    {
        KindDB db;
        QVERIFY(db.open(path, false));
        // Nothing may be stored for a refused password. Opening the file again proves it: there is
        // no write lock.
        QVERIFY(!db.setWritePassword("#abcdef"));
    }
    KindDB db;
    QVERIFY(db.open(path, false));
    QVERIFY(!db.writeLocked);
    // Both passwords start with the same unusable salt. If the failure token of the first had been
    // stored as its hash, the second would give an equal token and unlock the file. As no password
    // is set, giving one locks instead.
    QVERIFY(!db.unlockWrite("#zzzzzz"));
    QVERIFY(db.writeLocked);
}

void TestJorvDB::storedFailureTokenNeverUnlocks()
{
    // A file written where crypt answered a failure token for a bad salt.
    const QString path = tempFilePath("token.ldb");
    {
        KindDB db;
        QVERIFY(db.open(path, false));
    }
    // Written by a raw connection, because setWritePassword() refuses the passwords that lead to
    // such a token.
    rawExec(path, "UPDATE Descriptor SET wrPasswd = '*0';");
    KindDB db;
    QVERIFY(db.open(path, false));
    QVERIFY(db.writeLocked);
    // Hashing this password fails, so a bare comparison of results could take one failure token
    // for the other. The next call tries the token itself as the password. Neither may count as a
    // match.
    QVERIFY(!db.unlockWrite("#abcdef"));
    QVERIFY(!db.unlockWrite("*0"));
    QVERIFY(db.writeLocked);
}

void TestJorvDB::failedInitKeepsFileOfRightKindWriteLocked()
{
    const QString path = tempFilePath("kind.ldb");
    {
        KindDB db;
        QVERIFY(db.open(path, false));
    }
    // Collects the message boxes that open() would show, so that the test does not stop at a
    // dialog and can compare the texts.
    PromptRecorder prompts;
    KindDB db;
    db.failInit = true;
    QSignalSpy spy(&db, &JorvDB::newDB);
    // A false result from open() does not mean a closed file. With the right magic but a failed
    // init(), the file stays open for reading, newDB is still announced, and writing is locked to
    // keep the file from changes by code that could not read its layout.
    QVERIFY(!db.open(path, false));
    QCOMPARE(spy.count(), 1);
    QVERIFY(db.isOpen());
    QVERIFY(db.writeLocked);
    QueryResult r;
    // Reading still works in this state, while the DELETE that follows is refused with the text
    // for code 2.
    QVERIFY(db.query("SELECT * FROM Descriptor;", r));
    QVERIFY(!db.exec("DELETE FROM Descriptor;"));
    QCOMPARE(db.lastError, JorvDB::errorText(2));
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text, path + QStringLiteral("<br>Das Layout konnte nicht gelesen werden."));
    QCOMPARE(prompts.prompts.first().icon, 3);
}

void TestJorvDB::otherKindIsClosed()
{
    const QString path = tempFilePath("other.ldb");
    {
        KindDB db(1234);
        QVERIFY(db.open(path, false));
    }
    PromptRecorder prompts;
    KindDB db;
    // The file carries 1234 and 4711 is expected. Unlike a failed init() on a file of the right
    // kind, this ends with the file closed.
    QVERIFY(!db.open(path, false));
    QVERIFY(!db.isOpen());
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text, path + QStringLiteral("<br>") + JorvDB::errorText(8));
}

void TestJorvDB::readOnlyFileWithoutDescriptorSkipsInit()
{
    const QString path = tempFilePath("plain.ldb");
    rawExec(path, "CREATE TABLE t (a INTEGER);");
    PromptRecorder prompts;
    KindDB db;
    QSignalSpy spy(&db, &JorvDB::newDB);
    // Opened for reading only, the file can't be given a Descriptor, so init() is not called at
    // all. newDB is announced once even though the file is closed by the time open() returns.
    QVERIFY(!db.open(path, true));
    QCOMPARE(db.initCalls, 0);
    QVERIFY(!db.isOpen());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(prompts.prompts.size(), 1);
    // No step left an error text here, so the prompt carries the text of code 0 after the path.
    QCOMPARE(prompts.prompts.first().text, path + QStringLiteral("<br>Ok"));
}

void TestJorvDB::openFailureShowsMessage()
{
    // The directory does not exist, so SQLite can neither open nor create the file. This is an
    // earlier failure than the one above: newDB is not announced.
    const QString path = testWorkDir() + QStringLiteral("/missing/none.ldb");
    PromptRecorder prompts;
    KindDB db;
    QSignalSpy spy(&db, &JorvDB::newDB);
    QVERIFY(!db.open(path, true));
    QVERIFY(!db.isOpen());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(prompts.prompts.size(), 1);
    // What follows the path is the reason given for the failed opening. Its wording is left open
    // and the test just asks that lastError is not empty.
    QVERIFY(prompts.prompts.first().text.startsWith(path + QStringLiteral("<br>")));
    QVERIFY(!db.lastError.isEmpty());
}

void TestJorvDB::execRunsAllStatements()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("exec.ldb"), false));
    int rowId = 0;
    // Three statements run in one call, and rowId receives the row id of the last insert: 'x' gets
    // 1 and 'y' gets 2.
    QVERIFY(db.exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, a TEXT); INSERT INTO t VALUES (NULL, 'x'); "
                    "INSERT INTO t VALUES (NULL, 'y');",
                    &rowId));
    QCOMPARE(rowId, 2);
    QCOMPARE(db.execInsert(QStringLiteral("INSERT INTO t VALUES (NULL, 'z');")), 3);
    // An UPDATE does not change SQLite's last insert id, so the result is still the 3 of the
    // insert before. The return value therefore tells success from failure (-1), but not whether a
    // row was added.
    QCOMPARE(db.execInsert("UPDATE t SET a = 'q' WHERE ID = 1;"), 3);
    QCOMPARE(db.execInsert("INSERT INTO nope VALUES (1);"), -1);
    QVERIFY(db.lastError.contains(QStringLiteral("no such table")));
    QueryResult r;
    // query() runs the first statement and leaves the rest: three rows come back and none from
    // "SELECT 1". exec() differs in this, as it runs them all.
    QVERIFY(db.query("SELECT a FROM t ORDER BY ID; SELECT 1;", r));
    QCOMPARE(r.rows.size(), 3);
    QCOMPARE(r.rows.at(0), QStringList{QStringLiteral("q")});
    // The result still holds three rows from the query before. A statement that does not compile
    // must empty it, or old rows would pass for new ones.
    QVERIFY(!db.query("SELEKT 1;", r));
    QVERIFY(r.rows.isEmpty());
}

void TestJorvDB::queryFailureWhileStepping()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("step.ldb"), false));
    QueryResult r;
    // abs() of the smallest integer overflows on the second row, while stepping
    QVERIFY(!db.query("SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775808);", r));
    // Rows read before the failure stay in the result, so a false return may come with part of the
    // data. Callers must look at the return value and not at the number of rows.
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.first().first(), QStringLiteral("1"));
    QVERIFY(db.lastError.contains(QStringLiteral("overflow")));
}

// Every value read row by row equals what query() and intFromText give.
void TestJorvDB::rowsReadAsQueryReadsThem()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("rows.ldb"), false));
    // The values are picked for their conversions: a NULL, text with a leading number, a fraction,
    // a blank before the sign, a number beyond 32 bits and an empty text. The column has no type,
    // so SQLite stores them as given.
    QVERIFY(db.exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, v);"
                    "INSERT INTO t VALUES (1, 42); INSERT INTO t VALUES (2, NULL); INSERT INTO t VALUES (3, '17abc');"
                    "INSERT INTO t VALUES (4, 2.75); INSERT INTO t VALUES (5, ' -8');"
                    "INSERT INTO t VALUES (6, 'Müller'); INSERT INTO t VALUES (7, 'text');"
                    "INSERT INTO t VALUES (8, 9876543210); INSERT INTO t VALUES (9, '');"));
    // Single bytes 0xE9 are not valid UTF-8. The text must still come out as "été", by way of
    // Latin-1, which is checked at index 9 below.
    QVERIFY(db.exec(QByteArray("INSERT INTO t VALUES (10, '\xe9t\xe9');").constData())); // Latin-1 bytes
    QueryResult expected;
    QVERIFY(db.query("SELECT ID, v FROM t ORDER BY ID;", expected));
    QList<int> numbers;
    QStringList texts;
    QStringList values; // the value column and the one past the last
    QVERIFY(db.queryRows("SELECT ID, v FROM t ORDER BY ID;", [&](const JorvDBRow& row) {
        numbers << row.integer(0) << row.integer(1);
        texts << row.text(1);
        // Column 2 does not exist in a result of two columns. The row must answer as
        // QStringList::value() does, with a null string, and not read past the end.
        values << row.value(1) << row.value(2);
    }));
    QCOMPARE(texts.size(), expected.rows.size());
    for (int i = 0; i < expected.rows.size(); ++i) {
        // Two numbers are stored for each row, so row i has its ID at 2i and its value at 2i + 1.
        // The value '17abc' of the third row (i = 2) is thus numbers.at(5), and reads as 17.
        QCOMPARE(numbers.at(2 * i), intFromText(expected.rows.at(i).at(0)));
        QCOMPARE(numbers.at(2 * i + 1), intFromText(expected.rows.at(i).at(1)));
        QCOMPARE(texts.at(i), expected.rows.at(i).at(1));
        for (int column : {1, 2}) {
            // Columns 1 and 2 are kept in pairs. For i = 3 they are found at 2 * 3 + 1 - 1 = 6 and
            // 2 * 3 + 2 - 1 = 7.
            const QString value = values.at(2 * i + column - 1);
            QCOMPARE(value, expected.rows.at(i).value(column));
            // QString treats a null and an empty text as equal, so the comparison above can't tell
            // them apart and this one is needed.
            QCOMPARE(value.isNull(), expected.rows.at(i).value(column).isNull());
        }
    }
    QCOMPARE(texts.at(5), QStringLiteral("Müller"));
    QCOMPARE(texts.at(9), QStringLiteral("été"));
    QCOMPARE(numbers.at(5), 17);
    // The second row holds NULL. Its text is empty but not a null string.
    QVERIFY(!texts.at(1).isNull());
}

void TestJorvDB::rowsRefusedAndFailing()
{
    KindDB db;
    int rows = 0;
    const auto count = [&rows](const JorvDBRow&) { ++rows; };
    // With no file open the callback must not run. The counter is shared by all calls of this
    // test, so a stray call shows up in the later comparisons.
    QVERIFY(!db.queryRows("SELECT 1;", count));
    QCOMPARE(db.lastError, JorvDB::errorText(1));
    QVERIFY(db.open(tempFilePath("rowsfail.ldb"), false));
    QVERIFY(!db.queryRows("SELECT x FROM missing;", count));
    QVERIFY(db.lastError.contains(QStringLiteral("missing")));
    // The first row reaches the callback before abs() overflows on the second. A callback must
    // therefore be able to live with a part of the rows when queryRows() returns false.
    QVERIFY(!db.queryRows("SELECT abs(x) FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775808);", count));
    QCOMPARE(rows, 1);
    QVERIFY(db.lastError.contains(QStringLiteral("overflow")));
    QVERIFY(db.queryRows("", count));
    // The lock is a plain public member, so the test sets it directly and needs no password. The
    // counter staying at 1 shows that a refused read hands out no row.
    db.readLocked = true;
    QVERIFY(!db.queryRows("SELECT 1;", count));
    QCOMPARE(db.lastError, JorvDB::errorText(3));
    QCOMPARE(rows, 1);
}

void TestJorvDB::countAndColumns()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("count.ldb"), false));
    QVERIFY(db.exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, name VARCHAR(40), n INT);"
                    "INSERT INTO t VALUES (1, 'a', NULL); INSERT INTO t VALUES (2, 'b', 5);"));
    QCOMPARE(db.count("t"), 2);
    QCOMPARE(db.count("t", "WHERE n = 5"), 1);
    QCOMPARE(db.count("missing"), 0);
    QueryResult r;
    // Gives names and declared types without reading data: the table has two rows, yet r.rows
    // stays empty.
    QVERIFY(db.columns("t", r));
    QCOMPARE(r.columnNames, (QStringList{QStringLiteral("ID"), QStringLiteral("name"), QStringLiteral("n")}));
    QCOMPARE(r.columnTypes, (QStringList{QStringLiteral("INTEGER"), QStringLiteral("VARCHAR(40)"), QStringLiteral("INT")}));
    QVERIFY(r.rows.isEmpty());
    QVERIFY(db.query("SELECT n, COUNT(*) FROM t WHERE ID = 1;", r));
    // COUNT(*) is an expression, and SQLite knows a declared type just for columns of a table, so
    // the type is empty.
    QCOMPARE(r.columnTypes.at(1), QString());
    QCOMPARE(r.rows.first().first(), QString()); // NULL reads as an empty text
    QVERIFY(db.vacuum());
}

void TestJorvDB::versionText()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("version.ldb"), false));
    QVERIFY(db.setVersion("4.3.5"));
    QCOMPARE(db.version(), QStringLiteral("4.3.5"));
    // Both kinds of quotes in one value: a text pasted into the statement without escaping would
    // end early or be read as a column name.
    QVERIFY(db.setVersion("it's \"mine\""));
    QCOMPARE(db.version(), QStringLiteral("it's \"mine\""));
    const QByteArray longText(200, 'v');
    QVERIFY(db.setVersion(longText.constData()));
    // SQLite does not enforce the length in VARCHAR(128), so the cut from 200 to 128 characters is
    // made by the class.
    QCOMPARE(db.version().size(), 128);

    // Stored as far as the NUL and reported as success, a cut version would
    // pass unnoticed: refused, the old text stays.
    QVERIFY(db.setVersion(QByteArray("4.3.5")));
    // The length has to be given, since a QByteArray made from a bare literal ends at the NUL. The
    // 6 bytes are '4', '.', '3', NUL, '.', '6'.
    QVERIFY(!db.setVersion(QByteArray("4.3\0.6", 6)));
    QCOMPARE(db.lastError, JorvDB::embeddedNulText());
    QCOMPARE(db.version(), QStringLiteral("4.3.5"));
}

void TestJorvDB::rebuiltDescriptorStatements()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("rebuilt.ldb"), false));
    QVERIFY(db.exec("DROP TABLE Descriptor;"));
    // The table was dropped behind the object's back, as it were. Reading the Descriptor again
    // lets the object notice, so that setVersion() builds a new one first.
    db.readDescriptor();
    // Recording starts after the DROP above, so the list below holds the statements of
    // setVersion() alone.
    SqlTrace trace(&db);
    // The rebuilt Descriptor has the magic -1 and not the 4711 of this class. The version comes
    // last, in a separate UPDATE, with its single quote doubled.
    QVERIFY(db.setVersion("it's \"4\""));
    // Values are string literals: a double-quoted value naming a column
    // would be read as that column.
    QCOMPARE(trace.recordStatements(),
             (QStringList{QStringLiteral("DROP TABLE IF EXISTS Descriptor;"),
                          QStringLiteral("CREATE TABLE Descriptor (  magic INTEGER, version VARCHAR(128),  rdPasswd "
                                         "VARCHAR(16), wrPasswd VARCHAR(16) );"),
                          QStringLiteral("INSERT INTO Descriptor VALUES (  -1 , '', '' , '' );"),
                          QStringLiteral("UPDATE Descriptor SET version = 'it''s \"4\"';")}));
    QCOMPARE(db.version(), QStringLiteral("it's \"4\""));
}

void TestJorvDB::valuesReadAsSqliteWritesThem()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("values.ldb"), false));
    QVERIFY(db.exec("CREATE TABLE v ( a INTEGER, b VARCHAR(8), c REAL, d );"));
    // The values probe the column types. '007' keeps its zeros in a text column, 3 becomes a
    // fraction in the REAL column, '12abc' stays text in an INTEGER column, and both ends of the
    // 64-bit range occur.
    QVERIFY(db.exec("INSERT INTO v VALUES (0, '007', 1.5, NULL);"
                    "INSERT INTO v VALUES (999, 'x', -0.25, 1000);"
                    "INSERT INTO v VALUES (-1, '', 1e300, 9223372036854775807);"
                    "INSERT INTO v VALUES (-9223372036854775808, 'Grüße', 3, x'414200');"
                    "INSERT INTO v VALUES ('12abc', '12', '4.0', 2147483648);"));
    QueryResult result;
    QVERIFY(db.query("SELECT * FROM v;", result));
    QCOMPARE(result.columnNames, (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(result.columnTypes, (QStringList{"INTEGER", "VARCHAR(8)", "REAL", ""}));

    // The same rows as SQLite's own texts of them.
    QList<QStringList> expected;
    sqlite3* raw = nullptr;
    // The expected texts come from a second connection and sqlite3_column_text(), so they do not
    // depend on the conversions under test. The rows were committed by exec(), so this connection
    // sees them.
    QCOMPARE(sqlite3_open(db.fileName.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(raw, "SELECT * FROM v;", -1, &stmt, nullptr), SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_data_count(stmt); ++i) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            // SQLite gives a null pointer for NULL. It becomes an empty text, which is also what
            // query() puts in its rows.
            row << (text ? QString::fromUtf8(text) : QString(QLatin1String("")));
        }
        expected << row;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    // The loop ends on an error just as it does after the last row, so the number of rows shows
    // that it got through.
    QCOMPARE(expected.size(), 5);
    QCOMPARE(result.rows, expected);
    QCOMPARE(result.rows.at(3).at(3), QStringLiteral("AB")); // a blob's text ends at its NUL
}

namespace {

// The kernel's own thread number, as it names the directories under /proc/self/task. The id that
// Qt gives for a thread is another one and would not be found there.
qint64 threadId()
{
    return qint64(::syscall(SYS_gettid));
}

// The thread of this process sleeps in a wait, as the kernel tells: it ran
// up to a lock or a condition and waits there.
bool threadWaits(qint64 thread)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(thread));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // The line reads: number, name in brackets, state. The name may hold blanks and brackets
    // itself, so the last ')' is searched. In "12 (a) b) S 1" it stands before " S", and the state
    // is two places further on.
    const QByteArray line = stat.readAll();
    const int end = line.lastIndexOf(')');
    // The size is checked before the access, for a line that ends early. 'S' is the kernel's
    // letter for an interruptible sleep; a thread that still runs shows 'R'.
    return end > 0 && line.size() > end + 2 && line.at(end + 2) == 'S';
}

} // namespace

void TestJorvDB::batchHoldsTheLockAcrossItsQueries()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("batch.ldb"), false));
    QVERIFY(db.exec("CREATE TABLE t ( n INTEGER ); INSERT INTO t VALUES (1); INSERT INTO t VALUES (2);"));
    std::atomic<bool> otherDone{false};
    // Declared outside the block, because the thread outlives the batch and is waited for
    // afterwards.
    QThread* other = nullptr;
    {
        JorvDB::QueryBatch batch(&db);
        QueryResult first;
        QVERIFY(batch.query(QStringLiteral("SELECT n FROM t WHERE n = 1;"), first));
        // Another thread's query waits for the whole batch: it is not done
        // once it has begun to wait.
        std::atomic<qint64> otherThread{0};
        other = QThread::create([&db, &otherDone, &otherThread] {
            // Stored before the query, so the number is there by the time the thread comes to
            // wait. As long as it is 0 the thread has not got this far and its state is not asked
            // for.
            otherThread = threadId();
            QueryResult r;
            db.query("SELECT COUNT(*) FROM t;", r);
            otherDone = true;
        });
        other->start();
        // Waits for either outcome and not for a fixed time. If the batch did not keep the other
        // thread out, otherDone would become true and the next line would fail at once, without
        // using up the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(otherDone || (otherThread > 0 && threadWaits(otherThread)), 60000);
        QVERIFY(!otherDone);
        QueryResult second;
        QVERIFY(batch.query(QStringLiteral("SELECT n FROM t WHERE n = 2;"), second));
        QCOMPARE(first.rows, (QList<QStringList>{{"1"}}));
        QCOMPARE(second.rows, (QList<QStringList>{{"2"}}));
    }
    // The end of the block destroyed the batch and gave up the lock. Inside the block this wait
    // would run out of time, as the other thread could not go on.
    QVERIFY(other->wait(5000));
    QVERIFY(otherDone);
    delete other;
}

// A kept query binds its values anew each time, follows a change of its
// table, holds no lock of the file between its runs and ends with the file.
void TestJorvDB::keptQueries()
{
    const QString path = tempFilePath("kept.ldb");
    KindDB db;
    QVERIFY(db.open(path, false));
    QVERIFY(db.exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, g INTEGER, v);"
                    "INSERT INTO t VALUES (1, 1, 'a'); INSERT INTO t VALUES (2, 2, 'b'); INSERT INTO t VALUES (3, 1, 'c');"));
    const char* sql = "SELECT * FROM t WHERE g = ?1 ORDER BY ID;";
    // Opens a batch for each run and so gives up the lock in between. The marker "failed" keeps an
    // error apart from a run that finds nothing, which returns an empty list.
    const auto run = [&db, sql](qint64 group) {
        QStringList rows;
        JorvDB::QueryBatch batch(&db);
        const bool ok = batch.queryKept(sql, {group}, [&rows](const JorvDBRow& row) {
            QStringList columns;
            for (int c = 0; c < row.count(); ++c)
                columns << row.text(c);
            rows << columns.join(QLatin1Char('|'));
        });
        return ok ? rows : QStringList{QStringLiteral("failed")};
    };
    QCOMPARE(run(1), (QStringList{"1|1|a", "3|1|c"}));
    QCOMPARE(run(2), QStringList{"2|2|b"});
    QCOMPARE(run(7), QStringList());

    // The statement was prepared when SELECT * meant three columns. After the change it must give
    // four, so the row grows from "2|2|b" to "2|2|b|x".
    QVERIFY(db.exec("ALTER TABLE t ADD COLUMN w; UPDATE t SET w = 'x' WHERE ID = 2;"));
    QCOMPARE(run(2), QStringList{"2|2|b|x"});
    // Another connection writes and cleans the file between two runs.
    rawExec(path, "INSERT INTO t VALUES (4, 2, 'd', NULL); VACUUM;");
    // VACUUM can't run while another connection is in the middle of a read, so its success shows
    // that the kept statement left no lock behind. The last row ends in '|' because its fourth
    // column is NULL.
    QCOMPARE(run(2), (QStringList{"2|2|b|x", "4|2|d|"}));

    db.close();
    QCOMPARE(run(2), QStringList{"failed"});
    QCOMPARE(db.lastError, JorvDB::errorText(1));
    // The new file has a table t of two columns. Getting "9|2" from the same SQL text shows that
    // the statement kept for the first file is not used for the second.
    QVERIFY(db.open(tempFilePath("kept2.ldb"), false));
    QVERIFY(db.exec("CREATE TABLE t (ID INTEGER PRIMARY KEY, g INTEGER); INSERT INTO t VALUES (9, 2);"));
    QCOMPARE(run(2), QStringList{"9|2"});
}

void TestJorvDB::keptQueryRefusedAndFailing()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("keptfail.ldb"), false));
    JorvDB::QueryBatch batch(&db);
    int rows = 0;
    const auto count = [&rows](const JorvDBRow&) { ++rows; };
    QVERIFY(!batch.queryKept("SELECT x FROM missing WHERE y = ?1;", {1}, count));
    QVERIFY(db.lastError.contains(QStringLiteral("missing")));
    // The bound 5 passes through abs() as the first row, then the second row overflows. The
    // counter moves to 1, as the failed statement before gave no row.
    QVERIFY(!batch.queryKept("SELECT abs(x) FROM (SELECT ?1 AS x UNION ALL SELECT -9223372036854775808);", {5},
                             count));
    QCOMPARE(rows, 1);
    QVERIFY(db.lastError.contains(QStringLiteral("overflow")));
    // Set while the batch is already open, so the lock has to be checked for each query and not
    // just when the batch begins.
    db.readLocked = true;
    QVERIFY(!batch.queryKept("SELECT ?1;", {1}, count));
    QCOMPARE(db.lastError, JorvDB::errorText(3));
    QCOMPARE(rows, 1);
}

void TestJorvDB::savepointsHoldAnnouncements_data()
{
    QTest::addColumn<bool>("innerFails");
    QTest::addColumn<bool>("outerFails");
    QTest::addColumn<QStringList>("made");   // after the outer savepoint
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("all committed") << false << false << QStringList({"a", "b", "c"})
                                   << QStringList({"a", "b", "c"});
    QTest::newRow("inner part rolled back") << true << false << QStringList({"a", "c"}) << QStringList({"a", "c"});
    // The inner savepoint succeeds in this row, but that is not final: when the outer one fails,
    // "b" goes with "a" and "c", and so do their announcements.
    QTest::newRow("all rolled back") << false << true << QStringList() << QStringList();
}

void TestJorvDB::savepointsHoldAnnouncements()
{
    QFETCH(bool, innerFails);
    QFETCH(bool, outerFails);
    QFETCH(QStringList, made);
    QFETCH(QStringList, rows);

    KindDB db;
    QVERIFY(db.open(tempFilePath("held.ldb"), false));
    QVERIFY(db.exec("CREATE TABLE t (a TEXT);"));
    QStringList announced;
    // Announces the value whether or not the insert worked. What becomes of the announcement is
    // thus decided by the savepoint around it alone.
    const auto write = [&](const char* value) {
        const bool ok = db.exec(QStringLiteral("INSERT INTO t VALUES ('%1');").arg(QLatin1String(value)));
        db.announce([&announced, value] { announced << QLatin1String(value); });
        return ok;
    };

    // Outside a savepoint an announcement is made at once.
    db.announce([&announced] { announced << QStringLiteral("now"); });
    QCOMPARE(announced, QStringList{"now"});
    announced.clear();
    QVERIFY(!db.inTransaction());

    bool openInside = false;
    const bool ok = db.inSavepoint("outer", [&] {
        openInside = db.inTransaction();
        write("a");
        // When this part fails, "b" is undone and the outer savepoint goes on: the "c" after it is
        // still stored.
        const bool inner = db.inSavepoint("inner", [&] { return write("b") && !innerFails; });
        write("c");
        // Also checks that nothing was announced yet and that the inner result is as planned. With
        // innerFails true, inner is false and the two differ, as they should. In the rows without
        // an outer failure, a broken check makes the savepoint fail and shows up in the comparison
        // of ok.
        return announced.isEmpty() && inner != innerFails && !outerFails;
    });

    QCOMPARE(ok, !outerFails);
    QVERIFY(openInside);
    QVERIFY(!db.inTransaction());
    QCOMPARE(announced, made);
    QStringList stored;
    QVERIFY(readStoredRows(db, stored));
    QCOMPARE(stored, rows);
}

void TestJorvDB::announcementMayWriteAgain()
{
    KindDB db;
    QVERIFY(db.open(tempFilePath("again.ldb"), false));
    QVERIFY(db.exec("CREATE TABLE t (a TEXT);"));
    QStringList announced;
    QVERIFY(db.inSavepoint("first", [&] {
        // Runs after "first" has been released, so a receiver finds no transaction open and may
        // begin its own. If it ran earlier, its writes would hang on the fate of the outer
        // savepoint.
        db.announce([&] {
            // A receiver writes in a savepoint of its own: its announcement
            // comes once that one is released.
            QVERIFY(!db.inTransaction());
            QVERIFY(db.inSavepoint("second", [&] {
                db.announce([&announced] { announced << QStringLiteral("second"); });
                return db.exec("INSERT INTO t VALUES ('y');");
            }));
            announced << QStringLiteral("first");
        });
        return db.exec("INSERT INTO t VALUES ('x');");
    }));
    // The announcement of "second" is made as that savepoint is released, which is before the
    // receiver of the first gets to its own last line. Hence the order.
    QCOMPARE(announced, QStringList({"second", "first"}));
    QCOMPARE(db.count("t"), 2);
}

void TestJorvDB::writeTransaction_data()
{
    QTest::addColumn<QString>("end");          // commit, rollback
    QTest::addColumn<int>("lock");             // held by another connection meanwhile; -1 none
    QTest::addColumn<bool>("begun");
    QTest::addColumn<bool>("committed");
    QTest::addColumn<QStringList>("rows");     // stored and announced

    // "b" is in none of the lists, since its savepoint fails in each row that gets as far as
    // writing.
    const QStringList all{"a", "c"};
    QTest::newRow("committed") << "commit" << -1 << true << true << all;
    QTest::newRow("rolled back") << "rollback" << -1 << true << false << QStringList();
    // Another program reads the file when the import commits.
    QTest::newRow("commit refused") << "commit" << int(LockHolder::Shared) << true << false << QStringList();
    // Another program writes: the lock is not had at all.
    QTest::newRow("lock refused") << "commit" << int(LockHolder::Reserved) << false << false << QStringList();
}

// A write transaction over several savepoints: a savepoint that fails
// leaves its part out, the announcements come with the commit, and a
// rollback or a refused commit leaves nothing stored, nothing announced and
// the connection in autocommit mode, ready for the next write.
void TestJorvDB::writeTransaction()
{
    QFETCH(QString, end);
    QFETCH(int, lock);
    QFETCH(bool, begun);
    QFETCH(bool, committed);
    QFETCH(QStringList, rows);

    KindDB db;
    const QString path = tempFilePath("write.ldb");
    QVERIFY(db.open(path, false));
    QVERIFY(db.exec("CREATE TABLE t (a TEXT);"));
    QStringList announced;
    const auto record = [&](const char* value, bool fails) {
        return db.inSavepoint("record", [&] {
            const bool ok = db.exec(QStringLiteral("INSERT INTO t VALUES ('%1');").arg(QLatin1String(value)));
            db.announce([&announced, value] { announced << QLatin1String(value); });
            return ok && !fails;
        });
    };

    std::unique_ptr<LockHolder> other;
    // A reserved lock must be held before beginWrite(), as SQLite grants one at a time. The shared
    // lock is taken further down, just before the commit: it can stand beside a reserved lock, but
    // not beside the exclusive one that the commit needs.
    if (lock == LockHolder::Reserved)
        other.reset(new LockHolder(path, LockHolder::Reserved));
    QCOMPARE(db.beginWrite(), begun);
    QCOMPARE(db.inWrite(), begun);
    if (begun) {
        // The refused second call must not end the transaction that is running, which the next
        // line checks.
        QVERIFY(!db.beginWrite());   // not twice
        QVERIFY(db.inWrite());
        QVERIFY(record("a", false));
        QVERIFY(!record("b", true));
        QVERIFY(record("c", false));
        QVERIFY(db.inTransaction());
        QVERIFY(announced.isEmpty());
        if (lock == LockHolder::Shared)
            other.reset(new LockHolder(path, LockHolder::Shared));
        if (end == QLatin1String("commit"))
            QCOMPARE(db.commitWrite(), committed);
        else
            db.rollbackWrite();
    } else {
        // In the program's words, never SQLite's "database is locked".
        QCOMPARE(db.lastError, JorvDB::heldText());
        // Without a transaction begun there is nothing to commit, and the call must say so.
        QVERIFY(!db.commitWrite());
    }
    // Makes sure that the other connection really had its lock. Otherwise a refusal would have had
    // some other cause and the row would prove nothing.
    if (other)
        QVERIFY(other->took());
    // Lets go of the lock before the checks below, which read the table and write to it again.
    other.reset();

    QVERIFY(!db.inWrite());
    QVERIFY(!db.inTransaction());
    QCOMPARE(announced, rows);
    QStringList stored;
    QVERIFY(readStoredRows(db, stored));
    QCOMPARE(stored, rows);
    // The next write is stored at once.
    QVERIFY(record("d", false));
    // Three rows after a commit ("a", "c", "d"), and one after a rollback or a refusal.
    QCOMPARE(db.count("t"), rows.size() + 1);
}

void TestJorvDB::schemaChangedElsewhere_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("change");   // what another connection makes
    QTest::addColumn<QString>("outcome");     // of the operation after the change
    QTest::addColumn<QStringList>("stored");

    const QStringList before{"a", "b"};
    // Both lists read the same in the order of insertion and sorted by value, so they hold whether
    // SQLite reads the table or goes through the new index on a.
    const QStringList written{"a", "b", "w", "w"};   // before the change and after
    const struct
    {
        const char* operation;
        const char* outcome;
        QStringList stored;
    } operations[] = {
        {"query", "a,b", before},
        {"rows one by one", "a,b", before},
        {"batch", "a,b", before},
        {"kept query", "a,b", before},
        {"tables", "t", before},
        {"count", "2", before},
        {"exec", "stored", written},
        {"store statement", "stored", written},
        {"savepoint", "stored", written},
        {"write transaction", "stored", written},
    };
    const struct
    {
        const char* name;
        QByteArray sql;
    } changes[] = {
        {"an index", "CREATE INDEX t_a ON t (a);"},
        {"a table", "CREATE TABLE other (x INTEGER);"},
    };
    // Pairs each operation with each change, 10 times 2 and so 20 rows. The outcome does not
    // depend on the change: "tables" looks for t alone, so the extra table does not alter it.
    for (const auto& operation : operations) {
        for (const auto& change : changes) {
            QTest::addRow("%s after %s made elsewhere", operation.operation, change.name)
                << QString::fromLatin1(operation.operation) << change.sql << QString::fromLatin1(operation.outcome)
                << operation.stored;
        }
    }
}

// Another connection makes a table or an index after this one read the
// file's schema (and prepared what it keeps prepared): the next read or
// write runs as if nothing had changed.
void TestJorvDB::schemaChangedElsewhere()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, change);
    QFETCH(QString, outcome);
    QFETCH(QStringList, stored);

    const QString path = tempFilePath("schema.ldb");
    KindDB db;
    QVERIFY(db.open(path, false));
    QVERIFY(db.exec("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('a'); INSERT INTO t VALUES ('b');"));
    // The first run is not just a check: it makes the connection read the schema and prepare its
    // statements, so that there is something for the change to outdate.
    QCOMPARE(operate(db, operation), outcome);

    // The change needs the file for itself for a moment. Its success shows that the operation
    // before left no lock behind.
    rawExec(path, change.constData());
    QCOMPARE(operate(db, operation), outcome);

    QStringList rows;
    QVERIFY(readStoredRows(db, rows));
    QCOMPARE(rows, stored);
    QVERIFY(!db.inTransaction());
}

void TestJorvDB::readTellsRefusedFromEmpty_data()
{
    QTest::addColumn<QString>("hold");     // "", "exclusive", "read": another program's
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("state");        // FileRead::State
    QTest::addColumn<QString>("reason");   // "held": heldText(); else a part of it
    QTest::addColumn<QString>("rows");     // what the steps read

    // Copied into plain integers to fit the int column, as the type of each value must match its
    // column.
    const int read = FileRead::Read, held = FileRead::Held, failed = FileRead::Failed;
    // Another reader does not stand in the way of a read, so the outcomes are the same with and
    // without it. The suffix keeps the names of the rows apart.
    for (const char* hold : {"", "read"}) {
        const QByteArray name = *hold ? QByteArray(", another program reading") : QByteArray();
        QTest::newRow("rows" + name) << hold << "rows" << read << "" << "a,b";
        QTest::newRow("none found" + name) << hold << "none found" << read << "" << "";
    }
    // All three kinds of steps must end as Held, even the count, whose step reports success. The
    // last column is not compared for this state.
    for (const char* steps : {"rows", "none found", "count, its failure not told"}) {
        QTest::newRow(QByteArray("exclusive, ") + steps) << "exclusive" << steps << held << "held" << "";
    }
    QTest::newRow("a failing statement, its failure not told") << "" << "missing table counted" << failed
                                                               << "no such table" << "0";
    // The rows were read and still the state is Failed: what the step itself returns counts too.
    QTest::newRow("a step says it failed") << "" << "step fails" << failed << "no such record" << "a,b";
    QTest::newRow("read-locked") << "" << "read-locked" << failed << JorvDB::errorText(3) << "";
    QTest::newRow("no file open") << "" << "no file" << failed << JorvDB::errorText(1) << "";
}

// One way to read the file tells a read another program's lock refused
// (whatever the steps made of it: a count that fails reads as 0) from one
// that found nothing, and from one that failed otherwise; the file is read
// as one state, and once the other program is done it is free again and
// reads.
void TestJorvDB::readTellsRefusedFromEmpty()
{
    QFETCH(QString, hold);
    QFETCH(QString, steps);
    QFETCH(int, state);
    QFETCH(QString, reason);
    QFETCH(QString, rows);

    const QString path = tempFilePath("reads.ldb");
    KindDB db;
    if (steps != QLatin1String("no file")) {
        QVERIFY(db.open(path, false));
        QVERIFY(db.exec("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('a'); INSERT INTO t VALUES ('b');"));
    }
    QSignalSpy free(&db, &JorvDB::freeAgain);
    const auto other = otherProgram(path, hold);
    // The result may be null when no other program is wanted. Where there is one, it must have its
    // lock, or the read would not be tested against anything.
    QVERIFY(!other || other->took());
    // Set after the table has been filled, so that the preparation itself is not hindered.
    if (steps == QLatin1String("read-locked"))
        db.readLocked = true;

    QStringList found;
    const auto readRows = [&](const char* sql) {
        QueryResult result;
        const bool ok = db.query(sql, result);
        for (const QStringList& row : qAsConst(result.rows))
            found << row.first();
        return ok;
    };
    const FileRead outcome = db.read([&] {
        if (steps == QLatin1String("none found"))
            return readRows("SELECT a FROM t WHERE a = 'z';");
        if (steps == QLatin1String("count, its failure not told")) {
            // A failing count reads as 0 and the step reports success, so the return value hides
            // the failure. The read has to find out about it by other means than the result of the
            // step.
            found << QString::number(db.count("t"));
            return true;
        }
        if (steps == QLatin1String("missing table counted")) {
            found << QString::number(db.count("missing"));
            return true;
        }
        const bool ok = readRows("SELECT a FROM t ORDER BY a;");
        if (steps != QLatin1String("step fails"))
            return ok;
        // A step that fails for a reason of its own leaves the text here, and it comes back as the
        // reason of the whole read.
        db.lastError = QStringLiteral("no such record");
        return false;
    });
    QCOMPARE(int(outcome.state), state);
    QCOMPARE(outcome.read(), state == FileRead::Read);
    QCOMPARE(outcome.held(), state == FileRead::Held);
    if (reason == QLatin1String("held"))
        QCOMPARE(outcome.reason, JorvDB::heldText());
    else if (reason.isEmpty())
        QCOMPARE(outcome.reason, QString());
    else
        QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
    // When the file was held, whatever the steps left in found is no content of the file, so it is
    // not compared.
    if (state != FileRead::Held)
        QCOMPARE(found.join(QLatin1Char(',')), rows);
    QVERIFY(!db.inTransaction());

    if (state == FileRead::Held) {
        // Free again once the other program is done, and read.
        other->release();
        // The signal arrives some time after the release, so the event loop has to run while
        // waiting. A count that goes past 1 does not pass either: the news is to come once.
        QTRY_COMPARE(free.count(), 1);
        // Rows are added to this list and not put in place of it, so leftovers of the refused read
        // must go first.
        found.clear();
        QVERIFY(db.read([&] { return readRows("SELECT a FROM t ORDER BY a;"); }).read());
        QCOMPARE(found.join(QLatin1Char(',')), QStringLiteral("a,b"));
    }
}

// The class with Q_OBJECT stands in a .cpp file, so the code that moc makes for it is included at
// the very end, where the class is already known.
JORV_TEST_MAIN(TestJorvDB)

} // namespace tst_jorvdb
#include "tst_jorvdb.moc"
