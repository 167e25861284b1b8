// The checks of the start-list builder: starts of one athlete closer than
// the least gap, and athletes entered twice in one discipline.
#include "running/duvuvstarterlisteedit.h"

#include "core/helpers.h"
#include "model/athlete.h"
#include "model/rorezarivivezedb.h"
#include "model/starter_t.h"
#include "running/doppelstarttable.h"
#include "running/duvuvsettings.h"
#include "running/duvuvstartlisttree.h"
#include "sheets/wertungsbogen.h"

#include <QDebug>
#include <QMessageBox>
#include <QMultiMap>

#include <cstdlib>
#include <cstring>

namespace {

// One start of an athlete as the double-start test remembers it.
struct StartRecord
{
    // Minutes counted from the top of the area's list, not a clock time. Starts in different areas
    // are compared as if all areas began together.
    int minute;
    QString diszi;
    int area;
};

// State of one pass over the areas. The starts already met are kept from one area to the next, so
// an athlete riding in area 1 and again in area 2 is noticed too.
struct DoppelStartRun
{
    RorezarivIvezeDB* db;
    DoppelStartTable* table;
    double minimumGap;
    QMultiMap<int, StartRecord> starts;
    bool found = false;

    void check(const QTreeWidgetItem* starter, int minute, const QString& diszi, int area)
    {
        const int WbID = startlistValue(starter, 0);
        qDebug().noquote() << QStringLiteral("Starter %1 %2 %3").arg(minute).arg(WbID).arg(starter->text(1));
        Starter_t entry;
        // A starter whose record cannot be fetched is not checked, but the caller still adds its
        // riding time, so later starters keep their minutes.
        if (!db->getStarterById(entry, WbID))
            return;
        for (int slot = 0; slot < 6; ++slot) {
            const int athlete = entry.s[slot];
            // Zero marks an empty slot; the search goes on because a later slot may be filled.
            if (athlete == 0)
                continue;
            qDebug("%d. Sportler: %d", slot + 1, athlete);
            // Taken before this start is inserted below, so that it is not compared with itself.
            const QList<StartRecord> earlier = starts.values(athlete);
            if (!earlier.isEmpty())
                qDebug("%d Starts fuer diesen Sportler gespeichert.", earlier.size());
            for (const StartRecord& s : earlier) {
                // The areas are walked one after the other, so a start met later can lie earlier:
                // minute 5 in area 2 after minute 20 in area 1 gives a gap of 15.
                const int gap = std::abs(minute - s.minute);
                // A gap equal to the minimum is allowed. Each close pair gets its own row: with a
                // minimum of 20, starts at 0, 5 and 10 give three rows.
                if (gap < minimumGap) {
                    const QString hashes(57, QLatin1Char('#'));
                    qDebug().noquote() << hashes;
                    qDebug("              DOPPELSTARTER !!");
                    qDebug().noquote() << hashes;
                    Athlete person;
                    db->getAthlete(person, athlete);
                    table->addRow(DoppelStartEntry{gap, person.displayName(), s.diszi, diszi, s.area, area});
                    found = true;
                }
                qDebug("Zeit zwischen zwei Starts %d min", gap);
            }
            starts.insert(athlete, StartRecord{minute, diszi, area});
        }
    }
};

} // namespace

void DuvuvStarterlisteEdit::testDoppelStarts(bool silent)
{
    qDebug("Test Doppelstarts");
    m_doppelTable->setRowCount(0);
    DoppelStartRun run{m_db, m_doppelTable, 0.0, {}};
    QHash<int, QString> titles;
    // Keeps each block title after its first lookup, since the same key returns for every starter
    // of a block.
    const auto title = [this, &titles](int key) -> QString {
        auto known = titles.constFind(key);
        if (known != titles.constEnd())
            return *known;
        return *titles.insert(key, blockTitle(key));
    };
    const QString line(54, QLatin1Char('-'));

    // The starters and the least gap as one state of the file; the boxes
    // after the read.
    const FileRead read = m_db->read([&] {
        run.minimumGap = getDoubleTime();
        // Starts at 1 because list 0 is the pool, whose entries have no place in a running order.
        for (int area = 1; area <= areaCount(); ++area) {
            const DuvuvStartlistTree* tree = m_trees.at(area);
            int minute = 0;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = tree->topLevelItem(i);
                const int key = startlistValue(item, 1);
                if (isStartlistPause(item)) {
                    qDebug("Pause");
                    minute += int(startlistValue(item, 2) + 0.9);
                    continue;
                }
                // Adding 0.9 before cutting off rounds broken minutes up, except fractions below
                // about a tenth: 5.5 becomes 6, while 5 stays 5.
                const int perStarter = int(getRidingTime(key) + 0.9);
                if (isStartlistBlock(item)) {
                    // The children take riding time and title from the key of their block, not
                    // from their own items.
                    for (int k = 0; k < item->childCount(); ++k) {
                        run.check(item->child(k), minute, title(key), area);
                        minute += perStarter;
                    }
                    continue;
                }
                qDebug().noquote() << line;
                qDebug("       Einzelstarter");
                run.check(item, minute, title(key), area);
                qDebug().noquote() << line;
                minute += perStarter;
            }
        }
        return true;
    });
    // No rows of a check the file cut short.
    if (!read.read())
        m_doppelTable->setRowCount(0);
    // Must come before the result is used: after a broken read, an empty table does not mean that
    // there are no double starts.
    if (!testReadWhole(read))
        return;

    if (run.found) {
        qDebug("Es gibt Doppelstarter!");
        m_testOk = false;
    } else {
        qDebug("Keine Doppelstarts vorhanden.");
        if (!silent)
            tell(QString(), tr("Keine Doppelstarts vorhanden."), QMessageBox::NoIcon);
        m_testOk = true;
    }
    // Runs last because it only ever withdraws m_testOk; called earlier, its finding would be
    // overwritten by the result above.
    testMehrfachStarts();
}

