/*
 * Exercises the rule checks of Wertungsbogen one at a time and then together through testAll. A
 * test fills a Starter_t, passes its address to a sheet with the entries database, a rules
 * database and a competition, runs a check and compares the return value, the error text and the
 * fields written back to the entry. Check n owns bit 1 << n in two words: errorFlags records a
 * failure, ruleFlags that the check was carried out. Rules files are written once, but the entries
 * fixture and the open rules databases are renewed for each data row.
 */
#include "core/figurecode.h"
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "model/starter_t.h"
#include "rulesfixture.h"
#include "sheetfixture.h"
#include "sheets/wertungsbogen.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_wertungsbogenchecks {

namespace {

// Exercises the fixture rules add to the small rules file, one point each.
QStringList extraRules()
{
    QStringList statements;
    // The runs must stay long enough for the rows that go past a limit: check 02 uses
    // codeRun(1101, 25) against 24 allowed exercises and codeRun(2301, 12) against 11 on one
    // cycle. A code that is in neither these lists nor the small rules file scores nothing and is
    // reported as "nicht im Reglement".
    QStringList codes = codeRun(1101, 30) + codeRun(2002, 9) + codeRun(2301, 15) + codeRun(4001, 5);
    codes << "1101b" << "1301a" << "2250a";
    // QString::arg replaces both occurrences of %1, so the code also becomes part of the
    // exercise's name.
    for (const QString& code : qAsConst(codes))
        statements << QStringLiteral("INSERT INTO uebungen VALUES ('%1', 'Übung %1', 1.0);").arg(code);
    // Age class 4 of disciplines 2 and 4 gets its own rows. For the pair the last two values are
    // 0, which sets no limit on one cycle, so pair rows of class 4 can test the order of exercises
    // without count messages. For the team of four the last value is 2, the limit that three
    // exercises 4001a to 4003a exceed.
    statements << "INSERT INTO Figures VALUES ('2', '4', 30, '', 0, 0);"
               << "INSERT INTO Figures VALUES ('4', '4', 25, '', 0, 2);"
               << "INSERT INTO Standdrehungen VALUES ('1005');"
               << "INSERT INTO Folgeuebungen VALUES ('1001a', 1005, '', '', '', '', '');";
    return statements;
}

} // namespace

// Qt Test finds the private slots through the meta-object and calls each X_data slot before X,
// then runs X once per row. init and cleanup surround every such run, so a test may change its
// rules databases or athletes without affecting the next row.
class TestWertungsbogenChecks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void genderMode_data();
    void genderMode();
    void maxUebungen_data();
    void maxUebungen();

    void team_data();
    void team();
    void age_data();
    void age();
    void athletesOfAHeldFile_data();
    void athletesOfAHeldFile();
    void withoutEntriesDatabase_data();
    void withoutEntriesDatabase();

    void uebungen_data();
    void uebungen();
    void folgeuebungen_data();
    void folgeuebungen();
    void countedExercises_data();
    void countedExercises();
    void failingRulesQuery_data();
    void failingRulesQuery();

    void testAllChecks();
    void testAllManualScoring();
    void testAllWithoutRules();

private:
    // The rules of the generation: "new", "old" or "none" (null).
    ReglementDB* rulesOf(const QString& generation);
    // Runs check 3, 4 or 5.
    static bool runListCheck(Wertungsbogen& sheet, int check);

    // Paths outlive the single tests: the files are written in initTestCase and opened again in
    // each init.
    QString newPath;
    QString oldPath;
    // Owned by the test object from init to cleanup, like the two rules databases below, and null
    // in between.
    SheetFixture* fixture = nullptr;
    ReglementDB* newRules = nullptr;
    ReglementDB* oldRules = nullptr;
    // Sheets receive its address, so it is a member that outlives every sheet built in a test
    // body.
    Competition competition;
};

// Both files get the same extra rows and only the second is given a date, so where "new" and "old"
// rows expect different results, the difference comes from the generation of the rules and not
// from their contents.
void TestWertungsbogenChecks::initTestCase()
{
    newPath = createRulesFile(tempFilePath(QStringLiteral("new.ldb")));
    oldPath = createRulesFile(tempFilePath(QStringLiteral("old.ldb")), QStringLiteral("15.03.2006"));
    QVERIFY(execOnFile(newPath, extraRules()));
    QVERIFY(execOnFile(oldPath, extraRules()));
    competition = competitionOn(competitionDay);
}

// The club ids are checked first because the tests use them as entry values, and team() also
// negates them to mark a start community; an id of 0 or less would make those expectations
// meaningless.
void TestWertungsbogenChecks::init()
{
    fixture = new SheetFixture;
    QVERIFY(fixture->clubA > 0 && fixture->clubB > 0);
    // team() stores its start community setting through JorvProps, so the properties must point at
    // this row's database before the test body runs.
    JorvProps::setDB(fixture->db);
    newRules = new ReglementDB;
    QVERIFY(newRules->open(newPath, true));
    oldRules = new ReglementDB;
    QVERIFY(oldRules->open(oldPath, true));
}

// Undoes everything a test can leave behind. The gender rule is static and would otherwise carry
// over from the "table" row of genderMode into later sheets.
void TestWertungsbogenChecks::cleanup()
{
    Wertungsbogen::setSimpleGenderRule(true);
    // Must come before the fixture is deleted, or JorvProps would keep a pointer to a database
    // that is gone.
    JorvProps::setDB(nullptr);
    delete newRules;
    newRules = nullptr;
    delete oldRules;
    oldRules = nullptr;
    delete fixture;
    fixture = nullptr;
}

// The returned database stays owned by the test object. Any name other than "new" and "old" gives
// null, which is how a row asks for a sheet without rules.
ReglementDB* TestWertungsbogenChecks::rulesOf(const QString& generation)
{
    if (generation == QLatin1String("new"))
        return newRules;
    if (generation == QLatin1String("old"))
        return oldRules;
    return nullptr;
}

