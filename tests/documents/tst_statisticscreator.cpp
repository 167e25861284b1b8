// The judge statistics: the page layout with a heading page per discipline
// and three starters a page, the bar charts of one starter's block with
// their scales and values, the correlation columns, the pen on printers and
// in the preview, and the refusals.
#include "core/helpers.h"
#include "documents/presentdisziselector.h"
#include "documents/previewprinter.h"
#include "documents/statisticscreator.h"
#include "frame/jorvcombobox.h"
#include "model/competition.h"
#include "lockholder.h"
#include "pagerecorder.h"
#include "printdialogstandin.h"
#include "recordingdevice.h"
#include "sheetdocfixture.h"
#include "sheets/jorvprint.h"
#include "sheets/wertungsbogen.h"
#include "statisticsblock.h"
#include "testsupport.h"
#include "textink.h"

#include <QPainter>
#include <QPicture>
#include <QtTest>
#include "testmain.h"

namespace tst_statisticscreator {

namespace {

// The statistics over a fixture, its selector built.
struct StatisticsCase
{
    // The first call of a test: Statistik is built over the opened fixture, so creator is null
    // until this has returned true.
    bool open(const QString& name)
    {
        if (!f.open(name))
            return false;
        creator.reset(new Statistik(f));
        return true;
    }
    // Kept apart from open() so that a test can store its sheets first and refusals() can leave
    // the step out. The creator refuses to draw without the selector built here, and
    // setCompetition() then brings the selector's list up to date with the sheets present.
    void choose()
    {
        creator->optionsWidget(&parent);
        creator->setCompetition(f.competition);
    }
    // The painter ends with this call, so the device holds the finished drawing when the caller
    // gets the result. False means that the creator refused.
    bool paint(QPaintDevice& device)
    {
        QPainter painter(&device);
        return creator->paint(&painter);
    }

    // The creator is built from the fixture and so comes after it, to be destroyed before it. The
    // parent, last in the list, goes first and deletes the options widget while the creator still
    // exists.
    PromptRecorder prompts;
    SheetDocFixture f;
    std::unique_ptr<Statistik> creator;
    QWidget parent;
};

QStringList textsOf(const RecordingDevice& device, const QString& start)
{
    QStringList found;
    for (const QString& text : device.textStrings()) {
        if (text.startsWith(start))
            found << text;
    }
    return found;
}

// Anna with two exercises, judged by the juries with these marks of
// exercise 1 (X counts) and deductions.
int judged(SheetDocFixture& f, const QString& name, int number, const QList<int>& xCounts, int discipline = 1)
{
    const int sheet = discipline == 1 ? f.single(name, number, figures(2)) : f.sheet(name, discipline, number);
    // Jury numbers start at 1, and the length of xCounts says how many juries there are. All
    // juries of a sheet share the execution deduction 50 + (10 * number) % 100, which is 60 for
    // number 101 and 90 for 104, while the deduction before it grows by 100 per jury.
    for (int jury = 1; jury <= xCounts.size(); ++jury)
        f.judgeMarks(sheet, jury, JudgementFinal, {{1, markOf(xCounts.at(jury - 1), 0, 0, 0)}}, 100 * jury,
                     50 + 10 * number % 100);
    return sheet;
}

// The start-number texts of each recorded page.
QStringList pageStarters(const PageRecorder& recorder)
{
    QStringList pages;
    for (int page = 0; page < recorder.pages.size(); ++page) {
        QStringList starters;
        for (const QString& text : recorder.texts(page)) {
            // A starter's line is told from the other texts by its three spaces in a row; the part
            // before the first space is the start number. A page without such a line, as a heading
            // page, gives an empty string, so each page keeps its place in the list.
            if (text.contains(QStringLiteral("   ")))
                starters << text.section(QLatin1Char(' '), 0, 0);
        }
        pages << starters.join(QLatin1Char(' '));
    }
    return pages;
}

double baselineOf(const PageRecorder& recorder, int page, const QString& start)
{
    for (const PageRecorder::Text& text : recorder.pages.value(page)) {
        if (text.text.startsWith(start))
            return text.at.y();
    }
    return -1;
}

// One value for all five fields makes the five rows of a column show the same text, which is how
// the test finds and counts them.
Korrelation record(double value)
{
    Korrelation k;
    k.x = k.w = k.s = k.o = k.p = value;
    return k;
}

} // namespace

class TestStatisticsCreator : public QObject
{
    Q_OBJECT
private slots:
    void basics();
    void refusals_data();
    void refusals();
    void pageLayout();
    void countCharts();
    void allCountsZero();
    void missingThirdJury();
    void percentFormCountsFromStart();
    void sameJudgementsAsResultsList_data();
    void sameJudgementsAsResultsList();
    void judgementsUnread();
    void correlationColumns_data();
    void correlationColumns();
    void correlationValueInsideFromThreeQuarters_data();
    void correlationValueInsideFromThreeQuarters();
    void penOnPrinterAndPreview();
    void wholeOnPaper_data();
    void wholeOnPaper();
};

void TestStatisticsCreator::basics()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("basics.ldb")));
    c.f.sheet(QStringLiteral("Anna"), 1, 101);
    QCOMPARE(c.creator->title(), QStringLiteral("Jury Statistik"));
    QCOMPARE(c.creator->supportedOutputs(), 7);
    QWidget* options = c.creator->optionsWidget(&c.parent);
    auto* selector = qobject_cast<PresentDisziSelector*>(options);
    QVERIFY(selector);
    QCOMPARE(c.creator->optionsWidget(&c.parent), options);
    QCOMPARE(selector->comboBox()->itemText(0), QStringLiteral("alle Disziplinen"));
    // Two entries: the one for all disciplines and the singles. The pair stored below becomes the
    // third once setCompetition() is called again, even with the same id.
    QCOMPARE(selector->comboBox()->count(), 2);
    c.f.sheet(QStringLiteral("Paar"), 2, 102);
    c.creator->setCompetition(c.f.competition);
    QCOMPARE(selector->comboBox()->count(), 3);
}

