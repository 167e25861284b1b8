/*
 * Checks the answers ReglementDB gives about a rules file: whether the file is accepted, which
 * version applies, and which disciplines and age classes it holds. Most tests write a fresh
 * fixture file, change it with SQL through execOnFile where needed, open it in a ReglementDB and
 * compare the answers. The first tests pin down what happens when no usable file is open, since
 * the class then falls back on built-in answers. The last ones count SQL statements with SqlTrace
 * to show that a ReadScope answers repeated questions from memory, while calls outside it go to
 * the file.
 */
#include "core/reglementdb.h"
#include "rulesfixture.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <functional>

// Lets a test function travel through a QTest data column. The macro specializes a Qt template, so
// it has to stand outside the namespace below. The comma in the signature does not split the macro
// argument because it lies inside parentheses.
Q_DECLARE_METATYPE(std::function<QString(ReglementDB&, int)>)

namespace tst_reglementdb {

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data fills the table for the slot of the same name, which then runs once per row
// with a fresh set of local objects.
class TestReglementDB : public QObject
{
    Q_OBJECT
private slots:
    void foreignFileIsRefused();
    void writesAreRefused_data();
    void writesAreRefused();
    void missingFileIsNotCreated_data();
    void missingFileIsNotCreated();
    void version_data();
    void version();
    void closedDatabaseIsOldRules();
    void athletesPerDiszi_data();
    void athletesPerDiszi();
    void disziplinen();
    void disziplinenOddNumbers();
    void disziplinenEmptyTable();
    void disziplinenBuiltIn();
    void disziplinenReloadOnOpen();
    void disziAkList();
    void disziAkName_data();
    void disziAkName();
    void altersklassenStatement_data();
    void altersklassenStatement();
    void altersklassenMerge_data();
    void altersklassenMerge();
    void altersklassenAllDisciplines();
    void altersklassenList();
    void altersklassenListLongName();
    void altersklassenWithoutTable();
    void altersklassenReadScope();
    void exerciseQuestionsReadScope_data();
    void exerciseQuestionsReadScope();
};

// Writes a database marked with another magic value and expects the rules class to turn it down
// with one prompt. The inner block ends the writing JorvDB before the same path is opened as a
// rules file.
void TestReglementDB::foreignFileIsRefused()
{
    const QString path = tempFilePath(QStringLiteral("Address.ldb"));
    {
        JorvDB db;
        QVERIFY(db.open(path, false));
        QVERIFY(db.setMagic(ADDRESS_DB_MAGIC));
    }
    PromptRecorder prompts;
    ReglementDB rules;
    // The expectation has to be set before the call that logs the line. Qt Test also fails the
    // test if the message does not come, so this checks the reason for the refusal too.
    QTest::ignoreMessage(QtDebugMsg, "This is not a Reglement-DB\n");
    QVERIFY(!rules.open(path, true));
    QVERIFY(!rules.isOpen());
    QCOMPARE(prompts.prompts.size(), 1);

    // Nothing of that file is used: the built-in answers apply.
    QCOMPARE(rules.getDisziplinen().size(), 6);
    // 22 is the built-in number for old rules. The fixture's own row for 1 and 3 gives 24 and the
    // built-in number for new rules is 25, so the value tells the three sources apart.
    QCOMPARE(rules.getFigureCount(1, 3, nullptr, nullptr), 22);
    QCOMPARE(rules.basePoints(&rules), 200);
}

void TestReglementDB::writesAreRefused_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read-only") << true;
    QTest::newRow("read-write") << false;
}

// Opening with readOnly set to false still gives no right to change the rules: both data rows
// expect the same refusals and the same error text.
void TestReglementDB::writesAreRefused()
{
    QFETCH(bool, readOnly);
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!path.isEmpty());
    ReglementDB rules;
    QVERIFY(rules.open(path, readOnly));
    QVERIFY(!rules.exec("DELETE FROM uebungen;"));
    QCOMPARE(rules.lastError, JorvDB::errorText(2));
    QVERIFY(!rules.exec(QStringLiteral("CREATE TABLE extra (a INTEGER);")));
    QCOMPARE(rules.lastError, JorvDB::errorText(2));
    // Setting the version is a write as well. The value read back is still the one the fixture was
    // created with, and the nine exercises counted below show that the DELETE above removed
    // nothing.
    QVERIFY(!rules.setVersion("01.01.2030"));
    QCOMPARE(rules.version(), QStringLiteral("15.03.2022"));
    QList<Uebung> list;
    QVERIFY(rules.getUebungen(list, nullptr));
    QCOMPARE(list.size(), 9);
}

