// The discipline chooser of the list documents: its entries in order of
// first appearance, the all entry, and the list it gives, cut from the held
// list or read anew.
#include "documents/presentdisziselector.h"
#include "frame/jorvcombobox.h"
#include "listfixture.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

namespace tst_presentdisziselector {

namespace {

// Reads the item data rather than the shown texts, in combo box order, so a comparison checks both
// which entries there are and how they are sorted. The all entry carries -1 as its data.
QList<int> ids(const PresentDisziSelector& selector)
{
    QList<int> result;
    for (int i = 0; i < selector.comboBox()->count(); ++i)
        result << selector.comboBox()->itemData(i).toInt();
    return result;
}

// Opens the fixture with one sheet per discipline given, started from 101.
bool openWith(ListFixture& f, const QString& name, const QList<int>& disciplines)
{
    // The failure goes back as a bool because a QVERIFY in here would only leave this helper, not
    // the test that called it.
    if (!f.open(name))
        return false;
    // The position gives the start number: for {2, 1, 2} discipline 2 gets 101, discipline 1 gets
    // 102 and discipline 2 gets 103 as well.
    for (int i = 0; i < disciplines.size(); ++i)
        f.sheet(QStringLiteral("S%1").arg(i), disciplines.at(i), 101 + i);
    return true;
}

} // namespace

// Each test opens a fixture of its own under its own file name, so none depends on what another
// stored. The class is declared in a .cpp file, which is why the moc output is included at the
// end.
class TestPresentDisziSelector : public QObject
{
    Q_OBJECT
private slots:
    void emptyCompetition_data();
    void emptyCompetition();
    void disciplinesInOrderOfFirstAppearance();
    void chosenList_data();
    void chosenList();
    void newCompetitionReread();
};

void TestPresentDisziSelector::emptyCompetition_data()
{
    QTest::addColumn<bool>("withAll");
    QTest::addColumn<QList<int>>("entries");
    QTest::newRow("without all entry") << false << QList<int>{};
    QTest::newRow("with all entry") << true << QList<int>{-1};
}

void TestPresentDisziSelector::emptyCompetition()
{
    QFETCH(bool, withAll);
    QFETCH(QList<int>, entries);
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("empty.ldb")));
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, withAll);
    QCOMPARE(ids(selector), entries);
    // False asks for the list cut from the held one, true for a list read anew; with no sheets
    // stored both must be empty.
    QVERIFY(selector.getStartResultlist(false).entries.isEmpty());
    QVERIFY(selector.getStartResultlist(true).entries.isEmpty());
    if (withAll)
        QCOMPARE(selector.currentText(), QStringLiteral("alle Disziplinen"));

    // Nothing to choose is nothing to list, also once sheets are stored.
    if (!withAll) {
        // The sheet is stored after the selector was built, so the combo box still has no entry
        // and the current id stays 0. Even the list read anew must then be empty, although the
        // database now holds a sheet.
        f.sheet(QStringLiteral("Berg"), 1, 101);
        QCOMPARE(selector.currentId(), 0);
        QVERIFY(selector.getStartResultlist(false).entries.isEmpty());
        QVERIFY(selector.getStartResultlist(true).entries.isEmpty());
    }
}

void TestPresentDisziSelector::disciplinesInOrderOfFirstAppearance()
{
    ListFixture f;
    // Discipline 2 comes first and therefore stands before 1; the third sheet repeats 2 and must
    // not add a second entry.
    QVERIFY(openWith(f, QStringLiteral("order.ldb"), {2, 1, 2}));
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, true);
    QCOMPARE(ids(selector), QList<int>({-1, pairs, singles}));
    // Index 0 is the all entry, so the names of the disciplines start at 1.
    QCOMPARE(selector.comboBox()->itemText(1), QStringLiteral("2er Kunst Elite Frauen"));
    QCOMPARE(selector.comboBox()->itemText(2), QStringLiteral("1er Kunst Elite Frauen"));

    PresentDisziSelector plain(nullptr, &f.db, &f.rules, f.competition, false);
    QCOMPARE(ids(plain), QList<int>({pairs, singles}));
}

void TestPresentDisziSelector::chosenList_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<QList<int>>("reread");

    QTest::newRow("all disciplines") << -1 << QList<int>{101, 102, 103} << QList<int>{101, 102, 103, 104, 105};
    // Of the sheets 101 to 103 only 101 and 103 are singles. Reading anew adds 104, while 105 is a
    // pair and stays out.
    QTest::newRow("singles") << singles << QList<int>{101, 103} << QList<int>{101, 103, 104};
}

void TestPresentDisziSelector::chosenList()
{
    QFETCH(int, chosen);
    QFETCH(QList<int>, held);
    QFETCH(QList<int>, reread);
    ListFixture f;
    QVERIFY(openWith(f, QStringLiteral("chosen.ldb"), {1, 2, 1}));
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, true);
    // Without any choice being made the all entry is current, as it is the first one.
    QCOMPARE(selector.currentId(), -1);
    selector.setCurrentId(chosen);

    // Sheets stored after the selector read its list.
    f.sheet(QStringLiteral("Neu"), 1, 104);
    f.sheet(QStringLiteral("Paar2"), 2, 105);
    // The held list is asked for before the reread, so it cannot already contain what the reread
    // brings in.
    QCOMPARE(startNumbers(selector.getStartResultlist(false)), held);
    QCOMPARE(startNumbers(selector.getStartResultlist(true)), reread);
}

void TestPresentDisziSelector::newCompetitionReread()
{
    ListFixture f;
    QVERIFY(openWith(f, QStringLiteral("reread.ldb"), {1}));
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, true);
    selector.setCurrentId(singles);
    // Stored last but with the lowest start number: 100 comes before 101, so pairs must move ahead
    // of singles whatever the order of storing.
    f.sheet(QStringLiteral("Paar"), 2, 100);
    // The spy starts after setCurrentId, so its one signal can only come from setCompetition.
    QSignalSpy selected(&selector, &JorvDBSelector::entrySelected);
    // The id is the same as before; the call must read the competition again all the same.
    selector.setCompetition(f.competition);
    QCOMPARE(ids(selector), QList<int>({-1, pairs, singles}));
    // The chosen discipline stays chosen.
    QCOMPARE(selector.currentId(), singles);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(startNumbers(selector.getStartResultlist(false)), QList<int>({101}));
}

JORV_TEST_MAIN(TestPresentDisziSelector)

} // namespace tst_presentdisziselector
#include "tst_presentdisziselector.moc"
