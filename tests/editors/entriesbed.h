// A small entries database for the editor tests: clubs, athletes and stored
// teams made by the test that needs them.
#pragma once

#include "model/meldelistedb.h"

#include <QHash>
#include <QList>
#include <QString>

// An entries database whose entries carry the start numbers the test gives
// them (an entries file has no start list of its own).
class StartNumberDB : public MeldeListeDB
{
public:
    int getStartNr(int ID) override { return startNumbers.value(ID); }

    QHash<int, int> startNumbers;
};

class EntriesBed
{
public:
    // A fresh entries file in the test's working folder; ok tells whether it
    // opened.
    EntriesBed();

    int club(const QString& name);
    // An athlete (gender 2) born on 1 March of the year, with a UCI-ID.
    int athlete(const QString& first, const QString& last, int club, int birthYear = 2008,
                const QString& uciId = QString());
    int team(int discipline, const QString& name, const QList<int>& regulars,
             const QList<int>& substitutes = {});

    StartNumberDB db;
    bool ok = false;
};
