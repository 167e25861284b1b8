/*
 * Checks how alike two judgements of one sheet come out, first on bare number series and then on
 * whole sheets. The series tests call korrelation directly with table rows; the others fill
 * Wertung_t marks, hang them on a Wertungsbogen and read the records getKorrelation leaves in the
 * list. Each record holds one value per mark kind for one pair of judgements.
 */
#include "entriesfixture.h"
#include "model/starter_t.h"
#include "sheetfixture.h"
#include "sheets/wertungsbogen.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <cstring>

namespace tst_korrelation {

namespace {

// A judgement whose exercise marks of one kind (0 X, 1 W, 2 S, 3 O, 4 P)
// are the given counts, from exercise place 0.
Wertung_t marked(int kind, const QList<int>& counts)
{
    Wertung_t w;
    memset(&w, 0, sizeof(w));
    for (int i = 0; i < counts.size(); ++i) {
        WertungMark_t& m = w.Uebung[i];
        // The order of these pointers is what gives kind its meaning; each count has to fit into a
        // quint8.
        quint8* fields[] = {&m.X, &m.W, &m.S, &m.O, &m.P};
        *fields[kind] = quint8(counts.at(i));
    }
    return w;
}

// The five values, rounded to nine decimals.
QList<double> values(const Korrelation& k)
{
    QList<double> out;
    // Rounding lets the tests compare with exact literals: 0.7499999999 becomes 750000000 / 1e9 =
    // 0.75.
    for (double v : {k.x, k.w, k.s, k.o, k.p})
        out << double(qRound64(v * 1e9)) / 1e9;
    return out;
}

} // namespace

// The correlations of a sheet with these codes and two judgements; the
// list handed in holds a stale record, which must go.
QList<Korrelation> correlate(const QStringList& codes, Wertung_t first, Wertung_t second)
{
    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);
    setPlainCodes(entry, codes);
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    // The sheet gets pointers to the by-value parameters, which outlive it as it is a local of
    // this function.
    sheet.wertungen.append(&first);
    sheet.wertungen.append(&second);
    QList<Korrelation> list;
    list.append(Korrelation());
    sheet.getKorrelation(list);
    return list;
}

class TestKorrelation : public QObject
{
    Q_OBJECT
private slots:
    void series_data();
    void series();
    void pairsInOrder();
    void identicalJudgements();
    void startAndEndMarks();
    void onlyFilledPlaces();
    void withoutExercises();
};

// Two rules meet in these rows. If both series vary, the result is the absolute value of the
// correlation coefficient; if one is constant, it is 1 minus the distance of the means, not below
// 0.
void TestKorrelation::series_data()
{
    QTest::addColumn<QList<double>>("a");
    QTest::addColumn<QList<double>>("b");
    QTest::addColumn<double>("expected");

    QTest::newRow("identical") << QList<double>{1, 0, 2, 3} << QList<double>{1, 0, 2, 3} << 1.0;
    QTest::newRow("one constant, means 0.25 apart") << QList<double>{0, 0, 0, 0} << QList<double>{1, 0, 0, 0}
                                                    << 0.75;
    // The coefficient is -1 here; its sign is dropped.
    QTest::newRow("against each other") << QList<double>{1, 2, 3} << QList<double>{3, 2, 1} << 1.0;
    // Deviations from 2.5 give a product sum of 4 over a square sum of 5, so 0.8; a squared
    // coefficient would be 0.64.
    QTest::newRow("partly alike") << QList<double>{1, 2, 3, 4} << QList<double>{1, 3, 2, 4} << 0.8;
    QTest::newRow("constant, equal means") << QList<double>{2, 2} << QList<double>{2, 2} << 1.0;
    QTest::newRow("constant, means 1 apart") << QList<double>{2, 2} << QList<double>{1, 1} << 0.0;
    QTest::newRow("constant, means 0.4 apart") << QList<double>{0.4, 0.4} << QList<double>{0, 0} << 0.6;
    // Means 0 and 1.5: 1 - 1.5 is cut off at 0.
    QTest::newRow("one constant, means 1.5 apart") << QList<double>{0, 0} << QList<double>{3, 0} << 0.0;
    // A single value counts as a constant series.
    QTest::newRow("one value each") << QList<double>{3} << QList<double>{3} << 1.0;
}

void TestKorrelation::series()
{
    QFETCH(QList<double>, a);
    QFETCH(QList<double>, b);
    QFETCH(double, expected);

    const QVector<double> va = a.toVector();
    const QVector<double> vb = b.toVector();
    QVERIFY(qAbs(korrelation(va.constData(), vb.constData(), va.size()) - expected) < 1e-9);
    // Swapping the series must not change the result.
    QVERIFY(qAbs(korrelation(vb.constData(), va.constData(), va.size()) - expected) < 1e-9);
}

