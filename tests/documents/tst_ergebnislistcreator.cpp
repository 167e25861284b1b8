// The results list: its options panel, the discipline chooser switching the
// time window, the federation box, the time window itself, the jury, and
// the whole road through the print dialog into a PDF and a workbook.
#include "documents/ergebnislistcreator.h"
#include "documents/presentdisziselector.h"
#include "documents/printdialog.h"
#include "filechoice.h"
#include "listfixture.h"
#include "model/acjudgementdata.h"
#include "printdialogstandin.h"
#include "spreadsheetoracle.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QRegularExpression>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimeEdit>
#include <QtTest>
#include "testmain.h"

namespace tst_ergebnislistcreator {

namespace {

// Opens the creator's inherited list, documents and sheet names to the tests, which look at them
// after readList() or create().
class Ergebnisliste : public ErgebnislistCreator
{
public:
    // The creator gets the addresses of the fixture's database and rules, so the fixture has to
    // outlive it.
    Ergebnisliste(ListFixture& f, int competition) : ErgebnislistCreator(&f.db, &f.rules, competition) {}

    const ACStartResultlist& shownList() const { return list; }
    QTextDocument& bodyDocument() { return body; }
    QTextDocument& headerDocument() { return header; }
    QStringList sheets() const { return sheetNames; }
};

// The office's answers to the list creators' questions, connected directly.
class OfficeAnswers : public QObject
{
    Q_OBJECT
public:
    // The answer given to each question, -1 until a test sets it. The list below keeps the ids
    // asked for, in order and with repeats, so a test can also tell how often it was asked.
    int qualiPoints = -1;
    QList<int> asked;

public slots:
    // The answer goes back through the reference, so the connection has to be direct: the slot
    // must have run before the emit returns to the creator.
    void getQualiPoints(int combinedId, int& points)
    {
        asked << combinedId;
        points = qualiPoints;
    }
    void getFactor(int, double& factor) { factor = 1.0; }
    void addTimes(ACStartResultlist&) {}
};

// The boxes are found by object name, made of "option" and the bit they stand for in
// optionsMask(), such as "option256". An unknown bit gives null.
QCheckBox* optionBox(QWidget* panel, int bit)
{
    return panel->findChild<QCheckBox*>(QStringLiteral("option%1").arg(bit));
}

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Builds an entry without a database, so that the time window can be tested on its own. Results
// are whole numbers in hundredths, 9000 for 90,00.
ACStartResult entryOf(int combinedId, int startNumber, int state, const QDateTime& time, int result)
{
    ACStartResult e;
    e.combinedId = combinedId;
    e.startNumber = startNumber;
    e.state = state;
    e.time = time;
    e.result = result;
    e.sheetName = QStringLiteral("S%1").arg(startNumber);
    return e;
}

QDateTime at(const QTime& time, const QDate& date = officeFixtureDate())
{
    return QDateTime(date, time);
}

// The time window switched on with these ends; an invalid time keeps the
// edit's own.
void setWindow(Timefilter& filter, const QTime& from, const QTime& to)
{
    // The check box puts the window in force; the two ends alone would not filter.
    filter.findChild<QCheckBox*>(QStringLiteral("timeCheck"))->setChecked(true);
    if (from.isValid())
        filter.findChild<QTimeEdit*>(QStringLiteral("fromEdit"))->setTime(from);
    if (to.isValid())
        filter.findChild<QTimeEdit*>(QStringLiteral("toEdit"))->setTime(to);
}

// The text of a PDF file, its layout kept.
QString pdfText(const QString& path)
{
    // The final "-" sends the text to standard output, from where it is read. A program that
    // doesn't start or takes longer than 30 seconds gives an empty string, on which the callers'
    // text checks fail.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

// Returns the first line holding the part, its runs of blanks reduced to one. The padding between
// the columns of a PDF therefore doesn't matter to startsWith and endsWith. Without a match the
// string is empty.
QString lineWith(const QString& text, const QString& part)
{
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(part))
            return line.simplified();
    }
    return QString();
}

// The results list creator over the fixture's competition; its panel made
// on the first panel() call.
struct ResultsCase
{
    bool open(const QString& name)
    {
        if (!f.open(name))
            return false;
        // The creator was built with competition 0, because the fixture's own is known only after
        // opening. Without this call it would go on working with 0.
        creator.setCompetition(f.competition);
        return true;
    }
    QWidget* panel() { return creator.optionsWidget(&parent); }
    PresentDisziSelector* selector() { return panel()->findChild<PresentDisziSelector*>(); }
    // Singles of Hessen, Bayern and Hessen, a pair of Hessen between them.
    void startFederations()
    {
        f.sheet(QStringLiteral("Anna"), 1, 101, f.hessen);
        f.sheet(QStringLiteral("Berta"), 1, 102, f.bayern);
        f.sheet(QStringLiteral("Paar"), 2, 103, f.hessen);
        f.sheet(QStringLiteral("Clara"), 1, 104, f.hessen);
    }

