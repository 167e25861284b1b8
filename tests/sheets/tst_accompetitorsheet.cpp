/*
 * Tests the competitor sheet as a data object, without drawing: loading and replacing an entry,
 * ages and age classes, gender, exercises with their cache, declared points and the header. Each
 * test builds athletes and an entry in a fresh database, constructs a sheet on it and compares
 * getters and public fields. The rules file is written once and shared, so tests that need other
 * rules make a file of their own. Stale values such as "old" or "keep" are planted beforehand to
 * tell a field that was reset from one that was left alone.
 */
#include "core/languageregistry.h"
#include "core/reglementdb.h"
#include "model/meldelistedb.h"
#include "rulesfixture.h"
#include "sheetfixture.h"
#include "sheets/accompetitorsheet.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_accompetitorsheet {

namespace {

// Joins text and id, as in "Elite Frauen=519", so one comparison covers the wording, the id and
// the order of the choices.
QStringList choiceTexts(const JorvDBList<JorvDBString>& list)
{
    QStringList out;
    for (const JorvDBString& s : list)
        out << QStringLiteral("%1=%2").arg(s.text).arg(s.id);
    return out;
}

// Reduces the classes to their numbers in list order, because the tests check that order too.
QList<int> classNumbers(const QList<Altersklasse>& classes)
{
    QList<int> out;
    for (const Altersklasse& c : classes)
        out << c.ak;
    return out;
}

} // namespace

class TestACCompetitorSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadCompetitor();
    void setCompetitorResets();
    void copyTakesEntryOnly();
    void nullCompetitionDate();
    void checkDay();
    void ageClassList_data();
    void ageClassList();
    void maxUebungen_data();
    void maxUebungen();
    void setGender_data();
    void setGender();
    void setAgeClass();
    void teamName();
    void wheelGroupCount_data();
    void wheelGroupCount();

    void uebungen();
    void uebungenWithoutRules();
    void aufgestellt_data();
    void aufgestellt();
    void aufgestelltHalfToEven_data();
    void aufgestelltHalfToEven();
    void exerciseCache();
    void header_data();
    void header();

private:
    int woman(const QString& first, const QString& last, int age, int club)
    {
        return fixture->athlete(first, last, age, 2, club);
    }

    // Written once in initTestCase() and then only opened; fixture and rules below are made anew
    // for each test function and each data row.
    QString rulesPath;
    SheetFixture* fixture = nullptr;
    ReglementDB* rules = nullptr;
};

void TestACCompetitorSheet::initTestCase()
{
    // An open class from 15 to 30 beside the fixture's classes, so that an
    // athlete of 25 fits two of them.
    rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
    QVERIFY(execOnFile(rulesPath, { "INSERT INTO Altersklassen VALUES ('5', 15, 30, '', 0, 'Offene Klasse',"
                                    " 'Frauen offen', '0');" }));
}

void TestACCompetitorSheet::init()
{
    fixture = new SheetFixture;
    QVERIFY(fixture->clubA > 0 && fixture->clubB > 0);
    rules = new ReglementDB;
    QVERIFY(rules->open(rulesPath, true));
}

void TestACCompetitorSheet::cleanup()
{
    // The sheets are local to the test functions, so they are gone before the database and rules
    // they point to are deleted here.
    delete rules;
    rules = nullptr;
    delete fixture;
    fixture = nullptr;
}

// ---------------------------------------------------------------------------
// Entry and competition

void TestACCompetitorSheet::loadCompetitor()
{
    const int anna = woman(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, fixture->clubA);
    ACCompetitorData entry = sheetEntry(1, { anna }, { "1001a", "1002b" }, 7, 2);
    // Stores the entry so that the sheet below can be built from its id, unlike most tests here,
    // which hand over the entry itself.
    const int id = fixture->db->insertStarter(entry);
    QVERIFY(id > 0);

    ACCompetitorSheet sheet(fixture->db, id, rules, competitionOn(competitionDay));
    QCOMPARE(sheet.competitor.ID, id);
    QCOMPARE(sheet.competitor.WbName, QStringLiteral("Bogen"));
    // figure() counts from 0, so place 1 holds the second code.
    QCOMPARE(sheet.competitor.figure(1), QStringLiteral("1002b"));
    QCOMPARE(sheet.team.ownTeam.regulars, QList<int>{ anna });

    sheet.errorText = QStringLiteral("old\n");
    // An id that is not stored must fail and leave a blank entry and team, not the one loaded
    // before. The error text planted above must be gone as well.
    QVERIFY(!sheet.loadCompetitor(id + 50));
    QCOMPARE(sheet.competitor.ID, 0);
    QVERIFY(sheet.competitor.WbName.isEmpty());
    QVERIFY(sheet.competitor.hasNoFigures());
    QVERIFY(sheet.team.ownTeam.regulars.isEmpty());
    QVERIFY(sheet.errorText.isEmpty());

    // Without a database the constructor has nowhere to load from and must leave the blank entry
    // with ID 0.
    ACCompetitorSheet withoutDatabase(nullptr, id, rules, competitionOn(competitionDay));
    QCOMPARE(withoutDatabase.competitor.ID, 0);
}

