// The medal statistics: the starters table, the totals, the double starters
// and the medal table with its sum row over small competitions, and the
// document without rules database.
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "model/accompetitordata.h"
#include "records/medaillendoccreator.h"
#include "recordsbed.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QtTest>
#include "testmain.h"

namespace tst_medaillendoccreator {

namespace {

// Checks the medal statistics by reading the HTML they produce. MedalBed opens a database with one
// club, adds started entries and renders the page; rowCells and totals then cut table rows and
// list items out of that text for comparison. Medals makes inherited parts of the creator
// reachable for the tests. The bed must be opened before entries are added, as they need the
// club's ID, and the HTML must be asked for after them, as it shows what is stored by then.
class Medals : public MedaillenDocCreator
{
public:
    using MedaillenDocCreator::MedaillenDocCreator;
    using MedaillenDocCreator::statisticsHtml;
    QString bodyText() const { return body.toPlainText(); }
    QString headerHtml() const { return header.toPlainText(); }
};

struct MedalBed
{
    // The club is created only once the bed is open, and its ID is kept for the athletes and
    // entries that follow. False means that either step failed.
    bool open() { return bed.open(QStringLiteral("medals")) && (club = bed.office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"))) > 0; }
    // A started entry of the named athletes ("Surname|First"; athletes of
    // the same name text are new persons each time unless reused).
    int entry(int discipline, int gender, int ageClass, const QList<int>& athletes)
    {
        ACCompetitorData e;
        e.Verein = club;
        e.setName(QStringLiteral("E%1").arg(++count));
        e.setDisci(discipline, true);
        e.setGender(gender);
        e.setAgeClass(ageClass);
        // Athletes fill the places from 0 up. A list shorter than the discipline needs leaves the
        // later places unset, which pairWithOneAthlete relies on.
        for (int i = 0; i < athletes.size(); ++i)
            e.setAthlete(i, athletes.at(i));
        // The same value for each entry, so the expected medal counts follow from the number of
        // entries and not from differing points.
        e.setGiven(10000);
        const int id = bed.office.db.insertStarter(e);
        // count was raised when the name was set, so the first entry is E1 with start number 101
        // and no two entries of a bed share a number.
        bed.office.start(id, 100 + count);
        return id;
    }
    int athlete(const QString& surname, const QString& first)
    {
        // The order of the names changes here: this helper takes the surname first, the office
        // fixture the first name.
        return bed.office.athlete(first, surname, club);
    }
    // New athletes for an entry.
    QList<int> fresh(int n)
    {
        QList<int> list;
        // people runs on across calls, so the surnames Neu1, Neu2 and so on stay distinct within a
        // bed. Repeated names would be counted as one athlete and turn up as double starters.
        for (int i = 0; i < n; ++i)
            list << athlete(QStringLiteral("Neu%1").arg(++people), QStringLiteral("A"));
        return list;
    }
    QString html()
    {
        // A new creator for each call, so no counts carry over from an earlier rendering.
        Medals creator(&bed.office.db, &bed.reglement, bed.office.competition);
        return creator.statisticsHtml();
    }

    // Declared before bed, so it is constructed first and destroyed last and covers the bed's
    // whole lifetime.
    PromptRecorder prompts;
    RecordsBed bed;
    int club = 0;
    int count = 0;
    int people = 0;
};

// The cells of a table row beginning with the first cell's text.
QStringList rowCells(const QString& html, const QString& first)
{
    // Returns the first row that matches, so "w" finds the women's row of the first discipline
    // listed. Heading rows hold th cells, give no td cells and are passed over. Bold tags are
    // removed but HTML escapes stay, which is why callers compare with escaped names. An empty
    // list means that no such row exists.
    for (const QString& row : html.split(QStringLiteral("<tr>"))) {
        QStringList cells;
        const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"));
        for (auto it = cell.globalMatch(row); it.hasNext();)
            cells << it.next().captured(1).remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>"));
        if (!cells.isEmpty() && cells.first() == first)
            return cells;
    }
    return QStringList();
}

QString totals(const QString& html)
{
    QStringList items;
    const QRegularExpression item(QStringLiteral("<li>(.*?)</li>"));
    for (auto it = item.globalMatch(html); it.hasNext();)
        items << it.next().captured(1);
    return items.join(QLatin1Char(';'));
}

} // namespace

class TestMedaillenDocCreator : public QObject
{
    Q_OBJECT

private slots:
    void outputsAndTitle();
    void noRules();
    void emptyCompetition();
    void medalsOfACategory_data();
    void medalsOfACategory();
    void starterTable();
    void doubleStarters();
    void pairWithOneAthlete();
    void ageClassWithoutColumn();
};

void TestMedaillenDocCreator::outputsAndTitle()
{
    Medals creator(nullptr, nullptr, 0);
    QCOMPARE(creator.title(), QStringLiteral("Medaillenübersicht"));
    QCOMPARE(creator.supportedOutputs(), 31);
}

void TestMedaillenDocCreator::noRules()
{
    MedalBed f;
    QVERIFY(f.open());
    Medals creator(&f.bed.office.db, nullptr, f.bed.office.competition);
    creator.create();
    QCOMPARE(creator.bodyText(), QStringLiteral("kein Reglement "));
    QVERIFY(creator.headerHtml().isEmpty());
}

void TestMedaillenDocCreator::emptyCompetition()
{
    MedalBed f;
    QVERIFY(f.open());
    const QString html = f.html();
    // Age classes of discipline 1 or of all: U11, Junioren, Elite.
    QVERIFY(html.contains(QStringLiteral("<th width=\"10%\">Schüler U11</th><th width=\"10%\">Junioren</th><th "
                                         "width=\"10%\">Elite Männer</th>")));
    // Four disciplines, two gender rows each, separators between them.
    QCOMPARE(html.count(QStringLiteral("<td colspan=\"5\"></td>")), 3);
    QCOMPARE(rowCells(html, QStringLiteral("1er Kunst")), QStringList({"1er Kunst", "m", "", "", ""}));
    // The women's row has no discipline cell of its own: it begins with "w", so it is one cell
    // shorter than the men's row above it.
    QCOMPARE(rowCells(html, QStringLiteral("w")).mid(1), QStringList({"", "", ""}));
    QCOMPARE(totals(html), QStringLiteral("Disziplinen:  0;Starter:  0;Sportler:  0;Doppelstarter:  0"));
    QVERIFY(!html.contains(QStringLiteral("Doppelstarter: (")));
    QVERIFY(html.contains(QStringLiteral("page-break-before:always")));
    // The separators of the medal table and the one before the sum row.
    QCOMPARE(html.count(QStringLiteral("<td colspan=\"7\"></td>")), 4);
    // The sum row writes zeros where category rows leave a cell blank.
    QCOMPARE(rowCells(html, QStringLiteral("SUMME:")), QStringList({"SUMME:", "0", "0", "0", "0", "0", "0"}));
}

void TestMedaillenDocCreator::medalsOfACategory_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<QStringList>("row");     // starters, athletes, gold, silver, bronze, further
    QTest::addColumn<QStringList>("sums");    // the sum row after "SUMME:"

