/*
 * Checks the conversion between ACJudgementData, which keeps 32 marks in one list, and the fixed
 * record Wertung_t, and the SQL text made from either. sample supplies a filled judgement for the
 * copy, round trip and SQL comparisons; emptyWertung supplies a zeroed record for tests that set
 * single fields. In the record, mark 0 is A, marks 1 to 30 are Uebung[0] to Uebung[29] and mark 31
 * is E. Tactical values leave the marks and go into nine separate slots T that name their mark by
 * number.
 */
#include "core/helpers.h"
#include "model/acjudgementdata.h"
#include "model/wertung.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstddef>
#include <cstring>

namespace tst_wertung {

namespace {

Wertung_t emptyWertung()
{
    Wertung_t w;
    memset(&w, 0, sizeof(w));
    return w;
}

ACJudgementData sample()
{
    ACJudgementData j;
    j.ID = 12;
    j.WbID = 4;
    j.WettID = 2;
    j.Startnummer = 33;
    j.timeStamp = QDateTime::fromSecsSinceEpoch(1700000000);
    j.State = 4;
    j.Gericht = 3;
    j.AbzugSchw = 1200;
    j.AbzugAusf = 410;
    j.Ansager = QStringLiteral("Änne");
    j.Schreiber = QStringLiteral("Bernd");
    j.Obmann = QStringLiteral("Carla");
    j.marks[0].X = 1;
    j.marks[0].P = 6;
    j.marks[1].S = 2;
    j.marks[7].P = 9;
    j.marks[30].W = 3;
    // Mark 30 is filled before mark 12 so that the tactical slots can be seen to follow the mark
    // number and not the order of assignment.
    j.marks[30].tacticalCount = 1;
    j.marks[30].tacticalPoints = 120;
    j.marks[12].tacticalCount = 2;
    j.marks[12].tacticalPoints = 40;
    j.marks[31].O = 5;
    j.times.total = 299;
    j.times.u2 = 4;
    // A negative value shows that the time fields keep their sign on the way into the record.
    j.times.u5 = -1;
    return j;
}

// Takes the record by value because sqlWertung changes the names in the record it is given; the
// caller's copy stays as it was.
QString sqlOf(Wertung_t w)
{
    char buffer[WERTUNG_SQL_BUFFER_SIZE];
    sqlWertung(buffer, &w);
    return fromText(buffer);
}

} // namespace

class TestWertung : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void toWertungCopiesFields();
    void roundTrip();
    void cutsLongValues();
    void tooManyTactical();
    void skipsTacticalOutOfRange_data();
    void skipsTacticalOutOfRange();
    void readsLatin1Names();
    void sqlWertungText();
    void sqlWertungMakesNamesSafe();
    void bothStatementsAgree();
};

void TestWertung::layout()
{
    QCOMPARE(sizeof(Wertung_t), size_t(372));
    QCOMPARE(offsetof(Wertung_t, Ansager), size_t(28));
    QCOMPARE(offsetof(Wertung_t, AbzugSchw), size_t(124));
    // Thirty exercises of five bytes fill 132 to 281, so A follows at 282. Nine tactical slots of
    // eight bytes from 292 on end at 364, where total begins.
    QCOMPARE(offsetof(Wertung_t, Uebung), size_t(132));
    QCOMPARE(offsetof(Wertung_t, A), size_t(282));
    QCOMPARE(offsetof(Wertung_t, E), size_t(287));
    QCOMPARE(offsetof(Wertung_t, T), size_t(292));
    QCOMPARE(sizeof(WertungTactical_t), size_t(8));
    QCOMPARE(offsetof(Wertung_t, total), size_t(364));
    QCOMPARE(offsetof(Wertung_t, u6), size_t(371));
}

