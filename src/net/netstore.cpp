/*
 * Keeps an in-memory table of starters, fed by the messages the codec signals, and copies sorted
 * results lists out of it. Starter messages add or replace entries by start number, while running
 * scores and results lists change only entries already there. Start numbers a results list names
 * without an entry are requested from its sender, and the answers come back through the same slot
 * as next starters. The queries filter copies by discipline and area, so sorting or applying
 * factors never alters the stored table.
 */
#include "netstore.h"

#include "core/helpers.h"
#include "core/reglementdb.h"
#include "model/startergebnislist.h"
#include "veltoprotocol.h"

#include <QList>

namespace {

// Judgement states of the entries.
enum { StateFinal = 4, StateCertificate = 5, StateAbsent = 6, StateNotJudged = 7 };

// Results lists closer together than this (seconds) count as one flood ...
constexpr time_t burstGap = 2;
// ... whose list of this number and later asks for no starters.
constexpr int burstLimit = 20;

// Relies on the order of the enum: 4, 5 and 6 are done, while StateNotJudged (7) lies outside the
// range and counts as open.
bool isDone(int state)
{
    return state >= StateFinal && state <= StateAbsent;
}

} // namespace

// Without a codec nothing is connected and no starters are requested; the slots and queries still
// work when called directly.
NetStore::NetStore(VeltoProtocol* codec)
    : codec(codec)
    , now([] { return std::time(nullptr); })
{
    if (!codec)
        return;
    // SIGNAL and SLOT signatures are matched as text at run time, so a changed parameter type
    // still compiles and merely leaves the slot unconnected.
    connect(codec, SIGNAL(AnzeigeWertungReceived(const NetStarter*, VeltoAddress)), this,
            SLOT(AnzeigeWertungReceived(const NetStarter*, VeltoAddress)));
    connect(codec, SIGNAL(NextStarterReceived(const NetStarterLong*, VeltoAddress)), this,
            SLOT(NextStarterReceived(const NetStarterLong*, VeltoAddress)));
    connect(codec, SIGNAL(RequestedStarterReceived(const NetStarterLong*, VeltoAddress)), this,
            SLOT(NextStarterReceived(const NetStarterLong*, VeltoAddress)));
    connect(codec, SIGNAL(ErgebnisListReceived(StartErgebnisList&, VeltoAddress)), this,
            SLOT(ErgebnisListReceived(StartErgebnisList&, VeltoAddress)));
    connect(codec, SIGNAL(FactorListReceived(FactorList&, VeltoAddress)), this,
            SLOT(FactorListReceived(FactorList&, VeltoAddress)));
}

NetStore::~NetStore() = default;

// Replaces the clock that measures the gaps between results lists; source must be callable,
// because the next list calls it unchecked.
void NetStore::setTimeSource(std::function<time_t()> source)
{
    now = std::move(source);
}

// ---------------------------------------------------------------- received

void NetStore::NextStarterReceived(const NetStarterLong* starter, VeltoAddress from)
{
    Q_UNUSED(from)
    if (!starter || starter->StartNr == 999)
        return;

    ACStartResult entry;
    entry.startNumber = starter->StartNr;
    // The unsigned wire field is read back as signed, so 0xFFFFFF9C becomes -100.
    entry.declared = int(qint32(starter->points));
    entry.sheetName = fromText(starter->name, sizeof(starter->name));
    entry.clubs = QStringList{ fromText(starter->club, sizeof(starter->club)) };
    entry.federations = QStringList{ fromText(starter->Verband, sizeof(starter->Verband)) };
    entry.nations = QStringList{ fromText(starter->Nation, sizeof(starter->Nation)) };
    const int state = starter->state;
    // Only 5 and 6 are taken over; any other state, 4 included, becomes StateNotJudged. A starter
    // sent again after a final score is therefore open until a score or list closes it.
    entry.state = state == StateCertificate || state == StateAbsent ? state : int(StateNotJudged);

    // Older senders leave the combined discipline's low byte empty.
    const int combinedId = int(starter->combinedID);
    if ((combinedId & 0xFF) != 0) {
        qDebug("valid combined Diszi ==> valid Obman version");
        entry.combinedId = combinedId;
        // The first title stored for a discipline stays, and later texts for it are ignored. The
        // keys of this table are also the disciplines fillNextDiszi rotates through.
        const auto known = disziTitles.constFind(combinedId);
        if (known != disziTitles.constEnd()) {
            entry.disciplineTitle = known.value();
        } else if (starter->diszi[0] != '\0') {
            entry.disciplineTitle = fromText(starter->diszi, sizeof(starter->diszi));
            disziTitles.insert(combinedId, entry.disciplineTitle);
            qDebug("new Diszi: %d %s", combinedId, qPrintable(entry.disciplineTitle));
        }
    }

    // A starter message carries no out-of-competition flag, place or result, so these are carried
    // over from the stored entry before it is overwritten.
    const int index = indexOfStarter(entry.startNumber);
    if (index >= 0) {
        const ACStartResult& stored = results.entries.at(index);
        entry.outOfCompetition = stored.outOfCompetition;
        entry.place = stored.place;
        entry.result = stored.result;
        results.entries[index] = entry;
    } else {
        results.entries.append(entry);
    }
    entry.dump();
}

