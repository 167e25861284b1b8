// The special documents: the options, the UCI results workbooks filled from
// a template, their refusals, and the UCI points per place and class names.
#include "core/jorvprops.h"
#include "core/programfolder.h"
#include "documents/xlsxpackage.h"
#include "documents/xlsxworksheet.h"
#include "documents/xlsxwriter.h"
#include "records/ucirankingname.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"
#include "ucibed.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_ucidoccreator {

namespace {

// The order is shared by the tests: the same index picks the expected rows, the expected URL and
// the expected cells of the first sheet. Each name is also the suffix of the workbook's file name,
// as in "out.v1/Ergebnis_Single_Men.xlsx".
const QStringList uciSheets = {"Single_Men", "Single_Women", "Pair_Open", "Pair_Women", "Act-4_Open"};

// Gives an empty array when the file cannot be opened, so a caller cannot tell a missing file from
// an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture template where the office looks for it: in the working folder.
bool installTemplate()
{
    // The copy goes to the working folder itself, not to the program folder that init() sets, and
    // cleanup() removes it again. The result is returned so that a test can stop at once when the
    // template could not be written.
    return writeTestFile(QDir::current().absoluteFilePath(uciTemplatePath),
                         fileBytes(testDataPath(QStringLiteral("uci/uci_template.xlsx"))));
}

// Rows 2.. of the results sheet, columns A to M, as read back; up to and
// including the first row whose A and C are empty.
QList<QVariantList> resultRows(XlsxPackage& book)
{
    QList<QVariantList> rows;
    XlsxWorksheet* sheet = book.worksheet(1);
    // Without a results sheet the list stays empty. Each expected list holds at least emptyLine(),
    // so a lost sheet fails the comparison instead of passing as an empty result.
    if (!sheet)
        return rows;
    // Rows and columns count from 0, so row 1 is the second row of the sheet, below the head. The
    // bound of 50 ends the loop even if no empty row ever comes.
    for (int row = 1; row < 50; ++row) {
        QVariantList values;
        for (int column = 0; column <= 12; ++column)
            values << sheet->read(row, column);
        // The row is appended before the check for the end, so the closing empty row belongs to
        // the result. That is why expected lists end with emptyLine(): one athlete too many would
        // take its place and show up as a difference.
        rows << values;
        if (!values.at(0).isValid() && !values.at(2).isValid())
            break;
    }
    return rows;
}

// Builds an expected row for columns A to M: place in A, UCI number in C, last and first name in D
// and E, nation in F, gender in H, result in K, running number in M. B, G, I, J and L must come
// back without a value. Place and number are made double, so that they have the same type as the
// result.
QVariantList line(int place, const QString& uci, const QString& last, const QString& first, const QString& nation,
                  const QString& gender, double result, int number)
{
    return {double(place), QVariant(), uci, last,     first,         nation, QVariant(),
            gender,        QVariant(), QVariant(), result, QVariant(), double(number)};
}

// Has the same 13 columns as line(), each an invalid QVariant, because the rows are compared as
// whole lists.
QVariantList emptyLine()
{
    QVariantList values;
    for (int column = 0; column <= 12; ++column)
        values << QVariant();
    return values;
}

} // namespace

// Tests UciCreator against a competition built afresh for each run. Qt Test calls init() and
// cleanup() around every data row, so a row may change the ranking class, the current competition
// or the template without the next row seeing it.
class TestUciDocCreator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void optionsChooseOutputsAndTitles();
    void workbooksPerDiscipline_data();
    void workbooksPerDiscipline();
    void unjudgedCompetitionGivesHeaderOnly();
    void templateBesideTheProgramFirst();
    void refusals_data();
    void refusals();
    void pointsForPlace_data();
    void pointsForPlace();
    void rankingNames();

private:
    std::unique_ptr<UciBed> bed;
};

