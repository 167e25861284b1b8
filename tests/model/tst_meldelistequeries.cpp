/*
 * Checks how MeldeListeDB builds its entry queries, fills records and objects from the rows, and
 * composes the display name of an entry. Each test stores its own rows in the database that init()
 * opens, some through the class and some by plain SQL, and then compares what the getters return,
 * the SQL text they send, or what they log. The starter getters fill Starter_t records and the
 * competitor getters fill ACCompetitorData objects; one test relies on a record read also running
 * the object read and logging a difference in size. Expected IDs such as 1 and 2 follow from the
 * order of insertion into an empty file, so the order of the store calls matters. The naming tests
 * also hand the database to JorvProps, which cleanup() undoes.
 */
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "entriesfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_meldelistequeries {

// A database with start numbers, as the layers above give them.
class NumberedEntries : public MeldeListeDB
{
public:
    // Ten times the ID, so a start number can't be mistaken for the ID itself: entry 2 must come
    // back with 20.
    int getStartNr(int ID) override { return ID * 10; }
};

namespace {

// Compared character by character in whereTexts(), odd spacing included, so a change to the
// query's column list or blanks has to be repeated here. The LEFT JOIN keeps entries without a
// team in the result.
const QString selectText = QStringLiteral(
    "SELECT starter.ID, starter.Verein, starter.WbName,starter.s0, starter.s1, starter.s2, starter.s3, "
    "starter.s4, starter.s5,starter.Prufsumme, starter.PbDatum, starter.PbOrt, starter.m_w, starter.Diszi, "
    "starter.AK ,starter.Bestleistung, starter.aufgestellt ,starter.u0, starter.u1, starter.u2, starter.u3, "
    "starter.u4, starter.u5, starter.u6, starter.u7, starter.u8, starter.u9, starter.u10 ,starter.u11, "
    "starter.u12, starter.u13, starter.u14, starter.u15, starter.u16, starter.u17, starter.u18, starter.u19, "
    "starter.u20,starter.u21, starter.u22, starter.u23, starter.u24, starter.u25, starter.u26, starter.u27 "
    ",starter.u28 ,starter.u29, starter.teamID , Teams.BestDatum, Teams.BestOrt, Teams.Best FROM starter "
    "LEFT JOIN Teams ON starter.teamID =  Teams.ID ");

// A record whose bytes are all zero. As a filter it restricts nothing, because a field left at 0
// adds no condition, so tests set just the fields they mean.
Starter_t zeroed()
{
    Starter_t s;
    memset(&s, 0, sizeof(s));
    return s;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
QStringList names(const PointerList<Starter_t>& list)
{
    QStringList out;
    for (const Starter_t* s : list.items)
        out.append(QString::fromUtf8(s->WbName));
    return out;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so no row sees
// entries stored by another. As the Q_OBJECT class is in a source file, its generated moc code
// must be included at the end.
class TestMeldeListeQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void whereTexts_data();
    void whereTexts();
    void clubAndDisciplineFilter();
    void athleteFilterComparesPlaces();
    void teamBestResultShown();
    void storedTextsCutAndSafe();
    void queryFailure();
    void byId();
    void combinedAndTeamReads();
    void startNumbersFromTheSlot();
    void crossCheckIsOnlyLogged();
    void makeStarterNameSingleAndPair_data();
    void makeStarterNameSingleAndPair();
    void makeStarterNamePairCut();
    void makeStarterNameOfAHeldFile_data();
    void makeStarterNameOfAHeldFile();
    void makeStarterNameTeam_data();
    void makeStarterNameTeam();

private:
    int addPerson(const QString& first, const QString& last, int club);
    // Takes the record by value: insertStarter() writes into the record it gets, for example the
    // start number, and the caller's copy stays as it was and can be stored again.
    int store(Starter_t s);

    // Null between tests, and also once startNumbersFromTheSlot() has given it up.
    MeldeListeDB* db = nullptr;
    // Lives longer than the database: created before it and deleted after it.
    PromptRecorder* prompts = nullptr;
};

void TestMeldeListeQueries::init()
{
    prompts = new PromptRecorder;
    db = new MeldeListeDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("entries.ldb")), false));
}

