// The results intake over a small competition of two areas, with the office's
// network engine on the private loopback network: the columns per area, the
// live slots and their area indexes, the running results lists (empty text,
// refresh per stored sheet or changed entry, kept scroll position) and the
// two buttons of each area reaching only that area's Chief. Received sheets
// rebuild their area's list once they stop coming.
#include "enginefixture.h"
#include "eventwatch.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "running/duvuvergebnisseeinlesen.h"
#include "running/duvuvsettings.h"
#include "running/jorvtextview.h"
#include "running/veltoclock.h"
#include "running/wertungviewer.h"
#include "resultslists.h"
#include "screenink.h"
#include "sqltrace.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvergebnisseeinlesen {

namespace {

const QString noData = QStringLiteral("Zur Zeit stehen noch keine Daten zur Verfügung");

// How often a results list was built: each build reads its entries once.
int listBuilds(const SqlTrace& trace)
{
    int builds = 0;
    for (const QString& statement : trace.statements)
        builds += statement.startsWith(QLatin1String("SELECT starter.ID, starter.WbName,")) ? 1 : 0;
    return builds;
}

VeltoAddress chief(int area)
{
    return VeltoAddress(AppChief, area, 0);
}

QString listText(const DuvuvErgebnisseEinlesen& intake, int flaeche)
{
    const JorvTextView* view = intake.ergebnisView(flaeche);
    return view ? view->toPlainText() : QString();
}

QString labelText(WertungViewer* viewer, const char* name)
{
    auto* label = viewer->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestDuvuvErgebnisseEinlesen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void columnsPerArea();
    void liveSlotsFollowTheirArea();
    void currentStatusAtOpening();
    void emptyAreaText();
    void refreshOnlyTheSheetsArea_data();
    void refreshOnlyTheSheetsArea();
    void changedEntryRefreshesItsArea();
    void burstRebuildsOnce();
    void scrollPositionKept();
    void buttonsReachTheirChief_data();
    void buttonsReachTheirChief();
    void withoutEngine();
    void listsOfAHeldFile_data();
    void listsOfAHeldFile();
    void explanationReadableWhileHeld_data();
    void explanationReadableWhileHeld();
    void listsReadableAtOpening_data();
    void listsReadableAtOpening();
    void listsFillTheirCells_data();
    void listsFillTheirCells();

private:
    std::unique_ptr<DuvuvErgebnisseEinlesen> open(bool withEngine = true);
    // Area 1 holds four singles, area 2 three singles and, of more than
    // one club, one start of riders of as many clubs (a pair of two, else a
    // team of four), named as a team's sheet is; every start judged final.
    // The singles belong to the fixture's club, or each to one of the long
    // club names; the riders of the pair or team to the first of teamClubs
    // (the long club names unless given) on.
    void judgedStarts(int clubs, bool singlesOfLongClubs, QStringList teamClubs = {});

    std::unique_ptr<EngineFixture> fx;
    const QStringList codes = {QStringLiteral("1001a")};
    const QStringList clubNames = {QStringLiteral("Radfahrerverein Wanderlust Halle 1897"),
                                   QStringLiteral("Kunstrad- und Einradsportgemeinschaft Bischofswerda"),
                                   QStringLiteral("RSV Blau-Weiß Oberfrankenhausen"),
                                   QStringLiteral("Radsportclub Einigkeit Untertürkheim")};
    const QStringList riders = {QStringLiteral("Anna Berg"), QStringLiteral("Berta Kunz"),
                                QStringLiteral("Clara Dorn"), QStringLiteral("Dora Eck")};
};

void TestDuvuvErgebnisseEinlesen::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
}

void TestDuvuvErgebnisseEinlesen::cleanup()
{
    fx.reset();
}

std::unique_ptr<DuvuvErgebnisseEinlesen> TestDuvuvErgebnisseEinlesen::open(bool withEngine)
{
    auto intake = std::make_unique<DuvuvErgebnisseEinlesen>(nullptr, &fx->office.db, &fx->rules,
                                                             withEngine ? fx->engine.get() : nullptr);
    intake->setAttribute(Qt::WA_DeleteOnClose, false);
    return intake;
}

