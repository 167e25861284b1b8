// The sets the program brings along: the world records with their fixed
// data and lower bounds, the best-list tabs, and the national and
// continental sets written once and then only refreshed while the user
// keeps them.
#include "core/jorvprops.h"
#include "core/siteaddresses.h"
#include "frame/jorvdecimalbox.h"
#include "records/duvuvbuiltinrecords.h"
#include "recordsbed.h"
#include "testsupport.h"

#include <QLabel>
#include <QTextBrowser>
#include <QtTest>
#include "testmain.h"

namespace tst_duvuvbuiltinrecords {

namespace {

// One expected record: the three key numbers in the order getValue() takes them, then the value.
struct Value
{
    int diszi;
    int ak;
    int gender;
    // Held as an integer so that it compares exactly and matches the stored text: 21640 stands for
    // 216.40.
    int hundredths;
};

// Reads through getValue() and truncates towards zero instead of rounding. A cell that reads as
// 0.001 becomes 0.1 and comes out as 0, which the zero checks in builtinValues() rely on.
int hundredths(DuvuvRecordsBase& set, int diszi, int ak, int gender)
{
    return int(set.getValue(diszi, ak, gender) * 100.0);
}

// Finds an input field by the number in its combinedID property, since the boxes are reached from
// outside the tab. Returns nullptr when the tab has no box for that cell; the box stays owned by
// the tab.
JorvDecimalBox* spinBox(QWidget& tab, int diszi, int ak, int gender)
{
    for (JorvDecimalBox* box : tab.findChildren<JorvDecimalBox*>()) {
        // makeCombinedID() takes gender before ak, the reverse of this helper's own parameters.
        // Swapping them would look up another cell.
        if (box->property("combinedID").toInt() == makeCombinedID(diszi, gender, ak))
            return box;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each test and each
// data row, and a slot ending in _data supplies the rows for its namesake. Because Q_OBJECT is
// used in a .cpp file, the matching .moc has to be included at the end.
class TestDuvuvBuiltinRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void worldRecordsOnFreshStore();
    void worldRecordsOnlyRaised_data();
    void worldRecordsOnlyRaised();
    void worldRecordIsLowerBound();
    void fixedDataRestored();
    void bestListTabs();

    void builtinSetsOnFreshStore_data();
    void builtinSetsOnFreshStore();
    void builtinValues();
    void refreshOfExistingSets();
    void removedOrNewerSetsLeftAlone();

private:
    // Owns the store of the running test; the record sets take the address of its office.db, so it
    // has to outlive them.
    RecordsBed* bed = nullptr;
};

// A new bed per run keeps records and set lists written by one data row from reaching the next.
void TestDuvuvBuiltinRecords::init()
{
    bed = new RecordsBed;
    QVERIFY(bed->open(QStringLiteral("builtin")));
}

// Runs after the test function has returned, so the sets living on its stack are gone before the
// database they point to. This also holds when a failed check leaves the test early.
void TestDuvuvBuiltinRecords::cleanup()
{
    delete bed;
    bed = nullptr;
}

void TestDuvuvBuiltinRecords::worldRecordsOnFreshStore()
{
    // The constructor does the writing, so the snapshot from stored() has to be taken after this
    // line.
    DuvuvUciRecords uci(nullptr, &bed->office.db, nullptr);
    // Combinations absent here, such as 4/7/2 and all with ak 5, are expected to be stored as
    // zero.
    const QList<Value> world{{1, 7, 1, 21640}, {1, 7, 2, 19771}, {1, 6, 1, 19726}, {1, 6, 2, 18977},
                             {2, 7, 1, 17350}, {2, 7, 2, 16512}, {2, 6, 1, 15345}, {2, 6, 2, 13075},
                             {4, 7, 1, 24597}, {4, 6, 1, 21243}};
    const QMap<QString, QString> stored = bed->stored();
    int records = 0;
    for (int diszi = 1; diszi <= 7; ++diszi) {
        for (int ak = 5; ak <= 7; ++ak) {
            for (int gender = 1; gender <= 2; ++gender) {
                // Stays 0 unless a row of the table matches, so the loops check all 42
                // combinations and not just the ten records.
                int expected = 0;
                for (const Value& v : world) {
                    if (v.diszi == diszi && v.ak == ak && v.gender == gender)
                        expected = v.hundredths;
                }
                // For diszi 1, ak 7, gender 1 the key is RecordUCI_171 and its text must be
                // "21640". A missing key gives an empty string, which differs from "0", so
                // unwritten rows fail as well.
                const QString key = QStringLiteral("RecordUCI_%1%2%3").arg(diszi).arg(ak).arg(gender);
                QCOMPARE(stored.value(key), QString::number(expected));
                records += expected > 0 ? 1 : 0;
            }
        }
    }
    // Proves that the loops reached all ten table rows; one outside their ranges would otherwise
    // go unchecked.
    QCOMPARE(records, 10);
    // Input fields exist just for the combinations that have a world record.
    QCOMPARE(uci.findChildren<JorvDecimalBox*>().size(), 10);
    QCOMPARE(uci.getDate(true), QDate(2024, 4, 23));
    QCOMPARE(uci.getType(), 0);
    QCOMPARE(uci.getTitle(), QStringLiteral("Weltrekord"));
    QCOMPARE(uci.getApproval(), QStringLiteral("UCI/Form_World_Record.pdf"));
    QCOMPARE(uci.getHomepage(), siteAddress(Site::UciHomepage));
    QVERIFY(uci.getCondition().startsWith(QStringLiteral("Weltrekorde können nur erzielt werden:<ul><li>")));
    QVERIFY(uci.getCondition().endsWith(QStringLiteral("mindestens 2 Kommissäre als Schreiber</li></ul>")));
    QCOMPARE(DuvuvRecordsBase::getRecordList(), QStringList{"UCI"});
    QVERIFY(!uci.isConfigurable());
}

// Each row gives the value put into the store, the hundredths expected after the set is opened
// again, and the date expected with them.
void TestDuvuvBuiltinRecords::worldRecordsOnlyRaised_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("after");
    QTest::addColumn<QDate>("updated");
    QTest::newRow("a new record survives") << 218.0 << 21800 << QDate(2025, 5, 1);
    // Equality does not count as lower, so the later date has to survive.
    QTest::newRow("equal stays") << 216.40 << 21640 << QDate(2025, 5, 1);
    // 210.00 lies below 216.40, so the value is raised and the date goes back to that of the
    // built-in record.
    QTest::newRow("a lower one is raised") << 210.0 << 21640 << QDate(2024, 4, 23);
}

void TestDuvuvBuiltinRecords::worldRecordsOnlyRaised()
{
    QFETCH(double, stored);
    QFETCH(int, after);
    QFETCH(QDate, updated);
    {
        // The inner scope fills the store and closes the set again, so that the later constructor
        // meets existing data.
        DuvuvUciRecords first(nullptr, &bed->office.db, nullptr);
    }
    // The plain base class opens the same set by name without applying the world record bounds,
    // which lets the test plant a value that is too low.
    DuvuvRecordsBase store(QStringLiteral("UCI"), nullptr, &bed->office.db, nullptr);
    store.setValue(1, 7, 1, stored);
    const QDate may(2025, 5, 1);
    store.setDate(true, &may);

    // This second construction is the step under test: it compares the planted value with the
    // built-in one.
    DuvuvUciRecords again(nullptr, &bed->office.db, nullptr);
    QCOMPARE(hundredths(again, 1, 7, 1), after);
    QCOMPARE(again.getDate(true), updated);
}

void TestDuvuvBuiltinRecords::worldRecordIsLowerBound()
{
    DuvuvUciRecords uci(nullptr, &bed->office.db, nullptr);
    JorvDecimalBox* elite = spinBox(uci, 1, 7, 1);
    QVERIFY(elite);
    QCOMPARE(elite->minimum(), 216.40);
    // The box clamps 200.0 to its minimum of 216.40, and the stored value must not drop either.
    elite->setValue(200.0);
    QCOMPARE(elite->value(), 216.40);
    QCOMPARE(hundredths(uci, 1, 7, 1), 21640);
    // A value above the bound goes from the box into the store without a separate save, and it
    // moves the update date to today.
    elite->setValue(220.5);
    QCOMPARE(hundredths(uci, 1, 7, 1), 22050);
    QCOMPARE(uci.getDate(true), QDate::currentDate());
    QCOMPARE(uci.minimumValue(4, 6, 1), 212.43);
    // 4/6/2 has no world record, so the general minimum of 10.0 applies.
    QCOMPARE(uci.minimumValue(4, 6, 2), 10.0);
}

// Spoils the sets through the base class, then checks that constructing the specialised classes
// puts their list entries and fixed data back.
void TestDuvuvBuiltinRecords::fixedDataRestored()
{
    {
        // The sets register themselves in the record list on construction, and the entries outlast
        // the objects.
        DuvuvUciRecords uci(nullptr, &bed->office.db, nullptr);
        DuvuvWBRecords wb(nullptr, &bed->office.db, nullptr);
        DuvuvWjbRecords wjb(nullptr, &bed->office.db, nullptr, "WJB");
    }
    QCOMPARE(DuvuvRecordsBase::getRecordList(), (QStringList{"UCI", "WB", "WJB"}));
    for (const QString& name : {QStringLiteral("UCI"), QStringLiteral("WB"), QStringLiteral("WJB")}) {
        DuvuvRecordsBase::removeFromRecordList(name);
        // Opening a set through the base class must not register it again; the check for an empty
        // list below depends on that.
        DuvuvRecordsBase set(name, nullptr, &bed->office.db, nullptr);
        set.setTitle(QStringLiteral("changed"));
        set.setType(5);
        set.setHomepage(QStringLiteral("http://elsewhere"));
    }
    DuvuvRecordsBase uciStore(QStringLiteral("UCI"), nullptr, &bed->office.db, nullptr);
    uciStore.setCondition(QStringLiteral("keine"));
    uciStore.setApproval(QString());
    QVERIFY(DuvuvRecordsBase::getRecordList().isEmpty());

    // Built in another order than before, because the list is expected to follow the order of
    // construction.
    DuvuvWjbRecords wjb(nullptr, &bed->office.db, nullptr, "WJB");
    DuvuvWBRecords wb(nullptr, &bed->office.db, nullptr);
    DuvuvUciRecords uci(nullptr, &bed->office.db, nullptr);
    QCOMPARE(DuvuvRecordsBase::getRecordList(), (QStringList{"WJB", "WB", "UCI"}));
    QCOMPARE(wjb.getTitle(), QStringLiteral("WJB"));
    QCOMPARE(wjb.getType(), 4);
    QCOMPARE(wb.getTitle(), QStringLiteral("WB"));
    QCOMPARE(wb.getType(), 3);
    QCOMPARE(wb.getHomepage(), siteAddress(Site::BestListHomepage));
    QCOMPARE(uci.getTitle(), QStringLiteral("Weltrekord"));
    QCOMPARE(uci.getType(), 0);
    QCOMPARE(uci.getApproval(), QStringLiteral("UCI/Form_World_Record.pdf"));
    QVERIFY(uci.getCondition().startsWith(QStringLiteral("Weltrekorde")));
}

// Values are planted before the tab is built, since the test reads the labels as the constructor
// leaves them.
void TestDuvuvBuiltinRecords::bestListTabs()
{
    DuvuvRecordsBase store(QStringLiteral("WB"), nullptr, &bed->office.db, nullptr);
    store.setValue(1, 7, 2, 190.5);
    store.setValue(2, 6, 1, 0);
    DuvuvWBRecords wb(nullptr, &bed->office.db, nullptr);
    // The best lists are display only: their values appear in labels, not in input fields.
    QVERIFY(wb.findChildren<JorvDecimalBox*>().isEmpty());
    QLabel* women = nullptr;
    int cells = 0;
    for (QLabel* label : wb.findChildren<QLabel*>()) {
        // Captions and other labels lack the property; without this test they would be counted as
        // cells, and toInt() would read them as 0.
        if (!label->property("combinedID").isValid())
            continue;
        ++cells;
        if (label->property("combinedID").toInt() == makeCombinedID(1, 2, 7))
            women = label;
    }
    QCOMPARE(cells, 29);
    QVERIFY(women);
    // formatPoints() takes hundredths, so the planted 190.5 is passed as 19050.
    QCOMPARE(women->text(), QString::fromLatin1(formatPoints(19050)));

    // No check date: the update date of 2000 turns red instead.
    bool checked = false;
    QLabel* updated = nullptr;
    for (QLabel* label : wb.findChildren<QLabel*>()) {
        checked = checked || label->text().contains(QStringLiteral("geprüft"));
        if (label->text().contains(QStringLiteral("aktualisiert: ")))
            updated = label;
    }
    QVERIFY(!checked);
    // The pointer is tested first, as no label may have matched.
    QVERIFY(updated && updated->text().startsWith(QLatin1String("<font color=\"red\"><b>")));

    QTextBrowser* view = wb.findChild<QTextBrowser*>();
    // The tab is never shown, so isVisible() would be false here; isHidden() tells whether the
    // view itself was hidden.
    QVERIFY(view && !view->isHidden());
    QVERIFY(view->toPlainText().contains(QStringLiteral("Was ist die WB?")));
    DuvuvWjbRecords wjb(nullptr, &bed->office.db, nullptr, "WJB");
    QTextBrowser* wjbView = wjb.findChild<QTextBrowser*>();
    QVERIFY(wjbView && wjbView->toPlainText().contains(QStringLiteral("Was ist die WJB?")));
    // Searched in the HTML because the plain text drops link targets.
    QVERIFY(wjbView->toHtml().contains(siteAddress(Site::ResultsPlatform)));
}

// The long condition texts are compared by their beginning and end, so spaces and line breaks at
// those ends count.
void TestDuvuvBuiltinRecords::builtinSetsOnFreshStore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("type");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("white");
    QTest::addColumn<QString>("black");
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("conditionStart");
    QTest::addColumn<QString>("conditionEnd");

