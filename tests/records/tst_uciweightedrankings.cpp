// The rankings across disciplines of the special documents: the ETC team
// ranking with its coefficients and the results list with the office's
// factors, both weighted in exact hundredths.
#include "core/helpers.h"
#include "documents/spreadsheettext.h"
#include "model/acjudgementdata.h"
#include "model/competition.h"
#include "records/etcfactor.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"
#include "ucibed.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

#include <cmath>

namespace tst_uciweightedrankings {

namespace {

using Table = QList<QStringList>;

// The tables of a document, each as rows of cell texts.
QList<Table> tablesOf(const QTextDocument& document)
{
    // Only the direct children of the root frame are visited, so a table nested in a cell is not
    // listed separately. Frames that are not tables are skipped, which makes the index count
    // tables only.
    QList<Table> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        Table rows;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                QTextCursor cursor = cell.firstCursorPosition();
                // The selection spans the whole cell, so text in several blocks is read
                // completely; trimming removes white space at both ends only.
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells << cursor.selectedText().trimmed();
            }
            rows << cells;
        }
        tables << rows;
    }
    return tables;
}

// Expected texts go through the program's own format, as in 5700 to "57,00", where the number
// depends on what lossyResult() finds.
QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// The first result from 50,00 points on whose product with the factor,
// truncated to hundredths in floating point, loses a hundredth.
int lossyResult(double factor, int percent)
{
    // The right side is the exact value in whole hundredths; percent must be the factor times 100.
    // With 1.14 and 5000, 50.0 * 1.14 * 100 comes out just below 5700 and is cut to 5699, while
    // 5000 * 114 / 100 is 5700.
    for (int result = 5000; result < 30000; ++result) {
        if (int(std::trunc(result / 100.0 * factor * 100.0)) != result * percent / 100)
            return result;
    }
    // With 0 the factor shows no loss in this range. The callers check for it, because their test
    // would then no longer tell exact arithmetic from floating point.
    return 0;
}

// Opens the document kept in the base class to the tests, which need its tables and cells rather
// than plain text. The inherited constructors make it a drop-in for UciCreator.
class Creator : public UciCreator
{
public:
    using UciCreator::UciCreator;
    QTextDocument& document() { return body; }
};

} // namespace

// Tests options 2 and 3 of the special documents. Each test enters results into a fresh bed, gets
// a creator with its options set from creator(), calls create() and compares the tables that
// tablesOf() reads from the document.
class TestUciWeightedRankings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void etcPercent_data();
    void etcPercent();
    void etcRanking();
    void factorList_data();
    void factorList();
    void unjudgedCompetition();
    void refusals_data();
    void refusals();

private:
    // The creator with the option chosen and the check boxes set.
    std::unique_ptr<Creator> creator(int option, bool nation = false, bool deductions = false);
    std::unique_ptr<UciBed> bed;
    // A member and not a local of creator(): a parent destroyed on return would take the options
    // widget with it, before create() reads the choice.
    QWidget parent;
};

void TestUciWeightedRankings::init()
{
    bed = std::make_unique<UciBed>();
    QVERIFY(bed->open(QStringLiteral("weighted")));
    Competition competition;
    QVERIFY(bed->office.db.getWettkampf(competition, bed->office.competition));
    // The angle brackets would vanish as a tag if the name went into the HTML unescaped;
    // etcRanking() looks for them in the finished text. The record is read first, so that only the
    // name changes.
    competition.Name = QStringLiteral("Pokal <Nord> Süd");
    QVERIFY(bed->office.db.updateCompetition(competition));
}

void TestUciWeightedRankings::cleanup()
{
    bed.reset();
}

std::unique_ptr<Creator> TestUciWeightedRankings::creator(int option, bool nation, bool deductions)
{
    auto c = std::make_unique<Creator>(&bed->office.db, &bed->reglement, bed->office.competition);
    QWidget* options = c->optionsWidget(&parent);
    options->findChild<QButtonGroup*>()->button(option)->click();
    const QList<QCheckBox*> boxes = options->findChildren<QCheckBox*>();
    // Index 0 is the nation and index 1 the deductions, the order that the test of the options
    // fixes by their texts.
    boxes.at(0)->setChecked(nation);
    boxes.at(1)->setChecked(deductions);
    return c;
}

void TestUciWeightedRankings::etcPercent_data()
{
    QTest::addColumn<int>("combinedID");
    QTest::addColumn<int>("percent");

    QTest::newRow("pair women pupils as age class 5") << makeCombinedID(2, 2, 3) << 243;
    QTest::newRow("single men elite") << makeCombinedID(1, 1, 7) << 100;
    QTest::newRow("single women juniors") << makeCombinedID(1, 2, 6) << 114;
    // This row and the next two expect 100, which leaves a result unchanged; an invalid id must
    // not lead to a factor of 0.
    QTest::newRow("discipline 3") << makeCombinedID(3, 1, 7) << 100;
    QTest::newRow("invalid gender") << makeCombinedID(4, 0, 7) << 100;
    QTest::newRow("invalid id") << -1 << 100;
}

