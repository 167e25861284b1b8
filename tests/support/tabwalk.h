// The places of a window Tab gives the keyboard, as the Tab key walks them
// and as they stand in the window. Header only: it needs the widgets, which
// only the tests of the windows link.
//
// An input is a widget of the window, shown and enabled, that holds what
// the user types or chooses: a line edit, a spin or date box, a combo box,
// a text edit, a check box, a slider, or a list, table or tree; a read-only
// text is none. A widget inside another input (the line edit of a combo or
// spin box, a table's cell editor) is part of that input. Radio buttons
// that exclude one another (an exclusive button group, or the
// auto-exclusive ones of one parent) are one input: Tab reaches the group
// once, at its checked button, and the arrow keys choose within it; it
// stands where its first button stands.
//
// A tab stop is a place Tab may give the keyboard (it takes the keyboard by
// Tab, is shown and enabled; a check box, unless it takes no keyboard at
// all): an input, a button, a tab bar, a read-only text (Tab walks its
// links). Any other place Tab stops at (the frame of a scroll area, a view
// nobody operates) takes nothing typed: what the user types after that Tab
// is lost, and the walk tells it.
//
// The order the tab stops stand in (standingOrder()) is the order a reader
// meets them, read from their places in the window: rows from top to
// bottom, each row from left to right; what one widget holds (a group box,
// a page, a scroll area, a row of buttons, a field made of several) is read
// together, where that widget stands. Among the widgets one widget holds:
// where a line from top to bottom runs through a gap at least three lines
// of text wide between widgets whose rows do not line up (the tops on one
// side are not all at tops of the other, within 4 pixels), they stand in
// columns, and those left of the line come first; else, where a line can be
// drawn across between them (none reaches over it), those above it come
// first; else those left of a line from top to bottom; each part is read
// again in the same way. So a field, the check boxes stacked beside it and
// the next field of one row are read in that row, left to right; a button
// beside two fields, as tall as both, after both; the cells of a grid row
// by row; two columns of fields under headings of their own, whose rows do
// not line up, one column after the other; the buttons below everything
// else last.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>

inline bool isInputKind(const QWidget* widget)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (const auto* box = qobject_cast<const QAbstractSpinBox*>(widget))
        return !box->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return !text->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QCheckBox*>(widget)
           || qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
           || qobject_cast<const QAbstractItemView*>(widget);
}

// Where a widget stands in its window.
inline QRect placeInWindow(const QWidget* widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

// The radio buttons the button excludes and is excluded by, itself among
// them; itself alone where it excludes none.
inline QList<QAbstractButton*> exclusiveGroupOf(QAbstractButton* radio)
{
    if (QButtonGroup* group = radio->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton*>{radio};
    if (!radio->autoExclusive() || !radio->parentWidget())
        return {radio};
    QList<QAbstractButton*> group;
    for (QObject* sibling : radio->parentWidget()->children()) {
        auto* button = qobject_cast<QRadioButton*>(sibling);
        if (button && button->autoExclusive() && !button->group())
            group << button;
    }
    return group;
}

// The radio button a group of them stands as: its first shown and enabled
// button, top to bottom, left to right.
inline QWidget* firstOfGroup(QRadioButton* radio)
{
    QWidget* first = radio;
    for (QAbstractButton* button : exclusiveGroupOf(radio)) {
        if (!button->isVisible() || !button->isEnabled())
            continue;
        const QRect at = placeInWindow(button);
        const QRect best = placeInWindow(first);
        if (at.top() < best.top() || (at.top() == best.top() && at.left() < best.left()) || !first->isVisible())
            first = button;
    }
    return first;
}

// The input the widget is, or is part of, in its window (a radio button's
// group as its first button); null for any other widget (a button, a tab
// bar).
inline QWidget* inputOf(QWidget* widget)
{
    QWidget* input = nullptr;
    for (QWidget* at = widget; at && !at->isWindow(); at = at->parentWidget()) {
        if (isInputKind(at))
            input = at;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(input))
        return firstOfGroup(radio);
    return input;
}

// The tab stop the widget is, or is part of: the input it is part of, else
// the widget itself.
inline QWidget* stopOf(QWidget* widget)
{
    QWidget* input = inputOf(widget);
    return input ? input : widget;
}

// The tab stops of the window (or of the part of it given), each once (a
// radio button of a group that Tab reaches at another of its buttons is
// none, nor is a widget that hands the keyboard on to another, as a tab
// widget does to its tab bar).
inline QList<QWidget*> tabStopsIn(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled() || !window->isAncestorOf(widget))
            continue;
        // A radio button stands for its group; a check box takes the
        // keyboard by Tab unless it takes none at all (Qt takes Tab from the
        // check boxes of a button group while one of them has the keyboard).
        const bool radio = qobject_cast<QRadioButton*>(widget) != nullptr;
        const bool tab = qobject_cast<QCheckBox*>(widget) ? widget->focusPolicy() != Qt::NoFocus
                                                          : bool(widget->focusPolicy() & Qt::TabFocus);
        if ((radio || tab) && !widget->focusProxy() && stopOf(widget) == widget)
            stops << widget;
    }
    return stops;
}

