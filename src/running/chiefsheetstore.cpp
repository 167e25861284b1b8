#include "chiefsheetstore.h"

#include "core/helpers.h"
#include "duvuvnetengine.h"
#include "duvuvsettings.h"
#include "model/acjudgementdata.h"
#include "model/officedecisions.h"
#include "model/rorezarivivezedb.h"
#include "receiptengine.h"
#include "sheets/wertungsbogen.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

using namespace ChiefCopies;

namespace {

QString footer()
{
    return QStringLiteral("<font color=\"red\"><br><br><b>")
           + DuvuvNetEngine::tr("Sie müssen diese Wertung vom Chief ausdrucken!<br>Diese Wertung wird nicht in der "
                                "Ergebnisliste berücksichtigt!")
           + QStringLiteral("</b></font>");
}

QString fieldText(const char* field, int size)
{
    return fromText(field, int(qstrnlen(field, size_t(size))));
}

// The discipline of the first exercise code; 0 when it names none.
int firstDiszi(const Starter_t& entry)
{
    char code[sizeof(entry.u0) + 1] = {};
    std::memcpy(code, entry.u0, sizeof(entry.u0));
    return disziOfUebungNr(code);
}

// Whether the Chief's copy is of the stored starter: the same name, gender,
// age class and discipline.
bool sameStarter(const Starter_t& received, const Starter_t& stored)
{
    return std::strncmp(received.WbName, stored.WbName, nameBytes) == 0 && received.m_w == stored.m_w
           && received.AK == stored.AK && firstDiszi(received) == firstDiszi(stored);
}

// The stored sheet of the ID (none when there is none); false when the file
// would not give it.
bool readSheet(RorezarivIvezeDB* db, int wbId, PointerList<Starter_t>& entries)
{
    Starter_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.ID = wbId;
    return db->getStarter(entries, &filter, 0);
}

QString unknownStarter(int startNr)
{
    return DuvuvNetEngine::tr("Wertung für unbekannten Starter <b>%1</b> empfangen!").arg(startNr) + footer();
}

}   // namespace

ChiefSheetStore::ChiefSheetStore(RorezarivIvezeDB* db, ReglementDB* rules, const ReceiptEngine& engine)
    : db(db), rules(rules), engine(engine)
{
}

bool ChiefSheetStore::readUsableChief(int area, bool& usable) const
{
    // In the transaction of the store: an area count the file refused is a
    // store step refused as a whole, never the default count.
    int count = 0;
    const FileRead read = db->read([&count] {
        count = getAreaCount();
        return true;
    });
    usable = area >= 1 && area <= count && engine.chiefLink(area) != LinkUnusable;
    return read.read();
}

ChiefSheetStore::Step ChiefSheetStore::store(const ChiefSheet& arrived)
{
    return run(&arrived, arrived.starter.StartNr, QList<int>());
}

ChiefSheetStore::Step ChiefSheetStore::accept(int startNr, const QList<int>& accepted)
{
    return run(nullptr, startNr, accepted);
}

