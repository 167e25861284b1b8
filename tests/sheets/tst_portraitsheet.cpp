/*
 * Draws competitor sheets onto a recording device and checks which texts and lines land where, in
 * which size and weight. Each test builds an entry and a competition, gets a sheet from the test
 * bed, adds judgements where it needs them and paints; the assertions then read the recorded texts
 * and lines back by block, row or size. The expected geometry is worked out here from fractions of
 * the page, separately from the drawing code. The rules file is made once, while database, device
 * and page are new for each test.
 */
#include "entriesfixture.h"
#include "model/meldelistedb.h"
#include "recordingdevice.h"
#include "rulesfixture.h"
#include "sheetfixture.h"
#include "sheetpages.h"
#include "sheets/accompetitorsheet.h"
#include "sheets/typefloor.h"
#include "testsupport.h"

#include <QPainter>
#include <QRegularExpression>
#include <QtTest>
#include "testmain.h"

namespace tst_portraitsheet {

namespace {

// The content rectangle of an A4 page at 254 dpi, and its three blocks.
// The page around it is higher by the line of the footer's date.
const QRectF content(90, 90, 1920, 2740);
// The header takes 482.24 units and so ends at y 572.24; the table takes 1737.16 and ends at
// 2309.4, which leaves 520.6 for the summary. At 254 dpi ten units are one millimetre.
const double headerHeight = 2740 * 0.176;
const double tableHeight = 2740 * 0.634;
const QRectF headerBlock(90, 90, 1920, headerHeight);
const QRectF tableBlock(90, 90 + headerHeight, 1920, tableHeight);
const QRectF summaryBlock(90, 90 + headerHeight + tableHeight, 1920, 2740 - headerHeight - tableHeight);

// An exercise text too wide for its cell in 10 points that 8 points hold.
const QString eightPointText = QStringLiteral("Sattelstand-Steigerfahrt rückwärts freihändig mit halber Drehung links");

// Row n of the exercise table: 0 start, 1 to 30 the exercises, 31 the end.
QRectF exerciseRow(int n)
{
    // The 33.5 units are 1.5 for the captions and 32 rows, each about 51.86 high. Row 1 therefore
    // starts at 572.24 + 77.78 + 51.86 = 701.88.
    const double v = tableHeight / 33.5;
    return QRectF(content.x(), tableBlock.y() + 1.5 * v + n * v, content.width(), v);
}

// The texts of one row from left to right, without the blanks around them. Empty cells add no
// entry, so an expected list also proves that nothing else stands in the row.
QStringList rowTexts(const RecordingDevice& device, int n)
{
    const QRectF row = exerciseRow(n);
    return readingOrder(device.textsIn(row), row.y(), row.height());
}

} // namespace

// Qt Test calls initTestCase once and init and cleanup around each test function and each data
// row, so no recorded text carries over from one row to the next.
class TestPortraitSheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void header_data();
    void header();
    void sixAthletesAtMost();
    void exerciseRows();
    void checkSum_data();
    void checkSum();
    void overWideText();
    void marks();
    void handJudgementHasNoMarksPerExercise();
    void withoutJudgement();
    void summary_data();
    void summary();
    void summaryWithoutJudgement();
    void shownJudgementRemoved();
    void blocks();
    void entryColumns();

private:
    int athlete(const QString& first, const QString& last, const QString& uci, int birthYear, int club);
    ACCompetitorSheet* sheetOf(const ACCompetitorData& entry, const Competition& competition);
    void drawPortrait(ACCompetitorSheet& sheet, const QPen& pen = QPen());

    // Keeps the rules file through the whole run; its other state is set up and torn down around
    // each test.
    SheetTestBed bed;
    RecordingDevice* device = nullptr;
    QRectF page;
};

void TestPortraitSheet::initTestCase()
{
    QVERIFY(bed.createRules());
    // 275 characters, far beyond what the cell holds even in the smallest size, so that shortening
    // has to set in.
    const QString longText = QStringLiteral("Sehr langer Übungstext ").repeated(12).trimmed();
    // The texts go straight into the SQL literal, so they must not contain a single quote.
    QVERIFY(execOnFile(bed.rulesPath,
                       { QStringLiteral("INSERT INTO uebungen VALUES ('1007a', '%1', 2.0);").arg(longText),
                         QStringLiteral("INSERT INTO uebungen VALUES ('1008a', '%1', 2.0);").arg(eightPointText) }));
}

