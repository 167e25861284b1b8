/*
 * Runs an ACCompetitorSheet through its numbered checks 00 to 05, alone and together, and through
 * testAndSave. One rules file is made for the whole run, while init() and cleanup() give each data
 * row its own fixture and its own open rules database. A typical test builds an entry, runs a
 * check and then compares the message text, the error bits, the rule bits and the corrected entry.
 * Check n owns bit n in both bit masks. The expected texts are exact, so the order of the messages
 * is tested as well.
 */
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "lockholder.h"
#include "model/meldelistedb.h"
#include "rulesfixture.h"
#include "sheetfixture.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_sheetchecks {

// Qt Test runs the private slots in the order of their declaration and pairs a slot with the _data
// slot of the same name. Helpers therefore stay in the plain private section, where they are not
// taken for tests.
class TestSheetChecks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signalsOfTheSheet();

    void uebungenOrder_data();
    void uebungenOrder();
    void uebungenWithRules_data();
    void uebungenWithRules();

    void listChecksWithoutRules_data();
    void listChecksWithoutRules();
    void folgeuebungen_data();
    void folgeuebungen();
    void countedExercises_data();
    void countedExercises();
    void failingRulesQuery_data();
    void failingRulesQuery();

    void startCommunity_data();
    void startCommunity();
    void ageClassCorrection();
    void noCommonAgeClass();
    void teamMessages();
    void athletesOfAHeldFile_data();
    void athletesOfAHeldFile();
    void genderCorrection_data();
    void genderCorrection();

    void testAllManualScoring();
    void testAllWithoutRules();
    void testAndSaveFailingCheck();
    void testAndSaveInsertsAndUpdates();
    void testAndSaveRefusedByHook();

private:
    // Runs check 3, 4 or 5.
    static bool runListCheck(ACCompetitorSheet& sheet, int check);
    // Needs the fixture, so it can be called only between init() and cleanup().
    ACCompetitorData validSingle();

    // Set once by initTestCase() and then opened anew by each init(). Tests that change the rules
    // make a file of their own instead of touching this one.
    QString rulesPath;
    // Owned by this class, like rules below. Both are null outside a test.
    SheetFixture* fixture = nullptr;
    ReglementDB* rules = nullptr;
};

void TestSheetChecks::initTestCase()
{
    // The path is kept even though the file is opened later. An empty path counts as failure, and
    // a failure here stops the whole run before any test.
    rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
}

// Runs before each data row, not just once for each test function, so rows can't see each other's
// athletes or entries.
void TestSheetChecks::init()
{
    // If the check of the clubs fails, the function returns before rules is created. cleanup()
    // still runs then, and deletes a null pointer, which does nothing.
    fixture = new SheetFixture;
    QVERIFY(fixture->clubA > 0 && fixture->clubB > 0);
    rules = new ReglementDB;
    QVERIFY(rules->open(rulesPath, true));
}

void TestSheetChecks::cleanup()
{
    // startCommunity() hands the fixture's database to JorvProps. That pointer is dropped before
    // the fixture goes, or it would outlive the database in the tests that follow.
    JorvProps::setDB(nullptr);
    delete rules;
    // Resetting the pointers matters when the next init() stops early: cleanup() would otherwise
    // delete the same objects twice.
    rules = nullptr;
    delete fixture;
    fixture = nullptr;
}

// Lets one test body serve several data rows. Any number other than 3 or 4 runs check 05, so a
// mistyped row would not be noticed here.
bool TestSheetChecks::runListCheck(ACCompetitorSheet& sheet, int check)
{
    switch (check) {
    case 3: return sheet.testFolgeuebungen();
    case 4: return sheet.testStanddrehungen();
    default: return sheet.testEinzeln();
    }
}

// A woman of 25 riding two known exercises in discipline 1: passes every
// check of the fixture rules.
ACCompetitorData TestSheetChecks::validSingle()
{
    // This writes the athlete to the fixture's database, so the file must still be free when the
    // helper is called. The arguments 25 and 2 are the age and the gender of a woman, and they fit
    // the age class 7 and the gender 2 of the entry.
    const int anna = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    ACCompetitorData entry = sheetEntry(1, { anna }, { QStringLiteral("1001a"), QStringLiteral("1002b") }, 7, 2);
    // The club is set to that of the athlete, so the check has no club to correct.
    entry.Verein = fixture->clubA;
    return entry;
}

void TestSheetChecks::signalsOfTheSheet()
{
    ACCompetitorSheet sheet(fixture->db, rules, competitionOn(competitionDay));
    const QMetaObject* meta = sheet.metaObject();
    QCOMPARE(meta->className(), "ACCompetitorSheet");
    // methodOffset() is the index of the first method that the class itself declares, after those
    // inherited from its bases. The count of 2 thus also says that the class adds no slots or
    // invokable methods.
    const int first = meta->methodOffset();
    QCOMPARE(meta->methodCount() - first, 2);
    // Signatures are compared in normalized form, without argument names, and in the order of
    // declaration. Swapping the two signals or changing an argument type breaks connections made
    // by name and fails here.
    QCOMPARE(meta->method(first).methodSignature(), QByteArray("ageClassChanged(AK)"));
    QCOMPARE(meta->method(first + 1).methodSignature(), QByteArray("clubChanged(int)"));

    QSignalSpy spy(&sheet, &ACCompetitorSheet::ageClassChanged);
    QVERIFY(spy.isValid());
    // This spy finds the signal by its text, which works only if the argument type is spelled AK
    // exactly as in the declaration.
    QSignalSpy queued(&sheet, SIGNAL(ageClassChanged(AK)));
    QVERIFY(queued.isValid());
    // A queued connection has to copy the argument, and Qt can do that only for a type it knows.
    // An unregistered name gives UnknownType.
    QVERIFY(QMetaType::type("AK") != QMetaType::UnknownType);
}

