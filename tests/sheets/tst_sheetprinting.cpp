#include "core/basetext.h"
#include "entriesfixture.h"
#include "pagerecorder.h"
#include "model/meldelistedb.h"
#include "recordingdevice.h"
#include "sheetfixture.h"
#include "sheetpages.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/jorvprint.h"
#include "testsupport.h"
#include "textink.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace tst_sheetprinting {

namespace {

using Juries = QList<int>;

// The papers the sheets are printed on, by name.
const QList<QPair<const char*, QPageSize::PageSizeId>> papers = { { "A4", QPageSize::A4 },
                                                                  { "A5", QPageSize::A5 },
                                                                  { "A6", QPageSize::A6 } };

// A4 PDF printer at 1200 dpi writing a new file of the working folder.
std::unique_ptr<QPrinter> pdfPrinter(QPageLayout::Orientation orientation)
{
    std::unique_ptr<QPrinter> printer(new QPrinter(QPrinter::HighResolution));
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(tempFilePath(QStringLiteral("sheet.pdf")));
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(orientation);
    return printer;
}

QList<ACJudgementData> judgementsOf(const Juries& juries)
{
    QList<ACJudgementData> out;
    for (int i = 0; i < juries.size(); ++i) {
        ACJudgementData j = judgementOf(juries.at(i));
        j.timeStamp = QDateTime(competitionDay, QTime(10, i));
        j.AbzugAusf = 100 * (i + 1);
        out << j;
    }
    return out;
}

// A competition of a long name and place, held by the organiser.
Competition longNamedCompetition(const QString& organiser)
{
    Competition competition = competitionOn(competitionDay);
    competition.Name = QStringLiteral("Internationale Deutsche Meisterschaft Kunstradfahren der Elite");
    competition.Ort = QStringLiteral("Oberschleißheim-Lustheim an der Würm");
    competition.Veranstalter = organiser;
    return competition;
}

// The juries' judgements, their announcer, scribe and chief judge of long
// names.
QList<ACJudgementData> longNamedJudgements(const Juries& juries)
{
    QList<ACJudgementData> judgements = judgementsOf(juries);
    for (ACJudgementData& j : judgements) {
        j.Ansager = QStringLiteral("Maximiliane Brandenburger-Hohenstein");
        j.Schreiber = QStringLiteral("Konstantin Müller-Lüdenscheidt");
        j.Obmann = QStringLiteral("Friederike Kowalczyk-Weißenfels");
    }
    return judgements;
}

// The words of the form itself, its captions, labels and the jury's
// arithmetic, each on a line: of the score sheet (form 1) or the training
// sheet (form 2), blank or with the juries' judgements.
QStringList formWords(int form, const Juries& juries)
{
    QStringList words;
    if (form == 1) {
        words << baseText(0).toUpper();
        for (int n : { 3, 4, 5, 61, 15, 16, 6, 10, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22, juries.isEmpty() ? 23 : 24,
                       25, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 40, 41, 42 })
            words << baseText(n);
        words << QStringLiteral("X x 0,2 =") << QStringLiteral("~ x 0,5 =") << QStringLiteral("| x 1,0 =")
              << QStringLiteral("O x 2,0 =");
    } else {
        words << baseText(1).toUpper();
        for (int n : { 17, 18, 19, 20, 37, 38, 39 })
            words << baseText(n);
        if (juries.isEmpty())
            words << baseText(22) << baseText(23);
    }
    for (QString& word : words)
        word.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return words;
}

// A text as a reader takes it from lines: a word that ends a line after a
// hyphen goes on with the next line.
QString asRead(QString text)
{
    return text.simplified().replace(QStringLiteral("- "), QStringLiteral("-"));
}

// Prints the sheet's form on the paper: one page, no type below the
// paper's floor, no text cut by its field, over another or over a frame
// line.
void printWhole(ACCompetitorSheet& sheet, int form, QPageSize::PageSizeId paper, PageRecorder& printed)
{
    printed.setPageSize(QPageSize(paper));
    sheet.print(&printed, form);
    QCOMPARE(printed.pages.size(), 1);
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral(", "))));
    const QStringList faults = cutOrCrowded(printed) + overLines(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
}

// The heights of the level lines of the page that start at x, or right of
// it (a line drawn from a truncated end a unit left of it too).
QList<qreal> levelLinesFrom(const PageRecorder& printed, qreal x, bool rightOfIt)
{
    QList<qreal> heights;
    for (const PageRecorder::Line& drawn : printed.lines.value(0)) {
        const QLineF& line = drawn.line;
        const qreal start = qMin(line.x1(), line.x2());
        if (line.dy() == 0 && line.dx() != 0 && start >= x - 1 && (rightOfIt || start <= x + 1))
            heights << line.y1();
    }
    return heights;
}

} // namespace

