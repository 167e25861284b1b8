// The base of the phase windows: its title, buttons and MDI area, running a
// dialog modally as a sub-window (column disabled meanwhile, result handed
// back, dialog gone afterwards, updateWettkampf() every time), leaving for
// the start window only when no dialog runs, the help anchor and the office's
// hook that attaches every phase window.
#include "core/basetext.h"
#include "running/duvuvmainwindow.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvmainwindow {

namespace {

const QString refusedText = QStringLiteral(
    "Die aktuelle Aktion kann nicht unterbrochen werden!<br><br><b>Sie müssen die laufende Aktion erst "
    "abschließen bevor Sie zum Hauptmenü wechseln können!</b>");

} // namespace

class TestDuvuvMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void layout();
    void execDialog_data();
    void execDialog();
    void execDialogWithoutDialog();
    void windowEndsDuringDialog();
    void closeRefusedWhileDialogRuns();
    void closeReturnsToStartWindow();
    void helpAnchor();
    void officeAttachesWindow();

private:
    std::unique_ptr<PromptRecorder> prompts;
    std::unique_ptr<DuvuvMainWindow> window;
};

void TestDuvuvMainWindow::init()
{
    prompts = std::make_unique<PromptRecorder>();
    window = std::make_unique<DuvuvMainWindow>(QStringLiteral("Wettkampf Test"), nullptr, nullptr, nullptr);
}

void TestDuvuvMainWindow::cleanup()
{
    window.reset();
    prompts.reset();
}

void TestDuvuvMainWindow::layout()
{
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("title"))->text().contains(QStringLiteral("Wettkampf Test")));
    QVERIFY(window->findChild<QWidget*>(QStringLiteral("buttonColumn")));
    QVERIFY(window->findChild<QMdiArea*>(QStringLiteral("mdiArea")));
    QCOMPARE(window->printButton(), window->findChild<QPushButton*>(QStringLiteral("printButton")));
    QCOMPARE(window->printButton()->text(), baseText(77));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("helpButton"))->text(), baseText(76));
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("mainMenuButton"))->text(), QStringLiteral("Hauptmenü"));
}

void TestDuvuvMainWindow::execDialog_data()
{
    QTest::addColumn<int>("result");

    QTest::newRow("accepted") << int(QDialog::Accepted);
    QTest::newRow("rejected") << int(QDialog::Rejected);
    QTest::newRow("own code") << 7;
}

void TestDuvuvMainWindow::execDialog()
{
    QFETCH(int, result);

    QSignalSpy updates(window.get(), &DuvuvMainWindow::updateWettkampf);
    auto* mdi = window->findChild<QMdiArea*>(QStringLiteral("mdiArea"));
    auto* column = window->findChild<QWidget*>(QStringLiteral("buttonColumn"));
    QPointer<QDialog> dialog = new QDialog(window.get());
    dialog->setWindowTitle(QStringLiteral("Meldungen"));
    bool ranInArea = false;
    bool columnDisabled = false;
    int updatesWhileRunning = -1;
    prompts->queueDialog([&](QDialog& running) {
        ranInArea = mdi->subWindowList().size() == 1 && mdi->subWindowList().first()->widget() == &running;
        columnDisabled = !column->isEnabled();
        updatesWhileRunning = updates.count();
        return result;
    });

    QCOMPARE(window->execDialog(dialog), result);
    QVERIFY(ranInArea);
    QVERIFY(columnDisabled);
    QCOMPARE(updatesWhileRunning, 0);
    QVERIFY(column->isEnabled());
    QVERIFY(dialog.isNull());
    QCOMPARE(updates.count(), 1);
    QTRY_VERIFY(mdi->subWindowList().isEmpty());
    QCOMPARE(prompts->dialogs.size(), 1);
    QCOMPARE(prompts->dialogs.first().title, QStringLiteral("Meldungen"));
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvMainWindow::execDialogWithoutDialog()
{
    QSignalSpy updates(window.get(), &DuvuvMainWindow::updateWettkampf);
    QCOMPARE(window->execDialog(nullptr), -1);
    QCOMPARE(updates.count(), 1);
    QVERIFY(prompts->dialogs.isEmpty());
}

void TestDuvuvMainWindow::windowEndsDuringDialog()
{
    // Quitting the program while a dialog runs destroys the window first.
    DuvuvMainWindow* running = window.get();
    QPointer<QDialog> dialog = new QDialog(running);
    prompts->queueDialog([&](QDialog&) {
        window.reset();
        return int(QDialog::Accepted);
    });
    QCOMPARE(running->execDialog(dialog), int(QDialog::Accepted));
    QVERIFY(!window);
    QVERIFY(dialog.isNull());
}

void TestDuvuvMainWindow::closeRefusedWhileDialogRuns()
{
    QSignalSpy starts(window.get(), &DuvuvMainWindow::openStartWindow);
    bool closed = true;
    prompts->queueDialog([&](QDialog&) {
        closed = window->close();
        return int(QDialog::Accepted);
    });
    window->execDialog(new QDialog(window.get()));

    QVERIFY(!closed);
    QCOMPARE(starts.count(), 0);
    QCOMPARE(prompts->prompts.size(), 1);
    QCOMPARE(prompts->prompts.first().title, QStringLiteral("Rorezariviveze"));
    QCOMPARE(prompts->prompts.first().text, refusedText);
}

void TestDuvuvMainWindow::closeReturnsToStartWindow()
{
    QSignalSpy starts(window.get(), &DuvuvMainWindow::openStartWindow);
    auto* mdi = window->findChild<QMdiArea*>(QStringLiteral("mdiArea"));
    QMdiSubWindow* sub = mdi->addSubWindow(new QLabel(QStringLiteral("Ergebnisse")));
    sub->show();

    auto* back = window->findChild<QPushButton*>(QStringLiteral("mainMenuButton"));
    QTest::mouseClick(back, Qt::LeftButton);

    QCOMPARE(starts.count(), 1);
    QTRY_VERIFY(mdi->subWindowList().isEmpty());
    QVERIFY(prompts->prompts.isEmpty());
}

void TestDuvuvMainWindow::helpAnchor()
{
    DebugLog log;
    window->help();
    QVERIFY(log.has(QStringLiteral("anchor=DuvuvMainWindow")));

    auto* mdi = window->findChild<QMdiArea*>(QStringLiteral("mdiArea"));
    QMdiSubWindow* sub = mdi->addSubWindow(new QLabel(QStringLiteral("Ergebnisse")));
    sub->show();
    mdi->setActiveSubWindow(sub);
    window->help();
    QVERIFY(log.has(QStringLiteral("anchor=DuvuvMainWindow_QLabel")));
}

void TestDuvuvMainWindow::officeAttachesWindow()
{
    const OfficeServices saved = officeServices();
    QList<DuvuvMainWindow*> attached;
    QList<DuvuvApplication*> applications;
    officeServices().attachPhaseWindow = [&](DuvuvMainWindow* w, DuvuvApplication* a) {
        attached << w;
        applications << a;
    };
    auto* application = reinterpret_cast<DuvuvApplication*>(quintptr(0x1000));
    DuvuvMainWindow second(QStringLiteral("Wettkampf Optionen"), application, nullptr, nullptr);
    officeServices() = saved;

    QCOMPARE(attached, QList<DuvuvMainWindow*>{ &second });
    QCOMPARE(applications, QList<DuvuvApplication*>{ application });
    QCOMPARE(second.application(), application);
}

JORV_TEST_MAIN(TestDuvuvMainWindow)

} // namespace tst_duvuvmainwindow
#include "tst_duvuvmainwindow.moc"
