/*
 * Tests ACTeam, the view that resolves a team's athlete numbers into athletes, clubs, nations,
 * names and possible age classes. The rules database and two language folders are made once; each
 * test then gets freshly opened database objects and two clubs, adds athletes through a helper,
 * builds a team from their numbers and compares what the view answers. The athletes' ages are
 * counted back from one fixed competition day, so most results don't depend on when the tests run.
 * The expected German messages are compared in full, with their line breaks, so a changed text in
 * the model fails here.
 */
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "core/languageregistry.h"
#include "core/nameicon.h"
#include "core/reglementdb.h"
#include "model/accompetitordata.h"
#include "model/acteam.h"
#include "model/addressdb.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QDir>
#include <QtTest>
#include "testmain.h"

namespace tst_acteam {

namespace {

// Fixed, so that the ages stay the same in any year. It lies after the 1 March on which the
// athletes here are born, so the difference of the years is also the age reached on this day.
const QDate competitionDay(2025, 6, 1);

// Age classes of discipline 4: juniors 14 to 18, of whom one rider may be
// 12 or 13, and the open class from 16.
const char* const rulesStatements[] = {
    "CREATE TABLE Disziplinen (Nr INTEGER, Name VARCHAR(32), art INTEGER);",
    "INSERT INTO Disziplinen VALUES (2, '2er Kunst', 2);",
    "INSERT INTO Disziplinen VALUES (4, '4er Kunst', 4);",
    "CREATE TABLE Altersklassen (Ak CHAR(1), von INTEGER, bis INTEGER, jahrgang VARCHAR(8),"
    " anzahl INTEGER, nameM VARCHAR(32), nameW VARCHAR(32), diszi CHAR(1));",
    "INSERT INTO Altersklassen VALUES ('3', 14, 18, '', 0, 'Junioren', 'Juniorinnen', '4');",
    "INSERT INTO Altersklassen VALUES ('3', 12, 13, '', 1, '', '', '4');",
    "INSERT INTO Altersklassen VALUES ('6', 16, 99, '', 0, 'Offene Klasse', 'Frauen', '4');",
};

// Writes the rules file and returns its path, or an empty string as soon as one step fails; the
// caller must check for that. The database object is local, so its life ends here and tests open
// the file through their own objects.
QString createRules(const QString& path)
{
    JorvDB db;
    if (!db.open(path, false) || !db.setMagic(REGLEMENT_DB_MAGIC) || !db.setVersion("15.03.2022"))
        return QString();
    for (const char* statement : rulesStatements) {
        if (!db.exec(QString::fromUtf8(statement)))
            return QString();
    }
    return path;
}

// Builds a team in memory only: its ID is not set here, and nothing is stored until insertIntoDB
// is called. The age class is preset to 3, the juniors of the rules above. Tests that need a 0 or
// a repeated number write to the regulars list directly instead of passing it through here.
ACTeamData teamOf(int discipline, const QList<int>& regulars, const QList<int>& substitutes = {},
                  const QString& name = QStringLiteral("Team"))
{
    ACTeamData t;
    t.discipline = discipline;
    t.ageClass = 3;
    t.setName(name);
    t.addRegulars(regulars);
    for (int id : substitutes)
        t.addSubstitute(id);
    return t;
}

// Keeps the order of the classes, so comparisons with this list check the order as well as the
// numbers.
QList<int> akList(const QList<Altersklasse>& classes)
{
    QList<int> numbers;
    for (const Altersklasse& c : classes)
        numbers << c.ak;
    return numbers;
}
} // namespace

// Qt Test finds the private slots by itself and runs them in the order declared, with init before
// and cleanup after each test and each data row. A slot ending in _data supplies the rows for the
// slot of the same name. A new test must be declared here as a private slot, or it won't run.
class TestACTeam : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void missingAthleteByPosition();
    void athleteWithoutClubIsMissing();
    void clubsOfStartCommunity();
    void gender_data();
    void gender();
    void namesAndNations();
    void upperSurnameOnCopies();
    void preferredLanguage();
    void loadTeam();
    void competitorTakesStoredSubstitute();
    void competitorOfAnotherTeamsNumber_data();
    void competitorOfAnotherTeamsNumber();

    void displayNameNumber_data();
    void displayNameNumber();
    void displayNameStartCommunity();
    void namedByAllItsAthletes_data();
    void namedByAllItsAthletes();
    void displayNamePair();
    void nameByTheRule_data();
    void nameByTheRule();
    void checkMessages();

    void allowance_data();
    void allowance();
    void withoutBirthDate();
    void substituteOutside();
    void substituteFitsOneClass();
    void ageClassCache();
    void withoutRules();
    void validAtToday();
    void olderThan();

private:
    // Stores an athlete and returns its number. A negative age stores one without a birth date.
    int athlete(const QString& first, const QString& last, int age, int gender, int club,
                const QString& nation = QStringLiteral("GER"), const QString& language = QString());
    // Takes an age and gives the year of birth, not the other way round: for 15 it is 2025 - 15 =
    // 2010.
    int ageOf(int years) const { return competitionDay.year() - years; }
    // One athlete of each letter, of RV Musterstadt for an 'm', else of SV
    // Beispiel, named on from next.
    QList<int> athletesOfClubs(const QString& letters, int& next);

    // Both objects belong to this class and live for one test: init creates them, cleanup deletes
    // them and sets them back to null. Athlete and club numbers are likewise good only within the
    // test that made them.
    AddressDB* db = nullptr;
    ReglementDB* rules = nullptr;
    // Set once for the whole run; the tests share the file but open it anew each time.
    QString rulesPath;
    int clubMuster = 0;  // "RV Musterstadt 1920"
    int clubBeispiel = 0; // "SV Beispiel"
};