// The default branch takes check 5, so a wrong number in a data row would silently run testEinzeln
// instead of failing.
bool TestWertungsbogenChecks::runListCheck(Wertungsbogen& sheet, int check)
{
    switch (check) {
    case 3: return sheet.testFolgeuebungen();
    case 4: return sheet.testStanddrehungen();
    default: return sheet.testEinzeln();
    }
}

// ---------------------------------------------------------------------------
// Gender mode and allowed count

void TestWertungsbogenChecks::genderMode_data()
{
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QList<int>>("modes"); // disciplines 0 to 7

    // The simple rule knows two results: 0 for discipline 1 and 2 for all others, even 0. The
    // table tells disciplines apart, for example 1 for discipline 2 and 2 for discipline 6.
    QTest::newRow("simple rule") << true << QList<int>{2, 0, 2, 2, 2, 2, 2, 2};
    QTest::newRow("table") << false << QList<int>{0, 0, 1, 0, 1, 1, 2, 2};
}

void TestWertungsbogenChecks::genderMode()
{
    QFETCH(bool, simple);
    QFETCH(QList<int>, modes);

    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 0);
    // Built while the static rule still has the value true that cleanup restores. If the sheet
    // read the static value on demand, the final check would fail in the "table" row.
    Wertungsbogen before(fixture->db, &entry, nullptr, &competition);
    Wertungsbogen::setSimpleGenderRule(simple);
    Wertungsbogen sheet(fixture->db, &entry, nullptr, &competition);
    QCOMPARE(sheet.simpleGenderRule, simple);
    QList<int> got;
    // One sheet serves all eight disciplines because it reads the entry through the pointer:
    // changing entry.Diszi after construction is enough to change the answer.
    for (int discipline = 0; discipline <= 7; ++discipline) {
        entry.Diszi = discipline;
        got << sheet.getGenderMode();
    }
    QCOMPARE(got, modes);
    // A sheet keeps the rule it was built with.
    QVERIFY(before.simpleGenderRule);
}

void TestWertungsbogenChecks::maxUebungen_data()
{
    QTest::addColumn<QString>("generation");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("expected");

    // A null QString in a code list stands for an empty place on the sheet.
    const QString none;
    // With no rules database to ask, the count falls back to 30, the number of places on a sheet.
    QTest::newRow("without rules") << "none" << 1 << 3 << QStringList{} << 30;
    // The empty place between the two codes does not raise a single's limit of 24; only the change
    // between two cycles and one in a pair's programme does that.
    QTest::newRow("single") << "new" << 1 << 3 << QStringList{"1101a", none, "1102a"} << 24;
    // The empty places at the change of cycles are added to the limit. The pair's rows fit a base
    // of 20: two empty places give 22 here, one gives 21 in the next row. Older rules grant this
    // only when the programme goes from two cycles to one, so the reverse order stays at 20.
    QTest::newRow("pair, two then one cycle") << "new" << 2 << 3
                                              << QStringList{"2002a", "2003a", none, none, "2301a"} << 22;
    QTest::newRow("pair, one then two cycles, newer rules") << "new" << 2 << 3
                                                            << QStringList{"2301a", none, "2002a"} << 21;
    QTest::newRow("pair, one then two cycles, older rules") << "old" << 2 << 3
                                                            << QStringList{"2301a", none, "2002a"} << 20;
    // Six empty places lie between 2002a and 2301a, yet the result must not exceed the 30 places
    // of a sheet.
    QTest::newRow("at most 30") << "new" << 2 << 7
                                << QStringList{"2002a", none, none, none, none, none, none, "2301a"} << 30;
}

void TestWertungsbogenChecks::maxUebungen()
{
    QFETCH(QString, generation);
    QFETCH(int, discipline);
    QFETCH(int, ageClass);
    QFETCH(QStringList, codes);
    QFETCH(int, expected);

    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), discipline);
    entry.AK = ageClass;
    setPlainCodes(entry, codes);
    Wertungsbogen sheet(fixture->db, &entry, rulesOf(generation), &competition);
    QCOMPARE(sheet.getMaxUebungen(), expected);
}

// ---------------------------------------------------------------------------
// Composition (00) and age class (01)

void TestWertungsbogenChecks::team_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("gender");
    // Per place: "" empty, gender w/m and club A/B, "?" an unknown athlete,
    // "=0" the athlete of place 0 again. Athlete of place i: "Kim P<i>".
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<bool>("startCommunities");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedGender");
    QTest::addColumn<QString>("expectedClub"); // A, B, -A
    QTest::addColumn<QString>("clubSignal");   // club announced, "" none

    // The composition check looks past the places of the discipline: a second athlete in a single
    // is examined for gender and also counted as one too many. One fault can therefore give two
    // messages.
    QTest::newRow("woman's single with a man") << 1 << 2 << QStringList{"wA", "mA"} << true
                                               << lines({"00: Kim P1 --- hat falsches Geschlecht",
                                                         "00: zu viele Sportler"})
                                               << 2 << "A" << "";
    // A single man among women turns the entry's gender from 2 to 1 without a message. The reverse
    // does not happen: in the next row a team already entered as 1 stays 1 although all four
    // athletes are women.
    QTest::newRow("mixed team of four") << 4 << 2 << QStringList{"wA", "mA", "wA", "wA"} << true << "" << 1 << "A"
                                        << "";
    QTest::newRow("open team of women stays open") << 4 << 1 << QStringList{"wA", "wA", "wA", "wA"} << true << ""
                                                   << 1 << "A" << "";
    // A gender of 0 is filled in from the athletes. The empty place between them does no harm,
    // since athletes are counted and not places: two are found, as a pair needs.
    QTest::newRow("women's pair") << 2 << 0 << QStringList{"wA", "", "wA"} << true << "" << 2 << "A" << "";
    // A start community is stored as the negative id of the first club, while the signal carries
    // the id of the second club. Without start communities the same team fails and the club stays
    // as it was.
    QTest::newRow("second club, start community") << 2 << 2 << QStringList{"wA", "wB"} << true << "" << 2 << "-A"
                                                  << "B";
    QTest::newRow("second club, no start communities") << 2 << 2 << QStringList{"wA", "wB"} << false
                                                       << lines({"00: Kim P1 --- ist von anderem Verein"}) << 2
                                                       << "A" << "";
    // The entry starts out with club A, so a lone athlete of club B changes it and the change is
    // announced. This is a correction and not an error, even with start communities switched off.
    QTest::newRow("club of the first athlete") << 1 << 2 << QStringList{"wB"} << false << "" << 2 << "B" << "B";
    // Athletes are numbered from 0 in messages, so "Nummer 1" is the second place. The unknown
    // athlete still fills the place, hence no additional message about too few athletes.
    QTest::newRow("athlete missing") << 2 << 2 << QStringList{"wA", "?"} << true
                                     << lines({"00: Sportler Nummer 1 nicht in der Datenbank!"}) << 2 << "A" << "";
    QTest::newRow("athlete twice") << 2 << 2 << QStringList{"wA", "=0"} << true
                                   << lines({"00: Kim P0   --- mehrfach enthalten"}) << 2 << "A" << "";
    QTest::newRow("too few") << 4 << 2 << QStringList{"wA", "wA"} << true << lines({"00: zu wenig Sportler"}) << 2
                             << "A" << "";
}

