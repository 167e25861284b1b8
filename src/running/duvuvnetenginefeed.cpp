// The network engine's service of the displays and information terminals
// (competition, factors, results lists, requested starters and the forwards
// of the run windows) and the relay of the floor status of every area.
#include "duvuvnetengine.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "duvuvsettings.h"
#include "model/rorezarivivezedb.h"
#include "net/veltoprotocol.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>

namespace {

// Matches the length of areas[], so it bounds the loops over that array; the number of areas in
// use is a setting and is read separately.
constexpr int areaCount = 3;
// Discipline texts go out with at most this many bytes.
constexpr int disziTextSize = 64;
// A clock shown longer than this many seconds is taken as forgotten.
constexpr qint64 clockLimit = 300;

// Takes the area counted from 1, as in station addresses; a flaeche index needs 1 added first.
VeltoAddress displayOf(int area)
{
    return VeltoAddress(AppAnzeige, area, 0);
}

// The time scale of FlaecheStatus::clock while a clock runs; start, stop and refreshAnzeige
// subtract these values from each other, so they must all use this one source.
qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// --------------------------------------------------------------- display feed

void DuvuvNetEngine::serveDisplay(const AppLocation& station)
{
    serveDisplayAt(station.addr);
}

// Reads everything first and sends only after the whole read succeeded, so a display never gets
// part of the data from a read that failed.
void DuvuvNetEngine::serveDisplayAt(const VeltoAddress& to)
{
    qDebug("Infoterm connected, sending Wettkampf ...");
    // The competition, the factors and the results list as one state of
    // the file; a display the file would not serve now is served once it
    // is free, never with defaults or an empty list.
    Competition competition;
    bool found = false;
    FactorList factors;
    StartErgebnisList list;
    const FileRead read = readFile([&] {
        int current = 0;
        // Giving up here keeps the steps below from looking up competition 0 when the current
        // number could not be read.
        if (!readCurrentWettkampf(current))
            return false;
        // The result goes into found, not into the return value: a competition that does not exist
        // is no failed read. The display then still gets factors and list, just no competition
        // record.
        found = db && db->getWettkampf(competition, current);
        factors = storedFactors();
        return !db || db->getErgebnisListe(list, current, 0, QString());
    });
    if (!read.read()) {
        qDebug("display %s served once the file is free: %s", qPrintable(to.typeName()), qPrintable(read.reason));
        // Only a file held by another program is worth waiting for; after any other failure the
        // display is dropped with the log line above. The contains() check keeps a display that
        // reports repeatedly from being queued twice.
        if (read.held() && !heldDisplays.contains(to))
            heldDisplays.append(to);
        return;
    }
    if (found)
        codec->sendWettkampf(competition, &to);
    qDebug("sending factors to Infoterm/Anzeige ...");
    codec->sendFactorList(factors, &to);
    StartErgebnisList::sortByStartNr(list);
    codec->sendErgebnisList(list, &to);
}

// Builds 7 x 7 x 2 = 98 entries in a fixed order, gender changing fastest: discipline 1, age class
// 1 comes first with gender 1, then gender 2, then age class 2 follows.
FactorList DuvuvNetEngine::storedFactors()
{
    FactorList factors;
    for (int diszi = 1; diszi <= 7; ++diszi) {
        for (int ak = 1; ak <= 7; ++ak) {
            for (int gender = 1; gender <= 2; ++gender) {
                FactorEntry entry;
                // The argument order is discipline, gender, age class, which differs from the
                // nesting of the loops.
                entry.combinedID = makeCombinedID(diszi, gender, ak);
                entry.factor = getFactor(entry.combinedID);
                factors.append(entry);
            }
        }
    }
    return factors;
}

void DuvuvNetEngine::sendFactors()
{
    sendFactors(nullptr);
}

void DuvuvNetEngine::sendFactors(const VeltoAddress* to)
{
    FactorList factors;
    const FileRead read = readFile([&factors] {
        // Lives until the end of the lambda and so covers all the factor lookups in
        // storedFactors().
        JorvProps::ReadScope scope;
        scope.preload("DuvuvFactor_");
        factors = storedFactors();
        // The factor lookups report no failure of their own, so the steps always end with true;
        // whether the file gave the values shows only in read.read() below.
        return true;
    });
    if (!read.read()) {
        // No factor of 1.00 for one the file would not give: sent once it
        // is free.
        qDebug("factors sent once the file is free: %s", qPrintable(read.reason));
        if (!read.held())
            return;
        // A request for all displays needs just the flag, while a single display joins the list
        // that serveDisplayAt() also fills.
        if (!to)
            factorsHeld = true;
        else if (!heldDisplays.contains(*to))
            heldDisplays.append(*to);
        return;
    }
    if (to) {
        codec->sendFactorList(factors, to);
        return;
    }
    for (int area = 1; area <= areaCount; ++area) {
        const VeltoAddress display = displayOf(area);
        codec->sendFactorList(factors, &display);
    }
}

bool DuvuvNetEngine::sendErgebnisList(StartErgebnisList& list, const VeltoAddress* to)
{
    // With a destination no setting is needed, so this path does not touch the file and cannot
    // fail.
    if (to) {
        codec->sendErgebnisList(list, to);
        return true;
    }
    int areas = 0;
    if (!readAreaCount(areas, "results list to the displays"))
        return false;
    sendToDisplays(list, areas);
    return true;
}

void DuvuvNetEngine::sendToDisplays(StartErgebnisList& list, int areas)
{
    for (int area = 1; area <= areas; ++area) {
        const VeltoAddress display = displayOf(area);
        codec->sendErgebnisList(list, &display);
    }
}

void DuvuvNetEngine::sendDisziErgebnisList(int combinedID, const VeltoAddress* to)
{
    // The list and the displays' areas as one state of the file.
    StartErgebnisList list;
    int areas = 0;
    const FileRead read = readFile([&] {
        // The area count matters only when the list goes to all displays; for a single station it
        // stays 0 and is not used.
        if (!to)
            areas = getAreaCount();
        return !db || readErgebnisListe(list, combinedID);
    });
    if (!read.read()) {
        // Not read is no empty list: the stations keep the one they have,
        // and get this one once the file is free.
        qDebug("results list %d not sent, the file could not be read: %s", combinedID, qPrintable(read.reason));
        // heldLists is a set, so several changes to one discipline while the file is held leave
        // one entry. For a single station only its address is kept, not the discipline asked for.
        if (read.held()) {
            if (!to)
                heldLists.insert(combinedID);
            else if (!heldDisplays.contains(*to))
                heldDisplays.append(*to);
        }
        return;
    }
    StartErgebnisList::sortByStartNr(list);
    if (to)
        codec->sendErgebnisList(list, to);
    else
        sendToDisplays(list, areas);
}

void DuvuvNetEngine::sendAllErgebnisLists(const VeltoAddress* to)
{
    // The combined ID 0 stands for all disciplines.
    sendDisziErgebnisList(0, to);
}

QString DuvuvNetEngine::disziText(int diszi, int gender, int ageClass) const
{
    return rules ? rules->disziAkName(diszi, gender, ageClass) : QString();
}

void DuvuvNetEngine::sendRequested(StartErgebnisList_t* entry, const QString& text, const VeltoAddress& to)
{
    // The buffer lives only for this call. An empty text goes out as a null pointer, not as an
    // empty string.
    char diszi[disziTextSize];
    toCharBuffer(diszi, text, disziTextSize);
    codec->sendRequestedStarter(entry, text.isEmpty() ? nullptr : diszi, &to);
}

void DuvuvNetEngine::sendHandwertung(int WbID)
{
    // The sheet and its discipline's list as one state of the file: what it
    // would not give goes once it is free.
    Starter_t entry;
    // Zeroed because the fields are read further down even when no database filled them.
    std::memset(&entry, 0, sizeof(entry));
    StartErgebnisList list;
    bool found = true;
    const FileRead read = readFile([&] {
        found = !db || db->getStarterById(entry, WbID);
        // A sheet that does not exist ends the steps as a successful read. That keeps it apart
        // from a file that could not be read, which is checked first and may be tried again; found
        // counts only after that check.
        if (!found)
            return true;
        return !db || readErgebnisListe(list, makeCombinedID(entry.Diszi, entry.m_w, entry.AK));
    });
    if (!read.read()) {
        qDebug("sendHandwertung (%d) not sent, the file could not be read: %s", WbID, qPrintable(read.reason));
        if (read.held())
            heldHandSheets.insert(WbID);
        return;
    }
    if (!found) {
        qDebug("sendHandwertung (%d) not sent, no such sheet", WbID);
        return;
    }
    const QString text = disziText(entry.Diszi, entry.m_w, entry.AK);
    // The hundreds of the start number give the area: 215 / 100 is 2, so the display of area 2 is
    // served.
    const int area = entry.StartNr / 100;
    const VeltoAddress to = displayOf(area);
    for (StartErgebnisList_t* e : qAsConst(list.items)) {
        // Discipline headers have no start number above 0 and are passed over here; the first
        // entry with the sheet's number is sent and ends the search. The list follows whether or
        // not one was found.
        if (!e || e->StartNr != entry.StartNr)
            continue;
        qDebug("sendHandwertung (%d) to %d Ausgef.= %d", entry.StartNr, area, e->result);
        sendRequested(e, text, to);
        break;
    }
    codec->sendErgebnisList(list, &to);
}

void DuvuvNetEngine::StarterRequest(StarterRequestList& requested, VeltoAddress from)
{
    // Walks the list once and relies on each discipline header standing before its starters, since
    // the title is remembered from the last header seen. The list is therefore used in the order
    // it was read.
    StartErgebnisList list;
    if (db && !readErgebnisListe(list, 0)) {
        // Not answered: an empty list would tell the station that no
        // starter has a result.
        qDebug("StarterRequest not answered, the file could not be read: %s", qPrintable(db->lastError));
        return;
    }
    int discipline = 0;
    QString text;
    for (StartErgebnisList_t* e : qAsConst(list.items)) {
        if (!e)
            continue;
        // A start number of 0 or less marks a header. Its title holds for the entries after it, or
        // is empty when the combined ID cannot be split.
        if (e->StartNr <= 0) {
            discipline = e->combinedID;
            int diszi = 0, gender = 0, ageClass = 0;
            text = splitCombinedID(diszi, gender, ageClass, discipline) ? disziText(diszi, gender, ageClass)
                                                                       : QString();
        }
        qDebug("StarterRequest DB-entry: %d %s %d", e->StartNr,
               fromText(e->WbName, int(qstrnlen(e->WbName, sizeof(e->WbName)))).toUtf8().constData(), e->result);
        if (e->StartNr <= 0 || !requested.contains(e->StartNr))
            continue;
        qDebug("StarterRequest: send data for %d", e->StartNr);
        // An entry whose discipline differs from the last header goes out without a title rather
        // than with a wrong one.
        const bool withText = e->combinedID == discipline && !text.isEmpty();
        sendRequested(e, withText ? text : QString(), from);
    }
    // The full list follows the single starters, even when none of the requested numbers was in
    // it.
    codec->sendErgebnisList(list, &from);
}

void DuvuvNetEngine::sendSiegerehrung(int combinedDiszi, int limit)
{
    codec->sendSiegerehrung(combinedDiszi, limit);
}

void DuvuvNetEngine::sendTrainingsZeiten(int flaeche, TrainingsData data, const VeltoAddress* to)
{
    codec->sendTrainingsZeiten(flaeche, data, to);
}

void DuvuvNetEngine::sendRecord(int StartNr, QString name)
{
    codec->sendRecord(StartNr, name);
}

void DuvuvNetEngine::requestPause(int fl)
{
    const VeltoAddress chief(AppChief, fl, 0);
    codec->sendPause(true, &chief);
    // Must directly follow the send: trackControl notes the message the codec sent last, so
    // another send in between would be followed instead. The stored pause flag does not change
    // here, only when PauseReceived() hears from the area.
    trackControl(PauseRequest, fl);
}

// --------------------------------------------------------- area status relay

void DuvuvNetEngine::Ampel(bool rot, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    // Stored before the signal, so a directly connected receiver that asks getFlaecheStatus()
    // already sees the new light. The int argument below selects the signal, not this slot.
    areas[flaeche].red = rot;
    emit Ampel(rot, flaeche);
}

void DuvuvNetEngine::start(int seconds, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    // Stores a start time moved back by the seconds already run: a start with 20 at time 1000
    // stores 980, so at 1030 the clock stands at 50.
    areas[flaeche].clock = nowSeconds() - seconds;
    areas[flaeche].running = true;
    emit startClock(seconds, flaeche);
}

void DuvuvNetEngine::stop(VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    FlaecheStatus& status = areas[flaeche];
    // Turns the start time into the seconds run, for example 1090 - 980 = 110. A second stop must
    // not do this again, as it would take the 110 for a start time; the signal goes out either
    // way.
    if (status.running) {
        status.clock = nowSeconds() - status.clock;
        status.running = false;
    }
    emit stopClock(flaeche);
}

void DuvuvNetEngine::resetClock(VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    // Zero together with a standing clock is what refreshAnzeige() shows as reset.
    areas[flaeche].clock = 0;
    areas[flaeche].running = false;
    emit resetClock(flaeche);
}

void DuvuvNetEngine::NextStarter(const NetStarterLong* starter, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0 || !starter)
        return;
    // Copied, because refreshAnzeige() shows the starter again long after this call.
    areas[flaeche].starter = *starter;
    emit NextStarter(starter, flaeche);
}

