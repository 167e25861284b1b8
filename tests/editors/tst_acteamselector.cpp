// The team selector on an entries file with teams of two disciplines: when
// it reads teams, what a choice announces (the team, the plain team record,
// or none), long names in the plain record, and which entry is announced
// again after a refill.
#include "editors/acteamselector.h"
#include "entriesbed.h"
#include "frame/jorvcombobox.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_acteamselector {

namespace {

// Index order is kept and the leading empty entry is included, so one comparison checks the teams,
// their order and the empty entry together.
QStringList itemTexts(const ACTeamSelector& selector)
{
    QStringList texts;
    for (int i = 0; i < selector.comboBox()->count(); ++i)
        texts << selector.comboBox()->itemText(i);
    return texts;
}

// What the selector announced, in order.
struct Announcements
{
    // The lambdas capture this and are connected without a context object, so the recorder must
    // not be copied or moved and must live as long as the selector can announce something. Create
    // it after the setup steps whose announcements should not count.
    explicit Announcements(ACTeamSelector& selector)
    {
        QObject::connect(&selector, &JorvDBSelector::idSelected, [this](int id) { ids << id; });
        QObject::connect(&selector, &ACTeamSelector::signalTeamSelected,
                         [this](ACTeamData team) { teams << team; });
        QObject::connect(&selector, &ACTeamSelector::signalMannschaftChanged, [this](const Mannschaft_t* m) {
            if (m) {
                records << *m;
            } else {
                // A null pointer is stored as a record of 0xff bytes, so records still gets one
                // entry per signal and the filler cannot pass for a zero-filled record.
                Mannschaft_t none;
                memset(&none, 0xff, sizeof(none));
                records << none;
                ++nulls;
            }
        });
    }

    QList<int> ids;
    QList<ACTeamData> teams;
    QList<Mannschaft_t> records;
    int nulls = 0;
};

// Two bytes of "Ü" would straddle the 31st byte: the name stops before it.
const QString longName = QStringLiteral("Radsportverein Überlingen 123Ü Zwei");
// In UTF-8 this is 14 + 1 + 11 + 1 + 3 = 30 bytes, as the Ü of Überlingen takes two. The next Ü
// would need bytes 31 and 32.
const QString longNameCut = QStringLiteral("Radsportverein Überlingen 123");

} // namespace

class TestACTeamSelector : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each row of
    // a data table, so a test may change the entries file freely.
    void init();
    void cleanup();

    void emptyUntilDiscipline();
    void sameDisciplineReadsNothing();
    void choosingNoTeam();
    void choosingTeam_data();
    void choosingTeam();
    void announcedAfterRefill_data();
    void announcedAfterRefill();

private:
    EntriesBed* bed = nullptr;
    int teamA = 0, teamB = 0, teamLong = 0, teamC = 0;
    QList<int> athletes;
};

// The team of discipline 5 is created between those of discipline 4, so the ids of one discipline
// are not consecutive. A check that fails here makes Qt Test skip the test function.
void TestACTeamSelector::init()
{
    bed = new EntriesBed;
    QVERIFY(bed->ok);
    const int club = bed->club(QStringLiteral("RV Musterstadt"));
    athletes.clear();
    for (int i = 0; i < 6; ++i)
        athletes << bed->athlete(QStringLiteral("Anna%1").arg(i), QStringLiteral("Berger"), club);
    teamA = bed->team(4, QStringLiteral("Musterstadt 1"), athletes.mid(0, 4));
    teamC = bed->team(5, QStringLiteral("Einrad Musterstadt"), athletes.mid(2, 4));
    teamB = bed->team(4, QStringLiteral("Musterstadt 2"), athletes.mid(1, 4), { athletes.at(5) });
    teamLong = bed->team(4, longName, athletes.mid(2, 4));
    QVERIFY(teamA > 0 && teamB > 0 && teamC > 0 && teamLong > 0);
}

void TestACTeamSelector::cleanup()
{
    delete bed;
    bed = nullptr;
}

// The trace starts before the selector is built, so statements run by the constructor would show
// up too. With discipline 0 the combo box has no entry at all; after setDiszi() the empty entry
// stands first.
void TestACTeamSelector::emptyUntilDiscipline()
{
    SqlTrace trace(&bed->db);
    ACTeamSelector selector(nullptr, &bed->db, 0);
    QCOMPARE(selector.comboBox()->count(), 0);
    QCOMPARE(trace.recordStatements(), QStringList());
    QVERIFY(!selector.comboBox()->isEditable());
    QVERIFY(selector.comboBox()->minimumWidth() >= 200);

    selector.setDiszi(Diszi4erKunst);
    QCOMPARE(itemTexts(selector), (QStringList{ QString(), "Musterstadt 1", "Musterstadt 2", longName }));
    QCOMPARE(comboData(selector.comboBox()).toInt(), 0);
    QVERIFY(!selector.comboBox()->isEditable());

    ACTeamSelector unicycles(nullptr, &bed->db, 5);
    QCOMPARE(itemTexts(unicycles), (QStringList{ QString(), "Einrad Musterstadt" }));

    // No discipline offers no team, not every team.
    unicycles.setDiszi(DisziNone);
    QCOMPARE(itemTexts(unicycles), QStringList{ QString() });
}

