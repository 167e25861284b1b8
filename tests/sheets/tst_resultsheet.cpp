#include "entriesfixture.h"
#include "model/meldelistedb.h"
#include "pagerecorder.h"
#include "recordingdevice.h"
#include "rulesfixture.h"
#include "sheetfixture.h"
#include "sheetpages.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"
#include "textink.h"

#include <QPainter>
#include <QtTest>

#include <algorithm>
#include "testmain.h"

Q_DECLARE_METATYPE(QList<ACJudgementData>)

namespace tst_resultsheet {

namespace {

// A landscape page of the recording device (A4 at 254 dpi) and where the
// result sheet puts its parts on it, measured as the sheet measures.
struct ResultPage
{
    ResultPage(RecordingDevice& device, const QRectF& page) : page(page)
    {
        QPainter painter(&device);
        content = QRectF(page.x(), page.y(), page.width(), page.height() - footerHeight(painter));
        th = titleHeight(painter);
        h10 = lineHeightAt(painter, 10);
        bottomTop = content.bottom() - 6 * h10;
        markTop = content.y() + 1.2 * th;
        markHeight = bottomTop - 0.6 * h10 - markTop;
    }
    // Jury block i (from 0), the chief column and the final line; the
    // blocks end just before the next one begins.
    QRectF block(int i) const
    {
        const double width = 0.87 * content.width() / 3;
        return QRectF(content.x() + 0.13 * content.width() + i * width, bottomTop, width - 0.5, 5 * h10);
    }
    QRectF chief() const { return QRectF(content.x(), bottomTop, 0.13 * content.width() - 0.5, 6 * h10); }
    QRectF finalLine() const { return QRectF(content.x(), bottomTop + 5 * h10, content.width(), h10); }
    QRectF rightGrid() const
    {
        return QRectF(content.center().x(), markTop, content.width() / 2, markHeight);
    }

    QRectF page;
    QRectF content;
    int th = 0;
    double h10 = 0;
    double bottomTop = 0;
    double markTop = 0;
    double markHeight = 0;
};

const QRectF landscape(100, 100, 2700, 1950);

// A symbol-form judgement with tactical total T, deductions D and E.
ACJudgementData judged(int jury, int tactical, int difficulty, int execution)
{
    ACJudgementData j = judgementOf(jury);
    j.marks[1] = mark(1, 0, 0, 0, 0, tactical);
    j.AbzugSchw = difficulty;
    j.AbzugAusf = execution;
    j.Ansager = QStringLiteral("Ans%1").arg(jury);
    j.Schreiber = QStringLiteral("Schr%1").arg(jury);
    j.Obmann = QStringLiteral("Obm%1").arg(jury);
    return j;
}

ACJudgementData percentForm(int jury, const QList<QPair<int, double>>& entries)
{
    ACJudgementData j = judgementOf(jury);
    j.setPercentForm();
    j.setPercentMarks(entries);
    return j;
}

QString points(int hundredths)
{
    return QString::fromLatin1(formatPoints(hundredths));
}

// A judgement of a long-named jury with marks in every exercise of twelve,
// sums of two digits and deductions of three and four digits. In the
// percentage form with entries of every factor, more than a row of them.
ACJudgementData busyJudgement(int jury, bool percent)
{
    ACJudgementData j = judgementOf(jury);
    if (percent) {
        QList<QPair<int, double>> entries;
        for (int i = 1; i <= 7; ++i)
            entries << qMakePair(10, 1.25 * i) << qMakePair(50, 0.75 * i);
        entries << qMakePair(100, 12.5);
        j = percentForm(jury, entries);
    }
    // The percentage form keeps its entries and its form in the marks'
    // fields.
    for (int n = 1; n <= 12; ++n) {
        if (!percent) {
            j.marks[n] = mark(n % 3 + 1, n % 2, 1, n % 4 == 0 ? 1 : 0, n % 3 == 0 ? 20 : 0);
            j.marks[n].tacticalCount = quint8(n % 3);
        }
        j.marks[n].tacticalPoints = quint16(10 * n + jury);
    }
    if (!percent)
        j.marks[31] = mark(9, 9, 9, 9);
    j.AbzugSchw = (percent ? 1424 : 424) + jury;
    j.AbzugAusf = 1250 + 7 * jury;
    j.Ansager = QStringLiteral("Maximiliane Brandenburger-Hohenstein");
    j.Schreiber = QStringLiteral("Konstantin Müller-Lüdenscheidt");
    j.Obmann = QStringLiteral("Friederike Kowalczyk-Weißenfels");
    return j;
}

} // namespace

class TestResultSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void title_data();
    void title();
    void finalScore_data();
    void finalScore();
    void withoutJudgements();
    void markForm_data();
    void markForm();
    void handJuryBesideStations_data();
    void handJuryBesideStations();
    void symbolMarks();
    void percentEntries();
    void markAreaPlace();
    void scoredOnStoredPoints();
    void wholeOnEveryPaper_data();
    void wholeOnEveryPaper();
    void teamClubs_data();
    void teamClubs();

private:
    ResultPage draw(ACCompetitorSheet& sheet, const QRectF& page = landscape);
    QString portraitResult(const ACCompetitorData& entry, const ACJudgementData& judgement);