// The counter is a reference, so a second call goes on with the names: with next at 0, "mm" gives
// Name0 and Name1, and a following "b" gives Name2. The numbers come back in the order of the
// letters.
QList<int> TestACTeam::athletesOfClubs(const QString& letters, int& next)
{
    QList<int> ids;
    for (const QChar letter : letters)
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(next++), 15, 1,
                       letter == QLatin1Char('m') ? clubMuster : clubBeispiel);
    return ids;
}

// Runs once before all tests. What it writes is only read afterwards, so no test can depend on
// another through it.
void TestACTeam::initTestCase()
{
    rulesPath = createRules(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
    // Two installed languages for the preferred language.
    for (const auto& language : { qMakePair(QStringLiteral("DE"), QByteArray("Deutsch")),
                                  qMakePair(QStringLiteral("FR"), QByteArray("Français")) }) {
        // The folders are relative to the working directory. QFile::copy refuses to overwrite, so
        // a rules file already lying in such a folder makes the check below fail.
        QVERIFY(QDir().mkpath(language.first));
        // The line in this file is the language's name, which an athlete's language has to match;
        // the folder's name, such as DE, is what the preferred language is checked by.
        QFile lang(language.first + QStringLiteral("/lang.txt"));
        QVERIFY(lang.open(QIODevice::WriteOnly));
        lang.write(language.second + '\n');
        lang.close();
        QVERIFY(QFile::copy(rulesPath, language.first + QStringLiteral("/Reglement.ldb")));
    }
}

void TestACTeam::init()
{
    // A global that outlives a test. It is reset here so that names come out as "Anna Berger"
    // whatever order of names an earlier test left behind.
    lastNameFirst = false;
    db = new AddressDB;
    QVERIFY(db->open(tempFilePath(QStringLiteral("entries.ldb")), false));
    // The tests that store or load teams need this table; the others work on teams in memory.
    QVERIFY(ACTeamData::createTable(*db));
    rules = new ReglementDB;
    QVERIFY(rules->open(rulesPath, true));

    // The two clubs differ in what the tests look at: one has digits in its name, which display
    // names leave out, and each has its own federation, so that a mixed team shows two.
    Club club;
    club.setName(QStringLiteral("RV Musterstadt 1920"));
    club.Verband = QStringLiteral("BDR");
    clubMuster = db->insertVerein(club);
    Club other;
    other.setName(QStringLiteral("SV Beispiel"));
    other.Verband = QStringLiteral("SRB");
    clubBeispiel = db->insertVerein(other);
    // A number of 0 or less would mean a failed insert, and the tests would then blame the team
    // for it.
    QVERIFY(clubMuster > 0 && clubBeispiel > 0);
}

void TestACTeam::cleanup()
{
    // One test hands its database to JorvProps, which works through static calls. That link must
    // be cut before the database is deleted, or JorvProps would keep a dangling pointer into the
    // next test.
    JorvProps::setDB(nullptr);
    delete rules;
    rules = nullptr;
    delete db;
    db = nullptr;
}

int TestACTeam::athlete(const QString& first, const QString& last, int age, int gender, int club,
                        const QString& nation, const QString& language)
{
    Athlete a;
    a.setVorname(first);
    a.setNachname(last);
    // Without this date the athlete keeps an invalid QDate, which is what the test for missing
    // birth dates needs. Otherwise an age of 15 gives 1 March 2010, and so 15 full years on 1 June
    // 2025.
    if (age >= 0)
        a.birthDate = QDate(ageOf(age), 3, 1);
    a.gender = gender;
    a.Verein = club;
    a.setNation(nation);
    a.setLanguage(language);
    a.attributes = Athlete::AthleteRole;
    return db->insertSportler(a);
}

// An athlete that can't be found is reported by its place in the team, not by its number in the
// database.
void TestACTeam::missingAthleteByPosition()
{
    const int anna = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster);
    ACTeamData data = teamOf(4, {});
    // The 0 stands for an empty place: it gives no message but still counts as a place, so the
    // unknown athlete after it is reported as number 3. The database holds one athlete, so anna +
    // 100 can't exist.
    data.regulars = QList<int>{ anna, 0, anna + 100 }; // as an entry fills it place by place
    ACTeam team(db, rules, data);
    QCOMPARE(team.athleteNames(2), QStringList{ QStringLiteral("Anna Berger") });
    QCOMPARE(team.resolveErrors, QStringLiteral("Sportler Nummer 3 nicht in der Datenbank!\n"));

    // A fresh view of a pair without other faults reports it at the first
    // check too.
    ACTeam fresh(db, rules, teamOf(2, { anna, anna + 100 }));
    // No names are asked for first, so this shows that the check looks the athletes up by itself.
    fresh.checkTeam(0);
    QCOMPARE(fresh.errorText(), QStringLiteral("Sportler Nummer 2 nicht in der Datenbank!\n"));
    QVERIFY(!fresh.isValidAt(competitionDay, 0));
}

void TestACTeam::athleteWithoutClubIsMissing()
{
    const int anna = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster);
    // No club has this number. The athlete's row exists, yet the view treats an athlete whose club
    // is not found as missing, with the same message as for an unknown number.
    const int lost = athlete(QStringLiteral("Ben"), QStringLiteral("Kurz"), 15, 1, clubMuster + 50);
    ACTeam team(db, rules, teamOf(2, { anna, lost }));
    QCOMPARE(team.athletes(2).size(), 1);
    QCOMPARE(team.clubIds(2), QList<int>{ clubMuster });
    QCOMPARE(team.resolveErrors, QStringLiteral("Sportler Nummer 2 nicht in der Datenbank!\n"));
}

