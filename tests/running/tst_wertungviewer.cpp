/*
 * Drives a WertungViewer through its public methods and reads the outcome back from its child
 * widgets, which are found by object name or type. Every test builds its own viewer, announces a
 * starter with NextStarter where one is needed, sends scores with AnzeigeWertung, and then
 * compares texts, colours, visibility and the ranking text. The order of the calls matters,
 * because a score belongs to the starter announced before it and a final score holds the display
 * for a while. Tests about elapsed time step a SteppedTime instead of waiting in real time.
 */
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "frame/resizelabel.h"
#include "running/jorvtextview.h"
#include "running/veltoclock.h"
#include "running/wertungviewer.h"
#include "runningfixture.h"
#include "testsupport.h"

#include <QProgressBar>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_wertungviewer {

namespace {

// Compared exactly by isLit. The red is expected not only of the number and name labels but also
// of the clock label at five minutes.
const QColor redLight(255, 64, 64);
const QColor greenLight(0, 233, 0);

// A shown display of the office's size.
struct Display
{
    // newDisplay derives its expected sizes from these numbers, so a change here changes the
    // results there.
    Display()
    {
        viewer.resize(200, 150);
        viewer.show();
    }
    // The name must be the object name of a ResizeLabel below the viewer. findChild gives nullptr
    // for any other name, and text() dereferences the result.
    ResizeLabel* label(const char* name) const
    {
        return viewer.findChild<ResizeLabel*>(QLatin1String(name));
    }
    QString text(const char* name) const { return label(name)->text(); }
    JorvTextView* ranking() const { return viewer.findChild<JorvTextView*>(QStringLiteral("rankingView")); }
    // Found by type alone, so this relies on the viewer having a single progress bar.
    QProgressBar* progress() const { return viewer.findChild<QProgressBar*>(); }
    WertungViewer viewer{ nullptr };
};

// Both conditions are needed: a palette can hold the colour while the widget does not paint it,
// since the Window colour only fills a child widget with autoFillBackground set.
bool isLit(const QWidget* widget, const QColor& background)
{
    return widget->autoFillBackground() && widget->palette().color(QPalette::Window) == background;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row.
class TestWertungViewer : public QObject
{
    Q_OBJECT
private slots:
    void newDisplay();
    void trafficLightWhileHighlighted();
    void highlightColour_data();
    void highlightColour();
    void nextStarterShownAtOnce();
    void finalScoreHold();
    void scoreForAnotherStarter();
    void ignoredRecords();
    void scoreValue_data();
    void scoreValue();
    void progressAndFinalScore();
    void pauseAndBack();
    void clockColours();
    void clockStartClearsColours();
    void placeAndRecord();
    void dataTextsEscaped();

private:
    // Lives as long as the test object, not just for one test. The check for no prompts is in
    // newDisplay, which runs first.
    PromptRecorder prompts;
};

// Checks the state before any record has arrived: the labels already carry sample texts, the light
// is red and the clock is running. Later tests rely on NextStarter replacing these samples.
void TestWertungViewer::newDisplay()
{
    Display d;
    QVERIFY(isLit(d.label("startNrLabel"), redLight));
    QVERIFY(isLit(d.label("nameLabel"), redLight));
    QCOMPARE(d.label("startNrLabel")->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(d.text("disziLabel"), QStringLiteral("4er Kunstradsport Schulerinnen U9"));
    QCOMPARE(d.text("startNrLabel"), QStringLiteral("100"));
    QCOMPARE(d.text("declaredLabel"), QStringLiteral("233,00"));
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("233,67"));
    QCOMPARE(d.text("placeLabel"), QStringLiteral("1."));
    // ReturnByValue picks the overload that returns a QPixmap object, so a label without a logo
    // gives a null pixmap instead of a null pointer.
    QVERIFY(d.label("logoLabel")->pixmap(Qt::ReturnByValue).isNull());
    // isHidden reads the widget's own hidden flag, so unlike isVisible the answer does not depend
    // on whether the parents are on screen.
    QVERIFY(d.progress()->isHidden());
    QVERIFY(d.label("graphLabel")->isHidden());
    QVERIFY(d.label("infoLabel")->isHidden());
    QVERIFY(!d.label("scoreLabel")->isHidden());
    QVERIFY(!d.label("deltaUpLabel")->isHidden());
    // The clock runs from the start.
    QVERIFY(d.viewer.displayClock()->isRunning());
    QCOMPARE(d.text("clockLabel"), QStringLiteral("0:00"));
    // Sizes follow the display.
    QCOMPARE(d.ranking()->height(), 150 * 22 / 100);
    // The bar starts hidden, as checked above, so it is switched on before its width of 200 / 50 =
    // 4 pixels is read.
    d.viewer.showProgress(true);
    QCOMPARE(d.progress()->width(), 200 / 50);
    QCOMPARE(d.progress()->orientation(), Qt::Vertical);
    QVERIFY(prompts.prompts.isEmpty());
}

// The highlight takes the number label's own fill away but leaves the name label lit. A light
// change during the highlight is only remembered: both labels keep their look until the highlight
// ends and then turn green together.
void TestWertungViewer::trafficLightWhileHighlighted()
{
    Display d;
    d.viewer.setHighlight(true);
    ResizeLabel* number = d.label("startNrLabel");
    ResizeLabel* name = d.label("nameLabel");
    QVERIFY(!number->autoFillBackground());
    QVERIFY(isLit(name, redLight));

    // The argument is true for red and false for green.
    d.viewer.Ampel(false);
    QVERIFY(!number->autoFillBackground());
    QVERIFY(isLit(name, redLight));

    d.viewer.setHighlight(false);
    QVERIFY(isLit(number, greenLight));
    QVERIFY(isLit(name, greenLight));
    // The text colour goes with the light: black on green here, white on red in newDisplay.
    QCOMPARE(number->palette().color(QPalette::WindowText), QColor(Qt::black));
    QVERIFY(!d.viewer.autoFillBackground());

    d.viewer.Ampel(true);
    QVERIFY(isLit(number, redLight));
}

// One row for each way to highlight. On a light background the viewer is filled yellow and keeps
// its text colour; on a dark one the background stays and the text turns yellow.
void TestWertungViewer::highlightColour_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("yellowBackground");
    QTest::newRow("light background") << QColor(239, 239, 239) << QColor(Qt::black) << true;
    QTest::newRow("dark background") << QColor(32, 32, 32) << QColor(Qt::white) << false;
}

void TestWertungViewer::highlightColour()
{
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    QFETCH(bool, yellowBackground);
    // The palette is set on a parent before the viewer is created, so that the viewer starts with
    // these inherited colours. Display cannot be used here because its viewer has no parent.
    QWidget parent;
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, text);
    parent.setPalette(pal);
    // Declared after the parent and therefore destroyed before it, so the parent no longer lists
    // the viewer as a child when it deletes its children.
    WertungViewer viewer(&parent);

