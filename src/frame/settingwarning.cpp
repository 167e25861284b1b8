/*
 * Builds the warning from the setting's name and the property store's last error, and shows it
 * through askUser() when a database is bound.
 */
#include "settingwarning.h"

#include "core/jorvprops.h"
#include "core/usermessages.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QString>
#include <QWidget>

QString settingNotStoredText(const QString& setting)
{
    // Both parts are escaped because the text is markup. They go in with one arg() call, so a "%2"
    // inside the setting's name is not replaced.
    return QCoreApplication::translate("SettingWarning",
                                       "Die Einstellung <b>%1</b> wurde <b>nicht gespeichert</b>.<br><br>%2")
        .arg(setting.toHtmlEscaped(), JorvProps::lastError().toHtmlEscaped());
}

void warnSettingNotStored(const QString& setting, QWidget* parent)
{
    if (!JorvProps::database())
        return;
    UserPrompt prompt;
    prompt.icon = QMessageBox::Warning;
    prompt.title = parent ? parent->window()->windowTitle() : QString();
    prompt.text = settingNotStoredText(setting);
    prompt.buttons = QMessageBox::Ok;
    prompt.defaultButton = QMessageBox::Ok;
    prompt.parent = parent;
    askUser(prompt);
}