void TestACTeam::clubsOfStartCommunity()
{
    const int a = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster);
    const int b = athlete(QStringLiteral("Ben"), QStringLiteral("Kurz"), 15, 1, clubBeispiel);
    const int c = athlete(QStringLiteral("Carl"), QStringLiteral("Meier"), 15, 1, clubMuster);
    ACTeam team(db, rules, teamOf(4, { a, b, c }));
    // Each club appears once, in the order in which the athletes bring it in: the third rider's
    // club is already listed through the first.
    QCOMPARE(team.clubIds(2), (QList<int>{ clubMuster, clubBeispiel }));
    QVERIFY(team.isStartgemeinschaft());
    QCOMPARE(team.clubNames(2), (QStringList{ QStringLiteral("RV Musterstadt 1920"), QStringLiteral("SV Beispiel") }));
    QCOMPARE(team.federations(2), (QStringList{ QStringLiteral("BDR"), QStringLiteral("SRB") }));
    // With 4 the text is made of the federations instead of the nations.
    QCOMPARE(team.nationText(4), QStringLiteral("BDR / SRB"));

    ACTeam single(db, rules, teamOf(4, { a, c }));
    QVERIFY(!single.isStartgemeinschaft());
}

// The rows fix how the riders' genders combine: equal ones stay, 1 and 2 together give 3, and no
// riders give 0. The order counts when a 0 is present: before a 2 it gives way and the result is
// 2, after a 2 it counts as different and the result is 3.
void TestACTeam::gender_data()
{
    QTest::addColumn<QList<int>>("genders");
    QTest::addColumn<int>("expected");
    QTest::newRow("1, 1") << QList<int>{ 1, 1 } << 1;
    QTest::newRow("1, 2") << QList<int>{ 1, 2 } << 3;
    QTest::newRow("0, 2") << QList<int>{ 0, 2 } << 2;
    QTest::newRow("2, 0") << QList<int>{ 2, 0 } << 3;
    QTest::newRow("none") << QList<int>{} << 0;
}

void TestACTeam::gender()
{
    QFETCH(QList<int>, genders);
    QFETCH(int, expected);
    QList<int> ids;
    for (int g : genders)
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), 15, g, clubMuster);
    ACTeam team(db, rules, teamOf(2, ids));
    QCOMPARE(team.gender(2), expected);
}

void TestACTeam::namesAndNations()
{
    const int anna = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster, QStringLiteral("GER"));
    const int ben = athlete(QStringLiteral("Ben"), QStringLiteral("Kurz"), 15, 1, clubMuster, QStringLiteral("GER"));
    const int carl = athlete(QStringLiteral("Carl"), QStringLiteral("Meier"), 15, 1, clubMuster, QStringLiteral("AUT"));
    Nations nations;
    // The long name of a nation, compared at the end of this test, is read from this table.
    QVERIFY(nations.ensureTable(db));

    ACTeam team(db, rules, teamOf(4, { anna, ben }, { carl }, QStringLiteral("Vierer")));
    // With 2 the substitutes follow the regulars and stand in brackets; with 1 they come alone and
    // without brackets.
    QCOMPARE(team.athleteNames(2), (QStringList{ QStringLiteral("Anna Berger"), QStringLiteral("Ben Kurz"),
                                                 QStringLiteral("( Carl Meier )") }));
    QCOMPARE(team.athleteNames(1), QStringList{ QStringLiteral("Carl Meier") });
    QCOMPARE(team.nationText(2), QStringLiteral("GER / AUT"));
    QCOMPARE(team.nationText(1), QStringLiteral("GER / AUT"));
    // For nationText the number picks the kind of text, not the group of athletes: 0 gives the
    // team's name, while 1 and 2 both list the nations of regulars and substitutes.
    QCOMPARE(team.nationText(0), QStringLiteral("Vierer"));
    QCOMPARE(team.ages(2, competitionDay), (QList<int>{ 15, 15, 15 }));

    ACTeam german(db, rules, teamOf(2, { anna, ben }));
    // A team of one nation gets that nation's long name, not its code. This check comes first
    // because two empty texts would also pass the comparison that follows.
    QVERIFY(!german.nationText(2).isEmpty());
    QCOMPARE(german.nationText(2), Nations(db, QStringLiteral("GER")).LongName);
}

void TestACTeam::upperSurnameOnCopies()
{
    const int anna = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster);
    ACTeam team(db, rules, teamOf(1, { anna }));
    JorvDBList<ExpandedAthlete> copies;
    // The last argument turns the surnames into capitals. The check of team.resolved below makes
    // sure that this touches only the list handed out: the view's own athletes are used for later
    // names and must keep their spelling.
    team.expandedAthletes(copies, 0, true);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(copies.first().Nachname, QStringLiteral("BERGER"));
    QCOMPARE(copies.first().clubName, QStringLiteral("RV Musterstadt 1920"));
    QCOMPARE(team.resolved.first().Nachname, QStringLiteral("Berger"));
}

void TestACTeam::preferredLanguage()
{
    const int de = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster, QStringLiteral("GER"),
                           QStringLiteral("Deutsch"));
    const int fr = athlete(QStringLiteral("Jean"), QStringLiteral("Dupont"), 15, 1, clubMuster, QStringLiteral("GER"),
                           QStringLiteral("Français"));
    const int ger = athlete(QStringLiteral("Ben"), QStringLiteral("Kurz"), 15, 1, clubMuster, QStringLiteral("GER"));
    const int sui = athlete(QStringLiteral("Carl"), QStringLiteral("Meier"), 15, 1, clubMuster, QStringLiteral("SUI"));

    ACTeam differ(db, rules, teamOf(2, { de, fr }));
    // Two athletes who name different languages leave the team without a preferred one, shown by
    // an empty folder.
    QVERIFY(differ.preferredLanguage(2).folder.isEmpty());
    ACTeam byNation(db, rules, teamOf(2, { ger, sui }));
    // When no athlete names a language, the nation decides; GER and SUI both lead to DE, so the
    // two agree.
    QCOMPARE(byNation.preferredLanguage(2).folder, QStringLiteral("DE"));
    ACTeam mixed(db, rules, teamOf(2, { de, ger }));
    // A language that is named and one that follows from the nation count alike: Deutsch and GER
    // agree.
    QCOMPARE(mixed.preferredLanguage(2).name, QStringLiteral("Deutsch"));
}