    viewer.setHighlight(true);
    const QColor yellow(Qt::yellow);
    QCOMPARE(viewer.autoFillBackground(), yellowBackground);
    QCOMPARE(viewer.palette().color(QPalette::Window), yellowBackground ? yellow : background);
    QCOMPARE(viewer.palette().color(QPalette::WindowText), yellowBackground ? text : yellow);

    // Both colours must return to the inherited ones, whichever of the two the highlight had
    // changed.
    viewer.setHighlight(false);
    QVERIFY(!viewer.autoFillBackground());
    QCOMPARE(viewer.palette().color(QPalette::Window), background);
    QCOMPARE(viewer.palette().color(QPalette::WindowText), text);
}

void TestWertungViewer::nextStarterShownAtOnce()
{
    // Declared before the Display, whose clock already runs once it is built. The stepped time is
    // thus in place for that start and outlives the viewer.
    SteppedTime time;
    Display d;
    d.viewer.Ampel(false);
    // Scores travel as whole hundredths, so 12345 is shown as 123,45. The last argument becomes
    // the maximum of the progress bar.
    const NetStarterLong next = nextStarterRecord(101, "Anna Alt", "RV Adler", 12345, 22);
    d.viewer.NextStarter(&next);
    QCOMPARE(d.text("startNrLabel"), QStringLiteral("101"));
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Anna Alt"));
    QCOMPARE(d.text("infoLabel"), QStringLiteral("RV Adler"));
    QCOMPARE(d.text("disziLabel"), QStringLiteral("1er Kunstradsport Frauen"));
    QCOMPARE(d.text("declaredLabel"), QStringLiteral("123,45"));
    // Until a score arrives, the declared value also stands in the score label.
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("123,45"));
    // The sample place and gap from construction must be gone, as nothing has been ranked yet.
    QCOMPARE(d.text("placeLabel"), QString());
    QCOMPARE(d.text("deltaUpLabel"), QString());
    QCOMPARE(d.progress()->maximum(), 22);
    QCOMPARE(d.progress()->value(), 0);
    // The light stays as it was.
    QVERIFY(isLit(d.label("startNrLabel"), greenLight));
    // No final score came before this starter, so there is no line to carry over into the ranking.
    QCOMPARE(d.ranking()->toPlainText(), QString());
}

