// A dialog keeps its buttons in its room, whatever notices come and go in
// it. The room is the free area of the screen the dialog is on
// (screenRoom()), or, for a dialog that runs as a sub-window of an MDI
// area, the area's visible part.
//
// A notice (the line a window shows while the file would not give what it
// shows, newReadNotice()) that follows its dialog (followNotice()) fits the
// dialog into its room whenever it comes or goes, and whenever the dialog is
// shown while it stands: the dialog, or its sub-window, is made no larger
// than the room, as far as its layout lets it shrink, and moved into it.
// Once the dialog's last notice has gone, the dialog returns to the size it
// had before the first one came (or to its size hint, where what it holds
// now asks for more); opened while a notice stood, to the size it would
// have opened with on a free file: its size hint, unless its opener gave it
// a size of its own, which it keeps. It never grows for that.
// Pages not in sight (the other tabs) are measured anew first: the toolkit
// lays out no hidden widget, so their last sizes could still hold a notice.
//
// A dialog kept in its room (keepInRoom()) is fitted so each time it is
// shown, and opens at its size hint as far as the room holds it (a dialog
// whose content scrolls would otherwise open at two thirds of the screen).
//
// Windows other than dialogs, and maximised, minimised or full-screen
// dialogs, are left as they are. GUI thread only.
#pragma once

class QDialog;
class QLabel;

void keepInRoom(QDialog* dialog);
void followNotice(QLabel* notice);
