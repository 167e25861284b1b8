// The columns of the office's tables on the page they are printed on: the
// results and start lists with long names and clubs on narrow paper keep
// every value and head whole on its line, apart from its neighbours, and
// break a word only where it is wider than its column; a table whose values
// leave little room shares that room among its text columns; tables that
// fit, or that set nothing on one line, keep their widths.
#include "documents/jorvdocprinter.h"
#include "documents/tablecolumns.h"
#include "model/acjudgementdata.h"
#include "printedtables.h"
#include "sheets/acstartresultlist.h"
#include "sheets/typefloor.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

namespace tst_tablecolumns {

namespace {

using L = ACStartResultlist;

const int single = makeCombinedID(1, 2, 7);

// Starters with long names and clubs, declared points and results of three
// digits, as the office lists them.
L longNamesList()
{
    static const char* const clubs[] = {"Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim 1894 e.V.",
                                        "Radfahrerverein Wanderlust Wolfenbüttel", "RV Halle"};
    static const char* const surnames[] = {"Brandenburger-Hohenstein", "Müller-Lüdenscheidt", "Weiß"};
    L list;
    for (int i = 0; i < 24; ++i) {
        ACStartResult e;
        e.startNumber = 101 + i;
        e.combinedId = single;
        e.disciplineTitle = QStringLiteral("1er Kunstradfahren Elite Frauen");
        e.names << QString::fromUtf8(surnames[i % 3]) + QStringLiteral("|Anna-Lena");
        e.sheetName = e.names.first().section(QLatin1Char('|'), 0, 0);
        e.clubs << QString::fromUtf8(clubs[i % 3]);
        e.federations << QStringLiteral("Landesverband Bayern");
        e.nations << QStringLiteral("GER");
        e.checkSum = 0xAC1B28B7;
        e.state = JudgementFinal;
        e.declared = 12065 + 13 * i;
        e.result = 11632 + 7 * i;
        e.best = 11000;
        e.avgExecution = i;
        list.entries << e;
    }
    list.qualiPoints.insert(single, 11700);
    list.factors.insert(single, 1.25);
    return list;
}

// Starters with the longest words of the office's generated competitions:
// four-digit start numbers, entries named "Starter 8063", surnames joined by
// a hyphen, the clubs' long names, "Landesverband 4" as the federation.
L fixtureWordsList()
{
    static const char* const clubs[] = {"Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim 1894 e.V. 12",
                                        "Radfahrerverein Wanderlust Sankt Georgen im Schwarzwald 3",
                                        "RSV Bischofswerda-Großdrebnitz 1954 e.V. 93", "RV Halle 7"};
    static const char* const surnames[] = {"BRANDENBURGER-HOHENSTEIN", "MÜLLER-LÜDENSCHEIDT", "KOWALCZYK", "WEISS"};
    static const char* const firstNames[] = {"Maximilian", "Anna-Lena", "Zoë", "Jürgen"};
    L list = longNamesList();
    for (int i = 0; i < list.entries.size(); ++i) {
        ACStartResult& e = list.entries[i];
        e.startNumber = 8050 + i;
        e.disciplineTitle = QStringLiteral("1er Kunstradfahren Jugend U17 männlich");
        e.sheetName = QStringLiteral("Starter %1").arg(e.startNumber);
        e.names = QStringList{QStringLiteral("%1%2|%3%2")
                                  .arg(QString::fromUtf8(surnames[i % 4]))
                                  .arg(9000 + i)
                                  .arg(QString::fromUtf8(firstNames[i % 4]))};
        e.clubs = QStringList{QString::fromUtf8(clubs[i % 4])};
        e.federations = QStringList{QStringLiteral("Landesverband %1").arg(i % 9)};
        e.declared = 12065 + 1013 * i;
        e.result = 11632 + 907 * i;
    }
    return list;
}

// Starters of the words of the generated competitions: singles, pairs and
// teams of four, first names and surnames with a number, the clubs' long
// names (all forty from forty starters on), "Landesverband 4", five
// disciplines in blocks, a hundred starters to an area.
L starters(int count)
{
    static const char* const firsts[] = {"Anna-Lena", "Jürgen", "Marie", "Maximilian", "Zoë", "Lukáš", "Sophie",
                                         "Ferenc"};
    static const char* const lasts[] = {"MÜLLER-LÜDENSCHEIDT", "SCHMIDT",  "NOVÁK", "GROSSKREUTZ", "OBERHUBER",
                                        "WEISS",               "KOWALCZYK", "BRANDENBURGER-HOHENSTEIN"};
    static const char* const kinds[] = {"Radsportverein", "Rad- und Kraftfahrerverein",
                                        "Kunstrad- und Einradsportgemeinschaft", "RV", "RSV",
                                        "Radfahrerverein Wanderlust", "Turn- und Sportverein"};
    static const char* const towns[] = {"Oberschleißheim-Lustheim", "Sankt Georgen im Schwarzwald", "Wolfenbüttel",
                                        "Groß-Umstadt", "Halle", "Unterkochen", "Kirchheim unter Teck",
                                        "Bischofswerda-Großdrebnitz", "Praha"};
    static const char* const titles[] = {"1er Kunstradfahren Schüler U11", "1er Kunstradfahren Jugend U17 männlich",
                                         "2er Kunstradfahren Juniorinnen U19", "4er Einradfahren Elite Frauen",
                                         "6er Kunstradfahren Elite Männer"};
    const int athletes[] = {1, 1, 2, 4, 1};
    L list;
    int person = 0;
    for (int i = 0; i < count; ++i) {
        const int block = i * 5 / count;
        ACStartResult e;
        e.startNumber = 100 * (1 + i / 100) + 1 + i % 100;
        e.combinedId = makeCombinedID(1 + block % 2, 1 + block % 2, 1 + block);
        e.disciplineTitle = QString::fromUtf8(titles[block]);
        const int club = (i * 7) % 40;
        e.clubs << QStringLiteral("%1 %2 %3")
                       .arg(QString::fromUtf8(kinds[club % 7]), QString::fromUtf8(towns[club % 9]))
                       .arg(club);
        e.federations << QStringLiteral("Landesverband %1").arg(club % 9);
        e.nations << QStringLiteral("GER");
        for (int a = 0; a < athletes[block]; ++a, ++person)
            e.names << QStringLiteral("%1%3|%2%3")
                           .arg(QString::fromUtf8(lasts[person % 8]), QString::fromUtf8(firsts[(person / 8) % 8]))
                           .arg(person);
        e.sheetName = QStringLiteral("Starter %1").arg(8000 + i);
        e.checkSum = 0xAC1B28B7u + unsigned(i);
        e.declared = 8000 + (i * 137) % 15000;
        e.best = 11000;
        list.entries << e;
        list.factors.insert(e.combinedId, 1.25);
    }
    return list;
}

// The body as the office's list creators make it.
void buildBody(QTextDocument& body, const QString& html)
{
    QFont font = body.defaultFont();
    font.setPointSize(10);
    body.setDefaultFont(font);
    body.setHtml(html);
}

QString listHtml(int listType, int flags)
{
    QString html;
    longNamesList().toHtml(html, listType, flags);
    return html;
}

const int resultsFlags = L::GroupHead | L::ColumnHead | L::ClubColumn | L::AthleteNames | L::UpperCaseSurnames
                         | L::QualiPoints | L::BestColumn;
const int everyStartOption = L::ColumnHead | L::ClubColumn | L::AthleteNames | L::UpperCaseSurnames
                             | L::DisciplineColumn | L::FederationColumn | L::CheckSumColumn | L::FactorColumn
                             | L::BestColumn;

// The width of a word in the block at the position.
qreal wordWidth(const QTextBlock& block, const QString& word, int at)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= block.position() + at
            && block.position() + at < fragment.position() + fragment.length())
            return QFontMetricsF(fragment.charFormat().font()).horizontalAdvance(word);
    }
    return QFontMetricsF(block.charFormat().font()).horizontalAdvance(word);
}