ChiefSheetStore::Step ChiefSheetStore::run(const ChiefSheet* arrived, int startNr, const QList<int>& accepted)
{
    const bool answering = arrived == nullptr;
    Step step;
    const auto endWith = [&step](Step::Outcome outcome, const QString& warning = QString()) {
        step.outcome = outcome;
        step.warning = warning;
        return false;
    };
    if (!db) {
        endWith(Step::Rejected, unknownStarter(startNr));
        return step;
    }
    if (arrived)
        step.copy = *arrived;

    // Until a step of its own says otherwise, the step fails as a whole: the
    // file refused the lock, a read or a write.
    step.outcome = Step::Refused;
    Starter_t stored;
    const bool committed = db->inSavepoint("receive_sheet", [&]() -> bool {
        // What an older version of the office decided counts as this one's.
        HeldCopy held;
        bool found = false;
        if (!db->takeOverOlderDecisions() || !db->findHeldCopy(startNr, held, found))
            return false;
        if (answering) {
            // The question has gone from the file ("Neu", the start
            // deleted, another copy stored): the answer takes nothing.
            if (!found || held.asked.isEmpty())
                return endWith(Step::Ignored);
            step.copy = ChiefSheet::of(held);
        }
        const Starter_t& received = step.copy.starter;
        const int area = step.copy.area;
        // The settings too are read under the lock.
        bool usable = false;
        if (!readUsableChief(area, usable))
            return false;
        if (!usable) {
            return endWith(
                Step::Rejected,
                DuvuvNetEngine::tr("Wertung von unbrauchbarem <b>Chief %1</b> für Starter <b>%2</b> empfangen!")
                        .arg(area)
                        .arg(startNr)
                    + footer());
        }
        const LinkState link = engine.chiefLink(area);
        int wbId = 0;
        PointerList<Starter_t> entries;
        if (!db->findWbIdByStartNr(startNr, wbId))
            return false;
        if (wbId > 0 && !readSheet(db, wbId, entries))
            return false;
        if (entries.size() != 1 || !entries.at(0))
            return endWith(Step::Rejected, unknownStarter(startNr));
        stored = *entries.at(0);
        storingWbId = wbId;

        const int receivedDiszi = firstDiszi(received);
        const int storedDiszi = firstDiszi(stored);
        if (!sameStarter(received, stored)) {
            const auto row = [](const QString& chief, const QString& office) {
                return QStringLiteral("<tr> <td> %1 </td><td> %2 </td> </tr>\n").arg(chief, office);
            };
            return endWith(
                Step::Rejected,
                DuvuvNetEngine::tr("Wertung für falschen Starter <b>%1</b> empfangen!<br>").arg(startNr)
                    + QStringLiteral("<table border=\"1\" cellpadding=\"10\">")
                    + QStringLiteral("<tr> <td align=\"center\"><b> Chief</b></td><td align=\"center\"><b>"
                                     "Redozazazeruv</b></td> </tr>\n")
                    + row(isolatedNameHtml(fieldText(received.WbName, int(sizeof(received.WbName)))),
                          isolatedNameHtml(fieldText(stored.WbName, int(sizeof(stored.WbName)))))
                    + row(QStringLiteral("Geschlecht=%1").arg(received.m_w),
                          QStringLiteral("Geschlecht=%1").arg(stored.m_w))
                    + row(QStringLiteral("Ak=%1").arg(received.AK), QStringLiteral("Ak=%1").arg(stored.AK))
                    + row(QStringLiteral("Diszi=%1").arg(receivedDiszi), QStringLiteral("Diszi=%1").arg(storedDiszi))
                    + QStringLiteral("</table>") + footer());
        }

        const bool codesChanged = std::memcmp(received.u, stored.u, sizeof(stored.u)) != 0;
        if (codesChanged) {
            std::memcpy(stored.u, received.u, sizeof(stored.u));
            Wertungsbogen view(db, &stored, rules, nullptr);
            if (!view.testAll(false) || firstDiszi(stored) == 0) {
                return endWith(Step::Rejected,
                               DuvuvNetEngine::tr(
                                   "Die Wertung für den Starter <b>%1</b> wurde fehlerhaft übertragen!<br><br>Bitte "
                                   "fordern Sie die Wertung noch einmal manuell vom Chief %2 an.")
                                   .arg(startNr)
                                   .arg(area));
            }
        }

        // The judgement in force of each jury, of any competition, and
        // which of them the office decided.
        OfficeDecisions decisions;
        if (!decisions.read(db, wbId, -1))
            return false;
        const JudgementsInForce& inForce = decisions.inForce();
        step.wbId = wbId;
        step.combinedId = makeCombinedID(stored.Diszi, stored.m_w, stored.AK);
        const QList<Wertung_t>& copy = step.copy.wertungen;
        // The juries the office decided stay its decisions, unless the
        // answer accepts the copy for them; those the copy would change are
        // asked about.
        const OfficeDecisions::Verdict verdict = decisions.verdictOn(copy, accepted);
        if (!codesChanged && sameAs(copy, inForce)) {
            // The question about a copy that the file holds as it is has
            // gone.
            if ((found && !db->dropHeldCopy(startNr)) || !decisions.keep(db, copy, verdict, false))
                return false;
            step.outcome = Step::Identical;
            return true;
        }
        const QList<int>& handKept = verdict.staying;

        int competition = 0;
        if (!readCurrentWettkampf(competition))
            return false;
        const auto stamped = [&](const Wertung_t& w) {
            Wertung_t s = w;
            s.ID = 0;
            s.WbID = wbId;
            s.WettID = competition;
            s.timeStamp = qint32(QDateTime::currentSecsSinceEpoch());
            // The names of the jury at the area of the start number.
            std::memset(s.Ansager, 0, sizeof(s.Ansager));
            std::memset(s.Schreiber, 0, sizeof(s.Schreiber));
            std::memset(s.Obmann, 0, sizeof(s.Obmann));
            if (startNr >= 100)
                engine.juryNames(startNr / 100, s.Gericht, s);
            return s;
        };

        if (handKept.isEmpty()) {
            if (!db->deleteSheetJudgements(wbId))
                return false;
            if (codesChanged && !db->updateStarter(stored))
                return false;
            for (const Wertung_t& w : copy) {
                if (db->insertWertung(stamped(w)) < 1)
                    return false;
            }
            if (found && !db->dropHeldCopy(startNr))
                return false;
            step.outcome = Step::Stored;
        } else {
            // The Chief's other juries are stored at once; the juries the
            // office decided keep their judgements.
            if (codesChanged || !sameAs(copy, inForce, handKept)) {
                // A sheet's judgements go only all together (and the entry
                // takes new codes only without them).
                if (!db->deleteSheetJudgements(wbId))
                    return false;
                if (codesChanged && !db->updateStarter(stored))
                    return false;
                if (!decisions.keep(db, copy, verdict, true))
                    return false;
                for (const Wertung_t& w : copy) {
                    if (!handKept.contains(w.Gericht) && db->insertWertung(stamped(w)) < 1)
                        return false;
                }
                step.othersStored = true;
            } else if (!decisions.keep(db, copy, verdict, false)) {
                return false;
            }
            // The copy, held for the question in place of an earlier one,
            // whose place among the questions it keeps; a copy that asks
            // nothing leaves no question.
            if (verdict.named.isEmpty()) {
                if (found && !db->dropHeldCopy(startNr))
                    return false;
            } else {
                HeldCopy row;
                row.startNr = startNr;
                row.area = area;
                row.starter = received;
                row.judgements = copy;
                row.asked = verdict.named;
                if (!db->keepHeldCopy(row))
                    return false;
            }
            step.outcome = verdict.named.isEmpty() ? Step::Kept : Step::Held;
            step.asked = verdict.named;
        }
        // A result the user stored goes to the displays whatever the link of
        // its Chief; read with the sheet, so that the list is never one
        // that a busy file left empty.
        if ((step.outcome == Step::Stored || step.othersStored) && (answering || link == LinkReady)) {
            auto list = std::make_shared<StartErgebnisList>();
            if (db->getErgebnisListe(*list, competition, step.combinedId, QString())) {
                StartErgebnisList::sortByStartNr(*list);
                step.displayList = list;
            }
        }
        return true;
    });
    storingWbId = 0;
    const bool written = step.outcome == Step::Stored || step.outcome == Step::Held || step.outcome == Step::Kept
                         || step.outcome == Step::Identical;
    if (written && !committed) {
        // The commit was refused.
        step.outcome = Step::Refused;
        step.othersStored = false;
        step.displayList.reset();
    }
    if (step.outcome == Step::Refused && !answering
        && db->writeAccess(JorvDB::Look::Known).state == WriteAccess::Protected && holdsAsItIs(step.copy)) {
        // A file that may not be written holds this very copy: nothing of
        // it waits for the file.
        step = Step();
        step.outcome = Step::Identical;
        step.copy = *arrived;
    }
    return step;
}