    QTest::newRow("SUI") << "SUI" << QStringLiteral("Schweizerrekord") << "LOGOS/Nationen/SUI.png" << 2
                         << QDate(2024, 9, 14) << "SUI;" << "" << ""
                         << QStringLiteral("Schweizerrekorde können an <b>folgenden Wettkämpfen</b> erzielt "
                                           "werden:\n<ul><li>Swiss Cup</li>\n")
                         << QStringLiteral("mindestens <b>zwei UCI-Kommissäre</b> (Elite)</li>\n </ul> ");
    QTest::newRow("AUT") << "AUT" << QStringLiteral("Österreichischer Rekord") << "LOGOS/Nationen/AUT.png" << 2
                         << QDate(2023, 4, 22) << "AUT;" << "" << siteAddress(Site::AutUpdate)
                         << QStringLiteral("Österreichische Rekorde können aktuell bei <b>alle")
                         << QStringLiteral("<p>Bitte prüfen Sie die Bedingungen regelmäßig und aktuallisieren "
                                           "diese ggf.");
    // Differs from the two national sets: type 1, no icon, and a blacklist beside the whitelist.
    QTest::newRow("ASIA") << "ASIA" << "Asian Record" << "" << 1 << QDate(2019, 11, 30) << "MAC;JPN;HKG;"
                          << "GER;SUI;AUT;CZE;SVK;HUN;" << ""
                          << "Can be achieved from World- and Asian Championships, or other international "
                             "competitions with: <ul><li><b>two UCI-Commissaires</b>"
                          << "as the organizing nation.</li></ul>";
}

void TestDuvuvBuiltinRecords::builtinSetsOnFreshStore()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(int, type);
    QFETCH(QDate, date);
    QFETCH(QString, white);
    QFETCH(QString, black);
    QFETCH(QString, update);
    QFETCH(QString, conditionStart);
    QFETCH(QString, conditionEnd);

