#include "sheets/acstartresultlist.h"

#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "model/accompetitordata.h"
#include "model/acjudgementlist.h"
#include "model/acteam.h"
#include "model/athlete.h"
#include "model/wertunglistedb.h"

#include <QDebug>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <climits>
#include <ctime>
#include <functional>
#include <deque>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

bool isAbortedOrAbsent(int state)
{
    return state == JudgementAborted || state == JudgementAttest || state == JudgementAbsent;
}

bool isRankable(const ACStartResult& entry)
{
    return entry.state == JudgementFinal && !entry.outOfCompetition;
}

// Whether the exchange sort of the ranking swaps position k with the later
// position i (i goes first).
bool rankSwap(const ACStartResult& k, const ACStartResult& i)
{
    if (k.state == 7 && i.state == 7)
        return i.startNumber < k.startNumber;
    const bool kOut = isAbortedOrAbsent(k.state);
    const bool iOut = isAbortedOrAbsent(i.state);
    if (kOut) {
        if (!iOut || i.state < k.state)
            return true;
        if (i.state > k.state)
            return false;
    } else if (iOut) {
        return false;
    } else if (k.state == 7) {
        return true;
    } else if (i.state == 7) {
        // An unjudged entry never goes before a judged one, whatever their
        // results (a final start may have a negative one).
        return false;
    }
    if (k.outOfCompetition != i.outOfCompetition)
        return k.outOfCompetition;
    if (i.result != k.result)
        return i.result > k.result;
    if (k.state == JudgementFinal)
        return i.avgExecution < k.avgExecution;
    return i.declared > k.declared;
}

// The order the exchange sort leaves behind: for each position k from the
// first, every later entry that goes strictly before the one at k is swapped
// into k. Entries of different keys end sorted. Equal ones do not keep their
// order: a pass can swap the first of them back to the place of a smaller
// entry behind it. Taken in their order, each equal entry joins a queue,
// which then turns once for every smaller entry between it and the next
// equal one (or the end); the queue is their final order. This gives the
// same permutation with n log n comparisons instead of n^2. Empty when the
// keys are in order already.
template <class Key, class Before>
std::vector<int> exchangeSortOrder(const std::vector<Key>& keys, Before before)
{
    const int n = int(keys.size());
    int unordered = 1;
    while (unordered < n && !before(keys[size_t(unordered)], keys[size_t(unordered - 1)]))
        ++unordered;
    if (unordered >= n)
        return {};

    std::vector<int> order(size_t(n), 0);
    std::iota(order.begin(), order.end(), 0);
    const auto goesFirst = [&keys, &before](int a, int b) { return before(keys[size_t(a)], keys[size_t(b)]); };
    std::stable_sort(order.begin(), order.end(), goesFirst);

    // Positions of the entries placed so far: all smaller than the current run.
    std::vector<int> tree(size_t(n) + 1, 0);
    const auto place = [&tree, n](int position) {
        for (int i = position + 1; i <= n; i += i & -i)
            ++tree[size_t(i)];
    };
    const auto placedBefore = [&tree](int position) {
        int count = 0;
        for (int i = position; i > 0; i -= i & -i)
            count += tree[size_t(i)];
        return count;
    };
    std::vector<int> queue;
    for (int first = 0; first < n;) {
        int end = first + 1;
        while (end < n && !goesFirst(order[size_t(first)], order[size_t(end)]))
            ++end;
        if (end - first > 1) {
            queue.clear();
            for (int j = first; j < end; ++j) {
                const int position = order[size_t(j)];
                const int next = j + 1 < end ? order[size_t(j) + 1] : n;
                queue.push_back(position);
                const int smaller = placedBefore(next) - placedBefore(position + 1);
                const int turns = smaller % int(queue.size());
                std::rotate(queue.begin(), queue.begin() + turns, queue.end());
            }
            std::copy(queue.begin(), queue.end(), order.begin() + first);
        }
        for (int j = first; j < end; ++j)
            place(order[size_t(j)]);
        first = end;
    }
    return order;
}