// Also runs after a failed test. JorvProps has to let go of the database before it is deleted, or
// it would keep a dangling pointer. The global name order is reset so that it can't leak into the
// next test.
void TestMeldeListeQueries::cleanup()
{
    JorvProps::setDB(nullptr);
    lastNameFirst = false;
    delete db;
    db = nullptr;
    delete prompts;
    prompts = nullptr;
}

int TestMeldeListeQueries::addPerson(const QString& first, const QString& last, int club)
{
    Athlete a = newPerson(first, last, club);
    return db->insertSportler(a);
}

int TestMeldeListeQueries::store(Starter_t s)
{
    return db->insertStarter(s);
}

// Each row gives a filter, an order number and the text expected after selectText. A filter that
// yields no condition leaves out WHERE, and orders 0 and 9 leave out ORDER BY, so just " ;"
// remains.
void TestMeldeListeQueries::whereTexts_data()
{
    QTest::addColumn<Starter_t>("filter");
    QTest::addColumn<bool>("withFilter");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("tail");

    QTest::newRow("all") << zeroed() << false << 0 << QStringLiteral(" ;");
    QTest::newRow("empty filter") << zeroed() << true << 9 << QStringLiteral(" ;");

    // An ID outranks the other fields: discipline 2 is set too, but doesn't appear in the
    // condition.
    Starter_t byId = zeroed();
    byId.ID = 7;
    byId.Diszi = 2;
    QTest::newRow("ID alone") << byId << true << 5 << QStringLiteral(" WHERE starter.ID = 7 ORDER BY starter.ID ASC;");

    // A team outranks the club in the same way, so club 12 is missing from the text. Order 6 sorts
    // by descending ID, order 5 above by ascending ID.
    Starter_t byTeam = zeroed();
    byTeam.teamID = 3;
    byTeam.Verein = 12;
    QTest::newRow("team alone") << byTeam << true << 6
                                << QStringLiteral(" WHERE starter.TeamID = 3 ORDER BY starter.ID DESC;");

    // A club condition also lets in entries with a negative club number, whatever club is asked
    // for. The discipline is compared as quoted text, the club as a number.
    Starter_t clubDiscipline = zeroed();
    clubDiscipline.Verein = 12;
    clubDiscipline.Diszi = 4;
    QTest::newRow("club and discipline")
        << clubDiscipline << true << 0
        << QStringLiteral(" WHERE (starter.Verein = 12 OR starter.Verein < 0) AND starter.Diszi = '4' ;");

    // ID and team stay 0 here, since either would displace the other conditions. The double quotes
    // in the name first become single ones and are then doubled for SQL, so Anna "B" ends up as
    // 'Anna ''B'''. The value 2 in m_w is written as 'w', and places left at 0, such as s0, add
    // nothing.
    Starter_t every = zeroed();
    every.Verein = -1;
    strcpy(every.WbName, "Anna \"B\"");
    every.m_w = 2;
    every.Diszi = 1;
    every.AK = 3;
    every.aufgestellt = 1250;
    every.s2 = 44;
    every.s5 = 45;
    QTest::newRow("every field")
        << every << true << 1
        << QStringLiteral(" WHERE (starter.Verein = -1 OR starter.Verein < 0) AND starter.WbName = 'Anna ''B''' AND "
                          "starter.m_w = 'w' AND starter.Diszi = '1' AND starter.AK = '3' AND "
                          "starter.aufgestellt = 1250 AND starter.s2 = 44  AND starter.s5 = 45  ORDER BY starter.Diszi;");

    QTest::newRow("order 2") << zeroed() << false << 2 << QStringLiteral(" ORDER BY starter.AK;");
    QTest::newRow("order 3") << zeroed() << false << 3 << QStringLiteral(" ORDER BY aufgestellt;");
    QTest::newRow("order 4") << zeroed() << false << 4 << QStringLiteral(" ORDER BY Bestleistung;");
}