    SheetTestBed bed;
    RecordingDevice* device = nullptr;
};

void TestResultSheet::initTestCase()
{
    QVERIFY(bed.createRules());
    // An exercise of a long name, as the rules of the sport have them.
    QVERIFY(execOnFile(bed.rulesPath, { "INSERT INTO uebungen VALUES ('1099z', "
                                        "'Lenkerstand-Steigerfahrt rückwärts freihändig mit Drehung', 9.9);" }));
}

void TestResultSheet::init()
{
    QVERIFY(bed.setUp());
    device = new RecordingDevice(QSize(2970, 2100));
}

void TestResultSheet::cleanup()
{
    delete device;
    device = nullptr;
    bed.tearDown();
}

ResultPage TestResultSheet::draw(ACCompetitorSheet& sheet, const QRectF& page)
{
    {
        QPainter painter(device);
        sheet.paint(&painter, page, 3);
    }
    return ResultPage(*device, page);
}

// The jury's result of the portrait sheet for this one judgement: the third
// bold value of its summary block.
QString TestResultSheet::portraitResult(const ACCompetitorData& entry, const ACJudgementData& judgement)
{
    RecordingDevice portrait;
    const QRectF content(90, 90, 1920, 2740);
    ACCompetitorSheet& sheet = *bed.sheet(entry, { judgement });
    const QRectF page = pageAround(portrait, content);
    {
        QPainter painter(&portrait);
        sheet.paint(&painter, page, 0);
    }
    const QRectF summary(90, 90 + 0.81 * 2740, 1920, 0.19 * 2740);
    return readingOrder(withSize(portrait.textsIn(summary), 10, 1), summary.y(), summary.height() / 8).value(2);
}

// ---------------------------------------------------------------------------

void TestResultSheet::title_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("startNumber");
    for (const QString& locale : userLocales()) {
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: start number", name.constData()) << locale << 42;
        QTest::addRow("%s: start number 0", name.constData()) << locale << 0;
    }
}