// ---------------------------------------------------------------------------
// Check 02

void TestSheetChecks::uebungenOrder_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    // The expected separatorRows: how many empty places lie between the first block and the second
    // when an entry of discipline 2 changes between two cycles and one. It is 0 if there is no
    // such change or the blocks touch.
    QTest::addColumn<int>("separator");

    // Marks an empty place in the list of codes.
    const QString none;
    QTest::newRow("ordered 1") << 1 << QStringList{ "1001a", "1002b", "1003c", "1301a" } << QString() << 0;
    // Places 3 and 4 are empty, but they lie between 2002a on two cycles and 2301a on one. That
    // makes them a separator of 2 rows and not a gap.
    QTest::newRow("ordered 2, two blocks")
        << 2 << QStringList{ "2001a", "2002a", none, none, "2301a", "2302a" } << QString() << 2;
    QTest::newRow("gap 1") << 1 << QStringList{ "1001a", none, none, "1004a" }
                           << lines({ "02: Übung 2 bis 3 nicht definiert" }) << 0;
    // The same two empty places as in the row above, but with exercises on two cycles on both
    // sides, so they are a gap and separatorRows stays 0.
    QTest::newRow("gap 2") << 2 << QStringList{ "2001a", none, none, "2004a" }
                           << lines({ "02: Übung 2 bis 3 nicht definiert" }) << 0;
    QTest::newRow("empty first place 1") << 1 << QStringList{ none, "1002a" }
                                         << lines({ "02: Übung 1 bis 1 nicht definiert" }) << 0;
    // Empty places before the first exercise separate nothing, even if the first code is one on a
    // single cycle.
    QTest::newRow("empty first place 2") << 2 << QStringList{ none, "2301a" }
                                         << lines({ "02: Übung 1 bis 1 nicht definiert" }) << 0;
    // The group is the number without the letter: 1101a at place 1 and 1101b at place 5 collide
    // although the codes differ.
    QTest::newRow("group twice 1") << 1 << QStringList{ "1101a", "1102a", "1103a", "1104a", "1101b" }
                                   << lines({ "02: Übungsgruppe '1101' mehrfach enthalten (1 + 5)" }) << 0;
    // Each repeat is paired with the occurrence just before it. Group 2101 at places 1, 3 and 4
    // gives 1 + 3 and 3 + 4, but not 1 + 4.
    QTest::newRow("group three times 2")
        << 2 << QStringList{ "2101a", "2102a", "2101b", "2101c" }
        << lines({ "02: Übungsgruppe '2101' mehrfach enthalten (1 + 3)",
                   "02: Übungsgruppe '2101' mehrfach enthalten (3 + 4)" })
        << 0;
    // 1301a at place 2 closes the programme, so 1002a at place 4 is too late. The empty place 3 is
    // reported as well, after the message about the final exercise.
    QTest::newRow("after final, empty places between")
        << 1 << QStringList{ "1001a", "1301a", none, "1002a" }
        << lines({ "02: Übung 4 nach der Schlußübung!", "02: Übung 3 bis 3 nicht definiert" }) << 0;
    // Place 3 draws all three kinds of message between itself and its neighbours. Place 4 also
    // comes after the final exercise but gets no second message for it, so only the first late
    // exercise is named.
    QTest::newRow("three lines of one exercise in order")
        << 1 << QStringList{ "1301a", none, "1002a", "1002b" }
        << lines({ "02: Übung 3 nach der Schlußübung!", "02: Übung 2 bis 2 nicht definiert",
                   "02: Übungsgruppe '1002' mehrfach enthalten (3 + 4)" })
        << 0;
    // 2250a ends the part on two cycles only. An exercise on one cycle may follow it, while the
    // next row shows that 2002a may not.
    QTest::newRow("one cycle right after 2250") << 2 << QStringList{ "2001a", "2250a", "2301a" } << QString() << 0;
    QTest::newRow("two cycles after 2250") << 2 << QStringList{ "2001a", "2250a", "2002a" }
                                           << lines({ "02: Übung 3 nach der Schlußübung!" }) << 0;
    // The first change, at place 3, is allowed and sets the separator to 1. Going back at place 7
    // is the error, and the empty place 6 before it is neither counted as a separator nor reported
    // as a gap.
    QTest::newRow("return to two cycles")
        << 2 << QStringList{ "2001a", "2002a", none, "2301a", "2302a", none, "2003a" }
        << lines({ "02: Übung 7 auf zwei Rädern '2003' nach Übung auf einem Rad." }) << 1;
    // Starting on one cycle is accepted. The change at place 5 is the first one and gives 2
    // separator rows, and only the second change, to 2303a at place 7, is refused.
    QTest::newRow("return to one cycle")
        << 2 << QStringList{ "2301a", "2302a", none, none, "2001a", "2002a", "2303a" }
        << lines({ "02: Übung 7 auf einem Rad '2303' nach Übung auf zwei Rädern." }) << 2;
}