bool DuvuvStarterlisteEdit::testReadWhole(const FileRead& read)
{
    m_testRead = read.read();
    if (!m_testRead) {
        m_testOk = false;
        // The box text is read as HTML, so the reason is escaped to show its characters as they
        // are.
        tell(tr("Doppelstarts"), tr("Die Starterliste kann nicht geprüft werden: %1").arg(read.reason.toHtmlEscaped()),
             QMessageBox::Critical);
    }
    return m_testRead;
}

// Works on the stored entries, not on the lists, so entries still in the pool count as well. Each
// entry is compared with those after it, and matches are gathered into one HTML report.
void DuvuvStarterlisteEdit::testMehrfachStarts()
{
    PointerList<Starter_t> entries;
    entries.autoDelete = true;

    const auto header = [this](Starter_t* entry) {
        WertungsbogenHeader texts;
        Wertungsbogen sheet(m_db, entry, m_rules, nullptr);
        sheet.getHeader(texts, nullptr);
        return texts;
    };
    const auto line = [](const WertungsbogenHeader& texts) {
        return QStringLiteral("<li>") + texts.disziAk.toHtmlEscaped() + QStringLiteral(",&nbsp;&nbsp; ")
               + isolatedNameHtml(texts.wbName) + QStringLiteral("</li>");
    };

    QString report = tr("Folgende Sportler starten <b>mehrfach in der gleichen Disziplin</b>:") + QStringLiteral("<br>");
    bool found = false;
    // The entries as one state of the file; the box after the read.
    const FileRead read = m_db->read([&] {
        if (!m_db->getStarter(entries, nullptr, 0))
            return false;
        for (int i = 0; i < entries.size(); ++i) {
            Starter_t* first = entries.at(i);
            for (int k = 0; k < 6; ++k) {
                const int athlete = first->s[k];
                // Also skips slots set to zero below, whose athlete has already been reported.
                if (athlete <= 0)
                    continue;
                bool matched = false;
                for (int j = i + 1; j < entries.size(); ++j) {
                    Starter_t* other = entries.at(j);
                    // Only the discipline is compared; entries differing in other respects, such
                    // as age class, still match.
                    if (other->Diszi != first->Diszi)
                        continue;
                    int slot = 0;
                    while (slot < 6 && other->s[slot] != athlete)
                        ++slot;
                    if (slot == 6)
                        continue;
                    // The athlete's heading and the opening of the list are written at the first
                    // match only; the list is closed after the inner loop.
                    if (!matched) {
                        matched = true;
                        const WertungsbogenHeader texts = header(first);
                        QList<ExpandedAthlete> athletes;
                        Wertungsbogen sheet(m_db, first, m_rules, nullptr);
                        sheet.getAthletes(athletes, false, true);
                        report += QStringLiteral("<br><b>");
                        // The list of athletes may be shorter than the slot number; the name is
                        // then left out.
                        if (k < athletes.size())
                            report += isolatedNameHtml(athletes.at(k).displayName());
                        report += QStringLiteral("</b> &nbsp;&nbsp;&nbsp; ") + isolatedNameHtml(texts.vereine)
                                  + QStringLiteral("<ul>") + line(texts);
                    }
                    report += line(header(other));
                    // Cleared in the loaded copy so that the athlete is reported once. With
                    // athlete 17 in entries A, B and C, the pass for A lists all three; without
                    // this, B would open a second report naming C.
                    other->s[slot] = 0;
                }
                if (matched) {
                    report += QStringLiteral("</ul>");
                    found = true;
                }
            }
        }
        return true;
    });
    if (!testReadWhole(read))
        return;
    // No box when nothing is found, and m_testOk stays as the double-start test left it.
    if (!found)
        return;
    report += QStringLiteral("<br>")
              + tr("Laut Durchführungsbestimmung des BDR und UEC Reglement ist dies <b>nicht zulässig!</b>");
    tell(tr("Sportler mehrfach"), report, QMessageBox::Critical);
    m_testOk = false;
}
