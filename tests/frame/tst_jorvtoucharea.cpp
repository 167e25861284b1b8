/*
 * Checks how JorvTouchArea sizes its parent window to its content, zooms its font and handles
 * wheel, key, gesture and touch input. A typical test builds a parent, puts an area in it and
 * calls setWidget, after which the parent must already have its new size. Input then arrives as
 * hand-made events, and the outcome is read from the scroll bars, the font size and the parent's
 * size. Expected sizes rest on the content's hint plus 30 pixels in each direction, cut to the
 * available screen. Expected font sizes rest on the 9 points that initTestCase sets for the
 * application.
 */
#include "frame/applicationwindow.h"
#include "frame/jorvtoucharea.h"
#include "testsupport.h"

#include <QGestureEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include "testmain.h"

namespace tst_jorvtoucharea {

namespace {

// Content of a fixed size, like a page of controls that cannot shrink.
class SizedWidget : public QWidget
{
public:
    explicit SizedWidget(const QSize& hint) : hint(hint) {}
    QSize sizeHint() const override { return hint; }
    // Equal to the size hint on purpose: with a smaller minimum a resizing scroll area could
    // squeeze the content into its viewport, and no scroll bars would show.
    QSize minimumSizeHint() const override { return hint; }
    QSize hint;
};

// A window that records the keys that reach it.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.append(event->key());
        // Accepting ends the key's way up the parent chain here.
        event->accept();
    }
};

// Size of the primary screen without the space reserved by the desktop, such as task bars. Tests
// derive their oversized content from it, so that it is too large whatever the screen.
QSize available()
{
    return QGuiApplication::primaryScreen()->availableGeometry().size();
}

// An area in the parent window with this content, the window shown.
JorvTouchArea* shownArea(QWidget& parent, QWidget* content)
{
    // The parent owns the area and deletes it, so the returned pointer is valid only as long as
    // the parent lives.
    auto* area = new JorvTouchArea(&parent);
    area->setWidget(content);
    parent.show();
    // Null means that the window was not exposed in time; callers check this before they use the
    // area.
    return QTest::qWaitForWindowExposed(&parent) ? area : nullptr;
}

QList<int> repeated(int count, int value)
{
    QList<int> list;
    for (int i = 0; i < count; ++i)
        list.append(value);
    return list;
}

// Sends one vertical wheel step to the middle of the target. The result of sendEvent is returned,
// and the event's own accepted flag comes back through the pointer, since the two can differ.
bool sendWheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers, bool* accepted)
{
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(centre, target->mapToGlobal(centre.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    // Cleared first, so that a set flag afterwards comes from the handling of the event and not
    // from its initial state.
    wheel.setAccepted(false);
    const bool taken = QApplication::sendEvent(target, &wheel);
    *accepted = wheel.isAccepted();
    return taken;
}

// Builds a moving finger from its previous and current screen positions. Only the screen
// coordinates are filled in, so a test using this covers code that reads those and not the
// widget-relative ones.
QTouchEvent::TouchPoint touchPoint(int id, const QPointF& last, const QPointF& now)
{
    QTouchEvent::TouchPoint point(id);
    point.setState(Qt::TouchPointMoved);
    point.setLastScreenPos(last);
    point.setScreenPos(now);
    return point;
}

} // namespace

// Qt Test runs initTestCase first and then the other private slots in the order of declaration. A
// slot ending in _data supplies the rows for the slot of the same name without that ending.
class TestJorvTouchArea : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refitsParent_data();
    void refitsParent();
    void tooLowKeepsTheContentWidth();
    void withoutContent();
    void parentWithLayoutKeepsIt();
    void ctrlWheelZoom_data();
    void ctrlWheelZoom();
    void zoomRefitsParent();
    void wheelWithoutCtrlScrolls();
    void arrowKeysWithoutScrollBarsReachParent();
    void arrowKeysScrollWhenBarsShow();
    void gesturesConsumed();
    void touchFilterIsIdle();
    void touchFilterDragAndPinch();

private:
    PromptRecorder prompts;
};

void TestJorvTouchArea::initTestCase()
{
    // A fixed base size makes the zoom results predictable: the upper limit of twice the
    // application font becomes 18.
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
}

void TestJorvTouchArea::refitsParent_data()
{
    QTest::addColumn<QSize>("hint");
    QTest::addColumn<QSize>("parentSize");
    QTest::addColumn<bool>("scrollBars");
    const QSize screen = available();
    // 500 x 300 plus 30 each way gives 530 x 330, which needs a screen at least that large.
    QTest::newRow("fits") << QSize(500, 300) << QSize(530, 330) << false;
    QTest::newRow("larger than the screen") << screen + QSize(500, 500) << screen << true;
    // Only the width is cut to the screen. The height stays at 200 + 30 = 230, with nothing added
    // for the horizontal scroll bar.
    QTest::newRow("too wide") << QSize(screen.width() + 100, 200) << QSize(screen.width(), 230) << true;
}