void TestSheetChecks::uebungenOrder()
{
    QFETCH(int, discipline);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QFETCH(int, separator);

    ACCompetitorData entry = sheetEntry(discipline, {}, codes);
    // An arbitrary value that no count would give, so any overwriting of the declared points shows
    // up at the end.
    entry.aufgestellt = 4711;
    ACCompetitorSheet sheet(fixture->db, entry, nullptr, competitionOn(competitionDay));
    // Leftovers from an earlier run: the check must replace the old text and may change only its
    // own bit, so the bit of check 00 has to survive.
    sheet.errorFlags = ACCompetitorSheet::AthletesFlag;
    sheet.errorText = QStringLiteral("old\n");

    QCOMPARE(sheet.testUebungen(), expected.isEmpty());
    QCOMPARE(sheet.errorText, expected);
    QCOMPARE(sheet.errorFlags,
             ACCompetitorSheet::AthletesFlag | (expected.isEmpty() ? 0 : int(ACCompetitorSheet::UebungenFlag)));
    // The order of exercises can be checked without rules, so the bit is set even though the sheet
    // got a null rules database.
    QCOMPARE(sheet.ruleFlags, int(ACCompetitorSheet::UebungenFlag));
    QCOMPARE(sheet.separatorRows, separator);
    // Without rules nothing is counted and the declared points stay.
    QCOMPARE(sheet.competitor.aufgestellt, 4711);
}

void TestSheetChecks::uebungenWithRules_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    // The expected points after the check. Codes that are not in the rules add nothing.
    QTest::addColumn<int>("given");

    // The date that the rules file carries. It decides how the points are counted, as the last row
    // shows.
    const QString newRules = QStringLiteral("15.03.2022");
    // The six codes in this list exist in the rules and add up to 2210 points. The run from 1007
    // on does not exist there.
    const QStringList known{ "1001a", "1002b", "1003c", "1004a", "1005a", "1006a" };
    QStringList unknownLines;
    // The 19 added codes fill places 7 to 25, and place p holds 1000 + p: place 7 has 1007a and
    // place 25 has 1025a. With the six known ones that makes 25, one more than the 24 allowed.
    for (int p = 7; p <= 25; ++p)
        unknownLines << QStringLiteral("02: Nr %1: Übung '%2a' nicht im Reglement").arg(p).arg(1000 + p);
    QTest::newRow("more than allowed")
        << newRules << 1 << 3 << (known + codeRun(1007, 19))
        << lines(QStringList{ "02: mehr als die erlaubten 24 Übungen definiert" } + unknownLines) << 2210;

    // Both messages about the counts come first, then one line for each unknown code. Unknown
    // codes still count towards the limits: all twelve are unknown, yet 12 is more than 11.
    QStringList oneCycleLines{ "02: mehr als die erlaubten 11 Übungen auf einem Rad",
                               "02: keine Übungen auf zwei Rädern" };
    for (int p = 1; p <= 12; ++p)
        oneCycleLines << QStringLiteral("02: Nr %1: Übung '%2a' nicht im Reglement").arg(p).arg(2300 + p);
    QTest::newRow("too many on one cycle, none on two")
        << newRules << 2 << 3 << codeRun(2301, 12) << lines(oneCycleLines) << 0;
    // Only two of the required five exercises are on one cycle. The 950 points come from 2001a and
    // 2105ca alone, as the two others are unknown.
    QTest::newRow("too few on one cycle")
        << newRules << 2 << 3 << QStringList{ "2001a", "2105ca", "2301a", "2302a" }
        << lines({ "02: weniger als die erforderlichen 5 Übungen auf einem Rad",
                   "02: Nr 3: Übung '2301a' nicht im Reglement", "02: Nr 4: Übung '2302a' nicht im Reglement" })
        << 950;
    QTest::newRow("unknown code") << newRules << 1 << 3 << QStringList{ "1001a", "1009a" }
                                  << lines({ "02: Nr 2: Übung '1009a' nicht im Reglement" }) << 350;
    // The missing limit appears as -1, and since even 0 exercises are more than -1, an empty entry
    // fails too.
    QTest::newRow("discipline not in the rules")
        << newRules << 3 << 3 << QStringList() << lines({ "02: mehr als die erlaubten -1 Übungen definiert" }) << 0;
    // 1001a gives 350 points, as the row for the unknown code shows, 1002b gives 400 and 1003c
    // gives 520, which makes 1270.
    QTest::newRow("known programme") << newRules << 1 << 3 << QStringList{ "1001a", "1002b", "1003c" } << QString()
                                     << 1270;
    // Under the newer date the same two exercises give 750 points. The older rules put base points
    // of 20000 on top.
    QTest::newRow("base points of old rules") << QStringLiteral("15.03.2006") << 1 << 3
                                              << QStringList{ "1001a", "1002b" } << QString() << 20750;
}