// Takes the first traced statement, because getStarter() can send further ones for its comparison
// with the object list. value(0) gives an empty text if nothing was traced, so the comparison
// fails instead of reading past the end.
void TestMeldeListeQueries::whereTexts()
{
    QFETCH(Starter_t, filter);
    QFETCH(bool, withFilter);
    QFETCH(int, order);
    QFETCH(QString, tail);
    QVERIFY(store(zeroed()) > 0);

    PointerList<Starter_t> list;
    SqlTrace trace(db);
    QVERIFY(db->getStarter(list, withFilter ? &filter : nullptr, order));
    QCOMPARE(trace.recordStatements().value(0), selectText + tail);
    // The list must own the records put into it, or they would leak when it is refilled or
    // destroyed.
    QVERIFY(list.autoDelete);
}

void TestMeldeListeQueries::clubAndDisciplineFilter()
{
    QVERIFY(store(plainEntry(12, QStringLiteral("A12 d4"), 4)) > 0);
    QVERIFY(store(plainEntry(12, QStringLiteral("A12 d1"), 1)) > 0);
    QVERIFY(store(plainEntry(13, QStringLiteral("A13 d4"), 4)) > 0);
    QVERIFY(store(plainEntry(-13, QStringLiteral("SG d4"), 4)) > 0);
    QVERIFY(store(plainEntry(-2, QStringLiteral("SG d1"), 1)) > 0);

    // IDs follow the store order, so order 5 puts "A12 d4" (ID 1) before "SG d4" (ID 4). The
    // latter passes with club -13 because negative clubs match any club filter; club 13 does not.
    Starter_t filter = zeroed();
    filter.Verein = 12;
    filter.Diszi = 4;
    PointerList<Starter_t> list;
    QVERIFY(db->getStarter(list, &filter, 5));
    QCOMPARE(names(list), (QStringList{QStringLiteral("A12 d4"), QStringLiteral("SG d4")}));

    // Order 6 reverses the IDs: "SG d1" has ID 5 and precedes "SG d4" with ID 4. Club -1 is stored
    // nowhere, so both are found through the negative-club condition alone.
    filter = zeroed();
    filter.Verein = -1;
    QVERIFY(db->getStarter(list, &filter, 6));
    QCOMPARE(names(list), (QStringList{QStringLiteral("SG d1"), QStringLiteral("SG d4")}));

    // Refilling an owning list frees the old records (checked by the
    // sanitizer build) and keeps owning.
    QVERIFY(db->getStarter(list, nullptr, 1));
    // Order 1 sorts by discipline, so the two entries of discipline 1 come first and the three of
    // discipline 4 last.
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.at(0)->Diszi, 1);
    QCOMPARE(list.at(4)->Diszi, 4);
}

// The same number 9 is looked for in two places. It is stored in s2, so the filter on s2 finds the
// entry and the filter on s0 must not.
void TestMeldeListeQueries::athleteFilterComparesPlaces()
{
    QVERIFY(store(plainEntry(12, QStringLiteral("Vierer"), 4, {1, 2, 9, 4})) > 0);
    Starter_t filter = zeroed();
    filter.s2 = 9;
    PointerList<Starter_t> list;
    QVERIFY(db->getStarter(list, &filter, 0));
    QCOMPARE(list.size(), 1);
    filter = zeroed();
    filter.s0 = 9;
    QVERIFY(db->getStarter(list, &filter, 0));
    QVERIFY(list.isEmpty());
}