void TestACTeam::loadTeam()
{
    // Number 0 means no team: the view is empty but usable, and loading 0 reports failure.
    ACTeam none(db, rules, 0);
    QCOMPARE(none.ownTeam.ID, 0);
    QVERIFY(none.ownTeam.regulars.isEmpty());
    QVERIFY(!none.loadTeam(0));

    ACTeamData stored = teamOf(2, { 3, 4 });
    // Storing also sets stored.ID, which the lines below rely on. Riders 3 and 4 have no rows of
    // their own; loading a team takes over the numbers without needing the athletes.
    QVERIFY(stored.insertIntoDB(*db) > 0);
    ACTeam team(db, rules, stored.ID);
    QCOMPARE(team.ownTeam.regulars, (QList<int>{ 3, 4 }));
    QVERIFY(team.loadTeam(stored.ID));
    QVERIFY(!team.loadTeam(stored.ID + 1));
    // A failed load must not leave the team loaded before in the view, or a caller that ignores
    // the result would go on with the wrong riders.
    QVERIFY(team.ownTeam.regulars.isEmpty());
}

void TestACTeam::competitorTakesStoredSubstitute()
{
    // The five numbers belong to no stored athletes. That is enough here, as only the numbers and
    // the name in ownTeam are compared.
    ACTeamData stored = teamOf(4, { 1, 2, 3, 4 }, { 5 }, QStringLiteral("Vierer Nord"));
    QVERIFY(stored.insertIntoDB(*db) > 0);
    ACCompetitorData entry;
    entry.team = teamOf(4, { 1, 2, 3, 4 }, {}, QString());
    entry.team.ID = stored.ID;
    entry.WbName = QStringLiteral("Blatt");
    ACTeam team(db, rules, entry);
    QCOMPARE(team.ownTeam.regulars, (QList<int>{ 1, 2, 3, 4 }));
    QCOMPARE(team.ownTeam.substitutes, QList<int>{ 5 });
    QCOMPARE(team.ownTeam.Name, QStringLiteral("Vierer Nord"));

    // Without a stored team the entry's sheet name names it.
    entry.team.ID = 0;
    // The same view is used again, so this also shows that the substitute and the name taken from
    // the stored team are gone.
    QVERIFY(!team.setCompetitor(entry)); // the check of the unnamed team
    QCOMPARE(team.ownTeam.Name, QStringLiteral("Blatt"));
    QVERIFY(team.ownTeam.substitutes.isEmpty());
}

// The stored team under an entry's team number is the entry's team while
// it holds one of the athletes the entry names: its other riders are the
// entry's substitutes, and its name the team's. A team that holds none of
// them is another team that was given the number (another program deleted
// the entry's team, and SQLite gives the number to the next team stored):
// the entry's own athletes and name answer, its clubs alone name it.
void TestACTeam::competitorOfAnotherTeamsNumber_data()
{
    // Riders a and c of RV Musterstadt, b, x and y of SV Beispiel.
    QTest::addColumn<QString>("entered");      // the entry's riders
    QTest::addColumn<QString>("stored");       // the stored team's riders
    QTest::addColumn<QString>("substitutes");  // the view's substitutes
    QTest::addColumn<QString>("name");         // the view's team name
    QTest::addColumn<QStringList>("clubs");    // the view's clubs

    const QString muster = QStringLiteral("RV Musterstadt 1920");
    const QString beispiel = QStringLiteral("SV Beispiel");
    // The regulars are those of the entry in each row. In this one the stored team adds b, who
    // becomes the substitute and brings the second club with him.
    QTest::newRow("its team with a rider more") << "ac" << "acb" << "b" << "Gespeichert 2"
                                                << QStringList{muster, beispiel};
    // One common rider, a, is enough to make it the same team. The stored x becomes a substitute;
    // c stays a regular although the stored team no longer has him.
    QTest::newRow("its team with a rider replaced") << "ac" << "ax" << "x" << "Gespeichert 2"
                                                    << QStringList{muster, beispiel};
    QTest::newRow("another team under its number") << "ac" << "xy" << "" << "Eigenes" << QStringList{muster};
    // Rider b and the stored x and y share a club, which does not make it the entry's team: the
    // riders are compared, not their clubs.
    QTest::newRow("another team of its club under its number") << "ab" << "xy" << "" << "Eigenes"
                                                               << QStringList{muster, beispiel};
    // An entry that names nobody has no rider to compare, and still takes the stored team: both
    // riders become substitutes, and the regulars stay empty.
    QTest::newRow("an entry without riders") << "" << "ac" << "ac" << "Gespeichert 2" << QStringList{muster};
}

void TestACTeam::competitorOfAnotherTeamsNumber()
{
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    QFETCH(QString, substitutes);
    QFETCH(QString, name);
    QFETCH(QStringList, clubs);
    QHash<QChar, int> riders;
    for (const QChar letter : QStringLiteral("abcxy")) {
        const int club = letter == QLatin1Char('a') || letter == QLatin1Char('c') ? clubMuster : clubBeispiel;
        riders.insert(letter, athlete(QString(letter), QStringLiteral("Rad"), 17, 2, club));
        QVERIFY(riders.value(letter) > 0);
    }
    const auto ids = [&riders](const QString& letters) { return idsOfLetters(riders, letters); };
    // Stored first, because the entry below needs the number this team is given.
    ACTeamData team = teamOf(4, ids(stored), {}, QStringLiteral("Gespeichert 2"));
    QVERIFY(team.insertIntoDB(*db) > 0);
    ACCompetitorData entry;
    entry.team = teamOf(4, ids(entered), {}, QStringLiteral("Eigenes"));
    entry.team.ID = team.ID;
    // This name is in none of the rows: a sheet name doesn't replace a team name, whether that
    // comes from the entry or from the stored team.
    entry.WbName = QStringLiteral("Blatt");

    ACTeam view(db, rules, entry);
    // The number stays the entry's even in the rows where the stored team under it is taken for
    // another one.
    QCOMPARE(view.ownTeam.ID, team.ID);
    QCOMPARE(view.ownTeam.regulars, ids(entered));
    QCOMPARE(view.ownTeam.substitutes, ids(substitutes));
    QCOMPARE(view.ownTeam.Name, name);
    QCOMPARE(view.clubNames(2), clubs);
    QCOMPARE(view.isStartgemeinschaft(), clubs.size() > 1);
}

