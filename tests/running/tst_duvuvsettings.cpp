// The settings of the running competition: defaults of an empty database,
// the keys of the per-discipline settings (shared keys, invalid ids, the
// common riding time), the range rules of setters and getters, the stored
// scales with their rounding, and that every call goes to the store; the
// judge assignment stored exactly or refused naming its part, within its
// bounds on both ways, without keys of an earlier one left behind, and
// rolled back whole when the file is busy.
#include "core/helpers.h"
#include "core/jorvdb.h"
#include "core/jorvprops.h"
#include "lockholder.h"
#include "running/duvuvsettings.h"
#include "sqltrace.h"
#include "testsupport.h"

#include <QtTest>
#include "testmain.h"

#include <functional>

namespace tst_duvuvsettings {

namespace {

using Action = std::function<void()>;
using Reader = std::function<QVariant()>;

// Every key of the store beginning "Duvuv" with its stored text.
QMap<QString, QString> storedSettings()
{
    // The table is read with SQL and not through the accessors, so a key that no getter knows
    // shows up as well. A database must be bound, since the pointer from database() is used
    // unchecked; tests that unbind the store call this before doing so or after binding again.
    // QMap keeps the keys sorted, which the tests comparing key lists rely on.
    QMap<QString, QString> settings;
    QueryResult result;
    JorvProps::database()->query("SELECT key, value FROM JorvProps;", result);
    // value() gives an empty text for a column that is not there, where at() would assert.
    for (const QStringList& row : result.rows) {
        if (row.value(0).startsWith(QLatin1String("Duvuv")))
            settings.insert(row.value(0), row.value(1));
    }
    return settings;
}

// An assignment of that many names ("N1", ...) with that many blocks in
// the area ("T1" with "AB ", ...).
JudgeAssignment assignmentOf(int names, int area = 1, int blocks = 1)
{
    // The area counts from 1, as in the stored keys, and the array from 0: assignmentOf(2, 3, 1)
    // names "N1" and "N2" and puts the block "T1" into areas[2]. The other areas stay empty.
    JudgeAssignment assignment;
    for (int i = 1; i <= names; ++i)
        assignment.names << QStringLiteral("N%1").arg(i);
    // The letters end in a blank on purpose of comparison: the tests compare whole assignments, so
    // a store that trimmed its texts would fail them.
    for (int i = 1; i <= blocks; ++i)
        assignment.areas[area - 1] << JudgeAssignmentBlock{ QStringLiteral("T%1").arg(i), QStringLiteral("AB ") };
    return assignment;
}

// Combined id from discipline, gender and age class.
int cid(int diszi, int sex, int ak)
{
    // Gender 1 becomes "m" in the keys and 2 becomes "w". The literal 43 used in many rows below
    // is discipline 1, gender 2, age class 3, as its key ending "13w" shows.
    return makeCombinedID(diszi, sex, ak);
}

} // namespace

} // namespace tst_duvuvsettings

// addColumn() and QFETCH need these types known to the meta type system. The macro specialises a
// template of Qt and has to stand at global scope, which is why the namespace is closed here and
// opened again below.
Q_DECLARE_METATYPE(tst_duvuvsettings::Action)
Q_DECLARE_METATYPE(tst_duvuvsettings::Reader)
Q_DECLARE_METATYPE(JudgeAssignment)

namespace tst_duvuvsettings {

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, and init() and cleanup() surround each of these
// runs. A row can therefore not depend on what another one stored.
class TestDuvuvSettings : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row, and the tests count on finding no setting stored afterwards.
    void init();
    void cleanup();

    void defaults_data();
    void defaults();
    void unboundStoreKeepsNothing();
    void storedKeys_data();
    void storedKeys();
    void sharedKeys_data();
    void sharedKeys();
    void invalidIds_data();
    void invalidIds();
    void commonRidingTime();
    void qualiPointsOnlyInQualification();
    void settersIgnoreOutOfRange_data();
    void settersIgnoreOutOfRange();
    void gettersReplaceStoredValues_data();
    void gettersReplaceStoredValues();
    void rounding_data();
    void rounding();
    void everyCallReadsTheStore();
    void judgeAssignmentReplacedWhole();
    void judgeAssignmentStoredExactlyOrRefused_data();
    void judgeAssignmentStoredExactlyOrRefused();
    void judgeAssignmentLeavesNoEarlierKeys();
    void storedAssignmentPastItsBounds_data();
    void storedAssignmentPastItsBounds();
    void judgeAssignmentRolledBackOnABusyFile_data();
    void judgeAssignmentRolledBackOnABusyFile();

private:
    // Owned by the fixture from init() to cleanup(). The tests also use it directly, for traces,
    // for lastError and to bind the store again.
    JorvDB* db = nullptr;
};

void TestDuvuvSettings::init()
{
    db = new JorvDB;
    // QVERIFY leaves the function when it fails, so a database that did not open is never bound to
    // the store.
    QVERIFY(db->open(tempFilePath(QStringLiteral("settings.ldb")), false));
    JorvProps::setDB(db);
}

void TestDuvuvSettings::cleanup()
{
    // Unbinding comes before the delete, or the store would keep a pointer to a destroyed
    // database. A test that has already unbound the store ends here just as well, because the
    // object is deleted through the member.
    JorvProps::setDB(nullptr);
    delete db;
    db = nullptr;
}