void TestStatisticsCreator::refusals_data()
{
    // 0 leaves out the selector, 1 stores no sheet, and 2 sets an id that has no competition. In
    // each situation the other things are in place, so the message can come from one cause alone.
    QTest::addColumn<int>("situation");
    QTest::addColumn<QString>("text");
    QTest::newRow("no selector") << 0 << "Creator nicht instanziiert!";
    QTest::newRow("empty list") << 1 << "Die Ergebnisliste ist noch leer!";
    QTest::newRow("no competition") << 2 << "Wettkampfdaten nicht gefunden!";
}

void TestStatisticsCreator::refusals()
{
    QFETCH(int, situation);
    QFETCH(QString, text);
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("refusals.ldb")));
    if (situation != 1)
        judged(c.f, QStringLiteral("Anna"), 101, {1, 1});
    if (situation > 0)
        c.choose();
    if (situation == 2)
        c.creator->setCompetition(c.f.competition + 1);
    PageRecorder recorder;
    // A refusal is the result false and one critical message, with nothing written on the page.
    QVERIFY(!c.paint(recorder));
    QVERIFY(recorder.texts(0).isEmpty());
    QCOMPARE(c.prompts.prompts.size(), 1);
    QCOMPARE(c.prompts.prompts.first().text, text);
    QCOMPARE(c.prompts.prompts.first().icon, int(QMessageBox::Critical));
}

