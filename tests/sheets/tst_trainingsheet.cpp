#include "recordingdevice.h"
#include "sheetfixture.h"
#include "sheetpages.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include "testmain.h"

#include <algorithm>

namespace tst_trainingsheet {

namespace {

const QRectF landscape(100, 100, 2700, 1950);
const QColor timedGrey(208, 208, 208);

// Where the training sheet puts its rows and groups on the page, measured
// as the sheet measures.
struct TrainingPage
{
    TrainingPage(QPaintDevice& device, const QRectF& page)
    {
        QPainter painter(&device);
        content = QRectF(page.x(), page.y(), page.width(), page.height() - footerHeight(painter));
        th = titleHeight(painter);
        v = (content.height() - th) / 37.5;
    }
    // Mark row n: 0 start, 1 to 30 the exercises, 31 the end; over the
    // whole width.
    QRectF markRow(int n) const { return QRectF(content.x(), content.y() + th + 1.5 * v + n * v, content.width(), v); }
    // Sum row k from 0, beside the labels.
    QRectF sumRow(int k) const { return QRectF(content.x(), content.y() + th + 33.5 * v + k * v, content.width(), v); }
    // The six columns of group k (from 0) in a row.
    QRectF inGroup(const QRectF& row, int k) const
    {
        const double width = 0.25 * 0.55 * content.width();
        return QRectF(content.x() + 0.45 * content.width() + k * width, row.y(), width - 0.5, row.height());
    }

    QRectF content;
    int th = 0;
    double v = 0;
};

ACJudgementData run(int minute, int tactical, int difficulty, int execution)
{
    ACJudgementData j = judgementOf(0);
    j.timeStamp = QDateTime(competitionDay, QTime(9, minute));
    j.marks[2] = mark(2, 0, 1, 0, 10, tactical);
    j.marks[2].tacticalCount = 1;
    j.AbzugSchw = difficulty;
    j.AbzugAusf = execution;
    return j;
}

// The stamp of a run made by run(): its minute past nine on the competition day.
QString stampOf(const ACJudgementData& j)
{
    return QStringLiteral("01.06.2025 09:%1").arg(j.timeStamp.time().minute(), 2, 10, QLatin1Char('0'));
}

QStringList texts(const RecordingDevice& device, const QRectF& rect)
{
    return readingOrder(device.textsIn(rect), rect.y(), rect.height());
}

} // namespace

class TestTrainingSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void workedExample();
    void stamps_data();
    void stamps();
    void times_data();
    void times();
    void timedCellsGrey();
    void fourRunsAPage();

private:
    TrainingPage draw(ACCompetitorSheet& sheet);

    SheetTestBed bed;
    RecordingDevice* device = nullptr;
};

void TestTrainingSheet::initTestCase()
{
    QVERIFY(bed.createRules());
}

void TestTrainingSheet::init()
{
    QVERIFY(bed.setUp());
    device = new RecordingDevice(QSize(2970, 2100));
}

void TestTrainingSheet::cleanup()
{
    delete device;
    device = nullptr;
    bed.tearDown();
}

TrainingPage TestTrainingSheet::draw(ACCompetitorSheet& sheet)
{
    device->clear();
    {
        QPainter painter(device);
        sheet.paint(&painter, landscape, 2);
    }
    return TrainingPage(*device, landscape);
}

// ---------------------------------------------------------------------------

// T 0,40, D 1,00, E 3,50 on stored declared points of 80,00: 75,90 ridden,
// while the title shows the 7,50 the exercises declare.
void TestTrainingSheet::workedExample()
{
    ACCompetitorData entry = sheetEntry(1, {}, { "1001a", "1002b" });
    entry.aufgestellt = 8000;
    ACJudgementData j = run(5, 40, 100, 350);
    j.times.total = 125;
    ACCompetitorSheet& sheet = *bed.sheet(entry, { j });
    const TrainingPage page = draw(sheet);
    QVERIFY(sheet.judgements.isEmpty());

    const QRectF strip(page.content.x(), page.content.y(), page.content.width(), page.th);
    QCOMPARE(texts(*device, strip), QStringList({ "TRAININGSBOGEN", "Bogen", "7,50" }));
    QCOMPARE(withSize(device->textsIn(strip), 18).size(), 1);

    // The marks beside their exercise.
    QCOMPARE(texts(*device, page.markRow(2)),
             QStringList({ "2", "1002b", "Lenkerstand", "4,0", "+1", "10", "2", "1" }));
    QCOMPARE(texts(*device, page.markRow(0)), QStringList());
    QCOMPARE(texts(*device, page.markRow(31)), QStringList());

    QCOMPARE(texts(*device, page.sumRow(0)), QStringList({ "2", "1" }));
    QCOMPARE(texts(*device, page.sumRow(1)), QStringList({ "Abzug Ausführung:", "3,50" }));
    QCOMPARE(texts(*device, page.sumRow(2)), QStringList({ "Abzug Schwierigkeit:", "0,40", "1,00" }));
    QCOMPARE(texts(*device, page.sumRow(3)), QStringList({ "ausgefahren:", "2:05", "75,90" }));
    // The labels and sums in 8 pt, the points ridden and the time in 10 pt.
    const double runsLeft = page.content.x() + 0.45 * page.content.width();
    for (int k = 0; k < 4; ++k) {
        for (const RecordedText& t : device->textsIn(page.sumRow(k)))
            QCOMPARE(t.pointSize, k == 3 && t.position.x() > runsLeft ? 10.0 : 8.0);
    }
    // One run: three empty groups.
    QCOMPARE(captionCount(*device, QStringLiteral("Schwierigkeit")), 3);
    QVERIFY(device->findText(stampOf(j)));
}