void TestResultSheet::title()
{
    QFETCH(QString, locale);
    QFETCH(int, startNumber);
    const DefaultLocaleScope language(locale);
    ACCompetitorData entry = sheetEntry(1, { bed.fixture->athlete("Anna", "Berger", 25, 2, bed.fixture->clubA) }, {});
    entry.StartNr = startNumber;
    Competition competition = competitionOn(competitionDay);
    competition.Veranstalter = QStringLiteral("RV Veranstalter");
    ACCompetitorSheet& sheet = *bed.sheet(entry, { judged(1, 0, 0, 0) });
    sheet.setWettkampf(competition);
    ACSheetHeader header;
    sheet.getHeader(header);
    const ResultPage page = draw(sheet);

    const QRectF titleRow1(page.content.x(), page.content.y(), page.content.width(), page.th / 2.0);
    const QRectF titleRow2(page.content.x(), page.content.y() + page.th / 2.0, page.content.width(), page.th / 2.0);
    QCOMPARE(readingOrder(withSize(device->textsIn(titleRow1), 10), titleRow1.y(), titleRow1.height()),
             QStringList({ header.disciplineTitle, "Bogen", "RV Adler" }));
    QCOMPARE(readingOrder(withSize(device->textsIn(titleRow2), 10), titleRow2.y(), titleRow2.height()),
             QStringList({ "Pokal", "01.06.2025 / Musterstadt", "RV Veranstalter" }));
    // Title and start number span both rows.
    const QList<RecordedText> large = withSize(device->texts, 18);
    QCOMPARE(large.size(), 2);
    QCOMPARE(large.at(0).text, QStringLiteral("WERTUNGSBLATT"));
    QCOMPARE(large.at(0).position.x(), page.content.x());
    QCOMPARE(large.at(1).text, QString::number(startNumber));
    QVERIFY(large.at(1).position.x() > page.content.x() + 0.96 * page.content.width());
}

void TestResultSheet::finalScore_data()
{
    QTest::addColumn<QList<ACJudgementData>>("judgements");
    QTest::addColumn<QStringList>("deductions"); // Gesamtabzug of the blocks
    QTest::addColumn<QStringList>("ridden");     // ausgefahren of the blocks
    QTest::addColumn<QString>("result");

    // T 0,30, D 1,00 and E 2,50 from each of three juries on 90,00 points.
    const QList<ACJudgementData> three = { judged(1, 30, 100, 250), judged(2, 30, 100, 250),
                                           judged(3, 30, 100, 250) };
    QTest::newRow("worked example") << three << QStringList{ "3,20", "3,20", "3,20" }
                                    << QStringList{ "86,80", "86,80", "86,80" } << "86,80";
    // A fourth jury with D 4,00 and E 6,00 has no block but counts: the
    // total deduction averages to 4,90.
    QTest::newRow("four judgements") << (QList<ACJudgementData>(three) << judged(4, 0, 400, 600))
                                     << QStringList{ "3,20", "3,20", "3,20" }
                                     << QStringList{ "86,80", "86,80", "86,80" } << "85,10";
    QTest::newRow("one judgement") << QList<ACJudgementData>{ judged(2, 50, 120, 330) } << QStringList{ "4,00" }
                                   << QStringList{ "86,00" } << "86,00";
}

void TestResultSheet::finalScore()
{
    QFETCH(QList<ACJudgementData>, judgements);
    QFETCH(QStringList, deductions);
    QFETCH(QStringList, ridden);
    QFETCH(QString, result);
    ACCompetitorData entry = sheetEntry(1, {}, {});
    entry.aufgestellt = 9000;
    ACCompetitorSheet& sheet = *bed.sheet(entry, judgements);
    const ResultPage page = draw(sheet);
    QVERIFY(sheet.judgements.isEmpty());

    for (int i = 0; i < 3; ++i) {
        const QStringList texts = readingOrder(device->textsIn(page.block(i)), page.bottomTop, page.h10);
        if (i >= deductions.size()) {
            QCOMPARE(texts, QStringList());
            continue;
        }
        const ACJudgementData& j = judgements.at(i);
        const QString n = QString::number(i + 1);
        QCOMPARE(texts, QStringList({ "Ansager" + n, "+ takt. Punkte:", points(j.tacticalSum()), j.Ansager,
                                      "- Abz. Schwierigkeit:", points(j.AbzugSchw), "- Abz. Ausführung:",
                                      points(j.AbzugAusf), "Schreiber" + n, "Gesamtabzug:", deductions.at(i),
                                      j.Schreiber, "ausgefahren:", ridden.at(i) }));
    }
    QVERIFY(!trimmedText(*device, QStringLiteral("Ansager4")));
    QVERIFY(!trimmedText(*device, QStringLiteral("Ans4")));
    QCOMPARE(readingOrder(device->textsIn(page.chief()), page.bottomTop, page.h10),
             QStringList({ "Chief:", judgements.first().Obmann }));
    const QList<RecordedText> finalTexts = device->textsIn(page.finalLine());
    QCOMPARE(withSize(finalTexts, 10, 1).size(), finalTexts.size());
    QCOMPARE(readingOrder(finalTexts, page.finalLine().y(), page.h10),
             QStringList({ "aufgestellt:", "90,00", "ERGEBNIS:", result }));
}

