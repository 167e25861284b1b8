// The page "Disziplinen": every class box reads and writes its own key; the
// pupils' classes of disciplines 1 and 2 exclude the pupils taken together;
// the question before the first pupils' class of a team discipline; the
// strict switch and automatic adaptation; what building writes; what
// deleting the page does after a change, also while another program holds
// the file.
#include "core/helpers.h"
#include "core/reglementdb.h"
#include "office/duvuvoptionendiszi.h"
#include "lockholder.h"
#include "optionsfixture.h"
#include "running/duvuvsettings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvoptionendiszi {

using Settings = QMap<QString, QString>;

namespace {

// The box of a class on the page.
QCheckBox* classBox(DuvuvOptionenDiszi& page, int diszi, int ak, int gender)
{
    // Gender 1 stands one row below the block's first row and gender 2 two rows below. Discipline
    // 2, class 7, gender 2 is therefore at row 7, column 11. The result is null where the grid has
    // no check box, so a test may only use cells its page really has.
    return qobject_cast<QCheckBox*>(
        widgetAt(page.findChild<QGridLayout*>(), blockRow(diszi) + gender, akColumn(ak)));
}

QString key(int diszi, int ak, int gender)
{
    // Discipline 2, class 3, gender 2 gives DuvuvDisziIncluded_23w. The class comes before the
    // gender here, unlike in makeCombinedID().
    return QStringLiteral("DuvuvDisziIncluded_%1%2%3").arg(diszi).arg(ak).arg(gender == 1 ? 'm' : 'w');
}

} // namespace

// Pages are built either without rules, which gives the fixed grid where team disciplines have
// only the classes 5 to 7, or with allClasses when a test needs the younger team classes. Tests
// then click boxes and compare the whole store, so that a side effect on another key shows up.
class TestDuvuvOptionenDiszi : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildWrites_data();
    void buildWrites();
    void boxReadsAndWritesItsKey_data();
    void boxReadsAndWritesItsKey();
    void everyBoxCarriesItsClass();
    void pupilsExcludeEachOther_data();
    void pupilsExcludeEachOther();
    void teamPupilsAskOnce();
    void strictLocksAutomaticAdaptation();
    void deletion_data();
    void deletion();
    void warnedOnceWhileItsBoxIsOpen();

private:
    std::unique_ptr<OptionsStore> store;
    // Opened only by the tests that pass rules to the page. Their page is a local object and is
    // gone before cleanup() closes this.
    ReglementDB allClasses;
};

void TestDuvuvOptionenDiszi::init()
{
    // The confirmation is static and outlives the page, so a Yes given in one test would silence
    // the question in the next.
    DuvuvOptionenDiszi::resetU13TeamsConfirmed();
    store.reset(new OptionsStore);
    QVERIFY(store->open());
}

void TestDuvuvOptionenDiszi::cleanup()
{
    store.reset();
    allClasses.close();
}

void TestDuvuvOptionenDiszi::buildWrites_data()
{
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<QStringList>("written");

    QTest::newRow("empty store") << Settings() << QStringList();
    // Strict is stored as off here, so the stored "0" for adaptation stands and building has
    // nothing to correct.
    QTest::newRow("classes and adaptation stored")
        << Settings{{"DuvuvDisziIncluded_23w", "1"}, {"DuvuvAutoDisziAdapt", "0"}, {"DuvuvForceStrictAk", "0"}}
        << QStringList();
    // With strict on, building stores the strict key again. Adaptation is on by default and needs
    // no write.
    QTest::newRow("strict on, adaptation on") << Settings{{"DuvuvForceStrictAk", "1"}}
                                              << QStringList{"DuvuvForceStrictAk"};
    // Strict requires adaptation, so the stored "0" is overruled and both keys are written. The
    // order in the list counts in the comparison.
    QTest::newRow("strict on, adaptation off")
        << Settings{{"DuvuvForceStrictAk", "1"}, {"DuvuvAutoDisziAdapt", "0"}}
        << QStringList{"DuvuvForceStrictAk", "DuvuvAutoDisziAdapt"};
}

