#include "sheets/acstartresultlist.h"

#include "core/helpers.h"
#include "core/jorvprops.h"
#include "core/localtime.h"
#include "core/reglementdb.h"
#include "model/accompetitordata.h"
#include "model/acjudgementlist.h"
#include "model/acteam.h"
#include "model/athlete.h"
#include "model/judgementinforce.h"
#include "model/wertunglistedb.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>
#include <deque>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>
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

// Puts the entries into the given order of their positions (the entry at
// order[j] becomes the j-th), one cycle of the permutation after the other,
// swapping the list's nodes instead of copying entries; an empty order
// leaves them.
void reorder(QList<ACStartResult>& entries, std::vector<int> order)
{
    for (int start = 0; start < int(order.size()); ++start) {
        int j = start;
        while (order[size_t(j)] != start) {
            const int from = order[size_t(j)];
            entries.swapItemsAt(j, from);
            order[size_t(j)] = j;
            j = from;
        }
        order[size_t(j)] = j;
    }
}

// The ranking order of a discipline as one key per entry, compared in
// order: the judged starts that were not aborted or absent first (in
// competition first, higher result first, and on equal results the smaller
// execution deduction of a final start or the higher declared points of
// another), then the unjudged ones by start number, then the aborted,
// medical-certificate and absent ones in that order (in competition first,
// higher result, higher declared points). rankSwap decides the same, except
// where a final start and a judged, unfinished one share a result: whether
// one goes first then depends on which of them stands in front, and the
// exchange sort has to decide it.
struct RankKey
{
    std::array<qint64, 5> parts{};

    bool operator<(const RankKey& other) const { return parts < other.parts; }
};

enum RankGroup { JudgedGroup, UnjudgedGroup, OutGroup };

RankKey rankKey(const ACStartResult& e)
{
    const qint64 ooc = e.outOfCompetition ? 1 : 0;
    RankKey key;
    if (isAbortedOrAbsent(e.state))
        key.parts = {OutGroup, e.state, ooc, -qint64(e.result), -qint64(e.declared)};
    else if (e.state == 7)
        key.parts = {UnjudgedGroup, e.startNumber, 0, 0, 0};
    else
        key.parts = {JudgedGroup, ooc, -qint64(e.result),
                     e.state == JudgementFinal ? qint64(e.avgExecution) : -qint64(e.declared), 0};
    return key;
}

// Whether the keys order the entries as rankSwap does: no final start shares
// the competition status and result with a judged start of another state.
bool keysDecideRanking(const QList<ACStartResult>& entries, const std::vector<int>& members)
{
    std::vector<std::tuple<bool, int, bool>> judged;
    for (int position : members) {
        const ACStartResult& e = entries.at(position);
        if (e.state != 7 && !isAbortedOrAbsent(e.state))
            judged.emplace_back(e.outOfCompetition, e.result, e.state == JudgementFinal);
    }
    std::sort(judged.begin(), judged.end());
    for (size_t i = 1; i < judged.size(); ++i) {
        const auto& a = judged[i - 1];
        const auto& b = judged[i];
        if (std::get<0>(a) == std::get<0>(b) && std::get<1>(a) == std::get<1>(b) && std::get<2>(a) != std::get<2>(b))
            return false;
    }
    return true;
}

