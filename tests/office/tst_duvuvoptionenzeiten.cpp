// The page "Zeiten": what building writes, the value each input stores
// under its key (with and without a parent), times typed with a comma or a
// point under any system language, the common riding time shown
// in every cell without being stored, the training grid following its
// switch, clamped stored times, and the cells of both grids.
#include "core/helpers.h"
#include "decimaltyping.h"
#include "core/reglementdb.h"
#include "frame/jorvdecimalbox.h"
#include "office/duvuvoptionenzeiten.h"
#include "optionsfixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>
#include "testmain.h"

#include <functional>

namespace tst_duvuvoptionenzeiten {

using Settings = QMap<QString, QString>;
using Action = std::function<void(DuvuvOptionenZeiten&)>;
} // namespace tst_duvuvoptionenzeiten

// Lets an Action be a column of test data. The macro has to stand in the global namespace, after
// the alias it names and before the first use as a column, so the test's namespace is closed and
// opened again around it. Settings needs no such line, as Qt knows maps of strings by itself.
Q_DECLARE_METATYPE(tst_duvuvoptionenzeiten::Action)

namespace tst_duvuvoptionenzeiten {

namespace {

// The page has two grids, so each is found by the name of the widget that holds it. The name must
// be that of a widget on the page, since the result is used at once.
QLayout* gridOf(DuvuvOptionenZeiten& page, const char* name)
{
    return page.findChild<QWidget*>(name)->layout();
}

// Null where the riding grid has no such cell, which happens when rules leave a class out.
JorvDecimalBox* ridingCell(DuvuvOptionenZeiten& page, int diszi, int ak)
{
    return qobject_cast<JorvDecimalBox*>(widgetAt(gridOf(page, "ridingWidget"), blockRow(diszi) + 1, akColumn(ak)));
}

// Same place as in ridingCell(), but in the training grid, whose cells do not depend on the rules.
JorvDecimalBox* trainingCell(DuvuvOptionenZeiten& page, int diszi, int ak)
{
    return qobject_cast<JorvDecimalBox*>(
        widgetAt(gridOf(page, "trainingWidget"), blockRow(diszi) + 1, akColumn(ak)));
}

// The values the riding cells of these classes show.
QList<double> shown(DuvuvOptionenZeiten& page, const QList<QPair<int, int>>& classes)
{
    // The values come in the order of the classes asked for. Each pair is discipline, then age
    // class, and must have a riding cell.
    QList<double> values;
    for (const auto& c : classes)
        values.append(ridingCell(page, c.first, c.second)->value());
    return values;
}

} // namespace

// Every row gets a new store from init() and builds its page on it. Building already writes to the
// store, so the tests either list those writes after trace(), or take the contents after building
// as the state to compare with. Expected contents are compared as a whole map, which also catches
// a write under a wrong key.
class TestDuvuvOptionenZeiten : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildWrites_data();
    void buildWrites();
    void inputStores_data();
    void inputStores();
    void typedTime_data();
    void typedTime();
    void commonTimeIsShownNotStored();
    void trainingGridFollowsItsSwitch();
    void storedTimesShowClamped();
    void cellsOfBothGrids_data();
    void cellsOfBothGrids();

private:
    std::unique_ptr<OptionsStore> store;
    // Opened only by the row of cellsOfBothGrids() that uses rules; the other tests give the page
    // a null pointer instead.
    ReglementDB rules;
};

void TestDuvuvOptionenZeiten::init()
{
    // A new store for each row, so the writes of one page cannot change what the next one shows.
    store.reset(new OptionsStore);
    QVERIFY(store->open());
}

void TestDuvuvOptionenZeiten::cleanup()
{
    store.reset();
    // Closed after every row, so that no row starts with the rules of another still open.
    rules.close();
}

void TestDuvuvOptionenZeiten::buildWrites_data()
{
    QTest::addColumn<Settings>("stored");
    // The keys in the order they are written, a key written twice standing twice.
    QTest::addColumn<QStringList>("written");

    // Even without any setting, building stores the switch of the training area, here as off.
    QTest::newRow("empty store") << Settings() << QStringList{"DuvuvHasTrainingArea"};
    QTest::newRow("times stored")
        << Settings{{"DuvuvRidingTime_15m", "70"}, {"DuvuvRidingTime_COMMON", "50"}, {"DuvuvDoubleTime", "300"},
                    {"DuvuvBeginTime", "13:30"}, {"DuvuvTrainingTime_47m", "30"}, {"DuvuvTrainingBeforeTime", "45"},
                    {"DuvuvRidingTime_USE_COMMON", "0"}, {"DuvuvTrainingInBreaks", "0"}}
        << QStringList{"DuvuvHasTrainingArea"};
    // A switch stored as on is written once more while the page is built; the row above shows that
    // one stored as off is not.
    QTest::newRow("common time in use") << Settings{{"DuvuvRidingTime_USE_COMMON", "1"}}
                                        << QStringList{"DuvuvRidingTime_USE_COMMON", "DuvuvHasTrainingArea"};
    QTest::newRow("training on the floor") << Settings{{"DuvuvTrainingInBreaks", "1"}}
                                           << QStringList{"DuvuvTrainingInBreaks", "DuvuvHasTrainingArea"};
    // Once by its switch, once more after it.
    QTest::newRow("training area") << Settings{{"DuvuvHasTrainingArea", "1"}}
                                   << QStringList{"DuvuvHasTrainingArea", "DuvuvHasTrainingArea"};
}

