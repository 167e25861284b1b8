// The entry fees: the charges per club and per start community with and
// without the certificate exemption, the overview table, a chosen club, the
// competition line, the receipts drawn two to a page on a PDF printer
// and on a recording device, and a document with nothing to charge saying
// why.
#include "core/helpers.h"
#include "core/jorvprops.h"
#include "model/competition.h"
#include "frame/jorvcombobox.h"
#include "frame/jorvdbselector.h"
#include "model/acjudgementdata.h"
#include "pagerecorder.h"
#include "recordingdevice.h"
#include "records/startgeldcreator.h"
#include "recordsbed.h"
#include "rulesfixture.h"
#include "running/duvuvsettings.h"
#include "printedtables.h"
#include "textink.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <memory>

namespace tst_startgeldcreator {

namespace {

const int singles = makeCombinedID(1, 2, 7);
const int pairs = makeCombinedID(2, 2, 7);
const int pairsJunior = makeCombinedID(2, 2, 6);
const int fours = makeCombinedID(4, 2, 7);
const int sixes = makeCombinedID(6, 2, 7);

class Fees : public StartgeldCreator
{
public:
    using StartgeldCreator::StartgeldCreator;
    using StartgeldCreator::computeFees;
    using StartgeldCreator::overviewHtml;
    QString headerText() const { return header.toPlainText().trimmed(); }
    const QTextDocument& bodyDocument() const { return body; }
};

// A club's long name as the generated competitions have them, its own by
// the year at its end.
QString longClubName(int index)
{
    static const char* const kinds[] = {"Radsportverein", "Rad- und Kraftfahrerverein",
                                        "Kunstrad- und Einradsportgemeinschaft", "Radfahrerverein Wanderlust",
                                        "Turn- und Sportverein"};
    static const char* const towns[] = {"Oberschleißheim-Lustheim", "Sankt Georgen im Schwarzwald",
                                        "Bischofswerda-Großdrebnitz", "Wolfenbüttel", "Kirchheim unter Teck",
                                        "Groß-Umstadt"};
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromUtf8(kinds[index % 5]), QString::fromUtf8(towns[index % 6]))
        .arg(1900 + index);
}

// A text as a reader takes it from lines: a word that ends a line after a
// hyphen goes on with the next line.
QString asRead(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified().replace(QStringLiteral("- "), QStringLiteral("-"));
}

// The rows of a test on each paper the print dialog offers.
void paperRows()
{
    QTest::addColumn<int>("paper");
    QTest::newRow("A4") << int(QPageSize::A4);
    QTest::newRow("A5") << int(QPageSize::A5);
    QTest::newRow("A6") << int(QPageSize::A6);
}

// A competition with the clubs "RV Adler" and "RSV Falke" and the fees of
// the three disciplines used.
struct FeeBed
{
    bool open()
    {
        // Pairs have a junior class of their own.
        if (!bed.open(QStringLiteral("fees"))
            || !execOnFile(bed.rulesFile,
                           {QStringLiteral("INSERT INTO Altersklassen VALUES ('6', 17, 18, '', 0, 'Junioren', "
                                           "'Juniorinnen', '2');"),
                            QStringLiteral("INSERT INTO Disziplinen VALUES (6, '6er Kunst', 6);")}))
            return false;
        adler = bed.office.club(QStringLiteral("RV Adler"), QStringLiteral("Hessen"));
        falke = bed.office.club(QStringLiteral("RSV Falke"), QStringLiteral("Bayern"));
        setStartgeld(singles, 5.0);
        setStartgeld(pairs, 8.5);
        setStartgeld(pairsJunior, 7.25);
        setStartgeld(fours, 12.0);
        setStartgeld(sixes, 15.0);
        setStartgeldValuta(QStringLiteral("EUR"));
        creator.reset(new Fees(&bed.office.db, &bed.reglement, 0));
        return adler > 0 && falke > 0;
    }
    // A started single of a new athlete of the club.
    int single(const QString& name, int club, int startNumber)
    {
        const int athlete = bed.office.athlete(name, QStringLiteral("Einzel"), club);
        const int sheet = bed.office.entry(name, club, 1, {athlete}, 10000);
        bed.office.start(sheet, startNumber);
        return sheet;
    }
    // A started pair of the two athletes in the age class.
    int pair(const QString& name, int first, int second, int startNumber, int ageClass = 7)
    {
        const int sheet = bed.office.entry(name, 0, 2, {first, second}, 10000, ageClass);
        bed.office.start(sheet, startNumber);
        return sheet;
    }
    void attest(int sheet) { bed.office.judge(sheet, 1, JudgementAttest, 0, 0); }
    // A started entry of one athlete of each club: a single, a pair, a
    // team of four or of six (the first clubs again where there are fewer).
    int community(const QList<int>& clubs, int startNumber)
    {
        const int size = clubs.size() == 1 ? 1 : clubs.size() == 2 ? 2 : clubs.size() <= 4 ? 4 : 6;
        QList<int> athletes;
        for (int i = 0; i < size; ++i)
            athletes << bed.office.athlete(QStringLiteral("Läuferin%1").arg(i), QStringLiteral("Nr%1").arg(startNumber),
                                           clubs.at(i % clubs.size()));
        const int sheet = bed.office.entry(QStringLiteral("Start %1").arg(startNumber), clubs.size() == 1 ? clubs.first() : 0,
                                           size, athletes, 10000);
        bed.office.start(sheet, startNumber);
        return sheet;
    }
    // Clubs of long names.
    QList<int> longNamedClubs(int count)
    {
        QList<int> clubs;
        for (int i = 0; i < count; ++i)
            clubs << bed.office.club(longClubName(i), QStringLiteral("Bayern"));
        return clubs;
    }
    void options(bool certificates, int choice = StartgeldCreator::AllClubs)
    {
        creator->optionsWidget(&parent);
        parent.findChild<QCheckBox*>(QStringLiteral("certificateBox"))->setChecked(certificates);
        selector()->setCurrentId(choice);
    }
    // The receipts painted into a PDF file of this name; empty when paint()
    // failed.
    QString receiptsPdf(const QString& name)
    {
        QPrinter printer(QPrinter::HighResolution);
        const QString path = tempFilePath(name);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QPainter painter(&printer);
        const bool painted = creator->paint(&painter);
        painter.end();
        return painted ? path : QString();
    }
    JorvDBSelector* selector() { return parent.findChild<JorvDBSelector*>(QStringLiteral("clubSelector")); }
    QString title(int combinedId) { return bed.reglement.disziAkName(combinedId); }