void TestDuvuvSettings::defaults_data()
{
    // Wrapping each getter into a Reader turns int, bool, double, text and time results into a
    // QVariant, so that one test function can compare them all.
    QTest::addColumn<Reader>("read");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("creation version") << Reader([] { return getCreationVersion(); }) << QVariant(QString());
    QTest::newRow("current competition") << Reader([] { return getCurrentWettkampf(); }) << QVariant(0);
    // -1 means that no class is set. It lies outside the accepted values 0 to 7, so a stored 0
    // stays distinct from a missing key.
    QTest::newRow("UCI ranking") << Reader([] { return getUciRanking(); }) << QVariant(-1);
    QTest::newRow("areas") << Reader([] { return getAreaCount(); }) << QVariant(2);
    QTest::newRow("juries") << Reader([] { return getJuryCount(); }) << QVariant(2);
    QTest::newRow("manual scoring") << Reader([] { return isHandwertung(); }) << QVariant(false);
    QTest::newRow("riding time") << Reader([] { return getRidingTime(cid(1, 2, 3)); }) << QVariant(6.0);
    // The id 0 addresses the common riding time, which has a key and a default of its own.
    QTest::newRow("common riding time") << Reader([] { return getRidingTime(0); }) << QVariant(6.0);
    QTest::newRow("use common riding time") << Reader([] { return useCommonRidingTime(); }) << QVariant(false);
    QTest::newRow("double-start gap") << Reader([] { return getDoubleTime(); }) << QVariant(20.0);
    // The default is for a missing key only. A stored text that cannot be read as a time gives an
    // invalid QTime instead, as the row "begin unreadable" further down shows.
    QTest::newRow("begin") << Reader([] { return getBeginTime(); }) << QVariant(QTime(9, 0));
    QTest::newRow("sort by club") << Reader([] { return isSortByClub(); }) << QVariant(false);
    QTest::newRow("discipline offered") << Reader([] { return isDisziIncluded(cid(1, 1, 7)); }) << QVariant(false);
    // This switch and the next are on by default, so a missing key must not be read as 0 as it
    // could be for the other switches.
    QTest::newRow("automatic adaptation") << Reader([] { return isAutoDisziAdapt(); }) << QVariant(true);
    QTest::newRow("forced adaptation") << Reader([] { return isForceDisziAdapt(); }) << QVariant(true);
    QTest::newRow("strict age classes") << Reader([] { return isForceStrictAk(); }) << QVariant(false);
    // 0.0 is the answer outside a qualification. Once the competition is one, a missing key gives
    // 30.0.
    QTest::newRow("qualification points") << Reader([] { return getQualiPoints(cid(2, 1, 6)); }) << QVariant(0.0);
    QTest::newRow("factor") << Reader([] { return getFactor(cid(2, 1, 6)); }) << QVariant(1.0);
    QTest::newRow("qualification") << Reader([] { return isQualiWettkampf(); }) << QVariant(false);
    QTest::newRow("entry fee") << Reader([] { return getStartgeld(cid(4, 2, 1)); }) << QVariant(3.0);
    // For entry fees the id -1 addresses the postage, stored under the key ending "Porto".
    QTest::newRow("postage") << Reader([] { return getStartgeld(-1); }) << QVariant(0.55);
    QTest::newRow("currency") << Reader([] { return getStartgeldValuta(); }) << QVariant(QStringLiteral("EUR"));
    QTest::newRow("automatic printing") << Reader([] { return isAutoPrint(); }) << QVariant(false);
    QTest::newRow("automatic certificates") << Reader([] { return isAutoUrkunden(); }) << QVariant(false);
    QTest::newRow("training in breaks") << Reader([] { return isTrainingInBreaks(); }) << QVariant(false);
    QTest::newRow("training time") << Reader([] { return getTrainingTime(cid(6, 1, 7)); }) << QVariant(5.0);
    QTest::newRow("training before") << Reader([] { return getTrainingBeforeTime(); }) << QVariant(30.0);
    QTest::newRow("training area") << Reader([] { return hasTrainingArea(); }) << QVariant(false);
}

void TestDuvuvSettings::defaults()
{
    QFETCH(Reader, read);
    QFETCH(QVariant, expected);

    QCOMPARE(read(), expected);
    // A getter must not write its default into the store while answering with it.
    QVERIFY(storedSettings().isEmpty());

    // Without a bound database the same default.
    JorvProps::setDB(nullptr);
    // The same reader is called again, so bound and unbound answers are held against one expected
    // value.
    QCOMPARE(read(), expected);
}

void TestDuvuvSettings::unboundStoreKeepsNothing()
{
    // Without a database the setters must return quietly, and no value may be remembered in memory
    // to be written or read later.
    JorvProps::setDB(nullptr);
    setAreaCount(3);
    setFactor(cid(1, 1, 5), 1.5);
    setStartgeldValuta(QStringLiteral("CHF"));
    QCOMPARE(getAreaCount(), 2);
    QCOMPARE(getFactor(cid(1, 1, 5)), 1.0);

    // storedSettings() needs a bound database. The empty result covers the currency too, which is
    // not read back above.
    JorvProps::setDB(db);
    QVERIFY(storedSettings().isEmpty());
}

