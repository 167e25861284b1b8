/*
 * Lays out a column of buttons: phaseColumn() makes the layout, and later phaseButton() calls
 * append to it from top to bottom.
 */
#include "phasebuttons.h"

#include <QPushButton>
#include <QVBoxLayout>

QVBoxLayout* phaseColumn(QWidget* column)
{
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 10, 0, 10);
    return layout;
}

QPushButton* phaseButton(QVBoxLayout* layout, const QString& text, const QString& name, QObject* receiver,
                         const char* member, int space)
{
    // parentWidget() is the column because phaseColumn() installed the layout on it.
    auto* button = new QPushButton(text, layout->parentWidget());
    button->setObjectName(name);
    layout->addWidget(button);
    if (receiver && member)
        QObject::connect(button, SIGNAL(clicked()), receiver, member);
    if (space > 0)
        layout->addSpacing(space);
    return button;
}
