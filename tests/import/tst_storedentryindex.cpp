// The stored entries held in memory for the import's duplicate check give
// the same entries, in the same order and with the same line-ups, as the
// entries database gives for the check's filters, read through a
// connection of its own: read from the file and told of entries stored
// since, for the entries of the fixture and for hundreds of generated ones,
// also when it follows the changes the database reports, and as an import
// of generated files fills it while it runs. Entries of one exercise
// programme cost what entries of programmes of their own cost.
#include "core/jorvprops.h"
#include "import/meldeimportengine.h"
#include "import/storedentryindex.h"
#include "importfixture.h"
#include "model/meldelistedb.h"
#include "rulesfixture.h"
#include "sheets/accompetitorsheet.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QtTest>
#include "testmain.h"

#include <algorithm>
#include <functional>

namespace tst_storedentryindex {

namespace {

using Filter = std::function<ACCompetitorData(const QList<int>& stored)>;

// An entry of the discipline with the athletes (by place), club, exercises
// and name.
ACCompetitorData entryOf(int discipline, const QList<int>& athletes, int club, const QStringList& codes,
                         const QString& name)
{
    ACCompetitorData entry;
    entry.team.discipline = discipline;
    entry.team.gender = 2;
    entry.team.ageClass = 7;
    entry.team.regulars = athletes;
    entry.Verein = club;
    for (int i = 0; i < codes.size(); ++i)
        entry.setFigure(i, codes.at(i));
    entry.setName(name);
    return entry;
}

// The filter the duplicate check makes of a stored entry: no ID, no name,
// no team (or, with team, only the team).
ACCompetitorData checkOf(ACCompetitorData entry, bool withTeam)
{
    const int team = entry.team.ID;
    entry.ID = 0;
    entry.WbName.clear();
    entry.team.ID = withTeam ? team : 0;
    return entry;
}

// Each match as "ID name riders (substitutes)": the riders in riding
// order, the substitutes in any.
QStringList found(const QList<StoredEntryIndex::Match>& matches)
{
    const auto listed = [](QList<int> ids, bool sorted) {
        QStringList out;
        if (sorted)
            std::sort(ids.begin(), ids.end());
        for (int id : ids) {
            if (id > 0)
                out << QString::number(id);
        }
        return out.join(QLatin1Char(','));
    };
    QStringList out;
    for (const StoredEntryIndex::Match& match : matches)
        out << QStringLiteral("%1 %2 %3 (%4)")
                   .arg(match.ID)
                   .arg(match.name, listed(match.riders, false), listed(match.substitutes, true));
    return out;
}

// What the program's entry read of db gives for the filter, as matches.
QStringList readThrough(MeldeListeDB& db, const ACCompetitorData& filter)
{
    JorvDBList<ACCompetitorData> read;
    if (!db.getACCompetitors(read, &filter, 0))
        return {QStringLiteral("unread: ") + db.lastError};
    QList<StoredEntryIndex::Match> matches;
    for (const ACCompetitorData& entry : qAsConst(read))
        matches.append(StoredEntryIndex::Match::of(entry));
    return found(matches);
}

// An import whose entries that fail their checks are the moments its index
// is looked at: what it stored so far is committed (as a box would commit
// it, without the box's event loop, after which the index would be read
// again), then the index it fills is handed to probe.
class ProbedImport : public MeldeImportEngine
{
public:
    std::function<void(const StoredEntryIndex&)> probe;
    int probes = 0;

    void invalidSheet(ACCompetitorSheet*) override
    {
        QVERIFY(transaction->commit());
        if (!entryIndex)
            return;
        ++probes;
        probe(*entryIndex);
    }
};

} // namespace

} // namespace tst_storedentryindex

Q_DECLARE_METATYPE(tst_storedentryindex::Filter)

namespace tst_storedentryindex {

class TestStoredEntryIndex : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sameAsDatabase_data();
    void sameAsDatabase();
    void generatedAsDatabase();
    void followedAsDatabase();
    void filledByTheImport();
    void oneProgramme();

private:
    // What the entries database gives for the filter, read through a
    // connection of its own.
    QStringList fromDatabase(const ACCompetitorData& filter);
    // An entry of any kind the check meets (of one of few programmes, one
    // athlete or team, or without athletes or exercises), named name.
    ACCompetitorData generatedEntry(QRandomGenerator& random, const QString& name) const;

