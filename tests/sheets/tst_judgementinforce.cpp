// Which judgement of a jury is in force, read from a competition file: the
// rule on its cases, and every reader of the judgements (the sheet's own
// reading, the competition database's judgement query, the printed results
// list and the displays' results list) counting the same judgement of each
// jury on generated sheets.
#include "model/accompetitordata.h"
#include "model/judgementinforce.h"
#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"
#include "lockholder.h"
#include "officefixture.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <random>

namespace tst_judgementinforce {

namespace {

// A stored row: "jury:state:minute[:p][:h]" (p: the percentage form, h:
// named as the office's decision), its execution deduction its position in
// the list, from 1.
struct Row
{
    int jury = 1;
    int state = JudgementFinal;
    int minute = 0;
    bool percent = false;
    bool decided = false;
};

QList<Row> rowsOf(const QString& text)
{
    QList<Row> rows;
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        Row r;
        r.jury = f.value(0).toInt();
        r.state = f.value(1).toInt();
        r.minute = f.value(2).toInt();
        r.percent = f.mid(3).contains(QStringLiteral("p"));
        r.decided = f.mid(3).contains(QStringLiteral("h"));
        rows << r;
    }
    return rows;
}

int storeRow(OfficeFixture& o, int sheet, const Row& r, int execution, int difficulty = 100, int tactical = 0)
{
    ACJudgementData j;
    j.WbID = sheet;
    j.Gericht = r.jury;
    j.State = r.state;
    j.AbzugSchw = difficulty;
    j.AbzugAusf = execution;
    if (tactical) {
        j.marks[4].tacticalCount = 1;
        j.marks[4].tacticalPoints = quint16(tactical);
    }
    if (r.percent) {
        j.setPercentForm();
        j.setPercentMarks({qMakePair(100, difficulty / 100.0)});
    }
    const int id = o.store(j, QDateTime(officeFixtureDate(), QTime(10, 0), Qt::UTC).addSecs(60 * r.minute));
    if (id > 0 && r.decided) {
        j.ID = id;
        if (!JudgementsInForce::markDecided(&o.db, {j}))
            return -1;
    }
    return id;
}

// A file of its own with one sheet, start number 101; its ID, or -1.
int annaOf(OfficeFixture& o, const QString& file)
{
    if (!o.open(file))
        return -1;
    const int club = o.club(QStringLiteral("RV Halle"), QStringLiteral("SBV"));
    const int sheet = o.entry(QStringLiteral("Anna"), club, 1, {o.athlete("Anna", "Berg", club)}, 9000);
    o.start(sheet, 101);
    return sheet;
}

} // namespace

class TestJudgementInForce : public QObject
{
    Q_OBJECT
private slots:
    void inForce_data();
    void inForce();
    void decisionsGoWithTheirRows_data();
    void decisionsGoWithTheirRows();
    void decisionsUnreadAreAFailure();
    void readersAgree();
};

void TestJudgementInForce::inForce_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("expected");   // per jury 1..3: the row (from 1) in force, 0 for none
    QTest::addColumn<int>("sheetState");
    QTest::addColumn<QString>("decided");    // per jury: 1 decided by the office

    QTest::newRow("none") << "" << "0 0 0" << 7 << "0 0 0";
    QTest::newRow("one per jury") << "1:4:1 2:4:1 3:4:1" << "1 2 3" << 4 << "0 0 0";
    QTest::newRow("later row of a jury") << "1:4:1 1:4:5" << "2 0 0" << 4 << "0 0 0";
    QTest::newRow("later row read first") << "1:4:5 1:4:1" << "1 0 0" << 4 << "0 0 0";
    QTest::newRow("equal stamps: the first read") << "2:4:3 2:4:3" << "0 1 0" << 4 << "0 0 0";
    QTest::newRow("an aborted row after a final one") << "1:4:1 1:2:2" << "2 0 0" << 2 << "0 0 0";
    QTest::newRow("a hand correction after the station's")
        << "1:4:1 2:4:1 2:4:4:p" << "1 3 0" << 4 << "0 1 0";
    QTest::newRow("the highest jury decides the state") << "1:2:1 2:4:1" << "1 2 0" << 4 << "0 0 0";
    QTest::newRow("the highest jury decides the state, whatever its time") << "3:1:1 1:4:9" << "2 0 1" << 1
                                                                             << "0 0 0";
    QTest::newRow("rows of no jury") << "0:4:9 4:4:9 2:4:1" << "0 3 0" << 4 << "0 0 0";
    QTest::newRow("absence mark") << "1:6:1" << "1 0 0" << 6 << "0 0 0";
    QTest::newRow("an aborted jury stored again as final by the office")
        << "1:2:1 2:2:1 1:4:4:p:h 2:4:4:h" << "3 4 0" << 4 << "1 1 0";
    QTest::newRow("the office's row superseded by a later one") << "1:4:1:h 1:4:4" << "2 0 0" << 4 << "0 0 0";
    QTest::newRow("the office's row beside a station's") << "1:4:1:h 2:4:2" << "1 2 0" << 4 << "1 0 0";
    QTest::newRow("a percentage row of a file without the office's names") << "2:4:3:p" << "0 1 0" << 4
                                                                            << "0 1 0";
}

