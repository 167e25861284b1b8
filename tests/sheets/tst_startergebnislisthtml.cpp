/*
 * Builds small start and results lists in memory, turns them into HTML with
 * StartErgebnisList::toHtml and compares the text, tag for tag or by telling fragments. A list is
 * a sequence of header, starter and pause entries made with the fixture's entry functions; the
 * entries' values, the list kind and the flag bits decide what is written. Most calls go through
 * the helper html(), while rows() and rowOf() count and cut out table rows by their exact opening
 * tag. The last test takes its list from a score database instead and feeds the HTML to
 * QTextDocument. The tests share no state, so they may run alone or in another order.
 */
#include "core/helpers.h"
#include "entriesfixture.h"
#include "listentries.h"
#include "model/acjudgementdata.h"
#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"
#include "testsupport.h"

#include <QDateTime>
#include <QTextDocument>
#include <QtTest>
#include "testmain.h"

namespace tst_startergebnislisthtml {

namespace {

using L = StartErgebnisList;

// The two blanks after "tr" belong to the expected output. The caption row inside the table head
// opens with the same text, so the opening alone does not tell a starter row from a head row.
const QString rowStart = QStringLiteral("<tr  style='page-break-inside:avoid'>\n");

// Renders with a table width of 0, which the expected documents show as width="100%". A test that
// needs a width in pixels has to call toHtml itself, as juryBlock does with 600. Jury and groups
// may be null, which leaves both out.
QString html(StartErgebnisList& list, int kind, int flags, int rowLimit = 0, const QStringList* jury = nullptr,
             const StartErgebnisNameGroups* groups = nullptr)
{
    // toHtml must replace what the string held before. If it appended instead, this text would
    // stay in front of "<html>" and the comparisons of whole documents would fail.
    QString out = QStringLiteral("left over");
    L::toHtml(out, list, kind, flags, rowLimit, 0, jury, groups);
    return out;
}

// The starter rows: the row openings followed by a data cell.
int rows(const QString& document)
{
    // A head row goes on with "<th" after the line break that ends rowStart, so it is not counted.
    // With one discipline, a caption row and ten starters the result is 10.
    return document.count(rowStart + QLatin1String("<td"));
}

// The cells of the row of a starter, found by its name cell.
QString rowOf(const QString& document, const QString& nameCell)
{
    // The name cell has to be unique in the document, because the first match decides the row.
    // Callers therefore pass the text with its surrounding brackets, such as ">Ohne<".
    const int at = document.indexOf(nameCell);
    if (at < 0)
        return QString();
    // Searches backwards from the name for the nearest row opening and forwards for the row's end.
    // The returned text begins with the opening tag and stops before "</tr>". A name that is not
    // found gives an empty string, so a following contains() check fails rather than looking at
    // another row.
    const int begin = document.lastIndexOf(rowStart, at);
    const int end = document.indexOf(QLatin1String("</tr>\n"), at);
    return document.mid(begin, end - begin);
}

} // namespace

class TestStartErgebnisListHtml : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name plus "_data": the latter fills a table,
    // and the test then runs once for each of its rows. Renaming one without the other breaks the
    // pair.
    void nothingToWrite_data();
    void nothingToWrite();
    void wholeResultsList();
    void rowLimit();
    void areaPageBreaks_data();
    void areaPageBreaks();
    void disciplineHead_data();
    void disciplineHead();
    void pauses_data();
    void pauses();
    void struckNames_data();
    void struckNames();
    void nameGroups();
    void marks_data();
    void marks();
    void disciplineColumn_data();
    void disciplineColumn();
    void plainList();
    void juryBlock();
    void dataTextsEscaped();
    void listFromScoreDatabase();
};

// An empty list, a null first entry or a negative row limit: only the
// beginning and the ending of the document (with the jury).
void TestStartErgebnisListHtml::nothingToWrite_data()
{
    // The second and third cases also hold a starter, so their empty output comes from the null
    // entry or the limit and not from an empty list.
    QTest::addColumn<int>("entries"); // 0 none, 1 a null first entry, 2 a starter
    QTest::addColumn<int>("rowLimit");
    QTest::addColumn<bool>("jury");
    QTest::newRow("empty list") << 0 << 0 << false;
    QTest::newRow("null first entry") << 1 << 0 << false;
    QTest::newRow("negative row limit") << 2 << -1 << false;
    QTest::newRow("empty list with jury") << 0 << 0 << true;
}