// Where the laid-out tables of the document break what they may not: a
// line of a one-line cell wrapped, or a word broken inside that its line
// could hold ("Oberschleiß|heim-"). inside gets every word a line ends in,
// not after a blank or a hyphen, brokenIn the tables of those words.
QStringList wrongBreaks(QTextDocument& document, QStringList* inside = nullptr,
                        QSet<QTextTable*>* brokenIn = nullptr)
{
    QStringList wrong;
    document.size();  // laid out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!QTextCursor(block).currentTable())
            continue;
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        if (block.blockFormat().nonBreakableLines()) {
            if (layout->lineCount() > 1)
                wrong << text + QStringLiteral(" on lines");
            continue;
        }
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int end = line.textStart() + line.textLength();
            if (end <= 0 || end >= text.size() || text.at(end - 1).isSpace() || text.at(end).isSpace()
                || text.at(end - 1) == QLatin1Char('-'))
                continue;  // at a word's end
            int from = end - 1;
            while (from > 0 && !text.at(from - 1).isSpace() && text.at(from - 1) != QLatin1Char('-'))
                --from;
            int to = end;
            while (to < text.size() && !text.at(to).isSpace() && text.at(to - 1) != QLatin1Char('-'))
                ++to;
            const QString word = text.mid(from, to - from);
            const QString broken = text.mid(from, end - from) + QLatin1Char('|') + text.mid(end, to - end);
            if (inside)
                *inside << broken;
            if (brokenIn)
                brokenIn->insert(QTextCursor(block).currentTable());
            if (wordWidth(block, word, from) <= line.width())
                wrong << broken;
        }
    }
    return wrong;
}

// The HTML as a list's body, printed on the paper as the office prints it;
// what a reader finds wrong in its tables.
QStringList unreadablePrinted(const QString& html, int paper, int orientation, PageRecorder& printed)
{
    QTextDocument body;
    buildBody(body, html);
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    printed.setPageOrientation(QPageLayout::Orientation(orientation));
    DebugLog quiet;
    JorvDocPrinter().print(&printed, &body, nullptr, QStringLiteral("Liste"));
    return unreadableTables(body, printed);
}