void TestTrainingSheet::stamps_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("stamp");
    QTest::addColumn<QString>("shown");
    // Day and time as the office writes them, the time in 24 hours, whatever
    // the language.
    for (const QString& locale : userLocales()) {
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: afternoon", name.constData())
            << locale << QDateTime(QDate(2024, 3, 5), QTime(14, 30)) << "05.03.2024 14:30";
        QTest::addRow("%s: morning", name.constData())
            << locale << QDateTime(QDate(2027, 1, 16), QTime(9, 5, 40)) << "16.01.2027 09:05";
        QTest::addRow("%s: midnight", name.constData())
            << locale << QDateTime(QDate(2024, 12, 31), QTime(0, 0)) << "31.12.2024 00:00";
    }
}

void TestTrainingSheet::stamps()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, stamp);
    QFETCH(QString, shown);
    const DefaultLocaleScope language(locale);
    ACJudgementData j = run(0, 0, 0, 100);
    j.timeStamp = stamp;
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, { "1001a" }), { j });
    const TrainingPage page = draw(sheet);
    const double left = 0.45 * page.content.width();
    const QRectF captions(page.content.x() + left, page.content.y() + page.th, page.content.width() - left,
                          0.75 * page.v);
    // First over the run's group; the empty groups beside it follow.
    QCOMPARE(texts(*device, page.inGroup(captions, 0)).value(0), shown);
}

void TestTrainingSheet::times_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QList<int>>("marked"); // u1 to u6
    QTest::addColumn<QString>("time");
    QTest::addColumn<QList<int>>("greyRows");

    QTest::newRow("exercises 7 and 15") << 95 << QList<int>{ 7, 15, 0, 0, 0, 0 } << "1:35" << QList<int>{ 7, 15 };
    QTest::newRow("end mark") << 60 << QList<int>{ 0, 0, 0, 0, 0, 31 } << "1:00" << QList<int>{ 31 };
    QTest::newRow("marks only") << 0 << QList<int>{ 3, 0, 0, 0, 0, 0 } << QString() << QList<int>{ 3 };
    // Set times whose marks are all 0 never shade the start row.
    QTest::newRow("time only") << 60 << QList<int>{ 0, 0, 0, 0, 0, 0 } << "1:00" << QList<int>();
    QTest::newRow("no times") << 0 << QList<int>{ 0, 0, 0, 0, 0, 0 } << QString() << QList<int>();
}

void TestTrainingSheet::times()
{
    QFETCH(int, total);
    QFETCH(QList<int>, marked);
    QFETCH(QString, time);
    QFETCH(QList<int>, greyRows);
    ACCompetitorData entry = sheetEntry(1, {}, { "1001a" });
    entry.aufgestellt = 350;
    ACJudgementData first = run(1, 0, 0, 0);
    first.times.total = total;
    qint8* const u[6] = { &first.times.u1, &first.times.u2, &first.times.u3,
                          &first.times.u4, &first.times.u5, &first.times.u6 };
    for (int i = 0; i < 6; ++i)
        *u[i] = qint8(marked.at(i));
    ACJudgementData second = run(2, 0, 0, 0);
    second.times.total = 200;
    second.times.u1 = 3;
    ACCompetitorSheet& sheet = *bed.sheet(entry, { first, second });
    const TrainingPage page = draw(sheet);

    QStringList lastRow = { "3,50" };
    if (!time.isEmpty())
        lastRow.prepend(time);
    QCOMPARE(texts(*device, page.inGroup(page.sumRow(3), 0)), lastRow);
    QCOMPARE(texts(*device, page.inGroup(page.sumRow(3), 1)), QStringList({ "3:20", "3,50" }));

    // Six grey cells in each marked row of the first run; the second run
    // always has its row 3.
    QList<QRectF> regions;
    for (int row : greyRows)
        regions << page.inGroup(page.markRow(row), 0);
    regions << page.inGroup(page.markRow(3), 1);
    QList<QRectF> grey;
    for (const RecordedFill& f : qAsConst(device->fills)) {
        if (f.color == timedGrey)
            grey << f.rect;
    }
    QCOMPARE(grey.size(), 6 * regions.size());
    for (const QRectF& region : qAsConst(regions)) {
        const QRectF around = region.adjusted(-1, -1, 1, 1);
        const auto inside =
            std::count_if(grey.begin(), grey.end(), [&](const QRectF& r) { return around.contains(r); });
        QCOMPARE(int(inside), 6);
    }
}