void TestWertungsbogenChecks::team()
{
    QFETCH(int, discipline);
    QFETCH(int, gender);
    QFETCH(QStringList, places);
    QFETCH(bool, startCommunities);
    QFETCH(QString, expected);
    QFETCH(int, expectedGender);
    QFETCH(QString, expectedClub);
    QFETCH(QString, clubSignal);

    QVERIFY(JorvProps::setStartgemeinschaft(discipline, startCommunities));
    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), discipline);
    entry.m_w = gender;
    // Turns a club name of the data table into an id: "A" gives clubA, "wB" gives clubB and "-A"
    // gives minus clubA. Only the last and first characters count, so the same lambda serves
    // places and expectations.
    const auto club = [this](const QString& name) {
        const int id = name.endsWith(QLatin1Char('B')) ? fixture->clubB : fixture->clubA;
        return name.startsWith(QLatin1Char('-')) ? -id : id;
    };
    // Places are filled in ascending order because "=0" copies the athlete already stored in place
    // 0. Empty strings leave the place as plainEntry made it.
    for (int i = 0; i < places.size(); ++i) {
        const QString& place = places.at(i);
        if (place == QLatin1String("?"))
            entry.s[i] = 9999;
        else if (place == QLatin1String("=0"))
            entry.s[i] = entry.s[0];
        else if (!place.isEmpty())
            entry.s[i] = fixture->athlete(QStringLiteral("Kim"), QStringLiteral("P%1").arg(i), 25,
                                          place.startsWith(QLatin1Char('w')) ? 2 : 1, club(place));
    }
    // Another check's bit is set beforehand to show that testTeam changes only its own bit in
    // errorFlags.
    entry.errorFlags = Wertungsbogen::AgeClassFlag;

    Wertungsbogen sheet(fixture->db, &entry, newRules, &competition);
    QSignalSpy clubs(&sheet, &Wertungsbogen::VereinChanged);
    // Stale text must be replaced and not appended to: a check run on its own starts with an empty
    // error text.
    sheet.error = QStringLiteral("old\n");
    QCOMPARE(sheet.testTeam(), expected.isEmpty());
    QCOMPARE(sheet.error, expected);
    QCOMPARE(entry.errorFlags,
             Wertungsbogen::AgeClassFlag | (expected.isEmpty() ? 0 : int(Wertungsbogen::TeamFlag)));
    // The bit is set on failure too, since ruleFlags says that the check was carried out and not
    // that it passed.
    QCOMPARE(entry.ruleFlags, int(Wertungsbogen::TeamFlag));
    QCOMPARE(entry.m_w, expectedGender);
    QCOMPARE(entry.Verein, club(expectedClub));
    QCOMPARE(spyIds(clubs), clubSignal.isEmpty() ? QList<int>() : QList<int>{club(clubSignal)});
}

void TestWertungsbogenChecks::athletesOfAHeldFile_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's
    // Each check meets three states of the file. Only an exclusive hold keeps the athletes from
    // being read; a second reader does not disturb.
    for (const int check : {0, 1}) {
        QTest::addRow("0%d, file free", check) << check << QString();
        QTest::addRow("0%d, another program holds the file", check) << check << QStringLiteral("exclusive");
        QTest::addRow("0%d, another program reads the file", check) << check << QStringLiteral("read");
    }
}

// The checks of the athletes say that the file would not give them, in the
// program's words, and fail; no athlete is missing for that. Once the file
// is free they pass.
void TestWertungsbogenChecks::athletesOfAHeldFile()
{
    QFETCH(int, check);
    QFETCH(QString, hold);
    const int kim = fixture->athlete(QStringLiteral("Kim"), QStringLiteral("P0"), 25, 2, fixture->clubA);
    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), 1, {kim});
    entry.m_w = 2;
    entry.AK = 7;
    // The hold begins before the sheet is built and, in the "read" case, lasts until the end of
    // the test, so the sheet works the whole time next to the other program.
    const auto other = otherProgram(fixture->db->fileName, hold);
    QVERIFY(!other || other->took());
    Wertungsbogen sheet(fixture->db, &entry, newRules, &competition);
    // The same sheet is run twice in the "exclusive" case. The second run must also clear the
    // message of the first, which the last comparison confirms.
    const auto run = [&] { return check == 0 ? sheet.testTeam() : sheet.testAthletesAndAge(); };
    if (hold == QLatin1String("exclusive")) {
        QVERIFY(!run());
        QCOMPARE(sheet.error, lines({QStringLiteral("0%1: Die Sportler können nicht gelesen werden: ").arg(check)
                                     + JorvDB::heldText()}));
        QVERIFY(entry.errorFlags & (1 << check));
        other->release();
    }
    QVERIFY2(run(), qPrintable(sheet.error));
    QCOMPARE(sheet.error, QString());
}

