// The ETC coefficients: one row per discipline, gender and age class, the
// pupils' classes taking the pupils' value, and 1.00 outside the table.
#include "core/helpers.h"
#include "records/etcfactor.h"

#include <QtTest>
#include "testmain.h"

namespace tst_etcfactor {

// Checks the factor looked up for a combined ID of discipline, gender and age class. The data
// function fills a table of IDs and expected factors, and the test slot it is named after runs
// once per row of it. A last test looks at the coefficient list itself, so that a lost or doubled
// row shows there too.
class TestEtcFactor : public QObject
{
    Q_OBJECT

private slots:
    void factor_data();
    void factor();
    void thirtySixRows();
};

void TestEtcFactor::factor_data()
{
    QTest::addColumn<int>("combinedID");
    QTest::addColumn<double>("expected");

    struct Case
    {
        int diszi;
        int gender;
        int percent[3]; // elite, juniors, pupils
    };
    const Case cases[] = {
        {1, 1, {100, 113, 157}}, {1, 2, {109, 114, 164}}, {2, 1, {125, 141, 233}}, {2, 2, {131, 166, 243}},
        {4, 1, {92, 107, 152}},  {4, 2, {92, 107, 152}},  {6, 1, {118, 122, 164}}, {6, 2, {118, 122, 164}},
        {5, 1, {145, 146, 176}}, {5, 2, {145, 146, 176}}, {7, 1, {141, 142, 188}}, {7, 2, {141, 142, 188}},
    };
    for (const Case& c : cases) {
        for (int column = 0; column < 3; ++column) {
            // Column 0 is class 7, column 1 class 6 and column 2 class 5, so {100, 113, 157}
            // expects 1.00, 1.13 and 1.57.
            const int ak = 7 - column;
            QTest::addRow("diszi %d gender %d ak %d", c.diszi, c.gender, ak)
                << makeCombinedID(c.diszi, c.gender, ak) << c.percent[column] / 100.0;
        }
    }
    for (int ak = 1; ak <= 4; ++ak)
        QTest::addRow("pupils' class %d as 5", ak) << makeCombinedID(2, 2, ak) << 2.43;
    QTest::newRow("team pupils' class as 5") << makeCombinedID(7, 1, 3) << 1.88;
    QTest::newRow("invalid gender") << makeCombinedID(1, 0, 7) << 1.0;
    QTest::newRow("discipline 3") << makeCombinedID(3, 1, 7) << 1.0;
    QTest::newRow("age class 0") << makeCombinedID(1, 1, 0) << 1.0;
    QTest::newRow("zero") << 0 << 1.0;
}

void TestEtcFactor::factor()
{
    QFETCH(int, combinedID);
    QFETCH(double, expected);

    QCOMPARE(etcFactor(combinedID), expected);
}

void TestEtcFactor::thirtySixRows()
{
    QCOMPARE(etcCoefficients().size(), 36);
    // A set drops duplicates, so 36 IDs from 36 rows mean that no two rows share discipline,
    // gender and age class: 12 pairs of discipline and gender times 3 classes.
    QSet<int> classes;
    for (const EtcCoefficient& row : etcCoefficients())
        classes.insert(makeCombinedID(row.diszi, row.gender, row.ak));
    QCOMPARE(classes.size(), 36);
}

JORV_TEST_APPLESS_MAIN(TestEtcFactor)

} // namespace tst_etcfactor
#include "tst_etcfactor.moc"
