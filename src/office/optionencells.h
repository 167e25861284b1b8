// Small helpers shared by the per-class option pages: the class a sending
// cell stands for, the decimal boxes of the cells, and showing only the cells
// of the classes the competition offers.
#pragma once

class JorvDecimalBox;
class QGridLayout;
class QObject;

// The combined id of the cell that sent a signal; false for a sender
// without the property "combinedID".
bool senderCombinedId(const QObject* sender, int& id);

// A right-aligned decimal box with these steps, range and decimals.
JorvDecimalBox* cellSpinBox(double step, double minimum, double maximum, int decimals);

// Every widget of the grid that carries a "combinedID" is shown when its
// class is offered (isDisziIncluded) and hidden otherwise.
void showOfferedCells(QGridLayout* grid);