void TestACCompetitorSheet::setCompetitorResets()
{
    const int anna = woman(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, fixture->clubA);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, { anna }, { "1001a" }), rules,
                            competitionOn(competitionDay));
    // Fills the exercise cache, so that finding it empty at the end proves that setCompetitor()
    // dropped it.
    QCOMPARE(sheet.getReglementUebungen().size(), 7);
    sheet.errorFlags = 0x3f;
    sheet.ruleFlags = 0x3f;
    sheet.errorText = QStringLiteral("old\n");
    sheet.judgements.append(ACJudgementData());

    const int berta = woman(QStringLiteral("Berta"), QStringLiteral("Kurz"), 30, fixture->clubB);
    ACCompetitorData other = sheetEntry(1, { berta }, { "1002b" });
    other.StartNr = 12;
    other.aufgestellt = 400;
    QVERIFY(sheet.setCompetitor(other));
    QVERIFY(sheet.competitor == other);
    QCOMPARE(sheet.team.ownTeam.regulars, QList<int>{ berta });
    QCOMPARE(sheet.errorFlags, 0);
    QCOMPARE(sheet.ruleFlags, 0);
    QVERIFY(sheet.errorText.isEmpty());
    QVERIFY(sheet.judgements.isEmpty());
    // Reads the field itself, because getReglementUebungen() would fill the cache again.
    QVERIFY(sheet.reglementUebungen.isEmpty());
}

void TestACCompetitorSheet::copyTakesEntryOnly()
{
    const int anna = woman(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, fixture->clubA);
    // The competition has no date but still has the name "Pokal", so an empty name in the copy
    // shows that the competition was not carried over.
    Competition undated = competitionOn(QDate());
    ACCompetitorSheet original(fixture->db, sheetEntry(1, { anna }, { "1001a", QString(), "1002b" }), rules,
                               undated);
    ReglementDB other;
    QVERIFY(other.open(rulesPath, true));
    // Swaps the rules after construction, so the copy must take the pointer in use now, not the
    // one the original was built with.
    original.setReglementDB(&other);
    // Running the checks, filling the cache and setting the fields below give the original state
    // of its own, which the copy must not inherit.
    QVERIFY(!original.testAll(false));
    original.getReglementUebungen();
    original.judgements.append(ACJudgementData());
    original.mixedTeam = true;

    ACCompetitorSheet copy(original);
    QCOMPARE(copy.meldeDB, fixture->db);
    QCOMPARE(copy.reglement, &other);
    QVERIFY(copy.competitor == original.competitor);
    QVERIFY(!copy.competition.date.isValid());
    QVERIFY(copy.competition.Name.isEmpty());
    QCOMPARE(copy.errorFlags, 0);
    QCOMPARE(copy.ruleFlags, 0);
    QVERIFY(copy.errorText.isEmpty());
    QVERIFY(copy.reglementUebungen.isEmpty());
    QVERIFY(copy.judgements.isEmpty());
    QVERIFY(!copy.mixedTeam);
    QCOMPARE(copy.separatorRows, 0);
    // The team is not given up with the rest: it must match the copied entry.
    QCOMPARE(copy.team.ownTeam.regulars, QList<int>{ anna });
}

