#include "sheetreceipt.h"

#include "core/helpers.h"
#include "duvuvnetengine.h"
#include "duvuvsettings.h"
#include "frame/promptqueue.h"
#include "model/acjudgementdata.h"
#include "model/judgementinforce.h"
#include "model/rorezarivivezedb.h"
#include "sheets/wertungsbogen.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QMessageBox>

#include <algorithm>
#include <cstring>

namespace {

constexpr int noStarter = 999;
// The part of a sheet name that identifies it.
constexpr int nameBytes = 31;
// The receipt's time runs in steps of this length.
constexpr int tickMs = 500;
// A Chief resends a packet for a little over 2 s: a sheet the file refused
// is asked for again only after that.
constexpr int resendSpanTicks = 5;
// A sheet the file refused for another reason than a lock is asked for
// again after this many steps for each refusal in a row, at most the last.
constexpr int retryTicks = 4;
constexpr int longestRetryTicks = 20;
// The notice about a busy file names at most this many start numbers.
constexpr int namedInNotice = 20;

const char* const refusedBoxKey = "refused";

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

QString questionKey(int startNr)
{
    return QStringLiteral("question %1").arg(startNr);
}

// The discipline of the first exercise code; 0 when it names none.
int firstDiszi(const Starter_t& entry)
{
    char code[sizeof(entry.u0) + 1] = {};
    std::memcpy(code, entry.u0, sizeof(entry.u0));
    return disziOfUebungNr(code);
}

bool sameMark(const WertungMark_t& a, const WertungMark_t& b)
{
    return a.X == b.X && a.W == b.W && a.S == b.S && a.O == b.O && a.P == b.P;
}

// Equal in state, deductions, marks and tactical entries. The received
// judgement is compared in the form it is stored in (tactical entries in
// mark order), so a sheet sent again as it was stored is no change.
bool sameJudgement(const Wertung_t& received, const Wertung_t& stored)
{
    const Wertung_t a = ACJudgementData(received).toWertung();
    const Wertung_t b = ACJudgementData(stored).toWertung();
    if (a.State != b.State || a.AbzugSchw != b.AbzugSchw || a.AbzugAusf != b.AbzugAusf)
        return false;
    if (!sameMark(a.A, b.A) || !sameMark(a.E, b.E))
        return false;
    for (int i = 0; i < 30; ++i) {
        if (!sameMark(a.Uebung[i], b.Uebung[i]))
            return false;
    }
    for (int i = 0; i < 9; ++i) {
        if (a.T[i].PKT != b.T[i].PKT || a.T[i].LFD != b.T[i].LFD || a.T[i].CNT != b.T[i].CNT)
            return false;
    }
    return true;
}

// Two copies hold the same judgement of a jury, or neither holds one.
bool sameOfJury(const Wertung_t* a, const Wertung_t* b)
{
    if (!a || !b)
        return !a && !b;
    return sameJudgement(*a, *b);
}

const Wertung_t* judgementOf(const QList<Wertung_t>& judgements, int jury)
{
    for (const Wertung_t& w : judgements) {
        if (w.Gericht == jury)
            return &w;
    }
    return nullptr;
}

// The received judgements of the juries, apart from those left out, equal
// the judgements in force of the same juries, and no other jury has one. A
// judgement of another number than a jury's counts nowhere.
bool sameAs(const QList<Wertung_t>& received, const JudgementsInForce& inForce,
            const QList<int>& leftOut = QList<int>())
{
    int compared = 0;
    for (const Wertung_t& w : received) {
        if (!JudgementsInForce::isJury(w.Gericht) || leftOut.contains(w.Gericht))
            continue;
        if (!inForce.holds(w.Gericht) || !sameJudgement(w, inForce.judgement(w.Gericht).toWertung()))
            return false;
        ++compared;
    }
    int held = 0;
    for (int jury : inForce.juries()) {
        if (!leftOut.contains(jury))
            ++held;
    }
    return held == compared;
}

// The juries whose judgement in force was entered by hand at the office and
// which the received copy holds otherwise, or not at all; ascending.
QList<int> correctedJuries(const QList<Wertung_t>& received, const JudgementsInForce& inForce)
{
    QList<int> juries;
    for (int jury : inForce.juries()) {
        if (!inForce.enteredByHand(jury))
            continue;
        const Wertung_t* w = judgementOf(received, jury);
        if (!w || !sameJudgement(*w, inForce.judgement(jury).toWertung()))
            juries.append(jury);
    }
    return juries;
}

// What tells one copy of a Chief's sheet from another: the entry's name,
// class and exercise codes and the judgements as they are compared.
QByteArray digestOf(const Starter_t& starter, const QList<Wertung_t>& judgements)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const void* data, size_t size) {
        hash.addData(static_cast<const char*>(data), int(size));
    };
    add(starter.WbName, qstrnlen(starter.WbName, nameBytes));
    hash.addData("|", 1);
    add(&starter.m_w, sizeof(starter.m_w));
    add(&starter.AK, sizeof(starter.AK));
    add(starter.u, sizeof(starter.u));
    for (const Wertung_t& received : judgements) {
        const Wertung_t w = ACJudgementData(received).toWertung();
        for (qint32 value : {w.Gericht, w.State, w.AbzugSchw, w.AbzugAusf})
            add(&value, sizeof(value));
        for (const WertungMark_t* mark : {&w.A, &w.E})
            add(mark, sizeof(*mark));
        add(w.Uebung, sizeof(w.Uebung));
        for (const auto& t : w.T) {
            add(&t.PKT, sizeof(t.PKT));
            add(&t.LFD, sizeof(t.LFD));
            add(&t.CNT, sizeof(t.CNT));
        }
    }
    return hash.result();
}

