// The judge assignment "Kommissäre einteilen": on the left the list of the
// competition's commissaires (CommissairSelection), one row per commissaire
// with its letter and a name selector whose names live in the database's
// list of names; beside it, per configured area, a grid in which the letters
// of the commissaires serving each jury are entered for each block of the
// area's stored start list, which shows with its start time, title and end
// time (CommissairAssign); pauses show with their start time. An area
// without a stored start list says so instead.
//
// The assignment is a form that is not stored: "Prüfen" does nothing, saving
// reports success and writes nothing, and closing never asks to save. Only
// the name selectors write (their own names).
#pragma once

#include "frame/jorvdialog.h"
#include "running/startlistschedule.h"

#include <QList>
#include <QWidget>

class AddressDB;
class QGridLayout;
class QSpinBox;
class RorezarivIvezeDB;

class CommissairSelection : public QWidget
{
    Q_OBJECT

public:
    CommissairSelection(QWidget* parent, AddressDB* db);

    QSpinBox* countBox() const { return m_countBox; }
    // The number of commissaire rows.
    int rowCount() const;

    // The letter of row r from 0: A to Z, then AA, AB, ...
    static QString rowLetter(int row);

public slots:
    // Adds empty rows or removes the last ones with their name selectors
    // until newCount rows remain.
    void changeCount(int newCount);

private:
    AddressDB* m_db;
    QSpinBox* m_countBox;
    QGridLayout* m_grid;
};

class CommissairAssign : public QWidget
{
public:
    // Per block of the schedule two rows: its start time and title, then
    // its end time and the entry fields (one, then two per jury); a pause
    // one row with its start time. An empty schedule gives one line that
    // no start list is stored for the area.
    CommissairAssign(QWidget* parent, AddressDB* db, int area, const QList<StartlistScheduleItem>& schedule);

    int area() const { return m_area; }

private:
    AddressDB* m_db;
    int m_area;
};

class DuvuvKampfrichterEdit : public JorvDialog
{
    Q_OBJECT

public:
    DuvuvKampfrichterEdit(QWidget* parent, RorezarivIvezeDB* db, ReglementDB* reglement);
    ~DuvuvKampfrichterEdit() override;

    bool modified() override;

    CommissairSelection* selection() const { return m_selection; }
    // The grid of area 1..3; null for an area beyond the area count.
    CommissairAssign* assign(int area) const;

public slots:
    void test() override;
    bool save() override;

private:
    static constexpr int maxAreas = 3;
    RorezarivIvezeDB* m_db;
    CommissairSelection* m_selection;
    CommissairAssign* m_assign[maxAreas + 1] = {};
};