    // The order of these members matters: the creator is initialised from the fixture, so the
    // fixture comes first. Destruction runs backwards, taking the parent widget before the creator
    // and the creator before the fixture.
    ListFixture f;
    Ergebnisliste creator{f, 0};
    QWidget parent;
};

} // namespace

// The cases share no state: each builds its own fixture or its own Timefilter, so they can run
// singly and in another order.
class TestErgebnislistCreator : public QObject
{
    Q_OBJECT
private slots:
    void basics();
    void panelBoxes_data();
    void panelBoxes();
    void inheritedExclusivePair();
    void timefilterWindow_data();
    void timefilterWindow();
    void timefilterTakesDisciplinesWhole();
    void timefilterNotInForce();
    void singleDisciplineSwitchesWindowOff();
    void federationBoxFilled();
    void federationFilter();
    void jury_data();
    void jury();
    void newSheetIncluded();
    void throughPrintDialog();
};

void TestErgebnislistCreator::basics()
{
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("basics.ldb")));
    f.judgeFinal(f.sheet(QStringLiteral("Anna"), 1, 101), 50);
    Ergebnisliste creator(f, f.competition);
    QCOMPARE(creator.title(), QStringLiteral("Ergebnisliste"));
    QCOMPARE(creator.supportedOutputs(), 255);
    QCOMPARE(creator.sheets(), QStringList({"Ergebnisse"}));

    // Without its panel the document is an empty results list.
    creator.create();
    QVERIFY(creator.shownList().entries.isEmpty());
    QVERIFY(!creator.bodyDocument().toPlainText().contains(QStringLiteral("Anna")));
    QVERIFY(creator.headerDocument().toPlainText().contains(QStringLiteral("Ergebnisliste")));

    QWidget parent;
    QWidget* panel = creator.optionsWidget(&parent);
    // A second call must hand out the same panel, since the options live in its boxes and a new
    // one would lose what was chosen.
    QCOMPARE(creator.optionsWidget(&parent), panel);
    creator.create();
    const QString text = creator.bodyDocument().toPlainText();
    QVERIFY(text.contains(QStringLiteral("Platz")));
    QVERIFY(text.contains(QStringLiteral("Anna1 Anna")));
    // Unchanged after two runs of create(): the sheet name must not be added again with each run.
    QCOMPARE(creator.sheets(), QStringList({"Ergebnisse"}));
}

