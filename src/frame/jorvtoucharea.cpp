/*
 * Scrolls its content by finger and zooms it by changing its own font, then sizes the parent to
 * match. Events of the area and of its viewport both pass through takeEvent(), which handles Ctrl
 * with the wheel and the gestures; TouchFilter sees the events of the objects it is installed on
 * and handles touches with one or two fingers. Both ways of zooming end in setFont() and
 * adjustParentSize(), under the same upper limit. A new size reaches the parent through sizeHint()
 * and fittedSize().
 */
#include "jorvtoucharea.h"

#include "applicationwindow.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// The upper limit of both zooms: with an application font of 10 points it is 20. For a font set in
// pixels Qt gives -1, the limit becomes -2, and the size checks of the callers then leave the font
// as it is.
int maxPointSize()
{
    return 2 * QApplication::font().pointSize();
}

// Drops the fraction towards zero, so a move of 0.9 does nothing and -12.7 moves by -12, and stays
// within the bar's range.
void moveBar(QScrollBar* bar, double delta)
{
    if (bar)
        bar->setValue(qBound(bar->minimum(), bar->value() + int(std::trunc(delta)), bar->maximum()));
}

} // namespace

TouchFilter::TouchFilter(JorvTouchArea* area) : m_area(area)
{
}

// Returning true keeps an event from the watched object, returning false lets it through.
bool TouchFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Comes before the test for focus and pointer, so moves without a pressed button are held back
    // from every watched object, wherever the pointer is.
    if (event->type() == QEvent::MouseMove
        && static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton) {
        event->accept();
        return true;
    }
    if (!m_area->hasFocus() && !m_area->underMouse())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Kept until the next press, so that touch updates leave the dragging of a scroll bar or
        // slider to that control.
        m_pressOnSlider = qobject_cast<QAbstractSlider*>(watched) != nullptr;
        m_pressPos = static_cast<QMouseEvent*>(event)->globalPos();
        m_dragging = false;
        return false;
    case QEvent::TouchBegin:
        m_dragging = false;
        m_scale = 1.0;
        // The zoom multiplies this starting size, not the current font, so the rounding to whole
        // points does not add up during one touch.
        m_baseSize = m_area->font().pointSize();
        event->accept();
        return false;
    case QEvent::TouchUpdate: {
        if (m_pressOnSlider)
            return false;
        const QList<QTouchEvent::TouchPoint> points = static_cast<QTouchEvent*>(event)->touchPoints();
        if (points.size() == 1) {
            // Last position minus the new one: a finger going up from 300 to 280 gives 20, the bar
            // moves down by 20, and the content follows the finger.
            const QPointF move = points[0].lastScreenPos() - points[0].screenPos();
            moveBar(m_area->horizontalScrollBar(), move.x());
            moveBar(m_area->verticalScrollBar(), move.y());
            m_dragging = true;
            event->accept();
            return true;
        }
        if (points.size() == 2) {
            // The change in distance between the fingers is the factor. From 200 to 250 the scale
            // is 1.25, and a base of 10 points gives 12; on to 270 it is 1.35 and gives 13.
            const qreal before = QLineF(points[0].lastScreenPos(), points[1].lastScreenPos()).length();
            const qreal now = QLineF(points[0].screenPos(), points[1].screenPos()).length();
            // Two touch points at the same place have the distance 0, which cannot be divided by.
            if (before > 0)
                m_scale *= now / before;
            const int size = qMin(int(m_scale * m_baseSize), maxPointSize());
            // Many updates end in the same whole size; skipping those saves laying out the content
            // and resizing the parent each time.
            if (size > 1 && size != m_area->font().pointSize()) {
                QFont font = m_area->font();
                font.setPointSize(size);
                m_area->setFont(font);
                m_area->adjustParentSize();
            }
            event->accept();
            return true;
        }
        m_lastOtherUpdate.start();
        return false;
    }
    case QEvent::TouchEnd:
        if (!m_start.isNull() && m_moveX == 0 && m_moveY == 0) {
            if (QWidget* child = m_area->childAt(m_start)) {
                QMouseEvent click(QEvent::MouseButtonDblClick, child->mapFrom(m_area, m_start),
                                  m_area->mapToGlobal(m_start), Qt::LeftButton, Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(child, &click);
            }
        }
        m_moveX = m_moveY = 0;
        m_start = QPoint();
        m_pressPos = QPoint();
        m_scale = 1.0;
        return false;
    default:
        return false;
    }
}

JorvTouchArea::JorvTouchArea(QWidget* parent)
    : QScrollArea(parent), m_touchFilter(new TouchFilter(this))
{
    // Fills a parent that has no layout. A caller that wants its own layout has to set it on the
    // parent before making the area.
    if (parent && !parent->layout()) {
        auto* layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(this);
    }
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents);
    setFrameShadow(QFrame::Plain);
    setFrameShape(QFrame::NoFrame);
    // Only what it holds takes the keyboard: a Tab to the area's own frame
    // would lose what is typed next.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The content is stretched with the area, so scroll bars are needed only where the area is
    // smaller than the content can become.
    setWidgetResizable(true);
}

JorvTouchArea::~JorvTouchArea() = default;

