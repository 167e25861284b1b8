// The network engine's receipt of judged score sheets from the Chiefs, the
// jury names they send and the requests for score sheets.
//
// A received sheet is checked against the office's entry of its start
// number; its judgements replace the stored ones of the sheet when they
// differ. The deletion of the stored judgements, a changed exercise list and
// the new judgements are written in one transaction: a failing step leaves
// the database as it was, and only a committed sheet is announced.
//
// The checks read the file inside the sheet's own transaction, which takes
// the file's write lock first: a file held by another program makes the
// whole step fail, and no read of the checks fails for the lock, so that a
// busy file is never taken for a missing starter or a wrong Chief.
//
// The transport holds back the acknowledgement of a sheet until its store
// step has ended, committed or refused: the Chief stops sending a sheet only
// once it is in the file, or once its store was refused. It leaves before
// the status line, the results list to the displays and wertungPresent, so
// that no slow receiver of those keeps the Chief resending. A sheet held for
// the question about a judgement corrected by hand is acknowledged when the
// question is put: the office has taken it, and the correction the question
// protects is in the file; the answer stores it or keeps the correction. A
// sheet whose store failed (the file busy with another program, say) is
// asked for again from its Chief until the file takes it.
#include "duvuvnetengine.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "duvuvsettings.h"
#include "model/acjudgementdata.h"
#include "model/rorezarivivezedb.h"
#include "net/veltoprotocol.h"
#include "sheets/wertungsbogen.h"

#include <QDateTime>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

#include <cstring>

namespace {

constexpr int statusMs = 10000;
constexpr int noStarter = 999;
// A sheet whose store failed is asked for again after this time for each
// refusal in a row, but never later than the longest wait.
constexpr int storeRetryMs = 2000;
constexpr int storeRetryLongestMs = 10000;
// The part of a sheet name that identifies it.
constexpr int nameBytes = 31;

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

// The first stored judgement of the jury (the stored list holds the latest
// of each jury), or null.
const Wertung_t* storedOf(const WertungList& stored, int jury)
{
    for (const Wertung_t* w : qAsConst(stored.items)) {
        if (w && w->Gericht == jury)
            return w;
    }
    return nullptr;
}

// Keeps the engine's send queue away from the database's change signal of
// entries while it lives, so that a sheet just received from a Chief is not
// sent back to it. Whatever way the scope is left, the signal is connected
// again.
class StarterSignalPause
{
public:
    StarterSignalPause(RorezarivIvezeDB* db, DuvuvNetEngine* engine, bool active)
        : db(active ? db : nullptr), engine(engine)
    {
        if (this->db)
            QObject::disconnect(this->db, &MeldeListeDB::signalStarterChanged, engine, &DuvuvNetEngine::sendStarter);
    }
    ~StarterSignalPause()
    {
        if (db)
            QObject::connect(db, &MeldeListeDB::signalStarterChanged, engine, &DuvuvNetEngine::sendStarter);
    }
    StarterSignalPause(const StarterSignalPause&) = delete;
    StarterSignalPause& operator=(const StarterSignalPause&) = delete;

private:
    RorezarivIvezeDB* db;
    DuvuvNetEngine* engine;
};

} // namespace

void DuvuvNetEngine::requestWertungen(int fl, int startnummer)
{
    qDebug("requestWertungen fl=%d StartNr=%d", fl, startnummer);
    const VeltoAddress chief(AppChief, fl, 0);
    codec->sendRequestWertung(short(startnummer), &chief);
    trackControl(WertungenRequest, fl);
}

void DuvuvNetEngine::requestWertungen(int fl)
{
    requestWertungen(fl, 0);
}

void DuvuvNetEngine::KampfrichterReceived(QString Ansager, QString Schreiber, QString Obmann, VeltoAddress from)
{
    const int area = areaIndex(from.area);
    const int jury = areaIndex(from.sub);
    if (area < 0 || jury < 0)
        return;
    char(&names)[3][32] = juryNames[area][jury];
    toCharBuffer(names[0], Ansager, int(sizeof(names[0])));
    toCharBuffer(names[1], Schreiber, int(sizeof(names[1])));
    toCharBuffer(names[2], Obmann, int(sizeof(names[2])));
}

void DuvuvNetEngine::wholeWertungReceived(Starter_t starter, WertungList& wertungen, VeltoAddress from)
{
    // The codec's list lives only during its emission.
    ReceivedSheet sheet;
    sheet.starter = starter;
    for (const Wertung_t* w : qAsConst(wertungen.items)) {
        if (w)
            sheet.wertungen.append(*w);
    }
    sheet.from = from;
    receiveSheet(sheet, false, transport->heldAcknowledgement());
}

