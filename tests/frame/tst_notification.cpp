/*
 * Shows pop-ups through the three static operations of Notification and checks how long they stay,
 * how they look, where they stand and how they go away. popUp() is the way in for the tests: it
 * finds the new window by comparing the open ones before and after the call, and the test then
 * reads the window's Qt properties, its close timer and its labels. QtTest runs init() and
 * cleanup() around each test and each row of a _data table, so a row starts with a fresh
 * PromptRecorder and without pop-ups left by the one before.
 */
#include "frame/notification.h"
#include "openwindows.h"
#include "eventwatch.h"
#include "testsupport.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QHoverEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_notification {

namespace {

// Selects the static operation popUp() calls. It is also a column type of the data tables, which
// is why it is declared as a metatype below.
enum Kind { Critical, Warning, Information };

// Shows a pop-up of the kind through its static operation and returns it.
Notification* popUp(Kind kind, const QString& title, const QString& text, int seconds)
{
    // Has to be taken before the call: the new pop-up is known only by its absence from this list,
    // as older ones may still be open (longTextGrowsUpwards() has two at once).
    const QList<Notification*> before = openWindows<Notification>();
    switch (kind) {
    case Critical:
        Notification::critical(title, text, seconds);
        break;
    case Warning:
        Notification::warning(title, text, seconds);
        break;
    case Information:
        Notification::information(title, text, seconds);
        break;
    }
    // Stays null if the call opened no window, so the tests verify the result before they use it.
    Notification* shown = nullptr;
    for (Notification* n : openWindows<Notification>()) {
        if (!before.contains(n))
            shown = n;
    }
    return shown;
}

} // namespace

} // namespace tst_notification

// The macro specialises a Qt template and so has to stand at global scope, after the enum and
// before its first use as a column; hence the namespace is closed here and reopened below.
Q_DECLARE_METATYPE(tst_notification::Kind)

namespace tst_notification {

class TestNotification : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void timer_data();
    void timer();
    void window_data();
    void window();
    void hoverChangesOpacity();
    void clickClosesAndDeletes();
    void timeoutClosesAndDeletes();
    void focusStaysWithActiveWindow();
    void markupShownLiterally_data();
    void markupShownLiterally();
    void longTextGrowsUpwards();
    void neverOverATitleBar_data();
    void neverOverATitleBar();

private:
    std::unique_ptr<PromptRecorder> prompts;
};

void TestNotification::init()
{
    prompts.reset(new PromptRecorder);
}

void TestNotification::cleanup()
{
    // Some pop-ups have no running timer and would stay open for good, so what is left is deleted
    // directly. It comes before the check because a failing QVERIFY returns at once.
    qDeleteAll(openWindows<Notification>());
    // A pop-up must not turn into a prompt that waits for the user: the recorder has to have noted
    // none during the test.
    QVERIFY(prompts->prompts.isEmpty());
    prompts.reset();
}

// With -1 the kind decides: a critical pop-up stays, a warning or an information goes after 30
// seconds. Above zero the number is in seconds and the interval in milliseconds, so 12 gives
// 12000. The interval of 0 in the rows that stay is only a filler.
void TestNotification::timer_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval");

    QTest::newRow("critical -1 stays") << Critical << -1 << false << 0;
    QTest::newRow("critical -5 stays") << Critical << -5 << false << 0;
    QTest::newRow("critical 0 stays") << Critical << 0 << false << 0;
    QTest::newRow("critical 5") << Critical << 5 << true << 5000;
    QTest::newRow("warning -1") << Warning << -1 << true << 30000;
    QTest::newRow("warning 0 stays") << Warning << 0 << false << 0;
    QTest::newRow("warning 5") << Warning << 5 << true << 5000;
    QTest::newRow("information -1") << Information << -1 << true << 30000;
    QTest::newRow("information 12") << Information << 12 << true << 12000;
}

void TestNotification::timer()
{
    QFETCH(Kind, kind);
    QFETCH(int, seconds);
    QFETCH(bool, active);
    QFETCH(int, interval);

    Notification* n = popUp(kind, QStringLiteral("12:00 Chief 1"), QStringLiteral("Pause"), seconds);
    QVERIFY(n);
    QVERIFY(n->closeTimer().isSingleShot());
    QCOMPARE(n->closeTimer().isActive(), active);
    // Without a running timer the interval means nothing, so the column is compared only in the
    // active rows.
    if (active)
        QCOMPARE(n->closeTimer().interval(), interval);
}

