// The training window offscreen: the text without training options, the two
// tables with their cells, the start question with its warnings, the shift
// of following blocks and the colours and enabling by state.
#include "planfixture.h"
#include "runningfixture.h"
#include "running/duvuvsettings.h"
#include "running/duvuvtrainingsdialog.h"
#include "running/duvuvtrainingszeiten.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvtrainingsdialog {

namespace {

// Gives an empty string for a cell without a widget or with one that is not a label, such as the
// time editor or the start button. A wrong column then fails the comparison instead of crashing
// the test.
QString cellText(QTableWidget* table, int row, int column)
{
    auto* label = qobject_cast<QLabel*>(table->cellWidget(row, column));
    return label ? label->text() : QString();
}

// The cell must hold a widget. The colour is read from the Window role of its palette, so a cell
// coloured by other means, such as a style sheet, need not show up here.
QColor cellColour(QTableWidget* table, int row, int column)
{
    return table->cellWidget(row, column)->palette().color(QPalette::Window);
}

} // namespace

class TestDuvuvTrainingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutTrainingOnlyText();
    void tablesShowTheBlocks();
    void askStart_data();
    void askStart();
    void shiftMovesFollowingRows_data();
    void shiftMovesFollowingRows();
    void coloursFollowTheState();

private:
    // The dialog over the trainings (deleted with the test's window).
    DuvuvTrainingsDialog* open();

    std::unique_ptr<PlanFixture> plan;
    // Stands in for the current time, so that starts and ends of trainings do not depend on when
    // the test runs.
    std::unique_ptr<SteppedTime> clock;
    // Answers the dialog's questions from a queue and keeps what was asked, so no message box
    // waits for a user.
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<DuvuvTrainingszeiten> trainings;
    // Parent of the dialog and so its owner. The raw pointer from open() is valid until this is
    // reset.
    std::unique_ptr<QWidget> window;
};

void TestDuvuvTrainingsDialog::init()
{
    plan = std::make_unique<PlanFixture>();
    QVERIFY(plan->setUp());
    setUseCommonRidingTime(true);
    // The one riding time for all is set under -1 in place of a discipline.
    setRidingTime(-1, 6.0);
    setTrainingBeforeTime(30);
    // Three blocks of area 1 (competition 09:00, 09:16, 09:32) and one
    // starter of area 2 in the first.
    for (int nr : {101, 102, 103, 201})
        QVERIFY(plan->add(nr, QStringLiteral("Rider %1").arg(nr)) > 0);
    // 101 ends at 09:06 and the pause of 10 puts 102 at 09:16. 102 ends at 09:22, and the next
    // pause puts 103 at 09:32. Each pause also begins a new block, hence the three table rows.
    QVERIFY(plan->pause(102, 10));
    QVERIFY(plan->pause(103, 10));
    clock = std::make_unique<SteppedTime>();
    // Today at 08:00 local time, ahead of the first planned training at 08:30. A training started
    // at this time begins at 08:01.
    clock->now = QDateTime(QDate::currentDate(), QTime(8, 0), Qt::LocalTime).toMSecsSinceEpoch();
    prompts = std::make_unique<PromptRecorder>();
    window = std::make_unique<QWidget>();
}

void TestDuvuvTrainingsDialog::cleanup()
{
    // The window goes first and takes the dialog with it, as the dialog was given pointers to the
    // trainings and the database. The plan, which owns that database, goes last.
    window.reset();
    trainings.reset();
    prompts.reset();
    clock.reset();
    plan.reset();
}

// Set the training options before calling this, since they decide which tables the dialog has.
// Call it once per test: a second call would replace the trainings that the first dialog still
// points to.
DuvuvTrainingsDialog* TestDuvuvTrainingsDialog::open()
{
    trainings = std::make_unique<DuvuvTrainingszeiten>(window.get(), &plan->office.db, nullptr);
    auto* dialog = new DuvuvTrainingsDialog(window.get(), &plan->office.db, trainings.get());
    dialog->show();
    return dialog;
}