// The document laid out as the printer lays it out on the paper, within
// margins of 10 mm: its tables fitted to the page's width, in the units of
// a document at the screen's resolution.
void layOutFor(QTextDocument& document, QPageSize::PageSizeId paper, QPageLayout::Orientation orientation)
{
    QSizeF page = QPageSize(paper).size(QPageSize::Point);
    if (orientation == QPageLayout::Landscape)
        page.transpose();
    const QSizeF content = (page - QSizeF(2 * 28.35, 2 * 28.35)) / 72 * 96;
    const QSizeF paperMm = QPageSize(paper).size(QPageSize::Millimeter);
    // The same page on A4, for the tables whose rows keep their lines there.
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
    const qreal a4Width = ((orientation == QPageLayout::Landscape ? a4.height() : a4.width()) - 2 * 28.35) / 72 * 96;
    TableColumns::fitToPage(&document, content.width(),
                            TypeFloor::printedPoints(std::min(paperMm.width(), paperMm.height())), a4Width);
    document.setPageSize(content);
}

QVector<QTextLength> widthsOf(QTextDocument& document, int table = 0)
{
    int found = 0;
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(frame)) {
            if (found++ == table)
                return t->format().columnWidthConstraints();
        }
    }
    return {};
}

// The width of the column's lines in the laid-out table: those of its
// first wrapping block below the head.
qreal columnLineWidth(QTextDocument& document, int column)
{
    document.size();
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = table->format().headerRowCount(); r < table->rows(); ++r) {
            const QTextBlock block = document.findBlock(table->cellAt(r, column).firstPosition());
            if (block.layout()->lineCount() > 0)
                return block.layout()->lineAt(0).width();
        }
    }
    return 0;
}

// The size the tables' text is set in.
enum class Type {
    AsWritten,  // every word whole as the list writes it
    Smaller,    // set smaller, above the smallest type, every word whole
    Smallest    // in the smallest type the paper allows; the words no width holds in it broken
};

// The smallest and the largest type of the document's tables, in points.
struct TypeRange
{
    qreal least = 0;
    qreal most = 0;
};

// Of one table only, where one is given.
TypeRange typeRange(const QTextDocument& document, const QTextTable* table = nullptr)
{
    TypeRange range{1e9, 0};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextTable* in = QTextCursor(block).currentTable();
        if (!in || (table && in != table))
            continue;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text().trimmed().isEmpty())
                continue;
            const qreal size = it.fragment().charFormat().font().pointSizeF();
            range.least = std::min(range.least, size);
            range.most = std::max(range.most, size);
        }
    }
    return range;
}

// The smallest type the paper allows.
qreal smallestType(QPageSize::PageSizeId paper)
{
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    return TypeFloor::printedPoints(std::min(size.width(), size.height()));
}

// A results table of the cup series as a creator writes it without
// marking anything to stay on one line: two head rows (the rounds over
// their points and places), twenty starters with long names and clubs,
// points of three digits and two decimals, places, and the sum.
QString unmarkedRounds(int rounds)
{
    QString html = QStringLiteral("<table width=\"100%\" border=\"1\" cellpadding=\"2\"><thead><tr><th></th><th></th>"
                                  "<th></th>");
    for (int k = 1; k <= rounds; ++k)
        html += QStringLiteral("<th colspan=\"2\">Runde %1</th>").arg(k);
    html += QStringLiteral("<th></th></tr><tr><th>Platz</th><th>Name</th><th>Verein</th>");
    for (int k = 1; k <= rounds; ++k)
        html += QStringLiteral("<th>Punkte</th><th>Platz</th>");
    html += QStringLiteral("<th>Summe</th></tr></thead>");
    const L list = fixtureWordsList();
    for (int r = 0; r < 20; ++r) {
        const ACStartResult& e = list.entries.at(r);
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td>")
                    .arg(r + 1)
                    .arg(e.names.first().section(QLatin1Char('|'), 1) + QLatin1Char(' ')
                         + e.names.first().section(QLatin1Char('|'), 0, 0))
                    .arg(e.clubs.first());
        for (int k = 1; k <= rounds; ++k)
            html += QStringLiteral("<td>%1,%2</td><td>%3</td>").arg(100 + (r * 7 + k * 13) % 90).arg((r * k) % 100, 2, 10, QLatin1Char('0')).arg(1 + (r + k) % 20);
        html += QStringLiteral("<td>%1,%2</td></tr>").arg(127 * rounds + r).arg(r % 100, 2, 10, QLatin1Char('0'));
    }
    return html + QStringLiteral("</table>");
}

} // namespace

class TestTableColumns : public QObject
{
    Q_OBJECT

private slots:
    void officeLists_data();
    void officeLists();
    void textColumnsShareWhatIsLeft();
    void tablesLeftAsTheyAre_data();
    void tablesLeftAsTheyAre();
    void textColumnsOnPaper_data();
    void textColumnsOnPaper();
    void medalTable_data();
    void medalTable();
    void unmarkedValues();
    void unmarkedRoundsOnPaper_data();
    void unmarkedRoundsOnPaper();
    void thousandStartersOnA5();
    void rowsKeepTheirLines_data();
    void rowsKeepTheirLines();
};

