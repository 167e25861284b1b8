// The records dialog: one tab per record set, the world records, the best
// results ever and of the year first, then the built-in national and
// continental sets and the user's own sets in the order of the set list; a
// corner row of buttons deletes, configures and adds the user's sets.
//
// The dialog reads the store only while it is built (and writes the
// built-in sets' fixed data then, before it reads the tabs' contents in one
// read of the file); configured and new sets appear when it is opened again.
// A homepage, an approval form or a date the file would not give later is
// told, never taken as none. Built while another program holds the file, it
// shows the file's state instead of sets read as their defaults, and builds
// them once the file is free, taking then the size it would have opened
// with. A value cell stores what is typed as soon as it is a number of the
// cell; the dialog does not close while a cell holds a text that is no
// number (its set comes to the front, a warning says why); a cell the
// user cannot see gives up its text instead. Boxes go
// through askUser(), the configuration dialog runs modally through
// runDialog().
#pragma once

#include "core/jorvdb.h"
#include "frame/jorvdialog.h"

class DuvuvRecordsBase;
class QLabel;
class QTabWidget;
class RorezarivIvezeDB;

class DuvuvRekorde : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvRekorde(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);

    QTabWidget* tabWidget() const { return tabs; }
    // The current tab when it is a set that may be configured, else null
    // after a message.
    DuvuvRecordsBase* currentConfigurableSet();

public slots:
    void closeTab();
    void configureTab();
    void addTab();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Builds the tabs of the sets; false, with the file's state shown, when
    // the file would not give them.
    bool buildSets();
    // Notes what came of a read of the sets: the file's state shown and the
    // corner buttons disabled while it was refused; true when read.
    bool showRead(const FileRead& read);
    // The set's title as its tab shows it (read with the tab).
    QString caption(DuvuvRecordsBase* set) const;
    // Why the sets are not shown: the file would not give them.
    static QString unreadText(const QString& reason);
    // Runs the configuration dialog of the set (empty: a new set).
    void configure(const QString& setName);

    RorezarivIvezeDB* database;
    QTabWidget* tabs;
    QLabel* fileState = nullptr;
    // The sets wait for the file to be free.
    bool unread = false;
};