void TestPortraitSheet::init()
{
    QVERIFY(bed.setUp());
    device = new RecordingDevice;
    // The page is measured on the device, which therefore has to exist first.
    page = pageAround(*device, content);
}

void TestPortraitSheet::cleanup()
{
    delete device;
    // Keeps a later delete harmless if init stops before it creates a new device.
    device = nullptr;
    bed.tearDown();
}

// Stores a person and returns the id that sheetEntry takes for its team. Only the year of birth
// matters, as the sheet prints just that; day and month are fixed.
int TestPortraitSheet::athlete(const QString& first, const QString& last, const QString& uci, int birthYear,
                               int club)
{
    Athlete a = newPerson(first, last, club);
    a.birthDate = QDate(birthYear, 3, 1);
    a.uciId.setText(uci);
    return bed.fixture->db->insertSportler(a);
}

// Sets the competition before anything is drawn, because the header prints its date and organiser.
// The entry is handed over here, so tests finish changing it before this call.
ACCompetitorSheet* TestPortraitSheet::sheetOf(const ACCompetitorData& entry, const Competition& competition)
{
    ACCompetitorSheet* sheet = bed.sheet(entry);
    sheet->setWettkampf(competition);
    return sheet;
}

// The painter ends with this function, so the recording is complete when the test reads it and the
// device is free for another painter. The 0 asks for the portrait form; entryColumns passes 3 for
// the entry form. Painting takes the shown judgement off the sheet's list, so a second call does
// not draw the same thing again.
void TestPortraitSheet::drawPortrait(ACCompetitorSheet& sheet, const QPen& pen)
{
    QPainter painter(device);
    painter.setPen(pen);
    sheet.paint(&painter, page, 0);
}

// ---------------------------------------------------------------------------
// Header

void TestPortraitSheet::header_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("startNumber");
    QTest::addColumn<bool>("dated");
    // The dates read as every date of the office, whatever the language.
    for (const QString& locale : userLocales()) {
        // A named byte array, so that the pointer handed to the format call stays valid.
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: start number, dated", name.constData()) << locale << 101 << true;
        // Start number 0 and an invalid date stand for "not set yet"; both must leave their places
        // empty.
        QTest::addRow("%s: no start number, no date", name.constData()) << locale << 0 << false;
    }
}