QByteArray digestOf(const SheetReceipt::Sheet& sheet)
{
    return digestOf(sheet.starter, sheet.wertungen);
}

SheetReceipt::Sheet sheetOf(const HeldCopy& copy)
{
    SheetReceipt::Sheet sheet;
    sheet.starter = copy.starter;
    sheet.wertungen = copy.judgements;
    sheet.area = copy.area;
    return sheet;
}

}   // namespace

SheetReceipt::SheetReceipt(RorezarivIvezeDB* db, ReglementDB* rules, Engine& engine, QObject* parent)
    : QObject(parent), db(db), rules(rules), engine(engine)
{
    ticker.setInterval(tickMs);
    connect(&ticker, &QTimer::timeout, this, &SheetReceipt::tick);
    if (db) {
        connect(db, &WertungListeDB::signalWertungChanged, this, &SheetReceipt::judgementsChanged);
        connect(db, &WertungListeDB::signalWertungRemoved, this, &SheetReceipt::judgementsChanged);
    }
}

SheetReceipt::~SheetReceipt() = default;

void SheetReceipt::setTimeScale(int divisor)
{
    timeDivisor = qMax(1, divisor);
    ticker.setInterval(tickMs / timeDivisor);
}

QList<int> SheetReceipt::unstored() const
{
    QList<int> numbers;
    for (auto it = records.cbegin(); it != records.cend(); ++it) {
        // A copy the file was last known to hold is in it, also while the
        // file cannot be read.
        if (it->refused && it->refusedCopy != knownInFile.value(it.key()))
            numbers.append(it.key());
    }
    return numbers;
}

bool SheetReceipt::holds(int startNr) const
{
    const auto found = records.constFind(startNr);
    return found != records.constEnd() && found->question;
}

bool SheetReceipt::usableChief(int area) const
{
    return area >= 1 && area <= getAreaCount() && engine.chiefLink(area) != LinkUnusable;
}

void SheetReceipt::judgementsChanged()
{
    if (storingWbId == 0)
        knownInFile.clear();
}