void TestJorvTouchArea::refitsParent()
{
    QFETCH(QSize, hint);
    QFETCH(QSize, parentSize);
    QFETCH(bool, scrollBars);
    QWidget parent;
    auto* area = new JorvTouchArea(&parent);
    // The constructor alone must have given the bare parent a layout without margins and put the
    // area in it.
    QVERIFY(parent.layout());
    QCOMPARE(parent.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(parent.layout()->indexOf(area), 0);
    QCOMPARE(area->frameShape(), QFrame::NoFrame);
    QVERIFY(area->testAttribute(Qt::WA_AcceptTouchEvents));

    auto* content = new SizedWidget(hint);
    area->setWidget(content);
    QCOMPARE(area->widget(), content);
    QCOMPARE(area->sizeHint(), hint + QSize(30, 30));
    // Compared before show(), so setWidget itself has to resize the parent.
    QCOMPARE(parent.size(), parentSize);
    QVERIFY(area->viewport()->testAttribute(Qt::WA_AcceptTouchEvents));

    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    // The bars settle while events are processed after the window is shown, hence the retrying
    // comparison.
    QTRY_COMPARE(area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible(), scrollBars);
    QVERIFY(prompts.prompts.isEmpty());
}

// Content that is too high needs a vertical bar, and the bar's width is added to the window so
// that it does not take room from the content and force a horizontal bar as well.
void TestJorvTouchArea::tooLowKeepsTheContentWidth()
{
    QWidget parent;
    auto* area = new JorvTouchArea(&parent);
    area->setWidget(new SizedWidget(QSize(400, 2000)));
    const int bar = area->verticalScrollBar()->sizeHint().width();
    QVERIFY(bar > 0);
    // Holds on a screen lower than 2030 pixels and at least 430 pixels plus the bar wide.
    QCOMPARE(parent.size(), QSize(430 + bar, available().height()));
    QCOMPARE(area->fittedSize(QSize(1280, 800)), QSize(430 + bar, 800));
    // The limit wins over the width needed: 430 plus the bar is cut to 300.
    QCOMPARE(area->fittedSize(QSize(300, 800)), QSize(300, 800));
    // 2000 + 30 = 2030 fits into 2100, so no bar width is added.
    QCOMPARE(area->fittedSize(QSize(1280, 2100)), QSize(430, 2030));

    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(prompts.prompts.isEmpty());
}

void TestJorvTouchArea::withoutContent()
{
    QWidget parent;
    auto* area = new JorvTouchArea(&parent);
    const QSize before = area->sizeHint();
    // A plain scroll area with the same frame and resize settings serves as the reference, which
    // avoids fixed numbers that depend on style and font.
    QScrollArea plain;
    plain.setFrameShape(QFrame::NoFrame);
    plain.setWidgetResizable(true);
    QCOMPARE(before, plain.sizeHint());
    // Setting no content must still fit the parent, here to the hint of the empty area.
    area->setWidget(nullptr);
    QCOMPARE(parent.size(), before.boundedTo(available()));

    JorvTouchArea orphan;                        // no parent: nothing to fit
    orphan.setWidget(new SizedWidget(QSize(100, 100)));
    QCOMPARE(orphan.sizeHint(), QSize(130, 130));
}

void TestJorvTouchArea::parentWithLayoutKeepsIt()
{
    // Created before the area, so that it is there to catch the warning Qt prints when a second
    // layout is set on a widget that already has one.
    DebugLog log;
    QWidget parent;
    auto* own = new QHBoxLayout(&parent);
    auto* area = new JorvTouchArea(&parent);
    QCOMPARE(parent.layout(), own);
    // The area must not add itself to a layout it did not create; placing it is left to the
    // caller.
    QCOMPARE(own->count(), 0);
    own->addWidget(area);
    area->setWidget(new SizedWidget(QSize(200, 100)));
    QCOMPARE(parent.size(), QSize(230, 130));
    QVERIFY2(log.messages.isEmpty(), qPrintable(log.messages.join(QLatin1Char('\n'))));
}

void TestJorvTouchArea::ctrlWheelZoom_data()
{
    QTest::addColumn<bool>("onViewport");
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("pointSize");
    for (bool viewport : { false, true }) {
        const char* where = viewport ? "viewport" : "area";
        QTest::addRow("%s: one notch up", where) << viewport << QList<int>{ 120 } << 10;
        QTest::addRow("%s: two notches in one event", where) << viewport << QList<int>{ 240 } << 11;
        // 9 + 12 would be 21, so the limit of 18 is reached after nine notches and the last three
        // change nothing.
        QTest::addRow("%s: up stops at twice the application font", where)
            << viewport << repeated(12, 120) << 18;
        // 3600 / 120 = 30 steps in a single event, which must be limited in the same way as many
        // single steps.
        QTest::addRow("%s: one big step is capped", where) << viewport << QList<int>{ 120 * 30 } << 18;
        // 9 - 12 would be -3; the size stays at 1, as a font needs a positive point size.
        QTest::addRow("%s: down stops at 1", where) << viewport << repeated(12, -120) << 1;
        // Each delta is less than one notch of 120 and counts as zero steps. Remainders are not
        // carried over: 119 + 60 would otherwise make a notch.
        QTest::addRow("%s: small deltas change nothing", where) << viewport << QList<int>{ 119, 60, -119 } << 9;
        QTest::addRow("%s: down and up", where) << viewport << QList<int>{ -120, -120, 120 } << 8;
    }
}

void TestJorvTouchArea::ctrlWheelZoom()
{
    QFETCH(bool, onViewport);
    QFETCH(QList<int>, deltas);
    QFETCH(int, pointSize);
    QWidget parent;
    auto* area = new JorvTouchArea(&parent);
    area->setWidget(new QLabel(QStringLiteral("Text")));
    QCOMPARE(area->font().pointSize(), 9);
    QWidget* target = onViewport ? area->viewport() : area;
    for (int delta : deltas) {
        bool accepted = false;
        // The event must be taken whether it starts at the viewport or at the area itself.
        QVERIFY(sendWheel(target, delta, Qt::ControlModifier, &accepted));
        QVERIFY(accepted);
    }
    QCOMPARE(area->font().pointSize(), pointSize);
    // The content has no font of its own, so it inherits the zoomed one from the area.
    QCOMPARE(area->widget()->font().pointSize(), pointSize);
}

void TestJorvTouchArea::zoomRefitsParent()
{
    QWidget parent;
    auto* area = new JorvTouchArea(&parent);
    area->setWidget(new QLabel(QStringLiteral("A line of text that grows with its font")));
    const QSize before = parent.size();
    bool accepted = false;
    // Three notches in one event: 9 + 3 = 12 points. The label's hint grows with the font, and the
    // parent has to follow without another setWidget.
    sendWheel(area, 3 * 120, Qt::ControlModifier, &accepted);
    QCOMPARE(area->font().pointSize(), 12);
    QVERIFY(parent.width() > before.width());
    QVERIFY(parent.height() > before.height());
    QCOMPARE(parent.size(), area->sizeHint().boundedTo(available()));
}

void TestJorvTouchArea::wheelWithoutCtrlScrolls()
{
    QWidget parent;
    JorvTouchArea* area = shownArea(parent, new SizedWidget(available() * 3));
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible());
    bool accepted = false;
    // A negative delta turns the wheel towards the user, which scrolls down and raises the bar's
    // value from 0.
    sendWheel(area->viewport(), -120, Qt::NoModifier, &accepted);
    QVERIFY(area->verticalScrollBar()->value() > 0);
    QCOMPARE(area->font().pointSize(), 9);
}