void TestDuvuvOptionenDiszi::buildWrites()
{
    QFETCH(Settings, stored);
    QFETCH(QStringList, written);

    store->store(stored);
    store->trace();
    {
        // Declared before the page and so destroyed after it: the recorder is still in place while
        // the page's destructor runs.
        PromptRecorder recorder;
        DuvuvOptionenDiszi page(nullptr, &store->office.db, nullptr);
        QCOMPARE(store->writtenKeys(), written);

        const bool strict = stored.value("DuvuvForceStrictAk") == "1";
        QCheckBox* autoAdapt = page.findChild<QCheckBox*>("autoAdapt");
        QCOMPARE(page.findChild<QCheckBox*>("strictAk")->isChecked(), strict);
        // A missing key counts as on, and strict wins over a stored "0": the last row stores "0"
        // and still expects a checked box.
        QCOMPARE(autoAdapt->isChecked(), strict || stored.value("DuvuvAutoDisziAdapt") != "0");
        QCOMPARE(autoAdapt->isEnabled(), !strict);
        QCOMPARE(classBox(page, 2, 3, 2)->isChecked(), stored.contains("DuvuvDisziIncluded_23w"));
        // The other gender of the same class must stay unchecked, which would reveal swapped rows
        // or a wrong key letter.
        QVERIFY(!classBox(page, 2, 3, 1)->isChecked());
        // Entries and a start list exist: closing the untouched page still
        // neither flags nor warns.
        const int club = store->office.club("RV Halle", "BDR");
        const int sheet = store->office.entry("A", club, 1, {store->office.athlete("Anna", "Alt", club)}, 0);
        store->office.start(sheet, 1);
        // Tracing anew drops the writes made while building and by the fixture calls above, so the
        // check after the block sees only what closing the page wrote.
        store->trace();
        QCOMPARE(recorder.prompts.size(), 0);
    }
    QCOMPARE(store->writtenKeys(), QStringList());
}

void TestDuvuvOptionenDiszi::boxReadsAndWritesItsKey_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("ak");
    QTest::addColumn<int>("gender");

    // The rows use only cells of the fixed grid, hence classes 5 to 7 for the team disciplines 4,
    // 5 and 7.
    QTest::newRow("2er Kunst U13 w") << 2 << 3 << 2;
    QTest::newRow("1er Kunst Junioren m") << 1 << 6 << 1;
    QTest::newRow("6er Einrad Elite w") << 7 << 7 << 2;
    QTest::newRow("4er Einrad U9 - U15 m") << 5 << 5 << 1;
    QTest::newRow("4er Kunst Junioren w") << 4 << 6 << 2;
}

void TestDuvuvOptionenDiszi::boxReadsAndWritesItsKey()
{
    QFETCH(int, diszi);
    QFETCH(int, ak);
    QFETCH(int, gender);

    {
        DuvuvOptionenDiszi page(nullptr, &store->office.db, nullptr);
        QCheckBox* box = classBox(page, diszi, ak, gender);
        // A missing cell ends the test here instead of crashing at the next access.
        QVERIFY(box);
        QVERIFY(!box->isChecked());
        box->click();
        QCOMPARE(store->stored(), Settings({{key(diszi, ak, gender), "1"}}));
        // Reads the same setting back through the combined id, whose arguments run discipline,
        // gender, class; swapping the last two would address another box.
        QVERIFY(isDisziIncluded(makeCombinedID(diszi, gender, ak)));
    }
    // A new page shows it; unchecking stores "not offered".
    DuvuvOptionenDiszi page(nullptr, &store->office.db, nullptr);
    QCheckBox* box = classBox(page, diszi, ak, gender);
    QVERIFY(box->isChecked());
    box->click();
    // Unchecking keeps the key with "0" instead of removing it. The map still has just this one
    // key because closing the first page, with no entries present, sets no adaptation flag.
    QCOMPARE(store->stored(), Settings({{key(diszi, ak, gender), "0"}}));
}

void TestDuvuvOptionenDiszi::everyBoxCarriesItsClass()
{
    // Discipline 0 in the third field makes a class valid for every discipline, so all seven
    // classes appear in all six blocks.
    const QString rules = rulesWithAgeClasses({"1|U9|0", "2|U11|0", "3|U13|0", "4|U15|0", "5|Schüler|0",
                                               "6|Junioren|0", "7|Elite|0"});
    QVERIFY(allClasses.open(rules, true));
    DuvuvOptionenDiszi page(nullptr, &store->office.db, &allClasses);

    int boxes = 0;
    // There is no discipline 3, so the loop covers six disciplines.
    for (int diszi : {1, 2, 4, 5, 6, 7}) {
        for (int ak = 1; ak <= 7; ++ak) {
            for (int gender = 1; gender <= 2; ++gender) {
                QCheckBox* box = classBox(page, diszi, ak, gender);
                QVERIFY2(box, qPrintable(key(diszi, ak, gender)));
                QCOMPARE(box->property("combinedID").toInt(), makeCombinedID(diszi, gender, ak));
                ++boxes;
            }
        }
    }
    // 6 disciplines, 7 classes and 2 genders make 84 boxes; the other two are strictAk and
    // autoAdapt, 86 in all. A surplus box would go unnoticed in the loop above.
    QCOMPARE(page.findChildren<QCheckBox*>().size(), boxes + 2);
}