// The stop takes what is typed, or is a button, a tab bar or a text's links.
inline bool takesTheKeyboard(QWidget* stop)
{
    if (inputOf(stop) == stop || qobject_cast<QAbstractButton*>(stop) || qobject_cast<QTabBar*>(stop))
        return true;
    const auto* text = qobject_cast<QTextEdit*>(stop);
    return text && (text->textInteractionFlags() & Qt::LinksAccessibleByKeyboard);
}

// The tops of the widgets of one side stand at the tops of widgets of the
// other (within a few pixels): the two sides are columns of one grid.
inline bool rowsAlign(const QList<QWidget*>& one, const QList<QWidget*>& other)
{
    const auto within = [](const QList<QWidget*>& some, const QList<QWidget*>& all) {
        return std::all_of(some.cbegin(), some.cend(), [&all](const QWidget* a) {
            return std::any_of(all.cbegin(), all.cend(), [a](const QWidget* b) {
                return qAbs(placeInWindow(a).top() - placeInWindow(b).top()) <= 4;
            });
        });
    };
    return within(one, other) || within(other, one);
}

// The places, in items sorted for them, of the lines that can be drawn
// between the widgets (across, or from top to bottom), each with the width
// of its gap: the index of the first widget after the line.
inline QList<QPair<int, int>> cutsOf(QList<QWidget*>& items, bool across)
{
    const auto start = [across](const QWidget* w) {
        return across ? placeInWindow(w).top() : placeInWindow(w).left();
    };
    const auto end = [across](const QWidget* w) {
        const QRect at = placeInWindow(w);
        return across ? at.top() + at.height() : at.left() + at.width();
    };
    std::stable_sort(items.begin(), items.end(), [&start](QWidget* a, QWidget* b) { return start(a) < start(b); });
    QList<QPair<int, int>> cuts;
    int reach = end(items.first());
    for (int cut = 1; cut < items.size(); ++cut) {
        if (start(items.at(cut)) >= reach)
            cuts << qMakePair(cut, start(items.at(cut)) - reach);
        reach = qMax(reach, end(items.at(cut)));
    }
    return cuts;
}

// The widgets in reading order (see above), with what each holds read in
// its place.
inline QList<QWidget*> readingOrder(QList<QWidget*> items, const std::function<QList<QWidget*>(QWidget*)>& read)
{
    if (items.size() > 1) {
        const auto split = [&read](const QList<QWidget*>& sorted, int cut) {
            return readingOrder(sorted.mid(0, cut), read) + readingOrder(sorted.mid(cut), read);
        };
        // Columns set apart by a wide gap, whose rows do not line up, are
        // read one after the other; else rows; else columns.
        QList<QWidget*> columns = items;
        const QList<QPair<int, int>> columnCuts = cutsOf(columns, false);
        const int wide = 3 * items.first()->window()->fontMetrics().height();
        for (const auto& cut : columnCuts) {
            if (cut.second >= wide && !rowsAlign(columns.mid(0, cut.first), columns.mid(cut.first)))
                return split(columns, cut.first);
        }
        QList<QWidget*> rows = items;
        const QList<QPair<int, int>> rowCuts = cutsOf(rows, true);
        if (!rowCuts.isEmpty())
            return split(rows, rowCuts.first().first);
        if (!columnCuts.isEmpty())
            return split(columns, columnCuts.first().first);
        std::stable_sort(items.begin(), items.end(), [](QWidget* a, QWidget* b) {
            const QRect pa = placeInWindow(a);
            const QRect pb = placeInWindow(b);
            return pa.top() != pb.top() ? pa.top() < pb.top() : pa.left() < pb.left();
        });
    }
    QList<QWidget*> order;
    for (QWidget* item : qAsConst(items))
        order << read(item);
    return order;
}