void TestDuvuvSettings::storedKeys_data()
{
    // Each row calls one setter and names the single key and text it has to leave in the store.
    QTest::addColumn<Action>("write");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Riding time, training time and entry fee: gender m, age class at least 5.
    QTest::newRow("riding time 1/w/3") << Action([] { setRidingTime(43, 5.5); }) << "DuvuvRidingTime_15m" << "55";
    // Age class 6 is already above 5 and stays, while gender w still becomes m. The time is stored
    // in tenths and truncated: 7.25 gives 72.5 and then 72.
    QTest::newRow("riding time 3/w/6") << Action([] { setRidingTime(cid(3, 2, 6), 7.25); })
                                       << "DuvuvRidingTime_36m" << "72";
    QTest::newRow("common riding time") << Action([] { setRidingTime(0, 4.0); }) << "DuvuvRidingTime_COMMON"
                                        << "40";
    // Age class 1 is raised to 5 and w becomes m, so 2/w/1 ends up under "25m".
    QTest::newRow("training time 2/w/1") << Action([] { setTrainingTime(cid(2, 2, 1), 4.0); })
                                         << "DuvuvTrainingTime_25m" << "40";
    QTest::newRow("training time 5/m/7") << Action([] { setTrainingTime(cid(5, 1, 7), 3.5); })
                                         << "DuvuvTrainingTime_57m" << "35";
    QTest::newRow("fee 1/w/3") << Action([] { setStartgeld(43, 2.3); }) << "DuvuvStargeld_15m" << "230";
    QTest::newRow("fee 7/w/7") << Action([] { setStartgeld(cid(7, 2, 7), 19.99); }) << "DuvuvStargeld_77m"
                               << "1999";
    // Money is stored in hundredths, so 0.8 becomes 80.
    QTest::newRow("postage") << Action([] { setStartgeld(-1, 0.8); }) << "DuvuvStargeld_Porto" << "80";
    // Inclusion, qualification points and factor: the id as it is.
    QTest::newRow("offered 1/w/3") << Action([] { setDisziIncluded(43, true); }) << "DuvuvDisziIncluded_13w"
                                   << "1";
    // Switching off stores a 0 and does not remove the key.
    QTest::newRow("not offered 6/m/2") << Action([] { setDisziIncluded(cid(6, 1, 2), false); })
                                       << "DuvuvDisziIncluded_62m" << "0";
    // Points are stored in hundredths: 12.5 becomes 1250. Gender w stays in the key here.
    QTest::newRow("quali 3/w/4") << Action([] { setQualiPoints(cid(3, 2, 4), 12.5); })
                                 << "DuvuvQualiPoints_34w" << "1250";
    QTest::newRow("factor 1/w/3") << Action([] { setFactor(43, 1.15); }) << "DuvuvFactor_13w" << "115";
    // Global settings.
    QTest::newRow("creation version") << Action([] { setCreationVersion(QStringLiteral("4.3.5")); })
                                      << "DuvuvCreationVersion" << "4.3.5";
    QTest::newRow("competition") << Action([] { setCurrentWettkampf(12); }) << "DuvuvCurrentWettkampf" << "12";
    // The setter stores the class as it is given. The range 0 to 7 is applied when reading, so a
    // value stored here need not come back from the getter.
    QTest::newRow("UCI class") << Action([] { setUciRanking(12); }) << "DuvuvUciRanking" << "12";
    QTest::newRow("areas") << Action([] { setAreaCount(3); }) << "DuvuvAreaCount" << "3";
    QTest::newRow("juries") << Action([] { setJuryCount(1); }) << "DuvuvJuryCount" << "1";
    QTest::newRow("manual scoring") << Action([] { setHandwertung(true); }) << "DuvuvIsHandwertung" << "1";
    QTest::newRow("use common") << Action([] { setUseCommonRidingTime(true); }) << "DuvuvRidingTime_USE_COMMON"
                                << "1";
    // The gap is stored in tenths and truncated: 12.34 gives 123.4 and then 123.
    QTest::newRow("gap") << Action([] { setDoubleTime(12.34); }) << "DuvuvDoubleTime" << "123";
    // Hours and minutes are stored with two digits each; the 30 seconds are dropped.
    QTest::newRow("begin") << Action([] { setBeginTime(QTime(8, 5, 30)); }) << "DuvuvBeginTime" << "08:05";
    QTest::newRow("sort by club") << Action([] { setSortByClub(true); }) << "DuvuvSortByClub" << "1";
    QTest::newRow("automatic adaptation") << Action([] { setAutoDisziAdapt(false); }) << "DuvuvAutoDisziAdapt"
                                          << "0";
    QTest::newRow("forced adaptation") << Action([] { setForceDisziAdapt(false); }) << "DuvuvForceDisziAdapt"
                                       << "0";
    QTest::newRow("strict") << Action([] { setForceStrictAk(true); }) << "DuvuvForceStrictAk" << "1";
    QTest::newRow("qualification") << Action([] { setQualiWettkampf(true); }) << "DuvuvQualiWettkampf" << "1";
    QTest::newRow("currency") << Action([] { setStartgeldValuta(QStringLiteral("CHF")); })
                              << "DuvuvStargeld_Valuta" << "CHF";
    QTest::newRow("printing") << Action([] { setAutoPrint(true); }) << "DuvuvAutoPrint" << "1";
    QTest::newRow("certificates") << Action([] { setAutoUrkunden(true); }) << "DuvuvAutoUrkunden" << "1";
    QTest::newRow("training in breaks") << Action([] { setTrainingInBreaks(true); }) << "DuvuvTrainingInBreaks"
                                        << "1";
    // This time is stored in whole units, 45 as "45", unlike the riding and training times with
    // their tenths.
    QTest::newRow("training before") << Action([] { setTrainingBeforeTime(45); }) << "DuvuvTrainingBeforeTime"
                                     << "45";
    QTest::newRow("training area") << Action([] { setHasTrainingArea(true); }) << "DuvuvHasTrainingArea" << "1";
}

void TestDuvuvSettings::storedKeys()
{
    QFETCH(Action, write);
    QFETCH(QString, key);
    QFETCH(QString, value);

    write();
    QMap<QString, QString> expected;
    expected.insert(key, value);
    // The whole map is compared, so a setter that wrote a second key beside the right one would
    // fail as well.
    QCOMPARE(storedSettings(), expected);
}

void TestDuvuvSettings::sharedKeys_data()
{
    // A row writes with one id and reads with another. Where both lead to the same key the written
    // value is expected, otherwise the default.
    QTest::addColumn<Action>("write");
    QTest::addColumn<int>("readId");
    QTest::addColumn<QVariant>("expected");

    // 1/w/3 is written to "15m". The ids 1/m/4 and 1/w/5 lead there too and read 5.5, while 1/w/6
    // leads to "16m" and 2/w/3 to "25m", which are not stored and give 6.0.
    const Action riding = [] { setRidingTime(cid(1, 2, 3), 5.5); };
    QTest::newRow("riding: other gender, age class 4") << riding << cid(1, 1, 4) << QVariant(5.5);
    QTest::newRow("riding: age class 5") << riding << cid(1, 2, 5) << QVariant(5.5);
    QTest::newRow("riding: age class 6 apart") << riding << cid(1, 2, 6) << QVariant(6.0);
    QTest::newRow("riding: discipline 2 apart") << riding << cid(2, 2, 3) << QVariant(6.0);

    // 4/m/1 is written to "45m", shared with 4/w/2. Age class 7 leads to "47m" and so to the
    // default 5.0.
    const Action training = [] { setTrainingTime(cid(4, 1, 1), 3.0); };
    QTest::newRow("training: women, age class 2") << training << cid(4, 2, 2) << QVariant(3.0);
    QTest::newRow("training: age class 7 apart") << training << cid(4, 1, 7) << QVariant(5.0);

    // 2/w/6 is written to "26m", shared with 2/m/6. Age class 1 is raised to 5, leads to "25m" and
    // gives the default 3.0.
    const Action fee = [] { setStartgeld(cid(2, 2, 6), 4.5); };
    QTest::newRow("fee: men, age class 6") << fee << cid(2, 1, 6) << QVariant(4.5);
    QTest::newRow("fee: age class 1 apart") << fee << cid(2, 2, 1) << QVariant(3.0);

    // Inclusion and factor keep gender and age class.
    const Action offered = [] { setDisziIncluded(cid(1, 2, 3), true); };
    QTest::newRow("offered: other gender apart") << offered << cid(1, 1, 3) << QVariant(false);
    QTest::newRow("offered: age class 4 apart") << offered << cid(1, 2, 4) << QVariant(false);
    QTest::newRow("offered: same id") << offered << cid(1, 2, 3) << QVariant(true);
    // 1.2 differs from the default 1.0, so the row shows whether the factor really came from the
    // store.
    const Action factor = [] { setFactor(cid(1, 2, 3), 1.2); };
    QTest::newRow("factor: other gender apart") << factor << cid(1, 1, 3) << QVariant(1.0);
    QTest::newRow("factor: same id") << factor << cid(1, 2, 3) << QVariant(1.2);
}

