// The windows of one kind the application has open at the top level.
// Header only: it needs the widgets, which only the tests of the windows
// link.
#pragma once

#include <QApplication>
#include <QList>
#include <QWidget>

template <class Window>
QList<Window*> openWindows()
{
    QList<Window*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w))
            found.append(window);
    }
    return found;
}
