/*
 * Checks the entries database MeldeListeDB on a real file: the SQL it sends, the rows it leaves,
 * the signals it emits and the text in lastError. init() opens a database for a test and cleanup()
 * deletes it, and the expected numbers rely on row IDs starting at 1. A typical test builds a
 * record, connects receivers to the hooks, spies on the signals, stores, and then reads the row
 * back. Entries come in two forms, the plain Starter_t and the object ACCompetitorData, which
 * share the starter table and its signals but ask separate hooks. Where a spy, trace or hook is
 * set up matters, because it sees just what happens after that point.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "entriesfixture.h"
#include "model/acteam.h"
#include "model/meldelistedb.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_meldelistedb {

// Records what reaches the hook-free write slot, as a derived database
// would override it.
class EntriesFile : public MeldeListeDB
{
public:
    // Forwards to the base class, so the row is still written. Counting here shows whether
    // updateStarter() for an object reached the virtual function or wrote some other way.
    bool updateACCompetitor(ACCompetitorData& competitor) override
    {
        // Counted before the base call, so a write that fails is counted too.
        ++slotWrites;
        return MeldeListeDB::updateACCompetitor(competitor);
    }
    // Starts at 0 for each test function and data row, because init() makes a new object.
    int slotWrites = 0;
};

namespace {

// deleteStarter() and deleteTeam() leave this text bare in lastError, while the update functions
// put their own name in front. The prefixes differ in spacing, "updateStarter (): " against
// "updateTeam(): ", and the tests compare them letter for letter.
const QString invalidIndex = QStringLiteral("Der angegebene Index ist ungültig (<=0).");

// Builds an unsaved entry object. Athletes fill the positions from 0 upwards, so {3} sets just the
// first one. Their number is not checked against the discipline, which lets a test store two
// riders in discipline 4.
ACCompetitorData objectEntry(int club, const QString& name, const QList<int>& athletes, int discipline)
{
    ACCompetitorData e;
    e.Verein = club;
    e.setName(name);
    for (int i = 0; i < athletes.size(); ++i)
        e.setAthlete(i, athletes.at(i));
    e.setDisci(discipline, false);
    e.setGender(1);
    e.setAgeClass(3);
    return e;
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. init() and cleanup() run around
// them instead, and a slot ending in _data fills the table for the slot named without that ending.
class TestMeldeListeDB : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signalsInOrder();
    void newFile();
    void addressFileRefused();
    void createTables();
    void starterStatement();
    void insertPlainReadsBack();
    void insertRefusedByHook_data();
    void insertRefusedByHook();
    void hookChangesWhatIsStored_data();
    void hookChangesWhatIsStored();
    void insertReadBackFailure();
    void insertKeepsRowsAReceiverNames();
    void updatePlain();
    void updateObject();
    void plainStoreWithTeamIsOneTransaction();
    void deleteAndRename();
    void deleteVerein();
    void deleteSportler_data();
    void deleteSportler();
    void joinSportler_data();
    void joinSportler();
    void teams();
    void assignCompetitorsToTeam();
    void savedEntryReadsBackItsOwnTeamOnly_data();
    void savedEntryReadsBackItsOwnTeamOnly();
    void assignTakesOnlyTheTeamsAthletes_data();
    void assignTakesOnlyTheTeamsAthletes();
    void receiversMayReadTheDatabase();
    void storedDatesRoundTrip_data();
    void storedDatesRoundTrip();

private:
    // Declared outside the private slots, so Qt Test does not take it for a test.
    int addPerson(const QString& first, const QString& last, int club);

    // Owned by the fixture. Receivers connected in a test use the fixture as context, and the
    // fixture outlives the test, so it is the deletion of this object in cleanup() that ends their
    // connections.
    EntriesFile* db = nullptr;
    // Lives from before the database is opened until after it is deleted, so a prompt raised while
    // opening or closing falls within its lifetime.
    PromptRecorder* prompts = nullptr;
};

// A failed check in init() makes Qt Test skip the test function, so the tests use db without
// checking that it opened.
void TestMeldeListeDB::init()
{
    prompts = new PromptRecorder;
    db = new EntriesFile;
    QVERIFY(db->open(tempFilePath(QStringLiteral("entries.ldb")), false));
}

// Runs in the reverse order of init(): the database goes first, while the recorder is still there.
void TestMeldeListeDB::cleanup()
{
    delete db;
    db = nullptr;
    delete prompts;
    prompts = nullptr;
}

// Returns the new person's ID, or whatever insertSportler() returns when it fails. The Athlete
// itself is dropped, so callers that need more must read it back.
int TestMeldeListeDB::addPerson(const QString& first, const QString& last, int club)
{
    Athlete a = newPerson(first, last, club);
    return db->insertSportler(a);
}

// Pins the names, signatures and order of what moc knows of the class. Adding, renaming or moving
// a signal breaks the comparison. updateACCompetitor() is not in the list, as it is a plain
// virtual function and not a Qt slot.
void TestMeldeListeDB::signalsInOrder()
{
    const QMetaObject& meta = MeldeListeDB::staticMetaObject;
    QCOMPARE(meta.className(), "MeldeListeDB");
    QCOMPARE(meta.superClass(), &AddressDB::staticMetaObject);
    QStringList own;
    // Starting at methodOffset() leaves out the methods inherited from AddressDB and QObject.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        own.append(QString::fromLatin1(meta.method(i).methodSignature()));
    QCOMPARE(own, (QStringList{QStringLiteral("starterHook(Starter_t&,bool&)"),
                               QStringLiteral("competitorHook(ACCompetitorData&,bool&)"),
                               QStringLiteral("signalStarterChanged(int)"), QStringLiteral("signalStarterRemoved(int)"),
                               QStringLiteral("signalTeamChanged(int)"), QStringLiteral("signalTeamRemoved(int)")}));
    // EntriesFile has no Q_OBJECT, so these questions are answered by the meta object of
    // MeldeListeDB. The bare names also require that the classes stay outside a namespace.
    QVERIFY(db->inherits("MeldeListeDB"));
    QVERIFY(db->inherits("AddressDB"));
    QVERIFY(db->qt_metacast("MeldeListeDB"));
}

// A new file is set up once. The inner block closes it before it is opened again, so the second
// open works from what is on disk.
void TestMeldeListeDB::newFile()
{
    const QString path = tempFilePath(QStringLiteral("new.ldb"));
    {
        MeldeListeDB fresh;
        DebugLog log;
        QVERIFY(fresh.open(path, false));
        // One open is expected to log the message twice, and opening the finished file below not
        // at all.
        QCOMPARE(log.count(QStringLiteral("this is a new Database, setting up for usage ...")), 2);
        QCOMPARE(fresh.magic(), int(MELDELISTE_DB_MAGIC));
        // The comparison covers the order as well as the names, so creating the tables in another
        // order fails here.
        QCOMPARE(fresh.tables(),
                 (QStringList{QStringLiteral("Descriptor"), QStringLiteral("vereine"), QStringLiteral("sportler"),
                              QStringLiteral("namen"), QStringLiteral("wettkampf"), QStringLiteral("starter"),
                              QStringLiteral("Teams")}));
        QVERIFY(!fresh.readLocked);
        QVERIFY(!fresh.writeLocked);
    }
    // Opened again, the file is only checked.
    MeldeListeDB again;
    DebugLog log;
    QVERIFY(again.open(path, false));
    QCOMPARE(log.count(QStringLiteral("this is a new Database, setting up for usage ...")), 0);
    // Seven is the length of the table list above, so opening again added none.
    QCOMPARE(again.tables().size(), 7);
    // Neither open asked the user anything.
    QVERIFY(prompts->prompts.isEmpty());
}

// A file of the base class has a different magic number and must be refused without being
// converted. The test checks both sides: the state of the refusing object and the file left
// behind.
void TestMeldeListeDB::addressFileRefused()
{
    const QString path = tempFilePath(QStringLiteral("address.ldb"));
    {
        AddressDB address;
        QVERIFY(address.open(path, false));
        QCOMPARE(address.magic(), int(ADDRESS_DB_MAGIC));
    }
    MeldeListeDB entries;
    DebugLog log;
    QVERIFY(!entries.open(path, false));
    QCOMPARE(entries.lastError, QStringLiteral("Dies ist keine Datenbank vom erforderlichen Typ!"));
    // A refused open leaves both locks set, where a successful one leaves both clear (see
    // newFile()).
    QVERIFY(entries.readLocked);
    QVERIFY(entries.writeLocked);
    QVERIFY(log.has(QStringLiteral("Dies ist keine Datenbank vom erforderlichen Typ!")));

    // The base class JorvDB opens the file here, because MeldeListeDB has just refused it. The
    // magic number must be unchanged and no entry tables may have been added before the refusal.
    JorvDB check;
    QVERIFY(check.open(path, true));
    QCOMPARE(check.magic(), int(ADDRESS_DB_MAGIC));
    QVERIFY(!check.tableExists(QStringLiteral("starter")));
    QVERIFY(!check.tableExists(QStringLiteral("Teams")));
}

// createTables() returns true in three cases: on a closed database, on a write-locked one, and
// after creating what was missing. A true result therefore does not prove that the tables exist.
void TestMeldeListeDB::createTables()
{
    MeldeListeDB closed;
    QVERIFY(closed.createTables());

    QVERIFY(db->exec("DROP TABLE namen;"));
    // With the lock set the call still reports success but leaves "namen" missing. Once the lock
    // is cleared, the same call creates it.
    db->writeLocked = true;
    QVERIFY(db->createTables());
    db->writeLocked = false;
    QVERIFY(!db->tableExists(QStringLiteral("namen")));
    QVERIFY(db->createTables());
    QVERIFY(db->tableExists(QStringLiteral("namen")));

    // A file without "Teams" (older than the teams table) gets it back.
    QVERIFY(db->exec("DROP TABLE Teams; DROP TABLE namen;"));
    QVERIFY(db->createTables());
    QVERIFY(db->tableExists(QStringLiteral("namen")));
    QVERIFY(db->tableExists(QStringLiteral("Teams")));
}

// Compares the whole statement text, so column order, quoting and spacing are all fixed here. The
// function is static and needs no open file.
void TestMeldeListeDB::starterStatement()
{
    // A double quote becomes a single quote, which is then doubled inside the SQL literal, and a
    // semicolon becomes a comma. So Team "Nord"; x is written as 'Team ''Nord'', x'.
    Starter_t s = plainEntry(-2, QStringLiteral("Team \"Nord\"; x"), 4, {21, 22, 23, 24});
    s.ID = 9;
    s.Prufsumme = -5;
    s.PbDatum = 1700000000;
    // The bytes are UTF-8 for "Köln". The quote and the semicolon are converted as in the name,
    // while the two dashes stay, since they mean nothing inside a literal.
    strcpy(s.PbOrt, "K\xc3\xb6ln\";--");
    s.Bestleistung = 2210;
    s.aufgestellt = 1950;
    strcpy(s.u0, "4001a");
    strcpy(s.u1, "4\"01a"); // no code: written empty
    strcpy(s.u29, "4002ba");
    s.teamID = 5;

    // There are six athlete columns, so the four riders are followed by two zeros.
    QString expected = QStringLiteral("INSERT OR REPLACE INTO starter VALUES ( 9, -2, 'Team ''Nord'', x', 21, 22, 23, "
                                      "24, 0, 0, -5, 1700000000, 'Köln'',--', 'm', '4', '3', 2210, 1950, "
                                      "'4001a', ''");
    // The text above already holds u0 and u1. This loop adds the 27 empty columns u2 to u28, and
    // the next line adds u29, which makes 30.
    for (int i = 2; i < 29; ++i)
        expected += QStringLiteral(", ''");
    // A record that names a team yields a second statement in the same text. It copies the best
    // result, with its date and place, into the team's row.
    expected += QStringLiteral(", '4002ba',  5  ); UPDATE Teams SET BestDatum = 1700000000, BestOrt = 'Köln'',--', "
                               "Best = 2210 WHERE ID = 5;");
    QCOMPARE(MeldeListeDB::starterStatement(s).toText(), expected);

    // A new record has no ID and no team.
    s.ID = 0;
    s.teamID = 0;
    const QString plain = MeldeListeDB::starterStatement(s).toText();
    QVERIFY(plain.startsWith(QStringLiteral("INSERT OR REPLACE INTO starter VALUES ( NULL, -2, ")));
    QVERIFY(plain.endsWith(QStringLiteral(", '4002ba',  0  ); ")));

    // A name that fills its field without terminator is read within it.
    memset(s.WbName, 'A', sizeof(s.WbName));
    QVERIFY(MeldeListeDB::starterStatement(s).toText().contains(QStringLiteral(", '") + QString(64, QLatin1Char('A'))
                                                        + QStringLiteral("', 21, ")));
}

// Storing a plain record also rewrites the caller's record from the stored row. The test sets
// values that cannot survive this and expects them to be gone afterwards.
void TestMeldeListeDB::insertPlainReadsBack()
{
    ACTeamData team;
    team.discipline = 4;
    team.setName(QStringLiteral("Vierer Nord"));
    // The team must exist first, as the entry's store updates its row. Being the first in the file
    // it gets ID 1, which the expected UPDATE below names.
    QVERIFY(db->insertTeam(team) > 0);

    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);
    Starter_t s = plainEntry(12, QStringLiteral("Nord \"1\""), 4, {21, 22, 23, 24});
    s.ID = 77; // an insert always makes a new row
    s.PbDatum = 1700000000;
    strcpy(s.PbOrt, "Bonn");
    s.Bestleistung = 2210;
    s.teamID = team.ID;
    // The statement has no column for these flags, so they read back as 0. A 3 left here would
    // mean that the record was not refilled from the row.
    s.errorFlags = 3;

    // Set up after insertTeam(), so the first statement recorded is the BEGIN of the entry.
    SqlTrace trace(db);
    QCOMPARE(db->insertStarter(s), 1);
    const QStringList statements = trace.recordStatements();
    // BEGIN IMMEDIATE takes SQLite's write lock before the first change, and entry and team are
    // then written under one COMMIT. value() gives an empty string for a missing statement, so a
    // short list fails the comparison instead of reading out of bounds.
    QCOMPARE(statements.value(0), QStringLiteral("BEGIN IMMEDIATE;"));
    QVERIFY(statements.value(1).startsWith(QStringLiteral("INSERT OR REPLACE INTO starter VALUES ( NULL, 12, ")));
    QCOMPARE(statements.value(2), QStringLiteral("UPDATE Teams SET BestDatum = 1700000000, BestOrt = 'Bonn', Best = "
                                                 "2210 WHERE ID = 1;"));
    QCOMPARE(statements.value(3), QStringLiteral("COMMIT;"));
    // Two tables were written, but one signal is emitted, carrying the entry's ID.
    QCOMPARE(spyIds(changed), QList<int>{1});

    // The record is the row as read back.
    QCOMPARE(s.ID, 1);
    QCOMPARE(QString::fromUtf8(s.WbName), QStringLiteral("Nord '1'"));
    QCOMPARE(s.StartNr, 0);
    QCOMPARE(s.errorFlags, 0);
    QCOMPARE(s.teamID, team.ID);
    ACTeamData stored;
    QVERIFY(db->getTeamById(stored, team.ID));
    QCOMPARE(stored.BestDatum, secondsToDate(1700000000));
    QCOMPARE(stored.BestOrt, QStringLiteral("Bonn"));
    QCOMPARE(stored.Best, quint16(2210));
    QCOMPARE(db->countStarters(), 1);
}

// True stores a Starter_t, which asks starterHook. False stores an ACCompetitorData, which asks
// competitorHook.
void TestMeldeListeDB::insertRefusedByHook_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain record") << true;
    QTest::newRow("entry object") << false;
}

// A refusal must come before any SQL. Both hooks are connected and write to one list, so its
// single element shows that just one of them was asked.
void TestMeldeListeDB::insertRefusedByHook()
{
    QFETCH(bool, plain);
    QList<int> seenIds;
    connect(db, &MeldeListeDB::starterHook, this, [&](Starter_t& s, bool& ok) {
        seenIds.append(s.ID);
        // The answer travels back through the reference. This works because sender and receiver
        // live in the same thread, so the connection is direct and the receiver has finished when
        // the emit returns.
        ok = false;
    });
    connect(db, &MeldeListeDB::competitorHook, this, [&](ACCompetitorData& c, bool& ok) {
        seenIds.append(c.ID);
        ok = false;
    });
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);
    SqlTrace trace(db);

    int result;
    int idAfter;
    if (plain) {
        Starter_t s = plainEntry(12, QStringLiteral("Anna"), 1, {3});
        // The caller's ID of 5 is cleared before the hook is asked: the receiver sees 0, and 0 is
        // what stays in the record after the refusal.
        s.ID = 5;
        result = db->insertStarter(s);
        idAfter = s.ID;
    } else {
        ACCompetitorData e = objectEntry(12, QStringLiteral("Anna"), {3}, 1);
        e.ID = 5;
        result = db->insertStarter(e);
        idAfter = e.ID;
    }
    QCOMPARE(result, -1);
    QCOMPARE(idAfter, 0);
    QCOMPARE(seenIds, QList<int>{0});
    QCOMPARE(db->lastError, QStringLiteral("insertStarter(): refused by user"));
    // Not even a BEGIN was sent, so a refusal leaves no transaction behind.
    QVERIFY(trace.recordStatements().isEmpty());
    QVERIFY(changed.isEmpty());
    QCOMPARE(db->countStarters(), 0);
}

void TestMeldeListeDB::hookChangesWhatIsStored_data()
{
    QTest::addColumn<bool>("plain");
    QTest::addColumn<bool>("update");
    QTest::newRow("insert record") << true << false;
    QTest::newRow("update record") << true << true;
    QTest::newRow("insert object") << false << false;
    QTest::newRow("update object") << false << true;
}

// Receivers get the entry by reference and may change it before it is written. Four paths are
// covered, insert and update for both forms.
void TestMeldeListeDB::hookChangesWhatIsStored()
{
    QFETCH(bool, plain);
    QFETCH(bool, update);
    // The receivers leave the bool alone and the store goes ahead, so an unanswered question
    // counts as consent.
    connect(db, &MeldeListeDB::starterHook, this, [](Starter_t& s, bool&) { s.Diszi = 2; });
    connect(db, &MeldeListeDB::competitorHook, this, [](ACCompetitorData& c, bool&) { c.setDisci(2, true); });
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);

    int id;
    if (plain) {
        Starter_t s = plainEntry(12, QStringLiteral("Anna"), 1, {3});
        if (update) {
            // No row 4 exists. Updating makes one with that ID, so the test needs no insert first,
            // which would have asked the hook as well.
            s.ID = 4;
            QVERIFY(db->updateStarter(s));
            id = 4;
        } else {
            id = db->insertStarter(s);
        }
    } else {
        ACCompetitorData e = objectEntry(12, QStringLiteral("Anna"), {3}, 1);
        if (update) {
            e.ID = 4;
            QVERIFY(db->updateStarter(e));
            id = 4;
        } else {
            id = db->insertStarter(e);
        }
    }
    QVERIFY(id > 0);
    QCOMPARE(spyIds(changed), QList<int>{id});
    // Read from the database into a new record, so the 2 must come from the row and not from the
    // object that the hook changed. The entries were built with discipline 1.
    Starter_t stored;
    QVERIFY(db->getStarterById(stored, id));
    QCOMPARE(stored.Diszi, 2);
    // Of the four paths, the update of an object is the one that goes through
    // updateACCompetitor().
    QCOMPARE(db->slotWrites, (!plain && update) ? 1 : 0);
}

// The write is an INSERT OR REPLACE, so an ID put in by a receiver would overwrite that row. The
// insert must therefore drop the ID after the hook as well as before it; otherwise Berta would
// replace Anna and the count would stay 1.
void TestMeldeListeDB::insertKeepsRowsAReceiverNames()
{
    Starter_t first = plainEntry(12, QStringLiteral("Anna"), 1, {3});
    const int firstId = db->insertStarter(first);
    QVERIFY(firstId > 0);
    // Connected after the first insert, because the lambda captures that insert's ID by value.
    connect(db, &MeldeListeDB::starterHook, this, [firstId](Starter_t& s, bool&) { s.ID = firstId; });
    Starter_t second = plainEntry(12, QStringLiteral("Berta"), 1, {4});
    const int secondId = db->insertStarter(second);
    QVERIFY(secondId > 0);
    QVERIFY(secondId != firstId);
    QCOMPARE(db->countStarters(), 2);
    Starter_t stored;
    QVERIFY(db->getStarterById(stored, firstId));
    QCOMPARE(QString::fromUtf8(stored.WbName), QStringLiteral("Anna"));
}

// Once the row is stored, the insert counts as done. If reading it back fails, the caller still
// gets the ID and receivers still get the signal; the failure shows up in the log.
void TestMeldeListeDB::insertReadBackFailure()
{
    // Without "Teams" the entry row is written, but the read joins it.
    QVERIFY(db->exec("DROP TABLE Teams;"));
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);
    // The record names no team, so its statement has no UPDATE that would need the dropped table.
    Starter_t s = plainEntry(12, QStringLiteral("Anna"), 1, {3});
    DebugLog log;
    QCOMPARE(db->insertStarter(s), 1);
    QCOMPARE(s.ID, 1);
    QCOMPARE(spyIds(changed), QList<int>{1});
    QVERIFY(log.has(QStringLiteral("insertStarter(): reading back ID=1 failed: no such table: Teams")));
    QCOMPARE(db->countStarters(), 1);
}

// Covers updateStarter() for plain records: the ID is checked before the hook and again after it,
// and a refusal leaves row and signals untouched.
void TestMeldeListeDB::updatePlain()
{
    int hooks = 0;
    bool refuse = false;
    // The connection is kept so that it can be cut later. refuse is captured by reference, so
    // setting it further down changes the answer of the same receiver.
    const QMetaObject::Connection asking = connect(db, &MeldeListeDB::starterHook, this, [&](Starter_t&, bool& ok) {
        ++hooks;
        ok = !refuse;
    });
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);

    Starter_t s = plainEntry(12, QStringLiteral("Anna"), 1, {3});
    SqlTrace trace(db);
    // The record has no ID yet. It is turned down before the hook is asked and before any SQL is
    // sent.
    QVERIFY(!db->updateStarter(s));
    QCOMPARE(db->lastError, QStringLiteral("updateStarter (): ") + invalidIndex);
    QCOMPARE(hooks, 0);
    QVERIFY(trace.recordStatements().isEmpty());

    // An ID without row: the row is made with that ID.
    s.ID = 42;
    QVERIFY(db->updateStarter(s));
    QCOMPARE(hooks, 1);
    QCOMPARE(spyIds(changed), QList<int>{42});
    QCOMPARE(ACCompetitorData::getIds(db), QList<int>{42});

    refuse = true;
    strcpy(s.WbName, "Berta");
    QVERIFY(!db->updateStarter(s));
    QCOMPARE(db->lastError, QStringLiteral("updateStarter (): refused by user"));
    // Still the one signal from the first update; a refused write emits nothing.
    QCOMPARE(changed.size(), 1);
    Starter_t stored;
    QVERIFY(db->getStarterById(stored, 42));
    QCOMPARE(QString::fromUtf8(stored.WbName), QStringLiteral("Anna"));

    // A receiver that takes the ID away does not turn the update into an insert.
    disconnect(asking);
    connect(db, &MeldeListeDB::starterHook, this, [](Starter_t& r, bool&) { r.ID = 0; });
    QVERIFY(!db->updateStarter(s));
    // The error is the one for a bad index and not the refusal, which shows that the ID is checked
    // again after the hook. Without that check the 0 would be written as NULL and create a second
    // row.
    QCOMPARE(db->lastError, QStringLiteral("updateStarter (): ") + invalidIndex);
    QCOMPARE(db->countStarters(), 1);
}

// Follows the object form through updateStarter(), which asks the hook and then calls
// updateACCompetitor(), and through a direct call of the latter. The two counters tell the steps
// apart.
void TestMeldeListeDB::updateObject()
{
    int hooks = 0;
    bool refuse = false;
    connect(db, &MeldeListeDB::competitorHook, this, [&](ACCompetitorData&, bool& ok) {
        ++hooks;
        ok = !refuse;
    });
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);

    ACCompetitorData e = objectEntry(12, QStringLiteral("Anna"), {3}, 1);
    QCOMPARE(db->insertStarter(e), 1);
    QCOMPARE(hooks, 1);

    e.setName(QStringLiteral("Berta"));
    QVERIFY(db->updateStarter(e));
    QCOMPARE(hooks, 2);
    // One, although two writes have happened: the insert does not pass through
    // updateACCompetitor().
    QCOMPARE(db->slotWrites, 1);
    // The first 1 comes from the insert, the second from the update.
    QCOMPARE(spyIds(changed), (QList<int>{1, 1}));

    refuse = true;
    QVERIFY(!db->updateStarter(e));
    QCOMPARE(db->lastError, QStringLiteral("updateStarter (): refused by user"));
    // The refusal came before updateACCompetitor() was reached, so the count stays at 1.
    QCOMPARE(db->slotWrites, 1);

    // The hook-free slot stores without asking.
    e.setName(QStringLiteral("Carla"));
    QVERIFY(db->updateACCompetitor(e));
    // The three questions came from the insert, the update and the refused update. refuse is still
    // true, yet the direct write succeeds, and it still emits signalStarterChanged.
    QCOMPARE(hooks, 3);
    QCOMPARE(spyIds(changed), (QList<int>{1, 1, 1}));
    ACCompetitorData stored;
    QVERIFY(db->getACCompetitorById(stored, 1));
    QCOMPARE(stored.WbName, QStringLiteral("Carla"));

    ACCompetitorData unsaved = objectEntry(12, QStringLiteral("Dora"), {4}, 1);
    QVERIFY(!db->updateACCompetitor(unsaved));
    QCOMPARE(db->lastError, QStringLiteral("updateACCompetitor(): ") + invalidIndex);

    // A failed statement keeps its reason.
    QVERIFY(db->exec("DROP TABLE starter;"));
    QVERIFY(!db->updateACCompetitor(e));
    QCOMPARE(db->lastError, QStringLiteral("updateACCompetitor(): no such table: starter"));
    // Neither the unsaved entry nor the failed statement added a signal.
    QCOMPARE(changed.size(), 3);
}

// Entry and team row are stored together or not at all. The test lets the second of the two
// statements fail and looks for leftovers of the first.
void TestMeldeListeDB::plainStoreWithTeamIsOneTransaction()
{
    ACTeamData team;
    team.discipline = 4;
    QVERIFY(db->insertTeam(team) > 0);
    // Makes an UPDATE on Teams fail, while the INSERT into starter still works. It is created
    // after insertTeam() and leaves inserting teams possible.
    QVERIFY(db->exec("CREATE TRIGGER keepTeams BEFORE UPDATE ON Teams BEGIN SELECT RAISE(ABORT, 'Teams locked'); END;"));
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);

    Starter_t s = plainEntry(12, QStringLiteral("Nord"), 4, {21, 22, 23, 24});
    s.teamID = team.ID;
    QCOMPARE(db->insertStarter(s), -1);
    // The record must not keep the ID of a row that was rolled back.
    QCOMPARE(s.ID, 0);
    QVERIFY(db->lastError.contains(QStringLiteral("Teams locked")));
    QCOMPARE(db->countStarters(), 0);

    // The same through an update. It would have created row 3, so a count of 0 shows the rollback
    // here too.
    s.ID = 3;
    QVERIFY(!db->updateStarter(s));
    QCOMPARE(db->countStarters(), 0);
    QVERIFY(changed.isEmpty());
    // SQLite refuses a BEGIN inside an open transaction, so this succeeds only if the failed
    // stores closed theirs.
    QVERIFY(db->exec("BEGIN TRANSACTION; COMMIT;"));
}

// Renaming and deleting each send a single statement without BEGIN and COMMIT, and the trace shows
// them word for word.
void TestMeldeListeDB::deleteAndRename()
{
    QSignalSpy removed(db, &MeldeListeDB::signalStarterRemoved);
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);
    Starter_t s = plainEntry(12, QStringLiteral("Anna"), 1, {3});
    QCOMPARE(db->insertStarter(s), 1);
    // Drops the signal of the insert, so that the empty spy at the end speaks for the rename and
    // the deletes.
    changed.clear();

    SqlTrace trace(db);
    QVERIFY(db->renameStarter(1, QStringLiteral("Anna \"B\"; Berg")));
    // ID 0 is turned down before any SQL, which is why the trace below has no statement for it.
    QVERIFY(!db->deleteStarter(0));
    QCOMPARE(db->lastError, invalidIndex);
    // Deleting does not check whether a row was there: no entry has ID -4, yet the call returns
    // true and the removal is signalled.
    QVERIFY(db->deleteStarter(-4));
    QVERIFY(db->deleteStarter(1));
    QCOMPARE(trace.recordStatements(),
             (QStringList{QStringLiteral("UPDATE starter SET  WbName = 'Anna ''B'', Berg' WHERE ID = 1;"),
                          QStringLiteral("DELETE FROM starter WHERE ID = -4"),
                          QStringLiteral("DELETE FROM starter WHERE ID = 1")}));
    QCOMPARE(spyIds(removed), (QList<int>{-4, 1}));
    QVERIFY(changed.isEmpty());
    QCOMPARE(db->countStarters(), 0);
    // An entry that is gone has start number 0, not an error value.
    QCOMPARE(db->getStartNr(1), 0);
}

// A club cannot be deleted while entries refer to it by its positive ID. Entries store a start
// community as a negative number.
void TestMeldeListeDB::deleteVerein()
{
    Club adler = newClub(QStringLiteral("RV Adler"));
    Club falke = newClub(QStringLiteral("RV Falke"));
    QVERIFY(db->insertVerein(adler) > 0);
    QVERIFY(db->insertVerein(falke) > 0);
    Starter_t own = plainEntry(adler.ID, QStringLiteral("Adler 1"), 4);
    // If the club has ID 2, this entry holds -2. A guard that compared without the sign would
    // wrongly keep the club.
    Starter_t community = plainEntry(-falke.ID, QStringLiteral("SG Falke"), 4);
    QVERIFY(db->insertStarter(own) > 0);
    QVERIFY(db->insertStarter(community) > 0);

    QSignalSpy removed(db, &AddressDB::signalVereinRemoved);
    QVERIFY(!db->deleteVerein(adler.ID));
    QCOMPARE(db->lastError, QStringLiteral("Dem Verein sind noch Wertungsbogen zugeordnet!"));
    QVERIFY(removed.isEmpty());

    // A start community that names the club does not keep it.
    QVERIFY(db->deleteVerein(falke.ID));
    QCOMPARE(spyIds(removed), QList<int>{falke.ID});

    // A guard that cannot read the entries lets nothing through.
    QVERIFY(db->deleteStarter(own.ID));
    QVERIFY(db->exec("DROP TABLE starter;"));
    QVERIFY(!db->deleteVerein(adler.ID));
    Club still;
    QVERIFY(db->getVerein(still, adler.ID, false));
}

// "where" picks the record that holds the person. An empty error means that the deletion is
// expected to succeed.
void TestMeldeListeDB::deleteSportler_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("error");
    const QString inSheets = QStringLiteral("Der Sportler ist noch in Wertungsbögen enthalten!");
    QTest::newRow("entry of the club") << QStringLiteral("own") << inSheets;
    QTest::newRow("entry of a club left") << QStringLiteral("old") << inSheets;
    QTest::newRow("start community") << QStringLiteral("community") << inSheets;
    QTest::newRow("team substitute") << QStringLiteral("team") << QStringLiteral("Der Sportler ist noch in Teams enthalten!");
    QTest::newRow("nowhere") << QStringLiteral("none") << QString();
}

// A person is kept while an entry or a team holds their ID, whatever club the entry is under.
void TestMeldeListeDB::deleteSportler()
{
    QFETCH(QString, where);
    QFETCH(QString, error);
    Club adler = newClub(QStringLiteral("RV Adler"));
    Club falke = newClub(QStringLiteral("RV Falke"));
    QVERIFY(db->insertVerein(adler) > 0);
    QVERIFY(db->insertVerein(falke) > 0);
    // Berta takes the first place in the records below. Anna, who is to be deleted, sits further
    // back, so a guard that looked just at the first athlete would miss her.
    const int other = addPerson(QStringLiteral("Berta"), QStringLiteral("Berg"), adler.ID);
    const int id = addPerson(QStringLiteral("Anna"), QStringLiteral("Alt"), falke.ID);

    if (where == QLatin1String("own")) {
        Starter_t s = plainEntry(falke.ID, QStringLiteral("Paar"), 2, {other, id});
        QVERIFY(db->insertStarter(s) > 0);
    } else if (where == QLatin1String("old")) {
        // The entry runs under Adler while Anna belongs to Falke. Searching the entries of her
        // present club alone would not find her.
        Starter_t s = plainEntry(adler.ID, QStringLiteral("Paar"), 2, {other, id});
        QVERIFY(db->insertStarter(s) > 0);
    } else if (where == QLatin1String("community")) {
        // Anna stands in the fourth place after two empty ones, so the search must not stop at a
        // 0.
        Starter_t s = plainEntry(-1, QStringLiteral("SG"), 4, {other, 0, 0, id});
        QVERIFY(db->insertStarter(s) > 0);
    } else if (where == QLatin1String("team")) {
        ACTeamData team;
        team.discipline = 4;
        team.addRegulars({other, 31, 32, 33});
        // She is a substitute here and in no entry, so the refusal has to come from the team's own
        // list.
        team.addSubstitute(id);
        QVERIFY(db->insertTeam(team) > 0);
    }

    QSignalSpy removed(db, &AddressDB::signalSportlerRemoved);
    const bool deleted = db->deleteSportler(id);
    QCOMPARE(deleted, error.isEmpty());
    if (error.isEmpty()) {
        QCOMPARE(spyIds(removed), QList<int>{id});
    } else {
        QCOMPARE(db->lastError, error);
        QVERIFY(removed.isEmpty());
    }
    Athlete read;
    // The person can still be read exactly when the deletion was refused.
    QCOMPARE(db->getAthlete(read, id), !error.isEmpty());
    // An ID without person is no obstacle.
    QVERIFY(db->deleteSportler(999));
}

void TestMeldeListeDB::joinSportler_data()
{
    QTest::addColumn<bool>("inTeam");
    QTest::newRow("entries only") << false;
    QTest::newRow("still in a team") << true;
}

// Joining person 7 into person 3 rewrites the entries first and then tries to delete person 7.
// Teams are not rewritten, so a team that still holds 7 keeps that person alive.
void TestMeldeListeDB::joinSportler()
{
    QFETCH(bool, inTeam);
    // Relies on a new file numbering persons from 1, so that the literal IDs below exist.
    for (int i = 1; i <= 7; ++i)
        QCOMPARE(addPerson(QStringLiteral("P%1").arg(i), QStringLiteral("Q"), 0), i);
    // Person 7 is in the third place, so s2 must become 3; in the single entry below it is s0.
    Starter_t team4 = plainEntry(-1, QStringLiteral("Vierer"), 4, {1, 2, 7, 4});
    Starter_t single = plainEntry(0, QStringLiteral("Sieben"), 1, {7});
    QVERIFY(db->insertStarter(team4) > 0);
    QVERIFY(db->insertStarter(single) > 0);
    if (inTeam) {
        ACTeamData team;
        team.discipline = 4;
        team.addRegulars({1, 2, 7, 4});
        QVERIFY(db->insertTeam(team) > 0);
    }

    DebugLog log;
    // The result is 3 in both cases, so it does not tell whether person 7 could be removed.
    // lastError does.
    QCOMPARE(db->joinSportler(7, 3), 3);
    if (inTeam)
        QCOMPARE(db->lastError, QStringLiteral("Der Sportler ist noch in Teams enthalten!"));
    // All six athlete columns get their own UPDATE, whatever the discipline. arg() replaces both
    // %1 marks at once, which gives "SET s0 = 3 WHERE s0 = 7" and so on.
    for (int i = 0; i < 6; ++i)
        QVERIFY(log.has(QStringLiteral("UPDATE starter SET s%1 = 3 WHERE s%1 = 7;").arg(i)));
    Starter_t read;
    QVERIFY(db->getStarterById(read, team4.ID));
    QCOMPARE(read.s2, 3);
    QVERIFY(db->getStarterById(read, single.ID));
    QCOMPARE(read.s0, 3);

    Athlete person;
    QCOMPARE(db->getAthlete(person, 7), inTeam);
}

// Runs teams through insert, update, list and delete, with one spy on changes and one on removals
// across the whole test.
void TestMeldeListeDB::teams()
{
    QSignalSpy changed(db, &MeldeListeDB::signalTeamChanged);
    QSignalSpy removed(db, &MeldeListeDB::signalTeamRemoved);

    ACTeamData team;
    team.discipline = 4;
    team.setName(QStringLiteral("Vierer Nord"));
    team.addRegulars({21, 22, 23, 24});
    // The insert also writes the new ID into the object, which the later updateTeam() depends on.
    QCOMPARE(db->insertTeam(team), 1);
    ACTeamData six;
    six.discipline = 6;
    QCOMPARE(db->insertTeam(six), 2);
    team.Email = QStringLiteral("nord@example.org");
    QVERIFY(db->updateTeam(team));
    QCOMPARE(spyIds(changed), (QList<int>{1, 2, 1}));

    ACTeamData read;
    QVERIFY(db->getTeamById(read, 1));
    QCOMPARE(read.Email, QStringLiteral("nord@example.org"));
    JorvDBList<ACTeamData> list;
    // nullptr lists the teams without a filter, a number lists those of that discipline. Of the
    // two teams, 6 leaves the one with ID 2.
    QVERIFY(db->getTeams(list, nullptr));
    QCOMPARE(list.size(), 2);
    QVERIFY(db->getTeams(list, 6));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, 2);

    ACTeamData unsaved;
    QVERIFY(!db->updateTeam(unsaved));
    QCOMPARE(db->lastError, QStringLiteral("updateTeam(): ") + invalidIndex);

    // A team with entries stays.
    Starter_t s = plainEntry(12, QStringLiteral("Nord"), 4, {21, 22, 23, 24});
    // This number alone ties the entry to the team and blocks its deletion.
    s.teamID = 1;
    QVERIFY(db->insertStarter(s) > 0);
    QVERIFY(!db->deleteTeam(1));
    QCOMPARE(db->lastError,
             QStringLiteral("Das Team kann nicht gelöscht werden, weil ihm noch Wertungsbogen zugeordnet sind!"));
    QVERIFY(db->deleteTeam(2));
    QVERIFY(!db->deleteTeam(0));
    QCOMPARE(db->lastError, invalidIndex);
    QCOMPARE(spyIds(removed), QList<int>{2});
    // Storing the entry wrote its best result into the row of team 1, but emitted no
    // signalTeamChanged. Receivers learn of it through signalStarterChanged.
    QCOMPARE(changed.size(), 3);
}

// A saved entry under a stored team's number reads back, whoever reads it,
// with that team only while the team holds one of the entry's athletes:
// the team's other riders are then its substitutes, and its name and best
// result the team's. A team holding riders, none of them the entry's, is
// another team given the number (the entry's was deleted): the entry reads
// back with its own riders, name and best result, and names no team; so
// does an entry whose team row is missing. Riders a and c are of club 1,
// b, x and y of club 2; the stored team is "Gespeichert" with the best
// result 80,00, the entry "Blatt" with its own 50,00.
void TestMeldeListeDB::savedEntryReadsBackItsOwnTeamOnly_data()
{
    QTest::addColumn<QString>("entered");     // the entry's riders
    QTest::addColumn<QString>("stored");      // the stored team's riders; "-": no team row
    QTest::addColumn<QString>("substitutes"); // the substitutes read back
    QTest::addColumn<bool>("taken");          // the entry reads back with the team

    QTest::newRow("its team with a substitute") << "ac" << "acb" << "b" << true;
    QTest::newRow("its team with a rider replaced") << "ac" << "ax" << "x" << true;
    QTest::newRow("another team under its number") << "ac" << "xy" << "" << false;
    // Rider b is of the same club as x and y. A shared club is not enough; a rider has to be in
    // both lists.
    QTest::newRow("another team of a club of its riders") << "ab" << "xy" << "" << false;
    // A team without riders contradicts nothing, so the entry keeps the link.
    QTest::newRow("a team row without riders") << "ac" << "" << "" << true;
    QTest::newRow("its team row missing") << "ac" << "-" << "" << false;
}

void TestMeldeListeDB::savedEntryReadsBackItsOwnTeamOnly()
{
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    QFETCH(QString, substitutes);
    QFETCH(bool, taken);
    Club one = newClub(QStringLiteral("RV Eins"));
    Club two = newClub(QStringLiteral("RV Zwei"));
    const int clubOne = db->insertVerein(one);
    const int clubTwo = db->insertVerein(two);
    // Maps the letters used in the data rows to the IDs the persons got in this file.
    QHash<QChar, int> riders;
    for (const QChar letter : QStringLiteral("abcxy")) {
        const bool first = letter == QLatin1Char('a') || letter == QLatin1Char('c');
        riders.insert(letter, addPerson(QString(letter), QStringLiteral("Rad"), first ? clubOne : clubTwo));
        QVERIFY(riders.value(letter) > 0);
    }
    const auto ids = [&riders](const QString& letters) { return idsOfLetters(riders, letters); };

    ACTeamData team;
    team.discipline = 2;
    team.setName(QStringLiteral("Gespeichert"));
    team.Best = 8000;
    team.BestOrt = QStringLiteral("Teamort");
    if (stored != QLatin1String("-")) {
        // The first two letters become regulars and the rest substitutes: "acb" gives a and c as
        // regulars and b as substitute.
        team.addRegulars(ids(stored).mid(0, 2));
        for (int id : ids(stored).mid(2))
            team.addSubstitute(id);
    }
    // The team is stored even for "-", because the entry needs a real ID to point to. Its row is
    // deleted again further down.
    QVERIFY(db->insertTeam(team) > 0);
    ACCompetitorData entry = objectEntry(clubOne, QStringLiteral("Blatt"), ids(entered), 2);
    entry.team.Best = 5000;
    entry.team.BestOrt = QStringLiteral("Eigenort");
    QVERIFY(db->insertStarter(entry) > 0);
    // The file as another program left it: the entry under the team's
    // number.
    QVERIFY(db->exec(QStringLiteral("UPDATE starter SET teamID = %1 WHERE ID = %2;").arg(team.ID).arg(entry.ID)));
    if (stored == QLatin1String("-"))
        QVERIFY(db->exec(QStringLiteral("DELETE FROM Teams;")));

    // The entry read.
    ACCompetitorData read;
    QVERIFY(db->getACCompetitorById(read, entry.ID));
    // The regulars are the entry's own in its own order, even where the team differs: entry "ac"
    // with team "ax" reads back a and c as regulars and x as substitute.
    QCOMPARE(read.team.regulars, ids(entered));
    QCOMPARE(read.team.substitutes, ids(substitutes));
    QCOMPARE(read.team.ID, taken ? team.ID : 0);
    QCOMPARE(read.team.Name, taken ? QStringLiteral("Gespeichert") : QStringLiteral("Blatt"));
    QCOMPARE(read.team.Best, quint16(taken ? 8000 : 5000));
    QCOMPARE(read.WbName, QStringLiteral("Blatt"));

    // The plain record read, and the entry made from it.
    Starter_t plain;
    QVERIFY(db->getStarterById(plain, entry.ID));
    // Both ways of reading must follow the same rule, so the plain record carries 0 wherever the
    // object names no team.
    QCOMPARE(plain.teamID, read.team.ID);
    QCOMPARE(int(plain.Bestleistung), int(read.team.Best));
    QCOMPARE(QString::fromUtf8(plain.PbOrt), read.team.BestOrt);

    // The team view of either, as score sheets, lists and exports take it.
    for (const ACCompetitorData& viewed : {read, ACCompetitorData(plain)}) {
        ACTeam view(db, nullptr, viewed);
        QList<int> athletes;
        view.athleteIds(athletes, 2);
        // The entry's riders come first and the substitutes after them, so "ac" with team "acb"
        // gives a, c, b.
        QCOMPARE(athletes, ids(entered) + ids(substitutes));
        QCOMPARE(view.ownTeam.Name, read.team.Name);
    }
}

// assignCompetitorsToTeam() links entries with the team's riders that have no team yet, and
// returns how many it stored.
void TestMeldeListeDB::assignCompetitorsToTeam()
{
    ACTeamData none;
    SqlTrace trace(db);
    // An unsaved team gives -1 without touching the database, which keeps it apart from a 0 for
    // "nothing assigned".
    QCOMPARE(db->assignCompetitorsToTeam(none), -1);
    QVERIFY(trace.recordStatements().isEmpty());

    ACTeamData team;
    team.discipline = 4;
    team.addRegulars({21, 22, 23, 24});
    QVERIFY(db->insertTeam(team) > 0);
    ACTeamData other;
    other.discipline = 4;
    QVERIFY(db->insertTeam(other) > 0);

    ACCompetitorData free1 = objectEntry(12, QStringLiteral("Nord"), {21, 22, 23, 24}, 4);
    // The same four riders in reverse order. The entry is still found, so the order of the riders
    // does not matter.
    ACCompetitorData free2 = objectEntry(12, QStringLiteral("Nord B"), {24, 23, 22, 21}, 4);
    ACCompetitorData taken = objectEntry(12, QStringLiteral("Nord C"), {21, 22, 23, 24}, 4);
    // The riders match, but the entry already belongs to another team. It is counted as found and
    // with team, and it is left where it is.
    taken.team.ID = other.ID;
    // Rider 25 in place of 24: three of four riders are not enough to be found.
    ACCompetitorData foreign = objectEntry(12, QStringLiteral("Sued"), {21, 22, 23, 25}, 4);
    for (ACCompetitorData* e : {&free1, &free2, &taken, &foreign})
        QVERIFY(db->insertStarter(*e) > 0);

    // A refused write is not counted.
    int hooks = 0;
    // Connected after the inserts, so it counts just the writes of the assignment: free1, which is
    // let through, and free2, which is refused. The entry with a team is not asked about.
    connect(db, &MeldeListeDB::competitorHook, this, [&](ACCompetitorData& c, bool& ok) {
        ++hooks;
        ok = c.ID != free2.ID;
    });
    DebugLog log;
    QCOMPARE(db->assignCompetitorsToTeam(team), 1);
    QCOMPARE(hooks, 2);
    QVERIFY(log.has(QStringLiteral("ACCompetitorData::assignCompetitorsToTeam 3 found, 1 withTeam, 1 assigned")));

    ACCompetitorData read;
    QVERIFY(db->getACCompetitorById(read, free1.ID));
    QCOMPARE(read.team.ID, team.ID);
    QVERIFY(db->getACCompetitorById(read, free2.ID));
    QCOMPARE(read.team.ID, 0);
    QVERIFY(db->getACCompetitorById(read, taken.ID));
    QCOMPARE(read.team.ID, other.ID);
    QVERIFY(db->getACCompetitorById(read, foreign.ID));
    QCOMPARE(read.team.ID, 0);
}

// The team has discipline 4 in each row and just its riders vary. An empty list or a single rider
// must not be taken for a partial match.
void TestMeldeListeDB::assignTakesOnlyTheTeamsAthletes_data()
{
    QTest::addColumn<QList<int>>("athletes");
    QTest::addColumn<int>("assigned");
    QTest::newRow("no athletes") << QList<int>{} << 0;
    QTest::newRow("first athlete only") << QList<int>{21} << 0;
    QTest::newRow("all four") << QList<int>{21, 22, 23, 24} << 1;
}

void TestMeldeListeDB::assignTakesOnlyTheTeamsAthletes()
{
    QFETCH(QList<int>, athletes);
    QFETCH(int, assigned);
    ACCompetitorData four = objectEntry(12, QStringLiteral("Nord"), {21, 22, 23, 24}, 4);
    // Has the team's discipline, but two riders and otherwise empty places. It must stay
    // unassigned, also when the team has no riders at all.
    ACCompetitorData pair = objectEntry(12, QStringLiteral("Paar"), {31, 32}, 4);
    QVERIFY(db->insertStarter(four) > 0);
    QVERIFY(db->insertStarter(pair) > 0);

    ACTeamData team;
    team.discipline = 4;
    team.addRegulars(athletes);
    QVERIFY(db->insertTeam(team) > 0);
    QCOMPARE(db->assignCompetitorsToTeam(team), assigned);

    ACCompetitorData read;
    QVERIFY(db->getACCompetitorById(read, four.ID));
    // assigned serves as a flag here: 1 expects the team's ID, 0 expects no team.
    QCOMPARE(read.team.ID, assigned ? team.ID : 0);
    QVERIFY(db->getACCompetitorById(read, pair.ID));
    QCOMPARE(read.team.ID, 0);
}

// Hooks and signals are emitted with the database mutex free, so a receiver can call back into the
// database. The hook sees the state before the write, the signal the state after it.
void TestMeldeListeDB::receiversMayReadTheDatabase()
{
    bool hookLockFree = false;
    bool signalLockFree = false;
    // Stays -1 if the hook does not run, which the expected 0 would otherwise hide.
    int readInHook = -1;
    QString readInSignal;
    connect(db, &MeldeListeDB::starterHook, this, [&](Starter_t&, bool&) {
        // tryLock() returns at once instead of waiting, so a mutex that cannot be taken gives a
        // failed check and not a hanging test. A lock gained here is released right away.
        hookLockFree = db->mutex.tryLock();
        if (hookLockFree)
            db->mutex.unlock();
        readInHook = db->countStarters();
    });
    connect(db, &MeldeListeDB::signalStarterChanged, this, [&](int id) {
        signalLockFree = db->mutex.tryLock();
        if (signalLockFree)
            db->mutex.unlock();
        Starter_t s;
        if (db->getStarterById(s, id))
            readInSignal = QString::fromUtf8(s.WbName);
    });
    Starter_t s = plainEntry(12, QStringLiteral("Anna"), 1, {3});
    QVERIFY(db->insertStarter(s) > 0);
    QVERIFY(hookLockFree);
    QVERIFY(signalLockFree);
    QCOMPARE(readInHook, 0);
    QCOMPARE(readInSignal, QStringLiteral("Anna"));
}

// Signed 32-bit Unix seconds run from 20:45:52 on 1901-12-13 to 03:14:07 on 2038-01-19, both UTC.
// The limits fall inside these two days, which the plain record therefore does not carry; the days
// just within, 1901-12-14 and 2038-01-18, are the first and last it does.
void TestMeldeListeDB::storedDatesRoundTrip_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("plain"); // the 32 bits of the plain record hold the day
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << false;
    QTest::newRow("1901-12-13") << QDate(1901, 12, 13) << false;
    QTest::newRow("1901-12-14") << QDate(1901, 12, 14) << true;
    QTest::newRow("2038-01-18") << QDate(2038, 1, 18) << true;
    QTest::newRow("2038-01-19") << QDate(2038, 1, 19) << false;
    QTest::newRow("2038-01-20") << QDate(2038, 1, 20) << false;
    QTest::newRow("2100-12-31") << QDate(2100, 12, 31) << false;
}

// Birth, competition and best-result dates come back as stored, written as
// every other program of the suite writes them; the plain record carries a
// best date its 32 bits hold and none for any other, and an update through
// it keeps the stored one.
void TestMeldeListeDB::storedDatesRoundTrip()
{
    QFETCH(QDate, date);
    QFETCH(bool, plain);
    // Reads the raw number from the column, past the conversion to a date. A failed query, or a
    // result other than one row, gives -1, which matches none of the dates in the table.
    const auto column = [this](const QString& statement) {
        QueryResult r;
        return db->query(statement, r) && r.rows.size() == 1 ? r.rows.first().first().toLongLong() : -1;
    };

    Athlete person = newPerson(QStringLiteral("Anna"), QStringLiteral("Alt"), 12);
    person.birthDate = date;
    QVERIFY(db->insertSportler(person) > 0);
    Athlete born;
    QVERIFY(db->getAthlete(born, person.ID));
    QCOMPARE(born.birthDate, date);
    QCOMPARE(column(QStringLiteral("SELECT Jahrgang FROM sportler WHERE ID = %1;").arg(person.ID)),
             dateToSeconds(date));

    Competition competition = newCompetition(QStringLiteral("Pokal"), QStringLiteral("Halle"), date);
    QVERIFY(db->insertWettkampf(competition) > 0);
    Competition held;
    QVERIFY(db->getWettkampf(held, competition.ID));
    QCOMPARE(held.date, date);
    QCOMPARE(column(QStringLiteral("SELECT Datum FROM wettkampf WHERE ID = %1;").arg(competition.ID)),
             dateToSeconds(date));

    // The best result of an entry of its own and of an entry of a stored
    // team (kept in the team's row).
    ACCompetitorData own = objectEntry(12, QStringLiteral("Anna"), {person.ID}, 1);
    // This entry has no stored team, so its best date goes into its own row in starter.
    own.team.BestDatum = date;
    QVERIFY(db->insertStarter(own) > 0);
    ACTeamData team;
    team.discipline = 4;
    team.addRegulars({21, 22, 23, 24});
    QVERIFY(db->insertTeam(team) > 0);
    ACCompetitorData member = objectEntry(12, QStringLiteral("Nord"), {21, 22, 23, 24}, 4);
    // With a team's ID set, the best date belongs in the Teams row, which the second query below
    // reads.
    member.team.ID = team.ID;
    member.team.BestDatum = date;
    QVERIFY(db->insertStarter(member) > 0);
    QCOMPARE(column(QStringLiteral("SELECT PbDatum FROM starter WHERE ID = %1;").arg(own.ID)), dateToSeconds(date));
    QCOMPARE(column(QStringLiteral("SELECT BestDatum FROM Teams WHERE ID = %1;").arg(team.ID)), dateToSeconds(date));

    for (int id : {own.ID, member.ID}) {
        ACCompetitorData read;
        QVERIFY(db->getACCompetitorById(read, id));
        QCOMPARE(read.team.BestDatum, date);
        Starter_t record;
        QVERIFY(db->getStarterById(record, id));
        // For a day such as 2100-12-31 the record shows 0, not a truncated number that would look
        // like another date.
        QCOMPARE(record.PbDatum, plain ? qint32(dateToSeconds(date)) : qint32(0));
        strcpy(record.WbName, "Umbenannt");
        // Renaming through the record sends its PbDatum back as well. For a day it could not carry
        // that is 0, and the stored date must not be overwritten with it.
        QVERIFY(db->updateStarter(record));
        QVERIFY(db->getACCompetitorById(read, id));
        QCOMPARE(read.WbName, QStringLiteral("Umbenannt"));
        QCOMPARE(read.team.BestDatum, date);
    }
    ACTeamData stored;
    QVERIFY(db->getTeamById(stored, team.ID));
    QCOMPARE(stored.BestDatum, date);

    // Only a day the record could not carry is kept: one it carries can be
    // cleared through it.
    Starter_t cleared;
    QVERIFY(db->getStarterById(cleared, own.ID));
    // For 2038-01-18 the record held a real value, so the 0 is a change and clears the date. For
    // 2100-12-31 it held 0 already, so nothing changes and the stored date stays.
    cleared.PbDatum = 0;
    QVERIFY(db->updateStarter(cleared));
    ACCompetitorData read;
    QVERIFY(db->getACCompetitorById(read, own.ID));
    QCOMPARE(read.team.BestDatum, plain ? QDate() : date);
}

JORV_TEST_MAIN(TestMeldeListeDB)

} // namespace tst_meldelistedb
#include "tst_meldelistedb.moc"
