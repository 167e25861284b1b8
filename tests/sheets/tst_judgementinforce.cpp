// Which judgement of a jury is in force, and which of them the office
// decided, read from a competition file: the rule on its cases, the names
// of the office's decisions checked against the rows they name (whatever
// another program did to a row), an older file's table read as it is or
// brought up to date, and every reader of the judgements (the sheet's own
// reading, the competition database's judgement query, the printed results
// list and the displays' results list) counting the same judgement of each
// jury on generated sheets.
#include "model/accompetitordata.h"
#include "model/judgementinforce.h"
#include "model/officedecisions.h"
#include "model/rorezarivivezedb.h"
#include "model/startergebnislist.h"
#include "lockholder.h"
#include "officefixture.h"
#include "rulesfixture.h"
#include "sheets/acstartresultlist.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>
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
    if (id > 0 && r.decided && !OfficeDecisions::mark(&o.db, id))
        return -1;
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

// Anna's sheet in a file of its own (its ID in sheet) with a row of jury 2
// (other) and, a minute later, a row of jury 1 (id), that one marked as the
// office's decision when decided; whether all were stored.
bool storeChiefsAndOfficesRow(OfficeFixture& o, const QString& file, bool decided, int& sheet, int& other, int& id)
{
    sheet = annaOf(o, file);
    if (sheet <= 0)
        return false;
    Row chiefs;
    chiefs.jury = 2;
    other = storeRow(o, sheet, chiefs, 100);
    Row office;
    office.minute = 1;
    office.decided = decided;
    id = storeRow(o, sheet, office, 200);
    return other > 0 && id > other;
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
    void decisionNamesItsRow_data();
    void decisionNamesItsRow();
    void olderDecisionTable_data();
    void olderDecisionTable();
    void previousVersionsName_data();
    void previousVersionsName();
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

    OfficeDecisions decisions;
    QVERIFY(decisions.read(&o.db, sheet, o.competition));
    const JudgementsInForce& inForce = decisions.inForce();
    const QStringList want = expected.split(QLatin1Char(' '));
    const QStringList byOffice = decided.split(QLatin1Char(' '));
    for (int jury = 1; jury <= 3; ++jury) {
        const int row = want.at(jury - 1).toInt();
        QCOMPARE(inForce.holds(jury), row > 0);
        if (row > 0) {
            QCOMPARE(inForce.judgement(jury).ID, ids.at(row - 1));
            QCOMPARE(inForce.state(jury), list.at(row - 1).state);
        }
        QCOMPARE(decisions.decided(jury), byOffice.at(jury - 1) == QLatin1String("1"));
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
    OfficeDecisions before;
    QVERIFY(before.read(&o.db, sheet, o.competition));
    QVERIFY(before.decided(1));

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
    OfficeDecisions after;
    QVERIFY(after.read(&o.db, sheet, o.competition));
    QCOMPARE(after.inForce().judgement(1).ID, id);
    QVERIFY(!after.decided(1));
}

void TestJudgementInForce::decisionNamesItsRow_data()
{
    QTest::addColumn<QString>("meanwhile");   // what another program did to the named row
    QTest::addColumn<bool>("decided");

    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("its stamp changed") << "UPDATE wertung SET timeStamp = timeStamp + 60 WHERE ID = %1;" << false;
    QTest::newRow("deleted, its ID given to a later row of the jury")
        << "DELETE FROM wertung WHERE ID = %1; INSERT INTO wertung (ID, WbID, WettID, timeStamp, State, Gericht, "
           "AbzugAusf) SELECT %1, WbID, WettID, timeStamp + 120, 4, 1, 250 FROM wertung WHERE ID = %2;"
        << false;
    QTest::newRow("deleted, its ID given to an earlier row of the jury")
        << "DELETE FROM wertung WHERE ID = %1; INSERT INTO wertung (ID, WbID, WettID, timeStamp, State, Gericht, "
           "AbzugAusf) SELECT %1, WbID, WettID, timeStamp - 120, 4, 1, 250 FROM wertung WHERE ID = %2;"
        << false;
    QTest::newRow("given to another jury") << "UPDATE wertung SET Gericht = 2 WHERE ID = %1;" << false;
    QTest::newRow("given to another sheet") << "UPDATE wertung SET WbID = WbID + 1 WHERE ID = %1;" << false;
}

// The office names a row of jury 1 its decision; another program that knows
// only the judgements changes the row under the name, or deletes it and
// gives its ID to a row of its own. Read through the office's reading of a
// sheet, the name counts only for the row it was given to: its ID, sheet,
// jury and stamp as stored.
void TestJudgementInForce::decisionNamesItsRow()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, decided);

    OfficeFixture o;
    int sheet = 0, other = 0, id = 0;
    QVERIFY(storeChiefsAndOfficesRow(o, QStringLiteral("names.ldb"), true, sheet, other, id));
    if (!meanwhile.isEmpty())
        QVERIFY(execOnFile(o.db.fileName, meanwhile.arg(id).arg(other).split(QLatin1Char(';'), Qt::SkipEmptyParts)));

    OfficeDecisions decisions;
    QVERIFY(decisions.read(&o.db, sheet, o.competition));
    QCOMPARE(decisions.decided(1), decided);
    QVERIFY(!decisions.decided(2));
    if (decisions.inForce().holds(1))
        QCOMPARE(decisions.inForce().judgement(1).ID, id);
}

