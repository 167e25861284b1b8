// Small helpers shared by the per-class option pages: the class a sending
// cell stands for, the decimal boxes of the cells, their stored values and
// showing only the cells of the classes the competition offers. The values
// are read inside the page's read of the file (SettingsRead) and shown
// after it.
#pragma once

#include <QHash>
#include <QList>

#include <functional>

class JorvDecimalBox;
class QGridLayout;
class QObject;
class QWidget;
class SettingsRead;

// The combined id of the cell that sent a signal; false for a sender
// without the property "combinedID".
bool senderCombinedId(const QObject* sender, int& id);

// A right-aligned decimal box with these steps, range and decimals.
JorvDecimalBox* cellSpinBox(double step, double minimum, double maximum, int decimals);

// The stored value of every cell's class, by combined id, as value() reads
// it.
QHash<int, double> cellValues(const QList<QWidget*>& cells, const std::function<double(int)>& value);
// Shows the values in the cells' decimal boxes; nothing is stored.
void showCellValues(const QList<QWidget*>& cells, const QHash<int, double>& values);

// Whether the class of every widget of the grid that carries a "combinedID"
// is offered (isDisziIncluded), by combined id.
QHash<int, bool> offeredClasses(QGridLayout* grid);
// Every such widget is shown when its class is offered and hidden otherwise.
void showOfferedCells(QGridLayout* grid, const QHash<int, bool>& offered);
// What a page whose cells each show a stored value of their class, and only
// for the classes offered, reads (inside the read) and shows (after it):
// the steps and the show for its readSettings(). Until the file tells which
// classes are offered, no cell is shown (the page is no taller unread than
// read).
struct OfferedCellValues
{
    std::function<bool()> read;
    std::function<void()> show;
};
OfferedCellValues offeredCellValues(QGridLayout* grid, const QList<QWidget*>& cells,
                                    const std::function<double(int)>& value);
// The same with the offered classes read anew (they may have changed on
// another page) through the page's read; what was typed into a box stays. A
// read the file refuses leaves the page unread until the file is free.
void showOfferedCells(QGridLayout* grid, SettingsRead* settings);