// Rendered: exactly the six cells of the timed rows are grey, the texts
// in them drawn on top.
void TestTrainingSheet::timedCellsGrey()
{
    ACJudgementData timed = run(1, 0, 0, 0);
    timed.marks[7] = mark(1, 0, 0, 0);
    timed.marks[15] = mark(0, 2, 0, 1);
    timed.times.total = 80;
    timed.times.u1 = 7;
    timed.times.u2 = 15;
    ACJudgementData untimed = run(2, 0, 0, 0);
    untimed.marks[7] = mark(1, 0, 0, 0);
    untimed.marks[15] = mark(0, 1, 0, 0);
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, codeRun(1001, 3)), { timed, untimed });

    QImage image(2970, 2100, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // Plain black texts, so that only fills can be grey.
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        QFont font = painter.font();
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        sheet.paint(&painter, landscape, 2);
    }
    const TrainingPage page(image, landscape);
    const QList<QRectF> rows = { page.inGroup(page.markRow(7), 0), page.inGroup(page.markRow(15), 0) };

    const QRgb grey = timedGrey.rgb();
    QVector<int> inRow(2, 0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != grey)
                continue;
            const QPointF p(x + 0.5, y + 0.5);
            int row = -1;
            for (int i = 0; i < 2; ++i) {
                if (rows.at(i).adjusted(-1, -1, 1, 1).contains(p))
                    row = i;
            }
            QVERIFY2(row >= 0, qPrintable(QStringLiteral("grey at %1, %2").arg(x).arg(y)));
            ++inRow[row];
        }
    }
    // Each row's cells are grey but for their lines and texts.
    for (int i = 0; i < 2; ++i) {
        const double area = rows.at(i).width() * rows.at(i).height();
        QVERIFY2(inRow.at(i) > 0.8 * area, qPrintable(QString::number(inRow.at(i) / area)));
    }
}

// Five runs: the first page shows four of them, the second the fifth and
// three empty groups; a further page has four empty groups.
void TestTrainingSheet::fourRunsAPage()
{
    QList<ACJudgementData> runs;
    for (int i = 0; i < 5; ++i) {
        ACJudgementData j = run(10 + i, 0, 0, 100 * (i + 1));
        j.Gericht = i;
        runs << j;
    }
    ACCompetitorSheet& sheet = *bed.sheet(sheetEntry(1, {}, { "1001a" }), runs);

    const TrainingPage page = draw(sheet);
    QCOMPARE(sheet.judgements.size(), 1);
    // The first caption row of the runs' part.
    const double left = 0.45 * page.content.width();
    const QRectF captions(page.content.x() + left, page.content.y() + page.th, page.content.width() - left,
                          0.75 * page.v);
    QCOMPARE(texts(*device, captions), QStringList({ stampOf(runs.at(0)), stampOf(runs.at(1)), stampOf(runs.at(2)),
                                                     stampOf(runs.at(3)) }));
    QCOMPARE(texts(*device, page.sumRow(1)),
             QStringList({ "Abzug Ausführung:", "1,00", "2,00", "3,00", "4,00" }));
    QCOMPARE(captionCount(*device, QStringLiteral("Schwierigkeit")), 0);

    draw(sheet);
    QVERIFY(sheet.judgements.isEmpty());
    // "Schwierigkeit" over T and % whole, or shortened visibly where the
    // paper's smallest type does not hold it there.
    const QStringList captionTexts = texts(*device, captions);
    const QStringList wantedCaptions = { stampOf(runs.at(4)), "Schwierigkeit", "Ausführung", "Schwierigkeit",
                                         "Ausführung", "Schwierigkeit", "Ausführung" };
    QCOMPARE(captionTexts.size(), wantedCaptions.size());
    for (int i = 0; i < wantedCaptions.size(); ++i)
        QVERIFY2(readsAs(captionTexts.at(i), wantedCaptions.at(i)), qPrintable(captionTexts.at(i)));
    QCOMPARE(device->textsEqual(QStringLiteral("Zeichen")).size(), 3);
    QCOMPARE(texts(*device, page.sumRow(1)), QStringList({ "Abzug Ausführung:", "5,00" }));
    const QRectF secondCaptions = captions.translated(0, 0.75 * page.v);
    QCOMPARE(texts(*device, page.inGroup(secondCaptions, 0)), QStringList({ "T", "%", "X", "~", "|", "O" }));
    QCOMPARE(texts(*device, page.inGroup(secondCaptions, 1)), QStringList({ "T", "%", "Zeichen" }));

    draw(sheet);
    QCOMPARE(captionCount(*device, QStringLiteral("Schwierigkeit")), 4);
    QCOMPARE(texts(*device, page.sumRow(3)), QStringList{ "ausgefahren:" });
}

JORV_TEST_MAIN(TestTrainingSheet)

} // namespace tst_trainingsheet
#include "tst_trainingsheet.moc"