void TestStartErgebnisListHtml::nothingToWrite()
{
    QFETCH(int, entries);
    QFETCH(int, rowLimit);
    QFETCH(bool, jury);
    StartErgebnisList list;
    list.autoDelete = true;
    // The null goes in before the starter: for entries == 1 the list is null, then Anna, and for
    // entries == 2 it is Anna alone. Swapping the two steps would no longer test a null in first
    // position.
    if (entries == 1)
        list.append(nullptr);
    if (entries >= 1)
        add(list, starterEntry(101, QStringLiteral("Anna")));
    const QStringList names = { QStringLiteral("Hans") };
    // The comparison covers the complete string, so a stray caption or table head would be noticed
    // as well.
    QString expected = QStringLiteral("<html>\n</table>\n");
    if (jury)
        expected += QStringLiteral("<p></p><p></p><b>Jury</b>\n<table width=\"100%\">\n<tr><td>Hans</td></table>\n");
    expected += QStringLiteral("</html>");
    QCOMPARE(html(list, L::ResultList, L::HtmlCaptions | L::HtmlClub, rowLimit, jury ? &names : nullptr), expected);
}

// The whole document of a small results list, tag for tag.
void TestStartErgebnisListHtml::wholeResultsList()
{
    // The starter in second place is added before the winner, while the expected document shows
    // place 1 first. The order of adding therefore must not show in a results list.
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB, QStringLiteral("1er Kunst Frauen")));
    StartErgebnisList_t second = starterEntry(102, QStringLiteral("Berta"), singleWomenB, 2, 9000);
    toCharBuffer(second.club, QStringLiteral("RSV Blitz"), 32);
    add(list, second);
    StartErgebnisList_t first = starterEntry(101, QStringLiteral("Anna"), singleWomenB, 1, 9850);
    toCharBuffer(first.club, QStringLiteral("RV Adler"), 32);
    add(list, first);

    // The column counts of the rows have to agree. The discipline row spans 3 + 1 + 2 = 6 columns,
    // the caption row has six cells, and a starter row has five, with the club cell spanning two.
    // The widths of the caption row add up to 100%: 8 + 37 + 10 + 27 + 8 + 10. Points are held in
    // hundredths and written with a decimal comma, so 9850 becomes 98,50.
    const QString expected = QStringLiteral(
        "<html>\n"
        "<table width=\"100%\">\n<thead>"
        "<tr><th rowspan=\"1\" colspan=\"3\" align=\"left\"><b>1er Kunst Frauen</b></th>\n"
        "<th valign=\"bottom\" rowspan=\"1\" colspan=\"1\"></th>"
        "<th align=\"right\" valign=\"bottom\" colspan=\"2\"><b></b></th></tr>\n"
        "<tr  style='page-break-inside:avoid'>\n"
        "<th width=\"8%\" align=\"center\"><b>Platz</b></th>\n"
        "<th width=\"37%\" align=\"left\"><b>Name</b></th>\n"
        "<th align=\"left\" width=\"10%\"><b>Verein</b></th><th align=\"left\" width=\"27%\"><b></b></th>\n"
        "<th align=\"right\" width=\"8%\"><b>Aufg.</b></th>\n"
        "<th align=\"right\" width=\"10%\"><b>Ausgef.</b></th>\n"
        "</tr></thead>\n"
        "<tr  style='page-break-inside:avoid'>\n"
        "<td align=\"center\">1 </td>\n"
        "<td align=\"left\">Anna</td>\n"
        "<td align=\"left\" colspan=\"2\">RV Adler</td>\n"
        "<td align=\"right\">100,00</td>\n"
        "<td width=\"10%\" align=\"right\">98,50</td>\n"
        "</tr>\n"
        "<tr  style='page-break-inside:avoid'>\n"
        "<td align=\"center\">2 </td>\n"
        "<td align=\"left\">Berta</td>\n"
        "<td align=\"left\" colspan=\"2\">RSV Blitz</td>\n"
        "<td align=\"right\">100,00</td>\n"
        "<td width=\"10%\" align=\"right\">90,00</td>\n"
        "</tr>\n"
        "</table>\n"
        "</html>");
    QCOMPARE(html(list, L::ResultList, L::HtmlCaptions | L::HtmlClub), expected);
}

// The limit counts starter rows and not list entries: the header in front of the ten starters does
// not use up one of the three. A limit of 0 means no limit, unlike a negative one, which writes no
// rows.
void TestStartErgebnisListHtml::rowLimit()
{
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB));
    for (int i = 0; i < 10; ++i)
        add(list, starterEntry(101 + i, QStringLiteral("S%1").arg(i), singleWomenB, i + 1, 9000 - i));
    const QString limited = html(list, L::ResultList, L::HtmlCaptions, 3);
    QCOMPARE(rows(limited), 3);
    // Stopping early must still close the last row, the table and the document.
    QVERIFY(limited.endsWith(QLatin1String("</tr>\n</table>\n</html>")));
    QCOMPARE(rows(html(list, L::ResultList, L::HtmlCaptions, 0)), 10);
}

