/*
 * Checks how a team record behaves in memory and in the SQLite table Teams. The in-memory tests
 * build small teams with makeTeam() and compare line-ups, validation flags, identity and merging,
 * mostly as rows of a data table. The database tests create or upgrade Teams through the database
 * object that init() opens for the running test and cleanup() deletes, write teams or raw SQL
 * rows, and read them back. The tests share nothing but that pointer. A database test has to call
 * createTable() or make its own table before it writes a team, since init() creates none.
 */
#include "core/jorvdb.h"
#include "model/acteamdata.h"
#include "testsupport.h"

#include <QtTest>
#include <random>
#include "testmain.h"

namespace tst_acteamdata {

namespace {

// Leaves ID, name, gender, age class and best result at their defaults, so a team made here has ID
// 0 and counts as new to the database. The lists are assigned as given, without going through
// addRegular(), which is how the data rows can hold gaps, duplicates or too many athletes.
ACTeamData makeTeam(int discipline, const QList<int>& regulars, const QList<int>& substitutes = {})
{
    ACTeamData team;
    team.discipline = discipline;
    team.regulars = regulars;
    team.substitutes = substitutes;
    return team;
}

// The names come in table order, which upgrade() relies on when it compares them position by
// position.
QStringList columnNames(JorvDB& db, const char* table)
{
    QueryResult r;
    db.columns(table, r);
    return r.columnNames;
}

// Columns of a Teams table that ends at Best, without m_w, ak, r1, r2 and Email. upgrade_data()
// appends none, four or five of these. The text has no trailing comma, so an appended part has to
// start with one.
const char* const oldTeamsColumns =
    "ID INTEGER PRIMARY KEY,s0 INTEGER,s1 INTEGER,s2 INTEGER,s3 INTEGER,s4 INTEGER,s5 INTEGER,"
    "Diszi CHAR,Name VARCHAR(32),UCIName  VARCHAR(4),BestDatum INTEGER,BestOrt VARCHAR(32),"
    "Best INTEGER";

} // namespace

// Qt Test runs the private slots in the order declared here and first calls the slot of the same
// name with _data, if there is one, to get the rows. init() and cleanup() run around each row, not
// just once per test. As the class with Q_OBJECT stands in a .cpp file, the moc output has to be
// included at the end.
class TestACTeamData : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void insertStatementOfExample();
    void check_data();
    void check();
    void listOperations();
    void isSimilar_data();
    void isSimilar();
    void sameAthletes_data();
    void sameAthletes();
    void sameRegulars_data();
    void sameRegulars();
    void readsBackAs_data();
    void readsBackAs();
    void identity_data();
    void identity();
    void bestKnown_data();
    void bestKnown();
    void withLineUp_data();
    void withLineUp();
    void equality_data();
    void equality();
    void copyFromBase();

    void createInsertRead();
    void storedCodesReadBack_data();
    void storedCodesReadBack();
    void bestKeepsLow16Bits();
    void filterQuery();
    void getById();
    void readStoredAsGetById();
    void updateWithoutIdIsRefused();
    void deleteOneAndAll();
    void textsAreStoredSqlSafe();
    void upgrade_data();
    void upgrade();
    void upgradeWithoutTable();

private:
    // Owned by the test: created in init(), deleted and set back to null in cleanup(), so a test
    // does not see the connection of the one before.
    JorvDB* db = nullptr;
};

void TestACTeamData::init()
{
    db = new JorvDB;
    QVERIFY(db->open(tempFilePath("teams.ldb"), false));
}

void TestACTeamData::cleanup()
{
    // Deleting the database logs this line, so it has to be announced before the delete. It is
    // also a check: Qt Test fails a test whose announced message does not arrive.
    QTest::ignoreMessage(QtDebugMsg, "JorvDB::close()");
    delete db;
    db = nullptr;
}

// Pins the exact SQL text, because the values go in by position and not by column name. A team
// with ID 0 writes NULL, for which SQLite assigns a new key. Two regulars are filled up to 12, 15,
// 0, 0, 0, 0, gender 2 becomes 'w', and a missing date becomes 0.
void TestACTeamData::insertStatementOfExample()
{
    ACTeamData team = makeTeam(2, {12, 15});
    team.setName(QStringLiteral("A / B"));
    team.gender = 2;
    team.ageClass = 3;
    const QString expected = QStringLiteral(
        "INSERT OR REPLACE INTO Teams VALUES ( NULL, 12, 15, 0, 0, 0, 0, 2, 'A / B', '', 0, "
        "'', 0, 'w', '3', 0, 0, '' );");
    QCOMPARE(team.sqlInsertUpdate(), expected);
    // The statement is returned and also kept in the member sql.
    QCOMPARE(team.sql, expected);

    // With an ID set, the same statement replaces row 7. The date becomes the seconds since 1970
    // at noon UTC: 24 May 2019 is day 18040, and 18040 * 86400 + 43200 = 1558699200. There are
    // columns for two substitutes, so the third one, 22, drops out.
    team.ID = 7;
    team.BestDatum = QDate(2019, 5, 24);
    team.BestOrt = QStringLiteral("Ort");
    team.Best = 12345;
    team.substitutes = {20, 21, 22};
    team.Email = QStringLiteral("a@b.de");
    QCOMPARE(team.sqlInsertUpdate(),
             QStringLiteral("INSERT OR REPLACE INTO Teams VALUES ( 7, 12, 15, 0, 0, 0, 0, 2, "
                            "'A / B', '', 1558699200, 'Ort', 12345, 'w', '3', 20, 21, "
                            "'a@b.de' );"));
}

