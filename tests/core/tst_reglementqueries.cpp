/*
 * Checks the queries ReglementDB runs for exercises: figure counts, turns on the spot, separate
 * exercises, restricted passages and the filtered exercise list. init writes a new rules file
 * before each run, and the tests may then change or drop its tables before or after opening it.
 * Several questions exist in two forms, a checked one returning parsed codes or numbers and a
 * plain one keeping the stored text, and the tests compare how both treat bad rows. Filters are
 * checked by the exact SQL they produce and by the rows they find.
 */
#include "core/reglementdb.h"
#include "rulesfixture.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

// Allows filters as a data column. Like other metatype declarations it must stand at global scope,
// ahead of the first use in addColumn and QFETCH.
Q_DECLARE_METATYPE(UebungFilter)

namespace tst_reglementqueries {

class TestReglementQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void figureCount_data();
    void figureCount();
    void figureCountWithoutFile();
    void turnsOnSpot();
    void separateList();
    void numberListsFail();
    void taktisch();
    void uebungenStatement_data();
    void uebungenStatement();
    void uebungenRows();
    void uebungenFilters_data();
    void uebungenFilters();
    void uebungenQuotedTexts_data();
    void uebungenQuotedTexts();
    void uebungenFail();
    void restrictedPassages();
    void restrictedPassagesBadRow();
    void uebergaenge();

private:
    // Path of the rules file made for the current run. Tests drop tables in it freely, because the
    // next run gets another file.
    QString rulesPath;
};

// Qt Test calls this before each test function and again for each data row. If the check fails,
// the test itself is not run, so the tests need not look at the path again.
void TestReglementQueries::init()
{
    rulesPath = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")));
    QVERIFY(!rulesPath.isEmpty());
}

// The "row" entries come from the Figures table of the fixture, the "new" and "old" ones from
// built-in numbers chosen by the version. Disciplines without a number give -1 with both bounds 0,
// and only discipline 2 has bounds here.
void TestReglementQueries::figureCount_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("minBike");
    QTest::addColumn<int>("maxBike");
    QTest::newRow("row 1 3") << "15.03.2022" << 1 << 3 << 24 << 0 << 0;
    QTest::newRow("row 2 3") << "15.03.2022" << 2 << 3 << 20 << 5 << 11;
    // The table has a row for this pair, but its count is -1, which stands for no entry of its
    // own. The built-in 30 is used, and under the old version further down the same pair gives 28.
    QTest::newRow("row -1 takes built-in") << "15.03.2022" << 1 << 6 << 30 << 0 << 0;
    QTest::newRow("new 1 5") << "15.03.2022" << 1 << 5 << 25 << 0 << 0;
    QTest::newRow("new 2 5") << "15.03.2022" << 2 << 5 << 20 << 4 << 12;
    QTest::newRow("new 2 6") << "15.03.2022" << 2 << 6 << 25 << 8 << 15;
    QTest::newRow("new 4 2") << "15.03.2022" << 4 << 2 << 25 << 0 << 0;
    QTest::newRow("new 7 7") << "15.03.2022" << 7 << 7 << 25 << 0 << 0;
    QTest::newRow("new 3") << "15.03.2022" << 3 << 3 << -1 << 0 << 0;
    QTest::newRow("new 0") << "15.03.2022" << 0 << 3 << -1 << 0 << 0;
    QTest::newRow("old 1 5") << "01.01.2007" << 1 << 5 << 22 << 0 << 0;
    QTest::newRow("old 1 6") << "01.01.2007" << 1 << 6 << 28 << 0 << 0;
    QTest::newRow("old 2 5") << "01.01.2007" << 2 << 5 << 18 << 9 << 11;
    QTest::newRow("old 2 6") << "01.01.2007" << 2 << 6 << 22 << 11 << 13;
    QTest::newRow("old 5 4") << "01.01.2007" << 5 << 4 << 22 << 0 << 0;
    QTest::newRow("old 6 6") << "01.01.2007" << 6 << 6 << 25 << 0 << 0;
    QTest::newRow("old 3") << "01.01.2007" << 3 << 6 << -1 << 0 << 0;
}