void TestUciWeightedRankings::etcPercent()
{
    QFETCH(int, combinedID);
    QFETCH(int, percent);

    // The leading :: is needed, because inside the class the plain name means the test method.
    // QCOMPARE compares doubles with a small tolerance, so the second check does not depend on the
    // last bit.
    QCOMPARE(::etcPercent(combinedID), percent);
    QCOMPARE(etcFactor(combinedID), percent / 100.0);
}

void TestUciWeightedRankings::etcRanking()
{
    const int juniors = makeCombinedID(1, 2, 6);
    // The result is searched for and not fixed, so the test keeps its point if the coefficient
    // changes the rounding.
    const int lossy = lossyResult(etcFactor(juniors), ::etcPercent(juniors));
    QVERIFY2(lossy > 0, "no result loses a hundredth in floating point");

    const int adler = bed->office.club(QStringLiteral("RV <Adler>"), QStringLiteral("Hessen"));
    const int falke = bed->office.club(QStringLiteral("RSV Falke"), QStringLiteral("Bayern"));
    const int solo = bed->office.club(QStringLiteral("RV Solo"), QStringLiteral("Bayern"));
    const auto woman = [this](const QString& name, int club, int year = 1994) {
        return bed->person(name, name, club, 2, year);
    };
    bed->finalEntry("Junior A", adler, 1, 2, 6, {woman("JA", adler, 2007)}, lossy);
    bed->finalEntry("Elite A", adler, 1, 2, 7, {woman("EA", adler)}, 9000);
    bed->finalEntry("Paar A", adler, 2, 2, 7, {woman("PA1", adler), woman("PA2", adler)}, 8000);
    // 50,00 at 1.09 is 54,50 and only the fourth best of the club. The table has room for three
    // results and the sum, so this one must not appear.
    bed->finalEntry("Schwach A", adler, 1, 2, 7, {woman("SA", adler)}, 5000);
    // Entered for Adler with one athlete from Falke. At 1.31 its 120,00 would be 157,20 and lead
    // Adler's table, but it must be missing there and may only fill up Falke's, without points.
    bed->finalEntry("SG", adler, 2, 2, 7, {woman("SG1", adler), woman("SG2", falke)}, 12000);
    bed->finalEntry("Elite F", falke, 1, 2, 7, {woman("EF", falke)}, 7000);
    bed->finalEntry("Zweite F", falke, 1, 2, 7, {woman("ZF", falke)}, 6000);
    // Two good results do not make a team: with no third one, the club gets no table and its name
    // does not appear.
    bed->finalEntry("Solo 1", solo, 1, 2, 7, {woman("S1", solo)}, 9900);
    bed->finalEntry("Solo 2", solo, 1, 2, 7, {woman("S2", solo)}, 9800);
    // Not final: left out.
    bed->office.start(bed->entry("Offen A", adler, 1, 2, 7, {woman("OA", adler)}, 9999), 190);

    auto c = creator(2);
    c->create();
    QCOMPARE(c->pageOrientation(), 0);
    // Non-breaking spaces become plain ones and runs of white space shrink to one, so the searches
    // below do not depend on the layout.
    const QString text = c->text().replace(QChar(0xA0), QLatin1Char(' ')).simplified();
    QVERIFY(text.contains("ETC Teamwertung"));
    QVERIFY(text.contains("NOM DE L'EPREUVE (Event, Wettkampf): Pokal <Nord> Süd"));
    QVERIFY(text.contains("Date (Date,Datum): 04.05.2024"));
    QVERIFY(text.contains("Lieu (Venue, Ort): Halle"));
    QVERIFY(text.contains("Multiplikatoren Stand: 1.1.2023"));
    QVERIFY(text.contains("RV <Adler>"));
    QVERIFY(!text.contains("RV Solo"));

    const QList<Table> tables = tablesOf(c->document());
    // Three clubs have final results, but Solo gets no table. "RSV Falke" sorts before "RV
    // <Adler>", so Adler's table has index 1.
    QCOMPARE(tables.size(), 2);
    const QStringList head = {"Starter", "Disziplin", "ausgef.", "multi", "Ergebnis"};
    const int junior = lossy * 114 / 100;
    const Table adlerRows = tables.at(1);
    QCOMPARE(adlerRows.size(), 5);
    QCOMPARE(adlerRows.at(0), head);
    QCOMPARE(adlerRows.at(1).value(0), QString("Paar A"));
    // 8000 * 131 / 100 is 10480. The order follows the weighted result: the pair with 80,00 stands
    // before Elite A, whose 90,00 at 1.09 gives only 98,10.
    QCOMPARE(adlerRows.at(1).mid(2), QStringList({"80,00", "1.31", "104,80"}));
    QCOMPARE(adlerRows.at(2).value(0), QString("Elite A"));
    QCOMPARE(adlerRows.at(2).mid(2), QStringList({"90,00", "1.09", "98,10"}));
    QCOMPARE(adlerRows.at(3).value(0), QString("Junior A"));
    QCOMPARE(adlerRows.at(3).mid(2), QStringList({points(lossy), "1.14", points(junior)}));
    QVERIFY(!adlerRows.at(3).value(1).isEmpty());
    QCOMPARE(adlerRows.at(4).value(2), QString("Summe:"));
    // The sum adds the hundredths already cut per row. With 5000 as the junior's result it is
    // 10480 + 9810 + 5700 = 25990, so one lost hundredth would show here too.
    QCOMPARE(adlerRows.at(4).value(4), points(10480 + 9810 + junior));

    // The clubs in name order; the start community counts 0 for the club
    // with only two of its own.
    const Table falkeRows = tables.at(0);
    QCOMPARE(falkeRows.size(), 5);
    QCOMPARE(falkeRows.at(1).value(0), QString("Elite F"));
    QCOMPARE(falkeRows.at(1).mid(2), QStringList({"70,00", "1.09", "76,30"}));
    QCOMPARE(falkeRows.at(2).value(0), QString("Zweite F"));
    QCOMPARE(falkeRows.at(3).value(0), QString("SG"));
    QCOMPARE(falkeRows.at(3).mid(2), QStringList({"120,00", "1.31", "0,00"}));
    // Only the club's own two results count: 7000 * 109 / 100 = 7630 and 6000 * 109 / 100 = 6540
    // give 14170, or "141,70".
    QCOMPARE(falkeRows.at(4).value(4), points(7630 + 6540));
}