void TestUciDocCreator::init()
{
    // A new bed per run keeps athletes, entries and judgements of one test out of the rankings of
    // the next.
    bed = std::make_unique<UciBed>();
    QVERIFY(bed->open(QStringLiteral("uci")));
    // This folder holds a template only while templateBesideTheProgramFirst() runs. In the other
    // tests the search therefore ends at the copy in the working folder, or finds none.
    setProgramFolder(testWorkDir() + QStringLiteral("/program"));
    // Class 1 has a points table, so workbooks can be created by default; refusals() replaces it
    // to provoke a refusal.
    setUciRanking(1);
}

void TestUciDocCreator::cleanup()
{
    bed.reset();
    setProgramFolder(QString());
    // Takes away the installed template with its folder. Otherwise a test that expects no
    // template, or a different one, could find the copy of an earlier run.
    QDir(QDir::current().absoluteFilePath(QStringLiteral("UCI"))).removeRecursively();
}

void TestUciDocCreator::optionsChooseOutputsAndTitles()
{
    UciCreator creator(&bed->office.db, &bed->reglement, bed->office.competition);
    QCOMPARE(creator.title(), QStringLiteral("Spezialitäten"));
    // These values hold only until the options widget is built: then option 1 is checked and the
    // outputs narrow from 31 to 8. The checks must therefore stay ahead of optionsWidget().
    QCOMPARE(creator.supportedOutputs(), 31);
    QCOMPARE(creator.documentTitle(), QString());
    QWidget parent;
    QWidget* widget = creator.optionsWidget(&parent);
    // A second call must hand back the same widget. The tests reach the buttons through repeated
    // calls and rely on the choice made earlier still being there.
    QCOMPARE(creator.optionsWidget(&parent), widget);
    auto* group = widget->findChild<QButtonGroup*>();
    QVERIFY(group);
    QCOMPARE(group->buttons().size(), 5);
    QCOMPARE(group->checkedId(), 1);
    // The position in this list matters: the tests of the weighted rankings set "Nation" through
    // index 0 and "Abzug" through index 1.
    const QList<QCheckBox*> boxes = widget->findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0)->text(), QStringLiteral("Nation"));
    QCOMPARE(boxes.at(1)->text(), QStringLiteral("Abzug"));
    QCOMPARE(creator.supportedOutputs(), 8);

    QSignalSpy changed(&creator, &DocCreator::supportedOutputChanged);
    const QStringList titles = {"UCI ranking", "ETC Wertung", "Ergebnisse mit Faktoren", "Ergebnisse World Cup",
                                "Ergebnisse EEC"};
    const QList<int> orientations = {1, 0, 1, 1, 1};
    // Option 1 is checked at the start, so it comes last; each click then really changes the
    // choice. The spy is cleared in every round, so one click has to give exactly one signal.
    for (int id : {2, 3, 4, 5, 1}) {
        group->button(id)->click();
        QCOMPARE(changed.count(), 1);
        changed.clear();
        QCOMPARE(creator.supportedOutputs(), id == 1 ? 8 : 31);
        QCOMPARE(creator.documentTitle(), titles.at(id - 1));
    }
    // The choice is read again at every create.
    setCurrentWettkampf(bed->office.competition);
    // The sequence expects the orientations 0, 1, 1, 0. Coming back to option 2 at the end shows
    // that the orientation is also set back and does not stick after a document that needed 1.
    for (int id : {2, 4, 3, 2}) {
        group->button(id)->click();
        creator.create();
        QCOMPARE(creator.pageOrientation(), orientations.at(id - 1));
        QVERIFY(!creator.text().isEmpty());
    }
}

void TestUciDocCreator::workbooksPerDiscipline_data()
{
    QTest::addColumn<QString>("exportName");  // in the working folder
    QTest::addColumn<QString>("base");

    // The base is the export name without its last suffix, looked for in the file name only. In
    // "out.v1/Ergebnis" the dot belongs to the folder and nothing is cut; "Ergebnis.2024.xlsx"
    // loses only ".xlsx" and keeps ".2024".
    QTest::newRow("with suffix") << "out.v1/Ergebnis.xlsx" << "out.v1/Ergebnis";
    QTest::newRow("without dot") << "out.v1/Ergebnis" << "out.v1/Ergebnis";
    QTest::newRow("two dots") << "out/Ergebnis.2024.xlsx" << "out/Ergebnis.2024";
}

