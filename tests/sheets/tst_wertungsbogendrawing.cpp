/*
 * Checks what a score sheet draws by sending it to targets that can be read back: a recording
 * device for texts and lines, a QImage whose pixels are counted, a QPicture that is replayed, and
 * PDF files whose pages are counted. Two tests go through print(), which works off the whole
 * judgement list; the others call paintOn, which draws a single page by newPage followed by
 * paintPage. The sheet is given pointers to the entry, databases, competition and judgement
 * records, so each test keeps these as locals until the drawing is done. Amounts are entered in
 * hundredths and looked for as text with a decimal comma.
 */
#include "core/reglementdb.h"
#include "entriesfixture.h"
#include "model/starter_t.h"
#include "model/wertunglistedb.h"
#include "printdialogstandin.h"
#include "recordingdevice.h"
#include "rulesfixture.h"
#include "sheetfixture.h"
#include "sheetpages.h"
#include "sheets/wertungsbogen.h"
#include "testsupport.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QtTest>
#include "testmain.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace tst_wertungsbogendrawing {

namespace {

// Zeroes the whole record first, so that a test sets just the fields it is about and the rest
// count as nothing. memset is valid here only as long as Wertung_t stays a plain struct without
// constructors or Qt members. The defaults, sheet 1 and competition 2, are what juryTotals_data
// repeats in its triples to name a judgement of the same run.
Wertung_t plainJudgement(int jury, int sheet = 1, int competition = 2)
{
    Wertung_t w;
    memset(&w, 0, sizeof(w));
    w.WbID = sheet;
    w.WettID = competition;
    w.Gericht = jury;
    return w;
}

// The entry shared by all tests. The 10000 is the starting score in hundredths: landscapeHeadings
// finds it as "100,00", and juryTotals takes its deductions from it. The code 1001a has to exist
// in the file made by createRulesFile, because rulesGenerations expects its value of 3,5 on the
// sheet.
Starter_t entryWithCodes()
{
    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);
    entry.aufgestellt = 10000;
    toCharBuffer(entry.u0, QStringLiteral("1001a"), 8);
    toCharBuffer(entry.u1, QStringLiteral("1002b"), 8);
    toCharBuffer(entry.u4, QStringLiteral("1006a"), 8);
    return entry;
}