// A start list breaks the page before the first starter of each further
// area, within a discipline or at a new one; a list that begins in a later
// area does not begin with an empty page.
void TestStartErgebnisListHtml::areaPageBreaks_data()
{
    // Two neighbouring areas follow each other in each case, hence one break. The last case uses
    // areas 2 and 3, where a break before area 2 as well would make the count 2.
    QTest::addColumn<int>("firstArea");
    QTest::addColumn<bool>("newDiscipline"); // area 2 begins a discipline of its own
    QTest::addColumn<int>("breaks");
    QTest::newRow("one discipline over two areas") << 1 << false << 1;
    QTest::newRow("area 2 with its own discipline") << 1 << true << 1;
    QTest::newRow("starting in area 2") << 2 << false << 1;
}

void TestStartErgebnisListHtml::areaPageBreaks()
{
    QFETCH(int, firstArea);
    QFETCH(bool, newDiscipline);
    QFETCH(int, breaks);
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB, QStringLiteral("Frauen")));
    // This header is in the list even when no starter belongs to its discipline. The last check of
    // the test relies on that: a header without starters must not appear after the break.
    add(list, headerEntry(singleWomenB + 1, QStringLiteral("Frauen A")));
    // The area is given through the start number alone, as its hundreds: area 1 has 101 to 105 and
    // area 2 has 201 to 205.
    for (int area = firstArea; area < firstArea + 2; ++area) {
        for (int n = 1; n <= 5; ++n) {
            const int discipline = newDiscipline && area == 2 ? singleWomenB + 1 : singleWomenB;
            add(list, starterEntry(area * 100 + n, QStringLiteral("S%1").arg(area * 100 + n), discipline));
        }
    }
    const QString document = html(list, L::StartList, L::HtmlCaptions);
    const QString pageBreak = QStringLiteral("<p style='page-break-before:always'>\n");
    QCOMPARE(document.count(pageBreak), breaks);
    QCOMPARE(rows(document), 10);
    // The count was compared before, and a failed comparison leaves the test, so a break exists
    // here and the first one found is the one to split at.
    const int at = document.indexOf(pageBreak);
    const QString before = document.left(at);
    const QString after = document.mid(at);
    // The number of the second area in the list, which is firstArea + 1. For a list beginning in
    // area 2 it is 3, so S205 must stand before the break and S301 after it.
    const int areaTwo = firstArea == 1 ? 2 : 3;
    QVERIFY(before.contains(QStringLiteral(">S%1<").arg((areaTwo - 1) * 100 + 5)));
    QVERIFY(after.contains(QStringLiteral(">S%1<").arg(areaTwo * 100 + 1)));
    QVERIFY(!after.contains(QStringLiteral(">S%1<").arg((areaTwo - 1) * 100 + 5)));
    // The break comes between two tables.
    QVERIFY(before.endsWith(QLatin1String("</table><br>\n")));
    // The new page begins with a complete table head, so its captions do not depend on the page
    // before.
    QVERIFY(after.mid(pageBreak.size()).startsWith(QLatin1String("<table width=\"100%\">\n<thead>")));
    // The header of area 2's discipline goes with it.
    QCOMPARE(after.contains(QLatin1String("Frauen A")), newDiscipline);
}

void TestStartErgebnisListHtml::disciplineHead_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("begin");
    QTest::addColumn<QString>("head");

    // The start of the discipline row with two column spans left open. Together with the last
    // cell's span of 2 they must give the table's column count: 3 + 2 + 2 = 7, or 4 + 3 + 2 = 9
    // when two more columns are shown.
    const QString start = QStringLiteral("<tr><th rowspan=\"1\" colspan=\"%1\" align=\"left\"><b>Frauen</b></th>\n"
                                         "<th valign=\"bottom\" rowspan=\"1\" colspan=\"%2\">");
    const QString quali =
        QStringLiteral("</th><th align=\"right\" valign=\"bottom\" colspan=\"2\"><b>Quali: 45,50</b></th></tr>\n");
    const int flags = L::HtmlCaptions | L::HtmlClub | L::HtmlQuali | L::HtmlTimes;
    // 7 columns: first, name, middle, club, declared, result, marks.
    QTest::newRow("start list, first day") << 1 << flags << 9 * 3600 + 30 * 60
                                           << start.arg(3).arg(2) + "<b>Beginn: 09:30</b>" + quali;
    // Begin times are seconds from midnight of the first day. 2 * 86400 skips two whole days,
    // which makes it the third day, and the remaining 36000 seconds are 10:00. On the first day no
    // day is added.
    QTest::newRow("start list, third day") << 1 << flags << 2 * 86400 + 10 * 3600
                                           << start.arg(3).arg(2) + "<b>Beginn: 10:00 (3. Tag)</b>" + quali;
    // A begin of 0 stands for "not set" and not for midnight, so the cell stays empty although the
    // flag for times is given.
    QTest::newRow("start list without begin time") << 1 << flags << 0 << start.arg(3).arg(2) + quali;
    // The begin time is set here and the flag is on, so it is the list kind that suppresses the
    // time.
    QTest::newRow("results list: no times") << 0 << flags << 9 * 3600 << start.arg(3).arg(2) + quali;
    // 9 columns with the best and check-sum columns.
    QTest::newRow("nine columns") << 1 << (flags | L::HtmlBest | L::HtmlCheckSum) << 9 * 3600 + 30 * 60
                                  << start.arg(4).arg(3) + "<b>Beginn: 09:30</b>" + quali;
}