void TestDuvuvOptionenZeiten::buildWrites()
{
    QFETCH(Settings, stored);
    QFETCH(QStringList, written);

    store->store(stored);
    // After the row's own settings are stored, so only the writes of the constructor are listed.
    store->trace();
    DuvuvOptionenZeiten page(nullptr, &store->office.db, nullptr);

    QCOMPARE(store->writtenKeys(), written);
    Settings after = stored;
    // Building may repeat a value but not change one. The only key it adds is the training area's,
    // "0" if nothing was stored: an empty store ends with just that entry.
    after.insert("DuvuvHasTrainingArea", stored.value("DuvuvHasTrainingArea", "0"));
    QCOMPARE(store->stored(), after);
    // The stored values are shown.
    QCOMPARE(page.findChild<JorvDecimalBox*>("doubleTime")->value(), getDoubleTime());
    // The expected values come from the settings functions and not from fixed numbers, so these
    // lines hold for every row, with stored times as well as defaults.
    QCOMPARE(page.findChild<QTimeEdit*>("beginTime")->time(), getBeginTime());
    QCOMPARE(page.findChild<QTimeEdit*>("beginTime")->displayFormat(), QStringLiteral("hh:mm"));
    QCOMPARE(page.findChild<QSpinBox*>("beforeStart")->value(), int(getTrainingBeforeTime()));
    // Class 0 asks for the common riding time: 5.0 for a stored "50".
    QCOMPARE(page.findChild<JorvDecimalBox*>("commonTime")->value(), getRidingTime(0));
    // With the common time in use, the cell and the function must both give that one.
    QCOMPARE(ridingCell(page, 1, 5)->value(), getRidingTime(makeCombinedID(1, 1, 5)));
    QCOMPARE(trainingCell(page, 4, 7)->value(), getTrainingTime(makeCombinedID(4, 1, 7)));
    QCOMPARE(page.findChild<QCheckBox*>("trainingArea")->isChecked(), hasTrainingArea());
}

void TestDuvuvOptionenZeiten::inputStores_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Name, action, key and stored text. Riding, training and double-start times are stored in
    // tenths of a minute (7.5 as "75", 35 as "350"), the time before the start in whole minutes,
    // the begin as hh:mm with leading zeros, and a switch as "1". setValue() also works on a
    // disabled box, so the common time and the training cell need no switch turned on first.
    const QList<std::tuple<QString, Action, QString, QString>> cases{
        {"riding time 2er Kunst U9 - U15", [](DuvuvOptionenZeiten& p) { ridingCell(p, 2, 5)->setValue(7.5); },
         "DuvuvRidingTime_25m", "75"},
        {"riding time 6er Einrad Elite", [](DuvuvOptionenZeiten& p) { ridingCell(p, 7, 7)->setValue(4.5); },
         "DuvuvRidingTime_77m", "45"},
        {"common riding time", [](DuvuvOptionenZeiten& p) { p.findChild<JorvDecimalBox*>("commonTime")->setValue(7.5); },
         "DuvuvRidingTime_COMMON", "75"},
        {"double-start gap", [](DuvuvOptionenZeiten& p) { p.findChild<JorvDecimalBox*>("doubleTime")->setValue(35); },
         "DuvuvDoubleTime", "350"},
        {"begin", [](DuvuvOptionenZeiten& p) { p.findChild<QTimeEdit*>("beginTime")->setTime(QTime(7, 5)); },
         "DuvuvBeginTime", "07:05"},
        {"begin afternoon", [](DuvuvOptionenZeiten& p) { p.findChild<QTimeEdit*>("beginTime")->setTime(QTime(14, 30)); },
         "DuvuvBeginTime", "14:30"},
        {"training time 6er Kunst Junioren", [](DuvuvOptionenZeiten& p) { trainingCell(p, 6, 6)->setValue(2.5); },
         "DuvuvTrainingTime_66m", "25"},
        {"training before start", [](DuvuvOptionenZeiten& p) { p.findChild<QSpinBox*>("beforeStart")->setValue(45); },
         "DuvuvTrainingBeforeTime", "45"},
        {"training on the floor", [](DuvuvOptionenZeiten& p) { p.findChild<QCheckBox*>("trainingOnFloor")->click(); },
         "DuvuvTrainingInBreaks", "1"},
        {"training area", [](DuvuvOptionenZeiten& p) { p.findChild<QCheckBox*>("trainingArea")->click(); },
         "DuvuvHasTrainingArea", "1"},
        {"use common time", [](DuvuvOptionenZeiten& p) { p.findChild<QCheckBox*>("useCommon")->click(); },
         "DuvuvRidingTime_USE_COMMON", "1"},
    };
    // Every input is tried on a page inside a dialog and on a page without a parent, because it
    // must store its value in both.
    for (bool withParent : {true, false}) {
        for (const auto& c : cases) {
            QTest::newRow(qPrintable(std::get<0>(c) + (withParent ? ", in a dialog" : ", alone")))
                << withParent << std::get<1>(c) << std::get<2>(c) << std::get<3>(c);
        }
    }
}

