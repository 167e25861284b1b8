// The start list: its option boxes and their exclusive pairs, the values it
// asks its owner for, the question about the discipline column, the
// document and its workbook sheets per area.
#include "documents/starterlistcreator.h"
#include "filechoice.h"
#include "listfixture.h"
#include "pagerecorder.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTextBlock>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

#include <algorithm>

namespace tst_starterlistcreator {

namespace {

// The creator with its document in view.
class Starterlist : public StarterlistCreator
{
public:
    Starterlist(ListFixture& f, int competition) : StarterlistCreator(&f.db, &f.rules, competition) {}

    // The options the last create() worked with, while optionsMask() tells the state of the boxes.
    // Without a widget the two differ: optionsMask() is 0 and create() works with 7.
    int optionsInForce() const { return listOptions; }
    const ACStartResultlist& shownList() const { return list; }
    QTextDocument& bodyDocument() { return body; }
    QTextDocument& headerDocument() { return header; }
    QStringList sheets() const { return sheetNames; }
};

// The boxes carry their bit in the object name, so bit 128 is found as option128. An unknown bit
// gives a null pointer, which the callers other than optionBoxes() use without a check.
QCheckBox* optionBox(QWidget* options, int bit)
{
    return options->findChild<QCheckBox*>(QStringLiteral("option%1").arg(bit));
}

// Singles and pairs, one after the other or interleaved (each discipline
// then in four blocks).
void startEight(ListFixture& f, bool interleaved)
{
    for (int i = 0; i < 8; ++i) {
        // Index 0 to 7 becomes start number 101 to 108. Interleaved, the even indexes are singles
        // (discipline 1) and the odd ones pairs (discipline 2); otherwise 0 to 3 are singles and 4
        // to 7 pairs. Both ways give four of each, so the two cases differ in nothing but the
        // order.
        const bool single = interleaved ? i % 2 == 0 : i < 4;
        f.sheet(QStringLiteral("S%1").arg(i), single ? 1 : 2, 101 + i);
    }
}

// Eight started sheets and the start list creator over them.
struct StartListCase
{
    // Has to succeed before the other members are used: the creator is built with competition 0
    // and learns the real one here, after the eight sheets are stored.
    bool open(const QString& name, bool interleaved)
    {
        if (!f.open(name))
            return false;
        startEight(f, interleaved);
        creator.setCompetition(f.competition);
        return true;
    }
    // Asks the creator each time instead of keeping the pointer. That works because a second
    // optionsWidget() call with the same parent returns the widget already built, with its boxes
    // as they were clicked.
    QWidget* options() { return creator.optionsWidget(&parent); }
    void click(int bit) { optionBox(options(), bit)->click(); }

    // The order of these members matters. The creator takes the addresses of the fixture's
    // database and rules, so the fixture is built before it and destroyed after it. The parent is
    // destroyed first and deletes the options widget, its child, while the creator still exists.
    ListFixture f;
    Starterlist creator{f, 0};
    QWidget parent;
};

} // namespace

class TestStarterlistCreator : public QObject
{
    Q_OBJECT
private slots:
    void basics();
    void optionBoxes_data();
    void optionBoxes();
    void exclusivePairs_data();
    void exclusivePairs();
    void optionsWithoutWidget();
    void qualificationPoints_data();
    void qualificationPoints();
    void factors_data();
    void factors();
    void plannedTimesOncePerCreate();
    void disciplineQuestion_data();
    void disciplineQuestion();
    void missingCompetition();
    void emptyStartList();
    void sheetsPerArea_data();
    void sheetsPerArea();
};

void TestStarterlistCreator::basics()
{
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("basics.ldb")));
    f.sheet(QStringLiteral("Berg"), 1, 101);
    Starterlist creator(f, f.competition);
    QCOMPARE(creator.title(), QStringLiteral("Starterliste"));
    QCOMPARE(creator.supportedOutputs(), 255);
    QCOMPARE(creator.sheets(), QStringList({"Fläche 1", "Fläche 2", "Fläche 3"}));
    // The mask is 0 until the widget with the boxes exists. Then it becomes 128, the bit of the
    // one box that starts checked.
    QCOMPARE(creator.optionsMask(), 0);

    QWidget parent;
    QWidget* options = creator.optionsWidget(&parent);
    QCOMPARE(options->parentWidget(), &parent);
    QCOMPARE(creator.optionsWidget(&parent), options);
    QCOMPARE(creator.optionsMask(), 128);

    creator.create();
    QCOMPARE(creator.bodyDocument().defaultFont().pointSize(), 10);
    QVERIFY(creator.bodyDocument().toPlainText().contains(QStringLiteral("Berg")));
    QVERIFY(creator.bodyDocument().toPlainText().contains(QStringLiteral("_____,___")));
    const QString header = creator.headerDocument().toPlainText();
    QVERIFY2(header.contains(QStringLiteral("Pokal")) && header.contains(QStringLiteral("Starterliste")),
             qPrintable(header));
}

