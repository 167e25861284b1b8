/*
 * Checks the score database: the judgements it adds to the entries, the signals that report
 * changes, and the guards that keep judged entries and competitions from being changed or deleted.
 * Each test function works on a new database file, which init opens and cleanup closes again. Most
 * tests store an entry, store judgements for the ID it got, act, and then compare return value,
 * lastError, row counts and signals. Signals of grouped writes are expected after the commit and
 * not at all after a rollback.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "model/wertunglistedb.h"
#include "entriesfixture.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_wertunglistedb {

namespace {

// These texts are compared with lastError as a whole, so they have to match the database's
// messages letter by letter.
const QString changeRefused =
    QStringLiteral("Der Starter kann nicht geändert werden, weil Wertungen zugeordnet sind!");
const QString deleteRefused =
    QStringLiteral("Der Starter kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");
const QString competitionRefused =
    QStringLiteral("Der Wettkampf kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");
const QString allCompetitionsRefused =
    QStringLiteral("Der Wettbewerk kann nicht gelöscht werden, weil Wertungen zugeordnet sind!");
const QString athletesRefused =
    QStringLiteral("Der Sportler kann nicht gelöscht werden, weil Starter zugeordnet sind!");

// Builds an entry for one athlete that has not been stored yet. Figure 1 is the code a Starter_t
// holds in u1, figure 2 the one in u2; the guard tests rely on 1002a being the stored u1.
ACCompetitorData singleEntry(const QString& name, int athlete)
{
    ACCompetitorData e;
    e.Verein = 1;
    e.setName(name);
    e.setAthlete(0, athlete);
    e.setGender(2);
    e.setDisci(1, false);
    e.setAgeClass(3);
    e.setFigure(0, QStringLiteral("1001a"));
    e.setFigure(1, QStringLiteral("1002a"));
    return e;
}

// Builds a judgement without an ID, so storing it creates a new row. Tests that look for a row in
// zeiten or read a time back rely on the total of 185.
ACJudgementData judgement(int WbID, int WettID, int jury, int state)
{
    ACJudgementData j;
    j.WbID = WbID;
    j.WettID = WettID;
    j.Gericht = jury;
    j.State = state;
    j.AbzugSchw = 120;
    j.AbzugAusf = 80;
    j.Obmann = QStringLiteral("Chief");
    j.times.total = 185;
    return j;
}

} // namespace

// QtTest calls init before and cleanup after each test function, and for each data row too. Rows,
// triggers, hooks and log messages of one test can therefore not reach the next.
class TestWertungListeDB : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void metaObject();
    void newFile();
    void otherKindRefused_data();
    void otherKindRefused();
    void oldJudgementTableUpgraded();

    void judgementSignals();
    void insertJudgementsTogether();
    void insertJudgementsAllOrNothing_data();
    void insertJudgementsAllOrNothing();
    void insertJudgementsLatestInSameSecond();
    void deleteAllJudgements();
    void groupedWritesAnnounceAfterCommit_data();
    void groupedWritesAnnounceAfterCommit();
    void byIdReads();
    void jury();
    void starterIds();

    void outOfCompetition();
    void outOfCompetitionStatements();

    void updateStarterGuard_data();
    void updateStarterGuard();
    void updateACCompetitorGuard();
    void absenceMarkGivesWay_data();
    void absenceMarkGivesWay();
    void absenceMarkStaysWhenUpdateRefused();
    void deleteStarterGuard();
    void deleteWettkampfGuard();
    void deleteAllStarters();
    void deleteAllStartersRefused();
    void deleteAllAthletes();
    void deleteAllCompetitions();
    void deleteAllReportsFailedCommit();

private:
    int storeEntry(const QString& name, int athlete);
    int storeJudgement(int WbID, int WettID, int jury, int state);

    WertungListeDB* db = nullptr;
    PromptRecorder* prompts = nullptr;
    DebugLog* log = nullptr;
};

void TestWertungListeDB::init()
{
    // Log and prompt recorder exist before the database is opened and are deleted after it, so
    // they also cover what happens while it opens and closes.
    log = new DebugLog;
    prompts = new PromptRecorder;
    db = new WertungListeDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("score.ldb")), false));
}

void TestWertungListeDB::cleanup()
{
    delete db;
    db = nullptr;
    delete prompts;
    prompts = nullptr;
    delete log;
    log = nullptr;
}

// Stores the entry and returns its sheet ID, the WbID its judgements need. The athlete number need
// not belong to a stored person.
int TestWertungListeDB::storeEntry(const QString& name, int athlete)
{
    ACCompetitorData e = singleEntry(name, athlete);
    return db->insertStarter(e);
}

// Returns the ID of the new judgement, or a value below 1 when it was not stored. The judgement
// itself is a local copy, so tests that need it later call insertJudgement themselves.
int TestWertungListeDB::storeJudgement(int WbID, int WettID, int jury, int state)
{
    ACJudgementData j = judgement(WbID, WettID, jury, state);
    return db->insertJudgement(j);
}

void TestWertungListeDB::metaObject()
{
    const QMetaObject& meta = WertungListeDB::staticMetaObject;
    QCOMPARE(meta.className(), "WertungListeDB");
    QCOMPARE(meta.superClass(), &MeldeListeDB::staticMetaObject);
    // Methods are counted from the offset of the class, so inherited ones are left out; the two
    // that remain are the signals, checked in order of declaration.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 2);
    QCOMPARE(meta.method(meta.methodOffset()).methodSignature(), QByteArray("signalWertungChanged(int)"));
    QCOMPARE(meta.method(meta.methodOffset() + 1).methodSignature(), QByteArray("signalWertungRemoved(int)"));
    QVERIFY(db->qt_metacast("WertungListeDB"));
    QVERIFY(db->qt_metacast("MeldeListeDB"));
}

void TestWertungListeDB::newFile()
{
    QCOMPARE(db->magic(), int(WERTUNGSLISTE_DB_MAGIC));
    const QStringList tables = db->tables();
    for (const char* table : {"sportler", "vereine", "wettkampf", "namen", "starter", "Teams", "wertung", "zeiten",
                              "OOC"})
        QVERIFY2(tables.contains(QLatin1String(table)), table);
    QueryResult columns;
    QVERIFY(db->columns("wertung", columns));
    // 12 head columns, 150 for thirty exercises, 8 for start and end, and 27 for nine tactical
    // slots. The INSERT made from a Wertung_t has just as many values and names no columns.
    QCOMPARE(columns.columnNames.size(), 197);
    QCOMPARE(columns.columnNames.last(), QStringLiteral("T9_PKT"));
    // The result object is used a second time, so the comparison below also shows that the old
    // column names are replaced.
    QVERIFY(db->columns("OOC", columns));
    QCOMPARE(columns.columnNames, (QStringList{QStringLiteral("competition"), QStringLiteral("wb")}));
}

void TestWertungListeDB::otherKindRefused_data()
{
    QTest::addColumn<int>("magic");
    QTest::newRow("entries file") << int(MELDELISTE_DB_MAGIC);
    QTest::newRow("office file") << int(ROREZARIVIVEZE_DB_MAGIC);
}

void TestWertungListeDB::otherKindRefused()
{
    QFETCH(int, magic);
    const QString path = tempFilePath(QStringLiteral("other.ldb"));
    {
        // The inner block closes the other database before the score database tries the same path.
        JorvDB other;
        QVERIFY(other.open(path, false));
        QVERIFY(other.setMagic(magic));
    }
    WertungListeDB score;
    QVERIFY(!score.open(path, false));
    QCOMPARE(score.lastError, JorvDB::errorText(8));
    // A refused file stays locked for reading and writing.
    QVERIFY(score.readLocked);
    QVERIFY(score.writeLocked);
}

// A score file of an early version: judgements up to exercise 28 only.
void TestWertungListeDB::oldJudgementTableUpgraded()
{
    const QString path = tempFilePath(QStringLiteral("oldscore.ldb"));
    {
        // The fresh score file supplies all other tables and the right magic number; then just the
        // judgement table is replaced by a shorter one.
        WertungListeDB fresh;
        QVERIFY(fresh.open(path, false));
        QVERIFY(fresh.exec("DROP TABLE wertung;"));
        QString create = QStringLiteral(
            "CREATE TABLE wertung ( ID INTEGER PRIMARY KEY,WbID INTEGER,WettID INTEGER,Startnummer INTEGER,"
            "timeStamp INTEGER,State   INT,Gericht INT,Ansager VARCHAR(32),Schreiber VARCHAR(32),"
            "Obmann VARCHAR(32),AbzugSchw INT , AbzugAusf INT");
        // 12 head columns and 28 exercises of five columns each make the 152 columns the upgrade
        // starts from.
        for (int n = 1; n <= 28; ++n)
            create += QStringLiteral("%1X%2 INT, W%2 INT, S%2 INT, O%2 INT, P%2 INT")
                          .arg(n == 1 ? QStringLiteral(",") : QStringLiteral(", "))
                          .arg(n);
        QVERIFY(fresh.exec(create + QStringLiteral("  ) ;")));
    }
    WertungListeDB reopened;
    // Opening the first database has already filled the log, and the messages checked below must
    // come from this open.
    log->messages.clear();
    QVERIFY(reopened.open(path, false));
    QueryResult columns;
    QVERIFY(reopened.columns("wertung", columns));
    // Added are ten columns for exercises 29 and 30, four each for start and end, and 27 tactical
    // ones, 197 in all as in a new file. SQLite appends each added column at the end and
    // judgements are inserted by position, so the order of the ALTER statements decides where
    // values land.
    QCOMPARE(columns.columnNames.size(), 152 + 10 + 4 + 4 + 27);
    QCOMPARE(columns.columnNames.mid(152, 10),
             (QStringList{"X29", "W29", "S29", "O29", "P29", "X30", "W30", "S30", "O30", "P30"}));
    QCOMPARE(columns.columnNames.mid(162, 8), (QStringList{"A_X", "A_W", "A_S", "A_O", "E_X", "E_W", "E_S", "E_O"}));
    QCOMPARE(columns.columnNames.at(170), QStringLiteral("T1_LFD"));
    for (const char* line : {"ALTE WertungsLISTE", "add Anfang", "add Ende", "ALTER TABLE wertung ADD COLUMN X29 INT;",
                             "ALTER TABLE wertung ADD COLUMN A_X INT;", "ALTER TABLE wertung ADD COLUMN T9_PKT INT;"})
        QVERIFY2(log->messages.contains(QLatin1String(line)), line);

    // Nothing to do on the next open.
    reopened.close();
    WertungListeDB again;
    log->messages.clear();
    QVERIFY(again.open(path, false));
    QVERIFY(!log->messages.contains(QStringLiteral("ALTE WertungsLISTE")));
    QVERIFY(!log->messages.contains(QStringLiteral("add Anfang")));
}

void TestWertungListeDB::judgementSignals()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    QSignalSpy changed(db, &WertungListeDB::signalWertungChanged);
    QSignalSpy removed(db, &WertungListeDB::signalWertungRemoved);

    ACJudgementData j = judgement(sheet, 0, 1, JudgementFinal);
    const int id = db->insertJudgement(j);
    QVERIFY(id > 0);
    // spyIds gives the IDs from all signals caught so far. The same j is updated further down and
    // announced with this ID, so the insert must have written it back into j.
    QCOMPARE(spyIds(changed), QList<int>{id});

    // A judgement without a sheet is refused with -1 and announces nothing.
    ACJudgementData noSheet = judgement(0, 0, 1, JudgementFinal);
    QCOMPARE(db->insertJudgement(noSheet), -1);
    QCOMPARE(changed.count(), 1);

    j.AbzugAusf = 90;
    QVERIFY(db->updateJudgement(j));
    QCOMPARE(spyIds(changed), (QList<int>{id, id}));

    Wertung_t plain = judgement(sheet, 0, 2, JudgementRunning).toWertung();
    const int second = db->insertWertung(plain);
    QVERIFY(second > id);
    QCOMPARE(changed.last().first().toInt(), second);
    // The row to update is found by the ID in the record.
    plain.ID = second;
    plain.AbzugSchw = 333;
    QVERIFY(db->updateWertung(plain));
    Wertung_t read;
    QVERIFY(db->getWertungById(read, second));
    QCOMPARE(read.AbzugSchw, 333);

    QVERIFY(db->deleteWertung(second));
    QCOMPARE(spyIds(removed), QList<int>{second});
    // ID 0 is refused here and does not mean all judgements, as it does for deleteWertungen.
    QVERIFY(!db->deleteJudgement(0));
    QCOMPARE(removed.count(), 1);
}

// Several judgements in one savepoint; each change signal comes once all
// rows are committed (another connection sees them).
void TestWertungListeDB::insertJudgementsTogether()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    // A second connection to the same file sees rows once they are committed, which makes it a
    // witness for the moment the signals come.
    WertungListeDB other;
    QVERIFY(other.open(db->fileName, false));
    QList<int> seenByOther;
    // The lambda runs inside the emit, so it counts the rows the other connection can see at that
    // very moment.
    connect(db, &WertungListeDB::signalWertungChanged, this,
            [&] { seenByOther << other.count("wertung", "WHERE State = 4"); });
    QSignalSpy changed(db, &WertungListeDB::signalWertungChanged);
    SqlTrace trace(db);

    QList<ACJudgementData> judgements{judgement(sheet, 3, 1, JudgementFinal), judgement(sheet, 3, 2, JudgementFinal)};
    QVERIFY(db->insertJudgements(judgements));

    QVERIFY(judgements.at(0).ID > 0);
    QVERIFY(judgements.at(1).ID > judgements.at(0).ID);
    QCOMPARE(spyIds(changed), (QList<int>{judgements.at(0).ID, judgements.at(1).ID}));
    // The first signal finds both rows too. Had each row been committed and announced by itself,
    // the list would read 1, 2.
    QCOMPARE(seenByOther, (QList<int>{2, 2}));
    // BEGIN IMMEDIATE takes SQLite's write lock at the start, so no other connection can write
    // between what the group reads and what it stores.
    QCOMPARE(trace.statements.first(), QStringLiteral("BEGIN IMMEDIATE;"));
    QCOMPARE(trace.statements.last(), QStringLiteral("COMMIT;"));
    ACJudgementList latest;
    int state = 0;
    QVERIFY(db->getLatestJudgements(latest, sheet, 3, &state));
    QCOMPARE(latest.size(), 2);
    QCOMPARE(latest.at(1).ID, judgements.at(1).ID);
    QCOMPARE(latest.at(1).times.total, 185);
}

void TestWertungListeDB::insertJudgementsAllOrNothing_data()
{
    QTest::addColumn<int>("refusedJury");
    QTest::addColumn<int>("secondSheet");
    QTest::addColumn<QString>("error");
    // Jury 2 is refused by a trigger, with the sheet valid. In the next row no trigger exists and
    // the second judgement lacks its sheet.
    QTest::newRow("database refuses the second") << 2 << 1 << QStringLiteral("jury 2 refused");
    QTest::newRow("second without sheet") << 0 << 0 << JorvDB::errorText(9);
}

void TestWertungListeDB::insertJudgementsAllOrNothing()
{
    QFETCH(int, refusedJury);
    QFETCH(int, secondSheet);
    QFETCH(QString, error);
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    // RAISE(ABORT) undoes the refused statement but leaves the transaction open. The first
    // judgement, already inserted, has to be rolled back by insertJudgements.
    if (refusedJury)
        QVERIFY(db->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON wertung WHEN NEW.Gericht = %1 "
                                        "BEGIN SELECT RAISE(ABORT, 'jury %1 refused'); END;")
                             .arg(refusedJury)));
    QSignalSpy changed(db, &WertungListeDB::signalWertungChanged);

    const QList<ACJudgementData> given{judgement(sheet, 3, 1, JudgementFinal),
                                       judgement(secondSheet ? sheet : 0, 3, 2, JudgementFinal)};
    // The untouched copy in given shows afterwards whether the caller's judgements were changed.
    QList<ACJudgementData> judgements = given;
    QVERIFY(!db->insertJudgements(judgements));

    QVERIFY2(db->lastError.contains(error), qPrintable(db->lastError));
    QCOMPARE(db->count("wertung"), 0);
    QCOMPARE(db->count("zeiten"), 0);
    QCOMPARE(changed.count(), 0);
    // The first judgement may have had an ID while the group ran. Since its row is gone, the ID
    // must go back to 0; otherwise a later save would name a row that does not exist.
    QCOMPARE(judgements.at(0).ID, 0);
    QVERIFY(judgements.at(0).isEqual(given.at(0)));
}

// A save of the same second as the latest stored judgement (here one stamped
// ahead) still becomes the latest of its jury.
void TestWertungListeDB::insertJudgementsLatestInSameSecond()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    // With a stamp 100 seconds ahead, the stored judgement stays newer than the current time
    // however slowly the test runs.
    const qint64 ahead = QDateTime::currentSecsSinceEpoch() + 100;
    const int old = storeJudgement(sheet, 3, 1, JudgementFinal);
    QVERIFY(db->exec(QStringLiteral("UPDATE wertung SET timeStamp = %1 WHERE ID = %2;").arg(ahead).arg(old)));
    // This one of jury 2 belongs to another competition and must not move the stamp of the jury 2
    // judgement saved below.
    QVERIFY(storeJudgement(sheet, 4, 2, JudgementFinal) > 0);

    QList<ACJudgementData> judgements{judgement(sheet, 3, 1, JudgementFinal), judgement(sheet, 3, 2, JudgementFinal)};
    judgements[0].AbzugSchw = 999;
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    QVERIFY(db->insertJudgements(judgements));

    // The new stamp is one second past the stored one, not the current time. With the clock's time
    // the old judgement would remain the latest of jury 1.
    QCOMPARE(judgements.at(0).timeStampSeconds(), ahead + 1);
    // Jury 2 has nothing stored in competition 3, so its stamp is the plain time of saving,
    // between the two clock readings.
    QVERIFY(judgements.at(1).timeStampSeconds() >= before);
    QVERIFY(judgements.at(1).timeStampSeconds() <= QDateTime::currentSecsSinceEpoch());
    ACJudgementList latest;
    int state = 0;
    QVERIFY(db->getLatestJudgements(latest, sheet, 3, &state));
    QCOMPARE(latest.size(), 2);
    QCOMPARE(latest.at(0).ID, judgements.at(0).ID);
    QCOMPARE(latest.at(0).AbzugSchw, 999);
}

void TestWertungListeDB::deleteAllJudgements()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    QVERIFY(storeJudgement(sheet, 1, 1, JudgementFinal) > 0);
    QVERIFY(storeJudgement(sheet, 1, 2, JudgementFinal) > 0);
    QCOMPARE(db->count("wertung"), 2);
    QCOMPARE(db->count("zeiten"), 2);

    QSignalSpy removed(db, &WertungListeDB::signalWertungRemoved);
    // 0 means the judgements of all sheets. Their rows in zeiten go with them, and one signal with
    // ID 0 replaces a signal per row.
    QVERIFY(db->deleteWertungen(0));
    QCOMPARE(db->count("wertung"), 0);
    QCOMPARE(db->count("zeiten"), 0);
    QCOMPARE(spyIds(removed), QList<int>{0});
}

void TestWertungListeDB::groupedWritesAnnounceAfterCommit_data()
{
    QTest::addColumn<bool>("insertRefused");

    QTest::newRow("committed") << false;
    QTest::newRow("second insert refused") << true;
}

void TestWertungListeDB::groupedWritesAnnounceAfterCommit()
{
    QFETCH(bool, insertRefused);

    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    const int old = storeJudgement(sheet, 1, 1, JudgementFinal);
    QVERIFY(old > 0);
    // The trigger is created after the old judgement is stored and refuses jury 2 alone, so
    // everything before the last step succeeds in both rows.
    if (insertRefused)
        QVERIFY(db->exec("CREATE TRIGGER refuse BEFORE INSERT ON wertung WHEN NEW.Gericht = 2 "
                         "BEGIN SELECT RAISE(ABORT, 'voll'); END;"));
    QSignalSpy changed(db, &WertungListeDB::signalWertungChanged);
    QSignalSpy removed(db, &WertungListeDB::signalWertungRemoved);
    QSignalSpy starters(db, &MeldeListeDB::signalStarterChanged);

    // Judgements replaced and the sheet changed in one transaction: the
    // deletion runs in it (no transaction of its own, no VACUUM).
    int heardInside = -1;
    // The lambda's result decides the outcome: true commits, false rolls back everything done
    // inside, including the nested savepoint.
    const bool ok = db->inSavepoint("replace", [&] {
        Starter_t entry;
        if (!db->deleteWertungen(sheet) || !db->getStarterById(entry, sheet))
            return false;
        std::strcpy(entry.u2, "1005a");
        if (!db->updateStarter(entry) || storeJudgement(sheet, 1, 1, JudgementFinal) < 1)
            return false;
        // Judgements stored together nest their savepoint in this one.
        QList<ACJudgementData> third{judgement(sheet, 1, 3, JudgementFinal)};
        if (!db->insertJudgements(third))
            return false;
        // Jury 2 comes last on purpose: when it is refused, a deletion, an entry update and two
        // inserts are already done and must all be undone.
        const bool second = storeJudgement(sheet, 1, 2, JudgementFinal) > 0;
        // Signals caught so far are counted while the transaction is still open; the count has to
        // be 0 in both rows.
        heardInside = changed.count() + removed.count() + starters.count();
        return second;
    });

    QCOMPARE(ok, !insertRefused);
    // Kept at once, because the reads below use the same database object and may change lastError.
    const QString reason = db->lastError;
    QCOMPARE(heardInside, 0);
    QVERIFY(!db->inTransaction());
    Starter_t entry;
    QVERIFY(db->getStarterById(entry, sheet));
    if (insertRefused) {
        QVERIFY(reason.contains(QLatin1String("voll")));
        QCOMPARE(db->count("wertung"), 1);
        Wertung_t kept;
        // The old judgement was deleted inside the savepoint, so finding it under its old ID
        // proves the deletion was rolled back as well.
        QVERIFY(db->getWertungById(kept, old));
        QCOMPARE(QByteArray(entry.u2), QByteArray());
        QCOMPARE(changed.count() + removed.count() + starters.count(), 0);
    } else {
        // The old judgement is gone and those of juries 1, 3 and 2 are stored, each with a change
        // signal of its own.
        QCOMPARE(db->count("wertung"), 3);
        QCOMPARE(QByteArray(entry.u2), QByteArray("1005a"));
        // Deleting the judgements of one sheet is announced with 0 as well, so the signal does not
        // tell which judgements went.
        QCOMPARE(spyIds(removed), QList<int>{0});
        QCOMPARE(spyIds(starters), QList<int>{sheet});
        QCOMPARE(changed.count(), 3);
    }
}

void TestWertungListeDB::byIdReads()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    const int id = storeJudgement(sheet, 2, 3, JudgementFinal);

    ACJudgementData j;
    QVERIFY(db->getJudgementById(j, id));
    QCOMPARE(j.WbID, sheet);
    QCOMPARE(j.Gericht, 3);
    QCOMPARE(j.times.total, 185);
    QVERIFY(!db->getJudgementById(j, 0));
    QCOMPARE(db->lastError, JorvDB::errorText(9));
    // No row has this ID. j still holds the judgement read above, and the failed read must clear
    // it.
    QVERIFY(!db->getJudgementById(j, id + 1));
    QCOMPARE(j.ID, 0);

    Wertung_t w;
    std::memset(&w, 0, sizeof(w));
    QVERIFY(db->getWertungById(w, id));
    QCOMPARE(w.WettID, 2);
    QCOMPARE(QByteArray(w.Obmann), QByteArray("Chief"));
    // The same error text was set further up, so it is cleared to make sure that the next call
    // sets it itself.
    db->lastError.clear();
    QVERIFY(!db->getWertungById(w, 0));
    QCOMPARE(db->lastError, JorvDB::errorText(9));
}

void TestWertungListeDB::jury()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    ACJudgementData a = judgement(sheet, 4, 1, JudgementFinal);
    a.Ansager = QStringLiteral("Ann");
    a.Schreiber = QStringLiteral("Sam");
    ACJudgementData b = judgement(sheet, 4, 2, JudgementFinal);
    b.Obmann = QStringLiteral("Sam");
    b.Ansager = QStringLiteral("Otto");
    ACJudgementData other = judgement(sheet, 5, 1, JudgementFinal);
    other.Obmann = QStringLiteral("Elsewhere");
    QVERIFY(db->insertJudgement(a) > 0 && db->insertJudgement(b) > 0 && db->insertJudgement(other) > 0);

    QStringList jury{QStringLiteral("stale")};
    QVERIFY(db->getJury(jury, 4));
    // For each judgement the Obmann comes first, then Ansager and Schreiber. Sam serves in both
    // judgements but is listed once, at the first place he was found, and Elsewhere belongs to
    // competition 5.
    QCOMPARE(jury, (QStringList{"Chief", "Ann", "Sam", "Otto"}));
    // No judgement exists for competition 9: the call succeeds and empties the list.
    QVERIFY(db->getJury(jury, 9));
    QVERIFY(jury.isEmpty());
}

void TestWertungListeDB::starterIds()
{
    for (int id : {9, 3, 7}) {
        ACCompetitorData e = singleEntry(QStringLiteral("E%1").arg(id), id);
        e.ID = id;
        // Given an ID that is not in use, updateACCompetitor creates the entry under it, which
        // lets the test choose the IDs.
        QVERIFY(db->updateACCompetitor(e));
    }
    QList<StarterIdPair> pairs{{1, 1}};
    QVERIFY(db->getStarterIds(pairs));
    QCOMPARE(pairs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The entries were stored as 9, 3, 7 and come back in ascending order; the pair put into
        // the list beforehand is gone.
        QCOMPARE(pairs.at(i).WbId, QList<int>({3, 7, 9}).at(i));
        QCOMPARE(pairs.at(i).StartNr, pairs.at(i).WbId);
    }
}

void TestWertungListeDB::outOfCompetition()
{
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);
    QVERIFY(!db->isOOC(1, 5));
    db->setOOC(1, 5);
    // Setting the same pair again adds no row and sends no second signal.
    db->setOOC(1, 5);
    QCOMPARE(db->count("OOC"), 1);
    QCOMPARE(spyIds(changed), QList<int>{5});
    QVERIFY(db->isOOC(1, 5));
    QVERIFY(!db->isOOC(2, 5));

    db->setOOC(1, 8);
    db->setOOC(2, 5);
    QList<int> sheets{42};
    db->getOOC(1, sheets);
    // The list is replaced, so 42 is gone, and sheet 5 of competition 2 does not count for
    // competition 1.
    QCOMPARE(sheets, (QList<int>{5, 8}));

    changed.clear();
    db->removeOOC(1, 5);
    db->removeOOC(1, 5); // nothing left to remove: announced all the same
    QCOMPARE(spyIds(changed), (QList<int>{5, 5}));
    db->getOOC(1, sheets);
    QCOMPARE(sheets, QList<int>{8});
}

void TestWertungListeDB::outOfCompetitionStatements()
{
    SqlTrace trace(db);
    db->setOOC(3, 4);
    db->removeOOC(3, 4);
    QList<int> sheets;
    db->getOOC(3, sheets);
    // setOOC looks for the pair before it inserts it, which is how a repeated call stays without
    // effect. removeOOC deletes without looking first.
    QCOMPARE(trace.recordStatements(),
             (QStringList{"SELECT COUNT(*) FROM OOC where competition = 3 AND wb = 4;",
                          "INSERT INTO OOC VALUES ( 3, 4);",
                          "DELETE FROM OOC WHERE competition = 3 AND wb = 4;",
                          "SELECT wb FROM OOC where competition = 3 ;"}));
}

void TestWertungListeDB::updateStarterGuard_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("changeCode");
    QTest::addColumn<bool>("allowed");
    // A changed code is refused as soon as a running or final judgement exists, since the
    // judgement refers to the figures on the sheet; a changed name passes.
    QTest::newRow("final, new code") << int(JudgementFinal) << true << false;
    QTest::newRow("final, new name") << int(JudgementFinal) << false << true;
    QTest::newRow("running, new code") << int(JudgementRunning) << true << false;
    QTest::newRow("no judgement, new code") << 0 << true << true;
}

void TestWertungListeDB::updateStarterGuard()
{
    QFETCH(int, state);
    QFETCH(bool, changeCode);
    QFETCH(bool, allowed);
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    // State 0 stands for a sheet without any judgement.
    if (state)
        QVERIFY(storeJudgement(sheet, 1, 1, state) > 0);

    Starter_t entry;
    QVERIFY(db->getStarterById(entry, sheet));
    if (changeCode)
        std::strcpy(entry.u1, "1003a");
    else
        std::strcpy(entry.WbName, "Anna Muster");
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);
    QCOMPARE(db->updateStarter(entry), allowed);
    if (!allowed)
        QCOMPARE(db->lastError, changeRefused);
    // Read again from the database, because entry holds the wanted values whether or not they were
    // stored.
    Starter_t stored;
    QVERIFY(db->getStarterById(stored, sheet));
    if (allowed) {
        QCOMPARE(spyIds(changed), QList<int>{sheet});
        QCOMPARE(QByteArray(stored.u1), QByteArray(entry.u1));
        QCOMPARE(QByteArray(stored.WbName), QByteArray(entry.WbName));
    } else {
        QVERIFY(log->messages.contains(changeRefused));
        // A refused update must be silent for listeners; the reason goes to the log and lastError.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(QByteArray(stored.u1), QByteArray("1002a"));
    }
}

void TestWertungListeDB::updateACCompetitorGuard()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    QVERIFY(storeJudgement(sheet, 1, 1, JudgementFinal) > 0);
    ACCompetitorData entry;
    QVERIFY(db->getACCompetitorById(entry, sheet));

    // On the score database any change of a judged sheet is refused here,
    // while updateStarter(Starter_t&) lets a new name pass.
    ACCompetitorData renamed = entry;
    renamed.setName(QStringLiteral("Anna Muster"));
    QVERIFY(!db->updateACCompetitor(renamed));
    QCOMPARE(db->lastError, changeRefused);
    // The overload for ACCompetitorData is as strict as updateACCompetitor and also refuses the
    // new name.
    QVERIFY(!db->updateStarter(renamed));

    ACCompetitorData unchanged = entry;
    // Writing back a judged sheet without any change is allowed, so the guard compares contents
    // and does not refuse every write.
    QVERIFY(db->updateACCompetitor(unchanged));
}

void TestWertungListeDB::absenceMarkGivesWay_data()
{
    QTest::addColumn<bool>("plainRecord");
    // updateStarter exists for both record types, and each has to make the absence mark give way.
    QTest::newRow("Starter_t") << true;
    QTest::newRow("ACCompetitorData") << false;
}

void TestWertungListeDB::absenceMarkGivesWay()
{
    QFETCH(bool, plainRecord);
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    // The absence mark is stored as a judgement row, which is why the count below is 1 and why it
    // could block the update like a real judgement.
    QVERIFY(db->setAbsent(sheet, 1, false));
    QCOMPARE(db->count("wertung"), 1);

    QSignalSpy removed(db, &WertungListeDB::signalWertungRemoved);
    QSignalSpy changed(db, &MeldeListeDB::signalStarterChanged);
    if (plainRecord) {
        Starter_t entry;
        QVERIFY(db->getStarterById(entry, sheet));
        std::strcpy(entry.u1, "1003a");
        QVERIFY(db->updateStarter(entry));
    } else {
        ACCompetitorData entry;
        QVERIFY(db->getACCompetitorById(entry, sheet));
        entry.setFigure(1, QStringLiteral("1003a"));
        QVERIFY(db->updateStarter(entry));
    }
    QCOMPARE(db->count("wertung"), 0);
    // The mark's removal is announced with ID 0, then the sheet change with the sheet's own ID.
    QCOMPARE(spyIds(removed), QList<int>{0});
    QCOMPARE(spyIds(changed), QList<int>{sheet});
    ACCompetitorData stored;
    QVERIFY(db->getACCompetitorById(stored, sheet));
    QCOMPARE(stored.figure(1), QStringLiteral("1003a"));
}

void TestWertungListeDB::absenceMarkStaysWhenUpdateRefused()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    QVERIFY(db->setAbsent(sheet, 1, true));
    // The hook gets ok by reference, and a direct connection runs the lambda inside the emit, so
    // setting it to false vetoes the update. Each record type has its own hook, so both are
    // connected.
    QObject::connect(db, &MeldeListeDB::starterHook, [](Starter_t&, bool& ok) { ok = false; });
    QObject::connect(db, &MeldeListeDB::competitorHook, [](ACCompetitorData&, bool& ok) { ok = false; });
    QSignalSpy removed(db, &WertungListeDB::signalWertungRemoved);

    Starter_t plain;
    QVERIFY(db->getStarterById(plain, sheet));
    std::strcpy(plain.u1, "1003a");
    QVERIFY(!db->updateStarter(plain));
    ACCompetitorData entry;
    QVERIFY(db->getACCompetitorById(entry, sheet));
    entry.setFigure(1, QStringLiteral("1003a"));
    QVERIFY(!db->updateStarter(entry));

    // Neither refused update may cost the starter the absence mark: the row is still there and no
    // removal was announced.
    QCOMPARE(db->count("wertung"), 1);
    QCOMPARE(removed.count(), 0);
}

void TestWertungListeDB::deleteStarterGuard()
{
    const int judged = storeEntry(QStringLiteral("Anna"), 1);
    const int free = storeEntry(QStringLiteral("Berta"), 2);
    QVERIFY(storeJudgement(judged, 1, 1, JudgementFinal) > 0);
    QSignalSpy removed(db, &MeldeListeDB::signalStarterRemoved);

    // The judged entry stays, while the one without judgements can go; the count of 1 below is the
    // judged one.
    QVERIFY(!db->deleteStarter(judged));
    QCOMPARE(db->lastError, deleteRefused);
    QVERIFY(db->deleteStarter(free));
    QCOMPARE(spyIds(removed), QList<int>{free});
    QCOMPARE(db->countStarters(), 1);

    // ID 0 is an error here and not a request to delete all entries; that is what
    // deleteAllStarters is for.
    QVERIFY(!db->deleteStarter(0));
    QCOMPARE(db->lastError, JorvDB::errorText(9));
}

void TestWertungListeDB::deleteWettkampfGuard()
{
    Competition judged;
    judged.Name = QStringLiteral("Pokal");
    Competition free;
    free.Name = QStringLiteral("Cup");
    const int judgedId = db->insertWettkampf(judged);
    const int freeId = db->insertWettkampf(free);
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    QVERIFY(storeJudgement(sheet, judgedId, 1, JudgementFinal) > 0);
    // Both competitions get an out of competition row for the same sheet, so the test can tell
    // whose rows a deletion takes along.
    db->setOOC(judgedId, sheet);
    db->setOOC(freeId, sheet);

    QVERIFY(!db->deleteWettkampf(judgedId));
    QCOMPARE(db->lastError, competitionRefused);
    // The refusal comes before anything is removed, so the competition's out of competition row is
    // still there.
    QVERIFY(db->isOOC(judgedId, sheet));

    QSignalSpy removed(db, &AddressDB::signalWettkampfRemoved);
    QVERIFY(db->deleteWettkampf(freeId));
    QCOMPARE(spyIds(removed), QList<int>{freeId});
    // Rows of the deleted competition go with it and those of the other stay.
    QVERIFY(!db->isOOC(freeId, sheet));
    QVERIFY(db->isOOC(judgedId, sheet));

    QVERIFY(!db->deleteWettkampf(0));
    QCOMPARE(db->lastError, JorvDB::errorText(9));
}

void TestWertungListeDB::deleteAllStarters()
{
    storeEntry(QStringLiteral("Anna"), 1);
    storeEntry(QStringLiteral("Berta"), 2);
    // deleteAllStarters has to empty the table of teams as well, so one team is stored.
    ACTeamData team;
    team.setName(QStringLiteral("Team"));
    team.discipline = 4;
    QVERIFY(db->insertTeam(team) > 0);
    QSignalSpy removed(db, &MeldeListeDB::signalStarterRemoved);

    SqlTrace trace(db);
    QVERIFY(db->deleteAllStarters());
    QCOMPARE(db->countStarters(), 0);
    QCOMPARE(db->count("Teams"), 0);
    // One signal with ID 0 stands for all entries.
    QCOMPARE(spyIds(removed), QList<int>{0});
    // The entries go before the teams they name.
    const QStringList statements = trace.recordStatements();
    const int entries = statements.indexOf(QStringLiteral("DELETE FROM starter;"));
    const int teams = statements.indexOf(QStringLiteral("DELETE FROM Teams;"));
    QVERIFY(entries >= 0);
    QVERIFY(teams > entries);
    // The entries have a transaction of their own, whose COMMIT directly follows the DELETE. The
    // teams are deleted after that, so a failed deletion of the entries can leave them untouched.
    QCOMPARE(statements.at(entries - 1), QStringLiteral("BEGIN TRANSACTION delete_starter;"));
    QCOMPARE(statements.at(entries + 1), QStringLiteral("COMMIT TRANSACTION delete_starter;"));
}

void TestWertungListeDB::deleteAllStartersRefused()
{
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    ACTeamData team;
    team.setName(QStringLiteral("Team"));
    QVERIFY(db->insertTeam(team) > 0);
    // One running judgement, even with competition 0, blocks the deletion of all entries.
    QVERIFY(storeJudgement(sheet, 0, 1, JudgementRunning) > 0);
    QSignalSpy removed(db, &MeldeListeDB::signalStarterRemoved);

    QVERIFY(!db->deleteAllStarters());
    QCOMPARE(db->lastError, deleteRefused);
    QCOMPARE(db->countStarters(), 1);
    // The teams must survive as well, or the entries that were kept would name teams that no
    // longer exist.
    QCOMPARE(db->count("Teams"), 1);
    QCOMPARE(removed.count(), 0);
}

void TestWertungListeDB::deleteAllAthletes()
{
    Athlete a;
    a.setVorname(QStringLiteral("Anna"));
    a.setNachname(QStringLiteral("Muster"));
    const int athlete = db->insertSportler(a);
    QVERIFY(athlete > 0);
    // The entry names the stored athlete by its real ID, which is what makes both deletions below
    // fail.
    const int sheet = storeEntry(QStringLiteral("Anna"), athlete);
    QSignalSpy removed(db, &AddressDB::signalSportlerRemoved);

    // Named by an entry: neither all persons nor this one may go.
    QVERIFY(!db->deleteAllAthletes());
    QCOMPARE(db->lastError, athletesRefused);
    QVERIFY(!db->deleteSportler(athlete));
    QCOMPARE(db->count("sportler"), 1);
    QCOMPARE(removed.count(), 0);

    // The entry has to go first; after that nothing names the athlete and the same call succeeds.
    QVERIFY(db->deleteStarter(sheet));
    QVERIFY(db->deleteAllAthletes());
    QCOMPARE(db->count("sportler"), 0);
    QCOMPARE(spyIds(removed), QList<int>{0});
}

void TestWertungListeDB::deleteAllCompetitions()
{
    Competition c;
    c.Name = QStringLiteral("Pokal");
    const int competition = db->insertWettkampf(c);
    const int sheet = storeEntry(QStringLiteral("Anna"), 1);
    db->setOOC(competition, sheet);
    // Here an absence counts as a judgement and blocks the deletion, unlike updateStarter, where
    // an absence mark gives way.
    const int judgementId = storeJudgement(sheet, competition, 1, JudgementAbsent);

    QVERIFY(!db->deleteAllCompetitions());
    QCOMPARE(db->lastError, allCompetitionsRefused);
    QCOMPARE(db->count("wettkampf"), 1);

    // With the judgement gone nothing names the competition any more; the out of competition row
    // does not block the deletion.
    QVERIFY(db->deleteJudgement(judgementId));
    QVERIFY(db->deleteAllCompetitions());
    QCOMPARE(db->count("wettkampf"), 0);
    // A new competition gets ID 1 again and must not find old OOC rows.
    QCOMPARE(db->count("OOC"), 0);
}

// A DELETE that succeeds inside a transaction whose COMMIT fails has
// deleted nothing: the caller must hear of it.
void TestWertungListeDB::deleteAllReportsFailedCommit()
{
    storeEntry(QStringLiteral("Anna"), 1);
    // A deferred foreign key that the DELETE breaks makes the COMMIT fail.
    QVERIFY(db->exec("CREATE TABLE keeper ( id INTEGER REFERENCES starter(ID) DEFERRABLE INITIALLY DEFERRED );"));
    // Refers to Anna's entry, which has ID 1 as the first row of a new file.
    QVERIFY(db->exec("INSERT INTO keeper VALUES ( 1 );"));
    // SQLite applies this setting per connection and ignores it inside a transaction, so it has to
    // be set before deleteAllStarters opens one.
    QVERIFY(db->exec("PRAGMA foreign_keys = ON;"));
    QSignalSpy removed(db, &MeldeListeDB::signalStarterRemoved);

    QVERIFY(!db->deleteAllStarters());
    // The signal must wait for the COMMIT: listeners told of a deletion here would drop an entry
    // that is still stored.
    QCOMPARE(removed.count(), 0);
    QCOMPARE(db->countStarters(), 1);
    // Nothing is left pending: the next write stands on its own.
    QVERIFY(db->exec("DELETE FROM keeper;"));
    // With the reference gone, the same deletion now commits, which also shows that the failed
    // transaction was closed.
    QVERIFY(db->deleteAllStarters());
    QCOMPARE(db->countStarters(), 0);
}

JORV_TEST_MAIN(TestWertungListeDB)

} // namespace tst_wertunglistedb
#include "tst_wertunglistedb.moc"