// The best result of a team replaces the entry's own when the entry belongs to one; without a team
// the entry's own values are kept.
void TestMeldeListeQueries::teamBestResultShown()
{
    ACTeamData team;
    team.discipline = 4;
    QVERIFY(db->insertTeam(team) > 0);
    // Set by SQL after insertTeam(), which has filled in team.ID. SQLite reads the double-quoted
    // "Halle" as text, since no column has that name.
    QVERIFY(db->exec(QStringLiteral("UPDATE Teams SET BestDatum = 1700000000, BestOrt = \"Halle\", Best = 2500 WHERE "
                                    "ID = %1;")
                         .arg(team.ID)));
    Starter_t own = plainEntry(12, QStringLiteral("Ohne Team"), 4);
    own.PbDatum = 1600000000;
    strcpy(own.PbOrt, "Bonn");
    own.Bestleistung = 1800;
    const int ownId = store(own);
    QVERIFY(ownId > 0);
    // The same record stored a second time, then attached to the team by SQL. Both rows hold
    // identical results of their own, so a difference on reading can come only from the join.
    const int teamEntry = store(own);
    QVERIFY(db->exec(QStringLiteral("UPDATE starter SET teamID = %1 WHERE ID = %2;").arg(team.ID).arg(teamEntry)));

    Starter_t read;
    QVERIFY(db->getStarterById(read, teamEntry));
    QCOMPARE(read.PbDatum, 1700000000);
    QCOMPARE(QString::fromUtf8(read.PbOrt), QStringLiteral("Halle"));
    QCOMPARE(read.Bestleistung, quint16(2500));
    QCOMPARE(read.teamID, team.ID);
    QVERIFY(db->getStarterById(read, ownId));
    QCOMPARE(read.PbDatum, 1600000000);
    QCOMPARE(QString::fromUtf8(read.PbOrt), QStringLiteral("Bonn"));
    QCOMPARE(read.Bestleistung, quint16(1800));
}

void TestMeldeListeQueries::storedTextsCutAndSafe()
{
    // Written behind the class's back, as another program of the suite may.
    const QString longName = QString(62, QLatin1Char('N')) + QStringLiteral("äX\"yz");
    QVERIFY(db->exec(QStringLiteral("INSERT INTO starter (ID, Verein, WbName, PbOrt, u0, u1, teamID) VALUES "
                                    "( 1, 0, '%1', 'Halle \"West\"', '1001abcd', '1002a', 0 );")
                         .arg(longName)));
    // Single-byte letters can fill the field completely: of 70, 63 are kept and the last byte is
    // left for the terminator. The name above stops at 62 because its next character needs two
    // bytes.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO starter (ID, Verein, WbName, teamID) VALUES ( 2, 0, '%1', 0 );")
                         .arg(QString(70, QLatin1Char('L')))));
    Starter_t read;
    QVERIFY(db->getStarterById(read, 1));
    // 62 bytes and no half of the two-byte character.
    QCOMPARE(QByteArray(read.WbName), QByteArray(62, 'N'));
    QCOMPARE(QString::fromUtf8(read.PbOrt), QStringLiteral("Halle 'West'"));
    // Eight characters were stored and seven are kept, again leaving room for the terminator; the
    // five-character value below passes unchanged.
    QCOMPARE(QByteArray(read.u0), QByteArray("1001abc"));
    QCOMPARE(QByteArray(read.u1), QByteArray("1002a"));
    QVERIFY(db->getStarterById(read, 2));
    QCOMPARE(QByteArray(read.WbName), QByteArray(63, 'L'));

    // sanitizeStarter on a record filled to the brim.
    Starter_t full;
    // No field has a terminator now, so sanitizeStarter() must set one in each text. Without it
    // the QByteArray and qstrlen() calls below would read on into the next field.
    memset(&full, '"', sizeof(full));
    MeldeListeDB::sanitizeStarter(full);
    QCOMPARE(QByteArray(full.WbName), QByteArray(63, '\''));
    QCOMPARE(QByteArray(full.PbOrt), QByteArray(31, '\''));
    QCOMPARE(int(qstrlen(full.u29)), 7);
}