void TestStarterlistCreator::optionBoxes_data()
{
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("checked");
    // row counts the items of the widget's own layout and place the items inside that row. A
    // spacing takes an index of its own, which is why the box after it in the second row stands at
    // 3 and not at 2.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("place");

    QTest::newRow("Sportler") << 128 << "Sportler" << "Mannschaften mit Namen aller Sportler" << true << 0 << 0;
    QTest::newRow("versal") << 4096 << "versal" << "Nachname in Großbuchstaben" << false << 0 << 1;
    QTest::newRow("Nation") << 2048 << "Nation" << "Verein mit Nation" << false << 0 << 2;
    QTest::newRow("Verband") << 16384 << "Verband" << "Verein mit Verband" << false << 0 << 3;
    QTest::newRow("Prüfs.") << 512 << "Prüfs." << "" << false << 0 << 4;
    QTest::newRow("Quali.") << 16 << "Quali." << "" << false << 0 << 5;
    QTest::newRow("Zeit") << 32 << "Zeit pro Diszi." << "" << false << 0 << 6;
    QTest::newRow("Bestl.") << 8 << "Bestl." << "" << false << 1 << 0;
    QTest::newRow("Faktor") << 8192 << "aufgestellte Punkte mit Faktor anstelle Bestl." << "" << false << 1 << 1;
    // After a spacing.
    QTest::newRow("Diszi.") << 1024 << "Diszi. pro Starter" << "" << false << 1 << 3;
}

void TestStarterlistCreator::optionBoxes()
{
    QFETCH(int, bit);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(bool, checked);
    QFETCH(int, row);
    QFETCH(int, place);
    StartListCase c;
    QVERIFY(c.open(QStringLiteral("boxes.ldb"), false));
    QWidget* options = c.options();
    QCheckBox* box = optionBox(options, bit);
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->toolTip(), toolTip);
    QCOMPARE(box->isChecked(), checked);
    // An item that holds no horizontal layout gives a null pointer here, and the check below stops
    // before it is used. A box in another row makes indexOf() return -1, which matches no place.
    auto* rowLayout = qobject_cast<QHBoxLayout*>(options->layout()->itemAt(row)->layout());
    QVERIFY(rowLayout);
    QCOMPARE(rowLayout->indexOf(box), place);
}

void TestStarterlistCreator::exclusivePairs_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("mask");

    QTest::newRow("Bestl. unchecks factor") << QList<int>{8192, 8} << (128 | 8);
    QTest::newRow("factor unchecks Bestl.") << QList<int>{8, 8192} << (128 | 8192);
    QTest::newRow("Nation unchecks Verband") << QList<int>{16384, 2048} << (128 | 2048);
    QTest::newRow("Verband unchecks Nation") << QList<int>{2048, 16384} << (128 | 16384);
    // The mask runs 136, 8320, 128, 2176, 128: clicking 8192 a second time clears it without
    // bringing 8 back.
    QTest::newRow("both of a pair unchecked") << QList<int>{8, 8192, 8192, 2048, 2048} << 128;
    QTest::newRow("unchecking leaves the partner") << QList<int>{2048, 8, 8} << (128 | 2048);
    // 8 and 2048 belong to different pairs and may stand together, so all seven clicks stay and
    // the sum with 128 is 7864.
    QTest::newRow("other boxes leave the pairs") << QList<int>{8, 2048, 512, 1024, 16, 32, 4096}
                                                 << (128 | 8 | 2048 | 512 | 1024 | 16 | 32 | 4096);
    QTest::newRow("Sportler off") << QList<int>{128} << 0;
}

void TestStarterlistCreator::exclusivePairs()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, mask);
    StartListCase c;
    QVERIFY(c.open(QStringLiteral("pairs.ldb"), false));
    QWidget* options = c.options();
    for (int bit : clicks)
        optionBox(options, bit)->click();
    QCOMPARE(c.creator.optionsMask(), mask);
}