    PromptRecorder prompts;
    RecordsBed bed;
    int adler = 0;
    int falke = 0;
    std::unique_ptr<Fees> creator;
    QWidget parent;
};

QStringList describe(const QList<StartgeldCreator::Record>& records)
{
    QStringList out;
    for (const StartgeldCreator::Record& r : records)
        out << r.name + QStringLiteral(": ") + r.lines.join(QStringLiteral(", ")) + QStringLiteral(" = ")
                   + QString::number(r.total, 'f', 2);
    return out;
}

QString pdfText(const QString& path)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    return text.waitForFinished(30000) ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(30000))
        return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The fee overview of the bed printed on the paper, as a reader takes it:
// asked nothing, as every paper holds its table; every row whole on one
// page, its name, its amount and the line to tick it off; every number and
// head word whole and a blank apart; no type below the paper's floor. The
// pages printed, -1 where the print falls short.
int overviewPrintedWhole(FeeBed& f, QPageSize::PageSizeId paper)
{
    PageRecorder printed;
    printed.setPageSize(QPageSize(paper));
    f.creator->create();
    static_cast<DocCreator&>(*f.creator).print(&printed);
    const QString on = QPageSize(paper).name() + QStringLiteral(": ");
    [&] {
        QVERIFY(f.prompts.prompts.isEmpty());
        const QStringList faults = unreadableTables(f.creator->bodyDocument(), printed);
        QVERIFY2(faults.isEmpty(), qPrintable(on + faults.mid(0, 12).join(QStringLiteral(", "))));
        const QStringList small = printed.belowTypeFloor();
        QVERIFY2(small.isEmpty(), qPrintable(on + small.mid(0, 12).join(QStringLiteral(", "))));
        QStringList pages;
        for (int page = 0; page < printed.pages.size(); ++page)
            pages << asRead(printed.texts(page).join(QLatin1Char(' ')));
        for (const StartgeldCreator::Record& record : f.creator->feeRecords()) {
            // The row after the head or the line of the row before.
            const QString row = asRead(record.name) + QString::asprintf(" %.2f EUR _", record.total);
            const auto whole = [&](const QString& page) {
                return page.contains(QStringLiteral("gezahlt ") + row) || page.contains(QStringLiteral("_ ") + row);
            };
            QVERIFY2(std::count_if(pages.cbegin(), pages.cend(), whole) == 1, qPrintable(on + record.name));
        }
    }();
    return QTest::currentTestFailed() ? -1 : printed.pages.size();
}

} // namespace

