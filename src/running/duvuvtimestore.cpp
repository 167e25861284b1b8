/*
 * Turns the start lists of the three competition areas into a time plan and exports a training
 * schedule from it. readFromDB() reads starters and settings, lets addTimes() compute a planned
 * start per start number, and cuts each area's list into timeline blocks at its pauses. The slot
 * search joins blocks of all areas that overlap or touch into one time slot, and exportSchedule()
 * walks these slots and has writeTimeslot() write their tables. Queries answer from the last
 * successful read, so later changes in the file show after another read.
 */
#include "duvuvtimestore.h"

#include "core/jorvdblist.h"
#include "model/competition.h"
#include "model/rorezarivivezedb.h"
#include "running/duvuvsettings.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTime>

#include <numeric>

namespace {

// The fixed length of an area's last block after its last planned start.
constexpr int lastBlockTail = 360;
// The riding time the plan takes for a stored one of 0 or less.
constexpr double defaultRidingTime = 6.0;
// The shortest row step of the export.
constexpr int shortestStep = 30;

const char* const isoFormat = "yyyy-MM-dd'T'HH:mm:ss";

QString text(const QDateTime& time)
{
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QStringLiteral("-");
}

} // namespace

DuvuvTimeStore::DuvuvTimeStore(RorezarivIvezeDB* db) : QObject(nullptr), m_Database(db)
{
    // Runs before anyone can connect to planChanged(), so a user of the store has to fetch the
    // first plan without waiting for the signal.
    readFromDB();
    // A plan the file held back is made once it is free.
    if (db) {
        connect(db, &JorvDB::freeAgain, this, [this] {
            if (m_planRead.held())
                readFromDB();
        });
    }
}

DuvuvTimeStore::~DuvuvTimeStore() = default;

double DuvuvTimeStore::planRidingTime(int combinedID)
{
    const double minutes = getRidingTime(combinedID);
    return minutes > 0.0 ? minutes : defaultRidingTime;
}

int DuvuvTimeStore::wholeSeconds(double minutes)
{
    return int(minutes * 60.0 + 0.9);
}

// An invalid time sorts before all valid ones, and two invalid ones count as equal. The slot
// search relies on this: a default QDateTime as its starting point finds the first block.
bool DuvuvTimeStore::isBefore(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid())
        return b.isValid();
    if (!b.isValid())
        return false;
    return a < b;
}

void DuvuvTimeStore::addTimes(ACStartResultlist& list, RorezarivIvezeDB* db)
{
    list.times.clear();
    if (!db)
        return;
    // The pauses, the date and the begin as one state of the file; times
    // the file would not give are none planned: the list says why.
    PointerList<Vorlage_t> rows;
    rows.autoDelete = true;
    Competition competition;
    QTime begin;
    QHash<int, double> riding;
    const FileRead read = db->read([&] {
        int current = 0;
        if (!db->getStartlistTemplate(rows) || !readCurrentWettkampf(current))
            return false;
        db->getWettkampf(competition, current);
        begin = getBeginTime();
        for (const ACStartResult& entry : qAsConst(list.entries)) {
            if (!riding.contains(entry.combinedId))
                riding.insert(entry.combinedId, planRidingTime(entry.combinedId));
        }
        return true;
    });
    if (!read.read()) {
        list.readError = read.reason;
        list.readHeld = read.held();
        return;
    }
    // For a pause row, count is the start number it stands in front of and value its length in
    // minutes. The entry loop below finds it under that number and adds the start.
    for (const Vorlage_t* row : qAsConst(rows.items)) {
        if (row->WbId == -1)
            list.times.insert(row->count, ACPlannedStart{row->value, QDateTime()});
    }

    if (!begin.isValid())
        begin = QTime(0, 0);
    const QDateTime start(competition.date, begin, Qt::LocalTime);

    // offset is the number of seconds from the begin to the first start of the current run of
    // equal keys, and run counts the starters already planned in it.
    int run = 0;
    qint64 offset = 0;
    int discipline = -1;
    double ridingMinutes = 0.0;
    int previous = 0;
    for (const ACStartResult& entry : qAsConst(list.entries)) {
        const int nr = entry.startNumber;
        // The plan starts over at the begin when the hundreds of the start number change, as from
        // 112 to 201, so numbers sharing their hundreds have to stand together in the list.
        if (previous / 100 != nr / 100) {
            run = 0;
            offset = 0;
            discipline = -1;
        }
        int pause = 0;
        const auto found = list.times.constFind(nr);
        if (found != list.times.constEnd()) {
            pause = found->pauseMinutes;
            offset += qint64(pause) * 60;
            // Forces the branch below that opens a new run, even if the key after the pause is the
            // same. run is kept, because that branch still has to add the time of the starters
            // before the pause.
            discipline = -1;
        }
        QDateTime planned;
        if (entry.combinedId == discipline) {
            // Rounding the product and not the single riding time keeps the error from growing: at
            // 5.5 minutes the starts lie 0, 6, 11 and 17 minutes after the first one of the run.
            planned = start.addSecs(offset + 60 * qint64(run * ridingMinutes + 0.9));
            ++run;
        } else {
            // Four starters at 5.5 minutes move the offset on by 22 minutes; with a pause of 15 in
            // between, the new run begins 37 minutes after the old one.
            offset += 60 * qint64(run * ridingMinutes + 0.9);
            planned = start.addSecs(offset);
            discipline = entry.combinedId;
            ridingMinutes = riding.value(discipline);
            run = 1;
        }
        list.times.insert(nr, ACPlannedStart{pause, planned});
        previous = nr;
    }
}

