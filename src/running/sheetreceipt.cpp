#include "sheetreceipt.h"

#include "core/helpers.h"
#include "duvuvnetengine.h"
#include "duvuvsettings.h"
#include "frame/promptqueue.h"
#include "model/acjudgementdata.h"
#include "model/rorezarivivezedb.h"
#include "sheets/wertungsbogen.h"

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
// A Chief's sheet carries at most this many judgements.
constexpr int maxJudgements = 3;

const char* const heldTable = "chiefkopie";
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

// The office's own table of the Chiefs' copies held for the question; the
// suite's other programs do not read it.
QByteArray createHeldStatement()
{
    return QByteArray("CREATE TABLE IF NOT EXISTS ") + heldTable
           + " ( StartNr INTEGER PRIMARY KEY, Flaeche INTEGER, Eingang INTEGER, Kampfgerichte VARCHAR(16), "
             "Bogen BLOB );";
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

// The stored judgements by jury: the file gives the one of each jury that
// counts.
QMap<int, Wertung_t> byJury(const WertungList& stored)
{
    QMap<int, Wertung_t> juries;
    for (const Wertung_t* w : qAsConst(stored.items)) {
        if (w && !juries.contains(w->Gericht))
            juries.insert(w->Gericht, *w);
    }
    return juries;
}

// The received judgements of the juries, apart from those left out, equal
// the latest stored ones of the same juries, and no other jury is stored.
bool sameAs(const QList<Wertung_t>& received, const QMap<int, Wertung_t>& latest,
            const QList<int>& leftOut = QList<int>())
{
    int compared = 0;
    for (const Wertung_t& w : received) {
        if (leftOut.contains(w.Gericht))
            continue;
        const auto known = latest.constFind(w.Gericht);
        if (known == latest.constEnd() || !sameJudgement(w, *known))
            return false;
        ++compared;
    }
    int stored = 0;
    for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
        if (!leftOut.contains(it.key()))
            ++stored;
    }
    return stored == compared;
}

// The juries whose latest stored judgement was entered by hand at the
// office and differs from the received one.
QList<int> correctedJuries(const QList<Wertung_t>& received, const QMap<int, Wertung_t>& latest)
{
    QList<int> juries;
    for (const Wertung_t& w : received) {
        const auto known = latest.constFind(w.Gericht);
        if (known != latest.constEnd() && ACJudgementData(*known).isPercentForm() && !sameJudgement(w, *known)
            && !juries.contains(w.Gericht))
            juries.append(w.Gericht);
    }
    std::sort(juries.begin(), juries.end());
    return juries;
}

QString juriesText(const QList<int>& juries)
{
    QStringList texts;
    for (int jury : juries)
        texts << QString::number(jury);
    return texts.join(QStringLiteral(", "));
}

QList<int> juriesOf(const QString& text)
{
    QList<int> juries;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int jury = part.trimmed().toInt(&ok);
        if (ok && jury >= 1 && jury <= maxJudgements)
            juries.append(jury);
    }
    return juries;
}

// A sheet as the office's table keeps it: the entry, then the judgements.
QByteArray bytesOf(const SheetReceipt::Sheet& sheet)
{
    QByteArray bytes(reinterpret_cast<const char*>(&sheet.starter), int(sizeof(Starter_t)));
    for (const Wertung_t& w : sheet.wertungen)
        bytes.append(reinterpret_cast<const char*>(&w), int(sizeof(Wertung_t)));
    return bytes;
}

bool sheetOf(const QByteArray& bytes, SheetReceipt::Sheet& sheet)
{
    const int rest = bytes.size() - int(sizeof(Starter_t));
    if (rest < 0 || rest % int(sizeof(Wertung_t)) != 0 || rest / int(sizeof(Wertung_t)) > maxJudgements)
        return false;
    std::memcpy(&sheet.starter, bytes.constData(), sizeof(Starter_t));
    sheet.wertungen.clear();
    for (int offset = int(sizeof(Starter_t)); offset < bytes.size(); offset += int(sizeof(Wertung_t))) {
        Wertung_t w;
        std::memcpy(&w, bytes.constData() + offset, sizeof(Wertung_t));
        sheet.wertungen.append(w);
    }
    return true;
}

}   // namespace

SheetReceipt::SheetReceipt(RorezarivIvezeDB* db, ReglementDB* rules, Engine& engine, QObject* parent)
    : QObject(parent), db(db), rules(rules), engine(engine)
{
    ticker.setInterval(tickMs);
    connect(&ticker, &QTimer::timeout, this, &SheetReceipt::tick);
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
        if (it->refused)
            numbers.append(it.key());
    }
    return numbers;
}