void TestStatisticsCreator::pageLayout()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("layout.ldb")));
    // Four final singles ranked 104, 102, 101, 103 (smaller execution
    // deduction first), one single not judged, one final pair.
    judged(c.f, QStringLiteral("Anna"), 101, {1, 1});
    judged(c.f, QStringLiteral("Berta"), 102, {1, 1});
    c.f.single(QStringLiteral("Clara"), 105, figures(2));
    judged(c.f, QStringLiteral("Dora"), 103, {1, 1});
    judged(c.f, QStringLiteral("Emma"), 104, {1, 1});
    judged(c.f, QStringLiteral("Paar"), 106, {1, 1}, 2);
    c.choose();

    PageRecorder recorder;
    QVERIFY(c.paint(recorder));
    // The first page is the singles' heading, then come three starters a page, so the fourth
    // single stands alone. The pair begins with a heading page of its own instead of using the
    // free slots. Number 105, not judged, is missing.
    QCOMPARE(pageStarters(recorder), QStringList({"", "101 102 103", "104", "", "106"}));
    const QString heading = QStringLiteral("Pokal am: 04.05.2024 in Halle");
    QVERIFY2(recorder.texts(0).contains(heading), qPrintable(recorder.texts(0).join(QLatin1Char('|'))));
    QVERIFY(recorder.texts(3).contains(heading));
    QCOMPARE(recorder.texts(0).size(), 2);
    // The competition's line is the same on both heading pages, so the other text has to tell the
    // disciplines apart.
    QVERIFY(recorder.texts(0).at(1) != recorder.texts(3).at(1));

    // The slots of a page: k x (h + gap) below the page's top.
    const QRect page = JorvPrint::viewPort(&recorder);
    // 10 mm in pixels. On a page 3000 pixels high at 254 dpi the gap is 100 and h is 3000 / 3 -
    // 100 = 900, so the slots begin 1000 pixels apart.
    const double gap = 10 * recorder.logicalDpiX() / 25.4;
    const int h = int((page.bottom() - page.top() + 1) / 3 - gap);
    const double first = baselineOf(recorder, 1, QStringLiteral("101 "));
    // The compare is exact, so the conversions to int have to stay where they are: cutting the sum
    // at another point could shift the expected baseline by a pixel. Differences between baselines
    // are used, so the offset of the text within its slot drops out.
    QCOMPARE(baselineOf(recorder, 1, QStringLiteral("102 ")) - first, double(int(h + gap + page.top()) - page.top()));
    QCOMPARE(baselineOf(recorder, 1, QStringLiteral("103 ")) - first,
             double(int(2 * (h + gap) + page.top()) - page.top()));
    QCOMPARE(baselineOf(recorder, 2, QStringLiteral("104 ")), first);

    PrintDialogStandIn printer;
    c.creator->print();
    QCOMPARE(pdfPageCount(printer.files.value(0)), 5);
    QVERIFY(c.prompts.prompts.isEmpty());
}

