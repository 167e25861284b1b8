// What a page, an editor or a window shows of the competition file's
// settings when it opens, read as one read of the file (JorvDB::read).
//
// A read the file refuses fills nothing from the defaults the getters answer
// then: the guarded widgets (those that would store or act on what is shown)
// stay disabled, a notice says why, and, when another program held the file,
// the settings are read and shown again once it is free (JorvDB::freeAgain).
// A later read of the owner's (a click that reads a stored value before it
// changes it) that the file refuses leaves the settings unread the same way.
// Without a database the steps run as they are: there is no file whose
// settings could differ from the defaults.
#pragma once

#include "core/jorvdb.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QLabel;
class QWidget;

// Runs steps as one read of the file through db (JorvDB::read), or, without
// a database, as they are (then they were read: there is no file to refuse
// them).
FileRead readWith(JorvDB* db, const std::function<bool()>& steps);

// Calls again once, the next time the file, found held, is free again
// (JorvDB::freeAgain); never when context went first. For a step that did
// nothing on settings the file would not give and is to be made once it
// can.
void whenFreeAgain(JorvDB* db, QObject* context, std::function<void()> again);

class SettingsRead : public QObject
{
    Q_OBJECT

public:
    // steps run inside the read and take what the owner shows (false: the
    // read failed); show fills the owner's widgets from it and runs only
    // after a read that passed. The notice and this object belong to owner.
    SettingsRead(QWidget* owner, JorvDB* db, std::function<bool()> steps, std::function<void()> show);

    // Disabled while the settings are unread; enabled again once they were
    // read (a child disabled by the widget itself stays so).
    void guard(QWidget* widget);
    // The notice, hidden while the settings are read; the owner lays it out.
    QLabel* notice() const { return m_notice; }

    // Reads the settings and shows them; false, with the notice, when the
    // file refused them.
    bool load();
    // A later read of the owner's (steps as for the constructor) through the
    // same database (readWith()).
    FileRead read(const std::function<bool()>& steps) const { return readWith(m_db, steps); }
    // What came of such a read: one the file refused leaves the settings
    // unread as load() does. True when it was read.
    bool taken(const FileRead& read);
    bool isRead() const { return m_read; }

private:
    // The notice's text of a read the file refused: the program's words for
    // another program holding it, else the reason given.
    static QString unreadText(const FileRead& read);
    void readAgain();
    void setGuardsEnabled(bool enabled);

    JorvDB* m_db;
    std::function<bool()> m_steps;
    std::function<void()> m_show;
    QLabel* m_notice;
    QList<QPointer<QWidget>> m_guarded;
    bool m_read = false;
    // Waiting for the file to be free again (it was held).
    bool m_waiting = false;
};
