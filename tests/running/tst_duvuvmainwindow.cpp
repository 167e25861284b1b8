// The base of the phase windows: its title, buttons and MDI area, running a
// dialog modally as a sub-window (column disabled meanwhile, result handed
// back, dialog gone afterwards, updateWettkampf() every time), a dialog that
// fills the area following it as the window changes size, leaving for the
// start window only when no dialog runs, the help anchor and the office's
// hook that attaches every phase window.
#include "core/basetext.h"
#include "eventwatch.h"
#include "running/duvuvmainwindow.h"
#include "running/officeservices.h"
#include "testsupport.h"

#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>
#include "testmain.h"

Q_DECLARE_METATYPE(DuvuvMainWindow::Opening)

namespace tst_duvuvmainwindow {

namespace {

const QString refusedText = QStringLiteral(
    "Die aktuelle Aktion kann nicht unterbrochen werden!<br><br><b>Sie müssen die laufende Aktion erst "
    "abschließen bevor Sie zum Hauptmenü wechseln können!</b>");

// For a failure message: the part of the area in view and where the
// sub-window lies in it.
QByteArray placeOf(const QMdiArea& area, const QMdiSubWindow& sub)
{
    return QStringLiteral("area %1x%2, sub-window %3x%4 at %5,%6")
        .arg(area.viewport()->width())
        .arg(area.viewport()->height())
        .arg(sub.width())
        .arg(sub.height())
        .arg(sub.x())
        .arg(sub.y())
        .toUtf8();
}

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
    void subWindowFollowsTheArea_data();
    void subWindowFollowsTheArea();
    void minimisedSubWindowFillsTheAreaWhenShownNormal_data();
    void minimisedSubWindowFillsTheAreaWhenShownNormal();
    void subWindowMovedByHandStaysPut();
    void scrolledSubWindowStaysScrolled();
    void opensInViewOfAScrolledArea();
    void windowEndsDuringDialog();
    void closeRefusedWhileDialogRuns();
    void closeReturnsToStartWindow();
    void helpAnchor();
    void officeAttachesWindow();

private:
    // The window shown at the size; the dialog run through execDialog(),
    // and while it runs, its sub-window shown, what is given done.
    void runInArea(const QSize& size, QDialog* dialog, DuvuvMainWindow::Opening opening,
                   const std::function<void(QMdiArea&, QMdiSubWindow&)>& whileItRuns);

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

void TestDuvuvMainWindow::subWindowFollowsTheArea_data()
{
    QTest::addColumn<DuvuvMainWindow::Opening>("opening");
    QTest::addColumn<QSize>("from");         // the window's size as the dialog opens
    QTest::addColumn<QSize>("to");           // and while it runs
    QTest::addColumn<int>("leastHeight");    // the dialog's, 0: none of its own
    QTest::addColumn<bool>("byHand");        // moved and resized by the operator first

    using Opening = DuvuvMainWindow::Opening;
    QTest::newRow("filling, window grows") << Opening::FillingTheArea << QSize(500, 350) << QSize(760, 560) << 0
                                           << false;
    QTest::newRow("filling, window shrinks") << Opening::FillingTheArea << QSize(760, 560) << QSize(500, 350) << 0
                                             << false;
    QTest::newRow("filling, window grows, moved and resized by hand")
        << Opening::FillingTheArea << QSize(500, 350) << QSize(760, 560) << 0 << true;
    QTest::newRow("filling, window shrinks below the dialog's least height")
        << Opening::FillingTheArea << QSize(760, 560) << QSize(600, 300) << 400 << false;
    QTest::newRow("own size, window grows") << Opening::OwnSize << QSize(500, 350) << QSize(760, 560) << 0 << false;
    QTest::newRow("own size, window shrinks") << Opening::OwnSize << QSize(760, 560) << QSize(500, 350) << 0
                                              << false;
}

// A dialog opened filling the area fills the part of it in view again once
// the window changed size while it runs, never below its least size (the
// area's scroll bar then shows the rest, its other side still in view); a
// dialog at its own size keeps its size.
void TestDuvuvMainWindow::subWindowFollowsTheArea()
{
    QFETCH(DuvuvMainWindow::Opening, opening);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(int, leastHeight);
    QFETCH(bool, byHand);

    auto* dialog = new QDialog(window.get());
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("Jury 1")));
    dialog->setMinimumHeight(leastHeight);
    runInArea(from, dialog, opening, [&](QMdiArea& area, QMdiSubWindow& sub) {
        if (opening == DuvuvMainWindow::Opening::FillingTheArea)
            QCOMPARE(sub.geometry(), area.viewport()->rect());
        if (byHand)
            sub.setGeometry(40, 30, 200, 150);
        const QRect before = sub.geometry();

        window->resize(to);
        QVERIFY(runQueued());

        if (opening == DuvuvMainWindow::Opening::OwnSize) {
            QCOMPARE(sub.geometry(), before);
            return;
        }
        const QByteArray told = placeOf(area, sub);
        QVERIFY2(sub.pos() == QPoint(0, 0) && sub.width() == area.viewport()->width(), told.constData());
        QVERIFY2(!area.horizontalScrollBar()->isVisible(), told.constData());
        if (leastHeight == 0) {
            QVERIFY2(sub.height() == area.viewport()->height(), told.constData());
            QVERIFY2(!area.verticalScrollBar()->isVisible(), told.constData());
        } else {
            QVERIFY2(area.viewport()->height() < sub.height(), told.constData());
            QCOMPARE(sub.height(), sub.minimumSizeHint().height());
            QVERIFY2(area.verticalScrollBar()->isVisible(), told.constData());
        }
    });
}