void TestWertungsbogenChecks::withoutEntriesDatabase_data()
{
    QTest::addColumn<int>("check");
    QTest::newRow("00") << 0;
    QTest::newRow("01") << 1;
}

void TestWertungsbogenChecks::withoutEntriesDatabase()
{
    QFETCH(int, check);

    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), 1, {1});
    // All six bits are set so that the loss of exactly one can be seen: for check 1 the expected
    // value is 0x3f & ~2 = 0x3d.
    entry.ruleFlags = 0x3f;
    Wertungsbogen sheet(nullptr, &entry, newRules, &competition);
    QVERIFY(check == 0 ? !sheet.testTeam() : !sheet.testAthletesAndAge());
    // Unlike the other messages, this one has neither a check number in front nor a line break at
    // the end, so it is compared without lines().
    QCOMPARE(sheet.error, QStringLiteral("no Melde-Database"));
    const int flag = 1 << check;
    QCOMPARE(entry.ruleFlags, 0x3f & ~flag);
    // A check that could not run has not passed.
    QCOMPARE(entry.errorFlags, flag);
}

void TestWertungsbogenChecks::age_data()
{
    QTest::addColumn<QString>("generation");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QList<int>>("ages"); // per place; 0 empty, -1 unknown athlete
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedClass");
    QTest::addColumn<QList<int>>("common"); // the sheet's age classes
    QTest::addColumn<bool>("byException");

    // The first four rows mark the ends of the accepted age range: 3 and 70 pass, 2 and 71 are
    // refused.
    QTest::newRow("71") << "new" << 1 << 1 << 7 << QList<int>{71}
                        << lines({"01: Kim P0  --- kein/falscher Jahrgang (Alter=71)"}) << 7 << QList<int>{} << false;
    QTest::newRow("70") << "new" << 1 << 1 << 7 << QList<int>{70} << "" << 7 << QList<int>{7} << false;
    // A wrong class is corrected and announced but does not fail the check: class 7 becomes 1
    // here, and for the two women below class 3 becomes 7.
    QTest::newRow("3, corrected for a boy") << "new" << 1 << 1 << 7 << QList<int>{3}
                                            << lines({"01: Altersklasse korrigiert auf 'Schüler U11'"}) << 1
                                            << QList<int>{1} << false;
    QTest::newRow("2") << "new" << 1 << 1 << 1 << QList<int>{2}
                       << lines({"01: Kim P0  --- kein/falscher Jahrgang (Alter=2)"}) << 1 << QList<int>{} << false;
    QTest::newRow("corrected for women") << "new" << 2 << 2 << 3 << QList<int>{25, 30}
                                         << lines({"01: Altersklasse korrigiert auf 'Elite Frauen'"}) << 7
                                         << QList<int>{7} << false;
    QTest::newRow("no common class") << "new" << 2 << 2 << 7 << QList<int>{25, 8}
                                     << lines({"01: Keine gemeinsame Altersklasse"}) << 7 << QList<int>{} << false;
    // One athlete of 13 among younger ones is admitted and the sheet records that an exception was
    // used. With two of 13 in the next row no class remains and the check fails.
    QTest::newRow("limited row admits one") << "new" << 4 << 1 << 3 << QList<int>{12, 11, 13, 12} << "" << 3
                                            << QList<int>{3} << true;
    QTest::newRow("limited row admits no second")
        << "new" << 4 << 1 << 3 << QList<int>{12, 13, 13, 12} << lines({"01: Keine gemeinsame Altersklasse"}) << 3
        << QList<int>{} << false;
    // The age of 80 would be refused, but it sits in the second place of a single. In contrast to
    // the composition check, this one reads only as many places as the discipline has.
    QTest::newRow("only the discipline's places") << "new" << 1 << 1 << 7 << QList<int>{25, 80} << "" << 7
                                                  << QList<int>{7} << false;
    QTest::newRow("first place empty") << "new" << 2 << 2 << 7 << QList<int>{0, 25} << "" << 7 << QList<int>{7}
                                       << false;
    QTest::newRow("athlete missing") << "new" << 2 << 2 << 7 << QList<int>{25, -1}
                                     << lines({"01: Sportler Nummer 1 nicht in der Datenbank!"}) << 7
                                     << QList<int>{} << false;
    // Without rules the ages 25 and 8 cannot be found incompatible, so the check passes with a
    // notice. The next row shows that the age range itself needs no rules: 71 still fails.
    QTest::newRow("without rules database") << "none" << 2 << 2 << 3 << QList<int>{25, 8}
                                            << lines({"01: Altersklasse nicht getestet --- no Reglement-Database"})
                                            << 3 << QList<int>{} << false;
    QTest::newRow("without rules database, 71") << "none" << 1 << 1 << 7 << QList<int>{71}
                                                << lines({"01: Kim P0  --- kein/falscher Jahrgang (Alter=71)"}) << 7
                                                << QList<int>{} << false;
}

