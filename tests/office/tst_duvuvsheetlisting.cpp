// The office's score-sheet list: rows of judged, absent and out-of-
// competition sheets, rows following stored judgements, no context menu.
#include "adminbed.h"
#include "entriesfixture.h"
#include "eventwatch.h"
#include "model/acjudgementdata.h"
#include "model/wertunglistedb.h"
#include "office/duvuvsheetlisting.h"
#include "testsupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include "testmain.h"

#include <memory>

namespace tst_duvuvsheetlisting {

namespace {

// Republishes the base's tree so tests can read its rows, and ties the bed's store to the list.
// Without the two connections a row would keep the look it had when the list was built.
class SheetList : public DuvuvSheetListing
{
public:
    // The list gets pointers into the bed, so the bed has to outlive it. The tests keep the list
    // on the stack, and cleanup() frees the bed only after the test function has returned.
    SheetList(AdminBed& bed) : DuvuvSheetListing(nullptr, &bed.office.db, &bed.rules, true, false)
    {
        // Storing and removing a judgement lead to the same slot, so one update path serves both.
        connect(&bed.office.db, &WertungListeDB::signalWertungChanged, this, &DuvuvSheetListing::updateWertung);
        connect(&bed.office.db, &WertungListeDB::signalWertungRemoved, this, &DuvuvSheetListing::updateWertung);
    }
    using DuvuvSheetListing::tree;
};

// Travels through the data tables as int, hence the int(...) casts on both sides of the
// comparisons.
enum Look { Plain, StruckThrough, Disabled };

// Disabled is tested first, so a closed row counts as Disabled even if its font is struck out as
// well. Only the font of column 0 is looked at.
Look lookOf(const QTreeWidgetItem* row)
{
    if (!(row->flags() & Qt::ItemIsEnabled))
        return Disabled;
    return row->font(0).strikeOut() ? StruckThrough : Plain;
}

} // namespace

class TestDuvuvSheetListing : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void judgementsShape_data();
    void judgementsShape();
    void judgementsOverCompetitions_data();
    void judgementsOverCompetitions();
    void outOfCompetitionAtConstruction();
    void storedJudgementRebuildsRow();
    void rowsAfterClubFilter();
    void noContextMenu();

private:
    // Built anew by init() for each data row, so judgements of one row never reach the next.
    std::unique_ptr<AdminBed> bed;
};

void TestDuvuvSheetListing::init()
{
    bed = std::make_unique<AdminBed>();
    // A failed check in init() keeps the test function from running, so the tests use bed->office
    // without checking it again.
    QVERIFY(bed->ok);
}

void TestDuvuvSheetListing::cleanup()
{
    bed.reset();
}

void TestDuvuvSheetListing::judgementsShape_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("look");
    QTest::newRow("none") << QList<int>{} << int(Plain);
    QTest::newRow("absent") << QList<int>{ 6 } << int(StruckThrough);
    QTest::newRow("certificate") << QList<int>{ 5 } << int(StruckThrough);
    QTest::newRow("final") << QList<int>{ 4 } << int(Disabled);
    QTest::newRow("running") << QList<int>{ 1 } << int(Disabled);
    // The absence is stored first and the final judgement second. The row must be closed, although
    // an absence alone would only strike it through.
    QTest::newRow("absent and final") << QList<int>{ 6, 4 } << int(Disabled);
}

void TestDuvuvSheetListing::judgementsShape()
{
    QFETCH(QList<int>, states);
    QFETCH(int, look);

    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    // This second sheet gets no judgement and has to stay Plain, which shows that a judgement is
    // matched to its own sheet.
    const int other = bed->sheet(QStringLiteral("Berta Bär"));
    // Stored before the list exists, so this covers how the rows are first built, not the update
    // slot. For "none" the loop does not run.
    for (int state : states)
        QVERIFY(bed->office.judge(sheet, 1, state, 0, 0) > 0);
    SheetList list(*bed);

    QTreeWidgetItem* row = sheetRow(list.tree, sheet);
    QVERIFY(row);
    QCOMPARE(int(lookOf(row)), look);
    QCOMPARE(row->text(0), QStringLiteral("Anna Adler"));
    QCOMPARE(int(lookOf(sheetRow(list.tree, other))), int(Plain));
}

void TestDuvuvSheetListing::judgementsOverCompetitions_data()
{
    // The sheet's judgement in each of the file's two competitions: an
    // absence mark (5 certificate, 6 absent), a final one (4), none (0).
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("look");
    // With 0 for the first competition, the only mark lies in the newly inserted one, so the list
    // has to look beyond the fixture's own competition.
    QTest::newRow("absent in one") << 0 << int(JudgementAbsent) << int(StruckThrough);
    QTest::newRow("absent in both") << int(JudgementAbsent) << int(JudgementAbsent) << int(StruckThrough);
    QTest::newRow("certificate in one, absent in the other")
        << int(JudgementAttest) << int(JudgementAbsent) << int(StruckThrough);
    QTest::newRow("judged in one") << 0 << int(JudgementFinal) << int(Disabled);
    QTest::newRow("judged in one, absent in the other") << int(JudgementAbsent) << int(JudgementFinal) << int(Disabled);
}