// Title and an empty symbol grid only.
void TestResultSheet::withoutJudgements()
{
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, { "1001a" }), {});
    const ResultPage page = draw(sheet);
    QVERIFY(trimmedText(*device, QStringLiteral("WERTUNGSBLATT")));
    QStringList captions;
    for (const char* letter : { "T", "%", "X", "W", "S", "K" }) {
        for (int j = 1; j <= 3; ++j)
            captions << QString::asprintf("%s%d", letter, j);
    }
    QCOMPARE(readingOrder(device->textsIn(page.rightGrid()), page.markTop, page.markHeight), captions);
    for (const char* absent : { "Chief:", "Ansager1", "Schreiber1", "aufgestellt:", "ERGEBNIS:" })
        QVERIFY2(!trimmedText(*device, QString::fromUtf8(absent)), absent);
    QCOMPARE(device->textsIn(QRectF(0, page.bottomTop, 3000, 2000)).size(), 2); // the footer
    QVERIFY(trimmedText(*device, QStringLiteral("Reitsitz Rad")));
}

void TestResultSheet::markForm_data()
{
    QTest::addColumn<QList<ACJudgementData>>("judgements");
    QTest::addColumn<bool>("percent");
    const ACJudgementData percent = percentForm(1, { { 10, 1.0 } });
    const ACJudgementData symbols = judged(2, 0, 0, 0);
    QTest::newRow("percentage first") << QList<ACJudgementData>{ percent, symbols } << true;
    QTest::newRow("symbols first") << QList<ACJudgementData>{ symbols, percent } << true;
    QTest::newRow("symbols only") << QList<ACJudgementData>{ symbols, judged(3, 0, 0, 0) } << false;
}

// A judgement shown in the percentage form takes the whole page to the jury
// columns; only judgements of fault counts fill the grid of counts.
void TestResultSheet::markForm()
{
    QFETCH(QList<ACJudgementData>, judgements);
    QFETCH(bool, percent);
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, { "1001a" }), judgements);
    draw(sheet);
    QCOMPARE(bool(device->findText(QStringLiteral("Jury 1"))), percent);
    QCOMPARE(bool(device->findText(QStringLiteral("Jury 2"))), percent);
    QVERIFY(!device->findText(QStringLiteral("Jury 3")));
    QCOMPARE(bool(device->findText(QStringLiteral("T1"))), !percent);
    QCOMPARE(bool(trimmedText(*device, QStringLiteral("Reitsitz Rad"))), !percent);
    QVERIFY(trimmedText(*device, QStringLiteral("Ansager2")));
}

void TestResultSheet::handJuryBesideStations_data()
{
    QTest::addColumn<int>("hand");   // the jury corrected by hand
    QTest::newRow("jury 1 by hand") << 1;
    QTest::newRow("jury 2 by hand") << 2;
    QTest::newRow("jury 3 by hand") << 3;
}