class TestSheetPrinting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void print_data();
    void print();
    void noPrinter();
    void activePainter();
    void sharedCounter();
    void pagesOnlyOnPrinters();

    void footer_data();
    void footer();
    void lineWidth_data();
    void lineWidth();
    void pageKind_data();
    void pageKind();
    void longNamesWhole_data();
    void longNamesWhole();
    void formWordsWhole_data();
    void formWordsWhole();
    void teamClubsNamed_data();
    void teamClubsNamed();
    void marksBesideTheirExercises_data();
    void marksBesideTheirExercises();

    void mailAddresses_data();
    void mailAddresses();

private:
    ACCompetitorSheet* sheetWith(const Juries& juries, bool withRules = true);
    int club(const QString& name, const QString& contactEmail);
    int rider(int club, const QString& email);

    SheetTestBed bed;
};

void TestSheetPrinting::initTestCase()
{
    QVERIFY(bed.createRules());
}

void TestSheetPrinting::init()
{
    QVERIFY(bed.setUp());
}

void TestSheetPrinting::cleanup()
{
    bed.tearDown();
}

ACCompetitorSheet* TestSheetPrinting::sheetWith(const Juries& juries, bool withRules)
{
    return bed.sheet(sheetEntry(1, {}, { "1001a", "1002b" }), judgementsOf(juries), withRules);
}

int TestSheetPrinting::club(const QString& name, const QString& contactEmail)
{
    Club c = newClub(name);
    c.contact.setEmail(contactEmail);
    return bed.fixture->db->insertVerein(c);
}

int TestSheetPrinting::rider(int club, const QString& email)
{
    Athlete a = newPerson(QStringLiteral("Rita"), QStringLiteral("Rad"), club);
    a.birthDate = QDate(1995, 1, 1);
    a.setEmail(email);
    return bed.fixture->db->insertSportler(a);
}

// ---------------------------------------------------------------------------
// Printers and pages

// The score sheet and the training sheet of a pair whose names, clubs,
// sheet name, exercise, competition and jury run to 40 letters and more,
// printed on A4, A5 and A6: no text is set below the paper's smallest type
// or cut by its field or runs into another or over a frame line; on A4
// every one of them is printed whole, and so are the captions of a
// training sheet's empty groups; on the smaller papers the type is that of
// A4 at the paper's scale (its title smaller by about the paper's share of
// A4).
void TestSheetPrinting::longNamesWhole_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<Juries>("juries");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<QString>("title");
    const QList<std::tuple<const char*, int, Juries>> sheets = { { "score sheet", 1, Juries{ 1 } },
                                                                 { "training sheet", 2, Juries{ 0, 0, 0, 0 } },
                                                                 { "training sheet without runs", 2, Juries() } };
    for (const auto& sheet : sheets) {
        const char* kind = std::get<0>(sheet);
        const int form = std::get<1>(sheet);
        const QString title = form == 1 ? QStringLiteral("WERTUNGSBOGEN") : QStringLiteral("TRAININGSBOGEN");
        QTest::addRow("%s, A4", kind) << form << std::get<2>(sheet) << QPageSize::A4 << title;
        QTest::addRow("%s, A5", kind) << form << std::get<2>(sheet) << QPageSize::A5 << title;
        QTest::addRow("%s, A6", kind) << form << std::get<2>(sheet) << QPageSize::A6 << title;
    }
}