void TestStartErgebnisListHtml::disciplineHead()
{
    QFETCH(int, kind);
    QFETCH(int, flags);
    QFETCH(int, begin);
    QFETCH(QString, head);
    StartErgebnisList list;
    // The qualification points are in hundredths like the results: 4550 is written as 45,50.
    add(list, headerEntry(singleWomenB, QStringLiteral("Frauen"), begin, 4550));
    add(list, starterEntry(101, QStringLiteral("Anna"), singleWomenB, 1, 9000));
    QVERIFY(html(list, kind, flags).contains(head));
}

void TestStartErgebnisListHtml::pauses_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("mark");
    QTest::addColumn<QString>("paragraph");

    // Pause lengths are in seconds. 600 gives 10 minutes; 4500 is 75 minutes and is written as
    // hours, 1:15.
    const int times = L::HtmlCaptions | L::HtmlTimes;
    QTest::newRow("minutes") << times << 9 * 3600 << 600 << 0 << "<p align=\"center\"><b>Pause: 10 min</b></p>";
    QTest::newRow("hours") << times << 9 * 3600 << 4500 << 0 << "<p align=\"center\"><b>Pause: 1:15 h</b></p>";
    // From 23:00 on, two hours run past midnight, so the line announces the next day instead of
    // the length of the pause.
    QTest::newRow("next day") << times << 23 * 3600 << 7200 << 0
                              << "<p align=\"center\"><b>------- nächster Tag -------</b></p>";
    // The cast gives the cell the type declared for its column. Qt Test compares the two types and
    // stops the run when they differ.
    QTest::newRow("without times") << int(L::HtmlCaptions) << 9 * 3600 << 600 << 0 << "";
    // Same times and length as the first case, so the missing paragraph is due to the mark alone.
    QTest::newRow("marked pause") << times << 9 * 3600 << 600 << 201 << "";
}

void TestStartErgebnisListHtml::pauses()
{
    QFETCH(int, flags);
    QFETCH(int, begin);
    QFETCH(int, length);
    QFETCH(int, mark);
    QFETCH(QString, paragraph);
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB, QStringLiteral("Frauen"), begin));
    add(list, starterEntry(101, QStringLiteral("Anna")));
    add(list, pauseEntry(length, mark));
    add(list, starterEntry(102, QStringLiteral("Berta")));
    const QString document = html(list, L::StartList, flags);
    // A pause is never a starter row, and both starters must survive whether or not the pause is
    // written.
    QCOMPARE(rows(document), 2);
    QCOMPARE(document.count(QLatin1String("<p align=\"center\">")), paragraph.isEmpty() ? 0 : 1);
    // The remaining checks concern the split into two tables, which is expected where a paragraph
    // was written.
    if (paragraph.isEmpty())
        return;
    // The rows after the pause go on in a new table under a head row
    // without captions.
    const QString emptyHead = QStringLiteral("<table width=\"100%\">\n<thead>") + rowStart
                              + QStringLiteral("<th width=\"8%\" align=\"center\"><b></b></th>\n");
    QVERIFY(document.contains(QStringLiteral("</tr>\n</table><br>\n") + paragraph + emptyHead));
    // A paragraph put after the second starter would pass the check above, since that looks at the
    // table borders and not at the names.
    QVERIFY(document.indexOf(paragraph) < document.indexOf(QLatin1String(">Berta<")));
}

