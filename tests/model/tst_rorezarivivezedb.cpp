/*
 * Exercises the office database on a file of its own for each test function: what a new file
 * contains, the start list and its template, which judgement of a jury is in force, which changes
 * judgements forbid, and how old competition files are brought up to date. init() sets up the log,
 * the prompt recorder and the open database, and cleanup() takes them down again. Small helpers
 * write entries and judgements through the ordinary database calls, with IDs and time stamps the
 * tests choose. Some checks put WettkampfDB or MeldeListeDB beside the office database, because
 * the same calls answer differently there. Where the exact SQL or its order matters, SqlTrace
 * records the statements and the test compares them.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "model/wettkampfdb.h"
#include "entriesfixture.h"
#include "oldcompetitionfile.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <cstring>
#include <limits>

namespace tst_rorezarivivezedb {

namespace {

// Compared word for word with lastError. Both ways of writing an entry, updateACCompetitor() and
// updateStarter(), must give this same text when judgements forbid the change.
const QString changeRefused =
    QStringLiteral("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!");

// Builds an entry that can be written as it is. Only figure 0 has a code; the guard checks rely on
// figure 1 being empty, so that setting it to "1002a" is a real change. The athlete gets the same
// ID as the entry, so two entries never share a person.
ACCompetitorData singleEntry(int id, const QString& name)
{
    ACCompetitorData e;
    e.ID = id;
    e.Verein = 1;
    e.setName(name);
    e.setAthlete(0, id);
    e.setGender(1);
    e.setDisci(1, false);
    e.setAgeClass(4);
    e.setFigure(0, QStringLiteral("1001a"));
    return e;
}

// Stores the entry under its own ID through the write without hook.
bool storeEntry(MeldeListeDB& db, int id, const QString& name)
{
    ACCompetitorData e = singleEntry(id, name);
    return db.updateACCompetitor(e);
}

// Returns the ID of the new judgement, or -1 if either write fails, so callers check for a value
// above 0. The IDs are needed afterwards to tell which of several rows a query has picked.
int storeJudgement(WertungListeDB& db, int WbID, int WettID, int jury, int state, int stamp)
{
    ACJudgementData j;
    j.WbID = WbID;
    j.WettID = WettID;
    j.Gericht = jury;
    j.State = state;
    if (db.insertJudgement(j) < 1)
        return -1;
    // The stamp is written by an update after the insert, so that the row ends up with the second
    // the test asks for. Which judgement is in force depends on these small numbers, such as 100
    // against 200.
    j.timeStamp = QDateTime::fromSecsSinceEpoch(stamp);
    return db.updateJudgement(j) ? j.ID : -1;
}

// Reads the numbers twice, once as entries and once as plain records, and puts both into one list:
// two entries with 101 and 102 give 101, 102, 101, 102. If a read fails the list is too short, and
// so the comparison in the test fails as well.
QList<int> startNumbers(MeldeListeDB& db)
{
    QList<int> out;
    JorvDBList<ACCompetitorData> entries;
    if (!db.getACCompetitors(entries, nullptr, 5))
        return out;
    for (const ACCompetitorData& e : entries)
        out.append(e.StartNr);
    PointerList<Starter_t> records;
    if (!db.getStarter(records, nullptr, 5))
        return out;
    for (const Starter_t* s : qAsConst(records.items))
        out.append(s->StartNr);
    return out;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for tables around each
// row. A test may therefore fill, damage or replace the database without regard for the others, as
// long as db points to an object that cleanup() can delete.
class TestRorezarivIvezeDB : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void metaObjects();
    void newFile();
    void otherKindRefused_data();
    void otherKindRefused();

    void startNumbers();
    void startListStatements();
    void startNumbersTogether_data();
    void startNumbersTogether();
    void deleteStarterRemovesStartNumber();
    void deleteStarterRefusedKeepsStartNumber();
    void clearStartlist();
    void clearStartlistFailureReported_data();
    void clearStartlistFailureReported();
    void clearInsideSavepoint_data();
    void clearInsideSavepoint();
    void startlistTemplate();

    void wettkampfKeepsNewestPerJury();
    void wettkampfPicksPerSheet_data();
    void wettkampfPicksPerSheet();
    void wettkampfSingleJudgementUnchanged();
    void wettkampfJudgements();
    void officeGuardsAcrossCompetitions();
    void officeAbsenceMarkGivesWay();
    void officeAbsenceMarkKeepsOtherJudgements();
    void officeAbsenceMarksOfTwoCompetitionsGiveWay();
    void officeGuardsCountEveryRow();

    void oldCompetitionFile();
    void oldTeamsKeptWhenNotStored();
    void oldFileWithoutTeamsTable();

private:
    RorezarivIvezeDB* db = nullptr;
    PromptRecorder* prompts = nullptr;
    DebugLog* log = nullptr;
};

// The log comes first, because open() already writes messages that newFile() counts. The recorder
// is also there before the database, so that a prompt during the opening would be recorded.
void TestRorezarivIvezeDB::init()
{
    log = new DebugLog;
    prompts = new PromptRecorder;
    db = new RorezarivIvezeDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("Velto.ldb")), false));
}

// The reverse order of init(): the database goes while log and recorder still exist. Setting the
// pointers to null keeps a later call from deleting the same object again.
void TestRorezarivIvezeDB::cleanup()
{
    delete db;
    db = nullptr;
    delete prompts;
    prompts = nullptr;
    delete log;
    log = nullptr;
}

// Checks which classes have a meta object of their own and by which names qt_metacast() finds the
// office database, since signals and casts by name depend on it.
void TestRorezarivIvezeDB::metaObjects()
{
    const QMetaObject& meta = RorezarivIvezeDB::staticMetaObject;
    QCOMPARE(meta.className(), "RorezarivIvezeDB");
    QCOMPARE(meta.superClass(), &WertungListeDB::staticMetaObject);
    // methodCount() includes what is inherited, and methodOffset() is the number of inherited
    // methods. Equal values mean that this class adds no signal or slot of its own.
    QCOMPARE(meta.methodCount(), meta.methodOffset());
    // The same address, not just equal contents: WettkampfDB has no meta object of its own and
    // reports itself as its base class.
    QCOMPARE(&WettkampfDB::staticMetaObject, &WertungListeDB::staticMetaObject);
    QVERIFY(db->qt_metacast("RorezarivIvezeDB"));
    QVERIFY(db->qt_metacast("WertungListeDB"));
    QVERIFY(db->qt_metacast("AddressDB"));
    // The magic number is what tells the kinds of file apart. The office database has its own,
    // while a competition in progress keeps the one of the score file.
    QCOMPARE(db->expectedMagic, int(ROREZARIVIVEZE_DB_MAGIC));
    WettkampfDB competition;
    QCOMPARE(competition.expectedMagic, int(WERTUNGSLISTE_DB_MAGIC));
}

// Looks at a file just created by init(), then opens it a second time. The lists of columns and
// indexes are compared in full, so an additional index or a changed column order fails here too.
void TestRorezarivIvezeDB::newFile()
{
    QCOMPARE(db->magic(), int(ROREZARIVIVEZE_DB_MAGIC));
    const QStringList tables = db->tables();
    for (const char* table : {"Descriptor", "namen", "wettkampf", "vereine", "sportler", "starter", "Teams",
                              "wertung", "zeiten", "OOC", "vorlage", "starterliste"})
        QVERIFY2(tables.contains(QLatin1String(table)), table);
    QueryResult columns;
    QVERIFY(db->columns("wertung", columns));
    QCOMPARE(columns.columnNames.size(), 197);
    QVERIFY(db->columns("vorlage", columns));
    QCOMPARE(columns.columnNames, (QStringList{"ID", "WbId", "value", "count"}));
    QVERIFY(db->columns("starterliste", columns));
    QCOMPARE(columns.columnNames, (QStringList{"WbId", "StartNr"}));
    // The look-ups by sheet, by start number and of a club's persons have
    // their indexes.
    QueryResult indexes;
    // Sorted by name in the query, because the list below is compared in order and SQLite promises
    // none without ORDER BY.
    QVERIFY(db->query("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name;", indexes));
    QStringList indexNames;
    for (const QStringList& row : qAsConst(indexes.rows))
        indexNames.append(row.value(0));
    QCOMPARE(indexNames,
             (QStringList{"sportler_Verein", "starterliste_StartNr", "starterliste_WbId", "wertung_WbID", "zeiten_ID"}));
    // Each layer set the file up on the way up.
    QCOMPARE(log->messages.count(QStringLiteral("this is a new Database, setting up for usage ...")), 2);

    // Reopened, nothing is set up again.
    const QString path = db->fileName;
    // The path was copied before, as fileName goes with the object. The new object takes the place
    // of the old one in db, so cleanup() deletes the right one.
    delete db;
    db = new RorezarivIvezeDB;
    // Emptied before the second opening; otherwise the two set-up messages of the first one would
    // still be counted.
    log->messages.clear();
    QVERIFY(db->open(path, false));
    QCOMPARE(db->magic(), int(ROREZARIVIVEZE_DB_MAGIC));
    QCOMPARE(log->messages.count(QStringLiteral("this is a new Database, setting up for usage ...")), 0);
}

void TestRorezarivIvezeDB::otherKindRefused_data()
{
    QTest::addColumn<int>("magic");
    QTest::newRow("score file") << int(WERTUNGSLISTE_DB_MAGIC);
    QTest::newRow("entries file") << int(MELDELISTE_DB_MAGIC);
}

// A file of another kind must be refused without being touched. The office database reports the
// error and locks itself for reading and writing, and a plain JorvDB then finds the old magic
// number still in the file.
void TestRorezarivIvezeDB::otherKindRefused()
{
    QFETCH(int, magic);
    const QString path = tempFilePath(QStringLiteral("other.ldb"));
    // Each file is created inside a block, so the object that made it is gone before the office
    // database opens the same path.
    if (magic == WERTUNGSLISTE_DB_MAGIC) {
        WertungListeDB other;
        QVERIFY(other.open(path, false));
    } else {
        MeldeListeDB other;
        QVERIFY(other.open(path, false));
    }
    RorezarivIvezeDB office;
    QVERIFY(!office.open(path, false));
    QCOMPARE(office.lastError, JorvDB::errorText(8));
    QVERIFY(office.readLocked);
    QVERIFY(office.writeLocked);
    JorvDB check;
    QVERIFY(check.open(path, true));
    QCOMPARE(check.magic(), magic);
}

// The start number of an entry comes from a different source in each kind of database. The same
// two entries, 12 and 15, are stored in all three, so the differences in the result come only from
// the class that reads them.
void TestRorezarivIvezeDB::startNumbers()
{
    // The office database: numbers from the start list.
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    QVERIFY(storeEntry(*db, 15, QStringLiteral("Berta")));
    QVERIFY(db->setStartNr(StarterIdPair{12, 101}));
    QVERIFY(db->setStartNr(StarterIdPair{15, 102}));
    // The helper has to be named with its namespace. Inside the class the plain name would find
    // the test function startNumbers(), which takes no argument.
    QCOMPARE(tst_rorezarivivezedb::startNumbers(*db), (QList<int>{101, 102, 101, 102}));
    QCOMPARE(db->getStartNr(15), 102);
    // An unknown sheet gives 0, and so does an unknown start number in the other direction.
    // Callers can thus use 0 as "none" without a separate result.
    QCOMPARE(db->getStartNr(99), 0);
    QCOMPARE(db->getWbIdByStartNr(101), 12);
    QCOMPARE(db->getWbIdByStartNr(999), 0);
    QCOMPARE(db->countStartlist(), 2);
    QList<StarterIdPair> pairs;
    QVERIFY(db->getStarterIds(pairs));
    QCOMPARE(pairs.size(), 2);
    QCOMPARE(pairs.at(0).WbId, 12);
    QCOMPARE(pairs.at(0).StartNr, 101);
    QCOMPARE(pairs.at(1).WbId, 15);
    QCOMPARE(pairs.at(1).StartNr, 102);
    ACCompetitorData one;
    // Reading a single entry must add the start number as well, not only the reads of the whole
    // list.
    QVERIFY(db->getACCompetitorById(one, 15));
    QCOMPARE(one.StartNr, 102);

    // A competition in progress: the sheet ID.
    WettkampfDB competition;
    QVERIFY(competition.open(tempFilePath(QStringLiteral("competition.ldb")), false));
    QVERIFY(storeEntry(competition, 12, QStringLiteral("Anna")));
    QVERIFY(storeEntry(competition, 15, QStringLiteral("Berta")));
    QCOMPARE(tst_rorezarivivezedb::startNumbers(competition), (QList<int>{12, 15, 12, 15}));

    // An entries file: none.
    MeldeListeDB entries;
    QVERIFY(entries.open(tempFilePath(QStringLiteral("entries.ldb")), false));
    QVERIFY(storeEntry(entries, 12, QStringLiteral("Anna")));
    QVERIFY(storeEntry(entries, 15, QStringLiteral("Berta")));
    QCOMPARE(tst_rorezarivivezedb::startNumbers(entries), (QList<int>{0, 0, 0, 0}));
}

// Checks the text and the order of the SQL, not the results, which are dropped for that reason.
// Each call is expected to add just its own statements, so a further query slipped into one of
// them would show up.
void TestRorezarivIvezeDB::startListStatements()
{
    SqlTrace trace(db);
    db->setStartNr(StarterIdPair{12, 101});
    db->getStartNr(12);
    db->getWbIdByStartNr(101);
    db->deleteStartNr(12);
    // The four values go into the table in the order of its columns ID, WbId, value and count, so
    // the order of the fields in the struct must not change by itself.
    Vorlage_t line{101, -1, 10, 105};
    db->addTemplateEntry(line);
    QList<StarterIdPair> pairs;
    db->getStarterIds(pairs);
    PointerList<Vorlage_t> lines;
    db->getStartlistTemplate(lines);
    // In the deletion the Chief's copy has to go first: its condition looks up the start number in
    // starterliste, and once that row were gone it would find nothing. The transaction around both
    // keeps one from being deleted without the other.
    QCOMPARE(trace.recordStatements(),
             (QStringList{"INSERT INTO starterliste VALUES (  12, 101 );",
                          "SELECT StartNr FROM starterliste WHERE WbId = 12;",
                          "SELECT WbId FROM starterliste WHERE StartNr = 101;",
                          // A start goes together with the Chief's copy held for it.
                          "BEGIN IMMEDIATE;",
                          "DELETE FROM chiefkopie WHERE StartNr IN (SELECT StartNr FROM starterliste WHERE WbId = 12);",
                          "DELETE FROM starterliste WHERE WbId = 12;", "COMMIT;",
                          "INSERT INTO vorlage VALUES (  101, -1, 10, 105 );",
                          "SELECT WbId, StartNr FROM starterliste;", "SELECT * FROM vorlage;"}));
}

// Each row is a list of sheet IDs to look up. The expected numbers are not in the table, as the
// test gets them from the single look-up; the rows only have to cover the kinds of ID that might
// be treated differently.
void TestRorezarivIvezeDB::startNumbersTogether_data()
{
    QTest::addColumn<QList<int>>("ids");

    QList<int> range;
    for (int id = 1; id <= 1300; ++id)
        range.append(id);
    QTest::newRow("stored") << QList<int>{12, 15};
    QTest::newRow("missing") << QList<int>{99, 12};
    // Zero and -3 do have rows in the start list, with the numbers 50 and 51, so an early exit for
    // such IDs is noticed if only one of the two look-ups has it.
    QTest::newRow("zero and below") << QList<int>{0, -3, 12, std::numeric_limits<int>::min()};
    // Sheet 20 is in the start list with both 7 and 8; the two look-ups must choose the same one.
    QTest::newRow("stored twice") << QList<int>{20};
    QTest::newRow("without number") << QList<int>{21};
    QTest::newRow("repeated") << QList<int>{15, 12, 15, 15};
    QTest::newRow("none") << QList<int>();
    // 1300 + 2 + 1300 = 2602 IDs, of which 1302 are different. The repetition lies far from the
    // first occurrence, so the same ID can fall into different portions of the query.
    QTest::newRow("more than 500") << range + QList<int>{0, -3} + range;
}

// The single look-up getStartNr() serves as the reference: getStartNrs() must give the same answer
// for each ID, including those that have no row. A difference between the two would show different
// start numbers for one sheet depending on the caller.
void TestRorezarivIvezeDB::startNumbersTogether()
{
    QFETCH(QList<int>, ids);

    // Written as plain SQL, because a start number of NULL cannot be expressed through
    // setStartNr(), whose pair holds plain numbers. One transaction around all the rows spares a
    // commit for each of them.
    QStringList rows{"BEGIN;",
                     "INSERT INTO starterliste VALUES (12, 101);",
                     "INSERT INTO starterliste VALUES (15, 102);",
                     "INSERT INTO starterliste VALUES (0, 50);",
                     "INSERT INTO starterliste VALUES (-3, 51);",
                     "INSERT INTO starterliste VALUES (20, 7);",
                     "INSERT INTO starterliste VALUES (20, 8);",
                     "INSERT INTO starterliste VALUES (21, NULL);"};
    // Fills the sheets 100 to 899 with numbers 1000 higher, so that a large part of the long list
    // finds a row and the rest does not.
    for (int id = 100; id < 900; ++id)
        rows << QStringLiteral("INSERT INTO starterliste VALUES (%1, %2);").arg(id).arg(id + 1000);
    rows << "COMMIT;";
    QVERIFY(db->exec(rows.join(QString())));

    QHash<int, int> single;
    for (int id : ids)
        single.insert(id, db->getStartNr(id));
    QHash<int, int> together;
    // The trace begins only after the single look-ups, so only the statements of getStartNrs() are
    // counted. At one statement per sheet the longest row would need 1302 of them.
    SqlTrace trace(db);
    db->getStartNrs(together, ids);
    QCOMPARE(together, single);
    // A statement per few hundred sheets, not one per sheet.
    QVERIFY(trace.recordStatements().size() <= 6);
}

// The signal must come while the start number can still be looked up, since a listener gets only
// the sheet's ID. The variable starts at -1, so a signal that never came is not mistaken for a
// missing number, which would be 0.
void TestRorezarivIvezeDB::deleteStarterRemovesStartNumber()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    QVERIFY(db->setStartNr(StarterIdPair{12, 101}));
    int startNrAtSignal = -1;
    QObject::connect(db, &MeldeListeDB::signalStarterRemoved,
                     [&](int ID) { startNrAtSignal = db->getStartNr(ID); });
    QVERIFY(db->deleteStarter(12));
    QCOMPARE(startNrAtSignal, 101);
    QCOMPARE(db->countStarters(), 0);
    QCOMPARE(db->getStartNr(12), 0);
    QCOMPARE(db->countStartlist(), 0);
}

// The look for judgements must come before anything is removed. If the start number went first, a
// refused deletion would leave a sheet that still exists but has lost its number.
void TestRorezarivIvezeDB::deleteStarterRefusedKeepsStartNumber()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    QVERIFY(db->setStartNr(StarterIdPair{12, 101}));
    QVERIFY(storeJudgement(*db, 12, 1, 1, JudgementFinal, 100) > 0);
    QVERIFY(!db->deleteStarter(12));
    QCOMPARE(db->lastError,
             QStringLiteral("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
    QCOMPARE(db->getStartNr(12), 101);
    QCOMPARE(db->countStarters(), 1);
}

// VACUUM has to follow the commit, because SQLite refuses it inside a transaction. The last
// statement of the expected list belongs to countStartlist(), which the test calls while the trace
// is still running.
void TestRorezarivIvezeDB::clearStartlist()
{
    QVERIFY(db->setStartNr(StarterIdPair{12, 101}));
    QVERIFY(db->setStartNr(StarterIdPair{15, 102}));
    SqlTrace trace(db);
    QVERIFY(db->clearStartlist());
    QCOMPARE(db->countStartlist(), 0);
    QCOMPARE(trace.recordStatements(),
             (QStringList{"BEGIN TRANSACTION clearStartlist;", "DELETE FROM starterliste;",
                          "COMMIT TRANSACTION clearStartlist;", "VACUUM;", "SELECT COUNT(*) FROM starterliste ;"}));
}

void TestRorezarivIvezeDB::clearStartlistFailureReported_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("start list") << QStringLiteral("starterliste");
    QTest::newRow("template") << QStringLiteral("vorlage");
}

void TestRorezarivIvezeDB::clearStartlistFailureReported()
{
    QFETCH(QString, table);
    // Both tables get a row whichever one is under test. The trigger fires per deleted row, so
    // with an empty table the deletion would succeed and nothing would be tested.
    QVERIFY(db->setStartNr(StarterIdPair{12, 101}));
    QVERIFY(db->addTemplateEntry(Vorlage_t{101, 12, 0, 0}));
    // Makes each deletion from the chosen table fail inside SQLite, which is a way to reach the
    // error path without harming the file.
    QVERIFY(db->exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'kept'); END;")
                         .arg(table)));
    SqlTrace trace(db);
    const bool cleared = table == QLatin1String("starterliste") ? db->clearStartlist() : db->clearTemplate();
    QVERIFY(!cleared);
    // Only the beginning is compared, as the name of the transaction differs between the two
    // functions. It must be the last statement: after a failure neither a commit nor a VACUUM may
    // follow.
    QVERIFY(trace.recordStatements().last().startsWith(QLatin1String("ROLLBACK TRANSACTION clear")));
    QCOMPARE(db->count(table.toLatin1().constData()), 1);
    // No transaction is left open.
    QVERIFY(db->exec("BEGIN TRANSACTION probe; COMMIT TRANSACTION probe;"));
}

void TestRorezarivIvezeDB::clearInsideSavepoint_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("released") << true;
    QTest::newRow("rolled back") << false;
}

// When both clears run inside a savepoint they must not begin transactions of their own, and they
// must leave out the VACUUM. Either all three changes stay or none does.
void TestRorezarivIvezeDB::clearInsideSavepoint()
{
    QFETCH(bool, commit);
    QVERIFY(db->setStartNr(StarterIdPair{12, 101}));
    QVERIFY(db->addTemplateEntry(Vorlage_t{101, 0, 31, 0}));
    SqlTrace trace(db);
    // Both clears join the caller's savepoint and go with it.
    const bool released = db->inSavepoint("replace", [this, commit]() {
        // commit stands last in the chain, so the two clears and the new number are written in
        // both rows of the table. Only then does false ask for the way back, and there is
        // something to undo.
        return db->clearTemplate() && db->clearStartlist() && db->setStartNr(StarterIdPair{15, 201}) && commit;
    });
    QCOMPARE(released, commit);
    QVERIFY(trace.recordStatements().contains(QStringLiteral("DELETE FROM vorlage;")));
    QVERIFY(!trace.recordStatements().contains(QStringLiteral("VACUUM;")));
    // After a release the template is empty, sheet 12 has no number and sheet 15 has 201. After a
    // rollback the template line and the number 101 are back, and sheet 15 has none.
    QCOMPARE(db->count("vorlage"), commit ? 0 : 1);
    QCOMPARE(db->getStartNr(12), commit ? 0 : 101);
    QCOMPARE(db->getStartNr(15), commit ? 201 : 0);
    QVERIFY(!db->inTransaction());
}

// Reads the same list object four times: empty, filled, emptied again and with the table missing.
// Each successful read has to replace what the list held before.
void TestRorezarivIvezeDB::startlistTemplate()
{
    PointerList<Vorlage_t> lines;
    QVERIFY(db->getStartlistTemplate(lines));
    QVERIFY(lines.isEmpty());
    // The list owns the records it is given, so the caller need not delete them.
    QVERIFY(lines.autoDelete);

    const QList<Vorlage_t> written{{101, 12, 0, 0}, {102, -1, 15, 103}, {201, 0, 7, 2}};
    for (const Vorlage_t& line : written)
        QVERIFY(db->addTemplateEntry(line));
    QVERIFY(db->getStartlistTemplate(lines));
    QCOMPARE(lines.count(), 3);
    // Compares the whole bytes of each record, so all four fields must come back as written, -1
    // included, and the lines must keep the order in which they were stored.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(std::memcmp(lines.at(i), &written.at(i), sizeof(Vorlage_t)), 0);

    SqlTrace trace(db);
    QVERIFY(db->clearTemplate());
    // Only the first four statements, as the trace goes on and would also catch the later reads.
    QCOMPARE(trace.recordStatements().mid(0, 4),
             (QStringList{"BEGIN TRANSACTION clearTemplate;", "DELETE FROM vorlage;",
                          "COMMIT TRANSACTION clearTemplate;", "VACUUM;"}));
    // The list still holds the three lines from the read before. That it is empty afterwards shows
    // that a read without rows clears it too.
    QVERIFY(db->getStartlistTemplate(lines));
    QVERIFY(lines.isEmpty());

    // Without the table the query must fail, which is reported as false and in the log. The log is
    // emptied in between, so that the first message is the one of this failure.
    db->exec("DROP TABLE vorlage;");
    log->messages.clear();
    QVERIFY(!db->getStartlistTemplate(lines));
    QVERIFY(log->messages.first().startsWith(QLatin1String("getStartlistTemplate failed: ")));
}

// Four judgements for one sheet in one competition shrink to two: of jury 1 the one with stamp 200
// wins over 100, and jury 2 has only one.
void TestRorezarivIvezeDB::wettkampfKeepsNewestPerJury()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    const int older = storeJudgement(*db, 12, 1, 1, JudgementFinal, 100);
    const int newer = storeJudgement(*db, 12, 1, 1, JudgementFinal, 200);
    const int second = storeJudgement(*db, 12, 1, 2, JudgementFinal, 150);
    // The newest row of all, yet it is missing from the result, since jury 5 is passed over when
    // several rows are sorted out. wettkampfSingleJudgementUnchanged() shows that the same jury
    // does come through when its row is the only one.
    const int otherJury = storeJudgement(*db, 12, 1, 5, JudgementFinal, 300);
    QVERIFY(older > 0 && newer > 0 && second > 0 && otherJury > 0);

    WertungList list;
    Wertung_t filter;
    // The filter is a plain struct without initial values, so its fields have to be zeroed before
    // two of them are set.
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = 12;
    // Stands for any competition; 0 would not do, as wettkampfPicksPerSheet_data() uses -1 for
    // this as well.
    filter.WettID = -1;
    log->messages.clear();
    QVERIFY(db->getWertung(list, &filter));
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.at(0)->ID, newer);
    QCOMPARE(list.at(0)->timeStamp, 200);
    QCOMPARE(list.at(1)->ID, second);
    QVERIFY(list.autoDelete);
    QVERIFY(log->messages.contains(QStringLiteral("WettkampfDB::getWertung: possible duplicates")));

    // Equal time stamps: the first in the table stays.
    const int tie = storeJudgement(*db, 12, 1, 2, JudgementFinal, 150);
    QVERIFY(tie > second);
    QVERIFY(db->getWertung(list, &filter));
    QCOMPARE(list.at(1)->ID, second);
}

void TestRorezarivIvezeDB::wettkampfPicksPerSheet_data()
{
    // Rows stored in this order: sheet, competition, jury, state, stamp.
    QTest::addColumn<QList<QList<int>>>("rows");
    QTest::addColumn<bool>("wholeFile");
    QTest::addColumn<int>("WbID");
    QTest::addColumn<int>("WettID");
    QTest::addColumn<QList<int>>("kept");   // indexes of the rows read, in order

    // Sheet 12 and sheet 13 each have one row of jury 1. If the jury alone were the key, the row
    // with stamp 200 would push out the other sheet's judgement.
    const QList<QList<int>> twoSheets = {{12, 1, 1, JudgementFinal, 100}, {13, 1, 1, JudgementAttest, 200}};
    QTest::newRow("whole file, a later row of the jury on another sheet")
        << twoSheets << true << 0 << -1 << QList<int>{0, 1};
    QTest::newRow("competition, a later row of the jury on another sheet")
        << twoSheets << false << 0 << 1 << QList<int>{0, 1};
    // The result is ordered by sheet and then by jury, whatever the order of storing. Sheet 12
    // comes first with row 3, whose stamp 200 beats the 150 of row 4 although it is an aborted
    // judgement, then with row 1 of jury 2. Of sheet 13 row 2 stays, as 300 beats 100.
    QTest::newRow("whole file, juries of two sheets interleaved")
        << QList<QList<int>>{{13, 1, 1, JudgementFinal, 100},
                             {12, 1, 2, JudgementFinal, 100},
                             {13, 1, 1, JudgementFinal, 300},
                             {12, 1, 1, JudgementAborted, 200},
                             {12, 1, 1, JudgementFinal, 150}}
        << true << 0 << -1 << QList<int>{3, 1, 2};
    // Row 2 loses to row 0, which is of the same competition and newer, 100 against 50. Row 1 is
    // newer still but belongs to competition 2, so it stands beside row 0 and does not replace it.
    const QList<QList<int>> twoCompetitions = {
        {12, 1, 1, JudgementFinal, 100}, {12, 2, 1, JudgementAbsent, 200}, {12, 1, 1, JudgementFinal, 50}};
    QTest::newRow("sheet in any competition, a later row of the jury in another")
        << twoCompetitions << false << 12 << -1 << QList<int>{0, 1};
    QTest::newRow("sheet in one competition") << twoCompetitions << false << 12 << 2 << QList<int>{1};
    QTest::newRow("whole file, one sheet in two competitions") << twoCompetitions << true << 0 << -1
                                                               << QList<int>{0, 1};
}

// The judgement query keeps the row in force of each jury of a sheet in a
// competition, never one jury's row over several sheets or competitions.
void TestRorezarivIvezeDB::wettkampfPicksPerSheet()
{
    QFETCH(QList<QList<int>>, rows);
    QFETCH(bool, wholeFile);
    QFETCH(int, WbID);
    QFETCH(int, WettID);
    QFETCH(QList<int>, kept);

    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    QVERIFY(storeEntry(*db, 13, QStringLiteral("Berta")));
    // Keeps the IDs in the order of storing, so that the indexes in the column "kept" can be
    // turned into the IDs the database gave out.
    QList<int> ids;
    for (const QList<int>& row : rows) {
        ids << storeJudgement(*db, row.at(0), row.at(1), row.at(2), row.at(3), row.at(4));
        QVERIFY(ids.last() > 0);
    }
    QList<int> expected;
    for (int index : kept)
        expected << ids.at(index);

    Wertung_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = WbID;
    filter.WettID = WettID;
    WertungList list;
    // A null pointer asks for all judgements of the file, whereas a filter with WbID 0 asks for
    // those of one competition over all its sheets.
    QVERIFY(db->getWertung(list, wholeFile ? nullptr : &filter));
    QList<int> read;
    for (const Wertung_t* w : qAsConst(list.items))
        read << w->ID;
    // The lists are compared in order, so this checks the sorting as well as the choice.
    QCOMPARE(read, expected);
}

// With a single row there is nothing to choose from, so it passes unchanged, even with jury number
// 5, and the message about duplicates must not appear.
void TestRorezarivIvezeDB::wettkampfSingleJudgementUnchanged()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    const int only = storeJudgement(*db, 12, 1, 5, JudgementFinal, 100);
    WertungList list;
    log->messages.clear();
    QVERIFY(db->getWertung(list, nullptr));
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.at(0)->ID, only);
    QVERIFY(!log->messages.contains(QStringLiteral("WettkampfDB::getWertung: possible duplicates")));
}

// getJudgements() must make the same choice as getWertung(): the newer row of jury 1 and the one
// of jury 3. The row of jury 2 belongs to competition 2 and is kept out by the filter.
void TestRorezarivIvezeDB::wettkampfJudgements()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    storeJudgement(*db, 12, 1, 1, JudgementFinal, 100);
    const int latest = storeJudgement(*db, 12, 1, 1, JudgementFinal, 200);
    const int jury3 = storeJudgement(*db, 12, 1, 3, JudgementFinal, 100);
    storeJudgement(*db, 12, 2, 2, JudgementFinal, 100);

    ACJudgementList list;
    Wertung_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = 12;
    filter.WettID = 1;
    QVERIFY(db->getJudgements(list, &filter));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).ID, latest);
    QCOMPARE(list.at(1).ID, jury3);

    // Unlike getWertung(), this call refuses a null filter. The list still holds two judgements
    // from the call before, so it has to be emptied on failure and not merely left alone.
    QVERIFY(!db->getJudgements(list, nullptr));
    QVERIFY(list.isEmpty());

    // A judgement is still found by its ID on the office database.
    ACJudgementData one;
    QVERIFY(db->getJudgementById(one, jury3));
    QCOMPARE(one.Gericht, 3);
}

// The office stores entries through updateACCompetitor without the veto
// hook; judgements of any competition protect the exercise codes there.
void TestRorezarivIvezeDB::officeGuardsAcrossCompetitions()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    QVERIFY(storeJudgement(*db, 12, 3, 1, JudgementFinal, 100) > 0);
    ACCompetitorData entry;
    QVERIFY(db->getACCompetitorById(entry, 12));

    // The changes are made on copies, so entry keeps the state of the database and can be used
    // again for the change of name.
    ACCompetitorData newCode = entry;
    QVERIFY(newCode.setFigure(1, QStringLiteral("1002a")));
    QVERIFY(!db->updateACCompetitor(newCode));
    QCOMPARE(db->lastError, changeRefused);
    QVERIFY(!db->updateStarter(newCode));

    Starter_t plain;
    QVERIFY(db->getStarterById(plain, 12));
    // The same change as a plain record, written directly into its character array. The second way
    // of storing an entry must not get round the guard of the first.
    std::strcpy(plain.u1, "1002a");
    QVERIFY(!db->updateStarter(plain));
    QCOMPARE(db->lastError, changeRefused);

    // Only the codes are protected. A new name does not touch what the juries have judged, so it
    // is stored despite the judgement.
    ACCompetitorData renamed = entry;
    renamed.setName(QStringLiteral("Anna Muster"));
    QVERIFY(db->updateACCompetitor(renamed));
    // Read afresh from the file: the new name is there and figure 1 is still empty, so none of the
    // refused writes left anything behind.
    QVERIFY(db->getACCompetitorById(entry, 12));
    QCOMPARE(entry.WbName, QStringLiteral("Anna Muster"));
    QCOMPARE(entry.figure(1), QString());
}

// An absence mark is no judgement of an exercise, so it does not forbid a new code. It is removed
// along with the change, which leaves the table of judgements empty.
void TestRorezarivIvezeDB::officeAbsenceMarkGivesWay()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    QVERIFY(db->setAbsent(12, 3, false));
    ACCompetitorData entry;
    QVERIFY(db->getACCompetitorById(entry, 12));
    QVERIFY(entry.setFigure(1, QStringLiteral("1002a")));
    QVERIFY(db->updateACCompetitor(entry));
    QCOMPARE(db->count("wertung"), 0);
}

// Both rows are of jury 1, and the mark with stamp 200 is newer than the final judgement with 100.
// A guard that looked only at the newest row would see an absent starter and let the code be
// changed.
void TestRorezarivIvezeDB::officeAbsenceMarkKeepsOtherJudgements()
{
    // A final judgement of one competition beside a newer absence mark of
    // another: the change must remove only the mark.
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    const int final = storeJudgement(*db, 12, 3, 1, JudgementFinal, 100);
    QVERIFY(final > 0);
    QVERIFY(storeJudgement(*db, 12, 4, 1, JudgementAbsent, 200) > 0);
    ACCompetitorData entry;
    QVERIFY(db->getACCompetitorById(entry, 12));
    // the sheet has been judged: its codes stay as they are
    ACCompetitorData newCode = entry;
    QVERIFY(newCode.setFigure(1, QStringLiteral("1002a")));
    QVERIFY(!db->updateACCompetitor(newCode));
    QCOMPARE(db->lastError, changeRefused);
    Starter_t plain;
    QVERIFY(db->getStarterById(plain, 12));
    std::strcpy(plain.u1, "1002a");
    QVERIFY(!db->updateStarter(plain));
    // Both rows are still there. A refused change must not remove anything, not even the absence
    // mark that would give way by itself.
    QCOMPARE(db->count("wertung"), 2);

    // Now the codes stay as they are, once with a new name and once with a record written back
    // just as it was read; both must be accepted.
    entry.setName(QStringLiteral("Anna Muster"));
    QVERIFY(db->updateACCompetitor(entry));
    QVERIFY(db->getStarterById(plain, 12));
    QVERIFY(db->updateStarter(plain));
    // Counts only the final judgement by its ID. Whether the absence mark outlives these two
    // writes is left open here.
    QCOMPARE(db->count("wertung", QString::asprintf("WHERE ID = %d", final).toLatin1().constData()), 1);
}

// A single change must clear the marks of both competitions, 3 and 4. One of them left behind
// would still list the sheet as absent with codes that have since changed.
void TestRorezarivIvezeDB::officeAbsenceMarksOfTwoCompetitionsGiveWay()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    QVERIFY(db->setAbsent(12, 3, false));
    QVERIFY(db->setAbsent(12, 4, true));
    Starter_t plain;
    QVERIFY(db->getStarterById(plain, 12));
    std::strcpy(plain.u1, "1002a");
    QVERIFY2(db->updateStarter(plain), qPrintable(db->lastError));
    QCOMPARE(db->count("wertung"), 0);
}

// Rows of a jury number no jury has still hold their sheet and their
// competition, however many there are.
void TestRorezarivIvezeDB::officeGuardsCountEveryRow()
{
    QVERIFY(storeEntry(*db, 12, QStringLiteral("Anna")));
    // A real competition is stored here, and its ID goes into the judgements; the guard on
    // deleting the competition needs a row that it can refer to.
    Competition competition;
    competition.Name = QStringLiteral("Cup");
    const int id = db->insertWettkampf(competition);
    QVERIFY(id > 0);
    QVERIFY(storeJudgement(*db, 12, id, 4, JudgementFinal, 100) > 0);
    QVERIFY(storeJudgement(*db, 12, id, 4, JudgementFinal, 200) > 0);
    const QString sheetRefused =
        QStringLiteral("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");

    QVERIFY(!db->deleteStarter(12));
    QCOMPARE(db->lastError, sheetRefused);
    // The deletion of all entries fails with the same text as that of a single one, and as a
    // whole: the entry is still counted at the end.
    QVERIFY(!db->deleteAllStarters());
    QCOMPARE(db->lastError, sheetRefused);
    QVERIFY(!db->deleteWettkampf(id));
    QCOMPARE(db->lastError,
             QStringLiteral("Der Wettkampf kann nicht gelöscht werden, weil Wertungen zugeordnet sind!"));
    QVERIFY(!db->deleteAllCompetitions());
    // Only the end of the text is compared, so the wording of the first part is not laid down
    // here.
    QVERIFY(db->lastError.endsWith(QStringLiteral("weil Wertungen zugeordnet sind!")));
    // After four refused deletions both judgements, the entry and the competition must still be
    // there.
    QCOMPARE(db->count("wertung"), 2);
    QCOMPARE(db->count("starter"), 1);
    QVERIFY(db->getWettkampf(competition, id));
}

// Opening the file is the conversion: open() adds the missing columns and tables, moves the teams
// and writes the office database's magic number. Everything after it compares the result with the
// values OldCompetitionFile put in, to make sure that the old data ended up in the right fields.
void TestRorezarivIvezeDB::oldCompetitionFile()
{
    namespace Old = OldCompetitionFile;
    const QString path = tempFilePath(QStringLiteral("old.ldb"));
    QString error;
    QVERIFY2(Old::create(path, &error), qPrintable(error));

    RorezarivIvezeDB office;
    // Connected before open(), because the signals for the converted teams are sent from within
    // it.
    QSignalSpy teamsChanged(&office, &MeldeListeDB::signalTeamChanged);
    log->messages.clear();
    QVERIFY2(office.open(path, false), qPrintable(office.lastError));
    QVERIFY(!office.readLocked && !office.writeLocked);
    QCOMPARE(office.magic(), int(ROREZARIVIVEZE_DB_MAGIC));

    // Every missing column, table and the conversion of the teams.
    QueryResult columns;
    QVERIFY(office.columns("wertung", columns));
    QCOMPARE(columns.columnNames.size(), 197);
    QVERIFY(office.columns("starter", columns));
    QCOMPARE(columns.columnNames.size(), 48);
    QCOMPARE(columns.columnNames.last(), QStringLiteral("teamID"));
    QVERIFY(office.columns("sportler", columns));
    QCOMPARE(columns.columnNames.size(), 17);
    QVERIFY(office.columns("Teams", columns));
    QCOMPARE(columns.columnNames.size(), 18);
    QVERIFY(office.columns("vereine", columns));
    QCOMPARE(columns.columnNames.size(), 13);
    const QStringList tables = office.tables();
    // The old table has to go once its teams are in the new one; it is what a later open would
    // convert again.
    QVERIFY(!tables.contains(QStringLiteral("mannschaft")));
    QVERIFY(tables.contains(QStringLiteral("zeiten")));
    QVERIFY(tables.contains(QStringLiteral("OOC")));
    QVERIFY(log->messages.contains(QStringLiteral("convertMannschaft2Team ...")));
    QVERIFY(log->messages.contains(QStringLiteral("got 2 teams.")));

    JorvDBList<ACTeamData> teams;
    QVERIFY(office.getTeams(teams, nullptr));
    QCOMPARE(teams.size(), 2);
    // The teams are compared in the order they are read back. Their IDs are not compared with any
    // number, only used further down to check the link from an entry.
    QCOMPARE(teams.at(0).Name, QStringLiteral("Musterstadt 1"));
    QCOMPARE(teams.at(0).regulars, (QList<int>{2, 3, 4, 5}));
    QCOMPARE(teams.at(0).discipline, 4);
    QCOMPARE(teams.at(1).Name, QStringLiteral("Musterstadt 2"));
    QCOMPARE(teams.at(1).regulars, (QList<int>{1, 3}));
    QCOMPARE(teamsChanged.count(), 2);

    // The old values in their fields.
    Starter_t single;
    QVERIFY(office.getStarterById(single, Old::SingleEntry));
    QCOMPARE(QByteArray(single.WbName), QByteArray("Anna Muster"));
    QCOMPARE(single.Verein, 1);
    QCOMPARE(single.s0, 1);
    QCOMPARE(single.Prufsumme, 4711);
    QCOMPARE(single.PbDatum, 1599998400); // 2020-09-13 at noon
    QCOMPARE(QByteArray(single.PbOrt), QByteArray("Altstadt"));
    QCOMPARE(single.m_w, 2);
    QCOMPARE(single.Diszi, 1);
    QCOMPARE(single.AK, 5);
    QCOMPARE(int(single.Bestleistung), 9876);
    QCOMPARE(int(single.aufgestellt), 12345);
    // The old file has codes for the first 28 places, u[0] to u[27]. The place after them came
    // later and must be empty, not filled with whatever stood in the next column.
    for (int i = 0; i < 28; ++i)
        QCOMPARE(QString::fromLatin1(single.u[i]), Old::singleCode(i));
    QCOMPARE(QByteArray(single.u28), QByteArray());
    QCOMPARE(single.teamID, 0);
    QCOMPARE(single.StartNr, 101);

    ACCompetitorData teamEntry;
    QVERIFY(office.getACCompetitorById(teamEntry, Old::TeamEntry));
    // The entry must point to the team as it is now stored, so the expected ID is taken from the
    // list read above. The single entry, by contrast, has team 0.
    QCOMPARE(teamEntry.team.ID, teams.at(0).ID);
    QCOMPARE(teamEntry.WbName, QStringLiteral("Musterstadt 1"));
    QCOMPARE(teamEntry.aufgestellt, 15000);
    QCOMPARE(teamEntry.figure(0), QStringLiteral("4001a"));
    QCOMPARE(teamEntry.StartNr, 102);

    Athlete person;
    QVERIFY(office.getAthlete(person, 3));
    QCOMPARE(person.Vorname, QStringLiteral("Carla"));
    QCOMPARE(person.Nachname, QStringLiteral("Muster"));
    QCOMPARE(person.birthDate, QDate(1992, 1, 1));
    QCOMPARE(person.Email, QStringLiteral("Carla@example.org"));
    QCOMPARE(person.Str, QStringLiteral("Weg 3"));
    QCOMPARE(person.PLZ, QStringLiteral("12345"));
    QCOMPARE(person.Ort, QStringLiteral("Musterstadt"));
    QCOMPARE(person.Tel, QStringLiteral("03"));
    QCOMPARE(person.Verein, 1);
    QCOMPARE(person.gender, 2);
    QVERIFY(person.isAthlete());
    Club club;
    QVERIFY(office.getVerein(club, Old::Club, false));
    QCOMPARE(club.Name, QStringLiteral("RSV Musterstadt"));
    QCOMPARE(club.Verband, QStringLiteral("NRW"));
    QCOMPARE(club.Nummer, QStringLiteral("0815"));

    ACJudgementData judgement;
    QVERIFY(office.getJudgementById(judgement, Old::JudgementId));
    QCOMPARE(judgement.WbID, int(Old::SingleEntry));
    QCOMPARE(judgement.WettID, int(Old::Competition));
    QCOMPARE(judgement.Startnummer, 101);
    QCOMPARE(judgement.timeStampSeconds(), qint64(Old::JudgementTime));
    QCOMPARE(judgement.State, int(JudgementFinal));
    QCOMPARE(judgement.Gericht, 1);
    QCOMPARE(judgement.Ansager, QStringLiteral("Ansager A"));
    QCOMPARE(judgement.Schreiber, QStringLiteral("Schreiber B"));
    QCOMPARE(judgement.Obmann, QStringLiteral("Obmann C"));
    QCOMPARE(judgement.AbzugSchw, 120);
    QCOMPARE(judgement.AbzugAusf, 80);
    for (int n = 1; n <= 28; ++n) {
        const ACJudgementMark& mark = judgement.marks.at(n);
        // The order of these five must match the field numbers of oldMark(), 0 for X up to 4 for
        // P. Comparing them one at a time reveals two columns exchanged in the conversion.
        const int values[5] = {mark.X, mark.W, mark.S, mark.O, mark.P};
        for (int field = 0; field < 5; ++field)
            QCOMPARE(values[field], Old::oldMark(n, field));
        QCOMPARE(int(mark.tacticalCount), 0);
    }
    // The old file knows the marks 1 to 28 only. The remaining places of the list have no old
    // column behind them and have to stay empty.
    for (int n : {0, 29, 30, 31})
        QVERIFY(judgement.marks.at(n).isEmpty());

    // A second open finds nothing left to do.
    office.close();
    // A new object on the same path, after the first one was closed. With the log emptied, a
    // conversion message can only come from this second opening.
    RorezarivIvezeDB again;
    log->messages.clear();
    QVERIFY(again.open(path, false));
    QVERIFY(!log->messages.contains(QStringLiteral("convertMannschaft2Team ...")));
    QVERIFY(!log->messages.contains(QStringLiteral("ALTE WertungsLISTE")));
    // The list still holds the two teams from before, so a size of 2 shows both that the read
    // replaces them and that the teams were not converted twice.
    QVERIFY(again.getTeams(teams, nullptr));
    QCOMPARE(teams.size(), 2);
}

// When a team cannot be stored, the old table stays for the next open and
// no half set of teams is left behind.
void TestRorezarivIvezeDB::oldTeamsKeptWhenNotStored()
{
    const QString path = tempFilePath(QStringLiteral("old.ldb"));
    QString error;
    // The third argument gives a file in which a team cannot be stored, so the conversion starts
    // but cannot be finished.
    QVERIFY2(OldCompetitionFile::create(path, &error, true), qPrintable(error));

    RorezarivIvezeDB office;
    QSignalSpy teamsChanged(&office, &MeldeListeDB::signalTeamChanged);
    log->messages.clear();
    // The result is not checked, as this test is about what is left in the file: both teams in the
    // old table and none in the new one.
    office.open(path, false);
    QVERIFY(office.tables().contains(QStringLiteral("mannschaft")));
    QCOMPARE(office.count("mannschaft"), 2);
    QCOMPARE(office.count("Teams"), 0);
    // A team that was taken back must not be announced, so the signals may be sent only once all
    // the teams are stored.
    QCOMPARE(teamsChanged.count(), 0);
    bool logged = false;
    // Searched by its beginning, since the rest of the line is not laid down here and other
    // messages of the opening may stand before it.
    for (const QString& line : qAsConst(log->messages))
        logged = logged || line.startsWith(QLatin1String("convertMannschaft2Team: table mannschaft kept"));
    QVERIFY(logged);
    ACCompetitorData teamEntry;
    QVERIFY(office.getACCompetitorById(teamEntry, OldCompetitionFile::TeamEntry));
    // The entry must not refer to a team that was not stored; 0 means no team.
    QCOMPARE(teamEntry.team.ID, 0);
}

void TestRorezarivIvezeDB::oldFileWithoutTeamsTable()
{
    // Files from before the teams table kept their teams only in "mannschaft".
    const QString path = tempFilePath(QStringLiteral("older.ldb"));
    QString error;
    QVERIFY2(OldCompetitionFile::create(path, &error), qPrintable(error));
    {
        // Opened as a plain JorvDB, which lets the test drop the table without starting the
        // conversion. The block ends its life before the office database opens the file.
        JorvDB raw;
        QVERIFY(raw.open(path, false));
        QVERIFY(raw.exec("DROP TABLE Teams;"));
    }
    RorezarivIvezeDB office;
    QVERIFY2(office.open(path, false), qPrintable(office.lastError));
    QVERIFY(!office.writeLocked);
    // The table must be created before the conversion writes to it. Two rows show that both old
    // teams arrived, and the missing old table that the conversion was completed.
    QCOMPARE(office.count("Teams"), 2);
    QVERIFY(!office.tableExists(QStringLiteral("mannschaft")));
}

JORV_TEST_MAIN(TestRorezarivIvezeDB)

} // namespace tst_rorezarivivezedb
#include "tst_rorezarivivezedb.moc"

