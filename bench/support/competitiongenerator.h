// A competition at any size for the benchmarks: clubs, athletes, entries
// (singles, pairs, teams of four and six), start numbers and three juries'
// judgements, written into an office database through the model.
#pragma once

#include "benchtiming.h"

#include <QString>

#include <random>
#include <vector>

class RorezarivIvezeDB;

namespace bench {

const int clubCount = 300;

struct Entry
{
    int club;
    int discipline;
    int gender;
    int ageClass;
    int athletes[6];
    int given;
    int id = 0;
    int startNr = 0;
};

struct Juror
{
    int difficulty;
    int execution;
    int marks[30];
};

int athleteCount(int discipline);
int athleteCount(const std::vector<Entry>& entries);
// Singles half of the field, pairs 30 %, teams of four 15 %, of six 5 %,
// grouped by discipline as a start list is.
std::vector<Entry> makeEntries(int n, int firstAthlete, std::mt19937& rng);
Juror makeJuror(std::mt19937& rng);
// The exercise code of a place of a discipline.
QString code(int discipline, int place);

// The clubs ("RV Verein 1" ... with 17 federations) and the athletes 1..n.
bool fillAddresses(RorezarivIvezeDB& db, int athletes, std::mt19937& rng);
// Each entry through insertStarter; its ID into the entry.
bool storeEntries(RorezarivIvezeDB& db, std::vector<Entry>& entries);
// The same for one entry, the k-th of the field (named "Starter k").
bool storeEntry(RorezarivIvezeDB& db, Entry& entry, int k);
// Start numbers 101 upwards in the entries' order.
void storeStartList(RorezarivIvezeDB& db, std::vector<Entry>& entries);
// The final judgement of one jury, with its time.
bool storeJudgement(RorezarivIvezeDB& db, const Entry& entry, int competition, int jury, const Juror& juror);

// A new office database at path with the competition "Pokal" of n starters
// in start order from 101: 2 % absent, 2 % medical certificate, 4 %
// unjudged, about 1 % out of competition, the rest judged by three juries.
// The competition's ID into competitionId; false on the first failure.
bool fillJudgedCompetition(RorezarivIvezeDB& db, const QString& path, int n, std::mt19937& rng, int& competitionId);

// A new rules file at path with the Descriptor version, the empty tables the
// rules database reads, then the rows (statements) in one transaction.
bool writeRulesFile(const QString& path, const QByteArray& version, const QStringList& rows);

} // namespace bench