    ImportFiles* files = nullptr;
    MeldeListeDB* other = nullptr;
    QList<ACCompetitorData> entries;
    int club = 0;
    QList<int> athletes;
    int teamId = 0;
    // Anna to Dora as regulars, Eva as their substitute.
    int substitutesTeamId = 0;
};

void TestStoredEntryIndex::init()
{
    files = new ImportFiles;
    QVERIFY(files->ok());
    Club adler = sourceClub(QStringLiteral("RV Adler"));
    club = files->db->insertVerein(adler);
    athletes.clear();
    for (const char* name : {"Anna", "Berta", "Carla", "Dora", "Eva"}) {
        Athlete a = sourceAthlete(QString::fromLatin1(name), QStringLiteral("Berger"), club);
        athletes << files->db->insertSportler(a);
    }
    const int a = athletes.at(0), b = athletes.at(1), c = athletes.at(2), d = athletes.at(3);
    ACTeamData team;
    team.discipline = 4;
    team.regulars = {a, b, c, d};
    team.setName(QStringLiteral("Vierer"));
    QVERIFY(files->db->insertTeam(team) > 0);
    teamId = team.ID;
    ACTeamData withSubstitute = team;
    withSubstitute.substitutes = {athletes.at(4)};
    withSubstitute.setName(QStringLiteral("Vierer mit Ersatz"));
    QVERIFY(files->db->insertTeam(withSubstitute) > 0);
    substitutesTeamId = withSubstitute.ID;
    const QStringList x = {QStringLiteral("1001a"), QStringLiteral("1002b")};
    const QStringList w = {QStringLiteral("1003a")};
    const QStringList y = {QStringLiteral("2001a")};
    const QStringList z = {QStringLiteral("4001a"), QStringLiteral("4002a")};
    entries = {entryOf(1, {a}, club, x, QStringLiteral("Anna; Kür")),
               entryOf(1, {a}, club, x, QStringLiteral("Anna \"2\"")),
               entryOf(1, {b}, club, x, QStringLiteral("Berta")),
               entryOf(1, {a}, club, w, QStringLiteral("Anna anders")),
               entryOf(2, {a, b}, club, y, QStringLiteral("Paar")),
               entryOf(2, {b, a}, club, y, QStringLiteral("Paar andersrum")),
               entryOf(2, {a, c}, club, y, QStringLiteral("Anderes Paar")),
               entryOf(4, {a, b, c, d}, club, z, QStringLiteral("Vierer 1")),
               entryOf(4, {d, c, b, a}, club, z, QStringLiteral("Vierer 2")),
               entryOf(4, {}, club, {}, QStringLiteral("Ohne Sportler")),
               entryOf(4, {}, -1, {}, QStringLiteral("SG ohne Sportler")),
               entryOf(4, {}, club + 1, {}, QStringLiteral("Anderer Verein"))};
    entries[7].team.ID = team.ID;
    entries[8].team.ID = team.ID;
    entries[10].team.gender = 1;
    // A team's sheet as the import stores it: with the team's line-up.
    entries << entryOf(4, {c, d, a, b}, club, z, QStringLiteral("Vierer mit Ersatz"));
    entries.last().team.ID = withSubstitute.ID;
    entries.last().team.substitutes = withSubstitute.substitutes;
    for (ACCompetitorData& entry : entries)
        QVERIFY(files->db->insertStarter(entry) > 0);
    other = new MeldeListeDB;
    QVERIFY(other->open(files->db->fileName, false));
}

void TestStoredEntryIndex::cleanup()
{
    delete other;
    other = nullptr;
    delete files;
    files = nullptr;
    entries.clear();
}

QStringList TestStoredEntryIndex::fromDatabase(const ACCompetitorData& filter)
{
    return readThrough(*other, filter);
}

