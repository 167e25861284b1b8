// The network engine's service of the displays and information terminals
// (competition, factors, results lists, requested starters and the forwards
// of the run windows) and the relay of the floor status of every area.
#include "duvuvnetengine.h"

#include "core/helpers.h"
#include "duvuvsettings.h"
#include "model/rorezarivivezedb.h"
#include "net/veltoprotocol.h"
#include "sheets/wertungsbogen.h"

#include <QDateTime>
#include <QDebug>

#include <cstring>

namespace {

constexpr int areaCount = 3;
// Discipline texts go out with at most this many bytes.
constexpr int disziTextSize = 64;
// A clock shown longer than this many seconds is taken as forgotten.
constexpr qint64 clockLimit = 300;

VeltoAddress displayOf(int area)
{
    return VeltoAddress(AppAnzeige, area, 0);
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

// --------------------------------------------------------------- display feed

void DuvuvNetEngine::serveDisplay(const AppLocation& station)
{
    const VeltoAddress to = station.addr;
    qDebug("Infoterm connected, sending Wettkampf ...");
    Competition competition;
    if (db && db->getWettkampf(competition, getCurrentWettkampf()))
        codec->sendWettkampf(competition, &to);
    qDebug("sending factors to Infoterm/Anzeige ...");
    sendFactors(&to);
    sendAllErgebnisLists(&to);
}

void DuvuvNetEngine::sendFactors()
{
    sendFactors(nullptr);
}

void DuvuvNetEngine::sendFactors(const VeltoAddress* to)
{
    FactorList factors;
    for (int diszi = 1; diszi <= 7; ++diszi) {
        for (int ak = 1; ak <= 7; ++ak) {
            for (int gender = 1; gender <= 2; ++gender) {
                FactorEntry entry;
                entry.combinedID = makeCombinedID(diszi, gender, ak);
                entry.factor = getFactor(entry.combinedID);
                factors.append(entry);
            }
        }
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

void DuvuvNetEngine::sendErgebnisList(StartErgebnisList& list, const VeltoAddress* to)
{
    if (to) {
        codec->sendErgebnisList(list, to);
        return;
    }
    const int areas = getAreaCount();
    for (int area = 1; area <= areas; ++area) {
        const VeltoAddress display = displayOf(area);
        codec->sendErgebnisList(list, &display);
    }
}

void DuvuvNetEngine::sendDisziErgebnisList(int combinedID, const VeltoAddress* to)
{
    StartErgebnisList list;
    if (db && !readErgebnisListe(list, combinedID)) {
        // Not read is no empty list: the stations keep the one they have.
        qDebug("results list %d not sent, the file could not be read: %s", combinedID, qPrintable(db->lastError));
        return;
    }
    StartErgebnisList::sortByStartNr(list);
    sendErgebnisList(list, to);
}

void DuvuvNetEngine::sendAllErgebnisLists(const VeltoAddress* to)
{
    sendDisziErgebnisList(0, to);
}

QString DuvuvNetEngine::disziText(int diszi, int gender, int ageClass) const
{
    Starter_t blank;
    std::memset(&blank, 0, sizeof(blank));
    blank.Diszi = diszi;
    blank.m_w = gender;
    blank.AK = ageClass;
    Wertungsbogen sheet(nullptr, &blank, rules, nullptr);
    WertungsbogenHeader header;
    sheet.getHeader(header, nullptr); // fails for the clubs only: no entries database
    return header.disziAk;
}

void DuvuvNetEngine::sendRequested(StartErgebnisList_t* entry, const QString& text, const VeltoAddress& to)
{
    char diszi[disziTextSize];
    toCharBuffer(diszi, text, disziTextSize);
    codec->sendRequestedStarter(entry, text.isEmpty() ? nullptr : diszi, &to);
}

void DuvuvNetEngine::sendHandwertung(int WbID)
{
    Starter_t entry;
    std::memset(&entry, 0, sizeof(entry));
    if (db)
        db->getStarterById(entry, WbID);
    const QString text = disziText(entry.Diszi, entry.m_w, entry.AK);
    const int area = entry.StartNr / 100;
    const VeltoAddress to = displayOf(area);

    StartErgebnisList list;
    if (db && !readErgebnisListe(list, makeCombinedID(entry.Diszi, entry.m_w, entry.AK))) {
        qDebug("sendHandwertung (%d) not sent, the file could not be read: %s", entry.StartNr,
               qPrintable(db->lastError));
        return;
    }
    for (StartErgebnisList_t* e : qAsConst(list.items)) {
        if (!e || e->StartNr != entry.StartNr)
            continue;
        qDebug("sendHandwertung (%d) to %d Ausgef.= %s", entry.StartNr, area, formatPoints(e->result));
        sendRequested(e, text, to);
        break;
    }
    codec->sendErgebnisList(list, &to);
}

void DuvuvNetEngine::StarterRequest(StarterRequestList& requested, VeltoAddress from)
{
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
        const bool withText = e->combinedID == discipline && !text.isEmpty();
        sendRequested(e, withText ? text : QString(), from);
    }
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
    trackControl(PauseRequest, fl);
}

// --------------------------------------------------------- area status relay

void DuvuvNetEngine::Ampel(bool rot, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    areas[flaeche].red = rot;
    emit Ampel(rot, flaeche);
}

void DuvuvNetEngine::start(int seconds, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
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
    areas[flaeche].clock = 0;
    areas[flaeche].running = false;
    emit resetClock(flaeche);
}

void DuvuvNetEngine::NextStarter(const NetStarterLong* starter, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0 || !starter)
        return;
    areas[flaeche].starter = *starter;
    emit NextStarter(starter, flaeche);
}

void DuvuvNetEngine::AnzeigeWertung(const NetStarter* score, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0 || !score)
        return;
    NetStarterLong& shown = areas[flaeche].starter;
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
    emit Platz(platz, flaeche);
}

void DuvuvNetEngine::PauseReceived(bool on, VeltoAddress from)
{
    const int flaeche = areaIndex(from.area);
    if (flaeche < 0)
        return;
    emit Pause(on, flaeche);
    areas[flaeche].pause = on;
    announcePauseOnAll();
}

void DuvuvNetEngine::announcePauseOnAll()
{
    const int configured = qMin(getAreaCount(), areaCount);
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
        const qint64 elapsed = status.running ? nowSeconds() - status.clock : status.clock;
        if (elapsed > clockLimit) {
            status.running = false;
            if (status.clock != 0)
                emit startClock(int(clockLimit + 1), flaeche);
        } else if (status.clock != 0) {
            emit startClock(int(elapsed), flaeche);
        }
        if (!status.running) {
            emit stopClock(flaeche);
            emit Ampel(status.red, flaeche);
            if (status.clock == 0)
                emit resetClock(flaeche);
        }
        emit Pause(status.pause, flaeche);
    }
}
