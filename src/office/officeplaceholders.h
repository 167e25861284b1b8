// Dialogs and the mail menu of the office that are still minimal: each has
// its final name, constructor and window title and a close button, so that
// the main window's actions that open them work already.
#pragma once

#include <QDialog>
#include <QMenu>

class ReglementDB;
class RorezarivIvezeDB;

// The UCI forms.
class UciFormularDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UciFormularDialog(QWidget* parent);
};

// The e-mail settings menu (empty so far).
class SendMailMenu : public QMenu
{
    Q_OBJECT
public:
    explicit SendMailMenu(QWidget* parent);
};