void TestSheetChecks::uebungenWithRules()
{
    QFETCH(QString, version);
    QFETCH(int, discipline);
    QFETCH(int, ageClass);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QFETCH(int, given);

    ReglementDB dated;
    QVERIFY(dated.open(createRulesFile(tempFilePath(QStringLiteral("dated.ldb")), version), true));
    ACCompetitorData entry = sheetEntry(discipline, {}, codes, ageClass);
    // The opposite of uebungenOrder(): with rules the declared points are always replaced in these
    // rows, even when the check fails and the count is 0.
    entry.aufgestellt = 4711;
    ACCompetitorSheet sheet(fixture->db, entry, &dated, competitionOn(competitionDay));

    QCOMPARE(sheet.testUebungen(), expected.isEmpty());
    QCOMPARE(sheet.errorText, expected);
    QCOMPARE(sheet.errorFlags, expected.isEmpty() ? 0 : int(ACCompetitorSheet::UebungenFlag));
    QCOMPARE(sheet.competitor.aufgestellt, given);
}

// ---------------------------------------------------------------------------
// Checks 03 to 05

void TestSheetChecks::listChecksWithoutRules_data()
{
    // The three checks share one behaviour without rules: they pass, but leave a note in the text.
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("expected");

    QTest::newRow("03") << 3 << int(ACCompetitorSheet::FolgeuebungenFlag)
                        << lines({ "03: Übergänge nicht getestet --- no Reglement-Database" });
    QTest::newRow("04") << 4 << int(ACCompetitorSheet::StanddrehungenFlag)
                        << lines({ "04: Standdrehungen nicht getestet --- no Reglement-Database" });
    QTest::newRow("05") << 5 << int(ACCompetitorSheet::EinzelnFlag)
                        << lines({ "05: Einzeln nicht getestet --- no Reglement-Database" });
}

void TestSheetChecks::listChecksWithoutRules()
{
    QFETCH(int, check);
    QFETCH(int, flag);
    QFETCH(QString, expected);

    // With rules, 1001a followed by 1003c fails check 03. Passing here shows that the check was
    // left out and not done.
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, {}, { "1001a", "1003c" }), nullptr,
                            competitionOn(competitionDay));
    // 0x3f sets the bits of all six checks. Each check must clear its own bit in both masks and
    // leave the others, so check 03 turns 0x3f into 0x37.
    sheet.errorFlags = 0x3f;
    sheet.ruleFlags = 0x3f;
    QVERIFY(runListCheck(sheet, check));
    QCOMPARE(sheet.errorText, expected);
    QCOMPARE(sheet.errorFlags, 0x3f & ~flag);
    QCOMPARE(sheet.ruleFlags, 0x3f & ~flag);
}

void TestSheetChecks::folgeuebungen_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    // Whether the check counts as done, which is seen in ruleFlags. It is false when the rules
    // hold nothing for the discipline.
    QTest::addColumn<bool>("tested");

    // 1001a needs a certain exercise after it and gets it with 1002b. The codes behind it raise no
    // message, not even the last one, which has nothing after it.
    QTest::newRow("allowed follow-up") << 1 << QStringList{ "1001a", "1002b", "1003b", "1009a" } << QString() << true;
    QTest::newRow("wrong follow-up") << 1 << QStringList{ "1001a", "1003c" }
                                     << lines({ "03: Übung 1 '1001a' --- keine/falsche Folgeübung" }) << true;
    // Only the very next place counts. 1002a would be a valid number to follow, but the empty
    // place 3 comes between.
    QTest::newRow("empty place after") << 1 << QStringList{ "1002b", "1001a", QString(), "1002a" }
                                       << lines({ "03: Übung 2 '1001a' --- keine/falsche Folgeübung" }) << true;
    // An exercise that needs a follow-up fails if it is the last one, here at a high place with
    // nothing but empty places before it.
    QTest::newRow("code at place 30") << 1 << atPlace(30, QStringLiteral("1001a"))
                                      << lines({ "03: Übung 30 '1001a' --- keine/falsche Folgeübung" }) << true;
    QTest::newRow("other letter, no rule") << 1 << QStringList{ "1003c", "1001a" }
                                           << lines({ "03: Übung 2 '1001a' --- keine/falsche Folgeübung" }) << true;
    QTest::newRow("only the first matching rule") << 1 << QStringList{ "1001a", "1005a" }
                                                  << lines({ "03: Übung 1 '1001a' --- keine/falsche Folgeübung" })
                                                  << true;
    // The two occurrences of 2001a are judged separately: the first is followed by 2003a and
    // passes, the one at place 3 has no follower.
    QTest::newRow("discipline 2") << 2 << QStringList{ "2001a", "2003a", "2001a" }
                                  << lines({ "03: Übung 3 '2001a' --- keine/falsche Folgeübung" }) << true;
    // Having no rules for a discipline is not an error: the check passes without text and its rule
    // bit stays off.
    QTest::newRow("no rules for the discipline") << 4 << QStringList{ "4001a" } << QString() << false;
}

