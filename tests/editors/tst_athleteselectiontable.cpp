// The athlete tables on a small entries file: columns, the club and team
// filters, how rows are drawn from their ids, what a choice stores (also
// of two athletes with the same name), and when changes in the database
// reach the choices and the rows.
#include "editors/athleteselectiontable.h"
#include "entriesbed.h"
#include "model/competition.h"
#include "tablecells.h"
#include "testsupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_athleteselectiontable {

namespace {

// Turns the out parameter of getIds() into a return value, so a whole table can be compared in one
// line.
QList<int> ids(const ComboBoxDelegateTable& table)
{
    QList<int> out;
    table.getIds(out);
    return out;
}

} // namespace

class TestAthleteSelectionTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void columns();
    void clubFilter();
    void teamFilter();
    void rowsFromIds();
    void choosing_data();
    void choosing();
    void greyedRows();
    void personChanged();
    void competitionRemoved();

private:
    EntriesBed* bed = nullptr;
    int clubA = 0, clubB = 0;
    // annaB has the same name as anna but another club, birth year and id, so a test can tell
    // whether a choice was resolved by position or by text.
    int anna = 0, ben = 0, clara = 0, annaB = 0, team = 0;
};

// The choices come in the order of creation here: Anna, Clara, Ben, and the second Anna last,
// which is not sorted by surname. Other tests use these positions 1 to 4, so an athlete added or
// moved here shifts their expected values. Only the first Anna has a UCI-ID.
void TestAthleteSelectionTable::init()
{
    bed = new EntriesBed;
    QVERIFY(bed->ok);
    clubA = bed->club(QStringLiteral("RV Musterstadt"));
    clubB = bed->club(QStringLiteral("SV Beispiel"));
    anna = bed->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), clubA, 2008, QStringLiteral("10012345678"));
    clara = bed->athlete(QStringLiteral("Clara"), QStringLiteral("Dorn"), clubB, 2010);
    ben = bed->athlete(QStringLiteral("Ben"), QStringLiteral("Kurz"), clubA, 2009);
    annaB = bed->athlete(QStringLiteral("Anna"), QStringLiteral("Berger"), clubB, 2011);
    // The substitute is from club A and the second Anna is in no team, so the team's choices
    // differ from those of either club and from the full list.
    team = bed->team(2, QStringLiteral("Paar"), { anna, clara }, { ben });
    QVERIFY(anna > 0 && clara > 0 && ben > 0 && annaB > 0 && team > 0);
}

void TestAthleteSelectionTable::cleanup()
{
    delete bed;
    bed = nullptr;
}

void TestAthleteSelectionTable::columns()
{
    ACAthleteSelectionTable table(&bed->db, 6, nullptr);
    QCOMPARE(table.rowCount(), 6);
    QCOMPARE(table.columnCount(), 3);
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("UCI-ID"));
    QCOMPARE(table.horizontalHeaderItem(1)->text(), QStringLiteral("Sportler"));
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QStringLiteral("Jahrgang"));
    QVERIFY(!table.horizontalHeader()->stretchLastSection());
    QCOMPARE(table.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);

    // The expected widths are measured with the table's own font, so the test does not depend on
    // the fonts of the platform.
    const QFontMetrics metrics = table.fontMetrics();
    const int dash = metrics.horizontalAdvance(QStringLiteral("---"));
    const int uci = metrics.horizontalAdvance(QStringLiteral("88888888888")) + dash;
    const int year = metrics.horizontalAdvance(QStringLiteral("00.00.2000")) + dash;
    QCOMPARE(table.columnWidth(0), uci);
    QCOMPARE(table.columnWidth(2), year);
    // Two of the three UCI-ID widths are the share of the stretched name column; the third and the
    // year are the fixed columns.
    QCOMPARE(table.horizontalHeader()->minimumWidth(), 3 * uci + year);

    // Only the name column offers choices: all athletes, after the empty one.
    QVERIFY(table.choices().at(0).isEmpty());
    QVERIFY(table.choices().at(2).isEmpty());
    QCOMPARE(table.choices().at(1),
             (QStringList{ QString(), "Anna Berger", "Clara Dorn", "Ben Kurz", "Anna Berger" }));
    // Rows that were not set yet hold -1. They turn into 0 only once they are drawn, see
    // rowsFromIds().
    QCOMPARE(ids(table), (QList<int>{ -1, -1, -1, -1, -1, -1 }));
}

