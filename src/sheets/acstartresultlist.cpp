#include "sheets/acstartresultlist.h"

#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "model/accompetitordata.h"
#include "model/acjudgementlist.h"
#include "model/acteam.h"
#include "model/athlete.h"
#include "model/club.h"
#include "model/competition.h"
#include "model/wertunglistedb.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <utility>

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
    }
    if (k.outOfCompetition != i.outOfCompetition)
        return k.outOfCompetition;
    if (i.result != k.result)
        return i.result > k.result;
    if (k.state == JudgementFinal)
        return i.avgExecution < k.avgExecution;
    return i.declared > k.declared;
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

// The lists of the team view that an entry of the list keeps.
void takeTeamView(ACStartResult& result, ACTeam& team)
{
    result.clubs = team.clubNames(0);
    result.federations = team.federations(0);
    result.nations = team.nations(0);
    JorvDBList<ExpandedAthlete> regulars;
    team.expandedAthletes(regulars, 0, false);
    result.names.clear();
    for (const ExpandedAthlete& athlete : qAsConst(regulars))
        result.names.append(athlete.Nachname + QLatin1Char('|') + athlete.Vorname);
}

QString titleOf(ACTeam& team, const QDate& date)
{
    QString name;
    team.disciplineName(name);
    return name + QLatin1Char(' ') + team.ageClassText(date, 0);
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

// What one build reads in bulk: the out-of-competition sheets, the
// competition's judgements and the athletes with their clubs. Each answer is
// the one the per-sheet and per-athlete operations of the database give.
class BuildReader
{
public:
    BuildReader(WertungListeDB* db, int competition) : db(db), competition(competition) {}

    void readOutOfCompetition()
    {
        QList<int> sheets;
        db->getOOC(competition, sheets);
        ooc = QSet<int>(sheets.begin(), sheets.end());
    }

    bool isOOC(int sheet) const { return ooc.contains(sheet); }

    // The judgements of the sheets (all of the competition when sheets is
    // empty) in the order the per-sheet query reads them.
    void readJudgements(const QList<int>& sheets)
    {
        if (competition < 1)
            return;
        QString text = QStringLiteral("SELECT ID, WbID, timeStamp, State, Gericht, Ansager, Schreiber, Obmann, "
                                      "AbzugSchw, AbzugAusf");
        for (int t = 1; t <= ACJudgementData::MaxTactical; ++t)
            text += QStringLiteral(", T%1_LFD, T%1_PKT").arg(t);
        text += QStringLiteral(" FROM wertung WHERE WettID = %1").arg(competition);
        if (!sheets.isEmpty()) {
            QStringList ids;
            for (int id : sheets)
                ids << QString::number(id);
            text += QStringLiteral(" AND WbID IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        text += QStringLiteral(" ORDER BY WbID, ID;");
        QueryResult result;
        // An old file without every column is read sheet by sheet.
        bulkJudgements = db->query(text, result);
        if (!bulkJudgements)
            return;
        for (const QStringList& row : qAsConst(result.rows)) {
            ACJudgementData j;
            j.ID = intFromText(row.value(0));
            j.WbID = intFromText(row.value(1));
            j.WettID = competition;
            j.timeStamp = QDateTime::fromSecsSinceEpoch(qint64(intFromText(row.value(2))));
            j.State = intFromText(row.value(3));
            j.Gericht = intFromText(row.value(4));
            j.Ansager = row.value(5);
            j.Schreiber = row.value(6);
            j.Obmann = row.value(7);
            j.AbzugSchw = intFromText(row.value(8));
            j.AbzugAusf = intFromText(row.value(9));
            for (int t = 0; t < ACJudgementData::MaxTactical; ++t) {
                const int number = intFromText(row.value(10 + 2 * t));
                if (number >= 1 && number <= 30)
                    j.marks[number].tacticalPoints = quint16(intFromText(row.value(11 + 2 * t)));
            }
            judgements[j.WbID].append(j);
        }
    }

    void latestJudgements(int sheet, ACJudgementList& list, int* state)
    {
        if (!bulkJudgements) {
            db->getLatestJudgements(list, sheet, competition, state);
            return;
        }
        ACJudgementList::selectLatest(judgements.value(sheet), list, state);
    }

    // Reads every person and club at once when many athletes are asked for.
    void readAthletes(int wanted)
    {
        if (wanted <= 64)
            return;
        JorvDBList<Athlete> persons;
        JorvDBList<Club> clubs;
        if (!db->getPersons(persons, nullptr, 0) || !db->getVereineWithoutLogo(clubs, nullptr, 0))
            return;
        QHash<int, const Club*> clubById;
        for (const Club& club : qAsConst(clubs))
            clubById.insert(club.ID, &club);
        for (const Athlete& person : qAsConst(persons)) {
            const Club* club = person.Verein > 0 ? clubById.value(person.Verein) : nullptr;
            if (!club)
                continue;
            ExpandedAthlete athlete;
            static_cast<Athlete&>(athlete) = person;
            athlete.clubName = club->Name;
            athlete.clubVerband = club->Verband;
            athletes.insert(person.ID, athlete);
        }
        allAthletesRead = true;
    }

    // The athlete with the name and federation of the club; null when the
    // athlete or the club is missing.
    const ExpandedAthlete* athlete(int id)
    {
        auto found = athletes.constFind(id);
        if (found != athletes.constEnd())
            return &found.value();
        if (allAthletesRead || missing.contains(id))
            return nullptr;
        ExpandedAthlete athlete;
        if (!db->getExpandedAthlete(athlete, id)) {
            missing.insert(id);
            return nullptr;
        }
        return &athletes.insert(id, athlete).value();
    }

    // The team view of an entry with its athletes taken from the cache.
    void resolve(ACTeam& team)
    {
        team.resolvedTeamId = team.ownTeam.ID;
        team.resolved.clear();
        const QList<int> ids = team.ownTeam.regulars + team.ownTeam.substitutes;
        for (int id : ids) {
            if (id <= 0)
                continue;
            if (const ExpandedAthlete* found = athlete(id))
                team.resolved.append(*found);
        }
    }

    // The title depends on the discipline, gender, age class and the
    // regulars' ages only; the rules are asked once per combination.
    QString title(ACTeam& team, const QDate& date)
    {
        const QDate day = date.isValid() ? date : QDate::currentDate();
        QString key = QStringLiteral("%1/%2/%3").arg(team.ownTeam.discipline).arg(team.ownTeam.gender)
                          .arg(team.ownTeam.ageClass);
        JorvDBList<ExpandedAthlete> regulars;
        team.expandedAthletes(regulars, 0, false);
        for (const ExpandedAthlete& a : qAsConst(regulars))
            key += QLatin1Char('/') + QString::number(day.year() - (a.birthDate.isValid() ? a.birthDate.year() : 0));
        auto found = titles.constFind(key);
        if (found != titles.constEnd())
            return found.value();
        return titles.insert(key, titleOf(team, date)).value();
    }

private:
    WertungListeDB* db;
    int competition;
    QSet<int> ooc;
    bool bulkJudgements = false;
    QHash<int, QList<ACJudgementData>> judgements;
    QHash<int, ExpandedAthlete> athletes;
    QSet<int> missing;
    bool allAthletesRead = false;
    QHash<QString, QString> titles;
};

} // namespace

// ---------------------------------------------------------------------------
// ACStartResult

ACStartResult::ACStartResult(const ACCompetitorData& entry, MeldeListeDB* db, ReglementDB* reglement,
                             const QDate& date)
    : ACStartResult(fromEntry(entry))
{
    ACTeam team(db, reglement, entry);
    takeTeamView(*this, team);
    if (reglement)
        disciplineTitle = titleOf(team, date);
}

void ACStartResult::dump() const
{
    qDebug().noquote() << "ACStartResult: StartNr:" << startNumber << "WbId:" << sheetId << "WbName:" << sheetName
                       << "aufgestellt:" << declared
                       << "Pruefsumme:" << QString::asprintf("%08X", checkSum) << "Bestleistung:" << best
                       << "OOC:" << (outOfCompetition ? "true" : "false") << "combinedId:" << combinedId
                       << "state:" << state << "title:" << disciplineTitle;
    qDebug().noquote() << "  Vereine:" << clubs.join(QStringLiteral(", "))
                       << "Verbaende:" << federations.join(QStringLiteral(", "))
                       << "Nationen:" << nations.join(QStringLiteral(", ")) << "Namen:" << names.join(QStringLiteral(", "));
    qDebug().noquote() << "  Takt:" << avgTactical << "Schwierigkeit:" << avgDifficulty << "Ausfuehrung:" << avgExecution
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

void ACStartResultlist::build(MeldeListeDB* meldeDb, ReglementDB* reglement, int competitionId, int combinedId)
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
    for (const StarterIdPair& pair : qAsConst(pairs))
        startNumbers[pair.WbId].append(pair.StartNr);

    Competition competition;
    db->getWettkampf(competition, competitionId);
    const QDate date = competition.date;

    // The entries of the combined ID, as the entries database selects them.
    ACCompetitorData filter;
    int discipline = 0, gender = 0, ageClass = 0;
    splitCombinedID(discipline, gender, ageClass, combinedId);
    filter.team.discipline = discipline;
    filter.team.gender = gender;
    filter.team.ageClass = ageClass;
    JorvDBList<ACCompetitorData> competitors;
    ACCompetitorData::getACCompetitors(db, competitors, &filter, 0);
    for (int i = competitors.size() - 1; i >= 0; --i) {
        if (!startNumbers.contains(competitors.at(i).ID))
            competitors.removeAt(i);
    }

    BuildReader reader(db, competitionId);
    reader.readOutOfCompetition();
    QList<int> sheets;
    int athletes = 0;
    for (const ACCompetitorData& entry : qAsConst(competitors)) {
        sheets << entry.ID;
        athletes += entry.team.regulars.size() + entry.team.substitutes.size();
    }
    reader.readJudgements(combinedId == -1 ? QList<int>() : sheets);
    reader.readAthletes(athletes);

    for (const ACCompetitorData& entry : qAsConst(competitors)) {
        ACStartResult made = fromEntry(entry);
        {
            ACTeam team(db, reglement, entry.team);
            reader.resolve(team);
            takeTeamView(made, team);
            if (reglement)
                made.disciplineTitle = reader.title(team, date);
        }
        ACJudgementList judgements;
        int state = 7;
        reader.latestJudgements(entry.ID, judgements, &state);
        for (int startNumber : startNumbers.value(entry.ID)) {
            if (startNumber == 999)
                continue;
            ACStartResult result = made;
            result.startNumber = startNumber;
            result.outOfCompetition = reader.isOOC(entry.ID);
            result.state = state;
            if (!judgements.isEmpty()) {
                qDebug("ReadFromDB: %d judgements for : %s state: %d", int(judgements.size()),
                       qPrintable(entry.WbName), judgements.first().State);
                if (state == JudgementFinal) {
                    for (const ACJudgementData& j : qAsConst(judgements)) {
                        for (const QString* name : {&j.Ansager, &j.Schreiber, &j.Obmann}) {
                            if (!name->isEmpty() && !juryNames.contains(*name, Qt::CaseInsensitive))
                                juryNames.append(*name);
                        }
                    }
                    const ACJudgementResult average = judgements.average();
                    result.avgDifficulty = average.difficulty;
                    result.avgExecution = average.execution;
                    result.avgTactical = average.tactical;
                    result.result = result.declared - average.totalDeduction;
                    result.time = judgements.first().timeStamp;
                } else {
                    result.result = state == JudgementAttest ? -99998 : -99999;
                }
            }
            entries.append(result);
        }
    }
    sortByStartNr();
}

ACStartResultlist ACStartResultlist::finishedOnly(const ACStartResultlist& other)
{
    ACStartResultlist list = other.emptyLike();
    for (const ACStartResult& entry : other.entries) {
        if (isRankable(entry))
            list.entries.append(entry);
    }
    return list;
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

ACStartResultlist ACStartResultlist::emptyLike() const
{
    ACStartResultlist list;
    list.qualiPoints = qualiPoints;
    list.factors = factors;
    list.times = times;
    list.juryNames = juryNames;
    list.keptDayReference = dayReference();
    return list;
}

ACStartResultlist ACStartResultlist::getDisziplin(int combinedId) const
{
    if (combinedId == -1)
        return *this;
    ACStartResultlist list = emptyLike();
    for (const ACStartResult& entry : entries) {
        if (entry.combinedId == combinedId)
            list.entries.append(entry);
    }
    return list;
}

ACStartResultlist ACStartResultlist::getVerband(const QString& federation) const
{
    if (federation.isEmpty())
        return *this;
    ACStartResultlist list = emptyLike();
    for (const ACStartResult& entry : entries) {
        if (entry.federations.contains(federation))
            list.entries.append(entry);
    }
    return list;
}

ACStartResultlist ACStartResultlist::getVerein(const QString& club) const
{
    if (club.isEmpty())
        return *this;
    ACStartResultlist list = emptyLike();
    for (const ACStartResult& entry : entries) {
        if (entry.clubs.contains(club))
            list.entries.append(entry);
    }
    return list;
}

ACStartResultlist ACStartResultlist::getFlaeche(int area) const
{
    if (area == 0)
        return *this;
    ACStartResultlist list = emptyLike();
    for (const ACStartResult& entry : entries) {
        if (entry.startNumber / 100 == area)
            list.entries.append(entry);
    }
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
    const bool surnameFirst = JorvProps::getNameFormat() != switchNameOrder;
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
    const int n = entries.size();
    for (int k = 0; k + 1 < n; ++k) {
        for (int i = k + 1; i < n; ++i) {
            if (entries.at(i).startNumber < entries.at(k).startNumber)
                entries.swapItemsAt(k, i);
        }
    }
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
    const auto factored = [this](const ACStartResult& entry) {
        auto found = factors.constFind(entry.combinedId);
        return found != factors.constEnd() ? entry.result * found.value() : double(entry.result);
    };
    const int n = entries.size();
    for (int k = 0; k + 1 < n; ++k) {
        for (int i = k + 1; i < n; ++i) {
            if (factored(entries.at(i)) > factored(entries.at(k)))
                entries.swapItemsAt(k, i);
        }
    }
    // Each entry is visited once; those without a place go to the end.
    int place = 0;
    int index = 0;
    for (int visit = 0; visit < n; ++visit) {
        if (isRankable(entries.at(index))) {
            entries[index].place = ++place;
            ++index;
        } else {
            ACStartResult entry = entries.takeAt(index);
            entry.place = 0;
            entries.append(entry);
        }
    }
}
