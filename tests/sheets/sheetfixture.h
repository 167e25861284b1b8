// Shared pieces of the score-sheet tests: an entries file with two clubs,
// athletes of a given age on the competition day, and entries built from
// athletes and exercise codes.
#pragma once

#include "model/accompetitordata.h"
#include "model/acjudgementdata.h"
#include "model/competition.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class ACCompetitorSheet;
class MeldeListeDB;
class ReglementDB;
struct Starter_t;

extern const QDate competitionDay;

Competition competitionOn(const QDate& date);

// The codes by place; an empty text leaves its place empty.
ACCompetitorData sheetEntry(int discipline, const QList<int>& regulars, const QStringList& codes,
                            int ageClass = 7, int gender = 1);

// Codes 'first' to 'first + count - 1' with the letter a, one per place.
QStringList codeRun(int first, int count);

// The texts as report lines, each ended by a line break.
QString lines(const QStringList& texts);

// Empty places in front of the code at the (1-based) place.
QStringList atPlace(int place, const QString& code);

// Writes the codes into the code places of a plain entry from place 0; an
// empty text leaves its place empty, the places after them are emptied.
void setPlainCodes(Starter_t& entry, const QStringList& codes);

class SheetFixture
{
public:
    SheetFixture();
    ~SheetFixture();
    SheetFixture(const SheetFixture&) = delete;
    SheetFixture& operator=(const SheetFixture&) = delete;

    // An athlete who is age years old on the day.
    int athlete(const QString& first, const QString& last, int age, int gender, int club,
                const QDate& day = competitionDay);

    // A team entry of six regulars and two substitutes of the first count
    // (1 to 8) of the clubs of long names, the first clubs over again where
    // there are fewer, started as 101; its clubs, in order, in names (none
    // where a club could not be stored). With federations (1 to count), the
    // clubs belong to as many federations of long names, club i to
    // federation i modulo federations; the federations, in the team's order,
    // in federationNames.
    ACCompetitorData teamOfClubs(int count, QStringList* names, int federations = 0,
                                 QStringList* federationNames = nullptr);

    MeldeListeDB* db;
    int clubA = 0; // "RV Adler", federation "BDR"
    int clubB = 0; // "RSV Blitz", federation "SRB"
};

// What the score-sheet drawing tests stand on: a rules file made once per
// test program, and per test function the entries, the rules opened
// read-only and the sheets made, all dropped by tearDown().
class SheetTestBed
{
public:
    SheetTestBed() = default;
    ~SheetTestBed();
    SheetTestBed(const SheetTestBed&) = delete;
    SheetTestBed& operator=(const SheetTestBed&) = delete;

    // In initTestCase(); false when the rules file could not be written.
    bool createRules();
    // In init(); false when the entries or the rules could not be opened.
    bool setUp();
    void tearDown();

    // A sheet of the entry for the competition on competitionDay, with
    // these judgements to print; owned by the bed.
    ACCompetitorSheet* sheet(const ACCompetitorData& entry, const QList<ACJudgementData>& judgements = {},
                             bool withRules = true);

    QString rulesPath;
    SheetFixture* fixture = nullptr;
    ReglementDB* rules = nullptr;
    QList<ACCompetitorSheet*> sheets;
};