// One jury corrected by hand (entries of 3,5 and 4,0 points at 100 %)
// beside two juries from their stations: every jury is printed as what it
// holds, none of the hand judgement's stored bytes as counts, and the
// result is the average of the three.
void TestResultSheet::handJuryBesideStations()
{
    QFETCH(int, hand);
    QList<ACJudgementData> judgements;
    for (int jury = 1; jury <= 3; ++jury) {
        if (jury == hand) {
            ACJudgementData j = percentForm(jury, { { 100, 3.5 }, { 100, 4.0 } });
            j.marks[0].W = 2;
            j.AbzugAusf = 100;
            judgements << j;
        } else {
            judgements << judged(jury, 30, 100, 250);
        }
    }
    ACCompetitorData entry = sheetEntry(1, {}, { "1001a" });
    entry.aufgestellt = 9000;
    ACCompetitorSheet& sheet = *bed.sheet(entry, judgements);
    const ResultPage page = draw(sheet);

    for (int jury = 1; jury <= 3; ++jury)
        QVERIFY(device->findText(QStringLiteral("Jury %1").arg(jury)));
    QVERIFY(!device->findText(QStringLiteral("T1")));
    QVERIFY(device->findText(QStringLiteral("3,50")));
    QVERIFY(device->findText(QStringLiteral("4,00")));
    // The entries' points and factors and the form's mark, read as counts.
    for (const char* count : { "94", "144", "25", "64" })
        QVERIFY2(!device->findText(QString::fromLatin1(count)), count);
    ACJudgementList list;
    list << judgements;
    QCOMPARE(readingOrder(device->textsIn(page.finalLine()), page.finalLine().y(), page.h10),
             QStringList({ "aufgestellt:", "90,00", "ERGEBNIS:",
                           points(9000 - list.average().totalDeduction) }));
}

// Each group shows one column per judgement: the tactical count, the
// percentage and the fault counts of each mark row, and the sums below.
void TestResultSheet::symbolMarks()
{
    ACJudgementData first = judged(1, 0, 150, 0);
    first.marks[3] = mark(2, 0, 1, 0, 20);
    first.marks[3].tacticalCount = 1;
    first.marks[3].tacticalPoints = 40;
    ACJudgementData second = judged(2, 0, 0, 0);
    second.marks[1] = ACJudgementMark();
    second.marks[31] = mark(0, 3, 0, 1);
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, { "1001a" }), { first, second });
    const ResultPage page = draw(sheet);

    const double d = page.markHeight / 34.5;
    const QRectF grid = page.rightGrid();
    const auto row = [&](int n) {
        const QRectF r(grid.x(), page.markTop + 1.5 * d + n * d, grid.width(), d);
        return readingOrder(device->textsIn(r), r.y(), d);
    };
    // T1, T2, T3, %1 .. %3, X1 .. X3, W1 .., S1 .., K1 ..
    QCOMPARE(row(3), QStringList({ "+1", "20", "2", "1" }));
    QCOMPARE(row(1), QStringList{ "1" });
    QCOMPARE(row(31), QStringList({ "3", "1" }));
    QCOMPARE(row(32), QStringList({ "0,40", "1,50", "3", "3", "1", "1" }));
    const auto columnOf = [&](const QString& text, int n) {
        const QRectF r(grid.x(), page.markTop + 1.5 * d + n * d, grid.width(), d);
        for (const RecordedText& t : device->textsIn(r)) {
            if (t.text == text)
                return t.position.x() - grid.x();
        }
        return -1.0;
    };
    const double narrow = grid.width() / 20;
    const double wide = grid.width() / 15;
    // X1 and S1, and the end row's W2 and K2.
    QVERIFY(columnOf("2", 3) > 6 * wide && columnOf("2", 3) < 6 * wide + narrow);
    QVERIFY(columnOf("1", 3) > 6 * wide + 6 * narrow && columnOf("1", 3) < 6 * wide + 7 * narrow);
    QVERIFY(columnOf("3", 31) > 6 * wide + 4 * narrow && columnOf("3", 31) < 6 * wide + 5 * narrow);
    QVERIFY(columnOf("1", 31) > 6 * wide + 10 * narrow && columnOf("1", 31) < 6 * wide + 11 * narrow);
}