class TestStartgeldCreator : public QObject
{
    Q_OBJECT

private slots:
    void charges_data();
    void charges();
    void overviewTable();
    void chosenClub();
    void missingCompetition();
    void receiptsOnPdf();
    void receiptLayout();
    void nothingToChargeSaysWhy_data();
    void nothingToChargeSaysWhy();
    void receiptsWholeOnPaper_data();
    void receiptsWholeOnPaper();
    void communityReceiptsOnPaper_data();
    void communityReceiptsOnPaper();
    void overviewOnPaper_data();
    void overviewOnPaper();
    void overviewPagesOnPaper_data();
    void overviewPagesOnPaper();
};

void TestStartgeldCreator::charges_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("certificates");
    // "%S" the singles' title, "%P" the pairs', "%J" the junior pairs' (they
    // are charged their own fee and titled by it, though the athletes' ages
    // say elite).
    QTest::addColumn<QStringList>("expected");

    const QStringList twoSingles{"RV Adler: 2x %S = 10.00"};
    QTest::newRow("two singles, one certificate, box off") << 0 << false << twoSingles;
    QTest::newRow("two singles, one certificate, box on") << 0 << true << QStringList{"RV Adler: 1x %S = 5.00"};
    QTest::newRow("only start certified, box on") << 1 << true << QStringList{"RV Adler: 0x %S = 0.00"};
    QTest::newRow("only start certified, box off") << 1 << false << QStringList{"RV Adler: 1x %S = 5.00"};
    const QStringList merged{"RV Adler / RSV Falke: 1x %P, 1x %J = 15.75"};
    QTest::newRow("community in two disciplines") << 2 << true << merged;
    QTest::newRow("community in the other club order") << 3 << true << merged;
    QTest::newRow("community's first start certified, box on")
        << 4 << true << QStringList{"RV Adler / RSV Falke: 1x %J = 7.25"};
    QTest::newRow("community's first start certified, box off")
        << 4 << false << QStringList{"RV Adler / RSV Falke: 1x %P, 1x %J, 1x %P = 24.25"};
    QTest::newRow("clubs with groups per discipline")
        << 5 << false << QStringList{"RSV Falke: 1x %S = 5.00", "RV Adler: 2x %S, 1x %P = 18.50"};
}

void TestStartgeldCreator::charges()
{
    QFETCH(int, scenario);
    QFETCH(bool, certificates);
    QFETCH(QStringList, expected);

    FeeBed f;
    QVERIFY(f.open());
    auto& o = f.bed.office;
    switch (scenario) {
    case 0:
        f.single(QStringLiteral("Anna"), f.adler, 101);
        f.attest(f.single(QStringLiteral("Berta"), f.adler, 102));
        break;
    case 1:
        f.attest(f.single(QStringLiteral("Anna"), f.adler, 101));
        break;
    case 2:
    case 3: {
        const int a = o.athlete(QStringLiteral("Anna"), QStringLiteral("Paar"), f.adler);
        const int b = o.athlete(QStringLiteral("Bea"), QStringLiteral("Paar"), f.falke);
        f.pair(QStringLiteral("Elite"), a, b, 101);
        if (scenario == 2)
            f.pair(QStringLiteral("Junior"), a, b, 102, 6);
        else
            f.pair(QStringLiteral("Junior"), b, a, 102, 6);
        break;
    }
    case 4: {
        const int a = o.athlete(QStringLiteral("Anna"), QStringLiteral("Paar"), f.adler);
        const int b = o.athlete(QStringLiteral("Bea"), QStringLiteral("Paar"), f.falke);
        f.attest(f.pair(QStringLiteral("Elite"), a, b, 101));
        f.pair(QStringLiteral("Junior"), a, b, 102, 6);
        f.attest(f.pair(QStringLiteral("Elite 2"), a, b, 103));
        break;
    }
    case 5: {
        f.single(QStringLiteral("Anna"), f.adler, 101);
        f.single(QStringLiteral("Clara"), f.falke, 102);
        const int a = o.athlete(QStringLiteral("Anna"), QStringLiteral("Paar"), f.adler);
        const int b = o.athlete(QStringLiteral("Bea"), QStringLiteral("Paar"), f.adler);
        f.pair(QStringLiteral("Paar"), a, b, 103);
        f.single(QStringLiteral("Berta"), f.adler, 104);
        break;
    }
    }
    f.options(certificates);
    f.creator->computeFees();
    QCOMPARE(f.title(pairsJunior), QStringLiteral("2er Kunst Juniorinnen"));
    QStringList want;
    for (QString line : expected)
        want << line.replace(QLatin1String("%S"), f.title(singles))
                    .replace(QLatin1String("%P"), f.title(pairs))
                    .replace(QLatin1String("%J"), f.title(pairsJunior));
    QCOMPARE(describe(f.creator->feeRecords()), want);
}