void TestErgebnislistCreator::panelBoxes_data()
{
    // The bit serves twice, as part of the box's object name and as its value in the options mask.
    // The seven rows are also the number of boxes panelBoxes expects in the panel, so a new option
    // needs a row here and a higher count there.
    QTest::addColumn<int>("bit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("Sportler") << 128 << "Sportler" << "Mannschaften mit Namen aller Sportler" << true << 0 << 0;
    QTest::newRow("Jury") << 256 << "Jury" << "Angabe aller beteiligter Jurymitglieder" << true << 0 << 1;
    QTest::newRow("versal") << 4096 << "versal" << "Nachname in Großbuchstaben" << false << 1 << 0;
    QTest::newRow("Quali.") << 16 << "Quali." << "" << false << 1 << 1;
    QTest::newRow("Bestl.") << 8 << "Bestl." << "" << false << 1 << 2;
    QTest::newRow("Nation") << 2048 << "Nation" << "Verein mit Nation" << false << 2 << 0;
    QTest::newRow("Verband") << 16384 << "Verband" << "Verein mit Verband" << false << 2 << 1;
}

void TestErgebnislistCreator::panelBoxes()
{
    QFETCH(int, bit);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(bool, checked);
    QFETCH(int, row);
    QFETCH(int, column);
    ResultsCase c;
    QVERIFY(c.open(QStringLiteral("panel.ldb")));
    QWidget* panel = c.panel();
    QCheckBox* box = optionBox(panel, bit);
    QVERIFY(box);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->toolTip(), toolTip);
    QCOMPARE(box->isChecked(), checked);
    auto* grid = qobject_cast<QGridLayout*>(box->parentWidget()->layout());
    QVERIFY(grid);
    // Starting at -1 lets a position that was never filled in fail the comparison, as the rows and
    // columns expected begin at 0.
    int r = -1, col = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(box), &r, &col, &rowSpan, &columnSpan);
    QCOMPARE(r, row);
    QCOMPARE(col, column);
    // The start list's other options do not exist here.
    QCOMPARE(panel->findChildren<QCheckBox*>(QRegularExpression(QStringLiteral("^option"))).size(), 7);
}

void TestErgebnislistCreator::inheritedExclusivePair()
{
    ResultsCase c;
    QVERIFY(c.open(QStringLiteral("pair.ldb")));
    // Checks Verband first and Nation second. The second click has to take the first one back, so
    // 16384 is missing from the mask below.
    optionBox(c.panel(), 16384)->click();
    optionBox(c.panel(), 2048)->click();
    // Bestl. has no partner here.
    optionBox(c.panel(), 8)->click();
    // 128 and 256 are the boxes checked from the start; the clicks add 2048 and 8, which makes
    // 2440.
    QCOMPARE(c.creator.optionsMask(), 128 | 256 | 2048 | 8);
}

void TestErgebnislistCreator::timefilterWindow_data()
{
    QTest::addColumn<QTime>("from");
    QTest::addColumn<QTime>("to");
    QTest::addColumn<QDateTime>("judged");
    QTest::addColumn<bool>("inside");

    // Both ends belong to the window, and the rows go one second beyond each of them.
    const QTime ten(10, 0);
    const QTime twelve(12, 0);
    QTest::newRow("at from") << ten << twelve << at(ten) << true;
    QTest::newRow("at to") << ten << twelve << at(twelve) << true;
    QTest::newRow("a second before from") << ten << twelve << at(QTime(9, 59, 59)) << false;
    // An end set to 12:00 means 12:00:00 exactly, unlike the edit's own end, which reaches to the
    // last second of its minute.
    QTest::newRow("a second after to") << ten << twelve << at(QTime(12, 0, 1)) << false;
    // Only the time of day is compared, so 11:00 on another date is inside.
    QTest::newRow("another day") << ten << twelve << at(QTime(11, 0), QDate(2019, 12, 31)) << true;
    // The to-edit shows "23:59" and holds the whole minute.
    QTest::newRow("last second of the day") << QTime() << QTime() << at(QTime(23, 59, 59)) << true;
    // An entry without a time is outside even with the widest window.
    QTest::newRow("no time stamp") << QTime() << QTime() << QDateTime() << false;
}

void TestErgebnislistCreator::timefilterWindow()
{
    QFETCH(QTime, from);
    QFETCH(QTime, to);
    QFETCH(QDateTime, judged);
    QFETCH(bool, inside);
    Timefilter filter(nullptr);
    setWindow(filter, from, to);
    ACStartResultlist list;
    list.entries << entryOf(singles, 101, JudgementFinal, judged, 9000);
    QCOMPARE(startNumbers(filter.filter(list)), inside ? QList<int>{101} : QList<int>{});
}