// Seven entries of 10 %: five on the first row beside "10%:", two on a
// second row that starts with an empty cell.
void TestResultSheet::percentEntries()
{
    QList<QPair<int, double>> entries;
    for (int i = 1; i <= 7; ++i)
        entries << qMakePair(10, double(i));
    entries << qMakePair(50, 0.5);
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, {}), { percentForm(1, entries) });
    const ResultPage page = draw(sheet);
    const double t = 1.1 * page.h10;

    const RecordedText* label = device->findText(QStringLiteral("10%:"));
    QVERIFY(label);
    QList<RecordedText> values;
    for (int i = 1; i <= 7; ++i) {
        const RecordedText* value = device->findText(points(100 * i));
        QVERIFY2(value, qPrintable(points(100 * i)));
        values << *value;
    }
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(values.at(i).position.y(), label->position.y());
        QVERIFY(values.at(i).position.x() > label->position.x());
    }
    for (int i = 5; i < 7; ++i) {
        QVERIFY(qAbs(values.at(i).position.y() - label->position.y() - t) < 0.01);
        QCOMPARE(values.at(i).position.x(), values.at(i - 5).position.x());
    }
    // Half a row further the next factor.
    const RecordedText* fifty = device->findText(QStringLiteral("50%:"));
    QVERIFY(fifty);
    QVERIFY(qAbs(fifty->position.y() - label->position.y() - 2.5 * t) < 0.01);
    QCOMPARE(fifty->position.x(), label->position.x());
    QCOMPARE(device->findText(points(50))->position.y(), fifty->position.y());
}

// The mark area begins 1.2 title heights below the top and ends a tenth of
// the bottom block above it.
void TestResultSheet::markAreaPlace()
{
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, { "1001a" }), { judged(1, 0, 0, 0) });
    const ResultPage page = draw(sheet, QRectF(100, 300, 2700, 1950));

    double top = 1e9;
    double bottom = -1e9;
    for (const RecordedLine& l : qAsConst(device->lines)) {
        if (l.line.y1() < page.bottomTop - 1) {
            top = qMin(top, qMin(l.line.y1(), l.line.y2()));
            bottom = qMax(bottom, qMax(l.line.y1(), l.line.y2()));
        }
    }
    QCOMPARE(top, double(int(page.markTop)));
    QVERIFY(qAbs(bottom - (page.bottomTop - 0.6 * page.h10)) <= 1);
}

// The scores build on the stored declared points, as the results list
// does: here 80,00 stored while the exercises declare 7,50.
void TestResultSheet::scoredOnStoredPoints()
{
    ACCompetitorData entry = sheetEntry(1, {}, { "1001a", "1002b" });
    entry.aufgestellt = 8000;
    const QList<ACJudgementData> judgements = { judged(1, 40, 150, 230), judged(2, 0, 100, 300) };
    ACCompetitorSheet& sheet = *bed.sheet(entry, judgements);
    QCOMPARE(sheet.getAufgestellt(), 750);
    const ResultPage page = draw(sheet);

    ACJudgementList list;
    list << judgements;
    const QString listResult = points(entry.aufgestellt - list.average().totalDeduction);
    QCOMPARE(listResult, QStringLiteral("76,30"));
    QCOMPARE(readingOrder(device->textsIn(page.finalLine()), page.finalLine().y(), page.h10),
             QStringList({ "aufgestellt:", "80,00", "ERGEBNIS:", listResult }));
    for (int i = 0; i < judgements.size(); ++i) {
        const QStringList block = readingOrder(device->textsIn(page.block(i)), page.bottomTop, page.h10);
        QCOMPARE(block.value(12), QStringLiteral("ausgefahren:"));
        QCOMPARE(block.value(13), portraitResult(entry, judgements.at(i)));
    }
    QCOMPARE(portraitResult(entry, judgements.first()), QStringLiteral("76,60"));
}