// Puts the entries into the given order of their positions; an empty order
// leaves them.
void reorder(QList<ACStartResult>& entries, const std::vector<int>& order)
{
    if (order.empty())
        return;
    QList<ACStartResult> sorted;
    sorted.reserve(entries.size());
    for (int position : order)
        sorted.append(std::move(entries[position]));
    entries.swap(sorted);
}

// Ranks the entries of one discipline in place.
void rankDiscipline(QList<ACStartResult>& part)
{
    const int n = part.size();
    for (int k = 0; k + 1 < n; ++k) {
        for (int i = k + 1; i < n; ++i) {
            if (rankSwap(part.at(k), part.at(i)))
                part.swapItemsAt(k, i);
        }
    }
    for (int j = 0; j < n; ++j) {
        ACStartResult& entry = part[j];
        if (!isRankable(entry))
            break;
        const ACStartResult* previous = j > 0 ? &part.at(j - 1) : nullptr;
        if (previous && previous->result == entry.result && previous->avgExecution == entry.avgExecution)
            entry.place = previous->place;
        else
            entry.place = j + 1;
    }
}

// The discipline and the age class the entry is stored in, the class that
// groups, ranks and charges it. Whether the athletes' ages fit that class is
// the sheet check's business, not the list's.
QString titleOf(ReglementDB* reglement, const ACTeamData& team)
{
    QString ageClassName;
    QList<Altersklasse> classes;
    reglement->getAltersklassen(classes, team.discipline, team.ageClass);
    for (const Altersklasse& ageClass : qAsConst(classes)) {
        if (ageClass.ak == team.ageClass) {
            ageClassName = team.gender == 2 ? ageClass.nameW : ageClass.nameM;
            break;
        }
    }
    return reglement->disziName(team.discipline) + QLatin1Char(' ') + ageClassName;
}

// The local time of judgements' time stamps, as toLocalTime() gives it.
// Each conversion of Qt's asks the system's time zone three times (a look
// at the zone file each). Whole seconds from 1970 to 2038 take their local
// date and time from the C library here, with the zone read once for the
// whole list, and only the check of the made time asks again. A made time
// whose daylight-saving state differs from the stamp's (an hour that comes
// twice) and every other stamp are converted by Qt.
class LocalTimes
{
public:
    LocalTimes()
    {
#ifdef Q_OS_UNIX
        tzset();
#endif
    }

    QDateTime of(const QDateTime& stamp) const
    {
#ifdef Q_OS_UNIX
        if (stamp.timeSpec() == Qt::UTC) {
            const qint64 ms = stamp.toMSecsSinceEpoch();
            if (ms >= 0 && ms % 1000 == 0 && ms / 1000 <= INT_MAX) {
                const time_t seconds = time_t(ms / 1000);
                tm local{};
                if (localtime_r(&seconds, &local)) {
                    const QDateTime made(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                                         QTime(local.tm_hour, local.tm_min, local.tm_sec), Qt::LocalTime);
                    if (made.isValid() && made.isDaylightTime() == (local.tm_isdst > 0))
                        return made;
                }
            }
        }
#endif
        return stamp.toLocalTime();
    }
};

ACStartResult fromEntry(const ACCompetitorData& entry)
{
    ACStartResult result;
    result.startNumber = entry.StartNr;
    result.declared = entry.aufgestellt;
    result.best = entry.team.Best;
    result.combinedId = makeCombinedID(entry.getDisci(), entry.getGender(), entry.getAgeClass());
    result.sheetId = entry.ID;
    result.checkSum = entry.figures.checkSum();
    result.sheetName = entry.WbName;
    return result;
}

// One listed sheet as read for the list: the entry's values, the latest
// judgement of each jury with their state, and whether it runs out of
// competition.
struct SheetReading
{
    ACStartResult base;
    ACJudgementList judgements;
    int state = 7;
    bool outOfCompetition = false;
};

