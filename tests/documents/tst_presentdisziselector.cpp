// The discipline chooser of the list documents: its entries in order of
// first appearance, the all entry, and the list it gives, cut from the held
// list or read anew.
#include "documents/presentdisziselector.h"
#include "frame/jorvcombobox.h"
#include "listfixture.h"
#include "testsupport.h"

#include <QtTest>

namespace {

QList<int> ids(const PresentDisziSelector& selector)
{
    QList<int> result;
    for (int i = 0; i < selector.comboBox()->count(); ++i)
        result << selector.comboBox()->itemData(i).toInt();
    return result;
}

} // namespace

class TestPresentDisziSelector : public QObject
{
    Q_OBJECT
private slots:
    void emptyCompetition_data();
    void emptyCompetition();
    void disciplinesInOrderOfFirstAppearance();
    void allDisciplines();
    void oneDiscipline();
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
    QVERIFY(selector.getStartResultlist(false).entries.isEmpty());
    QVERIFY(selector.getStartResultlist(true).entries.isEmpty());
    if (withAll)
        QCOMPARE(selector.currentText(), QStringLiteral("alle Disziplinen"));

    // Nothing to choose is nothing to list, also once sheets are stored.
    if (!withAll) {
        f.sheet(QStringLiteral("Berg"), 1, 101);
        QCOMPARE(selector.currentId(), 0);
        QVERIFY(selector.getStartResultlist(false).entries.isEmpty());
        QVERIFY(selector.getStartResultlist(true).entries.isEmpty());
    }
}

void TestPresentDisziSelector::disciplinesInOrderOfFirstAppearance()
{
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("order.ldb")));
    f.sheet(QStringLiteral("Paar"), 2, 101);
    f.sheet(QStringLiteral("Berg"), 1, 102);
    f.sheet(QStringLiteral("Paar2"), 2, 103);
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, true);
    QCOMPARE(ids(selector), QList<int>({-1, pairs, singles}));
    QCOMPARE(selector.comboBox()->itemText(1), QStringLiteral("2er Kunst Elite Frauen"));
    QCOMPARE(selector.comboBox()->itemText(2), QStringLiteral("1er Kunst Elite Frauen"));

    PresentDisziSelector plain(nullptr, &f.db, &f.rules, f.competition, false);
    QCOMPARE(ids(plain), QList<int>({pairs, singles}));
}

void TestPresentDisziSelector::allDisciplines()
{
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("all.ldb")));
    f.sheet(QStringLiteral("Berg"), 1, 101);
    f.sheet(QStringLiteral("Paar"), 2, 102);
    f.sheet(QStringLiteral("Tal"), 1, 103);
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, true);
    QCOMPARE(selector.currentId(), -1);

    // A sheet stored after the selector read its list.
    f.sheet(QStringLiteral("Neu"), 1, 104);
    QCOMPARE(startNumbers(selector.getStartResultlist(false)), QList<int>({101, 102, 103}));
    QCOMPARE(startNumbers(selector.getStartResultlist(true)), QList<int>({101, 102, 103, 104}));
}

void TestPresentDisziSelector::oneDiscipline()
{
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("one.ldb")));
    f.sheet(QStringLiteral("Berg"), 1, 101);
    f.sheet(QStringLiteral("Paar"), 2, 102);
    f.sheet(QStringLiteral("Tal"), 1, 103);
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, true);
    selector.setCurrentId(singles);
    f.sheet(QStringLiteral("Neu"), 1, 104);
    f.sheet(QStringLiteral("Paar2"), 2, 105);
    QCOMPARE(startNumbers(selector.getStartResultlist(false)), QList<int>({101, 103}));
    QCOMPARE(startNumbers(selector.getStartResultlist(true)), QList<int>({101, 103, 104}));
}

void TestPresentDisziSelector::newCompetitionReread()
{
    ListFixture f;
    QVERIFY(f.open(QStringLiteral("reread.ldb")));
    f.sheet(QStringLiteral("Berg"), 1, 101);
    PresentDisziSelector selector(nullptr, &f.db, &f.rules, f.competition, true);
    selector.setCurrentId(singles);
    f.sheet(QStringLiteral("Paar"), 2, 100);
    QSignalSpy selected(&selector, &JorvDBSelector::entrySelected);
    selector.setCompetition(f.competition);
    QCOMPARE(ids(selector), QList<int>({-1, pairs, singles}));
    // The chosen discipline stays chosen.
    QCOMPARE(selector.currentId(), singles);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(startNumbers(selector.getStartResultlist(false)), QList<int>({101}));
}

QTEST_MAIN(TestPresentDisziSelector)
#include "tst_presentdisziselector.moc"