void TestUciWeightedRankings::factorList_data()
{
    QTest::addColumn<bool>("nation");
    QTest::addColumn<bool>("deductions");
    QTest::addColumn<QStringList>("head");

    QTest::newRow("plain") << false << false
                           << QStringList({"Platz", "Name", "Disziplin", "Verein", "Aufg.", "Ausgef.", "multi",
                                           "Ergebnis"});
    // The deductions add two columns between "Aufg." and "Ausgef.". Columns after them are
    // therefore addressed from the end of the row in factorList().
    QTest::newRow("nation and deductions")
        << true << true
        << QStringList({"Platz", "Name", "Disziplin", "Verein / Nation", "Aufg.", "Ausf.", "Schw.", "Ausgef.",
                        "multi", "Ergebnis"});
}

void TestUciWeightedRankings::factorList()
{
    QFETCH(bool, nation);
    QFETCH(bool, deductions);
    QFETCH(QStringList, head);

    const int singles = makeCombinedID(1, 2, 7);
    setFactor(singles, 1.14);
    // The factor is read back, so the search uses the very value the settings deliver.
    const int lossy = lossyResult(getFactor(singles), 114);
    QVERIFY2(lossy > 0, "no result loses a hundredth in floating point");
    const int weighted = lossy * 114 / 100;

    const int club = bed->office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    const int klein = bed->person("Kim", "Klein<Groß", club, 2, 1994, QString(), "AUT");
    bed->finalEntry("Klein", club, 1, 2, 7, {klein}, lossy);
    // The pair keeps the factor 1 and gets the weighted result of the single entry as its own,
    // which makes an exact tie. A hundredth lost in the weighting would break it.
    bed->finalEntry("Paar", club, 2, 2, 7, {bed->person("Pia", "Paar", club, 2), bed->person("Ute", "Paar", club, 2)},
                    weighted);
    const int low = bed->entry("Tief", club, 1, 2, 7, {bed->person("Tina", "Tief", club, 2)}, 5000);
    bed->office.start(low, 180);
    // Both judges deduct the same 30 and 50. lossyResult() finds 5000 for 1.14, the same points as
    // given here, so the deductions are what puts this entry behind the tie.
    bed->office.judge(low, 1, JudgementFinal, 30, 50);
    bed->office.judge(low, 2, JudgementFinal, 30, 50);

    auto c = creator(3, nation, deductions);
    c->create();
    QCOMPARE(c->pageOrientation(), 1);
    QCOMPARE(c->pageFooter(), QStringLiteral("<p align=\"center\"><font size=\"-1\">erstellt mit Velto-Qt</font></p>"));
    QCOMPARE(c->document().defaultFont().pointSize(), 10);

    const QList<Table> tables = tablesOf(c->document());
    QCOMPARE(tables.size(), 1);
    const Table rows = tables.at(0);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(0), head);
    // Equal weighted results get consecutive numbers.
    QStringList firstTwo = {rows.at(1).value(1), rows.at(2).value(1)};
    // The test leaves open which of the two equal results comes first. It compares the names
    // sorted and below picks each row by its name.
    firstTwo.sort();
    QCOMPARE(firstTwo, QStringList({"Kim Klein<Groß", "Pia Paar / Ute Paar"}));
    QCOMPARE(rows.at(1).value(0), QString("1"));
    QCOMPARE(rows.at(2).value(0), QString("2"));
    const QStringList kim = rows.at(1).value(1).startsWith("Kim") ? rows.at(1) : rows.at(2);
    QCOMPARE(kim.value(3), nation ? QString("RV Adler (AUT)") : QString("RV Adler"));
    // The last three columns are the same in both heads, so counting from the end works with and
    // without deductions.
    QCOMPARE(kim.mid(kim.size() - 3), QStringList({points(lossy), "1.14", points(weighted)}));
    const QStringList pair = rows.at(1).value(1).startsWith("Pia") ? rows.at(1) : rows.at(2);
    // A factor of 1 is shown as "1", without decimals, and the result passes through unchanged.
    QCOMPARE(pair.mid(pair.size() - 3), QStringList({points(weighted), "1", points(weighted)}));

    const QStringList tief = rows.at(3);
    QCOMPARE(tief.value(0), QString("3"));
    // The places go into a workbook as numbers, the head as text.
    const auto* table = qobject_cast<QTextTable*>(c->document().rootFrame()->childFrames().value(0));
    QVERIFY(table);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(SpreadsheetText::isNumberBlock(table->cellAt(r, 0).firstCursorPosition().block()), r > 0);
    // "Aufg." comes before the columns that are added, so index 4 is right for both heads. It
    // shows the points before the deductions.
    QCOMPARE(tief.value(4), QString("50,00"));
    if (deductions)
        QCOMPARE(tief.mid(5, 2), QStringList({"0,50", "0,30"}));
    QCOMPARE(tief.value(tief.size() - 2), QString("1.14"));

    // The footer stays for the creator's later documents.
    c->optionsWidget(&parent)->findChild<QButtonGroup*>()->button(2)->click();
    c->create();
    QVERIFY(c->text().contains("ETC Teamwertung"));
    QCOMPARE(c->pageFooter(), QStringLiteral("<p align=\"center\"><font size=\"-1\">erstellt mit Velto-Qt</font></p>"));
}