void TestJorvTouchArea::arrowKeysWithoutScrollBarsReachParent()
{
    KeyRecorder parent;
    JorvTouchArea* area = shownArea(parent, new SizedWidget(QSize(100, 100)));
    QVERIFY(area);
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    const QList<int> keys = { Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right };
    // The keys go to the area, so the parent records them only if the area passes them on, once
    // each and in order.
    for (int key : keys)
        QTest::keyClick(area, Qt::Key(key));
    QCOMPARE(parent.keys, keys);
}

void TestJorvTouchArea::arrowKeysScrollWhenBarsShow()
{
    KeyRecorder parent;
    JorvTouchArea* area = shownArea(parent, new SizedWidget(available() * 2));
    QVERIFY(area);
    QTRY_VERIFY(area->verticalScrollBar()->isVisible() && area->horizontalScrollBar()->isVisible());
    QTest::keyClick(area, Qt::Key_Down);
    QTest::keyClick(area, Qt::Key_Right);
    QVERIFY(area->verticalScrollBar()->value() > 0);
    QVERIFY(area->horizontalScrollBar()->value() > 0);
    // Keys used for scrolling must not reach the parent too, or one key press would act twice.
    QVERIFY(parent.keys.isEmpty());
}

void TestJorvTouchArea::gesturesConsumed()
{
    QWidget parent;
    JorvTouchArea* area = shownArea(parent, new SizedWidget(available() * 2));
    QVERIFY(area);
    QPanGesture pan;
    // An offset that would scroll the content if the area acted on the pan; both bars must still
    // be at 0 in the end.
    pan.setOffset(QPointF(0, -200));
    QSwipeGesture swipe;
    QTapAndHoldGesture hold;
    QPinchGesture pinch;
    for (QGesture* gesture : QList<QGesture*>{ &pan, &swipe, &hold, &pinch }) {
        // Gestures reach the viewport, which grabbed them, and the area's own
        // event handling takes them in the same way.
        QGestureEvent onViewport({ gesture });
        onViewport.setAccepted(false);
        QVERIFY(QApplication::sendEvent(area->viewport(), &onViewport));
        QVERIFY(onViewport.isAccepted(gesture));
        QGestureEvent onArea({ gesture });
        onArea.setAccepted(false);
        // Called through QObject, where event() is public; the virtual call still ends in the
        // area's own handler.
        QVERIFY(static_cast<QObject*>(area)->event(&onArea));
        QVERIFY(onArea.isAccepted());
    }
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    QCOMPARE(area->horizontalScrollBar()->value(), 0);
    QVERIFY(!ApplicationWindow::contextMenuOnHold());
}