void TestDuvuvMainWindow::minimisedSubWindowFillsTheAreaWhenShownNormal_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");

    QTest::newRow("window shrinks") << QSize(760, 560) << QSize(500, 350);
    QTest::newRow("window grows") << QSize(500, 350) << QSize(760, 560);
}

// A filling sub-window minimised while the window changes size stays
// minimised, and fills the area in view again when shown normal.
void TestDuvuvMainWindow::minimisedSubWindowFillsTheAreaWhenShownNormal()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);

    runInArea(from, new QDialog(window.get()), DuvuvMainWindow::Opening::FillingTheArea,
              [&](QMdiArea& area, QMdiSubWindow& sub) {
                  sub.showMinimized();
                  QVERIFY(runQueued());
                  const QSize minimised = sub.size();

                  window->resize(to);
                  QVERIFY(runQueued());
                  QVERIFY(sub.isMinimized());
                  QCOMPARE(sub.size(), minimised);

                  sub.showNormal();
                  QVERIFY(runQueued());
                  QCOMPARE(sub.geometry(), area.viewport()->rect());
              });
}

// The operator drags a filling sub-window by its title bar partly out of
// the area: it stays where it is put, with the area's scroll bars, also
// while another sub-window is the active one, until the window changes
// size; then it fills the area again.
void TestDuvuvMainWindow::subWindowMovedByHandStaysPut()
{
    runInArea(QSize(600, 400), new QDialog(window.get()), DuvuvMainWindow::Opening::FillingTheArea,
              [&](QMdiArea& area, QMdiSubWindow& sub) {
                  const QSize size = sub.size();
                  const QPoint grip(sub.width() / 2, sub.style()->pixelMetric(QStyle::PM_TitleBarHeight) / 2);
                  const auto mouse = [&sub](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
                      QMouseEvent event(type, at, sub.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
                      QApplication::sendEvent(&sub, &event);
                  };
                  mouse(QEvent::MouseMove, grip, Qt::NoButton);
                  mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
                  // The sub-window moves under the mouse: the point held
                  // stays at the grip of the sub-window as it was.
                  for (int step = 1; step <= 4; ++step) {
                      mouse(QEvent::MouseMove, grip + QPoint(15, 10) * step - sub.pos(), Qt::LeftButton);
                      QVERIFY(runQueued());
                  }
                  mouse(QEvent::MouseButtonRelease, grip + QPoint(60, 40) - sub.pos(), Qt::NoButton);
                  QVERIFY(runQueued());
                  QCOMPARE(sub.geometry(), QRect(QPoint(60, 40), size));
                  QVERIFY(area.horizontalScrollBar()->isVisible() && area.verticalScrollBar()->isVisible());
                  // Another sub-window made the active one and back.
                  QMdiSubWindow* beside = area.addSubWindow(new QLabel(QStringLiteral("Training")));
                  beside->setGeometry(10, 10, 120, 80);
                  beside->show();
                  area.setActiveSubWindow(beside);
                  QVERIFY(runQueued());
                  area.setActiveSubWindow(&sub);
                  QVERIFY(runQueued());
                  QCOMPARE(sub.geometry(), QRect(QPoint(60, 40), size));

                  window->resize(640, 420);
                  QVERIFY(runQueued());
                  QVERIFY2(sub.geometry() == area.viewport()->rect(), placeOf(area, sub).constData());
                  QVERIFY(!area.horizontalScrollBar()->isVisible() && !area.verticalScrollBar()->isVisible());
              });
}

// A filling sub-window larger than the area, scrolled down by the operator,
// stays scrolled so when the window changes size; scrolled back, it lies at
// the area's top again.
void TestDuvuvMainWindow::scrolledSubWindowStaysScrolled()
{
    auto* dialog = new QDialog(window.get());
    dialog->setMinimumHeight(400);
    runInArea(QSize(600, 300), dialog, DuvuvMainWindow::Opening::FillingTheArea,
              [&](QMdiArea& area, QMdiSubWindow& sub) {
                  QScrollBar* bar = area.verticalScrollBar();
                  QVERIFY(bar->isVisible() && bar->maximum() > 40);
                  bar->setValue(40);
                  QCOMPARE(sub.pos(), QPoint(0, -40));

                  window->resize(550, 310);
                  QVERIFY(runQueued());
                  QVERIFY2(sub.pos() == QPoint(0, -40) && sub.width() == area.viewport()->width(),
                           placeOf(area, sub).constData());
                  QCOMPARE(bar->value(), 40);
                  QCOMPARE(bar->maximum(), sub.height() - area.viewport()->height());

                  bar->setValue(0);
                  QCOMPARE(sub.pos(), QPoint(0, 0));
              });
}

// A filling dialog opened while the area is scrolled to another sub-window
// (one that sticks out of it) opens in view at the area's origin, the area
// scrolled there with the other sub-window, and still fills the part in
// view once the window changed size.
void TestDuvuvMainWindow::opensInViewOfAScrolledArea()
{
    window->resize(600, 400);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* area = window->findChild<QMdiArea*>(QStringLiteral("mdiArea"));
    QMdiSubWindow* other = area->addSubWindow(new QLabel(QStringLiteral("Training")));
    other->setGeometry(300, 200, 400, 300);
    other->show();
    QVERIFY(runQueued());
    area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QVERIFY(other->pos() != QPoint(300, 200));

    runInArea(QSize(600, 400), new QDialog(window.get()), DuvuvMainWindow::Opening::FillingTheArea,
              [&](QMdiArea&, QMdiSubWindow& sub) {
                  QVERIFY2(sub.geometry() == area->viewport()->rect(), placeOf(*area, sub).constData());
                  QCOMPARE(other->pos(), QPoint(300, 200));

                  window->resize(640, 380);
                  QVERIFY(runQueued());
                  QVERIFY2(sub.geometry() == area->viewport()->rect(), placeOf(*area, sub).constData());
              });
}

void TestDuvuvMainWindow::runInArea(const QSize& size, QDialog* dialog, DuvuvMainWindow::Opening opening,
                                    const std::function<void(QMdiArea&, QMdiSubWindow&)>& whileItRuns)
{
    window->resize(size);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto* area = window->findChild<QMdiArea*>(QStringLiteral("mdiArea"));
    bool ran = false;
    prompts->queueDialog([&](QDialog& running) {
        running.show();
        ran = runQueued() > 0;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(running.parentWidget()))
            whileItRuns(*area, *sub);
        return int(QDialog::Rejected);
    });
    QCOMPARE(window->execDialog(dialog, opening), int(QDialog::Rejected));
    QVERIFY(ran);
    QCOMPARE(prompts->dialogs.size(), 1);
    QVERIFY(prompts->prompts.isEmpty());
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
