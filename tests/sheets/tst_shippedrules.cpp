// The sample rules the build puts into the German language folder beside the
// program: a rules file of the right kind whose date passes the main
// window's validity check, the six disciplines, an age class for every age
// of every discipline, and an exercise catalogue from which a full score
// sheet of every discipline and age class passes every check, while each
// check of the exercises can also fail.
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "sheetfixture.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QSet>
#include <QtTest>
#include "testmain.h"

namespace tst_shippedrules {

namespace {

const QString shippedRules = QStringLiteral(OFFICE_PROGRAM_DIR "/DE/Reglement.ldb");

// Exercise numbers up to this one are ridden on two cycles.
const int lastTwoCycleNumber = 2260;

bool isFinal(int number)
{
    return number == 1301 || number == 2250;
}

// A programme of count exercises of the discipline without repeating an
// exercise number: the allowed turns on the spot and single exercises
// included, no exercise that restricts its follower, no final exercise; in
// discipline 2 the two-cycle block first, then oneCycle exercises on one.
QStringList fullProgramme(ReglementDB& rules, int diszi, int count, int oneCycle)
{
    QList<int> turns;
    int turnsLeft = rules.getTurnsOnSpotList(turns, diszi);
    QList<FigureCode> singles;
    int singlesLeft = rules.getSeparateList(singles, diszi);
    QList<RestrictedPassage> passages;
    rules.getRestrictedPassagesList(passages, diszi);
    QSet<QString> restricting;
    for (const RestrictedPassage& passage : qAsConst(passages))
        restricting.insert(passage.code.text());

    UebungFilter filter;
    filter.discipline = diszi;
    QList<Uebung> catalogue;
    rules.getUebungen(catalogue, &filter);
    QSet<int> used;
    QStringList twoCycles;
    QStringList oneCycles;
    for (const Uebung& exercise : qAsConst(catalogue)) {
        const int number = exercise.code.number();
        if (used.contains(number) || isFinal(number) || restricting.contains(exercise.code.text()))
            continue;
        if (turns.contains(number) && turnsLeft-- <= 0)
            continue;
        if (singles.contains(exercise.code) && singlesLeft-- <= 0)
            continue;
        used.insert(number);
        if (diszi == 2 && number > lastTwoCycleNumber)
            oneCycles << exercise.code.text();
        else
            twoCycles << exercise.code.text();
    }
    return twoCycles.mid(0, count - oneCycle) + oneCycles.mid(0, oneCycle);
}

} // namespace

class TestShippedRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileForm();
    void disciplines();
    void everyAgeFindsItsClass_data();
    void everyAgeFindsItsClass();
    void fullSheetPasses_data();
    void fullSheetPasses();
    void checksFailWhereTheRulesSay_data();
    void checksFailWhereTheRulesSay();

private:
    ReglementDB rules;
    SheetFixture* fixture = nullptr;
    const QDate day = QDate::currentDate();
};

void TestShippedRules::initTestCase()
{
    QVERIFY2(rules.open(shippedRules, true), qPrintable(rules.lastError));
}

void TestShippedRules::init()
{
    fixture = new SheetFixture;
    QVERIFY(fixture->clubA > 0);
}

void TestShippedRules::cleanup()
{
    delete fixture;
    fixture = nullptr;
}

void TestShippedRules::fileForm()
{
    QCOMPARE(rules.magic(), int(REGLEMENT_DB_MAGIC));
    // 1 January of a year for which the main window raises neither of its
    // date warnings today.
    const QDate date = dateFromText(rules.version().toUtf8().constData());
    QCOMPARE(date, QDate(date.year(), 1, 1));
    QVERIFY(rules.isNewReglement());
    QVERIFY(day.year() < date.year() + rules.validityYears());
    QVERIFY(date.year() - day.year() <= 1);
    const QStringList tables = rules.tables();
    for (const char* table : { "Disziplinen", "Figures", "Standdrehungen", "einzeln", "Folgeuebungen", "taktisch",
                               "uebungen", "Altersklassen" })
        QVERIFY2(tables.contains(QLatin1String(table)), table);
}

void TestShippedRules::disciplines()
{
    QStringList shown;
    for (const JorvDBString& discipline : rules.getDisziplinen())
        shown << QStringLiteral("%1 %2").arg(discipline.id).arg(discipline.text);
    QCOMPARE(shown, QStringList({ "1 1er Kunst", "2 2er Kunst", "4 4er Kunst", "5 4er Einrad", "6 6er Kunst",
                                  "7 6er Einrad" }));
    QCOMPARE(rules.disziAkName(1, 2, 7), QStringLiteral("1er Kunst Elite Frauen"));
}

void TestShippedRules::everyAgeFindsItsClass_data()
{
    QTest::addColumn<int>("diszi");
    for (const JorvDBString& discipline : rules.getDisziplinen())
        QTest::newRow(qPrintable(discipline.text)) << discipline.id;
}

// A rider or a team of riders of one age, from 6 to 60, passes the checks
// of athletes and age class and lands in a class whose own range holds the
// age.
void TestShippedRules::everyAgeFindsItsClass()
{
    QFETCH(int, diszi);
    QList<Altersklasse> classes;
    rules.getAltersklassen(classes, diszi, 0);
    for (int age = 6; age <= 60; ++age) {
        QList<int> team;
        for (int i = 0; i < ReglementDB::athletesPerDiszi(diszi); ++i)
            team << fixture->athlete(QStringLiteral("Rider%1").arg(i), QStringLiteral("Age%1").arg(age), age, 2,
                                     fixture->clubA, day);
        ACCompetitorSheet sheet(fixture->db, sheetEntry(diszi, team, {}, 0, 2), &rules, competitionOn(day));
        QVERIFY2(sheet.testAthletesAndAge(), qPrintable(QStringLiteral("%1: %2").arg(age).arg(sheet.errorText)));
        const int ak = sheet.competitor.team.ageClass;
        bool ownRange = false;
        for (const Altersklasse& ageClass : qAsConst(classes))
            ownRange = ownRange || (ageClass.ak == ak && ageClass.minAge <= age && age <= ageClass.maxAge);
        QVERIFY2(ownRange, qPrintable(QStringLiteral("age %1 in class %2").arg(age).arg(ak)));
    }
}