// The list is filled by a successful read first. After the table is dropped, the failed read must
// return false and empty the list, so a caller never takes old entries for the result, while the
// list goes on owning its records.
void TestMeldeListeQueries::queryFailure()
{
    QVERIFY(store(plainEntry(12, QStringLiteral("Anna"), 1)) > 0);
    PointerList<Starter_t> list;
    QVERIFY(db->getStarter(list, nullptr, 0));
    QCOMPARE(list.size(), 1);
    QVERIFY(db->exec("DROP TABLE starter;"));
    DebugLog log;
    QVERIFY(!db->getStarter(list, nullptr, 0));
    QVERIFY(list.isEmpty());
    QVERIFY(list.autoDelete);
    QVERIFY(log.has(QStringLiteral("getStarter failed: no such table: starter")));
    QCOMPARE(db->lastError, QStringLiteral("no such table: starter"));
}

void TestMeldeListeQueries::byId()
{
    Starter_t s = plainEntry(12, QStringLiteral("Anna"), 1, {3});
    strcpy(s.u0, "1001a");
    const int id = store(s);
    QVERIFY(id > 0);

    Starter_t read;
    // A pattern other than zero, so the byte comparison below proves that a rejected ID clears the
    // whole record and doesn't merely leave it untouched.
    memset(&read, 0x55, sizeof(read));
    QVERIFY(!db->getStarterById(read, 0));
    QCOMPARE(db->lastError, QStringLiteral("Der angegebene Index ist ungültig (<=0)."));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&read), int(sizeof(read))), QByteArray(int(sizeof(read)), '\0'));

    // A valid ID without a row also counts as failure, though for a different reason than ID 0,
    // which is refused with an error text of its own.
    QVERIFY(!db->getStarterById(read, 99));
    QCOMPARE(read.ID, 0);

    QVERIFY(db->getStarterById(read, id));
    QCOMPARE(read.ID, id);
    QCOMPARE(read.Verein, 12);
    QCOMPARE(read.s0, 3);
    QCOMPARE(QByteArray(read.u0), QByteArray("1001a"));
    QCOMPARE(read.m_w, 1);
    QCOMPARE(read.AK, 3);

    ACCompetitorData object;
    // Plays the part of the 0x55 pattern for the object: the old club number must be gone after a
    // failed read.
    object.Verein = 77;
    QVERIFY(!db->getACCompetitorById(object, 0));
    QCOMPARE(object.Verein, 0);
    QVERIFY(!db->getACCompetitorById(object, 99));
    QCOMPARE(object.ID, 0);
    QVERIFY(db->getACCompetitorById(object, id));
    QCOMPARE(object.WbName, QStringLiteral("Anna"));
    QCOMPARE(object.figure(0), QStringLiteral("1001a"));
}

// Entries a, b and c share discipline 1 and differ from each other in m_w or AK, so each combined
// ID has to match exactly one. For example, makeCombinedID(1, 2, 3) leaves out a by its m_w and c
// by both values.
void TestMeldeListeQueries::combinedAndTeamReads()
{
    Starter_t a = plainEntry(12, QStringLiteral("m1 ak3"), 1);
    Starter_t b = plainEntry(12, QStringLiteral("w1 ak3"), 1);
    b.m_w = 2;
    Starter_t c = plainEntry(12, QStringLiteral("m1 ak5"), 1);
    c.AK = 5;
    ACTeamData team;
    team.discipline = 4;
    QVERIFY(db->insertTeam(team) > 0);
    Starter_t d = plainEntry(12, QStringLiteral("Team"), 4, {1, 2, 3, 4});
    d.teamID = team.ID;
    for (const Starter_t& s : {a, b, c, d})
        QVERIFY(store(s) > 0);

    PointerList<Starter_t> list;
    QVERIFY(db->getStarter(list, makeCombinedID(1, 1, 3), 0));
    QCOMPARE(names(list), QStringList{QStringLiteral("m1 ak3")});
    JorvDBList<ACCompetitorData> objects;
    QVERIFY(db->getACCompetitors(objects, makeCombinedID(1, 2, 3), 0));
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects.first().WbName, QStringLiteral("w1 ak3"));

    // Reuses the filled list and object list, so the earlier results must be replaced and not
    // added to.
    QVERIFY(db->getTeamStarters(list, team.ID, 0));
    QCOMPARE(names(list), QStringList{QStringLiteral("Team")});
    QVERIFY(db->getTeamCompetitors(objects, team.ID, 0));
    QCOMPARE(objects.size(), 1);
    QCOMPARE(objects.first().team.ID, team.ID);
}