void SheetReceipt::receive(const Sheet& sheet, const std::function<void(bool)>& acknowledge)
{
    const int startNr = sheet.starter.StartNr;
    if (sheet.wertungen.isEmpty() || startNr == noStarter) {
        acknowledge(true);
        return;
    }
    const LinkState link = engine.chiefLink(sheet.area);
    if (fileHeld() && link != LinkIdle && link != LinkUnusable) {
        // Another program holds the file: it is not tried (nor are its
        // settings read) until it takes writes again, which the receipt's
        // time looks at.
        acknowledge(false);
        const QList<int> before = unstored();
        refused(sheet);
        tellUnstoredChanged(before);
        return;
    }
    const Step step = store(&sheet, startNr);
    acknowledge(step.outcome != Step::Refused);
    tell(sheet, step);
}

SheetReceipt::Step SheetReceipt::store(const Sheet* arrived, int startNr, const QList<int>& accepted)
{
    const bool answering = arrived == nullptr;
    Step step;
    const auto verdict = [&step](Step::Outcome outcome, const QString& warning = QString()) {
        step.outcome = outcome;
        step.warning = warning;
        return false;
    };
    if (!db) {
        verdict(Step::Rejected,
                DuvuvNetEngine::tr("Wertung für unbekannten Starter <b>%1</b> empfangen!").arg(startNr) + footer());
        return step;
    }
    if (arrived)
        step.copy = *arrived;

    // Until a step of its own says otherwise, the step fails as a whole: the
    // file refused the lock, a read or a write.
    step.outcome = Step::Refused;
    Starter_t stored;
    const bool committed = db->inSavepoint("receive_sheet", [&]() -> bool {
        HeldCopy held;
        bool found = false;
        if (!db->findHeldCopy(startNr, held, found))
            return false;
        if (answering) {
            // The question has gone from the file ("Neu", the start
            // deleted, another copy stored): the answer takes nothing.
            if (!found || held.asked.isEmpty())
                return verdict(Step::Ignored);
            step.copy = sheetOf(held);
        }
        const Starter_t& received = step.copy.starter;
        const int area = step.copy.area;
        // The settings too are read under the lock.
        if (!usableChief(area)) {
            return verdict(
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
        if (wbId > 0) {
            Starter_t filter;
            std::memset(&filter, 0, sizeof(filter));
            filter.ID = wbId;
            if (!db->getStarter(entries, &filter, 0))
                return false;
        }
        if (entries.size() != 1 || !entries.at(0))
            return verdict(Step::Rejected,
                           DuvuvNetEngine::tr("Wertung für unbekannten Starter <b>%1</b> empfangen!").arg(startNr)
                               + footer());
        stored = *entries.at(0);
        storingWbId = wbId;

        const int receivedDiszi = firstDiszi(received);
        const int storedDiszi = firstDiszi(stored);
        if (std::strncmp(received.WbName, stored.WbName, nameBytes) != 0 || received.m_w != stored.m_w
            || received.AK != stored.AK || receivedDiszi != storedDiszi) {
            const auto row = [](const QString& chief, const QString& office) {
                return QStringLiteral("<tr> <td> %1 </td><td> %2 </td> </tr>\n").arg(chief, office);
            };
            return verdict(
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
                return verdict(Step::Rejected,
                               DuvuvNetEngine::tr(
                                   "Die Wertung für den Starter <b>%1</b> wurde fehlerhaft übertragen!<br><br>Bitte "
                                   "fordern Sie die Wertung noch einmal manuell vom Chief %2 an.")
                                   .arg(startNr)
                                   .arg(area));
            }
        }

        // The judgement in force of each jury, of any competition.
        JudgementsInForce inForce;
        if (!inForce.read(db, wbId, -1))
            return false;
        step.wbId = wbId;
        step.combinedId = makeCombinedID(stored.Diszi, stored.m_w, stored.AK);
        const QList<Wertung_t>& copy = step.copy.wertungen;
        if (!codesChanged && sameAs(copy, inForce)) {
            // The question about a copy that the file holds as it is has
            // gone.
            if (found && !db->dropHeldCopy(startNr))
                return false;
            step.outcome = Step::Identical;
            return true;
        }

        // Hand corrections the copy would replace are asked about, unless
        // the answer accepts the copy for them, or an answer "Nein" kept
        // them against the same judgement of the Chief.
        QList<int> asked = correctedJuries(copy, inForce);
        for (int jury : accepted)
            asked.removeAll(jury);
        QList<int> kept;
        if (found) {
            for (int jury : qAsConst(held.kept)) {
                if (asked.contains(jury) && sameOfJury(judgementOf(copy, jury), held.judgementOf(jury))) {
                    asked.removeAll(jury);
                    kept.append(jury);
                }
            }
        }
        QList<int> handKept = asked + kept;
        std::sort(handKept.begin(), handKept.end());

        const int competition = getCurrentWettkampf();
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
            // The Chief's other juries are stored at once; those whose hand
            // correction stays keep every row of theirs.
            if (codesChanged || !sameAs(copy, inForce, handKept)) {
                // A sheet's judgements go only all together (and the entry
                // takes new codes only without them): the judgement in force
                // of each jury corrected by hand goes back in as it was.
                QList<Wertung_t> keep;
                for (int jury : qAsConst(handKept))
                    keep.append(inForce.judgement(jury).toWertung());
                if (!db->deleteSheetJudgements(wbId))
                    return false;
                if (codesChanged && !db->updateStarter(stored))
                    return false;
                for (Wertung_t w : qAsConst(keep)) {
                    w.ID = 0;
                    if (db->insertWertung(w) < 1)
                        return false;
                }
                for (const Wertung_t& w : copy) {
                    if (!handKept.contains(w.Gericht) && db->insertWertung(stamped(w)) < 1)
                        return false;
                }
                step.othersStored = true;
            }
            // The copy, held for the question in place of an earlier one,
            // whose place among the questions it keeps; or kept with the
            // answer that holds for it.
            HeldCopy row;
            row.startNr = startNr;
            row.area = area;
            row.starter = received;
            row.judgements = copy;
            row.asked = asked;
            row.kept = kept;
            if (!db->keepHeldCopy(row))
                return false;
            step.outcome = asked.isEmpty() ? Step::Kept : Step::Held;
            step.asked = asked;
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
    return step;
}

void SheetReceipt::tell(const Sheet& sheet, const Step& step)
{
    const int startNr = sheet.starter.StartNr;
    if (step.outcome == Step::Ignored)
        return;
    const QList<int> before = unstored();
    Record& record = records[startNr];
    if (step.outcome != Step::Refused) {
        record.refused = false;
        record.refusals = 0;
    }
    switch (step.outcome) {
    case Step::Ignored:
        break;
    case Step::Rejected: {
        UserPrompt warning;
        warning.title = DuvuvNetEngine::sheetBoxTitle(startNr, sheet.area);
        warning.text = step.warning;
        warning.icon = QMessageBox::Warning;
        engine.boxes().post(warning);
        break;
    }
    case Step::Identical:
        record.question = false;
        knownInFile.insert(startNr, digestOf(sheet));
        engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 identisch zum Chief").arg(startNr));
        break;
    case Step::Stored:
        record.question = false;
        knownInFile.insert(startNr, digestOf(sheet));
        engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr));
        engine.tellStored(step.wbId, step.combinedId, sheet.area, step.displayList);
        break;
    case Step::Held:
    case Step::Kept:
        record.area = sheet.area;
        knownInFile.insert(startNr, digestOf(sheet));
        if (step.othersStored) {
            engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr));
            engine.tellStored(step.wbId, step.combinedId, sheet.area, step.displayList);
        } else if (step.outcome == Step::Kept) {
            engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief nicht übernommen: die Korrektur im "
                                                 "Redozazazeruv bleibt")
                                  .arg(startNr));
        }
        if (step.outcome == Step::Held) {
            record.question = true;
            record.asked = step.asked;
            ask(startNr);
        } else {
            record.question = false;
        }
        break;
    case Step::Refused:
        refused(sheet);
        break;
    }
    if (records.value(startNr).isEmpty())
        records.remove(startNr);
    tellUnstoredChanged(before);
}