void TestUciDocCreator::workbooksPerDiscipline()
{
    QFETCH(QString, exportName);
    QFETCH(QString, base);

    QVERIFY(installTemplate());
    // Kept to compare after create(): the workbooks are filled from the template, which must
    // itself stay unchanged byte for byte.
    const QByteArray templateBytes = fileBytes(uciTemplatePath);
    const int club = bed->office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    // Single men: the junior would win but may not start as elite.
    const int anton = bed->person("Anton", "Alt", club, 1, 1990, "10011111111", "AUT");
    // The first name looks like a formula on purpose; the end of the test checks how it was stored
    // in the sheet.
    const int bert = bed->person("=1+1", "Berg", club, 1, 1995, "10022222222", "GER");
    const int carl = bed->person("Carl", "Jung", club, 1, 2007, "10033333333", "GER");
    bed->finalEntry("Alt", club, 1, 1, 7, {anton}, 9000);
    bed->finalEntry("Berg", club, 1, 1, 7, {bert}, 9550);
    // With 99.00 points this would be place 1, but the entry is in age class 6, not 7. The
    // expected list for single men starts with Berg's 95.50.
    bed->finalEntry("Jung", club, 1, 1, 6, {carl}, 9900);
    // Single women: one final, one not judged.
    const int dora = bed->person("Dora", "Dorn", club, 2, 1996, "10044444444", "SUI");
    const int eva = bed->person("Eva", "Ernst", club, 2, 1997, "10055555555", "GER");
    bed->finalEntry("Dorn", club, 1, 2, 7, {dora}, 8000);
    // The entry is started but gets no final judgement, so its 85.00 points must not appear,
    // although they are more than Dorn's 80.00.
    bed->office.start(bed->entry("Ernst", club, 1, 2, 7, {eva}, 8500), 150);
    // An open pair: both athletes share place and result.
    const int fritz = bed->person("Fritz", "Fink", club, 1, 1993, "10066666666", "GER");
    const int gina = bed->person("Gina", "Gans", club, 2, 1992, "10077777777", "GER");
    // One entry gives two rows: both carry place 1 and 120.25, while the running number in the
    // last column goes on from 1 to 2.
    bed->finalEntry("Fink/Gans", club, 2, 1, 7, {fritz, gina}, 12025);
    // Act-4: the women's list after the men's, one place counter for both.
    QList<int> women;
    QList<int> men;
    for (int i = 0; i < 4; ++i) {
        women << bed->person(QStringLiteral("W%1").arg(i), "Vier", club, 2, 1995, QStringLiteral("2000000000%1").arg(i));
        men << bed->person(QStringLiteral("M%1").arg(i), "Quad", club, 1, 1995, QStringLiteral("3000000000%1").arg(i));
    }
    // The women are entered first and have twice the men's result, yet they are expected on place
    // 2, behind the men on place 1. Neither the order of entry nor the points can produce that by
    // accident.
    bed->finalEntry("Vier", club, 4, 2, 7, women, 20000);
    bed->finalEntry("Quad", club, 4, 1, 7, men, 10000);

    UciCreator creator(&bed->office.db, &bed->reglement, bed->office.competition);
    // The data rows share folders, which is no problem: mkpath() also succeeds when the folder
    // exists already.
    QVERIFY(QDir().mkpath(QFileInfo(exportName).path()));
    creator.setExportName(exportName);
    // Must exist before create(), so that the URLs opened there are recorded.
    DesktopRecorder opener;
    creator.create();
    QVERIFY(creator.text().contains("Es wurde je eine Excel Datei pro Disziplin erzeugt"));
    QVERIFY(creator.text().contains("Result type"));

    // All five workbooks are expected, in the order of uciSheets, even the one for Pair_Women that
    // has no entry.
    QList<QUrl> expected;
    for (const QString& sheet : uciSheets)
        expected << QUrl::fromLocalFile(QDir::current().absoluteFilePath(base + "_" + sheet + ".xlsx"));
    QCOMPARE(opener.urls, expected);
    QCOMPARE(fileBytes(uciTemplatePath), templateBytes);

    // Ordered like uciSheets. Entries are given in hundredths and the cells hold points, so 9550
    // is read back as 95.5. The fourth list stands for Pair_Women and has only the closing empty
    // row.
    const QList<QList<QVariantList>> lines = {
        {line(1, "10022222222", "Berg", "=1+1", "GER", "M", 95.5, 1),
         line(2, "10011111111", "Alt", "Anton", "AUT", "M", 90.0, 2), emptyLine()},
        {line(1, "10044444444", "Dorn", "Dora", "SUI", "W", 80.0, 1), emptyLine()},
        {line(1, "10066666666", "Fink", "Fritz", "GER", "M", 120.25, 1),
         line(1, "10077777777", "Gans", "Gina", "GER", "W", 120.25, 2), emptyLine()},
        {emptyLine()},
        {line(1, "30000000000", "Quad", "M0", "GER", "M", 100.0, 1),
         line(1, "30000000001", "Quad", "M1", "GER", "M", 100.0, 2),
         line(1, "30000000002", "Quad", "M2", "GER", "M", 100.0, 3),
         line(1, "30000000003", "Quad", "M3", "GER", "M", 100.0, 4),
         line(2, "20000000000", "Vier", "W0", "GER", "W", 200.0, 5),
         line(2, "20000000001", "Vier", "W1", "GER", "W", 200.0, 6),
         line(2, "20000000002", "Vier", "W2", "GER", "W", 200.0, 7),
         line(2, "20000000003", "Vier", "W3", "GER", "W", 200.0, 8), emptyLine()},
    };
    for (int i = 0; i < uciSheets.size(); ++i) {
        XlsxPackage book;
        QVERIFY2(book.open(base + "_" + uciSheets.at(i) + ".xlsx"), qPrintable(uciSheets.at(i)));
        QCOMPARE(book.sheetNames(), QStringList({"General", "Results"}));
        QCOMPARE(resultRows(book), lines.at(i));
        XlsxWorksheet* results = book.worksheet(1);
        // The head in row 0 must survive the filling, which starts one row below it.
        QCOMPARE(results->read(0, 3), QVariant("Last name"));
        XlsxWorksheet* general = book.worksheet(0);
        // Cell B7 depends on the discipline: "A" for the two single sheets at index 0 and 1, "T"
        // for the pairs and Act-4. B8 is the same in all five.
        QCOMPARE(general->read(6, 1), QVariant(i < 2 ? "A" : "T"));
        QCOMPARE(general->read(7, 1), QVariant("POINTS"));
        // The calculation chain lists the formula cells of a workbook. One that still names cells
        // without a formula can make Excel report the file as damaged, so the part must be gone.
        QVERIFY(!book.hasPart("xl/calcChain.xml"));
    }
    // A name beginning with "=" stays a text.
    XlsxPackage menBook;
    QVERIFY(menBook.open(base + "_Single_Men.xlsx"));
    // In the sheet's XML t="s" marks a cell that refers to the shared strings, and <f> holds a
    // formula. The name has to be stored the first way, or Excel would show 2 instead of it.
    QVERIFY(menBook.partData(menBook.sheetPartName(1)).contains("t=\"s\""));
    QVERIFY(!menBook.partData(menBook.sheetPartName(1)).contains("<f>"));
}