QDateTime DuvuvTimeStore::plannedStart(int area, int index) const
{
    const ACStartResultlist& list = m_Startlist[area - 1];
    return list.times.value(list.entries.at(index).startNumber).start;
}

FileRead DuvuvTimeStore::readFromDB()
{
    // The starters, their planned starts and the settings of the plan as
    // one state of the file; a plan the file would not give keeps the one
    // made before.
    ACStartResultlist all;
    QHash<int, double> riding;
    QHash<int, double> training;
    double before = 0.0;
    bool found = false;
    FileRead read;
    if (m_Database) {
        read = m_Database->read([&] {
            int competition = 0;
            if (!readCurrentWettkampf(competition))
                return false;
            Competition record;
            found = m_Database->getWettkampf(record, competition);
            all = ACStartResultlist(m_Database, nullptr, competition, -1);
            if (!all.readError.isEmpty())
                return false;
            addTimes(all, m_Database);
            if (!all.readError.isEmpty())
                return false;
            for (const ACStartResult& entry : qAsConst(all.entries)) {
                if (riding.contains(entry.combinedId))
                    continue;
                riding.insert(entry.combinedId, planRidingTime(entry.combinedId));
                training.insert(entry.combinedId, getTrainingTime(entry.combinedId));
            }
            before = getTrainingBeforeTime();
            return true;
        });
    }
    // Stored even when the read failed, because the freeAgain handler looks at it to decide about
    // another try.
    m_planRead = read;
    if (!read.read()) {
        qDebug("DuvuvTimeStore::readFromDB not read: %s", qPrintable(read.reason));
        return read;
    }
    m_competitionFound = found;
    m_riding = riding;
    m_beforeMinutes = before;
    for (int area = 1; area <= 3; ++area) {
        ACStartResultlist& list = m_Startlist[area - 1];
        list = all.getFlaeche(area);
        list.sortByStartNr();
        QList<TimelineBlock>& timeline = m_Timeline[area - 1];
        timeline.clear();

        TimelineBlock open;
        bool isOpen = false;
        // The block stored last ends where the pause in front of the closed
        // one begins.
        auto close = [&timeline](const TimelineBlock& block) {
            // A block beginning at 10:15 after a pause of 15 minutes ends the one before it at
            // 10:00.
            if (!timeline.isEmpty())
                timeline.last().end = block.begin.addSecs(-qint64(block.pauseBefore) * 60);
            timeline.append(block);
        };
        for (const ACStartResult& entry : qAsConst(list.entries)) {
            const ACPlannedStart planned = list.times.value(entry.startNumber);
            if (isOpen && planned.pauseMinutes >= 1) {
                close(open);
                isOpen = false;
            }
            if (!isOpen) {
                open = TimelineBlock();
                open.begin = planned.start;
                open.firstStartNr = entry.startNumber;
                open.pauseBefore = planned.pauseMinutes;
                isOpen = true;
            }
            ++open.count;
            open.trainingMinutes += training.value(entry.combinedId);
        }
        // The last block has no follower to set its end, so the end comes from the last entry's
        // planned start: 09:40 gives 09:46.
        if (isOpen && open.count > 0) {
            close(open);
            timeline.last().end = plannedStart(area, list.entries.size() - 1).addSecs(lastBlockTail);
        }
    }
    dumpTimeline();
    emit planChanged();
    return read;
}

double DuvuvTimeStore::ridingMinutes(int combinedID) const
{
    return m_riding.value(combinedID, defaultRidingTime);
}

