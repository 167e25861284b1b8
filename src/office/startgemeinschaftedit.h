// The page "Startgemeinschaften" of the options: in which disciplines a team
// may hold athletes of more than one club.
//
// One check box per discipline of the rules database, in its order, except
// the singles (discipline 1), showing the stored "STARTGEMEINSCHAFT_<n>" of
// the property store. Building stores nothing; every click flips the value
// stored for its discipline at once (the stored value, not the box's state,
// decides). Values the file would not give (another program holds it) are
// neither shown as the defaults nor flipped: the page stays disabled with a
// notice until they were read (SettingsRead). The page asks the user
// nothing.
#pragma once

#include "core/helpers.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class ReglementDB;
class SettingsRead;

class StartgemeinschaftEdit : public QWidget
{
    Q_OBJECT

public:
    // Without a rules database the built-in disciplines are listed.
    StartgemeinschaftEdit(QWidget* parent, ReglementDB* reglement);

public slots:
    void buttonPressed(int diszi);

private:
    QList<JorvDBString> disziplinen;
    QButtonGroup* group;
    SettingsRead* settings = nullptr;
};