void TestWertungsbogenChecks::age()
{
    QFETCH(QString, generation);
    QFETCH(int, discipline);
    QFETCH(int, gender);
    QFETCH(int, ageClass);
    QFETCH(QList<int>, ages);
    QFETCH(QString, expected);
    QFETCH(int, expectedClass);
    QFETCH(QList<int>, common);
    QFETCH(bool, byException);

    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), discipline);
    entry.m_w = gender;
    entry.AK = ageClass;
    for (int i = 0; i < ages.size(); ++i) {
        if (ages.at(i) < 0)
            entry.s[i] = 9999;
        else if (ages.at(i) > 0)
            entry.s[i] = fixture->athlete(QStringLiteral("Kim"), QStringLiteral("P%1").arg(i), ages.at(i), gender,
                                          fixture->clubA);
    }
    entry.errorFlags = Wertungsbogen::TeamFlag;

    Wertungsbogen sheet(fixture->db, &entry, rulesOf(generation), &competition);
    // Set to the opposite of what most rows expect, so that a check that forgot to reset the value
    // would be noticed.
    sheet.ageClassByException = true;
    QSignalSpy changes(&sheet, &Wertungsbogen::AkChanged);
    // Not every message is a failure: a corrected class and missing rules leave the result true,
    // so failure is recognised by the wording of the three real faults.
    const bool failed = expected.contains(QLatin1String("Jahrgang"))
                        || expected.contains(QLatin1String("Keine gemeinsame"))
                        || expected.contains(QLatin1String("nicht in der Datenbank"));
    QCOMPARE(sheet.testAthletesAndAge(), !failed);
    QCOMPARE(sheet.error, expected);
    QCOMPARE(entry.errorFlags, Wertungsbogen::TeamFlag | (failed ? int(Wertungsbogen::AgeClassFlag) : 0));
    // Without rules the check counts as carried out only if it found a fault on its own, as with
    // the age of 71.
    const bool tested = generation != QLatin1String("none") || failed;
    QCOMPARE(entry.ruleFlags, tested ? int(Wertungsbogen::AgeClassFlag) : 0);
    QCOMPARE(entry.AK, expectedClass);
    // The signal is expected exactly when the class really changed.
    QCOMPARE(spyIds(changes), expectedClass != ageClass ? QList<int>{expectedClass} : QList<int>());
    QList<int> got;
    for (const Altersklasse_t* row : qAsConst(sheet.ageClasses.items))
        got << row->ak;
    QCOMPARE(got, common);
    QCOMPARE(sheet.ageClassByException, byException);
}

// ---------------------------------------------------------------------------
// Exercises (02)

void TestWertungsbogenChecks::uebungen_data()
{
    QTest::addColumn<QString>("generation");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("given"); // declared points; -1 unchanged

    const QString none;
    for (const QString& generation : {QStringLiteral("new"), QStringLiteral("old")}) {
        const bool newer = generation == QLatin1String("new");
        // Points are expected in hundredths, so three exercises of 1.0 give 300. Under older rules
        // 20000 is added to the same sum, which makes it 20300.
        const int base = newer ? 0 : 20000;
        // The generation goes into the row name because Qt Test tells rows apart by name and the
        // loop adds each of them twice. newRow keeps its own copy, so the temporary string may go.
        const auto row = [&generation](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(generation, QLatin1String(name))));
        };
        // Places are numbered from 1 in these messages, and a run of empty places gives one
        // message with its first and last number. Empty places after the last code are not
        // reported.
        row("places 1, 2 and 5") << generation << 1 << 4 << QStringList{"1101a", "1102a", none, none, "1105a"}
                                 << lines({"02: Übung 3 bis 4 nicht definiert"}) << base + 300;
        row("first in place 3") << generation << 1 << 4 << QStringList{none, none, "1101a"}
                                << lines({"02: Übung 1 bis 2 nicht definiert"}) << base + 100;
        // Two empty places at the change from two cycles to one are allowed under both
        // generations, so no gap is reported.
        row("pair, two then one cycle") << generation << 2 << 4
                                        << QStringList{"2002a", "2003a", none, none, "2301a"} << "" << base + 300;
        // 1301a counts as a final exercise. Each later exercise gets its own message but still
        // adds its point, so the sum is 400.
        row("after the final exercise") << generation << 1 << 4 << QStringList{"1101a", "1301a", "1102a", "1103a"}
                                        << lines({"02: Übung 3 nach der Schlußübung!",
                                                  "02: Übung 4 nach der Schlußübung!"})
                                        << base + 400;
        // A code of another discipline gives two messages, since it is also not found among the
        // rules of this one, and it adds no points.
        row("other discipline") << generation << 1 << 4 << QStringList{"1101a", "2002a"}
                                << lines({"02: Übung '2002a' von anderer Disziplin",
                                          "02: Nr 2: Übung '2002a' nicht im Reglement"})
                                << base + 100;
        // Letters are ignored when groups are compared. Each repetition is paired with the
        // previous one, giving 1 + 3 and 3 + 4 but not 1 + 4, and repeated exercises still score.
        row("group twice") << generation << 1 << 4 << QStringList{"1101a", "1102a", "1101b", "1101a"}
                           << lines({"02: Übungsgruppe '1101' mehrfach enthalten (1 + 3)",
                                     "02: Übungsgruppe '1101' mehrfach enthalten (3 + 4)"})
                           << base + 400;
        row("more than allowed") << generation << 1 << 3 << codeRun(1101, 25)
                                 << lines({"02: mehr als die erlaubten 24 Übungen definiert"}) << base + 2500;
        row("declared points") << generation << 1 << 3 << QStringList{"1001a", "1002b", "1003c"} << ""
                               << base + 1270;
        row("code not in the rules") << generation << 1 << 3 << QStringList{"1001a", "1009a"}
                                     << lines({"02: Nr 2: Übung '1009a' nicht im Reglement"}) << base + 350;
        // Limits on one cycle count under newer rules only, in every discipline.
        row("too few on one cycle") << generation << 2 << 3 << QStringList{"2002a", "2301a"}
                                    << (newer ? lines({"02: weniger als die erforderlichen 5 Übungen auf einem Rad"})
                                              : QString())
                                    << base + 200;
        row("too many on one cycle") << generation << 2 << 3 << (QStringList{"2002a"} + codeRun(2301, 12))
                                     << (newer ? lines({"02: mehr als die erlaubten 11 Übungen auf einem Rad"})
                                               : QString())
                                     << base + 1300;
        row("team, too many on one cycle") << generation << 4 << 4 << QStringList{"4001a", "4002a", "4003a"}
                                           << (newer ? lines({"02: mehr als die erlaubten 2 Übungen auf einem Rad"})
                                                     : QString())
                                           << base + 300;
    }

    // The kinds of the pairs' programme.
    QTest::newRow("old: pair starting on one cycle")
        << "old" << 2 << 4 << QStringList{"2301a", "2002a"}
        << lines({"02: Übung 1 auf einem Rad '2301' vor Übung auf zwei Rädern.",
                  "02: Übung 2 auf zwei Rädern '2002' nach Übung auf einem Rad."})
        << 20200;
    QTest::newRow("old: pair, one then two cycles with a gap")
        << "old" << 2 << 4 << QStringList{"2301a", "2302a", none, "2002a"}
        << lines({"02: Übung 1 auf einem Rad '2301' vor Übung auf zwei Rädern.",
                  "02: Übung 2 auf einem Rad '2302' vor Übung auf zwei Rädern.", "02: Übung 3 bis 3 nicht definiert",
                  "02: Übung 4 auf zwei Rädern '2002' nach Übung auf einem Rad."})
        << 20300;
    // The same programme as in the row above passes under newer rules, which accept either order
    // and the empty place at the change.
    QTest::newRow("new: pair, one then two cycles with a gap")
        << "new" << 2 << 4 << QStringList{"2301a", "2302a", none, "2002a"} << "" << 300;
    // Only one change between the kinds is allowed. 2302a returns to one cycle after 2002a and is
    // reported, while the first change is not.
    QTest::newRow("new: pair back on one cycle")
        << "new" << 2 << 4 << QStringList{"2301a", "2002a", "2302a"}
        << lines({"02: Übung 3 auf einem Rad '2302' nach Übung auf zwei Rädern."}) << 300;
    // Class 3 requires five exercises on one cycle, so exactly five leave the missing exercise on
    // two cycles as the only fault.
    QTest::newRow("new: pair without exercise on two cycles")
        << "new" << 2 << 3 << codeRun(2301, 5) << lines({"02: keine Übung auf zwei Rädern"}) << 500;
    // 2250a is a final exercise, but 2301a is the first on one cycle and opens a new part, so it
    // may follow. In the next row one cycle was already used at place 1, so 2302a does not end the
    // final state and 2003a is reported for it.
    QTest::newRow("new: a new kind ends the final state")
        << "new" << 2 << 4 << QStringList{"2002a", "2250a", "2301a", "2003a"}
        << lines({"02: Übung 4 auf zwei Rädern '2003' nach Übung auf einem Rad."}) << 400;
    QTest::newRow("new: a kind seen before keeps the final state")
        << "new" << 2 << 4 << QStringList{"2301a", "2002a", "2250a", "2302a", "2003a"}
        << lines({"02: Übung 4 auf einem Rad '2302' nach Übung auf zwei Rädern.",
                  "02: Übung 5 nach der Schlußübung!"})
        << 500;

    QTest::newRow("without rules") << "none" << 1 << 4 << QStringList{"1101a", "1009a"}
                                   << lines({"02: Übungen nicht getestet --- no Reglement-Database"}) << -1;
    // Empty places are found without rules, so this row fails although the exercises themselves
    // were not tested.
    QTest::newRow("without rules, with a gap")
        << "none" << 1 << 4 << QStringList{"1101a", none, "1009a"}
        << lines({"02: Übung 2 bis 2 nicht definiert", "02: Übungen nicht getestet --- no Reglement-Database"})
        << -1;
}

