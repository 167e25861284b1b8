// The network engine's link with the Chief of each area: every tick serves
// one area in turn. A link waits until its Chief has been present for a
// while, agrees with it on the competition, hands over the qualification
// points, compares the Chief's results list with the office's, pushes the
// sheets the Chief lacks (through the send queue), asks for all the Chief's
// sheets and then stays ready.
//
// While a question about a competition or a results list is open, its area
// stays in the comparison state and its ticks do nothing; the other areas
// and the transport go on in the box's event loop.
//
// What a comparison reads of the file is read in one read transaction,
// without a write lock: a file the office may only read (write-protected, a
// write password not entered) links its Chiefs all the same. A read that
// fails is a failure, never a missing competition or an empty results list:
// the link then asks the Chief again as though its answer had not come.
// The same holds for the settings a step needs (the area count, the current
// competition, the qualification points): one the file would not give is
// never taken as its default; the step waits for a later tick.
#include "duvuvnetengine.h"

#include "core/helpers.h"
#include "core/usermessages.h"
#include "duvuvsettings.h"
#include "frame/promptqueue.h"
#include "model/rorezarivivezedb.h"
#include "net/statuslabel.h"
#include "net/veltoprotocol.h"

#include <QDebug>
#include <QMessageBox>
#include <QSet>
#include <QTimer>

namespace {

constexpr int statusMs = 10000;
// Visits of a state that waits before it goes on.
constexpr int waitVisits = 2;
// Unanswered requests after which a Chief is not used.
constexpr int maxRequests = 10;
// The office's competition goes with every this many competition requests.
constexpr int pushEvery = 3;
// The result of a results-list entry that has none.
constexpr int noResult = -100000;

VeltoAddress chiefOf(int area)
{
    return VeltoAddress(AppChief, area, 0);
}

} // namespace

void DuvuvNetEngine::stateMachine()
{
    const int index = tick % 3;
    tick = (tick + 1) % 3;
    linkStep(index);
}

void DuvuvNetEngine::linkStep(int index)
{
    const int area = index + 1;
    const VeltoAddress chief = chiefOf(area);
    StatusLabel* led = judgeLabel(area);
    int& counter = visits[index];
    LinkState& state = links[index];

    switch (state) {
    case LinkIdle:
        led->setRed();
        led->stopBlink();
        break;
    case LinkConnected:
    case LinkWaitQuali:
        if (counter < waitVisits) {
            ++counter;
        } else if (state == LinkWaitQuali) {
            state = LinkAskErgebnisList;
            counter = 0;
        } else {
            // A Chief whose area the file would not tell at its presence is
            // asked about here; it waits while the file does not tell.
            int count = 0;
            if (!areaChecked[index] && !readAreaCount(count, "a Chief's link"))
                break;
            if (!areaChecked[index] && area > count) {
                state = LinkIdle;
                led->setRed();
                led->stopBlink();
                break;
            }
            areaChecked[index] = true;
            state = LinkAskWettkampf;
            counter = 0;
        }
        break;
    case LinkAskWettkampf:
        codec->sendWettkampfRequest(&chief);
        trackControl(WettkampfRequest, area);
        ++counter;
        if (counter % pushEvery == 0)
            sendWettkampf(index);
        led->startBlink();
        if (counter > maxRequests)
            state = LinkUnusable;
        break;
    case LinkCheckWettkampf:
    case LinkCheckErgebnisList:
        break;
    case LinkSendQuali:
        // Points the file would not give are sent on a later visit.
        if (sendQualiPoints(chief)) {
            counter = 0;
            state = LinkWaitQuali;
        }
        break;
    case LinkAskErgebnisList:
        showMessage(tr("requesting results from Chief %1 ...").arg(area), statusMs);
        codec->sendErgebnisListRequest(&chief);
        trackControl(ErgebnisListRequest, area);
        ++counter;
        if (counter > maxRequests)
            state = LinkUnusable;
        break;
    case LinkSyncWertungen:
        if (counter <= 0) {
            requestWertungen(area, 0);
            state = LinkReady;
            linkReady(index);
        } else {
            --counter;
        }
        break;
    case LinkReady:
        led->stopBlink();
        if (!pendingLists[index].isEmpty())
            sendPendingLists(index);
        break;
    case LinkUnusable:
        led->setRed();
        led->startBlink();
        break;
    }
}