void NetStore::AnzeigeWertungReceived(const NetStarter* starter, VeltoAddress from)
{
    Q_UNUSED(from)
    if (!starter)
        return;
    const int index = indexOfStarter(starter->StartNr);
    if (index < 0)
        return;
    ACStartResult& entry = results.entries[index];
    // Points count only with the final state; 5 and 6 change the state and leave the stored
    // result, and other states are still running and change nothing.
    switch (starter->state) {
    case StateCertificate:
    case StateAbsent:
        entry.state = starter->state;
        break;
    case StateFinal:
        entry.state = StateFinal;
        entry.result = int(qint32(starter->points));
        break;
    default:
        break;
    }
}

void NetStore::ErgebnisListReceived(StartErgebnisList& list, VeltoAddress from)
{
    StarterRequestList unknown;
    int disziOfList = 0;
    for (int i = 0; i < list.size(); ++i) {
        // A null element ends the reading, so entries behind it are not applied.
        const StartErgebnisList_t* received = list.at(i);
        if (!received)
            break;
        const int index = indexOfStarter(received->StartNr);
        if (index < 0) {
            unknown.append(received->StartNr);
            continue;
        }
        ACStartResult& entry = results.entries[index];
        entry.outOfCompetition = received->isOOC != 0;
        // The result field carries either a score or one of three codes. A code must not reach
        // entry.result, and the no-result code also leaves the stored place as it was.
        switch (received->result) {
        case ERGEBNIS_ABSENT:
            entry.state = StateAbsent;
            entry.place = received->rank;
            break;
        case ERGEBNIS_ATTEST:
            entry.state = StateCertificate;
            entry.place = received->rank;
            break;
        case ERGEBNIS_NO_RESULT:
            entry.state = StateNotJudged;
            break;
        default:
            entry.state = StateFinal;
            entry.result = received->result;
            entry.place = received->rank;
            break;
        }
        // Overwritten by each known starter, so the last one decides which discipline is checked
        // for completion below.
        disziOfList = entry.combinedId;
    }

    // A flood of lists asks for nobody until a pause.
    const time_t time = now();
    // With lists at 0, 2 and 4 seconds the gap never exceeds 2 and the count reaches 3; one at 7
    // seconds starts again at 1. The comparison needs the previous time, so lastListTime is set
    // after it.
    if (time - lastListTime > burstGap)
        listBurst = 1;
    else
        ++listBurst;
    lastListTime = time;
    // The first 19 lists of a burst may still ask; from the 20th on results are applied but no
    // request goes out.
    const bool skipRequest = listBurst >= burstLimit;

    if (!unknown.isEmpty() && !skipRequest) {
        qDebug("%d starter to request..", int(unknown.size()));
        // The pointer refers to this call's own copy of the address and is valid only until the
        // slot returns.
        if (codec)
            codec->sendStarterRequest(unknown, &from);
    }

    QString title;
    ACStartResultlist finished;
    // The filled list is discarded, only the title and the return value matter. The signal is
    // repeated for each further list that finds the discipline complete.
    if (fillResultlist(title, finished, disziOfList, 0, false))
        emit disziFinished(title);
}

// Replaces the whole factor table, so a discipline absent from the new list falls back to factor
// 1.0.
void NetStore::FactorListReceived(FactorList& list, VeltoAddress from)
{
    Q_UNUSED(from)
    results.factors.clear();
    for (const FactorEntry& entry : qAsConst(list))
        results.factors.insert(entry.combinedID, entry.factor);
}