void TestDuvuvErgebnisseEinlesen::judgedStarts(int clubs, bool singlesOfLongClubs, QStringList teamClubs)
{
    if (teamClubs.isEmpty())
        teamClubs = clubNames;
    OfficeFixture& office = fx->office;
    QList<int> sheets;
    for (int i = 0; i < 7; ++i) {
        const int startNr = i < riders.size() ? 101 + i : 201 + i - riders.size();
        const QString name = i < riders.size() ? riders.at(i) : QStringLiteral("Emma Fuchs %1").arg(i - riders.size() + 1);
        if (!singlesOfLongClubs) {
            sheets << fx->sheet(startNr, name, 1, codes);
            continue;
        }
        const int club = office.club(clubNames.at((i + 1) % clubNames.size()), QStringLiteral("SBV"));
        const QStringList parts = name.split(QLatin1Char(' '));
        const int single = office.entry(name, club, 1, {office.athlete(parts.at(0), parts.at(1), club)}, 0, 7, 0, codes);
        QVERIFY(single > 0 && office.db.setStartNr(StarterIdPair{single, startNr}));
        sheets << single;
    }
    if (clubs > 1) {
        // A pair, or a team of four riders of the clubs.
        const int count = clubs == 2 ? 2 : 4;
        QList<int> athletes;
        QStringList names;
        for (int i = 0; i < count; ++i) {
            const int club = office.club(teamClubs.at(qMin(i, clubs - 1)), QStringLiteral("SBV"));
            const QStringList name = riders.at(i).split(QLatin1Char(' '));
            athletes << office.athlete(name.first(), name.last(), club);
            names << riders.at(i);
        }
        const int team = office.entry(names.join(QStringLiteral(" / ")), fx->club, count, athletes, 0);
        QVERIFY(team > 0 && office.db.setStartNr(StarterIdPair{team, 204}));
        sheets << team;
    }
    for (int i = 0; i < sheets.size(); ++i) {
        QVERIFY(sheets.at(i) > 0);
        QVERIFY(office.judge(sheets.at(i), 1, JudgementFinal, 0, 100 + i) > 0);
    }
}