void TestSheetChecks::folgeuebungen()
{
    QFETCH(int, discipline);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QFETCH(bool, tested);

    // A second rule for 1001a that would allow 1005 is never looked at.
    const QString path = createRulesFile(tempFilePath(QStringLiteral("twice.ldb")));
    QVERIFY(execOnFile(path, { "INSERT INTO Folgeuebungen VALUES ('1001a', 1005, '', '', '', '', '');" }));
    ReglementDB twice;
    QVERIFY(twice.open(path, true));

    ACCompetitorSheet sheet(fixture->db, sheetEntry(discipline, {}, codes), &twice, competitionOn(competitionDay));
    QCOMPARE(sheet.testFolgeuebungen(), expected.isEmpty());
    QCOMPARE(sheet.errorText, expected);
    QCOMPARE(sheet.errorFlags, expected.isEmpty() ? 0 : int(ACCompetitorSheet::FolgeuebungenFlag));
    QCOMPARE(sheet.ruleFlags, tested ? int(ACCompetitorSheet::FolgeuebungenFlag) : 0);
}

void TestSheetChecks::countedExercises_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("tested");

    // Discipline 1 allows 3 turns on the spot (1001, 1002) and 2 Einzel
    // exercises (1010a); discipline 2 sets no limit for turns.
    QTest::newRow("turns within limit") << 4 << 1 << QStringList{ "1001a", "1002b", "1001b", "1003c" } << QString()
                                        << true;
    QTest::newRow("too many turns") << 4 << 1 << QStringList{ "1001a", "1002b", "1001b", "1002a" }
                                    << lines({ "04: mehr als die erlaubten 3 Standdrehungen" }) << true;
    QTest::newRow("turns without limit") << 4 << 2 << QStringList{ "2001a", "2001b", "2001c", "2001d" } << QString()
                                         << false;
    // Unlike turns, Einzel exercises are compared with their letter. Only the two 1010a count,
    // which is just the limit of 2.
    QTest::newRow("Einzel by whole code") << 5 << 1 << QStringList{ "1010a", "1010b", "1010a", "1010c" } << QString()
                                          << true;
    QTest::newRow("too many Einzel") << 5 << 1 << QStringList{ "1010a", "1010a", "1002b", "1010a" }
                                     << lines({ "05: mehr als die erlaubten 2 Einzel Übungen" }) << true;
    QTest::newRow("Einzel of discipline 2") << 5 << 2 << QStringList{ "2010a", "2010a", "2010a" }
                                            << lines({ "05: mehr als die erlaubten 2 Einzel Übungen" }) << true;
}

void TestSheetChecks::countedExercises()
{
    QFETCH(int, check);
    QFETCH(int, discipline);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QFETCH(bool, tested);

    ACCompetitorSheet sheet(fixture->db, sheetEntry(discipline, {}, codes), rules, competitionOn(competitionDay));
    const int flag = check == 4 ? ACCompetitorSheet::StanddrehungenFlag : ACCompetitorSheet::EinzelnFlag;
    // The bit is set beforehand so that a check without a limit has to clear it. Starting from 0
    // would hide a check that leaves the mask alone.
    sheet.ruleFlags = flag;
    QCOMPARE(runListCheck(sheet, check), expected.isEmpty());
    QCOMPARE(sheet.errorText, expected);
    QCOMPARE(sheet.errorFlags, expected.isEmpty() ? 0 : flag);
    QCOMPARE(sheet.ruleFlags, tested ? flag : 0);
}

void TestSheetChecks::failingRulesQuery_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("table");

    QTest::newRow("03") << 3 << QStringLiteral("Folgeuebungen");
    QTest::newRow("04") << 4 << QStringLiteral("Standdrehungen");
    QTest::newRow("05") << 5 << QStringLiteral("einzeln");
}

void TestSheetChecks::failingRulesQuery()
{
    QFETCH(int, check);
    QFETCH(QString, table);

    const QString path = createRulesFile(tempFilePath(QStringLiteral("broken.ldb")));
    // The table is dropped before the file is opened. Opening still succeeds, so the failure
    // appears only when the check runs its query.
    QVERIFY(execOnFile(path, { QStringLiteral("DROP TABLE %1;").arg(table) }));
    ReglementDB broken;
    QVERIFY(broken.open(path, true));

    DebugLog log;
    ACCompetitorSheet sheet(fixture->db, sheetEntry(1, {}, { "1001a", "1002b" }), &broken,
                            competitionOn(competitionDay));
    QVERIFY(!runListCheck(sheet, check));
    // The number is padded to two digits, so check 3 gives the prefix "03".
    QCOMPARE(sheet.errorText, QStringLiteral("%1: Reglement-Database Fehler\n").arg(check, 2, 10, QLatin1Char('0')));
    const int flag = 1 << check;
    // A failing query is treated more strictly than a missing database: the check returns false
    // and its bit is set in both masks.
    QCOMPARE(sheet.errorFlags, flag);
    QCOMPARE(sheet.ruleFlags, flag);
}

// ---------------------------------------------------------------------------
// Checks 00 and 01

void TestSheetChecks::startCommunity_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("expected");

    QTest::newRow("allowed") << true << QString();
    QTest::newRow("not allowed") << false << lines({ "00: Startgemeinschaften sind nicht erlaubt" });
}

