// The warning that a setting was not stored: the property store refused it
// (a text it cannot hold exactly, a busy or write-protected file). The box
// goes through askUser() with the parent's window title; it names the
// setting and gives the store's reason. The caller keeps what the user
// typed or chose in its widget, so that it can be corrected.
#pragma once

class QString;
class QWidget;

// The warning's text for the last write the store refused.
QString settingNotStoredText(const QString& setting);
// Shows the warning for the last write the store refused. Without a bound
// database (a part of the program run on its own, no competition file to
// keep settings in) nothing is shown.
void warnSettingNotStored(const QString& setting, QWidget* parent);