void TestDuvuvOptionenDiszi::pupilsExcludeEachOther_data()
{
    QTest::addColumn<int>("diszi");
    QTest::addColumn<int>("gender");
    QTest::addColumn<int>("ak");
    QTest::addColumn<QList<int>>("offered");      // the classes of that discipline and gender afterwards

    // Class 5 stands for the pupils taken together, so choosing it removes 1 to 4.
    QTest::newRow("1er Kunst w: U9 - U15") << 1 << 2 << 5 << QList<int>{5, 6, 7};
    QTest::newRow("1er Kunst m: U9 - U15") << 1 << 1 << 5 << QList<int>{5, 6, 7};
    // The reverse case: one single pupils' class removes only class 5, and the other single
    // classes stay.
    QTest::newRow("2er Kunst m: U11") << 2 << 1 << 2 << QList<int>{1, 2, 3, 4, 6, 7};
    QTest::newRow("2er Kunst w: U15") << 2 << 2 << 4 << QList<int>{1, 2, 3, 4, 6, 7};
    // Class 6 is no pupils' class, so even 1 to 5 stay offered together, as they were stored.
    QTest::newRow("1er Kunst w: Junioren") << 1 << 2 << 6 << QList<int>{1, 2, 3, 4, 5, 6, 7};
}

void TestDuvuvOptionenDiszi::pupilsExcludeEachOther()
{
    QFETCH(int, diszi);
    QFETCH(int, gender);
    QFETCH(int, ak);
    QFETCH(QList<int>, offered);

    // Every class of disciplines 1, 2 and 4 offered but the one clicked.
    Settings before;
    for (int d : {1, 2, 4}) {
        for (int g = 1; g <= 2; ++g) {
            // The fixed grid gives discipline 4 only the classes 5 to 7, so its loop starts at 5.
            for (int a = d == 4 ? 5 : 1; a <= 7; ++a) {
                // The class to be clicked is left out, so that its box starts unchecked and the
                // click offers it.
                if (d != diszi || g != gender || a != ak)
                    before.insert(key(d, a, g), "1");
            }
        }
    }
    store->store(before);
    PromptRecorder recorder;
    DuvuvOptionenDiszi page(nullptr, &store->office.db, nullptr);
    classBox(page, diszi, ak, gender)->click();

    // Only the keys of the clicked discipline and gender are overwritten below. Everything else
    // must stay as seeded, so the other gender keeps class 5 next to 1 to 4. Excluded classes are
    // expected as "0", not as missing keys.
    Settings after = before;
    for (int a = 1; a <= 7; ++a)
        after.insert(key(diszi, a, gender), offered.contains(a) ? "1" : "0");
    QCOMPARE(store->stored(), after);
    for (int a = 1; a <= 7; ++a)
        QCOMPARE(classBox(page, diszi, a, gender)->isChecked(), offered.contains(a));
    // The question belongs to the team disciplines; singles and pairs must change without it.
    QCOMPARE(recorder.prompts.size(), 0);
}