void TestACCompetitorSheet::nullCompetitionDate()
{
    // Ages counted at today: 18 is a junior of discipline 1.
    const QDate today = QDate::currentDate();
    // The birth date is computed from today, not from competitionDay, because a sheet without a
    // date counts ages at the current day.
    const int anna = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 18, 2, fixture->clubA, today);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, { anna }, {}, 6, 2), rules, competitionOn(QDate()));

    // Without a valid date getWettkampf() hands out a blank competition, while the competition
    // field still holds the name that was set.
    const Competition& shown = sheet.getWettkampf();
    QVERIFY(!shown.date.isValid());
    QVERIFY(shown.Name.isEmpty());
    QCOMPARE(shown.ID, 0);
    QCOMPARE(sheet.competition.Name, QStringLiteral("Pokal"));

    QList<Altersklasse> classes;
    sheet.getAgeClasses(classes);
    // At 18 the athlete fits class 6 and the added open class 5, which spans 15 to 30. Class 5
    // comes last although its number is lower.
    QCOMPARE(classNumbers(classes), (QList<int>{ 6, 5 }));
    QVERIFY(!sheet.anyAthleteTooOld(classes.first()));
    Altersklasse younger = classes.first();
    // Lowers the limit in a local copy of the class, so 18 is just above it; the rules stay
    // unchanged.
    younger.maxAge = 17;
    QVERIFY(sheet.anyAthleteTooOld(younger));

    JorvDBList<JorvDBString> choices;
    sheet.getAgeClassList(choices);
    QCOMPARE(choiceTexts(choices), (QStringList{ "Juniorinnen=518", "Frauen offen=517" }));

    sheet.setWettkampf(competitionOn(today.addYears(1)));
    QCOMPARE(sheet.getWettkampf().Name, QStringLiteral("Pokal"));
    // 19 next year: no junior any more.
    QVERIFY(sheet.testAthletesAndAge());
    QCOMPARE(sheet.competitor.getAgeClass(), 7);
}

// An import fixes the day of its checks once: without a competition date
// the ages are counted at that day, a competition's date still comes first.
void TestACCompetitorSheet::checkDay()
{
    const QDate today = QDate::currentDate();
    const int anna = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 18, 2, fixture->clubA, today);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, { anna }, {}, 6, 2), rules, competitionOn(QDate()));
    // The day is a year ahead, where the athlete is 19, so class 7 replaces class 6 although the
    // athlete is 18 today.
    sheet.setCheckDay(today.addYears(1));
    QList<Altersklasse> classes;
    sheet.getAgeClasses(classes);
    QCOMPARE(classNumbers(classes), (QList<int>{ 7, 5 }));
    QVERIFY(sheet.testAthletesAndAge());
    QCOMPARE(sheet.competitor.getAgeClass(), 7);

    // A valid competition date takes over from the check day, so the age is 18 again and class 6
    // returns.
    sheet.setWettkampf(competitionOn(today));
    sheet.getAgeClasses(classes);
    QCOMPARE(classNumbers(classes), (QList<int>{ 6, 5 }));
}

// The expected ids equal gender times 256 plus age class: 2 * 256 + 7 = 519 for women, 1 * 256 + 7
// = 263 for men. The athletes are all 25, which fits both class 7 and the open class 5 from 15 to
// 30. Two women may choose from both genders in discipline 2, while men and mixed pairs get the
// classes of gender 1 only.
void TestACCompetitorSheet::ageClassList_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QList<int>>("genders");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("women's pair") << 2 << QList<int>{ 2, 2 }
                                  << QStringList{ "Elite Frauen=519", "Elite Männer=263", "Frauen offen=517",
                                                  "Offene Klasse=261" };
    QTest::newRow("woman in discipline 1") << 1 << QList<int>{ 2 }
                                           << QStringList{ "Elite Frauen=519", "Frauen offen=517" };
    QTest::newRow("men's pair") << 2 << QList<int>{ 1, 1 } << QStringList{ "Elite Männer=263", "Offene Klasse=261" };
    QTest::newRow("mixed pair") << 2 << QList<int>{ 1, 2 } << QStringList{ "Elite Männer=263", "Offene Klasse=261" };
    // With no athletes there is no age to rule out a class, so U11 appears here, and the choices
    // are those of gender 1.
    QTest::newRow("no athletes, free gender")
        << 2 << QList<int>() << QStringList{ "Schüler U11=257", "Elite Männer=263", "Offene Klasse=261" };
    // In discipline 1 the gender comes from the athlete, so without one there is nothing to choose
    // from.
    QTest::newRow("no athletes in discipline 1") << 1 << QList<int>() << QStringList();
}