bool SheetReceipt::holds(int startNr) const
{
    const auto found = records.constFind(startNr);
    return found != records.constEnd() && found->held;
}

bool SheetReceipt::usableChief(int area) const
{
    return area >= 1 && area <= getAreaCount() && engine.chiefLink(area) != LinkUnusable;
}

void SheetReceipt::receive(const Sheet& sheet, const std::function<void(bool)>& acknowledge)
{
    const int startNr = sheet.starter.StartNr;
    if (sheet.wertungen.isEmpty() || startNr == noStarter) {
        acknowledge(true);
        return;
    }
    const LinkState link = engine.chiefLink(sheet.area);
    if (busy && link != LinkIdle && link != LinkUnusable) {
        // Another program holds the file: it is not tried (nor are its
        // settings read) until it takes writes again, which the receipt's
        // time looks at.
        acknowledge(false);
        const QList<int> before = unstored();
        refused(sheet);
        tellUnstoredChanged(before);
        return;
    }
    const Step step = store(sheet, Mode::Arrival);
    acknowledge(step.outcome != Step::Refused);
    tell(sheet, step);
}

SheetReceipt::Step SheetReceipt::store(const Sheet& sheet, Mode mode)
{
    const Starter_t& received = sheet.starter;
    const int startNr = received.StartNr;
    const int area = sheet.area;
    const bool confirmed = mode == Mode::Confirmed;
    const bool mayHold = resumePending || holds(startNr);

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
    const QByteArray createHeld = createHeldStatement();
    const auto dropHeld = [&]() {
        return db->exec(createHeld.constData())
               && db->exec(
                   QStringLiteral("DELETE FROM %1 WHERE StartNr = %2;").arg(QLatin1String(heldTable)).arg(startNr));
    };

    const LinkState link = engine.chiefLink(area);

    // Until a step of its own says otherwise, the step fails as a whole: the
    // file refused the lock, a read or a write.
    step.outcome = Step::Refused;
    Starter_t stored;
    const bool committed = db->inSavepoint("receive_sheet", [&]() -> bool {
        // The settings too are read under the lock.
        if (!usableChief(area)) {
            return verdict(
                Step::Rejected,
                DuvuvNetEngine::tr("Wertung von unbrauchbarem <b>Chief %1</b> für Starter <b>%2</b> empfangen!")
                        .arg(area)
                        .arg(startNr)
                    + footer());
        }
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

        Wertung_t filter;
        std::memset(&filter, 0, sizeof(filter));
        filter.WbID = wbId;
        filter.WettID = -1;
        // The judgement in force of each jury, of any competition.
        WertungList inForce;
        if (!db->getWertung(inForce, &filter))
            return false;
        const QMap<int, Wertung_t> latest = byJury(inForce);
        step.wbId = wbId;
        step.combinedId = makeCombinedID(stored.Diszi, stored.m_w, stored.AK);
        if (!codesChanged && sameAs(sheet.wertungen, latest)) {
            // The question about a copy that the file holds as it is has
            // gone.
            if ((mayHold || confirmed) && !dropHeld())
                return false;
            step.outcome = Step::Identical;
            return true;
        }

        const QList<int> corrected = confirmed ? QList<int>() : correctedJuries(sheet.wertungen, latest);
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

        if (corrected.isEmpty()) {
            if (!db->deleteWertungen(wbId))
                return false;
            if (codesChanged && !db->updateStarter(stored))
                return false;
            for (const Wertung_t& w : sheet.wertungen) {
                if (db->insertWertung(stamped(w)) < 1)
                    return false;
            }
            if ((mayHold || confirmed) && !dropHeld())
                return false;
            step.outcome = Step::Stored;
        } else {
            // The Chief's other juries are stored at once; the corrected
            // ones keep every row of theirs.
            if (codesChanged || !sameAs(sheet.wertungen, latest, corrected)) {
                // A sheet's judgements go only all together (and the entry
                // takes new codes only without them): the judgement in force
                // of each corrected jury goes back in as it was, stamped
                // anew.
                QList<Wertung_t> kept;
                for (int jury : corrected)
                    kept.append(latest.value(jury));
                if (!db->deleteWertungen(wbId))
                    return false;
                if (codesChanged && !db->updateStarter(stored))
                    return false;
                for (Wertung_t w : qAsConst(kept)) {
                    w.ID = 0;
                    if (db->insertWertung(w) < 1)
                        return false;
                }
                for (const Wertung_t& w : sheet.wertungen) {
                    if (!corrected.contains(w.Gericht) && db->insertWertung(stamped(w)) < 1)
                        return false;
                }
                step.othersStored = true;
            }
            // The Chief's copy, held for the question in place of an
            // earlier one, whose place among the questions it keeps.
            const QString insert =
                QStringLiteral("INSERT OR REPLACE INTO %1 (StartNr, Flaeche, Eingang, Kampfgerichte, Bogen) VALUES "
                               "(%2, %3, COALESCE((SELECT Eingang FROM %1 WHERE StartNr = %2), "
                               "(SELECT IFNULL(MAX(Eingang), 0) + 1 FROM %1)), '%4', X'%5');")
                    .arg(QLatin1String(heldTable))
                    .arg(startNr)
                    .arg(area)
                    .arg(juriesText(corrected))
                    .arg(QString::fromLatin1(bytesOf(sheet).toHex()));
            if (!db->exec(createHeld.constData()) || !db->exec(insert))
                return false;
            step.outcome = Step::Held;
            step.corrected = corrected;
        }
        if ((step.outcome == Step::Stored || step.othersStored) && link == LinkReady) {
            // Read with the sheet: the list to the displays is never one that
            // a busy file left empty.
            auto list = std::make_shared<StartErgebnisList>();
            if (db->getErgebnisListe(*list, competition, step.combinedId, QString())) {
                StartErgebnisList::sortByStartNr(*list);
                step.displayList = list;
            }
        }
        return true;
    });
    storingWbId = 0;
    const bool written = step.outcome == Step::Stored || step.outcome == Step::Held || step.outcome == Step::Identical;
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
        record.held = false;
        engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 identisch zum Chief").arg(startNr));
        break;
    case Step::Stored:
        record.held = false;
        engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr));
        engine.tellStored(step.wbId, step.combinedId, sheet.area, step.displayList);
        break;
    case Step::Held:
        record.area = sheet.area;
        record.held = true;
        record.heldCopy = sheet;
        record.corrected = step.corrected;
        if (step.othersStored) {
            engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr));
            engine.tellStored(step.wbId, step.combinedId, sheet.area, step.displayList);
        }
        ask(startNr);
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
    ++record.refusals;
    // Whether another program holds the file shows right after.
    if (!busy && db && !db->takesWrites())
        busy = true;
    const QString reason = busy ? DuvuvNetEngine::tr("die Wettkampfdatei wird von einem anderen Programm benutzt")
                                : (db ? db->lastError : QString());
    record.waitTicks = busy ? resendSpanTicks : qMin(retryTicks * record.refusals, longestRetryTicks);
    engine.tellStatus(
        DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief %2 nicht gespeichert (%3), er wird noch einmal angefordert")
            .arg(startNr)
            .arg(sheet.area)
            .arg(reason));
    // One box while the file is busy; another reason in a box of its own,
    // for the first refusal of a sheet.
    const bool tellBusy = busy && !busyTold;
    if ((tellBusy || (!busy && record.refusals == 1)) && !engine.boxes().holds(QLatin1String(refusedBoxKey))) {
        if (busy)
            busyTold = true;
        const int area = sheet.area;
        const bool byLock = busy;
        const QString error = reason;
        engine.boxes().post(
            [this, startNr, area, byLock, error](UserPrompt& prompt) {
                // Passed over once the sheet is in the file.
                if (!records.value(startNr).refused)
                    return false;
                prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, area);
                prompt.icon = QMessageBox::Warning;
                if (byLock) {
                    prompt.text = DuvuvNetEngine::tr(
                                      "Die Wettkampfdatei wird gerade von einem anderen Programm benutzt. Der "
                                      "Wertungsbogen <b>%1</b> vom <b>Chief %2</b> ist deshalb noch nicht "
                                      "gespeichert.<br><br>Er wird noch einmal vom Chief angefordert, sobald die "
                                      "Datei wieder frei ist. Bis dahin nennt die Statuszeile die Startnummern, die "
                                      "noch nicht in der Datei sind.")
                                      .arg(startNr)
                                      .arg(area);
                } else {
                    prompt.text =
                        DuvuvNetEngine::tr("Der Wertungsbogen <b>%1</b> vom <b>Chief %2</b> konnte nicht gespeichert "
                                           "werden:<br><br>%3<br><br>Er wird noch einmal vom Chief angefordert.")
                            .arg(startNr)
                            .arg(area)
                            .arg(error.toHtmlEscaped());
                }
                return true;
            },
            PromptQueue::Answered(), QLatin1String(refusedBoxKey));
    }
    wake();
}