void TestDuvuvTrainingsDialog::withoutTrainingOnlyText()
{
    // Neither training in the breaks nor a training area has been switched on, which is the case
    // the text is for.
    DuvuvTrainingsDialog* dialog = open();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Training"));
    QVERIFY(!dialog->findChild<QTableWidget*>());
    QVERIFY(!dialog->findChild<QCheckBox*>());
    // Widgets are found by object name throughout these tests, so renaming one in the dialog
    // breaks the lookup here.
    auto* text = dialog->findChild<QLabel*>(QStringLiteral("noTraining"));
    QVERIFY(text);
    QCOMPARE(text->text(), QStringLiteral("Es ist kein Training erlaubt (angegeben).<br>Training kann unter "
                                          "<b>'Optionen' - 'Zeiten'</b> konfiguriert werden."));
    // Opening the dialog alone must not count as a change.
    QVERIFY(!dialog->modified());
}

void TestDuvuvTrainingsDialog::tablesShowTheBlocks()
{
    setTrainingInBreaks(true);
    setHasTrainingArea(true);
    DuvuvTrainingsDialog* dialog = open();
    QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("noTraining")));

    auto* pause = dialog->findChild<QTableWidget*>(QStringLiteral("pauseTable"));
    QVERIFY(pause);
    QCOMPARE(pause->rowCount(), 3);
    // The time, one column for each of the two areas, and the start button in the last.
    QCOMPARE(pause->columnCount(), 4);
    QCOMPARE(pause->horizontalHeaderItem(0)->text(), QStringLiteral(" Zeit "));
    QCOMPARE(pause->horizontalHeaderItem(2)->text(), QString::fromUtf8("Fläche 2"));
    // Training in a break ends when the competition goes on: 09:00 less the 6 minutes of one ride
    // gives 08:54. Row 2 has 09:32 less 6 in the same way.
    QCOMPARE(cellText(pause, 0, 0), QStringLiteral(" 08:54 - 09:00 "));
    QCOMPARE(cellText(pause, 0, 1), QStringLiteral("101 - 101"));
    QCOMPARE(cellText(pause, 0, 2), QStringLiteral("201 - 201"));
    QCOMPARE(cellText(pause, 2, 0), QStringLiteral(" 09:26 - 09:32 "));
    // Area 2 has no starter in the third block, which shows as zeros and not as an empty cell.
    QCOMPARE(cellText(pause, 2, 2), QStringLiteral("0 - 0"));
    QVERIFY(qobject_cast<QPushButton*>(pause->cellWidget(1, 3)));
    QCOMPARE(qobject_cast<QLabel*>(pause->cellWidget(0, 1))->alignment(), Qt::AlignCenter);
    // Fitted: every row shows.
    QCOMPARE(pause->height(), pause->horizontalHeader()->height() + 3 * pause->rowHeight(0) + 5);

    auto* area = dialog->findChild<QTableWidget*>(QStringLiteral("areaTable"));
    QVERIFY(area);
    // One column more than the other table, because the training and competition times stand
    // apart. The start button is again the last.
    QCOMPARE(area->columnCount(), 5);
    QCOMPARE(area->horizontalHeaderItem(0)->text(), QStringLiteral("Startzeit\nTraining"));
    QCOMPARE(area->horizontalHeaderItem(1)->text(), QStringLiteral("Startzeit\nWettkampf"));
    // On the training area the lead is the 30 minutes set in init: 09:00 gives 08:30, and 09:16
    // gives 08:46.
    QCOMPARE(cellText(area, 0, 0), QStringLiteral("08:30"));
    QCOMPARE(cellText(area, 1, 0), QStringLiteral("08:46"));
    // The competition time is the editable cell. It holds a time editor and no label, so cellText
    // would give an empty string for it.
    auto* edit = qobject_cast<QTimeEdit*>(area->cellWidget(1, 1));
    QVERIFY(edit);
    QCOMPARE(edit->time(), QTime(9, 16));
    QCOMPARE(edit->displayFormat(), QStringLiteral("hh:mm"));
    QCOMPARE(cellText(area, 0, 3), QStringLiteral("201 - 201"));
    QVERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("shiftBox")));
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvTrainingsDialog::askStart_data()
{
    // 0 is training on the competition area in the breaks and 1 is the training area. The number
    // picks the table and also the entry asked of termin().
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("pauseOnAll");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");

    const QString notAllInPause = QString::fromUtf8(
        "Sie wollen das Training auf der Wettkampffläche starten, aber es ist <b>noch nicht auf allen Flächen "
        "Pause</b>!<br><br>");
    const QString notNext =
        QString::fromUtf8("Der ausgewählte Trainingsblock ist <b>nicht der zeitlich nächste Block</b>!<br><br>");
    // Without a warning the question ends in "jetzt starten". With one, the warning comes first
    // and the question ends in "trotzdem starten".
    QTest::newRow("competition area, all in pause") << 0 << 0 << true << int(QMessageBox::Yes)
                                                    << "Wollen Sie den Trainingsblock ab <b>08:54 Uhr<br>jetzt "
                                                       "starten</b>?";
    QTest::newRow("competition area, not all in pause")
        << 0 << 0 << false << int(QMessageBox::Yes)
        << notAllInPause + "Wollen Sie den Trainingsblock ab <b>08:54 Uhr<br>trotzdem starten</b>?";
    // Row 1 is asked for while row 0 is still planned, so it is not the next block in time.
    QTest::newRow("training area, not the next block")
        << 1 << 1 << false << int(QMessageBox::Yes)
        << notNext + "Wollen Sie den Trainingsblock ab <b>08:46 Uhr<br>trotzdem starten</b>?";
    // Not all areas are in pause here either, yet no warning comes: that one applies only to the
    // competition area. After No the block has to stay planned.
    QTest::newRow("answered No") << 1 << 0 << false << int(QMessageBox::No)
                                 << "Wollen Sie den Trainingsblock ab <b>08:30 Uhr<br>jetzt starten</b>?";
}