void TestStartgeldCreator::overviewTable()
{
    FeeBed f;
    QVERIFY(f.open());
    const int odd = f.bed.office.club(QStringLiteral("A<B"), QStringLiteral("Hessen"));
    f.single(QStringLiteral("Anna"), f.adler, 101);
    f.single(QStringLiteral("Berta"), f.adler, 102);
    f.single(QStringLiteral("Clara"), odd, 103);
    JorvProps::setString("DEZIMALSEPARATION", QStringLiteral(","));
    f.options(false, StartgeldCreator::Overview);
    f.creator->computeFees();
    const QString html = f.creator->overviewHtml();
    QCOMPARE(html,
             QStringLiteral("<table width=\"100%\" cellpadding=\"7\">\n<thead><tr>\n<th>Verein:</th>  <th "
                            "align=\"right\">Nenngeld</th>  \n<th align=\"right\">gezahlt</th> \n</tr></thead>\n"
                            "<tr><td>A&lt;B</td><td align=\"right\"> 5.00 EUR</td><td "
                            "align=\"right\">&nbsp;_______&nbsp;</td></tr>\n"
                            "<tr><td>RV Adler</td><td align=\"right\">10.00 EUR</td><td "
                            "align=\"right\">&nbsp;_______&nbsp;</td></tr>\n"
                            "<tr><td align=\"right\"><b>Gesamt:</b></td><td  align=\"right\"><b><u>15.00 "
                            "EUR</u></b></td><td>&nbsp;</td></tr>\n</table>"));
}

void TestStartgeldCreator::chosenClub()
{
    FeeBed f;
    QVERIFY(f.open());
    f.single(QStringLiteral("Anna"), f.adler, 101);
    f.single(QStringLiteral("Clara"), f.falke, 102);
    f.options(false);
    QStringList entries;
    for (int i = 0; i < f.selector()->comboBox()->count(); ++i)
        entries << f.selector()->comboBox()->itemText(i);
    QCOMPARE(entries, QStringList({"alle Vereine", "Übersicht", "RSV Falke", "RV Adler"}));
    f.selector()->setCurrentText(QStringLiteral("RSV Falke"), false);
    QCOMPARE(f.selector()->currentId(), 0);
    f.creator->computeFees();
    QCOMPARE(describe(f.creator->feeRecords()),
             QStringList{QStringLiteral("RSV Falke: 1x %1 = 5.00").arg(f.title(singles))});
}

void TestStartgeldCreator::missingCompetition()
{
    FeeBed f;
    QVERIFY(f.open());
    f.creator->computeFees();
    QCOMPARE(f.creator->headerText(), QStringLiteral("Pokal am: %1 in Halle").arg(officeFixtureDate().toString(QStringLiteral("dd.MM.yyyy"))));
    f.creator->setCompetition(4711);
    f.options(false, StartgeldCreator::Overview);
    f.creator->computeFees();
    // The two blanks before the id are one in the rich text.
    QCOMPARE(f.creator->headerText(), QStringLiteral("Wettkampfdaten nicht gefunden! ID=4711"));
    // The head row and the sum row only.
    QCOMPARE(f.creator->overviewHtml().count(QStringLiteral("<tr>")), 2);
    QVERIFY(f.creator->overviewHtml().contains(QStringLiteral("<b><u> 0.00 EUR</u></b>")));
}