void TestMeldeListeQueries::startNumbersFromTheSlot()
{
    QVERIFY(store(plainEntry(12, QStringLiteral("Anna"), 1)) > 0);
    PointerList<Starter_t> list;
    QVERIFY(db->getStarter(list, nullptr, 0));
    // The base class supplies no start numbers, so the field reads 0.
    QCOMPARE(list.at(0)->StartNr, 0);

    const QString path = db->fileName;
    // The first database object goes before the second opens the same file. The pointer must be
    // cleared, because cleanup() deletes it again.
    delete db;
    db = nullptr;
    NumberedEntries numbered;
    QVERIFY(numbered.open(path, false));
    Starter_t s = plainEntry(12, QStringLiteral("Berta"), 1);
    // "Anna" already has ID 1, so this entry gets 2. Its start number 20 is written back into the
    // record passed in, without another read.
    QCOMPARE(numbered.insertStarter(s), 2);
    QCOMPARE(s.StartNr, 20);
    QVERIFY(numbered.getStarter(list, nullptr, 5));
    QCOMPARE(list.at(0)->StartNr, 10);
    QCOMPARE(list.at(1)->StartNr, 20);
    Starter_t read;
    QVERIFY(numbered.getStarterById(read, 1));
    QCOMPARE(read.StartNr, 10);
    JorvDBList<ACCompetitorData> objects;
    QVERIFY(numbered.getACCompetitors(objects, nullptr, 6));
    // Descending order puts ID 2 first, hence 20 here, while the ascending record list above
    // begins with 10.
    QCOMPARE(objects.at(0).StartNr, 20);
    ACCompetitorData object;
    QVERIFY(numbered.getACCompetitorById(object, 1));
    QCOMPARE(object.StartNr, 10);
}

void TestMeldeListeQueries::crossCheckIsOnlyLogged()
{
    // The record filter compares places, the object filter the set.
    QVERIFY(store(plainEntry(12, QStringLiteral("Paar"), 2, {9, 4})) > 0);
    // The stored pair is 9, 4 and the filter asks for 4, 9. By places nothing matches, as a set
    // one entry does, which gives "0 -- 1" in the log. The call still succeeds and returns the
    // record result.
    Starter_t filter = zeroed();
    filter.s0 = 4;
    filter.s1 = 9;
    PointerList<Starter_t> list;
    DebugLog log;
    QVERIFY(db->getStarter(list, &filter, 0));
    QVERIFY(list.isEmpty());
    QVERIFY(log.has(QStringLiteral("ACCompetitorList differ in size: 0 -- 1")));
}

void TestMeldeListeQueries::makeStarterNameSingleAndPair_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QStringList>("persons"); // first, last, first, last
    QTest::addColumn<int>("nameFormat");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single") << 1 << QStringList{QStringLiteral("Anna"), QStringLiteral("Muster")} << 0
                            << QStringLiteral("Anna Muster");
    QTest::newRow("single, last name first") << 1 << QStringList{QStringLiteral("Anna"), QStringLiteral("Muster")} << 1
                                             << QStringLiteral("Muster, Anna");
    // With a shared last name the pair gives it once and both first names. With different ones, as
    // in the next list, only the last names remain, sorted: Abel precedes Zorn although Zorn is
    // the first athlete.
    const QStringList sisters{QStringLiteral("Anna"), QStringLiteral("Muster"), QStringLiteral("Berta"),
                              QStringLiteral("Muster")};
    QTest::newRow("pair, one name") << 2 << sisters << 0 << QStringLiteral("Anna + Berta Muster");
    QTest::newRow("pair, one name, last name first") << 2 << sisters << 1 << QStringLiteral("Muster, Anna + Berta");
    const QStringList two{QStringLiteral("Anna"), QStringLiteral("Zorn"), QStringLiteral("Berta"), QStringLiteral("Abel")};
    QTest::newRow("pair, two names") << 2 << two << 0 << QStringLiteral("Abel / Zorn");
    // Only one person is stored and the second ID leads nowhere, so the old name "alt" stays
    // rather than half a pair.
    QTest::newRow("pair, missing person") << 2 << QStringList(two.mid(0, 2)) << 0 << QStringLiteral("alt");
}