void DuvuvNetEngine::sendWettkampf(int area)
{
    // The competition the file names, or none on this push.
    Competition competition;
    bool found = false;
    const FileRead read = readFile([&] {
        int current = 0;
        if (!readCurrentWettkampf(current))
            return false;
        found = db && db->getWettkampf(competition, current);
        return true;
    });
    if (!read.read()) {
        qDebug("DuvuvNetEngine: competition not sent to Chief %d: %s", area + 1, qPrintable(read.reason));
        return;
    }
    if (!found)
        return;
    showMessage(tr("sende Wettkampf to Chief %1 ...").arg(area + 1), statusMs);
    const VeltoAddress chief = chiefOf(area + 1);
    codec->sendWettkampf(competition, &chief);
}

bool DuvuvNetEngine::sendQualiPoints(const VeltoAddress& to)
{
    QualiList list;
    const FileRead read = readFile([&list] {
        JorvProps::ReadScope scope;
        scope.preload("DuvuvQualiPoints_");
        for (int diszi = 1; diszi <= 7; ++diszi) {
            for (int ak = 1; ak <= 7; ++ak) {
                for (int gender = 1; gender <= 2; ++gender) {
                    QualiEntry entry;
                    const int id = makeCombinedID(diszi, gender, ak);
                    entry.combinedID = quint16(id);
                    entry.points = quint16(qRound(getQualiPoints(id) * 100.0));
                    list.append(entry);
                }
            }
        }
        return true;
    });
    if (!read.read()) {
        showMessage(tr("Die Qualipunkte für Chief %1 können nicht gelesen werden (%2), sende erneut ...")
                        .arg(to.area)
                        .arg(refusalReason()),
                    statusMs);
        return false;
    }
    showMessage(tr("sende Qualipunkte an Chief %1 ...").arg(to.area), statusMs);
    codec->sendQualiList(list, &to);
    trackControl(QualiPoints, to.area);
    return true;
}

bool DuvuvNetEngine::stillChecking(int index, LinkState checking, const char* what)
{
    if (links[index] == checking)
        return true;
    qDebug("DuvuvNetEngine: answer about the %s of Chief %d dropped, its link went on (state %d)", what, index + 1,
           int(links[index]));
    return false;
}

void DuvuvNetEngine::WettkampfReceived(Competition wettkampf, VeltoAddress from)
{
    const int area = from.area;
    if (from.type != AppChief) {
        qDebug("DuvuvNetEngine::WettkampfReceived from %s FL=%d ignored, not a Chief", qPrintable(from.typeName()),
               area);
        return;
    }
    const int index = areaIndex(area);
    if (index < 0)
        return;
    if (links[index] == LinkCheckWettkampf) {
        qDebug("DuvuvNetEngine::WettkampfReceived FL=%d ignored, its question is open", area);
        return;
    }
    const LinkState before = links[index];

    // The area count and the competition as one state of the file.
    int count = 0;
    Competition own;
    bool found = false;
    const FileRead read = readFile([&] {
        count = getAreaCount();
        // Read as a list: a competition that is not there (or none set) is
        // no failure.
        int id = 0;
        if (!readCurrentWettkampf(id))
            return false;
        if (id <= 0 || !db)
            return true;
        Competition filter;
        filter.ID = id;
        JorvDBList<Competition> list;
        if (!db->getWettkaempfe(list, &filter))
            return false;
        found = list.size() == 1;
        if (found)
            own = list.first();
        return true;
    });
    if (!read.read()) {
        if (before == LinkAskWettkampf)
            visits[index] = 0;   // the Chief answered
        showMessage(tr("Der Wettkampf von Chief %1 kann nicht verglichen werden (%2), frage erneut ...")
                        .arg(area)
                        .arg(refusalReason()),
                    statusMs);
        return;
    }
    if (area > count)
        return;
    links[index] = LinkCheckWettkampf;
    judgeLabel(area)->startBlink();
    judgeLabel(area)->setGreen();
    if (!found) {
        own.Name.clear();
        own.date = QDate();
    }
    // What follows the comparison.
    const auto settle = [this, index, area, before] {
        if (before == LinkAskWettkampf || before == LinkUnusable) {
            links[index] = LinkSendQuali;
            visits[index] = 0;
            return;
        }
        links[index] = before;
        showMessage(tr("Got out-of-band Wettkampf from Chief %1 ...").arg(area), statusMs);
    };
    if (own.Name.startsWith(wettkampf.Name) && own.date == wettkampf.date) {
        settle();
        return;
    }
    // Asked in its turn among the engine's boxes, from the event loop: a box
    // opened inside the transport's delivery would hold up every datagram
    // behind it.
    UserPrompt question;
    question.kind = UserPrompt::Question;
    question.title = windowTitle();
    question.text = tr("<b>Die Wettkampfdaten sind unterschiedlich!</b><br><br><b>Chief %1:</b><br>%2 am %3<br><br>"
                       "Redozazazeruv:</b><br>%4 am %5<br><br><br><br>Handelt es sich um den gleichen Wettkampf?")
                        .arg(area)
                        .arg(isolatedNameHtml(wettkampf.Name), dateText(wettkampf.date), isolatedNameHtml(own.Name),
                             dateText(own.date));
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    question.parent = this;
    boxQueue->post(question, [this, index, settle](const UserAnswer& answer) {
        if (!stillChecking(index, LinkCheckWettkampf, "competition"))
            return;
        if (answer.button != QMessageBox::Yes) {
            links[index] = LinkUnusable;
            return;
        }
        settle();
    });
}

