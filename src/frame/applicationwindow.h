// The main-window base of the program.
//
// actionText() is the one table of numbered captions: the main window
// captions its menu entries with it and re-captions them after a language
// change; other windows caption their own buttons and entries with the same
// words. Captions are made on every call, so they are always in the language
// in force.
#pragma once

#include <QMainWindow>
#include <QString>

class ApplicationWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The translated caption of a menu id; "unknown id" for any id not in
    // the table.
    static QString actionText(int id);
};