// The sheets of the start list through the database's operations, sheet by
// sheet and athlete by athlete.
void readPerSheet(WertungListeDB* db, ReglementDB* reglement, int competition, int combinedId,
                  const QHash<int, QList<int>>& startNumbers, QList<SheetReading>& out)
{
    JorvDBList<ACCompetitorData> competitors;
    db->getACCompetitors(competitors, combinedId, 0);
    for (const ACCompetitorData& entry : qAsConst(competitors)) {
        if (!startNumbers.contains(entry.ID))
            continue;
        SheetReading sheet;
        sheet.base = ACStartResult(entry, db, reglement, QDate());
        sheet.outOfCompetition = db->isOOC(competition, entry.ID);
        db->getLatestJudgements(sheet.judgements, entry.ID, competition, &sheet.state);
        out.append(sheet);
    }
}

// An athlete with the name and federation of the club, as the team view
// resolves it.
struct ListAthlete
{
    int club = 0;
    QString first;
    QString last;
    QString nation;
    QString clubName;
    QString federation;
};

// The same sheets read with one query per table. Every value comes out as
// the per-sheet operations give it; false when a table cannot be read so
// (an old file opened read-only lacks later columns).
class BulkReader
{
public:
    BulkReader(WertungListeDB* db, ReglementDB* reglement, int competition)
        : db(db), reglement(reglement), competition(competition)
    {
    }

    bool read(int combinedId, const QHash<int, QList<int>>& startNumbers, QList<SheetReading>& out)
    {
        QList<ACCompetitorData> entries;
        if (!readEntries(combinedId, startNumbers, entries) || !readAthletes() || !readJudgements())
            return false;
        QList<int> ooc;
        db->getOOC(competition, ooc);
        const QSet<int> outside(ooc.begin(), ooc.end());
        for (const ACCompetitorData& entry : qAsConst(entries)) {
            out.append(SheetReading());
            SheetReading& sheet = out.last();
            sheet.base = fromEntry(entry);
            takeAthletes(sheet.base, entry);
            sheet.outOfCompetition = outside.contains(entry.ID);
            selectLatest(entry.ID, sheet.judgements, &sheet.state);
        }
        return true;
    }

private:
    // The entries of the combined ID with their stored team's best result,
    // as the entries database selects and reads them.
    bool readEntries(int combinedId, const QHash<int, QList<int>>& startNumbers, QList<ACCompetitorData>& entries)
    {
        QString text = QStringLiteral("SELECT starter.ID, starter.WbName, starter.s0, starter.s1, starter.s2, "
                                      "starter.s3, starter.s4, starter.s5, starter.m_w, starter.Diszi, starter.AK, "
                                      "starter.Bestleistung, starter.aufgestellt, starter.teamID, Teams.Best, "
                                      "Teams.Diszi");
        for (int i = 0; i < FigureCodeList::Places; ++i)
            text += QStringLiteral(", starter.u%1").arg(i);
        text += QStringLiteral(" FROM starter LEFT JOIN Teams ON starter.teamID = Teams.ID");
        int discipline = 0, gender = 0, ageClass = 0;
        splitCombinedID(discipline, gender, ageClass, combinedId);
        QStringList where;
        if (discipline)
            where << QStringLiteral("starter.Diszi = '%1'").arg(QLatin1Char(disziToChar(discipline)));
        if (gender)
            where << QStringLiteral("starter.m_w = '%1'").arg(QLatin1Char(sexToChar(gender)));
        if (ageClass)
            where << QStringLiteral("starter.AK = '%1'").arg(QLatin1Char(akToChar(ageClass)));
        if (!where.isEmpty())
            text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        text += QLatin1Char(';');
        return db->queryRows(text.toUtf8().constData(), [&](const JorvDBRow& row) {
            const int id = row.integer(0);
            if (!startNumbers.contains(id))
                return;
            entries.append(ACCompetitorData());
            ACCompetitorData& entry = entries.last();
            entry.ID = id;
            sheetIds.insert(id);
            entry.WbName = sqlSafe(row.text(1));
            for (int i = 2; i <= 7; ++i)
                entry.team.addRegular(row.integer(i));
            entry.team.gender = sexFromText(row.text(8));
            entry.team.discipline = disziFromText(row.text(9));
            entry.team.ageClass = akFromText(row.text(10));
            entry.team.Best = quint16(row.integer(11));
            entry.aufgestellt = row.integer(12);
            // An empty place stays as it is.
            for (int i = 0; i < FigureCodeList::Places; ++i) {
                const QString code = sharedText(row, 16 + i);
                if (!code.isEmpty())
                    entry.setFigure(i, code);
            }
            entry.team.ID = row.integer(13);
            if (entry.team.ID > 0) {
                // Without a discipline the team row is missing.
                const int teamDiscipline = row.integer(15);
                if (teamDiscipline > 0) {
                    entry.team.Best = quint16(row.integer(14));
                    entry.team.discipline = teamDiscipline;
                } else {
                    entry.team.ID = 0;
                }
            }
            for (int athlete : qAsConst(entry.team.regulars))
                wanted.insert(athlete);
        });
    }