void TestStarterlistCreator::optionsWithoutWidget()
{
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("plain.ldb")));
    f.sheet(QStringLiteral("Paar"), 2, 101);
    Starterlist creator(f, f.competition);
    creator.create();
    // 7 has none of the box bits, of which the smallest is 8. So the creator works with a default
    // of its own when no widget was built, not with the 0 that optionsMask() returns then.
    QCOMPARE(creator.optionsInForce(), 7);
    // The sheet's name, not the athletes' names; the club column.
    const QString text = creator.bodyDocument().toPlainText();
    QVERIFY(text.contains(QStringLiteral("Paar")));
    // Paar1 contains Paar, so the check before would pass for athletes' names as well; this one
    // rules them out.
    QVERIFY(!text.contains(QStringLiteral("Paar1")));
    QVERIFY(text.contains(QStringLiteral("RV Adler")));
}

void TestStarterlistCreator::qualificationPoints_data()
{
    QTest::addColumn<bool>("checked");
    // -1 is the preset and means that nobody answered, so no entry is stored. 0 is a real answer
    // and is stored. In the last row 1250 must have no effect, as the question is not put at all.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");

    QTest::newRow("answered") << true << 1250 << true;
    QTest::newRow("answered 0") << true << 0 << true;
    QTest::newRow("left at -1") << true << -1 << false;
    QTest::newRow("box unchecked") << false << 1250 << false;
}

void TestStarterlistCreator::qualificationPoints()
{
    QFETCH(bool, checked);
    QFETCH(int, answer);
    QFETCH(bool, stored);
    StartListCase c;
    QVERIFY(c.open(QStringLiteral("quali.ldb"), false));
    Starterlist& creator = c.creator;
    c.options();
    if (checked)
        c.click(16);
    QList<int> asked;
    QList<int> presets;
    // The connection has to be direct: the answer goes back through the reference, so it must be
    // written before the signal returns to the creator.
    connect(
        &creator, &StarterlistCreator::getQualiPoints, this,
        [&](int combinedId, int& points) {
            asked << combinedId;
            presets << points;
            if (answer != -1)
                points = answer;
        },
        Qt::DirectConnection);
    creator.create();
    // One question per discipline, not per sheet: four singles and four pairs give two calls,
    // singles first.
    QCOMPARE(asked, checked ? QList<int>({singles, pairs}) : QList<int>());
    for (int preset : qAsConst(presets))
        QCOMPARE(preset, -1);
    QHash<int, int> expected;
    if (stored)
        expected = {{singles, answer}, {pairs, answer}};
    QCOMPARE(creator.shownList().qualiPoints, expected);
    if (stored)
        QVERIFY(creator.bodyDocument().toPlainText().contains(
            QStringLiteral("Quali: %1").arg(QString::fromLatin1(formatPoints(answer)))));
}

void TestStarterlistCreator::factors_data()
{
    // A factor is stored from above 0, unlike the qualification points, where 0 is stored too.
    // Three of the four answers therefore leave no entry.
    QTest::addColumn<double>("answer");
    QTest::addColumn<bool>("stored");

    QTest::newRow("above 0") << 1.5 << true;
    QTest::newRow("0") << 0.0 << false;
    QTest::newRow("below 0") << -0.5 << false;
    QTest::newRow("left at -1") << -1.0 << false;
}

void TestStarterlistCreator::factors()
{
    QFETCH(double, answer);
    QFETCH(bool, stored);
    StartListCase c;
    QVERIFY(c.open(QStringLiteral("factors.ldb"), false));
    Starterlist& creator = c.creator;
    c.click(8192);
    QList<int> asked;
    connect(
        &creator, &StarterlistCreator::getFactor, this,
        [&](int combinedId, double& factor) {
            asked << combinedId;
            // A failed compare returns from the lambda alone: the test is marked as failed, but
            // create() runs on with the factor as it came in.
            QCOMPARE(factor, -1.0);
            factor = answer;
        },
        Qt::DirectConnection);
    creator.create();
    QCOMPARE(asked, QList<int>({singles, pairs}));
    QHash<int, double> expected;
    if (stored)
        expected = {{singles, answer}, {pairs, answer}};
    QCOMPARE(creator.shownList().factors, expected);
    // The factor column shows 100,00 points times the factor.
    QCOMPARE(creator.bodyDocument().toPlainText().contains(QStringLiteral("150,00")), stored);
}