// The display name is built from the club; the team's own name adds only its number. The rows show
// which endings count as one: 2 and XI are kept, while 123 and III are dropped and leave the plain
// club name.
void TestACTeam::displayNameNumber_data()
{
    QTest::addColumn<QString>("teamName");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("numbered");
    QTest::newRow("digit") << "RSV Musterstadt 2" << "RSV Musterstadt 2" << true;
    QTest::newRow("three digits") << "Team 123" << "RSV Musterstadt" << false;
    QTest::newRow("III") << "Team III" << "RSV Musterstadt" << false;
    QTest::newRow("XI") << "Team XI" << "RSV Musterstadt XI" << true;
    QTest::newRow("word with I") << "Team Ilmtal" << "RSV Musterstadt I" << true;
    QTest::newRow("no number") << "Team" << "RSV Musterstadt" << false;
}

void TestACTeam::displayNameNumber()
{
    QFETCH(QString, teamName);
    QFETCH(QString, expected);
    QFETCH(bool, numbered);
    Club club;
    // This club has no digits, unlike the one made in init, so a number in the result can come
    // only from the team's name.
    club.setName(QStringLiteral("RSV Musterstadt"));
    const int clubId = db->insertVerein(club);
    QList<int> ids;
    for (int i = 0; i < 4; ++i)
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(i), 15, 1, clubId);
    ACTeam team(db, rules, teamOf(4, ids, {}, teamName));
    // Starts as the opposite of what is expected, so a call that never writes the flag fails the
    // test.
    bool hasNumber = !numbered;
    QCOMPARE(team.displayName(false, &hasNumber), expected);
    QCOMPARE(hasNumber, numbered);
    // The flag is optional; the name must be the same without it.
    QCOMPARE(team.displayName(false, nullptr), expected);
}

void TestACTeam::displayNameStartCommunity()
{
    const int a = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster);
    const int b = athlete(QStringLiteral("Ben"), QStringLiteral("Kurz"), 15, 1, clubBeispiel);
    ACTeam team(db, rules, teamOf(4, { a, b }, {}, QStringLiteral("Team 2")));
    // The number of the team comes once, after the last club, and the 1920 of the first club is
    // left out.
    QCOMPARE(team.displayName(true, nullptr), QStringLiteral("SG: RV Musterstadt / SV Beispiel 2"));

    // A single is named after the athlete, and the team name is ignored. Without an athlete the
    // name is empty.
    ACTeam single(db, rules, teamOf(1, { b }));
    QCOMPARE(single.displayName(true, nullptr), QStringLiteral("Ben Kurz"));
    ACTeam nobody(db, rules, teamOf(1, {}));
    QCOMPARE(nobody.displayName(true, nullptr), QString());
}

// The letters say which club each rider belongs to, so "mm" with a "b" is two riders of one club
// and a substitute of the other.
void TestACTeam::namedByAllItsAthletes_data()
{
    QTest::addColumn<QString>("regulars");     // of RV Musterstadt 1920 (m) and SV Beispiel (b)
    QTest::addColumn<QString>("substitutes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("clubs");
    QTest::addColumn<QStringList>("federations");
    QTest::addColumn<bool>("startCommunity");
    const QString muster = QStringLiteral("RV Musterstadt 1920");
    const QString beispiel = QStringLiteral("SV Beispiel");
    QTest::newRow("one club") << "mm" << "" << "RV Musterstadt" << QStringList{muster} << QStringList{"BDR"}
                              << false;
    QTest::newRow("one club, a substitute of another") << "mm" << "b" << "SG: RV Musterstadt / SV Beispiel"
                                                      << QStringList{muster, beispiel} << QStringList{"BDR", "SRB"}
                                                      << true;
    QTest::newRow("two clubs") << "mb" << "" << "SG: RV Musterstadt / SV Beispiel" << QStringList{muster, beispiel}
                               << QStringList{"BDR", "SRB"} << true;
    QTest::newRow("two clubs, a substitute of one") << "mb" << "m" << "SG: RV Musterstadt / SV Beispiel"
                                                   << QStringList{muster, beispiel} << QStringList{"BDR", "SRB"}
                                                   << true;
    // The regulars' club leads in the name and in both lists, although the substitute's club was
    // stored first.
    QTest::newRow("the other club's starters, a substitute of the first")
        << "bb" << "m" << "SG: SV Beispiel / RV Musterstadt" << QStringList{beispiel, muster}
        << QStringList{"SRB", "BDR"} << true;
}

// A team is named, and its clubs and federations listed, by the clubs of
// all its athletes, the regulars' first (digits taken out of the name, and
// the blank before them); a substitute of another club makes a team of
// regulars of one club a start community, named so.
void TestACTeam::namedByAllItsAthletes()
{
    QFETCH(QString, regulars);
    QFETCH(QString, substitutes);
    QFETCH(QString, name);
    QFETCH(QStringList, clubs);
    QFETCH(QStringList, federations);
    QFETCH(bool, startCommunity);
    int next = 0;
    const auto athletes = [&](const QString& letters) { return athletesOfClubs(letters, next); };
    const QList<int> riders = athletes(regulars);
    ACTeam team(db, rules, teamOf(4, riders, athletes(substitutes), QStringLiteral("Team")));
    QCOMPARE(team.displayName(false, nullptr), name);
    QCOMPARE(team.clubNames(2), clubs);
    QCOMPARE(team.federations(2), federations);
    QCOMPARE(team.isStartgemeinschaft(), startCommunity);
}

// A pair is named by its riders' surnames, not by its club. The short form is always the two
// surnames here; the long form puts first names to a surname both share.
void TestACTeam::displayNamePair()
{
    // The name format is set through JorvProps, which has to work on this test's database; cleanup
    // takes it away again.
    JorvProps::setDB(db);
    const int anna = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster);
    const int tom = athlete(QStringLiteral("Tom"), QStringLiteral("Berger"), 15, 1, clubMuster);
    const int lisa = athlete(QStringLiteral("Lisa"), QStringLiteral("Meier"), 15, 2, clubMuster);
    ACTeam siblings(db, rules, teamOf(2, { anna, tom }));
    QVERIFY(JorvProps::setNameFormat(0));
    // The shared surname is written once. Format 0 puts it last, format 1 first.
    QCOMPARE(siblings.displayName(true, nullptr), QStringLiteral("Anna + Tom Berger"));
    QVERIFY(JorvProps::setNameFormat(1));
    QCOMPARE(siblings.displayName(true, nullptr), QStringLiteral("Berger, Anna + Tom"));
    QCOMPARE(siblings.displayName(false, nullptr), QStringLiteral("Berger / Berger"));
    ACTeam pair(db, rules, teamOf(2, { lisa, anna }));
    // Lisa Meier is entered first, but the surnames come out in alphabetical order.
    QCOMPARE(pair.displayName(true, nullptr), QStringLiteral("Berger / Meier"));
    ACTeam lonely(db, rules, teamOf(2, { lisa }));
    // One rider makes no pair, so there is no name at all, not even the one surname.
    QCOMPARE(lonely.displayName(true, nullptr), QString());
}