void TestSheetChecks::startCommunity()
{
    QFETCH(bool, allowed);
    QFETCH(QString, expected);

    // The setting is kept in the database, so JorvProps needs one before the setter is called.
    JorvProps::setDB(fixture->db);
    QVERIFY(JorvProps::setStartgemeinschaft(2, allowed));
    const int a = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    const int b = fixture->athlete(QStringLiteral("Berta"), QStringLiteral("Kurz"), 26, 2, fixture->clubB);
    ACCompetitorData entry = sheetEntry(2, { a, b }, {}, 7, 2);
    // The entry starts with the club of the first athlete, so the change to -1 is a real change
    // that has to be announced.
    entry.Verein = fixture->clubA;
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));
    QSignalSpy clubs(&sheet, &ACCompetitorSheet::clubChanged);
    QSignalSpy ageClasses(&sheet, &ACCompetitorSheet::ageClassChanged);

    QCOMPARE(sheet.testAthletesAndAge(), allowed);
    QCOMPARE(sheet.errorText, expected);
    QCOMPARE(sheet.errorFlags, allowed ? 0 : int(ACCompetitorSheet::AthletesFlag));
    QCOMPARE(sheet.ruleFlags, int(ACCompetitorSheet::AthletesFlag | ACCompetitorSheet::AgeClassFlag));
    // Athletes of two clubs leave the entry without a single club, and this is -1 whether or not
    // such a team is allowed. Only the message and the error bit depend on the setting.
    QCOMPARE(sheet.competitor.Verein, -1);
    QCOMPARE(spyIds(clubs), QList<int>{ -1 });
    // Ages 25 and 26 fit the age class 7 already in the entry, so no signal is due.
    QCOMPARE(ageClasses.count(), 0);

    // Run again: nothing changes any more, so nothing is announced.
    sheet.testAthletesAndAge();
    QCOMPARE(clubs.count(), 1);
}

void TestSheetChecks::ageClassCorrection()
{
    const int a = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    const int b = fixture->athlete(QStringLiteral("Berta"), QStringLiteral("Kurz"), 30, 2, fixture->clubA);
    // Age class 3 is wrong for athletes of 25 and 30. The check corrects it to 7 without a
    // message, so a caller learns of the correction only from the signal or the entry.
    ACCompetitorData entry = sheetEntry(2, { a, b }, {}, 3, 2);
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));
    QSignalSpy clubs(&sheet, &ACCompetitorSheet::clubChanged);
    QSignalSpy ageClasses(&sheet, &ACCompetitorSheet::ageClassChanged);

    QVERIFY(sheet.testAthletesAndAge());
    QCOMPARE(sheet.errorText, QString());
    QCOMPARE(sheet.competitor.getAgeClass(), 7);
    // The team keeps its own copy of the age class, which must move together with that of the
    // entry.
    QCOMPARE(sheet.team.ownTeam.ageClass, 7);
    QCOMPARE(spyIds(ageClasses), QList<int>{ 7 });
    QCOMPARE(sheet.competitor.Verein, fixture->clubA);
    QCOMPARE(spyIds(clubs), QList<int>{ fixture->clubA });
    QVERIFY(!sheet.mixedTeam);
    QCOMPARE(sheet.competitor.getGender(), 2);
}

void TestSheetChecks::noCommonAgeClass()
{
    const int a = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    // Ages 25 and 8 share no age class. The entry is then set to 0, and this is announced like any
    // other change.
    const int b = fixture->athlete(QStringLiteral("Berta"), QStringLiteral("Kurz"), 8, 2, fixture->clubA);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(2, { a, b }, {}, 7, 2), rules, competitionOn(competitionDay));
    QSignalSpy ageClasses(&sheet, &ACCompetitorSheet::ageClassChanged);

    QVERIFY(!sheet.testAthletesAndAge());
    QCOMPARE(sheet.errorText, lines({ "01: Keine gemeinsame Altersklasse" }));
    QCOMPARE(sheet.errorFlags, int(ACCompetitorSheet::AgeClassFlag));
    QCOMPARE(sheet.competitor.getAgeClass(), 0);
    QCOMPARE(spyIds(ageClasses), QList<int>{ 0 });
}

void TestSheetChecks::teamMessages()
{
    // A pair with one athlete who is missing from the database and one
    // without a plausible birth year.
    const int a = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 1, 2, fixture->clubA);
    // a + 100 is an ID that no athlete has, as the fixture is new. The missing second athlete does
    // not keep the first from being checked, so both messages appear.
    ACCompetitorSheet sheet(fixture->db, sheetEntry(2, { a, a + 100 }, {}, 7, 2), rules,
                            competitionOn(competitionDay));
    QVERIFY(!sheet.testAthletesAndAge());
    QCOMPARE(sheet.errorText, lines({ "00: Sportler Nummer 2 nicht in der Datenbank!",
                                      "01: Anna Berger   --- kein/falscher Jahrgang (Alter=1)" }));
    // The line about the birth year begins with 01, but the failure is held in the bit of check
    // 00. Code that reads the bits must not derive them from the prefixes.
    QCOMPARE(sheet.errorFlags, int(ACCompetitorSheet::AthletesFlag));
    QCOMPARE(sheet.competitor.getAgeClass(), 1);
}

void TestSheetChecks::athletesOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's
    QTest::addColumn<bool>("missing");   // the athlete's ID names nobody
    QTest::newRow("file free") << "" << false;
    QTest::newRow("another program holds the file") << "exclusive" << false;
    QTest::newRow("another program reads the file") << "read" << false;
    QTest::newRow("an athlete not in the file") << "" << true;
}