// Recorder and trace are set up after setCurrentId(), so whatever they hold can come only from
// setDiszi() with the discipline the selector already has.
void TestACTeamSelector::sameDisciplineReadsNothing()
{
    ACTeamSelector selector(nullptr, &bed->db, 4);
    selector.setCurrentId(teamB);
    Announcements heard(selector);
    SqlTrace trace(&bed->db);
    selector.setDiszi(Diszi4erKunst);
    QCOMPARE(trace.recordStatements(), QStringList());
    QCOMPARE(heard.ids, QList<int>());
    QCOMPARE(selector.currentId(), teamB);
}

// Team A is chosen first because a combo box reports no change when index 0 is already current.
void TestACTeamSelector::choosingNoTeam()
{
    ACTeamSelector selector(nullptr, &bed->db, 4);
    selector.setCurrentId(teamA);
    Announcements heard(selector);
    selector.comboBox()->setCurrentIndex(0);

    QCOMPARE(heard.ids, QList<int>{ 0 });
    QCOMPARE(heard.nulls, 1);
    QCOMPARE(heard.teams.size(), 1);
    // No team is announced with one regular of id -1, not with an empty list.
    QCOMPARE(heard.teams.first().regulars, QList<int>{ -1 });
    QCOMPARE(heard.teams.first().ID, 0);
    QVERIFY(heard.teams.first().Name.isEmpty());
}

void TestACTeamSelector::choosingTeam_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");

    QTest::newRow("first team") << 1 << "Musterstadt 1";
    QTest::newRow("team with substitute") << 2 << "Musterstadt 2";
    QTest::newRow("long name") << 3 << longNameCut;
}

void TestACTeamSelector::choosingTeam()
{
    QFETCH(int, index);
    QFETCH(QString, name);

    ACTeamSelector selector(nullptr, &bed->db, 4);
    Announcements heard(selector);
    selector.comboBox()->setCurrentIndex(index);

    // Maps the combo index to the id. The rows carry indexes because Qt Test calls the _data
    // function before init(), when the teams of this run do not exist yet.
    const int id = QList<int>{ 0, teamA, teamB, teamLong }.at(index);
    ACTeamData stored;
    QVERIFY(bed->db.getTeamById(stored, id));
    QCOMPARE(heard.ids, QList<int>{ id });
    QCOMPARE(heard.teams.size(), 1);
    QCOMPARE(heard.teams.first().ID, id);
    QCOMPARE(heard.teams.first().regulars, stored.regulars);
    QCOMPARE(heard.teams.first().substitutes, stored.substitutes);

    QCOMPARE(heard.nulls, 0);
    QCOMPARE(heard.records.size(), 1);
    const Mannschaft_t& record = heard.records.first();
    // Regulars fill the places from the front and the rest stay 0. For "Musterstadt 2" places 4
    // and 5 are 0, so its substitute must not appear in the record.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(record.athletes[i], i < stored.regulars.size() ? stored.regulars.at(i) : 0);
    QCOMPARE(record.discipline, 4);
    QCOMPARE(QString::fromUtf8(record.name), name);
    // Zero-filled after the name, the last byte always the terminator.
    for (int i = int(strlen(record.name)); i < int(sizeof(record.name)); ++i)
        QCOMPARE(int(record.name[i]), 0);
}

void TestACTeamSelector::announcedAfterRefill_data()
{
    QTest::addColumn<int>("chosen");      // combo index chosen first
    QTest::addColumn<int>("diszi");       // -1: updateStarter()
    QTest::addColumn<QList<int>>("ids");  // ids announced by the refill (0 stands for no team)
    QTest::addColumn<int>("current");     // index: 0 none, 1 first team, 2 second team

    // The refill announces the entry it shows; the kept team is announced
    // once more, also when it stays current.
    QTest::newRow("same list, team kept") << 2 << -1 << QList<int>{ -2, -2 } << 2;
    QTest::newRow("same list, no team") << 0 << -1 << QList<int>{ 0, 0 } << 0;
    // Team 1 of discipline 4 is not in the new list, so the second announcement of a kept entry is
    // missing: one 0 instead of two ids.
    QTest::newRow("other discipline, team gone") << 1 << 5 << QList<int>{ 0 } << 0;
    // The empty entry exists in both lists and therefore counts as kept, which gives two
    // announcements of 0.
    QTest::newRow("other discipline, no team") << 0 << 5 << QList<int>{ 0, 0 } << 0;
}

void TestACTeamSelector::announcedAfterRefill()
{
    QFETCH(int, chosen);
    QFETCH(int, diszi);
    QFETCH(QList<int>, ids);
    QFETCH(int, current);

    ACTeamSelector selector(nullptr, &bed->db, 4);
    selector.comboBox()->setCurrentIndex(chosen);
    Announcements heard(selector);
    if (diszi < 0)
        selector.updateStarter();
    else
        selector.setDiszi(DISZIPLINART(diszi));

    // -2 in the table: the second team of discipline 4.
    for (int& id : ids) {
        if (id == -2)
            id = teamB;
    }
    QCOMPARE(heard.ids, ids);
    QCOMPARE(selector.comboBox()->currentIndex(), current);
    QCOMPARE(heard.teams.size(), ids.size());
}

JORV_TEST_MAIN(TestACTeamSelector)

} // namespace tst_acteamselector
#include "tst_acteamselector.moc"