// Follows the hold along a time line: final score at 0 s, next starter at 5 s, that starter's
// running score at 10 s. Neither of the later records may show before 15 s; then both take effect,
// and the old final score moves to the ranking view.
void TestWertungViewer::finalScoreHold()
{
    // A waited second lasts 20 ms.
    SteppedTime time(20);
    Display d;
    const NetStarterLong first = nextStarterRecord(101, "Anna Alt", "RV Adler", 15000);
    d.viewer.NextStarter(&first);
    // The fifth argument makes this a final score: 4 brings the highlight and the hold, while
    // running scores leave it at its default.
    const NetStarter final = scoreRecord(101, "Anna Alt", 14250, 10, 4);
    d.viewer.AnzeigeWertung(&final);
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("142,50"));
    // The highlight fills the viewer only over a light background, as the rows of highlightColour
    // show, so this check counts on the default palette being a light one.
    QVERIFY(d.viewer.autoFillBackground());

    time.advanceSecs(5);
    const NetStarterLong second = nextStarterRecord(102, "Berta Bach", "RSV Blitz", 9000);
    d.viewer.NextStarter(&second);
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Anna Alt"));
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("142,50"));

    time.advanceSecs(5);
    const NetStarter running = scoreRecord(102, "Berta Bach", 3100, 3);
    d.viewer.AnzeigeWertung(&running);
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("142,50"));
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Anna Alt"));

    // The hold ends 15 s after the final score (5 s more here, 100 ms).
    QTRY_COMPARE(d.text("nameLabel"), QStringLiteral("Berta Bach"));
    QCOMPARE(d.text("startNrLabel"), QStringLiteral("102"));
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("31,00"));
    QVERIFY(!d.viewer.autoFillBackground());
    // The last final score stays as the ranking line.
    const QString line = d.ranking()->toPlainText();
    QVERIFY2(line.contains(QStringLiteral("101")) && line.contains(QStringLiteral("Anna Alt"))
                 && line.contains(QStringLiteral("142,50")),
             qPrintable(line));
}

// Covers a score whose starter was never announced, arriving during the hold of someone else's
// final score. Name and number switch at once and the loss is logged, while the rest of the record
// waits for the hold to end.
void TestWertungViewer::scoreForAnotherStarter()
{
    SteppedTime time(20);
    Display d;
    DebugLog log;
    const NetStarterLong shown = nextStarterRecord(204, "Carla Christ", "RC Comet", 8000);
    d.viewer.NextStarter(&shown);
    const NetStarter final = scoreRecord(204, "Carla Christ", 7800, 10, 4);
    d.viewer.AnzeigeWertung(&final);
    // Three of the 15 seconds are used up. The remaining 12 last 240 ms at 20 ms each.
    time.advanceSecs(3);

    const NetStarter other = scoreRecord(205, "Dora Dorn", 500, 2);
    d.viewer.AnzeigeWertung(&other);
    QVERIFY(log.has(QStringLiteral("NextStarter LOST for 205")));
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Dora Dorn"));
    QCOMPARE(d.text("startNrLabel"), QStringLiteral("205"));
    // The club line still belongs to the earlier starter at this point, because the score record
    // was built without a club.
    QCOMPARE(d.text("infoLabel"), QStringLiteral("RC Comet"));

    // Its record is shown once the hold of the final score ends.
    QTRY_COMPARE(d.text("infoLabel"), QString());
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("5,00"));
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Dora Dorn"));
}

