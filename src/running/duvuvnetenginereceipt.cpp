// The network engine's receipt of judged score sheets from the Chiefs, the
// jury names they send and the requests for score sheets.
//
// A received sheet is checked against the office's entry of its start
// number; its judgements replace the stored ones of the sheet when they
// differ. The deletion of the stored judgements, a changed exercise list and
// the new judgements are written in one transaction: a failing step leaves
// the database as it was, and only a committed sheet is announced.
//
// The transport holds back the acknowledgement of a sheet until its store
// step has ended, committed or refused: the Chief stops sending a sheet only
// once it is in the file, or once its store was refused. It leaves before
// the status line, the results list to the displays and wertungPresent, so
// that no slow receiver of those keeps the Chief resending. A sheet held for
// the question about a judgement corrected by hand is acknowledged once the
// answer has been dealt with: after its store, or when the correction is
// kept. A sheet whose store is refused (the file busy with another program,
// say) is asked for again from its Chief instead of being lost.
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
// A sheet whose store was refused is asked for again after this time, at
// most this many times in a row.
constexpr int storeRetryMs = 2000;
constexpr int storeRetries = 3;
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
    sheet.ackToken = transport->heldAcknowledgement();
    receiveSheet(sheet, false);
}

void DuvuvNetEngine::receiveSheet(const ReceivedSheet& sheet, bool confirmed)
{
    const SheetStep step = storeSheet(sheet, confirmed);
    // The Chief keeps sending the sheet until it is acknowledged: it is
    // acknowledged now that its store step has ended, so that an
    // acknowledged sheet is in the file, and before any receiver of what
    // follows can keep the Chief waiting. A sheet held for the question is
    // acknowledged once the answer has been dealt with.
    if (step.outcome != SheetStep::Held)
        transport->acknowledgeDelivery(sheet.ackToken);

    const int startNr = sheet.starter.StartNr;
    const int area = sheet.from.area;
    switch (step.outcome) {
    case SheetStep::Ignored:
    case SheetStep::Held:
        return;
    case SheetStep::Rejected:
        emit warningToShow(step.warning);
        return;
    case SheetStep::Identical:
        showMessage(tr("Wertungsbogen %1 identisch zum Chief").arg(startNr), statusMs);
        return;
    case SheetStep::Refused:
        sheetRefused(area, startNr);
        return;
    case SheetStep::Stored:
        break;
    }
    refusedStores.remove(startNr);
    showMessage(tr("Wertungsbogen %1 vom Chief erhalten").arg(startNr), statusMs);
    if (links[area - 1] == LinkReady)
        sendDisziErgebnisList(step.combinedId);
    emit wertungPresent(step.wbId);
}