void DuvuvNetEngine::ErgebnisListReceived(StartErgebnisList& list, VeltoAddress from)
{
    const int area = from.area;
    qDebug("ErgebnisListReceived FL=%d", area);
    if (from.type != AppChief) {
        qDebug("DuvuvNetEngine::ErgebnisListReceived from %s ignored, not a Chief", qPrintable(from.typeName()));
        return;
    }
    const int index = areaIndex(area);
    if (index < 0)
        return;
    int count = 0;
    if (!readAreaCount(count, "a Chief's results list")) {
        // Compared once the file tells the area count: asked again.
        if (links[index] == LinkAskErgebnisList)
            visits[index] = 0;   // the Chief answered
        showMessage(tr("Die Ergebnisliste von Chief %1 kann nicht verglichen werden (%2), frage erneut ...")
                        .arg(area)
                        .arg(refusalReason()),
                    statusMs);
        return;
    }
    if (area > count)
        return;
    if (links[index] != LinkAskErgebnisList) {
        showMessage(tr("Ignoring out-of-band Ergebnislist from Chief %1 ...").arg(area), statusMs);
        return;
    }
    links[index] = LinkCheckErgebnisList;

    // The codec's list lives only during its emission. Compared from the
    // event loop: its boxes must not hold up the transport's delivery.
    QList<QPair<int, int>> received;   // start number, result
    for (const StartErgebnisList_t* e : qAsConst(list.items)) {
        if (e)
            received.append(qMakePair(int(e->StartNr), int(e->result)));
    }
    QTimer::singleShot(0, this, [this, index, received] { compareErgebnisList(index, received); });
}

void DuvuvNetEngine::compareErgebnisList(int index, const QList<QPair<int, int>>& received)
{
    const int area = index + 1;
    if (!stillChecking(index, LinkCheckErgebnisList, "results list"))
        return;

    StartErgebnisList officeList;
    if (db && !readErgebnisListe(officeList, 0)) {
        // Asked for again on the next visit; the Chief answered, so the
        // unanswered requests start again.
        links[index] = LinkAskErgebnisList;
        visits[index] = 0;
        showMessage(tr("Die Ergebnisliste von Chief %1 kann nicht verglichen werden (%2), frage erneut ...")
                        .arg(area)
                        .arg(refusalReason()),
                    statusMs);
        return;
    }
    StartErgebnisList::sortByStartNr(officeList);

    QString report;
    for (const auto& entry : qAsConst(received)) {
        if (entry.first / 100 == area)
            continue;
        if (report.isEmpty())
            report = tr("Der Chief <b>Fläche %1</b> hat falsche Starter:<br><b>").arg(area);
        report += QStringLiteral("%1 ").arg(entry.first);
    }

    QSet<int> officeNumbers;
    for (const StartErgebnisList_t* e : qAsConst(officeList.items)) {
        if (e && e->StartNr > 0)
            officeNumbers.insert(e->StartNr);
    }

    bool extra = false;
    for (const auto& entry : qAsConst(received)) {
        if (officeNumbers.contains(entry.first))
            continue;
        if (!extra) {
            if (!report.isEmpty())
                report += QStringLiteral("<br><br></b>");
            report += tr("Der Chief <b>Fläche %1</b> hat mehr Starter als das Redozazazeruv:<br><b>").arg(area);
            extra = true;
        }
        report += QStringLiteral("%1 ").arg(entry.first);
    }

    QList<QPair<int, int>> officeSheets;   // start number, sheet ID
    for (const StartErgebnisList_t* e : qAsConst(officeList.items)) {
        if (e)
            officeSheets.append(qMakePair(int(e->StartNr), int(e->WbID)));
    }
    if (report.isEmpty()) {
        syncWithChief(index, received, officeSheets, extra);
        return;
    }
    report += QStringLiteral("<br><br></b>")
              + tr("Es scheint es wurde kein neuer Wettkampf begonnen.<br>Wollen Sie den Chief trotzdem "
                   "verwenden?");
    UserPrompt question;
    question.kind = UserPrompt::Question;
    question.title = windowTitle();
    question.text = report;
    question.icon = QMessageBox::Question;
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    question.parent = this;
    boxQueue->post(question, [this, index, received, officeSheets, extra](const UserAnswer& answer) {
        if (!stillChecking(index, LinkCheckErgebnisList, "results list"))
            return;
        if (answer.button != QMessageBox::Yes) {
            links[index] = LinkUnusable;
            return;
        }
        syncWithChief(index, received, officeSheets, extra);
    });
}

