// The page "Faktoren": factors stored in hundredths with their small
// addition (typed with a comma or a point under any system language), one
// factorsChanged() per visible period with changes, the ETC
// coefficients filled into every cell (hidden ones too) and stored only
// where a value changes, and only offered classes visible.
#include "core/helpers.h"
#include "decimaltyping.h"
#include "frame/jorvdecimalbox.h"
#include "office/duvuvoptionenfactors.h"
#include "optionsfixture.h"
#include "records/etcfactor.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvoptionenfactors {

namespace {

JorvDecimalBox* factorCell(DuvuvOptionenFactors& page, int diszi, int ak, int gender)
{
    return qobject_cast<JorvDecimalBox*>(
        widgetAt(page.findChild<QGridLayout*>(), blockRow(diszi) + gender, akColumn(ak)));
}

// Every class with a cell on a page without rules database.
QList<int> cellClasses()
{
    QList<int> ids;
    for (int diszi : {1, 2, 4, 5, 6, 7})
        for (int ak = diszi <= 2 ? 1 : 5; ak <= 7; ++ak)
            for (int gender = 1; gender <= 2; ++gender)
                ids.append(makeCombinedID(diszi, gender, ak));
    return ids;
}

QString factorKey(int id)
{
    int diszi = 0, gender = 0, ak = 0;
    splitCombinedID(diszi, gender, ak, id);
    return QStringLiteral("DuvuvFactor_%1%2%3").arg(diszi).arg(ak).arg(gender == 1 ? 'm' : 'w');
}

} // namespace

class TestDuvuvOptionenFactors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void factorStored_data();
    void factorStored();
    void typedFactor_data();
    void typedFactor();
    void onePerVisiblePeriod_data();
    void onePerVisiblePeriod();
    void etcWhenAlreadySet();
    void etcStoresChangedCells();
    void onlyOfferedClassesVisible();

private:
    std::unique_ptr<OptionsStore> store;
};

void TestDuvuvOptionenFactors::init()
{
    store.reset(new OptionsStore);
    QVERIFY(store->open());
}

void TestDuvuvOptionenFactors::cleanup()
{
    store.reset();
}

void TestDuvuvOptionenFactors::factorStored_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("value");

    QTest::newRow("lowest") << 0.4 << "40";
    QTest::newRow("highest") << 4.0 << "400";
    QTest::newRow("held just below") << 1.15 << "115";
    QTest::newRow("two places") << 2.43 << "243";
}

void TestDuvuvOptionenFactors::factorStored()
{
    QFETCH(double, factor);
    QFETCH(QString, value);

    store->trace();
    DuvuvOptionenFactors page(nullptr, &store->office.db, nullptr);
    QCOMPARE(store->writtenKeys(), QStringList());
    factorCell(page, 2, 3, 2)->setValue(factor);

    QCOMPARE(store->writtenKeys(), QStringList{"DuvuvFactor_23w"});
    QCOMPARE(store->stored().value("DuvuvFactor_23w"), value);
    QCOMPARE(getFactor(makeCombinedID(2, 2, 3)), factor);
}

void TestDuvuvOptionenFactors::typedFactor_data()
{
    addDecimalTypingColumns();
    // 0,4 to 4 with two decimals.
    addDecimalTypingRows(QStringLiteral("2er Kunst women"), everyBoxTyping(2.5, -1));
    addDecimalTypingRows(QStringLiteral("2er Kunst women"), {{QStringLiteral("0.95"), 0.95}, {QStringLiteral("0,95"), 0.95}});
}

// A value typed with a comma or a point under any system language is
// stored as meant; a text that is no value of its box stores nothing and
// stays, refused.
void TestDuvuvOptionenFactors::typedFactor()
{
    QFETCH(QString, box);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    const SystemLanguage language(locale);
    store->store({{"DuvuvDisziIncluded_23w", "1"}});
    DuvuvOptionenFactors page(nullptr, &store->office.db, nullptr);
    page.show();
    JorvDecimalBox* cell = factorCell(page, 2, 3, 2);
    const QString key = QStringLiteral("DuvuvFactor_23w");
    typeIntoOptionBox(*store, cell, key, 100, typed, meant);
}