void TestUciDocCreator::unjudgedCompetitionGivesHeaderOnly()
{
    QVERIFY(installTemplate());
    const int club = bed->office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    const int anton = bed->person("Anton", "Alt", club, 1, 1990, "10011111111");
    // Started but not judged: the competition has an entry and still no result to list.
    bed->office.start(bed->entry("Alt", club, 1, 1, 7, {anton}, 9000), 101);

    UciCreator creator(&bed->office.db, &bed->reglement, bed->office.competition);
    creator.setExportName(QStringLiteral("leer.xlsx"));
    DesktopRecorder opener;
    creator.create();
    QCOMPARE(opener.urls.size(), 5);
    for (const QString& sheet : uciSheets) {
        XlsxPackage book;
        QVERIFY(book.open("leer_" + sheet + ".xlsx"));
        // The first row below the head is already empty, so resultRows() stops there and returns
        // just that one.
        QCOMPARE(resultRows(book), QList<QVariantList>({emptyLine()}));
        QCOMPARE(book.worksheet(1)->read(0, 0), QVariant("Rank"));
    }
}

void TestUciDocCreator::templateBesideTheProgramFirst()
{
    // The working folder's copy has one sheet only; the program's is used.
    QVERIFY(QDir().mkpath(QStringLiteral("UCI")));
    // A template with one sheet is refused, as refusals() shows. If this copy were chosen, no
    // workbook would be opened, so the five URLs below prove that the program folder's copy was
    // taken.
    XlsxWriter blank(uciTemplatePath, false);
    QVERIFY(blank.addSheet("General"));
    QVERIFY(blank.close());
    const QString program = testWorkDir() + QStringLiteral("/program");
    QVERIFY(writeTestFile(program + "/" + uciTemplatePath, fileBytes(testDataPath("uci/uci_template.xlsx"))));

    UciCreator creator(&bed->office.db, &bed->reglement, bed->office.competition);
    creator.setExportName(QStringLiteral("neben.xlsx"));
    DesktopRecorder opener;
    creator.create();
    QCOMPARE(opener.urls.size(), 5);
    XlsxPackage book;
    QVERIFY(book.open("neben_Single_Men.xlsx"));
    QCOMPARE(book.sheetNames(), QStringList({"General", "Results"}));
    // init() sets the same program folder for the later tests. A template left here would be
    // preferred to theirs, and "template missing" would no longer be refused.
    QDir(program).removeRecursively();
}

