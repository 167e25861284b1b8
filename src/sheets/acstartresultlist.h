// The start and results list of one competition as a value: one entry per
// start of a score sheet, scored from the judgements in force that count
// for it (JudgementPick::counts()), sorted by start number, ranked per
// discipline or across disciplines with factors, cut into sub-lists and
// written as HTML tables for printing and export.
#pragma once

#include "core/helpers.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class ACCompetitorData;
class ACTeam;
class MeldeListeDB;
class ReglementDB;

// One start of a score sheet.
class ACStartResult
{
public:
    ACStartResult() = default;
    // An entry from a stored entry: identity, declared and best points, the
    // clubs, federations, nations and names of its regular athletes and,
    // with a rules database, the title of its discipline and of the age
    // class it is stored in (whatever the athletes' ages at the date); not
    // yet judged.
    ACStartResult(const ACCompetitorData& entry, MeldeListeDB* db, ReglementDB* reglement, const QDate& date);

    // Writes the entry to the debug log.
    void dump() const;

    int startNumber = 0;      // start number / 100 is the competition area
    int declared = 0;         // declared points, hundredths
    int best = 0;             // best result of the team record, hundredths
    int combinedId = 0;       // discipline * 24 + gender * 8 + age class
    int sheetId = 0;          // ID of the entry (score sheet)
    quint32 checkSum = 0;     // check sum of the exercise codes
    QString sheetName;
    QString disciplineTitle;  // empty without rules database
    QStringList clubs;        // distinct clubs of the regular athletes
    QStringList federations;  // distinct federations of those clubs
    QStringList nations;      // distinct nations of the regular athletes
    QStringList names;        // per regular athlete: surname "|" first name
    bool outOfCompetition = false;
    int state = 7;            // 7 without judgements, else the judgement state
    int avgTactical = 0;      // averages of a final entry, hundredths
    int avgDifficulty = 0;
    int avgExecution = 0;
    QDateTime time;           // time stamp of the first latest judgement
    int place = 0;            // 0 until ranked or when not ranked
    int result = 0;           // hundredths, or -99998 / -99999 as result codes
};

// The planned start of one start number: the break before it (minutes,
// 0 for none) and the planned time.
struct ACPlannedStart
{
    int pauseMinutes = 0;
    QDateTime start;
};

class ACStartResultlist
{
public:
    enum ListType { ResultList = 0, StartList = 1, FinishedFirst = 2 };
    enum Flag {
        GroupHead = 0x0001,
        ColumnHead = 0x0002,
        ClubColumn = 0x0004,
        BestColumn = 0x0008,
        QualiPoints = 0x0010,
        PlannedTimes = 0x0020,
        NoDeclaredColumn = 0x0040,
        AthleteNames = 0x0080,
        JuryNames = 0x0100,
        CheckSumColumn = 0x0200,
        DisciplineColumn = 0x0400,
        NationColumn = 0x0800,
        UpperCaseSurnames = 0x1000,
        FactorColumn = 0x2000,
        FederationColumn = 0x4000
    };

    ACStartResultlist() = default;
    // The list of a competition built from the office database; combinedId
    // -1 takes every discipline. reglement may be null (no titles then). A
    // database that is no score database has no start list: an empty list.
    ACStartResultlist(MeldeListeDB* db, ReglementDB* reglement, int competitionId, int combinedId);
    ACStartResultlist(MeldeListeDB* db, ReglementDB* reglement, int competitionId, int discipline, int ageClass,
                      int gender);
    ACStartResultlist(const ACStartResultlist& other) = default;
    ~ACStartResultlist() = default;
    ACStartResultlist& operator=(const ACStartResultlist& other) = default;
    // Swaps every member with the other list.
    ACStartResultlist& operator=(ACStartResultlist&& other) noexcept;

    // The list of one competition area (start number / 100) over all
    // disciplines: the entries getFlaeche(area) keeps of the whole list,
    // without reading the sheets that start only in other areas. Its jury
    // names are those of the area's final judgements.
    static ACStartResultlist ofArea(MeldeListeDB* db, ReglementDB* reglement, int competitionId, int area);

    // Only the other's final entries in competition, in their order.
    static ACStartResultlist finishedOnly(const ACStartResultlist& other);

    // Sub-lists, entries in their order. -1, an empty name or area 0 give a
    // copy of the whole list.
    ACStartResultlist getDisziplin(int combinedId) const;
    ACStartResultlist getVerband(const QString& federation) const;
    ACStartResultlist getVerein(const QString& club) const;
    // Also keeps only the planned starts of the area.
    ACStartResultlist getFlaeche(int area) const;

    // One (title, combined ID) per discipline in order of first appearance.
    void getDisziplinen(QList<JorvDBString>& out) const;
    // Whether the start order interleaves disciplines.
    bool isMixed() const;
    void getVereine(QStringList& out) const;
    void getVerbaende(QStringList& out) const;
    // The regular athletes' names joined with " / ", in the configured name
    // order (switched when asked).
    static QString getAthleteNames(const ACStartResult& entry, bool upperCaseSurnames, bool switchNameOrder);
    // The same in the given name order.
    static QString athleteNames(const ACStartResult& entry, bool upperCaseSurnames, bool surnameFirst);

    void sortByStartNr();
    // Ranks each discipline and puts the disciplines one after the other.
    void sortByResult();
    // The ranked final entries, then all others by start number.
    void sortFinishedFirst();
    // Ranks across disciplines by result times the discipline's factor.
    void sortWithFactors();

    // Sorts as the list type asks and appends the list as HTML tables.
    void toHtml(QString& out, int listType, int flags);
    // The column head row: one head cell per column of non-zero width.
    static void htmlColumnHead(QString& out, int listType, const QVector<int>& widths);

    QList<ACStartResult> entries;
    QHash<int, int> qualiPoints;         // combined ID -> qualification points (< 0: none)
    QHash<int, double> factors;          // combined ID -> factor of the overall ranking
    QHash<int, ACPlannedStart> times;    // start number -> planned start
    QStringList juryNames;
    // Why the list could not be read from the file (another program holds
    // it, say): empty when it was read whole. A list that could not be read
    // is empty, which says nothing of what the file holds.
    QString readError;
    // The list was not read because another program holds the file: it
    // can be read once the file is free again (JorvDB::freeAgain).
    bool readHeld = false;

    // The planned start the day numbers of a list count from: that of start
    // number 101, else the earliest planned start. A sub-list keeps the one
    // of the list it was cut from.
    QDateTime dayReference() const;

private:
    // The entries kept, with the hashes, jury names and day reference.
    ACStartResultlist subList(const std::function<bool(const ACStartResult&)>& keep) const;
    // area 0: every area.
    void build(MeldeListeDB* db, ReglementDB* reglement, int competitionId, int combinedId, int area = 0);

    QDateTime keptDayReference;
};
