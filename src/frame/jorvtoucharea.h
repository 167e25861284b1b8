// The scroll area the program's dialogs put around their whole content, so
// that a dialog made for a large screen stays usable on a small or touch
// screen. It fills its parent window and sizes that window to the content
// (never beyond the available desktop area); Tab never stops at the area
// itself, only at what it holds; the arrow keys that a widget held leaves
// unused scroll only where there is something to scroll and otherwise
// reach the parent; Ctrl and the
// mouse wheel enlarge or shrink the content's font (up to twice the
// application font); touch gestures are taken away from the content, so
// nothing scrolls on a touch drag.
//
// Usage: construct it with the dialog as parent, then setWidget() with the
// page that holds the controls.
#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QScrollArea>

#include <memory>

class JorvTouchArea;
class QTapAndHoldGesture;

// Touch handling for the area: one-finger drags scroll, two-finger pinches
// zoom the font. The area creates one but installs it nowhere, so none of it
// takes effect; install it on the viewport or the content to use it.
class TouchFilter : public QObject
{
public:
    explicit TouchFilter(JorvTouchArea* area);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    JorvTouchArea* m_area;
    bool m_dragging = false;
    bool m_pressOnSlider = false;
    double m_moveX = 0;
    double m_moveY = 0;
    QPoint m_start;
    QPoint m_pressPos;
    qreal m_scale = 1.0;
    int m_baseSize = 0;
    QElapsedTimer m_lastOtherUpdate;
};

class JorvTouchArea : public QScrollArea
{
public:
    // With a parent that has no layout yet, the parent gets a margin-free
    // vertical layout holding the area; a parent with a layout keeps it and
    // the caller adds the area itself.
    explicit JorvTouchArea(QWidget* parent = nullptr);
    ~JorvTouchArea() override;

    // Shows and installs the content (the area takes it over), prepares the
    // viewport for touch and refits the parent window.
    void setWidget(QWidget* content);

    // Resizes the parent window to fittedSize() of the available desktop
    // area.
    void adjustParentSize();

    // The wanted size of the area (by default its size hint) within the
    // room; when the room is lower than the least height of the content at
    // that width, wider by the vertical scroll bar that then shows, so that
    // the content keeps its width (as far as the room allows).
    QSize fittedSize(const QSize& wanted, const QSize& room) const;
    QSize fittedSize(const QSize& room) const { return fittedSize(sizeHint(), room); }

    // What the content needs (its size hint, at least its minimum size
    // hint) plus 30 pixels each way.
    QSize sizeHint() const override;

    TouchFilter* touchFilter() const { return m_touchFilter.get(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool takeEvent(QEvent* event);
    // Opens the context menu of the widget held, when the main window's
    // switch (ApplicationWindow::contextMenuOnHold) allows it.
    void contextMenuOnTapAndHold(const QTapAndHoldGesture* gesture);

    std::unique_ptr<TouchFilter> m_touchFilter;
};
