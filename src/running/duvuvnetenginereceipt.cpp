// The network engine's receipt of judged score sheets from the Chiefs, the
// jury names they send and the requests for score sheets. What becomes of a
// received sheet is the receipt's (SheetReceipt) to decide; the engine hands
// it the sheets, acknowledges them to their Chiefs as it says, and carries
// out what it asks: a sheet asked for again, a text in the status line, a
// stored sheet's results list to the displays and its wertungPresent.
//
// The transport holds back the acknowledgement of a sheet until its store
// step has ended, and leaves it before the status line, the results list to
// the displays and wertungPresent, so that no slow receiver of those keeps
// the Chief resending. A sheet the file refused is not acknowledged at all:
// its Chief resends it, and a resend is taken as a new packet.
#include "duvuvnetengine.h"

#include "core/helpers.h"
#include "duvuvsettings.h"
#include "frame/promptqueue.h"
#include "model/rorezarivivezedb.h"
#include "net/veltoprotocol.h"

#include <QDebug>
#include <QLabel>

#include <cstring>

namespace {

constexpr int statusMs = 10000;
// The start numbers not in the file that the status bar names.
constexpr int unstoredShownMax = 4;

}   // namespace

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
    char(&names)[3][32] = juryNameTable[area][jury];
    toCharBuffer(names[0], Ansager, int(sizeof(names[0])));
    toCharBuffer(names[1], Schreiber, int(sizeof(names[1])));
    toCharBuffer(names[2], Obmann, int(sizeof(names[2])));
}

void DuvuvNetEngine::wholeWertungReceived(Starter_t starter, WertungList& wertungen, VeltoAddress from)
{
    qDebug("wholeWertungReceived Starter=%d  Anzahl=%d", int(starter.StartNr), int(wertungen.size()));
    const quint64 token = transport->heldAcknowledgement();
    if (from.type != AppChief) {
        qDebug("wholeWertungReceived: sheet %d from %s FL=%d ignored, not a Chief", int(starter.StartNr),
               qPrintable(from.typeName()), int(from.area));
        transport->acknowledgeDelivery(token);
        return;
    }
    // The codec's list lives only during its emission.
    SheetReceipt::Sheet sheet;
    sheet.starter = starter;
    for (const Wertung_t* w : qAsConst(wertungen.items)) {
        if (w)
            sheet.wertungen.append(*w);
    }
    sheet.area = from.area;
    sheet.outOfOrder = transport->deliveredOutOfOrder();
    receipt->receive(sheet, [this, token](bool inFile) {
        if (inFile)
            transport->acknowledgeDelivery(token);
        else
            transport->declineDelivery(token);
    });
}

bool DuvuvNetEngine::readJudgements(int wbId, int competition, WertungList& list) const
{
    Wertung_t filter;
    std::memset(&filter, 0, sizeof(filter));
    filter.WbID = wbId;
    filter.WettID = competition;
    return db && db->getWertung(list, &filter);
}

bool DuvuvNetEngine::readErgebnisListe(StartErgebnisList& list, int combinedId) const
{
    return db && db->inReadTransaction([&] {
               int competition = 0;
               return readCurrentWettkampf(competition)
                      && db->getErgebnisListe(list, competition, combinedId, QString());
           });
}

QString DuvuvNetEngine::refusalReason() const
{
    if (!db)
        return QString();
    const WriteAccess access = db->writeAccess(JorvDB::Look::Known);
    return access.state == WriteAccess::Held ? access.reason : db->lastError;
}

QList<int> DuvuvNetEngine::unstoredSheets() const
{
    return receipt->unstored();
}

QString DuvuvNetEngine::sheetBoxTitle(int startNr, int area)
{
    return tr("Wertungsbogen %1 – Chief %2").arg(startNr).arg(area);
}

// ------------------------------------------------ what the receipt asks

LinkState DuvuvNetEngine::chiefLink(int area) const
{
    const int index = areaIndex(area);
    return index >= 0 ? links[index] : LinkIdle;
}

void DuvuvNetEngine::juryNames(int area, int jury, Wertung_t& judgement) const
{
    const int a = areaIndex(area);
    const int j = areaIndex(jury);
    if (a < 0 || j < 0)
        return;
    const char(&names)[3][32] = juryNameTable[a][j];
    std::memcpy(judgement.Ansager, names[0], sizeof(judgement.Ansager));
    std::memcpy(judgement.Schreiber, names[1], sizeof(judgement.Schreiber));
    std::memcpy(judgement.Obmann, names[2], sizeof(judgement.Obmann));
}

void DuvuvNetEngine::askAgain(int area, int startNr)
{
    requestWertungen(area, startNr);
}

void DuvuvNetEngine::tellStatus(const QString& text)
{
    showMessage(text, statusMs);
}

void DuvuvNetEngine::tellStored(int wbId, int combinedId, int area, std::shared_ptr<StartErgebnisList> list)
{
    if (list) {
        // Displays whose areas the file would not tell get it once it is
        // free.
        if (!sendErgebnisList(*list))
            heldLists.insert(combinedId);
    } else if (areaIndex(area) >= 0) {
        // The displays get it once the link of its Chief is ready.
        pendingLists[areaIndex(area)].insert(combinedId);
    }
    emit wertungPresent(wbId);
}

void DuvuvNetEngine::tellUnstored(const QList<int>& startNumbers)
{
    QStringList numbers;
    for (int startNr : startNumbers)
        numbers << QString::number(startNr);
    // Beside the lamps the first few, so that the status message keeps its
    // room; all of them in the tooltip (and in the run window).
    const QString all = tr("Nicht in der Wettkampfdatei: %1").arg(numbers.join(QStringLiteral(", ")));
    unstoredLabel->setToolTip(all);
    if (numbers.size() <= unstoredShownMax)
        unstoredLabel->setText(all);
    else
        unstoredLabel->setText(tr("Nicht in der Wettkampfdatei: %1, … (%2 Wertungsbögen)")
                                   .arg(numbers.mid(0, unstoredShownMax).join(QStringLiteral(", ")))
                                   .arg(numbers.size()));
    unstoredLabel->setVisible(!startNumbers.isEmpty());
    emit unstoredSheetsChanged(startNumbers);
}

PromptQueue& DuvuvNetEngine::boxes()
{
    return *boxQueue;
}