// Draws the first page of the sheet on the device, as a print would.
QRect paintOn(Wertungsbogen& sheet, QPaintDevice& device)
{
    // The painter lives only inside this function, so its destructor ends the painting on return.
    // Callers can therefore read the image or replay the picture straight after the call.
    QPainter painter(&device);
    int counter = 0;
    QRect viewport;
    // Has to come before paintPage, as it fills in the viewport that paintPage draws into.
    sheet.newPage(&painter, &counter, &viewport);
    // Dropping what newPage has drawn leaves only the sheet's own texts and lines for the
    // comparisons. On a QImage or QPicture the cast gives null and nothing is cleared.
    if (RecordingDevice* recording = dynamic_cast<RecordingDevice*>(&device))
        recording->clear(); // the page marks
    sheet.paintPage(viewport);
    return viewport;
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data to fill its table; penWidths has no table and runs once. Since the class with Q_OBJECT is
// declared in a .cpp file, the moc file has to be included at the end.
class TestWertungsbogenDrawing : public QObject
{
    Q_OBJECT
private slots:
    void printPages_data();
    void printPages();
    void ownPrinters_data();
    void ownPrinters();
    void footer_data();
    void footer();
    void headerDates_data();
    void headerDates();
    void rulesGenerations_data();
    void rulesGenerations();
    void juryTotals_data();
    void juryTotals();
    void landscapeHeadings_data();
    void landscapeHeadings();
    void timeMarkRows_data();
    void timeMarkRows();
    void penWidths();
};

// Pages from the PDF: four judgements a page on a landscape printer, one on
// a portrait printer, one empty sheet without judgements; the list is spent
// whether it owns its records or shares them.
void TestWertungsbogenDrawing::printPages_data()
{
    QTest::addColumn<int>("judgements");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<int>("pages");
    // Four judgements fill the first landscape page and the fifth needs a second one, hence 2
    // pages.
    QTest::newRow("five on landscape, owned") << 5 << true << true << 2;
    QTest::newRow("five on landscape, shared") << 5 << true << false << 2;
    QTest::newRow("none on portrait") << 0 << false << true << 1;
    QTest::newRow("three on portrait, shared") << 3 << false << false << 3;
}

void TestWertungsbogenDrawing::printPages()
{
    QFETCH(int, judgements);
    QFETCH(bool, landscape);
    QFETCH(bool, owned);
    QFETCH(int, pages);

    Starter_t entry = entryWithCodes();
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    // Sized once up front, so that the addresses handed to the list below stay valid; growing the
    // vector later could move the records.
    std::vector<Wertung_t> shared(size_t(judgements), plainJudgement(1));
    // Set to match how the records are made: with true the list has to delete records from new,
    // with false it must leave alone those that belong to the vector.
    sheet.wertungen.autoDelete = owned;
    for (int i = 0; i < judgements; ++i)
        sheet.wertungen.append(owned ? new Wertung_t(plainJudgement(1)) : &shared[size_t(i)]);

    const QString path = tempFilePath(QStringLiteral("sheet.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    QVERIFY(painter.begin(&printer));
    int counter = 0;
    sheet.print(&painter, &counter);
    // The PDF is complete only once the painter has ended, so this stands before pdfPageCount
    // reads the file.
    QVERIFY(painter.end());
    // print() advances the counter by one for each page, and the count must agree with the pages
    // found in the file.
    QCOMPARE(counter, pages);
    QVERIFY(sheet.wertungen.isEmpty());
    // Besides being empty, the list must have its position back at the start.
    QCOMPARE(sheet.wertungen.current, 0);
    QCOMPARE(pdfPageCount(path), pages);
}

// A painter without device prints each page on a printer of its own after
// the print dialog; a cancelled dialog draws nothing and still spends the
// page's judgement.
void TestWertungsbogenDrawing::ownPrinters_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

// Three judgements must lead to three dialogs, whatever the answer. Accepting gives three files of
// one page each, cancelling gives none, and in both cases the list ends up empty.
void TestWertungsbogenDrawing::ownPrinters()
{
    QFETCH(bool, accept);
    Starter_t entry = entryWithCodes();
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    sheet.wertungen.autoDelete = true;
    for (int jury = 1; jury <= 3; ++jury)
        sheet.wertungen.append(new Wertung_t(plainJudgement(jury)));

    // Created before print(), so that it is in place to answer the dialogs, count them and note
    // the files written.
    PrintDialogStandIn dialog(accept);
    // Never begun on a device; this is what makes print() set up its own printers. It must still
    // be inactive afterwards.
    QPainter unbound;
    int counter = 0;
    sheet.print(&unbound, &counter);
    QCOMPARE(dialog.calls, 3);
    QVERIFY(sheet.wertungen.isEmpty());
    QVERIFY(!unbound.isActive());
    QCOMPARE(dialog.files.size(), accept ? 3 : 0);
    for (const QString& file : qAsConst(dialog.files))
        QCOMPARE(pdfPageCount(file), 1);
}

void TestWertungsbogenDrawing::footer_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("date");
    // The expected texts are the same for every locale, so a date written by the default locale's
    // rules would fail in some of them. Days and months below ten, such as 5 March as 05.03.,
    // check the leading zeros.
    for (const QString& locale : userLocales()) {
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: rules database", name.constData())
            << locale << true << "15.03.2022" << QDate(2024, 3, 5) << "05.03.2024";
        QTest::addRow("%s: no rules database", name.constData())
            << locale << false << "KEIN Reglement !!!" << QDate(2027, 1, 16) << "16.01.2027";
    }
}

void TestWertungsbogenDrawing::footer()
{
    QFETCH(QString, locale);
    QFETCH(bool, withRules);
    QFETCH(QString, left);
    QFETCH(QDate, today);
    QFETCH(QString, date);
    const DefaultLocaleScope language(locale);
    // Fixes the current date for as long as the scope lives, so the footer's date does not depend
    // on the day the test runs.
    const TodayScope day(today);
    ReglementDB rules;
    QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb"))), true));
    Starter_t entry = entryWithCodes();
    Wertungsbogen sheet(nullptr, &entry, withRules ? &rules : nullptr, nullptr);
    RecordingDevice device;
    const QRect viewport = paintOn(sheet, device);

    // The footer is the band of 3.2 mm (32 pixels) at the viewport's bottom.
    const QRectF band(viewport.left(), viewport.bottom() + 1 - 32, viewport.width(), 32);
    // Listed from left to right: the version of the rules or the notice that there are none, the
    // program's name, and today's date.
    const QStringList expected = { left, QStringLiteral("Kavo2008 V4.4.7.2"), date };
    QList<RecordedText> inBand = device.textsIn(band);
    QStringList texts;
    for (const RecordedText& t : inBand) {
        texts << t.text;
        QCOMPARE(t.pointSize, 8.0);
    }
    // Has to pass before the positions are compared: it proves there are exactly three texts, so
    // at(0) to at(2) exist.
    QCOMPARE(texts, expected);
    QVERIFY(inBand.at(0).position.x() < inBand.at(1).position.x());
    QVERIFY(inBand.at(1).position.x() < inBand.at(2).position.x());
}

// The competition's date beside "Datum/Ort:" and the best result's date as
// every date of the office reads, whatever the language.
void TestWertungsbogenDrawing::headerDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("competitionDate");
    QTest::addColumn<QDate>("bestDate");
    QTest::addColumn<QString>("dateAndPlace");
    QTest::addColumn<QString>("best");
    for (const QString& locale : userLocales()) {
        const QByteArray name = locale.toLatin1();
        QTest::addRow("%s: March", name.constData()) << locale << QDate(2024, 3, 5) << QDate(2023, 12, 31)
                                                     << "05.03.2024 / Musterstadt" << "31.12.2023";
        QTest::addRow("%s: January", name.constData()) << locale << QDate(2027, 1, 16) << QDate(2026, 7, 4)
                                                       << "16.01.2027 / Musterstadt" << "04.07.2026";
    }
}

void TestWertungsbogenDrawing::headerDates()
{
    QFETCH(QString, locale);
    QFETCH(QDate, competitionDate);
    QFETCH(QDate, bestDate);
    QFETCH(QString, dateAndPlace);
    QFETCH(QString, best);
    const DefaultLocaleScope language(locale);
    Starter_t entry = entryWithCodes();
    entry.Bestleistung = 8750;
    // Seconds since the epoch, taken at noon UTC. The calendar day then stays the same in UTC and
    // in any time zone less than twelve hours away, so the expected text does not depend on the
    // machine's zone.
    entry.PbDatum = qint32(QDateTime(bestDate, QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
    const Competition competition = competitionOn(competitionDate);
    Wertungsbogen sheet(nullptr, &entry, nullptr, &competition);
    RecordingDevice device;
    paintOn(sheet, device);
    QVERIFY2(device.findText(dateAndPlace), qPrintable(dateAndPlace));
    QVERIFY2(device.findText(best), qPrintable(best));
}

// Rules up to 2007: 28 numbered rows and the base points; newer rules: the
// tactical column, the start and end rows around exercises 1 to 30 and the
// tactical points.
void TestWertungsbogenDrawing::rulesGenerations_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("numbered");
    QTest::addColumn<QString>("basis");
    QTest::addColumn<QString>("basisValue");
    QTest::newRow("rules of 2006") << "01.01.2006" << 28 << " + Grundpunktzahl:" << "200,00";
    // The 0,80 is the 80 hundredths that rulesGenerations enters for exercise 2.
    QTest::newRow("rules of 2022") << "15.03.2022" << 30 << " + Taktische Punkte:" << "0,80";
}

void TestWertungsbogenDrawing::rulesGenerations()
{
    QFETCH(QString, version);
    QFETCH(int, numbered);
    QFETCH(QString, basis);
    QFETCH(QString, basisValue);
    ReglementDB rules;
    QVERIFY(rules.open(createRulesFile(tempFilePath(QStringLiteral("rules.ldb")), version), true));
    Starter_t entry = entryWithCodes();
    Wertungsbogen sheet(nullptr, &entry, &rules, nullptr);
    Wertung_t judgement = plainJudgement(1);
    judgement.A.X = 7;                  // start mark
    judgement.E.O = 9;                  // end mark
    judgement.Uebung[0].P = 50;         // half of 1001a (3.5)
    judgement.T[0] = { 80, 2, 1 };      // tactical points of exercise 2
    sheet.wertungen.append(&judgement);

    RecordingDevice device;
    // Must exist before the sheet is painted, or the message checked below would be missed.
    DebugLog log;
    paintOn(sheet, device);
    QVERIFY(log.has(QStringLiteral("print, got 5 Uebungen")));

    // Runs to 30 for both generations, so under the rules of 2006 the numbers 29 and 30 are also
    // proved absent. The blanks around the number belong to the text and keep a row number such as
    // " 7 " apart from a mark "7".
    for (int n = 1; n <= 30; ++n) {
        const RecordedText* number = device.findText(QString::asprintf(" %d ", n));
        QCOMPARE(number != nullptr, n <= numbered);
        if (number)
            QVERIFY(number->isBold());
    }
    QVERIFY(device.findText(QStringLiteral("Reitsitz Rad")));
    QVERIFY(device.findText(QStringLiteral("3,5")));
    // Half of 3,5, from the 50 entered for the first exercise: 3.5 * 50 / 100 = 1.75.
    QVERIFY(device.findText(QStringLiteral("1,75")));
    QVERIFY(device.findText(basis));
    QVERIFY(device.findText(basisValue));
    const bool newRules = numbered == 30;
    QCOMPARE(device.findText(QStringLiteral("Takt-")) != nullptr, newRules);
    QCOMPARE(device.findText(QStringLiteral(" + Grundpunktzahl:")) != nullptr, !newRules);

    // The marks of the start and end rows stand above row 1 and below row 30.
    const qreal first = device.findText(QStringLiteral(" 1 "))->position.y();
    // The loop above has already proved that row 1 and the last numbered row are there, so neither
    // pointer is null.
    const qreal last = device.findText(QString::asprintf(" %d ", numbered))->position.y();
    // Looks for a mark close to the numbered rows: y grows downwards, so above means a smaller y.
    // The limit of 100 pixels is 10 mm and keeps the same digit elsewhere on the page from
    // counting.
    const auto markAt = [&](const QString& text, bool above) {
        for (const RecordedText& t : device.textsEqual(text)) {
            if (above ? t.position.y() < first && t.position.y() > first - 100
                      : t.position.y() > last && t.position.y() < last + 100)
                return true;
        }
        return false;
    };
    // The marks 7 and 9 are entered for both generations; under the old rules they must not turn
    // up in these places.
    QCOMPARE(markAt(QStringLiteral("7"), true), newRules);
    QCOMPARE(markAt(QStringLiteral("9"), false), newRules);
}

// "+ Ergebnis Jury 2" and "+ Ergebnis Jury 3" only for the juries of the
// same sheet and competition, and their average (sum + 1) / juries.
void TestWertungsbogenDrawing::juryTotals_data()
{
    QTest::addColumn<QList<int>>("others"); // jury, sheet, competition of each further judgement
    QTest::addColumn<bool>("jury2");
    QTest::addColumn<bool>("jury3");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<QString>("average");

    QTest::newRow("jury 2 of the run") << QList<int>{ 2, 1, 2 } << true << false << "194,05" << "97,03";
    // Two triples in one flat list: jury 2 and jury 3, both for sheet 1 and competition 2.
    QTest::newRow("three juries") << QList<int>{ 2, 1, 2, 3, 1, 2 } << true << true << "291,26" << "97,09";
    QTest::newRow("jury 2 of another competition") << QList<int>{ 2, 1, 9 } << false << false << "" << "";
    QTest::newRow("jury 2 of another sheet") << QList<int>{ 2, 5, 2 } << false << false << "" << "";
    // A jury 3 without a jury 2 before it adds no line and no average, although sheet and
    // competition match.
    QTest::newRow("jury 3 in second place") << QList<int>{ 3, 1, 2 } << false << false << "" << "";
}

// Each result is 100,00 less both deductions: 10000 - 100 - 200 = 9700 for jury 1. With jury 2 the
// sum is 9700 + 9705 = 19405 and the average (19405 + 1) / 2 = 9703, shown as 97,03. With jury 3
// it is 29126 and (29126 + 1) / 3 = 9709. The added 1 rounds the half up in the integer division.
void TestWertungsbogenDrawing::juryTotals()
{
    QFETCH(QList<int>, others);
    QFETCH(bool, jury2);
    QFETCH(bool, jury3);
    QFETCH(QString, sum);
    QFETCH(QString, average);

    Starter_t entry = entryWithCodes();
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    // Results 97,00 (jury 1), 97,05 (jury 2) and 97,21 (jury 3).
    const int execution[] = { 200, 195, 179 };
    std::vector<Wertung_t> judgements;
    judgements.push_back(plainJudgement(1));
    // Takes the list three numbers at a time; the bound on i + 2 stops before an incomplete
    // triple.
    for (int i = 0; i + 2 < others.size(); i += 3)
        judgements.push_back(plainJudgement(others.at(i), others.at(i + 1), others.at(i + 2)));
    // Addresses are taken only now that the last push_back is done, since a growing vector moves
    // its records and would leave the list with dangling pointers.
    for (Wertung_t& j : judgements) {
        j.AbzugSchw = 100;
        // Jury 1 takes the first value, jury 2 the second and jury 3 the third; qBound keeps any
        // other jury number inside the array.
        j.AbzugAusf = execution[qBound(0, j.Gericht - 1, 2)];
        sheet.wertungen.append(&j);
    }

    RecordingDevice device;
    paintOn(sheet, device);
    QVERIFY(device.findText(QStringLiteral(" ERGEBNIS:")));
    QVERIFY(device.findText(QStringLiteral("97,00")));
    QCOMPARE(trimmedText(device, QStringLiteral("+ Ergebnis Jury 2")) != nullptr, jury2);
    QCOMPARE(trimmedText(device, QStringLiteral("+ Ergebnis Jury 3")) != nullptr, jury3);
    QCOMPARE(device.findText(QStringLiteral("97,05")) != nullptr, jury2);
    QCOMPARE(device.findText(QStringLiteral("97,21")) != nullptr, jury3);
    // An empty sum in the table means that the line with the total must be missing altogether.
    QCOMPARE(trimmedText(device, QStringLiteral("Jury 1 + 2 (+ 3)")) != nullptr, !sum.isEmpty());
    if (!sum.isEmpty()) {
        QVERIFY(device.findText(sum));
        const RecordedText* mean = device.findText(average);
        QVERIFY(mean);
        QVERIFY(mean->isBold());
    }
}

// Training runs are headed by their time of day and date, competition runs
// by the competition's date and name with the jury, the dates as every date
// of the office reads, whatever the language; empty blocks by the plain
// captions.
void TestWertungsbogenDrawing::landscapeHeadings_data()
{
    QTest::addColumn<QString>("locale");
    for (const QString& locale : userLocales())
        QTest::newRow(locale.toLatin1().constData()) << locale;
}

void TestWertungsbogenDrawing::landscapeHeadings()
{
    QFETCH(QString, locale);
    const DefaultLocaleScope language(locale);
    WertungListeDB scores;
    QVERIFY(scores.open(tempFilePath(QStringLiteral("score.ldb")), false));
    Competition pokal = competitionOn(QDate(2025, 6, 1));
    // The returned number is what ties the judgement named contest to this competition, so it has
    // to be valid before the records are built.
    const int stored = scores.insertWettkampf(pokal);
    QVERIFY(stored > 0);

    Starter_t entry = entryWithCodes();
    toCharBuffer(entry.WbName, QStringLiteral("Anna & Berta"), int(sizeof(entry.WbName)));
    Wertungsbogen sheet(&scores, &entry, nullptr, nullptr);
    // 50 past the only competition stored here, so the lookup finds none and the run is headed as
    // training.
    Wertung_t training = plainJudgement(1, 1, stored + 50);
    // Built in local time, unlike the date in headerDates, because the heading shows the time of
    // day as the office's clock reads it.
    training.timeStamp = qint32(QDateTime(QDate(2024, 5, 4), QTime(14, 35, 20)).toSecsSinceEpoch());
    Wertung_t contest = plainJudgement(2, 1, stored);
    sheet.wertungen.append(&training);
    sheet.wertungen.append(&contest);

    // 297 by 210 mm at 10 pixels a millimetre. Being wider than high, the page is laid out in four
    // blocks; two records leave two of them empty.
    RecordingDevice device(QSize(2970, 2100));
    paintOn(sheet, device);
    QVERIFY(device.findText(QStringLiteral("TRAININGSBOGEN")));
    QVERIFY(device.findText(QStringLiteral("Anna & Berta")));
    QVERIFY(device.findText(QStringLiteral("100,00")));
    // The first two come from the training run, its time without the 20 seconds. The last two come
    // from the stored competition, with Kr=2 for the jury number of contest.
    const QStringList headings = { QStringLiteral("14:35"), QStringLiteral("04.05.2024"), QStringLiteral("01.06.2025"),
                                   QStringLiteral("Pokal Kr=2") };
    for (const QString& heading : headings)
        QVERIFY2(device.findText(heading), qPrintable(heading));
    // The two blocks without judgement.
    QCOMPARE(device.textsEqual(QStringLiteral("Schwierigkeit")).size(), 2);
    QCOMPARE(device.textsEqual(QStringLiteral("Ausführung Zeichen")).size(), 2);
    QVERIFY(device.findText(QStringLiteral("Abzug Ausführung:")));
    QVERIFY(device.findText(QStringLiteral("ausgefahren:")));
}

// Grey rows of the time marks: only in landscape and only for a run with a
// riding time.
void TestWertungsbogenDrawing::timeMarkRows_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("ridingTime");
    QTest::addColumn<bool>("grey");
    QTest::newRow("landscape, riding time") << true << 125 << true;
    // A total of 0 counts as no riding time, so nothing is shaded even though the other fields are
    // set.
    QTest::newRow("landscape, no riding time") << true << 0 << false;
    QTest::newRow("portrait, riding time") << false << 125 << false;
}

void TestWertungsbogenDrawing::timeMarkRows()
{
    QFETCH(bool, landscape);
    QFETCH(int, ridingTime);
    QFETCH(bool, grey);
    Starter_t entry = entryWithCodes();
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    Wertung_t judgement = plainJudgement(1);
    judgement.total = quint16(ridingTime);
    judgement.u1 = 3;
    judgement.u2 = 7;
    sheet.wertungen.append(&judgement);

    QImage image(landscape ? QSize(2970, 2100) : QSize(2100, 2970), QImage::Format_RGB32);
    // 10000 dots a metre are 10 pixels a millimetre, which makes the image exactly an A4 page in
    // either orientation.
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    paintOn(sheet, image);
    int greyPixels = 0;
    const QRgb mark = qRgb(0xd0, 0xd0, 0xd0);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Compares red, green and blue only; the top byte of an RGB32 pixel carries no colour and
        // is masked out on both sides.
        for (int x = 0; x < image.width(); ++x)
            greyPixels += (line[x] & 0xffffff) == (mark & 0xffffff) ? 1 : 0;
    }
    // Two rows of a block, not the few edge pixels of text and lines.
    QCOMPARE(greyPixels > 5000, grey);
}

