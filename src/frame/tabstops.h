// The way the Tab key takes through the office's windows: where a window
// builds its widgets in another order than they stand (a list added once
// the file is read, a button made before the field it follows), it threads
// Tab through them as they stand; and a group of check boxes told apart by
// ids keeps each box a stop of Tab.
#pragma once

#include <QList>

class QButtonGroup;
class QWidget;

// Tab goes through the widgets in the order given, each after the one
// before; a widget that takes no keyboard itself stands for the widgets it
// holds that take it, in the order Tab reaches them already. Every other
// widget of the window keeps its place in the way. Null entries are passed
// over.
void setTabChain(const QList<QWidget*>& widgets);

// Qt makes the checkable buttons of any button group one stop of Tab, as
// for radio buttons that exclude one another: the button that has the
// keyboard keeps its stop, the others lose theirs until Tab leaves it. The
// boxes of a group that does not exclude (a group only to tell the boxes by
// id) each stay a stop of their own, so that Tab walks them one by one.
// Call it once the group holds its buttons, and again for buttons added
// later.
void tabToEachButton(QButtonGroup* group);
