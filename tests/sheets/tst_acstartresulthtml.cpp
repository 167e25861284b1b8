/*
 * Builds small start and result lists in memory, renders them with toHtml and checks the markup,
 * either as one exact string or by telling fragments. Rows that depend on state, list type or
 * discipline come from data tables. Where text checks are not enough, the HTML goes through
 * QTextDocument to count real tables, or through a PDF to count printed pages. Each test fills its
 * own list, and toHtml both appends to the string it gets and writes into the list it is called
 * on, so several tests render a copy. The one global setting touched is the properties database,
 * which otherColumns attaches and detaches around its call.
 */
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace tst_acstartresulthtml {

namespace {

using L = ACStartResultlist;

const int single = makeCombinedID(1, 2, 3); // "1erSWB"
// Differs from single in the discipline alone, so a step from one to the other in a list starts a
// new group with its own table.
const int pair = makeCombinedID(2, 2, 3);
// Tests that span days add whole days to this date, so the expected "2. Tag" and "3. Tag" texts
// follow from the offsets and not from the calendar.
const QDate day1(2024, 5, 4);

// Builds one entry with a fixed club and execution value. Points are whole hundredths: 15000 shows
// as 150,00. The start number carries the area in its hundreds, so 101 belongs to area 1 and 201
// to area 2. The states used here are 4 for a final result, 5 for a medical certificate, 2 for
// aborted, 6 for absent and 7 for not yet judged.
ACStartResult entry(int startNumber, const QString& name, int state, int result, int declared, int best = 0,
                    int combinedId = single)
{
    ACStartResult e;
    e.startNumber = startNumber;
    e.sheetName = name;
    e.state = state;
    e.result = result;
    e.declared = declared;
    e.best = best;
    e.combinedId = combinedId;
    e.avgExecution = 50;
    e.clubs << QStringLiteral("RV Adler");
    // Only two titles exist: every ID other than single gets the second one, also the many IDs of
    // the discipline code test, which therefore looks at the code cell and not at the title.
    e.disciplineTitle = combinedId == single ? QStringLiteral("1er Kunst B") : QStringLiteral("2er Kunst B");
    return e;
}

// Two final entries tied, a medical certificate and one not yet judged.
L smallList()
{
    L list;
    list.entries << entry(101, QStringLiteral("Anna Meier"), 4, 15000, 16000, 14000)
                 << entry(102, QStringLiteral("Berta Schulz"), 4, 15000, 15500, 15000)
                 << entry(103, QStringLiteral("Clara Vogt"), 5, -99998, 12000)
                 << entry(104, QStringLiteral("Dora"), 7, 0, 11000);
    // Gives this entry two clubs, so the club cell has to join them in list order: "RSV Blitz / RV
    // Adler".
    list.entries[1].clubs.prepend(QStringLiteral("RSV Blitz"));
    return list;
}

// Plain, case-sensitive text search. Counting "<table" does not pick up "</table>", because the
// slash stands between, so opening and closing tags can be counted apart.
int count(const QString& text, const QString& part)
{
    return text.count(part);
}

// The tables QTextDocument finds in the HTML, nested ones included.
int documentTables(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    int tables = 0;
    // Walks the frame tree breadth first: each frame taken from the front adds its children at the
    // back, so tables inside tables are reached too. The root frame is a plain frame and is not
    // counted itself.
    QList<QTextFrame*> frames{document.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame* frame = frames.takeFirst();
        // QTextTable derives from QTextFrame, and the cast gives null for any other kind of frame.
        if (qobject_cast<QTextTable*>(frame))
            ++tables;
        frames += frame->childFrames();
    }
    return tables;
}

// Prints the HTML on A4 into a temporary PDF and reads the page count from the PDF's page tree.
// Returns -1 if the file can't be opened or no count is found, which matches no expected page
// number and so fails the comparison.
int pdfPages(const QString& html)
{
    const QString path = tempFilePath(QStringLiteral("list.pdf"));
    {
        // The inner block ends the writer's life before the file is read back, so that the PDF is
        // complete on disk by then.
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(1200);
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // Latin-1 maps each byte to exactly one character, so the binary streams in the PDF can't
    // upset the conversion or the text search.
    const QString pdf = QString::fromLatin1(bytes.constData(), bytes.size());
    // The dot must match line breaks, as the count may stand on a later line than the type. The
    // lazy match stops at the first count after the page tree's type.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("/Type /Pages.*?/Count (\\d+)"),
                                                         QRegularExpression::DotMatchesEverythingOption)
                                          .match(pdf);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the rows
// of its namesake. As the class has Q_OBJECT and lives in a .cpp file, the .moc include at the end
// of the file is needed.
class TestACStartResultHtml : public QObject
{
    Q_OBJECT
private slots:
    void resultList();
    void startList();
    void columnHead();
    void otherColumns();
    void disciplineCodes_data();
    void disciplineCodes();
    void cells_data();
    void cells();
    void areaBreaks();
    void pauses();
    void groupHead();
    void juryBlock();
    void tablesBalanced_data();
    void tablesBalanced();
    void escapesDataTexts();
    void dayNumberOfAreaList();
};

// Compares the whole output of a results list. Anna and Berta tie at 150,00 and share place 1;
// Dora, not yet judged, and Clara, with a certificate, follow without a place, Clara's name struck
// through. Only Anna gets a B: her 150,00 beats her 140,00, while Berta merely equals her best.
// The title spans six of seven columns, leaving out the one for marks, and the seven widths add up
// to 100%.
void TestACStartResultHtml::resultList()
{
    L list = smallList();
    QString html;
    list.toHtml(html, L::ResultList, L::GroupHead | L::ColumnHead | L::ClubColumn | L::BestColumn);
    const QString expected = QStringLiteral(
        "<table width=\"100%\" cellpadding=\"1\">\n<thead>"
        "<tr><th colspan=\"6\" align=\"left\">1er Kunst B</th></tr>\n"
        "<tr><th align=\"center\" width=\"8%\">Platz</th><th align=\"left\" width=\"36%\">Name</th>"
        "<th align=\"left\" width=\"26%\">Verein</th><th align=\"right\" width=\"8%\">Aufg.</th>"
        "<th align=\"right\" width=\"8%\">Bestl.</th><th align=\"right\" width=\"10%\">Ausgef.</th>"
        "<th align=\"right\" width=\"4%\"></th></tr>\n"
        "</thead>"
        "<tr><td align=\"center\" style=\"white-space:pre\" >1</td><td align=\"left\" >Anna Meier</td>"
        "<td align=\"left\" >RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >160,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >140,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;150,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" ><b>B</b></td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space:pre\" >1</td><td align=\"left\" >Berta Schulz</td>"
        "<td align=\"left\" >RSV Blitz / RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >155,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >150,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;150,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" ></td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space:pre\" ></td><td align=\"left\" >Dora</td>"
        "<td align=\"left\" >RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >110,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >0,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;_____,___</td>"
        "<td align=\"right\" style=\"white-space:pre\" ></td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space:pre\" ></td><td align=\"left\" ><s>Clara Vogt</s></td>"
        "<td align=\"left\" >RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >120,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >0,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;Attest</td>"
        "<td align=\"right\" style=\"white-space:pre\" ></td></tr>\n"
        "</table><br>\n");
    QCOMPARE(html, expected);
    // toHtml stores the places in the list itself. The second of the two tied entries must hold 1
    // as well, not 2.
    QCOMPARE(list.entries.at(1).place, 1);
}

// The start list has no marks column, and its 4% go in equal parts to name and club: 36 and 26
// become 38 and 28. Results stay hidden behind the blank to be filled in, even for final entries,
// but the certificate still shows as "Attest".
void TestACStartResultHtml::startList()
{
    L list = smallList();
    // Puts 104 first and 101 last. The rows are still expected from 101 to 104, so toHtml has to
    // order them by start number.
    std::swap(list.entries[0], list.entries[3]);
    // Text already in the string must survive, as callers join several lists into one document.
    QString html = QStringLiteral("<p>before</p>");
    list.toHtml(html, L::StartList, L::GroupHead | L::ColumnHead | L::ClubColumn | L::BestColumn);
    const QString expected = QStringLiteral(
        "<p>before</p>"
        "<table width=\"100%\" cellpadding=\"1\">\n<thead>"
        "<tr><th colspan=\"6\" align=\"left\">1er Kunst B</th></tr>\n"
        "<tr><th align=\"center\" width=\"8%\">Start</th><th align=\"left\" width=\"38%\">Name</th>"
        "<th align=\"left\" width=\"28%\">Verein</th><th align=\"right\" width=\"8%\">Aufg.</th>"
        "<th align=\"right\" width=\"8%\">Bestl.</th><th align=\"right\" width=\"10%\">Ausgef.</th></tr>\n"
        "</thead>"
        "<tr><td align=\"center\" style=\"white-space:pre\" >101</td><td align=\"left\" >Anna Meier</td>"
        "<td align=\"left\" >RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >160,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >140,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;_____,___</td>"
        "</tr>\n"
        "<tr><td align=\"center\" style=\"white-space:pre\" >102</td><td align=\"left\" >Berta Schulz</td>"
        "<td align=\"left\" >RSV Blitz / RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >155,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >150,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;_____,___</td>"
        "</tr>\n"
        "<tr><td align=\"center\" style=\"white-space:pre\" >103</td><td align=\"left\" ><s>Clara Vogt</s></td>"
        "<td align=\"left\" >RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >120,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >0,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;Attest</td></tr>\n"
        "<tr><td align=\"center\" style=\"white-space:pre\" >104</td><td align=\"left\" >Dora</td>"
        "<td align=\"left\" >RV Adler</td>"
        "<td align=\"right\" style=\"white-space:pre\" >110,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >0,00</td>"
        "<td align=\"right\" style=\"white-space:pre\" >&nbsp;_____,___</td>"
        "</tr>\n"
        "</table><br>\n");
    QCOMPARE(html, expected);
}

void TestACStartResultHtml::columnHead()
{
    QString out = QStringLiteral("x");
    // One width for each possible column, in a fixed order, where 0 drops the column. The four
    // zeros leave eight header cells, and the remaining widths 8, 10, 10, 10, 10, 8, 40 and 4 make
    // 100. The leading "x" shows that the head is appended.
    L::htmlColumnHead(out, L::FinishedFirst, QVector<int>{8, 0, 10, 10, 10, 0, 10, 0, 0, 8, 40, 4});
    QCOMPARE(out, QStringLiteral("x<tr><th align=\"center\" width=\"8%\">Start</th>"
                                 "<th align=\"center\" width=\"10%\">Diszi</th>"
                                 "<th align=\"center\" width=\"10%\">Nation</th>"
                                 "<th align=\"center\" width=\"10%\">Verband</th>"
                                 "<th align=\"center\" width=\"10%\">Prüfs.</th>"
                                 "<th align=\"right\" width=\"8%\">x Multi</th>"
                                 "<th align=\"right\" width=\"40%\">Ausgef.</th>"
                                 "<th align=\"right\" width=\"4%\"></th></tr>\n"));
}

// Covers columns that displace one another. With nation and federation both asked for, only the
// nation cell appears, and the factor cell takes the place of the best result. The factor applies
// to the declared points, not to the result: 100,00 times 1.25 gives 125.00.
void TestACStartResultHtml::otherColumns()
{
    L list;
    list.entries << entry(101, QStringLiteral("A"), 4, 9000, 10000, 0, pair)
                 << entry(102, QStringLiteral("B"), 4, 9500, 8000);
    // The checksum is written as eight hex digits with leading zeros, so 0xABCD becomes 0000ABCD
    // and an entry without one shows 00000000.
    list.entries[0].checkSum = 0xABCD;
    list.entries[0].nations = QStringList{QStringLiteral("GER"), QStringLiteral("AUT")};
    list.entries[0].federations = QStringList{QStringLiteral("Hessen")};
    list.factors.insert(pair, 1.25);
    // A database of its own lets the test switch the decimal separator to a point without touching
    // other settings. It has to stay alive while JorvProps points to it.
    JorvDB props;
    QVERIFY(props.open(tempFilePath(QStringLiteral("props.ldb")), false));
    JorvProps::setDB(&props);
    QVERIFY(JorvProps::setDezimalSeparation('.'));
    QString html;
    list.toHtml(html, L::StartList, L::FactorColumn | L::CheckSumColumn | L::NationColumn | L::FederationColumn
                                        | L::BestColumn | L::NoDeclaredColumn);
    // Detached once the HTML is written, before props goes out of scope. The tests that follow
    // expect the decimal comma, which applies when no database is set.
    JorvProps::setDB(nullptr);
    QVERIFY2(html.startsWith(QStringLiteral("<table width=\"100%\" cellpadding=\"1\">\n"
                                            "<tr><td align=\"center\" style=\"white-space:pre\" >101</td>"
                                            "<td align=\"left\" >A</td><td align=\"center\" >GER / AUT</td>"
                                            "<td align=\"center\" style=\"white-space:pre\" >"
                                            "<small>0000ABCD</small></td>"
                                            "<td align=\"right\" style=\"white-space:pre\" >125.00</td>"
                                            "<td align=\"right\" style=\"white-space:pre\" >&nbsp;_____,___</td>"
                                            "</tr>\n")),
             qPrintable(html));
    // No factor for the discipline: an empty cell.
    QVERIFY(html.contains(QStringLiteral("<small>00000000</small></td>"
                                         "<td align=\"right\" style=\"white-space:pre\" ></td>")));
    // Without factors the best result shows instead.
    L plain = list;
    plain.factors.clear();
    QString best;
    plain.toHtml(best, L::ResultList, L::BestColumn | L::ColumnHead);
    QVERIFY(best.contains(QStringLiteral("<th align=\"right\" width=\"8%\">Bestl.</th>")));
    QVERIFY(!best.contains(QStringLiteral("x Multi")));
}

void TestACStartResultHtml::disciplineCodes_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QString>("code");
    QTest::newRow("1er women B") << 1 << 2 << 3 << "1erSWB";
    QTest::newRow("6KR women elite") << 6 << 2 << 7 << "6KREM";
    QTest::newRow("2er men D") << 2 << 1 << 1 << "2erSMD";
    QTest::newRow("4KR women C") << 4 << 2 << 2 << "4KRSWC";
    QTest::newRow("4ER men A") << 5 << 1 << 4 << "4ERSMA";
    QTest::newRow("6ER juniors") << 7 << 2 << 6 << "6ERJM";
    QTest::newRow("1er men class 5") << 1 << 1 << 5 << "1erSM";
    QTest::newRow("unknown discipline") << 3 << 2 << 7 << "???EW";
}

void TestACStartResultHtml::disciplineCodes()
{
    QFETCH(int, discipline);
    QFETCH(int, gender);
    QFETCH(int, ageClass);
    QFETCH(QString, code);
    L list;
    list.entries << entry(101, QStringLiteral("X"), 7, 0, 100, 0, makeCombinedID(discipline, gender, ageClass));
    QString html;
    list.toHtml(html, L::StartList, L::DisciplineColumn);
    // The code is matched together with the tags on both sides, so a code with an extra letter,
    // such as "1erSMB" where "1erSM" is due, fails.
    QVERIFY2(html.contains(QStringLiteral("<td align=\"center\" style=\"white-space:pre\" >") + code
                           + QStringLiteral("</td>")),
             qPrintable(html));
}

// The list types 0, 1 and 2 are results, start list and finished first. All rows use flags 0, so
// only the basic columns appear. "first" is the text of the leading cell, a place or a start
// number, and "resultCell" is what follows the non-breaking space in the last one.
void TestACStartResultHtml::cells_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("outOfCompetition");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("resultCell");
    QTest::newRow("results: final") << 0 << 0 << 4 << 12345 << false << "1" << "123,45";
    QTest::newRow("results: final out of competition") << 0 << 0 << 4 << 12345 << true << "AK" << "123,45";
    // A negative number never reaches the page: a final -50 is shown as 0,00 and still gets a
    // place.
    QTest::newRow("results: negative final") << 0 << 0 << 4 << -50 << false << "1" << "0,00";
    QTest::newRow("results: zero") << 0 << 0 << 4 << 0 << false << "1" << "0,00";
    // State 1 has no word of its own, so its negative result is shown as 0,00, while states 2 and
    // 6 in the next rows replace the number with a word.
    QTest::newRow("results: running") << 0 << 0 << 1 << -99999 << false << "" << "0,00";
    QTest::newRow("results: aborted") << 0 << 0 << 2 << -99999 << false << "" << "Abbruch";
    QTest::newRow("results: absent") << 0 << 0 << 6 << -99999 << false << "" << "Fehlt";
    QTest::newRow("results: open, out of competition") << 0 << 0 << 7 << 0 << true << "AK" << "_____,___";
    QTest::newRow("start: final") << 1 << 0 << 4 << 12345 << false << "101" << "_____,___";
    QTest::newRow("start: out of competition") << 1 << 0 << 4 << 12345 << true << "101 AK" << "_____,___";
    QTest::newRow("start: certificate") << 1 << 0 << 5 << -99998 << false << "101" << "Attest";
    // This list type mixes both views: a final entry shows its place in brackets, the others their
    // start number. An entry that is not final has an empty result cell as long as its result is
    // 0; 500 already shows as 5,00.
    QTest::newRow("finished first: final") << 2 << 0 << 4 << 12345 << false << "( 1 )" << "123,45";
    QTest::newRow("finished first: out of competition") << 2 << 0 << 4 << 12345 << true << "AK" << "123,45";
    QTest::newRow("finished first: open") << 2 << 0 << 7 << 0 << false << "101" << "";
    QTest::newRow("finished first: open with result") << 2 << 0 << 7 << 500 << false << "101" << "5,00";
    QTest::newRow("finished first: running") << 2 << 0 << 3 << 0 << false << "101" << "";
    QTest::newRow("finished first: negative") << 2 << 0 << 1 << -99999 << true << "101 AK" << "0,00";
}

void TestACStartResultHtml::cells()
{
    QFETCH(int, listType);
    QFETCH(int, flags);
    QFETCH(int, state);
    QFETCH(int, result);
    QFETCH(bool, outOfCompetition);
    QFETCH(QString, first);
    QFETCH(QString, resultCell);
    L list;
    list.entries << entry(101, QStringLiteral("X"), state, result, 100);
    list.entries.first().outOfCompetition = outOfCompetition;
    QString html;
    list.toHtml(html, listType, flags);
    QVERIFY2(html.contains(QStringLiteral("<tr><td align=\"center\" style=\"white-space:pre\" >") + first
                           + QStringLiteral("</td>")),
             qPrintable(html));
    // With flags 0 no marks column follows, so the result cell closes the row and the row's end
    // tag can be part of the match.
    QVERIFY2(html.contains(QStringLiteral("<td align=\"right\" style=\"white-space:pre\" >&nbsp;") + resultCell
                               + QStringLiteral("</td></tr>")),
             qPrintable(html));
    // Set on one line, the cells hold the texts they hold wrapping: the
    // exported files write those.
    QTextDocument oneLine;
    oneLine.setHtml(html);
    QTextDocument wrapping;
    // Dropping the style lets the same cells wrap. An ordinary space at the edge of a cell would
    // be kept in the one text and collapse in the other, so this holds only while the padding is a
    // non-breaking space.
    wrapping.setHtml(QString(html).remove(QStringLiteral(" style=\"white-space:pre\"")));
    QCOMPARE(oneLine.toPlainText(), wrapping.toPlainText());
}

// A start list begins a new page wherever the area changes, here between 102 and 201. The position
// is checked through the names B and C, and the effect through the page count of the printed PDF.
void TestACStartResultHtml::areaBreaks()
{
    L list;
    list.entries << entry(101, QStringLiteral("A"), 7, 0, 100) << entry(102, QStringLiteral("B"), 7, 0, 100)
                 << entry(201, QStringLiteral("C"), 7, 0, 100) << entry(202, QStringLiteral("D"), 7, 0, 100);
    const QString pageBreak = QStringLiteral("<p style='page-break-before:always'>\n");
    QString html;
    // Rendered from a copy, since toHtml changes its list and the original is split by area
    // further down.
    L whole = list;
    whole.toHtml(html, L::StartList, L::ColumnHead);
    QCOMPARE(count(html, pageBreak), 1);
    QVERIFY(html.startsWith(QStringLiteral("<table")));
    QVERIFY(html.indexOf(pageBreak) > html.indexOf(QStringLiteral(">B<")));
    QVERIFY(html.indexOf(pageBreak) < html.indexOf(QStringLiteral(">C<")));
    QCOMPARE(count(html, QStringLiteral("<table")), 2);
    QCOMPARE(count(html, QStringLiteral("</table>")), 2);

    // The list of area 2 alone starts with its table: one page.
    QString alone;
    list.getFlaeche(2).toHtml(alone, L::StartList, L::ColumnHead);
    QCOMPARE(count(alone, pageBreak), 0);
    QVERIFY(alone.startsWith(QStringLiteral("<table")));
    QCOMPARE(pdfPages(alone), 1);
    QCOMPARE(pdfPages(html), 2);

    // Area lists joined into one document keep their break between them.
    QString joined;
    list.getFlaeche(1).toHtml(joined, L::StartList, L::ColumnHead);
    // This is the same call as for area 2 alone, except that the string already holds area 1. That
    // alone must bring in the page break. Text in front does not always do so: the area 1 list in
    // startList follows a paragraph without one.
    list.getFlaeche(2).toHtml(joined, L::StartList, L::ColumnHead);
    QCOMPARE(count(joined, pageBreak), 1);
    QCOMPARE(count(joined, QStringLiteral("<table")), count(joined, QStringLiteral("</table>")));
    QCOMPARE(pdfPages(joined), 2);

    // Results lists know no areas.
    QString results;
    L(list).toHtml(results, L::ResultList, L::ColumnHead);
    QCOMPARE(count(results, pageBreak), 0);
}

// Each planned start holds a pause in minutes and a time. Five entries give four pause lines, as
// nothing is written before the first one. The offsets from 08:00 lead to the expected texts: 20
// minutes give 08:20, 120 give 10:00 and 190 give 11:10. A pause of an hour or more changes its
// form, so 75 minutes read "1:15 h".
void TestACStartResultHtml::pauses()
{
    L list;
    list.entries << entry(101, QStringLiteral("A"), 7, 0, 100) << entry(102, QStringLiteral("B"), 7, 0, 100)
                 << entry(103, QStringLiteral("C"), 7, 0, 100) << entry(104, QStringLiteral("D"), 7, 0, 100, 0, pair)
                 << entry(105, QStringLiteral("E"), 7, 0, 100, 0, pair);
    const QDateTime start(day1, QTime(8, 0));
    list.times.insert(101, ACPlannedStart{20, start}); // before the first entry: no pause line
    list.times.insert(102, ACPlannedStart{10, start.addSecs(20 * 60)});
    list.times.insert(103, ACPlannedStart{75, start.addSecs(120 * 60)});
    list.times.insert(104, ACPlannedStart{45, start.addSecs(190 * 60)});
    // The date change takes precedence over the pause: the line announces the next day, and the 30
    // minutes appear nowhere.
    list.times.insert(105, ACPlannedStart{30, QDateTime(day1.addDays(1), QTime(0, 10))});
    QString html;
    list.toHtml(html, L::StartList, L::ColumnHead | L::PlannedTimes);
    QCOMPARE(count(html, QStringLiteral("<p align=\"center\">")), 4);
    // Within a discipline the table is closed for the pause line, and the new one repeats the
    // column head.
    QVERIFY2(html.contains(QStringLiteral("</table><br>\n<p align=\"center\"><b>Pause: 10 min, Beginn: 08:20</b></p>"
                                          "<table width=\"100%\" cellpadding=\"1\"><thead><tr><th align=\"center\"")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<b>Pause: 1:15 h, Beginn: 10:00</b></p>")));
    // A new discipline: no start time in the line, a new table with its head.
    QVERIFY(html.contains(
        QStringLiteral("<b>Pause: 45 min</b></p><table width=\"100%\" cellpadding=\"1\">\n<thead><tr>")));
    // 105 has the same discipline as 104, yet after a change of day the table starts as for a new
    // discipline, and the line names no time.
    QVERIFY(html.contains(
        QStringLiteral("<b>-------- nächster Tag --------<br></b></p><table width=\"100%\" cellpadding=\"1\">\n")));
    QCOMPARE(count(html, QStringLiteral("<table")), count(html, QStringLiteral("</table>")));
    // Qt's HTML reader must find as many tables as there are opening tags, so none is lost or
    // swallowed by the paragraphs in between.
    QCOMPARE(documentTables(html), count(html, QStringLiteral("<table")));

    // With the discipline column every pause line names the start.
    QString one;
    L(list).toHtml(one, L::StartList, L::PlannedTimes | L::DisciplineColumn);
    QVERIFY(one.contains(
        QStringLiteral("<b>Pause: 45 min, Beginn: 11:10</b></p><table width=\"100%\" cellpadding=\"1\">\n<tr>")));
    QVERIFY(one.contains(QStringLiteral("<b>-------- nächster Tag --------<br>, Beginn: 00:10</b></p>")));

    // Results lists show no planned times.
    QString results;
    L(list).toHtml(results, L::ResultList, L::PlannedTimes);
    QVERIFY(!results.contains(QStringLiteral("Pause")));
}

// Checks how the title row shares out the columns. Here there are five: start number, name, club,
// declared and result, split into 2 for the title, 1 for the start time and 2 for the
// qualification points. The second discipline has no points set, but keeps an empty cell because
// the list has some.
void TestACStartResultHtml::groupHead()
{
    L list;
    list.entries << entry(101, QStringLiteral("A"), 7, 0, 100) << entry(201, QStringLiteral("B"), 7, 0, 100, 0, pair);
    list.qualiPoints.insert(single, 15000);
    list.times.insert(101, ACPlannedStart{0, QDateTime(day1, QTime(8, 0))});
    list.times.insert(201, ACPlannedStart{0, QDateTime(day1.addDays(1), QTime(9, 30))});
    QString html;
    list.toHtml(html, L::StartList, L::GroupHead | L::ClubColumn | L::QualiPoints | L::PlannedTimes);
    QVERIFY2(html.contains(QStringLiteral("<thead><tr><th colspan=\"2\" align=\"left\">1er Kunst B</th>"
                                          "<th colspan=\"1\" align=\"left\">Beginn: 08:00</th>"
                                          "<th colspan=\"2\" align=\"right\">Quali: 150,00</th></tr>\n</thead>")),
             qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral("<thead><tr><th colspan=\"2\" align=\"left\">2er Kunst B</th>"
                                          "<th colspan=\"1\" align=\"left\">Beginn: 09:30 (2. Tag)</th>"
                                          "<th colspan=\"2\" align=\"right\"></th></tr>\n</thead>")),
             qPrintable(html));

    // Quali alone: the title takes every column left of it; the marks
    // column counts towards the quali cell.
    QString quali;
    // Five columns again: place and name go to the title; declared, result and marks go to the
    // qualification cell.
    L(list).toHtml(quali, L::ResultList, L::GroupHead | L::QualiPoints);
    QVERIFY2(quali.contains(QStringLiteral("<tr><th colspan=\"2\" align=\"left\">1er Kunst B</th>"
                                           "<th colspan=\"3\" align=\"right\">Quali: 150,00</th></tr>\n")),
             qPrintable(quali));
    // No qualification points at all: no Quali cell; the title spans the
    // columns up to the result, not the marks column.
    L none = list;
    none.qualiPoints.clear();
    QString plain;
    none.toHtml(plain, L::ResultList, L::GroupHead | L::QualiPoints | L::BestColumn);
    QVERIFY2(plain.contains(QStringLiteral("<tr><th colspan=\"5\" align=\"left\">1er Kunst B</th></tr>\n")),
             qPrintable(plain));

    // Marks: B for a new best, Q for reaching the qualification points.
    L marks;
    marks.qualiPoints.insert(single, 15000);
    // A earns both marks: 15000 beats 14000 and just reaches the 15000 required. B misses both by
    // one hundredth. C only equals its best, and its discipline has no qualification points, so it
    // gets no Q however high the result.
    marks.entries << entry(101, QStringLiteral("A"), 4, 15000, 100, 14000)
                  << entry(102, QStringLiteral("B"), 4, 14999, 100, 15000)
                  << entry(103, QStringLiteral("C"), 4, 16000, 100, 16000, pair);
    QString withMarks;
    marks.toHtml(withMarks, L::ResultList, L::QualiPoints);
    QVERIFY(withMarks.contains(QStringLiteral(">A</td><td align=\"right\" style=\"white-space:pre\" >1,00</td>"
                                              "<td align=\"right\" style=\"white-space:pre\" >&nbsp;150,00</td>"
                                              "<td align=\"right\" style=\"white-space:pre\" ><b>B</b><b>Q</b></td>")));
    QVERIFY(withMarks.contains(
        QStringLiteral("&nbsp;149,99</td><td align=\"right\" style=\"white-space:pre\" ></td>")));
    QVERIFY(withMarks.contains(
        QStringLiteral("&nbsp;160,00</td><td align=\"right\" style=\"white-space:pre\" ></td>")));
}

// The jury block does not depend on entries: a list with names alone still prints it, three names
// to a row, so the fourth opens a second row. Without the JuryNames flag the same list yields an
// empty string, with no lone column head.
void TestACStartResultHtml::juryBlock()
{
    L list;
    list.juryNames << QStringLiteral("Anton") << QStringLiteral("Berta") << QStringLiteral("Carl")
                   << QStringLiteral("Dora");
    QString html;
    list.toHtml(html, L::ResultList, L::JuryNames | L::ColumnHead);
    QCOMPARE(html, QStringLiteral("<p></p><p></p><b>Jury</b>\n<table width=\"100%\">\n"
                                  "<tr><td>Anton</td><td>Berta</td><td>Carl</td></tr>\n"
                                  "<tr><td>Dora</td></tr>\n</table>\n"));
    QString without;
    list.toHtml(without, L::ResultList, L::ColumnHead);
    QVERIFY(without.isEmpty());
}

void TestACStartResultHtml::tablesBalanced_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("flags");
    for (int type = 0; type <= 2; ++type) {
        // Together with the three list types this makes 24 rows, from no flags at all to the
        // lowest fifteen bits all set. The row name shows the flags in hex, so a failure names its
        // combination.
        for (int flags : {0, 0x0003, 0x0023, 0x0421, 0x0402, 0x7FFF, 0x0020, 0x0422}) {
            QTest::addRow("kind %d flags %04x", type, flags) << type << flags;
        }
    }
}

// Builds a list that has every reason to close and reopen a table: three areas of four entries, a
// change of discipline in the middle of each area, pauses, a change of day and a jury block.
// Whatever the flags, the tables must stay well formed.
void TestACStartResultHtml::tablesBalanced()
{
    QFETCH(int, listType);
    QFETCH(int, flags);
    L list;
    int number = 101;
    for (int area = 1; area <= 3; ++area) {
        for (int i = 0; i < 4; ++i) {
            list.entries << entry(number, QStringLiteral("S%1").arg(number), i % 3 == 2 ? 7 : 4, 9000 + i, 100, 0,
                                  i < 2 ? single : pair);
            // The start lies ten minutes times the start number after 08:00. So 101 falls on 00:50
            // of the second day, 201 on 17:30 of that day and 301 on 10:10 of the third, which
            // puts a change of day between areas 2 and 3. Every second entry has a pause of 15
            // minutes.
            list.times.insert(
                number, ACPlannedStart { i % 2 ? 15 : 0, QDateTime(day1, QTime(8, 0)).addSecs(600 * number) });
            ++number;
        }
        // Jumps to the first number of the next area, for example from 105 to 201.
        number = (area + 1) * 100 + 1;
    }
    list.qualiPoints.insert(single, 9000);
    list.factors.insert(pair, 1.5);
    list.juryNames << QStringLiteral("J");
    QString html;
    list.toHtml(html, listType, flags);
    const int opened = count(html, QStringLiteral("<table"));
    QCOMPARE(opened, count(html, QStringLiteral("</table>")));
    // Opening and closing alternate.
    int depth = 0;
    static const QRegularExpression tag(QStringLiteral("</?table"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        // Equal counts would also accept a closing tag before its opening one. Following the depth
        // from tag to tag rules that out, as well as a table opened inside another.
        depth += it.next().captured().startsWith(QLatin1String("</")) ? -1 : 1;
        QVERIFY(depth == 0 || depth == 1);
    }
    QCOMPARE(documentTables(html), opened);
    QVERIFY(!html.startsWith(QStringLiteral("</table>")));
    // A page break in front of the first table would print an empty first page.
    QVERIFY(!html.startsWith(QStringLiteral("<p style")));
}

// Names, clubs, federations, titles and jury names are free text and may hold markup characters.
// Each must reach the page as text, so the fragments include the tag next to the text to show
// which cell it landed in.
void TestACStartResultHtml::escapesDataTexts()
{
    L list;
    ACStartResult e = entry(101, QStringLiteral("<b>Team</b> & Co"), 4, 9000, 100);
    e.clubs = QStringList{QStringLiteral("RV \"A&B\"")};
    e.federations = QStringList{QStringLiteral("Nord<Süd>")};
    // The bar separates last name and first name. The list prints the first name in front, and
    // both parts have to be escaped.
    e.names = QStringList{QStringLiteral("Meier & Sohn|<i>Anna</i>")};
    e.disciplineTitle = QStringLiteral("1er <Kunst>");
    list.entries << e;
    list.juryNames << QStringLiteral("<b>Obmann</b> & Co");
    QString html;
    L(list).toHtml(html, L::ResultList, L::GroupHead | L::ClubColumn | L::FederationColumn | L::JuryNames);
    QVERIFY(html.contains(QStringLiteral(">&lt;b&gt;Team&lt;/b&gt; &amp; Co</td>")));
    QVERIFY(html.contains(QStringLiteral(">RV &quot;A&amp;B&quot;</td>")));
    QVERIFY(html.contains(QStringLiteral(">Nord&lt;Süd&gt;</td>")));
    QVERIFY(html.contains(QStringLiteral(">1er &lt;Kunst&gt;</th>")));
    QVERIFY(html.contains(QStringLiteral("<td>&lt;b&gt;Obmann&lt;/b&gt; &amp; Co</td>")));
    QVERIFY(!html.contains(QStringLiteral("<b>Team")) && !html.contains(QStringLiteral("<b>Obmann")));
    QString names;
    L(list).toHtml(names, L::StartList, L::AthleteNames);
    QVERIFY2(names.contains(QStringLiteral(">&lt;i&gt;Anna&lt;/i&gt; Meier &amp; Sohn</td>")), qPrintable(names));

    QTextDocument document;
    document.setHtml(html);
    // Reading the HTML back must give the original text. This also catches text escaped twice,
    // which would show entities such as "&lt;" to the reader.
    QVERIFY(document.toPlainText().contains(QStringLiteral("<b>Team</b> & Co")));
}

// The day number counts from the planned start of number 101, even in a list of area 2 that has no
// such entry. The times are therefore needed beyond the entries shown: 201 is one day later and
// reads "2. Tag", 202 two days later and reads "3. Tag". The two differ in discipline so that each
// gets a title row with its time.
void TestACStartResultHtml::dayNumberOfAreaList()
{
    L list;
    list.entries << entry(101, QStringLiteral("A"), 7, 0, 100) << entry(201, QStringLiteral("B"), 7, 0, 100, 0, pair)
                 << entry(202, QStringLiteral("C"), 7, 0, 100);
    list.times.insert(101, ACPlannedStart{0, QDateTime(day1, QTime(8, 0))});
    list.times.insert(201, ACPlannedStart{0, QDateTime(day1.addDays(1), QTime(9, 0))});
    list.times.insert(202, ACPlannedStart{0, QDateTime(day1.addDays(2), QTime(9, 0))});
    QString html;
    list.getFlaeche(2).toHtml(html, L::StartList, L::GroupHead | L::ClubColumn | L::PlannedTimes);
    QVERIFY2(html.contains(QStringLiteral(">Beginn: 09:00 (2. Tag)</th>")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral(">Beginn: 09:00 (3. Tag)</th>")), qPrintable(html));

    // Without start number 101 the earliest planned start counts as day 1.
    L later;
    later.entries << entry(201, QStringLiteral("B"), 7, 0, 100, 0, pair) << entry(202, QStringLiteral("C"), 7, 0, 100);
    later.times.insert(201, ACPlannedStart{0, QDateTime(day1, QTime(9, 0))});
    later.times.insert(202, ACPlannedStart{0, QDateTime(day1.addDays(1), QTime(9, 0))});
    QString second;
    later.toHtml(second, L::StartList, L::GroupHead | L::ClubColumn | L::PlannedTimes);
    // The first day carries no day number, so 201 shows the bare time and only 202 gets "(2.
    // Tag)".
    QVERIFY(second.contains(QStringLiteral(">Beginn: 09:00</th>")));
    QVERIFY(second.contains(QStringLiteral(">Beginn: 09:00 (2. Tag)</th>")));
}

JORV_TEST_MAIN(TestACStartResultHtml)

} // namespace tst_acstartresulthtml
#include "tst_acstartresulthtml.moc"