// The ranked order of one discipline's entries (their positions in the
// list, in list order): the order the exchange sort with rankSwap leaves.
std::vector<int> rankedOrder(const QList<ACStartResult>& entries, const std::vector<int>& members)
{
    if (!keysDecideRanking(entries, members)) {
        std::vector<int> order = members;
        for (size_t k = 0; k + 1 < order.size(); ++k) {
            for (size_t i = k + 1; i < order.size(); ++i) {
                if (rankSwap(entries.at(order[k]), entries.at(order[i])))
                    std::swap(order[k], order[i]);
            }
        }
        return order;
    }
    std::vector<RankKey> keys;
    keys.reserve(members.size());
    for (int position : members)
        keys.push_back(rankKey(entries.at(position)));
    const std::vector<int> order = exchangeSortOrder(keys, std::less<RankKey>());
    if (order.empty())
        return members;
    std::vector<int> ranked;
    ranked.reserve(members.size());
    for (int index : order)
        ranked.push_back(members[size_t(index)]);
    return ranked;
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

// A judgement as far as the list needs it.
struct ListJudgement
{
    int sheet = 0;
    int jury = 0;
    int state = 0;
    qint64 stamp = 0;         // seconds since 1970
    int difficulty = 0;
    int execution = 0;
    quint16 tactical = 0;     // the tactical points of its marks, summed as they are
    QString announcer, scribe, chief;
};

// One listed sheet as read for the list: the entry's values, whether a
// jury has a judgement in force, the sheet's state, the judgements in force
// that count for it (JudgementPick::counts(), in jury order), and whether
// it runs out of competition.
struct SheetReading
{
    ACStartResult base;
    bool judged = false;
    std::array<ListJudgement, 3> latest;
    int judgementCount = 0;
    int state = 7;
    bool outOfCompetition = false;
};

// The sheets of the start list through the database's operations, sheet by
// sheet and athlete by athlete; false when the entries or a sheet's
// judgements could not be read (no sheet is taken for unjudged then).
bool readPerSheet(WertungListeDB* db, ReglementDB* reglement, int competition, int combinedId,
                  const QHash<int, QList<int>>& startNumbers, std::vector<SheetReading>& out)
{
    JorvDBList<ACCompetitorData> competitors;
    if (!db->getACCompetitors(competitors, combinedId, 0))
        return false;
    for (const ACCompetitorData& entry : qAsConst(competitors)) {
        if (!startNumbers.contains(entry.ID))
            continue;
        out.emplace_back();
        SheetReading& sheet = out.back();
        sheet.base = ACStartResult(entry, db, reglement, QDate());
        sheet.outOfCompetition = db->isOOC(competition, entry.ID);
        JudgementsInForce inForce;
        if (competition >= 1 && !inForce.read(db, entry.ID, competition))
            return false;
        sheet.judged = !inForce.isEmpty();
        sheet.state = inForce.sheetState();
        for (const ACJudgementData& j : inForce.counted()) {
            if (sheet.judgementCount == int(sheet.latest.size()))
                break;
            ListJudgement& taken = sheet.latest[size_t(sheet.judgementCount++)];
            taken.sheet = j.WbID;
            taken.jury = j.Gericht;
            taken.state = j.State;
            taken.stamp = j.timeStampSeconds();
            taken.difficulty = j.AbzugSchw;
            taken.execution = j.AbzugAusf;
            taken.tactical = quint16(j.tacticalSum());
            taken.announcer = j.Ansager;
            taken.scribe = j.Schreiber;
            taken.chief = j.Obmann;
        }
    }
    return true;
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
    // byIds: the rows of the sheets and athletes listed are picked out by
    // their IDs, as for the few sheets of one competition area, instead of
    // being read with their whole tables.
    BulkReader(WertungListeDB* db, ReglementDB* reglement, int competition, bool byIds)
        : db(db), reglement(reglement), competition(competition), byIds(byIds)
    {
    }

    bool read(int combinedId, const QHash<int, QList<int>>& startNumbers, std::vector<SheetReading>& out)
    {
        std::vector<ListedEntry> entries;
        if (!readEntries(combinedId, startNumbers, entries) || !readAthletes() || !readJudgements())
            return false;
        QList<int> ooc;
        db->getOOC(competition, ooc);
        const QSet<int> outside(ooc.begin(), ooc.end());
        out.reserve(entries.size());
        for (ListedEntry& entry : entries) {
            out.emplace_back();
            SheetReading& sheet = out.back();
            sheet.base = std::move(entry.result);
            takeAthletes(sheet.base, entry.team);
            sheet.outOfCompetition = outside.contains(sheet.base.sheetId);
            selectLatest(sheet.base.sheetId, sheet);
        }
        return true;
    }

private:
    static QString idList(const QList<int>& ids)
    {
        QString text;
        for (int id : ids) {
            if (!text.isEmpty())
                text += QLatin1Char(',');
            text += QString::number(id);
        }
        return text;
    }

    // An entry as the list takes it from its row: its values, and its team
    // as the entries database reads it (athletes, discipline, gender, age
    // class).
    struct ListedEntry
    {
        ACStartResult result;
        ACTeamData team;
    };

    // A stored exercise code as a score sheet takes it: its text, empty when
    // it is no valid code, and its discipline.
    struct StoredCode
    {
        QByteArray text;
        int discipline = 0;
    };

    // The entries of the combined ID with their stored team's best result,
    // as the entries database selects and reads them.
    bool readEntries(int combinedId, const QHash<int, QList<int>>& startNumbers, std::vector<ListedEntry>& entries)
    {
        QString text = QStringLiteral("SELECT starter.ID, starter.WbName, starter.s0, starter.s1, starter.s2, "
                                      "starter.s3, starter.s4, starter.s5, starter.m_w, starter.Diszi, starter.AK, "
                                      "starter.Bestleistung, starter.aufgestellt, starter.teamID, Teams.Best, "
                                      "Teams.Diszi");
        for (int i = 0; i < FigureCodeList::Places; ++i)
            text += QStringLiteral(", starter.u%1").arg(i);
        // The athletes of the stored team tell whether it is the entry's.
        text += QStringLiteral(", Teams.s0, Teams.s1, Teams.s2, Teams.s3, Teams.s4, Teams.s5, Teams.r1, Teams.r2");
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
        if (byIds)
            where << QStringLiteral("starter.ID IN (%1)").arg(idList(startNumbers.keys()));
        if (!where.isEmpty())
            text += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        text += QLatin1Char(';');
        return db->queryRows(text.toUtf8().constData(), [&](const JorvDBRow& row) {
            const int id = row.integer(0);
            if (!startNumbers.contains(id))
                return;
            entries.emplace_back();
            ACStartResult& result = entries.back().result;
            ACTeamData& team = entries.back().team;
            result.sheetId = id;
            sheetIds.insert(id);
            result.sheetName = sqlSafe(row.text(1));
            for (int i = 2; i <= 7; ++i)
                team.addRegular(row.integer(i));
            team.gender = sexFromText(row.text(8));
            team.discipline = disziFromText(row.text(9));
            team.ageClass = akFromText(row.text(10));
            team.Best = quint16(row.integer(11));
            result.declared = row.integer(12);
            // The codes as the score sheet's code list takes them one by one:
            // an empty place stays empty, and a code of another discipline
            // than the list's first is left out. The list's discipline is the
            // entry's.
            int codesDiscipline = 0;
            for (int i = 0; i < FigureCodeList::Places; ++i) {
                const StoredCode* code = storedCode(row, 16 + i);
                if (!code || (codesDiscipline != 0 && code->discipline != codesDiscipline))
                    continue;
                result.checkSum = addToCheckSum(result.checkSum, code->text);
                if (codesDiscipline == 0)
                    codesDiscipline = code->discipline;
            }
            if (codesDiscipline != 0)
                team.discipline = codesDiscipline;
            team.ID = row.integer(13);
            if (team.ID > 0) {
                // The team row, missing (no discipline) or another team's,
                // is not the entry's.
                ACTeamData stored;
                stored.ID = team.ID;
                stored.discipline = row.integer(15);
                for (int i = 16 + FigureCodeList::Places; i < 16 + FigureCodeList::Places + 8; ++i)
                    stored.addSubstitute(row.integer(i));
                if (ACTeamData::isTeamOf(stored, team)) {
                    team.Best = quint16(row.integer(14));
                    team.discipline = stored.discipline;
                } else {
                    team.ID = 0;
                }
            }
            result.best = team.Best;
            result.combinedId =
                makeCombinedID(codesDiscipline != 0 ? codesDiscipline : team.discipline, team.gender, team.ageClass);
            for (int athlete : qAsConst(team.regulars))
                wanted.insert(athlete);
        });
    }

    // The code of a column, made once per text the reader meets; null for
    // an empty one.
    const StoredCode* storedCode(const JorvDBRow& row, int column)
    {
        int size = 0;
        const char* bytes = row.textBytes(column, size);
        if (!bytes || size == 0)
            return nullptr;
        const std::string_view key(bytes, size_t(size));
        auto known = storedCodes.find(key);
        if (known == storedCodes.end()) {
            const FigureCode code(row.text(column));
            StoredCode stored;
            stored.text = code.text().toLatin1();
            stored.discipline = code.discipline();
            // The key views bytes kept here, as long as the reader lives.
            sharedBytes.emplace_back(key);
            known = storedCodes.emplace(sharedBytes.back(), stored).first;
        }
        return &known->second;
    }

    // The text of a column whose few short values recur on every sheet
    // (jury names): each short one is made once and shared.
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
        QString text = QStringLiteral("SELECT ID, Verein, Vorname, Nachname, Nation FROM sportler");
        if (byIds)
            text += QStringLiteral(" WHERE ID IN (%1)").arg(idList(wanted.values()));
        text += QLatin1Char(';');
        return db->queryRows(text.toUtf8().constData(), [&](const JorvDBRow& row) {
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

    // Every judgement of the competition's listed sheets, in one array in
    // the order of the query: by sheet, and by ID within a sheet.
    bool readJudgements()
    {
        if (competition < 1)
            return true;
        QString text = QStringLiteral("SELECT ID, WbID, timeStamp, State, Gericht, Ansager, Schreiber, Obmann, "
                                      "AbzugSchw, AbzugAusf");
        for (int t = 1; t <= ACJudgementData::MaxTactical; ++t)
            text += QStringLiteral(", T%1_LFD, T%1_PKT").arg(t);
        // In the order the per-sheet query reads them.
        text += QStringLiteral(" FROM wertung WHERE WettID = %1").arg(competition);
        if (byIds)
            text += QStringLiteral(" AND WbID IN (%1)").arg(idList(sheetIds.values()));
        text += QStringLiteral(" ORDER BY WbID, ID;");
        const bool ok = db->queryRows(text.toUtf8().constData(), [&](const JorvDBRow& row) {
            const int sheet = row.integer(1);
            if (!sheetIds.contains(sheet))
                return;
            judgements.emplace_back();
            ListJudgement& j = judgements.back();
            j.sheet = sheet;
            j.stamp = row.integer64(2);
            j.state = row.integer(3);
            j.jury = row.integer(4);
            j.announcer = sharedText(row, 5);
            j.scribe = sharedText(row, 6);
            j.chief = sharedText(row, 7);
            j.difficulty = row.integer(8);
            j.execution = row.integer(9);
            // The marks of one exercise number hold its last points.
            std::array<quint16, 31> points{};
            for (int t = 0; t < ACJudgementData::MaxTactical; ++t) {
                const int number = row.integer(10 + 2 * t);
                if (number >= 1 && number <= 30)
                    points[size_t(number)] = quint16(row.integer(11 + 2 * t));
            }
            for (quint16 p : points)
                j.tactical = quint16(j.tactical + p);
        });
        // Sheet IDs stored as texts sort apart from the numbers.
        const auto bySheet = [](const ListJudgement& a, const ListJudgement& b) { return a.sheet < b.sheet; };
        if (!std::is_sorted(judgements.begin(), judgements.end(), bySheet))
            std::stable_sort(judgements.begin(), judgements.end(), bySheet);
        return ok;
    }

    // The judgement in force of each jury of the sheet (JudgementsInForce)
    // among the judgements read, those that count, and the sheet's state.
    void selectLatest(int sheetId, SheetReading& sheet) const
    {
        ListJudgement key;
        key.sheet = sheetId;
        const auto bySheet = [](const ListJudgement& a, const ListJudgement& b) { return a.sheet < b.sheet; };
        const auto range = std::equal_range(judgements.begin(), judgements.end(), key, bySheet);
        JudgementPick pick;
        std::array<const ListJudgement*, JudgementPick::juries> inForce{};
        for (auto j = range.first; j != range.second; ++j) {
            if (pick.offer(j->jury, j->stamp, j->state))
                inForce[size_t(j->jury - 1)] = &*j;
        }
        for (int jury = 1; jury <= JudgementPick::juries; ++jury) {
            sheet.judged = sheet.judged || pick.holds(jury);
            if (pick.counts(jury))
                sheet.latest[size_t(sheet.judgementCount++)] = *inForce[size_t(jury - 1)];
        }
        sheet.state = pick.sheetState();
    }

    // Clubs, federations, nations and names of the regular athletes as the
    // team view lists them; the title once per discipline, gender and age
    // class.
    void takeAthletes(ACStartResult& result, const ACTeamData& team)
    {
        QList<int> clubIds;
        for (int id : team.regulars) {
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
            result.disciplineTitle = title(team);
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
    bool byIds;
    QSet<int> sheetIds;
    QSet<int> wanted;
    QHash<int, ListAthlete> athletes;
    std::vector<ListJudgement> judgements;
    QHash<int, QString> titles;
    std::deque<std::string> sharedBytes;
    std::unordered_map<std::string_view, QString> sharedTexts;
    std::unordered_map<std::string_view, StoredCode> storedCodes;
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
    readError.swap(other.readError);
    std::swap(readHeld, other.readHeld);
    return *this;
}

void ACStartResultlist::build(MeldeListeDB* meldeDb, ReglementDB* reglement, int competitionId, int combinedId,
                              int area)
{
    // Only a score database has a start list and judgements.
    WertungListeDB* db = qobject_cast<WertungListeDB*>(meldeDb);
    if (!db)
        return;
    // The judgement times in the zone of the system as it is now.
    followSystemTimeZone();
    // The start list and its sheets as one state of the file.
    QHash<int, QList<int>> startNumbers;
    const auto readStartList = [&] {
        startNumbers.clear();
        QList<StarterIdPair> pairs;
        if (!db->getStarterIds(pairs))
            return false;
        for (const StarterIdPair& pair : qAsConst(pairs)) {
            if (area == 0 || pair.StartNr / 100 == area)
                startNumbers[pair.WbId].append(pair.StartNr);
        }
        return true;
    };
    std::vector<SheetReading> sheets;
    FileRead read = db->read([&] {
        BulkReader bulk(db, reglement, competitionId, area != 0);
        return readStartList() && (startNumbers.isEmpty() || bulk.read(combinedId, startNumbers, sheets));
    });
    if (read.state == FileRead::Failed) {
        // Read sheet by sheet where the file lacks a later column, not
        // while another program holds it.
        sheets.clear();
        read = db->read([&] {
            return readStartList()
                   && (startNumbers.isEmpty()
                       || readPerSheet(db, reglement, competitionId, combinedId, startNumbers, sheets));
        });
    }
    if (!read.read()) {
        // Nothing of a list the file did not give whole.
        readError = read.reason;
        readHeld = read.held();
        return;
    }

    // Scored once per sheet, copied to each of its starts.
    const bool logged = QLoggingCategory::defaultCategory()->isDebugEnabled();
    QSet<QString> namesSeen;
    for (SheetReading& sheet : sheets) {
        const QList<int> numbers = startNumbers.value(sheet.base.sheetId);
        if (std::all_of(numbers.begin(), numbers.end(), [](int n) { return n == 999; }))
            continue;
        const auto latestEnd = sheet.latest.cbegin() + sheet.judgementCount;
        ACStartResult& scored = sheet.base;
        scored.outOfCompetition = sheet.outOfCompetition;
        scored.state = sheet.state;
        if (sheet.judged) {
            if (sheet.state == JudgementFinal) {
                double difficulty = 0, execution = 0, tactical = 0;
                for (auto j = sheet.latest.cbegin(); j != latestEnd; ++j) {
                    for (const QString* name : {&j->announcer, &j->scribe, &j->chief}) {
                        // A name seen before is in the list already or
                        // matched one there.
                        if (name->isEmpty() || namesSeen.contains(*name))
                            continue;
                        namesSeen.insert(*name);
                        if (!juryNames.contains(*name, Qt::CaseInsensitive))
                            juryNames.append(*name);
                    }
                    difficulty += j->difficulty;
                    execution += j->execution;
                    tactical += j->tactical;
                }
                const ACJudgementResult average =
                    ACJudgementList::average(sheet.judgementCount, difficulty, execution, tactical);
                scored.avgDifficulty = average.difficulty;
                scored.avgExecution = average.execution;
                scored.avgTactical = average.tactical;
                scored.result = scored.declared - average.totalDeduction;
                scored.time = QDateTime::fromSecsSinceEpoch(sheet.latest.front().stamp, Qt::LocalTime);
            } else {
                scored.result = sheet.state == JudgementAttest ? -99998 : -99999;
            }
        }
        for (int startNumber : numbers) {
            if (startNumber == 999)
                continue;
            if (logged && sheet.judged)
                qDebug("ReadFromDB: %d judgements for : %s state: %d", sheet.judgementCount,
                       qPrintable(scored.sheetName), sheet.state);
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
    list.readError = readError;
    list.readHeld = readHeld;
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
    // The disciplines in order of first appearance, each with the positions
    // of its entries.
    QHash<int, int> disciplineOf;
    std::vector<std::vector<int>> members;
    for (int i = 0; i < entries.size(); ++i) {
        auto found = disciplineOf.constFind(entries.at(i).combinedId);
        if (found == disciplineOf.constEnd()) {
            found = disciplineOf.insert(entries.at(i).combinedId, int(members.size()));
            members.emplace_back();
        }
        members[size_t(found.value())].push_back(i);
    }
    std::vector<int> order;
    order.reserve(size_t(entries.size()));
    std::vector<int> starts;
    for (const std::vector<int>& discipline : members) {
        starts.push_back(int(order.size()));
        const std::vector<int> ranked = rankedOrder(entries, discipline);
        order.insert(order.end(), ranked.begin(), ranked.end());
    }
    reorder(entries, order);

    // Places: from the first entry of each discipline up to the first that
    // is not final in competition; tied results and executions share one.
    starts.push_back(int(order.size()));
    for (size_t d = 0; d + 1 < starts.size(); ++d) {
        for (int j = starts[d]; j < starts[d + 1]; ++j) {
            ACStartResult& entry = entries[j];
            if (!isRankable(entry))
                break;
            const ACStartResult* previous = j > starts[d] ? &entries.at(j - 1) : nullptr;
            if (previous && previous->result == entry.result && previous->avgExecution == entry.avgExecution)
                entry.place = previous->place;
            else
                entry.place = j - starts[d] + 1;
        }
    }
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