void TestErgebnislistCreator::timefilterTakesDisciplinesWhole()
{
    Timefilter filter(nullptr);
    setWindow(filter, QTime(10, 0), QTime(12, 0));
    ACStartResultlist list;
    // The window runs from 10:00 to 12:00. Start number 101 at 11:00 brings in the singles, and
    // with them 102 from 8:00 and 103 without a time. 105 at 11:30 does the same for the pairs and
    // 104. The discipline of 106, judged at 13:00, stays out.
    list.entries << entryOf(singles, 101, JudgementFinal, at(QTime(11, 0)), 9000)
                 << entryOf(singles, 102, JudgementFinal, at(QTime(8, 0)), 9500)
                 << entryOf(singles, 103, 7, QDateTime(), -99999)
                 << entryOf(pairs, 104, JudgementFinal, at(QTime(8, 0)), 9100)
                 << entryOf(pairs, 105, JudgementFinal, at(QTime(11, 30)), 9200)
                 << entryOf(makeCombinedID(4, 2, 7), 106, JudgementFinal, at(QTime(13, 0)), 9300)
                 // Not final: does not bring its discipline in.
                 << entryOf(makeCombinedID(6, 2, 7), 107, JudgementAborted, at(QTime(11, 0)), -99999);
    list.qualiPoints.insert(singles, 9400);
    list.juryNames << QStringLiteral("Kampfrichter");

    const ACStartResultlist filtered = filter.filter(list);
    // The filter ranks anew within each discipline: 9500 goes before 9000, 9200 before 9100, and
    // 103 without a valid result comes last.
    QCOMPARE(startNumbers(filtered), QList<int>({102, 101, 103, 105, 104}));
    // Places start again at 1 in the second discipline, and 0 marks an entry without a place.
    QCOMPARE(places(filtered), QList<int>({1, 2, 0, 1, 2}));
    // Once a discipline is in the window, the qualification points and the jury pass through
    // unchanged.
    QCOMPARE(filtered.qualiPoints, list.qualiPoints);
    QCOMPARE(filtered.juryNames, list.juryNames);

    // Nothing judged in the window: an empty list without hashes or jury.
    setWindow(filter, QTime(14, 0), QTime(15, 0));
    // The latest final judgement is from 13:00, so the window from 14:00 to 15:00 catches nothing.
    const ACStartResultlist none = filter.filter(list);
    QVERIFY(none.entries.isEmpty());
    QVERIFY(none.qualiPoints.isEmpty());
    QVERIFY(none.juryNames.isEmpty());
}

void TestErgebnislistCreator::timefilterNotInForce()
{
    QWidget panel;
    // Belongs to the panel, which deletes it; it must therefore not live on the stack as in the
    // tests above.
    auto* filter = new Timefilter(&panel);
    ACStartResultlist list;
    // The pair stands before the single on purpose: a filter not in force has to return the list
    // in its old order, without ranking it.
    list.entries << entryOf(pairs, 101, 7, QDateTime(), -99999) << entryOf(singles, 102, 7, QDateTime(), -99999);
    QCOMPARE(startNumbers(filter->filter(list)), QList<int>({101, 102}));

    // Now the missing times count, and both entries drop out.
    setWindow(*filter, QTime(10, 0), QTime(12, 0));
    QVERIFY(filter->filter(list).entries.isEmpty());
    // Switched off as a whole, whatever its box says.
    filter->setEnabled(false);
    QCOMPARE(startNumbers(filter->filter(list)), QList<int>({101, 102}));
}

void TestErgebnislistCreator::singleDisciplineSwitchesWindowOff()
{
    ResultsCase c;
    QVERIFY(c.open(QStringLiteral("window.ldb")));
    // Anna is judged exactly at the start of the window and on a day of its own, Paar three hours
    // after its end. Only Anna passes while the window is in force.
    c.f.judgeFinal(c.f.sheet(QStringLiteral("Anna"), 1, 101), 50, at(QTime(10, 0), QDate(2020, 2, 2)));
    c.f.judgeFinal(c.f.sheet(QStringLiteral("Paar"), 2, 102), 50, at(QTime(15, 0)));
    Ergebnisliste& creator = c.creator;
    QWidget* panel = c.panel();
    auto* selector = c.selector();
    // Without a meta-object of its own: found by its name.
    auto* filter = static_cast<Timefilter*>(panel->findChild<QWidget*>(QStringLiteral("timefilter")));
    // The static_cast checks nothing, so the name has to belong to a real Timefilter; a missing
    // widget gives null and ends the test here.
    QVERIFY(filter);
    setWindow(*filter, QTime(10, 0), QTime(12, 0));

    creator.readList();
    QCOMPARE(startNumbers(creator.shownList()), QList<int>({101}));

    // Choosing one discipline disables the whole filter. Its check box stays as it was, yet Paar
    // from 15:00 appears in the list.
    selector->setCurrentId(pairs);
    QVERIFY(!filter->isEnabled());
    creator.readList();
    QCOMPARE(startNumbers(creator.shownList()), QList<int>({102}));

    // -1 stands for all disciplines. The window comes back into force with the ends set before, so
    // Paar is gone again.
    selector->setCurrentId(-1);
    QVERIFY(filter->isEnabled());
    creator.readList();
    QCOMPARE(startNumbers(creator.shownList()), QList<int>({101}));
}