void TestReglementDB::missingFileIsNotCreated_data()
{
    QTest::addColumn<bool>("danglingLink");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("missing, read-only") << false << true;
    QTest::newRow("missing, read-write") << false << false;
    QTest::newRow("dangling link, read-only") << true << true;
    QTest::newRow("dangling link, read-write") << true << false;
}

// A failed open must leave the folder as it was. SQLite can create a missing file when it opens
// for writing, and through a dangling link it would create the link's target, so both places are
// checked in both open modes.
void TestReglementDB::missingFileIsNotCreated()
{
    QFETCH(bool, danglingLink);
    QFETCH(bool, readOnly);
    const QString folder = tempFilePath(QStringLiteral("DE"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Reglement.ldb");
    const QString target = folder + QStringLiteral("/gone.ldb");
    // The link is made at path and points to target, which does not exist. The rules path is then
    // present as a directory entry but cannot be opened.
    if (danglingLink)
        QVERIFY(QFile::link(target, path));

    PromptRecorder prompts;
    ReglementDB rules;
    QVERIFY(!rules.open(path, readOnly));
    QVERIFY(!rules.isOpen());
    QCOMPARE(prompts.prompts.size(), 1);
    QVERIFY(prompts.prompts.first().text.startsWith(path + QStringLiteral("<br>")));
    // QDir::System is needed for the link cases, because QDir lists a link with a missing target
    // under that flag and not as a plain file. Without a link the folder must be empty.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
             danglingLink ? QStringList{QStringLiteral("Reglement.ldb")} : QStringList());
    QVERIFY(!QFileInfo::exists(target));
}

// The last year in the text is the first year plus the validity minus one: 2022 with 3 years gives
// 2022 + 3 - 1 = 2024, and 2020 with 2 years gives 2021. The new rules start with 2008 in this
// table, and base points are 200 before that and 0 from then on.
void TestReglementDB::version_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newRules");
    QTest::addColumn<int>("validity");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("basePoints");
    QTest::newRow("2022") << "15.03.2022" << true << 3 << "15.03.2022 - 31.12.2024" << 0;
    QTest::newRow("2020") << "01.01.2020" << true << 2 << "01.01.2020 - 31.12.2021" << 0;
    QTest::newRow("2017") << "01.01.2017" << true << 3 << "01.01.2017 - 31.12.2019" << 0;
    QTest::newRow("2025") << "01.01.2025" << true << 1 << "01.01.2025 - 31.12.2025" << 0;
    QTest::newRow("2008") << "2008-01-01" << true << 1 << "2008-01-01 - 31.12.2008" << 0;
    QTest::newRow("2007") << "01.01.2007" << false << 1 << "01.01.2007 - 31.12.2007" << 200;
    // Four digits alone are not read as a year. The year stays 0, so with a validity of 1 the end
    // becomes 0 + 1 - 1 = 0 and the text ends in 31.12.0, just as for a version that is a word.
    QTest::newRow("bare year") << "2007" << false << 1 << "2007 - 31.12.0" << 200;
    QTest::newRow("word") << "Entwurf" << false << 1 << "Entwurf - 31.12.0" << 200;
}

void TestReglementDB::version()
{
    QFETCH(QString, version);
    QFETCH(bool, newRules);
    QFETCH(int, validity);
    QFETCH(QString, text);
    QFETCH(int, basePoints);
    // The version goes into the fixture file itself, so the answers below come from reading it
    // back and not from a value set on the object.
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")), version);
    QVERIFY(!path.isEmpty());
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    QCOMPARE(rules.isNewReglement(), newRules);
    QCOMPARE(rules.validityYears(), validity);
    QCOMPARE(rules.versionText(), text);
    QCOMPARE(ReglementDB::basePoints(&rules), basePoints);
}

// Without an open file the version is empty, which counts as old rules with a validity of one year
// and leaves the text before the dash blank. A closed database and a null pointer differ: the
// first gives 200 base points, the second 0.
void TestReglementDB::closedDatabaseIsOldRules()
{
    ReglementDB rules;
    QVERIFY(!rules.isNewReglement());
    QCOMPARE(rules.validityYears(), 1);
    QCOMPARE(rules.versionText(), QStringLiteral(" - 31.12.0"));
    QCOMPARE(ReglementDB::basePoints(&rules), 200);
    QCOMPARE(ReglementDB::basePoints(nullptr), 0);
}