DuvuvNetEngine::SheetStep DuvuvNetEngine::storeSheet(const ReceivedSheet& sheet, bool confirmed)
{
    const Starter_t& received = sheet.starter;
    const VeltoAddress& from = sheet.from;
    const int startNr = received.StartNr;

    const int wbId = db ? db->getWbIdByStartNr(startNr) : 0;
    Starter_t stored;
    std::memset(&stored, 0, sizeof(stored));
    Wertungsbogen view(db, &stored, rules, nullptr);

    SheetStep step;
    const auto rejected = [&step](const QString& warning) {
        step.outcome = SheetStep::Rejected;
        step.warning = warning;
        return step;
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

    const int area = from.area;
    if (area < 1 || area > getAreaCount() || links[area - 1] == LinkUnusable) {
        return rejected(tr("Wertung von unbrauchbarem <b>Chief %1</b> für Starter <b>%2</b> empfangen!")
                            .arg(area)
                            .arg(startNr)
                        + footer());
    }
    if (wbId <= 0 || !db->getStarterById(stored, wbId))
        return rejected(tr("Wertung für unbekannten Starter <b>%1</b> empfangen!").arg(startNr) + footer());

    const int receivedDiszi = firstDiszi(received);
    const int storedDiszi = firstDiszi(stored);
    if (std::strncmp(received.WbName, stored.WbName, nameBytes) != 0 || received.m_w != stored.m_w
        || received.AK != stored.AK || receivedDiszi != storedDiszi) {
        const auto row = [](const QString& chief, const QString& office) {
            return QStringLiteral("<tr> <td> %1 </td><td> %2 </td> </tr>\n").arg(chief, office);
        };
        return rejected(
            tr("Wertung für falschen Starter <b>%1</b> empfangen!<br>").arg(startNr)
            + QStringLiteral("<table border=\"1\" cellpadding=\"10\">")
            + QStringLiteral("<tr> <td align=\"center\"><b> Chief</b></td><td align=\"center\"><b>Redozazazeruv</b>"
                             "</td> </tr>\n")
            + row(fieldText(received.WbName, int(sizeof(received.WbName))).toHtmlEscaped(),
                  fieldText(stored.WbName, int(sizeof(stored.WbName))).toHtmlEscaped())
            + row(QStringLiteral("Geschlecht=%1").arg(received.m_w), QStringLiteral("Geschlecht=%1").arg(stored.m_w))
            + row(QStringLiteral("Ak=%1").arg(received.AK), QStringLiteral("Ak=%1").arg(stored.AK))
            + row(QStringLiteral("Diszi=%1").arg(receivedDiszi), QStringLiteral("Diszi=%1").arg(storedDiszi))
            + QStringLiteral("</table>") + footer());
    }

    const bool codesChanged = std::memcmp(received.u, stored.u, sizeof(stored.u)) != 0;
    if (codesChanged) {
        std::memcpy(stored.u, received.u, sizeof(stored.u));
        if (!view.testAll(false) || firstDiszi(stored) == 0) {
            return rejected(tr("Die Wertung für den Starter <b>%1</b> wurde fehlerhaft übertragen!<br><br>Bitte "
                               "fordern Sie die Wertung noch einmal manuell vom Chief %2 an.")
                                .arg(startNr)
                                .arg(area));
        }
    }

    WertungList storedJudgements;
    readJudgements(wbId, storedJudgements);
    if (!codesChanged && identicalToStored(sheet.wertungen, storedJudgements)) {
        step.outcome = SheetStep::Identical;
        return step;
    }
    if (!confirmed && !correctedJuries(sheet.wertungen, storedJudgements).isEmpty()) {
        // Asked from the event loop, outside the codec's emission. The
        // sheet is acknowledged once the answer has been dealt with: a
        // question may stay open longer than the Chief resends, and then
        // the Chief knows the sheet is not in the file.
        holdSheet(sheet);
        QTimer::singleShot(0, this, [this, startNr] { askAboutCorrection(startNr); });
        step.outcome = SheetStep::Held;
        return step;
    }

    const int competition = getCurrentWettkampf();
    QList<Wertung_t> judgements;
    for (const Wertung_t& w : sheet.wertungen)
        judgements.append(stamped(w, wbId, startNr, competition));

    bool committed = false;
    {
        const StarterSignalPause pause(db, this, codesChanged);
        committed = db->inSavepoint("receive_sheet", [&] {
            if (!db->deleteWertungen(wbId))
                return false;
            if (codesChanged && !db->updateStarter(stored))
                return false;
            for (const Wertung_t& w : qAsConst(judgements)) {
                if (db->insertWertung(w) < 1)
                    return false;
            }
            return true;
        });
    }
    if (!committed) {
        step.outcome = SheetStep::Refused;
        return step;
    }
    step.outcome = SheetStep::Stored;
    step.wbId = wbId;
    step.combinedId = makeCombinedID(stored.Diszi, stored.m_w, stored.AK);
    return step;
}

void DuvuvNetEngine::holdSheet(const ReceivedSheet& sheet)
{
    ReceivedSheet& held = heldSheets[sheet.starter.StartNr];
    const quint64 older = held.ackToken;
    held = sheet;
    if (!transport->keepAcknowledgement(sheet.ackToken))
        held.ackToken = 0;
    // The copy it replaces is never stored: its Chief gave it up before
    // sending this one, and it is never acknowledged.
    if (older != 0 && older != held.ackToken)
        transport->forgetAcknowledgement(older);
}

void DuvuvNetEngine::sheetRefused(int area, int startNr)
{
    // The sheet was acknowledged when its store had failed, so the Chief
    // will not send it again by itself: it is asked for once more, after a
    // while in which a reader holding the file may let it go.
    const QString reason = db->lastError.toHtmlEscaped();
    const int attempts = ++refusedStores[startNr];
    if (attempts > storeRetries) {
        refusedStores.remove(startNr);
        emit warningToShow(reason + tr("<br><br>Bitte fordern Sie die Wertung noch einmal manuell vom Chief %1 an.")
                                        .arg(area));
        return;
    }
    emit warningToShow(reason + tr("<br><br>Der Wertungsbogen %1 wird noch einmal vom Chief %2 angefordert.")
                                    .arg(startNr)
                                    .arg(area));
    QTimer::singleShot(storeRetryMs / timeDivisor, this, [this, area, startNr] { requestWertungen(area, startNr); });
}

void DuvuvNetEngine::readJudgements(int wbId, WertungList& list) const
{
    Wertung_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = wbId;
    filter.WettID = -1;
    if (db)
        db->getWertung(list, &filter);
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

void DuvuvNetEngine::askAboutCorrection(int startNr)
{
    if (!heldSheets.contains(startNr))
        return;
    QStringList juries;
    {
        const ReceivedSheet& sheet = heldSheets[startNr];
        WertungList stored;
        const int wbId = db->getWbIdByStartNr(startNr);
        if (wbId > 0)
            readJudgements(wbId, stored);
        for (int jury : correctedJuries(sheet.wertungen, stored))
            juries << QString::number(jury);
    }
    if (juries.isEmpty()) {
        // The correction went meanwhile: nothing left to ask.
        receiveSheet(heldSheets.take(startNr), false);
        return;
    }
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
        receiveSheet(sheet, true);
        return;
    }
    // The office has decided about the sheet: keeping the correction ends
    // its store step as a refusal does, and the Chief stops sending it.
    transport->acknowledgeDelivery(sheet.ackToken);
    showMessage(tr("Wertungsbogen %1 vom Chief nicht übernommen: die Korrektur im Redozazazeruv bleibt")
                    .arg(startNr),
                statusMs);
}