void TestStoredEntryIndex::sameAsDatabase_data()
{
    QTest::addColumn<int>("entry");        // the stored entry the filter is made of
    QTest::addColumn<bool>("withTeam");
    QTest::addColumn<int>("expected");     // entries found

    QTest::newRow("single, same exercises") << 0 << false << 2;
    QTest::newRow("single, other rider") << 2 << false << 1;
    QTest::newRow("single, other exercises") << 3 << false << 1;
    QTest::newRow("pair, in either order") << 4 << false << 2;
    QTest::newRow("pair, other partner") << 6 << false << 1;
    QTest::newRow("team of four") << 7 << false << 3;
    QTest::newRow("the team's entries") << 8 << true << 2;
    QTest::newRow("a team with a substitute") << 12 << false << 3;
    QTest::newRow("the entries of the team with a substitute") << 12 << true << 1;
    // The teams of four of the same club, gender and age class too.
    QTest::newRow("no athletes: club, gender, age class") << 9 << false << 4;
    QTest::newRow("no athletes, start community") << 10 << false << 1;
    QTest::newRow("no athletes, other club") << 11 << false << 1;
}

void TestStoredEntryIndex::sameAsDatabase()
{
    QFETCH(int, entry);
    QFETCH(bool, withTeam);
    QFETCH(int, expected);

    const ACCompetitorData filter = checkOf(entries.at(entry), withTeam);
    const QStringList database = fromDatabase(filter);
    QCOMPARE(database.size(), expected);

    StoredEntryIndex read;
    QVERIFY(read.read(files->db));
    QCOMPARE(found(read.matches(filter)), database);

    // Told of the entries stored after it was read, as the import holds
    // them once stored (the line-up of each as it was stored), it answers
    // the same.
    StoredEntryIndex told;
    QVERIFY(told.read(files->db));
    QList<ACCompetitorData> more = entries;
    for (ACCompetitorData& again : more) {
        QVERIFY(files->db->insertStarter(again) > 0);
        told.add(again);
    }
    const QStringList both = fromDatabase(filter);
    QCOMPARE(both.size(), 2 * expected);
    QCOMPARE(found(told.matches(filter)), both);
}

// Entries of every kind the check meets, many of one programme, of one
// athlete or team (also one that names a team holding none of them, or
// other athletes beside them), and without athletes or exercises: read
// from the file, the index gives what the database gives for the filters
// of each (with and without its team, and by its ID).
void TestStoredEntryIndex::generatedAsDatabase()
{
    QRandomGenerator random(4711);
    QList<ACCompetitorData> generated;
    for (int i = 0; i < 300; ++i) {
        ACCompetitorData entry = generatedEntry(random, QString::number(i));
        QVERIFY(files->db->insertStarter(entry) > 0);
        generated << entry;
    }
    StoredEntryIndex read;
    QVERIFY(read.read(files->db));
    int withSubstitutes = 0;
    for (const ACCompetitorData& entry : qAsConst(generated)) {
        for (const ACCompetitorData& filter : {checkOf(entry, false), checkOf(entry, true), entry}) {
            const QStringList database = fromDatabase(filter);
            QCOMPARE(found(read.matches(filter)), database);
            withSubstitutes += database.filter(QRegularExpression(QStringLiteral("\\(\\d"))).size();
        }
    }
    // Entries of teams with substitutes to read are among them.
    QVERIFY(withSubstitutes > 50);
}

ACCompetitorData TestStoredEntryIndex::generatedEntry(QRandomGenerator& random, const QString& name) const
{
    const QStringList codes[] = {{QStringLiteral("1001a"), QStringLiteral("1002b"), QStringLiteral("1003a")},
                                 {QStringLiteral("2001a"), QStringLiteral("2002a")},
                                 {QStringLiteral("4001a"), QStringLiteral("4002a")}};
    const int disciplines[] = {1, 2, 4};
    const int kind = int(random.bounded(3));
    QList<int> regulars;
    for (int count = int(random.bounded(disciplines[kind] + 1)); count > 0; --count)
        regulars << athletes.at(int(random.bounded(athletes.size())));
    QStringList programme;
    for (int count = int(random.bounded(3)); count > 0; --count)
        programme << codes[kind].at(int(random.bounded(codes[kind].size())));
    const int clubs[] = {club, club + 1, -1};
    ACCompetitorData entry = entryOf(disciplines[kind], regulars, clubs[random.bounded(3)], programme, name);
    entry.team.gender = 1 + int(random.bounded(2));
    entry.team.ageClass = 6 + int(random.bounded(2));
    const int roll = int(random.bounded(8));
    if (roll < 2)
        entry.team.ID = roll == 0 ? teamId : substitutesTeamId;
    return entry;
}

