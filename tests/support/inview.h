// Whether a widget is in sight in its window as the user sees it: whole
// inside every widget that holds it (the viewport of a scroll area, a
// sub-window and the area of sub-windows, the window itself), so that no
// scroll bar and no edge hides any of it, and not squeezed below the least
// size it needs to show itself. Header only: it needs the widgets, which
// only the tests of the windows link.
#pragma once

#include <QRect>
#include <QSizePolicy>
#include <QString>
#include <QWidget>

// The part of the widget that the widgets holding it leave in sight, in its
// window's coordinates; empty while the widget is hidden.
inline QRect partInSight(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return QRect();
    const QWidget* window = widget->window();
    QRect part(widget->mapTo(window, QPoint()), widget->size());
    for (const QWidget* holder = widget->parentWidget(); holder && part.isValid(); holder = holder->parentWidget()) {
        if (holder == window) {
            part &= window->rect();
            break;
        }
        part &= QRect(holder->mapTo(window, QPoint()), holder->size());
    }
    return part;
}

// The least size the widget shows itself at, as a layout takes it: its
// own minimum where the program set one, else its minimum size hint (its
// size hint where it may not shrink), no larger than its maximum.
inline QSize leastSize(const QWidget* widget)
{
    const QSizePolicy policy = widget->sizePolicy();
    const QSize hint = widget->sizeHint();
    const QSize least = widget->minimumSizeHint();
    QSize size(policy.horizontalPolicy() == QSizePolicy::Ignored ? 0
               : policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? least.width()
                                                                      : qMax(hint.width(), least.width()),
               policy.verticalPolicy() == QSizePolicy::Ignored ? 0
               : policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? least.height()
                                                                    : qMax(hint.height(), least.height()));
    size = size.boundedTo(widget->maximumSize());
    if (widget->minimumWidth() > 0)
        size.setWidth(widget->minimumWidth());
    if (widget->minimumHeight() > 0)
        size.setHeight(widget->minimumHeight());
    return size;
}

// The whole widget is in sight, not squeezed below its least size (by
// more than the two pixels of a frame, which give way without hiding
// anything).
inline bool liesWhole(const QWidget* widget)
{
    if (!widget || widget->size().isEmpty())
        return false;
    const QSize least = leastSize(widget);
    return widget->width() >= least.width() - 2 && widget->height() >= least.height() - 2
           && partInSight(widget) == QRect(widget->mapTo(widget->window(), QPoint()), widget->size());
}

// For a failure message: where the widget lies in its window and how much
// of it is in sight.
inline QString sightOf(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("no such widget");
    if (!widget->isVisible())
        return QStringLiteral("%1 hidden").arg(widget->objectName());
    const QRect whole(widget->mapTo(widget->window(), QPoint()), widget->size());
    const QRect part = partInSight(widget);
    return QStringLiteral("%1 at %2,%3 %4x%5 (least %10x%11) in a window of %6x%7: %8x%9 of it in sight")
        .arg(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                            : widget->objectName())
        .arg(whole.x())
        .arg(whole.y())
        .arg(whole.width())
        .arg(whole.height())
        .arg(widget->window()->width())
        .arg(widget->window()->height())
        .arg(part.width())
        .arg(part.height())
        .arg(leastSize(widget).width())
        .arg(leastSize(widget).height());
}