void TestStartgeldCreator::receiptsOnPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdftotext or pdfinfo is not installed");
    FeeBed f;
    QVERIFY(f.open());
    const int third = f.bed.office.club(QStringLiteral("RC Condor"), QStringLiteral("Hessen"));
    f.single(QStringLiteral("Anna"), f.adler, 101);
    f.single(QStringLiteral("Berta"), f.adler, 102);
    f.single(QStringLiteral("Clara"), f.falke, 103);
    f.single(QStringLiteral("Dora"), third, 104);
    f.options(false);
    f.creator->create();

    const QString path = f.receiptsPdf(QStringLiteral("receipts.pdf"));
    QVERIFY(!path.isEmpty());
    QCOMPARE(pdfPages(path), 2);
    const QStringList pages = pdfText(path).split(QLatin1Char('\f'));
    QCOMPARE(pages.at(0).count(QStringLiteral("Nenngeldquittung")), 2);
    QCOMPARE(pages.at(1).count(QStringLiteral("Nenngeldquittung")), 1);
    const QString text = pages.join(QString());
    QCOMPARE(text.count(QStringLiteral("Pokal am: ")), 3);
    QCOMPARE(text.count(QStringLiteral("Unterschrift Empfänger")), 3);
    QCOMPARE(QRegularExpression(QStringLiteral("\\+ Porto\\s+0\\.00 EUR")).match(text).hasMatch(), true);
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\+ Porto\\s+0\\.00 EUR"))), 3);
    QVERIFY(pages.at(0).contains(QStringLiteral("RC Condor")));
    QVERIFY(pages.at(0).contains(QStringLiteral("RSV Falke")));
    QVERIFY(pages.at(1).contains(QStringLiteral("RV Adler")));
    QVERIFY(pages.at(1).contains(QStringLiteral("2x ") + f.title(singles)));
    QCOMPARE(pages.at(1).count(QStringLiteral("10.00 EUR")), 2);
}

void TestStartgeldCreator::receiptLayout()
{
    FeeBed f;
    QVERIFY(f.open());
    const int third = f.bed.office.club(QStringLiteral("RC Condor"), QStringLiteral("Hessen"));
    f.single(QStringLiteral("Anna"), f.adler, 101);
    f.single(QStringLiteral("Clara"), f.falke, 102);
    f.single(QStringLiteral("Dora"), third, 103);
    f.options(false);
    RecordingDevice device; // 10 dots a millimetre
    {
        QPainter painter(&device);
        QVERIFY(f.creator->paint(&painter));
    }
    // The printable rectangle of a plain device: 9 mm margins, 23 mm less
    // in height.
    const int top = 90;
    const int half = (2970 - 230) / 2;
    QList<QLineF> cuts;
    for (const RecordedLine& line : qAsConst(device.lines)) {
        if (line.line.x1() == 90 && line.line.x2() == 90 + 2100 - 180 - 1)
            cuts << line.line;
    }
    QCOMPARE(cuts.size(), 1);
    QCOMPARE(cuts.at(0).y1(), double(top + half));
    const QList<RecordedText> titles = device.textsEqual(QStringLiteral("Nenngeldquittung"));
    QCOMPARE(titles.size(), 3);
    QVERIFY(titles.at(0).position.y() > top);
    QVERIFY(titles.at(0).position.y() < top + 100);
    QVERIFY(titles.at(1).position.y() > top + half + 100);
    // The third receipt starts on the next page at the top again.
    QCOMPARE(titles.at(2).position.y(), titles.at(0).position.y());
    const RecordedText* total = nullptr;
    for (const RecordedText& text : device.textsEqual(QStringLiteral(" 5.00 EUR")))
        if (text.isBold())
            total = &text;
    QVERIFY(total);
}