void TestWertungsbogenChecks::uebungen()
{
    QFETCH(QString, generation);
    QFETCH(int, discipline);
    QFETCH(int, ageClass);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QFETCH(int, given);

    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), discipline);
    entry.AK = ageClass;
    // An arbitrary value marks both fields as untouched. The points must keep it when there are no
    // rules, but the checksum must be renewed in every row, as it depends on the codes alone.
    entry.aufgestellt = 4711;
    entry.Prufsumme = 4711;
    entry.errorFlags = Wertungsbogen::TeamFlag;
    setPlainCodes(entry, codes);
    Wertungsbogen sheet(fixture->db, &entry, rulesOf(generation), &competition);
    sheet.error = QStringLiteral("old\n");

    // The comparison is exact on purpose: the notice alone is a pass, but the notice together with
    // a gap message is a failure.
    const QString notTested = QStringLiteral("02: Übungen nicht getestet --- no Reglement-Database\n");
    const bool failed = !expected.isEmpty() && expected != notTested;
    QCOMPARE(sheet.testUebungen(), !failed);
    QCOMPARE(sheet.error, expected);
    QCOMPARE(entry.errorFlags, Wertungsbogen::TeamFlag | (failed ? int(Wertungsbogen::UebungenFlag) : 0));
    const bool tested = generation != QLatin1String("none") || failed;
    QCOMPARE(entry.ruleFlags, tested ? int(Wertungsbogen::UebungenFlag) : 0);
    QCOMPARE(int(entry.aufgestellt), given < 0 ? 4711 : given);
    QVERIFY(entry.Prufsumme != 4711);
}

// ---------------------------------------------------------------------------
// Transitions (03), turns on the spot (04), single exercises (05)

void TestWertungsbogenChecks::folgeuebungen_data()
{
    QTest::addColumn<QString>("generation");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("tested");

    // 1001a has two rows: followed by 1002 and followed by 1005.
    const QString wrong = QStringLiteral("03: Übung 1 '1001a' --- keine/falsche Folgeübung");
    // Only the first four digits of the next code appear to matter in the rules used here, so any
    // row for 1001a is judged on its own.
    QTest::newRow("allowed follow-up") << "new" << 1 << QStringList{"1003b", "1004a"} << "" << true;
    QTest::newRow("both rows fail") << "new" << 1 << QStringList{"1001a", "1003c"} << lines({wrong, wrong}) << true;
    // Each rules row is judged by itself: 1002b satisfies the row for 1002, while the row for 1005
    // still fails and gives one message.
    QTest::newRow("one row fails") << "new" << 1 << QStringList{"1001a", "1002b"} << lines({wrong}) << true;
    // An empty place counts as a missing follow-up; the check does not look further to 1004a.
    QTest::newRow("empty place after") << "new" << 1 << QStringList{"1003b", "", "1004a"}
                                       << lines({"03: Übung 1 '1003b' --- keine/falsche Folgeübung"}) << true;
    // Place 30 is the last one, so nothing can follow and the check must stop there instead of
    // reading on.
    QTest::newRow("code at place 30") << "new" << 1 << atPlace(30, QStringLiteral("1003b"))
                                      << lines({"03: Übung 30 '1003b' --- keine/falsche Folgeübung"}) << true;
    // Where the rules have no transitions for a discipline, the check passes silently and leaves
    // its bit in ruleFlags off.
    QTest::newRow("discipline without transitions") << "new" << 4 << QStringList{"4001a", "4003a"} << "" << false;
    QTest::newRow("without rules") << "none" << 1 << QStringList{"1001a", "1003c"}
                                   << lines({"03: Übergänge nicht getestet --- no Reglement-Database"}) << false;
}