void TestNotification::window_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QColor>("textColour");

    QTest::newRow("critical") << Critical << QColor(Qt::red);
    QTest::newRow("warning") << Warning << QColor(Qt::white);
    QTest::newRow("information") << Information << QColor(Qt::white);
}

void TestNotification::window()
{
    QFETCH(Kind, kind);
    QFETCH(QColor, textColour);

    Notification* n = popUp(kind, QStringLiteral("Titel"), QStringLiteral("Nachricht"), -1);
    QVERIFY(n);
    QVERIFY(n->isVisible());
    QVERIFY(!n->parentWidget());

    const Qt::WindowFlags flags = n->windowFlags();
    QVERIFY(flags & Qt::Window);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    // This flag keeps the window system from giving the pop-up the focus, and
    // WA_ShowWithoutActivating keeps show() from activating it. focusStaysWithActiveWindow() tests
    // the effect.
    QVERIFY(flags & Qt::WindowDoesNotAcceptFocus);
    QVERIFY(n->testAttribute(Qt::WA_ShowWithoutActivating));
    // Without this attribute Qt sends the widget no hover events, and the opacity would not follow
    // the mouse.
    QVERIFY(n->testAttribute(Qt::WA_Hover));

    // Equal minimum and maximum fix the width, so that longer text can only add height.
    QCOMPARE(n->width(), 300);
    QCOMPARE(n->minimumWidth(), 300);
    QCOMPARE(n->maximumWidth(), 300);
    // In the bottom right corner of the screen's free area, 10 pixels from
    // its edges.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::right() is left + width - 1 on both sides, so the distance is exact: in a free area
    // 1366 wide, right is 1365, the pop-up ends at 1355 and, 300 wide, starts at 1056.
    QCOMPARE(n->geometry().right(), free.right() - 10);
    QCOMPARE(n->geometry().bottom(), free.bottom() - 10);
    // Qt keeps the opacity of a window in 255 steps, so 0.7 reads back only nearly.
    QVERIFY(qAbs(n->windowOpacity() - 0.7) < 0.01);

    QVERIFY(n->autoFillBackground());
    // The pop-up does not become the active window, so colours set for the Active group alone
    // would not be the ones seen.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(n->palette().color(group, QPalette::WindowText), textColour);
        QCOMPARE(n->palette().color(group, QPalette::Base), textColour);
        QCOMPARE(n->palette().color(group, QPalette::Window), QColor(QStringLiteral("#152233")));
    }

    auto* title = n->findChild<QLabel*>(QStringLiteral("title"));
    auto* text = n->findChild<QLabel*>(QStringLiteral("text"));
    auto* icon = n->findChild<QLabel*>(QStringLiteral("icon"));
    QVERIFY(title && text && icon);
    QCOMPARE(title->text(), QStringLiteral("Titel"));
    QCOMPARE(title->font().weight(), 75);
    QVERIFY(title->wordWrap());
    QCOMPARE(text->text(), QStringLiteral("Nachricht"));
    QVERIFY(text->wordWrap());
    const QPixmap iconPixmap = icon->pixmap(Qt::ReturnByValue);
    QVERIFY(!iconPixmap.isNull());
    // An upper limit for both sides, not an exact size, so an icon that is not square passes too.
    QVERIFY(iconPixmap.width() <= 30 && iconPixmap.height() <= 30);
    // Top to bottom: the title, then the icon left of the text.
    QVERIFY(title->geometry().bottom() < text->geometry().top());
    QVERIFY(icon->geometry().right() + 10 <= text->geometry().left());
}

void TestNotification::hoverChangesOpacity()
{
    Notification* n = popUp(Information, QStringLiteral("T"), QStringLiteral("x"), -1);
    QVERIFY(n);
    // The events are sent by hand, so the result does not depend on where the real mouse pointer
    // is. The first position is the new one, the second the old one: from outside to (5, 5), and
    // back below.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(n, &enter);
    // Full opacity is the last of the steps and reads back exactly, so no tolerance is needed.
    QCOMPARE(n->windowOpacity(), 1.0);
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(5, 5));
    QApplication::sendEvent(n, &leave);
    QVERIFY(qAbs(n->windowOpacity() - 0.7) < 0.01);
}