void TestDuvuvOptionenZeiten::inputStores()
{
    QFETCH(bool, withParent);
    QFETCH(Action, action);
    QFETCH(QString, key);
    QFETCH(QString, value);

    QWidget dialog;
    DuvuvOptionenZeiten* page = new DuvuvOptionenZeiten(withParent ? &dialog : nullptr, &store->office.db, nullptr);
    // Gives the page exactly one owner: the dialog deletes its child, and without a parent this
    // pointer deletes the page.
    std::unique_ptr<DuvuvOptionenZeiten> alone(withParent ? nullptr : page);
    // Taken after building, so the training area's switch is already among the settings.
    const Settings before = store->stored();

    action(*page);

    Settings expected = before;
    // Replaces the value if the key is there, as for the training area, which goes from "0" to
    // "1"; all else must stay as it was.
    expected.insert(key, value);
    QCOMPARE(store->stored(), expected);
}

void TestDuvuvOptionenZeiten::typedTime_data()
{
    // Declares the columns that typedTime() fetches: box, locale, typed and meant.
    addDecimalTypingColumns();
    // Riding times 4 to 8, training times 1 to 10, double starts 10 to 120
    // minutes, with one decimal.
    addDecimalTypingRows(QStringLiteral("riding"), everyBoxTyping(-1, -1));
    // Neither 2.5 nor 45.3 lies within 4 to 8, so the general rows hold -1 for both; these two add
    // values the riding cell does accept.
    addDecimalTypingRows(QStringLiteral("riding"), {{QStringLiteral("7.5"), 7.5}, {QStringLiteral("6,5"), 6.5}});
    addDecimalTypingRows(QStringLiteral("common"), {{QStringLiteral("7.5"), 7.5}, {QStringLiteral("7,5"), 7.5}});
    // 2.5 lies within 1 to 10, 45.3 does not and is given as -1.
    addDecimalTypingRows(QStringLiteral("training"), everyBoxTyping(2.5, -1));
    // The other way round: 2.5 is below 10, while 45.3 fits into 10 to 120.
    addDecimalTypingRows(QStringLiteral("double starts"), everyBoxTyping(-1, 45.3));
}

// A value typed with a comma or a point under any system language is
// stored as meant; a text that is no value of its box stores nothing and
// stays, refused.
void TestDuvuvOptionenZeiten::typedTime()
{
    QFETCH(QString, box);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, meant);
    // Declared before the page, so the page is built, typed into and destroyed while this language
    // is set.
    const SystemLanguage language(locale);
    DuvuvOptionenZeiten page(nullptr, &store->office.db, nullptr);
    page.show();
    // A disabled box takes no keys. The common time is enabled only by its switch, and so is the
    // training grid below; the riding cells and the double-start gap can be typed into from the
    // start.
    if (box == QLatin1String("common"))
        page.findChild<QCheckBox*>("useCommon")->click();
    if (box == QLatin1String("training"))
        page.findChild<QCheckBox*>("trainingOnFloor")->click();
    // Each name used in the rows leads to its box and to the key that box stores under.
    const QMap<QString, QPair<JorvDecimalBox*, QString>> boxes{
        {QStringLiteral("riding"), {ridingCell(page, 2, 5), QStringLiteral("DuvuvRidingTime_25m")}},
        {QStringLiteral("common"),
         {page.findChild<JorvDecimalBox*>("commonTime"), QStringLiteral("DuvuvRidingTime_COMMON")}},
        {QStringLiteral("training"), {trainingCell(page, 6, 6), QStringLiteral("DuvuvTrainingTime_66m")}},
        {QStringLiteral("double starts"),
         {page.findChild<JorvDecimalBox*>("doubleTime"), QStringLiteral("DuvuvDoubleTime")}},
    };
    JorvDecimalBox* cell = boxes.value(box).first;
    const QString key = boxes.value(box).second;
    // 10 is the scale of the stored number: 45.3 minutes are expected as 453.
    typeIntoOptionBox(*store, cell, key, 10, typed, meant);
}