void TestPortraitSheet::header()
{
    QFETCH(QString, locale);
    QFETCH(int, startNumber);
    QFETCH(bool, dated);
    // Needs a name: a temporary would be destroyed at the end of this statement, before the sheet
    // is drawn.
    const DefaultLocaleScope language(locale);
    const int anna = athlete("Anna", "Berger", "10012345678", 2001, bed.fixture->clubA);
    const int berta = athlete("Berta", "Meier", "10087654321", 2003, bed.fixture->clubB);
    ACCompetitorData entry = sheetEntry(2, { anna, berta }, { "2001a" }, 7, 2);
    entry.StartNr = startNumber;
    // Held in hundredths of a point: 1234 prints as "12,34", with a comma in every locale.
    entry.team.Best = 1234;
    entry.team.BestDatum = QDate(2024, 4, 5);
    Competition competition = competitionOn(dated ? competitionDay : QDate());
    competition.Veranstalter = QStringLiteral("RV Veranstalter");
    ACCompetitorSheet& sheet = *sheetOf(entry, competition);
    // Clubs, federations and discipline title are compared with what the sheet itself reports, so
    // the test checks that they are printed, not how they are worded.
    ACSheetHeader header;
    sheet.getHeader(header);
    drawPortrait(sheet);

    const QList<RecordedText> headerTexts = device->textsIn(headerBlock);
    const RecordedText* title = trimmedText(*device, "WERTUNGSBOGEN");
    // trimmedText gives a null pointer if no such text was drawn, so that is checked before the
    // position is read.
    QVERIFY(title && headerBlock.contains(title->position));
    QCOMPARE(title->pointSize, 18.0);
    QCOMPARE(trimmedText(*device, QStringLiteral("für Kunstradsport-Wettbewerbe"))->pointSize, 10.0);
    for (const char* caption : { "UCI-ID", "Wettbewerber", "Jahrgang", "Disziplin:", "Startnummer", "Pers. Bestl:",
                                 "Verband:", "Verein:", "Wettbewerb:", "Datum/Ort:", "Veranstalter:" }) {
        const RecordedText* t = trimmedText(*device, QString::fromUtf8(caption));
        QVERIFY2(t && headerBlock.contains(t->position), caption);
        QCOMPARE(t->pointSize, 8.0);
    }

    // The athletes in their rows, one below the other.
    const QStringList athleteTexts = { "10012345678", "Anna Berger", "2001", "10087654321", "Berta Meier", "2003" };
    double lastY = 0;
    for (int i = 0; i < athleteTexts.size(); ++i) {
        const RecordedText* t = trimmedText(*device, athleteTexts.at(i));
        QVERIFY2(t, qPrintable(athleteTexts.at(i)));
        QCOMPARE(t->pointSize, 10.0);
        // Three texts belong to each athlete, so indexes 0 and 3 are the UCI IDs and start a new
        // athlete; the second must lie lower than the first.
        if (i % 3 == 0) {
            QVERIFY(t->position.y() > lastY);
            lastY = t->position.y();
        }
    }

    QStringList values = { "12,34", "Pkt. am: 05.04.2024", header.federations, header.clubs,
                           header.disciplineTitle };
    if (dated)
        values << "Pokal" << "RV Veranstalter";
    for (const QString& value : values)
        QVERIFY2(trimmedText(*device, value), qPrintable(value));
    const QList<RecordedText> large = withSize(headerTexts, 18);
    // Only the title and the start number are set in 18 points. With 101 there are two such texts,
    // the number drawn last; with 0 the title stands alone.
    QCOMPARE(large.size(), startNumber ? 2 : 1);
    if (startNumber)
        QCOMPARE(large.last().text.trimmed(), QStringLiteral("101"));
    // The value beside "Datum/Ort:" only for a valid date.
    const RecordedText* dateLabel = trimmedText(*device, QStringLiteral("Datum/Ort:"));
    QStringList dateValue;
    for (const RecordedText& t : headerTexts) {
        // Takes what lies to the right of the label and less than 20 units, or 2 mm, above or
        // below it. Collecting every hit also catches a stray text, such as a place without its
        // date.
        if (qAbs(t.position.y() - dateLabel->position.y()) < 20 && t.position.x() > dateLabel->position.x())
            dateValue << t.text.trimmed();
    }
    if (dated)
        QCOMPARE(dateValue, QStringList{ "01.06.2025 / Musterstadt" });
    else
        QCOMPARE(dateValue, QStringList());
}

void TestPortraitSheet::sixAthletesAtMost()
{
    QList<int> team;
    // Seven athletes, one more than the header has room for, with numbered names so that no two
    // texts are equal.
    for (int i = 1; i <= 7; ++i)
        team << athlete(QStringLiteral("Vorname%1").arg(i), QStringLiteral("Name%1").arg(i), QString(), 2000,
                        bed.fixture->clubA);
    ACCompetitorSheet& sheet = *sheetOf(sheetEntry(4, team, {}), competitionOn(competitionDay));
    // The order comes from the sheet, not from the order of insertion, so the test knows which
    // athlete is the seventh and has to be left out.
    JorvDBList<ExpandedAthlete> regulars;
    sheet.getAthletes(regulars, 0, false);
    QCOMPARE(regulars.size(), 7);
    drawPortrait(sheet);
    for (int i = 1; i <= 6; ++i)
        QVERIFY(trimmedText(*device, regulars.at(i - 1).displayName()));
    QVERIFY(!trimmedText(*device, regulars.at(6).displayName()));
}

// ---------------------------------------------------------------------------
// Exercise table

void TestPortraitSheet::exerciseRows()
{
    // Place i of the code list fills row i + 1. The gap at index 2 must not move the later code
    // up: "1002b" at index 3 belongs in row 4.
    ACCompetitorSheet& sheet =
        *sheetOf(sheetEntry(1, {}, { "1001a", "1009a", QString(), "1002b" }), competitionOn(competitionDay));
    drawPortrait(sheet);
    QCOMPARE(rowTexts(*device, 0), QStringList());
    QCOMPARE(rowTexts(*device, 1), QStringList({ "1", "1001a", "Reitsitz Rad", "3,5" }));
    // The code "1009a" leaves nothing but the row number, just like the empty place below it.
    QCOMPARE(rowTexts(*device, 2), QStringList{ "2" });
    QCOMPARE(rowTexts(*device, 3), QStringList{ "3" });
    QCOMPARE(rowTexts(*device, 4), QStringList({ "4", "1002b", "Lenkerstand", "4,0" }));
    QCOMPARE(rowTexts(*device, 30), QStringList{ "30" });
    QCOMPARE(rowTexts(*device, 31), QStringList());
    for (const RecordedText& t : device->textsIn(exerciseRow(1)))
        QCOMPARE(t.pointSize, 10.0);

    // Without a judgement the execution caption spans both caption rows.
    QVERIFY(trimmedText(*device, QStringLiteral("Zeichen")));
    // The symbols of the four mark columns appear only with a judgement, which the marks test
    // checks.
    QVERIFY(!trimmedText(*device, QStringLiteral("X")));
}