void TestWertungsbogenChecks::folgeuebungen()
{
    QFETCH(QString, generation);
    QFETCH(int, discipline);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QFETCH(bool, tested);

    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), discipline);
    setPlainCodes(entry, codes);
    // The check's own bit is set beforehand, so a passing run must actively clear it.
    entry.errorFlags = Wertungsbogen::FolgeuebungenFlag;
    Wertungsbogen sheet(fixture->db, &entry, rulesOf(generation), &competition);
    const bool failed = expected.contains(QLatin1String("falsche Folge"));
    QCOMPARE(sheet.testFolgeuebungen(), !failed);
    QCOMPARE(sheet.error, expected);
    QCOMPARE(entry.errorFlags, failed ? int(Wertungsbogen::FolgeuebungenFlag) : 0);
    QCOMPARE(entry.ruleFlags, tested ? int(Wertungsbogen::FolgeuebungenFlag) : 0);
}

void TestWertungsbogenChecks::countedExercises_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("generation");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("tested");

    // Discipline 1: 3 turns on the spot (1001a, 1002b, all of 1005) and 2
    // single exercises (1010a, all of 1234); discipline 2 sets no turns.
    QTest::newRow("turns within limit") << 4 << "new" << 1 << QStringList{"1001a", "1002b", "1003c", "1005a"} << ""
                                        << true;
    // 1005 is listed without a letter, so 1005a, 1005b and 1005c all count. With 1001a that makes
    // four.
    QTest::newRow("too many turns by prefix")
        << 4 << "new" << 1 << QStringList{"1005a", "1005b", "1001a", "1003c", "1005c"}
        << lines({"04: mehr als die erlaubten 3 Standdrehungen"}) << true;
    QTest::newRow("turns under older rules") << 4 << "old" << 1 << QStringList{"1001a", "1001a", "1002b", "1002b"}
                                             << lines({"04: mehr als die erlaubten 3 Standdrehungen"}) << true;
    QTest::newRow("turns without limit") << 4 << "new" << 2 << QStringList{"2001a", "2001a", "2001a", "2001a"} << ""
                                         << false;
    QTest::newRow("turns without rules") << 4 << "none" << 1 << QStringList{"1001a"}
                                         << lines({"04: Standdrehungen nicht getestet --- no Reglement-Database"})
                                         << false;
    // 1010 is listed with its letter: 1010a counts and 1010b does not, so with 1234a there are
    // two, which is allowed.
    QTest::newRow("singles within limit") << 5 << "new" << 1 << QStringList{"1234a", "1010a", "1010b"} << ""
                                          << true;
    QTest::newRow("too many singles by prefix") << 5 << "new" << 1 << QStringList{"1234a", "1234b", "1010a"}
                                                << lines({"05: mehr als die erlaubten 2 Einzel Übungen"}) << true;
    // Three singles would be too many, but older rules do not know the limit. The check gives a
    // notice, passes and leaves its bit in ruleFlags off.
    QTest::newRow("singles under older rules") << 5 << "old" << 1 << QStringList{"1234a", "1234b", "1010a"}
                                               << lines({"05: 'Einzeln' gibt es erst ab 2008"}) << false;
    QTest::newRow("singles without rules") << 5 << "none" << 1 << QStringList{"1234a"}
                                           << lines({"05: Einzeln nicht getestet --- no Reglement-Database"})
                                           << false;
}

void TestWertungsbogenChecks::countedExercises()
{
    QFETCH(int, check);
    QFETCH(QString, generation);
    QFETCH(int, discipline);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QFETCH(bool, tested);

    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), discipline);
    setPlainCodes(entry, codes);
    const int flag = 1 << check;
    // Both bits start set, so rows that cannot be tested show that the check also clears its bit
    // in ruleFlags.
    entry.errorFlags = flag;
    entry.ruleFlags = flag;
    Wertungsbogen sheet(fixture->db, &entry, rulesOf(generation), &competition);
    const bool failed = expected.contains(QLatin1String("mehr als"));
    QCOMPARE(runListCheck(sheet, check), !failed);
    QCOMPARE(sheet.error, expected);
    QCOMPARE(entry.errorFlags, failed ? flag : 0);
    QCOMPARE(entry.ruleFlags, tested ? flag : 0);
}

void TestWertungsbogenChecks::failingRulesQuery_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("ruleFlags");

    // The bit in ruleFlags is expected although the query fails: a rules database that is present
    // but cannot answer counts as a failed check, while a null one only gives a notice and passes.
    QTest::newRow("03") << 3 << QStringLiteral("Folgeuebungen") << int(Wertungsbogen::FolgeuebungenFlag);
    QTest::newRow("04") << 4 << QStringLiteral("Standdrehungen") << int(Wertungsbogen::StanddrehungenFlag);
    QTest::newRow("05") << 5 << QStringLiteral("einzeln") << int(Wertungsbogen::EinzelnFlag);
}