// The check of a sheet whose athletes the file would not give (another
// program holds it) says so, in the program's words, and fails; no athlete
// is missing for that. Once the file is free it passes. An athlete who is
// not in the file is named as missing.
void TestSheetChecks::athletesOfAHeldFile()
{
    QFETCH(QString, hold);
    QFETCH(bool, missing);
    // Must come before the other program takes the file, because it writes the athlete into it.
    ACCompetitorData entry = validSingle();
    if (missing)
        entry.team.regulars = {entry.team.regulars.first() + 100};
    // With an empty hold there is no other program and the result tests as null. The next line
    // makes sure that a wanted hold was really obtained, or the test would prove nothing.
    const auto other = otherProgram(fixture->db->fileName, hold);
    QVERIFY(!other || other->took());
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));
    const bool passed = sheet.testAthletesAndAge();
    if (missing) {
        QVERIFY(!passed);
        // Only the beginning is compared, so further messages may follow the one about the missing
        // athlete.
        QVERIFY2(sheet.errorText.startsWith(QStringLiteral("00: Sportler Nummer 1 nicht in der Datenbank!\n")),
                 qPrintable(sheet.errorText));
        return;
    }
    if (hold == QLatin1String("exclusive")) {
        QVERIFY(!passed);
        QVERIFY(sheet.errorFlags & ACCompetitorSheet::AthletesFlag);
        QCOMPARE(sheet.errorText, lines({"00: Die Sportler können nicht gelesen werden: " + JorvDB::heldText()}));
        // After the release the same sheet is checked again below, which shows that the failure
        // and its text do not stick to the sheet.
        other->release();
    }
    // In the "read" row the other program has not released the file at this point: a reader must
    // not keep the check from passing.
    QVERIFY2(sheet.testAthletesAndAge(), qPrintable(sheet.errorText));
    QCOMPARE(sheet.errorText, QString());
    QCOMPARE(sheet.competitor.getAgeClass(), 7);
}

void TestSheetChecks::genderCorrection_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<QList<int>>("genders");
    QTest::addColumn<int>("entryGender");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("mixed");

    QTest::newRow("mixed pair") << 2 << QList<int>{ 1, 2 } << 2 << 1 << true;
    // A pair of women entered with gender 1 keeps it, while the single woman below is changed from
    // 1 to 2. The entry of two men is changed from 2 to 1.
    QTest::newRow("women's pair may stay open") << 2 << QList<int>{ 2, 2 } << 1 << 1 << false;
    QTest::newRow("men's pair") << 2 << QList<int>{ 1, 1 } << 2 << 1 << false;
    QTest::newRow("single woman") << 1 << QList<int>{ 2 } << 1 << 2 << false;
}

void TestSheetChecks::genderCorrection()
{
    QFETCH(int, discipline);
    QFETCH(QList<int>, genders);
    QFETCH(int, entryGender);
    QFETCH(int, expected);
    QFETCH(bool, mixed);

    QList<int> ids;
    // The names get the number of IDs collected so far, Name0 and then Name1, so the athletes of a
    // pair differ.
    for (int gender : genders)
        ids << fixture->athlete(QStringLiteral("Kim"), QStringLiteral("Name%1").arg(ids.size()), 25, gender,
                                fixture->clubA);
    ACCompetitorSheet sheet(fixture->db, sheetEntry(discipline, ids, {}, 7, entryGender), rules,
                            competitionOn(competitionDay));
    QVERIFY(sheet.testAthletesAndAge());
    QCOMPARE(sheet.mixedTeam, mixed);
    QCOMPARE(sheet.competitor.getGender(), expected);
    QCOMPARE(sheet.team.ownTeam.gender, expected);
}

// ---------------------------------------------------------------------------
// All checks and saving

void TestSheetChecks::testAllManualScoring()
{
    const int a = fixture->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), 25, 2, fixture->clubA);
    // Discipline 2 needs a pair, so one athlete alone fails check 00. The codes break several
    // later rules at once: group 2001 stands at places 1 and 4, place 2 is empty, and nothing is
    // on one cycle.
    ACCompetitorData entry = sheetEntry(2, { a }, { "2001a", QString(), "2105ca", "2001a" }, 7, 2);
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));

    // With true only the athletes and the age are checked: none of the faults in the exercises
    // show up in the text.
    QVERIFY(!sheet.testAll(true));
    QCOMPARE(sheet.errorText, lines({ "00: Stammsportler sind fehlerhaft" }));
    QCOMPARE(sheet.errorFlags, int(ACCompetitorSheet::AthletesFlag));

    // The second run starts with an empty text, so the message about the athletes appears once and
    // not twice.
    QVERIFY(!sheet.testAll(false));
    QCOMPARE(sheet.errorText,
             lines({ "00: Stammsportler sind fehlerhaft", "02: Übungsgruppe '2001' mehrfach enthalten (1 + 4)",
                     "02: Übung 2 bis 2 nicht definiert",
                     "02: weniger als die erforderlichen 8 Übungen auf einem Rad",
                     "03: Übung 1 '2001a' --- keine/falsche Folgeübung",
                     "03: Übung 4 '2001a' --- keine/falsche Folgeübung" }));
    QCOMPARE(sheet.errorFlags, int(ACCompetitorSheet::AthletesFlag | ACCompetitorSheet::UebungenFlag
                                   | ACCompetitorSheet::FolgeuebungenFlag));
    // Discipline 2 of the fixture lists transitions and Einzel exercises but
    // no limit of turns on the spot.
    QCOMPARE(sheet.ruleFlags, 0x2f);
}