// An index that follows the entries database, brought up to date after
// entries were stored anew, changed and removed (also by another
// connection, and around a removed person), and after a team's athletes
// changed (its entries' substitutes are the team's), gives what the
// database gives for the filters of every entry stored then, and tells
// which teams other entries name; on hundreds of generated changes.
void TestStoredEntryIndex::followedAsDatabase()
{
    QRandomGenerator random(4712);
    MeldeListeDB& elsewhere = *other;
    StoredEntryIndex followed;
    followed.follow(files->db);
    QVERIFY(followed.update(files->db));
    int compared = 0;
    for (int step = 0; step < 300; ++step) {
        JorvDBList<ACCompetitorData> stored;
        QVERIFY(files->db->getACCompetitors(stored, nullptr, 0));
        ACCompetitorData changed = stored.isEmpty() ? ACCompetitorData() : stored.at(int(random.bounded(stored.size())));
        switch (random.bounded(7)) {
        case 0:
        case 1: {
            ACCompetitorData entry = generatedEntry(random, QStringLiteral("neu %1").arg(step));
            QVERIFY(files->db->insertStarter(entry) > 0);
            break;
        }
        case 2:
            if (changed.ID > 0) {
                ACCompetitorData entry = generatedEntry(random, QStringLiteral("geändert %1").arg(step));
                entry.ID = changed.ID;
                QVERIFY(files->db->updateStarter(entry));
            }
            break;
        case 3:
            if (changed.ID > 0)
                QVERIFY(files->db->deleteStarter(changed.ID));
            break;
        case 4: {
            ACCompetitorData entry = generatedEntry(random, QStringLiteral("anderswo %1").arg(step));
            QVERIFY(elsewhere.insertStarter(entry) > 0);
            break;
        }
        case 5: {
            // One of the two teams with another substitute or none, or a
            // regular made its substitute.
            ACTeamData team;
            QVERIFY(files->db->getTeamById(team, random.bounded(2) == 0 ? teamId : substitutesTeamId));
            const int athlete = athletes.at(int(random.bounded(athletes.size())));
            if (random.bounded(3) == 0)
                team.substitutes.clear();
            else if (team.contains(athlete))
                team.makeSubstitute(athlete);
            else
                team.substitutes = {athlete};
            QVERIFY(files->db->updateTeam(team));
            break;
        }
        default: {
            Athlete leaving = sourceAthlete(QStringLiteral("Eva"), QStringLiteral("Weg"), club);
            QVERIFY(files->db->insertSportler(leaving) > 0);
            QVERIFY(files->db->deleteSportler(leaving.ID));
            break;
        }
        }
        if (random.bounded(3) != 0)
            continue;
        QVERIFY(followed.update(files->db));
        QVERIFY(files->db->getACCompetitors(stored, nullptr, 0));
        for (int probe = 0; probe < 5 && !stored.isEmpty(); ++probe) {
            const ACCompetitorData& entry = stored.at(int(random.bounded(stored.size())));
            for (const ACCompetitorData& filter : {checkOf(entry, false), checkOf(entry, true), entry}) {
                QCOMPARE(found(followed.matches(filter)), fromDatabase(filter));
                ++compared;
            }
            // Whether an entry besides this one names either team.
            for (int team : {teamId, substitutesTeamId}) {
                JorvDBList<ACCompetitorData> naming;
                QVERIFY(other->getTeamCompetitors(naming, team, 0));
                const bool besides = std::any_of(naming.cbegin(), naming.cend(),
                                                 [&entry](const ACCompetitorData& e) { return e.ID != entry.ID; });
                QCOMPARE(followed.teamNamedBy(team, entry.ID), besides);
            }
        }
    }
    QVERIFY(compared > 1000);
}