void TestReglementQueries::figureCount()
{
    QFETCH(QString, version);
    QFETCH(int, diszi);
    QFETCH(int, ak);
    QFETCH(int, count);
    QFETCH(int, minBike);
    QFETCH(int, maxBike);
    // The version differs from row to row, so this test needs a file of its own and does not use
    // the one from init.
    const QString path = createRulesFile(tempFilePath(QStringLiteral("Reglement.ldb")), version);
    ReglementDB rules;
    QVERIFY(rules.open(path, true));
    // -5 is not among the expected results, so the checks show that both bounds are written even
    // when the answer is 0 or there is no count at all. The call takes the maximum first, while
    // the data columns have the minimum first.
    int maxOnOneBike = -5;
    int minOnOneBike = -5;
    QCOMPARE(rules.getFigureCount(diszi, ak, &maxOnOneBike, &minOnOneBike), count);
    QCOMPARE(minOnOneBike, minBike);
    QCOMPARE(maxOnOneBike, maxBike);
    // Either bound may be left out.
    QCOMPARE(rules.getFigureCount(diszi, ak, nullptr, nullptr), count);
}

void TestReglementQueries::figureCountWithoutFile()
{
    ReglementDB rules;
    int maxOnOneBike = -5;
    int minOnOneBike = -5;
    // A database that was never opened answers as for old rules: the values equal those of the
    // "old 2 6" row above.
    QCOMPARE(rules.getFigureCount(2, 6, &maxOnOneBike, &minOnOneBike), 22);
    QCOMPARE(minOnOneBike, 11);
    QCOMPARE(maxOnOneBike, 13);

    // A table with fewer than three columns counts as no row.
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("DROP TABLE Figures;"),
                                   QStringLiteral("CREATE TABLE Figures (diszi CHAR(1), ak CHAR(1));"),
                                   QStringLiteral("INSERT INTO Figures VALUES ('1', '3');")}));
    QVERIFY(rules.open(rulesPath, true));
    // The two-column row for 1 and 3 is passed over. The file's version means new rules, so the
    // result is the built-in 25, and not the 24 that the original table gives.
    QCOMPARE(rules.getFigureCount(1, 3, nullptr, nullptr), 25);
}

void TestReglementQueries::turnsOnSpot()
{
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    // The 7 must be gone after the call, which shows that old contents are cleared.
    QList<int> numbers{7};
    QCOMPARE(rules.getTurnsOnSpotList(numbers, 1), 3);
    QCOMPARE(numbers, QList<int>({1001, 1002}));
    // Discipline 2 has an exercise in the table but no limit row, so the result is 0 while the
    // list is not empty. 0 is a valid answer here, and failure is -1.
    QCOMPARE(rules.getTurnsOnSpotList(numbers, 2), 0);
    QCOMPARE(numbers, QList<int>({2001}));

    PointerList<UebungNr_t> plain;
    QCOMPARE(rules.getStanddrehungen(plain, 1), 3);
    QVERIFY(plain.autoDelete);
    QCOMPARE(plain.size(), 2);
    // The plain form keeps the stored text with its letter, where the other form gives only the
    // number 1001.
    QCOMPARE(QByteArray(plain.at(0)->Nr), QByteArray("1001a"));
    QCOMPARE(QByteArray(plain.at(1)->Nr), QByteArray("1002b"));

    // The last limit row read wins.
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("INSERT INTO Standdrehungen VALUES ('125');")}));
    // The added row '125' counts for discipline 1 and changes its limit from 3 to 5. Both forms
    // have to agree on this.
    QCOMPARE(rules.getTurnsOnSpotList(numbers, 1), 5);
    QCOMPARE(rules.getStanddrehungen(plain, 1), 5);
}

void TestReglementQueries::separateList()
{
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QList<FigureCode> codes;
    QCOMPARE(rules.getSeparateList(codes, 1), 2);
    // 1234 has no letter: its place holds an empty code.
    QCOMPARE(codes.size(), 2);
    QCOMPARE(codes.at(0).text(), QStringLiteral("1010a"));
    // The empty code keeps positions in step with the plain list, where the same index still holds
    // the text 1234. Callers must check isSet before using an entry.
    QVERIFY(!codes.at(1).isSet());

    PointerList<UebungNr_t> plain;
    QCOMPARE(rules.getEinzeln(plain, 1), 2);
    QCOMPARE(plain.size(), 2);
    QCOMPARE(QByteArray(plain.at(1)->Nr), QByteArray("1234"));

    // A discipline without rows gives 0 and an empty list, and not the -1 of a failed read.
    QCOMPARE(rules.getSeparateList(codes, 4), 0);
    QVERIFY(codes.isEmpty());
}