void TestStartgeldCreator::nothingToChargeSaysWhy_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("startList");
    QTest::addColumn<QString>("says");

    const QString noList = QStringLiteral("Es ist noch keine Starterliste gespeichert.");
    QTest::newRow("receipts before the start list") << int(StartgeldCreator::AllClubs) << false << noList;
    QTest::newRow("overview before the start list") << int(StartgeldCreator::Overview) << false << noList;
    // The chosen club's only start left the start list after it was chosen.
    QTest::newRow("receipt of a club no longer starting")
        << 0 << true << QStringLiteral("Für diese Auswahl sind keine Starter eingeteilt.");
}

// Printed, previewed or saved as PDF, a document with nothing to charge is
// one page that says why under the competition line, not a white page.
void TestStartgeldCreator::nothingToChargeSaysWhy()
{
    QFETCH(int, choice);
    QFETCH(bool, startList);
    QFETCH(QString, says);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("pdftotext or pdfinfo is not installed");

    const DefaultLocaleScope german(QStringLiteral("de_DE"));
    FeeBed f;
    QVERIFY(f.open());
    const int anna = f.bed.office.athlete(QStringLiteral("Anna"), QStringLiteral("Einzel"), f.adler);
    const int entry = f.bed.office.entry(QStringLiteral("Anna"), f.adler, 1, {anna}, 10000);
    if (startList) {
        f.single(QStringLiteral("Clara"), f.falke, 102);
        f.bed.office.start(entry, 101);
    }
    f.options(false, choice);
    if (choice == 0) {
        f.selector()->setCurrentText(QStringLiteral("RV Adler"), false);
        QCOMPARE(f.selector()->currentId(), 0);
        QVERIFY(f.bed.office.db.deleteStartNr(entry));
    }

    QPrinter printer(QPrinter::HighResolution);
    const QString path = tempFilePath(QStringLiteral("nothing.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    f.creator->create();
    f.creator->print(&printer);
    QCOMPARE(pdfPages(path), 1);
    const QString text = pdfText(path).simplified();
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Pokal am: ")), qPrintable(text));
    QVERIFY(f.creator->feeRecords().isEmpty());
    QVERIFY(f.prompts.prompts.isEmpty());
}

void TestStartgeldCreator::receiptsWholeOnPaper_data()
{
    paperRows();
}

// The receipts of a competition with a long name and a club with a long
// name starting singles and pairs, printed on each paper the print dialog
// offers: every text whole inside the page, none cut by its field, none
// over another or crowding it, the competition line, the club and each
// discipline line with its age class there word by word, and no type
// smaller than the paper allows.
void TestStartgeldCreator::receiptsWholeOnPaper()
{
    QFETCH(int, paper);
    FeeBed f;
    QVERIFY(f.open());
    Competition competition;
    QVERIFY(f.bed.office.db.getWettkampf(competition, f.bed.office.competition));
    competition.Name = QStringLiteral("Internationaler Hallenradsport-Pokal der Jugend und der Elite 2026");
    competition.Ort = QStringLiteral("Sankt Georgen im Schwarzwald");
    QVERIFY(f.bed.office.db.updateCompetition(competition));
    const QString clubName = QStringLiteral("Kunstrad- und Einradsportgemeinschaft Oberschleißheim-Lustheim 1894 e.V.");
    const int club = f.bed.office.club(clubName, QStringLiteral("Bayern"));
    f.single(QStringLiteral("Anna"), club, 101);
    f.single(QStringLiteral("Berta"), club, 102);
    const int first = f.bed.office.athlete(QStringLiteral("Clara"), QStringLiteral("Paar"), club);
    const int second = f.bed.office.athlete(QStringLiteral("Dora"), QStringLiteral("Paar"), club);
    f.pair(QStringLiteral("Clara & Dora"), first, second, 103, 6);
    f.single(QStringLiteral("Emma"), f.adler, 104);
    f.options(false);

    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    f.creator->create();
    static_cast<DocCreator&>(*f.creator).print(&printed);
    QCOMPARE(printed.pages.size(), 1);

    const QStringList faults = cutOrCrowded(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    QString shown;
    for (const PageRecorder::Text& text : printed.pages.first())
        shown += text.text + QLatin1Char(' ');
    const QStringList words = shown.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList lines{competition.Name, competition.Ort, clubName,
                            QStringLiteral("2x ") + f.title(singles), QStringLiteral("1x ") + f.title(pairsJunior)};
    for (const QString& line : lines) {
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(words.contains(word), qPrintable(word + QStringLiteral(" of ") + line + QStringLiteral(" in ")
                                                      + shown));
    }
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral(", "))));
}