// Files of one club's teams of four (riders and substitutes drawn from ten
// persons, one of three programmes, named after one of thirty numbers, so
// that later files bring earlier sheets again, with other substitutes or
// riders or in another order) imported one after the other, quietly, each
// question answered Yes or No at random. At every entry of a file that
// fails its checks (a team of three) what the import stored so far is
// committed and the index the import fills while it runs is compared, for
// the check's filters of every entry the file holds then, with what the
// entry read of a connection of its own gives.
void TestStoredEntryIndex::filledByTheImport()
{
    QVERIFY(addTeamsOfFour(files->rules->fileName));
    QRandomGenerator random(4713);
    SourceReader reader;
    reader.rulesYear = 2022;
    reader.clubs = {sourceClub(QStringLiteral("RV Adler"))};
    const QStringList firstNames = {"Anna", "Berta", "Carla", "Dora", "Eva", "Fina", "Gina", "Hanna", "Ida", "Jana"};
    for (const QString& first : firstNames)
        reader.persons << sourceAthlete(first, QStringLiteral("Rad"), -1);
    const QStringList programmes[] = {{QStringLiteral("4001a")},
                                      {QStringLiteral("4002a")},
                                      {QStringLiteral("4001a"), QStringLiteral("4002a")}};
    UserPromptHandler previous = setUserPromptHandler([&random](const UserPrompt& prompt) {
        UserAnswer answer;
        answer.button = prompt.buttons & QMessageBox::Yes
                            ? int(random.bounded(2) == 0 ? QMessageBox::Yes : QMessageBox::No)
                            : prompt.defaultButton;
        return answer;
    });
    int probes = 0;
    int compared = 0;
    int changed = 0;
    for (int file = 0; file < 4; ++file) {
        reader.entries.clear();
        for (int i = 0; i < 60; ++i) {
            QList<int> drawn;
            while (drawn.size() < 6) {
                const int person = -1 - int(random.bounded(firstNames.size()));
                if (!drawn.contains(person))
                    drawn << person;
            }
            const int riders = random.bounded(8) == 0 ? 3 : 4;
            ACCompetitorData entry = entryOf(4, drawn.mid(0, riders), -1,
                                             programmes[random.bounded(3)],
                                             QStringLiteral("Vierer %1").arg(random.bounded(30)));
            entry.team.substitutes = drawn.mid(riders, int(random.bounded(3)));
            entry.team.setName(entry.WbName);
            reader.entries << entry;
        }
        ProbedImport engine;
        engine.probe = [&](const StoredEntryIndex& index) {
            JorvDBList<ACCompetitorData> stored;
            QVERIFY(other->getACCompetitors(stored, nullptr, 0));
            for (const ACCompetitorData& entry : qAsConst(stored)) {
                for (const ACCompetitorData& filter : {checkOf(entry, false), checkOf(entry, true)}) {
                    QCOMPARE(found(index.matches(filter)), fromDatabase(filter));
                    ++compared;
                }
            }
        };
        const bool imported = engine.importMeldung(&reader, files->db, files->rules, true, false, true);
        probes += engine.probes;
        changed += engine.changedIds.size();
        if (QTest::currentTestFailed() || !imported) {
            setUserPromptHandler(previous);
            QVERIFY2(imported, qPrintable(engine.errorText));
            return;
        }
    }
    setUserPromptHandler(previous);
    QVERIFY2(probes > 10 && compared > 1000 && changed > 5,
             qPrintable(QStringLiteral("%1 looks, %2 filters, %3 line-ups taken").arg(probes).arg(compared).arg(changed)));
}

// The check of each entry of an import, then the entry stored: entries of
// one programme, each of an athlete of its own, cost about what entries of
// programmes of their own cost, not a walk of all entries of the programme
// (the cost compared in the normal build, costDecides).
void TestStoredEntryIndex::oneProgramme()
{
    const int n = 20000;
    qint64 cost[2] = {0, 0};
    for (const bool own : {true, false}) {
        StoredEntryIndex index;
        const qint64 before = threadProcessorMs();
        for (int i = 0; i < n; ++i) {
            const QString number = QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0'));
            const QString code = own ? QLatin1Char('1') + number + QChar('a' + i / 1000) : QStringLiteral("1001a");
            ACCompetitorData entry = entryOf(1, {i + 1}, club, {code, QStringLiteral("1002b")}, QString::number(i));
            QVERIFY(index.matches(checkOf(entry, false)).isEmpty());
            entry.ID = i + 1;
            index.add(entry);
        }
        cost[own] = threadProcessorMs() - before;
    }
    QVERIFY2(!costDecides || cost[false] <= 3 * cost[true] + 500,
             qPrintable(QStringLiteral("%1 ms one programme, %2 ms each its own").arg(cost[false]).arg(cost[true])));
}

JORV_TEST_MAIN(TestStoredEntryIndex)

} // namespace tst_storedentryindex
#include "tst_storedentryindex.moc"