bool ChiefSheetStore::holdsAsItIs(const ChiefSheet& copy)
{
    // Read as one state of the file, without a write lock; what the store
    // would write, however little (a question dropped, a decision that
    // stands against another judgement now), is not held.
    const QString refusal = db->lastError;
    const int startNr = copy.starter.StartNr;
    bool holds = false;
    const bool read = db->inReadTransaction([&] {
        HeldCopy held;
        bool found = false;
        bool usable = false;
        int wbId = 0;
        if (!db->findHeldCopy(startNr, held, found) || !readUsableChief(copy.area, usable)
            || !db->findWbIdByStartNr(startNr, wbId))
            return false;
        if (found || !usable || wbId <= 0)
            return true;
        PointerList<Starter_t> entries;
        if (!readSheet(db, wbId, entries))
            return false;
        if (entries.size() != 1 || !entries.at(0))
            return true;
        const Starter_t& stored = *entries.at(0);
        const Starter_t& received = copy.starter;
        if (!sameStarter(received, stored) || std::memcmp(received.u, stored.u, sizeof(stored.u)) != 0)
            return true;
        OfficeDecisions decisions;
        if (!decisions.read(db, wbId, -1))
            return false;
        if (!sameAs(copy.wertungen, decisions.inForce()))
            return true;
        for (int jury : decisions.decidedJuries()) {
            const OfficeDecisions::ChiefSide side =
                OfficeDecisions::ChiefSide::of(HeldCopy::judgementOf(copy.wertungen, jury));
            if (side != decisions.standsAgainst(jury))
                return true;
        }
        holds = true;
        return true;
    });
    // The refusal's reason stays the store's.
    db->lastError = refusal;
    return read && holds;
}

ChiefSheetStore::Step ChiefSheetStore::decline(int startNr, const QList<int>& named, const HeldCopy& shown)
{
    Step step;
    if (!db)
        return step;
    step.outcome = Step::Refused;
    const bool committed = db->inSavepoint("keep_decisions", [&]() -> bool {
        HeldCopy held;
        bool found = false;
        if (!db->takeOverOlderDecisions() || !db->findHeldCopy(startNr, held, found))
            return false;
        // The question has gone from the file: the answer keeps nothing.
        if (!found || held.asked.isEmpty()) {
            step.outcome = Step::Ignored;
            return true;
        }
        int wbId = 0;
        OfficeDecisions decisions;
        if (!db->findWbIdByStartNr(startNr, wbId) || (wbId > 0 && !decisions.read(db, wbId, -1)))
            return false;
        // Only where the copy still holds what the box was about: a jury
        // that a newer copy changed is asked about again.
        QList<int> kept;
        for (int jury : named) {
            if (held.asked.contains(jury)
                && OfficeDecisions::sameOfJury(held.judgementOf(jury), shown.judgementOf(jury)))
                kept << jury;
        }
        if (!decisions.standAgainst(db, held.judgements, kept))
            return false;
        for (int jury : qAsConst(kept))
            held.asked.removeAll(jury);
        if (held.asked.isEmpty() ? !db->dropHeldCopy(startNr) : !db->keepHeldCopy(held))
            return false;
        step.outcome = Step::Kept;
        step.wbId = wbId;
        step.asked = held.asked;
        step.copy = ChiefSheet::of(held);
        return true;
    });
    if (!committed)
        step.outcome = Step::Refused;
    return step;
}