void TestStatisticsCreator::countCharts()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("counts.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(2));
    // Jury 1: 4 X, 1 W, 2 rows of 10 %; jury 2: 2 X, one row of 50 %.
    c.f.judgeMarks(anna, 1, JudgementFinal,
                   {{0, markOf(1, 0, 0, 0)}, {1, markOf(2, 1, 0, 0, 10)}, {2, markOf(0, 0, 0, 0, 10)},
                    {31, markOf(1, 0, 0, 0)}},
                   300, 800);
    c.f.judgeMarks(anna, 2, JudgementFinal, {{1, markOf(2, 0, 0, 0, 50, 1, 120)}}, 200, 400);
    RecordingDevice device;
    drawBlock(*c.creator, device, anna);

    // The four X of jury 1 come from three rows: 1 in the start row 0, 2 in row 1 and 1 in row 31.
    // The start row therefore counts as well. The values of the percent groups count rows, not
    // marks: jury 1 has two rows of 10 %.
    QCOMPARE(valuesAt(device, Block::countBar(0, 0)), QStringList({"4"}));
    QCOMPARE(valuesAt(device, Block::countBar(0, 1)), QStringList({"2"}));
    QCOMPARE(valuesAt(device, Block::countBar(1, 0)), QStringList({"1"}));
    QCOMPARE(valuesAt(device, Block::countBar(4, 0)), QStringList({"2"}));
    QCOMPARE(valuesAt(device, Block::countBar(5, 1)), QStringList({"1"}));
    // A jury without a judgement gets no value at all, not a 0.
    QCOMPARE(valuesAt(device, Block::countBar(0, 2)), QStringList());
    // Scale A is 4, scale B 2, scale C 800.
    QCOMPARE(barTop(device, Block::countBar(0, 0)), Block::base - Block::barHeight);
    QCOMPARE(Block::base - Block::barHeight, Block::top - 1);
    // Each scale is the highest value of its kind, and a bar's height is its value times barHeight
    // over that maximum: 2 of 4 X gives half the height, 1 of 2 rows half as well, and 300 of 800
    // points three eighths. Groups share a scale, so the 1 W is measured against the 4 X and
    // reaches a quarter.
    QCOMPARE(barTop(device, Block::countBar(0, 1)), Block::base - 2 * Block::barHeight / 4);
    QCOMPARE(barTop(device, Block::countBar(1, 0)), Block::base - Block::barHeight / 4);
    QCOMPARE(barTop(device, Block::countBar(4, 0)), Block::base - Block::barHeight);
    QCOMPARE(barTop(device, Block::countBar(5, 1)), Block::base - Block::barHeight / 2);
    QCOMPARE(barTop(device, Block::totalBar(0, 1)), Block::base - 400 * Block::barHeight / 800);
    QCOMPARE(barTop(device, Block::totalBar(1, 0)), Block::base - 300 * Block::barHeight / 800);
    QCOMPARE(barTop(device, Block::totalBar(2, 1)), Block::base - 120 * Block::barHeight / 800);

    // The totals as points, written at 0, 4 and 8 bar widths right of the
    // frame at the right edge of the jury's "Ausf" bar.
    const auto totalAt = [&device](int jury, int total) {
        const QPointF at(Block::totalBar(0, jury) + Block::o + 4 * Block::o * total - 30, Block::base - 30);
        for (const RecordedText& text : device.texts) {
            if ((text.position - at).manhattanLength() < 0.5)
                return text.text;
        }
        return QString();
    };
    QCOMPARE(totalAt(0, 0), QString::fromLatin1(formatPoints(800)));
    QCOMPARE(totalAt(0, 1), QString::fromLatin1(formatPoints(300)));
    QCOMPARE(totalAt(1, 2), QString::fromLatin1(formatPoints(120)));
    QCOMPARE(totalAt(0, 2), QString::fromLatin1(formatPoints(0)));

    // The labels under the second bar of each group.
    for (int group = 0; group < 7; ++group) {
        // The labels stand in the order of the groups, with the percent groups from index 4 on.
        // Those three are written a 96th of the block's width further left.
        const char* labels[] = {"X", "W", "|", "O", "10%", "50%", "100%"};
        const RecordedText* label = device.findText(QLatin1String(labels[group]));
        QVERIFY(label);
        const int shift = group > 3 ? Block::width / 96 : 0;
        QCOMPARE(label->position, QPointF(Block::countBar(group, 1) - shift, Block::base + Block::line));
    }
    QCOMPARE(device.findText(QStringLiteral("Takt"))->position,
             QPointF(Block::totalBar(2, 0) + Block::width / 96, Block::base + Block::line));
}

void TestStatisticsCreator::allCountsZero()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("zero.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(2));
    // An empty list of marks is still a judgement. It has to give a 0 at each of the seven groups,
    // while the third jury, which has no judgement, gives no text.
    c.f.judgeMarks(anna, 1, JudgementFinal, {});
    c.f.judgeMarks(anna, 2, JudgementFinal, {});
    RecordingDevice device;
    drawBlock(*c.creator, device, anna);
    for (int group = 0; group < 7; ++group) {
        for (int jury = 0; jury < 3; ++jury) {
            // With every count 0 there is no highest count to scale by, and the bars must still
            // end on the base line.
            QCOMPARE(barTop(device, Block::countBar(group, jury)), Block::base);
            QCOMPARE(valuesAt(device, Block::countBar(group, jury)), jury < 2 ? QStringList({"0"}) : QStringList());
        }
    }
}

void TestStatisticsCreator::missingThirdJury()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("third.ldb")));
    const int anna = judged(c.f, QStringLiteral("Anna"), 101, {1, 2});
    RecordingDevice device;
    drawBlock(*c.creator, device, anna);
    for (int total = 0; total < 3; ++total) {
        // A missing jury is drawn as a stroke on the base line instead of a bar, in all three
        // totals. INT_MAX stands for no bar found.
        QVERIFY(hasBaseStroke(device, Block::totalBar(total, 2)));
        QVERIFY(!hasBaseStroke(device, Block::totalBar(total, 1)));
        QCOMPARE(barTop(device, Block::totalBar(total, 2)), INT_MAX);
    }
    // Values only for the two juries: three totals each.
    QCOMPARE(device.textsEqual(QString::fromLatin1(formatPoints(100))).size()
                 + device.textsEqual(QString::fromLatin1(formatPoints(200))).size(),
             2);
}