void TestReglementDB::athletesPerDiszi_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("athletes");
    // Numbers outside the known disciplines, here -1, 0 and 8, give 1, and so does 3, which lies
    // between known ones. A caller therefore gets a usable team size for these numbers too and
    // cannot use the result to detect a bad discipline.
    const int table[][2] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 1}, {4, 4}, {5, 4}, {6, 6}, {7, 6}, {8, 1}};
    for (const auto& row : table)
        QTest::addRow("%d", row[0]) << row[0] << row[1];
}

void TestReglementDB::athletesPerDiszi()
{
    QFETCH(int, diszi);
    QFETCH(int, athletes);
    QCOMPARE(ReglementDB::athletesPerDiszi(diszi), athletes);
}

// Turns a list into "id:text" strings, so that one comparison covers the numbers, the names and
// their order, and a failure shows the entry that differs.
static QStringList texts(const QList<JorvDBString>& list)
{
    QStringList result;
    for (const JorvDBString& entry : list)
        result << QStringLiteral("%1:%2").arg(entry.id).arg(entry.text);
    return result;
}

void TestReglementDB::disziplinen()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    // The file's own order counts: 5 comes before 4 here, while the built-in list has 4 before 5.
    // Code that shows the disciplines must not assume ascending numbers.
    QCOMPARE(texts(rules.getDisziplinen()),
             QStringList({"1:1er Kunst", "2:2er Kunst", "5:4er Einrad", "4:4er Kunst"}));
    QCOMPARE(rules.disziName(5), QStringLiteral("4er Einrad"));
    // Discipline 6 is in the built-in list but not in this file. An empty name shows that the
    // table replaces the built-in list and is not filled up from it.
    QCOMPARE(rules.disziName(6), QString());
    QCOMPARE(rules.disziName(3), QString());
}

void TestReglementDB::disziplinenOddNumbers()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    // A row with a bad number is kept with its name and gets the number 0, so 9 and 'x' both end
    // as 0 and the numbers need not be unique. 3 is accepted, although the built-in list has no
    // such discipline.
    QVERIFY(execOnFile(path, {QStringLiteral("DELETE FROM Disziplinen;"),
                              QStringLiteral("INSERT INTO Disziplinen VALUES (3, 'Drei', 1);"),
                              QStringLiteral("INSERT INTO Disziplinen VALUES (9, 'Neun', 2);"),
                              QStringLiteral("INSERT INTO Disziplinen VALUES ('x', 'Wort', 3);")}));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    QCOMPARE(texts(rules.getDisziplinen()), QStringList({"3:Drei", "0:Neun", "0:Wort"}));
}

// An existing but empty table is a valid answer of no disciplines. The built-in list steps in only
// when the table is missing, as the next test shows.
void TestReglementDB::disziplinenEmptyTable()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(execOnFile(path, {QStringLiteral("DELETE FROM Disziplinen;")}));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    QVERIFY(rules.getDisziplinen().isEmpty());
    QCOMPARE(rules.disziName(1), QString());
}

void TestReglementDB::disziplinenBuiltIn()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(execOnFile(path, {QStringLiteral("DROP TABLE Disziplinen;")}));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    QCOMPARE(texts(rules.getDisziplinen()),
             QStringList({"1:1er Kunst", "2:2er Kunst", "4:4er Kunst", "5:4er Einrad", "6:6er Kunst", "7:6er Einrad"}));
}

// The name is asked once before the second open, so that anything remembered from the first file
// would show up as a wrong answer afterwards.
void TestReglementDB::disziplinenReloadOnOpen()
{
    const QString german = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    // The same file name is asked for twice, yet two separate files are needed: with a shared path
    // the UPDATE below would also change the one opened as german, and the first name check would
    // fail.
    const QString english = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(execOnFile(english, {QStringLiteral("UPDATE Disziplinen SET Name = 'Single artistic' WHERE Nr = 1;")}));
    ReglementDB rules;
    QVERIFY(rules.open(german, true));
    QCOMPARE(rules.disziName(1), QStringLiteral("1er Kunst"));
    QVERIFY(rules.open(english, true));
    QCOMPARE(rules.disziName(1), QStringLiteral("Single artistic"));
}