void TestErgebnislistCreator::federationBoxFilled()
{
    ResultsCase c;
    QVERIFY(c.open(QStringLiteral("federations.ldb")));
    c.startFederations();
    auto* box = c.panel()->findChild<QComboBox*>(QStringLiteral("federationBox"));
    QVERIFY(!box->isEnabled());
    // Hessen was entered three times and first, but appears once and after Bayern: the names are
    // sorted and without duplicates.
    QCOMPARE(items(box), QStringList({"Bayern", "Hessen"}));

    c.selector()->setCurrentId(pairs);
    // The box offers only federations with a sheet in the chosen discipline, and Bayern has no
    // pair.
    QCOMPARE(items(box), QStringList({"Hessen"}));

    // A new competition state: refilled on setCompetition.
    const int sachsen = c.f.club(QStringLiteral("RV Luchs"), QStringLiteral("Sachsen"));
    c.f.sheet(QStringLiteral("Paar2"), 2, 105, sachsen);
    // The chooser still stands on the pairs, and the refilling has to respect that: Sachsen is
    // added, Bayern stays away.
    c.creator.setCompetition(c.f.competition);
    QCOMPARE(items(box), QStringList({"Hessen", "Sachsen"}));
    c.selector()->setCurrentId(-1);
    QCOMPARE(items(box), QStringList({"Bayern", "Hessen", "Sachsen"}));

    // The box can be used only while its check box is on; filling it doesn't depend on that.
    c.panel()->findChild<QCheckBox*>(QStringLiteral("federationCheck"))->setChecked(true);
    QVERIFY(box->isEnabled());
}

void TestErgebnislistCreator::federationFilter()
{
    ResultsCase c;
    QVERIFY(c.open(QStringLiteral("filter.ldb")));
    c.startFederations();
    auto* box = c.panel()->findChild<QComboBox*>(QStringLiteral("federationBox"));
    // On a box that can't be edited, setCurrentText does nothing for an unknown text. The next
    // line therefore makes sure that Bayern was really there to choose.
    box->setCurrentText(QStringLiteral("Bayern"));
    QCOMPARE(box->currentText(), QStringLiteral("Bayern"));

    // Ranked discipline by discipline.
    c.creator.readList();
    // Bayern is chosen but the check box is off, so all four remain. The pair 103 moves behind the
    // single 104, although it was entered earlier.
    QCOMPARE(startNumbers(c.creator.shownList()), QList<int>({101, 102, 104, 103}));

    c.panel()->findChild<QCheckBox*>(QStringLiteral("federationCheck"))->setChecked(true);
    c.creator.readList();
    QCOMPARE(startNumbers(c.creator.shownList()), QList<int>({102}));
}

void TestErgebnislistCreator::jury_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("Jury checked") << true;
    QTest::newRow("Jury unchecked") << false;
}

void TestErgebnislistCreator::jury()
{
    QFETCH(bool, checked);
    ResultsCase c;
    QVERIFY(c.open(QStringLiteral("jury.ldb")));
    c.f.judgeFinal(c.f.sheet(QStringLiteral("Anna"), 1, 101), 50);
    // Set in both rows, because the box starts out checked.
    optionBox(c.panel(), 256)->setChecked(checked);
    c.creator.create();
    const QString text = c.creator.bodyDocument().toPlainText();
    // Anna has to be there in both rows; otherwise an empty document would pass for one without a
    // jury.
    QVERIFY(text.contains(QStringLiteral("Anna")));
    QCOMPARE(text.contains(QStringLiteral("Jury")), checked);
    QCOMPARE(text.contains(QStringLiteral("Obmann2")), checked);
}