void TestWertung::toWertungCopiesFields()
{
    const Wertung_t w = sample().toWertung();
    QCOMPARE(w.ID, 12);
    QCOMPARE(w.WbID, 4);
    QCOMPARE(w.WettID, 2);
    QCOMPARE(w.Startnummer, 33);
    QCOMPARE(w.timeStamp, 1700000000);
    QCOMPARE(w.State, 4);
    QCOMPARE(w.Gericht, 3);
    QCOMPARE(w.AbzugSchw, 1200);
    QCOMPARE(w.AbzugAusf, 410);
    QCOMPARE(QByteArray(w.Ansager), QStringLiteral("Änne").toUtf8());
    QCOMPARE(int(w.A.X), 1);
    QCOMPARE(int(w.A.P), 6);
    QCOMPARE(int(w.Uebung[0].S), 2);
    QCOMPARE(int(w.Uebung[6].P), 9);
    QCOMPARE(int(w.Uebung[29].W), 3);
    QCOMPARE(int(w.E.O), 5);
    // Tactical entries in mark order.
    QCOMPARE(int(w.T[0].LFD), 12);
    QCOMPARE(int(w.T[0].CNT), 2);
    QCOMPARE(w.T[0].PKT, 40);
    QCOMPARE(int(w.T[1].LFD), 30);
    QCOMPARE(w.T[1].PKT, 120);
    // LFD 0 marks a free slot, since the sample has just two marks with tactical values.
    QCOMPARE(int(w.T[2].LFD), 0);
    QCOMPARE(int(w.total), 299);
    QCOMPARE(int(w.u2), 4);
    QCOMPARE(int(w.u5), -1);
}

void TestWertung::roundTrip()
{
    const ACJudgementData j = sample();
    const Wertung_t w = j.toWertung();
    const ACJudgementData back(w);
    QVERIFY(back.isEqual(j));
    QVERIFY(j.isEqual(w));
    QCOMPARE(int(back.marks[30].tacticalCount), 1);
    QCOMPARE(int(back.marks[30].tacticalPoints), 120);
    QCOMPARE(back.timeStamp, j.timeStamp);
}

void TestWertung::cutsLongValues()
{
    ACJudgementData j = sample();
    j.Ansager = QString(40, QLatin1Char('a'));
    j.Obmann = QString(15, QChar(0x00e4)) + QStringLiteral("b"); // 31 bytes: the last ä does not fit whole
    j.times.total = 70000;
    const Wertung_t w = j.toWertung();
    // total has 16 bits in the record: 70000 - 65536 leaves 4464.
    QCOMPARE(int(w.total), 4464);
    // The field has 32 bytes and the last one is kept for the NUL, so 31 of the 40 letters remain.
    QCOMPARE(QByteArray(w.Ansager), QByteArray(31, 'a'));
    QCOMPARE(fromText(w.Obmann), QString(15, QChar(0x00e4)) + QStringLiteral("b"));
    // Sixteen times two bytes is 32, one too many. Cutting at 31 would split the last letter, so
    // it is dropped whole and 15 remain.
    j.Obmann = QString(16, QChar(0x00e4));
    const Wertung_t cut = j.toWertung();
    QCOMPARE(fromText(cut.Obmann), QString(15, QChar(0x00e4)));
}

void TestWertung::tooManyTactical()
{
    ACJudgementData j;
    for (int i = 1; i <= 11; ++i) {
        j.marks[i].tacticalCount = quint8(i);
        j.marks[i].tacticalPoints = quint16(i * 100);
    }
    // Must stand before the call that warns; QtTest also fails the test if the announced message
    // does not come.
    QTest::ignoreMessage(QtWarningMsg, "ACJudgementData::toWertung too many tactical!");
    const Wertung_t w = j.toWertung();
    for (int k = 0; k < 9; ++k) {
        QCOMPARE(int(w.T[k].LFD), k + 1);
        QCOMPARE(int(w.T[k].CNT), k + 1);
        QCOMPARE(w.T[k].PKT, (k + 1) * 100);
    }
    // Marks 10 and 11 found no free slot, so their tactical values are gone after the way back.
    const ACJudgementData back(w);
    QCOMPARE(int(back.marks[9].tacticalCount), 9);
    QCOMPARE(int(back.marks[10].tacticalCount), 0);
}

void TestWertung::skipsTacticalOutOfRange_data()
{
    QTest::addColumn<int>("lfd");
    QTest::addColumn<bool>("taken");
    // 0 means a free slot, and 31 would be the mark of E, which takes no tactical values from a
    // slot. Larger numbers lie outside the 32 marks.
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("30") << 30 << true;
    QTest::newRow("31") << 31 << false;
    QTest::newRow("200") << 200 << false;
}

void TestWertung::skipsTacticalOutOfRange()
{
    QFETCH(int, lfd);
    QFETCH(bool, taken);
    Wertung_t w = emptyWertung();
    // The slots before this one are empty, so reading must not stop at the first free slot.
    w.T[3].LFD = quint8(lfd);
    w.T[3].CNT = 2;
    w.T[3].PKT = 0x10064; // the low 16 bits are kept
    const ACJudgementData j(w);
    QCOMPARE(j.marks.size(), 32);
    int counted = 0;
    // Summing over all marks also catches a value that landed on the wrong mark.
    for (const ACJudgementMark& m : j.marks)
        counted += m.tacticalCount;
    QCOMPARE(counted, taken ? 2 : 0);
    if (taken)
        QCOMPARE(int(j.marks[lfd].tacticalPoints), 100);
}