void TestDuvuvOptionenZeiten::commonTimeIsShownNotStored()
{
    store->store({{"DuvuvRidingTime_15m", "70"}, {"DuvuvRidingTime_47m", "55"}, {"DuvuvRidingTime_COMMON", "50"}});
    DuvuvOptionenZeiten page(nullptr, &store->office.db, nullptr);
    QWidget* riding = page.findChild<QWidget*>("ridingWidget");
    JorvDecimalBox* common = page.findChild<JorvDecimalBox*>("commonTime");
    QCheckBox* useCommon = page.findChild<QCheckBox*>("useCommon");
    // Two classes with a time of their own, 7.0 and 5.5, and one without, which shows the default
    // of 6.0.
    const QList<QPair<int, int>> classes{{1, 5}, {4, 7}, {7, 6}};

    QVERIFY(riding->isEnabled());
    QVERIFY(!common->isEnabled());
    QCOMPARE(shown(page, classes), QList<double>({7.0, 5.5, 6.0}));

    useCommon->click();
    QVERIFY(!riding->isEnabled());
    QVERIFY(common->isEnabled());
    // All three cells show the stored common time of 5.0, whether or not the class has its own.
    QCOMPARE(shown(page, classes), QList<double>({5.0, 5.0, 5.0}));
    // A new common time is stored; the disabled cells keep the old one.
    common->setValue(6.5);
    QCOMPARE(shown(page, classes), QList<double>({5.0, 5.0, 5.0}));

    useCommon->click();
    QVERIFY(riding->isEnabled());
    QVERIFY(!common->isEnabled());
    // Switched off, the cells show the classes' own times again; the common time did not replace
    // them.
    QCOMPARE(shown(page, classes), QList<double>({7.0, 5.5, 6.0}));
    // The two own times are unchanged and the class without one still has no key, so showing the
    // common time wrote nothing for the classes. The new common time is kept as "65" although it
    // is no longer in use, and the switch stays stored as "0".
    QCOMPARE(store->stored(),
             Settings({{"DuvuvRidingTime_15m", "70"}, {"DuvuvRidingTime_47m", "55"}, {"DuvuvRidingTime_COMMON", "65"},
                       {"DuvuvRidingTime_USE_COMMON", "0"}, {"DuvuvHasTrainingArea", "0"}}));
}

void TestDuvuvOptionenZeiten::trainingGridFollowsItsSwitch()
{
    DuvuvOptionenZeiten page(nullptr, &store->office.db, nullptr);
    QWidget* training = page.findChild<QWidget*>("trainingWidget");
    QCheckBox* onFloor = page.findChild<QCheckBox*>("trainingOnFloor");

    // Nothing is stored yet, so training on the floor is off and its grid disabled.
    QVERIFY(!training->isEnabled());
    onFloor->click();
    QVERIFY(training->isEnabled());
    onFloor->click();
    QVERIFY(!training->isEnabled());

    // Stored on: enabled from the start.
    DuvuvOptionenZeiten again(nullptr, &store->office.db, nullptr);
    // The second click stored the switch as off, so a new page starts with the grid disabled.
    QVERIFY(!again.findChild<QWidget*>("trainingWidget")->isEnabled());
    // Stored past the pages; only the page built after this line has to show it.
    setTrainingInBreaks(true);
    DuvuvOptionenZeiten on(nullptr, &store->office.db, nullptr);
    QVERIFY(on.findChild<QWidget*>("trainingWidget")->isEnabled());
    QVERIFY(on.findChild<QCheckBox*>("trainingOnFloor")->isChecked());
}