// Null pointers and records with number 999 must leave the display as it was. The score for 999 is
// dropped, unlike that for the unannounced 205 in scoreForAnotherStarter, which is shown.
void TestWertungViewer::ignoredRecords()
{
    Display d;
    const NetStarterLong shown = nextStarterRecord(101, "Anna Alt", "RV Adler", 12345);
    d.viewer.NextStarter(&shown);
    const NetStarterLong none = nextStarterRecord(999, "Niemand", "", 0);
    const NetStarter noScore = scoreRecord(999, "Niemand", 100, 1);
    d.viewer.NextStarter(nullptr);
    d.viewer.NextStarter(&none);
    d.viewer.AnzeigeWertung(nullptr);
    d.viewer.AnzeigeWertung(&noScore);
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Anna Alt"));
    QCOMPARE(d.text("startNrLabel"), QStringLiteral("101"));
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("123,45"));
}

// The ascending flag decides which of the two numbers is shown: points when false, earned when
// true. Negative values are shown as zero, and the mark separates the decimals even then.
void TestWertungViewer::scoreValue_data()
{
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("earned");
    QTest::addColumn<char>("mark");
    QTest::addColumn<QString>("shown");
    QTest::newRow("points") << false << 11050 << 2000 << ',' << QStringLiteral("110,50");
    QTest::newRow("ascending") << true << 11050 << 2000 << ',' << QStringLiteral("20,00");
    QTest::newRow("negative points") << false << -250 << 0 << ',' << QStringLiteral("0,00");
    // The points are positive here, so 0,00 can only come from the earned value; the points would
    // have given 1,00.
    QTest::newRow("negative earned") << true << 100 << -3 << ',' << QStringLiteral("0,00");
    QTest::newRow("stored separator") << false << -250 << 0 << '.' << QStringLiteral("0.00");
}

void TestWertungViewer::scoreValue()
{
    QFETCH(bool, ascending);
    QFETCH(int, points);
    QFETCH(int, earned);
    QFETCH(char, mark);
    QFETCH(QString, shown);
    JorvDB db;
    QVERIFY(db.open(tempFilePath(QStringLiteral("props.ldb")), false));
    JorvProps::setDB(&db);
    // Every row stores its own mark before the viewer formats a text, so no row depends on the
    // mark left by an earlier one.
    QVERIFY(JorvProps::setDezimalSeparation(mark));

    Display d;
    d.viewer.useErwirtschaftet(ascending);
    const NetStarterLong next = nextStarterRecord(301, "Anna Alt", "RV Adler", 12000);
    d.viewer.NextStarter(&next);
    const NetStarter score = scoreRecord(301, "Anna Alt", points, 1, 0, earned);
    d.viewer.AnzeigeWertung(&score);
    const QString text = d.text("scoreLabel");
    // The database is a local object, so the pointer is taken back before the comparison: a
    // failing QCOMPARE returns at once and would leave JorvProps pointing to a destroyed object.
    // That is also why the text is copied first.
    JorvProps::setDB(nullptr);
    QCOMPARE(text, shown);
}