void TestSheetPrinting::longNamesWhole()
{
    QFETCH(int, form);
    QFETCH(Juries, juries);
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(QString, title);
    const QStringList clubs = { QStringLiteral("Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim"),
                                QStringLiteral("Radfahrerverein Wanderlust Wolfenbüttel 1894 e.V.") };
    const QStringList firstNames = { QStringLiteral("Jürgen706"), QStringLiteral("Maximiliane-Josephine") };
    const QStringList lastNames = { QStringLiteral("Brandenburger-Hohenstein-Lüdenscheidt"),
                                    QStringLiteral("Wolfenbüttel-Schwarzenberg") };
    QList<int> riders;
    for (int i = 0; i < 2; ++i) {
        const int id = club(clubs.at(i), QString());
        QVERIFY(id > 0);
        riders << bed.fixture->athlete(firstNames.at(i), lastNames.at(i), 25, 1, id);
    }
    ACCompetitorData entry = sheetEntry(2, riders, { "2001a", "2002a", "2003a" });
    const QString sheetName = QStringLiteral("Jürgen706 Brandenburger-Hohenstein-Lüdenscheidt");
    entry.setName(sheetName);
    entry.StartNr = 101;
    const Competition competition = longNamedCompetition(QStringLiteral("Radfahrerverein Wanderlust Wolfenbüttel 1894 e.V."));
    const QList<ACJudgementData> judgements = longNamedJudgements(juries);
    ACCompetitorSheet& sheet = *bed.sheet(entry, judgements);
    sheet.setWettkampf(competition);

    // The title as printed on A4, the size the smaller papers scale.
    qreal a4Title = 0;
    {
        ACCompetitorSheet& a4 = *bed.sheet(entry);
        a4.setWettkampf(competition);
        PageRecorder printed;
        printed.setPageSize(QPageSize(QPageSize::A4));
        a4.print(&printed, form);
        for (const PageRecorder::Text& text : printed.pages.value(0)) {
            if (text.text.trimmed() == title)
                a4Title = printed.printedPoints(text);
        }
    }
    QVERIFY(a4Title > 0);

    PageRecorder printed;
    printWhole(sheet, form, paper, printed);
    if (QTest::currentTestFailed())
        return;

    QStringList texts;
    qreal titleSize = 0;
    for (const PageRecorder::Text& text : printed.pages.first()) {
        texts << text.text.trimmed();
        if (text.text.trimmed() == title)
            titleSize = printed.printedPoints(text);
    }
    if (paper != QPageSize::A4) {
        // The paper's share of A4, by the short sides.
        const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
        const qreal share = qMin(size.width(), size.height()) / 210;
        QVERIFY2(titleSize < a4Title * share * 1.1 && titleSize > a4Title * share * 0.85,
                 qPrintable(QString::number(titleSize)));
        return;
    }
    QCOMPARE(titleSize, a4Title);
    // On A4 nothing shortened, each long text printed whole, on its line
    // or on two (broken at a blank or after a hyphen).
    const auto joined = [](QString text) { return text.replace(QStringLiteral("- "), QStringLiteral("-")); };
    const QString drawn = joined(texts.join(QLatin1Char(' ')));
    static const QRegularExpression counted(QStringLiteral(" \\+ \\d+$"));
    for (const QString& text : qAsConst(texts))
        QVERIFY2(!text.endsWith(QChar(0x2026)) && !counted.match(text).hasMatch(), qPrintable(text));
    QStringList whole;
    if (form == 2)
        whole << sheetName;
    else {
        whole << clubs.join(QStringLiteral(" / ")) << competition.Name << competition.Ort << competition.Veranstalter;
        for (int i = 0; i < 2; ++i)
            whole << firstNames.at(i) + QLatin1Char(' ') + lastNames.at(i);
        whole << judgements.first().Ansager << judgements.first().Schreiber << judgements.first().Obmann;
    }
    for (const QString& text : qAsConst(whole))
        QVERIFY2(drawn.contains(joined(text)), qPrintable(text));
    // Each empty group's caption over its two narrow columns, on its line.
    if (form == 2)
        QCOMPARE(texts.count(QStringLiteral("Schwierigkeit")), 4 - juries.size());
}

// The score sheet and the training sheet of the pair of long names above,
// blank and filled, on A4, A5 and A6: every word of the form itself (its
// captions, labels and the jury's arithmetic) is printed whole, on its line
// or on two; only a name, club, place or title of the sheet's data may be
// shortened, where not even the paper's smallest type in the room left
// beside the form's words holds it; nothing below the paper's floor, cut,
// over another or over a frame line.
void TestSheetPrinting::formWordsWhole_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<Juries>("juries");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    for (const auto& paper : papers) {
        QTest::addRow("score sheet, blank, %s", paper.first) << 1 << Juries() << paper.second;
        QTest::addRow("score sheet, filled, %s", paper.first) << 1 << Juries{ 1 } << paper.second;
        QTest::addRow("training sheet, blank, %s", paper.first) << 2 << Juries() << paper.second;
        QTest::addRow("training sheet, filled, %s", paper.first) << 2 << Juries{ 0, 0, 0, 0 } << paper.second;
    }
}