void TestACCompetitorSheet::ageClassList()
{
    QFETCH(int, discipline);
    QFETCH(QList<int>, genders);
    QFETCH(QStringList, expected);

    QList<int> ids;
    for (int gender : genders)
        ids << fixture->athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), 25, gender,
                                fixture->clubA);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(discipline, ids, {}), rules, competitionOn(competitionDay));
    JorvDBList<JorvDBString> choices;
    // A choice left from an earlier call must be replaced, not added to.
    choices.append(JorvDBString(QStringLiteral("old"), 1));
    sheet.getAgeClassList(choices);
    QCOMPARE(choiceTexts(choices), expected);
}

// Without rules the limit is 30, the number of places on a sheet. With rules it depends on the
// discipline, and -1 marks a discipline the rules do not define.
void TestACCompetitorSheet::maxUebungen_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<int>("expected");

    QTest::newRow("no rules") << false << 1 << 3 << 30;
    QTest::newRow("discipline 1") << true << 1 << 3 << 24;
    QTest::newRow("discipline 2") << true << 2 << 3 << 20;
    QTest::newRow("undefined discipline") << true << 3 << 3 << -1;
}

void TestACCompetitorSheet::maxUebungen()
{
    QFETCH(bool, withRules);
    QFETCH(int, discipline);
    QFETCH(int, ageClass);
    QFETCH(int, expected);

    ACCompetitorSheet sheet(fixture->db, sheetEntry(discipline, {}, {}, ageClass), withRules ? rules : nullptr,
                            competitionOn(competitionDay));
    QCOMPARE(sheet.getMaxUebungen(), expected);
}

// In mode 0 the given gender is ignored: the athlete's is stored, or 0 when there is no athlete.
// In mode 2 the given value counts, except that 3 for mixed is stored as 1.
void TestACCompetitorSheet::setGender_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QList<int>>("genders");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("expected");

    QTest::newRow("discipline 1 follows the athlete") << 1 << QList<int>{ 1 } << 2 << 0 << 1;
    QTest::newRow("discipline 1 without athlete") << 1 << QList<int>() << 2 << 0 << 0;
    QTest::newRow("free choice") << 2 << QList<int>{ 1, 1 } << 2 << 2 << 2;
    QTest::newRow("mixed stored as 1") << 2 << QList<int>{ 1, 2 } << 3 << 2 << 1;
}

void TestACCompetitorSheet::setGender()
{
    QFETCH(int, discipline);
    QFETCH(QList<int>, genders);
    QFETCH(int, given);
    QFETCH(int, mode);
    QFETCH(int, expected);

    QList<int> ids;
    for (int gender : genders)
        ids << fixture->athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), 25, gender,
                                fixture->clubA);
    // The entry starts with gender 9, which no row expects, so a setGender() that did nothing
    // would fail in every row.
    ACCompetitorSheet sheet(fixture->db, sheetEntry(discipline, ids, {}, 7, 9), rules, competitionOn(competitionDay));
    QCOMPARE(sheet.getGenderMode(), mode);
    sheet.setGender(given);
    QCOMPARE(sheet.competitor.getGender(), expected);
    // The entry and the team object each hold the gender, and both must change together.
    QCOMPARE(sheet.team.ownTeam.gender, expected);
}

void TestACCompetitorSheet::setAgeClass()
{
    const int anna = woman(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, fixture->clubA);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, { anna }, {}, 7, 2), rules, competitionOn(competitionDay));
    sheet.setAgeClass(5);
    QCOMPARE(sheet.competitor.getAgeClass(), 5);
    // The team must report the new class too. Both 7 and 5 fit an athlete of 25, so the age gives
    // no reason to change it back.
    QCOMPARE(sheet.team.ageClassAt(competitionDay, 0), 5);
}