void TestWertung::readsLatin1Names()
{
    Wertung_t w = emptyWertung();
    // The single byte fc is not valid UTF-8, so the name has to be read as Latin-1.
    strcpy(w.Ansager, "M\xfcller");
    memset(w.Obmann, 'x', sizeof(w.Obmann)); // no NUL: read up to the field's end
    const ACJudgementData j(w);
    QCOMPARE(j.Ansager, QStringLiteral("Müller"));
    QCOMPARE(j.Obmann, QString(32, QLatin1Char('x')));
}

void TestWertung::sqlWertungText()
{
    Wertung_t w = emptyWertung();
    w.WbID = 4;
    w.WettID = 1;
    w.Startnummer = 7;
    w.timeStamp = 1700000000;
    w.State = 2;
    w.Gericht = 1;
    strcpy(w.Ansager, "A");
    w.AbzugSchw = 900;
    w.AbzugAusf = 120;
    w.Uebung[0].X = 1;
    w.A.P = 3; // not written
    w.E.S = 2;
    w.T[0].LFD = 5;
    w.T[0].CNT = 1;
    w.T[0].PKT = 80;
    const QString sql = sqlOf(w);
    QVERIFY(sql.startsWith(QStringLiteral(
        "INSERT OR REPLACE INTO wertung VALUES (  NULL, 4, 1, 7, 1700000000, 2, 1,   'A', '', '', 900, 120, "
        "1, 0, 0, 0, 0 , 0, 0, 0, 0, 0 ")));
    QVERIFY(sql.endsWith(QStringLiteral(
        ", 0, 0, 0, 0 , 0, 0, 2, 0 , 5, 1, 80 , 0, 0, 0 , 0, 0, 0 , 0, 0, 0 , 0, 0, 0 , 0, 0, 0 , 0, 0, 0 , 0, 0, "
        "0 , 0, 0, 0  ); ")));
    // 196 commas separate 197 values: 12 head values, 150 for the exercises, 4 each for A and E,
    // and 27 for the tactical slots. The statement names no columns, so number and order must
    // match the table.
    QCOMPARE(sql.count(QLatin1Char(',')), 196);
    // An ID of 0 is written as NULL, which lets the database choose one; any other ID is written
    // as it is and replaces the row that has it.
    w.ID = 9;
    QVERIFY(sqlOf(w).startsWith(QStringLiteral("INSERT OR REPLACE INTO wertung VALUES (  9, 4, ")));
}

void TestWertung::sqlWertungMakesNamesSafe()
{
    Wertung_t w = emptyWertung();
    strcpy(w.Ansager, "a\"b;c");
    strcpy(w.Schreiber, "x\\y&z");
    memset(w.Obmann, 'o', sizeof(w.Obmann)); // no NUL: cut to 31 bytes
    // sqlOf would work on a copy, but here the changed names in w itself are checked as well.
    char buffer[WERTUNG_SQL_BUFFER_SIZE];
    sqlWertung(buffer, &w);
    const QString sql = fromText(buffer);
    // The double quote becomes a single quote in the record and is doubled in the SQL text so that
    // it does not end the string.
    QVERIFY(sql.contains(QStringLiteral("'a''b,c', 'x/y+z', '%1'").arg(QString(31, QLatin1Char('o')))));
    QCOMPARE(QByteArray(w.Ansager), QByteArray("a'b,c"));
    QCOMPARE(QByteArray(w.Schreiber), QByteArray("x/y+z"));
    QCOMPARE(int(w.Obmann[31]), 0);
}

void TestWertung::bothStatementsAgree()
{
    ACJudgementData j = sample();
    j.Schreiber = QStringLiteral("Ber;nd \"B\"");
    const QString own = j.sqlInsertUpdate();
    // simplified joins runs of white space, so the two texts may differ in spacing but not in
    // values or their order.
    QCOMPARE(sqlOf(j.toWertung()).simplified(), own);
    j.ID = 0;
    QCOMPARE(sqlOf(j.toWertung()).simplified(), j.sqlInsertUpdate());
}

JORV_TEST_MAIN(TestWertung)

} // namespace tst_wertung
#include "tst_wertung.moc"