// Thin pen 0.2 mm and thick pen twice as wide; on a picture every line keeps
// the painter's width.
void TestWertungsbogenDrawing::penWidths()
{
    // Draws the same sheet twice, on a device with a known resolution and on a picture, and
    // compares the sets of widths. A set ignores how often a width occurs, but both expected
    // widths must be there and no other whole width may be.
    Starter_t entry = entryWithCodes();
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    // Underlines take the width the font gives them.
    const auto penWidths = [](const RecordingDevice& device) {
        QSet<qreal> widths;
        for (const RecordedLine& line : device.lines) {
            // Only solid lines with a whole-numbered width count, which leaves out underlines with
            // a fractional width from the font.
            if (line.style == Qt::SolidLine && line.penWidth == std::floor(line.penWidth))
                widths << line.penWidth;
        }
        return widths;
    };
    RecordingDevice device; // 10 pixels a millimetre
    paintOn(sheet, device);
    // 0.2 mm at 10 pixels a millimetre gives 2 pixels, and twice that gives 4.
    QCOMPARE(penWidths(device), (QSet<qreal>{ 2, 4 }));

    QPicture picture;
    // A new QPicture has an empty bounding rectangle, so it needs the size of a portrait page
    // before the sheet is laid out on it.
    picture.setBoundingRect(QRect(0, 0, 2100, 2970));
    paintOn(sheet, picture);
    RecordingDevice played;
    QPainter painter(&played);
    // A picture only stores drawing commands; replaying them on a recording device turns them into
    // lines whose widths can be read.
    picture.play(&painter);
    painter.end();
    // 1 is the width of a QPainter's default pen, so neither the thin nor the thick width may have
    // reached the picture.
    QCOMPARE(penWidths(played), (QSet<qreal>{ 1 }));
}

JORV_TEST_MAIN(TestWertungsbogenDrawing)

} // namespace tst_wertungsbogendrawing
#include "tst_wertungsbogendrawing.moc"