void TestStartgeldCreator::communityReceiptsOnPaper_data()
{
    paperRows();
}

// The receipts of start communities of one to six clubs of long names (six
// regular athletes are the most a start has), printed on each paper the
// print dialog offers: the name, however many lines it takes, ends above
// the amount block of its receipt, which is drawn whole; every club is
// named whole or, where not even the paper's smallest type holds them, the
// first ones whole and the others counted; no text over another, no type
// below the paper's floor.
void TestStartgeldCreator::communityReceiptsOnPaper()
{
    QFETCH(int, paper);
    FeeBed f;
    QVERIFY(f.open());
    const QList<int> clubs = f.longNamedClubs(6);
    for (int count = 1; count <= 6; ++count)
        f.community(clubs.mid(0, count), 100 + count);
    f.options(false);

    PageRecorder printed;
    printed.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    f.creator->create();
    static_cast<DocCreator&>(*f.creator).print(&printed);
    QCOMPARE(f.creator->feeRecords().size(), 6);
    QCOMPARE(printed.pages.size(), 3);
    const QStringList faults = cutOrCrowded(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    const QStringList small = printed.belowTypeFloor();
    QVERIFY2(small.isEmpty(), qPrintable(small.join(QStringLiteral(", "))));

    QStringList names;
    for (int page = 0; page < printed.pages.size(); ++page) {
        const QList<TextInk> inks = textInk(printed, page);
        // Each receipt: its texts from its title to its signature line.
        int first = 0;
        while (first < inks.size()) {
            int amount = first;
            while (amount < inks.size() && !inks.at(amount).text.trimmed().endsWith(QLatin1String("EUR")))
                ++amount;
            QVERIFY2(amount + 3 < inks.size(), qPrintable(QStringLiteral("page %1: no amount block").arg(page + 1)));
            QCOMPARE(inks.at(first).text.trimmed(), QStringLiteral("Nenngeldquittung"));
            QVERIFY(inks.at(amount + 1).text.startsWith(QLatin1String("+ Porto")));
            QCOMPARE(inks.at(amount + 3).text.trimmed(), QStringLiteral("Unterschrift Empfänger"));
            // The block: its texts, from the amount's ink down.
            QRectF block;
            for (int i = amount; i <= amount + 3; ++i)
                block |= inks.at(i).ink;
            // The name: the lines between the competition line and the
            // first discipline line.
            QString name;
            static const QRegularExpression disciplineLine(QStringLiteral("^\\d+x "));
            bool inName = false;
            for (int i = first + 1; i < amount; ++i) {
                const TextInk& text = inks.at(i);
                if (text.ink.right() > block.left())
                    QVERIFY2(text.ink.bottom() < block.top(),
                             qPrintable(QStringLiteral("page %1: %2 over the amount block").arg(page + 1).arg(text.text)));
                if (disciplineLine.match(text.text.trimmed()).hasMatch())
                    inName = false;
                else if (inName)
                    name += QLatin1Char(' ') + text.text;
                else if (text.text.contains(QLatin1String(" in Halle")))
                    inName = true;
            }
            names << asRead(name);
            first = amount + 4;
        }
    }
    QCOMPARE(names.size(), 6);
    for (int count = 1; count <= 6; ++count) {
        QStringList whole;
        for (int i = 0; i < count; ++i)
            whole << longClubName(i);
        const QString all = whole.join(QStringLiteral(" / "));
        const QString& drawn = names.at(count - 1);
        if (drawn.contains(asRead(all)))
            continue;
        // The first clubs whole, the others counted.
        const QRegularExpressionMatch counted = QRegularExpression(QStringLiteral(" \\+ (\\d+)$")).match(drawn);
        QVERIFY2(counted.hasMatch() && paper == QPageSize::A6, qPrintable(drawn));
        const int kept = count - counted.captured(1).toInt();
        QVERIFY2(kept >= 1 && drawn.startsWith(asRead(QStringList(whole.mid(0, kept)).join(QStringLiteral(" / ")))),
                 qPrintable(drawn));
    }
}

void TestStartgeldCreator::overviewOnPaper_data()
{
    paperRows();
}

// The fee overview of 101 starters, singles of twenty clubs of long names
// and start communities of two to six of them, printed on each paper whole
// as a reader takes it (overviewPrintedWhole), pages of several rows each.
void TestStartgeldCreator::overviewOnPaper()
{
    QFETCH(int, paper);
    FeeBed f;
    QVERIFY(f.open());
    const QList<int> clubs = f.longNamedClubs(20);
    int number = 101;
    for (int i = 0; i < 70; ++i)
        f.community({clubs.at(i % 20)}, number++);
    for (int i = 0; i < 31; ++i) {
        QList<int> community;
        for (int c = 0; c < 2 + i % 5; ++c)
            community << clubs.at((3 * i + 7 * c) % 20);
        f.community(community, number++);
    }
    f.options(false, StartgeldCreator::Overview);

    const int pages = overviewPrintedWhole(f, QPageSize::PageSizeId(paper));
    if (QTest::currentTestFailed())
        return;
    // Pages of several rows each, not a row or two to a page.
    QVERIFY2(pages * 2 <= f.creator->feeRecords().size(), qPrintable(QStringLiteral("%1 pages").arg(pages)));
}

// The kinds of fee overviews: clubs of short names, of long names, start
// communities of one to six clubs of long names, and all of them mixed.
enum class Overview { ShortNames, LongNames, Communities, Mixed };

void TestStartgeldCreator::overviewPagesOnPaper_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("most");  // times the pages of A4
    const QList<QPair<const char*, Overview>> kinds = { { "short names", Overview::ShortNames },
                                                        { "long names", Overview::LongNames },
                                                        { "communities of 1-6 clubs", Overview::Communities },
                                                        { "mixed", Overview::Mixed } };
    for (const auto& kind : kinds) {
        QTest::addRow("%s, A5", kind.first) << int(kind.second) << int(QPageSize::A5) << 2;
        QTest::addRow("%s, A6", kind.first) << int(kind.second) << int(QPageSize::A6) << 4;
    }
}

