// The windows of one kind the application has open at the top level.
// Header only: it needs the widgets, which only the tests of the windows
// link.
#pragma once

#include <QApplication>
#include <QList>
#include <QPushButton>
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

// The first top-level window of that kind, or null.
template <class Window>
Window* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<Window*>(w))
            return window;
    }
    return nullptr;
}

// The push button of parent (or of its children) with exactly this text, or
// null.
inline QPushButton* buttonWithText(const QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}