void TestDuvuvSettings::sharedKeys()
{
    QFETCH(Action, write);
    QFETCH(int, readId);
    QFETCH(QVariant, expected);

    // The action has to store exactly one setting: firstKey() needs a map that is not empty, and
    // with several keys it would pick the alphabetically first.
    write();
    // The key written tells which getter reads the setting.
    const QString key = storedSettings().firstKey();
    // The last branch takes every other key as a factor. A row for a further setting needs a
    // branch of its own, or it would be read with getFactor().
    QVariant value;
    if (key.startsWith(QLatin1String("DuvuvRidingTime_")))
        value = getRidingTime(readId);
    else if (key.startsWith(QLatin1String("DuvuvTrainingTime_")))
        value = getTrainingTime(readId);
    else if (key.startsWith(QLatin1String("DuvuvStargeld_")))
        value = getStartgeld(readId);
    else if (key.startsWith(QLatin1String("DuvuvDisziIncluded_")))
        value = isDisziIncluded(readId);
    else
        value = getFactor(readId);
    QCOMPARE(value, expected);
}

void TestDuvuvSettings::invalidIds_data()
{
    // Valid ids have a discipline from 1 to 7, gender 1 or 2 and an age class from 1. Each of the
    // composed ids below breaks one of these parts; 0 and -1 are also the special ids of the
    // common riding time and the postage.
    QTest::addColumn<int>("id");

    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
    QTest::newRow("-25") << -25;
    QTest::newRow("discipline 8") << cid(8, 1, 1);
    QTest::newRow("gender 0") << cid(1, 0, 3);
    QTest::newRow("age class 0") << cid(2, 1, 0);
}

void TestDuvuvSettings::invalidIds()
{
    QFETCH(int, id);

    // Without this switch getQualiPoints() answers 0.0 for any id, and the default for an invalid
    // id could not be seen.
    setQualiWettkampf(true);
    // Values of every valid id, which an invalid one must not read.
    for (int diszi = 1; diszi <= 7; ++diszi) {
        for (int sex = 1; sex <= 2; ++sex) {
            // 2.0 and 10.0 differ from the defaults 1.0 and 30.0 expected below, so a getter that
            // strayed to one of these keys would be noticed.
            setFactor(cid(diszi, sex, 1), 2.0);
            setQualiPoints(cid(diszi, sex, 1), 10.0);
        }
    }
    // Taken after the filling, so that the comparison below finds both an added key and a changed
    // value.
    const QMap<QString, QString> before = storedSettings();

    setDisziIncluded(id, true);
    setQualiPoints(id, 12.0);
    setFactor(id, 1.5);
    setTrainingTime(id, 9.0);
    // For fees -1 is the postage and thus a valid id, so it is left out here and at the getter
    // below.
    if (id != -1)
        setStartgeld(id, 7.0);
    QCOMPARE(storedSettings(), before);

    QCOMPARE(isDisziIncluded(id), false);
    // 30.0 is the default within a qualification; the 12.0 passed to the setter was dropped.
    QCOMPARE(getQualiPoints(id), 30.0);
    QCOMPARE(getFactor(id), 1.0);
    QCOMPARE(getTrainingTime(id), 5.0);
    if (id != -1)
        QCOMPARE(getStartgeld(id), 3.0);

    // The riding time of an invalid id is the common one.
    setRidingTime(id, 7.5);
    // The setter does not drop the value as the others do but writes it to the common key: 7.5
    // becomes 75 tenths.
    QCOMPARE(storedSettings().value(QStringLiteral("DuvuvRidingTime_COMMON")), QStringLiteral("75"));
    // The common key was not there before, so exactly one key is added and no discipline key is
    // touched.
    QCOMPARE(storedSettings().size(), before.size() + 1);
    QCOMPARE(getRidingTime(id), 7.5);

    // The switch is asked before the id matters, so an invalid id gives 0.0 as well.
    setQualiWettkampf(false);
    QCOMPARE(getQualiPoints(id), 0.0);
}

void TestDuvuvSettings::commonRidingTime()
{
    // The common time and two disciplines get different values, so each answer below tells which
    // key it came from.
    setRidingTime(0, 4.0);
    setRidingTime(cid(1, 2, 3), 5.5);
    setRidingTime(cid(6, 1, 7), 8.0);
    QCOMPARE(getRidingTime(cid(1, 2, 3)), 5.5);
    QCOMPARE(getRidingTime(cid(6, 1, 7)), 8.0);
    // The common time is stored but not in use, so a discipline without a time of its own gets the
    // default 6.0 and not 4.0.
    QCOMPARE(getRidingTime(cid(2, 1, 1)), 6.0);
    QCOMPARE(getRidingTime(0), 4.0);

    // Now the common time wins for each of the 7 x 2 x 7 = 98 ids, including the two that have a
    // time of their own.
    setUseCommonRidingTime(true);
    for (int diszi = 1; diszi <= 7; ++diszi) {
        for (int sex = 1; sex <= 2; ++sex) {
            for (int ak = 1; ak <= 7; ++ak)
                QCOMPARE(getRidingTime(cid(diszi, sex, ak)), 4.0);
        }
    }

    // The times of the disciplines were only covered by the switch, not overwritten, and are back
    // when it is off.
    setUseCommonRidingTime(false);
    QCOMPARE(getRidingTime(cid(1, 2, 3)), 5.5);
}

void TestDuvuvSettings::qualiPointsOnlyInQualification()
{
    // The setter stores the points whatever the switch says; only reading depends on it.
    setQualiPoints(cid(1, 1, 5), 12.5);
    QCOMPARE(storedSettings().value(QStringLiteral("DuvuvQualiPoints_15m")), QStringLiteral("1250"));

    {
        // Not a qualification: the switch is read and no key after it.
        SqlTrace trace(db);
        QCOMPARE(getQualiPoints(cid(1, 1, 5)), 0.0);
        // One statement means that the points themselves were not asked for, although they are
        // stored.
        QCOMPARE(trace.recordStatements().size(), 1);
        QVERIFY(trace.recordStatements().first().contains(QLatin1String("DuvuvQualiWettkampf")));
    }

    setQualiWettkampf(true);
    // The switch alone brings the stored 1250 back as 12.5. Age class 6 and the other gender have
    // keys of their own, which are missing, and give 30.0.
    QCOMPARE(getQualiPoints(cid(1, 1, 5)), 12.5);
    QCOMPARE(getQualiPoints(cid(1, 1, 6)), 30.0);
    QCOMPARE(getQualiPoints(cid(1, 2, 5)), 30.0);
}