// Checks the limits of the bar with a sheet of six exercises: 3 is taken, 7 is refused, and 6,
// equal to the maximum, is taken.
void TestWertungViewer::progressAndFinalScore()
{
    SteppedTime time;
    Display d;
    DebugLog log;
    const NetStarterLong next = nextStarterRecord(101, "Anna Alt", "RV Adler", 12000, 6);
    d.viewer.NextStarter(&next);
    const NetStarter third = scoreRecord(101, "Anna Alt", 11900, 3);
    d.viewer.AnzeigeWertung(&third);
    QCOMPARE(d.progress()->value(), 3);
    QVERIFY(log.has(QStringLiteral("progress: 0 -> 3 max.: 6")));
    // More exercises than the sheet has leave the bar alone.
    const NetStarter tooMany = scoreRecord(101, "Anna Alt", 11800, 7);
    d.viewer.AnzeigeWertung(&tooMany);
    QCOMPARE(d.progress()->value(), 3);
    // Only the progress is refused; the score of the same record is still shown.
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("118,00"));
    QVERIFY(!d.viewer.autoFillBackground());

    const NetStarter final = scoreRecord(101, "Anna Alt", 11700, 6, 4);
    d.viewer.AnzeigeWertung(&final);
    QCOMPARE(d.progress()->value(), 6);
    QVERIFY(d.viewer.autoFillBackground());
    // The number label gives up its own fill during the highlight, as in
    // trafficLightWhileHighlighted.
    QVERIFY(!d.label("startNrLabel")->autoFillBackground());
}

void TestWertungViewer::pauseAndBack()
{
    Display d;
    const NetStarterLong next = nextStarterRecord(201, "Anna Alt", "RV Adler", 12000);
    d.viewer.NextStarter(&next);

    // A number above zero starts the pause and names the area in the name label; zero ends it.
    d.viewer.showPause(2);
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Fläche 2"));
    QCOMPARE(d.text("infoLabel"), QStringLiteral("Pause"));
    QVERIFY(!d.label("infoLabel")->isHidden());
    for (const char* hidden : { "scoreLabel", "placeLabel", "deltaUpLabel", "deltaDownLabel", "graphLabel" })
        QVERIFY2(d.label(hidden)->isHidden(), hidden);
    QVERIFY(d.ranking()->isHidden());

    d.viewer.showPause(0);
    // The viewer brings back name and club itself, without a new record.
    QCOMPARE(d.text("nameLabel"), QStringLiteral("Anna Alt"));
    QCOMPARE(d.text("infoLabel"), QStringLiteral("RV Adler"));
    QVERIFY(d.label("infoLabel")->isHidden());
    // graphLabel is missing from this list because it was hidden before the pause as well.
    for (const char* shown : { "scoreLabel", "placeLabel", "deltaUpLabel", "deltaDownLabel" })
        QVERIFY2(!d.label(shown)->isHidden(), shown);
    QVERIFY(!d.ranking()->isHidden());

    // Without scores allowed the pause ends with the club shown.
    d.viewer.allowWertung(false);
    d.viewer.showPause(1);
    d.viewer.showPause(0);
    QVERIFY(!d.label("infoLabel")->isHidden());
    QVERIFY(d.label("scoreLabel")->isHidden());
    QVERIFY(d.ranking()->isHidden());
}

// Steps the clock to 4:00, 4:45, 5:00, 5:00.5 and 5:01. The label is plain at the first, yellow at
// the second and red at the third. showTime is called after each step so that text and colour
// follow the new time at once.
void TestWertungViewer::clockColours()
{
    SteppedTime time;
    Display d;
    VeltoClock* clock = d.viewer.displayClock();
    ResizeLabel* clockLabel = d.label("clockLabel");
    // Restarts the clock so that the steps below add up from zero.
    clock->start(0);
    QVERIFY(!clockLabel->autoFillBackground());

    time.advanceSecs(240);
    clock->showTime();
    QVERIFY(!clockLabel->autoFillBackground());

    time.advanceSecs(45);
    clock->showTime();
    QVERIFY(isLit(clockLabel, QColor(Qt::yellow)));
    QCOMPARE(clockLabel->palette().color(QPalette::WindowText), QColor(Qt::black));

    time.advanceSecs(15);
    clock->showTime();
    QVERIFY(isLit(clockLabel, redLight));
    // Half a second past the limit still reads 5:00, as only whole seconds are shown.
    time.advanceMSecs(500);
    clock->showTime();
    QCOMPARE(clockLabel->text(), QStringLiteral("5:00"));

    // The clock stops after the maximum and the light turns red.
    d.viewer.Ampel(false);
    time.advanceMSecs(500);
    clock->showTime();
    QVERIFY(!clock->isRunning());
    QVERIFY(isLit(d.label("startNrLabel"), redLight));
}