void TestTableColumns::officeLists_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("wholeClubWord");  // a club's word its column holds whole; empty: none asked

    QTest::newRow("results list, A5 portrait")
        << int(L::ResultList) << resultsFlags << int(QPageSize::A5) << int(QPageLayout::Portrait) << "Wolfenbüttel";
    QTest::newRow("results list, A4 portrait") << int(L::ResultList) << resultsFlags << int(QPageSize::A4)
                                               << int(QPageLayout::Portrait) << "Oberschleißheim-";
    QTest::newRow("start list, every option, A4 portrait") << int(L::StartList) << everyStartOption
                                                           << int(QPageSize::A4) << int(QPageLayout::Portrait)
                                                           << "Oberschleißheim-";
    QTest::newRow("start list, every option, A5 portrait")
        << int(L::StartList) << everyStartOption << int(QPageSize::A5) << int(QPageLayout::Portrait) << "";
    QTest::newRow("start list, every option, A5 landscape") << int(L::StartList) << everyStartOption
                                                            << int(QPageSize::A5) << int(QPageLayout::Landscape)
                                                            << "Radfahrerverein";
}

// Laid out for the paper, the lists break no value and no word their
// column could hold; printed, every number and head is drawn whole, apart
// from the texts beside it, and the clubs' words that fit are drawn whole.
void TestTableColumns::officeLists()
{
    QFETCH(int, listType);
    QFETCH(int, flags);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(QString, wholeClubWord);
    const QString html = listHtml(listType, flags);

    QTextDocument laidOut;
    buildBody(laidOut, html);
    layOutFor(laidOut, QPageSize::PageSizeId(paper), QPageLayout::Orientation(orientation));
    const QStringList wrong = wrongBreaks(laidOut);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));

    PageRecorder printed;
    const QStringList faults = unreadablePrinted(html, paper, orientation, printed);
    QVERIFY(!printed.pages.isEmpty());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    if (!wholeClubWord.isEmpty()) {
        const QRegularExpression wordStart(QStringLiteral("(^|\\s)") + QRegularExpression::escape(wholeClubWord));
        bool whole = false;
        for (const QList<PageRecorder::Text>& texts : printed.pages) {
            for (const PageRecorder::Text& text : texts)
                whole = whole || wordStart.match(text.text).hasMatch();
        }
        QVERIFY2(whole, qPrintable(wholeClubWord));
    }
}

// Two text columns of the same share before eight columns of values that
// need more than their shares: laid out by the toolkit alone, the first
// keeps its share and the second gets what the values leave of the rest;
// fitted, the two share what the values leave.
void TestTableColumns::textColumnsShareWhatIsLeft()
{
    const QString oneLine = QStringLiteral(" style=\"white-space:pre\"");
    QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"1\"><thead><tr><th width=\"30%\"%1>Name</th>"
                                  "<th width=\"30%\"%1>Verein</th>")
                       .arg(oneLine);
    for (int c = 1; c <= 8; ++c)
        html += QStringLiteral("<th width=\"5%\"%1>%2</th>").arg(oneLine).arg(c);
    html += QStringLiteral("</tr></thead>");
    for (int r = 0; r < 6; ++r) {
        html += QStringLiteral("<tr><td>Anna-Lena Brandenburger-Hohenstein</td>"
                               "<td>Radfahrerverein Wanderlust Halle</td>");
        for (int c = 1; c <= 8; ++c)
            html += QStringLiteral("<td%1>187,%2</td>").arg(oneLine).arg(10 * r + c);
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    const QSizeF page(640, 900);

    QTextDocument alone;
    buildBody(alone, html);
    alone.setPageSize(page);
    const qreal squeezed = columnLineWidth(alone, 1);
    const qreal kept = columnLineWidth(alone, 0);
    QVERIFY2(squeezed < kept / 3, qPrintable(QStringLiteral("%1 beside %2").arg(squeezed).arg(kept)));

    QTextDocument fitted;
    buildBody(fitted, html);
    TableColumns::fitToPage(&fitted, page.width(), TypeFloor::fullFloorPoints);
    fitted.setPageSize(page);
    const qreal club = columnLineWidth(fitted, 1);
    const qreal name = columnLineWidth(fitted, 0);
    QVERIFY2(club > name * 2 / 3 && club < name * 3 / 2,
             qPrintable(QStringLiteral("%1 beside %2").arg(club).arg(name)));
    const QStringList wrong = wrongBreaks(fitted);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
}

void TestTableColumns::tablesLeftAsTheyAre_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<qreal>("pageWidth");
    // A club and two values under heads of those widths.
    const auto table = [](const QStringList& widths, bool oneLine) {
        const QString style = oneLine ? QStringLiteral(" style=\"white-space:pre\"") : QString();
        return QStringLiteral("<table width=\"100%\"><tr><th width=\"%1\">Verein</th><th width=\"%2\">Aufg.</th>"
                              "<th width=\"%3\">Ausgef.</th></tr><tr><td>Kunstrad- und Einradsportgemeinschaft</td>"
                              "<td%4>120,65</td><td%4>116,32</td></tr></table>")
            .arg(widths.at(0), widths.at(1), widths.at(2), style);
    };
    QTest::newRow("fits the page") << table({"60%", "20%", "20%"}, true) << qreal(700);
    QTest::newRow("fits the page, nothing marked") << table({"60%", "20%", "20%"}, false) << qreal(700);
    QTest::newRow("a column of fixed width") << table({"80%", "30", "10%"}, true) << qreal(150);
    QTest::newRow("values wider than the page") << table({"80%", "10%", "10%"}, true) << qreal(60);
}