void TestNotification::clickClosesAndDeletes()
{
    QPointer<Notification> n = popUp(Critical, QStringLiteral("T"), QStringLiteral("x"), -1);
    QVERIFY(n);
    // No timer runs yet, so the one found active after the click was started by the click.
    QVERIFY(!n->closeTimer().isActive());

    QTest::mouseClick(n, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(n->closeTimer().isActive());
    // A click does not close the pop-up itself; it starts the timer with 100 ms, and the window is
    // still visible until that runs out.
    QCOMPARE(n->closeTimer().interval(), 100);
    QVERIFY(n->isVisible());
    // Gone as its close timer runs out, not before.
    const QSignalSpy ranOut(&n->closeTimer(), &QTimer::timeout);
    // Tells the cases apart: -1 if the pop-up was never destroyed, 0 if it went before the timer
    // ran out, 1 if after it.
    int ranOutWhenGone = -1;
    // The count is read at the moment of destruction; read after the wait, it would not show which
    // came first.
    connect(n.data(), &QObject::destroyed, this, [&] { ranOutWhenGone = ranOut.count(); });
    QTRY_VERIFY(n.isNull());
    QCOMPARE(ranOutWhenGone, 1);
}

void TestNotification::timeoutClosesAndDeletes()
{
    QPointer<Notification> n = popUp(Warning, QStringLiteral("T"), QStringLiteral("x"), 1);
    QVERIFY(n);
    // Leaves a slow machine two seconds more than the one asked for, yet stays far below a
    // warning's default of 30, so a pop-up that ignored its seconds would fail.
    QTRY_VERIFY_WITH_TIMEOUT(n.isNull(), 3000);
}

void TestNotification::focusStaysWithActiveWindow()
{
    QWidget main;
    auto* edit = new QLineEdit(&main);
    (new QVBoxLayout(&main))->addWidget(edit);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    // The input must really have the focus first, or the comparison at the end would prove
    // nothing.
    QTRY_COMPARE(QApplication::focusWidget(), edit);

    Notification* n = popUp(Warning, QStringLiteral("T"), QStringLiteral("x"), -1);
    QVERIFY(n);
    // A window can take the focus only once the window system has shown it, so the check waits for
    // that and for queued events; directly after popUp() it would come too early.
    QVERIFY(QTest::qWaitForWindowExposed(n));
    QVERIFY(runQueued());
    QTRY_COMPARE(QApplication::activeWindow(), &main);
    QCOMPARE(QApplication::focusWidget(), edit);
}

// By default a QLabel guesses from the text whether it is rich text, and would then interpret tags
// like these. The last row has a bare "<" that belongs to no tag.
void TestNotification::markupShownLiterally_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("image tag") << QStringLiteral("<b>Chief 1</b>")
                               << QStringLiteral("<img src=\"file:///etc/passwd\">");
    QTest::newRow("link") << QStringLiteral("Chief 2") << QStringLiteral("<a href=\"x\">hier</a>");
    QTest::newRow("plain") << QStringLiteral("Chief 3") << QStringLiteral("Kampfgericht 2 < 3");
}