// flags is the whole value expected in checkFlags, not a mask: 0x01 reports the regulars, 0x10 the
// substitutes. In these rows the number of regulars has to equal the discipline number (1, 2, 4 or
// 6). A team of four passes with one substitute and a team of six with two, while a pair may have
// none.
void TestACTeamData::check_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QList<int>>("regulars");
    QTest::addColumn<QList<int>>("substitutes");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("result");

    QTest::newRow("valid single") << 1 << QList<int>{3} << QList<int>{} << 0 << true;
    QTest::newRow("valid four with substitute") << 4 << QList<int>{5, 6, 7, 8} << QList<int>{9} << 0 << true;
    QTest::newRow("valid six with two substitutes")
        << 6 << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{7, 8} << 0 << true;
    // There are four entries for a team of four, yet the 0 in front of filled places is a gap and
    // fails. In the next row the 0 stands at the end and is not counted, so 5, 6, 0 passes as a
    // pair.
    QTest::newRow("gap in the regulars") << 4 << QList<int>{5, 0, 7, 8} << QList<int>{} << 0x01 << false;
    QTest::newRow("trailing empty place") << 2 << QList<int>{5, 6, 0} << QList<int>{} << 0 << true;
    QTest::newRow("regular twice") << 2 << QList<int>{5, 5} << QList<int>{} << 0x01 << false;
    QTest::newRow("too few") << 4 << QList<int>{5, 6, 7} << QList<int>{} << 0x01 << false;
    QTest::newRow("too many") << 2 << QList<int>{5, 6, 7} << QList<int>{} << 0x01 << false;
    QTest::newRow("substitute also regular") << 4 << QList<int>{5, 6, 7, 8} << QList<int>{5} << 0x10 << false;
    QTest::newRow("substitute twice") << 6 << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{7, 7} << 0x10 << false;
    QTest::newRow("pair with one substitute") << 2 << QList<int>{1, 2} << QList<int>{3} << 0x10 << false;
    QTest::newRow("six with three substitutes")
        << 6 << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{7, 8, 9} << 0x10 << false;
    // Places of 0 or below are empty, so this team has no substitute at all, rather than two.
    QTest::newRow("empty substitute places") << 4 << QList<int>{5, 6, 7, 8} << QList<int>{0, -1} << 0 << true;
}

void TestACTeamData::check()
{
    QFETCH(int, discipline);
    QFETCH(QList<int>, regulars);
    QFETCH(QList<int>, substitutes);
    QFETCH(int, flags);
    QFETCH(bool, result);

    ACTeamData team = makeTeam(discipline, regulars, substitutes);
    // Name and age class are set so that their flags stay clear and the result depends on the
    // line-up alone. The gender stays at its default, which check() accepts.
    team.setName(QStringLiteral("Team"));
    team.ageClass = 3;
    QCOMPARE(team.check(), result);
    QCOMPARE(team.checkFlags, flags);
}

void TestACTeamData::listOperations()
{
    ACTeamData cleared;
    QVERIFY(!cleared.check());
    // An empty team raises four flags at once, 0x0F together, but not 0x10: having no substitutes
    // is no error.
    QCOMPARE(cleared.checkFlags, 0x01 | 0x02 | 0x04 | 0x08);

    ACTeamData team = makeTeam(4, {1, 2}, {7});
    // Adding a substitute as a regular takes the athlete out of the substitutes, so nobody stands
    // in both lists. The reverse does not hold: addSubstitute() leaves a regular in place, and
    // makeSubstitute() is the call that moves one.
    team.addRegular(7);
    QCOMPARE(team.regulars, (QList<int>{1, 2, 7}));
    QVERIFY(team.substitutes.isEmpty());
    team.addSubstitute(7);
    QVERIFY(team.substitutes.isEmpty());
    // 0 stands for an empty place, so none of these three calls may change a list.
    team.addSubstitute(0);
    team.addRegular(0);
    team.makeSubstitute(0);
    QCOMPARE(team.regulars, (QList<int>{1, 2, 7}));
    QVERIFY(team.substitutes.isEmpty());
    team.makeSubstitute(2);
    QCOMPARE(team.regulars, (QList<int>{1, 7}));
    QCOMPARE(team.substitutes, (QList<int>{2}));
    // Traced: 9 is new and goes to the end, 1 is a regular already and keeps its place, 2 comes
    // over from the substitutes and is appended. The result is 1, 7, 9, 2, not the order of the
    // argument.
    team.addRegulars({9, 1, 2});
    QCOMPARE(team.regulars, (QList<int>{1, 7, 9, 2}));
    QVERIFY(team.substitutes.isEmpty());
    QVERIFY(team.contains(9));
    QVERIFY(!team.contains(3));

    // setName() trims both ends and turns a run of blanks or tabs inside into one space.
    team.setName(QStringLiteral("  A   /\tB  "));
    QCOMPARE(team.Name, QStringLiteral("A / B"));

    team.lastError = 9;
    team.BestOrt = QStringLiteral("x");
    team.Best = 5;
    team.Email = QStringLiteral("e");
    team.BestDatum = QDate(2020, 1, 1);
    team.sql = QStringLiteral("kept");
    team.clear();
    // clear() resets the team's data but keeps lastError and sql, so a caller can still look at
    // them afterwards. As this comparison holds while sql is still "kept", == leaves that member
    // out.
    QCOMPARE(team, ACTeamData());
    QCOMPARE(team.lastError, 9);
    QCOMPARE(team.sql, QStringLiteral("kept"));
}

// Similar teams have the same discipline and enough athletes in common, in whatever order. The
// rows fix the limits: three of four and four of six are enough, two of four and three of six are
// not, and a pair has to share both.
void TestACTeamData::isSimilar_data()
{
    QTest::addColumn<int>("discipline1");
    QTest::addColumn<QList<int>>("regulars1");
    QTest::addColumn<QList<int>>("substitutes1");
    QTest::addColumn<int>("discipline2");
    QTest::addColumn<QList<int>>("regulars2");
    QTest::addColumn<QList<int>>("substitutes2");
    QTest::addColumn<bool>("similar");

    QTest::newRow("four sharing three") << 4 << QList<int>{1, 2, 3, 4} << QList<int>{}
                                        << 4 << QList<int>{4, 3, 2, 9} << QList<int>{} << true;
    QTest::newRow("four sharing two") << 4 << QList<int>{1, 2, 3, 4} << QList<int>{}
                                      << 4 << QList<int>{1, 2, 8, 9} << QList<int>{} << false;
    QTest::newRow("other discipline") << 4 << QList<int>{1, 2, 3, 4} << QList<int>{}
                                      << 5 << QList<int>{1, 2, 3, 4} << QList<int>{} << false;
    QTest::newRow("six sharing four") << 6 << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{}
                                      << 6 << QList<int>{1, 2, 3, 4, 8, 9} << QList<int>{} << true;
    QTest::newRow("six sharing three") << 6 << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{}
                                       << 6 << QList<int>{1, 2, 3, 7, 8, 9} << QList<int>{} << false;
    QTest::newRow("pair needs both") << 2 << QList<int>{1, 2} << QList<int>{}
                                     << 2 << QList<int>{1, 3} << QList<int>{} << false;
    QTest::newRow("pair in other order") << 2 << QList<int>{1, 2} << QList<int>{}
                                         << 2 << QList<int>{2, 1} << QList<int>{} << true;
    QTest::newRow("single") << 1 << QList<int>{5} << QList<int>{} << 1 << QList<int>{5} << QList<int>{} << true;
    // Regulars and substitutes are pooled: both teams consist of 1 to 5, in different roles. The
    // next row shares 1, 2 and 3 out of a pool of five and fails, although three of four regulars
    // alone would have been enough.
    QTest::newRow("with substitutes all count")
        << 4 << QList<int>{1, 2, 3, 4} << QList<int>{5} << 4 << QList<int>{1, 2, 3, 5} << QList<int>{4} << true;
    QTest::newRow("with substitutes three of five")
        << 4 << QList<int>{1, 2, 3, 4} << QList<int>{5} << 4 << QList<int>{1, 2, 3, 8} << QList<int>{} << false;
    // Both teams have three places with 0. If 0 counted as an athlete, they would share three of
    // four and pass as similar.
    QTest::newRow("empty places are no athletes") << 4 << QList<int>{0, 0, 0, 17} << QList<int>{}
                                                  << 4 << QList<int>{0, 0, 0, 18} << QList<int>{} << false;
}