void SheetReceipt::refused(const Sheet& sheet)
{
    const int startNr = sheet.starter.StartNr;
    Record& record = records[startNr];
    record.area = sheet.area;
    record.refused = true;
    record.refusedCopy = digestOf(sheet);
    ++record.refusals;
    // Why: the file asked right after, without waiting (the reason of a
    // refusal for another cause is the database's own).
    const QString storeError = db ? db->lastError : QString();
    const WriteAccess access = db ? db->writeAccess() : WriteAccess();
    const bool byLock = access.state == WriteAccess::Held;
    const bool mayNotWrite = access.state == WriteAccess::Protected;
    const QString reason = byLock        ? DuvuvNetEngine::tr("die Wettkampfdatei wird von einem anderen Programm benutzt")
                           : mayNotWrite ? access.reason
                                         : storeError;
    record.waitTicks = byLock ? resendSpanTicks : qMin(retryTicks * record.refusals, longestRetryTicks);
    engine.tellStatus(
        DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief %2 nicht gespeichert (%3), er wird noch einmal angefordert")
            .arg(startNr)
            .arg(sheet.area)
            .arg(reason));
    if (engine.boxes().holds(QLatin1String(refusedBoxKey)))
        return wake();
    if (byLock && told != WriteAccess::Held) {
        // One notice while the file is busy, following what waits.
        told = WriteAccess::Held;
        engine.boxes().postNotice([this](UserPrompt& prompt) { return busyNotice(prompt); },
                                  QLatin1String(refusedBoxKey));
    } else if (mayNotWrite && told != WriteAccess::Protected) {
        // A file that may not be written, told once: what it is and what
        // to do.
        told = WriteAccess::Protected;
        const int area = sheet.area;
        const QString advice = access.advice;
        engine.boxes().post(
            [this, startNr, area, advice](UserPrompt& prompt) {
                // Passed over once the sheet is in the file.
                if (!records.value(startNr).refused)
                    return false;
                prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, area);
                prompt.icon = QMessageBox::Warning;
                prompt.text = DuvuvNetEngine::tr("Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> kann nicht in der "
                                                 "Wettkampfdatei gespeichert werden:<br><br>%3<br><br>Die "
                                                 "Wertungsbögen werden noch einmal vom Chief angefordert; bis sie in "
                                                 "der Datei sind, nennt die Statuszeile ihre Startnummern.")
                                  .arg(startNr)
                                  .arg(area)
                                  .arg(advice);
                return true;
            },
            PromptQueue::Answered(), QLatin1String(refusedBoxKey));
    } else if (!byLock && !mayNotWrite && record.refusals == 1) {
        // Another reason in a box of its own, for the first refusal of a
        // sheet.
        const int area = sheet.area;
        const QString error = reason;
        engine.boxes().post(
            [this, startNr, area, error](UserPrompt& prompt) {
                // Passed over once the sheet is in the file.
                if (!records.value(startNr).refused)
                    return false;
                prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, area);
                prompt.icon = QMessageBox::Warning;
                prompt.text =
                    DuvuvNetEngine::tr("Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> konnte nicht gespeichert "
                                       "werden:<br><br>%3<br><br>Er wird noch einmal vom Chief angefordert.")
                        .arg(startNr)
                        .arg(area)
                        .arg(error.toHtmlEscaped());
                return true;
            },
            PromptQueue::Answered(), QLatin1String(refusedBoxKey));
    }
    wake();
}

