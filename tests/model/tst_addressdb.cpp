/*
 * Checks the address database through its public calls: what it stores, what it returns, which
 * signals it emits and what it leaves in lastError when it refuses. The test class gets a new
 * database before a test function or data row and drops it afterwards, so IDs count up from 1 and
 * nothing carries over. Records built by the small helpers go in through the insert calls, signal
 * spies and an SQL trace watch the way through, and the results are read back. The larger tests
 * compare two read paths on the same data, so their expected values come from the simpler or older
 * path rather than from constants.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/recordtable.h"
#include "model/addressdb.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

#include <limits>
#include <random>

namespace tst_addressdb {

// The address database is the base of the entries database; this stand-in
// subclass records what reaches the overridable person delete.
class AddressFile : public AddressDB
{
public:
    // Notes the ID, then lets the base class do the work. It is reached from inside AddressDB only
    // because the method is virtual, which is what joinSportler() relies on to see who was
    // removed.
    bool deleteSportler(int ID) override
    {
        // Recorded before the base call, so an attempt that the base refuses or that hits no row
        // still shows up in the list, such as -1 in the join test.
        deleted.append(ID);
        return AddressDB::deleteSportler(ID);
    }
    // IDs in the order they were handed to deleteSportler(), whether or not a row went away.
    QList<int> deleted;
};

namespace {

// The ID stays at its default, which updateVerein() refuses as not positive until insertVerein()
// has filled it in. Tests that need a stored club must therefore insert it first.
Club makeClub(const QString& name, const QString& verband = QStringLiteral("NRW"))
{
    Club c;
    c.setName(name);
    c.Verband = verband;
    c.Nation = QStringLiteral("GER");
    return c;
}

// A club of 0 means the person belongs to none. The athlete role is set here so that getAthletes()
// finds the person; tests on other roles overwrite attributes afterwards.
Athlete makePerson(const QString& first, const QString& last, int club)
{
    Athlete a;
    a.setVorname(first);
    a.setNachname(last);
    a.Verein = club;
    a.gender = 2;
    a.attributes = Athlete::AthleteRole;
    return a;
}

// Every stored field of a person, as one text.
QString personText(Athlete person)
{
    // The statement that would store the person serves as the text to compare, so a difference in
    // a stored column shows without listing the fields here. An ExpandedAthlete passed in is cut
    // down to its Athlete part, which is why callers append the club name and Verband themselves.
    return person.sqlInsertUpdate();
}

// Works for signals whose first argument is an int. The order of emission is kept and repeats stay
// in, so {1, 2, 2} tells two inserts followed by an update of the second row.
QList<int> ids(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out.append(args.first().toInt());
    return out;
}

} // namespace

// Q_OBJECT in a source file needs the generated .moc text included after the class, which is why
// the include stands at the very end. Qt Test runs the private slots as tests, except init(),
// cleanup() and those ending in _data, which feed rows to the test of the same name.
class TestAddressDB : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void signalsInOrder();
    void newFile();
    void otherKindOfFileRefused();
    void createTablesAddsMissingTables();
    void createTablesOnLockedFile();
    void names();
    void namesWithoutTable();
    void updateWithoutId_data();
    void updateWithoutId();
    void clubsAndPersonsSignal();
    void deleteVereinGuard();
    void deleteAllVereine();
    void deleteSportlerAndWettkampf();
    void joinSportler_data();
    void joinSportler();
    void receiverMayReadAgain();
    void personReads();
    void expandedAthlete();
    void batchReadsAsSingleReads_data();
    void batchReadsAsSingleReads();
    void eachByIdAsByIds();
    void clubContactAsPerson();
    void portablePerson();
    void nameIcons();

private:
    // Valid between init() and cleanup() only. The type is the recording subclass, so deletions
    // made by the database itself can be seen through db->deleted.
    AddressFile* db = nullptr;
    PromptRecorder* prompts = nullptr;
};

void TestAddressDB::init()
{
    // Set up before the database is opened, so that a prompt raised while opening counts too;
    // newFile() expects there to be none.
    prompts = new PromptRecorder;
    db = new AddressFile;
    // When this check fails, Qt Test skips the test function, so the tests can take an open file
    // for granted.
    QVERIFY(db->open(tempFilePath(QStringLiteral("address.ldb")), false));
}

void TestAddressDB::cleanup()
{
    // The database goes first, so the recorder is still there while the file closes, in the
    // reverse order of init(). The pointers are reset so that a stale one cannot be used by the
    // next test.
    delete db;
    db = nullptr;
    delete prompts;
    prompts = nullptr;
}

void TestAddressDB::signalsInOrder()
{
    // The meta object lists methods by index in declaration order, signals before slots. Comparing
    // the whole list catches a signal that was added, dropped, moved or given another argument
    // type.
    const QMetaObject& meta = AddressDB::staticMetaObject;
    QCOMPARE(meta.className(), "AddressDB");
    QCOMPARE(meta.superClass(), &JorvDB::staticMetaObject);
    const QStringList expected{
        QStringLiteral("signalNameChanged(int)"),      QStringLiteral("signalVereinChanged(int)"),
        QStringLiteral("signalSportlerChanged(int)"),  QStringLiteral("signalNameRemoved(int)"),
        QStringLiteral("signalVereinRemoved(int)"),    QStringLiteral("signalSportlerRemoved(int)"),
        QStringLiteral("signalWettkampfChanged(int)"), QStringLiteral("signalWettkampfRemoved(int)"),
        QStringLiteral("signalNameIconChanged(NameIcon)"), QStringLiteral("signalNameIconRemoved(NameIcon)")};
    QStringList own;
    // methodOffset() skips what is inherited from JorvDB and QObject. The loop takes slots and
    // invokable methods as well as signals, so declaring one of those in AddressDB also breaks the
    // comparison.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        own.append(QString::fromLatin1(meta.method(i).methodSignature()));
    QCOMPARE(own, expected);
}

void TestAddressDB::newFile()
{
    QCOMPARE(db->magic(), int(ADDRESS_DB_MAGIC));
    // The order counts here, not only the names: Descriptor comes first and the four address
    // tables follow as they are created.
    QCOMPARE(db->tables(), (QStringList{QStringLiteral("Descriptor"), QStringLiteral("vereine"),
                                        QStringLiteral("sportler"), QStringLiteral("namen"),
                                        QStringLiteral("wettkampf")}));
    QVERIFY(!db->readLocked);
    QVERIFY(!db->writeLocked);
    QVERIFY(prompts->prompts.isEmpty());

    // Opening it again finds everything in place.
    const QString path = db->fileName;
    // The first connection is closed before the same path is opened again. Five tables afterwards
    // means that the second open added nothing.
    db->close();
    AddressFile again;
    QVERIFY(again.open(path, false));
    QCOMPARE(again.tables().size(), 5);
}

void TestAddressDB::otherKindOfFileRefused()
{
    const QString path = tempFilePath(QStringLiteral("rules.ldb"));
    {
        // A plain JorvDB can write a file with another magic number. The inner block ends its life
        // before the address database tries the same path.
        JorvDB rules;
        QVERIFY(rules.open(path, false));
        QVERIFY(rules.setMagic(REGLEMENT_DB_MAGIC));
        QVERIFY(rules.exec("CREATE TABLE Disziplinen ( Diszi CHAR, Name VARCHAR );"));
    }
    AddressFile other;
    DebugLog log;
    // The refusal leaves both locks set, so the object counts as neither readable nor writable
    // afterwards, and the reason is both logged and kept in lastError.
    QVERIFY(!other.open(path, false));
    QCOMPARE(other.lastError, QStringLiteral("Dies ist keine Datenbank vom erforderlichen Typ!"));
    QVERIFY(other.readLocked);
    QVERIFY(other.writeLocked);
    QVERIFY(log.messages.contains(QStringLiteral("Dies ist keine Datenbank vom erforderlichen Typ!")));

    // The file is left as it was.
    JorvDB check;
    QVERIFY(check.open(path, true));
    QCOMPARE(check.magic(), int(REGLEMENT_DB_MAGIC));
    // Still just the two tables: the magic number has to be checked before createTables() gets a
    // chance to add vereine and the others to a foreign file.
    QCOMPARE(check.tables(), (QStringList{QStringLiteral("Descriptor"), QStringLiteral("Disziplinen")}));
}

void TestAddressDB::createTablesAddsMissingTables()
{
    // Dropping two of the five tables imitates an incomplete file. createTables() has to add just
    // what is missing and log one line for each addition.
    QVERIFY(db->exec("DROP TABLE namen; DROP TABLE wettkampf;"));
    DebugLog log;
    QVERIFY(db->createTables());
    QVERIFY(log.messages.contains(QStringLiteral("ADD TABLE namen")));
    QVERIFY(log.messages.contains(QStringLiteral("ADD TABLE wettkampf")));
    QVERIFY(db->tableExists(QStringLiteral("namen")));
    QVERIFY(db->tableExists(QStringLiteral("wettkampf")));
}

void TestAddressDB::createTablesOnLockedFile()
{
    QVERIFY(db->exec("DROP TABLE namen;"));
    // With the write lock on, createTables() reports success but leaves the file alone. A caller
    // therefore cannot conclude from true that the tables exist.
    db->writeLocked = true;
    QVERIFY(db->createTables());
    db->writeLocked = false;
    QVERIFY(!db->tableExists(QStringLiteral("namen")));

    // A database that was never opened gets the same answer: nothing to do, and no error.
    AddressFile closed;
    QVERIFY(closed.createTables());
}

void TestAddressDB::names()
{
    QSignalSpy changed(db, &AddressDB::signalNameChanged);
    QSignalSpy removed(db, &AddressDB::signalNameRemoved);

    // Double quotes are turned into single ones on the way in: the text read back below is Kampf
    // 'Richter'. insertName() returns the new ID and also writes it into the passed object.
    JorvDBString judge(QStringLiteral("Kampf \"Richter\""), 0);
    QCOMPARE(db->insertName(judge), 1);
    QCOMPARE(judge.id, 1);
    QCOMPARE(ids(changed), QList<int>{1});

    // With the third argument true the text is trimmed and inner runs of blanks shrink to one. The
    // negative ID becomes 0, so the insert that follows gives out a fresh ID, here 2.
    JorvDBString other(QStringLiteral("  Anna   Berg "), -4, true);
    QCOMPARE(other.id, 0);
    QCOMPARE(other.text, QStringLiteral("Anna Berg"));
    QCOMPARE(db->insertName(other), 2);

    QList<JorvDBString> list;
    // A leftover entry put in on purpose: the size of 2 after reading shows that getNamen()
    // empties the list before filling it.
    list.append(JorvDBString());
    QVERIFY(db->getNamen(list));
    QCOMPARE(list.size(), 2);
    // Sorted by text and not by ID: Anna Berg was stored second but comes first.
    QCOMPARE(list.at(0).text, QStringLiteral("Anna Berg"));
    QCOMPARE(list.at(0).id, 2);
    QCOMPARE(list.at(1).text, QStringLiteral("Kampf 'Richter'"));
    QCOMPARE(list.at(1).id, 1);

    // A semicolon in the text becomes a comma, so a;b is written as a,b and cannot end the
    // statement early.
    QCOMPARE(AddressDB::nameStatement(JorvDBString(QStringLiteral("a;b"), 2)),
             QStringLiteral("INSERT OR REPLACE INTO namen VALUES ( 2, 'a,b' );"));
    // other got its ID of 2 from insertName(), so this replaces the row instead of adding one. The
    // spy then holds 1 and 2 from the inserts and another 2 from the update.
    other.setText(QStringLiteral("Carla Dorn"));
    QVERIFY(db->updateName(other));
    QCOMPARE(ids(changed), (QList<int>{1, 2, 2}));

    QVERIFY(db->deleteName(1));
    QCOMPARE(ids(removed), QList<int>{1});
    QVERIFY(db->getNamen(list));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().text, QStringLiteral("Carla Dorn"));

    SqlTrace trace(db);
    db->getNamen(list);
    // The text is compared letter by letter, including the two blanks before ORDER BY.
    QCOMPARE(trace.statements, QStringList{QStringLiteral("SELECT ID, NAME FROM namen  ORDER BY NAME;")});
}

void TestAddressDB::namesWithoutTable()
{
    QVERIFY(db->exec("DROP TABLE namen;"));
    QList<JorvDBString> list;
    list.append(JorvDBString());
    // Has to be announced before the call. Qt Test then swallows the message, and fails the test
    // if it does not arrive.
    QTest::ignoreMessage(QtDebugMsg, "getNamen failed: no such table: namen");
    QVERIFY(!db->getNamen(list));
    // The list is emptied even though the read fails, so a caller is not left with entries from an
    // earlier read.
    QVERIFY(list.isEmpty());

    QSignalSpy changed(db, &AddressDB::signalNameChanged);
    JorvDBString name(QStringLiteral("X"), 0);
    // A failed insert returns -1, leaves the ID of the passed object at 0 and emits nothing, so
    // the object can still be told from a stored one.
    QCOMPARE(db->insertName(name), -1);
    QCOMPARE(name.id, 0);
    QVERIFY(changed.isEmpty());
}

void TestAddressDB::updateWithoutId_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("prefix");
    // The prefix is what the refusing call puts in front of the shared error text in lastError, so
    // a reader of the message knows which update was meant.
    QTest::newRow("name") << QStringLiteral("name") << QStringLiteral("updateName(): ");
    QTest::newRow("club") << QStringLiteral("club") << QStringLiteral("updateVerein(): ");
    QTest::newRow("person") << QStringLiteral("person") << QStringLiteral("updateAthlete(): ");
    QTest::newRow("competition") << QStringLiteral("competition") << QStringLiteral("updateCompetition(): ");
}

void TestAddressDB::updateWithoutId()
{
    QFETCH(QString, what);
    QFETCH(QString, prefix);
    QSignalSpy names(db, &AddressDB::signalNameChanged);
    QSignalSpy clubs(db, &AddressDB::signalVereinChanged);
    QSignalSpy persons(db, &AddressDB::signalSportlerChanged);
    QSignalSpy competitions(db, &AddressDB::signalWettkampfChanged);
    SqlTrace trace(db);

    // Starts as true so that the false expected below can only come from the update call.
    bool ok = true;
    if (what == QLatin1String("name")) {
        ok = db->updateName(JorvDBString(QStringLiteral("Anna"), 0));
    } else if (what == QLatin1String("club")) {
        Club club = makeClub(QStringLiteral("RV Adler"));
        ok = db->updateVerein(club);
    } else if (what == QLatin1String("person")) {
        Athlete person = makePerson(QStringLiteral("Anna"), QStringLiteral("Berg"), 0);
        ok = db->updateAthlete(person);
    } else {
        Competition competition;
        competition.Name = QStringLiteral("Cup");
        ok = db->updateCompetition(competition);
    }
    QVERIFY(!ok);
    QCOMPARE(db->lastError, prefix + QStringLiteral("Der angegebene Index ist ungültig (<=0)."));
    // The ID is checked before any record statement runs. With INSERT OR REPLACE, as
    // nameStatement() shows for names, a bad ID would otherwise store a row instead of failing.
    QVERIFY(trace.recordStatements().isEmpty());
    QCOMPARE(names.size() + clubs.size() + persons.size() + competitions.size(), 0);
}

void TestAddressDB::clubsAndPersonsSignal()
{
    QSignalSpy clubs(db, &AddressDB::signalVereinChanged);
    QSignalSpy persons(db, &AddressDB::signalSportlerChanged);
    QSignalSpy competitions(db, &AddressDB::signalWettkampfChanged);

    Club club = makeClub(QStringLiteral("RV Adler"));
    QCOMPARE(db->insertVerein(club), 1);
    club.Verband = QStringLiteral("BY");
    QVERIFY(db->updateVerein(club));
    // Inserting and updating share one signal; receivers cannot tell a new row from a changed one
    // and have to read it again by the ID.
    QCOMPARE(ids(clubs), (QList<int>{1, 1}));

    Athlete person = makePerson(QStringLiteral("Anna"), QStringLiteral("Berg"), club.ID);
    QCOMPARE(db->insertSportler(person), 1);
    QVERIFY(db->updateAthlete(person));
    QCOMPARE(ids(persons), (QList<int>{1, 1}));

    Competition cup;
    cup.date = QDate(2026, 3, 14);
    cup.Ort = QStringLiteral("Halle");
    cup.Name = QStringLiteral("Cup");
    QCOMPARE(db->insertWettkampf(cup), 1);
    cup.Veranstalter = QStringLiteral("RV Adler");
    QVERIFY(db->updateCompetition(cup));
    QCOMPARE(ids(competitions), (QList<int>{1, 1}));

    Competition read;
    QVERIFY(db->getWettkampf(read, 1));
    QCOMPARE(read.Veranstalter, QStringLiteral("RV Adler"));
    JorvDBList<Competition> all;
    QVERIFY(db->getWettkaempfe(all, nullptr));
    QCOMPARE(all.size(), 1);

    // A failed statement keeps its reason behind the operation's name.
    QVERIFY(db->exec("DROP TABLE vereine;"));
    // The club has a valid ID here, so the call passes the ID check and fails in the SQL itself.
    // The database's own reason then follows the name of the operation.
    QVERIFY(!db->updateVerein(club));
    QCOMPARE(db->lastError, QStringLiteral("updateVerein(): no such table: vereine"));
    Club lost = makeClub(QStringLiteral("RV Falke"));
    QCOMPARE(db->insertVerein(lost), -1);
    // Still the two signals from the first insert and update: neither the failed update nor the
    // failed insert emitted one.
    QCOMPARE(clubs.size(), 2);
}

void TestAddressDB::deleteVereinGuard()
{
    Club adler = makeClub(QStringLiteral("RV Adler"));
    Club falke = makeClub(QStringLiteral("RV Falke"));
    QVERIFY(db->insertVerein(adler) > 0);
    QVERIFY(db->insertVerein(falke) > 0);
    Athlete anna = makePerson(QStringLiteral("Anna"), QStringLiteral("Berg"), adler.ID);
    QVERIFY(db->insertSportler(anna) > 0);

    QSignalSpy removed(db, &AddressDB::signalVereinRemoved);
    // Anna still points to this club. Deleting it would leave her with a club ID that no row has,
    // so the guard refuses, keeps the row and emits nothing.
    QVERIFY(!db->deleteVerein(adler.ID));
    QCOMPARE(db->lastError, QStringLiteral("Dem Verein sind noch Sportler zugeordnet!"));
    QVERIFY(removed.isEmpty());
    Club still;
    QVERIFY(db->getVerein(still, adler.ID, false));

    QVERIFY(!db->deleteVerein(0));
    QCOMPARE(db->lastError, QStringLiteral("Der angegebene Index ist ungültig (<=0)."));
    QVERIFY(removed.isEmpty());

    // RV Falke has no persons, so the same call goes through and reports its ID once.
    QVERIFY(db->deleteVerein(falke.ID));
    QCOMPARE(ids(removed), QList<int>{falke.ID});
    QVERIFY(!db->getVerein(still, falke.ID, false));

    // A guard that cannot read the persons lets nothing through.
    QVERIFY(db->exec("DROP TABLE sportler;"));
    // The count of assigned persons cannot be read any more. The guard takes that as a refusal and
    // not as zero persons, so RV Adler stays stored.
    QVERIFY(!db->deleteVerein(adler.ID));
    QVERIFY(db->getVerein(still, adler.ID, false));
    QCOMPARE(removed.size(), 1);
}

void TestAddressDB::deleteAllVereine()
{
    Club adler = makeClub(QStringLiteral("RV Adler"));
    QVERIFY(db->insertVerein(adler) > 0);
    // Lena has no club at all, and RV Adler has no members. Deleting all clubs is refused even so:
    // a single stored person is enough to block it.
    Athlete loner = makePerson(QStringLiteral("Lena"), QStringLiteral("Ohne"), 0);
    QVERIFY(db->insertSportler(loner) > 0);

    QSignalSpy removed(db, &AddressDB::signalVereinRemoved);
    QVERIFY(!db->deleteAllVereine());
    QCOMPARE(db->lastError, QStringLiteral("Dem Verein sind noch Sportler zugeordnet!"));
    QVERIFY(removed.isEmpty());

    QVERIFY(db->deleteSportler(loner.ID));
    QVERIFY(db->deleteAllVereine());
    // One signal with ID 0 stands for all clubs, instead of one signal per row. Receivers have to
    // treat 0 as "everything gone".
    QCOMPARE(ids(removed), QList<int>{0});
    JorvDBList<Club> clubs;
    QVERIFY(db->getVereine(clubs, nullptr, 0));
    QVERIFY(clubs.isEmpty());
}

void TestAddressDB::deleteSportlerAndWettkampf()
{
    QSignalSpy persons(db, &AddressDB::signalSportlerRemoved);
    QSignalSpy competitions(db, &AddressDB::signalWettkampfRemoved);

    QVERIFY(!db->deleteSportler(0));
    QCOMPARE(db->lastError, QStringLiteral("Der angegebene Index ist ungültig (<=0)."));
    // Started after the person delete, so the empty trace below speaks for deleteWettkampf()
    // alone: a refused ID does not reach the database.
    SqlTrace trace(db);
    QVERIFY(!db->deleteWettkampf(0));
    QCOMPARE(db->lastError, QStringLiteral("Der angegebene Index ist ungültig (<=0)."));
    QVERIFY(trace.statements.isEmpty());
    QVERIFY(persons.isEmpty());
    QVERIFY(competitions.isEmpty());

    // A row that is not there is deleted without complaint.
    QVERIFY(db->deleteSportler(42));
    QVERIFY(db->deleteWettkampf(43));
    // The removed signal follows a statement that succeeded, even if it hit no row. It does not
    // prove that there was something to delete.
    QCOMPARE(ids(persons), QList<int>{42});
    QCOMPARE(ids(competitions), QList<int>{43});

    QVERIFY(db->exec("DROP TABLE wettkampf;"));
    QVERIFY(!db->deleteWettkampf(43));
    QCOMPARE(db->lastError, QStringLiteral("Der angegebene Index ist ungültig (<=0)."));
    QCOMPARE(competitions.size(), 1);
}

void TestAddressDB::joinSportler_data()
{
    QTest::addColumn<int>("id1");
    QTest::addColumn<int>("id2");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("deleted");
    QTest::addColumn<bool>("merged");

    // The smaller positive ID survives whatever the order of the arguments, and the other person
    // is deleted: 7 and 3 as well as 3 and 7 leave 3.
    QTest::newRow("7 and 3") << 7 << 3 << 3 << QList<int>{7} << true;
    QTest::newRow("3 and 7") << 3 << 7 << 3 << QList<int>{7} << true;
    QTest::newRow("5 and 5") << 5 << 5 << 5 << QList<int>() << false;
    // Zero stands for no person. Two zeros leave nobody and give -1, while 0 with 4 gives 4
    // without a delete, so merged stays false.
    QTest::newRow("0 and 0") << 0 << 0 << -1 << QList<int>() << false;
    QTest::newRow("0 and 4") << 0 << 4 << 4 << QList<int>() << false;
    QTest::newRow("4 and 0") << 4 << 0 << 4 << QList<int>() << false;
    // A negative ID loses against a positive one although it is the smaller number: -1 and 3 give
    // 3, and -1 is passed to the delete.
    QTest::newRow("negative counts as larger") << -1 << 3 << 3 << QList<int>{-1} << true;
}

void TestAddressDB::joinSportler()
{
    QFETCH(int, id1);
    QFETCH(int, id2);
    QFETCH(int, result);
    QFETCH(QList<int>, deleted);
    QFETCH(bool, merged);

    // A new file hands out 1 to 7 here, so the IDs used by the data rows exist.
    for (int i = 0; i < 7; ++i) {
        Athlete a = makePerson(QStringLiteral("P%1").arg(i), QStringLiteral("Q"), 0);
        QVERIFY(db->insertSportler(a) > 0);
    }
    // Set to the opposite of what is expected, so the check below passes only if joinSportler()
    // writes the flag itself, also in the cases where nothing is merged.
    db->lastJoinMerged = !merged;
    DebugLog log;
    QCOMPARE(db->joinSportler(id1, id2), result);
    QCOMPARE(db->deleted, deleted);
    QCOMPARE(db->lastJoinMerged, merged);
    QVERIFY(log.messages.contains(QString::asprintf("Sportler %d + %d joined to ID=%d", id1, id2, result)));
    if (merged)
        QVERIFY(log.messages.contains(QString::asprintf("doing joinSportler removing ID=%d", deleted.first())));
    JorvDBList<Athlete> persons;
    QVERIFY(db->getPersons(persons, nullptr, 0));
    // A merge with a positive ID removes one of the seven rows. Passing -1 to the delete removes
    // none, so that row still finds seven.
    QCOMPARE(persons.size(), (merged && deleted.first() > 0) ? 6 : 7);
}

void TestAddressDB::receiverMayReadAgain()
{
    Club adler = makeClub(QStringLiteral("RV Adler"));
    int seen = -1;
    bool lockFree = false;
    // Sender and receiver live in the same thread, so the lambda runs inside insertVerein(), at
    // the moment of the emit. It captures locals by reference, which holds because cleanup()
    // deletes db, and the connection with it, before another test runs.
    connect(db, &AddressDB::signalVereinChanged, this, [&](int id) {
        // tryLock() returns at once instead of waiting. Only a lock that was really taken is
        // released, since unlocking a mutex one does not hold is undefined.
        lockFree = db->mutex.tryLock();
        if (lockFree)
            db->mutex.unlock();
        Club read;
        // The receiver reads the row within the signal. That the ID is found shows that the row
        // was written before the signal went out.
        seen = db->getVerein(read, id, true) ? read.ID : 0;
    });
    QVERIFY(db->insertVerein(adler) > 0);
    QVERIFY(lockFree);
    QCOMPARE(seen, adler.ID);
}

void TestAddressDB::personReads()
{
    Athlete anna = makePerson(QStringLiteral("Anna"), QStringLiteral("Berg"), 0);
    Athlete carl = makePerson(QStringLiteral("Carl"), QStringLiteral("Dorn"), 0);
    // Roles are bits that can be combined. Carl holds two of them and must therefore turn up in
    // two of the lists below, but not among the athletes.
    carl.attributes = Athlete::CommissaireRole | Athlete::ResponsibleRole;
    Athlete eva = makePerson(QStringLiteral("Eva"), QStringLiteral("Frei"), 0);
    eva.attributes = Athlete::ResponsibleRole;
    for (Athlete* a : {&anna, &carl, &eva})
        QVERIFY(db->insertSportler(*a) > 0);

    const auto names = [](const JorvDBList<Athlete>& list) {
        QStringList out;
        for (const Athlete& a : list)
            out.append(a.Vorname);
        return out;
    };
    // The same list is used for the reads one after the other. Anna missing from the second result
    // shows that a read replaces the content and does not append.
    JorvDBList<Athlete> list;
    QVERIFY(db->getAthletes(list, nullptr, 1));
    QCOMPARE(names(list), QStringList{QStringLiteral("Anna")});
    QVERIFY(db->getCommissaires(list, nullptr, 1));
    QCOMPARE(names(list), QStringList{QStringLiteral("Carl")});
    QVERIFY(db->getResponsibles(list, nullptr, 1));
    QCOMPARE(names(list), (QStringList{QStringLiteral("Carl"), QStringLiteral("Eva")}));
    QVERIFY(db->getPersons(list, nullptr, 1));
    QCOMPARE(list.size(), 3);

    Athlete read;
    QVERIFY(db->getAthlete(read, carl.ID));
    QCOMPARE(read.Nachname, QStringLiteral("Dorn"));
    QVERIFY(db->getPerson(read, eva.ID));
    QCOMPARE(read.Nachname, QStringLiteral("Frei"));
    // 0 is neither a person nor, as a negative number would be, the contact of a club.
    QVERIFY(!db->getPerson(read, 0));
}

void TestAddressDB::expandedAthlete()
{
    Club adler = makeClub(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
    QVERIFY(db->insertVerein(adler) > 0);
    Athlete anna = makePerson(QStringLiteral("Anna"), QStringLiteral("Berg"), adler.ID);
    Athlete lena = makePerson(QStringLiteral("Lena"), QStringLiteral("Ohne"), 0);
    QVERIFY(db->insertSportler(anna) > 0);
    QVERIFY(db->insertSportler(lena) > 0);

    ExpandedAthlete item;
    QVERIFY(db->getExpandedAthlete(item, anna.ID));
    QCOMPARE(item.Vorname, QStringLiteral("Anna"));
    QCOMPARE(item.clubName, QStringLiteral("RV Adler"));
    QCOMPARE(item.clubVerband, QStringLiteral("BDR"));

    // The result is false because there is no club, yet the person's fields are filled in. A
    // caller that only needs the person may still use them after comparing the ID.
    QVERIFY(!db->getExpandedAthlete(item, lena.ID));
    QCOMPARE(item.Vorname, QStringLiteral("Lena"));
    QCOMPARE(item.ID, lena.ID);
    // item still held RV Adler from the read before, so the club fields must be cleared and not
    // just skipped.
    QVERIFY(item.clubName.isEmpty());
    QVERIFY(item.clubVerband.isEmpty());

    ExpandedAthlete untouched;
    untouched.clubName = QStringLiteral("keep");
    // Here the person itself is missing, and the club name set beforehand stays. False thus covers
    // two cases: person without club, and no person.
    QVERIFY(!db->getExpandedAthlete(untouched, 99));
    QCOMPARE(untouched.clubName, QStringLiteral("keep"));
}

void TestAddressDB::batchReadsAsSingleReads_data()
{
    // IDs 1 and 2 are clubs and persons; 3 has no club, 4 a club that is
    // not stored; from 5 on, when asked for, 1,200 more persons.
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<bool>("many");

    QList<int> range;
    for (int id = 1; id <= 1300; ++id)
        range.append(id);
    QTest::newRow("stored") << QList<int>{1, 2} << false;
    // A mixed list: 3 has club 0, and 4 points to a club that is not stored. Both can be read as
    // plain persons, but whether they belong in the expanded result is decided by the single read,
    // which the batch must match.
    QTest::newRow("without stored club") << QList<int>{3, 4, 1} << false;
    QTest::newRow("missing") << QList<int>{2, 9999, 5} << false;
    // The smallest int is among the IDs because it has no positive counterpart, so code that
    // negates an ID or takes its absolute value would overflow on it.
    QTest::newRow("zero and below") << QList<int>{0, -1, -2, std::numeric_limits<int>::min(), 2} << false;
    QTest::newRow("repeated") << QList<int>{2, 1, 2, 2, 1} << false;
    QTest::newRow("none") << QList<int>() << false;
    // IDs up to 1300 are asked for while the stored ones end at 1200, so a long list also contains
    // gaps.
    QTest::newRow("more than 500") << range << true;
    QList<int> backwards = range;
    std::reverse(backwards.begin(), backwards.end());
    // Each ID occurs twice and far apart, so the two occurrences may fall into different
    // statements. The result must still hold it once.
    QTest::newRow("more than 500, backwards and repeated") << backwards + range << true;
}

void TestAddressDB::batchReadsAsSingleReads()
{
    QFETCH(QList<int>, ids);
    QFETCH(bool, many);

    Club adler = makeClub(QStringLiteral("RV Adler"), QStringLiteral("BDR"));
    adler.logo.setPng(QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    // With an empty logo, clubText() would give the same text with and without it, and the
    // comparison could not show whether the flag is obeyed.
    QVERIFY(!adler.logo.png.isEmpty());
    Club falke = makeClub(QStringLiteral("RSV Falke"));
    QVERIFY(db->insertVerein(adler) == 1);
    QVERIFY(db->insertVerein(falke) == 2);
    // The position gives the person: ID 1 is in club 1, ID 2 in club 2, ID 3 in none and ID 4 in
    // club 77, which does not exist.
    const QList<int> clubOf{1, 2, 0, 77};
    for (int i = 0; i < clubOf.size(); ++i) {
        Athlete person = makePerson(QStringLiteral("P%1").arg(i + 1), QStringLiteral("N"), clubOf.at(i));
        QVERIFY(db->insertSportler(person) == i + 1);
    }
    if (many) {
        // One transaction for all rows instead of one per insert. The club is id % 3, so person 5
        // gets club 2 and person 6 gets none.
        QStringList statements{QStringLiteral("BEGIN;")};
        for (int id = 5; id <= 1200; ++id)
            statements << QStringLiteral("INSERT INTO sportler (Verein, ID, Vorname, Nachname) VALUES (%1, %2, 'V%2', 'N');")
                              .arg(id % 3)
                              .arg(id);
        statements << QStringLiteral("COMMIT;");
        QVERIFY(db->exec(statements.join(QString())));
    }

    const auto clubText = [](const Club& club) { return club.Name + QString::fromLatin1(club.logo.png.toBase64()); };
    QMap<int, QString> persons;
    QMap<int, QString> expanded;
    QMap<int, QString> clubs[2]; // without and with logo
    // The single reads build the expected result. An ID is entered only when its read returns
    // true, so refused, missing and clubless cases drop out by the same rule that the batch has to
    // follow.
    for (int id : ids) {
        Athlete person;
        if (db->getAthlete(person, id))
            persons.insert(id, personText(person));
        ExpandedAthlete item;
        if (db->getExpandedAthlete(item, id))
            expanded.insert(id, personText(item) + item.clubName + QLatin1Char('/') + item.clubVerband);
        for (int withLogo : {0, 1}) {
            Club club;
            if (Club::getById(db, club, id, withLogo == 1))
                clubs[withLogo].insert(id, clubText(club));
        }
    }

    QHash<int, Athlete> personsRead;
    QVERIFY(Athlete::getByIds(db, ids, personsRead));
    // The hashes come without a fixed order; copying them into a QMap sorts them by ID and lets
    // the two sides be compared in one step.
    QMap<int, QString> batch;
    for (auto it = personsRead.cbegin(); it != personsRead.cend(); ++it) {
        // A person filed under another person's ID would go unnoticed in a comparison of sizes, so
        // key and record are matched first.
        QCOMPARE(it.value().ID, it.key());
        batch.insert(it.key(), personText(it.value()));
    }
    QCOMPARE(batch, persons);

    QHash<int, ExpandedAthlete> expandedRead;
    SqlTrace trace(db);
    QVERIFY(db->getExpandedAthletes(expandedRead, ids));
    // A statement per few hundred IDs, not one per ID.
    QVERIFY(trace.recordStatements().size() <= 6);
    batch.clear();
    for (auto it = expandedRead.cbegin(); it != expandedRead.cend(); ++it)
        batch.insert(it.key(), personText(it.value()) + it.value().clubName + QLatin1Char('/') + it.value().clubVerband);
    QCOMPARE(batch, expanded);

    for (int withLogo : {0, 1}) {
        QHash<int, Club> clubsRead;
        QVERIFY(Club::getByIds(db, ids, clubsRead, withLogo == 1));
        batch.clear();
        for (auto it = clubsRead.cbegin(); it != clubsRead.cend(); ++it)
            batch.insert(it.key(), clubText(it.value()));
        QCOMPARE(batch, clubs[withLogo]);
    }
}

// The reads by ID through kept statements against the reads of many IDs in
// a statement, on generated files (persons whose club value is a stored
// club, a missing one, none, NULL, a text, a number beyond an int; IDs
// deleted between) and hundreds of generated lists of IDs (repeated,
// missing, zero and below): the same persons, each whole, and the same
// stored clubs.
void TestAddressDB::eachByIdAsByIds()
{
    int lists = 0;
    int personsRead = 0;
    int clubsRead = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // A plain AddressDB, as no deletions need recording, and a file of its own for each seed.
        AddressDB file;
        QVERIFY(file.open(tempFilePath(QStringLiteral("each-%1.ldb").arg(seed)), false));
        // The number sequence of mt19937 is fixed by the C++ standard, so a seed that fails can be
        // run again with the same numbers.
        std::mt19937 rng(seed);
        // Gives 0 to n - 1; n must be above zero, since the remainder by zero is undefined.
        const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        QList<int> clubs;
        for (int i = 0; i < 8; ++i) {
            Club club = makeClub(QStringLiteral("Club %1").arg(i));
            QVERIFY(file.insertVerein(club) > 0);
            clubs << club.ID;
        }
        // takeAt(3) removes the fourth club from the list and from the file together, so clubs
        // holds stored IDs only. Its ID is 4 in a new file, which is the "4" among the odd values
        // below.
        QVERIFY(file.exec(QStringLiteral("DELETE FROM vereine WHERE ID = %1;").arg(clubs.takeAt(3))));
        // The text starts with the digits of a stored club, so a conversion that stops at the
        // first letter would find a club where a strict one finds none. The long number is 2 to
        // the power of 40, which a 32-bit int cannot hold.
        const QStringList oddClubs = {QStringLiteral("NULL"), QStringLiteral("'%1x'").arg(clubs.first()),
                                      QStringLiteral("1099511627776"), QStringLiteral("0"), QStringLiteral("4"),
                                      QStringLiteral("-7")};
        QStringList statements{QStringLiteral("BEGIN;")};
        const int persons = 150 + pick(100);
        for (int id = 1; id <= persons; ++id) {
            const QString club = pick(4) == 0 ? oddClubs.at(pick(oddClubs.size()))
                                              : QString::number(clubs.at(pick(clubs.size())));
            // Seconds at noon, or a bare year as older files hold.
            const QString born = pick(5) == 0 ? QString::number(1950 + pick(60))
                                              : QString::number(qint64(pick(1500000000)));
            // Written as raw SQL because an Athlete holds its club as an int and could not carry
            // NULL or a text into the column. The surplus blanks in the first name let both read
            // paths show how they treat them.
            statements << QStringLiteral("INSERT INTO sportler (Verein, ID, Jahrgang, Vorname, Nachname, m_w, "
                                         "Nation, Attributes) VALUES (%1, %2, %3, ' V%2  x', 'N%4', '%5', 'GER', 'A');")
                              .arg(club)
                              .arg(id)
                              .arg(born)
                              .arg(pick(1000))
                              .arg(pick(2) ? QStringLiteral("w") : QStringLiteral("m"));
        }
        // Takes out about every seventh person, so the gaps lie between stored IDs and not only
        // behind the last one. The blank after the percent sign keeps arg() from taking it for a
        // place marker.
        statements << QStringLiteral("DELETE FROM sportler WHERE ID % 7 = %1;").arg(pick(7))
                   << QStringLiteral("COMMIT;");
        QVERIFY(file.exec(statements.join(QString())));

        for (int list = 0; list < 100; ++list, ++lists) {
            QList<int> ids;
            // Sizes run from 0 to 12, so the empty list is among the cases too.
            const int size = pick(13);
            for (int i = 0; i < size; ++i)
                ids << (pick(6) == 0 ? -pick(3) : 1 + pick(persons + 5));
            if (size > 0 && pick(3) == 0)
                ids << ids.at(pick(size));
            QHash<int, Athlete> many;
            QHash<int, Athlete> each;
            QVERIFY(Athlete::getByIds(&file, ids, many));
            QVERIFY(Athlete::getEachById(&file, ids, each));
            // Equal size together with the contains() check in the loop means equal sets of IDs:
            // neither path may return a person that the other leaves out.
            QCOMPARE(each.keys().size(), many.keys().size());
            QList<int> clubIds = ids;
            for (auto it = many.cbegin(); it != many.cend(); ++it) {
                QVERIFY(each.contains(it.key()));
                QCOMPARE(personText(each.value(it.key())), personText(it.value()));
                // The club values as read are added to the list, so missing clubs and converted
                // odd values are looked up as well, next to the person IDs that happen to match a
                // club.
                clubIds << it.value().Verein;
                ++personsRead;
            }
            QHash<int, Club> read;
            QSet<int> stored;
            QVERIFY(Club::getByIds(&file, clubIds, read, false));
            // storedIds() tells which of the IDs have a row, without reading the clubs. It has to
            // name the same IDs as the full read; both sides are sorted because sets and hashes
            // have no order of their own.
            QVERIFY(RecordTable::storedIds(&file, "vereine", clubIds, stored));
            clubsRead += read.size();
            QList<int> readKeys = read.keys();
            QList<int> storedKeys = stored.values();
            std::sort(readKeys.begin(), readKeys.end());
            std::sort(storedKeys.begin(), storedKeys.end());
            QCOMPARE(storedKeys, readKeys);
        }
    }
    QCOMPARE(lists, 300);
    // Not a comparison of nothing.
    QVERIFY2(personsRead > 1000 && clubsRead > 500,
             qPrintable(QStringLiteral("%1 %2").arg(personsRead).arg(clubsRead)));
}

void TestAddressDB::clubContactAsPerson()
{
    Club adler = makeClub(QStringLiteral("RV Adler"));
    adler.Nation = QStringLiteral("AUT");
    // The contact is stored as one text and split at the comma when read as a person: Kern becomes
    // the last name, Karl the first.
    adler.contact.setName(QStringLiteral("Kern, Karl"));
    adler.contact.setEmail(QStringLiteral("karl@example.org"));
    QVERIFY(db->insertVerein(adler) > 0);

    Athlete item;
    // A negative ID addresses the contact of the club with the positive number, so -1 is the
    // contact of club 1. The role is set and the nation taken from the club, since the contact was
    // given neither here.
    QVERIFY(db->getPerson(item, -adler.ID));
    QCOMPARE(item.Nachname, QStringLiteral("Kern"));
    QCOMPARE(item.Vorname, QStringLiteral("Karl"));
    QCOMPARE(item.Email, QStringLiteral("karl@example.org"));
    QCOMPARE(item.Verein, adler.ID);
    QVERIFY(item.attributes & Athlete::FachwartRole);
    QCOMPARE(item.Nation, QStringLiteral("AUT"));

    QVERIFY(!db->getPerson(item, -99));
    // Turning this value into a club ID by negation would overflow an int, so it has to be refused
    // like a club that does not exist.
    QVERIFY(!db->getPerson(item, std::numeric_limits<int>::min()));
}

void TestAddressDB::portablePerson()
{
    Club adler = makeClub(QStringLiteral("RV Adler"));
    Club twin1 = makeClub(QStringLiteral("RV Zwilling"));
    Club twin2 = makeClub(QStringLiteral("RV Zwilling"));
    for (Club* c : {&adler, &twin1, &twin2})
        QVERIFY(db->insertVerein(*c) > 0);
    Athlete anna = makePerson(QStringLiteral("Anna"), QStringLiteral("Berg"), adler.ID);
    Athlete zora = makePerson(QStringLiteral("Zora"), QStringLiteral("Zahn"), twin1.ID);
    QVERIFY(db->insertSportler(anna) > 0);
    QVERIFY(db->insertSportler(zora) > 0);

    // The form is last name, comma, first name, a bar and the club name. It holds no IDs, so it
    // can be looked up again by names alone.
    QCOMPARE(db->portablePerson(anna.ID), QStringLiteral("Berg, Anna|RV Adler"));
    QCOMPARE(db->resolvePortablePerson(QStringLiteral("Berg, Anna|RV Adler")), anna.ID);
    // For a club contact the club name alone is the text, without a bar, and resolving it gives
    // back the negative ID.
    QCOMPARE(db->portablePerson(-adler.ID), QStringLiteral("RV Adler"));
    QCOMPARE(db->resolvePortablePerson(QStringLiteral("RV Adler")), -adler.ID);

    // Two clubs share this name, so the text fits more than one entry. The answer is 0 and not a
    // pick of one of them, even for Zora, who exists only once.
    QCOMPARE(db->resolvePortablePerson(QStringLiteral("RV Zwilling")), 0);
    QCOMPARE(db->resolvePortablePerson(QStringLiteral("Zahn, Zora|RV Zwilling")), 0);
    // 0 also covers a person who is not in the named club and a text with more than one bar.
    QCOMPARE(db->resolvePortablePerson(QStringLiteral("Kern, Karl|RV Adler")), 0);
    QCOMPARE(db->resolvePortablePerson(QStringLiteral("a|b|c")), 0);
}

void TestAddressDB::nameIcons()
{
    Nations table;
    // The table for nations is not among the five that a new address file gets, so the test
    // creates it before the first insert.
    QVERIFY(table.createTable(db));

    QSignalSpy changed(db, &AddressDB::signalNameIconChanged);
    QSignalSpy removed(db, &AddressDB::signalNameIconRemoved);
    // Guards against a spy that is not connected, which would stay empty and let a check for no
    // signals pass for the wrong reason.
    QVERIFY(changed.isValid());

    Nations nation;
    nation.setName(QStringLiteral("XYZ"));
    nation.setLongName(QStringLiteral("Xyzland"));
    const int id = db->insertNameIcon(nation);
    QVERIFY(id > 0);
    QCOMPARE(changed.size(), 1);
    // These signals carry the whole record and not just an ID, so the value has to be taken out of
    // the QVariant as a NameIcon.
    QCOMPARE(changed.first().first().value<NameIcon>().Name, QStringLiteral("XYZ"));
    QCOMPARE(changed.first().first().value<NameIcon>().ID, id);

    nation.setLongName(QStringLiteral("Xyz"));
    QVERIFY(db->updateNameIcon(nation));
    QCOMPARE(changed.size(), 2);

    QVERIFY(db->deleteNameIcon(nation));
    // The passed object loses its ID, which marks it as not stored any more. The signal still
    // carries the old ID and the last long name, so receivers can find the entry in their own
    // lists.
    QCOMPARE(nation.ID, 0);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().first().value<NameIcon>().ID, id);
    QCOMPARE(removed.first().first().value<NameIcon>().LongName, QStringLiteral("Xyz"));

    // Refusals emit nothing.
    QVERIFY(!db->updateNameIcon(nation));
    QCOMPARE(db->lastError, QStringLiteral("updateNameIcon(): failed"));
    QVERIFY(!db->deleteNameIcon(nation));
    QCOMPARE(db->lastError, QStringLiteral("Der angegebene Index ist ungültig (<=0)."));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(removed.size(), 1);
}

// Stands inside the namespace because the class name is used without a qualifier.
JORV_TEST_MAIN(TestAddressDB)

} // namespace tst_addressdb
#include "tst_addressdb.moc"