void TestUciDocCreator::refusals_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("heading");

    const QString noCompetition = "Es ist noch kein Wettkampf definiert.";
    const QString noRanking = "Der Wettkampf ist nicht als UCI-Ranking definiert.";
    const QString noTemplate = "Die Vorlage 'UCI/UCI_Event_Results_BLANKO.xlsx' konnte nicht gelesen werden.";
    QTest::newRow("no competition") << "competition" << noCompetition;
    // Class -1 has a points table, as pointsForPlace_data() shows, and is still refused, with the
    // same heading as a class that has none. Looking for a table is therefore not enough to accept
    // a class.
    QTest::newRow("class -1") << "class -1" << noRanking;
    QTest::newRow("class without table") << "class 9" << noRanking;
    QTest::newRow("template missing") << "missing" << noTemplate;
    QTest::newRow("template unreadable") << "unreadable" << noTemplate;
    QTest::newRow("template with one sheet") << "one sheet" << noTemplate;
}

void TestUciDocCreator::refusals()
{
    QFETCH(QString, problem);
    QFETCH(QString, heading);

    // Installed for every row, and init() has set class 1, so each row breaks just one condition
    // and the heading can be traced to it.
    QVERIFY(installTemplate());
    // The creator below is still given the id of an existing competition. The refusal must come
    // from the current competition being set to 0.
    if (problem == "competition")
        setCurrentWettkampf(0);
    else if (problem == "class -1")
        setUciRanking(-1);
    else if (problem == "class 9")
        JorvProps::setInt("DuvuvUciRanking", 9);
    else if (problem == "missing")
        QVERIFY(QFile::remove(uciTemplatePath));
    else if (problem == "unreadable")
        QVERIFY(writeTestFile(uciTemplatePath, "kein Zip"));
    else if (problem == "one sheet") {
        QVERIFY(QFile::remove(uciTemplatePath));
        XlsxWriter blank(uciTemplatePath, false);
        QVERIFY(blank.addSheet("General"));
    }

    UciCreator creator(&bed->office.db, &bed->reglement, bed->office.competition);
    creator.setExportName(QStringLiteral("abgelehnt.xlsx"));
    DesktopRecorder opener;
    DebugLog log;
    creator.create();
    QCOMPARE(creator.text(), heading);
    QVERIFY(creator.html().contains("<h1"));
    QVERIFY(opener.urls.isEmpty());
    // No other test here uses this base name, so workbooks left in the working folder by other
    // tests cannot disturb the check.
    QVERIFY(QDir::current().entryList({"abgelehnt*"}).isEmpty());
}