void TestACTeam::nameByTheRule_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QString>("regulars");     // of RV Musterstadt 1920 (m) and SV Beispiel (b)
    QTest::addColumn<QString>("substitutes");
    QTest::addColumn<QString>("teamName");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<bool>("byRule");

    // Names made before kept the blank a club's digits left.
    const QString both = QStringLiteral("SG: RV Musterstadt  / SV Beispiel");
    QTest::newRow("named as now") << 4 << "mm" << "b" << "Team" << "SG: RV Musterstadt / SV Beispiel" << true;
    QTest::newRow("named with the blank of the club's digits") << 4 << "mm" << "b" << "Team" << both << true;
    QTest::newRow("named by the regulars' club alone") << 4 << "mm" << "b" << "Team" << "RV Musterstadt " << true;
    QTest::newRow("named by the regulars' club alone, as now") << 4 << "mm" << "b" << "Team" << "RV Musterstadt"
                                                               << true;
    QTest::newRow("one club, as now, the number kept") << 4 << "mm" << "" << "Team 2" << "RV Musterstadt 2"
                                                       << true;
    // RC Gamma is the club of nobody in this team, so the name can't have come from these
    // athletes.
    QTest::newRow("named after another guest's club") << 4 << "mm" << "b" << "Team"
                                                      << "SG: RV Musterstadt  / RC Gamma" << false;
    // The name with its digits counts only when the whole team is of that one club; for the
    // guest's club further down the same form is refused.
    QTest::newRow("one club, its name as written") << 4 << "mm" << "" << "Team" << "RV Musterstadt 1920" << true;
    QTest::newRow("one club, its name and the number") << 4 << "mm" << "" << "Team 2" << "RV Musterstadt 1920 2"
                                                       << true;
    // Two blanks again: one left by the 1920, one before the team's number. The number must be the
    // team's own, so the same name with a 3 is refused.
    QTest::newRow("the number kept") << 4 << "mm" << "b" << "Team 2" << "RV Musterstadt  2" << true;
    QTest::newRow("another number") << 4 << "mm" << "b" << "Team 2" << "RV Musterstadt  3" << false;
    QTest::newRow("a guest's club as written") << 4 << "mm" << "b" << "Team" << "SV Beispiel" << false;
    QTest::newRow("the operator's") << 4 << "mm" << "b" << "Team" << "Musterstädter Mädchen" << false;
    // The whole name has to match; one that merely begins with the clubs is not the program's.
    QTest::newRow("the operator's, the clubs and more") << 4 << "mm" << "b" << "Team" << both + " Juniorinnen"
                                                        << false;
    QTest::newRow("no name") << 4 << "mm" << "b" << "Team" << "" << false;
    QTest::newRow("single") << 1 << "m" << "" << "Team" << "Kim Name0" << true;
    QTest::newRow("single, another athlete's") << 1 << "m" << "" << "Team" << "Kim Name1" << false;
    QTest::newRow("pair") << 2 << "mb" << "" << "Team" << "Name0 / Name1" << true;
    // The form by club belongs to larger teams. A pair's name is made of surnames, so this one was
    // typed in.
    QTest::newRow("pair, by a club") << 2 << "mm" << "" << "Team" << "RV Musterstadt " << false;
}

// Whether a sheet's name is one the program gives, or gave, the team's
// athletes: the name it gives now, or with the blanks its clubs' digits
// left, or a team's by its regulars' clubs alone, or a team of one club's
// by that club's name as written, each with the team's number; any other
// name is the operator's.
void TestACTeam::nameByTheRule()
{
    QFETCH(int, discipline);
    QFETCH(QString, regulars);
    QFETCH(QString, substitutes);
    QFETCH(QString, teamName);
    QFETCH(QString, sheetName);
    int next = 0;
    const auto athletes = [&](const QString& letters) { return athletesOfClubs(letters, next); };
    // The regulars are created in a statement of their own, before the substitutes. Both calls
    // advance the same counter, and C++ doesn't fix the order in which arguments are evaluated;
    // the rows with Name0 and Name1 need the regulars to come first.
    const QList<int> riders = athletes(regulars);
    ACTeam team(db, rules, teamOf(discipline, riders, athletes(substitutes), teamName));
    // QTEST compares with the column of this name directly, so byRule is not fetched above.
    QTEST(team.isNamedByRule(sheetName), "byRule");
}