void TestJudgementInForce::inForce()
{
    QFETCH(QString, rows);
    QFETCH(QString, expected);
    QFETCH(int, sheetState);
    QFETCH(QString, decided);

    OfficeFixture o;
    const int sheet = annaOf(o, QStringLiteral("inforce.ldb"));
    QVERIFY(sheet > 0);
    QList<int> ids;
    const QList<Row> list = rowsOf(rows);
    for (int i = 0; i < list.size(); ++i) {
        ids << storeRow(o, sheet, list.at(i), i + 1);
        QVERIFY(ids.last() > 0);
    }

    JudgementsInForce inForce;
    QVERIFY(inForce.readWithDecisions(&o.db, sheet, o.competition));
    const QStringList want = expected.split(QLatin1Char(' '));
    const QStringList byOffice = decided.split(QLatin1Char(' '));
    for (int jury = 1; jury <= 3; ++jury) {
        const int row = want.at(jury - 1).toInt();
        QCOMPARE(inForce.holds(jury), row > 0);
        if (row > 0) {
            QCOMPARE(inForce.judgement(jury).ID, ids.at(row - 1));
            QCOMPARE(inForce.state(jury), list.at(row - 1).state);
        }
        QCOMPARE(inForce.decidedAtOffice(jury), byOffice.at(jury - 1) == QLatin1String("1"));
        QCOMPARE(inForce.form(jury) == JudgementForm::Percent, row > 0 && list.at(row - 1).percent);
    }
    QCOMPARE(inForce.sheetState(), sheetState);

    // The sheet's reading of the model gives the same.
    ACJudgementList latest;
    int state = 0;
    QVERIFY(o.db.getLatestJudgements(latest, sheet, o.competition, &state));
    QCOMPARE(state, sheetState);
    QCOMPARE(latest.size(), inForce.juries().size());
}

void TestJudgementInForce::decisionsGoWithTheirRows_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the sheet's judgements deleted") << "sheet";
    QTest::newRow("all judgements deleted") << "all";
    QTest::newRow("the row deleted") << "row";
}

// The office's name of a row goes when the row goes: a new row of the same
// sheet and jury, which SQLite may give the freed row ID, is not the
// office's decision.
void TestJudgementInForce::decisionsGoWithTheirRows()
{
    QFETCH(QString, how);

    OfficeFixture o;
    const int sheet = annaOf(o, QStringLiteral("decisions.ldb"));
    QVERIFY(sheet > 0);
    Row decided;
    decided.decided = true;
    const int id = storeRow(o, sheet, decided, 100);
    QVERIFY(id > 0);
    JudgementsInForce before;
    QVERIFY(before.readWithDecisions(&o.db, sheet, o.competition));
    QVERIFY(before.decidedAtOffice(1));

    if (how == QLatin1String("sheet"))
        QVERIFY(o.db.deleteSheetJudgements(sheet));
    else if (how == QLatin1String("all"))
        QVERIFY(o.db.deleteWertungen(0));
    else {
        // A final judgement of a competition is not deleted on its own: the
        // same row out of any competition.
        QVERIFY(o.db.exec(QStringLiteral("UPDATE wertung SET WettID = 0 WHERE ID = %1;").arg(id)));
        QVERIFY(o.db.deleteJudgement(id));
    }
    const int again = storeRow(o, sheet, Row(), 200);
    QCOMPARE(again, id);   // the freed row ID given out again
    JudgementsInForce after;
    QVERIFY(after.readWithDecisions(&o.db, sheet, o.competition));
    QCOMPARE(after.judgement(1).ID, id);
    QVERIFY(!after.decidedAtOffice(1));
}

