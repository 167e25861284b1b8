/*
 * The event filter consults only the flag in memory, which starts false, so tool tips stay
 * swallowed until setTooltip(true) runs.
 */
#include "tooltipeater.h"

#include "core/jorvprops.h"

#include <QEvent>

void TooltipEater::setTooltip(bool enable)
{
    enabled = enable;
    JorvProps::setInt("TOOLTIP", enable ? 1 : 0);
}

bool TooltipEater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !enabled) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