void DuvuvTimeStore::dumpTimeline() const
{
    qDebug(" m_Timeline");
    for (int area = 1; area <= 3; ++area) {
        for (const TimelineBlock& block : m_Timeline[area - 1]) {
            qDebug("FL=%d begin: %s end: %s first: %d pause: %d count: %d training: %.1f", area,
                   qPrintable(text(block.begin)), qPrintable(text(block.end)), block.firstStartNr, block.pauseBefore,
                   block.count, block.trainingMinutes);
        }
        qDebug("===========================");
    }
}

bool DuvuvTimeStore::getNextTimeslotNEW(const QDateTime& after, Timeslot& slot)
{
    slot = Timeslot();
    int first[3] = {-1, -1, -1};
    for (int a = 0; a < 3; ++a) {
        const QList<TimelineBlock>& blocks = m_Timeline[a];
        for (int i = 0; i < blocks.size(); ++i) {
            // Blocks of an area follow each other in time, so the first one that does not begin
            // before the given time is the area's candidate; the slot begins with the earliest
            // candidate.
            if (!isBefore(blocks.at(i).begin, after)) {
                first[a] = i;
                break;
            }
        }
        if (first[a] >= 0 && (!slot.begin.isValid() || isBefore(blocks.at(first[a]).begin, slot.begin)))
            slot.begin = blocks.at(first[a]).begin;
    }
    if (!slot.begin.isValid())
        return false;

    // The slot grows over every block that has begun by its end so far: a
    // block that begins later is not joined to it.
    QDateTime t = slot.begin;
    bool changed = true;
    // Repeats until no area moves the end, since a later end can let a block of another area join.
    // With area 1 at 09:00-10:00 and 10:15-11:00 and area 2 at 09:50-10:30, the end goes to 10:00,
    // then 10:30, and in the second pass to 11:00. The loop ends because t moves forward over a
    // finite number of block ends.
    while (changed) {
        changed = false;
        for (int a = 0; a < 3; ++a) {
            if (first[a] < 0)
                continue;
            const QList<TimelineBlock>& blocks = m_Timeline[a];
            for (int i = first[a]; i < blocks.size(); ++i) {
                const TimelineBlock& block = blocks.at(i);
                if (isBefore(t, block.begin))
                    break;
                if (isBefore(t, block.end)) {
                    t = block.end;
                    changed = true;
                    break;
                }
                if (i == blocks.size() - 1 || isBefore(t, blocks.at(i + 1).begin))
                    break;
                qDebug("DuvuvTimeStore::getNextTimeslot area %d additional break (%d)", a + 1, i);
            }
        }
    }
    // Stays 0 when no block ends after the slot's begin; nextTimeslot() and searchOnAfter() have a
    // case for that.
    slot.duration = int(slot.begin.secsTo(t));
    for (int a = 0; a < 3; ++a) {
        if (first[a] < 0)
            continue;
        if (slot.areas.size() < a + 1)
            slot.areas.resize(a + 1);
        const QList<TimelineBlock>& blocks = m_Timeline[a];
        for (int i = first[a]; i < blocks.size(); ++i) {
            if (!isBefore(t, blocks.at(i).end))
                slot.areas[a].append(blocks.at(i));
        }
    }
    qDebug("DuvuvTimeStore::getNextTimeslotNEW begin: %s duration: %d", qPrintable(text(slot.begin)), slot.duration);
    return true;
}

bool DuvuvTimeStore::nextTimeslot(QDateTime& from, QDateTime& to, Timeslot& slot)
{
    // On failure from and to keep their values; on success from changes from the search start to
    // the slot's begin.
    if (!getNextTimeslotNEW(from, slot)) {
        qDebug("DuvuvTimeStore::getNextTimeslot no Timeslot after %s", qPrintable(text(from)));
        return false;
    }
    from = slot.begin;
    to = slot.duration < 1 ? from : from.addSecs(slot.duration);
    qDebug("DuvuvTimeStore::getNextTimeslot from: %s to: %s", qPrintable(text(from)), qPrintable(text(to)));
    return true;
}

bool DuvuvTimeStore::getNextTimeslot(QDateTime& from, QDateTime& to)
{
    Timeslot slot;
    return nextTimeslot(from, to, slot);
}

QDateTime DuvuvTimeStore::searchOnAfter(const Timeslot& slot)
{
    const QDateTime end = slot.begin.addSecs(slot.duration);
    if (slot.duration > 0)
        return end;
    // A slot that does not end after its begin would be found again: go on
    // after the latest block that begins in it.
    QDateTime last = slot.begin;
    for (const QList<TimelineBlock>& blocks : slot.areas) {
        for (const TimelineBlock& block : blocks) {
            if (isBefore(last, block.begin))
                last = block.begin;
        }
    }
    // The search accepts a block beginning exactly at the given time, so the extra millisecond is
    // what moves it past this one and lets the export loop end.
    return last.addMSecs(1);
}