// With the tables gone the four getters return -1, log their own name with the SQLite error, and
// leave no old entries in the list. Each expected message is announced before its call, and a
// missing one would fail the test.
void TestReglementQueries::numberListsFail()
{
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("DROP TABLE Standdrehungen;"), QStringLiteral("DROP TABLE einzeln;")}));
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QList<int> numbers{1};
    QTest::ignoreMessage(QtDebugMsg, "getTurnsOnSpotList failed: no such table: Standdrehungen");
    QCOMPARE(rules.getTurnsOnSpotList(numbers, 1), -1);
    QVERIFY(numbers.isEmpty());
    QList<FigureCode> codes{FigureCode(QStringLiteral("1001a"))};
    QTest::ignoreMessage(QtDebugMsg, "getSeparateList failed: no such table: einzeln");
    QCOMPARE(rules.getSeparateList(codes, 1), -1);
    QVERIFY(codes.isEmpty());
    PointerList<UebungNr_t> plain;
    QTest::ignoreMessage(QtDebugMsg, "getStanddrehungen failed: no such table: Standdrehungen");
    QCOMPARE(rules.getStanddrehungen(plain, 1), -1);
    QTest::ignoreMessage(QtDebugMsg, "getEinzeln failed: no such table: einzeln");
    QCOMPARE(rules.getEinzeln(plain, 1), -1);
    QVERIFY(plain.isEmpty());
}

void TestReglementQueries::taktisch()
{
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    TaktischEntry entry;
    QVERIFY(rules.getTaktisch(entry, FigureCode(QStringLiteral("1001a"))));
    QCOMPARE(entry.code.text(), QStringLiteral("1001a"));
    QCOMPARE(entry.anzahl, 1);
    QCOMPARE(entry.ziffern, QList<int>({80, 150, 220}));

    // The same entry object is used again on purpose. For 1009a the call succeeds with nothing to
    // report, and the count of 1 and the three values of the call before must be gone.
    QVERIFY(rules.getTaktisch(entry, FigureCode(QStringLiteral("1009a"))));
    QCOMPARE(entry.code.text(), QStringLiteral("1009a"));
    QCOMPARE(entry.anzahl, 0);
    QVERIFY(entry.ziffern.isEmpty());

    rules.close();
    // Only a failed read returns false. The entry is reset in that case too, so a caller that
    // ignores the result does not work with old values.
    QVERIFY(!rules.getTaktisch(entry, FigureCode(QStringLiteral("1001a"))));
    QCOMPARE(entry.anzahl, 0);
    QVERIFY(entry.ziffern.isEmpty());
}

// Builds a filter in one expression for the data tables. An empty text or a 0 leaves that part of
// the filter unused, except for the discipline, where 0 matters as long as there is no prefix.
static UebungFilter makeFilter(const QString& prefix, int discipline, const QString& text, double minPoints,
                               double maxPoints, double exactPoints)
{
    UebungFilter filter;
    filter.numberPrefix = prefix;
    filter.discipline = discipline;
    filter.textPart = text;
    filter.minPoints = minPoints;
    filter.maxPoints = maxPoints;
    filter.exactPoints = exactPoints;
    return filter;
}

