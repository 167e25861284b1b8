// Another program run on its own, whose end is told back without waiting.
//
// The program runs in a session of its own: it outlives this program
// (nothing ends it when the office quits, nor a hang-up of the terminal the
// office was started from), and its standard input is the null device.
// While this program runs, the program's exit status is told through the
// event loop of the application's thread (the GUI thread, which starts it)
// when the program ends: the thread never waits for it, and its events
// (repaints, input, the datagrams of the network) go on meanwhile. When this program quits first, the other one is
// left to run to its end and nothing is told.
//
// The program gets its arguments as they are (no shell reads them) and
// inherits no descriptor of this program beyond standard output and error.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The exit status of the program as a shell tells it (127: not found,
// 128 + n: ended by signal n); -1 when it could not be started or its end
// could not be learnt.
using DetachedEnd = std::function<void(int status)>;

// Starts the program (a path, or a name looked up on the search path) and
// returns at once; ended is called once, later, on the application's thread
// (never within this call), also when the program could not be started.
// Needs the application object (its event loop); without one ended gets -1
// at once.
void runDetached(const QString& program, const QStringList& arguments, DetachedEnd ended);