void TestStartErgebnisListHtml::struckNames_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("nameCell");
    QTest::addColumn<QString>("first");
    // The place cell is blank for the three special results, but the name is struck only for the
    // first two: a starter without a result may still be on the way.
    QTest::newRow("absent") << int(ERGEBNIS_ABSENT) << "<s>Anna</s>" << "<td align=\"center\">  </td>\n";
    QTest::newRow("medical certificate") << int(ERGEBNIS_ATTEST) << "<s>Anna</s>" << "<td align=\"center\">  </td>\n";
    QTest::newRow("no result") << int(ERGEBNIS_NO_RESULT) << "Anna" << "<td align=\"center\">  </td>\n";
    QTest::newRow("points") << 9000 << "Anna" << "<td align=\"center\">1 </td>\n";
}

void TestStartErgebnisListHtml::struckNames()
{
    QFETCH(int, result);
    QFETCH(QString, nameCell);
    QFETCH(QString, first);
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB));
    // Place 1 is passed in for each case, so a blank place cell is decided by the result and not
    // by a missing place.
    add(list, starterEntry(101, QStringLiteral("Anna"), singleWomenB, 1, result));
    const QString document = html(list, L::ResultList, L::HtmlCaptions);
    QVERIFY(document.contains(QStringLiteral("<td align=\"left\">%1</td>\n").arg(nameCell)));
    QVERIFY(document.contains(first));
}

// The names of a sheet's group instead of its name; from three names on
// the club cell shows the sheet name.
void TestStartErgebnisListHtml::nameGroups()
{
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB));
    const QStringList sheets = { QStringLiteral("Solo"), QStringLiteral("Paar"), QStringLiteral("Team"),
                                 QStringLiteral("Ohne") };
    // Gives the sheets the numbers 101 to 104 in order. The groups below use these numbers as keys
    // and leave out 104, so "Ohne" must keep its own name.
    for (int i = 0; i < sheets.size(); ++i) {
        StartErgebnisList_t e = starterEntry(101 + i, sheets.at(i), singleWomenB, i + 1, 9000 - i);
        toCharBuffer(e.club, QStringLiteral("RV Adler"), 32);
        add(list, e);
    }
    const StartErgebnisNameGroups groups = {
        { 101, { QStringLiteral("Anna Meier") } },
        { 102, { QStringLiteral("Anna Meier"), QStringLiteral("Berta Schulz") } },
        { 103, { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") } },
    };
    const QString document = html(list, L::ResultList, L::HtmlCaptions | L::HtmlClub | L::HtmlAthleteNames, 0,
                                  nullptr, &groups);
    const QString club = QStringLiteral("<td align=\"left\" colspan=\"2\">%1</td>\n");
    // One name is written plainly, while two or more are joined with " / " and set small. With
    // three names the sheet name "Team" would be lost from the name cell, so it takes the place of
    // the club.
    QVERIFY(rowOf(document, QLatin1String(">Anna Meier<")).contains(club.arg(QLatin1String("RV Adler"))));
    QVERIFY(rowOf(document, QLatin1String("<small>Anna Meier / Berta Schulz</small>"))
                .contains(club.arg(QLatin1String("RV Adler"))));
    QVERIFY(rowOf(document, QLatin1String("<small>A / B / C</small>")).contains(club.arg(QLatin1String("Team"))));
    QVERIFY(rowOf(document, QLatin1String(">Ohne<")).contains(club.arg(QLatin1String("RV Adler"))));

    // Without the flag the groups are not asked.
    const QString plain = html(list, L::ResultList, L::HtmlCaptions | L::HtmlClub, 0, nullptr, &groups);
    // The groups are still passed here, which shows that the flag decides and not the pointer.
    QVERIFY(!plain.contains(QLatin1String("Anna Meier")));
    QVERIFY(plain.contains(QLatin1String(">Paar<")));
}

// Q for results reaching the qualification points (above 0) of the
// discipline, then B for results at least as good as the best.
void TestStartErgebnisListHtml::marks_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("quali");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("best");
    QTest::addColumn<QString>("marks");
    const int both = L::HtmlBest | L::HtmlQuali;
    // Exactly 9000 of 9000 points is enough for Q, while 9000 against a best of 9500 gives no B.
    QTest::newRow("qualified") << both << 9000 << 9000 << 9500 << "<b>Q</b>";
    QTest::newRow("qualified and best equalled") << both << 9000 << 9500 << 9500 << "<b>Q</b><b>B</b>";
    // One hundredth below the qualification points loses the Q; the B is judged separately against
    // 8000.
    QTest::newRow("best only") << both << 9000 << 8999 << 8000 << "<b>B</b>";
    // Taken as a limit, 0 would be reached by the 100 points here. It has to mean that the
    // discipline has no qualification.
    QTest::newRow("no qualification points") << both << 0 << 100 << 9000 << "";
    // This case and the next use numbers that would earn both marks, so the missing one is left
    // out because of its flag.
    QTest::newRow("best flag only") << int(L::HtmlBest) << 9000 << 9500 << 9000 << "<b>B</b>";
    QTest::newRow("quali flag only") << int(L::HtmlQuali) << 9000 << 9500 << 9000 << "<b>Q</b>";
}