void TestACTeam::checkMessages()
{
    QList<int> ids;
    for (int i = 0; i < 3; ++i)
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(i), 15, 1, clubMuster);
    ACTeamData twice = teamOf(4, ids);
    // The repeated rider fills the fourth place, so the number of riders is right and only the
    // repetition is reported, once for the athlete.
    twice.regulars.prepend(ids.first()); // 5, 5, 6, 7
    ACTeam team(db, rules, twice);
    team.checkTeam(0);
    QCOMPARE(team.errorText(), QStringLiteral("Stammsportler sind fehlerhaft\nKim Name0   --- mehrfach enthalten\n"));

    const int fourth = athlete(QStringLiteral("Kim"), QStringLiteral("Name3"), 15, 1, clubMuster);
    ACTeamData substitute = teamOf(4, ids + QList<int>{ fourth });
    substitute.substitutes << fourth; // also a regular
    team.setTeam(substitute);
    team.checkTeam(0);
    // With 0 only the regulars are checked, so the substitute who is also a regular goes unnoticed
    // until the check with 2. The empty text also shows that the messages of the team before are
    // gone.
    QCOMPARE(team.errorText(), QString());
    team.checkTeam(2);
    QCOMPARE(team.errorText(), QStringLiteral("Ersatzsportler sind fehlerhaft\nKim Name3   --- mehrfach enthalten\n"));

    ACTeamData empty;
    team.setTeam(empty);
    // An empty team gets both messages in one check; the missing name does not stop it from
    // reporting the discipline.
    team.checkTeam(1);
    QCOMPARE(team.errorText(), QStringLiteral("Das Team MUSS einen Namen haben\nKeine/ungültige Disziplin\n"));
}

void TestACTeam::allowance_data()
{
    QTest::addColumn<QList<int>>("ages");
    QTest::addColumn<QList<int>>("classes");
    QTest::addColumn<QString>("messages");
    // The 13-year-old takes the single place that the juniors have for ages 12 and 13, and is too
    // young for the open class, so only class 3 is left.
    QTest::newRow("one younger rider") << QList<int>{ 15, 16, 13, 17 } << QList<int>{ 3 } << QString();
    // With 13 and 12 two riders need that one place, and both are under 16, so neither class is
    // possible.
    QTest::newRow("two younger riders") << QList<int>{ 15, 13, 12, 17 } << QList<int>{}
                                        << QStringLiteral("Keine gemeinsame Altersklasse\n");
    // Ages 16 to 18 lie in both ranges, 14 to 18 and 16 to 99. In the next row the rider of 30 is
    // over 18, which leaves class 6.
    QTest::newRow("both classes") << QList<int>{ 16, 17, 18, 17 } << QList<int>{ 3, 6 } << QString();
    QTest::newRow("open class") << QList<int>{ 16, 17, 30, 17 } << QList<int>{ 6 } << QString();
}

void TestACTeam::allowance()
{
    QFETCH(QList<int>, ages);
    QFETCH(QList<int>, classes);
    QFETCH(QString, messages);
    QList<int> ids;
    for (int age : ages)
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), age, 1, clubMuster);
    ACTeam team(db, rules, teamOf(4, ids));
    QList<Altersklasse> found;
    team.ageClassesAt(found, competitionDay, 0);
    QCOMPARE(akList(found), classes);
    QCOMPARE(team.ageClassErrors(), messages);
    // A team without other faults is valid exactly when at least one class is possible.
    QCOMPARE(team.isValidAt(competitionDay, 0), !classes.isEmpty());
}

void TestACTeam::withoutBirthDate()
{
    QList<int> ids;
    // The -1 stores a rider without a birth date. The other three would fit the juniors, yet one
    // unknown age leaves the team without any class.
    for (int age : { 15, 16, -1, 17 })
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), age, 1, clubMuster);
    ACTeam team(db, rules, teamOf(4, ids));
    QCOMPARE(akList(team.computeAgeClasses(competitionDay)), QList<int>{});
    // The age in the message is the year of the competition itself: an invalid QDate gives the
    // year 0, and 2025 - 0 is 2025.
    QCOMPARE(team.ageClassErrors(), QStringLiteral("Kim Name2   --- kein/falscher Jahrgang (Alter=2025)\n"
                                                   "Keine gemeinsame Altersklasse\n"));
}

void TestACTeam::substituteOutside()
{
    QList<int> ids;
    for (int age : { 15, 16, 17, 18 })
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), age, 1, clubMuster);
    const int carl = athlete(QStringLiteral("Carl"), QStringLiteral("Meier"), 30, 1, clubMuster);
    ACTeam team(db, rules, teamOf(4, ids, { carl }));
    QList<Altersklasse> found;
    // Asked with 0, the list of classes leaves the substitute out, but the messages and
    // substituteOutside still tell about him. The rider of 15 limits the regulars to class 3, and
    // Carl at 30 fits only class 6.
    team.ageClassesAt(found, competitionDay, 0);
    QCOMPARE(akList(found), QList<int>{ 3 });
    QCOMPARE(team.ageClassErrors(), QStringLiteral("Ersatz: Carl Meier   --- Keine gemeinsame Altersklasse\n"
                                                   "nicht alle Kombinationen/Altersklassen mit Ersatzsportler möglich\n"));
    QVERIFY(team.substituteOutside);
    team.ageClassesAt(found, competitionDay, 2);
    QVERIFY(found.isEmpty());
    // 0 means no class. Asking with 2 and then with 0 for the same day gives different answers, so
    // what is remembered for a day must keep the two apart.
    QCOMPARE(team.ageClassAt(competitionDay, 2), 0);
    QCOMPARE(team.ageClassAt(competitionDay, 0), 3);
    QVERIFY(!team.isValidAt(competitionDay, 2));
}