    // The installer is a temporary; what it installs lives in the store and is read back through a
    // separate base object.
    DuvuvBuildinCustomerRecords(&bed->office.db).installBuiltinSets();
    QCOMPARE(DuvuvRecordsBase::getRecordList(), (QStringList{"SUI", "AUT", "ASIA"}));
    DuvuvRecordsBase set(name, nullptr, &bed->office.db, nullptr);
    QCOMPARE(set.getTitle(), title);
    QCOMPARE(set.getIconFile(), icon);
    QCOMPARE(set.getType(), type);
    QCOMPARE(set.getDate(true), date);
    QCOMPARE(set.getWhitelist(), white);
    QCOMPARE(set.getBlacklist(), black);
    QCOMPARE(set.getUpdateURL(), update);
    QCOMPARE(set.getApproval(), QString());
    QVERIFY(!set.getHomepage().isEmpty());
    // Prints the whole condition on failure, as the bare check would just report false.
    QVERIFY2(set.getCondition().startsWith(conditionStart), qPrintable(set.getCondition()));
    QVERIFY2(set.getCondition().endsWith(conditionEnd), qPrintable(set.getCondition()));
    QVERIFY(set.isConfigurable());
}

// Separates three cases: a real value, a stored zero and a row the set lacks.
void TestDuvuvBuiltinRecords::builtinValues()
{
    DuvuvBuildinCustomerRecords(&bed->office.db).installBuiltinSets();
    DuvuvRecordsBase sui(QStringLiteral("SUI"), nullptr, &bed->office.db, nullptr);
    DuvuvRecordsBase aut(QStringLiteral("AUT"), nullptr, &bed->office.db, nullptr);
    DuvuvRecordsBase asia(QStringLiteral("ASIA"), nullptr, &bed->office.db, nullptr);
    QCOMPARE(hundredths(sui, 1, 7, 2), 18337);
    QCOMPARE(hundredths(sui, 2, 5, 1), 2580);
    QCOMPARE(hundredths(sui, 6, 5, 1), 6762);
    QCOMPARE(hundredths(sui, 4, 7, 2), 0);
    QCOMPARE(hundredths(aut, 1, 6, 2), 18200);
    QCOMPARE(hundredths(aut, 2, 5, 1), 0);
    QCOMPARE(hundredths(aut, 4, 5, 1), 7145);
    QCOMPARE(hundredths(asia, 1, 5, 2), 9361);
    QCOMPARE(hundredths(asia, 2, 7, 2), 8573);
    // Rows the set does not have read as the default.
    QCOMPARE(hundredths(asia, 2, 6, 1), 1000);
    QCOMPARE(hundredths(asia, 2, 5, 2), 1000);
    QCOMPARE(hundredths(asia, 4, 7, 1), 1000);
    // Unlike the rows above, this one is stored as zero, so it reads as 0 and not as the default
    // of 10.00.
    QCOMPARE(hundredths(asia, 4, 7, 2), 0);
    for (const DuvuvRecordsBase* set : {&sui, &aut, &asia}) {
        for (int ak = 5; ak <= 7; ++ak) {
            for (int diszi : {5, 7}) {
                // A stored "0" is read back as 0.001, so the raw text is checked as well, for
                // example under RecordSUI_571.
                QCOMPARE(set->getValue(diszi, ak, 1), 0.001);
                QCOMPARE(bed->stored().value(QStringLiteral("Record%1_%2%3%4").arg(set->setName()).arg(diszi).arg(ak).arg(1)),
                         QStringLiteral("0"));
            }
        }
    }
    // The anchored pattern counts value rows alone, as other keys of the set do not end in exactly
    // three digits after the underscore. ASIA has fewer rows than SUI, which is why some of its
    // cells fall back to the default.
    QCOMPARE(bed->stored().keys().filter(QRegularExpression(QStringLiteral("^RecordASIA_\\d\\d\\d$"))).size(), 23);
    QCOMPARE(bed->stored().keys().filter(QRegularExpression(QStringLiteral("^RecordSUI_\\d\\d\\d$"))).size(), 30);
}