void TestDuvuvTrainingsDialog::askStart()
{
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(bool, pauseOnAll);
    QFETCH(int, answer);
    QFETCH(QString, text);
    setTrainingInBreaks(true);
    setHasTrainingArea(true);
    DuvuvTrainingsDialog* dialog = open();
    // Has to follow open(), which creates the trainings.
    trainings->PauseOnAll(pauseOnAll);
    auto* table = dialog->findChild<QTableWidget*>(kind == 0 ? QStringLiteral("pauseTable") : QStringLiteral("areaTable"));
    // Queued before the click, because the question is asked and answered while click() runs.
    prompts->queueAnswer(answer);
    // The last column holds the button in both tables, so its index comes from the column count: 3
    // for the pause table, 4 for the area table.
    qobject_cast<QPushButton*>(table->cellWidget(row, table->columnCount() - 1))->click();

    QCOMPARE(prompts->prompts.size(), 1);
    const UserPrompt prompt = prompts->prompts.at(0);
    QCOMPARE(prompt.text, text);
    QCOMPARE(prompt.title, QStringLiteral("Training"));
    // No is preselected, so confirming the question by mere habit does not start a training.
    QCOMPARE(prompt.defaultButton, int(QMessageBox::No));
    const TrainingsTermin& termin = trainings->getTrainingsList().at(row).termin(kind);
    if (answer == QMessageBox::No) {
        QCOMPARE(termin.state, int(TrainingsTermin::Planned));
        return;
    }
    // Started at 08:00: the training begins 08:01.
    QCOMPARE(termin.state, int(TrainingsTermin::Running));
    // 08:01 plus one ride of 6 minutes gives 08:07. The area table shows only the begin.
    QCOMPARE(cellText(table, row, 0), kind == 0 ? QStringLiteral(" 08:01 - 08:07 ") : QStringLiteral("08:01"));

    // A second start of the kind warns that one is running.
    prompts->queueAnswer(QMessageBox::No);
    qobject_cast<QPushButton*>(table->cellWidget(row, table->columnCount() - 1))->click();
    QVERIFY(prompts->prompts.at(1).text.startsWith(QStringLiteral("Es ist bereits <b>Training aktiv</b>!<br><br>")));
}