// A table that fits its page, marked or not, has a column of a fixed width
// or values wider than the page keeps its widths.
void TestTableColumns::tablesLeftAsTheyAre()
{
    QFETCH(QString, html);
    QFETCH(qreal, pageWidth);
    QTextDocument document;
    buildBody(document, html);
    const QVector<QTextLength> before = widthsOf(document);
    QVERIFY(!before.isEmpty());
    TableColumns::fitToPage(&document, pageWidth, TypeFloor::fullFloorPoints);
    QCOMPARE(widthsOf(document), before);
}

void TestTableColumns::textColumnsOnPaper_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("type");

    const int startFlags = L::ColumnHead | L::ClubColumn | L::FederationColumn;
    const struct
    {
        const char* name;
        int listType;
        int flags;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        Type type;
    } cases[] = {
        {"start list, every option, A4 portrait", L::StartList, everyStartOption, QPageSize::A4, QPageLayout::Portrait, Type::Smaller},
        {"start list, every option, A4 landscape", L::StartList, everyStartOption, QPageSize::A4, QPageLayout::Landscape, Type::AsWritten},
        {"start list, every option, A5 portrait", L::StartList, everyStartOption, QPageSize::A5, QPageLayout::Portrait, Type::Smallest},
        {"start list, every option, A5 landscape", L::StartList, everyStartOption, QPageSize::A5, QPageLayout::Landscape, Type::Smaller},
        {"start list, every option, A6 portrait", L::StartList, everyStartOption, QPageSize::A6, QPageLayout::Portrait, Type::Smallest},
        {"start list, every option, A6 landscape", L::StartList, everyStartOption, QPageSize::A6, QPageLayout::Landscape, Type::Smaller},
        {"start list, entries' names, A5 portrait", L::StartList, startFlags, QPageSize::A5, QPageLayout::Portrait, Type::Smaller},
        {"start list, entries' names, A4 portrait", L::StartList, startFlags, QPageSize::A4, QPageLayout::Portrait, Type::AsWritten},
        {"results list, A5 portrait", L::ResultList, resultsFlags, QPageSize::A5, QPageLayout::Portrait, Type::Smaller},
        {"results list, A4 portrait", L::ResultList, resultsFlags, QPageSize::A4, QPageLayout::Portrait, Type::AsWritten},
        {"results list, A6 portrait", L::ResultList, resultsFlags, QPageSize::A6, QPageLayout::Portrait, Type::Smaller},
    };
    for (const auto& c : cases)
        QTest::newRow(c.name) << c.listType << c.flags << int(c.paper) << int(c.orientation) << int(c.type);
}

// The lists with the longest words of the generated competitions, laid out
// and printed on A4, A5 and A6: their type stays as written where every
// word is whole in it, and is set smaller, never below the smallest type
// the paper allows, before a word is broken; a word is broken inside only in
// that smallest type and only where its line cannot hold it; lines end at
// blanks and hyphens, not anywhere; the heads and values are printed whole,
// two values a blank apart at the least.
void TestTableColumns::textColumnsOnPaper()
{
    QFETCH(int, listType);
    QFETCH(int, flags);
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(int, type);
    QString html;
    fixtureWordsList().toHtml(html, listType, flags);

    QTextDocument written;
    buildBody(written, html);
    const TypeRange asWritten = typeRange(written);
    QTextDocument laidOut;
    buildBody(laidOut, html);
    layOutFor(laidOut, QPageSize::PageSizeId(paper), QPageLayout::Orientation(orientation));
    const TypeRange fitted = typeRange(laidOut);
    const qreal smallest = smallestType(QPageSize::PageSizeId(paper));
    QStringList pieces;
    const QStringList wrong = wrongBreaks(laidOut, &pieces);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    const QString sizes = QStringLiteral("type %1-%2 pt, written %3-%4 pt, smallest %5 pt; broken: %6")
                              .arg(fitted.least).arg(fitted.most).arg(asWritten.least).arg(asWritten.most)
                              .arg(smallest).arg(pieces.join(QStringLiteral(", ")));
    QVERIFY2(fitted.least >= smallest - 0.01, qPrintable(sizes));
    switch (Type(type)) {
    case Type::AsWritten:
        QVERIFY2(pieces.isEmpty() && fitted.least == asWritten.least && fitted.most == asWritten.most,
                 qPrintable(sizes));
        break;
    case Type::Smaller:
        QVERIFY2(pieces.isEmpty() && fitted.most < asWritten.most && fitted.least > smallest + 0.01, qPrintable(sizes));
        break;
    case Type::Smallest:
        QVERIFY2(!pieces.isEmpty() && qAbs(fitted.most - smallest) < 0.01, qPrintable(sizes));
        break;
    }

    PageRecorder printed;
    const QStringList faults = unreadablePrinted(html, paper, orientation, printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.mid(0, 12).join(QStringLiteral(", "))));
}