void TestWertungViewer::clockStartClearsColours()
{
    SteppedTime time;
    Display d;
    const NetStarterLong next = nextStarterRecord(101, "Anna Alt", "RV Adler", 12000, 8);
    d.viewer.NextStarter(&next);
    // Makes sure that the labels are lit beforehand; otherwise the checks after the start would
    // prove nothing.
    QVERIFY(d.label("startNrLabel")->autoFillBackground());
    d.viewer.Achtung();
    QVERIFY(d.label("clockLabel")->autoFillBackground());

    d.viewer.displayClock()->start(0);
    QVERIFY(!d.label("clockLabel")->autoFillBackground());
    QVERIFY(!d.label("startNrLabel")->autoFillBackground());
    QVERIFY(!d.label("nameLabel")->autoFillBackground());
    // Starting the clock clears colours only. The declared score and the progress range of the
    // starter stay.
    QCOMPARE(d.text("scoreLabel"), QStringLiteral("120,00"));
    QCOMPARE(d.progress()->value(), 0);
    QCOMPARE(d.progress()->maximum(), 8);
}

// Place and record both go to the ranking view, each replacing what stood there. A record is
// accepted only for the number on display.
void TestWertungViewer::placeAndRecord()
{
    Display d;
    DebugLog log;
    const NetStarterLong next = nextStarterRecord(101, "Anna Alt", "RV Adler", 12000);
    d.viewer.NextStarter(&next);

    d.viewer.Platz(3);
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("3. Platz"));
    // Bold type is lost in the plain text, so it is looked up in the exported HTML.
    QVERIFY(d.ranking()->toHtml().contains(QStringLiteral("font-weight:600")));
    QCOMPARE(d.text("placeLabel"), QString());

    d.viewer.displayRecord(102, QStringLiteral("Weltrekord"));
    QVERIFY(log.has(QStringLiteral("startnumber differ: 101 != 102")));
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("3. Platz"));

    d.viewer.displayRecord(101, QStringLiteral("Weltrekord"));
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("Weltrekord"));
}

// Names and clubs may contain characters that look like markup. The labels avoid the problem by
// plain text format; the ranking view takes rich text, so tags must arrive there escaped. Were
// they not, toPlainText would give the name without its tags.
void TestWertungViewer::dataTextsEscaped()
{
    SteppedTime time(20);
    Display d;
    const NetStarterLong next = nextStarterRecord(101, "<b>Anna</b> & Co", "<i>RV</i>", 12000);
    d.viewer.NextStarter(&next);
    QCOMPARE(d.label("nameLabel")->textFormat(), Qt::PlainText);
    QCOMPARE(d.label("infoLabel")->textFormat(), Qt::PlainText);
    const NetStarter final = scoreRecord(101, "<b>Anna</b> & Co", 11000, 10, 4);
    d.viewer.AnzeigeWertung(&final);
    time.advanceSecs(1);
    const NetStarterLong second = nextStarterRecord(102, "Berta Bach", "RSV Blitz", 9000);
    // A second starter is needed because the final score moves to the ranking only when the next
    // one takes over the display.
    d.viewer.NextStarter(&second);
    QTRY_COMPARE(d.text("nameLabel"), QStringLiteral("Berta Bach"));
    QVERIFY2(d.ranking()->toPlainText().contains(QStringLiteral("<b>Anna</b> & Co")),
             qPrintable(d.ranking()->toPlainText()));

    // Uses 102, the starter now on display; a record for 101 would be refused.
    d.viewer.displayRecord(102, QStringLiteral("<i>Rekord</i>"));
    QCOMPARE(d.ranking()->toPlainText(), QStringLiteral("<i>Rekord</i>"));
}

JORV_TEST_MAIN(TestWertungViewer)

} // namespace tst_wertungviewer
#include "tst_wertungviewer.moc"
