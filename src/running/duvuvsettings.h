// The settings of the running competition, kept in the property store of the
// open competition database. These functions are the one place that knows
// their keys, encodings, defaults and ranges: every other code reads and
// writes them only through here.
//
// Each call reads or writes the store at once; nothing is cached, so opening
// another competition database brings its own settings. Without a bound
// database every getter gives its default and every setter stores nothing.
//
// Per-discipline settings take a combined discipline id (discipline × 24 +
// gender × 8 + age class). Riding time, training time and entry fee are
// shared by both genders and by the age classes 1 to 5 of a discipline.
// An id that does not split into discipline 1..7, gender 1..2 and age class
// 1..7 stores nothing and reads the default, except that the riding time then
// uses the common riding time and the entry fee of id -1 is the postage.
//
// Numbers with decimals are stored as whole tenths (times) or hundredths
// (points, factors, money): times are truncated toward zero, factors get 0.03
// added before truncating, points and money are rounded to the nearest
// hundredth. GUI thread only.
//
// A getter answers its default also when the file refuses the read (another
// program holds it): ask the getters inside JorvDB::read() of the file, or
// readSettings(), whose outcome tells a refused read from a stored value.
#pragma once

#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "frame/settingsread.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <functional>

// Runs steps, which ask these settings (and may read more of the file), as
// one read of the file the settings are bound to (JorvProps::database()), or
// of db where a window reads through its own connection to it (readWith()):
// Held or Failed when the file refused any of it, whatever the getters
// answered. Without a file the steps run on the defaults.
inline FileRead readSettings(const std::function<bool()>& steps, JorvDB* db = nullptr)
{
    return readWith(db ? db : JorvProps::database(), steps);
}

QString getCreationVersion();
void setCreationVersion(const QString& version);

// The current competition: 0 when none; negative values are not stored.
int getCurrentWettkampf();
// The same, false (with the reason in the database's lastError) when the
// setting cannot be read, which is no competition set.
bool readCurrentWettkampf(int& id);
void setCurrentWettkampf(int id);

// The UCI event class 0..7, or -1 for no UCI ranking.
int getUciRanking();
void setUciRanking(int uciClass);

// Competition areas and juries, each 1..3 (default 2).
int getAreaCount();
void setAreaCount(int count);
int getJuryCount();
void setJuryCount(int count);

bool isHandwertung();
void setHandwertung(bool on);

// Planned riding time of one start in minutes; an invalid id is the common
// riding time, which every id reads while useCommonRidingTime() is on.
double getRidingTime(int combinedID);
void setRidingTime(int combinedID, double minutes);
bool useCommonRidingTime();
void setUseCommonRidingTime(bool on);

// Least gap in minutes between two starts of one athlete.
double getDoubleTime();
void setDoubleTime(double minutes);

// Start of the competition day; an unreadable stored text gives an invalid
// time. Only a valid time is stored.
QTime getBeginTime();
void setBeginTime(const QTime& time);

bool isSortByClub();
void setSortByClub(bool on);

bool isDisziIncluded(int combinedID);
void setDisziIncluded(int combinedID, bool on);

bool isAutoDisziAdapt();
void setAutoDisziAdapt(bool on);
bool isForceDisziAdapt();
void setForceDisziAdapt(bool on);
bool isForceStrictAk();
void setForceStrictAk(bool on);

// Points needed to qualify; 0 for every id unless isQualiWettkampf().
double getQualiPoints(int combinedID);
void setQualiPoints(int combinedID, double points);

double getFactor(int combinedID);
void setFactor(int combinedID, double factor);

bool isQualiWettkampf();
void setQualiWettkampf(bool on);

// Entry fee of one start; the id -1 is the postage of one dispatch.
double getStartgeld(int combinedID);
void setStartgeld(int combinedID, double amount);
// The currency text; an empty text is not stored. False, with the reason
// in JorvProps::lastError(), when the store refused the text.
QString getStartgeldValuta();
bool setStartgeldValuta(const QString& currency);

bool isAutoPrint();
void setAutoPrint(bool on);
bool isAutoUrkunden();
void setAutoUrkunden(bool on);

bool isTrainingInBreaks();
void setTrainingInBreaks(bool on);
// Training time of one start on the competition area, in minutes.
double getTrainingTime(int combinedID);
void setTrainingTime(int combinedID, double minutes);
// Training before the start, in whole minutes.
double getTrainingBeforeTime();
void setTrainingBeforeTime(int minutes);
bool hasTrainingArea();
void setHasTrainingArea(bool on);

// The judge assignment ("Kommissäre einteilen"): the commissaires' names in
// the order of their letters (A, B, ...) and, per area, the blocks of the
// start list with the characters entered for them.
struct JudgeAssignmentBlock
{
    QString title;    // the block's title as the grid shows it
    QString letters;  // one character per entry field in the grid's order, a blank for an empty field

    bool operator==(const JudgeAssignmentBlock& other) const
    {
        return title == other.title && letters == other.letters;
    }
    bool operator!=(const JudgeAssignmentBlock& other) const { return !(*this == other); }
};

struct JudgeAssignment
{
    static constexpr int areaCount = 3;
    // A grid's entry field takes one letter: A to Z.
    static constexpr int maxNames = 26;
    static constexpr int maxBlocks = 999;

    QStringList names;
    QVector<QList<JudgeAssignmentBlock>> areas = QVector<QList<JudgeAssignmentBlock>>(areaCount);  // area n at n - 1

    bool operator==(const JudgeAssignment& other) const { return names == other.names && areas == other.areas; }
    bool operator!=(const JudgeAssignment& other) const { return !(*this == other); }
};

// The stored assignment; false, with an empty one, when none is stored or
// when more names or blocks are stored than the bounds above allow: then
// *refusal, when given, says what was found.
bool getJudgeAssignment(JudgeAssignment& assignment, QString* refusal = nullptr);
// Replaces the stored assignment (names and the blocks of all three areas)
// in one savepoint, removing every numbered key of an earlier one that it
// does not write; false, with nothing changed and the reason in the
// database's lastError, when the assignment exceeds a bound, a text cannot
// be stored exactly (the reason names the commissaire or the block) or the
// database refuses a part. Unbound: false.
bool setJudgeAssignment(const JudgeAssignment& assignment);