// QScrollArea::setWidget() is not virtual, so this version runs only when called on a
// JorvTouchArea. With null the widget held so far stays, and the viewport and the parent's size
// are still set up.
void JorvTouchArea::setWidget(QWidget* content)
{
    if (content) {
        content->show();
        QScrollArea::setWidget(content);
    }
    // The fingers land on the viewport, which covers the area, so it needs the touch attributes as
    // well. The gestures grabbed here come back through viewportEvent().
    if (QWidget* port = viewport()) {
        port->setAttribute(Qt::WA_AcceptTouchEvents);
        port->setAttribute(Qt::WA_TouchPadAcceptSingleTouchEvents);
        for (Qt::GestureType type : { Qt::PanGesture, Qt::PinchGesture, Qt::SwipeGesture, Qt::TapAndHoldGesture })
            port->grabGesture(type, Qt::ReceivePartialGestures);
    }
    adjustParentSize();
}

// Resizes the parent, not just the area, so that a dialog around it grows and shrinks with the
// font.
void JorvTouchArea::adjustParentSize()
{
    updateGeometry();
    adjustSize();
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The limit is the screen without task bars and the like. Without a screen the area's own hint
    // is the limit.
    parent->resize(fittedSize(screen ? screen->availableGeometry().size() : sizeHint()));
}

// Cuts the wanted size to the room and makes up for the width a vertical scroll bar takes. With
// 600 by 900 wanted, a room of 800 by 700, content at least 870 high and a bar 17 wide, the result
// is 617 by 700.
QSize JorvTouchArea::fittedSize(const QSize& wanted, const QSize& room) const
{
    QSize size = wanted.boundedTo(room);
    if (const QWidget* content = widget()) {
        // Below this height at that width the content scrolls up and down.
        const int least = content->hasHeightForWidth() ? content->heightForWidth(size.width())
                                                       : content->minimumSizeHint().height();
        if (least > size.height())
            size.rwidth() += verticalScrollBar()->sizeHint().width();
    }
    // Cut again, since the added bar may have gone past the room: a width of 800 in a room of 800
    // would have become 817.
    return size.boundedTo(room);
}

QSize JorvTouchArea::sizeHint() const
{
    // Takes the larger of hint and minimum in each direction: a hint of 200 by 100 and a minimum
    // of 250 by 80 give 280 by 130, with the 30 pixels added.
    if (const QWidget* content = widget())
        return content->sizeHint().expandedTo(content->minimumSizeHint()) + QSize(30, 30);
    return QScrollArea::sizeHint();
}

bool JorvTouchArea::event(QEvent* event)
{
    return takeEvent(event) || QScrollArea::event(event);
}

// Qt passes the viewport's events here rather than to event(). One taken here does not reach the
// scrolling, so Ctrl with the wheel zooms without moving the content.
bool JorvTouchArea::viewportEvent(QEvent* event)
{
    return takeEvent(event) || QScrollArea::viewportEvent(event);
}

// An arrow key scrolls only while the bar for its direction is visible; otherwise it is ignored
// and so goes on to the parent widget.
void JorvTouchArea::keyPressEvent(QKeyEvent* event)
{
    if (!event) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    const QScrollBar* bar = nullptr;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        bar = verticalScrollBar();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        bar = horizontalScrollBar();
        break;
    default:
        QScrollArea::keyPressEvent(event);
        return;
    }
    if (bar && bar->isVisible())
        QScrollArea::keyPressEvent(event);
    else
        event->ignore();
}

// The step shared by the area's own events and those of its viewport: true
// when the event is taken here.
bool JorvTouchArea::takeEvent(QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl the wheel is left to the normal scrolling.
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return false;
        const int current = font().pointSize();
        // Qt counts 120 for one notch, so 240 turns 10 points into 12. A finer step such as 60
        // gives 0 and leaves the size alone.
        const int size = qMin(current + wheel->angleDelta().y() / 120, maxPointSize());
        if (size != current && size > 0) {
            QFont bigger = font();
            bigger.setPointSize(size);
            setFont(bigger);
            adjustParentSize();
        }
        // Taken at the limits too, or the content would start to scroll once the zoom can go no
        // further.
        wheel->accept();
        return true;
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (QGesture* hold = gestures->gesture(Qt::TapAndHoldGesture)) {
            // The gesture is reported in several states; waiting for the last one opens a single
            // menu for each hold.
            if (hold->state() == Qt::GestureFinished)
                contextMenuOnTapAndHold(static_cast<QTapAndHoldGesture*>(hold));
        }
        // Pan, pinch and swipe are taken here as well, without any action.
        gestures->accept();
        return true;
    }
    return false;
}

void JorvTouchArea::contextMenuOnTapAndHold(const QTapAndHoldGesture* gesture)
{
    const QPoint global(int(gesture->position().x()), int(gesture->position().y()));
    // childAt() expects the area's own coordinates, while the menu event also carries the position
    // on the screen.
    const QPoint local = mapFromGlobal(global);
    QWidget* child = childAt(local);
    // Nothing is sent where no child lies under the finger or the application has the menu on hold
    // switched off.
    if (child && ApplicationWindow::contextMenuOnHold()) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, local, global);
        QApplication::sendEvent(child, &menu);
    }
}