void TestACCompetitorSheet::teamName()
{
    const int a = woman(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, fixture->clubA);
    const int b = woman(QStringLiteral("Berta"), QStringLiteral("Kurz"), 25, fixture->clubA);
    const int c = woman(QStringLiteral("Carla"), QStringLiteral("Zorn"), 25, fixture->clubB);
    const int d = woman(QStringLiteral("Dora"), QStringLiteral("Adam"), 25, fixture->clubB);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(2, { a, b }, {}), rules, competitionOn(competitionDay));
    QCOMPARE(sheet.getTeamName(sheet.competitor, false, nullptr), QStringLiteral("Berger / Kurz"));
    // The names come out sorted by surname: Carla Zorn is entered before Dora Adam, yet Adam is
    // first.
    QCOMPARE(sheet.getTeamName(sheetEntry(2, { c, d }, {}), false, nullptr), QStringLiteral("Adam / Zorn"));
    // Asking for the name of another entry must not leave that entry's athletes in the sheet's own
    // team.
    QCOMPARE(sheet.team.ownTeam.regulars, (QList<int>{ a, b }));
}

void TestACCompetitorSheet::wheelGroupCount_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("text");

    // Eight codes from 2001a to 2008a, two empty places and six codes from 2301a to 2306a form two
    // blocks. A count in discipline 2 also clears the error text, whereas in discipline 1 the
    // function returns 0 and leaves the text as it was.
    QTest::newRow("two blocks") << 2
                                << (codeRun(2001, 8) + QStringList{ QString(), QString() } + codeRun(2301, 6)) << 2
                                << QString();
    QTest::newRow("discipline 1") << 1 << QStringList{ "1001a", QString(), "1003a" } << 0 << QStringLiteral("old\n");
}

void TestACCompetitorSheet::wheelGroupCount()
{
    QFETCH(int, discipline);
    QFETCH(QStringList, codes);
    QFETCH(int, expected);
    QFETCH(QString, text);

    // Passes no rules, so the groups have to be counted from the entry's codes alone.
    ACCompetitorSheet sheet(fixture->db, sheetEntry(discipline, {}, codes), nullptr, competitionOn(competitionDay));
    sheet.errorText = QStringLiteral("old\n");
    QCOMPARE(sheet.getWheelGroupCount(), expected);
    QCOMPARE(sheet.errorText, text);
    QCOMPARE(sheet.errorFlags, 0);
}

// ---------------------------------------------------------------------------
// Exercises, points and header

void TestACCompetitorSheet::uebungen()
{
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, {}, { "1001a", "1009a", QString(), "1002b" }), rules,
                            competitionOn(competitionDay));
    // Starts with one element to show that the list is rebuilt: the result must have 30 places,
    // not 31.
    QList<Uebung> places{ Uebung() };
    sheet.getUebungen(places);
    QCOMPARE(places.size(), 30);
    QCOMPARE(places.at(0).code.text(), QStringLiteral("1001a"));
    QCOMPARE(places.at(0).text, QStringLiteral("Reitsitz Rad"));
    QCOMPARE(places.at(0).points, 3.5);
    QCOMPARE(places.at(3).code.text(), QStringLiteral("1002b"));
    QCOMPARE(places.at(3).text, QStringLiteral("Lenkerstand"));
    // Place 1 holds 1009a, which the rules do not know, and must look as blank as the gap at 2,
    // the place after the last code and the final place. The exercise at 3 must not move up to
    // fill them.
    for (int i : { 1, 2, 4, 29 }) {
        QVERIFY(!places.at(i).code.isSet());
        QVERIFY(places.at(i).text.isEmpty());
        QCOMPARE(places.at(i).points, 0.0);
    }
}

void TestACCompetitorSheet::uebungenWithoutRules()
{
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, {}, { "1001a" }), rules, competitionOn(competitionDay));
    // Fills the cache first, so the empty result below shows that exercises already read are not
    // served once the rules are taken away.
    QVERIFY(!sheet.getReglementUebungen().isEmpty());
    sheet.setReglementDB(nullptr);
    QVERIFY(sheet.getReglementUebungen().isEmpty());
    QList<Uebung> places;
    sheet.getUebungen(places);
    // The list keeps its 30 places without rules, so callers can still index it by place.
    QCOMPARE(places.size(), 30);
    QVERIFY(!places.first().code.isSet());
    QCOMPARE(sheet.getMaxUebungen(), 30);
}