void TestACTeamData::isSimilar()
{
    QFETCH(int, discipline1);
    QFETCH(QList<int>, regulars1);
    QFETCH(QList<int>, substitutes1);
    QFETCH(int, discipline2);
    QFETCH(QList<int>, regulars2);
    QFETCH(QList<int>, substitutes2);
    QFETCH(bool, similar);
    const ACTeamData a = makeTeam(discipline1, regulars1, substitutes1);
    const ACTeamData b = makeTeam(discipline2, regulars2, substitutes2);
    QCOMPARE(a.isSimilar(b), similar);
}

void TestACTeamData::sameAthletes_data()
{
    QTest::addColumn<int>("discipline2");
    QTest::addColumn<QList<int>>("regulars2");
    QTest::addColumn<QList<int>>("substitutes2");
    QTest::addColumn<bool>("same");
    // Compared with a team of discipline 4, regulars 1, 2, 3, 4 and substitute 5.
    QTest::newRow("identical") << 4 << QList<int>{1, 2, 3, 4} << QList<int>{5} << true;
    // 4 and 5 have changed roles and the order differs, but the pool is still 1 to 5. That is what
    // counts here, together with the discipline.
    QTest::newRow("roles swapped") << 4 << QList<int>{5, 2, 3, 1} << QList<int>{4} << true;
    QTest::newRow("other discipline") << 5 << QList<int>{1, 2, 3, 4} << QList<int>{5} << false;
    QTest::newRow("no substitute") << 4 << QList<int>{1, 2, 3, 4} << QList<int>{} << false;
    QTest::newRow("other athlete") << 4 << QList<int>{1, 2, 3, 4} << QList<int>{6} << false;
    // Unlike ==, this comparison does not cut off an empty place at the end, so the extra 0 makes
    // the teams differ.
    QTest::newRow("trailing empty place counts") << 4 << QList<int>{1, 2, 3, 4, 0} << QList<int>{5} << false;
}

void TestACTeamData::sameAthletes()
{
    QFETCH(int, discipline2);
    QFETCH(QList<int>, regulars2);
    QFETCH(QList<int>, substitutes2);
    QFETCH(bool, same);
    const ACTeamData a = makeTeam(4, {1, 2, 3, 4}, {5});
    const ACTeamData b = makeTeam(discipline2, regulars2, substitutes2);
    QCOMPARE(a.sameAthletes(b), same);
}

// The riders have to match in order, the substitutes in whatever order, and empty places are left
// out on both lists before comparing.
void TestACTeamData::readsBackAs_data()
{
    QTest::addColumn<QList<int>>("riders");
    QTest::addColumn<QList<int>>("substitutes");
    QTest::addColumn<bool>("same");
    // Compared with the line-up of regulars 1, 2, 3, 4 and substitutes 5, 6.
    QTest::newRow("the same") << QList<int>{1, 2, 3, 4} << QList<int>{5, 6} << true;
    QTest::newRow("substitutes in another order") << QList<int>{1, 2, 3, 4} << QList<int>{6, 5} << true;
    // Without its 0, the list 1, 0, 2, 3, 4 becomes 1, 2, 3, 4 and matches. The == operator would
    // see that inner gap as a difference.
    QTest::newRow("empty places") << QList<int>{1, 0, 2, 3, 4} << QList<int>{0, 5, 6} << true;
    QTest::newRow("riders in another order") << QList<int>{2, 1, 3, 4} << QList<int>{5, 6} << false;
    QTest::newRow("a substitute fewer") << QList<int>{1, 2, 3, 4} << QList<int>{5} << false;
    QTest::newRow("another substitute") << QList<int>{1, 2, 3, 4} << QList<int>{5, 7} << false;
    // The same six athletes, but 4 and 5 have changed roles. sameAthletes() accepts such a swap;
    // here it is a different line-up.
    QTest::newRow("a rider a substitute") << QList<int>{1, 2, 3, 5} << QList<int>{4, 6} << false;
}

void TestACTeamData::readsBackAs()
{
    QFETCH(QList<int>, riders);
    QFETCH(QList<int>, substitutes);
    QFETCH(bool, same);
    QCOMPARE(ACTeamData::readsBackAs(riders, substitutes, makeTeam(4, {1, 2, 3, 4}, {5, 6})), same);
}

using Identity = ACTeamData::Identity;