void TestJudgementInForce::olderDecisionTable_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("asked");   // the held copy's question
    QTest::addColumn<QString>("kept");    // and the answers kept with it
    QTest::addColumn<QStringList>("held");   // the held copies afterwards: "start number:asked:kept"

    QTest::newRow("opened for writing, the copy decided over held")
        << false << QString() << QString() << QStringList();
    QTest::newRow("opened for writing, an answer kept with a question")
        << false << "2" << "1" << QStringList{"101:2:"};
    QTest::newRow("opened for reading") << true << QString() << QString() << QStringList{"101::"};
}

// A file of an older version: its table of the office's decisions named
// rows by ID, sheet and jury only, and its held copies kept the answers
// "Nein" and the copy a correction was made over. Opened for writing, it is
// brought up to date: each name takes the stamp of the row it names, the
// name of a row gone is dropped, the names still count, and what the held
// copy held for the juries decided (all of them without a question, those
// an answer kept else) is what they stand against, so that the same copy
// changes nothing; the question stays. Opened for reading, it is read as it
// is, its names by ID, sheet and jury, and nothing is written.
void TestJudgementInForce::olderDecisionTable()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, asked);
    QFETCH(QString, kept);
    QFETCH(QStringList, held);

    OfficeFixture o;
    const int sheet = annaOf(o, QStringLiteral("older.ldb"));
    QVERIFY(sheet > 0);
    Row office;
    office.decided = true;
    const int named = storeRow(o, sheet, office, 200);
    Row gone;
    gone.jury = 2;
    gone.decided = true;
    const int deleted = storeRow(o, sheet, gone, 210);
    QVERIFY(named > 0 && deleted > named);
    // The Chief's copy: jury 1 as the Chief judged it, jury 2.
    HeldCopy copy;
    copy.startNr = 101;
    copy.area = 1;
    copy.starter.StartNr = 101;
    for (int jury : {1, 2}) {
        Wertung_t w;
        std::memset(&w, 0, sizeof(w));
        w.Gericht = jury;
        w.State = JudgementFinal;
        w.AbzugAusf = 290 + jury;
        copy.judgements << w;
    }
    copy.asked = HeldCopy::juriesOf(asked);
    copy.kept = HeldCopy::juriesOf(kept);
    QVERIFY(o.db.keepHeldCopy(copy));
    const QString path = o.db.fileName;
    o.db.close();
    QVERIFY(execOnFile(path, {QStringLiteral("DROP TABLE handwertung;"),
                              QStringLiteral("CREATE TABLE handwertung ( ID INTEGER PRIMARY KEY, WbID INTEGER, Gericht "
                                             "INTEGER );"),
                              QStringLiteral("INSERT INTO handwertung VALUES (%1, %2, 1);").arg(named).arg(sheet),
                              QStringLiteral("INSERT INTO handwertung VALUES (%1, %2, 2);").arg(deleted).arg(sheet),
                              QStringLiteral("DELETE FROM wertung WHERE ID = %1;").arg(deleted)}));
    const QStringList before = freshView(path);

    QVERIFY(o.db.open(path, readOnly));
    OfficeDecisions decisions;
    QVERIFY2(decisions.read(&o.db, sheet, o.competition), qPrintable(o.db.lastError));
    QVERIFY(decisions.decided(1));
    QVERIFY(!decisions.inForce().holds(2));
    QCOMPARE(decisions.verdictOn(copy.judgements).named, readOnly ? QList<int>{1} : QList<int>());
    o.db.close();

    JorvDB other;
    QVERIFY(other.open(path, true));
    QueryResult rows;
    QVERIFY(other.query(QStringLiteral("SELECT StartNr, Kampfgerichte, Beibehalten FROM chiefkopie;"), rows));
    QStringList heldRows;
    for (const QStringList& row : qAsConst(rows.rows))
        heldRows << row.join(QLatin1Char(':'));
    QCOMPARE(heldRows, held);
    if (readOnly) {
        QCOMPARE(freshView(path), before);
        return;
    }
    QueryResult names;
    QVERIFY(other.query(QStringLiteral("SELECT h.ID, h.Stempel = w.timeStamp FROM handwertung h LEFT JOIN wertung w ON "
                                       "w.ID = h.ID;"),
                        names));
    QCOMPARE(names.rows, (QList<QStringList>{{QString::number(named), QStringLiteral("1")}}));
}