void TestSheetChecks::testAllWithoutRules()
{
    ACCompetitorSheet sheet(fixture->db, validSingle(), nullptr, competitionOn(competitionDay));
    // The failure comes from check 01 alone, because an age class can't be determined without
    // rules. The lines of 03 to 05 are only notes and set no error bit.
    QVERIFY(!sheet.testAll(false));
    QCOMPARE(sheet.errorText, lines({ "01: no Reglement-Database",
                                      "03: Übergänge nicht getestet --- no Reglement-Database",
                                      "04: Standdrehungen nicht getestet --- no Reglement-Database",
                                      "05: Einzeln nicht getestet --- no Reglement-Database" }));
    QCOMPARE(sheet.errorFlags, int(ACCompetitorSheet::AgeClassFlag));
    // Bits 0 to 2 are set: those checks count as done, and the three that depend on lists in the
    // rules do not.
    QCOMPARE(sheet.ruleFlags, 0x07);
}

void TestSheetChecks::testAndSaveFailingCheck()
{
    ACCompetitorData entry = validSingle();
    // Figures are counted from 0, messages from 1. Index 4 is place 5, so places 3 and 4 stay
    // empty and check 02 fails.
    entry.setFigure(4, QStringLiteral("1003c")); // a gap before it
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));
    int hookCalls = 0;
    connect(fixture->db, &MeldeListeDB::competitorHook, this, [&hookCalls](ACCompetitorData&, bool&) { ++hookCalls; });
    QVERIFY(!sheet.testAndSave());
    // A failed check ends the save before the hook is asked, so nothing is inserted and the ID
    // stays 0.
    QCOMPARE(hookCalls, 0);
    QCOMPARE(fixture->db->countStarters(), 0);
    QCOMPARE(sheet.competitor.ID, 0);
}

void TestSheetChecks::testAndSaveInsertsAndUpdates()
{
    ACCompetitorData entry = validSingle();
    entry.setAgeClass(3); // corrected by the check
    ACCompetitorSheet sheet(fixture->db, entry, rules, competitionOn(competitionDay));
    QSignalSpy changed(fixture->db, &MeldeListeDB::signalStarterChanged);
    QVERIFY(sheet.testAndSave());
    // The new ID is written back to the sheet. The second save below relies on it to update the
    // same starter instead of adding another.
    const int id = sheet.competitor.ID;
    QVERIFY(id > 0);
    QCOMPARE(spyIds(changed), QList<int>{ id });

    ACCompetitorData stored;
    QVERIFY(fixture->db->getACCompetitorById(stored, id));
    QCOMPARE(stored.getAgeClass(), 7);
    // 350 points for 1001a and 400 for 1002b: what is stored is the entry as the check left it,
    // with its points counted and its age class corrected.
    QCOMPARE(stored.aufgestellt, 750);
    QCOMPARE(stored.figure(1), QStringLiteral("1002b"));

    // Index 2 is the third place, directly after 1002b, so no gap arises. The 520 points of 1003c
    // raise the total from 750 to 1270.
    sheet.competitor.setFigure(2, QStringLiteral("1003c"));
    QVERIFY(sheet.testAndSave());
    QCOMPARE(sheet.competitor.ID, id);
    QCOMPARE(fixture->db->countStarters(), 1);
    QVERIFY(fixture->db->getACCompetitorById(stored, id));
    QCOMPARE(stored.aufgestellt, 1270);
}

void TestSheetChecks::testAndSaveRefusedByHook()
{
    ACCompetitorData entry = validSingle();
    const int id = fixture->db->insertStarter(entry);
    QVERIFY(id > 0);
    ACCompetitorData stored;
    QVERIFY(fixture->db->getACCompetitorById(stored, id));
    // The stored starter gets a wrong age class on purpose, so the check has something to correct
    // and a save that went through would show in the database.
    stored.setAgeClass(3);
    QVERIFY(fixture->db->updateACCompetitor(stored));

    ACCompetitorSheet sheet(fixture->db, id, rules, competitionOn(competitionDay));
    // Connected after the setup has written, so the hook meets only the save of the sheet. It runs
    // as a direct call in the same thread, so setting ok through the reference reaches the code
    // that asked.
    connect(fixture->db, &MeldeListeDB::competitorHook, this, [](ACCompetitorData&, bool& ok) { ok = false; });
    QVERIFY(!sheet.testAndSave());
    // The refusal does not undo the corrections in the sheet: it holds 7 while the database still
    // has 3. The sheet and the stored starter differ after a refused save.
    QCOMPARE(sheet.competitor.getAgeClass(), 7);

    ACCompetitorData after;
    QVERIFY(fixture->db->getACCompetitorById(after, id));
    QCOMPARE(after.getAgeClass(), 3);
    // The points were never counted before storing, so 0 shows that the 750 from the check were
    // not written either.
    QCOMPARE(after.aufgestellt, 0);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below.
// That include stands outside the namespace because the generated code names the namespace itself.
JORV_TEST_MAIN(TestSheetChecks)

} // namespace tst_sheetchecks
#include "tst_sheetchecks.moc"