void TestACTeamData::identity_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("regulars");
    QTest::addColumn<QList<int>>("substitutes");
    QTest::addColumn<int>("identity");
    QTest::addColumn<QList<int>>("knownSubstitutes");
    // Known: the stored team 7 "Vierer A1" of regulars 1, 2, 3, 4 and
    // substitute 5 (five athletes) unless the row gives it none (four).
    const QList<int> none;
    const QList<int> five = {5};
    QTest::newRow("its row, other athletes") << 7 << "Vierer X" << QList<int>{11, 12, 13, 14} << none
                                            << int(Identity::Row) << five;
    // Case and extra blanks do not matter, so " vierer  a1 " is the name "Vierer A1". One shared
    // athlete, number 1, then suffices. The next row shares none, and the name alone is not
    // enough.
    QTest::newRow("its row's name, one athlete") << 9 << " vierer  a1 " << QList<int>{1, 12, 13, 14} << none
                                                << int(Identity::Name) << five;
    QTest::newRow("its row's name, no athlete") << 9 << "Vierer A1" << QList<int>{11, 12, 13, 14} << none
                                               << int(Identity::None) << five;
    // The same name and the same shared athlete as in the row with ID 9, but with ID 0. A team
    // without an ID is not recognised by its name, and one of five athletes is too few.
    QTest::newRow("its name without a row of its own") << 0 << "Vierer A1" << QList<int>{1, 12, 13, 14} << none
                                                      << int(Identity::None) << five;
    // Athletes from both lists count: 1, 2 and the substitute 5 are three of five, more than half.
    // The next row has 15 in place of 5, and two of five fall short.
    QTest::newRow("three of its five athletes") << 0 << "Vierer B" << QList<int>{1, 2, 13, 14} << QList<int>{5}
                                               << int(Identity::Athletes) << five;
    QTest::newRow("two of its five athletes") << 9 << "Vierer B" << QList<int>{1, 2, 13, 14} << QList<int>{15}
                                             << int(Identity::None) << five;
    QTest::newRow("another team, empty places") << 9 << "Vierer B" << QList<int>{0, 0, 13, 14} << QList<int>{0}
                                               << int(Identity::None) << five;
    QTest::newRow("three of a team of four") << 9 << "Vierer B" << QList<int>{1, 2, 3, 14} << none
                                            << int(Identity::Athletes) << none;
    QTest::newRow("two of a team of four: half, not more") << 9 << "Vierer B" << QList<int>{1, 2, 13, 14} << none
                                                          << int(Identity::None) << none;
    // Another known team, "Vierer A3" (row 8), says it is that team.
    QTest::newRow("three of its five athletes, another known team's row")
        << 8 << "Vierer B" << QList<int>{1, 2, 13, 14} << QList<int>{5} << int(Identity::None) << five;
    QTest::newRow("three of its five athletes, another known team's name")
        << 10 << " vierer  a3 " << QList<int>{1, 2, 13, 14} << QList<int>{5} << int(Identity::None) << five;
    // 1, 2 and 5 are again three of five, but the name belongs to "Vierer A3", which rules the
    // match out even with ID 0. So a name can speak against a team without an ID, though it takes
    // an ID for a name to speak for one.
    QTest::newRow("three of its five athletes, another known team's name without a row")
        << 0 << "Vierer A3" << QList<int>{1, 2, 13, 14} << QList<int>{5} << int(Identity::None) << five;
}

// A team is known by its row, else by its row's name with an athlete of
// it, else by most of its athletes unless its row or name is another known
// team's; never by a club.
void TestACTeamData::identity()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QList<int>, regulars);
    QFETCH(QList<int>, substitutes);
    QFETCH(int, identity);
    QFETCH(QList<int>, knownSubstitutes);
    ACTeamData known = makeTeam(4, {1, 2, 3, 4}, knownSubstitutes);
    known.ID = 7;
    known.setName(QStringLiteral("Vierer A1"));
    ACTeamData given = makeTeam(4, regulars, substitutes);
    given.ID = id;
    // Assigned directly, because setName() would trim and collapse the blanks. This way identity()
    // itself has to cope with them.
    given.Name = name;
    // The known teams: it and "Vierer A3", row 8, of three of its riders.
    ACTeamData another = makeTeam(4, {1, 2, 3, 21}, {22});
    another.ID = 8;
    another.setName(QStringLiteral("Vierer A3"));
    // The known team is in the list as well, and its ID is passed along to tell it from the
    // others.
    QCOMPARE(int(ACTeamData::identity(given, known, ACTeamData::OtherTeams({known, another}, known.ID))), identity);
}

// The result holds positions in the list, counted from 0. The rows fix the ranking from weakest to
// strongest as None, Athletes, Name, Row; entries with None are left out even when there is
// nothing better. More than one position means a tie that is left to the caller.
void TestACTeamData::bestKnown_data()
{
    QTest::addColumn<QList<int>>("identities");
    QTest::addColumn<QList<int>>("shared"); // athletes shared with the known team; none: as many each
    QTest::addColumn<QList<int>>("best"); // the positions known best
    const int none = int(Identity::None);
    const int athletes = int(Identity::Athletes);
    const int name = int(Identity::Name);
    const int row = int(Identity::Row);
    const QList<int> asMany;
    QTest::newRow("none at all") << QList<int>{} << asMany << QList<int>{};
    QTest::newRow("none known") << QList<int>{none, none} << asMany << QList<int>{};
    QTest::newRow("one known") << QList<int>{none, athletes} << asMany << QList<int>{1};
    QTest::newRow("the best of several") << QList<int>{athletes, row, name} << asMany << QList<int>{1};
    QTest::newRow("two known equally") << QList<int>{name, none, name} << asMany << QList<int>{0, 2};
    QTest::newRow("two below the best") << QList<int>{athletes, row, athletes} << asMany << QList<int>{1};
    QTest::newRow("two equally above another") << QList<int>{athletes, name, name} << asMany << QList<int>{1, 2};
    QTest::newRow("of one name the one of most athletes") << QList<int>{name, name} << QList<int>{1, 3} << QList<int>{1};
    // The shared counts break ties within the best rank. The 4 belongs to an entry with None and
    // has no say, and 3 against 3 leaves both positions in the result.
    QTest::newRow("of one name as many athletes") << QList<int>{name, none, name} << QList<int>{3, 4, 3} << QList<int>{0, 2};
    QTest::newRow("most athletes below the best") << QList<int>{athletes, name} << QList<int>{4, 1} << QList<int>{1};
    // The highest count, 5, belongs to the weaker rank Athletes and is passed over. Among the
    // three Name entries with 2, 4 and 1 athletes, position 2 wins.
    QTest::newRow("most athletes of the best two") << QList<int>{name, athletes, name, name}
                                                   << QList<int>{2, 5, 4, 1} << QList<int>{2};
}

void TestACTeamData::bestKnown()
{
    QFETCH(QList<int>, identities);
    QFETCH(QList<int>, shared);
    QFETCH(QList<int>, best);
    QList<Identity> given;
    // The rows carry the ranks as int, so they are cast back to the enum that bestKnown() takes.
    for (int identity : identities)
        given << Identity(identity);
    QCOMPARE(ACTeamData::bestKnown(given, shared), best);
}