// Fee overviews of some hundred rows, printed on A4 and on A5 or A6, each
// whole as a reader takes it (overviewPrintedWhole), and the smaller paper
// needs no more than about twice (A5) or four times (A6) the pages of A4,
// as a table set smaller before its rows take many lines.
void TestStartgeldCreator::overviewPagesOnPaper()
{
    QFETCH(int, kind);
    QFETCH(int, paper);
    QFETCH(int, most);
    FeeBed f;
    QVERIFY(f.open());
    int number = 101;
    const Overview overview = Overview(kind);
    if (overview == Overview::ShortNames || overview == Overview::Mixed) {
        for (int i = 0; i < (overview == Overview::Mixed ? 40 : 120); ++i)
            f.community({ f.bed.office.club(QStringLiteral("RV %1").arg(i + 1), QStringLiteral("Hessen")) }, number++);
    }
    const QList<int> clubs = f.longNamedClubs(overview == Overview::LongNames ? 90 : 30);
    if (overview == Overview::LongNames || overview == Overview::Mixed) {
        for (int i = 0; i < (overview == Overview::Mixed ? 30 : 90); ++i)
            f.community({ clubs.at(i) }, number++);
    }
    if (overview == Overview::Communities || overview == Overview::Mixed) {
        // Each community of its own clubs, so that none is charged with another.
        for (int i = 0; i < (overview == Overview::Mixed ? 30 : 60); ++i) {
            QList<int> community;
            for (int c = 0; c <= i % 6; ++c)
                community << clubs.at((i + 7 * c) % 30);
            f.community(community, number++);
        }
    }
    f.options(false, StartgeldCreator::Overview);

    const int onA4 = overviewPrintedWhole(f, QPageSize::A4);
    const int onPaper = overviewPrintedWhole(f, QPageSize::PageSizeId(paper));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(onA4 >= 2, qPrintable(QString::number(onA4)));
    QVERIFY2(onPaper <= most * onA4, qPrintable(QStringLiteral("%1 pages against %2 on A4").arg(onPaper).arg(onA4)));
}

JORV_TEST_MAIN(TestStartgeldCreator)

} // namespace tst_startgeldcreator
#include "tst_startgeldcreator.moc"
