// Shared pieces of the entries database tests: a recorder of debug lines
// and small builders of clubs, persons, competitions and plain entries.
#pragma once

#include "model/accompetitordata.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/competition.h"
#include "model/starter_t.h"
#include "testsupport.h"

#include <QList>
#include <QMap>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

Club newClub(const QString& name);
Athlete newPerson(const QString& first, const QString& last, int club);
// An athlete that passes every check of the person editor and of the
// import: a woman of GER born on 1 March of the year, with the UCI-ID.
Athlete checkedAthlete(const QString& first, const QString& last, int club, int birthYear, const QString& uciId);
Competition newCompetition(const QString& name, const QString& ort, const QDate& date,
                           const QString& organiser = QString());

// A zeroed record with club, name, discipline, gender 1, age class 3 and
// the athletes from place 0.
Starter_t plainEntry(int club, const QString& name, int discipline, const QList<int>& athletes = {});

// The persons a test stored, by first name, each with the name of its club.
struct PersonsByName
{
    QMap<QString, int> ids;
    QMap<QString, QString> clubOf;

    // The IDs of the persons named, in that order.
    QList<int> idsOf(const QStringList& names) const;
    // The first names of the persons of those IDs joined with ","; "?ID"
    // for an ID of none of them.
    QString namesOf(const QList<int>& ids) const;
};

// The IDs carried by the emissions of an int signal.
QList<int> spyIds(const QSignalSpy& spy);

// Test data of several tests of a program (declared once for all of them).
Q_DECLARE_METATYPE(ACCompetitorData)