void TestDuvuvSettings::settersIgnoreOutOfRange_data()
{
    // "good" stores a value that is accepted and "bad" tries one that is not; "kept" is the text
    // of the good one.
    QTest::addColumn<Action>("good");
    QTest::addColumn<Action>("bad");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("kept");

    // Areas go from 1 to 3. The good value is 1, so a setter that cut 4 down to 3 would be
    // noticed.
    QTest::newRow("areas 4") << Action([] { setAreaCount(1); }) << Action([] { setAreaCount(4); })
                             << "DuvuvAreaCount" << "1";
    QTest::newRow("areas 0") << Action([] { setAreaCount(3); }) << Action([] { setAreaCount(0); })
                             << "DuvuvAreaCount" << "3";
    QTest::newRow("juries 4") << Action([] { setJuryCount(3); }) << Action([] { setJuryCount(4); })
                              << "DuvuvJuryCount" << "3";
    QTest::newRow("juries -1") << Action([] { setJuryCount(1); }) << Action([] { setJuryCount(-1); })
                               << "DuvuvJuryCount" << "1";
    QTest::newRow("competition -5") << Action([] { setCurrentWettkampf(4); })
                                    << Action([] { setCurrentWettkampf(-5); }) << "DuvuvCurrentWettkampf" << "4";
    QTest::newRow("empty currency") << Action([] { setStartgeldValuta(QStringLiteral("CHF")); })
                                    << Action([] { setStartgeldValuta(QString()); }) << "DuvuvStargeld_Valuta"
                                    << "CHF";
    QTest::newRow("invalid begin") << Action([] { setBeginTime(QTime(10, 30)); })
                                   << Action([] { setBeginTime(QTime()); }) << "DuvuvBeginTime" << "10:30";
    // QTime(25, 0) is an invalid time just like QTime(), so both take the same way.
    QTest::newRow("invalid begin 25:00") << Action([] { setBeginTime(QTime(7, 0)); })
                                         << Action([] { setBeginTime(QTime(25, 0)); }) << "DuvuvBeginTime"
                                         << "07:00";
}

void TestDuvuvSettings::settersIgnoreOutOfRange()
{
    QFETCH(Action, good);
    QFETCH(Action, bad);
    QFETCH(QString, key);
    QFETCH(QString, kept);

    // The bad value comes first on an empty store, where not even a default may be written, and
    // then again after the good one, which it must neither replace nor remove.
    bad();
    QVERIFY(storedSettings().isEmpty());
    good();
    bad();
    QCOMPARE(storedSettings().value(key), kept);
}

void TestDuvuvSettings::gettersReplaceStoredValues_data()
{
    // The texts go into the store past the setters, as another program might leave them, and the
    // getter has to cope with them.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Reader>("read");
    QTest::addColumn<QVariant>("expected");

    const Reader areas = [] { return getAreaCount(); };
    QTest::newRow("areas 7") << "DuvuvAreaCount" << "7" << areas << QVariant(2);
    QTest::newRow("areas 0") << "DuvuvAreaCount" << "0" << areas << QVariant(2);
    QTest::newRow("areas letters") << "DuvuvAreaCount" << "drei" << areas << QVariant(2);
    QTest::newRow("areas 3") << "DuvuvAreaCount" << "3" << areas << QVariant(3);
    // A number at the beginning is taken and the rest ignored. QString::toInt() would give 0 for
    // this text, and with it the default 2.
    QTest::newRow("areas 1 and text") << "DuvuvAreaCount" << "1 Fläche" << areas << QVariant(1);
    const Reader juries = [] { return getJuryCount(); };
    QTest::newRow("juries 4") << "DuvuvJuryCount" << "4" << juries << QVariant(2);
    QTest::newRow("juries 3") << "DuvuvJuryCount" << "3" << juries << QVariant(3);
    const Reader competition = [] { return getCurrentWettkampf(); };
    QTest::newRow("competition -3") << "DuvuvCurrentWettkampf" << "-3" << competition << QVariant(0);
    QTest::newRow("competition 17") << "DuvuvCurrentWettkampf" << "17" << competition << QVariant(17);
    const Reader uci = [] { return getUciRanking(); };
    // 7 is the highest class accepted, so 8 falls back to -1.
    QTest::newRow("UCI 8") << "DuvuvUciRanking" << "8" << uci << QVariant(-1);
    QTest::newRow("UCI 7") << "DuvuvUciRanking" << "7" << uci << QVariant(7);
    QTest::newRow("UCI 0") << "DuvuvUciRanking" << "0" << uci << QVariant(0);
    QTest::newRow("UCI -2") << "DuvuvUciRanking" << "-2" << uci << QVariant(-1);
    // Switches are on only for a stored 1; manual scoring for anything above 0.
    QTest::newRow("manual scoring 2") << "DuvuvIsHandwertung" << "2" << Reader([] { return isHandwertung(); })
                                      << QVariant(true);
    // Manual scoring needs a value above 0, so -1 is off although it is not 0.
    QTest::newRow("manual scoring -1") << "DuvuvIsHandwertung" << "-1" << Reader([] { return isHandwertung(); })
                                       << QVariant(false);
    QTest::newRow("printing 2") << "DuvuvAutoPrint" << "2" << Reader([] { return isAutoPrint(); })
                                << QVariant(false);
    // A stored 0 has to win over the default, which is on for this switch.
    QTest::newRow("adaptation 0") << "DuvuvAutoDisziAdapt" << "0" << Reader([] { return isAutoDisziAdapt(); })
                                  << QVariant(false);
    QTest::newRow("adaptation empty") << "DuvuvAutoDisziAdapt" << ""
                                      << Reader([] { return isAutoDisziAdapt(); }) << QVariant(true);
    QTest::newRow("offered 2") << "DuvuvDisziIncluded_13w" << "2" << Reader([] { return isDisziIncluded(43); })
                               << QVariant(false);
    // Times and the begin.
    QTest::newRow("begin unreadable") << "DuvuvBeginTime" << "9 Uhr" << Reader([] { return getBeginTime(); })
                                      << QVariant(QTime());
    QTest::newRow("begin 7:45") << "DuvuvBeginTime" << "07:45" << Reader([] { return getBeginTime(); })
                                << QVariant(QTime(7, 45));
    QTest::newRow("training before") << "DuvuvTrainingBeforeTime" << "45"
                                     << Reader([] { return getTrainingBeforeTime(); }) << QVariant(45.0);
    // 1/w/3 reads the shared key "15m", and 55 tenths become 5.5.
    QTest::newRow("riding tenths") << "DuvuvRidingTime_15m" << "55" << Reader([] { return getRidingTime(43); })
                                   << QVariant(5.5);
    QTest::newRow("fee hundredths") << "DuvuvStargeld_Porto" << "145" << Reader([] { return getStartgeld(-1); })
                                    << QVariant(1.45);
}