void TestSheetPrinting::formWordsWhole()
{
    QFETCH(int, form);
    QFETCH(Juries, juries);
    QFETCH(QPageSize::PageSizeId, paper);
    const QStringList clubs = { QStringLiteral("Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim"),
                                QStringLiteral("Radfahrerverein Wanderlust Wolfenbüttel 1894 e.V.") };
    const QString first = QStringLiteral("Maximiliane-Josephine");
    const QString last = QStringLiteral("Brandenburger-Hohenstein-Lüdenscheidt");
    QList<int> riders;
    for (int i = 0; i < 2; ++i)
        riders << bed.fixture->athlete(first, last, 25, 1, club(clubs.at(i), QString()));
    ACCompetitorData entry = sheetEntry(2, riders, { "2001a", "2002a", "2003a" });
    entry.setName(first + QLatin1Char(' ') + last);
    entry.StartNr = 101;
    const Competition competition = longNamedCompetition(clubs.at(1));
    const QList<ACJudgementData> judgements = longNamedJudgements(juries);
    ACCompetitorSheet& sheet = *bed.sheet(entry, judgements);
    sheet.setWettkampf(competition);
    PageRecorder printed;
    printWhole(sheet, form, paper, printed);
    if (QTest::currentTestFailed())
        return;

    // The page's texts as a reader takes them, one after the other.
    QStringList drawn;
    for (const PageRecorder::Text& text : printed.pages.first())
        drawn << text.text.trimmed();
    const QString page = drawn.join(QLatin1Char(' ')).simplified();
    for (const QString& word : formWords(form, juries))
        QVERIFY2(page.contains(word), qPrintable(word + QStringLiteral(" in: ") + page));
    if (form == 2 && juries.isEmpty())
        QCOMPARE(drawn.count(baseText(22)), 4);

    // What is shortened begins a text of the sheet's data.
    const QStringList data = { entry.WbName, first + QLatin1Char(' ') + last, clubs.join(QStringLiteral(" / ")),
                               competition.Name, competition.Ort, competition.Veranstalter,
                               QStringLiteral("Maximiliane Brandenburger-Hohenstein"),
                               QStringLiteral("Konstantin Müller-Lüdenscheidt"),
                               QStringLiteral("Friederike Kowalczyk-Weißenfels") };
    static const QRegularExpression shortened(QStringLiteral("^(.*?)(\\x{2026}| \\+ \\d+)$"));
    for (const QString& text : qAsConst(drawn)) {
        const QRegularExpressionMatch match = shortened.match(text);
        if (!match.hasMatch())
            continue;
        QString begun = match.captured(1);
        begun.remove(QChar(0x2026));
        const bool ofData = std::any_of(data.cbegin(), data.cend(), [&](const QString& whole) {
            return whole.contains(begun.trimmed()) && !begun.trimmed().isEmpty();
        });
        QVERIFY2(ofData, qPrintable(text));
    }
}

// The score sheet of a team of one to eight clubs of long names (six
// regulars and two substitutes) of one federation or of as many federations
// as clubs, blank and filled, on A4, A5 and A6: every club and every
// federation is named whole, none counted; the federations stand in their
// row, right of their label, below the best result's row and above the
// clubs'; the clubs in theirs, below the federations' row and above the
// competition's; nothing else of the sheet is moved over or under them:
// every word of the form, every exercise row, no text cut, over another or
// over a frame line, none below the paper's floor.
void TestSheetPrinting::teamClubsNamed_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<int>("clubs");
    QTest::addColumn<int>("federations");
    QTest::addColumn<Juries>("juries");
    // Under the sanitizers, which look for memory faults in the same layout
    // and take some times as long, the larger papers with the fewest and the
    // most clubs only; A6, where the field holds least, with all.
    for (const auto& paper : papers) {
        for (int clubs = 1; clubs <= 8; ++clubs) {
            if (sanitizedBuild && paper.second != QPageSize::A6 && clubs != 1 && clubs != 8)
                continue;
            const QList<int> federationCounts = clubs == 1 ? QList<int>{ 1 } : QList<int>{ 1, clubs };
            for (int federations : federationCounts) {
                QTest::addRow("%s, %d of %d, blank", paper.first, clubs, federations)
                    << paper.second << clubs << federations << Juries();
                QTest::addRow("%s, %d of %d, filled", paper.first, clubs, federations)
                    << paper.second << clubs << federations << Juries{ 1 };
            }
        }
    }
}