void TestReglementDB::disziAkList()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    QList<JorvDBString> list;
    // The leftover entry checks that the call replaces the contents of the list instead of adding
    // to them.
    list.append(JorvDBString(QStringLiteral("old"), 1));
    rules.getDisziAkList(list);
    // Per discipline in rules order, per age class the women's entry first.
    const QStringList expected = {
        "41:1er Kunst Schülerinnen U11", "33:1er Kunst Schüler U11",
        "46:1er Kunst Juniorinnen",      "38:1er Kunst Junioren",
        "47:1er Kunst Elite Frauen",     "39:1er Kunst Elite Männer",
        "65:2er Kunst Schülerinnen U11", "57:2er Kunst Schüler U11",
        "71:2er Kunst Elite Frauen",     "63:2er Kunst Elite Männer",
        "137:4er Einrad Schülerinnen U11", "129:4er Einrad Schüler U11",
        "139:4er Einrad B",              "131:4er Einrad A",
        "143:4er Einrad Elite Frauen",   "135:4er Einrad Elite Männer",
        "113:4er Kunst Schülerinnen U11", "105:4er Kunst Schüler U11",
        "115:4er Kunst B",               "107:4er Kunst A",
        "119:4er Kunst Elite Frauen",    "111:4er Kunst Elite Männer",
    };
    QCOMPARE(texts(list), expected);
}

void TestReglementDB::disziAkName_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QString>("name");
    QTest::newRow("1 w 6") << 1 << 2 << 6 << "1er Kunst Juniorinnen";
    QTest::newRow("1 m 6") << 1 << 1 << 6 << "1er Kunst Junioren";
    QTest::newRow("4 w 3") << 4 << 2 << 3 << "4er Kunst B";
    QTest::newRow("2 m 6 unknown age class") << 2 << 1 << 6 << "";
    QTest::newRow("6 missing discipline") << 6 << 1 << 7 << "";
    QTest::newRow("mixed gender") << 1 << 3 << 6 << "";
}

// Asks for the name by separate values and by the combined number, and both must agree. An unknown
// age class, a discipline missing from the file and a sex value of 3 all give an empty name and
// not a partial one.
void TestReglementDB::disziAkName()
{
    QFETCH(int, diszi);
    QFETCH(int, sex);
    QFETCH(int, ak);
    QFETCH(QString, name);
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    QCOMPARE(rules.disziAkName(diszi, sex, ak), name);
    QCOMPARE(rules.disziAkName(makeCombinedID(diszi, sex, ak)), name);
}

// The texts are compared character by character, double blanks included. Rows stored under
// discipline '0' belong to all disciplines, which is why a request for 4 also asks for '0'. A
// value of 0 leaves its condition out.
void TestReglementDB::altersklassenStatement_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QString>("statement");
    QTest::newRow("4 5") << 4 << 5
                         << "SELECT * FROM Altersklassen  WHERE ( diszi = '4' OR diszi = '0' )  AND  Ak = '5';";
    QTest::newRow("4 0") << 4 << 0 << "SELECT * FROM Altersklassen  WHERE ( diszi = '4' OR diszi = '0' ) ;";
    QTest::newRow("0 3") << 0 << 3 << "SELECT * FROM Altersklassen  WHERE  Ak = '3';";
    QTest::newRow("0 0") << 0 << 0 << "SELECT * FROM Altersklassen ;";
    // Out of range is not the same as 0: the conditions stay and compare with '0'. Discipline 9
    // thus reads only the shared rows and not the whole table.
    QTest::newRow("9 8") << 9 << 8
                         << "SELECT * FROM Altersklassen  WHERE ( diszi = '0' OR diszi = '0' )  AND  Ak = '0';";
}

void TestReglementDB::altersklassenStatement()
{
    QFETCH(int, diszi);
    QFETCH(int, ak);
    QFETCH(QString, statement);
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    {
        // Each block starts its own trace, so the list holds just the statement of that one call.
        // Both getters must send the same text.
        SqlTrace trace(&rules);
        QList<Altersklasse> list;
        rules.getAltersklassen(list, diszi, ak);
        QCOMPARE(trace.statements, QStringList{statement});
    }
    {
        SqlTrace trace(&rules);
        PointerList<Altersklasse_t> list;
        rules.getAltersklassenList(list, diszi, ak);
        QCOMPARE(trace.statements, QStringList{statement});
    }
}