void DuvuvNetEngine::receiveSheet(const ReceivedSheet& sheet, bool confirmed, quint64 ackToken)
{
    const int startNr = sheet.starter.StartNr;
    const auto refused = refusedSheets.constFind(startNr);
    if (refused != refusedSheets.constEnd() && !refused->confirmed.isEmpty()
        && sameJudgements(refused->confirmed, sheet.wertungen))
        confirmed = true;   // the copy asked for of a sheet the user let replace the correction
    const SheetStep step = storeSheet(sheet, confirmed);
    // The Chief keeps sending the sheet until it is acknowledged: it is
    // acknowledged now that its store step has ended, so that an
    // acknowledged sheet is in the file (or held for the question, with the
    // correction it would replace in the file), and before any receiver of
    // what follows can keep the Chief waiting.
    transport->acknowledgeDelivery(ackToken);

    if (step.outcome != SheetStep::Ignored && step.outcome != SheetStep::Refused)
        refusedSheets.remove(startNr);
    switch (step.outcome) {
    case SheetStep::Ignored:
        return;
    case SheetStep::Held:
        if (step.ask) {
            // Asked from the event loop, outside the codec's emission.
            QTimer::singleShot(0, this, [this, startNr] { askAboutCorrection(startNr); });
        }
        return;
    case SheetStep::Rejected:
        emit warningToShow(step.warning);
        return;
    case SheetStep::Identical:
        showMessage(tr("Wertungsbogen %1 identisch zum Chief").arg(startNr), statusMs);
        return;
    case SheetStep::Refused:
        sheetRefused(sheet, confirmed);
        return;
    case SheetStep::Stored:
        break;
    }
    showMessage(tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr), statusMs);
    if (step.displayList)
        sendErgebnisList(*step.displayList);
    emit wertungPresent(step.wbId);
}