void TestStartErgebnisListHtml::marks()
{
    QFETCH(int, flags);
    QFETCH(int, quali);
    QFETCH(int, result);
    QFETCH(int, best);
    QFETCH(QString, marks);
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB, QString(), 0, quali));
    StartErgebnisList_t e = starterEntry(101, QStringLiteral("Anna"), singleWomenB, 1, result);
    e.Bestleistung = best;
    add(list, e);
    const QString document = html(list, L::ResultList, L::HtmlCaptions | flags);
    // The marks cell follows the result and ends the row. It is written even when empty, which
    // keeps the row as wide as the head, where the result caption spans both columns.
    QVERIFY(document.contains(QStringLiteral("<td width=\"10%\" align=\"right\">%1</td>\n"
                                             "<td width=\"5%\" align=\"center\">%2</td>\n</tr>\n")
                                  .arg(QString::fromLatin1(formatPoints(result)), marks)));
    QVERIFY(document.contains(QLatin1String("<th align=\"right\" rowspan=\"1\" colspan=\"2\"><b>ausgefahren</b>")));
}

// One table for all disciplines, each row with its code, the federation or
// nation behind the club.
void TestStartErgebnisListHtml::disciplineColumn_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QString>("code");
    QTest::newRow("1erSWB") << 1 << 2 << 3 << "1erSWB";
    QTest::newRow("6KREM") << 6 << 2 << 7 << "6KREM";
    QTest::newRow("4ERSMD") << 5 << 1 << 1 << "4ERSMD";
    QTest::newRow("2erJM") << 2 << 1 << 6 << "2erJM";
    QTest::newRow("4KRSWA") << 4 << 2 << 4 << "4KRSWA";
    QTest::newRow("6ERSM") << 7 << 2 << 5 << "6ERSM";
    // An unknown discipline replaces just its own part with question marks; the rest of the code
    // is still formed.
    QTest::newRow("unknown discipline") << 3 << 2 << 2 << "???SWC";
}

void TestStartErgebnisListHtml::disciplineColumn()
{
    QFETCH(int, discipline);
    QFETCH(int, gender);
    QFETCH(int, ageClass);
    QFETCH(QString, code);
    StartErgebnisList list;
    const int id = makeCombinedID(discipline, gender, ageClass);
    add(list, headerEntry(singleWomenB, QStringLiteral("Frauen")));
    add(list, starterEntry(101, QStringLiteral("Anna")));
    add(list, headerEntry(id, QStringLiteral("Andere")));
    StartErgebnisList_t e = starterEntry(102, QStringLiteral("Berta"), id);
    toCharBuffer(e.club, QStringLiteral("RSV Blitz"), 32);
    toCharBuffer(e.Nation, QStringLiteral("SUI"), 4);
    add(list, e);
    const QString document =
        html(list, L::StartList, L::HtmlCaptions | L::HtmlClub | L::HtmlNation | L::HtmlDiscipline | L::HtmlTimes);
    // With the code in each row the disciplines need no head of their own, so the second header
    // opens no new table and its text does not appear.
    QCOMPARE(document.count(QLatin1String("<table")), 1);
    QVERIFY(!document.contains(QLatin1String("Andere")));
    QVERIFY(document.contains(QLatin1String("<th width=\"10%\" align=\"center\"><b>Diszi</b></th>\n")));
    QVERIFY(document.contains(QLatin1String("<b>Verein / Diszi</b>")));
    const QString row = rowOf(document, QLatin1String(">Berta<"));
    QVERIFY(row.contains(QStringLiteral("<td align=\"center\">%1</td>\n").arg(code)));
    QVERIFY(row.contains(QLatin1String("<td align=\"left\">RSV Blitz (SUI)</td>\n")));
    // The starter of the other discipline keeps her own code, so the code is taken from the row
    // and not from the last header.
    QVERIFY(rowOf(document, QLatin1String(">Anna<")).contains(QLatin1String("<td align=\"center\">1erSWB</td>\n")));

    // Without the club column the nation follows the name.
    const QString noClub = html(list, L::StartList, L::HtmlCaptions | L::HtmlNation | L::HtmlDiscipline);
    QVERIFY(noClub.contains(QLatin1String("<td align=\"left\">Berta (SUI)</td>\n")));
}