    // The text of a column whose few short values recur on every sheet
    // (exercise codes, jury names): each short one is made once and shared.
    QString sharedText(const JorvDBRow& row, int column)
    {
        int size = 0;
        const char* bytes = row.textBytes(column, size);
        if (!bytes || size > 64)
            return row.text(column);
        auto known = sharedTexts.find(std::string_view(bytes, size_t(size)));
        if (known != sharedTexts.end())
            return known->second;
        // The key views bytes kept here, as long as the reader lives.
        sharedBytes.emplace_back(bytes, size_t(size));
        return sharedTexts.emplace(sharedBytes.back(), row.text(column)).first->second;
    }

    // The athletes of the entries that belong to a stored club.
    bool readAthletes()
    {
        QHash<int, QPair<QString, QString>> clubs;
        if (!db->queryRows("SELECT ID, Name, Verband FROM vereine;", [&](const JorvDBRow& row) {
                clubs.insert(row.integer(0), qMakePair(row.text(1), row.text(2)));
            }))
            return false;
        return db->queryRows(
            "SELECT ID, Verein, Vorname, Nachname, Nation FROM sportler;", [&](const JorvDBRow& row) {
                const int id = row.integer(0);
                if (id <= 0 || !wanted.contains(id))
                    return;
                ListAthlete a;
                a.club = row.integer(1);
                auto club = clubs.constFind(a.club);
                if (a.club <= 0 || club == clubs.constEnd())
                    return;
                // Simplified as a person's names are.
                a.first = row.text(2).simplified();
                a.last = row.text(3).simplified();
                a.nation = row.text(4).simplified();
                a.clubName = club->first;
                a.federation = club->second;
                athletes.insert(id, a);
            });
    }

    // A judgement row as far as the list needs it; only the latest of each
    // jury becomes a judgement.
    struct JudgementRow
    {
        int id = 0;
        int jury = 0;
        int state = 0;
        qint64 stamp = 0;
        int difficulty = 0;
        int execution = 0;
        QString announcer, scribe, chief;
        quint8 numbers[ACJudgementData::MaxTactical] = {};
        quint16 points[ACJudgementData::MaxTactical] = {};
    };

    bool readJudgements()
    {
        if (competition < 1)
            return true;
        QString text = QStringLiteral("SELECT ID, WbID, timeStamp, State, Gericht, Ansager, Schreiber, Obmann, "
                                      "AbzugSchw, AbzugAusf");
        for (int t = 1; t <= ACJudgementData::MaxTactical; ++t)
            text += QStringLiteral(", T%1_LFD, T%1_PKT").arg(t);
        // In the order the per-sheet query reads them.
        text += QStringLiteral(" FROM wertung WHERE WettID = %1 ORDER BY WbID, ID;").arg(competition);
        return db->queryRows(text.toUtf8().constData(), [&](const JorvDBRow& row) {
            const int sheet = row.integer(1);
            if (!sheetIds.contains(sheet))
                return;
            std::vector<JudgementRow>& ofSheet = judgements[sheet];
            ofSheet.emplace_back();
            JudgementRow& j = ofSheet.back();
            j.id = row.integer(0);
            j.stamp = row.integer(2);
            j.state = row.integer(3);
            j.jury = row.integer(4);
            j.announcer = sharedText(row, 5);
            j.scribe = sharedText(row, 6);
            j.chief = sharedText(row, 7);
            j.difficulty = row.integer(8);
            j.execution = row.integer(9);
            for (int t = 0; t < ACJudgementData::MaxTactical; ++t) {
                const int number = row.integer(10 + 2 * t);
                if (number >= 1 && number <= 30) {
                    j.numbers[t] = quint8(number);
                    j.points[t] = quint16(row.integer(11 + 2 * t));
                }
            }
        });
    }