void TestWertungsbogenChecks::failingRulesQuery()
{
    QFETCH(int, check);
    QFETCH(QString, table);
    QFETCH(int, ruleFlags);

    const QString path = createRulesFile(tempFilePath(QStringLiteral("broken.ldb")));
    // The table is dropped before the file is opened as rules, so opening succeeds and the fault
    // appears only in the check's own query.
    QVERIFY(execOnFile(path, {QStringLiteral("DROP TABLE %1;").arg(table)}));
    ReglementDB broken;
    QVERIFY(broken.open(path, true));

    DebugLog log;
    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), 1);
    setPlainCodes(entry, {"1001a", "1002b"});
    Wertungsbogen sheet(fixture->db, &entry, &broken, &competition);
    QVERIFY(!runListCheck(sheet, check));
    // The arguments after check pad the number to two digits, so 3 becomes "03".
    QCOMPARE(sheet.error, QStringLiteral("%1: Reglement-Database Fehler\n").arg(check, 2, 10, QLatin1Char('0')));
    QCOMPARE(entry.errorFlags, 1 << check);
    QCOMPARE(entry.ruleFlags, ruleFlags);
}

// ---------------------------------------------------------------------------
// All checks

void TestWertungsbogenChecks::testAllChecks()
{
    // A single whose discipline comes from its first code, with faults in
    // its exercises and transitions.
    const int anna = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    // Discipline 0 leaves the choice to testAll, which must set it before the checks run because
    // their limits and rules depend on it.
    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), 0, {anna});
    entry.m_w = 2;
    entry.AK = 7;
    // Bit 0x40 belongs to none of the six checks. It has to be gone afterwards, which shows that
    // testAll starts both words afresh.
    entry.errorFlags = 0x40;
    entry.ruleFlags = 0x40;
    // The first place is empty so that the discipline has to come from the first code present,
    // 1001a at place 2.
    setPlainCodes(entry, {"", "1001a", "1003c", "1005a", "1001b"});

    // Has to exist before testAll runs, as the last two checks look for the call and the complete
    // error text in the log.
    DebugLog log;
    Wertungsbogen sheet(fixture->db, &entry, newRules, &competition);
    QVERIFY(!sheet.testAll(false));
    QCOMPARE(entry.Diszi, 1);
    // The messages of all checks are collected in the order of their numbers. 1001a is followed by
    // 1003c, which satisfies neither of its two rows, so the same line appears twice.
    QCOMPARE(sheet.error, lines({"02: Übung 1 bis 1 nicht definiert",
                                 "02: Übungsgruppe '1001' mehrfach enthalten (2 + 5)",
                                 "02: Nr 5: Übung '1001b' nicht im Reglement",
                                 "03: Übung 2 '1001a' --- keine/falsche Folgeübung",
                                 "03: Übung 2 '1001a' --- keine/falsche Folgeübung"}));
    QCOMPARE(entry.errorFlags, int(Wertungsbogen::UebungenFlag | Wertungsbogen::FolgeuebungenFlag));
    QCOMPARE(entry.ruleFlags, 0x3f);
    // The sum of 1001a, 1003c and 1005a. 1001b is not in the rules and adds nothing.
    QCOMPARE(int(entry.aufgestellt), 350 + 520 + 100);
    // The checksum is worked out independently from places 2 to 5. It includes 1001b, since it
    // covers the codes as written and not just those that score.
    FigureCodeList codes;
    for (int i = 1; i <= 4; ++i)
        codes.setAt(i, QString::fromLatin1(entry.u[i]));
    QCOMPARE(quint32(entry.Prufsumme), codes.checkSum());
    QVERIFY(log.has(QStringLiteral("Wertungsbogen::testAll( bool Handwertung )")));
    QVERIFY(log.has(sheet.error));
}

void TestWertungsbogenChecks::testAllManualScoring()
{
    // A pair with one athlete missing and a programme full of faults: with
    // manual scoring only composition and age class are checked.
    const int anna = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), 2, {anna});
    entry.m_w = 2;
    entry.AK = 3;
    // Must survive: with manual scoring the declared points are not recalculated from the codes.
    entry.aufgestellt = 4711;
    setPlainCodes(entry, {"2301a", "", "1001a", "2001a"});
    Wertungsbogen sheet(fixture->db, &entry, newRules, &competition);

    QVERIFY(!sheet.testAll(true));
    // The class is corrected from 3 to 7, which is no error, so only the missing athlete makes the
    // result false and sets a bit in errorFlags.
    QCOMPARE(sheet.error,
             lines({"00: zu wenig Sportler", "01: Altersklasse korrigiert auf 'Elite Frauen'"}));
    QCOMPARE(entry.errorFlags, int(Wertungsbogen::TeamFlag));
    QCOMPARE(entry.ruleFlags, int(Wertungsbogen::TeamFlag | Wertungsbogen::AgeClassFlag));
    QCOMPARE(int(entry.aufgestellt), 4711);
}

void TestWertungsbogenChecks::testAllWithoutRules()
{
    const int anna = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    Starter_t entry = plainEntry(fixture->clubA, QStringLiteral("Bogen"), 1, {anna});
    entry.m_w = 2;
    entry.AK = 7;
    setPlainCodes(entry, {"1001a", "1002b"});
    Wertungsbogen sheet(fixture->db, &entry, nullptr, &competition);

    // Missing rules must not block an entry: five checks leave a notice and the result is still
    // true. Only the composition check works without rules and sets its bit in ruleFlags.
    QVERIFY(sheet.testAll(false));
    QCOMPARE(sheet.error, lines({"01: Altersklasse nicht getestet --- no Reglement-Database",
                                 "02: Übungen nicht getestet --- no Reglement-Database",
                                 "03: Übergänge nicht getestet --- no Reglement-Database",
                                 "04: Standdrehungen nicht getestet --- no Reglement-Database",
                                 "05: Einzeln nicht getestet --- no Reglement-Database"}));
    QCOMPARE(entry.errorFlags, 0);
    QCOMPARE(entry.ruleFlags, int(Wertungsbogen::TeamFlag));
}

// Stands inside the namespace so that the class name is found unqualified. The moc include belongs
// after the closing brace, because the generated code uses qualified names at global scope.
JORV_TEST_MAIN(TestWertungsbogenChecks)

} // namespace tst_wertungsbogenchecks
#include "tst_wertungsbogenchecks.moc"