void SheetReceipt::ask(int startNr)
{
    const QString key = questionKey(startNr);
    if (engine.boxes().holds(key))
        return;   // its question waits or is open: it takes the latest copy
    engine.boxes().post(
        [this, startNr](UserPrompt& prompt) {
            const Record record = records.value(startNr);
            if (!record.held)
                return false;
            prompt.kind = UserPrompt::Question;
            prompt.title = DuvuvNetEngine::sheetBoxTitle(startNr, record.area);
            prompt.text =
                DuvuvNetEngine::tr("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>%2</b> wurde im "
                                   "Redozazazeruv von Hand korrigiert.<br><br>Soll die Wertung vom <b>Chief %3</b> die "
                                   "Korrektur ersetzen?")
                    .arg(juriesText(record.corrected))
                    .arg(startNr)
                    .arg(record.area);
            prompt.icon = QMessageBox::Question;
            prompt.buttons = QMessageBox::Yes | QMessageBox::No;
            prompt.defaultButton = QMessageBox::No;
            return true;
        },
        [this, startNr](const UserAnswer& answer) { decide(startNr, answer.button == QMessageBox::Yes); }, key);
}

void SheetReceipt::decide(int startNr, bool yes)
{
    const auto found = records.find(startNr);
    if (found == records.end() || !found->held)
        return;
    const QList<int> before = unstored();
    const Sheet copy = found->heldCopy;
    bool done = false;
    // While another program holds the file the answer waits for it.
    if (yes && !busy) {
        Step step = store(copy, Mode::Confirmed);
        switch (step.outcome) {
        case Step::Rejected:
            // The entry no longer takes the copy: the hand correction stays,
            // the user is told why.
            tell(copy, step);
            yes = false;
            break;
        case Step::Refused:
            break;
        default:
            done = true;
            found->held = false;
            found->answer = 0;
            tell(copy, step);
            break;
        }
    }
    if (!yes && !busy) {
        done = db && db->inSavepoint("drop_held", [&] {
            return db->exec(
                QStringLiteral("DELETE FROM %1 WHERE StartNr = %2;").arg(QLatin1String(heldTable)).arg(startNr));
        });
        if (done) {
            Record& record = records[startNr];
            record.held = false;
            record.answer = 0;
            engine.tellStatus(DuvuvNetEngine::tr("Wertungsbogen %1 vom Chief nicht übernommen: die Korrektur im "
                                                 "Redozazazeruv bleibt")
                                  .arg(startNr));
        }
    }
    if (!done) {
        Record& record = records[startNr];
        record.answer = yes ? QMessageBox::Yes : QMessageBox::No;
        if (!busy && db && !db->takesWrites())
            busy = true;
        engine.tellStatus(
            DuvuvNetEngine::tr("Die Antwort zu Wertungsbogen %1 wird gespeichert, sobald die Wettkampfdatei wieder "
                               "frei ist")
                .arg(startNr));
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
    QueryResult result;
    const bool read = db->inSavepoint("receipt_resume", [&] {
        return db->exec(createHeldStatement().constData())
               && db->query(QStringLiteral("SELECT StartNr, Flaeche, Kampfgerichte, hex(Bogen) FROM %1 ORDER BY "
                                           "Eingang;")
                                .arg(QLatin1String(heldTable)),
                            result);
    });
    if (!read)
        return false;
    resumePending = false;
    for (const QStringList& row : qAsConst(result.rows)) {
        const int startNr = intFromText(row.value(0));
        Sheet sheet;
        if (row.size() < 4 || !sheetOf(QByteArray::fromHex(row.at(3).toLatin1()), sheet)
            || sheet.starter.StartNr != startNr) {
            qWarning("SheetReceipt: the held copy of sheet %d in table %s cannot be read, left as it is", startNr,
                     heldTable);
            continue;
        }
        sheet.area = intFromText(row.value(1));
        Record& record = records[startNr];
        // A copy taken since is newer.
        if (record.held)
            continue;
        record.held = true;
        record.area = sheet.area;
        record.heldCopy = sheet;
        record.corrected = juriesOf(row.value(2));
        ask(startNr);
    }
    return true;
}

void SheetReceipt::wake()
{
    if (!ticker.isActive())
        ticker.start();
}

bool SheetReceipt::fileFree()
{
    if (busy && db && db->takesWrites()) {
        busy = false;
        busyTold = false;
    }
    return !busy;
}

void SheetReceipt::tick()
{
    if (!fileFree())
        return;
    if (resumePending)
        readHeld();
    const QList<int> before = unstored();
    // Answers the file did not take.
    const QList<int> numbers = records.keys();
    for (int startNr : numbers) {
        const Record record = records.value(startNr);
        if (record.answer != 0 && record.held && !busy)
            decide(startNr, record.answer == QMessageBox::Yes);
    }
    // Sheets the file refused, asked for again; one of a Chief whose sheets
    // are not taken (any more) would be rejected.
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (!it->refused || busy)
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
    bool work = busy || resumePending;
    for (auto it = records.begin(); it != records.end();) {
        work = work || it->refused || it->answer != 0;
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
    }
}