void DuvuvNetEngine::AnzeigeWertung(const NetStarter* score, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0 || !score)
        return;
    NetStarterLong& shown = areas[flaeche].starter;
    // A score may arrive for a starter who was never called here; number and name are then taken
    // from it. For the starter already shown the stored name stays. The length is limited to the
    // source field, and clearing the target first removes the rest of a longer name.
    if (score->StartNr != shown.StartNr) {
        shown.StartNr = score->StartNr;
        const size_t length = qstrnlen(score->name, sizeof(score->name) - 1);
        std::memset(shown.name, 0, sizeof(shown.name));
        std::memcpy(shown.name, score->name, length);
    }
    shown.points = score->points;
    shown.state = score->state;
    emit AnzeigeWertung(score, flaeche);
}

void DuvuvNetEngine::PlatzReceived(int platz, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    // The place is passed on without being stored, so refreshAnzeige() cannot repeat it.
    emit Platz(platz, flaeche);
}

void DuvuvNetEngine::PauseReceived(bool on, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    emit Pause(on, flaeche);
    // Must be set before announcePauseOnAll(), which works from the stored flags.
    areas[flaeche].pause = on;
    announcePauseOnAll();
}

void DuvuvNetEngine::announcePauseOnAll()
{
    int count = 0;
    if (!readAreaCount(count, "pause on all areas")) {
        // Only the need to announce is kept; the flags are read anew by the call that succeeds, so
        // changes made meanwhile count.
        pauseHeld = true;
        return;
    }
    pauseHeld = false;
    // Limits the setting to the length of areas[]. With two areas configured, the flag of the
    // third has no say.
    const int configured = qMin(count, areaCount);
    bool all = true;
    for (int i = 0; i < configured; ++i)
        all = all && areas[i].pause;
    emit PauseOnAll(all);
}

void DuvuvNetEngine::refreshAnzeige()
{
    for (int flaeche = 0; flaeche < areaCount; ++flaeche) {
        FlaecheStatus& status = areas[flaeche];
        emit Ampel(status.red, flaeche);
        emit NextStarter(&status.starter, flaeche);
        // A running clock holds its start time, a standing one the seconds run, so only the first
        // is subtracted from now.
        const qint64 elapsed = status.running ? nowSeconds() - status.clock : status.clock;
        if (elapsed > clockLimit) {
            // The stored value stays a start time, which as a standing clock is far above the
            // limit, so later refreshes show 301 again until a start or reset. Exactly 300 seconds
            // still counts as a normal clock.
            status.running = false;
            if (status.clock != 0)
                emit startClock(int(clockLimit + 1), flaeche);
        } else if (status.clock != 0) {
            emit startClock(int(elapsed), flaeche);
        }
        // Tested afresh, since the branch above may just have stopped the clock. A clock standing
        // at 110 is thus shown by startClock(110) followed at once by stopClock.
        if (!status.running) {
            emit stopClock(flaeche);
            emit Ampel(status.red, flaeche);
            if (status.clock == 0)
                emit resetClock(flaeche);
        }
        emit Pause(status.pause, flaeche);
    }
}
