// The dialog "neuer Wettkampf": prepares the competition database for the
// next competition. The judgements always go; the organiser chooses whether
// the entries with their athletes and clubs, the start list and the start
// order go too. The competition records stay; the office forgets which one
// is current. Cancel deletes nothing.
//
// A step the database refuses (another program holds it, or an earlier step
// left records a later one depends on) leaves its records in place; all
// refusals are shown together in one warning box after the steps. A
// database that is not open is handed to ApplicationWindow::checkDatabase,
// which sets the unusable file aside and creates a new, empty one.
#pragma once

#include <QDialog>

class QButtonGroup;
class RorezarivIvezeDB;

class DuvuvNeu : public QDialog
{
    Q_OBJECT

public:
    // Ids of the check boxes in the button group.
    enum Choice { Starter = 1, Startreihenfolge = 2, Starterliste = 4 };

    DuvuvNeu(QWidget* parent, RorezarivIvezeDB* db);

public slots:
    void accept() override;
    void buttonClicked(int id);

private:
    // Runs the deletions; the texts of the refused steps.
    QStringList deleteChosen();

    RorezarivIvezeDB* m_db;
    QButtonGroup* m_group;
};