// A file another program holds: the decisions cannot be read, which is a
// failure, never "nothing decided".
void TestJudgementInForce::decisionsUnreadAreAFailure()
{
    OfficeFixture o;
    const int sheet = annaOf(o, QStringLiteral("held.ldb"));
    QVERIFY(sheet > 0);
    Row decided;
    decided.decided = true;
    QVERIFY(storeRow(o, sheet, decided, 100) > 0);

    LockHolder other(o.db.fileName, LockHolder::Exclusive);
    QVERIFY(other.took());
    JudgementsInForce inForce;
    QVERIFY(!inForce.readWithDecisions(&o.db, sheet, o.competition));
    QVERIFY(inForce.isEmpty());
    QVERIFY(!inForce.decidedAtOffice(1));
    other.release();
    QVERIFY(inForce.readWithDecisions(&o.db, sheet, o.competition));
    QVERIFY(inForce.decidedAtOffice(1));
}

// Generated sheets of rows of every jury number, state, form and of equal
// stamps: the competition database's judgement query, the printed results
// list and the results list of the displays count exactly the judgements in
// force of each sheet.
void TestJudgementInForce::readersAgree()
{
    OfficeFixture o;
    QVERIFY(o.open(QStringLiteral("readers.ldb")));
    const int club = o.club(QStringLiteral("RV Halle"), QStringLiteral("SBV"));
    std::mt19937 random(20250601);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    QList<int> sheets;
    for (int i = 0; i < 300; ++i) {
        const int athlete = o.athlete(QStringLiteral("V%1").arg(i), QStringLiteral("N%1").arg(i), club);
        const int sheet = o.entry(QStringLiteral("Bogen %1").arg(i), club, 1, {athlete}, 8000 + pick(2000));
        QVERIFY(sheet > 0);
        o.start(sheet, 101 + i);
        sheets << sheet;
        const int rows = pick(7);
        for (int r = 0; r < rows; ++r) {
            Row row;
            const int juryDraw = pick(12);
            row.jury = juryDraw < 10 ? 1 + juryDraw % 3 : (juryDraw == 10 ? 0 : 4);
            const int stateDraw = pick(10);
            row.state = stateDraw < 6 ? JudgementFinal : 1 + stateDraw % 3;
            row.minute = pick(4);
            row.percent = pick(3) == 0;
            QVERIFY(storeRow(o, sheet, row, pick(400), pick(300), pick(3) ? 0 : pick(200)) > 0);
        }
    }

    const ACStartResultlist printed(&o.db, nullptr, o.competition, -1);
    StartErgebnisList displays;
    QVERIFY(o.db.getErgebnisListe(displays, o.competition, 0, QString()));
    int finals = 0;
    for (int i = 0; i < sheets.size(); ++i) {
        const int sheet = sheets.at(i);
        const int startNr = 101 + i;
        const QByteArray name = QByteArray::number(startNr);
        JudgementsInForce inForce;
        QVERIFY(inForce.read(&o.db, sheet, o.competition));
        const ACJudgementList list = inForce.list();

        // The judgement query of the competition database.
        Wertung_t filter;
        std::memset(&filter, 0, sizeof(filter));
        filter.WbID = sheet;
        filter.WettID = o.competition;
        WertungList plain;
        QVERIFY(o.db.getWertung(plain, &filter));
        if (plain.count() > 1) {
            QList<int> ids;
            for (const Wertung_t* w : qAsConst(plain.items))
                ids << w->ID;
            QList<int> inForceIds;
            for (const ACJudgementData& j : list)
                inForceIds << j.ID;
            QVERIFY2(ids == inForceIds, name.constData());
        }

        // The printed results list.
        const ACStartResult* entry = nullptr;
        for (const ACStartResult& e : printed.entries) {
            if (e.startNumber == startNr)
                entry = &e;
        }
        QVERIFY2(entry, name.constData());
        QVERIFY2(entry->state == inForce.sheetState(), name.constData());
        if (inForce.sheetState() == JudgementFinal) {
            ++finals;
            QVERIFY2(entry->result == entry->declared - list.average().totalDeduction, name.constData());
        }

        // The displays' list counts them as the results list does.
        const StartErgebnisList_t* shown = nullptr;
        for (const StartErgebnisList_t* e : qAsConst(displays.items)) {
            if (e && e->StartNr == startNr)
                shown = e;
        }
        QVERIFY2(shown, name.constData());
        const StartErgebnisList_t expected = displayedEntry(*shown, inForce);
        QVERIFY2(shown->result == expected.result, name.constData());
        QVERIFY2(shown->avgExecution == expected.avgExecution, name.constData());
        QVERIFY2(shown->lastTime == expected.lastTime, name.constData());
    }
    // The generated sheets hold every kind.
    QVERIFY(finals > 50 && finals < 250);
}

JORV_TEST_MAIN(TestJudgementInForce)

} // namespace tst_judgementinforce
#include "tst_judgementinforce.moc"