DuvuvNetEngine::SheetStep DuvuvNetEngine::storeSheet(const ReceivedSheet& sheet, bool confirmed)
{
    const Starter_t& received = sheet.starter;
    const VeltoAddress& from = sheet.from;
    const int startNr = received.StartNr;
    const int area = from.area;

    SheetStep step;
    const auto verdict = [&step](SheetStep::Outcome outcome, const QString& warning = QString()) {
        step.outcome = outcome;
        step.warning = warning;
        return false;
    };

    qDebug("wholeWertungReceived Starter=%d  Anzahl=%d", startNr, int(sheet.wertungen.size()));
    if (sheet.wertungen.isEmpty() || startNr == noStarter)
        return step;
    if (from.type != AppChief) {
        qDebug("wholeWertungReceived: sheet %d from %s FL=%d ignored, not a Chief", startNr,
               qPrintable(from.typeName()), int(from.area));
        return step;
    }
    if (!confirmed && heldSheets.contains(startNr)) {
        // Its question is open: the answer takes the latest copy.
        holdSheet(sheet);
        step.outcome = SheetStep::Held;
        return step;
    }
    if (!db) {
        verdict(SheetStep::Rejected, tr("Wertung für unbekannten Starter <b>%1</b> empfangen!").arg(startNr) + footer());
        return step;
    }

    // Until a step of its own says otherwise, the step fails as a whole: the
    // file refused the lock, a read or a write.
    step.outcome = SheetStep::Refused;
    std::unique_ptr<StarterSignalPause> pause;
    const bool committed = db->inSavepoint("receive_sheet", [&]() -> bool {
        if (area < 1 || area > getAreaCount() || links[area - 1] == LinkUnusable) {
            return verdict(SheetStep::Rejected,
                           tr("Wertung von unbrauchbarem <b>Chief %1</b> für Starter <b>%2</b> empfangen!")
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
            return verdict(SheetStep::Rejected,
                           tr("Wertung für unbekannten Starter <b>%1</b> empfangen!").arg(startNr) + footer());
        Starter_t stored = *entries.at(0);

        const int receivedDiszi = firstDiszi(received);
        const int storedDiszi = firstDiszi(stored);
        if (std::strncmp(received.WbName, stored.WbName, nameBytes) != 0 || received.m_w != stored.m_w
            || received.AK != stored.AK || receivedDiszi != storedDiszi) {
            const auto row = [](const QString& chief, const QString& office) {
                return QStringLiteral("<tr> <td> %1 </td><td> %2 </td> </tr>\n").arg(chief, office);
            };
            return verdict(
                SheetStep::Rejected,
                tr("Wertung für falschen Starter <b>%1</b> empfangen!<br>").arg(startNr)
                    + QStringLiteral("<table border=\"1\" cellpadding=\"10\">")
                    + QStringLiteral("<tr> <td align=\"center\"><b> Chief</b></td><td align=\"center\"><b>"
                                     "Redozazazeruv</b></td> </tr>\n")
                    + row(fieldText(received.WbName, int(sizeof(received.WbName))).toHtmlEscaped(),
                          fieldText(stored.WbName, int(sizeof(stored.WbName))).toHtmlEscaped())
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
                return verdict(SheetStep::Rejected,
                               tr("Die Wertung für den Starter <b>%1</b> wurde fehlerhaft übertragen!<br><br>Bitte "
                                  "fordern Sie die Wertung noch einmal manuell vom Chief %2 an.")
                                   .arg(startNr)
                                   .arg(area));
            }
        }

        WertungList storedJudgements;
        if (!readJudgements(wbId, storedJudgements))
            return false;
        if (!codesChanged && identicalToStored(sheet.wertungen, storedJudgements))
            return verdict(SheetStep::Identical);
        if (!confirmed && !correctedJuries(sheet.wertungen, storedJudgements).isEmpty()) {
            // The office takes the sheet and asks: a question may stay open
            // longer than the Chief resends.
            step.ask = true;
            return verdict(SheetStep::Held);
        }

        const int competition = getCurrentWettkampf();
        QList<Wertung_t> judgements;
        for (const Wertung_t& w : sheet.wertungen)
            judgements.append(stamped(w, wbId, startNr, competition));
        if (codesChanged)
            pause = std::make_unique<StarterSignalPause>(db, this, true);
        if (!db->deleteWertungen(wbId))
            return false;
        if (codesChanged && !db->updateStarter(stored))
            return false;
        for (const Wertung_t& w : qAsConst(judgements)) {
            if (db->insertWertung(w) < 1)
                return false;
        }
        step.outcome = SheetStep::Stored;
        step.wbId = wbId;
        if (links[area - 1] == LinkReady) {
            // Read with the sheet: the list to the displays is never one
            // that a busy file left empty.
            auto list = std::make_shared<StartErgebnisList>();
            if (db->getErgebnisListe(*list, competition, makeCombinedID(stored.Diszi, stored.m_w, stored.AK),
                                     QString())) {
                StartErgebnisList::sortByStartNr(*list);
                step.displayList = list;
            }
        }
        return true;
    });
    if (step.outcome == SheetStep::Stored && !committed) {
        // The commit was refused.
        step.outcome = SheetStep::Refused;
        step.displayList.reset();
    }
    if (step.outcome == SheetStep::Held)
        holdSheet(sheet);
    return step;
}

void DuvuvNetEngine::holdSheet(const ReceivedSheet& sheet)
{
    heldSheets[sheet.starter.StartNr] = sheet;
}

void DuvuvNetEngine::sheetRefused(const ReceivedSheet& sheet, bool confirmed)
{
    const int startNr = sheet.starter.StartNr;
    const int area = sheet.from.area;
    // The sheet was acknowledged when its store had failed, so the Chief
    // will not send it again by itself: it is asked for once more, after a
    // while in which a program holding the file may let it go, and again
    // after each refusal, until the file takes it or the Chief leaves. The
    // first sheet refused tells the reason in a box; the others while it
    // waits, in the status line.
    const QString reason = db ? db->lastError : QString();
    const bool othersWaiting = !refusedSheets.isEmpty() && !refusedSheets.contains(startNr);
    RefusedSheet& refused = refusedSheets[startNr];
    refused.area = area;
    ++refused.refusals;
    if (confirmed)
        refused.confirmed = sheet.wertungen;
    if (refused.refusals == 1 && !othersWaiting) {
        emit warningToShow(reason.toHtmlEscaped()
                           + tr("<br><br>Der Wertungsbogen %1 wird noch einmal vom Chief %2 angefordert.")
                                 .arg(startNr)
                                 .arg(area));
    } else {
        showMessage(tr("Wertungsbogen %1 nicht gespeichert (%2), er wird noch einmal vom Chief %3 angefordert")
                        .arg(startNr)
                        .arg(reason)
                        .arg(area),
                    statusMs);
    }
    if (refused.asking)
        return;
    refused.asking = true;
    const int waitMs = qMin(storeRetryMs * refused.refusals, storeRetryLongestMs);
    QTimer::singleShot(waitMs / timeDivisor, this, [this, startNr] { askForRefusedSheet(startNr); });
}

void DuvuvNetEngine::askForRefusedSheet(int startNr)
{
    const auto refused = refusedSheets.find(startNr);
    if (refused == refusedSheets.end())
        return;
    refused->asking = false;
    const int area = refused->area;
    const int index = areaIndex(area);
    if (index < 0 || links[index] == LinkIdle || links[index] == LinkUnusable) {
        // The Chief left, or is not used: when it is linked again, it is
        // asked for all its sheets.
        refusedSheets.erase(refused);
        return;
    }
    requestWertungen(area, startNr);
}

bool DuvuvNetEngine::readJudgements(int wbId, WertungList& list) const
{
    Wertung_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = wbId;
    filter.WettID = -1;
    return db && db->getWertung(list, &filter);
}

Wertung_t DuvuvNetEngine::stamped(const Wertung_t& received, int wbId, int startNr, int competition) const
{
    Wertung_t w = received;
    w.ID = 0;
    w.WbID = wbId;
    w.WettID = competition;
    w.timeStamp = qint32(QDateTime::currentSecsSinceEpoch());
    // The names of the jury at the area of the start number; none for a
    // start number or jury outside the table.
    const int area = areaIndex(startNr / 100);
    const int jury = areaIndex(w.Gericht);
    std::memset(w.Ansager, 0, sizeof(w.Ansager));
    std::memset(w.Schreiber, 0, sizeof(w.Schreiber));
    std::memset(w.Obmann, 0, sizeof(w.Obmann));
    if (startNr >= 100 && area >= 0 && jury >= 0) {
        const char(&names)[3][32] = juryNames[area][jury];
        std::memcpy(w.Ansager, names[0], sizeof(w.Ansager));
        std::memcpy(w.Schreiber, names[1], sizeof(w.Schreiber));
        std::memcpy(w.Obmann, names[2], sizeof(w.Obmann));
    }
    return w;
}

bool DuvuvNetEngine::identicalToStored(const QList<Wertung_t>& received, const WertungList& stored)
{
    if (received.size() != stored.size())
        return false;
    for (const Wertung_t& w : received) {
        const Wertung_t* known = storedOf(stored, w.Gericht);
        if (!known || !sameJudgement(w, *known))
            return false;
    }
    return true;
}

bool DuvuvNetEngine::sameJudgements(const QList<Wertung_t>& a, const QList<Wertung_t>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).Gericht != b.at(i).Gericht || !sameJudgement(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

QList<int> DuvuvNetEngine::correctedJuries(const QList<Wertung_t>& received, const WertungList& stored)
{
    QList<int> juries;
    for (const Wertung_t& w : received) {
        const Wertung_t* known = storedOf(stored, w.Gericht);
        if (known && ACJudgementData(*known).isPercentForm() && !sameJudgement(w, *known))
            juries.append(w.Gericht);
    }
    return juries;
}

bool DuvuvNetEngine::heldCorrections(int startNr, QList<int>& juries)
{
    juries.clear();
    int wbId = 0;
    WertungList stored;
    if (!db || !db->findWbIdByStartNr(startNr, wbId) || (wbId > 0 && !readJudgements(wbId, stored)))
        return false;
    juries = correctedJuries(heldSheets.value(startNr).wertungen, stored);
    return true;
}

void DuvuvNetEngine::askAboutCorrection(int startNr)
{
    if (!heldSheets.contains(startNr))
        return;
    QList<int> corrected;
    if (!heldCorrections(startNr, corrected) || corrected.isEmpty()) {
        // The correction went meanwhile, or the file cannot be read now:
        // the sheet takes its store step again, which asks, stores it or
        // asks the Chief for it again.
        receiveSheet(heldSheets.take(startNr), false, 0);
        return;
    }
    QStringList juries;
    for (int jury : qAsConst(corrected))
        juries << QString::number(jury);
    UserPrompt prompt;
    prompt.kind = UserPrompt::Question;
    prompt.title = windowTitle();
    prompt.text = tr("Die Wertung von Kampfgericht <b>%1</b> für Starter <b>%2</b> wurde im Redozazazeruv von Hand "
                     "korrigiert.<br><br>Soll die Wertung vom <b>Chief %3</b> die Korrektur ersetzen?")
                      .arg(juries.join(QStringLiteral(", ")))
                      .arg(startNr)
                      .arg(int(heldSheets[startNr].from.area));
    prompt.icon = QMessageBox::Question;
    prompt.buttons = QMessageBox::Yes | QMessageBox::No;
    prompt.defaultButton = QMessageBox::No;
    prompt.parent = this;
    const UserAnswer answer = askUser(prompt);
    // Sheets that arrived while the box was open replaced the held copy.
    const ReceivedSheet sheet = heldSheets.take(startNr);
    if (answer.button == QMessageBox::Yes) {
        receiveSheet(sheet, true, 0);
        return;
    }
    showMessage(tr("Wertungsbogen %1 vom Chief nicht übernommen: die Korrektur im Redozazazeruv bleibt")
                    .arg(startNr),
                statusMs);
}