void TestAthleteSelectionTable::clubFilter()
{
    AthleteSelectionTable table(&bed->db, 3, nullptr);
    table.setSingleClub(clubA);
    QCOMPARE(table.choices().at(1), (QStringList{ QString(), "Anna Berger", "Ben Kurz" }));
    table.setSingleClub(clubB);
    QCOMPARE(table.choices().at(1), (QStringList{ QString(), "Clara Dorn", "Anna Berger" }));
    // Club 0 lifts the filter: four athletes and the empty entry make five choices.
    table.setSingleClub(0);
    QCOMPARE(table.choices().at(1).size(), 5);
}

void TestAthleteSelectionTable::teamFilter()
{
    ACAthleteSelectionTable table(&bed->db, 6, nullptr);
    table.setSingleClub(clubB);
    table.setSingleTeam(team);
    // Setting a team drops the club filter set just before; otherwise Anna and Ben of club A would
    // be missing below.
    QCOMPARE(table.club(), 0);
    // Regulars, then the substitute.
    QCOMPARE(table.choices().at(1), (QStringList{ QString(), "Anna Berger", "Clara Dorn", "Ben Kurz" }));
    QList<int> offered;
    // athleteList() has no empty entry, so the athlete at list position n is choice n + 1.
    for (const Athlete& a : table.athleteList())
        offered << a.ID;
    QCOMPARE(offered, (QList<int>{ anna, clara, ben }));

    // A club filter does not replace the team.
    table.setSingleClub(clubA);
    QCOMPARE(table.athleteList().size(), 3);

    // Team 0 lifts the team filter, and the club asked for while the team was set does not take
    // effect afterwards: all four athletes are offered again.
    table.setSingleTeam(0);
    QCOMPARE(table.club(), 0);
    QCOMPARE(table.choices().at(1).size(), 5);

    // A team that does not exist offers nobody.
    table.setSingleTeam(team + 100);
    QCOMPARE(table.choices().at(1), QStringList{ QString() });
}

