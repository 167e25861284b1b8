// The award ceremony over a small competition of two areas with the office's
// network engine on the private loopback network, Chiefs and a display
// played by the fake stations: the pause requests and results lists on
// opening, the question about Chiefs not in pause, the limits (ties within
// the limit kept), a limit change before any discipline, the end of the
// ceremony on the displays when the dialog goes, and a file another program
// holds or reads.
#include "core/helpers.h"
#include "enginefixture.h"
#include "eventwatch.h"
#include "frame/resizelabel.h"
#include "lanfixture.h"
#include "lockholder.h"
#include "model/accompetitordata.h"
#include "rulesfixture.h"
#include "running/durchfuehrungfenster.h"
#include "running/duvuvsiegerehrung.h"
#include "running/jorvtextview.h"
#include "running/rangliste.h"
#include "screenink.h"

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextDocument>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvsiegerehrung {

namespace {

const QString ceremonyEnd = QStringLiteral("Siegerehrung 0 0");

VeltoAddress chief(int area)
{
    return VeltoAddress(AppChief, area, 0);
}

QStringList ceremonyLines(const FakeDisplay& display)
{
    return display.lines().filter(QRegularExpression(QStringLiteral("^Siegerehrung ")));
}

QString joined(const QList<int>& numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts << QString::number(number);
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestDuvuvSiegerehrung : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingPausesAreasAndSendsLists();
    void chiefsCheck_data();
    void chiefsCheck();
    void limits_data();
    void limits();
    void spinBoxReranksAtOnce();
    void limitBeforeAnyDiscipline();
    void disciplineWithoutFinishedEntries();
    void withoutEngine();
    void readableAtOpening_data();
    void readableAtOpening();
    void heldFile_data();
    void heldFile();

private:
    // The dialog with its check passed: every area in pause.
    QPointer<DuvuvSiegerehrung> openReady();
    QRadioButton* radio(const QString& text) const;
    int rows() const;

    std::unique_ptr<EngineFixture> fx;
    std::unique_ptr<FakeDisplay> display;
    QPointer<DuvuvSiegerehrung> dialog;
    int combined = 0;
    int emptyCombined = 0;
};

void TestDuvuvSiegerehrung::initTestCase()
{
    DuvuvSiegerehrung::setCheckDelayMs(200);
}

void TestDuvuvSiegerehrung::init()
{
    REQUIRE_PRIVATE_NETWORK();
    fx = std::make_unique<EngineFixture>();
    QVERIFY(fx->setUp());
    const QStringList codes = {QStringLiteral("1001a")};
    // Execution deductions: Anna best, Berta second, Clara and Dora tied
    // third, Emma fifth; Frieda is not judged yet.
    const QList<QPair<QString, int>> riders = {{QStringLiteral("Anna Alt"), 100},  {QStringLiteral("Berta Bach"), 200},
                                               {QStringLiteral("Clara Cord"), 300}, {QStringLiteral("Dora Dorn"), 300},
                                               {QStringLiteral("Emma Eck"), 500},   {QStringLiteral("Frieda Fink"), -1}};
    int startNr = 101;
    for (const auto& rider : riders) {
        const int id = fx->sheet(startNr++, rider.first, 1, codes);
        QVERIFY(id > 0);
        if (rider.second >= 0)
            QVERIFY(fx->office.judge(id, 1, 4, 100, rider.second) > 0);
    }
    // A 4er team without finished entries.
    QVERIFY(fx->sheet(201, QStringLiteral("Greta Gross"), 4, {}) > 0);
    combined = makeCombinedID(1, 2, 7);
    emptyCombined = makeCombinedID(4, 2, 7);
    display = std::make_unique<FakeDisplay>(1, AppAnzeige, "DISPLAY-1");
    QVERIFY(fx->meet(*display));
    QVERIFY(QTest::qWaitFor([&] { return display->messages().size() >= 3; }, 5000));
}

void TestDuvuvSiegerehrung::cleanup()
{
    delete dialog.data();
    display.reset();
    fx.reset();
}

QPointer<DuvuvSiegerehrung> TestDuvuvSiegerehrung::openReady()
{
    fx->engine->PauseReceived(true, chief(1));
    fx->engine->PauseReceived(true, chief(2));
    dialog = new DuvuvSiegerehrung(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    dialog->show();
    auto* frame = dialog->findChild<QFrame*>(QStringLiteral("disziFrame"));
    if (!QTest::qWaitFor([&] { return frame->isEnabled(); }, 5000))
        return nullptr;
    return dialog;
}

QRadioButton* TestDuvuvSiegerehrung::radio(const QString& text) const
{
    for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// The starters shown in the ranking view.
int TestDuvuvSiegerehrung::rows() const
{
    const QString text = dialog->rangliste()->view()->toPlainText();
    int count = 0;
    for (const char* name : {"Alt", "Bach", "Cord", "Dorn", "Eck", "Fink", "Gross"})
        count += text.contains(QString::fromLatin1(name)) ? 1 : 0;
    return count;
}

void TestDuvuvSiegerehrung::openingPausesAreasAndSendsLists()
{
    FakeChief chief1(1, "CHIEF-1");
    FakeChief chief2(2, "CHIEF-2");
    QVERIFY(fx->meet(chief1));
    QVERIFY(fx->meet(chief2));
    const int before = display->lines().filter(QStringLiteral("Ergebnisse")).size();
    dialog = new DuvuvSiegerehrung(nullptr, &fx->office.db, &fx->rules, fx->engine.get());

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Velto Siegerehrung - Qt"));
    QVERIFY(!dialog->findChild<QFrame*>(QStringLiteral("disziFrame"))->isEnabled());
    QCOMPARE(dialog->limit(), 0);
    QVERIFY(!dialog->findChild<QSpinBox*>(QStringLiteral("limitBox"))->isEnabled());
    QVERIFY(radio(QStringLiteral("alle Starter"))->isChecked());
    QTRY_COMPARE(chief1.pauseRequests(), QList<bool>{true});
    QTRY_COMPARE(chief2.pauseRequests(), QList<bool>{true});
    QTRY_VERIFY(display->lines().filter(QStringLiteral("Ergebnisse")).size() > before);
}

void TestDuvuvSiegerehrung::chiefsCheck_data()
{
    QTest::addColumn<QList<int>>("paused");
    QTest::addColumn<QString>("named");   // empty: no question
    QTest::addColumn<int>("answer");

    QTest::newRow("all in pause") << QList<int>{1, 2} << QString() << 0;
    QTest::newRow("none, go on") << QList<int>() << QStringLiteral("1, 2") << int(QMessageBox::Yes);
    QTest::newRow("area 2, go on") << QList<int>{1} << QStringLiteral("2") << int(QMessageBox::Yes);
    QTest::newRow("area 1, abort") << QList<int>{2} << QStringLiteral("1") << int(QMessageBox::Abort);
}

void TestDuvuvSiegerehrung::chiefsCheck()
{
    QFETCH(QList<int>, paused);
    QFETCH(QString, named);
    QFETCH(int, answer);
    for (int area : paused)
        fx->engine->PauseReceived(true, chief(area));
    if (answer)
        fx->prompts->queueAnswer(answer);

    dialog = new DuvuvSiegerehrung(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    dialog->show();
    QFrame* frame = dialog->findChild<QFrame*>(QStringLiteral("disziFrame"));
    if (answer == QMessageBox::Abort) {
        QTRY_VERIFY(dialog.isNull());
    } else {
        QTRY_VERIFY(frame->isEnabled());
    }

    if (named.isEmpty()) {
        QVERIFY(fx->prompts->prompts.isEmpty());
    } else {
        QCOMPARE(fx->prompts->prompts.size(), 1);
        const UserPrompt& prompt = fx->prompts->prompts.first();
        QCOMPARE(prompt.title, QStringLiteral("Velto Siegerehrung - Qt"));
        QCOMPARE(prompt.text, QStringLiteral("Die Chiefs der <b>Flächen %1</b> befinden sich <b>nicht in der "
                                             "Pause!</b><br><br>Wollen Sie trotzdem die Siegerehrung durchführen?")
                                  .arg(named));
        QCOMPARE(prompt.buttons, int(QMessageBox::Yes | QMessageBox::Abort));
        QCOMPARE(prompt.defaultButton, int(QMessageBox::Abort));
    }
    // Closing, whether or not a discipline was shown, ends the ceremony.
    delete dialog.data();
    QTRY_COMPARE(ceremonyLines(*display), QStringList{ceremonyEnd});
}

void TestDuvuvSiegerehrung::limits_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("upTo");     // the spin box for "bis Platz:"
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("shown");

    QTest::newRow("alle Starter") << QStringLiteral("alle Starter") << 6 << 0 << 5;
    // Clara and Dora share the third place: both stay.
    QTest::newRow("nur Podest, tie for third") << QStringLiteral("nur Podest") << 6 << 3 << 4;
    QTest::newRow("bis Platz 6") << QStringLiteral("bis Platz:") << 6 << 6 << 5;
    QTest::newRow("bis Platz 2") << QStringLiteral("bis Platz:") << 2 << 2 << 2;
    QTest::newRow("bis Platz 4, tie above") << QStringLiteral("bis Platz:") << 4 << 4 << 4;
}

void TestDuvuvSiegerehrung::limits()
{
    QFETCH(QString, choice);
    QFETCH(int, upTo);
    QFETCH(int, limit);
    QFETCH(int, shown);
    QVERIFY(openReady());
    dialog->findChild<QSpinBox*>(QStringLiteral("limitBox"))->setValue(upTo);
    QTest::mouseClick(radio(choice), Qt::LeftButton);
    QCOMPARE(dialog->limit(), limit);
    QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("limitBox"))->isEnabled(), choice == "bis Platz:");

    QRadioButton* discipline = dialog->findChild<QFrame*>(QStringLiteral("disziFrame"))->findChildren<QRadioButton*>().value(0);
    QVERIFY(discipline);
    QTest::mouseClick(discipline, Qt::LeftButton);
    QCOMPARE(dialog->rangliste()->title()->text(), discipline->text());
    QCOMPARE(rows(), shown);
    QVERIFY(!dialog->rangliste()->view()->toPlainText().contains(QStringLiteral("Fink")));
    QTRY_COMPARE(ceremonyLines(*display), QStringList{QStringLiteral("Siegerehrung %1 %2").arg(combined).arg(limit)});
}

void TestDuvuvSiegerehrung::spinBoxReranksAtOnce()
{
    QVERIFY(openReady());
    QTest::mouseClick(radio(QStringLiteral("bis Platz:")), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QFrame*>(QStringLiteral("disziFrame"))->findChildren<QRadioButton*>().value(0),
                      Qt::LeftButton);
    QCOMPARE(rows(), 5);
    dialog->findChild<QSpinBox*>(QStringLiteral("limitBox"))->setValue(1);
    QCOMPARE(rows(), 1);
    QVERIFY(dialog->rangliste()->view()->toPlainText().contains(QStringLiteral("Alt")));
    QTRY_COMPARE(ceremonyLines(*display),
                 QStringList({QStringLiteral("Siegerehrung %1 6").arg(combined),
                              QStringLiteral("Siegerehrung %1 1").arg(combined)}));
}

// Without a chosen discipline a limit is only stored.
void TestDuvuvSiegerehrung::limitBeforeAnyDiscipline()
{
    QVERIFY(openReady());
    const QString title = dialog->rangliste()->title()->text();
    QTest::mouseClick(radio(QStringLiteral("nur Podest")), Qt::LeftButton);
    QCOMPARE(dialog->limit(), 3);
    QCOMPARE(dialog->rangliste()->title()->text(), title);
    QVERIFY(fx->sentUpToNow(*display));
    QVERIFY(ceremonyLines(*display).isEmpty());

    QTest::mouseClick(dialog->findChild<QFrame*>(QStringLiteral("disziFrame"))->findChildren<QRadioButton*>().value(0),
                      Qt::LeftButton);
    QTRY_COMPARE(ceremonyLines(*display), QStringList{QStringLiteral("Siegerehrung %1 3").arg(combined)});
}

void TestDuvuvSiegerehrung::disciplineWithoutFinishedEntries()
{
    QVERIFY(openReady());
    QList<QRadioButton*> disciplines =
        dialog->findChild<QFrame*>(QStringLiteral("disziFrame"))->findChildren<QRadioButton*>();
    QCOMPARE(disciplines.size(), 2);
    QTest::mouseClick(disciplines.at(1), Qt::LeftButton);
    QCOMPARE(rows(), 0);
    QTRY_COMPARE(ceremonyLines(*display), QStringList{QStringLiteral("Siegerehrung %1 0").arg(emptyCombined)});
}

void TestDuvuvSiegerehrung::withoutEngine()
{
    FakeChief chief1(1, "CHIEF-1");
    QVERIFY(fx->meet(chief1));
    dialog = new DuvuvSiegerehrung(nullptr, &fx->office.db, &fx->rules, nullptr);
    dialog->show();
    // Without an engine nothing checks the Chiefs, also once the time of
    // the check is over.
    QVERIFY(runPastTimers(DuvuvSiegerehrung::checkDelayMs()));
    QVERIFY(!dialog->findChild<QFrame*>(QStringLiteral("disziFrame"))->isEnabled());
    QVERIFY(fx->prompts->prompts.isEmpty());
    delete dialog.data();
    QVERIFY(fx->sentUpToNow(*display));
    QVERIFY(ceremonyLines(*display).isEmpty());
    QVERIFY(fx->sentUpToNow(chief1));
    QVERIFY(chief1.pauseRequests().isEmpty());
}

void TestDuvuvSiegerehrung::readableAtOpening_data()
{
    QTest::addColumn<int>("discipline");
    QTest::addColumn<int>("ageClass");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("starts");   // each start's riders joined with " / "

    // The shortest and the longest title the sample rules give a
    // discipline: the men's singles of all pupils and the men's open pairs
    // of the pupils under 13.
    QTest::newRow("short title") << 1 << 5 << QStringLiteral("1er Kunst Schüler")
                                 << QStringList{QStringLiteral("Jonas Krüger"), QStringLiteral("Lukas Meier"),
                                                QStringLiteral("Maximilian Hohenstein"), QStringLiteral("Ben Ott")};
    QTest::newRow("longest title") << 2 << 3 << QStringLiteral("2er Kunst Schüler U13 offen")
                                   << QStringList{QStringLiteral("Jonas Krüger / Lukas Meier"),
                                                  QStringLiteral("Maximilian Hohenstein / Ben Ott")};
}

// The ceremony as the run window opens it, in its area of sub-windows, at
// the size it opens with, a discipline chosen; read from what it paints.
// The title is one line shown whole whose letters stand at least as high
// as capitals of the ranking's own type (the window's labels), never below
// 7 px; the ranking's lines as well, every start whole in sight with
// nothing to scroll sideways. The ceremony maximized shows the title
// larger.
void TestDuvuvSiegerehrung::readableAtOpening()
{
    QFETCH(int, discipline);
    QFETCH(int, ageClass);
    QFETCH(QString, title);
    QFETCH(QStringList, starts);
    QVERIFY(execOnFile(fx->rules.fileName,
                       {QStringLiteral("INSERT INTO Altersklassen VALUES ('5', 5, 14, '', 0, 'Schüler', "
                                       "'Schülerinnen', '1');"),
                        QStringLiteral("INSERT INTO Altersklassen VALUES ('3', 11, 12, '', 0, 'Schüler U13 offen', "
                                       "'Schülerinnen U13', '2');")}));
    int startNr = 110;
    for (const QString& start : starts) {
        ACCompetitorData e;
        e.Verein = fx->club;
        e.setName(start);
        e.setDisci(discipline, true);
        e.setGender(1);
        e.setAgeClass(ageClass);
        const QStringList riders = start.split(QStringLiteral(" / "));
        for (int i = 0; i < riders.size(); ++i) {
            const QStringList name = riders.at(i).split(QLatin1Char(' '));
            e.setAthlete(i, fx->office.athlete(name.first(), name.last(), fx->club));
        }
        const int id = fx->office.db.insertStarter(e);
        QVERIFY(id > 0 && fx->office.db.setStartNr(StarterIdPair{id, startNr}));
        QVERIFY(fx->office.judge(id, 1, 4, 100, 10 * (startNr - 100)) > 0);
        ++startNr;
    }
    fx->engine->PauseReceived(true, chief(1));
    fx->engine->PauseReceived(true, chief(2));
    DurchfuehrungFenster window(nullptr, &fx->office.db, &fx->rules, fx->engine.get());
    window.resize(1024, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // What the ceremony showed while it ran.
    struct Shown
    {
        bool ready = false;
        QSize opened;
        QString heading;
        QString ranking;
        QImage title;
        QList<int> lines;
        bool sideways = true;
        int floor = 0;
        bool maximized = false;
        QImage maximizedTitle;
        QList<int> maximizedLines;
    } shown;
    fx->prompts->queueDialog([&](QDialog& dialog) {
        auto* ceremony = qobject_cast<DuvuvSiegerehrung*>(&dialog);
        auto* frame = dialog.findChild<QFrame*>(QStringLiteral("disziFrame"));
        dialog.show();
        if (!ceremony || !QTest::qWaitFor([&] { return frame->isEnabled(); }, 20000))
            return int(QDialog::Rejected);
        shown.ready = true;
        shown.opened = dialog.size();
        // On the button's indicator: a button's click takes only its
        // indicator and its text.
        QRadioButton* button = nullptr;
        for (QRadioButton* candidate : frame->findChildren<QRadioButton*>()) {
            if (candidate->text() == title)
                button = candidate;
        }
        if (button)
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->height() / 2, button->height() / 2));
        QCoreApplication::processEvents();
        Rangliste* page = ceremony->rangliste();
        JorvTextView* view = page->view();
        const auto painted = [&dialog](QWidget* part) {
            return dialog.grab(QRect(part->mapTo(&dialog, QPoint(0, 0)), part->size())).toImage();
        };
        shown.heading = page->title()->text();
        shown.ranking = view->toPlainText();
        shown.title = painted(page->title());
        shown.lines = wholeInkRuns(painted(view->viewport()));
        shown.sideways = view->horizontalScrollBar()->isVisible()
                         || view->document()->size().width() > view->viewport()->width() + 1;
        shown.floor = qMax(7, int(QFontMetricsF(view->font()).capHeight()) - 1);
        dialog.parentWidget()->showMaximized();
        // Once grown, the page gives its title the larger share.
        shown.maximized = QTest::qWaitFor(
            [&] { return dialog.height() > 2 * shown.opened.height() && page->title()->height() > shown.title.height(); },
            5000);
        shown.maximizedTitle = painted(page->title());
        shown.maximizedLines = wholeInkRuns(painted(view->viewport()));
        return int(QDialog::Rejected);
    });
    window.findChild<QPushButton*>(QStringLiteral("siegerehrung"))->click();
    QVERIFY(shown.ready);
    QCOMPARE(shown.heading, title);
    for (const QString& start : starts)
        QVERIFY2(shown.ranking.contains(start.split(QLatin1Char(' ')).last()), qPrintable(shown.ranking));

    const QList<InkRun> ink = inkRunsOf(shown.title);
    const QList<InkRun> maximizedInk = inkRunsOf(shown.maximizedTitle);
    QList<int> heights;
    for (const InkRun& run : ink)
        heights << run.height;
    const QByteArray told = QStringLiteral("opened at %1x%2: title %3x%4 with ink of %5 px, ranking lines of %6 px; "
                                           "maximized: title %7x%8 with ink of %9 px; floor %10 px")
                                .arg(shown.opened.width())
                                .arg(shown.opened.height())
                                .arg(shown.title.width())
                                .arg(shown.title.height())
                                .arg(joined(heights))
                                .arg(joined(shown.lines))
                                .arg(shown.maximizedTitle.width())
                                .arg(shown.maximizedTitle.height())
                                .arg(maximizedInk.isEmpty() ? 0 : maximizedInk.first().height)
                                .arg(shown.floor)
                                .toUtf8();
    // The title: one line, whole, not below the floor.
    QVERIFY2(ink.size() == 1, told.constData());
    QVERIFY2(ink.first().height >= shown.floor, told.constData());
    QVERIFY2(ink.first().top > 0 && ink.first().top + ink.first().height < shown.title.height(), told.constData());
    QVERIFY2(inkRight(shown.title) < shown.title.width() - 1, told.constData());
    QVERIFY2(inkRight(shown.title.mirrored(true, false)) < shown.title.width() - 1, told.constData());
    // The ranking: every line shown whole at the floor or above, nothing
    // beside the view.
    QVERIFY2(shown.lines.size() >= 3, told.constData());
    for (int height : qAsConst(shown.lines))
        QVERIFY2(height >= shown.floor, told.constData());
    QVERIFY2(!shown.sideways, told.constData());
    // Maximized: the title scaled up where the room allows, the lines
    // still at the floor or above.
    QVERIFY2(shown.maximized, told.constData());
    QVERIFY2(maximizedInk.size() == 1, told.constData());
    QVERIFY2(maximizedInk.first().height > ink.first().height, told.constData());
    for (int height : qAsConst(shown.maximizedLines))
        QVERIFY2(height >= shown.floor, told.constData());
}

void TestDuvuvSiegerehrung::heldFile_data()
{
    QTest::addColumn<int>("hold");         // -1: none, else the other program's LockHolder::Kind
    QTest::addColumn<bool>("atOpening");   // while the dialog opens, else while a discipline is chosen
    for (const bool opening : {true, false}) {
        for (const int hold : {-1, int(LockHolder::Exclusive), int(LockHolder::Shared)}) {
            const char* other = hold < 0 ? "file free" : hold == LockHolder::Exclusive ? "held" : "a long read";
            QTest::addRow("%s, %s", opening ? "opened" : "discipline chosen", other) << hold << opening;
        }
    }
}

// The disciplines, or a discipline's ranking, that the file would not give
// because another program holds it are no competition without disciplines
// and no ranking without finishers: a notice says so in the program's
// words, the ranking view shows no table and the displays are told nothing
// of it; once the file is free the dialog fills by itself and the displays
// are told. Another program that reads the file is no hindrance.
void TestDuvuvSiegerehrung::heldFile()
{
    QFETCH(int, hold);
    QFETCH(bool, atOpening);
    const bool held = hold == LockHolder::Exclusive;
    std::unique_ptr<LockHolder> other;
    const auto take = [&] {
        other = otherProgram(fx->office.db.fileName, hold);
        return !other || other->took();
    };
    if (atOpening)
        QVERIFY(take());
    QVERIFY(openReady());
    auto* frame = dialog->findChild<QFrame*>(QStringLiteral("disziFrame"));
    auto* notice = dialog->findChild<QLabel*>(QStringLiteral("readNotice"));
    QVERIFY(notice);
    const auto disciplines = [frame] { return frame->findChildren<QRadioButton*>().size(); };
    if (atOpening) {
        QCOMPARE(disciplines(), held ? 0 : 2);
        QCOMPARE(notice->isVisible(), held);
        if (held) {
            QVERIFY2(notice->text().contains(JorvDB::busyText()), qPrintable(notice->text()));
            other.reset();
            QTRY_COMPARE_WITH_TIMEOUT(disciplines(), 2, 20000);
            QVERIFY(!notice->isVisible());
        }
    } else {
        QVERIFY(take());
    }

    frame->findChildren<QRadioButton*>().value(0)->click();
    if (held && !atOpening) {
        QCOMPARE(rows(), 0);
        QVERIFY2(dialog->rangliste()->view()->toPlainText().contains(JorvDB::busyText()),
                 qPrintable(dialog->rangliste()->view()->toPlainText()));
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(JorvDB::busyText()), qPrintable(notice->text()));
        other.reset();
        QTRY_COMPARE_WITH_TIMEOUT(rows(), 5, 20000);
        QVERIFY(!dialog->rangliste()->view()->toPlainText().contains(JorvDB::busyText()));
    } else {
        QCOMPARE(rows(), 5);
    }
    QVERIFY(!notice->isVisible());
    // Told once, with the ranking shown.
    QTRY_COMPARE_WITH_TIMEOUT(ceremonyLines(*display), QStringList{QStringLiteral("Siegerehrung %1 0").arg(combined)},
                              20000);
    other.reset();
}

JORV_TEST_MAIN(TestDuvuvSiegerehrung)

} // namespace tst_duvuvsiegerehrung
#include "tst_duvuvsiegerehrung.moc"