void TestMeldeListeQueries::makeStarterNameSingleAndPair()
{
    QFETCH(int, discipline);
    QFETCH(QStringList, persons);
    QFETCH(int, nameFormat);
    QFETCH(QString, expected);
    JorvProps::setDB(db);
    QVERIFY(JorvProps::setNameFormat(nameFormat));
    lastNameFirst = false; // the pair asks the store itself

    QList<int> ids;
    for (int i = 0; i + 1 < persons.size(); i += 2)
        ids.append(addPerson(persons.at(i), persons.at(i + 1), 0));
    // Fills the missing places with an ID that no person has. For a single that second place has
    // no effect; for a pair it is the missing partner.
    while (ids.size() < 2)
        ids.append(99);
    // A single takes the order from this global, which is why it must follow the row's format. For
    // pairs it stays false, so "Muster, Anna + Berta" proves that the format was read from the
    // store.
    if (discipline == 1)
        lastNameFirst = nameFormat == 1;
    Starter_t s = plainEntry(0, QStringLiteral("alt"), discipline, ids);
    db->makeStarterName(s);
    QCOMPARE(QString::fromUtf8(s.WbName), expected);
}

void TestMeldeListeQueries::makeStarterNameOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", or the other program's: "exclusive", "read"
    QTest::addColumn<QString>("expected");
    QTest::newRow("file free") << QString() << QStringLiteral("Muster, Anna + Berta");
    QTest::newRow("another program reads the file") << QStringLiteral("read") << QStringLiteral("Muster, Anna + Berta");
    QTest::newRow("another program holds the file") << QStringLiteral("exclusive") << QStringLiteral("alt");
}

// A pair named while another program holds the file keeps its name: never
// one in the order the file did not give. A reader is no hindrance.
void TestMeldeListeQueries::makeStarterNameOfAHeldFile()
{
    QFETCH(QString, hold);
    QFETCH(QString, expected);
    JorvProps::setDB(db);
    QVERIFY(JorvProps::setNameFormat(1));
    // Stored before the other program takes the file, as are the format above and the ids the
    // entry uses, so the hold affects the naming alone.
    const QList<int> ids{addPerson(QStringLiteral("Anna"), QStringLiteral("Muster"), 0),
                         addPerson(QStringLiteral("Berta"), QStringLiteral("Muster"), 0)};
    Starter_t s = plainEntry(0, QStringLiteral("alt"), 2, ids);
    DebugLog log;
    FileRead read;
    {
        // May be null for the empty text, meaning that nobody holds the file. Otherwise the hold
        // must be confirmed before the call, or the row would test a free file. It lasts to the
        // end of the block.
        const auto other = otherProgram(db->fileName, hold);
        QVERIFY(!other || other->took());
        read = db->makeStarterName(s);
    }
    // The return value tells a caller why the name is unchanged: held() is true for the exclusive
    // hold, and false for the free file and for the mere reader.
    QCOMPARE(read.held(), hold == QLatin1String("exclusive"));
    QCOMPARE(QString::fromUtf8(s.WbName), expected);
    QCOMPARE(log.lines(QtWarningMsg).filter(QStringLiteral("not read outside a read")), QStringList());
}