void TestACTeamData::withLineUp_data()
{
    QTest::addColumn<QDate>("bestDate");  // the line-up's
    QTest::addColumn<QString>("email");
    QTest::addColumn<bool>("newerBest");
    // These dates are measured against the stored best result of 1 May 2022 set in withLineUp():
    // 2020 is older, 2024 is newer. A null date counts as no result and must not push out the
    // stored one.
    QTest::newRow("older best, no e-mail") << QDate(2020, 5, 1) << QString() << false;
    QTest::newRow("newer best and e-mail") << QDate(2024, 5, 1) << QStringLiteral("neu@example.org") << true;
    QTest::newRow("no best") << QDate() << QString() << false;
}

// The stored team keeps its number, name and contact; it takes the
// line-up's athletes, gender and age class, its e-mail address when it
// gives one, its best result when that is newer.
void TestACTeamData::withLineUp()
{
    QFETCH(QDate, bestDate);
    QFETCH(QString, email);
    QFETCH(bool, newerBest);
    ACTeamData stored = makeTeam(4, {1, 2, 3, 4}, {5});
    stored.ID = 7;
    stored.setName(QStringLiteral("Vierer S"));
    stored.Email = QStringLiteral("alt@example.org");
    stored.BestDatum = QDate(2022, 5, 1);
    stored.BestOrt = QStringLiteral("Hausen");
    stored.Best = 9000;
    stored.gender = 1;
    stored.ageClass = 6;
    // Against the stored team, 6 comes in as a regular, 3 moves to the substitutes, 8 is new there
    // and 5 drops out. The lists therefore have to be replaced whole; merging them with the stored
    // ones would keep 5 and list 3 twice.
    ACTeamData lineUp = makeTeam(4, {1, 2, 6, 4}, {3, 8});
    lineUp.setName(QStringLiteral("Datei"));
    lineUp.gender = 2;
    lineUp.ageClass = 7;
    lineUp.Email = email;
    lineUp.BestDatum = bestDate;
    lineUp.BestOrt = QStringLiteral("Dorf");
    lineUp.Best = 9500;

    const ACTeamData taken = ACTeamData::withLineUp(stored, lineUp);
    QCOMPARE(taken.ID, 7);
    QCOMPARE(taken.Name, QStringLiteral("Vierer S"));
    QCOMPARE(taken.regulars, lineUp.regulars);
    QCOMPARE(taken.substitutes, lineUp.substitutes);
    QCOMPARE(taken.gender, 2);
    QCOMPARE(taken.ageClass, 7);
    QCOMPARE(taken.Email, email.isEmpty() ? stored.Email : email);
    // The date alone decides, and date, place and result move together. With 2020 the stored 9000
    // from "Hausen" stays although the line-up brings 9500; with 2024 the 9500 from "Dorf" is
    // taken along with its date.
    QCOMPARE(taken.BestDatum, newerBest ? bestDate : stored.BestDatum);
    QCOMPARE(taken.BestOrt, newerBest ? lineUp.BestOrt : stored.BestOrt);
    QCOMPARE(taken.Best, newerBest ? lineUp.Best : stored.Best);
}

void TestACTeamData::sameRegulars_data()
{
    QTest::addColumn<QList<int>>("regulars2");
    QTest::addColumn<bool>("same");
    // Compared with regulars 4, 9 (discipline and substitutes do not count).
    QTest::newRow("same order") << QList<int>{4, 9} << true;
    QTest::newRow("other order") << QList<int>{9, 4} << true;
    QTest::newRow("one more") << QList<int>{4, 9, 11} << false;
    QTest::newRow("other athlete") << QList<int>{4, 8} << false;
}

void TestACTeamData::sameRegulars()
{
    QFETCH(QList<int>, regulars2);
    QFETCH(bool, same);
    const ACTeamData a = makeTeam(2, {4, 9}, {1});
    const ACTeamData b = makeTeam(4, regulars2);
    QCOMPARE(a.sameRegulars(b), same);
}

// Equality is stricter than sameRegulars(), since the order counts, but empty places at the end
// are cut off first, whether they are 0 or -1. In 12, 0, 15 the 0 stays, because it puts 15 in the
// third place instead of the second.
void TestACTeamData::equality_data()
{
    QTest::addColumn<QList<int>>("regulars1");
    QTest::addColumn<QList<int>>("regulars2");
    QTest::addColumn<QList<int>>("substitutes1");
    QTest::addColumn<QList<int>>("substitutes2");
    QTest::addColumn<bool>("equal");
    QTest::newRow("trailing empty places ignored")
        << QList<int>{12, 15, 0, 0} << QList<int>{12, 15} << QList<int>{} << QList<int>{} << true;
    QTest::newRow("order counts") << QList<int>{12, 15} << QList<int>{15, 12} << QList<int>{} << QList<int>{} << false;
    QTest::newRow("inner empty place counts")
        << QList<int>{12, 0, 15} << QList<int>{12, 15} << QList<int>{} << QList<int>{} << false;
    QTest::newRow("substitutes trailing empty")
        << QList<int>{12} << QList<int>{12} << QList<int>{3, -1} << QList<int>{3} << true;
    QTest::newRow("substitutes differ") << QList<int>{12} << QList<int>{12} << QList<int>{3} << QList<int>{4} << false;
}

void TestACTeamData::equality()
{
    QFETCH(QList<int>, regulars1);
    QFETCH(QList<int>, regulars2);
    QFETCH(QList<int>, substitutes1);
    QFETCH(QList<int>, substitutes2);
    QFETCH(bool, equal);
    const ACTeamData a = makeTeam(2, regulars1, substitutes1);
    const ACTeamData b = makeTeam(2, regulars2, substitutes2);
    QCOMPARE(a == b, equal);
    QCOMPARE(a != b, !equal);
}

void TestACTeamData::copyFromBase()
{
    ACTeamData a = makeTeam(4, {1, 2, 3, 4}, {5});
    a.Name = QStringLiteral("N");
    a.ID = 3;
    ACTeamData b = a;
    QVERIFY(a == b);
    b.Email = QStringLiteral("x@y");
    QVERIFY(a != b);
    b = a;
    // Just the date differs now, and the teams are unequal while their base parts are still equal:
    // the best result is compared by ACTeamData and not by TeamDataBase. The casts below are
    // needed to select the base operator.
    b.BestDatum = QDate(2020, 2, 2);
    QVERIFY(a != b);
    QVERIFY(static_cast<const TeamDataBase&>(a) == static_cast<const TeamDataBase&>(b));

    a.Best = 500;
    a.BestOrt = QStringLiteral("Ort");
    a.lastError = 4;
    a.checkFlags = 0x10;
    // The cast selects the constructor that takes a base object instead of the copy constructor.
    // It carries over the status values lastError and checkFlags, while the best result starts
    // empty although a holds 500 and "Ort".
    const ACTeamData fromBase(static_cast<const TeamDataBase&>(a));
    QVERIFY(static_cast<const TeamDataBase&>(fromBase) == static_cast<const TeamDataBase&>(a));
    QCOMPARE(fromBase.lastError, 4);
    QCOMPARE(fromBase.checkFlags, 0x10);
    QCOMPARE(fromBase.Best, quint16(0));
    QVERIFY(fromBase.BestOrt.isEmpty());
    QVERIFY(fromBase.BestDatum.isNull());
}