void TestStatisticsCreator::percentFormCountsFromStart()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("percent.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(2));
    ACJudgementData percent;
    percent.WbID = anna;
    percent.Gericht = 1;
    percent.State = JudgementFinal;
    percent.setPercentForm();
    // One row of 10 % and one of 50 % come from here, with their points. The X and W counts go
    // into row 0 separately, so the expected values are 3 X, 1 W and one row for each percentage.
    QVERIFY(percent.setPercentMarks({{10, 1.5}, {50, 0.6}}));
    percent.marks[0] = markOf(3, 1, 0, 0);
    QVERIFY(c.f.store(percent) > 0);
    RecordingDevice device;
    drawBlock(*c.creator, device, anna);
    // The counts stand in the start row; the points and the marker bytes of
    // the other rows do not count.
    QCOMPARE(valuesAt(device, Block::countBar(0, 0)), QStringList({"3"}));
    QCOMPARE(valuesAt(device, Block::countBar(1, 0)), QStringList({"1"}));
    QCOMPARE(valuesAt(device, Block::countBar(2, 0)), QStringList({"0"}));
    QCOMPARE(valuesAt(device, Block::countBar(4, 0)), QStringList({"1"}));
    QCOMPARE(valuesAt(device, Block::countBar(5, 0)), QStringList({"1"}));
}

void TestStatisticsCreator::sameJudgementsAsResultsList_data()
{
    // The rows of Anna's sheet in the order stored, each newer than the one
    // before: jury, entered by hand (the percentage form), execution
    // deduction. A row's X count is its deduction in points.
    QTest::addColumn<QList<QList<int>>>("rows");
    QTest::addColumn<QList<int>>("shown");          // execution per jury place; -1: none
    QTest::addColumn<int>("averageExecution");     // of the results list

    // The last row of each jury is in force, whatever its form: 300, the hand row's 500, and 400,
    // on average 1200 / 3 = 400.
    QTest::newRow("several rows per jury, jury 2 corrected by hand")
        << QList<QList<int>>{{1, 0, 900}, {2, 0, 800}, {3, 0, 700}, {1, 0, 300}, {2, 1, 500}, {3, 0, 400}}
        << QList<int>{300, 500, 400} << 400;
    // Jury 2 leaves a gap: its place stays empty and jury 3 is not moved up. The average is taken
    // over the two others, (300 + 500) / 2 = 400.
    QTest::newRow("jury 2 without judgement, jury 3 corrected by hand")
        << QList<QList<int>>{{1, 0, 900}, {3, 0, 800}, {1, 0, 300}, {3, 1, 500}} << QList<int>{300, -1, 500}
        << 400;
    // The hand row is the older one here, so the later 600 wins; preferring hand rows would show
    // 100. The average is (600 + 200) / 2 = 400.
    QTest::newRow("a hand row of jury 1 behind a station's row")
        << QList<QList<int>>{{1, 1, 100}, {2, 0, 200}, {1, 0, 600}} << QList<int>{600, 200, -1} << 400;
}

