/*
 * Loads an owner's settings and keeps its guarded widgets in step with the outcome. load() runs
 * the steps and hands the result to taken(); only a read that passed goes on to m_show and then
 * enables the guards. m_read and m_waiting hold the state between calls: after a refusal by a held
 * file, the database's freeAgain signal leads through readAgain() back into load().
 */
#include "settingsread.h"

#include "jorvdblisting.h"

#include "core/jorvdb.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

FileRead readWith(JorvDB* db, const std::function<bool()>& steps)
{
    if (db)
        return db->read(steps);
    FileRead done;
    if (!steps())
        done.state = FileRead::Failed;
    return done;
}

void whenFreeAgain(JorvDB* db, QObject* context, std::function<void()> again)
{
    // A child of context, so the connection ends when context is destroyed and again is not
    // called.
    auto* waiting = new QObject(context);
    QObject::connect(db, &JorvDB::freeAgain, waiting, [db, waiting, again = std::move(again)] {
        // Gone with the event loop; meanwhile no second call.
        QObject::disconnect(db, nullptr, waiting, nullptr);
        waiting->deleteLater();
        again();
    });
}

SettingsRead::SettingsRead(QWidget* owner, JorvDB* db, std::function<bool()> steps, std::function<void()> show)
    : QObject(owner), m_db(db), m_steps(std::move(steps)), m_show(std::move(show)), m_notice(newReadNotice(owner))
{
    // Readable also while the widget it stands in is disabled.
    QPalette palette = m_notice->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
    m_notice->setPalette(palette);
    if (m_db)
        connect(m_db, &JorvDB::freeAgain, this, &SettingsRead::readAgain);
}

void SettingsRead::guard(QWidget* widget)
{
    m_guarded.append(widget);
    if (!m_read)
        widget->setEnabled(false);
}

bool SettingsRead::load()
{
    if (!taken(read(m_steps)))
        return false;
    m_notice->hide();
    m_notice->clear();
    m_show();
    // A read of the owner's that showing made and the file refused.
    if (!m_read)
        return false;
    // Comes last, since m_show() may itself have ended in taken() with a refusal, whose disabled
    // guards must stand.
    setGuardsEnabled(true);
    return true;
}

bool SettingsRead::taken(const FileRead& read)
{
    if (read.read()) {
        // The guards stay as they are here; load() enables them once the widgets show the values.
        m_read = true;
        return true;
    }
    m_read = false;
    m_waiting = read.held();
    qWarning("SettingsRead: the settings of %s were not read: %s", parent()->metaObject()->className(),
             qPrintable(read.reason));
    setGuardsEnabled(false);
    m_notice->setText(unreadText(read));
    m_notice->show();
    return false;
}

QString SettingsRead::unreadText(const FileRead& read)
{
    return unreadNoticeText(read, tr("Die Einstellungen können gerade nicht gelesen werden: %1"),
                            tr("Sie werden wieder gelesen, sobald die Datei frei ist."),
                            tr("Die Einstellungen können nicht gelesen werden: %1"));
}

void SettingsRead::readAgain()
{
    if (m_read || !m_waiting)
        return;
    // Cleared before load(), because taken() sets it again if the file is held anew.
    m_waiting = false;
    load();
}

void SettingsRead::setGuardsEnabled(bool enabled)
{
    for (const QPointer<QWidget>& widget : qAsConst(m_guarded)) {
        if (widget)
            widget->setEnabled(enabled);
    }
}