void TestJudgementInForce::previousVersionsName_data()
{
    QTest::addColumn<QString>("stamp");       // the name's stamp as written ("": the column left at its default)
    QTest::addColumn<QString>("meanwhile");   // what another program did to the named row then
    QTest::addColumn<QString>("then");        // "read" (opened read-only), "opened" (for writing), "saved", "failed"
    QTest::addColumn<bool>("decided");
    QTest::addColumn<QString>("name");        // afterwards: "as written" (the file untouched), "stamped", "gone"

    const QString otherJury = QStringLiteral("UPDATE wertung SET Gericht = 2 WHERE ID = %1;");
    const QString otherSheet =
        QStringLiteral("DELETE FROM wertung WHERE ID = %1; INSERT INTO wertung (ID, WbID, WettID, timeStamp, State, "
                       "Gericht, AbzugAusf) SELECT %1, WbID + 1, WettID, timeStamp, 4, 1, 250 FROM wertung WHERE ID = "
                       "%2;");
    QTest::newRow("opened read-only") << "" << "" << "read" << true << "as written";
    QTest::newRow("opened for writing") << "" << "" << "opened" << true << "stamped";
    QTest::newRow("a hand save while open") << "" << "" << "saved" << true << "stamped";
    QTest::newRow("a hand save that fails") << "" << "" << "failed" << true << "as written";
    QTest::newRow("stamp as empty text, opened for writing") << "''" << "" << "opened" << true << "stamped";
    QTest::newRow("stamp 0, opened for writing") << "0" << "" << "opened" << true << "stamped";
    QTest::newRow("stamp as empty text, a hand save") << "''" << "" << "saved" << true << "stamped";
    QTest::newRow("the row's stamp changed since, a hand save")
        << "" << "UPDATE wertung SET timeStamp = timeStamp + 60 WHERE ID = %1;" << "saved" << true << "stamped";
    QTest::newRow("its row given to another jury, read-only") << "" << otherJury << "read" << false << "as written";
    QTest::newRow("its row given to another jury, opened for writing") << "" << otherJury << "opened" << false
                                                                       << "gone";
    QTest::newRow("its ID given to a row of another sheet, read-only") << "" << otherSheet << "read" << false
                                                                       << "as written";
    QTest::newRow("its ID given to a row of another sheet, a hand save") << "" << otherSheet << "saved" << false
                                                                         << "gone";
    QTest::newRow("stamp 0, its row given to another jury, a hand save") << "0" << otherJury << "saved" << false
                                                                         << "gone";
}