// The statistics draw for each jury, in its own place, the judgement the
// results list counts, in the form it was entered in.
void TestStatisticsCreator::sameJudgementsAsResultsList()
{
    QFETCH(QList<QList<int>>, rows);
    QFETCH(QList<int>, shown);
    QFETCH(int, averageExecution);

    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("inforce.ldb")));
    const int anna = c.f.single(QStringLiteral("Anna"), 101, figures(2));
    for (const QList<int>& row : rows) {
        // A deduction of 900 gives an X count of 9. Every row of a jury thus has its own count and
        // its own deduction, and a wrongly chosen row shows in both.
        const int points = row.at(2) / 100;
        if (row.at(1)) {
            ACJudgementData hand;
            hand.WbID = anna;
            hand.Gericht = row.at(0);
            hand.State = JudgementFinal;
            hand.AbzugAusf = row.at(2);
            hand.setPercentForm();
            QVERIFY(hand.setPercentMarks({{10, 1.5}, {50, 0.6}}));
            // The percentage form has its counts in row 0, while the rows stored by judgeMarks()
            // below have them in row 1. Both have to come out as the same kind of bar.
            hand.marks[0] = markOf(points, 0, 0, 0);
            QVERIFY(c.f.store(hand) > 0);
        } else {
            QVERIFY(c.f.judgeMarks(anna, row.at(0), JudgementFinal, {{1, markOf(points, 0, 0, 0)}}, 0, row.at(2))
                    > 0);
        }
    }

    const ACStartResultlist results(&c.f.db, &c.f.rules, c.f.competition, -1);
    QCOMPARE(results.entries.size(), 1);
    QCOMPARE(results.entries.first().state, int(JudgementFinal));
    QCOMPARE(results.entries.first().avgExecution, averageExecution);

    RecordingDevice device;
    drawBlock(*c.creator, device, anna);
    int counted = 0;
    int sum = 0;
    for (int jury = 0; jury < 3; ++jury) {
        const QByteArray place = "jury " + QByteArray::number(jury + 1);
        const int execution = shown.at(jury);
        if (execution < 0) {
            QVERIFY2(hasBaseStroke(device, Block::totalBar(0, jury)), place.constData());
            QVERIFY2(valuesAt(device, Block::countBar(0, jury)).isEmpty(), place.constData());
            continue;
        }
        // Juries without a judgement are left out of sum and count, as the results list leaves
        // them out of its average. The division after the loop is exact in each data row, 1200 / 3
        // or 800 / 2, so no rounding can hide a difference.
        ++counted;
        sum += execution;
        const QString drawn = QString::fromLatin1(formatPoints(execution));
        QVERIFY2(valuesAt(device, Block::totalBar(0, jury)).contains(drawn), place.constData());
        // The X count of the row in force, counted as its form holds it.
        QCOMPARE(valuesAt(device, Block::countBar(0, jury)), QStringList{QString::number(execution / 100)});
    }
    // The results list averages the very judgements drawn.
    QCOMPARE(sum / counted, averageExecution);
}

// Judgements that cannot be read draw no block.
void TestStatisticsCreator::judgementsUnread()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("unread.ldb")));
    // Stored before the lock is taken, since the exclusive lock would keep the fixture from
    // writing as well.
    const int anna = judged(c.f, QStringLiteral("Anna"), 101, {1, 2});
    RecordingDevice device;
    {
        LockHolder other(c.f.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        QPainter painter(&device);
        // The judgements have to be read before the first stroke: the call returns false, and the
        // device holds neither a text nor a line.
        QVERIFY(!c.creator->drawStarterBlock(&painter, QRect(Block::left, Block::top, Block::width, 1400),
                                             10 * 0.415, anna));
    }
    QCOMPARE(c.f.db.lastError, JorvDB::heldText());
    QVERIFY(device.texts.isEmpty());
    QVERIFY(device.lines.isEmpty());
}

void TestStatisticsCreator::correlationColumns_data()
{
    QTest::addColumn<QList<int>>("xCounts");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("values");

    // One jury has no partner and gets no column. Two juries form one pair, which gets a FEHL
    // column as well; three form three pairs and fill the block with them. Equal marks make each
    // correlation 100 % and the FEHL value 0 %.
    QTest::newRow("one jury") << QList<int>({1}) << QStringList() << QStringList();
    QTest::newRow("two juries") << QList<int>({1, 1})
                                << QStringList({"Korrelation 1 - 2:", "FEHL-Korrelation 1 - 2:"})
                                << QStringList({"100.0%", "0.0%"});
    QTest::newRow("three juries") << QList<int>({1, 1, 1})
                                  << QStringList({"Korrelation 1 - 2:", "Korrelation 1 - 3:", "Korrelation 2 - 3:"})
                                  << QStringList({"100.0%", "100.0%", "100.0%"});
}

