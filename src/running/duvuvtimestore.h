// The time plan of the current competition: every starter's planned start
// (from the begin time, the riding time of each discipline and the pauses of
// the start-list template), the blocks of consecutive starters of each area
// between pauses, the time slots in which at least one area competes, and the
// training-times export "RadedizorAdorev (CSV)" built from those slots.
//
// The plan is a snapshot, built on construction and rebuilt by readFromDB()
// (which exportSchedule() calls), with the settings it needs (riding and
// training times, the training-before time) read as one state of the file.
// A plan the file would not give (another program holds it) keeps the one
// before (none at first) and is made once the file is free
// (JorvDB::freeAgain; planChanged() tells it). Durations come from the
// office settings; a riding time of 0 or less counts as the default of 6
// minutes throughout.
//
// Export file: lines end with CR LF on every platform. One section per time
// slot that has starters and a row step of at least 30 s: two empty lines, the
// header "TRAINING;<begin>;<end>;<step HH:mm:ss>;<areas>;;" whose times are
// the slot's shifted earlier by the training-before time, then one row per
// step with the rider of each area 1..<areas>, each field ending with ";".
// GUI thread only.
#pragma once

#include "sheets/acstartresultlist.h"

#include "core/jorvdb.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QVector>

class QIODevice;
class RorezarivIvezeDB;

// One run of consecutive starters of one area between two pauses.
struct TimelineBlock
{
    QDateTime begin;          // planned start of the first starter
    QDateTime end;            // where the next pause begins; after the last block 360 s after its last start
    int firstStartNr = 0;
    int pauseBefore = 0;      // minutes
    int count = 0;
    double trainingMinutes = 0.0;   // sum of the starters' training times (log only)
};

// A stretch in which the blocks of the areas follow each other without a gap.
struct Timeslot
{
    QDateTime begin;          // unset when none was found
    int duration = 0;         // seconds
    // Index area - 1: the area's blocks that lie wholly inside the slot; as
    // long as the highest area with a block at or after the search time.
    QVector<QList<TimelineBlock>> areas;
};

class DuvuvTimeStore : public QObject
{
    Q_OBJECT

public:
    // Plans the current competition of the database at once.
    explicit DuvuvTimeStore(RorezarivIvezeDB* db);
    ~DuvuvTimeStore() override;

    // Fills the list's planned starts (and the pauses in front of starters)
    // for the current competition; a competition without a date gets unset
    // times. Times the file would not give leave the list without them, its
    // readError saying why (and readHeld whether another program holds it).
    static void addTimes(ACStartResultlist& list, RorezarivIvezeDB* db);

    // Rebuilds the per-area start lists and the blocks; what came of the
    // read of the file (not read: the plan before stays).
    FileRead readFromDB();
    // What came of the last read of the plan.
    const FileRead& planRead() const { return m_planRead; }

    // The next slot that begins at or after the given time (an unset time is
    // earlier than every set one); false when there is none.
    bool getNextTimeslotNEW(const QDateTime& after, Timeslot& slot);
    // The same as begin and end: from is set to the slot's begin, to to its
    // end (to equals from when the slot has no positive length).
    bool getNextTimeslot(QDateTime& from, QDateTime& to);
    // Appends the section of the slot from..to to the open export file.
    void writeTimeslot(QIODevice& file, const QDateTime& from, const QDateTime& to);
    // Writes the export file; the number of slots found (sections written or
    // not), -1 when the file cannot be written or there is no current
    // competition.
    int exportSchedule(const QString& fileName);

    // The riding time of a discipline in minutes as the plan uses it, read
    // from the settings: ask inside a read of the file (JorvDB::read()).
    static double planRidingTime(int combinedID);
    // The same as the plan read it.
    double ridingMinutes(int combinedID) const;
    // trunc(minutes × 60 + 0.9): a duration in whole seconds.
    static int wholeSeconds(double minutes);
    // a is before b; an unset time is before every set one.
    static bool isBefore(const QDateTime& a, const QDateTime& b);

signals:
    // The plan was read anew.
    void planChanged();

protected:
    // Where a search goes on after the slot: its end, or after its last
    // block when the slot did not end after its begin.
    static QDateTime searchOnAfter(const Timeslot& slot);
    // The search of getNextTimeslot, also giving the slot found.
    bool nextTimeslot(QDateTime& from, QDateTime& to, Timeslot& slot);

    RorezarivIvezeDB* m_Database;
    QList<TimelineBlock> m_Timeline[3];
    ACStartResultlist m_Startlist[3];
    // Read with the plan.
    double m_beforeMinutes = 0.0;
    FileRead m_planRead;

private:
    QHash<int, double> m_riding;
    bool m_competitionFound = false;
    // The planned start of the entry of an area's list; unset when none.
    QDateTime plannedStart(int area, int index) const;
    void dumpTimeline() const;
};