bool SheetReceipt::busyNotice(UserPrompt& prompt) const
{
    // Passed over (or closed) once every sheet is in the file.
    const QList<int> waiting = unstored();
    if (waiting.isEmpty())
        return false;
    prompt.icon = QMessageBox::Warning;
    if (waiting.size() == 1) {
        const int startNr = waiting.first();
        const int area = records.value(startNr).area;
        prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, area);
        prompt.text = DuvuvNetEngine::tr("Die Wettkampfdatei wird gerade von einem anderen Programm benutzt. Der "
                                         "Wertungsbogen <b>%1</b> vom <b>Chief %2</b> ist deshalb noch nicht "
                                         "gespeichert.<br><br>Er wird noch einmal vom Chief angefordert, sobald die "
                                         "Datei wieder frei ist. Bis dahin nennt die Statuszeile die Startnummern, die "
                                         "noch nicht in der Datei sind.")
                          .arg(startNr)
                          .arg(area);
        return true;
    }
    QStringList numbers;
    for (int i = 0; i < waiting.size() && i < namedInNotice; ++i)
        numbers << QString::number(waiting.at(i));
    if (waiting.size() > namedInNotice)
        numbers << QStringLiteral("…");
    prompt.title = DuvuvNetEngine::tr("Wertungsbögen der Chiefs");
    prompt.text = DuvuvNetEngine::tr("Die Wettkampfdatei wird gerade von einem anderen Programm benutzt. <b>%1</b> "
                                     "Wertungsbögen der Chiefs sind deshalb noch nicht gespeichert: <b>%2</b><br><br>"
                                     "Sie werden noch einmal vom Chief angefordert, sobald die Datei wieder frei ist. "
                                     "Bis dahin nennt die Statuszeile die Startnummern, die noch nicht in der Datei "
                                     "sind.")
                      .arg(waiting.size())
                      .arg(numbers.join(QStringLiteral(", ")));
    return true;
}