// The page as printed on the papers the print dialog offers: every text the
// page paints is whole inside the field it is drawn in (its ink, painted by
// the toolkit, within the field; a cut the text layer would not show), a
// blank apart from the texts beside it and clear of the frame lines (the
// two-line captions of the exercise table on small paper). Three-digit
// start numbers, results above 100 and long names, places and exercises,
// and juries' columns of percentage entries that fill their area. The type
// shrinks with the paper, about three quarters on A5 and a half on A6; no
// number of the page is set smaller than that to fit, but for a tenth that
// the percentage columns may give up to end above the juries' blocks
// (smallest: in points).
void TestResultSheet::wholeOnEveryPaper_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<bool>("percent");
    QTest::addColumn<double>("smallest");  // the least size of a number
    QTest::newRow("A4") << QPageSize::A4 << false << 7.9;
    QTest::newRow("A5") << QPageSize::A5 << false << 5.9;
    QTest::newRow("A6") << QPageSize::A6 << false << 4.0;
    QTest::newRow("A3") << QPageSize::A3 << false << 7.9;
    QTest::newRow("Letter") << QPageSize::Letter << false << 7.9;
    QTest::newRow("Legal") << QPageSize::Legal << false << 7.9;
    QTest::newRow("B5") << QPageSize::B5 << false << 7.1;
    QTest::newRow("A4, percentages") << QPageSize::A4 << true << 9.9;
    QTest::newRow("A5, percentages") << QPageSize::A5 << true << 6.8;
    QTest::newRow("A6, percentages") << QPageSize::A6 << true << 4.6;
}

void TestResultSheet::wholeOnEveryPaper()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(bool, percent);
    QFETCH(double, smallest);
    Club longClub = newClub(QStringLiteral("Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim"));
    const int club = bed.fixture->db->insertVerein(longClub);
    QVERIFY(club > 0);
    ACCompetitorData entry =
        sheetEntry(1, { bed.fixture->athlete("Anna-Lena", "Brandenburger-Hohenstein", 25, 2, club) },
                   { "1001a", "1002b", "1099z", "1006a", "1003c", "1004a", "1001a", "1002b", "1099z", "1006a",
                     "1003c", "1004a" });
    entry.StartNr = 101;
    entry.aufgestellt = 18450;
    entry.setName(QStringLiteral("Kür Elite Frauen"));
    Competition competition = competitionOn(competitionDay);
    competition.Name = QStringLiteral("Deutsche Meisterschaft Kunstradfahren der Elite");
    competition.Ort = QStringLiteral("Oberschleißheim-Lustheim");
    competition.Veranstalter = QStringLiteral("Radfahrerverein Wanderlust Wolfenbüttel 1894 e.V.");
    QList<ACJudgementData> judgements;
    for (int jury = 1; jury <= 3; ++jury)
        judgements << busyJudgement(jury, percent);
    ACCompetitorSheet& sheet = *bed.sheet(entry, judgements);
    sheet.setWettkampf(competition);

    PageRecorder printed;
    printed.setPageSize(QPageSize(paper));
    sheet.print(&printed, 3);
    QCOMPARE(printed.pages.size(), 1);
    QCOMPARE(printed.pageLayout().orientation(), QPageLayout::Landscape);

    // Whole, in their fields, apart, clear of the lines.
    const QStringList faults = cutOrCrowded(printed) + overLines(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    // Each drawn as one text: the start number, the title, the results.
    QStringList texts;
    for (const QString& text : printed.texts(0))
        texts << text.trimmed();
    QStringList wanted = { "101", "WERTUNGSBLATT", "- Abz. Schwierigkeit:", "Oberschleißheim-Lustheim" };
    for (const ACJudgementData& j : qAsConst(judgements))
        wanted << points(entry.aufgestellt - (j.AbzugSchw - j.tacticalSum() + j.AbzugAusf));
    ACJudgementList list;
    list << judgements;
    wanted << points(entry.aufgestellt - list.average().totalDeduction);
    for (const QString& text : qAsConst(wanted)) {
        const bool drawn = std::any_of(texts.begin(), texts.end(),
                                       [&text](const QString& t) { return t == text || t.endsWith(text); });
        QVERIFY2(drawn, qPrintable(text));
    }
    // The numbers in the type of the paper, not set smaller.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9]+(,[0-9]+)?$"));
    qreal least = 100;
    for (const PageRecorder::Text& text : printed.pages.first()) {
        if (number.match(text.text.trimmed()).hasMatch())
            least = qMin(least, text.font.pointSizeF());
    }
    QVERIFY2(least >= smallest, qPrintable(QString::number(least)));
}