// Points are expected in hundredths: 1001a is worth 3.5 and gives 350, and 1002b adds 4.0 to make
// 750. The stored 4321 counts only for an entry without codes.
void TestACCompetitorSheet::aufgestellt_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("expected");

    QTest::newRow("no codes keep the stored points") << QStringLiteral("15.03.2022") << QStringList() << 4321;
    QTest::newRow("codes ignore the stored points") << QStringLiteral("15.03.2022")
                                                    << QStringList{ "1001a", "1002b" } << 750;
    QTest::newRow("unknown code counts nothing") << QStringLiteral("15.03.2022")
                                                 << QStringList{ "1001a", QString(), "1009a" } << 350;
    QTest::newRow("old rules, no base points") << QStringLiteral("15.03.2006") << QStringList{ "1001a", "1002b" }
                                               << 750;
}

void TestACCompetitorSheet::aufgestellt()
{
    QFETCH(QString, version);
    QFETCH(QStringList, codes);
    QFETCH(int, expected);

    // Declared ahead of the sheet, so it is destroyed after the sheet that points to it.
    ReglementDB dated;
    QVERIFY(dated.open(createRulesFile(tempFilePath(QStringLiteral("dated.ldb")), version), true));
    ACCompetitorData entry = sheetEntry(1, {}, codes);
    entry.aufgestellt = 4321;
    ACCompetitorSheet sheet(fixture->db, entry, &dated, competitionOn(competitionDay));
    QCOMPARE(sheet.getAufgestellt(), expected);
}

// The three values are exact in binary, so each is a true tie in hundredths. Rounding to even
// gives 12, 38 and 62, where rounding halves up would give 13, 38 and 63; the first and last rows
// tell the two apart.
void TestACCompetitorSheet::aufgestelltHalfToEven_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("expected");

    QTest::newRow("12.5 hundredths") << 0.125 << 12;
    QTest::newRow("37.5 hundredths") << 0.375 << 38;
    QTest::newRow("62.5 hundredths") << 0.625 << 62;
}

void TestACCompetitorSheet::aufgestelltHalfToEven()
{
    QFETCH(double, points);
    QFETCH(int, expected);

    // The rules hold hundredths only; finer points come from the cache.
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, {}, { "1001a" }), rules, competitionOn(competitionDay));
    // Loads the cache first, so that the changed points are used by getAufgestellt() and not
    // overwritten by a fresh read.
    sheet.getReglementUebungen();
    QCOMPARE(sheet.reglementUebungen.first().code.text(), QStringLiteral("1001a"));
    sheet.reglementUebungen.first().points = points;
    QCOMPARE(sheet.getAufgestellt(), expected);
}

void TestACCompetitorSheet::exerciseCache()
{
    const QString otherPath = createRulesFile(tempFilePath(QStringLiteral("other.ldb")));
    // Only the text differs between the two files, so the text of 1001a tells which rules an
    // exercise was read from.
    QVERIFY(execOnFile(otherPath, { "UPDATE uebungen SET Text = 'Anders' WHERE Nr = '1001a';" }));
    ReglementDB other;
    QVERIFY(other.open(otherPath, true));

    const ACCompetitorData entry = sheetEntry(1, {}, { "1001a" });
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));
    QList<Uebung> places;
    sheet.getUebungen(places);
    QCOMPARE(places.first().text, QStringLiteral("Reitsitz Rad"));
    QCOMPARE(sheet.cacheLanguage, LanguageRegistry::current()->folder);

    {
        // Both rule sets are traced: with the cache filled, neither may be queried, not even right
        // after the switch to other rules. The old text therefore stays.
        SqlTrace first(rules);
        SqlTrace second(&other);
        sheet.getUebungen(places);
        sheet.setReglementDB(&other);
        sheet.getUebungen(places);
        QCOMPARE(places.first().text, QStringLiteral("Reitsitz Rad"));
        QVERIFY(first.recordStatements().isEmpty());
        QVERIFY(second.recordStatements().isEmpty());
    }

    // Another language, then another entry, each read the rules again.
    SqlTrace trace(&other);
    // A folder name that differs from the current language makes the cache stale. The next call
    // reads once, now from the other rules, and the call after that adds no statement.
    sheet.cacheLanguage = QStringLiteral("XX");
    sheet.getUebungen(places);
    QCOMPARE(places.first().text, QStringLiteral("Anders"));
    QCOMPARE(trace.recordStatements().size(), 1);
    sheet.getUebungen(places);
    QCOMPARE(trace.recordStatements().size(), 1);
    // Setting even the same entry empties the cache, which brings the count to 2.
    sheet.setCompetitor(entry);
    sheet.getUebungen(places);
    QCOMPARE(trace.recordStatements().size(), 2);

    // The cache follows the discipline of the entry.
    sheet.setCompetitor(sheetEntry(2, {}, { "2105ca" }));
    sheet.getUebungen(places);
    QCOMPARE(places.first().text, QStringLiteral("Doppel"));
    // Assigns the field directly, past setCompetitor() and its reset. The cache must notice the
    // change from discipline 2 back to 1 by itself: discipline 2 was the third read and this is
    // the fourth.
    sheet.competitor = entry;
    sheet.getUebungen(places);
    QCOMPARE(places.first().text, QStringLiteral("Anders"));
    QCOMPARE(trace.recordStatements().size(), 4);
}