void TestDuvuvSettings::gettersReplaceStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(Reader, read);
    QFETCH(QVariant, expected);

    // The setters would refuse several of these texts, hence the direct way. The array made by
    // toLatin1() lives until the end of the full expression, so the pointer stays valid during the
    // call.
    QVERIFY(JorvProps::setString(key.toLatin1().constData(), stored));
    QCOMPARE(read(), expected);
    // Reading replaces nothing in the store.
    QCOMPARE(storedSettings().value(key), stored);
}

void TestDuvuvSettings::rounding_data()
{
    // The values are chosen where rounding, truncating and the inexact binary fractions lead to
    // different texts.
    QTest::addColumn<Action>("write");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Points and money to the nearest hundredth.
    QTest::newRow("quali 0.29") << Action([] { setQualiPoints(43, 0.29); }) << "DuvuvQualiPoints_13w" << "29";
    // 0.57 * 100 is slightly below 57 in binary, so plain truncation would store 56.
    QTest::newRow("quali 0.57") << Action([] { setQualiPoints(43, 0.57); }) << "DuvuvQualiPoints_13w" << "57";
    // 4.354 gives 435.4 and is rounded down to 435; rounding does not mean rounding up.
    QTest::newRow("quali 4.354") << Action([] { setQualiPoints(43, 4.354); }) << "DuvuvQualiPoints_13w" << "435";
    QTest::newRow("fee 2.30") << Action([] { setStartgeld(43, 2.30); }) << "DuvuvStargeld_15m" << "230";
    QTest::newRow("fee 19.99") << Action([] { setStartgeld(43, 19.99); }) << "DuvuvStargeld_15m" << "1999";
    QTest::newRow("fee 1.13") << Action([] { setStartgeld(43, 1.13); }) << "DuvuvStargeld_15m" << "113";
    QTest::newRow("postage 0.29") << Action([] { setStartgeld(-1, 0.29); }) << "DuvuvStargeld_Porto" << "29";
    QTest::newRow("postage 1.15") << Action([] { setStartgeld(-1, 1.15); }) << "DuvuvStargeld_Porto" << "115";
    // Factors: 0.03 added, then truncated.
    QTest::newRow("factor 1.15") << Action([] { setFactor(43, 1.15); }) << "DuvuvFactor_13w" << "115";
    // 0.29 * 100 comes out just below 29. The added 0.03 lifts it over, and truncation then leaves
    // 29.
    QTest::newRow("factor 0.29") << Action([] { setFactor(43, 0.29); }) << "DuvuvFactor_13w" << "29";
    // The 0.03 is added after scaling: 115.6 becomes 115.63 and is cut to 115, where rounding
    // would give 116.
    QTest::newRow("factor 1.156") << Action([] { setFactor(43, 1.156); }) << "DuvuvFactor_13w" << "115";
    // 119.98 becomes 120.01 and is cut to 120, so only a value within 0.03 of the next hundredth
    // moves up.
    QTest::newRow("factor 1.1998") << Action([] { setFactor(43, 1.1998); }) << "DuvuvFactor_13w" << "120";
    // Tenths of a minute are truncated.
    QTest::newRow("riding 5.55") << Action([] { setRidingTime(43, 5.55); }) << "DuvuvRidingTime_15m" << "55";
    // 5.99 gives 59.9 tenths and is cut to 59, not rounded to 60.
    QTest::newRow("riding 5.99") << Action([] { setRidingTime(43, 5.99); }) << "DuvuvRidingTime_15m" << "59";
    QTest::newRow("training 2.29") << Action([] { setTrainingTime(43, 2.29); }) << "DuvuvTrainingTime_15m"
                                   << "22";
    QTest::newRow("gap 0.7") << Action([] { setDoubleTime(0.7); }) << "DuvuvDoubleTime" << "7";
}

void TestDuvuvSettings::rounding()
{
    QFETCH(Action, write);
    QFETCH(QString, key);
    QFETCH(QString, value);

    write();
    QCOMPARE(storedSettings().value(key), value);
}

void TestDuvuvSettings::everyCallReadsTheStore()
{
    setAreaCount(3);
    // The trace starts after the setter, so that it counts only the reading calls.
    SqlTrace trace(db);
    QCOMPARE(getAreaCount(), 3);
    QCOMPARE(getAreaCount(), 3);
    // Two calls make two statements, so the second was not answered from a value kept in memory.
    QCOMPARE(trace.recordStatements().size(), 2);

    // A value changed behind the accessors is read at once.
    QVERIFY(JorvProps::setInt("DuvuvAreaCount", 1));
    QCOMPARE(getAreaCount(), 1);
    QCOMPARE(getFactor(43), 1.0);
    QVERIFY(JorvProps::setInt("DuvuvFactor_13w", 125));
    // The getter had answered 1.0 for the missing key just before; that default must not stick
    // either. 125 hundredths give 1.25.
    QCOMPARE(getFactor(43), 1.25);
}