void TestDuvuvOptionenZeiten::storedTimesShowClamped()
{
    // One time above and one below the riding range of 4 to 8 minutes (9.5 and 3.0), and one above
    // the training limit of 10 (15.0). The training area's switch is included because building
    // writes it; without it the store could not equal this map afterwards.
    const Settings stored{{"DuvuvRidingTime_16m", "95"}, {"DuvuvRidingTime_27m", "30"},
                          {"DuvuvTrainingTime_56m", "150"}, {"DuvuvHasTrainingArea", "0"}};
    store->store(stored);
    DuvuvOptionenZeiten page(nullptr, &store->office.db, nullptr);

    QCOMPARE(ridingCell(page, 1, 6)->value(), 8.0);
    QCOMPARE(ridingCell(page, 2, 7)->value(), 4.0);
    QCOMPARE(trainingCell(page, 5, 6)->value(), 10.0);
    // The limits apply to what is shown: the times out of range stay stored as they were.
    QCOMPARE(store->stored(), stored);

    ridingCell(page, 1, 6)->setValue(7.0);
    // Only a change in the cell replaces the stored 95.
    QCOMPARE(store->stored().value("DuvuvRidingTime_16m"), QStringLiteral("70"));
}

void TestDuvuvOptionenZeiten::cellsOfBothGrids_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QString>("riding");          // "discipline:age class" of the riding cells in grid order

    // Discipline 6 stands before 5, as in the loop that collects the cells.
    QTest::newRow("no rules") << false << "1:5 1:6 1:7 2:5 2:6 2:7 4:5 4:6 4:7 6:5 6:6 6:7 5:5 5:6 5:7 7:5 7:6 7:7";
    // Riding cells follow the rules; the training grid keeps the fixed
    // pattern.
    QTest::newRow("rules") << true << "1:5 1:6 1:7 2:7 4:7 6:7 5:6 5:7 7:7";
}

void TestDuvuvOptionenZeiten::cellsOfBothGrids()
{
    QFETCH(bool, withRules);
    QFETCH(QString, riding);

    // Opened before the page is built, since the page receives the rules in its constructor.
    if (withRules)
        QVERIFY(rules.open(rulesWithAgeClasses({"1|U9|0", "5|Schüler|1", "6|Junioren|1", "6|Junioren|5",
                                                "7|Elite|0"}),
                           true));
    DuvuvOptionenZeiten page(nullptr, &store->office.db, withRules ? &rules : nullptr);

    // Expected in both rows: the same cells the riding grid has without rules.
    const QStringList trainingPattern =
        QStringLiteral("1:5 1:6 1:7 2:5 2:6 2:7 4:5 4:6 4:7 6:5 6:6 6:7 5:5 5:6 5:7 7:5 7:6 7:7").split(' ');
    for (const char* name : {"ridingWidget", "trainingWidget"}) {
        QGridLayout* grid = qobject_cast<QGridLayout*>(gridOf(page, name));
        QStringList found;
        // The cells are collected in this order, so the expected texts have to list the
        // disciplines in it too.
        for (int diszi : {1, 2, 4, 6, 5, 7}) {
            // No pupils' headers and no cell of a single pupils' class.
            for (int column = 3; column <= 7; ++column) {
                QVERIFY(widgetAt(grid, 1, column) == nullptr);
                if (column < 7)
                    QVERIFY(widgetAt(grid, blockRow(diszi) + 1, column) == nullptr);
            }
            for (int ak : {5, 6, 7}) {
                QWidget* cell = widgetAt(grid, blockRow(diszi) + 1, akColumn(ak));
                // A missing cell is no failure yet; it is left out of the list, and the comparison
                // after the loops decides whether it should be there.
                if (!cell)
                    continue;
                // The cell carries the ID of its own class, so a cell put in the wrong place is
                // noticed.
                QCOMPARE(cell->property("combinedID").toInt(), makeCombinedID(diszi, 1, ak));
                QVERIFY(widgetAt(grid, blockRow(diszi) + 2, akColumn(ak)) == nullptr);
                found.append(QStringLiteral("%1:%2").arg(diszi).arg(ak));
            }
        }
        QCOMPARE(found, QString(name) == "ridingWidget" ? riding.split(' ') : trainingPattern);
        // Stretch at the right, no spacing.
        QCOMPARE(grid->columnStretch(12), 10);
        QCOMPARE(grid->horizontalSpacing(), 0);
        // Names in the riding grid only; "Art" in column 1 of the training grid.
        QCOMPARE(widgetAt(grid, 3, 0) != nullptr, QString(name) == "ridingWidget");
        // Each grid must have the heading of its first used column: column 0 with the names,
        // column 1 without them.
        QVERIFY(widgetAt(grid, 1, QString(name) == "ridingWidget" ? 0 : 1) != nullptr);
    }
}

JORV_TEST_MAIN(TestDuvuvOptionenZeiten)

} // namespace tst_duvuvoptionenzeiten
#include "tst_duvuvoptionenzeiten.moc"