void TestUciDocCreator::pointsForPlace_data()
{
    QTest::addColumn<int>("uciClass");
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("points");

    // The index is the class plus 1, so the first table belongs to class -1 and the last to class
    // 7.
    const QList<QList<int>> tables = {
        {30, 25, 20, 18, 16, 14, 12, 10, 8, 6},
        {30, 25, 20, 18, 16, 14, 12, 10, 8, 6},
        {50, 45, 40, 35, 30, 25, 20, 18, 16, 14, 12, 10, 8, 6, 4},
        {30, 25, 20, 18, 16, 14, 12, 10, 8, 6},
        {40, 35, 30, 25, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 1},
        {60, 55, 50, 45, 40, 35, 32, 29, 26, 23, 20, 18, 16, 14, 12, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
        {100, 80, 70, 65, 60, 55, 50, 45, 40, 35, 33, 31, 29, 27, 25,
         23, 21, 19, 17, 15, 13, 11, 9, 7, 6, 5, 4, 3, 2, 1},
        {200, 160, 140, 130, 120, 110, 100, 90, 80, 70},
        {5, 4, 3, 2, 1},
    };
    // Five rows per class test the borders of its table. Class 6 has ten places: place 1 gives
    // 200, place 2 gives 160, place 10 gives 70, and both place 11 and place 0 give 0.
    for (int uciClass = -1; uciClass <= 7; ++uciClass) {
        const QList<int>& table = tables.at(uciClass + 1);
        QTest::addRow("class %d first", uciClass) << uciClass << 1 << table.first();
        QTest::addRow("class %d second", uciClass) << uciClass << 2 << table.at(1);
        QTest::addRow("class %d last", uciClass) << uciClass << table.size() << table.last();
        QTest::addRow("class %d after the table", uciClass) << uciClass << table.size() + 1 << 0;
        QTest::addRow("class %d place 0", uciClass) << uciClass << 0 << 0;
    }
}

void TestUciDocCreator::pointsForPlace()
{
    QFETCH(int, uciClass);
    QFETCH(int, place);
    QFETCH(int, points);

    setUciRanking(uciClass);
    // The function takes only the place; the class comes from the setting made just before.
    QCOMPARE(uciPointsForPlace(place), points);
    QVERIFY(uciPointsTable(uciClass));
    // Outside -1 to 7 there is no table: class 7 checks the upper border with 8, the others the
    // lower one with -2.
    QVERIFY(!uciPointsTable(uciClass == 7 ? 8 : -2));
}

void TestUciDocCreator::rankingNames()
{
    const QStringList names = {"KEIN UCI-Ranking",
                               "Kategorie B (CLB)",
                               "Kategorie A (CLA)",
                               "Nationale Meisterschaft (CN)",
                               "Kontinentalmeisterschaft (CC)",
                               "Weltmeisterschaft (CM)",
                               "World Cup (WC)",
                               "World Cup Finale (WCF)",
                               "East European Cup (EEC)",
                               "KEIN UCI-Ranking"};
    // The index is again the class plus 1. Class 8 lies beyond the last named class and falls back
    // to the same text as -1.
    for (int uciClass = -1; uciClass <= 8; ++uciClass)
        QCOMPARE(uciRankingName(uciClass), names.at(uciClass + 1));
}

JORV_TEST_MAIN(TestUciDocCreator)

} // namespace tst_ucidoccreator
#include "tst_ucidoccreator.moc"