// Shows what a second installation overwrites and what it leaves to the user: condition and
// whitelist are reset, title and icon are kept, and values are raised but not lowered.
void TestDuvuvBuiltinRecords::refreshOfExistingSets()
{
    DuvuvBuildinCustomerRecords installer(&bed->office.db);
    installer.installBuiltinSets();
    DuvuvRecordsBase sui(QStringLiteral("SUI"), nullptr, &bed->office.db, nullptr);
    sui.setCondition(QStringLiteral("eigene Bedingung"));
    sui.setTitle(QStringLiteral("Mein Rekord"));
    sui.setIconFile(QString());
    sui.setWhitelist(QStringLiteral("SUI;LIE"));
    sui.setValue(1, 7, 1, 150.0);   // below the built-in 192.20
    sui.setValue(1, 7, 2, 190.0);   // above the built-in 183.37

    installer.installBuiltinSets();
    // The first 30 characters end right after the opening bold tag. The object was opened before
    // the refresh, so its getters have to deliver what the installer wrote since.
    QCOMPARE(sui.getCondition().left(30), QStringLiteral("Schweizerrekorde können an <b>"));
    QCOMPARE(sui.getWhitelist(), QStringLiteral("SUI;"));
    QCOMPARE(sui.getTitle(), QStringLiteral("Mein Rekord"));
    QCOMPARE(sui.getIconFile(), QString());
    QCOMPARE(hundredths(sui, 1, 7, 1), 19220);
    QCOMPARE(hundredths(sui, 1, 7, 2), 19000);
    QCOMPARE(sui.getDate(true), QDate(2024, 9, 14));

    // Nothing below the built-in values: the texts are refreshed, the date
    // stays.
    const QDate earlier(2024, 1, 1);
    // Older than the built-in date of 2024-09-14, so the set still qualifies for a refresh. As
    // 192.20 and 190.00 are not below the built-in values, no value is raised and this date has to
    // stay.
    sui.setDate(true, &earlier);
    sui.setCondition(QStringLiteral("wieder eigene"));
    installer.installBuiltinSets();
    QVERIFY(sui.getCondition().startsWith(QStringLiteral("Schweizerrekorde")));
    QCOMPARE(sui.getDate(true), earlier);
}