// A sheet marked absent in every competition that has a judgement of it may
// still be opened (to change its mark): struck through, as when one
// competition marked it; judged in any competition, it is closed.
void TestDuvuvSheetListing::judgementsOverCompetitions()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, look);

    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    Competition other = newCompetition(QStringLiteral("Meisterschaft"), QStringLiteral("Kassel"), QDate(2025, 6, 1));
    // Index 0 is the fixture's competition and index 1 the new one, in step with states below.
    const int competitions[] = {bed->office.competition, bed->office.db.insertWettkampf(other)};
    QVERIFY(competitions[1] > 0);
    const int states[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        if (states[i] == JudgementAttest || states[i] == JudgementAbsent) {
            // The last argument tells certificate from absent. For {5, 6} the calls are
            // setAbsent(sheet, first, true) and setAbsent(sheet, second, false).
            QVERIFY(bed->office.db.setAbsent(sheet, competitions[i], states[i] == JudgementAttest));
        } else if (states[i] != 0) {
            // judge() takes no competition, so the fixture's current one is switched for the call.
            // It is put back before the QVERIFY, which leaves the function on failure.
            const int current = bed->office.competition;
            bed->office.competition = competitions[i];
            const int stored = bed->office.judge(sheet, 1, states[i], 0, 0);
            bed->office.competition = current;
            QVERIFY(stored > 0);
        }
    }
    SheetList list(*bed);

    QTreeWidgetItem* row = sheetRow(list.tree, sheet);
    QVERIFY(row);
    QCOMPARE(int(lookOf(row)), look);
    QCOMPARE(row->text(0), QStringLiteral("Anna Adler"));
}

void TestDuvuvSheetListing::outOfCompetitionAtConstruction()
{
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    const int elsewhere = bed->sheet(QStringLiteral("Berta Bär"));
    bed->office.db.setOOC(bed->office.competition, sheet);
    // A mark under a different competition id must not give the row its "(AK)" suffix.
    bed->office.db.setOOC(bed->office.competition + 1, elsewhere);
    SheetList list(*bed);

    QCOMPARE(sheetRow(list.tree, sheet)->text(0), QStringLiteral("Anna Adler (AK)"));
    QCOMPARE(sheetRow(list.tree, elsewhere)->text(0), QStringLiteral("Berta Bär"));
}

void TestDuvuvSheetListing::storedJudgementRebuildsRow()
{
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    // Built before anything is stored, so the looks checked below can only come from the connected
    // signals.
    SheetList list(*bed);
    QCOMPARE(int(lookOf(sheetRow(list.tree, sheet))), int(Plain));

    QVERIFY(bed->office.db.setAbsent(sheet, bed->office.competition, false));
    // The row is looked up again after each change instead of keeping the pointer, as the update
    // may replace the item.
    QCOMPARE(int(lookOf(sheetRow(list.tree, sheet))), int(StruckThrough));
    // Stored as the newest of its jury, as the judges' stations store it.
    ACJudgementData judgement;
    judgement.WbID = sheet;
    judgement.WettID = bed->office.competition;
    judgement.Gericht = 1;
    judgement.State = JudgementFinal;
    QList<ACJudgementData> judgements{ judgement };
    QVERIFY(bed->office.db.insertJudgements(judgements));
    QCOMPARE(int(lookOf(sheetRow(list.tree, sheet))), int(Disabled));
}

void TestDuvuvSheetListing::rowsAfterClubFilter()
{
    const int sheet = bed->sheet(QStringLiteral("Anna Adler"));
    QVERIFY(bed->office.judge(sheet, 1, 4, 0, 0) > 0);
    bed->office.db.setOOC(bed->office.competition, sheet);
    SheetList list(*bed);
    // Filtering by club must leave the suffix and the closed look in place; both were stored
    // before the list was built.
    list.setSingleVerein(bed->club);

    QTreeWidgetItem* row = sheetRow(list.tree, sheet);
    QVERIFY(row);
    QCOMPARE(row->text(0), QStringLiteral("Anna Adler (AK)"));
    QCOMPARE(int(lookOf(row)), int(Disabled));
}

void TestDuvuvSheetListing::noContextMenu()
{
    bed->sheet(QStringLiteral("Anna Adler"));
    SheetList list(*bed);
    list.show();
    // Gives the list a current row, so a missing menu is not just due to nothing being selected.
    list.tree->setCurrentItem(list.tree->topLevelItem(0));
    // A menu that opened anyway is closed again and remembered: one that
    // runs its own loop by the closer's tick inside it, one that stays open
    // by the closer's tick once what the event queued has run.
    bool menuShown = false;
    int looks = 0;
    // Declared after the two variables its handler captures by reference, so it is destroyed
    // before them and cannot tick into dead locals.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&menuShown, &looks] {
        ++looks;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    closer.start(20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(&list, &event);
    QVERIFY(runQueued());
    const int looked = looks;
    // Waits for a tick later than the queued work: if looks was 3 after runQueued(), it has to
    // reach 4 before menuShown is trusted.
    QTRY_VERIFY(looks > looked);
    QVERIFY(!menuShown);
}

JORV_TEST_MAIN(TestDuvuvSheetListing)

} // namespace tst_duvuvsheetlisting
#include "tst_duvuvsheetlisting.moc"