void TestPortraitSheet::checkSum_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("codes") << QStringList{ "1001a", "1002b" };
    QTest::newRow("empty sheet") << QStringList();
}

void TestPortraitSheet::checkSum()
{
    QFETCH(QStringList, codes);
    const ACCompetitorData entry = sheetEntry(1, {}, codes);
    const quint32 sum = entry.figures.checkSum();
    // Guards the test data: the sum is 0 exactly for the sheet without codes, which decides the
    // branch below.
    QCOMPARE(sum != 0, !codes.isEmpty());
    ACCompetitorSheet& sheet = *sheetOf(entry, competitionOn(competitionDay));
    drawPortrait(sheet);

    // Finds the sum by its shape, eight upper-case hex digits, wherever it was drawn. An
    // eight-digit number would match too, so no such text may be on this sheet.
    const QRegularExpression hex(QStringLiteral("^[0-9A-F]{8}$"));
    QList<RecordedText> found;
    for (const RecordedText& t : device->texts) {
        if (hex.match(t.text.trimmed()).hasMatch())
            found << t;
    }
    // A sum of 0 is not printed at all, not even as "00000000".
    if (!sum) {
        QVERIFY(found.isEmpty());
        return;
    }
    QCOMPARE(found.size(), 1);
    // Leading zeros belong to the print: 0x1A2B reads "00001A2B".
    QCOMPARE(found.first().text.trimmed(), QString::asprintf("%08X", sum));
    QCOMPARE(found.first().pointSize, 8.0);
    // At the top right of the "Übungstext" caption (columns 3 to 8).
    const RecordedText* caption = trimmedText(*device, QStringLiteral("Übungstext"));
    QVERIFY(caption);
    QVERIFY(found.first().position.x() > caption->position.x());
    // The text columns end at 90 + 1920 * 0.69 = 1414.8.
    QVERIFY(found.first().position.x() < content.x() + content.width() * 0.69);
    QVERIFY(found.first().position.y() < caption->position.y());
    QVERIFY(found.first().position.y() > tableBlock.y());
}

// An exercise text too wide for its cell in 10 points is set in 8; one
// too wide for 8 points too is set smaller, at the paper's floor at the
// least, and shortened visibly where even that does not hold it. The
// next row is set in 10 points again.
void TestPortraitSheet::overWideText()
{
    ACCompetitorSheet& sheet =
        *sheetOf(sheetEntry(1, {}, { "1008a", "1007a", "1001a" }), competitionOn(competitionDay));
    drawPortrait(sheet);
    const QStringList first = rowTexts(*device, 1);
    QCOMPARE(first.size(), 4);
    // The full text is there, so the smaller size was enough and nothing was cut.
    QCOMPARE(first.at(2), eightPointText);
    // The sheet draws this text with a leading blank, hence the prefix. Only its own cell shrinks;
    // number, code and points keep 10 points.
    for (const RecordedText& t : device->textsIn(exerciseRow(1)))
        QCOMPARE(t.pointSize, t.text.startsWith(QLatin1String(" Satt")) ? 8.0 : 10.0);
    const QStringList second = rowTexts(*device, 2);
    QCOMPARE(second.size(), 4);
    QVERIFY(second.at(2).startsWith(QLatin1String("Sehr langer")));
    // U+2026 is the ellipsis that shows the reader that the text goes on.
    QVERIFY(second.at(2).endsWith(QChar(0x2026)));
    for (const RecordedText& t : device->textsIn(exerciseRow(2))) {
        if (t.text.startsWith(QLatin1String(" Sehr")))
            QCOMPARE(t.pointSize, TypeFloor::printedPoints(210));
        else
            QCOMPARE(t.pointSize, 10.0);
    }
    for (const RecordedText& t : device->textsIn(exerciseRow(3)))
        QCOMPARE(t.pointSize, 10.0);
    // value() gives an empty string for a row that is too short, so the comparison fails instead
    // of the index running out of range.
    QCOMPARE(rowTexts(*device, 3).value(2), QStringLiteral("Reitsitz Rad"));
}

