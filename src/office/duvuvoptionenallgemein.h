// The page "Allgemein" of the options: the order of persons' names (first
// name first or last name first) and the decimal separator of printed and
// exported outputs.
//
// The radio buttons carry the ids and captions of the main window's menu
// entries for the same settings (141/142 name format, 146/147 separator).
// Building the page shows the stored values ("NAMEFORMAT",
// "DEZIMALSEPARATION" of the property store) and stores nothing; every
// click stores its choice at once. Values the file would not give (another
// program holds it) are not shown as the defaults: the page stays disabled
// with a notice until they were read (SettingsRead). The page asks the user
// nothing.
#pragma once

#include <QWidget>

class QButtonGroup;
class RorezarivIvezeDB;
class SettingsRead;

class DuvuvOptionenAllgemein : public QWidget
{
    Q_OBJECT

public:
    DuvuvOptionenAllgemein(QWidget* parent, RorezarivIvezeDB* db);

public slots:
    // 142 stores last name first, any other id first name first.
    void nameFormatSelected(int id);
    // 147 stores ".", any other id ",".
    void dezimalTrennerSelected(int id);

private:
    RorezarivIvezeDB* db;
    QButtonGroup* nameFormatGroup;
    QButtonGroup* separatorGroup;
    SettingsRead* settings = nullptr;
};