    // The latest judgement of each jury of the sheet as
    // ACJudgementList::selectLatest picks it from the judgements read.
    void selectLatest(int sheet, ACJudgementList& list, int* state) const
    {
        *state = 7;
        auto found = judgements.find(sheet);
        if (found == judgements.end())
            return;
        for (int jury = 1; jury <= 3; ++jury) {
            const JudgementRow* candidate = nullptr;
            for (const JudgementRow& j : found->second) {
                if (j.jury != jury)
                    continue;
                if (!candidate || candidate->stamp < j.stamp) {
                    candidate = &j;
                    *state = j.state;
                }
            }
            if (candidate)
                list.append(judgementOf(sheet, *candidate));
        }
    }

    ACJudgementData judgementOf(int sheet, const JudgementRow& row) const
    {
        ACJudgementData j;
        j.ID = row.id;
        j.WbID = sheet;
        j.WettID = competition;
        // Compared as seconds; the list shows its time in local time.
        j.timeStamp = QDateTime::fromSecsSinceEpoch(row.stamp, Qt::UTC);
        j.State = row.state;
        j.Gericht = row.jury;
        j.Ansager = row.announcer;
        j.Schreiber = row.scribe;
        j.Obmann = row.chief;
        j.AbzugSchw = row.difficulty;
        j.AbzugAusf = row.execution;
        for (int t = 0; t < ACJudgementData::MaxTactical; ++t) {
            if (row.numbers[t])
                j.marks[row.numbers[t]].tacticalPoints = row.points[t];
        }
        return j;
    }

    // Clubs, federations, nations and names of the regular athletes as the
    // team view lists them; the title once per discipline, gender and age
    // class.
    void takeAthletes(ACStartResult& result, const ACCompetitorData& entry)
    {
        QList<int> clubIds;
        for (int id : entry.team.regulars) {
            auto found = athletes.constFind(id);
            if (id <= 0 || found == athletes.constEnd())
                continue;
            const ListAthlete& a = found.value();
            if (!clubIds.contains(a.club)) {
                clubIds << a.club;
                result.clubs << a.clubName;
            }
            if (!result.federations.contains(a.federation))
                result.federations << a.federation;
            if (!result.nations.contains(a.nation))
                result.nations << a.nation;
            result.names << a.last + QLatin1Char('|') + a.first;
        }
        if (reglement)
            result.disciplineTitle = title(entry.team);
    }

    QString title(const ACTeamData& team)
    {
        const int key = makeCombinedID(team.discipline, team.gender, team.ageClass);
        auto known = titles.constFind(key);
        if (known != titles.constEnd())
            return known.value();
        return titles.insert(key, titleOf(reglement, team)).value();
    }

    WertungListeDB* db;
    ReglementDB* reglement;
    int competition;
    QSet<int> sheetIds;
    QSet<int> wanted;
    QHash<int, ListAthlete> athletes;
    std::unordered_map<int, std::vector<JudgementRow>> judgements;
    QHash<int, QString> titles;
    std::deque<std::string> sharedBytes;
    std::unordered_map<std::string_view, QString> sharedTexts;
};

} // namespace

// ---------------------------------------------------------------------------
// ACStartResult