void TestACTeam::substituteFitsOneClass()
{
    QList<int> ids;
    for (int age : { 16, 17, 18, 17 })
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), age, 1, clubMuster);
    const int carl = athlete(QStringLiteral("Carl"), QStringLiteral("Meier"), 25, 1, clubMuster);
    ACTeam team(db, rules, teamOf(4, ids, { carl }));
    QList<Altersklasse> found;
    team.ageClassesAt(found, competitionDay, 2);
    // The regulars fit both classes, Carl at 25 only class 6. One common class is enough to keep
    // the list as it is: class 3 stays in it, and a message says that not all combinations are
    // possible.
    QCOMPARE(akList(found), (QList<int>{ 3, 6 }));
    QCOMPARE(team.ageClassErrors(),
             QStringLiteral("nicht alle Kombinationen/Altersklassen mit Ersatzsportler möglich\n"));
    QVERIFY(!team.substituteOutside);
}

void TestACTeam::ageClassCache()
{
    QList<int> ids;
    for (int age : { 16, 17, 18, 17 })
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), age, 2, clubMuster);
    ACTeamData data = teamOf(4, ids);
    data.ageClass = 6;
    data.gender = 2;
    // The team asks for class 6 with gender 2; both are used to choose among the possible classes
    // and their names.
    ACTeam team(db, rules, data);
    {
        // The traces live in this block only, so the statements of the first question can't be
        // counted with those of the second. The first question has to read the athletes and the
        // rules.
        SqlTrace addressTrace(db);
        SqlTrace rulesTrace(rules);
        QCOMPARE(team.ageClassAt(competitionDay, 0), 6);
        QVERIFY(!addressTrace.recordStatements().isEmpty());
        QVERIFY(!rulesTrace.recordStatements().isEmpty());
    }
    {
        SqlTrace addressTrace(db);
        SqlTrace rulesTrace(rules);
        // From here on nothing may reach either database: class, name and list of choices for the
        // same day must come from what was worked out before, also when the substitutes are asked
        // for.
        QCOMPARE(team.ageClassAt(competitionDay, 0), 6);
        QCOMPARE(team.ageClassText(competitionDay, 0), QStringLiteral("Frauen"));
        QList<JorvDBString> choices;
        team.ageClassChoices(choices, competitionDay, 2);
        QCOMPARE(choices.size(), 2);
        QCOMPARE(choices.at(0).text, QStringLiteral("Juniorinnen"));
        QCOMPARE(choices.at(0).id, 3);
        QCOMPARE(addressTrace.statements, QStringList());
        QCOMPARE(rulesTrace.statements, QStringList());
    }

    // A class that is not possible gives way to the first possible one.
    data.ageClass = 1;
    data.gender = 1;
    team.setTeam(data);
    QCOMPARE(team.ageClassAt(competitionDay, 0), 3);
    QCOMPARE(team.ageClassText(competitionDay, 0), QStringLiteral("Junioren"));
    // Another date computes again.
    SqlTrace rulesTrace(rules);
    // Three years later the riders are 19, 20, 21 and 20: too old for the juniors, so only the
    // open class is left.
    QCOMPARE(team.ageClassAt(competitionDay.addYears(3), 0), 6);
    QVERIFY(!rulesTrace.recordStatements().isEmpty());
}

void TestACTeam::withoutRules()
{
    QList<int> ids;
    for (int age : { 16, 17, 18, 17 })
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), age, 1, clubMuster);
    // A view may be made without a rules database. It then finds no class and says why in the age
    // class messages, while the messages about the team itself stay empty.
    ACTeam team(db, nullptr, teamOf(4, ids));
    QVERIFY(!team.isValidAt(competitionDay, 0));
    QCOMPARE(team.errorText(), QString());
    QCOMPARE(team.ageClassErrors(), QStringLiteral("no Reglement-Database\n"));
    // Filled beforehand to show that the name is cleared when no rules are there, and not just
    // left alone.
    QString name = QStringLiteral("old");
    team.disciplineName(name);
    QCOMPARE(name, QString());

    ACTeam withRules(db, rules, teamOf(4, ids));
    withRules.disciplineName(name);
    QCOMPARE(name, QStringLiteral("4er Kunst"));
}

void TestACTeam::validAtToday()
{
    QList<int> ids;
    // Riders born in 1985 stay within the open class, 16 to 99, until 2084, so this test may use
    // the real date.
    for (int i = 0; i < 4; ++i)
        ids << athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(i), 40, 1, clubMuster);
    ACTeam team(db, rules, teamOf(4, ids));
    // An invalid date stands for today, and the view remembers the day it really used.
    QVERIFY(team.isValidAt(QDate(), 0));
    QCOMPARE(team.ageClassDate, QDate::currentDate());
    QCOMPARE(team.allMessages(), QString());
}

void TestACTeam::olderThan()
{
    const int young = athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 15, 2, clubMuster);
    const int old = athlete(QStringLiteral("Carl"), QStringLiteral("Meier"), 19, 1, clubMuster);
    ACTeam team(db, rules, teamOf(4, { young }, { old }));
    // Only the upper age limit is set, so the answers below can rest on nothing else in the class.
    Altersklasse juniors;
    juniors.maxAge = 18;
    // The last argument picks who is looked at: 0 the regulars, 1 the substitutes, 2 both, and 3
    // nobody. Only the substitute, at 19, is over 18, so 1 and 2 find someone and 0 and 3 don't.
    QVERIFY(!team.anyOlderThan(juniors, competitionDay, 0));
    QVERIFY(team.anyOlderThan(juniors, competitionDay, 1));
    QVERIFY(team.anyOlderThan(juniors, competitionDay, 2));
    QVERIFY(!team.anyOlderThan(juniors, competitionDay, 3));
}

JORV_TEST_MAIN(TestACTeam)

} // namespace tst_acteam
#include "tst_acteam.moc"