void SheetReceipt::ask(int startNr)
{
    const QString key = questionKey(startNr);
    // A question that waits takes the latest copy when its turn comes; one
    // that is open is followed by another when the copy asks for it.
    if (engine.boxes().holds(key) && !engine.boxes().isOpen(key))
        return;
    engine.boxes().post([this, startNr](UserPrompt& prompt) { return question(startNr, prompt); },
                        [this, startNr](const UserAnswer& answer) {
                            const Record record = records.value(startNr);
                            decide(startNr, answer.button == QMessageBox::Yes, record.named, record.shown);
                        },
                        key);
}

bool SheetReceipt::question(int startNr, UserPrompt& prompt)
{
    const auto found = records.find(startNr);
    if (found == records.end() || !found->question)
        return false;
    // Checked against the file when its turn comes; never waiting for
    // another program on the window's thread.
    const auto postpone = [&] {
        found->postponed = true;
        wake();
        return false;
    };
    if (!probe())
        return postpone();
    HeldCopy held;
    bool heldFound = false;
    int wbId = 0;
    JudgementsInForce inForce;
    if (!db || !db->findHeldCopy(startNr, held, heldFound) || !db->findWbIdByStartNr(startNr, wbId)
        || (heldFound && wbId > 0 && !inForce.read(db, wbId, -1)))
        return postpone();
    QList<int> asked;
    if (heldFound && wbId > 0) {
        for (int jury : correctedJuries(held.judgements, inForce)) {
            if (held.asked.contains(jury))
                asked.append(jury);
        }
    }
    if (asked.isEmpty()) {
        // The copy is no longer held, or the hand corrections it would
        // replace are no longer in force: no question.
        found->question = false;
        if (heldFound && !held.asked.isEmpty()) {
            held.asked.clear();
            db->inSavepoint("settle_held", [&] {
                return held.kept.isEmpty() ? db->dropHeldCopy(startNr) : db->keepHeldCopy(held);
            });
        }
        if (found->isEmpty())
            records.erase(found);
        return false;
    }
    found->area = held.area;
    found->asked = asked;
    found->named = asked;
    found->shown = held;
    prompt.kind = UserPrompt::Question;
    prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, held.area);
    prompt.text = DuvuvNetEngine::tr("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>%2</b> wurde im "
                                     "Redozazazeruv von Hand korrigiert.<br><br>Soll die Wertung vom <b>Chief %3</b> "
                                     "die Korrektur ersetzen?")
                      .arg(HeldCopy::juriesText(asked))
                      .arg(startNr)
                      .arg(held.area);
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    return true;
}