void TestPortraitSheet::marks()
{
    ACCompetitorSheet& sheet = *sheetOf(sheetEntry(1, {}, { "1001a", "1002b" }), competitionOn(competitionDay));
    ACJudgementData j = judgementOf(1);
    // Index 0 is the start mark, 1 to 30 are the exercises and 31 is the end, as in exerciseRow.
    j.marks[0] = mark(1, 0, 0, 0);
    // The arguments are the counts for X, ~, | and O, then the percentage and the tactical points
    // in hundredths: 50 prints as "0,50".
    j.marks[1] = mark(1, 2, 0, 0, 10, 50);
    j.marks[2] = mark(0, 0, 1, 0);
    j.marks[3] = mark(0, 0, 0, 2, 20);
    j.marks[31] = mark(0, 0, 0, 1);
    sheet.judgements << j;
    drawPortrait(sheet);

    // Start and end rows have no number of their own, so the "1" is the mark's X count. Counts of
    // 0 are left blank.
    QCOMPARE(rowTexts(*device, 0), QStringList{ "1" });
    // Tactical points, the percentage and its deduction of
    // 10 % of (3.5 + 0.5) points.
    QCOMPARE(rowTexts(*device, 1), QStringList({ "1", "1001a", "Reitsitz Rad", "0,50", "3,5", "10", "0,40", "1", "2" }));
    QCOMPARE(rowTexts(*device, 2), QStringList({ "2", "1002b", "Lenkerstand", "4,0", "1" }));
    // An empty place: its percentage counts on the tactical points only.
    QCOMPARE(rowTexts(*device, 3), QStringList({ "3", "20", "0,00", "2" }));
    QCOMPARE(rowTexts(*device, 31), QStringList{ "1" });

    // The counts stand in their own columns: X, ~, |, O.
    const double w = content.width();
    // Left edges of the four count columns as fractions of the width, then the right end. Each is
    // 57.6 units wide; the X column runs from 1779.6 to 1837.2.
    const QList<double> edges = { 0.88, 0.91, 0.94, 0.97, 1.0 };
    const auto column = [&](const RecordedText& t) {
        for (int i = 0; i < 4; ++i) {
            if (t.position.x() >= content.x() + w * edges.at(i) && t.position.x() < content.x() + w * edges.at(i + 1))
                return i;
        }
        // Left of the count columns, so the comparison with a column index fails.
        return -1;
    };
    const QList<RecordedText> row2 = device->textsIn(exerciseRow(2));
    // The row's texts alone cannot tell which symbol a "1" belongs to; its position can. The
    // counts are drawn last in their row.
    QCOMPARE(column(row2.last()), 2);
    const QList<RecordedText> row3 = device->textsIn(exerciseRow(3));
    QCOMPARE(column(row3.last()), 3);

    QVERIFY(trimmedText(*device, QStringLiteral("Ausführung")));
    QVERIFY(!trimmedText(*device, QStringLiteral("Zeichen")));
    for (const char* symbol : { "X", "~", "|", "O" })
        QVERIFY2(trimmedText(*device, QString::fromLatin1(symbol)), symbol);
}

// A judgement typed in at the office holds difficulty entries in per cent,
// its fault totals and its form's mark, none tied to an exercise: no row
// shows them as counts or percentages of an exercise.
void TestPortraitSheet::handJudgementHasNoMarksPerExercise()
{
    ACCompetitorSheet& sheet = *sheetOf(sheetEntry(1, {}, { "1001a", "1002b" }), competitionOn(competitionDay));
    ACJudgementData j = judgementOf(1);
    // Marks the judgement as one in per cent, which is how the sheet tells it from one with marks
    // per exercise.
    j.setPercentForm();
    j.setPercentMarks({ qMakePair(100, 3.5), qMakePair(50, 4.0) });
    // A fault total kept at index 0, the place of the start mark. Read per exercise, it would
    // print a "2" in row 0.
    j.marks[0].W = 2;
    sheet.judgements << j;
    drawPortrait(sheet);

    QCOMPARE(rowTexts(*device, 0), QStringList());
    QCOMPARE(rowTexts(*device, 1), QStringList({ "1", "1001a", "Reitsitz Rad", "3,5" }));
    QCOMPARE(rowTexts(*device, 2), QStringList({ "2", "1002b", "Lenkerstand", "4,0" }));
    QCOMPARE(rowTexts(*device, 31), QStringList());
}