void TestDuvuvTrainingsDialog::shiftMovesFollowingRows_data()
{
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QStringList>("trainingTimes");
    // The editor of row 1 goes from 09:16 to 09:21. Its training moves by the same 5 minutes from
    // 08:46 to 08:51, and with the box set row 2 goes from 09:02 to 09:07.
    QTest::newRow("following rows too") << true << QStringList{"08:30", "08:51", "09:07"};
    QTest::newRow("this row only") << false << QStringList{"08:30", "08:51", "09:02"};
}

void TestDuvuvTrainingsDialog::shiftMovesFollowingRows()
{
    QFETCH(bool, shift);
    QFETCH(QStringList, trainingTimes);
    setHasTrainingArea(true);
    DuvuvTrainingsDialog* dialog = open();
    auto* area = dialog->findChild<QTableWidget*>(QStringLiteral("areaTable"));
    dialog->findChild<QCheckBox*>(QStringLiteral("shiftBox"))->setChecked(shift);

    // Setting a new time emits the editor's change signal just as typing would, so the dialog
    // reacts without another call.
    qobject_cast<QTimeEdit*>(area->cellWidget(1, 1))->setTime(QTime(9, 21));

    const QList<TrainingsBlock>& list = trainings->getTrainingsList();
    for (int row = 0; row < 3; ++row)
        QCOMPARE(cellText(area, row, 0), trainingTimes.at(row));
    QCOMPARE(list.at(1).competitionBegin(), PlanFixture::at(9, 21));
    QCOMPARE(list.at(2).competitionBegin(), shift ? PlanFixture::at(9, 37) : PlanFixture::at(9, 32));
    // The editor of the following row has to show the shifted time too, not only the plan behind
    // it.
    QCOMPARE(qobject_cast<QTimeEdit*>(area->cellWidget(2, 1))->time(), shift ? QTime(9, 37) : QTime(9, 32));
    // A shift goes forward only: the row before the edited one stays.
    QCOMPARE(list.at(0).competitionBegin(), PlanFixture::at(9, 0));

    // A call from anything but a row's editor changes nothing.
    DebugLog log;
    // Called directly and not through a signal, so there is no sender from which to find the row.
    // The dialog logs this and leaves the plan alone.
    dialog->trainingChanged(QTime(10, 0));
    QVERIFY(log.has(QStringLiteral("DuvuvTrainingsDialog::trainingChanged, sender not found")));
    QCOMPARE(list.at(1).competitionBegin(), PlanFixture::at(9, 21));
}

void TestDuvuvTrainingsDialog::coloursFollowTheState()
{
    setHasTrainingArea(true);
    DuvuvTrainingsDialog* dialog = open();
    auto* area = dialog->findChild<QTableWidget*>(QStringLiteral("areaTable"));
    QCOMPARE(cellColour(area, 0, 0), QColor("white"));

    // The arguments are the row and the kind, here the first block on the training area. This goes
    // past the button, so no question is asked.
    QVERIFY(trainings->startTraining(0, 1));
    QCOMPARE(cellColour(area, 0, 0), QColor("#00E900"));
    QCOMPARE(cellColour(area, 0, 2), QColor("#00E900"));
    QVERIFY(!area->cellWidget(0, 1)->isEnabled());   // the editor only while planned
    QVERIFY(area->cellWidget(0, 4)->isEnabled());

    // Another block started: the first goes back to planned.
    QVERIFY(trainings->startTraining(1, 1));
    QCOMPARE(cellColour(area, 0, 0), QColor("white"));
    QVERIFY(area->cellWidget(0, 1)->isEnabled());
    QCOMPARE(cellColour(area, 1, 0), QColor("#00E900"));

    // Its starter's slot has ended: finished, grey and disabled.
    clock->advanceSecs(3600);
    trainings->sendBlocks(1);
    for (int column = 0; column < area->columnCount(); ++column)
        QVERIFY(!area->cellWidget(1, column)->isEnabled());
    QCOMPARE(cellColour(area, 1, 0), QColor("lightgrey"));
    // One finished block must not disable the rows after it, which can still be started.
    QVERIFY(area->cellWidget(2, 4)->isEnabled());
}

JORV_TEST_MAIN(TestDuvuvTrainingsDialog)

} // namespace tst_duvuvtrainingsdialog
#include "tst_duvuvtrainingsdialog.moc"
