// Dialogs of the office that are still minimal: each has
// its final name, constructor and window title and a close button, so that
// the main window's actions that open them work already.
#pragma once

#include <QDialog>

class ReglementDB;
class RorezarivIvezeDB;

// A new competition.
class DuvuvNeu : public QDialog
{
    Q_OBJECT
public:
    DuvuvNeu(QWidget* parent, RorezarivIvezeDB* db);

private:
    RorezarivIvezeDB* db;
};

// The UCI forms.
class UciFormularDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UciFormularDialog(QWidget* parent);
};

// The comparison of the office database with a second one.
class DuvuvCompare : public QDialog
{
    Q_OBJECT
public:
    DuvuvCompare(QWidget* parent, RorezarivIvezeDB* db, RorezarivIvezeDB* other, ReglementDB* reglement);

private:
    RorezarivIvezeDB* db;
    RorezarivIvezeDB* other;
    ReglementDB* reglement;
};
