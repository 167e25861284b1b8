// Shared pieces of the entries database tests: a recorder of debug lines
// and small builders of clubs, persons and plain entries.
#pragma once

#include "model/athlete.h"
#include "model/club.h"
#include "model/starter_t.h"

#include <QList>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

// Collects the messages of the run while it lives (and keeps them out of
// the test output).
class DebugLog
{
public:
    DebugLog();
    ~DebugLog();
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    int count(const QString& message) const { return messages.count(message); }
    bool has(const QString& message) const { return messages.contains(message); }

    QStringList messages;

private:
    static void record(QtMsgType, const QMessageLogContext&, const QString& message);
    static DebugLog* current;
    QtMessageHandler previous;
};

Club newClub(const QString& name);
Athlete newPerson(const QString& first, const QString& last, int club);

// A zeroed record with club, name, discipline, gender 1, age class 3 and
// the athletes from place 0.
Starter_t plainEntry(int club, const QString& name, int discipline, const QList<int>& athletes = {});

// The IDs carried by the emissions of an int signal.
QList<int> spyIds(const QSignalSpy& spy);