void TestPortraitSheet::withoutJudgement()
{
    ACCompetitorSheet& sheet = *sheetOf(sheetEntry(1, {}, { "1001a" }), competitionOn(competitionDay));
    drawPortrait(sheet);
    // Checks all 32 rows: no text may begin at x 1606.8 or further right, where the judgement's
    // figures stand.
    for (int n = 0; n <= 31; ++n) {
        for (const RecordedText& t : device->textsIn(exerciseRow(n)))
            QVERIFY2(t.position.x() < content.x() + content.width() * 0.79, qPrintable(t.text));
    }
}

// ---------------------------------------------------------------------------
// Summary

void TestPortraitSheet::summary_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("given");
    QTest::addColumn<QStringList>("values");     // 10-pt texts in reading order
    QTest::addColumn<QStringList>("boldValues"); // the bold ones among them

    // D 1,50, E 2,30, T 0,40; faults 3 X, 1 W, 1 O.
    QTest::newRow("worked example") << QStringList() << 5000
                                    << QStringList{ "50,00", "1,50", "0,40", "3", "0,60", "50,40", "1", "0,50",
                                                    "Ansa", "3,80", "46,60", "1", "2,00", "Schrei", "2,30",
                                                    "3,80", "Obm" }
                                    << QStringList{ "50,00", "50,40", "46,60", "3,80" };
    // Declared points 7,50 from the exercises, stored 80,00.
    QTest::newRow("stored points differ") << QStringList{ "1001a", "1002b" } << 8000
                                          << QStringList{ "7,50", "1,50", "0,40", "3", "0,60", "80,40", "1",
                                                          "0,50", "Ansa", "3,80", "76,60", "1", "2,00",
                                                          "Schrei", "2,30", "3,80", "Obm" }
                                          << QStringList{ "7,50", "80,40", "76,60", "3,80" };
}

void TestPortraitSheet::summary()
{
    QFETCH(QStringList, codes);
    QFETCH(int, given);
    QFETCH(QStringList, values);
    QFETCH(QStringList, boldValues);
    ACCompetitorData entry = sheetEntry(1, {}, codes);
    // In hundredths, like the deductions below. Without codes these stored points are also printed
    // as the difficulty points.
    entry.aufgestellt = given;
    ACCompetitorSheet& sheet = *sheetOf(entry, competitionOn(competitionDay));
    ACJudgementData j = judgementOf(1);
    j.AbzugSchw = 150;
    j.AbzugAusf = 230;
    // Faults and tactical points are spread over two exercises so that the summary has to add them
    // up: X 2 + 1 = 3 and 0,25 + 0,15 = 0,40.
    j.marks[1] = mark(2, 1, 0, 0, 0, 25);
    j.marks[2] = mark(1, 0, 0, 1, 0, 15);
    j.Ansager = QStringLiteral("Ansa");
    j.Schreiber = QStringLiteral("Schrei");
    j.Obmann = QStringLiteral("Obm");
    sheet.judgements << j;
    drawPortrait(sheet);

    const QList<RecordedText> texts = device->textsIn(summaryBlock);
    // Eight rows of about 65 units each; readingOrder needs the height to tell which texts share a
    // row.
    const double rowHeight = summaryBlock.height() / 8;
    // The size separates the two kinds of text: values are set in 10 points, labels in 8 or less.
    QCOMPARE(readingOrder(withSize(texts, 10), summaryBlock.y(), rowHeight), values);
    // The same values again, bold ones only, so a wrong weight shows up even if the text is right.
    QCOMPARE(readingOrder(withSize(texts, 10, 1), summaryBlock.y(), rowHeight), boldValues);

    // The labels in 8 points, or smaller down to the floor where their
    // cells do not hold them ("Gesamtabzug:" in three narrow columns).
    const auto labelsOf = [&texts](bool bold) {
        QList<RecordedText> labels;
        for (const RecordedText& t : texts) {
            if (t.pointSize <= 8 && t.pointSize >= TypeFloor::printedPoints(210) && t.isBold() == bold)
                labels << t;
        }
        return labels;
    };
    const QStringList boldLabels = readingOrder(labelsOf(true), summaryBlock.y(), rowHeight);
    QCOMPARE(boldLabels, QStringList({ "SCHWIERIGKEITS-PUNKTE:", "GESAMTPUNKTE:", "ERGEBNIS:", "Gesamtabzug:",
                                       "Jury 1 + 2 (+ 3)", ": 2 oder 3 =" }));
    const QStringList labels = readingOrder(labelsOf(false), summaryBlock.y(), rowHeight);
    QCOMPARE(labels, QStringList({ "Wertungsbogen geprüft von:", "Abzug Schwierigkeit:", "+ Taktische Punkte:",
                                   "X x 0,2 =", "Ansager:", "~ x 0,5 =", "- Gesamtabzug:", "| x 1,0 =",
                                   "Schreiber:", "O x 2,0 =", "+ Ergebnis Jury 2", "Abzug Ausführung:", "Chief:",
                                   "+ Ergebnis Jury 3", "Punkte" }));
}