// A plain list keeps only captions, club, nation and federation, and leaves
// a missing result empty.
void TestStartErgebnisListHtml::plainList()
{
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB));
    // Place 0 and no result, combined with the out-of-competition field below, make the row differ
    // between the list kinds: the plain list shows the start number before "AK" and an empty
    // result.
    StartErgebnisList_t e = starterEntry(101, QStringLiteral("Anna"), singleWomenB, 0, ERGEBNIS_NO_RESULT);
    e.isOOC = 1;
    toCharBuffer(e.Verband, QStringLiteral("BDR"), 32);
    add(list, e);
    // Three of these flags must have no effect in a plain list: best, check sum and "no declared".
    // That is why the "Aufg." caption is expected although its removal is asked for.
    const int flags = L::HtmlCaptions | L::HtmlBest | L::HtmlNoDeclared | L::HtmlCheckSum | L::HtmlFederation;
    const QString document = html(list, L::PlainList, flags);
    QVERIFY(!document.contains(QLatin1String("Bestl.")));
    QVERIFY(!document.contains(QStringLiteral("Prüfs.")));
    QVERIFY(document.contains(QLatin1String("<b>Aufg.</b>")));
    QVERIFY(document.contains(QLatin1String("<b>Start</b>")));
    QVERIFY(document.contains(QLatin1String("<th width=\"10%\" align=\"center\"><b>Verband</b></th>\n")));
    QVERIFY(document.contains(QLatin1String("<td align=\"center\">BDR</td>\n")));
    QVERIFY(document.contains(QLatin1String("<td align=\"center\">101 AK </td>\n")));
    QVERIFY(document.contains(QLatin1String("<td width=\"10%\" align=\"right\"></td>\n")));

    // The same entries and flags as a results list: the missing result is now spelled out, and
    // "AK" stands without the start number.
    QVERIFY(html(list, L::ResultList, flags).contains(QLatin1String("<td width=\"10%\" align=\"right\">Fehlt</td>\n")));
    QVERIFY(html(list, L::ResultList, flags).contains(QLatin1String("<td align=\"center\">AK </td>\n")));
}

void TestStartErgebnisListHtml::juryBlock()
{
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB));
    add(list, starterEntry(101, QStringLiteral("Anna")));
    // Three names fill a row, so four are needed to see the change to a second row. The width of
    // 600 must reach the jury table as well as the main one.
    const QStringList jury = { "A", "B", "C", "D" };
    QString out;
    L::toHtml(out, list, L::ResultList, L::HtmlCaptions, 0, 600, &jury, nullptr);
    QVERIFY(out.startsWith(QLatin1String("<html>\n<table width=\"600\">\n<thead>")));
    QVERIFY(out.endsWith(QLatin1String("</table>\n<p></p><p></p><b>Jury</b>\n<table width=\"600\">\n"
                                       "<tr><td>A</td><td>B</td><td>C</td></tr>\n<tr><td>D</td></table>\n</html>")));
    // An empty jury list counts like a null pointer: neither heading nor table is written.
    const QStringList none;
    L::toHtml(out, list, L::ResultList, L::HtmlCaptions, 0, 600, &none, nullptr);
    QVERIFY(out.endsWith(QLatin1String("</tr>\n</table>\n</html>")));
}

// Names, clubs and discipline texts from the network or an import may hold
// markup characters: they come out as text.
void TestStartErgebnisListHtml::dataTextsEscaped()
{
    StartErgebnisList list;
    add(list, headerEntry(singleWomenB, QStringLiteral("1er <Frauen> & Co")));
    // The name contains a complete tag. Written unescaped it would give "<b>& Co", which the check
    // for "<b>&" further down would find.
    StartErgebnisList_t e = starterEntry(101, QStringLiteral("Anna <b>& Co"));
    toCharBuffer(e.club, QStringLiteral("RV <Adler> & Söhne"), 32);
    toCharBuffer(e.Verband, QStringLiteral("B&R"), 32);
    add(list, e);
    const QStringList jury = { QStringLiteral("Hans <i>Richter</i> & Sohn") };
    // The key matches no starter, so with the flag for athlete names on, the sheet's own name is
    // used and its escaping is tested on that path.
    const StartErgebnisNameGroups groups = { { 999, { QStringLiteral("nie") } } };
    const QString document =
        html(list, L::ResultList, L::HtmlCaptions | L::HtmlClub | L::HtmlFederation | L::HtmlAthleteNames, 0, &jury,
             &groups);
    QVERIFY(document.contains(QLatin1String("<b>1er &lt;Frauen&gt; &amp; Co</b>")));
    QVERIFY(document.contains(QLatin1String("<td align=\"left\">Anna &lt;b&gt;&amp; Co</td>\n")));
    QVERIFY(document.contains(QStringLiteral("<td align=\"left\">RV &lt;Adler&gt; &amp; Söhne</td>\n")));
    QVERIFY(document.contains(QLatin1String("<td align=\"center\">B&amp;R</td>\n")));
    QVERIFY(document.contains(QLatin1String("<td>Hans &lt;i&gt;Richter&lt;/i&gt; &amp; Sohn</td>")));
    QVERIFY(!document.contains(QLatin1String("<b>&")));

    // The names are escaped one by one, while the surrounding small tags and the separator remain
    // markup written by the list itself.
    const StartErgebnisNameGroups names = { { 101, { QStringLiteral("A<B"), QStringLiteral("C&D") } } };
    QVERIFY(html(list, L::ResultList, L::HtmlCaptions | L::HtmlAthleteNames, 0, nullptr, &names)
                .contains(QLatin1String("<small>A&lt;B / C&amp;D</small>")));
}