void TestStarterlistCreator::plannedTimesOncePerCreate()
{
    StartListCase c;
    QVERIFY(c.open(QStringLiteral("times.ldb"), false));
    Starterlist& creator = c.creator;
    int calls = 0;
    connect(
        &creator, &StarterlistCreator::addTimes, this,
        [&](ACStartResultlist& list) {
            ++calls;
            // The list must come without times, also in the second run with the box checked, after
            // the first one had filled in a time. So the times of an earlier run cannot stay in
            // the document.
            QVERIFY(list.times.isEmpty());
            list.times.insert(101, ACPlannedStart{0, QDateTime(officeFixtureDate(), QTime(9, 30))});
        },
        Qt::DirectConnection);
    creator.create();
    // Without box 32 the owner is not asked at all. With it each create() asks once more, so the
    // count goes from 0 to 1 to 2.
    QCOMPARE(calls, 0);

    c.click(32);
    creator.create();
    QCOMPARE(calls, 1);
    QVERIFY(creator.bodyDocument().toPlainText().contains(QStringLiteral("Beginn: 09:30")));
    creator.create();
    QCOMPARE(calls, 2);
}

void TestStarterlistCreator::disciplineQuestion_data()
{
    QTest::addColumn<bool>("interleaved");
    QTest::addColumn<bool>("boxChecked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("column");

    QTest::newRow("interleaved, Yes") << true << false << int(QMessageBox::Yes) << true << true;
    QTest::newRow("interleaved, No") << true << false << int(QMessageBox::No) << true << false;
    QTest::newRow("interleaved, box checked") << true << true << 0 << false << true;
    QTest::newRow("in blocks") << false << false << 0 << false << false;
}

void TestStarterlistCreator::disciplineQuestion()
{
    QFETCH(bool, interleaved);
    QFETCH(bool, boxChecked);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, column);
    PromptRecorder prompts;
    StartListCase c;
    QVERIFY(c.open(QStringLiteral("question.ldb"), interleaved));
    Starterlist& creator = c.creator;
    QCheckBox* box = optionBox(c.options(), 1024);
    box->setChecked(boxChecked);

    // Two runs show that neither answer is remembered: the question comes again, so the recorder
    // holds 1 and then 2 prompts, and a Yes shows the column without checking the box.
    for (int run = 1; run <= 2; ++run) {
        if (asked)
            prompts.queueAnswer(answer);
        creator.create();
        QCOMPARE(prompts.prompts.size(), asked ? run : 0);
        // The discipline code of the singles in every row.
        QCOMPARE(creator.bodyDocument().toPlainText().contains(QStringLiteral("1erEW")), column);
        QCOMPARE(box->isChecked(), boxChecked);
    }
    if (asked) {
        const UserPrompt& prompt = prompts.prompts.first();
        QCOMPARE(prompt.title, QStringLiteral("Disziplinangabe"));
        QVERIFY(prompt.text.startsWith(QStringLiteral("Sie haben die Starterliste viel mit dem Expertenmodus")));
        QCOMPARE(prompt.buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(prompt.defaultButton, int(QMessageBox::Yes));
    }
}

void TestStarterlistCreator::missingCompetition()
{
    PromptRecorder prompts;
    StartListCase c;
    // Interleaved sheets and the three boxes give create() a reason for the discipline question
    // and for each of the owner's signals. The refused run has to stop before it gets to any of
    // them.
    QVERIFY(c.open(QStringLiteral("missing.ldb"), true));
    Starterlist& creator = c.creator;
    for (int bit : {16, 32, 8192})
        c.click(bit);
    int queries = 0;
    connect(&creator, &StarterlistCreator::getQualiPoints, this, [&] { ++queries; }, Qt::DirectConnection);
    connect(&creator, &StarterlistCreator::getFactor, this, [&] { ++queries; }, Qt::DirectConnection);
    connect(&creator, &StarterlistCreator::addTimes, this, [&] { ++queries; }, Qt::DirectConnection);

    // A header from an earlier document does not stay.
    prompts.queueAnswer(QMessageBox::No);
    creator.create();
    QVERIFY(!creator.headerDocument().isEmpty());
    // The first run has counted queries and a prompt of its own; clearing both leaves what the
    // refused run does.
    queries = 0;
    prompts.prompts.clear();

    creator.setCompetition(c.f.competition + 1);
    creator.create();
    QCOMPARE(creator.bodyDocument().toPlainText(), QStringLiteral("Wettkampfdaten nicht gefunden"));
    QVERIFY(creator.headerDocument().isEmpty());
    QCOMPARE(queries, 0);
    QVERIFY(prompts.prompts.isEmpty());
}

void TestStarterlistCreator::emptyStartList()
{
    PromptRecorder prompts;
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("empty.ldb")));
    Starterlist creator(f, f.competition);
    QWidget parent;
    QWidget* options = creator.optionsWidget(&parent);
    // The boxes that make the creator ask its owner are checked, so the 0 queries below come from
    // the empty list and not from unchecked boxes.
    for (int bit : {16, 32, 8192})
        optionBox(options, bit)->click();
    int queries = 0;
    connect(&creator, &StarterlistCreator::getQualiPoints, this, [&] { ++queries; }, Qt::DirectConnection);
    connect(&creator, &StarterlistCreator::getFactor, this, [&] { ++queries; }, Qt::DirectConnection);
    connect(&creator, &StarterlistCreator::addTimes, this, [&] { ++queries; }, Qt::DirectConnection);

    // The refusal is the document: one heading under the page header.
    creator.create();
    QCOMPARE(creator.bodyDocument().toPlainText(), QStringLiteral("Es sind noch keine Starter eingeteilt."));
    QCOMPARE(creator.bodyDocument().begin().blockFormat().headingLevel(), 1);
    // Unlike with a missing competition the page header is filled, since the competition itself is
    // known.
    QVERIFY(creator.headerDocument().toPlainText().contains(QStringLiteral("Starterliste")));
    QCOMPARE(queries, 0);
    QVERIFY(prompts.prompts.isEmpty());

    PageRecorder printer;
    creator.print(&printer);
    QCOMPARE(printer.pages.size(), 1);
    QVERIFY(printer.shows(0, QStringLiteral("Es sind noch keine Starter eingeteilt.")));
    QVERIFY(printer.shows(0, QStringLiteral("Starterliste")));
}