    // Medals are counted per athlete: a single pair brings two gold medals. With five pairs, ten
    // athletes less six medals leave four in the last column.
    QTest::newRow("one") << 1 << QStringList{"1", "2", "2", "", "", ""} << QStringList{"1", "2", "2", "0", "0", "0"};
    QTest::newRow("two") << 2 << QStringList{"2", "4", "2", "2", "", ""} << QStringList{"2", "4", "2", "2", "0", "0"};
    QTest::newRow("three") << 3 << QStringList{"3", "6", "2", "2", "2", ""}
                           << QStringList{"3", "6", "2", "2", "2", "0"};
    QTest::newRow("five") << 5 << QStringList{"5", "10", "2", "2", "2", "4"}
                          << QStringList{"5", "10", "2", "2", "2", "4"};
}

void TestMedaillenDocCreator::medalsOfACategory()
{
    QFETCH(int, entries);
    QFETCH(QStringList, row);
    QFETCH(QStringList, sums);

    MedalBed f;
    QVERIFY(f.open());
    // Each round adds a pair of two new athletes, so there are twice as many athletes as entries
    // and no double starters.
    for (int i = 0; i < entries; ++i)
        f.entry(2, 2, 7, f.fresh(2));
    const QString html = f.html();
    const QString name = f.bed.reglement.disziAkName(2, 2, 7);
    QCOMPARE(rowCells(html, name.toHtmlEscaped()), QStringList{name.toHtmlEscaped()} + row);
    QCOMPARE(rowCells(html, QStringLiteral("SUMME:")), QStringList{"SUMME:"} + sums);
    QCOMPARE(totals(html), QStringLiteral("Disziplinen:  1;Starter:  %1;Sportler:  %2;Doppelstarter:  0")
                               .arg(entries)
                               .arg(2 * entries));
}

void TestMedaillenDocCreator::starterTable()
{
    MedalBed f;
    QVERIFY(f.open());
    // One man and two women in class 7 and one girl in class 1. The women's row therefore reads 1,
    // blank, 2 under U11, Junioren and Elite. The total of disciplines counts categories, not
    // disciplines: three here, though all entries are in discipline 1.
    f.entry(1, 1, 7, f.fresh(1));
    f.entry(1, 2, 7, f.fresh(1));
    f.entry(1, 2, 7, f.fresh(1));
    f.entry(1, 2, 1, f.fresh(1));
    const QString html = f.html();
    QCOMPARE(rowCells(html, QStringLiteral("1er Kunst")), QStringList({"1er Kunst", "m", "", "", "1"}));
    QCOMPARE(rowCells(html, QStringLiteral("w")), QStringList({"w", "1", "", "2"}));
    QCOMPARE(totals(html), QStringLiteral("Disziplinen:  3;Starter:  4;Sportler:  4;Doppelstarter:  0"));
    // Rows only for categories with entries, men first.
    QVERIFY(html.indexOf(f.bed.reglement.disziAkName(1, 1, 7).toHtmlEscaped())
            < html.indexOf(f.bed.reglement.disziAkName(1, 2, 1).toHtmlEscaped()));
    QVERIFY(!html.contains(f.bed.reglement.disziAkName(2, 2, 7).toHtmlEscaped()));
}

void TestMedaillenDocCreator::doubleStarters()
{
    MedalBed f;
    QVERIFY(f.open());
    const int twice = f.athlete(QStringLiteral("Zwei"), QStringLiteral("Zoe"));
    const int thrice = f.athlete(QStringLiteral("Drei<x>"), QStringLiteral("Dana"));
    const int once = f.athlete(QStringLiteral("Eins"), QStringLiteral("Ella"));
    // Two persons of the same name text count as one athlete.
    const int sameA = f.athlete(QStringLiteral("Gleich"), QStringLiteral("Gina"));
    const int sameB = f.athlete(QStringLiteral("Gleich"), QStringLiteral("Gina"));
    // Drei starts three times, Zwei twice, Eins once, and the two persons named Gleich once each:
    // eight starts by four distinct names, which leaves four extra starts.
    f.entry(1, 2, 7, {thrice});
    f.entry(2, 2, 7, {twice, thrice});
    f.entry(1, 2, 1, {twice});
    f.entry(2, 2, 1, {thrice, once});
    f.entry(1, 2, 6, {sameA});
    f.entry(1, 1, 6, {sameB});
    const QString html = f.html();
    // Starts: 8; extra: Zwei 1, Drei 2, Gleich 1.
    QCOMPARE(totals(html), QStringLiteral("Disziplinen:  6;Starter:  6;Sportler:  4;Doppelstarter:  4"));
    // The figure in the heading adds up extra starts, not names: three names are listed, and Drei,
    // with two extra starts, carries "(2)".
    QVERIFY(html.contains(QStringLiteral("<h3>Doppelstarter: (4)</h3>")));
    QVERIFY(html.contains(QStringLiteral("<tr><td width=\"33%\">Drei&lt;x&gt;, Dana (2)</td><td width=\"33%\">Zwei, "
                                         "Zoe</td><td width=\"33%\">Gleich, Gina</td></tr>\n")));
    QVERIFY(!html.contains(QStringLiteral("Eins, Ella")));
}

void TestMedaillenDocCreator::pairWithOneAthlete()
{
    MedalBed f;
    QVERIFY(f.open());
    f.entry(2, 2, 7, f.fresh(1));
    const QString html = f.html();
    const QString name = f.bed.reglement.disziAkName(2, 2, 7).toHtmlEscaped();
    // The category row takes two athletes for the pair although one is set, while the sum row
    // counts the one athlete. Its last cell is athletes less medals, here 1 - 2 = -1.
    QCOMPARE(rowCells(html, name), QStringList({name, "1", "2", "2", "", "", ""}));
    QCOMPARE(rowCells(html, QStringLiteral("SUMME:")), QStringList({"SUMME:", "1", "1", "2", "0", "0", "-1"}));
}

void TestMedaillenDocCreator::ageClassWithoutColumn()
{
    MedalBed f;
    QVERIFY(f.open());
    // Age class 3 is one of the four-person disciplines only.
    f.entry(1, 2, 3, f.fresh(1));
    const QString html = f.html();
    // The entry appears in no column of the starters table and adds no category to the totals, yet
    // it still counts as a starter and an athlete. With no medals given, the sum row puts its
    // athlete in the last column: 1 - 0 = 1.
    QCOMPARE(rowCells(html, QStringLiteral("w")).mid(1), QStringList({"", "", ""}));
    QCOMPARE(totals(html), QStringLiteral("Disziplinen:  0;Starter:  1;Sportler:  1;Doppelstarter:  0"));
    QCOMPARE(rowCells(html, QStringLiteral("SUMME:")), QStringList({"SUMME:", "1", "1", "0", "0", "0", "1"}));
}

JORV_TEST_MAIN(TestMedaillenDocCreator)

} // namespace tst_medaillendoccreator
#include "tst_medaillendoccreator.moc"