bool SheetReceipt::keepCorrections(int startNr, const QList<int>& named, const HeldCopy& shown, HeldCopy& held,
                                   bool& found)
{
    return db->inSavepoint("keep_corrections", [&] {
        if (!db->findHeldCopy(startNr, held, found))
            return false;
        if (!found)
            return true;
        // Only where the copy still holds what the box was about: a jury
        // that a newer copy changed is asked about again.
        for (int jury : named) {
            if (held.asked.contains(jury) && sameOfJury(held.judgementOf(jury), shown.judgementOf(jury))) {
                held.asked.removeAll(jury);
                if (!held.kept.contains(jury))
                    held.kept.append(jury);
            }
        }
        return db->keepHeldCopy(held);
    });
}

void SheetReceipt::decide(int startNr, bool yes, const QList<int>& named, const HeldCopy& shown)
{
    const QList<int> before = unstored();
    records[startNr].answer = 0;
    bool done = false;
    // While another program holds the file the answer waits for it.
    if (yes && probe()) {
        const Step step = store(nullptr, startNr, named);
        switch (step.outcome) {
        case Step::Refused:
            break;
        case Step::Rejected:
            // The entry no longer takes the copy: the hand correction stays,
            // the user is told why.
            tell(step.copy, step);
            yes = false;
            break;
        case Step::Ignored:
            // The question has gone from the file meanwhile.
            done = true;
            records[startNr].question = false;
            break;
        default:
            done = true;
            tell(step.copy, step);
            break;
        }
    }
    if (!yes && probe()) {
        HeldCopy held;
        bool found = false;
        done = keepCorrections(startNr, named, shown, held, found);
        if (done) {
            Record& record = records[startNr];
            record.question = found && !held.asked.isEmpty();
            if (found) {
                knownInFile.insert(startNr, digestOf(held.starter, held.judgements));
                engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief nicht übernommen: die Korrektur im "
                                                     "Redozazazeruv bleibt")
                                      .arg(startNr));
            }
            if (record.question) {
                // A newer copy changed juries the box did not name.
                record.area = held.area;
                record.asked = held.asked;
                ask(startNr);
            }
        }
    }
    if (!done) {
        Record& record = records[startNr];
        record.question = true;
        record.answer = yes ? QMessageBox::Yes : QMessageBox::No;
        record.answerNamed = named;
        record.answerShown = shown;
        const QString storeError = db ? db->lastError : QString();
        const WriteAccess access = db ? db->writeAccess() : WriteAccess();
        if (access.state == WriteAccess::Held) {
            engine.tellStatus(DuvuvNetEngine::tr("Die Antwort zu Wertungsbogen %1 wird gespeichert, sobald die "
                                                 "Wettkampfdatei wieder frei ist")
                                  .arg(startNr));
        } else {
            engine.tellStatus(DuvuvNetEngine::tr("Die Antwort zu Wertungsbogen %1 ist noch nicht gespeichert (%2), "
                                                 "sie wird noch einmal gespeichert")
                                  .arg(startNr)
                                  .arg(access.state == WriteAccess::Protected ? access.reason : storeError));
        }
        wake();
    }
    if (records.value(startNr).isEmpty())
        records.remove(startNr);
    tellUnstoredChanged(before);
}

void SheetReceipt::resume()
{
    resumePending = true;
    if (!readHeld())
        wake();
}