void TestKorrelation::pairsInOrder()
{
    // Judgements 1 and 2 mark X alike, 3 marks one X fault more on the
    // first of four exercises.
    Starter_t entry = plainEntry(0, QStringLiteral("Bogen"), 1);
    entry.StartNr = 112;
    setPlainCodes(entry, codeRun(1101, 4));
    Wertungsbogen sheet(nullptr, &entry, nullptr, nullptr);
    Wertung_t one = marked(0, {0, 0, 0, 0});
    Wertung_t two = marked(0, {0, 0, 0, 0});
    Wertung_t three = marked(0, {1, 0, 0, 0});
    QList<Korrelation> list;

    // A single judgement forms no pair, so the list stays empty.
    sheet.wertungen.append(&one);
    sheet.getKorrelation(list);
    QVERIFY(list.isEmpty());

    sheet.wertungen.append(&two);
    sheet.wertungen.append(&three);
    DebugLog log;
    sheet.getKorrelation(list);
    // The pairs come as 1-2, 1-3, 2-3. The X means of judgement 3 and the others are 0 and 0.25,
    // hence 0.75 in the last two.
    QCOMPARE(list.size(), 3);
    QCOMPARE(values(list.at(0)), QList<double>({1, 1, 1, 1, 1}));
    QCOMPARE(values(list.at(1)), QList<double>({0.75, 1, 1, 1, 1}));
    QCOMPARE(values(list.at(2)), QList<double>({0.75, 1, 1, 1, 1}));
    QVERIFY(log.has(QStringLiteral("Korrelation (112): X=0.75000  W=1.00000 S=1.00000 O=1.00000 P=1.00000")));
    QCOMPARE(log.count(QStringLiteral("Korrelation (112): X=1.00000  W=1.00000 S=1.00000 O=1.00000 P=1.00000")), 1);
}

void TestKorrelation::identicalJudgements()
{
    Wertung_t first;
    memset(&first, 0, sizeof(first));
    // Every kind varies over the five places, also with the start and end marks added, so the
    // coefficient is used and not the rule for constant series.
    for (int i = 0; i < 5; ++i)
        first.Uebung[i] = WertungMark_t{quint8(i), quint8(5 - i), quint8(i % 2), quint8(i / 3), quint8(100 - 10 * i)};
    first.A.X = 2;
    first.E.O = 1;
    const QList<Korrelation> list = correlate(codeRun(1101, 5), first, first);
    QCOMPARE(list.size(), 1);
    QCOMPARE(values(list.first()), QList<double>({1, 1, 1, 1, 1}));
}

void TestKorrelation::startAndEndMarks()
{
    // The start mark's X fault and the end mark's W fault count with the
    // first exercise; the difficulty bytes of start and end do not count.
    const Wertung_t first = marked(4, {100, 100, 100, 100});
    Wertung_t second = first;
    second.A.X = 1;
    second.E.W = 1;
    second.A.P = 50;
    second.E.P = 50;
    const QList<Korrelation> list = correlate(codeRun(1101, 4), first, second);
    QCOMPARE(list.size(), 1);
    // X and W each compare 0,0,0,0 with 1,0,0,0: 1 - 0.25. If the bytes of 50 counted, P would
    // drop as well.
    QCOMPARE(values(list.first()), QList<double>({0.75, 0.75, 1, 1, 1}));
}

void TestKorrelation::onlyFilledPlaces()
{
    // Places 0 and 2 hold exercises; marks of the empty place 1 do not count.
    const QList<Korrelation> list = correlate({"1101a", "", "1102a"}, marked(2, {1, 0, 2}), marked(2, {1, 7, 2}));
    // With place 1 included, S would compare 1,0,2 with 1,7,2 and give about 0.78.
    QCOMPARE(list.size(), 1);
    QCOMPARE(values(list.first()), QList<double>({1, 1, 1, 1, 1}));
}

void TestKorrelation::withoutExercises()
{
    DebugLog log;
    // The stale record must go even when nothing is calculated.
    QVERIFY(correlate({}, marked(0, {1, 2, 3}), marked(0, {3, 2, 1})).isEmpty());
    QVERIFY(log.has(QStringLiteral("keine Uebungen --> keine Korrelation")));
}

JORV_TEST_MAIN(TestKorrelation)

} // namespace tst_korrelation
#include "tst_korrelation.moc"