void TestStatisticsCreator::correlationColumns()
{
    QFETCH(QList<int>, xCounts);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, values);
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("columns.ldb")));
    const int anna = judged(c.f, QStringLiteral("Anna"), 101, xCounts);
    RecordingDevice device;
    drawBlock(*c.creator, device, anna);
    // FEHL-Korrelation does not start with Korrelation, so it is collected separately. Sorting by
    // x then puts the headings into their order on paper, whatever the order of drawing. The
    // lookup by text works because the headings of one block differ from each other.
    QStringList shown = textsOf(device, QStringLiteral("Korrelation"));
    shown += textsOf(device, QStringLiteral("FEHL"));
    std::sort(shown.begin(), shown.end(), [&device](const QString& a, const QString& b) {
        return device.findText(a)->position.x() < device.findText(b)->position.x();
    });
    QCOMPARE(shown, headings);
    for (int k = 0; k < headings.size(); ++k) {
        const int columnLeft = Block::left + k * (Block::width / 3 - 1);
        QCOMPARE(device.findText(headings.at(k))->position,
                 QPointF(columnLeft + 2 * Block::o, Block::base + 3 * Block::line));
        // The X row of the column.
        const QList<RecordedText> inRow =
            device.textsIn(QRectF(columnLeft + 4 * Block::o, Block::base + 4 * Block::line,
                                  Block::width / 3 - 4 * Block::o, Block::o));
        // The search area begins 4 bar widths into the column, behind the row's letter, which
        // stands at 3. One text is left, the value.
        QStringList texts;
        for (const RecordedText& text : inRow)
            texts << text.text;
        QCOMPARE(texts, QStringList({values.at(k)}));
    }
}

void TestStatisticsCreator::correlationValueInsideFromThreeQuarters_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inside");
    // The limit itself counts as inside: 0.75 is written in the bar, 0.749 still beside it.
    QTest::newRow("0.749") << 0.749 << "74.9%" << false;
    QTest::newRow("0.75") << 0.75 << "75.0%" << true;
    QTest::newRow("1") << 1.0 << "100.0%" << true;
    QTest::newRow("0") << 0.0 << "0.0%" << false;
}

void TestStatisticsCreator::correlationValueInsideFromThreeQuarters()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(bool, inside);
    RecordingDevice device;
    {
        QPainter painter(&device);
        StatisticsCreator::drawKorrelation(&painter, Block::left, Block::width, Block::base, Block::line, Block::o,
                                           {record(value)});
    }
    const QList<RecordedText> written = device.textsEqual(text);
    QCOMPARE(written.size(), 5);
    // unit is the length of a bar at 1.0. The bars begin 4 bar widths right of the column's edge,
    // and a value of 0.75 ends at three quarters of unit, cut to whole pixels.
    const int unit = Block::width / 3 - 5 * Block::o;
    const int barEnd = Block::left + 4 * Block::o + int(unit * value);
    for (int row = 0; row < 5; ++row) {
        const int rowTop = Block::base + 4 * Block::line + row * Block::o;
        // Relies on the rows being drawn from top to bottom, so that the n-th text found belongs
        // to the n-th row.
        const RecordedText& shown = written.at(row);
        if (inside) {
            // Inside, the text may begin anywhere in the last half unit before the bar's end;
            // outside, it begins exactly 30 pixels behind the end.
            QVERIFY(shown.position.x() < barEnd);
            QVERIFY(shown.position.x() > barEnd - unit / 2);
            QVERIFY(shown.position.y() > rowTop && shown.position.y() < rowTop + Block::o);
        } else {
            QCOMPARE(shown.position, QPointF(barEnd + 30, rowTop + Block::o - 30));
        }
    }
    const QStringList letters = {"X", "W", "|", "O", "%"};
    for (int row = 0; row < 5; ++row)
        QCOMPARE(device.findText(letters.at(row))->position,
                 QPointF(Block::left + 3 * Block::o, Block::base + 4 * Block::line + row * Block::o + Block::o - 30));
}