void SheetReceipt::chiefLinked(int area)
{
    // Its link asked it for all its sheets just now; those still missing
    // after its resends are asked for one by one.
    for (Record& record : records) {
        if (record.refused && record.area == area)
            record.waitTicks = resendSpanTicks;
    }
    wake();
}

bool SheetReceipt::readHeld()
{
    if (!db) {
        resumePending = false;
        return true;
    }
    // A plain read, and only while the file is free: neither a write lock
    // nor a wait for another program on the window's thread.
    QList<HeldCopy> copies;
    if (!probe() || !db->readHeldCopies(copies))
        return false;
    resumePending = false;
    for (const HeldCopy& copy : qAsConst(copies)) {
        if (copy.asked.isEmpty())
            continue;   // answered: kept for its answer only
        Record& record = records[copy.startNr];
        // A copy taken since is newer.
        if (record.question)
            continue;
        record.question = true;
        record.area = copy.area;
        record.asked = copy.asked;
        ask(copy.startNr);
    }
    return true;
}

void SheetReceipt::wake()
{
    if (!ticker.isActive())
        ticker.start();
}

bool SheetReceipt::fileHeld() const
{
    return db && db->writeAccess(JorvDB::Look::Known).state == WriteAccess::Held;
}

bool SheetReceipt::probe()
{
    // Known to be held: not looked at again here (the receipt's time does).
    if (!db || fileHeld())
        return !db;
    if (db->writeAccess().state == WriteAccess::Held) {
        wake();
        return false;
    }
    return true;
}

void SheetReceipt::tick()
{
    // Nothing is tried while another program holds the file, looked at
    // again without waiting; once it takes writes, what it refuses is told
    // again.
    const WriteAccess access =
        db ? db->writeAccess(fileHeld() ? JorvDB::Look::Now : JorvDB::Look::Known) : WriteAccess();
    if (access.state == WriteAccess::Held)
        return;
    if (access.writable())
        told = WriteAccess::Writable;
    if (resumePending)
        readHeld();
    const QList<int> before = unstored();
    const QList<int> numbers = records.keys();
    for (int startNr : numbers) {
        const Record record = records.value(startNr);
        if (fileHeld())
            break;
        // Answers the file did not take.
        if (record.answer != 0)
            decide(startNr, record.answer == QMessageBox::Yes, record.answerNamed, record.answerShown);
        // Questions that could not look at the file in their turn.
        else if (record.postponed && record.question) {
            records[startNr].postponed = false;
            ask(startNr);
        }
    }
    // Sheets the file refused, asked for again; one of a Chief whose sheets
    // are not taken (any more) would be rejected.
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (!it->refused || fileHeld())
            continue;
        if (!usableChief(it->area)) {
            it->refused = false;
            continue;
        }
        if (it->waitTicks > 0) {
            --it->waitTicks;
            continue;
        }
        if (engine.chiefLink(it->area) != LinkReady)
            continue;   // asked for when its Chief is linked again
        it->waitTicks = qMin(retryTicks * qMax(1, it->refusals), longestRetryTicks);
        engine.askAgain(it->area, it.key());
    }
    tellUnstoredChanged(before);
    bool work = fileHeld() || resumePending;
    for (auto it = records.begin(); it != records.end();) {
        work = work || it->refused || it->answer != 0 || it->postponed;
        if (it->isEmpty())
            it = records.erase(it);
        else
            ++it;
    }
    if (!work)
        ticker.stop();
}

void SheetReceipt::tellUnstoredChanged(const QList<int>& before)
{
    const QList<int> now = unstored();
    if (now == before)
        return;
    engine.tellUnstored(now);
    if (now.isEmpty()) {
        engine.boxes().withdraw(QLatin1String(refusedBoxKey));
        engine.tellStatus(DuvuvNetEngine::tr("Alle Wertungsbögen der Chiefs sind in der Wettkampfdatei gespeichert"));
    } else {
        engine.boxes().retell(QLatin1String(refusedBoxKey));
    }
}