void TestMeldeListeQueries::makeStarterNamePairCut()
{
    // Lengths chosen so that the 63-byte limit falls inside the "ü". The first names stay whole
    // and the last name gives way: 40 + 9 + 13 bytes make 62, one less than would fit.
    const QString first = QString(40, QLatin1Char('a'));
    const QString last = QString(13, QLatin1Char('m')) + QStringLiteral("üller");
    const int a = addPerson(first, last, 0);
    const int b = addPerson(QStringLiteral("Berta"), last, 0);
    Starter_t s = plainEntry(0, QString(), 2, {a, b});
    db->makeStarterName(s);
    // 40 + 3 + 5 + 1 bytes leave 14 for the last name, whose 14th byte is
    // the first half of its "ü": the name ends before it.
    QCOMPARE(QByteArray(s.WbName), (first + QStringLiteral(" + Berta ") + QString(13, QLatin1Char('m'))).toUtf8());
}

// A team is named after its club plus a number taken over from the old name. "Musterstadt 25" and
// "Musterstadt 2b" lose theirs, while the comma after "II" ends a number properly. An old name
// that already contains the club's name, in whatever case, is left as it is.
void TestMeldeListeQueries::makeStarterNameTeam_data()
{
    QTest::addColumn<QString>("oldName");
    QTest::addColumn<bool>("community");
    QTest::addColumn<QString>("expected");

    QTest::newRow("number kept") << QStringLiteral("Musterstadt Team 2") << false << QStringLiteral("RSV Musterstadt 2");
    QTest::newRow("club name contained") << QStringLiteral("rsv musterstadt 3") << false
                                         << QStringLiteral("rsv musterstadt 3");
    // The numeral begins at the sixth character here and is ignored; the "1" in "Vierer 1" begins
    // at the eighth and is kept.
    QTest::newRow("number too early") << QStringLiteral("Team III") << false << QStringLiteral("RSV Musterstadt");
    QTest::newRow("number too large") << QStringLiteral("Musterstadt 25") << false << QStringLiteral("RSV Musterstadt");
    QTest::newRow("Roman numeral") << QStringLiteral("Musterstadt II, Vierer") << false
                                   << QStringLiteral("RSV Musterstadt II");
    QTest::newRow("not followed by a separator") << QStringLiteral("Musterstadt 2b") << false
                                                 << QStringLiteral("RSV Musterstadt");
    QTest::newRow("start community") << QStringLiteral("Vierer 1") << true << QStringLiteral("SG: RV Adler/RSV Musterstadt 1");
}

void TestMeldeListeQueries::makeStarterNameTeam()
{
    QFETCH(QString, oldName);
    QFETCH(bool, community);
    QFETCH(QString, expected);
    Club adler = newClub(QStringLiteral("RV Adler"));
    Club muster = newClub(QStringLiteral("RSV Musterstadt"));
    QVERIFY(db->insertVerein(adler) > 0);
    QVERIFY(db->insertVerein(muster) > 0);
    const int a1 = addPerson(QStringLiteral("A"), QStringLiteral("Eins"), adler.ID);
    const int a2 = addPerson(QStringLiteral("A"), QStringLiteral("Zwei"), adler.ID);
    const int b1 = addPerson(QStringLiteral("B"), QStringLiteral("Eins"), muster.ID);
    // This person's club 55 isn't stored. In a start community it must be logged and left out of
    // the name without spoiling the rest.
    const int gone = addPerson(QStringLiteral("C"), QStringLiteral("Ohne"), 55);

    // The negative club makes it a start community, named after the clubs of its athletes. Two
    // athletes from the same club must name it once, and the empty place between them must be
    // skipped.
    Starter_t s = plainEntry(community ? -1 : muster.ID, oldName, 4, {a1, 0, a2, gone, b1});
    DebugLog log;
    db->makeStarterName(s);
    QCOMPARE(QString::fromUtf8(s.WbName), expected);
    // The missing club is reported only in the community row; with a club of its own the team is
    // named without that message.
    QCOMPARE(log.has(QStringLiteral("Verein ID=55 not found in Melde-Database")), community);
}

JORV_TEST_MAIN(TestMeldeListeQueries)

} // namespace tst_meldelistequeries
#include "tst_meldelistequeries.moc"