// Best points of 0 print as empty and 12345 prints as 123,45. Both an invalid date and 1 January
// 1970 count as no date. Start numbers 0 and -1 leave the header's field untouched, which is why
// "keep" survives in those rows.
void TestACCompetitorSheet::header_data()
{
    QTest::addColumn<int>("best");
    QTest::addColumn<QDate>("bestDate");
    QTest::addColumn<int>("startNumber");
    QTest::addColumn<QString>("bestText");
    QTest::addColumn<QString>("dateText");
    QTest::addColumn<QString>("numberText");

    QTest::newRow("nothing set") << 0 << QDate(1970, 1, 1) << 0 << QString() << QString() << QStringLiteral("keep");
    QTest::newRow("no date") << 0 << QDate() << -1 << QString() << QString() << QStringLiteral("keep");
    QTest::newRow("all set") << 12345 << QDate(2024, 5, 4) << 7 << QStringLiteral("123,45")
                             << QStringLiteral("04.05.2024") << QStringLiteral("7");
}

void TestACCompetitorSheet::header()
{
    QFETCH(int, best);
    QFETCH(QDate, bestDate);
    QFETCH(int, startNumber);
    QFETCH(QString, bestText);
    QFETCH(QString, dateText);
    QFETCH(QString, numberText);

    const int a = woman(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, fixture->clubA);
    const int b = woman(QStringLiteral("Berta"), QStringLiteral("Kurz"), 26, fixture->clubB);
    ACCompetitorData entry = sheetEntry(2, { a, b }, { "2001a", "2105ca" }, 7, 2);
    entry.team.Best = quint16(best);
    entry.team.BestDatum = bestDate;
    entry.setBestOrt(QStringLiteral("Hausen"));
    entry.StartNr = startNumber;
    // A stored value that must not show: the entry has codes, so the declared points are their
    // sum, 9,50, and not 0,01.
    entry.aufgestellt = 1;
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));

    ACSheetHeader header;
    header.startNumber = QStringLiteral("keep");
    QVERIFY(sheet.getHeader(header));
    QCOMPARE(header.clubs, QStringLiteral("RV Adler / RSV Blitz"));
    QCOMPARE(header.federations, QStringLiteral("BDR / SRB"));
    QCOMPARE(header.bestPoints, bestText);
    QCOMPARE(header.bestPlace, QStringLiteral("Hausen"));
    QCOMPARE(header.bestDate, dateText);
    QCOMPARE(header.disciplineTitle, QStringLiteral("2er Kunst Elite Frauen"));
    QCOMPARE(header.declaredPoints, QStringLiteral("9,50"));
    QCOMPARE(header.sheetName, QStringLiteral("Bogen"));
    // Eight upper-case hexadecimal digits, so small sums need leading zeros. The sum is also
    // checked to be other than 0, as a blank result would otherwise pass for a real one.
    QCOMPARE(header.checkSum.size(), 8);
    QCOMPARE(header.checkSum, header.checkSum.toUpper());
    QCOMPARE(header.checkSum.toUInt(nullptr, 16), entry.figures.checkSum());
    QVERIFY(entry.figures.checkSum() != 0);
    QCOMPARE(header.startNumber, numberText);
    QCOMPARE(header.competition.Name, QStringLiteral("Pokal"));
    QCOMPARE(header.competition.date, competitionDay);
}

JORV_TEST_MAIN(TestACCompetitorSheet)

} // namespace tst_accompetitorsheet
#include "tst_accompetitorsheet.moc"