void DuvuvNetEngine::syncWithChief(int index, const QList<QPair<int, int>>& received,
                                   const QList<QPair<int, int>>& officeSheets, bool extra)
{
    const int area = index + 1;
    QHash<int, int> chiefResults;
    for (const auto& entry : received) {
        if (!chiefResults.contains(entry.first))
            chiefResults.insert(entry.first, entry.second);
    }
    QList<int> missing;
    int count = 0;
    for (const auto& entry : officeSheets) {
        const int startNr = entry.first;
        if (startNr <= 0 || startNr / 100 != area)
            continue;
        const auto found = chiefResults.constFind(startNr);
        if (found != chiefResults.constEnd() && found.value() != noResult)
            continue;
        if (office && entry.second > 0)
            missing.append(entry.second);
        ++count;
    }
    // Sending may ask the user: the office list is left alone meanwhile.
    for (int wbId : qAsConst(missing))
        queueStarter(wbId);

    if (extra)
        showBox(tr("Der Chief hat mehr Starter als das Redozazazeruv. Die zusätzlichen Starter können nicht "
                   "automatisch verarbeitet werden! <br><br><b>Sie müssen die Ergebnisse der zusätzlichen "
                   "Starter beim Chief ausdrucken!"),
                QMessageBox::Warning);
    if (!stillChecking(index, LinkCheckErgebnisList, "results list"))
        return;
    links[index] = LinkSyncWertungen;
    visits[index] = count / 3;
}

void DuvuvNetEngine::linkReady(int index)
{
    sendPendingLists(index);
    receipt->chiefLinked(index + 1);
}

void DuvuvNetEngine::sendPendingLists(int index)
{
    const QList<int> disciplines = pendingLists[index].values();
    for (int combinedId : disciplines) {
        StartErgebnisList list;
        int areas = 0;
        const FileRead read = readFile([&] {
            areas = getAreaCount();
            return !db || readErgebnisListe(list, combinedId);
        });
        if (!read.read())
            continue;   // the file is busy: on the next visit
        StartErgebnisList::sortByStartNr(list);
        sendToDisplays(list, areas);
        pendingLists[index].remove(combinedId);
    }
}

// ------------------------------------------------------- control messages

void DuvuvNetEngine::trackControl(ControlKind kind, int area)
{
    const int id = codec->lastPacketId();
    if (id > 0)
        controlPackets.insert(id, ControlPacket{kind, area});
}

void DuvuvNetEngine::controlDelivered(int sequence)
{
    controlPackets.remove(sequence);
}

void DuvuvNetEngine::controlFailed(int sequence, QString reason)
{
    const auto found = controlPackets.find(sequence);
    if (found == controlPackets.end())
        return;
    const ControlPacket packet = found.value();
    controlPackets.erase(found);
    qDebug("DuvuvNetEngine: control message %d to Chief %d given up: %s", int(packet.kind), packet.area,
           qPrintable(reason));
    const int index = areaIndex(packet.area);
    const LinkState state = index >= 0 ? links[index] : LinkIdle;
    // The link steps back first, so that the text tells how it stands.
    switch (packet.kind) {
    case WettkampfRequest:
        // The link asks again on its next visit.
        showMessage(tr("Chief %1 hat die Anfrage nach dem Wettkampf nicht bestätigt, frage erneut ...")
                        .arg(packet.area),
                    statusMs);
        break;
    case QualiPoints:
        if (state == LinkWaitQuali || state == LinkAskErgebnisList) {
            links[index] = LinkSendQuali;
            visits[index] = 0;
        }
        showMessage(tr("Chief %1 hat die Qualipunkte nicht bestätigt, sende erneut ...").arg(packet.area),
                    statusMs);
        break;
    case ErgebnisListRequest:
        showMessage(tr("Chief %1 hat die Anfrage nach der Ergebnisliste nicht bestätigt, frage erneut ...")
                        .arg(packet.area),
                    statusMs);
        break;
    case WertungenRequest:
        if (state == LinkReady) {
            links[index] = LinkSyncWertungen;
            visits[index] = 0;
        }
        showMessage(tr("Chief %1 hat die Anforderung der Wertungen nicht bestätigt, frage erneut ...")
                        .arg(packet.area),
                    statusMs);
        break;
    case PauseRequest:
        showMessage(tr("Chief %1 hat die Pausenanforderung nicht bestätigt!").arg(packet.area), statusMs);
        break;
    }
}
