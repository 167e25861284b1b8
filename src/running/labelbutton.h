// The big time button of the operated clock: a push button in an enlarged
// bold font that takes no focus. A press acts as on any push button (a double
// click arrives as a second press); a context-menu request (right button or
// menu key) emits doubleClicked() instead of opening a menu.
#pragma once

#include <QPushButton>

class LabelButton : public QPushButton
{
    Q_OBJECT
public:
    explicit LabelButton(QWidget* parent);

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};