// A list as the score database builds it is a document the rich-text
// engine reads.
void TestStartErgebnisListHtml::listFromScoreDatabase()
{
    DebugLog log;
    RorezarivIvezeDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("Velto.ldb")), false));
    Club club = newClub(QStringLiteral("RV Adler & Co"));
    club.Verband = QStringLiteral("BDR");
    const int clubId = db.insertVerein(club);
    Athlete a = newPerson(QStringLiteral("Anna"), QStringLiteral("Adler"), clubId);
    Athlete b = newPerson(QStringLiteral("Berta"), QStringLiteral("Blitz"), clubId);
    const int anna = db.insertSportler(a);
    const int berta = db.insertSportler(b);
    QVERIFY(clubId > 0 && anna > 0 && berta > 0);
    // An athlete id of 0 marks the pair. It selects discipline 2 with both athletes below, while
    // the other two sheets become single entries in discipline 1.
    const QList<QPair<QString, int>> sheets = { { QStringLiteral("Anna Adler"), anna },
                                                { QStringLiteral("Berta Blitz"), berta },
                                                { QStringLiteral("Paar <A&B>"), 0 } };
    int startNr = 101;
    for (const auto& sheet : sheets) {
        Starter_t s = plainEntry(clubId, sheet.first, sheet.second ? 1 : 2,
                                 sheet.second ? QList<int>{ sheet.second } : QList<int>{ anna, berta });
        s.aufgestellt = 10000;
        const int id = db.insertStarter(s);
        QVERIFY(id > 0);
        // The number goes up after each use, giving 101, 102 and 103 in the order of the sheets.
        // The entry has to be stored first, because its id is needed here and for the judgement.
        db.setStartNr(StarterIdPair{ id, startNr++ });
        ACJudgementData judgement;
        judgement.WbID = id;
        judgement.WettID = 1;
        judgement.Gericht = 1;
        judgement.State = 4;
        judgement.AbzugAusf = 100;
        QVERIFY(db.insertJudgement(judgement) > 0);
        judgement.timeStamp = QDateTime::fromSecsSinceEpoch(1000);
        QVERIFY(db.updateJudgement(judgement));
    }
    StartErgebnisList list;
    QVERIFY(db.getErgebnisListe(list, 1, 0, QString()));
    // Three starters and two headers, one for each of the two disciplines used.
    QCOMPARE(list.size(), 5);

    const int flags = L::HtmlCaptions | L::HtmlClub | L::HtmlBest | L::HtmlQuali | L::HtmlCheckSum;
    // The same list is rendered in each kind, so a text lost or a tag broken in one of them is
    // found with identical data.
    for (int kind : { 0, 1, 2 }) {
        QString out;
        L::toHtml(out, list, kind, flags, 0, 0, nullptr, nullptr);
        QTextDocument document;
        document.setHtml(out);
        const QString text = document.toPlainText();
        QVERIFY2(text.contains(QLatin1String("Anna Adler")), qPrintable(out));
        // Stored texts have their "&" made "+"; the "<" stays text.
        QVERIFY2(text.contains(QLatin1String("Paar <A+B>")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("RV Adler + Co")));
        // The plain text has lost the tags that the engine understood. A "<td" left in it would
        // mean that markup was escaped by mistake or read as text.
        QVERIFY(!text.contains(QLatin1String("<td")));
    }
}

JORV_TEST_MAIN(TestStartErgebnisListHtml)

} // namespace tst_startergebnislisthtml
#include "tst_startergebnislisthtml.moc"