// Age class 3 has two rows in disciplines 4 and 5, one with the main data and one with the
// allowance. The two disciplines store them in opposite order, and the merged result must not
// depend on it.
void TestReglementDB::altersklassenMerge_data()
{
    QTest::addColumn<int>("diszi");
    QTest::newRow("main row first") << 4;
    QTest::newRow("allowance row first") << 5;
}

void TestReglementDB::altersklassenMerge()
{
    QFETCH(int, diszi);
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));

    QList<Altersklasse> list;
    rules.getAltersklassen(list, diszi, 3);
    QCOMPARE(list.size(), 1);
    const Altersklasse& ageClass = list.first();
    QCOMPARE(ageClass.ak, 3);
    QCOMPARE(ageClass.minAge, 11);
    QCOMPARE(ageClass.maxAge, 12);
    QCOMPARE(ageClass.nameM, QStringLiteral("A"));
    QCOMPARE(ageClass.nameW, QStringLiteral("B"));
    // The allowance row is attached to the age class and does not widen it: one athlete of 13 is
    // allowed, while maxAge above stays 12.
    QCOMPARE(ageClass.allowances.size(), 1);
    QCOMPARE(ageClass.allowances.first().count, 1);
    QCOMPARE(ageClass.allowances.first().minAge, 13);
    QCOMPARE(ageClass.allowances.first().maxAge, 13);

    // The plain form keeps every row.
    PointerList<Altersklasse_t> rows;
    rules.getAltersklassenList(rows, diszi, 3);
    QCOMPARE(rows.size(), 2);
    // The list holds plain pointers and the test frees none of them, so the getter has to leave
    // the list marked as owner of its entries.
    QVERIFY(rows.autoDelete);
    // Gives the index of the allowance row, 1 for discipline 4 and 0 for discipline 5. With two
    // rows, 1 minus that index is the main row.
    const int allowanceRow = diszi == 4 ? 1 : 0;
    QCOMPARE(rows.at(allowanceRow)->allowance, 1);
    QCOMPARE(rows.at(1 - allowanceRow)->allowance, 0);
    QCOMPARE(QString::fromUtf8(rows.at(1 - allowanceRow)->nameM), QStringLiteral("A"));
    QCOMPARE(QString::fromUtf8(rows.at(1 - allowanceRow)->nameW), QStringLiteral("B"));
    QCOMPARE(rows.at(1 - allowanceRow)->minAge, 11);
    QCOMPARE(rows.at(1 - allowanceRow)->maxAge, 12);
}

void TestReglementDB::altersklassenAllDisciplines()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));

    // A row of discipline "0" comes with each discipline's own rows.
    QList<Altersklasse> list;
    rules.getAltersklassen(list, 1, 0);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).ak, 1);
    QCOMPARE(list.at(1).ak, 6);
    QCOMPARE(list.at(2).ak, 7);
    QCOMPARE(list.at(2).nameW, QStringLiteral("Elite Frauen"));

    // Without a discipline the rows of every discipline merge by age class.
    rules.getAltersklassen(list, 0, 0);
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(1).ak, 3);
    QCOMPARE(list.at(1).minAge, 11);
    QCOMPARE(list.at(1).nameM, QStringLiteral("A"));
    // One allowance comes from discipline 4 and one from discipline 5. Merging goes by age class
    // alone here, so what belongs to different disciplines ends up in one entry.
    QCOMPARE(list.at(1).allowances.size(), 2);

    // A first column that is no age class gives age class 0.
    QVERIFY(execOnFile(path, {QStringLiteral("INSERT INTO Altersklassen VALUES ('9', 1, 2, '', 0, 'X', 'Y', '1');"),
                              QStringLiteral("INSERT INTO Altersklassen VALUES ('z', 3, 4, '', 0, 'P', 'Q', '1');")}));
    rules.getAltersklassen(list, 1, 0);
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(3).ak, 0);
    QCOMPARE(list.at(3).nameM, QStringLiteral("P"));
}