void TestTableColumns::medalTable_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::newRow("A5 portrait") << int(QPageSize::A5) << int(QPageLayout::Portrait);
    QTest::newRow("A4 portrait") << int(QPageSize::A4) << int(QPageLayout::Portrait);
    QTest::newRow("A5 landscape") << int(QPageSize::A5) << int(QPageLayout::Landscape);
    QTest::newRow("A6 portrait") << int(QPageSize::A6) << int(QPageLayout::Portrait);
}

// The medal document's table as it is written, of a competition of ten
// thousand starters: its heads are printed whole and its counts a blank
// apart, the sum row's five-digit ones too.
void TestTableColumns::medalTable()
{
    QFETCH(int, paper);
    QFETCH(int, orientation);
    const QString count = QStringLiteral("<td align=\"center\" style=\"white-space:pre\">%1</td>");
    QString html = QStringLiteral("<table width=\"100%\" border=\"1\">\n<tr><th width=\"40%\"></th>");
    for (const char* head : {"Starter", "Sportler", "Gold", "Silber", "Bronze", "weitere"})
        html += QStringLiteral("<th width=\"10%\">%1</th>").arg(QLatin1String(head));
    html += QStringLiteral("</tr>\n");
    for (int r = 0; r < 12; ++r) {
        html += QStringLiteral("<tr><td>1er Kunstradfahren Schülerinnen U%1</td>").arg(11 + r);
        for (int value : {498 + r, 996 + r, 2, 2, 2, 990 + r})
            html += count.arg(value);
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("<tr><td colspan=\"7\"></td></tr>\n<tr><td align=\"center\"><b>SUMME:</b></td>");
    for (int value : {10000, 19896, 166, 164, 160, 19406})
        html += QStringLiteral("<td align=\"center\" style=\"white-space:pre\"><b>%1</b></td>").arg(value);
    html += QStringLiteral("</tr>\n</table>\n");

    PageRecorder printed;
    const QStringList faults = unreadablePrinted(html, paper, orientation, printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    for (const QString& head : {QStringLiteral("Sportler"), QStringLiteral("10000"), QStringLiteral("19896")})
        QVERIFY2(printed.pageOf(head) >= 0, qPrintable(head));
}

// The start list with every option of a thousand starters on A5 upright:
// its type goes down to the smallest type A5 allows before a word of a
// name, club or federation is broken, so that a word is broken only where
// no line of its column holds it in that type; every value and head is
// printed whole, no text smaller than that type, and a page holds more than
// a few starters.
void TestTableColumns::thousandStartersOnA5()
{
    // Under the sanitizers, which look for memory faults in the same code
    // and take some times as long, a tenth of them: every word, club and
    // discipline still, on a dozen pages; the normal build prints the
    // thousand.
    const int count = sanitizedBuild ? 100 : 1000;
    QString html;
    starters(count).toHtml(html, L::StartList, everyStartOption);
    const qreal smallest = smallestType(QPageSize::A5);

    QTextDocument laidOut;
    buildBody(laidOut, html);
    layOutFor(laidOut, QPageSize::A5, QPageLayout::Portrait);
    QStringList pieces;
    QSet<QTextTable*> broken;
    const QStringList wrong = wrongBreaks(laidOut, &pieces, &broken);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(QStringLiteral(", "))));
    QVERIFY(!pieces.isEmpty());  // the clubs' longest words are wider than A5 holds in 6 points
    for (QTextTable* table : qAsConst(broken)) {
        const TypeRange fitted = typeRange(laidOut, table);
        QVERIFY2(qAbs(fitted.most - smallest) < 0.01,
                 qPrintable(QStringLiteral("words broken in type up to %1 pt: %2")
                                .arg(fitted.most)
                                .arg(pieces.mid(0, 10).join(QStringLiteral(", ")))));
    }

    QTextDocument body;
    buildBody(body, html);
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::A5));
    DebugLog quiet;
    JorvDocPrinter().print(&printed, &body, nullptr, QStringLiteral("Starterliste"));
    const QStringList faults = unreadableTables(body, printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QStringLiteral(", "))));
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.mid(0, 12).join(QStringLiteral(", "))));
    QVERIFY2(printed.pages.size() <= count / 8, qPrintable(QString::number(printed.pages.size())));
}