// Without a judgement the only value is the sum of the exercises, 7,50. The stored 80,00 enters
// only the totals, and those need a judgement.
void TestPortraitSheet::summaryWithoutJudgement()
{
    ACCompetitorData entry = sheetEntry(1, {}, { "1001a", "1002b" });
    entry.aufgestellt = 8000;
    ACCompetitorSheet& sheet = *sheetOf(entry, competitionOn(competitionDay));
    drawPortrait(sheet);
    const QList<RecordedText> values = withSize(device->textsIn(summaryBlock), 10);
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.first().text.trimmed(), QStringLiteral("7,50"));
    QVERIFY(values.first().isBold());
}

// Each painting shows the first judgement and removes it, so repeated calls print one sheet per
// judgement. Once the list is empty, a further call must draw without one and leave the list
// empty.
void TestPortraitSheet::shownJudgementRemoved()
{
    ACCompetitorSheet& sheet = *sheetOf(sheetEntry(1, {}, { "1001a" }), competitionOn(competitionDay));
    ACJudgementData first = judgementOf(1);
    first.Ansager = QStringLiteral("Erste");
    ACJudgementData second = judgementOf(2);
    second.Ansager = QStringLiteral("Zweite");
    sheet.judgements << first << second;
    drawPortrait(sheet);
    QCOMPARE(sheet.judgements.size(), 1);
    QCOMPARE(sheet.judgements.first().Gericht, 2);
    QVERIFY(trimmedText(*device, QStringLiteral("Erste")));
    QVERIFY(!trimmedText(*device, QStringLiteral("Zweite")));

    // Makes sure that the text found next comes from the second drawing.
    device->clear();
    drawPortrait(sheet);
    QVERIFY(sheet.judgements.isEmpty());
    QVERIFY(trimmedText(*device, QStringLiteral("Zweite")));
    drawPortrait(sheet);
    QVERIFY(sheet.judgements.isEmpty());
}

// ---------------------------------------------------------------------------
// Geometry

// The outline, and the blocks at 17.6 %, 63.4 % and 19 % of the height: the
// table's caption row starts at the header's double bottom line, the
// summary below the table with double top lines.
void TestPortraitSheet::blocks()
{
    ACCompetitorSheet& sheet = *sheetOf(sheetEntry(1, {}, { "1001a" }), competitionOn(competitionDay));
    // Width 5 sets the outline apart from the sheet's own lines, which are 1 or 2 wide.
    drawPortrait(sheet, QPen(Qt::black, 5));
    QCOMPARE(sheet.lineWidth, 1);

    // The leftmost and rightmost end of all level lines at height y with this pen width, since one
    // line may be drawn in several pieces. Gaps between pieces go unnoticed. If there is no such
    // line, the start values remain and match no expected pair.
    const auto horizontalAt = [this](int y, qreal width) {
        double from = 1e9;
        double to = -1e9;
        for (const RecordedLine& l : qAsConst(device->lines)) {
            if (l.line.y1() == y && l.line.y2() == y && l.penWidth == width) {
                from = qMin(from, qMin(l.line.x1(), l.line.x2()));
                to = qMax(to, qMax(l.line.x1(), l.line.x2()));
            }
        }
        return QPair<double, double>(from, to);
    };
    const QPair<double, double> full(90, 2010);
    QCOMPARE(horizontalAt(90, 5), full); // outline with the painter's pen
    QCOMPARE(horizontalAt(2830, 5), full);
    // Lines are looked up at whole units, so the edge is cut off like the drawn one: 572.24
    // becomes 572, and the summary's 2309.4 becomes 2309.
    const int headerBottom = int(90 + headerHeight);
    QCOMPARE(horizontalAt(headerBottom, 2).first, 90.0); // athletes' double line
    QCOMPARE(horizontalAt(headerBottom, 1), full);       // the table's top
    const int summaryTop = int(90 + headerHeight + tableHeight);
    QCOMPARE(horizontalAt(summaryTop, 2), full);
    // The exercise rows end where their summed column widths end.
    const QPair<double, double> row = horizontalAt(int(exerciseRow(1).y()), 1);
    QCOMPARE(row.first, 90.0);
    // Allows for one unit lost when the column widths are rounded.
    QVERIFY(row.second >= 2009 && row.second <= 2010);

    // One caption for each block, enough to show that the blocks' contents follow their frames.
    const QList<QPair<QString, QRectF>> placed = { { "Pers. Bestl:", headerBlock },
                                                   { "Lfd.", tableBlock },
                                                   { "Wertungsbogen geprüft von:", summaryBlock } };
    for (const auto& p : placed) {
        const RecordedText* t = trimmedText(*device, p.first);
        QVERIFY2(t && p.second.contains(t->position), qPrintable(p.first));
    }
}

