// The pages "Allgemein" and "Startgemeinschaften": building shows the stored
// values and writes nothing; each click stores its choice (the name format
// and separator by the menu ids, a start community by flipping the stored
// value); the start-community boxes follow the rules' discipline order and
// leave out the singles.
#include "core/jorvprops.h"
#include "core/reglementdb.h"
#include "frame/applicationwindow.h"
#include "office/duvuvoptionenallgemein.h"
#include "office/startgemeinschaftedit.h"
#include "optionsfixture.h"
#include "rulesfixture.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvoptionenallgemein {

using Settings = QMap<QString, QString>;

// Each test function runs on a new OptionsStore: init() opens it, the test seeds it with store(),
// builds a page and compares what the page shows with what stored() and writtenKeys() give back.
// Functions ending in _data supply the rows for the test of the same name.
class TestDuvuvOptionenAllgemein : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void showsStoredValues_data();
    void showsStoredValues();
    void clickStoresChoice_data();
    void clickStoresChoice();
    void captionsFromTheMenu();

    void communityBoxes_data();
    void communityBoxes();
    void communityClickFlipsTheStoredValue();

private:
    std::unique_ptr<OptionsStore> store;
};

void TestDuvuvOptionenAllgemein::init()
{
    store.reset(new OptionsStore);
    // When this fails, Qt Test skips the test function, so no page is built on a store that did
    // not open.
    QVERIFY(store->open());
}

void TestDuvuvOptionenAllgemein::cleanup()
{
    store.reset();
}

void TestDuvuvOptionenAllgemein::showsStoredValues_data()
{
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<int>("nameFormat");
    QTest::addColumn<int>("separator");

    // An empty store must select the same buttons as the last row: a missing NAMEFORMAT counts as
    // "0" (141), a missing DEZIMALSEPARATION as a comma (146).
    QTest::newRow("nothing stored") << Settings() << 141 << 146;
    QTest::newRow("last name first, point") << Settings{{"NAMEFORMAT", "1"}, {"DEZIMALSEPARATION", "."}} << 142
                                            << 147;
    QTest::newRow("first name first, comma") << Settings{{"NAMEFORMAT", "0"}, {"DEZIMALSEPARATION", ","}} << 141
                                             << 146;
}

void TestDuvuvOptionenAllgemein::showsStoredValues()
{
    // The alias is needed here: the comma in QMap<QString, QString> would split the type into two
    // macro arguments.
    QFETCH(Settings, stored);
    QFETCH(int, nameFormat);
    QFETCH(int, separator);

    store->store(stored);
    // Tracing starts after the seeding, so that writtenKeys() holds only what building the page
    // writes.
    store->trace();
    DuvuvOptionenAllgemein page(nullptr, &store->office.db);

    QCOMPARE(store->writtenKeys(), QStringList());
    QCOMPARE(store->stored(), stored);
    // checkedId() is -1 while no button is checked, so a group left without a choice fails here
    // too.
    QCOMPARE(page.findChild<QButtonGroup*>("nameFormatGroup")->checkedId(), nameFormat);
    QCOMPARE(page.findChild<QButtonGroup*>("separatorGroup")->checkedId(), separator);
}

void TestDuvuvOptionenAllgemein::clickStoresChoice_data()
{
    QTest::addColumn<Settings>("before");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("id");
    QTest::addColumn<Settings>("after");

    // Each row starts from the opposite choice, so the click really changes the checked button:
    // the empty store shows 141 and the click goes to 142, while the next row stores "1" first and
    // clicks 141.
    QTest::newRow("142 last name first") << Settings() << "nameFormatGroup" << 142 << Settings{{"NAMEFORMAT", "1"}};
    QTest::newRow("141 first name first") << Settings{{"NAMEFORMAT", "1"}} << "nameFormatGroup" << 141
                                          << Settings{{"NAMEFORMAT", "0"}};
    QTest::newRow("147 point") << Settings() << "separatorGroup" << 147 << Settings{{"DEZIMALSEPARATION", "."}};
    QTest::newRow("146 comma") << Settings{{"DEZIMALSEPARATION", "."}} << "separatorGroup" << 146
                               << Settings{{"DEZIMALSEPARATION", ","}};
}

void TestDuvuvOptionenAllgemein::clickStoresChoice()
{
    QFETCH(Settings, before);
    QFETCH(QString, group);
    QFETCH(int, id);
    QFETCH(Settings, after);

    store->store(before);
    DuvuvOptionenAllgemein page(nullptr, &store->office.db);
    page.findChild<QButtonGroup*>(group)->button(id)->click();

    // The store is read directly after the click, so the page has to save within the click itself.
    // Comparing the whole map also catches a key written in addition.
    QCOMPARE(store->stored(), after);
    // The global flag has to follow the stored format at once. In the separator rows NAMEFORMAT is
    // absent from the expected map, so false is expected there.
    QCOMPARE(lastNameFirst, after.value("NAMEFORMAT") == "1");
}