void TestJorvTouchArea::touchFilterIsIdle()
{
    // The filter exists, owned by the area and not by a Qt parent; a mouse
    // move without buttons is all it swallows wherever it would be installed.
    JorvTouchArea area;
    area.setWidget(new QLabel(QStringLiteral("x")));
    TouchFilter* filter = area.touchFilter();
    QVERIFY(filter);
    // Without a Qt parent the filter is not deleted as a child, so it must not be used after the
    // area is gone.
    QVERIFY(!filter->parent());
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QVERIFY(filter->eventFilter(area.viewport(), &move));
    QMouseEvent drag(QEvent::MouseMove, QPointF(1, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!filter->eventFilter(area.viewport(), &drag));
}

void TestJorvTouchArea::touchFilterDragAndPinch()
{
    QWidget parent;
    JorvTouchArea* area = shownArea(parent, new SizedWidget(available() * 2));
    QVERIFY(area);
    TouchFilter* filter = area->touchFilter();

    // Neither focus nor mouse on the area: touches are not looked at.
    area->clearFocus();
    // Set by hand, as the real mouse pointer may be anywhere during the test.
    area->setAttribute(Qt::WA_UnderMouse, false);
    QTouchEvent ignored(QEvent::TouchUpdate, nullptr, Qt::NoModifier, Qt::TouchPointMoved,
                        { touchPoint(0, QPointF(100, 100), QPointF(90, 80)) });
    QVERIFY(!filter->eventFilter(area->viewport(), &ignored));
    QCOMPARE(area->verticalScrollBar()->value(), 0);

    // Being under the mouse is enough by itself; the focus stays cleared.
    area->setAttribute(Qt::WA_UnderMouse);
    QTouchEvent begin(QEvent::TouchBegin);
    // The start of a touch is passed on; the updates that follow are consumed.
    QVERIFY(!filter->eventFilter(area->viewport(), &begin));
    // One finger drags the content: the bars move by the finger's way back.
    QTouchEvent drag(QEvent::TouchUpdate, nullptr, Qt::NoModifier, Qt::TouchPointMoved,
                     { touchPoint(0, QPointF(100, 100), QPointF(90.7, 79.2)) });
    QVERIFY(filter->eventFilter(area->viewport(), &drag));
    // 100 - 90.7 = 9.3 and 100 - 79.2 = 20.8 give 9 and 20: the fraction is dropped, not rounded.
    QCOMPARE(area->horizontalScrollBar()->value(), 9);
    QCOMPARE(area->verticalScrollBar()->value(), 20);

    // Two fingers twice as far apart: the font doubles, up to twice the
    // application font.
    QTouchEvent pinch(QEvent::TouchUpdate, nullptr, Qt::NoModifier, Qt::TouchPointMoved,
                      { touchPoint(0, QPointF(100, 100), QPointF(50, 100)),
                        touchPoint(1, QPointF(200, 100), QPointF(250, 100)) });
    // The fingers were 100 apart and are now 200 apart, a factor of 2, so 9 points become 18.
    QVERIFY(filter->eventFilter(area->viewport(), &pinch));
    QCOMPARE(area->font().pointSize(), 18);
    // The same pinch again would give 36 points; the limit keeps 18, and the event is still
    // consumed.
    QVERIFY(filter->eventFilter(area->viewport(), &pinch));
    QCOMPARE(area->font().pointSize(), 18);
}

JORV_TEST_MAIN(TestJorvTouchArea)

} // namespace tst_jorvtoucharea
#include "tst_jorvtoucharea.moc"