void TestDuvuvSettings::judgeAssignmentReplacedWhole()
{
    // Without a stored assignment the call reports false and leaves the argument empty.
    JudgeAssignment none;
    QVERIFY(!getJudgeAssignment(none));
    QCOMPARE(none, JudgeAssignment());

    JudgeAssignment first;
    // The apostrophe, here and in a title, would break a statement that put the text between
    // quotes without escaping it.
    first.names = QStringList{ "Anna", "Bernd O'Neill", "Carla" };
    // Blanks at the end, and letters made of blanks alone, have to come back unchanged. Area 2
    // stays empty between two filled ones.
    first.areas[0] = { { "1er Kunst Elite Frauen", "AB C " }, { "Pause's end", "  " } };
    first.areas[2] = { { "2er", "C" } };
    QVERIFY(setJudgeAssignment(first));
    JudgeAssignment read;
    QVERIFY(getJudgeAssignment(read));
    QCOMPARE(read, first);

    // A shorter one leaves no key of the longer behind.
    JudgeAssignment second;
    // One name instead of three, and a block in area 2 only, so names and blocks of the first
    // assignment have to disappear.
    second.names = QStringList{ "Dora" };
    second.areas[1] = { { "1er", "D" } };
    QVERIFY(setJudgeAssignment(second));
    QVERIFY(getJudgeAssignment(read));
    QCOMPARE(read, second);
    const QStringList keys = storedSettings().keys();
    // "DuvuvKommissaere" holds the number of names and "DuvuvEinteilung_" with an area its number
    // of blocks, also when it is 0. With a block number added the same key holds the letters, and
    // the "Titel" key the title. The list is in the order of QMap, where "T" sorts before "_" and
    // "_" before "e".
    QCOMPARE(keys, (QStringList{ "DuvuvEinteilungTitel_2_1", "DuvuvEinteilung_1", "DuvuvEinteilung_2",
                                 "DuvuvEinteilung_2_1", "DuvuvEinteilung_3", "DuvuvKommissaer_1",
                                 "DuvuvKommissaere" }));

    // A part the store refuses (a name holding a NUL) stores nothing of it.
    JudgeAssignment refused = first;
    // The NUL sits in the last name, behind two that could be stored, so the test shows that the
    // good ones do not stay either.
    refused.names[2] = QStringLiteral("Car") + QChar(0) + QStringLiteral("la");
    QVERIFY(!setJudgeAssignment(refused));
    // A refusal must not leave a transaction open, or later writes would end up inside it.
    QVERIFY(!db->inTransaction());
    QVERIFY(getJudgeAssignment(read));
    QCOMPARE(read, second);

    // Unbound: nothing read, nothing stored.
    JorvProps::setDB(nullptr);
    // "read" still holds the second assignment, so only the returned value tells that nothing was
    // read.
    QVERIFY(!getJudgeAssignment(read));
    QVERIFY(!setJudgeAssignment(first));
}

void TestDuvuvSettings::judgeAssignmentStoredExactlyOrRefused_data()
{
    // The rows come in pairs around a limit: the last assignment that is stored and the first that
    // is refused. The reason has to name the part, counting areas and blocks from 1 and names by
    // their letter.
    QTest::addColumn<JudgeAssignment>("assignment");
    QTest::addColumn<QString>("reason"); // empty: stored

    // The first half of a surrogate pair. Alone it is no character and has no valid UTF-8 form, so
    // it could not come back as it was.
    const QChar half(0xD83D);
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QString euros(341, QChar(0x20AC)); // three bytes each: 1023
    // Each name gets a letter from A to Z, which limits their number to 26.
    QTest::newRow("26 names") << assignmentOf(26) << QString();
    QTest::newRow("27 names") << assignmentOf(27)
                              << QStringLiteral("Es können höchstens 26 Kommissäre (A bis Z) eingeteilt werden, nicht 27.");

    JudgeAssignment longName = assignmentOf(3);
    // The limit counts UTF-8 bytes, not characters: 1021 letters of one byte and an "ü" of two
    // make 1023 bytes in 1022 characters.
    longName.names[1] = QString(1021, QLatin1Char('a')) + QStringLiteral("ü");
    QTest::newRow("a name of 1023 bytes") << longName << QString();
    // One more byte makes 1024. The row above keeps its own copy of the assignment, so changing it
    // here does not alter that row.
    longName.names[1].prepend(QLatin1Char('a'));
    // The second part of the reason comes from the store's own refusal(), so the test follows its
    // wording and fixes only the name of the part in front.
    QTest::newRow("a name of 1024 bytes")
        << longName << QStringLiteral("Name des Kommissärs B: ") + JorvProps::refusal(longName.names[1]);

    JudgeAssignment longTitle = assignmentOf(1, 2, 2);
    longTitle.areas[1][0].title = euros;
    QTest::newRow("a title of 1023 bytes") << longTitle << QString();
    // 341 euro signs make 1023 bytes, and the added letter the 1024th.
    longTitle.areas[1][0].title += QLatin1Char('a');
    QTest::newRow("a title of 1024 bytes")
        << longTitle << QStringLiteral("Fläche 2, Block 1, Titel: ") + JorvProps::refusal(longTitle.areas[1][0].title);

    JudgeAssignment nul = assignmentOf(1, 1, 2);
    // Index [0][1] is area 1, block 2 in the reason. The text is put together from pieces so that
    // the NUL becomes part of it.
    nul.areas[0][1].letters = QStringLiteral("A") + QChar(0) + QStringLiteral("B");
    QTest::newRow("letters holding a NUL")
        << nul << QStringLiteral("Fläche 1, Block 2, Buchstaben: ") + JorvDB::embeddedNulText();

    JudgeAssignment halfName = assignmentOf(2);
    halfName.names[0] = QStringLiteral("Ann") + half;
    QTest::newRow("a name with half a pair")
        << halfName << QStringLiteral("Name des Kommissärs A: ") + JorvProps::refusal(halfName.names[0]);
    // The same name with both halves is accepted, so it is the broken pair that is refused and not
    // characters beyond 16 bits.
    halfName.names[0] = QStringLiteral("Ann") + pair;
    QTest::newRow("a name with a whole pair") << halfName << QString();

    JudgeAssignment halfLetter = assignmentOf(2, 3, 1);
    halfLetter.areas[2][0].letters = QStringLiteral("A") + half + QStringLiteral(" ");
    QTest::newRow("letters with half a pair")
        << halfLetter
        << QStringLiteral("Fläche 3, Block 1, Buchstaben: ") + JorvProps::refusal(halfLetter.areas[2][0].letters);

    // The limit holds for the blocks of one area.
    QTest::newRow("999 blocks") << assignmentOf(2, 3, 999) << QString();
    QTest::newRow("1000 blocks") << assignmentOf(2, 3, 1000)
                                 << QStringLiteral("Fläche 3 hat 1000 Blöcke; höchstens 999 können gespeichert werden.");
}

void TestDuvuvSettings::judgeAssignmentStoredExactlyOrRefused()
{
    QFETCH(JudgeAssignment, assignment);
    QFETCH(QString, reason);
    // Something has to be stored beforehand, or a refusal that wiped the earlier assignment would
    // go unnoticed.
    const JudgeAssignment before = assignmentOf(4, 2, 3);
    QVERIFY(setJudgeAssignment(before));

    // The expected result follows from the reason: an empty one means that the assignment is
    // stored.
    QCOMPARE(setJudgeAssignment(assignment), reason.isEmpty());
    if (!reason.isEmpty()) {
        QCOMPARE(db->lastError, reason);
        QVERIFY(!db->inTransaction());
    }
    JudgeAssignment read;
    QVERIFY(getJudgeAssignment(read));
    // Either the new assignment is there exactly or the old one untouched; a mixture of both fails
    // in either case.
    QCOMPARE(read, reason.isEmpty() ? assignment : before);
}