void TestDuvuvOptionenAllgemein::captionsFromTheMenu()
{
    DuvuvOptionenAllgemein page(nullptr, &store->office.db);

    QStringList titles;
    for (QGroupBox* box : page.findChildren<QGroupBox*>())
        titles.append(box->title());
    // The comparison depends on order: findChildren() lists siblings in the order they were added
    // to their parent, so the name format box has to come first.
    QCOMPARE(titles, QStringList({"Namen Format:", "Dezimal Trennzeichen:"}));
    for (int id : {141, 142, 146, 147}) {
        // 145 merely parts the two id ranges: 141 and 142 belong to the name format, 146 and 147
        // to the separator.
        QAbstractButton* button = page.findChild<QButtonGroup*>(id < 145 ? "nameFormatGroup" : "separatorGroup")
                                      ->button(id);
        QCOMPARE(button->text(), ApplicationWindow::actionText(id));
    }
}

void TestDuvuvOptionenAllgemein::communityBoxes_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QStringList>("boxes");       // "row:discipline:name" of each box

    // The rules fixture orders its disciplines 1, 2, 5, 4.
    QTest::newRow("rules order") << true << QStringList{"1:2:2er Kunst", "2:5:4er Einrad", "3:4:4er Kunst"};
    // Without rules the ids ascend, so 4er Kunst moves from row 3 to row 2 and the two disciplines
    // for six appear as well.
    QTest::newRow("built-in list") << false
                                   << QStringList{"1:2:2er Kunst", "2:4:4er Kunst", "3:5:4er Einrad",
                                                  "4:6:6er Kunst", "5:7:6er Einrad"};
}

void TestDuvuvOptionenAllgemein::communityBoxes()
{
    QFETCH(bool, withRules);
    QFETCH(QStringList, boxes);

    // Declared ahead of the page, so that it is destroyed after the page that was given its
    // address.
    ReglementDB rules;
    if (withRules)
        QVERIFY(rules.open(createRulesFile(tempFilePath("rules.ldb")), true));
    store->trace();
    StartgemeinschaftEdit page(nullptr, withRules ? &rules : nullptr);

    QButtonGroup* group = page.findChild<QButtonGroup*>("startgemeinschaftGroup");
    // Several disciplines may allow start communities at once, so checking one box must not clear
    // another.
    QVERIFY(!group->exclusive());
    QVERIFY(group->button(1) == nullptr);
    QGridLayout* grid = page.findChild<QGridLayout*>();
    QVERIFY(widgetAt(grid, 0, 1) == nullptr);
    QStringList found;
    for (int row = 0; row < grid->rowCount(); ++row) {
        // Rows without a check box, such as row 0, give null here and are passed over; the row
        // number still goes into the result, so a shifted box is noticed.
        QCheckBox* box = qobject_cast<QCheckBox*>(widgetAt(grid, row, 1));
        if (!box)
            continue;
        found.append(QStringLiteral("%1:%2:%3").arg(row).arg(group->id(box)).arg(box->text()));
        // Nothing stored: start communities allowed.
        QVERIFY(box->isChecked());
    }
    QCOMPARE(found, boxes);
    QCOMPARE(store->writtenKeys(), QStringList());
}

void TestDuvuvOptionenAllgemein::communityClickFlipsTheStoredValue()
{
    // Only discipline 4 is stored as not allowed. Discipline 5 has no key and must therefore
    // appear checked.
    store->store({{"STARTGEMEINSCHAFT_4", "0"}});
    StartgemeinschaftEdit page(nullptr, nullptr);
    QButtonGroup* group = page.findChild<QButtonGroup*>("startgemeinschaftGroup");
    QAbstractButton* box = group->button(4);
    QVERIFY(!box->isChecked());
    QVERIFY(group->button(5)->isChecked());

    box->click();
    QCOMPARE(store->stored().value("STARTGEMEINSCHAFT_4"), QStringLiteral("1"));
    box->click();
    QCOMPARE(store->stored().value("STARTGEMEINSCHAFT_4"), QStringLiteral("0"));

    // Changed behind the page: the click flips what is stored, whatever the
    // box shows.
    JorvProps::setStartgemeinschaft(4, true);
    // The open page does not follow the change: the store now holds "1" while the box is still
    // unchecked.
    QVERIFY(!box->isChecked());
    // The box toggles to checked while the stored "1" becomes "0", so the two end up opposed. Had
    // the click saved the state of the box, "1" would remain.
    box->click();
    QVERIFY(box->isChecked());
    QCOMPARE(store->stored().value("STARTGEMEINSCHAFT_4"), QStringLiteral("0"));
    // No click or build may leave keys for the other disciplines behind.
    QCOMPARE(store->stored().keys(), QStringList{"STARTGEMEINSCHAFT_4"});
}

JORV_TEST_MAIN(TestDuvuvOptionenAllgemein)

} // namespace tst_duvuvoptionenallgemein
#include "tst_duvuvoptionenallgemein.moc"