void TestSheetPrinting::teamClubsNamed()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(int, clubs);
    QFETCH(int, federations);
    QFETCH(Juries, juries);
    QStringList names;
    QStringList federationNames;
    const ACCompetitorData entry = bed.fixture->teamOfClubs(clubs, &names, federations, &federationNames);
    QCOMPARE(names.size(), clubs);
    QCOMPARE(federationNames.size(), federations);
    ACCompetitorSheet& sheet = *bed.sheet(entry, longNamedJudgements(juries));
    sheet.setWettkampf(longNamedCompetition(QStringLiteral("Radsportbezirk Mittelfranken")));
    PageRecorder printed;
    printWhole(sheet, 1, paper, printed);
    if (QTest::currentTestFailed())
        return;

    QStringList drawn;
    for (const PageRecorder::Text& text : printed.pages.first())
        drawn << text.text.trimmed();
    const QString page = asRead(drawn.join(QLatin1Char(' ')));
    const QString allClubs = asRead(names.join(QStringLiteral(" / ")));
    const QString allFederations = asRead(federationNames.join(QStringLiteral(" / ")));
    QVERIFY2(page.contains(allClubs), qPrintable(page));
    QVERIFY2(page.contains(allFederations), qPrintable(page));
    static const QRegularExpression counted(QStringLiteral(" \\+ \\d+$"));
    for (const QString& text : qAsConst(drawn))
        QVERIFY2(!counted.match(text).hasMatch(), qPrintable(text));

    // The lines of each list in its row: every text of them right of the
    // row's label and between the labels of the rows above and below.
    const QList<TextInk> inks = textInk(printed, 0);
    const auto inkOf = [&inks](const QString& text) {
        for (const TextInk& ink : inks) {
            if (ink.text.trimmed() == text)
                return ink.ink;
        }
        return QRectF();
    };
    const QRectF best = inkOf(baseText(6));
    const QRectF federation = inkOf(baseText(10));
    const QRectF label = inkOf(baseText(11));
    const QRectF competition = inkOf(baseText(12));
    QVERIFY(!best.isNull() && !federation.isNull() && !label.isNull() && !competition.isNull());
    // The number of the list's lines, -1 when one of them (named in
    // misplaced) stands outside its row.
    QString misplaced;
    const auto linesBetween = [&inks, &misplaced](const QString& all, const QRectF& itsLabel, const QRectF& above,
                                                  const QRectF& below) {
        int lines = 0;
        for (const TextInk& ink : inks) {
            const QString text = asRead(ink.text);
            if (text.size() < 4 || !all.contains(text) || ink.ink.isNull())
                continue;
            ++lines;
            if (ink.ink.left() <= itsLabel.right() || ink.ink.top() <= above.bottom()
                || ink.ink.bottom() >= below.top()) {
                misplaced = text;
                return -1;
            }
        }
        return lines;
    };
    QVERIFY2(linesBetween(allClubs, label, federation, competition) >= 1, qPrintable(misplaced));
    QVERIFY2(linesBetween(allFederations, federation, best, label) >= 1, qPrintable(misplaced));

    for (const QString& word : formWords(1, juries))
        QVERIFY2(page.contains(asRead(word)), qPrintable(word + QStringLiteral(" in: ") + page));
    for (int n = 1; n <= 30; ++n)
        QVERIFY2(drawn.contains(QString::number(n)), qPrintable(QString::number(n)));
}

// The training sheet without runs and with four, and the result sheet of
// three juries, on A4, A5 and A6: no text below the paper's floor, cut,
// over another or over a frame line, the two-line captions of the
// exercise table and of the grid of marks beside it too; and the grid keeps
// its rows beside the table's: every line under the table's captions and
// under each of its rows runs on through the grid at the same height.
void TestSheetPrinting::marksBesideTheirExercises_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<Juries>("juries");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    for (const auto& paper : papers) {
        QTest::addRow("training sheet, blank, %s", paper.first) << 2 << Juries() << paper.second;
        QTest::addRow("training sheet, four runs, %s", paper.first) << 2 << Juries{ 0, 0, 0, 0 } << paper.second;
        QTest::addRow("result sheet, %s", paper.first) << 3 << Juries{ 1, 2, 3 } << paper.second;
    }
}

void TestSheetPrinting::marksBesideTheirExercises()
{
    QFETCH(int, form);
    QFETCH(Juries, juries);
    QFETCH(QPageSize::PageSizeId, paper);
    ACCompetitorSheet& sheet = *sheetWith(juries);
    PageRecorder printed;
    printWhole(sheet, form, paper, printed);
    if (QTest::currentTestFailed())
        return;

    // The exercise table's lines: those at the heights of the lines that
    // start at its left edge, the page's leftmost, as far as its right edge
    // (that of its top line).
    qreal left = 1e9;
    for (const PageRecorder::Line& drawn : printed.lines.value(0)) {
        if (drawn.line.dy() == 0 && drawn.line.dx() != 0)
            left = qMin(left, qMin(drawn.line.x1(), drawn.line.x2()));
    }
    QList<qreal> table;
    for (const qreal y : levelLinesFrom(printed, left, false)) {
        if (!table.contains(y))
            table << y;
    }
    std::sort(table.begin(), table.end());
    // Its top line, the line under its caption rows and those under each
    // of its 32 rows.
    QCOMPARE(table.size(), 34);
    qreal right = left;
    for (const PageRecorder::Line& drawn : printed.lines.value(0)) {
        if (drawn.line.dy() == 0 && drawn.line.y1() == table.first())
            right = qMax(right, qMax(drawn.line.x1(), drawn.line.x2()));
    }
    const QList<qreal> grid = levelLinesFrom(printed, right, true);
    QVERIFY(!grid.isEmpty());
    for (const qreal y : table.mid(1)) {
        const bool runsOn = std::any_of(grid.cbegin(), grid.cend(), [y](qreal at) { return qAbs(at - y) < 0.5; });
        QVERIFY2(runsOn, qPrintable(QStringLiteral("the table's line at %1").arg(y)));
    }
}

