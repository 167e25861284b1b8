// The page "Quali": every class and gender has a cell (the single pupils'
// classes included), a cell stores its points in hundredths (typed with a
// comma or a point under any system language), building and
// showing store nothing, and only the cells of offered classes are visible,
// decided anew on each show.
#include "core/helpers.h"
#include "decimaltyping.h"
#include "frame/jorvdecimalbox.h"
#include "office/duvuvoptionenquali.h"
#include "optionsfixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvoptionenquali {

namespace {

JorvDecimalBox* pointsCell(DuvuvOptionenQuali& page, int diszi, int ak, int gender)
{
    return qobject_cast<JorvDecimalBox*>(
        widgetAt(page.findChild<QGridLayout*>(), blockRow(diszi) + gender, akColumn(ak)));
}

} // namespace

class TestDuvuvOptionenQuali : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cellsForEveryClass();
    void buildAndShowStoreNothing();
    void pointsStored_data();
    void pointsStored();
    void typedPoints_data();
    void typedPoints();
    void onlyOfferedClassesVisible();

private:
    std::unique_ptr<OptionsStore> store;
};

void TestDuvuvOptionenQuali::init()
{
    store.reset(new OptionsStore);
    QVERIFY(store->open());
    setQualiWettkampf(true);
}

void TestDuvuvOptionenQuali::cleanup()
{
    store.reset();
}

void TestDuvuvOptionenQuali::cellsForEveryClass()
{
    DuvuvOptionenQuali page(nullptr, &store->office.db, nullptr);
    for (int diszi : {1, 2, 4, 5, 6, 7}) {
        for (int ak = 1; ak <= 7; ++ak) {
            const bool exists = ak >= 5 || diszi <= 2;
            for (int gender = 1; gender <= 2; ++gender) {
                JorvDecimalBox* cell = pointsCell(page, diszi, ak, gender);
                QCOMPARE(bool(cell), exists);
                if (cell)
                    QCOMPARE(cell->property("combinedID").toInt(), makeCombinedID(diszi, gender, ak));
            }
        }
    }
    // The single pupils' columns have their headers.
    QLabel* header = qobject_cast<QLabel*>(widgetAt(page.findChild<QGridLayout*>(), 1, akColumn(1)));
    QVERIFY(header);
    QCOMPARE(header->text(), QStringLiteral("U9"));
}

void TestDuvuvOptionenQuali::buildAndShowStoreNothing()
{
    store->store({{"DuvuvQualiPoints_23w", "2150"}, {"DuvuvDisziIncluded_23w", "1"}});
    store->trace();
    DuvuvOptionenQuali page(nullptr, &store->office.db, nullptr);
    page.show();
    page.hide();

    QCOMPARE(store->writtenKeys(), QStringList());
    QCOMPARE(pointsCell(page, 2, 3, 2)->value(), 21.5);
    // The default is only shown.
    QCOMPARE(pointsCell(page, 2, 3, 1)->value(), 30.0);
}

void TestDuvuvOptionenQuali::pointsStored_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<int>("gender");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("1er Kunst elite women") << 1 << 7 << 2 << 27.5 << "DuvuvQualiPoints_17w" << "2750";
    // Cut towards zero, 16.4 would be 1639: a score of 16.39 would qualify.
    QTest::newRow("a hundredth not lost") << 1 << 2 << 1 << 16.4 << "DuvuvQualiPoints_12m" << "1640";
    QTest::newRow("no qualification") << 6 << 5 << 1 << 0.0 << "DuvuvQualiPoints_65m" << "0";
}

void TestDuvuvOptionenQuali::pointsStored()
{
    QFETCH(int, diszi);
    QFETCH(int, ak);
    QFETCH(int, gender);
    QFETCH(double, points);
    QFETCH(QString, key);
    QFETCH(QString, value);

    DuvuvOptionenQuali page(nullptr, &store->office.db, nullptr);
    store->trace();
    pointsCell(page, diszi, ak, gender)->setValue(points);

    QCOMPARE(store->writtenKeys(), QStringList{key});
    QCOMPARE(store->stored().value(key), value);
    QCOMPARE(getQualiPoints(makeCombinedID(diszi, gender, ak)), points);
}

void TestDuvuvOptionenQuali::typedPoints_data()
{
    addDecimalTypingColumns();
    // 0 to 200 with one decimal.
    addDecimalTypingRows(QStringLiteral("1er Kunst elite women"), everyBoxTyping(2.5, 45.3));
}

// A value typed with a comma or a point under any system language is
// stored as meant; a text that is no value of its box stores nothing and
// stays, refused.
void TestDuvuvOptionenQuali::typedPoints()
{
    QFETCH(QString, box);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    const SystemLanguage language(locale);
    store->store({{"DuvuvDisziIncluded_17w", "1"}});
    DuvuvOptionenQuali page(nullptr, &store->office.db, nullptr);
    page.show();
    JorvDecimalBox* cell = pointsCell(page, 1, 7, 2);
    const QString key = QStringLiteral("DuvuvQualiPoints_17w");
    typeIntoOptionBox(*store, cell, key, 100, typed, meant);
}

void TestDuvuvOptionenQuali::onlyOfferedClassesVisible()
{
    setDisziIncluded(makeCombinedID(4, 1, 6), true);
    DuvuvOptionenQuali page(nullptr, &store->office.db, nullptr);
    page.show();
    QVERIFY(pointsCell(page, 4, 6, 1)->isVisible());
    QVERIFY(!pointsCell(page, 4, 6, 2)->isVisible());
    QVERIFY(!pointsCell(page, 1, 7, 1)->isVisible());

    page.hide();
    setDisziIncluded(makeCombinedID(4, 1, 6), false);
    setDisziIncluded(makeCombinedID(1, 1, 7), true);
    page.show();
    QVERIFY(!pointsCell(page, 4, 6, 1)->isVisible());
    QVERIFY(pointsCell(page, 1, 7, 1)->isVisible());
    QCOMPARE(pointsCell(page, 1, 7, 1)->value(), 30.0);
}

JORV_TEST_MAIN(TestDuvuvOptionenQuali)

} // namespace tst_duvuvoptionenquali
#include "tst_duvuvoptionenquali.moc"