// A table whose creator marks nothing to stay on one line is fitted as one
// that marks its values: its amounts, places and blanks to fill in hold
// their lines as the marked ones do, in the same widths.
void TestTableColumns::unmarkedValues()
{
    const auto table = [](bool marked) {
        const QString style = marked ? QStringLiteral(" style=\"white-space:pre\"") : QString();
        QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"7\"><thead><tr><th>Verein:</th>"
                                      "<th align=\"right\">Nenngeld</th><th align=\"right\">gezahlt</th></tr></thead>");
        for (int r = 0; r < 8; ++r)
            html += QStringLiteral("<tr><td>Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim %1</td>"
                                   "<td align=\"right\"%2>%3.00 EUR</td><td align=\"right\"%2>&nbsp;_______&nbsp;</td>"
                                   "</tr>")
                        .arg(r)
                        .arg(style)
                        .arg(100 + 17 * r);
        return html + QStringLiteral("</table>");
    };
    QTextDocument marked;
    buildBody(marked, table(true));
    QTextDocument unmarked;
    buildBody(unmarked, table(false));
    for (QTextDocument* document : {&marked, &unmarked})
        layOutFor(*document, QPageSize::A6, QPageLayout::Portrait);
    QCOMPARE(widthsOf(unmarked), widthsOf(marked));
    QCOMPARE(typeRange(unmarked).most, typeRange(marked).most);
    QVERIFY(typeRange(unmarked).most < 10);
    const QStringList wrong = wrongBreaks(unmarked);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    for (const QString& value : {QStringLiteral("117.00 EUR"), QStringLiteral("_______")}) {
        const QTextBlock block = unmarked.find(value).block();
        QVERIFY2(block.isValid() && block.layout()->lineCount() == 1, qPrintable(value));
    }
}

// What becomes of a results table of 4, 12 or 40 rounds whose creator marks
// nothing on one line, printed on A4, A5 and A6 upright.
enum class Paper {
    Holds,   // the paper holds it readably: no question
    Turned,  // the paper turned holds it: the user is asked to turn it
    Neither  // neither way: the user is told
};

void TestTableColumns::unmarkedRoundsOnPaper_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("expected");
    const struct
    {
        int rounds;
        QPageSize::PageSizeId paper;
        Paper expected;
    } cases[] = {
        {4, QPageSize::A4, Paper::Holds},     {4, QPageSize::A5, Paper::Holds},
        {4, QPageSize::A6, Paper::Holds},     {12, QPageSize::A4, Paper::Turned},
        {12, QPageSize::A5, Paper::Neither},  {12, QPageSize::A6, Paper::Neither},
        {40, QPageSize::A4, Paper::Neither},  {40, QPageSize::A5, Paper::Neither},
        {40, QPageSize::A6, Paper::Neither},
    };
    for (const auto& c : cases)
        QTest::addRow("%d rounds, %s", c.rounds, qPrintable(QPageSize(c.paper).name()))
            << c.rounds << int(c.paper) << int(c.expected);
}

// Printed as the office prints, the table is checked as any other: where
// the paper holds it, its values and head words are printed whole and a
// blank apart, its names' and clubs' words whole where the smaller type
// holds them, nothing below the paper's floor; where only the paper turned
// holds it, the user is asked before anything is printed, and the table
// printed turned is read as above; where neither does, the user is told.
void TestTableColumns::unmarkedRoundsOnPaper()
{
    QFETCH(int, rounds);
    QFETCH(int, paper);
    QFETCH(int, expected);
    const QString html = unmarkedRounds(rounds);
    QTextDocument body;
    buildBody(body, html);
    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    JorvDocPrinter printer;
    int asked = 0;
    bool turnedHolds = false;
    printer.whenTablesTooWide = [&](bool turned) {
        ++asked;
        turnedHolds = turned;
        return turned ? JorvDocPrinter::NarrowPaper::Turn : JorvDocPrinter::NarrowPaper::Cancel;
    };
    {
        DebugLog quiet;
        printer.print(&printed, &body, nullptr, QStringLiteral("Cup"));
    }
    const Paper found = asked == 0 ? Paper::Holds : turnedHolds ? Paper::Turned : Paper::Neither;
    QCOMPARE(int(found), expected);
    QVERIFY(asked <= 1);
    if (found == Paper::Neither) {
        QVERIFY(printed.pages.isEmpty());
        return;
    }
    const QPageLayout::Orientation orientation = printed.pageLayout().orientation();
    QCOMPARE(orientation, found == Paper::Turned ? QPageLayout::Landscape : QPageLayout::Portrait);
    QVERIFY(!printed.pages.isEmpty());
    const QStringList faults = unreadableTables(body, printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join(QStringLiteral(", "))));
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.mid(0, 12).join(QStringLiteral(", "))));
    // A page holds more than a row or two.
    QVERIFY2(printed.pages.size() <= 4, qPrintable(QString::number(printed.pages.size())));

    QTextDocument laidOut;
    buildBody(laidOut, html);
    layOutFor(laidOut, QPageSize::PageSizeId(paper), orientation);
    QStringList pieces;
    const QStringList wrong = wrongBreaks(laidOut, &pieces);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 12).join(QStringLiteral(", "))));
    // A word in pieces only in the paper's smallest type.
    if (!pieces.isEmpty())
        QVERIFY2(qAbs(typeRange(laidOut).most - smallestType(QPageSize::PageSizeId(paper))) < 0.01,
                 qPrintable(pieces.join(QStringLiteral(", "))));
}