void TestDuvuvOptionenDiszi::teamPupilsAskOnce()
{
    // The fixed grid has no U11 or U13 cells for teams, so rules that list them are needed to
    // reach the question at all.
    QVERIFY(allClasses.open(rulesWithAgeClasses({"2|U11|0", "3|U13|0", "5|Schüler|0", "7|Elite|0"}), true));
    // Stored as offered, so that the first click below is an unchecking one.
    store->store({{key(4, 3, 1), "1"}});
    PromptRecorder recorder;
    DuvuvOptionenDiszi page(nullptr, &store->office.db, &allClasses);

    // Unchecking never asks.
    classBox(page, 4, 3, 1)->click();
    QCOMPARE(recorder.prompts.size(), 0);
    QCOMPARE(store->stored().value(key(4, 3, 1)), QStringLiteral("0"));

    // No: not offered.
    recorder.queueAnswer(QMessageBox::No);
    // The answer is queued before the click because the question is asked, and has to be answered,
    // while click() is still running.
    QCheckBox* box = classBox(page, 4, 2, 2);
    box->click();
    QCOMPARE(recorder.prompts.size(), 1);
    const UserPrompt question = recorder.prompts.first();
    QCOMPARE(question.title, QStringLiteral("U13/U11 Mannschaften"));
    QVERIFY(question.text.startsWith("Die Altersklasse <b>U13/U11</b> sind für <b>Mannschaften</b> z.Z. nur vom "));
    QCOMPARE(question.buttons, int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(question.defaultButton, int(QMessageBox::No));
    QVERIFY(!box->isChecked());
    // Declining writes an explicit "0", although the key did not exist before.
    QCOMPARE(store->stored().value(key(4, 2, 2)), QStringLiteral("0"));

    // Yes: offered, and later ones without asking.
    recorder.queueAnswer(QMessageBox::Yes);
    // The earlier No is not remembered: the next discipline asks again. The recorder adds up its
    // prompts, so 2 means one new question.
    classBox(page, 5, 3, 1)->click();
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(store->stored().value(key(5, 3, 1)), QStringLiteral("1"));
    // Another discipline, class and gender go through without a prompt, so one Yes holds for all
    // of them.
    classBox(page, 7, 2, 2)->click();
    QCOMPARE(recorder.prompts.size(), 2);
    QCOMPARE(store->stored().value(key(7, 2, 2)), QStringLiteral("1"));
    // Team disciplines keep their pupils' classes side by side.
    classBox(page, 7, 5, 2)->click();
    QVERIFY(classBox(page, 7, 2, 2)->isChecked());

    // Asked again after a reset, and the default answer is No.
    DuvuvOptionenDiszi::resetU13TeamsConfirmed();
    // The same page asks again, so it looks up the shared confirmation at each click and keeps no
    // copy of its own.
    classBox(page, 6, 3, 2)->click();
    QCOMPARE(recorder.prompts.size(), 3);
    QVERIFY(!classBox(page, 6, 3, 2)->isChecked());
    QCOMPARE(store->stored().value(key(6, 3, 2)), QStringLiteral("0"));
}

void TestDuvuvOptionenDiszi::strictLocksAutomaticAdaptation()
{
    DuvuvOptionenDiszi page(nullptr, &store->office.db, nullptr);
    QCheckBox* autoAdapt = page.findChild<QCheckBox*>("autoAdapt");
    QCheckBox* strict = page.findChild<QCheckBox*>("strictAk");

    // Adaptation is switched off first, so that the following step can show strict turning it on
    // again.
    autoAdapt->click();
    QCOMPARE(store->stored(), Settings({{"DuvuvAutoDisziAdapt", "0"}}));

    strict->click();
    QVERIFY(autoAdapt->isChecked());
    QVERIFY(!autoAdapt->isEnabled());
    // One click stores both keys. The map sorts by key, so this says nothing about the order of
    // the writes.
    QCOMPARE(store->stored(), Settings({{"DuvuvAutoDisziAdapt", "1"}, {"DuvuvForceStrictAk", "1"}}));

    strict->click();
    // Releasing strict only unlocks the box. The "0" chosen before is not restored; adaptation
    // stays on until it is switched off by hand.
    QVERIFY(autoAdapt->isChecked());
    QVERIFY(autoAdapt->isEnabled());
    QCOMPARE(store->stored(), Settings({{"DuvuvAutoDisziAdapt", "1"}, {"DuvuvForceStrictAk", "0"}}));
}

void TestDuvuvOptionenDiszi::deletion_data()
{
    QTest::addColumn<bool>("entries");
    QTest::addColumn<bool>("startList");
    QTest::addColumn<QString>("change");          // "class", "strict" or none
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<bool>("held");   // another program holds the file as the page goes

    QTest::newRow("no change") << true << true << "" << false << false << false;
    // Without entries there is nothing to adapt, so even a changed class sets no flag.
    QTest::newRow("class changed, nothing there") << false << false << "class" << false << false << false;
    // Entries alone call for the flag; the warning needs a start list as well.
    QTest::newRow("class changed, entries") << true << false << "class" << true << false << false;
    QTest::newRow("class changed, entries and start list") << true << true << "class" << true << true << false;
    // The strict switch counts as a change just like a class box does.
    QTest::newRow("strict changed, entries and start list") << true << true << "strict" << true << true << false;
    QTest::newRow("held: class changed, nothing there") << false << false << "class" << false << false << true;
    QTest::newRow("held: class changed, entries") << true << false << "class" << true << false << true;
    QTest::newRow("held: class changed, entries and start list") << true << true << "class" << true << true << true;
}

void TestDuvuvOptionenDiszi::deletion()
{
    QFETCH(bool, entries);
    QFETCH(bool, startList);
    QFETCH(QString, change);
    QFETCH(bool, flag);
    QFETCH(bool, warning);
    QFETCH(bool, held);

    if (entries) {
        const int club = store->office.club("RV Halle", "BDR");
        const int sheet = store->office.entry("A", club, 1, {store->office.athlete("Anna", "Alt", club)}, 0);
        // A start needs an entry to refer to, so startList has an effect only in rows that also
        // set entries.
        if (startList)
            store->office.start(sheet, 1);
    }
    PromptRecorder recorder;
    // Created on the heap so that the test decides when the page is destroyed, and whether the
    // file is held at that moment.
    DuvuvOptionenDiszi* page = new DuvuvOptionenDiszi(nullptr, &store->office.db, nullptr);
    // An Elite class of the singles: it excludes no other class and raises no question, so any
    // prompt counted later comes from the deletion.
    if (change == "class")
        classBox(*page, 1, 7, 2)->click();
    else if (change == "strict")
        page->findChild<QCheckBox*>("strictAk")->click();
    QCOMPARE(recorder.prompts.size(), 0);
    // Drops the key written by the click, leaving only what the deletion writes.
    store->trace();
    if (held) {
        // Counted once the file is free, never taken for none.
        LockHolder other(store->office.db.fileName, LockHolder::Exclusive);
        // Without the lock the branch would prove nothing, so the test stops here if it was not
        // obtained.
        QVERIFY(other.took());
        delete page;
        QCOMPARE(recorder.prompts.size(), 0);
        // While the file is held, the deletion returns without having written or warned; the work
        // is left for later.
        QCOMPARE(store->writtenKeys(), QStringList());
        other.release();
        // The flag arrives only after the delete has returned, so the check keeps the event loop
        // running and repeats until it holds or times out.
        QTRY_COMPARE(store->writtenKeys(), flag ? QStringList{"DuvuvForceDisziAdapt"} : QStringList());
        QTRY_COMPARE(recorder.prompts.size(), warning ? 1 : 0);
    } else {
        delete page;
    }

    // Checked for both branches: with or without a lock, the deletion must end in the same flag
    // and the same number of warnings.
    QCOMPARE(store->writtenKeys(), flag ? QStringList{"DuvuvForceDisziAdapt"} : QStringList());
    QCOMPARE(store->stored().value("DuvuvForceDisziAdapt"), flag ? QStringLiteral("1") : QString());
    QCOMPARE(recorder.prompts.size(), warning ? 1 : 0);
    if (warning) {
        const UserPrompt box = recorder.prompts.first();
        QCOMPARE(box.title, QStringLiteral("Disziplinen"));
        QCOMPARE(box.text, QStringLiteral("Die erlaubten Disziplinen wurden geändert.<br><br>Sie müssen die "
                                          "<b>Starterliste neu erstellen</b>, damit die Änderungen wirksam werden."));
        QCOMPARE(box.icon, int(QMessageBox::Warning));
        QCOMPARE(box.buttons, int(QMessageBox::Ok));
    }
}

// The page went after a change while another program held the file; once
// the file is free the warning stands open, and the file is free once more
// meanwhile: the counts are not taken again behind it, nor the warning given
// twice.
void TestDuvuvOptionenDiszi::warnedOnceWhileItsBoxIsOpen()
{
    const int club = store->office.club("RV Halle", "BDR");
    // The start list is what makes the warning due; an entry alone would only set the flag.
    store->office.start(store->office.entry("A", club, 1, {store->office.athlete("Anna", "Alt", club)}, 0), 1);
    DuvuvOptionenDiszi* page = new DuvuvOptionenDiszi(nullptr, &store->office.db, nullptr);
    classBox(*page, 1, 7, 2)->click();
    {
        // Taken before the delete, so that the page goes while the file is held. The holder's own
        // scope ends with this block, ahead of the helper call below.
        LockHolder other(store->office.db.fileName, LockHolder::Exclusive);
        QVERIFY(other.took());
        delete page;
    }

    const QList<UserPrompt> boxes = boxesWhenFreeTwice(store->office.db);

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().title, QStringLiteral("Disziplinen"));
    // The flag must be set as well, which shows that the postponed work was completed and not
    // merely announced.
    QCOMPARE(store->stored().value("DuvuvForceDisziAdapt"), QStringLiteral("1"));
}

JORV_TEST_MAIN(TestDuvuvOptionenDiszi)

} // namespace tst_duvuvoptionendiszi
#include "tst_duvuvoptionendiszi.moc"