// A file this version brought up to date (its names hold stamps), into
// which the previous version names a row of jury 1 the office's decision as
// it does: by ID, sheet and jury, the columns it does not know left at
// their default (or holding an empty text or 0). The name counts while its
// row's ID, sheet and jury match; the file's next write of the office's
// decisions (a hand save, or opening the file for writing) gives it the
// row's stamp in its own transaction, or drops it when its row is gone. A
// file opened read-only is read so and left as it is, and so is one whose
// save failed.
void TestJudgementInForce::previousVersionsName()
{
    QFETCH(QString, stamp);
    QFETCH(QString, meanwhile);
    QFETCH(QString, then);
    QFETCH(bool, decided);
    QFETCH(QString, name);

    OfficeFixture o;
    int sheet = 0, other = 0, id = 0;
    QVERIFY(storeChiefsAndOfficesRow(o, QStringLiteral("previous.ldb"), false, sheet, other, id));
    const QString path = o.db.fileName;
    QStringList statements;
    if (stamp.isEmpty())
        statements << QStringLiteral("INSERT OR REPLACE INTO handwertung (ID, WbID, Gericht) VALUES (%1, %2, 1);")
                          .arg(id)
                          .arg(sheet);
    else
        statements << QStringLiteral("INSERT OR REPLACE INTO handwertung (ID, WbID, Gericht, Stempel) VALUES (%1, %2, "
                                     "1, %3);")
                          .arg(id)
                          .arg(sheet)
                          .arg(stamp);
    statements += meanwhile.arg(id).arg(other).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QVERIFY(execOnFile(path, statements));
    const QStringList before = freshView(path);

    if (then == QLatin1String("read") || then == QLatin1String("opened")) {
        o.db.close();
        QVERIFY(o.db.open(path, then == QLatin1String("read")));
    } else {
        // Jury 3 scored by hand; a judgement of no sheet fails the save.
        ACJudgementData hand;
        hand.WbID = then == QLatin1String("saved") ? sheet : 0;
        hand.WettID = o.competition;
        hand.Gericht = 3;
        hand.State = JudgementFinal;
        hand.setPercentForm();
        hand.setPercentMarks({qMakePair(100, 1.5)});
        QList<ACJudgementData> stored{hand};
        QCOMPARE(o.db.storeHandJudgements(sheet, o.competition, stored, false), then == QLatin1String("saved"));
    }
    OfficeDecisions decisions;
    QVERIFY2(decisions.read(&o.db, sheet, o.competition), qPrintable(o.db.lastError));
    QCOMPARE(decisions.decided(1), decided);
    QVERIFY(!decisions.decided(2));
    o.db.close();

    if (name == QLatin1String("as written")) {
        QCOMPARE(freshView(path), before);
        return;
    }
    JorvDB file;
    QVERIFY(file.open(path, true));
    QueryResult names;
    QVERIFY(file.query(QStringLiteral("SELECT h.Stempel = w.timeStamp FROM handwertung h LEFT JOIN wertung w ON w.ID = "
                                      "h.ID WHERE h.Gericht = 1;"),
                       names));
    QCOMPARE(names.rows, name == QLatin1String("stamped") ? QList<QStringList>{{QStringLiteral("1")}}
                                                          : QList<QStringList>());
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
    OfficeDecisions decisions;
    QVERIFY(!decisions.read(&o.db, sheet, o.competition));
    QVERIFY(decisions.inForce().isEmpty());
    QVERIFY(!decisions.decided(1));
    other.release();
    QVERIFY(decisions.read(&o.db, sheet, o.competition));
    QVERIFY(decisions.decided(1));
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