ACStartResult::ACStartResult(const ACCompetitorData& entry, MeldeListeDB* db, ReglementDB* reglement,
                             const QDate& date)
    : ACStartResult(fromEntry(entry))
{
    // The title names the stored class, whatever the ages at the date.
    Q_UNUSED(date)
    ACTeam team(db, reglement, entry);
    clubs = team.clubNames(0);
    federations = team.federations(0);
    nations = team.nations(0);
    JorvDBList<ExpandedAthlete> regulars;
    team.expandedAthletes(regulars, 0, false);
    for (const ExpandedAthlete& athlete : qAsConst(regulars))
        names.append(athlete.Nachname + QLatin1Char('|') + athlete.Vorname);
    if (reglement)
        disciplineTitle = titleOf(reglement, team.ownTeam);
}

void ACStartResult::dump() const
{
    qDebug().noquote() << "ACStartResult: StartNr:" << startNumber << "WbId:" << sheetId << "WbName:" << sheetName
                       << "aufgestellt:" << declared << "Pruefsumme:" << QString::asprintf("%08X", checkSum)
                       << "Bestleistung:" << best << "OOC:" << (outOfCompetition ? "true" : "false")
                       << "combinedId:" << combinedId << "state:" << state << "title:" << disciplineTitle
                       << "Vereine:" << clubs.join(QStringLiteral(", "))
                       << "Verbaende:" << federations.join(QStringLiteral(", "))
                       << "Nationen:" << nations.join(QStringLiteral(", ")) << "Namen:" << names.join(QStringLiteral(", "))
                       << "Takt:" << avgTactical << "Schwierigkeit:" << avgDifficulty << "Ausfuehrung:" << avgExecution
                       << "Zeit:" << time.toString(Qt::ISODate) << "Platz:" << place << "Ergebnis:" << result;
}

// ---------------------------------------------------------------------------
// ACStartResultlist: construction

ACStartResultlist::ACStartResultlist(MeldeListeDB* db, ReglementDB* reglement, int competitionId, int combinedId)
{
    build(db, reglement, competitionId, combinedId);
}

ACStartResultlist::ACStartResultlist(MeldeListeDB* db, ReglementDB* reglement, int competitionId, int discipline,
                                     int ageClass, int gender)
{
    build(db, reglement, competitionId, makeCombinedID(discipline, gender, ageClass));
}

ACStartResultlist& ACStartResultlist::operator=(ACStartResultlist&& other) noexcept
{
    entries.swap(other.entries);
    qualiPoints.swap(other.qualiPoints);
    factors.swap(other.factors);
    times.swap(other.times);
    juryNames.swap(other.juryNames);
    std::swap(keptDayReference, other.keptDayReference);
    return *this;
}

void ACStartResultlist::build(MeldeListeDB* meldeDb, ReglementDB* reglement, int competitionId, int combinedId,
                              int area)
{
    // Only a score database has a start list and judgements.
    WertungListeDB* db = qobject_cast<WertungListeDB*>(meldeDb);
    if (!db)
        return;
    QList<StarterIdPair> pairs;
    db->getStarterIds(pairs);
    if (pairs.isEmpty())
        return;
    QHash<int, QList<int>> startNumbers;
    for (const StarterIdPair& pair : qAsConst(pairs)) {
        if (area == 0 || pair.StartNr / 100 == area)
            startNumbers[pair.WbId].append(pair.StartNr);
    }
    if (startNumbers.isEmpty())
        return;

    QList<SheetReading> sheets;
    BulkReader bulk(db, reglement, competitionId);
    if (!bulk.read(combinedId, startNumbers, sheets)) {
        sheets.clear();
        readPerSheet(db, reglement, competitionId, combinedId, startNumbers, sheets);
    }

    // Scored once per sheet, copied to each of its starts.
    const LocalTimes localTimes;
    QSet<QString> namesSeen;
    for (SheetReading& sheet : sheets) {
        const QList<int> numbers = startNumbers.value(sheet.base.sheetId);
        if (std::all_of(numbers.begin(), numbers.end(), [](int n) { return n == 999; }))
            continue;
        const ACJudgementList& judgements = sheet.judgements;
        ACStartResult& scored = sheet.base;
        scored.outOfCompetition = sheet.outOfCompetition;
        scored.state = sheet.state;
        if (!judgements.isEmpty()) {
            if (sheet.state == JudgementFinal) {
                for (const ACJudgementData& j : judgements) {
                    for (const QString* name : {&j.Ansager, &j.Schreiber, &j.Obmann}) {
                        // A name seen before is in the list already or
                        // matched one there.
                        if (name->isEmpty() || namesSeen.contains(*name))
                            continue;
                        namesSeen.insert(*name);
                        if (!juryNames.contains(*name, Qt::CaseInsensitive))
                            juryNames.append(*name);
                    }
                }
                const ACJudgementResult average = judgements.average();
                scored.avgDifficulty = average.difficulty;
                scored.avgExecution = average.execution;
                scored.avgTactical = average.tactical;
                scored.result = scored.declared - average.totalDeduction;
                scored.time = localTimes.of(judgements.first().timeStamp);
            } else {
                scored.result = sheet.state == JudgementAttest ? -99998 : -99999;
            }
        }
        for (int startNumber : numbers) {
            if (startNumber == 999)
                continue;
            if (!judgements.isEmpty())
                qDebug("ReadFromDB: %d judgements for : %s state: %d", int(judgements.size()),
                       qPrintable(scored.sheetName), judgements.first().State);
            entries.append(scored);
            entries.last().startNumber = startNumber;
        }
    }
    sortByStartNr();
}