void TestACTeamData::createInsertRead()
{
    QVERIFY(ACTeamData::createTable(*db));
    QVERIFY(db->tableExists(QStringLiteral("Teams")));
    QueryResult r;
    QVERIFY(db->query("SELECT sql FROM sqlite_master WHERE name='Teams';", r));
    // SQLite keeps the text of the CREATE statement, so this pins names, types and even the two
    // spaces after UCIName. The column order matters because sqlInsertUpdate() fills the table by
    // position.
    QCOMPARE(r.rows.first().first(),
             QStringLiteral("CREATE TABLE Teams ( ID INTEGER PRIMARY KEY,s0 INTEGER,s1 INTEGER,s2 INTEGER,"
                            "s3 INTEGER,s4 INTEGER,s5 INTEGER,Diszi CHAR,Name VARCHAR(32),UCIName  "
                            "VARCHAR(4),BestDatum INTEGER,BestOrt VARCHAR(32),Best INTEGER,m_w CHAR,ak "
                            "CHAR,r1 INTEGER,r2 INTEGER,Email VARCHAR(32) )"));
    // A second call finds the table and only upgrades it.
    QVERIFY(ACTeamData::createTable(*db));

    // Seven regulars and three substitutes exceed the six and two columns; the insert succeeds all
    // the same and drops the rest. "GERMANY" is longer than VARCHAR(4), but SQLite does not
    // enforce that length and it comes back whole.
    ACTeamData team = makeTeam(6, {1, 2, 3, 4, 5, 6, 7}, {8, 9, 10});
    team.setName(QStringLiteral("Six"));
    team.UCIName = QStringLiteral("GERMANY");
    team.gender = 1;
    team.ageClass = 7;
    team.BestDatum = QDate(2019, 5, 24);
    team.BestOrt = QStringLiteral("Köln");
    team.Best = 32100;
    team.Email = QStringLiteral("t@x.de");
    const int id = team.insertIntoDB(*db);
    QVERIFY(id > 0);
    QCOMPARE(team.ID, id);

    ACTeamData read;
    QVERIFY(ACTeamData::getById(*db, read, id));
    ACTeamData expected = team;
    expected.regulars = {1, 2, 3, 4, 5, 6};   // the seventh regular is not stored
    expected.substitutes = {8, 9};            // nor the third substitute
    QCOMPARE(read, expected);
    QCOMPARE(read.UCIName, QStringLiteral("GERMANY"));

    // Inserting again makes a new row; updating replaces the row.
    const int second = team.insertIntoDB(*db);
    // The insert does not reuse the ID the team already has, but gives it the new one. The update
    // below therefore changes the second row, and the count stays at 2.
    QVERIFY(second > id);
    team.Email = QStringLiteral("new@x.de");
    QVERIFY(team.updateInDB(*db));
    QCOMPARE(db->count("Teams"), 2);
    QVERIFY(ACTeamData::getById(*db, read, second));
    QCOMPARE(read.Email, QStringLiteral("new@x.de"));

    // Without a table the insert fails and leaves the team new.
    ACTeamData broken;
    QVERIFY(db->exec("DROP TABLE Teams;"));
    QCOMPARE(broken.insertIntoDB(*db), -1);
    QCOMPARE(broken.ID, 0);
}

void TestACTeamData::storedCodesReadBack_data()
{
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QString>("storedGender");
    QTest::addColumn<QString>("storedAgeClass");
    QTest::addColumn<int>("readGender");
    QTest::addColumn<int>("readAgeClass");
    QTest::newRow("m 1") << 1 << 1 << "m" << "1" << 1 << 1;
    QTest::newRow("w 7") << 2 << 7 << "w" << "7" << 2 << 7;
    // There is no stored code for these two values. They are written as "?" and "0" and both read
    // back as 0, so they do not survive a round trip.
    QTest::newRow("mixed team, age class 9") << 3 << 9 << "?" << "0" << 0 << 0;
}

void TestACTeamData::storedCodesReadBack()
{
    QFETCH(int, gender);
    QFETCH(int, ageClass);
    QFETCH(QString, storedGender);
    QFETCH(QString, storedAgeClass);
    QFETCH(int, readGender);
    QFETCH(int, readAgeClass);
    QVERIFY(ACTeamData::createTable(*db));
    ACTeamData team = makeTeam(1, {4});
    team.gender = gender;
    team.ageClass = ageClass;
    const int id = team.insertIntoDB(*db);
    QueryResult r;
    QVERIFY(db->query(QStringLiteral("SELECT m_w, ak FROM Teams WHERE ID = %1;").arg(id), r));
    QCOMPARE(r.rows.first(), (QStringList{storedGender, storedAgeClass}));
    ACTeamData read;
    QVERIFY(ACTeamData::getById(*db, read, id));
    QCOMPARE(read.gender, readGender);
    QCOMPARE(read.ageClass, readAgeClass);
}

void TestACTeamData::bestKeepsLow16Bits()
{
    QVERIFY(ACTeamData::createTable(*db));
    // Written as raw SQL because the member Best is a quint16 and could not hold 70000.
    QVERIFY(db->exec("INSERT INTO Teams VALUES ( 3, 1, 0, 0, 0, 0, 0, 1, \"N\", \"\", 0, \"\", 70000, "
                     "\"m\", \"1\", 0, 0, \"\" );"));
    ACTeamData read;
    QVERIFY(ACTeamData::getById(*db, read, 3));
    // 70000 - 65536 = 4464: a larger number wraps around on reading instead of being rejected or
    // capped.
    QCOMPARE(read.Best, quint16(4464));
}

