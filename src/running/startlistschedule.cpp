/*
 * Rebuilds the stored start list as timed items by replaying the template rows against one sorted
 * list of numbered entries. That list is shared by all areas, and an entry used by a row is marked
 * as taken, so areas and rows must be walked in order: an earlier row decides what is left for a
 * later one. Each area keeps its own clock, which moves on by the whole minutes of every item
 * added. Block titles come from the rules or, by club, from a sheet header.
 */
#include "running/startlistschedule.h"

#include "core/helpers.h"
#include "core/jorvdblist.h"
#include "core/reglementdb.h"
#include "model/rorezarivivezedb.h"
#include "model/starter_t.h"
#include "running/duvuvsettings.h"
#include "sheets/wertungsbogen.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

// Adding 0.9 before the cut lifts 7.5 to 8 (8.4 cut) and leaves a whole 7 at 7; 7.05 gives 7 too.
int minutesOf(double minutes)
{
    return int(minutes + 0.9);
}

} // namespace

QString startlistBlockTitle(RorezarivIvezeDB* db, ReglementDB* rules, int key, bool byClub)
{
    QString title = QStringLiteral("unknown Disziplin");
    Starter_t blank;
    std::memset(&blank, 0, sizeof(blank));
    WertungsbogenHeader header;
    if (byClub) {
        // By club a key is -10 - Verein: -17 leads back to Verein 7, while a key above -10 means a
        // negative Verein.
        if (key > -10)
            return QCoreApplication::translate("DuvuvStarterlisteEdit", "STARTGEMEINSCHAFTEN");
        blank.Verein = -10 - key;
        Wertungsbogen sheet(db, &blank, rules, nullptr);
        sheet.getHeader(header, nullptr);
        return header.vereine.isEmpty() ? title : header.vereine;
    }
    int diszi = 0;
    int gender = 0;
    int ak = 0;
    if (!splitCombinedID(diszi, gender, ak, key))
        return title;
    // The rules name it; nothing of the competition file is read.
    const QString disziAk = rules ? rules->disziAkName(diszi, gender, ak) : QString();
    if (disziAk.isEmpty())
        return title;
    QStringList parts = disziAk.split(QLatin1Char(' '));
    if (parts.size() > 1)
        parts[1] = parts.at(1).left(6);
    title.clear();
    for (const QString& part : qAsConst(parts))
        title += part + QLatin1Char(' ');
    return title;
}

QVector<QList<StartlistScheduleItem>> storedStartlistSchedule(RorezarivIvezeDB* db, ReglementDB* rules, int areas)
{
    // A negative area count gives an empty result, and the loop over the areas then doesn't run.
    QVector<QList<StartlistScheduleItem>> schedule(qMax(0, areas));
    PointerList<Vorlage_t> rows;
    rows.autoDelete = true;
    if (!db || !db->getStartlistTemplate(rows) || rows.isEmpty())
        return schedule;

    // The numbered entries of the offered classes in start-number order,
    // each with its block key.
    struct Numbered
    {
        int id;
        int startNr;
        int key;
        QString name;
        bool taken;
    };
    const bool byClub = isSortByClub();
    PointerList<Starter_t> entries;
    entries.autoDelete = true;
    db->getStarter(entries, nullptr, 0);
    QVector<Numbered> working;
    for (const Starter_t* entry : qAsConst(entries.items)) {
        const int combined = makeCombinedID(entry->Diszi, entry->m_w, entry->AK);
        if (entry->StartNr != 0 && isDisziIncluded(combined))
            working.append(Numbered{ entry->ID, entry->StartNr, byClub ? -10 - entry->Verein : combined,
                                     fromText(entry->WbName, int(sizeof(entry->WbName))), false });
    }
    // Stable, so entries sharing a start number keep the order in which the database gave them.
    std::stable_sort(working.begin(), working.end(),
                     [](const Numbered& a, const Numbered& b) { return a.startNr < b.startNr; });

    QTime begin = getBeginTime();
    // Adding seconds to an invalid QTime stays invalid, which would leave every item without a
    // time.
    if (!begin.isValid())
        begin = QTime(9, 0);
    for (int area = 1; area <= areas; ++area) {
        QList<StartlistScheduleItem>& items = schedule[area - 1];
        QTime t = begin;
        for (const Vorlage_t* row : qAsConst(rows.items)) {
            // The hundreds of the row ID are the area: 203 belongs to area 2.
            if (row->ID / 100 != area)
                continue;
            StartlistScheduleItem item;
            item.begin = t;
            if (row->WbId == -1) {
                item.kind = StartlistScheduleItem::Pause;
                item.title = QCoreApplication::translate("DuvuvStarterlisteEdit", "Pause");
                item.minutes = minutesOf(row->value);
            } else if (row->WbId > 0) {
                const auto found = std::find_if(working.begin(), working.end(), [row](const Numbered& entry) {
                    return !entry.taken && entry.id == row->WbId;
                });
                // A row whose starter is not numbered, not offered or already taken adds no item
                // and uses no time.
                if (found == working.end())
                    continue;
                found->taken = true;
                item.kind = StartlistScheduleItem::Starter;
                item.title = found->name;
                item.starters = 1;
                item.minutes = minutesOf(getRidingTime(found->key));
            } else {
                for (Numbered& entry : working) {
                    if (entry.taken || entry.key != row->value)
                        continue;
                    entry.taken = true;
                    // With a count of 3 and five entries left, this block takes three and the next
                    // of that key starts at the fourth. A count of 0 is never met, so the block
                    // takes all that remain.
                    if (++item.starters == row->count)
                        break;
                }
                if (item.starters == 0)
                    continue;
                item.title = startlistBlockTitle(db, rules, row->value, byClub);
                // Multiplied before rounding: three starters at 2.5 minutes make 7.5, so 8, not
                // three times 3.
                item.minutes = minutesOf(getRidingTime(row->value) * item.starters);
            }
            items.append(item);
            t = item.end();
        }
    }
    return schedule;
}