// The conditions come in a fixed order: number, text, points. Points are written with two decimals
// and padded to five characters, so 3.5 becomes " 3.50" and leaves two blanks after the operator,
// while 12.5 becomes "12.50" and leaves one.
void TestReglementQueries::uebungenStatement_data()
{
    QTest::addColumn<bool>("withFilter");
    QTest::addColumn<UebungFilter>("filter");
    QTest::addColumn<QString>("statement");
    QTest::newRow("no filter") << false << UebungFilter() << "SELECT Nr, Text, Ziffer FROM uebungen ORDER BY Nr;";
    // An empty filter is not the same as no filter. It still asks for numbers starting with 0,
    // whereas a null filter reads the whole table.
    QTest::newRow("empty filter") << true << UebungFilter()
                                  << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '0%'  ORDER BY Nr;";
    QTest::newRow("discipline, text, minimum")
        << true << makeFilter(QString(), 1, QStringLiteral("Rad"), 3.5, 0, 0)
        << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '1%' AND Text LIKE '%Rad%' AND Ziffer >=  3.50  ORDER BY Nr;";
    // An exact value replaces the range: the minimum of 3.0 does not appear in the statement.
    QTest::newRow("exact wins") << true << makeFilter(QString(), 2, QString(), 3.0, 0, 4.0)
                                << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '2%' AND Ziffer =  4.00  ORDER BY Nr;";
    QTest::newRow("between") << true << makeFilter(QString(), 7, QString(), 1.25, 12.5, 0)
                             << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '7%' AND Ziffer BETWEEN  1.25 and 12.50  ORDER BY Nr;";
    QTest::newRow("maximum") << true << makeFilter(QString(), 4, QString(), 0, 2, 0)
                             << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '4%' AND Ziffer <=  2.00  ORDER BY Nr;";
    // A discipline out of range is written as 0 and not left out, so the query does not widen to
    // all exercises.
    QTest::newRow("discipline 9") << true << makeFilter(QString(), 9, QString(), 0, 0, 0)
                                  << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '0%'  ORDER BY Nr;";
    // A number prefix takes the place of the discipline. 100 is used although discipline 2 would
    // ask for numbers starting with 2.
    QTest::newRow("prefix before discipline") << true << makeFilter(QStringLiteral("100"), 2, QString(), 0, 0, 0)
                                              << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '100%'  ORDER BY Nr;";
    QTest::newRow("quotes") << true << makeFilter(QStringLiteral("1'"), 0, QStringLiteral("\"a'b"), 0, 0, 0)
                            << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '1''%' AND Text LIKE '%\"a''b%'  ORDER BY Nr;";
    // The ESCAPE part is added only where the typed text holds a wildcard or the escape character
    // itself, as the rows above show. Each such character gets a ! before it and the quote is
    // doubled, so 5%_!' becomes 5!%!_!!''.
    QTest::newRow("wildcards typed") << true << makeFilter(QStringLiteral("1_"), 0, QStringLiteral("5%_!'"), 0, 0, 0)
                                     << "SELECT Nr, Text, Ziffer FROM uebungen WHERE Nr LIKE '1!_%' ESCAPE '!' "
                                        "AND Text LIKE '%5!%!_!!''%' ESCAPE '!'  ORDER BY Nr;";
}

void TestReglementQueries::uebungenStatement()
{
    QFETCH(bool, withFilter);
    QFETCH(UebungFilter, filter);
    QFETCH(QString, statement);
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    SqlTrace trace(&rules);
    QList<Uebung> list;
    QVERIFY(rules.getUebungen(list, withFilter ? &filter : nullptr));
    // Comparing the whole list also makes sure that a call sends one statement and no more.
    QCOMPARE(trace.statements, QStringList{statement});
}

void TestReglementQueries::uebungenRows()
{
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QList<Uebung> list;
    // A leftover entry that has to disappear: the size of nine below would otherwise be ten.
    list.append(Uebung());
    // 1005a has no text. That is logged but is no error: the call succeeds and the row stays in
    // the list, with an empty text and its points.
    QTest::ignoreMessage(QtDebugMsg, "1005a no data");
    QVERIFY(rules.getUebungen(list, nullptr));
    QCOMPARE(list.size(), 9);
    QStringList codes;
    for (const Uebung& uebung : qAsConst(list))
        codes << uebung.code.text();
    // 1xyz is no code: its row stays, with an empty code.
    QCOMPARE(codes, QStringList({"1001a", "1002b", "1003c", "1004a", "1005a", "1006a", "", "2001a", "2105ca"}));
    QCOMPARE(list.at(0).text, QStringLiteral("Reitsitz Rad"));
    QCOMPARE(list.at(0).points, 3.5);
    QVERIFY(list.at(4).text.isEmpty());
    QCOMPARE(list.at(4).points, 1.0);
    // A decimal comma in the file is read like a point, so the value does not end at 5.
    QCOMPARE(list.at(5).points, 5.6); // stored as "5,6"
    QCOMPARE(list.at(6).text, QStringLiteral("Unbekannt"));
    QCOMPARE(list.at(8).points, 6.5);
}

