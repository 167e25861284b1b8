// The stored teams as an entries import looks its teams up among them
// (SimilarTeams): the same team, else the similar one the user confirms,
// found as the walk of the list finds it, after the same questions in the
// same order, on hundreds of generated lists (teams sharing athletes, of
// the same names, without athletes, with substitutes, places left empty
// and persons not mapped); a list that grew after it was prepared is
// walked. A club's corrected file of many teams costs what its size holds,
// not a comparison of each of its teams with every stored one.
#include "model/acteamdata.h"
#include "testsupport.h"

#include <QMessageBox>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <functional>

namespace tst_similarteams {

namespace {

// An athlete of the small pool the teams draw from, so that they share
// athletes; now and then a place left empty (0) or a person the file's
// team names that was not mapped (a negative ID).
int anyAthlete(QRandomGenerator& random)
{
    const int pick = int(random.bounded(40));
    if (pick == 0)
        return 0;
    if (pick == 1)
        return -int(random.bounded(1, 4));
    return int(random.bounded(1, 16));
}

// count athletes of the pool: mostly each once, now and then one twice.
QList<int> athletes(QRandomGenerator& random, int count)
{
    QList<int> out;
    const bool twice = random.bounded(5) == 0;
    while (out.size() < count) {
        const int athlete = anyAthlete(random);
        if (twice || !out.contains(athlete))
            out << athlete;
    }
    return out;
}

// A team of the discipline's riders (now and then none, one less or one
// more), up to two substitutes, one of a few names.
ACTeamData randomTeam(QRandomGenerator& random, int id)
{
    static const int disciplines[] = {1, 2, 4, 6};
    static const char* const names[] = {"Team A", "Team B", "RV Adler 1", ""};
    ACTeamData team;
    team.ID = id;
    team.discipline = disciplines[random.bounded(4)];
    int riders = team.minAthletes();
    switch (random.bounded(8)) {
    case 0:
        riders = 0;
        break;
    case 1:
        riders -= 1;
        break;
    case 2:
        riders += 1;
        break;
    default:
        break;
    }
    team.regulars = athletes(random, riders);
    team.substitutes = athletes(random, int(random.bounded(3)));
    team.setName(QLatin1String(names[random.bounded(4)]));
    return team;
}

// The listed team as a file gives it again: with ID 0 (as the import looks
// its teams up) or its own, a substitute or a rider another, the riders in
// another order, or as it is.
ACTeamData teamLike(QRandomGenerator& random, const ACTeamData& listed)
{
    ACTeamData team = listed;
    if (random.bounded(4) != 0)
        team.ID = 0;
    switch (random.bounded(5)) {
    case 0:
        if (team.substitutes.isEmpty())
            team.substitutes << anyAthlete(random);
        else
            team.substitutes[int(random.bounded(team.substitutes.size()))] = anyAthlete(random);
        break;
    case 1:
        if (!team.regulars.isEmpty())
            team.regulars[int(random.bounded(team.regulars.size()))] = anyAthlete(random);
        break;
    case 2:
        std::reverse(team.regulars.begin(), team.regulars.end());
        break;
    case 3:
        team.substitutes.clear();
        break;
    default:
        break;
    }
    return team;
}

// A team without regulars: without athletes, or of substitutes only.
ACTeamData teamWithoutRiders(QRandomGenerator& random)
{
    ACTeamData team = randomTeam(random, 0);
    team.regulars.clear();
    if (random.bounded(2) == 0)
        team.substitutes.clear();
    return team;
}

struct Tally
{
    int probes = 0;
    int same = 0;
    int similar = 0;
    int severalAsked = 0;
};

// The prepared teams find for the team what the walk of the list finds:
// the same team, the first similar one, and the one confirmed after the
// same questions in the same order, the user answering alike.
void findAsTheWalk(QRandomGenerator& random, const SimilarTeams& prepared, const JorvDBList<ACTeamData>& list,
                   const ACTeamData& team, Tally& tally)
{
    const ACTeamData* same = list.findSame(team, false);
    QCOMPARE(prepared.findSame(team), same);
    QCOMPARE(prepared.findSimilar(team, false), list.findSimilar(team, false));
    const quint32 answers = random.generate();
    const auto ask = [&](const std::function<const ACTeamData*()>& find, QStringList& questions) {
        PromptRecorder recorder;
        for (int i = 0; i < 32; ++i)
            recorder.queueAnswer((answers >> i & 1) != 0 ? QMessageBox::Yes : QMessageBox::No);
        const ACTeamData* found = find();
        for (const UserPrompt& prompt : qAsConst(recorder.prompts))
            questions.append(prompt.title + QLatin1Char(' ') + prompt.text);
        return found;
    };
    QStringList preparedAsked;
    QStringList walkedAsked;
    const ACTeamData* preparedFound = ask([&] { return prepared.findSimilar(team, true); }, preparedAsked);
    const ACTeamData* walkedFound = ask([&] { return list.findSimilar(team, true); }, walkedAsked);
    QCOMPARE(preparedFound, walkedFound);
    QCOMPARE(preparedAsked, walkedAsked);
    ++tally.probes;
    tally.same += same ? 1 : 0;
    tally.similar += walkedFound ? 1 : 0;
    tally.severalAsked += walkedAsked.size() > 1 ? 1 : 0;
}

// Stored teams of four with a substitute, each of athletes of its own (from
// first on, six for each team), and the corrected file's teams: each
// team's substitute another athlete of its six.
void teamsOfFour(int count, int first, JorvDBList<ACTeamData>& stored, QList<ACTeamData>& corrected)
{
    for (int i = 0; i < count; ++i) {
        const int a = first + 6 * i;
        ACTeamData team;
        team.ID = stored.size() + 1;
        team.discipline = 4;
        team.regulars = {a, a + 1, a + 2, a + 3};
        team.substitutes = {a + 4};
        team.setName(QStringLiteral("Vierer %1").arg(i));
        stored << team;
        team.ID = 0;
        team.substitutes = {a + 5};
        corrected << team;
    }
}

} // namespace

class TestSimilarTeams : public QObject
{
    Q_OBJECT

private slots:
    void asTheWalk();
    void correctedFileCostsWhatItHolds();
};

// On hundreds of generated lists, for generated teams, listed teams as a
// file gives them again and teams without riders: what the walk finds,
// after the same questions. A list that grew after it was prepared is
// walked.
void TestSimilarTeams::asTheWalk()
{
    QRandomGenerator random(1905);
    Tally tally;
    // Under the sanitizers, which look for memory faults in the same code,
    // a fifth of the lists.
    const int share = sanitizedBuild ? 5 : 1;
    for (int round = 0; round < 400 / share; ++round) {
        JorvDBList<ACTeamData> list;
        for (int size = int(random.bounded(40)); size > 0; --size) {
            // Now and then an ID of no row, or one that another team holds.
            const int pick = int(random.bounded(30));
            list.append(randomTeam(random, pick == 0 ? 0 : pick == 1 ? list.size() : list.size() + 1));
        }
        const SimilarTeams prepared(list);
        const auto compare = [&](const ACTeamData& team) { findAsTheWalk(random, prepared, list, team, tally); };
        for (int probe = 0; probe < 10; ++probe) {
            compare(randomTeam(random, 0));
            compare(teamWithoutRiders(random));
            if (!list.isEmpty()) {
                const ACTeamData& listed = list.at(int(random.bounded(list.size())));
                compare(teamLike(random, listed));
                compare(listed);
            }
        }
        list.append(randomTeam(random, list.size() + 1));
        compare(randomTeam(random, 0));
        compare(teamLike(random, list.last()));
    }
    // The lists reach every way out: the same team found, a similar one
    // confirmed, none, several questions before the answer.
    QVERIFY2(tally.same > tally.probes / 20 && tally.similar > tally.probes / 5
                 && tally.similar < tally.probes * 4 / 5 && tally.severalAsked > tally.probes / 20,
             qPrintable(QStringLiteral("%1 probes: %2 same, %3 similar confirmed, %4 asked several times")
                            .arg(tally.probes)
                            .arg(tally.same)
                            .arg(tally.similar)
                            .arg(tally.severalAsked)));
}

// A corrected file of teams of four whose substitutes changed, looked up
// among the stored teams of its first file with each similarity question
// answered Yes: each finds its own stored team, after one question. Ten
// times the teams cost about ten times as much, not a hundred (the cost
// compared in the normal build, costDecides).
void TestSimilarTeams::correctedFileCostsWhatItHolds()
{
    const int n = sanitizedBuild ? 2000 : 20000;
    qint64 cost[2] = {0, 0};
    for (const int size : {n / 10, n}) {
        JorvDBList<ACTeamData> stored;
        QList<ACTeamData> corrected;
        // Stored teams of other athletes before and after the club's.
        teamsOfFour(size, 1, stored, corrected);
        corrected.clear();
        teamsOfFour(size, 6 * size + 1, stored, corrected);
        teamsOfFour(size, 12 * size + 1, stored, corrected);
        corrected.erase(corrected.begin() + size, corrected.end());
        int asked = 0;
        const UserPromptHandler previous = setUserPromptHandler([&asked](const UserPrompt& prompt) {
            ++asked;
            UserAnswer answer = defaultAnswer(prompt);
            answer.button = QMessageBox::Yes;
            return answer;
        });
        const auto restore = qScopeGuard([&previous] { setUserPromptHandler(previous); });
        const qint64 before = threadProcessorMs();
        const SimilarTeams prepared(stored);
        int found = 0;
        for (int i = 0; i < size; ++i) {
            const ACTeamData* same = prepared.findSame(corrected.at(i));
            const ACTeamData* similar = same ? nullptr : prepared.findSimilar(corrected.at(i), true);
            found += !same && similar == &stored.at(size + i) ? 1 : 0;
        }
        cost[size == n] = threadProcessorMs() - before;
        QCOMPARE(found, size);
        QCOMPARE(asked, size);
    }
    QVERIFY2(!costDecides || cost[true] <= 30 * cost[false] + 500,
             qPrintable(QStringLiteral("%1 teams: %2 ms, %3 teams: %4 ms").arg(n).arg(cost[true]).arg(n / 10).arg(
                 cost[false])));
}

JORV_TEST_MAIN(TestSimilarTeams)

} // namespace tst_similarteams
#include "tst_similarteams.moc"