ACStartResultlist ACStartResultlist::ofArea(MeldeListeDB* db, ReglementDB* reglement, int competitionId, int area)
{
    ACStartResultlist list;
    list.build(db, reglement, competitionId, -1, area);
    return list;
}

ACStartResultlist ACStartResultlist::finishedOnly(const ACStartResultlist& other)
{
    return other.subList(isRankable);
}

// ---------------------------------------------------------------------------
// Sub-lists and queries

QDateTime ACStartResultlist::dayReference() const
{
    if (keptDayReference.isValid())
        return keptDayReference;
    const QDateTime first = times.value(101).start;
    if (first.isValid())
        return first;
    QDateTime earliest;
    for (const ACPlannedStart& planned : times) {
        if (planned.start.isValid() && (!earliest.isValid() || planned.start < earliest))
            earliest = planned.start;
    }
    return earliest;
}

ACStartResultlist ACStartResultlist::subList(const std::function<bool(const ACStartResult&)>& keep) const
{
    ACStartResultlist list;
    list.qualiPoints = qualiPoints;
    list.factors = factors;
    list.times = times;
    list.juryNames = juryNames;
    list.keptDayReference = dayReference();
    for (const ACStartResult& entry : entries) {
        if (keep(entry))
            list.entries.append(entry);
    }
    return list;
}

ACStartResultlist ACStartResultlist::getDisziplin(int combinedId) const
{
    if (combinedId == -1)
        return *this;
    return subList([combinedId](const ACStartResult& entry) { return entry.combinedId == combinedId; });
}

ACStartResultlist ACStartResultlist::getVerband(const QString& federation) const
{
    if (federation.isEmpty())
        return *this;
    return subList([&federation](const ACStartResult& entry) { return entry.federations.contains(federation); });
}

ACStartResultlist ACStartResultlist::getVerein(const QString& club) const
{
    if (club.isEmpty())
        return *this;
    return subList([&club](const ACStartResult& entry) { return entry.clubs.contains(club); });
}

ACStartResultlist ACStartResultlist::getFlaeche(int area) const
{
    if (area == 0)
        return *this;
    ACStartResultlist list = subList([area](const ACStartResult& entry) { return entry.startNumber / 100 == area; });
    for (auto it = list.times.begin(); it != list.times.end();) {
        if (it.key() / 100 == area)
            ++it;
        else
            it = list.times.erase(it);
    }
    return list;
}

void ACStartResultlist::getDisziplinen(QList<JorvDBString>& out) const
{
    out.clear();
    QSet<int> seen;
    for (const ACStartResult& entry : entries) {
        if (seen.contains(entry.combinedId))
            continue;
        seen.insert(entry.combinedId);
        out.append(JorvDBString(entry.disciplineTitle, entry.combinedId));
    }
}