// The stops in the order they stand (see above), in the widget (at first
// the window or the part of it given) that holds them all.
inline QList<QWidget*> standingOrder(QWidget* block, const QList<QWidget*>& stops)
{
    // What stands in this widget: the widgets it holds directly that are
    // stops or hold stops.
    QList<QWidget*> items;
    for (QWidget* stop : stops) {
        QWidget* item = stop;
        while (item->parentWidget() && item->parentWidget() != block)
            item = item->parentWidget();
        if (!items.contains(item))
            items << item;
    }
    return readingOrder(items, [&stops](QWidget* item) {
        // A widget that is a stop itself comes before what it holds.
        QList<QWidget*> order;
        if (stops.contains(item))
            order << item;
        QList<QWidget*> inside;
        for (QWidget* stop : stops) {
            if (stop != item && item->isAncestorOf(stop))
                inside << stop;
        }
        if (!inside.isEmpty())
            order << standingOrder(item, inside);
        return order;
    });
}

inline QList<QWidget*> standingOrder(QWidget* window)
{
    return standingOrder(window, tabStopsIn(window));
}

// Where Tab took the keyboard, stop by stop.
struct TabWalk
{
    // Each tab stop Tab gave the keyboard; a list or table that Tab walks
    // cell by cell, a date box walked part by part, is one stop.
    QList<QWidget*> stops;
    // Empty, or why the walk ended before it came round: the keyboard left
    // the window, Tab stayed in a text or stopped where nothing typed
    // goes, or it never came back.
    QString fault;
};

// A widget as a failure message names it: its object name, else its class
// and place in the window.
inline QString widgetName(const QWidget* widget)
{
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    const QPoint at = widget->mapTo(widget->window(), QPoint());
    return QStringLiteral("%1@%2,%3")
        .arg(QString::fromLatin1(widget->metaObject()->className()))
        .arg(at.x())
        .arg(at.y());
}

inline QString widgetNames(const QList<QWidget*>& widgets)
{
    QStringList names;
    for (const QWidget* widget : widgets)
        names << widgetName(widget);
    return names.join(QStringLiteral(", "));
}

// From the first stop, Tab pressed where the keyboard is, as the window
// system gives keys, until the keyboard is back there.
inline TabWalk walkTab(QWidget* window, QWidget* first)
{
    TabWalk walk;
    window->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(window->window())) {
        walk.fault = QStringLiteral("the window does not take the keyboard");
        return walk;
    }
    first->setFocus(Qt::TabFocusReason);
    QWidget* at = first;
    walk.stops << first;
    // More keys than any window of the office has places for Tab.
    for (int key = 0; key < 1000; ++key) {
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !window->isAncestorOf(focus)) {
            walk.fault = QStringLiteral("the keyboard left the window");
            return walk;
        }
        QWidget* stop = stopOf(focus);
        if (stop == at) {
            // A list, a table, a date's parts and a text's links are walked
            // one by one. The only stop of a window is come round to; any
            // other keeps the keyboard for good (an editable text takes
            // Tab as a character).
            if (qobject_cast<QAbstractItemView*>(stop) || qobject_cast<QAbstractSpinBox*>(stop)
                || (inputOf(stop) != stop && qobject_cast<QTextEdit*>(stop)))
                continue;
            if (stop == first)
                return walk;
            walk.fault = QStringLiteral("Tab stays in ") + widgetName(stop);
            return walk;
        }
        if (!takesTheKeyboard(stop)) {
            walk.fault = QStringLiteral("Tab stops at %1 (%2), which takes nothing typed")
                             .arg(widgetName(stop), QString::fromLatin1(stop->metaObject()->className()));
            return walk;
        }
        if (stop == first)
            return walk;
        walk.stops << stop;
        at = stop;
    }
    walk.fault = QStringLiteral("Tab does not come round, it ends in ") + widgetName(at);
    return walk;
}