void TestACTeamData::filterQuery()
{
    QVERIFY(ACTeamData::createTable(*db));
    const int a = makeTeam(4, {17, 2, 3, 4}).insertIntoDB(*db);
    ACTeamData b = makeTeam(4, {18, 17, 3, 4});
    b.insertIntoDB(*db);
    ACTeamData c = makeTeam(5, {17, 2, 3, 4});
    c.insertIntoDB(*db);

    JorvDBList<ACTeamData> list;
    ACTeamData filter;
    filter.discipline = 4;
    // An athlete in the filter is matched by place: 17 as first regular becomes s0 = 17. Team b
    // has 17 in s1 and drops out, team c has it in s0 but belongs to discipline 5, so a remains.
    filter.regulars = {17};
    // The text has to match to the character, double spaces included, so a change in how the WHERE
    // clause is built shows up here.
    QTest::ignoreMessage(QtDebugMsg, "ACTeamData::readFromDB SELECT * FROM Teams WHERE  Diszi = 4 AND  s0 = 17;");
    QVERIFY(ACTeamData::readFromDB(*db, list, &filter));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().ID, a);

    QVERIFY(ACTeamData::readFromDB(*db, list, 4));
    // The list held one team before. A size of 2 now and 3 after the next read, instead of 3 and
    // 6, shows that a read replaces the contents.
    QCOMPARE(list.size(), 2);
    QVERIFY(ACTeamData::readFromDB(*db, list, nullptr));
    QCOMPARE(list.size(), 3);

    // A failed query leaves the list empty.
    QVERIFY(db->exec("DROP TABLE Teams;"));
    QVERIFY(!ACTeamData::readFromDB(*db, list, nullptr));
    QVERIFY(list.isEmpty());
}

void TestACTeamData::getById()
{
    QVERIFY(ACTeamData::createTable(*db));
    ACTeamData only = makeTeam(1, {4});
    only.setName(QStringLiteral("Only"));
    const int id = only.insertIntoDB(*db);

    // Filled beforehand, because a failed lookup has to reset the result. Otherwise a caller could
    // take the old contents for the team asked for.
    ACTeamData out = makeTeam(2, {7, 8});
    out.Email = QStringLiteral("x");
    QVERIFY(!ACTeamData::getById(*db, out, 0));
    QCOMPARE(out, ACTeamData());

    // A negative ID names no team, even when the table holds only one.
    out = only;
    QVERIFY(!ACTeamData::getById(*db, out, -1));
    QCOMPARE(out, ACTeamData());

    QVERIFY(!ACTeamData::getById(*db, out, id + 1));
    QVERIFY(ACTeamData::getById(*db, out, id));
    QCOMPARE(out.Name, QStringLiteral("Only"));
}

// The read of one team through a kept statement against getById(), on
// generated tables (teams of one to six athletes with substitutes, texts
// and numbers where other programs may write them, rows deleted between)
// and hundreds of IDs (missing, zero and below): the same team, whole, and
// a team that is not there never taken for one, nor a failed read.
void TestACTeamData::readStoredAsGetById()
{
    QVERIFY(ACTeamData::createTable(*db));
    int compared = 0;
    int found = 0;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // The database stays open for all three seeds, so whatever readStored() keeps between
        // calls has to deliver the refilled rows and not the earlier ones.
        QVERIFY(db->exec("DELETE FROM Teams;"));
        std::mt19937 rng(seed);
        // pick(n) gives 0 to n - 1, so n has to be above 0. The C++ standard fixes the sequence of
        // mt19937 for a given seed, and a plain remainder keeps it the same everywhere; the
        // library's distributions may differ between implementations.
        const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        // One transaction around the whole fill, as SQLite would otherwise commit after each
        // single insert, which is much slower.
        QStringList statements{QStringLiteral("BEGIN;")};
        const int teams = 80 + pick(40);
        for (int id = 1; id <= teams; ++id) {
            QStringList athletes;
            const int regulars = 1 + pick(6);
            for (int i = 0; i < 6; ++i)
                athletes << (i < regulars ? QString::number(1 + pick(500)) : QStringLiteral("0"));
            // Values for BestDatum: NULL, a text, an empty text or a number. SQLite lets an
            // INTEGER column hold such texts, so both ways of reading have to convert them alike.
            const QStringList odd = {QStringLiteral("NULL"), QStringLiteral("'12x'"), QStringLiteral("''"),
                                     QString::number(1 + pick(1000000000))};
            // %2 takes the six places as one joined text, and %4 goes into both the name and the
            // e-mail address. Best runs up to 69999 and so past 16 bits, the gender may be "?",
            // the name ends in a blank, and r2 is often NULL.
            statements << QStringLiteral("INSERT INTO Teams VALUES (%1, %2, '%3', 'T%4 ', 'U', %5, 'Ort', %6, '%7', "
                                         "'%8', %9, %10, 'mail%4@example.org');")
                              .arg(id)
                              .arg(athletes.join(QStringLiteral(", ")))
                              .arg(1 + pick(7))
                              .arg(pick(100))
                              .arg(odd.at(pick(odd.size())))
                              .arg(pick(70000))
                              .arg(QStringLiteral("mw?").at(pick(3)))
                              .arg(pick(9))
                              .arg(pick(3) == 0 ? QString::number(1 + pick(500)) : QStringLiteral("0"))
                              .arg(pick(4) == 0 ? QString::number(1 + pick(500)) : QStringLiteral("NULL"));
        }
        // %1 is the placeholder, while "% 5" is SQLite's remainder. With 2 filled in, the IDs 2,
        // 7, 12 and so on are deleted, about a fifth of the rows, which leaves gaps among the IDs.
        statements << QStringLiteral("DELETE FROM Teams WHERE ID % 5 = %1;").arg(pick(5)) << QStringLiteral("COMMIT;");
        QVERIFY(db->exec(statements.join(QString())));
        for (int i = 0; i < 100; ++i, ++compared) {
            // About one ID in eight is 0, -1 or -2. The others run from 1 to five past the highest
            // ID inserted, so deleted and unused ones are asked for as well.
            const int id = pick(8) == 0 ? -pick(3) : 1 + pick(teams + 5);
            ACTeamData slow;
            ACTeamData kept = makeTeam(2, {7, 8});
            const bool there = ACTeamData::getById(*db, slow, id);
            // Starts as the opposite of the expected value, just as kept starts with other
            // athletes, so readStored() has to set both itself. Its return value tells whether the
            // read worked, not whether the team exists: it is true for a missing ID too.
            bool stored = !there;
            QVERIFY(ACTeamData::readStored(*db, id, kept, stored));
            QCOMPARE(stored, there);
            QCOMPARE(kept, slow);
            QCOMPARE(kept.Email, slow.Email);
            found += there ? 1 : 0;
        }
    }
    // 3 seeds with 100 IDs each. About 7/8 of the IDs are positive and roughly 3/4 of those still
    // have a row, so around 200 hits are to be expected, well above the limit below.
    QCOMPARE(compared, 300);
    // Not a comparison of nothing.
    QVERIFY2(found > 150, qPrintable(QString::number(found)));
}