void DuvuvTimeStore::writeTimeslot(QIODevice& file, const QDateTime& from, const QDateTime& to)
{
    int firstIndex[3] = {-1, -1, -1};
    int lastIndex[3] = {-1, -1, -1};
    int areaCount = 0;
    QSet<int> ridingTimes;
    for (int area = 1; area <= 3; ++area) {
        const ACStartResultlist& list = m_Startlist[area - 1];
        for (int i = 0; i < list.entries.size(); ++i) {
            const QDateTime start = plannedStart(area, i);
            // Entries are in start order, so the first one at or after the end of the slot stops
            // the scan; a start exactly at from still belongs to it.
            if (!isBefore(start, to))
                break;
            if (isBefore(start, from))
                continue;
            if (firstIndex[area - 1] < 0)
                firstIndex[area - 1] = i;
            lastIndex[area - 1] = i;
            ridingTimes.insert(int(ridingMinutes(list.entries.at(i).combinedId) * 60.0));
        }
        // This is the highest area with a start, not the number of such areas: starts in area 3
        // alone still give three columns.
        if (firstIndex[area - 1] >= 0)
            areaCount = area;
    }
    int step = 0;
    // The greatest common divisor makes every riding time a whole number of rows: 330 and 360
    // seconds give 30. Starting from 0 works because gcd(0, x) is x. 330 and 345 give 15, which is
    // below the shortest step, so nothing is written.
    for (int seconds : qAsConst(ridingTimes))
        step = std::gcd(step, seconds);
    if (areaCount == 0 || step < shortestStep)
        return;

    const qint64 lead = wholeSeconds(m_beforeMinutes);
    const QString format = QLatin1String(isoFormat);
    QByteArray out = "\r\n\r\n";
    out += "TRAINING;";
    // The header times lie before the planned ones by the lead: with 60 minutes, a slot from 09:00
    // is headed 08:00.
    out += from.addSecs(-lead).toString(format).toUtf8() + ';';
    out += to.addSecs(-lead).toString(format).toUtf8() + ';';
    out += QTime(0, 0).addSecs(step).toString(QStringLiteral("HH:mm:ss")).toUtf8() + ';';
    out += QByteArray::number(areaCount) + ";;\r\n";

    // Rows go forward in time, so the scan of an area can resume at the starter found last.
    int cursor[3] = {firstIndex[0], firstIndex[1], firstIndex[2]};
    for (QDateTime t = from; t < to; t = t.addSecs(step)) {
        for (int area = 1; area <= areaCount; ++area) {
            const int a = area - 1;
            if (cursor[a] >= 0) {
                const ACStartResultlist& list = m_Startlist[a];
                for (int i = cursor[a]; i <= lastIndex[a]; ++i) {
                    const QDateTime start = plannedStart(area, i);
                    const int riding = int(ridingMinutes(list.entries.at(i).combinedId) * 60.0);
                    // A starter fills the rows from the start up to, but not including, start plus
                    // riding time. Where rounded starts overlap, the earlier starter wins: at 5.5
                    // minutes, starts at 09:06 and 09:11 meet in the row 09:11:00, which names the
                    // first of them.
                    if (!isBefore(t, start) && isBefore(t, start.addSecs(riding))) {
                        cursor[a] = i;
                        out += list.entries.at(i).sheetName.toUtf8();
                        break;
                    }
                }
            }
            out += ';';
        }
        out += "\r\n";
    }
    file.write(out);
}

int DuvuvTimeStore::exportSchedule(const QString& fileName)
{
    QFile file(fileName);
    // The file is emptied before the plan is read, so a failed read leaves an empty file behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qDebug("DuvuvTimeStore::exportSchedule error opening datafile %s", qPrintable(fileName));
        return -1;
    }
    // The plan of the file as it is now; one it would not give exports
    // nothing.
    if (!readFromDB().read() || !m_competitionFound) {
        qDebug("DuvuvTimeStore::exportSchedule Wettkampf not found or not read");
        file.close();
        return -1;
    }
    QDateTime from;
    QDateTime to;
    Timeslot slot;
    int n = 0;
    while (nextTimeslot(from, to, slot)) {
        writeTimeslot(file, from, to);
        from = searchOnAfter(slot);
        // Counts the slots found, including those for which writeTimeslot() wrote nothing.
        ++n;
    }
    file.close();
    return n;
}