void TestDuvuvErgebnisseEinlesen::columnsPerArea()
{
    auto intake = open();
    QCOMPARE(intake->windowTitle(), QStringLiteral("Ergebnisse einlesen"));
    QVERIFY(!intake->modified());
    for (int flaeche = 0; flaeche < 2; ++flaeche) {
        QVERIFY(intake->viewer(flaeche));
        QCOMPARE(intake->viewer(flaeche)->size(), QSize(200, 150));
        QCOMPARE(intake->ergebnisView(flaeche)->fitModeValue(), 1);
        QVERIFY(!intake->ergebnisView(flaeche)->isPaging());
    }
    QVERIFY(!intake->viewer(2));
    QVERIFY(!intake->ergebnisView(2));
    QCOMPARE(intake->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^alleWertungen"))).size(), 2);
    QCOMPARE(intake->findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^pause"))).size(), 2);
    QCOMPARE(intake->findChildren<QCheckBox*>().size(), 1);
}

void TestDuvuvErgebnisseEinlesen::liveSlotsFollowTheirArea()
{
    auto intake = open();
    DuvuvNetEngine& engine = *fx->engine;

    engine.PauseReceived(true, chief(2));
    QCOMPARE(labelText(intake->viewer(1), "infoLabel"), QStringLiteral("Pause"));
    QCOMPARE(labelText(intake->viewer(1), "nameLabel"), QStringLiteral("Fläche 2"));
    QVERIFY(labelText(intake->viewer(0), "infoLabel") != QStringLiteral("Pause"));
    engine.PauseReceived(false, chief(2));
    QVERIFY(labelText(intake->viewer(1), "infoLabel") != QStringLiteral("Pause"));

    engine.start(30, chief(1));
    QVERIFY(intake->viewer(0)->displayClock()->isRunning());
    QVERIFY(!intake->viewer(1)->displayClock()->isRunning());
    engine.stop(chief(1));
    QVERIFY(!intake->viewer(0)->displayClock()->isRunning());

    // Area index 2 and area number 3 have no column: nothing happens.
    engine.PauseReceived(true, chief(3));
    engine.start(30, chief(3));
    intake->Ampel(false, 2);
    intake->Platz(1, 2);
    intake->NextStarter(nullptr, 2);
    intake->AnzeigeWertung(nullptr, 2);
    intake->startClock(5, 2);
    intake->stopClock(2);
    intake->resetClock(2);
    intake->Pause(true, 2);
    intake->updateErgebnis(3);
    intake->updateErgebnis(0);
    for (int flaeche = 0; flaeche < 2; ++flaeche) {
        QVERIFY(labelText(intake->viewer(flaeche), "infoLabel") != QStringLiteral("Pause"));
        QVERIFY(!intake->viewer(flaeche)->displayClock()->isRunning());
    }
}

void TestDuvuvErgebnisseEinlesen::currentStatusAtOpening()
{
    fx->engine->PauseReceived(true, chief(2));
    fx->engine->start(40, chief(1));

    auto intake = open();
    QCOMPARE(labelText(intake->viewer(1), "infoLabel"), QStringLiteral("Pause"));
    QVERIFY(intake->viewer(0)->displayClock()->isRunning());
    QVERIFY(intake->viewer(0)->displayClock()->elapsedSeconds() >= 40);
    QVERIFY(labelText(intake->viewer(0), "infoLabel") != QStringLiteral("Pause"));
}

void TestDuvuvErgebnisseEinlesen::emptyAreaText()
{
    QVERIFY(fx->sheet(101, QStringLiteral("Anna Berg"), 1, codes) > 0);
    auto intake = open();
    QVERIFY(intake->ergebnisView(0)->toPlainText().contains(QStringLiteral("Berg")));
    QCOMPARE(intake->ergebnisView(1)->toPlainText(), noData);
}

void TestDuvuvErgebnisseEinlesen::refreshOnlyTheSheetsArea_data()
{
    QTest::addColumn<int>("startNr");
    QTest::addColumn<int>("refreshedView");   // -1: none

    QTest::newRow("area 1") << 101 << 0;
    QTest::newRow("area 2") << 201 << 1;
    QTest::newRow("no starter") << 999 << -1;
    QTest::newRow("area 3 without column") << 301 << -1;
}

// A stored sheet announced by the engine rebuilds only the list of its area.
void TestDuvuvErgebnisseEinlesen::refreshOnlyTheSheetsArea()
{
    QFETCH(int, startNr);
    QFETCH(int, refreshedView);
    const int id = fx->sheet(startNr, QStringLiteral("Anna Berg"), 1, codes);
    QVERIFY(id > 0);
    auto intake = open();
    QSignalSpy first(intake->ergebnisView(0), &QTextEdit::textChanged);
    QSignalSpy second(intake->ergebnisView(1), &QTextEdit::textChanged);

    emit fx->engine->wertungPresent(id);
    QVERIFY(first.isEmpty() && second.isEmpty());
    if (refreshedView >= 0)
        QTRY_VERIFY(!(refreshedView == 0 ? first : second).isEmpty());
    QVERIFY(runPastTimers(DuvuvErgebnisseEinlesen::rebuildDelay));
    QCOMPARE(first.isEmpty(), refreshedView != 0);
    QCOMPARE(second.isEmpty(), refreshedView != 1);
}

void TestDuvuvErgebnisseEinlesen::changedEntryRefreshesItsArea()
{
    QVERIFY(fx->sheet(101, QStringLiteral("Anna Berg"), 1, codes) > 0);
    const int id = fx->sheet(202, QStringLiteral("Berta Kurz"), 1, codes);
    QVERIFY(id > 0);
    auto intake = open();
    QSignalSpy first(intake->ergebnisView(0), &QTextEdit::textChanged);

    ACCompetitorData entry;
    QVERIFY(fx->office.db.getACCompetitorById(entry, id));
    entry.setName(QStringLiteral("Team Lang"));
    QVERIFY(fx->office.db.updateStarter(entry));
    QTRY_VERIFY(intake->ergebnisView(1)->toPlainText().contains(QStringLiteral("Team Lang")));
    QVERIFY(runPastTimers(DuvuvErgebnisseEinlesen::rebuildDelay));
    QVERIFY(first.isEmpty());
}

// A Chief sending all its sheets again: one rebuild of the area after the
// last of them, none of the other area.
void TestDuvuvErgebnisseEinlesen::burstRebuildsOnce()
{
    QList<int> ids;
    for (int k = 1; k <= 20; ++k)
        ids << fx->sheet(100 + k, QStringLiteral("Anna Berg%1").arg(k), 1, codes);
    QVERIFY(fx->sheet(201, QStringLiteral("Berta Kurz"), 1, codes) > 0);
    auto intake = open();
    SqlTrace trace(&fx->office.db);

    // What each sheet posts is delivered before the next one comes; the
    // timers are left to the event loop, so that no pause of the machine
    // between two sheets counts as the end of the burst.
    for (int i = 0; i < 100; ++i) {
        emit fx->engine->wertungPresent(ids.at(i % ids.size()));
        QCoreApplication::sendPostedEvents();
    }
    QCOMPARE(listBuilds(trace), 0);
    QTRY_COMPARE(listBuilds(trace), 1);
    QVERIFY(runPastTimers(DuvuvErgebnisseEinlesen::rebuildDelay));
    QCOMPARE(listBuilds(trace), 1);
    QVERIFY(intake->ergebnisView(0)->toPlainText().contains(QStringLiteral("Berg20")));
}

void TestDuvuvErgebnisseEinlesen::scrollPositionKept()
{
    for (int k = 1; k <= 60; ++k)
        QVERIFY(fx->sheet(100 + k, QStringLiteral("Anna Berg%1").arg(k), 1, codes) > 0);
    auto intake = open();
    intake->resize(700, 500);
    intake->show();
    QVERIFY(QTest::qWaitForWindowExposed(intake.get()));
    QScrollBar* bar = intake->ergebnisView(0)->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 20);

    intake->updateErgebnis(1);
    QCOMPARE(bar->value(), 0);
    const int scrolled = bar->maximum() / 2;
    bar->setValue(scrolled);
    intake->updateErgebnis(1);
    QCOMPARE(bar->value(), scrolled);
}

void TestDuvuvErgebnisseEinlesen::buttonsReachTheirChief_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("area");

    QTest::newRow("alle Wertungen 1") << QStringLiteral("alleWertungen1") << 1;
    QTest::newRow("alle Wertungen 2") << QStringLiteral("alleWertungen2") << 2;
    QTest::newRow("Pause 1") << QStringLiteral("pause1") << 1;
    QTest::newRow("Pause 2") << QStringLiteral("pause2") << 2;
}

