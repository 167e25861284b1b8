/*
 * Enlarges and emboldens the button's font once at construction and redirects two mouse events.
 */
#include "labelbutton.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

LabelButton::LabelButton(QWidget* parent)
    : QPushButton(parent)
{
    QFont big = font();
    // pointSize() is -1 for a font set in pixels, so that case scales the pixel size instead.
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() + 12);
    else
        big.setPixelSize(int(big.pixelSize() * 1.5));
    big.setWeight(75);
    setFont(big);
    setFocusPolicy(Qt::NoFocus);
}

void LabelButton::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The plain widget hands a double click on as a press.
    QWidget::mouseDoubleClickEvent(e);
}

void LabelButton::contextMenuEvent(QContextMenuEvent* e)
{
    emit doubleClicked();
    e->accept();
}