// Covers the two reasons for skipping a set: it is no longer in the record list, or its date is
// later than the built-in one.
void TestDuvuvBuiltinRecords::removedOrNewerSetsLeftAlone()
{
    DuvuvBuildinCustomerRecords installer(&bed->office.db);
    installer.installBuiltinSets();
    DuvuvRecordsBase::removeFromRecordList(QStringLiteral("ASIA"));
    DuvuvRecordsBase asia(QStringLiteral("ASIA"), nullptr, &bed->office.db, nullptr);
    asia.setCondition(QStringLiteral("user"));
    // A changed condition and value make an unwanted refresh visible, although the set is off the
    // list.
    asia.setValue(1, 7, 1, 100);
    DuvuvRecordsBase sui(QStringLiteral("SUI"), nullptr, &bed->office.db, nullptr);
    // One day after the built-in date, the closest case that counts as newer.
    const QDate later(2024, 9, 15);
    sui.setDate(true, &later);
    sui.setCondition(QStringLiteral("user"));
    // 100 is below the built-in 192.20 and would be raised if the set were refreshed.
    sui.setValue(1, 7, 1, 100);

    installer.installBuiltinSets();
    // The installer must not put a removed set back on the list.
    QCOMPARE(DuvuvRecordsBase::getRecordList(), (QStringList{"SUI", "AUT"}));
    QCOMPARE(asia.getCondition(), QStringLiteral("user"));
    QCOMPARE(hundredths(asia, 1, 7, 1), 10000);
    QCOMPARE(sui.getCondition(), QStringLiteral("user"));
    QCOMPARE(hundredths(sui, 1, 7, 1), 10000);
    QCOMPARE(sui.getDate(true), later);
}

JORV_TEST_MAIN(TestDuvuvBuiltinRecords)

} // namespace tst_duvuvbuiltinrecords
#include "tst_duvuvbuiltinrecords.moc"