void TestACTeamData::updateWithoutIdIsRefused()
{
    QVERIFY(ACTeamData::createTable(*db));
    ACTeamData team = makeTeam(1, {4});
    // ID 0 names no row. sqlInsertUpdate() would write NULL for it and so add a team, which is why
    // the update is refused with lastError 9 and the table stays empty.
    QVERIFY(!team.updateInDB(*db));
    QCOMPARE(team.lastError, 9);
    QCOMPARE(db->count("Teams"), 0);
    team.lastError = 0;
    team.clear();
    QCOMPARE(team.lastError, 0);
}

void TestACTeamData::deleteOneAndAll()
{
    QVERIFY(ACTeamData::createTable(*db));
    const int a = makeTeam(1, {4}).insertIntoDB(*db);
    makeTeam(1, {5}).insertIntoDB(*db);
    makeTeam(1, {6}).insertIntoDB(*db);
    // 0 is refused and not taken as "no condition": the three rows are still there.
    QVERIFY(!ACTeamData::deleteFromDB(*db, 0));
    QCOMPARE(db->count("Teams"), 3);
    QVERIFY(ACTeamData::deleteFromDB(*db, a));
    QCOMPARE(db->count("Teams"), 2);
    QVERIFY(ACTeamData::deleteAll(*db));
    QCOMPARE(db->count("Teams"), 0);

    // A failing delete is rolled back and leaves no open transaction.
    QVERIFY(db->exec("DROP TABLE Teams;"));
    QVERIFY(!ACTeamData::deleteAll(*db));
    // SQLite refuses BEGIN while a transaction is open, so this would fail if deleteAll() had left
    // one behind. The COMMIT ends the probe itself.
    QVERIFY(db->exec("BEGIN TRANSACTION probe; COMMIT TRANSACTION probe;"));
}

void TestACTeamData::textsAreStoredSqlSafe()
{
    QVERIFY(ACTeamData::createTable(*db));
    QVERIFY(db->exec("CREATE TABLE sportler ( ID INTEGER PRIMARY KEY );"));
    QVERIFY(db->exec("INSERT INTO sportler VALUES ( 1 );"));
    const QString attack = QStringLiteral("x\";DELETE FROM sportler;--");
    ACTeamData team = makeTeam(1, {4});
    // Assigned directly instead of through setName(), so the replacements seen below come from
    // storing the team.
    team.Name = attack;
    team.UCIName = attack;
    team.BestOrt = attack;
    team.Email = attack + QStringLiteral("\\&");
    const int id = team.insertIntoDB(*db);
    QVERIFY(id > 0);
    // The one row in sportler is the witness: it would be gone if the DELETE inside the text had
    // run as a statement.
    QCOMPARE(db->count("sportler"), 1);
    ACTeamData read;
    QVERIFY(ACTeamData::getById(*db, read, id));
    // Storing replaces characters: a double quote becomes an apostrophe, a semicolon a comma, and
    // in the e-mail address a backslash becomes a slash and & a plus sign. The text read back is
    // therefore not the text given, and a caller who compares the two has to allow for that.
    const QString safe = QStringLiteral("x',DELETE FROM sportler,--");
    QCOMPARE(read.Name, safe);
    QCOMPARE(read.UCIName, safe);
    QCOMPARE(read.BestOrt, safe);
    QCOMPARE(read.Email, safe + QStringLiteral("/+"));
}

void TestACTeamData::upgrade_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<int>("logLines");
    // logLines is the number of upgrade steps that log. Email is one step, and m_w, ak, r1 and r2
    // together are another, so the oldest table logs twice and a current one not at all.
    QTest::newRow("lacks only Email") << QString::fromLatin1(oldTeamsColumns) + ",m_w CHAR,ak CHAR,r1 INTEGER,r2 INTEGER" << 1;
    QTest::newRow("lacks m_w to Email") << QString::fromLatin1(oldTeamsColumns) << 2;
    QTest::newRow("current") << QString::fromLatin1(oldTeamsColumns) + ",m_w CHAR,ak CHAR,r1 INTEGER,r2 INTEGER,Email VARCHAR(32)" << 0;
}

void TestACTeamData::upgrade()
{
    QFETCH(QString, columns);
    QFETCH(int, logLines);
    QVERIFY(db->exec(QStringLiteral("CREATE TABLE Teams ( %1 ) ;").arg(columns)));
    // The columns are named because the three tables have different numbers of them. Those left
    // out, such as s1 to s5, are NULL and have to read back as empty places, which is why just the
    // 9 is left below.
    QVERIFY(db->exec("INSERT INTO Teams ( ID, s0, Diszi, Name ) VALUES ( 4, 9, 1, \"Old\" );"));
    // One call covers one message, so the line is announced as often as it is expected.
    for (int i = 0; i < logLines; ++i)
        QTest::ignoreMessage(QtDebugMsg, "ALTE MELDELISTE update TEAMS");
    QVERIFY(ACTeamData::upgradeTable(*db));
    // The order is part of the check. ALTER TABLE adds columns at the end, and sqlInsertUpdate()
    // writes by position, so an upgraded table needs the same order as a newly created one.
    QCOMPARE(columnNames(*db, "Teams"),
             (QStringList{"ID", "s0", "s1", "s2", "s3", "s4", "s5", "Diszi", "Name", "UCIName",
                          "BestDatum", "BestOrt", "Best", "m_w", "ak", "r1", "r2", "Email"}));
    ACTeamData read;
    QVERIFY(ACTeamData::getById(*db, read, 4));
    QCOMPARE(read.regulars, QList<int>{9});
    QCOMPARE(read.Name, QStringLiteral("Old"));
    QVERIFY(read.substitutes.isEmpty());
}

void TestACTeamData::upgradeWithoutTable()
{
    // An upgrade does not create a missing table but reports failure. createTable() is the call
    // that handles both cases.
    QVERIFY(!ACTeamData::upgradeTable(*db));
    QVERIFY(!db->tableExists(QStringLiteral("Teams")));
}

JORV_TEST_MAIN(TestACTeamData)

} // namespace tst_acteamdata
#include "tst_acteamdata.moc"