bool ACStartResultlist::isMixed() const
{
    QHash<int, int> blocks;
    for (int i = 0; i < entries.size(); ++i) {
        if (i == 0 || entries.at(i).combinedId != entries.at(i - 1).combinedId)
            ++blocks[entries.at(i).combinedId];
    }
    int withThree = 0;
    int withMore = 0;
    for (int count : qAsConst(blocks)) {
        if (count > 3)
            return true;
        if (count == 3)
            ++withThree;
        if (count > 1)
            ++withMore;
    }
    return withThree > 1 || withMore > blocks.size() / 2;
}

void ACStartResultlist::getVereine(QStringList& out) const
{
    QSet<QString> names;
    for (const ACStartResult& entry : entries) {
        for (const QString& club : entry.clubs)
            names.insert(club);
    }
    out = QStringList(names.begin(), names.end());
    std::sort(out.begin(), out.end());
}

void ACStartResultlist::getVerbaende(QStringList& out) const
{
    QSet<QString> names;
    for (const ACStartResult& entry : entries) {
        for (const QString& federation : entry.federations) {
            if (!federation.isEmpty())
                names.insert(federation);
        }
    }
    out = QStringList(names.begin(), names.end());
    std::sort(out.begin(), out.end());
}

QString ACStartResultlist::getAthleteNames(const ACStartResult& entry, bool upperCaseSurnames, bool switchNameOrder)
{
    return athleteNames(entry, upperCaseSurnames, JorvProps::getNameFormat() != switchNameOrder);
}

QString ACStartResultlist::athleteNames(const ACStartResult& entry, bool upperCaseSurnames, bool surnameFirst)
{
    QString text;
    for (int i = 0; i < entry.names.size(); ++i) {
        QStringList parts = entry.names.at(i).split(QLatin1Char('|'));
        QString surname = parts.takeFirst();
        if (upperCaseSurnames)
            surname = surname.toUpper();
        const QString firstNames = parts.join(QLatin1Char(' '));
        if (i > 0)
            text += QStringLiteral(" / ");
        text += surnameFirst ? surname + QStringLiteral(", ") + firstNames : firstNames + QLatin1Char(' ') + surname;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Sorting and ranking

void ACStartResultlist::sortByStartNr()
{
    std::vector<int> keys;
    keys.reserve(size_t(entries.size()));
    for (const ACStartResult& entry : qAsConst(entries))
        keys.push_back(entry.startNumber);
    reorder(entries, exchangeSortOrder(keys, std::less<int>()));
}

void ACStartResultlist::sortByResult()
{
    QList<JorvDBString> disciplines;
    getDisziplinen(disciplines);
    QHash<int, QList<ACStartResult>> parts;
    for (const ACStartResult& entry : qAsConst(entries))
        parts[entry.combinedId].append(entry);
    QList<ACStartResult> ranked;
    ranked.reserve(entries.size());
    for (const JorvDBString& discipline : qAsConst(disciplines)) {
        QList<ACStartResult>& part = parts[discipline.id];
        rankDiscipline(part);
        ranked += part;
    }
    entries = ranked;
}

void ACStartResultlist::sortFinishedFirst()
{
    ACStartResultlist finished;
    ACStartResultlist others;
    for (const ACStartResult& entry : qAsConst(entries)) {
        if (entry.state == JudgementFinal)
            finished.entries.append(entry);
        else
            others.entries.append(entry);
    }
    finished.sortByResult();
    others.sortByStartNr();
    entries = finished.entries + others.entries;
}

void ACStartResultlist::sortWithFactors()
{
    std::vector<double> keys;
    keys.reserve(size_t(entries.size()));
    for (const ACStartResult& entry : qAsConst(entries)) {
        auto found = factors.constFind(entry.combinedId);
        keys.push_back(found != factors.constEnd() ? entry.result * found.value() : double(entry.result));
    }
    reorder(entries, exchangeSortOrder(keys, std::greater<double>()));
    // Those without a place go to the end in their order.
    std::stable_partition(entries.begin(), entries.end(), isRankable);
    int place = 0;
    for (ACStartResult& entry : entries)
        entry.place = isRankable(entry) ? ++place : 0;
}