void TestAthleteSelectionTable::rowsFromIds()
{
    ACAthleteSelectionTable table(&bed->db, 4, nullptr);
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);
    // Three ids for four rows: the second belongs to no athlete and the last row gets none. The
    // signal still comes once for the whole call, although drawing replaces ids by 0.
    table.setIds({ anna, annaB + 100, ben });
    QCOMPARE(changed.count(), 1);

    QCOMPARE(rowTexts(table, 0), (QStringList{ "10012345678", "Anna Berger", "2008" }));
    QCOMPARE(table.item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table.item(0, 1)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(table.item(0, 2)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(rowTexts(table, 2), (QStringList{ "", "Ben Kurz", "2009" }));
    // An unknown id and an empty row are drawn empty and become 0.
    QCOMPARE(rowTexts(table, 1), (QStringList{ "", "", "" }));
    QCOMPARE(table.item(1, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(ids(table), (QList<int>{ anna, 0, ben, 0 }));
}

void TestAthleteSelectionTable::choosing_data()
{
    QTest::addColumn<int>("shownIndex");  // athlete shown before, by choice position
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("expected");    // choice position of the athlete stored, 0: none

    // Choices: "", Anna Berger (A), Clara Dorn, Ben Kurz, Anna Berger (B).
    QTest::newRow("second of two names, row showed another") << 2 << 4 << 4;
    QTest::newRow("first of two names, row showed another") << 2 << 1 << 1;
    // The text of the row does not change here, only the athlete behind it. A lookup by name would
    // stop at position 1 and keep the wrong Anna.
    QTest::newRow("second of two names, row showed the first") << 1 << 4 << 4;
    QTest::newRow("empty entry clears the row") << 3 << 0 << 0;
}

void TestAthleteSelectionTable::choosing()
{
    QFETCH(int, shownIndex);
    QFETCH(int, picked);
    QFETCH(int, expected);

    // Must list the ids in the order of the choices, with 0 for the empty entry, since shownIndex,
    // picked and expected all index into it.
    const QList<int> byPosition{ 0, anna, clara, ben, annaB };
    ACAthleteSelectionTable table(&bed->db, 2, nullptr);
    table.setIds({ byPosition.at(shownIndex) });
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Created after setIds(), so the count covers the choice alone.
    QSignalSpy changed(&table, &ComboBoxDelegateTable::valuesChanged);

    table.setCurrentCell(0, 1);
    table.edit(table.model()->index(0, 1));
    auto* editor = table.findChild<QComboBox*>();
    QVERIFY(editor);
    editor->setCurrentIndex(picked);
    // The delegate is called directly, as closing the editor would do it, so the choice is stored
    // exactly once and without waiting for events.
    table.itemDelegate()->setModelData(editor, table.model(), table.model()->index(0, 1));

    QCOMPARE(table.idAt(0), byPosition.at(expected));
    QCOMPARE(changed.count(), 1);
    if (expected > 0) {
        // The empty entry shifts the choices by one: choice 4 is athlete 3 of the list. The year
        // column then tells the two Annas apart, 2008 against 2011.
        const Athlete& athlete = table.athleteList().at(expected - 1);
        QCOMPARE(rowTexts(table, 0).at(2), athlete.birthDateText(false));
    } else {
        QCOMPARE(rowTexts(table, 0), (QStringList{ "", "", "" }));
    }
}

void TestAthleteSelectionTable::greyedRows()
{
    ACAthleteSelectionTable table(&bed->db, 6, nullptr);
    table.setIds({ anna, ben, clara });
    // Rows 0 and 1 stay in use, so row 2 is the first greyed one. It keeps its id and text but can
    // no longer be edited.
    table.setRowsInUse(2);
    QVERIFY(table.item(1, 1)->flags() & Qt::ItemIsEditable);
    QVERIFY(!(table.item(2, 1)->flags() & Qt::ItemIsEditable));
    QCOMPARE(table.item(2, 1)->text(), QStringLiteral("Clara Dorn"));
    QCOMPARE(table.item(2, 1)->foreground().color(), QColor(QStringLiteral("red")));
}

// updateAthlete() reaches the choices at once, while a row already drawn keeps its old text until
// updateAll() draws it again from its id.
void TestAthleteSelectionTable::personChanged()
{
    ACAthleteSelectionTable table(&bed->db, 2, nullptr);
    table.setIds({ ben });
    Athlete changed;
    QVERIFY(bed->db.getAthlete(changed, ben));
    changed.setNachname(QStringLiteral("Lang"));
    QVERIFY(bed->db.updateAthlete(changed));

    QCOMPARE(table.choices().at(1).at(3), QStringLiteral("Ben Lang"));
    QCOMPARE(table.item(0, 1)->text(), QStringLiteral("Ben Kurz"));
    table.updateAll();
    QCOMPARE(table.item(0, 1)->text(), QStringLiteral("Ben Lang"));
}

void TestAthleteSelectionTable::competitionRemoved()
{
    ACAthleteSelectionTable table(&bed->db, 2, nullptr);
    // Read when first asked for, then kept through a change the database
    // does not announce.
    QCOMPARE(table.choices().at(1).at(2), QStringLiteral("Clara Dorn"));
    // Raw SQL goes past the update methods of the database class, so the table is not told and the
    // next check must still find the old name.
    QVERIFY(bed->db.exec(QStringLiteral("UPDATE sportler SET Nachname = 'Dornbusch' WHERE ID = %1;").arg(clara)));
    QCOMPARE(table.choices().at(1).at(2), QStringLiteral("Clara Dorn"));

    // The competition exists only to be deleted. Its removal makes the table read the athletes
    // anew, which shows in the name changed behind its back.
    Competition competition;
    competition.Name = QStringLiteral("Pokal");
    const int id = bed->db.insertWettkampf(competition);
    QVERIFY(id > 0);
    QVERIFY(bed->db.deleteWettkampf(id));
    QCOMPARE(table.choices().at(1).at(2), QStringLiteral("Clara Dornbusch"));
}

JORV_TEST_MAIN(TestAthleteSelectionTable)

} // namespace tst_athleteselectiontable
#include "tst_athleteselectiontable.moc"