void TestSheetPrinting::print_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QPageLayout::Orientation>("before");
    QTest::addColumn<QPageLayout::Orientation>("after");
    QTest::addColumn<Juries>("juries");
    QTest::addColumn<int>("pages");

    const auto P = QPageLayout::Portrait;
    const auto L = QPageLayout::Landscape;
    // Orientation by form.
    QTest::newRow("0 keeps portrait") << 0 << P << P << Juries{ 1, 2 } << 2;
    QTest::newRow("0 keeps landscape") << 0 << L << L << Juries{ 1, 2 } << 1;
    QTest::newRow("1 turns to portrait") << 1 << L << P << Juries{ 1, 2 } << 2;
    QTest::newRow("2 turns to landscape") << 2 << P << L << Juries{ 1, 2 } << 1;
    QTest::newRow("3 turns to landscape") << 3 << P << L << Juries{ 1, 2, 3 } << 1;
    QTest::newRow("3 stays landscape") << 3 << L << L << Juries{ 1 } << 1;
    QTest::newRow("other form turns to landscape") << 7 << P << L << Juries{ 0, 0, 0, 0, 0 } << 2;
    // Pages until the judgements are used up, at least one.
    QTest::newRow("portrait, no judgements") << 1 << P << P << Juries() << 1;
    QTest::newRow("landscape result, no judgements") << 3 << L << L << Juries() << 1;
    QTest::newRow("landscape training, no judgements") << 2 << L << L << Juries() << 1;
    QTest::newRow("portrait, one page per judgement") << 1 << P << P << Juries{ 1, 2, 3 } << 3;
    QTest::newRow("training, eight judgements") << 2 << L << L << Juries{ 1, 2, 3, 4, 5, 6, 7, 8 } << 2;
    QTest::newRow("form 0 landscape, juries 1 2 3") << 0 << L << L << Juries{ 1, 2, 3 } << 1;
    QTest::newRow("form 0 landscape, a jury 0") << 0 << L << L << Juries{ 1, 0, 3 } << 1;
    // The training page takes four; the fifth, of a jury, gets the result
    // page.
    QTest::newRow("form 0 landscape, jury 0 then juries") << 0 << L << L << Juries{ 0, 1, 2, 3, 4 } << 2;
    QTest::newRow("result, five judgements") << 3 << L << L << Juries{ 1, 2, 3, 4, 5 } << 1;
}

void TestSheetPrinting::print()
{
    QFETCH(int, form);
    QFETCH(QPageLayout::Orientation, before);
    QFETCH(QPageLayout::Orientation, after);
    QFETCH(Juries, juries);
    QFETCH(int, pages);
    const std::unique_ptr<QPrinter> printer = pdfPrinter(before);
    ACCompetitorSheet& sheet = *sheetWith(juries);
    sheet.print(printer.get(), form);
    QCOMPARE(printer->pageLayout().orientation(), after);
    QVERIFY(sheet.judgements.isEmpty());
    QCOMPARE(pdfPageCount(printer->outputFileName()), pages);
}

void TestSheetPrinting::noPrinter()
{
    ACCompetitorSheet& sheet = *sheetWith({ 1, 2 });
    sheet.print(nullptr, 3);
    QCOMPARE(sheet.judgements.size(), 2);
}

// A print already running on the printer: the orientation stays, the
// mismatch is logged.
void TestSheetPrinting::activePainter()
{
    const std::unique_ptr<QPrinter> printer = pdfPrinter(QPageLayout::Landscape);
    QPainter running(printer.get());
    QVERIFY(running.isActive());
    ACCompetitorSheet& sheet = *sheetWith({ 1 });
    DebugLog log;
    sheet.print(printer.get(), 1);
    QVERIFY(log.has(QStringLiteral("ACCompetitorSheet::print: Page orientation does not match formular ( 1, 1)")));
    QCOMPARE(printer->pageLayout().orientation(), QPageLayout::Landscape);
    running.end();
}

// Sheets printed one after the other on one painter share the counter:
// every sheet but the first starts on a new page.
void TestSheetPrinting::sharedCounter()
{
    const std::unique_ptr<QPrinter> printer = pdfPrinter(QPageLayout::Portrait);
    QPainter painter(printer.get());
    int pages = 0;
    sheetWith({ 1, 2 })->printPages(&painter, &pages, 0);
    QCOMPARE(pages, 2);
    sheetWith({})->printPages(&painter, &pages, 0);
    QCOMPARE(pages, 3);
    painter.end();
    QCOMPARE(pdfPageCount(printer->outputFileName()), 3);
}

void TestSheetPrinting::pagesOnlyOnPrinters()
{
    ACCompetitorSheet& sheet = *sheetWith({ 1 });
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int pages = 0;
    sheet.printPages(&painter, &pages, 3);
    painter.end();
    QCOMPARE(pages, 0);
    QCOMPARE(sheet.judgements.size(), 1);
    QImage white(800, 600, QImage::Format_RGB32);
    white.fill(Qt::white);
    QCOMPARE(image, white);
}

