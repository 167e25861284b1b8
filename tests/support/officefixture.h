// A small office database for the tests of the start and results list and
// of the documents built on it: one competition, clubs, athletes, entries,
// start numbers and judgements, written through the model.
#pragma once

#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class ACJudgementData;
class JudgementsInForce;

// The date of the fixture's competition.
QDate officeFixtureDate();

struct OfficeFixture
{
    RorezarivIvezeDB db;
    int competition = 0;
    // The time of the next judgement without a time of its own.
    QDateTime clock = QDateTime(officeFixtureDate(), QTime(9, 0), Qt::UTC);

    // Opens a new database in the working folder with the competition
    // "Pokal" in "Halle"; false on failure.
    bool open(const QString& name);
    int club(const QString& name, const QString& federation);
    // A woman of the club, born on 1 March of the year.
    int athlete(const QString& first, const QString& last, int club, const QString& nation = QStringLiteral("GER"),
                int birthYear = 1994);
    // A women's entry of the discipline with these athletes and exercise
    // codes (by place).
    int entry(const QString& name, int club, int discipline, const QList<int>& athletes, int given, int ageClass = 7,
              int best = 0, const QStringList& codes = QStringList());
    void start(int sheet, int number);
    // A judgement of a jury; later calls are newer unless a time is given.
    // names: announcer, scribe and chief judge separated by "|".
    int judge(int sheet, int jury, int state, int difficulty, int execution, int tactical = 0,
              const QString& names = QStringLiteral("Ansager|Schreiber|Obmann"), QDateTime when = QDateTime());
    // Stores the judgement in the competition, stamped as judge() does.
    int store(ACJudgementData judgement, QDateTime when = QDateTime());
};

// The entry the displays' list shows for a sheet (shown gives its identity
// and declared points) whose judgements in force these are, of the juries
// that count (JudgementsInForce::counted()).
StartErgebnisList_t displayedEntry(const StartErgebnisList_t& shown, const JudgementsInForce& inForce);