void TestReglementQueries::uebungenFilters_data()
{
    QTest::addColumn<UebungFilter>("filter");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("discipline 2") << makeFilter(QString(), 2, QString(), 0, 0, 0) << QStringList({"2001a", "2105ca"});
    QTest::newRow("text Rad") << makeFilter(QString(), 1, QStringLiteral("Rad"), 0, 0, 0) << QStringList({"1001a"});
    QTest::newRow("prefix 100") << makeFilter(QStringLiteral("100"), 2, QString(), 0, 0, 0)
                                << QStringList({"1001a", "1002b", "1003c", "1004a", "1005a", "1006a"});
    QTest::newRow("exact 4") << makeFilter(QString(), 1, QString(), 3.0, 0, 4.0) << QStringList({"1002b"});
    // Both limits belong to the range: 1001a has 3.5 points, which is exactly the maximum asked
    // for.
    QTest::newRow("between") << makeFilter(QString(), 1, QString(), 2.8, 3.5, 0) << QStringList({"1001a", "1004a"});
    // Discipline 9 turns into a search for numbers starting with 0, and the fixture has none.
    QTest::newRow("discipline 9") << makeFilter(QString(), 9, QString(), 0, 0, 0) << QStringList();
}

void TestReglementQueries::uebungenFilters()
{
    QFETCH(UebungFilter, filter);
    QFETCH(QStringList, codes);
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QList<Uebung> list;
    QVERIFY(rules.getUebungen(list, &filter));
    QStringList found;
    for (const Uebung& uebung : qAsConst(list))
        found << uebung.code.text();
    QCOMPARE(found, codes);
}

// Typed text has to be looked up as it stands. Quotes must neither end the SQL string nor be lost,
// so the rows either find the one exercise that contains them or find nothing, and the call
// succeeds in both cases.
void TestReglementQueries::uebungenQuotedTexts_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("apostrophe in text") << QString() << "Lenker's" << QStringList({"1004a"});
    QTest::newRow("double quote in text") << QString() << "\"frei\"" << QStringList({"1003c"});
    QTest::newRow("apostrophe in prefix") << "1004'" << QString() << QStringList();
    QTest::newRow("double quote in prefix") << "10\"" << QString() << QStringList();
    QTest::newRow("statement in text") << QString() << "'; DROP TABLE uebungen; --" << QStringList();
    // Typed LIKE wildcards and the escape character match only themselves.
    QTest::newRow("percent") << QString() << "%" << QStringList({"1007a"});
    QTest::newRow("percent after digits") << QString() << "50%" << QStringList({"1007a"});
    QTest::newRow("underscore") << QString() << "_" << QStringList({"1008a"});
    QTest::newRow("underscore between letters") << QString() << "z_f" << QStringList({"1008a"});
    QTest::newRow("escape character") << QString() << "!" << QStringList({"1009a"});
    QTest::newRow("percent nowhere") << QString() << "x%" << QStringList();
    QTest::newRow("underscore in prefix") << "10_" << QString() << QStringList();
    // As a wildcard this prefix would match all numbers. Taken literally it matches none.
    QTest::newRow("percent in prefix") << "%" << QString() << QStringList();
}

void TestReglementQueries::uebungenQuotedTexts()
{
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    // "Sitz frei" and "50 Sitz x" would match if the typed characters acted
    // as wildcards.
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("INSERT INTO uebungen VALUES ('1007a', '50% Sitz', 2.0);"),
                                   QStringLiteral("INSERT INTO uebungen VALUES ('1008a', 'Sitz_frei', 2.0);"),
                                   QStringLiteral("INSERT INTO uebungen VALUES ('1009a', 'Halt!', 2.0);"),
                                   QStringLiteral("INSERT INTO uebungen VALUES ('1010a', 'Sitz frei', 2.0);"),
                                   QStringLiteral("INSERT INTO uebungen VALUES ('1011a', '50 Sitz x', 2.0);")}));
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    // All added numbers start with 1, so discipline 1 covers them in the rows that search by text.
    // Where a prefix is given, it is used instead.
    UebungFilter filter = makeFilter(prefix, 1, text, 0, 0, 0);
    QList<Uebung> list;
    QVERIFY(rules.getUebungen(list, &filter));
    QStringList found;
    for (const Uebung& uebung : qAsConst(list))
        found << uebung.code.text();
    QCOMPARE(found, codes);
    // The table is still there.
    QVERIFY(rules.getUebungen(list, nullptr));
    // The nine fixture rows plus the five inserted above make 14.
    QCOMPARE(list.size(), 14);
}

// A missing table is reported by the return value and a logged message, and the list is emptied.
// An empty list with a result of true means that nothing matched.
void TestReglementQueries::uebungenFail()
{
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("DROP TABLE uebungen;")}));
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QList<Uebung> list{Uebung()};
    QTest::ignoreMessage(QtDebugMsg, "getUebungen failed: no such table: uebungen");
    QVERIFY(!rules.getUebungen(list, nullptr));
    QVERIFY(list.isEmpty());
}