void TestReglementDB::altersklassenList()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));

    PointerList<Altersklasse_t> list;
    rules.getAltersklassenList(list, 4, 0);
    // Four rows for three age classes: 1 and 7 have one each, and 3 has its main row and its
    // allowance row.
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.at(0)->ak, 1);
    QCOMPARE(QString::fromUtf8(list.at(0)->nameW), QStringLiteral("Schülerinnen U11"));

    // Without a discipline only the first row.
    rules.getAltersklassenList(list, 0, 3);
    // More than one row matches age class 3, since disciplines 4 and 5 have two each, but the
    // plain form stops after one when no discipline is given.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0)->ak, 3);
    QCOMPARE(list.at(0)->minAge, 11);
    QCOMPARE(list.at(0)->allowance, 0);
}

// The plain struct has room for 31 bytes of a name, so a name of 40 characters is cut there. The
// merged form holds a QString and keeps it whole. Code that compares names from both forms has to
// allow for this.
void TestReglementDB::altersklassenListLongName()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    const QString longName = QStringLiteral("0123456789012345678901234567890123456789");
    QVERIFY(execOnFile(path, {QStringLiteral("INSERT INTO Altersklassen VALUES ('2', 9, 10, '', 0, '%1', '%2Üx', '2');")
                                  .arg(longName, longName.left(30))}));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    PointerList<Altersklasse_t> list;
    rules.getAltersklassenList(list, 2, 2);
    QCOMPARE(list.size(), 1);
    QCOMPARE(QByteArray(list.at(0)->nameM), longName.left(31).toUtf8());
    // Never cut inside a character: the two bytes of Ü would end at byte 32.
    QCOMPARE(QByteArray(list.at(0)->nameW), longName.left(30).toUtf8());
    QList<Altersklasse> merged;
    rules.getAltersklassen(merged, 2, 2);
    QCOMPARE(merged.size(), 1);
    QCOMPARE(merged.first().nameM, longName);
}

// There are no built-in age classes to fall back on, unlike for the disciplines. Lists are
// emptied, old entries included, and the combined list has no entries either, although the
// disciplines are still in the file.
void TestReglementDB::altersklassenWithoutTable()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(execOnFile(path, {QStringLiteral("DROP TABLE Altersklassen;")}));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    QList<Altersklasse> list;
    list.append(Altersklasse());
    rules.getAltersklassen(list, 1, 0);
    QVERIFY(list.isEmpty());
    PointerList<Altersklasse_t> rows;
    rules.getAltersklassenList(rows, 1, 0);
    QVERIFY(rows.isEmpty());
    QList<JorvDBString> names;
    rules.getDisziAkList(names);
    QVERIFY(names.isEmpty());
}

void TestReglementDB::altersklassenReadScope()
{
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    const QString other = createRulesFile(tempFilePath(QStringLiteral("Other.ldb")));
    QVERIFY(execOnFile(other, {QStringLiteral("DELETE FROM Altersklassen WHERE Ak = '7';")}));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    // Reduces an answer to its age class numbers, so that the checks below can be written as short
    // lists.
    const auto classes = [&rules](int diszi, int ak) {
        QList<Altersklasse> list;
        rules.getAltersklassen(list, diszi, ak);
        QList<int> numbers;
        for (const Altersklasse& ageClass : qAsConst(list))
            numbers.append(ageClass.ak);
        return numbers;
    };
    {
        ReglementDB::ReadScope scope(&rules);
        {
            SqlTrace trace(&rules);
            QCOMPARE(classes(1, 0), (QList<int>{1, 6, 7}));
            QCOMPARE(classes(1, 0), (QList<int>{1, 6, 7}));
            QCOMPARE(trace.recordStatements().size(), 1);
            // Each discipline and age class answers its own rows, also
            // where their statements share a character.
            QCOMPARE(classes(0, 0), (QList<int>{1, 3, 6, 7}));
            // Discipline 8 is out of range and reads the shared rows only, while discipline 0
            // reads all rows. An answer remembered under the '0' of the statement would mix up the
            // two.
            QCOMPARE(classes(8, 0), (QList<int>{1, 7}));
            QCOMPARE(classes(1, 6), (QList<int>{6}));
            // One statement from the repeated question above plus one for each of the three new
            // combinations makes four.
            QCOMPARE(trace.recordStatements().size(), 4);
        }
        // Another file opened inside the scope is read anew.
        QVERIFY(rules.open(other, true));
        // The other file has lost age class 7, so a remembered answer would show as a 7 too many.
        // Going back to the first file afterwards must bring it back in the same way.
        QCOMPARE(classes(1, 0), (QList<int>{1, 6}));
        QVERIFY(rules.open(path, true));
        QCOMPARE(classes(1, 0), (QList<int>{1, 6, 7}));
    }
    // After the scope every call reads the file.
    SqlTrace trace(&rules);
    classes(1, 0);
    classes(1, 0);
    QCOMPARE(trace.recordStatements().size(), 2);
}