void TestStatisticsCreator::penOnPrinterAndPreview()
{
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("pen.ldb")));
    judged(c.f, QStringLiteral("Anna"), 101, {1, 2});
    c.choose();

    // A device of 1200 dpi: at least 0.2 mm, that is 9 pixels.
    RecordingDevice fine(QSize(9921, 14031), 1200);
    QVERIFY(c.paint(fine));
    QVERIFY(!fine.lines.isEmpty());
    // 0.2 mm at 1200 dpi are 0.2 * 1200 / 25.4 = 9.4 pixels, cut to 9. Lines of another style than
    // solid are passed over, so nothing is required of their width.
    for (const RecordedLine& line : qAsConst(fine.lines)) {
        if (line.style == Qt::SolidLine)
            QCOMPARE(line.penWidth, 9.0);
    }
    // A wider pen stays.
    RecordingDevice wide(QSize(9921, 14031), 1200);
    {
        // The pen has to be set on the painter before paint(), which is why c.paint(), with a
        // painter of its own, does not serve here. 12 is above the minimum of 9 and must be kept.
        QPainter painter(&wide);
        painter.setPen(QPen(Qt::black, 12));
        QVERIFY(c.creator->paint(&painter));
    }
    for (const RecordedLine& line : qAsConst(wide.lines)) {
        if (line.style == Qt::SolidLine)
            QCOMPARE(line.penWidth, 12.0);
    }

    // The preview records pictures: the pen stays as the painter has it.
    PreviewPrinter preview;
    QVERIFY(c.paint(preview));
    QCOMPARE(preview.pages().size(), 2);
    RecordingDevice replayed;
    {
        QPainter painter(&replayed);
        painter.drawPicture(0, 0, *preview.pages().at(1));
    }
    QVERIFY(!replayed.lines.isEmpty());
    for (const RecordedLine& line : qAsConst(replayed.lines))
        QVERIFY2(line.penWidth <= 1, qPrintable(QString::number(line.penWidth)));
}

void TestStatisticsCreator::wholeOnPaper_data()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("A5") << int(QPageSize::A5);
    QTest::newRow("A6") << int(QPageSize::A6);
}

// The statistics of a competition with a long name, its juries' counts of
// two digits, printed on each paper the print dialog offers: every text
// whole inside the page and none over another, no value across the side of
// a bar (each stands in its own bar's width, or beside the bar), the
// heading there word by word, and no type smaller than the paper allows.
void TestStatisticsCreator::wholeOnPaper()
{
    QFETCH(int, paper);
    StatisticsCase c;
    QVERIFY(c.open(QStringLiteral("paper.ldb")));
    Competition competition;
    QVERIFY(c.f.db.getWettkampf(competition, c.f.competition));
    // Changed before choose() and paint(), so that the heading is drawn with the long name and
    // place.
    competition.Name = QStringLiteral("Internationaler Hallenradsport-Pokal der Jugend und der Elite 2026");
    competition.Ort = QStringLiteral("Sankt Georgen im Schwarzwald");
    QVERIFY(c.f.db.updateCompetition(competition));
    judged(c.f, QStringLiteral("Anna"), 101, {12, 27, 9});
    judged(c.f, QStringLiteral("Berta"), 102, {31, 18, 24});
    judged(c.f, QStringLiteral("Clara"), 103, {15, 16, 17});
    c.choose();

    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    QVERIFY(c.paint(printed));
    QCOMPARE(printed.pages.size(), 2);
    const QStringList faults = cutOrCrowded(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));

    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral(", "))));
    QStringList words;
    for (int page = 0; page < printed.pages.size(); ++page) {
        const QList<QRectF>& bars = printed.boxes.at(page);
        // Page 0 is the heading page and may have no boxes. On the other page more than 30 are
        // required, since the loop below would prove nothing without bars.
        QVERIFY(page == 0 || bars.size() > 30);
        for (const TextInk& text : textInk(printed, page)) {
            // The heading may be broken into several texts on small paper, so single words are
            // collected here and looked up at the end.
            words += text.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QRectF& bar : bars) {
                // level means that text and bar overlap in height by more than 1; across, that the
                // ink reaches more than 1 beyond an edge on both sides. With a side at 100, ink
                // from 98 to 102 crosses it, ink from 99.5 to 120 does not.
                const bool level = text.ink.bottom() > bar.top() + 1 && text.ink.top() < bar.bottom() - 1;
                const auto across = [&text](qreal side) {
                    return text.ink.left() < side - 1 && text.ink.right() > side + 1;
                };
                QVERIFY2(!level || (!across(bar.left()) && !across(bar.right())),
                         qPrintable(QStringLiteral("page %1: %2 across the side of a bar").arg(page + 1).arg(text.text)));
            }
        }
    }
    for (const QString& word : competition.Name.split(QLatin1Char(' ')) + competition.Ort.split(QLatin1Char(' ')))
        QVERIFY2(words.contains(word), qPrintable(word));
}

JORV_TEST_MAIN(TestStatisticsCreator)

} // namespace tst_statisticscreator
#include "tst_statisticscreator.moc"