void TestReglementQueries::restrictedPassages()
{
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QList<RestrictedPassage> list;
    QVERIFY(rules.getRestrictedPassagesList(list, 1));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).code.text(), QStringLiteral("1001a"));
    // Empty follower columns read as 0.
    QCOMPARE(list.at(0).followers, QList<int>({1002, 0, 0, 0, 0, 0}));
    QCOMPARE(list.at(1).followers, QList<int>({1004, 1005, 1006, 1007, 1008, 1009}));
    // An exercise list without restrictions is a success with no entries, which differs from the
    // false of a failed read.
    QVERIFY(rules.getRestrictedPassagesList(list, 4));
    QVERIFY(list.isEmpty());
}

void TestReglementQueries::restrictedPassagesBadRow()
{
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("INSERT INTO Folgeuebungen VALUES ('2xyz', 2004, '', '', '', '', '');"),
                                   QStringLiteral("INSERT INTO Folgeuebungen VALUES ('2005a', 2006, '', '', '', '', '');")}));
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    QList<RestrictedPassage> list;
    QTest::ignoreMessage(QtWarningMsg, "getRestrictedPassagesList failed");
    // The row 2xyz cannot be turned into a code. It is left out and makes the result false, but
    // reading goes on: 2005a, stored after it, is still in the list. A false result therefore does
    // not mean an empty list.
    QVERIFY(!rules.getRestrictedPassagesList(list, 2));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).code.text(), QStringLiteral("2001a"));
    QCOMPARE(list.at(1).code.text(), QStringLiteral("2005a"));

    // The plain form keeps every row.
    PointerList<Folgeuebung_t> plain;
    // This form does not parse the number, so it succeeds on the same table and returns the bad
    // row with its follower.
    QVERIFY(rules.getUebergaenge(plain, 2));
    QCOMPARE(plain.size(), 3);
    QCOMPARE(QByteArray(plain.at(1)->Nr), QByteArray("2xyz"));
    // QCOMPARE needs the same type on both sides, hence the qint16 around the literal.
    QCOMPARE(plain.at(1)->follow[0], qint16(2004));

    rules.close();
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("DROP TABLE Folgeuebungen;")}));
    QVERIFY(rules.open(rulesPath, true));
    QTest::ignoreMessage(QtDebugMsg, "getRestrictedPassagesList failed: no such table: Folgeuebungen");
    QVERIFY(!rules.getRestrictedPassagesList(list, 2));
    QVERIFY(list.isEmpty());
    // The logged name is spelled with an umlaut, unlike the method, and the text has to match
    // exactly.
    QTest::ignoreMessage(QtDebugMsg, "getUebergänge failed: no such table: Folgeuebungen");
    QVERIFY(!rules.getUebergaenge(plain, 2));
    QVERIFY(plain.isEmpty());
}

// A table with more follower columns than expected must still be readable. The added seventh value
// is set on the second row, and the first six must come through unchanged.
void TestReglementQueries::uebergaenge()
{
    QVERIFY(execOnFile(rulesPath, {QStringLiteral("ALTER TABLE Folgeuebungen ADD COLUMN f7 INTEGER;"),
                                   QStringLiteral("UPDATE Folgeuebungen SET f7 = 1010 WHERE Nr = '1003b';")}));
    ReglementDB rules;
    QVERIFY(rules.open(rulesPath, true));
    PointerList<Folgeuebung_t> plain;
    QVERIFY(rules.getUebergaenge(plain, 1));
    QVERIFY(plain.autoDelete);
    QCOMPARE(plain.size(), 2);
    QCOMPARE(QByteArray(plain.at(0)->Nr), QByteArray("1001a"));
    const qint16 first[6] = {1002, 0, 0, 0, 0, 0};
    const qint16 second[6] = {1004, 1005, 1006, 1007, 1008, 1009}; // seventh column ignored
    // The followers are a plain array, so they are compared one by one, and the zeros of the first
    // row are checked as well.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(plain.at(0)->follow[i], first[i]);
        QCOMPARE(plain.at(1)->follow[i], second[i]);
    }
}

JORV_TEST_MAIN(TestReglementQueries)

} // namespace tst_reglementqueries
#include "tst_reglementqueries.moc"