void TestReglementDB::exerciseQuestionsReadScope_data()
{
    using Question = std::function<QString(ReglementDB&, int)>;
    QTest::addColumn<Question>("question");   // of a discipline, its answer as text

    // Each function packs the return value and the filled list into one text, so that a wrong
    // limit or status shows up as well as a wrong list. The explicit Question(...) is needed
    // because the column takes that type, and a bare lambda has a type of its own.
    QTest::newRow("figure count") << Question([](ReglementDB& rules, int diszi) {
        int most = -1;
        int least = -1;
        const int count = rules.getFigureCount(diszi, 3, &most, &least);
        return QStringLiteral("%1 %2 %3").arg(count).arg(most).arg(least);
    });
    QTest::newRow("turns on the spot") << Question([](ReglementDB& rules, int diszi) {
        QList<int> list;
        const int allowed = rules.getTurnsOnSpotList(list, diszi);
        QStringList texts{QString::number(allowed)};
        for (int n : qAsConst(list))
            texts << QString::number(n);
        return texts.join(QLatin1Char(' '));
    });
    QTest::newRow("separate exercises") << Question([](ReglementDB& rules, int diszi) {
        QList<FigureCode> list;
        const int allowed = rules.getSeparateList(list, diszi);
        QStringList texts{QString::number(allowed)};
        for (const FigureCode& code : qAsConst(list))
            texts << code.text();
        return texts.join(QLatin1Char(' '));
    });
    QTest::newRow("restricted passages") << Question([](ReglementDB& rules, int diszi) {
        QList<RestrictedPassage> list;
        QStringList texts{rules.getRestrictedPassagesList(list, diszi) ? QStringLiteral("ok") : QStringLiteral("failed")};
        for (const RestrictedPassage& passage : qAsConst(list))
            texts << passage.code.text() + QString::number(passage.followers.size());
        return texts.join(QLatin1Char(' '));
    });
    QTest::newRow("exercises of a discipline") << Question([](ReglementDB& rules, int diszi) {
        UebungFilter filter;
        filter.discipline = diszi;
        QList<Uebung> list;
        QStringList texts{rules.getUebungen(list, &filter) ? QStringLiteral("ok") : QStringLiteral("failed")};
        for (const Uebung& uebung : qAsConst(list))
            texts << uebung.code.text() + QLatin1Char('=') + uebung.text + QString::number(uebung.points);
        return texts.join(QLatin1Char(' '));
    });
}

// Inside a read scope each discipline's answer is read once and given again
// from memory, the same as a read of the file gives it; outside every call
// reads.
void TestReglementDB::exerciseQuestionsReadScope()
{
    using Question = std::function<QString(ReglementDB&, int)>;
    QFETCH(Question, question);
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    const QString one = question(rules, 1);
    const QString two = question(rules, 2);
    // The two disciplines must have different answers, or the checks below could not tell when one
    // is given in place of the other.
    QVERIFY(one != two);
    {
        ReglementDB::ReadScope scope(&rules);
        SqlTrace trace(&rules);
        QCOMPARE(question(rules, 1), one);
        QCOMPARE(question(rules, 1), one);
        QCOMPARE(question(rules, 2), two);
        QCOMPARE(question(rules, 1), one);
        // Four questions cost two statements, one per discipline. The last question returns to
        // discipline 1 after discipline 2, which shows that a new answer does not push out the
        // earlier one.
        QCOMPARE(trace.recordStatements().size(), 2);
    }
    SqlTrace trace(&rules);
    QCOMPARE(question(rules, 1), one);
    QCOMPARE(question(rules, 1), one);
    QCOMPARE(trace.recordStatements().size(), 2);
}

// The class is declared in a .cpp file, so the generated meta-object code is included at the end.
// That include stands after the namespace is closed, because the generated code names the class
// with its namespace.
JORV_TEST_MAIN(TestReglementDB)

} // namespace tst_reglementdb
#include "tst_reglementdb.moc"