// The entry form, as the result sheet draws it in the left half of its
// mark area: number, code, text and points at 5, 9, 79 and 7 per cent, also
// with a judgement present.
void TestPortraitSheet::entryColumns()
{
    ACCompetitorSheet& sheet = *sheetOf(sheetEntry(1, {}, { "1001a" }), competitionOn(competitionDay));
    ACJudgementData j = judgementOf(1);
    // Every kind of mark is set, so anything of the judgement that slipped into this form would
    // show up as an extra text in row 1.
    j.marks[1] = mark(1, 1, 1, 1, 10, 50);
    sheet.judgements << j;
    const QString checkSum = QString::asprintf("%08X", sheet.competitor.figures.checkSum());
    const QRectF landscape(100, 100, 2700, 1950);
    {
        // The braces end this painter before measure opens on the same device; only one painter
        // can be active on a device at a time.
        QPainter painter(device);
        sheet.paint(&painter, landscape, 3);
    }

    // The mark area of the result sheet; the table has 33.5 of its 34.5
    // row units d.
    QPainter measure(device);
    const double h10 = lineHeightAt(measure, 10);
    // Text heights depend on the device, so they are measured instead of written as numbers. The
    // area starts 1.2 title heights down and ends 0.6 of a line above the bottom part, which takes
    // six lines of 10 points and the footer.
    const double markTop = landscape.y() + 1.2 * titleHeight(measure);
    const double bottomTop = landscape.y() + landscape.height() - footerHeight(measure) - 6 * h10;
    const double d = (bottomTop - 0.6 * h10 - markTop) / 34.5;
    measure.end();

    QSet<int> edges;
    for (const RecordedLine& l : qAsConst(device->lines)) {
        // Upright lines within the left half and the height of the table; the 1 allows for
        // rounding.
        if (l.line.x1() == l.line.x2() && l.line.x1() <= 1450 && l.line.y1() >= markTop
            && l.line.y2() <= markTop + 33.5 * d + 1)
            edges << int(l.line.x1());
    }
    // The half is 1350 wide, so the shares of 67.5, 121.5, 1066.5 and 94.5 units add up to edges
    // at 167.5, 289, 1355.5 and 1450, cut to whole units.
    QCOMPARE(edges, QSet<int>({ 100, 167, 289, 1355, 1450 }));

    // Row 1 lies below the 1.5 units of captions and the start row, so 2.5 d down.
    const QRectF row1(100, markTop + 2.5 * d, 1350, d);
    QCOMPARE(readingOrder(device->textsIn(row1), row1.y(), d), QStringList({ "1", "1001a", "Reitsitz Rad", "3,5" }));
    // The captions of the shown columns only (the centred ones may reach
    // beyond their narrow columns).
    QStringList captions = readingOrder(device->textsIn(QRectF(0, markTop, 1450, 1.5 * d)), markTop, 1.5 * d);
    // The captions stand in two lines and "Nr." occurs twice. Sorting both lists compares what is
    // there and how often, whatever the order.
    captions.sort();
    QStringList expected = { "Lfd.", "Nr.", "Übungs", "Nr.", "Übungstext", checkSum, "Punkt-", "Wert" };
    expected.sort();
    QCOMPARE(captions, expected);
}

JORV_TEST_MAIN(TestPortraitSheet)

} // namespace tst_portraitsheet
#include "tst_portraitsheet.moc"