// ---------------------------------------------------------------------------
// The page

void TestSheetPrinting::footer_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("date");
    // Today's date as the office writes every date, whatever the language.
    for (const QString& locale : userLocales()) {
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: rules", name.constData())
            << locale << true << QStringLiteral("15.03.2022") << QDate(2024, 3, 5) << "05.03.2024";
        QTest::addRow("%s: no rules", name.constData())
            << locale << false << QStringLiteral("KEIN Reglement") << QDate(2027, 1, 16) << "16.01.2027";
    }
}

void TestSheetPrinting::footer()
{
    QFETCH(QString, locale);
    QFETCH(bool, withRules);
    QFETCH(QString, version);
    QFETCH(QDate, today);
    QFETCH(QString, date);
    const DefaultLocaleScope language(locale);
    const TodayScope day(today);
    ACCompetitorSheet& sheet = *sheetWith({}, withRules);
    RecordingDevice device;
    const QRectF page(90, 90, 1920, 2780);
    double lineHeight = 0;
    {
        QPainter painter(&device);
        lineHeight = footerHeight(painter);
        sheet.paint(&painter, page, 0);
    }
    const RecordedText* left = device.findText(version);
    QVERIFY(left);
    QCOMPARE(left->pointSize, 8.0);
    QCOMPARE(left->position.x(), page.x());
    const RecordedText* dated = device.findText(date);
    QVERIFY(dated);
    QCOMPARE(dated->pointSize, 8.0);
    QVERIFY(dated->position.x() > page.center().x());
    QCOMPARE(dated->position.y(), left->position.y());
    // Both on the footer line, below the content.
    const double contentBottom = page.bottom() - lineHeight;
    QVERIFY(dated->position.y() > contentBottom && dated->position.y() <= page.bottom());
    for (const RecordedLine& l : qAsConst(device.lines))
        QVERIFY(l.line.y1() <= contentBottom + 1 && l.line.y2() <= contentBottom + 1);
}

void TestSheetPrinting::lineWidth_data()
{
    QTest::addColumn<QRectF>("page");
    QTest::addColumn<int>("width");
    QTest::newRow("1499 x 1000") << QRectF(0, 0, 1499, 1000) << 1;
    QTest::newRow("1500 x 1000") << QRectF(0, 0, 1500, 1000) << 1;
    QTest::newRow("3000 x 2100") << QRectF(0, 0, 3000, 2100) << 2;
    QTest::newRow("fraction dropped") << QRectF(10, 10, 2999.9, 2100) << 1;
    QTest::newRow("portrait 4700 x 6800") << QRectF(0, 0, 4700, 6800) << 4;
    // A4 at 1200 dpi: 9324 x 13428 units inside the quarter-inch margins.
    const std::unique_ptr<QPrinter> printer = pdfPrinter(QPageLayout::Portrait);
    const QRectF a4 = JorvPrint::viewPortF(printer.get());
    QCOMPARE(a4.height(), 13428.0);
    QTest::newRow("A4 at 1200 dpi") << a4 << 8;
}

void TestSheetPrinting::lineWidth()
{
    QFETCH(QRectF, page);
    QFETCH(int, width);
    ACCompetitorSheet& sheet = *sheetWith({ 1 });
    RecordingDevice device;
    QPainter painter(&device);
    sheet.paint(&painter, page, 0);
    QCOMPARE(sheet.lineWidth, width);
}

void TestSheetPrinting::pageKind_data()
{
    QTest::addColumn<QRectF>("page");
    QTest::addColumn<int>("form");
    QTest::addColumn<Juries>("juries");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("left");        // judgements left afterwards
    QTest::addColumn<int>("emptyGroups"); // of the training sheet

    const QRectF portrait(90, 90, 1920, 2780);
    const QRectF square(90, 90, 1900, 1900);
    const QRectF landscape(100, 100, 2700, 1950);
    const QString scoreSheet = QStringLiteral("WERTUNGSBOGEN");
    const QString result = QStringLiteral("WERTUNGSBLATT");
    const QString training = QStringLiteral("TRAININGSBOGEN");
    QTest::newRow("portrait, form 3") << portrait << 3 << Juries{ 1, 2 } << scoreSheet << 1 << -1;
    QTest::newRow("square, form 2") << square << 2 << Juries{ 0 } << scoreSheet << 0 << -1;
    QTest::newRow("form 0, juries 1 2 3") << landscape << 0 << Juries{ 1, 2, 3 } << result << 0 << -1;
    QTest::newRow("form 1, juries 1 2 3") << landscape << 1 << Juries{ 1, 2, 3 } << result << 0 << -1;
    QTest::newRow("form 0, a jury 0") << landscape << 0 << Juries{ 1, 0, 3 } << training << 0 << 1;
    QTest::newRow("form 1, a jury 0") << landscape << 1 << Juries{ 0, 2 } << training << 0 << 2;
    QTest::newRow("form 0, no judgements") << landscape << 0 << Juries() << training << 0 << 4;
    QTest::newRow("form 2, juries") << landscape << 2 << Juries{ 1, 2, 3, 4, 5, 6 } << training << 2 << 0;
    QTest::newRow("form 3, jury 0") << landscape << 3 << Juries{ 0, 0 } << result << 0 << -1;
    QTest::newRow("other form") << landscape << 4 << Juries{ 1 } << training << 0 << 3;
}