void TestUciWeightedRankings::unjudgedCompetition()
{
    const int club = bed->office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
    // Three entries of one club would be enough for a team table if they were judged. That there
    // is none must come from the missing judgements.
    for (int i = 0; i < 3; ++i)
        bed->office.start(bed->entry(QStringLiteral("E%1").arg(i), club, 1, 2, 7,
                                     {bed->person(QStringLiteral("P%1").arg(i), "Name", club, 2)}, 9000),
                          101 + i);

    auto etc = creator(2);
    etc->create();
    QVERIFY(etc->text().contains("ETC Teamwertung"));
    QVERIFY(tablesOf(etc->document()).isEmpty());

    // Unlike the team ranking, this list keeps its table when nothing is judged, with the head as
    // its only row.
    auto factors = creator(3);
    factors->create();
    const QList<Table> tables = tablesOf(factors->document());
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables.at(0).size(), 1);
}

void TestUciWeightedRankings::refusals_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("competition");
    QTest::addColumn<QString>("heading");

    for (int option : {2, 3}) {
        QTest::addRow("option %d without competition", option)
            << option << false << "Es ist noch kein Wettkampf definiert.";
        // init() makes a competition without entries, which is refused. Entries without a
        // judgement are not, as unjudgedCompetition() shows.
        QTest::addRow("option %d without entries", option)
            << option << true << "Die Ergebnisliste konnte nicht gelesen werden.";
    }
}

void TestUciWeightedRankings::refusals()
{
    QFETCH(int, option);
    QFETCH(bool, competition);
    QFETCH(QString, heading);

    if (!competition)
        setCurrentWettkampf(0);
    // The creator is built with a valid competition id in both cases, so the first refusal depends
    // on the current competition alone.
    auto c = creator(option);
    c->create();
    QCOMPARE(c->text(), heading);
    QVERIFY(c->html().contains("<h1"));
}

JORV_TEST_MAIN(TestUciWeightedRankings)

} // namespace tst_uciweightedrankings
#include "tst_uciweightedrankings.moc"
