// Menu entries ordered by number. A JorvAction carries an integer id as its
// data and files itself into a menu (or any widget's action list) before the
// first entry whose id is equal or larger; entries without an id are passed
// over, and with none larger it is appended. Sub-menus and separators carry
// their ids the same way (the data of the menu action or separator), so that
// entries added later land before or after them as their ids demand.
// Entries added with a plain addAction are appended whatever their id.
#pragma once

#include <QAction>

class QKeySequence;
class QMenu;

class JorvAction : public QAction
{
public:
    // Files the action into parent, which must be a widget.
    JorvAction(QObject* parent, int id);
    JorvAction(const QString& text, QObject* parent, int id);
    // Files the action into menu; when receiver and member (a slot signature
    // as SLOT() writes it) are given, triggering calls it.
    JorvAction(QWidget* menu, const QString& text, QObject* receiver, const char* member,
               const QKeySequence& shortcut, int id);
    JorvAction(QWidget* menu, const QIcon& icon, const QString& text, QObject* receiver, const char* member,
               const QKeySequence& shortcut, int id);

    // Adds subMenu to menu at the place of id and gives its menu action the
    // id; returns that menu action.
    static QAction* insertMenu(QMenu* menu, QMenu* subMenu, int id);

private:
    void init(QWidget* widget, QObject* receiver, const char* member, const QKeySequence& shortcut, int id);
};
