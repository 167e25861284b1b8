/*
 * Creates actions that carry a number and places them by it in a widget's action list. The
 * constructors all end in init, which stores the id and then looks for the first entry not below
 * it; insertMenu does the same for sub-menus. The list is never sorted, so the order holds only if
 * entries are filed by id from the start.
 */
#include "jorvaction.h"

#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace {

// The first action of the widget with an id at least id; null when none.
QAction* firstFrom(const QWidget* widget, int id)
{
    // With entries 10, 20 and 30, id 20 finds the existing 20, so a newcomer with an equal id
    // lands before it; id 31 finds none.
    const QList<QAction*> actions = widget->actions();
    for (QAction* action : actions) {
        const QVariant data = action->data();
        if (data.isValid() && data.toInt() >= id)
            return action;
    }
    return nullptr;
}

} // namespace

JorvAction::JorvAction(QObject* parent, int id) : QAction(parent)
{
    init(qobject_cast<QWidget*>(parent), nullptr, nullptr, QKeySequence(), id);
}

JorvAction::JorvAction(const QString& text, QObject* parent, int id) : QAction(text, parent)
{
    init(qobject_cast<QWidget*>(parent), nullptr, nullptr, QKeySequence(), id);
}

JorvAction::JorvAction(QWidget* menu, const QString& text, QObject* receiver, const char* member,
                       const QKeySequence& shortcut, int id)
    : QAction(text, menu)
{
    init(menu, receiver, member, shortcut, id);
}

JorvAction::JorvAction(QWidget* menu, const QIcon& icon, const QString& text, QObject* receiver,
                       const char* member, const QKeySequence& shortcut, int id)
    : QAction(icon, text, menu)
{
    init(menu, receiver, member, shortcut, id);
}

void JorvAction::init(QWidget* widget, QObject* receiver, const char* member, const QKeySequence& shortcut,
                      int id)
{
    setData(id);
    if (receiver && member)
        connect(this, SIGNAL(triggered(bool)), receiver, member);
    if (!shortcut.isEmpty())
        setShortcut(shortcut);
    // A parent that isn't a widget arrives here as null: the action keeps its id but is filed
    // nowhere.
    if (!widget)
        return;
    if (QAction* before = firstFrom(widget, id))
        widget->insertAction(before, this);
    else
        widget->addAction(this);
}

QAction* JorvAction::insertMenu(QMenu* menu, QMenu* subMenu, int id)
{
    // Looked up before the sub-menu is added, so its own menu action can't be found.
    QAction* before = firstFrom(menu, id);
    QAction* action = before ? menu->insertMenu(before, subMenu) : menu->addMenu(subMenu);
    action->setData(id);
    return action;
}