void TestNotification::markupShownLiterally()
{
    QFETCH(QString, title);
    QFETCH(QString, text);

    Notification* n = popUp(Information, title, text, -1);
    QVERIFY(n);
    for (const char* name : {"title", "text"}) {
        auto* label = n->findChild<QLabel*>(QLatin1String(name));
        QVERIFY(label);
        // Comparing the text is not enough: QLabel::text() returns the string as it was set,
        // whatever the format. Only the format tells that tags are shown as typed.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(n->findChild<QLabel*>(QStringLiteral("title"))->text(), title);
    QCOMPARE(n->findChild<QLabel*>(QStringLiteral("text"))->text(), text);
}

void TestNotification::longTextGrowsUpwards()
{
    // Stays open while the long one is shown, so the equal bottoms below also show that a second
    // pop-up uses the same corner and is not stacked above the first.
    Notification* small = popUp(Warning, QStringLiteral("Titel"), QStringLiteral("kurz"), -1);
    const QString words = QStringLiteral("Der Chief der Fläche 2 meldet eine Unterbrechung. ").repeated(6);
    Notification* large = popUp(Warning, words, words, -1);
    QVERIFY(small && large);

    QCOMPARE(large->width(), 300);
    // Its bottom in the corner, where the short one's is.
    QCOMPARE(large->geometry().bottom(), small->geometry().bottom());
    // With width and bottom fixed, the added height can only move the top edge up.
    QVERIFY(large->height() > 2 * small->height());
    auto* text = large->findChild<QLabel*>(QStringLiteral("text"));
    QVERIFY(text->geometry().right() < 300);
    // The whole wrapped text is inside the pop-up.
    // Both wrapped texts are whole inside the pop-up.
    for (const char* name : {"title", "text"}) {
        auto* label = large->findChild<QLabel*>(QLatin1String(name));
        // heightForWidth() is the height the wrapped text needs at the label's real width; a lower
        // label would cut off its last lines.
        QVERIFY(label->height() >= label->heightForWidth(label->width()));
        QVERIFY(label->geometry().bottom() < large->height());
    }
}

void TestNotification::neverOverATitleBar_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("office");   // the inside of the office's window, its title bar above it

    // The office at its start size on a laptop's screen (1100 wide at most,
    // the free height less 40), where a window manager puts it, and
    // maximised; and a window moved down into the corner.
    QTest::newRow("1366x768, start size, left") << QSize(1366, 768) << QRect(0, 30, 1100, 688);
    // Centred: (1366 - 1100) / 2 = 133. The next row stands at the right edge: 1366 - 1100 = 266.
    QTest::newRow("1366x768, start size, centred") << QSize(1366, 768) << QRect(133, 30, 1100, 688);
    QTest::newRow("1366x768, start size, right") << QSize(1366, 768) << QRect(266, 30, 1100, 688);
    QTest::newRow("1366x768, maximised") << QSize(1366, 768) << QRect(0, 30, 1366, 698);
    QTest::newRow("1024x768, start size") << QSize(1024, 768) << QRect(0, 30, 1024, 688);
    // Here the usual corner would collide: the title bar covers x 900 to 1299 and y 660 to 689,
    // while a pop-up there covers x 1056 to 1355 and ends at y 717. The pop-up has to move
    // elsewhere.
    QTest::newRow("1366x768, moved into the corner") << QSize(1366, 768) << QRect(900, 690, 400, 300);
}

// A station's notice shown while the office's window stands on the screen:
// the notice lies in the screen's free area (above the task bar) and never
// over the office's title bar, whose buttons a click on the notice would
// miss.
void TestNotification::neverOverATitleBar()
{
    QFETCH(QSize, screen);
    QFETCH(QRect, office);

    // Takes 40 pixels off the bottom for the task bar: a 1366x768 screen leaves 1366x728.
    const QRect room(QPoint(), screen - QSize(0, 40));
    const ScreenRoomScope laptop(room);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Redozazazeruv"));
    window.setGeometry(office);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Notification* n = popUp(Critical, QStringLiteral("12:00:00  Chief  Fläche1"),
                            QStringLiteral("Das Programm ist nicht mehr erreichbar (oder wurde beendet)"), -1);
    QVERIFY(n);
    const QRect notice = n->frameGeometry();
    // Where the platform put the window's frame; its title bar above the
    // inside.
    const QRect frame = window.frameGeometry();
    // A fixed strip of 30 pixels rather than the frame's own margin, so there is something to hit
    // even where the platform draws no title bar. An inside starting at y 30 gives the strip y 0
    // to 29.
    const QRect titleBar(frame.left(), window.geometry().top() - 30, frame.width(), 30);
    // Kept in a variable because QVERIFY2 takes a bare pointer, which must stay valid until the
    // check has reported.
    const QByteArray told = QStringLiteral("notice %1,%2 %3x%4")
                                .arg(notice.x())
                                .arg(notice.y())
                                .arg(notice.width())
                                .arg(notice.height())
                                .toUtf8();
    QVERIFY2(!notice.intersects(titleBar), told.constData());
    QVERIFY2(room.contains(notice), told.constData());
}

JORV_TEST_MAIN(TestNotification)

} // namespace tst_notification
#include "tst_notification.moc"
