// The mail menu of the office, still minimal: it has its final name and
// constructor, so that the main window can already show it.
#pragma once

#include <QMenu>

// The e-mail settings menu (empty so far).
class SendMailMenu : public QMenu
{
    Q_OBJECT
public:
    explicit SendMailMenu(QWidget* parent);
};