// The clubs of a team of athletes from one to eight clubs, long names and
// short, on the result page and in the score sheet's line, on A4, A5 and A6
// as printed: no text of either page is set below the paper's smallest type
// or cut by its field, over another or over a frame line. Both name every
// club whole: the result page, which the team takes home, in its title
// field or on lines below the title; the score sheet in its club field or
// on lines in its club row.
void TestResultSheet::teamClubs_data()
{
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::addColumn<int>("clubs");
    const QList<QPair<const char*, QPageSize::PageSizeId>> papers = { { "A4", QPageSize::A4 },
                                                                      { "A5", QPageSize::A5 },
                                                                      { "A6", QPageSize::A6 } };
    // Under the sanitizers, which look for memory faults in the same layout
    // and take some times as long, the larger papers with the fewest and the
    // most clubs only; A6, where the field shortens most, with all. The
    // normal build prints every count on every paper.
    for (const auto& paper : papers) {
        for (const int clubs : { 1, 2, 3, 5, 8 }) {
            if (!sanitizedBuild || paper.second == QPageSize::A6 || clubs == 1 || clubs == 8)
                QTest::addRow("%s, %d", paper.first, clubs) << paper.second << clubs;
        }
    }
}

void TestResultSheet::teamClubs()
{
    QFETCH(QPageSize::PageSizeId, paper);
    QFETCH(int, clubs);
    QStringList names;
    const ACCompetitorData entry = bed.fixture->teamOfClubs(clubs, &names);
    QCOMPARE(names.size(), clubs);
    QList<ACJudgementData> judgements;
    for (int jury = 1; jury <= 3; ++jury)
        judgements << busyJudgement(jury, false);

    for (const int form : { 3, 1 }) {
        ACCompetitorSheet& sheet = *bed.sheet(entry, form == 3 ? judgements : judgements.mid(0, 1));
        PageRecorder printed;
        printed.setPageSize(QPageSize(paper));
        sheet.print(&printed, form);
        QCOMPARE(printed.pages.size(), 1);
        const QString page = form == 3 ? QStringLiteral("result page: ") : QStringLiteral("score sheet: ");
        const QStringList small = printed.belowTypeFloor();
        QVERIFY2(small.isEmpty(), qPrintable(page + small.join(QStringLiteral(", "))));
        const QStringList faults = cutOrCrowded(printed) + overLines(printed);
        QVERIFY2(faults.isEmpty(), qPrintable(page + faults.join(QStringLiteral(", "))));

        // The clubs as the page shows them, a club's name on one line or on
        // more, a line ending after a hyphen or before a blank.
        QStringList texts;
        for (const QString& text : printed.texts(0))
            texts << text.trimmed();
        const auto asRead = [](QString text) { return text.replace(QStringLiteral("- "), QStringLiteral("-")); };
        const QString drawn = asRead(texts.join(QLatin1Char(' ')));
        int shown = 0;
        while (shown < clubs && drawn.contains(asRead(names.at(shown))))
            ++shown;
        QVERIFY2(shown == clubs, qPrintable(page + drawn));
    }
}

JORV_TEST_MAIN(TestResultSheet)

} // namespace tst_resultsheet
#include "tst_resultsheet.moc"