void TestTableColumns::rowsKeepTheirLines_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("smaller");  // whether its type is set smaller on the paper
    const QStringList kinds = {"Radsportverein", "Rad- und Kraftfahrerverein", "Kunstrad- und Einradsportgemeinschaft",
                               "Radfahrerverein Wanderlust"};
    const QStringList towns = {"Oberschleißheim-Lustheim", "Sankt Georgen im Schwarzwald", "Bischofswerda-Großdrebnitz",
                               "Kirchheim unter Teck", "Groß-Umstadt"};
    QStringList shortNames;
    QStringList longNames;
    QStringList communities;
    for (int i = 0; i < 30; ++i) {
        shortNames << QStringLiteral("RV %1").arg(i + 1);
        longNames << QStringLiteral("%1 %2 %3").arg(kinds.at(i % 4), towns.at(i % 5)).arg(1900 + i);
    }
    for (int i = 0; i < 30; ++i)
        communities << QStringList(longNames.mid(i % 24, 1 + i % 6)).join(QStringLiteral(" / "));
    const QList<QPair<const char*, QPageSize::PageSizeId>> papers = {{"A5", QPageSize::A5}, {"A6", QPageSize::A6}};
    for (const auto& paper : papers) {
        QTest::addRow("short names, %s", paper.first) << shortNames << int(paper.second) << false;
        QTest::addRow("long names, %s", paper.first) << longNames << int(paper.second) << true;
        QTest::addRow("communities, %s", paper.first) << communities << int(paper.second) << true;
    }
}

// A table of names beside an amount and a blank to tick off, as the fee
// overview writes it (a last row of a blank alone under the blanks), in
// twelve points, marked to keep its rows' lines: laid out on A4 and on A5
// or A6, its name column takes what the two columns of values leave, and on
// the smaller paper its rows take no more lines than on A4, the type set
// smaller only where they would take more, never below the paper's
// smallest.
void TestTableColumns::rowsKeepTheirLines()
{
    QFETCH(QStringList, names);
    QFETCH(int, paper);
    QFETCH(bool, smaller);
    QString html = QStringLiteral("<table width=\"100%\" cellpadding=\"7\">\n<thead><tr><th>Verein:</th>"
                                  "<th align=\"right\">Nenngeld</th><th align=\"right\">gezahlt</th></tr></thead>\n");
    for (int i = 0; i < names.size(); ++i)
        html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2.00 EUR</td>"
                               "<td align=\"right\">&nbsp;_______&nbsp;</td></tr>\n")
                    .arg(names.at(i).toHtmlEscaped())
                    .arg(5 * (i + 1));
    html += QStringLiteral("<tr><td align=\"right\"><b>Gesamt:</b></td><td align=\"right\"><b>999.00 EUR</b></td>"
                           "<td>&nbsp;</td></tr>\n</table>");
    const auto laidOut = [&html](QTextDocument& document, QPageSize::PageSizeId on) {
        QFont font = document.defaultFont();
        font.setPointSize(12);
        document.setDefaultFont(font);
        document.setHtml(html);
        TableColumns::keepRowLines(&document);
        layOutFor(document, on, QPageLayout::Portrait);
        document.size();
    };
    // The lines of the rows, each as many as its cell of the most.
    const auto rowLines = [](QTextDocument& document) {
        auto* table = qobject_cast<QTextTable*>(document.rootFrame()->childFrames().value(0));
        int lines = 0;
        for (int r = 0; table && r < table->rows(); ++r) {
            int most = 0;
            for (int c = 0; c < table->columns(); ++c)
                most = std::max(most, document.findBlock(table->cellAt(r, c).firstPosition()).layout()->lineCount());
            lines += most;
        }
        return lines;
    };

    QTextDocument onA4;
    laidOut(onA4, QPageSize::A4);
    QTextDocument onPaper;
    laidOut(onPaper, QPageSize::PageSizeId(paper));
    // The blanks to tick off narrower than the amounts; long names wider
    // than both together.
    for (QTextDocument* document : {&onA4, &onPaper}) {
        const QVector<QTextLength> widths = widthsOf(*document);
        QCOMPARE(widths.size(), 3);
        const QString shares = QStringLiteral("%1 %2 %3")
                                   .arg(widths.at(0).rawValue())
                                   .arg(widths.at(1).rawValue())
                                   .arg(widths.at(2).rawValue());
        QVERIFY2(widths.at(2).rawValue() < widths.at(1).rawValue(), qPrintable(shares));
        QVERIFY2(!smaller || widths.at(0).rawValue() > widths.at(1).rawValue() + widths.at(2).rawValue(),
                 qPrintable(shares));
    }
    QVERIFY2(rowLines(onPaper) <= rowLines(onA4),
             qPrintable(QStringLiteral("%1 lines against %2 on A4").arg(rowLines(onPaper)).arg(rowLines(onA4))));
    const TypeRange type = typeRange(onPaper);
    QVERIFY2(type.least >= smallestType(QPageSize::PageSizeId(paper)) - 0.01, qPrintable(QString::number(type.least)));
    QCOMPARE(type.most < 12, smaller);
    QCOMPARE(typeRange(onA4).most, 12.0);
}

JORV_TEST_MAIN(TestTableColumns)

} // namespace tst_tablecolumns
#include "tst_tablecolumns.moc"