void TestDuvuvSettings::judgeAssignmentLeavesNoEarlierKeys()
{
    QVERIFY(setJudgeAssignment(assignmentOf(3, 1, 2)));
    // Keys an earlier assignment, or another program, left past the counts,
    // and keys that only begin like the assignment's.
    QVERIFY(JorvProps::setString("DuvuvKommissaer_40", "Old"));
    // 1200 lies beyond the 999 blocks allowed, so a removal that only counted up to the limit
    // would miss this key.
    QVERIFY(JorvProps::setString("DuvuvEinteilung_2_1200", "A"));
    QVERIFY(JorvProps::setString("DuvuvEinteilungTitel_1_5", "Old"));
    // This key and the next share the beginning but do not end in a number. Removing everything
    // with the same beginning would take them too.
    QVERIFY(JorvProps::setString("DuvuvKommissaerListe", "kept"));
    QVERIFY(JorvProps::setString("DuvuvEinteilung_2_x", "kept"));

    QVERIFY(setJudgeAssignment(assignmentOf(1, 1, 1)));
    // Gone are the names 2, 3 and 40, the second block of area 1 and the two stray block keys. The
    // counts of areas 2 and 3 stay, as they are part of every stored assignment.
    QCOMPARE(storedSettings().keys(),
             (QStringList{ "DuvuvEinteilungTitel_1_1", "DuvuvEinteilung_1", "DuvuvEinteilung_1_1", "DuvuvEinteilung_2",
                           "DuvuvEinteilung_2_x", "DuvuvEinteilung_3", "DuvuvKommissaerListe", "DuvuvKommissaer_1",
                           "DuvuvKommissaere" }));
}

void TestDuvuvSettings::storedAssignmentPastItsBounds_data()
{
    // The key is a QByteArray because setInt() takes a plain char pointer.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("refusal"); // empty: read

    QTest::newRow("26 names") << QByteArray("DuvuvKommissaere") << 26 << QString();
    QTest::newRow("27 names") << QByteArray("DuvuvKommissaere") << 27
                              << QStringLiteral("Es sind 27 Kommissäre gespeichert; höchstens 26 (A bis Z) sind möglich.");
    // A negative number is refused with the same text as one that is too large and is not taken
    // for an empty list.
    QTest::newRow("-1 names") << QByteArray("DuvuvKommissaere") << -1
                              << QStringLiteral("Es sind -1 Kommissäre gespeichert; höchstens 26 (A bis Z) sind möglich.");
    QTest::newRow("999 blocks") << QByteArray("DuvuvEinteilung_2") << 999 << QString();
    QTest::newRow("1000 blocks") << QByteArray("DuvuvEinteilung_2") << 1000
                                 << QStringLiteral("Für Fläche 2 sind 1000 Blöcke gespeichert; höchstens 999 sind möglich.");
}

void TestDuvuvSettings::storedAssignmentPastItsBounds()
{
    QFETCH(QByteArray, key);
    QFETCH(int, count);
    QFETCH(QString, refusal);
    QVERIFY(setJudgeAssignment(assignmentOf(2, 2, 2)));
    // Only the count is changed; the names and blocks stored stay two, so the count promises more
    // than there is.
    QVERIFY(JorvProps::setInt(key.constData(), count));

    JudgeAssignment read;
    // The text is filled beforehand, so that a successful call is shown to clear it and not merely
    // to leave it alone.
    QString why = QStringLiteral("left over");
    QCOMPARE(getJudgeAssignment(read, &why), refusal.isEmpty());
    QCOMPARE(why, refusal);
    if (refusal.isEmpty()) {
        // Names and blocks not stored read as empty texts.
        const bool names = key == "DuvuvKommissaere";
        // With a count of 26 the list has 26 names, of which two are stored. The count that was
        // not changed still gives 2.
        QCOMPARE(read.names.size(), names ? count : 2);
        QCOMPARE(read.areas.at(1).size(), names ? 2 : count);
    } else {
        // A refused reading must not hand out the part it had read before it met the bad count.
        QCOMPARE(read, JudgeAssignment());
    }
}

void TestDuvuvSettings::judgeAssignmentRolledBackOnABusyFile_data()
{
    // The lock kind travels as an int, so the enum needs no meta type declaration here, and is
    // cast back in the test.
    QTest::addColumn<int>("kind");
    // A shared lock of SQLite lets another connection begin to write, but the commit needs the
    // file for itself. All changes have been made by then and have to be undone.
    QTest::newRow("a reader: the commit is refused") << int(LockHolder::Shared);
    // SQLite allows one reserved lock at a time, so here the writing is refused before anything is
    // changed.
    QTest::newRow("a writer: the savepoint is refused") << int(LockHolder::Reserved);
}

void TestDuvuvSettings::judgeAssignmentRolledBackOnABusyFile()
{
    QFETCH(int, kind);
    const JudgeAssignment first = assignmentOf(5, 1, 4);
    QVERIFY(setJudgeAssignment(first));
    // The raw keys are kept besides the assignment, so that left-over or missing keys are found
    // which reading it back would not show.
    const QMap<QString, QString> before = storedSettings();
    {
        LockHolder other(db->fileName, LockHolder::Kind(kind));
        // Without the lock the storing would succeed, and the test would say nothing about a busy
        // file.
        QVERIFY(other.took());
        // Smaller: names and blocks written, others removed.
        JudgeAssignment second = assignmentOf(2, 2, 1);
        // The first name replaces a stored one, so overwritten, added and removed keys all have to
        // be rolled back.
        second.names[0] = QStringLiteral("Dora");
        QVERIFY(!setJudgeAssignment(second));
        QCOMPARE(db->lastError, JorvDB::heldText());
        QVERIFY(!db->inTransaction());
    }
    // Compared after the block, when the other holder is gone and the file can be read again.
    QCOMPARE(storedSettings(), before);
    JudgeAssignment read;
    QVERIFY(getJudgeAssignment(read));
    QCOMPARE(read, first);
}

JORV_TEST_MAIN(TestDuvuvSettings)

} // namespace tst_duvuvsettings
#include "tst_duvuvsettings.moc"