void TestStarterlistCreator::sheetsPerArea_data()
{
    // The hundreds digit of a start number gives its area: 201 belongs to Fläche 2. The numbers
    // are listed in rising order because the test sorts what it reads before comparing.
    QTest::addColumn<QList<int>>("numbers");
    // An area without a starter gets no sheet, and the others keep their number: 301 and 302 alone
    // give Fläche 3, not Fläche 1.
    QTest::addColumn<QStringList>("sheets");

    QTest::newRow("areas 1 to 3") << QList<int>{101, 102, 201, 301} << QStringList{"Fläche 1", "Fläche 2", "Fläche 3"};
    QTest::newRow("areas 1 and 2") << QList<int>{101, 201, 202} << QStringList{"Fläche 1", "Fläche 2"};
    QTest::newRow("areas 2 and 3") << QList<int>{201, 202, 301} << QStringList{"Fläche 2", "Fläche 3"};
    QTest::newRow("area 3 alone") << QList<int>{301, 302} << QStringList{"Fläche 3"};
}

void TestStarterlistCreator::sheetsPerArea()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, sheets);
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    PromptRecorder prompts;
    DesktopRecorder desktop;
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("areas.ldb")));
    for (int number : qAsConst(numbers))
        f.sheet(QStringLiteral("S%1").arg(number), 1, number);
    Starterlist creator(f, f.competition);
    const QString path = tempFilePath(QStringLiteral("areas.xlsx"));
    chooseFile(prompts, path, QStringLiteral("Excel 2007"));
    creator.excel();
    QCOMPARE(desktop.urls, QList<QUrl>({QUrl::fromLocalFile(path)}));

    const QJsonArray book = Oracle::readXlsx(path).value(QStringLiteral("sheets")).toArray();
    QStringList names;
    QList<int> startNumbers;
    for (const QJsonValue& sheet : book) {
        names << sheet.toObject().value(QStringLiteral("name")).toString();
        // The start numbers of the first column go in as numbers.
        const QJsonObject cells = sheet.toObject().value(QStringLiteral("cells")).toObject();
        for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
            const QJsonObject value = cell.value().toObject();
            // Cells are keyed like A5. Texts in column A have another type and are passed over; a
            // start number written as text would be missing and fail the compare.
            if (QRegularExpression(QStringLiteral("^A\\d+$")).match(cell.key()).hasMatch()
                && value.value(QStringLiteral("type")).toString() == QLatin1String("n"))
                startNumbers << value.value(QStringLiteral("value")).toInt();
        }
    }
    QCOMPARE(names, sheets);
    // The cells come in the order of their keys as strings, A10 before A2, so the numbers have to
    // be sorted.
    std::sort(startNumbers.begin(), startNumbers.end());
    QCOMPARE(startNumbers, numbers);
    QVERIFY(prompts.prompts.isEmpty());
}

JORV_TEST_MAIN(TestStarterlistCreator)

} // namespace tst_starterlistcreator
#include "tst_starterlistcreator.moc"