void TestShippedRules::fullSheetPasses_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    for (const JorvDBString& discipline : rules.getDisziplinen()) {
        QList<Altersklasse> classes;
        rules.getAltersklassen(classes, discipline.id, 0);
        for (const Altersklasse& ageClass : qAsConst(classes))
            QTest::newRow(qPrintable(discipline.text + QLatin1Char(' ') + ageClass.nameW))
                << discipline.id << ageClass.ak;
    }
}

// As many exercises as the class may declare, none twice, with as many
// exercises on one cycle as a pair may show: every check of the exercises
// passes and the declared points come from the catalogue.
void TestShippedRules::fullSheetPasses()
{
    QFETCH(int, diszi);
    QFETCH(int, ak);
    int maxOnOneCycle = 0;
    int minOnOneCycle = 0;
    const int count = rules.getFigureCount(diszi, ak, &maxOnOneCycle, &minOnOneCycle);
    QVERIFY(count >= 15 && count <= 30);
    const QStringList codes = fullProgramme(rules, diszi, count, maxOnOneCycle);
    QCOMPARE(codes.size(), count);

    ACCompetitorSheet sheet(fixture->db, sheetEntry(diszi, {}, codes, ak, 2), &rules, competitionOn(day));
    const bool passed = sheet.testUebungen() && sheet.testFolgeuebungen() && sheet.testStanddrehungen()
                        && sheet.testEinzeln();
    QVERIFY2(passed, qPrintable(sheet.errorText));
    QVERIFY(sheet.competitor.aufgestellt > count * 50);
}

void TestShippedRules::checksFailWhereTheRulesSay_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");   // empty: the check passes

    const QStringList fifteen = codeRun(1001, 15);
    QTest::newRow("02 as many as allowed") << 2 << 1 << 1 << fifteen << QString();
    QTest::newRow("02 one too many") << 2 << 1 << 1 << QStringList(fifteen) + QStringList{ "1016a" }
                                     << lines({ "02: mehr als die erlaubten 15 Übungen definiert" });
    QTest::newRow("02 too few on one cycle") << 2 << 2 << 7 << QStringList(codeRun(2001, 10)) + codeRun(2301, 7)
                                             << lines({ "02: weniger als die erforderlichen 8 Übungen auf einem Rad" });
    QTest::newRow("02 not in the rules") << 2 << 1 << 7 << QStringList{ "1001a", "1099a" }
                                         << lines({ "02: Nr 2: Übung '1099a' nicht im Reglement" });
    QTest::newRow("03 right follower") << 3 << 1 << 7 << QStringList{ "1029a", "1006b" } << QString();
    QTest::newRow("03 wrong follower") << 3 << 1 << 7 << QStringList{ "1029a", "1001a" }
                                       << lines({ "03: Übung 1 '1029a' --- keine/falsche Folgeübung" });
    QTest::newRow("03 pair, right follower") << 3 << 2 << 7 << QStringList{ "2322a", "2303a" } << QString();
    QTest::newRow("03 team, nothing follows") << 3 << 4 << 7 << QStringList{ "4001a", "4203a" }
                                              << lines({ "03: Übung 2 '4203a' --- keine/falsche Folgeübung" });
    QTest::newRow("04 as many turns as allowed") << 4 << 1 << 7 << codeRun(1101, 3) << QString();
    QTest::newRow("04 one turn too many") << 4 << 1 << 7 << codeRun(1101, 4)
                                          << lines({ "04: mehr als die erlaubten 3 Standdrehungen" });
    QTest::newRow("04 team turns") << 4 << 6 << 7 << codeRun(6101, 3)
                                   << lines({ "04: mehr als die erlaubten 2 Standdrehungen" });
    QTest::newRow("05 one single exercise") << 5 << 2 << 7 << QStringList{ "2001a", "2201a" } << QString();
    QTest::newRow("05 one too many") << 5 << 2 << 7 << QStringList{ "2201a", "2202a" }
                                     << lines({ "05: mehr als die erlaubten 1 Einzel Übungen" });
    QTest::newRow("05 team") << 5 << 7 << 6 << QStringList{ "7201a", "7202a" } << QString();
}

void TestShippedRules::checksFailWhereTheRulesSay()
{
    QFETCH(int, check);
    QFETCH(int, diszi);
    QFETCH(int, ak);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);

    ACCompetitorSheet sheet(fixture->db, sheetEntry(diszi, {}, codes, ak, 2), &rules, competitionOn(day));
    bool passed = false;
    switch (check) {
    case 2: passed = sheet.testUebungen(); break;
    case 3: passed = sheet.testFolgeuebungen(); break;
    case 4: passed = sheet.testStanddrehungen(); break;
    default: passed = sheet.testEinzeln(); break;
    }
    QCOMPARE(sheet.errorText, expected);
    QCOMPARE(passed, expected.isEmpty());
}

JORV_TEST_MAIN(TestShippedRules)

} // namespace tst_shippedrules
#include "tst_shippedrules.moc"