// Pressing down is enough; the request goes to the button's own area only.
void TestDuvuvErgebnisseEinlesen::buttonsReachTheirChief()
{
    QFETCH(QString, button);
    QFETCH(int, area);
    FakeChief chief1(1, "CHIEF-1");
    FakeChief chief2(2, "CHIEF-2");
    QVERIFY(fx->meet(chief1));
    QVERIFY(fx->meet(chief2));
    auto intake = open();
    auto* pushButton = intake->findChild<QPushButton*>(button);
    QVERIFY(pushButton);
    const bool pause = button.startsWith(QStringLiteral("pause"));

    QTest::mousePress(pushButton, Qt::LeftButton);
    FakeChief& asked = area == 1 ? chief1 : chief2;
    FakeChief& other = area == 1 ? chief2 : chief1;
    if (pause)
        QTRY_COMPARE(asked.pauseRequests(), QList<bool>{true});
    else
        QTRY_COMPARE(asked.requestedSheets(), QList<int>{0});
    // What the press sent has reached both Chiefs.
    QVERIFY(fx->sentUpToNow(other));
    QVERIFY(fx->sentUpToNow(asked));
    QVERIFY(other.pauseRequests().isEmpty());
    QVERIFY(other.requestedSheets().isEmpty());
    QCOMPARE(asked.pauseRequests().size() + asked.requestedSheets().size(), 1);
    QTest::mouseRelease(pushButton, Qt::LeftButton);
}

void TestDuvuvErgebnisseEinlesen::withoutEngine()
{
    const int id = fx->sheet(201, QStringLiteral("Anna Berg"), 1, codes);
    auto intake = open(false);
    QVERIFY(intake->ergebnisView(1)->toPlainText().contains(QStringLiteral("Berg")));
    QSignalSpy second(intake->ergebnisView(1), &QTextEdit::textChanged);
    fx->engine->PauseReceived(true, chief(2));
    emit fx->engine->wertungPresent(id);
    QVERIFY(runPastTimers(DuvuvErgebnisseEinlesen::rebuildDelay));
    QVERIFY(second.isEmpty());
    QVERIFY(labelText(intake->viewer(1), "infoLabel") != QStringLiteral("Pause"));
    intake->wertungReceived(id);
    QTRY_VERIFY(!second.isEmpty());
}