void TestDuvuvOptionenFactors::onePerVisiblePeriod_data()
{
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("emitted");

    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("three") << 3 << 1;
}

void TestDuvuvOptionenFactors::onePerVisiblePeriod()
{
    QFETCH(int, changes);
    QFETCH(int, emitted);

    DuvuvOptionenFactors page(nullptr, &store->office.db, nullptr);
    QSignalSpy spy(&page, &DuvuvOptionenFactors::factorsChanged);
    // A change before the page is shown belongs to no period.
    factorCell(page, 7, 7, 1)->setValue(1.5);
    page.show();
    const QList<int> classes{makeCombinedID(1, 1, 7), makeCombinedID(2, 2, 1), makeCombinedID(5, 1, 6)};
    for (int i = 0; i < changes; ++i) {
        int diszi = 0, gender = 0, ak = 0;
        splitCombinedID(diszi, gender, ak, classes.at(i));
        factorCell(page, diszi, ak, gender)->setValue(1.25);
    }
    DebugLog log;
    page.hide();
    QCOMPARE(spy.count(), emitted);
    QVERIFY(log.has(QStringLiteral("DuvuvOptionenFactors::hideEvent modified=%1 ").arg(changes ? 1 : 0)));
    QCOMPARE(log.has(QStringLiteral("emit factorsChanged()")), changes > 0);

    // The next period starts empty.
    page.show();
    page.hide();
    QCOMPARE(spy.count(), emitted);
}

void TestDuvuvOptionenFactors::etcWhenAlreadySet()
{
    for (int id : cellClasses())
        setFactor(id, etcFactor(id));
    DuvuvOptionenFactors page(nullptr, &store->office.db, nullptr);
    QSignalSpy spy(&page, &DuvuvOptionenFactors::factorsChanged);
    page.show();
    store->trace();
    QTest::mouseClick(page.findChild<QPushButton*>("etcDefaults"), Qt::LeftButton);
    page.hide();

    QCOMPARE(store->writtenKeys(), QStringList());
    QCOMPARE(spy.count(), 0);
}

void TestDuvuvOptionenFactors::etcStoresChangedCells()
{
    // 1er Kunst elite men has the coefficient 1.00, the default: unchanged.
    // No class is offered: every cell is hidden and still set.
    store->store({{"DuvuvFactor_26w", "166"}});
    DuvuvOptionenFactors page(nullptr, &store->office.db, nullptr);
    QSignalSpy spy(&page, &DuvuvOptionenFactors::factorsChanged);
    page.show();
    QVERIFY(!factorCell(page, 2, 6, 1)->isVisible());
    store->trace();
    QTest::mouseClick(page.findChild<QPushButton*>("etcDefaults"), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    page.hide();
    QCOMPARE(spy.count(), 1);

    QStringList expected;
    for (int id : cellClasses()) {
        const QString key = factorKey(id);
        if (key != "DuvuvFactor_17m" && key != "DuvuvFactor_26w")
            expected.append(key);
        QCOMPARE(getFactor(id), etcFactor(id));
    }
    QStringList written = store->writtenKeys();
    written.sort();
    expected.sort();
    QCOMPARE(written, expected);
    QCOMPARE(store->stored().value("DuvuvFactor_27w"), QStringLiteral("131"));
    QCOMPARE(store->stored().value("DuvuvFactor_12m"), QStringLiteral("157"));
    QCOMPARE(factorCell(page, 7, 5, 2)->value(), 1.88);
}

void TestDuvuvOptionenFactors::onlyOfferedClassesVisible()
{
    setDisziIncluded(makeCombinedID(6, 2, 7), true);
    DuvuvOptionenFactors page(nullptr, &store->office.db, nullptr);
    page.show();
    QVERIFY(factorCell(page, 6, 7, 2)->isVisible());
    QVERIFY(!factorCell(page, 6, 7, 1)->isVisible());
    QVERIFY(!factorCell(page, 1, 1, 1)->isVisible());
}

JORV_TEST_MAIN(TestDuvuvOptionenFactors)

} // namespace tst_duvuvoptionenfactors
#include "tst_duvuvoptionenfactors.moc"