// ---------------------------------------------------------------- queries

bool NetStore::hasFactors() const
{
    return !results.factors.isEmpty();
}

bool NetStore::isOOC(int startNumber) const
{
    const int index = indexOfStarter(startNumber);
    return index >= 0 && results.entries.at(index).outOfCompetition;
}

// The rules database takes precedence over titles learned from starter messages; without either
// the name is empty.
QString NetStore::getDisziName(int combinedDiszi) const
{
    if (combinedDiszi == -1)
        return QStringLiteral("all");
    if (rules)
        return rules->disziAkName(combinedDiszi);
    return disziTitles.value(combinedDiszi);
}

double NetStore::getFactor(int combinedDiszi) const
{
    const double factor = results.factors.value(combinedDiszi, 1.0);
    qDebug("NetStore::getFactor(%d) --> %5.3f", combinedDiszi, factor);
    return factor;
}

// The product is rounded back to whole units: 850 with factor 1.2 gives 1020.
int NetStore::withFactor(int value, int combinedDiszi) const
{
    return roundHalfEven(value * getFactor(combinedDiszi));
}

// Returns true when no matching entry is open, which includes no match at all. Open entries make
// it false even when onlyFinished keeps them out of the list. A combinedDiszi of -1 takes every
// discipline, an area below 1 every area.
bool NetStore::fillResultlist(QString& title, ACStartResultlist& list, int combinedDiszi, int area,
                              bool onlyFinished)
{
    list.entries.clear();
    title = getDisziName(combinedDiszi);
    bool allDone = true;
    for (const ACStartResult& entry : qAsConst(results.entries)) {
        if (combinedDiszi != -1 && entry.combinedId != combinedDiszi)
            continue;
        // The hundreds of the start number give the area: 215 / 100 is 2, so area 2 holds 200 to
        // 299.
        if (area >= 1 && entry.startNumber / 100 != area)
            continue;
        if (isDone(entry.state)) {
            list.entries.append(entry);
        } else {
            allDone = false;
            if (!onlyFinished)
                list.entries.append(entry);
        }
    }
    list.sortByResult();
    return allDone;
}

bool NetStore::fillFactorResultlist(QString& title, ACStartResultlist& list, bool onlyFinished)
{
    const bool allDone = fillResultlist(title, list, -1, 0, onlyFinished);
    for (ACStartResult& entry : list.entries) {
        // The factor is looked up by combinedId, so the ID may be cleared only afterwards. The
        // changed results then need a second sort.
        entry.result = withFactor(entry.result, entry.combinedId);
        entry.combinedId = 0;
    }
    list.sortByResult();
    title = tr("Ergebnis mit Faktoren");
    return allDone;
}

// Returns the first match or -1; callers must test for -1 before indexing.
int NetStore::indexOfStarter(int startNumber) const
{
    for (int i = 0; i < results.entries.size(); ++i) {
        if (results.entries.at(i).startNumber == startNumber)
            return i;
    }
    return -1;
}

void NetStore::fillStarterList(ACStartResultlist& list, int area)
{
    list.entries.clear();
    for (const ACStartResult& entry : qAsConst(results.entries)) {
        if (area < 1 || entry.startNumber / 100 == area)
            list.entries.append(entry);
    }
    list.sortByStartNr();
}

// Each area index keeps its own place in the rotation, and index 0 covers the starters of all
// areas. When it returns early, title and list stay untouched.
bool NetStore::fillNextDiszi(QString& title, ACStartResultlist& list, int areaIndex, bool onlyFinished)
{
    // Area indexes outside the rotation table have no turn.
    if (areaIndex < 0 || areaIndex > 3 || disziTitles.isEmpty())
        return false;
    const QList<int> disciplines = disziTitles.keys();
    const int count = disciplines.size();
    bool result = false;
    for (int tried = 0; tried < count; ++tried) {
        // Steps on before looking, so a call starts with the discipline after the one last shown;
        // with three disciplines, position 2 goes to 0. Disciplines without entries to list are
        // passed over, for at most one full round.
        rotation[areaIndex] = (rotation[areaIndex] + 1) % count;
        result = fillResultlist(title, list, disciplines.at(rotation[areaIndex]), areaIndex, onlyFinished);
        if (!list.entries.isEmpty())
            break;
    }
    return result;
}