void TestDuvuvErgebnisseEinlesen::listsOfAHeldFile_data()
{
    QTest::addColumn<QString>("hold");   // "", "exclusive", "read": another program's
    QTest::addColumn<bool>("atOpening"); // held as the window opens, else once it is open

    QTest::newRow("file free") << QString() << true;
    QTest::newRow("another program holds the file") << QStringLiteral("exclusive") << true;
    QTest::newRow("another program holds the file once it is open") << QStringLiteral("exclusive") << false;
    QTest::newRow("another program reads the file") << QStringLiteral("read") << true;
}

// The window shows no empty competition, nor areas the file did not count:
// opened while another program holds the file, it says that its results
// cannot be read, and why, in place of the areas; each area's list does the
// same when the file is held once the window is open. Once the file is free
// each area shows its starts. A reader is no hindrance. Nothing read is
// taken for a default.
void TestDuvuvErgebnisseEinlesen::listsOfAHeldFile()
{
    QFETCH(QString, hold);
    QFETCH(bool, atOpening);
    const int anna = fx->sheet(101, QStringLiteral("Anna Berg"), 1, codes);
    QVERIFY(anna > 0);
    QVERIFY(fx->office.judge(anna, 1, JudgementFinal, 0, 150) > 0);
    QVERIFY(fx->sheet(201, QStringLiteral("Clara Dorn"), 1, codes) > 0);
    const QString unread = QStringLiteral("Die Ergebnisse können gerade nicht gelesen werden.\n") + JorvDB::heldText()
                           + QStringLiteral("\nSie werden wieder gelesen, sobald die Datei frei ist.");
    DebugLog log;
    PromptRecorder prompts;
    std::unique_ptr<DuvuvErgebnisseEinlesen> intake;
    if (!atOpening)
        intake = open(false);
    const auto other = otherProgram(fx->office.db.fileName, hold);
    QVERIFY(!other || other->took());
    if (atOpening)
        intake = open(false);
    if (hold == QLatin1String("exclusive")) {
        if (atOpening) {
            QVERIFY(!intake->ergebnisView(0) && !intake->viewer(0));
            QVERIFY(!intake->findChild<QCheckBox*>());
            auto* told = intake->findChild<QLabel*>(QStringLiteral("areasUnread"));
            QVERIFY(told);
            QTextDocument shown;
            shown.setHtml(told->text());
            QCOMPARE(shown.toPlainText(), unread);
        } else {
            intake->updateErgebnis(1);
            intake->updateErgebnis(2);
            for (int area = 0; area < 2; ++area)
                QCOMPARE(intake->ergebnisView(area)->toPlainText(), unread);
        }
        other->release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(listText(*intake, 0).contains(QStringLiteral("Berg")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(listText(*intake, 1).contains(QStringLiteral("Dorn")), 20000);
    QVERIFY(!intake->ergebnisView(2));
    QVERIFY(!intake->findChild<QLabel*>(QStringLiteral("areasUnread")));
    QCOMPARE(prompts.prompts.size(), 0);
    for (const QString& line : log.lines(QtWarningMsg))
        QVERIFY2(!line.contains(QLatin1String("not read outside a read of the file")), qPrintable(line));
}

void TestDuvuvErgebnisseEinlesen::explanationReadableWhileHeld_data()
{
    QTest::addColumn<bool>("listFirst");   // the list was shown before the file was held
    QTest::newRow("held at the opening") << false;
    QTest::newRow("held at a rebuild of a shown list") << true;
}

// While another program holds the file, the explanation is drawn in the
// window's own type, wrapped in the view (or, at the opening, in the
// window in place of the areas): readable on the screen, in a view its
// first line no lower than the area's heading beside it. Once the file is
// free the list is fitted to the view again.
void TestDuvuvErgebnisseEinlesen::explanationReadableWhileHeld()
{
    QFETCH(bool, listFirst);
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("Starterin %1 mit einem langen Namen").arg(i + 1);
        const int sheet = fx->sheet(101 + i, name, 1, codes);
        QVERIFY(sheet > 0);
        QVERIFY(fx->office.judge(sheet, 1, JudgementFinal, 0, 150) > 0);
    }
    std::unique_ptr<DuvuvErgebnisseEinlesen> intake;
    int listSize = 0;
    if (listFirst) {
        intake = open(false);
        intake->show();
        QVERIFY(QTest::qWaitForWindowExposed(intake.get()));
        listSize = intake->ergebnisView(0)->document()->defaultFont().pointSize();
    }
    QImage shown;
    // The area's heading beside the explanation; none at the opening.
    QImage heading;
    bool scrollBarHidden = false;
    {
        LockHolder other(fx->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        if (listFirst) {
            intake->updateErgebnis(1);
            JorvTextView* view = intake->ergebnisView(0);
            QVERIFY(view->toPlainText().startsWith(QStringLiteral("Die Ergebnisse können gerade nicht gelesen werden.")));
            shown = paintedPart(*intake, *view->viewport());
            scrollBarHidden = view->document()->size().height() > view->viewport()->height()
                              && !view->verticalScrollBar()->isVisible();
            QLabel* label = nullptr;
            for (QLabel* candidate : intake->findChildren<QLabel*>()) {
                if (candidate->text().contains(QStringLiteral("Fläche 1")))
                    label = candidate;
            }
            QVERIFY(label);
            heading = paintedPart(*intake, *label);
        } else {
            intake = open(false);
            intake->show();
            QVERIFY(QTest::qWaitForWindowExposed(intake.get()));
            auto* told = intake->findChild<QLabel*>(QStringLiteral("areasUnread"));
            QVERIFY(told);
            QVERIFY(told->text().contains(QStringLiteral("Die Ergebnisse können gerade nicht gelesen werden.")));
            shown = paintedPart(*intake, *told);
            // Wrapped in the window: every line of it shown.
            QVERIFY(told->wordWrap() && told->geometry().right() < intake->width());
            QVERIFY(told->height() >= told->heightForWidth(told->width()));
        }
    }
    const QList<int> lines = inkRuns(shown);
    const QList<int> headingInk = heading.isNull() ? QList<int>() : inkRuns(heading);
    QVERIFY(!lines.isEmpty());
    QStringList heights;
    for (int height : lines)
        heights << QString::number(height);
    const QByteArray told = (QStringLiteral("ink runs ") + heights.join(QLatin1Char(' '))
                             + QStringLiteral(", heading ") + QString::number(headingInk.value(0)))
                                .toUtf8();
    // Eight pixels: the smallest letters with ascenders and descenders a
    // reader takes in on a screen at a glance.
    QVERIFY2(lines.first() >= 8, told.constData());
    if (!heading.isNull()) {
        QCOMPARE(headingInk.size(), 1);
        QVERIFY2(lines.first() >= headingInk.first(), told.constData());
        // Wrapped in the view: nothing cut at its side; what lies below is
        // reached by the scroll bar.
        QVERIFY2(inkRight(shown) < shown.width() - 2, told.constData());
        QVERIFY(!scrollBarHidden);
    }

    // Free again: the list, fitted to the view as before.
    QTRY_VERIFY(listText(*intake, 0).contains(QStringLiteral("Starterin 6")));
    QCOMPARE(intake->ergebnisView(0)->fitModeValue(), 1);
    if (listFirst)
        QCOMPARE(intake->ergebnisView(0)->document()->defaultFont().pointSize(), listSize);
}

void TestDuvuvErgebnisseEinlesen::listsReadableAtOpening_data()
{
    QTest::addColumn<int>("clubs");   // of the start beside the singles of area 2
    QTest::newRow("singles") << 1;
    QTest::newRow("a pair of two clubs") << 2;
    QTest::newRow("a team of three clubs") << 3;
    QTest::newRow("a team of four clubs") << 4;
}

// Area 1 holds singles, area 2 singles and one start of riders of as many
// clubs, named as a team's sheet is. At the size the window opens, read
// from what it paints, every line shown whole of each area's list stands at
// least as high as capitals of the window's own labels, and never below 7
// px; what the view does not show (a long cell wrapped below, a line that
// may not break beside) its scroll bars reach.
void TestDuvuvErgebnisseEinlesen::listsReadableAtOpening()
{
    QFETCH(int, clubs);
    judgedStarts(clubs, false);
    if (QTest::currentTestFailed())
        return;

    auto intake = open(false);
    intake->show();
    QVERIFY(QTest::qWaitForWindowExposed(intake.get()));
    QLabel* heading = nullptr;
    for (QLabel* label : intake->findChildren<QLabel*>()) {
        if (label->text().contains(QStringLiteral("Fläche 1")))
            heading = label;
    }
    QVERIFY(heading);
    // Antialiased, a line's ink may end a row short of the letters' height.
    const int floor = qMax(7, int(QFontMetricsF(heading->font()).capHeight()) - 1);
    for (int area = 0; area < 2; ++area) {
        JorvTextView* view = intake->ergebnisView(area);
        // Scrolled down by half a view at a time: every line is shown whole
        // on one of the images.
        QScrollBar* down = view->verticalScrollBar();
        QList<int> lines;
        for (int at = 0;; at += qMax(1, view->viewport()->height() / 2)) {
            down->setValue(at);
            lines << wholeInkRuns(paintedPart(*intake, *view->viewport()));
            if (at >= down->maximum())
                break;
        }
        down->setValue(0);
        QStringList heights;
        for (int height : lines)
            heights << QString::number(height);
        const QByteArray told = QStringLiteral("area %1: lines of %2 px, floor %3 px")
                                    .arg(area + 1)
                                    .arg(heights.join(QLatin1Char(' ')))
                                    .arg(floor)
                                    .toUtf8();
        QVERIFY2(lines.size() >= 2, told.constData());
        for (int height : lines)
            QVERIFY2(height >= floor, told.constData());
        // Nothing out of reach.
        const QSizeF whole = view->document()->size();
        const QScrollBar* across = view->horizontalScrollBar();
        QVERIFY2(whole.width() <= view->viewport()->width() + (across->isVisible() ? across->maximum() : 0) + 1,
                 told.constData());
        QVERIFY2(whole.height() <= view->viewport()->height() + (down->isVisible() ? down->maximum() : 0) + 1,
                 told.constData());
    }
}

void TestDuvuvErgebnisseEinlesen::listsFillTheirCells_data()
{
    QTest::addColumn<QSize>("size");   // empty: maximized on the screen
    QTest::addColumn<int>("clubs");    // of the start beside the singles of area 2

    for (const QSize& size : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080), QSize()}) {
        const QString window =
            size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QStringLiteral("maximized");
        QTest::addRow("%s, singles", qPrintable(window)) << size << 1;
        QTest::addRow("%s, a team of three clubs", qPrintable(window)) << size << 3;
    }
}

// The window at the sizes an operator gives it, maximized on the screen
// too, the singles each of a club of a long name: each area's list fills
// its cell of the grid and the lists side by side take the window's width.
// From 1024 px across on, the row of a single is shown whole, its result
// too, and a list of singles needs no sideways scroll bar; in a narrower
// window the scroll bars reach what the list does not show. The live
// displays and the areas' headings stay centred over their lists, the
// displays at their fixed size.
void TestDuvuvErgebnisseEinlesen::listsFillTheirCells()
{
    QFETCH(QSize, size);
    QFETCH(int, clubs);
    judgedStarts(clubs, true);
    if (QTest::currentTestFailed())
        return;

    auto intake = open(false);
    if (size.isValid()) {
        intake->resize(size);
        intake->show();
    } else {
        intake->showMaximized();
    }
    QVERIFY(QTest::qWaitForWindowExposed(intake.get()));
    if (!size.isValid())
        QTRY_COMPARE(intake->frameGeometry(), intake->screen()->availableGeometry());
    QCoreApplication::processEvents();
    checkPlaces(*intake, 2);
    if (QTest::currentTestFailed())
        return;

    auto* grid = qobject_cast<QGridLayout*>(intake->layout()->itemAt(0)->layout());
    const QStringList singles = {QStringLiteral("Anna Berg"), QStringLiteral("Emma Fuchs 1")};
    for (int area = 0; area < 2; ++area) {
        const QByteArray told = layoutTold(*intake, area, grid->cellRect(3, area));
        if (intake->width() < 1024)
            checkInReach(*intake->ergebnisView(area), told);
        else
            checkSingleWhole(*intake, area, singles.at(area), clubs == 1, told);
        if (QTest::currentTestFailed())
            return;
    }
}

JORV_TEST_MAIN(TestDuvuvErgebnisseEinlesen)

} // namespace tst_duvuvergebnisseeinlesen
#include "tst_duvuvergebnisseeinlesen.moc"