void TestSheetPrinting::pageKind()
{
    QFETCH(QRectF, page);
    QFETCH(int, form);
    QFETCH(Juries, juries);
    QFETCH(QString, title);
    QFETCH(int, left);
    QFETCH(int, emptyGroups);
    ACCompetitorSheet& sheet = *sheetWith(juries);
    RecordingDevice device;
    {
        QPainter painter(&device);
        sheet.paint(&painter, page, form);
    }
    int titles = 0;
    for (const char* kind : { "WERTUNGSBOGEN", "WERTUNGSBLATT", "TRAININGSBOGEN" }) {
        if (trimmedText(device, kind)) {
            ++titles;
            QCOMPARE(QString::fromLatin1(kind), title);
        }
    }
    QCOMPARE(titles, 1);
    QCOMPARE(sheet.judgements.size(), left);
    if (emptyGroups < 0)
        return;
    QCOMPARE(captionCount(device, QStringLiteral("Schwierigkeit")), emptyGroups);
    QCOMPARE(device.textsEqual(QStringLiteral("Zeichen")).size(), emptyGroups);
    // The judgements shown carry their time stamps.
    for (int i = 0; i < 4 - emptyGroups; ++i) {
        const QString stamp = QStringLiteral("01.06.2025 10:0%1").arg(i);
        QVERIFY2(device.findText(stamp), qPrintable(stamp));
    }
}

// ---------------------------------------------------------------------------
// E-mail addresses

void TestSheetPrinting::mailAddresses_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QString>("teamEmail"); // a stored team when not null
    QTest::addColumn<QString>("riderEmail");
    QTest::addColumn<bool>("twoClubs");
    QTest::addColumn<QStringList>("expected");

    const QString rider = QStringLiteral("rider@x.de");
    QTest::newRow("stored team") << 4 << 7 << QStringLiteral("team@a.de,,coach@b.de") << rider << true
                                 << QStringList{ "team@a.de", "coach@b.de", "adler@club.de", "blitz@club.de" };
    QTest::newRow("single rider of an older class") << 1 << 7 << QString() << rider << false
                                                    << QStringList{ "rider@x.de", "adler@club.de" };
    QTest::newRow("untrimmed, duplicates kept") << 1 << 6 << QString() << QStringLiteral("adler@club.de, rider@x.de")
                                                << false
                                                << QStringList{ "adler@club.de", " rider@x.de", "adler@club.de" };
    QTest::newRow("single rider of a young class") << 1 << 5 << QString() << rider << false
                                                   << QStringList{ "adler@club.de" };
    QTest::newRow("pair without team") << 2 << 7 << QString() << rider << true
                                       << QStringList{ "adler@club.de", "blitz@club.de" };
    QTest::newRow("stored team without e-mail") << 2 << 7 << QStringLiteral("") << rider << false
                                                << QStringList{ "adler@club.de" };
}

void TestSheetPrinting::mailAddresses()
{
    QFETCH(int, discipline);
    QFETCH(int, ageClass);
    QFETCH(QString, teamEmail);
    QFETCH(QString, riderEmail);
    QFETCH(bool, twoClubs);
    QFETCH(QStringList, expected);

    const int adler = club(QStringLiteral("Adler"), QStringLiteral("adler@club.de"));
    const int blitz = club(QStringLiteral("Blitz"), QStringLiteral("blitz@club.de"));
    const int silent = club(QStringLiteral("Ohne"), QString());
    QList<int> athletes = { rider(adler, riderEmail), rider(silent, QStringLiteral("silent@x.de")) };
    if (twoClubs)
        athletes << rider(blitz, QStringLiteral("other@x.de")) << rider(adler, QStringLiteral("third@x.de"));
    ACCompetitorData entry = sheetEntry(discipline, athletes, {}, ageClass);
    if (!teamEmail.isNull()) {
        entry.team.Email = teamEmail;
        QVERIFY(bed.fixture->db->insertTeam(entry.team) > 0);
    }
    QCOMPARE(bed.sheet(entry)->mailAddresses(), expected);
}

JORV_TEST_MAIN(TestSheetPrinting)

} // namespace tst_sheetprinting
#include "tst_sheetprinting.moc"