void TestErgebnislistCreator::newSheetIncluded()
{
    ResultsCase c;
    QVERIFY(c.open(QStringLiteral("new.ldb")));
    c.f.judgeFinal(c.f.sheet(QStringLiteral("Anna"), 1, 101), 50);
    // The panel exists and the discipline is chosen before Berta is entered. create() has to read
    // the sheets afresh, not use what was there when the choice was made.
    c.selector()->setCurrentId(singles);
    c.f.judgeFinal(c.f.sheet(QStringLiteral("Berta"), 1, 102), 20);
    c.creator.create();
    // Berta's smaller deduction of 20 puts her ahead of Anna with 50, though she was entered
    // later.
    QCOMPARE(startNumbers(c.creator.shownList()), QList<int>({102, 101}));
    QCOMPARE(places(c.creator.shownList()), QList<int>({1, 2}));
}

// Goes the way of a user: choose the results list, set options, print, then export from the same
// dialog. The PDF and the workbook are read back by other programs, so the test doesn't rely on
// the code that wrote them.
void TestErgebnislistCreator::throughPrintDialog()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (the test command installs it)");
    REQUIRE_ORACLE(Oracle::haveOpenpyxl(), "openpyxl");
    PromptRecorder prompts;
    DesktopRecorder desktop;
    PrintDialogStandIn printer;
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("road.ldb")));
    // Declared 100,00; deductions 1,00 for difficulty and the execution.
    f.judgeFinal(f.sheet(QStringLiteral("Anna"), 1, 101), 300);   // 96,00
    // The last argument is a deduction in hundredths: 100,00 less 1,00 less 0,20 leaves 98,80.
    f.judgeFinal(f.sheet(QStringLiteral("Berta"), 1, 102), 20);   // 98,80
    f.judgeFinal(f.sheet(QStringLiteral("Clara"), 1, 103), 100);  // 98,00
    f.sheet(QStringLiteral("Paar"), 2, 104);

    // As the office builds its dialog: the creators in its order, the
    // questions answered by direct connections.
    StarterlistCreator starterlist(&f.db, &f.rules, f.competition);
    ErgebnislistCreator ergebnisliste(&f.db, &f.rules, f.competition);
    OfficeAnswers office;
    // 98,00 in hundredths. Clara reaches it exactly, Berta lies above and Anna with 96,00 below,
    // so both sides and the limit itself are covered.
    office.qualiPoints = 9800;
    connect(&starterlist, &StarterlistCreator::addTimes, &office, &OfficeAnswers::addTimes, Qt::DirectConnection);
    connect(&starterlist, &StarterlistCreator::getQualiPoints, &office, &OfficeAnswers::getQualiPoints,
            Qt::DirectConnection);
    connect(&starterlist, &StarterlistCreator::getFactor, &office, &OfficeAnswers::getFactor, Qt::DirectConnection);
    connect(&ergebnisliste, &ErgebnislistCreator::getQualiPoints, &office, &OfficeAnswers::getQualiPoints,
            Qt::DirectConnection);
    PrintDialog dialog(nullptr, 0);
    // The order of adding gives the radio buttons their numbers, counted from 0: the results list
    // is "creator1".
    dialog.addCreator(&starterlist);
    dialog.addCreator(&ergebnisliste);
    dialog.setCompetition(f.competition);
    dialog.show();
    dialog.findChild<QRadioButton*>(QStringLiteral("creator1"))->click();
    // Fetches the existing panel, so that the clicks below reach the options the dialog prints
    // with.
    QWidget* panel = ergebnisliste.optionsWidget(nullptr);
    QVERIFY(panel->isEnabled());
    // The Quali. box starts out unchecked; switched on, it makes the creator ask for the
    // qualification points.
    optionBox(panel, 16)->click();
    panel->findChild<PresentDisziSelector*>()->setCurrentId(singles);

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("printButton")), Qt::LeftButton);
    QCOMPARE(printer.files.size(), 1);
    // Asked just once, and only for the discipline chosen.
    QCOMPARE(office.asked, QList<int>({singles}));
    const QString text = pdfText(printer.files.first());
    QVERIFY2(text.contains(QStringLiteral("Ergebnisliste")) && text.contains(QStringLiteral("Pokal")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Quali: 98,00")), qPrintable(text));
    const int berta = text.indexOf(QStringLiteral("Berta1 Berta"));
    const int clara = text.indexOf(QStringLiteral("Clara1 Clara"));
    const int anna = text.indexOf(QStringLiteral("Anna1 Anna"));
    // indexOf gives -1 for a missing name. With berta at 0 or more and each position greater than
    // the last, the one condition proves that all three are there and in the order of their
    // places.
    QVERIFY2(berta >= 0 && berta < clara && clara < anna, qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Paar")));
    // Place, result and marks: above the best performance (none) and
    // reaching the qualification points.
    QVERIFY2(lineWith(text, QStringLiteral("Berta1")).startsWith(QStringLiteral("1 ")), qPrintable(text));
    QVERIFY2(lineWith(text, QStringLiteral("Berta1")).endsWith(QStringLiteral("98,80 BQ")), qPrintable(text));
    // Exactly 98,00 still earns the Q: reaching the points is enough.
    QVERIFY2(lineWith(text, QStringLiteral("Clara1")).endsWith(QStringLiteral("98,00 BQ")), qPrintable(text));
    QVERIFY2(lineWith(text, QStringLiteral("Anna1")).endsWith(QStringLiteral("96,00 B")), qPrintable(text));
    // The jury has to follow the last placed entry, not merely appear somewhere.
    QVERIFY2(text.indexOf(QStringLiteral("Jury")) > anna && text.contains(QStringLiteral("Obmann2")), qPrintable(text));
    QVERIFY(dialog.isVisible());

    const QString book = tempFilePath(QStringLiteral("ergebnisse.xlsx"));
    // The answer to the file question has to be laid ready before the click that asks it.
    chooseFile(prompts, book, QStringLiteral("Excel 2007"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("excelButton")), Qt::LeftButton);
    // The finished workbook is handed to the desktop once, under the path chosen.
    QCOMPARE(desktop.urls, QList<QUrl>({QUrl::fromLocalFile(book)}));
    const QJsonArray sheets = Oracle::readXlsx(book).value(QStringLiteral("sheets")).toArray();
    QCOMPARE(sheets.size(), 1);
    QCOMPARE(sheets.first().toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Ergebnisse"));
    // The places of the first column go in as numbers, so that the list
    // sorts by them; beside them the names.
    const QJsonObject cells = sheets.first().toObject().value(QStringLiteral("cells")).toObject();
    // A QMap keeps its keys sorted, so the order in which the cells come out of the JSON doesn't
    // matter below.
    QMap<int, QString> placed;
    for (auto cell = cells.begin(); cell != cells.end(); ++cell) {
        const QJsonObject value = cell.value().toObject();
        // Takes cells such as "A7" but not "AA7" or "B7", and of these only numbers, which leaves
        // out headings and other text in the first column.
        if (QRegularExpression(QStringLiteral("^A\\d+$")).match(cell.key()).hasMatch()
            && value.value(QStringLiteral("type")).toString() == QLatin1String("n")) {
            // The row number is the key without its first letter, so "A7" leads to the name in
            // "B7".
            const QString name = cells.value(QStringLiteral("B") + cell.key().mid(1)).toObject().value("value").toString();
            placed.insert(value.value(QStringLiteral("value")).toInt(), name);
        }
    }
    // A place written as text would be missing here, and a place given twice would overwrite its
    // first entry; either way the three keys would not come out.
    QCOMPARE(placed.keys(), QList<int>({1, 2, 3}));
    QVERIFY2(placed.value(1).contains(QStringLiteral("Berta")), qPrintable(placed.value(1)));
    QVERIFY(prompts.prompts.isEmpty());
}

JORV_TEST_MAIN(TestErgebnislistCreator)

} // namespace tst_ergebnislistcreator
#include "tst_ergebnislistcreator.moc"
